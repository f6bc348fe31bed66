// The rural scheme's data file of a big stay (20,000 charge lines) after its
// settlement, against its floor in the same run: reading the stay's
// vw_zy_rqdmx4 rows and writing their lines plainly (no checks, no code
// page). The file should stay under twice the floor. The stay is made a
// discharged patient of the scheme with every item mapped, inside work that
// is rolled back at the end, so the kept demo is left as it was. SQLite
// always, PostgreSQL as well when HIS_TEST_PG names a server;
// HIS_BENCH_SCALE picks the demo's scale (the big stays carry 20,000 lines at
// every scale).
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

#include "bench/scaled_demo.h"
#include "cashier/hzyl_data_file.h"
#include "core/db/database.h"

namespace {

using his::Database;
using his::Engine;
namespace ca = his::cashier;

constexpr int kSchemeFee = 7;  // the demo's fee category of the scheme's patients

struct BigStay {
  qint64 stay = 0, patient = 0, settlement = 0;
  int lines = 0;
};

BigStay bigStay(Database& db) {
  static std::map<int, BigStay> found;
  const int key = static_cast<int>(db.engine());
  if (auto it = found.find(key); it != found.end()) return it->second;
  BigStay s;
  // The first of the demo's own 20,000-line stays: a stay another benchmark
  // makes on the kept demo for its run is none of them.
  const int lines = int(his::bench::BenchScaleOptions().bigStayLines);
  s.stay = db.scalar("select ZYID00 from ZY_FYMX00 where ZYID00 >= 2000000 group by ZYID00 having count(*) = :n "
                     "order by ZYID00 limit 1",
                     {{":n", lines}})
               .toLongLong();
  if (s.stay != 0) s.lines = lines;
  s.patient = db.scalar("select BRID00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toLongLong();
  // Any settlement with its invoice paper gives the file's serial.
  s.settlement = db.scalar("select min(JZDH00) from ZY_JZB000 where PJH000 <> 0").toLongLong();
  found[key] = s;
  return s;
}

// The stay as a discharged patient of the scheme, each of its items mapped
// for the scheme's fee category; inside the caller's work.
void MakeSchemeStay(Database& db, const BigStay& s) {
  db.exec("update ZY_BRXXB0 set FBBH00 = :f, CYRQ00 = '20261201' where ZYID00 = :z", {{":f", kSchemeFee}, {":z", s.stay}});
  db.exec("update BM_BRXXB0 set FBBH00 = :f, BRGFZH = 'HZ-BENCH-01' where BRID00 = :b",
          {{":f", kSchemeFee}, {":b", s.patient}});
  db.exec("delete from BM_HZYLFP where BH0000 = 'B01'");
  db.exec("insert into BM_HZYLFP (BH0000, XMMC00) values ('B01', '西药费')");
  db.exec("delete from BM_YBSFDY where FBBH00 = :f", {{":f", kSchemeFee}});
  db.exec("insert into BM_YBSFDY (SFXMID, SFYP00, FBBH00, SFYBXM, YBZYFP, BZ0000) "
          "select distinct XMBH00, coalesce(SFYP00, 'N'), cast(:f as integer), 'Y', 'B01', 0.1 from ZY_FYMX00 "
          "where ZYID00 = :z",
          {{":f", kSchemeFee}, {":z", s.stay}});
}

// The floor: the view's rows read and written as lines, nothing checked.
qint64 writePlainly(Database& db, qint64 stay, const QString& path) {
  QSqlQuery l = db.select("select xmmc00, xmbh00, fpmc00, fpbh00, xmgg00, xmsl00, xmdw00, xmdj00, jmbl00, sfybxm, czrqsj "
                          "from vw_zy_rqdmx4 where zyid00 = :lvZYID00 order by czrqsj, mxid00",
                          {{":lvZYID00", stay}});
  QByteArray out;
  QStringList values;
  qint64 n = 0;
  while (l.next()) {
    values.clear();
    for (int i = 0; i < 11; ++i) values << l.value(i).toString();
    out += values.join(QLatin1Char(';')).toUtf8();
    out += "\r\n";
    ++n;
  }
  l.finish();
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(out) != out.size()) return -1;
  return n;
}

void run(benchmark::State& state, Engine engine, bool file) {
  Database* db = his::bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const BigStay s = bigStay(*db);
  if (s.lines < 20000 || s.settlement == 0) {
    state.SkipWithError("the demo has no big stay or no settlement with its paper");
    return;
  }
  QTemporaryDir dir;
  ca::HZYLSettings settings;
  settings.on = QStringLiteral("Y");
  settings.dataPath = dir.path();
  settings.feeCategory = QString::number(kSchemeFee);
  MakeSchemeStay(*db, s);
  const QString plain = dir.path() + "/plain.txt";
  const auto once = [&] {
    return ca::MakeHZYLDataFile(*db, settings, QString::number(s.patient), QString::number(s.stay),
                                QString::number(s.settlement));
  };
  // The file must hold every line before it is timed.
  const ca::HZYLFileResult written = once();
  if (written.kind != ca::HZYLFileResult::Written) {
    state.SkipWithError(("the data file was not written: " + written.message).toStdString().c_str());
    db->rollback();
    return;
  }
  QFile check(written.path);
  check.open(QIODevice::ReadOnly);
  if (check.readAll().count('\n') != s.lines + 1 || writePlainly(*db, s.stay, plain) != s.lines) {
    state.SkipWithError("the file or the floor holds another number of lines");
    db->rollback();
    return;
  }
  for (auto _ : state) {
    if (file) benchmark::DoNotOptimize(once());
    else benchmark::DoNotOptimize(writePlainly(*db, s.stay, plain));
  }
  db->rollback();
  state.counters["lines"] = s.lines;
}

void registerAll() { his::bench::RegisterFloorAndDeskOnEngines("hzyl_data_file", "read_and_write_plainly", "hzyl_data_file", run); }

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
