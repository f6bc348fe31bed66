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

  const QString iconFile = programFile("任务栏图标.bmp");
  if (QFileInfo::exists(iconFile)) icon_ = QIcon(iconFile);

  menu_ = new QMenu(this);
  QAction* close = menu_->addAction("关闭");
  connect(close, &QAction::triggered, this, [this] { WindowBarCloseClick(); });

  // Only the operator's click moves the windows; the bar's own selection of
  // the active window's tab must not.
  connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) { WindowBarChange(index); });
  connect(tabs_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    WindowBarMouseDown(pos);
    if (!clicked_.isEmpty()) menu_->popup(tabs_->mapToGlobal(pos));
  });
  if (area_) {
    connect(area_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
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

int WindowBar::findTab(const QString& name, Qt::CaseSensitivity cs) const {
  for (int i = 0; i < tabs_->count(); ++i)
    if (tabs_->tabData(i).toString().remove(WindowBarTabSuffix).compare(name, cs) == 0) return i;
  return -1;
}

void WindowBar::AddOrSelectWindowTab(const Tlistdata& entry, bool select) {
  if (select) {
    const int i = findTab(entry.name, Qt::CaseInsensitive);
    if (i >= 0) tabs_->setCurrentIndex(i);
    return;
  }
  const int i = icon_.isNull() ? tabs_->addTab(entry.caption) : tabs_->addTab(icon_, entry.caption);
  tabs_->setTabData(i, entry.name + WindowBarTabSuffix);
  tabs_->setCurrentIndex(i);
}

void WindowBar::WindowBarTimer() {
  const TListDataArray plugins = PluginManager().CollectPluginForms();
  const QList<QMdiSubWindow*> children = openChildren();
  QStringList childNames;
  for (QMdiSubWindow* sub : children) childNames << windowName(sub);

  for (int i = tabs_->count() - 1; i >= 0; --i) {
    const QString name = tabs_->tabData(i).toString().remove(WindowBarTabSuffix);
    bool open = false;
    for (const QString& c : childNames)
      if (c.toUpper() == name.toUpper()) open = true;
    for (const Tlistdata& p : plugins)
      if (p.name.compare(name, Qt::CaseInsensitive) == 0) open = true;
    if (!open) tabs_->removeTab(i);
  }
  for (int k = 0; k < children.size(); ++k)
    if (findTab(childNames[k], Qt::CaseInsensitive) < 0)
      AddOrSelectWindowTab({childNames[k], children[k]->windowTitle()}, false);
  for (const Tlistdata& p : plugins)
    if (findTab(p.name, Qt::CaseInsensitive) < 0) AddOrSelectWindowTab(p, false);
}

void WindowBar::WindowBarChange(int index) {
  if (index < 0 || index >= tabs_->count()) return;
  const QString name = tabs_->tabData(index).toString().remove(WindowBarTabSuffix);
  for (QMdiSubWindow* sub : openChildren()) {
    if (windowName(sub).compare(name, Qt::CaseInsensitive) == 0) {
      if (sub->isMinimized()) sub->showNormal();
      area_->setActiveSubWindow(sub);
      return;
    }
  }
  PluginManager().OperatePluginForm(name, 1);
}

void WindowBar::WindowBarMouseDown(const QPoint& pos) {
  clicked_.clear();
  const int i = tabs_->tabAt(pos);
  if (i >= 0) clicked_ = tabs_->tabData(i).toString().remove(WindowBarTabSuffix);
}

void WindowBar::WindowBarCloseClick() {
  if (clicked_.isEmpty()) return;
  const QList<QMdiSubWindow*> children = openChildren();
  for (int i = children.size() - 1; i >= 0; --i) {
    if (windowName(children[i]).toUpper() == clicked_.toUpper()) {
      children[i]->close();
      break;
    }
  }
  for (const Tlistdata& p : PluginManager().CollectPluginForms()) {
    if (p.name.compare(clicked_, Qt::CaseInsensitive) == 0) {
      PluginManager().OperatePluginForm(p.name, 2);
      break;
    }
  }
  WindowBarTimer();
}

void WindowBar::MainFormPaint() {
  if (!area_) return;
  QMdiSubWindow* active = area_->activeSubWindow();
  if (!active || openChildren().isEmpty()) return;
  AddOrSelectWindowTab({windowName(active), active->windowTitle()}, true);
}

WindowBar* CreateWindowBar(QMainWindow* mainWindow, QMdiArea* area) {
  const IniFile ini(programFile("Login.INI"));
  if (ini.value("other", "SFXSGJL").trimmed().toUpper() == "N") return nullptr;
  auto* holder = new QToolBar("窗口栏", mainWindow);
  holder->setObjectName("WindowBarHolder");
  holder->setMovable(false);
  holder->setFloatable(false);
  holder->toggleViewAction()->setVisible(false);
  auto* bar = new WindowBar(area, holder);
  holder->addWidget(bar);
  bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  mainWindow->addToolBar(Qt::BottomToolBarArea, holder);
  return bar;
}

}  // namespace his
