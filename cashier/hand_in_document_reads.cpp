/*
 * Reads the figures of one hand-in that several printed documents have in common and turns them
 * into trimmed text and Money values. The functions are independent selects, except that the
 * taken-back receipts are searched within the period computed from the payments, so that period
 * has to be read first. Amounts stay Money until a document formats them.
 */
#include "cashier/hand_in_document_reads.h"

#include <QSqlQuery>

namespace his::cashier {

// The zeros are cut first and the point after them: "12.5000" becomes "12.5", and "100.0000" stops
// at "100." and becomes "100". The point ends the loop, so zeros of the whole part are kept.
QString PlainAmount(const Money& amount) {
  QString s = amount.toString(Money::kScale);
  while (s.endsWith(QLatin1Char('0'))) s.chop(1);
  if (s.endsWith(QLatin1Char('.'))) s.chop(1);
  return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// The aggregates return one row even when the hand-in has no payments; its nulls then become empty
// strings and cashier 0, which is what empty() tests.
PaymentPeriod ReadPaymentPeriod(Database& db, qint64 handIn) {
  QSqlQuery q = db.select(QStringLiteral("select min(JFRQ00 || ' ' || JFSJ00), max(JFRQ00 || ' ' || JFSJ00), "
                                         "max(JFCZY0), max(CZYXM0) from ZY_BRJFB0 where JKBID0 = :h"),
                          {{QStringLiteral(":h"), handIn}});
  PaymentPeriod p;
  if (!q.next()) return p;
  p.start = q.value(0).toString().trimmed();
  p.end = q.value(1).toString().trimmed();
  p.cashierId = q.value(2).toLongLong();
  p.cashierName = q.value(3).toString().trimmed();
  p.startDate = p.start.left(8);
  p.endDate = p.end.left(8);
  // Position 8 is the blank: "20240304 08:15:30" gives the date "20240304" and the date-time
  // "2024030408:15:30", the form in which joined date and time columns are compared.
  p.startDateTime = p.startDate + p.start.mid(9, 8);
  p.endDateTime = p.endDate + p.end.mid(9, 8);
  return p;
}

std::vector<ReceiptKindRow> ReadReceiptKinds(Database& db, qint64 handIn) {
  // The fields below are read by position, so a change to this column list must be carried through
  // the indexes.
  QSqlQuery q = db.select(QStringLiteral("select PLBH00, PJMC00, PJQSH0, PJZZH0, PJZFH0, PJZFJE, XJJE00, ZZJE00, "
                                         "GRZHZF, TJJJZF, JKRQ00, JKSJ00, SFY000, SFYXM0, CZYXM0 "
                                         "from VW_ZY_JKB000 where JKDH00 = :h order by PJMC00, PLBH00"),
                          {{QStringLiteral(":h"), handIn}});
  std::vector<ReceiptKindRow> rows;
  while (q.next()) {
    ReceiptKindRow r;
    // A null PLBH00 marks a row without a receipt kind; it still carries the hand-in's date, time
    // and names.
    r.hasKind = !q.value(0).isNull();
    r.name = q.value(1).toString().trimmed();
    r.first = q.value(2).toString().trimmed();
    r.last = q.value(3).toString().trimmed();
    r.voided = q.value(4).toString().trimmed();
    r.voidedAmount = Money::fromVariant(q.value(5));
    r.cash = Money::fromVariant(q.value(6));
    r.transfer = Money::fromVariant(q.value(7));
    r.personalAccount = Money::fromVariant(q.value(8));
    r.pooledFund = Money::fromVariant(q.value(9));
    r.handInDate = q.value(10).toString().trimmed();
    r.handInTime = q.value(11).toString().trimmed();
    r.cashierId = q.value(12).isNull() ? QString() : q.value(12).toString().trimmed();
    r.cashierName = q.value(13).toString().trimmed();
    r.operatorName = q.value(14).toString().trimmed();
    rows.push_back(r);
  }
  return rows;
}

std::vector<ItemLine> ReadItemLines(Database& db, qint64 handIn, bool onlyMarked) {
  QSqlQuery q = db.select(onlyMarked ? QStringLiteral("select XMMC00, XMJE00 from BM_JKMXB0 "
                                                      "where JKDH00 = :h and BZ0000 = '1' order by XMXH00")
                                     : QStringLiteral("select XMMC00, XMJE00 from BM_JKMXB0 "
                                                      "where JKDH00 = :h order by XMXH00"),
                          {{QStringLiteral(":h"), handIn}});
  std::vector<ItemLine> lines;
  while (q.next()) lines.push_back({q.value(0).toString().trimmed(), Money::fromVariant(q.value(1))});
  return lines;
}

TakenBackReceipts ReadTakenBackReceipts(Database& db, const PaymentPeriod& period, qint64 cashierId) {
  // Both ends of the period are inclusive, and only receipts taken back by the given cashier
  // count. The sum is coalesced, so no match gives a count of 0 and an amount of 0.
  QSqlQuery q = db.select(
      QStringLiteral("select count(*), COALESCE(sum(A.JFJE00), 0) from ZY_BRJFB0 A, BM_BRXXB0 B, ZY_PJSYQK C "
                     "where A.BRID00 = B.BRID00 and A.PJH000 = C.PJH000 and C.PLBH00 in (4, 8) "
                     "and C.SFDY00 = 'Y' and C.HSRQ00 >= :d1 and C.HSRQ00 <= :d2 "
                     "and C.HSRQ00 || C.HSSJ00 >= :t1 and C.HSRQ00 || C.HSSJ00 <= :t2 "
                     "and C.HSCZY0 = :c and A.JZDH00 > 2"),
      {{QStringLiteral(":d1"), period.startDate},
       {QStringLiteral(":d2"), period.endDate},
       {QStringLiteral(":t1"), period.startDateTime},
       {QStringLiteral(":t2"), period.endDateTime},
       {QStringLiteral(":c"), cashierId}});
  TakenBackReceipts r;
  if (q.next()) {
    r.count = q.value(0).toInt();
    r.amount = Money::fromVariant(q.value(1));
  }
  return r;
}

// Sums over all rows the view has for the hand-in; without rows the result is 0, which callers
// take as nothing to print.
Money CommercialInsurance(Database& db, qint64 handIn) {
  return Money::fromVariant(db.scalar(QStringLiteral("select COALESCE(sum(SBGRZH + SBTCJJ), 0) from VW_ZY_JKB000 "
                                                     "where JKDH00 = :h"),
                                      {{QStringLiteral(":h"), handIn}}));
}

}  // namespace his::cashier
