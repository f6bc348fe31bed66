#pragma once
// TfrmZYSF_BYZGBXCXBB "住院医保病人结算情况表": the insured inpatients'
// settlements (fee category 3) of a period with the amount later reimbursed
// of their self-paid part, optionally of one inpatient number; the charge
// lines of the selected settlement over the settlements it replaced; both
// prints; and TfrmZYSF_BYZGBXQR "报销确认", where the cashier records once per
// settlement what was reimbursed.
#include <QPointer>

#include "core/widgets/base_forms.h"
#include "core/widgets/grid_model.h"
#include "settlement/settle_list_widgets.h"
#include "settlement/settle_query_service.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace his {
class TDbGridEhFilter;
class TDBgridEhAgent;
}  // namespace his

namespace his::settlement {

class TfrmZYSF_BYZGBXQR;

class TfrmZYSF_BYZGBXCXBB : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_BYZGBXCXBB(QWidget* parent = nullptr);

  QDateEdit* edBeginDate;
  QTimeEdit* edBeginTime;
  QDateEdit* edEndDate;
  QTimeEdit* edEndTime;
  QLineEdit* edZYH000;
  QPushButton* BtnQuery;  // 查询(&U)
  QPushButton* BtnPrint;  // 打印(&P)
  QPushButton* BtnTSDY;   // 特殊打印(&T)
  QPushButton* btnShow;   // 显示设置(&O)
  QPushButton* BtnBXQR;   // 报销确认(&B)
  QPushButton* BtnExit;   // 退出(&X)
  QCheckBox* CheckBox1;   // 显示清单明细
  TDBGridEh* DBGridEhGetJZQK;
  QLabel* lblDetail;
  TDBGridEh* DBGridEh1;
  TDbGridEhFilter* GridFilter;
  TDBgridEhAgent* GridAgent;

  void FormShow();
  void BtnQueryClick();
  void srcGetJZQKDataChange();
  void CheckBox1Click();
  void BtnPrintClick();
  void BtnTSDYClick();
  void DBGridEhGetJZQKSortMarkingChanged();
  void btnShowClick();
  void BtnBXQRClick();

  int RowCount() const;
  QVariant CurrentValue(const QString& field) const;
  const QString& TitleSuffix() const { return suffix_; }
  // The confirmation window opened last.
  TfrmZYSF_BYZGBXQR* Confirmation() const { return confirmation_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void RunListing();
  ListingSql listing_;
  QString suffix_;
  PeriodBoxes period_;
  bool shownOnce_ = false;
  QPointer<TfrmZYSF_BYZGBXQR> confirmation_;
};

// Bound to the settlement it was opened for: a row moved in the list
// meanwhile changes nothing it books.
class TfrmZYSF_BYZGBXQR : public TfrmOperateModel {
  Q_OBJECT
 public:
  TfrmZYSF_BYZGBXQR(qint64 settlement, QWidget* parent = nullptr);

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLineEdit* edBXJE00;
  QPushButton* BtnEnter;   // 确定(&Q)
  QPushButton* BtnCancel;  // 取消(&X)

  qint64 Settlement() const { return settlement_; }
  void FormShow();
  void BtnEnterClick();

  // Called after a confirmation was kept (the list runs again).
  std::function<void()> onConfirmed;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  qint64 settlement_;
  bool shownOnce_ = false;
};

}  // namespace his::settlement
