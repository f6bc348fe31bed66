#pragma once
// The receivable inpatient charges of a period (income::ReceivablesSelect):
// 应收住院病人费用汇总表/核对表 (TfrmZYSF_YSZYBRFY_RBB000, one balance line, the
// check variant with three empty lines for the finance office, one fee
// category) and 应收住院病人费用明细表 (TfrmZYSF_YSZYBRFYMX_RBB000, a line a
// stay, one ward, the stays whose closing is 0 shown or not).
#include <QString>

#include "core/db/database.h"
#include "report_framework/report_window.h"

namespace his::income {

struct TfrmZYSF_YSZYBRFY_RBB000 {
  // "应收住院病人费用汇总报表" the summary; any other text the check variant.
  static void SetReportMode(report_framework::TfrmReportWindow& w, const QString& mode);
};

report_framework::ReportSpec ReceivablesSummarySpec();
report_framework::TfrmReportWindow* NewReceivablesSummary(Database& db);
report_framework::ReportSpec ReceivablesDetailSpec();
report_framework::TfrmReportWindow* NewReceivablesDetail(Database& db);

}  // namespace his::income
