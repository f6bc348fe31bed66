// Charge entry on the demo hospital at scale, each against its floor in the
// same run (charge entry should stay under twice the floor):
//  - opening charge entry on a stay of 20,000 lines (the finder's row for the
//    stay, the categories, the insurance data, the balances with the usable
//    amount, the newborns) against one select reading those lines;
//  - saving a document of 50 lines (the line procedures, the document
//    procedure with its totals and the account, one transaction) against
//    inserting the document and its lines with plain SQL in one transaction,
//    and a document of 10 lines, each with the round trips to the server it
//    took (PostgreSQL);
//  - one keystroke of the item picker against the lookup edit's select for
//    the same text over the same catalogue.
// SQLite always; PostgreSQL as well when HIS_TEST_PG names a server. The
// demo is the kept one of the scale: each document saved is taken out again
// (outside the timing), so the demo stays as it was.
#include <QCoreApplication>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

#include "bench/charge_bench_support.h"
#include "bench/scaled_demo.h"
#include "charges/charge_entry_service.h"
#include "charges/charge_finder_service.h"
#include "charges/item_picker_service.h"
#include "core/db/database.h"
#include "core/widgets/lookup_edit.h"
#include "schema/schema.h"

namespace {

using his::Database;
using his::Engine;
using his::Money;

constexpr int kDocumentLines = 50;

Database* sqliteDb() { return his::bench::KeptScaledDemoDb(Engine::SQLite); }
Database* pgDb() { return his::bench::KeptScaledDemoDb(Engine::PostgreSQL); }

struct Stay {
  qint64 stay = 0, patient = 0;
  QString inpatientNo, name;
  int lines = 0;
};

// The in-hospital stay with the most lines (one of the big ones), or an
// ordinary one.
Stay pickStay(Database& db, bool big) {
  Stay s;
  QSqlQuery q = db.select(
      big ? "select ZYID00, count(*) from ZY_FYMX00 where ZYID00 >= 2000000 and JZDH00 = 0 group by ZYID00 "
            "order by count(*) desc limit 1"
          : "select ZYID00, 0 from ZY_BRXXB0 where CYRQ00 is null and BRZT00 = '2' and ZYID00 >= 2000000 "
            "order by ZYID00 limit 1");
  if (!q.next()) return s;
  s.stay = q.value(0).toLongLong();
  s.lines = q.value(1).toInt();
  q.finish();
  QSqlQuery r = db.select("select BRID00, ZYH000, XM0000 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}});
  r.next();
  s.patient = r.value(0).toLongLong();
  s.inpatientNo = r.value(1).toString().trimmed();
  s.name = r.value(2).toString().trimmed();
  return s;
}

void readAll(QSqlQuery q, int* rows = nullptr) {
  const int columns = q.record().count();
  int n = 0;
  while (q.next()) {
    for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(q.value(c));
    ++n;
  }
  if (rows) *rows = n;
}

// ---- opening -----------------------------------------------------------------

void openLinesSelect(benchmark::State& state, Database* (*open)()) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  const Stay s = pickStay(*db, true);
  int rows = 0;
  for (auto _ : state) readAll(db->select("select * from ZY_FYMX00 where ZYID00 = :z", {{":z", s.stay}}), &rows);
  state.counters["lines"] = rows;
}

void openChargeEntry(benchmark::State& state, Database* (*open)()) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  const Stay s = pickStay(*db, true);
  for (auto _ : state) {
    his::charges::StayQuery q;
    q.mode = his::charges::kModeCharge;
    q.inpatientNo = s.inpatientNo;
    const auto found = his::charges::SearchStays(*db, q);
    benchmark::DoNotOptimize(his::charges::AccountCategoryNames(*db));
    benchmark::DoNotOptimize(his::charges::LoadStayInsurance(*db, s.patient));
    benchmark::DoNotOptimize(his::charges::ReadAccountBalance(*db, 2, s.patient));
    benchmark::DoNotOptimize(his::charges::NewbornNames(*db, s.stay));
    benchmark::DoNotOptimize(found);
  }
  state.counters["lines"] = s.lines;
}

// ---- saving ------------------------------------------------------------------

using Item = his::bench::ChargeItem;
std::vector<Item> someItems(Database& db, int lines = kDocumentLines) { return his::bench::SomeChargeItems(db, lines); }

// Takes a saved document out of the demo again: its lines, its row and what
// it took from the patient's accounts.
class DocumentsTakenBack {
 public:
  DocumentsTakenBack(Database& db, qint64 patient) : db_(db), patient_(patient) {
    QSqlQuery q = db.select("select JFLBID, YKZYE0 from ZY_BRZHXX where BRID00 = :b", {{":b", patient}});
    while (q.next()) accounts_.emplace_back(q.value(0), q.value(1));
    db.rollback();
  }
  void takeBack(qint64 document) {
    db_.exec("delete from ZY_FYMX00 where DJH000 = :d", {{":d", document}});
    db_.exec("delete from ZY_BRFY00 where DJH000 = :d", {{":d", document}});
    for (const auto& [category, preDeducted] : accounts_)
      db_.exec("update ZY_BRZHXX set YKZYE0 = :y where BRID00 = :b and JFLBID = :c",
               {{":y", preDeducted}, {":b", patient_}, {":c", category}});
    db_.commit();
  }

 private:
  Database& db_;
  qint64 patient_;
  std::vector<std::pair<QVariant, QVariant>> accounts_;
};

void saveDocument(benchmark::State& state, Database* (*open)(), int lines) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  const Stay s = pickStay(*db, false);
  DocumentsTakenBack back(*db, s.patient);
  const std::vector<his::charges::ChargeRow> rows = his::bench::TwoOfEach(someItems(*db, lines));
  const his::charges::SaveRequest req =
      his::bench::CashierSaveRequest(s.stay, s.patient, s.inpatientNo, s.name, QStringLiteral("住院预交金"), rows);
  quint64 trips = 0;
  for (auto _ : state) {
    const quint64 before = db->roundTrips();
    const his::charges::SaveResult r = his::charges::SaveCharges(*db, req);
    trips += db->roundTrips() - before;
    state.PauseTiming();
    if (r.status != his::charges::SaveStatus::Saved) {
      state.SkipWithError(("save refused: " + r.message).toStdString().c_str());
      return;
    }
    back.takeBack(r.document);
    state.ResumeTiming();
  }
  state.counters["lines"] = double(rows.size());
  if (state.iterations() > 0) state.counters["round_trips"] = double(trips) / double(state.iterations());
}

// The document and its lines as plain inserts in one transaction, numbers
// from the same sequences.
void insertDocument(benchmark::State& state, Database* (*open)()) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  const Stay s = pickStay(*db, false);
  DocumentsTakenBack back(*db, s.patient);
  const std::vector<Item> items = someItems(*db);
  for (auto _ : state) {
    const qint64 document = db->nextVal("SQ_ZY_BRJFB0_DJH000");
    const Money total =
        his::bench::InsertTwoOfEachLines(*db, document, 0, s.stay, s.patient, s.inpatientNo, items);
    db->exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, JZDH00, YBDJH0, HJJE00, "
             "ZFJE00, JZJE00, GFJE00, CZY000, CZYXM0, CZYKS0, CZRQ00, CZSJ00) values (:d, :zy, :br, :zyh, :n, 2, 1, 0, "
             "'0', :t, :t, 0, 0, 1001, '王收费', 101, '20261214', '10:00:00')",
             {{":d", document}, {":zy", s.stay}, {":br", s.patient}, {":zyh", s.inpatientNo}, {":n", s.name},
              {":t", total.toVariant()}});
    db->commit();
    state.PauseTiming();
    back.takeBack(document);
    state.ResumeTiming();
  }
}

// ---- the item picker ----------------------------------------------------------

const char* const kTexts[] = {"p", "pt", "qz"};

void pickerKeystroke(benchmark::State& state, Database* (*open)(), const char* text) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  his::charges::ItemSearch s;
  s.centre = QStringLiteral("0");
  s.patientCategory = QStringLiteral("0");
  s.feeCategory = QStringLiteral("1");
  s.kind = his::charges::ItemSearchKind::Pinyin;
  s.text = QString::fromLatin1(text);
  size_t rows = 0;
  for (auto _ : state) {
    const auto found = his::charges::RunItemQuery(*db, his::charges::BuildItemSearch(*db, s));
    rows = found.size();
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["rows"] = double(rows);
}

// What a lookup edit over the same catalogue view selects for the same text:
// the picker's columns, the same filter, as many rows as the picker reads.
void lookupSelect(benchmark::State& state, Database* (*open)(), const char* text) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  his::TQueryOption o;
  o.TableName = QStringLiteral("VW_ZY_YYSFXM");
  o.FieldNumber = 10;
  o.FieldList = QStringList{"BH0000", "编码",     "80", "是", "XMMC00", "名称",   "160", "是", "GG0000", "规格",
                            "80",     "是",       "SFJE00", "单价", "60", "是",   "DW0000", "单位", "40",     "是",
                            "ZFBL00", "自付比率", "60", "是", "XH0000", "序号",   "60",  "是", "PYSM00", "拼音码",
                            "60",     "是",       "WBSM00", "五笔码", "60", "是", "YBFPMC", "发票项目", "80", "是"};
  o.InputFieldBM = QStringLiteral("BH0000");
  o.InputFieldMC = QStringLiteral("XMMC00");
  o.InputFieldPYM = QStringLiteral("PYSM00");
  o.InputFieldWBM = QStringLiteral("WBSM00");
  o.FilterStr = QStringLiteral("YBZXLB = :c and YBBRLB like :l and FBBH00 = :f");
  o.FilterBinds = {{":c", "0"}, {":l", "%0%"}, {":f", 1}};
  o.RecordNumber = 500;
  int rows = 0;
  for (auto _ : state) {
    const his::LookupSql q =
        his::BuildLookupSql(o, his::svPYM, his::pvXHPP, QStringLiteral("BH0000"), QString(), QString::fromLatin1(text), true);
    readAll(db->select(q.sql, q.binds), &rows);
  }
  state.counters["rows"] = rows;
}

void registerAll() {
  for (auto [engine, open] : {std::pair<const char*, Database* (*)()>{"sqlite", sqliteDb}, {"pg", pgDb}}) {
    const std::string e = engine;
    auto add = [](const std::string& name, std::function<void(benchmark::State&)> f) {
      benchmark::RegisterBenchmark(name.c_str(), f)->Unit(benchmark::kMillisecond);
    };
    add("charges/" + e + "/open/floor_select_lines", [open](benchmark::State& st) { openLinesSelect(st, open); });
    add("charges/" + e + "/open/charge_entry", [open](benchmark::State& st) { openChargeEntry(st, open); });
    add("charges/" + e + "/save50/floor_plain_inserts", [open](benchmark::State& st) { insertDocument(st, open); });
    add("charges/" + e + "/save50/save_charges", [open](benchmark::State& st) { saveDocument(st, open, kDocumentLines); });
    add("charges/" + e + "/save10/save_charges", [open](benchmark::State& st) { saveDocument(st, open, 10); });
    for (const char* t : kTexts) {
      add("charges/" + e + "/picker_" + t + "/floor_lookup_select",
          [open, t](benchmark::State& st) { lookupSelect(st, open, t); });
      add("charges/" + e + "/picker_" + t + "/item_picker", [open, t](benchmark::State& st) { pickerKeystroke(st, open, t); });
    }
  }
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
