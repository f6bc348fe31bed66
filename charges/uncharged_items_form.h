#pragma once
// TfrmZYSF_BRDSFXMCX "住院病人待收费的项目查询" (查询 menu): what an inpatient
// still awaits charging between two entry days, in three tabs: the
// medical-tech documents not yet charged with the items of the current one,
// the prescriptions not charged or not dispensed with their lines, and the
// ward's drug requests. 查询(&U) searches the tab shown; the others keep what
// they showed.
#include <QString>

#include "core/widgets/base_forms.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace his {
class TDBGridEh;
}

namespace his::charges {

class TfrmZYSF_BRDSFXMCX : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_BRDSFXMCX(QWidget* parent = nullptr);

  void BtnQueryClick();

  QLineEdit* Edit_ZYH;
  QDateEdit *edFromDate, *edToDate;
  QPushButton *BtnQuery, *BtnExit;
  QTabWidget* PageControl1;
  TDBGridEh *DBGridYJD, *DBGridYJDMX;  // "未收费的医技单 "
  TDBGridEh *DBGridCF, *DBGridCFMX;    // "未发药或未记帐零星处方"
  TDBGridEh* DBGridYZ;                 // "未记帐或未发药的医嘱处方"
  QLabel *lblYJD, *lblCF, *lblYZ;      // the master grids' footers

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void srcGetGZYJDDataChange();
  void srcGetGZCFDDataChange();

  bool shown_ = false;
};

}  // namespace his::charges
