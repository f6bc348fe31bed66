#pragma once
// TfrmMZSF_MZYJJ0_Reg000 "住院预交金收款登记": the cashier's desk for inpatient
// deposits. It finds a stay in hospital by card, inpatient number, bed or
// ward, shows the patient and the deposit account, and collects ("收预交金")
// or refunds ("退预交金") a deposit by any method the operator may take; the
// payment, its receipt number and the account's new balances commit together,
// then the receipt prints and the form closes.
#include <QPointer>
#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/widgets/base_forms.h"
#include "deposits/account_service.h"
#include "deposits/deposit_receipt_seam.h"
#include "insurance/devices/bank_pos_record.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace his {
class TExpandComboBox;
}

namespace his::deposits {

class TfrmMZSF_MZYJJ0_Reg000 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmMZSF_MZYJJ0_Reg000(QWidget* parent = nullptr);
  ~TfrmMZSF_MZYJJ0_Reg000() override;

  // Called before the form is shown.
  void SetMode(const QString& mode);
  void SetPOSMode(const QString& word) { posMode_ = word; }
  void SetPresetZYH(const QString& stayNo) { presetStayNo_ = stayNo; }

  void LoadPatient();
  void ClearPatient();
  void FillWardList();
  void ShowAccountState();
  void ShowInsuranceBalance(qint64 patientId);
  void ShowPendingCharges();
  QString GetReceiptNo(const QString& mode);
  void RefreshBalances(qint64 patientId);

  // The connection the desk works on; the session's by default.
  void setDatabase(Database* db) { db_ = db; }
  void setReceiptPrinter(DepositReceiptPrinter printer) { printer_ = std::move(printer); }

  // Bank-card panel.
  void SetupPOSPanel();
  void RunPOSTransaction(const QString& type);
  bool SavePOSLedger(const QString& type);
  QString WritePOSLog(const QString& type);
  // What the terminal amount dialog gave: the request's amount (cents), MIS
  // serial, original serial or date, and reference; nothing when cancelled.
  struct POSDialogValues {
    QString amount, mis, prior, reference;
  };
  using POSDialog = std::function<std::optional<POSDialogValues>(const QString& type)>;
  void setPOSDialog(POSDialog dialog) { posDialog_ = std::move(dialog); }
  const insurance::POSRecord& posRecord() const { return posRecord_; }

  // Form state the callers and tests read.
  qint64 patientId() const { return patientId_; }
  qint64 stayId() const { return stayId_; }
  QString accountState() const { return accountState_; }
  int savedCount() const { return savedCount_; }
  // The field the form last put the focus on.
  QWidget* focusRequest() const { return focusRequest_; }

  // Search
  QLineEdit* edICKH00;
  QPushButton* BitBtn1;  // 读卡(&R)
  QLabel* lblICKMM0;
  QLineEdit* edICKMM0;
  QLineEdit* edMRN000_1;
  QLineEdit* edCH0000;
  TExpandComboBox* edBQMC;
  QPushButton* BtnConfirm;
  // Patient
  QLineEdit *edBRXM00, *edBRXB00, *edBRCSRQ, *edBRFBMC, *edYBMC00, *edMRN000, *edBRZJLX, *edBRZJBH, *edBQMC00,
      *edCWH000, *edRYRQ00;
  // Account and payment
  QComboBox* edJFLBMC;
  QComboBox* edBRZFFS;
  QComboBox* edKHYH00;
  QComboBox* edZZDW00;
  QLabel* lblZPHM00;
  QLineEdit* edZPHM00;
  QLineEdit *edXJYE00, *edZZYE00, *edBJJE00, *edTYJE00, *edYXQFJE, *edKYJE00, *edYBYJSHYE, *edCZLX00;
  QLabel* Lbzhzt;
  QLabel* LblFYTSXX;
  QLabel *lblJFLBMC, *lblBRZFFS, *lblYJJE00;
  // Pending charges
  QCheckBox* ckWJZ;
  QGroupBox* plWJZ;
  QLineEdit *edCFJE00, *edYJDJE0, *E_CY;
  QPushButton* BtnStat;  // 交款信息
  QPushButton* Btdjmx;   // 待记账明细
  // Saving
  QLineEdit* edYJJE00;
  QLineEdit* edYJJPJH;
  QPushButton* btnOK;
  QPushButton* BtnCancel;
  // Bank-card panel
  QGroupBox* Panel_POS;
  QPushButton *bt_pos_qd, *bt_pos_xf, *bt_pos_cdy, *bt_pos_cx, *bt_pos_cye, *bt_pos_js, *Bt_YHKBJ, *bt_jycx;

 public slots:
  void BtnConfirmClick();
  void BitBtn1Click();
  void btnOKClick();
  void BtnStatClick();
  void BtdjmxClick();
  void ckWJZClick();
  void edICKH00Change();
  void edCH0000Change();
  void edBQMCChange();
  void edBRZFFSChange();
  void edJFLBMCChange();
  void edYJJE00Exit();
  void bt_pos_qdClick() { RunPOSTransaction("05"); }
  void bt_pos_xfClick() { RunPOSTransaction(refunding() ? "02" : "00"); }
  void bt_pos_cdyClick() { RunPOSTransaction("04"); }
  void bt_pos_cxClick() { RunPOSTransaction("01"); }
  void bt_pos_cyeClick() { RunPOSTransaction("03"); }
  void bt_pos_jsClick() { RunPOSTransaction("06"); }
  void Bt_YHKBJClick();
  void bt_jycxClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void FormKeyDown(int& key, Qt::KeyboardModifiers modifiers) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database() const;
  bool SaveDeposit();
  void PrintDepositReceipt(const QString& amount, const Money& balance);
  void PrintRefundReceipt(const QString& amount, const Money& balance);
  void focusOn(QWidget* w);
  void showAccount(const AccountView& a);
  void resetSearchFocus();
  bool refunding() const { return operation_ == "1"; }
  void openPicker();

  Database* db_ = nullptr;
  DepositReceiptPrinter printer_;
  QString mode_;
  QString operation_ = "0";
  QString posMode_;
  QString presetStayNo_;
  qint64 patientId_ = 0;
  qint64 stayId_ = 0;
  QString stayNo_;
  QString insuranceName_, feeCategory_;
  QString accountState_ = "0";
  Money insurerSettled_, insurerPaid_;
  bool cardRead_ = false;
  QString summarySwitch_ = "N";
  QString identMode_ = "0";
  qint64 pendingBatch_ = 0;
  Money pendingExtraFee_;
  int savedCount_ = 0;
  qint64 lastPaperId_ = 0;
  bool filling_ = false;
  QPointer<QWidget> focusRequest_;
  insurance::POSRecord posRecord_;
  QString counterNo_;
  POSDialog posDialog_;
};

}  // namespace his::deposits
