/*
 * Checks that a grid's column order, widths, visibility and colours survive a round trip through
 * the table XT_ZDYLXS, then tests column lookup and auto-fitting on their own. The layout tests
 * put rows there with SaveGridLayout or the fixture's store, and let LoadGridLayouts apply them to
 * a freshly built form, so whatever differs from the designed state came from the table. Which
 * rows apply depends on the operator and department in the global Session, which the fixture sets
 * for each test and puts back afterwards. Rows match a grid through the system name, the form's
 * and grid's object names and the field name in each header item.
 */
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

#include "core/widgets/grid_layouts.h"
#include "core/session/session_state.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

const char kSystem[] = "Wardfold";
const char kForm[] = "frmIncomeReport";
const QStringList kFields = {"ZYH000", "XM0000", "JE0000", "RQ0000"};

// A report form with one grid of four columns in their designed order.
struct ReportForm {
  // The form owns the grid and the grid owns the model through Qt parentage, so the two raw
  // pointers die with the form and are not deleted here.
  QWidget form;
  QTableView* grid;
  QStandardItemModel* model;
  ReportForm() {
    form.setObjectName(kForm);
    grid = new QTableView(&form);
    grid->setObjectName("dbgResult");
    model = new QStandardItemModel(2, kFields.size(), grid);
    const QStringList captions = {"住院号", "姓名", "金额", "日期"};
    for (int i = 0; i < kFields.size(); ++i) {
      auto* h = new QStandardItem(captions[i]);
      h->setData(kFields[i], GridFieldNameRole);
      model->setHorizontalHeaderItem(i, h);
    }
    grid->setModel(model);
    // A known starting width, so that stored widths such as 150, 77 or 80 can be told from an
    // untouched column.
    for (int i = 0; i < kFields.size(); ++i) grid->setColumnWidth(i, 100);
  }
  // Walks the positions on screen and maps each back to its model column. Moving a section changes
  // only this mapping, never the model, so kFields can be indexed with the result.
  QStringList order() const {
    QStringList out;
    for (int v = 0; v < kFields.size(); ++v) out << kFields[grid->horizontalHeader()->logicalIndex(v)];
    return out;
  }
  int logical(const QString& f) const { return kFields.indexOf(f); }
  // Qt reports size 0 for a hidden section, so a hidden column is shown for a moment to read the
  // width it will return to, then hidden again.
  int width(const QString& f) {
    QHeaderView* h = grid->horizontalHeader();
    const int l = logical(f);
    if (!h->isSectionHidden(l)) return h->sectionSize(l);
    h->showSection(l);
    const int w = h->sectionSize(l);
    h->hideSection(l);
    return w;
  }
  bool hidden(const QString& f) const { return grid->isColumnHidden(logical(f)); }
};

class GridLayouts : public testing::DbTest {
 protected:
  void SetUp() override {
    testing::DbTest::SetUp();
    // A skip in the base SetUp only returns to this point, so the rest has to be left out by hand.
    if (IsSkipped()) return;
    saved_ = Session();
    logIn(1001, 101);
  }
  void TearDown() override {
    Session() = saved_;
    testing::DbTest::TearDown();
  }
  void logIn(int op, int dept) {
    Session().OperatorId = op;
    Session().DeptId = dept;
  }
  // Writes one column's row as a saved layout would hold it: pos is the place on screen, shown is
  // "Y" or "N". An empty title or cell colour is stored as null, meaning no colour. Operator 0
  // with department 0 makes the row part of everyone's layout.
  void store(int op, int dept, int pos, const QString& shown, const QString& field, int width,
             const QString& title = {}, const QString& cell = {}) {
    db().exec("insert into XT_ZDYLXS (YGBH00, BMBH00, DLXTMC, CTMC00, DBGRIN, LS0000, SFXS00, FLDNME, CPTNNE, WIDTH00, "
              "BTBJYS, WGBJYS) values (:yg, :bm, :sys, :form, 'dbgResult', :ls, :xs, :f, '', :w, :bt, :wg)",
              {{":yg", op}, {":bm", dept}, {":sys", kSystem}, {":form", kForm}, {":ls", pos}, {":xs", shown},
               {":f", field}, {":w", width}, {":bt", title.isEmpty() ? QVariant(QString()) : title},
               {":wg", cell.isEmpty() ? QVariant(QString()) : cell}});
    db().commit();
  }
  SessionState saved_;
};

TEST_P(GridLayouts, SavedLayoutComesBackForItsOperatorOnly) {
  {
    ReportForm f;
    QHeaderView* h = f.grid->horizontalHeader();
    h->moveSection(3, 0);  // date first
    f.grid->setColumnWidth(f.logical("XM0000"), 150);
    f.grid->setColumnWidth(f.logical("JE0000"), 77);
    f.grid->setColumnHidden(f.logical("JE0000"), true);
    SetGridCellColor(f.grid, f.logical("XM0000"), QColor(255, 0, 0));
    SetGridTitleColor(f.grid, f.logical("RQ0000"), QColor(0, 0, 255));
    SaveGridLayout(f.grid, kSystem, kForm, "0");
  }
  EXPECT_EQ(db().scalar("select count(*) from XT_ZDYLXS where YGBH00 = 1001 and BMBH00 = 101").toInt(), 4);
  // Colours are stored as decimal numbers with red in the lowest byte: pure red is 255, pure blue
  // is 255 * 65536 = 16711680.
  EXPECT_EQ(db().scalar("select WGBJYS from XT_ZDYLXS where FLDNME = 'XM0000'").toString(), QString("255"));
  EXPECT_EQ(db().scalar("select BTBJYS from XT_ZDYLXS where FLDNME = 'RQ0000'").toString(), QString("16711680"));
  EXPECT_EQ(db().scalar("select CPTNNE from XT_ZDYLXS where FLDNME = 'XM0000'").toString(), QString("姓名"));

  ReportForm mine;
  LoadGridLayouts(kSystem, &mine.form);
  EXPECT_EQ(mine.order(), QStringList({"RQ0000", "ZYH000", "XM0000", "JE0000"}));
  EXPECT_EQ(mine.width("XM0000"), 150);
  EXPECT_TRUE(mine.hidden("JE0000"));
  // The hidden column must come back with its own width, not with the 0 Qt reports while it is
  // hidden.
  EXPECT_EQ(mine.width("JE0000"), 77);
  EXPECT_EQ(GridCellColor(mine.grid, mine.logical("XM0000")), QColor(255, 0, 0));
  EXPECT_EQ(GridTitleColor(mine.grid, mine.logical("RQ0000")), QColor(0, 0, 255));
  EXPECT_FALSE(GridCellColor(mine.grid, mine.logical("ZYH000")).isValid());

  // Same department, other operator: the designed order must stay, and finding no layout is no
  // reason for a message.
  logIn(1002, 101);
  ReportForm theirs;
  LoadGridLayouts(kSystem, &theirs.form);
  EXPECT_EQ(theirs.order(), kFields);
  EXPECT_FALSE(theirs.hidden("JE0000"));
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(GridLayouts, SavingAgainReplacesTheStoredColumns) {
  ReportForm f;
  SaveGridLayout(f.grid, kSystem, kForm, "0");
  f.grid->setColumnHidden(0, true);
  SaveGridLayout(f.grid, kSystem, kForm, "0");
  // Four rows, not eight: the second save replaces the first.
  EXPECT_EQ(db().scalar("select count(*) from XT_ZDYLXS").toInt(), 4);
  EXPECT_EQ(db().scalar("select SFXS00 from XT_ZDYLXS where FLDNME = 'ZYH000'").toString(), QString("N"));
  // Another scope stores the layout for everyone beside the operator's own.
  SaveGridLayout(f.grid, kSystem, kForm, "1");
  EXPECT_EQ(db().scalar("select count(*) from XT_ZDYLXS where YGBH00 = 0 and BMBH00 = 0").toInt(), 4);
  EXPECT_EQ(db().scalar("select count(*) from XT_ZDYLXS").toInt(), 8);
}

// Everyone's rows are applied first and leave the designed order, with JE0000 hidden. The
// operator's single row then moves XM0000 to position 0 and widens it from 90 to 150, while ZYH000
// keeps the shared 80.
TEST_P(GridLayouts, EveryoneLayoutFirstThenTheOperatorsOwn) {
  store(0, 0, 0, "Y", "ZYH000", 80);
  store(0, 0, 1, "Y", "XM0000", 90);
  store(0, 0, 2, "N", "JE0000", 60);
  store(1001, 101, 0, "Y", "XM0000", 150);
  // Another department's layout of the operator does not apply here.
  store(1001, 202, 0, "N", "ZYH000", 10);
  ReportForm f;
  LoadGridLayouts(kSystem, &f.form);
  EXPECT_EQ(f.order(), QStringList({"XM0000", "ZYH000", "JE0000", "RQ0000"}));
  EXPECT_EQ(f.width("XM0000"), 150);
  EXPECT_EQ(f.width("ZYH000"), 80);
  EXPECT_FALSE(f.hidden("ZYH000"));
  EXPECT_TRUE(f.hidden("JE0000"));
}

TEST_P(GridLayouts, FieldGoneWithoutColoursIsSkippedSilently) {
  store(1001, 101, 0, "Y", "OLDFLD", 70);
  store(1001, 101, 1, "Y", "RQ0000", 120);
  ReportForm f;
  LoadGridLayouts(kSystem, &f.form);
  EXPECT_TRUE(messages.shown.isEmpty());
  // The skipped row does not shift the next one: RQ0000 still lands on its stored position 1.
  EXPECT_EQ(f.order(), QStringList({"ZYH000", "RQ0000", "XM0000", "JE0000"}));
  EXPECT_EQ(f.width("RQ0000"), 120);
}

TEST_P(GridLayouts, StaleLayoutShowsTheMessageAndStops) {
  struct Case {
    const char* field;
    int pos;
    const char* title;
    const char* cell;
    bool firstRow;  // the bad row comes before the good one
  };
  const Case cases[] = {
      {"OLDFLD", 0, "255", "", true},      // a field the grid no longer has, with a colour
      {"XM0000", 0, "", "reddish", true},  // a colour that is not a number
      {"XM0000", 9, "", "", false},        // a position beyond the grid
  };
  for (const Case& c : cases) {
    // The cases share one test body, so rows and messages of the previous case have to go first.
    db().exec("delete from XT_ZDYLXS");
    db().commit();
    messages.clear();
    store(1001, 101, c.pos, "Y", c.field, 70, c.title, c.cell);
    store(1001, 101, 3, "N", "RQ0000", 120);
    ReportForm f;
    LoadGridLayouts(kSystem, &f.form);
    ASSERT_EQ(messages.shown.size(), 1) << c.field;
    EXPECT_EQ(messages.shown[0].text, QString("该页面设置已失效，请重新对选项进行设置保存"));
    // With position 9 the bad row comes after RQ0000 at 3, which may be hidden already by then, so
    // only the cases with a bad row at 0 can show that loading stopped.
    if (c.firstRow) {
      EXPECT_FALSE(f.hidden("RQ0000")) << "the rest of the layout is not applied";
    }
  }
}

TEST(FindGridColumn, FindsByFieldNameWithoutRegardToCase) {
  testing::ensureApplication();
  ReportForm f;
  EXPECT_EQ(FindGridColumn(f.grid, "xm0000"), 1);
  f.grid->horizontalHeader()->moveSection(1, 3);
  // The result is the position on screen, not the model column: XM0000 is still model column 1
  // after the move.
  EXPECT_EQ(FindGridColumn(f.grid, "XM0000"), 3);
  EXPECT_EQ(FindGridColumn(f.grid, "NOPE"), -1);
}

HIS_INSTANTIATE_DB_TEST(GridLayouts);

}  // namespace

TEST(AutoFitGridColumnsTest, FitsVisibleTitledColumns) {
  his::testing::ensureApplication();
  QStandardItemModel model(2, 4);
  model.setHorizontalHeaderLabels({"编号", "Name", "Hidden", " "});
  model.setItem(0, 0, new QStandardItem("12345 "));
  model.setItem(1, 0, new QStandardItem("7"));
  model.setItem(0, 1, new QStandardItem("张三丰"));
  model.setItem(1, 1, new QStandardItem("Li"));
  model.setItem(0, 2, new QStandardItem("a very long hidden text"));
  model.setItem(0, 3, new QStandardItem("a very long untitled text"));
  QTableView grid;
  grid.setModel(&model);
  // The expected widths below are built on the point size, so it is fixed here instead of left to
  // the platform's default.
  QFont f = grid.font();
  f.setPointSize(10);
  grid.setFont(f);
  grid.setColumnHidden(2, true);
  grid.setColumnWidth(3, 33);
  grid.setCurrentIndex(model.index(1, 1));
  AutoFitGridColumns(&grid);
  // Width is point size * characters * 75 / 100 + 2 in whole numbers: 3750 / 100 = 37, plus 2
  // gives 39. The trailing blank of "12345 " is not counted, and a Chinese character counts as
  // two.
  EXPECT_EQ(grid.columnWidth(0), 10 * 5 * 75 / 100 + 2);  // "12345" beats "编号" (4)
  EXPECT_EQ(grid.columnWidth(1), 10 * 6 * 75 / 100 + 2);  // "张三丰": three wide characters
  // A caption of blanks only counts as no title, so the column keeps its width however long its
  // text is.
  EXPECT_EQ(grid.columnWidth(3), 33);
  EXPECT_TRUE(grid.isColumnHidden(2));
  EXPECT_EQ(grid.currentIndex(), model.index(1, 1));
  AutoFitGridColumns(nullptr);  // no grid: nothing to do
}

}  // namespace his
