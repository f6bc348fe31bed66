#pragma once
// 病人结算费用报表 (TfrmZYSF_BB_JSBRFY): the charges of the stays settled in
// a period, a row per patient (or per ward, ordering or executing
// department) with the amount of every invoice or accounting item, the
// antibiotics, the drug share and the self-paid, billed and public-funded
// parts, and the total row; SP_ZY_JSBRFY's batch joined to the stays.
#include <QString>

#include "reports/statistics/statistics_window.h"

namespace his::statistics {

class TfrmZYSF_BB_JSBRFY : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TfrmZYSF_BB_JSBRFY(Database& db, QWidget* parent = nullptr);
  ~TfrmZYSF_BB_JSBRFY() override;

  bool accountingItems() const;
  // "1" first-level accounting items unless the second is chosen.
  QString accountingLevel() const;
  // The grouping chosen: "-1" by patient, "0" ward, "1" ordering, "2"
  // executing department.
  QString grouping() const;
  // The caption of an item column of the last run; empty when none.
  QString GetItemCaption(const QString& field) const;
  // The selects of the two results over a batch (":lvID0000").
  static QString ByPatientSelect();
  static QString ByGroupSelect();
  // The cashier text the last run was asked for.
  const QString& runCashier() const { return runCashier_; }

  void edBQMC00Change();

 private:
  friend StatisticsSpec settledSpec(TfrmZYSF_BB_JSBRFY* self);
  QString asked_ = QStringLiteral("-1");  // the grouping of the last run
  QString runCashier_, askedCashier_;
  qint64 runBatch_ = 0;  // the batch a run's columns are captioned from
  bool ran_ = false;
};

}  // namespace his::statistics
