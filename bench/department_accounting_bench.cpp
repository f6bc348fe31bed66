// 科室费用分科核算统计 on the kept year (HIS_BENCH_SCALE=1 for the figures that
// count): the detail by first-level accounting item over the year's last
// month, with its batch read and captioned, against one INSERT … SELECT …
// GROUP BY of the same sums (ordering and executing department, doctor,
// accounting item, the drug classes) and the batch's SELECT.
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimeEdit>
#include <benchmark/benchmark.h>
#include <memory>

#include "bench/scaled_demo.h"
#include "core/widgets/grid_model.h"
#include "reports/income/income_lines.h"
#include "reports/statistics/department_accounting.h"

namespace his {
namespace {

// The generated year ends on 2026-12-14.
const QDate kFrom(2026, 11, 15), kTo(2026, 12, 14);

// Each iteration fills a batch under a number drawn for it, reads that batch back and rolls it
// back, so the rows of one pass are gone before the next. The timing covers all of it, the
// rollback included.
void BM_Accounting_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  int rows = 0;
  for (auto _ : state) {
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
    // The second pair of bounds joins day and time into one text, such as 2026111500:00:00 to
    // 2026121423:59:59. The query compares it with CZRQ00 || CZSJ00 as text, which follows time
    // order only while both parts keep their fixed width. Both ends are inclusive.
    const Binds binds{{QStringLiteral(":b"), batch},
                      {QStringLiteral(":f"), kFrom.toString(QStringLiteral("yyyyMMdd"))},
                      {QStringLiteral(":t"), kTo.toString(QStringLiteral("yyyyMMdd"))},
                      {QStringLiteral(":f2"), kFrom.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("00:00:00")},
                      {QStringLiteral(":t2"), kTo.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("23:59:59")}};
    // Aliases C and F are not defined in this text, so the fragment from ItemJoin has to supply
    // them. Null departments and doctors are grouped under 0, and the group by must repeat the
    // same coalesce expressions. XMHJ00 sums every line of a group, while the three case sums take
    // only the lines of their own class.
    db->exec(QStringLiteral("insert into BM_YYSFTJ (ID0000, SFXM101, SFXM99, BMBH00, BZSM01, XMHJ00, SFXM103, SFXM104, SFXM105)"
                            " select :b, coalesce(A.KDKS00, 0), coalesce(A.ZXKS00, 0), coalesce(A.KDYS00, 0), C.YJHSBH,"
                            " sum(A.HJJE00), sum(case when F.TJLB00 = 'XY' then A.HJJE00 else 0 end),"
                            " sum(case when F.TJLB00 = 'ZCY' then A.HJJE00 else 0 end),"
                            " sum(case when F.TJLB00 = 'CY' then A.HJJE00 else 0 end)"
                            " from ZY_FYMX00 A join ZY_BRFY00 H on H.DJH000 = A.DJH000") +
                 income::ItemJoin(income::ItemLevel::FirstLevel) +
                 QStringLiteral(" where H.CZRQ00 >= :f and H.CZRQ00 <= :t and H.CZRQ00 || H.CZSJ00 >= :f2"
                                " and H.CZRQ00 || H.CZSJ00 <= :t2"
                                " group by coalesce(A.KDKS00, 0), coalesce(A.ZXKS00, 0), coalesce(A.KDYS00, 0), C.YJHSBH"),
             binds);
    QSqlQuery q = db->select(QStringLiteral("select * from BM_YYSFTJ where ID0000 = :b order by SFXM101, SFXM99, BMBH00"),
                             {{QStringLiteral(":b"), batch}});
    rows = GridRowSet::FromQuery(q).rowCount();
    // The select is closed before the rollback, because some database drivers refuse to end a
    // transaction while a query is still active.
    q.finish();
    db->rollback();
  }
  state.counters["rows"] = rows;
}

// The form is built, shown and set up once, outside the loop, so only the query click is timed.
void BM_Accounting_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = std::make_unique<statistics::TFrmZYSF_KSFYHSTJ>(*db);
  w->FormShow();
  w->edFromDate->setDate(kFrom);
  w->edToDate->setDate(kTo);
  // click() emits the button's clicked signal as a user's press would; setChecked() would emit
  // only toggled.
  report_framework::Control<QRadioButton>(*w, "ckYJHSXM")->click();
  report_framework::Control<QRadioButton>(*w, "RBXSMX")->click();
  int rows = 0;
  for (auto _ : state) {
    w->BtnQueryClick();
    rows = w->Result->rowCount();
  }
  state.counters["rows"] = rows;
  w->close();
}

void RegisterAll() {
  // An unset, non-numeric, zero or negative variable gives 5 iterations. The fixed count also
  // stops the library from choosing its own.
  const int iterations =
      qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") > 0 ? qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") : 5;
  for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
    const std::string n = e == Engine::SQLite ? "/SQLite" : "/PostgreSQL";
    // The engine is handed to the function as an extra argument and ends the name, as in
    // BM_Accounting_Run/SQLite.
    const auto add = [&](const char* name, void (*fn)(benchmark::State&, Engine)) {
      benchmark::RegisterBenchmark((name + n).c_str(), fn, e)->Unit(benchmark::kMillisecond)->Iterations(iterations);
    };
    add("BM_Accounting_Select", BM_Accounting_Select);
    add("BM_Accounting_Run", BM_Accounting_Run);
  }
}

}  // namespace
}  // namespace his

int main(int argc, char** argv) {
  // Qt picks its platform plugin when QApplication is constructed, so this must come first. A
  // platform already set in the environment is kept.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  his::schema::registerProcedures();
  // The result is held so that the cleanup still runs before the exit code is returned, even when
  // that code reports a failure.
  const int rc = his::bench::RunBenchmarks(argc, argv, his::RegisterAll);
  his::bench::detail::cleanup().run();
  return rc;
}
