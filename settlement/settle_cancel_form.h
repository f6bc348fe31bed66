#pragma once
// TfrmZYSF_CANCEL_JS0000 "取消病人结算记录": undoes one settlement of a stay
// not yet discharged. It lists the settlements of a date range that still
// have a valid invoice; for the chosen one it cancels the settlement in the
// database, sends the insurer's reversal (the whole settlement, its two
// single-disease parts one by one, a third-folder settlement as well) and
// commits, all in one transaction.
#include <QString>
#include <QStringList>

#include "core/pickers/pick_list_service.h"
#include "core/widgets/base_forms.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QWidget;

namespace his {
class TransactionGuard;
}

namespace his::settlement {

class TfrmZYSF_CANCEL_JS0000 : public TfrmOperateModel {
  Q_OBJECT
 public:
  explicit TfrmZYSF_CANCEL_JS0000(QWidget* parent = nullptr);

  void BtnRefreshClick();
  void p_setfsyb00(const QString& flag);
  void LoadSplitSettlements(qint64 stay, qint64 settlement);
  // The parts of a settlement (all) or one part reversed at the insurer
  // (send) or marked here; false when an insurer's reversal failed (the
  // caller rolls back).
  bool ReverseSplitSettlements(bool all, bool send, qint64 stay, qint64 patient, qint64 settlement);
  // The cancel; true when it committed (the form then closes).
  bool btnOKClick();

  int RowCount() const { return rows_.size(); }
  void SelectRow(int index);
  // The insurer's reversal serials confirmed during the last cancel.
  const QStringList& ConfirmedReversals() const { return confirmed_; }

  QGroupBox* GroupBox1;
  QLineEdit* edZYH000;
  QDateEdit *edJSKSRQ, *edJSJSRQ;
  QPushButton *BtnRefresh, *BtnExit;
  QLabel* Label4;
  QPushButton* btnOK;
  QCheckBox *cbYBCX, *ChBSFZYFP;
  QTableView *DBGrid1, *DBGrid2, *DBGridEhdbz;
  QGroupBox* GroupBoxDBZ;
  QWidget* Paneldbz;
  QPushButton *Button1, *Button2;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void RowChanged();
  QString Value(const char* column) const;
  bool Cancel();
  // The settlement's invoice voided at the bill service in use, and the
  // cancel committed (or rolled back when the service refuses).
  bool VoidInvoiceAndCommit(TransactionGuard& tx, int eBill, qint64 stay, qint64 patient, qint64 settlement);
  bool SupervisorAllowsKeepingInsurer();
  bool ReverseWhole(const QString& kind, const QString& stayNo, const QString& document, qint64 stay);
  void TellConfirmedAfterRollback(qint64 stay, qint64 patient, qint64 settlement);
  // Newborn uploads the insurer took back during a cancel that did not stay.
  void KeepNewbornReversals();
  void SplitButton(bool all);

  bool shown_ = false;
  PickRows rows_, splits_;
  QStandardItemModel *model1_, *model2_, *modelDbz_;
  QStringList confirmed_;
  QList<QPair<QString, QString>> confirmedKinds_;  // kind, serial
  QString ruralFlag_;
  QList<QPair<qint64, QString>> newbornReversed_;  // settlement, document
};

}  // namespace his::settlement
