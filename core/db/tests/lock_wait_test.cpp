// Several connections on one database: waits that end, counters drawn by
// several workstations at once, and the session's own connection for
// autonomous procedures.
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "testing/db_fixture.h"
#include "testing/test_paths.h"

using namespace his;
using his::testing::DbTest;

namespace {

class LockWaitTest : public DbTest {
 protected:
  void SetUp() override {
    // Should a wait never end, the server ends the test's statements after a
    // minute rather than letting the test hang; the waits under test are
    // configured far shorter.
    qputenv("PGOPTIONS", "-c statement_timeout=60000");
    DbTest::SetUp();
  }
  void TearDown() override {
    DbTest::TearDown();
    qunsetenv("PGOPTIONS");
  }
  // Reconnects the session with the wait Login.INI configures.
  void reconnectWithLockWait(int seconds) {
    setLoginIni("MAIN", "LOCKWAIT", QString::number(seconds));
    db().connect(MainConnectionSettings());
  }
  static QString failureOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const DbError& e) {
      return e.text();
    }
    return {};
  }
  QString drawOn(Database& d) {
    StoredProc sp(d, "SP_XT_SEQ000");
    sp.set("P_NAME00", "ZYH000").exec();
    return sp.text("P_VALUE0");
  }
  qint64 counterValue() {
    auto other = openSecondConnection("counter_reader");
    return other->scalar("select VALUE0 from XT_SEQ000 where NAME00 = 'ZYH000'").toLongLong();
  }
};

TEST_P(LockWaitTest, AWaitForAnotherWorkstationEndsWithAClearMessage) {
  reconnectWithLockWait(1);
  // Another workstation's open work holds a row and the counter.
  auto holder = openSecondConnection("holder");
  holder->exec("update BM_BMBM00 set BMMC00 = 'held' where BMBH00 = 101");
  holder->exec("update XT_SEQ000 set CDDU00 = CDDU00 where NAME00 = 'ZYH000'");

  // The message names what was busy: on PostgreSQL the record (its key
  // where the transaction still runs, the table inside a procedure), on
  // SQLite the database, which one workstation writes at a time.
  const bool pg = engine() == Engine::PostgreSQL;
  const QString write = failureOf([&] { db().exec("update BM_BMBM00 set BMMC00 = 'mine' where BMBH00 = 101"); });
  EXPECT_TRUE(write.startsWith(lockWaitText(1000, pg ? QStringLiteral("BM_BMBM00中BMBH00=101的记录")
                                                     : QStringLiteral("数据库"))))
      << write.toStdString();
  const QString draw = failureOf([&] { drawOn(db()); });
  EXPECT_TRUE(draw.contains(lockWaitText(1000, pg ? QStringLiteral("XT_SEQ000中的记录") : QStringLiteral("数据库"))))
      << draw.toStdString();
  // The error dialog shows that line, not only that the operation failed.
  EXPECT_EQ(CutDbError(QStringLiteral("系统操作失败!"), write).summary,
            QStringLiteral("系统操作失败!\r") + write.section('\n', 0, 0));

  // Once the other one is done, the same work goes through.
  holder->rollback();
  EXPECT_FALSE(drawOn(db()).isEmpty());
  db().exec("update BM_BMBM00 set BMMC00 = 'mine' where BMBH00 = 101");
  db().exec("Commit");
  EXPECT_EQ(holder->scalar("select BMMC00 from BM_BMBM00 where BMBH00 = 101").toString(), "mine");
}

// The wait is named the same way whether the waiting statement opens the
// transaction or follows work of its own, and whether its text reaches the
// server for the first time or with its savepoint in the same text; the
// work before it stays.
TEST_P(LockWaitTest, AWaitIsNamedAndEarlierWorkKeptWhateverCameBefore) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "SQLite waits for the file, named in the test above";
  reconnectWithLockWait(1);
  auto holder = openSecondConnection("holder");
  holder->exec("update BM_BMBM00 set BMMC00 = 'held' where BMBH00 = 101");
  const QString named = lockWaitText(1000, QStringLiteral("BM_BMBM00中BMBH00=101的记录"));
  for (int round = 0; round < 2; ++round) {
    for (bool wroteFirst : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "round " << round << (wroteFirst ? ", after a write" : ", first"));
      if (wroteFirst) db().exec("update BM_BMBM00 set BMMC00 = 'mine' where BMBH00 = 102");
      const QString wait =
          failureOf([&] { db().exec("update BM_BMBM00 set BMMC00 = :n where BMBH00 = 101", {{":n", "mine"}}); });
      EXPECT_TRUE(wait.startsWith(named)) << wait.toStdString();
      EXPECT_EQ(db().scalar("select count(*) from BM_BMBM00 where BMBH00 = 102 and BMMC00 = 'mine'").toInt(),
                wroteFirst ? 1 : 0);
      db().exec("RollBack");
    }
  }
  holder->rollback();
}

// The configured wait is whole seconds from one to an hour; anything else is
// refused naming the key, never turned into some other wait.
TEST_P(LockWaitTest, TheConfiguredWaitIsWholeSecondsFromOneToAnHour) {
  const struct {
    const char* value;
    int ms;  // 0: refused
  } cases[] = {{"", 10000},   {"1", 1000}, {" 30 ", 30000}, {"3600", 3600000}, {"3601", 0},
               {"3000000", 0}, {"0", 0},    {"-5", 0},       {"abc", 0},         {"1.5", 0},
               {"99999999999999999999", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    setLoginIni("MAIN", "LOCKWAIT", c.value);
    if (c.ms > 0) {
      EXPECT_EQ(MainConnectionSettings().lockWaitMs, c.ms);
      continue;
    }
    const QString refusal = failureOf([] { MainConnectionSettings(); });
    EXPECT_TRUE(refusal.contains("LOCKWAIT") && refusal.contains(QString(c.value).trimmed()))
        << refusal.toStdString();
  }
  setLoginIni("MAIN", "LOCKWAIT", "");
  for (const char* type : {"ORACLE", "MSSQL", "SQLITE3"}) {
    setLoginIni("MAIN", "DBTYPE", type);
    const QString refusal = failureOf([] { MainConnectionSettings(); });
    EXPECT_TRUE(refusal.contains("DBTYPE") && refusal.contains(type)) << refusal.toStdString();
  }
  setLoginIni("MAIN", "DBTYPE", engineName(engine()).toLower());
  EXPECT_EQ(MainConnectionSettings().engine, engine());
}

TEST_P(LockWaitTest, ADrawNeverWaitsForItsOwnSession) {
  reconnectWithLockWait(30);
  const qint64 before = counterValue();
  // The session itself holds the counter's row, uncommitted.
  db().exec("update XT_SEQ000 set CDDU00 = CDDU00 where NAME00 = 'ZYH000'");
  if (engine() == Engine::PostgreSQL) {
    // The draw would run on the session's own second connection and wait for
    // this one: it is refused at once, and the session's work is untouched.
    const QString error = failureOf([&] { drawOn(db()); });
    EXPECT_TRUE(error.contains("本工作站尚未提交的操作")) << error.toStdString();
    EXPECT_FALSE(error.contains(lockWaitText(30000))) << error.toStdString();
    EXPECT_TRUE(db().inTransaction());
    db().exec("Commit");
    EXPECT_EQ(counterValue(), before);
  } else {
    // On SQLite the draw is part of the session's transaction.
    EXPECT_EQ(drawOn(db()).toLongLong(), before + 1);
    db().exec("Commit");
  }
  const qint64 drawn = drawOn(db()).toLongLong();
  db().exec("Commit");
  EXPECT_EQ(drawn, counterValue());
}

TEST_P(LockWaitTest, TheAutonomousConnectionEndsWithTheSessionAndNothingIsDrawnWithoutIt) {
  const QString autonomous = db().connectionName() + "_autonomous";
  const qint64 first = drawOn(db()).toLongLong();
  db().exec("Commit");
  EXPECT_EQ(QSqlDatabase::contains(autonomous), engine() == Engine::PostgreSQL);
  db().disconnect();
  EXPECT_FALSE(QSqlDatabase::contains(autonomous));
  const QString error = failureOf([&] { drawOn(db()); });
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QSqlDatabase::contains(autonomous));
  EXPECT_EQ(counterValue(), first);
}

// Several workstation processes drawing at once.
struct Draws {
  QStringList numbers;
  QStringList failures;
  int crashed = 0;
};

Draws runWorkers(const QString& programDir, const QString& mode, int processes, int each) {
  std::vector<std::unique_ptr<QProcess>> workers;
  for (int i = 0; i < processes; ++i) {
    auto p = std::make_unique<QProcess>();
    p->start(his::testing::DrawWorkerProgram(), {"--program-dir", programDir, mode, QString::number(each)});
    workers.push_back(std::move(p));
  }
  Draws d;
  for (auto& p : workers) {
    // A bound on a hung worker only; the outcome is what is checked.
    if (!p->waitForFinished(600000) || p->exitStatus() != QProcess::NormalExit) ++d.crashed;
    const QString err = QString::fromUtf8(p->readAllStandardError()).trimmed();
    if (!err.isEmpty()) d.failures << err;
    for (const QString& line : QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
      if (line.startsWith("FAIL")) d.failures << line;
      else d.numbers << line.trimmed();
    }
  }
  return d;
}

TEST_P(LockWaitTest, FourWorkstationsDrawTwoThousandNumbersWithoutFailureOrDuplicate) {
  const qint64 before = counterValue();
  const Draws d = runWorkers(programDir(), "counter", 4, 500);
  EXPECT_EQ(d.crashed, 0);
  EXPECT_TRUE(d.failures.isEmpty()) << d.failures.size() << " failures, first: " << d.failures.value(0).toStdString();
  EXPECT_EQ(d.numbers.size(), 2000);
  EXPECT_EQ(QSet<QString>(d.numbers.begin(), d.numbers.end()).size(), d.numbers.size());
  EXPECT_EQ(counterValue(), before + 2000);
}

TEST_P(LockWaitTest, ReadThenWriteTransactionsWaitForEachOtherAndSucceed) {
  db().exec("create table T_DRAW_COUNTER (ID integer primary key, N integer not null)");
  db().exec("create table T_DRAW_TAKEN (N integer primary key)");
  db().exec("insert into T_DRAW_COUNTER (ID, N) values (1, 0)");
  db().exec("Commit");
  const Draws d = runWorkers(programDir(), "rowlock", 4, 250);
  EXPECT_EQ(d.crashed, 0);
  EXPECT_TRUE(d.failures.isEmpty()) << d.failures.size() << " failures, first: " << d.failures.value(0).toStdString();
  EXPECT_EQ(d.numbers.size(), 1000);
  EXPECT_EQ(QSet<QString>(d.numbers.begin(), d.numbers.end()).size(), d.numbers.size());
  EXPECT_EQ(db().scalar("select N from T_DRAW_COUNTER where ID = 1").toInt(), 1000);
  EXPECT_EQ(db().scalar("select count(*) from T_DRAW_TAKEN").toInt(), 1000);
}

HIS_INSTANTIATE_DB_TEST(LockWaitTest);

}  // namespace
