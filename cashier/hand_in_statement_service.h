#pragma once
// The hand-in statistics as the statement and confirmation windows show
// them: SP_ZY_SFJKQR_TJ0000 run, its batch read and removed again in one
// transaction that holds nothing else. No widgets, no session globals.
// Throws DbError.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "core/db/database.h"

namespace his::cashier {

struct StatisticsColumn {
  QString field;  // GHRQ00, XMHJ00, DJH000, GHKSnn
  QString title;
  bool amount = false;
};

struct HandInStatistics {
  QString userMessage, systemMessage;  // the procedure's refusal; empty on success
  QString period;                      // AS_KSSJSJ
  QList<StatisticsColumn> columns;     // the shown columns, in the table's order
  QList<QVariantMap> rows;             // by GHKS80
  bool ok() const { return userMessage.isEmpty(); }
};

// cashier 0 for every cashier, branch "0" for every branch. Columns shown:
// 项目名称 (GHRQ00), 合计 (XMHJ00), DJH000, and each cashier column with a
// caption in the batch's column map; DYID00, ID0000, BEIZH* and uncaptioned
// cashier columns are not.
HandInStatistics RunHandInStatistics(Database& db, const QDateTime& from, const QDateTime& to, qint64 cashier,
                                     const QString& branch);

// "#,###.00": thousands grouped, no integer digit for an amount below one.
QString GroupedAmount(const QVariant& value);

}  // namespace his::cashier
