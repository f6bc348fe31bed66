// A single-disease stay's charges split in two and settled part by part:
// the schema's split, part batch and part record on seeded data, and the
// settlement run's split road with the insurance client simulator as the
// separate program (both parts exchanged before anything is booked, both
// recorded with the booking, every part the insurer settled taken back when
// the settlement stops).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

#include "cashier/ebill_service.h"
#include "core/db/stored_proc.h"
#include "core/session/session_state.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_wait_form.h"
#include "settlement/dbz_part_settle.h"
#include "settlement/settle_engine.h"
#include "settlement/settle_form_service.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/dialog_answerer.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"
#include "testing/workstations.h"

namespace his::settlement {
namespace {

using testing::SettleStaySpec;

Money M(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

using testing::kOperation;
using testing::kAntibiotic;

class DBZSplitTest : public testing::SettleFormDbTest {
 protected:
  // An insured stay registered for D01 with 1128.41 of charges in two
  // documents (838.40 of them the disease's) and a 2000.00 deposit.
  // The n-th such stay (0 the first) has numbers of its own.
  SettleStaySpec SplitStay(qint64 n = 0) { return testing::SeedDBZSplitStay(db(), n); }

  struct Split {
    QString docs, message;
    Money disease, other;
  };
  Split CallSplit(const SettleStaySpec& s, const QString& code, const QString& toDate = QStringLiteral("0")) {
    StoredProc p(db(), "SP_ZY_DBZCF0");
    p.set("ad_qsdjh0", 0).set("ad_zzdjh0", 0).set("AD_JZDH00", 0).set("ad_ZYID00", s.stay).set("AD_CZY000", 1001);
    p.set("as_qsrq00", "0").set("as_zzrq00", toDate).set("AS_YBMC00", "").set("ad_YEXM00", "全部");
    p.set("AD_DBZBM0", code);
    p.exec();
    db().commit();
    return {p.text("AD_DJH000"), p.userMessage(), Money::fromVariant(p.get("AD_DBZJE0")),
            Money::fromVariant(p.get("AD_FBZJE0"))};
  }
  Money MoneyOf(const QString& sql, const Binds& binds = {}) { return Money::fromVariant(db().scalar(sql, binds)); }
  int Count(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toInt(); }
};

TEST_P(DBZSplitTest, TheChargesAreSplitIntoTheDiseasesDocumentAndTheRest) {
  const SettleStaySpec s = SplitStay();
  const Money charged = MoneyOf("select sum(HJJE00) from ZY_FYMX00 where ZYID00 = :z", {{":z", s.stay}});
  const struct {
    const char* code;
    const char* toDate;
    bool split;
    const char *disease, *other, *message;
  } cases[] = {
      {"D01", "0", true, "838.4", "290.01", ""},
      // Up to the first day only the operation is the disease's.
      {"D01", "20261203", true, "800", "90", ""},
      // A disease with no item listed: everything is the rest, no split.
      {"X99", "0", false, "0", "1128.41", ""},
      {"", "0", false, "0", "0", "没有单病种编码"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + c.toDate);
    const int docsBefore = Count("select count(*) from ZY_BRFY00_DBZ000");
    const Split r = CallSplit(s, c.code, c.toDate);
    EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    EXPECT_EQ(r.disease, M(c.disease));
    EXPECT_EQ(r.other, M(c.other));
    EXPECT_EQ(r.docs.contains(','), c.split) << r.docs.toStdString();
    if (!c.split) {
      EXPECT_EQ(r.docs, QStringLiteral("0"));
      EXPECT_EQ(Count("select count(*) from ZY_BRFY00_DBZ000"), docsBefore);
      continue;
    }
    const qint64 disease = r.docs.section(',', 0, 0).toLongLong(), other = r.docs.section(',', 1).toLongLong();
    // Each document holds its part's lines, to the cent, and says whose it is.
    for (const auto& [doc, flag, amount] : {std::tuple{disease, "1", r.disease}, std::tuple{other, "0", r.other}}) {
      EXPECT_EQ(MoneyOf("select HJJE00 from ZY_BRFY00_DBZ000 where DJH000 = :d", {{":d", doc}}), amount);
      EXPECT_EQ(db().scalar("select DBZBZ0 from ZY_BRFY00_DBZ000 where DJH000 = :d", {{":d", doc}}).toString(), flag);
      EXPECT_EQ(MoneyOf("select sum(HJJE00) from ZY_FYMX00_DBZ000 where DJH000 = :d", {{":d", doc}}), amount);
    }
    EXPECT_EQ(Count("select count(*) from ZY_FYMX00_DBZ000 where DJH000 = :d and XMBH00 not in (19, 28)",
                    {{":d", disease}}),
              0);
    EXPECT_EQ(Count("select count(*) from ZY_FYMX00_DBZ000 where DJH000 = :d and YSDJH0 not in (61001, 61002)",
                    {{":d", other}}),
              0);
  }
  // The charges themselves are untouched.
  EXPECT_EQ(MoneyOf("select sum(HJJE00) from ZY_FYMX00 where ZYID00 = :z and JZDH00 = 0", {{":z", s.stay}}), charged);
  EXPECT_EQ(Count("select count(*) from ZY_BRFY00 where ZYID00 = :z and JZDH00 = 0", {{":z", s.stay}}), 2);
}

TEST_P(DBZSplitTest, APartsBatchAndRecordTakeOnlyItsDocumentAndSettleItOnce) {
  const SettleStaySpec s = SplitStay();
  // The cashier's invoice range, from which the parts take their papers.
  testing::SetSystemParam(db(), "ZY_PJHSC0", "1");
  db().exec("delete from BM_PJLYQK where PJSYR0 = 1001 and PJLXBM = 3");
  db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQSH0, PJZZH0, PJDQH0, SYBZ00) "
            "values (990003, 3, 1001, '00000001', '00000100', '00000021', 'Y')");
  db().commit();
  const Split split = CallSplit(s, "D01");
  const qint64 disease = split.docs.section(',', 0, 0).toLongLong(), other = split.docs.section(',', 1).toLongLong();

  // The batch: one line per line of the document, invoice-item totals.
  const auto batch = [&](qint64 doc, const char* flag) {
    StoredProc b(db(), "SP_ZY_YBJK00_FJ0000");
    b.set("AD_QSDJH0", doc).set("AD_JSDJH0", doc).set("as_FLAG00", flag).set("AD_ID0000", 0).set("ad_YEXM00", "全部");
    b.exec();
    return std::pair{b.get("AD_ID0000").toLongLong(), b.userMessage()};
  };
  const auto [id, refused] = batch(disease, "5");
  ASSERT_TRUE(refused.isEmpty()) << refused.toStdString();
  EXPECT_EQ(Count("select count(*) from BM_ZYCFMX_TEMP00 where ID0000 = :i", {{":i", id}}), 2);
  EXPECT_EQ(MoneyOf("select sum(XMJE00) from BM_ZYCFMX_TEMP00 where ID0000 = :i", {{":i", id}}), M("838.40"));
  EXPECT_EQ(MoneyOf("select sum(VALUE0) from BM_ZYCF00_TEMP00 where ID0000 = :i", {{":i", id}}), M("838.40"));
  EXPECT_EQ(batch(disease, "7").second, QStringLiteral("单病种拆分结算的数据类型不正确"));
  EXPECT_EQ(batch(123456789, "6").second, QStringLiteral("找不到单病种拆分单据"));
  db().rollback();

  const auto record = [&](qint64 doc, const char* category, const char* ybdjh, const char* fund, const char* cash) {
    StoredProc p(db(), "SP_ZY_DBZFY0_JS0000");
    p.set("AD_QSDJH0", doc).set("AD_JSDJH0", doc).set("AD_ZYID00", s.stay).set("AD_BRID00", s.patient);
    p.set("AD_CZLBMC", QString::fromUtf8(category)).set("AD_YBDJH0", ybdjh).set("AD_CZY000", 1001);
    p.set("AD_CZBZ00", "1").set("ad_HJJE00", (doc == disease ? split.disease : split.other).toVariant());
    p.set("AD_TCJJZF", M(fund).toVariant()).set("AD_ZFJE00", M(cash).toVariant()).set("AD_YBXJZF", M(cash).toVariant());
    p.set("ad_YBYL04", doc == disease ? 600 : 0).set("ad_YEXM00", "全部").set("AD_DBZBM0", doc == disease ? "D01" : "");
    p.exec();
    return std::tuple{p.get("ad_JZDH00").toLongLong(), p.get("ad_PJH000").toLongLong(), p.userMessage()};
  };
  const auto [first, paper, ok1] = record(disease, "住院结算_住院收费_住院收费_单病种", "JS9", "503.04", "335.36");
  const auto [second, paper2, ok2] = record(other, "住院结算_住院收费_住院收费_非单病种", "0", "0", "290.01");
  ASSERT_TRUE(ok1.isEmpty() && ok2.isEmpty()) << ok1.toStdString() << ok2.toStdString();
  db().commit();
  EXPECT_NE(first, second);
  const Binds one{{":n", first}};
  EXPECT_EQ(MoneyOf("select HJJE00 from ZY_JZB000_DBZ000 where JZDH00 = :n", one), M("838.40"));
  EXPECT_EQ(db().scalar("select YBDJH0 from ZY_JZB000_DBZ000 where JZDH00 = :n", one).toString(), "JS9");
  EXPECT_EQ(MoneyOf("select sum(XMJE00) from ZY_JZMX00_DBZ000 where JZDH00 = :n", one), M("838.40"));
  // Its paper: the cashier's next invoice, under the part.
  EXPECT_EQ(db().scalar("select PJXH00 from ZY_PJSYQK where PJH000 = :p and JZDH00 = :n and PLBH00 = 3",
                        {{":p", paper}, {":n", first}})
                .toString()
                .trimmed(),
            "00000021");
  EXPECT_NE(paper2, paper);
  // The two parts' answers, pending, are joined into the settlement's.
  EXPECT_EQ(Count("select count(*) from BM_YBJS00 where BRID00 = :b and JSZT00 = '1'", {{":b", s.patient}}), 2);
  StoredProc j(db(), "SP_ZY_YBREPLY_DBZ000");
  j.set("AD_BRID00", s.patient).set("AD_ZYID00", s.stay).set("AD_QSDJH0", 61001).set("AD_JSDJH0", 61002);
  j.set("AD_DBZDJH", disease).set("AD_FBZDJH", other).set("AD_DBZBM0", "D01");
  j.exec();
  ASSERT_TRUE(j.succeeded()) << j.userMessage().toStdString();
  db().commit();
  QSqlQuery joined = db().select("select ZFJE00, TCJJZF, YBYL04, YBDJH0 from BM_YBJS00 where BRID00 = :b and JSZT00 = '1'",
                                 {{":b", s.patient}});
  ASSERT_TRUE(joined.next());
  EXPECT_EQ(Money::fromVariant(joined.value(0)), M("625.37"));
  EXPECT_EQ(Money::fromVariant(joined.value(1)), M("503.04"));
  EXPECT_EQ(Money::fromVariant(joined.value(2)), M("600"));
  EXPECT_EQ(joined.value(3).toString().trimmed(), "JS9");
  joined.finish();
  // A part is settled once.
  EXPECT_EQ(std::get<2>(record(disease, "住院结算_住院收费_住院收费_单病种", "JS9", "0", "0")),
            QStringLiteral("该单病种拆分单据已经结算,请重新结算!"));
  db().rollback();
}

// The split as the run asks it: only a discharge is split; a disease none of
// whose items the stay holds, or a procedure message, settles together
// without the dialog; the cashier's answer decides, an empty one (the close
// box) stops, and any answer but "2" forgets the documents.
TEST_P(DBZSplitTest, TheRunsSplitAsksTheCashierOnlyWhenThereAreTwoParts) {
  const SettleStaySpec s = SplitStay();
  class Asked : public SettlePrompts {
   public:
    void AskRequestInputs(SettlementRun&) override {}
    RQDDiseaseAmounts AskDBZAmounts(const SettlementRun&) override { return {}; }
    TopUpAsked AskTopUp(Database&, const TopUpRequest&) override { return {}; }
    RefundChoice AskRefundWays(Database&, const DueBackRequest&) override { return {}; }
    QString AskDBZSplit(const SettlementRun&) override {
      said << "dialog";
      return answer;
    }
    void Dialog(const QString&, const QString& message, const QString&) override { said << message; }
    QString answer;
    QStringList said;
  };
  const struct {
    const char *czbz, *code, *answer, *mode, *said;
    bool documents;
  } cases[] = {
      {"0", "D01", "2", "1", "", false},  // interim: not asked at all
      {"1", "X99", "2", "1", "", false},  // no second part: no dialog
      {"1", "", "2", "1", "数据拆分错误没有单病种编码! 请稍候再试!", false},
      {"1", "D01", "2", "2", "dialog", true},
      {"1", "D01", "1", "1", "dialog", false},
      {"1", "D01", "0", "0", "dialog", false},
      {"1", "D01", "", "0", "dialog", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.czbz) + " " + c.code + " " + c.answer);
    const int before = Count("select count(*) from ZY_BRFY00_DBZ000");
    Asked prompts;
    prompts.answer = QString::fromLatin1(c.answer);
    SettlementRun run;
    run.ZYID00 = s.stay;
    run.BRID00 = s.patient;
    run.CZBZ = QString::fromLatin1(c.czbz);
    EXPECT_EQ(SplitDBZCharges(db(), run, prompts, QString::fromLatin1(c.code), 0), QString::fromLatin1(c.mode));
    EXPECT_EQ(run.split.mode, QString::fromLatin1(c.mode));
    EXPECT_EQ(prompts.said.join('|'), QString::fromUtf8(c.said));
    EXPECT_EQ(run.split.diseaseDoc != 0 && run.split.otherDoc != 0, c.documents);
    if (c.documents) {
      EXPECT_EQ(run.split.diseaseAmount, M("838.40"));
      EXPECT_EQ(run.split.otherAmount, M("290.01"));
      EXPECT_EQ(run.split.docsText, QStringLiteral("%1,%2").arg(run.split.diseaseDoc).arg(run.split.otherDoc));
    }
    // The documents stand on their own, committed before the dialog.
    EXPECT_FALSE(db().holdsWrites());
    EXPECT_EQ(Count("select count(*) from ZY_BRFY00_DBZ000") - before, QString(c.said) == "dialog" ? 2 : 0);
  }
}

// Two desks recording one part at once (the server's row locks): the second
// waits for the first and, once that one commits, is refused; the part is
// recorded once.
TEST_P(DBZSplitTest, TwoDesksRecordingOnePartRecordItOnce) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two writers at once need the server";
  const SettleStaySpec s = SplitStay();
  const Split split = CallSplit(s, "D01");
  const qint64 disease = split.docs.section(',', 0, 0).toLongLong();
  const auto record = [&](Database& d) {
    StoredProc p(d, "SP_ZY_DBZFY0_JS0000");
    p.set("AD_QSDJH0", disease).set("AD_JSDJH0", disease).set("AD_ZYID00", s.stay).set("AD_BRID00", s.patient);
    p.set("AD_CZLBMC", QStringLiteral("住院结算_住院收费_住院收费_单病种")).set("AD_CZY000", 1001);
    p.set("ad_HJJE00", split.disease.toVariant()).set("AD_ZFJE00", split.disease.toVariant());
    p.set("ad_YEXM00", "全部").set("AD_DBZBM0", "D01");
    p.exec();
    return p.userMessage();
  };
  ASSERT_EQ(record(db()), QString());
  const QString holder = db().sessionId();
  QString theirs = QStringLiteral("<not run>");
  std::thread other([&] {
    his::testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) {
      theirs = record(conn);
      conn.rollback();
    });
  });
  EXPECT_TRUE(his::testing::OneWorkstationWaitsOnALock(db().settings(), holder, 20000));
  db().commit();
  other.join();
  EXPECT_EQ(theirs, QStringLiteral("该单病种拆分单据已经结算,请重新结算!"));
  EXPECT_EQ(Count("select count(*) from ZY_JZB000_DBZ000 where DJH000 = :d", {{":d", disease}}), 1);
  EXPECT_EQ(Count("select count(*) from BM_YBJS00 where QSDJH0 = :d", {{":d", disease}}), 1);
}

HIS_INSTANTIATE_DB_TEST(DBZSplitTest);

// The run's prompts: the disease chosen with the inputs, the split answered
// as scripted; what the run says is recorded.
using testing::SplitPrompts;

class DBZSplitRunTest : public DBZSplitTest {
 protected:
  void SetUp() override {
    DBZSplitTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    saved = Session();
    ybDir = root.path() + "/yb";
    nhDir = root.path() + "/nh";
    for (const QString& d : {ybDir, nhDir}) QDir().mkpath(d);
    Session().YBExchangeDir = Session().YBExchangeDirOrig = ybDir;
    Session().NHExchangeDir = nhDir;
    Session().BJExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    insurance::YB() = insurance::YBExchangeValues{};
    sim = std::make_unique<his::testing::InsuranceSimProcess>(his::testing::InsuranceSimProgram(),
                                                              root.path() + "/script.txt");
    prompts.db = &db();
    testing::SetSystemParam(db(), "ZY_DBZCEFKJS", "Y");
    testing::SetSystemParam(db(), "ZY_YBDBZJSJK", "M");
  }
  void TearDown() override {
    answerer.stop();
    sim.reset();
    if (!IsSkipped()) Session() = saved;
    DBZSplitTest::TearDown();
  }

  SettlementRun RunOf(const SettleStaySpec& s, qint64 deposit = 71001) { return testing::DBZSplitRun(db(), s, deposit); }
  bool Settle(SettlementRun& run) {
    const his::testing::DialogAnswerer::Answer leave = [](QDialog*) {};
    answerer.answer({leave, leave, leave, leave, leave, leave});
    const bool settled = ExecuteSettlement(db(), run, prompts);
    answerer.stop();
    EXPECT_FALSE(db().inTransaction()) << "a transaction is left open after the run";
    return settled;
  }
  // The lines of the settlement requests the simulator took, in order.
  QList<QStringList> SettlementRequests(const QList<his::testing::InsuranceSimProcess::Taken>& taken) {
    QList<QStringList> out;
    for (const auto& t : taken)
      if (!t.lines.isEmpty() && t.lines.first() == QLatin1String("[zysf]")) out << t.lines;
    return out;
  }

  QTemporaryDir root;
  QString ybDir, nhDir;
  SessionState saved;
  his::testing::DialogAnswerer answerer;
  std::unique_ptr<his::testing::InsuranceSimProcess> sim;
  SplitPrompts prompts;
};

// Settled apart: two requests, one per part, each settled by the insurer
// before the booking; the parts recorded under the settlement, which books
// their joined amounts; the books agree.
TEST_P(DBZSplitRunTest, SettledApartEachPartGoesToTheInsurerAndBothAreBooked) {
  sim->Start({ybDir, nhDir}, {"* ok"});
  const SettleStaySpec s = SplitStay();
  // Two earlier settlements of the stay, one of them a reversal: this one
  // is the stay's first that stands.
  for (const auto& [n, amount] : {std::pair{990101, "100"}, std::pair{990102, "-100"}})
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, HJJE00, BRZJE0, YSZJE0, ZFJE00, XJYE00, ZZYE00, "
              "QXBZ00) values (:n, :z, :b, :zyh, :hj, 0, 0, 0, 0, 0, '1')",
              {{":n", n}, {":z", s.stay}, {":b", s.patient}, {":zyh", s.inpatientNo}, {":hj", M(amount).toVariant()}});
  db().commit();
  SettlementRun run = RunOf(s);
  EXPECT_TRUE(Settle(run)) << prompts.said.join('\n').toStdString();
  EXPECT_FALSE(prompts.inTransaction);
  ASSERT_EQ(prompts.said.size(), 2) << prompts.said.join('\n').toStdString();
  EXPECT_EQ(prompts.said[0], "inputs");
  EXPECT_TRUE(prompts.said[1].startsWith("split ")) << prompts.said[1].toStdString();
  const QList<QStringList> requests = SettlementRequests(sim->TakenRequests());
  ASSERT_EQ(requests.size(), 2);
  for (const QStringList& r : requests) {
    EXPECT_TRUE(r.contains("bcsfcs=1")) << r.join('|').toStdString();
    EXPECT_TRUE(r.contains("cardno=K0001"));
    // A card-insured patient's parts carry no serial of the hospital's.
    EXPECT_FALSE(r.join('|').contains("yy_djlsh0="));
  }
  EXPECT_TRUE(requests[0].contains("cfxms0=2"));
  EXPECT_TRUE(requests[1].contains("cfxms0=2"));

  const Binds jz{{":n", run.settlementNo}};
  ASSERT_EQ(Count("select count(*) from ZY_JZB000_DBZ000 where ZCJZDH = :n", jz), 2);
  EXPECT_EQ(MoneyOf("select sum(HJJE00) from ZY_JZB000_DBZ000 where ZCJZDH = :n", jz), M("1128.41"));
  EXPECT_EQ(Count("select count(*) from ZY_JZB000_DBZ000 where ZCJZDH = :n and YBDJH0 = '0'", jz), 0);
  EXPECT_EQ(run.split.mode, QStringLiteral("2"));
  EXPECT_NE(run.split.diseaseSettlement, 0);
  // The simulator pays 60% from the fund of each part's request.
  EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where JZDH00 = :n", jz),
            MoneyOf("select sum(TCJJZF) from ZY_JZB000_DBZ000 where ZCJZDH = :n", jz));
  EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where JZDH00 = :n", jz), M("503.04") + M("174.00"));
  EXPECT_EQ(MoneyOf("select ZFJE00 from ZY_JZB000 where JZDH00 = :n", jz),
            MoneyOf("select sum(ZFJE00) from ZY_JZB000_DBZ000 where ZCJZDH = :n", jz));
  // No reply is left pending.
  EXPECT_EQ(Count("select count(*) from BM_YBJS00 where BRID00 = :b and JSZT00 = '1'", {{":b", s.patient}}), 0);
  EXPECT_TRUE(sim->Serials("reversed").isEmpty());
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "4");
  testing::ExpectBooksAgree(db(), s);
}

// The cashier's other answers: together settles once, a cancel or the
// close box writes nothing and asks the insurer nothing.
TEST_P(DBZSplitRunTest, TogetherSettlesOnceAndACancelWritesNothing) {
  sim->Start({ybDir, nhDir}, {"* ok"});
  const struct {
    const char* choice;
    bool settled;
    int requests;
  } cases[] = {{"1", true, 1}, {"0", false, 0}, {"", false, 0}};
  qint64 n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choice);
    // Each case on a stay of its own.
    const SettleStaySpec spec = SplitStay(++n);
    prompts.choice = QString::fromLatin1(c.choice);
    prompts.said.clear();
    SettlementRun run = RunOf(spec, 71001 + n);
    sim->TakenRequests();
    EXPECT_EQ(Settle(run), c.settled) << prompts.said.join('\n').toStdString();
    EXPECT_EQ(prompts.said.count("inputs"), 1);
    EXPECT_EQ(SettlementRequests(sim->TakenRequests()).size(), c.requests);
    EXPECT_EQ(Count("select count(*) from ZY_JZB000_DBZ000"), 0);
    EXPECT_EQ(Count("select count(*) from ZY_JZB000 where ZYID00 = :z", {{":z", spec.stay}}), c.settled ? 1 : 0);
    if (c.settled) testing::ExpectBooksAgree(db(), spec);
  }
}

// The settlement stops after the insurer settled a part: every part it
// settled is taken back ("[zysfcx]"), the cashier is told which, and
// nothing is booked.
TEST_P(DBZSplitRunTest, AStopAfterTheInsurerSettledAPartTakesBackWhatItSettled) {
  const SettleStaySpec s = SplitStay();
  const struct {
    const char* name;
    QStringList script;
    bool localFailure;
    int reversed;
  } cases[] = {
      {"the rest refused", {"next ok", "next error 超出结算范围", "* ok"}, false, 1},
      {"the booking fails", {"* ok"}, true, 2},
  };
  bool started = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!started) sim->Start({ybDir, nhDir}, c.script);
    else sim->SetScript(c.script);
    started = true;
    QThread::msleep(60);
    sim->TakenRequests();
    const int reversedBefore = sim->Serials("reversed").size();
    prompts.said.clear();
    prompts.beforeBooking = nullptr;
    if (c.localFailure) {
      // Another desk settles the rest's document in the meantime.
      prompts.beforeBooking = [](Database& d) {
        d.exec("update ZY_BRFY00_DBZ000 set JZDH00 = 1 where DBZBZ0 = '0' and JZDH00 = 0");
        d.commit();
      };
    }
    SettlementRun run = RunOf(s);
    EXPECT_FALSE(Settle(run));
    EXPECT_EQ(sim->Serials("reversed").size() - reversedBefore, c.reversed);
    EXPECT_TRUE(prompts.said.join('\n').contains("医保结算已冲销")) << prompts.said.join('\n').toStdString();
    EXPECT_EQ(Count("select count(*) from ZY_JZB000 where ZYID00 = :z", {{":z", s.stay}}), 0);
    EXPECT_EQ(Count("select count(*) from ZY_JZB000_DBZ000 where ZYID00 = :z", {{":z", s.stay}}), 0);
    EXPECT_EQ(Count("select count(*) from BM_YBJS00 where BRID00 = :b and JSZT00 = '1'", {{":b", s.patient}}), 0);
    EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "3");
  }
}

// A scheme that does not send the rest to the insurer: the rest is paid in
// cash, with no request of its own.
TEST_P(DBZSplitRunTest, TheRestNotSentIsPaidInCash) {
  sim->Start({ybDir, nhDir}, {"* ok"});
  testing::SetSystemParam(db(), "ZY_DBZJSCESFFSYB", "N");
  const SettleStaySpec s = SplitStay();
  SettlementRun run = RunOf(s);
  EXPECT_TRUE(Settle(run)) << prompts.said.join('\n').toStdString();
  EXPECT_EQ(SettlementRequests(sim->TakenRequests()).size(), 1);
  QSqlQuery rest = db().select("select YBDJH0, ZFJE00, TCJJZF from ZY_JZB000_DBZ000 where JZDH00 = :n",
                               {{":n", run.split.otherSettlement}});
  ASSERT_TRUE(rest.next());
  EXPECT_EQ(rest.value(0).toString().trimmed(), "0");
  EXPECT_EQ(Money::fromVariant(rest.value(1)), M("290.01"));
  EXPECT_EQ(Money::fromVariant(rest.value(2)), Money());
  rest.finish();
  testing::ExpectBooksAgree(db(), s);
}

// A desk stopped in the middle of a split left a part settled at the
// insurer: kept pending here, or its answer unread in the folder. The next
// split takes it back before it asks the insurer anything, then settles both
// parts anew; nothing of the stopped desk's is left pending.
TEST_P(DBZSplitRunTest, WhatAStoppedSplitLeftAtTheInsurerIsTakenBackFirst) {
  sim->Start({ybDir, nhDir}, {"known JS-KEPT JS-UNREAD", "* ok"});
  const struct {
    const char* name;
    bool kept;  // else unread in the folder
    const char* document;
  } cases[] = {{"a part kept", true, "JS-KEPT"}, {"a part's answer unread", false, "JS-UNREAD"}};
  qint64 n = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SettleStaySpec s = SplitStay(++n);
    if (c.kept) {
      db().exec("insert into BM_YBJS00 (ID0000, BRID00, ZYID00, MZZYBZ, CZLBMC, CZRQ00, CZSJ00, CZBZ00, JSZT00, YBDJH0, "
                "QSDJH0, JSDJH0) values (:id, :b, :z, '1', :c, SERVER_DATE(), '10:00:00', '1', '1', :d, 0, 1)",
                {{":id", 990000 + n}, {":b", s.patient}, {":z", s.stay}, {":c", kDBZPartKeptCategory},
                 {":d", c.document}});
      db().commit();
    } else {
      QFile reply(ybDir + "/reply.txt");
      ASSERT_TRUE(reply.open(QIODevice::WriteOnly));
      reply.write(QStringLiteral("[zysf]\r\nreply=TRUE\r\nsuccess=TRUE\r\nerror=\r\ndjlsh0=%1\r\nzylsh0=%2\r\n"
                                 "jjzfe0=503.04\r\nzhzfe0=83.84\r\ngrzfe0=251.52\r\nbcbxf0=503.04\r\nmxzje0=838.40\r\n")
                      .arg(QString::fromLatin1(c.document), s.insuranceStayNo)
                      .toUtf8());
    }
    sim->TakenRequests();
    prompts.said.clear();
    insurance::YB() = insurance::YBExchangeValues{};
    SettlementRun run = RunOf(s, 71001 + n);
    ASSERT_TRUE(Settle(run)) << prompts.said.join('\n').toStdString();
    const QList<his::testing::InsuranceSimProcess::Taken> taken = sim->TakenRequests();
    ASSERT_GE(taken.size(), 3);
    EXPECT_EQ(taken[0].lines.value(0), "[zysfcx]");
    EXPECT_TRUE(taken[0].lines.contains(QStringLiteral("cxdjh0=") + c.document)) << taken[0].lines.join('|').toStdString();
    EXPECT_EQ(SettlementRequests(taken).size(), 2);
    EXPECT_TRUE(sim->Serials("reversed").contains(QString::fromLatin1(c.document)));
    EXPECT_EQ(Count("select count(*) from ZY_JZB000_DBZ000 where ZCJZDH = :n", {{":n", run.settlementNo}}), 2);
    EXPECT_EQ(Count("select count(*) from BM_YBJS00 where BRID00 = :b and JSZT00 <> '2'", {{":b", s.patient}}), 0);
    testing::ExpectBooksAgree(db(), s);
  }
}

// The electronic-bill service records what it is asked and answers as set.
class RecordingEBill : public cashier::EBillLibrary {
 public:
  int PConnectCallBillService(Database&) override { return 0; }
  int PCallBillService(Database&, const QString&, const QString&, int kind, int, int, double, double settlement,
                       double paper, const QString& number, double, int) override {
    calls << QStringLiteral("%1|%2|%3|%4").arg(kind).arg(qint64(settlement)).arg(qint64(paper)).arg(number);
    return result;
  }
  int PBatchCallBillService(Database&, const QString&, const QString&, int, int, int, const QString&, int) override {
    return 0;
  }
  int result = 0;
  QStringList calls;
};

// With the electronic-bill service in use each part's invoice is issued on
// its own paper inside the settlement's work: the service prints them (the
// desk's paper follows only in emergency mode); a refusal books nothing and
// takes both parts back at the insurer.
TEST_P(DBZSplitRunTest, EachPartsInvoiceGoesToTheElectronicBillService) {
  sim->Start({ybDir, nhDir}, {"* ok"});
  testing::SetSystemParam(db(), "ZY_PJHSC0", "1");
  db().exec("delete from BM_PJLYQK where PJSYR0 = 1001 and PJLXBM = 3");
  db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQSH0, PJZZH0, PJDQH0, SYBZ00, FSJKBZ) "
            "values (990003, 3, 1001, '00000001', '00000100', '00000021', 'Y', '1')");
  db().commit();
  auto service = std::make_shared<RecordingEBill>();
  cashier::SetEBillLibrary(service);
  const struct {
    const char* name;
    int state, result;
    bool settled;
    const char* kind;   // the kind each part is sent with
    const char* mark;   // FSJKBZ of the parts' papers
    int prompts;        // the desk's paper prompts
  } cases[] = {
      {"service on", 0, 0, true, "0", "1", 0},
      {"emergency mode", 1, 0, true, "1", "3", 2},
      {"service refusing", 0, 3, false, "0", "", 0},
  };
  qint64 n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SettleStaySpec spec = SplitStay(++n);
    service->calls.clear();
    service->result = c.result;
    prompts.said.clear();
    const int reversedBefore = sim->Serials("reversed").size();
    SettlementRun run = RunOf(spec, 71001 + n);
    run.BillState = c.state;
    EXPECT_EQ(Settle(run), c.settled) << prompts.said.join('\n').toStdString();
    ASSERT_EQ(service->calls.size(), c.settled ? 2 : 1) << service->calls.join('\n').toStdString();
    if (!c.settled) {
      EXPECT_EQ(sim->Serials("reversed").size() - reversedBefore, 2);
      EXPECT_EQ(Count("select count(*) from ZY_JZB000 where ZYID00 = :z", {{":z", spec.stay}}), 0);
      EXPECT_EQ(Count("select count(*) from ZY_JZB000_DBZ000 where ZYID00 = :z", {{":z", spec.stay}}), 0);
      continue;
    }
    QSqlQuery papers = db().select("select D.JZDH00, P.PJH000, P.PJXH00, P.FSJKBZ from ZY_JZB000_DBZ000 D "
                                   "join ZY_PJSYQK P on P.JZDH00 = D.JZDH00 where D.ZYID00 = :z order by D.JZDH00",
                                   {{":z", spec.stay}});
    int i = 0;
    while (papers.next()) {
      EXPECT_EQ(service->calls.value(i++), QStringLiteral("%1|%2|%3|%4")
                                               .arg(QString::fromLatin1(c.kind))
                                               .arg(papers.value(0).toLongLong())
                                               .arg(papers.value(1).toLongLong())
                                               .arg(papers.value(2).toString().trimmed()));
      EXPECT_EQ(papers.value(3).toString().trimmed(), QString::fromLatin1(c.mark));
    }
    papers.finish();
    EXPECT_EQ(i, 2);
    EXPECT_EQ(prompts.said.filter("正准备打印第【").size(), c.prompts) << prompts.said.join('\n').toStdString();
    testing::ExpectBooksAgree(db(), spec);
  }
  cashier::SetEBillLibrary(nullptr);
}

HIS_INSTANTIATE_DB_TEST(DBZSplitRunTest);

}  // namespace
}  // namespace his::settlement
