// The receipt keeper's usage list of a range and the usage return's count
// over it, on the demo hospital at scale: the busiest cashier's invoice range
// (his year of invoices), each against its floor in the same run (each
// should stay under twice its floor): the same papers by a hand-written
// select, every cell read, and the return's count and voided serials by two
// hand-written selects. Both ways must find the same papers before either is
// timed. SQLite always, PostgreSQL as well when HIS_TEST_PG names a server.
#include <QApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include "bench/scaled_demo.h"
#include "cashier/hand_in_grids.h"
#include "core/widgets/grid_model.h"
#include "cashier/receipt_issue_service.h"
#include "cashier/receipt_usage_service.h"
#include "core/db/database.h"

namespace {

using his::Database;
using his::Engine;
namespace ca = his::cashier;

// The busiest invoice cashier's year of invoices as one range of his stock:
// the demo numbers its invoices "FP" and eight digits outside any range, so
// in the run's own transaction (rolled back at the end) his serials lose the
// letters and a range is issued over them.
QVariantMap busiestRange(Database& db) {
  const qint64 holder = db.scalar(
      "select CZY000 from ZY_PJSYQK where PLBH00 = 3 group by CZY000 order by count(*) desc, CZY000 limit 1")
                            .toLongLong();
  db.exec("update ZY_PJSYQK set PJXH00 = substr(PJXH00, 3) where PLBH00 = 3 and CZY000 = :h and PJXH00 like 'FP%'",
          {{":h", holder}});
  QSqlQuery q = db.select("select min(PJXH00), max(PJXH00), min(DYRQ00) from ZY_PJSYQK where PLBH00 = 3 and "
                          "CZY000 = :h and length(PJXH00) = 8",
                          {{":h", holder}});
  q.next();
  const QString first = q.value(0).toString(), last = q.value(1).toString(), issued = q.value(2).toString();
  q.finish();
  db.exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000) "
          "values (990901, 3, :h, ' ', :f, :l, :c, 'N', :d, 0)",
          {{":h", holder}, {":f", first}, {":l", last}, {":c", QString::number(last.toLongLong() + 1).rightJustified(8, '0')},
           {":d", issued}});
  const ca::StockRows rows =
      ca::RowsByName(db.select("select * from VW_BM_PJLYQK where PJLYID = 990901"));
  return rows.isEmpty() ? QVariantMap() : rows.first();
}

// The floor of the usage list: the range's papers by the holder, kind and
// issue day, the serials of the range's width compared as texts.
int usageFloor(Database& db, const QVariantMap& r) {
  QSqlQuery q = db.select(
      "select PJH000, PLMC00, PJXH00, CZYXM0, DYRQ00, DYSJ00, XM0000, XB0000, XJJE00, ZZJE00, YHKJE0, JKDID0, PJZT00 "
      "from ZY_PJSYQK where PLBH00 = 3 and CZY000 = :h and DYRQ00 >= :d and PJXH00 >= :f and PJXH00 <= :l "
      "and length(PJXH00) = :n order by PJXH00 desc",
      {{":h", r.value("PJSYR0")}, {":d", r.value("PJFFRQ")}, {":f", r.value("PJQSH0").toString().trimmed()},
       {":l", r.value("PJZZH0").toString().trimmed()}, {":n", int(r.value("PJQSH0").toString().trimmed().size())}});
  return his::bench::ReadEveryCell(q);
}

int usageList(Database& db, const QVariantMap& r, his::GridModel& grid) {
  grid.setRows(ca::RangeUsage(db, r));
  return grid.rowCount();
}

// The floor of the return: the used papers' count and amount, the voided serials.
int returnFloor(Database& db, const QVariantMap& r) {
  const his::Binds b{{":f", r.value("PJQSH0").toString().trimmed()}, {":l", r.value("PJZZH0").toString().trimmed()}};
  QSqlQuery used = db.select(
      "select count(*), sum(coalesce(XJJE00, 0) + coalesce(ZZJE00, 0) + coalesce(YHKJE0, 0)) from ZY_PJSYQK where "
      "PJZT00 = '0' and PLBH00 = 3 and PJXH00 >= :f and PJXH00 <= :l",
      b);
  used.next();
  const int n = used.value(0).toInt();
  used.finish();
  QSqlQuery voided = db.select(
      "select PJXH00 from ZY_PJSYQK where PJZT00 = '1' and PLBH00 = 3 and PJXH00 >= :f and PJXH00 <= :l order by 1", b);
  return n + his::bench::ReadEveryCell(voided);
}

int returnCount(Database& db, const QVariantMap& r) {
  const ca::ReceiptUsage u = ca::CountReceiptUsage(db, 3, r.value("PJQSH0").toString(), r.value("PJZZH0").toString());
  return u.usedCount.toInt() + u.voidedCount;
}

template <bool Return>
void run(benchmark::State& state, Engine engine, bool desk) {
  Database* db = his::bench::BenchScale() >= 1 ? his::bench::KeptScaledDemoDb(engine)
                                               : his::bench::ScaledDemoDb(engine, QStringLiteral("receipt_usage"));
  if (!db) {
    state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
    return;
  }
  const QVariantMap r = busiestRange(*db);
  // The usage list's model, rows put in as the keeper's desk puts them.
  his::GridModel grid;
  const int rows = Return ? returnFloor(*db, r) : usageFloor(*db, r);
  if (rows == 0 || (Return ? returnCount(*db, r) : usageList(*db, r, grid)) != rows) {
    state.SkipWithError("the desk and the floor's select find different papers");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(Return ? (desk ? returnCount(*db, r) : returnFloor(*db, r))
                                    : (desk ? usageList(*db, r, grid) : usageFloor(*db, r)));
  db->rollback();
  state.counters["rows"] = rows;
}

void registerAll() {
  his::bench::RegisterFloorAndDeskOnEngines("receipt_usage", "floor_select", "usage_list", run<false>);
  his::bench::RegisterFloorAndDeskOnEngines("usage_return", "floor_selects", "usage_count", run<true>);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  his::schema::registerProcedures();
  const int rc = his::bench::RunBenchmarks(argc, argv, registerAll);
  his::bench::detail::cleanup().run();
  return rc;
}
