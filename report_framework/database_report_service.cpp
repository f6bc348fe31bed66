/*
 * Reads report definitions from the database and turns a template and query rows into a finished
 * sheet. InitReportSession has to run before ConstParams is of use, because the built-in list is
 * empty until then. The definition from ReadDatabaseReport carries the template bytes that
 * WriteReportTemplate puts on disk, and PlaceholderList joins parameter values and built-ins into
 * the list RenderDatabaseReport takes. Rendering fills a copy and reads formats, heights and
 * footnotes from the untouched template, so written data cannot overwrite what is still needed.
 * Session state lives in function statics, one set per process.
 */
#include "report_framework/database_report_service.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <stdexcept>

namespace his::report_framework {

namespace {

// Limits the last sheet column, not the number of fields: 50 fields starting in column 2 would end
// in column 51 and are refused.
constexpr int kMaxColumn = 50;
constexpr int kMaxPlaceholders = 50;
constexpr int kMaxFootnotes = 9;

// The list behind ConstParams. InitReportSession replaces its contents, so a reference to the
// vector stays valid but pointers to its elements do not.
std::vector<TConstParam>& builtIns() {
  static std::vector<TConstParam> params;
  return params;
}

struct CapturedCell {
  printing::CellFormat format;
  printing::BorderStyle left = printing::BorderStyle::None, top = printing::BorderStyle::None,
                        right = printing::BorderStyle::None, bottom = printing::BorderStyle::None;
};

// A position without a stored cell still yields the format the workbook reports for it, with no
// borders.
CapturedCell capture(const printing::Workbook& book, int row, int col) {
  CapturedCell c;
  if (const printing::Cell* cell = book.find(row, col)) {
    c.format = cell->format;
    c.left = cell->left;
    c.top = cell->top;
    c.right = cell->right;
    c.bottom = cell->bottom;
  } else {
    c.format = book.format(row, col);
  }
  return c;
}

// With borders false the cell keeps the borders it already had, and the caller has to set them.
void apply(printing::Cell& cell, const CapturedCell& c, bool borders = true) {
  cell.format = c.format;
  if (!borders) return;
  cell.left = c.left;
  cell.top = c.top;
  cell.right = c.right;
  cell.bottom = c.bottom;
}

// The names between "[" and the first "]" after it, at most 50.
QStringList placeholderNames(const QString& text) {
  QStringList names;
  int from = 0;
  for (;;) {
    // An unclosed bracket ends the search, and the text between brackets is taken raw: "[a][b"
    // gives only "a", and "[[x]" gives "[x".
    const int open = text.indexOf(QLatin1Char('['), from);
    if (open < 0) break;
    const int close = text.indexOf(QLatin1Char(']'), open + 1);
    if (close < 0) break;
    names << text.mid(open + 1, close - open - 1);
    from = close + 1;
  }
  return names;
}

// The first match wins, so the order of the list decides between equal placeholders.
const TConstParam* findPlaceholder(const std::vector<TConstParam>& list, const QString& placeholder) {
  for (const TConstParam& p : list)
    if (p.placeholder == placeholder) return &p;
  return nullptr;
}

// The placeholders of the row's cells 1..lastCol, replaced in columns from..to.
void replacePlaceholders(printing::Workbook& book, int row, int lastCol, int from, int to,
                         const std::vector<TConstParam>& list, const QString& reportName) {
  for (int col = 1; col <= lastCol; ++col) {
    // The names are copied out before any text changes, so the replacements below cannot disturb
    // this scan.
    const QStringList names = placeholderNames(book.text(row, col));
    if (names.size() > kMaxPlaceholders)
      throw std::invalid_argument(
          QStringLiteral("报表“%1”的一个单元格有%2个以上的参数").arg(reportName).arg(kMaxPlaceholders).toStdString());
    for (const QString& name : names) {
      const TConstParam* p = findPlaceholder(list, QStringLiteral("[") + name + QStringLiteral("]"));
      // A name that is not in the list stays in the text, brackets included.
      if (!p) continue;
      // A name found in one cell is replaced across the whole range, but only in cells that exist.
      // The cell it was found in changes only if its own column lies in from..to.
      for (int c = from; c <= to; ++c)
        if (book.find(row, c) && book.text(row, c).contains(p->placeholder))
          book.cell(row, c).text.replace(p->placeholder, p->value);
    }
  }
}

}  // namespace

TPrivateReportInfo& ReportInfo() {
  static TPrivateReportInfo info;
  return info;
}

ReportParamTable& ReportParams() {
  static ReportParamTable table;
  return table;
}

const std::vector<TConstParam>& ConstParams() { return builtIns(); }

void InitReportSession(Database& db, const QString& hospitalName, const QString& operatorName) {
  // One reading of the server clock serves both values, so date and time cannot fall on different
  // sides of midnight.
  const QDateTime now = db.serverNow();
  builtIns() = {{QStringLiteral("[医院名称]"), hospitalName},
                {QStringLiteral("[报表日期]"), now.toString(QStringLiteral("yyyy.MM.dd"))},
                {QStringLiteral("[报表时间]"), now.toString(QStringLiteral("HH:mm:ss"))},
                {QStringLiteral("[制表人]"), operatorName}};
}

std::optional<DatabaseReport> ReadDatabaseReport(Database& db, const QString& name) {
  QSqlQuery q = db.select(
      "select BBXH00, BBMC00, XSSJY0, MBMC00, BBMB00, QSBT00, QSHS00, QSLS00, XSLS00, SYBZ00 from XT_BBMC00"
      " where RTRIM(BBMC00) = :name",
      {{QStringLiteral(":name"), name.trimmed()}});
  if (!q.next()) return std::nullopt;
  DatabaseReport r;
  r.number = q.value(0).toLongLong();
  r.name = q.value(1).toString().trimmed();
  r.sql = q.value(2).toString();
  r.templateFile = q.value(3).toString().trimmed();
  r.templateBytes = q.value(4).toByteArray();
  r.titleRow = q.value(5).toInt();
  // Rows and columns count from 1; a stored null or 0 reads as 0 and is raised to 1.
  r.firstRow = std::max(1, q.value(6).toInt());
  r.firstColumn = std::max(1, q.value(7).toInt());
  r.columnsShown = q.value(8).toInt();
  r.inUse = q.value(9).toString().trimmed();
  return r;
}

std::vector<ReportParamRow> ReadReportParams(Database& db, qint64 number, const QString& reportName) {
  std::vector<ReportParamRow> out;
  QSqlQuery q = db.select(
      "select BBCSXH, GCCSXH, CSMC00, CSLX00, MRZ000, SFGL00, XSZDDM, SJLY00 from XT_BBCS00 where BBXH00 = :n"
      " order by BBCSXH",
      {{QStringLiteral(":n"), number}});
  while (q.next()) {
    ReportParamRow p;
    p.number = q.value(0).toInt();
    // 20 passes and 21 throws; one bad row gives up the whole list, not just that parameter.
    if (p.number < 0 || p.number >= kReportParamSlots)
      throw std::invalid_argument(
          QStringLiteral("报表“%1”的参数序号%2不在0到20之间").arg(reportName).arg(p.number).toStdString());
    p.procedureNumber = q.value(1).toInt();
    p.caption = q.value(2).toString().trimmed();
    p.type = q.value(3).toString().trimmed();
    p.defaultValue = q.value(4).toString().trimmed();
    p.list = q.value(5).toString().trimmed() == QLatin1String("1");
    p.listColumn = q.value(6).toString().trimmed();
    p.listSql = q.value(7).toString();
    out.push_back(p);
  }
  return out;
}

std::optional<QString> TemplateFilePath(const QString& programFolder, const QString& file, QString* why) {
  // The name is checked before any folder is made. An empty name would lead to the folder itself,
  // and a colon can name a drive on Windows.
  if (file.isEmpty() || file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) ||
      file.contains(QLatin1String("..")) || file.contains(QLatin1Char(':'))) {
    if (why) *why = QStringLiteral("模板文件名“%1”不是一个文件名").arg(file);
    return std::nullopt;
  }
  const QString folder = QDir(programFolder).filePath(QStringLiteral("Templet"));
  // mkpath also succeeds when the folder is already there, so merely asking for a path creates the
  // folder as a side effect.
  if (!QDir().mkpath(folder)) {
    if (why) *why = QStringLiteral("不能建立目录 ") + folder;
    return std::nullopt;
  }
  return QDir(folder).filePath(file);
}

std::optional<QString> WriteReportTemplate(const QString& programFolder, const DatabaseReport& report, QString* why) {
  const std::optional<QString> found = TemplateFilePath(programFolder, report.templateFile, why);
  if (!found) return std::nullopt;
  const QString path = *found;
  QFile out(path);
  // The open is tested first, so nothing is written to a file that did not open; comparing sizes
  // catches a short write as well as a failed one.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(report.templateBytes) != report.templateBytes.size()) {
    if (why) *why = out.errorString();
    return std::nullopt;
  }
  return path;
}

// Parameters go first because lookup takes the first match: a caption equal to a built-in name
// takes its place. Captions are trimmed, values are passed on unchanged.
std::vector<TConstParam> PlaceholderList(const ReportParamTable& params, const std::vector<TConstParam>& builtIn) {
  std::vector<TConstParam> out;
  for (const TParamType& p : params)
    if (!p.caption.trimmed().isEmpty())
      out.push_back({QStringLiteral("[") + p.caption.trimmed() + QStringLiteral("]"), p.value});
  out.insert(out.end(), builtIn.begin(), builtIn.end());
  return out;
}

// The order is: capture the template's parts, write the data, replace placeholders in the rows
// down to R, append the footnotes, set the sheet's properties. Each early return sets error and
// leaves lastRow at 0.
RenderOutcome RenderDatabaseReport(const printing::Workbook& templ, const GridRowSet& rows, const QString& reportName,
                                   int R, int C, int columnsShown, const std::vector<TConstParam>& placeholders) {
  using printing::BorderStyle;
  RenderOutcome out;
  out.book = templ;
  printing::Workbook& book = out.book;
  book.defaultFont = QStringLiteral("宋体");
  // The footnote block between its markers.
  int S = R, E = R;
  for (int row = R; row <= R + 10; ++row)
    for (int col = C; col <= C + 10; ++col) {
      const QString t = templ.text(row, col);
      if (t.contains(QStringLiteral("{起始注脚}"))) S = row;
      if (t.contains(QStringLiteral("{结束注脚}"))) E = row;
    }
  struct Footnote {
    QString text;
    int height;
    CapturedCell first, second;
  };
  std::vector<Footnote> footnotes;
  // Takes the rows strictly between the markers: markers in rows 6 and 9 give rows 7 and 8. The
  // text comes from column C alone; its neighbour C + 1 lends only format and borders.
  for (int row = S + 1; row < E && int(footnotes.size()) < kMaxFootnotes; ++row)
    footnotes.push_back({templ.text(row, C), templ.rowHeight(row), capture(templ, row, C), capture(templ, row, C + 1)});
  // The row under the opening marker, or row R + 1 without markers; its height goes to the last
  // row of the finished sheet.
  const int closingHeight = templ.rowHeight(S + 1);
  const int dataHeight = templ.rowHeight(R);
  book.fixedRows = R - 1;
  if (rows.rowCount() == 0) {
    out.error = QStringLiteral("没有您要的统计结果！");
    return out;
  }
  // Zero, a negative number or more than the query returned means all fields. With C = 2 and n = 5
  // the last column L is 6.
  const int n = columnsShown > 0 && columnsShown <= rows.fieldCount() ? columnsShown : rows.fieldCount();
  const int L = C + n - 1;
  if (L > kMaxColumn) {
    // The default font and fixed rows were already changed, so the plain template is put back.
    out.book = templ;
    out.error = QStringLiteral("报表“%1”的数据列超过了第%2列").arg(reportName).arg(kMaxColumn);
    return out;
  }
  std::vector<CapturedCell> columns;
  // Every data row is styled after template row R, so its cells are captured once, by column.
  for (int c = C; c <= L; ++c) columns.push_back(capture(templ, R, c));
  const bool orders = reportName == QStringLiteral("临时医嘱单");
  const bool perBed = orders || reportName == QStringLiteral("注射单") || reportName == QStringLiteral("药物卡");
  // A negative index stands for a missing field. The bed and group tests check for it, and j ==
  // patient can then never match.
  const int bed = rows.fieldIndex(QStringLiteral("CWH000"));
  const int patient = rows.fieldIndex(QStringLiteral("XM0000"));
  const int group = rows.fieldIndex(QStringLiteral("ID0000"));
  QString lastBed, lastGroup;
  bool first = true;
  int row = R;
  for (int k = 0; k < rows.rowCount(); ++k, ++row) {
    const QString bedText = bed >= 0 ? rows.text(k, bed).trimmed() : QString();
    const QString groupText = group >= 0 ? rows.text(k, group).trimmed() : QString();
    // Compares with the previous row only, so a bed that returns after another one is shown again.
    const bool sameBed = perBed && !first && bed >= 0 && bedText == lastBed;
    for (int j = 0; j < n; ++j) {
      printing::Cell& cell = book.cell(row, C + j);
      const QString field = rows.field(j).name;
      const bool orderText = orders && (field == QLatin1String("YZNR00") || field == QLatin1String("YZNR01"));
      // Ordinary reports take the template's borders, the order sheet takes them except in its
      // text columns, and the other two per-bed reports get none.
      apply(cell, columns[size_t(j)], !perBed || (orders && !orderText));
      if (perBed && !orders) cell.left = cell.top = cell.right = cell.bottom = BorderStyle::None;
      if (orderText) {
        const bool left = field == QLatin1String("YZNR00");
        // The two text columns share one frame: a left edge on YZNR00, a right edge on YZNR01 and
        // no line between. The top line appears when the group changes, so groups 1, 1, 2 rule the
        // first and third rows.
        cell.left = left ? BorderStyle::Thin : BorderStyle::None;
        cell.right = left ? BorderStyle::None : BorderStyle::Thin;
        cell.top = first || groupText != lastGroup ? BorderStyle::Thin : BorderStyle::None;
        cell.bottom = BorderStyle::None;
      }
      cell.format.fontName = QStringLiteral("宋体");
      const GridValueType type = rows.field(j).type;
      cell.number = type == GridValueType::Integer || type == GridValueType::Real || type == GridValueType::Money;
      cell.text = rows.isNull(k, j) ? QString() : rows.text(k, j);
      if (!cell.number) cell.text = cell.text.trimmed();
      if (sameBed && (j == bed || j == patient)) cell.text.clear();
    }
    lastBed = bedText;
    lastGroup = groupText;
    first = false;
  }
  // row is one past the data here: R = 5 with three rows gives last = 7, and footnotes start in
  // row 8.
  int last = row - 1;
  try {
    for (int r = 1; r <= R; ++r) replacePlaceholders(book, r, L, C, L, placeholders, reportName);
    for (const Footnote& f : footnotes) {
      const int r = ++last;
      book.setRowHeight(r, f.height);
      for (int c = 1; c <= L; ++c) {
        printing::Cell& cell = book.cell(r, c);
        // The whole row takes the style of template column C, except column C + 1, which keeps its
        // own.
        apply(cell, c == C + 1 ? f.second : f.first);
        cell.text.clear();
      }
      printing::Cell& text = book.cell(r, 1);
      text.text = f.text;
      text.format.fontName = QStringLiteral("宋体");
      text.format.fontSize = 9;
      // With a single data column C + 1 lies past L; replacement passes over columns without a
      // cell.
      replacePlaceholders(book, r, L, 1, C + 1, placeholders, reportName);
    }
  } catch (const std::invalid_argument& e) {
    out.book = templ;
    // The message was thrown as UTF-8 by toStdString and must be read back the same way to keep
    // its Chinese text.
    out.error = QString::fromUtf8(e.what());
    return out;
  }
  book.maxCol = L;
  book.maxRow = last;
  // The data loop sets no row heights; the template's data row height becomes the sheet's standard
  // instead.
  book.standardRowHeight = dataHeight;
  // Runs after the footnotes, so it overrides the height the last of them was given.
  book.setRowHeight(last, closingHeight);
  book.showSheetTabs = false;
  // last is the final footnote row here; without footnotes it would be a data row, and merging
  // would join its cells.
  if (!footnotes.empty()) book.merge({last, C, last, L});
  book.pageHeader.clear();
  book.pageFooter.clear();
  book.allowInCellEditing = false;
  book.showEditBar = false;
  book.showRowHeading = book.showColHeading = false;
  book.showGridLines = false;
  book.printTitleFirst = 1;
  book.printTitleLast = R - 1;
  book.printArea = {1, C, last, L};
  out.lastRow = last;
  return out;
}

}  // namespace his::report_framework
