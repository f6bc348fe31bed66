#pragma once
// TfrmZYSF_ZYPJSYHXQK "住院收费票据使用核销情况" (住院票据使用核销情况): the
// papers used and voided over one run of serials of a kind, for the monthly
// write-off return, previewed on TfrmZYSF_ZYPJSYHXQK_print.
#include "cashier/receipt_usage_service.h"
#include "core/widgets/base_forms.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace his::printing {

class TFormRpPreview;

class TfrmZYSF_ZYPJSYHXQK : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_ZYPJSYHXQK(QWidget* parent = nullptr);
  void BtnQueryClick();
  // The return previewed; nullptr when it could not be laid out (said).
  TFormRpPreview* BtnPrintClick();
  const cashier::ReturnPaper& Paper() const { return paper_; }

  QComboBox* ECbBox;
  QLineEdit *edYear, *edYue, *Edit3, *Edit4, *edTZR, *edQSPJH, *edZZPJH, *edPJSYS, *edPJSYJE, *edPJZFS;
  QPlainTextEdit* mPJZFHM;
  QPushButton *BtnQuery, *BtnPrint, *BtnExit;

 private:
  cashier::ReturnPaper paper_;
};

}  // namespace his::printing
