// The grid filter narrows the rows a grid already holds: keywords match
// anywhere in the text, ranges include both ends in either order, dates with
// a time of day run to the end of the upper day, conditions add up, a refilled
// grid is filtered again, and the row a form acts on is always one shown.
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "core/widgets/grid_filter.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"
#include "testing/recording_presenter.h"

namespace his {
namespace {

using testing::DialogAnswerer;

// name, amount, paid on, paid at
const QList<QStringList> kRows = {
    {" Chen Ming ", "500.00", "20261201", "2026-12-01 09:30:00"},
    {"Liu Fang", "1,200.00", "20261205", "2026-12-05 23:59:00"},
    {"Huang Qiang", "-30.00", "20261210", "2026-12-10 00:00:00"},
    {"Zhou Jing", "", "20261215", "2026-12-16 00:00:01"},
};

// Empties the grid before filling, so a second call replaces all rows. Rows and columns must exist
// before setItem, which has no effect on cells outside the table.
void Fill(QTableWidget* grid, const QList<QStringList>& rows) {
  grid->setRowCount(0);
  grid->setColumnCount(4);
  grid->setHorizontalHeaderLabels({"姓名", "交款金额", "交款日期", "交款时间"});
  grid->setRowCount(int(rows.size()));
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < 4; ++c) grid->setItem(r, c, new QTableWidgetItem(rows[r][c]));
}

// Trims the names, since the first row is stored with blanks around its name.
QStringList Shown(QTableWidget* grid) {
  QStringList out;
  for (int r : VisibleRows(grid)) out << grid->item(r, 0)->text().trimmed();
  return out;
}

class GridFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureApplication();
    grid = std::make_unique<QTableWidget>();
    Fill(grid.get(), kRows);
    filter = new TDbGridEhFilter(grid.get());
    // Column 0 gets no kind here, yet the tests below filter it by keyword, so they rely on that
    // being the default. JFJE00 is the name quoted when a bound is refused.
    filter->setColumnKind(1, FilterKind::Float, "JFJE00");
    filter->setColumnKind(2, FilterKind::Date);
    filter->setColumnKind(3, FilterKind::Date);
  }
  std::unique_ptr<QTableWidget> grid;
  TDbGridEhFilter* filter = nullptr;
  testing::RecordingPresenter presenter;
};

TEST_F(GridFilterTest, ConditionsNarrowTheRowsTheyAccept) {
  struct Case {
    const char* what;
    QList<FilterCondition> conditions;
    QStringList shown;
  };
  const auto kw = [](int col, const char* k) {
    return FilterCondition{col, {}, FilterKind::String, QString::fromUtf8(k), QString::fromUtf8(k)};
  };
  const auto range = [](int col, FilterKind kind, const char* lo, const char* hi) {
    return FilterCondition{col, {}, kind, QString::fromUtf8(lo), QString::fromUtf8(hi)};
  };
  // "1,200.00" is read as 1200 and meets the upper bound 1200. The fourth row's time, 00:00:01 on
  // the 16th, lies past a range ending on the 15th. In the last case all four names contain g, and
  // the range 0 to 100000 then drops -30.00 and the blank amount, which leaves the first two rows.
  const QList<Case> cases = {
      {"keyword inside the text, any case, blanks trimmed", {kw(0, "ming")}, {"Chen Ming"}},
      {"keyword in several rows", {kw(0, "n")}, {"Chen Ming", "Liu Fang", "Huang Qiang", "Zhou Jing"}},
      {"keyword found nowhere", {kw(0, "wu")}, {}},
      {"amounts with both ends included, grouped thousands read",
       {range(1, FilterKind::Float, "500", "1200")},
       {"Chen Ming", "Liu Fang"}},
      {"negative amounts; a blank amount never matches",
       {range(1, FilterKind::Float, "-100", "0")},
       {"Huang Qiang"}},
      {"dates without time: both ends included",
       {range(2, FilterKind::Date, "2026-12-05 00:00:00", "2026-12-10 00:00:00")},
       {"Liu Fang", "Huang Qiang"}},
      {"date-times run to the end of the upper day",
       {range(3, FilterKind::Date, "2026-12-05 00:00:00", "2026-12-15 00:00:00")},
       {"Liu Fang", "Huang Qiang"}},
      {"conditions add up",
       {kw(0, "g"), range(1, FilterKind::Float, "0", "100000")},
       {"Chen Ming", "Liu Fang"}},
  };
  for (const Case& c : cases) {
    // Conditions pile up in the filter, so without this each case would also be narrowed by those
    // before it.
    filter->ClearFilter();
    for (const FilterCondition& f : c.conditions) filter->addCondition(f);
    EXPECT_EQ(Shown(grid.get()), c.shown) << c.what;
  }
  filter->ClearFilter();
  EXPECT_EQ(VisibleRows(grid.get()).size(), kRows.size());
}

TEST_F(GridFilterTest, TheDialogAsksForTheCurrentColumnsKeywordOrRange) {
  struct Case {
    const char* what;
    int column;
    std::function<void(TFrmLookFor_GridEh*)> answer;
    QStringList shown;
    QString message;  // a box shown while the dialog stays open
  };
  const auto type = [](const char* from, const char* to) {
    return [from, to](TFrmLookFor_GridEh* d) {
      d->edFrom->setText(QString::fromUtf8(from));
      d->edTo->setText(QString::fromUtf8(to));
      d->btnOK->click();
      // A refused bound leaves the dialog open; without the cancel ShowFilterDialog would not
      // return and the test would hang.
      if (d->isVisible()) d->btnCancel->click();
    };
  };
  const QStringList all = {"Chen Ming", "Liu Fang", "Huang Qiang", "Zhou Jing"};
  const QList<Case> cases = {
      {"a keyword typed",
       0,
       [](TFrmLookFor_GridEh* d) {
         d->edKeyword->setText("fang");
         QTest::keyClick(d->edKeyword, Qt::Key_Return);  // Enter confirms the keyword
       },
       {"Liu Fang"},
       {}},
      {"the proposal is the current cell's trimmed text",
       0,
       [](TFrmLookFor_GridEh* d) {
         // The proposal comes from row 1, made current before the dialog opens; confirming it
         // untouched filters by it.
         EXPECT_EQ(d->edKeyword->text(), "Liu Fang");
         d->btnOK->click();
       },
       {"Liu Fang"},
       {}},
      {"an empty keyword cancels",
       0,
       [](TFrmLookFor_GridEh* d) {
         // The box opens with a proposal in it, so it has to be cleared to test an empty keyword.
         d->edKeyword->clear();
         d->btnOK->click();
       },
       all,
       {}},
      {"a range typed backwards is exchanged", 1, type("1200", "500"), {"Chen Ming", "Liu Fang"}, {}},
      {"an empty bound cancels", 1, type("500", ""), all, {}},
      {"a bound that is no number is refused and the dialog stays", 1, type("5x", "600"), all,
       "[5x] 或 [600]不符合 JFJE00 数据类型！"},
      {"dates picked backwards are exchanged",
       2,
       [](TFrmLookFor_GridEh* d) {
         EXPECT_EQ(d->dtFrom->date(), QDate(2026, 12, 5));  // the current cell's date
         // From the 10th to the 1st becomes the 1st to the 10th: the rows of the 1st, 5th and 10th
         // stay and that of the 15th goes.
         d->dtFrom->setDate(QDate(2026, 12, 10));
         d->dtTo->setDate(QDate(2026, 12, 1));
         d->btnOK->click();
       },
       {"Chen Ming", "Liu Fang", "Huang Qiang"},
       {}},
      {"cancelled", 0, [](TFrmLookFor_GridEh* d) { d->btnCancel->click(); }, all, {}},
  };
  for (const Case& c : cases) {
    filter->ClearFilter();
    presenter.clear();
    // The current cell decides which column is asked for and what is proposed. It is set after
    // ClearFilter, because a filter still in force may hide row 1 and move the current row.
    grid->setCurrentCell(1, c.column);
    DialogAnswerer answerer;
    answerer.answer({[&c](QDialog* d) { c.answer(static_cast<TFrmLookFor_GridEh*>(d)); }});
    filter->ShowFilterDialog();
    EXPECT_EQ(answerer.titles, QStringList{"查询条件"}) << c.what;
    EXPECT_EQ(Shown(grid.get()), c.shown) << c.what;
    EXPECT_EQ(presenter.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.what;
  }
}

TEST_F(GridFilterTest, AColumnOfNoFilterKindOpensNoDialog) {
  filter->setColumnKind(0, FilterKind::None);
  grid->setCurrentCell(1, 0);
  DialogAnswerer answerer;
  // No answer is queued: a dialog that opened would show up in titles.
  answerer.answer({});
  filter->ShowFilterDialog();
  EXPECT_TRUE(answerer.titles.isEmpty());
}

TEST_F(GridFilterTest, TheCurrentRowIsAlwaysOneShown) {
  grid->setCurrentCell(0, 0);
  filter->addCondition({0, {}, FilterKind::String, "huang", "huang"});
  // Row 0 no longer matches, so the current row moves to the match, which keeps its number 2 from
  // the unfiltered grid.
  EXPECT_EQ(grid->currentRow(), 2);
  // Added to "huang", not put in its place: no name contains both, so no row is left.
  filter->addCondition({0, {}, FilterKind::String, "zhou", "zhou"});
  EXPECT_EQ(grid->currentRow(), -1);  // nothing shown: nothing to act on
}

TEST_F(GridFilterTest, ARefilledGridIsFilteredAgainUntilCleared) {
  filter->addCondition({0, {}, FilterKind::String, "liu", "liu"});
  // The new order moves the matches: row 1 matched before, now rows 0 and 2 do, so stale row
  // numbers would give the wrong names.
  Fill(grid.get(), {kRows[1], kRows[0], {"Liu Dan", "1.00", "20261201", ""}});
  // The result is checked after the pending events have run, so the filtering need not happen
  // inside Fill.
  QCoreApplication::processEvents();
  EXPECT_EQ(Shown(grid.get()), (QStringList{"Liu Fang", "Liu Dan"}));
  filter->ClearFilter();
  // Filled once more to show that the cleared condition does not come back with new rows.
  Fill(grid.get(), kRows);
  QCoreApplication::processEvents();
  EXPECT_EQ(VisibleRows(grid.get()).size(), kRows.size());
}

TEST_F(GridFilterTest, ClearingOneGridsFilterLeavesAnothersAlone) {
  QTableWidget other;
  Fill(&other, kRows);
  // Declared after its grid, so it is destroyed first, while the grid still exists.
  TDbGridEhFilter otherFilter(&other);
  otherFilter.addCondition({0, {}, FilterKind::String, "chen", "chen"});
  filter->addCondition({0, {}, FilterKind::String, "zhou", "zhou"});
  filter->ClearFilter();
  // The refill makes the other filter work again, which shows that its condition survived, not
  // just the hiding of the old rows.
  Fill(&other, kRows);
  QCoreApplication::processEvents();
  EXPECT_EQ(Shown(&other), QStringList{"Chen Ming"});
  EXPECT_EQ(VisibleRows(grid.get()).size(), kRows.size());
}

}  // namespace
}  // namespace his
