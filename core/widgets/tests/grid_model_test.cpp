// The extended grid's model: typed values read from a select on both
// engines, captions, display formats and alignment, footers summed exactly
// over the rows shown, and the filter narrowing the rows by an index list.
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <gtest/gtest.h>

#include "core/widgets/grid_filter.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/grid_sort.h"
#include "testing/db_fixture.h"
#include "testing/recording_presenter.h"

namespace his {
namespace {

using T = GridValueType;

// Sets only what the tests vary and leaves the rest of the column at its defaults. Captions go
// through UTF-8 because many are Chinese; field names are plain ASCII.
GridColumnSpec Col(const char* field, const char* caption, GridFooter footer = GridFooter::None) {
  GridColumnSpec c;
  c.field = QString::fromLatin1(field);
  c.caption = QString::fromUtf8(caption);
  c.footer = footer;
  return c;
}

class GridModelDbTest : public testing::DbTest {};

TEST_P(GridModelDbTest, ReadsTypedValuesOfASelectOnEitherEngine) {
  db().exec("create table T_GRID (ZYH000 varchar(10), JE0000 numeric(14,4), SL0000 integer, RQ0000 varchar(19))");
  db().exec("insert into T_GRID values ('ZY001', 12.5, 3, '2026-01-31 23:00:00')");
  db().exec("insert into T_GRID values ('ZY002', 0.1, null, '2026-02-01 00:30:00')");
  db().exec("insert into T_GRID values ('ZY003', 0.2, 7, null)");
  QSqlQuery q = db().select("select ZYH000, JE0000, SL0000, RQ0000 from T_GRID order by ZYH000");
  // Only the two named fields get a type from the caller. ZYH000 and SL0000 take theirs from the
  // query, which the type checks below confirm.
  const GridRowSet rows = GridRowSet::FromQuery(q, {{"JE0000", T::Money}, {"RQ0000", T::DateTime}});
  ASSERT_EQ(rows.rowCount(), 3);
  EXPECT_EQ(rows.field(0).type, T::Text);
  EXPECT_EQ(rows.field(2).type, T::Integer);
  EXPECT_EQ(rows.text(0, 1), "12.50");
  // 0.1 yuan is exactly 10 cents, which a binary fraction could not promise.
  EXPECT_EQ(rows.money(1, 1), Money::fromCents(10));
  EXPECT_TRUE(rows.isNull(1, 2));
  EXPECT_EQ(rows.text(2, 2), "7");
  EXPECT_EQ(rows.text(0, 3), "2026-01-31 23:00:00");
  EXPECT_TRUE(rows.isNull(2, 3));

  GridModel model;
  model.setRows(rows);
  model.setColumns({Col("ZYH000", "住院|号", GridFooter::Count), Col("JE0000", "金额", GridFooter::Sum),
                    Col("SL0000", "数量", GridFooter::Sum)});
  // 0.1 + 0.2 + 12.5 exactly, as the yuan the cashier sees.
  EXPECT_EQ(model.footerValue(1), "12.80");
  // 3 + null + 7: a null adds nothing, and the sum of an integer column is still shown with two
  // decimals.
  EXPECT_EQ(model.footerValue(2), "10.00");
  EXPECT_EQ(model.footerValue(0), "3");
  // A bar in the caption becomes a line break in the title.
  EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "住院\n号");
}

// A numeric column read without a type is a real number on either engine
// (PostgreSQL hands it over as text): every digit kept.
TEST_P(GridModelDbTest, ReadsUntypedNumericColumnsAsExactReals) {
  db().exec("create table T_GRID (JE0000 numeric(14,4), SL0000 numeric(14,4))");
  db().exec("insert into T_GRID values (0.1, -1234567890.1234)");
  db().exec("insert into T_GRID values (null, 0)");
  // Ordering by SL0000 puts the negative number in row 0 and the row with the null JE0000 in row
  // 1.
  QSqlQuery q = db().select("select JE0000, SL0000 from T_GRID order by SL0000");
  const GridRowSet rows = GridRowSet::FromQuery(q);
  ASSERT_EQ(rows.rowCount(), 2);
  EXPECT_EQ(rows.field(0).type, T::Real);
  // Compared without a tolerance on purpose: the number read must be the very double that the
  // literal gives.
  EXPECT_EQ(rows.number(0, 0), 0.1);
  EXPECT_EQ(rows.number(0, 1), -1234567890.1234);
  EXPECT_FALSE(rows.number(1, 0).has_value());
  EXPECT_EQ(rows.number(1, 1), 0.0);
}

// A long select keeps every row's own value however its texts repeat: next
// to each other and apart, nulls apart from empty texts, Chinese texts, a
// column of more distinct values than are ever looked up, numbers read
// beside them; and the filter and a title sort over the rows see the same.
TEST_P(GridModelDbTest, ALongSelectKeepsEachRowsValues) {
  // Row r holds I = r + 1. T cycles through null, empty, a W text and a Chinese text, so equal
  // texts lie apart; U differs in every row; R repeats for up to three rows in succession. For
  // example I = 3 gives 3 % 4 = 3 and 3 % 7 = 3, hence 项3 in row 2. Q moves in quarters, which a
  // double holds exactly.
  const QString sql = QStringLiteral(
      "with recursive N(I) as (select 1 union all select I + 1 from N where I < 140000)"
      " select case I % 4 when 0 then null when 1 then '' when 2 then 'W' || (I % 5) else '项' || (I % 7) end T,"
      " 'D' || I U, 'R' || (I / 3) R, I, (I % 1000) * 0.25 Q from N order by I");
  QSqlQuery q = db().select(sql);
  const GridRowSet rows = GridRowSet::FromQuery(q);
  // The query is finished and its transaction ended before the rows are looked at, so they have to
  // stand without it.
  q.finish();
  db().rollback();
  ASSERT_EQ(rows.rowCount(), 140000);
  QSqlQuery again = db().select(sql);
  // Mismatches are counted and checked once after the loop, so a fault gives one number instead of
  // hundreds of thousands of failures.
  int row = 0, wrong = 0;
  while (again.next() && row < rows.rowCount()) {
    for (int c = 0; c < 3; ++c) {
      const QVariant fetched = again.value(c);
      const QString text = rows.text(row, c);
      // QString compares a null and an empty text as equal, so nullness is checked separately,
      // both for the cell and for the text it returns.
      if (rows.isNull(row, c) != fetched.isNull() || text != fetched.toString() ||
          text.isNull() != fetched.toString().isNull())
        ++wrong;
    }
    if (rows.number(row, 3) != double(again.value(3).toLongLong()) ||
        rows.number(row, 4) != again.value(4).toDouble())
      ++wrong;
    ++row;
  }
  again.finish();
  db().rollback();
  // The loop also ends when either side runs out early, so the row count has to be checked as
  // well.
  EXPECT_EQ(row, 140000);
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(rows.isNull(3, 0));
  EXPECT_FALSE(rows.isNull(0, 0));
  EXPECT_TRUE(rows.text(0, 0).isEmpty());
  EXPECT_EQ(rows.text(2, 0), QStringLiteral("项3"));
  EXPECT_EQ(rows.text(139998, 1), "D139999");
  // The repeated texts are kept once: "", W0 to W4 and 项0 to 项6.
  EXPECT_EQ(rows.field(0).texts.distinctCount(), 13u);
  EXPECT_EQ(rows.field(2).texts.distinctCount(), 46667u);

  testing::ensureApplication();
  GridModel m;
  m.setRows(rows);
  // The columns stand in another order than the query's fields: U is column 0 here but field 1 in
  // the rows. Conditions, markers and editText below count by these columns.
  m.setColumns({Col("U", "U"), Col("T", "T"), Col("R", "R"), Col("I", "I")});
  TDBGridEh grid;
  grid.setGridModel(&m);
  TDbGridEhFilter filter(&grid);
  const auto kw = [](int col, const char* k) {
    return FilterCondition{col, {}, FilterKind::String, QString::fromUtf8(k), QString::fromUtf8(k)};
  };
  struct Case {
    const char* what;
    FilterCondition condition;
    int shown;
  };
  // The counts follow from the remainders. W2 needs I % 4 = 2 and I % 5 = 2, so I % 20 = 2, and
  // 140000 / 20 = 7000. 项3 needs I % 4 = 3 and I % 7 = 3, so I % 28 = 3, and 140000 / 28 = 5000.
  // Keywords match anywhere in the text and ignore case, so d13999 finds one number of five digits
  // and ten of six.
  const QList<Case> cases = {
      {"a text repeated apart: I % 20 = 2", kw(1, "w2"), 7000},
      {"Chinese texts: I % 28 = 3", kw(1, "项3"), 5000},
      {"past the texts looked up: D13999 and D139990 to D139999", kw(0, "d13999"), 11},
      {"repeats next to each other: I 139998 to 140000", kw(2, "R46666"), 3},
  };
  for (const Case& c : cases) {
    filter.ClearFilter();
    filter.addCondition(c.condition);
    EXPECT_EQ(m.shownRowCount(), c.shown) << c.what;
    for (int r = 0; r < m.shownRowCount(); ++r)
      ASSERT_EQ(m.editText(r, 0), "D" + m.editText(r, 3)) << c.what;
  }
  filter.ClearFilter();

  // Sorted by the distinct texts, each row keeps its own repeated ones.
  m.setSortMarker(0, SortMarker::Descending);
  // Runs the statement again with an order on U. U is a text, so D99999 comes before D139999 when
  // descending, and D1, the start of many others, comes last.
  ReloadSortedByGridTitles(db(), m, sql, {}, SortColumnsOf(m));
  ASSERT_EQ(m.rowCount(), 140000);
  EXPECT_EQ(m.editText(0, 0), "D99999");
  EXPECT_EQ(m.editText(139999, 0), "D1");
  wrong = 0;
  for (int r = 0; r < m.rowCount(); ++r) {
    const int i = m.editText(r, 3).toInt();
    // The expected texts are worked out again from the row's own I, as the row number no longer
    // gives it. Null and empty compare as equal here; the loop over the second fetch above tells
    // them apart.
    const QString t = i % 4 == 0   ? QString()
                      : i % 4 == 1 ? QString("")
                      : i % 4 == 2 ? "W" + QString::number(i % 5)
                                   : QStringLiteral("项") + QString::number(i % 7);
    if (m.editText(r, 0) != "D" + QString::number(i) || m.editText(r, 1) != t ||
        m.editText(r, 2) != "R" + QString::number(i / 3))
      ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

HIS_INSTANTIATE_DB_TEST(GridModelDbTest);

// The whole text has to be a number: blanks around it, a plus sign and an exponent are accepted,
// while "1-2", a lone minus and full-width digits give no value instead of a partly read one.
TEST(GridModelTest, RealNumbersAreReadFromTheirTexts) {
  struct Case {
    const char* text;
    std::optional<double> number;
  };
  const Case cases[] = {{"12.3400", 12.34},   {"-0.5", -0.5},         {"0.1", 0.1},
                        {"1e5", 100000.0},    {"2.5E-3", 0.0025},     {"123456789.123456789", 123456789.123456789},
                        {" 7 ", 7.0},         {"+5", 5.0},            {"abc", std::nullopt},
                        {"1-2", std::nullopt}, {"-", std::nullopt},   {"１２", std::nullopt}};
  // Each text becomes a row of its own, so the row number is also the index into cases.
  std::vector<QStringList> texts;
  for (const Case& c : cases) texts.push_back({QString::fromUtf8(c.text)});
  const GridRowSet rows = GridRowSet::FromTexts({"SL0000"}, {T::Real}, texts);
  for (int r = 0; r < rows.rowCount(); ++r) {
    SCOPED_TRACE(cases[r].text);
    EXPECT_EQ(rows.number(r, 0), cases[r].number);
  }
}

// Four rows chosen for their edges: "azy" and "Z Y" for keyword matching, a negative and an empty
// amount, which reads as null, and times on both sides of a midnight and exactly on it.
GridRowSet Rows() {
  return GridRowSet::FromTexts({"ZYH000", "JE0000", "SJ0000", "BZ0000"},
                               {T::Text, T::Money, T::DateTime, T::Text},
                               {{"ZY001", "12.50", "2026-01-31 23:00:00", "a"},
                                {"azy", "-3", "2026-02-01 00:30:00", ""},
                                {"Z Y", "1200", "2026-01-15 08:00:00", "abc"},
                                {"B7", "", "2026-02-01 00:00:00", "12,50"}});
}

TEST(GridModelTest, DisplayFormatsAlignmentAndHiddenColumns) {
  testing::ensureApplication();
  GridModel m;
  m.setRows(Rows());
  std::vector<GridColumnSpec> cols = {Col("ZYH000", "住院号"), Col("JE0000", "金额"), Col("BZ0000", "备注"),
                                      Col("MISSING", "无")};
  cols[1].displayFormat = "#,##0.00";
  cols[2].alignment = Qt::AlignRight;
  m.setColumns(cols);
  // displayText applies the column's format; editText keeps the plain money text without the
  // thousands comma.
  EXPECT_EQ(m.displayText(2, 1), "1,200.00");
  EXPECT_EQ(m.editText(2, 1), "1200.00");
  EXPECT_EQ(m.displayText(3, 1), "");  // null
  EXPECT_TRUE(m.rightAligned(1));       // money
  EXPECT_FALSE(m.rightAligned(0));
  EXPECT_TRUE(m.rightAligned(2));       // the column says so
  EXPECT_EQ(m.displayText(0, 3), "");   // a field the rows lack
  // A 0 in the format forces a digit and a # drops it when there is none, so "#,###.00" shows zero
  // as ".00" and -0.5 as "-.50". 0.125 is exact in binary and gives 0.13, so a half is rounded
  // away from zero. Each entry pairs by index with expected, so both lists must grow together.
  const std::pair<double, const char*> formats[] = {{1234.5, "0.00"}, {-1234.5, "#,##0.00"}, {0.125, "0.0#"},
                                                    {2, "0.##"},      {1234567, "#,##0"},
                                                    {0, "#,###.00"},  {-0.5, "#,###.00"},
                                                    {1234.5, "#,###.00"}};
  const char* expected[] = {"1234.50", "-1,234.50", "0.13", "2", "1,234,567", ".00", "-.50", "1,234.50"};
  for (size_t i = 0; i < std::size(formats); ++i)
    EXPECT_EQ(FormatGridNumber(formats[i].first, QString::fromLatin1(formats[i].second)), expected[i]);

  TDBGridEh grid;
  grid.setGridModel(&m);
  // Visibility travels both ways: a change in the model hides the grid's column, and showing it
  // through the grid is written back to the model.
  m.setColumnVisible(2, false);
  EXPECT_TRUE(grid.isColumnHidden(2));
  SetGridColumnVisible(&grid, 2, true);
  EXPECT_TRUE(m.column(2).visible);
  EXPECT_FALSE(grid.isColumnHidden(2));
}

TEST(GridModelTest, TitleClicksCycleTheSortMarkerAndReportIt) {
  testing::ensureApplication();
  GridModel m;
  m.setRows(Rows());
  m.setColumns({Col("ZYH000", "住院号"), Col("JE0000", "金额"), Col("SJ0000", "时间")});
  TDBGridEh grid;
  grid.setGridModel(&m);
  int changes = 0;
  QObject::connect(&grid, &TDBGridEh::sortMarkingChanged, [&] { ++changes; });
  // The header's signal is emitted directly, with no mouse involved. A column's first click marks
  // it ascending, the second descending and the third clears it, so column 0 ends descending after
  // two clicks and column 2 ascending after one.
  emit grid.horizontalHeader()->sectionClicked(2);
  emit grid.horizontalHeader()->sectionClicked(0);
  emit grid.horizontalHeader()->sectionClicked(0);
  EXPECT_EQ(changes, 3);
  const QList<std::pair<int, SortMarker>> markers = m.sortMarkers();
  ASSERT_EQ(markers.size(), 2);
  EXPECT_EQ(markers[0], std::make_pair(0, SortMarker::Descending));  // left to right, not by click
  EXPECT_EQ(markers[1], std::make_pair(2, SortMarker::Ascending));
  emit grid.horizontalHeader()->sectionClicked(0);
  // The third click on column 0 takes its marker away; only column 2 is left.
  EXPECT_EQ(m.sortMarkers().size(), 1);
}

TEST(GridModelTest, FixedColumnsStayInViewAndMoveWithTheRows) {
  testing::ensureApplication();
  GridModel m;
  std::vector<QStringList> rows;
  // Two hundred rows overflow a grid 300 pixels high, so the scroll check below has a range to
  // move through.
  for (int i = 0; i < 200; ++i) rows.push_back({QString("ZY%1").arg(i), "x", "y", "z"});
  m.setRows(GridRowSet::FromTexts({"A", "B", "C", "D"}, {}, rows));
  std::vector<GridColumnSpec> cols = {Col("A", "住院号"), Col("B", "姓名"), Col("C", "金额"), Col("D", "备注")};
  for (GridColumnSpec& c : cols) c.width = 300;
  m.setColumns(cols);
  TDBGridEh grid;
  grid.resize(400, 300);
  grid.setGridModel(&m);
  grid.show();
  EXPECT_FALSE(grid.fixedView()->isVisible());
  // Fixing two columns brings up the second view, which shows only those: 2 * 300 = 600 pixels,
  // even though the grid itself is 400 wide.
  m.setFixedColumns(2);
  ASSERT_TRUE(grid.fixedView()->isVisible());
  const QList<bool> hidden = {grid.fixedView()->isColumnHidden(0), grid.fixedView()->isColumnHidden(1),
                              grid.fixedView()->isColumnHidden(2), grid.fixedView()->isColumnHidden(3)};
  EXPECT_EQ(hidden, (QList<bool>{false, false, true, true}));
  EXPECT_EQ(grid.fixedView()->width(), 600);
  // One selection; the rows scroll together.
  grid.selectRow(150);
  EXPECT_TRUE(grid.fixedView()->selectionModel()->isRowSelected(150, {}));
  grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
  EXPECT_EQ(grid.fixedView()->verticalScrollBar()->value(), grid.verticalScrollBar()->value());
  // A hidden fixed column leaves the fixed view with the other.
  m.setColumnVisible(1, false);
  EXPECT_TRUE(grid.fixedView()->isColumnHidden(1));
  // The fixed view shrinks by the hidden column's 300 pixels.
  EXPECT_EQ(grid.fixedView()->width(), 300);
}

// Lists the first column of the rows the model currently shows: rowCount follows the filter, so
// rows filtered out are missing here.
QStringList Shown(const GridModel& m) {
  QStringList out;
  for (int r = 0; r < m.rowCount(); ++r) out << m.editText(r, 0);
  return out;
}

TEST(GridModelTest, TheFilterTestsTypedValuesAndTheFootersFollowIt) {
  testing::ensureApplication();
  GridModel m;
  m.setRows(Rows());
  m.setColumns({Col("ZYH000", "住院号", GridFooter::Count), Col("JE0000", "金额", GridFooter::Sum),
                Col("SJ0000", "时间"), Col("BZ0000", "备注")});
  TDBGridEh grid;
  grid.setGridModel(&m);
  TDbGridEhFilter filter(&grid);
  EXPECT_EQ(filter.columnKind(0), FilterKind::String);
  // The column's type decides how a condition compares; as texts, "1200" would sort before "20".
  EXPECT_EQ(filter.columnKind(1), FilterKind::Float);  // money compares as a number
  EXPECT_EQ(filter.columnKind(2), FilterKind::Date);

  struct Case {
    const char* what;
    QList<FilterCondition> conditions;
    QStringList shown;
    const char* count;
    const char* sum;
  };
  // A keyword condition carries the same text in both bounds; range below uses them as lower and
  // upper limit.
  const auto kw = [](int col, const char* k) {
    return FilterCondition{col, {}, FilterKind::String, QString::fromUtf8(k), QString::fromUtf8(k)};
  };
  const auto range = [](int col, FilterKind kind, const char* lo, const char* hi) {
    return FilterCondition{col, {}, kind, QString::fromUtf8(lo), QString::fromUtf8(hi)};
  };
  // Conditions add up, so a row must meet all of them, and the footers cover only the rows left:
  // 12.50 + -3 = 9.50. In the date case the upper day is included whole: 23:00 on the 31st stays,
  // 00:00 on the 1st is already out, and the row of the 15th lies below the lower limit.
  const QList<Case> cases = {
      {"zy finds ZY001 and azy, not Z Y", {kw(0, "zy")}, {"ZY001", "azy"}, "2", "9.50"},
      {"money as numbers; a null amount never matches", {range(1, FilterKind::Float, "-5", "20")},
       {"ZY001", "azy"}, "2", "9.50"},
      {"the upper day ends before the next midnight",
       {range(2, FilterKind::Date, "2026-01-20 00:00:00", "2026-01-31 00:00:00")}, {"ZY001"}, "1", "12.50"},
      {"two conditions", {kw(0, "z"), range(1, FilterKind::Float, "100", "2000")}, {"Z Y"}, "1", "1200.00"},
      {"nothing", {kw(3, "zzz")}, {}, "0", "0.00"},
  };
  for (const Case& c : cases) {
    // Conditions pile up on the filter, so each case has to start from an empty one.
    filter.ClearFilter();
    for (const FilterCondition& f : c.conditions) filter.addCondition(f);
    EXPECT_EQ(Shown(m), c.shown) << c.what;
    EXPECT_EQ(m.footerValue(0), c.count) << c.what;
    EXPECT_EQ(m.footerValue(1), c.sum) << c.what;
  }
  // A refetch is narrowed again at once.
  filter.ClearFilter();
  filter.addCondition(kw(0, "zy"));
  // New rows do not drop the conditions; they are applied without another call to the filter.
  m.setRows(Rows());
  EXPECT_EQ(Shown(m), (QStringList{"ZY001", "azy"}));
  filter.ClearFilter();
  EXPECT_EQ(m.rowCount(), 4);
}

TEST(GridModelTest, ThePlainGridFilterHoldsTenConditions) {
  testing::ensureApplication();
  testing::RecordingPresenter presenter;
  GridModel m;
  m.setRows(Rows());
  m.setColumns({Col("ZYH000", "住院号")});
  TDBGridEh grid;
  grid.setGridModel(&m);
  TDbGridFilter filter(&grid);
  // Equal conditions are not merged: each one takes up a place, so the same keyword can fill the
  // list.
  for (int i = 0; i < TDbGridFilter::kMaxConditions; ++i)
    EXPECT_TRUE(filter.addCondition({0, {}, FilterKind::String, "z", "z"}));
  // A condition beyond the limit is refused with one message, and the conditions already held keep
  // working: only B7, which has no z, is filtered out.
  EXPECT_FALSE(filter.addCondition({0, {}, FilterKind::String, "y", "y"}));
  EXPECT_EQ(presenter.texts().size(), 1);
  EXPECT_EQ(filter.conditions().size(), TDbGridFilter::kMaxConditions);
  EXPECT_EQ(Shown(m), (QStringList{"ZY001", "azy", "Z Y"}));
}

}  // namespace
}  // namespace his
