/*
 * Builds the application's main MDI window from the command table and runs its session from first
 * show to exit. Each table row becomes one QAction shared by menus, tool bar and shortcut keys; a
 * trigger looks the row up again and goes to runSpecial or openCommand, which leads to openForm
 * and, for child windows, showChild. The first show runs FormShow, where the start checks come
 * before the rights are applied; re-login and a lock that changes the operator repeat that order.
 * The Session() state carries operator, department and parameters between these steps, and
 * closeEvent ends child windows, exchange files and the database connection in turn.
 */
#include "core/shell/main_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>

#include "core/session/app_control.h"
#include "core/session/data_module.h"
#include "core/rights/form_registry.h"
#include "core/login/idle_lock.h"
#include "core/login/logout_dialog.h"
#include "core/shell/main_services.h"
#include "core/shell/main_window_service.h"
#include "core/db/transaction_guard.h"
#include "core/params/operator_settings_form.h"
#include "core/params/param_lookup.h"
#include "core/params/parameter_catalogue.h"
#include "core/messages/messages.h"
#include "core/devices/printer_switch.h"
#include "core/widgets/base_forms.h"
#include "core/devices/public_modules.h"
#include "core/rights/rights.h"
#include "core/shell/rights_menus.h"
#include "core/widgets/window_fitting.h"
#include "core/session/session_logs.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"
#include "core/params/system_params.h"
#include "core/widgets/mnemonics.h"

namespace his {

// Set by the constructor and cleared by the destructor, so it must be tested for null before the
// window exists and after it is closed.
TfrmMain* frmMain = nullptr;

// ------------------------------------------------------------- the window

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName("frmMain");
  frmMain = this;
  setWindowTitle(AppTitle());
  mdi_ = new QMdiArea(this);
  mdi_->setObjectName("MDIClient");
  setCentralWidget(mdi_);
  CentreWindowsOn(this);

  // Panel 3, which shows the status tips, gets stretch 1 and takes the spare width; the others
  // keep their minimum. The 60 of panel 4 is replaced by 170 below to hold the date and time.
  const int widths[] = {70, 100, 160, 320, 60};
  for (int i = 0; i < 5; ++i) {
    auto* l = new QLabel(this);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(widths[i]);
    panels_ << l;
    statusBar()->addWidget(l, i == 3 ? 1 : 0);
  }
  panels_[4]->setMinimumWidth(170);

  background_ = QPixmap(64, 64);
  background_.fill(QColor(0x3a, 0x6e, 0xa5));

  // The actions must exist first: menus and tool bar fetch them by name and would otherwise be
  // handed null pointers.
  buildActions();
  buildMenus();
  buildToolBar();

  clock = [] { return QDateTime::currentDateTime(); };
  // The idle lock reaches the window through two callbacks: one locks it, the other tells whether
  // the log-out dialog is already up.
  idle_ = new IdleLock([this] { Lock(); }, [] { return LogoutDialogShown(); }, this);
  idle_->setObjectName("tmrZDZX");
}

void TfrmMain::startTimers() {
  // A second call finds the existing timer by its object name and does nothing, so the clock never
  // ticks twice per second.
  if (findChild<QTimer*>("Timer1")) return;
  auto* timer1 = new QTimer(this);
  timer1->setObjectName("Timer1");
  timer1->setInterval(1000);
  // clock is called at each tick, not captured once, so a time source assigned later takes effect
  // at the next second.
  connect(timer1, &QTimer::timeout, this, [this] { clockTick(clock()); });
  timer1->start();
  idle_->startTimer();
}

TfrmMain::~TfrmMain() {
  // The test keeps an older window from clearing the pointer of a newer one.
  if (frmMain == this) frmMain = nullptr;
}

void TfrmMain::buildActions() {
  auto* designer = new QAction(this);
  designer->setObjectName(QStringLiteral("N79"));
  designer->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F12")));
  addAction(designer);
  connect(designer, &QAction::triggered, this, &TfrmMain::N79Click);
  for (const CommandDef& c : CommandTable()) {
    const QString name = QString::fromUtf8(c.action);
    QHash<QString, QAction*>& into = (c.flags & PlainMenuItem) ? plainItems_ : actions_;
    // A name may occur in several table rows to appear in several menus. The first row makes the
    // action and later ones reuse it, so caption, key and status tip come from the first.
    if (into.contains(name.toUpper())) continue;
    auto* a = new QAction(QString::fromUtf8(c.caption), this);
    a->setObjectName(name);
    a->setStatusTip(QString::fromUtf8(c.caption).trimmed());
    if (c.key[0]) a->setShortcut(QKeySequence(QString::fromLatin1(c.key)));
    if (name == QLatin1String("Action_XT_toolbar")) a->setCheckable(true);
    // The lambda keeps the name and looks the row up when triggered. A command whose open mode is
    // None does nothing here.
    connect(a, &QAction::triggered, this, [this, name] {
      const CommandDef* def = FindCommand(name);
      if (!def) return;
      if (def->open == OpenMode::Special) {
        runSpecial(*def);
      } else if (def->open != OpenMode::None) {
        openCommand(*def);
      }
    });
    addAction(a);  // keys work wherever the focus is in the window
    into.insert(name.toUpper(), a);
    // Plain menu items stay out of this list, so ApplyRights does not receive them through it;
    // markAvailability enables or disables them itself.
    if (!(c.flags & PlainMenuItem)) actionList_ << a;
  }
  // The command table must hold this name without the PlainMenuItem flag, because the pointer is
  // used here and in setToolbarShown without a null test.
  toolbarItem_ = action("Action_XT_toolbar");
  toolbarItem_->setChecked(true);
}

void TfrmMain::buildMenus() {
  QHash<QString, QMenu*> menus;
  for (const QString& caption : MainMenuCaptions()) menus.insert(caption, menuBar()->addMenu(caption));
  for (const CommandDef& c : CommandTable()) {
    const QString path = QString::fromUtf8(c.menu);
    if (path.isEmpty()) continue;
    QMenu* menu = menus.value(path);
    if (!menu) {
      // For a path "A/B" the first row finds no menu, takes "A" as parent, adds submenu "B" and
      // stores it under "A/B", so later rows with that path land in the same submenu. "A" must be
      // one of the main captions.
      const QStringList parts = path.split('/');
      QMenu* parent = menus.value(parts.first());
      menu = parent->addMenu(parts.at(1));
      menus.insert(path, menu);
    }
    const QString name = QString::fromUtf8(c.action);
    QAction* a = (c.flags & PlainMenuItem) ? plainItems_.value(name.toUpper()) : action(name);
    menu->addAction(a);
  }
  // The window menu lists the open child windows after its own items.
  QMenu* windows = menus.value(MainMenuCaptions().at(8));
  // The window list is rebuilt every time the menu opens. The property marks the entries added
  // here, so the next opening removes just those and leaves the table's own items.
  connect(windows, &QMenu::aboutToShow, this, [this, windows] {
    // actions() returns the list by value, so deleting an action, which also takes it out of the
    // menu, does not disturb the loop.
    for (QAction* a : windows->actions())
      if (a->property("hisWindowList").toBool()) delete a;
    const QList<QMdiSubWindow*> subs = mdi_->subWindowList();
    if (subs.isEmpty()) return;
    // The separator carries the mark too; without it one more line would pile up at each opening.
    windows->addSeparator()->setProperty("hisWindowList", true);
    for (QMdiSubWindow* sub : subs) {
      QAction* a = windows->addAction(sub->windowTitle());
      a->setProperty("hisWindowList", true);
      connect(a, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
    }
  });
}

void TfrmMain::buildToolBar() {
  toolBar_ = addToolBar("ToolBar1");
  toolBar_->setObjectName("ToolBar1");
  toolBar_->setMovable(false);
  const char* const buttons[] = {"Action_XT_Password", "Action_XT_lock00", "-",              "Action_BR_dj0000",
                                 "Action_BR_YYJ_GET",  "Action_BR_YYJ_Cir", "-",             "Action_ZY_FP",
                                 "-",                  "Action_FY_FYREG",   "Action_FY_ZTJS", "Action_FY_CYJS",
                                 "-",                  "Action_XT_exit00",  "-"};
  for (const char* b : buttons) {
    if (QLatin1String(b) == QLatin1String("-")) {
      toolBar_->addSeparator();
    } else {
      // action() searches the non-plain commands only, so a plain menu item cannot be named in
      // this list.
      toolBar_->addAction(action(QString::fromLatin1(b)));
    }
  }
  panel1_ = new QLabel(toolBar_);
  panel1_->setObjectName("Panel1");
  toolBar_->addWidget(panel1_);
  // Stays hidden until the start checks have read the ShowToolbar value.
  toolBar_->hide();
}

void TfrmMain::showKeyHints() {
  // The keys the tool bar names are those whose command the program has:
  // settlement's F7 and F8 are named once their forms are built.
  struct Hint {
    const char* action;
    const char* text;
  };
  // The key names are fixed text, not taken from the actions' shortcuts: a key changed in the
  // command table must be changed here as well.
  static const Hint hints[] = {{"Action_BR_dj0000", "F2:入院登记"},
                               {"Action_BR_YYJ_GET", "F4:收预交金"},
                               {"Action_FY_FYREG", "F5:费用登记"},
                               {"Action_FY_ZTJS", "F7:中途结算"},
                               {"Action_FY_CYJS", "F8:出院结算"}};
  QStringList shown;
  for (const Hint& h : hints) {
    const CommandDef* c = FindCommand(QString::fromLatin1(h.action));
    if (c && commandAvailable(*c)) shown << QString::fromUtf8(h.text);
  }
  // With just the first two commands available the label reads "F2:入院登记、F4:收预交金" with two spaces
  // on either side; with none it is empty.
  panel1_->setText(shown.isEmpty() ? QString() : "  " + shown.join(QStringLiteral("、")) + "  ");
}

// ------------------------------------------------------- forms and commands

bool TfrmMain::commandAvailable(const CommandDef& c) const {
  const QString name = QString::fromUtf8(c.action);
  const QString cls = QString::fromUtf8(c.formClass);
  // An entry that opens nothing counts as available, so that it is not disabled for lack of a
  // form.
  if (c.open == OpenMode::None) return true;
  if (c.open != OpenMode::Special)
    return c.mode ? IsFormModeAvailable(cls, QString::fromUtf8(c.mode)) : IsFormRegistered(cls);
  if (name == QLatin1String("Action_XT_Password")) return bool(Services().showChangePassword);
  if (name == QLatin1String("N4")) return bool(Services().showAbout);
  if (name == QLatin1String("Action_BR_dj0000"))
    return IsFormRegistered("TfrmMZSF_SearchPerson") || IsFormRegistered("TfrmMZSF_BuyCardInfo");
  // A special command that names a form needs it registered; one without a form is carried out by
  // the window itself and is available.
  if (!cls.isEmpty()) return IsFormRegistered(cls);
  return true;
}

void TfrmMain::markAvailability() {
  for (QAction* a : actionList_) {
    const CommandDef* c = FindCommand(a->objectName());
    // Here only a property is set and the enabled state is left alone, while the plain items below
    // are switched directly.
    a->setProperty(kAvailableProperty, c && commandAvailable(*c));
  }
  for (QAction* a : plainItems_) {
    const CommandDef* c = FindCommand(a->objectName());
    a->setEnabled(c && commandAvailable(*c));
  }
  showKeyHints();
}

QMdiSubWindow* TfrmMain::activeChild() const { return mdi_->activeSubWindow(); }

QList<QWidget*> TfrmMain::childForms() const {
  QList<QWidget*> out;
  // Closing hides a subwindow at once but deletes it later from the event loop, so a closed one
  // can still be listed. The hidden test leaves it out, which closeEvent relies on when it looks
  // for forms that refused to close.
  for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder))
    if (!sub->isHidden() && sub->widget()) out << sub->widget();
  return out;
}

bool TfrmMain::IsChildOpen(const QString& name) const {
  for (QWidget* w : childForms())
    if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QWidget* TfrmMain::showChild(QWidget* form) {
  // Form and frame both delete themselves on close, so the returned pointer is good only until the
  // user closes the window.
  form->setAttribute(Qt::WA_DeleteOnClose);
  // The desk's own Alt letters win over the menu bar's (查询(&U) against 系统维护(&U)).
  KeepOwnMnemonics(form);
  // The size the desk gave itself, before the frame lays it out.
  const QSize own = form->testAttribute(Qt::WA_Resized) ? form->size() : QSize();
  // A desk made to open maximised says so by its window state.
  const bool maximised = form->windowState().testFlag(Qt::WindowMaximized);
  QMdiSubWindow* sub = mdi_->addSubWindow(form);
  sub->setAttribute(Qt::WA_DeleteOnClose);
  CloseFrameWithForm(sub, form);
  form->show();
  // The maximised state asked for by the form has to be given to the frame, since the form is now
  // a widget inside it.
  if (maximised) sub->showMaximized();
  else sub->show();
  FitChildIntoArea(sub, own);
  mdi_->setActiveSubWindow(sub);
  return form;
}

void TfrmMain::N79Click() {
  // Operator 0 passes without the right being queried.
  bool allowed = Session().OperatorId == 0;
  try {
    allowed = allowed || HasModuleRight(kReportDesignerModule);
    // The rollback ends the transaction the rights query may have opened, so none stays open while
    // the designer is in use.
    HisDb().rollback();
  } catch (const DbError& e) {
    HisDb().rollback();
    ShowDbError(QStringLiteral("报表设计"), QStringLiteral("读取权限失败!"), e.text());
    return;
  }
  if (!allowed) {
    ShowErrorBox(QStringLiteral("您没有使用报表设计的权限！"));
    return;
  }
  QWidget* form = CreateRegisteredForm(QStringLiteral("TfrmReportBuild"));
  if (!form) {
    ShowErrorBox(QStringLiteral("frmReportBuild没有注册,请在TfrmMain.FormShow中注册! "));
    return;
  }
  // The Dialog flag keeps the form a window of its own above the main window; setParent without
  // flags would embed it.
  form->setParent(this, Qt::Dialog);
  if (auto* dialog = qobject_cast<QDialog*>(form)) dialog->exec();
  delete form;
}

void TfrmMain::ChildShow(const QString& name) {
  for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder)) {
    if (!sub->isHidden() && sub->widget() && sub->widget()->objectName().compare(name, Qt::CaseInsensitive) == 0) {
      // A minimised child is restored before it is activated, so the user sees its contents and
      // not just its title bar.
      if (sub->isMinimized()) sub->showNormal();
      mdi_->setActiveSubWindow(sub);
      sub->raise();
      return;
    }
  }
  // For example "FrmBB_FORM" is created from the class "TFrmBB_FORM". The lookup above ignores
  // case, but this name is passed on exactly as given.
  QWidget* form = CreateRegisteredForm("T" + name);
  if (!form) {
    ShowErrorBox(name + "没有注册,请在TfrmMain.FormShow中注册! ");
    return;
  }
  showChild(form);
}

QWidget* TfrmMain::openForm(const CommandDef& c, const QString& mode, bool withMode) {
  const QString cls = QString::fromUtf8(c.formClass);
  const QString comp = ComponentName(cls);
  // Returns a form only when a new one was opened and is still there. An existing child brought
  // forward, an unregistered class and a dialog that has already been run all give nullptr, so
  // callers that retitle the form must test it.
  if (c.open == OpenMode::ByName) {
    ChildShow(comp);
    return nullptr;
  }
  if (c.open == OpenMode::SingleChild && IsChildOpen(comp)) {
    ChildShow(comp);
    return nullptr;
  }
  QWidget* form = CreateRegisteredForm(cls);
  if (!form) {
    ShowErrorBox(comp + "没有注册,请在TfrmMain.FormShow中注册! ");
    return nullptr;
  }
  // The mode goes in before the form is shown, so its first appearance already reflects it.
  if (withMode) SetFormMode(cls, form, mode);
  switch (c.open) {
    case OpenMode::Dialog:
      // exec() returns when the user is done, so the dialog can be deleted straight away. A form
      // that is not a QDialog is shown application-modal instead, without waiting, and deletes
      // itself on close.
      if (auto* d = qobject_cast<QDialog*>(form)) {
        d->exec();
        delete d;
        return nullptr;
      }
      form->setAttribute(Qt::WA_DeleteOnClose);
      form->setWindowModality(Qt::ApplicationModal);
      form->show();
      return form;
    case OpenMode::Window:
      // Being a child of the main window in ownership, this separate window is destroyed with it.
      form->setParent(this, Qt::Window);
      form->setAttribute(Qt::WA_DeleteOnClose);
      form->show();
      return form;
    default:
      return showChild(form);
  }
}

void TfrmMain::openCommand(const CommandDef& c, const QString& modeOverride, bool overrideMode) {
  if (c.flags & ClearCustomerDisplay) CallSendVoiceShowRequest("2", " ");
  // An override counts even when its text is empty. Without one, a null mode in the table means
  // SetFormMode is not called at all, whereas an empty string is still passed on.
  const bool withMode = overrideMode || c.mode != nullptr;
  const QString mode = overrideMode ? modeOverride : QString::fromUtf8(c.mode ? c.mode : "");
  try {
    openForm(c, mode, withMode);
  } catch (const std::exception& e) {
    // Commands flagged SilentOpenFailure drop the error; the user just sees that nothing opened.
    if (!(c.flags & SilentOpenFailure)) ShowErrorBox(QString::fromUtf8(e.what()));
  }
}

void TfrmMain::execute(const QString& name) {
  // The non-plain commands are searched first; a name found in neither map is ignored.
  QAction* a = action(name);
  if (!a) a = plainItems_.value(name.toUpper());
  if (a) a->trigger();
}

void TfrmMain::admissionStart() {
  CommandDef finder{"Action_BR_dj0000", "", "", "", "TfrmMZSF_SearchPerson", OpenMode::Dialog, "入院登记", 0};
  CommandDef card{"Action_BR_dj0000", "", "", "", "TfrmMZSF_BuyCardInfo", OpenMode::SingleChild, "住院病人购卡", 0};
  // The card form opens only when neither value is "Y". With ZY_BRRYDJSFBXZYSQ "N" and
  // ParamRYDJSFFZ "N" it is the card form; with either one "Y" it is the search form.
  if (SessionValue("ZY_BRRYDJSFBXZYSQ") == QLatin1String("Y")) {
    openCommand(finder);
  } else if (SessionValue("ParamRYDJSFFZ") != QLatin1String("Y")) {
    openCommand(card);
  } else {
    openCommand(finder);
  }
}

void TfrmMain::runSpecial(const CommandDef& c) {
  const QString name = QString::fromUtf8(c.action);
  CommandDef child = c;
  child.open = OpenMode::Child;
  if (name == QLatin1String("Action_XT_toolbar")) {
    // Qt flips a checkable action before it emits triggered, so isChecked() is already the state
    // the user wants.
    setToolbarShown(toolbarItem_->isChecked());
  } else if (name == QLatin1String("Action_XT_params")) {
    CommandDef dlg = c;
    dlg.open = OpenMode::Dialog;
    // When the form is a QDialog this returns after it is closed, so the hospital name and tool
    // bar setting read next are the edited ones.
    openCommand(dlg);
    panels_[2]->setText(Session().HospitalName);
    setToolbarShown(SessionValue("ShowToolbar") == QLatin1String("Y"));
  } else if (name == QLatin1String("Action_XT_Password")) {
    if (Services().showChangePassword) Services().showChangePassword();
  } else if (name == QLatin1String("Action_XT_lock00")) {
    Lock();
  } else if (name == QLatin1String("Action_XT_login0")) {
    Relogin();
  } else if (name == QLatin1String("Action_XT_exit00")) {
    // Goes through closeEvent, so the command asks the same question as the window's close button.
    close();
  } else if (name == QLatin1String("Action_BR_dj0000")) {
    admissionStart();
  } else if (name == QLatin1String("Action_FY_ZYBRTFSH")) {
    // Only "N" bars the form; an empty value opens it.
    if (SessionValue("ParamCXJSSFSPYCXJSFKCL") != QLatin1String("N")) {
      openCommand(child);
    } else {
      ShowCaptionedBox("错误", "该菜单只有在参数ZY_CXJSSFSPYCXJSFKCL=Y的情况才能使用！", BoxWarning);
    }
  } else if (name == QLatin1String("Action_ZH_QXJK")) {
    // The cancel is the form's mode word, not its caption.
    if (QWidget* form = openForm(child, QString::fromUtf8(child.mode), true)) {
      form->setWindowTitle("取消住院收费员缴款");
      if (auto* b = form->findChild<QAbstractButton*>("BtnExit")) b->setText("取消");
    }
  } else if (name == QLatin1String("act_TJ_AllSfyJkTj") || name == QLatin1String("Action_TJ_SFYJKTJ")) {
    if (QWidget* form = openForm(child, {}, false)) {
      form->setWindowTitle(QString::fromUtf8(c.caption));
      // openForm was told to leave the mode alone: here it is set after the form has been shown
      // and titled.
      SetFormMode(QString::fromUtf8(c.formClass), form, QString::fromUtf8(c.mode));
    }
  } else if (name == QLatin1String("Action_TJ_WQRBGXM")) {
    QAction* correction = action("Action_FY_TF");
    // The mode passes on the present state of another command: "1" while Action_FY_TF is enabled,
    // "0" when it is disabled or absent.
    openCommand(child, correction && correction->isEnabled() ? "1" : "0", true);
  } else if (name == QLatin1String("N6")) {
    mdi_->tileSubWindows();
  } else if (name == QLatin1String("N59")) {
    mdi_->cascadeSubWindows();
  } else if (name == QLatin1String("N85")) {
    closeAllChildren();
  } else if (name == QLatin1String("N56")) {
    bool started = false;
    for (const char* program : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"}) {
      const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
      // The first program both found and started wins; one that is found but fails to start lets
      // the next be tried.
      if (!path.isEmpty() && QProcess::startDetached(path, {})) {
        started = true;
        break;
      }
    }
    if (!started) ShowInfoBox("本机没有安装计算器程序！");
  } else if (name == QLatin1String("N4")) {
    if (Services().showAbout) Services().showAbout();
  }
}

void TfrmMain::closeAllChildren() {
  QList<QMdiSubWindow*> subs = mdi_->subWindowList(QMdiArea::CreationOrder);
  // Newest first, over a copy of the list, so closing a window does not shift the indexes. A form
  // may refuse, so callers that need an empty area must check childForms() afterwards.
  for (int i = subs.size() - 1; i >= 0; --i) subs.at(i)->close();
}

// ------------------------------------------------------------ appearance

void TfrmMain::setBackground(const QPixmap& pic) {
  // The picture is kept because FormShow applies it again at its end; ApplyRights may have
  // replaced it through its callback by then.
  background_ = pic;
  mdi_->setBackground(QBrush(background_));
}

void TfrmMain::setToolbarShown(bool shown) {
  toolBar_->setVisible(shown);
  // setChecked() does not emit triggered, so matching the menu tick does not run the command
  // again.
  toolbarItem_->setChecked(shown);
}

void TfrmMain::clockTick(const QDateTime& now) {
  Session().CurrentDateTime = now;
  const QDate d = now.date();
  // Month and day are not padded, the time is: 5 March 2024 at five past eight shows as "2024年3月5日
  // 08:05:00".
  panels_[4]->setText(QString("%1年%2月%3日 %4").arg(d.year()).arg(d.month()).arg(d.day()).arg(now.toString("HH:mm:ss")));
}

QString TfrmMain::NthField(const QString& text, const QString& sep, int n) {
  // The login's field rule, on the trimmed text.
  return his::NthField(text.trimmed(), sep, n);
}

bool TfrmMain::IsNumeric(const QString& text) {
  bool ok = false;
  text.trimmed().toDouble(&ok);
  return ok;
}

// ------------------------------------------------------- rights and checks

void TfrmMain::applyRights() {
  // Availability is marked before ApplyRights receives the actions, so the property is in place
  // when it works on them.
  markAvailability();
  RightsTarget t;
  t.actions = actionList_;
  t.menuBar = menuBar();
  t.toolBars = {toolBar_};
  t.setBackground = [this](const QPixmap& p) { setBackground(p); };
  t.onTemplateReport = [](int tag) {
    // The service is looked up at the click, not now, so one installed after the rights were
    // applied is still used.
    if (Services().showTemplateReport) Services().showTemplateReport(tag);
  };
  t.onIntegratedReport = [this] { ChildShow("FrmBB_FORM"); };
  auto dialog = [](const QString& cls) {
    QWidget* w = CreateRegisteredForm(cls);
    if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
    // Reached for every case: after exec() returns, for a form that is no QDialog, and for
    // nullptr, where delete does nothing.
    delete w;
  };
  t.onMessages = [dialog] { dialog("TFrmXT_Message"); };
  t.onSkin = [dialog] { dialog("TfrmSetSkin"); };
  t.onDbSwitch = [dialog](int) { dialog("TFrmZSKYCXKQH"); };
  t.onPublicModule = [](const QString& n) { RunPublicModule(n); };
  t.handlerAvailable = [](const QString& what) {
    if (what == QLatin1String("IntegratedReport")) return IsFormRegistered("TFrmBB_FORM");
    if (what == QLatin1String("Messages")) return IsFormRegistered("TFrmXT_Message");
    if (what == QLatin1String("Skin")) return IsFormRegistered("TfrmSetSkin");
    // A name not listed above is taken to have its handler.
    return true;
  };
  ApplyRights(t);
}

void TfrmMain::refreshRights(bool thirdLevelToo) {
  applyRights();
  for (QAction* top : menuBar()->actions()) {
    if (!top->menu()) continue;
    for (QAction* item : top->menu()->actions()) {
      // What the rights left disabled is hidden rather than greyed. Menus and tool bar share the
      // QAction objects, so visibility set here shows in both.
      item->setVisible(item->isEnabled());
      // With thirdLevelToo false, entries inside submenus keep the visibility they had.
      if (thirdLevelToo && item->menu())
        for (QAction* sub : item->menu()->actions()) sub->setVisible(sub->isEnabled());
    }
  }
  // Separators stay, and so does the key hint label: addWidget wraps it in an action of its own,
  // which is recognised through its widget.
  for (QAction* a : toolBar_->actions())
    if (!a->isSeparator() && a->objectName() != QLatin1String("Panel1") &&
        !qobject_cast<QLabel*>(toolBar_->widgetForAction(a)))
      a->setVisible(a->isEnabled());
}

bool TfrmMain::RunStartChecks() {
  SessionState& s = Session();
  // 1. The resolution, once the window's background is in place.
  if (backgroundSet_) {
    // backgroundSet_ becomes true at the end of FormShow, so the first run skips this notice and
    // only the runs after a re-login or lock can show it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen && (screen->size().width() != 800 || screen->size().height() != 600))
      ShowCaptionedBox("分辨率设置不合适", "请调整您的电脑的显示的分辨率为800*600,以得到最佳的显示效果!", BoxPlain);
  }
  // 2. The schema's integrity triggers.
  QString sql;
  int enabled = 0;
  try {
    // On a database error enabled stays 0, which is below 6, so a check that cannot be made ends
    // the program just like a failed one.
    enabled = CountEnabledRequiredTriggers(HisDb(), &sql);
  } catch (const DbError& e) {
    if (sql.isEmpty()) sql = e.sql();
  }
  if (enabled < 6) {
    ShowMessageDialog("数据库不完整", "您所用的数据库是非法的,本系统将自动关闭,请与系统管理员联系!",
                      sql + "的记录数少于要求的数目!");
    EndProgram();
    return false;
  }
  // 3. The server's time.
  try {
    s.CurrentDateTime = HisDb().serverNow();
  } catch (const DbError&) {
    // Without the server's time the workstation clock stands in, so the date text below still has
    // a value.
    s.CurrentDateTime = QDateTime::currentDateTime();
  }
  // 4-5. Parameters and the login department's hospital.
  // A set that failed to load is never used: the session ends instead.
  try {
    LoadSystemParams();
  } catch (const std::exception& e) {
    ShowErrorBox("系统参数装载失败，系统将关闭！\n" + QString::fromUtf8(e.what()));
    EndProgram();
    return false;
  }
  if (!CallCheckLoginDeptHospital()) {
    EndProgram();
    return false;
  }
  // 6. Defaults after the parameters.
  {
    SystemParamValues& p = Params();
    // The page fields fall back to their Param counterparts only when blank; a value already
    // present is kept.
    if (p.PageWidth.trimmed().isEmpty()) p.PageWidth = QString::number(p.ParamPageWidth);
    if (p.PageHeight.trimmed().isEmpty()) p.PageHeight = QString::number(p.ParamPageHeigh);
    if (p.PageOrientation.trimmed().isEmpty()) p.PageOrientation = p.ParamPageDirect;
    static const QStringList kinds{"编码", "名称", "拼音码", "五笔码"};
    // The position in the list is the code: "拼音码" gives 2. Unknown text gives -1 and leaves the
    // present kind as it is.
    const int kind = kinds.indexOf(p.LookupCodeKindText);
    if (kind >= 0) p.LookupCodeKind = kind;
    p.LookupMatchMode = LookupMatchModeOf(p.LookupMatchModeText);
  }
  // 7. Status bar.
  panels_[0]->setText(s.OperatorName);
  panels_[1]->setText(s.DeptName);
  panels_[2]->setText(s.HospitalShortName);
  const QDate today = s.CurrentDateTime.date();
  s.TodayText = QString("%1年%2月%3日").arg(today.year()).arg(today.month()).arg(today.day());
  // 9. Tool bar.
  setToolbarShown(SessionValue("ShowToolbar") == QLatin1String("Y"));
  // 10-12. Printer, invoicing system, caption.
  s.DefaultPrinterName = WorkstationDefaultPrinterName();
  // A failing disconnect is ignored, so the invoicing system cannot stop the start.
  try {
    if (Services().invoicingDisconnect) Services().invoicingDisconnect();
  } catch (...) {
  }
  // The caption is built anew from the title on each run, so repeated log-ins do not append the
  // status text twice.
  QString caption = AppTitle();
  if (SessionValue("ParamSFQYCZPJKPJK") == QLatin1String("Y") && SessionValue("InvoicingSystemOn") == QLatin1String("Y") &&
      Services().invoicingStatusText)
    caption += Services().invoicingStatusText(0);
  setWindowTitle(caption);
  return true;
}

void TfrmMain::FormShow() {
  SessionState& s = Session();
  for (const QString& dir : {s.YBExchangeDir, s.NHExchangeDir}) {
    // An empty path must be skipped: QDir would take it as the current directory and the files
    // would be removed there.
    if (dir.trimmed().isEmpty()) continue;
    QFile::remove(QDir(dir).filePath("reply.txt"));
    QFile::remove(QDir(dir).filePath("request.txt"));
  }
  // A check that ends the program ends it when this handler is done: the
  // steps after it (the expiry of lapsed guarantees among them) still run.
  RunStartChecks();
  try {
    refreshRights(true);
  } catch (const DbError& e) {
    ShowDbError("数据库错误", "读取操作员权限失败！", e.text());
  }

  QString minutes;
  try {
    // A failed read, an empty setting and an empty field all end as "-1". An empty setting first
    // becomes a string of commas, whose picked field is empty and so turns into "-1" two lines on.
    minutes = ReadAutoLockSetting(HisDb());
  } catch (const DbError&) {
    minutes = "-1";
  }
  if (minutes.trimmed().isEmpty()) minutes = ",,,,,,,,,,,";
  minutes = NthField(minutes, ",", 5);
  if (minutes.trimmed().isEmpty()) minutes = "-1";
  s.AutoLockMinutes = minutes;
  idle_->setAutoLockMinutes(minutes);
  // The hook is needed only for a whole number above 0. "-1" fails the comparison, and "1.5"
  // passes IsNumeric but toInt() gives 0, so neither installs it.
  if (IsNumeric(minutes) && minutes.trimmed().toInt() > 0) idle_->installHook();

  // Asked only while the program goes on: once it is ending, no answer changes that.
  if (!TerminateRequested() && (s.YBExchangeDir.trimmed().isEmpty() || !QDir(s.YBExchangeDir).exists())) {
    if (!AskYesNo("您的电脑未正确设置医保接口文件的路径,系统将不能使用医保接口,是否继续吗?", "医保未设置"))
      EndProgram();
  }
  try {
    TransactionGuard tx(HisDb());
    ExpireLapsedGuarantees(HisDb());
    // Reached only if the expiry ran through; a DbError skips the commit and is reported, and the
    // window still opens.
    tx.commit();
  } catch (const DbError& e) {
    ShowDbError("数据库错误", "担保到期处理失败！", e.text());
  }
  setBackground(background_);
  backgroundSet_ = true;
}

void TfrmMain::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (shownOnce_) return;
  // Show events can come again, also from the nested loops of the message boxes in FormShow, so
  // the flag is set before the call.
  shownOnce_ = true;
  FormShow();
}

bool TfrmMain::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    panels_[3]->setText(static_cast<QStatusTipEvent*>(e)->tip());
    // Handled here, the tip does not reach QMainWindow, which would show it as a temporary status
    // bar message over the panels.
    return true;
  }
  return QMainWindow::event(e);
}

// -------------------------------------------------- re-login, lock, exit

void TfrmMain::Relogin() {
  // The windows go before the dialog appears, so the next operator never sees the previous one's
  // work.
  closeAllChildren();
  ShowLogout(1);
  // Start checks and rights are renewed only for a completed log-in while the program is not
  // ending.
  if (TerminateRequested() || !Session().LoginOK) return;
  if (!RunStartChecks()) return;
  refreshRights(false);
}

void TfrmMain::Lock() {
  const int previousOperator = Session().OperatorId;
  const int previousDept = Session().DeptId;
  bool switched = false;
  // When the lock turns into a log-out, the locked operator's windows close
  // before anyone else logs in.
  ShowLogout(0, [this] { closeAllChildren(); }, &switched);
  if (TerminateRequested() || !Session().LoginOK) return;
  // The same operator back in the same department keeps the open windows. Operator 7 returning
  // with department 4 instead of 3 goes on below, as does a lock that became a log-out, even if
  // both numbers match.
  if (!switched && Session().OperatorId == previousOperator && Session().DeptId == previousDept) return;
  closeAllChildren();
  if (!RunStartChecks()) return;
  refreshRights(false);
}

void TfrmMain::closeEvent(QCloseEvent* e) {
  // Once the end has been requested or the exit is under way, nothing is asked and a form's
  // refusal no longer holds the program.
  if (!exiting_ && !TerminateRequested()) {
    if (!AskYesNo("确定要退出系统吗?", "退出确认")) {
      e->ignore();
      return;
    }
    // Each working form ends its own work first; one that refuses keeps the program open.
    closeAllChildren();
    if (!childForms().isEmpty()) {
      e->ignore();
      return;
    }
    try {
      // Drops whatever a form left uncommitted before the exit stamp is written on the same
      // connection; a failure here must not block the exit.
      HisDb().rollback();
    } catch (...) {
    }
    const QString dir = Session().YBExchangeDir;
    if (!dir.trimmed().isEmpty()) {
      QFile::remove(QDir(dir).filePath("reply.txt"));
      QFile::remove(QDir(dir).filePath("request.txt"));
    }
  }
  exiting_ = true;
  // For a requested end this is the first closing of the children, as the block above was skipped.
  closeAllChildren();
  // The windows of their own the desks left open (print previews) end with
  // the program: open, they would keep it running without its main window.
  for (QWidget* other : QApplication::topLevelWidgets())
    if (other != this && other->isVisible() && !other->isModal()) other->close();
  try {
    // Must come before the disconnect below. If it fails, termination is requested and the exit
    // goes on.
    WriteExitStamp();
  } catch (...) {
    RequestTerminate();
  }
  try {
    if (Services().invoicingDisconnect) Services().invoicingDisconnect();
  } catch (...) {
  }
  // The session ends: whatever the exit stamp left uncommitted goes with the connection.
  if (frmDB) frmDB->DBHis.disconnect();
  e->accept();
}

TfrmMain* CreateAndShowMainWindow() {
  auto* w = new TfrmMain;
  w->setAttribute(Qt::WA_DeleteOnClose);
  // The timers start before the window is shown because showing it runs FormShow, whose message
  // boxes may wait for the user while the clock should go on.
  w->startTimers();
  w->showMaximized();
  // The start checks have already run by now, so the program may be ending. The window deletes
  // itself on close, and the pointer must not be used after that.
  return w;
}

}  // namespace his
