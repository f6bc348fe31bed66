// The grid printer's ".xlsx": what the workbook holds reaches a spreadsheet
// file read back through its zip entries (texts, numbers with their formats,
// codes kept as text, merges, hidden columns, frozen rows, print titles), the
// cross table's totals and heading merges, and a save that fails says so.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "printing/print_grid_form.h"
#include "printing/print_grid_service.h"
#include "printing/tests/xlsx_reader.h"
#include "printing/workbook_xlsx.h"
#include "testing/db_fixture.h"
#include "testing/recording_presenter.h"

namespace his::printing {
namespace {

using testing::ReadXlsx;

GridColumn Col(const QString& title, int width, bool numeric = false, FooterKind footer = FooterKind::None) {
  GridColumn c;
  c.title = title;
  c.widthPx = width;
  c.numeric = numeric;
  c.footer = footer;
  return c;
}

GridData Listing() {
  GridSnapshot g;
  g.columns = {Col("住院号", 80, false, FooterKind::StaticText), Col("内部号", 40), Col("姓名", 60),
               Col("金额", 70, true, FooterKind::Sum), Col("天数", 40, true, FooterKind::Count)};
  g.columns[0].footerText = "合计";
  g.columns[1].visible = false;
  g.rows = {{"007", "x", "张三, 李", "12.50", "3"}, {"ZY2", "y", "王五", "-3", "10"}};
  g.sumListActive = true;
  g.sums = {"9.50", "2"};
  g.fixedColumns = 1;
  GridData d;
  d.grid = g;
  d.title = "演示医院住院病人出院结算表";
  d.subtitle = "统计时间:2026-12-01 至 2026-12-15";
  d.footer1 = "审核人:_________    制表人: 王收费   制表时间:2026-12-15";
  return d;
}

TEST(WorkbookXlsxTest, AListReadsBackWithTitleNumbersSumsAndFooters) {
  Workbook book;
  ASSERT_EQ(BuildWorkbook(Listing(), &book, {}).status, BuildStatus::Built);
  QTemporaryDir dir;
  const QString path = dir.filePath("list.xlsx");
  QString error;
  ASSERT_TRUE(SaveWorkbookXlsx(book, path, &error)) << error.toStdString();
  const auto sheet = ReadXlsx(path);
  ASSERT_TRUE(sheet.ok);
  EXPECT_EQ(sheet.text("A1"), "演示医院住院病人出院结算表");
  EXPECT_TRUE(sheet.bold("A1"));
  EXPECT_EQ(sheet.text("A2"), "统计时间:2026-12-01 至 2026-12-15");
  EXPECT_TRUE(sheet.merges.contains("A1:E1"));
  EXPECT_TRUE(sheet.merges.contains("A2:E2"));
  EXPECT_EQ(sheet.text("D3"), "金额");
  // Row 4: a code with a leading zero stays text; amounts are numbers with
  // their decimals; a comma inside a name is no separator here.
  EXPECT_EQ(sheet.text("A4"), "007");
  EXPECT_FALSE(sheet.cells.value("A4").number);
  EXPECT_EQ(sheet.text("C4"), "张三, 李");
  EXPECT_TRUE(sheet.cells.value("D4").number);
  EXPECT_EQ(sheet.text("D4").toDouble(), 12.5);
  EXPECT_EQ(sheet.format("D4"), "0.00");
  EXPECT_TRUE(sheet.cells.value("D5").number);
  EXPECT_EQ(sheet.text("D5"), "-3");
  EXPECT_FALSE(sheet.cells.contains("B4") && !sheet.text("B4").isEmpty());  // the hidden column's value stays out
  // The sums row and the footer.
  EXPECT_EQ(sheet.text("A6"), "合计");
  EXPECT_TRUE(sheet.cells.value("D6").number);
  EXPECT_EQ(sheet.text("D6").toDouble(), 9.5);
  EXPECT_EQ(sheet.text("E6"), "2");
  EXPECT_EQ(sheet.text("A7"), "审核人:_________    制表人: 王收费   制表时间:2026-12-15");
  EXPECT_TRUE(sheet.merges.contains("A7:E7"));
  // Sizes, hidden column, frozen heading, print titles and area.
  EXPECT_TRUE(sheet.hiddenColumns.contains(2));
  EXPECT_NEAR(sheet.widths.value(1), 80 * 38 / 256.0, 0.8);
  EXPECT_DOUBLE_EQ(sheet.rowHeights.value(1), 30);
  EXPECT_EQ(sheet.frozenRows, 3);
  EXPECT_TRUE(sheet.definedNames.filter("Print_Titles").value(0).endsWith("$1:$3")) << sheet.definedNames.join(";").toStdString();
  EXPECT_TRUE(sheet.definedNames.filter("Print_Area").value(0).endsWith("$A$1:$E$8"))
      << sheet.definedNames.join(";").toStdString();
}

TEST(WorkbookXlsxTest, WhatASpreadsheetKeepsAsANumber) {
  const std::pair<const char*, bool> cases[] = {
      {"12.50", true}, {"-3", true},   {"0", true},     {"0.05", true}, {"007", false},  {"1-2", false},
      {"12,50", false}, {"", false},   {"1.", false},   {".5", false},  {"abc", false},
      {"1234567890123456", false},  // beyond what a double keeps exactly
      {"440101199001011234", false}};
  for (const auto& [text, number] : cases) EXPECT_EQ(IsSheetNumber(QString::fromLatin1(text)), number) << text;
}

TEST(WorkbookXlsxTest, ACrossTableNamesItsTotalsAndSpreadsItsHeadings) {
  GridSnapshot g;
  g.kind = GridKind::CrossTab;
  g.defaultColumnWidthPx = 50;
  g.crossCells = {{"", "内科", "", "Sum"},
                  {"科室", "1月", "2月", ""},
                  {"张医生", "10", "20", "30"},
                  {"Sum", "10", "20", "Sum"}};
  GridData d;
  d.grid = g;
  d.title = "动态分析";
  Workbook book;
  ASSERT_EQ(BuildWorkbook(d, &book, {}).status, BuildStatus::Built);
  EXPECT_EQ(book.text(3, 2), "内科");
  EXPECT_TRUE(book.format(3, 2).bold);
  ASSERT_TRUE(book.mergedAt(3, 3));
  EXPECT_EQ(book.mergedAt(3, 3)->col1, 2);  // 内科 heads the empty cell right of it
  EXPECT_EQ(book.text(3, 4), "合计");        // in the last column
  EXPECT_EQ(book.text(6, 1), "合计");        // in the last row
  EXPECT_EQ(book.text(5, 4), "30");
  EXPECT_TRUE(book.find(5, 4)->number);
  EXPECT_EQ(book.colWidth(1), 1000);
  EXPECT_EQ(book.maxRow, 7);  // the spare row after the table
  QTemporaryDir dir;
  ASSERT_TRUE(SaveWorkbookXlsx(book, dir.filePath("cube.xlsx")));
  const auto sheet = ReadXlsx(dir.filePath("cube.xlsx"));
  EXPECT_EQ(sheet.text("D6"), "合计");
  EXPECT_TRUE(sheet.merges.contains("B3:C3"));
}

TEST(WorkbookXlsxTest, TheWindowSavesEitherFormatAndSaysWhenASaveFails) {
  his::testing::ensureApplication();
  his::testing::RecordingPresenter presenter;
  QTemporaryDir dir;
  PrintGridData() = Listing();
  TfrmPrintGrid w;
  w.BuildWorkbook();
  QString target = dir.filePath("saved.xlsx");
  w.SetFileChooser([&](bool) { return target; });
  w.SaveFile();
  EXPECT_EQ(ReadXlsx(target).text("A1"), "演示医院住院病人出院结算表");
  target = dir.filePath("saved");  // no suffix: the workbook's own format
  w.SaveFile();
  EXPECT_TRUE(Workbook::load(target + ".VTS").has_value());
  EXPECT_TRUE(presenter.texts().isEmpty());
  target = dir.filePath("no/such/folder/list.xlsx");
  w.SaveFile();
  EXPECT_EQ(presenter.texts().value(0), "保存文件失败！");
  presenter.clear();
  target = dir.filePath("list.xlsx");  // not a workbook of ours
  w.OpenFile();
  EXPECT_EQ(presenter.texts().value(0), "打开文件失败！");
  EXPECT_EQ(w.Book().text(1, 1), "演示医院住院病人出院结算表");
}

}  // namespace
}  // namespace his::printing
