// The rules of the shared message routines: the summary of the error
// dialog, the cutting of database errors and the reporting modes.

#include <QTextEdit>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/messages/message_dialogs.h"
#include "core/messages/messages.h"
#include "core/messages/qt_message_presenter.h"
#include "core/session/session_state.h"
#include "testing/db_fixture.h"
#include "testing/recording_presenter.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his {
namespace {

using testing::RecordingPresenter;

// One row of the table below. The name is streamed into the failure text, so a failing row can be
// told from the others of the same loop.
struct SummaryCase {
  const char* name;
  QString message;
  QString summary;
};

// The star decides whether anything is cut at all: without one the whole message is the summary,
// colon or not. With one, the summary runs from behind the first colon, if that colon stands
// before the star, up to the first star. In "a:b:c*d*e" the colon is at index 1 and the star at
// index 5, so indexes 2 to 4 remain: "b:c".
TEST(MessageSummaryTest, TakesTheReasonBetweenColonAndStar) {
  const SummaryCase cases[] = {
      {"lead-in, reason, star", QStringLiteral("保存失败:余额不足*请先交押金"), QStringLiteral("余额不足")},
      {"no star: whole message", QStringLiteral("保存失败:余额不足"), QStringLiteral("保存失败:余额不足")},
      {"star without colon: from the start", QStringLiteral("床位已占用*BQ_CWXX00"), QStringLiteral("床位已占用")},
      {"only the first colon and star count", QStringLiteral("a:b:c*d*e"), QStringLiteral("b:c")},
      {"colon after the star: from the start", QStringLiteral("原因*附注:说明"), QStringLiteral("原因")},
      {"nothing between", QStringLiteral(":*"), QString()},
      {"empty", QString(), QString()},
  };
  // A null and an empty QString compare equal, so the last two rows accept either as "nothing".
  for (const SummaryCase& c : cases) EXPECT_EQ(MessageSummary(c.message), c.summary) << c.name;
}

TEST(MessageSummaryTest, DialogGetsCaptionSummaryAndDetail) {
  // The recorder is not handed to the calls below, yet it collects what they show; it must
  // therefore exist before the first of them.
  RecordingPresenter rec;
  ShowMessageDialog(QStringLiteral("结算"), QStringLiteral("结算失败:费用未审核*ZY_FYMX00"), QStringLiteral("详情"),
                    true);
  ShowMessageDialog(QString(), QStringLiteral("出错了"), QStringLiteral("第二行"));
  // A fatal check, because the lines below index into the list.
  ASSERT_EQ(rec.shown.size(), 2);
  EXPECT_EQ(rec.shown[0].what, "dialog");
  EXPECT_EQ(rec.shown[0].caption, QStringLiteral("结算"));
  EXPECT_EQ(rec.shown[0].text, QStringLiteral("费用未审核"));
  // The detail is the full message, a CR LF and then the caller's detail. The table name behind
  // the star, which the summary drops, stays readable here.
  EXPECT_EQ(rec.shown[0].detail, QStringLiteral("结算失败:费用未审核*ZY_FYMX00\r\n详情"));
  EXPECT_TRUE(rec.shown[0].expand);
  // Without a caption the dialog carries the application title.
  EXPECT_EQ(rec.shown[1].caption, AppTitle());
  // This message has no star, so it appears uncut.
  EXPECT_EQ(rec.shown[1].text, QStringLiteral("出错了"));
  // Left out, the fourth argument means a collapsed dialog.
  EXPECT_FALSE(rec.shown[1].expand);
}

// One database error and the summary expected for it. The caller's own message is the same for all
// rows and is therefore not part of the row.
struct DbErrorCase {
  const char* name;
  QString error;
  QString summary;
};

// The rows fix which marker wins when several occur. In the second row PLS- decides although ORA-
// stands before it and PL/SQL: after it. The blanks at the start of the expected texts and the
// line feeds at their end come from the error itself: the cut begins right behind a colon and
// trims nothing. Only raised text is joined to the caller's message; the other cuts replace it.
TEST(CutDbErrorTest, CutsTheReadablePart) {
  const QString msg = QStringLiteral("保存失败");
  const DbErrorCase cases[] = {
      {"raised text before !*, after its last colon",
       QStringLiteral("ORA-20001: SP_ZY_BRZHXX: 账户已冻结!*ORA-06512: at line 12"), msg + QStringLiteral("\r 账户已冻结")},
      {"PLS: up to the next ORA, after its colon",
       QStringLiteral("ORA-06550: line 1, column 7:\nPLS-00201: identifier 'SP_X' must be declared\n"
                      "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored"),
       QStringLiteral(" identifier 'SP_X' must be declared\n")},
      {"PLS without a following ORA leaves nothing", QStringLiteral("PLS-00103: Encountered the symbol"), QString()},
      {"ORA- with a colon: the message after it",
       QStringLiteral("ORA-01400: cannot insert NULL into (\"ZY_BRXX00\".\"ZYH000\")"),
       QStringLiteral(" cannot insert NULL into (\"ZY_BRXX00\".\"ZYH000\")")},
      {"ORA- cut before the next ORA-", QStringLiteral("ORA-20002: 押金不足\nORA-06512: at line 5"),
       QStringLiteral(" 押金不足\n")},
      {"ORA-0000 codes are not cut", QStringLiteral("ORA-00001: unique constraint (PK_ZY_BRXX00) violated"), msg},
      {"PL/SQL: as PLS",
       QStringLiteral("ORA-06502: PL/SQL: numeric or value error: character string buffer too small\n"
                      "ORA-06512: at line 1"),
       QStringLiteral(" numeric or value error: character string buffer too small\n")},
      {"plain text: the caller's message", QStringLiteral("could not connect to server"), msg},
      {"empty error text", QString(), msg},
  };
  for (const DbErrorCase& c : cases) {
    const DbErrorView v = CutDbError(msg, c.error);
    EXPECT_EQ(v.summary, c.summary) << c.name;
    // The detail does not depend on the cut: caller's message, CR LF, raw error. Even the row
    // whose summary is empty keeps its full text here, and an empty error leaves the message with
    // a bare CR LF.
    EXPECT_EQ(v.detail, msg + "\r\n" + c.error) << c.name;
  }
}

// Raised text changes the message as well as the summary. Before "!*" the last colon is the one
// after ORA-20001, so " 发票已作废" is taken with its blank and follows the caller's text after a
// carriage return.
TEST(CutDbErrorTest, RaisedTextJoinsTheCallersMessage) {
  const DbErrorView v = CutDbError(QStringLiteral("退费失败"), QStringLiteral("ORA-20001: 发票已作废!*"));
  EXPECT_EQ(v.message, QStringLiteral("退费失败\r 发票已作废"));
  EXPECT_EQ(v.summary, v.message);
}

TEST(CutDbErrorTest, ShowDbErrorOpensTheDialogCollapsed) {
  RecordingPresenter rec;
  // The caption passes through and the cut supplies the text, here what follows "ORA-01400:".
  ShowDbError(QStringLiteral("入院登记"), QStringLiteral("登记失败"),
              QStringLiteral("ORA-01400: cannot insert NULL"));
  ASSERT_EQ(rec.shown.size(), 1);
  EXPECT_EQ(rec.shown[0].what, "dialog");
  EXPECT_EQ(rec.shown[0].caption, QStringLiteral("入院登记"));
  EXPECT_EQ(rec.shown[0].text, QStringLiteral(" cannot insert NULL"));
  // The caller's message stands in the detail once. ShowMessageDialog puts its message before the
  // detail, so sending this already complete detail through it would double the first line.
  EXPECT_EQ(rec.shown[0].detail, QStringLiteral("登记失败\r\nORA-01400: cannot insert NULL"));
  EXPECT_FALSE(rec.shown[0].expand);
}

TEST(MessageBoxTest, KindsAndWrappers) {
  RecordingPresenter rec;
  ShowWarningBox("w");
  ShowErrorBox("e");
  ShowInfoBox("i");
  // The general call takes the kind as a number and hands it on unchanged, even one without a
  // wrapper of its own.
  ShowMessageBox("p", 7);
  ASSERT_EQ(rec.shown.size(), 4);
  const int kinds[] = {BoxWarning, BoxError, BoxInfo, 7};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rec.shown[i].kind, kinds[i]);
    EXPECT_EQ(rec.shown[i].caption, AppTitle());
  }
}

TEST(MessageBoxTest, InputBoxTrimsAfterOkAndEmptiesAfterCancel) {
  RecordingPresenter rec;
  // The prepared answers are used up in call order: the first call gets OK with blanks around the
  // 3, the second gets Cancel.
  rec.inputAnswers = {{true, QStringLiteral("  3 ")}, {false, QStringLiteral("typed")}};
  QString text = "old";
  EXPECT_TRUE(ShowInputBoxDefault(QStringLiteral("请输入新收费次数"), QStringLiteral("2"), &text));
  EXPECT_EQ(text, "3");
  // For an input box the recorder keeps the proposed default in the detail field.
  EXPECT_EQ(rec.shown[0].detail, "2");
  EXPECT_FALSE(ShowInputBox(QStringLiteral("备注"), &text));
  // Cancel wipes the variable. Neither the 3 left by the first call nor the typed text survives,
  // so a caller must not expect its old value back.
  EXPECT_EQ(text, QString());
}

// Four calls leave three records, as the empty text shows nothing. For a toast the recorder's kind
// holds the seconds: 0 and -3 are both raised to 1, while 4 stays 4.
TEST(MessageBoxTest, ToastClampsSecondsAndIgnoresEmptyText) {
  RecordingPresenter rec;
  ShowToast(nullptr, QString(), "1", 5);
  ShowToast(nullptr, QStringLiteral("已保存"), "1", 0);
  ShowToast(nullptr, QStringLiteral("已保存"), "0", -3);
  ShowToast(nullptr, QStringLiteral("已保存"), "0", 4);
  ASSERT_EQ(rec.shown.size(), 3);
  EXPECT_EQ(rec.shown[0].kind, 1);
  EXPECT_EQ(rec.shown[1].kind, 1);
  EXPECT_EQ(rec.shown[2].kind, 4);
}

// Reporting by the workstation's mode; the working folder is a fresh one.
class MessageByModeTest : public ::testing::Test {
 protected:
  // Mode "1" writes into the current folder, so the folder is switched before the test body runs.
  // The folder and the toast seconds are shared by the whole process and are remembered for
  // TearDown.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    old_ = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    oldSeconds_ = Session().ToastSeconds;
  }
  // Leaves the temporary folder before dir_ is destroyed and removes it; some platforms refuse to
  // delete a folder that is still the current one.
  void TearDown() override {
    QDir::setCurrent(old_);
    Session().ToastSeconds = oldSeconds_;
  }
  // Gives bare file names sorted by name, not paths; callers add the folder with dir_.filePath.
  QStringList errorFiles() const {
    return QDir(dir_.path()).entryList({"error_*.txt"}, QDir::Files, QDir::Name);
  }
  // A file that cannot be opened yields a marker text instead of an empty string, so it cannot
  // pass for an empty file in a comparison.
  static QString read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<unreadable>");
  }

  QTemporaryDir dir_;
  QString old_;
  QString oldSeconds_;
  // Built with the fixture, so it is already recording when SetUp runs, and it stays in use until
  // a test sets another presenter.
  RecordingPresenter rec_;
};

// Mode "0" opens a box and "2" a toast; "3" and an empty mode show nothing. Four calls therefore
// leave two records, and none of them leaves a file.
TEST_F(MessageByModeTest, WarningBoxToastOrNothing) {
  Session().ToastSeconds = "0";
  ShowMessageByMode(QStringLiteral("医保接口未连接"), "0");
  ShowMessageByMode(QStringLiteral("医保接口未连接"), "2");
  ShowMessageByMode(QStringLiteral("医保接口未连接"), "3");
  ShowMessageByMode(QStringLiteral("医保接口未连接"), "");
  ASSERT_EQ(rec_.shown.size(), 2);
  EXPECT_EQ(rec_.shown[0].what, "box");
  EXPECT_EQ(rec_.shown[0].kind, BoxWarning);
  EXPECT_EQ(rec_.shown[1].what, "toast");
  EXPECT_EQ(rec_.shown[1].caption, "0");  // centred
  EXPECT_EQ(rec_.shown[1].kind, 1);       // 0 seconds count as 1
  EXPECT_TRUE(errorFiles().isEmpty());
}

// Both messages are normally written within the same second, so a name made of the time alone
// would not keep them apart.
TEST_F(MessageByModeTest, FileModeWritesOneFilePerMessage) {
  ShowMessageByMode(QStringLiteral("第一条"), "1");
  ShowMessageByMode(QStringLiteral("第二条"), "1");
  const QStringList files = errorFiles();
  ASSERT_EQ(files.size(), 2);
  QStringList texts;
  for (const QString& f : files) {
    EXPECT_TRUE(f.startsWith("error_"));
    // A lower bound and not an exact length: "error_", 14 digits and ".txt" make 24 characters,
    // and a name that had to avoid a taken one may be longer.
    EXPECT_GE(f.size(), int(QString("error_20261214083000.txt").size()));
    texts << read(dir_.filePath(f));
  }
  // Name order need not be message order, so both sides are sorted before they are compared.
  texts.sort();
  QStringList expected{QStringLiteral("第一条\n"), QStringLiteral("第二条\n")};
  expected.sort();
  EXPECT_EQ(texts, expected);
  EXPECT_TRUE(rec_.shown.isEmpty());
}

TEST_F(MessageByModeTest, TakenNameIsNotOverwritten) {
  // The files of this second and the next ones exist already: the new
  // message must go to a file of its own and leave them as they are.
  const QDateTime now = QDateTime::currentDateTime();
  QStringList taken;
  // Three names in a row, because the clock may move on between reading it here and writing the
  // message. From 08:30:00 the taken names end in 083000, 083001 and 083002.
  for (int s = 0; s < 3; ++s) {
    const QString name = "error_" + now.addSecs(s).toString("yyyyMMddHHmmss") + ".txt";
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("earlier\n");
    taken << name;
  }
  ShowMessageByMode(QStringLiteral("新的消息"), "1");
  const QStringList files = errorFiles();
  ASSERT_EQ(files.size(), 4);
  for (const QString& name : taken) EXPECT_EQ(read(dir_.filePath(name)), "earlier\n") << name.toStdString();
  int fresh = 0;
  for (const QString& f : files)
    if (!taken.contains(f)) {
      // The new file's name is not fixed by the rules, so it is found as the one that was not
      // there before.
      ++fresh;
      EXPECT_EQ(read(dir_.filePath(f)), QStringLiteral("新的消息\n"));
    }
  EXPECT_EQ(fresh, 1);
}

TEST_F(MessageByModeTest, ToastModeShowsTheNoticeOverTheMainWindow) {
  testing::ensureApplication();
  QtMessagePresenter qt;
  // Replaces the recorder by the real presenter, as this test looks at an actual window.
  SetMessagePresenter(&qt);
  QMainWindow main;
  main.setGeometry(100, 80, 1000, 700);
  main.show();
  Session().ToastSeconds = "3";
  ShowMessageByMode(QStringLiteral("请及时交押金"), "2");
  // The call names no parent; that the notice is found among main's children shows that the
  // presenter picked the main window itself.
  const auto notices = main.findChildren<TFrmMsgBox*>();
  ASSERT_EQ(notices.size(), 1);
  TFrmMsgBox* notice = notices.first();
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(notice->countdown(), 3);
  EXPECT_EQ(notice->mmo1->toPlainText(), QStringLiteral("请及时交押金"));
  EXPECT_EQ(notice->frameGeometry().center(), main.frameGeometry().center());
  notice->close();
  // The presenter is set by address and qt is a local of this test, so the recorder goes back in
  // before qt is destroyed.
  SetMessagePresenter(&rec_);
}

}  // namespace
}  // namespace his
