// The deposit desk on the demo hospital at scale: finding a stay in hospital
// by its inpatient number and posting one cash deposit on it, as the desk
// does it (the stay, the patient, the account with its usable amount, the
// receipt number the stock offers, the posting through its procedure in one
// transaction, the balance and receipt read back for printing), against the
// same reads and writes as plain SQL in the same run. The desk should stay
// under twice the plain SQL. SQLite always; PostgreSQL as well when
// HIS_TEST_PG names a server.
#include <QCoreApplication>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

#include "bench/scaled_demo.h"
#include "cashier/receipt_number_service.h"
#include "core/db/database.h"
#include "deposits/account_service.h"
#include "deposits/deposit_desk_service.h"
#include "schema/schema.h"

namespace {

using his::Database;
using his::Engine;
using his::Money;

constexpr int kCashier = 1001;

void prepare(Database& db) {
  // Receipts for as many postings as the benchmark makes.
  db.exec("update BM_PJLYQK set PJZZH0 = '9999999' where PJLXBM = 8 and PJSYR0 = :op", {{":op", kCashier}});
}

Database* sqliteDb() { return his::bench::ScaledDemoDb(Engine::SQLite, "his_deposit_bench", prepare); }
Database* pgDb() { return his::bench::ScaledDemoDb(Engine::PostgreSQL, "his_deposit_bench", prepare); }

// An ordinary stay still in hospital: not one of the big ones.
QString stayNo(Database& db) {
  return db.scalar("select ZYH000 from ZY_BRXXB0 where CYRQ00 is null and BRZT00 = '2' and ZYID00 >= 2000000 order by ZYID00 "
                    "limit 1")
      .toString()
      .trimmed();
}

void desk(benchmark::State& state, Database* (*open)()) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  const QString number = stayNo(*db);
  for (auto _ : state) {
    his::deposits::StaySearch s;
    s.stayNo = number;
    const his::deposits::FoundStay stay = his::deposits::FindStay(*db, s);
    const auto patient = his::deposits::LoadPatientRow(*db, stay.patientId, 0);
    const his::deposits::AccountView account = his::deposits::LoadAccount(*db, stay.patientId, false);
    his::deposits::DepositPosting p;
    p.patientId = stay.patientId;
    p.operatorId = kCashier;
    p.operatorName = QStringLiteral("王收费");
    p.category = QStringLiteral("住院预交金");
    p.method = QStringLiteral("现金");
    p.amount = Money::fromCents(10000);
    p.alarm = account.alarm;
    p.stop = account.stop;
    p.arrears = account.arrears;
    p.serial = his::cashier::GetCurrentPJH(*db, his::cashier::ReceiptKind::DepositReceipt, kCashier);
    p.operation = QStringLiteral("0");
    const his::deposits::PostingResult r = his::deposits::PostDeposit(*db, p);
    if (!r.ok) {
      state.SkipWithError(("posting refused: " + r.message).toStdString().c_str());
      return;
    }
    const his::deposits::AccountView after = his::deposits::LoadAccount(*db, stay.patientId, false);
    benchmark::DoNotOptimize(his::deposits::PaperSerial(*db, r.paperId));
    benchmark::DoNotOptimize(his::deposits::PaymentOfPaper(*db, r.paperId));
    benchmark::DoNotOptimize(patient);
    benchmark::DoNotOptimize(after.cash);
  }
}

void readAll(QSqlQuery q) {
  const int columns = q.record().count();
  while (q.next())
    for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(q.value(c));
}

// The same reads and writes as plain statements: the stay, the patient, the
// account and what its stay still owes, the stock's number; then, in one
// transaction, the account and stock rows locked, the stock moved on, the
// receipt paper, the payment and the new balances; then the balances, the
// serial and the payment read back.
void plain(benchmark::State& state, Database* (*open)()) {
  Database* db = his::bench::OpenOrSkip(state, open);
  if (!db) return;
  const QString number = stayNo(*db);
  const QString lock = db->engine() == Engine::PostgreSQL ? QStringLiteral(" for update") : QString();
  for (auto _ : state) {
    QSqlQuery s = db->select(
        "select a.BRID00, a.ZYID00, a.ZYH000, a.RYCWH0, a.RYRQ00, b.BMMC00 from ZY_BRXXB0 a "
        "left join BM_BMBM00 b on b.BMBH00 = a.DQBQ00 where a.CYRQ00 is null and a.ZYH000 = :n",
        {{":n", number}});
    s.next();
    const qint64 patient = s.value(0).toLongLong(), stay = s.value(1).toLongLong();
    s.finish();
    readAll(db->select("select BRXM00, BRXB00, BRCSRQ, MRN000, BRZJLX, BRZJBH, FBBH00 from BM_BRXXB0 where BRID00 = :b",
                       {{":b", patient}}));
    const QString account = "select SFDJ00, XJYE00, ZZYE00, BJJE00, TYJE00, YXQFJE, (select sum(ZFJE00) from ZY_FYMX00 "
                            "where ZYID00 = :z and JZDH00 = 0) from ZY_BRZHXX where BRID00 = :b and JFLBID = 2";
    readAll(db->select(account, {{":z", stay}, {":b", patient}}));
    const QString serial = db->scalar("select PJDQH0 from BM_PJLYQK where PJLXBM = 8 and PJSYR0 = :op and SYBZ00 = 'Y'",
                                      {{":op", kCashier}})
                               .toString();

    readAll(db->select("select XJYE00 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2" + lock, {{":b", patient}}));
    readAll(db->select("select PJLYID, PJDQH0 from BM_PJLYQK where PJLXBM = 8 and PJSYR0 = :op and SYBZ00 = 'Y'" + lock,
                       {{":op", kCashier}}));
    const QString next = QString::number(serial.toLongLong() + 1).rightJustified(serial.size(), QLatin1Char('0'));
    db->exec("update BM_PJLYQK set PJDQH0 = :n where PJLXBM = 8 and PJSYR0 = :op and SYBZ00 = 'Y'",
             {{":n", next}, {":op", kCashier}});
    const qint64 paper = db->nextVal("SQ_ZY_PJSYQK_PJH000");
    db->exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, CZY000, CZYXM0, DYRQ00, DYSJ00, BRID00, ZYID00, "
             "ZYH000, XM0000, JFLBID, XJJE00, SFDY00) values (:p, 8, :x, '0', :op, '王收费', '20261214', '10:00:00', "
             ":b, :z, :n, '病人', 2, 100, 'Y')",
             {{":p", paper}, {":x", serial}, {":op", kCashier}, {":b", patient}, {":z", stay}, {":n", number}});
    db->exec("update ZY_BRZHXX set XJYE00 = XJYE00 + 100, ZYE000 = ZYE000 + 100 where BRID00 = :b and JFLBID = 2",
             {{":b", patient}});
    const qint64 payment = db->nextVal("SQ_ZY_BRJFB0_DJH000");
    db->exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, "
             "JFBZ00, JFCZY0, CZYXM0, JKBID0, JZDH00) values (:d, :b, :z, 2, :p, '20261214', '10:00:00', 1, '现金', 100, "
             "'0', :op, '王收费', 0, 0)",
             {{":d", payment}, {":b", patient}, {":z", stay}, {":p", paper}, {":op", kCashier}});
    db->commit();

    readAll(db->select(account, {{":z", stay}, {":b", patient}}));
    benchmark::DoNotOptimize(db->scalar("select PJXH00 from ZY_PJSYQK where PJH000 = :p", {{":p", paper}}));
    benchmark::DoNotOptimize(db->scalar("select DJH000 from ZY_BRJFB0 where PJH000 = :p", {{":p", paper}}));
  }
}

void registerAll() {
  for (auto [engine, open] : {std::pair<const char*, Database* (*)()>{"sqlite", sqliteDb}, {"pg", pgDb}}) {
    benchmark::RegisterBenchmark((std::string("deposit/") + engine + "/plain_sql").c_str(),
                                 [open](benchmark::State& st) { plain(st, open); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("deposit/") + engine + "/find_and_post_cash").c_str(),
                                 [open](benchmark::State& st) { desk(st, open); })
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) { return his::bench::RunDeskBenchmarks(argc, argv, registerAll); }
