#pragma once
// TfrmZYSF_FYXX00_JianMian "费用减免处理" / "费用优惠处理" (住院费用变动处理):
// the office lowers what a patient still in hospital pays. It finds the
// stay, lists its charge lines with what was taken off them (reductions in
// red, discounts in blue) and the invoice-item summary, and reduces or
// discounts one line (TfrmZYSF_JianMian_REG000), discounts several lines by
// one ratio, or reduces the stay's total (TfrmZYSF_FYXX00_ZJEJM0).
#include <QDialog>
#include <QString>

#include "charges/stay_reductions_service.h"
#include "core/widgets/base_forms.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace his {
class TDBGridEh;
class TInputEditBDE;
}  // namespace his

namespace his::charges {

class TfrmZYSF_FYXX00_JianMian : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_FYXX00_JianMian(QWidget* parent = nullptr);

  void SetMode(const QString& mode);
  void QueryStay();
  void btnJianMianClick();
  void btnZJEJM0Click();
  void btnReadCardClick();

  QString Mode() const { return mode_; }
  qint64 Stay() const { return stayId_; }
  Money Reducible() const { return reducible_; }
  // The colour a line's row is drawn in.
  QColor RowColour(int row) const;

  QLineEdit *edICKH00, *edZYH000, *EdtCH;
  QComboBox* EcombBQ;
  QLineEdit *edStayZYH000, *edDQKSMC, *edDQBQMC, *edRYCWH0;  // group "病人住院信息"
  QPushButton *btnReadCard, *btnQuery, *btnExit, *btnJianMian, *btnZJEJM0;
  TDBGridEh *DBGridEh1, *DBGridEh2;
  QLabel *lblSummaryFooter, *StatusBar1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ClearStay();
  void FocusSearch();
  void DiscountSelected(const QList<int>& rows);
  QList<int> SelectedRows() const;
  void PutCurrentOn(qint64 line);

  QString mode_ = kModeReduce;
  qint64 stayId_ = 0, patientId_ = 0;
  Money reducible_;
  bool shown_ = false;
};

// The one-line dialog "病人费用处理 - " + the mode word.
class TfrmZYSF_JianMian_REG000 : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_JianMian_REG000(QWidget* parent = nullptr);
  void SetMode(const QString& mode);
  void btnOKClick();
  void AmountChanged();

  // Handed over by the list.
  QString ModeCode;
  qint64 LineId = 0;
  Money Reducible, ReducedSoFar;

  QLineEdit *edXMMC00, *edHJJE00, *edJMJE00, *edLJJM00, *edSHR000, *edJMYY00;
  QRadioButton *rbAmount, *rbRatio;
  QSpinBox* seRatio;
  QLabel* lblRatio;
  TInputEditBDE* edPZR000;
  QDateEdit* edPZSJ00;
  QPushButton *btnOK, *btnCancel;
};

// The total-amount dialog "按总金额减免".
class TfrmZYSF_FYXX00_ZJEJM0 : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_FYXX00_ZJEJM0(QWidget* parent = nullptr);
  void btnOKClick();

  qint64 LineId = 0;

  QLineEdit *edKJMJE0, *edSJJM00, *edJMYY00;
  TInputEditBDE* edPZR000;
  QDateEdit* edPZSJ00;
  QPushButton *btnOK, *btnCancel;
};

}  // namespace his::charges
