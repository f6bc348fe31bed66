#pragma once
// TFrmZYSF_XSEYCSJBC "新生儿数据异常补传": the newborns of insured mothers
// born in a period (or of one stay), each with its settlements; the cashier
// redoes any of the four newborn exchanges by hand: the registration under
// the mother's card and its reversal, a settlement's charges sent and taken
// back.
#include <QVariantMap>

#include "core/pickers/pick_list_service.h"
#include "core/widgets/base_forms.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace his::insurance {

class TFrmZYSF_XSEYCSJBC : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TFrmZYSF_XSEYCSJBC(QWidget* parent = nullptr);

  // "查询(&U)": the newborns born in the period, of the typed stay only
  // when an inpatient number is typed.
  void btnQueryClick();
  void bt_xserydjClick();
  void bt_xsrqxryClick();
  void bt_xsrfyfsClick();
  void bt_xsrfycxClick();

  const PickRows& Newborns() const { return newborns_; }
  const PickRows& Settlements() const { return settlements_; }
  QVariantMap CurrentNewborn() const;
  QVariantMap CurrentSettlement() const;
  // Makes a row of the lists the current one.
  void SelectNewborn(int row);
  void SelectSettlement(int row);

  QDateEdit *edFromDate, *edToDate;
  QLineEdit* edZYH000;
  QPushButton *btnQuery, *btnExit;
  QPushButton *bt_xserydj, *bt_xsrqxry, *bt_xsrfyfs, *bt_xsrfycx;
  QTableView *DBGridNewborn, *DBGridSettlement;
  QStandardItemModel *newbornModel, *settlementModel;

 private:
  void ShowNewborns(int keepRow = 0);
  void NewbornChanged();
  void ShowSettlements();
  void UpdateButtons();
  // The newborn's row when the buttons may act on it: nothing without one,
  // an error box without the mother's discharge date.
  bool NewbornReady(QVariantMap* row);

  PickRows newborns_, settlements_;
};

}  // namespace his::insurance
