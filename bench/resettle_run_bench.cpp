// Settling a settled stay of 50,000 lines again with one approved line
// refunded (the settlement of bench/discharge_cancel_bench.cpp, self-pay),
// against its floor in the same run (the re-settlement should stay under
// twice the floor): the whole re-settlement as the window runs it (the
// refund and the old settlement taken back, written and taken back once so
// that the run reads the corrected charges, then booked again with the new
// settlement in one transaction and committed) against plain statements that
// take the old settlement back, write the refund line and settle the same
// rows anew under a new number, committed. Each iteration settles again what
// the one before left settled, so both must leave the stay's 50,000 lines
// settled under one settlement before either is timed.
// Run on the demo hospital at scale (HIS_BENCH_SCALE=1 for the full year,
// kept between runs; the big settlement is added when the demo lacks it);
// SQLite always, PostgreSQL as well when HIS_TEST_PG names a server.
// The kept demo is written to: run it on a copy of your own.
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "bench/big_settlement.h"
#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "core/session/session_state.h"
#include "settlement/resettle_run.h"
#include "settlement/settle_engine.h"

namespace {

using his::Database;
using his::Engine;
using his::Money;
namespace st = his::settlement;

constexpr qint64 kStay = his::bench::kBigSettlementStay, kPatient = his::bench::kBigSettlementPatient;

class CashPrompts : public st::SettlePrompts {
 public:
  void AskRequestInputs(st::SettlementRun&) override {}
  st::RQDDiseaseAmounts AskDBZAmounts(const st::SettlementRun&) override { return {}; }
  st::TopUpAsked AskTopUp(Database&, const st::TopUpRequest&) override { return {}; }
  st::RefundChoice AskRefundWays(Database&, const st::DueBackRequest& request) override {
    st::RefundChoice cash;
    cash.cash = request.cashRefund > Money() ? request.cashRefund : Money();
    return cash;
  }
  bool AskYesNo(const QString&, const QString&) override { return false; }
  void Box(const QString&, const QString& text, int) override { said = text; }
  void Info(const QString&) override {}
  void Dialog(const QString&, const QString& message, const QString&) override { said = message; }
  void DbErrorDialog(const QString&, const QString& message, const QString& detail) override {
    said = message + " " + detail;
  }
  void Announce(const QString&, const QString&) override {}
  void UsePrinter(const QString&) override {}
  QString said;
};

// A line of the live settlement as a refund the cashier approved.
st::ApprovedItem approvedLine(Database& db, qint64 settlement) {
  const qint64 line = db.scalar("select min(MXID00) from ZY_FYMX00 where JZDH00 = :n and HJJE00 > 0 and "
                                "coalesce(CXBZ00, 'Z') = 'Z'",
                                {{":n", settlement}})
                          .toLongLong();
  db.exec("update ZY_FYMX00 set SFYDJ0 = '1', CXBZ00 = 'Z' where MXID00 = :m", {{":m", line}});
  db.commit();
  st::ApprovedItem item;
  item.cells[0] = QString::number(line);
  item.cells[1] = QString::number(settlement);
  item.cells[8] = QStringLiteral("普通床位费");
  return item;
}

bool resettle(Database& db, CashPrompts& prompts) {
  const qint64 settlement = his::bench::LiveBigSettlement(db);
  st::ResettleChoice c;
  c.patient = kPatient;
  c.stay = kStay;
  c.settlement = settlement;
  c.reason = QStringLiteral("重新结算");
  c.approver = QStringLiteral("王收费");
  c.items = {approvedLine(db, settlement)};
  return st::RunResettlement(db, c, prompts);
}

// The same rows taken back, refunded and settled anew by hand.
bool floorStatements(Database& db) {
  const qint64 old = his::bench::LiveBigSettlement(db);
  const qint64 line = approvedLine(db, old).cells[0].toLongLong();
  const qint64 fresh = db.nextVal("SQ_ZY_JZB000_JZDH00"), document = db.nextVal("SQ_ZY_BRJFB0_DJH000");
  const qint64 refund = db.nextVal("SQ_ZY_FYMX00_MXID00");
  const his::Binds o{{":o", old}};
  db.exec("update ZY_FYMX00 set JZDH00 = 0 where JZDH00 = :o", o);
  db.exec("update ZY_BRFY00 set JZDH00 = 0 where JZDH00 = :o", o);
  db.exec("update ZY_BRJFB0 set JZDH00 = 0 where JZDH00 = :o", o);
  db.exec("update ZY_JZB000 set QXBZ00 = '1' where JZDH00 = :o", o);
  db.exec("update ZY_FYMX00 set CXBZ00 = '-' where MXID00 = :m", {{":m", line}});
  db.exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, "
          "JZJE00, GFJE00, SFYDJ0, CXBZ00, JZDH00) select :r, :d, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMDJ00, "
          "-XMSL00, -HJJE00, -ZFJE00, 0, 0, '1', '-', 0 from ZY_FYMX00 where MXID00 = :m",
          {{":r", refund}, {":d", document}, {":m", line}});
  db.exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, JZDH00, HJJE00, ZFJE00, "
          "JZJE00, GFJE00) select :d, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, 0, -30, -30, 0, 0 from ZY_BRFY00 "
          "where ZYID00 = :z and JZDH00 = 0 limit 1",
          {{":d", document}, {":z", kStay}});
  db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, BRZJE0, HJJE00, ZFJE00, "
          "PJH000, JZRQ00, JZSJ00, JZY000, YBDJH0, CXJZDH) select :n, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, "
          "BRZJE0 - 30, HJJE00 - 30, ZFJE00 - 30, 0, JZRQ00, JZSJ00, JZY000, '0', :o from ZY_JZB000 where JZDH00 = :o2",
          {{":n", fresh}, {":o", old}, {":o2", old}});
  const his::Binds n{{":n", fresh}, {":z", kStay}};
  db.exec("update ZY_BRFY00 set JZDH00 = :n where ZYID00 = :z and JZDH00 = 0", n);
  db.exec("update ZY_FYMX00 set JZDH00 = :n where ZYID00 = :z and JZDH00 = 0", n);
  db.exec("update ZY_BRJFB0 set JZDH00 = :n where ZYID00 = :z and JZDH00 = 0 and JFLBID = 2", n);
  db.commit();
  return true;
}

int linesSettled(Database& db) {
  const int n = db.scalar("select count(*) from ZY_FYMX00 where ZYID00 = :z and JZDH00 = :n and HJJE00 > 0",
                          {{":z", kStay}, {":n", his::bench::LiveBigSettlement(db)}})
                    .toInt();
  db.commit();
  return n;
}

void run(benchmark::State& state, Engine engine, bool desk) {
  Database* db = his::bench::KeptScaledDemoDb(engine);
  if (!db) return state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
  his::bench::EnsureBigSettlement(*db);
  his::Session().OperatorId = 1001;
  his::Session().OperatorName = QStringLiteral("王收费");
  st::EngineDevices().slips = [](const his::deposits::DepositReceipt&) {};
  CashPrompts prompts;
  // Both leave the 50,000 lines settled under one live settlement.
  if (!resettle(*db, prompts) || linesSettled(*db) != his::bench::kBigSettlementLines) {
    const std::string why = ("the re-settlement did not settle the lines again: " + prompts.said).toStdString();
    return state.SkipWithError(why.c_str());
  }
  if (!floorStatements(*db) || linesSettled(*db) != his::bench::kBigSettlementLines)
    return state.SkipWithError("the floor did not settle the lines again");
  for (auto _ : state) {
    if (desk ? !resettle(*db, prompts) : !floorStatements(*db)) {
      const std::string why = ("a re-settlement failed: " + prompts.said).toStdString();
      return state.SkipWithError(why.c_str());
    }
  }
  state.counters["lines"] = his::bench::kBigSettlementLines;
}

void registerAll() { his::bench::RegisterFloorAndDeskOnEngines("resettle_run", "plain_statements", "resettlement", run); }

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
