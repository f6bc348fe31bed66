/*
 * Holds the cashier in a modal window until an insurance exchange is decided, and verifies a
 * supervisor by name and password. The caller sets options, stay and bound first and then calls
 * EnableTimer, which starts the polling. A tick that finds the reply reads it into the shared YB()
 * values, has it judged and closes the window through finish(). F5 is the other way out:
 * verification, right, record, then an end with emptied reply values. A running timer is the sign
 * that the wait is still undecided, and both ways test it.
 */
#include "insurance/yb_wait_form.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "insurance/devices/payer_libraries.h"
#include "insurance/yb_pre_settle_error.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_session.h"

namespace his::insurance {

TfrmZYSF_Splash::TfrmZYSF_Splash(QWidget* parent) : QDialog(parent) {
  // Without a frame there is no close button, and Escape ends in the empty reject(); finish()
  // therefore closes the window through done().
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setModal(true);
  setFixedSize(328, 56);
  lblTitle = new QLabel("正在与医保接口交换数据", this);
  lblWait = new QLabel("请稍侯...", this);
  lblTitle->setAlignment(Qt::AlignCenter);
  lblWait->setAlignment(Qt::AlignCenter);
  edJZDH00 = new QLineEdit(this);
  edJZDH00->setVisible(false);
  edJZDH00->setEnabled(false);
  auto* box = new QVBoxLayout(this);
  box->addWidget(lblTitle);
  box->addWidget(lblWait);
  timer_ = new QTimer(this);
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, &TfrmZYSF_Splash::TimerTick);
}

void TfrmZYSF_Splash::SetStay(qint64 stayId) {
  stayId_ = stayId;
  Stay = LoadSplashStay(HisDb(), stayId);
}

void TfrmZYSF_Splash::SetBound(int ms, bool holdBack) {
  boundMs_ = ms;
  holdBack_ = holdBack;
}

void TfrmZYSF_Splash::EnableTimer(const QString& name) {
  // The row lives in a static table, so the pointer stays valid. An unknown name gives null and
  // stops the polling. The bound is counted from this call.
  enabled_ = FindYBTimer(name);
  clock_.start();
  if (enabled_) timer_->start();
  else timer_->stop();
}

void TfrmZYSF_Splash::fail(const QString& caption, const QString& message, const QString& detail) {
  if (holdBack_) heldBack_ = {caption, message, detail};
  else ShowMessageDialog(caption, message, detail);
}

QString TfrmZYSF_Splash::EnabledTimer() const {
  return enabled_ && timer_->isActive() ? enabled_->name : QString();
}

void TfrmZYSF_Splash::finish(YBWaitResult result) {
  timer_->stop();
  outcome_ = result;
  // A supervisor's end is Accepted as well, so the dialog code cannot tell it from a good reply;
  // Outcome() can.
  done(result == YBWaitResult::Cancel ? QDialog::Rejected : QDialog::Accepted);
}

void TfrmZYSF_Splash::TimerTick() {
  // Keeps a tick that arrives after the decision from judging the wait a second time.
  if (!enabled_ || !timer_->isActive()) return;
  if (enabled_->check == YBTimerCheck::BloodFee) {
    // The blood service writes its own reply file; the wait never fails.
    ready_ = TimerXFBX();
    if (ready_) finish(YBWaitResult::Ok);
    return;
  }
  const QString operation = YBTimerOperation(*enabled_, options_);
  ready_ = IsYBReplyReady(operation, options_.kind);
  if (!ready_) {
    // A reply the peer left empty, cut off or unreadable fails the wait
    // rather than holding the cashier until someone cancels.
    const QString unreadable = UnreadableYBReply(options_.kind);
    // Readiness was tested first, so a reply found on the very tick that passes the bound still
    // counts. A bound of 250 ms is noticed on the tick at about 300 ms.
    const bool overdue = boundMs_ > 0 && clock_.elapsed() >= boundMs_;
    if (unreadable.isEmpty() && !overdue) return;
    timer_->stop();
    YB().YBReplySuccess = "FALSE";
    if (enabled_->check == YBTimerCheck::PreSettle) {
      // The pre-settlement run logs the stay's failure and goes on.
      YB().YBReplyError = unreadable.isEmpty() ? PeerWaitText(boundMs_) : unreadable;
      RecordPreSettleFailure();
      // Ok says here that the wait is over, not that the pre-settlement worked; YBReplySuccess and
      // YBFailText tell that.
      finish(YBWaitResult::Ok);
      return;
    }
    if (!unreadable.isEmpty()) {
      YB().YBReplyError = unreadable;
      fail(enabled_->caption, enabled_->prefix + unreadable, unreadable);
    } else {
      YB().YBReplyError = PeerWaitText(boundMs_);
      fail(enabled_->caption.isEmpty() ? QStringLiteral("提示") : enabled_->caption, YB().YBReplyError, {});
    }
    finish(YBWaitResult::Cancel);
    return;
  }
  timer_->stop();  // a reply is read once
  options_.inpatientNo = InpatientNo;
  YBTickOutcome o;
  try {
    ReadYBReplyFile(operation, options_.kind);
    // The card state is looked up for the admission swipe alone; the other checks get true and do
    // not use it.
    const bool cardValid = enabled_->check != YBTimerCheck::AdmissionSwipe ||
                           IsValidYBCardStateName(HisDb(), YB().YBReplyCardState);
    o = JudgeYBReply(*enabled_, YB(), options_, cardValid);
  } catch (const DbError& e) {
    // The reply could not be stored: the operation failed, and says why.
    YB().YBReplySuccess = "FALSE";
    YB().YBReplyError = e.text();
    // The true decides nothing: with success FALSE the admission swipe fails before its card state
    // is tested.
    o = JudgeYBReply(*enabled_, YB(), options_, true);
  }
  // JudgeYBReply lets a pre-settlement through untested. The verdict falls here, where the stay's
  // deposit is at hand for the result line.
  if (enabled_->check == YBTimerCheck::PreSettle) {
    const QString error = JudgeYBPreSettleReply(YB(), InpatientNo, Stay);
    if (!error.isEmpty()) {
      const QString saved = SaveYBPreSettleError(HisDb(), error, stayId_);
      // A text returned by the saving takes the place of the result line.
      if (!saved.isEmpty()) YB().YBFailText = saved;
    }
    finish(YBWaitResult::Ok);
    return;
  }
  if (o.showError) fail(o.caption, o.message, o.detail);
  finish(o.ok ? YBWaitResult::Ok : YBWaitResult::Cancel);
}

void TfrmZYSF_Splash::RecordPreSettleFailure() {
  YB().YBFailText = PreSettleFailureText(InpatientNo, YB().YBReplyError);
  const QString saved = SaveYBPreSettleError(HisDb(), "预结算失败:" + YB().YBReplyError, stayId_);
  if (!saved.isEmpty()) YB().YBFailText = saved;
}

void TfrmZYSF_Splash::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F5) {
    FormKeyF5();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmZYSF_Splash::FormKeyF5() {
  if (!enabled_ || !timer_->isActive()) return;
  // A bounded wait ends by itself; the supervisor's dialog would keep the
  // write lock while a person types.
  if (boundMs_ > 0 || !SupervisorMayEnd(*enabled_)) return;
  const QString waitName = YBWaitName(*enabled_);
  TfrmZYSF_CZYHD0 check(this);
  // exec() runs an event loop of its own, so the wait goes on polling behind this dialog.
  check.exec();
  // The reply may have come while the supervisor typed: then it decided.
  if (!timer_->isActive()) return;
  const std::optional<int> user = check.VerifiedUser();
  if (!user) return;
  if (!HasYBWaitEndRight(HisDb(), Session().SystemCode, *user)) {
    ShowWarningBox("该用户没有权限！");
    return;
  }
  try {
    // Comes before the end of the wait, so without a record there is no end: after a DbError the
    // window keeps waiting. The card number also has to be read before the reply fields are
    // cleared.
    RecordSupervisorEnd(SupervisorRecordConnection(), YB().YBReplyCardNo, waitName, Session().OperatorId, *user);
  } catch (const DbError& e) {
    ShowWarningBox("生成操作记录失败！" + e.text());
    return;
  }
  // No caller may go on with values that no reply gave.
  ClearYBReplyFields();
  finish(YBWaitResult::EndedBySupervisor);
}

TfrmZYSF_CZYHD0::TfrmZYSF_CZYHD0(QWidget* parent) : QDialog(parent) {
  setWindowTitle("用户验证");
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("请输入有效的用户名与口令", this), 0, 0, 1, 2);
  grid->addWidget(new QLabel("用户名", this), 1, 0);
  edtUser = new QLineEdit(this);
  grid->addWidget(edtUser, 1, 1);
  grid->addWidget(new QLabel("口  令", this), 2, 0);
  edtPasswd = new QLineEdit(this);
  edtPasswd->setEchoMode(QLineEdit::Password);
  grid->addWidget(edtPasswd, 2, 1);
  btnOK = new QPushButton("确定(&Y)", this);
  btnExit = new QPushButton("退出(&X)", this);
  grid->addWidget(btnOK, 3, 0);
  grid->addWidget(btnExit, 3, 1);
  connect(btnOK, &QPushButton::clicked, this, &TfrmZYSF_CZYHD0::btnOKClick);
  connect(btnExit, &QPushButton::clicked, this, &TfrmZYSF_CZYHD0::btnExitClick);
  edtUser->installEventFilter(this);
  edtPasswd->installEventFilter(this);
}

// The dialog stays open unless the check succeeds: an unknown user brings the focus back to the
// name, a wrong password to the password field. user_ is set on success alone, so VerifiedUser()
// stays empty after failed attempts.
void TfrmZYSF_CZYHD0::btnOKClick() {
  if (edtUser->text().trimmed().isEmpty()) return;
  const SupervisorVerification v = VerifySupervisor(HisDb(), edtUser->text(), edtPasswd->text());
  if (v.result == SupervisorCheck::UnknownUser) {
    edtUser->setFocus();
    edtUser->selectAll();
    return;
  }
  if (v.result == SupervisorCheck::WrongPassword) {
    edtPasswd->setFocus();
    return;
  }
  user_ = v.employeeNo;
  accept();
}

void TfrmZYSF_CZYHD0::btnExitClick() {
  user_.reset();
  reject();
}

bool TfrmZYSF_CZYHD0::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == edtUser || watched == edtPasswd) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // The key is consumed, so Enter moves on to the next field instead of pressing the dialog's
    // default button.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
      focusNextChild();
      return true;
    }
    if (key == Qt::Key_Up) {
      focusPreviousChild();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Takes the same steps as FormKeyF5 without a wait behind them: verify, test the right, record.
// Nothing is committed here, so `record` has to commit on the connection it is given; a DbError
// from it turns the consent into false.
bool SupervisorAllowsKeepingInsurer(QWidget* parent, const std::function<void(Database& own, int supervisor)>& record) {
  TfrmZYSF_CZYHD0 check(parent);
  check.exec();
  const std::optional<int> user = check.VerifiedUser();
  if (!user) return false;
  if (!HasYBWaitEndRight(HisDb(), Session().SystemCode, *user)) {
    ShowWarningBox(QStringLiteral("该用户没有权限！"));
    return false;
  }
  try {
    record(SupervisorRecordConnection(), *user);
  } catch (const DbError& e) {
    ShowWarningBox(QStringLiteral("生成操作记录失败！") + e.text());
    return false;
  }
  return true;
}

}  // namespace his::insurance
