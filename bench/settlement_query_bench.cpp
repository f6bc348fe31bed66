// The settlement query and the insured settlements' list on the demo
// hospital at scale: a month of settlements of every cashier under the
// query's default boxes (and the insured ones of the same month), every row
// read into the grid as the window shows it, against a hand-written select
// of the same rows and columns on the base tables in the same run. Each
// should stay under twice its hand-written select. SQLite always; PostgreSQL
// as well when HIS_TEST_PG names a server. The scaled demo settles no insured
// stay: for the insured list its public-expense settlements are taken as
// insured (fee category 3) for the run and rolled back after it.
#include <QDate>
#include <optional>
#include <benchmark/benchmark.h>

#include "bench/scaled_demo.h"
#include "core/widgets/grid_model.h"
#include "settlement/settle_query_service.h"

namespace {

using his::Database;
using his::Engine;

// The query only reads: the demo kept between runs serves it.
Database* sqliteDb() { return his::bench::KeptScaledDemoDb(Engine::SQLite); }
Database* pgDb() { return his::bench::KeptScaledDemoDb(Engine::PostgreSQL); }

// The month up to the latest settlement.
std::pair<QDate, QDate> month(Database& db) {
  const QDate to = QDate::fromString(db.scalar("select max(JZRQ00) from ZY_JZB000").toString().trimmed(), "yyyyMMdd");
  return {to.addDays(-30), to};
}

// The columns of the first page, as the grid shows them.
const char* const kShown[] = {"FPHSBZ", "PJXH00", "ZYH000", "YBKH00", "XM0000", "BRZT00", "HJJE00", "ZFJE00",
                              "GRZHZF", "TCJJZF", "SBGRZH", "SBTCJJ", "JZJE00", "CZYXM0", "YBDJH0", "DQBQMC",
                              "SZYSMC", "JZRQSJ", "YBMC00", "BXJE00"};

qint64 toGrid(his::GridRowSet rows) {
  his::GridModel model;
  std::vector<his::GridColumnSpec> columns;
  for (const char* f : kShown) {
    his::GridColumnSpec c;
    c.field = QString::fromLatin1(f);
    columns.push_back(c);
  }
  model.setColumns(std::move(columns));
  model.setRows(std::move(rows));
  for (int r = 0; r < model.shownRowCount(); ++r)
    for (int c = 0; c < model.columnCount(); ++c) benchmark::DoNotOptimize(model.displayText(r, c));
  return model.shownRowCount();
}

void settleQuery(benchmark::State& state, Database* (*open)()) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  his::settlement::SettleQueryFilter f;
  std::tie(f.fromDate, f.toDate) = month(*db);
  f.fromTime = QTime(0, 0);
  f.toTime = QTime(23, 59, 59);
  qint64 rows = 0;
  for (auto _ : state) {
    const his::settlement::ListingSql s = his::settlement::BuildSettleQuery(f);
    rows = toGrid(his::settlement::LoadListing(*db, s.sql, s.binds));
  }
  state.counters["rows"] = double(rows);
}

// The public-expense settlements as insured ones while it lives.
struct InsuredForTheRun {
  Database& db;
  explicit InsuredForTheRun(Database& d) : db(d) { db.exec("update ZY_JZB000 set FBBH00 = 3 where FBBH00 = 2"); }
  ~InsuredForTheRun() { db.rollback(); }
};

void insuredList(benchmark::State& state, Database* (*open)()) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  InsuredForTheRun insured(*db);
  his::settlement::InsuredListFilter f;
  std::tie(f.fromDate, f.toDate) = month(*db);
  f.fromTime = QTime(0, 0);
  f.toTime = QTime(23, 59, 59);
  qint64 rows = 0;
  for (auto _ : state) {
    const his::settlement::ListingSql s = his::settlement::BuildInsuredList(f);
    rows = toGrid(his::settlement::LoadListing(*db, s.sql, s.binds));
  }
  state.counters["rows"] = double(rows);
}

// The same rows and columns by hand: the settlement, its paper, its stay,
// its patient, its centre and ward, and its items' sums.
QString plainSql(const QString& extraJoin, const QString& extraWhere) {
  return QStringLiteral(
             "select J.JZDH00, J.ZYID00, J.BRID00, J.PJH000, coalesce(nullif(trim(J.FPHSBZ), ''), '0'), P.PJXH00, "
             "J.ZYH000, coalesce(nullif(trim(Z.YBKH00), ''), B.YBKH00), J.XM0000, Z.BRZT00, "
             "coalesce(nullif(trim(J.XB0000), ''), Z.XB0000), Z.RYCWH0, Z.SZYSXM, Z.RYRQ00, Z.RYSJ00, Z.CYRQ00, "
             "Z.CYSJ00, Z.RCYFH0, days_between(Z.RYRQ00, coalesce(nullif(trim(Z.CYRQ00), ''), J.JZRQ00)), "
             "coalesce(J.HJJE00, 0) - coalesce(J.FYBFY0, 0), "
             "coalesce(J.TCJJZF, 0) + coalesce(J.SBTCJJ, 0) + coalesce(J.JJZFE0, 0) + coalesce(J.SYBXZF, 0) "
             "+ coalesce(J.GWYBZ0, 0), "
             "(select sum(M.XMJE00) from ZY_JZMX00 M where M.JZDH00 = J.JZDH00 and M.XMMC00 like '%检查%'), "
             "(select sum(M.XMJE00) from ZY_JZMX00 M where M.JZDH00 = J.JZDH00 and M.XMMC00 like '%药%'), "
             "J.HJJE00, J.ZFJE00, J.GRZHZF, J.TCJJZF, J.SBGRZH, J.SBTCJJ, J.JZJE00, J.JJZFE0, J.SYBXZF, J.GWYBZ0, "
             "J.YLZFJE, J.FYBFY0, J.JZYXM0, J.YBDJH0, W.BMMC00, J.JZRQ00 || ' ' || J.JZSJ00, L.YBMC00, J.JZY000, "
             "J.FBBH00, J.YBLB00, Z.YBBRLB, J.JZRQ00, J.JZSJ00, J.FPHSBZ%1 "
             "from ZY_JZB000 J left join ZY_PJSYQK P on P.PJH000 = J.PJH000 "
             "left join ZY_BRXXB0 Z on Z.ZYID00 = J.ZYID00 left join BM_BRXXB0 B on B.BRID00 = J.BRID00 "
             "left join IC_YBBRLB L on L.YBLB00 = J.YBLB00 and L.FBBH00 = J.FBBH00 "
             "left join BM_BMBM00 W on W.BMBH00 = Z.DQBQ00 %2"
             "where J.JZRQ00 between :f and :t and J.JZRQ00 || J.JZSJ00 between :fm and :tm%3 "
             "order by J.JZRQ00, J.JZSJ00, J.JZDH00")
      .arg(extraJoin.isEmpty() ? QString() : QStringLiteral(", I.BXJE00"), extraJoin, extraWhere);
}

void plainRows(benchmark::State& state, Database* (*open)(), const QString& sql, bool insured) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  std::optional<InsuredForTheRun> run;
  if (insured) run.emplace(*db);
  const auto [from, to] = month(*db);
  const QString f = from.toString("yyyyMMdd"), t = to.toString("yyyyMMdd");
  qint64 rows = 0;
  for (auto _ : state) {
    QSqlQuery q = db->select(sql, {{":f", f}, {":t", t}, {":fm", f + "00:00:00"}, {":tm", t + "23:59:59"}});
    rows = his::bench::ReadEveryCellAsText(q);
  }
  state.counters["rows"] = double(rows);
}

void plainSettle(benchmark::State& state, Database* (*open)()) { plainRows(state, open, plainSql({}, {}), false); }
void plainInsured(benchmark::State& state, Database* (*open)()) {
  plainRows(state, open,
            plainSql(QStringLiteral("left join ZY_BXQRB0 I on I.JZDH00 = J.JZDH00 "), QStringLiteral(" and J.FBBH00 = 3")), true);
}

void registerAll() {
  his::bench::RegisterFloorAndDesk("settlement_query", plainSettle, "month_all_cashiers", settleQuery, sqliteDb, pgDb);
  his::bench::RegisterFloorAndDesk("insured_list", plainInsured, "month_insured", insuredList, sqliteDb, pgDb);
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
