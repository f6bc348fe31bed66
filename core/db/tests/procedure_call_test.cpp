// Stored-procedure calls as one unit of work, and one statement per call.
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <stdexcept>

#include "core/db/migrations.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_end.h"
#include "testing/db_fixture.h"

using namespace his;
using his::testing::DbTest;

namespace {

class ProcedureCallTest : public DbTest {
 protected:
  int rows(const QString& id) {
    return db().scalar("select count(*) from XT_YYXX00 where YYID00 = :id", {{":id", id}}).toInt();
  }
  // The caller's own work, written before the call.
  void callerWrites(const QString& id) {
    db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values (:id, 'caller')", {{":id", id}});
  }
  static void write(ProcCall& c, const QString& id) {
    c.db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values (:id, 'procedure')", {{":id", id}});
  }
  static QString failureOf(StoredProc& sp) {
    try {
      sp.exec();
    } catch (const DbError& e) {
      return e.text();
    }
    return {};
  }
};

TEST_P(ProcedureCallTest, AFailedCallLeavesNoneOfItsWritesHoweverItFails) {
  struct Case {
    const char* name;
    std::function<void(ProcCall&)> body;
    bool throws;
  };
  const Case cases[] = {
      // The message pair after a write: the write must not reach the caller's commit.
      {"SP_TEST_MSG_AFTER_WRITE", [](ProcCall& c) { write(c, "W1"); c.fail("不能保存", "detail"); }, false},
      {"SP_TEST_THROW_AFTER_WRITE", [](ProcCall& c) { write(c, "W1"); throw std::runtime_error("boom"); }, true},
      // A failed statement fails the call even when the body carries on after it.
      {"SP_TEST_SWALLOWED_STATEMENT",
       [](ProcCall& c) {
         write(c, "W1");
         try {
           c.db().exec("insert into NO_SUCH_TABLE values (1)");
         } catch (const DbError&) {
         }
         write(c, "W2");
       },
       true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    procs::registerProcedure({k.name, k.body});
    for (bool callerFirst : {true, false}) {
      SCOPED_TRACE(callerFirst ? "after the caller's own write" : "as the transaction's first work");
      if (callerFirst) callerWrites("C1");
      StoredProc sp(db(), k.name);
      const QString error = failureOf(sp);
      EXPECT_EQ(!error.isEmpty(), k.throws) << error.toStdString();
      if (!k.throws) EXPECT_EQ(sp.userMessage(), "不能保存");
      EXPECT_EQ(rows("W1") + rows("W2"), 0);
      EXPECT_EQ(rows("C1"), callerFirst ? 1 : 0);
      // The caller commits what it has; the procedure's writes stay out.
      db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('C2', 'after')");
      db().exec("Commit");
      auto other = openSecondConnection("other_desk");
      EXPECT_EQ(other->scalar("select count(*) from XT_YYXX00 where YYID00 in ('W1', 'W2')").toInt(), 0);
      EXPECT_EQ(other->scalar("select count(*) from XT_YYXX00 where YYID00 = 'C2'").toInt(), 1);
      other.reset();
      db().exec("delete from XT_YYXX00 where YYID00 in ('C1', 'C2')");
      db().exec("Commit");
    }
  }
}

TEST_P(ProcedureCallTest, ACallInsideAnotherNeverCommits) {
  procs::registerProcedure({"SP_TEST_INNER", [](ProcCall& c) { write(c, "I1"); }, true});
  procs::registerProcedure({"SP_TEST_OUTER",
                            [](ProcCall& c) {
                              write(c, "O1");
                              // Without AS_COMMIT the inner one would commit when called on its own.
                              StoredProc inner(c.db(), "SP_TEST_INNER");
                              inner.exec();
                              // Nor may a body end the transaction itself.
                              try {
                                c.db().exec("Commit");
                                c.fail("the body's commit was taken");
                              } catch (const DbError&) {
                              }
                            },
                            true});
  callerWrites("C1");
  StoredProc outer(db(), "SP_TEST_OUTER");
  outer.set("AS_COMMIT", "N").exec();
  EXPECT_TRUE(outer.succeeded()) << outer.userMessage().toStdString();
  EXPECT_EQ(rows("I1") + rows("O1") + rows("C1"), 3);
  db().exec("RollBack");
  EXPECT_EQ(rows("I1") + rows("O1") + rows("C1"), 0);

  // Called on its own, the outer one still commits when asked to.
  outer.clear();
  outer.exec();
  db().exec("RollBack");
  EXPECT_EQ(rows("I1") + rows("O1"), 2);
}

TEST_P(ProcedureCallTest, ANestedFailureUndoesOnlyTheInnerCall) {
  procs::registerProcedure({"SP_TEST_INNER_FAILS", [](ProcCall& c) { write(c, "I1"); c.fail("内层失败"); }});
  procs::registerProcedure({"SP_TEST_OUTER_GOES_ON", [](ProcCall& c) {
                              write(c, "O1");
                              StoredProc inner(c.db(), "SP_TEST_INNER_FAILS");
                              inner.exec();
                              c.set("AS_INNER", inner.userMessage());
                              write(c, "O2");
                            }});
  StoredProc outer(db(), "SP_TEST_OUTER_GOES_ON");
  outer.exec();
  EXPECT_TRUE(outer.succeeded());
  EXPECT_EQ(outer.text("AS_INNER"), "内层失败");
  EXPECT_EQ(rows("O1") + rows("O2"), 2);
  EXPECT_EQ(rows("I1"), 0);
}

TEST_P(ProcedureCallTest, ALostSavepointIsReportedAndNothingOfTheCallStays) {
  // Something inside the call (here a raw statement) takes its savepoint away,
  // so its work can no longer be undone on its own.
  procs::registerProcedure({"SP_TEST_LOSES_SAVEPOINT", [](ProcCall& c) {
                              write(c, "W1");
                              QSqlQuery raw(c.db().qdb());
                              raw.exec("RELEASE SAVEPOINT his_proc_1");
                              throw std::runtime_error("boom");
                            }});
  callerWrites("C1");
  StoredProc sp(db(), "SP_TEST_LOSES_SAVEPOINT");
  const QString error = failureOf(sp);
  EXPECT_TRUE(error.contains("boom")) << error.toStdString();
  EXPECT_TRUE(error.contains("the whole transaction was rolled back")) << error.toStdString();
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(rows("W1"), 0);
  EXPECT_EQ(rows("C1"), 0);
  // The session goes on.
  callerWrites("C2");
  db().exec("Commit");
  EXPECT_EQ(rows("C2"), 1);
}

TEST_P(ProcedureCallTest, OneCallRunsExactlyOneStatement) {
  const char* several[] = {
      "insert into XT_YYXX00 (YYID00, YYMC00) values ('M1', 'a'); insert into XT_YYXX00 (YYID00, YYMC00) values ('M2', 'b')",
      "insert into XT_YYXX00 (YYID00, YYMC00) values ('M1', 'a');\ndelete from XT_YYXX00",
      "select 1 from DUAL; insert into XT_YYXX00 (YYID00, YYMC00) values ('M2', 'b')",
      "select 1 as a$$; insert into XT_YYXX00 (YYID00, YYMC00) values ('M1', 'a'); select 2 as b$$",
  };
  for (const char* sql : several) {
    SCOPED_TRACE(sql);
    EXPECT_THROW(db().exec(sql), DbError);
    EXPECT_THROW(db().exec(sql, {{":unused", 1}}), DbError);
    EXPECT_THROW(db().select(sql), DbError);
    EXPECT_EQ(rows("M1") + rows("M2"), 0);
  }
  // A semicolon inside a text, a name or a comment, or one at the end, is no second statement.
  EXPECT_EQ(db().scalar("select ';' from DUAL").toString(), ";");
  EXPECT_EQ(db().scalar("select 'a;b' /* ; */ from DUAL;").toString(), "a;b");
  EXPECT_EQ(db().scalar("select 1 \"x;y\" from DUAL").toInt(), 1);
}

TEST(StatementSplitTest, SeesEveryStatementTheServerWould) {
  struct Case {
    const char* text;
    int statements;
  };
  const Case cases[] = {
      {"select 1", 1},
      {"select 1;", 1},
      {"select ';' from DUAL", 1},
      {"select 1; select 2", 2},
      {"select 1 /* ; */ from DUAL", 1},
      {"select 1 /* a\n ; b */ from DUAL", 1},
      {"select 1 \"a;b\" from DUAL", 1},
      {"select 1 -- ; select 2\nfrom DUAL", 1},
      // A standard text ends at its second quote, backslash or not.
      {"select 'a\\'; delete from T; select ''", 3},
      // In an E'...' text a backslash escapes the quote.
      {"select E'\\''; delete from T; select ''", 3},
      {"select E'a\\';b' from DUAL", 1},
      {"select e'\\\\'; delete from T", 2},
      {"select cafe'x' ; select 2", 2},
      {"create trigger t after insert on a begin update a set x = 1; end", 1},
      // A "$" inside a name opens no dollar-quoted text.
      {"select 1 as a$$; update T set x = 1; select 2 as b$$", 3},
      {"select 1 as a_$$; delete from T; select $$", 3},
      {"select x1$tag$; delete from T; select $tag$", 3},
      {"select $$; $$ as a$$ from DUAL", 1},
      {"select $t1$ ; $t1$ from DUAL", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(splitSqlStatements(c.text).size(), c.statements) << c.text;

  // PostgreSQL nests comments, SQLite ends one at its first "*/": each
  // reading counts what its engine would run.
  struct Both {
    const char* text;
    int nested, flat;
  };
  const Both both[] = {
      {"select 1 /* /* */ ' */; commit; insert into T values (1); commit; --'", 4, 1},
      {"select 1 /* ' /* */ ; delete from T; select ' */ 2", 1, 3},
      {"select 1 /* a /* b */ c */ from DUAL; select 2", 2, 2},
      {"select 1 /* a /* b /* c */ d */ e */ ; select 2", 2, 2},
      {"select 1 /* unclosed /* */ ; select 2", 1, 2},
  };
  for (const Both& c : both) {
    EXPECT_EQ(splitSqlStatements(c.text, true).size(), c.nested) << c.text;
    EXPECT_EQ(splitSqlStatements(c.text, false).size(), c.flat) << c.text;
  }
}

TEST_P(ProcedureCallTest, AFailedStatementReleasesItsSavepoint) {
  callerWrites("C1");
  EXPECT_THROW(db().exec("insert into NO_SUCH_TABLE values (1)"), DbError);
  EXPECT_EQ(rows("C1"), 1);
  // No savepoint of the failed statement is left behind in the transaction.
  QSqlQuery raw(db().qdb());
  EXPECT_FALSE(raw.exec("RELEASE SAVEPOINT his_stmt"));
}

TEST_P(ProcedureCallTest, SelectForUpdateReadsOnBothEngines) {
  EXPECT_EQ(db().scalar("select BMMC00 from BM_BMBM00 where BMBH00 = :n for update", {{":n", 101}}).toString(),
            "住院收费处");
  // It opened the transaction whose locks it holds.
  EXPECT_TRUE(db().inTransaction());
  db().exec("RollBack");
}

// A call's savepoint reaches the server with its first statement, and the
// release of a call kept with the next one; a text sent before is sent alone
// the first time and with that control afterwards. Whichever way, a failed
// call undoes its own work only: none of it, none of the caller's.
TEST_P(ProcedureCallTest, ACallUndoesExactlyItsOwnWorkWhateverItRanBefore) {
  const char* keptInsert = "insert into XT_YYXX00 (YYID00, YYMC00) values (:id, 'kept')";
  procs::registerProcedure({"SP_TEST_WRITES_W1", [](ProcCall& c) { write(c, "W1"); }});
  procs::registerProcedure({"SP_TEST_WRITES_W2_FAILS", [](ProcCall& c) { write(c, "W2"); c.fail("内层失败"); }});
  struct Case {
    const char* name;
    std::function<void(ProcCall&)> body;
    bool throws;
    QStringList stays;  // besides the caller's rows
  };
  const Case cases[] = {
      {"SP_TEST_READS_THEN_SAYS_NO",
       [](ProcCall& c) {
         c.db().scalar("select count(*) from XT_YYXX00");
         c.fail("不能保存");
       },
       false, {}},
      {"SP_TEST_SAYS_NO_AT_ONCE", [](ProcCall& c) { c.fail("不能保存"); }, false, {}},
      {"SP_TEST_READ_FAILS", [](ProcCall& c) { c.db().scalar("select NO_SUCH_COLUMN from XT_YYXX00"); }, true, {}},
      // A key taken already: the text the server has parsed before fails.
      {"SP_TEST_FIRST_WRITE_FAILS", [](ProcCall& c) { write(c, "DUP"); }, true, {}},
      {"SP_TEST_READS_THEN_WRITE_FAILS",
       [](ProcCall& c) {
         c.db().scalar("select count(*) from XT_YYXX00");
         write(c, "W1");
         write(c, "W1");
       },
       true, {}},
      {"SP_TEST_KEPT_WRITE_THEN_SAYS_NO",
       [keptInsert](ProcCall& c) {
         c.db().execKept(keptInsert, {{":id", "W1"}});
         c.fail("不能保存");
       },
       false, {}},
      // Calls inside a call: the kept one stays with its caller, the failed
      // one goes, and the caller's failure takes both.
      {"SP_TEST_INNER_KEPT_AND_FAILED",
       [](ProcCall& c) {
         StoredProc(c.db(), "SP_TEST_WRITES_W1").exec();
         StoredProc(c.db(), "SP_TEST_WRITES_W2_FAILS").exec();
         write(c, "O1");
       },
       false, {"W1", "O1"}},
      {"SP_TEST_INNER_KEPT_THEN_OUTER_SAYS_NO",
       [](ProcCall& c) {
         c.db().scalar("select count(*) from XT_YYXX00");
         StoredProc(c.db(), "SP_TEST_WRITES_W1").exec();
         c.fail("不能保存");
       },
       false, {}},
  };
  const QStringList every{"W1", "W2", "O1"};
  db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('DUP', 'taken')");
  db().exec("Commit");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    procs::registerProcedure({k.name, k.body});
    // The first round sends each text for the first time on the connection,
    // the second sends the same texts again.
    for (int round = 0; round < 2; ++round) {
      for (bool callerFirst : {true, false}) {
        SCOPED_TRACE(::testing::Message() << "round " << round << (callerFirst ? ", after the caller's write" : ", first"));
        if (callerFirst) callerWrites("C1");
        // A call kept just before leaves its release to travel with the next text.
        StoredProc(db(), "SP_TEST_WRITES_W1").exec();
        db().exec("delete from XT_YYXX00 where YYID00 = 'W1'");
        StoredProc sp(db(), k.name);
        const QString error = failureOf(sp);
        EXPECT_EQ(!error.isEmpty(), k.throws) << error.toStdString();
        if (!k.throws && k.stays.isEmpty()) EXPECT_FALSE(sp.succeeded());
        db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('C2', 'after')");
        db().exec("Commit");
        auto other = openSecondConnection("other_desk");
        for (const QString& id : every)
          EXPECT_EQ(other->scalar("select count(*) from XT_YYXX00 where YYID00 = :id", {{":id", id}}).toInt(),
                    k.stays.contains(id) ? 1 : 0)
              << id.toStdString();
        EXPECT_EQ(other->scalar("select count(*) from XT_YYXX00 where YYID00 in ('C1', 'C2')").toInt(),
                  callerFirst ? 2 : 1);
        other.reset();
        db().exec("delete from XT_YYXX00 where YYID00 in ('C1', 'C2', 'W1', 'W2', 'O1')");
        db().exec("Commit");
      }
    }
  }
  EXPECT_EQ(rows("DUP"), 1);
}

// A statement failing in a transaction that has only read loses nothing by
// undoing it: the session's transaction goes on, its later work is kept,
// and what waits for the transaction's end waits for the caller's end.
TEST_P(ProcedureCallTest, AFailedStatementOfATransactionThatOnlyReadLeavesItGoingOn) {
  // On SQLite reading opens no transaction: the work runs at once there.
  const bool pg = engine() == Engine::PostgreSQL;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    bool ended = false;
    EXPECT_EQ(rows("C1"), 0);
    WhenTransactionEnds(db(), [&ended] { ended = true; });
    EXPECT_EQ(ended, !pg);
    EXPECT_THROW(db().scalar("select NO_SUCH_COLUMN from XT_YYXX00"), DbError);
    EXPECT_EQ(ended, !pg);
    EXPECT_EQ(db().inTransaction(), pg);
    EXPECT_FALSE(db().holdsWrites());
    callerWrites("C1");
    EXPECT_TRUE(db().holdsWrites());
    // Now a failed statement undoes only itself.
    EXPECT_THROW(db().scalar("select NO_SUCH_COLUMN from XT_YYXX00"), DbError);
    EXPECT_EQ(rows("C1"), 1);
    db().exec("Commit");
    EXPECT_TRUE(ended);
    auto other = openSecondConnection("other_desk");
    EXPECT_EQ(other->scalar("select count(*) from XT_YYXX00 where YYID00 = 'C1'").toInt(), 1);
    other.reset();
    db().exec("delete from XT_YYXX00 where YYID00 = 'C1'");
    db().exec("Commit");
  }
}

HIS_INSTANTIATE_DB_TEST(ProcedureCallTest);

}  // namespace
