// A self-pay admission at the desk, end to end: a new patient registered and
// admitted with a cash deposit on the cashier's next receipt, the admission
// diagnosis and the automatic guarantee, one transaction - against the same
// rows written by plain statements in one transaction, in the same run. The
// admission should stay under three times the plain statements. On the demo
// hospital at scale (HIS_BENCH_SCALE, see bench/scaled_demo.h); SQLite always,
// PostgreSQL as well when HIS_TEST_PG names a server.
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "bench/bench_db.h"
#include "bench/scaled_demo.h"
#include "core/db/database.h"
#include "core/db/money.h"
#include "patients/admission_peers.h"
#include "patients/admission_service.h"
#include "schema/schema.h"
#include "testing/admission_data.h"

namespace {

using his::Database;
using his::Engine;
using his::Money;

// Used for widening the receipts and for binding the operator in PlainStatements; Admission takes
// its operator from DemoCashier() instead.
constexpr int kCashier = his::testing::kDemoCashier;

// Paper enough for every iteration of both variants.
void WidenDepositReceipts(Database& db) {
  // The three conditions here are the ones PlainStatements uses to find its receipt row, so the
  // range widened is the one it draws serials from.
  db.exec("update BM_PJLYQK set PJZZH0 = '9999999' where PJLXBM = 8 and PJSYR0 = :h and SYBZ00 = 'Y'",
          {{":h", kCashier}});
}

// Both variants ask for the same name and the same preparation, so they are measured on the same
// kind of data. A null result means the engine is not available, and each caller then skips.
Database* Db(Engine e) { return his::bench::ScaledDemoDb(e, "his_admission_bench", WidenDepositReceipts); }

// It has to outlive a single call: the library may run a benchmark function several times while it
// settles on an iteration count, and a local counter would start at 1 again and repeat numbers
// already stored.
int g_serial = 0;  // unique numbers across iterations and variants

// Times the service call, with the peers and the operator built once before the loop so their cost
// stays out of the figure.
void Admission(benchmark::State& state, Engine engine) {
  Database* db = Db(engine);
  if (!db) {
    state.SkipWithError("HIS_TEST_PG names no server");
    return;
  }
  his::insurance::YBExchangeSettings exchange;  // self-pay: never used
  const his::patients::AdmissionPeers peers = his::patients::MakeAdmissionPeers(*db, &exchange);
  const his::patients::Operator cashier = his::testing::DemoCashier();
  for (auto _ : state) {
    const int n = ++g_serial;
    // With n = 7 the numbers are BA7 and BZ7. PlainStatements uses the prefixes BP and BQ, so rows
    // of the two variants cannot collide on them.
    const his::testing::SelfPayAdmission s =
        his::testing::DemoSelfPayAdmission(QString("BA%1").arg(n), QString("BZ%1").arg(n));
    // The whole admission is this one call; the loop adds no commit of its own, unlike
    // PlainStatements.
    const his::patients::AdmissionOutcome out =
        his::patients::ExecBRSYDEAndRYDJ(*db, s.patient, s.admission, cashier, s.settings, peers);
    if (!out.ok) {
      // Static, so the characters handed to SkipWithError stay valid after the function returns.
      // The return is needed as well, because SkipWithError does not leave the loop by itself.
      static std::string why;
      why = (out.message + " " + out.detail).toStdString();
      state.SkipWithError(why.c_str());
      return;
    }
  }
}

// The rows the admission writes, each by one plain statement, bound values,
// ids from the sequences, one commit.
void PlainStatements(benchmark::State& state, Engine engine) {
  // The floor the admission is compared with. The order of statements matters: ids first, then the
  // patient, account and stay, then the receipt and the deposit that refers to it.
  Database* db = Db(engine);
  if (!db) {
    state.SkipWithError("HIS_TEST_PG names no server");
    return;
  }
  // 50000 cents is 500.00; the same amount goes on the receipt, the deposit and the account
  // balance.
  const Money amount = Money::fromCents(50000);
  for (auto _ : state) {
    const int n = ++g_serial;
    // Both ids are drawn before any insert because nearly every later row carries them.
    const qint64 patient = db->nextVal("SQ_BM_BRXXB0_BRID00");
    const qint64 stay = db->nextVal("SQ_ZY_BRXXB0_ZYID00");
    db->exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, BRCSRQ, FBBH00, BRZJLX, ZYZT00, SFYX00, CZY000,"
             " CZYXM0, CZRQ00) values (:b, :m, '压测', '男', '19800101', 1, '身份证', '1', 'Y', :op, '王收费', SERVER_DATE())",
             {{":b", patient}, {":m", QString("BP%1").arg(n)}, {":op", kCashier}});
    // The account starts at zero and must exist before the balance update below, which would
    // otherwise match no row and change nothing.
    db->exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, BJJE00, TYJE00, YXQFJE)"
             " values (:b, 2, '0', 0, 0, 0, 0, 0, 0)",
             {{":b", patient}});
    db->exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, CSRQ00, FBBH00, YBZYH0, RYRQ00,"
             " RYSJ00, RYCZY0, CZYXM0, RYZD00, RYZDMC, RYBQ00, RZKS00, RYCWH0, DQBQ00, DQKS00, BRRYCS, BRZT00)"
             " values (:z, :b, :zyh, :m, '压测', '男', '19800101', 1, '0', '20261214', '09:00:00', :op, '王收费', 'J18.9',"
             " '肺炎', 301, 201, 'N09', 301, 201, 1, '1')",
             {{":z", stay}, {":b", patient}, {":zyh", QString("BQ%1").arg(n)}, {":m", QString("BP%1").arg(n)},
              {":op", kCashier}});
    // The lock holds the receipt row until the commit, so a second session cannot read the same
    // serial in between. Trimming matters too, since the length of the serial sets the padding of
    // the next one.
    const QString serial = db->scalar("select PJDQH0 from BM_PJLYQK where PJLXBM = 8 and PJSYR0 = :h and SYBZ00 = 'Y'"
                                      " for update",
                                      {{":h", kCashier}})
                               .toString()
                               .trimmed();
    // The right-hand sides see the row as it was, so PJSCH0 receives the serial just used while
    // PJDQH0 moves on. A serial 0000123 becomes 124 and is padded back to 0000124; a number that
    // outgrows the width is not cut.
    db->exec("update BM_PJLYQK set PJSCH0 = PJDQH0, PJDQH0 = :next where PJLXBM = 8 and PJSYR0 = :h and SYBZ00 = 'Y'",
             {{":next", QString::number(serial.toLongLong() + 1).rightJustified(serial.size(), '0')}, {":h", kCashier}});
    // Kept in a variable because both the receipt and the deposit row store it.
    const qint64 paper = db->nextVal("SQ_ZY_PJSYQK_PJH000");
    db->exec("insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJXH00, CZY000, CZYXM0, DYRQ00, DYSJ00, JKDID0, SFDY00,"
             " PJZT00, BRID00, ZYID00, ZYH000, XM0000, XB0000, JFLBID, ZFFS00, XJJE00, ZZJE00)"
             " values (:p, 8, '预交金收据', :xh, :op, '王收费', SERVER_DATE(), SERVER_TIME(), 0, 'Y', '0', :b, :z, :zyh,"
             " '压测', '男', 2, 1, :je, 0)",
             {{":p", paper}, {":xh", serial}, {":op", kCashier}, {":b", patient}, {":z", stay},
              {":zyh", QString("BQ%1").arg(n)}, {":je", amount.toVariant()}});
    db->exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00,"
             " JFBZ00, JFCZY0, CZYXM0, JZDH00, CZRQ00, CZSJ00) values (:d, :b, :z, 2, :p, SERVER_DATE(), SERVER_TIME(),"
             " 1, '现金', :je, '0', :op, '王收费', 0, SERVER_DATE(), SERVER_TIME())",
             {{":d", db->nextVal("SQ_ZY_BRJFB0_DJH000")}, {":b", patient}, {":z", stay}, {":p", paper},
              {":je", amount.toVariant()}, {":op", kCashier}});
    // Adds to the balances instead of setting them: 0 + 500.00 in both columns for this new
    // account. The amount is bound under two names, one for each place.
    db->exec("update ZY_BRZHXX set XJYE00 = XJYE00 + :x, ZYE000 = ZYE000 + :x2 where BRID00 = :b and JFLBID = 2",
             {{":x", amount.toVariant()}, {":x2", amount.toVariant()}, {":b", patient}});
    db->exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00, ZDRQ00, ZDSJ00, SFYZ00, LRR000,"
             " YQBGBZ) values (:id, :b, :z, '2', 'J18.9', '肺炎', '20261214', '09:00:00', '0', :op, '2')",
             {{":id", db->nextVal("SQ_BQ_BRZDXX_ID0000")}, {":b", patient}, {":z", stay}, {":op", kCashier}});
    db->exec("insert into ZY_BRDB00 (DBID00, ZYID00, BRID00, YGBH00, JFLBID, DBJE00, SSLB00, DBYY00, SFYX00, DBJSRQ,"
             " DBJSSJ, CZY000, CZYXM0, CZRQ00, CZSJ00) values (:id, :z, :b, 0, 2, 200, '1', '入院自动担保信息', 'Y',"
             " '20271214', '23:59:59', :op, '王收费', SERVER_DATE(), SERVER_TIME())",
             {{":id", db->nextVal("SQ_ZY_BRDB00_DBID00")}, {":z", stay}, {":b", patient}, {":op", kCashier}});
    // One commit for each iteration puts its cost inside the timing and releases the receipt row;
    // without it the iterations would pile up in a single transaction.
    db->commit();
  }
}

// Each benchmark runs for at least two seconds, and the library chooses the iterations. The two
// variants of an engine stand next to each other so their figures can be read as a pair.
BENCHMARK_CAPTURE(Admission, SQLite, Engine::SQLite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(PlainStatements, SQLite, Engine::SQLite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(Admission, PostgreSQL, Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(PlainStatements, PostgreSQL, Engine::PostgreSQL)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// The macros above register their benchmarks during static initialization, before main starts.
int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, nullptr); }
