#pragma once
// TfrmZYSF_PJ0000_JH0000 "住院票据使用稽核": the papers the cashiers used in a
// period, coloured by what became of them; a paper's document shown again
// as an audit copy, its settlement and the bill of its settlement chain;
// hand-in slips marked audited or not; filter, title sort, the list and the
// grid printer.
#include <QString>
#include <QWidget>
#include <functional>

#include "core/db/database.h"
#include "printing/deposit_receipt.h"
#include "report_framework/receipt_audit_service.h"

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QTimeEdit;

namespace his {
class GridModel;
class TDBGridEh;
class TDbGridEhFilter;
class TExpandComboBox;
class TInputEditBDE;
}  // namespace his

namespace his::report_framework {

// The documents shown again; by default the printing subsystem's routines
// on the session's settings. Tests catch what would be shown.
struct PaperPrinters {
  std::function<void(qint64 settlement, qint64 paper, const QString& numberText)> previewInvoice;
  std::function<void(qint64 settlement, qint64 paper, const QString& serial, const QString& mark, int mode)> printSplit;
  std::function<void(const QString& serialText, qint64 settlement)> printPublicExpense;
  std::function<void(bool refund, const printing::DepositReceiptTexts& texts)> depositReceipt;
  std::function<void(qint64 settlement)> billDetail;
  // The rural cooperative's data file of a settlement, told to the cashier
  // as it goes; throws DbError.
  std::function<void(qint64 patient, qint64 stay, qint64 settlement)> writeHZYLDataFile;
};
PaperPrinters& AuditPaperPrinters();

class TfrmZYSF_PJ0000_JH0000 : public QWidget {
  Q_OBJECT
 public:
  explicit TfrmZYSF_PJ0000_JH0000(Database& db, QWidget* parent = nullptr);

  QDateEdit *edFromDate = nullptr, *edToDate = nullptr;
  QTimeEdit *edFromTime = nullptr, *edToTime = nullptr;
  QComboBox *edPLMC00 = nullptr, *edPJZTMC = nullptr;
  TExpandComboBox* edYYJC00 = nullptr;
  TInputEditBDE* edCZYXM0 = nullptr;
  QPushButton *BtnQuery = nullptr, *BtnPrint = nullptr, *BtnDetail = nullptr, *BtnBill = nullptr, *BtnTSDY = nullptr,
              *BtnExit = nullptr;
  TDBGridEh* DBGridEh1 = nullptr;
  GridModel* Result = nullptr;
  TDbGridEhFilter* Filter = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction *N_JZXX = nullptr, *N_QDMX = nullptr, *N_Filter = nullptr, *N_Refresh = nullptr, *N_Audit = nullptr,
          *N_Cancel = nullptr, *N_HZYL = nullptr;
  QLabel* StatusBar1 = nullptr;

  void FormShow();
  void BtnQueryClick();
  void BtnDetailClick();
  void ShowSettlementClick();
  void BtnBillClick();
  void AuditClick(bool audited);
  void HZYLClick();
  void BtnPrintClick();
  void BtnTSDYClick();
  void PopupMenuOpening();  // 审核 and 取消审核 follow the row's mark
  PaperRow CurrentPaper() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setButtons(bool on);
  Database& db_;
  bool shown_ = false;
  QString sql_;
  Binds binds_;
};

}  // namespace his::report_framework
