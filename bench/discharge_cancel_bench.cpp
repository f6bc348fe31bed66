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

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "settlement/discharge_list_service.h"
#include "settlement/settle_cancel_service.h"
#include "settlement/settle_form.h"

namespace {

using his::Database;
using his::Engine;
namespace st = his::settlement;

constexpr qint64 kStay = 39000001, kPatient = 39000001, kSettlement = 39000001;
constexpr int kLines = 50000, kLinesPerDocument = 50;

void seedBigSettlement(Database& db) {
  db.exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, FBBH00, YBLB00) values (:b, '大结算', '男', 1, '0')",
          {{":b", kPatient}});
  db.exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, XB0000, FBBH00, YBLB00, YBZYH0, LBBH00, RYRQ00, "
          "DQBQ00, DQKS00, BRZT00) values (:z, :b, 'BENCH50K', '大结算', '男', 1, '0', '0', '2', '20260101', 302, 202, '2')",
          {{":z", kStay}, {":b", kPatient}});
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YKZYE0) values (:b, 2, '0', 0, 0, 0, 0)",
          {{":b", kPatient}});
  db.exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, "
          "ZFJE00, JZJE00, GFJE00, JZDH00, CZRQ00, CZSJ00) "
          "with recursive n(i) as (select 1 union all select i + 1 from n where i < :lines) "
          "select 3900000000 + i, 3900000000 + (i - 1) / :per, :z, :b, 'BENCH50K', 1, '普通床位费', 30, 1, 30, 30, 0, 0, "
          ":j, '20260201', '10:00:00' from n",
          {{":lines", kLines}, {":per", kLinesPerDocument}, {":z", kStay}, {":b", kPatient}, {":j", kSettlement}});
  db.exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, JZDH00, HJJE00, ZFJE00, "
          "JZJE00, GFJE00, CZRQ00, CZSJ00) "
          "with recursive n(i) as (select 0 union all select i + 1 from n where i < :docs - 1) "
          "select 3900000000 + i, :z, :b, 'BENCH50K', '大结算', 2, 1, :j, :amount, :amount2, 0, 0, '20260201', "
          "'10:00:00' from n",
          {{":docs", kLines / kLinesPerDocument}, {":z", kStay}, {":b", kPatient}, {":j", kSettlement},
           {":amount", 30 * kLinesPerDocument}, {":amount2", 30 * kLinesPerDocument}});
  db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00, "
          "JZDH00) values (3900000001, :b, :z, 2, 0, '20260101', 1, '现金', 1500000, '0', :j)",
          {{":b", kPatient}, {":z", kStay}, {":j", kSettlement}});
  db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, JZDH00) values (3900000001, 3, 'FPBENCH', '0', :j)",
          {{":j", kSettlement}});
  db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, BRZJE0, HJJE00, ZFJE00, "
          "PJH000, JZRQ00, JZSJ00, JZY000, YBDJH0) values (:j, :z, :b, 'BENCH50K', '大结算', 2, 1, 1500000, 1500000, "
          "1500000, 3900000001, '20260301', '10:00:00', 1001, '0')",
          {{":j", kSettlement}, {":z", kStay}, {":b", kPatient}});
}

// The full year is kept between runs and takes the big settlement once;
// smaller scales load afresh.
Database* open(Engine engine) {
  if (his::bench::BenchScale() < 1) return his::bench::ScaledDemoDb(engine, "discharge_cancel", seedBigSettlement);
  Database* db = his::bench::KeptScaledDemoDb(engine);
  if (db && db->scalar("select count(*) from ZY_JZB000 where JZDH00 = :j", {{":j", kSettlement}}).toInt() == 0) {
    seedBigSettlement(*db);
    db->commit();
    db->exec("analyze");
    db->commit();
  }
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

void reopenFloor(Database& db) {
  db.exec("update ZY_FYMX00 set JZDH00 = 0 where JZDH00 = :n", {{":n", kSettlement}});
  db.exec("update ZY_BRFY00 set JZDH00 = 0 where JZDH00 = :n", {{":n", kSettlement}});
}

void cancel(benchmark::State& state, Engine engine, bool desk) {
  Database* db = open(engine);
  if (!db) return state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
  // Both must leave the settlement's lines open before either is timed.
  const QString openLines = "select count(*) from ZY_FYMX00 where ZYID00 = :z and JZDH00 = 0";
  if (!st::CancelSettlementRecord(*db, kSettlement, 1001, QStringLiteral("王收费")).ok() ||
      db->scalar(openLines, {{":z", kStay}}).toInt() != kLines)
    return state.SkipWithError("the cancel did not reopen the settlement's lines");
  db->rollback();
  reopenFloor(*db);
  if (db->scalar(openLines, {{":z", kStay}}).toInt() != kLines) return state.SkipWithError("the floor reopened less");
  db->rollback();
  for (auto _ : state) {
    if (desk) {
      if (!st::CancelSettlementRecord(*db, kSettlement, 1001, QStringLiteral("王收费")).ok())
        return state.SkipWithError("the cancel was refused");
    } else {
      reopenFloor(*db);
    }
    db->rollback();
  }
  state.counters["lines"] = kLines;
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
