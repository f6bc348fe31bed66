#pragma once
// TFormZYSF_SetParams "设置统计参数": service half. The accounting items
// (BM_YYHSXM) the income statistics give a column each, kept in BM_PARAMS
// for the whole hospital in their order: a report's amount column numbered
// nn belongs to the row whose XLH000 is nn ("01" … "09", then "10", "11" …).
// No widgets; the save is one transaction of its own.
#include <QList>
#include <QString>

#include "core/db/database.h"

namespace his::report_framework {

struct StatisticsItem {
  QString code;  // BH0000, trimmed
  QString name;  // the item's name, trimmed
};

struct StatisticsItemLists {
  QList<StatisticsItem> chosen;     // BM_PARAMS in the order the database returns it
  QList<StatisticsItem> available;  // the other accounting items by code
};

StatisticsItemLists LoadStatisticsItems(Database& db);

// The position text of the n-th chosen item (1-based).
QString StatisticsItemPosition(int n);

// Replaces BM_PARAMS by the chosen codes in order and commits. Two saves at
// once end with one whole list or the other, never a mixture. A failure rolls
// everything back and throws DbError; the previous list stays.
void SaveStatisticsItems(Database& db, const QStringList& codes);

}  // namespace his::report_framework
