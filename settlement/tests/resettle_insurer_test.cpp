// Settling an insured stay again with the insurer, the insurance client
// simulator answering: the old settlement is taken back at the insurer and
// that answer kept at once, the corrected charges settled there, then
// everything booked in one commit. Each case starts from an insured stay of
// two charge documents (400.00 and 412.34) settled through the simulator
// against 1000.00 of cash deposits; the cashier approves the 412.34 line
// (a single-disease stay settled in two parts is seeded where a case says).
#include <QDir>
#include <QThread>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/db/transaction_guard.h"
#include "core/session/session_state.h"
#include "insurance/yb_exchange.h"
#include "settlement/resettle_run.h"
#include "settlement/resettle_service.h"
#include "settlement/settle_cancel_service.h"
#include "settlement/settle_engine.h"
#include "settlement/settle_session.h"
#include "settlement/tests/settle_test_support.h"
#include "settlement/work_injury_redeclaration.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

namespace his::settlement {
namespace {

using testing::SettleStaySpec;

Money M(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

using Answers = testing::RunAnswers;

class ResettleInsurerTest : public testing::SettleFormDbTest {
 protected:
  void SetUp() override {
    SettleFormDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    saved = Session();
    EngineDevices().slips = [](const deposits::DepositReceipt&) {};
    EngineDevices().terminal = {};
    Session().OperatorName = QStringLiteral("王收费");
    ybDir = root.path() + "/yb";
    nhDir = root.path() + "/nh";
    for (const QString& d : {ybDir, nhDir}) QDir().mkpath(d);
    Session().YBExchangeDir = ybDir;
    Session().YBExchangeDirOrig = ybDir;
    Session().NHExchangeDir = nhDir;
    Session().BJExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    insurance::YB() = insurance::YBExchangeValues{};
    sim = std::make_unique<his::testing::InsuranceSimProcess>(his::testing::InsuranceSimProgram(),
                                                              root.path() + "/script.txt");
    sim->Start({ybDir, nhDir}, {"* ok"});
  }
  void TearDown() override {
    sim.reset();
    EngineDevices() = {};
    SettleSession() = SettleSessionValues{};
    if (!IsSkipped()) Session() = saved;
    SettleFormDbTest::TearDown();
  }

  Money MoneyOf(const QString& sql, const Binds& binds) { return Money::fromVariant(db().scalar(sql, binds)); }
  QString TextOf(const QString& sql, const Binds& binds) { return db().scalar(sql, binds).toString().trimmed(); }

  // The simulator answers `section` by `rule` and everything else "ok" from
  // now on; what it took before is read away.
  void Answer(const QStringList& rules) {
    QThread::msleep(20);
    QStringList script = rules;
    script << "* ok";
    sim->SetScript(script);
    QThread::msleep(60);
    sim->Requests();
  }

  // The insured stay settled in the middle of its stay, through the
  // simulator or at the desk alone; the old settlement's number.
  qint64 SettledStay(const SettleStaySpec& s, qint64 docs, bool withInsurer = true) {
    testing::SeedSettleStay(db(), s);
    testing::SeedDocument(db(), s, {docs + 1, "20261203", {{1, "床位费", M("400"), 1, Money()}}});
    testing::SeedDocument(db(), s, {docs + 2, "20261204", {{2, "检查费", M("412.34"), 1, Money()}}});
    testing::SeedDeposit(db(), s, docs + 71, M("1000"));
    db().exec("update ZY_BRZHXX set YKZYE0 = 187.66 where BRID00 = :b", {{":b", s.patient}});
    db().exec("update ZY_FYMX00 set SFYDJ0 = '1', CXBZ00 = 'Z' where ZYID00 = :z", {{":z", s.stay}});
    db().commit();
    SettlementRun run;
    run.ZYID00 = s.stay;
    run.BRID00 = s.patient;
    run.JFLBID = s.account;
    run.inpatientNo = s.inpatientNo;
    run.patientName = s.name;
    run.patientSex = QStringLiteral("女");
    run.mode = run.modeOrig = kModeInterim;
    run.CZBZ = QStringLiteral("0");
    run.settleType = kSettleInsurance;
    const std::optional<SettlePatient> p = ReadSettlePatient(db(), s.patient);
    run.FBBH00 = run.ViewFBBH00 = p->FBBH00;
    run.YBLB00 = p->YBLB00;
    run.YBKH00 = run.CardNo2 = p->YBKH00;
    run.YBID00 = run.InsuredId2 = p->YBID00;
    if (const std::optional<SettleCategory> c = ReadSettleCategory(db(), run.YBLB00, run.FBBH00)) {
      run.SFXNH0 = c->SFXNH0;
      run.YBMC00 = c->YBMC00;
    }
    db().commit();
    run.YBZYH0 = s.insuranceStayNo;
    run.GSDJH0 = s.workInjuryNo;
    run.withoutInsurer = !withInsurer;
    if (!withInsurer) run.settleType = kSettleSelfPay;
    run.depositReceipts = QString::number(docs + 71) + ",0";
    run.invoiceNo = QStringLiteral("0");
    run.PrintFormalInvoice = run.PrintPaperInvoice = QStringLiteral("N");
    Answers first;
    EXPECT_TRUE(ExecuteSettlement(db(), run, first)) << first.all().toStdString();
    EXPECT_EQ(sim->Requests(), withInsurer ? QStringList{"[zysf]"} : QStringList{});
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, FZPJH0, PJZT00, ZYID00, JZDH00) values (:pj, 3, :xh, :pj, "
              "'0', :z, :n)",
              {{":pj", docs + 91}, {":xh", QStringLiteral("FP%1").arg(docs)}, {":z", s.stay}, {":n", run.settlementNo}});
    db().exec("update ZY_JZB000 set PJH000 = :pj where JZDH00 = :n", {{":pj", docs + 91}, {":n", run.settlementNo}});
    db().commit();
    return run.settlementNo;
  }

  SettleStaySpec Insured(qint64 n) {
    SettleStaySpec s = testing::NthStay(n, QStringLiteral("RI"));
    s.insuranceStayNo = QStringLiteral("YB%1").arg(n);
    s.cash = M("1000");
    s.transfer = Money();
    return s;
  }

  // The `item` line approved (with `both`, the stay's other line as well).
  ResettleChoice ChoiceOf(const SettleStaySpec& s, qint64 settlement, bool both = false,
                          const QString& item = QStringLiteral("检查费")) {
    ResettleChoice c;
    c.patient = s.patient;
    c.stay = s.stay;
    c.settlement = settlement;
    c.reason = QStringLiteral("重新结算");
    c.approver = QStringLiteral("李主任");
    c.settleType = kSettleInsurance;
    RefundApprovals a(1001, false);
    const PickRows lines = InvoicedChargeLines(db(), s.patient, s.stay);
    for (int i = 0; i < lines.size(); ++i)
      if (both || lines.value(i, "XMMC00").toString() == item)
        EXPECT_FALSE(a.ApproveCharge(db(), lines.row(i)).refused());
    db().commit();
    c.items = a.items();
    EXPECT_EQ(c.items.size(), both ? 2u : 1u);
    return c;
  }

  int Count(const QString& sql, const Binds& b) { return db().scalar(sql, b).toInt(); }

  // The insurer's records of the patient, "category/state" in order.
  QStringList Replies(const SettleStaySpec& s) {
    QStringList out;
    QSqlQuery q = db().select("select trim(CZLBMC), JSZT00 from BM_YBJS00 where BRID00 = :b order by ID0000",
                              {{":b", s.patient}});
    while (q.next()) out << q.value(0).toString() + "/" + q.value(1).toString().trimmed();
    q.finish();
    db().commit();
    return out;
  }

  // Nothing of the re-settlement is booked: the old settlement stands.
  void ExpectOldStands(const SettleStaySpec& s, qint64 old) {
    EXPECT_EQ(TextOf("select coalesce(QXBZ00, '0') from ZY_JZB000 where JZDH00 = :n", {{":n", old}}), "0");
    EXPECT_EQ(Count("select count(*) from ZY_JZB000 where BRID00 = :b", {{":b", s.patient}}), 1);
    EXPECT_EQ(Count("select count(*) from ZY_BRFY00 where ZYID00 = :z and JZDH00 = 0", {{":z", s.stay}}), 0);
    testing::ExpectBooksAgree(db(), s);
  }

  QTemporaryDir root;
  QString ybDir, nhDir;
  SessionState saved;
  std::unique_ptr<his::testing::InsuranceSimProcess> sim;
};

// The old settlement is taken back at the insurer and the corrected charges
// (400.00) settled there; the new settlement books the insurer's shares, the
// replies are used and the books hold.
TEST_P(ResettleInsurerTest, TheInsurerTakesTheOldSettlementBackAndSettlesTheCorrectedCharges) {
  const SettleStaySpec s = Insured(1);
  const qint64 old = SettledStay(s, 66000);
  const QString oldDocument = GetSettlementYBDJH0(db(), old);
  ASSERT_TRUE(oldDocument.startsWith("JS")) << oldDocument.toStdString();
  Answers prompts;
  SettlementRun run;
  ASSERT_TRUE(RunResettlement(db(), ChoiceOf(s, old), prompts, &run)) << prompts.all().toStdString();
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(sim->Requests(), (QStringList{"[zysfcx]", "[zysf]"}));
  EXPECT_EQ(sim->Serials("reversed"), QStringList{oldDocument});
  const Binds now{{":n", run.settlementNo}};
  EXPECT_EQ(TextOf("select QXBZ00 from ZY_JZB000 where JZDH00 = :n", {{":n", old}}), "1");
  EXPECT_EQ(MoneyOf("select BRZJE0 from ZY_JZB000 where JZDH00 = :n", now), M("400"));
  // The simulator pays 60% from the fund and 10% from the account.
  EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where JZDH00 = :n", now), M("240"));
  EXPECT_EQ(MoneyOf("select GRZHZF from ZY_JZB000 where JZDH00 = :n", now), M("40"));
  EXPECT_EQ(MoneyOf("select ZFJE00 from ZY_JZB000 where JZDH00 = :n", now), M("120"));
  EXPECT_EQ(MoneyOf("select XJYE00 from ZY_JZB000 where JZDH00 = :n", now), M("880"));
  const QString fresh = GetSettlementYBDJH0(db(), run.settlementNo);
  EXPECT_NE(fresh, oldDocument);
  EXPECT_TRUE(fresh.startsWith("JS"));
  // The first settlement's reply, the reversal and the re-settlement's
  // reply, each used.
  EXPECT_EQ(Replies(s), (QStringList{"住院结算_住院收费_住院收费/2", "住院重新结算_住院收费_住院收费冲销/2",
                                     "住院重新结算_住院收费_住院收费/2"}));
  EXPECT_EQ(TextOf("select YBDJH0 from BM_YBJS00 where BRID00 = :b and trim(CZLBMC) = '住院重新结算_住院收费_住院收费冲销'",
                   {{":b", s.patient}}),
            oldDocument);
  testing::ExpectBooksAgree(db(), s);
}

// A failure after each insurer step books nothing. Once the insurer took
// the old settlement back, that answer is kept: the retry does not send
// the reversal again. A settlement the insurer made for a booking that
// failed is taken back at once.
TEST_P(ResettleInsurerTest, AFailureAfterAnInsurerStepBooksNothingAndTheRetryReusesTheReversal) {
  struct Case {
    const char* what;
    QStringList script;
    bool failBooking;          // the booking's work fails after the insurer answered
    QStringList sent;          // what the insurer was asked
    QStringList repliesAfter;  // the insurer's records afterwards
    const char* said;
  };
  const QString first = "住院结算_住院收费_住院收费/2";
  const QString reversal = "住院重新结算_住院收费_住院收费冲销";
  const std::vector<Case> cases = {
      {"the insurer refuses the reversal", {"zysfcx error 冲销失败"}, false, {"[zysfcx]"}, {first},
       "系统在医保中心冲销操作失败!"},
      {"the insurer refuses the settlement", {"zysf error 无此住院登记"}, false, {"[zysfcx]", "[zysf]"},
       {first, reversal + "/1"}, ""},
      {"the booking fails after the insurer settled", {}, true, {"[zysfcx]", "[zysf]", "[zysfcx]"},
       {first, reversal + "/1"}, "医保结算已冲销"},
  };
  qint64 n = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    Answer({});
    const SettleStaySpec s = Insured(n);
    const qint64 old = SettledStay(s, 66000 + n * 100);
    const ResettleChoice choice = ChoiceOf(s, old);
    Answer(c.script);
    Answers prompts;
    QString refused;
    std::optional<SettlementRun> run = ResettlementRun(db(), choice, &refused);
    ASSERT_TRUE(run.has_value()) << refused.toStdString();
    if (c.failBooking) {
      int calls = 0;
      const auto rebook = run->rebook;
      run->rebook = [&calls, rebook](Database& d) {
        const QString r = rebook(d);
        // The run's reads and its request are built over it first, then
        // the booking.
        return ++calls == 3 ? QStringLiteral("注入的记账失败") : r;
      };
    }
    bool settled = ReverseResettledAtInsurer(db(), *run, choice, prompts) && ExecuteSettlement(db(), *run, prompts);
    EXPECT_FALSE(settled);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(sim->Requests(), c.sent);
    if (*c.said) EXPECT_TRUE(prompts.all().contains(QString::fromUtf8(c.said))) << prompts.all().toStdString();
    EXPECT_EQ(Replies(s), c.repliesAfter);
    ExpectOldStands(s, old);

    // The retry, the insurer answering: a kept reversal is not sent again.
    Answer({});
    Answers again;
    SettlementRun done;
    ASSERT_TRUE(RunResettlement(db(), choice, again, &done)) << again.all().toStdString();
    EXPECT_FALSE(db().inTransaction());
    const bool kept = c.repliesAfter.size() > 1;
    EXPECT_EQ(sim->Requests(), kept ? QStringList{"[zysf]"} : (QStringList{"[zysfcx]", "[zysf]"}));
    EXPECT_EQ(again.said.contains(QStringLiteral("本病人有医保住院收费已冲销!")), kept);
    EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where JZDH00 = :n", {{":n", done.settlementNo}}), M("240"));
    EXPECT_EQ(Count("select count(*) from BM_YBJS00 where BRID00 = :b and JSZT00 = '1'", {{":b", s.patient}}), 0)
        << Replies(s).join(' ').toStdString();
    testing::ExpectBooksAgree(db(), s);
  }
}

// A single-disease stay settled in two parts, its head CT (200.01, of the
// rest) approved and the stay settled again apart: each old part is taken
// back at the insurer, newest first, and each part of the corrected
// charges settled there on its own (the rest without the CT: the insurer
// pays 60% of 90.00). A part the insurer refuses takes back the part it
// settled and books nothing; the retry reuses the kept reversals.
TEST_P(ResettleInsurerTest, ASplitSettlementIsSettledAgainPartByPart) {
  testing::SetSystemParam(db(), "ZY_DBZCEFKJS", "Y");
  testing::SetSystemParam(db(), "ZY_YBDBZJSJK", "M");
  const struct {
    const char* what;
    QStringList script;  // after the two reversals of the old parts
    bool settled;
    QStringList sent;
  } cases[] = {
      {"both parts settled", {}, true, {"[zysfcx]", "[zysfcx]", "[zysf]", "[zysf]"}},
      {"the rest refused", {"next ok", "next ok", "next ok", "next error 超出结算范围"}, false,
       {"[zysfcx]", "[zysfcx]", "[zysf]", "[zysf]", "[zysfcx]"}},
  };
  qint64 n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SettleStaySpec s = testing::SeedDBZSplitStay(db(), ++n, QStringLiteral("RD"));
    db().exec("update ZY_FYMX00 set SFYDJ0 = '1', CXBZ00 = 'Z' where ZYID00 = :z", {{":z", s.stay}});
    db().commit();
    testing::SplitPrompts first;
    first.db = &db();
    SettlementRun split = testing::DBZSplitRun(db(), s, 71001 + n);
    Answer({});
    ASSERT_TRUE(ExecuteSettlement(db(), split, first)) << first.said.join('\n').toStdString();
    const qint64 old = split.settlementNo;
    QStringList oldParts;
    QSqlQuery q = db().select("select YBDJH0 from ZY_JZB000_DBZ000 where ZCJZDH = :n order by JZDH00 desc", {{":n", old}});
    while (q.next()) oldParts << q.value(0).toString().trimmed();
    q.finish();
    ASSERT_EQ(oldParts.size(), 2);
    // The settlement's invoice paper, which the approvals list goes by.
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, FZPJH0, PJZT00, ZYID00, JZDH00) values (:pj, 3, :xh, :pj, "
              "'0', :z, :n)",
              {{":pj", 67090 + n}, {":xh", QStringLiteral("FP%1").arg(67090 + n)}, {":z", s.stay}, {":n", old}});
    db().exec("update ZY_JZB000 set PJH000 = :pj where JZDH00 = :n", {{":pj", 67090 + n}, {":n", old}});
    db().commit();

    const ResettleChoice choice = ChoiceOf(s, old, false, QStringLiteral("头颅CT平扫"));

    Answer(c.script);
    testing::SplitPrompts prompts;
    prompts.db = &db();
    SettlementRun run;
    EXPECT_EQ(RunResettlement(db(), choice, prompts, &run), c.settled) << prompts.said.join('\n').toStdString();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_FALSE(prompts.inTransaction);
    EXPECT_EQ(sim->Requests(), c.sent);
    const QStringList reversed = sim->Serials("reversed");
    EXPECT_EQ(reversed.mid(reversed.size() - c.sent.count("[zysfcx]"), 2), oldParts);
    EXPECT_TRUE(prompts.said.contains("split " + run.split.docsText) || !c.settled);
    if (!c.settled) {
      // The disease's part the insurer settled is taken back; nothing booked.
      EXPECT_TRUE(prompts.said.join('\n').contains("医保结算已冲销")) << prompts.said.join('\n').toStdString();
      EXPECT_EQ(TextOf("select coalesce(QXBZ00, '0') from ZY_JZB000 where JZDH00 = :n", {{":n", old}}), "0");
      EXPECT_EQ(Count("select count(*) from ZY_JZB000 where BRID00 = :b", {{":b", s.patient}}), 1);
      testing::ExpectBooksAgree(db(), s);
      Answer({});
      testing::SplitPrompts again;
      again.db = &db();
      ASSERT_TRUE(RunResettlement(db(), choice, again, &run)) << again.said.join('\n').toStdString();
      EXPECT_EQ(sim->Requests(), (QStringList{"[zysf]", "[zysf]"}));
    }
    const Binds now{{":n", run.settlementNo}};
    EXPECT_EQ(TextOf("select QXBZ00 from ZY_JZB000 where JZDH00 = :n", {{":n", old}}), "1");
    EXPECT_EQ(MoneyOf("select BRZJE0 from ZY_JZB000 where JZDH00 = :n", now), M("928.40"));
    ASSERT_EQ(Count("select count(*) from ZY_JZB000_DBZ000 where ZCJZDH = :n", now), 2);
    EXPECT_EQ(MoneyOf("select HJJE00 from ZY_JZB000_DBZ000 where ZCJZDH = :n and DBZBM0 = 'D01'", now), M("838.40"));
    EXPECT_EQ(MoneyOf("select HJJE00 from ZY_JZB000_DBZ000 where ZCJZDH = :n and coalesce(DBZBM0, '') <> 'D01'", now),
              M("90"));
    EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where JZDH00 = :n", now), M("503.04") + M("54"));
    EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where JZDH00 = :n", now),
              MoneyOf("select sum(TCJJZF) from ZY_JZB000_DBZ000 where ZCJZDH = :n", now));
    EXPECT_EQ(Count("select count(*) from ZY_JZB000_DBZ000 where ZCJZDH = :n and coalesce(YBDHCX, '0') = '0'",
                    {{":n", old}}),
              0);
    EXPECT_EQ(Count("select count(*) from BM_YBJS00 where BRID00 = :b and JSZT00 = '1'", {{":b", s.patient}}), 0)
        << Replies(s).join(' ').toStdString();
    testing::ExpectBooksAgree(db(), s);
  }
}

// What the old settlement's insurer document says: none kept stops before
// the insurer is asked; "0" (settled without the insurer) and the cashier's
// "不发送医保冲销请求" send no reversal, the corrected charges are settled.
TEST_P(ResettleInsurerTest, TheOldDocumentDecidesWhetherAReversalIsSent) {
  struct Case {
    const char* what;
    QVariant document;  // the old settlement's YBDJH0 set before; invalid: as settled
    bool noReversal;
    bool settled;
    QStringList sent;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"no document kept", QVariant(QString()), false, false, {}, "查找不到对应的医保冲销单据号"},
      {"settled without the insurer", QVariant(QStringLiteral("0")), false, true, {"[zysf]"}, ""},
      {"the cashier sends no reversal", QVariant(), true, true, {"[zysf]"}, ""},
  };
  qint64 n = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    const SettleStaySpec s = Insured(n);
    const qint64 old = SettledStay(s, 66000 + n * 100);
    if (c.document.isValid()) {
      db().exec("update ZY_JZB000 set YBDJH0 = :d where JZDH00 = :n", {{":d", c.document}, {":n", old}});
      db().commit();
    }
    ResettleChoice choice = ChoiceOf(s, old);
    choice.noReversal = c.noReversal;
    Answers prompts;
    EXPECT_EQ(RunResettlement(db(), choice, prompts), c.settled) << prompts.all().toStdString();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(sim->Requests(), c.sent);
    if (*c.said) EXPECT_TRUE(prompts.all().contains(QString::fromUtf8(c.said))) << prompts.all().toStdString();
    if (!c.settled) ExpectOldStands(s, old);
    testing::ExpectBooksAgree(db(), s);
  }
}

// "重新结算并出院登记" for a stay its ward discharged: the insurer takes the
// discharge after the new settlement, before anything is booked; the
// booking discharges the stay and uses the answer. A booking that fails
// after it cancels the insurer's discharge and takes its new settlement back.
TEST_P(ResettleInsurerTest, ADischargeRegistrationGoesToTheInsurerBeforeTheBooking) {
  struct Case {
    const char* what;
    bool failBooking;
    QStringList sent;
    const char* state;
  };
  const std::vector<Case> cases = {
      {"booked", false, {"[zysfcx]", "[zysf]", "[cydj]"}, "4"},
      {"the booking fails", true, {"[zysfcx]", "[zysf]", "[cydj]", "[cydjcx]", "[zysfcx]"}, "3"},
  };
  qint64 n = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    const SettleStaySpec s = Insured(n);
    const qint64 old = SettledStay(s, 66000 + n * 100);
    db().exec("update ZY_BRXXB0 set BRZT00 = '3' where ZYID00 = :z", {{":z", s.stay}});
    db().commit();
    ResettleChoice choice = ChoiceOf(s, old);
    choice.reason = QStringLiteral("重新结算并出院登记");
    QString refused;
    std::optional<SettlementRun> run = ResettlementRun(db(), choice, &refused);
    ASSERT_TRUE(run.has_value()) << refused.toStdString();
    if (c.failBooking) {
      int calls = 0;
      const auto rebook = run->rebook;
      run->rebook = [&calls, rebook](Database& d) {
        const QString r = rebook(d);
        return ++calls == 3 ? QStringLiteral("注入的记账失败") : r;
      };
    }
    Answers prompts;
    const bool settled = ReverseResettledAtInsurer(db(), *run, choice, prompts) && ExecuteSettlement(db(), *run, prompts);
    EXPECT_EQ(settled, !c.failBooking) << prompts.all().toStdString();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(sim->Requests(), c.sent);
    EXPECT_EQ(TextOf("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}), c.state);
    EXPECT_EQ(Count("select count(*) from BM_YBJS00 where BRID00 = :b and trim(CZLBMC) = '住院重新结算_出院登记_出院登记'"
                    " and JSZT00 = '2'",
                    {{":b", s.patient}}),
              c.failBooking ? 0 : 1);
    if (c.failBooking) ExpectOldStands(s, old);
    testing::ExpectBooksAgree(db(), s);
  }
}

// Two desks on one insured settlement at once: while the first desk's
// booking holds it, the second desk's re-settlement (or cancel) of it waits
// and is told, having asked nothing of the insurer; once the first desk
// committed, the second is refused, still without asking the insurer. One
// new settlement, the insurer asked once, the books whole.
TEST_P(ResettleInsurerTest, OfTwoDesksOnOneInsuredSettlementOneResettlesIt) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two desks at once need the server";
  auto other = openSecondConnection("resettle_second_desk");
  const auto cancelAt = [](Database& d, qint64 settlement) {
    try {
      TransactionGuard tx(d);
      const ProcMessage m = CancelSettlementRecord(d, settlement, 1002, QStringLiteral("李收费"));
      if (m.ok()) tx.commit();
      return m.ok() ? QString() : m.user;
    } catch (const DbError& e) {
      d.rollback();
      return QStringLiteral("lock: ") + e.text();
    }
  };
  struct Case {
    const char* what;
    bool cancel;  // the second desk cancels; else it settles again
  };
  qint64 n = 80;
  for (const Case& c : {Case{"another re-settlement", false}, Case{"a cancel", true}}) {
    SCOPED_TRACE(c.what);
    ++n;
    const SettleStaySpec s = Insured(n);
    const qint64 old = SettledStay(s, 66000 + n * 100);
    const ResettleChoice choice = ChoiceOf(s, old);
    QString refused;
    std::optional<SettlementRun> run = ResettlementRun(*other, choice, &refused);
    ASSERT_TRUE(run.has_value()) << refused.toStdString();
    QStringList firstSent, secondSent, secondSaid;
    bool secondDone = true;
    int calls = 0;
    const auto rebook = run->rebook;
    run->rebook = [&](Database& d) {
      const QString r = rebook(d);
      // The booking's turn: the first desk holds the settlement now.
      if (++calls == 3 && r.isEmpty()) {
        firstSent = sim->Requests();
        if (c.cancel) {
          const QString said = cancelAt(db(), old);
          secondDone = said.isEmpty();
          secondSaid << said;
        } else {
          Answers second;
          secondDone = RunResettlement(db(), choice, second);
          secondSaid = second.said;
        }
        secondSent = sim->Requests();
      }
      return r;
    };
    Answers first;
    ASSERT_TRUE(ReverseResettledAtInsurer(*other, *run, choice, first) && ExecuteSettlement(*other, *run, first))
        << first.all().toStdString();
    EXPECT_EQ(firstSent, (QStringList{"[zysfcx]", "[zysf]"}));
    EXPECT_FALSE(secondDone);
    EXPECT_TRUE(secondSent.isEmpty()) << secondSent.join(" ").toStdString();
    ASSERT_FALSE(secondSaid.isEmpty());
    EXPECT_TRUE(secondSaid.join(" ").contains("正被其他工作站使用"))
        << secondSaid.join(" | ").toStdString();
    // Once the first desk committed, the second is refused.
    if (c.cancel) {
      EXPECT_FALSE(cancelAt(db(), old).isEmpty());
    } else {
      Answers again;
      EXPECT_FALSE(RunResettlement(db(), choice, again));
      ASSERT_FALSE(again.said.isEmpty());
      EXPECT_EQ(again.said.first(), "该结算记录已经取消或重新结算,不能再重新结算!");
    }
    EXPECT_TRUE(sim->Requests().isEmpty());
    EXPECT_EQ(Count("select count(*) from ZY_JZB000 where CXJZDH = :n and HJJE00 >= 0", {{":n", old}}), 1);
    EXPECT_EQ(TextOf("select QXBZ00 from ZY_JZB000 where JZDH00 = :n", {{":n", run->settlementNo}}), "0");
    testing::ExpectBooksAgree(db(), s);
  }
}

// The reason "出院登记": the insurer's discharge of the settled stay alone.
// Nothing of the settlement changes and the stay keeps its state; a pending
// answer of an earlier attempt is used without asking again; a settlement
// the insurer did not settle, or the insurer's refusal, registers nothing.
TEST_P(ResettleInsurerTest, TheDischargeAloneIsRegisteredAtTheInsurer) {
  const QString category = QStringLiteral("住院重新结算_出院登记_出院登记");
  struct Case {
    const char* what;
    bool withInsurer;
    bool pendingBefore;
    QStringList script;
    bool registered;
    QStringList sent;
    const char* said;  // the first thing the cashier is told; empty: nothing
  };
  const std::vector<Case> cases = {
      {"registered", true, false, {}, true, {"[cydj]"}, ""},
      {"an earlier answer pending", true, true, {}, true, {}, "本病人有出院登记!,请核实"},
      {"settled at the desk alone", false, false, {}, false, {}, "该结算记录未经医保结算,不能办理医保出院登记!"},
      {"the insurer refuses", true, false, {"cydj error 未办理入院登记"}, false, {"[cydj]"}, ""},
  };
  qint64 n = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    const SettleStaySpec s = Insured(n);
    const qint64 old = SettledStay(s, 66000 + n * 100, c.withInsurer);
    db().exec("update ZY_BRXXB0 set BRZT00 = '3' where ZYID00 = :z", {{":z", s.stay}});
    if (c.pendingBefore)
      db().exec("insert into BM_YBJS00 (ID0000, BRID00, ZYID00, MZZYBZ, CZLBMC, JSZT00, YBDJH0, CZRQ00) values (:id, :b,"
                " :z, '1', :c, '1', '0', SERVER_DATE())",
                {{":id", 880000 + n}, {":b", s.patient}, {":z", s.stay}, {":c", category}});
    db().commit();
    Answer(c.script);
    ResettleChoice choice;
    choice.patient = s.patient;
    choice.stay = s.stay;
    choice.settlement = old;
    choice.reason = QStringLiteral("出院登记");
    choice.approver = QStringLiteral("李主任");
    choice.settleType = c.withInsurer ? kSettleInsurance : kSettleSelfPay;
    const int papers = Count("select count(*) from ZY_BRJFB0 where BRID00 = :b", {{":b", s.patient}});
    Answers prompts;
    EXPECT_EQ(RegisterResettlementDischarge(db(), choice, prompts), c.registered) << prompts.all().toStdString();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(sim->Requests(), c.sent);
    if (*c.said) {
      ASSERT_FALSE(prompts.said.isEmpty());
      EXPECT_EQ(prompts.said.first(), QString::fromUtf8(c.said));
    }
    EXPECT_EQ(Count("select count(*) from BM_YBJS00 where BRID00 = :b and trim(CZLBMC) = :c and JSZT00 = '2'",
                    {{":b", s.patient}, {":c", category}}),
              c.registered ? 1 : 0);
    EXPECT_EQ(Count("select count(*) from BM_YBJS00 where BRID00 = :b and trim(CZLBMC) = :c and JSZT00 = '1'",
                    {{":b", s.patient}, {":c", category}}),
              0);
    // The settlement and the stay as they were.
    ExpectOldStands(s, old);
    EXPECT_EQ(Count("select count(*) from ZY_BRJFB0 where BRID00 = :b", {{":b", s.patient}}), papers);
    EXPECT_EQ(TextOf("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}), "3");
  }
}

// A work-injury stay whose charges were declared to the fund, settled at the
// desk: "重新申报(&B)" cancels the declaration at the fund, declares the
// corrected charges again and books the refunds and the reversal with the
// new serial; the fund's cancel is kept even when nothing more follows.
TEST_P(ResettleInsurerTest, AWorkInjuryDeclarationIsDeclaredAgainOverTheCorrectedCharges) {
  struct Case {
    const char* what;
    const char* reason;
    bool cancelledBefore;  // the declaration carries a cancel date already
    bool bothLines;        // every charge refunded: nothing to declare
    QStringList script;
    bool declared;
    QStringList sent;
    const char* said;
    bool reversed;       // the old settlement taken back
    bool cancelKept;     // the declaration's cancel date set
  };
  const std::vector<Case> cases = {
      {"a cancelled declaration", "重新结算", true, false, {}, false, {}, "费用申报已撤消,操作失败!", false, true},
      {"the corrected charges", "重新结算", false, false, {"next ok"}, true, {"[gszyfysbcx]", "[gszyfysb]"},
       "社保工伤费用重新申报成功!", true, false},
      {"the discharge registration only", "出院登记", false, false, {"next ok"}, true, {"[gszyfysbcx]", "[gszyfysb]"},
       "社保工伤费用重新申报成功!", false, false},
      {"nothing left to declare", "重新结算", false, true, {"next ok"}, true, {"[gszyfysbcx]"},
       "没有需要重新申报的费用", true, true},
      {"the fund refuses the new declaration", "重新结算", false, false, {"next ok", "gszyfysb error 申报失败"}, false,
       {"[gszyfysbcx]", "[gszyfysb]"}, "重新申报未成功", false, true},
  };
  qint64 n = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    SettleStaySpec s = Insured(n);
    s.workInjuryNo = QStringLiteral("GS%1").arg(n);
    const qint64 old = SettledStay(s, 66000 + n * 100, false);
    db().exec("insert into ZY_GSSBDJ (ZYID00, CARDNO, ZYLSH0, GSDJH0, DJLSH0, FYSBRQ, CXSBRQ) values (:z, 'K0001', :zy, "
              ":gs, 'GSOLD', '20261205', :cx)",
              {{":z", s.stay}, {":zy", s.insuranceStayNo}, {":gs", s.workInjuryNo},
               {":cx", c.cancelledBefore ? QVariant(QStringLiteral("20261206")) : QVariant(QString())}});
    db().commit();
    ResettleChoice choice = ChoiceOf(s, old, c.bothLines);
    choice.reason = QString::fromUtf8(c.reason);
    Answer(c.script);
    Answers prompts;
    EXPECT_EQ(RedeclareWorkInjury(db(), choice, prompts), c.declared) << prompts.all().toStdString();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(sim->Requests(), c.sent);
    EXPECT_TRUE(prompts.all().contains(QString::fromUtf8(c.said))) << prompts.all().toStdString();
    const WorkInjuryDeclarationRow row = ReadWorkInjuryDeclaration(db(), s.stay);
    EXPECT_EQ(!row.cancelledOn.isEmpty(), c.cancelKept);
    if (c.declared && !c.bothLines) EXPECT_TRUE(row.serial.startsWith("GS") && row.serial != "GSOLD") << row.serial.toStdString();
    if (!c.declared) EXPECT_EQ(row.serial, "GSOLD");
    EXPECT_EQ(TextOf("select coalesce(QXBZ00, '0') from ZY_JZB000 where JZDH00 = :n", {{":n", old}}),
              c.reversed ? "1" : "0");
    // One refund line per approved line, booked only with the reversal.
    EXPECT_EQ(Count("select count(*) from ZY_FYMX00 where ZYID00 = :z and HJJE00 < 0", {{":z", s.stay}}),
              c.reversed ? (c.bothLines ? 2 : 1) : 0);
    testing::ExpectBooksAgree(db(), s, !c.reversed);
    if (c.declared && !c.reversed) {
      // A second re-declaration cancels the serial the first was given.
      db().commit();
      Answer({});
      Answers second;
      EXPECT_TRUE(RedeclareWorkInjury(db(), choice, second)) << second.all().toStdString();
      EXPECT_EQ(sim->Requests(), (QStringList{"[gszyfysbcx]", "[gszyfysb]"}));
      const WorkInjuryDeclarationRow again = ReadWorkInjuryDeclaration(db(), s.stay);
      EXPECT_NE(again.serial, row.serial);
      EXPECT_TRUE(again.cancelledOn.isEmpty());
      db().commit();
    }
  }
}

HIS_INSTANTIATE_DB_TEST(ResettleInsurerTest);

}  // namespace
}  // namespace his::settlement
