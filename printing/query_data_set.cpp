/*
 * Copies a whole select result into memory, each row's values in the order of the upper-cased
 * column names; a select without rows still yields its columns.
 */
#include "printing/query_data_set.h"

#include <QSqlRecord>

namespace his::printing {

DataSet QueryDataSet(Database& db, const QString& sql, const Binds& binds) {
  QSqlQuery q = db.select(sql, binds);
  DataSet data;
  const QSqlRecord rec = q.record();
  for (int i = 0; i < rec.count(); ++i) data.columns << rec.fieldName(i).toUpper();
  while (q.next()) {
    QVariantList row;
    for (int i = 0; i < rec.count(); ++i) row << q.value(i);
    data.rows.push_back(std::move(row));
  }
  return data;
}

}  // namespace his::printing
