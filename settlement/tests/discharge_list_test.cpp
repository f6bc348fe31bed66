// The discharge list as the cashier meets it: F8 opens it, the filters
// narrow the stays the wards discharged, and 病人出院结算 hands the chosen
// stay to the settlement form or refuses it with the first check that
// fails, writing nothing. The audit mode audits the discharge instead. The
// list's conditions and the gate's checks are tables over seeded stays.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include "testing/dialog_answerer.h"
#include "printing/tests/xlsx_reader.h"
#include "printing/print_grid_form.h"

#include "charges/charge_correction_form.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "core/shell/main_services.h"
#include "core/shell/main_window.h"
#include "settlement/discharge_list_form.h"
#include "settlement/discharge_list_service.h"
#include "settlement/settle_form.h"
#include "settlement/tests/settle_test_support.h"
#include "schema/schema.h"
#include "testing/db_fixture.h"

namespace his::charges {
void RegisterChargesForms();
}

namespace his::settlement {
void RegisterSettlementForms();

namespace {

using testing::SeedDocument;
using testing::SeedSettleStay;
using testing::SettleStaySpec;

class DischargeListTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    RegisterSettlementForms();
    Session().OperatorId = 1001;
    Session().OperatorName = QStringLiteral("王收费");
    Session().OperWardNo = 0;
    Session().MoneyFormat = QStringLiteral("0.00");
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
    Services().sendVoiceShowRequest = [this](const QString& act, const QString& text) {
      voice << act + ':' + text;
    };
  }
  void TearDown() override {
    QList<QPointer<QWidget>> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmZYSF_FYJS00*>(w) || qobject_cast<TfrmZYSF_ChuYuanJieSuan*>(w)) forms << w;
    for (const QPointer<QWidget>& w : forms) delete w.data();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main_.reset();
    Services() = MainServices{};
    SysParams.reset();
    ResetSystemParams();
    DbTest::TearDown();
  }

 public:
  Database& database() { return db(); }
  void setParam(const QString& name, const QString& value) { testing::SetSystemParam(db(), name, value); }

  // A stay in a state, discharged by the ward on a day, with its balance.
  SettleStaySpec Seed(int n, const QString& state, int ward = 301, const QString& number = {}) {
    SettleStaySpec s = testing::NthStay(n, QStringLiteral("D"));
    if (!number.isEmpty()) s.inpatientNo = number;
    s.ward = ward;
    SeedSettleStay(db(), s);
    db().exec("update ZY_BRXXB0 set BRZT00 = :st, CYDJRQ = '20261210', CYDJSJ = :t where ZYID00 = :z",
              {{":st", state}, {":t", QStringLiteral("08:%1:00").arg(n, 2, 10, QLatin1Char('0'))}, {":z", s.stay}});
    db().commit();
    setBalance(s, 10000);
    seeded_ << s.inpatientNo;
    return s;
  }
  void setBalance(const SettleStaySpec& s, int cents) {
    db().exec("update ZY_BRZHXX set YKZYE0 = :ye where BRID00 = :b",
              {{":ye", Money::fromCents(cents).toVariant()}, {":b", s.patient}});
    db().commit();
  }
  void selfPay(const SettleStaySpec& s) {
    db().exec("update ZY_BRXXB0 set YBZYH0 = '0', FBBH00 = 1, YBLB00 = '0' where ZYID00 = :z", {{":z", s.stay}});
    db().exec("update BM_BRXXB0 set FBBH00 = 1, YBLB00 = '0' where BRID00 = :b", {{":b", s.patient}});
    db().commit();
  }

  // A group account of `cents` that covers the patient.
  void groupAccount(const SettleStaySpec& s, int cents) {
    const qint64 group = s.patient + 50000;
    db().exec("insert into BM_BRXXB0 (BRID00, BRXM00) values (:g, '协议单位')", {{":g", group}});
    db().exec("insert into ZY_BRZHXX (BRID00, JFLBID, ZYE000, TTDJJE) values (:g, 2, :ye, 0)",
              {{":g", group}, {":ye", Money::fromCents(cents).toVariant()}});
    db().exec("update BM_BRXXB0 set TTBRID = :g, TTLX00 = '1' where BRID00 = :b", {{":g", group}, {":b", s.patient}});
    db().commit();
  }
  // A prescription and a tech order charged on the open document, each with
  // a return the pharmacy or the department has not corrected yet.
  void uncorrectedOrders(const SettleStaySpec& s, qint64 document) {
    const qint64 id = s.stay * 10;
    db().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZT00, DJH000) values (:c, :z, '1', :d)",
              {{":c", id + 1}, {":z", s.stay}, {":d", document}});
    db().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZT00, BCCFH0) values (:c, :z, '0', :e)",
              {{":c", id + 2}, {":z", s.stay}, {":e", id + 1}});
    db().exec("insert into YJ_YW0000 (YJDJH0, ZYID00, ZYGHID, SFDJH0) values (:y, :z, :z2, :d)",
              {{":y", id + 3}, {":z", s.stay}, {":z2", s.stay}, {":d", document}});
    db().exec("insert into YJ_YW0000 (YJDJH0, ZYID00, CXDJH0, SFDJH0) values (:y, :z, :x, 0)",
              {{":y", id + 4}, {":z", s.stay}, {":x", id + 3}});
    db().commit();
  }

  void signInAsAdministrator() {
    Session().OperatorId = 0;
    Session().LoginOK = true;
    Session().DeptId = 101;
  }

  TfrmZYSF_ChuYuanJieSuan* Open(const QString& mode) {
    QWidget* w = CreateRegisteredForm(QStringLiteral("TfrmZYSF_ChuYuanJieSuan"));
    SetFormMode(QStringLiteral("TfrmZYSF_ChuYuanJieSuan"), w, mode);
    auto* f = qobject_cast<TfrmZYSF_ChuYuanJieSuan*>(w);
    f->show();
    return f;
  }
  // The inpatient numbers listed that this test seeded (the demo's own stays
  // share the tables).
  QStringList Listed(TfrmZYSF_ChuYuanJieSuan* f) {
    QStringList out;
    for (int r = 0; r < f->RowCount(); ++r) {
      f->SelectRow(r);
      const QString no = f->CurrentRow().value("ZYH000").toString().trimmed();
      if (seeded_.contains(no)) out << no;
    }
    return out;
  }
  QString State(qint64 stay) {
    return db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay}}).toString().trimmed();
  }
  TfrmZYSF_FYJS00* OpenSettleForm() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* f = qobject_cast<TfrmZYSF_FYJS00*>(w)) return f;
    return nullptr;
  }

  QStringList voice;
  QStringList seeded_;
  std::unique_ptr<TfrmMain> main_;
};

// Which stays each mode lists under the two switches: ward discharged ('3'),
// audited ('8') and in the ward ('2').
TEST_P(DischargeListTest, TheModesListTheStatesTheSwitchesAsk) {
  Seed(1, "2");
  Seed(2, "3");
  Seed(3, "8");
  struct Case {
    const char* mode;
    const char* auditFirst;
    const char* notYet;
    QStringList listed;
  } cases[] = {
      {"出院结算", "N", "N", {"D2"}},          {"出院结算", "Y", "N", {"D3"}},
      {"出院结算", "N", "Y", {"D1", "D2"}},    {"出院结算", "Y", "Y", {"D3"}},
      {"欠费出院登记", "Y", "N", {"D3"}},      {"欠费出院登记", "N", "Y", {"D1", "D2"}},
      {"出院审核", "Y", "N", {"D2"}},          {"出院审核", "Y", "Y", {"D1", "D2"}},
      {"医保病人年度结算", "Y", "Y", {"D1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + c.auditFirst + c.notYet);
    setParam("ZY_BRCYJSSFXXCYSH", c.auditFirst);
    setParam("ZY_WCKSFYXCYJS", c.notYet);
    TfrmZYSF_ChuYuanJieSuan* f = Open(QString::fromUtf8(c.mode));
    f->LoadPatientList();
    QStringList got = Listed(f);
    got.sort();
    EXPECT_EQ(got, c.listed);
    delete f;
  }
}

// The filters: ward, a prefix of the inpatient number, a valid card, the
// desk's ward and arrears; a list with no row says so.
TEST_P(DischargeListTest, TheFiltersNarrowTheList) {
  Seed(1, "3", 301, "1234");
  const SettleStaySpec b = Seed(2, "3", 302, "1299");
  const SettleStaySpec c = Seed(3, "3", 301, "5612");
  setBalance(b, -5000);
  db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('CARD1', :b, '1')", {{":b", b.patient}});
  db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('CARD2', :b, '0')", {{":b", c.patient}});
  db().commit();
  struct Case {
    const char* what;
    const char* ward;
    const char* number;
    const char* card;
    int deskWard;
    int arrears;
    QStringList listed;
  } cases[] = {
      {"all wards", "所有病区", "", "", 0, 0, {"1234", "1299", "5612"}},
      {"one ward", "外科病区", "", "", 0, 0, {"1299"}},
      {"a prefix", "", "12", "", 0, 0, {"1234", "1299"}},
      {"a valid card", "", "", "CARD1", 0, 0, {"1299"}},
      {"a stopped card", "", "", "CARD2", 0, 0, {}},
      {"a card that is no SQL", "", "", "x' or '1'='1", 0, 0, {}},
      {"the desk's ward", "", "", "", 301, 0, {"1234", "5612"}},
      {"owing", "", "", "", 0, 1, {"1299"}},
      {"not owing", "", "", "", 0, 2, {"1234", "5612"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Session().OperWardNo = k.deskWard;
    TfrmZYSF_ChuYuanJieSuan* f = Open(QStringLiteral("出院结算"));
    f->edBQMC00->setEditText(QString::fromUtf8(k.ward));
    f->edZYH000->setText(QString::fromUtf8(k.number));
    f->edICKH00->setText(QString::fromUtf8(k.card));
    messages.clear();
    f->ECBox_qfbz->setCurrentIndex(k.arrears);
    f->LoadPatientList();
    QStringList got = Listed(f);
    got.sort();
    EXPECT_EQ(got, k.listed);
    EXPECT_EQ(f->btnOK->isEnabled(), f->RowCount() > 0);
    if (f->RowCount() == 0)
      EXPECT_EQ(messages.texts().value(0),
                QStringLiteral("没有符合要求的出院病人信息,可能是病区未做出院登记或病人信息未登记!"));
    delete f;
  }
}

// The gate's checks in their order, each on a stay that passes every check
// before it: the text shown, no settlement form, nothing written.
TEST_P(DischargeListTest, TheGateRefusesWithTheFirstCheckThatFails) {
  struct Case {
    const char* what;
    const char* mode;
    std::function<void(DischargeListTest&, const SettleStaySpec&)> setUp;
    QString text;  // empty: the stay goes to the settlement form
  };
  auto param = [](const char* n, const char* v) {
    return [=](DischargeListTest& t, const SettleStaySpec&) { t.setParam(n, v); };
  };
  auto unsettled = [](DischargeListTest& t, const SettleStaySpec& s) {
    SeedDocument(t.database(), s, {9001 + s.stay, "20261205", {{1, "普通床位费", Money::fromCents(3000), 1, Money()}}});
  };
  const std::vector<Case> cases = {
      {"undispensed narcotics", "出院结算",
       [](DischargeListTest& t, const SettleStaySpec& s) {
         t.setParam("ZY_ZYBRCZDMCFSFBNCY", "Y");
         t.setParam("ZY_CYJSSFBXZDJRQDYDQRQ", "Y");  // a later check that would fail too
         t.database().exec("update ZY_BRXXB0 set CYDJRQ = '20991231' where ZYID00 = :z", {{":z", s.stay}});
         t.database().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZT00, CFXZ00, ZYH000) values (:c, :z, '1', '1', :h)",
                     {{":c", s.stay}, {":z", s.stay}, {":h", s.inpatientNo}});
         t.database().commit();
       },
       "该病人存在未发药的毒麻处方，不能做出院登记！"},
      {"narcotics dispensed", "出院结算",
       [](DischargeListTest& t, const SettleStaySpec& s) {
         t.setParam("ZY_ZYBRCZDMCFSFBNCY", "Y");
         t.database().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZT00, CFXZ00, ZYH000) values (:c, :z, '2', '1', :h)",
                     {{":c", s.stay}, {":z", s.stay}, {":h", s.inpatientNo}});
         t.database().commit();
       },
       {}},
      {"annual settlement the ward did not approve", "医保病人年度结算", param("ZY_NDJSSFBQSH", "Y"),
       "病区审核未通过,无法做年度结算！"},
      {"audit while the audit is not required", "出院审核", param("ZY_BRCYJSSFXXCYSH", "N"),
       "系统未设置出院结算须先进行出院审核,故不能进行操作"},
      {"absconded without unsettled charges", "欠费出院登记", [](DischargeListTest&, const SettleStaySpec&) {},
       "病人没有未结算的费用，不能做欠费出院登记"},
      {"absconded owing skips the balance", "欠费出院登记",
       [&](DischargeListTest& t, const SettleStaySpec& s) {
         t.selfPay(s);
         t.setBalance(s, -5000);
         unsettled(t, s);
       },
       {}},
      {"owing 50.00 with 80 in the group account", "出院结算",
       [](DischargeListTest& t, const SettleStaySpec& s) {
         t.selfPay(s);
         t.setBalance(s, -5000);
         t.groupAccount(s, 8000);
       },
       {}},
      {"owing 50.00 with 20 in the group account", "出院结算",
       [](DischargeListTest& t, const SettleStaySpec& s) {
         t.selfPay(s);
         t.setBalance(s, -5000);
         t.groupAccount(s, 2000);
       },
       "病人账户金额不够,请通知病人补交足够的金额,至少要补交: 50.00 元,再进行结算!"},
      {"uncorrected prescriptions and tech orders", "出院结算",
       [&](DischargeListTest& t, const SettleStaySpec& s) {
         unsettled(t, s);
         t.uncorrectedOrders(s, 9001 + s.stay);
       },
       "该住院病人有处方项目,医技项目,的信息未更正,病人必须更正后才能办理出院手续,请立刻更正!"},
      {"daily bills not sent", "出院结算",
       [&](DischargeListTest& t, const SettleStaySpec& s) {
         t.setParam("ZY_YBRQDFS", "Y");
         unsettled(t, s);
       },
       "该医保病人还有日清单未发送,请先发送后再进行出院结算!"},
      {"daily bills sent", "出院结算",
       [&](DischargeListTest& t, const SettleStaySpec& s) {
         t.setParam("ZY_YBRQDFS", "Y");
         unsettled(t, s);
         t.database().exec("insert into BM_RQDFS0 (ZYID00, QDRQ00) values (:z, '20261205')", {{":z", s.stay}});
         t.database().commit();
       },
       {}},
      {"discharged on a later day", "出院结算",
       [](DischargeListTest& t, const SettleStaySpec& s) {
         t.setParam("ZY_CYJSSFBXZDJRQDYDQRQ", "Y");
         t.database().exec("update ZY_BRXXB0 set CYDJRQ = '20991231' where ZYID00 = :z", {{":z", s.stay}});
         t.database().commit();
       },
       "出院登记日期不能在当前系统日期之后,请联系病区重新收治后再进行出院登记！"},
      {"no identity number", "出院结算",
       [](DischargeListTest& t, const SettleStaySpec& s) {
         t.setParam("ZY_XSWDJSFZHBRBYXCY", "Y");
         t.database().exec("update BM_BRXXB0 set BRZJBH = null where BRID00 = :b", {{":b", s.patient}});
         t.database().commit();
       },
       "病人身份证信息未完整，不允许出院结算！"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    const QString mode = QString::fromUtf8(c.mode);
    const bool annual = mode == QStringLiteral("医保病人年度结算");
    const SettleStaySpec s = Seed(n, annual ? "2" : "3");
    c.setUp(*this, s);
    TfrmZYSF_ChuYuanJieSuan* f = Open(mode);
    f->edZYH000->setText(s.inpatientNo);
    f->LoadPatientList();
    ASSERT_EQ(f->RowCount(), 1);
    QPointer<TfrmZYSF_ChuYuanJieSuan> list = f;
    messages.clear();
    messages.defaultYes = false;
    TfrmZYSF_FYJS00* opened = f->btnOKClick();
    if (c.text.isEmpty()) {
      EXPECT_NE(opened, nullptr) << messages.texts().join('|').toStdString();
      EXPECT_TRUE(list.isNull() || !list->isVisible());
      delete opened;
    } else {
      EXPECT_EQ(opened, nullptr);
      EXPECT_EQ(messages.texts().value(0), c.text);
      EXPECT_EQ(messages.shown.size(), 1);
      EXPECT_EQ(State(s.stay), annual ? "2" : "3");
      EXPECT_EQ(OpenSettleForm(), nullptr);
      EXPECT_TRUE(list && list->isVisible());
    }
    delete list.data();
    for (const char* p : {"ZY_ZYBRCZDMCFSFBNCY", "ZY_NDJSSFBQSH", "ZY_BRCYJSSFXXCYSH", "ZY_YBRQDFS",
                          "ZY_CYJSSFBXZDJRQDYDQRQ", "ZY_XSWDJSFZHBRBYXCY"})
      setParam(p, "N");
  }
  // The owing stay's display was told the balance.
  EXPECT_TRUE(voice.contains("3:-50.00")) << voice.join('|').toStdString();
}

// With the correction command offered, the cashier is asked; yes opens the
// correction form on the stay (not the settlement), and the list stays.
TEST_P(DischargeListTest, OpenOrdersOfferTheCorrectionWhenTheCommandIsThere) {
  const SettleStaySpec s = Seed(1, "3");
  SeedDocument(db(), s, {9101, "20261205", {{1, "普通床位费", Money::fromCents(3000), 1, Money()}}});
  uncorrectedOrders(s, 9101);
  charges::RegisterChargesForms();
  signInAsAdministrator();
  main_ = std::make_unique<TfrmMain>();
  main_->refreshRights(true);
  ASSERT_TRUE(main_->action("Action_FY_TF") && main_->action("Action_FY_TF")->isEnabled());
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    TfrmZYSF_ChuYuanJieSuan* f = Open(QStringLiteral("出院结算"));
    f->edZYH000->setText(s.inpatientNo);
    f->LoadPatientList();
    messages.clear();
    messages.yesNoAnswers = {yes};
    EXPECT_EQ(f->btnOKClick(), nullptr);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].what, "ask");
    EXPECT_EQ(messages.shown[0].caption, "更正确认");
    EXPECT_EQ(messages.shown[0].text,
              "该住院病人有处方项目,医技项目,的信息未更正,病人必须更正后才能办理出院手续,是否立刻更正吗?");
    auto* correction = main_->activeChild()
                           ? qobject_cast<charges::TfrmZYSF_FYXX00_TuiFei*>(main_->activeChild()->widget())
                           : nullptr;
    EXPECT_EQ(correction != nullptr, yes);
    if (correction) {
      EXPECT_EQ(correction->ZYID00, s.stay);
      EXPECT_EQ(correction->edZYH000->text(), s.inpatientNo);
      delete correction;
    }
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(OpenSettleForm(), nullptr);
    delete f;
  }
}

// The audit moves a ward-discharged stay to '8' and reloads the list; a stay
// another desk settled after the list was read keeps its state.
TEST_P(DischargeListTest, TheAuditMovesOnlyAStayStillDischargedByTheWard) {
  setParam("ZY_BRCYJSSFXXCYSH", "Y");
  const SettleStaySpec a = Seed(1, "3");
  const SettleStaySpec b = Seed(2, "3");
  TfrmZYSF_ChuYuanJieSuan* f = Open(QStringLiteral("出院审核"));
  f->edZYH000->setText(QStringLiteral("D"));
  f->LoadPatientList();
  ASSERT_EQ(Listed(f), (QStringList{"D1", "D2"}));
  f->SelectRow(0);
  messages.clear();
  messages.yesNoAnswers = {true};
  EXPECT_EQ(f->btnOKClick(), nullptr);
  EXPECT_EQ(State(a.stay), "8");
  EXPECT_TRUE(messages.sawText("病人出院审核成功!"));
  EXPECT_EQ(Listed(f), (QStringList{"D2"}));
  EXPECT_FALSE(db().holdsWrites());

  // The second desk settles D2 while the list still shows it.
  auto other = openSecondConnection("desk2");
  other->exec("update ZY_BRXXB0 set BRZT00 = '4' where ZYID00 = :z", {{":z", b.stay}});
  other->commit();
  f->SelectRow(0);
  messages.clear();
  messages.yesNoAnswers = {true};
  f->btnOKClick();
  EXPECT_EQ(State(b.stay), "4");
  EXPECT_FALSE(messages.sawText("病人出院审核成功!"));
  delete f;

  // No: nothing moves.
  const SettleStaySpec c = Seed(3, "3");
  f = Open(QStringLiteral("出院审核"));
  f->edZYH000->setText(QStringLiteral("D3"));
  f->LoadPatientList();
  messages.clear();
  messages.yesNoAnswers = {false};
  f->btnOKClick();
  EXPECT_EQ(State(c.stay), "3");
  delete f;
}

// F8 opens the list; the filters find the stay; 病人出院结算 hands the row to
// the settlement form, which loads it, and the list closes.
TEST_P(DischargeListTest, F8HandsTheChosenStayToTheSettlementForm) {
  Seed(1, "3", 301, "7701");
  const SettleStaySpec s = Seed(2, "3", 302, "7702");
  db().exec("update ZY_BRXXB0 set RCYFH0 = '急性阑尾炎', CYZD00 = 'K35.800', RYSJ00 = '09:30:00' where ZYID00 = :z",
            {{":z", s.stay}});
  db().commit();
  SeedDocument(db(), s, {9201, "20261205", {{1, "普通床位费", Money::fromCents(3000), 2, Money()}}});
  signInAsAdministrator();
  main_ = std::make_unique<TfrmMain>();
  main_->refreshRights(true);
  main_->show();
  main_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main_.get()));
  QTest::keyClick(main_.get(), Qt::Key_F8);
  ASSERT_NE(main_->activeChild(), nullptr);
  auto* f = qobject_cast<TfrmZYSF_ChuYuanJieSuan*>(main_->activeChild()->widget());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Mode(), "出院结算");
  EXPECT_EQ(f->btnOK->text(), "病人出院结算(&Q)");
  EXPECT_FALSE(f->btnOK->isEnabled());
  f->edBQMC00->setEditText(QStringLiteral("外科病区"));
  f->edZYH000->setText(QStringLiteral("77"));
  QTest::mouseClick(f->BtnRefresh, Qt::LeftButton);
  ASSERT_EQ(f->RowCount(), 1);
  EXPECT_TRUE(f->btnOK->isEnabled());
  QPointer<TfrmZYSF_ChuYuanJieSuan> list = f;
  messages.clear();
  QTest::mouseClick(f->btnOK, Qt::LeftButton);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(list.isNull());
  TfrmZYSF_FYJS00* settle = nullptr;
  for (QWidget* w : main_->childForms())
    if (auto* x = qobject_cast<TfrmZYSF_FYJS00*>(w)) settle = x;
  ASSERT_NE(settle, nullptr) << messages.texts().join('|').toStdString();
  EXPECT_EQ(settle->JSMode, "出院结算");
  EXPECT_EQ(settle->ZYID00, s.stay);
  EXPECT_EQ(settle->BRID00, s.patient);
  EXPECT_EQ(settle->JFLBID, 2);
  EXPECT_EQ(settle->YBZYH0, s.insuranceStayNo);
  EXPECT_EQ(settle->edZYH000->text(), "7702");
  EXPECT_EQ(settle->edBQMC00->text(), "外科病区");
  EXPECT_EQ(settle->edCYDJRQ->text(), "20261210");
  EXPECT_EQ(settle->edCYZDXX->text(), "急性阑尾炎");
  EXPECT_EQ(settle->edCYZD00->text(), "K35.800");
  EXPECT_EQ(settle->AdmitDate, s.admitted);
  EXPECT_EQ(settle->AdmitTime, "09:30:00");
  EXPECT_EQ(settle->LimitByCutoff, "N");
  EXPECT_EQ(settle->YearEndForcedDischarge, "0");
  EXPECT_EQ(settle->JSZZRQ, QDate::currentDate().toString("yyyyMMdd"));
  EXPECT_TRUE(settle->Loaded());
  EXPECT_EQ(settle->edHJJE00->text(), "60.00");
}

// The annual settlement's cut-off: with the rule "0,0" the date stays
// editable at today and the settlement is not cut off; with a rule that
// applies to the insured stay the date is the rule's, fixed, and the
// settlement form cuts the charges off there.
TEST_P(DischargeListTest, TheAnnualRuleFixesTheCutOff) {
  struct Case {
    const char* rule;
    bool editable;
    QString cutoff;  // empty: today
    const char* flag;
  } cases[] = {{"0,0", true, {}, "N"}, {"3,20261130", false, "20261130", "Y"}, {"1,20261130", true, {}, "N"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    Params().ParamYBNDJSLXJZRQ = QString::fromLatin1(c.rule);
    const SettleStaySpec s = Seed(++n, "2");
    TfrmZYSF_ChuYuanJieSuan* f = Open(QStringLiteral("医保病人年度结算"));
    f->edZYH000->setText(s.inpatientNo);
    f->LoadPatientList();
    ASSERT_EQ(f->RowCount(), 1);
    const QString today = QDate::currentDate().toString("yyyyMMdd");
    EXPECT_EQ(f->edJSZZRQ->isEnabled(), c.editable);
    EXPECT_EQ(f->edJSZZRQ->date().toString("yyyyMMdd"), c.cutoff.isEmpty() ? today : c.cutoff);
    EXPECT_EQ(f->AnnualSettleFlag(), c.flag);
    TfrmZYSF_FYJS00* settle = f->btnOKClick();
    ASSERT_NE(settle, nullptr) << messages.texts().join('|').toStdString();
    EXPECT_EQ(settle->LimitByCutoff, c.flag);
    EXPECT_EQ(settle->JSMode, "医保病人年度结算");
    if (!c.cutoff.isEmpty()) EXPECT_EQ(settle->JSZZRQ, c.cutoff);
    delete settle;
  }
}

// On the demo, F8's list offers the stays the ward discharged and the gate
// hands one on with its open charges.
TEST_P(DischargeListTest, TheDemoOffersTheStaysItsWardsDischarged) {
  schema::seedSettlementStays(db());
  db().commit();
  TfrmZYSF_ChuYuanJieSuan* f = Open(QStringLiteral("出院结算"));
  f->LoadPatientList();
  QStringList listed;
  int zhengHua = -1;
  for (int r = 0; r < f->RowCount(); ++r) {
    f->SelectRow(r);
    listed << f->CurrentRow().value("ZYH000").toString().trimmed();
    if (listed.last() == "0000000109") zhengHua = r;
  }
  listed.sort();
  // 郑华 (insured) and 冯梅 (self-pay).
  EXPECT_EQ(listed, (QStringList{"0000000109", "0000000110"}));
  ASSERT_GE(zhengHua, 0);
  f->SelectRow(zhengHua);
  messages.clear();
  TfrmZYSF_FYJS00* settle = f->btnOKClick();
  ASSERT_NE(settle, nullptr) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(settle->Loaded()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(settle->edHJJE00->text(), "140.00");
  EXPECT_EQ(settle->edCYZDXX->text(), "头皮裂伤");
  delete settle;
}

// "特殊打印" hands the list to the grid printer; saved as ".xlsx" it reads
// back with its title, the heading, the stays, the count under the inpatient
// numbers and the footer.
TEST_P(DischargeListTest, TheListPrintedAsASpreadsheetReadsBack) {
  schema::seedSettlementStays(db());
  db().commit();
  TfrmZYSF_ChuYuanJieSuan* f = Open(QStringLiteral("出院结算"));
  f->LoadPatientList();
  const int rows = f->RowCount();
  ASSERT_GT(rows, 0);
  QTemporaryDir dir;
  const QString path = dir.filePath("list.xlsx");
  his::testing::DialogAnswerer answerer;
  answerer.answer({[&](QDialog* d) {
    auto* printer = qobject_cast<printing::TfrmPrintGrid*>(d);
    ASSERT_NE(printer, nullptr);
    printer->SetFileChooser([&](bool) { return path; });
    printer->SaveFile();
    printer->close();
  }});
  f->btnBtnTSDYClick();
  const auto sheet = his::printing::testing::ReadXlsx(path);
  ASSERT_TRUE(sheet.ok);
  EXPECT_TRUE(sheet.text("A1").startsWith(Session().HospitalShortName + "住院病人 ")) << sheet.text("A1").toStdString();
  EXPECT_TRUE(sheet.text("A1").endsWith(" 表"));
  EXPECT_TRUE(sheet.text("A2").startsWith("查询情况: "));
  EXPECT_EQ(sheet.text("F3"), "住院号");
  QStringList numbers;
  for (int r = 4; r < 4 + rows; ++r) numbers << sheet.text(QStringLiteral("F%1").arg(r));
  EXPECT_TRUE(numbers.contains("0000000109")) << numbers.join(',').toStdString();
  EXPECT_FALSE(sheet.cells.value("F4").number);  // an inpatient number keeps its zeros
  const QString sums = QString::number(4 + rows);
  EXPECT_EQ(sheet.text("A" + sums), "合计");
  EXPECT_TRUE(sheet.cells.value("F" + sums).number);
  EXPECT_EQ(sheet.text("F" + sums), QString::number(rows));
  EXPECT_TRUE(sheet.text("A" + QString::number(5 + rows)).startsWith("制表人: "));
  delete f;
}

HIS_INSTANTIATE_DB_TEST(DischargeListTest);

}  // namespace
}  // namespace his::settlement
