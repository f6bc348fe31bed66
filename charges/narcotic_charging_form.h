#pragma once
// TFrmZYSF_DMCFQFJZ "住院收费毒麻处方记账" (住院毒麻处方记账): the cashier finds
// a stay by inpatient number, ward and bed, sees its narcotic prescriptions
// not yet charged with the lines of the current one, and charges the
// selected ones (or the current one) in one press: 费用登记(&F).
#include <QString>

#include "charges/narcotic_charging_service.h"
#include "core/widgets/base_forms.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace his::charges {

class PickGrid;

class TFrmZYSF_DMCFQFJZ : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TFrmZYSF_DMCFQFJZ(QWidget* parent = nullptr);

  void Search();
  void btnBtFYDJClick();
  qint64 Stay() const { return stay_; }

  QLineEdit *edtZYH000, *edtCWH000, *edtXM0000, *edtXB0000;
  QComboBox* EcombBQ;
  QPushButton *btnBtFYDJ, *Button2;
  PickGrid *DBGridEh1, *DBGrid2;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void CurrentChanged();
  QString PrefixOfChosenWard() const;

  qint64 stay_ = 0;
  bool shown_ = false;
};

}  // namespace his::charges
