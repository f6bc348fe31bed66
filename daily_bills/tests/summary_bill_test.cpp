// The summary bill over ticked daily bills, on both engines: three bills of
// one stay (the second with two lines of one item), an insurance centre's
// ratios, and the dialog that builds the selection and prints.
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QListWidget>
#include <QPushButton>
#include <QFile>
#include <gtest/gtest.h>

#include "core/devices/printer_switch.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "daily_bills/summary_bill_form.h"
#include "printing/print_job.h"
#include "printing/tests/printing_test_support.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::daily_bills;
using his::testing::DbTest;

namespace {

// Each test starts from one stay, 95501, with a single fee document 95601 and four lines over
// three days: CT of 100 on the 1st, CT of 100 and 200 on the 2nd, a meal of 30 on the 3rd. The
// whole comes to 430, of which 400 is CT, and the expected figures below derive from these.
class SummaryBillTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The layouts are copied into the test's program folder, where the forms look for them; the
    // tests of a missing template delete their file from there.
    printing::testing::InstallShippedLayouts(programDir());
    Session().OperatorName = "李收费";
    Session().HospitalShortName = "示范医院";
    exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, BH0000) values (95101, '外科病区', '9', 'BQ95')");
    exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, BH0000) values (95102, '外科', '1', 'KS95')");
    exec("insert into BM_FPXM00 (FPXMID, BH0000, XMMC00, XSXH00) values (9501, 'T05', '检查费', 5)");
    exec("insert into BM_FPXM00 (FPXMID, BH0000, XMMC00, XSXH00) values (9502, 'T09', '伙食费', 9)");
    // Only the CT item gets a GJBM00 code, so G01 on a bill can come from no other item.
    exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, ZYFPID, GJBM00) values (950001, 'X01', 'CT检查', 9501, 'G01')");
    exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, ZYFPID) values (950002, 'X02', '营养餐', 9502)");
    // The centre's ratio is stored as a percentage, 15, while the fee lines hold fractions such as
    // 0.2. Only the CT item has an entry, which leaves the meals without a ratio on a centre's
    // print.
    exec("insert into BM_YBSFDY (SFXMID, SFYP00, FBBH00, YBZXLB, ZFBL00) values (950001, 'N', 3, 'C9', 15)");
    exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, FBBH00, RYBQ00, RZKS00, RYCWH0, RYRQ00, BRZT00) "
         "values (95501, 95401, 'Z95501', '周涛', 2, 95101, 95102, 'WK07', '20261118', '2')");
    // JZDH00 of 0 marks the document as unsettled; the test of unsettled lines adds a second
    // document with a number there.
    exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, JZDH00) values (95601, 95501, 95401, 'Z95501', 0)");
    line(1, 950001, "20261201", "100", "1", "100", "0.2");
    line(2, 950001, "20261202", "100", "1", "100", "0.2");
    line(3, 950001, "20261202", "100", "2", "200", "0.2");
    line(4, 950002, "20261203", "30", "1", "30", "1");
    db().commit();
  }
  void TearDown() override {
    // Tests change the system parameters, which are shared by the process, so they are reset
    // before the next test reads them.
    ResetSystemParams();
    DbTest::TearDown();
  }
  void exec(const QString& sql, const Binds& binds = {}) { db().exec(sql, binds); }
  // Adds one fee line to document 95601. The key is 9560000 + n, so n must be new within a test; 1
  // to 4 are taken by SetUp. The amount is stored as given and not worked out from price and
  // quantity.
  void line(int n, qint64 item, const char* day, const char* price, const char* qty, const char* amount,
            const char* ratio) {
    exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, ZYH000, XMBH00, SFYP00, XMMC00, XMDW00, XMDJ00, XMSL00, "
         "HJJE00, ZFBL00, CZRQ00, CZSJ00) values (:m, 95601, 95501, 'Z95501', :x, 'N', :mc, '次', :dj, :sl, :je, :bl, "
         ":rq, '09:00:00')",
         {{":m", 9560000 + n}, {":x", item}, {":mc", item == 950001 ? "CT检查" : item == 950002 ? "营养餐" : "头孢注射"}, {":dj", price},
          {":sl", qty}, {":je", amount}, {":bl", ratio}, {":rq", day}});
  }
  // The bills a caller would offer, one for each day with charges; the flags given to
  // BuildSummarySelection match them by position.
  static std::vector<OfferedBill> offered() {
    return {{"20261201", "Z95501"}, {"20261202", "Z95501"}, {"20261203", "Z95501"}};
  }
  // The end date is exclusive: 20261204 is what lets the bill of the 3rd in.
  SummaryRequest request() const {
    SummaryRequest r;
    r.stayId = 95501;
    r.dateFrom = "20261201";
    r.dateTo = "20261204";
    return r;
  }
  // The texts of the first page only; a test of a bill that runs over several pages has to prepare
  // the report itself.
  static QStringList drawn(const FilledBill& b) { return b.form->Prepare(b.page).pages[0].texts(); }
};

TEST_P(SummaryBillTest, TheSelectionListsEachTickedBillAndEachInpatientNumberOnce) {
  // A bill's key is its day and inpatient number joined by an underscore. Both ticked bills carry
  // the same number, so it is listed once beside two keys and two days.
  const SummarySelection two = BuildSummarySelection(offered(), {true, false, true});
  EXPECT_EQ(two.billKeys, (QStringList{"20261201_Z95501", "20261203_Z95501"}));
  EXPECT_EQ(two.inpatientNos, (QStringList{"Z95501"}));
  EXPECT_EQ(two.listNos, (QStringList{"20261201", "20261203"}));
  EXPECT_FALSE(two.allChecked);
  // The flag matters beyond the dialog: with every offered bill ticked the fill goes by the period
  // instead of by the listed bills.
  EXPECT_TRUE(BuildSummarySelection(offered(), {true, true, true}).allChecked);
  EXPECT_TRUE(BuildSummarySelection(offered(), {false, false, false}).empty());
}

TEST_P(SummaryBillTest, TheDialogRefusesNothingTickedAndPrintsTheTickedBills) {
  Params().DailyBillForm = "N";
  // Created with plain new because the dialog frees itself when it closes; the guarded pointer
  // turns null at that moment and lets the test see it.
  auto* dialog = new TfrmZYSF_SelectHZZYRQDNo;
  QPointer<TfrmZYSF_SelectHZZYRQDNo> alive(dialog);
  dialog->request = request();
  dialog->SetOfferedBills(offered());
  dialog->FormShow();
  EXPECT_EQ(dialog->CKListBox->item(2)->text(), "20261203_Z95501");
  EXPECT_EQ(dialog->CKListBox->item(0)->checkState(), Qt::Checked) << "every bill is offered ticked";
  // Button2 takes every tick away, so the OK that follows has nothing to print.
  dialog->Button2Click();
  dialog->btnSelectOKClick();
  ASSERT_FALSE(messages.shown.isEmpty());
  EXPECT_EQ(messages.shown.last().caption, "打印错误");
  EXPECT_EQ(messages.shown.last().text, "请先选择一个清单号!");
  EXPECT_FALSE(alive.isNull()) << "the dialog stays";
  dialog->CKListBox->item(1)->setCheckState(Qt::Checked);
  // Answers are queued before the click, since the prompt for the discharge date opens inside
  // btnSelectOKClick and takes the next one.
  messages.inputAnswers.push_back({true, "20261206"});
  dialog->show();
  dialog->btnSelectOKClick();
  EXPECT_EQ(messages.shown.last().what, "input");
  EXPECT_EQ(messages.shown.last().text, kDischargePrompt);
  // A deferred delete waits for the event loop, which a test does not run; without this call the
  // dialog would still be alive at the check below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull()) << "closed and freed after the print";
  // The preview is a window of its own that outlives the dialog, so it is closed here and not left
  // to later tests.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("his::printing::TFormRpPreview")) w->close();
}

// The discharge date typed at the prompt is a date or left blank: what is no
// date is refused with a message and asked again, never printed.
TEST(SummaryBillDischargeDate, OnlyADateOrNothingIsTaken) {
  const struct {
    const char* typed;
    // Three outcomes: a date in the form yyyymmdd, an empty text where nothing was typed, which is
    // accepted, and nullopt for a refusal. Month 13, the 30th of February and a date with the year
    // last are all refused.
    std::optional<QString> taken;
  } cases[] = {{"20261206", "20261206"},  {" 2026-12-06 ", "20261206"}, {"2026.12.6", "20261206"},
               {"2026/12/06", "20261206"}, {"", ""},                    {"  ", ""},
               {"abc'; --", std::nullopt}, {"20261306", std::nullopt},  {"2026-02-30", std::nullopt},
               {"12/06/2026", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(DischargeDateOf(c.typed), c.taken) << c.typed;
}

TEST_P(SummaryBillTest, ADischargeDateThatIsNoDateIsAskedAgain) {
  Params().DailyBillForm = "N";
  auto* dialog = new TfrmZYSF_SelectHZZYRQDNo;
  dialog->request = request();
  dialog->SetOfferedBills(offered());
  dialog->FormShow();
  messages.clear();
  messages.inputAnswers.push_back({true, "abc'; --"});
  // The second answer is a date, so the asking ends there; the refused one has to be followed by
  // an answer that is accepted.
  messages.inputAnswers.push_back({true, "2026-12-06"});
  dialog->show();
  dialog->btnSelectOKClick();
  QStringList seen;
  for (const auto& m : messages.shown) seen << m.what + ":" + m.text;
  // The whole sequence is compared, so a missing refusal, a third prompt or any further message
  // fails the test.
  EXPECT_EQ(seen, (QStringList{"input:" + kDischargePrompt, "box:" + kDischargeDateRefused, "input:" + kDischargePrompt}));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->inherits("his::printing::TFormRpPreview")) w->close();
}

TEST_P(SummaryBillTest, DefaultFamilySumsTheTickedBillsPerItem) {
  // Built in a lambda so the settings can be const: the fills below differ by request alone.
  const BillPrintSettings settings = [] {
    BillPrintSettings s;
    s.operatorName = "李收费";
    s.hospitalShortName = "示范医院";
    s.pageOrientation = "0";
    return s;
  }();
  // Bills 2 and 3: the two CT lines of day 2 sum to one line of 300.
  const SummarySelection s = BuildSummarySelection(offered(), {false, true, true});
  // The admission day comes from the stay's record and the discharge day from the argument. A
  // blank argument gives no text at all, not even the admission day.
  const QString discharge = DischargeText(db(), 95501, "20261206");
  EXPECT_EQ(discharge, "入院日期:20261118    出院日期:20261206");
  EXPECT_EQ(DischargeText(db(), 95501, " "), "");
  FilledBill bill = FillSummaryBill(db(), settings, request(), s, discharge);
  ASSERT_NE(bill.form, nullptr);
  EXPECT_EQ(bill.form->layout().name, "TfrmZYSF_PreviewHZZYRQD");
  const auto& f = *bill.form;
  EXPECT_EQ(f.Value("qrlbName"), "周涛");
  EXPECT_EQ(f.Value("qrlbBQ"), "外科病区");
  EXPECT_EQ(f.Value("qrlbKS"), "外科");
  // The days are those of the first and last ticked bill, not the request's 20261201 to 20261204.
  EXPECT_EQ(f.Value("qrlbDate"), "20261202~20261203");
  EXPECT_EQ(f.Value("qrlbSumAmount"), "330.00 元");
  EXPECT_EQ(f.Value("qrlbzfamount"), "90.00 元") << "300 * 0.2 + 30 * 1";
  EXPECT_EQ(f.Value("qrlbCYRQ"), discharge);
  EXPECT_EQ(f.Value("qrlbZGYS"), "{pages}") << "the engine writes the count";
  // The 3 is the summed quantity of the two CT lines, 1 + 2, and 300.00 their summed amount, while
  // the price stays 100.
  const QStringList t = drawn(bill);
  for (const char* text : {"CT检查", "300.00", "3", "营养餐", "30.00", "G01", "100.0000"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(text))) << text;

  // Meals left out of the medical list; one invoice item alone.
  SummaryRequest medical = request();
  // With the switch at "0" the meal line is left out though its bill is ticked.
  medical.printMealAgency = "0";
  EXPECT_FALSE(drawn(FillSummaryBill(db(), settings, medical, s, {})).contains("营养餐"));
  SummaryRequest single = request();
  // Narrowed to invoice item T05 the total falls from 330 to 300, because the meal belongs to T09,
  // and the item's name is appended to the title in brackets.
  single.singleItemMode = 2;
  single.singleItemCode = "T05";
  single.singleItemName = "检查费";
  const FilledBill one = FillSummaryBill(db(), settings, single, s, {});
  EXPECT_EQ(one.form->Value("qrlbSumAmount"), "300.00 元");
  EXPECT_EQ(one.form->Value("QRLabel1"), "Varnesh省医疗机构住院费用汇总清单 [检查费]");
}

TEST_P(SummaryBillTest, SelfPaidLineFollowsFeeCategorySwitchAndCentre) {
  BillPrintSettings settings;
  const SummarySelection s = BuildSummarySelection(offered(), {true, true, true});
  struct Case {
    const char* fee;
    // The switch shows the self-paid amount for fee category 2 only; categories 1 and 3 leave
    // caption and amount empty even with it on. A print by centre gives the amount without the
    // caption.
    bool printSelfPaid;
    bool byCentre;
    const char* caption;
    const char* amount;
  } cases[] = {
      {"2", true, false, "自付金额:", "110.00 元"},
      {"1", true, false, "", ""},
      {"3", true, false, "", ""},
      {"2", false, false, "", ""},
      // The chosen centre's 15% on the CT lines: 400 * 0.15; no ratio for meals.
      {"3", true, true, "", "60.00 元"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fee) + (c.printSelfPaid ? " print" : " off") + (c.byCentre ? " centre" : ""));
    // The category is read from the stay's record, so each case rewrites it there; the request's
    // own feeCategory of 3 stays the same throughout.
    exec("update ZY_BRXXB0 set FBBH00 = :f where ZYID00 = 95501", {{":f", QString(c.fee).toInt()}});
    db().commit();
    settings.printSelfPaid = c.printSelfPaid;
    SummaryRequest r = request();
    // Centre and fee category are filled in for every case, yet they change the bill only when
    // this flag is set, as the category 3 case without it shows.
    r.byInsuranceCentre = c.byCentre;
    r.centre = "C9";
    r.feeCategory = "3";
    const FilledBill b = FillSummaryBill(db(), settings, r, s, {});
    EXPECT_EQ(b.form->Value("QRLabel17"), c.caption);
    EXPECT_EQ(b.form->Value("qrlbzfamount"), c.amount);
    if (c.byCentre) {
      const QStringList t = drawn(b);
      // On a centre's print the price carries the ratio in brackets. The meal has no entry for the
      // centre, so its brackets hold a bare percent sign and it adds nothing to the 60.00.
      EXPECT_TRUE(t.contains("100[15%]")) << t.join('|').toStdString();
      EXPECT_TRUE(t.contains("30[%]"));
    }
  }
}

TEST_P(SummaryBillTest, QuotesInNumbersAreValuesAndThePrintReachesPaper) {
  // An inpatient number with a quote, as a badly kept record may hold.
  exec("update ZY_BRXXB0 set ZYH000 = 'Z95''01' where ZYID00 = 95501");
  // The doubled quote is SQL's way of writing one quote, so the stored number is Z95'01. Stay and
  // document are changed together to keep them under the same number.
  exec("update ZY_BRFY00 set ZYH000 = 'Z95''01' where DJH000 = 95601");
  db().commit();
  BillPrintSettings settings;
  settings.pageOrientation = "0";
  // The quoted number becomes part of the bill keys that pick the lines; pasted into a statement
  // as text it would break the query. The total of 400 is 100 of the 1st plus 300 of the 2nd.
  const SummarySelection s = BuildSummarySelection({{"20261201", "Z95'01"}, {"20261202", "Z95'01"}}, {true, true});
  const FilledBill bill = FillSummaryBill(db(), settings, request(), s, {});
  ASSERT_NE(bill.form, nullptr);
  EXPECT_EQ(bill.form->Value("qrlbMZH"), "Z95'01");
  EXPECT_EQ(bill.form->Value("qrlbSumAmount"), "400.00 元");
  const QString folder = programDir() + "/bills";
  // An empty string is success; a failure would return its message. The size check then makes sure
  // that the first job's file has content and was not merely created.
  ASSERT_EQ(printing::PrintOnPrinter(bill.form->Prepare(bill.page), "pdf:" + folder), QString());
  EXPECT_GT(QFileInfo(folder + "/job-0001.pdf").size(), 1000);
}

TEST_P(SummaryBillTest, ReductionsCountOnlyWhenSwitchedOn) {
  // Written out in full because line() does not set JMBZ00, the mark that makes a line a
  // reduction. The amount is stored as -12.
  exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, ZYH000, XMBH00, SFYP00, XMMC00, XMDJ00, XMSL00, HJJE00, "
       "ZFBL00, JMBZ00, CZRQ00, CZSJ00) values (9560009, 95601, 95501, 'Z95501', 950001, 'N', 'CT检查', -12, 1, -12, "
       "0, '1', '20261202', '10:00:00')");
  db().commit();
  const SummarySelection some = BuildSummarySelection(offered(), {false, true, false});
  // The sum comes back with the sign turned, 12.00 for the stored -12. It is zero with the switch
  // off, and zero when the bill of the 2nd, which holds the reduction, is not ticked.
  EXPECT_EQ(ReductionSum(db(), request(), some, true).toString(2), "12.00");
  EXPECT_EQ(ReductionSum(db(), request(), some, false).toString(2), "0.00");
  EXPECT_EQ(ReductionSum(db(), request(), BuildSummarySelection(offered(), {true, false, false}), true).toString(2),
            "0.00");
  EXPECT_EQ(ReductionSum(db(), request(), BuildSummarySelection(offered(), {true, true, true}), true).toString(2),
            "12.00");
}

// Families Y and NY.
TEST_P(SummaryBillTest, TwoColumnInvoiceGroupAndTemplateFamilies) {
  BillPrintSettings settings;
  settings.pageOrientation = "0";
  settings.hospitalShortName = "示范医院";
  // Asks for the totals per invoice item, the texts such as "检查费 : 400.00元" expected below.
  settings.invoiceItemTotals = true;
  const SummarySelection all = BuildSummarySelection(offered(), {true, true, true});
  SummaryRequest r = request();
  r.titleSuffix = "(未结算)";
  struct Case {
    const char* family;
    const char* fee;
    const char* layout;
    // Empty means the bill must not show the 110.00 that category 2 would pay, 400 * 0.2 + 30 * 1.
    const char* selfPaid;
    QStringList drawn;
    bool byCentre = false;
  } cases[] = {
      {"Y", "2", "TfrmZYSF_PreviewZYRQD_DL", "110.00 元",
       {"Varnesh省医疗机构住院费用汇总清单(未结算)", "CT检查", "营养餐", "400.00", "检查费 : 400.00元    伙食费 : 30.00元    "}},
      {"Y", "3", "TfrmZYSF_PreviewZYRQD_DL", "", {"CT检查"}},
      {"NY", "2", "TfrmZYSF_PreviewZYRQD_DL1", "110.00 元", {"检查费", "伙食费", "小计:", "400.00", "430.00 元"}},
      {"NY", "1", "TfrmZYSF_PreviewZYRQD_DL1", "", {"检查费"}},
      // Printed for the chosen centre: its 15% on the CT lines in the price
      // and the self-paid part (400 * 0.15), no ratio for meals.
      {"Y", "2", "TfrmZYSF_PreviewZYRQD_DL", "60.00 元", {"100[15%]", "30[%]", "400.00"}, true},
      {"NY", "2", "TfrmZYSF_PreviewZYRQD_DL1", "60.00 元", {"100[15%]", "30[%]", "检查费", "小计:", "400.00"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.family) + " fee " + c.fee);
    exec("update ZY_BRXXB0 set FBBH00 = :f where ZYID00 = 95501", {{":f", QString(c.fee).toInt()}});
    db().commit();
    settings.layoutFamily = c.family;
    // The request is shared by all cases, so the flag is set anew each time and a centre case
    // cannot leak into another.
    r.byInsuranceCentre = c.byCentre;
    r.centre = "C9";
    r.feeCategory = "3";
    const FilledBill b = FillSummaryBill(db(), settings, r, all, {});
    ASSERT_NE(b.form, nullptr);
    EXPECT_EQ(b.form->layout().name, c.layout);
    const QStringList t = drawn(b);
    for (const QString& text : c.drawn) EXPECT_TRUE(t.contains(text)) << text.toStdString();
    if (QString(c.selfPaid).isEmpty()) EXPECT_FALSE(t.contains("110.00 元"));
    else EXPECT_TRUE(t.contains(c.selfPaid)) << t.join('|').toStdString();
    // The centre's print leaves out the invoice items' own self-paid totals.
    if (c.byCentre && QString(c.family) == "NY") EXPECT_FALSE(b.form->layout().page("QuickRep")->item("QRDBText8")->onPreview);
  }
}

// With unsettled only, an item's invoice-item total counts its unsettled
// lines, the ones printed: a settled CT line of 30 beside an unsettled one
// of 120 on the same bill leaves 120 on every family that prints the totals.
TEST_P(SummaryBillTest, UnsettledOnlyInvoiceItemTotalsCountTheUnsettledLines) {
  // The first CT line goes from 100 to 120, so the unsettled amount differs from the usual 100 and
  // is easy to tell from the settled 30.
  exec("update ZY_FYMX00 set XMDJ00 = 120, HJJE00 = 120 where MXID00 = 9560001");
  // JZDH00 is 5 here and 0 on document 95601; that is the whole difference between a settled and
  // an unsettled document for this test.
  exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, JZDH00) values (95602, 95501, 95401, 'Z95501', 5)");
  line(6, 950001, "20261201", "30", "1", "30", "0.2");
  // line() always writes to document 95601, so the new line is moved to the settled one
  // afterwards.
  exec("update ZY_FYMX00 set DJH000 = 95602 where MXID00 = 9560006");
  db().commit();
  BillPrintSettings settings;
  settings.pageOrientation = "0";
  settings.invoiceItemTotals = true;
  SummaryRequest r = request();
  r.unsettledOnly = true;
  // Only the first day is ticked, the day on which both the settled and the unsettled CT line
  // fall.
  const SummarySelection first = BuildSummarySelection(offered(), {true, false, false});
  struct Case {
    const char* family;
    QStringList drawn;
  } cases[] = {
      {"Y", {"检查费 : 120.00元    "}},
      {"NY", {"检查费", "小计:", "120.00"}},
      {"YN", {"检查费 : 120.00元    "}},
      {"FYQD", {"检查费 : 120.00元    "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    settings.layoutFamily = c.family;
    const FilledBill b = FillSummaryBill(db(), settings, r, first, {});
    ASSERT_NE(b.form, nullptr) << b.message.toStdString();
    const QStringList t = drawn(b);
    for (const QString& text : c.drawn) EXPECT_TRUE(t.contains(text)) << text.toStdString() << " in " << t.join('|').toStdString();
    // 150 is 120 + 30, what a total would be if it took in the settled line. The texts are
    // searched joined together, so the figure is found inside a longer text as well.
    EXPECT_FALSE(t.join('|').contains("150.00")) << t.join('|').toStdString();
  }
}

// Family "FYQD": the item template, the reductions as a row of their own
// when switched on; a missing template gives its message.
TEST_P(SummaryBillTest, TheItemTemplateListsTheItemsAndTheReductions) {
  // A reduction of 12 on the 2nd, marked by JMBZ00, added by hand because line() leaves that mark
  // unset.
  exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, ZYH000, XMBH00, SFYP00, XMMC00, XMDJ00, XMSL00, HJJE00, "
       "ZFBL00, JMBZ00, CZRQ00, CZSJ00) values (9560009, 95601, 95501, 'Z95501', 950001, 'N', 'CT检查', -12, 1, -12, "
       "0, '1', '20261202', '10:00:00')");
  db().commit();
  BillPrintSettings settings;
  settings.layoutFamily = "FYQD";
  settings.operatorName = "李收费";
  settings.hospitalName = "示范医院";
  SummaryRequest r = request();
  r.titleSuffix = "(未结算)";
  const SummarySelection two = BuildSummarySelection(offered(), {true, false, true});
  // Off first, then on: the switch is therefore still on after the loop, which the check on the
  // bills of the 1st and 3rd depends on.
  for (const bool reductions : {false, true}) {
    SCOPED_TRACE(reductions ? "reductions on" : "reductions off");
    settings.summaryReductions = reductions;
    const FilledBill b = FillSummaryBill(db(), settings, r, BuildSummarySelection(offered(), {false, true, false}), {});
    ASSERT_NE(b.form, nullptr) << b.message.toStdString();
    EXPECT_EQ(b.form->layout().name, "ZYFYHZQD");
    EXPECT_TRUE(b.previewOnly);
    const QStringList t = drawn(b);
    // The item's 300.00 and its quantity of 3 are the same in both passes, so the reduction of -12
    // never lowers the item's own row.
    for (const char* text : {"示范医院住院费用汇总清单(未结算)", "操作员:李收费", "周涛", "G01", "CT检查", "3", "300.00"})
      EXPECT_TRUE(t.contains(QString::fromUtf8(text))) << text << " in " << t.join("|").toStdString();
    EXPECT_FALSE(t.contains("营养餐")) << "a bill not ticked";
    EXPECT_EQ(t.contains("减免总额"), reductions);
    EXPECT_EQ(t.contains("12.00"), reductions);
  }
  // The switch is still on, yet neither ticked bill has a reduction, so the row disappears instead
  // of showing zero.
  const QStringList t = drawn(FillSummaryBill(db(), settings, r, two, {}));
  EXPECT_TRUE(t.contains("检查费 : 100.00元    伙食费 : 30.00元    ")) << t.join("|").toStdString();
  EXPECT_FALSE(t.contains("减免总额")) << "no reduction on the ticked bills";

  // Printed for a chosen centre: its item code and ratio.
  exec("update BM_YBSFDY set YBXMBH = 'YB01' where SFXMID = 950001");
  db().commit();
  r.byInsuranceCentre = true;
  r.centre = "C9";
  r.feeCategory = "3";
  const FilledBill c = FillSummaryBill(db(), settings, r, two, {});
  ASSERT_NE(c.form, nullptr) << c.message.toStdString();
  const QStringList centre = drawn(c);
  EXPECT_TRUE(centre.contains("YB01")) << centre.join("|").toStdString();
  EXPECT_FALSE(centre.contains("G01"));
  EXPECT_TRUE(centre.contains("营养餐")) << "an item the centre does not list stays";
  // Back to the ordinary print, so the failure below can come from the missing template alone.
  r.byInsuranceCentre = false;

  // A template that cannot be found gives a bill without a form and with a message, so callers
  // must look at the form before they use it.
  ASSERT_TRUE(QFile::remove(programDir() + "/layouts/ZYFYHZQD.layout"));
  const FilledBill e = FillSummaryBill(db(), settings, r, two, {});
  EXPECT_EQ(e.form, nullptr);
  EXPECT_EQ(e.message, "住院费用汇总清单打印模板[ZYFYHZQD.fr3]不存在，请和管理员联系！");
}

// Print mode "1": the two-column template over the ticked bills.
TEST_P(SummaryBillTest, TheSummaryTemplatePrintsTheTickedBillsSummedPerItem) {
  BillPrintSettings settings;
  settings.operatorName = "李收费";
  settings.hospitalName = "示范医院";
  SummaryRequest r = request();
  r.titleSuffix = "(未结算)";
  // Each case names texts that must be on the page and texts that must not; the absent ones tell
  // the two ways of choosing lines apart. The 400.00 would mean the 2nd was counted without its
  // tick, the 100.00 that it was missed.
  struct Case {
    std::vector<OfferedBill> offered;
    std::vector<bool> ticked;
    QStringList drawn;
    QStringList absent;
  } cases[] = {
      // Two of three bills: their lines only, the item summed over them.
      {offered(), {true, false, true}, {"CT检查", "100.00", "营养餐", "30.00", "130.00", "20261201", "20261203"}, {"400.00"}},
      // Every offered bill ticked: the whole period, a bill not offered too.
      {{{"20261201", "Z95501"}, {"20261203", "Z95501"}}, {true, true}, {"CT检查", "4", "400.00", "营养餐"}, {"100.00"}},
  };
  for (const Case& c : cases) {
    const SummarySelection sel = BuildSummarySelection(c.offered, c.ticked);
    SCOPED_TRACE(sel.billKeys.join(",").toStdString());
    const FilledBill b = FillSummaryTemplate(db(), settings, r, sel);
    ASSERT_NE(b.form, nullptr) << b.message.toStdString();
    EXPECT_TRUE(b.previewOnly);
    const QStringList t = drawn(b);
    for (const QString& text : c.drawn) EXPECT_TRUE(t.contains(text)) << text.toStdString();
    for (const QString& text : c.absent) EXPECT_FALSE(t.contains(text)) << text.toStdString();
    // Two items to a row, across then down.
    const auto places = printing::testing::PlacesOf(b.form->Prepare(b.page), "MemoXMMC00");
    // Two items give two places for the name, the second 113 to the right at the same height. A
    // one-column layout would put it below instead.
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[1] - places[0], QPointF(113, 0));
    EXPECT_TRUE(t.contains("示范医院住院费用汇总清单(未结算)"));
    EXPECT_TRUE(t.contains("操作员:李收费"));
    EXPECT_TRUE(t.contains("周涛"));
  }

  // The dialog previews it; a missing template gives its message.
  printing::testing::CloseAllPreviews();
  // Takes the dialog from creation to its freeing. In print mode "1" no discharge date is asked
  // for, so no answer is queued and the list of messages must stay empty.
  auto open = [&] {
    auto* dialog = new TfrmZYSF_SelectHZZYRQDNo;
    dialog->request = request();
    dialog->SetPrintMode("1");
    dialog->SetOfferedBills(offered());
    dialog->FormShow();
    dialog->btnSelectOKClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  open();
  EXPECT_TRUE(messages.shown.isEmpty());
  EXPECT_EQ(printing::testing::OpenPreviews().size(), 1u);
  printing::testing::CloseAllPreviews();
  // The same steps again without the template: the message must appear and no preview may open,
  // which is why the earlier preview was closed first.
  ASSERT_TRUE(QFile::remove(programDir() + "/layouts/住院病人费用汇总清单(新).layout"));
  open();
  ASSERT_FALSE(messages.shown.isEmpty());
  EXPECT_EQ(messages.shown.last().text, kSummaryTemplateMissing);
  EXPECT_TRUE(printing::testing::OpenPreviews().empty());
}

// Families YN and WUTREL: the layout of codes and ratios.
TEST_P(SummaryBillTest, RatioFamiliesPrintCodesRatiosNoticesAndAntibiotics) {
  // Its XSXH00 of 1 puts it ahead of the 5 and 9 of the other invoice items, so 西药费 opens the line
  // of totals although it was added last.
  exec("insert into BM_FPXM00 (FPXMID, BH0000, XMMC00, XSXH00) values (9503, 'T01', '西药费', 1)");
  exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, ZYFPID) values (950003, 'X03', '头孢注射', 9503)");
  line(5, 950003, "20261202", "50", "1", "50", "0.1");
  // The two drugs differ in KSSJB0: the one with 2 counts as an antibiotic and the one with 0 does
  // not. The bill states 25.00, which is 12.5 * 2, without the 3 of the vitamin.
  exec("insert into BM_YD0000 (YPNM00, YPMC00, KSSJB0) values (95801, '头孢呋辛', '2')");
  exec("insert into BM_YD0000 (YPNM00, YPMC00, KSSJB0) values (95802, '维生素C', '0')");
  exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, DJH000) values (95701, 95501, 95601)");
  exec("insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPDJ00, YPSL00) values (95711, 95701, 95801, 12.5, 2)");
  exec("insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPDJ00, YPSL00) values (95712, 95701, 95802, 3, 1)");
  // The patient's insurance category is named 离休, and this is what brings the notice in QRLabel54
  // onto the bill; it takes both this row and the patient's.
  exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) values ('95', 3, '离休', 'C9', '0')");
  exec("insert into BM_BRXXB0 (BRID00, BRXM00, YBLB00) values (95401, '周涛', '95')");
  db().commit();
  BillPrintSettings settings;
  settings.hospitalShortName = "示范医院";
  settings.operatorName = "李收费";
  settings.pageOrientation = "0";
  settings.layoutFamily = "YN";
  const SummarySelection all = BuildSummarySelection(offered(), {true, true, true});
  SummaryRequest r = request();
  r.titleSuffix = "(未结算)";
  // The discharge text is passed in ready-made and printed as it is; FillSummaryBill does not look
  // it up.
  FilledBill c = FillSummaryBill(db(), settings, r, all, "出院日期:20261206");
  ASSERT_NE(c.form, nullptr);
  EXPECT_EQ(c.form->layout().name, "TfrmZYSF_PreviewHZZYRQD_new");
  EXPECT_EQ(c.page, "QuickRep");
  EXPECT_EQ(c.form->Value("QRLabel1"), "示范医院费用汇总清单(未结算)");
  EXPECT_EQ(c.form->Value("QRLabel54"), "该清单仅供参考") << "a retired cadre's bill";
  EXPECT_EQ(c.form->Value("qrlbCH"), "WK07床");
  EXPECT_EQ(c.form->Value("qrlbDate"), "20261201~20261203");
  EXPECT_EQ(c.form->Value("qrlb_qtxx"),
            "西药费 : 50.00元    （其中抗菌药品费用为：25.00元)     检查费 : 400.00元    伙食费 : 30.00元    ");
  const QStringList t = c.form->Prepare(c.page).pages[0].texts();
  // 400 of CT at 20%, 50 at 10%, meals at 100%: 80 + 5 + 30.
  for (const char* text : {"CT检查", "400.00", "20.00", "4", "115.00", "480.00", "出院日期:20261206", "自付比例(%)"})
    EXPECT_TRUE(t.contains(QString::fromUtf8(text))) << text;
  EXPECT_FALSE(t.contains("页]")) << "the title printed once carries no page number";

  // Every bill ticked: the bill days of the period count, as far as the
  // end date (exclusive), not the charge times.
  SummaryRequest shorter = request();
  // The meal's bill is of the 3rd, now the exclusive end, so it drops out although it is still
  // ticked.
  shorter.dateTo = "20261203";
  const QStringList cut = FillSummaryBill(db(), settings, shorter, all, {}).form->Prepare(c.page).pages[0].texts();
  EXPECT_FALSE(cut.contains("营养餐"));
  EXPECT_TRUE(cut.contains("CT检查"));

  // No ratio column: its heading and values go, the amount column widens.
  settings.showRatio = false;
  FilledBill narrow = FillSummaryBill(db(), settings, r, all, {});
  EXPECT_EQ(narrow.form->Value("QRLabel11"), "");
  const QStringList nt = narrow.form->Prepare(narrow.page).pages[0].texts();
  EXPECT_FALSE(nt.contains("20.00"));
  // The amount column takes over the 18 of the ratio column beside it, so the table keeps its full
  // width.
  EXPECT_EQ(narrow.form->EditItem("QuickRep", "QRShape6")->w, 22 + 18);
  // The centre's ratio in place of the line's.
  settings.showRatio = true;
  // This setting swaps in the centre's ratio without byInsuranceCentre being set; centre and fee
  // category on the request say which entry to use. The CT row changes from 20.00 and 80 to 15.00
  // and 60.00.
  settings.insuranceRatio = true;
  r.centre = "C9";
  r.feeCategory = "3";
  const QStringList ct = FillSummaryBill(db(), settings, r, all, {}).form->Prepare(c.page).pages[0].texts();
  EXPECT_TRUE(ct.contains("15.00"));
  EXPECT_TRUE(ct.contains("60.00")) << "400 * 15%";

  // WUTREL: the second report, no notice, no invoice-item line.
  settings.layoutFamily = "WUTREL";
  // A plain request is used here, so the title has no suffix; the family also fills other items of
  // the form, hence the different names.
  FilledBill d = FillSummaryBill(db(), settings, request(), all, {});
  ASSERT_NE(d.form, nullptr);
  EXPECT_EQ(d.page, "QuickRep1");
  EXPECT_EQ(d.form->Value("QRLabel43"), "Varnesh省示范医院费用汇总清单");
  EXPECT_EQ(d.form->Value("qrlb_qtxx_1"), "");
  const QStringList dt = d.form->Prepare(d.page).pages[0].texts();
  EXPECT_TRUE(dt.contains("CT检查"));
  EXPECT_FALSE(dt.contains("页]")) << "the title printed once carries no page number";

  // Paper of path C.
  const QString folder = programDir() + "/c";
  // The YN bill was filled before the settings changed, and printing it now shows that a filled
  // bill does not depend on them any more.
  ASSERT_EQ(printing::PrintOnPrinter(c.form->Prepare(c.page), "pdf:" + folder), QString());
  EXPECT_GT(QFileInfo(folder + "/job-0001.pdf").size(), 1000);
}

// The summary of codes and ratios goes to the daily-bill printer when asked,
// and the printer before it comes back; the other families print where they
// stand.
TEST_P(SummaryBillTest, TheCodesAndRatiosSummaryPrintsOnTheDailyBillPrinter) {
  // Any existing row is removed first, so the parameter has one value whatever the database was
  // set up with.
  exec("delete from XT_XTCS00 where NAME00 = 'ZY_SFYDDYJ'");
  exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_SFYDDYJ', 'Y', '999', '0')");
  db().commit();
  // The parameters are loaded again after the commit; the object made earlier would not hold the
  // new row.
  SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  const printing::testing::PdfPrinterPair printers;
  printers.PrintDailyBillsStraightOnIt();
  struct Case {
    const char* family;
    // The folders are not emptied between cases, so the counts add up: the first two families put
    // one file each on the bill printer, the last two one each elsewhere.
    int onBillPrinter, elsewhere;  // PDFs in each folder after the print
  } cases[] = {{"YN", 1, 0}, {"BVNRK", 2, 0}, {"N", 2, 1}, {"NY", 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    Params().ParamRQDZZ0_SETUP0 = c.family;
    auto* dialog = new TfrmZYSF_SelectHZZYRQDNo;
    dialog->request = request();
    dialog->SetOfferedBills(offered());
    dialog->FormShow();
    // A blank answer is accepted as no discharge date, so the print goes ahead without asking
    // again.
    messages.inputAnswers.push_back({true, ""});
    dialog->btnSelectOKClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Checked after each family: a printer left switched would send the next print of any kind to
    // the wrong place.
    EXPECT_EQ(CurrentPrinterName(), printers.before);
    EXPECT_EQ(printers.onBillPrinter(), c.onBillPrinter);
    EXPECT_EQ(printers.elsewhere(), c.elsewhere);
  }
}

// The hospital variant of path C: the stay's balance up to the last bill day,
// only where the department's hospital is the configured one and the
// balance lines are on.
TEST_P(SummaryBillTest, TheConfiguredHospitalsSummaryStatesTheBalanceUpToTheLastBillDay) {
  BillPrintSettings settings;
  settings.layoutFamily = "YN";
  settings.pageOrientation = "0";
  const SummarySelection all = BuildSummarySelection(offered(), {true, true, true});
  struct Case {
    // The balance is stated only with both switches on; each of the other two cases turns one of
    // them off and expects an empty text.
    bool balanceLines, dayEndBalance, stated;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.balanceLines) + std::to_string(c.dayEndBalance));
    settings.balanceLines = c.balanceLines;
    settings.dayEndBalance = c.dayEndBalance;
    const FilledBill b = FillSummaryBill(db(), settings, request(), all, {});
    ASSERT_NE(b.form, nullptr);
    const QString line = b.form->Value("qrlbBRZHYE2");
    // Two items of the form carry the balance, and they must hold the same text whether it is
    // stated or empty.
    EXPECT_EQ(b.form->Value("qrlbBRZHYE5"), line);
    if (!c.stated) {
      EXPECT_EQ(line, "");
      continue;
    }
    // No deposit; 400 of CT and 30 of meals charged up to the 3rd.
    EXPECT_TRUE(line.startsWith("截止到20261203 ")) << line.toStdString();
    // Nothing was paid in, so the balance is 0 - 400 - 30 = -430.00, followed by the remark that
    // it is an estimate for insured patients.
    EXPECT_TRUE(line.endsWith("你的账户余额为-430.00(医保病人的余额为预估值，以最后结算为准.)")) << line.toStdString();
  }
}

TEST_P(SummaryBillTest, EveryPageHeaderRepeatsTheTitleOnEachPage) {
  // Sixty more lines, n from 10 to 69, to fill more than one page. The temporary behind
  // constData() lives until the call ends, which is long enough because the value is used within
  // it.
  for (int n = 10; n < 70; ++n) line(n, 950001, "20261202", "1", "1", QString::number(n).toUtf8().constData(), "0");
  // A name of its own for each added line keeps them from being summed into a single CT row, which
  // would leave the bill on one page. The four lines of SetUp have lower keys and keep their
  // names.
  exec("update ZY_FYMX00 set XMMC00 = 'CT' || cast(MXID00 as varchar(20)) where MXID00 >= 9560010");
  db().commit();
  BillPrintSettings settings;
  settings.layoutFamily = "YN";
  settings.pageOrientation = "0";
  settings.everyPageHeader = true;
  settings.hospitalShortName = "示范医院";
  const FilledBill b = FillSummaryBill(db(), settings, request(), BuildSummarySelection(offered(), {true, true, true}), {});
  const printing::PreparedReport r = b.form->Prepare(b.page);
  // With one page the loop would prove nothing about repetition, so the test stops here if the
  // rows did not overflow.
  ASSERT_GE(r.pages.size(), 2u);
  for (const printing::PreparedPage& p : r.pages) {
    EXPECT_TRUE(p.texts().contains("示范医院费用汇总清单"));
    // The page footer numbers the page; the repeated header does not again.
    EXPECT_EQ(p.texts().count(QStringLiteral("[第")), 1);
  }
  // The footer of the last page must show the number of pages, so the numbering runs on to the end
  // and does not restart.
  EXPECT_EQ(r.pages.back().find("qrlbZGYS_Footer")->text, QString::number(r.pages.size()));
  // With the title printed once the pages carry no number.
  settings.everyPageHeader = false;
  // Filled again, because the setting takes effect while the bill is filled and the earlier one
  // keeps its repeated header.
  const FilledBill once = FillSummaryBill(db(), settings, request(), BuildSummarySelection(offered(), {true, true, true}), {});
  for (const printing::PreparedPage& p : once.form->Prepare(once.page).pages)
    EXPECT_FALSE(p.texts().join('|').contains(QStringLiteral("页]")));
}

// Gives the TEST_P cases their database engines; without it they would have no parameter and would
// not run.
HIS_INSTANTIATE_DB_TEST(SummaryBillTest);

}  // namespace
