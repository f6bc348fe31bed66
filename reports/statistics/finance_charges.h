#pragma once
// 在院病人(财务)费用报表 (TfrmZYSF_ZYBRCWFYTJ): the patients in hospital at a
// moment with their charges by invoice item, their deposits and the deposit
// balance, for the finance office, by ward and by patient on two tabs of one
// run of SP_ZY_ZYYYF0_CWTJ00.
#include <QString>

#include "reports/statistics/statistics_window.h"

namespace his::statistics {

class TfrmZYSF_ZYBRCWFYTJ : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  enum Page { kWards = 0, kPatients = 1 };
  explicit TfrmZYSF_ZYBRCWFYTJ(Database& db, QWidget* parent = nullptr);
  ~TfrmZYSF_ZYBRCWFYTJ() override;

  QString InvoiceItemCaption(const QString& field) const;
  // "全 部": the hospital's short name and "(全部)", else the branch chosen.
  QString TitlePrefix() const;
};

}  // namespace his::statistics
