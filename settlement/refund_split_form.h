#pragma once
// TFrmZYSF_YTYHK "应退还支付方式选择": how the money due back of a discharge
// settlement goes out: to the bank cards the deposits were paid with, by bank
// transfer where the hospital allows it, the rest in cash. In the terminal
// mode the cashier also ticks the card payments the terminal refunds
// (TFrmZYSF_YTYHK_POS "银行卡退款选择"); a card refund may need an auditor's
// password (TfrmMZSF_MMHD "密码核对").
// The dialogs choose only: they commit nothing and send nothing to the
// terminal. The settlement books the split with its own work and sends the
// chosen card refunds after its commit (refund_split_service.h).
#include <QDialog>
#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"
#include "settlement/refund_split_service.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace his::settlement {

class TfrmMZSF_MMHD : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmMZSF_MMHD(QWidget* parent = nullptr);
  void SetAllowedList(const QString& list) { allowed_ = list; }
  void setDatabase(Database* db) { db_ = db; }
  void btnOKClick();
  // The verified employee number after OK; 0 otherwise.
  int Employee() const { return employee_; }

  QLineEdit *edtUser, *edtPasswd;
  QPushButton *btnOK, *btnExit;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  Database* db_ = nullptr;
  QString allowed_;
  int employee_ = 0;
};

class TFrmZYSF_YTYHK_POS : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmZYSF_YTYHK_POS(QWidget* parent = nullptr);
  void setDatabase(Database* db) { db_ = db; }
  // Commits the ticks at once (the choice is made with no work open).
  void setCommitChoice(bool on) { commitChoice_ = on; }
  // Setting the batch loads its rows.
  void SetYTKPOS_ID0000(qint64 batch);
  void bt_okClick();

  QTableWidget* DBGrid1;
  QPushButton *bt_ok, *BitBtn1;

 private:
  Database& database();
  Database* db_ = nullptr;
  qint64 batch_ = 0;
  bool commitChoice_ = false;
};

class TFrmZYSF_YTYHK : public QDialog {
  Q_OBJECT
 public:
  explicit TFrmZYSF_YTYHK(QWidget* parent = nullptr);

  void setDatabase(Database* db) { db_ = db; }
  void setParams(const RefundSplitParams& p) { params_ = p; }
  void SetYTKZE0(const Money& v) { total_ = v; }
  void SetYHKZE0(const Money& v) { cardTotal_ = v; }
  void SetHJJE00(const Money& v) { charges_ = v; }
  void SetJZDH00(qint64 v) { settlement_ = v; }
  void SetXJDJH0(qint64 v) { cashDocument_ = v; }
  void SetZYID00(qint64 v) { stay_ = v; }
  // Before the settlement is booked (JZDH00 0): the deposits it is about to
  // take back, as the booking lists them; their card payments are refunded.
  void SetJFDJHS(const QString& v) { deposits_ = v; }
  void SetPOSStartDate(const QString& v) { from_ = v; }
  void SetPOSEndDate(const QString& v) { to_ = v; }
  void LoadRefundSources(qint64 patient);
  void BtnConfirmClick();

  // The results, stored when the confirm handler reaches its end.
  const RefundChoice& Result() const { return result_; }

  QLineEdit *edYHKZE0, *edYTKZE0, *edhjje00, *edSJYHK, *edSJXJJE, *edJYLSH0, *edYHKMC;
  QGroupBox* Pnl_ZZJE;
  QLineEdit *ed_ZZJE00, *ed_ZZYHMC, *ed_ZZJYH;
  QCheckBox* CBPOSJHSJ;
  QTableWidget *gridCards, *gridPayments;
  QPushButton *BtnConfirm, *BtnCancel, *bt_pos_qd, *bt_pos_js;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  Database& database();
  void Recount(QLineEdit* changed);
  void StoreResults();

  Database* db_ = nullptr;
  RefundSplitParams params_;
  Money total_, cardTotal_, charges_;
  qint64 settlement_ = 0, cashDocument_ = 0, stay_ = 0, patient_ = 0;
  QString from_, to_, deposits_;
  RefundChoice result_;
  qint64 batch_ = 0;
};

// What ChooseJSRefundWays is given: the form's CZBZ as the mode ("1" a
// discharge settlement), the stay, the patient, the settlement, its charges,
// the money due back and the booking's cash refund document. Asked before
// the booking: settlement and document 0, and the deposits it will take back.
struct RefundWaysRequest {
  QString mode;
  qint64 stay = 0, patient = 0, settlement = 0;
  Money charges, refund;
  qint64 cashDocument = 0;
  QString deposits;
  QString today;  // YYYYMMDD, the server's
};
// Opens the split when there is something to split; the chosen ways (nothing
// chosen: everything in cash, `chosen` false). With no write work open, no
// transaction stays open while one of its dialogs waits for the cashier.
RefundChoice ChooseJSRefundWays(QWidget* parent, Database& db, const RefundSplitParams& params,
                              const RefundWaysRequest& request);

}  // namespace his::settlement
