#pragma once
// TfrmZYSF_ZYRiQingDanCir "住院日清单查询": the cashier's window for finding
// daily bills by patient, ward, bed, department, operator, branch and period,
// looking at a bill's lines, reprinting one bill ("补打清单") or every listed
// bill ("全部打印"), and opening the bill detail window and a stay's uncharged
// prescriptions and medical-tech documents. A new child window each time the
// command runs; it frees itself when closed.

#include <QCheckBox>
#include <QComboBox>
#include <functional>
#include <optional>

#include "core/widgets/base_forms.h"
#include "core/widgets/grid_sort.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "daily_bills/all_bills_print.h"
#include "daily_bills/bill_query_service.h"
#include "daily_bills/bill_templates.h"
#include "daily_bills/query_bill_print.h"

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimeEdit;

namespace his::daily_bills {

class TfrmZYSF_showRQDDetail;

class TfrmZYSF_ZYRiQingDanCir : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ZYRiQingDanCir(QWidget* parent = nullptr);

  QLineEdit* edXM;
  QLineEdit* edZYH;
  QLineEdit* edJSH;
  TInputEditBDE* edBQMC;
  QLineEdit* edCWH;
  QLineEdit* edCWH_End;
  TInputEditBDE* edKSMC;
  TInputEditBDE* edCZYXM;
  QDateEdit* edFromCZRQ;
  QDateEdit* edEndCZRQ;
  QTimeEdit* edFromTime;
  QTimeEdit* edToTime;
  TExpandComboBox* edYYJC00;
  TExpandComboBox* EXP_BRLB;
  TExpandComboBox* ed_TJLX;
  QLabel* lbMY;
  QComboBox* ECBMY;
  QCheckBox* CB_ZYBR;
  QCheckBox* CB_CYBR;
  QPushButton* BtnQuery;
  QPushButton* btnPrintZYRQD;
  QPushButton* btnAll;
  QPushButton* BtnExit;
  QCheckBox* CBShowDetail;
  QLabel* lbYBZX;
  TExpandComboBox* Com_ybzx;
  QCheckBox* chk_printbyYBZX;
  QCheckBox* chk_NHBR;
  QCheckBox* CB_XZBR;
  QWidget* pnlPrintContent;
  QCheckBox* CheckBox1;  // 打印医疗清单
  QCheckBox* CheckBox2;  // 打印伙食/代办费
  QTableView* DBGridEh2;  // the listing
  QLabel* lbListFooter;
  QWidget* pnlDetail;
  QTableView* DBGridEh1;  // the bill's lines
  QLabel* lbDetailFooter;
  QMenu* PopupMenu1;
  QAction* N1;  // 显示日清单明细信息...
  QAction* N3;  // 显示未收费的处方单信息...
  QAction* N5;  // 显示未收费的医技单信息...

  QString ViewName = QStringLiteral("VW_ZY_RQD000");
  BillWhere WhereSql;
  BillWhere SelectedSql;
  QString TwoColumnFr3 = QStringLiteral("N");

  void FormShow();
  void BtnQueryClick() { RunQuery(); }
  void BuildWhereClause();
  void RunQuery();
  void LoadBillLines();
  qint64 GetPatientId(qint64 stayId);
  void srcGetZYRQDDataChange();
  void CBShowDetailClick();
  void DBGridEh2DblClick();
  void N3Click();
  void N5Click();
  void edYYJC00Change();
  void DBGridEh2SortMarkingChanged(int column, bool descending);
  void btnPrintZYRQDClick();
  void btnAllClick();
  void BtnExitClick();
  // Ctrl+F12: the bill template in the desktop's editor.
  void OpenTemplateDesigner();

  // The listing as it stands, the check marks as ticked.
  const printing::DataSet& Listing() const { return listing_; }
  const printing::DataSet& BillLines() const { return lines_; }
  int CurrentRow() const;
  void SetCurrentRow(int row);
  bool RowTicked(int row, const QString& column) const;  // FLAG00 or XZ0000
  void SetRowTicked(int row, const QString& column, bool on);
  bool MotherInfantChooserShown() const { return motherInfantShown_; }
  // The query window's period as the prints read it.
  QString FromDate() const;
  QString ToDate() const;
  QString FromTime() const;
  QString ToTime() const;
  // The statement the listing last ran, its order included.
  QString ListingSql() const { return listingSql_; }

  // The row's bill as the prints read it, and what the window knows of the
  // print (the session's settings, the chosen centre, the period).
  ListedBill ListedBillAt(int row) const;
  QueryBillContext PrintContext(const ListedBill& bill) const;
  // The template prints: the ticked bills (FLAG00), or every listed bill.
  // With `restricted`, the bills of stays that may not be printed are left
  // out and their refusals put there (nothing left: no form, no message).
  FilledBill TemplateBill(bool everyBill, QStringList* restricted = nullptr);
  // The two-column template print: mode "0" the ticked bills only, any other
  // mode every listed bill.
  FilledBill PrintTwoColumn(const QString& mode, QStringList* restricted = nullptr);
  // Print-all's run: the marked stays (with "按选中打印") into SelectedSql,
  // then the report filled, not yet shown.
  AllBillsRequest AllBillsRun();
  // Records the service-evaluation event of a bill print for the patient of
  // a stay; tests put their own.
  std::function<void(qint64 stayId)> logEvaluation;

  // Opens a file in the desktop's editor; tests put their own.
  std::function<bool(const QString& path)> openInEditor;
  // The detail window the last double-click opened.
  TfrmZYSF_showRQDDetail* LastDetailWindow = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What a template print reads of the window; none when every bill was restricted.
  std::optional<TemplatePrint> templatePrint(bool everyBill, QStringList* restricted) const;
  void fillListingGrid();
  void fillLinesGrid();
  void openDocumentPicker(const char* className, const QString& caption, bool medicalTech);

  QStandardItemModel* listModel_;
  QStandardItemModel* linesModel_;
  printing::DataSet listing_;
  printing::DataSet lines_;
  Binds listingBinds_;
  QString listingSql_;
  GridSortColumns sortColumns_;
  bool motherInfantShown_ = false;
  bool perChargeTime_ = false;
  bool shownOnce_ = false;
  bool filling_ = false;
};

}  // namespace his::daily_bills
