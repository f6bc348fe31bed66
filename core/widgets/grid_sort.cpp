#include "core/widgets/grid_sort.h"

#include <QRegularExpression>

namespace his {

QString SortQueryByGridTitle(const QString& sql, const GridSortColumns& known, const QString& column,
                             bool descending) {
  static const QRegularExpression kName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)?$"));
  static const QRegularExpression kOrderBy(QStringLiteral("\\border\\s+by\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
  if (!known.columns.contains(column) || !kName.match(column).hasMatch()) return sql;
  qsizetype cut = -1;
  for (auto it = kOrderBy.globalMatch(sql); it.hasNext();) cut = it.next().capturedStart();
  const QString head = cut < 0 ? sql : sql.left(cut);
  return head.trimmed() + QStringLiteral(" ORDER BY ") + column + (descending ? QStringLiteral(" desc") : QString());
}

}  // namespace his
