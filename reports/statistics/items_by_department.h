#pragma once
// 住院科室项目报表 (TfrmZYSF_ZYKSXM_BB): the charges of a period crossed by
// chargeable item and ordering or executing department, the quantities
// (SP_ZY_ZYKSXM_RBB000) or the income (SP_ZY_ZYKSSR_SRRBB0), the total row
// first and each department's column named from the run's column map.
#include <QString>

#include "reports/statistics/statistics_window.h"

namespace his::statistics {

class TfrmZYSF_ZYKSXM_BB : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ZYKSXM_BB(Database& db, QWidget* parent = nullptr);
  ~TfrmZYSF_ZYKSXM_BB() override;

  bool quantities() const;
  bool byOrdering() const;
  // The name of the department of an SFXMnn or SFXMnnn column of the last
  // run; empty when the column has none.
  QString DepartmentColumnCaption(const QString& field) const;
  // The select over a batch (":lvID0000"): the total row first, then the
  // items by code, last first.
  static QString Select();

 private:
  friend StatisticsSpec itemsSpec(TfrmZYSF_ZYKSXM_BB* self);
  qint64 runBatch_ = 0;  // the batch a run's columns are captioned from
};

}  // namespace his::statistics
