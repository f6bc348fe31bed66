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

#include "charges/pending_reductions_service.h"
#include "core/widgets/base_forms.h"

class QComboBox;
class QLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace his {
class TDBGridEh;
}

namespace his::charges {

// The stay search and patient list both forms share.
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
  // The search fields in one row, for the form's layout.
  QLayout* SearchRow();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QString nobody_;
  bool shown_ = false;
};

class TfrmZYSF_FYJMSP_WJZ : public PendingReductionDesk {
  Q_OBJECT
 public:
  explicit TfrmZYSF_FYJMSP_WJZ(QWidget* parent = nullptr);

  void LoadStay();
  void ApplyReduction(int invoiceItem, Money amount);
  void btnTotalClick();
  void btnItemAmountClick();
  void btnItemRatioClick();
  void btnUndoClick();
  Money PendingTotal() const { return pendingTotal_; }

  TDBGridEh *DBGrid2, *DBGrid3, *DBGrid4;
  QLineEdit *edHJJE00, *edZFJE00, *edJZJE00, *edGFJE00, *edLJJMJE;
  QPushButton *btnTotal, *btnItemAmount, *btnItemRatio, *btnUndo;

 protected:
  void StayChanged() override { LoadStay(); }

 private:
  void LoadItemsOfInvoiceItem();
  Money pendingTotal_;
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
