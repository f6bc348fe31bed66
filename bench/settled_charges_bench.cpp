// 病人结算费用报表 on the kept year (HIS_BENCH_SCALE=1 for the figures that
// count): a row per patient by invoice item over the whole year of
// settlements, with its batch read and captioned, against one INSERT …
// SELECT … GROUP BY of the same sums (each invoice item's column, the drugs,
// the antibiotics, the three parts) and the batch's SELECT.
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QSqlQuery>
#include <QTimeEdit>
#include <benchmark/benchmark.h>
#include <memory>

#include "bench/scaled_demo.h"
#include "core/widgets/grid_model.h"
#include "reports/income/income_lines.h"
#include "reports/statistics/settled_charges.h"

namespace his {
namespace {

// The generated year ends on 2026-12-14.
const QDate kFrom(2025, 12, 15), kTo(2026, 12, 14);

// The floor is one INSERT … SELECT that writes a row per stay under a fresh batch number, then a
// select of that batch with the stay's and patient's captions. Both statements and the rollback
// fall inside the timed loop.
void BM_Settled_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  QString columns, sums;
  // The column list and the sums grow in the same pass because the insert pairs them by position
  // alone; a column added to one string only would shift every later amount into the wrong column.
  for (int n = 1; n <= 13; ++n) {
    const QString code = income::ColumnDigits(n);
    columns += QStringLiteral(", SFXM%1").arg(code);
    sums += QStringLiteral(", sum(case when C.BH0000 = '%1' then A.HJJE00 else 0 end)").arg(code);
  }
  const QString drug = QStringLiteral("C.TJLB00 in ('XY', 'ZCY', 'CY')");
  int rows = 0;
  for (auto _ : state) {
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
    // The bounds are text: :f2 becomes 2025121500:00:00 and :t2 2026121423:59:59, compared with
    // JZRQ00 || JZSJ00. Text order matches time order only while both sides keep this fixed width.
    const Binds binds{{QStringLiteral(":b"), batch},
                      {QStringLiteral(":f"), kFrom.toString(QStringLiteral("yyyyMMdd"))},
                      {QStringLiteral(":t"), kTo.toString(QStringLiteral("yyyyMMdd"))},
                      {QStringLiteral(":f2"), kFrom.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("00:00:00")},
                      {QStringLiteral(":t2"), kTo.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("23:59:59")}};
    // The three-argument arg() fills %1, %2 and %3 in one pass and applies to the first literal
    // only; the join appended after it has to supply the alias C that the sums and the drug test
    // use.
    db->exec(QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, SFXM199%1, XMHJ00, YPHJ00, SFXM95, SFXM97, SFXM98, SFXM99)"
                            " select :b, A.ZYID00, A.ZYID00%2, sum(A.HJJE00), sum(case when %3 then A.HJJE00 else 0 end),"
                            " sum(case when %3 and coalesce(trim(Y.KSSJB0), '') not in ('', '0') then A.HJJE00 else 0 end),"
                            " sum(A.ZFJE00), sum(A.JZJE00), sum(A.GFJE00)"
                            " from ZY_FYMX00 A join ZY_JZB000 J on J.JZDH00 = A.JZDH00 and A.JZDH00 > 2"
                            " join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00")
                 .arg(columns, sums, drug) +
                 income::ItemJoin(income::ItemLevel::Invoice) +
                 QStringLiteral(" left join BM_YD0000 Y on Y.YPNM00 = A.XMBH00"
                                " where J.JZRQ00 >= :f and J.JZRQ00 <= :t and J.JZRQ00 || J.JZSJ00 >= :f2"
                                " and J.JZRQ00 || J.JZSJ00 <= :t2 group by A.ZYID00"),
             binds);
    // SFXM199 carries the stay number the insert put there, cast back to a number for the join.
    // The left joins keep a batch row whose stay or patient is not found.
    QSqlQuery q = db->select(QStringLiteral("select a.*, b.ZYH000, b.XM0000, c.BRGFZH from BM_YYSFTJ a"
                                            " left join ZY_BRXXB0 b on b.ZYID00 = cast(a.SFXM199 as bigint)"
                                            " left join BM_BRXXB0 c on c.BRID00 = b.BRID00 where a.ID0000 = :b order by b.ZYH000"),
                             {{QStringLiteral(":b"), batch}});
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    // Removes the batch, so the next iteration starts from the same table and the kept demo is
    // unchanged.
    db->rollback();
  }
  state.counters["rows"] = rows;
}

// Times the report form's own query over the floor's range. The form is built and shown once,
// outside the timing, and the dates are set after FormShow so that they replace whatever it put in
// the editors.
void BM_Settled_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = std::make_unique<statistics::TfrmZYSF_BB_JSBRFY>(*db);
  w->FormShow();
  w->edFromDate->setDate(kFrom);
  w->edFromTime->setTime(QTime(0, 0, 0));
  w->edToDate->setDate(kTo);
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
  // Unset, non-numeric, zero or negative values all give 5.
  const int iterations =
      qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") > 0 ? qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") : 5;
  for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
    const std::string n = e == Engine::SQLite ? "/SQLite" : "/PostgreSQL";
    // PostgreSQL is registered even without a server; its benchmarks are then skipped when they
    // run.
    const auto add = [&](const char* name, void (*fn)(benchmark::State&, Engine)) {
      benchmark::RegisterBenchmark((name + n).c_str(), fn, e)->Unit(benchmark::kMillisecond)->Iterations(iterations);
    };
    add("BM_Settled_Select", BM_Settled_Select);
    add("BM_Settled_Run", BM_Settled_Run);
  }
}

}  // namespace
}  // namespace his

int main(int argc, char** argv) {
  // Has to precede QApplication, which picks its platform plugin on construction; a platform
  // already set in the environment is kept.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  his::schema::registerProcedures();
  const int rc = his::bench::RunBenchmarks(argc, argv, his::RegisterAll);
  his::bench::detail::cleanup().run();
  return rc;
}
