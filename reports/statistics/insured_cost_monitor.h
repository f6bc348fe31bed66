#pragma once
// 医保病人费用监控 (TfrmZYSF_YBBRFYJK): the insured patients now in hospital
// of one insurance category, each with his unsettled charges (the stay's
// documents no settlement took), marked red once they reach the ceiling of
// the insured-person class of the category's name; the category's average
// in the status bar and the average per ward on the other tab.
#include <QString>

#include "core/db/money.h"
#include "reports/statistics/statistics_window.h"

class QLabel;

namespace his::statistics {

class TfrmZYSF_YBBRFYJK : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YBBRFYJK(Database& db, QWidget* parent = nullptr);

  enum Tab { kWards, kPatients };

  // "统计(&U)": the ceiling and the average, then both lists; false when no
  // category is chosen.
  bool Run();
  // The ceiling of the last run (0 at its start, and for a class without one).
  Money Ceiling() const { return ceiling_; }
  // Whether the patient row is drawn red.
  bool Marked(const GridModel& m, int row) const;

  QComboBox* edYBZXMC = nullptr;
  QLabel* StatusPanel[3] = {nullptr, nullptr, nullptr};

 private:
  Money ceiling_;
};

}  // namespace his::statistics
