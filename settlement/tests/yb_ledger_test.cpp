// The settlement's exchange ledger and the insurer's charge reversal: the
// rows a settlement's steps leave and how they chain, the commit flag, and
// the reversal of each exchange kind through the insurance client simulator.
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "insurance/yb_exchange.h"
#include "settlement/settle_session.h"
#include "settlement/yb_ledger.h"
#include "testing/db_fixture.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

namespace his::settlement {
namespace {

struct LedgerRow {
  qint64 id = 0, parent = 0;
  QString kind, state, insuranceStayNo, document, inpatientNo;
  Money total, fund, remark49;
  QString remark8, reversalDoc, replyDate, settleDate;
};

class YBLedgerTest : public his::testing::DbTest {
 protected:
  YBLogStay Stay() const {
    YBLogStay s;
    s.patient = 700001;
    s.stay = 800001;
    s.inpatientNo = QStringLiteral("S0001       ");
    s.insuranceStayNo = QStringLiteral("YB0001");
    s.thirdStayNo = QStringLiteral("BJ0001");
    s.operatorId = 1001;
    s.total = Money::fromCents(123456);
    return s;
  }
  static insurance::YBExchangeValues Reply() {
    insurance::YBExchangeValues r;
    r.YBReplyJjzfe = Money::fromCents(60000);
    r.YBReplyZhzfe = Money::fromCents(10000);
    r.YBReplyGrzfe = Money::fromCents(53456);
    r.YBReplyBckbcs = QStringLiteral("2");
    r.YBReplyAmounts[49] = *Money::parse("1.2345");
    r.YBRemarks[8] = QStringLiteral("第八备注");
    return r;
  }
  std::vector<LedgerRow> Rows() {
    std::vector<LedgerRow> rows;
    QSqlQuery q = db().select(
        "select ID0000, FZID00, YBJSLX, YBJSZT, YBZYH0, YBDJH0, ZYH000, HJJE00, TCJJZF, YBYL49, YBSM08, YBCXDH, "
        "YBRQ00, JZRQ00 from ZY_YBLSZ0 order by ID0000");
    while (q.next()) {
      LedgerRow r;
      r.id = q.value(0).toLongLong();
      r.parent = q.value(1).toLongLong();
      r.kind = q.value(2).toString();
      r.state = q.value(3).toString();
      r.insuranceStayNo = q.value(4).toString();
      r.document = q.value(5).toString();
      r.inpatientNo = q.value(6).toString();
      r.total = Money::fromVariant(q.value(7));
      r.fund = Money::fromVariant(q.value(8));
      r.remark49 = Money::fromVariant(q.value(9));
      r.remark8 = q.value(10).toString();
      r.reversalDoc = q.value(11).toString();
      r.replyDate = q.value(12).toString();
      r.settleDate = q.value(13).toString();
      rows.push_back(r);
    }
    return rows;
  }
};

// Which steps leave rows, and how the rows chain: a step-0 row starts a
// chain, the later steps follow the latest row, the third folder's rows hang
// under the ordinary exchange's; self-pay stays and a switched-off ledger
// leave nothing.
TEST_P(YBLedgerTest, StepsLeaveChainedRowsOnlyForInsuredStaysWithTheLedgerOn) {
  struct Step {
    int state;
    const char* kind;
    const char* document;
  };
  struct Case {
    const char* what;
    bool ledgerOn;
    int fee;
    std::vector<Step> steps;
    // per row: kind, state, the row index it follows (-1: none), the row
    // index of its parent (-1: 0)
    std::vector<std::tuple<const char*, const char*, int, int>> rows;
  };
  const Case cases[] = {
      {"self-pay stay", true, 1, {{0, "0", "0"}, {1, "0", "DJ1"}, {2, "0", "DJ1"}}, {}},
      {"ledger switched off", false, 3, {{0, "0", "0"}, {1, "0", "DJ1"}}, {}},
      {"ordinary exchange saved",
       true,
       3,
       {{0, "0", "0"}, {1, "0", "DJ1"}, {2, "0", "DJ1"}},
       {{"0", "0", -1, -1}, {"0", "1", 0, 0}, {"0", "2", 1, 1}}},
      {"third folder after the ordinary exchange",
       true,
       3,
       {{0, "0", "0"}, {1, "0", "DJ1"}, {0, "3", "0"}, {1, "3", "DJ3"}},
       {{"0", "0", -1, -1}, {"0", "1", 0, 0}, {"3", "0", -1, 1}, {"3", "1", 2, 1}}},
      {"a failed save reversed",
       true,
       3,
       {{0, "1", "0"}, {1, "1", "DJ1"}, {4, "1", "CX9"}},
       {{"1", "0", -1, -1}, {"1", "1", 0, 0}, {"1", "4", 1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db().exec("delete from ZY_YBLSZ0");
    YBLogChain chain;
    for (const Step& s : c.steps) {
      YBLogEntry e;
      e.state = s.state;
      e.kind = QString::fromLatin1(s.kind);
      e.fee = c.fee;
      e.document = QString::fromLatin1(s.document);
      e.settlementNo = s.state == kYBLogSettled ? 4711 : 0;
      WriteYBLog(db(), c.ledgerOn, chain, Stay(), Reply(), e);
    }
    const std::vector<LedgerRow> rows = Rows();
    ASSERT_EQ(rows.size(), c.rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      SCOPED_TRACE(i);
      const auto& [kind, state, follows, parent] = c.rows[i];
      EXPECT_EQ(rows[i].kind, QString::fromLatin1(kind));
      EXPECT_EQ(rows[i].state, QString::fromLatin1(state));
      EXPECT_EQ(rows[i].parent, parent < 0 ? 0 : rows[size_t(parent)].id);
      EXPECT_EQ(rows[i].insuranceStayNo, QString::fromLatin1(kind) == "3" ? "BJ0001" : "YB0001");
      EXPECT_EQ(rows[i].inpatientNo, "S0001");
      EXPECT_EQ(rows[i].total, Money::fromCents(123456));
      EXPECT_EQ(rows[i].fund, Money::fromCents(60000));
      EXPECT_EQ(rows[i].remark49, *Money::parse("1.2345"));
      EXPECT_EQ(rows[i].remark8, QStringLiteral("第八备注"));
      // The row a step follows carries the step.
      if (follows >= 0) {
        const LedgerRow& before = rows[size_t(follows)];
        if (rows[i].state == "1") EXPECT_FALSE(before.replyDate.isEmpty());
        if (rows[i].state == "2") EXPECT_FALSE(before.settleDate.isEmpty());
        if (rows[i].state == "4") EXPECT_EQ(before.reversalDoc, rows[i].document);
      }
    }
    if (!rows.empty()) EXPECT_EQ(chain.lastId, rows.back().id);
  }
}

// The commit flag: "Y" commits the row with the caller's open work, "N"
// leaves both to the caller; a row the ledger cannot take (a kind longer
// than its column) is dropped without a word and without touching the
// caller's work or the chain.
TEST_P(YBLedgerTest, CommitFlagAndAFailedRowLeaveTheCallersWorkAlone) {
  struct Case {
    const char* what;
    const char* commit;
    const char* kind;
    int rowsAfterRollback;
    int depositsAfterRollback;
  };
  const Case cases[] = {
      {"committed", "Y", "0", 1, 1},
      {"left to the caller", "N", "0", 0, 0},
      {"a row the ledger refuses", "Y", "00", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db().exec("delete from ZY_YBLSZ0");
    db().exec("delete from XT_XTCS00 where NAME00 = 'ZZ_LEDGER_TEST'");
    db().commit();
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('ZZ_LEDGER_TEST', 'x')");
    YBLogChain chain;
    chain.lastId = 99;
    YBLogEntry e;
    e.fee = 3;
    e.kind = QString::fromLatin1(c.kind);
    e.commit = QString::fromLatin1(c.commit);
    e.state = kYBLogReply;
    WriteYBLog(db(), true, chain, Stay(), Reply(), e);
    db().rollback();
    EXPECT_EQ(db().scalar("select count(*) from ZY_YBLSZ0").toInt(), c.rowsAfterRollback);
    EXPECT_EQ(db().scalar("select count(*) from XT_XTCS00 where NAME00 = 'ZZ_LEDGER_TEST'").toInt(),
              c.depositsAfterRollback);
    if (c.rowsAfterRollback == 0 && QString::fromLatin1(c.kind).size() > 1) EXPECT_EQ(chain.lastId, 99);
  }
  db().exec("delete from XT_XTCS00 where NAME00 = 'ZZ_LEDGER_TEST'");
  db().commit();
}

// A reversal of each kind goes to the insurer as its kind's request, and
// only that kind's reversal serial takes the insurer's serial; a refused or
// unconfirmed reversal changes no serial.
TEST_P(YBLedgerTest, ReversalOfEachKindSetsOnlyItsSerial) {
  his::testing::ensureApplication();
  QTemporaryDir dir;
  const QString yb = dir.path() + "/yb", bj = dir.path() + "/bj";
  QDir().mkpath(yb);
  QDir().mkpath(bj);
  const SessionState saved = Session();
  Session().YBExchangeDir = yb;
  Session().YBExchangeDirOrig = yb;
  Session().BJExchangeDir = bj;
  Session().NHExchangeDir.clear();
  Session().TLExchangeDir.clear();
  Session().YBInterfaceKind.clear();
  his::testing::InsuranceSimProcess sim{his::testing::InsuranceSimProgram(), dir.path() + "/script.txt"};
  struct Case {
    const char* what;
    const char* kind;
    const char* answer;
    int result;
    QStringList requests;
    const char* changedSerial;  // "0", "1", "3" or "" for none
  };
  const Case cases[] = {
      {"ordinary", "0", "next ok", 1, {"[zysfcx]"}, "0"},
      {"maternity", "1", "next ok", 1, {"[syzysfcx]"}, "1"},
      {"third folder", "3", "next ok", 1, {"[zysfcx]"}, "3"},
      {"through the work-injury interface", "2", "next ok", 1, {"[gszysfcx]"}, "0"},
      {"refused by the insurer", "0", "next error 单据已冲销", 0, {"[zysfcx]"}, ""},
  };
  QStringList script;
  for (const Case& c : cases) script << QString::fromUtf8(c.answer);
  sim.Start({yb, bj}, script);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    insurance::YB() = insurance::YBExchangeValues{};
    SettleSessionValues& s = SettleSession();
    s = SettleSessionValues{};
    YBReversal r;
    r.kind = QString::fromLatin1(c.kind);
    r.document = QStringLiteral("DJ77");
    r.stay = 800001;
    r.cardNo = QStringLiteral("K0001");
    r.insuredId = QStringLiteral("I0001");
    EXPECT_EQ(ReverseYBCharge(r), c.result);
    EXPECT_EQ(sim.Requests(), c.requests);
    const QString changed = QString::fromLatin1(c.changedSerial);
    for (const char* kind : {"0", "1", "3"}) {
      const QString serial = ReversalSerial(s, QString::fromLatin1(kind));
      if (changed == kind) EXPECT_TRUE(serial.startsWith("CX")) << kind;
      else EXPECT_EQ(serial, "0") << kind;
    }
  }
  sim.Stop();
  Session() = saved;
}

// A work-injury stay's charge is taken back through its own interface: the
// cancel carries the stay's card, registration and the document, and is
// read under its own section; a refusal is no confirmation.
TEST_P(YBLedgerTest, TheWorkInjuryInterfaceCancelsItsCharge) {
  his::testing::ensureApplication();
  QTemporaryDir dir;
  const QString yb = dir.path() + "/yb";
  QDir().mkpath(yb);
  const SessionState saved = Session();
  Session().YBExchangeDir = yb;
  Session().YBExchangeDirOrig = yb;
  Session().BJExchangeDir.clear();
  Session().NHExchangeDir.clear();
  Session().TLExchangeDir.clear();
  Session().YBInterfaceKind.clear();
  his::testing::InsuranceSimProcess sim{his::testing::InsuranceSimProgram(), dir.path() + "/script.txt"};
  sim.Start({yb}, {"next ok", "next error 单据已冲销"});
  for (const int confirmed : {1, 0}) {
    SCOPED_TRACE(confirmed ? "confirmed" : "refused");
    insurance::YB() = insurance::YBExchangeValues{};
    YBReversal r;
    r.kind = QStringLiteral("2");
    r.document = QStringLiteral("JS77");
    r.stay = 800001;
    r.cardNo = QStringLiteral("GK0001");
    r.workInjuryNo = QStringLiteral("GS0001");
    EXPECT_EQ(ReverseWorkInjuryCharge(r), confirmed);
    const auto taken = sim.TakenRequests();
    ASSERT_EQ(taken.size(), 1);
    EXPECT_EQ(taken[0].lines,
              (QStringList{"[gszyfysbcx]", "request=TRUE", "cardno=GK0001", "gsdjh0=GS0001", "cxdjh0=JS77"}));
  }
  sim.Stop();
  Session() = saved;
}

HIS_INSTANTIATE_DB_TEST(YBLedgerTest);

}  // namespace
}  // namespace his::settlement
