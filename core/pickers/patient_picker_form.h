#pragma once
// TfrmZYSF_ShowBRXX00 "查询在院病人信息": the modal pick list of the patients
// in hospital that the deposit form, the charge finder and the insurance
// forms open from an input field. The caller may ask for insured stays only
// (InsuredOnlyFlag "1"), preset a ward and the search by bed, shows it and,
// after OK, reads the chosen row by column name (ZYID00, BRID00, ZYH000,
// YBZYH0, MRN000, DBZBM0, DBZMC0 ...).
#include <QString>
#include <QVariantMap>
#include <optional>

#include "core/db/database.h"
#include "core/widgets/picker_keys.h"
#include "core/pickers/pick_list_form.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace his {

class TfrmZYSF_ShowBRXX00 : public PickListDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ShowBRXX00(QWidget* parent = nullptr);

  // "1": only stays with an insurance stay number.
  QString InsuredOnlyFlag;
  // A ward the list starts with instead of "所有病区".
  void SetWard(const QString& wardName);
  // The connection searched; the session's by default.
  void setDatabase(Database* db) { db_ = db; }

  QComboBox* edBQMC00 = nullptr;
  QLineEdit* edSRM = nullptr;
  QRadioButton* CKPYM = nullptr;
  QRadioButton* CKBM = nullptr;
  QRadioButton* CKWBM = nullptr;
  QCheckBox* CKNHBR = nullptr;
  QPushButton* BitBtn4 = nullptr;  // 查询
  QPushButton* BitBtn1 = nullptr;  // 确定
  QPushButton* BitBtn3 = nullptr;  // 取消
  QPushButton* BitBtn2 = nullptr;  // 关闭

  // Rebuilds and runs the list's query.
  void Search();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Database& database() const;
  Database* db_ = nullptr;
  QString presetWard_;
  bool filling_ = false;
  std::optional<PickerKeys> keys_;
};

// Shows the picker; the chosen stay's row, or nothing after Cancel.
struct PatientPickerOptions {
  bool insuredOnly = false;
  bool byBed = false;
  QString ward;  // empty: every ward
};
std::optional<QVariantMap> PickInHospitalPatient(QWidget* parent, const PatientPickerOptions& options = {});

}  // namespace his
