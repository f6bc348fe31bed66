#pragma once
// TFrmMZSF_POSJYCX "POS刷卡流水账查询": the bank-terminal ledger of a period,
// one cashier or all, filtered by kind (全部, 已交款, 未交款, 已退款, 未退款,
// 已撤销); voided rows red, booked black, open blue. Opened by the deposit
// desk's "交易查询". "打印(&V)" hands the list to the grid printer.

#include <QDialog>

#include "core/widgets/lookup_edit.h"

class QComboBox;
class QDateEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTimeEdit;

namespace his::insurance {

class TFrmMZSF_POSJYCX : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmMZSF_POSJYCX(QWidget* parent = nullptr);

  QDateEdit* dtpFrom;
  QTimeEdit* tmFrom;
  QDateEdit* dtpTo;
  QTimeEdit* tmTo;
  TInputEditBDE* edCZY;    // the cashier's name (lookup on VW_ZY_SFY000)
  QComboBox* cbKind;       // 全部 ... 已撤销
  QPushButton* btnQuery;   // 查询(&U)
  QPushButton* btnPrint;   // 打印(&V)
  QTableView* grid;
  QStandardItemModel* model;

  void FormShow();
  void btnQueryClick();
  void btnPrintClick();

 protected:
  void showEvent(QShowEvent* e) override;
};

}  // namespace his::insurance
