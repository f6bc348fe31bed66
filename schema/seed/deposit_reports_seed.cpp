// The deposit reports' demo: today's deposits of the income reports' demo
// stays, taken by a second cashier, 周收费 (1009), so that the first
// cashier's day and hand-in stay his own: cash, a transfer, a bank card and
// a cheque, a refund, and a voided receipt with its counter-row, in both
// wards and the east branch's ward, each receipt printed; and the hand-in
// times of the two days before. Two more patients of his: one whose deposit,
// paid at the first second of today's default period, a settlement took back
// today; one with two stays, the first settled and discharged today (its
// deposit paid at the last second of yesterday's period), the second's
// settlement taken back again, so that its deposit is the account's.
#include <QDate>
#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/deposits/deposit_procs.h"
#include "schema/procedures/settlement/settlement_procs.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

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

QString day(int offset) { return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyyMMdd")); }

// The payment's instant moved, as if it had been taken then.
void paidAt(Database& db, qint64 document, const QString& date, const char* time) {
  db.exec("update ZY_BRJFB0 set JFRQ00 = :d, JFSJ00 = :t, CZRQ00 = :d2, CZSJ00 = :t2 where DJH000 = :n",
          {{":d", date}, {":t", QString::fromLatin1(time)}, {":d2", date}, {":t2", QString::fromLatin1(time)},
           {":n", document}});
}

void fail(const StoredProc& p) {
  if (!p.succeeded()) throw DbError(p.userMessage() + QLatin1Char(' ') + p.systemMessage(), QStringLiteral("deposit demo"));
}

// The stay's open charges settled by the second cashier as the settling desk
// books a self-pay interim settlement, taking back the listed deposits.
qint64 settle(Database& db, const DemoStay& s, qint64 document, const Money& total, const QString& deposits) {
  StoredProc p(db, "SP_ZY_BRFY00_JS0000");
  p.set("AS_QSDJH0", document).set("AS_ZZDJH0", document).set("AS_YBDJH0", "0").set("AS_ZYH000", QString::fromLatin1(s.number));
  p.set("AD_ZYID00", s.stay).set("AD_BRID00", s.patient).set("AD_JFLBID", 2);
  p.set("AS_XM0000", QString::fromUtf8(s.name)).set("AS_XB0000", QString::fromUtf8(s.sex)).set("AD_BRFB00", 2);
  p.set("AD_BRZJE0", total.toVariant()).set("AD_JZJE00", 0).set("AD_GFJE00", 0).set("AD_HJJE00", total.toVariant());
  p.set("AD_JMJE00", 0).set("AS_ZPZH00", "0").set("AD_GRZHZF", 0).set("AD_TCJJZF", 0);
  p.set("AD_ZFJE00", total.toVariant()).set("AD_JZY000", kSecondCashier).set("AS_JZYXM0", QStringLiteral("周收费"));
  p.set("AD_JZYKS0", 101).set("AS_JMYY00", "").set("AS_YJJXH0", "0").set("AS_CZBZ00", "1").set("AS_SFYB00", "N");
  p.set("AS_JFDJHS", deposits).set("AS_JSZZRQ", day(0)).set("AS_TSBZBH", "");
  p.set("ad_YEXM00", QStringLiteral("全部")).set("ad_DBZBM0", "").set("ad_XFBXJE", 0).set("ad_XFBXID", "").set("ad_YBJKLX", "-1");
  p.exec();
  fail(p);
  return p.get("AD_JZDH00").toLongLong();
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
  const qint64 transfer = post(db, 90601, "转账", 100000, "ZZ0601");
  const qint64 card = post(db, 90602, "银行卡", 150000);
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

  // 孙磊: 500.00 paid at 00:00:01, his 320.00 of charges settled today, the
  // deposit taken back and 180.00 paid out.
  const DemoStay sun{90607, 607, "0000000607", "孙磊", "男", "19880516", 301, "NK67", false};
  SeedDemoStay(db, sun);
  db.exec("update ZY_BRXXB0 set RYRQ00 = :d where ZYID00 = 607", {{":d", day(-1)}});
  const qint64 early = post(db, sun.patient, "现金", 50000);
  paidAt(db, early, day(0), "00:00:01");
  Money charged;
  qint64 document = SeedDemoDocument(db, {sun.stay, nullptr, day(0).toLatin1().constData(),
                                          {{1, "普通床位费", "日", 3000, 4}, {10, "血常规", "次", 2000, 10}}},
                                     &charged);
  settle(db, sun, document, charged, QString::number(early));

  // 周芳's first stay: 600.00 paid at yesterday's 23:59:59, 450.00 of
  // charges settled today and the stay discharged.
  const DemoStay zhou{90608, 608, "0000000608", "周芳", "女", "19760229", 301, "NK68", false};
  SeedDemoStay(db, zhou);
  db.exec("update ZY_BRXXB0 set RYRQ00 = :d where ZYID00 = 608", {{":d", day(-3)}});
  const qint64 late = post(db, zhou.patient, "现金", 60000);
  paidAt(db, late, day(-1), "23:59:59");
  document = SeedDemoDocument(db, {zhou.stay, nullptr, day(-1).toLatin1().constData(),
                                   {{1, "普通床位费", "日", 3000, 3}, {10, "血常规", "次", 2000, 18}}},
                              &charged);
  settle(db, zhou, document, charged, QString::number(late));
  procedures::WriteStayDischarge(db, zhou.stay, QStringLiteral("4"));
  // Her second stay, admitted today in the surgical ward: 300.00 by
  // transfer, a settlement of her 120.00 booked and taken back.
  db.exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, CSRQ00, FBBH00, YBLB00, YBZYH0, LBBH00,"
          " RYRQ00, RYSJ00, RYBQ00, RZKS00, RYCWH0, DQBQ00, DQKS00, SXYS00, SXYSXM, SZYS00, SZYSXM, BRZT00)"
          " select 609, BRID00, ZYH000, MRN000, XM0000, XB0000, CSRQ00, FBBH00, YBLB00, YBZYH0, LBBH00, :d, '10:00:00',"
          " 302, 202, 'WK69', 302, 202, SXYS00, SXYSXM, SZYS00, SZYSXM, '2' from ZY_BRXXB0 where ZYID00 = 608",
          {{":d", day(0)}});
  const DemoStay again{zhou.patient, 609, zhou.number, zhou.name, zhou.sex, zhou.birth, 302, "WK69", false};
  const qint64 second = post(db, zhou.patient, "转账", 30000, "ZZ0609");
  document = SeedDemoDocument(db, {again.stay, nullptr, day(0).toLatin1().constData(), {{21, "一级护理", "日", 2000, 6}}},
                              &charged);
  StoredProc cancel(db, "SP_ZY_ZYFYJS_CANCEL");
  cancel.set("AD_JZDH00", settle(db, again, document, charged, QString::number(second)));
  cancel.set("AD_CZY000", kSecondCashier).set("AS_CZYXM0", QStringLiteral("周收费"));
  cancel.exec();
  fail(cancel);

  // The bank terminal's journal of 周收费's desk: the card payment booked, a
  // payment the terminal took that no receipt followed, a refund booked and
  // one pending, and a payment cancelled by its void.
  const auto terminal = [&](const char* kind, qint64 cents, qint64 document, const char* serial, const char* cancels) {
    StoredProc pos(db, "SP_ZY_POSLSZ");
    const QString amount = Money::fromCents(cents).toString(2);
    pos.set("AD_BRID00", 90602).set("AD_ZYID00", 602).set("AD_ZYH000", db.scalar("select ZYH000 from ZY_BRXXB0 where ZYID00 = 602"));
    pos.set("AD_BRXM00", db.scalar("select XM0000 from ZY_BRXXB0 where ZYID00 = 602")).set("AD_CZY000", kSecondCashier);
    pos.set("AD_CZYXM0", QStringLiteral("周收费")).set("AD_CZLX00", "0").set("AD_JYLX00", QString::fromLatin1(kind));
    pos.set("AD_SKJE00", amount).set("AD_JYJE00", amount).set("AD_ZDLSH0", QString::fromLatin1(serial));
    pos.set("AD_YZDLSH", QString::fromLatin1(cancels)).set("AD_XTCKH0", QStringLiteral("R%1").arg(QString::fromLatin1(serial)));
    pos.set("AD_FKHMC0", QStringLiteral("工商银行")).set("AD_JYMC00", QStringLiteral("消费")).set("AD_PBHKH0", "6222****8821");
    pos.set("AD_XFJFJE", "0").set("AD_XJYE00", "0").set("AD_CZBZ00", 0).set("AS_DJH000", document).set("as_commit", "N");
    pos.exec();
    fail(pos);
  };
  terminal("00", 150000, card, "100001", "");
  terminal("00", 20000, 0, "100002", "");
  terminal("02", 10000, card, "100003", "");
  terminal("02", 5000, 0, "100004", "");
  terminal("00", 3000, 0, "100005", "");
  terminal("01", 3000, 0, "100006", "100005");

  // 张建国's transfer receipt reprinted on a new paper (the old one taken
  // back), and the current deposit receipt number voided at the void desk.
  StoredProc reprint(db, "SP_ZY_FPBD00_REG000");
  reprint.set("AD_PJH000", db.scalar("select PJH000 from ZY_BRJFB0 where DJH000 = :d", {{":d", transfer}}).toLongLong());
  reprint.set("AS_YJJXH0", nextSerial(db, 8)).set("AD_CZY000", kSecondCashier).set("AS_CZYXM0", QStringLiteral("周收费"));
  reprint.set("AS_CZBZ00", "2").set("AD_NEWPJH", 0).set("as_commit", "N");
  reprint.exec();
  fail(reprint);
  db.exec("update ZY_PJSYQK set SFDY00 = 'Y' where PJH000 = :p", {{":p", reprint.get("AD_NEWPJH").toLongLong()}});
  StoredProc voidSerial(db, "SP_ZY_PJZF00_REG000");
  voidSerial.set("AD_CZY000", kSecondCashier).set("AD_PJBH00", 8).set("ad_FPXH00", QString()).set("as_ZFDQXH", "Y");
  voidSerial.set("AS_CZYXM0", QStringLiteral("周收费")).set("as_commit", "N");
  voidSerial.exec();
  fail(voidSerial);
  db.commit();
}

}  // namespace his::schema
