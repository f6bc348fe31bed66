#pragma once
// TfrmYF_ZYLXCFGJ "住院处方划价" (病人零星处方估价): the cashier prices a
// sporadic prescription for an inpatient from one pharmacy's drugs: finds
// the stay by inpatient number, card or prescription number, adds or
// changes the desk's prescription line by line through the drug lookup
// (F4 switches a line's unit), saves it against the pharmacy's stock and
// hands a new one straight to charge entry; 删除 removes one not charged.
#include <QString>
#include <vector>

#include "charges/prescription_pricing_service.h"
#include "core/widgets/base_forms.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace his {
class TInputEditBDE;
}

namespace his::charges {

class TfrmYF_ZYLXCFGJ : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmYF_ZYLXCFGJ(QWidget* parent = nullptr);

  enum EditState { Browsing = 0, Adding = 1, Editing = 2 };
  void SetEditState(int state);
  int EditStateNow() const { return state_; }

  void LoadStayByZYH(const QString& inpatientNo);
  // Enter in 处方号 while browsing.
  void LoadPrescription();
  void SpeedButton1Click();
  void TBtnAddClick();
  void TBtnEditClick();
  void TBtnSaveClick();
  void TBtnDeleteClick();
  void TBtnCancelClick();
  void CategoryClicked(const QString& category);

  // The lines as the grid holds them.
  const std::vector<PrescriptionLine>& Lines() const { return lines_; }
  QString Category() const { return category_; }
  int Pharmacy() const { return pharmacy_; }
  qint64 Stay() const { return stay_; }

  QComboBox* edBMMC00;
  QLineEdit *UEdtGHH, *UEdtCFH, *UEdtTS, *UEdtJS;
  TInputEditBDE *IEdtYS, *IEdtYPMC;
  QSpinBox* UpDown1;
  QLabel *lblTS, *lblJS;
  QCheckBox* ckBoxFJF;
  QRadioButton *RBtnXY, *RBtnCY, *RBtnZY;
  QLineEdit *EdtXM, *EdtXB, *EdtNL, *EdtKS, *edFBMC00, *EdtCFJE;
  QPushButton *SpeedButton1, *TBtnAdd, *TBtnEdit, *TBtnDelete, *TBtnSave, *TBtnCancel, *TBtnExit;
  QTableWidget* DBGridEh1;
  QLabel *lblFooter, *StatusBar1;

 protected:
  void FormKeyDown(int& key, Qt::KeyboardModifiers modifiers) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void PharmacyChosen();
  void PharmacyLeft();
  void ApplyCategory(const QString& category, bool clearSurcharge);
  void ClearStay();
  void ShowHead(const PrescriptionHead& h);
  void ReadPatient(qint64 patient);
  void LoadByNumber(qint64 serial, bool keepPatient);
  void StartDrugLookup(int row, QKeyEvent* key);
  void FinishDrugLookup();
  void SwitchUnitKey();
  void GridEnter(int row, int column);
  void GridQuantityKey(int row, QKeyEvent* key);
  void AppendLine();
  void InsertLine(int row);
  void DeleteLine(int row);
  void FocusCell(int row, int column);
  void ShowLines();
  void ShowLine(int row);
  void ShowFooter();
  PrescriptionRounding Rounding() const;
  bool HerbalShown() const;
  bool HandOver();
  void ResetNumberField();

  int state_ = Browsing;
  qint64 stay_ = 0, patient_ = 0;
  QString loadedSerial_, loadedInpatientNo_;
  int pharmacy_ = 0;
  QString pharmacyName_;
  QString category_ = kWesternDrug;
  PricingContext context_;
  std::optional<PrescriptionLine> surcharge_;
  qint64 headDoctor_ = 0;  // YSGZH0 of the header last read
  std::vector<PrescriptionLine> lines_;
  std::vector<PrescriptionLine> loaded_;  // what was read, for 取消
  QList<qint64> loadedIds_;
  int lookupRow_ = -1;
  bool freshQuantity_ = false;
  bool shown_ = false;
  bool filling_ = false;
};

// The unit-kind counter of F4, kept for the program's run.
int& UnitKindCounter();

}  // namespace his::charges
