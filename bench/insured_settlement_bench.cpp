// The insured settlement reports on the kept year (HIS_BENCH_SCALE=1 for the
// figures that count): each window's run against the plain statements that
// make the same figures.
//
//   BM_InsuredReport_*  医保病人结算报表 over the year's settlements: the four
//                       procedures and the cashier tab read from the first
//                       batch, against GROUP BY inserts of the same
//                       settlements into the same four batches (the first
//                       by cashier, stay, ward, centre and department; by
//                       settlement with its invoice items; the single and
//                       the special diseases) and the select of the cashier
//                       tab;
//   BM_ClassedReport_*  医保病人结算报表(分类): its procedure and its four
//                       tabs, against an INSERT ... SELECT of the same rows
//                       (one a settlement with its class) and the selects
//                       of the four tabs.
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QSqlQuery>
#include <QTimeEdit>
#include <benchmark/benchmark.h>
#include <memory>

#include "bench/scaled_demo.h"
#include "core/session/data_module.h"
#include "core/widgets/grid_model.h"
#include "reports/statistics/insured_settlement_report.h"

namespace his {
namespace {

// The generated year ends on 2026-12-14.
const QDate kFrom(2025, 12, 15), kTo(2026, 12, 14);
const QString kFromDay = QStringLiteral("20251215"), kToDay = QStringLiteral("20261214");

int Select(Database& db, const QString& sql, const Binds& binds) {
  QSqlQuery q = db.select(sql, binds);
  const int rows = GridRowSet::FromQuery(q).rowCount();
  q.finish();
  return rows;
}

// The year's standing insured settlements (D) with their categories (C)
// and stays (F).
const char* const kSettlements =
    " from ZY_JZB000 D join IC_YBBRLB C on C.YBLB00 = D.YBLB00 and C.FBBH00 = D.FBBH00 join ZY_BRXXB0 F on F.ZYID00 = D.ZYID00"
    " where coalesce(D.QXBZ00, '0') = '0' and C.FBBH00 <> 1 and D.JZRQ00 >= :f and D.JZRQ00 <= :t"
    " and D.JZRQ00 || D.JZSJ00 >= :fa and D.JZRQ00 || D.JZSJ00 <= :ta";
const char* const kPayerSums =
    "count(distinct D.ZYID00), sum(D.HJJE00), sum(D.HJJE00 - D.ZFJE00), sum(D.ZFJE00), sum(D.GRZHZF), sum(D.TCJJZF),"
    " sum(D.SBGRZH), sum(D.SBTCJJ), sum(D.JZJE00), sum(D.GFJE00), sum(D.GWYBZ0), sum(coalesce(D.YBYL01, 0) +"
    " coalesce(D.YBYL18, 0)), sum(D.YBYL05), sum(D.YBYL26)";
const char* const kPayerColumns =
    "GHKS30, GHKS88, XMHJ00, GHKS03, GHKS04, GHKS05, GHKS06, GHKS07, GHKS08, GHKS09, GHKS19, GHKS26, GHKS27, GHKS31";

Binds YearBinds(qint64 batch) {
  return {{QStringLiteral(":b"), batch}, {QStringLiteral(":f"), kFromDay}, {QStringLiteral(":t"), kToDay},
          {QStringLiteral(":fa"), kFromDay + QStringLiteral("00:00:00")}, {QStringLiteral(":ta"), kToDay + QStringLiteral("23:59:59")}};
}

void BM_InsuredReport_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  QStringList items, itemSums;
  for (int n = 1; n <= 79; ++n) {
    items << QStringLiteral("SFXM%1").arg(20 + n);
    itemSums << QStringLiteral("sum(case when P.FPXMID = %1 then M.XMJE00 else 0 end)").arg(n);
  }
  int rows = 0;
  for (auto _ : state) {
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
    const QString settlements = QLatin1String(kSettlements);
    // The first batch's five kinds: by cashier, stay, ward, centre and department.
    for (const auto& [kind, key] : {std::pair{1, "D.JZY000"}, {2, "D.ZYID00"}, {3, "F.DQBQ00"}, {5, "D.FBBH00 * 0"}, {6, "F.DQKS00"}})
      db->exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHKS02, GHRQ00, %1) select :b, %2, %3, C.YBMC00, %4 %5"
                              " group by %3, C.YBMC00")
                   .arg(QLatin1String(kPayerColumns))
                   .arg(kind)
                   .arg(QLatin1String(key), QLatin1String(kPayerSums), settlements),
               YearBinds(batch));
    db->exec(QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, XMHJ00, %1) select :b, D.JZDH00, max(D.HJJE00), %2"
                            " from ZY_JZMX00 M join BM_FPXM00 P on P.BH0000 = M.XMBH00 join (select D.JZDH00, D.HJJE00 %3) D"
                            " on D.JZDH00 = M.JZDH00 group by D.JZDH00")
                 .arg(items.join(','), itemSums.join(','), settlements),
             YearBinds(batch));
    for (const char* disease : {"D.DBZBM0", "D.TSBZBH"})
      db->exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, BEIZHU, GHRQ00, %1) select :b, 7, %2, C.YBMC00, %3 %4"
                              " and coalesce(%2, '') <> '' group by %2, C.YBMC00")
                   .arg(QLatin1String(kPayerColumns), QLatin1String(disease), QLatin1String(kPayerSums), settlements),
               YearBinds(batch));
    rows = Select(*db,
                  QStringLiteral("select a.GHRQ00 as YBMC00, a.GHKS02 as YGBH00, a.BEIZHU as CZYXM0, a.* from BM_GHKSTJ a"
                                 " where a.ID0000 = :b and a.DYID00 = 1 order by a.GHKS02, a.GHRQ00"),
                  {{":b", batch}});
    db->rollback();
  }
  state.counters["rows"] = rows;
}

template <class Window>
std::unique_ptr<Window> OverTheYear(Database& db) {
  auto w = std::make_unique<Window>(db);
  w->FormShow();
  w->edFromDate->setDate(kFrom);
  w->edFromTime->setTime(QTime(0, 0, 0));
  w->edToDate->setDate(kTo);
  w->edToTime->setTime(QTime(23, 59, 59));
  return w;
}

void BM_InsuredReport_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = OverTheYear<statistics::TfrmZYSF_YBBRJS_RBB000>(*db);
  w->findChild<QCheckBox*>(QStringLiteral("CBGFBR"))->setChecked(false);
  int rows = 0;
  for (auto _ : state) {
    w->BtnQueryClick();
    rows = w->Result->rowCount();
  }
  state.counters["rows"] = rows;
  w->close();
}

void BM_ClassedReport_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const QString sums = QStringLiteral(
      "sum(XMHJ00), sum(GHKS03), sum(GHKS04), sum(GHKS05), sum(GHKS06), sum(GHKS07), sum(GHKS08), sum(GHKS09), sum(GHKS95)");
  int rows = 0;
  for (auto _ : state) {
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
    // The same rows the procedure writes: one a settlement with its class.
    db->exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, GHKS99, BEIZHU, GHRQ00, GHKS98, XMHJ00, GHKS03, GHKS04, GHKS05,"
                            " GHKS06, GHKS07, GHKS08, GHKS09, GHKS95, GHKS96, GHKS97, GHKS01, GHKS02, GHKS10) select :b,"
                            " case when C.SFXNH0 = '3' then 7 else cast(coalesce(nullif(C.TJFL00, ''), '8') as integer) end,"
                            " C.TJFL00, C.YBMC00, 1, D.HJJE00, D.ZFJE00, D.GRZHZF, D.TCJJZF, D.SBGRZH, D.SBTCJJ, D.JZJE00,"
                            " D.GFJE00, D.YBYL26, cast(D.JZRQ00 as integer), D.JZDH00, D.ZYID00, D.JZY000, F.DQBQ00 %1 and D.FBBH00 = 3")
                 .arg(QLatin1String(kSettlements)),
             YearBinds(batch));
    // Its four tabs: the centres, out of area, the patients and the cashiers.
    rows = 0;
    for (const char* groups : {"in (1, 2, 3, 4, 5, 6, 8, 11, 14)", "= 7"})
      rows += Select(*db,
                     QStringLiteral("select GHKS99, BEIZHU, GHRQ00, sum(GHKS98), %1 from BM_GHKSTJ where ID0000 = :b"
                                    " and GHKS99 %2 group by GHKS99, BEIZHU, GHRQ00 order by GHKS99, BEIZHU, GHRQ00")
                         .arg(sums, QLatin1String(groups)),
                     {{":b", batch}});
    Select(*db,
           QStringLiteral("select a.GHKS99, a.BEIZHU, a.GHRQ00, B.MRN000, B.YBKH00, B.XM0000, B.XB0000, D.BMMC00, %1, C.ZWXM00,"
                          " a.GHKS96 from BM_GHKSTJ a left join ZY_BRXXB0 B on B.ZYID00 = a.GHKS01 left join BM_YGBM00 C"
                          " on C.YGBH00 = a.GHKS02 left join BM_BMBM00 D on D.BMBH00 = a.GHKS10 where a.ID0000 = :b"
                          " group by a.BEIZHU, a.GHRQ00, a.GHKS99, B.MRN000, B.YBKH00, B.XM0000, B.XB0000, D.BMMC00,"
                          " C.ZWXM00, a.GHKS97, a.GHKS96 order by a.GHKS99, a.BEIZHU, a.GHRQ00, a.GHKS97, a.GHKS96")
               .arg(sums),
           {{":b", batch}});
    Binds binds = YearBinds(batch);
    binds.erase(binds.begin());
    Select(*db,
           QStringLiteral("select C.YBMC00, D.JZY000, sum(D.ZFJE00), sum(D.GRZHZF), sum(D.TCJJZF), sum(D.BRZJE0), sum(D.JZJE00) %1"
                          " and D.FBBH00 = 3 group by C.YBMC00, D.JZY000")
               .arg(QLatin1String(kSettlements)),
           binds);
    db->rollback();
  }
  state.counters["rows"] = rows;
}

void BM_ClassedReport_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  // Its grid layouts are the session's: a session on the same database.
  TfrmDB session;
  session.DBHis.connect(db->settings());
  auto w = OverTheYear<statistics::TFrmZYSF_YBBRJS_RBBNEW>(*db);
  int rows = 0;
  for (auto _ : state) {
    w->BtnQueryClick();
    rows = w->Result->rowCount();
  }
  state.counters["rows"] = rows;
  w->close();
}

void RegisterAll() {
  // HIS_BENCH_ITERATIONS shortens a run over the year on a slow engine.
  const int iterations =
      qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") > 0 ? qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") : 5;
  for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
    const std::string n = e == Engine::SQLite ? "/SQLite" : "/PostgreSQL";
    const auto add = [&](const char* name, void (*fn)(benchmark::State&, Engine)) {
      benchmark::RegisterBenchmark((name + n).c_str(), fn, e)->Unit(benchmark::kMillisecond)->Iterations(iterations);
    };
    add("BM_InsuredReport_Select", BM_InsuredReport_Select);
    add("BM_InsuredReport_Run", BM_InsuredReport_Run);
    add("BM_ClassedReport_Select", BM_ClassedReport_Select);
    add("BM_ClassedReport_Run", BM_ClassedReport_Run);
  }
}

}  // namespace
}  // namespace his

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  his::schema::registerProcedures();
  const int rc = his::bench::RunBenchmarks(argc, argv, his::RegisterAll);
  his::bench::detail::cleanup().run();
  return rc;
}
