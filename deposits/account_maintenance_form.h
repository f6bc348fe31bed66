#pragma once
// TfrmMZSF_MZBRZH_EDIT00 "住院病人账户维护": one patient's deposit account of a
// chosen category; the cashier freezes or frees it, changes its alarm and stop
// limits, or closes it and pays its balances back. TfrmZYSF_YJJTK0_EDIT00
// "退还病人预交金" asks for each balance's refund receipt number before
// anything is written; the refunds and the account are then written in one
// transaction and the receipts printed after the commit.
#include <QDialog>
#include <QStringList>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/widgets/base_forms.h"
#include "deposits/account_maintenance_service.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace his::deposits {

class TfrmZYSF_YJJTK0_EDIT00 : public QDialog {
  Q_OBJECT
 public:
  // amountLabel "现金余额:" or "转账余额:". The receipt number proposed is
  // the operator's current refund receipt number, or the one after the
  // serial a refund of the same save already took.
  TfrmZYSF_YJJTK0_EDIT00(Database& db, const QString& amountLabel, const Money& amount, const QString& taken = {},
                         QWidget* parent = nullptr);

  QString receiptNo() const;

  QLabel* lbJEMC00;
  QLineEdit* edYE0000;
  QLineEdit* edYJJPJH;
  QPushButton* btnTK;
  QPushButton* btnCancel;

 public slots:
  void btnTKClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class TfrmMZSF_MZBRZH_EDIT00 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmMZSF_MZBRZH_EDIT00(QWidget* parent = nullptr);

  void setDatabase(Database* db) { db_ = db; }
  void FindPatient();
  void LoadAccount();
  void ClearPatient();
  // False when a check refused, a dialog was cancelled or the save failed.
  bool SaveAccount();

  QLineEdit* edICKH00;
  QPushButton* BitBtn1;  // 读卡(&R)
  QLineEdit* edICKMM0;
  QLineEdit* edMRN000_1;
  QComboBox* EcombBQ;
  QLineEdit* EdtCH;
  QPushButton* BtnConfirm;  // 查询(&U)
  QLineEdit *edBRXM00, *edBRXB00, *edBRCSRQ, *edFBMC00, *edMRN000, *edBRZJLX, *edBRZJBH;
  QComboBox* edJFLBMC;
  QComboBox* edSFDJ00;
  QLineEdit *edXJYE00, *edZZYE00, *edBJJE00, *edTYJE00, *edYXQFJE;
  QCheckBox* CheckBox1;
  QPushButton* btnOK;
  QPushButton* BtnCancel;

 public slots:
  void BtnConfirmClick() { FindPatient(); }
  void BitBtn1Click();
  void btnOKClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database() const;
  AccountSearch search() const;
  void refusePassword();

  Database* db_ = nullptr;
  AccountPatient patient_;
  MaintainedAccount account_;
  QStringList categories_;
};

}  // namespace his::deposits
