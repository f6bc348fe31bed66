#pragma once
// TfrmZYSF_RYDJ00_Cancel "取消入院登记" (menu "取消病人入院登记",
// Action_ZY_QXRY00): lists the admissions the desk registered that no ward
// has received yet, by inpatient number, patient card or ward, shows the
// chosen patient's account balances and cancels the admission: the stay
// becomes "9", its deposits are refunded on a refund receipt of the
// cashier's stock, and an insured stay's registration is cancelled with the
// insurer before anything is committed. A child window that frees itself.
#include <QDateTime>
#include <functional>
#include <memory>

#include "core/db/database.h"
#include "core/widgets/base_forms.h"
#include "patients/admission_cancel_service.h"
#include "patients/record_grid.h"
#include "printing/deposit_receipt.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace his {
class TDBGridEh;
}

namespace his::patients {

class TfrmZYSF_RYDJ00_Cancel : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_RYDJ00_Cancel(QWidget* parent = nullptr);

  // The connection used; the session's by default.
  void setDatabase(Database* db) { db_ = db; }
  // The patient-card read of "读卡(&R)"; the session's reader by default.
  void setCardReader(std::function<QString()> reader) { cardReader_ = std::move(reader); }
  // The insurer an insured stay's cancellation goes to; the session's
  // exchange by default.
  void setInsurer(std::function<std::shared_ptr<InsuranceRegistrar>(Database&)> make) { insurer_ = std::move(make); }
  // The refund receipt's print; PrintYJJRefundReceipt by default.
  void setReceiptPrinter(std::function<void(Database&, const printing::DepositReceiptTexts&)> print) {
    printReceipt_ = std::move(print);
  }

  void BtnRefreshClick();
  void SpeedButton1Click();
  void SearchPatients();
  void btnOKClick();
  // The cancel of the current row; true when it committed.
  bool CancelAdmission();
  int RowCount() const { return model_->rowCount(); }
  void SelectRow(int row);
  const AdmissionCancelOutcome& LastOutcome() const { return last_; }

  QLineEdit* edZYH000 = nullptr;
  QLineEdit* edICKH00 = nullptr;
  QPushButton* SpeedButton1 = nullptr;
  QComboBox* edBQMC00 = nullptr;
  QPushButton* BtnRefresh = nullptr;
  TDBGridEh* DBGrid1 = nullptr;
  QComboBox* edZHMC00 = nullptr;
  QLineEdit* edXJYE00 = nullptr;
  QLineEdit* edZZYE00 = nullptr;
  QLineEdit* edZYE000 = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* BtnExit = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database() const;
  int currentRow() const;
  QVariant Value(const char* column) const;
  void srcGetCYBRXXDataChange();
  void LoadAccount();
  void edZHMC00Change();
  void ResetAccount();

  Database* db_ = nullptr;
  std::function<QString()> cardReader_;
  std::function<std::shared_ptr<InsuranceRegistrar>(Database&)> insurer_;
  std::function<void(Database&, const printing::DepositReceiptTexts&)> printReceipt_;
  RecordListModel* model_ = nullptr;
  QList<AccountBalance> accounts_;
  AdmissionCancelOutcome last_;
  bool shownOnce_ = false;
};

}  // namespace his::patients
