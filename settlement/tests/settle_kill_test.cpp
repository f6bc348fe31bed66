// Desks killed (kill -9) in the middle of insured discharges, on both
// engines: the settling desk runs as a process of its own against the test's
// database and the insurance client simulator, and is killed at points
// spread over its work, then run once more to the end. Every settlement the
// insurer's client made is then booked, kept pending for a retry, or
// reversed, and no stay is settled twice at the insurer or here.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <deque>
#include <gtest/gtest.h>
#include <iostream>

#include "core/base/app_paths.h"
#include "core/base/crypto.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_wait_form.h"
#include "schema/schema.h"
#include "settlement/settle_engine.h"
#include "settlement/settle_form.h"
#include "settlement/settle_session.h"
#include "settlement/tests/refund_test_support.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/dialog_answerer.h"
#include "testing/insurance_sim_process.h"
#include "testing/recording_presenter.h"
#include "testing/test_paths.h"

namespace his::settlement {
namespace {

using testing::SettleStaySpec;

Money M(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

const char* const kWorkerVariable = "HIS_SETTLE_WORKER";
// A wait window's timer the worker stops itself at (SIGSTOP) once the window
// is up, its request written, so that the test kills it exactly there.
const char* const kStopVariable = "HIS_SETTLE_WORKER_STOP";
// The settlement type that has the desk settle a single disease's charges
// apart from the rest.
const QString kSplitDesk = QStringLiteral("split");
// The settlement type that has the desk refund 方静's settled charges.
const QString kRefundDesk = QStringLiteral("refund");

// The cashier's inputs are cancelled wherever they come; a wait window
// closes by itself, or stops the worker where it was told to.
void CancelInputs(QDialog* d) {
  auto* wait = qobject_cast<insurance::TfrmZYSF_Splash*>(d);
  if (!wait) return d->reject();
  if (wait->EnabledTimer() != qEnvironmentVariable(kStopVariable)) return;
  std::cout << "stopped " << wait->EnabledTimer().toStdString() << std::endl;
  std::raise(SIGSTOP);
}

// Points the session at the exchange folders of the simulator (`bj` the
// health-care scheme's, "" none).
void UseExchangeFolders(const QString& yb, const QString& nh, const QString& bj = QString()) {
  Session().YBExchangeDir = yb;
  Session().YBExchangeDirOrig = yb;
  Session().NHExchangeDir = nh;
  Session().BJExchangeDir = bj;
  Session().YBInterfaceKind.clear();
  insurance::YB() = insurance::YBExchangeValues{};
}

// The settling desk of the tests below, run as a process of its own:
// HIS_SETTLE_WORKER holds the program folder (its Login.INI names the
// database), the two exchange folders, the stays, the health-care scheme's
// folder and the settlement type, "|" apart. It settles each stay not yet
// discharged, in order, as the cashier at the discharge list would.
TEST(SettleKillWorker, DISABLED_SettlesTheStaysItIsGiven) {
  const QStringList given = qEnvironmentVariable(kWorkerVariable).split('|');
  if (given.size() != 6) GTEST_SKIP() << "run by the kill test";
  his::testing::ensureApplication();
  setProgramDir(given[0]);
  ReloadCryptoSettings();
  schema::registerProcedures();
  TfrmDB dm;
  dm.DBHis.connect(MainConnectionSettings());
  SysParams = std::make_unique<Tparameter>(Session().SystemCode);  // the hospital's switches, as the test set them
  his::testing::RecordingPresenter messages;
  Session().OperatorId = 1001;
  Session().OperatorName = QStringLiteral("王收费");
  Session().MoneyFormat = QStringLiteral("0.00");
  UseExchangeFolders(given[1], given[2], given[4]);
  EngineDevices().slips = [](const deposits::DepositReceipt&) {};
  his::testing::DialogAnswerer answerer;
  Database& db = HisDb();
  for (const QString& id : given[3].split(',')) {
    if (given[5] == kRefundDesk) {
      // 方静's settlement refunded once: a new settlement stands in for it.
      const qint64 settled =
          db.scalar("select min(JZDH00) from ZY_JZB000 where ZYID00 = :z", {{":z", testing::kFangJingStay}}).toLongLong();
      const bool refunded =
          db.scalar("select count(*) from ZY_JZB000 where ZYID00 = :z", {{":z", testing::kFangJingStay}}).toInt() > 1;
      db.commit();
      if (refunded) continue;
      RefundRun run = testing::FangJingRefundRun(db, testing::ApproveFangJingRefund(db).items(), settled);
      testing::RefundPrompts refund;
      answerer.answer(std::deque<his::testing::DialogAnswerer::Answer>(8, CancelInputs));
      const bool done = ExecuteInsuredRefund(db, run, refund);
      answerer.stop();
      std::cout << (done ? "refunded " : "failed ") << id.toStdString() << ' ' << refund.said.join(' ').toStdString()
                << std::endl;
      continue;
    }
    SettleStaySpec s;
    s.stay = id.toLongLong();
    QSqlQuery q = db.select("select BRID00, ZYH000, YBZYH0, BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}});
    ASSERT_TRUE(q.next());
    s.patient = q.value(0).toLongLong();
    s.inpatientNo = q.value(1).toString().trimmed();
    s.insuranceStayNo = q.value(2).toString().trimmed();
    const bool discharged = q.value(3).toString().trimmed() == QLatin1String("4");
    q.finish();
    QStringList deposits;
    QSqlQuery d = db.select("select DJH000 from ZY_BRJFB0 where ZYID00 = :z and JZDH00 = 0 and JFBZ00 <> '2' "
                            "order by DJH000",
                            {{":z", s.stay}});
    while (d.next()) deposits << d.value(0).toString();
    d.finish();
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
    if (discharged) continue;
    if (given[5] == kSplitDesk) {
      // The engine's run as the discharge list builds it for a single
      // disease settled apart.
      s.name = QStringLiteral("分割");
      SettlementRun run = testing::DBZSplitRun(db, s, deposits.value(0).toLongLong());
      run.depositReceipts = (deposits << QStringLiteral("0")).join(',');
      testing::SplitPrompts split;
      split.db = &db;
      answerer.answer(std::deque<his::testing::DialogAnswerer::Answer>(8, CancelInputs));
      const bool settled = ExecuteSettlement(db, run, split);
      answerer.stop();
      std::cout << (settled ? "settled " : "failed ") << id.toStdString() << ' ' << split.said.join(' ').toStdString()
                << std::endl;
      continue;
    }
    auto f = testing::OpenSettleForm(s);
    SettleSession().PrintFormalInvoice = QStringLiteral("N");
    SettleSession().CallBillInfo.PrintPaperInvoice = QStringLiteral("N");
    f->YJJReceipts = (deposits << QStringLiteral("0")).join(',');
    messages.clear();
    answerer.answer(std::deque<his::testing::DialogAnswerer::Answer>(8, CancelInputs));
    const bool settled = f->ExecuteSettlement(given[5]);
    answerer.stop();
    std::cout << (settled ? "settled " : "failed ") << id.toStdString() << ' '
              << messages.texts().join(' ').toStdString() << std::endl;
  }
}

class SettleKillTest : public testing::SettleFormDbTest {
 protected:
  void SetUp() override {
    SettleFormDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    saved = Session();
    ybDir = root.path() + "/yb";
    nhDir = root.path() + "/nh";
    for (const QString& d : {ybDir, nhDir}) QDir().mkpath(d);
    UseExchangeFolders(ybDir, nhDir);
    sim = std::make_unique<his::testing::InsuranceSimProcess>(his::testing::InsuranceSimProgram(),
                                                              root.path() + "/script.txt");
  }
  void TearDown() override {
    sim.reset();
    if (!IsSkipped()) Session() = saved;
    SettleFormDbTest::TearDown();
  }

  // The settling desk on `stays`; killed after `killAfterMs` (0: run to its end).
  // What it printed.
  QString RunDesk(const QStringList& stays, int killAfterMs) {
    QProcess desk;
    StartDesk(desk, stays, QString());
    if (killAfterMs == 0 || desk.waitForFinished(killAfterMs)) {
      EXPECT_TRUE(killAfterMs > 0 || desk.waitForFinished(120000));
      EXPECT_EQ(desk.exitStatus(), QProcess::NormalExit);
    } else {
      desk.kill();
      desk.waitForFinished(10000);
      LetTheClientAnswer();
    }
    return QString::fromUtf8(desk.readAllStandardOutput());
  }

  // The cashier starts the program again after the insurer's client has
  // answered what it took from the killed desk: its reply is then in the
  // folder for the next run to find. (A client still answering while the
  // next desk writes its request is not covered: the folder holds one
  // request and one reply at a time.) On a busy machine the client can be
  // held up past the next desk's start.
  void LetTheClientAnswer() { EXPECT_TRUE(sim->WaitUntilAnswered(30000)); }

  // The settling desk on `stays`, stopped once the wait window of `timer` is
  // up and killed as soon as the insurer has taken back a settlement: the
  // desk dies between the insurer's confirmation and anything it would do
  // with it. What it printed.
  QString RunDeskKilledWhileTheInsurerTakesBack(const QStringList& stays, const QString& timer) {
    const qsizetype reversed = sim->Serials("reversed").size();
    QProcess desk;
    StartDesk(desk, stays, timer);
    QString out;
    QElapsedTimer clock;
    clock.start();
    while (!out.contains("stopped ") && desk.state() == QProcess::Running && clock.elapsed() < 60000) {
      desk.waitForReadyRead(100);
      out += QString::fromUtf8(desk.readAllStandardOutput());
    }
    while (sim->Serials("reversed").size() == reversed && clock.elapsed() < 60000) QThread::msleep(20);
    desk.kill();
    desk.waitForFinished(10000);
    LetTheClientAnswer();
    return out + QString::fromUtf8(desk.readAllStandardOutput());
  }

  // The n-th insured stay of the prefix (a work-injury one with a
  // registration) with one cash deposit against 812.34 of charges in two
  // documents, the ward's discharge notice given.
  SettleStaySpec SeedStay(qint64 n, const char* prefix, const QString& workInjuryNo, const Money& deposit) {
    SettleStaySpec s = testing::NthStay(n, QString::fromLatin1(prefix));
    s.insuranceStayNo = QStringLiteral("YB%1%2").arg(prefix).arg(n);
    s.workInjuryNo = workInjuryNo;
    s.cash = deposit;
    s.transfer = Money();
    testing::SeedSettleStay(db(), s);
    const qint64 first = 61000 + 1000 * (prefix[0] - 'A') + 10 * n;
    testing::SeedDocument(db(), s, {first + 1, "20261203", {{1, "床位费", M("400"), 1, Money()}}});
    testing::SeedDocument(db(), s, {first + 2, "20261204", {{2, "检查费", M("412.34"), 1, Money()}}});
    testing::SeedDeposit(db(), s, 71000 + 1000 * (prefix[0] - 'A') + n, deposit);
    db().exec("update ZY_BRZHXX set YKZYE0 = :yk where BRID00 = :b",
              {{":yk", (deposit - M("812.34")).toVariant()}, {":b", s.patient}});
    db().exec("update ZY_BRXXB0 set BRZT00 = '3' where ZYID00 = :z", {{":z", s.stay}});
    db().commit();
    return s;
  }

  // Every settlement the insurer's client made in the test is one of those
  // booked or pending here, or one it took back (`before` aside: a
  // settlement it made before the test, taken back by it).
  void ExpectEverySettlementAccounted(const QStringList& booked, const QStringList& pending, const QString& last,
                                      const QString& before = QString()) {
    QStringList reversed = sim->Serials("reversed");
    if (!before.isEmpty()) reversed.removeAll(before);
    QStringList settled = sim->Serials("settled");
    QStringList accounted = booked + pending + reversed;
    settled.sort();
    accounted.sort();
    EXPECT_EQ(settled.join(','), accounted.join(',')) << "booked " << booked.join(',').toStdString() << ", pending "
                                  << pending.join(',').toStdString() << "\n" << last.toStdString();
  }

  void StartDesk(QProcess& desk, const QStringList& stays, const QString& stopAt) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kWorkerVariable,
               QStringList{programDir(), ybDir, nhDir, stays.join(','), bjDir, settleType}.join('|'));
    env.insert(kStopVariable, stopAt);
    desk.setProcessEnvironment(env);
    desk.setProcessChannelMode(QProcess::MergedChannels);
    desk.start(QCoreApplication::applicationFilePath(),
               {"--gtest_filter=SettleKillWorker.DISABLED_SettlesTheStaysItIsGiven", "--gtest_also_run_disabled_tests"});
    EXPECT_TRUE(desk.waitForStarted(10000));
  }

  QTemporaryDir root;
  QString ybDir, nhDir;
  QString bjDir;                          // the health-care scheme's folder ("" none)
  QString settleType = kSettleInsurance;  // what the desk settles with
  SessionState saved;
  std::unique_ptr<his::testing::InsuranceSimProcess> sim;
};

TEST_P(SettleKillTest, EveryInsurerSettlementIsBookedPendingOrReversedAfterKilledDesks) {
  // Ten insured stays of 1000.00 deposits and 812.34 of charges each, the
  // ward's discharge notice given, each with an insured stay number of its
  // own; every third one a work-injury stay.
  QStringList stays;
  QList<qint64> patients;
  for (qint64 n = 1; n <= 10; ++n) {
    const SettleStaySpec s = SeedStay(n, "K", n % 3 == 0 ? QStringLiteral("GSK%1").arg(n) : QString(), M("1000"));
    stays << QString::number(s.stay);
    patients << s.patient;
  }
  sim->Start({ybDir, nhDir}, {"* ok"}, 600);
  // Kills spread over the desk's start, its exchanges and its bookings (a
  // settlement takes a few tenths of a second against the simulator).
  for (int ms = 250; ms <= 700; ms += 41) RunDesk(stays, ms);
  const QString last = RunDesk(stays, 0);

  QStringList booked, pending;
  for (qint64 patient : patients) {
    const Binds b{{":b", patient}};
    EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", b).toInt(), 1) << last.toStdString();
    EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where BRID00 = :b", b).toString(), "4");
    QSqlQuery q = db().select("select YBDJH0 from ZY_JZB000 where BRID00 = :b", b);
    while (q.next()) booked << q.value(0).toString().trimmed();
    q.finish();
    QSqlQuery p = db().select("select YBDJH0 from BM_YBJS00 where BRID00 = :b and JSZT00 = '1' "
                              "and CZLBMC = '住院结算_住院收费_住院收费'",
                              b);
    while (p.next()) pending << p.value(0).toString().trimmed();
    p.finish();
  }
  db().commit();
  ExpectEverySettlementAccounted(booked, pending, last);
}

// A desk killed after the insurer confirmed taking its settlement back and
// before it could drop the reply it kept (the cashier cancelled the top-up
// the insurer's answer asked for): the next run does not book that
// settlement. An insured and a work-injury stay, each with 50.00 of deposit
// against 812.34 of charges, the top-up on, every input cancelled.
TEST_P(SettleKillTest, AReplyTheInsurerTookBackIsNotBookedAfterTheDeskDied) {
  testing::SetSystemParam(db(), "ZY_CYJSSFTCYJJ", "Y");
  const struct {
    const char* name;
    const char* workInjuryNo;
    const char* timer;
  } cases[] = {{"insured", "", "Timer_ZYCX"}, {"work injury", "GSW2", "Timer_gszyfysbcx"}};
  sim->Start({ybDir, nhDir}, {"* ok"}, 600);
  qint64 n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    const SettleStaySpec s = SeedStay(n, "W", QString::fromLatin1(c.workInjuryNo), M("50"));
    const QStringList stays{QString::number(s.stay)};
    const QString stopped = RunDeskKilledWhileTheInsurerTakesBack(stays, QString::fromLatin1(c.timer));
    ASSERT_TRUE(stopped.contains(QStringLiteral("stopped ") + c.timer)) << stopped.toStdString();
    const QString last = RunDesk(stays, 0);

    const Binds b{{":b", s.patient}};
    EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", b).toInt(), 0) << last.toStdString();
    EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = :b", b).toInt(), 0) << last.toStdString();
    db().commit();
  }
  // Each settlement the insurer made was taken back, none booked or pending.
  QStringList settled = sim->Serials("settled"), reversed = sim->Serials("reversed");
  settled.sort();
  reversed.sort();
  EXPECT_EQ(settled.size(), 4);
  EXPECT_EQ(settled.join(','), reversed.join(','));
}

// Desks killed in the middle of health-care settlements: the ordinary
// insurer's and the scheme's settlements each end up booked (the settlement
// carrying both documents and the two funds' sum), kept pending for the
// retry, or taken back; no stay is settled twice at either. Six stays of
// 812.34 against 1000.00 of deposits, every other one known to the scheme
// already (the others register with it first).
TEST_P(SettleKillTest, EveryHealthCareSettlementOfBothInsurersIsBookedPendingOrReversedAfterKilledDesks) {
  bjDir = root.path() + "/bj";
  QDir().mkpath(bjDir);
  settleType = kSettleHealthCare;
  QStringList stays;
  QList<qint64> patients;
  for (qint64 n = 1; n <= 6; ++n) {
    const SettleStaySpec s = SeedStay(n, "H", QString(), M("1000"));
    db().exec("update ZY_BRXXB0 set BJZYH0 = :bj where ZYID00 = :z",
              {{":z", s.stay}, {":bj", n % 2 == 0 ? QVariant(QStringLiteral("BJH%1").arg(n)) : QVariant()}});
    db().exec("update BM_BRXXB0 set SFBJ00 = '1' where BRID00 = :b", {{":b", s.patient}});
    db().commit();
    stays << QString::number(s.stay);
    patients << s.patient;
  }
  sim->Start({ybDir, nhDir}, {"* ok"}, 600, {bjDir});
  // Kills spread over the desk's start, both insurers' exchanges and the
  // bookings.
  for (int ms = 250; ms <= 1100; ms += 53) RunDesk(stays, ms);
  const QString last = RunDesk(stays, 0);

  QStringList booked, pending;
  for (qint64 patient : patients) {
    const Binds b{{":b", patient}};
    EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", b).toInt(), 1) << last.toStdString();
    EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where BRID00 = :b", b).toString(), "4");
    QSqlQuery q = db().select("select YBDJH0, BJLSH0, TCJJZF, YBYL27 from ZY_JZB000 where BRID00 = :b", b);
    while (q.next()) {
      booked << q.value(0).toString().trimmed() << q.value(1).toString().trimmed();
      // 60% of the stay from the ordinary fund, a fifth from the scheme's.
      EXPECT_EQ(Money::fromVariant(q.value(2)), M("649.86")) << q.value(0).toString().toStdString();
      EXPECT_EQ(Money::fromVariant(q.value(3)), M("162.46")) << q.value(0).toString().toStdString();
    }
    q.finish();
    QSqlQuery p = db().select("select YBDJH0, BJDJH0 from BM_YBJS00 where BRID00 = :b and JSZT00 = '1' "
                              "and CZLBMC = '住院结算_住院收费_住院收费'",
                              b);
    while (p.next()) {
      pending << p.value(0).toString().trimmed();
      const QString scheme = p.value(1).toString().trimmed();
      if (!scheme.isEmpty() && scheme != QLatin1String("0")) pending << scheme;
    }
    p.finish();
  }
  db().commit();
  ExpectEverySettlementAccounted(booked, pending, last);
}

// Desks killed in the middle of single-disease settlements split in two:
// each part the insurer settled ends up booked with its part, kept pending,
// or taken back; no part is settled twice at the insurer. Four stays of
// 1128.41 (838.40 of it the disease's) against 2000.00 of deposits.
TEST_P(SettleKillTest, EverySplitPartTheInsurerSettledIsBookedPendingOrReversedAfterKilledDesks) {
  testing::SetSystemParam(db(), "ZY_DBZCEFKJS", "Y");
  testing::SetSystemParam(db(), "ZY_YBDBZJSJK", "M");
  settleType = kSplitDesk;
  QStringList stays;
  QList<qint64> patients;
  for (qint64 n = 1; n <= 4; ++n) {
    const SettleStaySpec s = testing::SeedDBZSplitStay(db(), n, QStringLiteral("S"));
    stays << QString::number(s.stay);
    patients << s.patient;
  }
  sim->Start({ybDir, nhDir}, {"* ok"}, 600);
  for (int ms = 250; ms <= 1100; ms += 53) RunDesk(stays, ms);
  const QString last = RunDesk(stays, 0);

  QStringList booked, pending;
  for (qint64 patient : patients) {
    const Binds b{{":b", patient}};
    EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", b).toInt(), 1) << last.toStdString();
    EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000_DBZ000 where BRID00 = :b and ZCJZDH <> 0", b).toInt(), 2)
        << last.toStdString();
    EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where BRID00 = :b", b).toString(), "4");
    QSqlQuery q = db().select("select YBDJH0 from ZY_JZB000_DBZ000 where BRID00 = :b and YBDJH0 <> '0'", b);
    while (q.next()) booked << q.value(0).toString().trimmed();
    q.finish();
    QSqlQuery p = db().select("select YBDJH0 from BM_YBJS00 where BRID00 = :b and JSZT00 = '1' and YBDJH0 <> '0'", b);
    while (p.next()) pending << p.value(0).toString().trimmed();
    p.finish();
  }
  db().commit();
  ExpectEverySettlementAccounted(booked, pending, last);
}

// Desks killed in the middle of an insured refund (方静's settlement taken
// back at the insurer and the rest charged again): the refund is booked
// once, the old settlement taken back once, and every charge the insurer
// made is booked, kept pending or taken back; the stay's books add up.
TEST_P(SettleKillTest, AnInsuredRefundIsBookedOnceAndEveryChargeAccountedAfterKilledDesks) {
  schema::seedCorrectionDemo(db());
  SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  settleType = kRefundDesk;
  const qint64 old = db().scalar("select JZDH00 from ZY_JZB000 where ZYID00 = 518").toLongLong();
  const QString oldDocument = db().scalar("select YBDJH0 from ZY_JZB000 where JZDH00 = :o", {{":o", old}}).toString().trimmed();
  db().commit();
  const QStringList stays{QString::number(testing::kFangJingStay)};
  sim->Start({ybDir, nhDir}, {"known " + oldDocument, "* ok"}, 600);
  for (int ms = 250; ms <= 1100; ms += 53) RunDesk(stays, ms);
  const QString last = RunDesk(stays, 0);

  const Binds z{{":z", testing::kFangJingStay}};
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where ZYID00 = :z", z).toInt(), 2) << last.toStdString();
  const qint64 refund = db().scalar("select max(JZDH00) from ZY_JZB000 where ZYID00 = :z", z).toLongLong();
  EXPECT_EQ(db().scalar("select CXJZDH from ZY_JZB000 where JZDH00 = :n", {{":n", refund}}).toLongLong(), old);
  EXPECT_EQ(sim->Serials("reversed").count(oldDocument), 1);
  QStringList booked, pending;
  QSqlQuery q = db().select("select YBDJH0 from ZY_JZB000 where ZYID00 = :z and JZDH00 <> :o and YBDJH0 <> '0'",
                            {{":z", testing::kFangJingStay}, {":o", old}});
  while (q.next()) booked << q.value(0).toString().trimmed();
  q.finish();
  QSqlQuery p = db().select("select YBDJH0 from BM_YBJS00 where BRID00 = :b and JSZT00 = '1' and YBDJH0 <> '0'",
                            {{":b", testing::kFangJingPatient}});
  while (p.next()) pending << p.value(0).toString().trimmed();
  p.finish();
  // The refund's books: its total is its documents' and its lines'.
  const Binds n{{":n", refund}};
  EXPECT_EQ(Money::fromVariant(db().scalar("select BRZJE0 from ZY_JZB000 where JZDH00 = :n", n)),
            Money::fromVariant(db().scalar("select sum(HJJE00) from ZY_BRFY00 where JZDH00 = :n", n)));
  EXPECT_EQ(Money::fromVariant(db().scalar("select BRZJE0 from ZY_JZB000 where JZDH00 = :n", n)),
            Money::fromVariant(db().scalar("select sum(XMJE00) from ZY_JZMX00 where JZDH00 = :n", n)));
  db().commit();
  ExpectEverySettlementAccounted(booked, pending, last, oldDocument);
}

HIS_INSTANTIATE_DB_TEST(SettleKillTest);

}  // namespace
}  // namespace his::settlement
