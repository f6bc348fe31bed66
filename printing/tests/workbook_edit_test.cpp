// The workbook's sheet edits a template designer makes: whole rows and
// columns inserted and removed with the cells, merges, sizes, print area and
// titles following; merges undone; fills, font colours and headings kept
// through the file and its bytes; files written before the headings had
// their own switch.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "printing/print_grid_service.h"

namespace his::printing {
namespace {

// Rows 1..6 and columns 1..4 named "r,c"; a merge over rows 3..4 and
// columns 2..3; row 5 taller, column 3 wider; print area and titles set.
Workbook Sample() {
  Workbook b;
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 4; ++c) b.cell(r, c).text = QStringLiteral("%1,%2").arg(r).arg(c);
  b.maxRow = 6;
  b.maxCol = 4;
  b.merge({3, 2, 4, 3});
  b.setRowHeight(5, 600);
  b.setColWidth(3, 5000);
  b.printArea = {1, 1, 6, 4};
  b.printTitleFirst = 1;
  b.printTitleLast = 2;
  return b;
}

QString Merges(const Workbook& b) {
  QStringList out;
  for (const CellRange& m : b.merges()) out << QStringLiteral("%1:%2-%3:%4").arg(m.row1).arg(m.col1).arg(m.row2).arg(m.col2);
  return out.join(' ');
}

TEST(WorkbookEdits, RowsAndColumnsMoveWhatLiesBeyondThem) {
  struct Case {
    const char* what;
    std::function<void(Workbook&)> edit;
    int maxRow, maxCol;
    const char* at23;  // text of cell (2, 3) afterwards
    const char* at54;  // text of cell (5, 4) afterwards
    const char* merges;
    int tallRow, wideCol, titleLast, areaRow2, areaCol2;
  };
  const Case cases[] = {
      {"a row inserted above the titles' end", [](Workbook& b) { b.insertRows(2); }, 7, 4, "", "4,4", "4:2-5:3", 6, 3, 3,
       7, 4},
      {"two rows inserted inside the merge", [](Workbook& b) { b.insertRows(4, 2); }, 8, 4, "2,3", "", "3:2-6:3", 7, 3,
       2, 8, 4},
      {"a row removed above the merge", [](Workbook& b) { b.deleteRows(1); }, 5, 4, "3,3", "6,4", "2:2-3:3", 4, 3, 1, 5,
       4},
      {"the merge's first row removed", [](Workbook& b) { b.deleteRows(3); }, 5, 4, "2,3", "6,4", "3:2-3:3", 4, 3, 2,
       5, 4},
      {"both merged rows removed", [](Workbook& b) { b.deleteRows(3, 2); }, 4, 4, "2,3", "", "", 3, 3, 2, 4, 4},
      {"a column inserted before the merge", [](Workbook& b) { b.insertCols(1); }, 6, 5, "2,2", "5,3", "3:3-4:4", 5, 4,
       2, 6, 5},
      {"the merge's last column removed", [](Workbook& b) { b.deleteCols(3); }, 6, 3, "2,4", "", "3:2-4:2", 5, 0, 2, 6,
       3},
      {"past the sheet: nothing moves", [](Workbook& b) { b.deleteRows(9); }, 6, 4, "2,3", "5,4", "3:2-4:3", 5, 3, 2, 6,
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workbook b = Sample();
    c.edit(b);
    EXPECT_EQ(b.maxRow, c.maxRow);
    EXPECT_EQ(b.maxCol, c.maxCol);
    EXPECT_EQ(b.text(2, 3), QString::fromLatin1(c.at23));
    EXPECT_EQ(b.text(5, 4), QString::fromLatin1(c.at54));
    EXPECT_EQ(Merges(b), QString::fromLatin1(c.merges));
    int tall = 0, wide = 0;
    for (int r = 1; r <= b.maxRow; ++r)
      if (b.rowHeight(r) == 600) tall = r;
    for (int col = 1; col <= b.maxCol; ++col)
      if (b.colWidth(col) == 5000) wide = col;
    EXPECT_EQ(tall, c.tallRow);
    EXPECT_EQ(wide, c.wideCol);
    EXPECT_EQ(b.printTitleLast, c.titleLast);
    EXPECT_EQ(b.printArea.row2, c.areaRow2);
    EXPECT_EQ(b.printArea.col2, c.areaCol2);
  }
}

TEST(WorkbookEdits, UnmergeUndoesOnlyTheMergesItTouches) {
  Workbook b = Sample();
  b.merge({1, 1, 1, 4});
  b.unmerge({4, 3, 4, 3});  // one cell inside the block
  EXPECT_EQ(Merges(b), QStringLiteral("1:1-1:4"));
  b.unmerge({2, 1, 2, 4});  // touches nothing
  EXPECT_EQ(Merges(b), QStringLiteral("1:1-1:4"));
}

TEST(WorkbookEdits, FillsColoursAndHeadingsSurviveTheFileAndItsBytes) {
  Workbook b = Sample();
  b.cell(2, 2).format.fillColor = 0xFF9E9E99u;
  b.cell(2, 2).format.fillPattern = 17;
  b.cell(2, 3).format.fontColor = 0xFFFF0000u;
  b.showRowHeading = false;
  const std::optional<Workbook> back = Workbook::fromBytes(b.toBytes());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->format(2, 2).fillColor, 0xFF9E9E99u);
  EXPECT_EQ(back->format(2, 2).fillPattern, 17);
  EXPECT_EQ(back->format(2, 3).fontColor, 0xFFFF0000u);
  EXPECT_EQ(back->format(1, 1).fontColor, 0xFF000000u);  // black unless set
  EXPECT_EQ(back->format(1, 1).fillColor, 0u);
  EXPECT_FALSE(back->showRowHeading);
  EXPECT_TRUE(back->showColHeading);
  EXPECT_EQ(Merges(*back), Merges(b));

  // A file written before the headings had their own switch showed them with the edit bar.
  for (const bool editBar : {true, false}) {
    QJsonObject o = QJsonDocument::fromJson(Sample().toBytes()).object();
    o.remove(QStringLiteral("rowHeading"));
    o.remove(QStringLiteral("colHeading"));
    o.insert(QStringLiteral("editBar"), editBar);
    const std::optional<Workbook> old = Workbook::fromBytes(QJsonDocument(o).toJson());
    ASSERT_TRUE(old.has_value());
    EXPECT_EQ(old->showRowHeading, editBar);
    EXPECT_EQ(old->showColHeading, editBar);
  }
  QString why;
  EXPECT_FALSE(Workbook::fromBytes("not a workbook", &why).has_value());
  EXPECT_FALSE(why.isEmpty());
}

}  // namespace
}  // namespace his::printing
