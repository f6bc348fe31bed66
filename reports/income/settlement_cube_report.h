#pragma once
// 医院结算收入报表 (TfrmZYSF_YYJSSRBB): the settled income of a period as a
// cube of three dimensions, the item (invoice or accounting item), the
// ordering ward or department and the executing department, with one amount
// (total, self-paid, billed or reduced): the items down with their executing
// departments under them and a subtotal each, the wards or departments
// across, the totals last; printed through the cube print window.
#include "core/db/database.h"
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec SettlementCubeSpec();
report_framework::TfrmReportWindow* NewSettlementCubeReport(Database& db);

}  // namespace his::income
