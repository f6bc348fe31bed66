/*
 * Copies a query result into memory and looks up its rows by column name.
 */
#include "core/pickers/pick_list_service.h"

#include <QSqlRecord>

namespace his {

QVariantMap PickRows::row(int index) const {
  QVariantMap m;
  if (index < 0 || index >= rows.size()) return m;
  // If two columns share a name, the later one wins here, while value() finds the first.
  for (int c = 0; c < columns.size(); ++c) m.insert(columns[c], rows[index].value(c));
  return m;
}

QVariant PickRows::value(int index, const QString& column) const {
  // Stored names are upper case, so the lookup accepts either case; an unknown name gives -1 and
  // an invalid QVariant.
  const int c = columns.indexOf(column.toUpper());
  if (index < 0 || index >= rows.size() || c < 0) return {};
  return rows[index].value(c);
}

PickRows ReadPickRows(Database& db, const QString& sql, const Binds& binds) {
  PickRows r;
  QSqlQuery q = db.select(sql, binds);
  const QSqlRecord rec = q.record();
  // PostgreSQL names columns in lower case; the callers ask in upper case.
  for (int i = 0; i < rec.count(); ++i) r.columns << rec.fieldName(i).toUpper();
  while (q.next()) {
    QVariantList values;
    values.reserve(rec.count());
    for (int i = 0; i < rec.count(); ++i) values << q.value(i);
    r.rows << values;
  }
  q.finish();
  return r;
}

}  // namespace his
