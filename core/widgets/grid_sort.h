#pragma once
// Sorting a listing by the grid titles the operator marked: the listing's
// statement keeps its conditions and its binds and takes a new ORDER BY on
// the columns under those titles. The columns come from the grid's own list
// of columns, never from a text the operator or a file supplied, so a title
// can only ever name one of them. The statement keeps its case (literals
// stay as written) and only its own ORDER BY, the last one outside brackets
// and quotes, is replaced.
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class QHeaderView;

#include "core/db/database.h"
#include "core/widgets/grid_model.h"

namespace his {

// The columns a grid may be sorted by, in the grid's order, each as the
// listing names it ("A.QDH000", "ZYH000", an alias, "\"金额\"").
struct GridSortColumns {
  QStringList columns;
  // The column under the grid's `index`-th column; empty when there is none.
  QString at(int index) const { return index >= 0 && index < columns.size() ? columns.at(index) : QString(); }
};

// The field names of a grid model's columns (the select's names or aliases).
GridSortColumns SortColumnsOf(const GridModel& model);

// The statement without its own ORDER BY.
QString WithoutOrderBy(const QString& sql);

// One column: the statement cut before its own "order by" (any case, any
// blanks between the two words), then " ORDER BY " with the column, " desc"
// for a descending mark. A column that is not among the known ones, or not a
// name, leaves the statement as it was.
QString SortQueryByGridTitle(const QString& sql, const GridSortColumns& known, const QString& column,
                             bool descending);

// The grid's markers (grid column, marker) in left-to-right order: each
// marked column's known name, " DESC" when descending; no marked column (or
// none known) gives the statement without ORDER BY.
QString SortQueryByGridTitle(const QString& sql, const GridSortColumns& known,
                             const QList<std::pair<int, SortMarker>>& markers);

// Runs the listing again sorted by the model's markers, with the same binds,
// and puts the rows into the model. A failing statement throws DbError and
// leaves the rows shown as they were.
void ReloadSortedByGridTitles(Database& db, GridModel& model, const QString& sql, const Binds& binds,
                              const GridSortColumns& known, const QHash<QString, GridValueType>& types = {});

// The title marks of a grid filled from a listing's rows rather than a
// GridModel: a click on a title marks that column ascending, a second one
// descending, a third none; a click on another title moves the mark there.
// The header shows the mark; the listing runs again ordered by markers().
class TitleSortMarks {
 public:
  void Click(QHeaderView* header, int column);
  void Clear(QHeaderView* header);
  QList<std::pair<int, SortMarker>> markers() const;

 private:
  int column_ = -1;
  SortMarker marker_ = SortMarker::None;
};

// The statement ordered by the marks when there are any, else as it is.
QString SortedByMarks(const QString& sql, const QStringList& columns, const QList<std::pair<int, SortMarker>>& marks);

}  // namespace his
