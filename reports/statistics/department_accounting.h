#pragma once
// 科室费用分科核算统计 (TFrmZYSF_KSFYHSTJ): the charges of a period by a first
// and a second department (ordering and executing), in the detail by the
// ordering doctor too, per invoice item or accounting item of the first or
// second level, with the drug classes ticked taken out of the total;
// SP_ZY_FKHSTJ, or SP_ZY_FKHSTJ_CYBRTJ for the discharged patients.
#include <QString>

#include "reports/statistics/statistics_window.h"

namespace his::statistics {

// Purple a doctor's subtotal, green a department's total, red the whole
// (a later match drawing over an earlier one).
report_framework::RowColours DepartmentAccountingColours(const GridModel& m, int row);

class TFrmZYSF_KSFYHSTJ : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TFrmZYSF_KSFYHSTJ(Database& db, QWidget* parent = nullptr);
  ~TFrmZYSF_KSFYHSTJ() override;

  bool detail() const;        // "显示明细"
  QString itemKind() const;   // "0" invoice items, "1", "2" accounting levels
  QString patients() const;   // "0" all, "1" in hospital, "2" discharged
  // The drug classes whose boxes are ticked ('XY', 'ZCY', 'CY').
  QStringList deducted() const;
  QString InvoiceItemCaption(const QString& field) const;
  QString AccountingItemCaption(const QString& field, const QString& level, qint64 batch) const;
  void RunSummary();
  void RunDetail();
  QString Select() const;

 private:
  void PresetDeductions();
};

}  // namespace his::statistics
