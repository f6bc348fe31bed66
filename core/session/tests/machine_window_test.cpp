// Workstation registration and the cashier window claimed at login.
#include <gtest/gtest.h>

#include "core/session/machine_window.h"
#include "testing/login_test_support.h"

namespace his {
namespace {

// Drives CheckMachineWindow through a login fixture and checks who is let in, which cashier window
// is taken and what is logged. A test sets its ini values, reloads them, logs in as operator 1001
// and only then makes the call, as the call works from the session the login has filled. Results
// are read from two sides: Session() for what the program now believes, and BM_CKBM00 and
// XT_XTCZRZ for what was written.
class MachineWindowTest : public testing::LoginDbTest {
 protected:
  QString windowState(int no) {
    return db().scalar("select ZT0000 from BM_CKBM00 where CKBH00=:n", {{":n", no}}).toString();
  }
  int windowOperator(int no) {
    return db().scalar("select CZY000 from BM_CKBM00 where CKBH00=:n", {{":n", no}}).toInt();
  }
};

TEST_P(MachineWindowTest, RegistrationSwitchDecidesForAnUnknownMachine) {
  struct Case {
    const char* switchValue;
    bool allowed;
  } cases[] = {{"Y", false}, {"N", true}, {"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switchValue);
    // Messages pile up across the loop, and a refused case expects exactly one, so they are
    // dropped before each round.
    messages.clear();
    Session() = SessionState{};
    reloadIni();
    loginAs1001();
    SetHostAddressOverride("10.9.9.9");
    if (*c.switchValue) setParam("XT_SQIPDZ", c.switchValue);
    EXPECT_EQ(CheckMachineWindow(), c.allowed);
    // The machine number is "0" whether the unknown address is refused or let through; only the
    // return value tells the two apart.
    EXPECT_EQ(Session().MachineNo, "0");
    if (!c.allowed) {
      ASSERT_EQ(messages.shown.size(), 1);
      EXPECT_EQ(messages.shown[0].text, "本机10.9.9.9无权在该部门操作该系统！");
    } else {
      // Window 2 belongs to no machine, like this unregistered one.
      EXPECT_EQ(Session().CashierWindowNo, "2");
    }
  }
}

TEST_P(MachineWindowTest, ClaimModesAndTheOperationLog) {
  // Mode "Y" writes state 0 and the operator. "M" writes the state alone, so CZY000 stays null and
  // reads as 0 through toInt(). "X" leaves the row as it was, at state 1.
  struct Case {
    const char* mode;
    const char* stateAfter;
    int operatorAfter;
  } cases[] = {{"Y", "0", 1001}, {"M", "0", 0}, {"X", "1", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Session() = SessionState{};
    reloadIni();
    loginAs1001();
    // A claim stays in the table after its round, so windows go back to state 1 without an
    // operator, and the log is emptied so that the unfiltered select below can only find this
    // round's row.
    db().exec("update BM_CKBM00 set ZT0000='1', CZY000=null");
    db().exec("delete from XT_XTCZRZ");
    db().commit();
    setParam("YF_CKJRZTXG", c.mode);
    ASSERT_TRUE(CheckMachineWindow());
    EXPECT_EQ(Session().CashierWindowNo, "1");
    EXPECT_EQ(Session().CashierWindowName, "住院收费1号窗口");
    EXPECT_EQ(windowState(1), c.stateAfter);
    EXPECT_EQ(windowOperator(1), c.operatorAfter);
    const QString log = db().scalar("select CZNR00 from XT_XTCZRZ").toString();
    // A log row goes with a state change: "Y" and "M" log 1->0, while "X" changes nothing and logs
    // nothing.
    if (QString(c.stateAfter) == "0")
      EXPECT_EQ(log, "XTDM:5 操作员:王收费 操作员机器ip:127.0.0.1 操作内容：窗口1状态1->0");
    else
      EXPECT_TRUE(log.isEmpty());
  }
}

TEST_P(MachineWindowTest, DefaultWindowComesFirstAndNoWindowLeavesStateThree) {
  setLoginIni("OTHER", "MRCKBH", "2");
  reloadIni();
  loginAs1001();
  ASSERT_TRUE(CheckMachineWindow());
  EXPECT_EQ(Session().CashierWindowNo, "2");

  // Number and state are wiped by hand, so that the empty number and the "3" below can only come
  // from the second call.
  Session().CashierWindowNo.clear();
  Session().CashierWindowState.clear();
  Session().DeptId = 201;  // a department without windows
  ASSERT_TRUE(CheckMachineWindow());
  EXPECT_TRUE(Session().CashierWindowNo.isEmpty());
  EXPECT_EQ(Session().CashierWindowState, "3");
}

TEST_P(MachineWindowTest, ReloginToAnotherWindowAsksAboutTheOneInUse) {
  setLoginIni("OTHER", "CKTCXG", "Y");
  reloadIni();
  loginAs1001();
  ASSERT_TRUE(CheckMachineWindow());
  ASSERT_EQ(Session().CashierWindowNo, "1");
  ASSERT_EQ(Session().CashierWindowState, "0");

  // Another department's window is chosen now; the operator says No first.
  db().exec("insert into BM_CKBM00 (CKBH00, CKMC00, BMBH00, FLAG00, JQBH00, ZT0000) values (7, '财务窗口', 102, '1', 0, '1')");
  db().commit();
  Session().DeptId = 102;
  messages.yesNoAnswers = {false};
  EXPECT_FALSE(CheckMachineWindow());
  // Answering No changes nothing in the session: the operator still holds window 1 in state 0.
  EXPECT_EQ(Session().CashierWindowNo, "1");
  EXPECT_EQ(Session().CashierWindowState, "0");
  ASSERT_FALSE(messages.shown.isEmpty());
  EXPECT_EQ(messages.shown.last().caption, "住院收费1号窗口可能还在工作中！");
  EXPECT_EQ(messages.shown.last().text, "请确认该窗口已退出工作！");

  messages.yesNoAnswers = {true};
  EXPECT_TRUE(CheckMachineWindow());
  EXPECT_EQ(Session().CashierWindowNo, "7");
  EXPECT_EQ(windowState(7), "0");
  // After Yes both windows move: 7 is claimed and goes to 0, and 1 is given up and goes from 0 to
  // 2, with one log row for that release.
  EXPECT_EQ(windowState(1), "2");
  EXPECT_EQ(db().scalar("select count(*) from XT_XTCZRZ where CZNR00 like '%窗口1状态0->2'").toInt(), 1);
}

TEST_P(MachineWindowTest, ReloginToTheSameWindowAsksNothingAndReleasesNothing) {
  setLoginIni("OTHER", "CKTCXG", "Y");
  reloadIni();
  loginAs1001();
  ASSERT_TRUE(CheckMachineWindow());
  db().exec("delete from XT_XTCZRZ");
  db().commit();
  messages.clear();
  ASSERT_TRUE(CheckMachineWindow());
  EXPECT_EQ(Session().CashierWindowNo, "1");
  EXPECT_TRUE(messages.shown.isEmpty());
  EXPECT_EQ(windowState(1), "0");
  EXPECT_EQ(db().scalar("select count(*) from XT_XTCZRZ").toInt(), 0);  // still in use: not claimed again
}

TEST_P(MachineWindowTest, AFailedLookupPassesOnlyWhenRegistrationIsNotRequired) {
  loginAs1001();
  db().exec("drop table XT_SQIPDZ");
  db().commit();
  EXPECT_TRUE(CheckMachineWindow());
  // XT_SQIPDZ names both the dropped table and this parameter. The table is still gone, so the
  // same failed lookup that passed above is now refused.
  setParam("XT_SQIPDZ", "Y");
  messages.clear();
  EXPECT_FALSE(CheckMachineWindow());
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_TRUE(messages.shown[0].text.contains("127.0.0.1"));
}

HIS_INSTANTIATE_DB_TEST(MachineWindowTest);

}  // namespace
}  // namespace his
