// Print templates and the income cube on the scaled demo (HIS_BENCH_SCALE,
// both engines): a month of deposit payments laid out by a stored template
// (20 rows a page, page and total footers) through the print routine to a
// PDF, against the same select plus a bare QPainter loop over the same
// texts; its ".xlsx" export against the select plus a bare libxlsxwriter
// loop; the cube over a month against the same GROUP BY read into vectors.
// Each should stay under twice its yardstick.
#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include "bench/bare_painter.h"
#include "bench/scaled_demo.h"
#include "printing/page_painter.h"
#include "printing/templates/template_preview_form.h"
#include "printing/templates/template_print.h"
#include "printing/templates/template_render.h"
#include "printing/tests/template_test_support.h"
#include "printing/workbook_xlsx.h"
#include "report_framework/income_cube_service.h"

namespace {

using namespace his;
using namespace his::printing;

// The id the benchmark template is stored under. Prepare deletes the rows of this id before
// seeding, so a second run against a kept database does not pile up duplicates.
constexpr int kTemplate = 9901;
const char* kPayments =
    "select ZYH000, BRXM00, BQMC00, ZFFSMC, JFJE00, JFRQ00 from VW_ZY_BRJFPJ"
    " where JFRQ00 >= :lvFrom and JFRQ00 <= :lvTo order by JFRQ00, DJH000";

struct Month {
  QDate first;
  // Values for the two placeholders of kPayments, first and last day of the month as yyyyMMdd
  // text.
  Binds binds;
};

// The month of the latest payments, and the template laid out once per database.
const Month& Prepare(Database& db) {
  // Keyed by the address of the database, one entry for each engine's demo. Inserting into a
  // std::map moves no existing entry, so the references handed out here stay valid when the other
  // engine adds its own.
  static std::map<Database*, Month> months;
  if (auto it = months.find(&db); it != months.end()) return it->second;
  const QDate last = QDate::fromString(db.scalar("select max(JFRQ00) from ZY_BRJFB0").toString(), "yyyyMMdd");
  Month m;
  m.first = QDate(last.year(), last.month(), 1);
  // The last day is found by stepping a month on and a day back, which needs no table of month
  // lengths: 20240201 becomes 20240301, then 20240229.
  m.binds = {{":lvFrom", m.first.toString("yyyyMMdd")}, {":lvTo", m.first.addMonths(1).addDays(-1).toString("yyyyMMdd")}};
  db.exec("delete from T_CTLTEMP where F_TEMPID = :id", {{":id", QString::number(kTemplate)}});
  // A table name cannot be a bound value, so it is put into the text; the id is still bound.
  for (const char* t : {"t_CtlLabel", "t_CtlGrid", "t_CtlGridCol"})
    db.exec(QStringLiteral("delete from %1 where F_TEMPID = :id").arg(QLatin1String(t)), {{":id", QString::number(kTemplate)}});
  testing::TemplateSeed s(db, kTemplate);
  s.header(QStringLiteral("预交金收款清单"), QString(), 1);
  s.label(1, QStringLiteral("预交金收款清单"), QString(), 100, 100, 1900, 90, "1", 16);
  s.label(2, QString(), QStringLiteral("XT_PAGE"), 1500, 230, 400);
  testing::GridSpec g;
  g.top = 320;
  g.detailHeight = 55;
  // Twenty detail rows of 55 make 1100, and 60 more gives a grid height of 1160. Changing
  // detailHeight alone would change how many rows fit, and with it the page count.
  g.height = 60 + 20 * 55;
  s.grid(1, g);
  // The last text holds two captions split by a bar, the page subtotal first and the grand total
  // second.
  s.col(1, {0, QStringLiteral("住院号"), QStringLiteral("ZYH000"), 260, 0, 2, 0, QStringLiteral("本页小计|合计")});
  s.col(1, {1, QStringLiteral("姓名"), QStringLiteral("BRXM00"), 260, 0, 2, 1});
  s.col(1, {2, QStringLiteral("病区"), QStringLiteral("BQMC00"), 320});
  s.col(1, {3, QStringLiteral("方式"), QStringLiteral("ZFFSMC"), 260});
  s.col(1, {4, QStringLiteral("金额"), QStringLiteral("JFJE00"), 300, 1, 2, 2});
  s.col(1, {5, QStringLiteral("日期"), QStringLiteral("JFRQ00"), 260});
  db.commit();
  // The month is remembered only after the commit. If a statement above throws, no entry exists
  // and the next call lays the template out again.
  return months[&db] = m;
}

// Appends to the caller's vector and returns its whole size, so the result is the row count only
// when the vector came in empty. The six columns read are the six of the select list in kPayments.
size_t SelectRows(Database& db, const Month& m, std::vector<QStringList>* out) {
  QSqlQuery q = db.select(kPayments, m.binds);
  while (q.next()) {
    QStringList row;
    for (int c = 0; c < 6; ++c) row << q.value(c).toString();
    out->push_back(std::move(row));
  }
  return out->size();
}

// The yardstick for BM_Template_ToPdf. The finished pages are captured once before the timed loop,
// so laying them out costs nothing here; each pass pays for the select and for painting the
// captured pages.
void BM_Template_SelectAndBarePainter(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = Prepare(*db);
  PreparedReport pages;
  // The sink takes the place of the output step and keeps a copy of the report. It answers with an
  // empty string, the same answer the PDF sink below gives when its file was written.
  SetTemplatePrintSink([&](const PreparedReport& r) {
    pages = r;
    return QString();
  });
  // The master select yields a single row, so the payments are laid out once, as the detail of
  // that row.
  PrintMasterDetailByTemplate(*db, "select 1 ONE from DUAL", {}, kPayments, m.binds, "1", QString::number(kTemplate));
  // The lambda refers to the local variable pages, so the sink is taken out before the function
  // can return.
  SetTemplatePrintSink({});
  QTemporaryDir dir;
  size_t rows = 0;
  for (auto _ : state) {
    // The rows are fetched but not passed to PaintBare. They are read so that the yardstick
    // carries the cost of the select, as the print routine does.
    std::vector<QStringList> r;
    rows = SelectRows(*db, m, &r);
    bench::PaintBare(pages, dir.filePath("bare.pdf"));
  }
  state.counters["rows"] = double(rows);
  state.counters["pages"] = double(pages.pages.size());
}

void BM_Template_ToPdf(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = Prepare(*db);
  QTemporaryDir dir;
  size_t pages = 0;
  // Here the sink does real work: each pass of the loop writes the PDF inside the timed section. A
  // failed write is reported as a non-empty text.
  SetTemplatePrintSink([&](const PreparedReport& r) {
    pages = r.pages.size();
    return WritePdf(r, dir.filePath("template.pdf")) ? QString() : QStringLiteral("pdf");
  });
  for (auto _ : state)
    PrintMasterDetailByTemplate(*db, "select 1 ONE from DUAL", {}, kPayments, m.binds, "1", QString::number(kTemplate));
  // The sink refers to dir and pages, both local, and must be gone before they are.
  SetTemplatePrintSink({});
  state.counters["pages"] = double(pages);
}

void BM_TemplateXlsx_SelectAndBareWriter(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = Prepare(*db);
  QTemporaryDir dir;
  // Held in a variable of its own because constData() points into it; a temporary would be gone by
  // the time the loop uses the path.
  const QByteArray path = dir.filePath("bare.xlsx").toUtf8();
  for (auto _ : state) {
    std::vector<QStringList> rows;
    SelectRows(*db, m, &rows);
    lxw_workbook_options o{};
    // In this mode libxlsxwriter keeps just the current row in memory and flushes it when a later
    // one begins. Cells must therefore be written row by row, as the loop below does.
    o.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.constData(), &o);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    for (size_t r = 0; r < rows.size(); ++r)
      for (int c = 0; c < 6; ++c)
        worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), rows[r][c].toUtf8().constData(), nullptr);
    // Closing assembles the file and frees the workbook, so it belongs inside the timed loop.
    workbook_close(wb);
  }
}

void BM_TemplateXlsx_Export(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = Prepare(*db);
  QTemporaryDir dir;
  // Declared outside the loop because the renderer, and its sheet, are destroyed at the end of
  // each pass.
  int rows = 0;
  for (auto _ : state) {
    // The print route's steps filling only the export sheet, then saved.
    TPrintTemplate t(*db);
    {
      QSqlQuery main = db->select("select 1 ONE from DUAL");
      t.mainData.open(GridRowSet::FromQuery(main));
      QSqlQuery detail = db->select(kPayments, m.binds);
      t.gridData.open(GridRowSet::FromQuery(detail));
    }
    // The template is loaded after both row sets are open, and the renderer is made after the
    // template is loaded.
    t.LoadTemplate("5", kTemplate);
    TemplateRenderer r(t);
    // The two switches are set before SetupPage and BeginDoc, ahead of any drawing.
    r.exportSheet = true;
    r.paintPages = false;
    r.SetupPage();
    r.BeginDoc();
    int col = 0, row = 0;
    for (t.mainData.first(); !t.mainData.eof(); t.mainData.next()) r.DrawRecordPages(col, row);
    // Saving is part of the timed pass, matching workbook_close in the yardstick.
    SaveWorkbookXlsx(r.sheet, dir.filePath("export.xlsx"));
    rows = r.sheet.maxRow;
  }
  state.counters["sheet_rows"] = rows;
}

void BM_Cube_GroupByIntoVectors(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  // The month is that of the latest charge, found outside the loop so that the lookup is not
  // timed.
  const QDate last = QDate::fromString(db->scalar("select max(CZRQ00) from ZY_FYMX00").toString(), "yyyyMMdd");
  const QDate first(last.year(), last.month(), 1);
  size_t groups = 0;
  for (auto _ : state) {
    QSqlQuery q = db->select(
        " SELECT CZRQ00, BMMC00, ZWXM00, COUNT( * ), SUM( HJJE00 )  FROM VW_ZY_KSSRFX  where  1 = 1 "
        " and  CZRQ00 >= :a and  CZRQ00 <= :b GROUP BY CZRQ00, BMMC00, ZWXM00  ",
        {{":a", first.toString("yyyyMMdd")}, {":b", first.addMonths(1).addDays(-1).toString("yyyyMMdd")}});
    // Five parallel vectors: the same index in each belongs to one group of day, BMMC00 and
    // ZWXM00.
    std::vector<QString> d, b, z;
    std::vector<double> n, s;
    while (q.next()) {
      d.push_back(q.value(0).toString());
      b.push_back(q.value(1).toString());
      z.push_back(q.value(2).toString());
      n.push_back(q.value(3).toDouble());
      s.push_back(q.value(4).toDouble());
    }
    groups = d.size();
  }
  state.counters["groups"] = double(groups);
}

void BM_Cube_Month(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const QDate last = QDate::fromString(db->scalar("select max(CZRQ00) from ZY_FYMX00").toString(), "yyyyMMdd");
  const QDate first(last.year(), last.month(), 1);
  size_t cells = 0;
  for (auto _ : state) {
    // Same month bounds as the yardstick above, but the result is loaded as a cube and then
    // pivoted, so both steps are timed.
    const report_framework::IncomeCube cube = report_framework::LoadIncomeCube(*db, first, first.addMonths(1).addDays(-1));
    const auto p = report_framework::PivotCube(cube, report_framework::CubeDimension::Department,
                                               report_framework::CubeDimension::Doctor,
                                               report_framework::CubeSummary::Amount);
    // Number of pivot rows times the width of the first one, so 12 rows of 30 count as 360; 0 when
    // PivotCube gives no result.
    cells = p ? p->values.size() * p->values.front().size() : 0;
  }
  state.counters["cells"] = double(cells);
}

// Registers each benchmark once per engine with the engine in its name, such as
// "BM_Cube_Month/SQLite". A yardstick comes directly before the benchmark it is compared with, so
// the two stand together in the output. The iteration count is fixed at 3, which keeps the library
// from choosing its own for these slow runs.
void RegisterAll() {
  for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
    const std::string n = e == Engine::SQLite ? "/SQLite" : "/PostgreSQL";
    const auto add = [&](const char* name, void (*fn)(benchmark::State&, Engine)) {
      benchmark::RegisterBenchmark((name + n).c_str(), fn, e)->Unit(benchmark::kMillisecond)->Iterations(3);
    };
    add("BM_Template_SelectAndBarePainter", BM_Template_SelectAndBarePainter);
    add("BM_Template_ToPdf", BM_Template_ToPdf);
    add("BM_TemplateXlsx_SelectAndBareWriter", BM_TemplateXlsx_SelectAndBareWriter);
    add("BM_TemplateXlsx_Export", BM_TemplateXlsx_Export);
    add("BM_Cube_GroupByIntoVectors", BM_Cube_GroupByIntoVectors);
    add("BM_Cube_Month", BM_Cube_Month);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Qt reads this variable when the application object is built, so it must be set first. A
  // platform already chosen in the environment is kept; otherwise no display is needed.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  his::schema::registerProcedures();
  const int rc = his::bench::RunBenchmarks(argc, argv, RegisterAll);
  // Runs while the application object still exists; the benchmark result was taken beforehand and
  // is returned unchanged.
  his::bench::detail::cleanup().run();
  return rc;
}
