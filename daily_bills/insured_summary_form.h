#pragma once
// TfrmZYSF_PrintYbbrQD "住院日清单汇总" (医保病人汇总清单打印): an insured stay's
// charges summed per item and printed whole, or, when the stay's total
// reaches the self-pay limit of the patient's insured class, as two lists
// split where the running total first passes the limit; the summary of one
// invoice item alone; and the stay's charge list exported for the insurer's
// program into the folder "费用清单" of the exchange folder. The print mode,
// the chosen item and the split belong to the window; sums compare in exact
// cents.
#include <vector>

#include "core/widgets/base_forms.h"
#include "daily_bills/insured_summary_service.h"
#include "daily_bills/summary_query_service.h"

class QLineEdit;
class QMenu;
class QPushButton;

namespace his {
class TDBGridEh;
class TExpandComboBox;
}

namespace his::daily_bills {

class TfrmZYSF_PrintYbbrQD : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_PrintYbbrQD(QWidget* parent = nullptr);

  QLineEdit* edZYH;
  TExpandComboBox* ECB_RYRQ;
  QPushButton* BtnQuery;
  QPushButton* BtnExit;
  QPushButton* btnPrintZYRQD;  // 打印汇总单(&M)
  QPushButton* btnPrintPart;   // 打印单项单(&N)
  QPushButton* BitBtn1;        // 传出费用清单(&C)
  TDBGridEh* DBGrid2;
  QMenu* popMenu;

  // This window's print state.
  int PrintMode = 1;  // 1 whole summary, 2 one invoice item
  QString ChosenFPItemId, ChosenFPItemName;
  std::vector<clsFPItem> FPItemList;  // the items behind the menu's entries

  void edZYHExit();
  void BtnQueryClick();
  void btnPrintZYRQDClick();
  void btnPrintPartClick();
  void FPItemMenuClick(QAction* entry);
  void BitBtn1Click();
  int RowCount() const;
  qint64 ChosenStay() const;
  // The bills "打印汇总单(&M)" makes now, not yet shown.
  std::vector<FilledBill> SummaryBills();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;
};

}  // namespace his::daily_bills
