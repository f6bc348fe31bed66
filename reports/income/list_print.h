#pragma once
// The income reports' prints. The list print: the grid's shown columns on
// the generic report form under the report's title and period line, the
// operator below, no money total; "系统出现故障!请稍后重试!" (警告) when it fails.
#include <QString>
#include <functional>
#include <utility>
#include <vector>

#include "core/widgets/grid_model.h"
#include "report_framework/report_run_service.h"
#include "report_framework/report_window.h"

#include "printing/grid_report.h"

class QTableView;

namespace his::report_framework {
class TfrmReportWindow;
}

class QBoxLayout;

namespace his::income {

// `adjust` changes the form's labels further before it is laid out.
void PrintIncomeList(const QTableView* grid, const QString& title, const QString& periodLine,
                     const std::function<void(printing::TfrmMZSF_PreviewSFRBB&)>& adjust = {});

// The listed columns, now the report framework's.
using report_framework::ListedColumn;
using report_framework::ShowListedColumns;

// The grid's right-button menu "排序" of a list's orders (the order's
// number and its caption): a pick marks itself, keeps its number as the
// window's "order" property and runs the list again; `checked` is marked
// at first (-1 none).
void AddSortMenu(report_framework::TfrmReportWindow& w, const std::vector<std::pair<int, QString>>& orders, int checked);

using report_framework::AddTotalsPanel;

// Whether the department and doctor income reports print split over sheet
// pages: ZY_EJBBSFCF other than "N" and at least ZY_EJBBCFLS shown columns.
bool SplitsBySetting(const report_framework::TfrmReportWindow& w);

}  // namespace his::income
