// The charge statistics of stays on the kept year (HIS_BENCH_SCALE=1 for the
// figures that count): each window's run against the plain statements that
// make the same figures.
//
//   BM_StayCharges_*  住院病人费用统计 by invoice item over the last year's
//                     charge time: the procedure's batch, the select of it
//                     with its stays, the captions and the grid, against an
//                     INSERT ... SELECT of the same sums and the select of
//                     that batch;
//   BM_Unsettled_*    在院病人未结算费用报表 at the year's last moment,
//                     against one GROUP BY of the lines open then;
//   BM_Ledger_*       住院病人费用明细账 of a stay of 20,000 lines (made
//                     once in the kept demo), against its GROUP BY by day,
//                     kind and item.
#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTimeEdit>
#include <benchmark/benchmark.h>
#include <memory>

#include "bench/scaled_demo.h"
#include "core/widgets/grid_model.h"
#include "report_framework/report_run_service.h"
#include "reports/statistics/charge_ledger_window.h"
#include "reports/statistics/stay_charge_statistics.h"
#include "reports/statistics/unsettled_charges_report.h"

namespace his {
namespace {

// The generated year ends on 2026-12-14.
const QDate kFrom(2025, 12, 15), kTo(2026, 12, 14);
// The same two days as kFrom and kTo, as text for the hand-written statements, whose date columns
// hold yyyyMMdd. Change both pairs together, or the floor and the window read different periods.
const QString kFromDay = QStringLiteral("20251215"), kToDay = QStringLiteral("20261214");
// The stay LongStay makes and both ledger benchmarks read. Its number is fixed, so a later run on
// the kept demo finds it again.
constexpr qint64 kLongStay = 99000001;
// LongStay writes the lines in blocks of 500, so this has to stay a multiple of 500; 20,000 gives
// 40 inserts.
constexpr int kLongStayLines = 20000;

// Fetches the whole result into a GridRowSet before counting, so a floor's time includes reading
// and holding its rows as well as running the statement.
int Select(Database& db, const QString& sql, const Binds& binds) {
  QSqlQuery q = db.select(sql, binds);
  const int rows = GridRowSet::FromQuery(q).rowCount();
  q.finish();
  return rows;
}

// One sum per invoice item code, zero-padded to two digits: n = 7 looks for '07'. The sums go into
// the insert by position, so their order and count must match the SFXM01 to SFXM80 columns listed
// in BM_StayCharges_Select.
QString InvoiceItemSums() {
  QStringList sums;
  for (int n = 1; n <= 80; ++n)
    sums << QStringLiteral("sum(case when C.BH0000 = '%1' then A.HJJE00 else 0 end)").arg(n, 2, 10, QLatin1Char('0'));
  return sums.join(QStringLiteral(", "));
}

void BM_StayCharges_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  QStringList columns;
  for (int n = 1; n <= 80; ++n) columns << QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
  int rows = 0;
  for (auto _ : state) {
    // A new batch number for each pass, so the select below picks up just the rows this pass
    // inserted.
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
    // The period is tested twice: on the day alone, then on day and time joined as text. With a
    // lower bound of '2025121500:00:01', a line charged on 20251215 at 00:00:00 passes the first
    // test and fails the second. BMBH00 receives the stay's number here, which is why the select
    // after it joins ZYID00 to BMBH00.
    db->exec(QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, XMHJ00, YPHJ00, ") + columns.join(',') +
                 QStringLiteral(") select :b, A.ZYID00, sum(A.HJJE00), sum(case when C.TJLB00 in ('XY', 'ZCY', 'CY') then A.HJJE00"
                                " else 0 end), ") +
                 InvoiceItemSums() +
                 QStringLiteral(" from ZY_FYMX00 A join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00 join BM_YYSFXM B on B.SFXMID = A.XMBH00"
                                " join BM_FPXM00 C on C.FPXMID = B.ZYFPID where A.CZRQ00 >= :f and A.CZRQ00 <= :t"
                                " and A.CZRQ00 || A.CZSJ00 >= :fa and A.CZRQ00 || A.CZSJ00 <= :ta group by A.ZYID00"),
             {{":b", batch}, {":f", kFromDay}, {":t", kToDay}, {":fa", kFromDay + "00:00:01"}, {":ta", kToDay + "23:59:59"}});
    rows = Select(*db,
                  QStringLiteral("select B.ZYH000, B.XM0000, B.RYCWH0, C.BMMC00, A.* from BM_YYSFTJ A left join ZY_BRXXB0 B"
                                 " on B.ZYID00 = A.BMBH00 left join BM_BMBM00 C on C.BMBH00 = B.DQBQ00 where A.ID0000 = :b"
                                 " order by B.ZYH000"),
                  {{":b", batch}});
    // Takes the batch out again, so BM_YYSFTJ does not grow from pass to pass and each pass does
    // the same work.
    db->rollback();
  }
  state.counters["rows"] = rows;
}

void BM_StayCharges_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  statistics::TfrmZYSF_ZYBRFY_TJ0000 w(*db);
  w.FormShow();
  // These four fields give the bounds that BM_StayCharges_Select binds, 00:00:01 on the first day
  // to 23:59:59 on the last. They are set once, outside the timing; the loop repeats the query
  // alone.
  w.edFromDate->setDate(kFrom);
  w.edFromTime->setTime(QTime(0, 0, 1));
  w.edToDate->setDate(kTo);
  w.edToTime->setTime(QTime(23, 59, 59));
  w.CKTotal->setChecked(true);
  w.ckFPXM->setChecked(true);
  int rows = 0;
  for (auto _ : state) {
    w.BtnQueryClick();
    rows = w.Result->rowCount();
  }
  state.counters["rows"] = rows;
}

void BM_Unsettled_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  // Day and time joined without a space, '2026121423:59:59', the form that CZRQ00 || CZSJ00 and
  // JZRQ00 || JZSJ00 give, so comparing the text compares the moments.
  const QString at = kToDay + QStringLiteral("23:59:59");
  int rows = 0;
  for (auto _ : state) {
    // A settlement is joined only for numbers above 2, so a line with 0, 1 or 2 finds none and
    // counts as open. A line settled later than the moment counts as well: one settled at
    // '2026121508:00:00' was still open at '2026121423:59:59'.
    rows = Select(*db,
                  QStringLiteral("select S.DQBQ00, C.BH0000, sum(A.HJJE00) from ZY_FYMX00 A join ZY_BRFY00 H on H.DJH000 = A.DJH000"
                                 " join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00 join BM_YYSFXM B on B.SFXMID = A.XMBH00"
                                 " join BM_FPXM00 C on C.FPXMID = B.ZYFPID left join ZY_JZB000 J on J.JZDH00 = A.JZDH00"
                                 " and A.JZDH00 > 2 where H.CZRQ00 <= :d and H.CZRQ00 || H.CZSJ00 <= :at"
                                 " and (J.JZDH00 is null or J.JZRQ00 || J.JZSJ00 > :at2) group by S.DQBQ00, C.BH0000"),
                  {{":d", kToDay}, {":at", at}, {":at2", at}});
    db->rollback();
  }
  state.counters["rows"] = rows;
}

void BM_Unsettled_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  std::unique_ptr<statistics::TfrmStatisticsWindow> w(statistics::NewUnsettledChargesReport(*db));
  w->FormShow();
  // The report's single moment goes into the from fields and has to equal the text bound as :at in
  // BM_Unsettled_Select.
  w->edFromDate->setDate(kTo);
  w->edFromTime->setTime(QTime(23, 59, 59));
  int rows = 0;
  for (auto _ : state) {
    w->BtnQueryClick();
    rows = w->Result->rowCount();
  }
  state.counters["rows"] = rows;
}

// A stay of 20,000 lines over a year, made once in the kept demo.
bool LongStay(Database& db) {
  // The lines are counted rather than the stay looked up. The commit comes after the last block,
  // so a full count means that an earlier run finished the stay.
  if (db.scalar(QStringLiteral("select count(*) from ZY_FYMX00 where ZYID00 = :z"), {{":z", kLongStay}}).toInt() >= kLongStayLines)
    return true;
  const QVariant patient = db.scalar(QStringLiteral("select min(BRID00) from BM_BRXXB0"));
  db.exec(QStringLiteral("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, RYRQ00, RYSJ00, DQBQ00, BRZT00)"
                         " values (:z, :b, 'LONG0001', '长住院', :r, '09:00:00', 301, '2')"),
          {{":z", kLongStay}, {":b", patient}, {":r", kFromDay}});
  QList<qint64> items;
  QSqlQuery q = db.select(QStringLiteral("select SFXMID from BM_YYSFXM order by SFXMID"));
  while (q.next() && items.size() < 40) items << q.value(0).toLongLong();
  q.finish();
  const qint64 document = db.nextVal(QStringLiteral("SQ_ZY_BRJFB0_DJH000"));
  db.exec(QStringLiteral("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, XM0000, JFLBID, JZDH00, HJJE00, CZRQ00, CZSJ00)"
                         " values (:d, :z, :b, 'LONG0001', '长住院', 2, 0, 0, :r, '09:00:00')"),
          {{":d", document}, {":z", kLongStay}, {":b", patient}, {":r", kFromDay}});
  // Each block is one insert of 500 tuples with 1,502 binds: three for each line, plus the
  // document and the stay, which all tuples share.
  for (int from = 0; from < kLongStayLines; from += 500) {
    QStringList tuples;
    Binds binds;
    for (int i = from; i < from + 500; ++i) {
      // The closing underscore keeps one placeholder from being the start of another: ':r1_m' is
      // no prefix of ':r10_m', as ':r1' would be of ':r10'.
      const QString p = QStringLiteral(":r%1_").arg(i - from);
      tuples << QStringLiteral("(%1m, :d, :z, %1x, 1, 1, 12.5, 12.5, %1c, '10:00:00')").arg(p);
      binds.push_back({p + "m", db.nextVal(QStringLiteral("SQ_ZY_FYMX00_MXID00"))});
      binds.push_back({p + "x", items.at(i % items.size())});
      // Spreads the lines evenly over the year: i = 0 falls on 20251215, i = 364 on 20261214, and
      // i = 365 starts again at 20251215.
      binds.push_back({p + "c", kFrom.addDays(i % 365).toString(QStringLiteral("yyyyMMdd"))});
    }
    binds.push_back({QStringLiteral(":d"), document});
    binds.push_back({QStringLiteral(":z"), kLongStay});
    db.exec(QStringLiteral("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, XMBH00, XMDJ00, XMSL00, HJJE00, ZFJE00, CZRQ00, CZSJ00)"
                           " values ") +
                tuples.join(','),
            binds);
  }
  db.commit();
  return true;
}

// The case for 3 has to come before the case for 2, since both need CXBZ00 = '-' and the first
// match wins. The 2 in the GROUP BY means the second selected column, that case expression.
void BM_Ledger_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  // The stay is made before the loop, so its 20,000 inserts never count in the timing, whichever
  // ledger benchmark comes first.
  if (!db || !LongStay(*db)) return;
  int rows = 0;
  for (auto _ : state) {
    rows = Select(*db,
                  QStringLiteral("select A.CZRQ00, case when A.CXBZ00 = '-' and A.CXDJH0 is not null then 3 when A.CXBZ00 = '-'"
                                 " then 2 else 0 end, C.BH0000, sum(A.HJJE00) from ZY_FYMX00 A join BM_YYSFXM B on B.SFXMID = A.XMBH00"
                                 " join BM_FPXM00 C on C.FPXMID = B.ZYFPID where A.ZYID00 = :z group by A.CZRQ00, 2, C.BH0000"),
                  {{":z", kLongStay}});
    db->rollback();
  }
  state.counters["rows"] = rows;
}

void BM_Ledger_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db || !LongStay(*db)) return;
  std::unique_ptr<statistics::TfrmStatisticsWindow> w(statistics::NewChargeLedger(*db));
  w->FormShow();
  // The field is found by its object name, which must match the window's. The text is the ZYH000
  // that LongStay writes.
  w->findChild<QLineEdit*>(QStringLiteral("edZYH000"))->setText(QStringLiteral("LONG0001"));
  int rows = 0;
  for (auto _ : state) {
    w->BtnQueryClick();
    rows = w->Result->rowCount();
  }
  state.counters["rows"] = rows;
}

// Registers each floor just before its window run, for both engines, under names such as
// BM_Ledger_Run/SQLite. An unset, non-numeric or non-positive HIS_BENCH_ITERATIONS gives 5 passes.
void RegisterAll() {
  // HIS_BENCH_ITERATIONS shortens a run over the year on a slow engine.
  const int iterations = qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") > 0 ? qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") : 5;
  for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
    const std::string n = e == Engine::SQLite ? "/SQLite" : "/PostgreSQL";
    const auto add = [&](const char* name, void (*fn)(benchmark::State&, Engine)) {
      // A fixed number of passes replaces the library's own choice, which would repeat a benchmark
      // until it had run for a minimum time.
      benchmark::RegisterBenchmark((name + n).c_str(), fn, e)->Unit(benchmark::kMillisecond)->Iterations(iterations);
    };
    add("BM_StayCharges_Select", BM_StayCharges_Select);
    add("BM_StayCharges_Run", BM_StayCharges_Run);
    add("BM_Unsettled_Select", BM_Unsettled_Select);
    add("BM_Unsettled_Run", BM_Unsettled_Run);
    add("BM_Ledger_Select", BM_Ledger_Select);
    add("BM_Ledger_Run", BM_Ledger_Run);
  }
}

}  // namespace
}  // namespace his

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform plugin when constructed. Offscreen
  // lets the windows run without a display; a platform already set in the environment is kept.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  his::schema::registerProcedures();
  const int rc = his::bench::RunBenchmarks(argc, argv, his::RegisterAll);
  // Runs while the QApplication still exists, and after the result is stored, so the exit code
  // stays that of the benchmarks.
  his::bench::detail::cleanup().run();
  return rc;
}
