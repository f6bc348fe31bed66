#pragma once
// TfrmZYSF_PJXHZH_REG000 "票据序号互换": the cashier swaps the serials of two
// of her printed papers of one kind that went into one hand-in.
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace his::cashier {

class TfrmZYSF_PJXHZH_REG000 : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_PJXHZH_REG000(QWidget* parent = nullptr);
  void BtnConfirmClick();

  QLabel* lbNotice;
  QComboBox* edHHPJLX;
  QLineEdit *edPJXH00_1, *edPJXH00_2, *edXM0000_1, *edXM0000_2;
  QPushButton *BtnConfirm, *BtnCancel;
};

}  // namespace his::cashier
