// The regional scheme's upload list and send on the scaled demo, each
// against its floor in the same run: the unsent list of every ward against a
// hand-written select of its rows and sums, and the send of a big stay's
// unsent charges (20,000 lines) until request.txt is written against one
// select of those lines. Each should stay under twice its floor. The big
// stay is made insured for the run and put back afterwards; every send is
// rolled back (the wait answers Cancel at once). SQLite always, PostgreSQL
// as well when HIS_TEST_PG names a server; HIS_BENCH_SCALE picks the scale.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <tuple>
#include <vector>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "insurance/yb_exchange_service.h"
#include "settlement/yb_charge_list_service.h"

namespace {

using his::Database;
using his::Engine;
namespace st = his::settlement;
namespace ins = his::insurance;

QString Today() { return QDate::currentDate().toString("yyyyMMdd"); }

// ---- the unsent list ----

int handWrittenUnsent(Database& db) {
  QSqlQuery q = db.select(
      "select A.ZYID00, A.ZYH000, A.XM0000, B.BMMC00, sum(c.HJJE00) from ZY_BRXXB0 A"
      " join BM_BMBM00 B on B.BMBH00 = A.DQBQ00 join IC_YBBRLB D on D.FBBH00 = A.FBBH00 and D.YBLB00 = A.YBLB00"
      " join ZY_BRFY00 c on c.ZYID00 = A.ZYID00 where A.CYRQ00 is null and A.FBBH00 = 3 and c.CZRQ00 >= A.RYRQ00"
      " and c.CZRQ00 <= :lvCUT and c.JZDH00 = 0 and c.YBFSDH = '0' group by A.ZYID00, A.ZYH000, A.XM0000, B.BMMC00",
      {{":lvCUT", Today()}});
  int n = 0;
  while (q.next()) ++n;
  return n;
}

int unsentList(Database& db) {
  st::UploadListFilter f;
  f.ward = st::kAllWards;
  f.cutoff = Today();
  return int(st::LoadUnsentStays(db, f).size());
}

void runList(benchmark::State& state, Engine engine, bool desk) {
  Database* db = his::bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  // Every stay in hospital insured for the run, as each was afterwards.
  std::vector<std::tuple<qint64, QVariant, QVariant>> was;
  {
    QSqlQuery q = db->select("select ZYID00, FBBH00, YBLB00 from ZY_BRXXB0 where CYRQ00 is null and FBBH00 <> 3");
    while (q.next()) was.emplace_back(q.value(0).toLongLong(), q.value(1), q.value(2));
  }
  const QString category = db->scalar("select YBLB00 from IC_YBBRLB where FBBH00 = 3 order by YBLB00 limit 1").toString();
  db->exec("update ZY_BRXXB0 set FBBH00 = 3, YBLB00 = :lb where CYRQ00 is null and FBBH00 <> 3", {{":lb", category}});
  db->commit();
  const int rows = handWrittenUnsent(*db);
  if (rows == 0 || unsentList(*db) != rows) {
    state.SkipWithError("the list and the floor read other stays");
  } else {
    for (auto _ : state) benchmark::DoNotOptimize(desk ? unsentList(*db) : handWrittenUnsent(*db));
    state.counters["stays"] = rows;
  }
  for (const auto& [stay, fee, category0] : was)
    db->exec("update ZY_BRXXB0 set FBBH00 = :f, YBLB00 = :l where ZYID00 = :z", {{":f", fee}, {":l", category0}, {":z", stay}});
  db->commit();
}

// ---- the send of a big stay ----

struct BigStay {
  qint64 stay = 0, patient = 0;
  int lines = 0;
};

BigStay bigStay(Database& db) {
  static std::map<int, BigStay> found;
  const int key = static_cast<int>(db.engine());
  if (auto it = found.find(key); it != found.end()) return it->second;
  BigStay s;
  QSqlQuery q = db.select(
      "select ZYID00, count(*) from ZY_FYMX00 where ZYID00 >= 2000000 and JZDH00 = 0 group by ZYID00 "
      "order by count(*) desc limit 1");
  if (q.next()) {
    s.stay = q.value(0).toLongLong();
    s.lines = q.value(1).toInt();
  }
  q.finish();
  s.patient = db.scalar("select BRID00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toLongLong();
  found[key] = s;
  return s;
}

int floorSelect(Database& db, qint64 stay) {
  QSqlQuery q = db.select("select * from ZY_FYMX00 where ZYID00 = :z and JZDH00 = 0", {{":z", stay}});
  int n = 0;
  while (q.next()) ++n;
  return n;
}

void runSend(benchmark::State& state, Engine engine, bool desk) {
  Database* db = his::bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const BigStay s = bigStay(*db);
  // The stay insured for the run, as it was afterwards.
  QSqlQuery was = db->select("select a.FBBH00, a.YBLB00, a.YBKH00, a.YBID00, b.FBBH00, b.YBLB00, b.YBZYH0"
                             " from BM_BRXXB0 a, ZY_BRXXB0 b where a.BRID00 = b.BRID00 and b.ZYID00 = :z",
                             {{":z", s.stay}});
  if (!was.next()) {
    state.SkipWithError("no big stay");
    return;
  }
  const QVariantList before{was.value(0), was.value(1), was.value(2), was.value(3), was.value(4), was.value(5),
                            was.value(6)};
  was.finish();
  const QString category = db->scalar("select YBLB00 from IC_YBBRLB where FBBH00 = 3 order by YBLB00 limit 1").toString();
  db->exec("update BM_BRXXB0 set FBBH00 = 3, YBLB00 = :lb, YBKH00 = 'K-BENCH', YBID00 = 'I-BENCH' where BRID00 = :b",
           {{":lb", category}, {":b", s.patient}});
  db->exec("update ZY_BRXXB0 set FBBH00 = 3, YBLB00 = :lb, YBZYH0 = 'YB-BENCH' where ZYID00 = :z",
           {{":lb", category}, {":z", s.stay}});
  db->commit();
  QTemporaryDir dir;
  ins::YBExchangeSettings settings;
  settings.ybDir = dir.path() + "/yb";
  settings.nhDir = dir.path() + "/nh";
  QDir().mkpath(settings.ybDir);
  QDir().mkpath(settings.nhDir);
  settings.programDir = dir.path();
  ins::YBExchangeValues values;
  ins::YBExchangeAsker asker;
  asker.notice = [](const QString&, const QString&) {};
  ins::YBExchangeService exchange(*db, settings, values, asker);
  st::ChargeListParams params;
  params.FQDFSSFTCZD = "N";
  st::ChargeListHooks hooks;
  hooks.ask = [](const QString&, const QString&) { return false; };
  hooks.wait = [](ins::YBWaitFailure*) { return ins::YBWaitResult::Cancel; };
  hooks.log = [](const QString&) {};
  st::ChargeListSend send(*db, exchange, settings, values, params, hooks);
  const st::ChargeListStay stay{s.stay, s.patient, "YB-BENCH", "BENCH", "01", "20000101", Today()};
  send.SendChargeList(stay);
  QFile request(settings.ybDir + "/request.txt");
  const bool whole = request.open(QIODevice::ReadOnly) && request.readAll().count('\n') > s.lines;
  if (!whole || floorSelect(*db, s.stay) != s.lines) {
    state.SkipWithError("the send wrote no request of the stay's lines");
  } else {
    for (auto _ : state) {
      if (desk) benchmark::DoNotOptimize(send.SendChargeList(stay));
      else benchmark::DoNotOptimize(floorSelect(*db, s.stay));
    }
    state.counters["lines"] = s.lines;
  }
  db->rollback();
  db->exec("update BM_BRXXB0 set FBBH00 = :f, YBLB00 = :l, YBKH00 = :k, YBID00 = :i where BRID00 = :b",
           {{":f", before[0]}, {":l", before[1]}, {":k", before[2]}, {":i", before[3]}, {":b", s.patient}});
  db->exec("update ZY_BRXXB0 set FBBH00 = :f, YBLB00 = :l, YBZYH0 = :y where ZYID00 = :z",
           {{":f", before[4]}, {":l", before[5]}, {":y", before[6]}, {":z", s.stay}});
  db->commit();
}

void registerAll() {
  his::bench::RegisterFloorAndDeskOnEngines("unsent_list", "hand_written_select", "load_unsent_stays", runList);
  his::bench::RegisterFloorAndDeskOnEngines("charge_list_send", "floor_select", "send_until_request", runSend);
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
