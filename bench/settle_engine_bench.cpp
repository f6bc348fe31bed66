// Settling a self-pay stay of 50,000 charge lines through the settlement's
// booking (SP_ZY_BRFY00_JS0000: the stay and account locked, the run counted
// again, documents, lines and deposits stamped, the settlement row and its
// invoice items, the account moved), against its floor in the same run (the
// booking should stay under twice the floor): one plain transaction summing
// the lines by invoice item into the settlement's rows and stamping the
// documents, lines and deposits. Each iteration is rolled back, so every one
// settles the same stay. Both must give the same invoice items before either
// is timed.
//
// The stay is a fixture on the demo hospital (the demo itself, then one
// stay of 500 documents of 100 lines and three deposits); SQLite always,
// PostgreSQL as well when HIS_TEST_PG names a server.
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <map>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/schema.h"

namespace {

using his::Database;
using his::Engine;
using his::Money;

constexpr qint64 kPatient = 9900001, kStay = 9900001, kFirstDoc = 9900001;
constexpr int kDocuments = 500, kLinesPerDocument = 100;
constexpr qint64 kFloorSettlement = 9999999;

// The stay: the demo's items in turn, prices of whole cents.
void seedBigStay(Database& db) {
  std::vector<qint64> items;
  QSqlQuery q = db.select("select SFXMID from BM_YYSFXM where ZYFPID is not null order by SFXMID limit 20");
  while (q.next()) items.push_back(q.value(0).toLongLong());
  q.finish();
  db.exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, FBBH00, YBLB00) values (:b, '测大单', '男', 1, '0')",
          {{":b", kPatient}});
  db.exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, XB0000, FBBH00, YBZYH0, BRZT00, RYRQ00) "
          "values (:z, :b, 'BIG0001', '测大单', '男', 1, '0', '3', '20260101')",
          {{":z", kStay}, {":b", kPatient}});
  qint64 line = 99000000;
  Money total;
  for (int d = 0; d < kDocuments; ++d) {
    Money docTotal;
    const qint64 doc = kFirstDoc + d;
    for (int l = 0; l < kLinesPerDocument; ++l) {
      const Money amount = Money::fromCents(100 + (l * 37 + d) % 5000);
      docTotal += amount;
      db.exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, "
              "ZFJE00, JZJE00, GFJE00, JZDH00, CZRQ00) values (:id, :dj, :z, :b, 'BIG0001', :xm, '项目', :je, 1, :je2, "
              ":je3, 0, 0, 0, '20260301')",
              {{":id", ++line}, {":dj", doc}, {":z", kStay}, {":b", kPatient},
               {":xm", items[size_t(l) % items.size()]}, {":je", amount.toVariant()}, {":je2", amount.toVariant()},
               {":je3", amount.toVariant()}});
    }
    total += docTotal;
    db.exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, JZDH00, HJJE00, ZFJE00, "
            "JZJE00, GFJE00, CZRQ00) values (:dj, :z, :b, 'BIG0001', '测大单', 2, 1, 0, :je, :je2, 0, 0, '20260301')",
            {{":dj", doc}, {":z", kStay}, {":b", kPatient}, {":je", docTotal.toVariant()}, {":je2", docTotal.toVariant()}});
  }
  const Money deposit = Money::fromCents(30000000);
  for (int i = 0; i < 3; ++i)
    db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, JFRQ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00, JZDH00) "
            "values (:d, :b, :z, 2, '20260101', 1, '现金', :je, '0', 0)",
            {{":d", 9910001 + i}, {":b", kPatient}, {":z", kStay}, {":je", deposit.toVariant()}});
  const Money balance = deposit + deposit + deposit;
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YKZYE0) "
          "values (:b, 2, '0', :x, 0, :x2, :yk)",
          {{":b", kPatient}, {":x", balance.toVariant()}, {":x2", balance.toVariant()},
           {":yk", (balance - total).toVariant()}});
}

Database* bigStayDb(Engine engine) {
  return his::bench::SharedBenchDb(engine, "settle_engine", [](Database& db) {
    his::schema::seedDemo(db);
    db.commit();
    seedBigStay(db);
    db.commit();
    db.exec("analyze");
    db.commit();
  });
}

Money stayTotal(Database& db) {
  return Money::fromVariant(
      db.scalar("select sum(HJJE00) from ZY_BRFY00 where ZYID00 = :z and JZDH00 = 0", {{":z", kStay}}));
}

// The booking as the engine calls it; the settlement number.
qint64 book(Database& db, const Money& total) {
  his::StoredProc p(db, "SP_ZY_BRFY00_JS0000");
  p.set("AS_QSDJH0", kFirstDoc).set("AS_ZZDJH0", kFirstDoc + kDocuments - 1).set("AS_YBDJH0", "0");
  p.set("AS_ZYH000", "BIG0001").set("AD_ZYID00", kStay).set("AD_BRID00", kPatient).set("AD_JFLBID", 2);
  p.set("AS_XM0000", "测大单").set("AS_XB0000", "男").set("AD_BRFB00", 2).set("AD_BRZJE0", total.toVariant());
  p.set("AD_JZJE00", 0).set("AD_GFJE00", 0).set("AD_HJJE00", total.toVariant()).set("AD_ZFJE00", total.toVariant());
  p.set("AD_JZY000", 1001).set("AS_JZYXM0", "收费员").set("AS_YJJXH0", "0").set("AS_CZBZ00", "1");
  p.set("AS_SFYB00", "N").set("AS_JFDJHS", "9910001,9910002,9910003,0").set("AS_JSZZRQ", "20261231");
  p.set("ad_YEXM00", "全部").set("ad_YBJKLX", "-1");
  p.exec();
  return p.succeeded() ? p.get("AD_JZDH00").toLongLong() : 0;
}

// The floor: the settlement's rows by plain statements in one transaction.
void floorTransaction(Database& db, const Money& total) {
  const qint64 n = kFloorSettlement;
  db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, BRZJE0, HJJE00, ZFJE00, YSZJE0, JZRQ00, JZY000) "
          "values (:n, :z, :b, :t, :t2, :t3, 900000, '20261215', 1001)",
          {{":n", n}, {":z", kStay}, {":b", kPatient}, {":t", total.toVariant()}, {":t2", total.toVariant()},
           {":t3", total.toVariant()}});
  db.exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFJE00, ZFBL00, SFYLXM) "
          "select :n, F.BH0000, max(F.XMMC00), sum(M.HJJE00), sum(M.ZFJE00), 0, 'Y' from ZY_FYMX00 M "
          "join BM_YYSFXM D on D.SFXMID = M.XMBH00 join BM_FPXM00 F on F.FPXMID = D.ZYFPID "
          "where M.ZYID00 = :z and M.JZDH00 = 0 group by F.BH0000",
          {{":n", n}, {":z", kStay}});
  db.exec("update ZY_BRFY00 set JZDH00 = :n where ZYID00 = :z and JZDH00 = 0", {{":n", n}, {":z", kStay}});
  db.exec("update ZY_FYMX00 set JZDH00 = :n where ZYID00 = :z and JZDH00 = 0", {{":n", n}, {":z", kStay}});
  db.exec("update ZY_BRJFB0 set JZDH00 = :n where BRID00 = :b and JZDH00 = 0", {{":n", n}, {":b", kPatient}});
}

std::map<QString, Money> items(Database& db, qint64 settlement) {
  std::map<QString, Money> out;
  QSqlQuery q = db.select("select XMBH00, XMJE00 from ZY_JZMX00 where JZDH00 = :n", {{":n", settlement}});
  while (q.next()) out[q.value(0).toString().trimmed()] = Money::fromVariant(q.value(1));
  return out;
}

void run(benchmark::State& state, Engine engine, bool engineBooking) {
  Database* db = bigStayDb(engine);
  if (!db) {
    state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
    return;
  }
  const Money total = stayTotal(*db);
  const qint64 booked = book(*db, total);
  const auto bookedItems = items(*db, booked);
  db->rollback();
  floorTransaction(*db, total);
  const auto floorItems = items(*db, kFloorSettlement);
  db->rollback();
  if (booked == 0 || bookedItems != floorItems || bookedItems.empty()) {
    state.SkipWithError("the booking and the floor give different invoice items");
    return;
  }
  for (auto _ : state) {
    if (engineBooking)
      benchmark::DoNotOptimize(book(*db, total));
    else
      floorTransaction(*db, total);
    db->rollback();
  }
  state.counters["lines"] = kDocuments * kLinesPerDocument;
}

void registerAll() {
  for (auto [engineName, engine] : {std::pair<const char*, Engine>{"sqlite", Engine::SQLite}, {"pg", Engine::PostgreSQL}}) {
    const std::string e = std::string("settle_engine/") + engineName;
    benchmark::RegisterBenchmark((e + "/floor_transaction").c_str(), [engine](benchmark::State& st) {
      run(st, engine, false);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((e + "/sp_zy_brfy00_js0000").c_str(), [engine](benchmark::State& st) {
      run(st, engine, true);
    })->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
