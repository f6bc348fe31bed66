// The main window against a real schema: rights of different operators,
// the commands that open their forms, the start checks, the lock and
// log-out dialog, the exit and the menus the database defines.
#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTabBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include "core/session/app_control.h"
#include "core/rights/command_table.h"
#include "core/rights/form_registry.h"
#include "core/login/idle_lock.h"
#include "core/login/logout_dialog.h"
#include "core/shell/main_services.h"
#include "core/shell/main_window.h"
#include "core/widgets/base_forms.h"
#include "core/widgets/window_bar.h"
#include "core/shell/main_window_service.h"
#include "core/devices/public_modules.h"
#include "core/rights/rights.h"
#include "core/session/session_state.h"
#include "core/params/parameter_catalogue.h"
#include "core/params/system_params.h"
#include "testing/db_fixture.h"

// GoogleTest finds PrintTo by the argument's namespace, so it must stand in the global one, where
// QString lives. It makes failed comparisons print readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his {
namespace {

// Placeholder forms under the class names of the real working forms.
const char* const kChildForms[] = {"TfrmZYSF_FYXX00_Search", "TfrmMZSF_MZYJJ0_Reg000", "TfrmMZSF_BuyCardInfo",
                                   "TfrmZYSF_ChuYuanJieSuan", "TfrmZYSF_WSBRDJ",       "TfrmZYSF_SFYJKTJ",
                                   "TfrmZYSF_WSFXM0_Cir000",  "TfrmZYSF_PJZFMX_BB",    "TfrmZYSF_SFY000_Cir000"};
// Forms the program shows modally; their placeholders close themselves, so no test hangs in them.
const char* const kDialogForms[] = {"TfrmZysf_YJDSFQR", "TfrmMZSF_SearchPerson"};

// One modal placeholder that has run and finished, with the mode words it was given.
struct OpenedDialog {
  QString cls;
  QString mode;
};
// The placeholders append here from their finished signal; SetUp empties it, so a test sees its
// own dialogs only.
std::vector<OpenedDialog> g_dialogs;

// Keeps the mode words as a dynamic property, from which the tests read back what a command
// passed.
void setMode(QWidget* f, const QString& m) { f->setProperty("mode", m); }

// Registers a factory for each class name, so commands can be run without the real working forms.
// Tests that swap or remove a form call this again to restore the set.
void registerPlaceholders() {
  for (const char* c : kChildForms) {
    const QString cls = QString::fromLatin1(c);
    RegisterForm(cls, [] {
      auto* w = new QWidget;
      auto* b = new QPushButton("退出", w);
      b->setObjectName("BtnExit");
      return w;
    }, setMode);
  }
  for (const char* c : kDialogForms) {
    const QString cls = QString::fromLatin1(c);
    RegisterForm(cls, [cls] {
      auto* d = new QDialog;
      // The timer fires inside the dialog's own modal loop and ends it; without it the command
      // that opened the dialog would not return.
      QTimer::singleShot(0, d, &QDialog::accept);
      // The mode is read on finishing, because the factory runs before the mode can be set on its
      // result. The class name is captured by value, as the loop variable is gone by then.
      QObject::connect(d, &QDialog::finished, [d, cls] { g_dialogs.push_back({cls, d->property("mode").toString()}); });
      return d;
    }, setMode);
  }
}

// Empties the whole registry, so forms that a test registered by itself go as well.
void unregisterPlaceholders() {
  for (const QString& c : RegisteredFormClasses()) UnregisterForm(c);
}

// Stands for a desk that saves on closing. The row with id 3 tells whether the exit let it finish
// before the connection went.
class CommittingForm : public QWidget {
 protected:
  void closeEvent(QCloseEvent* e) override {
    HisDb().exec("insert into ZY_BRDB00 (DBID00, SFYX00) values (3, 'Y')");
    HisDb().exec("Commit");
    e->accept();
  }
};

// Fixture with a signed-in operator, placeholder forms and an existing insurance folder, so that a
// first showing passes its checks unless a test breaks one. The window is built on first use,
// which lets a test prepare rows, session and registry beforehand.
class MainWindowTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // Without a database there is nothing to set up; a failure in the base SetUp stops here too.
    if (IsSkipped() || HasFatalFailure()) return;
    // An end of the program requested by an earlier test leaves the thread's
    // loops told to quit; one turn of the application's loop clears that.
    QApplication::setQuitOnLastWindowClosed(false);
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    Session() = SessionState();
    ybDir_ = std::make_unique<QTemporaryDir>();
    // The folder exists, so the first showing does not ask about missing insurance settings.
    Session().YBExchangeDir = ybDir_->path();
    Services() = MainServices{};
    // With an empty handler the tests can go on looking at the state after an end of the program
    // was requested.
    Services().endProgram = [] {};
    registerPlaceholders();
    g_dialogs.clear();
    // The log-in creates the parameter store the start checks reload.
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
    // The tests start as operator 0, who sees every registered command; tests about rights sign in
    // the cashier instead.
    signIn(0, "ADMIN", "系统管理员");
  }
  void TearDown() override {
    // The timers go first, so that no pending callback looks for a dialog during the clean-up. The
    // window goes before the registry, services, session and parameters it works with.
    timers_.reset();
    window_.reset();
    unregisterPlaceholders();
    Services() = MainServices{};
    Session() = SessionState();
    SysParams.reset();
    // The start checks load the typed parameters into the process; the next
    // case starts from a fresh process's values, not from this case's rows.
    ResetSystemParams();
    DbTest::TearDown();
  }

  // Fills the session as a log-in would, but does not recompute any rights: a window that already
  // exists needs refreshRights afterwards.
  void signIn(int id, const QString& badge, const QString& name) {
    SessionState& s = Session();
    s.OperatorId = id;
    s.OperatorBadge = badge;
    s.OperatorName = name;
    s.DeptId = 101;
    s.DeptName = "住院收费处";
    s.HospitalName = "演示市第一人民医院";
    s.HospitalShortName = "市一院";
    s.LoginOK = true;
  }

  TfrmMain& window(bool show = false) {
    // Built once per test; after window_.reset() the next call builds a new one from the state of
    // that moment.
    if (!window_) window_ = std::make_unique<TfrmMain>();
    if (show && !window_->isVisible()) {
      window_->show();
      window_->activateWindow();
      // Key presses and shortcuts reach the window only while it is active.
      EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    return *window_;
  }

  // Sorted by name, so a comparison does not depend on the order of the action list.
  QStringList enabledActions() {
    QStringList out;
    for (QAction* a : window().ActionListMenu())
      if (a->isEnabled()) out << a->objectName();
    out.sort();
    return out;
  }

  QList<QWidget*> children() { return window().childForms(); }

  // Drives the lock or log-out dialog once it is on screen.
  void whenLogoutShown(const std::function<void(TfrmLogout&)>& drive) {
    // Call this before the command that opens the dialog. That command blocks in the dialog's
    // loop, and the timer started here fires inside it. With timers_ as context the callback dies
    // with the fixture.
    QTimer::singleShot(0, timers_.get(), [drive] {
      TfrmLogout* dlg = qobject_cast<TfrmLogout*>(QApplication::activeModalWidget());
      if (!dlg)
        for (QWidget* w : QApplication::topLevelWidgets())
          if (w->objectName() == "frmLogout" && w->isVisible()) dlg = qobject_cast<TfrmLogout*>(w);
      // When no dialog is found, drive does not run; the tests notice it by start values such as
      // -1 or false that stay unchanged.
      if (dlg) drive(*dlg);
    });
    // Never hang: a dialog still open after a while ends the program.
    QTimer::singleShot(10000, timers_.get(), [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "frmLogout" && w->isVisible()) {
          RequestTerminate();
          static_cast<QDialog*>(w)->reject();
        }
    });
  }

  // Owns no timer itself; it is the context object whose destruction cancels the callbacks still
  // waiting.
  std::unique_ptr<QObject> timers_ = std::make_unique<QObject>();
  std::unique_ptr<TfrmMain> window_;
  std::unique_ptr<QTemporaryDir> ybDir_;
};

// What a registered placeholder set makes available, whatever the rights.
bool offered(const CommandDef& c) {
  const QString name = QString::fromUtf8(c.action);
  // A command that opens no form depends on no registration.
  if (c.open == OpenMode::None) return true;
  if (name == "Action_XT_Password") return false;  // no password dialog installed
  // Which form admission opens depends on the parameters, so it is offered without looking at a
  // class.
  if (name == "Action_BR_dj0000") return true;
  const QString cls = QString::fromUtf8(c.formClass);
  // A command that names no form class is offered as well.
  return cls.isEmpty() || IsFormRegistered(cls);
}

TEST_P(MainWindowTest, OperatorZeroSeesEveryRegisteredCommand) {
  window().refreshRights(true);
  // The expectation is computed from the command table, so a command added there is covered
  // without a change here.
  QStringList expected;
  for (const QString& name : CommandActionNames())
    if (offered(*FindCommand(name))) expected << name;
  expected.sort();
  EXPECT_EQ(enabledActions(), expected);
  // Commands whose forms are not registered are hidden like those without a right.
  EXPECT_FALSE(window().action("Action_ZY_QXRY00")->isVisible());
  EXPECT_TRUE(window().action("Action_FY_FYREG")->isVisible());
}

TEST_P(MainWindowTest, CashierSeesOnlyTheGrantedModules) {
  signIn(1001, "1001", "王收费");
  window().refreshRights(true);
  const QStringList enabled = enabledActions();
  // Written out by name, unlike the list for operator 0, because these commands follow from the
  // rights the test database grants the cashier's groups.
  QStringList expected = {"Action_XT_toolbar", "Action_XT_lock00", "Action_XT_login0", "Action_XT_exit00",
                          "Action_BR_dj0000",  "Action_ZY_YYRY",   "Action_BR_editbr", "Action_BR_YYJ_GET",
                          "Action_FY_FYREG",   "Action_FY_ZTJS",   "Action_FY_BRCYSH", "Action_FY_CYJS",
                          "Action_FY_ZLDJZQR", "Action_TJ_JKCir",  "Action_ZY_QFCYDJ", "Action_FY_YBBRNDJS",
                          "Action_ZYBRSPDJ",   "Action_FY_ZYBRTFSH", "Action_FY_CXJS", "Action_FYGL_TPBRCXJS"};
  // The trauma registration is granted as well: its command shows while a
  // test of this process has a window registered for it.
  if (IsFormRegistered("TfrmZYSF_WSBRDJ")) expected << "Action_ZY_WSBRDJ";
  expected.sort();
  EXPECT_EQ(enabled, expected);
  // A registered form the cashier holds no right to stays hidden; so does a
  // menu whose items are all disabled.
  EXPECT_FALSE(window().action("Action_FY_TF")->isEnabled());
  for (QAction* top : window().menuBar()->actions()) {
    if (top->text() == "综合管理(&J)") {
      EXPECT_FALSE(top->isVisible());
    }
    if (top->text() == "费用管理(&L)") {
      EXPECT_TRUE(top->isVisible());
    }
  }
}

TEST_P(MainWindowTest, ModuleNamesMatchActionsWithoutRegardToCaseAndSwitchedOffModulesOnlyForOperatorZero) {
  // One module changes only the case of its name; the other, in the next statement, is switched
  // off by BZ0000.
  db().exec("update XT_XTMK00 set MKNBMC='ACTION_FY_FYREG' where MKNBMC='Action_FY_FYREG'");
  db().exec("update XT_XTMK00 set BZ0000='0' where MKNBMC='Action_FY_ZTJS'");
  db().commit();
  window().refreshRights(true);
  EXPECT_TRUE(window().action("Action_FY_FYREG")->isEnabled());
  EXPECT_TRUE(window().action("Action_FY_ZTJS")->isEnabled());
  signIn(1001, "1001", "王收费");
  // The same rows are read again for another operator: the renamed module still matches, but the
  // switched-off one is now gone.
  window().refreshRights(true);
  EXPECT_TRUE(window().action("Action_FY_FYREG")->isEnabled());
  EXPECT_FALSE(window().action("Action_FY_ZTJS")->isEnabled());
}

TEST(RightKey, CutBeforeParenthesisOrAmpersand) {
  EXPECT_EQ(RightKeyOfAction("Action_XT_exit00"), "Action_XT_exit00");
  // The cut is made at whichever mark comes first: of Action_A(1)&B only Action_A stays.
  EXPECT_EQ(RightKeyOfAction("Action_A(1)&B"), "Action_A");
  EXPECT_EQ(RightKeyOfAction("Action_A&B"), "Action_A");
}

TEST_P(MainWindowTest, HasModuleRightGoesThroughTheOperatorsGroups) {
  // Rights are asked by module code, so the codes are looked up by their action names instead of
  // being fixed here.
  const QString deposit =
      db().scalar("select MKDM00 from XT_XTMK00 where MKNBMC='Action_BR_YYJ_GET'").toString();
  const QString correction = db().scalar("select MKDM00 from XT_XTMK00 where MKNBMC='Action_FY_TF'").toString();
  signIn(1001, "1001", "王收费");
  EXPECT_TRUE(HasModuleRight(deposit));
  EXPECT_FALSE(HasModuleRight(correction));
  // Has to count as a module code that does not exist. Joined into the SQL text, its second half
  // would hold for every row.
  EXPECT_FALSE(HasModuleRight("5' or '1'='1"));
  db().exec("update XT_XTMK00 set BZ0000='0' where MKDM00=:c", {{":c", deposit}});
  db().commit();
  // No new sign-in comes between: the module's switch is read from the table at each question.
  EXPECT_FALSE(HasModuleRight(deposit));
}

TEST_P(MainWindowTest, FunctionKeysOpenTheirForms) {
  TfrmMain& w = window(true);
  int displayCleared = 0;
  // Counts only requests of kind "2"; others pass without effect.
  Services().sendVoiceShowRequest = [&](const QString& kind, const QString&) { displayCleared += kind == "2"; };
  struct Case {
    Qt::Key key;
    const char* component;
    const char* mode;
  } cases[] = {
      {Qt::Key_F2, "frmMZSF_BuyCardInfo", "住院病人购卡"}, {Qt::Key_F4, "frmMZSF_MZYJJ0_Reg000", "收预交金"},
      {Qt::Key_F5, "frmZYSF_FYXX00_Search", "收费登记"},   {Qt::Key_F7, "frmZYSF_FYXX00_Search", "中途结算"},
      {Qt::Key_F8, "frmZYSF_ChuYuanJieSuan", "出院结算"},
  };
  for (const Case& c : cases) {
    QTest::keyClick(&w, c.key);
    // Stops here before activeChild() is used without a child window.
    ASSERT_FALSE(children().isEmpty()) << c.component;
    QWidget* form = w.activeChild()->widget();
    EXPECT_EQ(form->objectName(), QString::fromLatin1(c.component));
    EXPECT_EQ(form->property("mode").toString(), QString::fromUtf8(c.mode));
  }
  EXPECT_EQ(displayCleared, 4);  // F4, F5, F7, F8
  // F6 shows its dialog modally; F4 again brings the one deposit form to the front.
  QTest::keyClick(&w, Qt::Key_F6);
  ASSERT_EQ(g_dialogs.size(), 1u);
  // The modal dialog took the activation, and without getting it back the next key press would not
  // reach the shortcuts.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  EXPECT_EQ(g_dialogs[0].cls, "TfrmZysf_YJDSFQR");
  const int open = children().size();
  QTest::keyClick(&w, Qt::Key_F4);
  // The deposit form is already open, so the key brings it forward and the number of windows
  // stays.
  EXPECT_EQ(children().size(), open);
  EXPECT_EQ(w.activeChild()->widget()->objectName(), "frmMZSF_MZYJJ0_Reg000");
  // The display is cleared even when the form only comes to the front: four before, five now. F6
  // added none.
  EXPECT_EQ(displayCleared, 5);
  // F5 twice opens two charge finders.
  QTest::keyClick(&w, Qt::Key_F5);
  int finders = 0;
  for (QWidget* f : children()) finders += f->objectName() == "frmZYSF_FYXX00_Search";
  // F5 and F7 each opened a finder in the loop and this F5 opened a third, since a finder is not
  // reused like the deposit form.
  EXPECT_EQ(finders, 3);
}

// The tool bar's key hints name the keys whose commands the program has: F7
// and F8 only once settlement's forms are there.
TEST_P(MainWindowTest, TheToolBarNamesOnlyTheKeysWhoseCommandsThereAre) {
  // F5 and F7 both open TfrmZYSF_FYXX00_Search, so its absence removes two hints at once, while
  // TfrmZYSF_ChuYuanJieSuan takes away only F8.
  struct Case {
    const char* what;
    std::vector<const char*> unregistered;
    const char* hints;
  } cases[] = {
      {"every form there", {}, "  F2:入院登记、F4:收预交金、F5:费用登记、F7:中途结算、F8:出院结算  "},
      {"no settlement yet", {"TfrmZYSF_ChuYuanJieSuan"}, "  F2:入院登记、F4:收预交金、F5:费用登记、F7:中途结算  "},
      {"no finder either", {"TfrmZYSF_ChuYuanJieSuan", "TfrmZYSF_FYXX00_Search"}, "  F2:入院登记、F4:收预交金  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The window goes before the registry changes, and window() below builds a new one from this
    // case's set of forms.
    window_.reset();
    unregisterPlaceholders();
    // Registers everything again first, since the previous case may have removed classes that this
    // one needs.
    registerPlaceholders();
    for (const char* cls : c.unregistered) UnregisterForm(QString::fromLatin1(cls));
    window().refreshRights(true);
    auto* hints = window().findChild<QLabel*>("Panel1");
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->text(), QString::fromUtf8(c.hints));
  }
}

TEST_P(MainWindowTest, AdmissionStartFollowsTheParameters) {
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('ZY_BRRYDJSFBXZYSQ', 'Y')");
  db().commit();
  SysParams->LoadParameter(Session().SystemCode);  // as the log-in loads it
  TfrmMain& w = window(true);
  w.execute("Action_BR_dj0000");
  ASSERT_EQ(g_dialogs.size(), 1u);
  // With the parameter on Y, admission begins with the person search as a modal dialog, so no
  // child window opens.
  EXPECT_EQ(g_dialogs[0].cls, "TfrmMZSF_SearchPerson");
  EXPECT_EQ(g_dialogs[0].mode, "入院登记");
  EXPECT_TRUE(children().isEmpty());
}

TEST_P(MainWindowTest, ChildShowBringsAnOpenFormToTheFront) {
  TfrmMain& w = window(true);
  // ChildShow takes the component name, which is the class name without its leading T.
  w.ChildShow("frmZYSF_WSBRDJ");
  w.execute("Action_FY_FYREG");
  ASSERT_EQ(children().size(), 2);
  EXPECT_EQ(w.activeChild()->widget()->objectName(), "frmZYSF_FYXX00_Search");
  // The form is open behind the finder, so the command raises it and the count stays at two.
  w.execute("Action_ZY_WSBRDJ");
  EXPECT_EQ(children().size(), 2);
  EXPECT_EQ(w.activeChild()->widget()->objectName(), "frmZYSF_WSBRDJ");
  // The component name is compared without regard to case.
  EXPECT_TRUE(w.IsChildOpen("FRMZYSF_WSBRDJ"));

  messages.clear();
  // No form is registered under this name, so ChildShow explains it and leaves the open windows as
  // they are.
  w.ChildShow("frmZYSF_GZZRBB");
  EXPECT_EQ(children().size(), 2);
  EXPECT_EQ(messages.texts(), QStringList{"frmZYSF_GZZRBB没有注册,请在TfrmMain.FormShow中注册! "});
}

// A desk that made itself wide enough for its list (a finder's 860 pixels)
// opens at that size where the area has room, and no larger than the area
// where it has not; a desk that chose no size opens at its own hint.
TEST_P(MainWindowTest, ADeskOpensAtTheSizeItGaveItselfAsFarAsTheAreaHasRoom) {
  // The second case offers 700 by 500 to a desk of 860 by 480: it has to shrink into the area, so
  // no least size is asked of it.
  struct Case {
    QSize own;  // empty: the desk chose no size
    QSize window;
    QSize least;  // the form's size at least
    bool withinArea;
  } cases[] = {
      {QSize(860, 480), QSize(1280, 800), QSize(860, 480), true},
      {QSize(860, 480), QSize(700, 500), QSize(0, 0), true},
      {QSize(), QSize(1280, 800), QSize(0, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window.width());
    UnregisterForm("TfrmZYSF_WSBRDJ");
    // The size is copied into the factory, which runs later, when ChildShow makes the desk.
    RegisterForm("TfrmZYSF_WSBRDJ", [own = c.own] {
      auto* w = new QWidget;
      auto* l = new QVBoxLayout(w);
      l->addWidget(new QLabel("列表"));
      if (own.isValid()) w->resize(own);
      return w;
    });
    TfrmMain& w = window(true);
    w.resize(c.window);
    // The new window size must reach the work area first, because the desk is fitted to the area
    // as it is on opening.
    QCoreApplication::processEvents();
    w.ChildShow("frmZYSF_WSBRDJ");
    QMdiSubWindow* sub = w.activeChild();
    ASSERT_TRUE(sub);
    QWidget* desk = sub->widget();
    EXPECT_GE(desk->width(), c.least.width());
    EXPECT_GE(desk->height(), c.least.height());
    // A child frame's geometry is given in the viewport's coordinates, so the two rectangles can
    // be compared directly.
    if (c.withinArea) EXPECT_TRUE(w.mdiArea()->viewport()->rect().contains(sub->geometry()));
    if (!c.own.isValid()) EXPECT_LT(desk->width(), 400) << "no size of its own: its hint";
    sub->close();
    // processEvents() alone does not carry out deferred deletions. Sent here, they remove the old
    // desk, so the next case gets a new one from its own factory.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  UnregisterForm("TfrmZYSF_WSBRDJ");
  // Puts the plain placeholder back under the class name that the cases used.
  registerPlaceholders();
}

TEST_P(MainWindowTest, CommandsPassTheirModeWords) {
  TfrmMain& w = window(true);
  // A null title means that the window title is not compared.
  struct Case {
    const char* command;
    const char* component;
    const char* mode;
    const char* title;
  } cases[] = {
      {"Action_FY_TF", "frmZYSF_FYXX00_Search", "更正处理", nullptr},
      {"Action_FY_CXJS", "frmZYSF_FYXX00_Search", "重新结算", nullptr},
      {"Action_ZY_QFCYDJ", "frmZYSF_ChuYuanJieSuan", "欠费出院登记", nullptr},
      {"Action_BB_ZYPJZFQK", "frmZYSF_PJZFMX_BB", "5", nullptr},
      {"Action_TJ_WQRBGXM", "frmZYSF_WSFXM0_Cir000", "1", nullptr},  // correction allowed
      {"act_TJ_AllSfyJkTj", "frmZYSF_SFYJKTJ", "1", "全院收费员缴款收入统计"},
      {"Action_TJ_SFYJKTJ", "frmZYSF_SFYJKTJ", "0", "收费员缴款汇总"},
      {"Action_ZH_QXJK", "frmZYSF_SFY000_Cir000", "1", "取消住院收费员缴款"},
  };
  for (const Case& c : cases) {
    w.execute(c.command);
    QWidget* form = w.activeChild()->widget();
    EXPECT_EQ(form->objectName(), QString::fromLatin1(c.component)) << c.command;
    EXPECT_EQ(form->property("mode").toString(), QString::fromUtf8(c.mode)) << c.command;
    if (c.title) {
      EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.title)) << c.command;
    }
  }
  // Looks at the form of the table's last row, the cancelling of a payment, whose exit button is
  // renamed. A row added behind it would break this check.
  EXPECT_EQ(w.activeChild()->widget()->findChild<QAbstractButton*>("BtnExit")->text(), "取消");

  // Without the right to correct, the pending-changes list offers no correction.
  db().exec("update XT_XTMK00 set BZ0000='0' where MKNBMC='Action_FY_TF'");
  db().commit();
  signIn(1001, "1001", "王收费");
  // The cashier's group gets both modules, so it is the switched-off correction module alone that
  // turns the mode from "1" to "0".
  db().exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) select '02', '5', MKDM00 from XT_XTMK00"
            " where MKNBMC in ('Action_TJ_WQRBGXM', 'Action_FY_TF')");
  db().commit();
  w.refreshRights(true);
  w.execute("Action_TJ_WQRBGXM");
  EXPECT_EQ(w.activeChild()->widget()->property("mode").toString(), "0");

  // Refund approval needs its parameter.
  messages.clear();
  const int open = children().size();
  // Operator 0 holds the right, which leaves the parameter as the only reason for a refusal.
  signIn(0, "ADMIN", "系统管理员");
  w.refreshRights(true);
  w.execute("Action_FY_ZYBRTFSH");
  EXPECT_EQ(children().size(), open);
  EXPECT_EQ(messages.texts(), QStringList{"该菜单只有在参数ZY_CXJSSFSPYCXJSFKCL=Y的情况才能使用！"});
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('ZY_CXJSSFSPYCXJSFKCL', 'Y')");
  db().commit();
  // The command looks at the loaded value, not at the table, so the new row has no effect before
  // this call.
  LoadSystemParams();  // the typed values follow at the next load
  w.execute("Action_FY_ZYBRTFSH");
  EXPECT_EQ(w.activeChild()->widget()->property("mode").toString(), "退费审批");
}

// Holds what is needed to create a trigger again after the test has dropped it.
struct TriggerDef {
  const char* name;
  const char* table;
  const char* event;
};
// Each name is TR_ZY_, then the table, then the event: TR_ZY_ZY_BRFY00_INSERT belongs to inserts
// into ZY_BRFY00.
const TriggerDef kTriggers[] = {
    {"TR_ZY_ZY_BRFY00_INSERT", "ZY_BRFY00", "insert"}, {"TR_ZY_ZY_BRJFB0_INSERT", "ZY_BRJFB0", "insert"},
    {"TR_ZY_ZY_BRDB00_UPDATE", "ZY_BRDB00", "update"}, {"TR_ZY_ZY_PJSYQK_INSERT", "ZY_PJSYQK", "insert"},
    {"TR_ZY_ZY_BRJFB0_UPDATE", "ZY_BRJFB0", "update"}, {"TR_ZY_ZY_BRXXB0_INSERT", "ZY_BRXXB0", "insert"},
};

TEST_P(MainWindowTest, StartChecksApplyTheOperatorsLookupColumnAndPageDefaults) {
  // The operator's own row, under their number 0; the value 拼音码 has to arrive as lookup kind 2.
  db().exec("insert into XT_YHCS00 (YGBH00, NAME00, VALUE0) values (0, 'FZSRF0', '拼音码')");
  // Without this row the operator has no page width of their own, and the system's has to step in.
  db().exec("delete from XT_YHCS00 where YGBH00 = 0 and NAME00 = 'SF_USER_PageWidth'");
  db().commit();
  EXPECT_TRUE(window().RunStartChecks());
  EXPECT_EQ(Params().LookupCodeKind, 2);
  // An operator without a page width of their own takes the system's.
  EXPECT_FALSE(Params().PageWidth.isEmpty());
  // The operator's width is kept as text and the system's as a number, hence the conversion.
  EXPECT_EQ(Params().PageWidth, QString::number(Params().ParamPageWidth));
}

TEST_P(MainWindowTest, AParameterSetThatFailsToLoadEndsTheSession) {
  // RTNRUM is expected to be a number, so the word "ten" makes the load fail.
  db().exec("insert into XT_YHCS00 (YGBH00, NAME00, VALUE0) values (0, 'RTNRUM', 'ten')");
  db().commit();
  EXPECT_FALSE(window().RunStartChecks());
  EXPECT_TRUE(TerminateRequested());
  ASSERT_FALSE(messages.shown.isEmpty());
  EXPECT_TRUE(messages.shown[0].text.startsWith("系统参数装载失败")) << messages.shown[0].text.toStdString();
  // The message has to name the parameter, so that the bad row can be found.
  EXPECT_TRUE(messages.shown[0].text.contains("RTNRUM"));
}

TEST_P(MainWindowTest, StartChecksRequireTheSixIntegrityTriggers) {
  TfrmMain& w = window();
  EXPECT_EQ(CountEnabledRequiredTriggers(db()), 6);
  EXPECT_TRUE(w.RunStartChecks());
  EXPECT_FALSE(TerminateRequested());
  const bool pg = engine() == Engine::PostgreSQL;
  for (const TriggerDef& t : kTriggers) {
    messages.clear();
    // Clears the request of the round before, so that the one checked below comes from this
    // trigger's absence.
    ClearTerminateRequest();
    const QString name = QString::fromLatin1(t.name), table = QString::fromLatin1(t.table);
    // PostgreSQL wants the table in a drop trigger statement; the other branch names the trigger
    // alone.
    db().exec(pg ? "drop trigger " + name + " on " + table : "drop trigger " + name);
    db().commit();
    EXPECT_FALSE(w.RunStartChecks()) << t.name;
    EXPECT_TRUE(TerminateRequested()) << t.name;
    ASSERT_EQ(messages.shown.size(), 1) << t.name;
    EXPECT_EQ(messages.shown[0].what, "dialog");
    EXPECT_EQ(messages.shown[0].caption, "数据库不完整");
    EXPECT_EQ(messages.shown[0].text, "您所用的数据库是非法的,本系统将自动关闭,请与系统管理员联系!");
    EXPECT_TRUE(messages.shown[0].detail.endsWith("的记录数少于要求的数目!"));
    // The detail names the very trigger that is gone, not just a count that is too low.
    EXPECT_TRUE(messages.shown[0].detail.contains(name));
    // The trigger is put back before the next round, so that just one is missing each time. Its
    // body may do nothing, since the check looks for the trigger and not at its work.
    db().exec(pg ? "create trigger " + name + " after " + t.event + " on " + table +
                       " for each row execute function tr_zy_integrity()"
                 : "create trigger " + name + " after " + t.event + " on " + table + " begin select 1; end");
    db().commit();
  }
  ClearTerminateRequest();
  messages.clear();
  EXPECT_TRUE(w.RunStartChecks());
  if (pg) {
    // Present but disabled counts as missing.
    db().exec("alter table ZY_BRDB00 disable trigger TR_ZY_ZY_BRDB00_UPDATE");
    db().commit();
    EXPECT_FALSE(w.RunStartChecks());
    // value(0) gives an empty entry when no message was shown, so a failure is reported instead of
    // crashing the test.
    EXPECT_EQ(messages.shown.value(0).caption, "数据库不完整");
  }
}

TEST_P(MainWindowTest, FirstShowingExpiresLapsedGuaranteesAndReadsTheIdleSetting) {
  // This guarantee ended in 2000 and the next one ends in 2999, so only the first may turn to N.
  db().exec("insert into ZY_BRDB00 (DBID00, ZYID00, SFYX00, DBJSRQ, DBJSSJ) values (1, 1, 'Y', '20000101', '08:00:00')");
  db().exec("insert into ZY_BRDB00 (DBID00, ZYID00, SFYX00, DBJSRQ, DBJSSJ) values (2, 1, 'Y', '29991231', '08:00:00')");
  // Of the five values the fifth and last, 10, is expected as the idle minutes.
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('SF_XTZDZXSJJG', '1,2,3,4,10')");
  db().commit();
  // Files left over from an earlier exchange; the first showing has to remove both.
  for (const char* name : {"reply.txt", "request.txt"}) {
    QFile f(ybDir_->filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  TfrmMain& w = window(true);
  EXPECT_FALSE(QFile::exists(ybDir_->filePath("reply.txt")));
  EXPECT_FALSE(QFile::exists(ybDir_->filePath("request.txt")));
  EXPECT_EQ(db().scalar("select SFYX00 from ZY_BRDB00 where DBID00=1").toString(), "N");
  EXPECT_EQ(db().scalar("select SFYX00 from ZY_BRDB00 where DBID00=2").toString(), "Y");
  EXPECT_EQ(Session().AutoLockMinutes, "10");
  EXPECT_TRUE(w.idleLock()->hookInstalled());
  EXPECT_EQ(w.statusPanel(0)->text(), "系统管理员");
  EXPECT_EQ(w.statusPanel(2)->text(), "市一院");
  EXPECT_TRUE(messages.shown.isEmpty()) << messages.texts().join('|').toStdString();

  w.clockTick(QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9)));
  // The date carries no leading zeros but the time does: the 5th of March at 8:07:09 becomes 3月5日
  // 08:07:09.
  EXPECT_EQ(w.statusPanel(4)->text(), "2024年3月5日 08:07:09");
}

TEST_P(MainWindowTest, WithoutTheIdleSettingNoActivityHookIsInstalled) {
  TfrmMain& w = window(true);
  // Without a row the setting is -1, which means no idle lock.
  EXPECT_EQ(Session().AutoLockMinutes, "-1");
  EXPECT_FALSE(w.idleLock()->hookInstalled());
}

TEST_P(MainWindowTest, MissingInsuranceFolderAsksAndNoEndsTheProgram) {
  Session().YBExchangeDir = ybDir_->path() + "/missing";
  // Questions are answered with No from here on.
  messages.defaultYes = false;
  window(true);
  ASSERT_FALSE(messages.shown.isEmpty());
  EXPECT_EQ(messages.shown.last().caption, "医保未设置");
  EXPECT_TRUE(TerminateRequested());
}

// A check that ends the program ends it after the first showing's handler:
// its later steps, the expiry of lapsed guarantees among them, still run.
TEST_P(MainWindowTest, EndingChecksLeaveTheRestOfTheFirstShowingToRun) {
  // breakIt makes one start check fail, after the loop has put everything else in order.
  struct Case {
    const char* name;
    std::function<void()> breakIt;
  } cases[] = {
      {"the department's hospital refused", [] { Services().checkLoginDeptHospital = [] { return false; }; }},
      {"no insurance folder, answered No",
       [this] {
         Session().YBExchangeDir = ybDir_->path() + "/missing";
         messages.defaultYes = false;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The steps of a first showing belong to a new window, so each case needs its own.
    window_.reset();
    ClearTerminateRequest();
    messages.clear();
    // Takes back what the first case installed, so that the second fails for its own reason only.
    Services().checkLoginDeptHospital = nullptr;
    Session().YBExchangeDir = ybDir_->path();
    db().exec("delete from ZY_BRDB00");
    // A lapsed guarantee whose change to N proves that the later steps ran although the end was
    // already requested.
    db().exec("insert into ZY_BRDB00 (DBID00, ZYID00, SFYX00, DBJSRQ, DBJSSJ) values (1, 1, 'Y', '20000101', '08:00:00')");
    db().commit();
    // Comes after the resets, which would otherwise undo it.
    c.breakIt();
    window(true);
    EXPECT_TRUE(TerminateRequested());
    EXPECT_EQ(db().scalar("select SFYX00 from ZY_BRDB00 where DBID00=1").toString(), "N");
  }
}

// The calculator command says so when the desktop has none.
TEST_P(MainWindowTest, CalculatorCommandSaysWhenThereIsNone) {
  TfrmMain& w = window(true);
  // With an empty folder as the whole search path, no calculator program can be found.
  QTemporaryDir empty;
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", empty.path().toLocal8Bit());
  messages.clear();
  w.execute("N56");
  // The search path belongs to the process, so it is restored before anything else runs.
  qputenv("PATH", path);
  EXPECT_EQ(messages.texts(), QStringList{"本机没有安装计算器程序！"});
}

TEST_P(MainWindowTest, LockAndUnlockBySameOperatorKeepsTheWindows) {
  signIn(1001, "1001", "王收费");
  TfrmMain& w = window(true);
  w.execute("Action_FY_FYREG");
  ASSERT_EQ(children().size(), 1);
  bool sawLockCaption = false, badgeFixed = false;
  // Runs inside the dialog's loop while execute() below is still waiting, so the findings are kept
  // in variables and checked afterwards.
  whenLogoutShown([&](TfrmLogout& dlg) {
    sawLockCaption = dlg.windowTitle() == "该系统被王收费锁定";
    badgeFixed = dlg.edtUser->isReadOnly() && dlg.edtUser->text() == "1001" && !dlg.cmbDept->isEnabled();
    dlg.edtPasswd->setText("wrong");
    // Calls the handler for leaving the password field, which checks the password; the dialog
    // stays open after the wrong one.
    dlg.edtPasswdExit();
    dlg.edtPasswd->setText("Zysf@1001");
    dlg.edtPasswdExit();  // one department: the dialog completes by itself
  });
  w.execute("Action_XT_lock00");
  EXPECT_TRUE(sawLockCaption);
  EXPECT_TRUE(badgeFixed);
  EXPECT_FALSE(TerminateRequested());
  EXPECT_TRUE(Session().LoginOK);
  EXPECT_EQ(Session().OperatorId, 1001);
  EXPECT_TRUE(messages.sawText("密码错误！"));
  // The same operator came back, so the open desk is kept.
  EXPECT_EQ(children().size(), 1);
  EXPECT_FALSE(w.action("Action_FY_TF")->isEnabled());
}

TEST_P(MainWindowTest, LockThenAnotherOperatorLogsInWithOwnRights) {
  signIn(1001, "1001", "王收费");
  TfrmMain& w = window(true);
  w.execute("Action_FY_FYREG");
  ASSERT_EQ(children().size(), 1);
  // Disabled for the cashier, so that finding it enabled below shows the new operator's rights.
  ASSERT_FALSE(w.action("Action_FY_TF")->isEnabled());
  int childrenWhenSwitched = -1;
  whenLogoutShown([&](TfrmLogout& dlg) {
    // Turns the lock into a log-in for someone else; the first operator's windows have to close at
    // this point.
    dlg.btnZX->click();
    // Counted between the switch and the new log-in; -1 would mean that the dialog was not
    // reached.
    childrenWhenSwitched = children().size();
    dlg.edtUser->setText("ADMIN");
    dlg.edtPasswd->setText("Admin@2026");
    dlg.edtPasswdExit();
  });
  w.Lock();
  ASSERT_FALSE(TerminateRequested());
  EXPECT_EQ(Session().OperatorId, 0);
  EXPECT_EQ(Session().OperatorName, "系统管理员");
  // The values handed to public modules have to follow the new operator as well.
  EXPECT_EQ(PluginVars.operatorBadge, "ADMIN");
  QTest::qWait(0);
  EXPECT_EQ(childrenWhenSwitched, 0);  // the cashier's windows closed before the new login
  EXPECT_TRUE(children().isEmpty());
  EXPECT_TRUE(w.action("Action_FY_TF")->isEnabled());
  EXPECT_EQ(w.statusPanel(0)->text(), "系统管理员");
}

TEST_P(MainWindowTest, SixthWrongPasswordEndsTheProgram) {
  signIn(1001, "1001", "王收费");
  // Mode 0 is the lock: the badge is already that of the signed-in operator, so only passwords are
  // entered.
  TfrmLogout dlg(0);
  dlg.show();
  // Five wrong passwords are still borne, each different from the one before.
  for (int i = 0; i < 5; ++i) {
    dlg.edtPasswd->setText("wrong" + QString::number(i));
    dlg.edtPasswdExit();
    EXPECT_FALSE(TerminateRequested());
  }
  // An empty password is no attempt.
  dlg.edtPasswd->clear();
  dlg.edtPasswdExit();
  EXPECT_FALSE(TerminateRequested());
  dlg.close();
  EXPECT_TRUE(dlg.isVisible());  // cannot be dismissed
  // Even the right password no longer helps on the sixth attempt: the limit comes before the
  // check. The empty entry in between was not counted.
  dlg.edtPasswd->setText("Zysf@1001");
  dlg.edtPasswdExit();
  EXPECT_TRUE(TerminateRequested());
  EXPECT_EQ(messages.texts().last(), "五次登录不成功,退出系统!");
  EXPECT_FALSE(Session().LoginOK);
}

TEST_P(MainWindowTest, LogoutRefusesSuperAndAnOperatorWithoutTheSystem) {
  db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, BMBH00, CZBZ00) values (2001, '2001', '李医生', 201, '1')");
  // Gives 2001 the stored password of 1001, so the verification succeeds and only the missing
  // right to this system can refuse.
  db().exec("update BM_YGBM00 set YHKL00=(select YHKL00 from BM_YGBM00 where YGBH00=1001) where YGBH00=2001");
  db().commit();
  TfrmLogout dlg(1);
  dlg.show();
  dlg.edtUser->setText("super");
  dlg.edtPasswd->setText("x");
  dlg.edtPasswdExit();
  // The badge super is turned away by its name, with a message of its own.
  EXPECT_EQ(messages.texts().value(0), "该系统不能以\"超级用户\"的身份登录！");
  messages.clear();
  // 2001 has no group of this system: the right check refuses after the verification.
  dlg.edtUser->setText("2001");
  dlg.edtPasswd->setText("Zysf@1001");
  dlg.edtPasswdExit();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  // The refused operator stays in front of the open dialog and may try another badge.
  EXPECT_TRUE(dlg.isVisible());
}

TEST_P(MainWindowTest, ExitRollsBackOnlyWhatIsLeftOpen) {
  TfrmMain& w = window(true);
  // A working form that finishes its own work when it closes.
  RegisterForm("TfrmZYSF_WSBRDJ", [] { return new CommittingForm; });
  w.ChildShow("frmZYSF_WSBRDJ");
  db().exec("insert into ZY_BRDB00 (DBID00, SFYX00) values (1, 'Y')");
  db().commit();
  db().exec("update ZY_BRDB00 set SFYX00='N' where DBID00=1");  // not yet committed

  // The answers are used up in order, so this No meets the question asked by the close below.
  messages.yesNoAnswers = {false};
  w.close();
  EXPECT_TRUE(w.isVisible());
  // Answering No leaves the open update untouched, neither committed nor rolled back.
  EXPECT_TRUE(db().inTransaction());
  EXPECT_EQ(children().size(), 1);
  // Commits the update, so row 1 must read N at the end although the program exits later.
  db().commit();

  messages.yesNoAnswers = {true};
  EXPECT_TRUE(w.close());
  EXPECT_EQ(messages.shown.last().caption, "退出确认");
  EXPECT_FALSE(db().isConnected());
  // The exit closed the program's connection, so the result is read over a second one, which sees
  // committed rows only.
  auto other = openSecondConnection("exit_check");
  QStringList rows;
  QSqlQuery q = other->select("select DBID00, SFYX00 from ZY_BRDB00 order by DBID00");
  while (q.next()) rows << q.value(0).toString() + q.value(1).toString();
  // The answer No kept the change for its own commit; the form's own work was kept too.
  EXPECT_EQ(rows, (QStringList{"1N", "3Y"}));
}

TEST_P(MainWindowTest, ExitRollsBackWorkLeftOpen) {
  TfrmMain& w = window(true);
  db().exec("insert into ZY_BRDB00 (DBID00, SFYX00) values (1, 'Y')");
  db().commit();
  // Left without a commit on purpose: it must be gone after the exit, while row 1 stays.
  db().exec("insert into ZY_BRDB00 (DBID00, SFYX00) values (2, 'Y')");
  messages.defaultYes = true;
  EXPECT_TRUE(w.close());
  auto other = openSecondConnection("exit_check");
  EXPECT_EQ(other->scalar("select count(*) from ZY_BRDB00").toInt(), 1);
}

// A window of its own that a desk left open (a print preview) ends with the
// program: left open, it kept the program running after its main window had
// gone.
TEST_P(MainWindowTest, ExitClosesTheWindowsTheDesksLeftOpen) {
  TfrmMain& w = window(true);
  auto* preview = new QWidget;
  // The widget deletes itself on closing, so the QPointer below turns null, and the check accepts
  // either gone or hidden.
  preview->setAttribute(Qt::WA_DeleteOnClose);
  preview->setWindowTitle("打印预览");
  preview->show();
  QPointer<QWidget> left(preview);
  messages.defaultYes = true;
  EXPECT_TRUE(w.close());
  EXPECT_TRUE(!left || !left->isVisible());
  // Removes a widget that was merely hidden; deleting a null pointer does nothing.
  delete left.data();
}

// Inside a desk the letter the desk underlines wins over the menu bar's:
// Alt+U is the desk's 查询(&U), not the menu 系统维护(&U), whichever way the
// desk was shown.
TEST_P(MainWindowTest, ADesksOwnAltLetterWinsOverTheMenuBars) {
  TfrmMain& w = window(true);
  int queried = 0;
  // Builds a desk on the TfrmOperateModel base with an edit field and a button that claims Alt+U;
  // clicks are counted in queried.
  const auto makeDesk = [&queried] {
    auto* f = new TfrmOperateModel;
    auto* edit = new QLineEdit(f);
    edit->setObjectName("edit");
    auto* b = new QPushButton("查询(&U)", f);
    QObject::connect(b, &QPushButton::clicked, [&queried] { ++queried; });
    auto* l = new QVBoxLayout(f);
    l->addWidget(edit);
    l->addWidget(b);
    return f;
  };
  RegisterForm("TfrmZYSF_WSBRDJ", [&] { return makeDesk(); });
  // The second way opens the desk through its own ShowInMdiArea, without the registry or
  // ChildShow, and the key must behave the same.
  struct Case {
    const char* how;
    std::function<QWidget*()> show;
  } cases[] = {
      {"by its command", [&w] {
         w.ChildShow("frmZYSF_WSBRDJ");
         return w.activeChild()->widget();
       }},
      {"by a desk that opens it", [&] {
         TfrmOperateModel* f = makeDesk();
         f->ShowInMdiArea(w.mdiArea());
         return static_cast<QWidget*>(f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    queried = 0;
    QWidget* desk = c.show();
    auto* edit = desk->findChild<QLineEdit*>("edit");
    // The focus has to be inside the desk, where its own letter takes precedence.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_U, Qt::AltModifier);
    EXPECT_EQ(queried, 1);
    // Had the menu bar taken the key, its menu would now be open as a popup.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    desk->close();
  }
}

// The public module named "正式库与查询库相互切换" is the database switch, not a
// module of the public library.
TEST_P(MainWindowTest, ThePublicMenusDatabaseSwitchOpensTheSwitch) {
  // Rows with system code + fill the public menu, and MKWBMC is the caption by which the item is
  // found below.
  db().exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000) values ('+$3', '+', 'ZSKQH', "
            "'正式库与查询库相互切换', '1')");
  db().commit();
  int opened = 0;
  RegisterForm("TFrmZSKYCXKQH", [&opened] {
    ++opened;
    return new QWidget;
  });
  TfrmMain& w = window();
  // The public items come from the database, so the menu has to be refreshed before the search.
  w.refreshRights(true);
  QAction* item = nullptr;
  for (QAction* top : w.menuBar()->actions())
    if (top->menu())
      for (QAction* a : top->menu()->actions())
        if (a->text() == QStringLiteral("正式库与查询库相互切换")) item = a;
  ASSERT_TRUE(item);
  item->trigger();
  // The registered switch form was made once, so the item did not go to a public module.
  EXPECT_EQ(opened, 1);
  UnregisterForm("TFrmZSKYCXKQH");
}

TEST_P(MainWindowTest, MenusTheDatabaseDefines) {
  // The template type gives the sub-menu its caption, and the two templates below belong to it
  // through F_TEMPTYPE.
  db().exec("insert into T_TEMPTYPE (F_TYPEID, F_SYSID, F_TYPENAME) values ('1', '5', '住院模板报表')");
  db().exec("insert into T_CTLTEMP (F_TEMPID, F_SYSID, F_TEMPTYPE) values ('11', '5', '1')");
  db().exec("insert into T_CTLTEMP (F_TEMPID, F_SYSID, F_TEMPTYPE) values ('12', '5', '1')");
  // The module code joins system and template: 5$11 belongs to template 11.
  db().exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000) values ('5$11', '5', 'TPL11', '出院病人模板', '1')");
  db().exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000) values ('5$12', '5', 'TPL12', '在院病人模板', '1')");
  // Repeats the caption of template 11. Template 12 has no such second row, and its item is
  // expected to be disabled.
  db().exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000) values ('5R1', '5', 'REPORT', '出院病人模板', '1')");
  db().exec("insert into XT_XTMK00 (MKDM00, XTDM00, MKNBMC, MKWBMC, BZ0000) values ('+$7', '+', 'PubQuery', '公共查询', '1')");
  db().commit();
  int shownTemplate = 0;
  // The service receives the template's number, so triggering the item of 5$11 must give 11.
  Services().showTemplateReport = [&](int tag) { shownTemplate = tag; };
  TfrmMain& w = window();
  w.refreshRights(true);
  // Searches the items of each top menu and one level of sub-menus below them; null means the
  // caption is not there.
  auto findItem = [&](const QString& caption) -> QAction* {
    for (QAction* top : w.menuBar()->actions())
      if (top->menu())
        for (QAction* a : top->menu()->actions()) {
          if (a->text() == caption) return a;
          if (a->menu())
            for (QAction* b : a->menu()->actions())
              if (b->text() == caption) return b;
        }
    return nullptr;
  };
  QAction* granted = findItem("出院病人模板");
  QAction* notGranted = findItem("在院病人模板");
  ASSERT_TRUE(granted && notGranted);
  EXPECT_TRUE(granted->isEnabled());
  EXPECT_FALSE(notGranted->isEnabled());
  EXPECT_EQ(findItem("住院模板报表")->menu(), granted->parent());  // both in one sub-menu
  granted->trigger();
  EXPECT_EQ(shownTemplate, 11);
  QAction* pub = findItem("公共查询");
  ASSERT_TRUE(pub);
  EXPECT_EQ(pub->objectName(), "PubQuery");
  EXPECT_TRUE(pub->isEnabled());
  ASSERT_TRUE(findItem("消息查询"));
  pub->trigger();  // no library configured: nothing happens
  EXPECT_TRUE(messages.shown.isEmpty());

  // After a re-login with fewer rights the items stay, disabled.
  signIn(1001, "1001", "王收费");
  w.refreshRights(true);
  // The same object as before: a refresh reuses the item and changes only whether it is enabled.
  EXPECT_EQ(findItem("公共查询"), pub);
  EXPECT_FALSE(pub->isEnabled());
  int items = 0;
  for (QAction* top : w.menuBar()->actions()) items += top->text() == "公共模块";
  // The second refresh must not add another public menu beside the first.
  EXPECT_EQ(items, 1);
}


TEST_P(MainWindowTest, LogoutCommandClosesTheWindowsAndAppliesTheNewOperatorsRights) {
  TfrmMain& w = window(true);
  w.execute("Action_FY_TF");
  ASSERT_EQ(children().size(), 1);
  // Stays at -1 if the dialog is not shown, which the check for 0 would report.
  int childrenAtLogin = -1;
  QString caption;
  whenLogoutShown([&](TfrmLogout& dlg) {
    childrenAtLogin = children().size();
    caption = dlg.windowTitle();
    // Unlike the lock, the log-out leaves department and badge open, since anyone may sign in
    // next.
    EXPECT_TRUE(dlg.cmbDept->isEnabled());
    EXPECT_FALSE(dlg.edtUser->isReadOnly());
    dlg.edtUser->setText("1001");
    dlg.edtPasswd->setText("Zysf@1001");
    dlg.edtPasswdExit();
  });
  w.execute("Action_XT_login0");
  EXPECT_EQ(caption, "注销");
  EXPECT_EQ(childrenAtLogin, 0);
  EXPECT_EQ(Session().OperatorId, 1001);
  EXPECT_EQ(Session().DeptId, 101);
  EXPECT_FALSE(w.action("Action_FY_TF")->isEnabled());
  EXPECT_TRUE(w.action("Action_FY_FYREG")->isEnabled());
  EXPECT_EQ(w.statusPanel(0)->text(), "王收费");
}

TEST_P(MainWindowTest, LogoutRefusesADepartmentOfAnUnknownHospital) {
  // Points the cashier's department at a hospital id that is not in the system.
  db().exec("update BM_BMBM00 set YYID00='9999' where BMBH00=101");
  db().commit();
  signIn(1001, "1001", "王收费");
  TfrmLogout dlg(0);
  dlg.show();
  dlg.edtPasswd->setText("Zysf@1001");
  dlg.edtPasswdExit();
  ASSERT_FALSE(messages.shown.isEmpty());
  EXPECT_EQ(messages.shown.last().caption, "警告");
  EXPECT_EQ(messages.shown.last().text,
            "您所登录科室的医院ID：(9999)不在系统中\r\n请联系管理员，检查科室是否维护错误！");
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_FALSE(TerminateRequested());
  // The password was right, but a department without a known hospital must not complete the
  // log-in.
  EXPECT_FALSE(Session().LoginOK);
}

TEST_P(MainWindowTest, LogoutFieldsAcceptOnlyBadgeAndPasswordCharacters) {
  TfrmLogout dlg(1);
  dlg.show();
  dlg.edtUser->clear();
  // The space and the hyphen are dropped while typing, so ab 1-2 arrives as ab12.
  QTest::keyClicks(dlg.edtUser, "ab 1-2");
  EXPECT_EQ(dlg.edtUser->text(), "ab12");
  // The password field drops the quotes, the space and the backslash but keeps other signs such as
  // ! and ~.
  QTest::keyClicks(dlg.edtPasswd, "p\"a s'w\\d!~");
  EXPECT_EQ(dlg.edtPasswd->text(), "paswd!~");
}

TEST_P(MainWindowTest, IdleLockOpensTheLockDialogAfterTheConfiguredMinutes) {
  // One minute, the shortest whole setting, keeps the number of ticks small.
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('SF_XTZDZXSJJG', '1')");
  db().commit();
  signIn(1001, "1001", "王收费");
  TfrmMain& w = window(true);
  ASSERT_TRUE(w.idleLock()->hookInstalled());
  int ticks = 0, lockedAt = 0;
  QString caption;
  whenLogoutShown([&](TfrmLogout& dlg) {
    lockedAt = ticks;
    caption = dlg.windowTitle();
    dlg.edtPasswd->setText("Zysf@1001");
    dlg.edtPasswdExit();
  });
  // The ticks are called by hand, so no real minute passes; the limit of 100 ends the loop if the
  // lock does not come.
  while (ticks < 100 && !lockedAt) {
    ++ticks;
    // The call that locks returns only after the dialog has closed, and by then lockedAt is set.
    w.idleLock()->tick();
  }
  // Pins the exact moment: with one minute configured, the dialog comes in the 62nd tick.
  EXPECT_EQ(lockedAt, 62);
  EXPECT_EQ(caption, "该系统被王收费锁定");
  EXPECT_TRUE(Session().LoginOK);
  // After unlocking, the count stands still until the first activity.
  EXPECT_FALSE(w.idleLock()->timerEnabled());
  // Any key press in the program starts the count again.
  QTest::keyClick(&w, Qt::Key_Shift);
  EXPECT_TRUE(w.idleLock()->timerEnabled());
  EXPECT_EQ(w.idleLock()->idleSeconds(), 0);
}

TEST_P(MainWindowTest, ToolBarAndWindowCommands) {
  // Shows the tool bar for this operator from the start, so the command below first hides it.
  db().exec("insert into XT_YHCS00 (YGBH00, NAME00, VALUE0) values (0, 'XSTBAR', 'Y')");
  db().commit();
  TfrmMain& w = window(true);
  EXPECT_TRUE(w.toolBar()->isVisible());
  w.execute("Action_XT_toolbar");
  EXPECT_FALSE(w.toolBar()->isVisible());
  // The menu's check mark has to follow the bar's visibility.
  EXPECT_FALSE(w.action("Action_XT_toolbar")->isChecked());
  w.execute("Action_XT_toolbar");
  EXPECT_TRUE(w.toolBar()->isVisible());
  // Buttons of commands that are not offered are hidden.
  EXPECT_TRUE(w.toolBar()->widgetForAction(w.action("Action_FY_FYREG"))->isVisible());
  EXPECT_FALSE(w.action("Action_XT_Password")->isVisible());

  w.execute("Action_FY_FYREG");
  w.execute("Action_FY_ZTJS");
  w.execute("N6");
  ASSERT_EQ(children().size(), 2);
  // N85 closes all child windows; the short wait after it lets the closing finish.
  w.execute("N85");
  QTest::qWait(0);
  EXPECT_TRUE(children().isEmpty());
}

// A desk that closes itself, by its own 退出 or as it opens (a finder the
// cashier cancels), leaves no empty frame and no tab on the window bar; the
// frame's own close still asks the desk first.
TEST_P(MainWindowTest, ADeskThatClosesItselfTakesItsFrameAndTab) {
  TfrmMain& w = window(true);
  // A bar of the test's own on the same work area, refreshed by hand instead of by waiting for a
  // timer.
  WindowBar bar(w.mdiArea());
  // Counts the frames that are not hidden, so an empty frame left behind by its desk would show
  // up.
  const auto framesShown = [&w] {
    int n = 0;
    for (QMdiSubWindow* sub : w.mdiArea()->subWindowList())
      if (!sub->isHidden()) ++n;
    return n;
  };
  // One closing can set off the next step, such as a timer, then a close, then a deferred
  // deletion, hence three rounds of both calls.
  const auto settle = [] {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
  };
  // A desk that closes on being shown needs no close function, so the third case has none.
  struct Case {
    const char* how;
    std::function<void(QWidget*)> close;
    bool closesOnShow;
  } cases[] = {
      {"its own exit button", [](QWidget* f) { f->findChild<QPushButton*>("BtnExit")->click(); }, false},
      {"close() from its work", [](QWidget* f) { f->close(); }, false},
      {"close() while it is being shown", nullptr, true},
  };
  RegisterForm("TfrmZYSF_WSBRDJ", [] {
    auto* f = new QWidget;
    auto* b = new QPushButton("退出", f);
    b->setObjectName("BtnExit");
    QObject::connect(b, &QPushButton::clicked, f, &QWidget::close);
    return f;
  });
  class ClosingOnShow : public QWidget {
   protected:
    // Closes through a timer just after the show event instead of inside it, like a desk whose
    // first question is cancelled.
    void showEvent(QShowEvent*) override { QTimer::singleShot(0, this, &QWidget::close); }
  };
  RegisterForm("TfrmZYSF_GZZRBB", [] { return new ClosingOnShow; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    w.ChildShow("frmZYSF_FYXX00_Search");  // a desk that stays open
    w.ChildShow(c.closesOnShow ? "frmZYSF_GZZRBB" : "frmZYSF_WSBRDJ");
    if (!c.closesOnShow) {
      bar.WindowBarTimer();
      // Confirms that the desk had a tab, so its absence later is the work of the closing.
      ASSERT_EQ(bar.tabs()->count(), 2);
      c.close(w.activeChild()->widget());
    }
    settle();
    bar.WindowBarTimer();
    EXPECT_EQ(framesShown(), 1);
    // Only the finder that was never closed may still have a tab.
    EXPECT_EQ(bar.tabWindowNames().join(","), "frmZYSF_FYXX00_Search");
    // Closes the finder too, so the next case starts from an empty work area.
    w.execute("N85");
    settle();
    EXPECT_EQ(framesShown(), 0);
  }
}

// Notes what it was asked to run and then throws, to show that a failing module ends in a message
// and not in a crash.
class FailingModules : public PublicModuleProvider {
 public:
  QString ran;
  void run(const QString& name, const Tallvar& vars, const QString&) override {
    // Recorded before the throw, as nothing after it would run.
    ran = name + "/" + vars.operatorBadge;
    throw std::runtime_error("module failed");
  }
};

TEST_P(MainWindowTest, PublicModulesRunOnlyFromAProviderOrAVerifiedLibrary) {
  // Nothing is configured yet, and an empty path means that no library may be loaded.
  EXPECT_TRUE(VerifiedPublicModuleLibrary().isEmpty());
  QFile lib(programDir() + "/publicdll.so");
  ASSERT_TRUE(lib.open(QIODevice::WriteOnly));
  lib.write("not a library");
  lib.close();
  setLoginIni("PUBLICMODULE", "LIBRARY", "publicdll.so");
  EXPECT_TRUE(VerifiedPublicModuleLibrary().isEmpty());  // no digest: never loaded
  setLoginIni("PUBLICMODULE", "SHA256", QString(64, '0'));
  EXPECT_TRUE(VerifiedPublicModuleLibrary().isEmpty());  // digest differs
  // The digest is taken from the file as it lies on disk, the same bytes the program has to check.
  QFile f(programDir() + "/publicdll.so");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  setLoginIni("PUBLICMODULE", "SHA256",
              QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()));
  EXPECT_EQ(VerifiedPublicModuleLibrary(), programDir() + "/publicdll.so");
  RunPublicModule("PubQuery");  // verified but not loadable: nothing happens
  EXPECT_TRUE(messages.shown.isEmpty());

  FailingModules modules;
  SetPublicModuleProvider(&modules);
  // Fills the values passed to modules from the session, which is where the badge ADMIN below
  // comes from.
  FillPluginVars();
  RunPublicModule("PubQuery");
  // The provider is a local object, so the program must let go of it before the test ends.
  SetPublicModuleProvider(nullptr);
  EXPECT_EQ(modules.ran, "PubQuery/ADMIN");
  // The user sees a fixed text; the exception's own words do not appear.
  EXPECT_EQ(messages.texts(), QStringList{"dll_public   Error!"});
}

// On a 1280×800 screen a desk taller than the work area opens inside it with
// its body in a scroll area, so its last button can be reached; a desk that
// fits is left as it is; windows opened at no place of their own open
// centred on the main window.
TEST_P(MainWindowTest, DesksFitA1280By800ScreenAndWindowsOpenCentredOnTheMainWindow) {
  // A small form for the settings window that is opened near the end of the test.
  RegisterForm("TfrmICK_DKJXX", [] {
    auto* f = new QWidget;
    f->resize(420, 300);
    return f;
  });
  TfrmMain& w = window();
  // Set before showing, so that the work area already has its final size when the desks open.
  w.setGeometry(0, 0, 1280, 800);
  window(true);
  RegisterForm("TfrmZYSF_WSBRDJ", [] {
    auto* f = new QWidget;
    auto* rows = new QVBoxLayout(f);
    auto* route = new QComboBox(f);
    route->setObjectName("edRYTJ00");
    route->addItems({QStringLiteral("门诊"), QStringLiteral("急诊"), QStringLiteral("转院")});
    rows->addWidget(route);
    // With the drop-down and the button this makes 42 rows, more than 800 pixels can hold.
    for (int i = 0; i < 40; ++i) rows->addWidget(new QLineEdit(f));
    auto* ok = new QPushButton(QStringLiteral("确定(&Q)"), f);
    ok->setObjectName("BtnConfirm");
    rows->addWidget(ok);
    return f;
  });
  w.ChildShow("frmZYSF_WSBRDJ");
  QMdiSubWindow* tall = w.activeChild();
  ASSERT_TRUE(tall);
  EXPECT_EQ(tall->widget()->objectName(), "frmZYSF_WSBRDJ");
  EXPECT_TRUE(w.mdiArea()->viewport()->rect().contains(tall->geometry()));
  auto* scroll = tall->widget()->findChild<QScrollArea*>();
  ASSERT_TRUE(scroll) << "the tall body scrolls";
  auto* ok = tall->widget()->findChild<QPushButton*>("BtnConfirm");
  ASSERT_TRUE(ok);
  QCoreApplication::processEvents();
  // Scrolls only as far as needed; a button outside the scrolled body could not be brought into
  // view this way.
  scroll->ensureWidgetVisible(ok);
  QCoreApplication::processEvents();
  // The button's rectangle in the viewport's coordinates, so that contains() means it is wholly
  // visible.
  const QRect seen(ok->mapTo(scroll->viewport(), QPoint(0, 0)), ok->size());
  EXPECT_TRUE(scroll->viewport()->rect().contains(seen)) << "确定 can be brought into view";
  // The wheel over a drop-down without the focus scrolls the body and leaves
  // its value; with the focus the drop-down takes it.
  auto* route = tall->widget()->findChild<QComboBox*>("edRYTJ00");
  ASSERT_TRUE(route);
  scroll->verticalScrollBar()->setValue(0);
  // The focus goes to the button, so that the drop-down is without it for the first turn of the
  // wheel.
  ok->setFocus();
  const auto wheel = [&] {
    // An angle of -120 is one notch downwards: it would move the drop-down one entry on or scroll
    // the body down.
    QWheelEvent e(QPointF(5, 5), route->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(route, &e);
  };
  wheel();
  EXPECT_EQ(route->currentIndex(), 0);
  EXPECT_GT(scroll->verticalScrollBar()->value(), 0) << "the body scrolled instead";
  route->setFocus();
  wheel();
  // The same notch now moves the focused drop-down from entry 0 to entry 1.
  EXPECT_EQ(route->currentIndex(), 1);

  w.execute("Action_FY_FYREG");
  EXPECT_FALSE(w.activeChild()->widget()->findChild<QScrollArea*>()) << "a desk that fits is left as it is";

  const auto centredOnMain = [&w](QWidget* shown) {
    const QPoint off = shown->frameGeometry().center() - w.frameGeometry().center();
    // Allows four pixels, across and down together, for rounding and window frames.
    return off.manhattanLength() <= 4;
  };
  w.execute("Action_Help_XGKJ");
  QWidget* settings = nullptr;
  // The window is not handed back, so it is found as the visible top-level window whose parent is
  // the main window.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top != &w && top->isVisible() && top->windowType() == Qt::Window && top->parentWidget() == &w) settings = top;
  ASSERT_TRUE(settings) << "修改卡具类型 opens its window";
  EXPECT_TRUE(centredOnMain(settings));
  settings->close();
  // This dialog has no parent, so being centred cannot come from Qt's own placing over a parent
  // window.
  QDialog dialog;
  dialog.resize(300, 200);
  dialog.show();
  EXPECT_TRUE(centredOnMain(&dialog));
}

HIS_INSTANTIATE_DB_TEST(MainWindowTest);

}  // namespace
}  // namespace his
