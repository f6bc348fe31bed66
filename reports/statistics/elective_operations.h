#pragma once
// 择期手术平均术前住院天数查询 (TfrmZYSF_ZQSSPJSQZYTS): the elective operations
// of a period (VW_ZY_ZQSSPJSQZYTS) by their start or end day, each with the
// days its patient lay in hospital before it, a subtotal row after each
// department's operations; "统计(&U)" prints the departments' summary on
// the layout 择期手术平均术前住院天数 at once.
#include <QString>

#include "printing/report_filler.h"
#include "reports/statistics/statistics_window.h"

namespace his::statistics {

class TfrmZYSF_ZQSSPJSQZYTS : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ZQSSPJSQZYTS(Database& db, QWidget* parent = nullptr);
  ~TfrmZYSF_ZQSSPJSQZYTS() override;

  // The operation day the period and the days use: SSQSRQ ("术前日期") or
  // SSJSRQ ("术后日期").
  QString dayColumn() const;
  // The departments' summary (KSMC00, SSRS00, SQZYTS, PJZYTS) and its total
  // row (the operations, their days and the days per operation).
  printing::DataSet Summary(printing::DataSet* total);
  // "统计(&U)": the summary printed at once; nothing on an empty list.
  void BtnTJClick();
  // "统计条件:" + the period.
  QString Conditions() const;

 private:
  void Compose(QString& sql, Binds& binds) const;
  friend StatisticsSpec electiveSpec(TfrmZYSF_ZQSSPJSQZYTS* self);
};

}  // namespace his::statistics
