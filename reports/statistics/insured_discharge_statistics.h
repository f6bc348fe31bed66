#pragma once
// 医保出院病人结算统计表 (TFrmZYSF_YBCYBRJSTJB): the insured discharges of a
// period, by ward, patient, current department or insurance sub-centre, one
// tab each. A run (统计, a tab change, a hospital change) executes
// SP_ZY_YBCYBRJSTJ for the active tab only and keeps that tab's batch; the
// other tabs keep the rows of their own last run. The footers' averages and
// shares are the window's own, from the rows shown, and follow a filter.
#include <QString>
#include <array>

#include "reports/statistics/statistics_window.h"

namespace his::statistics {

class TFrmZYSF_YBCYBRJSTJB : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TFrmZYSF_YBCYBRJSTJB(Database& db, QWidget* parent = nullptr);
  ~TFrmZYSF_YBCYBRJSTJB() override;

  enum Tab { kWards, kPatients, kDepartments, kCentres, kTabCount };

  // The batch of each tab's last run (0 none) and the view code last sent.
  const std::array<qint64, kTabCount>& batches() const { return batches_; }
  const QString& lastView() const { return lastView_; }
  // The ward code sent ("-1" for a blank edit); nullopt when the text is no
  // ward chosen from the list.
  std::optional<QString> wardCode() const;

  // 统计(&U) for the active tab; false when refused or failed.
  bool Run();
  // The footer line of the grid shown: a summary tab's or the patients'.
  void SetSummaryFooters();
  void SetPatientFooters();
  // The position of the first column bound to a field, -1 when none.
  static int ColumnIndexOf(const GridModel& grid, const QString& field);
  // ZY_SFXSYBZFMX and ZY_YBWWCLZBSFXS on a tab's columns.
  void ApplyColumnSwitches(std::vector<GridColumnSpec>& columns) const;
  // The title and the period line of the prints.
  QString PrintTitle() const;
  QString PeriodText() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::array<qint64, kTabCount> batches_{};
  QString lastView_;
  bool fundColumns_ = false, materialShare_ = false;
};

}  // namespace his::statistics
