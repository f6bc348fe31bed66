// The hand-in documents on paper and on screen: the slip printed onto the
// other-documents printer (read back from its PDF), the cashier daily report
// previewed with the slip as its overprint, and PrintJKD's dispatch, which
// shows a document that fails and lets the caller go on.
#include <QApplication>
#include <QCheckBox>
#include <gtest/gtest.h>

#include "cashier/hand_in_print_routines.h"
#include "cashier/tests/hand_in_test_support.h"
#include "printing/hand_in_print.h"
#include "printing/rp_preview_form.h"
#include "printing/tests/admission_print_test_support.h"

using namespace his;
using namespace his::printing;
using namespace his::printing::testing;
using his::cashier::testing::AddItemLines;
using his::cashier::testing::SeedHandIn;

namespace {

class HandInPrintTest : public AdmissionPrintTest {
 protected:
  void SetUp() override {
    AdmissionPrintTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SeedHandIn(db());
    StoreParams({{"ZY_SFYDDYJ", "Y"}});  // the role's printer takes the print
    Session().OtherPrinter = PdfPrinter("other");
    Session().HospitalShortName = QStringLiteral("市一院");
    Params().ParamZYJKDGS0 = "0";
    Params().HandInSlipMode = "Y";
  }
  void TearDown() override {
    for (TFormRpPreview* p : Previews()) delete p;
    AdmissionPrintTest::TearDown();
  }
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
  PrintJKDSlip(db(), "5001", "000123");
  const QStringList jobs = PdfJobs("other");
  ASSERT_EQ(jobs.size(), 1);
  const QStringList pages = PdfText(jobs[0]).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
  ASSERT_GE(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("项目20")));
  EXPECT_FALSE(pages[0].contains(QStringLiteral("项目21")));
  EXPECT_TRUE(pages[1].contains(QStringLiteral("项目25")));
  EXPECT_TRUE(pages[1].contains(QStringLiteral("000123")));
}

TEST_P(HandInPrintTest, TheCashierDailyReportPreviewsAndItsOverprintPrintsTheSlip) {
  Params().HandInSlipMode = "N";
  PrintJKD(db(), "5001", "000123");
  ASSERT_EQ(Previews().size(), 1u);
  TFormRpPreview* w = Previews()[0];
  EXPECT_EQ(w->BillKind(), "3");
  const PreparedPage& page = w->Pages().pages.at(0);
  EXPECT_EQ(Drawn(page, "qrlbRBB_NAME"), "市一院收费员日报表(住院)");
  EXPECT_EQ(Drawn(page, "qrlbCZRQ00"), "20261214 08:00:00至20261214 16:00:00");
  EXPECT_TRUE(page.texts().contains(QStringLiteral("预交金收据")));
  EXPECT_TRUE(page.texts().contains(QStringLiteral("住院发票")));
  EXPECT_TRUE(PdfJobs("other").isEmpty());
  w->cdPrintPart->setChecked(true);
  w->BtnPrintClick();
  EXPECT_EQ(PdfJobs("other").size(), 1);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join("|").toStdString();
}

TEST_P(HandInPrintTest, TheHandInDailyReportPreviewsTheProceduresRowsAndLeavesNoBatch) {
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
  EXPECT_EQ(Count("select count(*) from BM_JKRBTJ"), 0);
  w->cdPrintPart->setChecked(true);
  w->BtnPrintClick();
  EXPECT_EQ(PdfJobs("other").size(), 1);
}

TEST_P(HandInPrintTest, AProcedureRefusalShowsItsMessageAndNoPreview) {
  Params().ParamZYJKDGS0 = "1";
  db().exec("update ZY_BRJFB0 set JFCZY0 = 9999 where JKBID0 = 5001");
  db().commit();
  PrintSFYDailyReport(db(), "5001", "查询浏览");
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "住院收费员交款日报表打印失败,请稍侯再试!");
  EXPECT_EQ(messages.shown[0].text, "收费员[]不存在!");
  EXPECT_TRUE(Previews().empty());
}

TEST_P(HandInPrintTest, AFailingDocumentIsShownAndTheCallerGoesOn) {
  InstallHandInPrintRoutines();
  cashier::PrintJKD("5001x", "000123");
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].text, "缴款单打印失败");
  EXPECT_TRUE(PdfJobs("other").isEmpty());
  EXPECT_THROW(cashier::PrintSFYDailyReport("5001x", ""), std::invalid_argument);
  cashier::HandInPrinters() = {};
}

HIS_INSTANTIATE_DB_TEST(HandInPrintTest);

}  // namespace
