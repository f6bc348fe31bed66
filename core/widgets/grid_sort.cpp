/*
 * Rewrites a listing's statement so that its rows come back in the order of the marked grid
 * titles. A title is handled as an index into the known columns; the index becomes a column name,
 * the name is checked against a pattern, and the statement's last outer ORDER BY gives way to the
 * new one. TitleSortMarks holds the one marked title between clicks, while the reload takes its
 * marks from the grid model.
 */
#include "core/widgets/grid_sort.h"

#include <QHeaderView>
#include <QRegularExpression>

namespace his {

namespace {

// A name the program put in a grid's list: a column, a qualified column, a
// quoted alias or a call on names and numbers ("NVL(A.JE0000, 0)").
bool IsSortName(const QString& column) {
  static const QRegularExpression kName(QStringLiteral(
      "^(?:[A-Za-z_][A-Za-z0-9_]*(?:\\.[A-Za-z_][A-Za-z0-9_]*)?(?:\\([A-Za-z0-9_., ]*\\))?|\"[^\"]+\")$"));
  return kName.match(column).hasMatch();
}

// Where the statement's own ORDER BY starts (outside brackets and quotes),
// or -1.
qsizetype OwnOrderBy(const QString& sql) {
  // The match is anchored, since it is tried on the rest of the text from each candidate letter o
  // on; the character before must not be a letter or digit, or the o belongs to a longer word.
  static const QRegularExpression kOrderBy(QStringLiteral("^order\\s+by\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
  int depth = 0;
  QChar quote;
  qsizetype found = -1;
  for (qsizetype i = 0; i < sql.size(); ++i) {
    const QChar ch = sql[i];
    if (!quote.isNull()) {
      // A doubled quote inside a literal closes and at once reopens it, so the text after it still
      // counts as quoted.
      if (ch == quote) quote = QChar();
      continue;
    }
    if (ch == '\'' || ch == '"') quote = ch;
    else if (ch == '(') ++depth;
    else if (ch == ')') --depth;
    else if (depth == 0 && (ch == 'o' || ch == 'O') && (i == 0 || !sql[i - 1].isLetterOrNumber()) &&
             kOrderBy.match(QStringView(sql).mid(i)).hasMatch())
      found = i;
  }
  return found;
}

}  // namespace

GridSortColumns SortColumnsOf(const GridModel& model) {
  GridSortColumns known;
  // The order must follow the model's columns, as markers address them by index.
  for (const GridColumnSpec& c : model.columns()) known.columns << c.field;
  return known;
}

QString WithoutOrderBy(const QString& sql) {
  const qsizetype cut = OwnOrderBy(sql);
  return (cut < 0 ? sql : sql.left(cut)).trimmed();
}

QString SortQueryByGridTitle(const QString& sql, const GridSortColumns& known, const QString& column,
                             bool descending) {
  // Unlike the overload with markers, a refused column keeps the statement's own ORDER BY.
  if (!known.columns.contains(column) || !IsSortName(column)) return sql;
  return WithoutOrderBy(sql) + QStringLiteral(" ORDER BY ") + column + (descending ? QStringLiteral(" desc") : QString());
}

QString SortQueryByGridTitle(const QString& sql, const GridSortColumns& known,
                             const QList<std::pair<int, SortMarker>>& markers) {
  QStringList order;
  // The list order is the sort priority: with columns X, Y, Z the markers (2, Descending), (0,
  // Ascending) give " ORDER BY Z DESC,X".
  for (const auto& [index, marker] : markers) {
    const QString column = known.at(index);
    if (marker == SortMarker::None || column.isEmpty() || !IsSortName(column)) continue;
    order << column + (marker == SortMarker::Descending ? QStringLiteral(" DESC") : QString());
  }
  const QString head = WithoutOrderBy(sql);
  return order.isEmpty() ? head : head + QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(","));
}

void ReloadSortedByGridTitles(Database& db, GridModel& model, const QString& sql, const Binds& binds,
                              const GridSortColumns& known, const QHash<QString, GridValueType>& types) {
  QSqlQuery q = db.select(SortQueryByGridTitle(sql, known, model.sortMarkers()), binds);
  model.setRows(GridRowSet::FromQuery(q, types));
}

void TitleSortMarks::Click(QHeaderView* header, int column) {
  if (column != column_) {
    column_ = column;
    marker_ = SortMarker::Ascending;
  } else {
    // The column stays remembered at None, so a fourth click on the same title starts again at
    // Ascending.
    marker_ = marker_ == SortMarker::None        ? SortMarker::Ascending
              : marker_ == SortMarker::Ascending ? SortMarker::Descending
                                                 : SortMarker::None;
  }
  header->setSortIndicatorShown(marker_ != SortMarker::None);
  if (marker_ != SortMarker::None)
    header->setSortIndicator(column_, marker_ == SortMarker::Ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TitleSortMarks::Clear(QHeaderView* header) {
  column_ = -1;
  marker_ = SortMarker::None;
  header->setSortIndicatorShown(false);
}

QList<std::pair<int, SortMarker>> TitleSortMarks::markers() const {
  if (column_ < 0 || marker_ == SortMarker::None) return {};
  return {{column_, marker_}};
}

QString SortedByMarks(const QString& sql, const QStringList& columns, const QList<std::pair<int, SortMarker>>& marks) {
  // Without this return the overload would cut the statement's own ORDER BY when nothing is
  // marked.
  if (marks.isEmpty()) return sql;
  return SortQueryByGridTitle(sql, GridSortColumns{columns}, marks);
}

}  // namespace his
