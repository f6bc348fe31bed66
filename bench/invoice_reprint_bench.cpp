// The reprint form's list of one cashier's invoices of a month on the demo
// hospital at scale (the cashier and month with the most invoices), rows put
// into the form's grid, against its floor in the same run (the list should
// stay under twice the floor): the same rows by a hand-written select on
// ZY_JZB000 and ZY_PJSYQK, every cell read. Both must list the same papers
// before either is timed. SQLite always, PostgreSQL as well when HIS_TEST_PG
// names a server.
#include <QApplication>
#include <QSqlQuery>
#include <QTableWidget>
#include <benchmark/benchmark.h>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "printing/invoice_reprint_form.h"
#include "printing/invoice_reprint_service.h"

namespace {

using his::Database;
using his::Engine;
namespace pr = his::printing;

struct Month {
  QString cashier, from, to;
};

Month busiestMonth(Database& db) {
  QSqlQuery q = db.select(
      "select JZYXM0, substr(JZRQ00, 1, 6), count(*) from ZY_JZB000 where PJH000 <> 0 "
      "group by JZYXM0, substr(JZRQ00, 1, 6) order by 3 desc, 1, 2");
  Month m;
  if (q.next()) {
    m.cashier = q.value(0).toString().trimmed();
    m.from = q.value(1).toString() + "01";
    m.to = q.value(1).toString() + "31";
  }
  return m;
}

// The papers filed under a settlement's invoice (FZPJH0) and those standing
// for themselves, each way on its index.
const char* const kFloor =
    "select J.JZDH00, J.ZYH000, J.XM0000, J.JZRQ00, J.JZYXM0, P.PJXH00, P.PJZT00, P.PJH000, "
    "(select sum(X.XMJE00) from ZY_PJSYMX X where X.PJH000 = P.PJH000) S "
    "from ZY_JZB000 J join ZY_PJSYQK P on P.FZPJH0 = J.PJH000 "
    "where J.PJH000 <> 0 and J.JZYXM0 = :c and J.JZRQ00 >= :f and J.JZRQ00 <= :t and P.PJZT00 = '0' "
    "union all "
    "select J.JZDH00, J.ZYH000, J.XM0000, J.JZRQ00, J.JZYXM0, P.PJXH00, P.PJZT00, P.PJH000, "
    "(select sum(X.XMJE00) from ZY_PJSYMX X where X.PJH000 = P.PJH000) S "
    "from ZY_JZB000 J join ZY_PJSYQK P on P.PJH000 = J.PJH000 and coalesce(P.FZPJH0, 0) = 0 "
    "where J.PJH000 <> 0 and J.JZYXM0 = :c2 and J.JZRQ00 >= :f2 and J.JZRQ00 <= :t2 and P.PJZT00 = '0' "
    "order by 1 desc, 8 desc";

int floorSelect(Database& db, const Month& m) {
  QSqlQuery q = db.select(kFloor, {{":c", m.cashier}, {":f", m.from}, {":t", m.to}, {":c2", m.cashier},
                                   {":f2", m.from}, {":t2", m.to}});
  return his::bench::ReadEveryCell(q);
}

int reprintList(Database& db, const Month& m, QTableWidget& grid) {
  pr::InvoiceListFilter f;
  f.cashier = m.cashier;
  f.from = m.from;
  f.to = m.to;
  const pr::InvoiceRows rows = pr::LoadInvoiceList(db, f);
  pr::FillInvoiceListGrid(&grid, rows, false);
  return grid.rowCount();
}

void run(benchmark::State& state, Engine engine, bool desk) {
  Database* db = his::bench::BenchScale() >= 1 ? his::bench::KeptScaledDemoDb(engine)
                                               : his::bench::ScaledDemoDb(engine, QStringLiteral("invoice_reprint"));
  if (!db) {
    state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
    return;
  }
  const Month m = busiestMonth(*db);
  QTableWidget grid(0, 6);
  const int rows = floorSelect(*db, m);
  if (rows == 0 || reprintList(*db, m, grid) != rows) {
    state.SkipWithError("the reprint list and the floor's select list different papers");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(desk ? reprintList(*db, m, grid) : floorSelect(*db, m));
  db->rollback();
  state.counters["rows"] = rows;
}

void registerAll() { his::bench::RegisterFloorAndDeskOnEngines("invoice_reprint", "floor_select", "reprint_list", run); }

}  // namespace

int main(int argc, char** argv) {
  // The grid is a widget: a widget application in place of BenchProcess's,
  // whose clean-up runs at the end all the same.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  his::schema::registerProcedures();
  const int rc = his::bench::RunBenchmarks(argc, argv, registerAll);
  his::bench::detail::cleanup().run();
  return rc;
}
