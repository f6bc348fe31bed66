/*
 * Reads what the split dialog displays and holds its arithmetic. LoadDBZSplitView joins one
 * disease lookup with the item lines of both documents; the two amount functions work without the
 * database.
 */
#include "settlement/dbz_split_service.h"

#include <QSqlQuery>

#include "settlement/settle_lookups.h"

namespace his::settlement {

namespace {

// The stay is matched as well as the document, so a document number of another stay yields an
// empty list.
QList<DBZSplitLine> ReadLines(Database& db, qint64 stayId, qint64 doc) {
  QSqlQuery q = db.select(" select XMMC00, HJJE00   from ZY_FYMX00_DBZ000 where   DJH000=:LVDJH000  and ZYID00=:lvZYID00 "
                          " order by XMBH00",
                          {{":LVDJH000", doc}, {":lvZYID00", stayId}});
  QList<DBZSplitLine> lines;
  while (q.next()) lines.append({q.value(0).toString().trimmed(), Money::fromVariant(q.value(1))});
  return lines;
}

}  // namespace

DBZSplitView LoadDBZSplitView(Database& db, qint64 stayId, const QString& code, qint64 diseaseDoc, qint64 otherDoc) {
  DBZSplitView v;
  QSqlQuery q = db.select(" select DBZMC0, YBHDJE   from BM_DBZDEB where YBZXLB=YBBRLB and  YBBRLB=:LVYBBRLB "
                          " and DBZBM0=:LVDBZBM0",
                          {{":LVYBBRLB", GetDBZInterfaceFlag(db, stayId)}, {":LVDBZBM0", code.trimmed()}});
  // Without a matching row diseaseFound stays false, but the lines of both documents are still
  // read.
  if (q.next()) {
    v.diseaseFound = true;
    v.diseaseName = q.value(0).toString().trimmed();
    v.quota = Money::fromVariant(q.value(1));
  }
  v.diseaseLines = ReadLines(db, stayId, diseaseDoc);
  v.otherLines = ReadLines(db, stayId, otherDoc);
  return v;
}

Money DBZSplitDifference(Money total, Money diseasePart, Money otherPart) {
  // With a total of 100.00 and parts of 60.00 and 39.996, the 0.004 left over rounds to zero.
  return (total - diseasePart - otherPart).rounded(2);
}

QString PlainAmountText(Money amount) {
  QString t = amount.toString(Money::kScale);
  while (t.endsWith('0')) t.chop(1);
  if (t.endsWith('.')) t.chop(1);
  // A tiny negative can be cut down to "-0", which is shown as "0".
  return t == "-0" ? QStringLiteral("0") : t;
}

}  // namespace his::settlement
