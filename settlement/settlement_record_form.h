#pragma once
// TfrmZYSF_SHOW00_JZXX00 "病人结账信息显示": one settlement of a stay, read
// only: the settlement row with its payers' split, its amounts per invoice
// item and the receipt printed for it, under the patient's name, sex, birth
// date and record number. An invoice item opens the charge lines behind it.
//
// Its openers (the patient detail window, the receipt usage audit) create it
// by class name, call ShowJZXX with the settlement number and show it.
#include <QString>

#include "core/widgets/base_forms.h"

class QLineEdit;
class QPushButton;
class QAction;

namespace his {
class TDBGridEh;
}

namespace his::settlement {

// Shows a working window as a child of the main window's area (freed when
// it closes); a window of its own where there is no main window.
void ShowChildForm(QWidget* form);

class TfrmZYSF_SHOW00_JZXX00 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_SHOW00_JZXX00(QWidget* parent = nullptr);

  Q_INVOKABLE void ShowJZXX(double settlement);
  // The same for openers that hold the number as an integer.
  Q_INVOKABLE void ShowJZXX(qint64 settlement) { ShowJZXX(double(settlement)); }
  // The charge lines of the current invoice item (the grid's double click
  // and its pop-up item "显示该发票项目明细..."); the drill-down window, or
  // nullptr when it is not there or shows nothing.
  QWidget* ShowItemDetail();

  QLineEdit *edBRXM00, *edBRXB00, *edBRCSRQ, *edMRN000;
  TDBGridEh* DBGrid6;  // the settlement
  TDBGridEh* DBGrid7;  // its invoice items
  TDBGridEh* DBGrid8;  // its receipt
  QAction* actItemDetail;
  QPushButton* BitBtn1;

 private:
  void SettlementRowChanged();

  qint64 settlement_ = 0;
  qint64 patient_ = 0;
};

}  // namespace his::settlement
