#pragma once
// TfrmZYSF_HZFYXX_FPXM00 "汇总显示每日费用": the stay's unsettled charges
// summed per day and invoice item, each day closed by its " 小计" row. The
// settlement form's "每日费用汇总" opens it beside itself (not modal), with
// its inpatient number, bed and name; it is not refreshed after a settlement.
#include "core/widgets/base_forms.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::settlement {

class TfrmZYSF_HZFYXX_FPXM00 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_HZFYXX_FPXM00(QWidget* parent = nullptr);
  void LoadDailyTotals(qint64 stay);

  qint64 ZYID00 = 0;
  QLineEdit *edZYH000, *edCWH000, *edBRXM00;
  QTableWidget* DBGrid1;
  QPushButton* BtnExit;
};

}  // namespace his::settlement
