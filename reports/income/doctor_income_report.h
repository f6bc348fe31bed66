#pragma once
// 住院医生记帐(结算)收入报表: a period's income by item for each ordering
// doctor, alone or under his group's row (SP_ZY_YSHSXMSR_BB), with the drug
// subtotal and ratio; printed on the grid printer, split over sheet pages
// when wider than the configured columns, or one doctor alone.
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec DoctorIncomeSpec();
report_framework::TfrmReportWindow* NewDoctorIncomeReport(Database& db);

// 转区病人收入报表: the stays charged in more than one ward
// (SP_ZY_BQHSXMSR_ZQBR00), a row for each of their wards, filtered in the grid.
report_framework::ReportSpec TransferIncomeSpec();
report_framework::TfrmReportWindow* NewTransferIncomeReport(Database& db);

}  // namespace his::income
