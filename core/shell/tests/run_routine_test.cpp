// The run routine: the single running copy, the login's end, the clean-up
// library and the plain main window's exit stamp.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <QLineEdit>

#include "core/base/crypto.h"
#include "core/login/login_dialog.h"
#include "core/login/password_dialogs.h"
#include "core/messages/messages.h"
#include "core/shell/main_services.h"
#include "core/shell/program_application.h"
#include "core/shell/run_routine.h"
#include "core/session/session_logs.h"
#include "core/session/single_instance.h"
#include "testing/login_test_support.h"

namespace his {
namespace {

class RunRoutineTest : public testing::LoginDbTest {
 protected:
  void SetUp() override {
    LoginDbTest::SetUp();
    // Test processes run side by side: each takes a lock of its own.
    SetSingleInstanceName(lockName());
  }
  void TearDown() override {
    SetSingleInstanceName(QString());
    LoginDbTest::TearDown();
  }
  static QString lockName() { return "Wardfold-test-" + QString::number(QCoreApplication::applicationPid()); }
};

// A database failure a form leaves unhandled in an event handler ends the
// operation, not the program: its open work is rolled back and the error
// dialog shows the database layer's line for the cashier; any other
// exception goes on as before.
TEST_P(RunRoutineTest, AnUnhandledDatabaseFailureEndsTheOperationNotTheProgram) {
  const QString before = db().scalar("select BMMC00 from BM_BMBM00 where BMBH00 = 101").toString();
  messages.clear();
  const bool handled = DeliverEndingFailedOperations([&]() -> bool {
    db().exec("update BM_BMBM00 set BMMC00 = '半截' where BMBH00 = 101");
    throw DbError(reconnectedText(), QString(), true);
  });
  EXPECT_TRUE(handled);
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(openSecondConnection("check")->scalar("select BMMC00 from BM_BMBM00 where BMBH00 = 101").toString(), before);
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "操作失败");
  EXPECT_EQ(messages.shown[0].text, QStringLiteral("系统操作失败!\r") + reconnectedText());
  EXPECT_THROW(DeliverEndingFailedOperations([]() -> bool { throw std::runtime_error("other"); }), std::runtime_error);
}

TEST_P(RunRoutineTest, SecondCopyIsRefusedUnlessSeveralAreAllowed) {
  SingleInstanceLock running(lockName());
  ASSERT_TRUE(running.tryLock());
  int calledToFront = 0;
  QObject::connect(&running, &SingleInstanceLock::activationRequested, [&] { ++calledToFront; });
  struct Case {
    const char* allowSeveral;
    bool refused;
  } cases[] = {{"N", true}, {"Y", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allowSeveral);
    messages.clear();
    ClearTerminateRequest();
    resetEventLoops();
    setLoginIni("OTHER", "SFDXTYX", c.allowSeveral);
    bool loginShown = false;
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      if (auto* d = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget())) {
        poll->stop();
        poll->deleteLater();
        loginShown = true;
        messages.yesNoAnswers = {true};
        d->btnExitClick();
      }
    });
    poll->start();
    calledToFront = 0;
    EXPECT_EQ(RunApplication(), 0);
    EXPECT_EQ(loginShown, !c.refused);
    // Only a refused copy calls the running one to the front.
    for (int i = 0; i < 20 && calledToFront == 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 25);
    EXPECT_EQ(calledToFront, c.refused ? 1 : 0);
    if (c.refused) {
      ASSERT_FALSE(messages.shown.isEmpty());
      EXPECT_EQ(messages.shown[0].text, "应用程序正在运行!");
      EXPECT_EQ(messages.shown[0].caption, "注意");
      delete poll;
    }
    EXPECT_FALSE(Session().LoginOK);
    // The run routine's data module closed the session's connection when it ended.
    auto check = openSecondConnection("run_checker");
    EXPECT_EQ(check->scalar("select count(*) from XT_XTRZ00").toInt(), 0);
  }
}

TEST_P(RunRoutineTest, PasswordAgeIsCheckedUnlessTheLoginWasAutomatic) {
  setParam("DLXTMMXQ", "90");
  db().exec("update BM_YGBM00 set MMQRRQ=null where YGBH00=1001");
  db().commit();
  setLoginIni("LOGIN", "AUTOUSER", "1001");
  setLoginIni("LOGIN", "AUTOPASS", EncodeStoredValue("AUTO", "Zysf@1001"));
  struct Case {
    const char* autoLogin;
    bool expiryShown;
    bool mainWindow;
  } cases[] = {{"Y", false, true}, {"N", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.autoLogin);
    ClearTerminateRequest();
    resetEventLoops();
    Session() = SessionState{};
    setLoginIni("LOGIN", "AUTOLOGIN", c.autoLogin);
    bool expiryShown = false;
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* login = qobject_cast<TfrmLogin*>(modal)) {
        if (login->edtUser->text().isEmpty()) {
          login->edtUser->setText("1001");
          login->edtPasswd->setText("Zysf@1001");
          login->edtPasswdExit();
        }
      } else if (auto* expiry = qobject_cast<TFrmConfirmpasswd*>(modal)) {
        expiryShown = true;
        expiry->close();
      }
    });
    poll->start();
    bool created = false;
    SetMainWindowFactory([&]() -> QWidget* {
      created = true;
      return nullptr;
    });
    int inboxChecks = 0, pollStarts = 0;
    const RunHooks savedHooks = StartupHooks();
    StartupHooks().checkSystemMessages = [&](const QString&) { ++inboxChecks; };
    StartupHooks().startMessagePolling = [&] { ++pollStarts; };
    EXPECT_EQ(RunApplication(), 0);
    StartupHooks() = savedHooks;
    delete poll;
    SetMainWindowFactory(nullptr);
    EXPECT_EQ(expiryShown, c.expiryShown);
    EXPECT_EQ(created, c.mainWindow);
    // An automatic login shows no inbox first, but its operator is polled too.
    if (c.mainWindow) {
      EXPECT_EQ(inboxChecks, 0);
      EXPECT_EQ(pollStarts, 1);
    }
    auto check = openSecondConnection("age_checker");
    // Left at the expiry dialog: the login row is closed again.
    EXPECT_EQ(check->scalar("select count(*) from XT_XTRZ00 where TCRQ00 is null").toInt() == 0, !c.mainWindow);
    check->commit();
    check.reset();
    db().exec("delete from XT_XTRZ00");
    db().commit();
  }
}

// After a log-in through the lock or log-out dialog the new operator's skin
// is applied, the pending messages are checked and the poll restarted.
TEST_P(RunRoutineTest, ReloginStepIsInstalled) {
  const MainServices savedServices = Services();
  const RunHooks savedHooks = StartupHooks();
  Services().afterRelogin = nullptr;
  QStringList steps;
  StartupHooks().loadSkin = [&] { steps << "skin"; };
  StartupHooks().checkSystemMessages = [&](const QString& code) { steps << "inbox " + code; };
  StartupHooks().startMessagePolling = [&] { steps << "poll"; };
  InstallMainServices();
  CallAfterRelogin();
  EXPECT_EQ(steps, (QStringList{"skin", "inbox 5", "poll"}));
  Services() = savedServices;
  StartupHooks() = savedHooks;
}

TEST_P(RunRoutineTest, PlainMainWindowShowsTheOperatorAndStampsTheExit) {
  loginAs1001();
  WriteLoginRecord();
  QWidget* w = CreatePlaceholderMainWindow();
  ASSERT_NE(w, nullptr);
  const QLabel* label = w->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->text().contains("王收费"));
  EXPECT_TRUE(label->text().contains("住院收费处"));
  w->close();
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
