#pragma once
// TFrmBB_FORM "集成报表": service half. The integrated reports an operator may
// use (operator 0 all that are in use, others those their groups hold), one
// report's definition (its SQL lines, parameter rows, pre-processing
// procedure and layout), and a run: the operator's values bound into the
// stored SQL, which runs alone on the read-only connection, and the
// parameter row built in memory.
//
// The stored SQL is data: each ":name" of a parameter becomes a bind (text
// for text and date parameters, a number for number ones; an empty number is
// bound as an empty text). A pre-processing procedure runs only when it is
// registered as a report procedure; it commits its work before the
// read-only select reads it, and a failure stops the run with its message.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"

namespace his::report_framework {

struct IntegratedReportEntry {
  QString type, typeName;  // BB_MBLX00
  QString id, name;        // BB_FR3BB0
};
// In the tree's order: by the types' order, then the reports' order.
std::vector<IntegratedReportEntry> ListIntegratedReports(Database& db, int operatorId);

struct IntegratedParam {
  int number = 0;        // XH0000
  QString name;          // CSMC00: the placeholder, the parameter row's column
  QString caption;       // CSWBMC
  int valueType = 1;     // 1 text, 2 number, 3 date
  int editorKind = 1;    // 1, 2 edit; 3 date; 4 code list; 5 look-up
  QString lookup;        // CSZSQL: list or look-up SQL, or a system value's name
  QString source = QStringLiteral("0");  // "0" typed, "1" system value, "2" the pre-processing's output
  bool required = false;
  QString procedure;     // NAME00
  bool hasControl() const { return source == QLatin1String("0"); }
};

struct IntegratedReport {
  bool found = false;
  QString id, name;
  int kind = 0;  // 0 SQL; other: a procedure that returns rows
  QString procedure, preProcedure;
  QString layoutText;  // the report's layout (bbdata)
  QString sql;         // the SQL lines joined
  std::vector<IntegratedParam> params;
};
// Limits of a definition, beyond which it is refused naming the report.
constexpr int kMaxIntegratedParams = 21;
// Throws DbError; a definition past the limits throws IntegratedReportError.
IntegratedReport LoadIntegratedReport(Database& db, const QString& id);

class IntegratedReportError : public std::runtime_error {
 public:
  explicit IntegratedReportError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

// The session values a parameter may name ("username", "usercode",
// "userid", "yymc0000", "userDep", "userDepid"; any case).
struct IntegratedSystemValues {
  QString operatorName, operatorBadge, operatorId, hospitalName, departmentName, departmentId;
  QString named(const QString& name) const;  // empty for any other name
};

// What one control gave: the value sent and the text shown.
struct IntegratedValue {
  QString value, display;
};

// Pre-processing procedures an integrated report may name.
void RegisterReportProcedure(const QString& name);
bool IsReportProcedure(const QString& name);

// Procedures a report of a procedure kind (SQLLX0 other than 0) takes its
// rows from, by the name its parameter rows give (NAME00): the parameters
// by name (a text, a number or a "YYYYMMDD" date text) in, the rows out.
// A procedure leaves nothing behind: its transaction is rolled back.
using ReportRowProcedure = std::function<GridRowSet(Database&, const Binds& params)>;
void RegisterReportRowProcedure(const QString& name, ReportRowProcedure procedure);

struct IntegratedRun {
  // A failure: the caption and message to show ("预处理过程执行失败",
  // "sql语句出错"); empty on success.
  QString failureCaption, failureMessage, failureDetail;
  GridRowSet main;        // "主数据Dataset"
  bool hasParamRow = false;
  QStringList paramColumns, paramValues;  // "参数dataset", one row
  bool ok() const { return failureCaption.isEmpty(); }
};
// `values` holds one entry per parameter row (rows without a control: empty).
IntegratedRun RunIntegratedReport(Database& db, const IntegratedReport& report, const std::vector<IntegratedValue>& values,
                                  const IntegratedSystemValues& system);

}  // namespace his::report_framework
