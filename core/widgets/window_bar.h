#pragma once
// The bar of tabs along the bottom of the main window: one tab per open
// working window (MDI children and the windows of plug-in modules). A child
// window's tab belongs to that window, so two windows of one form (two
// charge finders) have a tab each, and shows its caption as it changes. A click
// brings the window to the front, the active window's tab stays selected and
// the right-click item "关闭" closes a window. A 200 ms timer keeps the tabs
// in step with the windows.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "core/devices/plugin_manager.h"

class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabBar;

namespace his {

// Tabs are named after their window with this suffix.
inline const QString WindowBarTabSuffix = QStringLiteral("_XTBST");

class WindowBar : public QWidget {
  Q_OBJECT
 public:
  explicit WindowBar(QMdiArea* area, QWidget* parent = nullptr);

  QTabBar* tabs() const { return tabs_; }
  // The window name of each tab, in order.
  QStringList tabWindowNames() const;
  QString currentWindowName() const;
  // The MDI child of a tab; nullptr for a plug-in window's tab.
  QMdiSubWindow* tabWindow(int index) const;
  // The name a window is known by: its widget's object name.
  static QString windowName(QMdiSubWindow* sub);

  void AddOrSelectWindowTab(const Tlistdata& entry, bool select);
  // One tick of the timer.
  void WindowBarTimer();
  // A click on a tab: its window comes to the front.
  void WindowBarChange(int index);
  // A press at a point of the bar: remembers the window of the tab there.
  void WindowBarMouseDown(const QPoint& pos);
  void WindowBarCloseClick();
  // Keeps the active window's tab selected.
  void MainFormPaint();
  const QString& clickedWindowName() const { return clicked_; }
  QMenu* popupMenu() const { return menu_; }

 private:
  int findTab(const QString& name, Qt::CaseSensitivity cs) const;
  int findChildTab(const QMdiSubWindow* sub) const;
  void addChildTab(QMdiSubWindow* sub);
  QList<QMdiSubWindow*> openChildren() const;

  QPointer<QMdiArea> area_;
  QTabBar* tabs_ = nullptr;
  QTimer timer_;
  QMenu* menu_ = nullptr;
  QIcon icon_;
  QString clicked_;
  // Per tab, in tab order: the child window, or null for a plug-in window.
  struct TabWindow {
    bool child = false;
    QPointer<QMdiSubWindow> sub;
  };
  QList<TabWindow> tabWindows_;
  QPointer<QMdiSubWindow> clickedSub_;
  bool clickedChild_ = false;
};

// Builds the bar at the bottom of the main window unless Login.INI [other]
// SFXSGJL is "N"; nullptr then.
WindowBar* CreateWindowBar(QMainWindow* mainWindow, QMdiArea* area);

}  // namespace his
