#pragma once
// 住院预交金余额明细报表 (TfrmZYSF_ZYYJJYEMX_RBB000): how the deposits moved
// in a period, per patient (his latest stay), per day (SP_ZY_YJJYE0_RQ0000),
// per patient with movement in the period, or per cashier; the figures are
// those of reports/income/deposit_figures.h.
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec DepositBalanceSpec();
report_framework::TfrmReportWindow* NewDepositBalanceReport(Database& db);

}  // namespace his::income
