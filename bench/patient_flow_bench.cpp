// 病人流动统计 and 本院离休病人统计 on the kept year (HIS_BENCH_SCALE=1 for the
// figures that count), each against the plain statements of the same
// figures:
//
//   BM_FlowPeriod_*   the period page over the year by ward, against a
//                     GROUP BY of the year's admissions, discharges and
//                     transfers by ward and the census of its first day;
//   BM_RetiredStays_* the retired cadres by stay over the year, against the
//                     GROUP BY of their lines by stay and invoice item.
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QSqlQuery>
#include <QTabBar>
#include <QTimeEdit>
#include <benchmark/benchmark.h>
#include <memory>

#include "bench/scaled_demo.h"
#include "core/widgets/grid_model.h"
#include "reports/statistics/patient_flow.h"
#include "reports/statistics/retired_cadres.h"

namespace his {
namespace {

// The generated year ends on 2026-12-14.
const QDate kFrom(2025, 12, 15), kTo(2026, 12, 14);
// The same two days as kFrom and kTo, as text for the plain statements; the windows get the QDate
// form. A change to one pair must be made to the other, or the two sides would measure different
// periods.
const QString kFromDay = QStringLiteral("20251215"), kToDay = QStringLiteral("20261214");

// Runs a statement, reads its whole result into grid rows as a window would, and returns their
// number. The query is finished before the return, so a caller may roll back straight away.
int Select(Database& db, const QString& sql, const Binds& binds) {
  QSqlQuery q = db.select(sql, binds);
  const int rows = GridRowSet::FromQuery(q).rowCount();
  q.finish();
  return rows;
}

// Four statements make up one pass. The "rows" counter comes from the last of them, the transfers,
// so it is the number of wards with a transfer in the period and not a total.
void BM_FlowPeriod_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Binds binds{{QStringLiteral(":f"), kFromDay}, {QStringLiteral(":t"), kToDay}};
  int rows = 0;
  for (auto _ : state) {
    // The census at the start, the admissions, discharges and transfers.
    Select(*db,
           QStringLiteral("select DQBQ00, count(*) from ZY_BRXXB0 where coalesce(BRZT00, '') <> '9' and RYRQ00 < :f"
                          " and (CYRQ00 is null or CYRQ00 >= :t) group by DQBQ00"),
           binds);
    Select(*db,
           QStringLiteral("select RYBQ00, count(*) from ZY_BRXXB0 where coalesce(BRZT00, '') <> '9' and RYRQ00 >= :f"
                          " and RYRQ00 <= :t group by RYBQ00"),
           binds);
    Select(*db,
           QStringLiteral("select DQBQ00, count(*), sum(1) from ZY_BRXXB0 where coalesce(BRZT00, '') <> '9' and CYRQ00 >= :f"
                          " and CYRQ00 <= :t group by DQBQ00"),
           binds);
    rows = Select(*db,
                  QStringLiteral("select BQ0000, count(*) from ZY_BRLDB0 where JSRQ00 >= :f and JSRQ00 <= :t group by BQ0000"),
                  binds);
    db->rollback();
  }
  state.counters["rows"] = rows;
}

// Times the query button on the period page; the window is built, shown and set up once before the
// loop.
void BM_FlowPeriod_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = std::make_unique<statistics::TfrmBq_Brldtj>(*db);
  w->FormShow();
  {
    // Switches the page without its change signal reaching any handler, so the switch starts
    // nothing by itself. The braces end the block before the dates are set, and signals work again
    // by the time of the click.
    const QSignalBlocker quiet(w->PageControl1);
    w->PageControl1->setCurrentIndex(statistics::TfrmBq_Brldtj::kPeriod);
  }
  w->edFromDate->setDate(kFrom);
  w->edToDate->setDate(kTo);
  int rows = 0;
  for (auto _ : state) {
    w->BtnQueryClick();
    rows = w->Result->rowCount();
  }
  state.counters["rows"] = rows;
  w->close();
}

// The yardstick groups by stay and invoice item, so a stay billed under three invoice items gives
// three rows; its "rows" counter counts such pairs, not stays.
void BM_RetiredStays_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  // The bare days and the day with time bound the same period; the latter compares with CZRQ00 ||
  // CZSJ00 as text, from "2025121500:00:00" to "2026121423:59:59".
  const Binds binds{{QStringLiteral(":f"), kFromDay + QStringLiteral("00:00:00")},
                    {QStringLiteral(":t"), kToDay + QStringLiteral("23:59:59")},
                    {QStringLiteral(":fd"), kFromDay}, {QStringLiteral(":td"), kToDay}};
  int rows = 0;
  for (auto _ : state) {
    // The joins are inner ones: a charge line whose item or invoice item has no match falls out of
    // the sum, as does a patient whose BRZTQK is null. trim() lets a value with leading blanks
    // still match the prefix.
    rows = Select(*db,
                  QStringLiteral("select S.ZYID00, C.BH0000, sum(A.HJJE00) from ZY_FYMX00 A join ZY_BRFY00 H on H.DJH000 = A.DJH000"
                                 " join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00 join BM_BRXXB0 P on P.BRID00 = S.BRID00"
                                 " join BM_YYSFXM B on B.SFXMID = A.XMBH00 join BM_FPXM00 C on C.FPXMID = B.ZYFPID"
                                 " where trim(P.BRZTQK) like '离休%' and H.CZRQ00 >= :fd and H.CZRQ00 <= :td"
                                 " and H.CZRQ00 || H.CZSJ00 >= :f and H.CZRQ00 || H.CZSJ00 <= :t group by S.ZYID00, C.BH0000"),
                  binds);
    db->rollback();
  }
  state.counters["rows"] = rows;
}

// Times the same year through the window's query button, with the dates and times set once after
// FormShow.
void BM_RetiredStays_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = std::make_unique<statistics::TFrmZYSF_TJ_BYLXBRTJBR>(*db);
  w->FormShow();
  w->edFromDate->setDate(kFrom);
  w->edFromTime->setTime(QTime(0, 0, 0));
  w->edToDate->setDate(kTo);
  // The last second of the day, matching the yardstick's "23:59:59", so the final day counts in
  // full on both sides.
  w->edToTime->setTime(QTime(23, 59, 59));
  int rows = 0;
  for (auto _ : state) {
    w->BtnQueryClick();
    rows = w->Result->rowCount();
  }
  state.counters["rows"] = rows;
  w->close();
}

void RegisterAll() {
  // The environment can raise or lower the number of passes; 0, a negative value or text that
  // isn't a number gives 5.
  const int iterations =
      qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") > 0 ? qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") : 5;
  for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
    const std::string n = e == Engine::SQLite ? "/SQLite" : "/PostgreSQL";
    // Registers one function per engine under its name plus the engine's suffix, such as
    // "BM_FlowPeriod_Run/SQLite", with a fixed number of passes.
    const auto add = [&](const char* name, void (*fn)(benchmark::State&, Engine)) {
      benchmark::RegisterBenchmark((name + n).c_str(), fn, e)->Unit(benchmark::kMillisecond)->Iterations(iterations);
    };
    add("BM_FlowPeriod_Select", BM_FlowPeriod_Select);
    add("BM_FlowPeriod_Run", BM_FlowPeriod_Run);
    add("BM_RetiredStays_Select", BM_RetiredStays_Select);
    add("BM_RetiredStays_Run", BM_RetiredStays_Run);
  }
}

}  // namespace
}  // namespace his

// Sets up in a fixed order: platform, application, procedures, then the benchmarks. The clean-up
// follows while the application still exists, and the benchmarks' result is returned after it.
int main(int argc, char** argv) {
  // An unset or empty variable becomes "offscreen", so the windows need no display.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  his::schema::registerProcedures();
  const int rc = his::bench::RunBenchmarks(argc, argv, his::RegisterAll);
  his::bench::detail::cleanup().run();
  return rc;
}
