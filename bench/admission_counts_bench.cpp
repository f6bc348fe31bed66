// 病人出入院次数统计 on the kept year (HIS_BENCH_SCALE=1 for the figures that
// count): the window's run over the year's last month, admissions and
// discharges by ward, against the GROUP BY of the same stays by day and
// ward.
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

#include "bench/scaled_demo.h"
#include "core/widgets/grid_model.h"
#include "reports/statistics/admission_counts.h"

namespace his {
namespace {

// The generated year ends on 2026-12-14.
const QDate kFrom(2026, 11, 15), kTo(2026, 12, 14);

// The floor: one grouped select, with its rows loaded into a GridRowSet so that fetching them is
// timed too.
void Select(benchmark::State& state, Engine engine, bool discharges) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  // Discharges are grouped by CYRQ00 and DQBQ00, admissions by RYRQ00 and RYBQ00.
  const QString day = discharges ? QStringLiteral("CYRQ00") : QStringLiteral("RYRQ00");
  const QString ward = discharges ? QStringLiteral("DQBQ00") : QStringLiteral("RYBQ00");
  int rows = 0;
  for (auto _ : state) {
    // Dates are yyyyMMdd text, so comparing them as text follows the calendar; 20261115 to
    // 20261214 covers 30 days, both ends included. The coalesce keeps stays whose BRZT00 is null,
    // which a bare <> would drop.
    QSqlQuery q = db->select(QStringLiteral("select %1, %2, count(*) from ZY_BRXXB0 where %1 >= :f and %1 <= :t"
                                            " and coalesce(BRZT00, '') <> '9' group by %1, %2")
                                 .arg(day, ward),
                             {{QStringLiteral(":f"), kFrom.toString(QStringLiteral("yyyyMMdd"))},
                              {QStringLiteral(":t"), kTo.toString(QStringLiteral("yyyyMMdd"))}});
    rows = GridRowSet::FromQuery(q).rowCount();
    // The query is finished before the rollback, so no open select is left when the transaction
    // ends.
    q.finish();
    db->rollback();
  }
  state.counters["rows"] = rows;
}

// Builds and fills the window once; only the query click and the row count are timed.
void Run(benchmark::State& state, Engine engine, bool discharges) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = std::make_unique<statistics::TfrmZYSF_BQBRRCY_BB0000>(*db);
  w->FormShow();
  // The dates are set after FormShow, so nothing it puts in these fields can replace them.
  w->edFromDate->setDate(kFrom);
  w->edToDate->setDate(kTo);
  report_framework::Control<QRadioButton>(*w, discharges ? "RadioButton2" : "rbFPXM")->setChecked(true);
  int rows = 0;
  for (auto _ : state) {
    w->BtnQueryClick();
    rows = w->Result->rowCount();
  }
  state.counters["rows"] = rows;
  w->close();
}

// Wrappers that fix the discharges flag, because add takes a plain function pointer with only
// state and engine.
void BM_Admissions_Select(benchmark::State& state, Engine engine) { Select(state, engine, false); }
void BM_Admissions_Run(benchmark::State& state, Engine engine) { Run(state, engine, false); }
void BM_Discharges_Select(benchmark::State& state, Engine engine) { Select(state, engine, true); }
void BM_Discharges_Run(benchmark::State& state, Engine engine) { Run(state, engine, true); }

void RegisterAll() {
  // Unset, non-numeric, zero or negative values all fall back to 5.
  const int iterations =
      qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") > 0 ? qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") : 5;
  for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
    const std::string n = e == Engine::SQLite ? "/SQLite" : "/PostgreSQL";
    const auto add = [&](const char* name, void (*fn)(benchmark::State&, Engine)) {
      // Names come out as BM_Admissions_Run/SQLite, for example.
      benchmark::RegisterBenchmark((name + n).c_str(), fn, e)->Unit(benchmark::kMillisecond)->Iterations(iterations);
    };
    add("BM_Admissions_Select", BM_Admissions_Select);
    add("BM_Admissions_Run", BM_Admissions_Run);
    add("BM_Discharges_Select", BM_Discharges_Select);
    add("BM_Discharges_Run", BM_Discharges_Run);
  }
}

}  // namespace
}  // namespace his

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform when constructed; a value already set
  // is kept.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  his::schema::registerProcedures();
  const int rc = his::bench::RunBenchmarks(argc, argv, his::RegisterAll);
  // Runs after the last benchmark, while the QApplication still exists.
  his::bench::detail::cleanup().run();
  return rc;
}
