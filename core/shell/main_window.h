#pragma once
// The main window: the MDI frame whose menus and tool bar dispatch every
// command of the program, its start checks, the re-login and lock, the idle
// lock and clock, and the exit that ends the session.

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <functional>

#include "core/rights/command_table.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace his {

class IdleLock;

class TfrmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // The start checks; false when the program is to end.
  bool RunStartChecks();
  // True when an open MDI child bears that component name (any case).
  bool IsChildOpen(const QString& name) const;
  // Brings the child of that component name to the front, or creates it from "T" + name.
  void ChildShow(const QString& name);
  // Runs a command by its action (or plain item) name, as its menu item would.
  void execute(const QString& name);
  // The log-out command and the lock command.
  void Relogin();
  void Lock();
  // Applies the rights and the visibility of menus and tool bar.
  void refreshRights(bool thirdLevelToo);
  // The report designer, modal (no menu item: Ctrl+Shift+F12), for an
  // operator holding its module right (operator 0 holds every right).
  void N79Click();

  QAction* action(const QString& name) const { return actions_.value(name.toUpper(), nullptr); }
  QList<QAction*> ActionListMenu() const { return actionList_; }
  QMdiArea* mdiArea() const { return mdi_; }
  QMdiSubWindow* activeChild() const;
  QList<QWidget*> childForms() const;
  QLabel* statusPanel(int i) const { return panels_.value(i); }
  QToolBar* toolBar() const { return toolBar_; }
  IdleLock* idleLock() const { return idle_; }
  const QPixmap& backgroundBitmap() const { return background_; }

  // Starts the one-second clock and idle-lock timers (the program does;
  // tests drive clockTick and the idle lock's ticks themselves).
  void startTimers();
  // The clock tick (Timer1); now is injectable for tests.
  void clockTick(const QDateTime& now);
  // The session's time source of the clock (the workstation's clock by default).
  std::function<QDateTime()> clock;

  // NthField and IsNumeric of the idle-lock setting.
  static QString NthField(const QString& text, const QString& sep, int n);
  static bool IsNumeric(const QString& text);

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool event(QEvent* e) override;

 private:
  void FormShow();
  void buildActions();
  void buildMenus();
  void buildToolBar();
  bool commandAvailable(const CommandDef& c) const;
  void markAvailability();
  void showKeyHints();
  void openCommand(const CommandDef& c, const QString& modeOverride = QString(), bool overrideMode = false);
  QWidget* openForm(const CommandDef& c, const QString& mode, bool withMode);
  QWidget* showChild(QWidget* form);
  void runSpecial(const CommandDef& c);
  void admissionStart();
  void closeAllChildren();
  void setBackground(const QPixmap& pic);
  void setToolbarShown(bool shown);
  void applyRights();

  QMdiArea* mdi_ = nullptr;
  QToolBar* toolBar_ = nullptr;
  QLabel* panel1_ = nullptr;
  QList<QLabel*> panels_;
  QHash<QString, QAction*> actions_;  // by upper-cased name
  QList<QAction*> actionList_;
  QHash<QString, QAction*> plainItems_;
  QAction* toolbarItem_ = nullptr;  // m_XT_toolbar
  IdleLock* idle_ = nullptr;
  QPixmap background_;
  bool shownOnce_ = false;
  bool backgroundSet_ = false;
  bool exiting_ = false;
};

// The main window of the process, or nullptr.
extern TfrmMain* frmMain;

// Creates the main window and shows it maximised; the run routine calls it
// after a successful login and then runs the message loop.
TfrmMain* CreateAndShowMainWindow();

}  // namespace his
