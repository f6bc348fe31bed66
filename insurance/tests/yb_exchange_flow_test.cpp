// Whole exchange cycles with the insurance client simulator as a separate
// process: the request written, the modal wait window polling, the reply
// judged by the operation's timer; F5 and the supervisor's end of a wait.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/session/session_state.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_wait_form.h"
#include "testing/db_fixture.h"
#include "testing/test_paths.h"

namespace his::insurance {
namespace {

// Runs whole request and reply cycles against a simulator process that answers from a script. A
// test starts the simulator, writes a request into an exchange directory and calls WaitForYBReply,
// which blocks until the cycle has an outcome. The test then checks the result, the shared values
// in YB() and the messages recorded on the way. Since the wait blocks, a key press has to be
// scheduled before it. SetUp points the session at directories inside a temporary one and resets
// YB(), and TearDown stops the simulator before it puts the session back.
class ExchangeFlowTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped()) return;
    yb = dir.path() + "/yb";
    nh = dir.path() + "/nh";
    QDir().mkpath(yb);
    QDir().mkpath(nh);
    // The copy is taken before the directories and the operator are overwritten, so TearDown
    // restores what stood here before the test.
    saved = Session();
    Session().YBExchangeDir = yb;
    Session().NHExchangeDir = nh;
    Session().BJExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    Session().OperatorId = 1001;
    // YB() outlives a single test, so a reply value left by an earlier one could otherwise satisfy
    // a check here.
    YB() = YBExchangeValues{};
  }
  void TearDown() override {
    if (sim.state() != QProcess::NotRunning) {
      sim.kill();
      sim.waitForFinished(3000);
    }
    Session() = saved;
    DbTest::TearDown();
  }

  // Returns only once the simulator has started and printed something, so a request written next
  // meets a running process. One script line per answer; both exchange directories are handed
  // over, so it can serve either. The function has to return void because the ASSERT macros do.
  void StartSim(const QStringList& script) {
    QFile f(dir.path() + "/script.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script.join('\n').toUtf8());
    // Closing flushes the script to disk before the simulator opens it.
    f.close();
    sim.start(his::testing::InsuranceSimProgram(), {"--dir", yb, "--dir", nh, "--script", f.fileName(), "--timeout", "60"});
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(sim.waitForReadyRead(5000));
  }

  // The timer fires inside the event loop that the modal wait runs, which is how a test acts while
  // its own thread is held in WaitForYBReply.
  static void Later(int ms, std::function<void()> f) { QTimer::singleShot(ms, qApp, std::move(f)); }

  // Presses F5 in the open wait window; `inDialog` runs in the supervisor
  // dialog when one opens. Returns through the flags what was seen.
  void PressF5Later(int ms, std::function<void(TfrmZYSF_CZYHD0*)> inDialog, bool* splashOpen, bool* dialogShown) {
    // The lambdas copy the pointers, not the flags, so the caller's flags must live until both
    // timers have fired. The flags stay false when no wait window is up.
    Later(ms, [=] {
      auto* splash = qobject_cast<TfrmZYSF_Splash*>(QApplication::activeModalWidget());
      *splashOpen = splash && splash->isVisible() && !splash->EnabledTimer().isEmpty();
      if (!splash) return;
      // Scheduled before the key press, because a modal dialog opened by F5 could keep keyClick
      // from returning. If no dialog opens, the active modal widget is still the wait window, the
      // cast gives null and the flag is set to false.
      Later(200, [=] {
        auto* d = qobject_cast<TfrmZYSF_CZYHD0*>(QApplication::activeModalWidget());
        *dialogShown = d != nullptr;
        if (d) inDialog(d);
      });
      QTest::keyClick(splash, Qt::Key_F5);
    });
  }

  // Fills in both fields each time, so it can be called again on a dialog that stayed open after a
  // refused attempt.
  static void Supervisor(TfrmZYSF_CZYHD0* d, const QString& badge, const QString& password) {
    d->edtUser->setText(badge);
    d->edtPasswd->setText(password);
    d->btnOK->click();
  }

  // Keeps only the messages recorded as "dialog"; a question asked during the wait is left out and
  // does not upset the counts.
  QList<his::testing::Shown> Dialogs() const {
    QList<his::testing::Shown> l;
    for (const his::testing::Shown& s : messages.shown)
      if (s.what == "dialog") l << s;
    return l;
  }

  static YBWaitOptions SwipeOf(const QString& operation) {
    YBWaitOptions o;
    o.swipeOperation = operation;
    return o;
  }
  static YBWaitOptions InpatientOf(const QString& no) {
    YBWaitOptions o;
    o.inpatientNo = no;
    return o;
  }

  // Counts the rows a supervisor's end of a wait leaves behind; zero means that no end was
  // recorded.
  int EndRecords() { return db().scalar("select count(*) from ZY_QXYBFS").toInt(); }

  // Declared before the process, so it is destroyed after it and the directories outlast the
  // simulator.
  QTemporaryDir dir;
  QString yb, nh;
  QProcess sim;
  SessionState saved;
};

// One cycle and its expected outcome. The script goes to the simulator, the operation into the
// request and the timer into the wait. With an empty caption the message and detail are not looked
// at.
struct FlowCase {
  const char* what;
  QString script;  // the simulator's answer
  QString operation;
  QString timer;
  YBWaitResult result;
  QString caption;  // of the failure dialog; empty: none shown
  QString message;
  QString detail;
};

// One simulator serves all cases and uses up one "next" line per request, so requests must follow
// the order of the list. A request that cannot be written therefore ends the test, as later cases
// would get the wrong answers.
TEST_P(ExchangeFlowTest, AnswersGiveEachTimersOutcome) {
  const QList<FlowCase> cases = {
      {"admission swipe answered", "ok", "住院登记_刷卡", "Timer_ZYSK", YBWaitResult::Ok, "", "", ""},
      {"admission swipe failed", "error 卡已挂失", "住院登记_刷卡", "Timer_ZYSK", YBWaitResult::Cancel, "医保操作失败",
       "医保病人刷卡失败,请保存此信息并与系统管理员联系！医保接口操作失败原因: 卡已挂失", "医保提示信息： 卡已挂失"},
      {"admission swipe refused", "refused 不在参保期", "住院登记_刷卡", "Timer_ZYSK", YBWaitResult::Cancel,
       "医保病人入院审请失败", "医保病人刷卡失败,请保存此信息并与系统管理员联系！医保接口操作失败原因: 不在参保期",
       "医保提示信息： 不在参保期"},
      {"admission swipe of an unlisted card state", "ok icztmc=挂失", "住院登记_刷卡", "Timer_ZYSK",
       YBWaitResult::Cancel, "医保操作失败", "医保病人刷卡失败,原因:医保病人所使用的医保卡不是有效的医保卡:挂失",
       "医保病人刷卡失败,原因:医保病人所使用的医保卡不是有效的医保卡:挂失"},
      {"admission swipe answered late", "late 1", "住院登记_刷卡", "Timer_ZYSK", YBWaitResult::Ok, "", "", ""},
      {"reply of another section", "garbled section", "住院登记_取消住院登记", "Timer_RYQX", YBWaitResult::Cancel,
       "医保操作失败", "医保病人取消住院登记操作失败,原因:医保接口操作失败,医保接口文件类型不对！", "医保接口文件类型不对！"},
      {"cancel admission failed", "error 无此住院记录", "住院登记_取消住院登记", "Timer_RYQX", YBWaitResult::Cancel,
       "医保操作失败", "医保病人取消住院登记操作失败,原因:医保接口操作失败,无此住院记录", "无此住院记录"},
      {"charge reversal", "ok", "住院收费_住院收费冲销", "Timer_ZYCX", YBWaitResult::Ok, "", "", ""},
      {"cancel discharge failed", "error 已结算", "出院登记_取消出院登记", "Timer_CYQX", YBWaitResult::Cancel,
       "医保操作失败", "医保病人取消出院登记操作失败,原因:医保接口操作失败,已结算", "已结算"},
      {"cost-estimate swipe, its own caption", "error 无卡", "住院费用测算_刷卡", "tmr_zycssk", YBWaitResult::Cancel,
       "住院费用测算刷卡操作失败", "住院费用测算刷卡操作失败,原因:住院费用测算刷卡接口操作失败,无卡", "无卡"},
      {"work-injury swipe refused", "refused 未登记", "工伤住院登记_刷卡", "Timer_gsrydjsk", YBWaitResult::Cancel,
       "社保工伤病人入院审请失败",
       "社保工伤病人刷卡失败,请保存此信息并与系统管理员联系！社保工伤计帐收费接口操作失败原因: 未登记",
       "社保工伤提示信息： 未登记"},
  };
  QStringList script{"# one answer per case, in order"};
  // The case "error 无卡", for example, becomes the script line "next error 无卡".
  for (const FlowCase& c : cases) script << "next " + c.script;
  StartSim(script);
  for (const FlowCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, so the dialog count below covers this cycle alone.
    messages.clear();
    YB() = YBExchangeValues{};
    // The reset above wipes the card number and id, so each case gets them again; the registration
    // number is filled only for operations that begin with 工伤.
    YB().YBReplyCardNo = "YB3301000001";
    YB().YBReplyId = "330100000001";
    YB().WorkInjuryRegNo = c.operation.startsWith("工伤") ? "GS1" : "";
    ASSERT_TRUE(WriteYBRequestFile(c.operation, "", "", ""));
    EXPECT_EQ(WaitForYBReply(c.timer), c.result);
    // A swipe first asks whether the patient is rural-cooperative (No).
    const QList<his::testing::Shown> shown = Dialogs();
    if (c.caption.isEmpty()) {
      EXPECT_TRUE(shown.isEmpty()) << messages.texts().join('\n').toStdString();
    } else {
      ASSERT_EQ(shown.size(), 1) << messages.texts().join('\n').toStdString();
      EXPECT_EQ(shown[0].caption, c.caption);
      // The dialog's detail holds the message, a line break and the detail.
      EXPECT_EQ(shown[0].detail, c.message + "\r\n" + c.detail);
    }
  }
}

TEST_P(ExchangeFlowTest, SwipeValuesAndGarbledReplies) {
  // A reply file left unreadable fails after a second rather than holding the cashier.
  setLoginIni("YBJK", "REPLYWAIT", "1");
  StartSim({"next ok", "next garbled name", "next garbled numbers", "next garbled half"});
  ASSERT_TRUE(WriteYBRequestFile("住院登记_刷卡", "", "", ""));
  ASSERT_EQ(WaitForYBReply("Timer_ZYSK"), YBWaitResult::Ok);
  EXPECT_EQ(YB().YBReplyName, "王建华");
  EXPECT_EQ(YB().YBReplyCardNo, "YB3301000001");
  EXPECT_EQ(db().scalar("select ZT0000 from IC_YBHMD0 where YBKH00 = 'YB3301000001'").toString(), "1");

  ASSERT_TRUE(WriteYBRequestFile("住院收费_刷卡", "", "", ""));
  ASSERT_EQ(WaitForYBReply("Timer_SFSK", SwipeOf("住院收费_刷卡")), YBWaitResult::Ok);
  // A garbled name does not fail the swipe: the wait still returns Ok and the name arrives with
  // asterisks in it.
  EXPECT_EQ(YB().YBReplyName, "王*华*");

  YBRequestFile charge("zysf");
  charge.add("cardno", "YB3301000001");
  ASSERT_TRUE(SaveYBRequest(charge, yb));
  // "12,5x" is no amount: the charge fails, naming the key, instead of reading 0.00.
  messages.clear();
  ASSERT_EQ(WaitForYBReply("Timer_ZYSF"), YBWaitResult::Cancel);
  EXPECT_TRUE(YB().YBReplyError.contains("=[12,5x]不是有效的数值")) << YB().YBReplyError.toStdString();
  ASSERT_EQ(Dialogs().size(), 1);
  EXPECT_TRUE(Dialogs()[0].detail.contains("12,5x"));

  messages.clear();
  ASSERT_TRUE(WriteYBRequestFile("住院登记_刷卡", "", "", ""));
  ASSERT_EQ(WaitForYBReply("Timer_ZYSK"), YBWaitResult::Cancel);
  EXPECT_TRUE(YB().YBReplyError.contains("不完整")) << YB().YBReplyError.toStdString();
  ASSERT_EQ(Dialogs().size(), 1);
}

TEST_P(ExchangeFlowTest, SettlementChargeAmountsAddUpAndAnErrorFails) {
  StartSim({"next ok", "next ok error=余额不足"});
  // Builds a new request on each call, so both cycles send the same content. Amounts added after
  // addSection belong to that section.
  auto request = [&] {
    YBRequestFile charge("zysf");
    charge.add("cardno", "YB3301000001").add("cfxms0", "3");
    charge.addSection("yb0000").add("西药费", "100.01").add("检查费", "33.33");
    charge.addSection("fyb000").add("材料费", "0.07");
    return charge;
  };
  ASSERT_TRUE(SaveYBRequest(request(), yb));
  ASSERT_EQ(WaitForYBReply("Timer_ZYSF"), YBWaitResult::Ok);
  // The amounts of both sections count: 100.01 + 33.33 + 0.07 = 133.41, or 13341 cents. The three
  // parts must add up to it exactly, as must the reply's total below.
  EXPECT_EQ(YB().YBReplyJjzfe + YB().YBReplyZhzfe + YB().YBReplyGrzfe, Money::fromCents(13341));
  EXPECT_EQ(YB().YBReplyMxzje, Money::fromCents(13341));
  EXPECT_EQ(YB().YBReplyCfxms, "3");
  EXPECT_FALSE(YB().YBReplyDjlsh.isEmpty());

  messages.clear();
  ASSERT_TRUE(SaveYBRequest(request(), yb));
  EXPECT_EQ(WaitForYBReply("Timer_ZYSF"), YBWaitResult::Cancel);
  // Counts messages of every kind, not only dialogs, so this also proves that no question was
  // asked.
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "医保操作失败");
  EXPECT_EQ(messages.shown[0].detail, "医保病人住院收费操作失败,原因:医保接口操作失败,余额不足\r\n余额不足");
}

// For this timer a failed send still returns Ok and shows no message. The outcome is told only by
// YBFailText, which carries the inpatient number from the options and, on failure, the reason.
TEST_P(ExchangeFlowTest, DailyBillResultText) {
  StartSim({"next error 网络中断", "next ok"});
  ASSERT_TRUE(SaveYBRequest(YBRequestFile("rqdfs"), yb));
  EXPECT_EQ(WaitForYBReply("Timer_ZYRQDFS", InpatientOf("Z0001")), YBWaitResult::Ok);
  EXPECT_EQ(YB().YBFailText, "●×失败! 住院号: Z0001医保病人日清单发送失败! 原因： 网络中断");
  ASSERT_TRUE(SaveYBRequest(YBRequestFile("rqdfs"), yb));
  EXPECT_EQ(WaitForYBReply("Timer_ZYRQDFS", InpatientOf("Z0001")), YBWaitResult::Ok);
  EXPECT_EQ(YB().YBFailText, "◆√ 恭喜! 住院号: Z0001医保病人日清单发送成功!");
  EXPECT_FALSE(YB().YBReplyJspc.isEmpty());
  EXPECT_TRUE(messages.shown.isEmpty());
}

// A complete, successful reply is planted in both directories before the cycle starts. The late
// answer leaves time for it to be picked up by mistake, which would show as the name OLD.
TEST_P(ExchangeFlowTest, AnEarlierCyclesReplyIsNeverRead) {
  for (const QString& d : {yb, nh}) {
    QFile f(d + "/reply.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[rydjsk]\r\nreply=TRUE\r\nsuccess=TRUE\r\nxming0=OLD\r\n");
  }
  StartSim({"next late 1"});
  ASSERT_TRUE(WriteYBRequestFile("住院登记_刷卡", "", "", ""));
  ASSERT_EQ(WaitForYBReply("Timer_ZYSK"), YBWaitResult::Ok);
  EXPECT_EQ(YB().YBReplyName, "王建华");
}

TEST_P(ExchangeFlowTest, F5NeverEndsASwipeOrASettlementCharge) {
  for (const QString& timer : {QString("Timer_ZYSK"), QString("Timer_ZYSF")}) {
    SCOPED_TRACE(timer.toStdString());
    // On the second pass the first simulator may still be running, and one QProcess cannot start a
    // second program until the first has ended.
    if (sim.state() != QProcess::NotRunning) {
      sim.kill();
      sim.waitForFinished();
    }
    StartSim({"next late 2"});
    if (timer == "Timer_ZYSK") {
      ASSERT_TRUE(WriteYBRequestFile("住院登记_刷卡", "", "", ""));
    } else {
      ASSERT_TRUE(SaveYBRequest(YBRequestFile("zysf"), yb));
    }
    bool open = false, dialog = false;
    // The late answer keeps the wait open for the key at 500 ms and the look for a dialog 200 ms
    // later. Should a dialog open after all, it is closed so that the test fails instead of
    // hanging.
    PressF5Later(500, [](TfrmZYSF_CZYHD0* d) { d->btnExit->click(); }, &open, &dialog);
    EXPECT_EQ(WaitForYBReply(timer), YBWaitResult::Ok);
    EXPECT_TRUE(open);
    EXPECT_FALSE(dialog);
    EXPECT_EQ(EndRecords(), 0);
  }
}

TEST_P(ExchangeFlowTest, ASupervisorWithoutTheRightCannotEndAWait) {
  StartSim({"next late 2"});
  YB().YBReplyCardNo = "C1";
  YB().YBReplyId = "I1";
  ASSERT_TRUE(WriteYBRequestFile("出院登记_取消出院登记", "", "", ""));
  bool open = false, dialog = false;
  PressF5Later(300, [](TfrmZYSF_CZYHD0* d) { Supervisor(d, "1001", "Zysf@1001"); }, &open, &dialog);
  EXPECT_EQ(WaitForYBReply("Timer_CYQX"), YBWaitResult::Ok);  // the late answer ended it
  EXPECT_TRUE(open);
  EXPECT_TRUE(dialog);
  EXPECT_TRUE(messages.sawText("该用户没有权限！"));
  EXPECT_EQ(EndRecords(), 0);
}

TEST_P(ExchangeFlowTest, ASupervisorEndsAHangingWait) {
  // No answer ever comes, so only the supervisor can end this wait.
  StartSim({"* never"});
  YB().YBReplyCardNo = "C1";
  YB().YBReplyId = "I1";
  ASSERT_TRUE(WriteYBRequestFile("出院登记_取消出院登记", "", "", ""));
  bool open = false, dialog = false, wrongFirst = false;
  // Capturing by reference is sound here, as the wait below keeps this function's locals alive
  // while the callback runs.
  PressF5Later(
      300,
      [&](TfrmZYSF_CZYHD0* d) {
        Supervisor(d, "admin", "wrong");  // a wrong password keeps the dialog open
        wrongFirst = d->isVisible() && !d->VerifiedUser();
        Supervisor(d, "admin", "Admin@2026");
      },
      &open, &dialog);
  const YBWaitResult r = WaitForYBReply("Timer_CYQX");
  EXPECT_TRUE(open);
  EXPECT_TRUE(dialog);
  EXPECT_TRUE(wrongFirst);
  EXPECT_EQ(r, YBWaitResult::EndedBySupervisor);
  EXPECT_EQ(YB().YBReplySuccess, "");
  // A second connection sees only committed rows, so finding the record here shows it does not
  // hang on the caller's transaction.
  auto other = openSecondConnection("flow_check");
  QSqlQuery q = other->select("select CARDNO, CZLX00, CZY000, HDR000, CZRQ00 from ZY_QXYBFS");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "C1");
  EXPECT_EQ(q.value(1).toString(), "出院登记_取消出院登记");
  // This is the OperatorId set in SetUp, not the supervisor who signed in to the dialog.
  EXPECT_EQ(q.value(2).toInt(), 1001);
  EXPECT_EQ(q.value(3).toInt(), 0);
  EXPECT_EQ(q.value(4).toString(), db().serverNow().toString("yyyyMMdd"));
}

// While the caller's own writes are open, other workstations wait for them:
// the wait ends by itself after its bound, F5 opens no supervisor's dialog
// (a person typing while the writes are held), and the caller's work stays
// for the caller to roll back.
TEST_P(ExchangeFlowTest, AWaitInsideOpenWritesEndsAtItsBoundWithoutTheSupervisor) {
  // Sets the bound to one second, matching the 1000 ms in the expected text. The key at 300 ms and
  // the look for a dialog at 500 ms both fall inside it.
  setLoginIni("MAIN", "PEERWAIT", "1");
  StartSim({"* never"});
  // Left uncommitted on purpose: this open write is what puts the wait under the bound.
  db().exec("insert into BM_DQFZX0 (XZQH00, DQMC00, FZXMC0) values ('OPEN', 'open', 'open')");
  YB().YBReplyCardNo = "C1";
  YB().YBReplyId = "I1";
  ASSERT_TRUE(WriteYBRequestFile("出院登记_取消出院登记", "", "", ""));
  bool open = false, dialog = false;
  PressF5Later(300, [](TfrmZYSF_CZYHD0* d) { Supervisor(d, "admin", "Admin@2026"); }, &open, &dialog);
  EXPECT_EQ(WaitForYBReply("Timer_CYQX"), YBWaitResult::Cancel);
  EXPECT_TRUE(open);
  EXPECT_FALSE(dialog);
  EXPECT_EQ(YB().YBReplyError, PeerWaitText(1000));
  EXPECT_TRUE(messages.sawText(PeerWaitText(1000)));
  EXPECT_EQ(EndRecords(), 0);
  // Still holding writes shows that the wait did not commit them; the row counted next, on the
  // same connection, shows that it did not roll them back.
  EXPECT_TRUE(db().holdsWrites());
  EXPECT_EQ(db().scalar("select count(*) from BM_DQFZX0 where XZQH00 = 'OPEN'").toInt(), 1);
}

// Parameterised tests run only once they are instantiated, so without this line none of the cases
// above would execute.
HIS_INSTANTIATE_DB_TEST(ExchangeFlowTest);

}  // namespace
}  // namespace his::insurance
