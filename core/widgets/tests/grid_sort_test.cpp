// Sorting a listing by a grid title: only the grid's own columns reach the
// statement, and the old order is replaced, not added to.
#include <gtest/gtest.h>

#include "core/widgets/grid_sort.h"
#include "testing/db_fixture.h"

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

namespace {

TEST(GridSortTest, TheMarkedTitlesSortInTheGridsOrder) {
  // The grid's columns: an alias of NVL(...), a qualified name, a quoted alias.
  const GridSortColumns known{{"JE0000", "A.ZYH000", "\"金额\"", "XM0000"}};
  const QString sql = "select A.ZYH000, NVL(A.JE0000,0) JE0000, 'Ab' \"金额\" from V A where A.BZ = 'x' order by 1";
  struct Case {
    const char* what;
    QList<std::pair<int, SortMarker>> markers;
    QString expected;
  } cases[] = {
      {"none: no ORDER BY at all", {}, "select A.ZYH000, NVL(A.JE0000,0) JE0000, 'Ab' \"金额\" from V A where A.BZ = 'x'"},
      {"two, left to right, the second descending",
       {{0, SortMarker::Ascending}, {1, SortMarker::Descending}},
       "select A.ZYH000, NVL(A.JE0000,0) JE0000, 'Ab' \"金额\" from V A where A.BZ = 'x' ORDER BY JE0000,A.ZYH000 DESC"},
      {"a quoted alias", {{2, SortMarker::Ascending}},
       "select A.ZYH000, NVL(A.JE0000,0) JE0000, 'Ab' \"金额\" from V A where A.BZ = 'x' ORDER BY \"金额\""},
      {"a column outside the list sorts nothing", {{7, SortMarker::Ascending}},
       "select A.ZYH000, NVL(A.JE0000,0) JE0000, 'Ab' \"金额\" from V A where A.BZ = 'x'"},
  };
  for (const Case& c : cases) EXPECT_EQ(SortQueryByGridTitle(sql, known, c.markers), c.expected) << c.what;
  // The literals keep their case; an ORDER BY in a literal or brackets stays.
  const QString tricky = "select X from V where Y = 'order by z' and Z in (select 1 from W order by 1)";
  EXPECT_EQ(SortQueryByGridTitle(tricky, known, {{3, SortMarker::Descending}}), tricky + " ORDER BY XM0000 DESC");
  // A program's own expression may stand in the list.
  EXPECT_EQ(SortQueryByGridTitle("select * from V", GridSortColumns{{"NVL(A.JE0000, 0)"}},
                                 {{0, SortMarker::Ascending}}),
            "select * from V ORDER BY NVL(A.JE0000, 0)");
}

class GridSortDbTest : public his::testing::DbTest {};

TEST_P(GridSortDbTest, AResortKeepsTheBindsAndAFailureKeepsTheRows) {
  db().exec("create table T_SORT (ZYH000 varchar(10), JE0000 numeric(14,4))");
  for (const auto& [no, je] : {std::pair{"Z1", "5"}, {"Z2", "7"}, {"Z3", "5"}, {"Z4", "1"}})
    db().exec("insert into T_SORT values (:a, :b)", {{":a", QString(no)}, {":b", QString(je)}});
  GridModel m;
  GridColumnSpec a, b;
  a.field = "ZYH000";
  b.field = "JE0000";
  m.setColumns({b, a});
  const QString sql = "select ZYH000, JE0000 from T_SORT where JE0000 > :lvJE0000";
  // Clicked right first: the grid's order still puts the amount first.
  m.setSortMarker(1, SortMarker::Descending);
  m.setSortMarker(0, SortMarker::Ascending);
  ReloadSortedByGridTitles(db(), m, sql, {{":lvJE0000", 2}}, SortColumnsOf(m));
  QStringList order;
  for (int r = 0; r < m.rowCount(); ++r) order << m.editText(r, 1);
  EXPECT_EQ(order, (QStringList{"Z3", "Z1", "Z2"}));
  EXPECT_THROW(ReloadSortedByGridTitles(db(), m, sql + " and NOSUCH = 1", {{":lvJE0000", 2}}, SortColumnsOf(m)),
               DbError);
  EXPECT_EQ(m.rowCount(), 3);
}

HIS_INSTANTIATE_DB_TEST(GridSortDbTest);

}  // namespace
