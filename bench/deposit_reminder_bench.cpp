// The deposit reminder list on the demo hospital at scale: one refresh over
// every stay in hospital (the scratch fill of the window's batch, the
// available-amount test, every row put into the grid's texts) against a
// hand-written select of the same rows on the base tables in the same run.
// The refresh should stay under twice the hand-written one. The accounts get
// alarm limits and the stays in hospital some prescriptions and
// medical-tech documents not yet charged. SQLite always; PostgreSQL as well
// when HIS_TEST_PG names a server.
#include <QSqlRecord>
#include <benchmark/benchmark.h>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "deposits/reminder_service.h"
#include "schema/schema.h"

namespace {

using his::Database;
using his::Engine;

// Every account an alarm limit of 3,000.00 (most stays in hospital fall to
// it); every fourth stay in hospital an uncharged prescription and a
// medical-tech document, every eighth a running drug order.
// Each insert leaves out what an earlier run put into the kept full-year demo.
void seedReminders(Database& db) {
  db.exec("update ZY_BRZHXX set BJJE00 = 3000");
  db.exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, BRID00, CFZJE0, CFZT00) "
          "select ZYID00, ZYID00, BRID00, 120, '0' from ZY_BRXXB0 B where CYRQ00 is null and ZYID00 % 4 = 0 "
          "and not exists (select 1 from YF_ZYCF00 C where C.CFLSH0 = B.ZYID00)");
  db.exec("insert into YJ_YW0000 (YJDJH0, ZYID00, XMMC00, DW0000, SL0000, ZJE000, SFDJH0) "
          "select ZYID00, ZYID00, 'CT', '次', 1, 260, 0 from ZY_BRXXB0 B where CYRQ00 is null and ZYID00 % 4 = 1 "
          "and not exists (select 1 from YJ_YW0000 Y where Y.YJDJH0 = B.ZYID00)");
  db.exec("insert into BQ_YPYZ00 (YZID00, ZYID00, YPMC00, YPZSL0, LSDJ00, YZZT00) "
          "select ZYID00, ZYID00, 'x', 2, 35, '1' from ZY_BRXXB0 B where CYRQ00 is null and ZYID00 % 8 = 2 "
          "and not exists (select 1 from BQ_YPYZ00 Z where Z.YZID00 = B.ZYID00)");
}

// The full year is the kept demo (its load takes half an hour), seeded here;
// smaller scales load afresh.
Database* open(Engine engine) {
  if (his::bench::BenchScale() < 1) return his::bench::ScaledDemoDb(engine, "reminders", seedReminders);
  Database* db = his::bench::KeptScaledDemoDb(engine);
  if (db) {
    seedReminders(*db);
    db->commit();
  }
  return db;
}

Database* sqliteDb() { return open(Engine::SQLite); }
Database* pgDb() { return open(Engine::PostgreSQL); }

const QStringList& gridFields() {
  static const QStringList f = {"DQBQMC", "RYCWH0", "ZYH000", "XM0000", "XB0000", "FBMC00", "RYTJ00",
                                "YJZJE0", "WJSJE0", "SJZYE0", "YBYJS0", "YBYZF0", "WSFCFE", "WSFYJE",
                                "YXQFJE", "BJJE00", "TYJE00", "RYLB00", "RYRQ00", "RYSJ00", "JFLBMC"};
  return f;
}

void refresh(benchmark::State& state, Database* (*open)()) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  his::deposits::ReminderSearch s;
  s.test = his::deposits::ReminderTest::AvailableAmount;
  qint64 batch = 0, rows = 0;
  for (auto _ : state) {
    batch = his::deposits::FillReminderBatch(*db, s, batch);
    const his::deposits::Rows list = his::deposits::LoadReminders(*db, batch, s);
    for (const QVariantMap& r : list) {
      for (const QString& f : gridFields()) benchmark::DoNotOptimize(r.value(f).toString().trimmed());
      benchmark::DoNotOptimize(his::deposits::ReminderRowColour(r));
    }
    rows = list.size();
  }
  his::deposits::DiscardReminderBatch(*db, batch);
  state.counters["rows"] = double(rows);
}

// The same rows by hand: the stays in hospital with their account, the
// uncharged documents and the running orders summed per stay.
void plain(benchmark::State& state, Database* (*open)()) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  qint64 rows = 0;
  for (auto _ : state) {
    QSqlQuery q = db->select(
        "select w.BMMC00, s.RYCWH0, s.ZYH000, s.XM0000, s.XB0000, f.FBMC00, NVL(s.RYTJ00, '直接入院'), "
        "COALESCE((select sum(p.JFJE00) from ZY_BRJFB0 p where p.ZYID00 = s.ZYID00 and p.JZDH00 = 0), 0), "
        "COALESCE((select sum(c.HJJE00) from ZY_BRFY00 c where c.ZYID00 = s.ZYID00 and c.JZDH00 = 0), 0), "
        "a.ZYE000, a.YBYJS0, a.YBYZF0, r.cf, y.yj, a.YXQFJE, a.BJJE00, a.TYJE00, s.RYLB00, s.RYRQ00, s.RYSJ00, "
        "j.JFLBMC, s.YBZYH0, s.ZYID00 "
        "from ZY_BRXXB0 s join ZY_BRZHXX a on a.BRID00 = s.BRID00 and cast(a.JFLBID as varchar(10)) = NVL(s.LBBH00, '2') "
        "left join (select ZYID00, sum(CFZJE0) cf from YF_ZYCF00 where CFZT00 = '0' group by ZYID00) r "
        "on r.ZYID00 = s.ZYID00 "
        "left join (select ZYID00, sum(ZJE000) yj from YJ_YW0000 where CXDJH0 is null and SFDJH0 = 0 group by ZYID00) y "
        "on y.ZYID00 = s.ZYID00 "
        "left join BM_BMBM00 w on w.BMBH00 = s.DQBQ00 left join BM_BRFBB0 f on f.FBBH00 = s.FBBH00 "
        "left join BM_BRJFLB j on j.JFLBID = a.JFLBID "
        "where substr(s.BRZT00, 1, 1) in ('2', '3') "
        "and NVL(a.ZYE000, 0) + NVL(a.YBYZF0, 0) - COALESCE(r.cf, 0) - COALESCE(y.yj, 0) <= a.BJJE00 "
        "order by s.DQBQ00, s.ZYID00");
    rows = his::bench::ReadEveryCellAsText(q);
  }
  state.counters["rows"] = double(rows);
}

void registerAll() {
  his::bench::RegisterFloorAndDesk("deposit_reminders", plain, "refresh_available_amount", refresh, sqliteDb, pgDb);
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
