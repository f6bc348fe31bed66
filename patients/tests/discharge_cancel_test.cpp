// Cancelling a discharge: the allowed days, the procedure, which insurers are
// told in which order and with what (ordinary, maternity, work injury, the
// third folder, none when a supervisor allowed it), the rollback when one of
// them does not confirm, the insurance client simulator as a real process,
// two desks on one discharge, and the form's way through.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <deque>
#include <thread>

#include "core/session/stay_money_lock.h"
#include "insurance/yb_exchange_service.h"
#include "patients/discharge_cancel_form.h"
#include "patients/discharge_cancel_service.h"
#include "patients/tests/desk_test_support.h"
#include "testing/test_paths.h"

namespace his::patients {
namespace {

// A plain TEST without a database: the current day is passed in, so the result does not depend on
// the clock.
TEST(DischargeCancelDays, ADischargeIsCancelledOnlyWithinTheAllowedDays) {
  const QDate today(2026, 12, 16);
  // The limit counts back from today and includes its last day: with 3 days on the 16th, the 13th
  // is still allowed and the 12th, four days back, is not. A limit of 0 leaves only today, and an
  // empty discharge day is refused.
  struct Case {
    const char* day;
    int days;
    bool allowed;
  } cases[] = {
      {"20261216", 0, true}, {"20261215", 0, false}, {"20261213", 3, true},
      {"20261212", 3, false}, {"", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.day) + " " + std::to_string(c.days));
    EXPECT_EQ(WithinDischargeCancelDays(c.day, c.days, today), c.allowed);
  }
}

// What the insurers were asked, and their answers in order (true: confirmed).
struct ScriptedExchanges {
  // Used up from the front, one for each request. Once empty, or if never filled, every further
  // request is confirmed.
  std::deque<StayExchangeEnd::Kind> answers;
  QStringList asked;  // operation/kind/serial/reversal document/prefix
  StayExchanger exchanger() {
    // The lambda captures this object by pointer, so the object must outlive every exchanger taken
    // from it.
    return [this](const StayExchange& x) {
      insurance::YBExchangeValues v;
      // The fill callback, where there is one, writes the serial and the reversal document into v,
      // so it has to run before they are recorded.
      if (x.fill) x.fill(v);
      // Empty parts keep their slashes: a maternity stay with serial ZY3 gives
      // 出院登记_取消出院登记/1/ZY3//.
      asked << QStringList{x.operation, x.kind, v.YBReplyZylsh, v.YBReplyCxdjh, x.interfaceKind}.join('/');
      StayExchangeEnd end;
      end.kind = answers.empty() ? StayExchangeEnd::Confirmed : answers.front();
      if (!answers.empty()) answers.pop_front();
      if (end.kind == StayExchangeEnd::Failed) end.message = QStringLiteral("中心拒绝");
      return end;
    };
  }
};

class DischargeCancelTest : public testing::DeskTest {
 protected:
  // Patient 98000 + n, stay 98100 + n, discharged today in the state given.
  void Stay(int n, const char* state, const QString& serial = "0", const QString& maternity = "0",
            const QString& third = "0", const QString& workInjury = {}) {
    db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, FBBH00, YBLB00, YBID00, YBKH00) values"
              " (:b, :m, :x, '女', 3, '0', '330100000009', 'YB3301000009')",
              {{":b", 98000 + n}, {":m", QString("Q%1").arg(n)}, {":x", QString("出院%1").arg(n)}});
    // Stay 1 becomes 98101 with number QC0001. All three discharge days are set to today, so
    // Footprint can show which of them a cancellation clears and which it keeps.
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, FBBH00, YBLB00, YBZYH0, SYZYH0,"
              " BJZYH0, GSDJH0, RYRQ00, RYSJ00, CYRQ00, CYSJ00, CYDJRQ, CYDJSJ, SJCYRQ, SJCYSJ, RYBQ00, RZKS00, DQBQ00,"
              " DQKS00, BRZT00, LBBH00) values (:z, :b, :h, :m, :x, '女', 3, '0', :yb, :sy, :bj, :gs, '20261201',"
              " '09:00:00', :d, '10:00:00', :d2, '10:00:00', :d3, '10:00:00', 301, 201, 301, 201, :s, '2')",
              {{":z", 98100 + n}, {":b", 98000 + n}, {":h", QString("QC%1").arg(n, 4, 10, QChar('0'))},
               {":m", QString("Q%1").arg(n)}, {":x", QString("出院%1").arg(n)}, {":yb", serial}, {":sy", maternity},
               {":bj", third}, {":gs", workInjury}, {":d", Today()}, {":d2", Today()}, {":d3", Today()}, {":s", state}});
    // Committed, because CancelDischarge may roll back and a second connection has to see the
    // stay.
    db().commit();
  }
  // The database server's day, the same clock that Run uses, so a different clock on the test
  // machine cannot shift the limit.
  QString Today() { return db().serverNow().date().toString("yyyyMMdd"); }
  QString text(const QString& sql, const Binds& b = {}) { return db().scalar(sql, b).toString().trimmed(); }
  // The state, the office's discharge day, the actual discharge day and the ward's discharge registration.
  QString Footprint(int n) {
    // A null day is shown as '-'. A stay discharged on 16 December 2026 reads
    // 4/20261216/20261216/20261216 before the cancellation and 3/-/-/20261216 after it.
    return text("select BRZT00 || '/' || NVL(CYRQ00, '-') || '/' || NVL(SJCYRQ, '-') || '/' || NVL(CYDJRQ, '-')"
                " from ZY_BRXXB0 where ZYID00 = :z",
                {{":z", 98100 + n}});
  }
  // Back to the ward's discharge: the office's days gone (the finders offer
  // only stays without a discharge day), the ward's registration kept.
  QString WardsDischarge() { return "3/-/-/" + Today(); }
  // The ids follow the same offsets as in Stay, so n must have been set up there first. With keep
  // set, no insurer is asked.
  DischargeCancel Run(int n, bool keep = false) {
    DischargeCancel r;
    r.patientId = 98000 + n;
    r.stayId = 98100 + n;
    r.cashier = {1001, QStringLiteral("王收费"), 101};
    r.keepInsurer = keep;
    r.today = db().serverNow().date();
    return r;
  }
};

TEST_P(DischargeCancelTest, TheProcedureTakesTheStayBackToTheWardsDischarge) {
  // States 4 and 5 can be cancelled, state 2 cannot.
  Stay(1, "4");
  Stay(2, "5");
  Stay(3, "2");
  ScriptedExchanges none;
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    const DischargeCancelOutcome out = CancelDischarge(db(), Run(n), none.exchanger());
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(Footprint(n), WardsDischarge());
  }
  // Refused on the state alone; the empty list below shows that no insurer was asked for any of
  // the three stays.
  const DischargeCancelOutcome refused = CancelDischarge(db(), Run(3), none.exchanger());
  EXPECT_EQ(refused.message, "该病人不是出院状态,不能取消出院!");
  EXPECT_TRUE(none.asked.isEmpty());
  // Stays 1 and 2 have lost their discharge day; stay 3 still has one but is in state 2, so the
  // search must leave out all three.
  const PickRows listed = SearchCancellableDischarges(db(), {Today(), Today(), "QC", 0});
  EXPECT_EQ(listed.size(), 0) << "none of them is discharged by the office any more";
}

TEST_P(DischargeCancelTest, TheInsurersAreToldInTurnAndNothingIsKeptUnlessAllConfirm) {
  // The filing day decides between past review and still in review: stays 107 and 111 were filed
  // long ago, 108 today, and 109 gets no filing at all.
  db().exec("insert into ZY_GSSBDJ (ZYID00, GSDJH0, FYSBRQ) values (98107, 'GS7', '20000101')");
  db().exec("insert into ZY_GSSBDJ (ZYID00, GSDJH0, FYSBRQ) values (98108, 'GS8', :d)", {{":d", Today()}});
  db().exec("insert into ZY_GSSBDJ (ZYID00, GSDJH0, FYSBRQ) values (98111, 'GS11', '20000101')");
  // Two fee rows for stay 107: the reversal must quote the document of the later one, DJ-LAST, and
  // not DJ-OLD.
  db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, JZDH00, YBDJH0) values (98801, 98107, 5, 'DJ-OLD')");
  db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, JZDH00, YBDJH0) values (98802, 98107, 6, 'DJ-LAST')");
  db().commit();
  using K = StayExchangeEnd::Kind;
  // The number n builds the keys, so it must be unique in the table. Maternity is asked as kind 1
  // but with the ordinary serial, the third folder as kind 3 with its own serial. An empty
  // messagePart matches any message.
  struct Case {
    const char* what;
    int n;
    QString serial, maternity, third, workInjury;
    bool keep;
    std::deque<K> answers;
    bool ok;
    QStringList asked;
    QString messagePart;
  } cases[] = {
      {"self-pay", 1, "0", "0", "0", "", false, {}, true, {}, ""},
      {"insured", 2, "ZY2", "0", "0", "", false, {}, true, {"出院登记_取消出院登记//ZY2//"}, ""},
      {"maternity", 3, "ZY3", "SY3", "0", "", false, {}, true, {"出院登记_取消出院登记/1/ZY3//"}, ""},
      {"a supervisor allowed keeping the insurer", 4, "ZY4", "0", "BJ4", "", true, {}, true, {}, ""},
      {"the third folder alone", 5, "0", "0", "BJ5", "", false, {}, true, {"出院登记_取消出院登记/3/BJ5//"}, ""},
      {"the third folder refuses after the first confirmed", 6, "ZY6", "0", "BJ6", "", false, {K::Confirmed, K::Failed},
       false, {"出院登记_取消出院登记//ZY6//", "出院登记_取消出院登记/3/BJ6//"}, "医保中心已确认:出院登记_取消出院登记"},
      {"work injury past its review", 7, "ZY7", "0", "0", "GS7", false, {}, true,
       {"工伤出院登记_取消//ZY7//", "工伤住院收费_冲销//ZY7/DJ-LAST/"}, ""},
      {"work injury still in review", 8, "ZY8", "0", "0", "GS8", false, {}, true, {}, ""},
      {"work injury without a filing", 9, "ZY9", "0", "0", "GS9", false, {}, true, {}, ""},
      {"the request not written", 10, "ZY10", "0", "0", "", false, {K::NotWritten}, false,
       {"出院登记_取消出院登记//ZY10//"}, "医保接口文件生成不成功,操作失败!"},
      {"a work injury's request not written", 11, "ZY11", "0", "0", "GS11", false, {K::NotWritten}, false,
       {"工伤出院登记_取消//ZY11//"}, "社保工伤记帐收费接口文件生成不成功,操作失败!"},
      {"the wait given up", 12, "ZY12", "0", "0", "", false, {K::Abandoned}, false, {"出院登记_取消出院登记//ZY12//"},
       "医保中心未确认出院登记_取消出院登记!"},
  };
  for (const Case& c : cases) Stay(c.n, "4", c.serial, c.maternity, c.third, c.workInjury);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedExchanges ex;
    ex.answers = c.answers;
    // A failed run must give exactly this text again, which shows that the rollback restored the
    // state and all the days.
    const QString before = Footprint(c.n);
    const DischargeCancel run = Run(c.n, c.keep);
    const DischargeCancelOutcome out = CancelDischarge(db(), run, ex.exchanger());
    // Must hold after success and failure alike: an open transaction would carry over into the
    // next case.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(out.ok, c.ok) << out.message.toStdString();
    EXPECT_EQ(ex.asked, c.asked);
    EXPECT_TRUE(out.message.contains(c.messagePart)) << out.message.toStdString();
    // In case 6 the first insurer has confirmed before the second fails. The database still goes
    // back to its old state, and the message names the operation already confirmed.
    EXPECT_EQ(Footprint(c.n), c.ok ? WardsDischarge() : before);
    // A work injury still in review is cancelled without a request to the insurer; the outcome
    // carries one notice instead.
    if (c.n == 8) {
      EXPECT_EQ(out.notices.size(), 1);
    }
  }
}

TEST_P(DischargeCancelTest, TheInsuranceClientConfirmsTheCancellationOrNothingIsKept) {
  QTemporaryDir dir;
  const QString yb = dir.path() + "/yb";
  QDir().mkpath(yb);
  insurance::YBExchangeSettings exchange;
  exchange.ybDir = yb;
  exchange.programDir = dir.path();
  QFile script(dir.path() + "/script.txt");
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // One line for each request in turn: stay 1 gets the confirmation, stay 2 the error whose text
  // must reach the outcome's message.
  script.write("next ok\nnext error 无此出院记录\n");
  // Closing flushes the text, so the script is complete on disk before the simulator starts.
  script.close();
  QProcess sim;
  sim.start(his::testing::InsuranceSimProgram(), {"--dir", yb, "--script", script.fileName(), "--timeout", "120"});
  ASSERT_TRUE(sim.waitForStarted(5000));
  // Waits for the simulator's first output, so that no request is written before it is running.
  ASSERT_TRUE(sim.waitForReadyRead(5000));
  Stay(1, "4", "ZY1");
  Stay(2, "4", "ZY2");
  const DischargeCancelOutcome ok = CancelDischarge(db(), Run(1), MakeStayExchanger(db(), &exchange));
  EXPECT_TRUE(ok.ok) << ok.message.toStdString();
  EXPECT_EQ(Footprint(1), WardsDischarge());
  const DischargeCancelOutcome refused = CancelDischarge(db(), Run(2), MakeStayExchanger(db(), &exchange));
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.message.contains("无此出院记录")) << refused.message.toStdString();
  EXPECT_EQ(text("select BRZT00 from ZY_BRXXB0 where ZYID00 = 98102"), "4");
  // Gives late output a moment to arrive. The result is ignored because everything may have been
  // received already.
  sim.waitForReadyRead(300);
  const QString log = QString::fromUtf8(sim.readAllStandardOutput());
  // One request for each cancellation: the refused one is not sent again.
  EXPECT_EQ(log.count("request [cydjcx]"), 2) << log.toStdString();
  sim.kill();
  sim.waitForFinished(3000);
}

TEST_P(DischargeCancelTest, TwoDesksCancellingOneDischargeCancelItOnce) {
  // The test needs a second connection that really waits on the first one's lock.
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two PostgreSQL connections";
  Stay(1, "4");
  const DischargeCancel run = Run(1);
  // Holds the stay's lock on this connection, so the other desk has to wait inside CancelDischarge
  // until the rollback below.
  LockStayMoney(db(), 98101);
  DischargeCancelOutcome other;
  ScriptedExchanges none;
  // A Qt database connection may be used only in the thread that created it, so the second one is
  // opened, used and closed in here. Sharing the scripted exchanger works because the stay has
  // serial 0 and no insurer is asked.
  std::thread desk([&] {
    auto second = openSecondConnection("second_discharge_desk");
    other = CancelDischarge(*second, run, none.exchanger());
    second.reset();
  });
  // Time for the other desk to reach the lock. Should it be slower, still only one cancellation
  // succeeds, but the waiting is not exercised.
  QThread::msleep(300);
  db().rollback();
  const DischargeCancelOutcome mine = CancelDischarge(db(), run, none.exchanger());
  // The other desk's outcome may be read only after the join.
  desk.join();
  // Either desk may win the race, so the test asks only that exactly one succeeds and the other
  // finds the stay no longer discharged.
  EXPECT_NE(mine.ok, other.ok);
  EXPECT_EQ((mine.ok ? other : mine).message, "该病人不是出院状态,不能取消出院!");
}

TEST_P(DischargeCancelTest, TheFormChecksTheDaysAsksAndNeedsASupervisorToKeepTheInsurer) {
  Stay(1, "4", "ZY1");
  // Two days back: outside a limit of 0, inside the limit of 3 set later.
  db().exec("update ZY_BRXXB0 set CYRQ00 = :d where ZYID00 = 98101",
            {{":d", db().serverNow().date().addDays(-2).toString("yyyyMMdd")}});
  db().commit();
  Params().ParamQXCYQX = 0;  // ZY_QXCYQX missing
  ScriptedExchanges ex;
  int supervisorAsked = 0;
  bool supervisorAllows = false;
  TfrmZYSF_CYDJ00_Cancel f;
  f.setDatabase(&db());
  f.setExchanger([&](Database&) { return ex.exchanger(); });
  f.setSupervisor([&](qint64) {
    ++supervisorAsked;
    return supervisorAllows;
  });
  f.show();
  // The search must start early enough to include the discharge day two days ago, or the list
  // would be empty.
  f.edCYRQ00->setDate(db().serverNow().date().addDays(-5));
  f.edZYH000->setText("QC0001");
  f.BtnRefreshClick();
  ASSERT_EQ(f.RowCount(), 1);
  EXPECT_TRUE(f.btnOK->isEnabled());

  // Two days back with ZY_QXCYQX missing (0): refused.
  EXPECT_FALSE(f.CancelDischarge());
  // The day check comes before the question: its refusal is the only message recorded.
  EXPECT_EQ(messages.texts(),
            QStringList{"非法操作!本系统出于安全考虑,取消出院登记的病人仅仅限于系统设置期限的出院的病人!"});
  Params().ParamQXCYQX = 3;

  // No at the question: nothing done.
  messages.clear();
  messages.yesNoAnswers = {false};
  EXPECT_FALSE(f.CancelDischarge());
  EXPECT_EQ(messages.texts(), QStringList{"确定对该病人进行取消出院登记吗?"});

  // Keeping the insurer uninformed: the supervisor refuses, then allows.
  f.cbYBCX->setChecked(true);
  // One yes for each of the two attempts that follow, as the question is asked again every time.
  messages.yesNoAnswers = {true, true};
  EXPECT_FALSE(f.CancelDischarge());
  EXPECT_EQ(supervisorAsked, 1);
  EXPECT_EQ(text("select BRZT00 from ZY_BRXXB0 where ZYID00 = 98101"), "4");
  supervisorAllows = true;
  EXPECT_TRUE(f.CancelDischarge());
  EXPECT_EQ(supervisorAsked, 2);
  // The stay has the insurance serial ZY1, so without the checked box a request would have been
  // recorded here.
  EXPECT_TRUE(ex.asked.isEmpty());
  EXPECT_EQ(text("select BRZT00 from ZY_BRXXB0 where ZYID00 = 98101"), "3");
  Params().ParamQXCYQX = 0;

  // What the supervisor allowed stays on record.
  RecordKeptInsurerStay(db(), 1001, 0, 98101, QStringLiteral("取消出院不发送医保冲销请求"));
  EXPECT_EQ(text("select CZNR00 from XT_XTCZRZ where CZTable = 'ZY_BRXXB0' and DATAID = 98101"),
            "取消出院不发送医保冲销请求,审核人:0");
}

HIS_INSTANTIATE_DB_TEST(DischargeCancelTest);

}  // namespace
}  // namespace his::patients
