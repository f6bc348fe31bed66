#pragma once
// TfrmMZSF_FPHBPrint "住院发票合并打印": the reprint form's dialog that puts
// two or more of one patient's invoices onto one new paper. CL_ShowFP lists
// the reprint list's settlements ("settlement_name"), the cashier ticks
// them; "打印(&P)" merges them in one transaction (all or nothing) and prints
// the merged invoice, which carries every ticked settlement; "退出(&X)"
// cancels.
#include <QDialog>
#include <QString>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace his::printing {

class TfrmMZSF_FPHBPrint : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmMZSF_FPHBPrint(QWidget* parent = nullptr);

  void AddInvoice(qint64 settlement, const QString& name);
  void BtnPrintClick();

  QListWidget* CL_ShowFP;
  QLineEdit* edPJXH00_NEW000;  // the new serial, hidden
  QPushButton *BtnPrint, *BtnExit;
};

}  // namespace his::printing
