#pragma once
// TfrmZYSF_ZYRiQingDanCir_KS "住院病人费用明细信息查询": the daily bills of a
// period found by prefix of inpatient number, name, ward, bed, operator and
// department (each bound), the chosen bill's lines with their ordering and
// executing departments, that bill printed grouped by invoice item and
// executing department, the bill's detail window, and the stay's
// prescriptions and medical-tech documents not yet charged, listed only.
#include <QDate>
#include <optional>

#include "daily_bills/stay_search_window.h"
#include "daily_bills/department_detail_service.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

namespace his {
class TDBGridEh;
}

namespace his::daily_bills {

class TfrmZYSF_ZYRiQingDanCir_KS : public StaySearchWindow {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ZYRiQingDanCir_KS(QWidget* parent = nullptr);

  QPushButton* BtnQuery;
  QPushButton* BtnExit;
  QLabel* lbMY;
  QComboBox* ECBMY;  // 全部, 母亲, 婴儿
  QCheckBox* CBShowDetail;
  QPushButton* btnPrintZYRQD;
  TDBGridEh* DBGridEh2;
  QLabel* lbListFooter;
  QWidget* pnlDetail;
  TDBGridEh* DBGridEh1;
  QLabel* lbDetailFooter;
  QMenu* popList;
  QAction* N1;  // 显示日清单明细信息...
  QAction* N3;  // 显示未收费的处方单信息...
  QAction* N5;  // 显示未收费的医技单信息...

  // The view chosen when shown, and the filter of the last query.
  QString ViewName = QStringLiteral("VW_ZY_RQD000");
  BillWhere WhereSql;

  void FormShow();
  void BuildWhereClause();
  void QueryBills();
  void BtnQueryClick() { QueryBills(); }
  void BtnExitClick() { close(); }
  void srcGetZYRQDDataChange();
  void CBShowDetailClick();
  void ShowBillLines();
  void btnPrintZYRQDClick();
  void DBGridEh2DblClick();
  void N3Click();
  void N5Click();

  bool MotherInfantMode() const { return motherInfant_; }
  int RowCount() const;
  int LineCount() const;
  // The current row's bill; none without a row.
  std::optional<DepartmentBillKey> CurrentBill() const;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool shownOnce_ = false;
  bool motherInfant_ = false;
};

}  // namespace his::daily_bills
