#pragma once
// TfrmZYSF_BRJKQR_cx0000 "住院收费员缴款查询": the operator's own hand-in
// statistics over a window, accounting lines by row.
#include "cashier/hand_in_statement_service.h"
#include "core/widgets/base_forms.h"

class QDateEdit;
class QPushButton;
class QTableWidget;
class QTimeEdit;

namespace his::cashier {

class TfrmZYSF_BRJKQR_cx0000 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_BRJKQR_cx0000(QWidget* parent = nullptr);

  QDateEdit* DateTimePicker1;  // "统计时间"
  QTimeEdit* DateTimePicker3;
  QDateEdit* DateTimePicker2;  // "至"
  QTimeEdit* DateTimePicker4;
  QPushButton* BtnTJ;          // "统计(&U)"
  QPushButton* BtnPrint;       // "打印列表(&P)"
  QPushButton* BtnSpecial;     // "特殊打印(&V)"
  QTableWidget* DBGrid3;
  // AS_KSSJSJ of the last run, for its prints.
  QString period() const { return period_; }

  void BtnTJClick();
  void BtnPrintClick();
  void BtnSpecialClick();

 private:
  QString period_;
};

}  // namespace his::cashier
