#pragma once
// 病人流动统计 (TfrmBq_Brldtj): each ward's or department's patient flow for
// a day ("日统计(&T)") or a period ("区间统计(&Q)"), of every stay, the
// ordinary ones (SP_ZY_BQ_BRLDTJ) or the temporary ones (SP_ZY_ZY_BRLDTJ).
// A run reads only the page shown; the other page is empty until its own.
#include <QString>
#include <array>

#include "reports/statistics/statistics_window.h"

namespace his::statistics {

class TfrmBq_Brldtj : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TfrmBq_Brldtj(Database& db, QWidget* parent = nullptr);
  ~TfrmBq_Brldtj() override;

  enum Page { kDay, kPeriod };
  // False, said, when the period runs backwards.
  bool CheckPeriod();
  // "0" by ward, "1" by department (and by ward and department).
  QString groupingCode() const;
  bool byWardAndDepartment() const;
  // The procedure the kind chosen runs.
  QString procedure() const;
  qint64 pageBatch(int page) const { return batches_[size_t(page)]; }
  // The branch as the procedure gets it.
  QString branchValue() const;
  bool Run();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Retitle(std::vector<GridColumnSpec>& columns) const;
  std::array<qint64, 2> batches_{};
  friend StatisticsSpec flowSpec(TfrmBq_Brldtj* self);
};

}  // namespace his::statistics
