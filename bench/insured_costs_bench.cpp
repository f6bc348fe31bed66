// The insured cost windows on the kept year (HIS_BENCH_SCALE=1 for the
// figures that count), each against the plain statements that make the same
// figures:
//
//   BM_ChargeShares_*  住院医保病人费用查询 over every insured stay in the
//                      ward at the end of today (the 20,000-line stays
//                      among them), against one GROUP BY of their lines
//                      with their documents;
//   BM_OverLimit_*     医保病人费用超界查询 with both limits 0, against the
//                      hand-written select of the same stays and totals;
//   BM_CostMonitor_*   医保病人费用监控 for the city category, against its
//                      two GROUP BYs (the average and the ward averages)
//                      and the patients' select.
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

#include "bench/scaled_demo.h"
#include "core/widgets/grid_model.h"
#include "reports/statistics/insured_charge_query.h"
#include "reports/statistics/insured_cost_monitor.h"
#include "reports/statistics/insured_over_limit.h"

namespace his {
namespace {

// Reads the result into a GridRowSet and takes the row count from it, so a timed statement also
// pays for building the row set. finish() releases the query before the callers roll back.
int Select(Database& db, const QString& sql, const Binds& binds = {}) {
  QSqlQuery q = db.select(sql, binds);
  const int rows = GridRowSet::FromQuery(q).rowCount();
  q.finish();
  return rows;
}

// In yyyyMMdd form, text order is date order ("20240229" < "20240301"), so the statements can
// compare it directly with stored dates.
QString Today() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

// Gives one row per stay: the total, then HJJE00 and ZFJE00 of the lines typed XY, ZCY or CY, then
// ZFJE00 of the rest. A null type counts with the rest. An XY line of 100 with ZFJE00 20 and an
// untyped line of 50 with ZFJE00 10 give 150, 100, 20, 10.
void BM_ChargeShares_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  int rows = 0;
  for (auto _ : state) {
    // The BRZT00 range is a text range: it takes '2' and anything that begins with '2', such as
    // '21'. Date and time are joined as text, so on 20240305 the bound :m is "2024030523:59:59".
    rows = Select(*db,
                  QStringLiteral("select H.ZYID00, sum(A.HJJE00), sum(case when coalesce(C.TJLB00, '') in ('XY', 'ZCY', 'CY')"
                                 " then A.HJJE00 else 0 end), sum(case when coalesce(C.TJLB00, '') in ('XY', 'ZCY', 'CY')"
                                 " then A.ZFJE00 else 0 end), sum(case when coalesce(C.TJLB00, '') in ('XY', 'ZCY', 'CY')"
                                 " then 0 else A.ZFJE00 end)"
                                 " from ZY_BRXXB0 S join ZY_FYMX00 A on A.ZYID00 = S.ZYID00 join ZY_BRFY00 H on H.DJH000 = A.DJH000"
                                 " join BM_YYSFXM B on B.SFXMID = A.XMBH00 join BM_FPXM00 C on C.FPXMID = B.ZYFPID"
                                 " where S.FBBH00 = 3 and S.BRZT00 >= '2' and S.BRZT00 < '3' and H.CZRQ00 <= :d"
                                 " and H.CZRQ00 || H.CZSJ00 <= :m"
                                 " group by H.ZYID00"),
                  {{QStringLiteral(":d"), Today()}, {QStringLiteral(":m"), Today() + QStringLiteral("23:59:59")}});
    // Ends the transaction the select ran in, so that each pass starts from the same state.
    // Nothing is lost, since only selects ran. It lies inside the timed loop.
    db->rollback();
  }
  state.counters["rows"] = rows;
}

// The window is built and FormShow called before the loop, so only the query click is timed. Both
// handlers are called directly, without an event loop.
void BM_ChargeShares_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = std::make_unique<statistics::TfrmZYSF_ZYYBBRFYCX>(*db);
  w->FormShow();
  int rows = 0;
  for (auto _ : state) {
    w->BtnQueryClick();
    rows = w->Result->rowCount();
  }
  state.counters["rows"] = rows;
  w->close();
}

// The left join keeps stays that have no documents; their sum is null rather than the row being
// dropped. The inner joins do drop a stay whose insurance category or ward has no match.
void BM_OverLimit_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  int rows = 0;
  for (auto _ : state) {
    rows = Select(*db,
                  QStringLiteral("select W.BMMC00, S.ZYH000, S.RYCWH0, P.BRXM00, P.BRXB00, P.BRCSRQ, E.YBMC00, S.ZZYSXM, S.RYRQ00,"
                                 " S.CYRQ00, sum(H.HJJE00) from ZY_BRXXB0 S join BM_BRXXB0 P on P.BRID00 = S.BRID00"
                                 " join IC_YBBRLB E on E.YBLB00 = P.YBLB00 and E.FBBH00 = P.FBBH00"
                                 " join BM_YBBRLB Y on Y.YBBRLB = P.YBBRLB and Y.YBZXLB = E.YBZXLB"
                                 " join BM_BMBM00 W on W.BMBH00 = S.DQBQ00 left join ZY_BRFY00 H on H.ZYID00 = S.ZYID00"
                                 " where S.FBBH00 = 3 and S.BRZT00 >= '2' and S.BRZT00 < '3' group by W.BMMC00, S.ZYH000, S.RYCWH0, P.BRXM00,"
                                 " P.BRXB00, P.BRCSRQ, E.YBMC00, S.ZZYSXM, S.RYRQ00, S.CYRQ00 order by W.BMMC00, S.RYCWH0"));
    db->rollback();
  }
  state.counters["rows"] = rows;
}

void BM_OverLimit_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = std::make_unique<statistics::TFrmZYSF_YBBRFYCJCX>(*db);
  w->FormShow();
  // Set after FormShow, so that these values stand whatever it puts in the fields, and before the
  // first click, which is to run with them.
  w->EdtYBFYZE->setText(QStringLiteral("0"));
  w->EdtNBFYZE->setText(QStringLiteral("0"));
  int rows = 0;
  for (auto _ : state) {
    w->BtnQueryClick();
    rows = w->Result->rowCount();
  }
  state.counters["rows"] = rows;
  w->close();
}

// Shared tail of the three monitor statements. It starts with a space to follow a select list, and
// ends in an open where clause so that group by or order by can be added. F sums the documents per
// stay before the join, so an average weighs stays, not documents: one stay with 100 and 200 and
// another with 60 average 180, not 120. A stay without documents has a null sum, which the select
// lists turn into 0.
const char* const kCity =
    " from ZY_BRXXB0 S join BM_BRXXB0 P on P.BRID00 = S.BRID00 join IC_YBBRLB E on E.YBLB00 = P.YBLB00 and E.FBBH00 = P.FBBH00"
    " join BM_BMBM00 W on W.BMBH00 = S.DQBQ00 left join (select ZYID00, sum(HJJE00) WJSJE0 from ZY_BRFY00"
    " where coalesce(JZDH00, 0) = 0 group by ZYID00) F on F.ZYID00 = S.ZYID00"
    " where S.YBZYH0 <> '0' and E.YBLB00 <> '0' and (S.CYRQ00 is null or trim(S.CYRQ00) = '')"
    " and coalesce(S.BRZT00, '') <> '9' and E.YBMC00 = :c";

void BM_CostMonitor_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  // Bound as a value because kCity goes through QLatin1String, which would garble Chinese text
  // written into it.
  const Binds city{{QStringLiteral(":c"), QStringLiteral("市医保")}};
  int rows = 0;
  for (auto _ : state) {
    // The row counts of the two averages are dropped; they run for their cost, and the counter
    // shows the patients' rows alone.
    Select(*db, QStringLiteral("select avg(coalesce(F.WJSJE0, 0))") + QLatin1String(kCity), city);
    Select(*db, QStringLiteral("select E.YBMC00, W.BMMC00, avg(coalesce(F.WJSJE0, 0))") + QLatin1String(kCity) +
                    QStringLiteral(" group by E.YBMC00, W.BMMC00"),
           city);
    rows = Select(*db,
                  QStringLiteral("select E.YBMC00, W.BMMC00, P.YBKH00, S.ZYH000, S.XM0000, S.RYCWH0, coalesce(F.WJSJE0, 0)") +
                      QLatin1String(kCity) + QStringLiteral(" order by W.BMMC00"),
                  city);
    db->rollback();
  }
  state.counters["rows"] = rows;
}

void BM_CostMonitor_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = std::make_unique<statistics::TfrmZYSF_YBBRFYJK>(*db);
  w->FormShow();
  // The choice must follow FormShow and come before the click. findText gives -1 for a name not in
  // the list, and the box would then have no selection.
  w->edYBZXMC->setCurrentIndex(w->edYBZXMC->findText(QStringLiteral("市医保")));
  int rows = 0;
  for (auto _ : state) {
    w->BtnQueryClick();
    rows = w->Result->rowCount();
  }
  state.counters["rows"] = rows;
  w->close();
}

void RegisterAll() {
  // An unset, non-numeric, zero or negative value falls back to 5.
  const int iterations =
      qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") > 0 ? qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") : 5;
  for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
    const std::string n = e == Engine::SQLite ? "/SQLite" : "/PostgreSQL";
    const auto add = [&](const char* name, void (*fn)(benchmark::State&, Engine)) {
      // A fixed iteration count replaces the library's own search for a long enough run. The
      // engine is stored with the benchmark and passed to fn after the state; the name is copied,
      // so the temporary string may go.
      benchmark::RegisterBenchmark((name + n).c_str(), fn, e)->Unit(benchmark::kMillisecond)->Iterations(iterations);
    };
    add("BM_ChargeShares_Select", BM_ChargeShares_Select);
    add("BM_ChargeShares_Run", BM_ChargeShares_Run);
    add("BM_OverLimit_Select", BM_OverLimit_Select);
    add("BM_OverLimit_Run", BM_OverLimit_Run);
    add("BM_CostMonitor_Select", BM_CostMonitor_Select);
    add("BM_CostMonitor_Run", BM_CostMonitor_Run);
  }
}

}  // namespace
}  // namespace his

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform plugin when constructed. Offscreen
  // lets the windows run without a display; a platform already set in the environment is kept.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  his::schema::registerProcedures();
  const int rc = his::bench::RunBenchmarks(argc, argv, his::RegisterAll);
  // Runs after the last benchmark but while app still exists; rc is held so that the exit code is
  // still that of the benchmarks.
  his::bench::detail::cleanup().run();
  return rc;
}
