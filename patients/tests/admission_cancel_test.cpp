// Cancelling an admission no ward has received: the 24-hour rule, the checks
// before the cancel, the procedure's refund on the cashier's refund paper (and
// the day's hand-in that must still add up), the insurer's cancellation with
// the insurance client simulator as a separate process, two desks on one
// admission, and the form's way through.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <thread>

#include "core/db/stored_proc.h"
#include "core/session/stay_money_lock.h"
#include "patients/admission_cancel_form.h"
#include "patients/admission_cancel_service.h"
#include "patients/admission_peers.h"
#include "patients/tests/desk_test_support.h"
#include "patients/tests/scripted_insurer.h"
#include "testing/admission_data.h"
#include "testing/test_paths.h"

namespace his::patients {
namespace {

using testing_support::ScriptedInsurer;

// Checks the rule against a fixed day, so the result does not depend on the clock. Yesterday 09:30
// to today 10:10 is 24 hours 40 minutes and refused; yesterday 10:10 to today 09:30 is 23 hours 20
// minutes and allowed. Exactly 24 hours still passes, a time later today than now passes too, and
// a date of seven digits is refused.
TEST(CancelHours, TheAdmissionMayLieAtMostTwentyFourHoursBack) {
  const QDate today(2026, 12, 16);
  struct Case {
    const char *day, *time, *now;
    bool allowed;
  } cases[] = {
      {"20261215", "09:30:00", "10:10:00", false},  // yesterday, earlier in the day than now
      {"20261215", "10:10:00", "09:30:00", true},   // yesterday, later in the day than now
      {"20261215", "10:10:00", "10:10:00", true},   // exactly 24 hours
      {"20261216", "23:59:59", "00:00:01", true},   // today
      {"20261214", "23:59:59", "00:00:01", false},  // the day before yesterday
      {"2026121", "10:00:00", "10:00:00", false},   // not a date
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.day) + " " + c.time + " at " + c.now);
    EXPECT_EQ(WithinCancelHours(c.day, c.time, QDateTime(today, QTime::fromString(c.now, "HH:mm:ss"))), c.allowed);
  }
}

// Runs the cancel against a database with real admissions. Admit registers a patient through the
// admission service, MakeInsured turns that stay into an insured one, Run fills the cancel request
// and Footprint records the state to compare before and after. StartSim and Requests drive the
// insurance client simulator, which shares the temporary exchange folder with the code under test.
class AdmissionCancelTest : public testing::DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    yb = dir.path() + "/yb";
    QDir().mkpath(yb);
    exchange.ybDir = yb;
    exchange.programDir = dir.path();
    // The bed the admissions take, free.
    if (count("select count(*) from BM_CWK000 where CH0000 = 'N09'") == 0)
      db().exec("insert into BM_CWK000 (CH0000, BQH000, CWZT00) values ('N09', 301, '0')");
    // Committed because tests roll back on the way and one opens a second connection; an
    // uncommitted bed would be lost or unseen there.
    db().commit();
  }
  void TearDown() override {
    // The simulator works inside dir; it has to end before the folder is removed.
    if (sim.state() != QProcess::NotRunning) {
      sim.kill();
      sim.waitForFinished(3000);
    }
    DeskTest::TearDown();
  }

  // 钱进 admitted on the medical ward, bed N09, 500.00 in cash on the
  // cashier's deposit receipt and the automatic guarantee; the stay is "1".
  AdmissionOutcome Admit(const QString& n = "1") {
    // n keeps the numbers apart when a test admits more than once: 2 gives record number MC2 and
    // inpatient number ZC2.
    testing::SelfPayAdmission s = testing::DemoSelfPayAdmission("MC" + n, "ZC" + n);
    const AdmissionPeers peers = MakeAdmissionPeers(db(), &exchange);
    const AdmissionOutcome out =
        ExecBRSYDEAndRYDJ(db(), s.patient, s.admission, testing::DemoCashier(), s.settings, peers);
    // gtest's ASSERT macros need a void function, so this one reports with EXPECT; a caller that
    // cannot go on checks ok itself.
    EXPECT_TRUE(out.ok) << out.message.toStdString() << " " << out.detail.toStdString();
    return out;
  }
  // Edits the finished cash admission directly in the tables instead of admitting with an insurer.
  // The work-injury number decides which cancel section the client is asked for; left out, it is
  // the ordinary one.
  void MakeInsured(const AdmissionOutcome& a, const QString& workInjuryNo = {}) {
    db().exec("update ZY_BRXXB0 set FBBH00 = 3, YBZYH0 = 'ZY202600077', GSDJH0 = :gs where ZYID00 = :z",
              {{":gs", workInjuryNo}, {":z", a.stayId}});
    db().exec("update BM_BRXXB0 set YBID00 = '330100000001', YBKH00 = 'YB3301000001' where BRID00 = :b",
              {{":b", a.patientId}});
    db().commit();
  }
  // Builds the request only, nothing is cancelled here. cardInCash carries the cashier's answer on
  // card payments: Y for cash, N for back to the card.
  AdmissionCancel Run(const AdmissionOutcome& a, const QString& cardInCash = "Y") {
    AdmissionCancel r;
    r.patientId = a.patientId;
    r.stayId = a.stayId;
    r.cashier = testing::DemoCashier();
    r.cardInCash = cardInCash;
    return r;
  }
  qlonglong count(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toLongLong(); }
  QString text(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toString().trimmed(); }
  Money money(const QString& sql, const Binds& binds = {}) { return Money::fromVariant(db().scalar(sql, binds)); }
  // The number the cashier's stock in use would give next; it moves when a refund paper is used,
  // so an equal value before and after shows that none was.
  QString RefundSerial() {
    return text("select PJDQH0 from BM_PJLYQK where PJLXBM = 4 and PJSYR0 = 1001 and SYBZ00 = 'Y'");
  }
  // What the stay, its bed, its guarantees and its money look like.
  QStringList Footprint(const AdmissionOutcome& a) {
    const Binds s{{":z", a.stayId}};
    const Binds p{{":b", a.patientId}};
    return {text("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", s),
            text("select c.CWZT00 from BM_CWK000 c, ZY_BRXXB0 s where c.CH0000 = s.RYCWH0 and s.ZYID00 = :z", s),
            text("select SFYX00 from ZY_BRDB00 where ZYID00 = :z", s),
            text("select ZYZT00 from BM_BRXXB0 where BRID00 = :b", p),
            money("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", p).toString(2),
            QString::number(count("select count(*) from ZY_BRJFB0 where BRID00 = :b", p)),
            RefundSerial()};
  }

  void StartSim(const QStringList& script) {
    QFile f(dir.path() + "/script.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script.join('\n').toUtf8());
    f.close();
    sim.start(his::testing::InsuranceSimProgram(),
              {"--dir", yb, "--script", f.fileName(), "--timeout", "120"});
    ASSERT_TRUE(sim.waitForStarted(5000));
    // The first output is taken as the sign that the simulator is up, and is thrown away so that
    // Requests does not meet it.
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    sim.readAllStandardOutput();
  }
  // Returns the second word of each request line, so a line starting with request [rydjcx] gives
  // [rydjcx]. Reading empties the output, hence a call reports what came since the last one.
  QStringList Requests() {
    sim.waitForReadyRead(300);
    QStringList sections;
    for (const QString& line : QString::fromUtf8(sim.readAllStandardOutput()).split('\n'))
      if (line.startsWith("request ")) sections << line.section(' ', 1, 1);
    return sections;
  }

  QTemporaryDir dir;
  QString yb;
  QProcess sim;
  insurance::YBExchangeSettings exchange;
};

TEST_P(AdmissionCancelTest, ACashAdmissionIsCancelledAndItsDepositRefundedOnTheCashiersRefundPaper) {
  const AdmissionOutcome a = Admit();
  ASSERT_TRUE(a.ok);
  const PickRows listed = SearchPatients(db(), {"ZC", "", kAllWards});
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed.value(0, "ZYID00").toLongLong(), a.stayId);
  const QList<AccountBalance> accounts = LoadAccounts(db(), a.patientId);
  ASSERT_EQ(accounts.size(), 1);
  EXPECT_EQ(accounts[0].cash, Money::fromCents(50000));
  EXPECT_EQ(CheckCancelAdmission(db(), a.patientId, a.stayId).kind, CancelCheck::Clear);
  const QString serial = RefundSerial();
  // Taken after the admission, so the deposit is already in it: if it reads 1200.00 here, 700.00
  // is expected once the refund is booked.
  const Money handInBefore = money("select COALESCE(sum(JFJE00), 0) from ZY_BRJFB0 where JFCZY0 = 1001 and JKBID0 = 0");

  const AdmissionCancelOutcome out = CancelAdmission(db(), Run(a), nullptr);
  ASSERT_TRUE(out.ok) << out.message.toStdString() << " " << out.detail.toStdString();
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(out.refunded, Money::fromCents(50000));
  EXPECT_EQ(out.refundWay, "现金");
  EXPECT_EQ(out.refundSerial, serial);
  EXPECT_NE(RefundSerial(), serial) << "the refund paper came off the cashier's stock";
  EXPECT_EQ(text("select PLBH00 from ZY_PJSYQK where PJH000 = :p", {{":p", out.refundPaper}}), "4");
  EXPECT_EQ(money("select XJJE00 from ZY_PJSYQK where PJH000 = :p", {{":p", out.refundPaper}}), Money::fromCents(-50000));
  // The refund is booked as a line of its own with a negative amount, -500.00 beside the deposit's
  // 500.00, which is why the patient's sum below comes to zero.
  EXPECT_EQ(money("select JFJE00 from ZY_BRJFB0 where DJH000 = :d", {{":d", out.refundDoc}}), Money::fromCents(-50000));
  EXPECT_EQ(count("select count(*) from ZY_BRJFB0 where BRID00 = :b and JZDH00 = 0", {{":b", a.patientId}}), 0);
  // 9 is the cancelled stay and the first 0 the free bed; the payment count and the refund number
  // have changed by now, so mid leaves them out.
  EXPECT_EQ(Footprint(a).mid(0, 5), (QStringList{"9", "0", "N", "0", "0.00"}));
  // The deposit taken and the refund paid out by the same cashier: the day's
  // hand-in is what it was before the admission took the money.
  EXPECT_EQ(money("select COALESCE(sum(JFJE00), 0) from ZY_BRJFB0 where JFCZY0 = 1001 and JKBID0 = 0"),
            handInBefore - Money::fromCents(50000));
  EXPECT_EQ(money("select COALESCE(sum(JFJE00), 0) from ZY_BRJFB0 where BRID00 = :b", {{":b", a.patientId}}), Money());
  EXPECT_EQ(SearchPatients(db(), {"ZC", "", kAllWards}).size(), 0) << "a cancelled stay is no longer listed";
  EXPECT_EQ(count("select count(*) from BM_CWK000 where ZYID00 = :z", {{":z", a.stayId}}), 0);
}

TEST_P(AdmissionCancelTest, TheListShowsOnlyRegisteredStaysOfTheWardAndCard) {
  const AdmissionOutcome a = Admit();
  // Both cards belong to the same patient and differ in ZT0000: a search by PC001 finds the stay,
  // one by PC002 does not.
  db().exec("insert into IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000) values ('PC001', 'PC001', :b, '1')",
            {{":b", a.patientId}});
  db().exec("insert into IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000) values ('PC002', 'PC002', :b, '0')",
            {{":b", a.patientId}});
  db().commit();
  // An empty ward and kAllWards both mean no restriction, and the underscore in Z_1 matches one
  // character, so it finds ZC1.
  struct Case {
    AdmissionSearch search;
    int rows;
  } cases[] = {
      {{"ZC1", "", kAllWards}, 1},   {{"ZC1", "", "内科病区"}, 1}, {{"ZC1", "", "外科病区"}, 0},
      {{"", "PC001", ""}, 1},        {{"", "PC002", ""}, 0},       {{"Z_1", "", ""}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.search.inpatientNo + "/" + c.search.cardNo + "/" + c.search.wardName).toStdString());
    EXPECT_EQ(SearchPatients(db(), c.search).size(), c.rows);
  }
  for (const char* state : {"2", "0", "9"}) {
    // Not committed: the searches run on the same connection and see the change, and the rollback
    // at the end takes it back.
    db().exec("update ZY_BRXXB0 set BRZT00 = :s where ZYID00 = :z", {{":s", state}, {":z", a.stayId}});
    EXPECT_EQ(SearchPatients(db(), {"ZC1", "", ""}).size(), 0) << state;
  }
  db().exec("update ZY_BRXXB0 set BRZT00 = '1', CYRQ00 = '20261216' where ZYID00 = :z", {{":z", a.stayId}});
  EXPECT_EQ(SearchPatients(db(), {"ZC1", "", ""}).size(), 0) << "discharged";
  db().rollback();
}

TEST_P(AdmissionCancelTest, ChargesOrASettlementRefuseTheCancelAndCardPaymentsAskHowTheyGoBack) {
  // Every statement gets the same two binds, which is why the payment row, having no use for :z,
  // compares it with itself. That row is an update the loop does not take back, so it has to stay
  // last; a case placed after it would meet a card payment.
  struct Case {
    const char* what;
    QString sql;
    CancelCheck::Kind kind;
    QString textPart;
  } cases[] = {
      {"a charge document", "insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, JZDH00) values (88001, :z, :b, 0)",
       CancelCheck::Refused, "费用"},
      {"a charge line", "insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, HJJE00) values (88002, 1, :z, :b, 5)",
       CancelCheck::Refused, "费用"},
      {"a settlement", "insert into ZY_JZB000 (JZDH00, ZYID00, BRID00) values (88003, :z, :b)", CancelCheck::Refused,
       "结算"},
      {"a bank-card payment", "update ZY_BRJFB0 set ZFFS00 = 8, ZFFSMC = '银行卡' where BRID00 = :b and :z = :z",
       CancelCheck::Question, "银行卡预交金500.00元"},
  };
  const AdmissionOutcome a = Admit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Taken before the charge is inserted; Footprint reads no charges, so a refused cancel must
    // give the same list.
    const QStringList before = Footprint(a);
    db().exec(c.sql, {{":z", a.stayId}, {":b", a.patientId}});
    // Committed, so that a rollback inside the refused cancel leaves the case's row in place.
    db().commit();
    const CancelCheck check = CheckCancelAdmission(db(), a.patientId, a.stayId);
    EXPECT_EQ(check.kind, c.kind);
    EXPECT_TRUE(check.text.contains(c.textPart)) << check.text.toStdString();
    if (c.kind == CancelCheck::Refused) {
      // The procedure refuses it too, whoever calls it.
      const AdmissionCancelOutcome out = CancelAdmission(db(), Run(a), nullptr);
      EXPECT_FALSE(out.ok);
      EXPECT_EQ(out.caption, "操作失败");
      EXPECT_EQ(out.message, check.text);
      EXPECT_EQ(Footprint(a), before);
    }
    for (const char* undo : {"delete from ZY_BRFY00 where DJH000 = 88001", "delete from ZY_FYMX00 where MXID00 = 88002",
                             "delete from ZY_JZB000 where JZDH00 = 88003"})
      db().exec(undo);
    db().commit();
  }
}

TEST_P(AdmissionCancelTest, BankCardPaymentsGoBackInCashOnYesAndToTheCardOnNo) {
  struct Case {
    const char* answer;
    int method;
    const char* way;
  } cases[] = {{"Y", 1, "现金"}, {"N", 8, "银行卡"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const AdmissionOutcome a = Admit(QString::number(++n));
    // Turns the cash deposit into a card payment in two places that have to agree: the payment
    // line and the account, where 500 moves from the cash balance to the transfer balance.
    db().exec("update ZY_BRJFB0 set ZFFS00 = 8, ZFFSMC = '银行卡' where BRID00 = :b", {{":b", a.patientId}});
    db().exec("update ZY_BRZHXX set XJYE00 = 0, ZZYE00 = 500 where BRID00 = :b", {{":b", a.patientId}});
    db().commit();
    const AdmissionCancelOutcome out = CancelAdmission(db(), Run(a, c.answer), nullptr);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    // The answer decides the method on the refund line, 1 for cash or 8 for the bank card; the
    // amount is 500.00 either way.
    EXPECT_EQ(count("select ZFFS00 from ZY_BRJFB0 where DJH000 = :d", {{":d", out.refundDoc}}), c.method);
    EXPECT_EQ(out.refundWay, c.way);
    EXPECT_EQ(out.refunded, Money::fromCents(50000));
    EXPECT_EQ(money("select ZYE000 from ZY_BRZHXX where BRID00 = :b", {{":b", a.patientId}}), Money());
    db().exec("update BM_CWK000 set CWZT00 = '0', ZYID00 = null where ZYID00 = :z", {{":z", a.stayId}});
    db().commit();
  }
}

TEST_P(AdmissionCancelTest, AStayNoLongerRegisteredIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* what;
    const char* set;
    const char* message;
  } cases[] = {
      {"received by the ward", "BRZT00 = '2'", "该病人已被病区接收或已出院,不能取消入院登记!"},
      {"discharged", "CYRQ00 = '20261216'", "该病人已被病区接收或已出院,不能取消入院登记!"},
      {"cancelled already", "BRZT00 = '9'", "该病人的入院登记已经取消!"},
  };
  const AdmissionOutcome a = Admit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db().exec(QString("update ZY_BRXXB0 set %1 where ZYID00 = :z").arg(c.set), {{":z", a.stayId}});
    db().commit();
    const QStringList before = Footprint(a);
    const AdmissionCancelOutcome out = CancelAdmission(db(), Run(a), nullptr);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, c.message);
    EXPECT_EQ(Footprint(a), before);
    // Undoes both columns whichever the case set, so that the next one starts from a registered
    // stay.
    db().exec("update ZY_BRXXB0 set BRZT00 = '1', CYRQ00 = null where ZYID00 = :z", {{":z", a.stayId}});
    db().commit();
  }
}

// Three tries on one stay: an insurer that does not confirm, no insurer at all, then one that
// confirms. The last can succeed only because the first two left the stay registered.
TEST_P(AdmissionCancelTest, AnInsuredStayIsCancelledOnlyWhenTheInsurerConfirms) {
  const AdmissionOutcome a = Admit();
  MakeInsured(a);
  const QStringList before = Footprint(a);
  ScriptedInsurer insurer;
  insurer.confirmCancel = false;
  AdmissionCancelOutcome out = CancelAdmission(db(), Run(a), &insurer);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, "无应答");
  EXPECT_EQ(Footprint(a), before) << "rolled back, the refund paper given back";
  ASSERT_EQ(insurer.cancelled.size(), 1);
  EXPECT_EQ(insurer.cancelled[0].serial, "ZY202600077");
  EXPECT_EQ(insurer.cancelled[0].insuredNo, "330100000001");
  EXPECT_EQ(insurer.cancelled[0].cardNo, "YB3301000001");

  out = CancelAdmission(db(), Run(a), nullptr);
  EXPECT_FALSE(out.ok) << "an insured stay needs the insurer";
  EXPECT_EQ(Footprint(a), before);

  insurer.confirmCancel = true;
  out = CancelAdmission(db(), Run(a), &insurer);
  ASSERT_TRUE(out.ok) << out.message.toStdString();
  EXPECT_TRUE(out.insurerCancelled);
  EXPECT_EQ(text("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", a.stayId}}), "9");
}

TEST_P(AdmissionCancelTest, TheInsuranceClientCancelsTheRegistrationOrNothingIsKept) {
  setLoginIni("MAIN", "PEERWAIT", "1");
  struct Case {
    const char* what;
    QString answer;
    QString workInjuryNo;
    bool ok;
    QString messagePart;
    QString section;
  } cases[] = {
      {"cancelled", "ok", "", true, "", "[rydjcx]"},
      {"refused by the centre", "error 无此住院记录", "", false, "无此住院记录", "[rydjcx]"},
      {"no answer inside the work", "never", "", false, "", "[rydjcx]"},
      {"a work-injury stay", "ok", "GS2026001", true, "", "[gsrydjcx]"},
  };
  // One answer for each case in the same order, for example next ok for the first. The simulator
  // and the loop below stay in step as long as a case makes exactly one request, which the check
  // on Requests confirms.
  QStringList script;
  for (const Case& c : cases) script << "next " + c.answer;
  StartSim(script);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AdmissionOutcome a = Admit(QString::number(++n));
    MakeInsured(a, c.workInjuryNo);
    const QStringList before = Footprint(a);
    const AdmissionPeers peers = MakeAdmissionPeers(db(), &exchange);
    const AdmissionCancelOutcome out = CancelAdmission(db(), Run(a), peers.insurance);
    EXPECT_EQ(out.ok, c.ok) << out.message.toStdString();
    EXPECT_TRUE(out.message.contains(c.messagePart)) << out.message.toStdString();
    EXPECT_EQ(Requests(), QStringList{c.section});
    EXPECT_FALSE(db().inTransaction());
    if (!c.ok) EXPECT_EQ(Footprint(a), before);
    // A refused cancel keeps bed N09 taken, and the next admission needs it free.
    db().exec("update BM_CWK000 set CWZT00 = '0', ZYID00 = null where ZYID00 = :z", {{":z", a.stayId}});
    db().commit();
  }

  // The exchange folder is a file: the request cannot be written.
  const AdmissionOutcome a = Admit("9");
  MakeInsured(a);
  const QStringList before = Footprint(a);
  insurance::YBExchangeSettings gone = exchange;
  gone.ybDir = dir.path() + "/not-a-folder";
  QFile blocker(gone.ybDir);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const AdmissionPeers peers = MakeAdmissionPeers(db(), &gone);
  const AdmissionCancelOutcome out = CancelAdmission(db(), Run(a), peers.insurance);
  EXPECT_FALSE(out.ok);
  EXPECT_TRUE(out.message.startsWith("医保接口文件生成不成功,操作失败!")) << out.message.toStdString() << "|"
                                                                       << out.detail.toStdString();
  EXPECT_EQ(Footprint(a), before);
}

TEST_P(AdmissionCancelTest, TwoDesksCancellingOneAdmissionRefundItOnce) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two PostgreSQL connections";
  const AdmissionOutcome a = Admit();
  // This desk holds the stay while the other desk cancels it too.
  LockStayMoney(db(), a.stayId);
  AdmissionCancelOutcome other;
  std::thread desk([&] {
    // Qt wants a database connection used in the thread that opened it, so the other desk opens
    // and closes its own.
    auto second = openSecondConnection("second_cancel_desk");
    other = CancelAdmission(*second, Run(a), nullptr);
    second.reset();
  });
  // Gives the other desk time to reach the stay and wait on the lock; the rollback then lets go,
  // and both cancels compete.
  QThread::msleep(300);
  db().rollback();
  const AdmissionCancelOutcome mine = CancelAdmission(db(), Run(a), nullptr);
  desk.join();
  // Either desk may win, so the check asks for exactly one success and looks for the message at
  // the loser.
  EXPECT_NE(mine.ok, other.ok);
  EXPECT_EQ((mine.ok ? other : mine).message, "该病人的入院登记已经取消!");
  EXPECT_EQ(count("select count(*) from ZY_BRJFB0 where BRID00 = :b and JFBZ00 = '1'", {{":b", a.patientId}}), 1);
}

TEST_P(AdmissionCancelTest, TheFormFindsTheAdmissionAsksAndPrintsTheRefund) {
  const AdmissionOutcome a = Admit();
  TfrmZYSF_RYDJ00_Cancel f;
  f.setDatabase(&db());
  QList<printing::DepositReceiptTexts> printed;
  f.setReceiptPrinter([&](Database&, const printing::DepositReceiptTexts& t) { printed << t; });
  f.show();
  EXPECT_EQ(f.edBQMC00->itemText(0), kAllWards);
  // Entry 0 is the choice of all wards, so a real ward starts at 1; findText gives -1 for a
  // missing one.
  EXPECT_GE(f.edBQMC00->findText("内科病区"), 1);
  EXPECT_FALSE(f.btnOK->isEnabled());

  f.edZYH000->setText("NOSUCH");
  f.BtnRefreshClick();
  EXPECT_TRUE(messages.sawText("没有查找到符合条件的入院病人信息！"));
  EXPECT_EQ(f.edZYE000->text(), "0");

  f.edZYH000->setText("ZC1");
  f.BtnRefreshClick();
  ASSERT_EQ(f.RowCount(), 1);
  EXPECT_TRUE(f.btnOK->isEnabled());
  EXPECT_EQ(f.edZHMC00->currentText(), "住院预交金");
  EXPECT_EQ(f.edXJYE00->text(), "500.00");

  // No keeps the admission.
  messages.clear();
  // The scripted answer stands for the cashier pressing No; the messages were cleared so that the
  // count below covers this question alone.
  messages.yesNoAnswers = {false};
  EXPECT_FALSE(f.CancelAdmission());
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "取消入院");
  EXPECT_EQ(messages.shown[0].text,
            "确定取消病人入院登记吗?若确定,请收回病人手中的预交金单据!\n\n预交现金总额:500.00元、预交转账总额:0.00元\n");
  EXPECT_EQ(text("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", a.stayId}}), "1");

  // With the 24-hour rule an admission dated two days back is refused.
  setParam("ZY_SFYXQXRYDJ", "N");
  db().exec("update ZY_BRXXB0 set RYRQ00 = '20000101' where ZYID00 = :z", {{":z", a.stayId}});
  db().commit();
  // Loads the changed admission date into the form's row, since the table was changed without the
  // form.
  f.BtnRefreshClick();
  messages.clear();
  EXPECT_FALSE(f.CancelAdmission());
  EXPECT_EQ(messages.texts(), QStringList{"该住院病人已经入院时间超过24小时，不能取消入院"});
  // The server's own date makes it an admission of today, whenever the test runs.
  db().exec("update ZY_BRXXB0 set RYRQ00 = SERVER_DATE() where ZYID00 = :z", {{":z", a.stayId}});
  db().commit();
  f.BtnRefreshClick();

  messages.clear();
  messages.yesNoAnswers = {true};
  EXPECT_TRUE(f.CancelAdmission());
  EXPECT_TRUE(messages.sawText("请换入预交金退款单!"));
  ASSERT_EQ(printed.size(), 1);
  // The paper shows the amount without the sign, while the booked line holds -500.00.
  EXPECT_EQ(printed[0].amount, "500.00");
  EXPECT_EQ(printed[0].payMethod, "现金");
  EXPECT_EQ(printed[0].patientName, "钱进");
  EXPECT_EQ(printed[0].recordNo, "MC1");
  EXPECT_EQ(printed[0].documentNo, QString::number(f.LastOutcome().refundDoc));
  EXPECT_EQ(text("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", a.stayId}}), "9");
}

HIS_INSTANTIATE_DB_TEST(AdmissionCancelTest);

}  // namespace
}  // namespace his::patients
