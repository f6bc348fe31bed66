// The regional scheme's upload of a big insured stay's unsent charges before
// its settlement (20,000 lines), from the start of SendRQDBeforeJS until
// request.txt is written, against its floor in the same run: one select
// reading those lines. The upload should stay under twice the floor. The
// stay is made insured and regional for the run; every iteration's work is
// rolled back (the wait answers Cancel at once), so the kept demo is left as
// it was. SQLite always, PostgreSQL as well when HIS_TEST_PG names a server;
// HIS_BENCH_SCALE picks the demo's scale (the big stays carry 20,000 lines at
// every scale). The connection keeps the catalogue items it has read while
// the catalogue is unchanged; send_rqd_after_catalogue_change times the
// upload that must read them again.
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>

#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "insurance/yb_exchange_service.h"
#include "settlement/yb_daily_upload.h"
#include "settlement/yb_settle_request.h"

namespace {

using his::Database;
using his::Engine;
using his::Money;
namespace st = his::settlement;
namespace ins = his::insurance;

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

// How each timed step runs: the floor's select, the upload, or the upload
// with the catalogue changed just before it (the items the connection keeps
// are then read from the server again, as a workstation's first upload
// after a change of prices has them).
enum class Step { Floor, Upload, UploadAfterCatalogueChange };

void runStep(benchmark::State& state, Engine engine, Step step) {
  const bool upload = step != Step::Floor;
  Database* db = his::bench::KeptDemoOrSkip(state, engine);
  if (!db) return;
  const BigStay s = bigStay(*db);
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
  st::YBSettleRequestParams params;
  st::YBSettleRequestUi ui;
  ui.errorBox = [](const QString&) {};
  ui.notice = [](const QString&) {};
  ui.dialog = [](const QString&, const QString&, const QString&) {};
  st::YBSettleRequestStay request;
  request.ZYID00 = s.stay;
  request.BRID00 = s.patient;
  request.YBZYH0 = "YB-BENCH";
  request.YBKH00 = "K-BENCH";
  request.YBID00 = "I-BENCH";
  request.inpatientNo = db->scalar("select ZYH000 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString();
  st::YBSettleRequestContext ctx;
  ctx.YBDiagCode = "J18.900";
  st::YBSettleRequestState req;
  st::SettleSessionValues session;
  bool written = false;
  st::RQDUploadHooks hooks;
  hooks.writeRequest = [&] {
    st::YBSettleRequestWriter w(*db, exchange, settings, params, ui);
    req.RequestCount = 0;
    written = w.WriteYBSettleRequest("1", "0", request, ctx, req);
    return written;
  };
  hooks.wait = [](ins::YBWaitFailure*) { return ins::YBWaitResult::Cancel; };
  hooks.askYesNo = [](const QString&, const QString&) { return false; };
  hooks.box = [](const QString&, const QString&) {};
  hooks.dialog = [](const QString&, const QString&, const QString&) {};
  st::RQDUploadForm form;
  form.BRID00 = s.patient;
  form.ZYID00 = s.stay;
  form.JSMode = "出院结算";
  form.YBKH00 = request.YBKH00;
  form.FBBH00 = "3";
  auto once = [&] {
    st::RQDUploadStep step(*db, values, session, req, hooks, 1001);
    return step.SendRQDBeforeJS(true, "0", form, nullptr);
  };
  // The upload must have written the request with every line before it is timed.
  once();
  QFile file(settings.ybDir + "/request.txt");
  const qsizetype sentLines = file.open(QIODevice::ReadOnly) ? file.readAll().count("\r\n") : 0;
  file.close();
  if (!written || sentLines < s.lines) {
    state.SkipWithError("the upload wrote no request of the stay's lines");
    return;
  }
  if (floorSelect(*db, s.stay) != s.lines) {
    state.SkipWithError("the floor read another number of lines");
    return;
  }
  for (auto _ : state) {
    // A statement on the catalogue, even one changing no row, gives it a
    // new version. Committed before the upload, as another workstation's
    // change would be: the upload's own transaction has written nothing
    // when it starts. The demo's rows stay as they were.
    if (step == Step::UploadAfterCatalogueChange) {
      db->exec("update BM_YYSFXM set SFXMID = SFXMID where 1 = 0");
      db->commit();
    }
    if (upload) benchmark::DoNotOptimize(once());
    else benchmark::DoNotOptimize(floorSelect(*db, s.stay));
  }
  db->rollback();
  state.counters["lines"] = s.lines;
}

void run(benchmark::State& state, Engine engine, bool upload) {
  runStep(state, engine, upload ? Step::Upload : Step::Floor);
}

void registerAll() {
  his::bench::RegisterFloorAndDeskOnEngines("rqd_upload", "floor_select", "send_rqd_before_js", run);
  // SQLite joins the catalogue in the lines' select and keeps nothing.
  benchmark::RegisterBenchmark("rqd_upload/pg/send_rqd_after_catalogue_change", [](benchmark::State& st) {
    runStep(st, Engine::PostgreSQL, Step::UploadAfterCatalogueChange);
  })->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
