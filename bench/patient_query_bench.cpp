// The patient information query on the demo hospital at scale, each against
// its floor in the same run (the desk should stay under twice the floor):
// - a month of admissions put into the result window's list, against a
//   hand-written select of the same rows over the same tables, every cell
//   read;
// - the hospital charge ledger of the settled stay of 20,000 lines (the
//   procedure's batch written, read with its captions and deleted), against
//   one select grouping its lines by day and invoice item.
// Both sides must agree on the rows before either is timed. HIS_BENCH_SCALE
// (0.1 unless set); SQLite always, PostgreSQL when HIS_TEST_PG names a server.
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "core/widgets/grid_model.h"
#include "settlement/patient_query_service.h"

namespace {

using his::Database;
using his::Engine;
namespace st = his::settlement;

constexpr qint64 kBigStay = 2000000;

// The busiest month of admissions.
std::pair<QString, QString> Month(Database& db) {
  const QString m = db.scalar("select substr(RYRQ00, 1, 6) from ZY_BRXXB0 group by substr(RYRQ00, 1, 6) "
                              "order by count(*) desc, 1")
                        .toString();
  return {m + "01", m + "31"};
}

const char* const kFloorList =
    "select B.*, A.BRXM00, A.BRXB00, A.BRCSRQ, D.YBMC00, E.FBMC00, F.YZCS00, F.YZYBJE, C.BMMC00 "
    "from ZY_BRXXB0 B join BM_BRXXB0 A on A.BRID00 = B.BRID00 join BM_BMBM00 C on C.BMBH00 = B.DQBQ00 "
    "join IC_YBBRLB D on D.YBLB00 = B.YBLB00 and D.FBBH00 = B.FBBH00 join BM_BRFBB0 E on E.FBBH00 = B.FBBH00 "
    "left join ZY_BRZHXX F on F.BRID00 = B.BRID00 and F.JFLBID = 2 "
    "where B.RYRQ00 between :f and :t order by B.ZYID00 desc";

const char* const kFloorLedger =
    "select M.CZRQ00, F.BH0000, sum(M.HJJE00) from ZY_FYMX00 M left join BM_YYSFXM D on D.SFXMID = M.XMBH00 "
    "left join BM_FPXM00 F on F.FPXMID = D.ZYFPID where M.ZYID00 = :z group by M.CZRQ00, F.BH0000";

int FloorList(Database& db, const std::pair<QString, QString>& month) {
  QSqlQuery q = db.select(kFloorList, {{":f", month.first}, {":t", month.second}});
  return his::bench::ReadEveryCell(q);
}

int DeskList(Database& db, const std::pair<QString, QString>& month) {
  st::PatientCriteria c;
  c.admitted = {true, month.first, month.second};
  his::GridModel list;
  list.setRows(st::QueryPatientRows(db, st::BuildPatientCondition(c), QString()));
  return list.rows().rowCount();
}

int FloorLedger(Database& db) {
  QSqlQuery q = db.select(kFloorLedger, {{":z", kBigStay}});
  QSet<QString> days;
  while (q.next()) {
    days.insert(q.value(0).toString());
    benchmark::DoNotOptimize(q.value(2));
  }
  return int(days.size());
}

int DeskLedger(Database& db) {
  his::GridModel grid;
  const st::StayLedger l = st::ReadChargeLedger(db, kBigStay);
  grid.setRows(l.rows);
  int days = 0;
  const int kind = l.rows.fieldIndex("ZAIYAO");
  for (int r = 0; r < l.rows.rowCount(); ++r)
    if (l.rows.text(r, kind) == QStringLiteral("本日费用")) ++days;
  return days;
}

Database* Db(benchmark::State& state, Engine engine) {
  Database* db = his::bench::BenchScale() >= 1 ? his::bench::KeptScaledDemoDb(engine)
                                               : his::bench::ScaledDemoDb(engine, QStringLiteral("patient_query"));
  if (!db) state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
  return db;
}

void runList(benchmark::State& state, Engine engine, bool desk) {
  Database* db = Db(state, engine);
  if (!db) return;
  const auto month = Month(*db);
  const int rows = FloorList(*db, month);
  if (rows == 0 || DeskList(*db, month) != rows) {
    state.SkipWithError("the result window and the floor's select list different stays");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(desk ? DeskList(*db, month) : FloorList(*db, month));
  db->rollback();
  state.counters["stays"] = rows;
}

void runLedger(benchmark::State& state, Engine engine, bool desk) {
  Database* db = Db(state, engine);
  if (!db) return;
  const int days = FloorLedger(*db);
  if (days == 0 || DeskLedger(*db) < days) {
    state.SkipWithError("the ledger and the floor's select give different days");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(desk ? DeskLedger(*db) : FloorLedger(*db));
  db->rollback();
  state.counters["days"] = days;
  state.counters["lines"] = db->scalar("select count(*) from ZY_FYMX00 where ZYID00 = :z", {{":z", kBigStay}}).toInt();
}

void registerAll() {
  his::bench::RegisterFloorAndDeskOnEngines("patient_list_month", "floor_select", "query_patients", runList);
  his::bench::RegisterFloorAndDeskOnEngines("charge_ledger_20000", "floor_group", "print_yyfymxz", runLedger);
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
