/*
 * Provides two password dialogs: one changes a password after asking for the old one, the other
 * demands a new password when the old has expired. Neither checks a password itself. They pass the
 * typed texts to ChangeOperatorPassword or SetConfirmedPassword, and ReportPasswordChange turns
 * the outcome into a message and tells whether to close. CheckPasswordAge links the expiry dialog
 * to the login through PasswordConfirmed in the session, which is cleared before the dialog opens
 * and read after it closes.
 */
#include "core/login/password_dialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/db/database.h"
#include "core/messages/messages.h"
#include "core/params/param_lookup.h"
#include "core/login/password_rules.h"
#include "core/session/session_state.h"

namespace his {

namespace {
// Tells the operator how a change ended; true when it was stored.
bool ReportPasswordChange(const PasswordChangeOutcome& o, QLineEdit* newPassword) {
  switch (o.status) {
    case PasswordChangeOutcome::Done:
      ShowInfoBox("密码修改成功！");
      return true;
    case PasswordChangeOutcome::Refused:
      ShowErrorBox(o.message);
      // Set only when the new password itself is unacceptable. A wrong old password or a mismatch
      // leaves the focus where it was.
      if (o.focusNew) newPassword->setFocus();
      return false;
    case PasswordChangeOutcome::DbFailed:
      // For a database failure the message holds the error text, shown as the detail under the
      // fixed sentence.
      ShowMessageDialog("提示", "修改密码失败！", o.message);
      return false;
  }
  // Reached only by a status outside the three cases, which counts as not stored.
  return false;
}
}  // namespace

namespace {

// The parent owns the returned field. The object name lets it be found with findChild.
QLineEdit* passwordEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setEchoMode(QLineEdit::Password);
  return e;
}

// Covers both the main Return key and the keypad's Enter. The type is tested first because the
// cast is valid only for key events.
bool isEnter(QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  const int k = static_cast<QKeyEvent*>(e)->key();
  return k == Qt::Key_Return || k == Qt::Key_Enter;
}

}  // namespace

// Lays out the change dialog and connects its handlers. Whether the choice between the two
// passwords appears is settled later, in FormShow, because it depends on a parameter from the
// database.
TfrmChangePasswd::TfrmChangePasswd(QWidget* parent) : QDialog(parent) {
  setObjectName("frmChangePasswd");
  setWindowTitle("修改密码");
  RBtnDLMM = new QRadioButton("登录密码", this);
  RBtnDLMM->setObjectName("RBtnDLMM");
  RBtnDLMM->setChecked(true);
  RBtnPWD2 = new QRadioButton("第二个密码", this);
  RBtnPWD2->setObjectName("RBtnPWD2");
  edtOldPasswd = passwordEdit(this, "edtOldPasswd");
  edtNewPasswd = passwordEdit(this, "edtNewPasswd");
  edtAgainPasswd = passwordEdit(this, "edtAgainPasswd");
  lblMM = new QLabel("强度:", this);
  lblMMQD = new QLabel(this);
  lblMMQD->setObjectName("lblMMQD");
  lblMMQD->setStyleSheet("color: red; font-weight: bold;");
  // The strength display stays hidden until edtNewPasswdChange finds at least one character to
  // rate.
  lblMM->setVisible(false);
  lblMMQD->setVisible(false);
  btnYes = new QPushButton("确定(&Q)", this);
  btnYes->setObjectName("btnYes");
  // Buttons in a dialog are autoDefault unless told otherwise; switched off, Enter cannot submit
  // or leave the dialog by way of a default button.
  btnYes->setAutoDefault(false);
  BtnCancel = new QPushButton("退出(&X)", this);
  BtnCancel->setObjectName("BtnCancel");
  BtnCancel->setAutoDefault(false);

  auto* grid = new QGridLayout(this);
  grid->addWidget(RBtnDLMM, 0, 0);
  grid->addWidget(RBtnPWD2, 0, 1);
  grid->addWidget(new QLabel("旧密码：", this), 1, 0);
  grid->addWidget(edtOldPasswd, 1, 1);
  grid->addWidget(new QLabel("新密码：", this), 2, 0);
  grid->addWidget(edtNewPasswd, 2, 1);
  grid->addWidget(lblMM, 2, 2);
  grid->addWidget(lblMMQD, 2, 3);
  grid->addWidget(new QLabel("再确认：", this), 3, 0);
  grid->addWidget(edtAgainPasswd, 3, 1);
  grid->addWidget(btnYes, 4, 0);
  grid->addWidget(BtnCancel, 4, 1);

  for (QLineEdit* e : {edtOldPasswd, edtNewPasswd, edtAgainPasswd}) e->installEventFilter(this);
  connect(btnYes, &QPushButton::clicked, this, &TfrmChangePasswd::btnYesClick);
  connect(BtnCancel, &QPushButton::clicked, this, &TfrmChangePasswd::BtnCancelClick);
  connect(edtNewPasswd, &QLineEdit::textChanged, this, &TfrmChangePasswd::edtNewPasswdChange);
}

// Only the first show runs FormShow, so the parameter is read once per dialog.
void TfrmChangePasswd::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

bool TfrmChangePasswd::eventFilter(QObject* o, QEvent* e) {
  if (isEnter(e)) {  // Enter moves on like Tab
    focusNextChild();
    return true;
  }
  return QDialog::eventFilter(o, e);
}

// Names the first choice after the way the operator logged in and hides the choice when no second
// password is in use. Only the exact value "N" hides it; a missing parameter or a database error
// counts as "N".
void TfrmChangePasswd::FormShow() {
  RBtnDLMM->setText(Session().LoginType == "IC" ? "IC卡密码" : "登录密码");
  QString second = "N";
  try {
    second = LookupParameter("XT_SFQYDEGMM", "N");
  } catch (const DbError&) {
  }
  if (second == "N") {
    RBtnDLMM->setVisible(false);
    RBtnPWD2->setVisible(false);
    // With both buttons hidden, this selection alone decides in btnYesClick which password is
    // changed.
    RBtnDLMM->setChecked(true);
  }
}

// The first button stands for the card password in an "IC" session and for the login password
// otherwise. Anything but a stored change leaves the dialog open with the entries intact, ready
// for correction.
void TfrmChangePasswd::btnYesClick() {
  PasswordKind kind = PasswordKind::Second;
  if (RBtnDLMM->isChecked()) kind = Session().LoginType == "IC" ? PasswordKind::ICCard : PasswordKind::Login;
  const PasswordChangeOutcome o =
      ChangeOperatorPassword(kind, edtOldPasswd->text(), edtNewPasswd->text(), edtAgainPasswd->text());
  if (ReportPasswordChange(o, edtNewPasswd)) accept();
}

void TfrmChangePasswd::BtnCancelClick() { reject(); }

// Rates the trimmed text, because that is what would be stored. For example, "abc123" has two
// character classes and shows "中", while blanks alone have none and hide the display.
void TfrmChangePasswd::edtNewPasswdChange() {
  const QString text = edtNewPasswd->text().trimmed();
  lblMMQD->setText(PasswordStrengthText(text));
  const bool visible = CountCharClasses(text) > 0;
  lblMM->setVisible(visible);
  lblMMQD->setVisible(visible);
}

// The title bar keeps its close button, so the dialog can be left without a new password.
// PasswordConfirmed then stays false, and CheckPasswordAge reports that to its caller.
TFrmConfirmpasswd::TFrmConfirmpasswd(int mode, QWidget* parent) : QDialog(parent), mode_(mode) {
  setObjectName("FrmConfirmpasswd");
  setWindowTitle("密码确认");
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  PageControl1 = new QTabWidget(this);
  TabSheet2 = new QWidget;
  auto* note = new QLabel("密码到期，请重新设置密码", TabSheet2);
  note->setStyleSheet("color: blue;");
  edtNewPasswd = passwordEdit(TabSheet2, "edtNewPasswd");
  edtAgainPasswd = passwordEdit(TabSheet2, "edtAgainPasswd");
  Button1 = new QPushButton("确定(&Q)", TabSheet2);
  Button1->setObjectName("Button1");
  Button1->setAutoDefault(false);
  Button2 = new QPushButton("退出(&E)", TabSheet2);
  Button2->setObjectName("Button2");
  Button2->setAutoDefault(false);
  auto* grid = new QGridLayout(TabSheet2);
  grid->addWidget(note, 0, 0, 1, 2);
  grid->addWidget(new QLabel("新密码：", TabSheet2), 1, 0);
  grid->addWidget(edtNewPasswd, 1, 1);
  grid->addWidget(new QLabel("再确认：", TabSheet2), 2, 0);
  grid->addWidget(edtAgainPasswd, 2, 1);
  grid->addWidget(Button1, 3, 0);
  grid->addWidget(Button2, 3, 1);
  PageControl1->addTab(TabSheet2, QString());
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  edtNewPasswd->installEventFilter(this);
  edtAgainPasswd->installEventFilter(this);
  connect(Button1, &QPushButton::clicked, this, &TFrmConfirmpasswd::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TFrmConfirmpasswd::Button2Click);
}

// Unlike the change dialog, this one prepares itself at every show.
void TFrmConfirmpasswd::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormActivate();
}

// Enter leads from the first field to the second and from there to the confirm button. It only
// moves the focus and does not submit.
bool TFrmConfirmpasswd::eventFilter(QObject* o, QEvent* e) {
  if (isEnter(e)) {
    if (o == edtNewPasswd) edtAgainPasswd->setFocus();
    else Button1->setFocus();
    return true;
  }
  return QDialog::eventFilter(o, e);
}

void TFrmConfirmpasswd::FormActivate() {
  if (mode_ == 1) {
    // The page has no tab text, and auto-hide removes the bar because there is only one tab.
    PageControl1->setTabBarAutoHide(true);
    PageControl1->setCurrentWidget(TabSheet2);
    edtNewPasswd->setFocus();
  }
}

// SetConfirmedPassword sets PasswordConfirmed on success, so accept() and the session flag agree.
void TFrmConfirmpasswd::Button1Click() {
  const PasswordChangeOutcome o = SetConfirmedPassword(edtNewPasswd->text(), edtAgainPasswd->text());
  if (ReportPasswordChange(o, edtNewPasswd)) accept();
}

// The exit button closes the dialog only once a new password is confirmed; before that it points
// back to the entry field.
void TFrmConfirmpasswd::Button2Click() {
  if (Session().PasswordConfirmed) {
    accept();
    return;
  }
  ShowMessageBox("请先修改密码！", BoxPlain);
  edtNewPasswd->setFocus();
}

// The wait cursor covers only the construction of the dialog. It is restored before exec(), or it
// would stay for as long as the dialog is open.
void ShowChangePassword() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TfrmChangePasswd dlg(QApplication::activeWindow());
  QApplication::restoreOverrideCursor();
  dlg.exec();
}

// Returns nothing; the result is left in PasswordConfirmed.
void ShowConfirmPassword(int mode) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TFrmConfirmpasswd dlg(mode, QApplication::activeWindow());
  QApplication::restoreOverrideCursor();
  dlg.exec();
}

bool CheckPasswordAge() {
  // Cleared first so that an earlier renewal in this session cannot pass for a new one. It also
  // stays false when no renewal is due, so callers should rely on the return value.
  Session().PasswordConfirmed = false;
  if (!PasswordRenewalDue()) return true;
  ShowConfirmPassword(1);
  return Session().PasswordConfirmed;
}

}  // namespace his
