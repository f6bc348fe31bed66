/*
 * Builds the list windows' grids and copies fetched rows into their item models as trimmed text,
 * leaving the typed values behind in the PickRows.
 */
#include "settlement/rows_model.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace his::settlement {

QTableView* RowsGrid(QWidget* parent, const char* name, QStandardItemModel* model) {
  auto* g = new QTableView(parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setModel(model);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  return g;
}


void FillRowsModel(QStandardItemModel* model, const PickRows& rows, const std::vector<GridColumn>& columns,
                   bool (*red)(const PickRows&, int)) {
  // clear() drops the header labels too, so they are set again below on each refill.
  model->clear();
  QStringList titles;
  QList<int> at;
  for (const GridColumn& c : columns) {
    titles << QString::fromUtf8(c.title);
    // The lookup is in upper case; a field the rows lack gets index -1, which yields an empty cell
    // instead of shifting the later columns.
    at << rows.columns.indexOf(QString::fromLatin1(c.field).toUpper());
  }
  model->setHorizontalHeaderLabels(titles);
  for (int r = 0; r < rows.size(); ++r) {
    const bool inRed = red && red(rows, r);
    QList<QStandardItem*> items;
    for (int i : at) {
      auto* item = new QStandardItem(i >= 0 ? rows.rows[r].value(i).toString().trimmed() : QString());
      if (inRed) item->setForeground(Qt::red);
      items << item;
    }
    model->appendRow(items);
  }
}

}  // namespace his::settlement
