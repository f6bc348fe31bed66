// The hand-in tables: the view lists a hand-in once per receipt kind it took
// in, and once with its own totals when it took in no paper; a branch holds
// one cut-off time per weekday and side.
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "core/db/money.h"
#include "testing/db_fixture.h"

using namespace his;

namespace {

class HandInTablesTest : public his::testing::DbTest {};

TEST_P(HandInTablesTest, TheViewHasOneRowPerReceiptKindOrOneWithTheHandInsOwnTotals) {
  // Hand-in 1 gets two receipt kinds below whose amounts add up to its own totals (30 + 20 = 50
  // cash, 7 + 0 = 7 transfer); hand-in 2 gets none, so its 9 and 1 can only come from this row.
  db().exec("insert into BM_JKB000 (JKDH00, SFY000, XJJE00, ZZJE00) values (1, 1001, 50, 7)");
  db().exec("insert into BM_JKB000 (JKDH00, SFY000, XJJE00, ZZJE00) values (2, 1001, 9, 1)");
  db().exec("insert into BM_JKPJMX (JKDH00, PLBH00, PJMC00, XJJE00, ZZJE00) values (1, 8, '预交金收据', 30, 7)");
  // ZZJE00 is left out here, and the view must still yield an amount equal to zero for it.
  db().exec("insert into BM_JKPJMX (JKDH00, PLBH00, PJMC00, XJJE00) values (1, 3, '住院发票', 20)");
  QSqlQuery q = db().select("select JKDH00, PJMC00, XJJE00, ZZJE00, PJZFJE from VW_ZY_JKB000 order by JKDH00, PLBH00");
  struct Row { qint64 no; QString kind; Money cash, transfer; };
  // Sorted by PLBH00 within a hand-in, so kind 3 comes before kind 8 although it was inserted
  // second.
  const Row expected[] = {{1, "住院发票", Money::fromCents(20 * 100), Money()},
                          {1, "预交金收据", Money::fromCents(30 * 100), Money::fromCents(7 * 100)},
                          {2, QString(), Money::fromCents(9 * 100), Money::fromCents(1 * 100)}};
  for (const Row& e : expected) {
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toLongLong(), e.no);
    EXPECT_EQ(q.value(1).toString(), e.kind);
    EXPECT_EQ(Money::fromVariant(q.value(2)), e.cash);
    EXPECT_EQ(Money::fromVariant(q.value(3)), e.transfer);
    EXPECT_EQ(Money::fromVariant(q.value(4)), Money());
  }
  // A further row would mean, for instance, that hand-in 1 was also listed with its own totals,
  // counting its money twice.
  EXPECT_FALSE(q.next());
}

TEST_P(HandInTablesTest, ABranchHoldsOneTimePerWeekdayAndSide) {
  EXPECT_EQ(db().scalar("select count(*) from XT_MRJKSJ where MZZYBZ = '1' and YYID00 = '0'").toInt(), 7);
  EXPECT_EQ(db().scalar("select count(*) from XT_MRJKSJ where MZZYBZ = '1' and YYID00 = '1001'").toInt(), 7);
  EXPECT_EQ(db().scalar("select XQMC00 from XT_MRJKSJ where XQXH00 = 7 and YYID00 = '0'").toString(), "星期日");
  // Weekday 1 of side '1' is already among the seven rows counted for branch '0', so a second one
  // must be refused.
  EXPECT_THROW(db().exec("insert into XT_MRJKSJ (XQXH00, XQMC00, MZZYBZ, MRJKSJ, YYID00) "
                         "values (1, '星期一', '1', '08:00:00', '0')"),
               DbError);
  // Only MZZYBZ differs from the refused row, which shows that the side is part of what must be
  // unique.
  EXPECT_NO_THROW(db().exec("insert into XT_MRJKSJ (XQXH00, XQMC00, MZZYBZ, MRJKSJ, YYID00) "
                            "values (1, '星期一', '0', '08:00:00', '0')"));
}

HIS_INSTANTIATE_DB_TEST(HandInTablesTest);

}  // namespace
