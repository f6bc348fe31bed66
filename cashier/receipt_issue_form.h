#pragma once
// TfrmZYSF_PJGL00 "住院票据领用管理" (the receipt keeper's desk): the ranges
// of numbered paper issued to cashiers by state, kind, holder, keeper and
// issue days; a range added, changed or deleted in TfrmZYSF_PJGL00_Edit00
// "票据领用情况维护" (the receiving cashier confirming with a password in
// TfrmZYSF_CZYQR0 "操作员确认" when ZY_PJLYXYLYQR is "Y"), put in or out of
// use, voided, printed as a list, its used papers shown, and an invoice
// range handed to the electronic-bill service ("下发") or taken back ("回退").
#include <QDialog>

#include "cashier/receipt_issue_service.h"
#include "core/widgets/base_forms.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QWidget;

namespace his {
class TInputEditBDE;
}

namespace his::cashier {

class TfrmZYSF_PJGL00 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_PJGL00(QWidget* parent = nullptr);

  void LoadRanges();
  void BtnAddClick();
  void BtnEditClick();
  void BtnDeleteClick();
  void ToggleInUse();
  void BtnVoidClick();
  void BtnSpecialPrintClick();
  void BtnIssueClick();
  void BtnRecallClick();

  const StockRows& Ranges() const { return ranges_; }
  const GridRowSet& Usage() const;
  int CurrentRow() const;
  void SelectRow(int row);

  QComboBox *edPJLXMC, *edPJZT00;
  TInputEditBDE *edPJSYR0, *edCZY000;
  QDateEdit *edFromDate, *edToDate;
  QPushButton *BtnQuery, *BtnExit, *BtnAdd, *BtnEdit, *BtnDelete, *BtnVoid, *BtnSpecialPrint, *BtnOperate;
  QWidget* PanelEBill;
  QPushButton *BtnIssue, *BtnRecall;
  QCheckBox* cbShowUsage;  // "显示票据使用情况(&I)"
  QTableWidget* DBGrid1;
  QTableView* DBGrid2;  // the range's used papers
  GridModel* UsageModel;

 private:
  void rowChanged();
  void openEdit(const QString& mode);
  void reloadAt(int row);
  bool eBillsOn() const;

  StockRows ranges_;
};

// TfrmZYSF_PJGL00_Edit00 "票据领用情况维护": one range's kind, prefix,
// numbers, holder and issue day; SetMode "添加", "修改" or "删除".
class TfrmZYSF_PJGL00_Edit00 : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_PJGL00_Edit00(QWidget* parent = nullptr);
  void SetMode(const QString& mode);
  // The row's values for a change or a delete.
  void SetRange(const QVariantMap& range);
  void BtnOKClick();
  qint64 CreatedRange() const { return created_; }

  QComboBox* edPJLXMC;
  QLineEdit *edPJQZMC, *edPJQSH0, *edPJZZH0, *edPJDQH0, *edZWXM00;
  TInputEditBDE* edSFY000;  // "收 费 员"
  QDateEdit* edPJFFRQ;
  QPushButton *BtnOK, *BtnCancel;

 private:
  void updateOk();
  void firstLeft();
  void takeHolder();

  QString mode_, operation_ = QStringLiteral("1");
  qint64 rangeId_ = 0, created_ = 0;
};

// TfrmZYSF_CZYQR0 "操作员确认": the receiving cashier types a password.
class TfrmZYSF_CZYQR0 : public QDialog {
  Q_OBJECT
 public:
  TfrmZYSF_CZYQR0(qint64 employee, const QString& name, QWidget* parent = nullptr);
  void BtnOKClick();

  QLineEdit *edYGBH00, *edUserName, *edPassword;
  QPushButton *BtnOK, *BtnCancel;

 private:
  qint64 employee_;
};

}  // namespace his::cashier
