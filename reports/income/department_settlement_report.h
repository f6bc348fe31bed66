#pragma once
// The department settlement income by item (SP_ZY_KSHSXMSR, _TS and
// SP_ZY_BQKSHSXMSR): 住院科室结算(记帐)收入报表 (TFrmZYSF_KSHSXMSR, rows by
// ordering, executing or the doctor's department or by doctor group, one
// amount part), its special form (TFrmZYSF_KSHSXMSR_TS, rows by ordering
// ward or doctor group, one branch, the split sheet shown) and
// 住院病区科室结算收入报表 (TfrmZYSF_BQKSHSXMSR_TS, rows by department or
// ward, one ward). Item columns titled from the run's column map; printed
// through the grid printer, split over sheet pages where the site splits,
// and the ward window's list on TfrmZYSF_ZYKSSRFCBB_Print.
#include "core/db/database.h"
#include "report_framework/report_window.h"

namespace his::income {

enum class DepartmentIncomeWindow { Department, Special, Ward };

report_framework::ReportSpec DepartmentSettlementSpec(DepartmentIncomeWindow kind);
report_framework::TfrmReportWindow* NewDepartmentSettlementReport(Database& db, DepartmentIncomeWindow kind);

}  // namespace his::income
