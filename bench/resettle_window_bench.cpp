// Opening the re-settlement window on a settled stay of 20,000 lines, against
// its floor in the same run (the window should stay under twice the floor):
// what the load reads (the stay with its insurance and single-disease values,
// the four lists of reversed charges awaiting approval) and the lists read
// again after the cashier approves one charge line, against plain selects of
// the same rows, each read twice, the second time without the approved line.
// Both must give the same number of rows before either is timed.
// Run on the demo hospital at scale (HIS_BENCH_SCALE=1 for the full year,
// kept between runs: stay 2000000 is settled on one inpatient invoice with
// its 20,000 lines); SQLite always, PostgreSQL as well when HIS_TEST_PG names
// a server.
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "settlement/resettle_service.h"

namespace {

using his::Database;
using his::Engine;
namespace st = his::settlement;

constexpr qint64 kStay = 2000000;

struct Stay {
  qint64 patient = 0;
  qint64 settlement = 0;
};

Stay bigSettledStay(Database& db) {
  Stay s;
  s.patient = db.scalar("select BRID00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", kStay}}).toLongLong();
  s.settlement = db.scalar("select max(JZDH00) from ZY_JZB000 where ZYID00 = :z", {{":z", kStay}}).toLongLong();
  return s;
}

// The window's reads: the load's, then the refresh after one charge line is
// approved. The rows listed each time.
std::pair<int, int> openAndApprove(Database& db, const Stay& s) {
  benchmark::DoNotOptimize(st::ResettleStay(db, s.patient, kStay));
  st::RefundApprovals approvals(1001, false);
  his::PickRows charges;
  const auto lists = [&] {
    charges = st::InvoicedChargeLines(db, s.patient, kStay, approvals.excludedCharges());
    return st::ReversingPrescriptions(db, kStay, approvals.excludedPrescriptions()).size() +
           st::ReversingOrders(db, kStay, approvals.excludedOrders()).size() + charges.size() +
           st::WardDrugReturns(db, kStay, approvals.excludedDrugReturns()).size();
  };
  const int loaded = lists();
  if (charges.size() == 0 || approvals.ApproveCharge(db, charges.row(0)).refused()) return {loaded, -1};
  return {loaded, lists()};
}

const char* const kFloorStay = "select * from ZY_BRXXB0 where ZYID00 = :z";
const char* const kFloorPrescriptions =
    "select * from YF_ZYCF00 where ZYID00 = :z and BCCFH0 is not null and CFZT00 in ('0','5')";
const char* const kFloorOrders = "select * from YJ_YW0000 where ZYID00 = :z and CXDJH0 is not null and SFDJH0 = 0";
const char* const kFloorCharges =
    "select A.CZYXM0, A.JZDH00, A.YBDJH0, A.XM0000, A.JFLBID, A.CZRQ00, A.CZSJ00, B.MXID00, B.DJH000, B.ZYID00,"
    " B.BRID00, B.ZYH000, B.XMBH00, B.XMMC00, B.XMGG00, B.XMDW00, B.XMDJ00, B.XMSL00, B.HJJE00, B.SFYDJ0, B.CXBZ00,"
    " B.JMBZ00 from ZY_FYMX00 B join ZY_BRFY00 A on A.DJH000 = B.DJH000"
    " where B.ZYID00 = :z and B.SFYDJ0 = '1' and B.CXBZ00 = 'Z' and A.JZDH00 <> 0 and B.MXID00 <> :approved";
const char* const kFloorReturns =
    "select * from YF_YZYPSQ where ZYID00 = :z and CXPCID is not null and QLZT00 in ('0','5')";

int floorRead(Database& db, const char* sql, his::Binds binds) {
  QSqlQuery q = db.select(QString::fromLatin1(sql), binds);
  return his::bench::ReadEveryCell(q);
}

std::pair<int, int> floorSelects(Database& db, qint64 approved) {
  const his::Binds z{{":z", kStay}};
  const auto lists = [&](qint64 without) {
    return floorRead(db, kFloorPrescriptions, z) + floorRead(db, kFloorOrders, z) +
           floorRead(db, kFloorCharges, {{":z", kStay}, {":approved", without}}) + floorRead(db, kFloorReturns, z);
  };
  floorRead(db, kFloorStay, z);
  const int loaded = lists(0);
  return {loaded, lists(approved)};
}

void run(benchmark::State& state, Engine engine, bool desk) {
  Database* db = his::bench::BenchScale() >= 1 ? his::bench::KeptScaledDemoDb(engine)
                                               : his::bench::ScaledDemoDb(engine, QStringLiteral("resettle_window"));
  if (!db) return state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
  const Stay s = bigSettledStay(*db);
  const qint64 first =
      st::InvoicedChargeLines(*db, s.patient, kStay).value(0, "MXID00").toLongLong();
  const std::pair<int, int> window = openAndApprove(*db, s);
  const std::pair<int, int> base = floorSelects(*db, first);
  if (window.first == 0 || window != base) {
    db->rollback();
    return state.SkipWithError("the window and the floor's selects list different rows");
  }
  for (auto _ : state) benchmark::DoNotOptimize(desk ? openAndApprove(*db, s) : floorSelects(*db, first));
  db->rollback();
  state.counters["rows"] = window.first;
}

void registerAll() { his::bench::RegisterFloorAndDeskOnEngines("resettle_window", "plain_selects", "load_and_refresh", run); }

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
