/*
 * Tests how a receipt number is drawn from a cashier's range of numbers. Each database test puts
 * rows into BM_PJLYQK through the fixture, draws with DrawPaper, then reads back the range's
 * current number and the paper rows in ZY_PJSYQK. The draw runs in the caller's transaction, so
 * the tests commit or roll back themselves, and a range must be committed before another
 * connection can draw from it. The last two tests run threads with their own connections and are
 * skipped on engines other than PostgreSQL.
 */
#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <thread>

#include "core/db/stored_proc.h"
#include "schema/procedures/cashier/receipt_stock.h"
#include "testing/db_fixture.h"
#include "testing/workstations.h"

using namespace his;
using namespace his::schema::procedures;
using his::testing::DbTest;
using his::testing::OneWorkstationWaitsOnALock;
using his::testing::OnWorkstation;

namespace {

constexpr int kCashier = 2001;
constexpr int kDeposit = 8;

TEST(ReceiptSerials, CompareSerialsIgnoresLeadingZeros) {
  // Serials compare by numeric value: as plain text "000500" would sort before "500", because '0'
  // is less than '5'.
  EXPECT_EQ(CompareSerials("000500", "500"), 0);
  EXPECT_LT(CompareSerials("000499", "500"), 0);
  EXPECT_GT(CompareSerials("1000", "0999"), 0);
  EXPECT_GT(CompareSerials("000501", "000500"), 0);
}

class ReceiptStockTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // checked here before the database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, BMBH00) values (:n, '2001', '李收费', 101)",
              {{":n", kCashier}});
    // Committed so that the cashier survives the rollbacks in the tests and is visible to other
    // connections.
    db().exec("commit");
  }

  // Leaves the row uncommitted: a test that rolls back, or draws from another connection, must
  // commit first or the range is lost or unseen.
  void addRange(qint64 id, int kind, const QString& first, const QString& last, const QString& current,
                const QString& inUse = "Y", int holder = kCashier) {
    db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000) "
              "values (:id, :k, :h, ' ', :f, :l, :c, :y, '20261201', 0)",
              {{":id", id}, {":k", kind}, {":h", holder}, {":f", first}, {":l", last}, {":c", current}, {":y", inUse}});
  }
  QString current(qint64 rangeId) {
    return db().scalar("select PJDQH0 from BM_PJLYQK where PJLYID = :id", {{":id", rangeId}}).toString();
  }
  int papers() { return db().scalar("select count(*) from ZY_PJSYQK").toInt(); }
  // Leaves the request's fourth member at its default, which draws from the range;
  // WithoutTheStockThePaperKeepsTheGivenSerial sets it to false.
  DrawnPaper draw(Database& on, const QString& serial, int kind = kDeposit) {
    return DrawPaper(on, {kind, kCashier, serial});
  }
  QString kindName(int kind) {
    return db().scalar("select PLMC00 from BM_PJLXB0 where PLBH00 = :k", {{":k", kind}}).toString();
  }
};

TEST_P(ReceiptStockTest, DrawTakesTheShownSerialRecordsThePaperAndMovesTheRangeOn) {
  addRange(901, kDeposit, "000001", "005000", "000999");
  const DrawnPaper p = draw(db(), "000999");
  ASSERT_TRUE(p.ok()) << p.refusal.toStdString();
  EXPECT_EQ(p.serial, "000999");
  EXPECT_EQ(current(901), "001000");
  QSqlQuery q = db().select(
      "select PLBH00, PLMC00, PJXH00, CZY000, CZYXM0, DYRQ00, JKDID0, PJZT00, SFDY00 from ZY_PJSYQK where PJH000 = :id",
      {{":id", p.paperId}});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toInt(), kDeposit);
  EXPECT_EQ(q.value(1).toString(), kindName(kDeposit));
  // Without this check a kind missing from BM_PJLXB0 would give two empty names, and the
  // comparison above would still pass.
  EXPECT_FALSE(q.value(1).toString().isEmpty());
  EXPECT_EQ(q.value(2).toString(), "000999");
  EXPECT_EQ(q.value(3).toInt(), kCashier);
  EXPECT_EQ(q.value(4).toString(), "李收费");
  // The expected day comes from the database's clock, since the test machine may stand on another
  // date.
  EXPECT_EQ(q.value(5).toString(), db().scalar("select SERVER_DATE() from DUAL").toString());
  EXPECT_EQ(q.value(6).toInt(), 0);
  EXPECT_EQ(q.value(7).toString(), "0");
  // Drawn is not printed: the print marks the paper once its page came out.
  EXPECT_EQ(q.value(8).toString(), "N");
  // An empty serial takes whatever is current.
  const DrawnPaper next = draw(db(), "");
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(next.serial, "001000");
  EXPECT_NE(next.paperId, p.paperId);
  EXPECT_EQ(current(901), "001001");
}

// Leading zeros are kept, so 000999 becomes 001000, and the text grows only when the digits run
// out, as 999 becomes 1000.
TEST_P(ReceiptStockTest, TheRangeMovesOnAsADigitTextOfTheSameWidth) {
  struct Case { const char* current; const char* next; };
  const Case cases[] = {
      {"000999", "001000"}, {"000120", "000121"}, {"0", "1"}, {"9", "10"}, {"999", "1000"},
      {"099999999999999999", "100000000000000000"},  // 18 digits: beyond a double's exact integers
      {"999999999999999998", "999999999999999999"},
  };
  for (const Case& c : cases) {
    // Each case reuses id 920, and a kind and holder may have only one range in use, so the
    // previous case's range has to go first.
    db().exec("delete from BM_PJLYQK");
    addRange(920, kDeposit, "0", "999999999999999999", c.current);
    const DrawnPaper p = draw(db(), c.current);
    ASSERT_TRUE(p.ok()) << c.current << ": " << p.refusal.toStdString();
    EXPECT_EQ(p.serial, c.current);
    EXPECT_EQ(current(920), c.next) << c.current;
  }
}

TEST_P(ReceiptStockTest, RollbackGivesTheSerialBack) {
  addRange(902, kDeposit, "000001", "000500", "000120");
  // Makes the range permanent, so the rollback below undoes the draw alone and not the range
  // itself.
  db().exec("commit");
  ASSERT_TRUE(draw(db(), "000120").ok());
  db().exec("RollBack");  // the caller's save failed
  EXPECT_EQ(current(902), "000120");
  const DrawnPaper again = draw(db(), "000120");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.serial, "000120");
  db().exec("commit");
  EXPECT_EQ(current(902), "000121");
  // One row, from the second draw; the paper of the rolled-back draw must not remain beside it.
  EXPECT_EQ(db().scalar("select count(*) from ZY_PJSYQK where PJXH00 = '000120'").toInt(), 1);
}

// The range's move and the paper row stand or fall together, whether the
// caller has work of its own pending or none; the connection draws again
// afterwards as before.
TEST_P(ReceiptStockTest, AFailedPaperRowUndoesTheRangesMoveAndNothingOfTheCallers) {
  for (const bool callerPending : {false, true}) {
    SCOPED_TRACE(callerPending ? "caller has pending work" : "nothing pending");
    db().exec("delete from BM_PJLYQK");
    db().exec("delete from ZY_PJSYQK");
    addRange(930, kDeposit, "000001", "000500", "000010");
    // The paper id the draw will take is used already: its row fails.
    const qint64 taken = db().nextVal("SQ_ZY_PJSYQK_PJH000") + 1;
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, CZY000) values (:id, 3, 'X', 0)", {{":id", taken}});
    db().exec("commit");
    if (callerPending)
      db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, BMBH00) values (2930, '2930', '待存', 101)");
    // A database failure is thrown as DbError, unlike a refusal, which comes back in the returned
    // paper.
    EXPECT_THROW(draw(db(), "000010"), DbError);
    // Read before any commit or rollback here, so the draw itself must have undone the move.
    EXPECT_EQ(current(930), "000010");
    EXPECT_EQ(db().scalar("select count(*) from ZY_PJSYQK where PJXH00 = '000010'").toInt(), 0);
    db().exec("commit");
    // The commit after the failed draw still saves the caller's own row, which shows that the draw
    // did not roll back the whole transaction.
    EXPECT_EQ(db().scalar("select count(*) from BM_YGBM00 where YGBH00 = 2930").toInt(), callerPending ? 1 : 0);
    db().exec("delete from ZY_PJSYQK where PJH000 = :id", {{":id", taken}});
    db().exec("commit");
    const DrawnPaper again = draw(db(), "000010");
    ASSERT_TRUE(again.ok()) << again.refusal.toStdString();
    EXPECT_EQ(again.serial, "000010");
    db().exec("commit");
    EXPECT_EQ(current(930), "000011");
    db().exec("delete from BM_YGBM00 where YGBH00 = 2930");
    db().exec("commit");
  }
}

TEST_P(ReceiptStockTest, RefusalsNameTheCurrentNumberOrTheKindAndWriteNothing) {
  struct Case {
    const char* name;
    const char* inUse;    // state of the holder's one range; "" = no range
    const char* current;
    const char* last;
    const char* shown;
    QString expectedInMessage;
  };
  const QString kind = kindName(kDeposit);
  // Where the range itself is at fault, the shown serial equals the current one or is empty, so a
  // mismatch cannot be the reason for the refusal. In the first case 000009 is shown while 000010
  // is current, and the message must give 000010.
  const Case cases[] = {
      {"serial taken meanwhile", "Y", "000010", "000500", "000009", "000010"},
      {"no range at all", "", "", "", "000001", kind},
      {"only a range not in use", "N", "000001", "000500", "000001", kind},
      {"current beyond the last number", "Y", "000501", "000500", "000501", "已用完"},
      {"current is no digit text", "Y", "00A001", "000500", "00A001", "不是"},
      {"a number too long to move on exactly", "Y", "0000000000000000001", "0000000000000000009", "", "不是"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db().exec("delete from BM_PJLYQK");
    if (*c.inUse) addRange(903, kDeposit, "000001", c.last, c.current, c.inUse);
    // The range is committed before the draw, so the rollback at the end of the pass can only drop
    // what the draw did.
    db().exec("commit");
    const int before = papers();
    const DrawnPaper p = draw(db(), c.shown);
    EXPECT_FALSE(p.ok());
    EXPECT_TRUE(p.refusal.contains(c.expectedInMessage)) << p.refusal.toStdString();
    EXPECT_EQ(p.paperId, 0);
    EXPECT_EQ(papers(), before);
    if (*c.inUse) {
      EXPECT_EQ(current(903), c.current);
    }
    db().exec("RollBack");
  }
}

TEST_P(ReceiptStockTest, TheLastNumberClosesTheRangeAndTheNextDrawIsRefused) {
  // Current equals last, so one number is left: drawing 000500 moves the range to 000501, past its
  // end, and takes it out of use with today as its stop day.
  addRange(904, 3, "000001", "000500", "000500");
  const DrawnPaper last = draw(db(), "000500", 3);
  ASSERT_TRUE(last.ok());
  QSqlQuery q = db().select("select PJDQH0, SYBZ00, PJTZRQ from BM_PJLYQK where PJLYID = 904");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "000501");
  EXPECT_EQ(q.value(1).toString(), "N");
  EXPECT_EQ(q.value(2).toString(), db().scalar("select SERVER_DATE() from DUAL").toString());
  // Ends the open select before the same connection draws again.
  q.finish();
  const DrawnPaper after = draw(db(), "", 3);
  EXPECT_FALSE(after.ok());
  EXPECT_TRUE(after.refusal.contains(kindName(3))) << after.refusal.toStdString();
  // With no range in use the function answers "0" instead of a serial.
  EXPECT_EQ(callFunction(db(), "SF_SF_GETPJH", {3, kCashier}).toString(), "0");
}

TEST_P(ReceiptStockTest, TheDatabaseRefusesASecondRangeInUseOfOneKindAndHolder) {
  addRange(905, kDeposit, "000001", "000500", "000001", "Y");
  db().exec("commit");
  // The numbers do not overlap those of range 905, so only the second range in use can cause the
  // error.
  EXPECT_THROW(addRange(906, kDeposit, "000501", "001000", "000501", "Y"), DbError);
  // Ranges waiting for use, another kind and another holder are all fine.
  addRange(907, kDeposit, "000501", "001000", "000501", "N");
  addRange(908, 4, "000001", "000500", "000001", "Y");
  addRange(909, kDeposit, "000001", "000500", "000001", "Y", 3003);
  // The rule holds for updates as well as inserts: 907 was accepted as "N" but cannot be switched
  // on beside 905.
  EXPECT_THROW(db().exec("update BM_PJLYQK set SYBZ00 = 'Y' where PJLYID = 907"), DbError);
  db().exec("commit");
}

TEST_P(ReceiptStockTest, ASerialTakenByAnotherWorkstationIsRefusedThere) {
  addRange(910, kDeposit, "000001", "000500", "000042");
  db().exec("commit");
  auto other = openSecondConnection("desk2");
  const QString shown = callFunction(*other, "SF_SF_GETPJH", {kDeposit, kCashier}).toString();
  // Ends the second desk's transaction after its read; it now holds only a remembered serial, as a
  // screen left open would.
  other->exec("commit");
  ASSERT_TRUE(draw(db(), shown).ok());
  db().exec("commit");
  const int before = papers();
  const DrawnPaper late = draw(*other, shown);
  EXPECT_FALSE(late.ok());
  // Both desks saw 000042; the first took it, so the late one is told the number that is current
  // now.
  EXPECT_TRUE(late.refusal.contains("000043")) << late.refusal.toStdString();
  other->exec("commit");
  EXPECT_EQ(papers(), before);
  EXPECT_EQ(current(910), "000043");
}

TEST_P(ReceiptStockTest, WithoutTheStockThePaperKeepsTheGivenSerial) {
  addRange(911, kDeposit, "000001", "000500", "000007");
  // With the fourth member false the range is not touched: the typed serial is trimmed and
  // recorded as given, and a blank one is recorded as "0".
  const DrawnPaper typed = DrawPaper(db(), {kDeposit, kCashier, " 12345 ", false});
  ASSERT_TRUE(typed.ok());
  EXPECT_EQ(typed.serial, "12345");
  const DrawnPaper blank = DrawPaper(db(), {kDeposit, kCashier, "", false});
  EXPECT_EQ(blank.serial, "0");
  EXPECT_EQ(current(911), "000007");
  EXPECT_EQ(papers(), 2);
}

TEST_P(ReceiptStockTest, ASecondWorkstationWaitsForTheFirstThenTakesTheNextNumber) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "row locks between workstations";
  addRange(912, kDeposit, "000001", "000500", "000100");
  db().exec("commit");
  ASSERT_TRUE(draw(db(), "000100").ok());  // held, not committed
  const QString myPid = db().sessionId();
  // Atomic because it is read while the thread may still be running; the plain variable second is
  // read only after the join.
  std::atomic<bool> finished{false};
  DrawnPaper second;
  std::thread t([&] {
    OnWorkstation(db().settings(), "desk_wait", [&](Database& conn) {
      second = DrawPaper(conn, {kDeposit, kCashier, ""});
      conn.commit();
    });
    finished = true;
  });
  // Until the first workstation ends its transaction the second one waits on the range's row.
  EXPECT_TRUE(OneWorkstationWaitsOnALock(db().settings(), myPid, 30000));
  EXPECT_FALSE(finished.load());
  // Releases the row; the waiting draw must then see the moved number and take 000101, not the
  // 000100 it would have found before.
  db().exec("commit");
  t.join();
  ASSERT_TRUE(second.ok()) << second.refusal.toStdString();
  EXPECT_EQ(second.serial, "000101");
  EXPECT_EQ(current(912), "000102");
}

TEST_P(ReceiptStockTest, FourWorkstationsDrawDistinctConsecutiveSerials) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "concurrent workstations";
  addRange(913, kDeposit, "000001", "009999", "000001");
  db().exec("commit");
  constexpr int kThreads = 4, kDraws = 200;
  // Sized before the threads start, and each thread writes only to its own index, so the vectors
  // need no lock.
  std::vector<QStringList> serials(kThreads);
  std::vector<QString> failures(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      OnWorkstation(db().settings(), QString("desk_%1").arg(i), [&](Database& conn) {
        for (int n = 0; n < kDraws; ++n) {
          const DrawnPaper p = DrawPaper(conn, {kDeposit, kCashier, ""});
          if (!p.ok()) {
            // The refusal is kept and checked in the main thread after the joins; this worker
            // rolls back and stops.
            failures[i] = p.refusal;
            conn.rollback();
            return;
          }
          // A commit after each draw frees the range's row for the other desks, and the serial is
          // noted only once it is saved.
          conn.commit();
          serials[i] << p.serial;
        }
      });
    });
  }
  for (auto& t : threads) t.join();
  std::set<int> all;
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_TRUE(failures[i].isEmpty()) << failures[i].toStdString();
    for (const QString& s : serials[i]) all.insert(s.toInt());
  }
  // 800 different numbers with lowest 1 and highest 800 leave no room for a gap or a duplicate.
  ASSERT_EQ(all.size(), size_t(kThreads * kDraws));
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), kThreads * kDraws);
  EXPECT_EQ(current(913), "000801");
  EXPECT_EQ(papers(), kThreads * kDraws);
}

HIS_INSTANTIATE_DB_TEST(ReceiptStockTest);

}  // namespace
