#pragma once
// Throwaway databases for the benchmarks: a temporary SQLite file, or a
// database of its own on the PostgreSQL server that HIS_TEST_PG names
// ("host=/run/his-pg port=5432 user=postgres"). Everything made here is
// removed when the benchmark process ends.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/base/heap_settings.h"
#include "core/db/database.h"
#include "schema/schema.h"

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
    for (const QString& f : files)
      for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(f + suffix);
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

// The application object of a benchmark's main(). Everything made here (the
// connections, the throwaway files and databases) goes when this goes, while
// the SQL drivers are still there: after main() returns they are not, and a
// connection closed then ends the process with a crash before its database
// is removed.
//
//   int main(int argc, char** argv) {
//     his::bench::BenchProcess process(argc, argv);
//     ...
//   }
class BenchProcess {
 public:
  // The heap kept as the program keeps it, so that the desks run as there.
  BenchProcess(int& argc, char** argv) : app_(argc, argv) { KeepFreedHeap(); }
  ~BenchProcess() { detail::cleanup().run(); }
  BenchProcess(const BenchProcess&) = delete;
  BenchProcess& operator=(const BenchProcess&) = delete;

 private:
  QCoreApplication app_;
};

// A connection of the benchmark's own, closed before its database goes.
inline Database* KeepConnection(std::unique_ptr<Database> db) {
  Database* raw = db.get();
  detail::cleanup().open.push_back(std::move(db));
  return raw;
}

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
  Database* raw = KeepConnection(std::move(db));
  made[key] = raw;
  return raw;
}

}  // namespace his::bench
