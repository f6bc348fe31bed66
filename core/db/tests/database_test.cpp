/*
 * Drives a real database connection through SQL text, binds, savepoints, sequences, kept
 * statements and C++ stored procedures, and checks what the rows look like afterwards. The
 * parameterised tests share the fixture's connection and its seeded rows; where it matters that
 * work was committed, a second connection does the reading, because the writer sees its own
 * pending rows either way. Procedures registered here go into a static table that outlives the
 * test, so a reused name would replace the earlier body. Two plain suites at the end need no
 * database: one for decimal amounts, one for cutting a script into statements.
 */
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "core/db/migrations.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "testing/db_fixture.h"

using namespace his;
using his::testing::DbTest;

// Adds nothing to the fixture; it gives the suite the name that TEST_P and the instantiation
// further down must share.
class DatabaseTest : public DbTest {};

// Covers an insert and an update together, since undoing a changed row means restoring its old
// value, here the seeded name of department 101.
TEST_P(DatabaseTest, RollbackUndoesEveryUncommittedStatement) {
  db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('A1', 'one')");
  db().exec("update BM_BMBM00 set BMMC00 = 'changed' where BMBH00 = 101");
  // Sent as statement text in mixed case rather than through rollback(), so this spelling too has
  // to end the transaction.
  db().exec("RollBack");
  EXPECT_EQ(db().scalar("select count(*) from XT_YYXX00 where YYID00 = 'A1'").toInt(), 0);
  EXPECT_EQ(db().scalar("select BMMC00 from BM_BMBM00 where BMBH00 = 101").toString(), "住院收费处");
}

// PostgreSQL by itself rejects further statements after an error until a rollback, so the count
// after the failure would throw if the failed insert were not isolated from the rest.
TEST_P(DatabaseTest, FailedStatementLeavesTheTransactionUsable) {
  db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('A2', 'two')");
  EXPECT_THROW(db().exec("insert into NO_SUCH_TABLE values (1)"), DbError);
  // The earlier statement is still pending and the connection still works.
  EXPECT_EQ(db().scalar("select count(*) from XT_YYXX00 where YYID00 = 'A2'").toInt(), 1);
  db().exec("commit");
  // Only a second connection can prove the commit; the first one would count its own row even if
  // it were still pending.
  auto other = openSecondConnection("other");
  EXPECT_EQ(other->scalar("select count(*) from XT_YYXX00 where YYID00 = 'A2'").toInt(), 1);
}

TEST_P(DatabaseTest, UncommittedWorkIsInvisibleToAnotherWorkstation) {
  db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('A3', 'x')");
  auto other = openSecondConnection("other");
  // The reader has to get zero straight away: neither the pending row nor a wait for the writer's
  // transaction is acceptable.
  EXPECT_EQ(other->scalar("select count(*) from XT_YYXX00 where YYID00 = 'A3'").toInt(), 0);
  db().exec("Commit");
  other->exec("rollback");  // a new snapshot
  EXPECT_EQ(other->scalar("select count(*) from XT_YYXX00 where YYID00 = 'A3'").toInt(), 1);
}

TEST_P(DatabaseTest, BindsCarryQuotesLiterally) {
  // Pasted between quotes, this text would turn the inserted name into the expression '0' or
  // '1'='1'. As a bind it has to come back character for character.
  const QString evil = "0' or '1'='1";
  db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values (:id, :name)", {{":id", "Q1"}, {":name", evil}});
  EXPECT_EQ(db().scalar("select YYMC00 from XT_YYXX00 where YYID00 = :id", {{":id", "Q1"}}).toString(), evil);
  EXPECT_EQ(db().scalar("select count(*) from XT_YYXX00 where YYMC00 = :n", {{":n", "0' or '1'='1x"}}).toInt(), 0);
}

// Whatever a bound value holds reaches the column as it is: quotes, a
// backslash, what looks like a placeholder, a comment or a dollar quote, a
// line break; a null text is NULL, an empty one is not; a number bound where
// a text is compared is compared as text.
TEST_P(DatabaseTest, BoundValuesReachTheStatementAsTheyAre) {
  // V5 and V6 differ only in being null or empty, and V7 is the one value that is not text, so it
  // must be stored and compared as "12345".
  const struct {
    const char* id;
    QVariant value;
  } cases[] = {{"V1", QStringLiteral("O'Brien \\ 'x'")},
               {"V2", QStringLiteral(":lvYYID00 and :id")},
               {"V3", QStringLiteral("-- not a comment\n/* nor this */ $$ $a$")},
               {"V4", QStringLiteral("第一行\r\n第二行")},
               {"V5", QString()},
               {"V6", QStringLiteral("")},
               {"V7", 12345}};
  // The rows pile up in one transaction, but the values differ from one another, so looking a
  // value up finds just its own row. V5 finds none, because a comparison with NULL is not true in
  // SQL.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values (:id, :name)", {{":id", c.id}, {":name", c.value}});
    const QVariant back = db().scalar("select YYMC00 from XT_YYXX00 where YYID00 = :id", {{":id", c.id}});
    // A QVariant holding a null QString does not itself report null in Qt 6, so the string inside
    // is asked. V5 takes this branch; the empty V6 takes the other and must come back as not null.
    if (c.value.typeId() == QMetaType::QString && c.value.toString().isNull()) {
      EXPECT_TRUE(back.isNull());
    } else {
      EXPECT_FALSE(back.isNull());
      EXPECT_EQ(back.toString(), c.value.toString());
    }
    // The same value found by a comparison, a placeholder inside a quoted
    // text of the statement left alone.
    EXPECT_EQ(db().scalar("select count(*) from XT_YYXX00 where YYMC00 = :name and YYID00 <> ':name'",
                          {{":name", c.value}})
                  .toInt(),
              c.value.toString().isNull() ? 0 : 1);
  }
  // Nothing was committed in the loop, so this removes the rows of all the cases.
  db().rollback();
}

// A failed statement undoes itself only, also among savepoints the caller
// took: the statements before it stay, and going back to the caller's
// savepoint undoes what followed it, the failure included.
TEST_P(DatabaseTest, AFailedStatementAmongSavepointsUndoesOnlyItself) {
  db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('S1', 'before')");
  db().savepoint("caller");
  db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('S2', 'inside')");
  // Relies on YYID00 being unique: S2 is already there, so this insert fails after the caller's
  // savepoint was taken and must not disturb that savepoint.
  EXPECT_THROW(db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('S2', 'twice')"), DbError);
  db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('S3', 'after the failure')");
  // S1, S2 and S3 make three: the failure took away neither the first S2 nor the ability to add
  // S3.
  EXPECT_EQ(db().scalar("select count(*) from XT_YYXX00 where YYID00 in ('S1', 'S2', 'S3')").toInt(), 3);
  db().rollbackToSavepoint("caller");
  // Going back to "caller" drops S2 and S3, which came after it, and leaves S1, so the count falls
  // from 3 to 1.
  EXPECT_EQ(db().scalar("select count(*) from XT_YYXX00 where YYID00 in ('S1', 'S2', 'S3')").toInt(), 1);
  db().savepoint("again");
  db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('S4', 'kept')");
  // Releasing gives up the savepoint but keeps the work done since, so S4 is still there for the
  // commit.
  db().releaseSavepoint("again");
  // A failing query is tried as well as a failing insert; the commit that follows must still store
  // S1 and S4.
  EXPECT_THROW(db().scalar("select no_such_column from XT_YYXX00"), DbError);
  db().commit();
  auto other = openSecondConnection("other");
  EXPECT_EQ(other->scalar("select count(*) from XT_YYXX00 where YYID00 in ('S1', 'S4')").toInt(), 2);
  EXPECT_EQ(other->scalar("select count(*) from XT_YYXX00 where YYID00 in ('S2', 'S3')").toInt(), 0);
}

// Runs the same Oracle-flavoured calls on whichever engine is under test, so that statements using
// them need no variant per engine.
TEST_P(DatabaseTest, OracleStyleFunctions) {
  struct Case { const char* sql; const char* expected; };
  // NVL treats an empty text as null, as Oracle does, although binds keep the two apart. DECODE
  // without a matching pair or a default gives null, which the NVL around it turns into 'none'.
  // 2024 is a leap year, so two days after 28 February is 1 March. INSTR counts from 1, which puts
  // the first 'c' of 'abcabc' at 3.
  const Case cases[] = {
      {"select NVL(NULL, 'x') from DUAL", "x"},
      {"select NVL('', 'x') from DUAL", "x"},
      {"select NVL('a', 'x') from DUAL", "a"},
      {"select DECODE('2', '1', 'one', '2', 'two', 'other') from DUAL", "two"},
      {"select DECODE('9', '1', 'one', '2', 'two', 'other') from DUAL", "other"},
      {"select NVL(DECODE('9', '1', 'one'), 'none') from DUAL", "none"},
      {"select DECODE(2, 1, 10, 2, 20, 0) from DUAL", "20"},
      {"select LPAD('7', 3, '0') from DUAL", "007"},
      {"select RPAD('ab', 4) || '|' from DUAL", "ab  |"},
      {"select ADD_DAYS('20240228', 2) from DUAL", "20240301"},
      {"select DAYS_BETWEEN('20251231', '20260102') from DUAL", "2"},
      {"select INSTR('abcabc', 'c') from DUAL", "3"},
  };
  for (const Case& c : cases) EXPECT_EQ(db().scalar(c.sql).toString(), c.expected) << c.sql;
  // The clock differs from run to run, so only the length of the date and of the time is checked.
  EXPECT_EQ(db().scalar("select SERVER_DATE() from DUAL").toString().size(), 8);
  EXPECT_EQ(db().scalar("select length(SERVER_TIME()) from DUAL").toInt(), 8);
}

TEST_P(DatabaseTest, SelectReturnsEveryRow) {
  // The update leaves work pending, so the select below has to return all its rows in the middle
  // of a transaction.
  db().exec("update BM_BMBM00 set ZFPB00 = '0'");  // inside an open transaction
  QSqlQuery q = db().select("select BMBH00 from BM_BMBM00 where BMBH00 > :n order by BMBH00", {{":n", 0}});
  QStringList got;
  while (q.next()) got << q.value(0).toString();
  // These are the six seeded departments; a changed seed breaks this list and the count of 6 at
  // the end of the test.
  EXPECT_EQ(got.join(','), "101,102,201,202,301,302");
  // Rows written in the same transaction come back too.
  db().exec("create table T_ROWS (N integer)");
  for (int i = 1; i <= 3; ++i) db().exec("insert into T_ROWS (N) values (:n)", {{":n", i}});
  // The placeholder is in mixed case and begins with the same letter as a column name, yet must be
  // matched to its bind as a whole.
  QSqlQuery r = db().select("select N from T_ROWS where N > :lvN order by N", {{":lvN", 0}});
  QList<int> seen;
  while (r.next()) seen << r.value(0).toInt();
  EXPECT_EQ(seen, (QList<int>{1, 2, 3}));
  // A statement in between does not cut the result short.
  QSqlQuery a = db().select("select BMBH00 from BM_BMBM00 order by BMBH00");
  // Runs between opening the query and reading it, on the same table, so the result must not
  // depend on the connection staying idle.
  db().exec("update BM_BMBM00 set ZFPB00 = '0' where BMBH00 = 101");
  int n = 0;
  while (a.next()) ++n;
  EXPECT_EQ(n, 6);
}

TEST_P(DatabaseTest, SequencesCountUp) {
  const qint64 a = db().nextVal("SQ_XT_ERROR0_E_ID00");
  // The lower-case spelling must reach the same sequence; a counter of its own would not continue
  // at a + 1.
  const qint64 b = db().nextVal("sq_xt_error0_e_id00");
  EXPECT_EQ(b, a + 1);
  EXPECT_THROW(db().nextVal("SQ_NOT_THERE"), DbError);
}

// Numbers taken in one step serve nextVal, in order, for the transaction
// that took them only: after a rollback (which gives them back to the
// sequence on SQLite) or a commit, nextVal goes to the sequence again.
TEST_P(DatabaseTest, ReservedSequenceNumbersServeTheirTransactionOnly) {
  const QString seq = "SQ_XT_ERROR0_E_ID00";
  const qint64 before = db().nextVal(seq);
  // If before is 10, the block is 11, 12 and 13; three calls use it up and the fourth goes to the
  // sequence for 14.
  db().reserveVals(seq, 3);
  const qint64 a = db().nextVal(seq), b = db().nextVal("sq_xt_error0_e_id00"), c = db().nextVal(seq);
  EXPECT_EQ(a, before + 1);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, b + 1);
  EXPECT_EQ(db().nextVal(seq), c + 1) << "the block used up, the sequence goes on beyond it";

  db().reserveVals(seq, 3);
  db().nextVal(seq);
  // Two of the three reserved numbers are still unused here; the rollback must drop them from the
  // connection as well.
  db().rollback();
  std::vector<qint64> after;
  for (int i = 0; i < 3; ++i) after.push_back(db().nextVal(seq));
  // Only rising order is checked, not exact values, because after a rollback the engines may
  // continue from different points.
  EXPECT_TRUE(after[0] < after[1] && after[1] < after[2]) << after[0] << " " << after[1] << " " << after[2];

  db().reserveVals(seq, 3);
  const qint64 first = db().nextVal(seq);
  db().commit();
  // If first is 20, the block was 20 to 22, so a number above 22 shows that 21 and 22 were dropped
  // at the commit.
  EXPECT_GT(db().nextVal(seq), first + 2) << "numbers left at the commit are not handed out later";
  EXPECT_THROW(db().reserveVals("SQ_NOT_THERE", 2), DbError);
}

// A statement kept prepared runs again with new binds, after a failure of
// its own, after a rollback and after a failed procedure; a kept select
// leaves no read open behind it.
TEST_P(DatabaseTest, KeptStatementsRunAgainAndAgain) {
  const QString insert = "insert into XT_YYXX00 (YYID00, YYMC00) values (:id, :name)";
  const QString read = "select YYMC00, count(*) over () from XT_YYXX00 where YYID00 = :id";
  db().execKept(insert, {{":id", "K1"}, {":name", "one"}});
  db().execKept(insert, {{":id", "K2"}, {":name", "two"}});
  EXPECT_EQ(db().firstRowKept(read, {{":id", "K2"}}).value(0).toString(), "two");
  // No matching row gives an empty list rather than an error, so callers can test for it with
  // isEmpty().
  EXPECT_TRUE(db().firstRowKept(read, {{":id", "K9"}}).isEmpty());
  // K1 exists, so the kept insert fails here; the K3 insert after it shows that the same prepared
  // statement can still be used.
  EXPECT_THROW(db().execKept(insert, {{":id", "K1"}, {":name", "again"}}), DbError);
  db().execKept(insert, {{":id", "K3"}, {":name", "three"}});
  db().rollback();
  db().execKept(insert, {{":id", "K4"}, {":name", "four"}});
  // The body runs the same insert text as above, so a statement already kept is used again inside
  // a procedure frame. The procedure takes no commit flag, so exec() leaves the commit to the
  // test.
  procs::registerProcedure({"SP_TEST_KEPT", [](ProcCall& c) {
                              c.db().execKept("insert into XT_YYXX00 (YYID00, YYMC00) values (:id, :name)",
                                              {{":id", c.text("AS_YYID00")}, {":name", "proc"}});
                            }});
  StoredProc dup(db(), "SP_TEST_KEPT");
  dup.set("AS_YYID00", "K4");
  // K4 is pending from before the call, so the insert clashes. runFramed leaves the frame without
  // keeping its work and rethrows, while the caller's own K4 stays.
  EXPECT_THROW(dup.exec(), DbError);
  StoredProc fresh(db(), "SP_TEST_KEPT");
  fresh.set("AS_YYID00", "K5").exec();
  db().commit();
  // K4 and K5 remain: K1 to K3 went with the rollback, and the failed call added nothing.
  EXPECT_EQ(db().scalar("select count(*) from XT_YYXX00 where YYID00 like 'K%'").toInt(), 2);

  EXPECT_EQ(db().firstRowKept(read, {{":id", "K5"}}).value(0).toString(), "proc");
  auto other = openSecondConnection("other");
  // A read left open by the kept select could hold up this write or pin the first connection to an
  // old snapshot; seeing 'changed' below rules out both.
  other->exec("update XT_YYXX00 set YYMC00 = 'changed' where YYID00 = 'K5'");
  other->commit();
  EXPECT_EQ(db().scalar("select YYMC00 from XT_YYXX00 where YYID00 = 'K5'").toString(), "changed");
}

// A kept statement prepared ahead runs as its first run would have: the same
// rows, the same refusal of a text too wide. Preparing writes nothing, takes
// no lock another workstation waits for and leaves no transaction open;
// preparing twice is the same as once. On PostgreSQL the later run is one
// round trip that runs the statement prepared ahead by its name (the
// session's prepared statements do not grow).
TEST_P(DatabaseTest, AKeptStatementPreparedAheadRunsAsItsFirstRunWould) {
  db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('P0', 'zero')");
  db().commit();
  const bool pg = engine() == Engine::PostgreSQL;
  // The view lists the prepared statements of the current session only. The rollback ends the
  // transaction the count may have opened, so call this only when no work is pending.
  const auto preparedOnServer = [&] {
    const int n = db().scalar("select count(*) from pg_prepared_statements").toInt();
    db().rollback();
    return n;
  };
  const QString insert = "insert into XT_YYXX00 (YYID00, YYMC00) values (:id, :name)";
  struct Case {
    const char* what;
    QString sql;
    Binds binds;
    bool select;
    QString row;      // a select's first value; empty for no row
    QString refusal;  // empty: runs
  };
  // The order matters when the cases run: the locking select finds "one" only because the first
  // case inserted P1 in the same transaction, and the update of P0 comes after the select that
  // expects "zero".
  const Case cases[] = {
      {"insert", insert, {{":id", "P1"}, {":name", "one"}}, false, {}, {}},
      {"insert of a text too wide", insert, {{":id", "P2"}, {":name", QString(101, 'x')}}, false, {},
       tooLongText("YYMC00", 100, 101)},
      {"select", "select YYMC00 from XT_YYXX00 where YYID00 = :id", {{":id", "P0"}}, true, "zero", {}},
      {"select for update", "select YYMC00 from XT_YYXX00 where YYID00 = :id for update", {{":id", "P1"}}, true,
       "one", {}},
      {"update", "update XT_YYXX00 set YYMC00 = :name where YYID00 = :id", {{":id", "P0"}, {":name", "changed"}},
       false, {}, {}},
  };
  // The view exists on PostgreSQL only, so the other engine must not run the query.
  const int before = pg ? preparedOnServer() : 0;
  for (const Case& c : cases) {
    db().prepareKept(c.sql);
    db().prepareKept(c.sql);
  }
  EXPECT_FALSE(db().inTransaction());
  const int prepared = pg ? preparedOnServer() : 0;
  if (pg) EXPECT_EQ(prepared - before, 4);  // the two inserts are one statement
  auto other = openSecondConnection("other");
  // This write would wait or fail if preparing the insert, the update or the locking select had
  // left a lock behind.
  other->exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('P9', 'other')");
  other->commit();
  // P0 and P9 make two; a P1 here would mean that preparing had run the insert.
  EXPECT_EQ(other->scalar("select count(*) from XT_YYXX00 where YYID00 like 'P%'").toInt(), 2);
  EXPECT_EQ(other->scalar("select YYMC00 from XT_YYXX00 where YYID00 = 'P0'").toString(), "zero");
  other->rollback();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const quint64 trips = db().roundTrips();
    try {
      if (c.select) {
        const QVariantList row = db().firstRowKept(c.sql, c.binds);
        EXPECT_EQ(row.value(0).toString(), c.row);
      } else {
        db().execKept(c.sql, c.binds);
      }
      EXPECT_TRUE(c.refusal.isEmpty()) << "ran";
    } catch (const DbError& e) {
      EXPECT_EQ(e.text(), c.refusal);
    }
    // A run costs one trip. The text of 101 characters costs none, which shows that its width is
    // checked before anything is sent.
    if (pg) EXPECT_EQ(db().roundTrips() - trips, c.refusal.isEmpty() ? 1u : 0u);
  }
  db().commit();
  if (pg) EXPECT_EQ(preparedOnServer(), prepared);
  EXPECT_EQ(db().scalar("select YYMC00 from XT_YYXX00 where YYID00 = 'P0'").toString(), "changed");
  // P0, P1 and P9 make three, as P2 was refused.
  EXPECT_EQ(db().scalar("select count(*) from XT_YYXX00 where YYID00 like 'P%'").toInt(), 3);

  // A text that cannot be prepared is refused as its run would be, and a
  // transaction holding work goes on whole.
  db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('P3', 'kept')");
  EXPECT_THROW(db().prepareKept("select NO_SUCH_COLUMN from XT_YYXX00"), DbError);
  // Two statements in one text cannot be kept as one, so the whole text is refused.
  EXPECT_THROW(db().prepareKept("select 1 from DUAL; select 2 from DUAL"), DbError);
  EXPECT_TRUE(db().inTransaction());
  db().commit();
  EXPECT_EQ(other->scalar("select count(*) from XT_YYXX00 where YYID00 = 'P3'").toInt(), 1);
}

// A value kept with the connection lives as long as it: the same one while
// the connection stays open, through commits and rollbacks, one of its own
// for each type and each connection, and a fresh one once the connection
// is opened again (it may now reach another database).
TEST_P(DatabaseTest, AValueKeptWithTheConnectionGoesWithIt) {
  // Count and Other have the same layout on purpose: the values must be told apart by type, not by
  // shape.
  struct Count {
    int n = 0;
  };
  struct Other {
    int n = 0;
  };
  db().keptWithConnection<Count>().n = 7;
  db().keptWithConnection<Other>().n = 9;
  db().exec("update XT_YYXX00 set YYMC00 = YYMC00 where 1 = 0");
  db().rollback();
  db().commit();
  // Neither the rollback nor the commit may reset the value; only opening the connection again
  // does, as checked at the end.
  EXPECT_EQ(db().keptWithConnection<Count>().n, 7);
  EXPECT_EQ(db().keptWithConnection<Other>().n, 9);
  auto other = openSecondConnection("kept_other");
  EXPECT_EQ(other->keptWithConnection<Count>().n, 0);
  const ConnectionSettings settings = db().settings();
  db().connect(settings);
  EXPECT_EQ(db().keptWithConnection<Count>().n, 0);
  EXPECT_EQ(db().keptWithConnection<Other>().n, 0);
}

TEST_P(DatabaseTest, ATextTooLongForItsColumnOrHoldingANulIsRefusedAlikeOnBothEngines) {
  db().exec("create table T_WIDTH (ID0000 integer, CODE00 varchar(4), NAME00 varchar(40), NOTE00 text)");
  db().commit();
  const QString insert = "insert into T_WIDTH (ID0000, CODE00, NAME00, NOTE00) values (:id, :code, :name, :note)";
  // The alias on the assigned column is Oracle style, which PostgreSQL does not accept in SET. The
  // value also sits inside NVL, so the width check has to trace :name through the call to NAME00.
  const QString update = "update T_WIDTH a set a.NAME00 = NVL(:name, a.NAME00), NOTE00 = :note where ID0000 = :id";
  const QString insertSelect =
      "insert into T_WIDTH (ID0000, CODE00, NAME00, NOTE00) select :id, trim(:code), :name, :note from DUAL";
  // Joined piece by piece because a plain literal would end at the NUL; the result has four
  // characters, the third being the NUL.
  const QString nul = QStringLiteral("ab") + QChar(0) + "c";
  struct Case {
    const char* what;
    QString sql;
    QString code, name, note;
    QString refusal;  // empty: stored
    bool kept = false;
  };
  // Forty Chinese characters take 120 bytes in UTF-8 but fit a width of 40, so widths count
  // characters, not bytes.
  const QString okName(40, QChar(0x59D3));
  // The refusal names the column, its width and the length given. "ABCD" with two trailing blanks
  // fits a width of 4, because blanks beyond the width do not count. Four emoji fit as well: they
  // are four characters, although QString holds them as eight units.
  const Case cases[] = {
      {"fits", insert, "ABCD", okName, QString(5000, 'x'), {}},
      {"code too long", insert, "ABCDE", "n", "", tooLongText("CODE00", 4, 5)},
      {"a name of 5000 characters", insert, "A", QString(5000, 'x'), "", tooLongText("NAME00", 40, 5000)},
      {"one character over", insert, "A", okName + QChar(0x59D3), "", tooLongText("NAME00", 40, 41)},
      {"blanks beyond the width", insert, "ABCD  ", "n", "", {}},
      {"characters outside the basic plane", insert, QString::fromUtf8("😀😀😀😀"), "n", "", {}},
      {"kept statement", insert, "ABCDE", "n", "", tooLongText("CODE00", 4, 5), true},
      {"update of an aliased column", update, {}, QString(41, 'y'), "", tooLongText("NAME00", 40, 41)},
      {"NUL in a column", insert, "A", nul, "", nulCharacterText("NAME00")},
      {"insert of a select", insertSelect, "A", QString(41, 'y'), "", tooLongText("NAME00", 40, 41)},
      {"trimmed code of a select", insertSelect, "ABCDE", "n", "", tooLongText("CODE00", 4, 5)},
      {"NUL in a text column without width", update, {}, "n", nul, nulCharacterText("NOTE00")},
  };
  int id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++id;
    // Gives the update cases a row to aim at, with an empty name: the eighth case updates row
    // 1008, while an insert case writes its own small id. It is committed at once so that the
    // rollback after a refusal does not remove it.
    db().exec("insert into T_WIDTH (ID0000) values (:id)", {{":id", 1000 + id}});
    db().commit();
    Binds binds{{":id", c.sql == update ? 1000 + id : id}, {":name", c.name}, {":note", c.note}};
    // The update has no :code placeholder, so the bind is added only for the two inserts.
    if (c.sql != update) binds.push_back({":code", c.code});
    try {
      c.kept ? db().execKept(c.sql, binds) : db().exec(c.sql, binds);
      db().commit();
      EXPECT_TRUE(c.refusal.isEmpty()) << "stored";
    } catch (const DbError& e) {
      db().rollback();
      EXPECT_EQ(e.text(), c.refusal);
    }
    // The name is part of the test because the row for an update exists from the start; counting
    // by id alone would give 1 even after a refusal.
    const int stored = db().scalar("select count(*) from T_WIDTH where ID0000 = :id and NAME00 is not null",
                                   {{":id", c.sql == update ? 1000 + id : id}}).toInt();
    EXPECT_EQ(stored, c.refusal.isEmpty() ? 1 : 0);
  }
  // A NUL is refused in a condition too, before it reaches either engine.
  EXPECT_THROW(db().scalar("select count(*) from T_WIDTH where NAME00 = :n", {{":n", nul}}), DbError);
}

// 0.01 has no exact binary form, so ten thousand of them added as doubles can drift; 10000 times
// one cent must be exactly 100.00.
TEST_P(DatabaseTest, MoneyIsExactOnBothEngines) {
  db().exec("create table T_MONEY (JE0000 numeric(14,2))");
  QSqlQuery ins(db().qdb());
  for (int i = 0; i < 10000; ++i)
    db().exec("insert into T_MONEY (JE0000) values (:je)", {{":je", Money::fromCents(1).toVariant()}});
  db().commit();
  const Money sum = Money::fromVariant(db().scalar("select sum(JE0000) from T_MONEY"));
  EXPECT_EQ(sum, Money::fromCents(10000));
  EXPECT_EQ(sum.toString(2), "100.00");
}

TEST_P(DatabaseTest, ProcedureFailureUndoesOnlyItsOwnStatements) {
  procs::registerProcedure({"SP_TEST_HALF", [](ProcCall& c) {
                              c.db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('P1', 'in proc')");
                              // Not a DbError on purpose: runFramed turns other standard
                              // exceptions into one through procedureError, after undoing the
                              // insert of P1.
                              throw std::runtime_error("boom");
                            }});
  db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('P0', 'before')");
  StoredProc sp(db(), "SP_TEST_HALF");
  EXPECT_THROW(sp.exec(), DbError);
  EXPECT_EQ(db().scalar("select count(*) from XT_YYXX00 where YYID00 = 'P1'").toInt(), 0);
  EXPECT_EQ(db().scalar("select count(*) from XT_YYXX00 where YYID00 = 'P0'").toInt(), 1);
  // P0 can still be rolled back, so the failed call neither committed nor ended the caller's
  // transaction.
  db().exec("ROLLBACK");
  EXPECT_EQ(db().scalar("select count(*) from XT_YYXX00 where YYID00 = 'P0'").toInt(), 0);
}

TEST_P(DatabaseTest, CommitFlagNLeavesTheCommitToTheCaller) {
  // The trailing true sets takesCommitFlag; without it exec() would not commit, whatever AS_COMMIT
  // says.
  procs::registerProcedure({"SP_TEST_WRITE", [](ProcCall& c) {
                              c.db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values (:id, 'p')",
                                          {{":id", c.text("AS_YYID00")}});
                            }, true});
  StoredProc n(db(), "SP_TEST_WRITE");
  n.set("AS_YYID00", "N1").set("AS_COMMIT", "N").exec();
  EXPECT_TRUE(n.succeeded());
  db().exec("RollBack");
  EXPECT_EQ(db().scalar("select count(*) from XT_YYXX00 where YYID00 = 'N1'").toInt(), 0);

  StoredProc y(db(), "SP_TEST_WRITE");
  // With no AS_COMMIT the flag reads as empty text, which is not "N", so exec() commits and the
  // rollback below finds nothing to undo.
  y.set("AS_YYID00", "Y1").exec();
  db().exec("RollBack");
  EXPECT_EQ(db().scalar("select count(*) from XT_YYXX00 where YYID00 = 'Y1'").toInt(), 1);
}

TEST_P(DatabaseTest, UnknownProcedureIsAnError) {
  StoredProc sp(db(), "SP_NOT_THERE");
  // The lookup fails before a frame is opened, so there is nothing to undo.
  EXPECT_THROW(sp.exec(), DbError);
}

TEST_P(DatabaseTest, SchemaKnowsItsTablesAndColumns) {
  // Table and column names are asked for in either case, so the lookup must not depend on how a
  // caller spells them.
  EXPECT_TRUE(db().hasTable("xt_yyxt00"));
  EXPECT_TRUE(db().hasColumn("XT_YYXT00", "mmxsf0"));
  EXPECT_FALSE(db().hasColumn("XT_YYXT00", "NOPE00"));
  EXPECT_FALSE(db().hasTable("NOPE"));
}

// The TEST_P bodies above run only through this line, which supplies their parameters.
HIS_INSTANTIATE_DB_TEST(DatabaseTest);

TEST(MoneyTest, ParsesRoundsAndFormats) {
  struct Case { const char* in; const char* two; };
  // Halves round away from zero: 0.005 gives 0.01 and -0.005 gives -0.01. Commas are skipped
  // wherever they stand, so ",-3." reads as -3, and outer blanks are dropped.
  const Case cases[] = {{"0.005", "0.01"}, {"-0.005", "-0.01"}, {"1,234.5", "1234.50"},
                        {"2.675", "2.68"}, {"0", "0.00"}, {"-12.3449", "-12.34"}, {".5", "0.50"},
                        {" +1,000.25 ", "1000.25"}, {",-3.", "-3.00"}, {"12345678901234", "12345678901234.00"},
                        {"0.99995", "1.00"}};
  for (const Case& c : cases) {
    const auto m = Money::parse(c.in);
    ASSERT_TRUE(m.has_value()) << c.in;
    EXPECT_EQ(m->toString(2), c.two) << c.in;
  }
  // At least one digit is needed, so a lone sign, point or comma is refused. So are inner blanks,
  // exponents, digits other than 0 to 9, and fifteen whole digits, where fourteen still pass.
  for (const char* bad : {"", "abc", "1.2.3", "--1", "1e5", "-", ".", ",", "+-1", "1 000", "123456789012345", "١"})
    EXPECT_FALSE(Money::parse(bad).has_value()) << bad;
  // The double nearest to 2.675 lies slightly below it, so rounding its exact binary value would
  // give 2.67; the conversion has to recover the decimal first.
  EXPECT_EQ(Money::fromDouble(2.675).toString(2), "2.68");
  EXPECT_EQ((Money::fromCents(10) * 3).toString(2), "0.30");
  // An amount times a ratio, exact beyond what a double carries.
  struct Product { const char* a; const char* b; const char* four; };
  // Products are rounded to four places, halves away from zero: 0.0001 times 0.5 is 0.00005 and
  // becomes 0.0001, while 33.3333 times 0.0003 is 0.00999999 and becomes 0.0100.
  const Product products[] = {{"99999999.99", "0.15", "14999999.9985"}, {"0.0001", "0.5", "0.0001"},
                              {"-0.0001", "0.5", "-0.0001"}, {"120", "0.2", "24.0000"}, {"33.3333", "0.0003", "0.0100"}};
  for (const Product& p : products)
    EXPECT_EQ(Money::parse(p.a)->times(*Money::parse(p.b)).toString(4), p.four) << p.a << " * " << p.b;
}

// A semicolon ends a statement only outside quotes, dollar-quoted bodies and begin ... end blocks;
// cutting at the inner ones would send broken fragments to the engine.
TEST(SqlSplitTest, KeepsBodiesAndQuotesWhole) {
  const QStringList s = splitSqlStatements(
      "-- comment\ncreate table a (x int);\ninsert into a values (';');\n"
      "create function f() returns int language sql as $$ select 1; $$;\n"
      "create trigger t after insert on a begin update a set x = 1; end;\n");
  // Table, insert, function and trigger make four; a plain cut at semicolons would give more.
  ASSERT_EQ(s.size(), 4);
  EXPECT_EQ(s[1], "insert into a values (';')");
  EXPECT_TRUE(s[2].contains("select 1;"));
  // The semicolon after "end" is a separator and is dropped, while the one inside the trigger body
  // stays.
  EXPECT_TRUE(s[3].endsWith("end"));
}
