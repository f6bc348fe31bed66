#pragma once
// TFrmZYSF_SHFYCX "病人需审批费用明细" (病人需审核费用查询, 查询 menu): the
// cashier chooses a stay by inpatient number or name (exactly, else in the
// patient picker 病人选择), lists its charges that need the insurer's
// approval with their approval state (查询), and opens the approval editor
// on one of them (审批, or a double click): an approval granted, changed or
// voided there shows after the list is read again.
#include <QColor>
#include <QString>

#include "core/widgets/base_forms.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace his {
class TDBGridEh;
}

namespace his::charges {

class TFrmZYSF_SHFYCX : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TFrmZYSF_SHFYCX(QWidget* parent = nullptr);

  void BtnCXClick();
  void BtnSPClick();
  // The stay chosen (text, as the window keeps it; empty when none).
  QString ChosenStay() const { return stay_; }
  // The colour row `row` of the list is drawn in.
  QColor RowColour(int row) const;

  QLineEdit *EditZYH, *EditBRXM, *EditXB, *EditRYRQ, *EditFBMC, *EditBQMC;
  QPushButton *BtnCX, *BtnSP, *BtnExit;
  TDBGridEh* DBGridEh1;
  QLabel *lblLegend, *lblNotApproved, *lblApproved;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ChoosePatient();
  void ShowPatient(const QVariantMap& row);
  void Forget();
  void QueryFYMXAfterScroll();
  bool CurrentOpenable() const;

  QString stay_;
  bool filling_ = false;
};

}  // namespace his::charges
