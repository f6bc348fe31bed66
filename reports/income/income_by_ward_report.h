#pragma once
// 住院收入分科汇总报表 (TfrmMZSF_MZSR00_RBB000): a period's income cross-
// tabulated by ward and the departments that ordered under it, or by
// department and the wards, against items (SP_ZY_BQSRMX_RBB000,
// SP_ZY_KSSRMX_RBB000); by ward also summed by department over all the wards
// ("科室汇总"). Printed as a list, on the grid printer, or split over sheet
// pages on the window's own split setting.
#include "report_framework/report_window.h"

namespace his::income {

// ZY_EJBBCFGDLSYJMXZTDX: "N", or the fixed columns, the font size and a
// switch (landscape) separated by ",". Off for "N", a text without "," or a
// part that is no integer.
struct WardSplitSetting {
  bool on = false;
  int fixedColumns = 0, fontSize = 0, landscape = 0;
};
WardSplitSetting ParseWardSplitSetting(const QString& value);

report_framework::ReportSpec IncomeByWardSpec();
report_framework::TfrmReportWindow* NewIncomeByWardReport(Database& db);

}  // namespace his::income
