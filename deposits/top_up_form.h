#pragma once
// TFrmZYSF_YJJBJ0 "住院预交金补交登记": the deposit a settlement takes when the
// patient's deposits fall short. The settlement gives the four amounts it
// computed (SetHJJE, SetYBZF, SetGRZF, SetYBJJE), the inpatient number
// (LoadByZYH) and shows the form modally. "交款(&Q)" posts one deposit into
// the settlement's open work and closes with OK; the settlement takes the
// payment's document into the deposits it books, commits it with the
// settlement and prints the receipt (Receipt) only after that commit, so a
// rolled-back settlement never hands out the receipt's serial. Cancel closes
// without posting; the settlement then rolls back.
#include <QDialog>
#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"
#include "deposits/deposit_receipt_seam.h"
#include "deposits/top_up_service.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace his::deposits {

class TFrmZYSF_YJJBJ0 : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmZYSF_YJJBJ0(QWidget* parent = nullptr);

  void SetHJJE(const QString& v) { hjje_ = v; }
  void SetYBZF(const QString& v) { ybzf_ = v; }
  void SetGRZF(const QString& v) { grzf_ = v; }
  void SetYBJJE(const QString& v) { ybjje_ = v; }
  void LoadByZYH(const QString& inpatientNo);

  void LoadPatient(const QString& inpatientNo);
  void ClearPatient();
  void ShowReceiptNo();
  // True when the deposit was posted (the form then closes with OK).
  bool SaveTopUp();
  void btnOKClick();

  // The connection the form works on; the session's by default.
  void setDatabase(Database* db) { db_ = db; }
  // Collect only: "交款(&Q)" checks the top-up and closes with OK without
  // posting it; the caller posts Entry() with its own work.
  void SetCollectOnly(bool on) { collectOnly_ = on; }
  const TopUpEntry& Entry() const { return entry_; }

  // After OK: the posted payment's document and receipt paper, and the
  // receipt to print once the settlement has committed.
  qint64 Document() const { return document_; }
  qint64 PaperId() const { return paperId_; }
  const DepositReceipt& Receipt() const { return receipt_; }

  QLineEdit *edBRXM00, *edBRXB00, *edBRCSRQ, *edBRFBMC, *edMRN000, *edBRZJBH, *edBRZJLX;
  QComboBox *edJFLBMC, *edBRZFFS;
  QLineEdit *edZPHM00, *edKHYH00, *edZZDW00;
  QLineEdit* edYJJE00;
  QLineEdit *edXJYE00, *edZZYE00, *edBJJE00, *edTYJE00, *edYXQFJE, *edKYJE00;
  QLineEdit *EDHJJE00, *EDYBZF00, *EDGRZF00, *EDYBJJE0;
  QLineEdit* edYJJPJH;
  QPushButton *btnOK, *BtnCancel;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database();
  void edYJJE00Change();
  void edJFLBMCChange();
  QString CurrentSerial();

  Database* db_ = nullptr;
  QString inpatientNo_, operation_ = QStringLiteral("0");
  QString hjje_, ybzf_, grzf_, ybjje_;
  qint64 patientId_ = 0, stayId_ = 0, document_ = 0, paperId_ = 0;
  DepositReceipt receipt_;
  bool collectOnly_ = false;
  TopUpEntry entry_;
};

}  // namespace his::deposits
