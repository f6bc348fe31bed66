// The shared dialogs, driven without ever waiting on a modal loop: each is
// shown non-modally and worked with QTest.

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "core/messages/message_dialogs.h"
#include "core/devices/printer_setup.h"
#include "core/messages/qt_message_presenter.h"
#include "core/session/session_state.h"
#include "testing/db_fixture.h"
#include "testing/recording_presenter.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his {
namespace {

using testing::RecordingPresenter;

class MessageDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::ensureApplication(); }
  RecordingPresenter rec;
};

TEST_F(MessageDialogTest, OpensCollapsedWithSummaryAndDetail) {
  TfrmMessage dlg(QStringLiteral("收费"), QStringLiteral("余额不足"), QStringLiteral("保存失败\r\nORA-20001: 余额不足"),
                  false);
  dlg.show();
  EXPECT_EQ(dlg.objectName(), "frmMessage");
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("收费"));
  EXPECT_EQ(dlg.width(), 336);
  EXPECT_EQ(dlg.height(), 143);
  EXPECT_FALSE(dlg.Panel1->isVisible());
  EXPECT_EQ(dlg.btnDetails->text(), QStringLiteral("详细情况>>>"));
  EXPECT_EQ(dlg.MemoMsg->toPlainText(), QStringLiteral("余额不足"));
  EXPECT_EQ(dlg.memoMsgDetails->toPlainText(), QStringLiteral("保存失败\nORA-20001: 余额不足"));
  EXPECT_TRUE(dlg.btnOK->isDefault());
}

TEST_F(MessageDialogTest, ExpandFlagOpensThePanelWithRemark) {
  TfrmMessage dlg(QStringLiteral("收费"), "s", "d", true);
  dlg.show();
  EXPECT_EQ(dlg.height(), 286);
  EXPECT_EQ(dlg.width(), 336);
  EXPECT_TRUE(dlg.Panel1->isVisible());
  EXPECT_EQ(dlg.btnDetails->text(), QStringLiteral("<<<详细情况"));
  EXPECT_EQ(dlg.mnoUser->toPlainText(), QStringLiteral("建议："));

  QTest::mouseClick(dlg.btnDetails, Qt::LeftButton);
  EXPECT_EQ(dlg.height(), 143);
  EXPECT_EQ(dlg.btnDetails->text(), QStringLiteral("详细情况>>>"));
  EXPECT_FALSE(dlg.Panel1->isVisible());

  // A remark the operator wrote survives folding the panel away and back.
  dlg.mnoUser->setPlainText(QStringLiteral("请检查医保目录"));
  QTest::mouseClick(dlg.btnDetails, Qt::LeftButton);
  EXPECT_EQ(dlg.height(), 286);
  EXPECT_EQ(dlg.mnoUser->toPlainText(), QStringLiteral("请检查医保目录"));
}

TEST_F(MessageDialogTest, EscapeAndOkClose) {
  TfrmMessage a("c", "s", "d", false);
  a.show();
  QTest::keyClick(&a, Qt::Key_Escape);
  EXPECT_FALSE(a.isVisible());
  TfrmMessage b("c", "s", "d", false);
  b.show();
  QTest::mouseClick(b.btnOK, Qt::LeftButton);
  EXPECT_FALSE(b.isVisible());
  EXPECT_TRUE(rec.shown.isEmpty());
}

TEST(TextLinesTest, BreaksAtEveryLineEnd) {
  EXPECT_EQ(TextLines(QStringLiteral("a\r\nb\rc\nd")), (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(TextLines(QStringLiteral("a\r\n")), (QStringList{"a"}));
  EXPECT_EQ(TextLines(QStringLiteral("a\r\n\r\nb")), (QStringList{"a", "", "b"}));
  EXPECT_TRUE(TextLines(QString()).isEmpty());
}

// Printing goes to a PDF file in place of the workstation's printer.
class PrintTest : public MessageDialogTest {
 protected:
  void SetUp() override {
    MessageDialogTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(dir.isValid());
    QPrinter& p = CurrentPrinter();
    oldFormat = p.outputFormat();
    oldFile = p.outputFileName();
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(pdf());
  }
  void TearDown() override {
    CurrentPrinter().setOutputFileName(oldFile);
    CurrentPrinter().setOutputFormat(oldFormat);
  }
  QString pdf() const { return dir.filePath("error.pdf"); }
  int pages() const {
    QFile f(pdf());
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return QString::fromLatin1(f.readAll()).count(QRegularExpression("/Type\\s*/Page[^s]"));
  }

  QTemporaryDir dir;
  QPrinter::OutputFormat oldFormat = QPrinter::NativeFormat;
  QString oldFile;
};

TEST_F(PrintTest, PrintButtonPrintsTheDetailOnSmallPaper) {
  TfrmMessage dlg("c", QStringLiteral("余额不足"), QStringLiteral("保存失败\r\nORA-20001: 余额不足"), false);
  dlg.show();
  QTest::mouseClick(dlg.btnPrint, Qt::LeftButton);
  EXPECT_TRUE(rec.shown.isEmpty()) << rec.texts().join('|').toStdString();
  EXPECT_GT(QFileInfo(pdf()).size(), 0);
  EXPECT_GE(pages(), 1);
  const QSizeF mm = CurrentPrinter().pageLayout().pageSize().size(QPageSize::Millimeter);
  EXPECT_NEAR(mm.width(), 15.0, 0.1);
  EXPECT_NEAR(mm.height(), 15.0, 0.1);
}

TEST_F(PrintTest, LinesBelowThePaperGoOnNewPages) {
  SetPrinterPaperSize(150, 150);
  QStringList lines;
  for (int i = 0; i < 30; ++i) lines << QStringLiteral("第%1行").arg(i + 1);
  PrintDetailLines(CurrentPrinter(), lines);
  EXPECT_GT(pages(), 1);
}

TEST_F(PrintTest, NoPrinterIsReportedAndLeavesThePaperAlone) {
  CurrentPrinter().setPageSize(QPageSize(QPageSize::A4));
  CurrentPrinter().setOutputFileName(QString());  // no printer, nowhere to write
  SetPrinterPaperSize(150, 150);
  if (!QPrinterInfo::defaultPrinterName().isEmpty()) GTEST_SKIP() << "this machine has a printer";
  ASSERT_EQ(rec.shown.size(), 1);
  EXPECT_EQ(rec.shown[0].what, "dialog");
  EXPECT_EQ(rec.shown[0].caption, QStringLiteral("打印设置"));
  EXPECT_EQ(rec.shown[0].text, QStringLiteral("获取打印设备时出错!"));
  EXPECT_EQ(CurrentPrinter().pageLayout().pageSize().id(), QPageSize::A4);

  // Printing then fails as well, and says so.
  TfrmMessage dlg("c", "s", "d", false);
  dlg.show();
  QTest::mouseClick(dlg.btnPrint, Qt::LeftButton);
  ASSERT_EQ(rec.shown.size(), 3);
  EXPECT_EQ(rec.shown[2].kind, BoxError);
  EXPECT_TRUE(rec.shown[2].text.startsWith(QStringLiteral("打印时出错！")));
}

TEST_F(PrintTest, FailureShowsAnErrorBox) {
  CurrentPrinter().setOutputFileName(dir.filePath("no/such/folder/error.pdf"));
  TfrmMessage dlg("c", "s", "d", false);
  dlg.show();
  QTest::mouseClick(dlg.btnPrint, Qt::LeftButton);
  ASSERT_EQ(rec.shown.size(), 1);
  EXPECT_EQ(rec.shown[0].kind, BoxError);
  EXPECT_TRUE(rec.shown[0].text.startsWith(QStringLiteral("打印时出错！")));
  EXPECT_TRUE(dlg.isVisible());
}

// Saving writes the error table of the session's database.
class MessageSaveTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped()) return;
    saved = Session();
    Session().OperatorId = 1001;
    Session().OperatorName = QStringLiteral("王收费");
    Session().HostName = "ZYSF-01";
  }
  void TearDown() override {
    Session() = saved;
    DbTest::TearDown();
  }
  QStringList storedMessages() {
    QStringList out;
    QSqlQuery q(db().qdb());
    q.exec("select E_MSG0 from XT_ERROR0 order by E_ID00");
    while (q.next()) out << q.value(0).toString();
    return out;
  }
  SessionState saved;
};

TEST_P(MessageSaveTest, BlankRemarkStoresTheDetailAndEachSaveAddsARow) {
  const QString detail = QStringLiteral("结算失败\r\nORA-20001: 押金不足");
  TfrmMessage dlg(QStringLiteral("结算"), QStringLiteral("押金不足"), detail, false);
  dlg.show();
  QTest::mouseClick(dlg.Button1, Qt::LeftButton);
  QTest::mouseClick(dlg.Button1, Qt::LeftButton);
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(dlg.isVisible());
  // Committed: another workstation sees both rows.
  auto other = openSecondConnection("other_ws");
  EXPECT_EQ(other->scalar("select count(*) from XT_ERROR0").toInt(), 2);
  QSqlQuery q(db().qdb());
  ASSERT_TRUE(q.exec("select E_ID00, E_YGBH, E_NAME, E_JSJ0, E_XTDM, E_MSG0 from XT_ERROR0 order by E_ID00"));
  qint64 lastId = -1;
  int rows = 0;
  while (q.next()) {
    ++rows;
    EXPECT_GT(q.value(0).toLongLong(), lastId);
    lastId = q.value(0).toLongLong();
    EXPECT_EQ(q.value(1).toInt(), 1001);
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("王收费"));
    EXPECT_EQ(q.value(3).toString(), "ZYSF-01");
    EXPECT_EQ(q.value(4).toString(), "5");
    EXPECT_EQ(q.value(5).toString(), detail);
  }
  EXPECT_EQ(rows, 2);
}

TEST_P(MessageSaveTest, RemarkGoesBeforeTheDetail) {
  TfrmMessage dlg("c", "s", QStringLiteral("明细"), true);
  dlg.show();
  QTest::mouseClick(dlg.Button1, Qt::LeftButton);  // the remark reads "建议："
  dlg.mnoUser->setPlainText(QStringLiteral("   "));
  QTest::mouseClick(dlg.Button1, Qt::LeftButton);
  dlg.mnoUser->setPlainText(QStringLiteral("建议：重新结算"));
  QTest::mouseClick(dlg.Button1, Qt::LeftButton);
  EXPECT_EQ(storedMessages(), (QStringList{QStringLiteral("建议：\n\r明细"), QStringLiteral("明细"),
                                           QStringLiteral("建议：重新结算\n\r明细")}));
}

TEST_P(MessageSaveTest, FailedSaveRollsBackAndKeepsTheDialogOpen) {
  db().exec("drop table XT_ERROR0");
  db().exec("Commit");
  TfrmMessage dlg("c", "s", "d", false);
  dlg.show();
  QTest::mouseClick(dlg.Button1, Qt::LeftButton);
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].what, "box");
  EXPECT_EQ(messages.shown[0].kind, BoxError);
  EXPECT_FALSE(messages.shown[0].text.isEmpty());
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_FALSE(db().inTransaction());
}

HIS_INSTANTIATE_DB_TEST(MessageSaveTest);

class InputDialogTest : public MessageDialogTest {};

TEST_F(InputDialogTest, ChargeCountTakesDigitsOnly) {
  TfrmInputDialog dlg(QStringLiteral(" 请输入新收费次数 "));
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("输入框"));
  QTest::keyClicks(dlg.edtInput, "1a2b-3");
  EXPECT_EQ(dlg.edtInput->text(), "123");
  QTest::keyClick(dlg.edtInput, Qt::Key_Backspace);
  EXPECT_EQ(dlg.edtInput->text(), "12");
  dlg.edtInput->insert("x9");  // as pasted
  EXPECT_EQ(dlg.edtInput->text(), "12");
}

TEST_F(InputDialogTest, OtherPromptsTakeAnyText) {
  TfrmInputDialog dlg(QStringLiteral("请输入备注"));
  dlg.show();
  QTest::keyClicks(dlg.edtInput, "abc 1");
  EXPECT_EQ(dlg.edtInput->text(), "abc 1");
}

TEST_F(InputDialogTest, OkHandsBackTrimmedTextCancelAndEscapeNothing) {
  TfrmInputDialog ok(QStringLiteral("请输入备注"), QStringLiteral("  补记费用 "));
  ok.show();
  EXPECT_EQ(ok.LblPrompt->text(), QStringLiteral("请输入备注"));
  QTest::mouseClick(ok.BtnOK, Qt::LeftButton);
  EXPECT_TRUE(ok.okPressed());
  EXPECT_EQ(ok.resultText(), QStringLiteral("补记费用"));
  EXPECT_FALSE(ok.isVisible());

  TfrmInputDialog cancel(QStringLiteral("请输入备注"), "x");
  cancel.show();
  QTest::mouseClick(cancel.BtnCancel, Qt::LeftButton);
  EXPECT_FALSE(cancel.okPressed());
  EXPECT_TRUE(cancel.resultText().isEmpty());

  TfrmInputDialog esc(QStringLiteral("请输入备注"), "x");
  esc.show();
  QTest::keyClick(esc.edtInput, Qt::Key_Escape);
  EXPECT_FALSE(esc.isVisible());
  EXPECT_FALSE(esc.okPressed());
  EXPECT_TRUE(esc.resultText().isEmpty());
}

TEST_F(InputDialogTest, EnterMovesToOkThenPressesIt) {
  TfrmInputDialog dlg(QStringLiteral("请输入新收费次数"));
  dlg.show();
  dlg.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  dlg.edtInput->setFocus();
  QTest::keyClicks(dlg.edtInput, "2");
  QTest::keyClick(dlg.edtInput, Qt::Key_Return);
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_FALSE(dlg.okPressed());
  EXPECT_TRUE(dlg.BtnOK->hasFocus());
  QTest::keyClick(dlg.BtnOK, Qt::Key_Return);
  EXPECT_TRUE(dlg.okPressed());
  EXPECT_EQ(dlg.resultText(), "2");
}

class NoticeTest : public MessageDialogTest {
 protected:
  void SetUp() override {
    MessageDialogTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    mainWindow = std::make_unique<QMainWindow>();
    mainWindow->setGeometry(100, 80, 1000, 700);
    mainWindow->show();
  }
  std::unique_ptr<QMainWindow> mainWindow;
};

TEST_F(NoticeTest, CountsDownAndClosesAfterSecondsPlusOneTicks) {
  struct Case {
    int seconds;
    int ticksOpen;  // ticks after which it is still open
  } cases[] = {{0, 1}, {1, 1}, {3, 3}};
  for (const Case& c : cases) {
    QPointer<TFrmMsgBox> box = new TFrmMsgBox(mainWindow.get(), QStringLiteral("请核对费用"), "0", c.seconds);
    box->show();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("友情提示 "));
    EXPECT_TRUE(box->tmr1->isActive());
    const int start = c.seconds < 1 ? 1 : c.seconds;
    for (int t = 0; t < c.ticksOpen; ++t) {
      box->tmr1Timer();
      EXPECT_EQ(box->windowTitle(), QStringLiteral("友情提示 %1 秒").arg(start - t)) << c.seconds;
      EXPECT_TRUE(box->isVisible()) << c.seconds;
    }
    box->tmr1Timer();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("友情提示 0 秒")) << c.seconds;
    EXPECT_FALSE(box->isVisible()) << c.seconds;
    EXPECT_FALSE(box->tmr1->isActive());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull()) << "freed after closing";
  }
}

TEST_F(NoticeTest, PositionOnTheMainWindow) {
  TFrmMsgBox corner(mainWindow.get(), "a", "1", 2);
  TFrmMsgBox centre(mainWindow.get(), "b", "0", 2);
  corner.setAttribute(Qt::WA_DeleteOnClose, false);
  centre.setAttribute(Qt::WA_DeleteOnClose, false);
  corner.show();
  centre.show();
  EXPECT_EQ(corner.size(), QSize(604, 220));
  EXPECT_EQ(corner.frameGeometry().bottomRight(), mainWindow->frameGeometry().bottomRight());
  EXPECT_EQ(centre.frameGeometry().center(), mainWindow->frameGeometry().center());
  EXPECT_EQ(centre.mmo1->toPlainText(), "b");
}

TEST_F(NoticeTest, TwoNoticesCountTheirOwnSeconds) {
  TFrmMsgBox first(mainWindow.get(), "a", "0", 5);
  first.setAttribute(Qt::WA_DeleteOnClose, false);
  first.show();
  first.tmr1Timer();
  TFrmMsgBox second(mainWindow.get(), "b", "1", 1);
  second.setAttribute(Qt::WA_DeleteOnClose, false);
  second.show();
  second.tmr1Timer();
  second.tmr1Timer();
  EXPECT_FALSE(second.isVisible());
  EXPECT_EQ(first.countdown(), 4);
  EXPECT_TRUE(first.isVisible());
}

TEST_F(NoticeTest, PresenterShowsANoticePerCall) {
  QtMessagePresenter qt;
  qt.toast(mainWindow.get(), QString(), "0", 2);
  EXPECT_TRUE(mainWindow->findChildren<TFrmMsgBox*>().isEmpty());
  qt.toast(mainWindow.get(), "a", "0", 2);
  qt.toast(mainWindow.get(), "b", "1", 2);
  const auto notices = mainWindow->findChildren<TFrmMsgBox*>();
  ASSERT_EQ(notices.size(), 2);
  for (TFrmMsgBox* n : notices) {
    EXPECT_TRUE(n->isVisible());
    n->close();
  }
}

}  // namespace
}  // namespace his
