#pragma once
// 住院病人预交金明细账 (TfrmZYSF_YJJMXZ): one patient's deposit account movement
// by movement (VW_ZY_YJJFHZ), every stay of his, by the inpatient number of
// any of them; also the drill-down of the deposit balance detail.
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec DepositLedgerSpec();
report_framework::TfrmReportWindow* NewDepositLedger(Database& db);
// The ledger of the stay of this inpatient number, run.
void RunDepositLedger(report_framework::TfrmReportWindow& ledger, const QString& inpatientNumber);

}  // namespace his::income
