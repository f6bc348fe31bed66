/*
 * Holds the workbook and turns a screen grid into one. Data runs from SnapshotGrid, which copies a
 * view's texts and widths, through BuildWorkbook, which writes title, heading, records, sums and
 * footers into cells, to LayOutWorkbook, which cuts the sheet into pages of lines and texts. A
 * workbook can also be written to JSON and read back, so the writing and reading sides must agree
 * on keys and numbers. Rows and columns count from 1, widths are in 1/38 pixel and heights in
 * twips.
 */
#include "printing/print_grid_service.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTableView>
#include <algorithm>

#include "core/widgets/grid_model.h"
#include "printing/text_width.h"
#include <cmath>
#include <stdexcept>

namespace his::printing {

namespace {


// Character units per pixel of a grid column.
constexpr int kUnitsPerPixel = 38;
constexpr double kMmPerPixel = 25.4 / 96.0;
// There are 1440 twips to the inch, so a row of 300 is about 5.3 mm high.
constexpr double kMmPerTwip = 25.4 / 1440.0;

// A text's length in the local 8-bit code page: a Chinese character counts 2.
int CodePageLength(const QString& text) {
  // The encoder may not be available in a given Qt build, and a text may hold characters it cannot
  // write. Both cases fall through to the count below, where anything outside ASCII counts 2.
  QStringEncoder encoder("GBK");
  if (encoder.isValid()) {
    const QByteArray bytes = encoder.encode(text);
    // The error state is known only after the conversion has run, so this test has to follow the
    // encode call.
    if (!encoder.hasError()) return int(bytes.size());
  }
  int n = 0;
  for (const QChar ch : text) n += ch.unicode() < 0x80 ? 1 : 2;
  return n;
}

// The row height of a merged text line: one step of `step` twips per full
// page-width of text. Narrow grids (under 310 units in all) count as one unit.
int WrappedRowHeight(const QString& text, int totalWidth, int step) {
  // With columns of 38000 units in all, a line takes 38000 / 310 = 122 characters. A text of
  // length 200 then gives 200 / 122 = 1, and with a step of 400 the row is 800 high. A length of
  // exactly 122 already gets the second step.
  const int perLine = std::max(1, totalWidth / 310);
  return (CodePageLength(text) / perLine) * step + step;
}

void SetFont(CellFormat& f, const QString& name, double size, bool bold) {
  f.fontName = name;
  f.fontSize = size;
  f.bold = bold;
}

// The enums are stored as plain integers, so the order of their values is part of the file format.
// Colours go through qint64 because an opaque colour, 0xFF000000 and up, does not fit a signed
// 32-bit integer.
QJsonObject FormatToJson(const CellFormat& f) {
  return QJsonObject{{"h", int(f.hAlign)},       {"v", int(f.vAlign)},         {"wrap", f.wrap},
                     {"font", f.fontName},        {"size", f.fontSize},         {"bold", f.bold},
                     {"italic", f.italic},        {"underline", f.underline},   {"strike", f.strikeOut},
                     {"number", int(f.number)},   {"color", qint64(f.fontColor)}, {"fill", qint64(f.fillColor)},
                     {"pattern", f.fillPattern}};
}

// An absent key takes its default: size 9, opaque black text, no fill. Numbers are clamped so that
// a strange file cannot produce an enum value that does not exist; an alignment of 7 becomes 2.
CellFormat FormatFromJson(const QJsonObject& o) {
  CellFormat f;
  f.hAlign = CellHAlign(std::clamp(o.value("h").toInt(), 0, 2));
  f.vAlign = CellVAlign(std::clamp(o.value("v").toInt(), 0, 2));
  f.wrap = o.value("wrap").toBool();
  f.fontName = o.value("font").toString();
  f.fontSize = o.value("size").toDouble(9);
  f.bold = o.value("bold").toBool();
  f.italic = o.value("italic").toBool();
  f.underline = o.value("underline").toBool();
  f.strikeOut = o.value("strike").toBool();
  f.number = CellNumberFormat(std::clamp(o.value("number").toInt(), 0, 3));
  f.fontColor = quint32(o.value("color").toInteger(0xFF000000));
  f.fillColor = quint32(o.value("fill").toInteger(0));
  f.fillPattern = std::clamp(o.value("pattern").toInt(), 0, 18);
  return f;
}

// Must match the numbers toBytes writes for Thin and Double. Any other number reads as no border.
BorderStyle BorderFromInt(int v) {
  return v == 1 ? BorderStyle::Thin : v == 6 ? BorderStyle::Double : BorderStyle::None;
}

// Written by toBytes and demanded by parse, so changing it makes existing workbook files
// unreadable.
const char* const kFileMark = "wardfold-workbook";

}  // namespace

// ---- the workbook ---------------------------------------------------------------------

Cell& Workbook::cell(int row, int col) {
  // Creates the cell if it is not there, growing the table as needed, so code that only wants to
  // look should use find. The reference may dangle once the same row grows again. maxRow and
  // maxCol are not touched.
  if (row < 1 || col < 1) throw std::out_of_range("workbook cell outside the sheet");
  if (cells_.size() < size_t(row)) cells_.resize(size_t(row));
  std::vector<std::optional<Cell>>& line = cells_[size_t(row - 1)];
  if (line.size() < size_t(col)) line.resize(size_t(col));
  std::optional<Cell>& slot = line[size_t(col - 1)];
  if (!slot) slot.emplace();
  return *slot;
}

const Cell* Workbook::find(int row, int col) const {
  // Never creates anything. Rows are stored with different lengths, so the column is checked
  // against its own row, and a slot within that length may still be empty.
  if (row < 1 || col < 1 || size_t(row) > cells_.size()) return nullptr;
  const std::vector<std::optional<Cell>>& line = cells_[size_t(row - 1)];
  if (size_t(col) > line.size() || !line[size_t(col - 1)]) return nullptr;
  return &*line[size_t(col - 1)];
}

QString Workbook::text(int row, int col) const {
  const Cell* c = find(row, col);
  return c ? c->text : QString();
}

// A place without a cell answers with the default format, so callers need no test of their own.
CellFormat Workbook::format(int row, int col) const {
  const Cell* c = find(row, col);
  return c ? c->format : CellFormat{};
}

void Workbook::merge(const CellRange& range) {
  // A new merge replaces any it overlaps.
  std::erase_if(merges_, [&](const CellRange& m) {
    // Two ranges overlap when each starts no later than the other ends, in both directions.
    // Columns 1 to 5 and 3 to 4 of the same row do; columns 1 to 5 and 6 to 8 do not.
    return m.row1 <= range.row2 && range.row1 <= m.row2 && m.col1 <= range.col2 && range.col1 <= m.col2;
  });
  merges_.push_back(range);
}

std::optional<CellRange> Workbook::mergedAt(int row, int col) const {
  // The first hit is enough, because merge keeps the ranges it adds from overlapping.
  for (const CellRange& m : merges_)
    if (m.contains(row, col)) return m;
  return std::nullopt;
}

void Workbook::deleteRow(int row) { deleteRows(row, 1); }

// One shared cell is enough to undo a merge, and it is then undone as a whole. The texts stay in
// their cells.
void Workbook::unmerge(const CellRange& range) {
  std::erase_if(merges_, [&](const CellRange& m) {
    return m.row1 <= range.row2 && range.row1 <= m.row2 && m.col1 <= range.col2 && range.col1 <= m.col2;
  });
}

namespace {

// Moves the places at or after `at` by `by` (negative: removes the `-by`
// places from `at` on). False when the place itself was removed.
bool ShiftPlace(int& place, int at, int by) {
  // Removing two places from 3 on means at = 3 and by = -2: place 2 stays, 3 and 4 report false,
  // and 5 becomes 3. The test for removal must come before the shift, or removed places would land
  // on those in front.
  if (place < at) return true;
  if (by < 0 && place < at - by) return false;
  place += by;
  return true;
}

// A range's span along one axis after the shift; false when nothing is left.
bool ShiftSpan(int& first, int& last, int at, int by) {
  // Inserting two places at 3 widens a span of 2 to 4 into 2 to 6, since the new places fall
  // inside it. Inserting at 2 moves the whole span to 4 to 6.
  if (last < at) return true;
  if (by > 0) {
    if (first >= at) first += by;
    last += by;
    return true;
  }
  const int gone1 = at, gone2 = at - by - 1;
  // Counts the removed places up to a given one. Removing 3 and 4 from a span of 2 to 6 takes
  // nothing off the start and two off the end, which leaves 2 to 4. When the count equals the
  // span's length, nothing is left of it.
  auto goneUpTo = [&](int place) { return std::max(0, std::min(place, gone2) - gone1 + 1); };
  if (goneUpTo(last) - goneUpTo(first - 1) == last - first + 1) return false;
  first -= goneUpTo(first - 1);
  last -= goneUpTo(last);
  return true;
}

QHash<int, int> ShiftSizes(const QHash<int, int>& sizes, int at, int by) {
  // Fills a new table, since moving keys inside the old one could overwrite entries not yet
  // visited. Removed places lose their size, and inserted ones have none of their own.
  QHash<int, int> out;
  for (auto it = sizes.constBegin(); it != sizes.constEnd(); ++it) {
    int place = it.key();
    if (ShiftPlace(place, at, by)) out.insert(place, it.value());
  }
  return out;
}

}  // namespace

void Workbook::insertRows(int at, int count) { shiftRows(at, count); }
void Workbook::deleteRows(int at, int count) { shiftRows(at, -count); }
void Workbook::insertCols(int at, int count) { shiftCols(at, count); }
void Workbook::deleteCols(int at, int count) { shiftCols(at, -count); }

// Moves what the workbook keeps by row number in one go: cells, heights, merges, the last row,
// print area, print titles and spare row. Positive `by` inserts, negative deletes. A new field
// that holds a row number likely needs its own step here, or it will point at the wrong row
// afterwards.
void Workbook::shiftRows(int at, int by) {
  if (at < 1 || by == 0) return;
  if (by > 0) {
    // Rows past the stored ones hold no cells, so nothing has to be inserted there; the sizes and
    // ranges below still move.
    if (size_t(at) <= cells_.size()) cells_.insert(cells_.begin() + (at - 1), size_t(by), {});
  } else if (size_t(at) <= cells_.size()) {
    // Deleting rows 3 and 4 gives at = 3 and by = -2, so indexes 2 up to, but not including, 4 are
    // erased. The minimum stops a deletion that runs past the stored rows.
    const size_t last = std::min(cells_.size(), size_t(at - 1 - by));
    cells_.erase(cells_.begin() + (at - 1), cells_.begin() + long(last));
  }
  rowHeights_ = ShiftSizes(rowHeights_, at, by);
  std::vector<CellRange> merges;
  for (CellRange m : merges_)
    if (ShiftSpan(m.row1, m.row2, at, by)) merges.push_back(m);
  merges_ = merges;
  // A deletion may reach past the end: taking 5 rows from row 8 of 10 leaves 7, not 5.
  if (maxRow >= at) maxRow = std::max(at - 1, maxRow + by);
  // When the print area is wholly deleted it becomes an empty range, which LayOutWorkbook reads as
  // the whole sheet.
  if (printArea.row2 >= printArea.row1 && !ShiftSpan(printArea.row1, printArea.row2, at, by))
    printArea = {1, 1, 0, 0};
  if (printTitleLast > 0 && !ShiftSpan(printTitleFirst, printTitleLast, at, by)) printTitleFirst = printTitleLast = 0;
  if (spareRow > 0 && !ShiftPlace(spareRow, at, by)) spareRow = 0;
}

void Workbook::shiftCols(int at, int by) {
  if (at < 1 || by == 0) return;
  for (std::vector<std::optional<Cell>>& line : cells_) {
    // Each row is as long as its last used cell, so a row ending before `at` has nothing to move.
    if (size_t(at) > line.size()) continue;
    if (by > 0) {
      line.insert(line.begin() + (at - 1), size_t(by), std::nullopt);
    } else {
      const size_t last = std::min(line.size(), size_t(at - 1 - by));
      line.erase(line.begin() + (at - 1), line.begin() + long(last));
    }
  }
  colWidths_ = ShiftSizes(colWidths_, at, by);
  std::vector<CellRange> merges;
  for (CellRange m : merges_)
    if (ShiftSpan(m.col1, m.col2, at, by)) merges.push_back(m);
  merges_ = merges;
  if (maxCol >= at) maxCol = std::max(at - 1, maxCol + by);
  // The rows tell whether a print area is set at all, and the columns are what shifts.
  if (printArea.row2 >= printArea.row1 && !ShiftSpan(printArea.col1, printArea.col2, at, by))
    printArea = {1, 1, 0, 0};
}

void Workbook::removeSpareRow() {
  // Deleting the row also resets spareRow to 0 in shiftRows, so calling this twice removes one row
  // only.
  if (spareRow > 0) deleteRow(spareRow);
}

void Workbook::clear() { *this = Workbook{}; }

// Used by the sheet and by the page layout, so both show the same text. General format and texts
// that are no number come back unchanged.
QString Workbook::displayText(int row, int col) const {
  const Cell* c = find(row, col);
  if (!c) return {};
  if (c->format.number == CellNumberFormat::General) return c->text;
  bool ok = false;
  const double v = c->text.trimmed().toDouble(&ok);
  if (!ok) return c->text;
  const QLocale en(QLocale::English);
  switch (c->format.number) {
    case CellNumberFormat::Currency:
      // The absolute value is formatted so that the sign comes before the currency mark: -1234.5
      // becomes -¥1,234.50.
      return (v < 0 ? QStringLiteral("-¥") : QStringLiteral("¥")) + en.toString(std::fabs(v), 'f', 2);
    case CellNumberFormat::Fixed:
      return en.toString(v, 'f', 2);
    case CellNumberFormat::Percent:
      // The stored value is a fraction, so 0.125 shows as 12.50%. No separators are put in here.
      return QString::number(v * 100, 'f', 2) + "%";
    case CellNumberFormat::General:
      break;
  }
  return c->text;
}

QByteArray Workbook::toBytes() const {
  QJsonArray cells;
  for (size_t r = 0; r < cells_.size(); ++r)
    for (size_t c = 0; c < cells_[r].size(); ++c) {
      // Only cells that exist are written, each with its own row and column, so gaps cost nothing
      // in the file.
      if (!cells_[r][c]) continue;
      const Cell& cell = *cells_[r][c];
      cells.append(QJsonObject{{"r", int(r + 1)},
                               {"c", int(c + 1)},
                               {"text", cell.text},
                               {"num", cell.number},
                               {"format", FormatToJson(cell.format)},
                               {"borders", QJsonArray{int(cell.left), int(cell.top), int(cell.right), int(cell.bottom)}}});
    }
  // JSON object keys are strings, so the row and column numbers are written as text and turned
  // back into numbers in parse.
  QJsonObject rows, cols;
  for (auto it = rowHeights_.constBegin(); it != rowHeights_.constEnd(); ++it)
    rows.insert(QString::number(it.key()), it.value());
  for (auto it = colWidths_.constBegin(); it != colWidths_.constEnd(); ++it)
    cols.insert(QString::number(it.key()), it.value());
  QJsonArray merges;
  for (const CellRange& m : merges_) merges.append(QJsonArray{m.row1, m.col1, m.row2, m.col2});
  // A setting added here must also be read in parse; otherwise it silently returns to its default
  // when the file is opened.
  const QJsonObject doc{
      {"file", kFileMark},
      {"maxRow", maxRow},
      {"maxCol", maxCol},
      {"fixedRows", fixedRows},
      {"fixedCols", fixedCols},
      {"standardRowHeight", standardRowHeight},
      {"defaultFont", defaultFont},
      {"viewScale", viewScale},
      {"printArea", QJsonArray{printArea.row1, printArea.col1, printArea.row2, printArea.col2}},
      {"printTitles", QJsonArray{printTitleFirst, printTitleLast}},
      {"pageHeader", pageHeader},
      {"pageFooter", pageFooter},
      {"gridLines", showGridLines},
      {"inCellEditing", allowInCellEditing},
      {"editBar", showEditBar},
      {"sheetTabs", showSheetTabs},
      {"rowHeading", showRowHeading},
      {"colHeading", showColHeading},
      {"spareRow", spareRow},
      {"cells", cells},
      {"rows", rows},
      {"cols", cols},
      {"merges", merges},
  };
  return QJsonDocument(doc).toJson(QJsonDocument::Compact);
}

bool Workbook::save(const QString& path) const {
  // QSaveFile writes to a temporary file and replaces the target only on commit. A failed write
  // makes commit return false, and the previous file stays whole.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(toBytes());
  return f.commit();
}

std::optional<Workbook> Workbook::load(const QString& path, QString* error) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    if (error) *error = f.errorString();
    return std::nullopt;
  }
  return parse(f.readAll(), error, QDir::toNativeSeparators(path));
}

std::optional<Workbook> Workbook::fromBytes(const QByteArray& bytes, QString* error) {
  return parse(bytes, error, QStringLiteral("workbook"));
}

// Fills a fresh workbook and hands it out only when everything was read, so a failure never yields
// half a sheet. The path serves only to name the source in the error text.
std::optional<Workbook> Workbook::parse(const QByteArray& bytes, QString* error, const QString& path) {
  auto fail = [error](const QString& why) -> std::optional<Workbook> {
    if (error) *error = why;
    return std::nullopt;
  };
  QJsonParseError parse;
  const QJsonDocument json = QJsonDocument::fromJson(bytes, &parse);
  // Valid JSON is not enough: the object must also carry the file mark.
  if (parse.error != QJsonParseError::NoError || !json.isObject() ||
      json.object().value("file").toString() != kFileMark)
    return fail(QStringLiteral("%1: not a workbook file").arg(path));
  const QJsonObject o = json.object();
  Workbook b;
  b.maxRow = o.value("maxRow").toInt();
  b.maxCol = o.value("maxCol").toInt();
  b.fixedRows = o.value("fixedRows").toInt();
  b.fixedCols = o.value("fixedCols").toInt();
  b.standardRowHeight = o.value("standardRowHeight").toInt(kDefaultRowHeight);
  b.defaultFont = o.value("defaultFont").toString(b.defaultFont);
  b.viewScale = o.value("viewScale").toInt(100);
  const QJsonArray area = o.value("printArea").toArray();
  // An area without exactly four numbers is ignored, and the default stays.
  if (area.size() == 4) b.printArea = {area[0].toInt(), area[1].toInt(), area[2].toInt(), area[3].toInt()};
  const QJsonArray titles = o.value("printTitles").toArray();
  if (titles.size() == 2) {
    b.printTitleFirst = titles[0].toInt();
    b.printTitleLast = titles[1].toInt();
  }
  b.pageHeader = o.value("pageHeader").toString();
  b.pageFooter = o.value("pageFooter").toString();
  b.showGridLines = o.value("gridLines").toBool(true);
  b.allowInCellEditing = o.value("inCellEditing").toBool(true);
  b.showEditBar = o.value("editBar").toBool(true);
  b.showSheetTabs = o.value("sheetTabs").toBool(true);
  // Files written before the headings had their own switch showed them with the edit bar.
  b.showRowHeading = o.value("rowHeading").toBool(b.showEditBar);
  b.showColHeading = o.value("colHeading").toBool(b.showEditBar);
  b.spareRow = o.value("spareRow").toInt();
  for (const QJsonValue& v : o.value("cells").toArray()) {
    const QJsonObject c = v.toObject();
    const int r = c.value("r").toInt(), col = c.value("c").toInt();
    // Checked before the cell is created, because cell throws for places below 1 and would grow
    // the table to any size asked for. One cell out of bounds rejects the whole file.
    if (r < 1 || col < 1 || r > 10'000'000 || col > 16'384) return fail(QStringLiteral("%1: a cell outside the sheet").arg(path));
    Cell& cell = b.cell(r, col);
    cell.text = c.value("text").toString();
    cell.number = c.value("num").toBool();
    cell.format = FormatFromJson(c.value("format").toObject());
    // Order is left, top, right, bottom, as toBytes writes it.
    const QJsonArray borders = c.value("borders").toArray();
    if (borders.size() == 4) {
      cell.left = BorderFromInt(borders[0].toInt());
      cell.top = BorderFromInt(borders[1].toInt());
      cell.right = BorderFromInt(borders[2].toInt());
      cell.bottom = BorderFromInt(borders[3].toInt());
    }
  }
  const QJsonObject rows = o.value("rows").toObject();
  for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) b.setRowHeight(it.key().toInt(), it.value().toInt());
  const QJsonObject cols = o.value("cols").toObject();
  for (auto it = cols.constBegin(); it != cols.constEnd(); ++it) b.setColWidth(it.key().toInt(), it.value().toInt());
  for (const QJsonValue& v : o.value("merges").toArray()) {
    const QJsonArray m = v.toArray();
    // The saved ranges are taken as they stand, without the overlap search in merge; an entry
    // without four numbers is skipped.
    if (m.size() == 4) b.merges_.push_back({m[0].toInt(), m[1].toInt(), m[2].toInt(), m[3].toInt()});
  }
  return b;
}

// ---- the grid -----------------------------------------------------------------------

namespace {

// Copies everything by value, so the snapshot no longer depends on the view. Hidden columns stay
// in the list, because titles, rows and sums are matched by column position.
GridSnapshot SnapshotModel(const QTableView& view, const GridModel& model, GridKind kind) {
  GridSnapshot s;
  s.kind = kind;
  s.titleFontSize = view.horizontalHeader()->font().pointSizeF();
  s.fixedColumns = model.fixedColumns();
  const double fontSize = view.font().pointSizeF();
  const int columns = model.columnCount();
  for (int c = 0; c < columns; ++c) {
    const GridColumnSpec& spec = model.column(c);
    GridColumn col;
    // A bar in the caption marks a line break, so "A|B" becomes a heading of two lines.
    col.title = QString(spec.caption).replace('|', '\n');
    col.visible = spec.visible && !view.isColumnHidden(c);
    col.widthPx = col.visible ? view.columnWidth(c) : 0;
    col.numeric = model.numeric(c);
    col.fontSize = fontSize;
    switch (spec.footer) {
      case GridFooter::Sum:
        col.footer = FooterKind::Sum;
        break;
      case GridFooter::Count:
        col.footer = FooterKind::Count;
        break;
      case GridFooter::StaticText:
        col.footer = FooterKind::StaticText;
        break;
      case GridFooter::FieldValue:
        col.footer = FooterKind::FieldValue;
        break;
      case GridFooter::None:
        break;
    }
    col.footerText = spec.footerText;
    // sums has entries for Sum and Count columns only, in column order, and hidden ones are
    // included. Readers must count such columns the same way to find the right entry.
    if (col.footer == FooterKind::Sum || col.footer == FooterKind::Count) s.sums << model.footerValue(c);
    s.columns.push_back(col);
  }
  s.sumListActive = model.hasFooters();
  const int rows = model.rowCount();
  s.rows.reserve(size_t(rows));
  for (int r = 0; r < rows; ++r) {
    QStringList row;
    row.reserve(columns);
    // A hidden column gets an empty text that holds its place in the row.
    for (int c = 0; c < columns; ++c) row << (s.columns[size_t(c)].visible ? model.editText(r, c) : QString());
    s.rows.push_back(std::move(row));
  }
  return s;
}

}  // namespace

GridSnapshot SnapshotGrid(const QTableView& view, GridKind kind) {
  // The grid model knows footers, numeric columns and fixed columns. Any other model goes through
  // the plain copy below, which fills none of these.
  if (const GridModel* m = GridModelOf(&view)) return SnapshotModel(view, *m, kind);
  GridSnapshot s;
  s.kind = kind;
  s.titleFontSize = view.horizontalHeader()->font().pointSizeF();
  const QAbstractItemModel* model = view.model();
  if (!model) return s;
  const double fontSize = view.font().pointSizeF();
  for (int c = 0; c < model->columnCount(); ++c) {
    GridColumn col;
    col.title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    col.visible = !view.isColumnHidden(c);
    col.widthPx = col.visible ? view.columnWidth(c) : 0;
    col.fontSize = fontSize;
    s.columns.push_back(col);
  }
  for (int r = 0; r < model->rowCount(); ++r) {
    if (view.isRowHidden(r)) continue;  // filtered out of the list
    QStringList row;
    // Asks for the edit value, which may differ from the text the view displays.
    for (int c = 0; c < model->columnCount(); ++c) row << model->data(model->index(r, c), Qt::EditRole).toString();
    s.rows.push_back(row);
  }
  return s;
}

// Tests the characters only, not their order: "2024-01-05" passes, and so does an empty text.
// CopyCrossTable checks for emptiness itself.
bool IsNumericText(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch.isDigit() || ch == '.' || ch == '-'; });
}

namespace {

void FormatHeading(Cell& cell, const QString& font, double size) {
  cell.format.hAlign = CellHAlign::Center;
  cell.format.vAlign = CellVAlign::Center;
  cell.format.wrap = true;
  SetFont(cell.format, font, size, true);
}

// How wide (screen pixels) a column must be for the sheet to show its heading,
// its values and its sum whole in the fonts it gives them: a grid sized on
// screen to its own font is often narrower than its texts in the sheet's.
int ShownWidthPx(const GridSnapshot& grid, int column) {
  // Fonts are measured only where there are fonts: a workbook built without
  // the desktop keeps the grid's widths.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
  // Takes the widest of heading, values and sum. BuildWorkbook uses the larger of this and the
  // grid's own width, so the 0 returned without a desktop changes nothing.
  const GridColumn& col = grid.columns[size_t(column)];
  // Must use the font and weight BuildWorkbook gives the cells, or the measured width is wrong. A
  // font set in pixels reports a point size of -1, and 9 is used instead.
  const auto metrics = [](double size, bool bold) {
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(size > 0 ? size : 9);
    font.setBold(bold);
    return QFontMetricsF(font);
  };
  double widest = 0;
  const QFontMetricsF heading = metrics(grid.titleFontSize, true);
  for (const QString& line : col.title.split('\n')) widest = std::max(widest, heading.horizontalAdvance(line));
  const QFontMetricsF cells = metrics(col.fontSize, false);
  int units = 0;
  // Measuring every text with font metrics is slow on a long list. This pass finds the largest
  // estimated width, and the next one measures only the texts that MayBeWidest accepts.
  for (const QStringList& row : grid.rows) units = std::max(units, WidthUnits(row.value(column).trimmed()));
  for (const QStringList& row : grid.rows) {
    const QString text = row.value(column).trimmed();
    if (MayBeWidest(WidthUnits(text), units)) widest = std::max(widest, cells.horizontalAdvance(text));
  }
  if (col.footer == FooterKind::Sum || col.footer == FooterKind::Count) {
    // Finds this column's place in grid.sums by counting the Sum and Count columns before it. With
    // footers None, Sum, Count, the third column reads entry 1.
    int next = 0;
    for (int c = 0; c < column; ++c)
      if (grid.columns[size_t(c)].footer == FooterKind::Sum || grid.columns[size_t(c)].footer == FooterKind::Count) ++next;
    widest = std::max(widest, cells.horizontalAdvance(grid.sums.value(next)));
  }
  // The cell's margins on both sides.
  return int(std::ceil(widest)) + 10;
}

// A pivot view's cells from sheet row 3: totals named as the office names
// them, the top heading row's labels spread over the columns they head.
// Gives the next free row.
int CopyCrossTable(const GridSnapshot& grid, Workbook* book, int columns) {
  const QString song = QStringLiteral("宋体");
  const int rows = int(grid.crossCells.size());
  for (int r = 0; r < rows; ++r) {
    const QStringList& line = grid.crossCells[size_t(r)];
    for (int c = 0; c < line.size(); ++c) {
      Cell& cell = book->cell(3 + r, 1 + c);
      // A total in the last row or last column of the table is the grand total; anywhere else it
      // is a subtotal. The last column is that of the longest line.
      QString text = line[c];
      if (text == QLatin1String("Sum"))
        text = r == rows - 1 || c == columns - 1 ? QStringLiteral("合计") : QStringLiteral("小计");
      cell.text = text;
      // The first row and first column hold labels and are never numbers, even when they look like
      // one.
      cell.number = r > 0 && c > 0 && IsNumericText(text.trimmed()) && !text.trimmed().isEmpty();
      cell.format.hAlign = CellHAlign::Left;
      cell.format.vAlign = CellVAlign::Center;
      cell.format.wrap = false;
      // Keeps the size the cell already had, from the template or the default.
      SetFont(cell.format, song, cell.format.fontSize, false);
    }
  }
  // From the last column leftwards: a label takes the empty cells to its right.
  int end = columns;
  // With five columns and labels in 2 and 5, column 5 stands alone and sets the end to 4; the
  // empty 4 and 3 are passed, and 2 is merged up to 4. Column 1 is left out.
  for (int c = columns; c >= 2; --c) {
    const Cell* cell = book->find(3, c);
    if (!cell || cell->text.isEmpty()) continue;
    if (end > c) book->merge({3, c, 3, end});
    book->cell(3, c).format.bold = true;
    end = c - 1;
  }
  return rows + 3;
}

}  // namespace

// Column widths are set first, because the heights of the subtitle and footer rows depend on their
// total. Records, sums, footers and the spare row then follow from top to bottom, with `row` as
// the next free one.
BuildResult BuildWorkbook(const GridData& data, Workbook* book, const QString& templateFolder) {
  BuildResult result;
  if (!data.grid) {
    book->clear();
    result.status = BuildStatus::NoGrid;
    return result;
  }
  const QString templatePath = QDir(templateFolder).filePath("F1Book.vts");
  // The template is optional: without a folder or file the build starts from an empty workbook. A
  // template that is there but cannot be read ends the build before the book is touched.
  if (!templateFolder.isEmpty() && QFile::exists(templatePath)) {
    QString error;
    std::optional<Workbook> loaded = Workbook::load(templatePath, &error);
    if (!loaded) {
      result.status = BuildStatus::TemplateFailed;
      result.error = error;
      return result;
    }
    *book = *loaded;
  } else {
    book->clear();
  }
  const GridSnapshot& grid = *data.grid;
  const bool hasTitle = !data.title.isEmpty();
  const bool hasSubtitle = !data.subtitle.isEmpty();
  // A subtitle puts the heading in row 3 even without a title, and row 1 then stays blank. A title
  // alone gives row 2, neither gives row 1.
  const int heading = hasSubtitle ? 3 : hasTitle ? 2 : 1;
  const int first = heading + 1;
  if (grid.kind == GridKind::Other) {
    result.status = BuildStatus::UnknownGrid;
    return result;
  }
  const bool cross = grid.kind == GridKind::CrossTab;
  int columns = int(grid.columns.size());
  if (cross) {
    columns = 0;
    for (const QStringList& line : grid.crossCells) columns = std::max(columns, int(line.size()));
  }
  const QString song = QStringLiteral("宋体");
  int totalWidth = 0;
  for (int n = 1; n <= columns; ++n) {
    if (cross) {
      const int width = grid.defaultColumnWidthPx * 20;
      book->setColWidth(n, width);
      FormatHeading(book->cell(heading, n), song, grid.labelFontSize + 3);
      totalWidth += width;
      continue;
    }
    const GridColumn& col = grid.columns[n - 1];
    // A hidden column is kept at width 0 rather than skipped, so that sheet column n still belongs
    // to grid column n - 1.
    if (!col.visible) {
      book->setColWidth(n, 0);
      continue;
    }
    // A grid column of 80 pixels whose longest text needs 96 becomes 96 * 38 = 3648 units wide.
    const int width = std::max(col.widthPx, ShownWidthPx(grid, n - 1)) * kUnitsPerPixel;
    book->setColWidth(n, width);
    Cell& cell = book->cell(heading, n);
    FormatHeading(cell, song, grid.titleFontSize);
    cell.text = col.title;
    totalWidth += width;
  }
  if (hasTitle) {
    book->setRowHeight(1, 600);
    // Without a subtitle, row 2 is the heading and keeps this height; with one, the height worked
    // out from its text replaces it below.
    book->setRowHeight(2, 400);
    // The lower limit of 1 keeps the range valid when there are no columns.
    book->merge({1, 1, 1, std::max(1, columns)});
    Cell& cell = book->cell(1, 1);
    cell.format.hAlign = CellHAlign::Center;
    cell.format.vAlign = CellVAlign::Center;
    cell.format.wrap = true;
    cell.format.bold = true;
    cell.format.fontSize = 16;
    cell.text = data.title;
  }
  if (hasSubtitle) {
    book->setRowHeight(heading, 500);
    book->merge({2, 1, 2, std::max(1, columns)});
    Cell& cell = book->cell(2, 1);
    cell.format.hAlign = CellHAlign::Left;
    cell.format.vAlign = CellVAlign::Center;
    cell.format.fontSize = 11;
    cell.format.wrap = true;
    cell.text = data.subtitle;
    book->setRowHeight(2, WrappedRowHeight(data.subtitle, totalWidth, 400));
  }
  book->defaultFont = song;
  book->fixedRows = heading;
  book->fixedCols = cross ? 0 : std::min(grid.fixedColumns, columns);
  // Size is set before the test for records, so a list without rows still shows its title and
  // heading.
  book->maxCol = columns;
  book->maxRow = heading;
  if (cross ? grid.crossCells.empty() : grid.rows.empty()) {
    result.status = BuildStatus::NoRows;
    return result;
  }
  int row = first;
  if (cross) {
    row = CopyCrossTable(grid, book, columns);
  } else {
    for (const QStringList& record : grid.rows) {
      for (int n = 1; n <= columns; ++n) {
        const GridColumn& col = grid.columns[n - 1];
        if (!col.visible) continue;
        Cell& cell = book->cell(row, n);
        cell.text = record.value(n - 1).trimmed();
        // Extended grids also accept a value by its looks, cell by cell, so a text column can hold
        // cells marked as numbers.
        cell.number = col.numeric || (grid.kind == GridKind::Extended && IsNumericText(cell.text));
        cell.format.vAlign = CellVAlign::Center;
        cell.format.wrap = false;
        SetFont(cell.format, song, col.fontSize, false);
        cell.format.hAlign = grid.kind == GridKind::Extended && IsNumericText(cell.text) ? CellHAlign::Right
                                                                                          : CellHAlign::Left;
      }
      ++row;
    }
  }
  if (grid.kind == GridKind::Extended && grid.sumListActive) {
    int next = 0;
    for (int n = 1; n <= columns; ++n) {
      const GridColumn& col = grid.columns[n - 1];
      Cell& cell = book->cell(row, n);
      if (col.footer == FooterKind::Sum || col.footer == FooterKind::Count) {
        // The counter moves on for hidden columns too, in step with how SnapshotModel filled the
        // sums. An entry that is not there reads as empty text.
        cell.text = grid.sums.value(next++);
        cell.number = true;
      } else if (col.footer == FooterKind::StaticText) {
        cell.text = col.footerText;
      }
      cell.format.hAlign = CellHAlign::Right;
      cell.format.vAlign = CellVAlign::Center;
      cell.format.wrap = false;
      SetFont(cell.format, song, col.fontSize, false);
    }
    ++row;
  }
  // Includes the sums row, which therefore gets the same fixed height as the records; footers keep
  // the height worked out from their text.
  const int lastRecordRow = row - 1;
  for (const QString& footer : {data.footer1, data.footer2}) {
    if (footer.trimmed().isEmpty()) continue;
    book->merge({row, 1, row, std::max(1, columns)});
    Cell& cell = book->cell(row, 1);
    cell.format.hAlign = CellHAlign::Left;
    cell.format.vAlign = CellVAlign::Center;
    cell.format.fontSize = 11;
    cell.format.wrap = true;
    cell.text = footer;
    book->setRowHeight(row, WrappedRowHeight(footer, totalWidth, 300));
    ++row;
  }
  const int lastWritten = row - 1;
  book->maxCol = columns;
  book->maxRow = row;  // the spare row
  book->standardRowHeight = 300;
  for (int r = first; r <= lastRecordRow; ++r) book->setRowHeight(r, 300);
  // The spare row stays nearly invisible at 2 twips. Its number is remembered so that
  // removeSpareRow can drop it before saving, and shiftRows keeps that number right.
  book->setRowHeight(row, 2);
  book->spareRow = row;
  book->showSheetTabs = false;
  // Runs from the heading to the last footer and leaves the spare row without borders. Asking for
  // a cell creates it, so empty places get their lines too.
  for (int r = heading; r <= lastWritten; ++r)
    for (int n = 1; n <= columns; ++n) {
      Cell& cell = book->cell(r, n);
      cell.left = cell.top = cell.right = cell.bottom = BorderStyle::Thin;
    }
  book->pageHeader.clear();
  book->pageFooter.clear();
  book->allowInCellEditing = false;
  book->showEditBar = false;
  book->showRowHeading = book->showColHeading = false;
  book->showGridLines = false;
  book->printArea = {1, 1, row, std::max(1, columns)};
  // Title, subtitle and heading on every page.
  book->printTitleFirst = 1;
  book->printTitleLast = heading;
  if (columns > 0) {
    // The title is one merged range, and its borders are taken from its first cell, so setting
    // this cell frames the whole title.
    Cell& corner = book->cell(1, 1);
    corner.left = corner.top = corner.right = corner.bottom = BorderStyle::Thin;
  }
  // No status is assigned on this path, so the default of BuildResult is what the caller sees.
  return result;
}

// An edge on the rim of the range takes the outline style, the others the inner one. std::nullopt
// leaves an edge alone, while BorderStyle::None clears it. A single cell has only rim edges, so
// the inner style has no effect there.
void SetBorders(Workbook& book, const CellRange& range, std::optional<BorderStyle> outline,
                std::optional<BorderStyle> inner) {
  for (int r = range.row1; r <= range.row2; ++r)
    for (int c = range.col1; c <= range.col2; ++c) {
      Cell& cell = book.cell(r, c);
      auto set = [](BorderStyle& edge, bool outer, std::optional<BorderStyle> o, std::optional<BorderStyle> i) {
        const std::optional<BorderStyle>& style = outer ? o : i;
        if (style) edge = *style;
      };
      set(cell.left, c == range.col1, outline, inner);
      set(cell.right, c == range.col2, outline, inner);
      set(cell.top, r == range.row1, outline, inner);
      set(cell.bottom, r == range.row2, outline, inner);
    }
}

// Gives Qt's alignment flags as an integer, used by both the sheet and the page items. Any value
// that is neither of the first two tested counts as right or bottom.
int CellAlignment(const CellFormat& f) {
  int a = f.hAlign == CellHAlign::Left ? Qt::AlignLeft : f.hAlign == CellHAlign::Center ? Qt::AlignHCenter : Qt::AlignRight;
  a |= f.vAlign == CellVAlign::Top ? Qt::AlignTop : f.vAlign == CellVAlign::Center ? Qt::AlignVCenter : Qt::AlignBottom;
  return a;
}

// ---- pages ----------------------------------------------------------------------------

namespace {

void AddEdge(PreparedPage& page, QPointF from, QPointF to, BorderStyle style, bool horizontal) {
  if (style == BorderStyle::None) return;
  PreparedItem line;
  line.kind = PreparedKind::Line;
  line.lineWidth = 0.2;
  // The rectangle carries the two end points of the line, so its width or height is 0.
  line.rect = QRectF(from, to);
  page.items.push_back(line);
  if (style == BorderStyle::Double) {
    // The second line of a double border lies half a millimetre down or to the right, on whichever
    // side of the cell it is.
    const QPointF shift = horizontal ? QPointF(0, 0.5) : QPointF(0.5, 0);
    line.rect = QRectF(from + shift, to + shift);
    page.items.push_back(line);
  }
}

}  // namespace

PreparedReport LayOutWorkbook(const Workbook& book, QSizeF pageMm, double marginMm) {
  PreparedReport report;
  CellRange area = book.printArea;
  // An empty print area means the whole sheet. If that is empty as well, the report has no pages.
  if (area.row2 < area.row1 || area.col2 < area.col1) area = {1, 1, book.maxRow, book.maxCol};
  if (area.row2 < area.row1 || area.col2 < area.col1) return report;
  double totalWidth = 0;
  for (int c = area.col1; c <= area.col2; ++c) totalWidth += book.colWidth(c) / double(kUnitsPerPixel) * kMmPerPixel;
  const double usableWidth = pageMm.width() - 2 * marginMm;
  const double usableHeight = pageMm.height() - 2 * marginMm;
  // Only shrinks, never enlarges. Columns of 400 mm on paper 210 mm wide with margins of 10 leave
  // 190 usable, a scale of 0.475. Heights and font sizes use the same factor, so texts keep their
  // fit.
  const double scale = totalWidth > usableWidth && totalWidth > 0 ? usableWidth / totalWidth : 1.0;
  auto colWidth = [&](int c) { return book.colWidth(c) / double(kUnitsPerPixel) * kMmPerPixel * scale; };
  auto rowHeight = [&](int r) { return book.rowHeight(r) * kMmPerTwip * scale; };

  std::vector<int> titleRows, bodyRows;
  for (int r = area.row1; r <= area.row2; ++r) {
    // Title rows are taken out of the body here and put on top of each page below; left in both,
    // they would print twice on the first.
    if (book.printTitleFirst > 0 && r >= book.printTitleFirst && r <= book.printTitleLast) titleRows.push_back(r);
    else bodyRows.push_back(r);
  }
  double titleHeight = 0;
  for (int r : titleRows) titleHeight += rowHeight(r);

  auto paintRow = [&](PreparedPage& page, int r, double y, const std::vector<int>& pageRows) {
    double x = marginMm;
    for (int c = area.col1; c <= area.col2; ++c) {
      const double w = colWidth(c);
      const std::optional<CellRange> merged = book.mergedAt(r, c);
      // A merged range is drawn once, from its top left cell; the other cells it covers only move
      // x along.
      const bool origin = !merged || (merged->row1 == r && merged->col1 == c);
      const Cell* cell = book.find(r, c);
      if (origin && cell) {
        // A merged range is one cell: its borders run round the whole range.
        double cw = 0, ch = 0;
        const int lastCol = merged ? std::min(merged->col2, area.col2) : c;
        for (int k = c; k <= lastCol; ++k) cw += colWidth(k);
        const int lastRow = merged ? merged->row2 : r;
        // Adds up only the rows present on this page, so a range cut by a page end is not drawn
        // past it.
        for (int k : pageRows)
          if (k >= r && k <= lastRow) ch += rowHeight(k);
        // A hidden column has width 0 and gets neither lines nor text.
        if (cw > 0 && ch > 0) {
          AddEdge(page, {x, y}, {x + cw, y}, cell->top, true);
          AddEdge(page, {x, y + ch}, {x + cw, y + ch}, cell->bottom, true);
          AddEdge(page, {x, y}, {x, y + ch}, cell->left, false);
          AddEdge(page, {x + cw, y}, {x + cw, y + ch}, cell->right, false);
        }
        if (cw > 0 && ch > 0 && !cell->text.isEmpty()) {
          PreparedItem item;
          item.kind = PreparedKind::Text;
          item.value = true;
          item.rect = QRectF(x, y, cw, ch);
          item.text = book.displayText(r, c);
          item.family = cell->format.fontName.isEmpty() ? book.defaultFont : cell->format.fontName;
          item.size = cell->format.fontSize * scale;
          item.bold = cell->format.bold;
          item.italic = cell->format.italic;
          item.align = CellAlignment(cell->format);
          item.wrap = cell->format.wrap;
          page.items.push_back(item);
        }
      }
      x += w;
    }
  };

  size_t next = 0;
  // The body of the loop runs at least once, so a sheet that consists of title rows alone still
  // gives a page.
  do {
    PreparedPage page;
    page.size = pageMm;
    std::vector<int> pageRows = titleRows;
    double used = titleHeight;
    const size_t start = next;
    // The first body row of a page is taken even if it is too high; otherwise the loop would never
    // move on. With 277 mm usable, 30 mm of titles and rows of 300 twips unscaled, 46 rows fit.
    while (next < bodyRows.size() && (next == start || used + rowHeight(bodyRows[next]) <= usableHeight)) {
      used += rowHeight(bodyRows[next]);
      pageRows.push_back(bodyRows[next]);
      ++next;
    }
    double y = marginMm;
    for (int r : pageRows) {
      paintRow(page, r, y, pageRows);
      y += rowHeight(r);
    }
    report.pages.push_back(std::move(page));
  } while (next < bodyRows.size());
  return report;
}

}  // namespace his::printing
