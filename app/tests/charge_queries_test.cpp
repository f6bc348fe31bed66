// The charge queries on the demo as shipped, reached from the main window's
// menu as a cashier reaches them: what 刘芳 still awaits charging, tab by
// tab; 谢敏's outpatient charges and deposit of her scheduled admission moved
// onto her stay by her card; 赵军's head CT approved from the list of his
// charges that need approval. The database is looked at after each step.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>

#include "app/tests/cashier_desks.h"

namespace his::acceptance {
namespace {

class ChargeQueries : public CashierDesks {
 protected:
  static int rowsOf(QWidget* desk, const char* grid) { return part<QAbstractItemView>(desk, grid)->model()->rowCount(); }
};

// 查询 → 住院病人待收费的项目查询: 刘芳's number and Enter, 查询(&U) on the
// first tab lists her chest X-ray with its item; the second tab, searched
// with Alt+U, her prescription charged and not dispensed; the third her
// ward's two drug requests; 退出 closes the window.
TEST_P(ChargeQueries, WhatAPatientStillAwaitsChargingTabByTab) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_CX_BRDSFXMCX", "frmZYSF_BRDSFXMCX"));
    QWidget* query = desk("frmZYSF_BRDSFXMCX");
    HIS_STEP(fill(c, "Edit_ZYH", "0000000102"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("查询 to take the focus", [] { return Cashier::focused() && Cashier::focused()->objectName() == "BtnQuery"; }));
    HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    HIS_STEP(c.until("the uncharged document", [query] {
      return Cashier::activeModal() || (rowsOf(query, "DBGridYJD") == 1 && rowsOf(query, "DBGridYJDMX") == 1);
    }));
    EXPECT_EQ(part<QLabel>(query, "lblYJD")->text(), "  合   计    总金额：60.00");
    // The tabs by the arrow keys on their bar, each searched on its own.
    auto* tabs = part<QTabWidget>(query, "PageControl1");
    for (int tab : {1, 2}) {
      HIS_STEP(c.walkTo("the tabs", [tabs](QWidget* w) { return w == tabs->tabBar(); }));
      HIS_STEP(c.key(Qt::Key_Right));
      HIS_STEP(c.until("the next tab", [tabs, tab] { return tabs->currentIndex() == tab; }));
      HIS_STEP(c.key(Qt::Key_U, Qt::AltModifier));
    }
    HIS_STEP(c.until("the prescription and the drug requests", [query] {
      return Cashier::activeModal() || (rowsOf(query, "DBGridCF") == 1 && rowsOf(query, "DBGridYZ") == 2);
    }));
    EXPECT_EQ(part<QLabel>(query, "lblYZ")->text(), "  合  计    总金额：49.60");
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the query to close", [] { return desk("frmZYSF_BRDSFXMCX") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  // Nothing was charged by looking.
  EXPECT_EQ(value("select SFDJH0 from YJ_YW0000 where YJDJH0 = 880010").toInt(), 0);
}

// 费用管理 → 门诊病人择日住院费用处理 with 谢敏's card on the reader: 读卡 finds
// her stay with its registration and the ECG and blood count; 择日费用处理 and
// 是 move them with her deposit; a second press is refused; 住院择日查询 and
// the card again list the moves; Esc closes the window.
TEST_P(ChargeQueries, AScheduledAdmissionsChargesMoveOntoTheStayOnce) {
  QSettings card(programDir() + "/card.ini", QSettings::IniFormat);
  card.setValue("PORT2/DATA1", "P0160");
  card.setValue("PORT2/DATA2", "P0160");
  card.sync();
  const qlonglong zyid = 560;
  QStringList moved, again;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_ZY_ZRZYFYZH", "FrmZYSF_ZRZYFY"));
    QWidget* moves = desk("FrmZYSF_ZRZYFY");
    HIS_STEP(c.click(part<QPushButton>(moves, "TBtnReadICK")));
    HIS_STEP(c.until("谢敏's registration and examinations", [moves] {
      return Cashier::activeModal() || (rowsOf(moves, "DBEH_MZZYGH") == 1 && rowsOf(moves, "DBGridEh1") == 2);
    }));
    HIS_STEP(c.click(part<QPushButton>(moves, "Bt_ZRZYFYCL")));
    auto moved_step = boxesUntil(c, "the move", [moves] { return rowsOf(moves, "DBEH_ZYYJJZR") == 1; });
    moved = co_await moved_step;
    HIS_STEP(c.click(part<QPushButton>(moves, "Bt_ZRZYFYCL")));
    auto asked_step = c.answer("是");
    again << (co_await asked_step).text;
    auto refused_step = c.answer("确定");
    again << (co_await refused_step).text;
    HIS_STEP(c.click(part<QPushButton>(moves, "Bt_ZYZRCX")));
    HIS_STEP(c.click(part<QPushButton>(moves, "TBtnReadICK")));
    HIS_STEP(c.until("the moves", [moves] { return Cashier::activeModal() || rowsOf(moves, "dbeh_zyzrgh") == 2; }));
    HIS_STEP(c.key(Qt::Key_Escape));
    HIS_STEP(c.until("the window to close", [] { return desk("FrmZYSF_ZRZYFY") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(moved, (QStringList{"确定要把该病人的门诊择日费用转为住院费用?", "择日住院费用转换成功！"}));
  ASSERT_EQ(again.size(), 2);
  EXPECT_TRUE(again[1].contains("没有可以转为住院的费用")) << again[1].toStdString();
  EXPECT_EQ(money("select sum(HJJE00) from ZY_FYMX00 where ZYID00 = :z", zyid), "45.00");
  EXPECT_EQ(money("select ZYE000 from ZY_BRZHXX where BRID00 = 90060 and JFLBID = 2", Binds{}), "200.00");
  EXPECT_EQ(money("select YKZYE0 from ZY_BRZHXX where BRID00 = 90060 and JFLBID = 2", Binds{}), "155.00");
  EXPECT_EQ(value("select count(*) from SF_ZRZYMX where BRID00 = 90060").toInt(), 2);
}

// 查询 → 病人需审核费用查询: 赵军's number, Enter and Enter choose him; 查询
// lists his CT (not approved), appendectomy and ceftriaxone (approved); a
// double click on the CT opens the approval editor, 审批(&S) approves it at
// its charge's amount, and the list read again shows it approved.
TEST_P(ChargeQueries, AChargeNeedingApprovalIsApprovedFromTheList) {
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_CX_BRXSHFYMX", "FrmZYSF_SHFYCX"));
    QWidget* list = desk("FrmZYSF_SHFYCX");
    auto* grid = part<QAbstractItemView>(list, "DBGridEh1");
    HIS_STEP(fill(c, "EditZYH", "0000000107"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("赵军 chosen", [list] { return part<QLineEdit>(list, "EditBRXM")->text() == "赵军"; }));
    HIS_STEP(c.click(part<QPushButton>(list, "BtnCX")));
    HIS_STEP(c.until("his three charges", [grid] { return Cashier::activeModal() || grid->model()->rowCount() == 3; }));
    int ct = -1;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
      if (grid->model()->index(r, 0).data().toString() == "头颅CT平扫") ct = r;
    if (ct < 0) throw ScenarioStopped{"no head CT in the list"};
    HIS_STEP(c.doubleClick(grid, ct));
    auto editor_step = c.until("the approval editor", [] {
      return Cashier::activeModal() && Cashier::activeModal()->windowTitle() == "病人医保目录审批编辑";
    });
    co_await editor_step;
    HIS_STEP(c.key(Qt::Key_S, Qt::AltModifier));
    HIS_STEP(c.until("the editor to close", [] {
      return !Cashier::activeModal() || Cashier::activeModal()->windowTitle() != "病人医保目录审批编辑";
    }));
    HIS_STEP(c.until("the CT approved in the list", [grid] {
      if (Cashier::activeModal()) return true;
      for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, 0).data().toString() == "头颅CT平扫") return grid->model()->index(r, 9).data().toString() == "已审批";
      return false;
    }));
    if (Cashier::activeModal()) throw ScenarioStopped{"a box after the approval: " + Cashier::read(Cashier::activeModal()).text};
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the list to close", [] { return desk("FrmZYSF_SHFYCX") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(money("select SPJE00 from YK_YBMLSP where ZYID00 = 507 and SFXMID = 9 and ZFRQ00 = '20991231'", Binds{}), "200.00");
  EXPECT_EQ(value("select count(*) from BM_YYSFTJ").toInt(), 0);
}

HIS_INSTANTIATE_DB_TEST(ChargeQueries);

}  // namespace
}  // namespace his::acceptance
