// The drill-down of the settled stay of 20,000 lines by its settlement: the
// per-day totals and the first day's lines put into the window's grids,
// against its floor in the same run (the drill-down should stay under twice
// the floor): the same two selects written by hand on the base tables, every
// cell read. Both must give the same days, amounts and lines before either
// is timed. Run on the demo hospital at scale (HIS_BENCH_SCALE, 0.1 unless
// set; the settled big stay carries 20,000 lines at any scale); SQLite
// always, PostgreSQL as well when HIS_TEST_PG names a server.
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <map>

#include "bench/scaled_demo.h"
#include "charges/charge_detail_service.h"
#include "core/db/database.h"
#include "core/db/money.h"
#include "core/widgets/grid_model.h"

namespace {

using his::Database;
using his::Engine;
using his::Money;
namespace ch = his::charges;

qint64 bigSettlement(Database& db) {
  return db.scalar("select JZDH00 from ZY_JZB000 J where J.ZYID00 = 2000000").toLongLong();
}

const char* const kFloorDays =
    "select m.CZRQ00, sum(m.HJJE00) from ZY_FYMX00 m join ZY_BRFY00 b on b.DJH000 = m.DJH000 "
    "where b.JZDH00 = :j group by m.CZRQ00 order by m.CZRQ00";
const char* const kFloorLines =
    "select m.DJH000, m.XMMC00, m.XMGG00, m.XMSL00, m.XMDJ00, m.HJJE00, m.CZRQ00, m.CZSJ00 "
    "from ZY_FYMX00 m join ZY_BRFY00 b on b.DJH000 = m.DJH000 where b.JZDH00 = :j and m.CZRQ00 = :d "
    "order by m.DJH000, m.MXID00";

struct Shown {
  std::map<QString, Money> days;
  int firstDayLines = 0;
  bool operator==(const Shown&) const = default;
};

Shown floorSelects(Database& db, qint64 settlement) {
  Shown s;
  QSqlQuery d = db.select(kFloorDays, {{":j", settlement}});
  QString first;
  while (d.next()) {
    if (first.isEmpty()) first = d.value(0).toString();
    s.days[d.value(0).toString()] = Money::fromVariant(d.value(1));
  }
  QSqlQuery l = db.select(kFloorLines, {{":j", settlement}, {":d", first}});
  s.firstDayLines = his::bench::ReadEveryCell(l);
  return s;
}

Shown drillDown(Database& db, qint64 settlement) {
  his::GridModel days, lines;
  days.setRows(ch::SettlementChargeDays(db, settlement, {}));
  const QString first = days.rows().rowCount() > 0 ? days.rows().text(0, days.rows().fieldIndex("CZRQ00")) : QString();
  lines.setRows(ch::SettlementChargeLines(db, settlement, {}, first));
  Shown s;
  const int day = days.rows().fieldIndex("CZRQ00"), amount = days.rows().fieldIndex("AMOUNT");
  for (int r = 0; r < days.rows().rowCount(); ++r)
    s.days[days.rows().text(r, day)] = days.rows().money(r, amount).value_or(Money());
  s.firstDayLines = lines.rows().rowCount();
  return s;
}

void run(benchmark::State& state, Engine engine, bool desk) {
  Database* db = his::bench::BenchScale() >= 1 ? his::bench::KeptScaledDemoDb(engine)
                                               : his::bench::ScaledDemoDb(engine, QStringLiteral("charge_detail"));
  if (!db) {
    state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
    return;
  }
  const qint64 s = bigSettlement(*db);
  const Shown base = floorSelects(*db, s);
  if (base.days.empty() || drillDown(*db, s) != base) {
    state.SkipWithError("the drill-down and the floor's selects show different days or lines");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(desk ? drillDown(*db, s) : floorSelects(*db, s));
  db->rollback();
  state.counters["days"] = double(base.days.size());
  state.counters["first_day_lines"] = base.firstDayLines;
  state.counters["lines"] = db->scalar("select count(*) from ZY_FYMX00 m join ZY_BRFY00 b on b.DJH000 = m.DJH000 "
                                       "where b.JZDH00 = :j",
                                       {{":j", s}})
                                .toInt();
}

void registerAll() { his::bench::RegisterFloorAndDeskOnEngines("charge_detail", "floor_selects", "show_by_jzdh", run); }

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
