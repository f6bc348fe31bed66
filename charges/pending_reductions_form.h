#pragma once
// TfrmZYSF_FYJMSP_WJZ "未记账费用减免审批" and TfrmZYSF_FYJMTZ_WJZ
// "未记账费用减免调整" (费用管理): the office reduces a stay's medical-tech
// items before they are charged. Both find the stay by ward, inpatient
// number, bed or card among the stays in the ward or registered for
// discharge. The approval form lists the pending items per invoice item and
// item with their totals and the reduced items (in red), reduces by total,
// invoice-item amount or ratio, and takes a reduction back in part; the
// adjustment form lists the reduced items and sets a new reduction on one.
#include <QString>
#include <optional>

#include "charges/pending_reductions_service.h"
#include "core/widgets/base_forms.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace his {
class TDBGridEh;
}

namespace his::charges {

// The stay search and patient list the reduction desks share.
class PendingReductionDesk : public TfrmOperateModel {
  Q_OBJECT
 public:
  void QueryPatients();
  void btnReadCardClick();
  qint64 Stay() const;
  qint64 Patient() const;

  QComboBox* edBQMC00;
  QLineEdit *edZYH000, *edCH0000, *edICKH00;
  QPushButton *btnReadCard, *btnRefresh, *btnExit;
  TDBGridEh* DBGrid1;

 protected:
  PendingReductionDesk(QWidget* parent, const QString& caption, const QString& nobody);
  // The selected stay (re)loaded.
  virtual void StayChanged() = 0;
  // The patients the search finds; nullopt after a refusal shown.
  virtual std::optional<GridRowSet> FindPatients(const PendingStaySearch& search);
  virtual QString NobodyText() const { return nobody_; }
  // The search fields in one row, for the form's layout.
  QLayout* SearchRow();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QString nobody_;
  bool shown_ = false;
};

// The approval layout both reduction approvals share: the invoice items to
// reduce with their items and totals, the reductions made (in red), the
// three reductions and the undo, over what the form's scope gives.
class ReductionApprovalDesk : public PendingReductionDesk {
  Q_OBJECT
 public:
  void LoadStay();
  void ApplyReduction(int invoiceItem, Money amount);
  void btnTotalClick();
  void btnItemAmountClick();
  void btnItemRatioClick();
  void btnUndoClick();
  Money StayTotal() const { return stayTotal_; }

  TDBGridEh *DBGrid2, *DBGrid3, *DBGrid4;
  QLineEdit *edHJJE00, *edZFJE00, *edJZJE00, *edGFJE00, *edLJJMJE;
  QPushButton *btnTotal, *btnItemAmount, *btnItemRatio, *btnUndo;

 protected:
  struct Texts {
    QString totalOver, itemOver, undoOver;
  };
  ReductionApprovalDesk(QWidget* parent, const QString& caption, const QString& nobody, const Texts& texts);
  void StayChanged() override { LoadStay(); }
  // What the form's scope gives and does.
  virtual GridRowSet InvoiceItems() = 0;
  virtual GridRowSet ItemsOf(int invoiceItem) = 0;
  virtual PendingTotals Totals() = 0;
  virtual GridRowSet Reductions() = 0;
  virtual ReductionRefusal Reduce(int invoiceItem, Money amount) = 0;
  // Gives back `amount` of the current reduction; the refusal, or empty.
  virtual QString Undo(Money amount) = 0;
  QHBoxLayout* buttons_;

 private:
  void LoadItemsOfInvoiceItem();
  Texts texts_;
  Money stayTotal_;
};

class TfrmZYSF_FYJMSP_WJZ : public ReductionApprovalDesk {
  Q_OBJECT
 public:
  explicit TfrmZYSF_FYJMSP_WJZ(QWidget* parent = nullptr);

 protected:
  GridRowSet InvoiceItems() override;
  GridRowSet ItemsOf(int invoiceItem) override;
  PendingTotals Totals() override;
  GridRowSet Reductions() override;
  ReductionRefusal Reduce(int invoiceItem, Money amount) override;
  QString Undo(Money amount) override;
};

// TfrmZYSF_FYJMSP "已记账费用减免审批": the same approval over charges
// already on the stay, of a stay the ward registered for discharge or,
// with 已结算, of one settlement and those it re-settled.
class TfrmZYSF_FYJMSP : public ReductionApprovalDesk {
  Q_OBJECT
 public:
  explicit TfrmZYSF_FYJMSP(QWidget* parent = nullptr);
  void cbYJSClick();
  // "总费用明细卡(&T)": the selected stay's charges in scope per invoice
  // item, on the invoice layout.
  void btnStatementClick();
  qint64 Settlement() const;

  QCheckBox* cbYJS;  // "已结算"
  QPushButton* btnStatement;

 protected:
  std::optional<GridRowSet> FindPatients(const PendingStaySearch& search) override;
  QString NobodyText() const override;
  GridRowSet InvoiceItems() override;
  GridRowSet ItemsOf(int invoiceItem) override;
  PendingTotals Totals() override;
  GridRowSet Reductions() override;
  ReductionRefusal Reduce(int invoiceItem, Money amount) override;
  QString Undo(Money amount) override;
};

class TfrmZYSF_FYJMTZ_WJZ : public PendingReductionDesk {
  Q_OBJECT
 public:
  explicit TfrmZYSF_FYJMTZ_WJZ(QWidget* parent = nullptr);

  void LoadReductions();
  void btnAdjustClick();

  TDBGridEh* DBGrid2;
  QLineEdit* edLJJMJE;
  QPushButton* btnAdjust;

 protected:
  void StayChanged() override { LoadReductions(); }
};

}  // namespace his::charges
