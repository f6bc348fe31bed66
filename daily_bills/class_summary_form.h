#pragma once
// TfrmZYSF_PrinttsRQD "住院日清单特殊打印" (住院日清单汇总特殊打印): the stays
// with daily bills in a period, found by prefix of inpatient number, name,
// ward, bed, operator and department, and for the chosen stay one summary of
// its bills of the period, summed per item for one insured-patient class.
// A new child window each time the command runs; it frees itself when
// closed.
#include <functional>

#include "daily_bills/stay_search_window.h"
#include "daily_bills/bill_query_service.h"
#include "daily_bills/class_summary_service.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace his {
class TDBGridEh;
}

namespace his::daily_bills {

class TfrmZYSF_PrinttsRQD : public StaySearchWindow {
  Q_OBJECT
 public:
  explicit TfrmZYSF_PrinttsRQD(QWidget* parent = nullptr);

  QPushButton* BtnQuery;
  QPushButton* BtnExit;
  QComboBox* ComboBox1;  // 病人类别
  QPushButton* btnPrintZYRQD;
  TDBGridEh* DBGrid2;

  // The filter of the last query.
  BillWhere WhereSql;

  void FormShow();
  void BuildWhereClause();
  void RunQuery();
  void BtnQueryClick() { RunQuery(); }
  void BtnExitClick() { close(); }
  void srcGetHZZYRQDDataChange();
  void btnPrintZYRQDClick();
  // The print of the current row as the button makes it, not yet shown;
  // without a form its message says why nothing prints.
  FilledBill SpecialSummaryBill();
  SpecialSummaryOutput Output() const;

  int RowCount() const;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  SpecialSummaryRequest request(qint64 stayId, const PatientClass& cls) const;
  bool shownOnce_ = false;
};

}  // namespace his::daily_bills
