/*
 * Keeps report definitions, their parameter rows and their stored templates in XT_BBMC00 and
 * XT_BBCS00, and makes small edits to a template workbook in memory. Reading turns columns into
 * plain text for the designer's fields; saving checks that text, converts it back to numbers or
 * nulls, and writes a report with its parameters in one transaction. The title list, the value
 * check and the field accessor share one column numbering, 0 to 9, which the save relies on. The
 * workbook helpers touch no database: their changes last only once the workbook is handed to
 * StoreReportTemplate as bytes.
 */
#include "report_framework/report_designer_service.h"

#include <QSqlQuery>

#include "core/db/transaction_guard.h"

namespace his::report_framework {

namespace {

// A null column comes back as an empty string, so callers cannot tell null from blank.
QString text(const QSqlQuery& q, int i) { return q.value(i).toString().trimmed(); }

// A number column of the report row: empty stays null, anything else must be a whole number.
QVariant wholeNumber(const QString& value, const QString& caption) {
  // " 6 " gives 6, "" gives a null that still carries the integer type for the bind, and "1.5" or
  // "6a" throws with the caption in the message.
  const QString v = value.trimmed();
  if (v.isEmpty()) return QVariant(QMetaType(QMetaType::LongLong));
  bool ok = false;
  const qint64 n = v.toLongLong(&ok);
  if (!ok) throw ReportDefinitionError(caption + QStringLiteral("“") + v + QStringLiteral("”不是整数"));
  return n;
}

// Upper case only: the check compares against the upper-cased input and the save stores it
// upper-cased, so "char" is accepted and kept as "CHAR".
const QStringList kParamTypes{QStringLiteral("DATETIME"), QStringLiteral("CHAR"), QStringLiteral("NUMBER"),
                              QStringLiteral("COMBOBOX")};

}  // namespace

// Builds one entry per system and then runs one query for each. Reports are matched by system
// name, so a report bound to two systems appears under both, while the exists test keeps it single
// within one system even when several XT_XTMK00 rows bind it.
std::vector<DesignerSystem> ReportTreeBySystem(Database& db) {
  std::vector<DesignerSystem> systems;
  {
    QSqlQuery q = db.select("select distinct XTDM00, XTMC00 from XT_YYXT00 order by XTDM00");
    while (q.next()) systems.push_back({text(q, 0), text(q, 1), {}});
  }
  for (DesignerSystem& s : systems) {
    // The unbound reports have no entry of their own: they are listed under the system whose code
    // equals kUnboundReportsSystem, so they appear only when XT_YYXT00 holds that code.
    const bool unbound = s.code == kUnboundReportsSystem;
    // A report bound to no known system belongs to the unbound list too, as
    // the outer join of the system names leaves its name empty.
    QSqlQuery q = db.select(
        "select t1.BBXH00, t1.BBMC00, t1.SYBZ00 from XT_BBMC00 t1 where exists (select 1 from XT_XTMK00 t3"
        " join XT_YYXT00 t2 on t2.XTDM00 = t3.XTDM00 where t3.BBXH00 = t1.BBXH00 and t2.XTMC00 = :name)"
        " or (:unbound = 1 and not exists (select 1 from XT_XTMK00 t3 join XT_YYXT00 t2 on t2.XTDM00 = t3.XTDM00"
        " where t3.BBXH00 = t1.BBXH00))"
        " order by t1.BBXH00",
        {{QStringLiteral(":name"), s.name}, {QStringLiteral(":unbound"), unbound ? 1 : 0}});
    while (q.next()) s.reports.push_back({q.value(0).toLongLong(), text(q, 1), text(q, 2) == QLatin1String("1")});
  }
  return systems;
}

// Leaves the number, sort fields and shown column count unset. SaveReportDefinition refuses an
// empty number, so the user must enter one first, while an empty column count is stored as null.
ReportDefinition NewReportDefinition() {
  ReportDefinition r;
  r.name = QStringLiteral("新报表");
  r.type = QStringLiteral("0");
  r.templateFile = QStringLiteral("TEST.VTS");
  r.source = QStringLiteral("TEST");
  r.titleRow = QStringLiteral("3");
  r.firstRow = QStringLiteral("6");
  r.firstColumn = QStringLiteral("1");
  r.inUse = QStringLiteral("1");
  r.sql = QStringLiteral("Select * from XT_XTZB00");
  return r;
}

// The position of a title is its column number in ReportParamValueFits and ReportParamField.
// Adding or moving a column means changing all three together, since the save walks the fields by
// the length of this list.
QStringList ReportParamColumnTitles() {
  return {QStringLiteral("报表参数序号"), QStringLiteral("过程参数序号"), QStringLiteral("参数名称"),
          QStringLiteral("参数字段代码"), QStringLiteral("参数类型"),     QStringLiteral("默认值"),
          QStringLiteral("是否关联"),     QStringLiteral("显示字段代码"), QStringLiteral("显示字段名称"),
          QStringLiteral("数据来源（SQL语句）")};
}

bool ReportParamValueFits(int column, const QString& value) {
  const QString v = value.trimmed();
  switch (column) {
    case 0:
    case 1: {
      // The report parameter number (column 0) is required; the procedure parameter number (column
      // 1) may stay blank and is then saved as 0.
      if (v.isEmpty()) return column == 1;
      bool ok = false;
      v.toInt(&ok);
      return ok;
    }
    case 4:
      return v.isEmpty() || kParamTypes.contains(v.toUpper());
    case 6:
      return v.isEmpty() || v == QLatin1String("0") || v == QLatin1String("1");
    default:
      return true;
  }
}

// Returns a reference into p, so writing through it edits p and it must not outlive p. A column
// outside the range is clamped: -1 reaches the number and 12 reaches the list SQL.
QString& ReportParamField(ReportParamDefinition& p, int column) {
  QString* fields[] = {&p.number,       &p.procedureNumber, &p.caption,  &p.fieldCode, &p.type,
                       &p.defaultValue, &p.linked,          &p.shownCode, &p.shownName, &p.listSql};
  return *fields[std::clamp(column, 0, 9)];
}

std::vector<ReportDefinition> ListReportDefinitions(Database& db) {
  std::vector<ReportDefinition> out;
  QSqlQuery q = db.select(
      "select BBXH00, BBMC00, BBLX00, MBMC00, SJLY00, XSSJY0, PXZD00, QSBT00, QSHS00, QSLS00, SYBZ00, XSLS00"
      " from XT_BBMC00 order by BBXH00");
  // The values fill ReportDefinition by position, so the select list and the struct's field order
  // must change together. The SQL text at index 5 is the one column taken without trimming, so its
  // layout survives a load and save.
  while (q.next())
    out.push_back({text(q, 0), text(q, 1), text(q, 2), text(q, 3), text(q, 4), q.value(5).toString(), text(q, 6),
                   text(q, 7), text(q, 8), text(q, 9), text(q, 10), text(q, 11)});
  return out;
}

std::vector<ReportParamDefinition> ListReportParamDefinitions(Database& db, qint64 number) {
  std::vector<ReportParamDefinition> out;
  QSqlQuery q = db.select(
      "select BBCSXH, GCCSXH, CSMC00, ZDDM00, CSLX00, MRZ000, SFGL00, XSZDDM, XSZDMC, SJLY00 from XT_BBCS00"
      " where BBXH00 = :n order by BBCSXH",
      {{QStringLiteral(":n"), number}});
  // Filled by position as well, with the list SQL at index 9 left untrimmed.
  while (q.next())
    out.push_back({text(q, 0), text(q, 1), text(q, 2), text(q, 3), text(q, 4), text(q, 5), text(q, 6), text(q, 7),
                   text(q, 8), q.value(9).toString()});
  return out;
}

// An empty original inserts a new report; otherwise original is the number the report was loaded
// under, which may differ from r.number. With original 12 and number 15, row 12 is renumbered to
// 15, the parameters of 12 are deleted and the given ones are inserted under 15.
void SaveReportDefinition(Database& db, const std::optional<qint64>& original, const ReportDefinition& r,
                          const std::vector<ReportParamDefinition>& params) {
  if (r.number.trimmed().isEmpty()) throw ReportDefinitionError(QStringLiteral("请输入报表序号。"));
  const QVariant number = wholeNumber(r.number, QStringLiteral("报表序号"));
  if (r.name.trimmed().isEmpty()) throw ReportDefinitionError(QStringLiteral("请输入报表名称。"));
  const QStringList titles = ReportParamColumnTitles();
  // Each parameter is copied because ReportParamField needs a non-const object. All checks,
  // including the number conversions in the binds below, run before the transaction opens, so bad
  // input throws without touching the database.
  for (ReportParamDefinition p : params)
    for (int c = 0; c < titles.size(); ++c)
      if (!ReportParamValueFits(c, ReportParamField(p, c))) throw ReportDefinitionError(titles[c] + QStringLiteral("输入有误!"));
  const Binds row{{QStringLiteral(":BBXH00"), number},
                  {QStringLiteral(":BBMC00"), r.name.trimmed()},
                  {QStringLiteral(":BBLX00"), wholeNumber(r.type, QStringLiteral("报表类型"))},
                  {QStringLiteral(":MBMC00"), r.templateFile.trimmed()},
                  {QStringLiteral(":SJLY00"), r.source.trimmed()},
                  {QStringLiteral(":XSSJY0"), r.sql},
                  {QStringLiteral(":PXZD00"), r.sortFields.trimmed()},
                  {QStringLiteral(":QSBT00"), wholeNumber(r.titleRow, QStringLiteral("标题起始行数"))},
                  {QStringLiteral(":QSHS00"), wholeNumber(r.firstRow, QStringLiteral("数据起始行数"))},
                  {QStringLiteral(":QSLS00"), wholeNumber(r.firstColumn, QStringLiteral("数据起始列数"))},
                  {QStringLiteral(":SYBZ00"), r.inUse.trimmed()},
                  {QStringLiteral(":XSLS00"), wholeNumber(r.columnsShown, QStringLiteral("显示列数"))}};

  TransactionGuard tx(db);
  if (original) {
    // The report row first, locked: a second designer saving the same report
    // waits here and then replaces this definition whole.
    QSqlQuery lock = db.select("select BBXH00 from XT_BBMC00 where BBXH00 = :n for update",
                               {{QStringLiteral(":n"), *original}});
    if (!lock.next())
      throw ReportDefinitionError(QStringLiteral("报表序号%1已被删除，请刷新后再修改").arg(*original));
    // Ends the select before the next statements run; the row lock belongs to the transaction and
    // stays until it ends.
    lock.finish();
    Binds update = row;
    update.push_back({QStringLiteral(":old"), *original});
    db.exec(
        "update XT_BBMC00 set BBXH00 = :BBXH00, BBMC00 = :BBMC00, BBLX00 = :BBLX00, MBMC00 = :MBMC00,"
        " SJLY00 = :SJLY00, XSSJY0 = :XSSJY0, PXZD00 = :PXZD00, QSBT00 = :QSBT00, QSHS00 = :QSHS00,"
        " QSLS00 = :QSLS00, SYBZ00 = :SYBZ00, XSLS00 = :XSLS00 where BBXH00 = :old",
        update);
    // The parameters are replaced as a set, not compared row by row, so params must hold the
    // complete list: a row left out of it is gone after the save.
    db.exec("delete from XT_BBCS00 where BBXH00 = :n", {{QStringLiteral(":n"), *original}});
  } else {
    db.exec(
        "insert into XT_BBMC00 (BBXH00, BBMC00, BBLX00, BBMB00, MBMC00, SJLY00, XSSJY0, PXZD00, QSBT00, QSHS00,"
        " QSLS00, SYBZ00, XSLS00) values (:BBXH00, :BBMC00, :BBLX00, :BBMB00, :MBMC00, :SJLY00, :XSSJY0, :PXZD00,"
        " :QSBT00, :QSHS00, :QSLS00, :SYBZ00, :XSLS00)",
        [&] {
          // The template column is bound only here. The update above does not mention it, so
          // saving a definition keeps the template already stored by StoreReportTemplate.
          Binds insert = row;
          insert.push_back({QStringLiteral(":BBMB00"), QByteArray("")});
          return insert;
        }());
  }
  // Runs for both branches and uses the new number, so renumbered reports keep their parameters.
  // The toInt calls cannot meet bad text because ReportParamValueFits has passed it; a blank link
  // flag becomes "0".
  for (const ReportParamDefinition& p : params)
    db.exec(
        "insert into XT_BBCS00 (BBXH00, BBCSXH, GCCSXH, CSMC00, ZDDM00, CSLX00, MRZ000, SFGL00, XSZDDM, XSZDMC, SJLY00)"
        " values (:BBXH00, :BBCSXH, :GCCSXH, :CSMC00, :ZDDM00, :CSLX00, :MRZ000, :SFGL00, :XSZDDM, :XSZDMC, :SJLY00)",
        {{QStringLiteral(":BBXH00"), number},
         {QStringLiteral(":BBCSXH"), p.number.trimmed().toInt()},
         {QStringLiteral(":GCCSXH"), p.procedureNumber.trimmed().toInt()},
         {QStringLiteral(":CSMC00"), p.caption.trimmed()},
         {QStringLiteral(":ZDDM00"), p.fieldCode.trimmed()},
         {QStringLiteral(":CSLX00"), p.type.trimmed().toUpper()},
         {QStringLiteral(":MRZ000"), p.defaultValue.trimmed()},
         {QStringLiteral(":SFGL00"), p.linked.trimmed().isEmpty() ? QStringLiteral("0") : p.linked.trimmed()},
         {QStringLiteral(":XSZDDM"), p.shownCode.trimmed()},
         {QStringLiteral(":XSZDMC"), p.shownName.trimmed()},
         {QStringLiteral(":SJLY00"), p.listSql}});
  tx.commit();
}

// Removes the report row and its parameters in one transaction, taking the report row first, the
// same order as SaveReportDefinition.
void DeleteReportDefinition(Database& db, qint64 number) {
  TransactionGuard tx(db);
  db.exec("delete from XT_BBMC00 where BBXH00 = :n", {{QStringLiteral(":n"), number}});
  db.exec("delete from XT_BBCS00 where BBXH00 = :n", {{QStringLiteral(":n"), number}});
  tx.commit();
}

void DeleteReportParamDefinition(Database& db, qint64 number, const QString& paramNumber) {
  TransactionGuard tx(db);
  // The number is compared as an integer, so "03" from the grid deletes parameter 3.
  db.exec("delete from XT_BBCS00 where BBXH00 = :n and BBCSXH = :p",
          {{QStringLiteral(":n"), number}, {QStringLiteral(":p"), paramNumber.trimmed().toInt()}});
  tx.commit();
}

// Writes the workbook bytes and the four layout numbers together, so a template is never stored
// with another one's layout. It also sets SYBZ00 to '1', the value ReportTreeBySystem turns into
// each report's flag.
void StoreReportTemplate(Database& db, qint64 number, const QByteArray& workbookFile, const TemplateLayoutNumbers& n) {
  TransactionGuard tx(db);
  QSqlQuery lock = db.select("select BBXH00 from XT_BBMC00 where BBXH00 = :n for update", {{QStringLiteral(":n"), number}});
  // Without this check the update would match no row for a deleted report and the drawn template
  // would be lost silently.
  if (!lock.next()) throw ReportDefinitionError(QStringLiteral("报表序号%1已被删除").arg(number));
  lock.finish();
  db.exec(
      "update XT_BBMC00 set SYBZ00 = '1', QSBT00 = :t, QSHS00 = :r, QSLS00 = :c, XSLS00 = :s, BBMB00 = :b"
      " where BBXH00 = :n",
      {{QStringLiteral(":t"), n.titleRow},
       {QStringLiteral(":r"), n.firstRow},
       {QStringLiteral(":c"), n.firstColumn},
       {QStringLiteral(":s"), n.columnsShown},
       {QStringLiteral(":b"), workbookFile},
       {QStringLiteral(":n"), number}});
  tx.commit();
}

QStringList BuiltInPlaceholderItems() {
  return {QStringLiteral("[医院名称]"), QStringLiteral("[报表日期]"), QStringLiteral("[报表时间]"),
          QStringLiteral("[制表人]"),   QStringLiteral("{起始注脚}"), QStringLiteral("{结束注脚}")};
}

QStringList ParamPlaceholderItems(const std::vector<ReportParamDefinition>& params) {
  std::vector<ReportParamDefinition> ordered = params;
  // Sorted as numbers, so 10 follows 2. A blank number counts as 0 and comes first, and the stable
  // sort keeps equal numbers in their given order: "2", "", "1" becomes "", "1", "2".
  std::stable_sort(ordered.begin(), ordered.end(), [](const ReportParamDefinition& a, const ReportParamDefinition& b) {
    return a.procedureNumber.toInt() < b.procedureNumber.toInt();
  });
  QStringList items;
  for (const ReportParamDefinition& p : ordered) items << QStringLiteral("[") + p.caption.trimmed() + QStringLiteral("]");
  return items;
}

// The title rows are those above lastRow, not including it: lastRow 6 gives rows 1 to 5. With 1 or
// less there is no row above, so existing titles are cleared.
void SetPrintTitlesAbove(printing::Workbook& book, int lastRow) {
  if (lastRow <= 1) return ClearPrintTitles(book);
  book.printTitleFirst = 1;
  book.printTitleLast = lastRow - 1;
}

void ClearPrintTitles(printing::Workbook& book) { book.printTitleFirst = book.printTitleLast = 0; }

// Draws only the outline of the range: inner borders stay as they are, and so does a side whose
// edge is unset. In a range of one cell, all four tests hold for that cell, so it can take every
// side.
void SetRangeEdges(printing::Workbook& book, const printing::CellRange& range, const RangeEdges& edges) {
  for (int r = range.row1; r <= range.row2; ++r)
    for (int c = range.col1; c <= range.col2; ++c) {
      printing::Cell& cell = book.cell(r, c);
      if (edges.top && r == range.row1) cell.top = *edges.top;
      if (edges.bottom && r == range.row2) cell.bottom = *edges.bottom;
      if (edges.left && c == range.col1) cell.left = *edges.left;
      if (edges.right && c == range.col2) cell.right = *edges.right;
    }
}

// The mark is held in the cell's fill itself, so both directions overwrite any fill colour and
// pattern the cells had before, and showing them again does not bring the old fill back.
void MarkCellsShown(printing::Workbook& book, const printing::CellRange& range, bool shown) {
  printing::ChangeFormat(book, range, [shown](printing::CellFormat& f) {
    f.fillColor = shown ? 0xFFFFFFFFu : 0xFF9E9E99u;
    f.fillPattern = shown ? 0 : 17;
  });
}

}  // namespace his::report_framework
