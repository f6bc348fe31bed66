// What a stored procedure's one savepoint costs on PostgreSQL: a procedure of
// 2,000 insert statements beside the same 2,000 statements sent plainly (no
// savepoint at all), and beside the same statements run one by one as a form
// runs them (each in a savepoint of its own, so that a failed one undoes only
// itself). Each iteration ends in a rollback, so the table stays empty.
// Needs HIS_TEST_PG ("host=/run/his-pg port=5432 user=postgres").
#include <QCoreApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

#include "core/db/database.h"
#include "core/db/stored_proc.h"

namespace {

using his::Database;
using his::Engine;

constexpr int kStatements = 2000;
const char kInsert[] = "insert into T_BENCH_ROW (ID, TXT) values (:lvID0000, :lvTXT000)";

QString pgServer() { return QString::fromLocal8Bit(qgetenv("HIS_TEST_PG")).trimmed(); }

QString pgPart(const QString& key, const QString& fallback) {
  for (const QString& part : pgServer().split(' ', Qt::SkipEmptyParts))
    if (part.startsWith(key + "=")) return part.mid(key.size() + 1);
  return fallback;
}

QString pgWithDb(const QString& dbname) {
  QStringList parts;
  for (const QString& part : pgServer().split(' ', Qt::SkipEmptyParts))
    if (!part.startsWith("dbname=") && !part.startsWith("user=")) parts << part;
  parts << "dbname=" + dbname;
  return parts.join(' ');
}

his::Binds rowBinds(int i) { return {{":lvID0000", i}, {":lvTXT000", QString("row %1").arg(i)}}; }

Database* pgDb() {
  static std::unique_ptr<Database> db;
  static std::unique_ptr<Database> admin;
  static QString name;
  if (!db) {
    name = QString("his_savepoint_bench_%1").arg(QCoreApplication::applicationPid());
    admin = std::make_unique<Database>("bench_pg_admin");
    his::ConnectionSettings a;
    a.engine = Engine::PostgreSQL;
    a.server = pgWithDb("postgres");
    a.user = pgPart("user", "postgres");
    a.explicitTransactions = false;
    admin->connect(a);
    admin->exec("drop database if exists " + name);
    admin->exec("create database " + name);
    db = std::make_unique<Database>("bench_pg");
    his::ConnectionSettings s = a;
    s.server = pgWithDb(name);
    s.explicitTransactions = true;
    db->connect(s);
    db->exec("create table T_BENCH_ROW (ID integer primary key, TXT varchar(40))");
    db->commit();
    his::procs::registerProcedure({"SP_BENCH_INSERT_ROWS", [](his::ProcCall& c) {
                                     for (int i = 0; i < kStatements; ++i) c.db().exec(kInsert, rowBinds(i));
                                   }});
    std::atexit([] {
      db->disconnect();
      try {
        admin->exec("drop database if exists " + name + " with (force)");
      } catch (...) {
      }
      admin->disconnect();
    });
  }
  return db.get();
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
  for (auto _ : state) {
    db->scalar("select 1");  // the caller's transaction is open, as a form's would be
    his::StoredProc sp(*db, "SP_BENCH_INSERT_ROWS");
    sp.exec();
    db->rollback();
  }
  state.counters["statements"] = kStatements;
}

// The statements run by a form one by one: a savepoint around each.
void FormStatements(benchmark::State& state) {
  Database* db = pgDb();
  for (auto _ : state) {
    for (int i = 0; i < kStatements; ++i) db->exec(kInsert, rowBinds(i));
    db->rollback();
  }
  state.counters["statements"] = kStatements;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (pgServer().isEmpty()) {
    fprintf(stderr, "HIS_TEST_PG names no PostgreSQL server\n");
    return 1;
  }
  benchmark::RegisterBenchmark("savepoint/postgresql/plain_2000_statements", PlainStatements)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("savepoint/postgresql/procedure_of_2000_statements", ProcedureCall)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("savepoint/postgresql/form_2000_statements", FormStatements)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
