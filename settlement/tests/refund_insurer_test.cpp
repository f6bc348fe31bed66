// An insured stay's refund of settled charges through the insurer's client
// (the simulator as a separate program), on the demo's 方静 (0000000118),
// settled with the insurer as JS2026051801: a returned bottle of saline, a
// reversed dressing and her bed lines refunded. The old settlement is taken
// back at the insurer and the rest charged again before anything is
// written; the refund, the new settlement and the insurer's answer commit
// together, and the books add up to the cent. Each failure leaves nothing
// booked: a refused reversal asks first, a refused re-charge keeps the
// confirmed reversal for the retry, a booking that fails after the insurer
// charged takes that charge back.
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "core/params/parameter_catalogue.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "insurance/yb_exchange.h"
#include "schema/schema.h"
#include "settlement/refund_insurer.h"
#include "settlement/settle_session.h"
#include "settlement/tests/refund_test_support.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"
#include "testing/insurance_sim_process.h"
#include "testing/recording_presenter.h"
#include "testing/test_paths.h"

namespace his::settlement {
namespace {

constexpr qint64 kStay = 518;
constexpr qint64 kPatient = 90018;
const QString kInsurerDoc = QStringLiteral("JS2026051801");

using RefundPrompts = testing::RefundPrompts;

class InsuredRefundTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    saved_ = Session();
    Session().OperatorId = 1001;
    Session().OperatorName = QStringLiteral("王收费");
    Session().DeptId = 101;
    ybDir = root.path() + "/yb";
    nhDir = root.path() + "/nh";
    for (const QString& d : {ybDir, nhDir}) QDir().mkpath(d);
    Session().YBExchangeDir = Session().YBExchangeDirOrig = ybDir;
    Session().NHExchangeDir = nhDir;
    Session().BJExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    insurance::YB() = insurance::YBExchangeValues{};
    schema::seedCorrectionDemo(db());
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
    settlement_ = db().scalar("select JZDH00 from ZY_JZB000 where ZYID00 = 518").toLongLong();
    sim = std::make_unique<his::testing::InsuranceSimProcess>(his::testing::InsuranceSimProgram(),
                                                              root.path() + "/script.txt");
  }
  void TearDown() override {
    answerer.stop();
    sim.reset();
    if (!IsSkipped()) Session() = saved_;
    SysParams.reset();
    DbTest::TearDown();
  }

  Money money(const QString& sql, const Binds& binds = {}) { return Money::fromVariant(db().scalar(sql, binds)); }

  // The returned saline, the reversed dressing and the two bed days.
  std::vector<ApprovedItem> approveAll() {
    RefundApprovals a = testing::ApproveFangJingRefund(db());
    EXPECT_EQ(a.settlement(), settlement_);
    return a.items();
  }

  RefundRun runOf(std::vector<ApprovedItem> items, qint64 settlement = 0) {
    return testing::FangJingRefundRun(db(), std::move(items), settlement == 0 ? settlement_ : settlement);
  }

  // The insurer's wait windows run on their own; each consumes one answer.
  bool Refund(RefundRun& run, int waits = 4) {
    std::deque<his::testing::DialogAnswerer::Answer> leave(size_t(waits), [](QDialog*) {});
    answerer.answer(leave);
    const bool done = ExecuteInsuredRefund(db(), run, prompts);
    answerer.stop();
    EXPECT_FALSE(db().inTransaction()) << "a transaction is left open after the refund";
    return done;
  }

  // What the refund leaves when it stops: the old settlement as it was.
  void expectNothingBooked() {
    EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where ZYID00 = 518").toInt(), 1);
    EXPECT_EQ(db().scalar("select coalesce(QXBZ00, '0') from ZY_JZB000 where JZDH00 = :n", {{":n", settlement_}})
                  .toString()
                  .trimmed(),
              "0");
    EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where ZYID00 = 518 and HJJE00 < 0").toInt(), 0);
    EXPECT_EQ(db().scalar("select CFZT00 from YF_ZYCF00 where CFLSH0 = 5180002").toString().trimmed(), "5");
  }

  // The stay's books to the cent after a refund.
  void expectBooksAddUp(qint64 newSettlement, qint64 oldSettlement = 0) {
    const Money balance = money("select ZYE000 from ZY_BRZHXX where BRID00 = 90018 and JFLBID = 2");
    EXPECT_EQ(balance, money("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where BRID00 = 90018 and JFLBID = 2 "
                             "and JZDH00 = 0"));
    EXPECT_EQ(money("select YKZYE0 from ZY_BRZHXX where BRID00 = 90018 and JFLBID = 2"),
              balance - money("select coalesce(sum(ZFJE00), 0) from ZY_BRFY00 where ZYID00 = 518 and JZDH00 = 0"));
    QSqlQuery d = db().select("select F.DJH000, F.HJJE00, (select sum(HJJE00) from ZY_FYMX00 M where M.DJH000 = F.DJH000) "
                              "from ZY_BRFY00 F where F.ZYID00 = 518");
    while (d.next()) EXPECT_EQ(Money::fromVariant(d.value(1)), Money::fromVariant(d.value(2))) << d.value(0).toLongLong();
    d.finish();
    const Binds n{{":n", newSettlement}};
    EXPECT_EQ(money("select BRZJE0 from ZY_JZB000 where JZDH00 = :n", n),
              money("select sum(HJJE00) from ZY_BRFY00 where JZDH00 = :n", n));
    EXPECT_EQ(money("select BRZJE0 from ZY_JZB000 where JZDH00 = :n", n),
              money("select sum(XMJE00) from ZY_JZMX00 where JZDH00 = :n", n));
    EXPECT_EQ(money("select HJJE00 from ZY_JZB000 where JZDH00 = :o", {{":o", oldSettlement == 0 ? settlement_ : oldSettlement}}) +
                  money("select JFJE00 from ZY_BRJFB0 where DJH000 = (select XJDJH0 from ZY_JZB000 where JZDH00 = :n)", n),
              money("select HJJE00 from ZY_JZB000 where JZDH00 = :n", n));
  }

  void RefundAfterAStoppedDesk(const struct LeftAnswer& c);

  QTemporaryDir root;
  QString ybDir, nhDir;
  SessionState saved_;
  qint64 settlement_ = 0;
  RefundPrompts prompts;
  his::testing::DialogAnswerer answerer;
  std::unique_ptr<his::testing::InsuranceSimProcess> sim;
};

// The refund with the insurer: its settlement taken back and the rest
// charged again, the answer on the new settlement, the self-paid part of
// what was refunded handed back, the kept answers used.
TEST_P(InsuredRefundTest, TheInsurerTakesTheOldSettlementBackAndChargesTheRestAgain) {
  // The simulator gave the old settlement before this run: its reversal is
  // taken as it comes.
  sim->Start({ybDir, nhDir}, {"next ok", "* ok"});
  RefundRun run = runOf(approveAll());
  ASSERT_EQ(run.items.size(), 3u);
  ASSERT_TRUE(Refund(run)) << prompts.said.join('\n').toStdString() << messages.texts().join('\n').toStdString();
  EXPECT_EQ(prompts.said, QStringList{"inputs"});
  const QList<his::testing::InsuranceSimProcess::Taken> taken = sim->TakenRequests();
  ASSERT_EQ(taken.size(), 2);
  EXPECT_EQ(taken[0].lines.value(0), "[zysfcx]");
  EXPECT_TRUE(taken[0].lines.contains("cxdjh0=" + kInsurerDoc)) << taken[0].lines.join('|').toStdString();
  const QStringList& charge = taken[1].lines;
  EXPECT_EQ(charge.mid(0, 8), (QStringList{"[zysf]", "request=TRUE", "id0000=330190018", "cardno=YB330190018",
                                           "zylsh0=YB260018", "bqbm00=I10", "ptbcts=3", "crbcts=0"}))
      << charge.join('|').toStdString();
  // What remains: one blood count, two bottles and one dressing, charged as
  // their lines and the refund's counter-lines.
  EXPECT_TRUE(charge.contains("[yb0000]"));
  EXPECT_TRUE(charge.contains("[zysfmx]"));
  EXPECT_EQ(sim->Serials("reversed"), QStringList{kInsurerDoc});
  const QStringList charged = sim->Serials("settled");
  ASSERT_EQ(charged.size(), 1);

  const Binds n{{":n", run.newSettlement}};
  ASSERT_NE(run.newSettlement, 0);
  // 122.60 less saline 4.20, a dressing 15.00 and two bed days 60.00.
  EXPECT_EQ(money("select BRZJE0 from ZY_JZB000 where JZDH00 = :n", n), Money::fromCents(4340));
  EXPECT_EQ(db().scalar("select YBDJH0 from ZY_JZB000 where JZDH00 = :n", n).toString().trimmed(), charged[0]);
  // Its documents name the insurer's new document, which a later refund or
  // cancel takes back.
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRFY00 where JZDH00 = :n and YBDJH0 <> :yb", {{":n", run.newSettlement},
                                                                                               {":yb", charged[0]}})
                .toInt(),
            0);
  // The simulator pays 60% from the fund and 10% from the account.
  EXPECT_EQ(money("select TCJJZF from ZY_JZB000 where JZDH00 = :n", n), Money::fromCents(2604));
  EXPECT_EQ(money("select GRZHZF from ZY_JZB000 where JZDH00 = :n", n), Money::fromCents(434));
  // The self-paid 20% of the 79.20 refunded goes back in cash.
  EXPECT_EQ(run.cash, Money::fromCents(-1584));
  EXPECT_EQ(db().scalar("select CXJZDH from ZY_JZB000 where JZDH00 = :n", n).toLongLong(), settlement_);
  EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = 90018 and JSZT00 = '2'").toInt(), 2);
  EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = 90018 and JSZT00 <> '2'").toInt(), 0);
  expectBooksAddUp(run.newSettlement);
}

// When nothing remains of the settlement the insurer only takes it back: no
// re-charge, the new settlement holds no insurer's document and no items
// count.
TEST_P(InsuredRefundTest, EverythingRefundedIsOnlyTakenBackAtTheInsurer) {
  sim->Start({ybDir, nhDir}, {"next ok", "* ok"});
  // Every line of the stay a desk line, the pending reversals gone.
  db().exec("update ZY_FYMX00 set SFYDJ0 = '1' where ZYID00 = 518");
  db().exec("delete from YF_ZYCF00 where ZYID00 = 518");
  db().exec("delete from YJ_YW0000 where ZYID00 = 518");
  db().commit();
  RefundApprovals a(1001, true);
  const PickRows lines = InvoicedChargeLines(db(), kPatient, kStay);
  ASSERT_EQ(lines.size(), 4);
  for (int r = 0; r < lines.size(); ++r) EXPECT_FALSE(a.ApproveCharge(db(), lines.row(r)).refused());
  RefundRun run = runOf(a.items());
  ASSERT_TRUE(Refund(run)) << prompts.said.join('\n').toStdString() << messages.texts().join('\n').toStdString();
  EXPECT_EQ(sim->Requests(), QStringList{"[zysfcx]"});
  EXPECT_TRUE(prompts.said.isEmpty()) << prompts.said.join('|').toStdString();
  const Binds n{{":n", run.newSettlement}};
  EXPECT_EQ(money("select BRZJE0 from ZY_JZB000 where JZDH00 = :n", n), Money());
  EXPECT_EQ(db().scalar("select YBDJH0 from ZY_JZB000 where JZDH00 = :n", n).toString().trimmed(), "0");
  EXPECT_EQ(money("select CFXMS0 from ZY_JZB000 where JZDH00 = :n", n), Money());
  EXPECT_EQ(run.cash, -money("select HJJE00 from ZY_JZB000 where JZDH00 = :o", {{":o", settlement_}}));
  expectBooksAddUp(run.newSettlement);
}

// The insurer refuses to take its settlement back: No stops with nothing
// written; Yes refunds without the reversal.
TEST_P(InsuredRefundTest, ARefusedReversalAsksBeforeAnythingIsWritten) {
  sim->Start({ybDir, nhDir}, {"* ok"});  // a document the simulator never gave: refused
  const QString asked = QStringLiteral("警告:系统在医保中心冲销操作失败,请核对医保接口提示的冲销失败原因,是否继续?\n"
                                       "若继续,则系统将忽略该错误,继续进行冲销操作!");
  const struct {
    bool yes;
    QStringList requests;
  } cases[] = {{false, {"[zysfcx]"}}, {true, {"[zysfcx]", "[zysf]"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yes ? "Yes" : "No");
    RefundRun run = runOf(approveAll());
    prompts.said.clear();
    prompts.yes_ = {c.yes};
    EXPECT_EQ(Refund(run), c.yes) << messages.texts().join('\n').toStdString();
    EXPECT_TRUE(prompts.said.contains(asked)) << prompts.said.join('|').toStdString();
    EXPECT_EQ(sim->Requests(), c.requests);
    if (!c.yes) {
      expectNothingBooked();
      EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = 90018").toInt(), 0);
    } else {
      ASSERT_NE(run.newSettlement, 0);
      EXPECT_EQ(sim->Serials("reversed"), QStringList{});
      expectBooksAddUp(run.newSettlement);
    }
  }
}

// The insurer refuses the re-charge: nothing is booked, and the confirmed
// reversal of the old settlement is kept, so that the retry does not ask
// the insurer to take it back twice.
TEST_P(InsuredRefundTest, ARefusedRechargeKeepsTheReversalForTheRetry) {
  sim->Start({ybDir, nhDir}, {"next ok", "next error 超过年度限额", "* ok"});
  RefundRun run = runOf(approveAll());
  EXPECT_FALSE(Refund(run));
  EXPECT_EQ(sim->Requests(), (QStringList{"[zysfcx]", "[zysf]"}));
  EXPECT_EQ(prompts.said, (QStringList{"inputs", "医保中心已冲销原结算,本次退款未完成,请重新退款!"}));
  expectNothingBooked();
  EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = 90018 and JSZT00 = '1' and CZLBMC = :c",
                        {{":c", kRefundReversalCategory}})
                .toInt(),
            1);
  // The retry charges the rest and books it.
  RefundRun again = runOf(approveAll());
  ASSERT_TRUE(Refund(again)) << prompts.said.join('\n').toStdString() << messages.texts().join('\n').toStdString();
  EXPECT_EQ(sim->Requests(), QStringList{"[zysf]"});
  EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = 90018 and JSZT00 = '1'").toInt(), 0);
  expectBooksAddUp(again.newSettlement);
}

// The booking fails after the insurer charged (its answer cannot be booked):
// the charge is taken back at the insurer, the cashier told so, and nothing
// is booked; the kept charge goes, the reversal stays for the retry.
TEST_P(InsuredRefundTest, ABookingThatFailsAfterTheInsurerChargedTakesTheChargeBack) {
  sim->Start({ybDir, nhDir}, {"next ok", "next ok jjzfe0=500000000.00", "* ok"});
  RefundRun run = runOf(approveAll());
  EXPECT_FALSE(Refund(run));
  EXPECT_EQ(sim->Requests(), (QStringList{"[zysfcx]", "[zysf]", "[zysfcx]"}));
  const QStringList charged = sim->Serials("settled");
  ASSERT_EQ(charged.size(), 1);
  EXPECT_EQ(sim->Serials("reversed"), (QStringList{kInsurerDoc, charged[0]}));
  ASSERT_FALSE(prompts.said.isEmpty());
  EXPECT_TRUE(prompts.said.last().endsWith("医保结算已冲销。\n医保中心已冲销原结算,本次退款未完成,请重新退款!"))
      << prompts.said.join('|').toStdString();
  expectNothingBooked();
  EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = 90018 and CZLBMC = :c", {{":c", kRefundChargeCategory}})
                .toInt(),
            0);
  EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = 90018 and JSZT00 = '1' and CZLBMC = :c",
                        {{":c", kRefundReversalCategory}})
                .toInt(),
            1);
}

// A stay of a single-disease scheme: the disease chosen goes as the
// request's disease code, and after the re-charge the cashier confirms the
// amounts against its quota (the personal part he confirms is the
// patient's) or cancels them (the quota and the hospital's part go as 0
// and the disease is dropped). The dressing is refunded first, the saline
// then from the settlement that left.
TEST_P(InsuredRefundTest, TheSingleDiseaseAmountsAreConfirmedOrDroppedAfterTheRecharge) {
  db().exec("update IC_YBBRLB set YBZXLB = 'D1' where YBLB00 = '01' and FBBH00 = 3");
  db().exec("insert into BM_DBZDEB (DBZBM0, DBZMC0, YBZXLB, YBBRLB, YBHDJE, YYCDJE) values ('D01', :mc, 'D1', 'D1', 80, "
            "10)",
            {{":mc", QStringLiteral("阑尾炎")}});
  db().commit();
  sim->Start({ybDir, nhDir}, {"known " + kInsurerDoc, "* ok"});
  const struct {
    const char* what;
    bool ok;
    Money personal, quota, hospital;
    const char* code;
  } cases[] = {{"confirmed", true, Money::fromCents(1234), Money::fromCents(8000), Money::fromCents(1000), "D01"},
               {"cancelled", false, Money(), Money(), Money(), ""}};
  qint64 settlement = settlement_;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.said.clear();
    prompts.disease = QStringLiteral("D01");
    prompts.amounts = {c.ok, c.hospital, c.personal};
    RefundApprovals a(1001, true);
    if (c.ok)
      EXPECT_FALSE(a.ApproveOrder(db(), ReversingOrders(db(), kStay).row(0)).refused());
    else
      EXPECT_FALSE(a.ApprovePrescription(db(), ReversingPrescriptions(db(), kStay).row(0)).refused());
    EXPECT_EQ(a.settlement(), settlement);
    db().commit();
    RefundRun run = runOf(a.items(), settlement);
    ASSERT_TRUE(Refund(run)) << prompts.said.join('\n').toStdString() << messages.texts().join('\n').toStdString();
    EXPECT_EQ(prompts.said, (QStringList{"inputs", "disease amounts"}));
    const QList<his::testing::InsuranceSimProcess::Taken> taken = sim->TakenRequests();
    ASSERT_EQ(taken.size(), 2);
    EXPECT_TRUE(taken[1].lines.contains("bqbm00=D01")) << taken[1].lines.join('|').toStdString();
    const Binds n{{":n", run.newSettlement}};
    EXPECT_EQ(money("select YBYL04 from ZY_JZB000 where JZDH00 = :n", n), c.quota);
    EXPECT_EQ(money("select YBYL05 from ZY_JZB000 where JZDH00 = :n", n), c.hospital);
    if (c.ok) EXPECT_EQ(money("select ZFJE00 from ZY_JZB000 where JZDH00 = :n", n), c.personal);
    EXPECT_EQ(db().scalar("select coalesce(DBZBM0, '') from ZY_JZB000 where JZDH00 = :n", n).toString().trimmed(),
              QString::fromLatin1(c.code));
    expectBooksAddUp(run.newSettlement, settlement);
    settlement = run.newSettlement;
  }
}

// Without the insurer's document of the old settlement nothing can be taken
// back: the run stops before the insurer is asked or anything is written.
TEST_P(InsuredRefundTest, ASettlementWithoutTheInsurersDocumentIsNotRefunded) {
  sim->Start({ybDir, nhDir}, {"* ok"});
  db().exec("update ZY_BRFY00 set YBDJH0 = '0' where ZYID00 = 518");
  db().exec("update ZY_JZB000 set YBDJH0 = '0' where ZYID00 = 518");
  db().commit();
  RefundRun run = runOf(approveAll());
  EXPECT_FALSE(Refund(run, 0));
  EXPECT_EQ(prompts.said, QStringList{"医保收费冲销生成接口文件失败，查找不到对应的医保冲销单据号！"});
  EXPECT_EQ(sim->Requests(), QStringList{});
  expectNothingBooked();
}

// A railway patient's requests go to the railway client's folder; the next
// stay of another category uses the ordinary folder again.
TEST_P(InsuredRefundTest, ARailwayPatientIsRefundedThroughTheRailwayFolder) {
  const QString tlDir = root.path() + "/tl";
  QDir().mkpath(tlDir);
  Session().TLExchangeDir = tlDir;
  const bool hadRailway = Params().HasRailwayYB;
  Params().HasRailwayYB = true;
  sim->Start({ybDir, nhDir, tlDir}, {"next ok", "* ok"});
  db().exec("update BM_BRXXB0 set YBLB00 = 'Z' where BRID00 = 90018");
  db().commit();
  RefundRun run = runOf(approveAll());
  EXPECT_TRUE(Refund(run)) << prompts.said.join('\n').toStdString() << messages.texts().join('\n').toStdString();
  const QList<his::testing::InsuranceSimProcess::Taken> taken = sim->TakenRequests();
  ASSERT_EQ(taken.size(), 2);
  for (const auto& t : taken) EXPECT_EQ(t.dir.toStdString(), tlDir.toStdString()) << t.lines.value(0).toStdString();
  // Another category: the ordinary folder (the settlement being replaced
  // now, the run stops there).
  db().exec("update BM_BRXXB0 set YBLB00 = '01' where BRID00 = 90018");
  db().commit();
  EXPECT_FALSE(Refund(run, 0));
  EXPECT_EQ(Session().YBExchangeDir.toStdString(), ybDir.toStdString());
  Params().HasRailwayYB = hadRailway;
}

// A desk stopped after the insurer answered and before it kept the answer:
// the next refund takes the answer `left` in the folder instead of asking
// again (the insurer refuses to take the old settlement back twice).
struct LeftAnswer {
  bool reversalKept;  // an earlier try kept the reversal
  QStringList left;   // the reply left in the folder
  QStringList requests;
  QString charged;    // the insurer's document booked ("" the simulator's new one)
  int reversed;       // the simulator's reversals
};
void InsuredRefundTest::RefundAfterAStoppedDesk(const LeftAnswer& c) {
  // The client gave JS-OTHER to the stopped desk.
  sim->Start({ybDir, nhDir}, {"known JS-OTHER", "* ok"});
  std::vector<ApprovedItem> items = approveAll();
  if (c.reversalKept) {
    db().exec("insert into BM_YBJS00 (ID0000, BRID00, MZZYBZ, CZLBMC, CZRQ00, CZSJ00, CZBZ00, JSZT00, YBDJH0, QSDJH0, "
              "JSDJH0) select 990518, 90018, '1', :c, SERVER_DATE(), '10:00:00', '1', '1', :d, QSDJH0, ZZDJH0 "
              "from ZY_JZB000 where JZDH00 = :n",
              {{":c", kRefundReversalCategory}, {":d", kInsurerDoc}, {":n", settlement_}});
    db().commit();
  }
  QFile reply(ybDir + "/reply.txt");
  ASSERT_TRUE(reply.open(QIODevice::WriteOnly));
  reply.write(c.left.join("\r\n").toUtf8() + "\r\n");
  reply.close();
  RefundRun run = runOf(items);
  ASSERT_TRUE(Refund(run)) << prompts.said.join('\n').toStdString() << messages.texts().join('\n').toStdString();
  QStringList sections;
  for (const auto& t : sim->TakenRequests()) sections << t.lines.value(0);
  EXPECT_EQ(sections, c.requests);
  EXPECT_EQ(sim->Serials("reversed").size(), c.reversed);
  const QString booked =
      db().scalar("select YBDJH0 from ZY_JZB000 where JZDH00 = :n", {{":n", run.newSettlement}}).toString().trimmed();
  EXPECT_EQ(booked, c.charged.isEmpty() ? sim->Serials("settled").value(0) : c.charged);
  EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = 90018 and JSZT00 <> '2'").toInt(), 0);
  expectBooksAddUp(run.newSettlement);
}

// The reversal left: only the rest is charged.
TEST_P(InsuredRefundTest, AReversalLeftInTheFolderIsTakenAndOnlyTheRestCharged) {
  RefundAfterAStoppedDesk({false,
                           {"[zysfcx]", "reply=TRUE", "success=TRUE", "error=", "cxdjh0=" + kInsurerDoc, "djlsh0=CX-LEFT"},
                           {"[zysf]"},
                           "",
                           0});
}

// The charge of the rest left (the reversal kept): nothing is asked. A
// charge left for other lines is taken back and the rest charged anew.
TEST_P(InsuredRefundTest, AChargeLeftInTheFolderIsBookedWhenItIsForTheRest) {
  // What remains after the refund: 43.40 (122.60 less 79.20).
  RefundAfterAStoppedDesk({true,
                           {"[zysf]", "reply=TRUE", "success=TRUE", "error=", "djlsh0=JS-LEFT", "zylsh0=YB260018",
                            "jjzfe0=26.04", "zhzfe0=4.34", "grzfe0=13.02", "bcbxf0=26.04", "mxzje0=43.40"},
                           {},
                           "JS-LEFT",
                           0});
}
TEST_P(InsuredRefundTest, AChargeLeftForOtherLinesIsTakenBackAndTheRestChargedAnew) {
  RefundAfterAStoppedDesk({true,
                           {"[zysf]", "reply=TRUE", "success=TRUE", "error=", "djlsh0=JS-OTHER", "zylsh0=YB260018",
                            "jjzfe0=60.00", "zhzfe0=10.00", "grzfe0=30.00", "bcbxf0=60.00", "mxzje0=100.00"},
                           {"[zysfcx]", "[zysf]"},
                           "",
                           1});
}

HIS_INSTANTIATE_DB_TEST(InsuredRefundTest);

// The re-charge request's lines: the sections by scheme, the department
// lines by switch, and each charge line's values by the centre's listing.
TEST(RechargeRequestLinesTest, SectionsAndLineValuesFollowTheSchemeAndTheSwitches) {
  RechargeLine line;
  line.XMBH00 = " 1001 ";
  line.SFYB00 = "Y";
  line.FPXMMC = "床位费";
  line.XMMC00 = "普通床位费";
  line.XMDJ00 = "30";
  line.XMSL00 = "1";
  line.XMJE00 = "30.00";
  line.YSXM00 = "张医生";
  line.YPYL00 = "每次0.5g口服";
  line.YPTS00 = "3";
  line.YSZJHM = "330100";
  const QStringList head{"[zysf]", "request=TRUE", "id0000=ID1", "cardno=K1", "zylsh0=Z1", "bqbm00=I10", "ptbcts=0",
                         "crbcts=0"};
  const QStringList base{"1001", "Y", "床位费", "普通床位费", "次", "次", "30", "1", "30.00", "张医生"};
  const struct {
    const char* what;
    std::function<void(RechargeRequestInput&)> set;
    QStringList tail;
  } cases[] = {
      {"an ordinary card, the centre not listed", [](RechargeRequestInput&) {},
       QStringList{"cfxms0=1", "[yb0000]", "床位费=30.00", "[zysfmx]"} + base},
      {"the rural scheme with items outside the insurance",
       [](RechargeRequestInput& in) {
         in.rural = true;
         in.otherTotals = {{"材料费", "5.00"}};
       },
       QStringList{"cfxms0=1", "[nh0000]", "床位费=30.00", "[fnh000]", "材料费=5.00", "[zysfmx]"} + base},
      {"department lines", [](RechargeRequestInput& in) { in.sendDept = true; },
       QStringList{"Yyksbm=D01", "Yszjhm=330100", "cfxms0=1", "[yb0000]", "床位费=30.00", "[zysfmx]"} + base},
      {"a listed centre, the dosage last",
       [](RechargeRequestInput& in) { in.centreListed = true; },
       QStringList{"cfxms0=1", "[yb0000]", "床位费=30.00", "[zysfmx]"} + base +
           QStringList{"每次0.5g口", "3", "无", "330100"}},
      {"a listed centre, the frequency first",
       [](RechargeRequestInput& in) {
         in.centreListed = true;
         in.itemsFirstDosage = true;
       },
       QStringList{"cfxms0=1", "[yb0000]", "床位费=30.00", "[zysfmx]"} + base + QStringList{"无", "每次0.5g口", "3"}},
      {"nothing left to charge",
       [](RechargeRequestInput& in) {
         in.lines.clear();
         in.mainTotals.clear();
       },
       QStringList{"cfxms0=0", "[yb0000]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RechargeRequestInput in;
    in.insuredId = "ID1";
    in.cardNo = "K1";
    in.stayNo = "Z1";
    in.diseaseCode = "I10";
    in.ordinaryBedDays.clear();  // a cancelled bed-days dialog
    in.deptCode = "D01";
    in.doctorIdNo = "330100";
    in.mainTotals = {{"床位费", "30.00"}};
    in.lines = {line};
    c.set(in);
    EXPECT_EQ(RechargeRequestLines(in), head + c.tail);
  }
}

}  // namespace
}  // namespace his::settlement
