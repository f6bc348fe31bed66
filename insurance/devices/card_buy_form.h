#pragma once
// TfrmZYSF_CardBuy "病人购卡操作": the card number and password of the
// patient card sold with an admission. The cashier reads or types the card's
// number and types its password; OK is possible only with a number. The
// caller shows the dialog modally and, after OK, reads both edits.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace his::insurance {

class TfrmZYSF_CardBuy : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_CardBuy(QWidget* parent = nullptr);

  QLineEdit* edICKH00_1;  // 病人卡号
  QLineEdit* edKL0000_1;  // 卡密码
  QPushButton* BitBtn1;   // 读卡(&R)
  QPushButton* btnOK;     // 购卡(&Q)
  QPushButton* BitBtn3;   // 取消(&C)

  void BitBtn1Click();
  void edICKH00_1Change();
  void btnOKClick();
  void BitBtn3Click();
};

}  // namespace his::insurance
