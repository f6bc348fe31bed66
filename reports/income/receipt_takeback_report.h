#pragma once
// The receipts that were taken back, replaced or voided:
//   住院票据回收明细报表 (TfrmZYSF_ZYPJHS_RBB000)  each receipt taken back in
//     a period beside the one that replaced it
//   票据作废明细报表 (TfrmZYSF_PJZFMX_BB)  voided deposit payments and voided
//     receipts of a period; the mode "5" calls it 发票作废日报表
//   票据作废操作日志查询 (TFrmZYSF_PJZFCZCX)  the papers of voided receipt
//     numbers, newest first
#include <QWidget>

#include "report_framework/report_window.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace his {
class GridModel;
class TDBGridEh;
class TExpandComboBox;
class TInputEditBDE;
}  // namespace his

namespace his::income {

report_framework::ReportSpec ReceiptTakeBacksSpec();
report_framework::TfrmReportWindow* NewReceiptTakeBacks(Database& db);

report_framework::ReportSpec VoidedReceiptsSpec();
report_framework::TfrmReportWindow* NewVoidedReceipts(Database& db);

class TfrmZYSF_PJZFMX_BB {
 public:
  // The mode word, kept for the window's life: "5" the invoice voids' day report.
  static void SetMode(report_framework::TfrmReportWindow& w, const QString& mode);
  // The status line of the listed rows: their total, and with the kind
  // "门诊预交金票据" its cash, bank-card and electronic-wallet parts.
  static QString TotalsLine(const report_framework::TfrmReportWindow& w);
};

class TFrmZYSF_PJZFCZCX : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmZYSF_PJZFCZCX(Database& db, QWidget* parent = nullptr);

  TExpandComboBox* edPJLXMC = nullptr;
  QLineEdit* edtPJXH = nullptr;
  TInputEditBDE* edCZY000 = nullptr;
  QCheckBox* chk_czrq = nullptr;
  QDateEdit *dtp_from = nullptr, *dtp_end = nullptr;
  QPushButton *BtnQuery = nullptr, *BtnExit = nullptr;
  TDBGridEh* DBGrid1 = nullptr;
  GridModel* Result = nullptr;

  void FormShow();
  void BtnQueryClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Database& db_;
  bool shown_ = false;
};

}  // namespace his::income
