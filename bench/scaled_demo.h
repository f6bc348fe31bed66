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
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
    schema::registerProcedures();  // the load hands in through the registration
    schema::seedDemo(db);
    db.commit();
    schema::LoadScaleData(db, BenchScaleOptions());
    if (extra) extra(db);
    db.commit();
    db.exec("analyze");
    db.commit();
  });
}

// The same demo for benchmarks that want the full year (HIS_BENCH_SCALE=1:
// 30,000 stays, 10 million lines), whose load takes half an hour: one
// connection per engine for the whole process, on a database kept between
// runs (a SQLite file in the temporary folder, a database on the HIS_TEST_PG
// server, both named by the scale and the version of the data) and loaded
// again only when an earlier load did not finish; nullptr for PostgreSQL
// without a server.
//
// The version goes up whenever the generated data changes, so that a kept
// demo of older data is never taken for the new one: 2, the cashiers' days
// handed in but the last; 3, four cashiers in a rota of shifts and no day
// after the data's last; 4, the deposits a settlement took carry its day,
// time and cashier as their take-back; 5, a twentieth of the discharges
// left owing; 6, the patients' work states and the stays' transfers,
// cancels, fee-category changes, kept beds, operations and diagnoses; 7,
// insured patients and their settlements split among the payers; 8, an
// insured stay carries the insurer's stay number; 11, the insurance account's
// part of a settlement is a payment of its own (the insurer link's), and a
// settlement names the cashier office that made it.
constexpr int kKeptDemoVersion = 11;
inline Database* KeptScaledDemoDb(Engine engine) {
  static std::map<int, Database*> made;
  if (auto it = made.find(static_cast<int>(engine)); it != made.end()) return it->second;
  if (engine == Engine::PostgreSQL && PgServer().isEmpty()) return nullptr;
  const double scale = BenchScale();
  const QString name = QStringLiteral("his_bench_demo_s%1_v%2").arg(qRound64(scale * 10000)).arg(kKeptDemoVersion);
  ConnectionSettings s;
  s.engine = engine;
  bool fresh = false;
  if (engine == Engine::SQLite) {
    s.server = QDir::temp().filePath(name + ".db");
    s.user = "km_Verdanto";
  } else {
    const ConnectionSettings a = detail::PgAdminSettings();
    Database admin("bench_pg_admin");
    admin.connect(a);
    fresh = admin.scalar("select count(*) from pg_database where datname = :n", {{":n", name}}).toInt() == 0;
    if (fresh) admin.exec("create database " + name);
    admin.disconnect();
    s.server = PgWithDb(name);
    s.user = a.user;
  }
  auto db = std::make_unique<Database>(QStringLiteral("bench_demo_%1").arg(static_cast<int>(engine)));
  db->connect(s);
  schema::install(*db);
  const auto loaded = [&] {
    return db->scalar("select count(*) from BENCH_DEMO_LOADED where SCALE = :s", {{":s", scale}}).toInt() > 0;
  };
  bool ready = false;
  try {
    ready = !fresh && loaded();
  } catch (const DbError&) {
    db->rollback();
  }
  if (!ready) {
    // A half-loaded database (an earlier run stopped) is started over.
    db->disconnect();
    if (engine == Engine::SQLite) {
      QFile::remove(s.server);
    } else {
      Database admin("bench_pg_admin");
      admin.connect(detail::PgAdminSettings());
      admin.exec("drop database if exists " + name + " with (force)");
      admin.exec("create database " + name);
      admin.disconnect();
    }
    db->connect(s);
    schema::install(*db);
    schema::registerProcedures();
    schema::seedDemo(*db);
    db->commit();
    QTextStream err(stderr);
    err << "loading the demo hospital at scale " << scale << " into " << name << " (kept for later runs)\n";
    err.flush();
    qint64 shown = 0, counting = 0;
    schema::LoadScaleData(*db, BenchScaleOptions(), [&](const QString& stage, qint64 done, qint64 total) {
      // The rows, then the hand-ins: each counted on its own.
      if (total != counting) counting = total, shown = 0;
      if (done - shown < total / 20 && done < total) return;
      shown = done;
      err << "  " << done << " / " << total << " " << stage << "\n";
      err.flush();
    });
    if (engine == Engine::PostgreSQL) db->exec("analyze");
    db->exec("create table BENCH_DEMO_LOADED (SCALE numeric(12, 4))");
    db->exec("insert into BENCH_DEMO_LOADED (SCALE) values (:s)", {{":s", scale}});
    db->commit();
  }
  Database* raw = KeepConnection(std::move(db));
  made[static_cast<int>(engine)] = raw;
  return raw;
}

// The database a benchmark runs on, or nullptr with the benchmark skipped.
inline Database* OpenOrSkip(benchmark::State& state, Database* (*open)()) {
  Database* db = open();
  if (!db) state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
  return db;
}

// A hand-written floor's read: every cell of every row as the trimmed text a
// grid would show. Gives the number of rows.
inline qint64 ReadEveryCellAsText(QSqlQuery& q) {
  const int columns = q.record().count();
  qint64 rows = 0;
  while (q.next()) {
    for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(q.value(c).toString().trimmed());
    ++rows;
  }
  return rows;
}

// The same read with the cells left as the driver gives them.
inline int ReadEveryCell(QSqlQuery& q) {
  const int columns = q.record().count();
  int rows = 0;
  while (q.next()) {
    for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(q.value(c));
    ++rows;
  }
  return rows;
}

// "<group>/<engine>/plain_sql" and "<group>/<engine>/<deskName>" on both
// engines, in milliseconds.
inline void RegisterFloorAndDesk(const std::string& group, void (*floor)(benchmark::State&, Database* (*)()),
                                 const std::string& deskName, void (*desk)(benchmark::State&, Database* (*)()),
                                 Database* (*sqlite)(), Database* (*pg)()) {
  for (auto [engine, open] : {std::pair<const char*, Database* (*)()>{"sqlite", sqlite}, {"pg", pg}}) {
    benchmark::RegisterBenchmark((group + "/" + engine + "/plain_sql").c_str(),
                                 [floor, open](benchmark::State& st) { floor(st, open); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((group + "/" + engine + "/" + deskName).c_str(),
                                 [desk, open](benchmark::State& st) { desk(st, open); })
        ->Unit(benchmark::kMillisecond);
  }
}

// "<group>/<engine>/<floorName>" (`run(state, engine, false)`, the plain-SQL
// floor) and "<group>/<engine>/<deskName>" (`run(state, engine, true)`, the
// system's own path) on both engines, in milliseconds; the caller may set
// more on what comes back.
inline std::vector<benchmark::internal::Benchmark*> RegisterFloorAndDeskOnEngines(
    const std::string& group, const std::string& floorName, const std::string& deskName,
    void (*run)(benchmark::State&, Engine, bool)) {
  std::vector<benchmark::internal::Benchmark*> added;
  for (auto [engineName, engine] : {std::pair<const char*, Engine>{"sqlite", Engine::SQLite}, {"pg", Engine::PostgreSQL}}) {
    const std::string e = group + "/" + engineName;
    for (const bool desk : {false, true})
      added.push_back(benchmark::RegisterBenchmark((e + "/" + (desk ? deskName : floorName)).c_str(),
                                                   [run, engine, desk](benchmark::State& st) { run(st, engine, desk); })
                          ->Unit(benchmark::kMillisecond));
  }
  return added;
}

// The kept demo of the engine, or nullptr with the benchmark skipped.
inline Database* KeptDemoOrSkip(benchmark::State& state, Engine engine) {
  Database* db = KeptScaledDemoDb(engine);
  if (!db) state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
  return db;
}

// The benchmarks `registerAll` adds (none: those registered already), run as
// the command line selects; what main() returns.
inline int RunBenchmarks(int argc, char** argv, void (*registerAll)()) {
  if (registerAll) registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// main() of a benchmark of the desks: the procedures registered, then the
// benchmarks `registerAll` adds run as the command line selects.
inline int RunDeskBenchmarks(int argc, char** argv, void (*registerAll)()) {
  BenchProcess process(argc, argv);
  schema::registerProcedures();
  return RunBenchmarks(argc, argv, registerAll);
}

}  // namespace his::bench
