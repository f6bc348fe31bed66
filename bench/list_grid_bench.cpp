// A month of the busiest ward's charge lines on the year's demo hospital, as
// a list window handles them: read into the grid, narrowed by a keyword,
// sorted by two titles, and 100,000 of them printed to ".xlsx" through the
// grid printer and as a list report to PDF. Each beside its yardstick: the
// same select (condition bound, ORDER BY) read into plain vectors, plus a
// bare libxlsxwriter loop or a bare QPainter loop for the files. Each should
// stay under twice its yardstick.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <vector>

#include "bench/bare_painter.h"
#include "bench/print_bench_support.h"
#include "bench/scaled_demo.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/grid_sort.h"
#include "printing/grid_report.h"
#include "printing/page_painter.h"
#include "printing/print_grid_service.h"
#include "printing/workbook_xlsx.h"

namespace {

using namespace his;

// The order of these ten fields is relied on by position: ReadPlain and the bare spreadsheet
// writer read them by index, and Columns() lists them in the same order. Index 1 is the item name,
// 4 to 6 are price, count and amount. A field moved here has to move in all those places, and in
// the filter, sort and footer indexes as well. The text ends in a space because the conditions are
// appended directly.
const char* const kFields =
    "select ZYH000, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00, CZRQ00, CZSJ00, CZYXM0 from ZY_FYMX00 ";
// A ward's lines are those of the stays in it.
const char* const kWard = "where ZYID00 in (select ZYID00 from ZY_BRXXB0 where DQBQ00 = :lvBQBH00) ";
// Continues the ward's condition, so it has to follow kWard; its two binds come from BusiestMonth.
const char* const kMonth = "and CZRQ00 between :lvFrom and :lvTo";

struct Month {
  Binds binds;
  qint64 lines = 0;
};

// The ward and month with the most lines, found once per engine.
const Month& BusiestMonth(Database& db) {
  // Keyed by the connection, so the grouping over all charge lines runs once for each. References
  // handed out stay valid when another engine is added, as a std::map doesn't move its entries.
  static std::map<Database*, Month> found;
  auto it = found.find(&db);
  if (it != found.end()) return it->second;
  QSqlQuery q = db.select(
      "select B.DQBQ00, substr(A.CZRQ00, 1, 6), count(*) from ZY_FYMX00 A, ZY_BRXXB0 B where B.ZYID00 = A.ZYID00 "
      "group by B.DQBQ00, substr(A.CZRQ00, 1, 6) order by count(*) desc limit 1");
  Month m;
  if (q.next()) {
    const QString month = q.value(1).toString();
    // The ward must stay first, because the print benchmarks take binds.front() as their one bind.
    // Ending on "31" suits short months too, since days compare as text: for "202602" the range is
    // 20260201 to 20260231, and no day of February lies beyond it.
    m.binds = {{":lvBQBH00", q.value(0)}, {":lvFrom", month + "01"}, {":lvTo", month + "31"}};
    m.lines = q.value(2).toLongLong();
    std::fprintf(stderr, "ward %s, month %s: %lld lines\n", qPrintable(q.value(0).toString()), qPrintable(month),
                 m.lines);
  }
  db.rollback();
  return found.emplace(&db, m).first->second;
}

// The yardstick: the rows read into one plain vector per column.
struct PlainColumns {
  std::vector<QString> zyh, name, spec, unit, date, time, cashier;
  std::vector<double> price, count, amount;
};
// Reads by position in the order of kFields, converting columns 4 to 6 to double and the rest to
// strings. The vectors are freed on return, so that cost is part of the yardstick; just the row
// count survives.
size_t ReadPlain(Database& db, const QString& sql, const Binds& binds) {
  QSqlQuery q = db.select(sql, binds);
  PlainColumns c;
  while (q.next()) {
    c.zyh.push_back(q.value(0).toString());
    c.name.push_back(q.value(1).toString());
    c.spec.push_back(q.value(2).toString());
    c.unit.push_back(q.value(3).toString());
    c.price.push_back(q.value(4).toDouble());
    c.count.push_back(q.value(5).toDouble());
    c.amount.push_back(q.value(6).toDouble());
    c.date.push_back(q.value(7).toString());
    c.time.push_back(q.value(8).toString());
    c.cashier.push_back(q.value(9).toString());
  }
  return c.zyh.size();
}

// Describes the grid's columns in the order of kFields, so a column index means the same field in
// the model and in the select.
std::vector<GridColumnSpec> Columns() {
  const std::pair<const char*, const char*> cols[] = {
      {"ZYH000", "住院号"}, {"XMMC00", "项目名称"}, {"XMGG00", "规格"},     {"XMDW00", "单位"},     {"XMDJ00", "单价"},
      {"XMSL00", "数量"},   {"HJJE00", "金额"},     {"CZRQ00", "记帐|日期"}, {"CZSJ00", "记帐|时间"}, {"CZYXM0", "操作员"}};
  std::vector<GridColumnSpec> out;
  for (const auto& [field, caption] : cols) {
    GridColumnSpec s;
    // Field names are plain ASCII; the captions are UTF-8 and would come out as one wrong
    // character per byte if read as Latin-1.
    s.field = QString::fromLatin1(field);
    s.caption = QString::fromUtf8(caption);
    s.width = 80;
    out.push_back(s);
  }
  out[0].footer = GridFooter::Count;
  // Column 6 is HJJE00, the total that the load and filter benchmarks ask for with footerValue(6).
  out[6].footer = GridFooter::Sum;
  out[6].displayFormat = "0.00";
  return out;
}
// Names the three number columns for FromQuery by field name, not by position.
const QHash<QString, GridValueType> kTypes = {
    {"XMDJ00", GridValueType::Money}, {"XMSL00", GridValueType::Money}, {"HJJE00", GridValueType::Money}};

// Replaces the model's rows with the result of the select; a repeated call doesn't add to the
// earlier rows.
void LoadGrid(Database& db, GridModel& model, const QString& sql, const Binds& binds) {
  QSqlQuery q = db.select(sql, binds);
  model.setRows(GridRowSet::FromQuery(q, kTypes));
}

// The argument lands right after the month's condition, so it may open with a further "and …"
// before its "order by", as the keyword yardstick does.
QString MonthSql(const char* order) { return QString::fromLatin1(kFields) + kWard + kMonth + " " + order; }

void BM_Month_SelectIntoVectors(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  // Looked up before the loop, so the first call's search for the busiest month isn't timed.
  const Month& m = BusiestMonth(*db);
  size_t rows = 0;
  for (auto _ : state) rows = ReadPlain(*db, MonthSql("order by ZYH000, CZRQ00, CZSJ00"), m.binds);
  state.counters["rows"] = double(rows);
}

// The same select as the yardstick above, loaded into a model that a grid is already attached to,
// so whatever the grid does on a change of rows counts as well.
void BM_Month_IntoTheGrid(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = BusiestMonth(*db);
  GridModel model;
  model.setColumns(Columns());
  TDBGridEh grid;
  grid.setGridModel(&model);
  for (auto _ : state) {
    LoadGrid(*db, model, MonthSql("order by ZYH000, CZRQ00, CZSJ00"), m.binds);
    // Asks for the amount's total inside the loop, so that its cost belongs to the pass.
    benchmark::DoNotOptimize(model.footerValue(6));
  }
  state.counters["rows"] = model.rowCount();
}

void BM_Keyword_SelectIntoVectors(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  // A copy, because the cached month is shared with the other benchmarks and must not gain the
  // keyword.
  Binds binds = BusiestMonth(*db).binds;
  binds.push_back({":lvKeyword", "%床位%"});
  size_t rows = 0;
  for (auto _ : state)
    rows = ReadPlain(*db, MonthSql("and XMMC00 like :lvKeyword order by ZYH000, CZRQ00, CZSJ00"), binds);
  state.counters["rows"] = double(rows);
}

// Narrows rows already in memory: the month is loaded once before the loop, so a pass holds no
// select, while the yardstick goes to the database each time.
void BM_Keyword_GridFilter(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  GridModel model;
  model.setColumns(Columns());
  TDBGridEh grid;
  grid.setGridModel(&model);
  LoadGrid(*db, model, MonthSql("order by ZYH000, CZRQ00, CZSJ00"), BusiestMonth(*db).binds);
  TDbGridEhFilter filter(&grid);
  for (auto _ : state) {
    // Each pass starts from the unfiltered rows; without this the conditions of earlier passes
    // would still be in force.
    filter.ClearFilter();
    // Index 1 and the field name point to the same column, XMMC00; both must agree with Columns().
    filter.addCondition({1, "XMMC00", FilterKind::String, "床位", "床位"});
    benchmark::DoNotOptimize(model.footerValue(6));
  }
  state.counters["rows"] = model.rowCount();
}

void BM_TwoTitles_SelectIntoVectors(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = BusiestMonth(*db);
  size_t rows = 0;
  for (auto _ : state) rows = ReadPlain(*db, MonthSql("order by XMMC00, HJJE00 DESC"), m.binds);
  state.counters["rows"] = double(rows);
}

// Unlike the filter benchmark, each pass hands the select to the reload again, so reading the rows
// is timed along with the sorting.
void BM_TwoTitles_GridSort(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = BusiestMonth(*db);
  GridModel model;
  model.setColumns(Columns());
  TDBGridEh grid;
  grid.setGridModel(&model);
  // The two markers stand for the yardstick's "XMMC00, HJJE00 DESC": name ascending, amount
  // descending. SortColumnsOf reads them back from the model in each pass.
  model.setSortMarker(6, SortMarker::Descending);
  model.setSortMarker(1, SortMarker::Ascending);
  const QString sql = MonthSql("order by ZYH000, CZRQ00, CZSJ00");
  for (auto _ : state) ReloadSortedByGridTitles(*db, model, sql, m.binds, SortColumnsOf(model), kTypes);
  state.counters["rows"] = model.rowCount();
}

constexpr int kPrinted = 100000;
// Leaves out the month, so the ward is the one bind it needs. The limit is an upper bound: a ward
// with fewer lines gives a shorter list.
QString HundredThousand() {
  return QString::fromLatin1(kFields) + kWard + "order by ZYH000, CZRQ00, CZSJ00 limit " + QString::number(kPrinted);
}

// The yardstick of the spreadsheet: the select into vectors, then each value
// written with no format, in the library's streaming mode.
void BM_Xlsx_SelectAndBareWriter(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Binds ward{BusiestMonth(*db).binds.front()};
  QTemporaryDir dir;
  // The library takes a narrow path; the byte array lives outside the loop because constData()
  // points into it.
  const QByteArray path = dir.filePath("bare.xlsx").toLocal8Bit();
  for (auto _ : state) {
    // Held row by row instead of through ReadPlain, since the writer below goes across each row.
    QSqlQuery q = db->select(HundredThousand(), ward);
    std::vector<std::vector<QString>> rows;
    while (q.next()) {
      std::vector<QString> r;
      for (int c = 0; c < 10; ++c) r.push_back(q.value(c).toString());
      rows.push_back(std::move(r));
    }
    lxw_workbook_options o{};
    o.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.constData(), &o);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    // Rows must be written in ascending order: in constant-memory mode a row is flushed once a
    // later one begins and can't be written to again. Swapping the two loops would lose cells.
    for (size_t r = 0; r < rows.size(); ++r)
      for (int c = 0; c < 10; ++c) {
        // Price, count and amount go in as numbers, the other seven columns as text.
        if (c >= 4 && c <= 6) worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), rows[r][size_t(c)].toDouble(), nullptr);
        else worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), rows[r][size_t(c)].toUtf8().constData(), nullptr);
      }
    // Writes the file out and frees the workbook, so it belongs inside the timed loop; the next
    // pass overwrites the same file.
    workbook_close(wb);
  }
}

// The full path of a pass: select into the model, snapshot of the grid, workbook built in memory,
// then the file. The snapshot has to follow the load, as it takes what the grid holds at that
// moment.
void BM_Xlsx_ThroughTheGridPrinter(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Binds ward{BusiestMonth(*db).binds.front()};
  QTemporaryDir dir;
  GridModel model;
  model.setColumns(Columns());
  TDBGridEh grid;
  grid.setGridModel(&model);
  for (auto _ : state) {
    LoadGrid(*db, model, HundredThousand(), ward);
    printing::GridData data;
    data.grid = printing::SnapshotGrid(grid);
    data.title = "演示医院住院费用明细";
    data.subtitle = "统计时间:";
    data.footer1 = "审核人:_________    制表人: 王收费";
    printing::Workbook book;
    printing::BuildWorkbook(data, &book, {});
    printing::SaveWorkbookXlsx(book, dir.filePath("list.xlsx"));
  }
  state.counters["rows"] = model.rowCount();
}

// The yardstick of the PDF: the select, then the report's texts drawn one by
// one with a bare painter.
void BM_Pdf_SelectAndBarePainter(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Binds ward{BusiestMonth(*db).binds.front()};
  GridModel model;
  model.setColumns(Columns());
  TDBGridEh grid;
  grid.setGridModel(&model);
  // The load, the report's build and Prepare() run once before the loop. The yardstick thus draws
  // the pages the report laid out but doesn't pay for the layout.
  LoadGrid(*db, model, HundredThousand(), ward);
  printing::TfrmMZSF_PreviewSFRBB form;
  printing::BuildQuickRepFromGridEh(&grid, form, "演示医院住院费用明细");
  const printing::PreparedReport pages = form.Prepare();
  QTemporaryDir dir;
  for (auto _ : state) {
    // These rows aren't used for the drawing; the read is here so that the yardstick bears the
    // cost of the select.
    benchmark::DoNotOptimize(ReadPlain(*db, HundredThousand(), ward));
    bench::PaintBare(pages, dir.filePath("bare.pdf"));
  }
  state.counters["pages"] = double(pages.pages.size());
}

// Here the load, the build of the report, its layout and the writing are all timed.
void BM_Pdf_ThroughTheListReport(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Binds ward{BusiestMonth(*db).binds.front()};
  GridModel model;
  model.setColumns(Columns());
  TDBGridEh grid;
  grid.setGridModel(&model);
  QTemporaryDir dir;
  size_t pages = 0;
  for (auto _ : state) {
    LoadGrid(*db, model, HundredThousand(), ward);
    // A new form for each pass, so the build doesn't add to what the previous pass put on it.
    printing::TfrmMZSF_PreviewSFRBB form;
    printing::BuildQuickRepFromGridEh(&grid, form, "演示医院住院费用明细");
    const printing::PreparedReport r = form.Prepare();
    pages = r.pages.size();
    printing::WritePdf(r, dir.filePath("list.pdf"));
  }
  state.counters["pages"] = double(pages);
}

void RegisterAll() {
  for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
    const std::string n = e == Engine::SQLite ? "/SQLite" : "/PostgreSQL";
    // Fixes the count at three passes instead of letting the library choose one by time. Each
    // yardstick is registered just before its counterpart, so the two stand next to each other in
    // the results.
    const auto add = [&](const char* name, void (*fn)(benchmark::State&, Engine)) {
      benchmark::RegisterBenchmark((name + n).c_str(), fn, e)->Unit(benchmark::kMillisecond)->Iterations(3);
    };
    add("BM_Month_SelectIntoVectors", BM_Month_SelectIntoVectors);
    add("BM_Month_IntoTheGrid", BM_Month_IntoTheGrid);
    add("BM_Keyword_SelectIntoVectors", BM_Keyword_SelectIntoVectors);
    add("BM_Keyword_GridFilter", BM_Keyword_GridFilter);
    add("BM_TwoTitles_SelectIntoVectors", BM_TwoTitles_SelectIntoVectors);
    add("BM_TwoTitles_GridSort", BM_TwoTitles_GridSort);
    add("BM_Xlsx_SelectAndBareWriter", BM_Xlsx_SelectAndBareWriter);
    add("BM_Xlsx_ThroughTheGridPrinter", BM_Xlsx_ThroughTheGridPrinter);
    add("BM_Pdf_SelectAndBarePainter", BM_Pdf_SelectAndBarePainter);
    add("BM_Pdf_ThroughTheListReport", BM_Pdf_ThroughTheListReport);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The grids are widgets: a widget application in place of BenchProcess's,
  // whose clean-up runs at the end all the same.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  his::schema::registerProcedures();
  const int rc = his::bench::RunBenchmarks(argc, argv, RegisterAll);
  // Runs while the QApplication still exists, after the last benchmark has let go of its grid.
  his::bench::detail::cleanup().run();
  return rc;
}
