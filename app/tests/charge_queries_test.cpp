// The charge queries on the demo as shipped, reached from the main window's
// menu as a cashier reaches them: what 刘芳 still awaits charging, tab by
// tab. The database is looked at after each step.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QLabel>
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

HIS_INSTANTIATE_DB_TEST(ChargeQueries);

}  // namespace
}  // namespace his::acceptance
