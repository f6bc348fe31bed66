// Two workstations on one database (on SQLite one file, whose write lock one
// connection holds at a time): while this workstation's admission desk
// stands open, and while its admission waits for the insurance client, the
// other workstation's deposit posting goes through within its lock wait.
#include <QDir>
#include <QPointer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <gtest/gtest.h>

#include "core/session/session_state.h"
#include "deposits/account_service.h"
#include "deposits/deposit_desk_service.h"
#include "insurance/yb_exchange.h"
#include "patients/admission_form.h"
#include "patients/admission_peers.h"
#include "patients/tests/desk_test_support.h"
#include "testing/admission_data.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

namespace his::patients {
namespace {

// The other workstation's cashier, with a receipt stock of his own.
constexpr int kOtherCashier = 1002;
// A demo patient in hospital the other cashier takes a deposit from.
constexpr qint64 kOtherPatient = 90001;

class WorkstationLocksTest : public testing::DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, CZY000) "
              "values (77, 8, :c, ' ', '0000500', '0000600', '0000500', 'Y', 0)",
              {{":c", kOtherCashier}});
    db().commit();
  }
  void TearDown() override {
    sim.Stop();
    delete desk.data();
    Session() = SessionState{};
    insurance::YB() = insurance::YBExchangeValues{};
    DeskTest::TearDown();
  }

  // The other workstation posts a cash deposit on its own connection; the
  // failure's text, empty when it was booked.
  static QString PostOnOtherWorkstation(const ConnectionSettings& settings, int lockWaitMs) {
    ConnectionSettings s = settings;
    s.lockWaitMs = lockWaitMs;
    Database other("other_workstation");
    QString failure;
    try {
      other.connect(s);
      deposits::DepositPosting p;
      p.patientId = kOtherPatient;
      p.operatorId = kOtherCashier;
      p.operatorName = QStringLiteral("李收费");
      p.category = deposits::kDepositCategoryName;
      p.method = QStringLiteral("现金");
      p.amount = Money::fromCents(10000);
      p.operation = QStringLiteral("0");
      const deposits::PostingResult r = deposits::PostDeposit(other, p);
      if (!r.ok) failure = r.message + " " + r.detail;
    } catch (const DbError& e) {
      failure = e.text();
    }
    other.disconnect();
    return failure;
  }
  qint64 OtherPostings() {
    return db().scalar("select count(*) from ZY_BRJFB0 where BRID00 = :b", {{":b", kOtherPatient}}).toLongLong();
  }
  qint64 Count(const QString& sql, const Binds& binds) { return db().scalar(sql, binds).toLongLong(); }

  // The insurance client simulator on an exchange folder of the test's own,
  // made the session's.
  void StartClientProgram(const QStringList& script) {
    const QString yb = simDir.path() + "/yb";
    QDir().mkpath(yb);
    Session().YBExchangeDir = yb;
    insurance::YB() = insurance::YBExchangeValues{};
    sim.Start({yb}, script);
  }

  QPointer<TfrmMZSF_BuyCardInfo> desk;
  QTemporaryDir simDir;
  testing::InsuranceSimProcess sim{testing::InsuranceSimProgram(), simDir.path() + "/script.txt"};
};

// The new-patient desk draws its inpatient number as it opens and gives it
// back when it closes without an admission: each is committed at once.
TEST_P(WorkstationLocksTest, AnOpenDeskHoldsNoLockOpenOrClosed) {
  setParam("ZY_ZYHSFZDSC", "Y");
  QString drawn;
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* counterTable;  // where the other workstation sees the number
  };
  const Step steps[] = {
      {"the desk stands open with its drawn number",
       [&] {
         desk = new TfrmMZSF_BuyCardInfo;
         desk->setDatabase(&db());
         desk->SetMode(QStringLiteral("住院病人购卡"));
         desk->show();
         drawn = desk->drawnInpatientNo();
       },
       "XT_SEQCY0"},
      {"the desk closed without an admission", [&] { desk->close(); }, "XT_SEQHS0"},
  };
  qint64 posted = OtherPostings();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_FALSE(db().holdsWrites());
    const QString failure = PostOnOtherWorkstation(db().settings(), 1000);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(OtherPostings(), ++posted);
    auto other = openSecondConnection("counter_reader");
    EXPECT_EQ(other->scalar(QString("select count(*) from %1 where NAME00 = 'ZYH000' and VALUE0 = :v").arg(s.counterTable),
                            {{":v", drawn}})
                  .toInt(),
              1);
  }
}

// An insured admission writes the stay and then waits for the insurance
// client's registration inside its transaction. The other workstation posts
// while that wait runs (and this one holds the write lock on SQLite): the
// wait ends after its bound, the admission leaves nothing and the posting
// goes through within its lock wait, which is far longer than the bound.
TEST_P(WorkstationLocksTest, AnAdmissionWaitingForTheClientProgramLetsTheOtherWorkstationPost) {
  setLoginIni("MAIN", "PEERWAIT", "1");
  StartClientProgram({"rydj late 30 ok"});
  insurance::YBExchangeSettings exchange;
  exchange.ybDir = Session().YBExchangeDir;
  exchange.programDir = simDir.path();
  // Each wiring starts the other workstation once the admission waits.
  struct Case {
    const char* what;
    std::function<AdmissionPeers(std::function<void()> whileWaiting)> peers;
  };
  const Case cases[] = {
      {"the desks' wait window",
       [&](std::function<void()> whileWaiting) {
         // The first turn of the event loop is the wait window's.
         QTimer::singleShot(0, whileWaiting);
         return MakeAdmissionPeers(db());
       }},
      {"the peers' own polling wait",
       [&](std::function<void()> whileWaiting) {
         return MakeAdmissionPeers(db(), &exchange, [whileWaiting, started = false]() mutable {
           if (!std::exchange(started, true)) whileWaiting();
           return true;
         });
       }},
  };
  const ConnectionSettings settings = db().settings();
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString recordNo = QString("MW%1").arg(++n), inpatientNo = QString("ZW%1").arg(n);
    testing::SelfPayAdmission s = testing::DemoSelfPayAdmission(recordNo, inpatientNo);
    s.patient.feeCategory = QStringLiteral("医保");
    s.patient.insuredNo = QStringLiteral("330100000001");
    s.patient.insuranceCardNo = QStringLiteral("YB3301000001");
    s.patient.centreName = QStringLiteral("市医保");
    s.admission.receiptSerial =
        db().scalar("select PJDQH0 from BM_PJLYQK where PJLXBM = 8 and PJSYR0 = :h and SYBZ00 = 'Y'",
                    {{":h", testing::kDemoCashier}}).toString().trimmed();
    const qint64 posted = OtherPostings();
    bool heldWhileWaiting = false;
    QString failure;
    std::thread other;
    const AdmissionPeers peers = c.peers([&] {
      heldWhileWaiting = db().holdsWrites();
      other = std::thread([&] { failure = PostOnOtherWorkstation(settings, 20000); });
    });
    const AdmissionOutcome out =
        ExecBRSYDEAndRYDJ(db(), s.patient, s.admission, testing::DemoCashier(), s.settings, peers);
    ASSERT_TRUE(other.joinable());
    other.join();
    EXPECT_TRUE(heldWhileWaiting);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(OtherPostings(), posted + 1);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, insurance::PeerWaitText(1000));
    EXPECT_FALSE(out.insuranceRegistered);
    EXPECT_EQ(Count("select count(*) from BM_BRXXB0 where MRN000 = :m", {{":m", recordNo}}), 0);
    EXPECT_EQ(Count("select count(*) from ZY_BRXXB0 where ZYH000 = :z", {{":z", inpatientNo}}), 0);
    // Nothing was shown while the work was open: the desk shows the failure after the rollback.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    EXPECT_FALSE(db().holdsWrites());
  }
}

// A card swipe before the desk's own writes waits for the client as long as
// it takes, and leaves no write of its own open behind it (the cashier goes
// on typing); a wait while the session's writes are open ends after the bound.
TEST_P(WorkstationLocksTest, ASwipeHoldsNoLockAndOnlyAWaitInsideOpenWritesIsBounded) {
  setLoginIni("MAIN", "PEERWAIT", "1");
  struct Case {
    const char* what;
    bool openWrites;
    insurance::YBWaitResult result;
    QString heldBack;
  };
  const Case cases[] = {
      {"no writes open: the late answer is taken", false, insurance::YBWaitResult::Ok, ""},
      {"writes open: the wait ends after the bound", true, insurance::YBWaitResult::Cancel,
       insurance::PeerWaitText(1000)},
  };
  StartClientProgram({"* late 2 ok"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    insurance::ClearYBReplyFields();
    if (c.openWrites) db().exec("update BM_BMBM00 set BMMC00 = BMMC00 where BMBH00 = 101");
    ASSERT_TRUE(insurance::WriteYBRequestFile("住院登记_刷卡", "", "", ""));
    insurance::YBWaitFailure heldBack;
    EXPECT_EQ(insurance::WaitForYBReply("Timer_ZYSK", {}, &heldBack), c.result);
    EXPECT_EQ(heldBack.message, c.heldBack);
    EXPECT_EQ(db().holdsWrites(), c.openWrites);
    if (!c.openWrites) {
      const QString failure = PostOnOtherWorkstation(db().settings(), 1000);
      EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
      EXPECT_EQ(Count("select count(*) from IC_YBHMD0 where YBKH00 = :k", {{":k", insurance::YB().YBReplyCardNo}}), 1);
    }
    if (db().inTransaction()) db().rollback();
  }
  EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

HIS_INSTANTIATE_DB_TEST(WorkstationLocksTest);

}  // namespace
}  // namespace his::patients
