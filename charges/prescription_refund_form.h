#pragma once
// TfrmYF_ZYCFTYKD "住院零星处方退费申请" (零星处方退费申请): the cashier lists
// a patient's charged prescriptions not yet dispensed (by prescription
// number, inpatient number or card), looks at the lines of one and applies
// for its refund (退费申请, F3); the applied one leaves the list.
#include <QString>
#include <vector>

#include "charges/prescription_refund_service.h"
#include "core/widgets/base_forms.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::charges {

class PickGrid;

class TfrmYF_ZYCFTYKD : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmYF_ZYCFTYKD(QWidget* parent = nullptr);

  void FindByNumber();
  void FindByInpatientNo();
  void ToolButton1Click();
  void TBtnAddClick();

  // The prescription the application is for ("" when the list is empty).
  QString CurrentSerial() const { return serial_; }

  QLineEdit *UEdtCFH, *UEdtZYH, *EdtXM, *EdtXB, *EdtNL;
  QPushButton *ToolButton1, *TBtnAdd, *TBtnExit;
  QPushButton *btnFirst, *btnPrior, *btnNext, *btnLast;
  PickGrid* DBGridEh2;
  QTableWidget* DBGridEh1;
  QLabel *lblPrescriptions, *lblLines;  // the grids' footers

 protected:
  void FormKeyDown(int& key, Qt::KeyboardModifiers modifiers) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowList(PickRows rows);
  void CurrentChanged();
  void ShowPatientOf(int row);
  // The rows found, or the refusal with the focus back on the field searched.
  void ShowFound(PickRows rows, const QString& refusal, QLineEdit* field);
  void Focus(QLineEdit* e);

  QString serial_, state_;
  bool shown_ = false;
};

}  // namespace his::charges
