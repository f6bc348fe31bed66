#pragma once
// 出院病人次均费用报表 (TFrmZYSF_CYBRCJFYXX): each department's or attending
// doctor's discharges of a period against the same days a year earlier
// (SP_ZY_CYBRCJFYXX). The kept batch can be reopened with or without the
// growth threshold any number of times without a new run; a changed period,
// department or category forgets it.
#include <QString>

#include "reports/statistics/statistics_window.h"

namespace his::statistics {

class TFrmZYSF_CYBRCJFYXX : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TFrmZYSF_CYBRCJFYXX(Database& db, QWidget* parent = nullptr);
  ~TFrmZYSF_CYBRCJFYXX() override;

  // The previous calendar month before `today`.
  void SetPreviousMonth(const QDate& today);
  // Selects a batch into the grid (nothing while it is -1).
  void OpenBatch(qint64 batch);
  qint64 batchNumber() const { return batch_; }
  // The doctor's employee number sent ("-1" for a blank edit); nullopt for a
  // text chosen from no list.
  std::optional<QString> doctorNumber() const;
  bool byDoctor() const;
  // The subtitle of the print.
  QString Subtitle() const;
  // Whether a run only reopens the kept batch.
  bool reopening() const { return reopening_; }
  bool Run();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Forget();
  qint64 batch_ = -1;
  bool reopening_ = false;
};

}  // namespace his::statistics
