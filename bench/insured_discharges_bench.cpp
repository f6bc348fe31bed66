// The insured discharge windows on the kept year (HIS_BENCH_SCALE=1 for the
// figures that count), each against the plain statements that make the same
// figures:
//
//   BM_DischargeWards_*    医保出院病人结算统计表 by ward over the year's
//                          insured discharges, against a GROUP BY insert of
//                          the same settlements by ward (each stay's days
//                          once) and the select of the batch;
//   BM_DischargePatients_* the same by patient;
//   BM_Averages_*          出院病人次均费用报表 by department over the last
//                          quarter, against one GROUP BY of the quarter's and
//                          the year-earlier quarter's discharges with their
//                          lines;
//   BM_AccountPayments_*   住院病人医保支付查询 over the year's account
//                          payments, against the list's select and the
//                          totals' GROUP BY.
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTabBar>
#include <QTimeEdit>
#include <benchmark/benchmark.h>
#include <memory>

#include "bench/scaled_demo.h"
#include "core/widgets/grid_model.h"
#include "reports/income/income_lines.h"
#include "reports/statistics/discharge_averages.h"
#include "reports/statistics/insurance_account_payments.h"
#include "reports/statistics/insured_discharge_statistics.h"

namespace his {
namespace {

// The generated year ends on 2026-12-14.
const QDate kFrom(2025, 12, 15), kTo(2026, 12, 14), kQuarter(2026, 9, 15);
// These are the days of kFrom and kTo as yyyyMMdd text, the form the statements compare, and a
// change to one pair has to be made in the other. Fixed-width digits sort as text in date order,
// so >= and <= on them select the right days.
const QString kFromDay = QStringLiteral("20251215"), kToDay = QStringLiteral("20261214");

// Pulls the whole result into a GridRowSet, so the plain statements also pay for fetching and
// holding their rows, and returns the number of rows held. The query is finished before returning,
// so no open cursor is left when the caller deletes, commits or rolls back on the same connection.
int Select(Database& db, const QString& sql, const Binds& binds = {}) {
  QSqlQuery q = db.select(sql, binds);
  const int rows = GridRowSet::FromQuery(q).rowCount();
  q.finish();
  return rows;
}

// The year's standing insured settlements by the insurer's discharge day,
// each with its drugs (its items of a drug class) and the materials outside
// the catalogue among its lines; then a stay's sums and its days once.
QString StaysSql() {
  // The inner select gives one row a settlement; its drug and material sums are scalar subqueries,
  // so many lines cannot multiply the settlement's amounts. The outer one groups by ward and stay:
  // money is summed, but days take max. Two settlements of 300 and 200 on one stay, each showing
  // 10 days, give HJ 500 and TS 10, not 20. Paired amounts are coalesced before adding, since null
  // plus a number is null. A null QXBZ00 counts as '0' and a null ZFBL00 as 1, while a null YBCYSJ
  // makes the joined day and time null and drops the row.
  return QStringLiteral(
             "select D.BQ, D.ZYID00, max(D.ZYH) ZYH, max(D.XM) XM, max(D.YS) YS, max(D.TS) TS, sum(D.HJJE00) HJ,"
             " sum(D.ZFJE00) XJ, sum(D.QF) QF, sum(D.BF) BF, sum(D.WQ) WQ, sum(D.TC) TC, sum(D.ZH) ZH, sum(D.SB) SB,"
             " sum(D.YP) YP, sum(D.WC) WC from (select F.DQBQ00 BQ, D.ZYID00, F.ZYH000 ZYH, F.XM0000 XM, F.ZZYSXM YS, %1 TS,"
             " D.HJJE00, D.ZFJE00, coalesce(D.YBQFJE, 0) QF, coalesce(D.YPBFZF, 0) + coalesce(D.XMBFZF, 0) BF,"
             " coalesce(D.YPWQZF, 0) + coalesce(D.XMWQZF, 0) WQ, coalesce(D.TCJJZF, 0) TC, coalesce(D.GRZHZF, 0) ZH,"
             " coalesce(D.SBZFE0, 0) SB,"
             " (select coalesce(sum(X.XMJE00), 0) from ZY_JZMX00 X join BM_FPXM00 P on P.BH0000 = X.XMBH00"
             " where X.JZDH00 = D.JZDH00 and P.TJLB00 in ('XY', 'ZCY', 'CY')) YP,"
             " (select coalesce(sum(M.HJJE00), 0) from ZY_FYMX00 M join BM_YYSFXM I on I.SFXMID = M.XMBH00"
             " join BM_FPXM00 P on P.FPXMID = I.ZYFPID where M.JZDH00 = D.JZDH00 and P.TJLB00 = 'CL'"
             " and coalesce(M.ZFBL00, 1) >= 1) WC"
             " from ZY_JZB000 D join IC_YBBRLB C on C.YBLB00 = D.YBLB00 and C.FBBH00 = D.FBBH00"
             " join ZY_BRXXB0 F on F.ZYID00 = D.ZYID00"
             " where coalesce(D.QXBZ00, '0') = '0' and C.FBBH00 <> 1 and D.YBCYRQ >= :f and D.YBCYRQ <= :t"
             " and D.YBCYRQ || D.YBCYSJ >= :fa and D.YBCYRQ || D.YBCYSJ <= :ta) D group by D.BQ, D.ZYID00")
      .arg(income::StayDaysSql(QStringLiteral("F.RYRQ00"), QStringLiteral("F.CYRQ00"), QStringLiteral("D.JZRQ00")));
}

// One timed pass is the whole cycle: take a batch number, insert the grouped rows, select them
// back, then delete and commit. The flag changes only the four descriptive columns and the
// grouping key.
void Grouped(benchmark::State& state, Engine engine, bool byPatient) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  int rows = 0;
  for (auto _ : state) {
    // Every row of the pass carries this number, and the select and the delete find their rows by
    // it alone.
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
    const Binds binds{{QStringLiteral(":b"), batch}, {QStringLiteral(":f"), kFromDay}, {QStringLiteral(":t"), kToDay},
                      {QStringLiteral(":fa"), kFromDay + QStringLiteral("00:00:00")},
                      {QStringLiteral(":ta"), kToDay + QStringLiteral("23:59:59")}};
    // Columns and values pair by position, so YP and WC must stay last to reach GHKS13 and GHKS63.
    // %1 has to supply exactly four values, for GHKS02 and BEIZH1 to BEIZH3, which is why the ward
    // form passes four nulls. StaysSql gives one row for each ward and stay, so count(*) counts
    // stays by ward and is 1 by patient.
    db->exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHKS01, GHKS02, BEIZH1, BEIZH2, BEIZH3, GHKS11, GHKS12, XMHJ00,"
                            " GHKS14, GHKS15, GHKS17, GHKS18, GHKS51, GHKS52, GHKS54, GHKS13, GHKS63) select :b, 0, T.BQ, %1, count(*),"
                            " sum(T.TS), sum(T.HJ), sum(T.XJ), sum(T.QF), sum(T.BF), sum(T.WQ), sum(T.TC), sum(T.ZH), sum(T.SB),"
                            " sum(T.YP), sum(T.WC) from (%2) T"
                            " group by T.BQ%3")
                 .arg(byPatient ? QStringLiteral("T.ZYID00, max(T.ZYH), max(T.XM), max(T.YS)")
                                : QStringLiteral("null, null, null, null"),
                      StaysSql(), byPatient ? QStringLiteral(", T.ZYID00") : QString()),
             binds);
    rows = Select(*db,
                  QStringLiteral("select A.*, B.BMMC00 from BM_GHKSTJ A left join BM_BMBM00 B on B.BMBH00 = A.GHKS01"
                                 " where A.ID0000 = :b order by B.PXXH00, B.BH0000, A.BEIZH1"),
                  {{QStringLiteral(":b"), batch}});
    // The batch is removed inside the pass, so the work table does not grow from one iteration to
    // the next and the kept database is not left holding its rows.
    db->exec(QStringLiteral("delete from BM_GHKSTJ where ID0000 = :b"), {{QStringLiteral(":b"), batch}});
    db->commit();
  }
  state.counters["rows"] = rows;
}

// Building, showing and filling the window stays outside the loop, so only BtnQueryClick and the
// row count are timed. The dates and times are set after FormShow so that they stand whatever it
// fills in, and they span the same bounds as the binds in Grouped.
void WindowRun(benchmark::State& state, Engine engine, int tab) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = std::make_unique<statistics::TFrmZYSF_YBCYBRJSTJB>(*db);
  w->FormShow();
  w->edFromDate->setDate(kFrom);
  w->edToDate->setDate(kTo);
  w->edFromTime->setTime(QTime(0, 0, 0));
  w->edToTime->setTime(QTime(23, 59, 59));
  {
    // Switching to the tab runs it once; the timed runs follow.
    const QSignalBlocker quiet(w->PageControl1);
    // With signals blocked, the change of index reaches no connected slot, so the first query is
    // the first timed one. The blocker ends with this block, before the loop starts.
    w->PageControl1->setCurrentIndex(tab);
  }
  int rows = 0;
  for (auto _ : state) {
    w->BtnQueryClick();
    rows = w->Result->rowCount();
  }
  state.counters["rows"] = rows;
  w->close();
}

void BM_DischargeWards_Select(benchmark::State& state, Engine engine) { Grouped(state, engine, false); }
void BM_DischargeWards_Run(benchmark::State& state, Engine engine) {
  // The enumerator is passed on as the tab index, so its value must match the tab's position.
  WindowRun(state, engine, statistics::TFrmZYSF_YBCYBRJSTJB::kWards);
}
void BM_DischargePatients_Select(benchmark::State& state, Engine engine) { Grouped(state, engine, true); }
void BM_DischargePatients_Run(benchmark::State& state, Engine engine) {
  WindowRun(state, engine, statistics::TFrmZYSF_YBCYBRJSTJB::kPatients);
}

void BM_Averages_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const QString fmt = QStringLiteral("yyyyMMdd");
  // addYears(-1) moves both ends of the quarter: 20260915 to 20261214 becomes 20250915 to
  // 20251214, which ends the day before kFrom.
  const Binds binds{{QStringLiteral(":n1"), kQuarter.toString(fmt)}, {QStringLiteral(":n2"), kTo.toString(fmt)},
                    {QStringLiteral(":w1"), kQuarter.addYears(-1).toString(fmt)}, {QStringLiteral(":w2"), kTo.addYears(-1).toString(fmt)}};
  int rows = 0;
  for (auto _ : state) {
    // The inner select reduces lines to one row a stay, so the outer count(*) counts stays, not
    // lines. P needs only the lower bound, because the where clause admits just the two windows: a
    // discharge on 20261001 gets 1, one on 20251001 gets 0. The left joins with coalesce keep a
    // stay without lines, at zero amounts.
    rows = Select(*db,
                  QStringLiteral("select T.KS, T.P, count(*), sum(T.HJ), sum(T.YP) from (select F.ZYID00, max(F.DQKS00) KS,"
                                 " max(case when F.CYRQ00 >= :n1 then 1 else 0 end) P, coalesce(sum(M.HJJE00), 0) HJ,"
                                 " coalesce(sum(case when M.SFYP00 = 'Y' or coalesce(C.TJLB00, '') in ('XY', 'ZCY', 'CY')"
                                 " then M.HJJE00 end), 0) YP from ZY_BRXXB0 F left join ZY_FYMX00 M on M.ZYID00 = F.ZYID00"
                                 " left join BM_YYSFXM I on I.SFXMID = M.XMBH00 left join BM_FPXM00 C on C.FPXMID = I.ZYFPID"
                                 " where (F.CYRQ00 >= :n1 and F.CYRQ00 <= :n2) or (F.CYRQ00 >= :w1 and F.CYRQ00 <= :w2)"
                                 " group by F.ZYID00) T group by T.KS, T.P"),
                  binds);
    // The pass only reads, so a rollback is enough to end its transaction.
    db->rollback();
  }
  state.counters["rows"] = rows;
}

void BM_Averages_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = std::make_unique<statistics::TFrmZYSF_CYBRCJFYXX>(*db);
  w->FormShow();
  // The same two days as :n1 and :n2 in the select; the year-earlier pair is not set here.
  w->edFromDate->setDate(kQuarter);
  w->edToDate->setDate(kTo);
  int rows = 0;
  for (auto _ : state) {
    w->BtnQueryClick();
    rows = w->Result->rowCount();
  }
  state.counters["rows"] = rows;
  w->close();
}

// Both statements below cut this text at " where" to splice in another join, so that word must
// occur once, in lower case with a space before it. The test on JFJE00 drops null amounts as well
// as zeros.
const char* const kPayments =
    " from ZY_BRJFB0 A join BM_BRXXB0 B on B.BRID00 = A.BRID00 where A.ZFFS00 in (3, 4, 5, 6) and A.JFJE00 <> 0"
    " and A.JFRQ00 >= :f and A.JFRQ00 <= :t";

void BM_AccountPayments_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Binds binds{{QStringLiteral(":f"), kFromDay}, {QStringLiteral(":t"), kToDay}};
  int rows = 0;
  for (auto _ : state) {
    // The extra join goes between the two halves of kPayments. It is a left join, so a payment
    // whose ZPZH00 matches no category stays in the list with an empty YBMC00.
    rows = Select(*db,
                  QStringLiteral("select B.YBKH00, B.BRXM00, B.MRN000, A.*, Y.YBMC00") + QLatin1String(kPayments).left(
                      QLatin1String(kPayments).indexOf(QLatin1String(" where"))) +
                      QStringLiteral(" left join IC_YBBRLB Y on Y.FBBH00 = B.FBBH00 and Y.YBLB00 = rtrim(A.ZPZH00)") +
                      QLatin1String(kPayments).mid(QLatin1String(kPayments).indexOf(QLatin1String(" where"))),
                  binds);
    // The totals are part of the timed work, but their row count is dropped; the counter reports
    // the list alone.
    Select(*db, QStringLiteral("select M.ZFFSMC, sum(A.JFJE00)") + QLatin1String(kPayments).left(
                    QLatin1String(kPayments).indexOf(QLatin1String(" where"))) +
                    QStringLiteral(" join BM_BRZFFS M on M.ZFFSBH = A.ZFFS00") +
                    QLatin1String(kPayments).mid(QLatin1String(kPayments).indexOf(QLatin1String(" where"))) +
                    QStringLiteral(" group by M.ZFFSMC"),
           binds);
    db->rollback();
  }
  state.counters["rows"] = rows;
}

void BM_AccountPayments_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = std::make_unique<statistics::TfrmZYSF_YBLBTJ>(*db);
  w->FormShow();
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

void RegisterAll() {
  // An unset, non-numeric, zero or negative value falls back to 5; a setting of 2 gives 2.
  const int iterations =
      qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") > 0 ? qEnvironmentVariableIntValue("HIS_BENCH_ITERATIONS") : 5;
  // Both engines are registered whether or not they can be reached; a benchmark that gets no
  // database returns before its loop.
  for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
    const std::string n = e == Engine::SQLite ? "/SQLite" : "/PostgreSQL";
    const auto add = [&](const char* name, void (*fn)(benchmark::State&, Engine)) {
      // The engine is bound as the extra argument and ends the name, as in BM_Averages_Run/SQLite.
      // A fixed iteration count stops the library from choosing its own.
      benchmark::RegisterBenchmark((name + n).c_str(), fn, e)->Unit(benchmark::kMillisecond)->Iterations(iterations);
    };
    add("BM_DischargeWards_Select", BM_DischargeWards_Select);
    add("BM_DischargeWards_Run", BM_DischargeWards_Run);
    add("BM_DischargePatients_Select", BM_DischargePatients_Select);
    add("BM_DischargePatients_Run", BM_DischargePatients_Run);
    add("BM_Averages_Select", BM_Averages_Select);
    add("BM_Averages_Run", BM_Averages_Run);
    add("BM_AccountPayments_Select", BM_AccountPayments_Select);
    add("BM_AccountPayments_Run", BM_AccountPayments_Run);
  }
}

}  // namespace
}  // namespace his

int main(int argc, char** argv) {
  // Qt reads this variable when the application is constructed, so it is set first. A platform the
  // caller has already named is kept.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  his::schema::registerProcedures();
  const int rc = his::bench::RunBenchmarks(argc, argv, his::RegisterAll);
  // Clean-up runs while the application object still exists, and the result is held in rc so that
  // it is returned afterwards.
  his::bench::detail::cleanup().run();
  return rc;
}
