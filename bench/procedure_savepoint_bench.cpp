// What a stored procedure's one savepoint costs on PostgreSQL: a procedure of
// 2,000 insert statements beside the same 2,000 statements sent plainly (no
// savepoint at all), and beside the same statements run one by one as a form
// runs them (each in a savepoint of its own, so that a failed one undoes only
// itself). Each iteration ends in a rollback, so the table stays empty.
// Each reports the round trips to the server it took.
// Needs HIS_TEST_PG ("host=/run/his-pg port=5432 user=postgres").
#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

#include "bench/bench_db.h"
#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "core/db/stored_proc.h"

namespace {

using his::Database;
using his::Engine;

constexpr int kStatements = 2000;
const char kInsert[] = "insert into T_BENCH_ROW (ID, TXT) values (:lvID0000, :lvTXT000)";

his::Binds rowBinds(int i) { return {{":lvID0000", i}, {":lvTXT000", QString("row %1").arg(i)}}; }

Database* pgDb() {
  static Database* db = nullptr;
  if (!db) {
    auto made = std::make_unique<Database>("bench_pg");
    made->connect(his::bench::ThrowawayDatabase(Engine::PostgreSQL, "his_savepoint_bench"));
    made->exec("create table T_BENCH_ROW (ID integer primary key, TXT varchar(40))");
    made->commit();
    his::procs::registerProcedure({"SP_BENCH_INSERT_ROWS", [](his::ProcCall& c) {
                                     for (int i = 0; i < kStatements; ++i) c.db().exec(kInsert, rowBinds(i));
                                   }});
    db = his::bench::KeepConnection(std::move(made));
  }
  return db;
}

// The statements sent as they are, bound the same way, in one transaction.
void PlainStatements(benchmark::State& state) {
  Database* db = pgDb();
  QSqlQuery control(db->qdb());
  for (auto _ : state) {
    control.exec("BEGIN");
    for (int i = 0; i < kStatements; ++i) {
      QSqlQuery q(db->qdb());
      q.prepare(kInsert);
      for (const auto& [name, value] : rowBinds(i)) q.bindValue(name, value);
      if (!q.exec()) state.SkipWithError("insert failed");
    }
    control.exec("ROLLBACK");
  }
  state.counters["statements"] = kStatements;
}

// One procedure call holding the statements: one savepoint for the call.
void ProcedureCall(benchmark::State& state) {
  Database* db = pgDb();
  const quint64 before = db->roundTrips();
  for (auto _ : state) {
    db->scalar("select 1");  // the caller's transaction is open, as a form's would be
    his::StoredProc sp(*db, "SP_BENCH_INSERT_ROWS");
    sp.exec();
    db->rollback();
  }
  state.counters["statements"] = kStatements;
  state.counters["round_trips"] = double(db->roundTrips() - before) / double(state.iterations());
}

// The statements run by a form one by one: a savepoint around each.
void FormStatements(benchmark::State& state) {
  Database* db = pgDb();
  const quint64 before = db->roundTrips();
  for (auto _ : state) {
    for (int i = 0; i < kStatements; ++i) db->exec(kInsert, rowBinds(i));
    db->rollback();
  }
  state.counters["statements"] = kStatements;
  state.counters["round_trips"] = double(db->roundTrips() - before) / double(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  his::bench::BenchProcess process(argc, argv);
  if (his::bench::PgServer().isEmpty()) {
    fprintf(stderr, "HIS_TEST_PG names no PostgreSQL server\n");
    return 1;
  }
  benchmark::RegisterBenchmark("savepoint/postgresql/plain_2000_statements", PlainStatements)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("savepoint/postgresql/procedure_of_2000_statements", ProcedureCall)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("savepoint/postgresql/form_2000_statements", FormStatements)
      ->Unit(benchmark::kMillisecond);
  return his::bench::RunBenchmarks(argc, argv, nullptr);
}
