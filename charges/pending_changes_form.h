#pragma once
// TfrmZYSF_WSFXM0_Cir000 "待变动的项目查询" (查询 menu): the reversals not yet
// carried out, in four tabs: medical-tech orders and prescriptions against
// unsettled charges, which 更正(&E) corrects for many stays at once when the
// operator may correct, and the same against settled charges, shown only
// (they are refunded). Filtered by ward and operation days.
#include <QString>

#include "core/widgets/base_forms.h"

class QComboBox;
class QDateEdit;
class QPushButton;
class QTabWidget;

namespace his {
class TDBGridEh;
}

namespace his::charges {

class TfrmZYSF_WSFXM0_Cir000 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_WSFXM0_Cir000(QWidget* parent = nullptr);

  // "1" allows corrections from this form, anything else forbids them.
  void SetCorrectAllowed(const QString& flag);
  bool CorrectAllowed() const { return correctAllowed_; }
  void BtnQueryClick();
  void BtnEditClick();

  QDateEdit *edFromDate, *edToDate;
  QComboBox* edBQMC00;
  QPushButton *BtnQuery, *BtnEdit, *BtnExit;
  QTabWidget* PageControl1;
  TDBGridEh *DBGridGZYJD, *DBGridGZYJDMX;  // "待更正的医技单(&Y) "
  TDBGridEh *DBGridGZCFD, *DBGridGZCFDMX;  // "待更正的处方单(&C) "
  TDBGridEh *DBGridTKYJD, *DBGridTKYJDMX;  // "待退款的医技单(&J) "
  TDBGridEh *DBGridTKCFD, *DBGridTKCFDMX;  // "待退款的处方单(&F) "

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdateEdit();
  void ShowOrderItems(TDBGridEh* list, TDBGridEh* detail);
  void ShowPrescriptionLines(TDBGridEh* list, TDBGridEh* detail);
  bool correctAllowed_ = false;
  bool shown_ = false;
};

}  // namespace his::charges
