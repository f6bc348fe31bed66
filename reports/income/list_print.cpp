/*
 * Shared helpers for the income reports: one prints a grid as a list, one adds a sort menu to the
 * grid, and one decides whether a result is wide enough to be split. They keep no state of their
 * own; the sort order lives in a property of the window.
 */
#include "reports/income/list_print.h"

#include <QBoxLayout>

#include <QLabel>

#include <QStatusBar>

#include <QActionGroup>
#include <QMenu>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "report_framework/report_window.h"

namespace his::income {

void PrintIncomeList(const QTableView* grid, const QString& title, const QString& periodLine,
                     const std::function<void(printing::TfrmMZSF_PreviewSFRBB&)>& adjust) {
  try {
    // The defaults are set before adjust runs, so it can override them, and the layout comes last
    // to pick up the final labels.
    printing::PrintGridReport([&](printing::TfrmMZSF_PreviewSFRBB& f) {
      f.qrlbHJJE00_L.clear();
      f.qrlbHJJE00_V.clear();
      f.lblSFY = Session().OperatorName;
      f.lblYY = periodLine;
      if (adjust) adjust(f);
      printing::BuildQuickRepFromGridEh(grid, f, title);
    });
  } catch (const std::exception&) {
    // The failure ends in this box; the caller gets no sign of it.
    ShowCaptionedBox(QStringLiteral("警告"), QStringLiteral("系统出现故障!请稍后重试!"), BoxError);
  }
}

void AddSortMenu(report_framework::TfrmReportWindow& w, const std::vector<std::pair<int, QString>>& orders, int checked) {
  w.DBGridEh1->setToolTip(QStringLiteral("鼠标右键显示排序方式"));
  auto* menu = new QMenu(QStringLiteral("排序"), &w);
  menu->setObjectName(QStringLiteral("PopupMenu1"));
  auto* group = new QActionGroup(menu);
  for (const auto& [order, caption] : orders) {
    QAction* a = menu->addAction(caption);
    a->setCheckable(true);
    a->setChecked(order == checked);
    group->addAction(a);
    QObject::connect(a, &QAction::triggered, &w, [&w, order] {
      // Stored before the query starts, so that the run can already read the new order.
      w.setProperty("order", order);
      w.BtnQueryClick();
    });
  }
  w.DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(w.DBGridEh1, &QWidget::customContextMenuRequested, &w,
                   [&w, menu](const QPoint& at) { menu->popup(w.DBGridEh1->viewport()->mapToGlobal(at)); });
}

bool SplitsBySetting(const report_framework::TfrmReportWindow& w) {
  if (Params().ParamEJBBSFCF.trimmed() == QLatin1String("N")) return false;
  int shown = 0;
  for (int c = 0; c < w.Result->columnCount(); ++c) shown += w.Result->column(c).visible ? 1 : 0;
  // A limit of zero or less counts as 8: then 8 shown columns split and 7 do not. Hidden columns
  // are left out.
  return shown >= (Params().ParamEJBBCFLS > 0 ? Params().ParamEJBBCFLS : 8);
}


}  // namespace his::income
