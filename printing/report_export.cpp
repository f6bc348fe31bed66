/*
 * Turns a ReportTable into CSV, aligned text or a workbook, in the same order each time: head
 * lines, column headings, rows, sums if there are some, foot lines. The two text forms are built
 * whole in memory and then written by SaveReportTable, while the workbook is filled cell by cell
 * and handed to SaveWorkbookXlsx.
 */
#include "printing/report_export.h"

#include "printing/print_grid_service.h"
#include "printing/workbook_xlsx.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <algorithm>

namespace his::printing {

namespace {

// Width in blanks of a fixed-pitch font: "票据A" gives 2 + 2 + 1 = 5.
int DisplayWidth(const QString& text) {
  int n = 0;
  for (const QChar ch : text) n += ch.unicode() < 0x80 ? 1 : 2;
  return n;
}

QString Pad(const QString& text, int width) { return text + QString(std::max(0, width - DisplayWidth(text)), ' '); }

QString CsvLine(const QStringList& fields) {
  QStringList quoted;
  for (const QString& f : fields) quoted << CsvField(f);
  return quoted.join(',') + QStringLiteral("\r\n");
}

}  // namespace

QString CsvField(const QString& text) {
  // A spreadsheet runs a cell that begins as a formula does: such a cell is
  // written as text (a leading apostrophe), unless it is a plain number
  // ("-34.20", "-1,234.50"), which stays a number.
  static const QRegularExpression plainNumber(QStringLiteral("^[-+]?[0-9][0-9,]*(\\.[0-9]+)?%?$"));
  // The apostrophe goes in before the quoting, so it ends up inside the quotes: =A1,"x" becomes
  // "'=A1,""x""".
  QString field = text;
  if (!field.isEmpty() && QStringLiteral("=+-@\t\r").contains(field.at(0)) && !plainNumber.match(field).hasMatch())
    field.prepend(QLatin1Char('\''));
  if (!field.contains(',') && !field.contains('"') && !field.contains('\n') && !field.contains('\r')) return field;
  return '"' + field.replace('"', QStringLiteral("\"\"")) + '"';
}

QString ReportTableCsv(const ReportTable& t) {
  QString out;
  for (const QString& line : t.headLines) out += CsvLine({line});
  out += CsvLine(t.columns);
  for (const QStringList& row : t.rows) out += CsvLine(row);
  if (!t.sums.isEmpty()) out += CsvLine(t.sums);
  for (const QString& line : t.footLines) out += CsvLine({line});
  return out;
}

QString ReportTableText(const ReportTable& t) {
  // Head and foot lines are not measured, so a long title does not widen the first column. The
  // headings fix the number of columns: further fields of a row are dropped, missing ones print as
  // blanks.
  std::vector<int> widths(size_t(t.columns.size()), 0);
  auto measure = [&](const QStringList& fields) {
    for (int c = 0; c < fields.size() && c < int(widths.size()); ++c)
      widths[size_t(c)] = std::max(widths[size_t(c)], DisplayWidth(fields[c]));
  };
  measure(t.columns);
  for (const QStringList& row : t.rows) measure(row);
  measure(t.sums);
  // With 姓名, 金额 over 李四, 12.50 the widths are 4 and 5; the blank that pads 金额 to 5 is cut again at
  // the line's end.
  auto line = [&](const QStringList& fields) {
    QString s;
    for (int c = 0; c < int(widths.size()); ++c) {
      if (c > 0) s += QStringLiteral("  ");
      s += Pad(fields.value(c), widths[size_t(c)]);
    }
    while (s.endsWith(' ')) s.chop(1);
    return s + QStringLiteral("\r\n");
  };
  QString out;
  for (const QString& l : t.headLines) out += l + QStringLiteral("\r\n");
  out += line(t.columns);
  for (const QStringList& row : t.rows) out += line(row);
  if (!t.sums.isEmpty()) out += line(t.sums);
  for (const QString& l : t.footLines) out += l + QStringLiteral("\r\n");
  return out;
}

bool SaveReportTable(const ReportTable& table, const QString& path, ReportFileKind kind, QString* error) {
  if (kind == ReportFileKind::Xlsx) {
    Workbook book;
    int row = 0;
    // Workbook rows and columns count from 1, hence the increment before writing and c + 1. After
    // the last line row is the number of lines written, which becomes maxRow.
    const auto line = [&](const QStringList& fields, bool bold = false) {
      ++row;
      for (int c = 0; c < fields.size(); ++c) {
        Cell& cell = book.cell(row, c + 1);
        cell.text = fields.at(c);
        cell.format.bold = bold;
      }
      book.maxCol = std::max<int>(book.maxCol, int(fields.size()));
    };
    for (const QString& l : table.headLines) line({l}, true);
    line(table.columns, true);
    for (const QStringList& r : table.rows) line(r);
    if (!table.sums.isEmpty()) line(table.sums);
    for (const QString& l : table.footLines) line({l});
    book.maxRow = row;
    return SaveWorkbookXlsx(book, path, error);
  }
  QSaveFile f(path);
  // Opened without the Text flag, so the "\r\n" already in the lines is not translated again on
  // Windows.
  if (!f.open(QIODevice::WriteOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  f.write("\xEF\xBB\xBF");
  f.write((kind == ReportFileKind::Csv ? ReportTableCsv(table) : ReportTableText(table)).toUtf8());
  // QSaveFile writes to a temporary file and replaces the target only here. A failed write also
  // makes commit fail, so the writes above need no check of their own, and an existing file
  // survives a failure.
  if (!f.commit()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

}  // namespace his::printing
