// The reduction desk's look at a stay in hospital of 20,000 lines: the
// invoice-item summary, the lines put into the window's grid and the
// reducible total, against its floor in the same run (the desk should stay
// under twice the floor): the same three selects written by hand on the base
// tables, every cell read. Both must give the same summary, lines and total
// before either is timed. Run on the demo hospital at scale
// (HIS_BENCH_SCALE, 0.1 unless set; the big stays in hospital carry 20,000
// lines at any scale); SQLite always, PostgreSQL as well when HIS_TEST_PG
// names a server.
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <map>

#include "bench/scaled_demo.h"
#include "charges/stay_reductions_service.h"
#include "core/db/database.h"
#include "core/db/money.h"
#include "core/widgets/grid_model.h"

namespace {

using his::Database;
using his::Engine;
using his::Money;
namespace ch = his::charges;

// The last stay admitted is one of the big ones still in hospital.
qint64 bigStay(Database& db) {
  return db.scalar("select max(ZYID00) from ZY_BRXXB0 where BRZT00 in ('2', '3')").toLongLong();
}
qint64 patientOf(Database& db, qint64 stay) {
  return db.scalar("select BRID00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay}}).toLongLong();
}

const char* const kFloorSummary =
    "select c.FPXMID, c.BH0000, c.XMMC00, sum(a.HJJE00), sum(coalesce(a.JMJE00, 0)) from ZY_FYMX00 a "
    "join ZY_BRFY00 b on b.DJH000 = a.DJH000 join BM_YYSFXM s on s.SFXMID = a.XMBH00 "
    "join BM_FPXM00 c on c.FPXMID = s.ZYFPID where b.ZYID00 = :z and b.BRID00 = :b and a.JMBZ00 = '0' "
    "group by c.FPXMID, c.BH0000, c.XMMC00 "
    "union all select 0, '999', '项目总额减免费', coalesce(sum(a.HJJE00), 0), coalesce(sum(coalesce(a.JMJE00, 0)), 0) "
    "from ZY_FYMX00 a join ZY_BRFY00 b on b.DJH000 = a.DJH000 where b.ZYID00 = :z and b.BRID00 = :b "
    "and a.JMBZ00 = '1' and a.XMMC00 = '项目总额减免费' order by 2";
const char* const kFloorLines =
    "select a.MXID00, a.DJH000, a.CZRQ00, a.CZSJ00, a.XMBH00, a.XMMC00, a.HJJE00, a.ZFJE00, a.ZFBL00, a.JMBZ00, "
    "a.JMJE00, a.JMSHR0, a.JMYY00 from ZY_FYMX00 a join ZY_BRFY00 b on b.DJH000 = a.DJH000 "
    "where b.ZYID00 = :z and a.CXBZ00 = 'Z' order by a.XMMC00, a.MXID00";
const char* const kFloorTotal =
    "select sum(a.ZFJE00) from ZY_FYMX00 a join ZY_BRFY00 b on b.DJH000 = a.DJH000 where b.ZYID00 = :z";

struct Shown {
  std::map<QString, Money> summary;  // by invoice-item code
  int lines = 0;
  Money reducible;
  bool operator==(const Shown&) const = default;
};

Shown floorSelects(Database& db, qint64 stay, qint64 patient) {
  Shown s;
  QSqlQuery q = db.select(kFloorSummary, {{":z", stay}, {":b", patient}});
  while (q.next()) {
    for (int c = 0; c < 5; ++c) benchmark::DoNotOptimize(q.value(c));
    s.summary[q.value(1).toString().trimmed()] = Money::fromVariant(q.value(3));
  }
  QSqlQuery l = db.select(kFloorLines, {{":z", stay}});
  s.lines = his::bench::ReadEveryCell(l);
  s.reducible = Money::fromVariant(db.scalar(kFloorTotal, {{":z", stay}}));
  return s;
}

Shown desk(Database& db, qint64 stay, qint64 patient) {
  his::GridModel summary, lines;
  summary.setRows(ch::ReductionSummary(db, patient, stay));
  lines.setRows(ch::ReductionLines(db, stay, false, false));
  Shown s;
  const int code = summary.rows().fieldIndex("BH0000"), amount = summary.rows().fieldIndex("JE0000");
  for (int r = 0; r < summary.rows().rowCount(); ++r)
    s.summary[summary.rows().text(r, code).trimmed()] = summary.rows().money(r, amount).value_or(Money());
  s.lines = lines.rows().rowCount();
  s.reducible = ch::StayReducibleTotal(db, stay);
  return s;
}

void run(benchmark::State& state, Engine engine, bool atDesk) {
  Database* db = his::bench::BenchScale() >= 1 ? his::bench::KeptScaledDemoDb(engine)
                                               : his::bench::ScaledDemoDb(engine, QStringLiteral("stay_reductions"));
  if (!db) {
    state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
    return;
  }
  const qint64 stay = bigStay(*db), patient = patientOf(*db, stay);
  const Shown base = floorSelects(*db, stay, patient);
  if (base.lines < 20000 || desk(*db, stay, patient) != base) {
    state.SkipWithError("the desk and the floor's selects show different summaries, lines or totals");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(atDesk ? desk(*db, stay, patient) : floorSelects(*db, stay, patient));
  db->rollback();
  state.counters["lines"] = base.lines;
  state.counters["invoice_items"] = double(base.summary.size());
}

void registerAll() { his::bench::RegisterFloorAndDeskOnEngines("stay_reductions", "floor_selects", "query_stay", run); }

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
