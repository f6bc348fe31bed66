// The insurance office's desks on the demo as shipped, reached from the main
// window's menus as the demo cashier reaches them: both account queries (a
// swipe answered by the insurance client simulator), 赵军's item approvals,
// the catalogue lookup, the forced discharge of 吴刚, whom the insurer has
// discharged, and the injury registration of 孙涛. The database is looked
// at after each step.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>

#include "app/tests/cashier_desks.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/lookup_edit.h"
#include "insurance/approval_register_form.h"
#include "insurance/trauma_registration_form.h"
#include "insurance/yb_account_query_form.h"
#include "insurance/yb_catalogue_form.h"
#include "insurance/yb_forced_discharge_form.h"

namespace his::acceptance {
namespace {

// Drives the insurer's desks by keyboard and mouse, then compares the database with what was
// entered. openDesk returns a plain QWidget which the tests cast statically to the desk's class,
// so the form name passed in must belong to that class. A desk that does not appear ends the
// scenario through ScenarioStopped, which runProgram reports as the reason for the failure.
class InsuranceOffice : public CashierDesks {
 protected:
  // Picks a command and waits for its desk in front.
  static Step<QWidget*> openDesk(Cashier& c, const char* action, const char* form) {
    QAction* a = frmMain->action(action);
    // A hidden or disabled command counts as missing, so the scenario stops here with its name
    // instead of waiting for a desk that cannot open.
    if (!a || !a->isVisible() || !a->isEnabled()) throw ScenarioStopped{QString("no menu item ") + action};
    HIS_STEP(c.pick(a));
    const QString name = form;
    // The wait also ends on a modal box, so a refusal is reported with the box's text. The desk is
    // looked for first afterwards, so a box in front of an opened desk does not stop the scenario
    // here.
    HIS_STEP(c.until(name, [name] { return desk(name) || Cashier::activeModal(); }));
    if (!desk(name)) throw ScenarioStopped{"a box instead of " + name + ": " + Cashier::read(Cashier::activeModal()).text};
    co_return desk(name);
  }
  // 退出 (Alt+X) and the desk gone.
  static Step<> leave(Cashier& c, const char* form) {
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    const QString name = form;
    // Waiting for the desk to be gone matters when the same form is opened again: the next
    // openDesk could otherwise find the old one still closing.
    HIS_STEP(c.until(name + " to close", [name] { return desk(name) == nullptr; }));
  }
};

// Both account-query commands open the query; a swipe shows what the centre
// answers.
TEST_P(InsuranceOffice, BothAccountQueriesShowTheSwipe) {
  // Started before the program, because the swipe is answered by this client.
  startInsuranceClient();
  // Kept outside the scenario, as the forms and their fields are gone once runProgram returns.
  QStringList cards;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    for (const char* action : {"Action_BR_YBBRZHCX", "Action_ZY_YBZHCX"}) {
      auto open_step = openDesk(c, action, "frmMZSF_YBBRZH_CIR000");
      auto* q = static_cast<insurance::TfrmMZSF_YBBRZH_CIR000*>(co_await open_step);
      HIS_STEP(c.key(Qt::Key_R, Qt::AltModifier));
      // A filled card number is the sign that the answer has arrived. The pointer q is good only
      // until leave closes the desk, so the number is copied before that.
      auto swiped_step = boxesUntil(c, "the insurer's answer", [q] { return !q->edYBICKH->text().isEmpty(); });
      co_await swiped_step;
      cards << q->edYBICKH->text();
      HIS_STEP(leave(c, "frmMZSF_YBBRZH_CIR000"));
    }
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  // Asserted, not expected, because the next line indexes the list.
  ASSERT_EQ(cards.size(), 2);
  EXPECT_FALSE(cards[0].isEmpty());
}

// 赵军's approvals: found by his number, a row added for 换药 by its pinyin,
// saved; the catalogue lists the city insurer's items.
TEST_P(InsuranceOffice, AnItemApprovalAndTheCatalogue) {
  int listed = 0;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto open_step = openDesk(c, "Action_ZY_BRXMSP", "FrmZYSF_BRSFXMSP");
    auto* r = static_cast<insurance::TFrmZYSF_BRSFXMSP*>(co_await open_step);
    HIS_STEP(fill(c, "UMEdtZYH", "0000000107"));
    HIS_STEP(c.key(Qt::Key_A, Qt::AltModifier));
    HIS_STEP(c.until("the new row", [r] { return r->EditState() == "ADD" || Cashier::activeModal(); }));
    if (Cashier::activeModal()) throw ScenarioStopped{"a box instead of the new row: " + Cashier::read(Cashier::activeModal()).text};
    // The letters typed next go to whatever has the focus, so the grid must have it first.
    HIS_STEP(c.until("the item column", [r] { return Cashier::focused() == static_cast<QWidget*>(r->DBGridEh2); }));
    HIS_STEP(c.type("h"));
    // The first letter brings up the lookup and the second waits until it is visible. Together
    // they are "hy", the pinyin initials of 换药 (huan yao).
    HIS_STEP(c.until("the item lookup", [r] { return r->IEdtXMMC->isVisible(); }));
    HIS_STEP(c.type("y"));
    HIS_STEP(c.settle(6));
    HIS_STEP(c.key(Qt::Key_Return));
    // The added row is looked for at the end of the list; the empty test guards the call to
    // back().
    HIS_STEP(c.until("换药 in the row", [r] { return !r->Rows().empty() && r->Rows().back().XMMC00 == "换药"; }));
    HIS_STEP(c.key(Qt::Key_S, Qt::AltModifier));
    // Waits on the database, not the screen. The check reads over its own connection, so the row
    // counts only once the program has committed it.
    auto saved_step = boxesUntil(c, "the approval saved", [this] {
      return value("select count(*) from YK_YBMLSP where ZYID00 = 507 and SFXMID = 17").toInt() == 1;
    });
    const QStringList said = co_await saved_step;
    // An empty list means that saving raised no message box.
    EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
    HIS_STEP(leave(c, "FrmZYSF_BRSFXMSP"));

    QAction* a = frmMain->action("Action_CX_SFXMDY");
    if (!a || !a->isEnabled()) throw ScenarioStopped{"no 医保收费对应目录查询"};
    HIS_STEP(c.pick(a));
    insurance::TfrmMZSF_YBSFXM* lookup = nullptr;
    // This lookup is found by its class under the main window, not by a form name, so openDesk is
    // not used. The pointer is set inside the condition and is valid once the wait ends.
    HIS_STEP(c.until("the catalogue lookup", [&] {
      lookup = frmMain->findChild<insurance::TfrmMZSF_YBSFXM*>();
      return lookup && lookup->isVisible();
    }));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    HIS_STEP(c.until("the drugs listed", [&] { return lookup->model->rowCount() > 0; }));
    // Read before the lookup closes, because the model is reached through the form.
    listed = lookup->model->rowCount();
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the lookup to close", [] { return frmMain->findChild<insurance::TfrmMZSF_YBSFXM*>() == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  // The scenario typed neither 20991231 nor 1001, so this checks values the program filled in by
  // itself.
  EXPECT_EQ(value("select count(*) from YK_YBMLSP where ZYID00 = 507 and SFXMID = 17 and ZFRQ00 = '20991231' "
                  "and SPR000 = 1001").toInt(), 1);
  EXPECT_GT(listed, 0);
}

// 吴刚, whom the insurer has discharged, is closed by force; 孙涛's injury
// is registered.
TEST_P(InsuranceOffice, AForcedDischargeAndAnInjuryRegistered) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto open_step = openDesk(c, "Action_ZH_YBBRQXCY", "FrmZYSF_YBBRQXCY");
    auto* f = static_cast<insurance::TFrmZYSF_YBBRQXCY*>(co_await open_step);
    HIS_STEP(fill(c, "edZYH000", "0000000111"));
    HIS_STEP(c.key(Qt::Key_Return));
    // Return in the number field moves the focus to the query button; the shortcut is pressed only
    // after that has happened.
    HIS_STEP(c.until("查询 in focus", [f] { return Cashier::focused() == f->btnQuery; }));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    // Exactly one stay must be listed, because the discharge button is clicked without choosing a
    // row.
    HIS_STEP(c.until("吴刚 listed", [f] { return f->Stays().size() == 1 || Cashier::activeModal(); }));
    if (Cashier::activeModal()) throw ScenarioStopped{"a box instead of the stay: " + Cashier::read(Cashier::activeModal()).text};
    HIS_STEP(c.click(f->btnQXCY));
    auto answered_step = c.answer("确定");
    const BoxSeen said = co_await answered_step;
    EXPECT_EQ(said.text, "该住院病人强行出院成功!");
    HIS_STEP(leave(c, "FrmZYSF_YBBRQXCY"));

    auto trauma_step = openDesk(c, "Action_ZY_WSBRDJ", "frmZYSF_WSBRDJ");
    auto* t = static_cast<insurance::TfrmZYSF_WSBRDJ*>(co_await trauma_step);
    HIS_STEP(c.key(Qt::Key_A, Qt::AltModifier));
    HIS_STEP(c.until("the unregistered stays", [t] { return t->EditMode() == 1; }));
    // The row is found by inpatient number, so the test does not depend on where the stay is
    // listed. The index in Stays() serves as the grid row, which needs both to be in the same
    // order.
    int row = -1;
    for (int r = 0; r < int(t->Stays().size()); ++r)
      if (t->Stays()[size_t(r)].number == "0000000112") row = r;
    if (row < 0) throw ScenarioStopped{"孙涛 is not listed"};
    // A double click on his 外伤情况.
    HIS_STEP(c.doubleClick(t->DBGridEh1, row, 8));
    HIS_STEP(c.until("the injury editor", [t] { return t->pnlEditor->isVisible(); }));
    // Visible is not enough: the text would go elsewhere if the memo did not yet have the focus.
    HIS_STEP(c.until("the memo", [t] { return Cashier::focused() == t->mmoWSQK; }));
    HIS_STEP(c.type("骑车摔倒致右胫骨骨折"));
    HIS_STEP(c.click(t->btnMemoOK));
    HIS_STEP(c.key(Qt::Key_S, Qt::AltModifier));
    // The memo's button only closes the editing step; Alt+S follows it, and the wait ends when the
    // registration row for stay 512 is in the database.
    auto registered_step = boxesUntil(c, "the injury registered", [this] {
      return value("select count(*) from ZY_RYDJB0 where ZYID00 = 512 and JLLB00 = '1'").toInt() == 1;
    });
    const QStringList boxes = co_await registered_step;
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
    HIS_STEP(leave(c, "frmZYSF_WSBRDJ"));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0) << stopped().toStdString();
  // Stay 511 must now have state 4 and bed WK05 state 0. Trimming lets the comparison hold where a
  // column pads its text with blanks.
  EXPECT_EQ(value("select BRZT00 from ZY_BRXXB0 where ZYID00 = 511").toString().trimmed(), "4");
  EXPECT_EQ(value("select CWZT00 from BM_CWK000 where CH0000 = 'WK05'").toString().trimmed(), "0");
  EXPECT_EQ(value("select TSJCJG from ZY_RYDJB0 where ZYID00 = 512").toString(), "骑车摔倒致右胫骨骨折");
}

HIS_INSTANTIATE_DB_TEST(InsuranceOffice);

}  // namespace
}  // namespace his::acceptance
