#pragma once
// TfrmZYSF_PageSetup "报表纸张设置": the operator's report paper (size and
// orientation) that the list reports lay their pages on, and whether report
// columns spread over the page width for the rest of the session.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace his::printing {

class TfrmZYSF_PageSetup : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_PageSetup(QWidget* parent = nullptr);

  QComboBox* cmbpage;
  QLineEdit* edWidth;
  QLineEdit* edHeight;
  QRadioButton* ckZX;  // 纵向(&T)
  QRadioButton* ckHX;  // 横向(&L)
  QCheckBox* ckZZZDKZ;
  QPushButton* BitBtn1;     // 恢复默认设置(&R)
  QPushButton* BtnConfirm;  // 保存(&Q)
  QPushButton* BtnCancel;   // 取消(&C)

  void FormShow();
  void cmbpageChange();
  void ckZZZDKZClick();
  void BitBtn1Click();
  void BtnConfirmClick();
};

}  // namespace his::printing
