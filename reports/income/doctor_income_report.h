#pragma once
// 住院医生记帐(结算)收入报表: a period's income by item for each ordering
// doctor, alone or under his group's row (SP_ZY_YSHSXMSR_BB), with the drug
// subtotal and ratio; printed on the grid printer, split over sheet pages
// when wider than the configured columns, or one doctor alone.
#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec DoctorIncomeSpec();
report_framework::TfrmReportWindow* NewDoctorIncomeReport(Database& db);

}  // namespace his::income
