// The bill preview window, offscreen: status and overprint box by bill kind,
// paging, printing as shown or through the bill's overprint routine, saving
// and opening prepared pages, and the invoice layouts that open it.
#include <QPushButton>
#include <QLabel>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTimer>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "core/devices/printer_switch.h"
#include "core/params/system_params.h"
#include "printing/invoice_layouts.h"
#include "printing/preview_state.h"
#include "printing/report_layouts.h"
#include "printing/report_settings_dialog.h"
#include "printing/rp_preview_form.h"
#include "printing/tests/printing_test_support.h"

namespace his::printing {
namespace {

using testing::ProgramDirTest;

// Builds n pages of 100 x 60 mm with one text each. The text holds the page number, counted from
// 1, so a test can tell which page it got.
PreparedReport pages(int n) {
  PreparedReport r;
  for (int i = 0; i < n; ++i) {
    PreparedPage p;
    p.size = QSizeF(100, 60);
    PreparedItem t;
    t.text = QStringLiteral("第%1页内容").arg(i + 1);
    t.rect = QRectF(10, 10, 50, 6);
    t.family = QStringLiteral("WenQuanYi Micro Hei");
    p.items.push_back(t);
    r.pages.push_back(p);
  }
  return r;
}

// A closed window is deleted through a deferred delete, which processEvents alone does not carry
// out when called from a test body. Sending those events first makes a QPointer to the window null
// at once.
void flushDeletes() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Parameters, default printer and the FPNoOverprint flag are shared by the whole process, so the
// fixture sets a known state before each test and puts it back afterwards.
class PreviewWindowTest : public ProgramDirTest {
 protected:
  void SetUp() override {
    ProgramDirTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A full copy is kept, so a test may change parameters freely.
    saved_ = Params();
    // With these five values the box starts ticked for the kinds that depend on them; a test
    // changes the one it looks at.
    Params().ParamJHFPSFTD = QStringLiteral("Y");
    Params().ParamJKDSFTD = QStringLiteral("Y");
    Params().ParamZYJKDGS0 = QStringLiteral("0");
    Params().ParamYJJDSFTD = QStringLiteral("Y");
    Params().ParamYJJTKDSFTD = QStringLiteral("Y");
    printerSaved_ = CurrentPrinterName();
  }
  void TearDown() override {
    // Windows are closed and deleted before the parameters go back, so none of them sees the
    // change.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TFormRpPreview*>(w)) w->close();
    flushDeletes();
    Params() = saved_;
    // Without a printer at the start the name is empty, and there is nothing to return to.
    if (!printerSaved_.isEmpty()) SetDefaultPrinter(printerSaved_, true);
    // Cleared by hand, because a flag left set would hide the box in a later test's invoice
    // preview.
    FPNoOverprint() = false;
    ProgramDirTest::TearDown();
  }

  // The default number text is numeric, so an invoice passes its number check unless a test gives
  // another. The window deletes itself after closing: a caller that closes it and looks again
  // should hold it in a QPointer.
  TFormRpPreview* open(const QString& kind, const QString& serial, int pageCount = 3, OverprintRoutine routine = {},
                       const QString& number = QStringLiteral("1001")) {
    BillPreviewRequest r;
    r.kind = kind;
    r.numberText = number;
    r.serialText = serial;
    r.routine = std::move(routine);
    return OpenBillPreview(r, pages(pageCount));
  }

  // Collects the messages so that a test can read text and caption, and no box waits for an
  // answer.
  his::testing::RecordingPresenter messages;
  SystemParamValues saved_;
  QString printerSaved_;
};

// One row of the table: what is opened, which parameter is changed before that, and what the
// window must show.
struct KindCase {
  const char* kind;
  const char* serial;
  const char* param;  // parameter set to "N" first (empty: none)
  const char* status;
  bool enabled;
  bool checked;
};

TEST_F(PreviewWindowTest, StatusTextAndOverprintBoxFollowTheBillKind) {
  // For kinds "1" and "2-1" the box loses its tick only when the serial text holds 稽核 and JHFPSFTD
  // is "N"; either alone keeps it. Kind "3" is unticked by JKDSFTD but also disabled by ZYJKDGS0.
  // An unknown kind such as "8" gets the same status as "6".
  const KindCase cases[] = {
      {"0", "NO: 1", "", "挂号单据", true, true},
      {"1", "NO: 0000123", "JHFPSFTD", "发票单据", true, true},  // ordinary invoice keeps the tick
      {"1", "NO: 0000123(稽核)", "", "发票单据", true, true},
      {"1", "NO: 0000123(稽核)", "JHFPSFTD", "发票单据", true, false},
      {"2-1", "NO: 稽核", "JHFPSFTD", "发票单据", true, false},
      {"2", "", "", "预约挂号单据", true, true},
      {"3", "NO: 77", "", "缴款单据", true, true},
      {"3", "NO: 77", "JKDSFTD", "缴款单据", true, false},
      {"3", "NO: 77", "ZYJKDGS0", "缴款单据", false, false},
      {"4", "", "", "预交金单据", true, true},
      {"4", "", "YJJDSFTD", "预交金单据", true, false},
      {"5", "", "YJJTKDSFTD", "预交金退款单据", true, false},
      {"6", "NO: 1", "", "票据信息显示", false, true},
      {"9", "", "", "报表信息", false, true},
      {"1-1", "NO: 1", "", "发票票据证明", false, false},
      {"8", "", "", "票据信息显示", false, true},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.param);
    // All five parameters go back first, so a row sees no change but its own.
    Params().ParamJHFPSFTD = QStringLiteral("Y");
    Params().ParamJKDSFTD = QStringLiteral("Y");
    Params().ParamZYJKDGS0 = QStringLiteral("0");
    Params().ParamYJJDSFTD = QStringLiteral("Y");
    Params().ParamYJJTKDSFTD = QStringLiteral("Y");
    const QString p = QString::fromLatin1(c.param);
    if (p == QLatin1String("JHFPSFTD")) Params().ParamJHFPSFTD = QStringLiteral("N");
    if (p == QLatin1String("JKDSFTD")) Params().ParamJKDSFTD = QStringLiteral("N");
    // This one is no yes/no setting: the base value is "0", and "2" is the changed one.
    if (p == QLatin1String("ZYJKDGS0")) Params().ParamZYJKDGS0 = QStringLiteral("2");
    if (p == QLatin1String("YJJDSFTD")) Params().ParamYJJDSFTD = QStringLiteral("N");
    if (p == QLatin1String("YJJTKDSFTD")) Params().ParamYJJTKDSFTD = QStringLiteral("N");
    TFormRpPreview* w = open(QString::fromLatin1(c.kind), QString::fromUtf8(c.serial));
    // Opening a window also sets the kind that the rest of the process can ask for.
    EXPECT_EQ(PreviewBillKind(), QString::fromLatin1(c.kind));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("打印预览"));
    EXPECT_EQ(w->StatusText(1), QStringLiteral("第 1 页"));
    EXPECT_EQ(w->StatusText(2), QStringLiteral("共 3 页"));
    EXPECT_EQ(w->StatusText(3), QString::fromUtf8(c.status));
    EXPECT_EQ(w->cdPrintPart->isEnabled(), c.enabled);
    EXPECT_EQ(w->cdPrintPart->isChecked(), c.checked);
    w->close();
  }
}

TEST_F(PreviewWindowTest, PagingStopsAtBothEndsAndEveryMoveRefreshesTheBox) {
  Params().ParamYJJDSFTD = QStringLiteral("Y");
  TFormRpPreview* w = open(QStringLiteral("4"), QString());
  // One page back from page 1 stays on page 1.
  w->SpeedButton5Click();
  EXPECT_EQ(w->CurrentPage(), 1);
  // Unticked by hand, so that the page move has something to put back.
  w->cdPrintPart->setChecked(false);
  w->SpeedButton4Click();
  EXPECT_EQ(w->CurrentPage(), 2);
  EXPECT_EQ(w->StatusText(1), QStringLiteral("第 2 页"));
  // The refresh puts the deposit receipt's tick back to its setting.
  EXPECT_TRUE(w->cdPrintPart->isChecked());
  // Two steps from page 2: the first reaches page 3, the last one, and the second changes nothing.
  w->SpeedButton4Click();
  w->SpeedButton4Click();
  EXPECT_EQ(w->CurrentPage(), 3);
  EXPECT_EQ(w->StatusText(1), QStringLiteral("第 3 页"));
  // Jumps to the first page, and the button pressed after it to the last.
  w->SpeedButton3Click();
  EXPECT_EQ(w->CurrentPage(), 1);
  w->SpeedButton6Click();
  EXPECT_EQ(w->CurrentPage(), 3);
  // Zoom: 100 % and the page width.
  w->SpeedButton9Click();
  EXPECT_DOUBLE_EQ(w->Zoom(), 1.0);
  // The zoom that fits the page width depends on the window's size, so only a lower bound is
  // checked.
  w->SpeedButton7Click();
  EXPECT_GT(w->Zoom(), 0.05);
}

TEST_F(PreviewWindowTest, PrintingAsShownGoesToTheCurrentPrinterAndClosesTheWindow) {
  auto out = testing::CleanTempDir();
  // Printing as shown uses the current default printer, so that is pointed at an empty folder;
  // TearDown sets the old one again.
  SetDefaultPrinter(QStringLiteral("pdf:") + out->path(), true);
  int overprints = 0;
  // A QPointer, because the window deletes itself once it has printed.
  QPointer<TFormRpPreview> w = open(QStringLiteral("1"), QStringLiteral("NO: 1"), 2, [&](const PreviewBill&) { ++overprints; });
  // Without the tick the pages are printed as they are, and the routine must not run.
  w->cdPrintPart->setChecked(false);
  // A real mouse click, so the button's connection is tested along with the print itself.
  QTest::mouseClick(w->btnPrint, Qt::LeftButton);
  flushDeletes();
  EXPECT_TRUE(w.isNull());
  EXPECT_EQ(overprints, 0);
  EXPECT_TRUE(QFile::exists(out->filePath(QStringLiteral("job-0001.pdf"))));
}

// A report's preview (no overprint routine: the integrated reports') prints
// its pages when 打印 is pressed, whatever the box says, instead of nothing.
TEST_F(PreviewWindowTest, APreviewWithoutAnOverprintRoutinePrintsItsPages) {
  auto out = testing::CleanTempDir();
  SetDefaultPrinter(QStringLiteral("pdf:") + out->path(), true);
  // An empty request: no kind, no number and no routine.
  QPointer<TFormRpPreview> w = OpenBillPreview(BillPreviewRequest{}, pages(2));
  // The tick would normally choose the overprint, so this makes sure the test covers the case
  // where there is no routine to run.
  ASSERT_TRUE(w->cdPrintPart->isChecked());
  w->BtnPrintClick();
  flushDeletes();
  EXPECT_TRUE(w.isNull());
  EXPECT_TRUE(QFile::exists(out->filePath(QStringLiteral("job-0001.pdf"))));
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
}

TEST_F(PreviewWindowTest, TheOverprintOfAnInvoiceNeedsANumericNumberText) {
  std::vector<PreviewBill> calls;
  auto routine = [&](const PreviewBill& b) { calls.push_back(b); };
  // "12a" is no number. An invoice's routine needs one, so the print must stop before the routine
  // is called.
  QPointer<TFormRpPreview> bad = open(QStringLiteral("1"), QStringLiteral("NO: 88"), 1, routine, QStringLiteral("12a"));
  bad->BtnPrintClick();
  flushDeletes();
  // The window stays open and visible after the refusal, and the message below is the only one.
  ASSERT_FALSE(bad.isNull());
  EXPECT_TRUE(bad->isVisible());
  EXPECT_TRUE(calls.empty());
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].text, QStringLiteral("发票打印失败,请稍候再试!"));
  EXPECT_EQ(messages.shown[0].caption, QStringLiteral("提示"));

  // Kind "6" has the same need for a number. The spaces around 1001 are dropped, and the routine
  // receives the value 1001.
  QPointer<TFormRpPreview> good = open(QStringLiteral("6"), QStringLiteral("NO: 88"), 1, routine, QStringLiteral(" 1001 "));
  good->BtnPrintClick();
  flushDeletes();
  EXPECT_TRUE(good.isNull());
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_DOUBLE_EQ(calls[0].number, 1001);
  EXPECT_EQ(calls[0].serialText, QStringLiteral("NO: 88"));
  EXPECT_EQ(calls[0].kind, QStringLiteral("6"));
}

TEST_F(PreviewWindowTest, ASingleDiseaseInvoiceHandsBackItsNumbersAndOtherKindsRunTheirRoutine) {
  std::vector<PreviewBill> calls;
  auto routine = [&](const PreviewBill& b) { calls.push_back(b); };
  BillPreviewRequest r;
  r.kind = QStringLiteral("1");
  // This text would stop an ordinary invoice. With dbzFlag "Y" it is not checked, and the routine
  // gets arg1 and arg2 instead.
  r.numberText = QStringLiteral("not a number");
  r.dbzFlag = QStringLiteral("Y");
  r.arg1 = 555;
  r.arg2 = 77;
  r.routine = routine;
  QPointer<TFormRpPreview> dbz = OpenBillPreview(r, pages(1));
  dbz->BtnPrintClick();
  // A kind "3" slip hands its number text on as it is, so "H-9" is accepted.
  QPointer<TFormRpPreview> slip = open(QStringLiteral("3"), QStringLiteral("NO: 5"), 1, routine, QStringLiteral("H-9"));
  slip->BtnPrintClick();
  // Kind "9" is given a routine as well, to show that even then it is not called.
  QPointer<TFormRpPreview> report = open(QStringLiteral("9"), QString(), 1, routine);
  report->cdPrintPart->setChecked(true);
  report->BtnPrintClick();
  flushDeletes();
  // Two calls from three windows: the report's press did not add one.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].dbzFlag, QStringLiteral("Y"));
  EXPECT_DOUBLE_EQ(calls[0].arg1, 555);
  EXPECT_DOUBLE_EQ(calls[0].arg2, 77);
  EXPECT_EQ(calls[1].numberText, QStringLiteral("H-9"));
  EXPECT_TRUE(dbz.isNull());
  EXPECT_TRUE(slip.isNull());
  // A report has no overprint: nothing happens and the window stays.
  EXPECT_FALSE(report.isNull());
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(PreviewWindowTest, SavedPagesOpenAgainAndAForeignFileLeavesTheShownPages) {
  auto dir = testing::CleanTempDir();
  const QString base = dir->filePath(QStringLiteral("bill"));
  TFormRpPreview* w = open(QStringLiteral("9"), QString(), 3);
  // The chooser reads this variable by reference, so a new value changes the name used by the next
  // save.
  QString next = base;
  w->SetFileChooser([&](bool) { return next; });
  // Saves under the chosen name and adds ".QR" to it.
  w->SpeedButton1Click();
  ASSERT_TRUE(QFile::exists(base + QStringLiteral(".QR")));
  EXPECT_EQ(messages.shown.back().text, QStringLiteral("存盘成功!"));
  EXPECT_EQ(messages.shown.back().caption, QStringLiteral("祝贺"));
  // A name that already ends in ".QR" still gets the extension.
  next = base + QStringLiteral(".QR");
  w->SpeedButton1Click();
  EXPECT_TRUE(QFile::exists(base + QStringLiteral(".QR.QR")));
  // A folder that does not exist cannot be written.
  next = dir->filePath(QStringLiteral("missing/bill"));
  // The failed save is reported with its own text and caption, and the window goes on working.
  w->SpeedButton1Click();
  EXPECT_EQ(messages.shown.back().text, QStringLiteral("存盘失败!请稍后重试!"));
  EXPECT_EQ(messages.shown.back().caption, QStringLiteral("错误"));

  // A second window with one page, so a change of the page count proves that the file was loaded.
  TFormRpPreview* other = open(QStringLiteral("9"), QString(), 1);
  other->SetFileChooser([&](bool) { return base + QStringLiteral(".QR"); });
  other->SpeedButton2Click();
  // The three saved pages replace the single one, and the view starts again at page 1.
  EXPECT_EQ(other->PageCount(), 3);
  EXPECT_EQ(other->CurrentPage(), 1);
  EXPECT_EQ(other->Pages().pages[2].texts(), QStringList{QStringLiteral("第3页内容")});

  QFile junk(dir->filePath(QStringLiteral("junk.QR")));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write("not ours");
  junk.close();
  const int before = messages.shown.size();
  // The file exists but holds no prepared pages: one message appears, and the three pages stay as
  // they were.
  other->SetFileChooser([&](bool) { return junk.fileName(); });
  other->SpeedButton2Click();
  EXPECT_EQ(messages.shown.size(), before + 1);
  EXPECT_EQ(other->PageCount(), 3);
  // A cancelled dialog does nothing.
  other->SetFileChooser([](bool) { return QString(); });
  other->SpeedButton2Click();
  other->SpeedButton1Click();
  EXPECT_EQ(messages.shown.size(), before + 1);
}

// The settings dialog opens modally on the shown report: an accepted title
// is what the saved file carries, a cancelled one changes nothing.
TEST_F(PreviewWindowTest, ReportSettingsRenameTheReportOnlyWhenAccepted) {
  TFormRpPreview* w = open(QStringLiteral("9"), QString(), 2);
  // Has to be called before the dialog opens. EditReportSettings does not return until the dialog
  // is answered, so the answer is left in a timer that fires inside the dialog's own event loop.
  auto answer = [](const QString& title, bool accept, QString* pagesSeen) {
    // Captured by copy, because the timer fires after this function has returned. The pointer is
    // copied too, so the text it points to must still exist then.
    QTimer::singleShot(0, [=] {
      auto* d = qobject_cast<ReportSettingsDialog*>(QApplication::activeModalWidget());
      // With no dialog open the timer does nothing, and the test fails on the expected values
      // instead of crashing.
      if (!d) return;
      *pagesSeen = d->lbPages->text() + "|" + d->lbPaper->text();
      // Set before a cancel as well, so the cancelled case proves that an edited title is dropped.
      d->edTitle->setText(title);
      accept ? d->accept() : d->reject();
    });
  };
  QString seen;
  // The spaces around the title are there to show that it is trimmed.
  answer(QStringLiteral("  三月住院日报  "), true, &seen);
  w->EditReportSettings();
  // Two pages, and the paper of the test pages, 100 x 60 mm, written with one decimal.
  EXPECT_EQ(seen, QStringLiteral("2|100.0 x 60.0 毫米"));
  EXPECT_EQ(w->Pages().title, QStringLiteral("三月住院日报"));
  answer(QStringLiteral("不要"), false, &seen);
  w->EditReportSettings();
  EXPECT_EQ(w->Pages().title, QStringLiteral("三月住院日报"));
  EXPECT_TRUE(QApplication::activeModalWidget() == nullptr) << "the dialog is gone once it answers";

  auto dir = testing::CleanTempDir();
  // Given without an extension; the save adds ".QR", and that name is loaded below.
  w->SetFileChooser([&](bool) { return dir->filePath(QStringLiteral("r")); });
  w->SpeedButton1Click();
  const std::optional<PreparedReport> saved = LoadPreparedReport(dir->filePath(QStringLiteral("r.QR")));
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(saved->title, QStringLiteral("三月住院日报"));
}

TEST_F(PreviewWindowTest, TheInvoicePreviewHidesTheBoxOnceWhenAskedAndNamesItsKind) {
  TfrmZYSF_PreviewZYZhiFeiSheet form;
  form.SetValue(QStringLiteral("qrlbFPH"), QStringLiteral("2024001"));
  form.SetValue(QStringLiteral("qrlbFPXH00"), QStringLiteral("NO: 0012345"));
  // A one-time request: the next invoice preview uses it up, so the second window shows its box
  // again.
  FPNoOverprint() = true;
  TFormRpPreview* first = form.QuickRep1Preview();
  // isHidden tells whether the box itself was hidden, whatever the state of the window around it.
  EXPECT_TRUE(first->cdPrintPart->isHidden());
  // The hidden box is also unticked, since the operator could no longer take the tick away.
  EXPECT_FALSE(first->cdPrintPart->isChecked());
  EXPECT_FALSE(FPNoOverprint());
  EXPECT_EQ(PreviewBillKind(), QStringLiteral("1"));
  TFormRpPreview* second = form.QuickRep1Preview();
  EXPECT_FALSE(second->cdPrintPart->isHidden());
  EXPECT_TRUE(second->cdPrintPart->isChecked());
  // A certificate, and a stored-record invoice.
  form.FPDocMode = QStringLiteral("2");
  TFormRpPreview* cert = form.QuickRep1Preview();
  EXPECT_EQ(cert->BillKind(), QStringLiteral("1-1"));
  EXPECT_FALSE(cert->cdPrintPart->isChecked());
  form.FPDocMode = QStringLiteral("3");
  EXPECT_EQ(form.QuickRep1Preview()->BillKind(), QStringLiteral("2-1"));
  // The second receipt: kind "6", the box keeps its tick.
  TFormRpPreview* receipt = form.QuickRep2Preview();
  EXPECT_EQ(receipt->BillKind(), QStringLiteral("6"));
  EXPECT_TRUE(receipt->cdPrintPart->isChecked());
  // An earlier window keeps its own kind when a later one opens.
  EXPECT_EQ(first->BillKind(), QStringLiteral("1"));
  // PreviewBillKind has moved on to the latest window by now, so the status must come from the
  // window's own kind.
  EXPECT_EQ(first->StatusText(3), QStringLiteral("发票单据"));
}

TEST_F(PreviewWindowTest, TheDailyReportPreviewsAsAHandInSlipWithItsNumbers) {
  ReportLayoutForm form(QStringLiteral("TfrmZYSF_PrintJKDSheet"));
  // These two labels supply the bill's number text and serial text; the test passes them in no
  // other way.
  form.SetValue(QStringLiteral("qrlbPJH000"), QStringLiteral("3301"));
  form.SetValue(QStringLiteral("qrlbJKDNO0"), QStringLiteral("NO: 000120"));
  std::vector<PreviewBill> calls;
  TFormRpPreview* w = form.PreviewHandIn(QStringLiteral("QuickRep"), [&](const PreviewBill& b) { calls.push_back(b); });
  EXPECT_EQ(w->StatusText(3), QStringLiteral("缴款单据"));
  // The box is ticked under the fixture's parameters, so this press runs the routine instead of
  // printing the page.
  w->BtnPrintClick();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].numberText, QStringLiteral("3301"));
  EXPECT_EQ(calls[0].serialText, QStringLiteral("NO: 000120"));
}

}  // namespace
}  // namespace his::printing
