#pragma once
// The spreadsheet reports defined in the database (XT_BBMC00 and its
// parameters XT_BBCS00): the shared report state the parameter form and the
// viewer pass between them (TPrivateReportInfo, the 21 parameter slots
// TParamType, the built-in placeholders TConstParam), the template written
// out of the database into the "Templet" folder, and the rendering of a
// report: its rows written into the template from the first data row and
// column on with the data row's formats and borders, the footnote block
// moved below the data and the "[名称]" placeholders replaced.
//
// The report name and number are bound; the template's file name is a bare
// name in "Templet" (a separator or ".." is refused); a report past 50 data
// columns or a cell past 50 placeholders is refused naming the report.
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"
#include "printing/print_grid_service.h"

namespace his::report_framework {

struct TPrivateReportInfo {
  QString name;
  QString sql;
  QString templatePath;
  int firstRow = 1, firstColumn = 1, columnsShown = 0;
};

struct TParamType {
  int number = 0, procedureNumber = 0;
  QString caption;  // empty: a free slot
  QString type;     // "DATETIME", "NUMBER", "CHAR", "COMBOBOX"
  QString value;
};
constexpr int kReportParamSlots = 21;
using ReportParamTable = std::array<TParamType, kReportParamSlots>;

struct TConstParam {
  QString placeholder, value;
};

// The one report state of the program run.
TPrivateReportInfo& ReportInfo();
ReportParamTable& ReportParams();
const std::vector<TConstParam>& ConstParams();
// The built-in placeholders: "[医院名称]", "[报表日期]" and "[报表时间]" of the
// server at this moment, "[制表人]".
void InitReportSession(Database& db, const QString& hospitalName, const QString& operatorName);

struct DatabaseReport {
  qint64 number = 0;
  QString name, sql, templateFile, inUse;
  QByteArray templateBytes;
  int titleRow = 0, firstRow = 1, firstColumn = 1, columnsShown = 0;
};
// By name (trailing blanks of the stored name ignored); nullopt when none.
std::optional<DatabaseReport> ReadDatabaseReport(Database& db, const QString& name);

struct ReportParamRow {
  int number = 0, procedureNumber = 0;
  QString caption, type, defaultValue, listSql, listColumn;
  bool list = false;
};
// In BBCSXH order; a number outside 0 to 20 is refused (std::invalid_argument naming the report).
std::vector<ReportParamRow> ReadReportParams(Database& db, qint64 number, const QString& reportName);

// The path of a template file in "Templet" under the program folder, or
// nullopt with why when the name is not a bare file name.
std::optional<QString> TemplateFilePath(const QString& programFolder, const QString& file, QString* why);

// Writes the template into "Templet" under the program folder (created when
// missing), over any file of that name; the path, or nullopt with why.
std::optional<QString> WriteReportTemplate(const QString& programFolder, const DatabaseReport& report, QString* why);

// Placeholders in lookup order: the parameter slots with a caption, then the built-ins.
std::vector<TConstParam> PlaceholderList(const ReportParamTable& params, const std::vector<TConstParam>& builtIn);

struct RenderOutcome {
  printing::Workbook book;
  QString error;  // "没有您要的统计结果！" or a refusal; the book is the template then
  int lastRow = 0;
};
// Renders the rows into the template. Special names "临时医嘱单", "注射单" and
// "药物卡" show a bed and patient once per bed; "临时医嘱单" rules each order group.
RenderOutcome RenderDatabaseReport(const printing::Workbook& templ, const GridRowSet& rows, const QString& reportName,
                                   int firstRow, int firstColumn, int columnsShown,
                                   const std::vector<TConstParam>& placeholders);

}  // namespace his::report_framework
