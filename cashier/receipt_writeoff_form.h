#pragma once
// TFrmZYSF_PJHXGL "票据核销管理": the finance office's write-offs of used
// books of paper by kind, cashier and write-off days, each added, changed or
// deleted in TFrmZYSF_PJHX00 "票据核销".
#include <QDialog>

#include "cashier/receipt_writeoff_service.h"
#include "core/widgets/base_forms.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his {
class TInputEditBDE;
}

namespace his::cashier {

class TFrmZYSF_PJHXGL : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TFrmZYSF_PJHXGL(QWidget* parent = nullptr);
  void BtnQueryClick();
  // Opens the entry in mode "0", "1" or "2" and queries again after it.
  void OpenEntry(const QString& mode);
  const StockRows& Rows() const { return rows_; }
  void SelectRow(int row);

  QComboBox* edPJLXMC;
  TInputEditBDE* edSFY000;
  QDateEdit *edFromDate, *edToDate;
  QPushButton *BtnQuery, *BtnExit, *BtnAdd, *BtnEdit, *BtnDelete;
  QTableWidget* DBGridEhHX;

 private:
  void rowChanged();
  StockRows rows_;
};

class TFrmZYSF_PJHX00 : public QDialog {
  Q_OBJECT
 public:
  TFrmZYSF_PJHX00(const QString& mode, qint64 rangeId, qint64 writeOffId, QWidget* parent = nullptr);
  void BtnConfirmClick();
  // The entry as the fields hold it.
  WriteOffEntry Entry() const;

  QComboBox* edPJLXMC;
  TInputEditBDE* edSFY000;
  QLineEdit *edPJQZMC, *edPJQSH0, *edPJZZH0, *edZJE000, *edPJZS00, *edYXPJZS, *edYXPJJE, *edZFPJZS, *edZFPJJE;
  QDateEdit *edSYKSRQ, *edSYJSRQ;
  QPushButton *BtnConfirm, *BtnExit;

 private:
  void countPapers();

  QString mode_;
  qint64 rangeId_ = 0, id_ = 0, cashier_ = 0;
};

}  // namespace his::cashier
