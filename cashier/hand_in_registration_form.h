#pragma once
// TfrmZYSF_SFY000_Settle "住院收费员缴款设置": lists a cashier's payments not
// yet handed in up to a cut-off and registers the hand-in, then prints its
// document through PrintJKD.
#include <QList>
#include <QVariantMap>

#include "core/widgets/base_forms.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;

namespace his::cashier {

class TfrmZYSF_SFY000_Settle : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_SFY000_Settle(QWidget* parent = nullptr);

  QComboBox* edSFY000;     // "操作员": the cashier key
  QDateEdit* edToSFDate;   // "结算截止时间"
  QTimeEdit* edToTime;
  QPushButton* BtnQuery;   // "查询(&U)"
  QTableWidget* DBGrid1;   // the payments not handed in
  QLabel* Label3;          // totals per way of payment
  QLineEdit* edYJJXH0;     // "缴款单序号:"
  QPushButton* btnOK;      // "缴款结算(&Q)"
  QPushButton* BitBtn2;    // "退  出(&X)"
  QTableWidget* DBGridEh1;  // the deposit income list of the new hand-in (printing only)
  QTableWidget* DBGridEh2;  // its deposit withdrawal list

  void FormShow();
  void LoadCashiers();
  void BtnQueryClick();
  void btnOKClick();
  // The number of the hand-in registered here, "0" before one.
  QString lastHandIn() const { return lastHandIn_; }

 protected:
  void FormKeyDown(int& key, Qt::KeyboardModifiers modifiers) override;

 private:
  QString cutOffDate() const;
  QString cutOffTime() const;
  bool shiftTimeHolds();

  QString lastHandIn_ = QStringLiteral("0");
  QString limit_;  // the latest cut-off allowed, "yyyyMMddHH:mm:ss", as last read from the server
  QString nowText_;
};

}  // namespace his::cashier
