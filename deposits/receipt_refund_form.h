#pragma once
// TfrmZYSF_YJJTK0_REG000 "住院预交金退款登记": gives back the whole amount of
// one inpatient deposit receipt that no settlement has consumed. The cashier
// finds the patient's refundable receipts, picks one and presses
// "退还该收据的全部金额(&Q)"; after the approver's code, a confirmation and
// the reason prompt the refund is booked on a deposit-refund receipt, the
// receipt prints and the form closes.
//
// A bank-card receipt may go back to the card on the bank terminal. The
// database refund then runs first and stays open while the terminal
// refunds, its ledger row is written and booked; one commit follows the
// terminal's yes, a no rolls everything back. So no money leaves on the
// card while a local step can still refuse.
#include <QPointer>
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"
#include "deposits/payment_search_form.h"
#include "deposits/terminal_ledger_service.h"
#include "insurance/devices/bank_pos_record.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::deposits {

class TfrmMZSF_MZYJJ0_Reg000;

class TfrmZYSF_YJJTK0_REG000 : public PaymentSearchForm {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YJJTK0_REG000(QWidget* parent = nullptr);
  ~TfrmZYSF_YJJTK0_REG000() override;

  void ShowRefundReceiptNo();
  void TakeStayDates();
  void LoadReceipts();
  void RefundReceipt();
  // The terminal side.
  void SetupTerminalButtons();
  QString CheckCashRefundLock(const QString& method, const QString& reference, const Money& amount, qint64 patientId);
  QString FindPayingSale(const QString& reference);
  Money GetCashBalance(qint64 patientId);
  void RunTerminal(const QString& type);
  bool SaveTerminalLedger(const QString& type);
  QString WriteTerminalLog(const QString& type);

  const insurance::POSRecord& posRecord() const { return posRecord_; }
  // The deposit desk the partial refund opened last.
  TfrmMZSF_MZYJJ0_Reg000* partialRefundDesk() const { return partialDesk_; }

  QLineEdit* edICKH00;
  QPushButton* BitBtn1;  // 读卡(&R)
  QLineEdit* edICKMM0;
  QLineEdit* edMRN000;
  QDateEdit* edFromDate;
  QDateEdit* edToDate;
  QLineEdit* edSFY000;
  QComboBox* edBQMC00;
  QLineEdit* EdtCH;
  QPushButton* BitBtn2;  // 查询(&U)
  QTableWidget* DBGridEh1;
  QLabel* lblFooter;
  QLineEdit* edYJJPJH;
  QCheckBox* CkSFXJTK;
  QPushButton* btnOK;
  QPushButton* bt_pos_qd;
  QPushButton* bt_pos_js;
  QPushButton* Bt_yjjbftk;
  QPushButton* BtnExit;

 public slots:
  void BitBtn1Click();
  void BitBtn2Click();
  void btnOKClick();
  void srcGetBRYJJ0DataChange();
  void bt_pos_qdClick() { RunTerminal("05"); }
  void bt_pos_jsClick() { RunTerminal("06"); }
  void Bt_yjjbftkClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void edMRN000Exit();
  bool RefundOnTerminal(const QVariantMap& row);
  LedgerOwner ledgerOwner(const QVariantMap& row) const;
  void printRefund(const QVariantMap& row, qint64 document);
  bool terminalOn() const;

  bool stayDatesTaken_ = false;
  QString identMode_ = "0";
  QString counterNo_;
  insurance::POSRecord posRecord_;
  std::optional<PayingSale> sale_;
  QString refundReference_;
  QPointer<TfrmMZSF_MZYJJ0_Reg000> partialDesk_;
};

}  // namespace his::deposits
