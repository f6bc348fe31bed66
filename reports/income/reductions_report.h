#pragma once
// 住院收费减免统计报表 (TfrmZYSF_FYJM00_RBB000): the reductions granted to
// inpatients in a period (VW_ZY_BRFPJM), a row a reduced item with who
// applied, who approved and why, before or after charging, one approver;
// a cancelled reduction a negative amount. Printed as a list and through
// the grid printer.
#include "core/db/database.h"
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec ReductionsSpec();
report_framework::TfrmReportWindow* NewReductionsReport(Database& db);

}  // namespace his::income
