#pragma once
// TfrmMZSF_SearchPerson "查找病人": the modal finder through which the
// cashier finds a known patient and opens the working form of the task that
// called it: the known-patient admission form (modes "入院登记", "预约入院"),
// the inpatient-information form ("修改病人信息") or the blood form
// ("病人献血信息登记"). Callers create it, call SetMode and show it modally.
// A refused patient leaves the finder open, however the row was chosen.
#include <QString>
#include <functional>

#include "core/db/database.h"
#include "core/pickers/pick_list_form.h"
#include "patients/patient_finder_service.h"

class QDateEdit;
class QDialog;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;

namespace his::patients {

// The switches the finder reads from the session when it is made.
struct FinderSettings {
  bool requestOnly = false;         // ZY_BRRYDJSFBXZYSQ "Y": admissions start from a request only
  QString defaultTab = "0";         // ZY_CZBRMRYM: the tab index selected by SetMode
  bool requestCardEnabled = false;  // ZY_RYSQDKGNSFKY "Y": the request tab reads cards
  double deskWard = 0;              // the workstation's ward
  FinderCheckSettings checks;
  static FinderSettings FromSession();
};

// The texts of the finder's refusals and its empty result.
inline const QString kFinderNothingFound = QStringLiteral("系统查找不到入院申请病人信息,请核实!");
QString FinderRefusalText(FinderRefusal refusal);

class TfrmMZSF_SearchPerson : public PickListDialog {
  Q_OBJECT
  // What an admission desk hands over by name before showing the finder.
  Q_PROPERTY(QString ReservedZYH MEMBER ReservedZYH)
  Q_PROPERTY(QString ReservedZYHHolder MEMBER ReservedZYHHolder)
  Q_PROPERTY(QString ZRZYFlag READ ZRZYFlag WRITE SetZRZYFlag)

 public:
  explicit TfrmMZSF_SearchPerson(QWidget* parent = nullptr);
  ~TfrmMZSF_SearchPerson() override;

  void SetMode(const QString& mode);
  QString Mode() const { return mode_; }
  void SetZRZYFlag(const QString& flag) { scheduledFlag_ = flag; }
  QString ZRZYFlag() const { return scheduledFlag_; }
  // An inpatient number the calling admission form drew from "ZYH000"; the
  // finder gives it back once: when a patient is opened, or when it closes.
  QString ReservedZYH;
  // The holder the desk drew it under: only its holder gives a number back.
  QString ReservedZYHHolder;

  void Search(const QString& kind);
  // Runs the mode's checks on the current row and opens the next form;
  // false when the patient was refused (the finder stays open).
  bool OpenSelected();
  // A caller's own list (the same name or identity number on the new-patient
  // form); every column the mode reads must be there.
  void ShowPatients(PickRows rows);

  FinderSettings settings;
  void setDatabase(Database* db) { db_ = db; }
  // Shows the blood form modally (tests answer it themselves).
  std::function<void(QDialog*)> runModal;

  QTabWidget* PageControl = nullptr;
  QLineEdit* edICKH00 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QPushButton* btnFindByICKH = nullptr;
  QLineEdit* edBRXM00 = nullptr;
  QLineEdit* edMRN000 = nullptr;
  QRadioButton* RBZYH = nullptr;
  QRadioButton* RBBAH = nullptr;
  QLineEdit* EdtSFZH = nullptr;
  QPushButton* btnFidnByTwo = nullptr;
  QLineEdit* edBRBLH0 = nullptr;
  QPushButton* BtnBRBLH0 = nullptr;
  QDateEdit* edSQRQ00 = nullptr;
  QDateEdit* edSQRQ01 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QLineEdit* edICKH01 = nullptr;
  QToolButton* TBtnReadICK = nullptr;
  QPushButton* btnSelect = nullptr;
  QPushButton* BitBtn4 = nullptr;
  QPushButton* btnShowCZ = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  Database& database() const;
  FinderSearch currentSearch(const QString& kind) const;
  void updateButtons();
  void cardKey(QLineEdit* edit, int key);
  void readCard(QLineEdit* edit, const QString& kind);
  void giveBackReservedNumber();
  bool openAdmission(const QVariantMap& row);
  void openPatientInfo(const QVariantMap& row);
  void openBloodForm(const QVariantMap& row);
  void showBuyCardForm();

  Database* db_ = nullptr;
  QString mode_;
  QString scheduledFlag_;
  bool shownOnce_ = false;
};

}  // namespace his::patients
