#pragma once
// 医保病人结算报表 (TfrmZYSF_YBBRJS_RBB000): the insured settlements of a
// period by settlement time or by the insurer's discharge time. One run
// executes the four report procedures (SP_ZY_YBBRJS_BB0000, _JSTJ00,
// _DBZTJB, _TSBZTJB) in one transaction: all four batches, or none and the
// previous run's kept. The eleven tabs read the kept batches as they are
// shown ("其中:工伤生育汇总" the settlements themselves); a changed period
// empties them all; the batches go at the next run and when the window closes.
//
// 医保病人结算报表(分类) (TFrmZYSF_YBBRJS_RBBNEW): the classed report of one
// procedure (SP_ZY_YBBRJS_BB0NEW) whose four tabs are all filled by a run,
// and only after it succeeded.
#include <QString>
#include <array>
#include <utility>
#include <vector>

#include "reports/statistics/statistics_window.h"

class QCheckBox;

namespace his::statistics {

class TfrmZYSF_YBBRJS_RBB000 : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YBBRJS_RBB000(Database& db, QWidget* parent = nullptr);
  ~TfrmZYSF_YBBRJS_RBB000() override;

  // The tabs in order.
  enum Tab {
    kCashiers, kDetail, kWards, kSettlements, kCentres, kDepartments, kInjuryMaternity, kSingleSummary,
    kSingleDetail, kSpecialSummary, kSpecialDetail, kTabCount
  };

  // The four batches of the last whole run (0 before the first).
  const std::array<qint64, 4>& batches() const { return batches_; }
  // The period kind's suffix: empty until "按出院日期" was clicked once.
  const QString& periodSuffix() const { return suffix_; }

  void FillCentreList();
  void FillPatientClassList();
  // The detail footer under 住院号: the distinct patients among the rows shown.
  void CountDetailPatients();
  void ChkSFSJRQClick();
  void BtnFilterClick();
  // "统计(&U)": the four procedures in one transaction; false when refused.
  bool Run();

  // The texts the procedures receive.
  QString centreText() const;   // as shown
  QString classValue() const;   // "-1" all
  QString wardName() const;     // "所有病区" for a blank one
  QString branchValue() const;  // "0" all
  int injury() const;
  bool mainCentre() const;
  bool excludeCategories() const;
  bool deductMeals() const;
  bool byDischarge() const;
  // B and C of the print titles.
  QString BranchTitle() const;
  QString CentreTitle() const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void DeleteBatches();
  std::vector<std::pair<const char*, qint64>> keptBatches() const;
  std::array<qint64, 4> batches_{};
  QString suffix_;
};

class TFrmZYSF_YBBRJS_RBBNEW : public TfrmStatisticsWindow {
  Q_OBJECT
 public:
  explicit TFrmZYSF_YBBRJS_RBBNEW(Database& db, QWidget* parent = nullptr);
  ~TFrmZYSF_YBBRJS_RBBNEW() override;

  enum Tab { kCashiers, kDetail, kCentres, kOutOfArea, kTabCount };
  qint64 batchNumber() const { return batch_; }
  const QString& periodSuffix() const { return suffix_; }
  // "0" all, "1" employees, "2" residents, "3" rural.
  QString classValue() const;
  // "统计(&U)": the procedure; false when refused (the lists stay).
  bool Run();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  qint64 batch_ = 0;
  QString suffix_;
};

}  // namespace his::statistics
