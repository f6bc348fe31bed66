#pragma once
// TfrmZYSF_YLXM00_JH0000 "住院收费项目稽核": the charge items of a period
// summed per item and reduction mark on one page and line by line on the
// other, by ward and operator, printed as lists or through the grid printer.
// TfrmZYSF_FYYHTJ "住院费用变动情况稽核": the changes made to charges after
// entry, by kind of change, on the report window shape. They only read.
#include <QWidget>

#include "core/db/database.h"
#include "report_framework/report_window.h"

class QComboBox;
class QDateEdit;
class QPushButton;
class QTabWidget;
class QTimeEdit;

namespace his {
class GridModel;
class TDBGridEh;
class TDBgridEhAgent;
class TDbGridEhFilter;
class TInputEditBDE;
}  // namespace his

namespace his::report_framework {

class TfrmZYSF_YLXM00_JH0000 : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YLXM00_JH0000(Database& db, QWidget* parent = nullptr);

  QDateEdit *edFromDate = nullptr, *edToDate = nullptr;
  QTimeEdit *edFromTime = nullptr, *edToTime = nullptr;
  QComboBox* edBQMC00 = nullptr;
  TInputEditBDE* edCZYXM0 = nullptr;
  QPushButton *BtnQuery = nullptr, *BtnPrint = nullptr, *BtnTSDY = nullptr, *btnShow = nullptr, *BtnExit = nullptr;
  QTabWidget* PageControl1 = nullptr;
  TDBGridEh *DBGridEh1 = nullptr, *DBGridEh2 = nullptr;  // summary, detail
  GridModel *Summary = nullptr, *Detail = nullptr;
  TDbGridEhFilter* DetailFilter = nullptr;
  TDBgridEhAgent* Agent = nullptr;

  void FormShow();
  void BtnQueryClick();
  void BtnPrintClick();
  void BtnTSDYClick();
  void btnShowClick();
  TDBGridEh* FrontGrid() const;
  QString PeriodText() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setButtons(bool on);
  Database& db_;
  bool shown_ = false;
};

ReportSpec ChargeChangeAuditSpec();
TfrmReportWindow* NewChargeChangeAudit(Database& db);

}  // namespace his::report_framework
