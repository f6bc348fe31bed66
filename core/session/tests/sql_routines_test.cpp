// The shared SQL routines and the date, text and clock helpers.
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <stdexcept>

#include "core/db/stored_proc.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"
#include "testing/db_fixture.h"

using namespace his;
using his::testing::DbTest;

namespace {

// ---- helpers without a database ----

TEST(DateText, NormalizeAndValidate) {
  // An empty normalized text means that the input is refused.
  struct Case {
    const char* mask;
    const char* text;
    const char* normalized;
  };
  // Parts are padded to the mask's width, so 2026.2.3 becomes 2026.02.03. The result must be a
  // real date or time: 30 February, month 13 and 24:00:00 give an empty text, and so does a time
  // left over after the date. Without separators the digits must fill the mask: 20260203 reads,
  // 2024229 does not.
  const Case cases[] = {
      {"YYYY.MM.DD", "2026.2.3", "2026.02.03"},
      {"", "2026.2.3", "2026.02.03"},  // blank mask: YYYY.MM.DD
      {"YYYY.MM.DD", "2026.02.03", "2026.02.03"},
      {"YYYY.MM.DD", "2026-2-3", "2026.02.03"},  // any separator reads
      {"YYYY.MM.DD", "20260203", "2026.02.03"},  // or none
      {"YYYY.MM.DD", "2026.02.30", ""},
      {"YYYY.MM.DD", "2026.13.01", ""},
      {"YYYY.MM.DD", "2024.02.29", "2024.02.29"},
      {"YYYY.MM.DD", "2023.02.29", ""},
      {"YYYY.MM.DD", "", ""},
      {"YYYY.MM.DD", "abc", ""},
      {"YYYY.MM.DD", "2026.02.03 10:00", ""},
      {"YYYYMMDD", "20240229", "20240229"},
      {"YYYYMMDD", "2024229", ""},
      {"HH24:MI:SS", "9:5:3", "09:05:03"},
      {"HH24:MI:SS", "24:00:00", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " / " + c.text);
    EXPECT_EQ(NormalizeDateText(c.mask, c.text), c.normalized);
  }
  // No mask is passed here. Short parts are accepted as in 2026.2.3, but all three must be
  // present, so 2026.2 fails, and an empty text is not a date.
  EXPECT_FALSE(IsValidDateText(""));
  EXPECT_FALSE(IsValidDateText("2026.02.30"));
  EXPECT_FALSE(IsValidDateText("2026.2"));
  EXPECT_TRUE(IsValidDateText("2026.2.3"));
  EXPECT_TRUE(IsValidDateText("2024.02.29"));
}

TEST(DateText, DaysInMonthAndAddDays) {
  struct Case {
    int year, month, days;
  };
  // The century rule is covered from both sides: 2100 divides by 100 but not by 400 and has 28
  // days in February, while 2000 divides by 400 and has 29.
  const Case cases[] = {{2024, 2, 29}, {2100, 2, 28}, {2000, 2, 29}, {2026, 2, 28},
                        {2026, 1, 31}, {2026, 4, 30}, {2026, 12, 31}};
  for (const Case& c : cases) EXPECT_EQ(GetDaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
  const QDateTime t(QDate(2024, 2, 28), QTime(23, 15, 7));
  // Two days from 28 February 2024 pass over the leap day to 1 March, and the time of day is kept.
  EXPECT_EQ(AddDays(2, t), QDateTime(QDate(2024, 3, 1), QTime(23, 15, 7)));
  // 28 February is day 59 of the year, so 59 days back lands on 31 December of the year before.
  EXPECT_EQ(AddDays(-59, t), QDateTime(QDate(2023, 12, 31), QTime(23, 15, 7)));
}

TEST(TextHelpers, NumbersAndTimes) {
  // An empty text counts as numeric but not as digits only, so a caller that needs a value must
  // test for empty when it uses IsNumericText.
  EXPECT_TRUE(IsNumericText(""));
  EXPECT_TRUE(IsNumericText("-12.50"));
  EXPECT_FALSE(IsNumericText("12a"));
  EXPECT_FALSE(IsNumericText(" 1"));
  EXPECT_FALSE(IsDigitsOnly(""));
  EXPECT_TRUE(IsDigitsOnly("0012"));
  EXPECT_FALSE(IsDigitsOnly("-1"));
  EXPECT_FALSE(IsDigitsOnly("１２"));  // full-width digits are no digits here
  // Parts are not padded: 9:5:3, not 09:05:03. Such texts do not sort by time.
  EXPECT_EQ(TimeToHmsText(QTime(9, 5, 3)), "9:5:3");
  EXPECT_EQ(TimeToHmsText(QTime(23, 59, 0)), "23:59:0");
}

TEST(TextHelpers, DelimitedField) {
  struct Case {
    const char* text;
    const char* sep;
    int n;
    const char* expected;  // "keep" = the output as passed
  };
  // Fields count from 1. Field 0 or one past the end leaves the output alone, and a separator at
  // the end opens no further field: "a,b,c," has no field 4. An empty field in the middle does
  // exist, so field 2 of "a;;c" is written as empty. Outer blanks are dropped, which makes field 2
  // of "  a,b  " plain "b".
  const Case cases[] = {
      {"a,b,c", ",", 1, "a"},   {"a,b,c", ",", 2, "b"},     {"a,b,c", ",", 3, "c"},
      {"a,b,c", ",", 4, "keep"}, {"a,b,c,", ",", 3, "c"},   {"a,b,c,", ",", 4, "keep"},
      {"  a,b  ", ",", 2, "b"}, {"a;;c", ";", 2, ""},       {"a||b", "||", 2, "b"},
      {"a,b", ",", 0, "keep"},  {"", ",", 2, "keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.sep + " " + std::to_string(c.n));
    // The preset value separates an output left untouched from one set to empty.
    QString out = "keep";
    GetDelimitedField(c.text, c.sep, c.n, out);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(ClockRule, FirstCardReadOrADayApart) {
  const QDateTime server(QDate(2026, 3, 1), QTime(12, 0, 0));
  struct Case {
    qint64 offsetSecs;
    int reads;
    bool set;
  };
  // With no card read yet the answer is yes, even at a difference of 0. After that only a full day
  // counts, in either direction: 86400 seconds sets the clock, 86399 does not.
  const Case cases[] = {
      {5 * 60, 0, true},         {5 * 60, 1, false},        {-5 * 60, 7, false},
      {2 * 86400, 1, true},      {-2 * 86400, 3, true},     {86400, 1, true},
      {86399, 1, false},         {0, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClockNeedsSetting(server.addSecs(c.offsetSecs), server, c.reads), c.set)
        << c.offsetSecs << " s, " << c.reads << " reads";
}

// ---- routines on the session's connection ----

class SqlRoutines : public DbTest {
 protected:
  // Reads on the connection the routines write on, so uncommitted rows are counted too.
  int count(const QString& sql) { return db().scalar(sql).toInt(); }
};

// Body of a test procedure. It writes through the call's own connection and leaves the commit to
// the caller, which is what lets a later RollBack undo it.
void writeRow(ProcCall& c) {
  c.db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values (:id, 'from a procedure')", {{":id", c.text("AS_ID0000")}});
}
// Writes first and throws afterwards, so there is a row that the failure has to take back. The
// caller of exec() sees the exception as a DbError.
void writeRowThenFail(ProcCall& c) {
  writeRow(c);
  throw std::runtime_error("the procedure gives up");
}

TEST_P(SqlRoutines, RollBackUndoesEveryUncommittedStatement) {
  // StoredProc finds a procedure by its name, so both are registered before the first call.
  procs::registerProcedure({"SP_TEST_WRITE", writeRow, false, false});
  procs::registerProcedure({"SP_TEST_WRITE_FAIL", writeRowThenFail, false, false});

  ExecSql("insert into XT_YYXX00 (YYID00, YYMC00) values (:id, 'by ExecSql')", {{":id", "R1"}});
  ExecSql("update BM_BMBM00 set BMMC00 = 'changed' where BMBH00 = 101");
  StoredProc ok(db(), "SP_TEST_WRITE");
  ok.set("AS_ID0000", "R2").exec();
  StoredProc bad(db(), "SP_TEST_WRITE_FAIL");
  bad.set("AS_ID0000", "R3");
  EXPECT_THROW(bad.exec(), DbError);
  // The failed procedure took only its own statements with it.
  EXPECT_EQ(count("select count(*) from XT_YYXX00 where YYID00 in ('R1', 'R2')"), 2);
  EXPECT_EQ(count("select count(*) from XT_YYXX00 where YYID00 = 'R3'"), 0);

  // The word goes through ExecSql like any statement. It undoes the plain insert, the update and
  // the row from the successful procedure together.
  ExecSql("RollBack");
  EXPECT_EQ(count("select count(*) from XT_YYXX00 where YYID00 in ('R1', 'R2', 'R3')"), 0);
  EXPECT_EQ(QueryOneValue("select BMMC00 from BM_BMBM00 where BMBH00 = 101"), "住院收费处");
}

TEST_P(SqlRoutines, CommitSpellingsEndTheTransaction) {
  for (const char* word : {"Commit", "commit", "COMMIT"}) {
    SCOPED_TRACE(word);
    const QString id = QString("C_") + word;
    ExecSql("insert into XT_YYXX00 (YYID00, YYMC00) values (:id, 'x')", {{":id", id}});
    ExecSql(word);
    // Proves the commit before it: had that word not ended the transaction, this rollback would
    // remove the row and the count would be 0.
    ExecSql("rollback");
    EXPECT_EQ(QueryOneValue("select count(*) from XT_YYXX00 where YYID00 = :id", {{":id", id}}), "1");
  }
  for (const char* word : {"RollBack", "rollback", "Rollback", "ROLLBACK"}) {
    SCOPED_TRACE(word);
    // The same key is used in each round, which works only because the rollback before it removed
    // the row.
    ExecSql("insert into XT_YYXX00 (YYID00, YYMC00) values ('RB', 'x')");
    ExecSql(word);
    EXPECT_EQ(QueryOneValue("select count(*) from XT_YYXX00 where YYID00 = 'RB'"), "0");
  }
  EXPECT_THROW(ExecSql("insert into NO_SUCH_TABLE values (1)"), DbError);
}

TEST_P(SqlRoutines, SelectsInsideATransactionReturnEveryRow) {
  ExecSql("insert into XT_YYXX00 (YYID00, YYMC00) values ('S1', 'x')");
  QSqlQuery q = db().select("select BMBH00 from BM_BMBM00 order by BMBH00");
  int rows = 0;
  while (q.next()) ++rows;
  // The fixture has six departments; a result cut short by the open transaction would give fewer.
  EXPECT_EQ(rows, 6);
  ExecSql("RollBack");
}

TEST_P(SqlRoutines, QueryOneValue) {
  EXPECT_EQ(QueryOneValue("select BMMC00 from BM_BMBM00 where BMBH00 = :n", {{":n", 101}}), "住院收费处");
  // No row gives an empty text, while a select that fails gives "-1", as with the misspelt table
  // below. QueryFailed tests the returned text, and TryQueryOneValue reports failure as an empty
  // optional instead.
  EXPECT_EQ(QueryOneValue("select BMMC00 from BM_BMBM00 where BMBH00 = -5"), "");
  EXPECT_EQ(QueryOneValue("select YYJC00 from XT_YYXX00 where 1 = 0"), "");
  EXPECT_EQ(QueryOneValue("select BMMC00 from BM_BMBM0 where BMBH00 = 101"), "-1");
  EXPECT_TRUE(QueryFailed(QueryOneValue("select no_such_column from BM_BMBM00")));
  EXPECT_FALSE(TryQueryOneValue("select BMMC00 from BM_BMBM0").has_value());
  // A failed select leaves the session's transaction usable.
  ExecSql("insert into XT_YYXX00 (YYID00, YYMC00) values ('Q1', 'x')");
  // PostgreSQL refuses further statements in a transaction after an error until it is rolled back,
  // so reading Q1 next shows that the failure was contained and the earlier insert survived.
  EXPECT_EQ(QueryOneValue("select * from NO_SUCH_TABLE"), "-1");
  EXPECT_EQ(QueryOneValue("select YYMC00 from XT_YYXX00 where YYID00 = 'Q1'"), "x");
  ExecSql("RollBack");
}

TEST_P(SqlRoutines, NamedCounters) {
  const QString a = GetNextSeqNo("ZYH000");
  const QString b = GetNextSeqNo("ZYH000");
  ASSERT_FALSE(a.isEmpty());
  EXPECT_EQ(a.size(), 8);  // written in the counter's width
  EXPECT_EQ(b.toLongLong(), a.toLongLong() + 1);
  // The counter's name ignores case: the lower-case name goes on from b instead of starting a
  // counter of its own.
  EXPECT_EQ(GetNextSeqNo("zyh000").toLongLong(), b.toLongLong() + 1);
  // An unknown or empty name gives an empty text and no exception, so callers must check for it
  // before using the number.
  EXPECT_EQ(GetNextSeqNo("NO_SUCH_COUNTER"), "");
  EXPECT_EQ(GetNextSeqNo(""), "");
  // Counters are independent.
  const QString m = GetNextSeqNo("MRN000");
  EXPECT_FALSE(m.isEmpty());
  EXPECT_EQ(GetNextSeqNo("MRN000").toLongLong(), m.toLongLong() + 1);
}

TEST_P(SqlRoutines, NumbersGivenBackAndConfirmed) {
  const QString a = GetNextSeqNo("ZYH000");
  const QString b = GetNextSeqNo("ZYH000");
  // Flag "0" gives a number back: it is drawn again next, then the counter goes on.
  CancelSeqNo("ZYH000", a, "0");
  CancelSeqNo("ZYH000", a, "0");  // twice is once
  // Say a is 10 and b is 11. After a is given back twice, the draws are 10 and then 12; had the
  // second call stored another copy, 10 would come up again.
  EXPECT_EQ(GetNextSeqNo("ZYH000"), a);
  EXPECT_EQ(GetNextSeqNo("ZYH000").toLongLong(), b.toLongLong() + 1);

  // Flag "1" confirms: a number given back and then confirmed is used.
  const QString c = GetNextSeqNo("ZYH000");
  CancelSeqNo("ZYH000", c, "0");
  CancelSeqNo("ZYH000", c, "1");
  // If c is 12, the next number is 13: confirming removed 12 from the numbers waiting to be drawn
  // again.
  EXPECT_EQ(GetNextSeqNo("ZYH000").toLongLong(), c.toLongLong() + 1);

  // A number the counter never issued is not taken back.
  const QString d = GetNextSeqNo("ZYH000");
  // One text is a number the counter has not reached, the other no number at all. Both are ignored
  // and the next draw is d + 1.
  CancelSeqNo("ZYH000", "99999999", "0");
  CancelSeqNo("ZYH000", "garbage", "0");
  EXPECT_EQ(GetNextSeqNo("ZYH000").toLongLong(), d.toLongLong() + 1);

  // Silent on anything it cannot use.
  CancelSeqNo("NO_SUCH_COUNTER", "1", "0");
  CancelSeqNo("", "", "");
  // No given-back number is left waiting: each was drawn again, confirmed or turned away.
  EXPECT_EQ(QueryOneValue("select count(*) from XT_SEQHS0"), "0");
}

TEST_P(SqlRoutines, GivenBackNumberGoesToOneWorkstationOnly) {
  const QString a = GetNextSeqNo("ZYH000");
  CancelSeqNo("ZYH000", a, "0");
  // The other connection cannot see the returned number before this commit.
  ExecSql("Commit");
  // Another workstation draws it; this one then gets a fresh number.
  auto other = openSecondConnection("other_desk");
  // GetNextSeqNo draws on the session's connection, so the second workstation calls the procedure
  // directly on its own.
  StoredProc sp(*other, "SP_XT_SEQ000");
  sp.set("P_NAME00", "ZYH000").exec();
  // Ends the other workstation's draw before this one asks, so the number is finally taken.
  other->exec("Commit");
  EXPECT_EQ(sp.text("P_VALUE0"), a);
  EXPECT_EQ(GetNextSeqNo("ZYH000").toLongLong(), a.toLongLong() + 1);
}

TEST_P(SqlRoutines, SchemaSequences) {
  const qint64 a = GetSequenceNextVal("SQ_XT_ERROR0_E_ID00");
  // Blanks around the name are trimmed. Unlike a named counter, an unknown sequence throws.
  EXPECT_EQ(GetSequenceNextVal(" SQ_XT_ERROR0_E_ID00 "), a + 1);
  EXPECT_THROW(GetSequenceNextVal("SQ_NO_SUCH_SEQUENCE"), DbError);
}

TEST_P(SqlRoutines, ServerDate) {
  // The expected day comes from the database, not from the test machine, whose date may differ.
  const QString today = QueryOneValue("select SERVER_DATE() from DUAL");
  ASSERT_EQ(today.size(), 8);
  const QString dotted = today.left(4) + "." + today.mid(4, 2) + "." + today.mid(6, 2);
  EXPECT_EQ(GetServerDateText(), dotted);
  EXPECT_EQ(GetServerDateText("YYYYMMDD"), today);
  EXPECT_TRUE(GetServerDateTime().isValid());
  EXPECT_EQ(GetServerDateTime().date().toString("yyyyMMdd"), today);
}

// A clock setter that records its calls instead of touching the workstation.
QList<QDateTime> g_setCalls;
// Seconds by which the pretended workstation clock runs ahead of the real one; negative means
// behind.
qint64 g_localOffset = 0;
bool recordSet(const QDateTime& t) {
  // Reports success without changing anything, so the tests can run a sync without moving the
  // machine's clock.
  g_setCalls << t;
  return true;
}
QDateTime offsetClock() { return QDateTime::currentDateTime().addSecs(g_localOffset); }

class ClockSync : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // The base set-up may have skipped or failed, and then there is no database to work with.
    if (IsSkipped() || HasFatalFailure()) return;
    g_setCalls.clear();
    SetClockSetter(recordSet);
    SetLocalClock(offsetClock);
  }
  void TearDown() override {
    // The setter and the clock are global to the process; left in place, the fakes would serve
    // later tests as well.
    SetClockSetter(nullptr);
    SetLocalClock(nullptr);
    Session().CardReadCount = 0;
    DbTest::TearDown();
  }
  // Runs one sync with the given offset and number of reads and returns how often the clock was
  // set. The record is emptied first, so g_setCalls afterwards holds this run only.
  int syncs(qint64 offset, int reads) {
    g_setCalls.clear();
    g_localOffset = offset;
    Session().CardReadCount = reads;
    SyncClockWithServer();
    return g_setCalls.size();
  }
};

TEST_P(ClockSync, FiveMinutesOffOnTheFirstCardReadOnly) {
  // The same 300 seconds correct the clock before any card is read and are let pass from the first
  // read on, being far below a day.
  EXPECT_EQ(syncs(5 * 60, 0), 1);
  EXPECT_EQ(syncs(5 * 60, 1), 0);
  EXPECT_EQ(syncs(5 * 60, 2), 0);
}

TEST_P(ClockSync, TwoDaysOffEveryTime) {
  for (int reads : {0, 1, 5}) EXPECT_EQ(syncs(2 * 86400, reads), 1) << reads;
  EXPECT_EQ(syncs(-2 * 86400, 3), 1);
  // The clock is set to the server's time.
  ASSERT_EQ(syncs(2 * 86400, 1), 1);
  // The clock was faked two days ahead, so passing on local time by mistake would be about 172800
  // seconds off. The minute allows for the time between the two calls.
  EXPECT_LT(qAbs(g_setCalls[0].secsTo(GetServerDateTime())), 60);
}

QStringList g_logged;
void recordLog(QtMsgType, const QMessageLogContext&, const QString& text) { g_logged << text; }

// Without a setter of its own the program only reports a difference, and a
// SQLite file on this machine has none to report.
TEST_P(ClockSync, DifferenceIsReportedOnlyForAServerOfItsOwn) {
  SetClockSetter(nullptr);
  for (qint64 offset : {qint64(0), qint64(5 * 60)}) {
    g_logged.clear();
    g_localOffset = offset;
    Session().CardReadCount = 0;
    // The handler is swapped only around the sync and put back at once, so other log output goes
    // its usual way.
    const QtMessageHandler previous = qInstallMessageHandler(recordLog);
    SyncClockWithServer();
    qInstallMessageHandler(previous);
    const bool reported = g_logged.join('\n').contains("workstation clock differs");
    // Of the four combinations only one reports: PostgreSQL with 300 seconds of difference.
    EXPECT_EQ(reported, engine() == Engine::PostgreSQL && offset != 0) << offset;
  }
}

TEST_P(ClockSync, ServerErrorsReachTheCaller) {
  // Nothing is swallowed when the connection is gone: whoever syncs the clock or asks for the date
  // must handle DbError.
  db().disconnect();
  EXPECT_THROW(SyncClockWithServer(), DbError);
  EXPECT_THROW(GetServerDateText(), DbError);
}

HIS_INSTANTIATE_DB_TEST(SqlRoutines);
HIS_INSTANTIATE_DB_TEST(ClockSync);

}  // namespace
