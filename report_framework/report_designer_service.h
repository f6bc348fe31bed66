#pragma once
// TfrmReportBuild "报表设计": service half. The spreadsheet reports kept in
// the database listed by the system they are bound to (XT_XTMK00.BBXH00; the
// system "6" also lists the reports bound to none), a report's template
// stored into XT_BBMC00 with its four layout numbers, and the maintenance of
// a report row with its parameter rows: each save or delete is one
// transaction that first locks the report row, so two designers saving one
// report leave one whole definition, never a mix of both.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/db/database.h"
#include "printing/print_grid_service.h"

namespace his::report_framework {

struct DesignerReportNode {
  qint64 number = 0;
  QString name;
  bool storedTemplate = false;  // SYBZ00 "1": the template kept in BBMB00
};
struct DesignerSystem {
  QString code, name;
  std::vector<DesignerReportNode> reports;
};
// The system whose tree node also lists the reports bound to no system.
inline const QString kUnboundReportsSystem = QStringLiteral("6");
// The systems of XT_YYXT00 in code order, each with its reports. Throws DbError.
std::vector<DesignerSystem> ReportTreeBySystem(Database& db);

// A report row as the maintenance page edits it: texts as typed.
struct ReportDefinition {
  QString number;  // BBXH00
  QString name, type, templateFile, source, sql, sortFields;
  QString titleRow, firstRow, firstColumn, inUse, columnsShown;
};
// A new report's row ("新报表", "TEST.VTS", ...; the number left to the operator).
ReportDefinition NewReportDefinition();

// A parameter row of XT_BBCS00 as the parameter grid edits it.
struct ReportParamDefinition {
  QString number, procedureNumber, caption, fieldCode, type, defaultValue, linked, shownCode, shownName, listSql;
};
// The parameter grid's columns: their titles, and whether a typed value fits
// (numbers for the two sequence numbers, the four types, "0"/"1" linked).
QStringList ReportParamColumnTitles();
bool ReportParamValueFits(int column, const QString& value);
QString& ReportParamField(ReportParamDefinition& p, int column);

std::vector<ReportDefinition> ListReportDefinitions(Database& db);
std::vector<ReportParamDefinition> ListReportParamDefinitions(Database& db, qint64 number);

// A definition that cannot be stored as it stands; text() says why.
class ReportDefinitionError : public std::runtime_error {
 public:
  explicit ReportDefinitionError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// Writes the report row and its parameter rows as one definition: a new
// report (original empty) is inserted; an existing one is updated by its
// original number, its parameter rows replaced by `params` under the
// (possibly new) number. Throws ReportDefinitionError or DbError; nothing
// is written then.
void SaveReportDefinition(Database& db, const std::optional<qint64>& original, const ReportDefinition& report,
                          const std::vector<ReportParamDefinition>& params);
// The report row and then all its parameter rows, in one transaction.
void DeleteReportDefinition(Database& db, qint64 number);
// One parameter row, in one transaction.
void DeleteReportParamDefinition(Database& db, qint64 number, const QString& paramNumber);

// The template stored: BBMB00 the workbook's file, SYBZ00 "1" and the four
// layout numbers, in one transaction. Throws ReportDefinitionError (the
// report is gone) or DbError.
struct TemplateLayoutNumbers {
  int titleRow = 1, firstRow = 1, firstColumn = 1, columnsShown = 0;
};
void StoreReportTemplate(Database& db, qint64 number, const QByteArray& workbookFile, const TemplateLayoutNumbers& n);

// The placeholder menu: the built-ins, the footnote markers, then "[" +
// name + "]" of each parameter.
QStringList BuiltInPlaceholderItems();
QStringList ParamPlaceholderItems(const std::vector<ReportParamDefinition>& params);

// "设置打印标题" from a selection ending in `lastRow`: the rows above it repeat
// on every page; "清除打印标题" clears them.
void SetPrintTitlesAbove(printing::Workbook& book, int lastRow);
void ClearPrintTitles(printing::Workbook& book);

// The seven edge buttons: each line set thin or none on the range's
// outline, the lines not named kept.
struct RangeEdges {
  std::optional<printing::BorderStyle> top, left, bottom, right;
};
void SetRangeEdges(printing::Workbook& book, const printing::CellRange& range, const RangeEdges& edges);
// "显示" and "隐藏": a shown cell white without pattern, a hidden one grey (158, 158, 153) with pattern 17.
void MarkCellsShown(printing::Workbook& book, const printing::CellRange& range, bool shown);

}  // namespace his::report_framework
