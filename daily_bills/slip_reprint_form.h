#pragma once
// TfrmZYSF_PrintJZD "补打记帐单": the charge documents of inpatients entered in
// a period that hold at least one registered line (SFYDJ0 '1'), found by exact
// inpatient number, name, ward, bed and department, and the chosen document's
// treatment slips and charge slip printed again through PrintJZDSlips.
// A document stands once, under the header of its own stay: a patient with two
// stays does not see each document twice.
#include "daily_bills/stay_search_window.h"
#include "daily_bills/slip_reprint_service.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace his {
class TDBGridEh;
}

namespace his::daily_bills {

class TfrmZYSF_PrintJZD : public StaySearchWindow {
  Q_OBJECT
 public:
  explicit TfrmZYSF_PrintJZD(QWidget* parent = nullptr);

  QPushButton* BtnQuery;
  QPushButton* BtnPrintOneZYRQD;  // 打印记帐单(&P)
  QPushButton* BtnExit;
  TDBGridEh* DBGrid2;
  QStatusBar* StatusBar1;

  BillWhere WhereSql;

  void FormShow();
  void BuildWhereClause();
  void QueryDocuments();
  void BtnQueryClick() { QueryDocuments(); }
  void BtnExitClick() { close(); }
  void BtnPrintOneZYRQDClick();
  void srcGetHZZYRQDDataChange();
  int RowCount() const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool shownOnce_ = false;
};

}  // namespace his::daily_bills
