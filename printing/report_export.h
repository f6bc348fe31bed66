#pragma once
// A list report taken away as a file: the lines of its title band, its
// column headings, the rows it prints, its sums row and the lines of its
// summary band, written as comma-separated values (fields holding ",", a
// quote or a line break quoted, quotes doubled) or as plain text in columns.
// Both files are UTF-8 with a byte-order mark, so a spreadsheet program
// shows the Chinese texts as they are. An ".xlsx" workbook holds the same
// lines, one a row, a field a cell.
#include <QString>
#include <QStringList>
#include <vector>

namespace his::printing {

struct ReportTable {
  QStringList headLines;  // title, period line
  QStringList columns;    // the column headings
  std::vector<QStringList> rows;
  QStringList sums;       // empty: no sums row
  QStringList footLines;  // the summary band's texts
};

// One CSV field, quoted when it must be; a text a spreadsheet would take
// for a formula (=, +, -, @, a tab or a carriage return first) is written as text.
QString CsvField(const QString& text);
QString ReportTableCsv(const ReportTable& table);
// Columns padded with blanks to their widest text (a character outside
// ASCII counts two), separated by two blanks.
QString ReportTableText(const ReportTable& table);

enum class ReportFileKind { Csv, Text, Xlsx };
// Writes the table; false with the reason when the file cannot be written.
bool SaveReportTable(const ReportTable& table, const QString& path, ReportFileKind kind, QString* error = nullptr);

}  // namespace his::printing
