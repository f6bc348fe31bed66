#pragma once
// 结算(记帐)收入特定项目统计报表 (TfrmZYSF_TDXMTJ_JSBB000): the income of one
// item, or of all, settled or charged in a period, a row per ordering or
// executing department (the ordering departments split into their doctor
// groups on request) and a column per ward (SP_ZY_TDXMTJ_JSBB00/01). Printed
// through the grid printer, or split over sheet pages, the sheet shown in
// the grid's place and saved as a workbook.
#include <QString>

#include "core/db/database.h"
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec ItemIncomeSpec();
report_framework::TfrmReportWindow* NewItemIncomeReport(Database& db);

}  // namespace his::income
