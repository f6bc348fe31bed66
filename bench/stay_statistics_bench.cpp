// The statistics of stays on the kept year (HIS_BENCH_SCALE=1 for the
// figures that count): each window's run against a hand-written select of
// the same rows and sums.
//
//   BM_Discharged_*   病人出入院情况查询, "出院病人" over the last year: the
//                     stays with their charges, deposits, scheme payments,
//                     catalogue, examination and drug sums and days;
//   BM_Admissions_*   病人住院情况统计, the year's admissions with the
//                     receipt of each first deposit;
//   BM_Absconded_*    擅自出院病人统计, the year's absconded patients with
//                     their charges, deposits and invoice numbers.
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

#include "bench/scaled_demo.h"
#include "core/widgets/grid_model.h"
#include "report_framework/report_run_service.h"
#include "reports/statistics/admission_discharge_query.h"
#include "reports/statistics/stay_lists.h"

namespace his {
namespace {

using report_framework::ReportColumns;
using statistics::TfrmStatisticsWindow;

// The generated year ends on 2026-12-14.
const QDate kFrom(2025, 12, 15), kTo(2026, 12, 14);
// The same days as kFrom and kTo, as yyyyMMdd text: the windows take QDate, while the hand-written
// selects bind text and compare it with text day columns. Eight-digit days sort as text in date
// order, so >= and <= work. Change both pairs together, or the two halves of a benchmark cover
// different stays.
const QString kFromDay = QStringLiteral("20251215"), kToDay = QStringLiteral("20261214");

// Make is called with the database and returns a new window by raw pointer, which the unique_ptr
// takes over. The dates go in after FormShow, so the fixed year is what stands in the boxes when
// Run reads them, whatever FormShow put there.
template <class Make>
std::unique_ptr<TfrmStatisticsWindow> Window(Database& db, Make make) {
  std::unique_ptr<TfrmStatisticsWindow> w(make(db));
  w->FormShow();
  w->edFromDate->setDate(kFrom);
  w->edToDate->setDate(kTo);
  return w;
}

// A window's run as "统计(&U)" makes it: its rows and its columns.
int Run(TfrmStatisticsWindow& w, Database& db) {
  GridRowSet rows;
  // A spec comes in one of two kinds: with computeRows it delivers finished rows itself; without
  // it, compose fills the SQL text and binds from the window's boxes and the select is run here.
  if (w.spec().computeRows) {
    rows = w.spec().computeRows(w, db);
  } else {
    QString sql;
    Binds binds;
    w.spec().compose(w, sql, binds);
    rows = report_framework::RunComposedSelect(db, sql, binds, w.spec().captions.types);
  }
  // The columns are built and then dropped: they are here so that their cost is timed along with
  // the rows. adjustColumns is optional, hence the test before the call.
  std::vector<GridColumnSpec> columns = ReportColumns(db, rows, w.spec().captions, 0, 0);
  if (w.spec().adjustColumns) w.spec().adjustColumns(w, db, 0, columns);
  // Ends whatever transaction the run opened, so that each iteration starts from the same state.
  // The row set is held in memory and can still be counted afterwards.
  db.rollback();
  return rows.rowCount();
}

// The floor's counterpart of Run: it pays for reading the result into a GridRowSet too, but builds
// no columns. The count is taken first, then finish() lets go of the statement before the
// rollback.
int Select(Database& db, const QString& sql, const Binds& binds) {
  QSqlQuery q = db.select(sql, binds);
  const int rows = GridRowSet::FromQuery(q).rowCount();
  q.finish();
  db.rollback();
  return rows;
}

// Charges, deposits, scheme payments and line sums are each grouped by stay before they are
// joined. Joined raw, a stay with 3 deposits and 2 settlements would come out as 6 rows with
// inflated sums.
void BM_Discharged_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  int rows = 0;
  // A null ZFBL00 counts as 1. A drug line of 100 with ZFBL00 0.2 adds to NLHJJE and YPHJJE; with
  // null it adds to YPHJJE and YPZFJE instead. Days have a floor of one: in and out on the same
  // day gives 0 and shows 1, while the 10th to the 13th shows 3.
  for (auto _ : state)
    rows = Select(*db,
                  QStringLiteral(
                      "select A.*, F.FBMC00, W.BMMC00 DQBQMC, K.BMMC00 DQKSMC, D.FYJE00, coalesce(P.YJJZE0, 0) YJJZE0,"
                      " coalesce(S.NLHJJE, 0) NLHJJE, coalesce(S.JCHJJE, 0) JCHJJE, coalesce(S.YPHJJE, 0) YPHJJE,"
                      " coalesce(S.YPZFJE, 0) YPZFJE, coalesce(B.BCHJJE, 0) BCHJJE,"
                      " case when days_between(A.RYRQ00, A.SJCYRQ) < 1 then 1 else days_between(A.RYRQ00, A.SJCYRQ) end ZYTS00"
                      " from ZY_BRXXB0 A left join BM_BRFBB0 F on F.FBBH00 = A.FBBH00"
                      " left join BM_BMBM00 W on W.BMBH00 = A.DQBQ00 left join BM_BMBM00 K on K.BMBH00 = A.DQKS00"
                      " left join (select ZYID00, sum(HJJE00) FYJE00 from ZY_BRFY00 group by ZYID00) D on D.ZYID00 = A.ZYID00"
                      " left join (select ZYID00, sum(JFJE00) YJJZE0 from ZY_BRJFB0 where JFBZ00 in ('0', '1')"
                      "   and JZDH00 <> 1 and JFLBID <> 0 group by ZYID00) P on P.ZYID00 = A.ZYID00"
                      " left join (select J.ZYID00, sum(coalesce(J.TCJJZF, 0) + coalesce(J.SBTCJJ, 0) + coalesce(J.JJZFE0, 0)"
                      "   + coalesce(J.SYBXZF, 0) + coalesce(J.GWYBZ0, 0)) BCHJJE from ZY_JZB000 J group by J.ZYID00) B"
                      "   on B.ZYID00 = A.ZYID00"
                      " left join (select M.ZYID00,"
                      "   sum(case when coalesce(M.ZFBL00, 1) < 1 then M.HJJE00 else 0 end) NLHJJE,"
                      "   sum(case when C.TJLB00 = 'JC' then M.HJJE00 else 0 end) JCHJJE,"
                      "   sum(case when M.SFYP00 = 'Y' or C.TJLB00 in ('XY', 'ZCY', 'CY') then M.HJJE00 else 0 end) YPHJJE,"
                      "   sum(case when (M.SFYP00 = 'Y' or C.TJLB00 in ('XY', 'ZCY', 'CY')) and coalesce(M.ZFBL00, 1) >= 1"
                      "     then M.HJJE00 else 0 end) YPZFJE"
                      "   from ZY_FYMX00 M left join BM_YYSFXM I on I.SFXMID = M.XMBH00"
                      "   left join BM_FPXM00 C on C.FPXMID = I.ZYFPID group by M.ZYID00) S on S.ZYID00 = A.ZYID00"
                      " where A.BRZT00 in ('4', '5', '6') and A.CYRQ00 >= :f and A.CYRQ00 <= :t order by W.BMMC00, A.ZYH000"),
                  {{":f", kFromDay}, {":t", kToDay}});
  state.counters["rows"] = rows;
}

void BM_Discharged_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  // Made outside the loop, so building and showing the window is not timed, only its run.
  auto w = Window(*db, statistics::NewAdmissionDischargeQuery);
  // findChild looks the box up by object name and gives null when none matches, so this string
  // must follow the window's own name for it. The choice is made after FormShow, like the dates.
  w->findChild<QComboBox*>(QStringLiteral("edTJLB00"))->setCurrentText(QStringLiteral("出院病人"));
  int rows = 0;
  for (auto _ : state) rows = Run(*w, *db);
  state.counters["rows"] = rows;
}

void BM_Admissions_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  int rows = 0;
  // The first deposit is the lowest DJH000 among a stay's positive rows with JFBZ00 '0': of 17
  // (-200), 21 (500) and 30 (300) it is 21. That number is joined back to fetch the amount and
  // receipt. A stay without one keeps its row, with both null.
  for (auto _ : state)
    rows = Select(*db,
                  QStringLiteral(
                      "select Z.RYRQ00, Z.ZYH000, B.BRXM00, B.BRXB00, B.BRCSRQ, Z.RYZDMC, B.BRLXDZ, B.BRLXDH, Z.CYRQ00,"
                      " W.BMMC00, Z.RCYFH0, R.PJXH00, P.JFJE00, F.FBMC00, B.BRDH00, B.BRJTDZ"
                      " from ZY_BRXXB0 Z join BM_BRXXB0 B on B.BRID00 = Z.BRID00"
                      " left join BM_BMBM00 W on W.BMBH00 = Z.DQBQ00 left join BM_BRFBB0 F on F.FBBH00 = Z.FBBH00"
                      " left join (select ZYID00, min(DJH000) DJH000 from ZY_BRJFB0 where JFBZ00 = '0' and JFJE00 > 0"
                      "   group by ZYID00) D on D.ZYID00 = Z.ZYID00"
                      " left join ZY_BRJFB0 P on P.DJH000 = D.DJH000 left join ZY_PJSYQK R on R.PJH000 = P.PJH000"
                      " where Z.BRZT00 <> '9' and Z.RYRQ00 >= :f and Z.RYRQ00 <= :t order by Z.ZYH000"),
                  {{":f", kFromDay}, {":t", kToDay}});
  state.counters["rows"] = rows;
}

void BM_Admissions_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = Window(*db, statistics::NewAdmissionList);
  int rows = 0;
  for (auto _ : state) rows = Run(*w, *db);
  state.counters["rows"] = rows;
}

void BM_Absconded_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  int rows = 0;
  // Settlements are joined ungrouped, since each may have its own invoice number: a stay settled
  // twice gives two rows repeating the same charges and deposits, and an unsettled one gives a
  // single row with no number. Charges are summed here from the lines in ZY_FYMX00, not from
  // ZY_BRFY00 as in the discharged select.
  for (auto _ : state)
    rows = Select(*db,
                  QStringLiteral(
                      "select A.XM0000, W.BMMC00, A.RYCWH0, A.CYDJRQ, A.CYRQ00, coalesce(L.HJJE00, 0),"
                      " coalesce(P.JFJE00, 0), R.PJXH00"
                      " from ZY_BRXXB0 A left join BM_BMBM00 W on W.BMBH00 = A.DQBQ00"
                      " left join (select ZYID00, sum(HJJE00) HJJE00 from ZY_FYMX00 group by ZYID00) L on L.ZYID00 = A.ZYID00"
                      " left join (select ZYID00, sum(JFJE00) JFJE00 from ZY_BRJFB0 where JFBZ00 in ('0', '1')"
                      "   and JZDH00 <> 1 and JFLBID <> 0 group by ZYID00) P on P.ZYID00 = A.ZYID00"
                      " left join ZY_JZB000 J on J.ZYID00 = A.ZYID00 left join ZY_PJSYQK R on R.PJH000 = J.PJH000"
                      " where A.BRZT00 = '5' and A.CYRQ00 >= :f and A.CYRQ00 <= :t order by W.BMMC00, A.ZYID00, J.JZDH00"),
                  {{":f", kFromDay}, {":t", kToDay}});
  state.counters["rows"] = rows;
}

void BM_Absconded_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = Window(*db, statistics::NewAbscondedList);
  int rows = 0;
  for (auto _ : state) rows = Run(*w, *db);
  state.counters["rows"] = rows;
}

void RegisterAll() {
  for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
    const std::string n = e == Engine::SQLite ? "/SQLite" : "/PostgreSQL";
    // Registers one function under its name plus the engine, such as BM_Discharged_Run/SQLite.
    // Five iterations are fixed, so both halves of a pair are averaged over the same number of
    // runs.
    const auto add = [&](const char* name, void (*fn)(benchmark::State&, Engine)) {
      benchmark::RegisterBenchmark((name + n).c_str(), fn, e)->Unit(benchmark::kMillisecond)->Iterations(5);
    };
    add("BM_Discharged_Select", BM_Discharged_Select);
    add("BM_Discharged_Run", BM_Discharged_Run);
    add("BM_Admissions_Select", BM_Admissions_Select);
    add("BM_Admissions_Run", BM_Admissions_Run);
    add("BM_Absconded_Select", BM_Absconded_Select);
    add("BM_Absconded_Run", BM_Absconded_Run);
  }
}

}  // namespace
}  // namespace his

int main(int argc, char** argv) {
  // Must come before QApplication, whose constructor loads the platform plugin. A platform already
  // set is kept; unset or empty becomes offscreen, so the windows need no display.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  his::schema::registerProcedures();
  const int rc = his::bench::RunBenchmarks(argc, argv, his::RegisterAll);
  // Runs while the QApplication still exists and after the benchmarks have destroyed their
  // windows. The result is kept in rc first, so the cleanup happens whatever the outcome.
  his::bench::detail::cleanup().run();
  return rc;
}
