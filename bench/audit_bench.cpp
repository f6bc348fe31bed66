// The finance office's audits over the demo hospital's last month at scale:
// 住院收费项目稽核's summary and detail, 住院票据使用稽核's list and
// SP_ZY_PJSYQK_RBB000 with the read of its batch, each against its floor in
// the same run (each should stay under twice its floor): the same rows by a
// hand-written select, every cell read. The usage report has two floors: its
// runs found by one select with no batch (receipt_usage_runs), and the bare
// read of the month's papers its runs are made of (receipt_usage_report).
// Both ways must find the same rows before either is timed. SQLite always,
// PostgreSQL as well when HIS_TEST_PG names a server.
#include <QApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <functional>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "core/db/money.h"
#include "core/widgets/grid_model.h"
#include "report_framework/audit_service.h"
#include "report_framework/receipt_audit_service.h"
#include "report_framework/receipt_usage_reports.h"
#include "report_framework/report_run_service.h"

namespace {

using his::Database;
using his::Engine;
namespace rf = his::report_framework;

enum class Report { Summary, Detail, Papers, Usage, UsageRuns };

// The data's last month, whole days.
rf::ReportPeriod lastMonth(Database& db) {
  const QDate last = QDate::fromString(db.scalar("select max(CZRQ00) from ZY_BRFY00").toString(), "yyyyMMdd");
  db.rollback();
  rf::ReportPeriod p;
  p.fromDate = last.addDays(-30);
  p.toDate = last;
  p.fromTime = QTime(0, 0, 0);
  p.toTime = QTime(23, 59, 59);
  return p;
}

QString day(const QDate& d) { return d.toString("yyyyMMdd"); }

// The usage report's runs as one select: a serial's prefix and number, a
// run as the numbers of a kind, cashier and prefix less their dense rank,
// its first and last papers the least and greatest in the order of number,
// print time and serial; named and ordered as the window shows them.
const char* const kUsageRuns =
    "with S as materialized (select A.PLBH00 KIND, A.CZY000 CASHIER, trim(A.PJXH00) SERIAL,"
    " rtrim(trim(A.PJXH00), '0123456789') PREFIX, A.DYRQ00 || ' ' || A.DYSJ00 PRINTED,"
    " coalesce(A.XJJE00, 0) + coalesce(A.ZZJE00, 0) + coalesce(A.YHKJE0, 0) AMOUNT,"
    " case when A.PJZT00 = '1' then 1 else 0 end VOIDED from ZY_PJSYQK A where A.DYRQ00 between :f and :t"
    " and A.DYRQ00 || A.DYSJ00 between :f || '00:00:00' and :t || '23:59:59' and A.PLBH00 in (3, 4, 8, 10)"
    " and A.PJXH00 not like '-%')"
    " select L.PLMC00 GHRQ00, G.PREFIX PJQZMC, B.ZWXM00, substr(G.F, instr(G.F, :sep) + 1) BEIZH1,"
    " substr(G.F, 19, instr(G.F, :sep) - 19) BEIZH3, substr(G.L, instr(G.L, :sep) + 1) BEIZH2,"
    " substr(G.L, 19, instr(G.L, :sep) - 19) BEIZH4, G.PAPERS GHKS04, G.AMOUNT GHKS05, G.VOIDED GHKS06,"
    " G.VOIDED_AMOUNT GHKS07, G.PAPERS - G.VOIDED YXPJZS, G.AMOUNT - G.VOIDED_AMOUNT YXPJJE, G.KIND GHKS10,"
    " G.CASHIER GHKS01 from (select R.KIND, R.CASHIER, R.PREFIX, min(R.PAPER) F, max(R.PAPER) L, count(*) PAPERS,"
    " sum(R.AMOUNT) AMOUNT, sum(R.VOIDED) VOIDED, sum(R.VOIDED * R.AMOUNT) VOIDED_AMOUNT from (select N.KIND,"
    " N.CASHIER, N.PREFIX, N.AMOUNT, N.VOIDED,"
    " N.NUM - dense_rank() over (partition by N.KIND, N.CASHIER, N.PREFIX order by N.NUM) RUN,"
    " substr('000000000000000000' || N.DIGITS, length(N.DIGITS) + 1) || N.PRINTED || :sep || N.SERIAL PAPER"
    " from (select D.*, cast(D.DIGITS as bigint) NUM from (select S.*, substr(S.SERIAL, length(S.PREFIX) + 1) DIGITS"
    " from S where length(S.SERIAL) > length(S.PREFIX) and length(S.SERIAL) - length(S.PREFIX) <= 18) D) N) R"
    " group by R.KIND, R.CASHIER, R.PREFIX, R.RUN) G"
    " left join BM_PJLXB0 L on L.PLBH00 = G.KIND left join BM_YGBM00 B on B.YGBH00 = G.CASHIER"
    " order by G.KIND, L.PLMC00, B.ZWXM00, 4";

int floorRows(Database& db, Report report, const rf::ReportPeriod& p) {
  his::Binds days{{":f", day(p.fromDate)}, {":t", day(p.toDate)}};
  QString sql;
  switch (report) {
    case Report::Summary:
      sql = "select A.XMBH00, A.XMMC00, A.JMBZ00, sum(A.HJJE00), sum(A.XMSL00) from ZY_BRFY00 C"
            " join ZY_FYMX00 A on A.DJH000 = C.DJH000 join ZY_BRXXB0 D on D.ZYID00 = C.ZYID00"
            " join BM_BMBM00 B on B.BMBH00 = coalesce(A.KDBQ00, C.DQBQ00, D.DQBQ00)"
            " where C.CZRQ00 between :f and :t group by A.XMBH00, A.XMMC00, A.JMBZ00 order by A.XMMC00, A.JMBZ00";
      break;
    case Report::Detail:
      sql = "select B.BMMC00, D.ZYH000, D.XM0000, D.RYCWH0, A.XMMC00, A.XMDJ00, A.XMSL00, A.HJJE00, C.CZYXM0, C.CZRQ00,"
            " C.CZSJ00, A.JMJE00, A.JMSHR0, A.JMYY00, A.CXBZ00 from ZY_BRFY00 C join ZY_FYMX00 A on A.DJH000 = C.DJH000"
            " join ZY_BRXXB0 D on D.ZYID00 = C.ZYID00 join BM_BMBM00 B on B.BMBH00 = coalesce(A.KDBQ00, C.DQBQ00, D.DQBQ00)"
            " where C.CZRQ00 between :f and :t order by C.CZRQ00, C.CZSJ00, A.MXID00";
      break;
    case Report::Papers:
      sql = "select A.*, L.PLMC00, J.QRBZ00 from ZY_PJSYQK A left join BM_PJLXB0 L on L.PLBH00 = A.PLBH00"
            " left join BM_JKB000 J on J.PJH000 = A.PJH000 and A.PLBH00 = 6"
            " where A.DYRQ00 between :f and :t and A.PLBH00 = 3 and A.PJZT00 = '0' order by A.DYRQ00, A.DYSJ00";
      break;
    case Report::Usage:
      sql = "select PLBH00, CZY000, PJXH00, DYRQ00, DYSJ00, XJJE00, ZZJE00, YHKJE0, PJZT00 from ZY_PJSYQK"
            " where DYRQ00 between :f and :t and PLBH00 in (3, 4, 8, 10) order by PLBH00, CZY000, PJXH00";
      break;
    case Report::UsageRuns:
      sql = QString::fromLatin1(kUsageRuns);
      days.emplace_back(":sep", QString(QChar(1)));
      break;
  }
  QSqlQuery q = db.select(sql, days);
  const int rows = his::bench::ReadEveryCell(q);
  q.finish();
  db.rollback();
  return rows;
}

int deskRows(Database& db, Report report, const rf::ReportPeriod& p, his::GridModel& grid, qint64& batch) {
  switch (report) {
    case Report::Summary:
      grid.setRows(rf::ChargeItemSummary(db, rf::ChargeItemFilter{p, {}, {}}));
      return grid.rowCount();
    case Report::Detail:
      grid.setRows(rf::ChargeItemDetail(db, rf::ChargeItemFilter{p, {}, {}}));
      return grid.rowCount();
    case Report::Papers: {
      rf::PaperFilter f;
      f.period = p;
      f.kindName = QStringLiteral("住院发票");
      f.state = QStringLiteral("有效");
      QString sql;
      his::Binds binds;
      rf::ComposePapers(f, sql, binds);
      grid.setRows(rf::RunComposedSelect(db, sql, binds));
      return grid.rowCount();
    }
    case Report::Usage:
    case Report::UsageRuns: {
      rf::BatchRequest r;
      r.procedure = QStringLiteral("SP_ZY_PJSYQK_RBB000");
      r.inputs = {{"AS_KSRQ00", day(p.fromDate)}, {"AS_JSRQ00", day(p.toDate)}, {"AS_KSSJ00", "00:00:00"},
                  {"AS_JSSJ00", "23:59:59"},      {"AS_PJQS00", ""},            {"AS_PJZZ00", ""},
                  {"AS_PJLXMC", "0"},             {"AD_SFY000", 0},             {"AS_YYID00", "0"}};
      // The window's own read of the batch, with its columns worked out.
      static const rf::ReportSpec spec = rf::ReceiptUsageReportSpec();
      r.select = spec.select;
      r.captions = &spec.captions;
      r.scratchTables = spec.scratchTables;
      r.kind = spec.run;
      r.previousBatch = batch;
      const rf::BatchResult out = rf::RunReportBatch(db, r);
      batch = out.batch;
      grid.setRows(out.rows);
      if (report == Report::UsageRuns) return grid.rowCount();
      int papers = 0;
      const int count = out.rows.fieldIndex(QStringLiteral("GHKS04"));
      for (int row = 0; row < out.rows.rowCount(); ++row) papers += int(out.rows.number(row, count).value_or(0));
      return papers;
    }
  }
  return 0;
}

// The floor's runs are the window's, row by row: each one's kind, cashier,
// first and last serials with their print times, papers and amount.
bool sameRuns(Database& db, const rf::ReportPeriod& p, const his::GridModel& grid) {
  auto line = [](const std::function<QVariant(const char*)>& cell) {
    QStringList cells;
    for (const char* f : {"GHKS10", "GHKS01", "GHKS04"}) cells << QString::number(cell(f).toLongLong());
    for (const char* f : {"BEIZH1", "BEIZH3", "BEIZH2", "BEIZH4"}) cells << cell(f).toString();
    cells << his::Money::fromVariant(cell("GHKS05")).toString();
    return cells.join('|');
  };
  QSqlQuery q = db.select(QString::fromLatin1(kUsageRuns),
                          {{":f", day(p.fromDate)}, {":t", day(p.toDate)}, {":sep", QString(QChar(1))}});
  QStringList floor, desk;
  while (q.next()) floor << line([&](const char* f) { return q.value(QString::fromLatin1(f)); });
  q.finish();
  db.rollback();
  const his::GridRowSet& rows = grid.rows();
  for (int r = 0; r < rows.rowCount(); ++r)
    desk << line([&](const char* f) { return rows.value(r, rows.fieldIndex(QString::fromLatin1(f))); });
  return floor == desk;
}

template <Report R>
void run(benchmark::State& state, Engine engine, bool desk) {
  Database* db = his::bench::BenchScale() >= 1 ? his::bench::KeptScaledDemoDb(engine)
                                               : his::bench::ScaledDemoDb(engine, QStringLiteral("audits"));
  if (!db) {
    state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
    return;
  }
  const rf::ReportPeriod p = lastMonth(*db);
  his::GridModel grid;
  qint64 batch = 0;
  const int rows = floorRows(*db, R, p);
  if (rows == 0 || deskRows(*db, R, p, grid, batch) != rows || (R == Report::UsageRuns && !sameRuns(*db, p, grid))) {
    state.SkipWithError("the desk and the floor's select find different rows");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(desk ? deskRows(*db, R, p, grid, batch) : floorRows(*db, R, p));
  if (batch != 0) rf::DeleteReportBatch(*db, {QStringLiteral("BM_GHKSTJ")}, batch, {}, 0);
  state.counters["rows"] = rows;
}

void registerAll() {
  his::bench::RegisterFloorAndDeskOnEngines("charge_item_audit_summary", "floor_select", "summary", run<Report::Summary>);
  his::bench::RegisterFloorAndDeskOnEngines("charge_item_audit_detail", "floor_select", "detail", run<Report::Detail>);
  his::bench::RegisterFloorAndDeskOnEngines("receipt_audit", "floor_select", "paper_list", run<Report::Papers>);
  his::bench::RegisterFloorAndDeskOnEngines("receipt_usage_report", "floor_select", "procedure", run<Report::Usage>);
  his::bench::RegisterFloorAndDeskOnEngines("receipt_usage_runs", "floor_select", "procedure", run<Report::UsageRuns>);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  his::schema::registerProcedures();
  const int rc = his::bench::RunBenchmarks(argc, argv, registerAll);
  his::bench::detail::cleanup().run();
  return rc;
}
