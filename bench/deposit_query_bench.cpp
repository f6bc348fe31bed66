// The deposit query on the demo hospital at scale: one cashier's receipts of
// a month under the query's default boxes and sort, every row read and put
// into the grid's texts as the form shows them, against a hand-written
// select of the same rows on the base tables in the same run. The query
// should stay under twice the hand-written one. SQLite always; PostgreSQL as
// well when HIS_TEST_PG names a server.
#include <QDate>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "deposits/deposit_correction_service.h"
#include "schema/schema.h"

namespace {

using his::Database;
using his::Engine;

// The query only reads: the demo kept between runs serves it.
Database* sqliteDb() { return his::bench::KeptScaledDemoDb(Engine::SQLite); }
Database* pgDb() { return his::bench::KeptScaledDemoDb(Engine::PostgreSQL); }

// The month up to the cashier's latest payment.
QPair<QString, QString> month(Database& db) {
  const QString last = db.scalar("select max(JFRQ00) from ZY_BRJFB0 where CZYXM0 = '王收费'").toString().trimmed();
  const QDate to = QDate::fromString(last, "yyyyMMdd");
  return {to.addDays(-30).toString("yyyyMMdd"), last};
}

// The texts the grid shows of a row, as the form fills it: its columns'
// fields are named once.
const QStringList& gridFields() {
  static const QStringList f = {"DJH000", "MRN000", "BRXM00", "JFJE00", "ZFFSMC", "JFRQ00", "JFSJ00",
                                "CZYXM0", "PJXH00", "HSBZ00", "ZPDWMC", "ZPH000", "ZPKHYH"};
  return f;
}
void toGrid(const QVariantMap& row) {
  for (const QString& f : gridFields()) benchmark::DoNotOptimize(row.value(f).toString().trimmed());
}

void query(benchmark::State& state, Database* (*open)()) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  const auto [from, to] = month(*db);
  his::deposits::PaymentSearch s;
  s.from = from;
  s.to = to;
  s.cashier = QStringLiteral("王收费");
  qint64 rows = 0;
  for (auto _ : state) {
    const his::deposits::Rows list = his::deposits::LoadDepositQuery(*db, s, {}, his::deposits::QuerySort::Document);
    for (const QVariantMap& r : list) toGrid(r);
    rows = list.size();
  }
  state.counters["rows"] = double(rows);
}

// The same rows and columns by hand: the payment, its paper, its stay and
// its patient.
void plain(benchmark::State& state, Database* (*open)()) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  const auto [from, to] = month(*db);
  qint64 rows = 0;
  for (auto _ : state) {
    QSqlQuery q = db->select(
        "select a.DJH000, s.MRN000, b.BRXM00, a.JFJE00, a.ZFFSMC, a.JFRQ00, a.JFSJ00, a.CZYXM0, p.PJXH00, "
        "case when a.JZDH00 = 0 then ' ' else '回收' end, a.ZPDWMC, a.ZPH000, a.ZPKHYH, a.JFBZ00, a.JFLBID, a.JFCZY0, "
        "p.PLBH00, a.PJH000, s.ZYH000, a.ZYID00, a.BRID00 "
        "from ZY_BRJFB0 a join ZY_PJSYQK p on p.PJH000 = a.PJH000 left join ZY_BRXXB0 s on s.ZYID00 = a.ZYID00 "
        "left join BM_BRXXB0 b on b.BRID00 = a.BRID00 "
        "where a.ZFFS00 in (1, 2, 8) and a.JFLBID = 2 and p.PLBH00 in (4, 8) and a.JFRQ00 >= :f and a.JFRQ00 <= :t "
        "and a.CZYXM0 = :c and a.JFBZ00 in ('0', '2') and (a.JFBZ00 <> '2' or a.JFJE00 > 0) order by a.DJH000 desc",
        {{":f", from}, {":t", to}, {":c", QStringLiteral("王收费")}});
    rows = his::bench::ReadEveryCellAsText(q);
  }
  state.counters["rows"] = double(rows);
}

void registerAll() {
  his::bench::RegisterFloorAndDesk("deposit_query", plain, "month_of_one_cashier", query, sqliteDb, pgDb);
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
