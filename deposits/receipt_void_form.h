#pragma once
// TfrmZYSF_YJJ000_TSCL00 "住院预交金作废登记": cancels a deposit receipt
// issued in error. The cashier who took the payment finds it among the
// unsettled deposit payments and presses "作废该预交金信息(&F)"; after the
// approver's code, the checks, a confirmation and the reason prompt the
// payment is voided: the account gives back what it counted, the paper is
// voided, nothing is paid out or printed (the patient hands the receipt back).
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "deposits/payment_search_form.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::deposits {

class TfrmZYSF_YJJ000_TSCL00 : public PaymentSearchForm {
  Q_OBJECT
 public:
  explicit TfrmZYSF_YJJ000_TSCL00(QWidget* parent = nullptr);

  void LoadPayments();

  QDateEdit* edFromDate;
  QDateEdit* edToDate;
  QLineEdit* edICKH00;
  QPushButton* BitBtn1;  // 读卡(&R)
  QLineEdit* edXM0000;
  QLineEdit* edMRN000;
  QLineEdit* edTOMRN;
  QLineEdit* edSFY000;
  QComboBox* EcombBQ;
  QLineEdit* EdtCH;
  QPushButton* BitBtn2;  // 查询(&U)
  QTableWidget* DBGridEh1;
  QLabel* lblFooter;
  QPushButton* BtnZFYJJ;
  QPushButton* BitBtn3;  // 退出(&X)

 public slots:
  void BitBtn1Click();
  void BitBtn2Click();
  void BtnZFYJJClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace his::deposits
