// The hand-in registration on the demo hospital at scale: the busiest
// cashier's payments and papers not yet handed in, up to the end of their
// last day, registered by SP_ZY_JKB000_REG000 (slip drawn, kinds, lines and
// accounting lines written, rows marked), against the same grouping by hand
// in the same run: read the rows by way of payment, insert the hand-in and its
// lines, mark the rows taken, one transaction. Each run is rolled back, so
// the kept demo serves again. The registration should stay under twice the
// hand-written one. SQLite always; PostgreSQL as well when HIS_TEST_PG names
// a server.
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "core/db/stored_proc.h"
#include "schema/schema.h"

namespace {

using his::Database;
using his::Engine;

Database* sqliteDb() { return his::bench::KeptScaledDemoDb(Engine::SQLite); }
Database* pgDb() { return his::bench::KeptScaledDemoDb(Engine::PostgreSQL); }

struct Busiest {
  qint64 cashier = 0;
  QString key, day;
};

// The cashier with the most open payments, and operator 0's slip book.
Busiest busiest(Database& db) {
  Busiest b;
  QSqlQuery q = db.select("select JFCZY0, count(*) from ZY_BRJFB0 where JKBID0 = 0 group by JFCZY0 order by 2 desc");
  if (!q.next()) return b;
  b.cashier = q.value(0).toLongLong();
  q.finish();
  b.key = db.scalar("select ZWXM00 || '_' || XKH000 from BM_YGBM00 where YGBH00 = :c", {{":c", b.cashier}}).toString();
  b.day = db.scalar("select max(JFRQ00) from ZY_BRJFB0 where JFCZY0 = :c and JKBID0 = 0", {{":c", b.cashier}})
              .toString()
              .trimmed();
  if (db.scalar("select count(*) from BM_PJLYQK where PJLXBM = 6 and PJSYR0 = 0 and SYBZ00 = 'Y'").toInt() == 0)
    db.exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000) "
            "values (990066, 6, 0, ' ', '000001', '999999', '000001', 'Y', '20260101', 0)");
  db.commit();
  return b;
}

void registration(benchmark::State& state, Database* (*open)()) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  const Busiest b = busiest(*db);
  qint64 taken = 0;
  for (auto _ : state) {
    // The serial typed and the count read back are the desk's and the
    // report's, not the registration's: neither is timed.
    state.PauseTiming();
    const QString serial = his::callFunction(*db, "SF_ZY_GETPJXH", {0, 6}).toString().trimmed();
    state.ResumeTiming();
    his::StoredProc p(*db, "SP_ZY_JKB000_REG000");
    p.set("AS_JSRQ00", b.day).set("AS_JSSJ00", "23:59:59").set("AD_CZY000", 0).set("AS_CZYXM0", "系统管理员");
    p.set("AS_SFY000", b.key).set("AS_YJJXH0", serial).set("AS_COMMIT", "N");
    p.exec();
    if (!p.succeeded()) {
      state.SkipWithError(p.userMessage().toStdString().c_str());
      db->rollback();
      return;
    }
    state.PauseTiming();
    taken = db->scalar("select count(*) from ZY_BRJFB0 where JKBID0 = :jk", {{":jk", p.text("AS_JKDH00").toLongLong()}})
                .toLongLong();
    state.ResumeTiming();
    db->rollback();
  }
  state.counters["payments"] = double(taken);
}

void plain(benchmark::State& state, Database* (*open)()) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  const Busiest b = busiest(*db);
  const his::Binds open_{{":c", b.cashier}, {":d", b.day}, {":dt", b.day + "23:59:59"}};
  for (auto _ : state) {
    const qint64 jk = db->nextVal("SQ_BM_JKB000_JKDH00");
    QSqlQuery q = db->select("select ZFFS00, max(ZFFSMC), sum(JFJE00) from ZY_BRJFB0 where JKBID0 = 0 and JFCZY0 = :c "
                             "and JFRQ00 <= :d and JFRQ00 || JFSJ00 <= :dt group by ZFFS00",
                             open_);
    QList<QVariantList> lines;
    while (q.next()) lines << QVariantList{q.value(0), q.value(1), q.value(2)};
    q.finish();
    db->exec("insert into BM_JKB000 (JKDH00, JKRQ00, JKSJ00, SFY000, MZBZ00) values (:jk, :d, '23:59:59', :c, 1)",
             {{":jk", jk}, {":d", b.day}, {":c", b.cashier}});
    int order = 0;
    for (const QVariantList& l : lines)
      db->exec("insert into BM_JKMXB0 (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00) values (:jk, :o, :b, :n, :a)",
               {{":jk", jk}, {":o", ++order}, {":b", l[0].toString()}, {":n", l[1]}, {":a", l[2]}});
    his::Binds mark = open_;
    mark.emplace_back(":jk", jk);
    db->exec("update ZY_BRJFB0 set JKBID0 = :jk where JKBID0 = 0 and JFCZY0 = :c and JFRQ00 <= :d "
             "and JFRQ00 || JFSJ00 <= :dt",
             mark);
    db->exec("update ZY_PJSYQK set JKDID0 = :jk where JKDID0 = 0 and CZY000 = :c and DYRQ00 <= :d "
             "and DYRQ00 || DYSJ00 <= :dt",
             mark);
    db->rollback();
  }
}

void registerAll() {
  for (auto [engine, open] : {std::pair<const char*, Database* (*)()>{"sqlite", sqliteDb}, {"pg", pgDb}}) {
    benchmark::RegisterBenchmark((std::string("hand_in_registration/") + engine + "/plain_sql").c_str(),
                                 [open](benchmark::State& st) { plain(st, open); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("hand_in_registration/") + engine + "/busiest_cashier").c_str(),
                                 [open](benchmark::State& st) { registration(st, open); })
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
