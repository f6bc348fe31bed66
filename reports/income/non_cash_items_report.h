#pragma once
// 非现金项目报表 (TFrmZYSF_FXJXMBB): per insurance scheme, the parts of the
// settlements of a period not paid in cash (VW_ZY_JSBBXX): the insured
// person's account, the pooled fund (the rural scheme's too), the commercial
// insurance account and fund, the civil-servant subsidy, the civil-affairs
// aid and the hospital's part; printed through the grid printer.
#include "core/db/database.h"
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec NonCashItemsSpec();
report_framework::TfrmReportWindow* NewNonCashItemsReport(Database& db);

}  // namespace his::income
