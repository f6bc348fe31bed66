#pragma once
// Throwaway databases for the benchmarks: a temporary SQLite file, or a
// database of its own on the PostgreSQL server that HIS_TEST_PG names
// ("host=/run/his-pg port=5432 user=postgres"). Everything made here is
// removed when the benchmark process ends.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/db/database.h"
#include "schema/schema.h"
#include "schema/seed/demo_scale.h"

namespace his::bench {

inline QString PgServer() { return QString::fromLocal8Bit(qgetenv("HIS_TEST_PG")).trimmed(); }

// One key of the server's connection text, or `fallback`.
inline QString PgPart(const QString& key, const QString& fallback) {
  for (const QString& part : PgServer().split(' ', Qt::SkipEmptyParts))
    if (part.startsWith(key + "=")) return part.mid(key.size() + 1);
  return fallback;
}

// The server's connection text aimed at another database.
inline QString PgWithDb(const QString& dbname) {
  QStringList parts;
  for (const QString& part : PgServer().split(' ', Qt::SkipEmptyParts))
    if (!part.startsWith("dbname=") && !part.startsWith("user=")) parts << part;
  parts << "dbname=" + dbname;
  return parts.join(' ');
}

namespace detail {
// A connection to the server's maintenance database, outside transactions, for
// creating and dropping databases.
inline ConnectionSettings PgAdminSettings() {
  ConnectionSettings a;
  a.engine = Engine::PostgreSQL;
  a.server = PgWithDb("postgres");
  a.user = PgPart("user", "postgres");
  a.explicitTransactions = false;
  return a;
}

struct Cleanup {
  std::vector<std::unique_ptr<Database>> open;  // disconnected before their databases go
  QStringList files;
  QStringList pgDatabases;
  ~Cleanup() { run(); }
  // Also callable before the application object goes, which the drivers need.
  void run() {
    for (auto& db : open) db->disconnect();
    open.clear();
    for (const QString& f : files) QFile::remove(f);
    files.clear();
    if (pgDatabases.isEmpty()) return;
    try {
      Database admin("bench_pg_cleanup");
      admin.connect(PgAdminSettings());
      for (const QString& name : pgDatabases) admin.exec("drop database if exists " + name + " with (force)");
      admin.disconnect();
    } catch (...) {
    }
    pgDatabases.clear();
  }
};
inline Cleanup& cleanup() {
  static Cleanup c;
  return c;
}
}  // namespace detail

// The settings of a new, empty database named `stem` plus the process id,
// removed at exit. PostgreSQL needs HIS_TEST_PG.
inline ConnectionSettings ThrowawayDatabase(Engine engine, const QString& stem) {
  const QString name = QString("%1_%2").arg(stem).arg(QCoreApplication::applicationPid());
  ConnectionSettings s;
  s.engine = engine;
  if (engine == Engine::SQLite) {
    s.server = QDir::temp().filePath(name + ".db");
    s.user = "km_Verdanto";
    QFile::remove(s.server);
    detail::cleanup().files << s.server;
    return s;
  }
  const ConnectionSettings a = detail::PgAdminSettings();
  Database admin("bench_pg_admin");
  admin.connect(a);
  admin.exec("drop database if exists " + name + " with (force)");
  admin.exec("create database " + name);
  admin.disconnect();
  detail::cleanup().pgDatabases << name;
  s.server = PgWithDb(name);
  s.user = a.user;
  s.explicitTransactions = true;
  return s;
}

// One connection per engine and stem for the whole process, on a throwaway
// database with the schema installed and `fill` run once; nullptr for
// PostgreSQL when no server is named.
inline Database* SharedBenchDb(Engine engine, const QString& stem, const std::function<void(Database&)>& fill) {
  static std::map<std::pair<int, QString>, Database*> made;
  const auto key = std::make_pair(static_cast<int>(engine), stem);
  if (auto it = made.find(key); it != made.end()) return it->second;
  if (engine == Engine::PostgreSQL && PgServer().isEmpty()) return nullptr;
  const ConnectionSettings s = ThrowawayDatabase(engine, stem);
  auto db = std::make_unique<Database>(QString("bench_%1_%2").arg(stem).arg(static_cast<int>(engine)));
  db->connect(s);
  schema::install(*db);
  fill(*db);
  db->commit();
  Database* raw = db.get();
  detail::cleanup().open.push_back(std::move(db));
  made[key] = raw;
  return raw;
}

// The scale of the demo hospital the benchmarks read: HIS_BENCH_SCALE, 1 when
// not set (about 30,000 stays, 1,500 in hospital, 10 million charge lines).
inline double BenchScale() {
  bool ok = false;
  const double s = qEnvironmentVariable("HIS_BENCH_SCALE").toDouble(&ok);
  return ok && s > 0 ? s : 1.0;
}

// The demo hospital at BenchScale() (schema, demo seed, the scaled data of
// `his_dbadmin setup-demo --scale`), one connection per engine for the whole
// process; nullptr for PostgreSQL when no server is named. Loading scale 1
// takes minutes, so the database is kept between runs (a SQLite file in the
// temporary folder, a database on the HIS_TEST_PG server, both named by the
// scale) and loaded again only when an earlier load did not finish.
inline Database* ScaleDemoDb(Engine engine) {
  static std::map<int, Database*> made;
  if (auto it = made.find(static_cast<int>(engine)); it != made.end()) return it->second;
  if (engine == Engine::PostgreSQL && PgServer().isEmpty()) return nullptr;
  const double scale = BenchScale();
  const QString name = QStringLiteral("his_bench_demo_s%1").arg(qRound64(scale * 10000));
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
    qint64 shown = 0;
    schema::LoadScaleData(*db, schema::ScaleOptions{scale}, [&](const QString&, qint64 done, qint64 total) {
      if (done - shown < total / 20 && done < total) return;
      shown = done;
      err << "  " << done << " / " << total << " rows\n";
      err.flush();
    });
    if (engine == Engine::PostgreSQL) db->exec("analyze");
    db->exec("create table BENCH_DEMO_LOADED (SCALE numeric(12, 4))");
    db->exec("insert into BENCH_DEMO_LOADED (SCALE) values (:s)", {{":s", scale}});
    db->commit();
  }
  Database* raw = db.get();
  detail::cleanup().open.push_back(std::move(db));
  made[static_cast<int>(engine)] = raw;
  return raw;
}

// The main of a benchmark program on the databases above: Qt's application
// object and the stored procedures in place, then the benchmarks `add`
// registers, run as the command line asks.
inline int RunBenchmarks(int argc, char** argv, const std::function<void()>& add) {
  QCoreApplication app(argc, argv);
  schema::registerProcedures();
  add();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace his::bench
