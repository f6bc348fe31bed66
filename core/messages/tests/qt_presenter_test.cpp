// The program's own presenter: Qt's standard buttons speak Chinese, and a box
// opens over the program's window even when no window of it is active.
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/messages/qt_message_presenter.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

TEST(QtPresenter, StandardButtonsSpeakChinese) {
  testing::ensureApplication();
  // The translations must be in place before the box is built, because the standard buttons get
  // their texts when they are created.
  ASSERT_TRUE(InstallQtTranslations()) << "Qt's translations (qt6-translations-l10n) are not installed";
  QMessageBox box(QMessageBox::Question, "退出确认", "确定要退出系统吗?", QMessageBox::Yes | QMessageBox::No);
  EXPECT_TRUE(box.button(QMessageBox::Yes)->text().contains(QString::fromUtf8("是")))
      << box.button(QMessageBox::Yes)->text().toStdString();
  EXPECT_TRUE(box.button(QMessageBox::No)->text().contains(QString::fromUtf8("否")));
}

TEST(QtPresenter, BoxOpensOverTheProgramsWindowWhenNoneIsActive) {
  testing::ensureApplication();
  QMainWindow main;
  main.setGeometry(300, 200, 640, 480);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  // With no active window the presenter cannot take its parent from there and has to find the main
  // window itself.
  QApplication::setActiveWindow(nullptr);
  QWidget* parentSeen = nullptr;
  QPoint centreSeen;
  // messageBox blocks until the box is closed, so the box is looked at from a timer that runs
  // inside the box's own event loop.
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) {
      // Falls back to any visible message box when Qt reports no modal widget.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->isVisible()) box = w;
    }
    if (!box) return;
    poll.stop();
    parentSeen = box->parentWidget();
    centreSeen = box->frameGeometry().center();
    // Closing the box lets the blocked call below return; parent and centre are read before that.
    box->close();
  });
  poll.start();
  QtMessagePresenter presenter;
  presenter.messageBox("注意", "测试", BoxInfo);
  EXPECT_EQ(parentSeen, &main);
  EXPECT_LT((centreSeen - main.frameGeometry().center()).manhattanLength(), 60);
}

// A question with a short text is still wide enough for its whole title and
// the program's name after it.
TEST(QtPresenter, AShortQuestionKeepsItsWholeTitle) {
  testing::ensureApplication();
  // Qt may append this name to window titles, which makes the title longer than the text passed
  // in.
  QGuiApplication::setApplicationDisplayName("Wardfold");
  QMainWindow main;
  main.setGeometry(0, 0, 1280, 800);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  int widthSeen = 0;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    poll.stop();
    widthSeen = box->width();
    // The width is read first, as the click ends the box; No is what makes askYesNo return false.
    box->button(QMessageBox::No)->click();
  });
  poll.start();
  QtMessagePresenter presenter;
  EXPECT_FALSE(presenter.askYesNo("退出吗?", "退出确认"));
  const int title = QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("退出确认 — Wardfold"));
  // The title's text width plus 100 pixels to spare.
  EXPECT_GE(widthSeen, title + 100);
}

}  // namespace
}  // namespace his
