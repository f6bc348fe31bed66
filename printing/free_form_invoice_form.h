#pragma once
// TfrmZYSF_PrintZYFP_ZDY "补打住院票据" (自定义发票打印, 费用管理 menu): an
// inpatient invoice written by hand. In browse mode the form lists the
// invoices stored so and shows the chosen one; "新增(&A)" opens entry mode:
// the patient's particulars, the amount of each invoice item (three to a
// row) and the nine payment lines; "打印(&P)" checks that they balance,
// stores the invoice on the next paper of the cashier's stock and prints it
// (or previews it, by the operator's print mode); "取消(&Q)" stores nothing.
#include <QString>

#include "core/widgets/base_forms.h"
#include "printing/free_form_invoice_service.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::printing {

class TfrmZYSF_PrintZYFP_ZDY : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_PrintZYFP_ZDY(QWidget* parent = nullptr);

  void BtnQueryClick();
  void btnAddClick();
  void btnCancelClick();
  void BtnPrintClick();
  // Recomputes the total, its words, the cash received and the self-paid part.
  void Recalculate();
  void ReadNewSerial();
  bool EntryMode() const { return entry_; }
  const FreeFormRows& Rows() const { return rows_; }
  // The typed invoice as the print takes it.
  FreeFormInvoice Typed() const;
  // Types an amount into the item of that name (tests and the grid's editor).
  bool SetItemAmount(const QString& item, const QString& amount);

  QLineEdit *edPJSYR0, *edFPXH00;
  QDateEdit *edCZRQ00, *edCZRQ00_End;
  QPushButton *BtnQuery, *btnAdd, *btnCancel, *BtnPrint, *BtnExit;
  QTableWidget *DBGrid1, *tsGrid1;
  QLineEdit *edXM0000, *edKSMC00, *edBXH000, *edZYHGHH;
  QLineEdit* payments[kPaymentCount];  // edYSXJ00 ... edZFJE00
  QLabel *lb_PJXH00, *lbl_PJH000, *lb_CZRQ00, *lb_SFY000, *lb_HJJE00, *lb_HJDXJE;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setEntryMode(bool entry);
  void fillGrid(const std::vector<std::pair<QString, QString>>& items);
  void runQuery();
  void showRecord();

  FreeFormRows rows_;
  bool entry_ = false;
  bool shown_ = false;
  bool filling_ = false;
};

}  // namespace his::printing
