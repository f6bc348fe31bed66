// The run routine: the single running copy, the login's end, the clean-up
// library and the plain main window's exit stamp.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include "core/login_dialog.h"
#include "core/messages.h"
#include "core/run_routine.h"
#include "core/session_logs.h"
#include "core/single_instance.h"
#include "core/tests/login_test_support.h"

namespace his {
namespace {

class RunRoutineTest : public testing::LoginDbTest {};

TEST_P(RunRoutineTest, SecondCopyIsRefusedUnlessSeveralAreAllowed) {
  // The test holds the lock itself and so plays the first copy; RunApplication() below is the
  // second.
  SingleInstanceLock running(AppTitle());
  if (!running.tryLock()) GTEST_SKIP() << "a copy of the program runs on this machine";
  // "N" must end in the warning without a login dialog, "Y" must get as far as the dialog.
  struct Case {
    const char* allowSeveral;
    bool refused;
  } cases[] = {{"N", true}, {"Y", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allowSeveral);
    messages.clear();
    ClearTerminateRequest();
    setLoginIni("OTHER", "SFDXTYX", c.allowSeveral);
    bool loginShown = false;
    // RunApplication() does not return while the modal login dialog is open, so a timer running in
    // the dialog's own event loop has to find it and press the exit button.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      if (auto* d = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget())) {
        poll->stop();
        // The timer is inside its own signal here, so it may only be deleted later.
        poll->deleteLater();
        loginShown = true;
        // Set before the click, so that a question raised by it already finds its answer.
        messages.yesNoAnswers = {true};
        d->btnExitClick();
      }
    });
    poll->start();
    EXPECT_EQ(RunApplication(), 0);
    EXPECT_EQ(loginShown, !c.refused);
    if (c.refused) {
      ASSERT_FALSE(messages.shown.isEmpty());
      EXPECT_EQ(messages.shown[0].text, "应用程序正在运行!");
      EXPECT_EQ(messages.shown[0].caption, "注意");
      // No dialog came up to stop the timer, so it is still running and belongs to the test.
      delete poll;
    }
    EXPECT_FALSE(Session().LoginOK);
    // The run routine's data module closed the session's connection when it ended.
    auto check = openSecondConnection("run_checker");
    // Neither the refused start nor the abandoned login may leave a log-in record.
    EXPECT_EQ(check->scalar("select count(*) from XT_XTRZ00").toInt(), 0);
  }
}

TEST_P(RunRoutineTest, PlainMainWindowShowsTheOperatorAndStampsTheExit) {
  loginAs1001();
  // The exit stamp goes into the row of this log-in's serial, so the row has to exist before the
  // window closes.
  WriteLoginRecord();
  QWidget* w = CreatePlaceholderMainWindow();
  ASSERT_NE(w, nullptr);
  const QLabel* label = w->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->text().contains("王收费"));
  EXPECT_TRUE(label->text().contains("住院收费处"));
  w->close();
  // Lets events posted by the close run before the stamp is looked up.
  QCoreApplication::processEvents();
  EXPECT_FALSE(db().scalar("select TCRQ00 from XT_XTRZ00 where LSH000=:l", {{":l", Session().LoginSerial}})
                   .toString()
                   .isEmpty());
}

TEST_P(RunRoutineTest, WithoutTheCleanUpLibraryNothingIsCalled) {
  EXPECT_FALSE(EraseEngineTempFiles(programDir(), "*.DB;*.MB"));
}

HIS_INSTANTIATE_DB_TEST(RunRoutineTest);

}  // namespace
}  // namespace his
