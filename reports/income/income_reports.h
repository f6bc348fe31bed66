#pragma once
// The income reports of the cashier office: ward income (住院病区收入报表),
// income totals by item (住院收入汇总报表), inpatient income (住院收入报表), the
// income review (住院收入复核统计) and the fire-brigade and police patients'
// income (住院收入报表(消防公安)). Each stands on the report window shape; the
// lines they count are those of income_lines.h.
#include <QString>

#include "core/widgets/grid_model.h"
#include "report_framework/report_window.h"

class QTabWidget;

namespace his::income {

report_framework::ReportSpec WardIncomeSpec();
report_framework::TfrmReportWindow* NewWardIncomeReport(Database& db);

report_framework::ReportSpec InpatientIncomeSpec();
report_framework::TfrmReportWindow* NewInpatientIncomeReport(Database& db);

report_framework::ReportSpec IncomeReviewSpec();
report_framework::TfrmReportWindow* NewIncomeReview(Database& db);

report_framework::ReportSpec FeeCategoryIncomeSpec();
report_framework::TfrmReportWindow* NewFeeCategoryIncomeReport(Database& db);

// The site switches, the report framework's.
using report_framework::HospitalSwitchOn;
using report_framework::SiteSwitchOn;

// The income review's figures of a period ("YYYYMMDDHH:NN:SS" bounds): the
// drugs by class and the other items, charged and taken in.
struct ReviewFigures {
  Money western, herbal, patent;        // the drugs' income
  Money otherCharged, otherIncome;      // the other items
  Money statisticsTotal() const { return western + herbal + patent + otherCharged; }
  Money incomeTotal() const { return western + herbal + patent + otherIncome; }
};
ReviewFigures IncomeReviewFigures(Database& db, const QString& from, const QString& to);
// Its three rows: 统计数, 收入数, 差异.
GridRowSet IncomeReviewRows(const ReviewFigures& f);

// The three pages of the income totals by item: invoice items, first-level
// and second-level accounting items.
struct ItemTotalsScope {
  QString fromDay, fromTime, toDay, toTime;
  QString insuranceName;  // "所有病人": every patient
  QString branch;         // "0": every branch
  int part = 0;           // 0 全部, 1 自付, 2 记账, 3 减免
};
// Page 0, 1 or 2: " 合计" ('00') first, then the items in code order.
GridRowSet ItemTotals(Database& db, int page, const ItemTotalsScope& scope);

}  // namespace his::income
