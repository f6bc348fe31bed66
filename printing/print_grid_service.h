#pragma once
// The grid printer's workbook: what a list window's grid shows, copied into
// a small spreadsheet of our own (cells with formats, merged ranges, cell
// borders, row heights in twips, column widths in character units) with a
// title, a subtitle, a sums row and footer lines. The operator reformats it
// in TfrmPrintGrid and prints it; the workbook is also saved to and read
// from ".VTS" files of this program.
//
// Sheet coordinates are 1-based; grid column n (hidden columns included) is
// sheet column n, so hidden columns become columns of width 0. A cross table
// (a pivot view's cells with their heading rows) is copied from sheet row 3.
// The workbook is saved as ".VTS" or as an ".xlsx" file (workbook_xlsx.h).

#include <QHash>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "printing/prepared_report.h"

class QTableView;

namespace his::printing {

enum class CellHAlign { Left, Center, Right };
enum class CellVAlign { Top, Center, Bottom };
enum class CellNumberFormat { General, Currency, Fixed, Percent };
// Line styles of a cell edge (the numbers are the stored ones).
enum class BorderStyle { None = 0, Thin = 1, Double = 6 };

struct CellFormat {
  CellHAlign hAlign = CellHAlign::Left;
  CellVAlign vAlign = CellVAlign::Bottom;
  bool wrap = false;
  QString fontName;  // empty: the workbook's default font
  double fontSize = 9;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  CellNumberFormat number = CellNumberFormat::General;
  quint32 fontColor = 0xFF000000;  // ARGB
  quint32 fillColor = 0;           // ARGB; 0: no fill
  int fillPattern = 0;             // 0 none, 1 solid, others the component's hatches
};

struct Cell {
  QString text;
  bool number = false;  // a value of a number column: a spreadsheet keeps it as a number
  CellFormat format;
  BorderStyle left = BorderStyle::None, top = BorderStyle::None, right = BorderStyle::None,
              bottom = BorderStyle::None;
};

struct CellRange {
  int row1 = 1, col1 = 1, row2 = 1, col2 = 1;
  bool contains(int row, int col) const { return row >= row1 && row <= row2 && col >= col1 && col <= col2; }
};

class Workbook {
 public:
  static constexpr int kDefaultRowHeight = 300;  // twips
  static constexpr int kDefaultColWidth = 2560;  // character units (about 64 pixels)

  // The cell, created when missing.
  Cell& cell(int row, int col);
  // The cell or nullptr when it was never written.
  const Cell* find(int row, int col) const;
  QString text(int row, int col) const;
  // The formats a command changes start from what the cell has.
  CellFormat format(int row, int col) const;

  void setRowHeight(int row, int twips) { rowHeights_[row] = twips; }
  int rowHeight(int row) const { return rowHeights_.value(row, standardRowHeight); }
  void setColWidth(int col, int units) { colWidths_[col] = units; }
  int colWidth(int col) const { return colWidths_.value(col, kDefaultColWidth); }

  void merge(const CellRange& range);
  // The merged range the cell lies in, if any.
  std::optional<CellRange> mergedAt(int row, int col) const;
  const std::vector<CellRange>& merges() const { return merges_; }

  // Undoes every merge that overlaps the range.
  void unmerge(const CellRange& range);

  // Removes one row, moving the rows below it up.
  void deleteRow(int row);
  // Whole rows or columns inserted before `at` (the ones there move down or
  // right) or removed from `at` on; merges, sizes, the print area and titles
  // follow the cells.
  void insertRows(int at, int count = 1);
  void deleteRows(int at, int count = 1);
  void insertCols(int at, int count = 1);
  void deleteCols(int at, int count = 1);
  // Removes the builder's spare last row when it is still there (before a save).
  void removeSpareRow();
  void clear();

  // Display text of a cell by its number format ("1234.5" as "¥1,234.50",
  // "1,234.50" or "123450.00%"); non-numbers and general cells as written.
  QString displayText(int row, int col) const;

  int maxRow = 0;
  int maxCol = 0;
  int fixedRows = 0;             // rows kept on screen while scrolling
  int fixedCols = 0;             // leading columns kept on screen
  int standardRowHeight = kDefaultRowHeight;
  QString defaultFont = QStringLiteral("宋体");
  int viewScale = 100;           // percent
  CellRange printArea;           // empty when row2 < row1
  int printTitleFirst = 0;       // rows repeated on every page (0: none)
  int printTitleLast = 0;
  QString pageHeader, pageFooter;
  bool showGridLines = true;
  bool allowInCellEditing = true;
  bool showEditBar = true;
  bool showSheetTabs = true;
  bool showRowHeading = true;
  bool showColHeading = true;
  int spareRow = 0;              // the 2-twip last row the builder adds (0: none left)
  // The page the sheet asks the printer for: a spreadsheet paper code (8 A3,
  // 9 A4; 0 the printer's own) and the orientation. Not kept in ".VTS".
  int paperCode = 0;
  bool landscape = false;

  // Our ".VTS" file. False when it cannot be written.
  bool save(const QString& path) const;
  // A file written by save; nullopt with the reason for any other.
  static std::optional<Workbook> load(const QString& path, QString* error = nullptr);
  // The same file's bytes (a template kept in the database).
  QByteArray toBytes() const;
  static std::optional<Workbook> fromBytes(const QByteArray& bytes, QString* error = nullptr);

 private:
  void shiftRows(int at, int by);
  void shiftCols(int at, int by);
  static std::optional<Workbook> parse(const QByteArray& bytes, QString* error, const QString& path);
  // Row by row, column by column (1-based places at index - 1): a list is
  // built and written in row order, so its cells lie in that order in memory.
  std::vector<std::vector<std::optional<Cell>>> cells_;
  QHash<int, int> rowHeights_;
  QHash<int, int> colWidths_;
  std::vector<CellRange> merges_;
};

// The Qt alignment flags of a cell's format (screen and paper alike).
int CellAlignment(const CellFormat& format);

// ---- the grid as the builder reads it ---------------------------------------------

// A plain grid aligns every text left; an extended grid right-aligns numbers
// and may carry a sums row.
enum class GridKind { Plain, Extended, CrossTab, Other };
enum class FooterKind { None, Sum, Count, StaticText, FieldValue };

struct GridColumn {
  QString title;
  int widthPx = 64;
  bool visible = true;
  bool numeric = false;  // the column holds numbers (a typed grid says so)
  double fontSize = 9;
  FooterKind footer = FooterKind::None;
  QString footerText;  // a static footer's text
};

struct GridSnapshot {
  GridKind kind = GridKind::Extended;
  double titleFontSize = 9;
  std::vector<GridColumn> columns;
  std::vector<QStringList> rows;  // the edit texts, one per column
  bool sumListActive = false;
  QStringList sums;  // one value per Sum or Count column, in column order
  int fixedColumns = 0;
  // A cross table: every cell of the pivot view, heading rows and columns
  // included, row by row; "Sum" marks its totals. Columns are sized by the
  // default width and captioned by the cells themselves.
  std::vector<QStringList> crossCells;
  int defaultColumnWidthPx = 64;
  double labelFontSize = 9;
};

// What a list window shows: its visible and hidden columns with their
// widths and header texts, and every row's edit text. A grid on a GridModel
// also hands over which columns hold numbers, its fixed columns and its
// footers (the sums row over the rows shown).
GridSnapshot SnapshotGrid(const QTableView& view, GridKind kind = GridKind::Extended);

struct GridData {
  std::optional<GridSnapshot> grid;
  QString title, subtitle, footer1, footer2;
  QString text6, text7;  // accepted and kept, never printed
};

// Digits, "." and "-" only (the empty text counts as numeric).
bool IsNumericText(const QString& text);

enum class BuildStatus { Built, NoGrid, UnknownGrid, TemplateFailed, NoRows };
struct BuildResult {
  BuildStatus status = BuildStatus::Built;
  QString error;  // the template's load error
};

// Fills the workbook from the grid data (a template "F1Book.vts" in
// templateFolder, when present, is loaded first). The workbook keeps what
// was built up to a failure.
BuildResult BuildWorkbook(const GridData& data, Workbook* book, const QString& templateFolder);

// ---- the window's formatting commands, on a selected range ---------------------------

// Changes the format of every cell of the range (cells are created).
template <typename Change>
void ChangeFormat(Workbook& book, const CellRange& range, Change change) {
  for (int r = range.row1; r <= range.row2; ++r)
    for (int c = range.col1; c <= range.col2; ++c) change(book.cell(r, c).format);
}
// The range's outline and its inner cell edges; nullopt leaves a line as it is.
void SetBorders(Workbook& book, const CellRange& range, std::optional<BorderStyle> outline,
                std::optional<BorderStyle> inner);

// Lays the print area out on pages of pageMm (millimetres) with margins,
// the print-title rows repeated on every page, columns scaled down to fit
// the page width when they are wider.
PreparedReport LayOutWorkbook(const Workbook& book, QSizeF pageMm, double marginMm = 10);

}  // namespace his::printing
