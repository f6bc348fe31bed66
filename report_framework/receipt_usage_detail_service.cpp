/*
 * Collects the single papers behind one row of a usage report. The database narrows them by kind,
 * cashier and print time; the serial's prefix and number are then compared in code, the matches
 * are sorted by number, and the result goes out as text rows with typed columns. Nothing is
 * written, and a key whose serials cannot be split gives a grid with columns but no rows.
 */
#include "report_framework/receipt_usage_detail_service.h"

#include <QSqlQuery>
#include <algorithm>

#include "cashier/receipt_usage_service.h"
#include "core/db/money.h"
#include "core/db/transaction_guard.h"

namespace his::report_framework {

GridRowSet ReceiptUsageDetail(Database& db, const UsageRowKey& key) {
  const auto first = cashier::SplitPaperSerial(key.first);
  const auto last = cashier::SplitPaperSerial(key.last);
  std::vector<QStringList> rows;
  // Pairs of serial number and position in rows, so that sorting moves small pairs instead of the
  // text lists.
  std::vector<std::pair<qint64, size_t>> order;
  if (first && last) {
    TransactionGuard tx(db);
    const QString from = key.fromDate.toString(QStringLiteral("yyyyMMdd"));
    const QString to = key.toDate.toString(QStringLiteral("yyyyMMdd"));
    // Day and time are joined into one text of fixed width, eight digits and then HH:mm:ss, so
    // comparing texts compares moments. The period therefore runs unbroken from the first day's
    // start time to the last day's end time; the times do not limit the days between.
    QSqlQuery q = db.select(
        QStringLiteral("select B.PLMC00, C.ZWXM00, A.PJXH00, NVL(A.XJJE00, 0) + NVL(A.ZZJE00, 0) + NVL(A.YHKJE0, 0),"
                       " A.PJZT00 from ZY_PJSYQK A left join VW_BM_PJLXB0 B on B.PLBH00 = A.PLBH00"
                       " left join BM_YGBM00 C on C.YGBH00 = A.CZY000"
                       " where A.PLBH00 = :kind and A.CZY000 = :c and A.DYRQ00 >= :fd and A.DYRQ00 <= :td"
                       " and A.DYRQ00 || A.DYSJ00 >= :f and A.DYRQ00 || A.DYSJ00 <= :t and A.PJXH00 not like '-%'"),
        {{QStringLiteral(":kind"), key.kind},
         {QStringLiteral(":c"), key.cashier},
         {QStringLiteral(":fd"), from},
         {QStringLiteral(":td"), to},
         {QStringLiteral(":f"), from + key.fromTime.toString(QStringLiteral("HH:mm:ss"))},
         {QStringLiteral(":t"), to + key.toTime.toString(QStringLiteral("HH:mm:ss"))}});
    while (q.next()) {
      const auto serial = cashier::SplitPaperSerial(q.value(2).toString());
      // Numbers are compared as numbers, not as text: with a range of 9 to 12, number 10 is kept
      // although "10" sorts before "9". A serial that cannot be split is skipped.
      if (!serial || serial->prefix != first->prefix || serial->number < first->number ||
          serial->number > last->number)
        continue;
      order.emplace_back(serial->number, rows.size());
      rows.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                      q.value(2).toString().trimmed(), Money::fromVariant(q.value(3)).toString(),
                      q.value(4).toString().trimmed() == QLatin1String("1") ? QStringLiteral("作废")
                                                                            : QStringLiteral("正常")});
    }
    q.finish();
  }
  // Papers read as 12 and then 9 give (12,0) and (9,1); sorted, the positions are 1 and 0, so 9
  // comes first. Equal numbers keep the order they were read in.
  std::stable_sort(order.begin(), order.end());
  std::vector<QStringList> sorted;
  for (const auto& [number, at] : order) sorted.push_back(rows[at]);
  // Field names, types and the texts pushed above match by position, so a new column must be added
  // in all three.
  return GridRowSet::FromTexts({QStringLiteral("PLMC00"), QStringLiteral("ZWXM00"), QStringLiteral("PJXH00"),
                                QStringLiteral("PJJE00"), QStringLiteral("PJZTMC")},
                               {GridValueType::Text, GridValueType::Text, GridValueType::Text, GridValueType::Money,
                                GridValueType::Text},
                               sorted);
}

}  // namespace his::report_framework
