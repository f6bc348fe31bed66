#pragma once
// TfrmZYSF_Splash "正在与医保接口交换数据": the modal wait window of an
// insurance exchange, and TfrmZYSF_CZYHD0 "用户验证", the supervisor
// confirmation that ends a hanging wait with F5.
//
// The caller enables one timer of the wait table; every 100 ms the window
// asks whether the reply is ready and, once it is, reads and judges it and
// closes with OK or Cancel. There is no time-out unless the caller sets a
// bound (a wait inside a write transaction). F5 asks a supervisor (never
// during a settlement charge, a card swipe or a bounded wait); an end by a supervisor is
// recorded in ZY_QXYBFS and reported as its own outcome, with the reply set
// left empty.

#include <QDialog>
#include <functional>
#include <QElapsedTimer>
#include <optional>

#include "insurance/yb_exchange.h"
#include "insurance/yb_wait_service.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace his::insurance {

class TfrmZYSF_Splash : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_Splash(QWidget* parent = nullptr);

  void SetExchangeKind(const QString& kind) { options_.kind = kind; }
  void SetNewbornOperation(const QString& code) { options_.newbornOperation = code; }
  void SetSwipeOperation(const QString& operation) { options_.swipeOperation = operation; }
  // Loads the ward, bed, name and deposit total of the stay.
  void SetStay(qint64 stayId);
  // Ends the wait after `ms` with a Cancel and PeerWaitText; F5 does not
  // end such a wait. holdBack: the failure dialog of this wait is not shown
  // but kept for HeldBackFailure().
  void SetBound(int ms, bool holdBack);
  const YBWaitFailure& HeldBackFailure() const { return heldBack_; }
  // Enables the timer of that name (the only one); unknown names enable none.
  void EnableTimer(const QString& name);
  // The enabled timer's name; empty when none runs.
  QString EnabledTimer() const;
  bool IsReady() const { return ready_; }
  YBWaitResult Outcome() const { return outcome_; }

  QString InpatientNo;  // shown in the daily-bill result text
  SplashStay Stay;

  QLabel* lblTitle;
  QLabel* lblWait;
  QLineEdit* edJZDH00;

 public slots:
  void TimerTick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override {}  // no cancel key: only a reply or a supervisor ends the wait

 private:
  // The pre-settlement's failure line and error record of the stay.
  void RecordPreSettleFailure();
  void FormKeyF5();
  void finish(YBWaitResult result);
  void fail(const QString& caption, const QString& message, const QString& detail);

  QTimer* timer_;
  QElapsedTimer clock_;
  int boundMs_ = 0;
  qint64 stayId_ = 0;
  bool holdBack_ = false;
  YBWaitFailure heldBack_;
  const YBTimer* enabled_ = nullptr;
  YBWaitOptions options_;
  bool ready_ = false;
  YBWaitResult outcome_ = YBWaitResult::Cancel;
};

class TfrmZYSF_CZYHD0 : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmZYSF_CZYHD0(QWidget* parent = nullptr);
  // The verified employee; nullopt when none (the administrator is employee 0).
  std::optional<int> VerifiedUser() const { return user_; }
  void SetVerifiedUser(std::optional<int> user) { user_ = user; }

  QLineEdit* edtUser;
  QLineEdit* edtPasswd;
  QPushButton* btnOK;
  QPushButton* btnExit;

 public slots:
  void btnOKClick();
  void btnExitClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::optional<int> user_;
};

// "不发送医保冲销请求" and its like on an insured stay: a supervisor who holds
// Action_ZY_YBJKJHZZ confirms it in TfrmZYSF_CZYHD0, and `record` writes
// who allowed it on the supervisor-record connection (a connection of its
// own). False when the dialog is left, the user lacks the right or the
// record cannot be written (the operator is told).
bool SupervisorAllowsKeepingInsurer(QWidget* parent, const std::function<void(Database& own, int supervisor)>& record);

}  // namespace his::insurance
