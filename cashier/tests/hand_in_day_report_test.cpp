// SP_ZY_SFYXJ0_JKRBB0 over a seeded hand-in: per item the amount, papers and
// receipt range of the cashier's payments in the period, and its refusals;
// and the hand-in daily report built on it, whose batch does not outlive it.
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "cashier/hand_in_documents.h"
#include "cashier/tests/hand_in_test_support.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::cashier;
using namespace his::cashier::testing;

namespace {

class HandInDayReportTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so without this
    // check the seeding would go on against a database that is not ready.
    if (IsSkipped() || HasFatalFailure()) return;
    SeedHandIn(db());
    AddDepositPapers(db());
    // Another cashier's payment in the same hours.
    db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, JFLBID, ZFFS00, ZFFSMC, JFBZ00, JFJE00, JFRQ00, JFSJ00, "
              "JFCZY0, JKBID0) values (700200, 990001, 2, 1, '现金', '0', 1000, '20261214', '12:00:00', 0, 0)");
  }
  // The period always begins on 20261214 at 08:00:00 and ends the same day; only the cashier key
  // and the end time vary. The procedure object is returned so that the caller can still read its
  // message and its AD_ID0000.
  StoredProc run(const QString& key, const QString& to = "16:00:00") {
    StoredProc p(db(), "SP_ZY_SFYXJ0_JKRBB0");
    p.set("AS_KSRQ00", "20261214").set("AS_KSSJ00", "08:00:00").set("AS_JSRQ00", "20261214");
    p.set("AS_JSSJ00", to).set("AS_SFY000", key);
    p.exec();
    return p;
  }
  // AD_ID0000 limits the read to the batch this call wrote, and SFY020 gives the order the
  // expected lists rely on, with the total last. An item without papers ends in a count of 0 and a
  // blank range.
  QStringList rows(const StoredProc& p) {
    QSqlQuery q = db().select("select XMMC00, XMBH01, XMHJ00, XMBH02, FJXMMC from BM_JKRBTJ where ID0000 = :id "
                              "order by SFY020",
                              {{":id", p.get("AD_ID0000")}});
    QStringList out;
    while (q.next())
      out << QString("%1 %2 %3 %4 %5")
                 .arg(q.value(0).toString(), Money::fromVariant(q.value(1)).toString(),
                      Money::fromVariant(q.value(2)).toString(), q.value(3).toString(), q.value(4).toString());
    return out;
  }
};

TEST_P(HandInDayReportTest, EachItemCarriesTheCashiersAmountPapersAndReceiptRange) {
  const StoredProc p = run("王收费_1001");
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
  // The figures must agree both ways. By item, 1500 - 200 - 100 + 230 = 1430; by payment method,
  // 700 + 0 + 650 + 80 = 1430. The papers do too: 3 + 1 + 1 and 4 + 0 + 1 both give 5.
  EXPECT_EQ(rows(p), (QStringList{
                         "预交金收入 1500.00 1500.00 3 0000011-0000015",
                         "预交金退款 -200.00 -200.00 1 0000013-0000013",
                         "预交金作废 -100.00 -100.00 1 0000014-0000014",
                         "其它收入 230.00 230.00 0 ",
                         "现金 700.00 700.00 4 0000011-0000014",
                         "支票 0.00 0.00 0 ",
                         "银行卡 650.00 650.00 1 0000015-0000015",
                         "欠费 80.00 80.00 0 ",
                         "合计 1430.00 1430.00 5 0000011-0000015",
                     }));
}

TEST_P(HandInDayReportTest, ThePeriodHoldsItsBoundsAndAllCashiersTakeEveryones) {
  // The end time is inclusive: one second less drops 80.00 and leaves 1350.00, with the papers
  // unchanged. The key for all cashiers adds the other cashier's 1000, which came on no paper, so
  // count and range stay as they were.
  const struct { const char* key; const char* to; const char* total; } cases[] = {
      {"王收费_1001", "16:00:00", "合计 1430.00 1430.00 5 0000011-0000015"},
      {"王收费_1001", "15:59:59", "合计 1350.00 1350.00 5 0000011-0000015"},
      {"所有收费员", "16:00:00", "合计 2430.00 2430.00 5 0000011-0000015"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.to);
    const StoredProc p = run(QString::fromUtf8(c.key), c.to);
    ASSERT_TRUE(p.succeeded());
    EXPECT_EQ(rows(p).last(), QString::fromUtf8(c.total));
  }
}

TEST_P(HandInDayReportTest, AnUnknownCashierOrAMalformedPeriodIsRefusedAndWritesNothing) {
  // The key with quotes has to come back literally in the message, which shows that it is compared
  // as a value. The last case has a known cashier but a time without seconds.
  const struct { const char* key; const char* to; const char* message; } cases[] = {
      {"某人_9", "16:00:00", "收费员[某人_9]不存在!"},
      {"", "16:00:00", "收费员[]不存在!"},
      {"王收费_1001' or '1'='1", "16:00:00", "收费员[王收费_1001' or '1'='1]不存在!"},
      {"王收费_1001", "16:00", "统计时间不正确!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const StoredProc p = run(QString::fromUtf8(c.key), c.to);
    EXPECT_EQ(p.userMessage(), QString::fromUtf8(c.message));
  }
  EXPECT_EQ(db().scalar("select count(*) from BM_JKRBTJ").toInt(), 0);
}

TEST_P(HandInDayReportTest, TheReportShowsThePeriodFromThePreviousHandInAndLeavesNoBatch) {
  // HandInDailyReportOf throws when the session has uncommitted writes, so the rows inserted in
  // SetUp are committed first.
  db().commit();
  const HandInDailyReport r = HandInDailyReportOf(db(), "5001", "000123", "市一院", "系统管理员");
  EXPECT_TRUE(r.userMessage.isEmpty()) << r.userMessage.toStdString();
  EXPECT_EQ(r.values.value("qrlbRBB_NAME"), "市一院住院收费员交款日报表");
  EXPECT_EQ(r.values.value("qrlbJKDNO0"), "缴款单号:000123");
  EXPECT_EQ(r.values.value("qrlblJKRQ00"), "20261214 17:30:00");
  EXPECT_EQ(r.values.value("qrlbCZRQ00"), "20261201 09:00:00至20261214 16:00:00");
  EXPECT_EQ(r.values.value("qrlbSFY000"), "王收费");
  EXPECT_EQ(r.values.value("qrlbCZY000"), "系统管理员");
  // These are the nine items of the procedure's batch in the same order, now formatted for print:
  // thousands are grouped, and the zero at index 5 appears as ".00".
  ASSERT_EQ(r.rows.size(), 9u);
  EXPECT_EQ(r.rows[0].name, "预交金收入");
  EXPECT_EQ(r.rows[0].amount, "1,500.00");
  EXPECT_EQ(r.rows[0].papers, "3");
  EXPECT_EQ(r.rows[5].amount, ".00");
  EXPECT_EQ(r.rows[8].total, "1,430.00");  // the other cashier's 1000 is not in it
  EXPECT_EQ(db().scalar("select count(*) from BM_JKRBTJ").toInt(), 0);
  // The batch rows must be gone and no write left pending, otherwise the caller's next commit
  // could make them permanent.
  EXPECT_FALSE(db().holdsWrites());

  // The cashier's first hand-in shows its own first payment.
  db().exec("delete from BM_JKB000 where JKDH00 = 4000");
  db().commit();
  EXPECT_EQ(HandInDailyReportOf(db(), "5001", "", "", "").values.value("qrlbCZRQ00"),
            "20261214 08:00:00至20261214 16:00:00");
}

TEST_P(HandInDayReportTest, TheReportKeepsAProcedureRefusalAndNeedsASessionWithoutOpenWork) {
  // With the payments moved to 9999 no cashier can be named for the hand-in, so the procedure gets
  // an empty key and its refusal shows empty brackets.
  db().exec("update ZY_BRJFB0 set JFCZY0 = 9999 where JKBID0 = 5001");
  db().commit();
  const HandInDailyReport r = HandInDailyReportOf(db(), "5001", "", "", "");
  EXPECT_EQ(r.userMessage, "收费员[]不存在!");
  EXPECT_TRUE(r.rows.empty());
  // This update is left uncommitted on purpose: it is the open work that makes the next call
  // throw. The rollback then discards it.
  db().exec("update ZY_BRJFB0 set JFCZY0 = 1001 where JKBID0 = 5001");
  EXPECT_THROW(HandInDailyReportOf(db(), "5001", "", "", ""), std::logic_error);
  db().rollback();
}

HIS_INSTANTIATE_DB_TEST(HandInDayReportTest);

}  // namespace
