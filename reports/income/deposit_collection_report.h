#pragma once
// The deposit receipts of a period:
//   TfrmMZSF_MZYJJSK_BB with its mode: "1" 住院预交金收入日报表, the
//     collections one by one; "3" 住院预交金退出日报表, the receipts taken back;
//     sorted from the grid's right-button menu, the totals by way in the
//     status line
//   TfrmZYSF_YJJST0_HZ0000 住院预交金收退汇总表: the deposits collected and the
//     deposits refunded, amounts and receipts by way of payment
#include "report_framework/report_window.h"

namespace his::income {

class TfrmMZSF_MZYJJSK_BB {
 public:
  // The window's mode word: its caption and the cashier's label follow.
  static void SetMode(report_framework::TfrmReportWindow& w, const QString& mode);
};

report_framework::ReportSpec DepositReceiptListSpec();
report_framework::TfrmReportWindow* NewDepositReceiptList(Database& db);

report_framework::ReportSpec DepositInOutSummarySpec();
report_framework::TfrmReportWindow* NewDepositInOutSummary(Database& db);

}  // namespace his::income
