#pragma once
// TfrmZYSF_PJZF00_REG000 "当前票据序号作废" (住院票据当前号作废): a cashier
// voids her current serial of a receipt kind, or a later one of the same
// range; for the inpatient invoice the fiscal blank bill too when a bill
// service is on. The dialog stays open for further voids when asked.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace his::printing {

class TfrmZYSF_PJZF00_REG000 : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_PJZF00_REG000(QWidget* parent = nullptr);

  // The current serial of the chosen kind into the field, the fiscal box
  // by the kind and the services.
  void KindChanged();
  void UpdateFiscalOption();
  void BtnConfirmClick();

  QComboBox* edHHPJLX;
  QLineEdit* edPJXH00_1;
  QCheckBox *CBZFDQPJ, *CB_SFZFCZPJ;
  QPushButton *BtnConfirm, *BtnCancel;

 private:
  void showCurrent();
  QString kindName() const;
};

}  // namespace his::printing
