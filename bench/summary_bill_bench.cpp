// How long the summary bill of one of the demo's 20,000-line stays takes to
// PDF, every bill ticked, bill family "YN" (selects, layout, filling and
// painting), against its grouped line select plus a bare QPainter loop on
// QPdfWriter drawing the same texts at the same places, in the same run.
// The summary bill should stay under twice that. The big stays carry 20,000
// lines at every scale (HIS_BENCH_SCALE, 1 for the full year). SQLite
// always; PostgreSQL as well when HIS_TEST_PG names a server.
#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>

#include "bench/bare_painter.h"
#include "bench/print_bench_support.h"
#include "bench/scaled_demo.h"
#include "daily_bills/summary_bill_service.h"
#include "printing/page_painter.h"

namespace {

using his::Database;
using his::Engine;
using namespace his::daily_bills;

// The first of the demo's 20,000-line stays and its bills, all of them
// ticked. Not simply the stay with the most lines: other benchmarks leave
// bigger one-item stays of their own in the kept demo.
struct BigStay {
  qint64 stay = 0;
  std::vector<OfferedBill> bills;
  QString from, to;
};

BigStay bigStayOf(Database& db) {
  static std::map<int, BigStay> found;
  const int key = static_cast<int>(db.engine());
  if (auto it = found.find(key); it != found.end()) return it->second;
  BigStay b;
  b.stay = db.scalar("select ZYID00 from ZY_FYMX00 group by ZYID00 having count(*) = :n order by ZYID00 limit 1",
                     {{":n", his::bench::BenchScaleOptions().bigStayLines}})
               .toLongLong();
  QSqlQuery q = db.select("select QDH000, ZYH000 from VW_ZY_RQD000 where ZYID00 = :z order by QDH000", {{":z", b.stay}});
  while (q.next()) b.bills.push_back({q.value(0).toString(), q.value(1).toString().trimmed()});
  q.finish();
  if (!b.bills.empty()) {
    b.from = b.bills.front().listNo;
    b.to = QDate::fromString(b.bills.back().listNo, "yyyyMMdd").addDays(1).toString("yyyyMMdd");
  }
  found[key] = b;
  return b;
}

SummaryRequest requestOf(const BigStay& b) {
  SummaryRequest r;
  r.stayId = b.stay;
  r.dateFrom = b.from;
  r.dateTo = b.to;
  return r;
}

BillPrintSettings yn() {
  BillPrintSettings s;
  s.layoutFamily = "YN";
  s.pageOrientation = "0";
  s.hospitalShortName = "示范医院";
  s.operatorName = "李收费";
  return s;
}

QTemporaryDir& programFolder() { return his::bench::ProgramFolderWithLayouts(); }

// The database, the big stay and every one of its bills ticked; no
// database: the benchmark is skipped.
struct Run {
  Database* db = nullptr;
  BigStay stay;
  SummarySelection all;
};
std::optional<Run> prepare(benchmark::State& state, Engine engine) {
  Run run;
  run.db = his::bench::KeptDemoOrSkip(state, engine);
  if (!run.db) return std::nullopt;
  programFolder();
  run.stay = bigStayOf(*run.db);
  run.all = BuildSummarySelection(run.stay.bills, std::vector<bool>(run.stay.bills.size(), true));
  return run;
}

void summaryToPdf(benchmark::State& state, Engine engine) {
  const std::optional<Run> run = prepare(state, engine);
  if (!run) return;
  Database* db = run->db;
  const BigStay& b = run->stay;
  const SummarySelection& all = run->all;
  QTemporaryDir& dir = programFolder();
  int pages = 0;
  for (auto _ : state) {
    const FilledBill bill = FillSummaryBill(*db, yn(), requestOf(b), all, {});
    const his::printing::PreparedReport r = bill.form->Prepare(bill.page);
    pages = int(r.pages.size());
    his::printing::WritePdf(r, dir.filePath("summary.pdf"));
  }
  state.counters["pages"] = pages;
  state.counters["bills"] = double(b.bills.size());
}

// The grouped select of the same lines, read whole, then the texts of the
// prepared summary drawn one by one.
void selectAndBarePainter(benchmark::State& state, Engine engine) {
  const std::optional<Run> run = prepare(state, engine);
  if (!run) return;
  Database* db = run->db;
  const BigStay& b = run->stay;
  const SummarySelection& all = run->all;
  QTemporaryDir& dir = programFolder();
  const FilledBill bill = FillSummaryBill(*db, yn(), requestOf(b), all, {});
  const his::printing::PreparedReport r = bill.form->Prepare(bill.page);
  const his::Binds binds{{":z", b.stay}, {":f", b.from}, {":t", b.to}};
  int rows = 0;
  for (auto _ : state) {
    QSqlQuery q = db->select(
        "select GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, sum(XMSL00), sum(HJJE00), ZFBL00 from VW_ZY_RQDMX1 "
        "where ZYID00 = :z and QDH000 >= :f and QDH000 < :t "
        "group by GJBM00, XMMC00, XMGG00, XMDW00, XMDJ00, ZFBL00 order by GJBM00, XMMC00",
        binds);
    rows = his::bench::ReadEveryCell(q);
    q.finish();
    his::bench::PaintBare(r, dir.filePath("bare.pdf"));
  }
  state.counters["rows"] = rows;
  state.counters["pages"] = double(r.pages.size());
}

void registerAll() {
  for (auto [name, engine] : {std::pair<const char*, Engine>{"sqlite", Engine::SQLite}, {"pg", Engine::PostgreSQL}}) {
    const std::string e = std::string("summary_bill/") + name;
    benchmark::RegisterBenchmark((e + "/yn_to_pdf").c_str(), [engine](benchmark::State& s) { summaryToPdf(s, engine); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark((e + "/select_and_bare_painter").c_str(),
                                 [engine](benchmark::State& s) { selectAndBarePainter(s, engine); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunPrintBenchmarks(argc, argv, registerAll); }
