// The income analysis cube (loaded, pivoted, stopped, its dates bound), its
// print shell's workbook read back, and the chart window.
#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QScrollArea>
#include <QTableView>
#include <QDate>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/db/money.h"
#include "report_framework/chart_form.h"
#include "report_framework/decision_print_form.h"
#include "report_framework/income_cube_form.h"
#include "report_framework/income_cube_service.h"
#include "printing/tests/xlsx_reader.h"
#include "testing/db_fixture.h"

namespace his::report_framework {
namespace {

// Runs the income analysis over five seeded fee lines and checks it at several depths.
// LoadIncomeCube groups the lines between two dates into rows, PivotCube turns those rows into a
// cross table with totals, and CrossTableCells flattens that table into the texts the print shell
// saves as a workbook. The window test goes through the buttons and combo boxes and reads the grid
// and graph behind them. The two chart tests leave the seeded lines alone and feed the chart
// window small row sets built in memory.
class IncomeCubeTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    his::testing::ensureApplication();
    db().exec("insert into BM_BMBM00 (BMBH00, BMMC00) values (98801, '心内科')");
    db().exec("insert into BM_BMBM00 (BMBH00, BMMC00) values (98802, '骨科')");
    db().exec("insert into BM_YGBM00 (YGBH00, XM0000, ZWXM00) values (98901, '李医生', '李医生')");
    db().exec("insert into BM_YGBM00 (YGBH00, XM0000, ZWXM00) values (98902, '王医生', '王医生')");
    struct Line {
      const char* day;
      int dept, doctor;
      const char* amount;
    };
    // Four lines fall in March and the fifth on 1 April, so a March query must leave the 999.00
    // out. The first two share day, department and doctor and must merge into one row, while the
    // 0.01 would reveal a sum that had been rounded.
    const Line lines[] = {{"20310301", 98801, 98901, "10.50"}, {"20310301", 98801, 98901, "4.50"},
                          {"20310302", 98802, 98902, "100.00"}, {"20310315", 98801, 98902, "0.01"},
                          {"20310401", 98802, 98902, "999.00"}};
    qint64 id = 880000;
    for (const Line& l : lines)
      db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, CZRQ00, KDKS00, KDYS00, HJJE00) values "
                "(:id, 1, 1, :d, :k, :y, :a)",
                {{":id", ++id}, {":d", QString::fromLatin1(l.day)}, {":k", l.dept}, {":y", l.doctor},
                 {":a", QString::fromLatin1(l.amount)}});
    // Committed so that a rollback during a test cannot take the seeded rows away.
    db().commit();
  }
};

TEST_P(IncomeCubeTest, AMonthPivotsByDepartmentAndDoctorWithTotals) {
  const IncomeCube cube = LoadIncomeCube(db(), QDate(2031, 3, 1), QDate(2031, 3, 31));
  ASSERT_EQ(cube.rows.size(), 3u);  // grouped: the two lines of one day, department and doctor are one
  // Index 2 lies one past the two keys in either direction and addresses the totals. Row 0 holds
  // 10.50 + 4.50 = 15.00 and 0.01, together 15.01; adding the 100.00 of the other department gives
  // 115.01.
  const auto amount = PivotCube(cube, CubeDimension::Department, CubeDimension::Doctor, CubeSummary::Amount);
  ASSERT_TRUE(amount);
  EXPECT_EQ(amount->rowKeys, (QStringList{"心内科", "骨科"}));
  EXPECT_EQ(amount->columnKeys, (QStringList{"李医生", "王医生"}));
  EXPECT_EQ(amount->cellText(0, 0), QStringLiteral("15.00"));
  EXPECT_EQ(amount->cellText(0, 2), QStringLiteral("15.01"));
  EXPECT_EQ(amount->cellText(2, 2), QStringLiteral("115.01"));  // the grand total, exact
  // Without a column dimension the table has just its totals column, at index 0. Rows 0 to 2 are
  // the three days and row 3 their total. The count is of fee lines and not of grouped rows, so 1
  // March gives 2 and the month 4, although the cube has three rows.
  const auto count = PivotCube(cube, CubeDimension::Date, std::nullopt, CubeSummary::Count);
  ASSERT_TRUE(count);
  EXPECT_EQ(count->cellText(0, 0), QStringLiteral("2"));
  EXPECT_EQ(count->cellText(3, 0), QStringLiteral("4"));
  const std::vector<QStringList> cells = CrossTableCells(*amount);
  EXPECT_EQ(cells.front(), (QStringList{"科室", "李医生", "王医生", "Sum"}));
  EXPECT_EQ(cells.back().front(), QStringLiteral("Sum"));
  // Dates reversed: an empty cube, no message.
  EXPECT_TRUE(LoadIncomeCube(db(), QDate(2031, 3, 31), QDate(2031, 3, 1)).rows.empty());
}

TEST_P(IncomeCubeTest, TheWindowQueriesStopsAndQueriesAgain) {
  TfrmZYSF_SRCUBE_FX0000 w;
  w.edFromDate->setDate(QDate(2031, 3, 1));
  w.edToDate->setDate(QDate(2031, 3, 31));
  w.BitBtnStartClick();
  ASSERT_TRUE(w.CurrentPivot());
  // Two departments and the totals row.
  EXPECT_EQ(w.DecisionGrid1->model()->rowCount(), 3);
  EXPECT_FALSE(w.DecisionGraph1->chart()->series().isEmpty());
  // Stopping empties both grid and graph; the next start must fill them again from the same dates.
  w.BitBtn1Click();
  EXPECT_EQ(w.DecisionGrid1->model()->rowCount(), 0);
  EXPECT_TRUE(w.DecisionGraph1->chart()->series().isEmpty());
  w.BitBtnStartClick();
  EXPECT_EQ(w.DecisionGrid1->model()->rowCount(), 3);
  // Changing the row dimension pivots again without another start: three days and the totals row
  // make 4.
  w.cbRows->setCurrentIndex(0);  // by day
  EXPECT_EQ(w.DecisionGrid1->model()->rowCount(), 4);
  // The start now lies after the end date of 31 March, which gives an empty cube and no message.
  w.edFromDate->setDate(QDate(2031, 4, 30));
  w.BitBtnStartClick();
  EXPECT_EQ(w.DecisionGrid1->model()->rowCount(), 1);  // the totals row alone
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(IncomeCubeTest, ThePrintShellSavesTheCrossTable) {
  const auto pivot = PivotCube(LoadIncomeCube(db(), QDate(2031, 3, 1), QDate(2031, 3, 31)), CubeDimension::Department,
                               CubeDimension::Doctor, CubeSummary::Amount);
  ASSERT_TRUE(pivot);
  TfrmZYSF_DecisionPrint p;
  p.setWindowTitle(QStringLiteral("住院动态分析报表打印"));
  p.FillCrossTable(QStringLiteral("示范住院动态分析"), QStringLiteral("统计时间:2031.03.01 至 2031.03.31"),
                   CrossTableCells(*pivot));
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("cube.xlsx"));
  // The chooser stands in for the file dialog, so SaveClick runs without a user.
  p.SetFileChooser([&] { return path; });
  p.SaveClick();
  const printing::testing::XlsxSheet s = printing::testing::ReadXlsx(path);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(s.text("A1"), QStringLiteral("示范住院动态分析"));
  EXPECT_TRUE(s.text("A2").startsWith(QStringLiteral("统计时间:2031.03.01 至 2031.03.31")));
  // Title and period take rows 1 and 2, so the column captions are in row 3, the two departments
  // in rows 4 and 5 and the totals in row 6. Column A holds the row captions, B and C the doctors
  // and D the totals.
  EXPECT_EQ(s.text("B3"), QStringLiteral("李医生"));
  EXPECT_EQ(s.text("D3"), QStringLiteral("合计"));  // the last column's "Sum"
  EXPECT_EQ(s.text("A6"), QStringLiteral("合计"));  // the last row's "Sum"
  EXPECT_EQ(s.text("D6"), QStringLiteral("115.01"));
  EXPECT_TRUE(messages.shown.isEmpty());
}

// Each bar carries its own row's caption: a blank or repeated caption no
// longer moves the later ones onto the bar before.
TEST_P(IncomeCubeTest, EveryBarIsCaptionedByItsOwnRow) {
  // The captions hold both hard cases, a blank one and a repeated one. A bar category axis keeps
  // distinct labels only, so the second 内科 needs its suffix to get a place of its own; otherwise
  // four bars would share three labels.
  const GridRowSet rows = GridRowSet::FromTexts({"KSMC", "JE"}, {GridValueType::Text, GridValueType::Real},
                                                {{"", "-44.20"}, {"内科", "465.80"}, {"外科", "106.90"}, {"内科", "1"}});
  // Both kinds must yield a bar series, which the cast below relies on.
  for (const int kind : {1, 2}) {
    TFrmMZSF_Chart c;
    c.SetSource(&rows, "KSMC", "JE", "JE");
    ASSERT_TRUE(c.AddSeries(kind, "Series1", QStringLiteral("收入")));
    auto* bars = qobject_cast<QAbstractBarSeries*>(c.CurChart->series().value(0));
    ASSERT_TRUE(bars);
    ASSERT_EQ(bars->barSets().size(), 1);
    const QBarSet* set = bars->barSets()[0];
    QBarCategoryAxis* axis = nullptr;
    // The series has a value axis attached as well; the cast picks out the one with the
    // categories.
    for (QAbstractAxis* a : bars->attachedAxes())
      if (auto* cat = qobject_cast<QBarCategoryAxis*>(a)) axis = cat;
    ASSERT_TRUE(axis);
    const QStringList expected = {QStringLiteral("(空)"), QStringLiteral("内科"), QStringLiteral("外科"),
                                  QStringLiteral("内科 (2)")};
    ASSERT_EQ(axis->categories(), expected) << kind;
    ASSERT_EQ(set->count(), rows.rowCount());
    // Values are compared by row index, so bar r must hold the number of row r, the negative one
    // included.
    for (int r = 0; r < rows.rowCount(); ++r) EXPECT_DOUBLE_EQ(set->at(r), *rows.number(r, 1)) << r;
  }
}

TEST_P(IncomeCubeTest, ChartKindsEmptyQueriesWindowWidthAndBitmaps) {
  const GridRowSet rows = GridRowSet::FromTexts({"ZFFSMC", "JFJE00"}, {GridValueType::Text, GridValueType::Real},
                                                {{"现金", "100"}, {"医保账户", "300"}});
  const GridRowSet none = GridRowSet::FromTexts({"ZFFSMC", "JFJE00"}, {GridValueType::Text, GridValueType::Real}, {});
  // Kind 5 is left out here because AddSeries refuses it, as checked further down.
  for (const int kind : {0, 1, 2, 3, 4, 6, 7}) {
    TFrmMZSF_Chart c;
    c.SetSource(&rows, "ZFFSMC", "JFJE00", "JFJE00");
    EXPECT_TRUE(c.AddSeries(kind, "Series1", QStringLiteral("医保账户支付"))) << kind;
    EXPECT_EQ(c.CurChart->series().size(), 1) << kind;
    ASSERT_EQ(c.SeriesRecords().size(), 1u);
    EXPECT_EQ(c.SeriesRecords()[0].kind, kind);
  }
  TFrmMZSF_Chart c;
  c.SetSource(&rows, "ZFFSMC", "JFJE00", "JFJE00");
  // A refused kind returns false and must leave the chart without a half-added series.
  EXPECT_FALSE(c.AddSeries(5, "Series1", "x"));
  EXPECT_TRUE(c.CurChart->series().isEmpty());
  TFrmMZSF_Chart empty;
  empty.SetSource(&none, "ZFFSMC", "JFJE00", "JFJE00");
  // A source without rows is no failure: the series is still accepted.
  EXPECT_TRUE(empty.AddSeries(1, "Series1", "x"));
  // Half the page at first; "窗口宽" on a wide window beyond the whole page.
  EXPECT_EQ(c.Zoom(), 50);
  // The chart size is in whole pixels while half the page may be a fraction, hence the tolerance
  // of 1.
  EXPECT_NEAR(c.ChartSize().width(), c.PageSizePx().width() / 2, 1);
  c.resize(3000, 800);
  // The scroll area is sized directly too, so that the zoom is worked out from a wide view
  // whatever the layout has done so far.
  c.scroll->resize(2900, 700);
  c.ComboBoxScale->setCurrentIndex(4);
  EXPECT_GT(c.Zoom(), 100);
  // Turning the page exchanges its sides.
  const QSizeF before = c.PageSizePx();
  // Asks for the orientation the page does not have yet; asking for the current one would exchange
  // nothing.
  c.rgPageOrientationClick(before.width() < before.height() ? 1 : 0);
  EXPECT_NEAR(c.PageSizePx().width(), before.height(), 1);
  QTemporaryDir dir;
  const QString bmp = dir.filePath(QStringLiteral("chart.bmp"));
  c.ComboBoxScale->setCurrentIndex(0);
  c.SetFileChooser([&] { return bmp; });
  c.SpeedButton1Click();
  QImage back(bmp);
  ASSERT_FALSE(back.isNull());
  // The bitmap follows the zoom in force when it is saved, so its size is compared with the
  // chart's present size and not with the page.
  EXPECT_EQ(back.size(), c.ChartSize());
}

// TEST_P bodies are only patterns; without this instantiation none of them would run.
HIS_INSTANTIATE_DB_TEST(IncomeCubeTest);

}  // namespace
}  // namespace his::report_framework
