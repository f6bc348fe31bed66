// How long 住院病人费用汇总查询 takes to load one of the demo's 20,000-line
// stays (its totals by invoice item and by day and the rows of both trees,
// the whole stay) and 医保病人汇总清单打印 takes to export that stay's charge
// list, each against hand-written SQL of the same sums (and, for the export,
// writing the same lines), in the same run. Each should stay under twice its
// reference. The big stays carry 20,000 lines at every scale
// (HIS_BENCH_SCALE, 1 for the full year). SQLite always; PostgreSQL as well
// when HIS_TEST_PG names a server.
#include <QDateTime>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

#include "bench/print_bench_support.h"
#include "bench/scaled_demo.h"
#include "daily_bills/charge_summary_form.h"
#include "daily_bills/insured_summary_form.h"

namespace {

using his::Database;
using his::Engine;
using namespace his::daily_bills;

// The first of the demo's 20,000-line stays.
qint64 bigStayOf(Database& db) {
  static std::map<int, qint64> found;
  const int key = static_cast<int>(db.engine());
  if (auto it = found.find(key); it != found.end()) return it->second;
  const qint64 stay = db.scalar("select ZYID00 from ZY_FYMX00 group by ZYID00 having count(*) = :n order by ZYID00 limit 1",
                                {{":n", his::bench::BenchScaleOptions().bigStayLines}})
                          .toLongLong();
  found[key] = stay;
  return stay;
}

int readAll(Database& db, const QString& sql, qint64 stay) {
  QSqlQuery q = db.select(sql, {{":z", stay}});
  const int n = his::bench::ReadEveryCell(q);
  q.finish();
  return n;
}

void summaryLoad(benchmark::State& state, Engine engine) {
  Database* db = his::bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const qint64 stay = bigStayOf(*db);
  size_t rows = 0;
  for (auto _ : state) {
    const ChargePeriod whole;
    const ChargeTotals items = ItemTotals(*db, stay, whole);
    const ChargeTotals days = DayTotals(*db, stay, whole);
    rows = items.rows.size() + days.rows.size() + ItemDayAmounts(*db, stay, whole, false).size() +
           ItemDayAmounts(*db, stay, whole, true).size();
  }
  state.counters["rows"] = double(rows);
}

// The same four sums written by hand over the charge lines and the item
// catalogue, read whole.
void summarySql(benchmark::State& state, Engine engine) {
  Database* db = his::bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const qint64 stay = bigStayOf(*db);
  const QString from = "from ZY_BRFY00 A join ZY_FYMX00 B on B.DJH000 = A.DJH000 join BM_YYSFXM D on D.SFXMID = B.XMBH00 "
                       "and coalesce(B.SFYP00, 'N') <> 'Y' join BM_FPXM00 F on F.FPXMID = D.ZYFPID where A.ZYID00 = :z ";
  int rows = 0;
  for (auto _ : state) {
    rows = readAll(*db, "select F.FPXMID, F.XMMC00, sum(B.HJJE00), sum(B.ZFJE00) " + from +
                            "group by F.XMMC00, F.FPXMID order by F.FPXMID", stay) +
           readAll(*db, "select B.CZRQ00, sum(B.HJJE00), sum(B.ZFJE00) " + from + "group by B.CZRQ00 order by B.CZRQ00",
                   stay) +
           readAll(*db, "select min(CZRQ00), max(CZRQ00) from ZY_BRFY00 where ZYID00 = :z", stay) +
           readAll(*db, "select F.FPXMID, F.XMMC00, F.BH0000, B.CZRQ00, sum(B.HJJE00) " + from +
                            "group by F.XMMC00, F.FPXMID, F.BH0000, B.CZRQ00 order by F.FPXMID, B.CZRQ00", stay) +
           readAll(*db, "select F.FPXMID, F.XMMC00, F.BH0000, B.CZRQ00, sum(B.HJJE00) " + from +
                            "group by F.XMMC00, F.FPXMID, F.BH0000, B.CZRQ00 order by B.CZRQ00, F.FPXMID", stay);
  }
  state.counters["rows"] = rows;
}

void exportList(benchmark::State& state, Engine engine) {
  Database* db = his::bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const qint64 stay = bigStayOf(*db);
  QTemporaryDir dir;
  ChargeListExport s;
  s.exchangeDir = dir.path();
  s.now = QDateTime::currentDateTime();
  qint64 bytes = 0;
  for (auto _ : state) {
    const ExportOutcome out = ExportChargeList(*db, stay, s);
    if (!out.written) state.SkipWithError(out.text.toStdString().c_str());
    bytes = QFile(out.path).size();
  }
  state.counters["bytes"] = double(bytes);
}

// The grouped select over the base tables, its rows joined with "|" and
// written in one go.
void exportSql(benchmark::State& state, Engine engine) {
  Database* db = his::bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const qint64 stay = bigStayOf(*db);
  QTemporaryDir dir;
  qint64 bytes = 0;
  for (auto _ : state) {
    QSqlQuery q = db->select(
        "select B.XMBH00, F.BH0000, B.XMMC00, B.XMGG00, B.XMDW00, B.XMDJ00, P.BRZJBH, S.ZYH000, B.CZYXM0, B.CZRQ00, "
        "B.CZSJ00, Y.ZWXM00, sum(B.XMSL00), sum(B.HJJE00) from ZY_BRFY00 A join ZY_FYMX00 B on B.DJH000 = A.DJH000 "
        "join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00 left join BM_BRXXB0 P on P.BRID00 = S.BRID00 "
        "left join BM_YYSFXM D on D.SFXMID = B.XMBH00 and coalesce(B.SFYP00, 'N') <> 'Y' "
        "left join BM_FPXM00 F on F.FPXMID = D.ZYFPID join BM_YGBM00 Y on Y.YGBH00 = B.ZXYS00 where A.ZYID00 = :z "
        "group by F.BH0000, B.XMMC00, B.XMGG00, B.XMDW00, B.XMDJ00, B.XMBH00, P.BRZJBH, S.ZYH000, B.CZYXM0, B.CZRQ00, "
        "B.CZSJ00, B.ZXYS00, Y.ZWXM00 having sum(B.XMSL00) <> 0 order by sum(B.HJJE00)",
        {{":z", stay}});
    QByteArray data;
    while (q.next()) {
      QStringList fields;
      for (int i = 0; i < 14; ++i) fields << q.value(i).toString().trimmed();
      data += fields.join('|').toUtf8() + "|\r\n";
    }
    q.finish();
    QFile f(dir.filePath("list.txt"));
    f.open(QIODevice::WriteOnly);
    f.write(data);
    f.close();
    bytes = data.size();
  }
  state.counters["bytes"] = double(bytes);
}

void registerAll() {
  for (auto [name, engine] : {std::pair<const char*, Engine>{"sqlite", Engine::SQLite}, {"pg", Engine::PostgreSQL}}) {
    const std::string e = std::string("bill_queries/") + name;
    const std::pair<const char*, void (*)(benchmark::State&, Engine)> runs[] = {
        {"/summary_load", summaryLoad}, {"/summary_sql", summarySql}, {"/export", exportList}, {"/export_sql", exportSql}};
    for (const auto& [suffix, run] : runs)
      benchmark::RegisterBenchmark((e + suffix).c_str(), [engine, run](benchmark::State& s) { run(s, engine); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5);
  }
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunBenchmarks(argc, argv, registerAll); }
