#pragma once
// The demo hospital at scale for the benchmarks that measure the desks on a
// year of data: a throwaway database per engine holding the demo hospital and
// the scaled data (`his_dbadmin setup-demo --scale S` does the same to a real
// one). The scale comes from HIS_BENCH_SCALE (default 0.1: about 3,000 stays
// and a million charge lines; 1 is the full year), the big stays in hospital
// always carry 20,000 lines.
#include <QCoreApplication>
#include <QtGlobal>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "bench/bench_db.h"
#include "schema/schema.h"
#include "schema/seed/demo_scale.h"

namespace his::bench {

inline double BenchScale() {
  bool ok = false;
  const double s = qEnvironmentVariable("HIS_BENCH_SCALE").toDouble(&ok);
  return ok && s > 0 ? s : 0.1;
}

inline schema::ScaleOptions BenchScaleOptions() {
  schema::ScaleOptions o;
  o.scale = BenchScale();
  o.bigStayLines = 20000;
  return o;
}

// One scaled demo per engine and stem for the whole process; nullptr for
// PostgreSQL without a server. `extra` runs once after the load.
inline Database* ScaledDemoDb(Engine engine, const QString& stem, const std::function<void(Database&)>& extra = {}) {
  return SharedBenchDb(engine, stem, [engine, extra](Database& db) {
    std::fprintf(stderr, "loading the demo at scale %g on %s...\n", BenchScale(),
                 engine == Engine::SQLite ? "SQLite" : "PostgreSQL");
    schema::seedDemo(db);
    db.commit();
    schema::LoadScaleData(db, BenchScaleOptions());
    if (extra) extra(db);
    db.commit();
    db.exec("analyze");
    db.commit();
  });
}

// The database a benchmark runs on, or nullptr with the benchmark skipped.
inline Database* OpenOrSkip(benchmark::State& state, Database* (*open)()) {
  Database* db = open();
  if (!db) state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
  return db;
}

// main() of a benchmark of the desks: the procedures registered, then the
// benchmarks `registerAll` adds run as the command line selects.
inline int RunDeskBenchmarks(int argc, char** argv, void (*registerAll)()) {
  QCoreApplication app(argc, argv);
  schema::registerProcedures();
  registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  detail::cleanup().run();
  return 0;
}

}  // namespace his::bench
