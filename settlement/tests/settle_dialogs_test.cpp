// The settlement form's small dialogs driven offscreen: the disease choice
// and single-disease amounts (TfrmZYSF_InputBox), the deposit receipts to
// take back (TfrmZYSF_SHOWYJJXX) and the daily totals
// (TfrmZYSF_HZFYXX_FPXM00), each over a table of cases on a seeded stay.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "settlement/daily_totals_form.h"
#include "settlement/deposit_receipts_form.h"
#include "settlement/disease_input_form.h"
#include "settlement/settle_dialogs_service.h"
#include "settlement/settle_session.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/db_fixture.h"

namespace his::settlement {
namespace {

using testing::Document;
using testing::SeedDeposit;
using testing::SeedDocument;
using testing::SeedSettleStay;
using testing::SettleStaySpec;

QStringList Items(QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i)
    items << (list->item(i)->checkState() == Qt::Checked ? "[x] " : "[ ] ") + list->item(i)->text();
  return items;
}

void Tick(QListWidget* list, int row, bool ticked) {
  list->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

class SettleDialogsTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    Session().OperatorId = 1001;
    SeedSettleStay(db(), stay);
    // The centre "01" keeps single-disease quotas: the stay's interface flag.
    // The lists are the test's own, not the demo's.
    db().exec("delete from BM_DBZDEB");
    db().exec("delete from BM_TSBZB0");
    for (auto [code, name] : {std::pair{"D01", "阑尾炎"}, std::pair{"D02", "胆囊炎"}, std::pair{"D03", "肺炎"}})
      db().exec("insert into BM_DBZDEB (DBZBM0, DBZMC0, YBZXLB, YBBRLB, YBHDJE, YYCDJE) "
                "values (:bm, :mc, '01', '01', 800, 100)",
                {{":bm", QString::fromLatin1(code)}, {":mc", QString::fromUtf8(name)}});
    db().exec("insert into BM_DBZDEB (DBZBM0, DBZMC0, YBZXLB, YBBRLB) values ('E01', '其它中心', '02', '02')");
    db().commit();
  }
  void TearDown() override {
    SysParams.reset();
    ResetSystemParams();
    DbTest::TearDown();
  }
  void setParam(const QString& name, const QString& value) { testing::SetSystemParam(db(), name, value); }
  SettleStaySpec stay;
};

// Page "0": the stay's single diseases, the preset ticked; the choice of one.
TEST_P(SettleDialogsTest, TheSingleDiseaseListGivesOneCodeOrNone) {
  struct Case {
    const char* why;
    QString fixed;  // ZY_DBZXZJMXZ
    QString preset;
    QList<int> tick;  // rows ticked before the confirm; -1: as shown
    QList<bool> answers;
    QStringList items;
    bool listEnabled;
    bool accepted;
    QString code, name, said;
  };
  const Case cases[] = {
      {"fixed to the preset", "N", "D02", {-1}, {true}, {"[x] D02→胆囊炎"}, false, true, "D02", "胆囊炎",
       "选择的单病种为:(D02→胆囊炎)是否继续结算?"},
      {"free, preset ticked", "Y", "D02", {-1}, {true},
       {"[ ] D01→阑尾炎", "[x] D02→胆囊炎", "[ ] D03→肺炎"}, true, true, "D02", "胆囊炎",
       "选择的单病种为:(D02→胆囊炎)是否继续结算?"},
      {"nothing ticked, Yes", "Y", "", {}, {true}, {"[ ] D01→阑尾炎", "[ ] D02→胆囊炎", "[ ] D03→肺炎"}, true, true,
       "", "", "未选择单病种是否继续结算？"},
      {"nothing ticked, No", "Y", "", {}, {false}, {"[ ] D01→阑尾炎", "[ ] D02→胆囊炎", "[ ] D03→肺炎"}, true,
       false, "", "", "未选择单病种是否继续结算？"},
      {"two ticked", "Y", "", {0, 2}, {}, {"[ ] D01→阑尾炎", "[ ] D02→胆囊炎", "[ ] D03→肺炎"}, true, false, "",
       "", "只能选择一个单病种名称！"},
      {"one ticked, No", "Y", "", {2}, {false}, {"[ ] D01→阑尾炎", "[ ] D02→胆囊炎", "[ ] D03→肺炎"}, true, false,
       "", "", "选择的单病种为:(D03→肺炎)是否继续结算?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    setParam(QStringLiteral("ZY_DBZXZJMXZ"), c.fixed);
    TfrmZYSF_InputBox box;
    box.SetDBZPage(QStringLiteral("0"));
    box.SetDBZBM0(c.preset);
    box.PrepareDBZPage(stay.stay);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("请选择单病种名称"));
    EXPECT_EQ(box.PageControl_DBZ->currentWidget(), box.TabSheet_DBZXZ);
    EXPECT_EQ(box.PageControl_DBZ->tabText(0), QStringLiteral("单病种列表"));
    EXPECT_EQ(Items(box.ckTSBZ00), c.items);
    EXPECT_EQ(box.ckTSBZ00->isEnabled(), c.listEnabled);
    EXPECT_EQ(box.BtnCancel->isEnabled(), c.listEnabled);
    for (int row : c.tick)
      if (row >= 0) Tick(box.ckTSBZ00, row, true);
    messages.clear();
    messages.yesNoAnswers = std::deque<bool>(c.answers.begin(), c.answers.end());
    box.BtnConfirmClick();
    EXPECT_EQ(box.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(box.ChosenDBZBM0, c.code);
    EXPECT_EQ(box.ChosenDBZMC0, c.name);
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().text, c.said);
  }
}

// The name is cut to 60 bytes of its GBK form without halving a character.
TEST_P(SettleDialogsTest, TheChosenNameIsCutToSixtyBytesOnACharacterBoundary) {
  struct Case {
    QString name, kept;
  };
  const QString forty = QString(40, QChar(0x75C5));  // 病 x 40 = 80 bytes
  const Case cases[] = {
      {forty, QString(30, QChar(0x75C5))},
      {"a" + forty, "a" + QString(29, QChar(0x75C5))},  // 59 bytes: the 30th 病 would be the 61st byte
      {QStringLiteral("短名"), QStringLiteral("短名")},
  };
  for (const Case& c : cases) {
    db().exec("delete from BM_DBZDEB where DBZBM0 = 'L01'");
    db().exec("insert into BM_DBZDEB (DBZBM0, DBZMC0, YBZXLB, YBBRLB) values ('L01', :mc, '01', '01')",
              {{":mc", c.name}});
    db().commit();
    setParam(QStringLiteral("ZY_DBZXZJMXZ"), QStringLiteral("N"));
    TfrmZYSF_InputBox box;
    box.SetDBZPage(QStringLiteral("0"));
    box.SetDBZBM0(QStringLiteral("L01"));
    box.PrepareDBZPage(stay.stay);
    messages.yesNoAnswers = {true};
    box.BtnConfirmClick();
    EXPECT_EQ(box.ChosenDBZBM0, QStringLiteral("L01"));
    EXPECT_EQ(box.ChosenDBZMC0, c.kept);
  }
  EXPECT_EQ(CutToGbkBytes(QStringLiteral("ab病c"), 3), QStringLiteral("ab"));
}

// Page "1": the split of the insurer's reply; the hospital part typed moves
// money from the personal part, never adds any.
TEST_P(SettleDialogsTest, TheAmountsPageKeepsBothPartsAddingUpToTheSplit) {
  auto prepare = [&](TfrmZYSF_InputBox& box, Money asked, Money quota, const QString& code = QStringLiteral("D01")) {
    box.SetDBZPage(QStringLiteral("1"));
    box.SetDBZBM0(code);
    box.SetDBZTitle(QStringLiteral("阑尾炎"));
    box.SetDBZHDJE(quota);
    box.SetBCBXF0(Money::fromCents(60000));
    box.SetJJZFE0(Money::fromCents(50000));
    box.SetZHZFE0(Money::fromCents(10000));
    box.SetGRZFE0(asked);
    box.SetBCYLJZ(Money());
    box.SetYNZFJE(Money::fromCents(10000));
    box.SetHJJE00(Money::fromCents(100000));
    box.PrepareDBZPage(stay.stay);
  };
  TfrmZYSF_InputBox box;
  prepare(box, Money::fromCents(30000), Money::fromCents(80000));
  EXPECT_EQ(box.windowTitle(), QStringLiteral("病种支付:[阑尾炎]"));
  EXPECT_EQ(box.PageControl_DBZ->currentWidget(), box.TabSheet_DBZJE);
  EXPECT_FALSE(box.BtnCancel->isEnabled());
  EXPECT_EQ(box.ed_HJJE00->text(), QStringLiteral("1000.00"));
  // 1000 less the insurer's 600 is shared: the quota leaves the patient 200.
  EXPECT_EQ(box.ed_grzfe0->text(), QStringLiteral("200"));
  EXPECT_EQ(box.ed_yyzfje->text(), QStringLiteral("200"));
  EXPECT_FALSE(box.ed_yyzfje->isReadOnly());

  struct Typed {
    QString hospital, personal, hospitalAfter;
  };
  const Typed typed[] = {
      {"350", "50", "350"},       // moved from the patient
      {"400", "0", "400"},        // all of it
      {"500", "0", "400"},        // more than the whole: the whole
      {"0.5", "399.5", "0.5"},
      {"", "400", ""},            // cleared while typing
  };
  for (const Typed& t : typed) {
    SCOPED_TRACE(t.hospital.toStdString());
    box.ed_yyzfje->setFocus();
    box.ed_yyzfje->selectAll();
    box.ed_yyzfje->del();
    box.ed_yyzfje->insert(t.hospital);
    EXPECT_EQ(box.ed_grzfe0->text(), t.personal);
    EXPECT_EQ(box.ed_yyzfje->text(), t.hospitalAfter);
  }
  // Pasted text that is no amount is refused: the last part typed stays.
  box.ed_yyzfje->insert(QStringLiteral("120"));
  box.ed_yyzfje->selectAll();
  box.ed_yyzfje->insert(QStringLiteral("1e5"));
  EXPECT_EQ(box.ed_yyzfje->text(), QStringLiteral("120"));
  EXPECT_EQ(box.ed_grzfe0->text(), QStringLiteral("280"));
  box.BtnConfirmClick();
  EXPECT_EQ(box.result(), QDialog::Accepted);
  EXPECT_EQ(box.NewGRZFE0 + box.NewYYZFJE, box.SplitPersonal() + box.SplitHospital());
  EXPECT_EQ(box.NewYYZFJE, Money::fromCents(12000));

  // No quota (a disease the centre does not list): the patient pays what the
  // insurer leaves, no hospital part; read-only, the confirm gives it and 0.
  TfrmZYSF_InputBox whole;
  prepare(whole, Money::fromCents(50000), Money(), QStringLiteral("X99"));
  EXPECT_EQ(whole.ed_yyzfje->text(), QStringLiteral("0"));
  EXPECT_TRUE(whole.ed_yyzfje->isReadOnly());
  whole.BtnConfirmClick();
  EXPECT_EQ(whole.NewGRZFE0, Money::fromCents(40000));
  EXPECT_EQ(whole.NewYYZFJE, Money());

  // Escape and the title bar do not end it: only the confirm does.
  TfrmZYSF_InputBox open;
  prepare(open, Money::fromCents(30000), Money::fromCents(80000));
  open.show();
  open.reject();
  EXPECT_TRUE(open.isVisible());
  open.close();
  EXPECT_TRUE(open.isVisible());
}

// The key filter of the amount edits.
TEST_P(SettleDialogsTest, TheAmountKeysTakeDigitsAndOnePointWithTwoDecimals) {
  // A split of nearly a million: every amount typed here fits in it.
  TfrmZYSF_InputBox box;
  box.SetDBZPage(QStringLiteral("1"));
  box.SetGRZFE0(Money::fromCents(30000));
  box.SetHJJE00(Money::fromCents(100000000));
  box.PrepareDBZPage(stay.stay);
  QLineEdit* e = box.ed_yyzfje;
  box.show();
  struct Case {
    QString before;
    int caret;
    QChar key;
    QString after;
  };
  const Case cases[] = {
      {"12.34", 5, '5', "12.34"}, {"12.34", 0, '5', "512.34"}, {"12.3", 4, '5', "12.35"},
      {"12.3", 4, '.', "12.3"},   {"12", 2, 'a', "12"},        {"12", 2, '.', "12."},
      {"12", 2, '-', "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.before + " + " + c.key).toStdString());
    e->setText(c.before);
    e->setFocus();
    e->setCursorPosition(c.caret);
    QTest::keyClick(e, c.key.toLatin1());
    EXPECT_EQ(e->text(), c.after);
  }
  e->setText(QStringLiteral("1.23"));
  e->setCursorPosition(4);
  QTest::keyClick(e, Qt::Key_Backspace);
  EXPECT_EQ(e->text(), QStringLiteral("1.2"));
  QTest::keyClick(e, Qt::Key_Return);
  EXPECT_EQ(box.focusWidget(), box.BtnConfirm);
}

// The multi-choice list: special diseases of the category's centre, and for
// a rural-cooperative category with diagnoses on the diagnosis catalogue,
// the stay's main diagnosis first and ticked.
TEST_P(SettleDialogsTest, TheSpecialDiseaseListByCategoryAndDiagnosis) {
  for (auto [code, name, centre, kind] :
       {std::tuple{"T01", "高血压", "01", "1"}, std::tuple{"T02", "糖尿病", "01", "1"},
        std::tuple{"T09", "停用病种", "01", "2"}, std::tuple{"N01", "农合慢病", "@", "1"}})
    db().exec("insert into BM_TSBZB0 (BH0000, MC0000, YBZXLB, TSBZFL) values (:bh, :mc, :zx, :fl)",
              {{":bh", QString::fromLatin1(code)}, {":mc", QString::fromUtf8(name)},
               {":zx", QString::fromLatin1(centre)}, {":fl", QString::fromLatin1(kind)}});
  db().commit();
  const QStringList catalogue = [&] {
    QStringList all;
    QSqlQuery q = db().select("select trim(ICD900) || '→' || JBMC00 from VW_XT_ICD000 order by ICD900");
    while (q.next()) all << "[ ] " + q.value(0).toString();
    return all;
  }();
  ASSERT_FALSE(catalogue.isEmpty());
  const QString diag = catalogue.first().mid(4).section(QStringLiteral("→"), 0, 0);
  struct Case {
    const char* why;
    QString rural, category, diagnosis;
    QString caption;
    QStringList items;
  };
  const Case cases[] = {
      {"town centre", "Y", "01", "", "特殊病种", {"[ ] T01→高血压", "[ ] T02→糖尿病"}},
      {"rural, diagnoses off", "N", "NH", "", "特殊病种", {"[ ] N01→农合慢病"}},
      {"rural, no main diagnosis", "Y", "NH", "", "疾病诊断", QStringList{"[ ] N01→农合慢病"} + catalogue},
      {"rural, main diagnosis", "Y", "NH", diag, "疾病诊断",
       QStringList{"[x] " + catalogue.first().mid(4), "[ ] N01→农合慢病"}},
      {"a code shaped like SQL", "Y", "01' or '1'='1", "", "特殊病种", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    setParam(QStringLiteral("ZY_NHBRSFCSJBZD"), c.rural);
    db().exec("delete from BQ_BRZDXX where ZYID00 = :zy", {{":zy", stay.stay}});
    if (!c.diagnosis.isEmpty())
      db().exec("insert into BQ_BRZDXX (ID0000, ZYID00, ZDLB00, ZDM000) values (1, :zy, '3', :zd)",
                {{":zy", stay.stay}, {":zd", c.diagnosis}});
    db().commit();
    TfrmZYSF_InputBox box;
    box.DiagZYID00 = stay.stay;
    box.LoadTSBZList(c.category);
    EXPECT_EQ(box.ListCaption, c.caption);
    EXPECT_EQ(Items(box.ckTSBZ00), c.items);
    EXPECT_EQ(box.PageControl_DBZ->currentWidget(), box.TabSheet_DBZXZ);
  }
  // The confirm: nothing ticked closes at once with no codes; two ticked ask.
  TfrmZYSF_InputBox box;
  box.LoadTSBZList(QStringLiteral("01"));
  SettleSession().SpecialDiseaseCodes = QStringLiteral("old");
  messages.clear();
  box.BtnConfirmClick();
  EXPECT_EQ(box.result(), QDialog::Accepted);
  EXPECT_EQ(SettleSession().SpecialDiseaseCodes, QString());
  EXPECT_TRUE(messages.shown.isEmpty());
  TfrmZYSF_InputBox two;
  two.LoadTSBZList(QStringLiteral("01"));
  Tick(two.ckTSBZ00, 0, true);
  Tick(two.ckTSBZ00, 1, true);
  messages.yesNoAnswers = {false};
  two.BtnConfirmClick();
  EXPECT_NE(two.result(), QDialog::Accepted);
  EXPECT_TRUE(messages.sawText(QStringLiteral("确认您所输入的特殊病种编码:T01;T02,确认?")));
  two.BtnCancelClick();
  EXPECT_EQ(SettleSession().SpecialDiseaseCodes, QString());
}

// The open deposits of the patient, and the choice of those taken back.
TEST_P(SettleDialogsTest, TheDepositChoiceListsTheOpenReceiptsAndNeedsOne) {
  SeedDeposit(db(), stay, 9101, Money::fromCents(50000));
  SeedDeposit(db(), stay, 9102, Money::fromCents(10000), 8, 33);                        // settled
  SeedDeposit(db(), stay, 9103, Money::fromCents(10000), 8, 0, QStringLiteral("2"));    // cancelled
  SeedDeposit(db(), stay, 9104, Money::fromCents(10000), 8, 0, QStringLiteral("0"), 1); // another account
  SeedDeposit(db(), stay, 9105, Money::fromCents(10000), 6);                            // not a deposit paper
  const QString item = QStringLiteral("9101(序号:X9101)_交费时间:20261202_现金金额:500元");
  {
    TfrmZYSF_SHOWYJJXX d;
    d.SetYEXM00(QStringLiteral("母亲"));
    d.LoadYJJList(stay.patient);
    EXPECT_EQ(Items(d.CLBox_YJJ000), QStringList{"[x] " + item});
    EXPECT_EQ(d.PL_YJJ->text(), QStringLiteral("共: 1 张, 合计金额: 500 元"));
    d.BtnConfirmClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.YJJList, QStringLiteral("0,9101"));
    EXPECT_EQ(SettleSession().PrintFormalInvoice, QStringLiteral("Y"));
  }
  {
    TfrmZYSF_SHOWYJJXX d;
    d.LoadYJJList(stay.patient);
    Tick(d.CLBox_YJJ000, 0, false);
    messages.clear();
    d.BtnConfirmClick();
    EXPECT_NE(d.result(), QDialog::Accepted);
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().caption, QStringLiteral("重新选择票据"));
    EXPECT_EQ(messages.shown.last().text, QStringLiteral("病人费用结算时,至少要选择一个预交金票据进行结算!"));
  }
  {
    // A locked choice: every receipt ticked and none can be changed.
    SeedDeposit(db(), stay, 9106, Money::fromCents(2550), 4);
    TfrmZYSF_SHOWYJJXX d;
    d.CLBox_YJJ000->setEnabled(false);
    d.LoadYJJList(stay.patient);
    EXPECT_TRUE(d.CLBox_YJJ000->isEnabled());
    EXPECT_EQ(d.PL_YJJ->text(), QStringLiteral("共: 2 张, 合计金额: 525.5 元"));
    for (int i = 0; i < d.CLBox_YJJ000->count(); ++i)
      EXPECT_FALSE(d.CLBox_YJJ000->item(i)->flags() & Qt::ItemIsUserCheckable);
    d.BtnConfirmClick();
    EXPECT_EQ(d.YJJList, QStringLiteral("0,9101,9106"));
  }
}

// With ZY_SFTSDYZSFP "Y" the cashier is asked for the formal invoice: Yes
// stores nothing; No stores ZY_SFDYZSFP "N" for this system and hospital at
// once, with the operator in the log, and leaves the session's own work open.
TEST_P(SettleDialogsTest, NoToTheFormalInvoiceIsStoredOnAConnectionOfItsOwn) {
  SeedDeposit(db(), stay, 9101, Money::fromCents(50000));
  Params().ParamSFTSDYZSFP = QStringLiteral("Y");
  auto stored = [&] {
    return db().scalar("select count(*) from XT_XTCS00 where NAME00 = 'ZY_SFDYZSFP' and VALUE0 = 'N'").toInt();
  };
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    // Work the session holds open (PostgreSQL lets another connection write
    // beside it; SQLite's one writer would make the record wait).
    if (engine() == Engine::PostgreSQL)
      db().exec("insert into ZY_FYJMSQ (SQID00, ZYID00, SQZT00) values (1, :zy, '0')", {{":zy", stay.stay}});
    TfrmZYSF_SHOWYJJXX d;
    d.LoadYJJList(stay.patient);
    messages.clear();
    messages.yesNoAnswers = {yes};
    d.BtnConfirmClick();
    EXPECT_TRUE(messages.sawText(QStringLiteral("是否打印正式发票!")));
    EXPECT_EQ(d.YJJList, QStringLiteral("0,9101"));
    EXPECT_EQ(SettleSession().PrintFormalInvoice, yes ? QStringLiteral("Y") : QStringLiteral("N"));
    EXPECT_EQ(Params().ParamPJWLYBNSY, 'N');
    if (engine() == Engine::PostgreSQL) {
      EXPECT_TRUE(db().holdsWrites());
      db().rollback();
    }
    EXPECT_EQ(stored(), yes ? 0 : 1);
  }
  EXPECT_EQ(db().scalar("select count(*) from XT_XTCS00 where NAME00 = 'ZY_SFDYZSFP' and SYXT00 = :xt "
                        "and NVL(YYID00, '0') = NVL(:yy, '0')",
                        {{":xt", Session().SystemCode}, {":yy", Session().DeptHospitalId}})
                .toInt(),
            1);
  EXPECT_EQ(db().scalar("select CZRYBM from XT_XTCZRZ where CZTable = 'XT_XTCS00'").toInt(), 1001);
  EXPECT_EQ(db().scalar("select count(*) from ZY_FYJMSQ").toInt(), 0);
}

// Two days of charges: each day's items, then its " 小计".
TEST_P(SettleDialogsTest, TheDailyTotalsCloseEachDayWithItsSubtotal) {
  SeedDocument(db(), stay, {9601, "20261205", {{1, "普通床位费", Money::fromCents(3000), 1, Money()},
                                               {10, "血常规", Money::fromCents(2000), 2, Money()}}});
  SeedDocument(db(), stay, {9602, "20261206", {{1, "普通床位费", Money::fromCents(3000), 1, Money()}}});
  SeedDocument(db(), stay, {9603, "20261205", {{26, "氯化钠注射液", Money::fromCents(420), 1, Money()}}, {}, {}, 12});
  auto* w = new TfrmZYSF_HZFYXX_FPXM00;
  w->LoadDailyTotals(stay.stay);
  QStringList rows;
  for (int r = 0; r < w->DBGrid1->rowCount(); ++r)
    rows << w->DBGrid1->item(r, 0)->text() + '|' + w->DBGrid1->item(r, 1)->text() + '|' + w->DBGrid1->item(r, 2)->text();
  EXPECT_EQ(rows, (QStringList{"20261205|化验费|40.00", "20261205|床位费|30.00", "20261205| 小计|70.00",
                               "20261206|床位费|30.00", "20261206| 小计|30.00"}));
  delete w;
}

}  // namespace

HIS_INSTANTIATE_DB_TEST(SettleDialogsTest);

}  // namespace his::settlement
