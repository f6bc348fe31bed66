#pragma once
// The income reports' prints. The list print: the grid's shown columns on
// the generic report form under the report's title and period line, the
// operator below, no money total; "系统出现故障!请稍后重试!" (警告) when it fails.
#include <QString>
#include <functional>

#include "printing/grid_report.h"

class QTableView;

namespace his::report_framework {
class TfrmReportWindow;
}

namespace his::income {

// `adjust` changes the form's labels further before it is laid out.
void PrintIncomeList(const QTableView* grid, const QString& title, const QString& periodLine,
                     const std::function<void(printing::TfrmMZSF_PreviewSFRBB&)>& adjust = {});

// Whether the department and doctor income reports print split over sheet
// pages: ZY_EJBBSFCF other than "N" and at least ZY_EJBBCFLS shown columns.
bool SplitsBySetting(const report_framework::TfrmReportWindow& w);

}  // namespace his::income
