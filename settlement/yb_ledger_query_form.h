#pragma once
// TFrmMZSF_YBLSZ0 "医保接口数据交换流水账查询": the exchange ledger of a
// period by patient and cashier, newest first, and its printout.
#include <QVariantList>
#include <vector>

#include "core/widgets/base_forms.h"
#include "settlement/yb_ledger_query_service.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimeEdit;

namespace his::settlement {

class TFrmMZSF_YBLSZ0 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TFrmMZSF_YBLSZ0(QWidget* parent = nullptr);

  LedgerQuery CurrentQuery() const;
  void BtnQueryClick();
  void BtnPrintClick();

  QLineEdit* edBRXM00;
  QComboBox* edSFY000;
  QDateEdit *edFromDate, *edToDate;
  QTimeEdit *edFromTime, *edToTime;
  QTableView* DBGrid1;
  QStandardItemModel* model;
  QPushButton *BtnQuery, *BtnPrint, *BtnClose;
};

}  // namespace his::settlement
