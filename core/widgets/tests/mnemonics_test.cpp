// A working window's underlined letters against the main window's menu bar:
// the window's own letter wins, a letter it does not underline still reaches
// the menu bar and the window's key handlers, and none is ever typed.
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "core/widgets/input_controls.h"
#include "core/widgets/mnemonics.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

// The menu and the button both underline V, which Qt by itself treats as an ambiguous shortcut
// that clicks nothing. KeepOwnMnemonics has to settle it for the window, so one Alt+V gives
// exactly one click and opens no menu.
TEST(OwnMnemonics, TheWindowsLetterWinsAndNoAltLetterIsTyped) {
  testing::ensureApplication();
  QMainWindow main;
  QMenu* deposits = main.menuBar()->addMenu(QStringLiteral("预交金管理(&V)"));
  deposits->addAction(QStringLiteral("收预交金"));
  auto* desk = new QWidget;
  auto* rows = new QVBoxLayout(desk);
  auto* edit = new QLineEdit(desk);
  auto* returning = new QPushButton(QStringLiteral("复诊病人(&V)"), desk);
  rows->addWidget(edit);
  rows->addWidget(returning);
  int pressed = 0;
  QObject::connect(returning, &QPushButton::clicked, [&pressed] { ++pressed; });
  QList<int> handled;
  SetKeyPreview(desk, true);
  FormKeyHandlers h;
  // Records keys pressed with Alt but not the Alt key itself, which also arrives as a key press
  // and would add an entry.
  h.onKeyDown = [&handled](int& key, Qt::KeyboardModifiers m) {
    if ((m & Qt::AltModifier) && key != Qt::Key_Alt) handled << key;
  };
  SetFormKeyHandlers(desk, h);
  KeepOwnMnemonics(desk);
  main.setCentralWidget(desk);
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

  struct Case {
    const char* what;
    Qt::Key key;
    int pressed;
    QList<int> handled;
  };
  // In the disabled case the letter still belongs to the window: no click, no menu and no call of
  // the handler.
  const Case cases[] = {
      {"the window's own letter", Qt::Key_V, 1, {}},
      {"a letter nobody underlines reaches the window's handler", Qt::Key_K, 0, {Qt::Key_K}},
      {"the window's own letter on a disabled button does nothing", Qt::Key_V, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pressed = 0;
    handled.clear();
    // The description itself switches the button: a text containing "disabled" disables it, so
    // rewording a case can change what it tests.
    returning->setEnabled(QString(c.what).indexOf("disabled") < 0);
    // Puts the focus back so that the cases start alike.
    edit->setFocus();
    QTest::keyClick(edit, c.key, Qt::AltModifier);
    EXPECT_EQ(pressed, c.pressed);
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu drops down";
    EXPECT_EQ(edit->text(), QString()) << "nothing is typed";
  }
}

}  // namespace
}  // namespace his
