// The patient-record windows on a stay of 20,000 lines in hospital, each
// against its floor in the same run (each should stay under twice it):
// - the patient detail window's LoadBR with every tab filled (header,
//   accounts, open payments, open and settled documents with the lines of the
//   first of each, settlements with the first one's receipt panel) against
//   hand-written selects of the same rows;
// - joining the patient's record to another (SP_ZY_CHANGEBRID00) against
//   plain updates of the patient's rows, both rolled back after each run.
// Run on the demo hospital at scale (HIS_BENCH_SCALE=1 for the full year,
// kept between runs); SQLite always, PostgreSQL as well when HIS_TEST_PG
// names a server.
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <map>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "core/db/stored_proc.h"
#include "patients/patient_detail_service.h"

namespace {

using his::Binds;
using his::Database;
using his::Engine;
namespace pt = his::patients;

struct BigStay {
  qint64 stay = 0, patient = 0;
};

// The in-hospital stay with the most lines: one of the big ones.
BigStay bigStay(Database& db) {
  static std::map<int, BigStay> found;
  const int key = static_cast<int>(db.engine());
  if (auto it = found.find(key); it != found.end()) return it->second;
  BigStay s;
  QSqlQuery q = db.select(
      "select ZYID00, count(*) from ZY_FYMX00 where ZYID00 >= 2000000 and JZDH00 = 0 group by ZYID00 "
      "order by count(*) desc limit 1");
  if (q.next()) s.stay = q.value(0).toLongLong();
  q.finish();
  s.patient = db.scalar("select BRID00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toLongLong();
  found[key] = s;
  return s;
}

qint64 firstDocument(const his::PickRows& docs) { return docs.size() ? docs.value(0, "DJH000").toLongLong() : 0; }

// What LoadBR reads, tab by tab, and the current rows' dependants; the number of rows read.
qint64 loadLikeTheWindow(Database& db, const BigStay& s) {
  qint64 rows = 0;
  benchmark::DoNotOptimize(pt::ReadDetailHeader(db, s.stay));
  rows += pt::PatientAccounts(db, s.patient).size();
  rows += pt::PatientPayments(db, s.patient, true).size();
  const his::PickRows open = pt::StayChargeDocuments(db, s.patient, s.stay, false);
  const his::PickRows settled = pt::StayChargeDocuments(db, s.patient, s.stay, true);
  rows += open.size() + settled.size();
  rows += pt::ChargeDocumentLines(db, firstDocument(open)).size();
  rows += pt::ChargeDocumentLines(db, firstDocument(settled)).size();
  const his::PickRows settlements = pt::StaySettlements(db, s.patient, s.stay);
  rows += settlements.size();
  if (settlements.size())
    benchmark::DoNotOptimize(pt::BuildSettlementReceipt(db, settlements.value(0, "JZDH00").toLongLong(),
                                                        settlements.value(0, "PJH000").toString(), false));
  return rows;
}

// The same rows by hand-written selects on the tables.
qint64 handWritten(Database& db, const BigStay& s) {
  qint64 rows = 0;
  const Binds patient{{":b", s.patient}};
  const Binds both{{":b", s.patient}, {":z", s.stay}};
  const auto read = [&](const QString& sql, const Binds& binds) {
    QSqlQuery q = db.select(sql, binds);
    return his::bench::ReadEveryCellAsText(q);
  };
  read("select A.ZYH000, B.BMMC00, A.RYRQ00, A.CYRQ00, A.RYCWH0, A.YBLB00 from ZY_BRXXB0 A left join BM_BMBM00 B"
       " on A.DQBQ00 = B.BMBH00 where A.ZYID00 = :z",
       {{":z", s.stay}});
  rows += read("select * from ZY_BRZHXX where BRID00 = :b", patient);
  rows += read("select * from ZY_BRJFB0 where BRID00 = :b and JFJE00 <> 0 and JZDH00 = 0 order by DJH000 desc", patient);
  qint64 firstOpen = 0, firstSettled = 0;
  {
    QSqlQuery q = db.select("select * from ZY_BRFY00 where ZYID00 = :z and BRID00 = :b and JZDH00 = 0"
                            " order by CZRQ00 desc, CZSJ00 desc, DJH000 desc",
                            both);
    if (q.next()) firstOpen = q.value("DJH000").toLongLong(), ++rows;
    rows += his::bench::ReadEveryCellAsText(q);
  }
  {
    QSqlQuery q = db.select("select * from ZY_BRFY00 where ZYID00 = :z and BRID00 = :b and JZDH00 <> 0"
                            " order by CZRQ00 desc, CZSJ00 desc, DJH000 desc",
                            both);
    if (q.next()) firstSettled = q.value("DJH000").toLongLong(), ++rows;
    rows += his::bench::ReadEveryCellAsText(q);
  }
  for (const qint64 doc : {firstOpen, firstSettled})
    rows += read("select * from ZY_FYMX00 where DJH000 = :d order by CZRQ00 desc, MXID00", {{":d", doc}});
  qint64 firstSettlement = 0;
  {
    QSqlQuery q = db.select("select * from ZY_JZB000 where BRID00 = :b and ZYID00 = :z order by JZDH00", both);
    if (q.next()) firstSettlement = q.value("JZDH00").toLongLong(), ++rows;
    rows += his::bench::ReadEveryCellAsText(q);
  }
  if (firstSettlement) read("select * from ZY_JZMX00 where JZDH00 = :j", {{":j", firstSettlement}});
  return rows;
}

void detail(benchmark::State& state, Engine engine, bool window) {
  Database* db = his::bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const BigStay s = bigStay(*db);
  const qint64 mine = loadLikeTheWindow(*db, s), floor = handWritten(*db, s);
  if (mine != floor) {
    state.SkipWithError("the window and the hand-written selects read different rows");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(window ? loadLikeTheWindow(*db, s) : handWritten(*db, s));
  db->rollback();
  state.counters["rows"] = double(mine);
  state.counters["lines"] =
      db->scalar("select count(*) from ZY_FYMX00 where ZYID00 = :z", {{":z", s.stay}}).toDouble();
  db->rollback();
}

// The patient's rows moved to a new record of the same name by plain updates
// of the tables that hold them.
void plainUpdates(Database& db, qint64 from, qint64 into) {
  const Binds b{{":i", into}, {":f", from}};
  for (const char* table : {"ZY_BRXXB0", "ZY_BRFY00", "ZY_FYMX00", "ZY_BRJFB0", "ZY_JZB000", "ZY_PJSYQK", "IC_YHXX00"})
    db.exec(QStringLiteral("update %1 set BRID00 = :i where BRID00 = :f").arg(QLatin1String(table)), b);
  db.exec("update ZY_BRZHXX set BRID00 = :i where BRID00 = :f", b);
  db.exec("update BM_BRXXB0 set SFYX00 = 'N' where BRID00 = :f", {{":f", from}});
}

void merge(benchmark::State& state, Engine engine, bool procedure) {
  Database* db = his::bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const BigStay s = bigStay(*db);
  // The card's record: a new patient of the same name, made inside the run.
  const qint64 into = 99999901;
  const auto prepare = [&] {
    db->exec("insert into BM_BRXXB0 (BRID00, BRXM00, FBBH00, YBLB00, SFYX00) select :i, BRXM00, FBBH00, YBLB00, 'Y'"
             " from BM_BRXXB0 where BRID00 = :f",
             {{":i", into}, {":f", s.patient}});
  };
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    state.ResumeTiming();
    if (procedure) {
      his::StoredProc sp(*db, "SP_ZY_CHANGEBRID00");
      sp.set("as_Vmzbrid", double(into)).set("as_Vzybrid", double(s.patient)).set("AS_COMMIT", "N");
      sp.exec();
      if (!sp.succeeded()) {
        state.SkipWithError(sp.userMessage().toStdString().c_str());
        break;
      }
    } else {
      plainUpdates(*db, s.patient, into);
    }
    state.PauseTiming();
    if (db->scalar("select count(*) from ZY_FYMX00 where ZYID00 = :z and BRID00 = :i", {{":z", s.stay}, {":i", into}})
            .toLongLong() == 0)
      state.SkipWithError("the lines did not move");
    db->rollback();
    state.ResumeTiming();
  }
  db->rollback();
  state.counters["lines"] =
      db->scalar("select count(*) from ZY_FYMX00 where BRID00 = :b", {{":b", s.patient}}).toDouble();
  db->rollback();
}

void registerAll() {
  his::bench::RegisterFloorAndDeskOnEngines("patient_detail", "hand_written", "load_br", detail);
  his::bench::RegisterFloorAndDeskOnEngines("patient_merge", "plain_updates", "sp_zy_changebrid00", merge);
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
