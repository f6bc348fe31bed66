// The discharge road's two reads and writes of bulk, each against its floor
// in the same run (each should stay under twice its floor):
//  - the discharge list of every ward (LoadDischargeList on VW_ZY_ZYZH00,
//    names and account balance with each stay) against a plain select of the
//    same stays' rows: the stay, its patient and its account joined in the
//    list's order, without the view;
//  - cancelling a settlement of 50,000 charge lines (SP_ZY_ZYFYJS_CANCEL)
//    against the plain updates that reopen its documents and lines, both
//    rolled back after each run.
// Run on the demo hospital at scale (HIS_BENCH_SCALE, 0.1 unless set) with
// one more stay: a settlement of 50,000 lines in 1,000 documents, the
// deposits it took and its paper. SQLite always, PostgreSQL as well when
// HIS_TEST_PG names a server.
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "bench/big_settlement.h"
#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "settlement/discharge_list_service.h"
#include "settlement/settle_cancel_service.h"
#include "settlement/settle_form.h"

namespace {

using his::Database;
using his::Engine;
namespace st = his::settlement;

using his::bench::kBigSettlementLines;
using his::bench::kBigSettlementStay;

// The full year is kept between runs and takes the big settlement once;
// smaller scales load afresh.
Database* open(Engine engine) {
  if (his::bench::BenchScale() < 1)
    return his::bench::ScaledDemoDb(engine, "discharge_cancel", his::bench::SeedBigSettlement);
  Database* db = his::bench::KeptScaledDemoDb(engine);
  if (db) his::bench::EnsureBigSettlement(*db);
  return db;
}

st::DischargeListFilter allWards() {
  st::DischargeListFilter f;
  f.mode = st::kModeDischarge;
  f.ward = st::kAllWards;
  return f;
}

const char* const kListFloor =
    "select a.*, b.BRXM00, b.BRZJBH, z.ZYE000 from ZY_BRXXB0 a left join BM_BRXXB0 b on b.BRID00 = a.BRID00 "
    "left join ZY_BRZHXX z on z.BRID00 = a.BRID00 and z.JFLBID = 2 where a.BRZT00 = '3' "
    "order by a.DQBQ00, a.CYDJRQ, a.CYDJSJ";

void list(benchmark::State& state, Engine engine, bool desk) {
  Database* db = open(engine);
  if (!db) return state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
  const int rows = st::LoadDischargeList(*db, allWards()).size();
  if (rows == 0 || rows != his::ReadPickRows(*db, kListFloor, {}).size())
    return state.SkipWithError("the list and its floor give different stays");
  for (auto _ : state) {
    if (desk) benchmark::DoNotOptimize(st::LoadDischargeList(*db, allWards()));
    else benchmark::DoNotOptimize(his::ReadPickRows(*db, kListFloor, {}));
  }
  db->rollback();
  state.counters["stays"] = rows;
}

void reopenFloor(Database& db, qint64 settlement) {
  db.exec("update ZY_FYMX00 set JZDH00 = 0 where JZDH00 = :n", {{":n", settlement}});
  db.exec("update ZY_BRFY00 set JZDH00 = 0 where JZDH00 = :n", {{":n", settlement}});
}

void cancel(benchmark::State& state, Engine engine, bool desk) {
  Database* db = open(engine);
  if (!db) return state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
  // The stay's settlement in force: a re-settlement bench run on the kept
  // demo leaves another than the first. Both must leave its lines open
  // before either is timed.
  const qint64 settlement = his::bench::LiveBigSettlement(*db);
  // Its charges, not the refund lines a re-settlement added.
  const QString openLines = "select count(*) from ZY_FYMX00 where ZYID00 = :z and JZDH00 = 0 and HJJE00 > 0";
  if (!st::CancelSettlementRecord(*db, settlement, 1001, QStringLiteral("王收费")).ok() ||
      db->scalar(openLines, {{":z", kBigSettlementStay}}).toInt() != kBigSettlementLines)
    return state.SkipWithError("the cancel did not reopen the settlement's lines");
  db->rollback();
  reopenFloor(*db, settlement);
  if (db->scalar(openLines, {{":z", kBigSettlementStay}}).toInt() != kBigSettlementLines)
    return state.SkipWithError("the floor reopened less");
  db->rollback();
  for (auto _ : state) {
    if (desk) {
      if (!st::CancelSettlementRecord(*db, settlement, 1001, QStringLiteral("王收费")).ok())
        return state.SkipWithError("the cancel was refused");
    } else {
      reopenFloor(*db, settlement);
    }
    db->rollback();
  }
  state.counters["lines"] = kBigSettlementLines;
}

void registerAll() {
  for (auto [engineName, engine] : {std::pair<const char*, Engine>{"sqlite", Engine::SQLite}, {"pg", Engine::PostgreSQL}}) {
    const std::string e = engineName;
    benchmark::RegisterBenchmark(("discharge_list/" + e + "/floor_select").c_str(),
                                 [engine](benchmark::State& s) { list(s, engine, false); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("discharge_list/" + e + "/all_wards").c_str(),
                                 [engine](benchmark::State& s) { list(s, engine, true); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("settle_cancel/" + e + "/floor_updates").c_str(),
                                 [engine](benchmark::State& s) { cancel(s, engine, false); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("settle_cancel/" + e + "/sp_zy_zyfyjs_cancel").c_str(),
                                 [engine](benchmark::State& s) { cancel(s, engine, true); })
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
