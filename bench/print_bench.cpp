// How long a 1,000-page band report (40 detail lines a page, group footers,
// page numbers) takes from layout to PDF, against a bare QPainter loop that
// draws the same texts at the same places on QPdfWriter. The report should
// stay under twice the bare loop.
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bench/bare_painter.h"
#include "bench/print_bench_support.h"
#include "printing/layout.h"
#include "printing/page_painter.h"
#include "printing/report_filler.h"

namespace {

using namespace his::printing;

const char* kLayout = R"(layout Bench caption="日报表"
page Main width=210 height=297 top=10 bottom=10 left=10 data=rows
band pageheader height=10
  text x=0 y=0 w=60 h=5 text="第 {page} 页"
  text x=130 y=0 w=60 h=5 text="共 {pages} 页"
band detail height=6.2
  field dbName x=0 y=0 w=80 h=6 data=NAME
  field dbAmt x=100 y=0 w=40 h=6 data=AMT format=0.00 align=right
band groupfooter height=6.2 group=DEPT
  text x=0 y=0 w=40 h=6 text="小计"
  field gfSum x=100 y=0 w=40 h=6 sum=AMT align=right
band pagefooter height=5
  text x=0 y=0 w=60 h=5 text="收费处"
)";

// 40 detail lines and two group footers on each page (42 bands of 6.2 mm fill
// the 262 mm between page header and page footer).
DataSet benchRows() {
  DataSet d;
  d.columns = {QStringLiteral("DEPT"), QStringLiteral("NAME"), QStringLiteral("AMT")};
  for (int page = 0; page < 1000; ++page)
    for (int g = 0; g < 2; ++g)
      for (int i = 0; i < 20; ++i)
        d.rows.push_back({QStringLiteral("%1-%2").arg(page).arg(g), QStringLiteral("项目名称%1").arg(i),
                          QStringLiteral("%1.%2").arg(i * 7).arg(i % 10)});
  return d;
}

void BM_BandReportToPdf(benchmark::State& state) {
  const Layout l = ParseLayout(QString::fromUtf8(kLayout), QStringLiteral("Bench.layout"));
  const DataSet d = benchRows();
  QTemporaryDir dir;
  int pages = 0;
  for (auto _ : state) {
    const PreparedReport r = FillPage(l.pages[0], {nullptr, &d, {}, Face::Preview});
    pages = int(r.pages.size());
    WritePdf(r, dir.filePath(QStringLiteral("report.pdf")));
  }
  state.counters["pages"] = pages;
}

// The same texts at the same places, drawn with no layout, no filling and no
// prepared pages.
void BM_BarePainterLoop(benchmark::State& state) {
  const Layout l = ParseLayout(QString::fromUtf8(kLayout), QStringLiteral("Bench.layout"));
  const DataSet d = benchRows();
  const PreparedReport r = FillPage(l.pages[0], {nullptr, &d, {}, Face::Preview});
  QTemporaryDir dir;
  for (auto _ : state) his::bench::PaintBare(r, dir.filePath(QStringLiteral("bare.pdf")));
}

BENCHMARK(BM_BandReportToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BarePainterLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return his::bench::RunPrintBenchmarks(argc, argv, nullptr); }
