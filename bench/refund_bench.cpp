// Refunding one desk line of a settled stay of 20,000 lines, against its
// floor in the same run (the refund should stay under twice the floor): the
// refund's procedures (the line's refund document, then the settlement
// reversed and the rest settled anew with its invoice items, its documents
// and lines restamped and its cash entry written) against one plain-SQL
// transaction doing the same rows: the counter-line, the old settlement
// marked, the new one copied with its items, documents, lines and deposits
// restamped. Both roll back, so every round starts from the same stay.
// Run on the demo hospital at scale (stay 2000000 is settled on one
// inpatient invoice with its 20,000 lines at every scale); SQLite always,
// PostgreSQL as well when HIS_TEST_PG names a server.
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "core/db/stored_proc.h"

namespace {

using his::Database;
using his::Engine;

constexpr qint64 kStay = 2000000;

struct Stay {
  qint64 settlement = 0;
  qint64 line = 0;
};

Stay bigSettledStay(Database& db) {
  Stay s;
  s.settlement = db.scalar("select max(JZDH00) from ZY_JZB000 where ZYID00 = :z and coalesce(QXBZ00, '0') = '0'",
                           {{":z", kStay}})
                     .toLongLong();
  s.line = db.scalar("select min(MXID00) from ZY_FYMX00 where ZYID00 = :z and JZDH00 = :n and SFYDJ0 = '1' "
                     "and CXBZ00 = 'Z'",
                     {{":z", kStay}, {":n", s.settlement}})
               .toLongLong();
  return s;
}

// The desk's refund of one line; the documents of the new settlement.
int refund(Database& db, const Stay& s) {
  const qint64 document = db.nextVal(QStringLiteral("SQ_ZY_BRJFB0_DJH000"));
  his::StoredProc line(db, QStringLiteral("SP_ZY_TKJZ00_REG000_ADD000"));
  line.set("AD_NEWDJH", document).set("AD_MXID00", s.line).set("AS_SHRXM0", "bench").set("AS_SHRYY0", "bench");
  line.set("AS_YHMSG0", QString()).set("AS_SYSMSG", QString());
  line.exec();
  his::StoredProc settle(db, QStringLiteral("SP_ZY_TKJZ00_REG000"));
  settle.set("AD_JZDH00", s.settlement).set("AD_NEWDJH", document).set("AD_CZY000", 1001).set("AS_CZYXM0", "bench");
  settle.set("AS_YJJXH0", "0").set("AS_SFYB00", "N").set("AS_ZPZH00", "0").set("AS_YHMSG0", QString());
  settle.set("AS_SYSMSG", QString()).set("AD_NEWJZH", 0);
  settle.exec();
  const int documents =
      settle.succeeded()
          ? db.scalar("select count(*) from ZY_BRFY00 where JZDH00 = :n", {{":n", settle.get("AD_NEWJZH")}}).toInt()
          : -1;
  db.rollback();
  return documents;
}

// The same rows written by hand in one transaction.
int floorTransaction(Database& db, const Stay& s) {
  const qint64 document = db.nextVal(QStringLiteral("SQ_ZY_BRJFB0_DJH000"));
  const qint64 settlement = db.nextVal(QStringLiteral("SQ_ZY_JZB000_JZDH00"));
  db.exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, "
          "JZJE00, GFJE00, SFYDJ0, CXBZ00, CXDJH0, JZDH00) select :id, :d, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMDJ00, "
          "-XMSL00, -HJJE00, -ZFJE00, -JZJE00, -GFJE00, '0', '-', MXID00, :n from ZY_FYMX00 where MXID00 = :m",
          {{":id", db.nextVal(QStringLiteral("SQ_ZY_FYMX00_MXID00"))}, {":d", document}, {":n", settlement}, {":m", s.line}});
  db.exec("update ZY_FYMX00 set CXBZ00 = '1' where MXID00 = :m", {{":m", s.line}});
  db.exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, JFLBID, JZDH00, HJJE00, ZFJE00, JZJE00, GFJE00) "
          "select :d, ZYID00, BRID00, 2, :n, HJJE00, ZFJE00, JZJE00, GFJE00 from ZY_FYMX00 where DJH000 = :d2",
          {{":d", document}, {":n", settlement}, {":d2", document}});
  db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, JFLBID, BRZJE0, HJJE00, ZFJE00, PJH000, CXJZDH, QXBZ00) "
          "select :n, ZYID00, BRID00, JFLBID, BRZJE0, HJJE00, ZFJE00, 0, JZDH00, '0' from ZY_JZB000 where JZDH00 = :o",
          {{":n", settlement}, {":o", s.settlement}});
  db.exec("update ZY_JZB000 set QXBZ00 = '1' where JZDH00 = :o", {{":o", s.settlement}});
  db.exec("update ZY_BRFY00 set JZDH00 = :n where JZDH00 = :o", {{":n", settlement}, {":o", s.settlement}});
  db.exec("update ZY_FYMX00 set JZDH00 = :n where JZDH00 = :o", {{":n", settlement}, {":o", s.settlement}});
  db.exec("update ZY_BRJFB0 set JZDH00 = :n where JZDH00 = :o and JFLBID = 2", {{":n", settlement}, {":o", s.settlement}});
  db.exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFJE00, ZFBL00, SFYLXM) "
          "select :n, '99', '其他', sum(HJJE00), sum(ZFJE00), 0, 'Y' from ZY_FYMX00 where JZDH00 = :n2",
          {{":n", settlement}, {":n2", settlement}});
  const int documents = db.scalar("select count(*) from ZY_BRFY00 where JZDH00 = :n", {{":n", settlement}}).toInt();
  db.rollback();
  return documents;
}

void run(benchmark::State& state, Engine engine, bool desk) {
  Database* db = his::bench::BenchScale() >= 1 ? his::bench::KeptScaledDemoDb(engine)
                                               : his::bench::ScaledDemoDb(engine, QStringLiteral("refund"));
  if (!db) return state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
  const Stay s = bigSettledStay(*db);
  db->rollback();
  const int refunded = refund(*db, s);
  const int floor = floorTransaction(*db, s);
  if (s.line == 0 || refunded <= 0 || refunded != floor)
    return state.SkipWithError("the refund and the floor's transaction settle different documents");
  for (auto _ : state) benchmark::DoNotOptimize(desk ? refund(*db, s) : floorTransaction(*db, s));
  state.counters["lines"] = db->scalar("select count(*) from ZY_FYMX00 where JZDH00 = :n", {{":n", s.settlement}}).toInt();
  db->rollback();
}

void registerAll() { his::bench::RegisterFloorAndDeskOnEngines("refund", "plain_transaction", "refund_one_line", run); }

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
