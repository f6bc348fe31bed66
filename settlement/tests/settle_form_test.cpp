// The settlement form as the cashier meets it: F7's finder in "中途结算"
// opens it for a stay, it loads the unsettled totals of every owner up to the
// cut-off, the invoice-item summary with an item's lines, the balances and
// arrears and the owner list; choosing a baby reloads the baby's totals.
// The modes, the discharge list's opener steps, the loads that fail and the
// work-injury cases are tables over the same seeded stay.
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "charges/charge_correction_form.h"
#include "charges/charge_finder_form.h"
#include "charges/list_grid.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "core/shell/main_services.h"
#include "insurance/yb_exchange.h"
#include "settlement/daily_totals_form.h"
#include "settlement/settle_form.h"
#include "settlement/settle_session.h"
#include "settlement/tests/settle_test_support.h"
#include "schema/schema.h"
#include "testing/db_fixture.h"

namespace his::charges {
void RegisterChargesForms();
}

namespace his::settlement {
void RegisterSettlementForms();

namespace {

using testing::Document;
using testing::Line;
using testing::SeedDeposit;
using testing::SeedDocument;
using testing::SeedSettleStay;
using testing::SettleStaySpec;

const QString kCutoff = QStringLiteral("20261210");
const QString kBaby = QStringLiteral("林秀之子");

template <class W>
W* TopLevel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<W*>(w); f && f->isVisible()) return f;
  return nullptr;
}

QStringList Column(QAbstractItemView* g, int column) {
  QStringList cells;
  const QAbstractItemModel* m = g->model();
  for (int r = 0; r < m->rowCount(); ++r) cells << m->index(r, column).data().toString();
  return cells;
}

int Rows(QAbstractItemView* g) { return g->model()->rowCount(); }

QStringList ComboItems(QComboBox* c) {
  QStringList items;
  for (int i = 0; i < c->count(); ++i) items << c->itemText(i) + '=' + c->itemData(i).toString();
  return items;
}

QStringList Totals(TfrmZYSF_FYJS00* f) {
  return {f->edHJJE00->text(), f->edXJJE00->text(), f->edJZJE00->text(), f->edGFJE00->text()};
}

class SettleFormTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    charges::RegisterChargesForms();
    RegisterSettlementForms();
    Session().OperatorId = 1001;
    Session().OperatorName = QStringLiteral("王收费");
    Session().OperWardNo = 0;
    Session().NonTaxBillOn.clear();
    Session().MoneyFormat = QStringLiteral("0.00");
    Params().ReceiptNoMode = QStringLiteral("1");
  }
  void TearDown() override {
    ResetSystemParams();
    QList<QPointer<QWidget>> forms;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmZYSF_FYJS00*>(w) || qobject_cast<charges::TfrmZYSF_FYXX00_Search*>(w)) forms << w;
    for (const QPointer<QWidget>& w : forms) delete w.data();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DbTest::TearDown();
  }

  // The mother's and the baby's charges up to the cut-off, a document of the
  // mother without the stay's inpatient number, one after the cut-off and a
  // settled one.
  void SeedMotherAndBaby(const SettleStaySpec& s) {
    SeedSettleStay(db(), s);
    SeedDocument(db(), s, {9001, "20261205", {{1, "普通床位费", Money::fromCents(3000), 3, Money::fromCents(8000)},
                                              {10, "血常规", Money::fromCents(2000), 1, Money()}}});
    SeedDocument(db(), s, {9002, "20261206", {{26, "氯化钠注射液", Money::fromCents(420), 5, Money()}}, kBaby});
    SeedDocument(db(), s, {9003, "20261207", {{10, "血常规", Money::fromCents(2000), 2, Money()}}, {}, "0"});
    SeedDocument(db(), s, {9004, "20261212", {{1, "普通床位费", Money::fromCents(3000), 1, Money()}}});
    SeedDocument(db(), s, {9005, "20261203", {{1, "普通床位费", Money::fromCents(3000), 1, Money()}}, {}, {}, 77});
    SeedDeposit(db(), s, 9101, Money::fromCents(50000));
  }

  TfrmZYSF_FYJS00* OpenThroughFinder(const QString& inpatientNo) {
    QWidget* w = CreateRegisteredForm(QStringLiteral("TfrmZYSF_FYXX00_Search"));
    auto* finder = qobject_cast<charges::TfrmZYSF_FYXX00_Search*>(w);
    EXPECT_TRUE(finder);
    if (!finder) return nullptr;
    EXPECT_TRUE(IsFormModeAvailable(QStringLiteral("TfrmZYSF_FYXX00_Search"), kModeInterim));
    SetFormMode(QStringLiteral("TfrmZYSF_FYXX00_Search"), finder, kModeInterim);
    finder->TabSetting = QStringLiteral("3");
    finder->show();
    finder->edJZRQ00->setDate(QDate::fromString(kCutoff, QStringLiteral("yyyyMMdd")));
    QTest::keyClicks(finder->edZYH000, inpatientNo);
    QTest::mouseClick(finder->btnFindStay, Qt::LeftButton);
    EXPECT_TRUE(finder->btnSelect->isEnabled());
    QTest::mouseClick(finder->btnSelect, Qt::LeftButton);
    QApplication::processEvents();
    return TopLevel<TfrmZYSF_FYJS00>();
  }

  // The discharge list's opener steps, driven directly.
  TfrmZYSF_FYJS00* OpenLikeDischargeList(const SettleStaySpec& s, const QString& mode, const QString& limit,
                                         const QString& wardDate = QStringLiteral("20261211")) {
    auto* f = new TfrmZYSF_FYJS00;
    f->show();
    f->edCYDJRQ->setText(wardDate);
    f->SetJSMode(mode);
    f->JSZZRQ = kCutoff;
    f->SetLimitByCutoff(limit);
    f->edZYH000->setText(s.inpatientNo);
    f->ZYID00 = s.stay;
    f->YBZYH0 = s.insuranceStayNo;
    f->JFLBID = s.account;
    f->LoadJSPatient(s.patient);
    return f;
  }
};

TEST_P(SettleFormTest, TheFinderOpensTheInterimSettlementOfAMotherAndHerBaby) {
  SettleStaySpec s;
  s.dbzCode = QStringLiteral("D01");
  s.dbzName = QStringLiteral("阑尾炎");
  SeedMotherAndBaby(s);
  TfrmZYSF_FYJS00* f = OpenThroughFinder(s.inpatientNo);
  ASSERT_TRUE(f) << messages.texts().join(" | ").toStdString();
  EXPECT_FALSE(TopLevel<charges::TfrmZYSF_FYXX00_Search>());
  EXPECT_EQ(f->windowTitle(), kModeInterim);
  EXPECT_EQ(f->BtnConfirm->text(), QStringLiteral("中途结算(&Q)"));
  // The registered settlement installs its engine: the interim button
  // follows the stay's lines.
  EXPECT_TRUE(f->BtnConfirm->isEnabled());
  EXPECT_EQ(f->JSZZRQ, kCutoff);
  EXPECT_EQ(f->edZYH000->text(), s.inpatientNo);
  EXPECT_EQ(f->edBRXM00->text(), s.name);
  EXPECT_EQ(f->edRYRQ00->text(), QStringLiteral("2026年12月01日"));
  EXPECT_EQ(f->CZBZ, QStringLiteral("0"));
  EXPECT_TRUE(f->Loaded());

  // Mother and baby up to the cut-off, the stay's inpatient number only:
  // the documents of the 5th and 6th.
  EXPECT_EQ(Totals(f), (QStringList{"131.00", "51.00", "80.00", "0.00"}));
  // The total first; the document without an inpatient number counts in
  // the items (化验费 20 + 40).
  EXPECT_EQ(Column(f->DBGrid2, 0), (QStringList{"合计", "床位费", "化验费", "西药费"}));
  EXPECT_EQ(Column(f->DBGrid2, 1), (QStringList{"131.00", "90.00", "60.00", "21.00"}));
  // The total row lists every line; 化验费 its two, newest first.
  EXPECT_EQ(Rows(f->DBGrid1), 4);
  f->DBGrid2->setCurrentCell(2, 0);
  EXPECT_EQ(Column(f->DBGrid1, 5), (QStringList{"20261207", "20261205"}));
  EXPECT_EQ(Column(f->DBGrid1, 4), (QStringList{"40.00", "20.00"}));
  EXPECT_EQ(Column(f->DBGrid1, 3), (QStringList{"2", "1"}));
  f->DBGrid1->setFocus();
  QTest::keyClick(f->DBGrid1, Qt::Key_Return);
  EXPECT_EQ(f->focusWidget(), f->edFPH000);

  EXPECT_EQ(f->edXJYE00->text(), QStringLiteral("-120.00"));
  EXPECT_EQ(f->edZZYE00->text(), QStringLiteral("50.00"));
  EXPECT_EQ(f->edQFJE00->text(), QStringLiteral("-70.00"));
  EXPECT_TRUE(f->edXJYE00->styleSheet().contains(QStringLiteral("red")));
  EXPECT_FALSE(f->edZZYE00->styleSheet().contains(QStringLiteral("red")));
  EXPECT_EQ(f->Label19->text(), QStringLiteral("【单病种已登记 编码:D01 名称:阑尾炎】 普通"));
  EXPECT_EQ(SettleSession().CurInpatient.DBZStayCode, QStringLiteral("D01"));
  EXPECT_EQ(insurance::YB().YBReplyCardNo, QStringLiteral("K0001"));
  EXPECT_EQ(insurance::YB().YBReplyZylsh, s.insuranceStayNo);
  // The stay's insurance serials stay loaded once the form is on screen.
  EXPECT_EQ(SettleSession().YBUploadZylsh, s.insuranceStayNo);
  EXPECT_EQ(SettleSession().YBMaternityZylsh, QStringLiteral("0"));
  // The cashier's invoice range in use gives the number, read-only.
  EXPECT_EQ(f->edFPH000->text(), QStringLiteral("00000001"));
  EXPECT_TRUE(f->edFPH000->isReadOnly());
  EXPECT_EQ(SettleSession().CallBillInfo.TransferMark, QStringLiteral("0"));
  EXPECT_EQ(SettleSession().CurYBLB00, s.insurance);

  // The stay's settlement flag is kept for the checks, not shown as a "Y".
  EXPECT_FALSE(f->edSFJSDW->text().isEmpty());
  EXPECT_FALSE(f->edSFJSDW->isVisible());
  EXPECT_EQ(f->Label3->text(), QStringLiteral("母婴"));
  EXPECT_TRUE(f->CBMYXM00->isVisible());
  EXPECT_EQ(ComboItems(f->CBMYXM00), (QStringList{"全部=-1", "母亲=0", kBaby + "=1"}));
  EXPECT_EQ(f->OwnerCount, 2);
  EXPECT_TRUE(f->Pl_JSLX00->isVisible());
  EXPECT_TRUE(f->CBSFYBJS->isChecked());
  EXPECT_TRUE(f->btnYJS000->isVisible());

  // The baby: its own totals, self-pay, the interim mode kept.
  f->CBMYXM00->setCurrentIndex(2);
  EXPECT_EQ(Totals(f), (QStringList{"21.00", "21.00", "0.00", "0.00"}));
  EXPECT_EQ(Column(f->DBGrid2, 0), (QStringList{"合计", "西药费"}));
  EXPECT_TRUE(f->CBJSBFSYB->isChecked());
  EXPECT_TRUE(f->CBJSBFSYB->isEnabled());
  EXPECT_FALSE(f->CBSFYBJS->isEnabled());
  EXPECT_FALSE(f->btnYJS000->isVisible());
  EXPECT_EQ(f->JSMode, kModeInterim);
  EXPECT_EQ(f->JSZZRQ, kCutoff);
  // The mother: her own documents only, the '0' document in the items.
  f->CBMYXM00->setCurrentIndex(1);
  EXPECT_EQ(Totals(f), (QStringList{"110.00", "30.00", "80.00", "0.00"}));
  EXPECT_EQ(Column(f->DBGrid2, 1), (QStringList{"110.00", "90.00", "60.00"}));
  EXPECT_TRUE(f->CBSFYBJS->isChecked());
  EXPECT_FALSE(db().holdsWrites());

  // "每日费用汇总" opens the stay's daily totals beside the form.
  QTest::mouseClick(f->BitBtn1, Qt::LeftButton);
  auto* daily = TopLevel<TfrmZYSF_HZFYXX_FPXM00>();
  ASSERT_TRUE(daily);
  EXPECT_EQ(daily->edZYH000->text(), s.inpatientNo);
  EXPECT_EQ(daily->edBRXM00->text(), s.name);
  EXPECT_EQ(daily->ZYID00, s.stay);
  EXPECT_GT(daily->DBGrid1->rowCount(), 0);
  delete daily;
}

// The four modes: captions, flags and the buttons each shows.
TEST_P(SettleFormTest, SetJSModeSetsTheCaptionsAndFlagsOfEachMode) {
  struct Case {
    QString mode, caption, button, czbz, absconded;
    bool convert;
  };
  const QString ward = QStringLiteral(" [病区出院登记日期:20261211]");
  const Case cases[] = {
      {kModeInterim, kModeInterim, "中途结算(&Q)", "0", "0", false},
      {kModeDischarge, kModeDischarge + ward, "出院结算(&Q)", "1", "0", false},
      {kModeAbsconded, QStringLiteral("擅自离院病人出院结算") + ward, "出院结算(&Q)", "1", "1", false},
      {kModeAnnual, kModeAnnual, "年度结算(&Q)", "0", "0", true},
  };
  auto* f = new TfrmZYSF_FYJS00;
  f->show();
  f->edCYDJRQ->setText(QStringLiteral("20261211"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode.toStdString());
    f->SetJSMode(c.mode);
    EXPECT_EQ(f->windowTitle(), c.caption);
    EXPECT_EQ(f->BtnConfirm->text(), c.button);
    EXPECT_EQ(f->CZBZ, c.czbz);
    EXPECT_EQ(f->AbscondedFlag, c.absconded);
    EXPECT_EQ(f->JSMode, c.mode);
    EXPECT_EQ(f->JSModeOrig, c.mode);
    EXPECT_EQ(f->btnZZF000->isVisible(), c.convert);
  }
  // The non-tax bill monitor's state follows the caption while the flag is on.
  Session().NonTaxBillOn = QStringLiteral("Y");
  f->SetJSMode(kModeInterim);
  EXPECT_EQ(f->windowTitle(), kModeInterim + QStringLiteral("-->非税医疗票据监管系统[未启动]"));
  Session().NonTaxBillOn.clear();
  // With the invoicing system on, its state replaces the ward's date.
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_SFQYCZPJKPJK', 'Y', '999', '0')");
  db().commit();
  SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  Params().InvoicingSystemOn = QStringLiteral("Y");
  const auto status = Services().invoicingStatusText;
  Services().invoicingStatusText = [](int kind) {
    return kind == 1 ? QStringLiteral("-连接开票系统成功！,当前可用票号:88") : QString();
  };
  f->SetJSMode(kModeDischarge);
  EXPECT_EQ(f->windowTitle(), kModeDischarge + QStringLiteral("-连接开票系统成功！,当前可用票号:88"));
  Services().invoicingStatusText = status;
  SysParams.reset();
  delete f;
}

// The discharge list's opener: the ward's date in the caption, the cut-off
// only with LimitByCutoff "Y", the front page for fee category 3, and a
// baby chosen in a discharge settlement turns it into an interim one up to
// the server's today; the mother brings the discharge mode back.
TEST_P(SettleFormTest, TheDischargeListsOpenerStepsAndTheBabyInADischargeSettlement) {
  SettleStaySpec s;
  SeedMotherAndBaby(s);
  struct Case {
    QString limit;
    QString total;
  };
  // Without the limit the document after the cut-off counts too.
  for (const Case& c : {Case{"N", "161.00"}, Case{"Y", "131.00"}}) {
    SCOPED_TRACE(c.limit.toStdString());
    TfrmZYSF_FYJS00* f = OpenLikeDischargeList(s, kModeDischarge, c.limit);
    EXPECT_EQ(f->windowTitle(), kModeDischarge + QStringLiteral(" [病区出院登记日期:20261211]"));
    EXPECT_EQ(f->edHJJE00->text(), c.total);
    EXPECT_TRUE(f->BtnSendBasy->isEnabled());
    EXPECT_FALSE(f->btnZZF000->isVisible());
    delete f;
  }
  TfrmZYSF_FYJS00* f = OpenLikeDischargeList(s, kModeDischarge, QStringLiteral("N"));
  f->CBMYXM00->setCurrentIndex(2);
  EXPECT_EQ(f->JSMode, kModeInterim);
  EXPECT_EQ(f->JSModeOrig, kModeDischarge);
  EXPECT_EQ(f->JSZZRQ, db().serverNow().date().toString(QStringLiteral("yyyyMMdd")));
  EXPECT_EQ(f->BtnConfirm->text(), QStringLiteral("中途结算(&Q)"));
  f->CBMYXM00->setCurrentIndex(1);
  EXPECT_EQ(f->JSMode, kModeDischarge);
  EXPECT_EQ(f->BtnConfirm->text(), QStringLiteral("出院结算(&Q)"));
  delete f;

  // A self-pay stay: no front page, the type panel hidden, self-pay checked.
  SettleStaySpec own;
  own.patient = 700002;
  own.stay = 800002;
  own.inpatientNo = QStringLiteral("S0002");
  own.fee = 1;
  own.insurance = QStringLiteral("0");
  own.insuranceStayNo = QStringLiteral("0");
  SeedSettleStay(db(), own);
  SeedDocument(db(), own, {9201, "20261205", {{1, "普通床位费", Money::fromCents(3000), 1, Money()}}});
  f = OpenLikeDischargeList(own, kModeAnnual, QStringLiteral("N"));
  EXPECT_FALSE(f->BtnSendBasy->isEnabled());
  EXPECT_TRUE(f->btnZZF000->isVisible());
  EXPECT_FALSE(f->Pl_JSLX00->isVisible());
  EXPECT_TRUE(f->CBJSBFSYB->isChecked());
  EXPECT_FALSE(f->btnYJS000->isVisible());
  EXPECT_EQ(f->Label3->text(), QStringLiteral("性别"));
  EXPECT_FALSE(f->CBMYXM00->isVisible());
  delete f;
}

// A load that fails tells why and leaves no totals on screen: neither the
// previous owner's nor a half-loaded patient's.
TEST_P(SettleFormTest, ALoadThatFailsClearsTheTotalsAndKeepsTheSettlementDisabled) {
  SettleStaySpec s;
  SeedMotherAndBaby(s);
  struct Case {
    const char* why;
    const char* breakIt;
    QString caption, text;
  };
  const Case cases[] = {
      {"no insurance category", "update BM_BRXXB0 set YBLB00 = '99' where BRID00 = 700001", "操作失败",
       "系统表数据不完整,在IC_YBBRLB表中查找不到该医保病人对应的医保中心名称！"},
      {"no ward of the stay", "update ZY_BRXXB0 set DQBQ00 = 999 where ZYID00 = 800001", "记录未找到",
       "系统查找不到满足条件的记录！"},
      {"no fee category", "update BM_BRXXB0 set FBBH00 = 9 where BRID00 = 700001", "操作失败",
       "系统表数据不完整,在IC_YBBRLB表中查找不到该医保病人对应的医保中心名称！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TfrmZYSF_FYJS00* f = OpenLikeDischargeList(s, kModeInterim, QStringLiteral("N"));
    ASSERT_TRUE(f->Loaded());
    ASSERT_EQ(f->edHJJE00->text(), QStringLiteral("131.00"));
    db().exec(QString::fromUtf8(c.breakIt));
    db().commit();
    messages.clear();
    f->CBMYXM00->setCurrentIndex(2);  // the baby's totals would be loaded
    EXPECT_FALSE(f->Loaded());
    EXPECT_EQ(Totals(f), (QStringList{"", "", "", ""}));
    EXPECT_EQ(f->edXJYE00->text(), QString());
    EXPECT_EQ(f->DBGrid2->rowCount(), 0);
    EXPECT_EQ(Rows(f->DBGrid1), 0);
    EXPECT_FALSE(f->BtnConfirm->isEnabled());
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().caption, c.caption);
    EXPECT_EQ(messages.shown.last().text, c.text);
    delete f;
    db().rollback();
    // Put the stay back for the next case.
    db().exec("update BM_BRXXB0 set YBLB00 = '01', FBBH00 = 3 where BRID00 = 700001");
    db().exec("update ZY_BRXXB0 set DQBQ00 = 301 where ZYID00 = 800001");
    db().commit();
  }
  // A database error while loading: shown, nothing on screen.
  TfrmZYSF_FYJS00* f = OpenLikeDischargeList(s, kModeInterim, QStringLiteral("N"));
  db().exec("drop view VW_SF_BRXX00");
  db().commit();
  messages.clear();
  f->CBMYXM00->setCurrentIndex(1);
  EXPECT_FALSE(f->Loaded());
  EXPECT_EQ(f->edHJJE00->text(), QString());
  ASSERT_FALSE(messages.shown.isEmpty());
  EXPECT_EQ(messages.shown.last().caption, QStringLiteral("操作失败"));
  delete f;
}

// A work-injury stay settles only after its application; an application
// younger than the approval days (by the server's date) is remembered.
TEST_P(SettleFormTest, TheWorkInjuryApplicationDecidesTheButtons) {
  const QString today = db().serverNow().date().toString(QStringLiteral("yyyyMMdd"));
  const QString longAgo = db().serverNow().date().addDays(-30).toString(QStringLiteral("yyyyMMdd"));
  struct Case {
    const char* why;
    QString applied;  // empty: no application row
    bool confirmShown, applyShown, daysPassed;
  };
  const Case cases[] = {
      {"no application", {}, false, true, true},
      {"applied today", today, true, false, false},
      {"applied a month ago", longAgo, true, false, true},
  };
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SettleStaySpec s = testing::NthStay(++n, QStringLiteral("G"));
    // A quoted registration number is bound, never pasted.
    s.workInjuryNo = QStringLiteral("GS'%1' or '1'='1").arg(n);
    SeedSettleStay(db(), s);
    if (!c.applied.isEmpty()) {
      db().exec("insert into ZY_GSSBDJ (ZYID00, CARDNO, GSDJH0, DJLSH0, FYSBRQ) values (:zy, 'C77', :gs, 'L88', :rq)",
                {{":zy", s.stay}, {":gs", s.workInjuryNo}, {":rq", c.applied}});
      db().commit();
    }
    TfrmZYSF_FYJS00* f = OpenLikeDischargeList(s, kModeDischarge, QStringLiteral("N"));
    EXPECT_TRUE(f->Loaded()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(f->BtnConfirm->isVisible(), c.confirmShown);
    EXPECT_EQ(f->btnGSFYSB->isVisible(), c.applyShown);
    EXPECT_EQ(f->WorkInjuryDaysPassed, c.daysPassed);
    EXPECT_EQ(f->GSDJLSH0, c.applied.isEmpty() ? QStringLiteral("0") : QStringLiteral("L88"));
    EXPECT_EQ(f->GSCARDNO, c.applied.isEmpty() ? QStringLiteral("0") : QStringLiteral("C77"));
    EXPECT_EQ(insurance::YB().WorkInjuryRegNo, s.workInjuryNo);
    delete f;
  }
}

// A baby whose name looks like SQL is one owner among others: its charges
// only, and nothing else of the stay's.
TEST_P(SettleFormTest, ABabyNamedLikeSqlIsBoundAsAName) {
  SettleStaySpec s;
  const QString baby = QStringLiteral("x' or '1'='1");
  SeedSettleStay(db(), s);
  SeedDocument(db(), s, {9301, "20261205", {{1, "普通床位费", Money::fromCents(3000), 2, Money()}}});
  SeedDocument(db(), s, {9302, "20261206", {{10, "血常规", Money::fromCents(2000), 1, Money()}}, baby});
  TfrmZYSF_FYJS00* f = OpenLikeDischargeList(s, kModeInterim, QStringLiteral("N"));
  ASSERT_EQ(ComboItems(f->CBMYXM00), (QStringList{"全部=-1", "母亲=0", baby + "=1"}));
  f->CBMYXM00->setCurrentIndex(2);
  EXPECT_EQ(f->edHJJE00->text(), QStringLiteral("20.00"));
  EXPECT_EQ(Column(f->DBGrid2, 0), (QStringList{"合计", "化验费"}));
  EXPECT_EQ(Rows(f->DBGrid1), 1);
  delete f;
}

// Only a baby's charges are open (the mother's are settled): the list shows
// the baby alone, selected; a stay without charges hides the list.
TEST_P(SettleFormTest, TheOwnerListShowsOnlyTheOwnersWithOpenCharges) {
  SettleStaySpec s;
  SeedSettleStay(db(), s);
  SeedDocument(db(), s, {9401, "20261205", {{1, "普通床位费", Money::fromCents(3000), 2, Money()}}, {}, {}, 55});
  SeedDocument(db(), s, {9402, "20261206", {{10, "血常规", Money::fromCents(2000), 1, Money()}}, kBaby});
  TfrmZYSF_FYJS00* f = OpenLikeDischargeList(s, kModeInterim, QStringLiteral("N"));
  EXPECT_EQ(ComboItems(f->CBMYXM00), (QStringList{kBaby + "=1"}));
  EXPECT_TRUE(f->CBMYXM00->isVisible());
  EXPECT_EQ(f->Label3->text(), QStringLiteral("母婴"));
  // After a settlement the owners still open are listed without "全部", a
  // group summing to zero too; the text names them after the one given.
  SeedDocument(db(), s, {9403, "20261207", {{1, "普通床位费", Money::fromCents(3000), 1, Money()}}});
  SeedDocument(db(), s, {9404, "20261207", {{1, "普通床位费", Money::fromCents(-3000), 1, Money()}}});
  EXPECT_EQ(f->LoadChargeOwners(kCutoff, QStringLiteral("全部"), s.patient, s.account, s.stay),
            QStringLiteral("全部,母亲,") + kBaby);
  EXPECT_EQ(ComboItems(f->CBMYXM00), (QStringList{"母亲=0", kBaby + "=1"}));
  EXPECT_EQ(f->OwnerCount, 2);
  // After the baby's settlement nothing is left: "全部" alone.
  db().exec("update ZY_BRFY00 set JZDH00 = 56 where DJH000 in (9402, 9403, 9404)");
  db().commit();
  EXPECT_EQ(f->LoadChargeOwners(kCutoff, kBaby, s.patient, s.account, s.stay), QStringLiteral("全部"));
  EXPECT_EQ(ComboItems(f->CBMYXM00), (QStringList{"全部=-1"}));
  delete f;
}

// The finder's reduction check before an interim settlement: a text
// flagged "1" stops with its text and the finder stays; a text flagged "0"
// is shown and the settlement opens.
TEST_P(SettleFormTest, TheFinderShowsTheReductionCheckAndStopsOnFlagOne) {
  struct Case {
    const char* why;
    QString admitted;
    bool pendingApplication, reducedAfterCutoff;
    QString said;
    bool opens;
  };
  const Case cases[] = {
      {"admitted after the cut-off", "20261215", false, false, "结算截止日期不能早于入院日期!", false},
      {"an application awaiting review", "20261201", true, false, "该病人有未审核的费用减免申请,不能中途结算!", false},
      {"reduced charges after the cut-off", "20261201", false, true,
       "结算截止日期之后的费用有减免(5.00元),本次中途结算不包含这些减免!", true},
  };
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    SettleStaySpec s = testing::NthStay(++n, QStringLiteral("R"));
    s.admitted = c.admitted;
    SeedSettleStay(db(), s);
    if (c.pendingApplication)
      db().exec("insert into ZY_FYJMSQ (SQID00, ZYID00, BRID00, JMJE00, SQZT00) values (:id, :zy, :br, 10, '0')",
                {{":id", n}, {":zy", s.stay}, {":br", s.patient}});
    if (c.reducedAfterCutoff) {
      SeedDocument(db(), s, {9700 + n, "20261212", {{1, "普通床位费", Money::fromCents(3000), 1, Money()}}});
      db().exec("update ZY_FYMX00 set JMBZ00 = '1', JMJE00 = 5 where DJH000 = :d", {{":d", 9700 + n}});
    }
    db().commit();
    messages.clear();
    TfrmZYSF_FYJS00* f = OpenThroughFinder(s.inpatientNo);
    EXPECT_EQ(f != nullptr, c.opens);
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.first().text, c.said);
    auto* finder = TopLevel<charges::TfrmZYSF_FYXX00_Search>();
    EXPECT_EQ(finder != nullptr, !c.opens);
    delete finder;
    delete f;
  }
}

// Open orders of the stay: the cashier is asked to correct them first; No
// keeps the finder and opens nothing, Yes closes the finder and opens the
// correction form on the stay, with the reversing prescription listed.
TEST_P(SettleFormTest, OpenOrdersAskToCorrectThemFirst) {
  SettleStaySpec s;
  SeedSettleStay(db(), s);
  SeedDocument(db(), s, {9501, "20261205", {{26, "氯化钠注射液", Money::fromCents(420), 1, Money()}}});
  // A prescription of the stay not yet dispensed, on an unsettled document.
  db().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZT00, BCCFH0, CZY000, DJH000) values (1, 800001, '0', 2, 1001, 9501)");
  db().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, CFZT00, BCCFH0, CZY000, DJH000, FYRQ00)"
            " values (2, 800001, '1', 0, 1001, 9501, '20991231')");
  db().commit();
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    messages.clear();
    messages.yesNoAnswers = {yes};
    EXPECT_FALSE(OpenThroughFinder(s.inpatientNo));
    EXPECT_TRUE(messages.sawText(QStringLiteral("该住院病人有费用信息未更正,是否立刻更正吗?")));
    EXPECT_FALSE(messages.sawText(QStringLiteral("该功能的窗口尚未提供!")));
    auto* finder = TopLevel<charges::TfrmZYSF_FYXX00_Search>();
    auto* correction = TopLevel<charges::TfrmZYSF_FYXX00_TuiFei>();
    EXPECT_EQ(finder == nullptr, yes);
    EXPECT_EQ(correction != nullptr, yes);
    if (correction) {
      EXPECT_EQ(correction->ZYID00, s.stay);
      EXPECT_EQ(charges::ListValue(correction->DBGridEh1, QStringLiteral("CFLSH0")).toLongLong(), 1);
    }
    delete finder;
    delete correction;
  }
}

// Unreviewed reduction applications of the stay are offered for review
// while the review window is there; without it nothing is asked.
TEST_P(SettleFormTest, PendingReductionsAreOfferedForReview) {
  SettleStaySpec s;
  SeedSettleStay(db(), s);
  db().exec("insert into ZY_FYJMSQ (SQID00, ZYID00, BRID00, JMJE00, SQZT00) values (1, 800001, 700001, 10, '0')");
  db().exec("insert into ZY_FYJMSQ (SQID00, ZYID00, BRID00, JMJE00, SQZT00) values (2, 800002, 700002, 10, '0')");
  db().commit();
  struct Case {
    bool registered;
    QString state;  // of the stay's application
    bool answer;
    bool asked, opened;
  };
  const Case cases[] = {
      {false, "0", true, false, false},
      {true, "0", false, true, false},
      {true, "0", true, true, true},
      {true, "1", true, false, false},
  };
  int opened = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1 %2 %3").arg(c.registered).arg(c.state).arg(c.answer).toStdString());
    if (c.registered)
      RegisterForm("TfrmZYSF_FYJMSQSP", [&opened] {
        ++opened;
        auto* w = new QWidget;
        (new QLineEdit(w))->setObjectName(QStringLiteral("edZYH000"));
        return w;
      });
    else
      UnregisterForm("TfrmZYSF_FYJMSQSP");
    db().exec("update ZY_FYJMSQ set SQZT00 = :s where SQID00 = 1", {{":s", c.state}});
    db().commit();
    messages.clear();
    messages.yesNoAnswers = {c.answer};
    const int before = opened;
    TfrmZYSF_FYJS00* f = OpenLikeDischargeList(s, kModeInterim, QStringLiteral("N"));
    EXPECT_EQ(messages.sawText(QStringLiteral("存在未审核的费用减免申请,进入审核页面?")), c.asked);
    EXPECT_EQ(opened > before, c.opened);
    delete f;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String("frmZYSF_FYJMSQSP")) w->deleteLater();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  UnregisterForm("TfrmZYSF_FYJMSQSP");
}

// The stays of the demo hospital in hospital open through the finder as a
// cashier opens them on the demo with F7, 周静 under public expense (公费) too.
// 孙丽 has her newborn's charges besides her own, 赵军 a registered single
// disease, 钱伟 a work-injury registration not yet declared.
TEST_P(SettleFormTest, TheDemoStaysInHospitalOpenThroughTheFinder) {
  schema::seedSettlementStays(db());
  db().commit();
  struct Case {
    QString number;
    bool loads;
    QString total;
    QStringList owners;  // empty: the list hidden
    QString label;       // a part of Label19
    bool declare;        // 工伤申报 shown and the settlement hidden
  };
  const Case cases[] = {
      {"0000000101", true, "0.00", {}, "", false},
      {"0000000102", true, "0.00", {}, "", false},
      {"0000000103", true, "0.00", {}, "", false},
      {"0000000104", true, "0.00", {}, "", false},
      {"0000000106", true, "178.40", {"全部=-1", "母亲=0", "孙丽之女=1"}, "", false},
      {"0000000107", true, "928.40", {}, "【单病种已登记 编码:K35.800 名称:急性阑尾炎】", false},
      {"0000000108", true, "210.00", {}, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number.toStdString());
    messages.clear();
    TfrmZYSF_FYJS00* f = OpenThroughFinder(c.number);
    ASSERT_TRUE(f) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(f->Loaded(), c.loads) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(f->edZYH000->text(), c.number);
    EXPECT_EQ(f->edHJJE00->text(), c.total);
    EXPECT_EQ(messages.sawText(QStringLiteral("在IC_YBBRLB表中查找不到该医保病人对应的医保中心名称")), !c.loads);
    EXPECT_EQ(f->CBMYXM00->isVisible(), !c.owners.isEmpty());
    if (!c.owners.isEmpty()) EXPECT_EQ(ComboItems(f->CBMYXM00), c.owners);
    EXPECT_TRUE(f->Label19->text().contains(c.label)) << f->Label19->text().toStdString();
    EXPECT_EQ(f->btnGSFYSB->isVisible(), c.declare);
    EXPECT_EQ(f->BtnConfirm->isVisible(), !c.declare);
    delete f;
  }
}

}  // namespace

HIS_INSTANTIATE_DB_TEST(SettleFormTest);

}  // namespace his::settlement
