/*
 * Reads from the database what a deposit receipt needs beyond the desk's texts, and records that a
 * receipt was printed. Most lookups share one rule for finding the patient's stay, by stay id or
 * else by record number. A lookup without a match gives empty texts, "0" or found = false and
 * raises no error, so callers can print without the value. MarkReceiptPrinted() is the only
 * function here that writes.
 */
#include "printing/deposit_receipt_service.h"

#include <QSqlQuery>
#include <QVariant>

#include "core/db/transaction_guard.h"

namespace his::printing {

namespace {

QString text(const QSqlQuery& q, int column) { return q.value(column).toString().trimmed(); }

// The restriction on ZY_BRXXB0 (alias B) that picks the collection's stay.
QString collectionStayCondition(double stayId, Binds* binds, const QString& recordNo) {
  // Adds the bind that belongs to the returned condition, so both must go into the same query.
  // Without a stay id the search covers only stays whose CYRQ00 is null.
  if (stayId != 0) {
    binds->emplace_back(QStringLiteral(":lvZYID00"), qint64(stayId));
    return QStringLiteral("B.ZYID00 = :lvZYID00");
  }
  binds->emplace_back(QStringLiteral(":lvMRN000"), recordNo.trimmed());
  return QStringLiteral("B.CYRQ00 is null and B.MRN000 = :lvMRN000");
}

// The condition becomes part of the SQL text, so it may hold fixed text only and values go through
// binds. The highest ZYID00 wins when several stays match, and the result is filled by position in
// the order of the select list.
ReceiptStay stayOf(Database& db, const QString& condition, const Binds& binds) {
  QSqlQuery q = db.select(QStringLiteral("select A.BMMC00, B.RYCWH0, B.BRID00 from ZY_BRXXB0 B "
                                         "join BM_BMBM00 A on B.DQBQ00 = A.BMBH00 where ") +
                              condition + QStringLiteral(" order by B.ZYID00 desc"),
                          binds);
  ReceiptStay s;
  if (q.next()) s = {text(q, 0), text(q, 1), text(q, 2)};
  return s;
}

}  // namespace

ReceiptStay FindCollectionStay(Database& db, double stayId, const QString& recordNo) {
  Binds binds;
  const QString condition = collectionStayCondition(stayId, &binds, recordNo);
  return stayOf(db, condition, binds);
}

ReceiptStay FindRefundStay(Database& db, const QString& recordNo) {
  // No test on CYRQ00 here, so a refund also finds stays that a collection by record number would
  // pass over.
  return stayOf(db, QStringLiteral("B.MRN000 = :lvMRN000"), {{QStringLiteral(":lvMRN000"), recordNo.trimmed()}});
}

QString FindCaseNo(Database& db, const QString& patientId) {
  bool ok = false;
  const qint64 id = patientId.trimmed().toLongLong(&ok);
  // An id that is empty or no whole number gives an empty case number without a query.
  if (!ok) return {};
  QSqlQuery q = db.select(QStringLiteral("select BRBLH0 from BM_BRXXB0 where BRID00 = :lvBRID00"),
                          {{QStringLiteral(":lvBRID00"), id}});
  return q.next() ? q.value(0).toString() : QString();
}

QString CountDepositReceipts(Database& db, double stayId, const QString& recordNo) {
  Binds binds;
  const QString condition = collectionStayCondition(stayId, &binds, recordNo);
  // Added after the stay's bind to the same list, since the statement below uses both.
  binds.emplace_back(QStringLiteral(":lvPLBH00"), 8);
  QSqlQuery q = db.select(QStringLiteral("select count(*) from ZY_BRXXB0 B "
                                         "join ZY_BRJFB0 J on J.ZYID00 = B.ZYID00 "
                                         "join ZY_PJSYQK P on P.PJH000 = J.PJH000 "
                                         "where P.PLBH00 = :lvPLBH00 and ") +
                              condition,
                          binds);
  return q.next() ? QString::number(q.value(0).toLongLong()) : QStringLiteral("0");
}

QString FindCardNo(Database& db, const QString& recordNo) {
  QSqlQuery q = db.select(QStringLiteral("select I.ICKH00 from IC_YHXX00 I join BM_BRXXB0 B on B.BRID00 = I.BRID00 "
                                         "where B.MRN000 = :lvMRN000 order by I.ICKH00"),
                          {{QStringLiteral(":lvMRN000"), recordNo.trimmed()}});
  // A patient with several cards gets the lowest ICKH00, so repeated prints show the same one.
  return q.next() ? q.value(0).toString() : QString();
}

QString FindInsuredMarker(Database& db, double stayId, const QString& recordNo) {
  Binds binds;
  const QString condition = collectionStayCondition(stayId, &binds, recordNo);
  QSqlQuery q = db.select(QStringLiteral("select B.FBBH00 from ZY_BRXXB0 B where ") + condition +
                              QStringLiteral(" order by B.ZYID00 desc"),
                          binds);
  // Looks at the newest matching stay only; any FBBH00 other than "3", or no stay, gives an empty
  // marker.
  return q.next() && q.value(0).toString().trimmed() == QLatin1String("3") ? QStringLiteral("(医保)") : QString();
}

ReceiptPaymentRow ReadReceiptPaymentRow(Database& db, const QString& documentNo) {
  ReceiptPaymentRow r;
  bool ok = false;
  const qint64 no = documentNo.trimmed().toLongLong(&ok);
  // found is still false here, and likewise when no row matches, so callers test it before using
  // the other fields.
  if (!ok) return r;
  QSqlQuery q = db.select(QStringLiteral("select DJH000, ZYH000, BRXM00, BQMC00, CWH000, ZFFSMC, PJXH00, JFRQ00, "
                                         "CZYXM0, JFJE00, BRYE00 from VW_ZY_BRJFPJ where DJH000 = :lvDJH000"),
                          {{QStringLiteral(":lvDJH000"), no}});
  if (!q.next()) return r;
  r.found = true;
  // Columns are read by position; a change to the select list must move these numbers along with
  // it.
  r.documentNo = text(q, 0);
  r.inpatientNo = text(q, 1);
  r.patientName = text(q, 2);
  r.wardName = text(q, 3);
  r.bedNo = text(q, 4);
  r.payMethod = text(q, 5);
  r.receiptNo = text(q, 6);
  r.date = text(q, 7);
  r.operatorName = text(q, 8);
  r.amount = Money::fromVariant(q.value(9));
  r.balance = Money::fromVariant(q.value(10));
  return r;
}

void MarkReceiptPrinted(Database& db, const QString& documentNo) {
  bool ok = false;
  const qint64 no = documentNo.trimmed().toLongLong(&ok);
  if (!ok) return;
  TransactionGuard tx(db);
  // The subquery is compared with "=", so a document number may lead to one PJH000 at most; if it
  // finds none, no row is updated.
  db.exec(QStringLiteral("update ZY_PJSYQK set SFDY00 = 'Y' where PLBH00 in (4, 8) and PJH000 = "
                         "(select PJH000 from ZY_BRJFB0 where DJH000 = :lvDJH000)"),
          {{QStringLiteral(":lvDJH000"), no}});
  tx.commit();
}

}  // namespace his::printing
