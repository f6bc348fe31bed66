// The window bar follows the MDI children: one tab each, the active one
// selected, closed ones gone; the plug-in manager adds nothing unless a
// module is loaded.
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/devices/plugin_manager.h"
#include "core/widgets/window_bar.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

class WindowBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureApplication();
    setProgramDir(dir.path());
    main = std::make_unique<QMainWindow>();
    area = new QMdiArea(main.get());
    main->setCentralWidget(area);
  }
  void TearDown() override {
    main.reset();
    setProgramDir(QString());
  }
  QMdiSubWindow* open(const QString& name, const QString& caption) {
    auto* w = new QWidget;
    w->setObjectName(name);
    w->setWindowTitle(caption);
    QMdiSubWindow* sub = area->addSubWindow(w);
    sub->show();
    area->setActiveSubWindow(sub);
    return sub;
  }
  QStringList captions(WindowBar* bar) {
    QStringList out;
    for (int i = 0; i < bar->tabs()->count(); ++i) out << bar->tabs()->tabText(i);
    return out;
  }

  QTemporaryDir dir;
  std::unique_ptr<QMainWindow> main;
  QMdiArea* area = nullptr;
};

TEST_F(WindowBarTest, TabsFollowOpeningSwitchingAndClosing) {
  WindowBar* bar = CreateWindowBar(main.get(), area);
  ASSERT_NE(bar, nullptr);
  main->show();
  EXPECT_EQ(bar->tabs()->count(), 0);

  QMdiSubWindow* deposit = open("frmZYSF_YJJ", "预交金管理");
  QMdiSubWindow* charges = open("frmZYSF_FYDJ", "费用登记");
  bar->WindowBarTimer();
  EXPECT_EQ(captions(bar), (QStringList{"预交金管理", "费用登记"}));
  EXPECT_EQ(bar->tabWindowNames(), (QStringList{"frmZYSF_YJJ", "frmZYSF_FYDJ"}));
  EXPECT_EQ(bar->currentWindowName(), "frmZYSF_FYDJ");
  // Another timer tick changes nothing.
  bar->WindowBarTimer();
  EXPECT_EQ(bar->tabs()->count(), 2);

  // Switching windows selects their tab; a click on a tab switches windows.
  area->setActiveSubWindow(deposit);
  bar->MainFormPaint();
  EXPECT_EQ(bar->currentWindowName(), "frmZYSF_YJJ");
  bar->WindowBarChange(1);
  EXPECT_EQ(area->activeSubWindow(), charges);

  // Closed by its own close button: the tab goes at the next tick.
  deposit->close();
  bar->WindowBarTimer();
  EXPECT_EQ(bar->tabWindowNames(), QStringList{"frmZYSF_FYDJ"});
}

TEST_F(WindowBarTest, RightClickCloseClosesTheTabsWindowEvenWhenNotActive) {
  WindowBar* bar = CreateWindowBar(main.get(), area);
  ASSERT_NE(bar, nullptr);
  main->resize(800, 600);
  main->show();
  open("frmA", "窗口甲");
  open("frmB", "窗口乙");
  bar->WindowBarTimer();
  ASSERT_EQ(bar->tabs()->count(), 2);

  bar->WindowBarMouseDown(bar->tabs()->tabRect(0).center());
  EXPECT_EQ(bar->clickedWindowName(), "frmA");
  bar->WindowBarCloseClick();
  EXPECT_EQ(bar->tabWindowNames(), QStringList{"frmB"});

  // A press beside every tab names no window, and "关闭" then closes nothing.
  bar->WindowBarMouseDown(QPoint(bar->tabs()->width() + 50, 5));
  EXPECT_TRUE(bar->clickedWindowName().isEmpty());
  bar->WindowBarCloseClick();
  EXPECT_EQ(bar->tabs()->count(), 1);
}

// Two windows of one form (two charge finders) have a tab each; each tab
// closes its own window and shows the caption its window carries now.
TEST_F(WindowBarTest, OneTabPerWindowEvenForOneFormName) {
  WindowBar* bar = CreateWindowBar(main.get(), area);
  ASSERT_NE(bar, nullptr);
  main->resize(800, 600);
  main->show();
  QMdiSubWindow* first = open("frmZYSF_FYXX00_Search", "费用查询");
  QMdiSubWindow* second = open("frmZYSF_FYXX00_Search", "费用查询");
  bar->WindowBarTimer();
  ASSERT_EQ(bar->tabs()->count(), 2);
  EXPECT_EQ(bar->tabWindow(0), first);
  EXPECT_EQ(bar->tabWindow(1), second);
  EXPECT_EQ(bar->tabs()->currentIndex(), 1);

  // The command renames its window: the tab follows.
  first->widget()->setWindowTitle("取消住院收费员缴款");
  bar->WindowBarTimer();
  EXPECT_EQ(captions(bar), (QStringList{"取消住院收费员缴款", "费用查询"}));

  // A click on the first tab brings the first window, not the second.
  bar->WindowBarChange(0);
  EXPECT_EQ(area->activeSubWindow(), first);
  bar->MainFormPaint();
  EXPECT_EQ(bar->tabs()->currentIndex(), 0);

  // "关闭" on the second tab closes the second window only.
  bar->WindowBarMouseDown(bar->tabs()->tabRect(1).center());
  bar->WindowBarCloseClick();
  ASSERT_EQ(bar->tabs()->count(), 1);
  EXPECT_EQ(bar->tabWindow(0), first);
  EXPECT_TRUE(first->isVisible());
}

TEST_F(WindowBarTest, LoginIniCanSwitchTheBarOff) {
  struct Case {
    const char* value;
    bool shown;
  } cases[] = {{nullptr, true}, {"Y", true}, {"n", false}, {"N", false}};
  for (const Case& c : cases) {
    QFile::remove(programFile("Login.INI"));
    if (c.value) IniFile::writeValue(programFile("Login.INI"), "other", "SFXSGJL", c.value);
    QMainWindow w;
    auto* a = new QMdiArea(&w);
    EXPECT_EQ(CreateWindowBar(&w, a) != nullptr, c.shown) << (c.value ? c.value : "absent");
  }
}

TEST(PluginManager, LoadsNothingUnlessAModuleIsLoaded) {
  TgtDllUtilityManager manager;
  EXPECT_EQ(manager.utility().moduleCount(), 0);
  EXPECT_TRUE(manager.CollectPluginForms().isEmpty());
  manager.OperatePluginForm("frmAnything", 1);
  manager.OperatePluginForm("frmAnything", 2);
  EXPECT_TRUE(PluginManager().CollectPluginForms().isEmpty());
  EXPECT_FALSE(manager.utility().LoadModule("/no/such/module.so"));
  EXPECT_EQ(manager.utility().moduleCount(), 0);
}

TEST(PluginManager, ModuleListTextGivesNamedWindows) {
  const TListDataArray forms = ParsePluginFormList("frmA=报表甲, frmB=报表乙 ,=无名,frmC=,frmD");
  ASSERT_EQ(forms.size(), 2);
  EXPECT_EQ(forms[0].name, "frmA");
  EXPECT_EQ(forms[0].caption, "报表甲");
  EXPECT_EQ(forms[1].name, "frmB");
  EXPECT_EQ(forms[1].caption, "报表乙");
}

}  // namespace
}  // namespace his
