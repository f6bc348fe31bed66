// A cashier's day on the demo as shipped, through the program's own start-up
// and main window: the log-in, the desks reached by their menu items and
// F-keys, keystrokes at the focus, the boxes answered, the database looked at
// after each step, and the end through 退出.
#include <QAction>
#include <QApplication>
#include <QLineEdit>

#include "app/tests/demo_workstation.h"
#include "core/login/login_dialog.h"
#include "core/messages/system_message_forms.h"
#include "core/shell/main_window.h"

namespace his::acceptance {
namespace {

class CashierDay : public DemoWorkstation {
 protected:
  // The login dialog as the cashier meets it: badge, Enter, password, Enter.
  Step<> logIn(Cashier& c, QString badge = "1001", QString password = "Zysf@1001") {
    auto* login = co_await c.modal<TfrmLogin>("the login dialog");
    co_await c.walkTo("the badge", [login](QWidget* w) { return w == login->edtUser; });
    co_await c.type(badge);
    co_await c.key(Qt::Key_Return);
    co_await c.walkTo("the password", [login](QWidget* w) { return w == login->edtPasswd; });
    co_await c.type(password);
    co_await c.key(Qt::Key_Return);
    // The office's notices come first; the cashier reads and closes them.
    for (;;) {
      co_await c.until("the main window", [] {
        return qobject_cast<TFrmXT_Message*>(Cashier::activeModal()) ||
               (frmMain && frmMain->isVisible() && !Cashier::activeModal());
      });
      if (!qobject_cast<TFrmXT_Message*>(Cashier::activeModal())) break;
      co_await c.answer("关闭");
    }
  }
  // 系统 → 退出 and 是 to "确定要退出系统吗?".
  Step<> exitProgram(Cashier& c) {
    co_await c.pick(frmMain->action("Action_XT_exit00"));
    const BoxSeen asked = co_await c.answer("是", true);
    EXPECT_EQ(asked.text, "确定要退出系统吗?");
  }
};

TEST_P(CashierDay, LogsInAndLeavesThroughExit) {
  const int code = runProgram([this](Cashier& c) -> Step<> {
    co_await logIn(c);
    EXPECT_EQ(value("select count(*) from XT_XTRZ00 where TCRQ00 is null").toInt(), 1);
    co_await exitProgram(c);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(value("select count(*) from XT_XTRZ00 where TCRQ00 is null").toInt(), 0);
}

HIS_INSTANTIATE_DB_TEST(CashierDay);

}  // namespace
}  // namespace his::acceptance
