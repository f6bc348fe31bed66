/*
 * Runs the login as a chain of steps driven by focus changes, a card timer and the OK button.
 * Leaving the password box verifies the entry, checks the version through AfterConnect and fills
 * the department list; OK then checks department, right, workstation, hospital and password
 * strength and sets LoginOK. The card path probes with badge "0", reads a card and puts its
 * owner's badge into the same box, so both paths share the password step. connected_ and
 * deptListLoaded_ tell how far the chain has come, and leaving the badge box resets both. Steps
 * that end the program set ended_, which their callers test before going on.
 */
#include "core/login/login_dialog.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QHostInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>
#include <QUrlQuery>

#include "core/session/app_control.h"
#include "core/base/app_paths.h"
#include "core/devices/card_reader.h"
#include "core/base/crypto.h"
#include "core/session/data_module.h"
#include "core/base/ini_file.h"
#include "core/session/machine_window.h"
#include "core/messages/messages.h"
#include "core/login/password_dialogs.h"
#include "core/login/password_rules.h"
#include "core/session/session_logs.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"
#include "core/params/system_params.h"

namespace his {

namespace {

bool isEnterKey(QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  const int k = static_cast<QKeyEvent*>(e)->key();
  return k == Qt::Key_Return || k == Qt::Key_Enter;
}

// Login.INI [ICK] COM / ICKJ: up to four values, each ended by ";".
void parseReaderConfig(SessionState& s) {
  // The part after the last ";" is dropped by the size() - 1 bound: "3;4;" splits into "3", "4"
  // and "" and gives two ports, while "3" without its ";" gives none. A part that is no number
  // still takes its place in the list, as port 1.
  const QStringList ports = s.CardReaderPorts.split(';');
  int count = 0;
  for (int i = 0; i < ports.size() - 1 && count < 4; ++i) {
    bool ok = false;
    const int p = ports[i].trimmed().toInt(&ok);
    s.CardReaderPortList[count++] = ok ? p : 1;
  }
  s.CardReaderCount = count;
  s.CardReaderPort = s.CardReaderPortList[0];
  const QStringList types = s.CardReaderTypes.split(';');
  // Types pair with ports by position, so both lists are cut off after four entries.
  for (int i = 0; i < types.size() - 1 && i < 4; ++i) s.CardReaderTypeList[i] = types[i].trimmed();
  s.CardReaderType = s.CardReaderTypeList[0];
}

}  // namespace

QString AutoLoginPasswordText() {
  const auto v = DecodeStoredValue(Session().AutoLoginPassword.trimmed());
  return v ? v->text : QString();
}

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent) {
  setObjectName("frmLogin");
  setWindowTitle("系统友好登陆");
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(400, 300);

  Image2 = new QLabel(this);
  Image2->setGeometry(0, 0, 400, 300);
  Image2->setStyleSheet("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2b5f8a, stop:1 #9cc3de);");
  Image2->setScaledContents(true);

  // The title and its shadow, a smaller copy: spaced out to the title's width
  // and set on the title's baseline two pixels down and right, each letter of
  // the shadow sits behind its letter of the title, so the two read as one
  // title with a shadow and not as the name written twice.
  QFont title = font();
  title.setBold(true);
  title.setPixelSize(32);
  QFont shadow = title;
  shadow.setPixelSize(27);
  const QString name = QStringLiteral("Wardfold");
  const QFontMetricsF big(title), small(shadow);
  // Spreads the difference in width over the letters: with a title 160 wide and a shadow 136 wide,
  // the eight letters each get 3 pixels more. The name must not be empty, as its length is the
  // divisor.
  shadow.setLetterSpacing(QFont::AbsoluteSpacing,
                          (big.horizontalAdvance(name) - small.horizontalAdvance(name)) / name.size());
  // Both labels align their text at the bottom: the baselines differ by the
  // fonts' descents besides the shadow's own two pixels.
  const int drop = qRound(2 + small.descent() - big.descent());
  Label6 = new QLabel(name, this);
  Label6->setFont(shadow);
  Label6->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  Label6->setGeometry(22, 14 + drop, 360, 44);
  Label6->setStyleSheet("color: black;");
  Label5 = new QLabel(name, this);
  Label5->setFont(title);
  Label5->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  Label5->setGeometry(20, 14, 360, 44);
  Label5->setStyleSheet("color: yellow;");
  Label1 = new QLabel("请输入有效的用户名与口令", this);
  Label1->setGeometry(60, 72, 300, 20);
  Label2 = new QLabel("用户名", this);
  Label2->setGeometry(60, 104, 60, 22);
  Label3 = new QLabel("口  令", this);
  Label3->setGeometry(60, 136, 60, 22);
  Label4 = new QLabel("部  门", this);
  Label4->setGeometry(60, 168, 60, 22);
  edtUser = new QLineEdit(this);
  edtUser->setObjectName("edtUser");
  edtUser->setGeometry(130, 104, 200, 24);
  // The empty text passes this pattern, so the steps that need a badge test for it themselves.
  edtUser->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9A-Za-z]*"), edtUser));
  edtPasswd = new QLineEdit(this);
  edtPasswd->setObjectName("edtPasswd");
  edtPasswd->setGeometry(130, 136, 200, 24);
  edtPasswd->setEchoMode(QLineEdit::Password);
  edtPasswd->setValidator(new QRegularExpressionValidator(QRegularExpression(LoginPasswordPattern()), edtPasswd));
  cmbDept = new QComboBox(this);
  cmbDept->setObjectName("cmbDept");
  cmbDept->setGeometry(130, 168, 200, 24);
  btnOK = new QPushButton("确定(&Y)", this);
  btnOK->setObjectName("btnOK");
  btnOK->setGeometry(110, 206, 90, 28);
  // An auto-default button would be pressed by Enter anywhere in the dialog; here Enter must move
  // from box to box, which eventFilter does.
  btnOK->setAutoDefault(false);
  btnExit = new QPushButton("退出(&X)", this);
  btnExit->setObjectName("btnExit");
  btnExit->setGeometry(220, 206, 90, 28);
  btnExit->setAutoDefault(false);
  Label7 = new QLabel(this);
  Label7->setGeometry(20, 242, 360, 20);
  Label7->setStyleSheet("color: red;");
  Label8 = new QLabel(this);
  Label8->setObjectName("Label8");
  Label8->setGeometry(20, 264, 360, 30);
  Label8->setStyleSheet("font-size: 20px; font-weight: bold; color: red;");

  setTabOrder(edtUser, edtPasswd);
  setTabOrder(edtPasswd, cmbDept);
  setTabOrder(cmbDept, btnOK);
  setTabOrder(btnOK, btnExit);

  TimerCheckIC = new QTimer(this);
  TimerCheckIC->setInterval(100);
  Timer1 = new QTimer(this);
  Timer1->setInterval(500);
  connect(TimerCheckIC, &QTimer::timeout, this, &TfrmLogin::TimerCheckICTimer);
  connect(Timer1, &QTimer::timeout, this, &TfrmLogin::Timer1Timer);
  connect(btnOK, &QPushButton::clicked, this, &TfrmLogin::BtnOKClick);
  connect(btnExit, &QPushButton::clicked, this, &TfrmLogin::btnExitClick);
  edtUser->installEventFilter(this);
  edtPasswd->installEventFilter(this);
  cmbDept->installEventFilter(this);
  // textChanged also fires for setText, so a badge filled in from a card or by the automatic login
  // counts as a new entry just like typing.
  for (QLineEdit* e : {edtUser, edtPasswd})
    connect(e, &QLineEdit::textChanged, this, [this] { entryChanged_ = true; });
}

// FormShow resets the attempts and the connection state, so it must not run again when the dialog
// is hidden and shown once more.
void TfrmLogin::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TfrmLogin::FormShow() {
  SessionState& s = Session();
  const QString background = programFile("dlzmbj.jpg");
  if (QFile::exists(background)) Image2->setPixmap(QPixmap(background));
  const IniFile ini(programFile("Login.INI"));
  const QString server = ini.value("MAIN", "SERVERNAME", "N");
  const QString query = ini.value("MAIN", "CXKSERVERNAME", "N");
  Label7->setText(server == query ? QStringLiteral("请注意：您当前登录的是查询库!") : QString());

  if (QScreen* sc = screen()) move(sc->availableGeometry().center() - rect().center());
  Timer1->start();
  // Nothing is verified yet: the first exit from the password box has to connect, and OK has to go
  // through that step before it finds a department list.
  connected_ = false;
  deptListLoaded_ = false;
  attempts_ = 0;
  Label5->setText("Wardfold");
  Label6->setText("Wardfold");
  if (s.LoginType == "1") {
    TimerCheckIC->setInterval(300);
    TimerCheckIC->start();
    edtPasswd->setFocus();
  } else {
    edtUser->setFocus();
  }
  s.HostName = QHostInfo::localHostName();
  depts_.clear();
  if (s.AutoLogin == "Y") {
    edtUser->setText(s.AutoLoginUser);
    edtPasswd->setText(AutoLoginPasswordText());
    edtPasswd->setFocus();
    // Deferred until the event loop runs, when the dialog is up. Moving the focus normally
    // triggers edtPasswdExit through the filter; the direct call covers a window without focus. If
    // the first run was refused, the second returns at once because the entry has not changed.
    QTimer::singleShot(0, this, [this] {
      if (ended_ || Session().LoginOK) return;
      cmbDept->setFocus();
      edtPasswdExit();
    });
  }
}

// Turns Enter into "next field", or into OK on the department box, and turns a real loss of focus
// into the exit step of the field. Enter is swallowed, so the dialog does not handle it a second
// time.
bool TfrmLogin::eventFilter(QObject* o, QEvent* e) {
  if (isEnterKey(e)) {
    if (o == cmbDept) {
      BtnOKClick();
    } else {
      const bool active = isActiveWindow();
      focusNextChild();
      // Without window focus no focus-out arrives: run the exit step here.
      if (!active) {
        if (o == edtUser) edtUserExit();
        else if (o == edtPasswd) edtPasswdExit();
      }
    }
    return true;
  }
  if (e->type() == QEvent::FocusOut) {
    const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
    // Switching to another window or opening a popup is not leaving the field; without this test
    // each such switch would start a verification and use up an attempt. A hidden or finished
    // dialog does nothing either.
    if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && isVisible() && !ended_ &&
        !Session().LoginOK) {
      if (o == edtUser) edtUserExit();
      else if (o == edtPasswd) edtPasswdExit();
    }
  }
  return QDialog::eventFilter(o, e);
}

void TfrmLogin::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    if (AskYesNo("真得要退出该系统吗?", "退出系统")) endProgram();
    // Returns even after a "no": QDialog answers Escape with reject(), which would put the same
    // question again.
    return;
  }
  QDialog::keyPressEvent(e);
}

// Once the login has succeeded or ended the dialog may close freely; before that, closing means
// leaving the program, so it is confirmed.
void TfrmLogin::reject() {
  if (ended_ || Session().LoginOK) {
    QDialog::reject();
    return;
  }
  if (AskYesNo("真得要退出该系统吗?", "退出系统")) endProgram();
}

void TfrmLogin::closeEvent(QCloseEvent* e) {
  if (ended_ || Session().LoginOK) {
    e->accept();
    return;
  }
  e->ignore();
  if (AskYesNo("真得要退出该系统吗?", "退出系统")) endProgram();
}

void TfrmLogin::endProgram() {
  // Set before anything else, since the timers, focus changes and close handling that may still
  // run test it and then do nothing or let the dialog close.
  ended_ = true;
  Session().LoginOK = false;
  TimerCheckIC->stop();
  Timer1->stop();
  RequestTerminate();
  QDialog::done(QDialog::Rejected);
}

// For refusals after WriteLoginRecord: the login row already exists, so it gets its refusal stamp
// before the program ends. Refusals before that point call endProgram directly.
void TfrmLogin::refuseAndEnd(const QString& text, int kind) {
  ShowCaptionedBox("警告", text, kind);
  WriteRefusedLoginStamp();
  endProgram();
}

// Read-only blocks typing but not setText, so the card path can still fill in the badge while the
// box is locked.
void TfrmLogin::setBadgeEditable(bool editable) {
  edtUser->setReadOnly(!editable);
  edtUser->setBackgroundRole(editable ? QPalette::Base : QPalette::Button);
  edtUser->setStyleSheet(editable ? QString() : QStringLiteral("background-color: palette(button);"));
}

// Another badge may follow, so the next password exit goes through ConnectAndVerify again instead
// of reusing the connection, and the old department list no longer counts.
void TfrmLogin::edtUserExit() {
  connected_ = false;
  deptListLoaded_ = false;
}

void TfrmLogin::edtPasswdExit() {
  if (ended_) return;
  // The entry refused a moment ago, left again (the click on OK that follows
  // it, the focus coming back): no second attempt for one password.
  if (!entryChanged_ && lastRefused_) return;
  SessionState& s = Session();
  deptListLoaded_ = false;
  Label8->clear();
  const QString badge = edtUser->text().trimmed();
  if (badge.isEmpty()) {
    edtUser->setFocus();
    edtUser->selectAll();
    return;
  }
  const QString password = edtPasswd->text().trimmed();
  // An empty password is still verified but does not count. Attempts one to five reach the
  // verification; the sixth ends the program before it. The count covers verifications, whatever
  // their result.
  if (!password.isEmpty()) ++attempts_;
  if (attempts_ > 5) {
    ShowErrorBox("五次登录不成功,退出系统!");
    endProgram();
    return;
  }
  entryChanged_ = false;
  // Assumes refusal until a result says otherwise, so the early returns below also leave the entry
  // marked and it is not tried again until the badge or password changes.
  lastRefused_ = true;
  s.LoginUser = badge.toUpper();
  if (s.LoginUser == "SUPER") {
    Label8->setText("该系统不能以\"超级用户\"的身份登录！");
    return;
  }
  int result;
  // With the connection in place only the user is checked again; otherwise the connection is
  // opened as well. isConnected() is asked too, because connected_ is just the dialog's own note
  // and the link may have dropped.
  if (connected_ && frmDB && frmDB->DBHis.isConnected()) {
    result = VerifyUser(frmDB->DBHis, s.SystemCode, badge, QString(), password);
  } else {
    if (!frmDB) {
      Label8->setText("用户名或密码错误！");
      return;
    }
    result = ConnectAndVerify(*frmDB, password, badge, AppTitle(), s.SystemCode);
    s.LoginPassword = password;
  }
  // Holds the raw result, so after a refusal it is a negative code or NoLoginOperatorId and not an
  // employee number.
  s.OperatorId = result;
  // A failed connection is no answer about the password: the same entry may try again.
  lastRefused_ = result != VerifyNoConnection && (result < 0 || result == NoLoginOperatorId);
  if (TerminateRequested()) {
    endProgram();
    return;
  }
  if (result >= 0 && result != NoLoginOperatorId) {
    s.LoginPassword = password;
    connected_ = true;
    // Must come before the department list is loaded: it fills deptKinds_, which loadDepartments
    // passes on. It can also end the program, hence the test after it.
    AfterConnect();
    if (ended_) return;
  }
  reactToVerification(result);
}

// Turns a verification result into the next state of the dialog: message, badge box locked or
// open, focus, and card poll on or off. Only an accepted operator gets as far as loading the
// departments.
void TfrmLogin::reactToVerification(int result) {
  SessionState& s = Session();
  auto badgeFocus = [this] {
    edtUser->setFocus();
    edtUser->selectAll();
  };
  auto passwordFocus = [this] {
    edtPasswd->setFocus();
    edtPasswd->selectAll();
  };
  // -1 and -4 switch to a typed badge (LoginType "0"); -2 opens the badge box too but leaves
  // LoginType alone. -3, -5 and -6 are card states: the box is locked and the poll goes on.
  switch (result) {
    case -1:
      s.LoginType = "0";
      Label8->setText("用户名错误！");
      setBadgeEditable(true);
      badgeFocus();
      TimerCheckIC->stop();
      return;
    case -2:
      Label8->setText("用户名或密码错误！");
      setBadgeEditable(true);
      badgeFocus();
      TimerCheckIC->stop();
      return;
    case -3:
    case -6:
      s.LoginType = result == VerifyCardUnknown ? "1" : "2";
      Label8->setText("不是合法的员工卡！");
      setBadgeEditable(false);
      passwordFocus();
      TimerCheckIC->setInterval(300);
      TimerCheckIC->start();
      return;
    case -4:
      s.LoginType = "0";
      Label8->setText("密码错误！");
      setBadgeEditable(true);
      badgeFocus();
      TimerCheckIC->stop();
      return;
    case -5:
      s.LoginType = "1";
      Label8->setText("密码错误！");
      setBadgeEditable(false);
      passwordFocus();
      // Two seconds instead of 300 ms, because a poll that reaches the reader disables OK and
      // takes the focus while the password is being typed again.
      TimerCheckIC->setInterval(2000);
      TimerCheckIC->start();
      return;
    default:
      break;
  }
  TimerCheckIC->stop();
  // NoLoginOperatorId is a refusal although it is not among the codes above. A text already in
  // Label8 is kept, as it may be more precise.
  if (result < 0 || result == NoLoginOperatorId) {
    if (Label8->text().isEmpty()) Label8->setText("用户名或密码错误！");
    return;
  }
  loadDepartments();
}

void TfrmLogin::loadDepartments() {
  try {
    depts_ = LoadLoginDepartments(edtUser->text(), deptKinds_);
  } catch (const DbError& e) {
    depts_.clear();
    Label8->setText("读取登录部门失败！");
    ShowMessageDialog(AppTitle(), "读取登录部门失败！", e.text());
    return;
  }
  cmbDept->clear();
  for (const LoginDept& d : depts_) cmbDept->addItem(d.name);
  if (!depts_.empty()) cmbDept->setCurrentIndex(0);
  // Also set for an empty list. OK then stops at the empty department text instead of verifying
  // the password again and again.
  deptListLoaded_ = true;
  // With one department there is nothing to choose, so OK is pressed for the operator. It is
  // deferred so that the current focus or verification handler returns first, and the state is
  // tested again because it may have changed by then.
  if (depts_.size() == 1 || Session().AutoLogin == "Y") {
    QTimer::singleShot(0, this, [this] {
      if (ended_ || Session().LoginOK || !deptListLoaded_) return;
      cmbDept->setFocus();
      BtnOKClick();
    });
  }
}

void TfrmLogin::AfterConnect() {
  SessionState& s = Session();
  try {
    SyncClockWithServer();
  } catch (const std::exception&) {
    // The clock stays as it is; the login goes on.
  }
  ReadInstanceInfo();
  // Fills deptKinds_ besides giving the verdict. On a refusal endProgram has run when this method
  // returns, so callers must look at ended_.
  const CheckResult version = CheckProgramVersion(&deptKinds_);
  if (!version.ok) {
    ShowCaptionedBox("警告", version.message, BoxError);
    endProgram();
    return;
  }
  parseReaderConfig(s);
}

void TfrmLogin::ReadInstanceInfo() {
  SessionState& s = Session();
  s.DbServerHost = "HIS";
  s.DbInstanceName.clear();
  if (!frmDB) return;
  const ConnectionSettings& c = frmDB->DBHis.settings();
  if (c.engine == Engine::SQLite) {
    s.DbInstanceName = QFileInfo(c.server).completeBaseName();
    return;
  }
  // Takes a connection text of key=value parts apart: "host=db1 port=5432 dbname=his" gives host
  // "db1" and name "his". Without a host part "HIS" stays.
  for (const QString& part : c.server.split(' ', Qt::SkipEmptyParts)) {
    if (part.startsWith("host=")) s.DbServerHost = part.mid(5);
    else if (part.startsWith("dbname=")) s.DbInstanceName = part.mid(7);
  }
}

void TfrmLogin::TimerCheckICTimer() {
  // Makes each tick a single shot: a poll may take longer than the interval, so it starts the
  // timer again itself when it wants another round.
  TimerCheckIC->stop();
  PollEmployeeCard();
}

void TfrmLogin::PollEmployeeCard() {
  if (ended_) return;
  SessionState& s = Session();
  if (!connected_) {
    if (!frmDB) return;
    // Badge and password "0" do not log anyone in; the result code tells which login mode applies,
    // and InterpretBadgeProbe writes it to LoginType, which is tested further down.
    const int r = ConnectAndVerify(*frmDB, "0", "0", AppTitle(), s.SystemCode);
    s.OperatorId = r;
    connected_ = true;
    if (TerminateRequested()) {
      endProgram();
      return;
    }
    const BadgeProbe p = InterpretBadgeProbe(r);
    if (!p.connected) {
      connected_ = false;
      return;
    }
    setBadgeEditable(!p.cardMode);
    if (p.focusBadge) {
      edtUser->setFocus();
    } else {
      edtPasswd->setFocus();
      if (p.cardMode) edtPasswd->selectAll();
    }
    if (!p.goOn) return;
  }
  AfterConnect();
  if (ended_) return;
  if (s.LoginType != "1" && s.LoginType != "2") return;
  // OK stays disabled while no valid card is read, through the repeated polls, and comes back once
  // a card has been read, whether or not its owner has a badge.
  btnOK->setEnabled(false);
  TimerCheckIC->stop();
  edtPasswd->setFocus();
  // Lets the disabled button and the new focus show before the reader is called. Events handled
  // here can run other slots of the dialog.
  QCoreApplication::processEvents();
  QString cardNo;
  int employee = -1;
  if (!ReadICCardValid("0", &cardNo, &employee)) {
    TimerCheckIC->setInterval(2000);
    TimerCheckIC->start();
    return;
  }
  const QString badge = BadgeOfCardOwner(employee);
  if (!badge.isEmpty()) {
    edtUser->setText(badge);
    setBadgeEditable(false);
  } else {
    // The card was read but gives no badge, so the operator may type one.
    edtUser->clear();
    setBadgeEditable(true);
  }
  btnOK->setEnabled(true);
}

bool TfrmLogin::CheckDeptChosen() {
  const QString text = cmbDept->currentText().trimmed();
  // Compares trimmed names, so blanks around a department name do not make a valid choice fail.
  for (const LoginDept& d : depts_)
    if (d.name.trimmed() == text) return true;
  Label8->setText("请选择正确的部门！");
  return false;
}

void TfrmLogin::BtnOKClick() {
  if (ended_) return;
  SessionState& s = Session();
  s.LoginOK = false;
  const QString badge = edtUser->text().trimmed();
  if (badge.isEmpty()) {
    Label8->setText("请输入用户名（胸卡号）！");
    return;
  }
  // No valid list yet: runs the password step instead and returns. When that succeeds with a
  // single department, its deferred call comes back here.
  if (!deptListLoaded_) {
    edtPasswd->setFocus();
    edtPasswdExit();
    return;
  }
  if (cmbDept->currentText().trimmed().isEmpty()) {
    edtUser->setFocus();
    edtUser->selectAll();
    return;
  }
  if (!CheckDeptChosen()) return;
  if (!CheckSystemRight(badge)) {
    Label8->setText("该员工无权操作该系统！");
    return;
  }
  try {
    SetSessionOperator(cmbDept->currentText(), depts_);
  } catch (const DbError& e) {
    Label8->setText("读取操作员信息失败！");
    ShowMessageDialog(AppTitle(), "读取操作员信息失败！", e.text());
    return;
  }
  // From here on a login row exists. Each later way out without a login has to close it, through
  // WriteLogoutStamp or refuseAndEnd, or it would stay open in the log.
  WriteLoginRecord();
  if (TerminateRequested()) {
    endProgram();
    return;
  }
  if (!CheckMachineWindow()) {
    // The dialog stays open; the row of this refused attempt is closed.
    WriteLogoutStamp();
    return;
  }
  const CheckResult hospital = CheckDeptHospitalExists();
  if (!hospital.ok) {
    refuseAndEnd(hospital.message, BoxError);
    return;
  }
  const CheckResult simultaneous = CheckSimultaneousLogins();
  if (!simultaneous.ok) {
    refuseAndEnd(simultaneous.message, BoxWarning);
    return;
  }
  const QString typed = edtPasswd->text().trimmed();
  if (PasswordChangeForced(typed)) {
    {
      // The inner block destroys the dialog before the result is judged. What counts is the
      // password now in the session, not how the dialog was closed, so cancelling with a weak
      // password is refused.
      TfrmChangePasswd change(this);
      change.edtOldPasswd->setText(typed);
      change.exec();
    }
    if (!PasswordMeetsStrengthRule(s.LoginPassword)) {
      refuseAndEnd("口令修改失败！", BoxWarning);
      return;
    }
  }
  // The parameter store of this log-in: this system, the login hospital.
  SysParams = std::make_unique<Tparameter>(s.SystemCode);
  // Set before accept(), because the close and focus handlers take a visible dialog without
  // LoginOK for one that is still being filled in.
  s.LoginOK = true;
  TimerCheckIC->stop();
  Timer1->stop();
  accept();
}

void TfrmLogin::btnExitClick() {
  if (AskYesNo("    要退出该系统吗?   ", "确认")) {
    Session().LoginOK = false;
    endProgram();
    return;
  }
  // After a "no" the focus returns to where the login mode expects input: the badge when it is
  // typed, the password when a card supplies the badge.
  if (Session().LoginType == "0") {
    edtUser->setFocus();
    edtUser->selectAll();
  } else {
    edtPasswd->setFocus();
    edtPasswd->selectAll();
  }
}

void TfrmLogin::Timer1Timer() {
  static const char* colours[] = {"blue", "teal", "red"};
  // Only the shadow changes colour. Steps 0, 1, 2, 3 give blue, teal, red, blue, so at 500 ms a
  // tick the round takes 1.5 seconds.
  Label6->setStyleSheet(QString("color: %1;").arg(colours[colourStep_ % 3]));
  ++colourStep_;
}

}  // namespace his
