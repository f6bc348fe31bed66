#pragma once
// TfrmMZSF_FPPageSetup "套打纸张设置": the size of the pre-printed invoice
// paper, in millimetres. Invoice layouts opened after a save use it.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace his::printing {

class TfrmMZSF_FPPageSetup : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmMZSF_FPPageSetup(QWidget* parent = nullptr);

  void BtnConfirmClick();  // "保存(&Q)"

  QLineEdit* edWidth = nullptr;
  QLineEdit* edHeight = nullptr;
  QPushButton* BtnConfirm = nullptr;
  QPushButton* BtnCancel = nullptr;
};

}  // namespace his::printing
