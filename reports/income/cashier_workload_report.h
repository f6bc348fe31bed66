#pragma once
// 收银员工作量统计表 (TfrmZYSF_BB_SYYGZLTJ): each cashier's money taken in and
// paid out at the desk and his number of transactions, with their total.
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec CashierWorkloadSpec();
report_framework::TfrmReportWindow* NewCashierWorkload(Database& db);

}  // namespace his::income
