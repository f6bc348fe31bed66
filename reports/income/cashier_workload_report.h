#pragma once
// 收银员工作量统计表 (TfrmZYSF_BB_SYYGZLTJ): each cashier's money taken in and
// paid out at the desk and his number of transactions, with their total.
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec CashierWorkloadSpec();
report_framework::TfrmReportWindow* NewCashierWorkload(Database& db);

// 住院收费员工作量汇总表 (TFrmZYSF_SFYGZLHZ): each cashier's charge entries,
// discharges handled and their charges over whole days, printed on its
// layout (the file, else the program's copy).
report_framework::ReportSpec WorkloadSummarySpec();
report_framework::TfrmReportWindow* NewWorkloadSummary(Database& db);

}  // namespace his::income
