#pragma once
// TfrmZYSF_BRRYDJ "病人入院登记" / "预约入院登记": the admission of a patient the
// hospital knows. The patient finder creates it, hands over the admission
// request and the mode, and loads the patient; the desk proposes the
// inpatient and record numbers from his last stay or the counters, takes the
// first deposit and, for an insured patient, the card swipe, and admits him
// in one transaction (RegisterAdmission). Numbers it drew and did not use go
// back when it closes.
#include <QPointer>
#include <QString>
#include <functional>

#include "core/db/database.h"
#include "core/widgets/base_forms.h"
#include "patients/admission_service.h"
#include "patients/known_admission_service.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace his {
class TInputEditBDE;
}

namespace his::patients {

class AddressPicker;
class DeskKeys;
class DiagnosisPicker;

// What the desk prints after the commit, in the deposit receipt's order.
struct KnownDepositReceipt {
  QString payMethod, name, recordNo, inpatientNo, balance, receiptSerial, receiptId;
  QString chequeNo, bank, payerUnit, amount;
};

class TfrmZYSF_BRRYDJ : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_BRRYDJ(QWidget* parent = nullptr);
  ~TfrmZYSF_BRRYDJ() override;

  // The finder's hand-over, in its order.
  Q_INVOKABLE void SetPhones(const QString& workUnitPhone, const QString& ownPhone);
  Q_INVOKABLE void SetAdmissionRequest(const QString& ward, const QString& dept, const QString& bed,
                                       const QString& diagnosisName, const QString& diagnosisCode, int doctorId,
                                       const QString& doctorName);
  Q_INVOKABLE void SetScheduledFlag(const QString& flag);
  Q_INVOKABLE void SetMode(const QString& mode);
  Q_INVOKABLE void LoadPatient(qint64 patientId);

  void BtnSaveClick();

  // The connection the desk works on; the session's by default.
  void setDatabase(Database* db) { db_ = db; }
  // The deposit poster and insurance registrar (the deposit desk and the
  // insurance exchange by default).
  using PeersFactory = std::function<AdmissionPeers(Database&)>;
  void setPeersFactory(PeersFactory f) { peersFactory_ = std::move(f); }
  using ReceiptPrinter = std::function<void(const KnownDepositReceipt&)>;
  void setReceiptPrinter(ReceiptPrinter p) { receiptPrinter_ = std::move(p); }

  // State the tests read.
  qint64 patientId() const { return patientId_; }
  QString stayState() const { return stayState_; }
  const ProposedNumbers& heldNumbers() const { return numbers_; }
  qint64 admittedStayId() const { return admittedStayId_; }
  QString identitySource() const { return identitySource_; }

  // Patient.
  QLineEdit* edBRXM00_2 = nullptr;
  QComboBox* edBRXB00_2 = nullptr;
  QLineEdit* edBRCSRQ_2 = nullptr;
  QLineEdit* edBRMZ00_2 = nullptr;
  QComboBox* edBRZJLX_2 = nullptr;
  QLineEdit* edBRZJBH_2 = nullptr;
  QLineEdit* edTYDWMC_2 = nullptr;
  QLineEdit* edBRJTDZ_2 = nullptr;
  QLineEdit* edMRN000_2 = nullptr;
  QComboBox* edBRFBMC_2 = nullptr;
  QComboBox* edYBZXMC = nullptr;
  QLineEdit* edBRLXDH = nullptr;
  QLineEdit* edBRLXXM = nullptr;
  QLineEdit* edBRGJ00 = nullptr;
  QLineEdit* edBRXZDZ = nullptr;
  QComboBox* edBRRYTJ = nullptr;
  QComboBox* edBRZLLB = nullptr;
  QPushButton* btnEDZ = nullptr;
  QComboBox* edTSSXLB = nullptr;
  QLineEdit* edtdwdh = nullptr;
  QLineEdit* edtbrdh = nullptr;
  // Stay.
  QLineEdit* edZYH000 = nullptr;
  QLineEdit* edRYRQ00 = nullptr;
  QLineEdit* edRYSJ00 = nullptr;
  QComboBox* edRYSQK0 = nullptr;
  QComboBox* edRYLB00 = nullptr;
  QComboBox* edRZKSMC = nullptr;
  QComboBox* edRZBQMC = nullptr;
  QComboBox* edZYCH00 = nullptr;
  // Doctor lookups (the chosen doctor's employee number goes with the stay)
  // and the diagnosis lookup (Ctrl+R: free text).
  TInputEditBDE* edZRYSXM = nullptr;
  TInputEditBDE* edZZYSXM = nullptr;
  TInputEditBDE* edZYYSXM = nullptr;
  TInputEditBDE* edSZYSXM = nullptr;
  TInputEditBDE* edRYZD00 = nullptr;
  DiagnosisPicker* diagnosisPicker = nullptr;
  // Home and current address levels (province, city or county, town,
  // village), picked from the address dictionary by Space.
  QLineEdit *edBRDZSF = nullptr, *edBRDZS0 = nullptr, *edBRDZZ0 = nullptr, *edBRDZC0 = nullptr;
  QLineEdit *edXZZSF0 = nullptr, *edXZZS00 = nullptr, *edXZZZ00 = nullptr, *edXZZC00 = nullptr;
  TInputEditBDE* EditZCMC1 = nullptr;
  // Account.
  QGroupBox* GBoxYJJ = nullptr;
  QComboBox* edBRZFFS = nullptr;
  QLineEdit* edKHYH00 = nullptr;
  QLineEdit* edZZDW00 = nullptr;
  QLineEdit* edZPHM00 = nullptr;
  QLineEdit* edYJJE00 = nullptr;
  QComboBox* edJFLBMC = nullptr;
  QLineEdit* edXJYE00 = nullptr;
  QLineEdit* edZZYE00 = nullptr;
  QPushButton* BtnSave = nullptr;
  QPushButton* BtnExit = nullptr;
  QLineEdit* edYJJPJH = nullptr;
  QCheckBox* CKFBZH = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database() const;
  void FillLists();
  void ShowBalances();
  void FeeCategoryChanged();
  void WardChanged();
  void PayMethodChanged();
  void UpdateSaveEnabled();
  void RecordNoEdited(const QString& text);
  bool ConfirmRecordNo();
  void ReadIdCard(bool fromButton);
  // The doctor and diagnosis lookups and the address levels.
  void BuildLookups(QWidget* person);
  void ShowAddressLevels(const KnownPatientRow& row);
  AddressLevels HomeLevels() const;
  AddressLevels CurrentLevels() const;
  // The insurance card swipe and its checks; false ends the save.
  bool SwipeInsuranceCard(KnownPatient& p, Admission& a);
  // The save's steps in order; BtnSaveClick shows a database failure.
  void SaveAdmission();
  // The save's steps before the swipe; false ends the save.
  bool ConfirmReceiptSerial();
  // An insured patient back within fifteen days may be admitted as self-pay.
  void AskInsuredReadmission();
  void AskScheduledAdmissionDates();
  // An uninsured patient's birth date against his identity number.
  void CheckBirthDateOfIdentityNo(KnownPatient& p);
  void ShowInsuredStaysThisYear(const KnownPatient& p);
  bool Refuse(QWidget* field, const QString& text, const QString& caption = QStringLiteral("提示"));
  void GiveBackNumbers();

  Database* db_ = nullptr;
  PeersFactory peersFactory_;
  ReceiptPrinter receiptPrinter_;
  NumberRules rules_;
  ProposedNumbers numbers_;
  bool numbersHeld_ = false;
  qint64 patientId_ = 0;
  int feeNo_ = 0, loadedFeeNo_ = 0;
  QString loadedCardNo_, loadedInsuredNo_, loadedCategory_, loadedCentre_, settlesThroughHospital_;
  QString workStatus_, lastStayState_, identitySource_ = QStringLiteral("0");
  QString scheduledFlag_, stayState_ = QStringLiteral("1"), mode_;
  QString requestDiagnosisCode_, requestDiagnosisName_;
  int requestDoctorId_ = 0;
  QString payLimit_;
  QString recordLetter_;
  const QString drawHolder_ = NewDrawHolder();  // the numbers this desk draws are held under it
  QString insurerName_, insurerEmployer_, insurerRegion_, insurerCategory_;
  qint64 admittedStayId_ = 0;
  bool loading_ = false;
  DeskKeys* keys_ = nullptr;
  AddressPicker* addressPicker_ = nullptr;
};

}  // namespace his::patients
