/*
 * Keeps a strip of tabs in step with the open windows by comparing the two again and again.
 * WindowBarTimer drops the tabs of windows that are gone and adds the missing ones, then
 * MainFormPaint selects the active child's tab. tabs_ and tabWindows_ are parallel lists, so
 * whatever adds or removes a tab must change both at the same index. Child tabs are matched by
 * window pointer, plug-in tabs by the name in their tab data. A right click is stored by
 * WindowBarMouseDown before WindowBarCloseClick acts on it.
 */
#include "core/widgets/window_bar.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"

namespace his {

WindowBar::WindowBar(QMdiArea* area, QWidget* parent) : QWidget(parent), area_(area) {
  setObjectName("WindowBar");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName("WindowBarTabs");
  tabs_->setDrawBase(false);
  tabs_->setExpanding(false);
  tabs_->setUsesScrollButtons(true);
  tabs_->setFont(QFont("宋体", 9));
  tabs_->setContextMenuPolicy(Qt::CustomContextMenu);
  layout->addWidget(tabs_);
  layout->addStretch(1);
  setFixedHeight(23 + 4);

  // Without the picture icon_ stays null, and the tabs are added with their caption alone.
  const QString iconFile = programFile("任务栏图标.bmp");
  if (QFileInfo::exists(iconFile)) icon_ = QIcon(iconFile);

  menu_ = new QMenu(this);
  QAction* close = menu_->addAction("关闭");
  connect(close, &QAction::triggered, this, [this] { WindowBarCloseClick(); });

  // Only the operator's click moves the windows; the bar's own selection of
  // the active window's tab must not.
  connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) { WindowBarChange(index); });
  // popup() returns at once, so the tab pressed is stored first and the menu item works from that
  // record; a press beside the tabs opens no menu.
  connect(tabs_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    WindowBarMouseDown(pos);
    if (!clicked_.isEmpty()) menu_->popup(tabs_->mapToGlobal(pos));
  });
  if (area_) {
    connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
      // Tabs first, then the selection: a window just opened has no tab to select until
      // WindowBarTimer has added it.
      WindowBarTimer();
      MainFormPaint();
    });
  }
  connect(&timer_, &QTimer::timeout, this, [this] {
    WindowBarTimer();
    MainFormPaint();
  });
  timer_.start(200);
}

QString WindowBar::windowName(QMdiSubWindow* sub) {
  if (!sub) return {};
  if (sub->widget() && !sub->widget()->objectName().isEmpty()) return sub->widget()->objectName();
  return sub->objectName();
}

// Creation order keeps the tabs in place when another window is activated. isHidden() is asked,
// not isVisible(), so children still count as open while the main window itself is hidden.
QList<QMdiSubWindow*> WindowBar::openChildren() const {
  QList<QMdiSubWindow*> out;
  if (!area_) return out;
  // A closed child waits for its deletion hidden; it is no longer open.
  for (QMdiSubWindow* sub : area_->subWindowList(QMdiArea::CreationOrder))
    if (!sub->isHidden()) out << sub;
  return out;
}

QStringList WindowBar::tabWindowNames() const {
  QStringList out;
  for (int i = 0; i < tabs_->count(); ++i) out << tabs_->tabData(i).toString().remove(WindowBarTabSuffix);
  return out;
}

QString WindowBar::currentWindowName() const {
  const int i = tabs_->currentIndex();
  return i < 0 ? QString() : tabs_->tabData(i).toString().remove(WindowBarTabSuffix);
}

QMdiSubWindow* WindowBar::tabWindow(int index) const {
  return index >= 0 && index < tabWindows_.size() ? tabWindows_.at(index).sub.data() : nullptr;
}

int WindowBar::findTab(const QString& name, Qt::CaseSensitivity cs) const {
  for (int i = 0; i < tabs_->count(); ++i)
    if (tabs_->tabData(i).toString().remove(WindowBarTabSuffix).compare(name, cs) == 0) return i;
  return -1;
}

int WindowBar::findChildTab(const QMdiSubWindow* sub) const {
  for (int i = 0; i < tabWindows_.size(); ++i)
    if (tabWindows_.at(i).child && tabWindows_.at(i).sub == sub) return i;
  return -1;
}

// With select it picks the first tab of that name, ignoring case, and adds nothing when there is
// none; without select the entry becomes a new tab that has no child window.
void WindowBar::AddOrSelectWindowTab(const Tlistdata& entry, bool select) {
  if (select) {
    const int i = findTab(entry.name, Qt::CaseInsensitive);
    if (i >= 0) tabs_->setCurrentIndex(i);
    return;
  }
  tabWindows_.append({false, nullptr});
  const int i = icon_.isNull() ? tabs_->addTab(entry.caption) : tabs_->addTab(icon_, entry.caption);
  tabs_->setTabData(i, entry.name + WindowBarTabSuffix);
  tabs_->setCurrentIndex(i);
}

void WindowBar::addChildTab(QMdiSubWindow* sub) {
  // Appended at the end as addTab does, so index i means the same window in both lists.
  tabWindows_.append({true, sub});
  const QString caption = sub->windowTitle();
  const int i = icon_.isNull() ? tabs_->addTab(caption) : tabs_->addTab(icon_, caption);
  tabs_->setTabData(i, windowName(sub) + WindowBarTabSuffix);
  tabs_->setCurrentIndex(i);
}

void WindowBar::WindowBarTimer() {
  const TListDataArray plugins = PluginManager().CollectPluginForms();
  const QList<QMdiSubWindow*> children = openChildren();

  // Backwards, so a removal does not shift the tabs still to be checked: when tab 1 goes, the old
  // tab 2 takes its place but has been seen already.
  for (int i = tabs_->count() - 1; i >= 0; --i) {
    const TabWindow& t = tabWindows_.value(i);
    bool open = false;
    if (t.child) {
      // The QPointer is null once the window is deleted, and a closed one still awaiting deletion
      // is missing from children; both lose their tab.
      open = t.sub && children.contains(t.sub.data());
      // The tab shows the window's caption as the command or the form sets it.
      if (open && tabs_->tabText(i) != t.sub->windowTitle()) tabs_->setTabText(i, t.sub->windowTitle());
    } else {
      const QString name = tabs_->tabData(i).toString().remove(WindowBarTabSuffix);
      for (const Tlistdata& p : plugins)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) open = true;
    }
    if (!open) {
      tabs_->removeTab(i);
      if (i < tabWindows_.size()) tabWindows_.removeAt(i);
    }
  }
  for (QMdiSubWindow* sub : children)
    if (findChildTab(sub) < 0) addChildTab(sub);
  for (const Tlistdata& p : plugins) {
    // Child tabs are passed over, so a child window bearing a plug-in's name does not keep that
    // plug-in from getting its tab.
    bool shown = false;
    for (int i = 0; i < tabs_->count(); ++i)
      if (!tabWindows_.value(i).child &&
          tabs_->tabData(i).toString().remove(WindowBarTabSuffix).compare(p.name, Qt::CaseInsensitive) == 0)
        shown = true;
    if (!shown) AddOrSelectWindowTab(p, false);
  }
}

void WindowBar::WindowBarChange(int index) {
  if (index < 0 || index >= tabs_->count()) return;
  if (tabWindows_.value(index).child) {
    QMdiSubWindow* sub = tabWindows_.at(index).sub;
    if (sub && openChildren().contains(sub)) {
      // Restored only when minimized, as showNormal() would also take a maximized window out of
      // that state.
      if (sub->isMinimized()) sub->showNormal();
      area_->setActiveSubWindow(sub);
    }
    return;
  }
  PluginManager().OperatePluginForm(tabs_->tabData(index).toString().remove(WindowBarTabSuffix), 1);
}

void WindowBar::WindowBarMouseDown(const QPoint& pos) {
  // Cleared before the lookup, so a press beside the tabs leaves nothing for a later close to act
  // on.
  clicked_.clear();
  clickedSub_.clear();
  clickedChild_ = false;
  const int i = tabs_->tabAt(pos);
  if (i < 0) return;
  clicked_ = tabs_->tabData(i).toString().remove(WindowBarTabSuffix);
  clickedChild_ = tabWindows_.value(i).child;
  clickedSub_ = tabWindows_.value(i).sub;
}

void WindowBar::WindowBarCloseClick() {
  if (clicked_.isEmpty()) return;
  if (clickedChild_) {
    // The window of the tab pressed, not another of the same form.
    if (clickedSub_ && openChildren().contains(clickedSub_.data())) clickedSub_->close();
  } else {
    for (const Tlistdata& p : PluginManager().CollectPluginForms()) {
      if (p.name.compare(clicked_, Qt::CaseInsensitive) == 0) {
        PluginManager().OperatePluginForm(p.name, 2);
        break;
      }
    }
  }
  // Updates the tabs at once instead of at the next tick. A child that refuses to close is not
  // hidden and so keeps its tab.
  WindowBarTimer();
}

void WindowBar::MainFormPaint() {
  if (!area_) return;
  QMdiSubWindow* active = area_->activeSubWindow();
  if (!active || openChildren().isEmpty()) return;
  const int i = findChildTab(active);
  if (i >= 0) tabs_->setCurrentIndex(i);
}

WindowBar* CreateWindowBar(QMainWindow* mainWindow, QMdiArea* area) {
  const IniFile ini(programFile("Login.INI"));
  // Blanks and case do not matter, so " n " switches the bar off too; a missing entry leaves it
  // on.
  if (ini.value("other", "SFXSGJL").trimmed().toUpper() == "N") return nullptr;
  auto* holder = new QToolBar("窗口栏", mainWindow);
  holder->setObjectName("WindowBarHolder");
  holder->setMovable(false);
  holder->setFloatable(false);
  // Keeps the toolbar out of the main window's context menu, where it could be switched off.
  holder->toggleViewAction()->setVisible(false);
  auto* bar = new WindowBar(area, holder);
  holder->addWidget(bar);
  bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  mainWindow->addToolBar(Qt::BottomToolBarArea, holder);
  return bar;
}

}  // namespace his
