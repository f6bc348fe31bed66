#pragma once
// TfrmZYSF_ZYPJCXZR "票据重新转入打印或作废": the failed attempts at the
// invoicing system of one operator, listed and sent again one at a time.
#include <QList>
#include <QVariantMap>

#include "core/widgets/base_forms.h"

class QComboBox;
class QDateEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;

namespace his {
class TInputEditBDE;
}

namespace his::printing {

class TfrmZYSF_ZYPJCXZR : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ZYPJCXZR(QWidget* parent = nullptr);

  QDateEdit* dtpKSRQ;  // "使用时间"
  QTimeEdit* dtpKSSJ;
  QDateEdit* dtpJSRQ;  // "至"
  QTimeEdit* dtpJSSJ;
  TInputEditBDE* edCZY000;  // "操作员"
  QComboBox* cbPJZT00;      // "票据状态"
  QPushButton* BtnTJ;       // "统计(&U)"
  QPushButton* BtnCXZR;     // "重新转入(&R)"
  QPushButton* BtnPrint;    // "打印(&P)": nothing behind it
  QTableWidget* DBGrid1;

  void FormShow();
  void BtnTJClick();
  void BtnCXZRClick();

 private:
  QList<QVariantMap> rows_;
};

}  // namespace his::printing
