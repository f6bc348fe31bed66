#pragma once
// 住院收入汇总报表: the charges of a period totalled by invoice item, by
// first-level and by second-level accounting item, each on its own page with
// its own grid; "统计(&U)" fills the page shown, the prints take it.
#include <QWidget>
#include <array>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"
#include "report_framework/report_run_service.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimeEdit;

namespace his {
class TExpandComboBox;
}

namespace his::income {

class TfrmMZSF_MZSR00_BB : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmMZSF_MZSR00_BB(Database& db, QWidget* parent = nullptr);

  QLabel* Label2 = nullptr;
  QDateEdit *edFromDate = nullptr, *edToDate = nullptr;
  QTimeEdit *edFromTime = nullptr, *edToTime = nullptr;
  QComboBox* edYBZXMC = nullptr;
  TExpandComboBox* edYYJC00 = nullptr;
  QButtonGroup* amountPart = nullptr;  // RadioButton1, 2, 3, 5
  QPushButton *BtnQuery = nullptr, *BtnExit = nullptr, *BtnPrint = nullptr, *BtnTSDY = nullptr;
  QTabWidget* PageControl1 = nullptr;
  std::array<TDBGridEh*, 3> grids{};   // DBGrid1, DBGridEh1, DBGridEh2
  std::array<GridModel*, 3> results{};

  void BtnQueryClick();
  void BtnPrintClick();
  void BtnTSDYClick();
  // Whether the page has been run since the window opened.
  bool pageRan(int page) const { return ran_[size_t(page)]; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  report_framework::ReportPeriod period() const;
  QString branchText() const;
  QString suffix() const;
  void followResult();
  Database& db_;
  std::array<bool, 3> ran_{};
  bool shown_ = false;
};

}  // namespace his::income
