// The deposit reports' demo: today's deposits of the income reports' demo
// stays, taken by a second cashier, 周收费 (1009), so that the first
// cashier's day and hand-in stay his own: cash, a transfer, a bank card and
// a cheque, a refund, and a voided receipt with its counter-row, in both
// wards and the east branch's ward, each receipt printed; and the hand-in
// times of the two days before.
#include <QDate>
#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/deposits/deposit_procs.h"
#include "schema/schema.h"

namespace his::schema {

namespace {

constexpr int kSecondCashier = 1009;

// The next serial of the second cashier's book of the kind (8 deposits, 4 refunds).
QString nextSerial(Database& db, int kind) {
  return db.scalar("select PJDQH0 from BM_PJLYQK where PJLXBM = :k and PJSYR0 = :c and SYBZ00 = 'Y'",
                   {{":k", kind}, {":c", kSecondCashier}})
      .toString()
      .trimmed();
}

// A deposit (or, negative, a refund) as the desk posts it; the payment's document.
qint64 post(Database& db, qint64 patient, const char* method, qint64 cents, const char* number = "") {
  const bool refund = cents < 0;
  const bool cash = QString::fromUtf8(method) == QStringLiteral("现金");
  const Money amount = Money::fromCents(cents);
  StoredProc sp(db, "SP_ZY_BRZHXX");
  sp.set("AD_BRID00", patient).set("AD_CZY000", kSecondCashier).set("AS_CZYXM0", QStringLiteral("周收费"));
  sp.set("AS_JFLBMC", QStringLiteral("住院预交金")).set("AD_XJYE00", (cash ? amount : Money()).toVariant());
  sp.set("AD_ZZYE00", (cash ? Money() : amount).toVariant()).set("AD_BJJE00", 0).set("AD_TYJE00", 0).set("AD_YXQFJE", 0);
  sp.set("AS_ZFFSMC", QString::fromUtf8(method)).set("AS_ZPH000", QString::fromLatin1(number)).set("AS_ZPKHYH", QString());
  sp.set("AS_ZPDWMC", QString()).set("AS_YJJXH0", nextSerial(db, refund ? 4 : 8)).set("AS_PJLX00", "0");
  sp.set("AS_CZBZ00", refund ? "1" : "0").set("AD_JZDH00", 0).set("as_commit", "N").set("AD_PJH000", 0);
  sp.exec();
  if (!sp.succeeded()) throw DbError(sp.userMessage() + QLatin1Char(' ') + sp.systemMessage(), QStringLiteral("deposit demo"));
  const qint64 paper = sp.get("AD_PJH000").toLongLong();
  // Printed at the desk, as the receipt print marks it.
  db.exec("update ZY_PJSYQK set SFDY00 = 'Y', DYRQ00 = SERVER_DATE(), DYSJ00 = SERVER_TIME() where PJH000 = :p",
          {{":p", paper}});
  return db.scalar("select DJH000 from ZY_BRJFB0 where PJH000 = :p", {{":p", paper}}).toLongLong();
}

}  // namespace

void seedDepositReportsDemo(Database& db) {
  if (db.scalar("select count(*) from BM_YGBM00 where YGBH00 = :c", {{":c", kSecondCashier}}).toInt() > 0) return;
  // A digest no password gives: the login refuses every password until one is set.
  db.exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, BMBH00, CZBZ00, YHKL00, DLMM00, PYSM00, WBSM00, YGXZ00)"
          " values (:c, '1009', '周收费', '周收费', 101, '1', '!', '', 'ZSF', 'MNX', '3')",
          {{":c", kSecondCashier}});
  // Books of deposit and refund receipts of their own.
  db.exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000, FSJKBZ)"
          " values (9008, 8, :c, ' ', '0020001', '0021000', '0020001', 'Y', SERVER_DATE(), 0, '0')",
          {{":c", kSecondCashier}});
  db.exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000, FSJKBZ)"
          " values (9004, 4, :c, ' ', '0020001', '0020100', '0020001', 'Y', SERVER_DATE(), 0, '0')",
          {{":c", kSecondCashier}});
  post(db, 90601, "现金", 200000);
  post(db, 90601, "转账", 100000, "ZZ0601");
  post(db, 90602, "银行卡", 150000);
  post(db, 90602, "支票", 20000, "ZP0602");
  post(db, 90605, "现金", 80000);
  post(db, 90605, "现金", -30000);
  post(db, 90606, "现金", 60000);
  // The inpatient hand-in times of the two days before: the ward balances
  // run from one day's hand-in to another's.
  for (int days : {2, 1})
    db.exec("insert into ZY_MRJKSJ (JKRQ00, JKSJ00) values (:d, '17:30:00')",
            {{":d", QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyyMMdd"))}});
  const qint64 wrong = post(db, 90604, "现金", 50000);
  const QString refused = procedures::VoidDepositRow(db, wrong, {QStringLiteral("收错病人"), QStringLiteral("财务科"), QString()});
  if (!refused.isEmpty()) throw DbError(refused, QStringLiteral("deposit demo"));
  db.commit();
}

}  // namespace his::schema
