// Settling a self-pay stay of 50,000 charge lines through the settlement's
// booking (SP_ZY_BRFY00_JS0000: the stay and account locked, the run counted
// again, documents, lines and deposits stamped, the settlement row and its
// invoice items, the account moved), against its floor in the same run (the
// booking should stay under twice the floor): one plain transaction summing
// the lines by invoice item into the settlement's rows and stamping the
// documents, lines and deposits. Both must give the same invoice items before
// either is timed.
//
// The stay goes onto the kept demo hospital at scale (HIS_BENCH_SCALE; 1 is
// the full year) inside a transaction that is never committed: written before
// the timing (500 documents of 100 lines and three deposits, numbered above
// the demo's), each settlement undone to a savepoint after it, and the whole
// rolled back at the end, so the kept demo stays as it was. SQLite always,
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

constexpr int kDocuments = 500, kLinesPerDocument = 100, kDeposits = 3;  // three deposits of 300,000.00
constexpr int kAccount = 2;
// Settlements timed per benchmark: each takes seconds at scale 1 on
// PostgreSQL, where the time is spent waiting on the server.
constexpr int kRuns = 5;
const QString kStayWritten = QStringLiteral("settle_bench_stay");

struct BigStay {
  qint64 patient = 0, stay = 0, firstDoc = 0, floorSettlement = 0;
  QString deposits;  // the booking's list of deposit documents
  Money total;
};

qint64 above(Database& db, const QString& table, const QString& column) {
  return db.scalar(QString("select coalesce(max(%1), 0) + 1 from %2").arg(column, table)).toLongLong();
}

// The stay, written into the open transaction: the demo's items in turn,
// prices of whole cents, every number above the demo's.
BigStay writeBigStay(Database& db) {
  BigStay s;
  s.patient = above(db, "BM_BRXXB0", "BRID00");
  s.stay = above(db, "ZY_BRXXB0", "ZYID00");
  s.firstDoc = above(db, "ZY_BRFY00", "DJH000");
  s.floorSettlement = above(db, "ZY_JZB000", "JZDH00");
  const qint64 firstDeposit = above(db, "ZY_BRJFB0", "DJH000");
  qint64 line = above(db, "ZY_FYMX00", "MXID00");
  std::vector<qint64> items;
  QSqlQuery q = db.select("select SFXMID from BM_YYSFXM where ZYFPID is not null order by SFXMID limit 20");
  while (q.next()) items.push_back(q.value(0).toLongLong());
  q.finish();
  db.exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRXB00, FBBH00, YBLB00) values (:b, '测大单', '男', 1, '0')",
          {{":b", s.patient}});
  db.exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, XB0000, FBBH00, YBZYH0, BRZT00, RYRQ00) "
          "values (:z, :b, 'BIG0001', '测大单', '男', 1, '0', '3', '20260101')",
          {{":z", s.stay}, {":b", s.patient}});
  for (int d = 0; d < kDocuments; ++d) {
    Money docTotal;
    const qint64 doc = s.firstDoc + d;
    for (int l = 0; l < kLinesPerDocument; ++l) {
      const Money amount = Money::fromCents(100 + (l * 37 + d) % 5000);
      docTotal += amount;
      db.execKept("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMDJ00, XMSL00, "
                  "HJJE00, ZFJE00, JZJE00, GFJE00, JZDH00, CZRQ00) values (:id, :dj, :z, :b, 'BIG0001', :xm, '项目', "
                  ":je, 1, :je2, :je3, 0, 0, 0, '20260301')",
                  {{":id", line++}, {":dj", doc}, {":z", s.stay}, {":b", s.patient},
                   {":xm", items[size_t(l) % items.size()]}, {":je", amount.toVariant()},
                   {":je2", amount.toVariant()}, {":je3", amount.toVariant()}});
    }
    s.total += docTotal;
    db.execKept("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, JZDH00, HJJE00, "
                "ZFJE00, JZJE00, GFJE00, CZRQ00) values (:dj, :z, :b, 'BIG0001', '测大单', :j, 1, 0, :je, :je2, 0, 0, "
                "'20260301')",
                {{":dj", doc}, {":z", s.stay}, {":b", s.patient}, {":j", kAccount}, {":je", docTotal.toVariant()},
                 {":je2", docTotal.toVariant()}});
  }
  const Money deposit = Money::fromCents(30000000);
  for (int i = 0; i < kDeposits; ++i) {
    db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, JFRQ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00, JZDH00) "
            "values (:d, :b, :z, :j, '20260101', 1, '现金', :je, '0', 0)",
            {{":d", firstDeposit + i}, {":b", s.patient}, {":z", s.stay}, {":j", kAccount}, {":je", deposit.toVariant()}});
    s.deposits += QString::number(firstDeposit + i) + ",";
  }
  s.deposits += "0";
  const Money balance = deposit + deposit + deposit;
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YKZYE0) "
          "values (:b, :j, '0', :x, 0, :x2, :yk)",
          {{":b", s.patient}, {":j", kAccount}, {":x", balance.toVariant()}, {":x2", balance.toVariant()},
           {":yk", (balance - s.total).toVariant()}});
  return s;
}

// The booking as the engine calls it; the settlement number.
qint64 book(Database& db, const BigStay& s) {
  his::StoredProc p(db, "SP_ZY_BRFY00_JS0000");
  p.set("AS_QSDJH0", s.firstDoc).set("AS_ZZDJH0", s.firstDoc + kDocuments - 1).set("AS_YBDJH0", "0");
  p.set("AS_ZYH000", "BIG0001").set("AD_ZYID00", s.stay).set("AD_BRID00", s.patient).set("AD_JFLBID", kAccount);
  p.set("AS_XM0000", "测大单").set("AS_XB0000", "男").set("AD_BRFB00", 2).set("AD_BRZJE0", s.total.toVariant());
  p.set("AD_JZJE00", 0).set("AD_GFJE00", 0).set("AD_HJJE00", s.total.toVariant()).set("AD_ZFJE00", s.total.toVariant());
  p.set("AD_JZY000", 1001).set("AS_JZYXM0", "收费员").set("AS_YJJXH0", "0").set("AS_CZBZ00", "1");
  p.set("AS_SFYB00", "N").set("AS_JFDJHS", s.deposits).set("AS_JSZZRQ", "20261231");
  p.set("ad_YEXM00", "全部").set("ad_YBJKLX", "-1");
  p.exec();
  return p.succeeded() ? p.get("AD_JZDH00").toLongLong() : 0;
}

// The floor: the settlement's rows by plain statements.
void floorTransaction(Database& db, const BigStay& s) {
  const qint64 n = s.floorSettlement;
  db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, BRZJE0, HJJE00, ZFJE00, YSZJE0, JZRQ00, JZY000) "
          "values (:n, :z, :b, :t, :t2, :t3, 900000, '20261215', 1001)",
          {{":n", n}, {":z", s.stay}, {":b", s.patient}, {":t", s.total.toVariant()}, {":t2", s.total.toVariant()},
           {":t3", s.total.toVariant()}});
  db.exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFJE00, ZFBL00, SFYLXM) "
          "select :n, F.BH0000, max(F.XMMC00), sum(M.HJJE00), sum(M.ZFJE00), 0, 'Y' from ZY_FYMX00 M "
          "join BM_YYSFXM D on D.SFXMID = M.XMBH00 join BM_FPXM00 F on F.FPXMID = D.ZYFPID "
          "where M.ZYID00 = :z and M.JZDH00 = 0 group by F.BH0000",
          {{":n", n}, {":z", s.stay}});
  db.exec("update ZY_BRFY00 set JZDH00 = :n where ZYID00 = :z and JZDH00 = 0", {{":n", n}, {":z", s.stay}});
  db.exec("update ZY_FYMX00 set JZDH00 = :n where ZYID00 = :z and JZDH00 = 0", {{":n", n}, {":z", s.stay}});
  db.exec("update ZY_BRJFB0 set JZDH00 = :n where BRID00 = :b and JZDH00 = 0", {{":n", n}, {":b", s.patient}});
}

std::map<QString, Money> items(Database& db, qint64 settlement) {
  std::map<QString, Money> out;
  QSqlQuery q = db.select("select XMBH00, XMJE00 from ZY_JZMX00 where JZDH00 = :n", {{":n", settlement}});
  while (q.next()) out[q.value(0).toString().trimmed()] = Money::fromVariant(q.value(1));
  return out;
}

void run(benchmark::State& state, Engine engine, bool engineBooking) {
  Database* db = his::bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  db->rollback();
  const BigStay s = writeBigStay(*db);
  db->savepoint(kStayWritten);
  const qint64 booked = book(*db, s);
  const auto bookedItems = items(*db, booked);
  db->rollbackToSavepoint(kStayWritten);
  db->savepoint(kStayWritten);
  floorTransaction(*db, s);
  const auto floorItems = items(*db, s.floorSettlement);
  db->rollbackToSavepoint(kStayWritten);
  if (booked == 0 || bookedItems != floorItems || bookedItems.empty()) {
    db->rollback();
    state.SkipWithError("the booking and the floor give different invoice items");
    return;
  }
  for (auto _ : state) {
    db->savepoint(kStayWritten);
    if (engineBooking)
      benchmark::DoNotOptimize(book(*db, s));
    else
      floorTransaction(*db, s);
    // Undoing the settlement is the benchmark's, not the desk's.
    state.PauseTiming();
    db->rollbackToSavepoint(kStayWritten);
    state.ResumeTiming();
  }
  db->rollback();
  state.counters["lines"] = kDocuments * kLinesPerDocument;
}

void registerAll() {
  for (auto* b : his::bench::RegisterFloorAndDeskOnEngines("settle_engine", "floor_transaction", "sp_zy_brfy00_js0000", run))
    b->UseRealTime()->Iterations(kRuns);
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
