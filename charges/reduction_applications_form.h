#pragma once
// TfrmZYSF_FYJMSQSP "已记账费用减免(按申请)": modal. The office lists the
// reduction applications (by ward, inpatient number, card, application day
// and state; approved ones in dark teal, voided ones in purple), approves a
// waiting one (减免确认(&S)) or undoes an approved one whose reduction is not
// settled (撤销减免(&C)). Settlement opens it with the inpatient number set
// for a stay whose applications wait, and goes on once it is closed.
#include <QColor>
#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace his {
class TDBGridEh;
}

namespace his::charges {

class TfrmZYSF_FYJMSQSP : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_FYJMSQSP(QWidget* parent = nullptr);

  void QueryApplications();
  void ApproveApplication();
  void UndoApplication();
  void btnReadCardClick();
  // The colour an application's row is drawn in.
  QColor RowColour(int row) const;

  QComboBox *edBQMC00, *ExpComZT;
  QLineEdit *edZYH000, *edICKH00;
  QCheckBox* cbSQRQ00;  // "申请日期"
  QDateEdit *edFromDate, *edToDate;
  QPushButton *btnReadCard, *btnFirst, *btnPrior, *btnNext, *btnLast, *btnRefresh, *btnApprove, *btnUndo, *btnExit;
  TDBGridEh* DBGrid1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CurrentChanged();
  bool FindCardPatient();
  void BackToList();
  QVariant Current(const char* field) const;

  qint64 cardPatient_ = 0;
  bool shown_ = false;
};

}  // namespace his::charges
