#pragma once
// TfrmZYSF_PrintJZD "补打记帐单": the charge documents of inpatients entered in
// a period that hold at least one registered line (SFYDJ0 '1'), found by exact
// inpatient number, name, ward, bed and department, and the chosen document's
// treatment slips and charge slip printed again through PrintJZDSlips.
// A document stands once, under the header of its own stay: a patient with two
// stays does not see each document twice.
#include <QDate>

#include "core/widgets/base_forms.h"
#include "core/widgets/lookup_edit.h"
#include "daily_bills/bill_query_service.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace his {
class TDBGridEh;
}

namespace his::daily_bills {

struct ChargeDocumentInput {
  QString inpatientNo;  // edZYH
  QString name;         // edXM
  QString ward;         // edBQMC
  QString bed;          // edCWH
  QString bedPrefix;    // the picked ward's prefix, put before the bed
  QString department;   // edKSMC
  QDate from, to;       // the documents' day, both included
};
// BuildWhereClause: exact matches over VW_ZY_JZDBRX A and ZY_BRFY00 C, bound.
BillWhere BuildChargeDocumentWhere(const ChargeDocumentInput& input);
// QueryDocuments' statement: one row per document (DJH000, BRID00, ZYID00,
// ZYH000, MRN000, XM0000, XB0000, CSRQ00, RYBQMC, RZKSMC, RYCWH0), ordered by
// document number.
BillListingSql ChargeDocumentsSql(const BillWhere& where);

class TfrmZYSF_PrintJZD : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_PrintJZD(QWidget* parent = nullptr);

  QLineEdit* edXM;
  QLineEdit* edZYH;
  TInputEditBDE* edBQMC;
  QLineEdit* edCWH;
  TInputEditBDE* edKSMC;
  QDateEdit* edFromCZRQ;
  QDateEdit* edEndCZRQ;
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
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  bool shownOnce_ = false;
};

}  // namespace his::daily_bills
