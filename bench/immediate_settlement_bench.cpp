// A charge settled at once on the demo hospital at scale, against its floor
// in the same run (it should stay under twice the floor): saving a 50-line
// charge of no account (category 0, self-paid) through charge entry's save -
// the line procedures, the document, the settlement and its cash payment, the
// detail by invoice item and the invoice paper in one transaction - against
// writing the same document, lines, settlement, payment, detail and paper
// with plain SQL in one transaction.
// SQLite always; PostgreSQL as well when HIS_TEST_PG names a server.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "bench/charge_bench_support.h"
#include "bench/scaled_demo.h"
#include "charges/charge_entry_service.h"
#include "core/db/database.h"

namespace {

using his::Database;
using his::Engine;
using his::Money;

constexpr int kDocumentLines = 50;

// The full year is kept between runs; smaller scales load afresh.
Database* demoDb(Engine engine) {
  return his::bench::BenchScale() >= 1 ? his::bench::KeptScaledDemoDb(engine)
                                       : his::bench::ScaledDemoDb(engine, "his_charge_bench");
}
Database* sqliteDb() { return demoDb(Engine::SQLite); }
Database* pgDb() { return demoDb(Engine::PostgreSQL); }

struct Stay {
  qint64 stay = 0, patient = 0;
  QString inpatientNo, name;
};

Stay pickStay(Database& db) {
  Stay s;
  QSqlQuery q = db.select("select ZYID00, BRID00, ZYH000, XM0000 from ZY_BRXXB0 where CYRQ00 is null and BRZT00 = '2' "
                          "and ZYID00 >= 2000000 order by ZYID00 limit 1");
  if (!q.next()) return s;
  s.stay = q.value(0).toLongLong();
  s.patient = q.value(1).toLongLong();
  s.inpatientNo = q.value(2).toString().trimmed();
  s.name = q.value(3).toString().trimmed();
  return s;
}

using Item = his::bench::ChargeItem;
std::vector<Item> someItems(Database& db) { return his::bench::SomeChargeItems(db, kDocumentLines); }

// The papers are numbered as typed: the bench's cashier holds no stock range
// long enough for every round.
void TypedPaperNumbers(Database& db) {
  db.exec("delete from XT_XTCS00 where NAME00 = 'ZY_PJHSC0'");
  db.exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('ZY_PJHSC0', '0')");
  db.commit();
}

void settleAtOnce(benchmark::State& state, Database* (*open)()) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  TypedPaperNumbers(*db);
  const Stay s = pickStay(*db);
  his::charges::SaveRequest req = his::bench::CashierSaveRequest(
      s.stay, s.patient, s.inpatientNo, s.name, QStringLiteral("无账户"), his::bench::TwoOfEach(someItems(*db)));
  int round = 0;
  for (auto _ : state) {
    req.invoiceText = QStringLiteral("S%1").arg(++round, 7, 10, QLatin1Char('0'));
    const his::charges::SaveResult r = his::charges::SaveCharges(*db, req);
    if (r.status != his::charges::SaveStatus::Saved || !r.settled) {
      state.SkipWithError(("save refused: " + r.message + " " + r.detail).toStdString().c_str());
      return;
    }
  }
}

// The same rows as plain statements in one transaction, numbers from the
// same sequences.
void plainSettlement(benchmark::State& state, Database* (*open)()) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  const Stay s = pickStay(*db);
  const std::vector<Item> items = someItems(*db);
  int round = 0;
  for (auto _ : state) {
    const qint64 document = db->nextVal("SQ_ZY_BRJFB0_DJH000");
    const qint64 settlement = db->nextVal("SQ_ZY_JZB000_JZDH00");
    const qint64 payment = db->nextVal("SQ_ZY_BRJFB0_DJH000");
    const qint64 paper = db->nextVal("SQ_ZY_PJSYQK_PJH000");
    const Money total =
        his::bench::InsertTwoOfEachLines(*db, document, settlement, s.stay, s.patient, s.inpatientNo, items);
    db->exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, JZDH00, YBDJH0, HJJE00, "
             "ZFJE00, JZJE00, GFJE00, CZY000, CZYXM0, CZYKS0, CZRQ00, CZSJ00) values (:d, :zy, :br, :zyh, :n, 0, 1, :jz, "
             "'0', :t, :t, 0, 0, 1001, '王收费', 101, '20261214', '10:00:00')",
             {{":d", document}, {":zy", s.stay}, {":br", s.patient}, {":zyh", s.inpatientNo}, {":n", s.name},
              {":jz", settlement}, {":t", total.toVariant()}});
    db->exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, ZFJE00, HJJE00, BRZJE0, "
             "PJH000, JZRQ00, JZSJ00, JZY000, JZYXM0, XJDJH0, QSDJH0, ZZDJH0, XJFKJE) values (:jz, :zy, :br, :zyh, :n, 0, 1, "
             ":t, :t, :t, :p, '20261214', '10:00:00', 1001, '王收费', :pay, :d, :d, :t)",
             {{":jz", settlement}, {":zy", s.stay}, {":br", s.patient}, {":zyh", s.inpatientNo}, {":n", s.name},
              {":t", total.toVariant()}, {":p", paper}, {":pay", payment}, {":d", document}});
    db->exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, "
             "JFBZ00, JFCZY0, CZYXM0, JKBID0, JZDH00, CZRQ00, CZSJ00) values (:pay, :br, :zy, 0, :p, '20261214', "
             "'10:00:00', 1, '现金', :t, '0', 1001, '王收费', 0, :jz, '20261214', '10:00:00')",
             {{":pay", payment}, {":br", s.patient}, {":zy", s.stay}, {":p", paper}, {":t", total.toVariant()},
              {":jz", settlement}});
    db->exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFJE00, ZFBL00, SFYLXM) "
             "select :jz, COALESCE(P.BH0000, '99'), max(P.XMMC00), sum(M.HJJE00), sum(M.ZFJE00), 1, 'Y' "
             "from ZY_FYMX00 M left join BM_YYSFXM A on A.SFXMID = M.XMBH00 left join BM_FPXM00 P on P.FPXMID = A.ZYFPID "
             "where M.JZDH00 = :jz2 group by COALESCE(P.BH0000, '99')",
             {{":jz", settlement}, {":jz2", settlement}});
    db->exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, CZY000, BRID00, ZYID00, ZYH000, XM0000, JZDH00, "
             "JFLBID, ZFFS00, XJJE00, DYRQ00, DYSJ00) values (:p, 3, :x, '0', 1001, :br, :zy, :zyh, :n, :jz, 0, 1, :t, "
             "'20261214', '10:00:00')",
             {{":p", paper}, {":x", QStringLiteral("P%1").arg(++round, 7, 10, QLatin1Char('0'))}, {":br", s.patient},
              {":zy", s.stay}, {":zyh", s.inpatientNo}, {":n", s.name}, {":jz", settlement}, {":t", total.toVariant()}});
    db->commit();
  }
}

void registerAll() {
  for (auto [engine, open] : {std::pair<const char*, Database* (*)()>{"sqlite", sqliteDb}, {"pg", pgDb}}) {
    const std::string e = engine;
    auto add = [](const std::string& name, std::function<void(benchmark::State&)> f) {
      benchmark::RegisterBenchmark(name.c_str(), f)->Unit(benchmark::kMillisecond);
    };
    add("settle_at_once/" + e + "/save50/floor_plain_sql", [open](benchmark::State& st) { plainSettlement(st, open); });
    add("settle_at_once/" + e + "/save50/save_charges", [open](benchmark::State& st) { settleAtOnce(st, open); });
  }
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
