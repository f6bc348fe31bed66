// A single-disease split of a big stay's unsettled charges (20,000 lines):
// SP_ZY_DBZCF0 splitting them into the disease's document and the rest, and
// the disease part's request batch (SP_ZY_YBJK00_FJ0000), against its floor
// in the same run: plain SQL copying the stay's lines into two shadow
// documents. The split should stay under twice the floor. The disease is
// given half of the stay's items for the run; every iteration's work is
// rolled back, so the kept demo is left as it was. SQLite always, PostgreSQL
// as well when HIS_TEST_PG names a server; HIS_BENCH_SCALE picks the demo's
// scale (the big stays carry 20,000 lines at every scale).
#include <QSqlQuery>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <map>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "core/db/stored_proc.h"

namespace {

using his::Database;
using his::Engine;

const QString kCode = QStringLiteral("BENCH-DBZ");

struct BigStay {
  qint64 stay = 0;
  int lines = 0;
  QStringList diseaseItems;  // the items the disease's quota pays for
};

BigStay bigStay(Database& db) {
  static std::map<int, BigStay> found;
  const int key = static_cast<int>(db.engine());
  if (auto it = found.find(key); it != found.end()) return it->second;
  BigStay s;
  QSqlQuery q = db.select(
      "select ZYID00, count(*) from ZY_FYMX00 where ZYID00 >= 2000000 and JZDH00 = 0 group by ZYID00 "
      "order by count(*) desc limit 1");
  if (q.next()) {
    s.stay = q.value(0).toLongLong();
    s.lines = q.value(1).toInt();
  }
  q.finish();
  QSqlQuery items = db.select("select distinct XMBH00 from ZY_FYMX00 where ZYID00 = :z and JZDH00 = 0 order by 1",
                              {{":z", s.stay}});
  QStringList all;
  while (items.next()) all << QString::number(items.value(0).toLongLong());
  items.finish();
  s.diseaseItems = all.mid(0, all.size() / 2);
  db.commit();
  found[key] = s;
  return s;
}

// The disease's items, inside the iteration's work.
void listDiseaseItems(Database& db, const BigStay& s) {
  for (const QString& item : s.diseaseItems)
    db.exec("insert into BM_DBZXM0 (DBZBM0, SFXMID) values (:c, :i)", {{":c", kCode}, {":i", item.toLongLong()}});
}

// The floor: the two shadow documents and one pass copying every line into
// the one of its part, the part told by a plain list of items.
int floorCopy(Database& db, const BigStay& s) {
  const qint64 disease = db.nextVal("SQ_ZY_BRFY00_DBZ000_DJH000"), other = db.nextVal("SQ_ZY_BRFY00_DBZ000_DJH000");
  for (const qint64 doc : {disease, other})
    db.exec("insert into ZY_BRFY00_DBZ000 (DJH000, ZYID00, DBZBM0, HJJE00, JZDH00) values (:d, :z, :c, 0, 0)",
            {{":d", doc}, {":z", s.stay}, {":c", kCode}});
  db.exec("insert into ZY_FYMX00_DBZ000 (MXID00, DJH000, ZYID00, YSDJH0, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, "
          "XMSL00, HJJE00, ZFJE00) select MXID00, cast(case when XMBH00 in (" + s.diseaseItems.join(',') +
              ") then :d1 else :d2 end as bigint), ZYID00, DJH000, XMBH00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, "
              "HJJE00, ZFJE00 from ZY_FYMX00 where ZYID00 = :z and JZDH00 = 0",
          {{":d1", disease}, {":d2", other}, {":z", s.stay}});
  return db.scalar("select count(*) from ZY_FYMX00_DBZ000 where DJH000 in (:a, :b)", {{":a", disease}, {":b", other}})
      .toInt();
}

// The system's own path: the split, then the disease part's batch.
int split(Database& db, const BigStay& s) {
  listDiseaseItems(db, s);
  his::StoredProc p(db, "SP_ZY_DBZCF0");
  p.set("ad_qsdjh0", 0).set("ad_zzdjh0", 0).set("AD_JZDH00", 0).set("ad_ZYID00", s.stay).set("AD_CZY000", 1001);
  p.set("as_qsrq00", "0").set("as_zzrq00", "0").set("AS_YBMC00", "").set("ad_YEXM00", "全部").set("AD_DBZBM0", kCode);
  p.exec();
  const QString docs = p.text("AD_DJH000");
  if (!p.succeeded() || !docs.contains(',')) return 0;
  his::StoredProc b(db, "SP_ZY_YBJK00_FJ0000");
  const qint64 disease = docs.section(',', 0, 0).toLongLong();
  b.set("AD_QSDJH0", disease).set("AD_JSDJH0", disease).set("as_FLAG00", "5").set("AD_ID0000", 0);
  b.set("ad_YEXM00", "全部").set("ad_DBZBM0", kCode);
  b.exec();
  return db.scalar("select count(*) from ZY_FYMX00_DBZ000 where DJH000 in (:a, :b)",
                   {{":a", disease}, {":b", docs.section(',', 1).toLongLong()}})
      .toInt();
}

void run(benchmark::State& state, Engine engine, bool desk) {
  Database* db = his::bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const BigStay s = bigStay(*db);
  // Both must copy every line before they are timed.
  const int floorLines = floorCopy(*db, s);
  db->rollback();
  const int splitLines = split(*db, s);
  db->rollback();
  if (floorLines != s.lines || splitLines != s.lines) {
    state.SkipWithError("a copy missed lines of the stay");
    return;
  }
  for (auto _ : state) {
    if (desk) {
      benchmark::DoNotOptimize(split(*db, s));
    } else {
      listDiseaseItems(*db, s);  // as the split's iteration does
      benchmark::DoNotOptimize(floorCopy(*db, s));
    }
    state.PauseTiming();
    db->rollback();
    state.ResumeTiming();
  }
  state.counters["lines"] = s.lines;
}

void registerAll() { his::bench::RegisterFloorAndDeskOnEngines("dbz_split", "plain_sql_copy", "split_and_batch", run); }

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
