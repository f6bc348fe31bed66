#pragma once
// TfrmMZSF_ShowPsnInfo "修改住院病人信息" (menu "病人基本信息修改" through the
// patient finder's mode "修改病人信息", and the discharge list): corrects a
// patient's master data and his current stay's single disease and
// admission category, registers an insured stay with the insurer when its
// data is completed, keeps the blacklist mark; "医保卡更换(&R)" registers the
// card in the reader and reads the insurer's card, and the self-pay panel
// links the record to the patient's own self-pay record. A child window of
// the main window that frees itself when closed.
//
// Callers fill it through one loading routine: LoadFinderRow (the finder's
// row, years of age by the database's rule) or LoadSettlementRow (the
// discharge list's row, years from the age text), then show it.
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

#include "core/db/database.h"
#include "core/widgets/base_forms.h"
#include "insurance/yb_sequences_service.h"
#include "patients/admission_service.h"
#include "patients/card_change_service.h"
#include "patients/patient_info_service.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace his {
class TInputEditBDE;
}

namespace his::patients {

class FieldLookup;

class TfrmMZSF_ShowPsnInfo : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmMZSF_ShowPsnInfo(QWidget* parent = nullptr);
  ~TfrmMZSF_ShowPsnInfo() override;

  // --- what the desk talks to; the session's by default ---
  void setDatabase(Database* db) { db_ = db; }
  // A patient card read: quiet (no message of the reader) or not.
  void setCardReader(std::function<QString(bool quiet)> reader) { cardReader_ = std::move(reader); }
  // The insurer's card swipe of the card change ("住院收费_刷卡").
  void setExchange(insurance::YBCycle exchange) { exchange_ = std::move(exchange); }
  // The admission swipe of an insured self-pay card.
  void setAdmissionSwipe(std::function<bool()> swipe) { admissionSwipe_ = std::move(swipe); }
  // The insurer's registration of the stay.
  void setPeersFactory(std::function<AdmissionPeers(Database&)> factory) { peersFactory_ = std::move(factory); }
  // The contracted-unit picker.
  void setUnitPicker(std::function<std::optional<QVariantMap>()> picker) { unitPicker_ = std::move(picker); }

  // --- the loading contract ---
  Q_INVOKABLE void LoadFinderRow(const QVariantMap& row);
  Q_INVOKABLE void LoadSettlementRow(const QVariantMap& row);
  Q_INVOKABLE void LoadYBInfo(const QString& category);

  // --- handlers ---
  void BtnConfirmClick();
  void btnHKClick();
  void BitBtn1Click();
  void BtnZFZHDYClick();
  // The birth date as the cashier changed it: the age edits follow.
  void BirthDateChanged();
  // Leaving an age edit: the birth date follows; false keeps the focus there.
  bool AgeEdited(QLineEdit* edit);

  qint64 patientId() const { return patientId_; }
  qint64 stayId() const { return stayId_; }
  const StayDisease& disease() const { return disease_; }
  const SelfPayAccount& selfPayAccount() const { return account_; }
  QString identitySource() const { return identitySource_; }

  QLineEdit *edBRXM00, *edBRLL00_2, *edBRYY00_2, *edBRZY00, *edBRMZ00, *edBRGJ00, *edBRZJBH, *edBRDYFW, *edBRDH00,
      *edtdwdh, *edtbrdh, *edBRJTDZ, *edBRYB00, *edBRYB01, *edTYDWMC, *edTYDWID, *edBRLXXM, *edBRLXGX, *edBRLXDH,
      *edBRLXDZ, *edBRJKQK, *edMRN000, *edBRBLH0, *Edgfzh, *edYBICKH, *edYBH000, *edYBZXMC, *edJG0000, *edHZDWMC,
      *edDQ0000, *edBRFWBJ, *EditDBZBM0, *EditDBZDE0, *edICKH00, *edOLDICKH, *edICKH00_1;
  QComboBox *edBRXB00, *edBRHYZK, *edBRZJLX, *edBRFBMC, *edBRZTQK, *edBRXX00, *edBRLX00, *edTSSXMC, *CB_CSLX00,
      *edRYLB00;
  QDateEdit* edBRCSRQ;
  QLabel *LabelYears, *LabelMonths;
  QCheckBox *CBSFSY, *CBSFBJ, *CBHMDBR;
  QGroupBox* GB_DBZXX;
  TInputEditBDE* EditDBZMC;
  TInputEditBDE* edtgxbde;
  QWidget* Panel1;
  QPushButton *BtnConfirm, *BtnCancel, *btnHK, *BitBtn1, *BtnZFZHDY;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database() const;
  void prepare();
  void LoadPatientRow(const QVariantMap& row, bool yearsFromAgeText);
  void loadStayDetails();
  void updateConfirm();
  void setBirthDate(const QDate& date);
  void takeDisease();
  PatientInfo collect() const;
  QString readCard(bool quiet);

  Database* db_ = nullptr;
  std::function<QString(bool)> cardReader_;
  std::optional<insurance::YBCycle> exchange_;
  std::function<bool()> admissionSwipe_;
  std::function<AdmissionPeers(Database&)> peersFactory_;
  std::function<std::optional<QVariantMap>()> unitPicker_;
  FieldLookup* relation_ = nullptr;

  PatientInfoSettings settings_;
  qint64 patientId_ = 0, stayId_ = 0;
  QString category_;
  QString identitySource_ = QStringLiteral("0");
  StayDisease disease_;
  SelfPayAccount account_;
  QString diseaseCodeShown_;  // the code the lookup was entered with
  bool filling_ = false;
};

}  // namespace his::patients
