#pragma once
// 住院预交金余额分区报表 and 应收住院病人费用分区报表 (TfrmZYSF_BQYJHZ_RBB000,
// told apart by SetMode): ward by ward, the deposit balances
// (SP_ZY_YJJYE0_BQRBB0) or the receivable charges (SP_ZY_YSBRFY_BQRBB0) of a
// period from the start day's hand-in to the end day's (ZY_MRJKSJ), printed
// on the layout TfrmZYSF_PrintBRYJHZ_RBB000 or the grid printer.
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec WardBalanceSpec();
report_framework::TfrmReportWindow* NewWardBalanceReport(Database& db);

struct TfrmZYSF_BQYJHZ_RBB000 {
  // The title: exactly "住院预交金余额分区报表" the deposits, any other the
  // receivables.
  static void SetMode(report_framework::TfrmReportWindow& w, const QString& title);
};

}  // namespace his::income
