#pragma once
// The cashier office's hand-in reports on the report window shape:
// TfrmZYSF_SFYJK_BaoBiao "住院收费员缴款统计" (one row a hand-in slip of the
// period, its document shown again, the operator's column choice kept) and
// TfrmMZSF_SFYJKB_RBB000 "收费员现金缴款报表" (the hand-in day report of one
// cashier or all). Each is its declaration plus its handlers.
#include "report_framework/report_window.h"

namespace his::report_framework {

ReportSpec HandInSlipStatisticsSpec();
ReportSpec CashHandInReportSpec();

// The windows as the main window opens them (object names as the forms').
TfrmReportWindow* NewHandInSlipStatistics(Database& db);
TfrmReportWindow* NewCashHandInReport(Database& db);

}  // namespace his::report_framework
