#pragma once
// TfrmZYSF_SetupPrinters "打印机设置": the operator chooses the printers of
// the desk's four roles. Saving changes this session's roles at once and the
// operator's stored choice for later sessions; it does not switch printers.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace his::printing {

class TfrmZYSF_SetupPrinters : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_SetupPrinters(QWidget* parent = nullptr);

  // Saves the four boxes. False when the database refused (already shown).
  bool SavePrinters();
  void BtnConfirmClick();  // "确定(&Q)": save, then close
  void BtnSaveClick();     // "应用(&A)": save, stay open
  void BtnExitClick();     // "退出(&X)"

  QComboBox* cbPrinters = nullptr;     // other documents
  QComboBox* cbPrinters_FP = nullptr;  // invoices
  QComboBox* cbPrinters_YB = nullptr;  // insurance
  QComboBox* cbPrinters_WD = nullptr;  // wristbands
  QLineEdit* lvlPrinter = nullptr;     // the default printer, shown only
  QPushButton* BtnConfirm = nullptr;
  QPushButton* BtnSave = nullptr;
  QPushButton* BtnExit = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
};

}  // namespace his::printing
