#pragma once
// The ways into print templates: the template menu (ShowTemplateReport), the
// print routines that lay a caller's rows out through a template
// (PrintSqlByTemplate, PrintMasterDetailByTemplate) and the documents that
// a hospital may lay out in templates: the medical-record front page
// (PrintBASYByTemplate, ZY_PRINTBASYZDY), the charge ledger
// (PrintYYFYMXZByTemplate, ZY_PRINTYYFYMXZZDY) and the deposit receipts and
// refund slips (receipt_template.h, ZY_PRINTYJJPJZDY and ZY_PRINTYJJPJTKZDY).
//
// The routines take a select with its binds (the caller's values are never
// pasted into SQL text). Mode "0" shows the pages in "打印预览"; any other
// mode prints them on the current printer without showing anything. A
// template that cannot be read, a refused statement or a document without a
// page prints nothing: the routine answers why.
#include <QString>
#include <functional>

#include "core/db/database.h"
#include "printing/prepared_report.h"

namespace his::printing {

// The template menu: parameters, then the preview. False when the template
// cannot be read or the parameter dialog was cancelled.
bool ShowTemplateReport(Database& db, int templateId);

// "" when printed or shown; otherwise why not. Throws DbError when the
// caller's select is refused, before anything is shown.
QString PrintSqlByTemplate(Database& db, const QString& sql, const Binds& binds, const QString& mode,
                           const QString& templateIdText);
QString PrintMasterDetailByTemplate(Database& db, const QString& masterSql, const Binds& masterBinds,
                                    const QString& detailSql, const Binds& detailBinds, const QString& mode,
                                    const QString& templateIdText);
// As PrintSqlByTemplate, the pages of print mode going to `print` (the
// receipt printers' own route) instead of the current printer.
QString PrintSqlByTemplateTo(Database& db, const QString& sql, const Binds& binds, const QString& mode,
                             const QString& templateIdText,
                             const std::function<QString(const PreparedReport&)>& print);

// The medical-record front page of a stay through template ZY_PRINTBASYZDY,
// from the view ZY_BASYDYZDYST names (not "0") or the stay's own rows.
QString PrintBASYByTemplate(Database& db, qint64 stayId);
// A patient's charge ledger (BM_YYSFTJ rows of the batch) under the patient line.
QString PrintYYFYMXZByTemplate(Database& db, const QString& patientLine, qint64 batch);

// Installs the template menu into the main window's services.
void InstallTemplatePrinting();

}  // namespace his::printing
