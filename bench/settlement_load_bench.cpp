// Loading a stay of 20,000 lines into the settlement form, against its floor
// in the same run (the load should stay under twice the floor): what
// LoadJSPatient asks of the database up to the filled invoice-item summary
// (the pending reductions, the single-disease flag, the patient, the
// insurance category, the owner's totals, the stay's total and owner groups,
// the summary by invoice item) against one select summing the stay's lines by
// invoice item. Both must give the same item amounts before either is timed.
// Run on the demo hospital at scale (HIS_BENCH_SCALE=1 for the full year,
// kept between runs); SQLite always, PostgreSQL as well when HIS_TEST_PG
// names a server.
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <map>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "core/db/money.h"
#include "settlement/settle_form_service.h"
#include "settlement/settle_lookups.h"

namespace {

using his::Database;
using his::Engine;
using his::Money;
namespace st = his::settlement;

// The in-hospital stay with the most unsettled lines: one of the big ones.
st::ChargeScope bigStay(Database& db) {
  static std::map<int, st::ChargeScope> found;
  const int key = static_cast<int>(db.engine());
  if (auto it = found.find(key); it != found.end()) return it->second;
  st::ChargeScope s;
  QSqlQuery q = db.select(
      "select ZYID00, count(*) from ZY_FYMX00 where ZYID00 >= 2000000 and JZDH00 = 0 group by ZYID00 "
      "order by count(*) desc limit 1");
  if (q.next()) s.stay = q.value(0).toLongLong();
  q.finish();
  QSqlQuery r = db.select("select BRID00, ZYH000 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}});
  if (r.next()) {
    s.patient = r.value(0).toLongLong();
    s.inpatientNo = r.value(1).toString().trimmed();
  }
  r.finish();
  s.account = db.scalar("select max(JFLBID) from ZY_BRFY00 where ZYID00 = :z", {{":z", s.stay}}).toLongLong();
  found[key] = s;
  return s;
}

// The form's reads, in its order, up to the summary; the item amounts.
std::vector<st::ItemTotal> loadLikeTheForm(Database& db, const st::ChargeScope& s) {
  benchmark::DoNotOptimize(st::PendingReductionCount(db, s.stay));
  benchmark::DoNotOptimize(st::GetDBZInterfaceFlag(db, s.stay));
  const auto patient = st::ReadSettlePatient(db, s.patient);
  if (patient) benchmark::DoNotOptimize(st::ReadSettleCategory(db, patient->YBLB00, patient->FBBH00));
  const st::SettleTotals totals = st::SumUnsettledCharges(db, s);
  benchmark::DoNotOptimize(st::StayChargeTotal(db, s.stay));
  benchmark::DoNotOptimize(st::UnsettledOwnerGroups(db, s, true));
  return st::InvoiceItemSummary(db, s, totals.total);
}

const char* const kFloor =
    "select C.FPXMID, sum(A.HJJE00) from ZY_FYMX00 A join BM_YYSFXM B on A.XMBH00 = B.SFXMID"
    " join BM_FPXM00 C on B.ZYFPID = C.FPXMID where A.ZYID00 = :z and A.JZDH00 = 0"
    " group by C.FPXMID order by C.FPXMID";

std::vector<st::ItemTotal> floorSelect(Database& db, qint64 stay) {
  std::vector<st::ItemTotal> rows;
  QSqlQuery q = db.select(kFloor, {{":z", stay}});
  while (q.next()) rows.push_back({q.value(0).toLongLong(), {}, Money::fromVariant(q.value(1))});
  return rows;
}

void run(benchmark::State& state, Engine engine, bool form) {
  Database* db = his::bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const st::ChargeScope s = bigStay(*db);
  const int lines =
      db->scalar("select count(*) from ZY_FYMX00 where ZYID00 = :z and JZDH00 = 0", {{":z", s.stay}}).toInt();
  // The summary without its total row must be the floor's items.
  std::vector<st::ItemTotal> summary = loadLikeTheForm(*db, s);
  summary.erase(summary.begin());
  const std::vector<st::ItemTotal> base = floorSelect(*db, s.stay);
  bool same = summary.size() == base.size() && !base.empty();
  for (size_t i = 0; same && i < base.size(); ++i)
    same = summary[i].itemId == base[i].itemId && summary[i].amount == base[i].amount;
  if (!same) {
    state.SkipWithError("the form's summary and the floor's select give different items");
    return;
  }
  for (auto _ : state) {
    if (form) benchmark::DoNotOptimize(loadLikeTheForm(*db, s));
    else benchmark::DoNotOptimize(floorSelect(*db, s.stay));
  }
  db->rollback();
  state.counters["lines"] = lines;
}

void registerAll() { his::bench::RegisterFloorAndDeskOnEngines("settlement_load", "floor_select", "load_js_patient", run); }

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
