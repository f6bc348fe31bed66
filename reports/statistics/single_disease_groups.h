#pragma once
// 住院诊断单病种组统计报表 (TFrmZYSF_ZDDBZBBTJ): the settlements of a period
// by single-disease group, summed per ward, department, group, centre,
// working status, age and operation group on one tab (SP_ZY_ZDDBZHZB) and
// patient by patient on the other (SP_ZY_ZDDBZMXB). "统计" runs the active
// tab's procedure only; each tab keeps its own last batch.
#include <QString>
#include <array>

#include "reports/statistics/statistics_window.h"

namespace his::statistics {

class TFrmZYSF_ZDDBZBBTJ : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TFrmZYSF_ZDDBZBBTJ(Database& db, QWidget* parent = nullptr);
  ~TFrmZYSF_ZDDBZBBTJ() override;

  enum Tab { kSummary, kDetail, kTabCount };
  const std::array<qint64, kTabCount>& batches() const { return batches_; }
  // The codes sent: "0" for a blank edit, nullopt for a text chosen from no list.
  std::optional<QString> wardCode() const;
  std::optional<QString> departmentCode() const;
  // "统计": the active tab's procedure; false when refused or failed.
  bool RunActiveTab();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::array<qint64, kTabCount> batches_{};
};

}  // namespace his::statistics
