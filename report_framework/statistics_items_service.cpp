#include "report_framework/statistics_items_service.h"

#include <QSet>

#include "core/db/transaction_guard.h"

namespace his::report_framework {

StatisticsItemLists LoadStatisticsItems(Database& db) {
  StatisticsItemLists lists;
  QSet<QString> chosen;
  QSqlQuery q = db.select("select BH0000, XMMC00 from BM_PARAMS");
  while (q.next()) {
    const StatisticsItem item{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
    chosen.insert(item.code);
    lists.chosen << item;
  }
  q = db.select("select BH0000, HSXMMC from BM_YYHSXM order by BH0000");
  while (q.next()) {
    const StatisticsItem item{q.value(0).toString().trimmed(), q.value(1).toString().trimmed()};
    if (!chosen.contains(item.code)) lists.available << item;
  }
  return lists;
}

QString StatisticsItemPosition(int n) { return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n); }

void SaveStatisticsItems(Database& db, const QStringList& codes) {
  TransactionGuard tx(db);
  // Every saver takes the accounting items first, in one order: a second
  // save waits for the first to commit and then replaces its whole list (a
  // delete begun before the other's commit would miss the rows it inserted).
  db.select("select HSXMID from BM_YYHSXM order by HSXMID for update");
  db.exec("delete from BM_PARAMS");
  int n = 0;
  for (const QString& code : codes) {
    ++n;
    db.exec("insert into BM_PARAMS (ID0000, BH0000, XMMC00, XGBH00, XLH000) "
            "select HSXMID, :BH0000, HSXMMC, substr(:BH0000, 1, 2), :XLH000 from BM_YYHSXM where BH0000 = :BH0000",
            {{":BH0000", code.trimmed()}, {":XLH000", StatisticsItemPosition(n)}});
  }
  tx.commit();
}

}  // namespace his::report_framework
