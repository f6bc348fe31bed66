// The admission with its real peers: the first deposit posted by the deposit
// desk's posting on the cashier's receipt stock, and the insured stay
// registered with the insurance client simulator running as a separate
// process (the exchange files in a folder of the test's own).
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "core/session/session_state.h"
#include "insurance/yb_exchange.h"
#include "patients/admission_peers.h"
#include "testing/admission_data.h"
#include "testing/db_fixture.h"
#include "testing/test_paths.h"

namespace his::patients {
namespace {

constexpr int kCashier = testing::kDemoCashier;

class AdmissionPeersTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped()) return;
    yb = dir.path() + "/yb";
    QDir().mkpath(yb);
    exchange.ybDir = yb;
    exchange.programDir = dir.path();
    Reset(1);
  }
  void TearDown() override {
    StopSim();
    DbTest::TearDown();
  }

  // A self-pay patient with a cash deposit on the cashier's current receipt.
  void Reset(int n) {
    testing::SelfPayAdmission s = testing::DemoSelfPayAdmission(QString("MP%1").arg(n), QString("ZP%1").arg(n));
    patient = s.patient;
    admission = s.admission;
    settings = s.settings;
    admission.receiptSerial = StockSerial();
    cashier = testing::DemoCashier();
  }
  void Insured() {
    patient.feeCategory = "医保";
    patient.insuredNo = "330100000001";
    patient.insuranceCardNo = "YB3301000001";
    patient.centreName = "市医保";
  }

  AdmissionOutcome Admit(const AdmissionPeers& peers) {
    return ExecBRSYDEAndRYDJ(db(), patient, admission, cashier, settings, peers);
  }

  QString StockSerial() {
    return db().scalar("select PJDQH0 from BM_PJLYQK where PJLXBM = 8 and PJSYR0 = :h and SYBZ00 = 'Y'",
                       {{":h", kCashier}})
        .toString()
        .trimmed();
  }
  qint64 Count(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toLongLong(); }
  Money MoneyAt(const QString& sql, const Binds& binds = {}) { return Money::fromVariant(db().scalar(sql, binds)); }
  QList<qint64> Footprint() {
    QList<qint64> n;
    for (const char* t : {"BM_BRXXB0", "ZY_BRXXB0", "ZY_BRZHXX", "BQ_BRZDXX", "ZY_BRDB00", "ZY_BRJFB0", "ZY_PJSYQK"})
      n << Count(QString("select count(*) from %1").arg(t));
    return n;
  }

  // The simulator on the test's exchange folder, answering from the script.
  void StartSim(const QStringList& script, const QStringList& folders = {}) {
    QFile f(dir.path() + "/script.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script.join('\n').toUtf8());
    f.close();
    QStringList args;
    for (const QString& d : folders.isEmpty() ? QStringList{yb} : folders) args << "--dir" << d;
    sim.start(his::testing::InsuranceSimProgram(), args << "--script" << f.fileName() << "--timeout" << "120");
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    simLog = QString::fromUtf8(sim.readAllStandardOutput());
  }
  void StopSim() {
    if (sim.state() == QProcess::NotRunning) return;
    sim.kill();
    sim.waitForFinished(3000);
  }
  // The sections the simulator has taken since the last call, in order.
  QStringList Requests() {
    sim.waitForReadyRead(300);
    simLog += QString::fromUtf8(sim.readAllStandardOutput());
    QStringList sections;
    for (const QString& line : simLog.split('\n'))
      if (line.startsWith("request ")) sections << line.section(' ', 1, 1);
    simLog.clear();
    return sections;
  }

  QTemporaryDir dir;
  QString yb, simLog;
  QProcess sim;
  insurance::YBExchangeSettings exchange;
  NewPatient patient;
  Admission admission;
  Operator cashier;
  AdmissionSettings settings;
};

TEST_P(AdmissionPeersTest, TheFirstDepositIsPostedOnTheCashiersNextReceiptWithTheAdmission) {
  struct Case {
    const char* what;
    QString method, chequeNo;
    Money amount, cash, transfer;
  } cases[] = {
      {"cash", "现金", "", Money::fromCents(50000), Money::fromCents(50000), Money()},
      {"transfer with its number", "转账", "ZZ778", Money::fromCents(123456), Money(), Money::fromCents(123456)},
  };
  const AdmissionPeers peers = MakeAdmissionPeers(db(), &exchange);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset(++n);
    admission.payMethod = c.method;
    admission.chequeNo = c.chequeNo;
    admission.deposit = c.amount;
    const QString serial = StockSerial();
    ASSERT_FALSE(serial.isEmpty());
    const AdmissionOutcome out = Admit(peers);
    ASSERT_TRUE(out.ok) << out.message.toStdString() << " " << out.detail.toStdString();
    EXPECT_FALSE(db().inTransaction());

    // The receipt: kind 8, the serial the desk showed, the patient and stay on it.
    QSqlQuery r = db().select("select PLBH00, PJXH00, BRID00, ZYID00, ZYH000, XJJE00, ZZJE00, CZY000 from ZY_PJSYQK"
                              " where PJH000 = :p",
                              {{":p", out.receiptId}});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.value(0).toInt(), 8);
    EXPECT_EQ(r.value(1).toString().trimmed(), serial);
    EXPECT_EQ(r.value(2).toLongLong(), out.patientId);
    EXPECT_EQ(r.value(3).toLongLong(), out.stayId);
    EXPECT_EQ(r.value(4).toString().trimmed(), QString("ZP%1").arg(n));
    EXPECT_EQ(Money::fromVariant(r.value(5)), c.cash);
    EXPECT_EQ(Money::fromVariant(r.value(6)), c.transfer);
    EXPECT_EQ(r.value(7).toInt(), kCashier);
    EXPECT_NE(StockSerial(), serial);  // the stock moved on

    // The payment row and the account balances, to the cent.
    QSqlQuery p = db().select("select JFJE00, ZFFSMC, ZPH000, ZYID00, JFLBID from ZY_BRJFB0 where PJH000 = :p",
                              {{":p", out.receiptId}});
    ASSERT_TRUE(p.next());
    EXPECT_EQ(Money::fromVariant(p.value(0)), c.amount);
    EXPECT_EQ(p.value(1).toString().trimmed(), c.method);
    EXPECT_EQ(p.value(2).toString().trimmed(), c.chequeNo);
    EXPECT_EQ(p.value(3).toLongLong(), out.stayId);
    EXPECT_EQ(p.value(4).toInt(), 2);
    EXPECT_FALSE(p.next());
    QSqlQuery a = db().select("select XJYE00, ZZYE00, ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2",
                              {{":b", out.patientId}});
    ASSERT_TRUE(a.next());
    EXPECT_EQ(Money::fromVariant(a.value(0)), c.cash);
    EXPECT_EQ(Money::fromVariant(a.value(1)), c.transfer);
    EXPECT_EQ(Money::fromVariant(a.value(2)), c.amount);

    // Committed with it: the stay, the diagnosis and the automatic guarantee.
    EXPECT_EQ(Count("select count(*) from ZY_BRXXB0 where ZYID00 = :z and BRZT00 = '1'", {{":z", out.stayId}}), 1);
    EXPECT_EQ(Count("select count(*) from BQ_BRZDXX where ZYID00 = :z and ZDLB00 = '2'", {{":z", out.stayId}}), 1);
    EXPECT_EQ(MoneyAt("select DBJE00 from ZY_BRDB00 where BRID00 = :b and SSLB00 = '1'", {{":b", out.patientId}}),
              Money::fromCents(20000));
  }
}

TEST_P(AdmissionPeersTest, ARefusedDepositLeavesNoRowAndTheStockWhereItWas) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    QString message;
  } cases[] = {
      {"a serial the stock is not at", [&] { admission.receiptSerial = "0004999"; },
       "票据号0004999已被使用,当前预交金收据票据号为0000001,请核对后重新操作!"},
      {"an unknown payment method", [&] { admission.payMethod = "外币"; }, "付款方式[外币]不存在!"},
      {"a cashier without deposit receipts", [&] { cashier.id = 1002; }, "没有在用的预交金收据,请先领用票据!"},
  };
  const AdmissionPeers peers = MakeAdmissionPeers(db(), &exchange);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset(1);
    c.arrange();
    const QList<qint64> before = Footprint();
    const QString stock = StockSerial();
    const AdmissionOutcome out = Admit(peers);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.caption, "操作失败");
    EXPECT_EQ(out.message, c.message);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(Footprint(), before);
    EXPECT_EQ(StockSerial(), stock);
  }
}

TEST_P(AdmissionPeersTest, AnInsuredStayIsRegisteredWithTheClientProgramOrNothingIsKept) {
  // One simulator for every case: its answers in the cases' order.
  struct Case {
    const char* what;
    QStringList answers;       // one per request the case makes
    QString workInjuryNo;
    bool dropAccountsWhileWaiting;  // a failure after the centre registered
    bool ok;
    QString messagePart;           // of out.message, or of the cancellation's message
    QStringList requests;          // the sections the simulator took
    bool cancelled;
  } cases[] = {
      {"registered", {"ok grzhye=321.50 bckbcs=2 dblb00=11 dblbmc=普通住院"}, "", false, true, "", {"[rydj]"}, false},
      {"refused by the centre", {"refused 该参保人已住院"}, "", false, false, "该参保人已住院", {"[rydj]"}, false},
      {"failed at the client", {"error 中心连接失败"}, "", false, false, "中心连接失败", {"[rydj]"}, false},
      {"no answer: the wait is given up", {"never"}, "", false, false, "", {"[rydj]"}, false},
      {"a failure after the registration sends the cancellation", {"late 1 ok", "ok"}, "", true, false, "系统操作失败!",
       {"[rydj]", "[rydjcx]"}, true},
      {"the centre does not confirm the cancellation", {"late 1 ok", "error 无此住院记录"}, "", true, false,
       "无此住院记录", {"[rydj]", "[rydjcx]"}, false},
      {"a work-injury stay is cancelled as one", {"late 1 ok", "ok"}, "GS2026001", true, false, "系统操作失败!",
       {"[gsrydj]", "[gsrydjcx]"}, true},
  };
  QStringList script;
  for (const Case& c : cases)
    for (const QString& a : c.answers) script << "next " + a;
  StartSim(script);
  const QString cascade = engine() == Engine::PostgreSQL ? " cascade" : "";
  bool drop = false;
  QElapsedTimer waiting;
  // Only the case the client never answers is given up on soon; a late
  // answer must still be waited for on a loaded machine.
  qint64 patienceMs = 0;
  const AdmissionPeers peers = MakeAdmissionPeers(db(), &exchange, [&] {
    if (drop) {
      // The account table goes away under the open admission: the balance
      // update after the reply fails; the rollback brings the table back.
      drop = false;
      db().exec("drop table ZY_BRZHXX" + cascade);
    }
    return waiting.elapsed() < patienceMs;
  });
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset(++n);
    Insured();
    admission.workInjuryNo = c.workInjuryNo;
    drop = c.dropAccountsWhileWaiting;
    patienceMs = c.answers.contains("never") ? 1500 : 60000;
    const QList<qint64> before = Footprint();
    waiting.start();
    const AdmissionOutcome out = Admit(peers);
    EXPECT_EQ(out.ok, c.ok) << out.message.toStdString() << " " << out.detail.toStdString();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(Requests(), c.requests);
    EXPECT_EQ(out.insuranceCancelled, c.cancelled);
    EXPECT_EQ(out.insuranceRegistered, c.requests.size() > 1 || c.ok);
    if (!c.ok) {
      EXPECT_EQ(Footprint(), before);
      const QString said = c.requests.size() > 1 && !c.cancelled ? out.insuranceCancelMessage : out.message;
      if (c.messagePart.isEmpty())
        EXPECT_TRUE(said.isEmpty()) << said.toStdString();
      else
        EXPECT_TRUE(said.contains(c.messagePart)) << said.toStdString();
      continue;
    }
    QSqlQuery s = db().select("select YBZYH0, YBZYCS, DBLB00, DBLBMC from ZY_BRXXB0 where ZYID00 = :z",
                              {{":z", out.stayId}});
    ASSERT_TRUE(s.next());
    EXPECT_TRUE(s.value(0).toString().startsWith("ZY")) << s.value(0).toString().toStdString();
    EXPECT_EQ(s.value(1).toString(), "2");
    EXPECT_EQ(s.value(2).toString(), "11");
    EXPECT_EQ(s.value(3).toString(), "普通住院");
    EXPECT_EQ(MoneyAt("select YBZHYE from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", out.patientId}}),
              Money::fromCents(32150));
    EXPECT_EQ(Count("select count(*) from ZY_BRJFB0 where ZYID00 = :z", {{":z", out.stayId}}), 1);
  }
}

// A serial the hospital's rule takes for no serial ("0" or blank) is refused
// under its own caption, and the admission keeps nothing.
TEST_P(AdmissionPeersTest, ARegistrationWithoutAUsableSerialIsRefusedUnderTheInsuredNumberCaption) {
  // The serial "0" is refused where the hospital restricts serials; a reply
  // without any serial is refused whatever the setting, never admitted as "0".
  const struct {
    const char* restrict;
    const char* answer;
  } cases[] = {{"N", "ok zylsh0=0"}, {"Y", "ok zylsh0="}, {"N", "ok zylsh0="}};
  QStringList script;
  for (const auto& c : cases) script << QString("next ") + c.answer;
  StartSim(script);
  Insured();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.restrict) + " " + c.answer);
    exchange.paramYBZYHWLXZ = c.restrict;
    QElapsedTimer waiting;
    waiting.start();
    const AdmissionPeers peers = MakeAdmissionPeers(db(), &exchange, [&] { return waiting.elapsed() < 1500; });
    const QList<qint64> before = Footprint();
    const AdmissionOutcome out = Admit(peers);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.caption, "医保住院号错误提示");
    EXPECT_TRUE(out.message.startsWith("医保住院号取值有误")) << out.message.toStdString();
    EXPECT_EQ(Footprint(), before);
    EXPECT_EQ(Requests(), QStringList{"[rydj]"});
  }
}

// The desks' own wiring: the session's exchange folder, reply set and the
// modal wait window.
TEST_P(AdmissionPeersTest, TheSessionsExchangeRegistersThroughTheWaitWindow) {
  testing::ensureApplication();
  const SessionState saved = Session();
  Session().YBExchangeDir = yb;
  Session().NHExchangeDir.clear();
  Session().BJExchangeDir.clear();
  Session().YBInterfaceKind.clear();
  insurance::YB() = insurance::YBExchangeValues{};
  StartSim({"next ok grzhye=88.00 bckbcs=1"});
  Insured();
  const AdmissionPeers peers = MakeAdmissionPeers(db());
  const AdmissionOutcome out = Admit(peers);
  Session() = saved;
  ASSERT_TRUE(out.ok) << out.message.toStdString() << " " << out.detail.toStdString();
  EXPECT_EQ(Requests(), QStringList{"[rydj]"});
  EXPECT_TRUE(out.insuranceRegistered);
  EXPECT_EQ(db().scalar("select YBZYH0 from ZY_BRXXB0 where ZYID00 = :z", {{":z", out.stayId}}).toString(),
            insurance::YB().YBReplyZylsh.trimmed());
  EXPECT_EQ(MoneyAt("select YBZHYE from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", out.patientId}}),
            Money::fromCents(8800));
}

HIS_INSTANTIATE_DB_TEST(AdmissionPeersTest);

}  // namespace
}  // namespace his::patients
