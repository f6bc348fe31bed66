#pragma once
// The rows of a pick list read whole: the pickers show them and hand the
// chosen one back by column name after the database has moved on to other
// statements (an open result would not survive them on PostgreSQL).
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include "core/db/database.h"

namespace his {

struct PickRows {
  QStringList columns;  // upper case, in select order
  QList<QVariantList> rows;

  int size() const { return rows.size(); }
  // The row by column name (upper case); empty for a row that does not exist.
  QVariantMap row(int index) const;
  QVariant value(int index, const QString& column) const;
};

PickRows ReadPickRows(Database& db, const QString& sql, const Binds& binds);

}  // namespace his
