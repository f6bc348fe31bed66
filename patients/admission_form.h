#pragma once
// TfrmMZSF_BuyCardInfo "病人入院登记": the cashier's admission desk for a
// patient the inpatient side does not know yet (or one it finds by his card):
// one confirm registers the patient and, with a ward chosen, admits him with
// the first deposit, a guarantee or allowed arrears, the admission diagnosis
// and, for an insured patient, the registration with the insurance client
// program, all in one transaction; then the deposit receipt, the front page
// and the wristband print.
#include <QPointer>
#include <QString>
#include <functional>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/pickers/pick_list_service.h"
#include "core/widgets/base_forms.h"
#include "patients/admission_desk_service.h"
#include "patients/admission_service.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QWidget;

namespace his {
class TInputEditBDE;
}
namespace his::printing {
struct DepositReceiptTexts;
}

namespace his::patients {

class AddressPicker;
class AgeEdits;
class DeskKeys;
class FieldLookup;

class TfrmMZSF_BuyCardInfo : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmMZSF_BuyCardInfo(QWidget* parent = nullptr);
  ~TfrmMZSF_BuyCardInfo() override;

  // "住院病人购卡" or "医保购卡" (after a successful insurance card swipe).
  void SetMode(const QString& mode);

  // --- what the desk talks to; the session's unless set ----------------------
  void setDatabase(Database* db) { db_ = db; }
  // The deposit poster and the insurance registrar of one admission.
  using PeersFactory = std::function<AdmissionPeers(Database&)>;
  void setPeersFactory(PeersFactory f) { peersFactory_ = std::move(f); }
  // Reads a patient card; the card number or empty.
  void setCardReader(std::function<QString()> reader) { cardReader_ = std::move(reader); }
  // The insurance card swipe at admission; true when the reply arrived and
  // fills `reply`.
  using Swipe = std::function<bool(YBReplyPerson* reply)>;
  void setSwipe(Swipe swipe) { swipe_ = std::move(swipe); }
  // The guarantee dialog: opens it in mode "担保"/"欠费"; false after Cancel.
  using GuaranteeDialog = std::function<bool(const QString& mode, GuaranteeChoice* choice)>;
  void setGuaranteeDialog(GuaranteeDialog dialog) { guaranteeDialog_ = std::move(dialog); }
  // Prints the deposit receipt (PrintYJJReceipt unless set).
  void setReceiptPrinter(std::function<void(const printing::DepositReceiptTexts&)> p) { receiptPrinter_ = std::move(p); }

  // --- state the opener and tests read ----------------------------------------
  QString mode() const { return mode_; }
  QString drawnInpatientNo() const { return drawnZYH_; }
  qint64 patientId() const { return patientId_; }
  qint64 admittedStayId() const { return admittedStayId_; }
  QString identitySource() const { return identitySource_; }
  QString insuredFlag() const { return insuredFlag_; }
  int stayCount() const { return stayCount_; }

  // Top panels
  QWidget* Panel12;
  QRadioButton *ckFYBCZ, *ckYBCZBR, *ckFZBR;
  QPushButton *btZRZY00, *btnYBZHCX;
  QWidget* Panel18;
  QCheckBox* CB_LSTD;
  QPushButton *BtnFZ, *RzBitBtn1;
  QPushButton* TBtnReadICK;
  QPushButton* btnEDZ;  // 二代证
  // Patient
  QLineEdit* edBRXM00;
  QComboBox* edBRXB00;
  QDateEdit* edBRCSRQ;
  QLineEdit *edBRLL00_2, *edBRYY00_2, *edBRTT00_2;
  QComboBox *edBRMZ00, *edBRHYZK, *edBRZJLX, *edBRXX00, *edBRFBMC, *edBRLX00, *edYBZXMC, *edBRRYTJ, *edBRZLLB;
  QLineEdit *edBRZJBH, *edBRBLH0, *edBRZY00, *edBRGJ00, *edBRZTQK, *edBRDYFW, *edBRJKQK, *edBRLXDH, *edBRDH00,
      *edtdwdh, *edtbrdh, *edBRJTDZ, *edBRLXXM, *edBRLXGX, *edBRYB00, *edBRYB01, *edTYDWMC, *edTYDWID, *edBRLXDZ,
      *edYBICKH, *edYBH000, *edBRGFZH, *edGSDJH0, *edBRFWBJ, *edDQ0000, *edJG0000, *edBRDZSF, *edBRDZS0, *edBRDZZ0,
      *edBRDZC0, *edXZZSF0, *edXZZS00, *edXZZZ00, *edXZZC00, *edBRXZZ0, *ed_icztmc, *edHZDWMC;
  // The other attribute, picked from the hospital's list (a stored name the
  // list no longer holds still shows).
  QComboBox* edTSSXLB;
  // The occupation picked from the dictionary, in the place of the free
  // text edBRZY00 when the hospital keeps occupations (ZY_BRRYDJZYDJ).
  TInputEditBDE* edBRZY01;
  QCheckBox* CBHMDBR;
  // Account and deposit
  QGroupBox* GBoxYJJ;
  QComboBox *edJFLBMC, *edBRZFFS, *edZZDW00;
  QLineEdit *edBJJE00, *edTYJE00, *edYXQFJE, *edYJJE00, *edZPH000, *edZPYH00, *edICKH00, *edKL0000;
  QLabel* Label37;
  QCheckBox* ckBuyCard;
  // The stay
  QLineEdit *edZYH000, *edMRN000;
  QDateEdit* edRYRQ00;
  QTimeEdit* edRYSJ00;
  QComboBox *edRYSQK0, *edRYLB00, *edRZKSMC, *edRZBQMC, *edZYCH00;
  // Lookups over the doctors (the chosen row carries the employee number) and
  // the diagnosis catalogue.
  TInputEditBDE *edZRYSXM, *edZZYSXM, *edZYYSXM, *edSZYSXM;
  TInputEditBDE* edRYZD00;
  QLabel* LB_CSLX00;
  QComboBox* CB_CSLX00;  // item data: "S", "M"
  // Bottom
  QPushButton *BtnConfirm, *BtnExit, *btnDB, *btnQF;
  QLineEdit *edYJJPJH, *edHJJE00, *edBRDBJE, *edBRQFJE;
  QLabel* lblHJJE00;
  // Hidden lookups shown over an edit by Space: the address dictionary (home
  // and current address levels; birthplace and area), service range, relation.
  TInputEditBDE *EditZCMC1, *EditZCMC, *edEditDYFW, *edtgxbde;
  // "Y" when the admission is a scheduled one (择日住院).
  QString scheduledFlag() const { return scheduledFlag_; }
  // The address level ids chosen: home province, city, town (0-2), current
  // province, city, town (3-5), birthplace (6) and area (7); "0" = none.
  QString addressId(int which) const;

 public slots:
  void BtnConfirmClick();
  void TBtnReadICKClick();
  void ckYBCZBRClick();
  void CB_LSTDClick();
  void btnEDZClick();
  void BtnFZClick();
  void btZRZY00Click();
  void btnDBClick() { GuaranteeClick(QStringLiteral("担保")); }
  void btnQFClick() { GuaranteeClick(QStringLiteral("欠费")); }
  void edBRFBMCChange();
  void edRZBQMCChange();
  void edRZKSMCChange();
  void edBRZFFSChange();
  void edZYH000Change(const QString& zyh);
  void UpdateConfirmEnabled();
  void CheckSameIdentityNumber();
  void btnYBZHCXClick();
  void UpdateIDCardButton(const QString& mode);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  Database& database() const;
  bool RecordNoFollowsInpatientNo() const;
  void GuaranteeClick(const QString& mode);
  void ClearPatientFields();
  void FillFromYBReply(const YBReplyPerson& reply, bool swipeMode);
  void FillFromCard(const CardPatient& p);
  void LinkExistingInsuredPatient(const QString& insuredNo, const QString& name);
  bool CheckIdentityNumber();
  void ReadSocialSecurityCard();
  // The finder in mode "入院登记"; with rows, showing them instead of a search.
  bool OpenPatientFinder(bool scheduled, const PickRows* rows = nullptr);
  bool SwipeBeforeAdmission();
  bool RunRegistrationSteps();
  bool ExecBRSYDEAndRYDJ();
  void PrintDepositReceipt(const AdmissionOutcome& out);
  void ShowAdmittedNumbers();
  void SetReceiptSerial();
  void Trace(const QString& text, const QString& error = {});
  void focusOn(const QString& objectName);
  QString composedHomeAddress() const;
  QString composedCurrentAddress() const;
  ConfirmEntry readEntry() const;
  static QStringList itemsOf(const QComboBox* combo);
  // Field behaviours: keys, pop-ups, leaving fields (admission_form_fields.cpp).
  friend class FieldEvents;
  void SetUpFieldBehaviours();
  void ShowFieldDefaults();
  bool FieldEvent(QObject* watched, QEvent* event);
  void FieldKeyDown(int& key, Qt::KeyboardModifiers modifiers);
  void FieldKeyPress(QChar& ch);
  void PickUnit(bool withId);
  void CheckSameName();
  // A valid identity number carries the birth date: leaving it sets the date.
  void TakeBirthDateFromIdentityNo();
  // The missing entries that keep 确定 grey, as a hint on the button.
  QString ConfirmHint() const;
  void AskScheduledAdmission();
  void PayMethodChosen();
  void ShowTransferTypeBox(const QString& mode);
  // The occupation: the one of the two edits shown is read; a stored one
  // goes into both.
  QString occupationText() const;
  void SetOccupation(const QString& occupation);
  void ShowListsAndAge();

  Database* db_ = nullptr;
  PeersFactory peersFactory_;
  std::function<QString()> cardReader_;
  Swipe swipe_;
  GuaranteeDialog guaranteeDialog_;
  std::function<void(const printing::DepositReceiptTexts&)> receiptPrinter_;
  AgeEdits* age_ = nullptr;

  QString mode_;
  QString insuredFlag_ = "N";
  QString cardStateWarning_;
  QString drawnZYH_;
  const QString drawHolder_ = NewDrawHolder();  // the numbers this desk draws are held under it
  QString baseNo_;
  QString letterBase_;  // letter and value of a number taken by letter ("" none)
  qint64 patientId_ = 0;
  qint64 admittedStayId_ = 0;
  int stayCount_ = 1;
  QString identitySource_ = "0";
  QString payLimit_;
  QString coopCategory_;
  QString level_, region_;
  QString balance_ = "0";
  // The social-security card read at an insured first visit: card number,
  // name and identity number.
  QString socialCardNo_, socialName_, socialIdNo_;
  YBReplyPerson lastReply_;
  bool haveReply_ = false;
  GuaranteeChoice guarantee_, arrears_;
  // The other admission data: earlier stays and the amount the insurance paid.
  QString otherStays_ = QStringLiteral("0"), otherPaid_ = QStringLiteral("0");
  bool shown_ = false;
  bool filling_ = false;
  // Field behaviours
  AddressPicker* addresses_ = nullptr;
  AddressPicker* places_ = nullptr;
  FieldLookup* serviceRange_ = nullptr;
  FieldLookup* relation_ = nullptr;
  QString scheduledFlag_ = "N";
  bool movedUp_ = false;
  DeskKeys* keys_ = nullptr;
  QString admittedText_;  // the numbers of the admission just confirmed
  // The cashier changed the admission date or time; else the confirm's time is the admission's.
  bool admissionTimeTyped_ = false;
};

}  // namespace his::patients
