#pragma once
// 住院预交金余额汇总报表 and 住院预交金余额核对报表 (TfrmZYSF_YJJYEHDB_TJ0000,
// told apart by SetMode): the whole hospital's deposit position of a period
// by way of payment (现  金, 支票转帐, 银行卡 and 合  计) or as one row 预交金:
// opening, increase (collected and refunded), decrease, closing and
// difference, the figures of reports/income/deposit_figures.h.
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec DepositSummarySpec();
report_framework::TfrmReportWindow* NewDepositSummary(Database& db);
struct TfrmZYSF_YJJYEHDB_TJ0000 {
  // The title, which also chooses the rows: exactly "住院预交金余额汇总报表"
  // gives a row a way of payment and the total; any other the one row.
  static void SetMode(report_framework::TfrmReportWindow& w, const QString& title);
};

}  // namespace his::income
