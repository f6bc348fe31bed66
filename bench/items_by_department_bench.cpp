// 住院科室项目报表 on the kept year (HIS_BENCH_SCALE=1 for the figures that
// count): the income of every chargeable item by executing department over
// the year's last month, its batch read and captioned, against one INSERT …
// SELECT with a conditional sum per department and the batch's SELECT.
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
#include "reports/statistics/items_by_department.h"

namespace his {
namespace {

// The generated year ends on 2026-12-14.
const QDate kFrom(2026, 11, 15), kTo(2026, 12, 14);

// The yardstick: the department list and both SQL fragments are made once before the loop, so a
// timed pass covers the batch number, the insert, the read-back and the rollback.
void BM_ItemsByDepartment_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  // The period goes in twice, as bare days and as day plus time, such as "20261115" and
  // "2026111500:00:00". Both are fixed-width text, so comparing them as strings gives time order.
  const Binds period{{QStringLiteral(":f"), kFrom.toString(QStringLiteral("yyyyMMdd"))},
                     {QStringLiteral(":t"), kTo.toString(QStringLiteral("yyyyMMdd"))},
                     {QStringLiteral(":f2"), kFrom.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("00:00:00")},
                     {QStringLiteral(":t2"), kTo.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("23:59:59")}};
  // Shared by the department query and the insert, so the columns cover the same lines that are
  // summed. A line whose CZSJ00 is null drops out, since the concatenation is then null too.
  const QString lines = QStringLiteral(" from ZY_FYMX00 A join ZY_BRFY00 H on H.DJH000 = A.DJH000"
                                       " where H.CZRQ00 >= :f and H.CZRQ00 <= :t and H.CZRQ00 || H.CZSJ00 >= :f2"
                                       " and H.CZRQ00 || H.CZSJ00 <= :t2");
  // The departments, known beforehand as the floor's own columns.
  QStringList departments;
  QSqlQuery d = db->select(QStringLiteral("select distinct coalesce(A.ZXKS00, 0)") + lines + QStringLiteral(" order by 1"), period);
  while (d.next()) departments << d.value(0).toString();
  // Ends the read before the loop starts writing on the same connection.
  d.finish();
  QString fields, sums;
  // Both lists grow in step: the n-th SFXM column in the insert must meet the n-th sum. With
  // departments 0 and 12, the first column sums the lines without a department and the second
  // those of 12. Past 400 departments no column is added, though XMHJ00 still includes their
  // money.
  for (int n = 0; n < departments.size() && n < 400; ++n) {
    fields += QStringLiteral(", SFXM") + income::ColumnDigits(n + 1);
    // The department is written into the text as an integer, so it needs neither quotes nor a
    // bind.
    sums += QStringLiteral(", sum(case when coalesce(A.ZXKS00, 0) = %1 then A.HJJE00 else 0 end)").arg(departments[n].toLongLong());
  }
  int rows = 0;
  for (auto _ : state) {
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
    Binds binds = period;
    binds.emplace_back(QStringLiteral(":b"), batch);
    // The two-argument arg() fills the column list and the sums together; the shared conditions
    // are appended afterwards.
    db->exec(QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, XMHJ00%1) select :b, A.XMBH00, sum(A.HJJE00)%2")
                     .arg(fields, sums) +
                 lines + QStringLiteral(" group by A.XMBH00"),
             binds);
    QSqlQuery q = db->select(QStringLiteral("select A.*, B.XMMC00, B.BH0000 from BM_YYSFTJ A left join BM_YYSFXM B"
                                            " on B.SFXMID = A.BMBH00 where A.ID0000 = :b order by B.BH0000 desc"),
                             {{QStringLiteral(":b"), batch}});
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    // Drops the pass's batch, so the table doesn't grow from one pass to the next.
    db->rollback();
  }
  state.counters["rows"] = rows;
}

// Times the window's own query button; building, showing and filling in the window stay outside
// the loop.
void BM_ItemsByDepartment_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = std::make_unique<statistics::TfrmZYSF_ZYKSXM_BB>(*db);
  w->FormShow();
  // Set after FormShow, so these are the last values the edits receive before the click.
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
  // An unset, non-numeric or non-positive variable falls back to 5 passes.
  const int iterations =
      qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") > 0 ? qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") : 5;
  for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
    const std::string n = e == Engine::SQLite ? "/SQLite" : "/PostgreSQL";
    const auto add = [&](const char* name, void (*fn)(benchmark::State&, Engine)) {
      benchmark::RegisterBenchmark((name + n).c_str(), fn, e)->Unit(benchmark::kMillisecond)->Iterations(iterations);
    };
    add("BM_ItemsByDepartment_Select", BM_ItemsByDepartment_Select);
    add("BM_ItemsByDepartment_Run", BM_ItemsByDepartment_Run);
  }
}

}  // namespace
}  // namespace his

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform when constructed; a value already
  // set in the environment is kept.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  his::schema::registerProcedures();
  const int rc = his::bench::RunBenchmarks(argc, argv, his::RegisterAll);
  his::bench::detail::cleanup().run();
  return rc;
}
