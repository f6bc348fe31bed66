#pragma once
// 住院科室收入报表 (TfrmMZSF_MZSRHZ_RBB000): a period's income by ordering
// department, executing department or doctor group, as a list of items with
// their departments and subtotals (SP_ZY_KSSRHZ_RBB000, printed through its
// template "住院科室收入汇总报表.fr3") or as a cross-tab of departments or
// groups against items (SP_ZY_KSSRHZ_RBB001), split over sheet pages or
// printed in copies side by side on the window's own settings.
#include "report_framework/report_window.h"

namespace his::income {

// ZY_JZSRKSSRSFCF: the split switch (off only for "N"), columns and rows a
// sheet. ZY_JZSRKSSRSFZDZTJKD: the own-format switch (on only for "Y"), the
// print font size, the item column width and the copies side by side.
// A number that is no integer keeps its default; a value without "," is the
// switch alone.
struct DepartmentIncomeSettings {
  bool split = false;
  int columns = 8, rows = 25;
  bool ownFormat = false;
  int fontSize = 11, itemWidth = 14, copies = 1;
};
DepartmentIncomeSettings ParseDepartmentIncomeSettings(const QString& split, const QString& ownFormat);

report_framework::ReportSpec DepartmentIncomeSpec();
// The cross-tab's select over its batch, by department or by doctor group.
QString DepartmentCrossTabSelect(bool byGroup);
report_framework::TfrmReportWindow* NewDepartmentIncomeReport(Database& db);

}  // namespace his::income
