// The income reports on the scaled demo (HIS_BENCH_SCALE, both engines), over
// the last month of its charges: the ward income by invoice items (its
// procedure and the read of its batch with the captions) against the
// INSERT ... SELECT of the same sums plus the SELECT of the batch; the income
// totals by invoice item (page 0) and the inpatient income by settlement date
// against their bare GROUP BY; the department income sharing by ordering
// department and first-level items and the doctors' income by invoice items
// against the INSERT ... SELECT of their sums plus the SELECT of the batch;
// the income by ward and the departments under it, and the department
// cross-tab, by invoice items, likewise; the deposit balance per patient
// and the deposit position by way of payment against one grouped select of
// the same figures, the balance per day against the INSERT ... SELECT of
// its sums plus the SELECT of the batch, and the deposit collections
// against their bare select; the settlement income by fee category and
// finance item with its payers' sums against the same figures grouped by one
// select over the settled lines and one over the payers; the department
// settlement income by first-level items against the INSERT ... SELECT of
// its sums plus the SELECT of the batch; the settlement income cube against
// its GROUP BY read into vectors; the receivable charges' summary against the
// same four sums in one select; the arrears of discharged patients by item
// and the equipment income by chargeable item against the INSERT ... SELECT
// of their sums plus the SELECT of the batch. Each should stay under twice
// its yardstick.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>
#include <QDate>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <map>

#include "bench/scaled_demo.h"
#include "core/db/transaction_guard.h"
#include "core/widgets/grid_model.h"
#include "core/widgets/input_controls.h"
#include "report_framework/report_run_service.h"
#include "reports/income/cashier_journal_report.h"
#include "reports/income/cashier_takings_report.h"
#include "reports/income/department_income_report.h"
#include "reports/income/deposit_balance_report.h"
#include "reports/income/deposit_figures.h"
#include "reports/income/deposit_lists.h"
#include "reports/income/deposit_summary.h"
#include "reports/income/discharge_arrears_report.h"
#include "reports/income/doctor_income_report.h"
#include "reports/income/equipment_income_report.h"
#include "reports/income/income_by_ward_report.h"
#include "reports/income/income_reports.h"
#include "reports/income/invoice_usage_report.h"
#include "reports/income/department_settlement_report.h"
#include "reports/income/settlement_cube_report.h"
#include "reports/income/receivables_report.h"
#include "reports/income/settlement_income_report.h"
#include "reports/income/sharing_report.h"

namespace {

using namespace his;
using namespace his::report_framework;

// The first and last day of the measured window, both inclusive, as yyyyMMdd text. They are bound
// straight into comparisons with the date columns, which hold the same form, so the order of the
// text is the order of the days.
struct Month {
  QString from, to;
};

// Finds the month ending on the latest charge day and keeps it per database, so the max() scan
// runs once per engine and later benchmarks of the charges share one window. The returned
// reference stays valid as more databases are added, since a std::map does not move its entries.
const Month& LastMonth(Database& db) {
  static std::map<Database*, Month> months;
  if (auto it = months.find(&db); it != months.end()) return it->second;
  // On an empty table the scalar is null, the date is invalid and both bounds become empty text.
  const QDate last = QDate::fromString(db.scalar("select max(CZRQ00) from ZY_BRFY00").toString(), "yyyyMMdd");
  // Ends the transaction the read may have opened, so a benchmark does not start inside it.
  db.rollback();
  // The window runs from the day after the same day one month earlier. With a last day of 20240315
  // it is 20240216 to 20240315; with 20240331, addMonths(-1) stops at 20240229 and the window
  // starts on 20240301.
  return months[&db] = {last.addMonths(-1).addDays(1).toString("yyyyMMdd"), last.toString("yyyyMMdd")};
}

// Builds thirty conditional sums, one per invoice item code from 01 to 30; for n = 7 it gives
// sum(case when C.BH0000 = '07' then A.HJJE00 else 0 end). The statement using them must name the
// charge lines A and the invoice items C, and must list its thirty target columns in the same
// rising order, because an INSERT pairs columns and values by position.
QString InvoiceSums() {
  QStringList sums;
  for (int n = 1; n <= 30; ++n)
    sums << QStringLiteral("sum(case when C.BH0000 = '%1' then A.HJJE00 else 0 end)").arg(n, 2, 10, QLatin1Char('0'));
  return sums.join(", ");
}

// The same sums as the ward income's, written plainly: by the line's ward,
// each invoice item's amount, the total and the drugs.
void BM_WardIncome_InsertSelectAndBatch(benchmark::State& state, Engine engine) {
  // KeptDemoOrSkip may give no database for this engine. The benchmark then returns before its
  // loop and before any statement is built.
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  QStringList columns;
  for (int n = 1; n <= 30; ++n) columns << QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
  // One row per ward. %1 and %2 are replaced together, column names and sums in the same order. A
  // drug line counts three times over in its row: under its invoice item, in XMHJ00 and in YPHJ00.
  // A line whose item code lies outside 01 to 30 reaches the total but none of the item columns.
  // The ward of the stay is used only where the line's own ward is null.
  const QString insert =
      QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, %1, XMHJ00, YPHJ00) select :id, coalesce(A.KDBQ00, S.DQBQ00), %2,"
                     " sum(A.HJJE00), sum(case when C.TJLB00 in ('XY', 'ZCY', 'CY') then A.HJJE00 else 0 end)"
                     " from ZY_FYMX00 A join ZY_BRFY00 H on H.DJH000 = A.DJH000 join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00"
                     " join BM_YYSFXM B on B.SFXMID = A.XMBH00 join BM_FPXM00 C on C.FPXMID = B.ZYFPID"
                     " where H.CZRQ00 >= :a and H.CZRQ00 <= :b group by coalesce(A.KDBQ00, S.DQBQ00)")
          .arg(columns.join(", "), InvoiceSums());
  int rows = 0;
  for (auto _ : state) {
    // The guard is opened inside the loop and rolled back at the end of each pass, so the inserted
    // batch never stays and every pass inserts into a table of the same size.
    TransactionGuard tx(*db);
    // Each pass takes a fresh batch number. The select below filters on it, so rows of other
    // batches in the same table are not read back.
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
    db->exec(insert, {{":id", batch}, {":a", m.from}, {":b", m.to}});
    QSqlQuery q = db->select(QStringLiteral("select * from BM_YYSFTJ where ID0000 = :lvID0000 order by BMBH00"),
                             {{":lvID0000", batch}});
    // The rows are read into a GridRowSet rather than only counted, so the yardstick also pays for
    // fetching and holding the whole batch.
    rows = GridRowSet::FromQuery(q).rowCount();
    // The cursor is closed before the rollback, so that no open statement is still reading the
    // rows being undone.
    q.finish();
    tx.rollback();
  }
  // The counter holds the row count of the last pass, not a sum over the passes. It shows whether
  // the benchmark had data to work on at all.
  state.counters["rows"] = rows;
}

// Times the whole path of the report without its window: the request is filled from the report's
// spec, RunReportBatch calls the procedure and the batch comes back as rows. Building the request
// lies inside the loop, but it is small beside the database work.
void BM_WardIncome_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  const ReportSpec spec = income::WardIncomeSpec();
  int rows = 0;
  for (auto _ : state) {
    BatchRequest r;
    r.procedure = spec.procedure;
    // The times span whole days, 00:00:00 to 23:59:59, which is why the yardstick can filter on
    // the day alone. The remaining inputs are fixed for all passes, so each one asks for the same
    // figures.
    r.inputs = {{"AS_KSRQ00", m.from}, {"AS_KSSJ00", "00:00:00"}, {"AS_JSRQ00", m.to}, {"AS_JSSJ00", "23:59:59"},
                {"AS_CKBQKS", "N"},    {"AS_KSMC00", "所有病区"}, {"AS_SFYB00", "0"},  {"AS_SFZY00", "0"},
                {"AS_SFJZSJ", "Y"},    {"AS_JZLB00", "0"},        {"AS_YYID00", "0"}};
    r.select = spec.select;
    r.scratchTables = spec.scratchTables;
    // The request holds a pointer to the captions, not a copy. The spec is declared before the
    // loop and so outlives every request that points into it.
    r.captions = &spec.captions;
    r.kind = RunKind::R1b;
    const BatchResult out = RunReportBatch(*db, r);
    rows = out.rows.rowCount();
  }
  state.counters["rows"] = rows;
}

// Groups the lines by name and code of their invoice item. The inner joins drop a line whose item
// has no invoice item, so such a line appears in no row here.
void BM_ItemTotals_GroupBy(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  int rows = 0;
  for (auto _ : state) {
    TransactionGuard tx(*db);
    QSqlQuery q = db->select(QStringLiteral("select C.XMMC00, C.BH0000, sum(A.HJJE00) HJJE00 from ZY_FYMX00 A"
                                            " join ZY_BRFY00 H on H.DJH000 = A.DJH000 join BM_YYSFXM B on B.SFXMID = A.XMBH00"
                                            " join BM_FPXM00 C on C.FPXMID = B.ZYFPID where H.CZRQ00 >= :a and H.CZRQ00 <= :b"
                                            " group by C.XMMC00, C.BH0000 order by C.BH0000"),
                             {{":a", m.from}, {":b", m.to}});
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    tx.rollback();
  }
  state.counters["rows"] = rows;
}

void BM_ItemTotals_Page0(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  // The scope is filled once before the loop, so only the call of ItemTotals is timed. Its days
  // come from the same cached month as the GROUP BY yardstick, with times that cover the days
  // whole.
  income::ItemTotalsScope scope;
  scope.fromDay = m.from;
  scope.fromTime = QStringLiteral("00:00:00");
  scope.toDay = m.to;
  scope.toTime = QStringLiteral("23:59:59");
  scope.insuranceName = QStringLiteral("所有病人");
  scope.branch = QStringLiteral("0");
  int rows = 0;
  for (auto _ : state) rows = income::ItemTotals(*db, 0, scope).rowCount();
  state.counters["rows"] = rows;
}

// Filters on the settlement's day J.JZRQ00 instead of the charge's day, though the month itself
// still comes from the charges. The inner join to ZY_JZB000 leaves out lines that have no matching
// settlement, so the sums can differ from those of the item totals over the same month.
void BM_InpatientIncome_GroupBy(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  int rows = 0;
  for (auto _ : state) {
    TransactionGuard tx(*db);
    QSqlQuery q = db->select(QStringLiteral("select C.BH0000, max(C.XMMC00), sum(A.HJJE00) from ZY_FYMX00 A"
                                            " join ZY_JZB000 J on J.JZDH00 = A.JZDH00 join BM_YYSFXM B on B.SFXMID = A.XMBH00"
                                            " join BM_FPXM00 C on C.FPXMID = B.ZYFPID where J.JZRQ00 >= :a and J.JZRQ00 <= :b"
                                            " group by C.BH0000 order by C.BH0000"),
                             {{":a", m.from}, {":b", m.to}});
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    tx.rollback();
  }
  state.counters["rows"] = rows;
}

void BM_InpatientIncome_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  const ReportSpec spec = income::InpatientIncomeSpec();
  int rows = 0;
  for (auto _ : state) {
    BatchRequest r;
    // The procedure and the select are written out here, while the scratch tables and captions
    // come from the spec. A change of the report's own procedure or select therefore has to be
    // repeated here for the benchmark to keep measuring it.
    r.procedure = QStringLiteral("SP_ZY_ZYFPSR_TJJZRQ");
    r.inputs = {{"AS_KSRQ00", m.from}, {"AS_KSSJ00", "00:00:00"}, {"AS_JSRQ00", m.to}, {"AS_JSSJ00", "23:59:59"},
                {"AS_HSXMMC", "所有项目"}, {"AS_XXLB00", "0"}, {"AS_TJLB00", "0"}, {"AS_FYFSLB", "0"},
                {"AS_BRFBMC", "所有病人"}, {"AS_YYJC00", "0"}, {"AS_SFDZX0", "N"}};
    // Each row carries two pairs of name and amount, so several items can share one row. The rows
    // counter therefore need not equal that of the GROUP BY, which gives one row per item.
    r.select = QStringLiteral("select XMMC01, XMJE01, XMMC02, XMJE02 from BM_MZSRTJ where ID0000 = :lvID0000"
                              " order by ORDER0, XMBH01, XMBH02");
    r.scratchTables = spec.scratchTables;
    r.captions = &spec.captions;
    r.kind = RunKind::R1b;
    const BatchResult out = RunReportBatch(*db, r);
    rows = out.rows.rowCount();
  }
  state.counters["rows"] = rows;
}

// The department income sharing by ordering department and first-level items: the yardstick sums
// the same lines by department under each first-level item's code.
void BM_Sharing_InsertSelectAndBatch(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  // The first-level codes are read before the loop, so this lookup is not part of the measured
  // time. Their sorted order decides the column each one gets.
  QStringList codes;
  {
    QSqlQuery q = db->select(QStringLiteral("select YJHSBH from VW_BM_YJHSXM order by 1"));
    while (q.next()) codes << q.value(0).toString();
    db->rollback();
  }
  QStringList columns, sums;
  // The code at index i goes to column i + 1, so the third code fills SFXM03. At most eighty codes
  // get a column of their own; amounts under any further code still count in XMHJ00. The statement
  // needs at least one code, as the column list would otherwise hold an empty place.
  for (int i = 0; i < codes.size() && i < 80; ++i) {
    columns << QStringLiteral("SFXM%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    sums << QStringLiteral("sum(case when C.YJHSBH = '%1' then A.HJJE00 else 0 end)").arg(codes.at(i));
  }
  // The left joins keep lines whose item leads to no first-level item: they match none of the CASE
  // branches and count in the total only. Lines without an ordering department are gathered under
  // department 0, and the same coalesce stands in the select and the GROUP BY so that the two
  // agree.
  const QString insert =
      QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, %1, XMHJ00) select :id, coalesce(A.KDKS00, 0), %2, sum(A.HJJE00)"
                     " from ZY_FYMX00 A join ZY_BRFY00 H on H.DJH000 = A.DJH000 join BM_YYSFXM B on B.SFXMID = A.XMBH00"
                     " left join VW_BM_EJHSXM E on E.HSXMID = B.HSXMID left join VW_BM_YJHSXM C on C.YJHSBH = E.YJHSBH"
                     " where H.CZRQ00 >= :a and H.CZRQ00 <= :b group by coalesce(A.KDKS00, 0)")
          .arg(columns.join(", "), sums.join(", "));
  int rows = 0;
  for (auto _ : state) {
    TransactionGuard tx(*db);
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
    db->exec(insert, {{":id", batch}, {":a", m.from}, {":b", m.to}});
    QSqlQuery q = db->select(QStringLiteral("select * from BM_YYSFTJ where ID0000 = :lvID0000 order by BMBH00"),
                             {{":lvID0000", batch}});
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    tx.rollback();
  }
  state.counters["rows"] = rows;
}

// Runs the report through the same request as the ward income, and in addition hands over the
// spec's map tables. Both the spec and the month are fetched before the loop, which leaves the
// procedure and the reading of its batch as the measured work.
void BM_Sharing_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  const ReportSpec spec = income::DepartmentSharingSpec();
  int rows = 0;
  for (auto _ : state) {
    BatchRequest r;
    r.procedure = spec.procedure;
    r.inputs = {{"AS_KSRQ00", m.from}, {"AS_KSSJ00", "00:00:00"}, {"AS_JSRQ00", m.to}, {"AS_JSSJ00", "23:59:59"},
                {"AS_KSBH00", -1},     {"AS_TJLB00", "0"},        {"AS_BBLB00", "0"}, {"AS_HSLB00", "1"},
                {"AS_CXFS00", "1"},    {"AD_YSZID0", -1}};
    r.select = spec.select;
    r.scratchTables = spec.scratchTables;
    r.mapTables = spec.mapTables;
    r.captions = &spec.captions;
    r.kind = RunKind::R1b;
    const BatchResult out = RunReportBatch(*db, r);
    rows = out.rows.rowCount();
  }
  state.counters["rows"] = rows;
}

// The doctors' income by doctor and invoice items: the yardstick sums the same lines by
// ordering doctor under each invoice item.
void BM_Doctors_InsertSelectAndBatch(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  QStringList columns;
  for (int n = 1; n <= 30; ++n) columns << QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
  // The grouping key is the ordering doctor, with null turned into 0, so that lines without a
  // doctor form one row of their own. That number is stored in BMBH00, the column that holds the
  // ward or the department in other yardsticks, and the batch is read back in its order.
  const QString insert =
      QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, %1, XMHJ00, YPHJ00) select :id, coalesce(A.KDYS00, 0), %2,"
                     " sum(A.HJJE00), sum(case when C.TJLB00 in ('XY', 'ZCY', 'CY') then A.HJJE00 else 0 end)"
                     " from ZY_FYMX00 A join ZY_BRFY00 H on H.DJH000 = A.DJH000 join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00"
                     " join BM_YYSFXM B on B.SFXMID = A.XMBH00 join BM_FPXM00 C on C.FPXMID = B.ZYFPID"
                     " where H.CZRQ00 >= :a and H.CZRQ00 <= :b group by coalesce(A.KDYS00, 0)")
          .arg(columns.join(", "), InvoiceSums());
  int rows = 0;
  for (auto _ : state) {
    TransactionGuard tx(*db);
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
    db->exec(insert, {{":id", batch}, {":a", m.from}, {":b", m.to}});
    QSqlQuery q = db->select(QStringLiteral("select * from BM_YYSFTJ where ID0000 = :lvID0000 order by BMBH00"),
                             {{":lvID0000", batch}});
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    tx.rollback();
  }
  state.counters["rows"] = rows;
}

// The counterpart to the plain insert per doctor: procedure, select, scratch tables, map tables
// and captions are all taken from the report's spec, so a change there is measured without
// touching this function. Only the inputs are fixed here.
void BM_Doctors_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  const ReportSpec spec = income::DoctorIncomeSpec();
  int rows = 0;
  for (auto _ : state) {
    BatchRequest r;
    r.procedure = spec.procedure;
    r.inputs = {{"AS_KSRQ00", m.from}, {"AS_KSSJ00", "00:00:00"}, {"AS_JSRQ00", m.to}, {"AS_JSSJ00", "23:59:59"},
                {"AS_JSJZ00", "1"},    {"AS_TJLB00", 0}};
    r.select = spec.select;
    r.scratchTables = spec.scratchTables;
    r.mapTables = spec.mapTables;
    r.captions = &spec.captions;
    r.kind = RunKind::R1b;
    const BatchResult out = RunReportBatch(*db, r);
    rows = out.rows.rowCount();
  }
  state.counters["rows"] = rows;
}

// The income by ward (住院收入分科汇总) and invoice items: the yardstick
// sums the same lines by the line's ward and ordering department under each
// invoice item.
void BM_ByWard_InsertSelectAndBatch(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  QStringList columns;
  for (int n = 1; n <= 30; ++n) columns << QStringLiteral("GHKS%1").arg(n, 2, 10, QLatin1Char('0'));
  // The ward of a line, where both null and 0 mean that the line names none. A line with KDBQ00 =
  // 0 on a stay with DQBQ00 = 12 goes to ward 12; if the stay has none either, it goes to ward 0.
  // The ward income's yardstick differs here, as it replaces only null.
  const QString ward = QStringLiteral("coalesce(nullif(A.KDBQ00, 0), S.DQBQ00, 0)");
  // One row per ward and ordering department, so a ward with lines from three departments gives
  // three rows. The ward expression is inserted twice, as the stored value and as a grouping key,
  // and both must stay the same text. The ward is cast to text for BEIZH2, while the department
  // stays a number in DYID00.
  const QString insert =
      QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, BEIZH2, %1, XMHJ00) select :id, coalesce(A.KDKS00, 0),"
                     " cast(%3 as varchar(20)), %2, sum(A.HJJE00)"
                     " from ZY_FYMX00 A join ZY_BRFY00 H on H.DJH000 = A.DJH000 join ZY_BRXXB0 S on S.ZYID00 = A.ZYID00"
                     " join BM_YYSFXM B on B.SFXMID = A.XMBH00 join BM_FPXM00 C on C.FPXMID = B.ZYFPID"
                     " where H.CZRQ00 >= :a and H.CZRQ00 <= :b group by %3, coalesce(A.KDKS00, 0)")
          .arg(columns.join(", "), InvoiceSums(), ward);
  int rows = 0;
  for (auto _ : state) {
    TransactionGuard tx(*db);
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
    db->exec(insert, {{":id", batch}, {":a", m.from}, {":b", m.to}});
    QSqlQuery q = db->select(QStringLiteral("select * from BM_GHKSTJ where ID0000 = :lvID0000 order by BEIZH2, DYID00"),
                             {{":lvID0000", batch}});
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    tx.rollback();
  }
  state.counters["rows"] = rows;
}

// Asks the procedure for the month with whole days and passes on what the spec names for reading
// its batch. As in the other runs, the captions are only pointed to, so the spec must live until
// the loop has ended.
void BM_ByWard_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  const ReportSpec spec = income::IncomeByWardSpec();
  int rows = 0;
  for (auto _ : state) {
    BatchRequest r;
    r.procedure = spec.procedure;
    r.inputs = {{"as_KSRQ00", m.from},   {"as_KSSJ00", "00:00:00"}, {"as_JSRQ00", m.to},      {"as_JSSJ00", "23:59:59"},
                {"as_TJLB00", "0"},      {"as_KSMC00", "所有病区"}, {"as_YBMC00", "所有病人"}, {"as_jzlb00", "0"},
                {"as_tjlb01", "0"},      {"AS_YJHSXM", "00"},       {"as_YYID00", "0"},       {"as_TXICU0", "Y"}};
    r.select = spec.select;
    r.scratchTables = spec.scratchTables;
    r.captions = &spec.captions;
    r.kind = RunKind::R1b;
    const BatchResult out = RunReportBatch(*db, r);
    rows = out.rows.rowCount();
  }
  state.counters["rows"] = rows;
}

// The department income report's cross-tab by ordering department and
// invoice items: the yardstick sums the same lines by department under each
// invoice item.
void BM_DepartmentCross_InsertSelectAndBatch(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  QStringList columns;
  for (int n = 1; n <= 30; ++n) columns << QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
  // Sums by department without going through the stays, since nothing of the patient is needed for
  // this key. The thirty item columns come from InvoiceSums, as in the ward yardstick, but there
  // is no separate sum of the drugs.
  const QString insert =
      QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, %1, XMHJ00) select :id, coalesce(A.KDKS00, 0), %2, sum(A.HJJE00)"
                     " from ZY_FYMX00 A join ZY_BRFY00 H on H.DJH000 = A.DJH000"
                     " join BM_YYSFXM B on B.SFXMID = A.XMBH00 join BM_FPXM00 C on C.FPXMID = B.ZYFPID"
                     " where H.CZRQ00 >= :a and H.CZRQ00 <= :b group by coalesce(A.KDKS00, 0)")
          .arg(columns.join(", "), InvoiceSums());
  int rows = 0;
  for (auto _ : state) {
    TransactionGuard tx(*db);
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
    db->exec(insert, {{":id", batch}, {":a", m.from}, {":b", m.to}});
    QSqlQuery q = db->select(QStringLiteral("select * from BM_YYSFTJ where ID0000 = :lvID0000 order by BMBH00"),
                             {{":lvID0000", batch}});
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    tx.rollback();
  }
  state.counters["rows"] = rows;
}

void BM_DepartmentCross_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  // The captions are set up by hand here instead of being taken from a spec: item columns are
  // named through the invoice map, and the batch number and department number are hidden. The
  // object stays outside the loop because each request keeps only its address.
  CaptionSpec captions;
  captions.items = ItemCaptions::InvoiceMap;
  captions.hidden = {"ID0000", "BMBH00"};
  int rows = 0;
  for (auto _ : state) {
    BatchRequest r;
    r.procedure = "SP_ZY_KSSRHZ_RBB001";
    r.inputs = {{"as_KSRQ00", m.from}, {"as_KSSJ00", "00:00:00"}, {"as_JSRQ00", m.to},      {"as_JSSJ00", "23:59:59"},
                {"as_TJLB00", "0"},    {"as_KSLB00", "0"},        {"as_KSBH00", "-1"},     {"as_YBMC00", "所有病人"},
                {"as_JZLB00", "0"},    {"as_YYID00", "0"},        {"ad_YSZID0", -1}};
    // The select comes from the report's own code, so the benchmark reads the batch through the
    // statement that code builds and not through a copy of it.
    r.select = income::DepartmentCrossTabSelect(false);
    r.scratchTables = {"BM_YYSFTJ"};
    r.mapTables = {"BM_GHKSTJ_KSDY00"};
    r.captions = &captions;
    r.kind = RunKind::R1b;
    const BatchResult out = RunReportBatch(*db, r);
    rows = out.rows.rowCount();
  }
  state.counters["rows"] = rows;
}

// The deposit reports over the last month of the payments.
const Month& LastPaymentMonth(Database& db) {
  // This cache is separate from the one in LastMonth, although both are keyed by the database. The
  // last payment day and the last charge day can differ, and a shared map would hand one group of
  // reports the other's month.
  static std::map<Database*, Month> months;
  if (auto it = months.find(&db); it != months.end()) return it->second;
  const QDate last = QDate::fromString(db.scalar("select max(JFRQ00) from ZY_BRJFB0").toString(), "yyyyMMdd");
  db.rollback();
  return months[&db] = {last.addMonths(-1).addDays(1).toString("yyyyMMdd"), last.toString("yyyyMMdd")};
}

// A report window of the month, not shown: its run alone is timed.
std::unique_ptr<TfrmReportWindow> MonthWindow(Database& db, ReportSpec spec) {
  // The window is given the dates and times through its input controls, as a user would enter
  // them. The spec is moved into the window, so callers reach it through w->spec() afterwards.
  const Month& m = LastPaymentMonth(db);
  auto w = std::make_unique<TfrmReportWindow>(db, std::move(spec));
  w->edFromDate->setDate(QDate::fromString(m.from, "yyyyMMdd"));
  w->edToDate->setDate(QDate::fromString(m.to, "yyyyMMdd"));
  // Both times are set explicitly, so that the run does not depend on what the controls start with
  // and covers the first and last day whole.
  w->edFromTime->setTime(QTime(0, 0, 0));
  w->edToTime->setTime(QTime(23, 59, 59));
  return w;
}

// The six figures per patient, grouped once: the yardstick of view 0 and,
// grouped by way of payment, of the position.
void GroupedDepositFigures(benchmark::State& state, Engine engine, const QString& key) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastPaymentMonth(*db);
  int rows = 0;
  for (auto _ : state) {
    // The binds are made anew in each pass, because DepositFigureSums adds the values its
    // expressions refer to. A list kept across passes would go on growing with repeated names.
    Binds binds;
    // The bounds are day and time joined without a separator, such as 2024030100:00:00. Both parts
    // have a fixed width, so comparing the text gives the order in time.
    const income::DepositSums s = income::DepositFigureSums(m.from + "00:00:00", m.to + "23:59:59", binds, "dp");
    // The key stands both as the first selected column and in the GROUP BY, so any SQL expression
    // over the deposit rows can be passed, not only a column name. The six figures follow it in a
    // fixed order from the opening to the closing balance.
    QSqlQuery q = db->select(QStringLiteral("select %1, %2, %3, %4, %5, %6, %7").arg(key, s.opening, s.received, s.collected,
                                                                                      s.refunded, s.takenBack, s.closing) +
                                 income::DepositRows() + QStringLiteral(" group by ") + key,
                             binds);
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    db->rollback();
  }
  state.counters["rows"] = rows;
}

void BM_DepositPatients_GroupedSelect(benchmark::State& state, Engine engine) {
  GroupedDepositFigures(state, engine, "P.BRID00");
}

void BM_DepositPatients_View0(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = MonthWindow(*db, income::DepositBalanceSpec());
  // A copy of the spec is taken because prepareRun changes it for the view now chosen. The loop
  // has to call computeRows on this prepared copy; the spec inside the window does not carry these
  // changes.
  ReportSpec spec = w->spec();
  spec.prepareRun(*w, spec);  // the view's rows
  int rows = 0;
  for (auto _ : state) rows = spec.computeRows(*w, *db).rowCount();
  state.counters["rows"] = rows;
}

void BM_DepositWays_GroupedSelect(benchmark::State& state, Engine engine) {
  // Folds the ways of payment into three groups: 2 stays 2, 8 becomes 3, and everything else, null
  // included, becomes 1. The yardstick thus yields at most three rows.
  GroupedDepositFigures(state, engine, "case when P.ZFFS00 = 2 then 2 when P.ZFFS00 = 8 then 3 else 1 end");
}

void BM_DepositWays_Summary(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = MonthWindow(*db, income::DepositSummarySpec());
  // The mode is set before the loop, since the window's spec is asked for again in each pass and
  // must already stand for this report.
  income::TfrmZYSF_YJJYEHDB_TJ0000::SetMode(*w, QStringLiteral("住院预交金余额汇总报表"));
  int rows = 0;
  for (auto _ : state) rows = w->spec().computeRows(*w, *db).rowCount();
  state.counters["rows"] = rows;
}

// View 1's yardstick: the same sums written plainly, the opening balance
// before the month and the month's collections and take-backs by day, into
// a batch, and the batch read.
void BM_DepositDays_InsertSelectAndBatch(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastPaymentMonth(*db);
  int rows = 0;
  for (auto _ : state) {
    TransactionGuard tx(*db);
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
    // The opening balance is what was paid before the month less what was taken back before it.
    // With 500 paid and 120 of it taken back, the row holds 380; a take-back made inside the month
    // does not lower it. Having no GROUP BY, the statement adds exactly one row. Its day is the
    // text '0', which sorts ahead of every yyyyMMdd day, so it comes first when the batch is read.
    db->exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, GHRQ00, GHKS09) select :id, '0', sum(case when ") +
                 income::CountedDeposit() + QStringLiteral(" and P.JFRQ00 || P.JFSJ00 < :a then P.JFJE00 else 0 end) - sum(case when ") +
                 income::TakenBackDeposit() + QStringLiteral(" and R.HSRQ00 || R.HSSJ00 < :a2 then P.JFJE00 else 0 end)") +
                 income::DepositRows(false),
             {{":id", batch}, {":a", m.from + "00:00:00"}, {":a2", m.from + "00:00:00"}});
    // One row per payment day with the net sum, the positive part and the negative part. Payments
    // of 300 and -50 on one day give 250, 300 and -50, so GHKS03 equals GHKS04 plus GHKS05.
    db->exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, GHRQ00, GHKS03, GHKS04, GHKS05) select :id, P.JFRQ00, sum(P.JFJE00),"
                            " sum(case when P.JFJE00 > 0 then P.JFJE00 else 0 end), sum(case when P.JFJE00 < 0 then P.JFJE00 else 0 end)") +
                 income::DepositRows(false) + QStringLiteral(" where ") + income::CountedDeposit() +
                 QStringLiteral(" and P.JFRQ00 >= :a and P.JFRQ00 <= :b group by P.JFRQ00"),
             {{":id", batch}, {":a", m.from}, {":b", m.to}});
    // Take-backs are dated by the day they were made, not the day of the payment, and form rows of
    // their own. A day with both payments and take-backs therefore has two rows in this batch.
    db->exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, GHRQ00, GHKS06) select :id, R.HSRQ00, sum(P.JFJE00)") +
                 income::DepositRows(false) + QStringLiteral(" where ") + income::TakenBackDeposit() +
                 QStringLiteral(" and R.HSRQ00 >= :a and R.HSRQ00 <= :b group by R.HSRQ00"),
             {{":id", batch}, {":a", m.from}, {":b", m.to}});
    QSqlQuery q = db->select(QStringLiteral("select * from BM_GHKSTJ where ID0000 = :lvID0000 order by GHRQ00"),
                             {{":lvID0000", batch}});
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    tx.rollback();
  }
  state.counters["rows"] = rows;
}

void BM_DepositDays_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastPaymentMonth(*db);
  const ReportSpec spec = income::DepositBalanceSpec();
  int rows = 0;
  for (auto _ : state) {
    BatchRequest r;
    // The procedure for the balance per day is named here, while select, scratch tables and
    // captions come from the deposit balance spec as first built, without prepareRun. The spec as
    // built has to describe this per-day view for the two to fit together.
    r.procedure = QStringLiteral("SP_ZY_YJJYE0_RQ0000");
    r.inputs = {{"AS_KSRQ00", m.from}, {"AS_KSSJ00", "00:00:00"}, {"AS_JSRQ00", m.to}, {"AS_JSSJ00", "23:59:59"},
                {"AS_YYID00", "0"},    {"AS_BQMC00", "0"}};
    r.select = spec.select;
    r.scratchTables = spec.scratchTables;
    r.captions = &spec.captions;
    r.kind = RunKind::R1b;
    rows = RunReportBatch(*db, r).rows.rowCount();
  }
  state.counters["rows"] = rows;
}

// The deposit collections: their select fetched bare, and the window's run.
void BM_DepositCollections_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = MonthWindow(*db, income::DepositListSpec(income::DepositList::Collections));
  w->setProperty("depositList", 0);
  QString sql;
  Binds binds;
  // The statement is composed once before the loop, so the yardstick measures nothing but its
  // execution and fetch. The run below composes it in every pass.
  w->spec().compose(*w, sql, binds);
  int rows = 0;
  // The rows are only stepped over and counted, without building a row set, which makes this the
  // barest form of the fetch. The count is reset in each pass, so that it does not add up over the
  // passes.
  for (auto _ : state) {
    QSqlQuery q = db->select(sql, binds);
    rows = 0;
    while (q.next()) ++rows;
    q.finish();
    db->rollback();
  }
  state.counters["rows"] = rows;
}

void BM_DepositCollections_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = MonthWindow(*db, income::DepositListSpec(income::DepositList::Collections));
  w->setProperty("depositList", 0);
  int rows = 0;
  for (auto _ : state) {
    // A pass follows the window's steps in their order: compose the statement, fetch the rows,
    // derive the columns from those rows, then let the report adjust them. The columns are not
    // used afterwards; they are built because their cost belongs to the run.
    QString sql;
    Binds binds;
    w->spec().compose(*w, sql, binds);
    const GridRowSet out = RunComposedSelect(*db, sql, binds);
    std::vector<GridColumnSpec> columns = ReportColumns(*db, out, w->spec().captions, 0, 0);
    w->spec().adjustColumns(*w, *db, 0, columns);
    // The rollback comes last because building and adjusting the columns also receive the database
    // and may read from it.
    db->rollback();
    rows = out.rowCount();
  }
  state.counters["rows"] = rows;
}

// The settlement income's yardstick: the month's settled lines by invoice
// item, fee category and arrears in one grouped select, and the payers'
// sums in another.
void BM_SettlementIncome_Selects(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastPaymentMonth(*db);
  // The month is bound twice, as plain days and as joined day and time. The test on the bare day
  // column can be served by an index, which the joined text generally cannot; the joined test
  // gives the exact limits. For whole days both accept the same lines.
  const Binds binds{{":fd", m.from}, {":td", m.to}, {":f", m.from + "00:00:00"}, {":t", m.to + "23:59:59"}};
  int rows = 0;
  for (auto _ : state) {
    QSqlQuery q = db->select(QStringLiteral("select C.BH0000, A.FBBH00, A.QFBZ00, sum(A.HJJE00), sum(A.JMJE00), sum(A.GFJE00 - A.JMJE00)"
                                            " from VW_ZY_JSSRMX A join BM_YYSFXM B on B.SFXMID = A.XMBH00"
                                            " join BM_FPXM00 C on C.FPXMID = B.ZYFPID where A.JZRQ00 >= :fd and A.JZRQ00 <= :td"
                                            " and A.JZRQ00 || A.JZSJ00 >= :f and A.JZRQ00 || A.JZSJ00 <= :t"
                                            " group by C.BH0000, A.FBBH00, A.QFBZ00"),
                             binds);
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    // The payers' sums are not used further, so DoNotOptimize keeps the call and its result from
    // being dropped. The run below makes the same call, so its cost is on both sides of the
    // comparison.
    benchmark::DoNotOptimize(income::SettlementPayerSums(*db, m.from + "00:00:00", m.to + "23:59:59"));
    db->rollback();
  }
  state.counters["rows"] = rows;
}

void BM_SettlementIncome_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastPaymentMonth(*db);
  auto w = MonthWindow(*db, income::SettlementIncomeSpec());
  int rows = 0;
  for (auto _ : state) {
    // The window's rows and the payers' sums are fetched one after the other, matching the two
    // selects of the yardstick. The counter takes only the rows of the first.
    rows = w->spec().computeRows(*w, *db).rowCount();
    benchmark::DoNotOptimize(income::SettlementPayerSums(*db, m.from + "00:00:00", m.to + "23:59:59"));
    db->rollback();
  }
  state.counters["rows"] = rows;
}

// The department settlement income by ordering department and first-level
// item, written plainly: the month's settled lines summed by department and
// item into a batch, and the batch read.
void BM_DepartmentSettlement_InsertSelectAndBatch(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastPaymentMonth(*db);
  // The joins and the month's filter are written once and used by both the lookup of the codes and
  // the insert. Both thus see the same lines under the same two binds. The text ends inside its
  // WHERE clause, so an added condition must begin with "and".
  const QString lines = QStringLiteral(
      " from VW_ZY_JSSRMX A join BM_YYSFXM B on B.SFXMID = A.XMBH00 left join VW_BM_EJHSXM E2 on E2.HSXMID = B.HSXMID"
      " left join VW_BM_YJHSXM C on C.YJHSBH = E2.YJHSBH where A.JZRQ00 >= :a and A.JZRQ00 <= :b");
  QStringList codes;
  // Only codes that occur in the month are looked up, so the insert has no columns for items
  // without lines. Lines without a first-level item are left out of this list, yet they still
  // count in the insert's total.
  QSqlQuery c = db->select(QStringLiteral("select distinct C.YJHSBH") + lines + QStringLiteral(" and C.YJHSBH is not null order by 1"),
                           {{":a", m.from}, {":b", m.to}});
  while (c.next()) codes << c.value(0).toString();
  c.finish();
  db->rollback();
  QStringList fields, sums;
  // The codes are numbered in their sorted order and at most ninety-seven get a column. What lies
  // beyond that reaches XMHJ00 only.
  for (int i = 0; i < codes.size() && i < 97; ++i) {
    fields << QStringLiteral("SFXM%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    sums << QStringLiteral("sum(case when C.YJHSBH = '%1' then A.HJJE00 else 0 end)").arg(codes[i]);
  }
  int rows = 0;
  for (auto _ : state) {
    TransactionGuard tx(*db);
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
    db->exec(QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, %1, XMHJ00) select :id, coalesce(A.KDKS00, 0), %2, sum(A.HJJE00)")
                     .arg(fields.join(", "), sums.join(", ")) +
                 lines + QStringLiteral(" group by coalesce(A.KDKS00, 0)"),
             {{":id", batch}, {":a", m.from}, {":b", m.to}});
    QSqlQuery q = db->select(QStringLiteral("select * from BM_YYSFTJ where ID0000 = :lvID0000"), {{":lvID0000", batch}});
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    tx.rollback();
  }
  state.counters["rows"] = rows;
}

void BM_DepartmentSettlement_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastPaymentMonth(*db);
  auto w = MonthWindow(*db, income::DepartmentSettlementSpec(income::DepartmentIncomeWindow::Department));
  // The choice has to be made before prepareRun and spec.inputs are called, as both receive the
  // window and work from its state. Choosing it later would leave the prepared spec describing
  // another grouping.
  w->ExpandComboBox1->setCurrentIndex(1);  // first-level items
  ReportSpec spec = w->spec();
  spec.prepareRun(*w, spec);
  int rows = 0;
  for (auto _ : state) {
    BatchRequest r;
    r.procedure = spec.procedure;
    r.inputs = {{"AS_KSRQ00", m.from}, {"AS_KSSJ00", "00:00:00"}, {"AS_JSRQ00", m.to}, {"AS_JSSJ00", "23:59:59"}};
    // The report's own inputs are appended after the four for the period. They are asked for anew
    // in every pass, so moving them out of the returned list costs nothing later.
    for (ProcInput& in : spec.inputs(*w)) r.inputs.push_back(std::move(in));
    r.select = spec.select;
    r.scratchTables = spec.scratchTables;
    r.mapTables = spec.mapTables;
    r.captions = &spec.captions;
    r.kind = RunKind::R1b;
    rows = RunReportBatch(*db, r).rows.rowCount();
  }
  state.counters["rows"] = rows;
}

// The cube's yardstick: its GROUP BY over the month read into vectors.
void BM_SettlementCube_GroupBy(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastPaymentMonth(*db);
  int rows = 0;
  for (auto _ : state) {
    QSqlQuery q = db->select(QStringLiteral("select FPXMMC, KDBQMC, ZXKSMC, count(*), sum(HJJE00) from VW_ZY_YYJSSR_FPXM00"
                                            " where JZRQ00 >= :a and JZRQ00 <= :b group by FPXMMC, KDBQMC, ZXKSMC"),
                             {{":a", m.from}, {":b", m.to}});
    // Each group is copied into plain vectors, three texts and one sum, which stands for the least
    // work needed to hold the cube's data in memory. The count is selected and computed by the
    // database but not stored here. The vectors are local to the pass, so their growth is timed
    // each time.
    std::vector<QString> a, b, c;
    std::vector<double> sums;
    while (q.next()) {
      a.push_back(q.value(0).toString());
      b.push_back(q.value(1).toString());
      c.push_back(q.value(2).toString());
      sums.push_back(q.value(4).toDouble());
    }
    q.finish();
    db->rollback();
    rows = int(a.size());
  }
  state.counters["rows"] = rows;
}

void BM_SettlementCube_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = MonthWindow(*db, income::SettlementCubeSpec());
  int rows = 0;
  for (auto _ : state) {
    // The report's computeRows does the reading and the shaping of the cube together, so the
    // difference from the yardstick is what the shaping costs beyond plain vectors.
    rows = w->spec().computeRows(*w, *db).rowCount();
    db->rollback();
  }
  state.counters["rows"] = rows;
}

// The receivable charges of the charges' last month, written plainly: the
// four sums in one select.
void BM_Receivables_Sums(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  const QString from = m.from + "00:00:00", to = m.to + "23:59:59";
  Money closing;
  for (auto _ : state) {
    // The settlement is joined on the left, with the condition JZDH00 > 2 inside the join. A line
    // with a lower number, or with no settlement, is therefore kept and counts as a charge that is
    // not settled; in the WHERE clause the same condition would drop it. The filter on the
    // charge's day cuts off everything after the month, and each use of a bound has a bind name of
    // its own.
    QSqlQuery q = db->select(
        QStringLiteral("select sum(case when H.CZRQ00 || H.CZSJ00 < :f1 then A.HJJE00 else 0 end),"
                       " sum(case when J.JZRQ00 || J.JZSJ00 < :f2 then A.HJJE00 else 0 end),"
                       " sum(case when H.CZRQ00 || H.CZSJ00 >= :f3 and H.CZRQ00 || H.CZSJ00 <= :t1 then A.HJJE00 else 0 end),"
                       " sum(case when J.JZRQ00 || J.JZSJ00 >= :f4 and J.JZRQ00 || J.JZSJ00 <= :t2 then A.HJJE00 else 0 end)"
                       " from ZY_FYMX00 A join ZY_BRFY00 H on H.DJH000 = A.DJH000"
                       " left join ZY_JZB000 J on J.JZDH00 = A.JZDH00 and A.JZDH00 > 2 where H.CZRQ00 <= :d"),
        {{":f1", from}, {":f2", from}, {":f3", from}, {":t1", to}, {":f4", from}, {":t2", to}, {":d", m.to}});
    // Closing is the charges before the month, less what was settled before it, plus the month's
    // charges, less the month's settlements. With 1000, 800, 300 and 250 that gives 250. The sums
    // are combined as Money rather than as double.
    if (q.next())
      closing = Money::fromVariant(q.value(0)) - Money::fromVariant(q.value(1)) + Money::fromVariant(q.value(2)) -
                Money::fromVariant(q.value(3));
    q.finish();
    db->rollback();
  }
  // The closing amount is not reported as a counter, so this use of it keeps the computation from
  // being removed as dead code.
  benchmark::DoNotOptimize(closing);
}

void BM_Receivables_Summary(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  // The window is set up here and not by MonthWindow, because that helper takes the month of the
  // payments. This report is compared with sums over the month of the charges, and both must cover
  // the same days.
  auto w = std::make_unique<TfrmReportWindow>(*db, income::ReceivablesSummarySpec());
  w->edFromDate->setDate(QDate::fromString(m.from, "yyyyMMdd"));
  w->edToDate->setDate(QDate::fromString(m.to, "yyyyMMdd"));
  w->edFromTime->setTime(QTime(0, 0, 0));
  w->edToTime->setTime(QTime(23, 59, 59));
  int rows = 0;
  for (auto _ : state) {
    rows = w->spec().computeRows(*w, *db).rowCount();
    db->rollback();
  }
  state.counters["rows"] = rows;
}

// A report's batch run as its window runs it, rolled back: the procedure
// the report declares, over the month with its own inputs.
int RunMonthBatch(Database& db, const Month& m, const ReportSpec& spec, std::vector<ProcInput> inputs) {
  // The inputs are taken by value so that they can be moved into the request after the four for
  // the period. The pointer to the captions is used only during the call, so the caller's spec
  // needs to live no longer than that. Map tables are not passed on; reports that use them fill
  // their own request, as the department sharing does.
  BatchRequest r;
  r.procedure = spec.procedure;
  r.inputs = {{"AS_KSRQ00", m.from}, {"AS_KSSJ00", "00:00:00"}, {"AS_JSRQ00", m.to}, {"AS_JSSJ00", "23:59:59"}};
  for (ProcInput& in : inputs) r.inputs.push_back(std::move(in));
  r.select = spec.select;
  r.scratchTables = spec.scratchTables;
  r.captions = &spec.captions;
  r.kind = RunKind::R1b;
  return RunReportBatch(db, r).rows.rowCount();
}

// The arrears by item written plainly: each stay's arrears spread over its
// settled lines' invoice items in proportion, summed into a batch, and the
// batch read.
void BM_ArrearsByItem_InsertSelectAndBatch(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastPaymentMonth(*db);
  QStringList fields, sums;
  for (int n = 1; n <= 13; ++n) {
    fields << QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
    // A line bears its share of the stay's arrears: with a settlement of 1000, arrears of 200 and
    // a line of 300, the share is 300 * 200 / 1000 = 60. Thirteen invoice items get a column,
    // while XMHJ00 sums the shares of every joined line.
    sums << QStringLiteral("sum(case when C.BH0000 = '%1' then A.HJJE00 * J.CYQFJE / J.BRZJE0 else 0 end)")
                .arg(n, 2, 10, QLatin1Char('0'));
  }
  int rows = 0;
  for (auto _ : state) {
    TransactionGuard tx(*db);
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
    // J.BRZJE0 <> 0 keeps the division from meeting a zero total. The coalesce lets settlements
    // with a null QXBZ00 through, as a bare comparison with null would reject them. In SQLite,
    // CROSS JOIN also fixes the order of the loops, so the few settlements with arrears are read
    // first and their lines after; the link between the two stands in the WHERE clause.
    db->exec(QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, %1, XMHJ00) select :id, J.ZYID00, %2, sum(A.HJJE00 * J.CYQFJE"
                            " / J.BRZJE0) from ZY_JZB000 J cross join ZY_JZSRMX A"
                            " join BM_YYSFXM B on B.SFXMID = A.XMBH00 join BM_FPXM00 C on C.FPXMID = B.ZYFPID"
                            " where A.JZDH00 = J.JZDH00 and J.CYQFJE <> 0 and coalesce(J.QXBZ00, '0') <> '1' and J.BRZJE0 <> 0"
                            " and J.JZRQ00 >= :a and J.JZRQ00 <= :b group by J.ZYID00")
                 .arg(fields.join(", "), sums.join(", ")),
             {{":id", batch}, {":a", m.from}, {":b", m.to}});
    // The batch is read together with the patient's row, joined on the left so that a stay without
    // one still appears.
    QSqlQuery q = db->select(QStringLiteral("select * from BM_YYSFTJ B left join ZY_BRXXB0 A on A.ZYID00 = B.BMBH00"
                                            " where B.ID0000 = :lvID0000"),
                             {{":lvID0000", batch}});
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    tx.rollback();
  }
  state.counters["rows"] = rows;
}

void BM_ArrearsByItem_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastPaymentMonth(*db);
  const ReportSpec spec = income::DischargeArrearsByItemSpec();
  int rows = 0;
  // The report's one further input is built in each pass, because RunMonthBatch takes the list by
  // value and moves out of it.
  for (auto _ : state) rows = RunMonthBatch(*db, m, spec, {{"AS_BQDM00", qint64(-1)}});
  state.counters["rows"] = rows;
}

// The equipment items of the bench: the twenty chargeable items charged
// most in the latest lines, mapped into each engine's kept demo in place of
// any other mapping.
const std::vector<int>& EquipmentItems(Database& db) {
  static std::map<Database*, std::vector<int>> made;
  // Looking up the map creates an empty entry on the first call, and a filled one means that the
  // mapping is already in place. Callers may keep the returned reference, since adding another
  // database does not move it.
  std::vector<int>& items = made[&db];
  if (!items.empty()) return items;
  // Only lines within 200,000 numbers of the highest MXID00 are counted, which keeps this setup
  // short on a large demo. Items with equal counts are ordered by their number, so the same data
  // always gives the same twenty.
  QSqlQuery q = db.select(QStringLiteral("select XMBH00 from ZY_FYMX00 where MXID00 > (select max(MXID00) from ZY_FYMX00) - 200000"
                                         " group by XMBH00 order by count(*) desc, XMBH00"));
  while (q.next() && items.size() < 20) items.push_back(q.value(0).toInt());
  q.finish();
  // The earlier mapping is removed first, so the report's items are exactly those that the
  // yardstick lists. Rows of BM_TYZD00 under other names are left alone.
  db.exec(QStringLiteral("delete from BM_TYZD00 where ZDMC00 = '万元设备诊疗项目对应'"));
  // Each mapping row takes its name, cut to 40 characters, and its price from the item itself.
  // Because this is an INSERT ... SELECT, an item missing from BM_YYSFXM adds no row and raises no
  // error.
  for (int item : items)
    db.exec(QStringLiteral("insert into BM_TYZD00 (NBBH00, ZDMC00, LBBZ00, BH0000, MC0000, YXBZ00, XTBZ00, WHBZ00, DJ0000)"
                           " select :n, '万元设备诊疗项目对应', '0', :b, substr(XMMC00, 1, 40), '1', '0', '1', SFJE00 from BM_YYSFXM"
                           " where SFXMID = :i"),
            {{":n", db.nextVal(QStringLiteral("SQ_BM_TYZD00_NBBH00"))}, {":b", QString::number(item)}, {":i", item}});
  // The mapping has to be committed, since the benchmarks roll back after their passes and would
  // otherwise undo it along with their batch.
  db.commit();
  return items;
}

// The equipment income written plainly: the month's lines of the mapped
// items summed by executing department and item into a batch, and the
// batch read.
void BM_Equipment_InsertSelectAndBatch(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  // Called before the loop, so that picking and mapping the items is not timed, whichever of the
  // two equipment benchmarks comes first.
  const std::vector<int>& items = EquipmentItems(*db);
  QStringList fields, sums, list;
  for (size_t i = 0; i < items.size(); ++i) {
    fields << QStringLiteral("SFXM%1").arg(int(i) + 1, 2, 10, QLatin1Char('0'));
    sums << QStringLiteral("sum(case when A.XMBH00 = %1 then A.HJJE00 else 0 end)").arg(items[i]);
    list << QString::number(items[i]);
  }
  int rows = 0;
  for (auto _ : state) {
    TransactionGuard tx(*db);
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
    // The department is the executing one, or the ordering one where that is null or 0, or else 0:
    // a line with ZXKS00 = 0 and KDKS00 = 15 goes to 15. Grouping also by item gives one row per
    // department and item, so each row has an amount in just one item column. A department with
    // three of the items has three rows.
    db->exec(QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, %1, XMHJ00) select :id, coalesce(nullif(A.ZXKS00, 0), A.KDKS00, 0),"
                            " %2, sum(A.HJJE00) from ZY_FYMX00 A join ZY_BRFY00 H on H.DJH000 = A.DJH000"
                            " where H.CZRQ00 >= :a and H.CZRQ00 <= :b and A.XMBH00 in (%3)"
                            " group by coalesce(nullif(A.ZXKS00, 0), A.KDKS00, 0), A.XMBH00")
                 .arg(fields.join(", "), sums.join(", "), list.join(", ")),
             {{":id", batch}, {":a", m.from}, {":b", m.to}});
    QSqlQuery q = db->select(QStringLiteral("select * from BM_YYSFTJ A left join BM_BMBM00 B on B.BMBH00 = A.BMBH00"
                                            " where A.ID0000 = :lvID0000"),
                             {{":lvID0000", batch}});
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    tx.rollback();
  }
  state.counters["rows"] = rows;
}

void BM_Equipment_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastMonth(*db);
  // Called for its effect alone: the mapping must be stored before the procedure runs, even when
  // only this benchmark is selected and the yardstick has not made it.
  EquipmentItems(*db);
  const ReportSpec spec = income::EquipmentIncomeSpec();
  int rows = 0;
  for (auto _ : state)
    rows = RunMonthBatch(*db, m, spec, {{"ad_TJLX00", QStringLiteral("1")}, {"ad_TJFS00", QStringLiteral("0")}});
  state.counters["rows"] = rows;
}

// The cashiers' takings by way written plainly: the month's payments by
// cashier, cash and the other ways, and the insurance parts of the
// settlements they made, into a batch, and the batch read.
void BM_TakingsByWay_InsertSelectAndBatch(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastPaymentMonth(*db);
  int rows = 0;
  for (auto _ : state) {
    TransactionGuard tx(*db);
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_GHKSTJ_ID0000"));
    // GHKS01 takes way 1 and GHKS02 every way other than 1, 9 and 20. Payments of ways 9 and 20
    // enter neither sum, though a cashier who took only those still gets a row, with zeros. The
    // day bounds narrow the payments and the joined day and time give the exact limits.
    db->exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHKS01, GHKS02) select :id, JFCZY0,"
                            " sum(case when ZFFS00 = 1 then JFJE00 else 0 end), sum(case when ZFFS00 in (1, 9, 20) then 0 else JFJE00 end)"
                            " from ZY_BRJFB0 where JFRQ00 >= :fd and JFRQ00 <= :td and JFRQ00 || JFSJ00 >= :f and JFRQ00 || JFSJ00 <= :t"
                            " group by JFCZY0"),
             {{":id", batch}, {":fd", m.from}, {":td", m.to}, {":f", m.from + "00:00:00"}, {":t", m.to + "23:59:59"}});
    // The insurance parts are summed by the cashier who made the settlement and added as separate
    // rows under the same batch number. A cashier with both payments and settlements therefore has
    // two rows, one from each insert.
    db->exec(QStringLiteral("insert into BM_GHKSTJ (ID0000, DYID00, GHKS03, GHKS04, GHKS05, GHKS06) select :id, JZY000, sum(GRZHZF),"
                            " sum(TCJJZF), sum(SBGRZH), sum(SBTCJJ) from ZY_JZB000 where JZRQ00 >= :fd and JZRQ00 <= :td"
                            " and JZRQ00 || JZSJ00 >= :f and JZRQ00 || JZSJ00 <= :t group by JZY000"),
             {{":id", batch}, {":fd", m.from}, {":td", m.to}, {":f", m.from + "00:00:00"}, {":t", m.to + "23:59:59"}});
    QSqlQuery q = db->select(QStringLiteral("select * from BM_GHKSTJ where ID0000 = :lvID0000 order by GHRQ00"), {{":lvID0000", batch}});
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    tx.rollback();
  }
  state.counters["rows"] = rows;
}

void BM_TakingsByWay_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastPaymentMonth(*db);
  const ReportSpec spec = income::TakingsByWaySpec();
  int rows = 0;
  // Both further inputs are handed over as text, while the period is added by RunMonthBatch. The
  // spec carries everything else, so this measures the report as it is declared.
  for (auto _ : state) rows = RunMonthBatch(*db, m, spec, {{"as_CZYXM0", QStringLiteral("0")}, {"as_TJBZ00", QStringLiteral("0")}});
  state.counters["rows"] = rows;
}

// The takings by invoice item written plainly: the month's settled lines by
// settling cashier and invoice item into a batch, and the batch read.
void BM_TakingsByItem_InsertSelectAndBatch(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastPaymentMonth(*db);
  QStringList fields, sums;
  for (int n = 1; n <= 30; ++n) {
    fields << QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
    // These sums are built here and not by InvoiceSums, because the amounts come from the
    // settlement's lines under the name L and not from the charge lines A.
    sums << QStringLiteral("sum(case when C.BH0000 = '%1' then L.HJJE00 else 0 end)").arg(n, 2, 10, QLatin1Char('0'));
  }
  int rows = 0;
  for (auto _ : state) {
    TransactionGuard tx(*db);
    const qint64 batch = db->nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
    // The left join to the invoice items keeps lines whose item has none; they count in XMHJ00 but
    // in no column. The key is the cashier of the settlement, so one settlement's lines all fall
    // into one row.
    db->exec(QStringLiteral("insert into BM_YYSFTJ (ID0000, BMBH00, %1, XMHJ00) select :id, J.JZY000, %2, sum(L.HJJE00)"
                            " from ZY_JZB000 J join ZY_JZSRMX L on L.JZDH00 = J.JZDH00 join BM_YYSFXM B on B.SFXMID = L.XMBH00"
                            " left join BM_FPXM00 C on C.FPXMID = B.ZYFPID where J.JZRQ00 >= :fd and J.JZRQ00 <= :td"
                            " and J.JZRQ00 || J.JZSJ00 >= :f and J.JZRQ00 || J.JZSJ00 <= :t group by J.JZY000")
                 .arg(fields.join(", "), sums.join(", ")),
             {{":id", batch}, {":fd", m.from}, {":td", m.to}, {":f", m.from + "00:00:00"}, {":t", m.to + "23:59:59"}});
    // The staff row is joined on the left, so that a cashier without one is still listed with the
    // sums.
    QSqlQuery q = db->select(QStringLiteral("select * from BM_YYSFTJ A left join BM_YGBM00 B on B.YGBH00 = A.BMBH00"
                                            " where A.ID0000 = :lvID0000"),
                             {{":lvID0000", batch}});
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    tx.rollback();
  }
  state.counters["rows"] = rows;
}

void BM_TakingsByItem_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastPaymentMonth(*db);
  const ReportSpec spec = income::TakingsByItemSpec();
  int rows = 0;
  for (auto _ : state) rows = RunMonthBatch(*db, m, spec, {{"as_CZYXM0", QStringLiteral("0")}});
  state.counters["rows"] = rows;
}

// The cash journal over a month, every way and every cashier: its select
// run plainly against the window's run.
std::unique_ptr<TfrmReportWindow> JournalWindow(Database& db) {
  // The text of the cashier box and the check box are set before any run, because computeRows
  // reads its filters from the window. The check box is found by its object name and used at once,
  // so the window must have built a control of exactly that name.
  auto w = MonthWindow(db, income::CashJournalSpec());
  w->edCZY000->setEditText(QStringLiteral("所有收费员"));
  w->findChild<QCheckBox*>(QStringLiteral("ckXJXX"))->setChecked(false);
  return w;
}

void BM_CashJournal_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const Month& m = LastPaymentMonth(*db);
  int rows = 0;
  for (auto _ : state) {
    // Payments of zero are left out. The name of the paper's kind comes from the paper itself and,
    // where that is null, from BM_PJLXB0; the left join keeps papers whose kind is not listed
    // there. The result has no order, so no sorting is timed.
    QSqlQuery q = db->select(
        QStringLiteral("select B.PJXH00, coalesce(B.PLMC00, T.PLMC00), C.MRN000, B.XM0000, A.DJH000, A.JFRQ00, A.JFSJ00, A.JFJE00,"
                       " A.CZYXM0, A.ZFFSMC, A.ZPKHYH, A.ZPH000, A.ZFFS00 from ZY_BRJFB0 A join ZY_PJSYQK B on B.PJH000 = A.PJH000"
                       " join BM_BRXXB0 C on C.BRID00 = A.BRID00 left join BM_PJLXB0 T on T.PLBH00 = B.PLBH00"
                       " where A.JFJE00 <> 0 and A.JFRQ00 >= :fd and A.JFRQ00 <= :td and A.JFRQ00 || A.JFSJ00 >= :f"
                       " and A.JFRQ00 || A.JFSJ00 <= :t"),
        {{":fd", m.from}, {":td", m.to}, {":f", m.from + "00:00:00"}, {":t", m.to + "23:59:59"}});
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    db->rollback();
  }
  state.counters["rows"] = rows;
}

void BM_CashJournal_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  auto w = JournalWindow(*db);
  int rows = 0;
  for (auto _ : state) {
    // Fetching the rows and preparing the columns are both timed, as in the deposit collections.
    // The window is built once before the loop, so creating its controls is not.
    const GridRowSet out = w->spec().computeRows(*w, *db);
    std::vector<GridColumnSpec> columns = ReportColumns(*db, out, w->spec().captions, 0, 0);
    w->spec().adjustColumns(*w, *db, 0, columns);
    db->rollback();
    rows = out.rowCount();
  }
  state.counters["rows"] = rows;
}

// The invoice usage over every serial: the view's papers of the cashiers'
// ranges read plainly, against the window's run (the ranges, the voided
// serials' text).
// The kept demo's invoices carry serials of no stock range: five cashiers'
// ranges of 4,000 invoices each (every fiftieth voided) are added to it
// once, kept for later runs.
void UsagePapers(Database& db) {
  static std::map<Database*, bool> made;
  // The flag stops further calls within this process, while the query below detects papers left by
  // an earlier run in the kept demo. Both are needed, as the demo outlives the process.
  if (made[&db]) return;
  made[&db] = true;
  if (db.scalar(QStringLiteral("select count(*) from BM_PJLYQK where PJLYID = 990001")).toInt() > 0) return db.rollback();
  // New papers are numbered on from the highest number in use, and the one counter runs across all
  // five cashiers, so no number is given twice.
  qint64 id = db.scalar(QStringLiteral("select max(PJH000) from ZY_PJSYQK")).toLongLong() + 1;
  for (int c = 0; c < 5; ++c) {
    const int cashier = 1001 + c;
    // The ranges start 100,000 apart and are 4,000 long, so they cannot overlap: the first runs
    // from 60000001 to 60004000, the second from 60100001 to 60104000.
    const qint64 first = 60000001LL + c * 100000LL;
    db.exec(QStringLiteral("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000)"
                           " values (:id, 3, :c, ' ', :a, :b, :b2, 'N', '20260101', 0)"),
            {{":id", 990001 + c}, {":c", cashier}, {":a", QString::number(first)}, {":b", QString::number(first + 3999)},
             {":b2", QString::number(first + 3999)}});
    // The 4,000 papers go in as ten statements of 400 rows each. That saves thousands of single
    // inserts and keeps one statement to 1,600 bound values.
    for (int from = 0; from < 4000; from += 400) {
      QStringList tuples;
      Binds binds;
      for (int i = from; i < from + 400; ++i) {
        // The row number is part of each bind name, which keeps the names apart within one
        // statement; row 7 uses :p7_id, :p7_xh, :p7_st and :p7_c.
        const QString p = QStringLiteral(":p%1_").arg(i);
        tuples << QStringLiteral("(%1id, 3, %1xh, %1st, %1c, '20260101', '09:00:00', 25)").arg(p);
        binds.push_back({p + "id", id++});
        binds.push_back({p + "xh", QString::number(first + i)});
        // The remainder 49 picks the last of each fifty, first at i = 49, which is serial 60000050
        // in the first range. That makes 80 of the 4,000 papers per cashier.
        binds.push_back({p + "st", i % 50 == 49 ? QStringLiteral("1") : QStringLiteral("0")});
        binds.push_back({p + "c", cashier});
      }
      db.exec(QStringLiteral("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, CZY000, DYRQ00, DYSJ00, XJJE00) values ") +
                  tuples.join(QLatin1Char(',')),
              binds);
    }
  }
  // Ranges and papers are committed together at the end. The range that the check above looks for
  // is thus stored only along with all the papers.
  db.commit();
}

void BM_InvoiceUsage_Select(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  // The papers are added before the loop. The first run on a new demo takes longer to start for
  // this, but the measured passes do not include it.
  UsagePapers(*db);
  int rows = 0;
  for (auto _ : state) {
    // A paper counts only where kind, cashier name and range all agree with a stock range, so the
    // view's papers outside any range do not appear. No period is given, unlike in the other
    // reports.
    QSqlQuery q = db->select(QStringLiteral(
        "select A.CZYXM0, A.PJXH00, A.DYRQ00, A.DYSJ00, A.YXPJS0, A.YXPJJE, A.ZFPJS0, A.ZFPJJE from VW_ZY_FPSYQK_TJ0000 A"
        " join VW_BM_PJLYQK B on B.PJLXBM = A.PLBH00 and A.CZYXM0 = B.SYRXM0 and A.PJLYID = B.PJLYID"));
    rows = GridRowSet::FromQuery(q).rowCount();
    q.finish();
    db->rollback();
  }
  state.counters["rows"] = rows;
}

void BM_InvoiceUsage_Run(benchmark::State& state, Engine engine) {
  Database* db = bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  UsagePapers(*db);
  auto w = std::make_unique<TfrmReportWindow>(*db, income::InvoiceUsageSpec());
  // The lower and upper serial are set wide enough to take in the added ranges, which start at
  // 60000001. Both fields are found by object name and must exist in the window once it is built
  // from this spec.
  w->findChild<QLineEdit*>(QStringLiteral("UMEdtQspjh"))->setText(QStringLiteral("0"));
  w->findChild<QLineEdit*>(QStringLiteral("UMEdtZzpjh"))->setText(QStringLiteral("999999999999"));
  int rows = 0;
  for (auto _ : state) {
    const GridRowSet out = w->spec().computeRows(*w, *db);
    db->rollback();
    rows = out.rowCount();
  }
  state.counters["rows"] = rows;
}

// Registers each benchmark once per engine, with the engine added to the name as in
// BM_WardIncome_Run/SQLite, so a name filter can pick one engine or one report. A yardstick is
// registered directly before its report, which puts the two times next to each other in the
// output.
void RegisterAll() {
  for (Engine e : {Engine::SQLite, Engine::PostgreSQL}) {
    const std::string n = e == Engine::SQLite ? "/SQLite" : "/PostgreSQL";
    const auto add = [&](const char* name, void (*fn)(benchmark::State&, Engine)) {
      // Five passes are fixed for every benchmark, in place of the library's own choice of a
      // count, so the slow statements run a known number of times and both sides of a comparison
      // are averaged over equally many.
      benchmark::RegisterBenchmark((name + n).c_str(), fn, e)->Unit(benchmark::kMillisecond)->Iterations(5);
    };
    add("BM_WardIncome_InsertSelectAndBatch", BM_WardIncome_InsertSelectAndBatch);
    add("BM_WardIncome_Run", BM_WardIncome_Run);
    add("BM_ItemTotals_GroupBy", BM_ItemTotals_GroupBy);
    add("BM_ItemTotals_Page0", BM_ItemTotals_Page0);
    add("BM_InpatientIncome_GroupBy", BM_InpatientIncome_GroupBy);
    add("BM_InpatientIncome_Run", BM_InpatientIncome_Run);
    add("BM_Sharing_InsertSelectAndBatch", BM_Sharing_InsertSelectAndBatch);
    add("BM_Sharing_Run", BM_Sharing_Run);
    add("BM_Doctors_InsertSelectAndBatch", BM_Doctors_InsertSelectAndBatch);
    add("BM_Doctors_Run", BM_Doctors_Run);
    add("BM_ByWard_InsertSelectAndBatch", BM_ByWard_InsertSelectAndBatch);
    add("BM_ByWard_Run", BM_ByWard_Run);
    add("BM_DepartmentCross_InsertSelectAndBatch", BM_DepartmentCross_InsertSelectAndBatch);
    add("BM_DepartmentCross_Run", BM_DepartmentCross_Run);
    add("BM_DepositPatients_GroupedSelect", BM_DepositPatients_GroupedSelect);
    add("BM_DepositPatients_View0", BM_DepositPatients_View0);
    add("BM_DepositWays_GroupedSelect", BM_DepositWays_GroupedSelect);
    add("BM_DepositWays_Summary", BM_DepositWays_Summary);
    add("BM_DepositDays_InsertSelectAndBatch", BM_DepositDays_InsertSelectAndBatch);
    add("BM_DepositDays_Run", BM_DepositDays_Run);
    add("BM_DepositCollections_Select", BM_DepositCollections_Select);
    add("BM_DepositCollections_Run", BM_DepositCollections_Run);
    add("BM_SettlementIncome_Selects", BM_SettlementIncome_Selects);
    add("BM_SettlementIncome_Run", BM_SettlementIncome_Run);
    add("BM_DepartmentSettlement_InsertSelectAndBatch", BM_DepartmentSettlement_InsertSelectAndBatch);
    add("BM_DepartmentSettlement_Run", BM_DepartmentSettlement_Run);
    add("BM_SettlementCube_GroupBy", BM_SettlementCube_GroupBy);
    add("BM_SettlementCube_Run", BM_SettlementCube_Run);
    add("BM_Receivables_Sums", BM_Receivables_Sums);
    add("BM_Receivables_Summary", BM_Receivables_Summary);
    add("BM_ArrearsByItem_InsertSelectAndBatch", BM_ArrearsByItem_InsertSelectAndBatch);
    add("BM_ArrearsByItem_Run", BM_ArrearsByItem_Run);
    add("BM_Equipment_InsertSelectAndBatch", BM_Equipment_InsertSelectAndBatch);
    add("BM_Equipment_Run", BM_Equipment_Run);
    add("BM_TakingsByWay_InsertSelectAndBatch", BM_TakingsByWay_InsertSelectAndBatch);
    add("BM_TakingsByWay_Run", BM_TakingsByWay_Run);
    add("BM_TakingsByItem_InsertSelectAndBatch", BM_TakingsByItem_InsertSelectAndBatch);
    add("BM_TakingsByItem_Run", BM_TakingsByItem_Run);
    add("BM_CashJournal_Select", BM_CashJournal_Select);
    add("BM_CashJournal_Run", BM_CashJournal_Run);
    add("BM_InvoiceUsage_Select", BM_InvoiceUsage_Select);
    add("BM_InvoiceUsage_Run", BM_InvoiceUsage_Run);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The platform must be set before QApplication is constructed, as Qt picks its platform plugin
  // there. Offscreen lets the report windows exist on a machine without a display, and a value
  // already set in the environment is kept.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  // The benchmarks create real widgets, so the application object has to exist before them and
  // until the last one is gone.
  QApplication app(argc, argv);
  // The procedures have to be registered before any benchmark calls one through a batch request.
  his::schema::registerProcedures();
  const int rc = his::bench::RunBenchmarks(argc, argv, RegisterAll);
  // The cleanup runs after the last benchmark and while the application object is still alive. The
  // result of the benchmarks is held in rc, so it remains the exit code.
  his::bench::detail::cleanup().run();
  return rc;
}
