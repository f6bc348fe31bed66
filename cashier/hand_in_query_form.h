#pragma once
// TfrmZYSF_SFY000_Cir000 "住院收费员缴款查询": the registered hand-ins of a
// window with their totals and payments, and the reprint of a slip on a new
// paper. Opened by 取消住院缴款 it is in cancel mode (a flag the command
// sets): its exit button "取消" cancels the selected hand-in.
#include <QList>
#include <QVariantMap>

#include "core/widgets/base_forms.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;

namespace his::cashier {

class TfrmZYSF_SFY000_Cir000 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_SFY000_Cir000(QWidget* parent = nullptr);

  QLineEdit* edSFY000;  // "收费员"
  QDateEdit* edFromDate;
  QTimeEdit* edFromTime;
  QDateEdit* edToDate;
  QTimeEdit* edToTime;
  QComboBox* edYYJC00;   // "分院简称"
  QLineEdit* edYJJXH0;   // "缴款序号"
  QPushButton* BtnQuery;  // "查询(&U)"
  QPushButton* BtnPrint;  // "补打票据(&P)"
  QPushButton* btnDetail;  // "显示缴款信息(&R)"
  QPushButton* BtnExit;   // "退出(&X)", "取消" in cancel mode
  QCheckBox* ckDetail;    // "显示明细信息(&I)"
  QTableWidget* DBGrid1;
  QTableWidget* DBGrid2;
  QLabel* StatusBar1;

  void setCancelMode(bool on);
  bool cancelMode() const { return cancelMode_; }
  void LoadSlipNumber();
  void BtnQueryClick();
  void BtnPrintClick();
  void btnDetailClick();
  void BtnExitClick();
  const QList<QVariantMap>& rows() const { return rows_; }

 private:
  void showCurrent();
  QString baseCaption() const;

  bool cancelMode_ = false;
  QList<QVariantMap> rows_;
};

}  // namespace his::cashier
