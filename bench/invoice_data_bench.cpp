// Building the whole invoice of the settled stay of 20,000 lines (the number
// line, deposit block, insurance cells, total, the 18 item slots, the second
// receipt and the listed sites' discount total), against its floor in the
// same run (the build should stay under twice the floor): one select summing
// the settlement's lines by invoice item. Both must give the same item
// amounts before either is timed. Run on a fresh demo hospital at scale
// (HIS_BENCH_SCALE, 0.1 unless set: its settled stay carries 20,000 lines at
// any scale); SQLite always, PostgreSQL as well when HIS_TEST_PG names a
// server.
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <map>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "core/db/money.h"
#include "printing/settlement_invoice_data.h"

namespace {

using his::Database;
using his::Engine;
using his::Money;
namespace pr = his::printing;

// The settlement with the most lines: the settled big stay.
qint64 bigSettlement(Database& db) {
  static std::map<int, qint64> found;
  const int key = static_cast<int>(db.engine());
  if (auto it = found.find(key); it != found.end()) return it->second;
  const qint64 s = db.scalar("select JZDH00 from ZY_JZB000 J where J.ZYID00 = 2000000").toLongLong();
  found[key] = s;
  return s;
}

const char* const kFloor =
    "select B.ZYFPID, sum(A.HJJE00) from ZY_FYMX00 A join BM_YYSFXM B on A.XMBH00 = B.SFXMID"
    " where A.JZDH00 = :s group by B.ZYFPID order by B.ZYFPID";

std::map<int, Money> floorSelect(Database& db, qint64 settlement) {
  std::map<int, Money> rows;
  QSqlQuery q = db.select(kFloor, {{":s", settlement}});
  while (q.next()) rows[q.value(0).toInt()] = Money::fromVariant(q.value(1));
  return rows;
}

const char* const kDiscount =
    "select abs(sum(A.HJJE00)) from ZY_FYMX00 A, ZY_BRFY00 B where A.DJH000 = B.DJH000 and B.JZDH00 = :s "
    "and A.JMBZ00 = '2'";

pr::SettlementInvoice buildInvoice(Database& db, qint64 settlement) {
  pr::InvoiceSettings settings;
  settings.today = QStringLiteral("20261215");
  pr::InvoiceBuild b = pr::BuildSettlementInvoice(db, settings, QStringLiteral("0000001"), settlement, 0);
  benchmark::DoNotOptimize(db.scalar(kDiscount, {{":s", settlement}}));
  return b.invoice.value_or(pr::SettlementInvoice{});
}

void run(benchmark::State& state, Engine engine, bool invoice) {
  // The full year is kept between runs; smaller scales load afresh.
  Database* db = his::bench::BenchScale() >= 1 ? his::bench::KeptScaledDemoDb(engine)
                                               : his::bench::ScaledDemoDb(engine, QStringLiteral("invoice_data"));
  if (!db) {
    state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
    return;
  }
  const qint64 s = bigSettlement(*db);
  const int lines = db->scalar("select count(*) from ZY_FYMX00 where JZDH00 = :s", {{":s", s}}).toInt();
  // The invoice's items and its second receipt must be the floor's classes.
  const pr::SettlementInvoice inv = buildInvoice(*db, s);
  const std::map<int, Money> base = floorSelect(*db, s);
  std::map<int, Money> built;
  for (const pr::InvoiceLine& l : inv.itemSlots) built[l.XMBH00.toInt()] = l.amount;
  if (inv.secondReceipt) built[13] = inv.secondReceipt->sum;
  if (built != base || base.empty()) {
    state.SkipWithError("the invoice and the floor's select give different items");
    return;
  }
  for (auto _ : state) {
    if (invoice) benchmark::DoNotOptimize(buildInvoice(*db, s));
    else benchmark::DoNotOptimize(floorSelect(*db, s));
  }
  db->rollback();
  state.counters["lines"] = lines;
}

void registerAll() { his::bench::RegisterFloorAndDeskOnEngines("invoice_data", "floor_select", "build_invoice", run); }

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
