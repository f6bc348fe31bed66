/*
 * Runs the modal dialog that locks a session or logs it out, and the login that ends it. Leaving
 * the password field starts edtPasswdExit, which verifies the entry and loads the operator's
 * departments; btnOKClick then checks the chosen department and the system right, fills the
 * session and accepts. A timer polls the card reader while the badge field is blank and can fill
 * in the badge itself. The steps share the state behind Session(), whose LoginOK turns true at the
 * end of btnOKClick and lets the window close. Until a verification has loaded the departments,
 * the OK button submits nothing.
 */
#include "core/login/logout_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>

#include "core/session/app_control.h"
#include "core/devices/card_reader.h"
#include "core/session/data_module.h"
#include "core/login/login_checks.h"
#include "core/login/password_rules.h"
#include "core/shell/main_services.h"
#include "core/messages/messages.h"
#include "core/rights/rights.h"
#include "core/session/session_logs.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"
#include "core/params/system_params.h"

namespace his {

TfrmLogout::TfrmLogout(int mode, QWidget* parent) : QDialog(parent), mode_(mode) {
  setObjectName("frmLogout");
  setWindowTitle("注销");
  // CustomizeWindowHint with the title hint alone gives a title bar without a close button.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel("请输入有效的用户名与口令"), 0, 0, 1, 2);
  grid->addWidget(new QLabel("用户名"), 1, 0);
  grid->addWidget(new QLabel("口  令"), 2, 0);
  grid->addWidget(new QLabel("部  门"), 3, 0);
  edtUser = new QLineEdit;
  edtUser->setObjectName("edtUser");
  edtPasswd = new QLineEdit;
  edtPasswd->setObjectName("edtPasswd");
  edtPasswd->setEchoMode(QLineEdit::Password);
  // Badges are letters and digits; passwords printable characters other
  // than blanks, quotes and the backslash.
  edtUser->setValidator(new QRegularExpressionValidator(QRegularExpression("[A-Za-z0-9]*"), edtUser));
  edtPasswd->setValidator(new QRegularExpressionValidator(QRegularExpression(LoginPasswordPattern()), edtPasswd));
  cmbDept = new QComboBox;
  cmbDept->setObjectName("cmbDept");
  cmbDept->setEditable(true);
  grid->addWidget(edtUser, 1, 1);
  grid->addWidget(edtPasswd, 2, 1);
  grid->addWidget(cmbDept, 3, 1);
  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton("确定(&Y)");
  btnOK->setObjectName("btnOK");
  btnExit = new QPushButton("取消(&C)");
  btnExit->setObjectName("btnExit");
  btnZX = new QPushButton("注销(&X)");
  btnZX->setObjectName("btnZX");
  // Only btnOK gets autoDefault back below, so Enter cannot make btnExit or btnZX the dialog's
  // default button.
  for (QPushButton* b : {btnOK, btnExit, btnZX}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  btnOK->setAutoDefault(true);
  grid->addLayout(buttons, 4, 0, 1, 2);
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnExit, &QPushButton::clicked, this, [this] { reject(); });
  connect(btnZX, &QPushButton::clicked, this, [this] { btnZXClick(); });
  for (QWidget* w : {static_cast<QWidget*>(edtUser), static_cast<QWidget*>(edtPasswd), static_cast<QWidget*>(cmbDept)})
    w->installEventFilter(this);
  // A change of badge or password, also one made by setText, permits a new verification after a
  // refusal.
  for (QLineEdit* e : {edtUser, edtPasswd})
    connect(e, &QLineEdit::textChanged, this, [this] { entryChanged_ = true; });
  connect(edtUser, &QLineEdit::editingFinished, this, [this] {
    // The loaded departments belong to the badge that was verified. Once the focus has left the
    // badge field they count as stale, and btnOKClick waits for the next verification.
    if (!edtUser->hasFocus()) deptListLoaded_ = false;  // edtUserExit
  });
  TimerCheckIC = new QTimer(this);
  TimerCheckIC->setInterval(2000);
  // A badge in the field, typed or taken from a card, suspends the poll without stopping the
  // timer.
  connect(TimerCheckIC, &QTimer::timeout, this, [this] {
    if (edtUser->text().trimmed().isEmpty()) PollEmployeeCard();
  });
  TimerCheckIC->start();
}

// Works in two stages. Without a connection it first probes with badge and password "0" to learn
// how this workplace logs in; once connected it goes straight to the card reader, and only for
// login types "1" and "2". A card that is read fills the badge, while the password remains to be
// typed.
void TfrmLogout::PollEmployeeCard() {
  SessionState& s = Session();
  if (!connected_) {
    // Without the database module the tick does nothing and the next one tries again.
    if (!frmDB) return;
    const int r = ConnectAndVerify(*frmDB, "0", "0", AppTitle(), s.SystemCode);
    s.OperatorId = r;
    connected_ = true;
    const BadgeProbe p = InterpretBadgeProbe(r);
    // The flag falls back to false, so the next tick repeats the probe.
    if (!p.connected) {
      connected_ = false;
      return;
    }
    setBadgeEditable(!p.cardMode);
    QLineEdit* focus = p.focusBadge ? edtUser : edtPasswd;
    focus->setFocus();
    focus->selectAll();
    // connected_ stays true here, so the next tick skips the probe and goes on to the card.
    if (!p.goOn) return;
  }
  LoadDeptKinds();
  if (s.LoginType != "1" && s.LoginType != "2") return;
  btnOK->setEnabled(false);
  edtPasswd->setFocus();
  // Stopped before processEvents, because a timeout handled there would start a second poll inside
  // this one.
  TimerCheckIC->stop();
  QCoreApplication::processEvents();
  QString cardNo;
  int employee = 0;
  if (!ReadICCardValid("0", &cardNo, &employee)) {
    // No valid card: the poll resumes every 2000 ms and the OK button stays disabled until a card
    // is read.
    TimerCheckIC->start(2000);
    btnOK->setEnabled(false);
    return;
  }
  s.LastCardNo = cardNo;
  s.OperatorId = employee;
  const QString badge = BadgeOfCardOwner(employee);
  if (!badge.isEmpty()) {
    edtUser->setText(badge);
    setBadgeEditable(false);
  } else {
    // The card's owner has no badge on record, so the operator types one. The timer stays stopped,
    // or the blank field would set off the next poll.
    edtUser->clear();
    setBadgeEditable(true);
  }
  btnOK->setEnabled(true);
}

// A read-only line edit keeps its normal background, so the colour is set by hand. Both colours
// come from the dialog's palette and not the field's own, which this method has changed; that way
// the editable look can be restored.
void TfrmLogout::setBadgeEditable(bool editable) {
  edtUser->setReadOnly(!editable);
  QPalette p = edtUser->palette();
  p.setColor(QPalette::Base, editable ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
  edtUser->setPalette(p);
}

// FormShow runs on the first show only; showing a hidden dialog again must not wipe what was
// entered.
void TfrmLogout::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

// Resets the login state, then sets up the fields by mode and afterwards adjusts them for card
// logins. LoginOK goes false first, since a true value left by the previous login would let
// closeEvent close the dialog.
void TfrmLogout::FormShow() {
  SessionState& s = Session();
  s.LoginOK = false;
  deptListLoaded_ = false;
  depts_.clear();
  edtUser->setText(s.OperatorBadge);
  btnZX->setVisible(true);
  btnExit->setEnabled(false);
  if (mode_ == 1) {
    setWindowTitle("注销");
    btnOK->setText("确定(&Y)");
    setBadgeEditable(true);
    cmbDept->setEnabled(true);
    edtUser->setFocus();
  } else {
    setWindowTitle("该系统被" + s.OperatorName + "锁定");
    btnOK->setText("解锁(&Y)");
    setBadgeEditable(false);
    cmbDept->setEnabled(false);
    edtPasswd->setFocus();
  }
  if (s.LoginType == "1" || s.LoginType == "2") {
    // Only the log-out clears the badge, and the blank field starts the card poll. A lock keeps
    // the badge of the operator who has to unlock it.
    if (mode_ == 1) edtUser->clear();
    setBadgeEditable(false);
    btnOK->setEnabled(true);
    edtPasswd->setFocus();
    s.LastCardNo.clear();
  }
}

// Turns the lock into a log-out by opening the badge and department fields. mode_ keeps its value,
// so callers learn of the change through switched_. The callback runs once, however often the
// button is pressed.
void TfrmLogout::btnZXClick() {
  setWindowTitle("注销");
  btnExit->setEnabled(false);
  btnOK->setText("确定(&Y)");
  setBadgeEditable(true);
  cmbDept->setEnabled(true);
  edtUser->setFocus();
  if (!switched_) {
    switched_ = true;
    if (onSwitchToLogout) onSwitchToLogout();
  }
}

// The qualifier picks the free function; the bare name would find this member.
void TfrmLogout::LoadDeptKinds() { deptKinds_ = his::LoadDeptKinds(); }

// Verifies badge and password when the password field is left. On success it fills the department
// list, and with a single department it submits the dialog as well. A refusal shows its message,
// sets the card poll and puts the focus back on the field to correct.
void TfrmLogout::edtPasswdExit() {
  if (verifying_ || result() == QDialog::Accepted) return;
  // The entry refused a moment ago, left again: no second attempt for one password.
  if (!entryChanged_ && lastRefused_) return;
  verifying_ = true;
  // Clears verifying_ on each return path. The flag keeps focus changes caused by the message
  // boxes below from starting a nested verification.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{verifying_};

  SessionState& s = Session();
  const QString badge = edtUser->text().trimmed();
  const QString password = edtPasswd->text().trimmed();
  if (badge.isEmpty()) {
    edtUser->setFocus();
    edtUser->selectAll();
    return;
  }
  // A blank password is verified but not counted. Five counted entries reach the verification; the
  // sixth raises attempts_ to 6 and ends the program instead.
  if (!password.isEmpty()) {
    ++attempts_;
    if (attempts_ >= 6) {
      ShowErrorBox("五次登录不成功,退出系统!");
      EndProgram();
      // done() is called directly because the overridden reject() can refuse to close.
      done(QDialog::Rejected);
      return;
    }
  }
  entryChanged_ = false;
  // Presumed refused until the result is known, so the early return for "SUPER" also blocks a
  // repeat of the same entry.
  lastRefused_ = true;
  s.LoginUser = badge.toUpper();
  if (s.LoginUser == "SUPER") {
    ShowErrorBox("该系统不能以\"超级用户\"的身份登录！");
    return;
  }
  if (connected_) {
    s.OperatorId = frmDB ? VerifyUser(frmDB->DBHis, s.SystemCode, badge, QString(), password) : VerifyNoConnection;
  } else {
    s.OperatorId = frmDB ? ConnectAndVerify(*frmDB, password, badge, AppTitle(), s.SystemCode) : -2;
    s.LoginPassword = password;
  }
  // Must come before LoadLoginDepartments, which takes the deptKinds_ loaded here.
  if (s.OperatorId > 0) LoadDeptKinds();
  // A refused verification may have closed the session again; the next try
  // then opens it anew instead of verifying on a closed connection.
  connected_ = frmDB && frmDB->DBHis.isConnected();

  const int r = s.OperatorId;
  // A missing connection is no refusal: the same password may be tried again without being
  // retyped.
  lastRefused_ = r != VerifyNoConnection && (r < 0 || r == NoLoginOperatorId);
  // The card poll after a refusal: off, or on again at the interval given.
  auto refuse = [&](const char* loginType, const QString& text, bool editable, bool focusBadge, int pollMs) {
    s.LoginType = QString::fromLatin1(loginType);
    if (pollMs > 0) TimerCheckIC->start(pollMs);
    else TimerCheckIC->stop();
    ShowErrorBox(text);
    setBadgeEditable(editable);
    QLineEdit* f = focusBadge ? edtUser : edtPasswd;
    f->setFocus();
    f->selectAll();
  };
  switch (r) {
    case VerifyUnknownBadge: refuse("0", "用户名错误！", true, true, 0); return;
    case VerifyNoConnection: connected_ = false; return;
    case VerifyCardUnknown: refuse("1", "不是合法的员工卡！", false, false, 300); return;
    case VerifyWrongPassword: refuse("0", "密码错误！", true, true, 0); return;
    case VerifyWrongCardPassword: refuse("1", "密码错误！", false, false, 2000); return;
    case VerifyCardOnlyUnknown: refuse("2", "不是合法的员工卡！", false, false, 300); return;
    default: break;
  }
  TimerCheckIC->stop();
  if (r < 0 || r == NoLoginOperatorId) return;

  cmbDept->clear();
  depts_.clear();
  // A failed query leaves depts_ empty, and with no department to match, btnOKClick cannot get
  // through.
  try {
    depts_ = LoadLoginDepartments(badge, deptKinds_);
  } catch (const DbError&) {
  }
  for (const LoginDept& d : depts_) cmbDept->addItem(d.name.trimmed());
  if (cmbDept->count() > 0) cmbDept->setCurrentIndex(0);
  // Set before the automatic submit, because btnOKClick returns at once while this is false.
  deptListLoaded_ = true;
  if (cmbDept->count() == 1) {
    // One department: the dialog submits itself.
    verifying_ = false;
    btnOKClick();
  }
}

// Matches by trimmed name, not by list index, since the combo box also accepts typed text. If two
// departments share a name, the last one in depts_ is used for the hospital check.
bool TfrmLogout::CheckDeptChosen() {
  const QString text = cmbDept->currentText().trimmed();
  const LoginDept* chosen = nullptr;
  for (const LoginDept& d : depts_)
    if (d.name.trimmed() == text) chosen = &d;
  if (!chosen) {
    ShowErrorBox(" 请选择正确的部门！");
    return false;
  }
  const CheckResult hospital = CheckChosenDeptHospital(chosen->number);
  if (!hospital.ok) {
    ShowCaptionedBox("警告", hospital.message, BoxError);
    return false;
  }
  return true;
}

bool TfrmLogout::CheckSystemRight() {
  if (his::CheckSystemRight(edtUser->text())) return true;
  ShowErrorBox("该员工无权操作该系统！");
  return false;
}

void TfrmLogout::SetSessionOperator() {
  SetOperatorAndDept(cmbDept->currentText(), depts_);
  FillPluginVars();
}

// Each failed check returns with LoginOK still false and the dialog open. LoginOK and accept()
// come last, so ShowLogout sees a login only when every step has passed.
void TfrmLogout::btnOKClick() {
  // Clicking OK from the password field can already have submitted the dialog through the focus
  // change; the click that follows must not log in twice.
  if (result() == QDialog::Accepted || TerminateRequested()) return;
  SessionState& s = Session();
  s.LoginOK = false;
  if (edtUser->text().trimmed().isEmpty()) return;
  if (cmbDept->currentText().trimmed().isEmpty()) {
    edtPasswd->setFocus();
    edtPasswd->selectAll();
    return;
  }
  if (!deptListLoaded_) return;
  if (!CheckDeptChosen()) return;
  if (!CheckSystemRight()) return;
  try {
    SetSessionOperator();
  } catch (const DbError& e) {
    ShowDbError("注销", "读取操作员信息失败！", e.text());
    return;
  }
  WriteLogoutStamp();
  WriteLoginRecord();
  if (!CallCheckMachineWindow()) return;
  // The parameter store of this log-in: this system, the login hospital.
  SysParams = std::make_unique<Tparameter>(s.SystemCode);
  s.LoginOK = true;
  s.LoginUser = edtUser->text().trimmed().toUpper();
  accept();
}

bool TfrmLogout::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      // Moving the focus out of the password field also triggers the verification through
      // FocusOut.
      focusNextChild();
      return true;
    }
  } else if (e->type() == QEvent::FocusOut && watched == edtPasswd) {
    // Only a move of the focus inside the dialog leaves the field: a box, the
    // window bar or another program taking the window's focus does not.
    const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
    if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && isVisible()) edtPasswdExit();
  }
  return QDialog::eventFilter(watched, e);
}

void TfrmLogout::reject() {
  // Only a successful login, or the end of the program, closes the dialog.
  if (TerminateRequested()) QDialog::reject();
}

void TfrmLogout::closeEvent(QCloseEvent* e) {
  // accept() follows LoginOK = true, so a completed login passes here as well.
  if (Session().LoginOK || TerminateRequested()) {
    e->accept();
  } else {
    e->ignore();
  }
}

int ShowLogout(int mode, const std::function<void()>& onSwitchToLogout, bool* switched) {
  {
    // The inner block destroys the dialog before CallAfterRelogin runs, so nothing started there
    // finds the lock still on screen.
    TfrmLogout dlg(mode);
    dlg.onSwitchToLogout = onSwitchToLogout;
    dlg.exec();
    if (switched) *switched = dlg.switchedToLogout();
  }
  if (Session().LoginOK) CallAfterRelogin();
  return mode;
}

// Finds the dialog by the object name given in the constructor; the two strings must stay equal.
bool LogoutDialogShown() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == QLatin1String("frmLogout") && w->isVisible()) return true;
  return false;
}

}  // namespace his
