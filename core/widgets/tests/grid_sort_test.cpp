// Sorting a listing by a grid title: only the grid's own columns reach the
// statement, and the old order is replaced, not added to.
#include <gtest/gtest.h>

#include "core/widgets/grid_sort.h"

using namespace his;

namespace {

const GridSortColumns kKnown{{"A.QDH000", "A.ZYH000", "HJJE00"}};

TEST(GridSortTest, ReplacesTheOrderWithTheClickedKnownColumn) {
  struct Case {
    const char* sql;
    const char* column;
    bool descending;
    const char* expected;
  } cases[] = {
      {"select * from V A where 1 = 1 order  by  A.RYBQBH,A.QDH000", "A.ZYH000", false,
       "select * from V A where 1 = 1 ORDER BY A.ZYH000"},
      {"select * from V A ORDER BY A.ZYH000 desc", "A.QDH000", true, "select * from V A ORDER BY A.QDH000 desc"},
      {"select * from V A", "HJJE00", false, "select * from V A ORDER BY HJJE00"},
      // Only the last order goes: one inside a sub-query stays.
      {"select * from (select * from T order by X) A order by A.QDH000", "HJJE00", true,
       "select * from (select * from T order by X) A ORDER BY HJJE00 desc"},
      // A column named ORDER0 is no order clause.
      {"select ORDER0 from V A order by A.QDH000", "HJJE00", false, "select ORDER0 from V A ORDER BY HJJE00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SortQueryByGridTitle(c.sql, kKnown, c.column, c.descending), c.expected) << c.sql;
}

TEST(GridSortTest, AColumnOutsideTheGridLeavesTheStatementAlone) {
  const QString sql = "select * from V A order by A.QDH000";
  for (const char* column : {"A.XM0000", "1; drop table V", "HJJE00 desc, (select 1)", ""})
    EXPECT_EQ(SortQueryByGridTitle(sql, kKnown, column, false), sql) << column;
  // Even a known entry that is no plain name is refused.
  const GridSortColumns odd{{"A.QDH000 desc"}};
  EXPECT_EQ(SortQueryByGridTitle(sql, odd, "A.QDH000 desc", false), sql);
  EXPECT_EQ(kKnown.at(1), "A.ZYH000");
  EXPECT_EQ(kKnown.at(3), "");
  EXPECT_EQ(kKnown.at(-1), "");
}

}  // namespace
