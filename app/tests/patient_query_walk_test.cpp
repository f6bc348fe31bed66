// 住院病人信息查询 on the demo as shipped, reached from the main window as a
// cashier reaches it: 刘芳's inpatient number and Enter open her stay in the
// result window, 显示病人账目信息 shows her account, 退出 closes the window;
// 郑华's front page goes to the insurance client and is taken back, from
// this window and from his settlement form at F8.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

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

// 郑华, whose ward recorded his diagnoses and operation, with the insurance
// client running as run-demo.sh starts it: 传送病案首页 sends his front page
// and the window marks it sent; 病案首页冲销 takes it back.
TEST_P(PatientQueryWalk, SendsAFrontPageAndTakesItBack) {
  startInsuranceClient();
  if (HasFatalFailure()) return;
  QStringList sent, withdrawn;
  QString sentFlag;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(openDesk(c, "Action_TJ_brcir", "frmMZSF_BRXXB0"));
    HIS_STEP(fill(c, "edZYH000", "0000000109"));
    HIS_STEP(c.key(Qt::Key_Return));
    HIS_STEP(c.until("the result window", [] { return desk("frmMZSF_ShowDetailBRXX00") || Cashier::activeModal(); }));
    QWidget* result = desk("frmMZSF_ShowDetailBRXX00");
    if (!result) throw ScenarioStopped{"no result window: " + Cashier::read(Cashier::activeModal()).text};
    auto* send = part<QPushButton>(result, "btnSendBASY");
    auto* back = part<QPushButton>(result, "btnReverseBASY");
    EXPECT_TRUE(send->isEnabled());
    EXPECT_FALSE(back->isEnabled());
    HIS_STEP(c.click(send));
    auto sending = boxesUntil(c, "the front page sent", [back] { return back->isEnabled(); });
    sent = co_await sending;
    sentFlag = value("select FSCGBZ from ZY_BASYXX where ZYID00 = 509").toString();
    HIS_STEP(c.click(back));
    auto withdrawing = boxesUntil(c, "the front page taken back", [back] { return !back->isEnabled(); });
    withdrawn = co_await withdrawing;
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the window to close", [] { return desk("frmMZSF_ShowDetailBRXX00") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(sent, QStringList{"病案传送成功!"});
  EXPECT_EQ(sentFlag, "1");
  EXPECT_EQ(withdrawn, QStringList{"病案传送撤消成功!"});
  EXPECT_EQ(value("select FSCGBZ from ZY_BASYXX where ZYID00 = 509").toString(), "0");
}

// F8, 郑华 in the discharge list, 确定 opens his settlement form: 病案传送
// sends his front page and 取消传送 takes it back, without settling him.
TEST_P(PatientQueryWalk, TheSettlementFormSendsTheFrontPage) {
  startInsuranceClient();
  if (HasFatalFailure()) return;
  QStringList sent, withdrawn;
  const int code = runProgram([&](Cashier& c) -> Step<> {
    HIS_STEP(logIn(c));
    HIS_STEP(c.key(Qt::Key_F8));
    HIS_STEP(c.until("the discharge list", [] { return desk("frmZYSF_ChuYuanJieSuan") || Cashier::activeModal(); }));
    QWidget* list = desk("frmZYSF_ChuYuanJieSuan");
    if (!list) throw ScenarioStopped{"no discharge list: " + Cashier::read(Cashier::activeModal()).text};
    HIS_STEP(fill(c, "edZYH000", "0000000109"));
    HIS_STEP(c.key(Qt::Key_Return));
    auto listed = boxesUntil(c, "郑华 in the list", [list] { return rowsOf(list, "DBGrid1") > 0; });
    co_await listed;
    HIS_STEP(c.key(Qt::Key_Q, Qt::AltModifier));
    auto opened = boxesUntil(c, "the settlement form", [] { return desk("frmZYSF_FYJS00") != nullptr; });
    co_await opened;
    QWidget* form = desk("frmZYSF_FYJS00");
    auto* send = part<QPushButton>(form, "BtnSendBasy");
    auto* cancel = part<QPushButton>(form, "BtnCancelBasy");
    HIS_STEP(c.until("the buttons", [send] { return Cashier::activeModal() || send->isEnabled(); }));
    HIS_STEP(c.click(send));
    auto sending = boxesUntil(c, "the front page sent", [send] { return !send->isEnabled(); });
    sent = co_await sending;
    HIS_STEP(c.click(cancel));
    auto withdrawing = boxesUntil(c, "the front page taken back", [cancel] { return !cancel->isEnabled(); });
    withdrawn = co_await withdrawing;
    HIS_STEP(c.key(Qt::Key_X, Qt::AltModifier));
    HIS_STEP(c.until("the form to close", [] { return desk("frmZYSF_FYJS00") == nullptr; }));
    HIS_STEP(exitProgram(c));
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(sent, QStringList{"病案传送成功!"});
  EXPECT_EQ(withdrawn, QStringList{"病案传送撤消成功!"});
  EXPECT_EQ(value("select count(*) from ZY_JZB000 where ZYID00 = 509").toInt(), 0);
}

HIS_INSTANTIATE_DB_TEST(PatientQueryWalk);

}  // namespace
}  // namespace his::acceptance
