#pragma once
// The finance office's audits of income and hand-ins on the report window
// shape: TfrmZYSF_KSSR00_JH0000 "住院科室收入稽核" (charge lines by executing
// department), TfrmZYSF_YJJ000_JH0000 "住院现金收入稽核" (the cash, cheque and
// bank-card payments taken) and TfrmZYSF_SFY000_JH0000 "住院收费员缴款稽核"
// (the handed-in payments with their totals by way of payment and the slip
// behind each). They only read. Each is its declaration plus its handlers.
#include "report_framework/report_window.h"

namespace his::report_framework {

ReportSpec DepartmentIncomeAuditSpec();
ReportSpec CashTakingsAuditSpec();
ReportSpec HandedInPaymentsAuditSpec();

TfrmReportWindow* NewDepartmentIncomeAudit(Database& db);
TfrmReportWindow* NewCashTakingsAudit(Database& db);
TfrmReportWindow* NewHandedInPaymentsAudit(Database& db);

// The audits' own print: the list with the window's caption as its header
// and "制表人:" and today as its footer.
void PrintAuditList(TfrmReportWindow& w, const QString& header, const QString& left = {});

}  // namespace his::report_framework
