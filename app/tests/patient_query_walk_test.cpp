// 住院病人信息查询 on the demo as shipped, reached from the main window as a
// cashier reaches it: 刘芳's inpatient number and Enter open her stay in the
// result window, 显示病人账目信息 shows her account, 退出 closes the window.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>

#include "app/tests/cashier_desks.h"

namespace his::acceptance {
namespace {

class PatientQueryWalk : public CashierDesks {
 protected:
  static int rowsOf(QWidget* desk, const char* grid) { return part<QAbstractItemView>(desk, grid)->model()->rowCount(); }
};

TEST_P(PatientQueryWalk, FindsAStayAndShowsItsAccounts) {
  QString name;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_TJ_brcir", "frmMZSF_BRXXB0"));
    HIS_STEP(fill(c, "edZYH000", "0000000102"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the result window", [] { return desk("frmMZSF_ShowDetailBRXX00") || Cashier::activeModal(); }));
    QWidget* result = desk("frmMZSF_ShowDetailBRXX00");
    if (!result) throw ScenarioStopped{"no result window: " + Cashier::read(Cashier::activeModal()).text};
    EXPECT_EQ(rowsOf(result, "DBGrid1"), 1);
    name = part<QLineEdit>(result, "dbeBRXM00")->text();
    HIS_STEP(c.click(part<QCheckBox>(result, "cbShowAccounts")));
    HIS_STEP(c.until("her account", [result] { return rowsOf(result, "dbgAccounts") > 0; }));
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the window to close", [] { return desk("frmMZSF_ShowDetailBRXX00") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(name, value("select XM0000 from ZY_BRXXB0 where ZYH000 = '0000000102'").toString());
}

HIS_INSTANTIATE_DB_TEST(PatientQueryWalk);

}  // namespace
}  // namespace his::acceptance
