#pragma once
// 住院科室收入分成报表 and 住院科室奖金收入分配报表: one window, two modes,
// the income of a period by accounting item for every ward, ordering
// department or doctor group it is credited to (SP_ZY_ZYKSSRFCBB), printed as
// a list on the department-income layout, on the grid printer, or split over
// sheet pages when wider than the configured columns (printed or saved).
#include <QString>

#include "report_framework/report_window.h"

namespace his::income {

report_framework::ReportSpec DepartmentSharingSpec();
report_framework::TfrmReportWindow* NewDepartmentSharingReport(Database& db);
// "科室收入" (income sharing, kind "0") or "奖金收入" (bonus allocation, "1"):
// the caption, the kind sent and the failure summary.
void SetReportMode(report_framework::TfrmReportWindow& w, const QString& mode);

}  // namespace his::income
