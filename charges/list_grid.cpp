#include "charges/list_grid.h"

#include <QItemSelectionModel>
#include <QLabel>

namespace his::charges {

GridColumnSpec ListColumn(const char* field, const char* caption, int width, GridFooter footer, const char* footerText) {
  GridColumnSpec c;
  c.field = QString::fromLatin1(field);
  c.caption = QString::fromUtf8(caption);
  c.width = width;
  c.footer = footer;
  c.footerText = QString::fromUtf8(footerText);
  return c;
}

TDBGridEh* NewListGrid(QWidget* parent, const char* name, std::vector<GridColumnSpec> columns) {
  auto* grid = new TDBGridEh(parent);
  grid->setObjectName(QString::fromLatin1(name));
  auto* model = new GridModel(grid);
  model->setColumns(std::move(columns));
  grid->setGridModel(model);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  // A list is read, not edited: Tab goes on to the next control.
  grid->setTabKeyNavigation(false);
  return grid;
}

void SetListRows(TDBGridEh* grid, GridRowSet rows) {
  grid->gridModel()->setRows(std::move(rows));
  if (grid->gridModel()->shownRowCount() > 0) grid->setCurrentIndex(grid->gridModel()->index(0, 0));
}

void ClearListRows(TDBGridEh* grid) { grid->gridModel()->setRows(GridRowSet()); }

int ListRowCount(const TDBGridEh* grid) { return grid->gridModel()->shownRowCount(); }

QVariant ListValueAt(const TDBGridEh* grid, int row, const QString& field) {
  const GridModel* m = grid->gridModel();
  if (row < 0 || row >= m->shownRowCount()) return {};
  const int f = m->rows().fieldIndex(field);
  if (f < 0) return {};
  return m->rows().value(m->sourceRow(row), f);
}

QVariant ListValue(const TDBGridEh* grid, const QString& field) {
  return ListValueAt(grid, grid->currentIndex().isValid() ? grid->currentIndex().row() : -1, field);
}

QString ListFooter(const TDBGridEh* grid) {
  const GridModel* m = grid->gridModel();
  QStringList parts;
  for (int c = 0; c < m->columnCount(); ++c) {
    const GridColumnSpec& spec = m->column(c);
    if (spec.footer == GridFooter::None) continue;
    const QString value = m->footerValue(c);
    parts << (spec.footer == GridFooter::StaticText ? value
                                                    : QString(spec.caption).replace('|', QString()) + QStringLiteral("：") + value);
  }
  return parts.join(QStringLiteral("    "));
}

QLabel* NewFooterLabel(QWidget* parent, const char* name, TDBGridEh* grid) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  auto follow = [label, grid] { label->setText(ListFooter(grid)); };
  QObject::connect(grid->gridModel(), &QAbstractItemModel::modelReset, label, follow);
  follow();
  return label;
}

}  // namespace his::charges
