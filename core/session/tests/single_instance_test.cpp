// One running copy per user: the lock, its refusal and the call to the front.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>

#include "core/session/single_instance.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

// Lets the running copy's socket serve for a while; the number of calls to the front.
int callsWithin(int ms, const int& calls, int wanted) {
  QElapsedTimer t;
  t.start();
  while (calls < wanted && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return calls;
}

TEST(SingleInstanceLock, SecondCopyIsRefusedAndCallsTheFirstToTheFrontOnlyWhenAsked) {
  testing::ensureApplication();
  const QString title = "Wardfold-test-" + QUuid::createUuid().toString(QUuid::Id128);
  SingleInstanceLock first(title);
  ASSERT_TRUE(first.tryLock());
  int calls = 0;
  QObject::connect(&first, &SingleInstanceLock::activationRequested, [&] { ++calls; });

  SingleInstanceLock second(title);
  EXPECT_FALSE(second.tryLock());
  EXPECT_FALSE(second.isLocked());
  // A second copy that may run beside the first leaves the first alone.
  EXPECT_EQ(callsWithin(500, calls, 1), 0);
  EXPECT_TRUE(second.activateRunningCopy());
  EXPECT_EQ(callsWithin(5000, calls, 1), 1);

  first.release();
  SingleInstanceLock third(title);
  EXPECT_TRUE(third.tryLock());
}

TEST(SingleInstanceLock, OtherTitlesDoNotMeet) {
  testing::ensureApplication();
  SingleInstanceLock a("Wardfold-a-" + QUuid::createUuid().toString(QUuid::Id128));
  SingleInstanceLock b("Wardfold-b-" + QUuid::createUuid().toString(QUuid::Id128));
  EXPECT_TRUE(a.tryLock());
  EXPECT_TRUE(b.tryLock());
  EXPECT_NE(SingleInstanceLock::socketName("x"), SingleInstanceLock::socketName("y"));
}

}  // namespace
}  // namespace his
