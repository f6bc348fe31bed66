// How fast workstations draw receipt numbers from one cashier's range, and
// whether the sequence stays whole while they do: on PostgreSQL 8 connections
// each draw 1,000 numbers, each draw its own transaction, every tenth rolled
// back. The run checks that the committed serials hold no duplicate and no
// gap, and reports draws per second beside a floor: the same connections
// running a bare "update BM_PJLYQK ... returning" the same way, and that
// update once more kept prepared, without a savepoint of its own (what the
// draw itself saves on PostgreSQL). SQLite, with one connection per file, is
// reported too.
//   HIS_TEST_PG="host=... port=... user=postgres" build/bench/bench_receipt_draw_bench
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>
#include <set>
#include <thread>

#include "bench/bench_db.h"
#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "schema/procedures/cashier/receipt_stock.h"
#include "schema/schema.h"

namespace {

using his::ConnectionSettings;
using his::Database;
using his::Engine;

constexpr int kHolder = 1001;
constexpr int kKind = 8;
constexpr qint64 kRange = 77;

// A fresh database with the schema and one long range in use.
ConnectionSettings prepare(Engine engine) {
  const ConnectionSettings s = his::bench::ThrowawayDatabase(engine, "his_draw_bench");
  Database db("bench_setup");
  db.connect(s);
  his::schema::install(db);
  db.exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, BMBH00) values (:n, '1001', '王收费', 101)", {{":n", kHolder}});
  db.exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000) "
          "values (:id, :k, :h, ' ', '00000001', '99999999', '00000001', 'Y', '20261214', 0)",
          {{":id", kRange}, {":k", kKind}, {":h", kHolder}});
  db.commit();
  db.disconnect();
  return s;
}

void resetRange(const ConnectionSettings& s) {
  Database db("bench_reset");
  db.connect(s);
  db.exec("delete from ZY_PJSYQK");
  db.exec("update BM_PJLYQK set PJDQH0 = '00000001' where PJLYID = :id", {{":id", kRange}});
  db.commit();
  db.disconnect();
}

// Runs `perDraw` `draws` times on each of `workstations` connections, each
// call its own transaction, every tenth rolled back. Returns the seconds taken.
template <typename Step>
double runWorkstations(const ConnectionSettings& s, int workstations, int draws, Step perDraw,
                       std::vector<QStringList>* committed) {
  committed->assign(workstations, {});
  QElapsedTimer clock;
  clock.start();
  std::vector<std::thread> threads;
  for (int w = 0; w < workstations; ++w) {
    threads.emplace_back([&, w] {
      Database conn(QString("bench_ws_%1").arg(w));
      conn.connect(s);
      for (int n = 1; n <= draws; ++n) {
        const QString serial = perDraw(conn);
        if (n % 10 == 0) {
          conn.rollback();
        } else {
          conn.commit();
          (*committed)[w] << serial;
        }
      }
      conn.disconnect();
    });
  }
  for (auto& t : threads) t.join();
  return clock.nsecsElapsed() / 1e9;
}

// Duplicates and gaps among the committed serials (which must run from 1 up).
std::pair<int, int> checkSequence(const std::vector<QStringList>& committed) {
  std::set<qint64> seen;
  int duplicates = 0;
  for (const QStringList& list : committed)
    for (const QString& s : list)
      if (!seen.insert(s.toLongLong()).second) ++duplicates;
  // Distinct serials from 1 up with none missing: the largest equals the count.
  const int gaps = seen.empty() ? 0 : int(*seen.rbegin() - qint64(seen.size()));
  return {duplicates, gaps};
}

void drawBench(benchmark::State& state, Engine engine, int workstations) {
  if (engine == Engine::PostgreSQL && his::bench::PgServer().isEmpty()) {
    state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
    return;
  }
  his::schema::registerProcedures();
  const ConnectionSettings s = prepare(engine);
  const int draws = 1000;
  for (auto _ : state) {
    resetRange(s);
    std::vector<QStringList> committed;
    const double drawSeconds = runWorkstations(
        s, workstations, draws,
        [](Database& conn) {
          const auto p = his::schema::procedures::DrawPaper(conn, {kKind, kHolder, QString()});
          if (!p.ok()) throw his::DbError(p.refusal);
          return p.serial;
        },
        &committed);
    const auto [duplicates, gaps] = checkSequence(committed);
    resetRange(s);
    std::vector<QStringList> floorRows;
    const double floorSeconds = runWorkstations(
        s, workstations, draws,
        [](Database& conn) {
          QSqlQuery q = conn.select(
              "update BM_PJLYQK set PJDQH0 = lpad(cast(cast(PJDQH0 as bigint) + 1 as varchar(20)), 8, '0') "
              "where PJLYID = :id returning PJDQH0",
              {{":id", kRange}});
          QString v = q.next() ? q.value(0).toString() : QString();
          q.finish();
          return v;
        },
        &floorRows);
    // The floor again with what the draw saves on PostgreSQL: the transaction
    // opened by a sequence number (as the draw's paper id opens it) and the
    // update kept prepared on the connection, no savepoint of its own.
    resetRange(s);
    std::vector<QStringList> keptRows;
    const double keptSeconds = runWorkstations(
        s, workstations, draws,
        [](Database& conn) {
          conn.nextVal("SQ_ZY_PJSYQK_PJH000");
          thread_local std::unique_ptr<QSqlQuery> q;  // one workstation, one connection per thread
          if (!q || q->driver() != conn.qdb().driver()) {
            q = std::make_unique<QSqlQuery>(conn.qdb());
            q->prepare("update BM_PJLYQK set PJDQH0 = lpad(cast(cast(PJDQH0 as bigint) + 1 as varchar(20)), 8, '0') "
                       "where PJLYID = :id returning PJDQH0");
          }
          q->bindValue(":id", kRange);
          if (!q->exec()) throw his::DbError(q->lastError().text());
          QString v = q->next() ? q->value(0).toString() : QString();
          q->finish();
          return v;
        },
        &keptRows);
    const double total = double(workstations) * draws;
    state.counters["draws_per_s"] = total / drawSeconds;
    state.counters["floor_per_s"] = total / floorSeconds;
    state.counters["time_vs_floor"] = drawSeconds / floorSeconds;
    state.counters["kept_floor_per_s"] = total / keptSeconds;
    state.counters["time_vs_kept_floor"] = drawSeconds / keptSeconds;
    state.counters["duplicates"] = duplicates;
    state.counters["gaps"] = gaps;
    if (duplicates != 0 || gaps != 0) state.SkipWithError("the committed serials are not one whole sequence");
  }
}

}  // namespace

int main(int argc, char** argv) {
  his::bench::BenchProcess process(argc, argv);
  benchmark::RegisterBenchmark("receipt_draw/postgresql/8_workstations_x_1000",
                               [](benchmark::State& st) { drawBench(st, Engine::PostgreSQL, 8); })
      ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("receipt_draw/sqlite/1_workstation_x_1000",
                               [](benchmark::State& st) { drawBench(st, Engine::SQLite, 1); })
      ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
  return his::bench::RunBenchmarks(argc, argv, nullptr);
}
