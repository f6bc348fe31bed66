// The stored functions behind the daily bill's balance lines and notes.
//
// Deposits are the stay's payments of the inpatient deposit account
// (ZY_BRJFB0, JFLBID 2): collections count positive, refunds and voids
// carry their own negative amounts, so their sum is the money the stay has
// on deposit. Charges are the stay's charge lines (ZY_FYMX00 under the
// documents of ZY_BRFY00) by the line's charge day. A day is "YYYYMMDD";
// a period ends on the second date when one is given, else on the first.
// Every sum is exact to the cent on both engines.
#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "daily_bills/bill_text_service.h"
#include "schema/procedures/daily_bills/bill_functions.h"

namespace his::schema::procedures {

namespace {

QString argText(const QVariantList& a, int i) { return a.value(i).toString().trimmed(); }
qint64 argNumber(const QVariantList& a, int i) { return argText(a, i).toLongLong(); }

Money sumOf(Database& db, const QString& sql, const Binds& binds) {
  return Money::fromVariant(db.scalar(sql, binds)).rounded(2);
}

QString periodEnd(const QVariantList& a) {
  const QString second = argText(a, 2);
  return second.isEmpty() ? argText(a, 1) : second;
}

Money StayDeposits(Database& db, qint64 stayId, const QString& upTo, bool openOnly) {
  return sumOf(db,
               QString("select sum(JFJE00) from ZY_BRJFB0 where ZYID00 = :lvZYID00 and JFLBID = 2 "
                       "and JFRQ00 <= :lvJFRQ00%1")
                   .arg(openOnly ? " and JZDH00 = 0" : ""),
               {{":lvZYID00", stayId}, {":lvJFRQ00", upTo}});
}

Money StayDayDeposits(Database& db, qint64 stayId, const QString& day) {
  return sumOf(db, "select sum(JFJE00) from ZY_BRJFB0 where ZYID00 = :lvZYID00 and JFLBID = 2 and JFRQ00 = :lvJFRQ00",
               {{":lvZYID00", stayId}, {":lvJFRQ00", day}});
}

Money StayCharges(Database& db, qint64 stayId, const QString& upTo, bool unsettledOnly) {
  return sumOf(db,
               QString("select sum(B.HJJE00) from ZY_BRFY00 A, ZY_FYMX00 B where A.DJH000 = B.DJH000 "
                       "and A.ZYID00 = :lvZYID00 and B.CZRQ00 <= :lvCZRQ00%1")
                   .arg(unsettledOnly ? " and A.JZDH00 = 0" : ""),
               {{":lvZYID00", stayId}, {":lvCZRQ00", upTo}});
}

Money BillDayCharges(Database& db, qint64 stayId, const QString& day) {
  return sumOf(db, "select sum(HJJE00) from VW_ZY_RQDMX0 where ZYID00 = :lvZYID00 and QDH000 = :lvQDH000",
               {{":lvZYID00", stayId}, {":lvQDH000", day}});
}

QString BillInvoiceItems(Database& db, qint64 stayId, const QString& day) {
  QSqlQuery q = db.select(
      "select FPXMMC, FPHJJE from VW_ZY_RQDFPXMHZ where ZYID00 = :lvZYID00 and QDH000 = :lvQDH000 "
      "and FPXMMC is not null order by BH0000",
      {{":lvZYID00", stayId}, {":lvQDH000", day}});
  QStringList parts;
  while (q.next()) {
    const Money amount = Money::fromVariant(q.value(1)).rounded(2);
    if (!amount.isZero()) parts << q.value(0).toString().trimmed() + ":" + daily_bills::YuanText(amount);
  }
  return parts.join(' ');
}

}  // namespace

void registerDailyBillFunctions() {
  // The bill's notes, one line each. SF_ZY_RQDXX0(stay, list number, -): the
  // running figures up to the end of the bill's day; SF_ZY_QDFJXX(stay, list
  // number): the bill's own charge total; SF_ZY_GetQDFPXX(stay, list number):
  // the bill's charges by invoice item.
  procs::registerFunction({"SF_ZY_RQDXX0", [](Database& db, const QVariantList& a) {
                             const qint64 stay = argNumber(a, 0);
                             const QString day = argText(a, 1);
                             const Money deposits = StayDeposits(db, stay, day, false);
                             const Money charges = StayCharges(db, stay, day, false);
                             return QVariant("预交金累计:" + daily_bills::YuanText(deposits) + " 费用累计:" +
                                             daily_bills::YuanText(charges) + " 余额:" +
                                             daily_bills::YuanText(deposits - charges));
                           }});
  procs::registerFunction({"SF_ZY_QDFJXX", [](Database& db, const QVariantList& a) {
                             return QVariant("本日费用合计:" +
                                             daily_bills::YuanText(BillDayCharges(db, argNumber(a, 0), argText(a, 1))));
                           }});
  procs::registerFunction({"SF_ZY_GetQDFPXX", [](Database& db, const QVariantList& a) {
                             return QVariant(BillInvoiceItems(db, argNumber(a, 0), argText(a, 1)));
                           }});
  // SF_SF_QDYJE0 / SF_SF_QDFYLJ(stay, list number): the stay's deposits and its
  // charges up to the end of the bill's day.
  procs::registerFunction({"SF_SF_QDYJE0", [](Database& db, const QVariantList& a) {
                             return StayDeposits(db, argNumber(a, 0), argText(a, 1), false).toVariant();
                           }});
  procs::registerFunction({"SF_SF_QDFYLJ", [](Database& db, const QVariantList& a) {
                             return StayCharges(db, argNumber(a, 0), argText(a, 1), false).toVariant();
                           }});
  // SF_ZY_GET_QDYJJE(stay, first date, second date, kind, flag): kind "0" and
  // "2" the deposits up to the period's end, "3" those not yet consumed by a
  // settlement, "1" the day's net movement (negative when refunds exceed
  // payments). The flag does not change the figure.
  procs::registerFunction({"SF_ZY_GET_QDYJJE", [](Database& db, const QVariantList& a) {
                             const qint64 stay = argNumber(a, 0);
                             const QString kind = argText(a, 3);
                             if (kind == "1") return StayDayDeposits(db, stay, argText(a, 1)).toVariant();
                             return StayDeposits(db, stay, periodEnd(a), kind == "3").toVariant();
                           }});
  // SF_ZY_GET_QDZHYE(stay, day, …): the balance at the end of the day.
  procs::registerFunction({"SF_ZY_GET_QDZHYE", [](Database& db, const QVariantList& a) {
                             const qint64 stay = argNumber(a, 0);
                             const QString day = argText(a, 1);
                             return (StayDeposits(db, stay, day, false) - StayCharges(db, stay, day, false)).toVariant();
                           }});
  // SF_ZY_GET_QDZFY(stay, first date, second date, kind, count flag): the
  // charges up to the period's end; count flag "3" only those not yet settled.
  procs::registerFunction({"SF_ZY_GET_QDZFY", [](Database& db, const QVariantList& a) {
                             return StayCharges(db, argNumber(a, 0), periodEnd(a), argText(a, 4) == "3").toVariant();
                           }});
  // SF_ZY_DBZBRJYXZ(stay, settlement, kind): a stay registered for a
  // single-disease quota (ZY_BRXXB0.DBZBM0) is billed by its quota, so its
  // itemised daily bill (kind 1) is not printed.
  procs::registerFunction({"SF_ZY_DBZBRJYXZ", [](Database& db, const QVariantList& a) {
                             if (argNumber(a, 2) != 1) return QVariant(QString());
                             QSqlQuery q = db.select(
                                 "select DBZBM0, DBZMC0 from ZY_BRXXB0 where ZYID00 = :lvZYID00",
                                 {{":lvZYID00", argNumber(a, 0)}});
                             QString message;
                             if (q.next()) message = daily_bills::SingleDiseaseBillRefusal(q.value(0).toString(), q.value(1).toString());
                             q.finish();
                             return QVariant(message);
                           }});
}

}  // namespace his::schema::procedures
