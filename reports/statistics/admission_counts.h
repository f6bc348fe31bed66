#pragma once
// 病人出入院次数统计 (TfrmZYSF_BQBRRCY_BB0000): the admissions or discharges
// of each day of a period per ward, or per department under ZY_CRYTJSFAKS
// "Y" (chosen each time the window is shown), for insured patients, the
// others or both (SP_ZY_RCYCS0_RBB000, _KS).
#include <QString>

#include "reports/statistics/statistics_window.h"

namespace his::statistics {

class TfrmZYSF_BQBRRCY_BB0000 : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TfrmZYSF_BQBRRCY_BB0000(Database& db, QWidget* parent = nullptr);
  ~TfrmZYSF_BQBRRCY_BB0000() override;

  // The mode of this showing.
  bool byDepartment() const { return byDepartment_; }
  // "0" every stay, "1" the insured, "2" the others.
  QString patientKind() const;
  bool discharges() const;
  // The ward's or department's name sent, "0" for a blank one.
  QString unitText() const;
  // The list print's title.
  QString PrintTitle() const;
  // The caption of a GHKS column of the last run: its ward's or
  // department's name, empty without a map row.
  QString ColumnCaption(const QString& field) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillUnits();
  bool byDepartment_ = false;
};

}  // namespace his::statistics
