// The hand-in documents on paper and on screen: the slip printed onto the
// other-documents printer (read back from its PDF), the cashier daily report
// previewed with the slip as its overprint, and PrintJKD's dispatch, which
// shows a document that fails and lets the caller go on.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include "cashier/hand_in_print_routines.h"
#include "cashier/hand_in_registration_form.h"
#include "cashier/tests/hand_in_test_support.h"
#include "printing/hand_in_print.h"
#include "printing/page_painter.h"
#include "printing/rp_preview_form.h"
#include "printing/tests/admission_print_test_support.h"
#include "testing/pdf_words.h"

using namespace his;
using namespace his::printing;
using namespace his::printing::testing;
using his::cashier::testing::AddItemLines;
using his::cashier::testing::SeedHandIn;

namespace {

// Each test starts from one seeded hand-in, id 5001 with number 000123. The defaults below make
// PrintJKD print the slip at once; a test that wants a preview changes the format or the slip mode
// before it prints.
class HandInPrintTest : public AdmissionPrintTest {
 protected:
  void SetUp() override {
    AdmissionPrintTest::SetUp();
    // A fatal failure in the base set-up only returns from that function, so without this check
    // the seeding would go on with a fixture that is not ready.
    if (IsSkipped() || HasFatalFailure()) return;
    SeedHandIn(db());
    StoreParams({{"ZY_SFYDDYJ", "Y"}});  // the role's printer takes the print
    // The name "other" ties this printer to PdfJobs("other"), which the tests use to count and
    // read what was printed on it.
    Session().OtherPrinter = PdfPrinter("other");
    Session().HospitalShortName = QStringLiteral("市一院");
    // Format "0" together with slip mode "Y" is the pair that sends PrintJKD straight to paper.
    // With mode "N" the same format opens the daily report preview instead.
    Params().ParamZYJKDGS0 = "0";
    Params().HandInSlipMode = "Y";
  }
  void TearDown() override {
    // Previews() returns its own list of pointers, so deleting the windows does not disturb the
    // loop. They go before the base tear-down, and none is left for the next test to count.
    for (TFormRpPreview* p : Previews()) delete p;
    AdmissionPrintTest::TearDown();
  }
  // Finds the previews by scanning the application's top-level windows, so it sees every one still
  // alive, whoever opened it. The order is not fixed: tests either expect a single window or sort
  // what they collect.
  static std::vector<TFormRpPreview*> Previews() {
    std::vector<TFormRpPreview*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<TFormRpPreview*>(w)) out.push_back(p);
    return out;
  }
  static QString Drawn(const PreparedPage& page, const QString& name) {
    const PreparedItem* item = page.find(name);
    return item ? item->text : QStringLiteral("<none>");
  }
};

TEST_P(HandInPrintTest, TheSlipPrintsOntoTheOtherDocumentsPrinterAsAPersonReadsIt) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
  PrintJKD(db(), "5001", "000123");
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
  const QStringList jobs = PdfJobs("other");
  ASSERT_EQ(jobs.size(), 1);
  const QString text = PdfText(jobs[0]);
  for (const char* seen : {"000123", "王收费", "系统管理员", "2026年12月14日 17:30:00", "西药费", "120.50",
                           "住院发票", "0000003(100)", "柒佰元整(￥700.00)", "陆佰伍拾元整(￥650.00)",
                           "[商保支付:15.5元]", "预交金退出票据金额:2000元,票据数:1", "1000.00(欠:80)"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(seen))) << seen << "\n" << text.toStdString();
  // The stock carries the captions; only the values are printed.
  EXPECT_FALSE(text.contains(QStringLiteral("审核人")));
}

TEST_P(HandInPrintTest, TwentyFiveItemLinesPrintOnTwoSlips) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
  AddItemLines(db(), 22);
  db().commit();
  // Calls the slip directly, so neither the format nor the slip mode takes part here.
  PrintJKDSlip(db(), "5001", "000123");
  const QStringList jobs = PdfJobs("other");
  ASSERT_EQ(jobs.size(), 1);
  // pdftotext ends each page with a form feed, so the split gives one entry per page. Skipping
  // empty parts drops the piece after the last form feed.
  const QStringList pages = PdfText(jobs[0]).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
  ASSERT_GE(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("项目20")));
  // Together with the line above this places the page break exactly between 项目20 and 项目21.
  EXPECT_FALSE(pages[0].contains(QStringLiteral("项目21")));
  EXPECT_TRUE(pages[1].contains(QStringLiteral("项目25")));
  // The hand-in number is printed again on the second slip, so the two sheets can be matched.
  EXPECT_TRUE(pages[1].contains(QStringLiteral("000123")));
}

TEST_P(HandInPrintTest, TheCashierDailyReportPreviewsAndItsOverprintPrintsTheSlip) {
  Params().HandInSlipMode = "N";
  PrintJKD(db(), "5001", "000123");
  ASSERT_EQ(Previews().size(), 1u);
  TFormRpPreview* w = Previews()[0];
  EXPECT_EQ(w->BillKind(), "3");
  // The reference points into the report held by the preview, so w has to stay open as long as
  // page is read.
  const PreparedPage& page = w->Pages().pages.at(0);
  EXPECT_EQ(Drawn(page, "qrlbRBB_NAME"), "市一院收费员日报表(住院)");
  EXPECT_EQ(Drawn(page, "qrlbCZRQ00"), "20261214 08:00:00至20261214 16:00:00");
  EXPECT_TRUE(page.texts().contains(QStringLiteral("预交金收据")));
  EXPECT_TRUE(page.texts().contains(QStringLiteral("住院发票")));
  // Title, column captions and lines read top down.
  auto top = [&page](const QString& text) {
    for (const PreparedItem& it : page.items)
      if (it.text == text) return it.rect.top();
    // A text not on the page gives -1.0, above everything. The column caption is the lower side of
    // the first comparison, so its absence fails there; the title and 预交金收据 have already been
    // checked above.
    return -1.0;
  };
  EXPECT_LT(top(QStringLiteral("市一院收费员日报表(住院)")), top(QStringLiteral("票据类别名称")));
  EXPECT_LT(top(QStringLiteral("票据类别名称")), top(QStringLiteral("预交金收据")));
  // The preview alone prints nothing. With the count at zero here, the one job found below can
  // only come from the print button.
  EXPECT_TRUE(PdfJobs("other").isEmpty());
  // Ticked, the print button sends the slip to the other-documents printer. The format "2" test
  // below unticks it and finds its job on the default printer.
  w->cdPrintPart->setChecked(true);
  w->BtnPrintClick();
  EXPECT_EQ(PdfJobs("other").size(), 1);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
}

// Five-figure totals in words are long: the cash total, the transfer total
// and the signatures each keep their own place on the sheet.
TEST_P(HandInPrintTest, TheCashierDailyReportsTotalsInWordsDoNotRunIntoEachOther) {
  if (!his::testing::HavePdfTools()) GTEST_SKIP() << "pdftotext missing";
  Params().HandInSlipMode = "N";
  // Only positive payments are raised, so refunds keep their amounts. Payment way '1' feeds the
  // cash total and the other ways the transfer total; the sum added to a single payment is already
  // above ten thousand.
  db().exec("update ZY_BRJFB0 set JFJE00 = JFJE00 + 15278.22 where JKBID0 is not null and JFJE00 > 0 and ZFFS00 = '1'");
  db().exec("update ZY_BRJFB0 set JFJE00 = JFJE00 + 12345.67 where JKBID0 is not null and JFJE00 > 0 and ZFFS00 <> '1'");
  db().commit();
  PrintCashierDailyReport(db(), "5001", "000123");
  ASSERT_EQ(Previews().size(), 1u);
  const PreparedReport& report = Previews()[0]->Pages();
  QString cash, transfer;
  // The totals may stand on any page of the report, so all pages are searched.
  for (const PreparedPage& page : report.pages) {
    if (const PreparedItem* i = page.find("qrlbXJJE00")) cash = i->text;
    if (const PreparedItem* i = page.find("qrlbZZJE00")) transfer = i->text;
  }
  // 万 is ten thousand. These checks prove that the totals really became long; with short ones the
  // overlap check below would pass without testing anything.
  ASSERT_TRUE(cash.contains(QStringLiteral("万"))) << cash.toStdString();
  ASSERT_TRUE(transfer.contains(QStringLiteral("万"))) << transfer.toStdString();
  auto out = CleanTempDir();
  const QString pdf = out->filePath(QStringLiteral("daily.pdf"));
  ASSERT_TRUE(WritePdf(report, pdf));
  const QStringList overlaps = his::testing::OverlappingWords(his::testing::PdfWords(pdf));
  EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join(" | ").toStdString();
}

TEST_P(HandInPrintTest, TheCashierDailyReportContinuesItsItemLinesOnAnotherPage) {
  AddItemLines(db(), 22);  // 24 marked lines
  db().commit();
  PrintCashierDailyReport(db(), "5001", "000123");
  ASSERT_EQ(Previews().size(), 1u);
  const PreparedReport& r = Previews()[0]->Pages();
  ASSERT_GE(r.pages.size(), 2u);
  const PreparedPage& last = r.pages.back();
  // With twenty places to a page, 24 marked lines leave four for the last page. 项目21 is the
  // twentieth marked line, so 项目22 takes place 1 again and 项目25 place 4.
  EXPECT_EQ(Drawn(r.pages.front(), "qrlb_FP20"), "项目21");
  EXPECT_EQ(Drawn(last, "qrlb_FP1"), "项目22");
  EXPECT_EQ(Drawn(last, "qrlb_FP4"), "项目25");
  EXPECT_EQ(Drawn(last, "qrlbPJH000"), "5001");
  EXPECT_FALSE(last.texts().contains(QStringLiteral("预交金收据")));  // the kinds print once
}

TEST_P(HandInPrintTest, TheHandInDailyReportPreviewsTheProceduresRowsAndLeavesNoBatch) {
  // Format "1" has its rows worked out by a stored procedure, and the preview shows those.
  Params().ParamZYJKDGS0 = "1";
  Session().OperatorName = QStringLiteral("系统管理员");
  PrintJKD(db(), "5001", "000123");
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
  ASSERT_EQ(Previews().size(), 1u);
  TFormRpPreview* w = Previews()[0];
  EXPECT_EQ(w->BillKind(), "3");
  const PreparedPage& page = w->Pages().pages.at(0);
  EXPECT_EQ(Drawn(page, "qrlbRBB_NAME"), "市一院住院收费员交款日报表");
  EXPECT_EQ(Drawn(page, "qrlbJKDNO0"), "缴款单号:000123");
  EXPECT_EQ(Drawn(page, "qrlbCZRQ00"), "20261201 09:00:00至20261214 16:00:00");
  EXPECT_EQ(Drawn(page, "qrlblJKRQ00"), "20261214 17:30:00");
  EXPECT_EQ(Drawn(page, "qrlbCZY000"), "系统管理员");
  for (const char* seen : {"预交金收入", "1,500.00", "合计", "1,430.00", "银行卡", "650.00"})
    EXPECT_TRUE(page.texts().contains(QString::fromUtf8(seen))) << seen;
  // Counted while the preview is still open: the batch rows must be gone when PrintJKD returns, so
  // the printing below can rely only on the report the preview holds.
  EXPECT_EQ(Count("select count(*) from BM_JKRBTJ"), 0);
  w->cdPrintPart->setChecked(true);
  w->BtnPrintClick();
  EXPECT_EQ(PdfJobs("other").size(), 1);
}

TEST_P(HandInPrintTest, AProcedureRefusalShowsItsMessageAndNoPreview) {
  Params().ParamZYJKDGS0 = "1";
  // The payments now belong to cashier 9999, whom the procedure does not find. Its refusal
  // therefore carries an empty name between the brackets.
  db().exec("update ZY_BRJFB0 set JFCZY0 = 9999 where JKBID0 = 5001");
  db().commit();
  // The refusal does not come out as an exception: it is shown with the report's own caption, and
  // the call returns normally.
  PrintSFYDailyReport(db(), "5001", "查询浏览");
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "住院收费员交款日报表打印失败,请稍侯再试!");
  EXPECT_EQ(messages.shown[0].text, "收费员[]不存在!");
  EXPECT_TRUE(Previews().empty());
}

// Only format "0" in mode "Y" through PrintJKD gives the slip; a reprint in the same setting
// previews the daily report. The unknown format "9" falls back to the document of format "1".
// Formats "2" and "3" share a title, so the named field tells them apart.
TEST_P(HandInPrintTest, TheDispatchGivesEachFormatItsDocument) {
  const struct {
    const char* format;
    const char* mode;
    bool reprint;       // PrintSFYDailyReport instead of PrintJKD
    const char* shown;  // the preview's title and its first named field; "slip": printed at once
    const char* field;
  } cases[] = {
      {"0", "N", false, "收费员日报表(住院)", "qrlbRBB_NAME"},
      {"0", "Y", false, "slip", nullptr},
      {"0", "Y", true, "收费员日报表(住院)", "qrlbRBB_NAME"},
      {"1", "Y", false, "收费员交款日报表(住院)", "qrlblJKRQ00"},
      {"1", "N", true, "收费员交款日报表(住院)", "qrlblJKRQ00"},
      {"2", "Y", false, "住院处现金收入审核表", "qrlbRPName"},
      {"2", "N", true, "住院处现金收入审核表", "qrlbRPName"},
      {"3", "Y", false, "住院处现金收入审核表", "qrlbRPName1"},
      {"3", "N", true, "住院处现金收入审核表", "qrlbRPName1"},
      {"9", "Y", false, "收费员交款日报表(住院)", "qrlblJKRQ00"},
      {"9", "Y", true, "收费员交款日报表(住院)", "qrlblJKRQ00"},
  };
  // Print jobs pile up over the cases, so this holds the running total expected. A slip raises it
  // by one, and a preview must leave it as it was.
  int slips = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + "/" + c.mode + (c.reprint ? " reprint" : ""));
    Params().ParamZYJKDGS0 = c.format;
    Params().HandInSlipMode = c.mode;
    if (c.reprint)
      PrintSFYDailyReport(db(), "5001", "000123");
    else
      PrintJKD(db(), "5001", "000123");
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
    if (QString::fromUtf8(c.shown) == "slip") {
      EXPECT_EQ(PdfJobs("other").size(), ++slips);
      EXPECT_TRUE(Previews().empty());
      // Slip rows have no preview and a null field name, so they must not reach the checks below.
      continue;
    }
    ASSERT_EQ(Previews().size(), 1u);
    EXPECT_EQ(Previews()[0]->Pages().title, QString::fromUtf8(c.shown));
    EXPECT_NE(Previews()[0]->Pages().pages.at(0).find(c.field), nullptr);
    EXPECT_EQ(PdfJobs("other").size(), slips);
    // The next case again expects exactly one preview, so this one has to go first.
    for (TFormRpPreview* p : Previews()) delete p;
  }
}

TEST_P(HandInPrintTest, AFormatTwoSheetReadsOnPaperAsOnScreen) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext missing";
  // This row feeds the first section of the sheet: its amount is read back as 1,500.00, and its
  // remark as the receipt range in the note line.
  db().exec("insert into BM_JKKJMX (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00, BEIZHU, BZ0000) "
            "values (5001, 1, '01', '预交金收入', 1500, '0000011-0000015', '1')");
  db().commit();
  Params().ParamZYJKDGS0 = "2";
  PrintJKD(db(), "5001", "000123");
  ASSERT_EQ(Previews().size(), 1u);
  TFormRpPreview* w = Previews()[0];
  EXPECT_EQ(w->BillKind(), "9");
  w->cdPrintPart->setChecked(false);
  w->BtnPrintClick();
  const QStringList jobs = PdfJobs("default");
  ASSERT_EQ(jobs.size(), 1);
  const QString text = PdfText(jobs[0]);
  for (const char* seen : {"市一院住院现金收入审核表", "1、预交金收入", "1,500.00", "000123",
                           "备注：预交金收入收据起止号: 0000011-0000015", "其中：医保结算:0.00元",
                           "20261201 17:30:01至 20261214 17:30:00", "3、预交金退出（退出表 0 份）", "打印日期："})
    EXPECT_TRUE(text.contains(QString::fromUtf8(seen))) << seen << "\n" << text.toStdString();
}

TEST_P(HandInPrintTest, TheWorkstationNamesTheHospitalsOfThePaidInTitle) {
  Params().ParamZYJKDGS0 = "2";
  Session().DeptHospitalId = QStringLiteral("1001");
  // The site list is split at the comma and its blanks are ignored: " 1002, 1001 " holds 1001, the
  // session's hospital, and the title changes from 审核表 to 缴款表.
  setLoginIni("ZYSF", "XJSRJKBSITES", " 1002, 1001 ");
  PrintJKD(db(), "5001", "000123");
  ASSERT_EQ(Previews().size(), 1u);
  EXPECT_EQ(Drawn(Previews()[0]->Pages().pages.at(0), "qrlbRPName"), "市一院住院现金收入缴款表");
}

TEST_P(HandInPrintTest, AFailingDocumentIsShownAndTheCallerGoesOn) {
  // The cashier functions reach the printing code through the routines installed here, so the
  // calls below take the same road as the cashier's windows.
  InstallHandInPrintRoutines();
  cashier::PrintJKD("5001x", "000123");
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].text, "缴款单打印失败");
  EXPECT_TRUE(PdfJobs("other").isEmpty());
  // Unlike PrintJKD, which shows a message for the same bad id, this one lets the exception
  // through to its caller.
  EXPECT_THROW(cashier::PrintSFYDailyReport("5001x", ""), std::invalid_argument);
  // The routines are global state; emptied here, they do not carry over into the next test.
  cashier::HandInPrinters() = {};
}

// The registration window end to end on the session's printers: the seeded
// hand-in's payments, freed again, are listed up to the cut-off and
// registered onto the operator's next slip; the slip prints straight onto the
// other-documents printer and both deposit lists are previewed.
TEST_P(HandInPrintTest, TheRegistrationWindowRegistersPrintsTheSlipAndPreviewsTheDepositLists) {
  // This must run before the seeded payments are freed below: the other way round, they would be
  // marked as handed in along with the rest.
  db().exec("update ZY_BRJFB0 set JKBID0 = 1 where JKBID0 = 0");  // the demo's own takings stay out
  db().exec("update ZY_PJSYQK set JKDID0 = 1 where JKDID0 = 0");
  for (const char* table : {"BM_JKPJMX", "BM_JKMXB0", "BM_JKB000"})
    db().exec(QStringLiteral("delete from %1 where JKDH00 = 5001").arg(QLatin1String(table)));
  db().exec("update ZY_BRJFB0 set JKBID0 = 0 where JKBID0 = 5001");
  cashier::testing::AddDepositPapers(db());
  db().exec("update ZY_PJSYQK set JKDID0 = 0 where PJH000 between 810001 and 810005");
  // With the older ranges out of use, range 960 is the one that gives the slip number: 000010
  // shows in the window and goes onto the slip, and the range then stands at 000011.
  db().exec("update BM_PJLYQK set SYBZ00 = 'N' where PJLXBM = 6");
  db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000) "
            "values (960, 6, 0, ' ', '000001', '000500', '000010', 'Y', '20261201', 0)");
  StoreParams({{"ZY_PJHSC0", "1"}});
  db().commit();
  Session().OperatorId = 0;
  Session().OperatorName = QStringLiteral("系统管理员");
  Session().OperatorBadge = QStringLiteral("ADMIN");
  Session().DeptHospitalId = QStringLiteral("1001");
  Params().ReceiptNoMode = "1";
  Params().ParamJKTQSJ = "5";
  Params().ParamJKSFAJJBSJ = "N";
  InstallHandInPrintRoutines();
  // The QPointer turns null if the window deletes itself, and the delete at the end then does
  // nothing.
  QPointer<cashier::TfrmZYSF_SFY000_Settle> f = new cashier::TfrmZYSF_SFY000_Settle;
  EXPECT_EQ(f->edYJJXH0->text(), "000010");
  f->edSFY000->setEditText(QStringLiteral("王收费_1001"));
  f->edToSFDate->setDate(QDate(2026, 12, 14));
  f->edToTime->setTime(QTime(17, 30, 0));
  f->BtnQueryClick();
  ASSERT_EQ(f->DBGrid1->rowCount(), 11);
  messages.yesNoAnswers = {true};
  f->btnOKClick();
  const qint64 jk = f->lastHandIn().toLongLong();
  // Emptied before the checks, because a failing ASSERT below leaves the test at once.
  cashier::HandInPrinters() = {};
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("是否要打印预交金的收入、退出明细信息吗?")});
  // The same eleven payments that were listed now carry the new hand-in's id.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from ZY_BRJFB0 where JKBID0 = %1").arg(jk)), 11);
  EXPECT_EQ(db().scalar("select PJXH00 from BM_JKB000 where JKDH00 = :jk", {{":jk", jk}}).toString(), "000010");
  EXPECT_EQ(db().scalar("select PJDQH0 from BM_PJLYQK where PJLYID = 960").toString().trimmed(), "000011");
  const QStringList jobs = PdfJobs("other");
  ASSERT_EQ(jobs.size(), 1);
  if (HaveTool("pdftotext")) {
    const QString text = PdfText(jobs[0]);
    for (const char* seen : {"000010", "王收费", "系统管理员"})
      EXPECT_TRUE(text.contains(QString::fromUtf8(seen))) << seen << "\n" << text.toStdString();
  }
  QStringList titles;
  for (TFormRpPreview* p : Previews()) titles << p->Pages().title;
  titles.sort();
  EXPECT_EQ(titles, (QStringList{QStringLiteral("市一院住院预交金收入明细表"), QStringLiteral("市一院住院预交金退出明细表")}));
  delete f.data();
}

// TEST_P only defines the tests; without this line none of them would run.
HIS_INSTANTIATE_DB_TEST(HandInPrintTest);

}  // namespace
