// The login dialog driven as an operator would: badge, password, card,
// department, and every check that can refuse the operator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/base/ini_file.h"
#include "core/login/login_dialog.h"
#include "core/login/logout_dialog.h"
#include "core/login/password_dialogs.h"
#include "testing/login_test_support.h"

namespace his {
namespace {

// Fixture that runs the login and lock dialogs in-process against the test database. A test
// usually prepares rows and ini values, opens the dialog, types into its fields, lets queued
// events run, then compares the session, the recorded messages and the tables. A test that walks
// through a table of cases calls resetForNextCase between them, which renews program state but
// leaves database rows as they are. A handler for a modal dialog has to be registered before the
// action that opens that dialog.
class LoginDialogTest : public testing::LoginDbTest {
 protected:
  void TearDown() override {
    // The dialog and the second connection are released before the base class tears down. The
    // working directory belongs to the whole process, so it is put back when a test has changed
    // it; oldCwd stays empty otherwise.
    dlg.reset();
    checker_.reset();
    if (!oldCwd.isEmpty()) QDir::setCurrent(oldCwd);
    LoginDbTest::TearDown();
  }
  void openDialog() {
    dlg = std::make_unique<TfrmLogin>();
    dlg->show();
    dlg->activateWindow();
    settle();
  }
  void settle() {
    // Handling one event can post others, for example a focus change followed by a repaint, so the
    // queue is drained ten times. No time is waited for: a timer fires here only if it is already
    // due.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  }
  // Types badge and password and presses Enter in the password field.
  void typeAndEnter(const QString& badge, const QString& password) {
    // Both fields are cleared first because keyClicks inserts at the cursor and would otherwise
    // extend what an earlier call or the dialog itself left there.
    dlg->edtUser->clear();
    QTest::keyClicks(dlg->edtUser, badge);
    dlg->edtPasswd->clear();
    QTest::keyClicks(dlg->edtPasswd, password);
    // keyClicks sends its events straight to the named widget whatever has the focus, so the focus
    // is set explicitly before Enter is pressed.
    dlg->edtPasswd->setFocus();
    QTest::keyClick(dlg->edtPasswd, Qt::Key_Return);
    settle();
  }
  // Runs `drive` on the modal dialog of type T as soon as it is shown.
  template <typename T>
  void whenModal(std::function<void(T*)> drive) {
    // A modal dialog keeps its caller inside a nested event loop, so the test cannot act on it
    // from the next statement. This timer fires inside that loop instead. It passes over modal
    // widgets of other types and keeps polling until a T appears, so whatever `drive` captures by
    // reference must still exist then.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, drive] {
      if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
        // Stopped before `drive` runs, since driving the dialog may process events and a further
        // tick would start it a second time. The timer is in its own signal at this point, hence
        // deleteLater and not delete.
        poll->stop();
        poll->deleteLater();
        drive(d);
      }
    });
    poll->start();
  }
  // Reads on a connection of its own: a refused verification closes the session's.
  QVariant check(const QString& sql) {
    // Opened on first use and kept for the rest of the test. Being a separate connection it sees
    // only committed rows, and the commit after each read ends the transaction so that the next
    // check starts a new one.
    if (!checker_) checker_ = openSecondConnection("login_checker");
    const QVariant v = checker_->scalar(sql);
    checker_->commit();
    return v;
  }
  int loginRows() { return check("select count(*) from XT_XTRZ00").toInt(); }
  bool lastRowStamped() {
    // The highest LSH000 counts as the latest login row. A null TCRQ00 converts to an empty
    // string, so the result is true only when that row has a value there.
    return !check("select TCRQ00 from XT_XTRZ00 order by LSH000 desc limit 1").toString().isEmpty();
  }
  void useProgramDirAsWorkingDir() {
    oldCwd = QDir::currentPath();
    QDir::setCurrent(programDir());
  }
  void resetForNextCase() {
    // The dialog goes first, while the session it worked with still holds its values. The ini is
    // reloaded last, so values a test wrote with setLoginIni before this call take effect for the
    // next dialog.
    dlg.reset();
    messages.clear();
    ClearTerminateRequest();
    resetEventLoops();
    Session() = SessionState{};
    reloadIni();
  }

  std::unique_ptr<TfrmLogin> dlg;
  QString oldCwd;
  std::unique_ptr<Database> checker_;
};

// The title's black copy is its shadow: as wide as the title and two pixels
// below and right of it, whatever colour the timer gives it, so the dialog
// shows one title and not the name twice.
TEST_P(LoginDialogTest, TheTitlesShadowLiesUnderTheTitle) {
  openDialog();
  // The timer handler is called directly at the end of each round, so the layout is checked as
  // first shown and again after one and two colour changes, without waiting.
  for (int tick = 0; tick < 3; ++tick) {
    SCOPED_TRACE(tick);
    dlg->Label5->ensurePolished();
    dlg->Label6->ensurePolished();
    const QString name = dlg->Label5->text();
    ASSERT_EQ(dlg->Label6->text(), name);
    const qreal title = QFontMetricsF(dlg->Label5->font()).horizontalAdvance(name);
    const qreal shadow = QFontMetricsF(dlg->Label6->font()).horizontalAdvance(name);
    EXPECT_NEAR(shadow, title, 3.0);
    // QLabel has no baseline of its own, so it is worked out as the label's bottom edge less the
    // font's descent. That allows labels of different heights to be compared by where their text
    // stands.
    const auto baseline = [](const QLabel* l) {
      return l->geometry().bottom() - QFontMetricsF(l->font()).descent();
    };
    EXPECT_NEAR(baseline(dlg->Label6) - baseline(dlg->Label5), 2.0, 1.0);
    EXPECT_EQ(dlg->Label6->x() - dlg->Label5->x(), 2);
    EXPECT_TRUE(dlg->Label6->isVisible() && dlg->Label5->isVisible());
    dlg->Timer1Timer();
  }
}

TEST_P(LoginDialogTest, RightPasswordFillsTheSessionAndWritesTheLoginRow) {
  struct Case {
    const char* badge;
    const char* password;
    int id;
    const char* name;
  } cases[] = {{"1001", "Zysf@1001", 1001, "王收费"}, {"admin", "Admin@2026", 0, "系统管理员"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.badge);
    resetForNextCase();
    // Rows of the previous case stay in the table, so the count is compared with its value before
    // this login and not with a fixed number.
    const int before = loginRows();
    openDialog();
    typeAndEnter(c.badge, c.password);
    const SessionState& s = Session();
    ASSERT_TRUE(s.LoginOK) << dlg->Label8->text().toStdString();
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    // The admin case has id 0, so 0 is a real operator here and cannot be used to mean that nobody
    // is logged in.
    EXPECT_EQ(s.OperatorId, c.id);
    EXPECT_EQ(s.OperatorName, QString::fromUtf8(c.name));
    EXPECT_EQ(s.LoginUser, QString(c.badge).toUpper());
    EXPECT_EQ(s.DeptId, 101);
    EXPECT_EQ(s.DeptName, "住院收费处");
    EXPECT_EQ(s.HospitalName, "演示市第一人民医院");
    EXPECT_EQ(s.HospitalShortName, "市一院");
    EXPECT_EQ(s.HospitalId, "1001");
    EXPECT_EQ(s.SystemVersionInDb, "05.00.170716.000");
    EXPECT_EQ(s.MachineNo, "1");
    EXPECT_EQ(s.CashierWindowNo, "1");
    EXPECT_EQ(s.LoginPassword, c.password);
    EXPECT_EQ(loginRows(), before + 1);
    // Looking the row up by LoginSerial also proves that the session holds the serial of the row
    // this login wrote.
    EXPECT_EQ(db().scalar("select YGBH00 from XT_XTRZ00 where LSH000=:l", {{":l", s.LoginSerial}}).toInt(), c.id);
    // The connection text of this session's connection-log row.
    const QString note = db().scalar("select BZ0000 from XT_XTRZ00 where LSH000=:l", {{":l", s.LoginSerial}}).toString();
    EXPECT_TRUE(note.contains('#') && note.contains('@')) << note.toStdString();
    EXPECT_FALSE(TerminateRequested());
    // The password must not appear in any message shown during the login.
    for (const auto& m : messages.shown) EXPECT_FALSE(m.text.contains(c.password));
  }
}

TEST_P(LoginDialogTest, LoginTellsTheCustomerDisplayTheNewOperator) {
  setLoginIni("VoiceShow", "VoiceShow", "Y");
  reloadIni();
  openDialog();
  typeAndEnter("1001", "Zysf@1001");
  ASSERT_TRUE(Session().LoginOK);
  // Opened only after the login, so it reads what the login has written. The encoding is given
  // because the hospital's name is not ASCII.
  const IniFile settings(QDir(programDir()).filePath("VoiceShow.ini"), "GBK");
  EXPECT_EQ(settings.value("MAIN", "HOSPITAL"), "市一院");
  EXPECT_EQ(settings.value("MAIN", "UserNo"), "1001");
  EXPECT_EQ(IniFile(QDir(programDir()).filePath("VoiceShowRequest.ini")).value("Request", "Act"), "0");
}

TEST_P(LoginDialogTest, FiveWrongPasswordsThenTheSixthEndsTheProgram) {
  openDialog();
  typeAndEnter("1001", "");  // an empty password is no attempt
  EXPECT_EQ(dlg->attempts(), 0);
  typeAndEnter("1001", "wrong1");
  EXPECT_EQ(dlg->Label8->text(), "密码错误！");
  // Calling the exit handler stands for leaving the field. Each text differs because the same
  // password verified again is not a new attempt: "wrong1" made one, "wrong2" to "wrong5" bring
  // the count to 5, and only the next one ends the program.
  for (int i = 2; i <= 5; ++i) {
    dlg->edtPasswd->setText("wrong" + QString::number(i));
    dlg->edtPasswdExit();
  }
  EXPECT_EQ(dlg->attempts(), 5);
  EXPECT_FALSE(TerminateRequested());
  dlg->edtPasswd->setText("wrong6");
  dlg->edtPasswdExit();
  EXPECT_TRUE(TerminateRequested());
  EXPECT_TRUE(dlg->programEnded());
  EXPECT_FALSE(Session().LoginOK);
  EXPECT_TRUE(messages.sawText("五次登录不成功,退出系统!"));
  EXPECT_EQ(loginRows(), 0);
}

// A password entered once is one attempt, however the field is left: a
// mouse click on OK leaves the field and asks for the verification again.
TEST_P(LoginDialogTest, AMouseClickOnOKCountsTheWrongPasswordOnce) {
  openDialog();
  QTest::keyClicks(dlg->edtUser, "1001");
  dlg->edtPasswd->setFocus();
  QTest::keyClicks(dlg->edtPasswd, "wrong1");
  QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
  settle();
  EXPECT_EQ(dlg->attempts(), 1);
  EXPECT_EQ(dlg->Label8->text(), "密码错误！");
  // A second click with the text unchanged must leave the count at 1. Only typing again, below,
  // makes it 2.
  QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
  settle();
  EXPECT_EQ(dlg->attempts(), 1);
  // A password typed again is the next attempt.
  dlg->edtPasswd->setFocus();
  dlg->edtPasswd->clear();
  QTest::keyClicks(dlg->edtPasswd, "wrong2");
  QTest::mouseClick(dlg->btnOK, Qt::LeftButton);
  settle();
  EXPECT_EQ(dlg->attempts(), 2);
  EXPECT_FALSE(TerminateRequested());
}

// The lock dialog: only a move of the focus inside it verifies, and one
// password counts once.
TEST_P(LoginDialogTest, LockDialogCountsOnePasswordOnceAndIgnoresOtherWindows) {
  // No login takes place in this test, so the operator whom the lock dialog verifies is put into
  // the session by hand.
  Session().OperatorBadge = "1001";
  Session().OperatorName = "王收费";
  TfrmLogout lock(0);
  lock.show();
  lock.activateWindow();
  // Focus events depend on which window is really active, so the test waits for the activation
  // here and at each later switch. Without the wait the focus change might arrive late or not at
  // all.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&lock));
  lock.edtPasswd->setFocus();
  QTest::keyClicks(lock.edtPasswd, "wrong1");
  {
    // Another window (a pop-up, a second copy starting) takes the focus.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    settle();
  }
  // The field holds a wrong password and has lost the focus to another window, yet nothing is
  // counted and no message is shown. The later click on OK moves the focus within the dialog, and
  // that verifies.
  EXPECT_EQ(lock.attempts(), 0);
  EXPECT_TRUE(messages.shown.isEmpty());
  lock.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&lock));
  lock.edtPasswd->setFocus();
  settle();
  QTest::mouseClick(lock.btnOK, Qt::LeftButton);
  settle();
  EXPECT_EQ(lock.attempts(), 1);
  EXPECT_EQ(messages.texts(), QStringList{"密码错误！"});
  EXPECT_FALSE(lock.TimerCheckIC->isActive()) << "a wrong password stops the card poll";
  QTest::mouseClick(lock.btnOK, Qt::LeftButton);
  settle();
  EXPECT_EQ(lock.attempts(), 1);
  EXPECT_EQ(messages.shown.size(), 1);
}

TEST_P(LoginDialogTest, RefusalsThatKeepTheDialogOpen) {
  struct Case {
    const char* badge;
    const char* password;
    const char* label;
  } cases[] = {
      {"super", "x", "该系统不能以\"超级用户\"的身份登录！"},
      {"Super", "x", "该系统不能以\"超级用户\"的身份登录！"},
      {"9999", "x", "用户名或密码错误！"},
      {"1001", "Zysf@1002", "密码错误！"},
  };
  // The refusals differ only in the label's text: "super" in either spelling, an unknown badge,
  // and a known badge with a wrong password. In each case the dialog stays visible and the program
  // goes on, so the operator can try again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.badge);
    resetForNextCase();
    openDialog();
    typeAndEnter(c.badge, c.password);
    EXPECT_EQ(dlg->Label8->text(), QString::fromUtf8(c.label));
    EXPECT_FALSE(Session().LoginOK);
    EXPECT_FALSE(TerminateRequested());
    EXPECT_TRUE(dlg->isVisible());
  }
}

TEST_P(LoginDialogTest, WeakPasswordForcesTheChange) {
  struct Case {
    bool changeIt;
    bool loggedIn;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changeIt);
    resetForNextCase();
    // "Y" alone applies the strength rule to every operator. "abc123" has 6 characters and two
    // classes, so it meets neither condition of the login's test and forces the change.
    // "New#2026a" has 9 characters and all three classes, so the new password is accepted.
    setParam("XT_SFKQMMQDYZ", "Y");
    setPassword(1001, "abc123");
    QString oldShown;
    whenModal<TfrmChangePasswd>([&](TfrmChangePasswd* d) {
      oldShown = d->edtOldPasswd->text();
      if (c.changeIt) {
        d->edtNewPasswd->setText("New#2026a");
        d->edtAgainPasswd->setText("New#2026a");
        d->btnYes->click();
      } else {
        d->BtnCancel->click();
      }
    });
    openDialog();
    // The handler registered above runs inside this call, while the change dialog is open. By the
    // time it returns the change has been stored or cancelled, and the login has finished either
    // way.
    typeAndEnter("1001", "abc123");
    EXPECT_EQ(oldShown, "abc123");
    EXPECT_EQ(Session().LoginOK, c.loggedIn);
    EXPECT_EQ(TerminateRequested(), !c.loggedIn);
    const QString digest = db().scalar("select YHKL00 from BM_YGBM00 where YGBH00=1001").toString();
    if (c.loggedIn) {
      EXPECT_EQ(digest, MakePasswordDigest(1001, "New#2026a"));
      EXPECT_TRUE(messages.sawText("密码修改成功！"));
    } else {
      EXPECT_TRUE(messages.sawText("口令修改失败！"));
      // The login row was already written when the change was demanded, so cancelling has to stamp
      // that row as ended.
      EXPECT_TRUE(lastRowStamped());
    }
  }
}

TEST_P(LoginDialogTest, VersionChecksEndTheProgramWithTheirMessage) {
  useProgramDirAsWorkingDir();
  struct Case {
    const char* dbVersion;      // nullptr: the column is gone
    const char* systemVersion;
    const char* message;        // "" = accepted
    const char* testFlag;
  } cases[] = {
      {"05.00.170716", "05.00.170716.000", "", "N"},
      {"05.01.170716", "05.00.170716.000", "数据库版本错误，软件无法运行", "N"},
      {"05.00.170701", "05.00.170716.000", "数据库版本低，软件无法运行", "N"},
      {"05.00.170716", "05.00.170801.000", "软件版本错误，软件无法运行", "N"},
      {"05.00.170716", "5.0版", "", "Z"},
      {nullptr, "05.00.170716.000", "本软件已升级为对数据库版本的控制", "N"},
  };
  // With the system at 05.00.170716, a database at 05.01 is a wrong version and one at
  // 05.00.170701 is too old, while a system version of 170801 is too new for a database of 170716.
  // "5.0版" does not have the dotted form; it is accepted and sets the test flag to "Z".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    resetForNextCase();
    if (c.dbVersion) {
      db().exec("update XT_DBMS00 set DBBB00=:v", {{":v", c.dbVersion}});
    } else {
      // This case stands last in the table because the column is not put back, and any case after
      // it would fail to update DBBB00.
      db().exec("alter table XT_DBMS00 drop column DBBB00");
    }
    db().exec("update XT_YYXT00 set XTBB00=:v where XTDM00='5'", {{":v", c.systemVersion}});
    db().commit();
    const int before = loginRows();
    openDialog();
    typeAndEnter("1001", "Zysf@1001");
    if (!*c.message) {
      EXPECT_TRUE(Session().LoginOK);
      EXPECT_EQ(Session().TestBuildFlag, c.testFlag);
      continue;
    }
    EXPECT_FALSE(Session().LoginOK);
    EXPECT_TRUE(TerminateRequested());
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().caption, "警告");
    EXPECT_TRUE(messages.shown.last().text.startsWith(QString::fromUtf8(c.message)))
        << messages.shown.last().text.toStdString();
    // The version is checked before the login row is written, so a refusal leaves the count
    // unchanged.
    EXPECT_EQ(loginRows(), before);
  }
  // The log is looked for in the program's directory, which the test made the working directory at
  // its start.
  EXPECT_FALSE(QDir(programDir()).entryList({"error*.log"}).isEmpty());
}

TEST_P(LoginDialogTest, SimultaneousLoginLimit) {
  struct Case {
    const char* limit;
    bool loggedIn;
  } cases[] = {{"2", true}, {"1", false}, {"0", true}};
  // Has to stay open through the loop: its session id makes the planted row count as a live login.
  // With that row the new login is the second, so a limit of 2 admits it, 1 refuses it, and 0 sets
  // no limit.
  auto other = openSecondConnection("other_desk");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    resetForNextCase();
    setParam("XT_SFKQXZDLCS", c.limit);
    // Login rows of earlier cases are removed so that the planted one is the only other login, and
    // the window's state is set to '1' so that a change made by the refusal can be seen.
    db().exec("delete from XT_XTRZ00");
    db().exec("update BM_CKBM00 set ZT0000='1'");
    // A live session of the same operator on another desk.
    db().exec("insert into XT_XTRZ00 (LSH000, YGBH00, XTDM00, JCID00, DLRQ00) values (-1, 1001, '5', :jc, SERVER_DATE())",
              {{":jc", other->sessionId()}});
    db().commit();
    openDialog();
    typeAndEnter("1001", "Zysf@1001");
    EXPECT_EQ(Session().LoginOK, c.loggedIn);
    if (!c.loggedIn) {
      EXPECT_TRUE(TerminateRequested());
      EXPECT_TRUE(messages.sawText("超过系统允许同时登录单个子系统的最大次数！"));
      // The planted row carries LSH000 -1 and sorts below the row of this attempt, so it is the
      // refused login's own row that is checked for the stamp.
      EXPECT_TRUE(lastRowStamped());
      EXPECT_EQ(db().scalar("select ZT0000 from BM_CKBM00 where CKBH00=1").toString(), "2");
      EXPECT_EQ(db().scalar("select ZT0000 from XT_SQIPDZ where JQBH00=1").toString(), "0");
    }
  }
}

TEST_P(LoginDialogTest, DepartmentOfAnUnknownHospitalEndsTheProgram) {
  db().exec("update BM_BMBM00 set YYID00='9999' where BMBH00=101");
  db().commit();
  openDialog();
  typeAndEnter("1001", "Zysf@1001");
  EXPECT_FALSE(Session().LoginOK);
  EXPECT_TRUE(TerminateRequested());
  EXPECT_TRUE(messages.sawText("您所登录科室的医院ID：(9999)不在系统中"));
  EXPECT_TRUE(lastRowStamped());
}

// PLXH00 gives the order: 102 (1) comes before 101 (2). Department 201 would come first with 0 but
// is left out for its kind. The limit "101,999" then keeps 101 alone, and 999, which the operator
// does not have, adds nothing.
TEST_P(LoginDialogTest, DepartmentKindsListTheOperatorsDepartmentsInTheirOrder) {
  db().exec("update XT_YYXT00 set BMXZ00='0' where XTDM00='5'");
  db().exec("insert into XT_YHBMQX (XTDM00, YGBH00, BMBH00, PLXH00) values ('5', 1001, 101, 2)");
  db().exec("insert into XT_YHBMQX (XTDM00, YGBH00, BMBH00, PLXH00) values ('5', 1001, 102, 1)");
  db().exec("insert into XT_YHBMQX (XTDM00, YGBH00, BMBH00, PLXH00) values ('5', 1001, 201, 0)");  // a clinic: not of the kinds
  db().commit();
  struct Case {
    const char* limit;
    QStringList names;
  } cases[] = {{"", {"财务科", "住院收费处"}}, {"101,999", {"住院收费处"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    // Written before resetForNextCase, whose reload of the ini brings the new limit into effect.
    setLoginIni("OTHER", "XZDLBM", c.limit);
    resetForNextCase();
    openDialog();
    typeAndEnter("1001", "Zysf@1001");
    QStringList shown;
    for (int i = 0; i < dlg->cmbDept->count(); ++i) shown << dlg->cmbDept->itemText(i);
    EXPECT_EQ(shown, c.names);
    if (c.names.size() == 1) {
      EXPECT_TRUE(Session().LoginOK);  // one department: the dialog submits itself
      continue;
    }
    EXPECT_FALSE(Session().LoginOK);
    dlg->cmbDept->setCurrentIndex(0);
    dlg->cmbDept->setFocus();
    QTest::keyClick(dlg->cmbDept, Qt::Key_Return);
    ASSERT_TRUE(Session().LoginOK) << dlg->Label8->text().toStdString();
    EXPECT_EQ(Session().DeptId, 102);
    EXPECT_EQ(Session().DeptName, "财务科");
  }
}

TEST_P(LoginDialogTest, OperatorWithoutTheSystemIsRefused) {
  // Badge and password are right; only the operator's row in XT_YHZB00 is removed, so the refusal
  // comes from the missing right to the system and no login row is written.
  db().exec("delete from XT_YHZB00 where YGBH00=1001");
  db().commit();
  openDialog();
  typeAndEnter("1001", "Zysf@1001");
  EXPECT_FALSE(Session().LoginOK);
  EXPECT_EQ(dlg->Label8->text(), "该员工无权操作该系统！");
  EXPECT_EQ(loginRows(), 0);
}

TEST_P(LoginDialogTest, EmployeeCardThroughTheStandInReader) {
  db().exec("update XT_YYXT00 set DLFS00='1' where XTDM00='5'");
  db().exec("insert into IC_YHXX00 (ICKH00, YGBH00, ICKMM0, ZT0000) values ('E0001001', 1001, '', '1')");
  db().commit();
  setLoginIni("MAIN", "LoginType", "1");
  setLoginIni("ICK", "STANDIN", "card.ini");
  reloadIni();
  openDialog();
  EXPECT_TRUE(dlg->TimerCheckIC->isActive());

  // No card yet: the poll comes back every two seconds, OK stays off.
  dlg->TimerCheckICTimer();
  EXPECT_TRUE(dlg->connected());
  EXPECT_EQ(Session().LoginType, "1");
  EXPECT_FALSE(dlg->btnOK->isEnabled());
  EXPECT_EQ(dlg->TimerCheckIC->interval(), 2000);

  IniFile card(QDir(programDir()).filePath("card.ini"));
  card.setValue("CARD", "NO", "E0001001");
  ASSERT_TRUE(card.save());
  dlg->TimerCheckICTimer();
  EXPECT_EQ(dlg->edtUser->text(), "1001");
  EXPECT_TRUE(dlg->edtUser->isReadOnly());
  EXPECT_TRUE(dlg->btnOK->isEnabled());
  EXPECT_EQ(Session().LastCardNo, "E0001001");

  // The card supplies only the badge, which is now read-only; the password still has to be typed.
  QTest::keyClicks(dlg->edtPasswd, "Zysf@1001");
  QTest::keyClick(dlg->edtPasswd, Qt::Key_Return);
  settle();
  ASSERT_TRUE(Session().LoginOK) << dlg->Label8->text().toStdString();
  EXPECT_EQ(Session().OperatorId, 1001);
}

TEST_P(LoginDialogTest, LogOutDialogReadsTheEmployeeCard) {
  db().exec("update XT_YYXT00 set DLFS00='1' where XTDM00='5'");
  db().exec("insert into IC_YHXX00 (ICKH00, YGBH00, ICKMM0, ZT0000) values ('E0001001', 1001, '', '1')");
  db().commit();
  setLoginIni("MAIN", "LoginType", "1");
  setLoginIni("ICK", "STANDIN", "card.ini");
  reloadIni();
  // A badge and a card number from before are planted to show that opening the dialog clears the
  // card number and does not fill the user field from the session.
  Session().OperatorBadge = "ADMIN";
  Session().LastCardNo = "OLD";
  TfrmLogout out(1);
  out.show();
  settle();
  EXPECT_TRUE(out.TimerCheckIC->isActive());
  EXPECT_EQ(out.TimerCheckIC->interval(), 2000);
  EXPECT_TRUE(out.edtUser->text().isEmpty());
  EXPECT_TRUE(Session().LastCardNo.isEmpty());

  // No card on the reader: the poll comes back and OK stays off.
  out.PollEmployeeCard();
  EXPECT_EQ(Session().LoginType, "1");
  EXPECT_FALSE(out.btnOK->isEnabled());
  EXPECT_TRUE(out.TimerCheckIC->isActive());

  IniFile card(QDir(programDir()).filePath("card.ini"));
  card.setValue("CARD", "NO", "E0001001");
  ASSERT_TRUE(card.save());
  out.PollEmployeeCard();
  EXPECT_EQ(out.edtUser->text(), "1001");
  EXPECT_TRUE(out.edtUser->isReadOnly());
  EXPECT_TRUE(out.btnOK->isEnabled());
  // Once a card is recognised the polling stops, and the operator's id is already in the session
  // before any password has been checked.
  EXPECT_FALSE(out.TimerCheckIC->isActive());
  EXPECT_EQ(Session().LastCardNo, "E0001001");
  EXPECT_EQ(Session().OperatorId, 1001);

  // A wrong card password: the poll comes back every two seconds.
  out.edtPasswd->setText("wrong");
  out.edtPasswdExit();
  // After a wrong card password OperatorId holds the verification's result code and no longer an
  // operator, so it must not be read as an id until a check has succeeded.
  EXPECT_EQ(Session().OperatorId, int(VerifyWrongCardPassword));
  EXPECT_TRUE(out.TimerCheckIC->isActive());
  EXPECT_EQ(out.TimerCheckIC->interval(), 2000);
}

TEST_P(LoginDialogTest, AutoLoginReadsOnlyAnEncipheredPassword) {
  struct Case {
    bool enciphered;
    bool loggedIn;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.enciphered);
    setLoginIni("LOGIN", "AUTOLOGIN", "Y");
    setLoginIni("LOGIN", "AUTOUSER", "1001");
    // Both cases hold the correct password. Stored as plain text it is still refused as wrong,
    // because the value is deciphered before it is used.
    setLoginIni("LOGIN", "AUTOPASS", c.enciphered ? EncodeStoredValue("AUTO", "Zysf@1001") : QString("Zysf@1001"));
    resetForNextCase();
    openDialog();
    settle();
    EXPECT_EQ(Session().LoginOK, c.loggedIn);
    if (!c.loggedIn) EXPECT_EQ(dlg->Label8->text(), "密码错误！");
  }
}

TEST_P(LoginDialogTest, EscapeAndExitAskBeforeEndingTheProgram) {
  openDialog();
  // The answers are queued before the key is pressed, since the question is asked and answered
  // while the key event is being handled.
  messages.yesNoAnswers = {false};
  QTest::keyClick(dlg.get(), Qt::Key_Escape);
  EXPECT_FALSE(TerminateRequested());
  ASSERT_FALSE(messages.shown.isEmpty());
  EXPECT_EQ(messages.shown.last().text, "真得要退出该系统吗?");
  messages.yesNoAnswers = {true};
  dlg->btnExitClick();
  EXPECT_EQ(messages.shown.last().text, "    要退出该系统吗?   ");
  EXPECT_EQ(messages.shown.last().caption, "确认");
  EXPECT_TRUE(TerminateRequested());
  EXPECT_FALSE(Session().LoginOK);
}

TEST_P(LoginDialogTest, ExpiredPasswordMustBeConfirmed) {
  loginAs1001();
  Session().DeptHospitalId = "1001";
  setParam("DLXTMMXQ", "90");
  // With a setting of 90 days, a password confirmed 89 days ago is still valid and one confirmed
  // 90 days ago is due. No handler is registered for the first check, so a dialog opened there
  // would not be answered.
  db().exec("update BM_YGBM00 set MMQRRQ=:m where YGBH00=1001", {{":m", daysAgo(89)}});
  db().commit();
  EXPECT_TRUE(CheckPasswordAge());  // not yet due: no dialog

  db().exec("update BM_YGBM00 set MMQRRQ=:m where YGBH00=1001", {{":m", daysAgo(90)}});
  db().commit();
  whenModal<TFrmConfirmpasswd>([](TFrmConfirmpasswd* d) {
    // The order matters: both early clicks must leave the dialog open, the first for an empty
    // password and the second because nothing has been confirmed yet. Only the last click stores
    // the password and closes it.
    d->Button1Click();  // empty: refused, the dialog stays
    d->Button2Click();  // not yet confirmed: stays
    d->edtNewPasswd->setText("Renew@2026");
    d->edtAgainPasswd->setText("Renew@2026");
    d->Button1Click();
  });
  EXPECT_TRUE(CheckPasswordAge());
  EXPECT_TRUE(messages.sawText("新密码不能为空！"));
  EXPECT_TRUE(messages.sawText("请先修改密码！"));
  EXPECT_TRUE(messages.sawText("密码修改成功！"));
  EXPECT_EQ(db().scalar("select MMQRRQ from BM_YGBM00 where YGBH00=1001").toString(),
            QDate::currentDate().toString("yyyyMMdd"));

  db().exec("update BM_YGBM00 set MMQRRQ=null where YGBH00=1001");
  db().commit();
  // An operator without a confirmation date is asked as well, and closing the dialog without a new
  // password makes the check fail.
  whenModal<TFrmConfirmpasswd>([](TFrmConfirmpasswd* d) { d->close(); });
  EXPECT_FALSE(CheckPasswordAge());
}

// TEST_P only defines the bodies; they run once the suite is instantiated, so each suite in the
// file needs its own such line.
HIS_INSTANTIATE_DB_TEST(LoginDialogTest);

}  // namespace
}  // namespace his

namespace his {
namespace {

class LoginDeptHospitalTest : public testing::LoginDbTest {};

TEST_P(LoginDeptHospitalTest, DepartmentMustBelongToTheWorkstationsHospitalWhenSwitchedOn) {
  struct Case {
    const char* parameter;  // "" = no row
    const char* localId;
    bool allowed;
  } cases[] = {{"", "2002", true}, {"N", "2002", true}, {"Y", "", true}, {"Y", "1001", true}, {"Y", "2002", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parameter) + "/" + c.localId);
    messages.clear();
    // A parameter row from the previous case would still be there, and the case with "" needs the
    // row to be absent.
    db().exec("delete from XT_XTCS00 where NAME00='ZY_YYIDPDDLKS'");
    db().commit();
    if (*c.parameter) setParam("ZY_YYIDPDDLKS", c.parameter);
    setLoginIni("other", "YYID00", c.localId);
    loginAs1001();
    // The log-in's store holds the switch.
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
    // Only the switch at "Y" together with a local hospital id that differs from the department's
    // refuses. An empty local id gives nothing to compare, so the check passes.
    EXPECT_EQ(CheckLoginDeptHospital(), c.allowed);
    EXPECT_EQ(messages.sawText("对不起,您不能登陆该科室!"), !c.allowed);
  }
}

// A switch row meant for another hospital leaves the check off at this desk.
TEST_P(LoginDeptHospitalTest, SwitchOfAnotherHospitalLeavesTheCheckOff) {
  db().exec("delete from XT_XTCS00 where NAME00='ZY_YYIDPDDLKS'");
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_YYIDPDDLKS', 'Y', '5', '2002')");
  db().commit();
  setLoginIni("other", "YYID00", "2002");
  loginAs1001();
  // Department 1001 against local id 2002 is the pair that the switch would refuse. It passes here
  // only because the switch's row belongs to hospital 2002.
  Session().DeptHospitalId = "1001";
  SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  EXPECT_TRUE(CheckLoginDeptHospital());
  EXPECT_FALSE(messages.sawText("对不起,您不能登陆该科室!"));
}

HIS_INSTANTIATE_DB_TEST(LoginDeptHospitalTest);

}  // namespace
}  // namespace his

namespace his {
namespace {

class LoginChecksTest : public testing::LoginDbTest {};

TEST_P(LoginChecksTest, ChangeDialogMeterAndKinds) {
  loginAs1001();
  Session().DeptHospitalId = "1001";
  struct Kind {
    const char* secondPassword;
    bool choiceShown;
  } kinds[] = {{"N", false}, {"Y", true}};
  for (const auto& k : kinds) {
    setParam("XT_SFQYDEGMM", k.secondPassword);
    // A new dialog is made for each setting, so each one is built with the value just stored.
    TfrmChangePasswd d;
    d.show();
    EXPECT_EQ(d.RBtnPWD2->isVisible(), k.choiceShown);
    EXPECT_TRUE(d.RBtnDLMM->isChecked());
  }
  TfrmChangePasswd d;
  d.show();
  // "a1!" has all three classes but only 3 characters, so it is weak, as is "abcdef" with a single
  // class. "abc123" has two classes and is medium. "abc@123" shows as strong although its 7
  // characters are one short of the rule for a new password.
  struct Meter {
    const char* typed;
    const char* meter;
  } cases[] = {{"", ""}, {"a1!", "弱"}, {"abcdef", "弱"}, {"abc123", "中"}, {"abc@123", "强"}};
  for (const Meter& c : cases) {
    d.edtNewPasswd->clear();
    QTest::keyClicks(d.edtNewPasswd, c.typed);
    EXPECT_EQ(d.lblMMQD->text(), QString::fromUtf8(c.meter)) << c.typed;
    EXPECT_EQ(d.lblMMQD->isVisible(), *c.typed != 0) << c.typed;
  }
}

// A check whose select fails refuses: it does not let the operator through.
TEST_P(LoginChecksTest, FailedSelectsRefuse) {
  loginAs1001();
  Session().DeptHospitalId = "1001";
  setParam("XT_SFKQXZDLCS", "1");
  // Both checks pass while their tables exist, so the refusals further down can only come from the
  // dropped objects.
  EXPECT_TRUE(CheckDeptHospitalExists().ok);
  EXPECT_TRUE(CheckSimultaneousLogins().ok);  // no live login yet

  db().exec("drop view VW_XT_LIVESESSION");
  db().exec("drop table XT_YYXX00");
  db().commit();
  const CheckResult simultaneous = CheckSimultaneousLogins();
  EXPECT_FALSE(simultaneous.ok);
  EXPECT_EQ(simultaneous.message, "无法核对同时登录的次数，不能登录！");
  const CheckResult hospital = CheckDeptHospitalExists();
  EXPECT_FALSE(hospital.ok);
  EXPECT_TRUE(hospital.message.contains("1001"));

  // A view over the settings table would keep it from going on PostgreSQL.
  db().exec(engine() == Engine::PostgreSQL ? "drop table XT_XTCS00 cascade" : "drop table XT_XTCS00");
  db().commit();
  EXPECT_FALSE(CheckSimultaneousLogins().ok);
  // Without the settings table the strength rule cannot be looked up, and the login's own test
  // decides: "abc" fails it and is forced to change, while "abc@12345", with 9 characters and
  // three classes, goes through.
  EXPECT_TRUE(PasswordChangeForced("abc"));
  EXPECT_FALSE(PasswordChangeForced("abc@12345"));
}

HIS_INSTANTIATE_DB_TEST(LoginChecksTest);

}  // namespace
}  // namespace his
