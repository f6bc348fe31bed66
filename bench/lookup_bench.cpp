// How long one keystroke's search of a lookup edit takes on an item table of
// 100,000 rows: building the select, running it and reading the rows the
// list shows. SQLite always; PostgreSQL as well when HIS_TEST_PG names a
// server ("host=/run/his-pg port=5432 user=postgres").
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

#include "bench/bench_db.h"
#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "core/widgets/lookup_edit.h"
#include "schema/schema.h"

namespace {

using his::Database;
using his::Engine;

// Has to stay a multiple of the batch in fill(), whose loop adds whole batches: 100,000 rows make
// 200 inserts of 500.
constexpr int kRows = 100000;

// Characters of drug names with their pinyin and wubi initials.
struct Syllable {
  // A string, because one Han character takes several bytes in UTF-8; the two initials fit in a
  // char.
  const char* han;
  char py;
  char wb;
};
const Syllable kSyllables[] = {
    {"葡", 'P', 'A'}, {"萄", 'T', 'A'}, {"糖", 'T', 'O'}, {"注", 'Z', 'I'}, {"射", 'S', 'T'}, {"液", 'Y', 'I'},
    {"氯", 'L', 'R'}, {"化", 'H', 'W'}, {"钠", 'N', 'Q'}, {"胶", 'J', 'E'}, {"囊", 'N', 'G'}, {"片", 'P', 'T'},
    {"头", 'T', 'U'}, {"孢", 'B', 'A'}, {"素", 'S', 'G'}, {"霉", 'M', 'F'}, {"青", 'Q', 'G'}, {"维", 'W', 'X'},
    {"生", 'S', 'T'}, {"阿", 'A', 'B'}, {"莫", 'M', 'A'}, {"西", 'X', 'S'}, {"林", 'L', 'S'}, {"甲", 'J', 'L'},
    {"硝", 'X', 'D'}, {"唑", 'Z', 'K'}, {"酸", 'S', 'S'}, {"钙", 'G', 'Q'}, {"颗", 'K', 'J'}, {"粒", 'L', 'O'},
};

// Creates the table with its indexes, then loads it in multi-row inserts and commits once at the
// end. It expects a database without T_BENCH_ITEM, as the create has no "if not exists".
void fill(Database& db) {
  db.exec("create table T_BENCH_ITEM (DM0000 varchar(20), MC0000 varchar(100), PYSM00 varchar(30), "
          "WBSM00 varchar(30), FLAG00 varchar(1))");
  // The indexes a large searched table wants on each searched column: one on
  // the compared expression for the searches, one on the column for the order.
  for (const char* c : {"DM0000", "MC0000", "PYSM00", "WBSM00"}) {
    db.exec(QString("create index T_BENCH_ITEM_L%1 on T_BENCH_ITEM (%2)").arg(c, his::LookupIndexExpression(c)));
    db.exec(QString("create index T_BENCH_ITEM_%1 on T_BENCH_ITEM (%1)").arg(c));
  }
  // The fixed seed makes the rows repeatable from run to run with the same standard library, so
  // figures can be compared.
  std::mt19937 rng(20261214);
  // Both ends are included: names have 3 to 6 syllables, and pick stops at the last index of the
  // table.
  std::uniform_int_distribution<int> len(3, 6), pick(0, int(std::size(kSyllables)) - 1), flag(0, 19);
  const int batch = 500;
  for (int start = 0; start < kRows; start += batch) {
    QString sql = "insert into T_BENCH_ITEM (DM0000, MC0000, PYSM00, WBSM00, FLAG00) values ";
    his::Binds binds;
    for (int i = 0; i < batch; ++i) {
      const int n = start + i;
      QString name, py, wb;
      // The length is drawn once, in the loop's start; name, pinyin and wubi grow together, so
      // each holds one entry per syllable.
      for (int k = len(rng); k > 0; --k) {
        const Syllable& s = kSyllables[pick(rng)];
        name += QString::fromUtf8(s.han);
        py += QLatin1Char(s.py);
        wb += QLatin1Char(s.wb);
      }
      // Numbers the placeholders within the batch: five per row, 2,500 per statement. A larger
      // batch raises that count, which the databases limit.
      const QString p = QString::number(i);
      sql += QString(i ? "," : "") + "(:c" + p + ", :n" + p + ", :p" + p + ", :w" + p + ", :f" + p + ")";
      // Pads to six digits: row 123 becomes "Y000123". The prefix "Y0123" thus fits the 100 codes
      // from Y012300 to Y012399.
      binds.push_back({":c" + p, QString("Y%1").arg(n, 6, 10, QLatin1Char('0'))});
      binds.push_back({":n" + p, name});
      binds.push_back({":p" + p, py});
      binds.push_back({":w" + p, wb});
      // One draw in twenty is 0, so about 5% of the rows fail the option's FLAG00 = '1' filter.
      binds.push_back({":f" + p, flag(rng) ? "1" : "0"});
    }
    db.exec(sql, binds);
  }
  db.commit();
}

Database* sqliteDb() { return his::bench::SharedBenchDb(Engine::SQLite, "his_lookup_bench", fill); }

Database* pgDb() {
  return his::bench::SharedBenchDb(Engine::PostgreSQL, "his_lookup_bench", [](Database& db) {
    fill(db);
    // Gives the planner statistics on the freshly loaded table; it has to come after the rows.
    db.exec("analyze T_BENCH_ITEM");
  });
}

his::TQueryOption itemOption() {
  his::TQueryOption o;
  o.TableName = "T_BENCH_ITEM";
  // Must agree with FieldList, which holds four strings for each of the four columns, and with the
  // four cells runSearch reads per row.
  o.FieldNumber = 4;
  o.FieldList = QStringList{"DM0000", "代码", "80", "是", "MC0000", "名称", "160", "是",
                            "PYSM00", "拼音", "60", "是", "WBSM00", "五笔", "60", "是"};
  o.InputFieldBM = "DM0000";
  o.InputFieldMC = "MC0000";
  o.InputFieldPYM = "PYSM00";
  o.InputFieldWBM = "WBSM00";
  o.FilterStr = "FLAG00 = :flag";
  o.FilterBinds = {{":flag", "1"}};
  o.RecordNumber = 30;
  return o;
}

struct Search {
  const char* label;
  his::TSRMValue field;
  his::TPPFXValue mode;
  const char* text;
};
// The pinyin texts are in lower case while fill() stores capitals, so their hits depend on a
// comparison that ignores case.
const Search kSearches[] = {
    {"pinyin_prefix_pt", his::svPYM, his::pvXHPP, "pt"},
    {"pinyin_prefix_rare_qqq", his::svPYM, his::pvXHPP, "qqqq"},
    {"pinyin_contains_zs", his::svPYM, his::pvQHPP, "zs"},
    {"pinyin_fuzzy_pty", his::svPYM, his::pvWQPP, "pty"},
    {"name_contains_putao", his::svMC, his::pvQHPP, "葡萄"},
    {"code_prefix_Y0123", his::svBM, his::pvXHPP, "Y0123"},
    {"name_digits_0999", his::svMC, his::pvXHPP, "0999"},
    {"all_prefix_ab", his::svALL, his::pvXHPP, "ab"},
    {"empty_text", his::svPYM, his::pvXHPP, ""},
};

// Opens the database before the loop, so a first-time fill isn't timed. Building the statement is
// inside it, as each keystroke has to do that too.
void runSearch(benchmark::State& state, Database* (*open)(), const Search& s) {
  Database* db = open();
  if (!db) {
    state.SkipWithError("HIS_TEST_PG names no PostgreSQL server");
    return;
  }
  const his::TQueryOption o = itemOption();
  int rows = 0;
  for (auto _ : state) {
    const his::LookupSql q = his::BuildLookupSql(o, s.field, s.mode, "", "", QString::fromUtf8(s.text), true);
    QSqlQuery r = db->select(q.sql, q.binds);
    // Reset in each pass, so the counter shows the rows of one search and not their sum.
    rows = 0;
    while (r.next()) {
      for (int c = 0; c < 4; ++c) benchmark::DoNotOptimize(r.value(c).toString());
      ++rows;
    }
    r.finish();
  }
  state.counters["rows"] = rows;
}

void registerAll() {
  for (const Search& s : kSearches) {
    // The lambda keeps its own copy of the search, as it runs after this loop has ended. No pass
    // count is set, so the library chooses one.
    benchmark::RegisterBenchmark((std::string("lookup/sqlite/") + s.label).c_str(),
                                 [s](benchmark::State& st) { runSearch(st, &sqliteDb, s); })
        ->Unit(benchmark::kMillisecond);
    if (!his::bench::PgServer().isEmpty())
      benchmark::RegisterBenchmark((std::string("lookup/postgresql/") + s.label).c_str(),
                                   [s](benchmark::State& st) { runSearch(st, &pgDb, s); })
          ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Has to outlive the benchmarks, so it is made first and destroyed after RunBenchmarks returns.
  his::bench::BenchProcess process(argc, argv);
  return his::bench::RunBenchmarks(argc, argv, registerAll);
}
