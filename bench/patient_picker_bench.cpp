// How long one keystroke's search of the in-hospital patient picker takes on
// the demo hospital at scale (run with HIS_BENCH_SCALE=1: 30,000 stays of
// which about 1,500 are in hospital, loaded once and kept for later runs):
// the picker's own select (ward, insurance category and the prefix of
// inpatient number, name or bed) with its rows held for the list, against the
// bare select of the same stays read once in the same run; the picker should
// stay under twice the bare select. SQLite always; PostgreSQL as well when
// HIS_TEST_PG names a server.
#include <benchmark/benchmark.h>

#include <QSqlRecord>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "core/pickers/patient_picker_service.h"
#include "schema/schema.h"

namespace {

using his::Database;
using his::Engine;
using his::PatientSearch;
using his::PatientSearchField;

Database* sqliteDb() { return his::bench::KeptScaledDemoDb(Engine::SQLite); }
Database* pgDb() { return his::bench::KeptScaledDemoDb(Engine::PostgreSQL); }

struct Keystroke {
  const char* label;
  PatientSearchField field;
  const char* input;
  const char* bareColumn;
};
const Keystroke kKeystrokes[] = {
    {"inpatient_no_000", PatientSearchField::InpatientNo, "000", "ZYH000"},
    {"name_wang", PatientSearchField::Name, "王", "XM0000"},
    {"bed_a1", PatientSearchField::Bed, "A1", "RYCWH0"},
};

void readAll(QSqlQuery& q, int* rows) {
  *rows = 0;
  const int columns = q.record().count();
  while (q.next()) {
    for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(q.value(c));
    ++*rows;
  }
  q.finish();
}

// The picker's search as it runs on each keystroke, rows read whole.
void pickerSearch(benchmark::State& state, Database* (*open)(), const Keystroke& k) {
  Database* db = open();
  if (!db) {
    state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
    return;
  }
  PatientSearch s;
  s.field = k.field;
  s.input = QString::fromUtf8(k.input);
  int rows = 0;
  for (auto _ : state) {
    const his::PickRows r = his::SearchInHospitalPatients(*db, s);
    rows = r.size();
    benchmark::DoNotOptimize(r.rows.data());
  }
  state.counters["rows"] = rows;
}

// The bare select of the same stays and columns, read once: no ward or
// category join, nothing held.
void bareSelect(benchmark::State& state, Database* (*open)(), const Keystroke& k) {
  Database* db = open();
  if (!db) {
    state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
    return;
  }
  const QString sql = QString("select A.ZYID00, A.BRID00, A.ZYH000, A.MRN000, A.YBZYH0, A.DBZBM0, A.DBZMC0, A.RYCWH0,"
                              " A.XM0000, A.XB0000, A.CSRQ00, A.RYRQ00, A.RYSJ00"
                              " from ZY_BRXXB0 A where A.CYRQ00 is null and A.%1 like :p order by A.RYCWH0")
                          .arg(QLatin1String(k.bareColumn));
  int rows = 0;
  for (auto _ : state) {
    QSqlQuery q = db->select(sql, {{":p", QString::fromUtf8(k.input) + "%"}});
    readAll(q, &rows);
  }
  state.counters["rows"] = rows;
}

void registerAll() {
  for (const Keystroke& k : kKeystrokes) {
    for (auto [engine, open] : {std::pair<const char*, Database* (*)()>{"sqlite", sqliteDb}, {"pg", pgDb}}) {
      benchmark::RegisterBenchmark((std::string("picker/") + engine + "/bare/" + k.label).c_str(),
                                   [open, k](benchmark::State& st) { bareSelect(st, open, k); })
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((std::string("picker/") + engine + "/search/" + k.label).c_str(),
                                   [open, k](benchmark::State& st) { pickerSearch(st, open, k); })
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
