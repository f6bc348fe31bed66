#pragma once
// TfrmBQ_Szys "填写病人入住病区信息": the modal dialog of a patient's
// placement in a ward bed, opened by the bed change for the patient's own
// bed: the bed to use (a free bed of the ward), the resident, attending and
// director doctors, the department (following the resident under
// BQ_SZYS_YSKS), the nursing level and, where configured, the admission
// diagnosis. It writes nothing: the caller reads its results after OK.
// Cancelling leaves -1 for the three doctors and no bed.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/db/database.h"
#include "patients/bed_change_service.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace his {
class TExpandComboBox;
class TFormKey;
class TInputEditBDE;
}  // namespace his

namespace his::patients {

class TfrmBQ_Szys : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmBQ_Szys(QWidget* parent = nullptr, Database* db = nullptr);

  // The ward, for its departments and its free beds (set before showing).
  QString WardNo;
  void SetBedFilter(int ward);
  // Shows a lookup as if its row had been chosen: the row's first value in
  // the edit and the row as its chosen fields.
  void Preset(TInputEditBDE* lookup, const QStringList& row);

  void BtnConfirmClick();
  void reject() override;  // 取消 and Escape

  // The results, read by the caller after OK.
  QString SzysBedNo;
  qint64 SzysResidentNo = -1;
  qint64 SzysAttendingNo = -1;
  qint64 SzysDirectorNo = -1;
  qint64 SzysDeptNo = 0;
  std::optional<qint64> SzysNursingLevel;
  QString SzysDiagnosis;

  const WardAdmissionSettings& Settings() const { return settings_; }

  TInputEditBDE* InpEdtCh = nullptr;
  TInputEditBDE* InpEdtZyys = nullptr;
  TInputEditBDE* InpEdtZzys = nullptr;
  TInputEditBDE* InpEdtZrys = nullptr;
  TExpandComboBox* ECmbSZKS = nullptr;
  TExpandComboBox* ECmbHLJB = nullptr;
  QLabel* LblZdm000 = nullptr;
  QLineEdit* EdtZdm000 = nullptr;
  TInputEditBDE* IedtZDM000 = nullptr;
  QPushButton* BtnConfirm = nullptr;
  QPushButton* BtnCancel = nullptr;
  TFormKey* FormKey1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database() const;
  void FollowResident();
  void ShowDiagnosisLookup();

  Database* db_ = nullptr;
  WardAdmissionSettings settings_;
  bool shown_ = false;
};

}  // namespace his::patients
