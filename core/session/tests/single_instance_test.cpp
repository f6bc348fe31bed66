// One running copy per user: the lock, its refusal and the call to the front.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>

#include "core/session/single_instance.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

TEST(SingleInstanceLock, SecondCopyIsRefusedAndCallsTheFirstToTheFront) {
  testing::ensureApplication();
  const QString title = "Wardfold-test-" + QUuid::createUuid().toString(QUuid::Id128);
  SingleInstanceLock first(title);
  ASSERT_TRUE(first.tryLock());
  int calls = 0;
  QObject::connect(&first, &SingleInstanceLock::activationRequested, [&] { ++calls; });

  SingleInstanceLock second(title);
  EXPECT_FALSE(second.tryLock());
  EXPECT_FALSE(second.isLocked());
  QElapsedTimer t;
  t.start();
  while (calls == 0 && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(calls, 1);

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
