#pragma once
// TfrmZYSF_SelectDJH000 "选择新的单据号": opened by the charge finder's
// "按单据号(&D)", it finds an uncharged prescription or medical-tech document
// by its number, opens charge entry on the document's stay and puts the
// document into its grid; OK when charge entry was opened.
#include <QDialog>

#include "charges/document_finder_service.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace his::charges {

class TfrmZYSF_SelectDJH000 : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_SelectDJH000(QWidget* parent = nullptr);

  // The finder's right to let the cashier charge into arrears ("允许录入").
  bool AllowArrearsRight = false;

  QRadioButton *rbCF, *rbYJ;
  QLineEdit *edCFLSH0, *edYJDJH0;
  QPushButton *btnOK, *btnCancel;

  void FindByDocument();

 private:
  QLineEdit* NumberField() const;
};

}  // namespace his::charges
