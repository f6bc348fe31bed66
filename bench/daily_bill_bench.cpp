// How fast the daily bill's views answer on the demo hospital at scale (run
// with HIS_BENCH_SCALE=1: 30,000 stays and 10 million charge lines, loaded
// once and kept for later runs): one ward's bill list for a day (VW_ZY_RQD000) and one bill's lines
// (VW_ZY_RQDMX0, the day's largest bill and an ordinary one of the ward),
// each beside a select written by hand on the base tables for the same rows
// in the same run. The views should stay under twice the hand-written
// select. Each benchmark checks that both give the same rows and amounts.
// SQLite always; PostgreSQL as well when HIS_TEST_PG names a server.
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <map>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "core/db/money.h"
#include "schema/schema.h"

namespace {

using his::Database;
using his::Engine;
using his::Money;

// A ward of the demo and a day on which its stays in hospital are charged.
constexpr int kWard = 301;
const char* const kDay = "20261210";

const char* const kListView =
    "select QDH000, ZYID00, ZYH000, QDHZYH, XM0000, RYCWH0, HJJE00, ZFJE00, JZJE00, GFJE00, CZSJ00, JZDH00"
    "  from VW_ZY_RQD000 where RYBQ00 = :w and QDH000 = :d order by RYCWH0, ZYID00";
const char* const kListBase =
    "select B.CZRQ00, S.ZYID00, S.ZYH000, B.CZRQ00 || '_' || S.ZYH000, S.XM0000, S.RYCWH0,"
    "       sum(B.HJJE00), sum(B.ZFJE00), sum(B.JZJE00), sum(B.GFJE00), max(B.CZSJ00),"
    "       case when min(A.JZDH00) = 0 then 0 else max(A.JZDH00) end"
    "  from ZY_BRXXB0 S join ZY_BRFY00 A on A.ZYID00 = S.ZYID00 join ZY_FYMX00 B on B.DJH000 = A.DJH000"
    " where S.DQBQ00 = :w and B.CZRQ00 = :d"
    " group by B.CZRQ00, S.ZYID00, S.ZYH000, S.XM0000, S.RYCWH0 order by S.RYCWH0, S.ZYID00";
const char* const kLinesView =
    "select MXID00, QDH000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, ZFJE00, ZFBL00, FPXMMC, BH0000"
    "  from VW_ZY_RQDMX0 where ZYID00 = :z and QDH000 = :d order by BH0000, MXID00";
const char* const kLinesBase =
    "select B.MXID00, B.CZRQ00, B.XMBH00, B.XMMC00, B.XMGG00, B.XMDW00, B.XMDJ00, B.XMSL00, B.HJJE00, B.ZFJE00,"
    "       B.ZFBL00, F.XMMC00, F.BH0000"
    "  from ZY_FYMX00 B left join BM_YYSFXM D on D.SFXMID = B.XMBH00 and NVL(B.SFYP00, 'N') <> 'Y'"
    "  left join BM_FPXM00 F on F.FPXMID = D.ZYFPID"
    " where B.ZYID00 = :z and B.CZRQ00 = :d order by F.BH0000, B.MXID00";

// What a read gave: rows and the sum of one amount column, for comparing.
struct Read {
  int rows = 0;
  Money amount;
};

Read readAll(Database& db, const char* sql, const his::Binds& binds, int amountColumn) {
  Read r;
  QSqlQuery q = db.select(QString::fromLatin1(sql), binds);
  const int columns = q.record().count();
  while (q.next()) {
    for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(q.value(c));
    r.amount += Money::fromVariant(q.value(amountColumn));
    ++r.rows;
  }
  q.finish();
  return r;
}

Database* demoDb(Engine engine) { return his::bench::KeptScaledDemoDb(engine); }

// The stays whose bills the line benchmarks read: the day's largest bill of
// the ward, and the one in the middle of the ward's list (an ordinary one).
struct Bills {
  qint64 largest = 0;
  qint64 ordinary = 0;
};
Bills billsOf(Database& db) {
  static std::map<int, Bills> found;
  const int key = static_cast<int>(db.engine());
  if (auto it = found.find(key); it != found.end()) return it->second;
  Bills b;
  QSqlQuery q = db.select(
      "select A.ZYID00, count(*) from ZY_BRXXB0 S join ZY_BRFY00 A on A.ZYID00 = S.ZYID00"
      " join ZY_FYMX00 B on B.DJH000 = A.DJH000 where S.DQBQ00 = :w and B.CZRQ00 = :d"
      " group by A.ZYID00 order by count(*), A.ZYID00",
      {{":w", kWard}, {":d", kDay}});
  QList<qint64> stays;
  while (q.next()) stays << q.value(0).toLongLong();
  q.finish();
  if (!stays.isEmpty()) {
    b.largest = stays.last();
    b.ordinary = stays[stays.size() / 2];
  }
  found[key] = b;
  return b;
}

enum class Query { ListView, ListBase, LinesView, LinesBase };

void run(benchmark::State& state, Engine engine, Query query, bool largest) {
  Database* db = demoDb(engine);
  if (!db) {
    state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
    return;
  }
  const Bills bills = billsOf(*db);
  const qint64 stay = largest ? bills.largest : bills.ordinary;
  const bool list = query == Query::ListView || query == Query::ListBase;
  const his::Binds binds = list ? his::Binds{{":w", kWard}, {":d", kDay}} : his::Binds{{":z", stay}, {":d", kDay}};
  const char* sql = query == Query::ListView    ? kListView
                    : query == Query::ListBase  ? kListBase
                    : query == Query::LinesView ? kLinesView
                                                : kLinesBase;
  const int amountColumn = list ? 6 : 8;  // HJJE00
  // Both forms must give the same bills or lines before either is timed.
  const Read view = readAll(*db, list ? kListView : kLinesView, binds, amountColumn);
  const Read base = readAll(*db, list ? kListBase : kLinesBase, binds, amountColumn);
  if (view.rows != base.rows || view.amount != base.amount || view.rows == 0) {
    const std::string why = QString("the view gives %1 rows (%2), the base tables %3 rows (%4)")
                                .arg(view.rows)
                                .arg(view.amount.toString(2))
                                .arg(base.rows)
                                .arg(base.amount.toString(2))
                                .toStdString();
    state.SkipWithError(why.c_str());
    return;
  }
  Read r;
  for (auto _ : state) r = readAll(*db, sql, binds, amountColumn);
  state.counters["rows"] = r.rows;
}

void registerAll() {
  for (auto [engineName, engine] : {std::pair<const char*, Engine>{"sqlite", Engine::SQLite}, {"pg", Engine::PostgreSQL}}) {
    const std::string e = std::string("daily_bill/") + engineName;
    const auto add = [&](const std::string& name, Query q, bool largest) {
      benchmark::RegisterBenchmark((e + name).c_str(), [engine, q, largest](benchmark::State& st) {
        run(st, engine, q, largest);
      })->Unit(benchmark::kMillisecond);
    };
    add("/ward_list/base", Query::ListBase, false);
    add("/ward_list/view", Query::ListView, false);
    add("/largest_bill_lines/base", Query::LinesBase, true);
    add("/largest_bill_lines/view", Query::LinesView, true);
    add("/ordinary_bill_lines/base", Query::LinesBase, false);
    add("/ordinary_bill_lines/view", Query::LinesView, false);
  }
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
