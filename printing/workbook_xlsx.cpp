/*
 * Turns a workbook held in memory into a spreadsheet file through libxlsxwriter. SaveWorkbookXlsx
 * sets the column widths, then walks the rows downwards, writing each row's height, the merges
 * that start there and then its remaining cells. Writer supplies the cell formats, making one for
 * each distinct look, and IsSheetNumber decides whether a numeric cell goes out as a number or as
 * text. The library writes to a scratch folder, and the finished bytes are then copied to the
 * target. Workbook rows and columns count from 1, the library's from 0, hence the many "- 1".
 */
#include "printing/workbook_xlsx.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

#include <memory>
#include <vector>

namespace his::printing {

namespace {

// Character units of the workbook per character of a spreadsheet column.
constexpr double kUnitsPerChar = 256.0;

// What makes two cells look alike in the file.
struct FormatKey {
  // The font name is kept as the cell has it, possibly empty; the workbook's default is filled in
  // only when the format is made.
  CellFormat format;
  BorderStyle left, top, right, bottom;
  int decimals;  // the number's own decimals (-1: a text cell)
  // Whatever qHash below mixes in must be compared here too, or two equal keys could hash apart
  // and the lookup would miss.
  bool operator==(const FormatKey& o) const {
    const CellFormat& a = format;
    const CellFormat& b = o.format;
    return a.hAlign == b.hAlign && a.vAlign == b.vAlign && a.wrap == b.wrap && a.fontName == b.fontName &&
           a.fontSize == b.fontSize && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.strikeOut == b.strikeOut && a.number == b.number && left == o.left && top == o.top &&
           right == o.right && bottom == o.bottom && decimals == o.decimals;
  }
};

// QHash finds this overload through the key's namespace. The enums are cast to int for hashing.
size_t qHash(const FormatKey& k, size_t seed = 0) {
  const CellFormat& f = k.format;
  return ::qHashMulti(seed, int(f.hAlign), int(f.vAlign), f.wrap, f.fontName, f.fontSize, f.bold, f.italic,
                      f.underline, f.strikeOut, int(f.number), int(k.left), int(k.top), int(k.right),
                      int(k.bottom), k.decimals);
}

uint8_t Border(BorderStyle s) {
  switch (s) {
    case BorderStyle::Thin:
      return LXW_BORDER_THIN;
    case BorderStyle::Double:
      return LXW_BORDER_DOUBLE;
    case BorderStyle::None:
      break;
  }
  // Reached for None and for a value outside the enum.
  return LXW_BORDER_NONE;
}

// Counts the characters after the point: "12.50" gives 2 and "-3" gives 0. The caller has already
// passed the text through IsSheetNumber, so those characters are digits.
int Decimals(const QString& text) {
  const qsizetype dot = text.indexOf('.');
  return dot < 0 ? 0 : int(text.size() - dot - 1);
}

// Only the general format follows the text's own decimals, so "12.50" gets "0.00" and still shows
// its last zero, while "-3" gets "0". The other kinds show two decimals whatever the text had.
QByteArray NumberFormat(CellNumberFormat number, int decimals) {
  const QByteArray zeros(std::max(0, decimals), '0');
  switch (number) {
    case CellNumberFormat::Currency:
      return "\xC2\xA5#,##0.00";  // ¥
    case CellNumberFormat::Fixed:
      return "#,##0.00";
    case CellNumberFormat::Percent:
      return "0.00%";
    case CellNumberFormat::General:
      break;
  }
  return decimals > 0 ? "0." + zeros : "0";
}

// Hands out the library's formats for one output file. The formats belong to the lxw_workbook, so
// the pointers kept here are dead once workbook_close has run.
class Writer {
 public:
  Writer(const Workbook& book, lxw_workbook* file) : book_(book), file_(file) {}

  // A null cell yields the default look without borders. For a merged range, rightmost is the cell
  // at the range's right end, whose right border is used so that the block closes properly;
  // without one the cell's own right border serves. Decimals is -1 for anything not written as a
  // number.
  lxw_format* format(const Cell* cell, const Cell* rightmost, int decimals) {
    FormatKey key{cell ? cell->format : CellFormat{},
                  cell ? cell->left : BorderStyle::None,
                  cell ? cell->top : BorderStyle::None,
                  rightmost ? rightmost->right : cell ? cell->right : BorderStyle::None,
                  cell ? cell->bottom : BorderStyle::None,
                  decimals};
    // Neighbouring cells often look alike, so the last key is tried before the hash. The check on
    // last_ matters on the first call, when the blank lastKey_ could equal a plain cell's key and
    // null would be returned.
    if (last_ && key == lastKey_) return last_;
    // The reference is to the map's own slot, so assigning to it stores the new format for later
    // cells.
    lxw_format*& f = formats_[key];
    if (!f) f = make(key);
    lastKey_ = key;
    last_ = f;
    return f;
  }

 private:
  lxw_format* make(const FormatKey& k) {
    lxw_format* f = workbook_add_format(file_);
    const CellFormat& c = k.format;
    const QByteArray font = (c.fontName.isEmpty() ? book_.defaultFont : c.fontName).toUtf8();
    format_set_font_name(f, font.constData());
    format_set_font_size(f, c.fontSize);
    if (c.bold) format_set_bold(f);
    if (c.italic) format_set_italic(f);
    if (c.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (c.strikeOut) format_set_font_strikeout(f);
    format_set_align(f, c.hAlign == CellHAlign::Left     ? LXW_ALIGN_LEFT
                        : c.hAlign == CellHAlign::Center ? LXW_ALIGN_CENTER
                                                         : LXW_ALIGN_RIGHT);
    format_set_align(f, c.vAlign == CellVAlign::Top      ? LXW_ALIGN_VERTICAL_TOP
                        : c.vAlign == CellVAlign::Center ? LXW_ALIGN_VERTICAL_CENTER
                                                         : LXW_ALIGN_VERTICAL_BOTTOM);
    if (c.wrap) format_set_text_wrap(f);
    format_set_left(f, Border(k.left));
    format_set_top(f, Border(k.top));
    format_set_right(f, Border(k.right));
    format_set_bottom(f, Border(k.bottom));
    // Text cells get no number format; zero decimals still counts as a number.
    if (k.decimals >= 0) format_set_num_format(f, NumberFormat(c.number, k.decimals).constData());
    return f;
  }

  const Workbook& book_;
  lxw_workbook* file_;
  QHash<FormatKey, lxw_format*> formats_;
  FormatKey lastKey_{};
  lxw_format* last_ = nullptr;
};

QString ErrorText(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

}  // namespace

// Accepts an optional minus, digits, and optionally a point with at least one digit after it. The
// point is refused at either end, as in "1." and ".5".
bool IsSheetNumber(const QString& text) {
  const qsizetype n = text.size();
  // The longest text that can pass is 17 characters: a minus, a point and 15 digits.
  if (n == 0 || n > 17) return false;
  qsizetype i = text[0] == '-' ? 1 : 0;
  const qsizetype start = i;
  // Digits on both sides of the point are counted together. The test against 0x80 in the loops is
  // needed because isDigit also accepts the digits of other scripts, such as full-width ones.
  int digits = 0;
  while (i < n && text[i].isDigit() && text[i].unicode() < 0x80) ++i, ++digits;
  if (digits == 0) return false;
  // A leading zero marks a code: "007" stays text so its zeros survive. "0.05" passes because it
  // has just one digit before the point.
  if (digits > 1 && text[start] == '0') return false;
  if (i < n) {
    if (text[i] != '.') return false;
    ++i;
    int fraction = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 0x80) ++i, ++fraction;
    if (fraction == 0 || i < n) return false;
    digits += fraction;
  }
  // A double keeps 15 significant digits exactly, so a longer figure such as an identity number
  // must stay text.
  return digits <= 15;
}

bool SaveWorkbookXlsx(const Workbook& book, const QString& path, QString* error) {
  // Returning through here leaves the target uncommitted, so QSaveFile drops what was written and
  // a file already at the path stays as it was.
  auto fail = [error](const QString& why) {
    if (error) *error = why;
    return false;
  };
  // Written beside the target and put in its place only when whole.
  QSaveFile target(path);
  // Opened before any other work, so a missing folder or a write-protected place is reported at
  // once.
  if (!target.open(QIODevice::WriteOnly)) return fail(target.errorString());
  QTemporaryDir scratch;
  if (!scratch.isValid()) return fail(scratch.errorString());
  // The library takes a plain char path, so it is given only the scratch name. The user's path is
  // handled by Qt alone.
  const QByteArray file = QDir(scratch.path()).filePath("book.xlsx").toLocal8Bit();
  const QByteArray tmp = scratch.path().toLocal8Bit();

  // Rows are streamed unless a merged range spans rows, which a stream cannot
  // write back into.
  bool multiRowMerge = false;
  // A title merged over A1:E1 stays in one row and keeps streaming on; a merge over rows 3 to 4
  // turns it off for the whole file, which then holds all its cells in memory.
  for (const CellRange& m : book.merges()) multiRowMerge = multiRowMerge || m.row2 > m.row1;
  lxw_workbook_options options{};
  options.constant_memory = multiRowMerge ? LXW_FALSE : LXW_TRUE;
  // The library's own temporary files land in the scratch folder and go away with it.
  options.tmpdir = const_cast<char*>(tmp.constData());
  lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
  if (!wb) return fail(QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(path)));
  lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
  Writer writer(book, wb);

  // Zero width means a hidden column. Otherwise the width is divided by 256, so 3040 units become
  // 11.875 characters.
  for (int c = 1; c <= book.maxCol; ++c) {
    const int units = book.colWidth(c);
    lxw_row_col_options hidden{};
    hidden.hidden = units == 0 ? LXW_TRUE : LXW_FALSE;
    worksheet_set_column_opt(ws, lxw_col_t(c - 1), lxw_col_t(c - 1), units / kUnitsPerChar, nullptr, &hidden);
  }
  // The merged ranges by their first row.
  QHash<int, std::vector<CellRange>> mergesAt;
  // A range that starts beyond the sheet is dropped here; one that only ends beyond it is cut to
  // the sheet when written.
  for (const CellRange& m : book.merges())
    if (m.row1 <= book.maxRow && m.col1 <= book.maxCol) mergesAt[m.row1].push_back(m);

  // Indexed by the 1-based column, so slot 0 stays unused.
  std::vector<char> covered(size_t(book.maxCol) + 2);
  for (int r = 1; r <= book.maxRow; ++r) {
    const lxw_row_t row = lxw_row_t(r - 1);
    // Heights are in twentieths of a point: 600 gives 30 points. It is set before the row's cells,
    // as a streamed row cannot be changed once a later one has begun.
    worksheet_set_row(ws, row, book.rowHeight(r) / 20.0, nullptr);
    std::fill(covered.begin(), covered.end(), 0);
    if (auto it = mergesAt.constFind(r); it != mergesAt.constEnd())
      for (const CellRange& m : *it) {
        const int last = std::min(m.col2, book.maxCol);
        const Cell* first = book.find(r, m.col1);
        const QByteArray text = first ? first->text.toUtf8() : QByteArray();
        // A merge is written as text even when its first cell is numeric, hence the -1.
        lxw_format* f = writer.format(first, book.find(r, last), -1);
        const lxw_error e = worksheet_merge_range(ws, row, lxw_col_t(m.col1 - 1), lxw_row_t(std::min(m.row2, book.maxRow) - 1),
                                                  lxw_col_t(last - 1), text.constData(), f);
        // The workbook must be closed on this path too, since closing is what frees it.
        if (e != LXW_NO_ERROR) {
          workbook_close(wb);
          return fail(ErrorText(e));
        }
        // Keeps the cell loop below from writing over the merge's text in this row.
        for (int c = m.col1; c <= last; ++c) covered[size_t(c)] = 1;
      }
    for (int c = 1; c <= book.maxCol; ++c) {
      if (covered[size_t(c)]) continue;
      const Cell* cell = book.find(r, c);
      if (!cell) continue;
      const lxw_col_t col = lxw_col_t(c - 1);
      const QString& text = cell->text;
      lxw_error e;
      if (text.isEmpty()) {
        // An empty cell is still written, because its borders and font live in its format.
        e = worksheet_write_blank(ws, row, col, writer.format(cell, nullptr, -1));
      } else if (cell->number && IsSheetNumber(text)) {
        e = worksheet_write_number(ws, row, col, text.toDouble(), writer.format(cell, nullptr, Decimals(text)));
      } else {
        e = worksheet_write_string(ws, row, col, text.toUtf8().constData(), writer.format(cell, nullptr, -1));
      }
      if (e != LXW_NO_ERROR) {
        workbook_close(wb);
        return fail(ErrorText(e));
      }
    }
  }
  // The counts need no "- 1": with 3 fixed rows, index 3 is the fourth row, the first one that
  // scrolls.
  if (book.fixedRows > 0) worksheet_freeze_panes(ws, lxw_row_t(book.fixedRows), lxw_col_t(book.fixedCols));
  if (!book.showGridLines) worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
  const CellRange& area = book.printArea;
  // An inverted range, or one starting below 1, leaves the file without a print area; subtracting
  // 1 from 0 would wrap round in the unsigned row type.
  if (area.row2 >= area.row1 && area.col2 >= area.col1 && area.row1 >= 1 && area.col1 >= 1)
    worksheet_print_area(ws, lxw_row_t(area.row1 - 1), lxw_col_t(area.col1 - 1), lxw_row_t(area.row2 - 1),
                         lxw_col_t(area.col2 - 1));
  if (book.printTitleFirst > 0 && book.printTitleLast >= book.printTitleFirst)
    worksheet_repeat_rows(ws, lxw_row_t(book.printTitleFirst - 1), lxw_row_t(book.printTitleLast - 1));
  // The file is really written here, so a full disk may first show at this point. Closing frees
  // the workbook even when it fails, so it must not be closed again.
  if (const lxw_error e = workbook_close(wb); e != LXW_NO_ERROR) return fail(ErrorText(e));

  QFile written(QString::fromLocal8Bit(file));
  if (!written.open(QIODevice::ReadOnly)) return fail(written.errorString());
  // Copied a mebibyte at a time, so a long list is not read back into memory whole.
  while (!written.atEnd()) {
    const QByteArray chunk = written.read(1 << 20);
    if (target.write(chunk) != chunk.size()) return fail(target.errorString());
  }
  // Only this puts the new file in place, and it can itself fail, so success is reported after it.
  if (!target.commit()) return fail(target.errorString());
  return true;
}

}  // namespace his::printing
