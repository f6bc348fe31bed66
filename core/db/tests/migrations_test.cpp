/*
 * Drives the migration runner and the transaction guard against a real database, and the migration
 * file reader without one. The runner tests take the newest applied number from the connected
 * database and append their own migrations above or below it to the shipped list, so they keep
 * working as that list grows. Refused or failed runs are judged twice: by the error text, which
 * must name the culprit, and by the tables, which must not exist afterwards.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "core/db/migrations.h"
#include "core/db/transaction_guard.h"
#include "schema/schema.h"
#include "testing/db_fixture.h"

using namespace his;
using his::testing::DbTest;

namespace {

class MigrationRulesTest : public DbTest {};

// Turns a DbError into its text and gives an empty string when f ends normally. Another exception
// type passes through and fails the test, so an unexpected error can't be taken for a refusal.
QString failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const DbError& e) {
    return e.text();
  }
  return {};
}

TEST_P(MigrationRulesTest, OnlyNewerMigrationsRunAndEachOnce) {
  const int newest = currentMigration(db());
  const Migration next{newest + 1, "extra_table", "create table XT_TEST_EXTRA (A integer)"};
  EXPECT_EQ(applyMigrations(db(), schema::migrations(engine()) << next), newest + 1);
  EXPECT_TRUE(db().hasTable("XT_TEST_EXTRA"));
  // A second run finds nothing to do (the create would fail if it ran again).
  EXPECT_EQ(applyMigrations(db(), schema::migrations(engine()) << next), newest + 1);
}

// A number below the newest applied one can't simply be run late: the run must refuse it. The
// search walks down from newest - 1, so with 12 newest and 11 and 10 taken it settles on 9.
TEST_P(MigrationRulesTest, MigrationBelowTheNewestAppliedIsRefusedByName) {
  const int newest = currentMigration(db());
  ASSERT_GT(newest, 2);
  QList<Migration> all = schema::migrations(engine());
  // The highest number below the newest that no migration carries (the
  // numbers right below the newest are usually taken).
  int free = newest - 1;
  while (free > 0 && std::any_of(all.begin(), all.end(), [&](const Migration& m) { return m.number == free; })) --free;
  // The search stops at 0 when no gap exists; the test then ends here, as it has no number to slip
  // in.
  ASSERT_GT(free, 0);
  const Migration slipped{free, "slipped_in", "create table XT_TEST_SLIPPED (A integer)"};
  all << slipped;
  const QString text = failureOf([&] { applyMigrations(db(), all); });
  // The name in the message carries the number padded to four digits, so 9 is looked for as
  // "0009_slipped_in".
  EXPECT_TRUE(text.contains(QString::number(free).rightJustified(4, '0') + "_slipped_in")) << text.toStdString();
  EXPECT_FALSE(db().hasTable("XT_TEST_SLIPPED"));
}

TEST_P(MigrationRulesTest, TwoMigrationsOfOneNumberAreRefusedByName) {
  const int newest = currentMigration(db());
  const QList<Migration> twins{{newest + 1, "first", "create table XT_TEST_A (A integer)"},
                               {newest + 1, "second", "create table XT_TEST_B (A integer)"}};
  const QString text = failureOf([&] { applyMigrations(db(), schema::migrations(engine()) + twins); });
  EXPECT_TRUE(text.contains("_first") && text.contains("_second")) << text.toStdString();
  // The first twin alone would be a valid next migration, so its missing table shows that the
  // clash leaves neither applied.
  EXPECT_FALSE(db().hasTable("XT_TEST_A"));
  EXPECT_FALSE(db().hasTable("XT_TEST_B"));
}

TEST_P(MigrationRulesTest, FailedMigrationLeavesNothingAndNamesItsFile) {
  const int newest = currentMigration(db());
  // The first statement is valid and the second fails, so a table left behind would reveal a
  // half-applied migration.
  const Migration broken{newest + 1, "half_done",
                         "create table XT_TEST_HALF (A integer);\ninsert into NO_SUCH_TABLE values (1)"};
  const QString text = failureOf([&] { applyMigrations(db(), schema::migrations(engine()) << broken); });
  EXPECT_TRUE(text.contains("_half_done")) << text.toStdString();
  // The recorded number must stay put, since a migration counted as applied is not run again.
  EXPECT_EQ(currentMigration(db()), newest);
  // On PostgreSQL the create is rolled back with the rest; SQLite's DDL is
  // transactional too.
  EXPECT_FALSE(db().hasTable("XT_TEST_HALF"));
}

TEST_P(MigrationRulesTest, ReplacedViewIsReadThroughTheViewsBuiltOnIt) {
  const int newest = currentMigration(db());
  const QList<Migration> steps{
      {newest + 1, "view_first",
       "create table XT_TEST_V (A integer, B integer);\n"
       "insert into XT_TEST_V (A, B) values (1, 10);\n"
       "insert into XT_TEST_V (A, B) values (2, 20);\n"
       "create view XT_TEST_V1 as select A, B from XT_TEST_V;\n"
       "create view XT_TEST_V2 as select A, B from XT_TEST_V1"},
      // Same columns, another definition: the view built on it follows.
      {newest + 2, "view_replaced", "CREATE OR REPLACE VIEW XT_TEST_V1 as select A, B from XT_TEST_V where A > 1"}};
  EXPECT_EQ(applyMigrations(db(), schema::migrations(engine()) + steps), newest + 2);
  // The first definition shows two rows, (1, 10) and (2, 20). With A > 1 only the second remains,
  // so a count of 1 and a B of 20 prove that the outer view reads the new definition.
  EXPECT_EQ(db().scalar("select count(*) from XT_TEST_V2").toInt(), 1);
  EXPECT_EQ(db().scalar("select B from XT_TEST_V2").toInt(), 20);
}

class TransactionGuardTest : public DbTest {};

// Each guard lives in its own block, because the rollback happens when it goes out of scope; the
// next one then starts on a finished transaction.
TEST_P(TransactionGuardTest, RollsBackUnlessCommitted) {
  {
    TransactionGuard tx(db());
    db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('G1', 'left')");
  }
  {
    try {
      TransactionGuard tx(db());
      db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('G2', 'thrown')");
      throw std::runtime_error("refused");
    } catch (const std::runtime_error&) {
    }
  }
  {
    TransactionGuard tx(db());
    db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('G3', 'kept')");
    tx.commit();
  }
  // A second connection sees committed rows only, whereas the session's own would also show work
  // it still holds open.
  auto other = openSecondConnection("other");
  EXPECT_EQ(other->scalar("select count(*) from XT_YYXX00 where YYID00 in ('G1', 'G2')").toInt(), 0);
  EXPECT_EQ(other->scalar("select count(*) from XT_YYXX00 where YYID00 = 'G3'").toInt(), 1);
}

HIS_INSTANTIATE_DB_TEST(MigrationRulesTest);
HIS_INSTANTIATE_DB_TEST(TransactionGuardTest);

// Two files may share a number only when they also share the name, differing in the engine suffix.
TEST(MigrationFilesTest, FileNamesAndNumbersAreChecked) {
  struct Case {
    QList<std::pair<QString, QString>> files;
    const char* refusalNames;  // empty: accepted
  };
  const Case cases[] = {
      {{{"0001_core.sql", "a"}, {"0001_core.pg.sql", "b"}, {"0002_next.sql", "c"}}, ""},
      {{{"0001_core.sql", "a"}, {"0001_other.sql", "b"}}, "0001_other.sql"},
      {{{"0001_core.sql", "a"}, {"0001_other.sqlite.sql", "b"}}, "0001_other.sqlite.sql"},
      {{{"1_core.sql", "a"}}, "1_core.sql"},
      {{{"0003_core.txt.sql", "a"}}, "0003_core.txt.sql"},
  };
  for (const Case& c : cases) {
    QString text;
    try {
      schema::migrationsFromFiles(c.files, Engine::SQLite);
    } catch (const DbError& e) {
      text = e.text();
    }
    // The empty case needs its own branch: contains("") is true for any text, so an unexpected
    // refusal would pass.
    if (QString(c.refusalNames).isEmpty())
      EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    else
      EXPECT_TRUE(text.contains(c.refusalNames)) << c.refusalNames << " -> " << text.toStdString();
  }
  // The common file and the engine's own one become a single migration holding the text of both.
  const auto pg = schema::migrationsFromFiles({{"0001_core.sql", "a"}, {"0001_core.pg.sql", "b"}}, Engine::PostgreSQL);
  ASSERT_EQ(pg.size(), 1);
  EXPECT_TRUE(pg[0].sql.contains("a") && pg[0].sql.contains("b"));
}

}  // namespace
