// How long one keystroke's search of the in-hospital patient picker takes on
// 30,000 stays of which about 1,500 are in hospital: the picker's own select
// (ward, insurance category and the prefix of inpatient number, name or bed)
// against the bare select of the same stays in the same run; the picker
// should stay under twice the bare select. SQLite always; PostgreSQL as well
// when HIS_TEST_PG names a server.
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

#include <QSqlRecord>

#include "bench/bench_db.h"
#include "core/db/database.h"
#include "patients/patient_picker_service.h"
#include "schema/schema.h"

namespace {

using his::Database;
using his::Engine;
using his::patients::PatientSearch;
using his::patients::PatientSearchField;

constexpr int kStays = 30000;
constexpr int kInHospitalEvery = 20;  // 1,500 of 30,000
constexpr int kWards = 12;

const char* kSurnames[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙"};
const char* kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋", "勇", "艳", "杰", "涛", "明"};

void fill(Database& db) {
  for (int w = 0; w < kWards; ++w)
    db.exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, CZBZ00) values (:n, :m, '9', '0')",
            {{":n", 8000 + w}, {":m", QString("压测%1病区").arg(w + 1)}});
  std::mt19937 rng(20261214);
  std::uniform_int_distribution<int> ward(0, kWards - 1), sur(0, int(std::size(kSurnames)) - 1),
      given(0, int(std::size(kGiven)) - 1), fee(0, 3);
  const int batch = 250;
  for (int start = 0; start < kStays; start += batch) {
    QString sql =
        "insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, FBBH00, YBLB00, YBZYH0, RYRQ00, "
        "RYCWH0, DQBQ00, BRZT00, CYRQ00) values ";
    his::Binds binds;
    for (int i = 0; i < batch; ++i) {
      const int n = start + i;
      const bool in = n % kInHospitalEvery == 0;
      const int f = fee(rng);  // self-pay, public, two insurance centres
      const QString p = QString::number(i);
      sql += QString(i ? "," : "") + "(:id" + p + ", :id" + p + ", :zyh" + p + ", :zyh" + p + ", :xm" + p + ", '男', :fb" +
             p + ", :lb" + p + ", :yb" + p + ", '20260101', :bed" + p + ", :bq" + p + ", :zt" + p + ", :cy" + p + ")";
      binds.push_back({":id" + p, 5000000 + n});
      binds.push_back({":zyh" + p, QString("%1").arg(n, 8, 10, QLatin1Char('0'))});
      binds.push_back({":xm" + p, QString::fromUtf8(kSurnames[sur(rng)]) + QString::fromUtf8(kGiven[given(rng)])});
      binds.push_back({":fb" + p, f < 2 ? f + 1 : 3});
      binds.push_back({":lb" + p, f < 2 ? "0" : f == 2 ? "01" : "02"});
      binds.push_back({":yb" + p, f < 2 ? "0" : QString("YB%1").arg(n)});
      // Beds 01-60 over the stays in hospital, so a one-digit prefix finds some.
      binds.push_back({":bed" + p, QString("%1").arg(n / kInHospitalEvery % 60 + 1, 2, 10, QLatin1Char('0'))});
      binds.push_back({":bq" + p, 8000 + ward(rng)});
      binds.push_back({":zt" + p, in ? "2" : "4"});
      binds.push_back({":cy" + p, in ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QString("20260110"))});
    }
    db.exec(sql, binds);
  }
  db.commit();
}

void seedAndFill(Database& db) {
  his::schema::seedDemo(db);
  fill(db);
}

Database* sqliteDb() { return his::bench::SharedBenchDb(Engine::SQLite, "his_picker_bench", seedAndFill); }

Database* pgDb() {
  return his::bench::SharedBenchDb(Engine::PostgreSQL, "his_picker_bench", [](Database& db) {
    seedAndFill(db);
    db.exec("analyze ZY_BRXXB0");
  });
}

struct Keystroke {
  const char* label;
  PatientSearchField field;
  const char* input;
  const char* bareColumn;
};
const Keystroke kKeystrokes[] = {
    {"inpatient_no_000", PatientSearchField::InpatientNo, "000", "ZYH000"},
    {"name_wang", PatientSearchField::Name, "王", "XM0000"},
    {"bed_1", PatientSearchField::Bed, "1", "RYCWH0"},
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
    const his::patients::PickRows r = his::patients::SearchInHospitalPatients(*db, s);
    rows = r.size();
    benchmark::DoNotOptimize(r.rows.data());
  }
  state.counters["rows"] = rows;
}

// The bare select of the same stays: no ward or category join.
void bareSelect(benchmark::State& state, Database* (*open)(), const Keystroke& k) {
  Database* db = open();
  if (!db) {
    state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
    return;
  }
  const QString sql = QString("select A.* from ZY_BRXXB0 A where A.CYRQ00 is null and A.%1 like :p order by A.RYCWH0")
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

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  his::schema::registerProcedures();
  registerAll();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
