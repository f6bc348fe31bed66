#pragma once
// Sorting a listing by the grid title the operator clicked: the listing's
// statement keeps its conditions and takes a new ORDER BY on the column under
// that title. The column comes from the grid's own list of columns, never from
// a text the operator or a file supplied, so a title can only ever name one of
// them.
#include <QString>
#include <QStringList>

namespace his {

// The columns a grid may be sorted by, in the grid's order, each as the
// listing names it ("A.QDH000", "ZYH000").
struct GridSortColumns {
  QStringList columns;
  // The column under the grid's `index`-th column; empty when there is none.
  QString at(int index) const { return index >= 0 && index < columns.size() ? columns.at(index) : QString(); }
};

// The statement cut before its last "order by" (any case, any blanks between
// the two words), then " ORDER BY " with the column, " desc" for a descending
// mark. A column that is not among the known ones, or not a plain (optionally
// qualified) name, leaves the statement as it was.
QString SortQueryByGridTitle(const QString& sql, const GridSortColumns& known, const QString& column,
                             bool descending);

}  // namespace his
