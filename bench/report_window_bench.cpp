// The report window and the integrated reports on the scaled demo
// (HIS_BENCH_SCALE, both engines): a report procedure over a year's deposit
// payments into BM_GHKSTJ, read back with its captions, against its own
// INSERT ... SELECT plus the SELECT of the batch; "导出Excel"'s workbook of
// 100,000 result rows saved as ".xlsx" against the select plus a bare
// libxlsxwriter loop; the integrated payments report of a month to PDF
// against its select plus a bare QPainter loop. Each should stay under twice
// its yardstick.
#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include "bench/bare_painter.h"
#include "bench/scaled_demo.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "printing/layout.h"
#include "printing/page_painter.h"
#include "printing/print_grid_service.h"
#include "printing/report_filler.h"
#include "printing/workbook_xlsx.h"
#include "report_framework/integrated_report_service.h"
#include "report_framework/report_run_service.h"
#include "schema/seed/integrated_report_seed.h"

namespace {

using namespace his;
using namespace his::report_framework;

// One row per payment day: receipts and refunds are summed apart, then together, so payments of
// 100, 50 and -30 on one day give GHKS01 150, GHKS02 -30 and XMHJ00 120. The floor and the bench
// procedure run this same text, so their times differ only by what surrounds it.
const char* kYearInsert =
    "insert into BM_GHKSTJ (ID0000, GHRQ00, DYID00, GHKS01, GHKS02, XMHJ00)"
    " select :id, JFRQ00, 0, sum(case when JFJE00 >= 0 then JFJE00 else 0 end),"
    " sum(case when JFJE00 < 0 then JFJE00 else 0 end), sum(JFJE00)"
    " from ZY_BRJFB0 where JFRQ00 >= :a and JFRQ00 <= :b group by JFRQ00";
const char* kBatchSelect = "select * from BM_GHKSTJ where ID0000 = :lvID0000 order by GHRQ00";

// Both bounds are inclusive yyyyMMdd text, which sorts in date order, so the insert can compare
// them with JFRQ00 as strings.
struct Year {
  QString from, to;
};

// The year ends on the last payment day in the data, not today, so an old demo still fills it: a
// last day of 20240331 gives 20230401 to 20240331. The result is kept per connection, so later
// calls skip the query; a std::map never moves its entries, which keeps the returned reference
// valid.
const Year& LastYear(Database& db) {
  static std::map<Database*, Year> years;
  if (auto it = years.find(&db); it != years.end()) return it->second;
  const QDate last = QDate::fromString(db.scalar("select max(JFRQ00) from ZY_BRJFB0").toString(), "yyyyMMdd");
  // Ends the transaction the read may have opened, so the timed work does not start inside it.
  db.rollback();
  return years[&db] = {last.addYears(-1).addDays(1).toString("yyyyMMdd"), last.toString("yyyyMMdd")};
}

// BM_Report_Run calls this for each engine, and the static flag keeps the registration to the
// first call. One registration serves both because the procedure works on whatever database its
// call carries.
void RegisterYearProcedure() {
  static bool done = false;
  if (done) return;
  done = true;
  procs::registerProcedure({QStringLiteral("SP_BENCH_YJJ_YEAR"), [](ProcCall& c) {
                              const qint64 batch = c.db().nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
                              c.db().exec(kYearInsert, {{":id", batch},
                                                        {":a", c.text(QStringLiteral("AS_KSRQ00"))},
                                                        {":b", c.text(QStringLiteral("AS_JSRQ00"))}});
                              // Hands the batch number back to the caller, which needs it to
                              // select the rows just written.
                              c.set(QStringLiteral("AD_ID0000"), batch);
                            }});
}

// The yardstick: insert and read back in one transaction, rolled back each time so no batch is
// left to slow the next. The rows go through GridRowSet as well, so the cost of fetching every
// cell is counted.
void BM_Report_InsertSelectAndBatch(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Year& y = LastYear(*db);
  int rows = 0;
  for (auto _ : state) {
    TransactionGuard tx(*db);
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
    db->exec(kYearInsert, {{":id", batch}, {":a", y.from}, {":b", y.to}});
    QSqlQuery q = db->select(kBatchSelect, {{":lvID0000", batch}});
    rows = GridRowSet::FromQuery(q).rowCount();
    // The query must let go of its cursor before the transaction under it is rolled back.
    q.finish();
    tx.rollback();
  }
  state.counters["rows"] = rows;
}

void BM_Report_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  RegisterYearProcedure();
  const Year& y = LastYear(*db);
  CaptionSpec captions;
  captions.named = {{QStringLiteral("GHRQ00"), QStringLiteral("日期"), 10},
                    {QStringLiteral("XMHJ00"), QStringLiteral("合计"), 14}};
  captions.items = ItemCaptions::ColumnMap;
  BatchRequest r;
  r.procedure = QStringLiteral("SP_BENCH_YJJ_YEAR");
  r.inputs = {{QStringLiteral("AS_KSRQ00"), y.from}, {QStringLiteral("AS_JSRQ00"), y.to}};
  r.select = QString::fromLatin1(kBatchSelect);
  r.scratchTables = {QStringLiteral("BM_GHKSTJ")};
  // The request keeps only a pointer, so captions has to outlive every run below.
  r.captions = &captions;
  int rows = 0;
  for (auto _ : state) {
    const BatchResult out = RunReportBatch(*db, r);
    rows = out.rows.rowCount();
    r.previousBatch = out.batch;  // the window's next run deletes it
  }
  // Each run names the batch before it, so after three iterations only the last one is left; it is
  // removed here, outside the timed loop.
  DeleteReportBatch(*db, r.scratchTables, r.previousBatch, {}, 0);
  state.counters["rows"] = rows;
}

// The order and the limit make both Excel benchmarks read the same rows. The bare writer's loop
// counts on exactly these five columns.
const char* kManyRows = "select MXID00, ZYID00, CZRQ00, XMBH00, HJJE00 from ZY_FYMX00 order by MXID00 limit 100000";

void BM_Excel_SelectAndBareWriter(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  QTemporaryDir dir;
  const QByteArray path = dir.filePath("bare.xlsx").toUtf8();
  for (auto _ : state) {
    QSqlQuery q = db->select(kManyRows);
    lxw_workbook_options o{};
    // In this mode libxlsxwriter flushes each row as the next one starts, so rows must be written
    // in ascending order, as the loop below does.
    o.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.constData(), &o);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_row_t r = 0;
    while (q.next()) {
      for (int c = 0; c < 5; ++c)
        worksheet_write_string(ws, r, lxw_col_t(c), q.value(c).toString().toUtf8().constData(), nullptr);
      ++r;
    }
    // Closing is what writes the file and frees the workbook, so it belongs inside the timed loop.
    workbook_close(wb);
    db->rollback();
  }
}

void BM_Excel_Export(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  QTemporaryDir dir;
  int rows = 0;
  for (auto _ : state) {
    // The window's grid filled, then the grid printer's workbook saved as .xlsx.
    GridModel model;
    {
      // The inner scope destroys the query before the rollback that follows it.
      QSqlQuery q = db->select(kManyRows);
      GridRowSet set = GridRowSet::FromQuery(q);
      // The columns are worked out from the row set, so this has to come before the set is moved
      // into the model.
      model.setColumns(ReportColumns(*db, set, {}, 0, 0));
      model.setRows(std::move(set));
    }
    db->rollback();
    TDBGridEh grid;
    grid.setGridModel(&model);
    printing::GridData data;
    data.grid = printing::SnapshotGrid(grid);
    data.title = QStringLiteral("费用明细");
    printing::Workbook book;
    printing::BuildWorkbook(data, &book, QString());
    printing::SaveWorkbookXlsx(book, dir.filePath("export.xlsx"));
    rows = book.maxRow;
  }
  state.counters["sheet_rows"] = rows;
}

struct Month {
  QString from, to;
};

// Gives the whole calendar month of the last payment, even if that falls mid-month: 20240215 gives
// 20240201 to 20240229.
Month LastMonth(Database& db) {
  // A demo kept from before the integrated reports came gets them now.
  if (db.scalar("select count(*) from BB_FR3BB0 where BBID00 = '1'").toInt() == 0) {
    schema::seedIntegratedReportsDemo(db);
    // Without this commit the rollback below would throw the seeded reports away.
    db.commit();
  }
  const QDate last = QDate::fromString(db.scalar("select max(JFRQ00) from ZY_BRJFB0").toString(), "yyyyMMdd");
  db.rollback();
  const QDate first(last.year(), last.month(), 1);
  return {first.toString("yyyyMMdd"), first.addMonths(1).addDays(-1).toString("yyyyMMdd")};
}

// The values carry no names and go by position, so their order must stay as it is. Both integrated
// benchmarks pass the same list and so cover the same month.
std::vector<IntegratedValue> MonthValues(const Month& m) {
  return {{m.from, m.from}, {m.to, m.to}, {}, {QStringLiteral("%"), QStringLiteral("%")}, {}};
}

// The report is run and laid out once before timing; the loop then times only the hand-written
// select and the painting of those ready pages. The rows it reads are not painted, they only stand
// for the cost of fetching.
void BM_Integrated_SelectAndBarePainter(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month m = LastMonth(*db);
  const IntegratedReport r = LoadIntegratedReport(*db, QStringLiteral("1"));
  db->rollback();
  const IntegratedRun run = RunIntegratedReport(*db, r, MonthValues(m), {});
  if (!run.ok()) return state.SkipWithError((run.failureCaption + run.failureDetail).toStdString().c_str());
  printing::DataSet data;
  for (int f = 0; f < run.main.fieldCount(); ++f) data.columns << run.main.field(f).name;
  for (int i = 0; i < run.main.rowCount(); ++i) {
    QVariantList row;
    for (int f = 0; f < run.main.fieldCount(); ++f) row << run.main.value(i, f);
    data.rows.push_back(row);
  }
  // Only the layout's first page is filled, here and in the timed report, so the page counts can
  // be compared.
  const printing::Layout layout = printing::ParseLayout(r.layoutText, r.name);
  printing::FillInput in;
  in.data = &data;
  const printing::PreparedReport pages = printing::FillPage(layout.pages.front(), in);
  QTemporaryDir dir;
  for (auto _ : state) {
    QSqlQuery q = db->select(
        "select A.ZYH000, A.BRXM00, A.BQMC00, A.JFRQ00, A.JFJE00 from VW_ZY_BRJFPJ A where A.JFLBID = 2"
        " and A.JFRQ00 >= :a and A.JFRQ00 <= :b order by A.JFRQ00, A.DJH000",
        {{":a", m.from}, {":b", m.to}});
    std::vector<QStringList> rows;
    while (q.next()) rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                     q.value(3).toString(), q.value(4).toString()});
    db->rollback();
    bench::PaintBare(pages, dir.filePath("bare.pdf"));
  }
  state.counters["rows"] = run.main.rowCount();
  state.counters["pages"] = double(pages.pages.size());
}

// Loading the definition, running it, parsing the layout, filling and writing the PDF are all
// inside the loop, as nothing is kept from one iteration to the next.
void BM_Integrated_ToPdf(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month m = LastMonth(*db);
  QTemporaryDir dir;
  size_t pageCount = 0;
  for (auto _ : state) {
    const IntegratedReport r = LoadIntegratedReport(*db, QStringLiteral("1"));
    db->rollback();
    const IntegratedRun run = RunIntegratedReport(*db, r, MonthValues(m), {});
    printing::DataSet data;
    // Names and cells are both taken in field order, so each cell stays under its own column.
    for (int f = 0; f < run.main.fieldCount(); ++f) data.columns << run.main.field(f).name;
    data.rows.reserve(size_t(run.main.rowCount()));
    for (int i = 0; i < run.main.rowCount(); ++i) {
      QVariantList row;
      for (int f = 0; f < run.main.fieldCount(); ++f) row << run.main.value(i, f);
      data.rows.push_back(row);
    }
    printing::FieldValues values;
    // Pairs each parameter column with the value at the same index, so the layout can find it by
    // name.
    for (int c = 0; c < run.paramColumns.size(); ++c) values.set(run.paramColumns.at(c), run.paramValues.value(c));
    const printing::Layout layout = printing::ParseLayout(r.layoutText, r.name);
    printing::FillInput in;
    in.values = &values;
    in.data = &data;
    const printing::PreparedReport pages = printing::FillPage(layout.pages.front(), in);
    printing::WritePdf(pages, dir.filePath("integrated.pdf"));
    pageCount = pages.pages.size();
  }
  state.counters["pages"] = double(pageCount);
}

void RegisterAll() {
  for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
    const std::string n = e == Engine::SQLite ? "/SQLite" : "/PostgreSQL";
    const auto add = [&](const char* name, void (*fn)(benchmark::State&, Engine)) {
      // A fixed count of three replaces the library's own search for an iteration count, which
      // would take long with runs this heavy.
      benchmark::RegisterBenchmark((name + n).c_str(), fn, e)->Unit(benchmark::kMillisecond)->Iterations(3);
    };
    add("BM_Report_InsertSelectAndBatch", BM_Report_InsertSelectAndBatch);
    add("BM_Report_Run", BM_Report_Run);
    add("BM_Excel_SelectAndBareWriter", BM_Excel_SelectAndBareWriter);
    add("BM_Excel_Export", BM_Excel_Export);
    add("BM_Integrated_SelectAndBarePainter", BM_Integrated_SelectAndBarePainter);
    add("BM_Integrated_ToPdf", BM_Integrated_ToPdf);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Qt picks its platform plugin while QApplication is constructed, so this must come first. A
  // platform already set is kept; otherwise offscreen lets the run go without a display.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  his::schema::registerProcedures();
  const int rc = his::bench::RunBenchmarks(argc, argv, RegisterAll);
  // Runs while the application object still exists, with the result held back until it is done.
  his::bench::detail::cleanup().run();
  return rc;
}
