#pragma once
// TFrmZYSF_ZRZYFY "择日住院费用处理" (门诊病人择日住院费用处理, 费用管理 menu):
// the cashier finds an admitted patient by card or inpatient number, sees
// the outpatient scheduled-admission registrations of a range of days with
// the outpatient charges that may move, and moves them (with the deposits
// paid for them) onto the stay in one transaction: 择日费用处理. The second
// view lists the moves made in the range.
#include <QList>
#include <QString>

#include "charges/scheduled_admission_service.h"
#include "core/widgets/base_forms.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace his::charges {

class TFrmZYSF_ZRZYFY : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TFrmZYSF_ZRZYFY(QWidget* parent = nullptr);

  void TBtnReadICKClick();
  void bt_QueryClick();
  void Bt_MZZRCXClick();  // what can move
  void Bt_ZYZRCXClick();  // what moved
  void Bt_ZRZYFYCLClick();

  qint64 Stay() const { return stay_; }
  qint64 Patient() const { return patient_; }
  qint64 LastSerial() const { return serial_; }
  bool MovedView() const { return movedView_; }

  QDateEdit *edksrq00, *edJSRQ00;
  QRadioButton *rbickh00, *rbzyh000;
  QPushButton *TBtnReadICK, *bt_Query;
  QLineEdit* edICKH00;
  QLineEdit *edBRXM00, *edBRXB00, *edBRFBMC, *edBRZJBH, *edzyh000, *eddqbq00, *eddqks00, *edcwh000;
  QPushButton *Bt_MZZRCX, *Bt_ZYZRCX, *Bt_ZRZYFYCL, *btexit;
  TDBGridEh *DBEH_MZZYGH, *dbeh_zyzrgh;  // registrations / moves, in one place
  TDBGridEh *DBGridEh1, *DBEH_ZRZYZYFY;  // outpatient / inpatient charge lines
  TDBGridEh *DBEH_MZYJJZC, *DBEH_ZYYJJZR;  // deposits moved out / in
  QLabel *lblMZFY, *lblZYFY;               // the charge grids' footers

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void FormKeyDown(int& key, Qt::KeyboardModifiers modifiers) override;

 private:
  void FindingModeChanged();
  void SearchStay(bool byCard);
  void ClearStay();
  void CloseLists();
  void LoadLists();
  ScheduledRange Range() const;
  QList<qint64> ListedRegistrations() const;

  qint64 stay_ = 0, patient_ = 0, serial_ = 0;
  bool movedView_ = false;
  bool shown_ = false;
};

}  // namespace his::charges
