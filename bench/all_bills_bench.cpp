// How long "全部打印" of the daily-bill query window takes for one ward's
// bills of a day on the demo hospital at scale (HIS_BENCH_SCALE=1: about 400
// bills), families "YN" and the default, to PDF (selects, restriction checks,
// per-bill texts, layout, filling and painting), against reading the same
// bills' lines by hand on the base tables plus a bare QPainter loop on
// QPdfWriter drawing the same texts, in the same run. Print-all should stay
// under twice that. SQLite always; PostgreSQL as well when HIS_TEST_PG names
// a server.
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>

#include "bench/bare_painter.h"
#include "bench/print_bench_support.h"
#include "bench/scaled_demo.h"
#include "daily_bills/all_bills_print.h"
#include "printing/page_painter.h"

namespace {

using his::Database;
using his::Engine;
using namespace his::daily_bills;

// The ward and day of the daily-bill view benchmark.
constexpr int kWard = 301;
const char* const kDay = "20261210";

QTemporaryDir& programFolder() { return his::bench::ProgramFolderWithLayouts(); }

// The query window's run over the ward's bills of the day.
AllBillsRequest requestOf(Database& db, const char* family) {
  BillQueryInput in;
  in.ward = db.scalar("select BMMC00 from BM_BMBM00 where BMBH00 = :w", {{":w", kWard}}).toString();
  in.fromDate = kDay;
  in.toDate = kDay;
  AllBillsRequest r;
  r.where = BuildBillQueryWhere(in);
  r.order = "2";
  QueryBillContext& c = r.context;
  c.settings.layoutFamily = family;
  c.settings.pageOrientation = "0";
  c.settings.hospitalName = "示范市人民医院";
  c.settings.hospitalShortName = "示范医院";
  c.settings.operatorName = "李收费";
  c.fromDate = kDay;
  c.toDate = kDay;
  c.fromTime = "00:00:00";
  c.toTime = "23:59:59";
  c.today = "2026-12-15";
  return r;
}

void allBillsToPdf(benchmark::State& state, Engine engine, const char* family) {
  Database* db = his::bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  QTemporaryDir& dir = programFolder();
  const AllBillsRequest r = requestOf(*db, family);
  int pages = 0, bills = 0;
  for (auto _ : state) {
    const AllBills all = FillAllBills(*db, r);
    const his::printing::PreparedReport report = all.bill.form->Prepare(all.bill.page);
    pages = int(report.pages.size());
    bills = all.bills;
    his::printing::WritePdf(report, dir.filePath("all.pdf"));
  }
  state.counters["pages"] = pages;
  state.counters["bills"] = bills;
}

// The lines of the same bills read on the base tables, then the texts of the
// prepared report drawn one by one.
void selectAndBarePainter(benchmark::State& state, Engine engine, const char* family) {
  Database* db = his::bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  QTemporaryDir& dir = programFolder();
  const AllBills all = FillAllBills(*db, requestOf(*db, family));
  const his::printing::PreparedReport report = all.bill.form->Prepare(all.bill.page);
  int rows = 0;
  for (auto _ : state) {
    QSqlQuery q = db->select(
        "select S.ZYID00, S.ZYH000, S.XM0000, S.RYCWH0, B.CZRQ00, B.XMMC00, B.XMGG00, B.XMDW00, B.XMDJ00, B.XMSL00, "
        "B.HJJE00, B.ZFJE00, B.ZFBL00 from ZY_BRXXB0 S join ZY_BRFY00 A on A.ZYID00 = S.ZYID00 "
        "join ZY_FYMX00 B on B.DJH000 = A.DJH000 where S.DQBQ00 = :w and B.CZRQ00 = :d "
        "order by S.RYCWH0, S.ZYID00, B.MXID00",
        {{":w", kWard}, {":d", kDay}});
    rows = his::bench::ReadEveryCell(q);
    q.finish();
    his::bench::PaintBare(report, dir.filePath("bare.pdf"));
  }
  state.counters["rows"] = rows;
  state.counters["pages"] = double(report.pages.size());
}

void registerAll() {
  for (auto [name, engine] : {std::pair<const char*, Engine>{"sqlite", Engine::SQLite}, {"pg", Engine::PostgreSQL}}) {
    for (const char* family : {"YN", "N"}) {
      const std::string e = std::string("all_bills/") + name + "/" + family;
      benchmark::RegisterBenchmark((e + "/to_pdf").c_str(),
                                   [engine, family](benchmark::State& s) { allBillsToPdf(s, engine, family); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3);
      benchmark::RegisterBenchmark((e + "/select_and_bare_painter").c_str(),
                                   [engine, family](benchmark::State& s) { selectAndBarePainter(s, engine, family); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  return his::bench::RunPrintBenchmarks(argc, argv, registerAll, his::bench::WithProcedures::Yes);
}
