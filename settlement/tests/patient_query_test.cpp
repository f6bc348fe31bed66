// The patient information query: the criteria table (typed quotes and
// percent signs, the bed as sought, the ward box, "未发送" with and without
// its range and the rural switch, two accounts or none), the result window
// opened from the criteria form as the main window's command opens it (rows
// coloured by front-page state, no rows, the kind box, the account pages,
// the patient detail window hidden while unregistered).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "printing/print_grid_form.h"

#include "charges/list_grid.h"
#include "charges/tests/list_grid_support.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/widgets/lookup_edit.h"
#include "settlement/patient_query_form.h"
#include "settlement/tests/settle_test_support.h"

namespace his::settlement {
void RegisterSettlementForms();

namespace {

using charges::testing::GridAmounts;
using charges::testing::GridColumn;
using testing::Document;
using testing::Line;
using testing::NthStay;
using testing::SeedDeposit;
using testing::SeedDocument;
using testing::SeedSettleStay;
using testing::SettleStaySpec;

class PatientQueryTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, SFJSDW, PXH000, YBBHSB) "
              "values ('09', 3, '新农合', '09', '1', 'Y', 9, '')");
    // Q1 insured, settled, diagnosed, front page unsent; Q2 insured, sent;
    // Q3 self-pay; Q4 rural, settled, unsent, not diagnosed; Q5 insured, in
    // hospital, two accounts; Q6 without any account row.
    Stay(1, "林秀", 3, "01", "4", "20261210");
    Stay(2, "O'Hara 100%", 3, "01", "4", "20261105");
    Stay(3, "张自费", 1, "0", "4", "20261211");
    Stay(4, "农保人", 3, "09", "5", "20261212");
    Stay(5, "钱二户", 3, "02", "2", "");
    Stay(6, "孙无户", 1, "0", "2", "");
    db().exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
              "values (:b, 1, '0', 7, 0, 7, 0, 7)",
              {{":b", NthStay(5, "Q").patient}});
    db().exec("delete from ZY_BRZHXX where BRID00 = :b", {{":b", NthStay(6, "Q").patient}});
    for (int n : {1, 2, 3})
      db().exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00) values (:id, :b, :z, '3', "
                "'J18.9', '肺炎')",
                {{":id", 100 + n}, {":b", NthStay(n, "Q").patient}, {":z", NthStay(n, "Q").stay}});
    db().exec("insert into ZY_BASYXX (ZYID00, FSCGBZ) values (:z, '1')", {{":z", NthStay(2, "Q").stay}});
    db().exec("insert into ZY_BASYXX (ZYID00, FSCGBZ, ERROR0) values (:z, '0', '拒收')", {{":z", NthStay(1, "Q").stay}});
    db().exec("insert into BM_CWK000 (CH0000, BQH000, ZYID00) values ('A12', 301, :z)", {{":z", NthStay(1, "Q").stay}});
    db().commit();
  }
  void TearDown() override {
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmOperateModel*>(w)) open << w;
    for (const QPointer<QWidget>& w : open) delete w.data();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DbTest::TearDown();
  }
  void Stay(int n, const char* name, int fee, const char* insurance, const char* state, const char* discharged) {
    SettleStaySpec s = NthStay(n, "Q");
    s.name = QString::fromUtf8(name);
    s.fee = fee;
    s.insurance = QString::fromLatin1(insurance);
    SeedSettleStay(db(), s);
    db().exec("update ZY_BRXXB0 set BRZT00 = :zt, CYRQ00 = :cy where ZYID00 = :z",
              {{":zt", QString::fromLatin1(state)},
               {":cy", *discharged ? QVariant(QString::fromLatin1(discharged)) : QVariant(QString())},
               {":z", s.stay}});
    if (!*discharged) db().exec("update ZY_BRXXB0 set CYRQ00 = null where ZYID00 = :z", {{":z", s.stay}});
  }
  QStringList Found(const PatientCriteria& c, int kind = 0) {
    return InpatientNos(QueryPatientRows(db(), BuildPatientCondition(c), InsuranceKindFilter(kind)));
  }
  // The test's own stays among the demo's.
  static QStringList Ours(const QStringList& numbers) {
    QStringList out;
    for (const QString& n : numbers)
      if (n.startsWith('Q')) out << n;
    return out;
  }
  static QStringList InpatientNos(const GridRowSet& rows) {
    QStringList out;
    const int f = rows.fieldIndex("ZYH000");
    for (int r = 0; r < rows.rowCount(); ++r) out << rows.text(r, f).trimmed();
    return Ours(out);
  }
  static void Pick(TDBGridEh* grid, int row) { grid->setCurrentIndex(grid->gridModel()->index(row, 0)); }
};

TEST_P(PatientQueryTest, TheCriteriaFindTheirStays) {
  struct Case {
    const char* what;
    std::function<void(PatientCriteria&)> set;
    QStringList found;
  };
  const DateRange december{true, "20261201", "20261231"};
  const Case cases[] = {
      {"every field empty: every stay once, the newest first", [](PatientCriteria&) {},
       {"Q6", "Q5", "Q4", "Q3", "Q2", "Q1"}},
      {"a typed quote is a value", [](PatientCriteria& c) { c.name = "O'"; }, {"Q2"}},
      {"a typed percent stays a wildcard", [](PatientCriteria& c) { c.name = "%户"; }, {"Q6", "Q5"}},
      {"a quote in an exact field", [](PatientCriteria& c) { c.inpatientNo = "Q1' or '1'='1"; }, {}},
      {"the inpatient number", [](PatientCriteria& c) { c.inpatientNo = "Q3"; }, {"Q3"}},
      {"the bed with the ward's prefix", [](PatientCriteria& c) { c.bedPrefix = "A"; c.bed = " 12 "; }, {"Q1"}},
      {"the ward", [](PatientCriteria& c) { c.ward = 302; }, {}},
      {"the fee name", [](PatientCriteria& c) { c.feeName = "自费"; }, {"Q6", "Q3"}},
      {"the discharge range", [&](PatientCriteria& c) { c.discharged = december; }, {"Q4", "Q3", "Q1"}},
      {"未发送: settled insured unsent, other fields ignored",
       [](PatientCriteria& c) { c.sendState = 1; c.name = "林秀"; }, {"Q4", "Q1"}},
      {"未发送 within the discharge range",
       [](PatientCriteria& c) { c.sendState = 1; c.discharged = {true, "20261211", "20261231"}; }, {"Q4"}},
      {"未发送 without the rural stays",
       [](PatientCriteria& c) { c.sendState = 1; c.ruralWithUnsent = false; }, {"Q1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PatientCriteria criteria;
    c.set(criteria);
    EXPECT_EQ(Found(criteria), c.found);
  }
  // The kind box narrows the same condition.
  EXPECT_EQ(Found({}, 1), QStringList{"Q4"});
  EXPECT_EQ(Found({}, 2), (QStringList{"Q5", "Q2", "Q1"}));
  EXPECT_EQ(Found({}, 3), (QStringList{"Q6", "Q3"}));
  // The bed is sought as the ten-character text trimmed, a longer one whole.
  EXPECT_EQ(PaddedBedText("A", "12"), "A12       ");
  EXPECT_EQ(PaddedBedText("", "ABCDEFGHIJK"), "ABCDEFGHIJK");
  EXPECT_TRUE(BuildPatientCondition({}).text.isEmpty());
}

TEST_P(PatientQueryTest, TheResultWindowFromTheCriteriaForm) {
  RegisterSettlementForms();
  QWidget* w = CreateRegisteredForm("TfrmMZSF_BRXXB0");
  ASSERT_NE(w, nullptr);
  auto* criteria = qobject_cast<TfrmMZSF_BRXXB0*>(w);
  ASSERT_NE(criteria, nullptr);
  criteria->show();
  EXPECT_EQ(criteria->EcombBQ->itemText(0), "<全部>");
  EXPECT_EQ(criteria->cbbYBFS->currentText(), "全部");
  // A start picker and its end are checked together.
  criteria->DtpCyQsrq.setChecked(true);
  EXPECT_TRUE(criteria->DtpCyJsrq.checked());
  criteria->DtpCyJsrq.setChecked(false);
  EXPECT_FALSE(criteria->DtpCyQsrq.checked());

  // Nothing found: the box, the result window gone, the criteria form stays.
  criteria->edZYH000->setText("NONE");
  EXPECT_EQ(criteria->OpenDetailWindow(), nullptr);
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "记录未找到");
  EXPECT_EQ(messages.shown[0].text, "系统查找不到满足条件的记录,请重新输入条件进行查询！");

  messages.clear();
  criteria->edZYH000->clear();
  QPointer<TfrmMZSF_ShowDetailBRXX00> r = criteria->OpenDetailWindow();
  ASSERT_NE(r, nullptr);
  // The test's stays are the newest.
  ASSERT_EQ(GridColumn(r->DBGrid1, "ZYH000").mid(0, 6), (QStringList{"Q6", "Q5", "Q4", "Q3", "Q2", "Q1"}));
  // Q6 and Q5 in hospital: the first row's empty discharge date becomes today.
  EXPECT_EQ(r->BASYDischargeDate.size(), 8);
  const StayRowColour colours[] = {StayRowColour::Default, StayRowColour::Grey, StayRowColour::Grey,
                                   StayRowColour::Default, StayRowColour::Red,  StayRowColour::Purple};
  for (int row = 0; row < 6; ++row) EXPECT_EQ(r->RowColour(row), colours[row]) << row;
  EXPECT_TRUE(r->btnDetail->isEnabled());
  EXPECT_EQ(r->findChild<QLineEdit*>("dbeBRXM00")->text(), "孙无户");

  // The accounts of the current patient: Q5 has two, listed once in the list.
  r->cbShowAccounts->setChecked(true);
  Pick(r->DBGrid1, 1);
  EXPECT_EQ(GridColumn(r->dbgAccounts, "JFLBMC").size(), 2);
  EXPECT_EQ(GridColumn(r->dbgStays, "ZYH000"), QStringList{"Q5"});

  // The kind box: no row leaves the window open and empty.
  r->cbbNB->setCurrentIndex(1);
  EXPECT_EQ(Ours(GridColumn(r->DBGrid1, "ZYH000")), QStringList{"Q4"});
  r->LastCondition = BuildPatientCondition([] {
    PatientCriteria c;
    c.inpatientNo = "Q1";
    return c;
  }());
  r->cbbNB->setCurrentIndex(3);
  EXPECT_FALSE(r.isNull());
  EXPECT_EQ(charges::ListRowCount(r->DBGrid1), 0);
  EXPECT_FALSE(r->btnDetail->isEnabled());
  EXPECT_TRUE(messages.shown.isEmpty());

  // The patient detail window is offered only once it is registered.
  r->cbbNB->setCurrentIndex(0);
  EXPECT_EQ(r->OpenPatientDetail(), nullptr);
  r->RequeryStay(NthStay(2, "Q").stay);
  EXPECT_EQ(GridColumn(r->DBGrid1, "ZYH000"), QStringList{"Q2"});
  EXPECT_EQ(r->RowColour(0), StayRowColour::Red);
}

// A space in 姓名 opens the lookup over it; the stay found by its record
// number gives its name, Enter moves on to 性别, leaving by another control
// returns to 姓名, and an empty lookup leaves the typed name alone.
TEST_P(PatientQueryTest, TheNameLookupFillsTheName) {
  TfrmMZSF_BRXXB0 form;
  form.show();
  QApplication::setActiveWindow(&form);
  form.edBRXM00_1->InputFieldIndex = svBM;  // sought by record number
  struct Case {
    const char* what;
    QString typed;   // the record number looked up ("" none)
    bool byEnter;    // Enter, else the focus moves away
    QString name;    // 姓名 afterwards
    QWidget* focus;  // where the focus goes
  };
  const Case cases[] = {
      {"found, Enter", "MQ5", true, "钱二户", form.edBRXB00},
      {"found, the focus moves", "MQ3", false, "张自费", form.edBRXM00},
      {"nothing typed", "", false, "如旧", form.edBRXM00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    form.edBRXM00->setText("如旧");
    form.edBRXM00->setFocus();
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QApplication::sendEvent(form.edBRXM00, &space);
    ASSERT_TRUE(form.edBRXM00_1->isVisible());
    EXPECT_EQ(form.edBRXM00_1->geometry(), form.edBRXM00->geometry());
    EXPECT_TRUE(form.edBRXM00_1->text().isEmpty());
    EXPECT_EQ(form.edBRXM00->text(), "如旧");  // the space is not typed into 姓名
    if (!c.typed.isEmpty()) {
      form.edBRXM00_1->setText(c.typed);
      ASSERT_TRUE(form.edBRXM00_1->LookupUnique(c.typed));
    }
    if (c.byEnter) {
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
      QApplication::sendEvent(form.edBRXM00_1, &enter);
    } else {
      form.edBRZJBH->setFocus(Qt::TabFocusReason);
      QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
      QApplication::sendEvent(form.edBRXM00_1, &out);
      QApplication::processEvents();
    }
    EXPECT_EQ(form.edBRXM00->text(), c.name);
    EXPECT_FALSE(form.edBRXM00_1->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), c.focus);
  }
}

// Runs a print and hands the grid printer's title and subtitle back, the
// printer closed.
static QStringList Printed(const std::function<bool()>& print) {
  QStringList seen;
  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<printing::TfrmPrintGrid*>(QApplication::activeModalWidget());
    if (!w) return;
    seen << w->Book().text(1, 1) << w->Book().text(2, 1);
    w->ToolBtnExit->click();
  });
  if (!print()) return {};
  return seen;
}

TEST_P(PatientQueryTest, ASettledStaysTwoLedgers) {
  const SettleStaySpec q1 = NthStay(1, "Q");
  // Deposits of 1000 and 500 (one voided of 300), a refund of 200; the
  // settlement of 2 December took the 1300 left. Charges on 30 November and
  // 1 December, a bed item and a blood count.
  SeedDeposit(db(), q1, 8101, Money::fromCents(100000), 8, 9301);
  SeedDeposit(db(), q1, 8102, Money::fromCents(50000), 8, 9301);
  SeedDeposit(db(), q1, 8103, Money::fromCents(30000), 8, 0, "2");
  SeedDeposit(db(), q1, 8104, Money::fromCents(-20000), 4, 9301);
  db().exec("update ZY_BRJFB0 set JFRQ00 = '20261128' where DJH000 = 8101");
  db().exec("update ZY_BRJFB0 set JFRQ00 = '20261129' where DJH000 = 8102");
  db().exec("update ZY_BRJFB0 set JFRQ00 = '20261130' where DJH000 = 8104");
  SeedDocument(db(), q1, Document{7301, "20261130", {Line{1, "普通床位费", Money::fromCents(3000), 1, {}}}, {}, {}, 9301});
  SeedDocument(db(), q1, Document{7302, "20261201", {Line{10, "血常规", Money::fromCents(2000), 2, {}},
                                                     Line{1, "普通床位费", Money::fromCents(3000), 1, {}}}, {}, {}, 9301});
  db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, HJJE00, JZRQ00, JZSJ00) values (9301, :z, :b, 100, "
            "'20261202', '10:00:00')",
            {{":z", q1.stay}, {":b", q1.patient}});
  db().commit();

  const StayLedger prepaid = ReadPrepaidLedger(db(), q1.stay);
  ASSERT_TRUE(prepaid.userMessage.isEmpty());
  const auto column = [](const GridRowSet& rows, const char* field) {
    QStringList out;
    const int f = rows.fieldIndex(field);
    for (int r = 0; r < rows.rowCount(); ++r) out << rows.text(r, f).trimmed();
    return out;
  };
  EXPECT_EQ(column(prepaid.rows, "JFRQ00"), (QStringList{"20261128", "20261129", "20261130", "20261202"}));
  EXPECT_EQ(column(prepaid.rows, "CZYXM0"), (QStringList{"交预交金", "交预交金", "退预交金", "结账冲预交金"}));
  EXPECT_EQ(column(prepaid.rows, "JFJE00"), (QStringList{"1000.00", "500.00", "0.00", "0.00"}));
  EXPECT_EQ(column(prepaid.rows, "DFJE00"), (QStringList{"0.00", "0.00", "200.00", "1300.00"}));
  EXPECT_EQ(column(prepaid.rows, "YE0000"), (QStringList{"1000.00", "1500.00", "1300.00", "0.00"}));

  const StayLedger charges = ReadChargeLedger(db(), q1.stay);
  ASSERT_TRUE(charges.userMessage.isEmpty());
  EXPECT_EQ(column(charges.rows, "ZAIYAO"),
            (QStringList{"本日费用", "本月合计", "本年累计", "本日费用", "本日费用", "本月合计", "本年累计"}));
  EXPECT_EQ(column(charges.rows, "BMBH00"), (QStringList{"20261130", "", "", "20261201", "20261202", "", ""}));
  EXPECT_EQ(column(charges.rows, "XMHJ00"),
            (QStringList{"30.00", "30.00", "30.00", "70.00", "0.00", "70.00", "100.00"}));
  EXPECT_EQ(column(charges.rows, "YPHJ00"), (QStringList{"0.00", "0.00", "0.00", "0.00", "100.00", "100.00", "100.00"}));
  EXPECT_EQ(column(charges.rows, "SFXM98"), (QStringList{"30.00", "30.00", "30.00", "100.00", "0.00", "0.00", "0.00"}));
  // Two invoice items, two captioned columns; the rest hidden.
  EXPECT_EQ(charges.captions.size(), 2);
  QStringList perItem;
  for (auto it = charges.captions.cbegin(); it != charges.captions.cend(); ++it)
    perItem << it.value() + "=" + column(charges.rows, it.key().toLatin1().constData()).value(3);
  perItem.sort();
  const QString bed = db().scalar("select C.XMMC00 from BM_YYSFXM D join BM_FPXM00 C on C.FPXMID = D.ZYFPID "
                                  "where D.SFXMID = 1").toString();
  EXPECT_TRUE(perItem.contains(bed + "=30.00")) << perItem.join(',').toStdString();
  // The batches are gone once read.
  EXPECT_EQ(db().scalar("select count(*) from BM_YYSFTJ").toInt(), 0);
  EXPECT_EQ(db().scalar("select count(*) from BM_GHKSTJ_KSDY00").toInt(), 0);

  // An unknown stay: the procedure's message, nothing read.
  const StayLedger none = ReadPrepaidLedger(db(), 999999);
  EXPECT_EQ(none.userMessage, "住院病人不存在!");
  EXPECT_EQ(none.rows.rowCount(), 0);

  // From the window: the settled row's buttons, the titles and subtitle.
  auto* r = new TfrmMZSF_ShowDetailBRXX00;
  PatientCriteria c;
  c.inpatientNo = q1.inpatientNo;
  ASSERT_TRUE(r->QueryPatients(BuildPatientCondition(c)));
  EXPECT_TRUE(r->btnPrintYSYLK->isEnabled());
  const QStringList ys = Printed([&] { return r->PrintPrepaidLedger(); });
  ASSERT_EQ(ys.size(), 2);
  EXPECT_TRUE(ys[0].endsWith("预收医疗款明细账"));
  EXPECT_TRUE(ys[1].startsWith("姓名：林秀  住院号：Q1 ")) << ys[1].toStdString();
  EXPECT_TRUE(ys[1].endsWith("住院起止日期:20261201--20261210    金额单位：元")) << ys[1].toStdString();
  const QStringList yy = Printed([&] { return r->PrintChargeLedger(); });
  ASSERT_EQ(yy.size(), 2);
  EXPECT_TRUE(yy[0].endsWith("病人医院费用明细账"));
  GridModel* m = r->dbgChargeLedger->gridModel();
  int shown = 0;
  for (int i = 0; i < int(m->columns().size()); ++i)
    if (m->column(i).visible) ++shown;
  EXPECT_EQ(shown, 5 + 2);
  EXPECT_TRUE(messages.shown.isEmpty());

  // Through print templates: one that cannot be read prints nothing and says
  // why; the ledger's batch is gone all the same.
  Params().ParamPRINTYYFYMXZZDY = 9999;
  Params().ParamPRINTBASYZDY = 9999;
  EXPECT_FALSE(r->PrintChargeLedger());
  EXPECT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(db().scalar("select count(*) from BM_YYSFTJ").toInt(), 0);
  EXPECT_EQ(db().scalar("select count(*) from BM_GHKSTJ_KSDY00").toInt(), 0);
  EXPECT_FALSE(r->ReprintFrontPage().isEmpty());
  EXPECT_EQ(messages.shown.size(), 2);
  Params().ParamPRINTYYFYMXZZDY = 0;
  Params().ParamPRINTBASYZDY = 0;
  delete r;
}

HIS_INSTANTIATE_DB_TEST(PatientQueryTest);

}  // namespace
}  // namespace his::settlement
