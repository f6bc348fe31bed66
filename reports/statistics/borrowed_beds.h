#pragma once
// 住院病人借床费用统计 (TfrmZYSF_ZYBRJCFYTJ): the charges of the inpatients on
// a bed borrowed from another ward by first- or second-level accounting
// item, a row per stay ("费用明细表") or per department and ward with the
// stays ("费用汇总表"), from SP_ZY_JCFYTJBB; opened by name.
#include <QString>

#include "reports/statistics/statistics_window.h"

namespace his::statistics {

class TfrmZYSF_ZYBRJCFYTJ : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ZYBRJCFYTJ(Database& db, QWidget* parent = nullptr);
  ~TfrmZYSF_ZYBRJCFYTJ() override;

  // "1" first-level items, "2" second-level.
  QString itemLevel() const;
  bool bySettlement() const;  // "结算时间", else "记账时间"
  bool summary() const;       // "费用汇总表", else "费用明细表"
  // The accounting item an SFXMnn column of the batch stands for, by the
  // batch's column map at the level chosen; empty when none.
  QString AccountingItemCaption(const QString& field, qint64 batch) const;
};

}  // namespace his::statistics
