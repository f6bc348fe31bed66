#pragma once
// The cashiers' takings of a period, a row a cashier:
//   收费员分支付方式统计 (TfrmMZSF_SFYSF0_BB)  by way of payment
//     (SP_ZY_SFYSF0_RBB000), printed on its own layout
//     TfrmMZSF_SFYSF0_BBPrint "住院收费日报表"
//   收费员分会计科目统计 (TfrmMZSF_SFYMX0_BB)  by invoice item
//     (SP_ZY_SFYMX0_BB0000), printed as a list and on the grid printer
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec TakingsByWaySpec();
report_framework::TfrmReportWindow* NewTakingsByWay(Database& db);

report_framework::ReportSpec TakingsByItemSpec();
report_framework::TfrmReportWindow* NewTakingsByItem(Database& db);

// 医保收费分收费员统计 (TfrmZYSF_YBSFMX_SFYTJ0): the insured settlements of
// each cashier by payer and invoice item, of one insurance centre or all.
report_framework::ReportSpec InsuredTakingsSpec();
report_framework::TfrmReportWindow* NewInsuredTakings(Database& db);

}  // namespace his::income
