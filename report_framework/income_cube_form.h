#pragma once
// TfrmZYSF_SRCUBE_FX0000 "住院动态分析查询": the department income of a
// period pivoted as a cross table ("(&G)报表分析") or a bar graph
// ("(&C)图形分析", "显示图表"). The pivot bar chooses what runs down, what runs
// across and whether the cells count lines or sum amounts.
#include <QWidget>
#include <optional>

#include "core/widgets/base_forms.h"
#include "report_framework/income_cube_service.h"

class QChartView;
class QComboBox;
class QDateEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;

namespace his::report_framework {

class TfrmZYSF_SRCUBE_FX0000 : public TfrmRootModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_SRCUBE_FX0000(QWidget* parent = nullptr);

  void BitBtnStartClick();  // "查询(&U)"
  void BitBtn1Click();      // "停止(&T)"
  void BtnExitClick();      // "退出(&X)"
  // Lays the loaded cube out again by the pivot bar.
  void RefreshPivot();

  const std::optional<CubePivot>& CurrentPivot() const { return pivot_; }
  bool CubeOpen() const { return open_; }

  QDateEdit* edFromDate = nullptr;
  QDateEdit* edToDate = nullptr;
  QPushButton* BitBtnStart = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BtnExit = nullptr;
  QComboBox* cbRows = nullptr;     // the pivot bar: down,
  QComboBox* cbColumns = nullptr;  // across ("(无)" first),
  QComboBox* cbSummary = nullptr;  // and the cells
  QTabWidget* pages = nullptr;
  QTableView* DecisionGrid1 = nullptr;
  QChartView* DecisionGraph1 = nullptr;

 private:
  void clearViews();
  IncomeCube cube_;
  bool open_ = false;
  std::optional<CubePivot> pivot_;
  QStandardItemModel* model_ = nullptr;
};

}  // namespace his::report_framework
