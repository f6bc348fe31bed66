#pragma once
// 住院病人医保支付查询 (TfrmZYSF_YBLBTJ): the payments inpatients made from
// their insurance accounts in a period (ZY_BRJFB0, methods 3 to 6, amounts
// not 0), narrowed to an insurance category and a payment method by name;
// the total per method in the status bar and drawn as a chart.
#include <QString>

#include "reports/statistics/statistics_window.h"

namespace his::report_framework {
class TFrmMZSF_Chart;
}

namespace his::statistics {

class TfrmZYSF_YBLBTJ : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YBLBTJ(Database& db, QWidget* parent = nullptr);
  ~TfrmZYSF_YBLBTJ() override;

  // Fills "医保类别" and "支付方式" again (the window does when shown).
  void FillLists();
  // The totals per method of the last run (ZFFSMC, JFJE00).
  const GridRowSet& totals() const { return totals_; }
  QString statusText() const;
  // The chart of the totals: kind 1 bars ("圆柱状显示"), 0 pie ("圆饼状
  // 显示"), 3 lines ("曲线显示"), shown modally; `shown` sees it first.
  void ShowChart(int kind);
  std::function<void(report_framework::TFrmMZSF_Chart&)> chartShown;

  // The select of the list or of the totals under the window's conditions.
  void Compose(bool totals, QString& sql, Binds& binds) const;
  // The totals per method and the status text, after each run.
  void ReadTotals();

 private:
  GridRowSet totals_;
};

}  // namespace his::statistics
