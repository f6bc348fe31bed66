// 发送病人出院通知 on the demo hospital at scale: the list with its boxes
// empty (every stay the office has discharged, settled or in arrears) put
// into the desk's grid, against a plain select of the same stays' rows,
// every cell read, in the same run (the desk should stay under twice the
// floor). Both sides must agree on the rows before either is timed.
// HIS_BENCH_SCALE (0.1 unless set); SQLite always, PostgreSQL when
// HIS_TEST_PG names a server.
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "patients/discharge_notice_service.h"
#include "patients/record_grid.h"

namespace {

using his::Database;
using his::Engine;

const char* const kFloor = "select * from ZY_BRXXB0 where BRZT00 in ('4', '5') order by ZYH000";

int Floor(Database& db) {
  QSqlQuery q = db.select(kFloor);
  return his::bench::ReadEveryCell(q);
}

int Desk(Database& db) {
  his::patients::RecordListModel grid({{"住院号", "ZYH000"}, {"姓名", "XM0000"}, {"出院日期", "CYRQ00"}});
  grid.setRecords(his::patients::SearchDischarged(db, QString(), QString()));
  return grid.rowCount();
}

Database* Db(benchmark::State& state, Engine engine) {
  Database* db = his::bench::BenchScale() >= 1 ? his::bench::KeptScaledDemoDb(engine)
                                               : his::bench::ScaledDemoDb(engine, QStringLiteral("discharge_notice"));
  if (!db) state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
  return db;
}

void run(benchmark::State& state, Engine engine, bool desk) {
  Database* db = Db(state, engine);
  if (!db) return;
  const int rows = Floor(*db);
  if (rows == 0 || Desk(*db) != rows) {
    state.SkipWithError("the desk's list and the floor's select list different stays");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(desk ? Desk(*db) : Floor(*db));
  db->rollback();
  state.counters["stays"] = rows;
}

void registerAll() {
  his::bench::RegisterFloorAndDeskOnEngines("discharged_stays", "floor_select", "search_discharged", run);
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
