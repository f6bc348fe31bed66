#pragma once
// TfrmZYSF_PrintZYHuiZongRQD "住院日清单汇总": the cashier's list of daily bills
// by patient, ward, bed, operator, department, stay situation and period, the
// starting point of the desk's daily-bill prints: one bill, the summary over
// chosen list numbers (plain and two-column), the special item list and the
// list itself on the grid printer. Stays with charges awaiting correction are
// drawn in blue. The discharge settlement opens it through the form registry:
// it sets edZYH and edFromCZRQ and clicks BtnQuery before showing it, so the
// window's start-up runs when it is made.

#include <functional>
#include <vector>

#include "core/widgets/input_controls.h"
#include "daily_bills/stay_search_window.h"
#include "daily_bills/all_bills_print.h"
#include "daily_bills/summary_query_service.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace his::daily_bills {

class TfrmZYSF_SelectHZZYRQDNo;

class TfrmZYSF_PrintZYHuiZongRQD : public StaySearchWindow {
  Q_OBJECT
 public:
  explicit TfrmZYSF_PrintZYHuiZongRQD(QWidget* parent = nullptr);

  QComboBox* CbB_ZYQK;
  TExpandComboBox* ExbFPXM;
  QLabel* lbYBZX;
  TExpandComboBox* Com_ybzx;
  QCheckBox* chk_printbyYBZX;
  QLabel* lbMY;
  QComboBox* ECBMY;
  QCheckBox* CheckBox1;  // 打印医疗清单
  QCheckBox* CheckBox2;  // 打印伙食/代办费
  QCheckBox* CB_WJSFY;   // 未结算费用
  QPushButton* BtnQuery;
  QPushButton* BtnPrintOneZYRQD;
  QPushButton* btnPrintBRHZRQD;
  QPushButton* btnPrintZYRQD;
  QPushButton* btnPrintZYRQD_New;
  QPushButton* btnPrintZYRQD_ALL;
  QPushButton* btnPrintZYRQD_DOUBLE;
  QPushButton* btnPrintPart;
  QPushButton* BtnTsPrint;
  QPushButton* BtnExit;
  QTableView* DBRH_HZQD;  // the list
  QTableView* DBGridEh1;  // the special list's items

  // The window's own state, shared by its prints.
  QString SourceView = QStringLiteral("VW_ZY_RQD000");
  BillWhere RowFilter;
  std::vector<qint64> UncorrectedStayIds;
  bool DatesFromStay = false;
  int SummaryPrintMode = 1;
  QString PrintYBZXLB;
  QString PrintFBBH00;
  int SelFPItemId = 0;
  QString SelFPItemName;
  QString SelFPItemCode;
  std::vector<clsFPItem> FPItemList;
  QMenu* FPItemMenu;

  void FormShow();
  Q_INVOKABLE void BtnQueryClick();
  void BuildWhereClause();
  void RunQuery();
  void FillDatesFromStay();
  QString GetUnbilledSuffix() const;
  void CB_WJSFYClick();
  void srcGetHZZYRQDDataChange();
  void BtnPrintOneZYRQDClick();
  // The current row's bill as that button fills it, not yet shown.
  FilledBill OneBill();
  void btnPrintBRHZRQDClick();
  void btnPrintZYRQD_ALLClick();
  void btnPrintZYRQD_DOUBLEClick();
  // Every listed stay's summary as those buttons fill it, not yet shown.
  FilledBill EveryStaySummaryBill(bool twoColumn);
  // The every-patient run as the button makes it, not yet filled.
  AllBillsRequest EveryPatientRun();
  void btnPrintZYRQDClick();
  void btnPrintZYRQD_NewClick();
  void PrintSpecialItemList();
  void btnPrintPartClick();
  void FPItemMenuClick(const QString& caption);
  void BtnTsPrintClick();
  void BtnExitClick() { close(); }
  void OpenTemplateDesigner();

  const printing::DataSet& Listing() const { return listing_; }
  const printing::DataSet& SpecialItems() const { return specialItems_; }
  int CurrentRow() const;
  bool RowIsBlue(int row) const;
  // The list-number dialog as the summaries fill it, not yet shown.
  TfrmZYSF_SelectHZZYRQDNo* MakeSummaryDialog(bool twoColumn);
  // Shows the dialog and frees it unless it freed itself on closing.
  void ShowSummaryDialog(TfrmZYSF_SelectHZZYRQDNo* d);

  // Shows the list-number dialog; tests look at it instead.
  std::function<void(TfrmZYSF_SelectHZZYRQDNo*)> showSummaryDialog;
  std::function<bool(const QString& path)> openInEditor;
  // Pops the item menu up and hands back the entry chosen (none: dismissed);
  // tests choose instead.
  std::function<QAction*(QMenu*)> popupMenu;
  // The grid printer (title, subtitle, first footer line); tests look instead.
  std::function<void(QTableView* grid, const QString& title, const QString& subtitle, const QString& footer)>
      printGrid;
  // Records a print's evaluation event for the patient of a stay.
  std::function<void(const QString& kind, qint64 stayId)> logEvaluation;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool restricted();
  void printEveryStaySummary(bool twoColumn);
  QueryBillContext printContext(const ListedBill& bill) const;
  ListedBill currentBill() const;
  void fillList();
  void chooseCentre();

  QStandardItemModel* listModel_;
  QStandardItemModel* itemsModel_;
  printing::DataSet listing_;
  printing::DataSet specialItems_;
  bool motherInfantShown_ = false;
};

}  // namespace his::daily_bills
