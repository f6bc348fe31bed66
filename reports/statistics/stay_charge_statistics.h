#pragma once
// 住院病人费用统计 (TfrmZYSF_ZYBRFY_TJ0000): a period's stays, one row each
// with its charges over the invoice items or the accounting items of the
// statistics, the item total, the drug share, the ward, departments, doctor,
// insurance category and days, after a total row; by charge time, at one
// moment in hospital or by discharge; optionally only the patients operated
// on in the period, with their operation. A double click on an item cell
// shows the lines behind it, as the run that made the row counted them.
#include <QString>

#include "reports/statistics/statistics_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace his::statistics {

class TfrmZYSF_ZYBRFY_TJ0000 : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ZYBRFY_TJ0000(Database& db, QWidget* parent = nullptr);

  // The ward the last run named (0: all, or a name no ward has) and the
  // category part of the titles.
  qint64 SelectedWardId = 0;
  QString CategoryTitle;

  // What the last run was asked: its basis, period and choices, which the
  // rows, the drill-down and the column set-up follow.
  struct RunBasis {
    QString timeBasis = QStringLiteral("Y");  // "Y" charge time, "N" in hospital, "M" discharge
    bool byAccountingItem = true;
    bool surgery = false;
    bool byOrderingWard = false;
    QString fromDay, fromTime, toDay, toTime;  // "yyyyMMdd", "HH:mm:ss"
  };
  const RunBasis& LastRun() const { return run_; }

  QString GetFPXMCaption(Database& db, const QString& digits) const;
  QString GetHSXMCaption(Database& db, const QString& digits) const;
  // The count footer after a run: "合计记录数:" and the patients counted.
  void SetCountFooter();
  // A double click or Enter on a cell.
  void ShowItemDetail();
  // The time basis's effect on the other choices.
  void TimeBasisChanged();
  // A row's colours: red a discharged stay, aqua an insured one (not in the
  // surgery list), none the total row.
  report_framework::RowColours RowColoursOf(const GridModel& m, int row) const;

  QLabel *Label1 = nullptr, *Label5 = nullptr;
  QRadioButton *rbJZSJ = nullptr, *rbZYSJ = nullptr, *rbCYSJ = nullptr, *rbKDBQ00 = nullptr, *rbDQBQ00 = nullptr;
  QComboBox *edBQMC00 = nullptr, *edFBMC00 = nullptr;
  QLineEdit *EdtCH = nullptr, *edZYH000 = nullptr;
  QRadioButton *CKTotal = nullptr, *ckZY = nullptr, *ckCY = nullptr, *RBRYRQ = nullptr, *RBTJRQ = nullptr;
  QRadioButton *ckFPXM = nullptr, *ckHSXM = nullptr;
  QCheckBox* CKSS = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static StatisticsSpec Declaration(TfrmZYSF_ZYBRFY_TJ0000* self);
  bool PrepareRun();
  QString BedText() const;
  RunBasis run_;
  QString bed_;  // the bed the run's select binds, empty: none
  bool presentOccupant_ = false;
};

}  // namespace his::statistics
