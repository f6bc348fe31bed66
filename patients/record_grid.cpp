#include "patients/record_grid.h"

#include <QHeaderView>
#include <QTableView>

namespace his::patients {

RecordGridModel::RecordGridModel(QList<RecordColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

void RecordGridModel::setRows(PickRows rows) {
  beginResetModel();
  rows_ = std::move(rows);
  positions_.clear();
  for (const RecordColumn& c : columns_) positions_ << int(rows_.columns.indexOf(QString::fromLatin1(c.field)));
  endResetModel();
}

QString RecordGridModel::text(int row, int column) const {
  if (row < 0 || row >= rows_.size() || column < 0 || column >= positions_.size()) return {};
  const int at = positions_.at(column);
  if (at < 0) return {};
  const QVariant& v = rows_.rows.at(row).at(at);
  if (columns_.at(column).amount) return v.isNull() ? QString() : Money::fromVariant(v).toString(2);
  return v.toString().trimmed();
}

Money RecordGridModel::sum(const char* field) const {
  const int at = int(rows_.columns.indexOf(QString::fromLatin1(field)));
  Money total;
  if (at < 0) return total;
  for (const QVariantList& r : rows_.rows) total += Money::fromVariant(r.at(at));
  return total;
}

int RecordGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_.size(); }

int RecordGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns_.size());
}

QVariant RecordGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return text(index.row(), index.column());
  if (role == Qt::ForegroundRole && colour_) return colour_(rows_, index.row());
  if (role == Qt::TextAlignmentRole && columns_.at(index.column()).amount)
    return int(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columns_.size()) return {};
  return QString::fromUtf8(columns_.at(section).title);
}

QTableView* NewRecordGrid(QWidget* parent, const char* name, RecordGridModel* model) {
  auto* grid = new QTableView(parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->setModel(model);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  grid->verticalHeader()->hide();
  return grid;
}

}  // namespace his::patients
