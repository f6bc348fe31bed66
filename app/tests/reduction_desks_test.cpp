// The reductions and discounts of a stay's charges on the demo as shipped,
// reached from the main window as the office reaches them: 蒋琳's infusion
// set reduced by 2.50 and her total by 10.00 at 费用减免处理, then her infusion
// set and gauze discounted by one tenth at 费用优惠处理; 韩雪's application
// approved at 已记账费用减免(按申请). The database is looked at after each
// step.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "app/tests/cashier_desks.h"
#include "charges/reduction_applications_form.h"
#include "charges/stay_reductions_form.h"

namespace his::acceptance {
namespace {

constexpr qlonglong kStay = 520;

class ReductionDesks : public CashierDesks {
 protected:
  // The row of the list showing that item's own line (not a record of it).
  static int rowOf(QAbstractItemView* grid, const QString& name) {
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      if (grid->model()->index(r, 2).data().toString() == name &&
          grid->model()->index(r, 3).data().toString().toDouble() > 0)
        return r;
    return -1;
  }
  // Her number and Enter: the lines listed, the focus on the first.
  static Step<QAbstractItemView*> findHer(Cashier& c, const char* action) {
    HIS_STEP(openDesk(c, action, "frmZYSF_FYXX00_JianMian"));
    QWidget* list = desk("frmZYSF_FYXX00_JianMian");
    auto* grid = part<QAbstractItemView>(list, "DBGridEh1");
    HIS_STEP(fill(c, "edZYH000", "0000000120"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("her four lines", [grid] { return Cashier::activeModal() || grid->model()->rowCount() >= 4; }));
    if (Cashier::activeModal()) throw ScenarioStopped{"a box instead of her lines: " + Cashier::read(Cashier::activeModal()).text};
    co_return grid;
  }
  // Down from the first row to the row, selecting it; with Ctrl the rows
  // passed stay as they were and Ctrl+Space adds the row.
  static Step<> goToRow(Cashier& c, QAbstractItemView* grid, int row, bool add = false) {
    const Qt::KeyboardModifiers mods = add ? Qt::ControlModifier : Qt::NoModifier;
    while (grid->currentIndex().row() < row) HIS_STEP(c.key(Qt::Key_Down, mods));
    while (grid->currentIndex().row() > row) HIS_STEP(c.key(Qt::Key_Up, mods));
    if (add) HIS_STEP(c.key(Qt::Key_Space, Qt::ControlModifier));
  }
};

TEST_P(ReductionDesks, ALineAndTheTotalReducedThenTwoLinesDiscounted) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    auto found_step = findHer(c, "Action_FY_JM");
    QAbstractItemView* grid = co_await found_step;
    HIS_STEP(goToRow(c, grid, rowOf(grid, "输液器")));
    // 分项目减免: 2.50 approved by 王收费, 确定.
    HIS_STEP(c.key(Qt::Key_O, Qt::AltModifier));
    auto one_step = c.modal<charges::TfrmZYSF_JianMian_REG000>("the one-line dialog");
    charges::TfrmZYSF_JianMian_REG000* one = co_await one_step;
    EXPECT_EQ(one->edXMMC00->text(), "输液器");
    HIS_STEP(fill(c, "edJMJE00", "2.50"));
    HIS_STEP(pickDoctor(c, "edPZR000", "WSF"));
    EXPECT_EQ(part<QLineEdit>(one, "edPZR000")->text(), "王收费");
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    HIS_STEP(c.until("the reduction recorded", [this] {
      return Cashier::activeModal() == nullptr &&
             value("select count(*) from ZY_FYMX00 where ZYID00 = 520 and JMBZ00 = '1'").toInt() == 1;
    }));
    // 按总金额减免: 10.00 of what she still pays.
    HIS_STEP(c.key(Qt::Key_T, Qt::AltModifier));
    auto total_step = c.modal<charges::TfrmZYSF_FYXX00_ZJEJM0>("the total dialog");
    charges::TfrmZYSF_FYXX00_ZJEJM0* total = co_await total_step;
    EXPECT_EQ(total->edKJMJE0->text(), "102.20");
    HIS_STEP(fill(c, "edSJJM00", "10"));
    HIS_STEP(fill(c, "edJMYY00", "困难减免"));
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    HIS_STEP(c.until("the total reduced", [this] {
      return Cashier::activeModal() == nullptr &&
             value("select count(*) from ZY_FYMX00 where ZYID00 = 520 and XMMC00 = '项目总额减免费'").toInt() == 1;
    }));
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the list to close", [] { return desk("frmZYSF_FYXX00_JianMian") == nullptr; }));

    // 费用优惠处理: the infusion set and the gauze by one tenth.
    auto again_step = findHer(c, "Action_FY_YH");
    grid = co_await again_step;
    const int set = rowOf(grid, "输液器"), gauze = rowOf(grid, "医用纱布");
    HIS_STEP(goToRow(c, grid, std::min(set, gauze)));
    HIS_STEP(goToRow(c, grid, std::max(set, gauze), true));
    HIS_STEP(c.key(Qt::Key_O, Qt::AltModifier));
    HIS_STEP(c.until("the ratio asked", [] { return Cashier::activeModal() != nullptr; }));
    HIS_STEP(c.type("0.1"));
    // Enter takes the focus on to 确定, and Enter there answers.
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("确定 in focus", [] { return Cashier::focused() && Cashier::focused()->objectName() == "BtnOK"; }));
    HIS_STEP(c.key(Qt::Key_Return));
    auto asked_step = c.answer("是");
    const BoxSeen asked = co_await asked_step;
    EXPECT_TRUE(asked.text.contains("本次免收总金额2.48元")) << asked.text.toStdString();
    HIS_STEP(c.until("both discounted", [this] {
      return Cashier::activeModal() == nullptr &&
             value("select count(*) from ZY_FYMX00 where ZYID00 = 520 and JMBZ00 = '2'").toInt() == 2;
    }));
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the list to close", [] { return desk("frmZYSF_FYXX00_JianMian") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(money("select JMJE00 from ZY_FYMX00 where ZYID00 = :z and XMMC00 = '输液器' and JMBZ00 = '0'", kStay), "3.74");
  EXPECT_EQ(money("select sum(ZFJE00) from ZY_FYMX00 where ZYID00 = :z", kStay), "89.72");
  // What she still pays is pre-deducted from her account to the cent.
  EXPECT_EQ(money("select YKZYE0 from ZY_BRZHXX where BRID00 = 90020", Binds{}), "-89.72");
}

// 已记账费用减免(按申请): the dialog opens on the applications waiting for
// review, 韩雪's among them; 减免确认(&S), 是 and 确定 record her two days off
// the bed, and the application leaves the waiting list.
TEST_P(ReductionDesks, AnApplicationIsApprovedFromTheMenu) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.pick(frmMain->action("Action_FY_JMSQSP")));
    auto review_step = c.modal<charges::TfrmZYSF_FYJMSQSP>("the applications");
    charges::TfrmZYSF_FYJMSQSP* review = co_await review_step;
    auto* grid = part<QAbstractItemView>(review, "DBGrid1");
    HIS_STEP(c.until("her application", [grid] { return grid->model()->rowCount() == 1; }));
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "0000000183");
    HIS_STEP(c.key(Qt::Key_S, Qt::AltModifier));
    auto asked_step = c.answer("是");
    const BoxSeen asked = co_await asked_step;
    EXPECT_EQ(asked.text, "请确认审批?");
    auto done_step = c.answer("确定");
    const BoxSeen done = co_await done_step;
    EXPECT_EQ(done.text, "费用减免成功！");
    HIS_STEP(c.until("nothing waits", [grid] { return grid->model()->rowCount() == 0; }));
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the dialog to close", [] { return Cashier::activeModal() == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(value("select SQZT00 from ZY_FYJMSQ where ZYID00 = 583").toString(), "1");
  EXPECT_EQ(money("select sum(HJJE00) from ZY_FYMX00 where ZYID00 = :z and JMBZ00 = '3'", qlonglong(583)), "-40.00");
}

// 未记账费用减免审批: 蒋琳's number and Enter list her; her examinations
// chosen, 按发票项目金额减免(&J) and 10 take 10.00 off her ultrasound before it
// is charged, and 确定 to "费用减免成功！"; 未记账费用减免调整 then sets the
// reduction to 4.00.
TEST_P(ReductionDesks, AnOrderedItemIsReducedBeforeChargingAndAdjusted) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_FY_WJZFYJMSP", "frmZYSF_FYJMSP_WJZ"));
    QWidget* approval = desk("frmZYSF_FYJMSP_WJZ");
    auto* reduced = part<QAbstractItemView>(approval, "DBGrid4");
    HIS_STEP(fill(c, "edZYH000", "0000000120"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("her pending items", [approval] {
      return Cashier::activeModal() || part<QAbstractItemView>(approval, "DBGrid2")->model()->rowCount() == 2;
    }));
    HIS_STEP(c.key(Qt::Key_J, Qt::AltModifier));
    HIS_STEP(c.until("the amount asked", [] { return Cashier::activeModal() != nullptr; }));
    HIS_STEP(c.type("10"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("确定 in focus", [] { return Cashier::focused() && Cashier::focused()->objectName() == "BtnOK"; }));
    HIS_STEP(c.key(Qt::Key_Return));
    auto done_step = c.answer("确定");
    const BoxSeen done = co_await done_step;
    EXPECT_EQ(done.text, "费用减免成功！");
    HIS_STEP(c.until("the ultrasound reduced", [reduced] { return reduced->model()->rowCount() == 1; }));
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the approval form to close", [] { return desk("frmZYSF_FYJMSP_WJZ") == nullptr; }));

    HIS_STEP(openDesk(c, "Action_FY_WJZFYJMTZ", "frmZYSF_FYJMTZ_WJZ"));
    QWidget* adjust = desk("frmZYSF_FYJMTZ_WJZ");
    HIS_STEP(fill(c, "edZYH000", "0000000120"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the reduced item", [adjust] {
      return Cashier::activeModal() || part<QAbstractItemView>(adjust, "DBGrid2")->model()->rowCount() == 1;
    }));
    HIS_STEP(c.key(Qt::Key_Z, Qt::AltModifier));
    HIS_STEP(c.until("the new reduction asked", [] { return Cashier::activeModal() != nullptr; }));
    HIS_STEP(c.type("4"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("确定 in focus", [] { return Cashier::focused() && Cashier::focused()->objectName() == "BtnOK"; }));
    HIS_STEP(c.key(Qt::Key_Return));
    auto adjusted_step = c.answer("确定");
    const BoxSeen adjusted = co_await adjusted_step;
    EXPECT_EQ(adjusted.text, "调整减免金额成功！");
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the adjustment form to close", [] { return desk("frmZYSF_FYJMTZ_WJZ") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(money("select XMDJ00 from YJ_YWMX00 where YJMXID = 5200102", Binds{}), "48.00");
  EXPECT_EQ(money("select JMJE00 from YJ_YWMX00 where YJMXID = 5200102", Binds{}), "4.00");
}

// 已记账费用减免审批: 韩雪, whose ward registered her discharge, by number
// and Enter; 按总额减免(&Z) and 50 take 50.00 off her charges, bed days first,
// and "已减免的发票项目" shows it; 总费用明细卡(&T) prints her statement.
TEST_P(ReductionDesks, ChargedFeesAreReducedOnTheTotal) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_FY_BRFYJMSP", "frmZYSF_FYJMSP"));
    QWidget* form = desk("frmZYSF_FYJMSP");
    auto* reduced = part<QAbstractItemView>(form, "DBGrid4");
    HIS_STEP(fill(c, "edZYH000", "0000000183"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("her charges", [form] {
      return Cashier::activeModal() || part<QAbstractItemView>(form, "DBGrid2")->model()->rowCount() == 2;
    }));
    HIS_STEP(c.key(Qt::Key_Z, Qt::AltModifier));
    HIS_STEP(c.until("the amount asked", [] { return Cashier::activeModal() != nullptr; }));
    HIS_STEP(c.type("50"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("确定 in focus", [] { return Cashier::focused() && Cashier::focused()->objectName() == "BtnOK"; }));
    HIS_STEP(c.key(Qt::Key_Return));
    auto done_step = c.answer("确定");
    const BoxSeen done = co_await done_step;
    EXPECT_EQ(done.text, "费用减免成功！");
    HIS_STEP(c.until("the reduction listed", [reduced] { return reduced->model()->rowCount() == 1; }));
    // 总费用明细卡(&T): her charges per invoice item on the invoice printer.
    const int before = printed();
    HIS_STEP(c.key(Qt::Key_T, Qt::AltModifier));
    auto printed_step = boxesUntil(c, "the statement", [&] { return printed() > before; });
    const QStringList said = co_await printed_step;
    EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
    const QStringList statements = printedSince(before);
    EXPECT_EQ(statements.size(), 1);
    for (const char* shown : {"出院病人总费用明细表", "韩雪", "0000000183", "入院日期：", "出院日期：", "床位费", "护理费"})
      EXPECT_TRUE(!statements.isEmpty() && statements.front().contains(QString::fromUtf8(shown)))
          << shown << ": " << statements.join(" | ").toStdString();
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the form to close", [] { return desk("frmZYSF_FYJMSP") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(money("select sum(HJJE00) from ZY_FYMX00 where ZYID00 = :z and XMBH00 = 9999999901", qlonglong(583)),
            "-50.00");
}

HIS_INSTANTIATE_DB_TEST(ReductionDesks);

}  // namespace
}  // namespace his::acceptance
