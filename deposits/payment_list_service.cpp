/*
 * Reads payments and ledger rows from the database into maps keyed by column name, and translates
 * a mode word into display settings. Both loaders bind the patient id and pass their select
 * through RowsOf. The filter names link the parts: LedgerFilters lists them, PaymentListModeOf
 * presets one, and LoadLedgerRows matches the same text, so a renamed filter has to change in all
 * three.
 */
#include "deposits/payment_list_service.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace his::deposits {

// Expects an executed query standing before its first row, since it starts with next(). Names are
// put in upper case so that callers can use one spelling whatever case the driver reports. If two
// columns share a name, the later one's value remains.
Rows RowsOf(QSqlQuery& q) {
  Rows out;
  // The names once per select, not once per row (a month's list has
  // thousands of rows), and in key order, so that each row's map is built
  // by appending.
  QList<QPair<QString, int>> columns;
  while (q.next()) {
    if (columns.isEmpty()) {
      const QSqlRecord r = q.record();
      for (int i = 0; i < r.count(); ++i) columns.append({r.fieldName(i).toUpper(), i});
      std::sort(columns.begin(), columns.end());
    }
    QVariantMap row;
    for (const auto& [name, i] : columns) row.insert(row.cend(), name, q.value(i));
    out.append(row);
  }
  return out;
}

// These are inner joins, so a payment without a matching patient or ZY_PJSYQK row is left out of
// the list.
Rows LoadPaymentRows(Database& db, qint64 patientId) {
  QSqlQuery q = db.select(
      "select C.PJXH00, A.DJH000, A.JFRQ00, A.JFSJ00, A.ZFFSMC, A.JFJE00, A.CZYXM0, B.BRXM00, B.MRN000 "
      "from ZY_BRJFB0 A, BM_BRXXB0 B, ZY_PJSYQK C "
      "where A.BRID00 = B.BRID00 and A.PJH000 = C.PJH000 and A.JZDH00 = 0 and A.BRID00 = :lvBRID00 "
      "order by A.JFRQ00 desc, A.JFSJ00 desc",
      {{":lvBRID00", patientId}});
  return RowsOf(q);
}

QStringList LedgerFilters() {
  return {QStringLiteral("全部"), QStringLiteral("已交款"), QStringLiteral("未交款"), QStringLiteral("已退款"),
          QStringLiteral("未退款"), QStringLiteral("已撤销")};
}

Rows LoadLedgerRows(Database& db, qint64 patientId, const QString& filter, bool refundableOnly) {
  QString sql = "select * from VW_ZY_POSLSZ where BRID00 = :lvbrid00";
  // Comparing absolute values makes the signs of the two amounts irrelevant. A row where either
  // amount is null fails the comparison and drops out.
  if (refundableOnly) sql += " and abs(SKJE00) > abs(TKJE00)";
  // "全部", or a name not matched below, adds no state condition and returns the patient's rows in
  // every state.
  const QString f = filter.trimmed();
  if (f == QStringLiteral("已交款")) sql += " and JYLX00 = '00' and ZT0000 = '1'";
  else if (f == QStringLiteral("未交款")) sql += " and JYLX00 = '00' and ZT0000 = '0'";
  else if (f == QStringLiteral("已退款")) sql += " and JYLX00 = '02' and ZT0000 = '1'";
  else if (f == QStringLiteral("未退款")) sql += " and JYLX00 = '02' and ZT0000 = '0'";
  else if (f == QStringLiteral("已撤销")) sql += " and ZT0000 = '2'";
  QSqlQuery q = db.select(sql + " order by CZRQ00 desc, CZSJ00 desc", {{":lvbrid00", patientId}});
  return RowsOf(q);
}

// "02" gives the same settings as "00" plus refundable. "交款信息" sets neither ledgerOnly nor
// paymentsOnly, so both tabs show, without OK. An unknown word is treated like the empty one and
// shows payments alone.
PaymentListMode PaymentListModeOf(const QString& mode) {
  PaymentListMode m;
  const QString w = mode.trimmed();
  auto ledger = [&](const QString& filter, bool editable) {
    m.ledgerOnly = true;
    m.filter = filter;
    m.filterEditable = editable;
    m.okShown = true;
  };
  if (w == "00") ledger(QStringLiteral("已交款"), false);
  else if (w == "01") ledger(QStringLiteral("未交款"), false);
  else if (w == "02") {
    ledger(QStringLiteral("已交款"), false);
    m.refundable = true;
  } else if (w == "04") ledger(QStringLiteral("全部"), true);
  else if (w == QStringLiteral("POS补交")) ledger(QStringLiteral("未交款"), false);
  else if (w == QStringLiteral("POS补退")) ledger(QStringLiteral("未退款"), false);
  else if (w == QStringLiteral("交款信息")) m.filter = QStringLiteral("全部");
  else m.paymentsOnly = true;
  return m;
}

}  // namespace his::deposits
