// The idle lock counts one-second ticks without a key press or mouse
// movement; the ticks are driven by the test, so no time passes.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "core/login/idle_lock.h"
#include "core/shell/main_window.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

struct LockProbe {
  int locks = 0;
  bool shown = false;
  IdleLock lock{[this] { ++locks; }, [this] { return shown; }};
  void ticks(int n) {
    for (int i = 0; i < n; ++i) lock.tick();
  }
};

TEST(IdleLock, LocksOnTheFirstTickAfterTheConfiguredMinutes) {
  LockProbe p;
  p.lock.setAutoLockMinutes("1");
  p.ticks(61);
  EXPECT_EQ(p.locks, 0);
  p.ticks(1);
  EXPECT_EQ(p.locks, 1);
  EXPECT_FALSE(p.lock.timerEnabled());
  // Locked: the timer stays off until the next activity.
  p.ticks(200);
  EXPECT_EQ(p.locks, 1);
}

TEST(IdleLock, ActivityStartsTheCountAgain) {
  LockProbe p;
  p.lock.setAutoLockMinutes("1");
  p.ticks(50);
  p.lock.activity();
  p.ticks(61);
  EXPECT_EQ(p.locks, 0);
  p.ticks(1);
  EXPECT_EQ(p.locks, 1);
  p.lock.activity();
  EXPECT_TRUE(p.lock.timerEnabled());
  EXPECT_EQ(p.lock.idleSeconds(), 0);
}

TEST(IdleLock, NoSecondLockWhileTheDialogIsShown) {
  LockProbe p;
  p.lock.setAutoLockMinutes("1");
  p.ticks(62);
  ASSERT_EQ(p.locks, 1);
  // Activity inside the lock dialog enables the timer again; left alone for
  // a full period, the dialog on screen keeps a second one from opening.
  p.shown = true;
  p.lock.activity();
  p.ticks(200);
  EXPECT_EQ(p.locks, 1);
  p.shown = false;
  p.ticks(1);
  EXPECT_EQ(p.locks, 2);
}

TEST(IdleLock, SettingsThatAreNotAWholeNumberAboveZeroNeverLock) {
  for (const char* minutes : {"-1", "0", "", "abc", "1.5", " "}) {
    LockProbe p;
    p.lock.setAutoLockMinutes(QString::fromLatin1(minutes));
    p.ticks(100000);
    EXPECT_EQ(p.locks, 0) << minutes;
    EXPECT_FALSE(p.lock.lockOn()) << minutes;
  }
}

TEST(IdleLock, KeyAndMouseInputAnywhereResetTheCount) {
  testing::ensureApplication();
  LockProbe p;
  p.lock.setAutoLockMinutes("1");
  p.lock.installHook();
  QWidget other;  // any window of the program
  p.ticks(30);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QCoreApplication::sendEvent(&other, &key);
  EXPECT_EQ(p.lock.idleSeconds(), 0);
  p.ticks(30);
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&other, &move);
  EXPECT_EQ(p.lock.idleSeconds(), 0);
  // A key release or a click without movement is no activity.
  p.ticks(10);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
  QCoreApplication::sendEvent(&other, &release);
  EXPECT_EQ(p.lock.idleSeconds(), 10);
}

TEST(MainWindowFields, NthFieldAndIsNumeric) {
  struct Case {
    const char* text;
    int n;
    const char* field;
  } cases[] = {
      {",,,,,,,,,,,", 5, ""}, {"1,2,3,4,10", 5, "10"}, {"10", 5, "10"}, {"", 5, ""},
      {"a,b,c,d,e,f", 5, "e"}, {" 1,2,3,4,7, ", 5, "7"}, {"1,2,", 2, "2"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TfrmMain::NthField(QString::fromLatin1(c.text), ",", c.n), QString::fromLatin1(c.field)) << c.text;
  EXPECT_TRUE(TfrmMain::IsNumeric("10"));
  EXPECT_TRUE(TfrmMain::IsNumeric("1.5"));
  EXPECT_FALSE(TfrmMain::IsNumeric("-"));
  EXPECT_FALSE(TfrmMain::IsNumeric(""));
}

}  // namespace
}  // namespace his
