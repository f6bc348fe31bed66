// A benchmark process removes what it made and ends cleanly: its throwaway
// SQLite file and PostgreSQL database go, and its connections close while the
// SQL drivers are still loaded.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cstdlib>

#include "bench/bench_db.h"

namespace his::bench {
namespace {

// What a benchmark's main() does with its databases, in a child process that
// ends the way main() ends: through exit, with every static going.
[[noreturn]] void RunLikeABenchmark(Engine engine, const QString& stem) {
  static int argc = 1;
  static char arg0[] = "bench_process_probe";
  static char* argv[] = {arg0, nullptr};
  {
    BenchProcess process(argc, argv);
    Database* shared = SharedBenchDb(engine, stem, [](Database& db) {
      db.exec("create table T_PROBE (ID integer)");
      db.exec("insert into T_PROBE (ID) values (1)");
    });
    if (!shared || shared->scalar("select count(*) from T_PROBE").toInt() != 1) std::_Exit(3);
    auto own = std::make_unique<Database>("bench_probe_own");
    own->connect(ThrowawayDatabase(engine, stem + "_own"));
    KeepConnection(std::move(own))->exec("create table T_OWN (ID integer)");
  }
  std::exit(0);
}

// The throwaway databases of a stem that are still there.
QStringList Leftovers(Engine engine, const QString& stem) {
  if (engine == Engine::SQLite)
    return QDir::temp().entryList({stem + "_*"}, QDir::Files);
  Database admin("bench_probe_admin");
  admin.connect(detail::PgAdminSettings());
  QSqlQuery q = admin.select("select datname from pg_database where datname like :p", {{":p", stem + "_%"}});
  QStringList names;
  while (q.next()) names << q.value(0).toString();
  q.finish();
  admin.disconnect();
  return names;
}

TEST(BenchProcess, EndsCleanlyAndLeavesNoThrowawayDatabase) {
  for (const Engine engine : {Engine::SQLite, Engine::PostgreSQL}) {
    SCOPED_TRACE(engineName(engine).toStdString());
    if (engine == Engine::PostgreSQL && PgServer().isEmpty()) continue;
    const QString stem = QStringLiteral("his_bench_probe_%1").arg(QRandomGenerator::global()->bounded(1000000));
    EXPECT_EXIT(RunLikeABenchmark(engine, stem), ::testing::ExitedWithCode(0), "");
    if (engine == Engine::PostgreSQL) {
      int argc = 1;
      char arg0[] = "bench_process_test";
      char* argv[] = {arg0, nullptr};
      BenchProcess process(argc, argv);
      EXPECT_EQ(Leftovers(engine, stem), QStringList());
    } else {
      EXPECT_EQ(Leftovers(engine, stem), QStringList());
    }
  }
}

}  // namespace
}  // namespace his::bench
