/*
 * Shows a list of picker rows and reports which one is current or chosen. The rows are kept in
 * rows_ and mirrored as text in the item model, so row n of the model is rows_[n] and one number
 * serves both. The markable, money and red-flag settings are read only while setRows fills the
 * model, so they must be set before it.
 */
#include "charges/pick_grid.h"

#include <QHeaderView>
#include <algorithm>
#include <QKeyEvent>
#include <QStandardItemModel>

#include "core/db/money.h"

namespace his::charges {

PickGrid::PickGrid(const Columns& columns, QWidget* parent)
    : QTableView(parent), columns_(columns), model_(new QStandardItemModel(this)) {
  setModel(model_);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  verticalHeader()->hide();
  QStringList captions;
  for (const auto& c : columns_) captions << c.first;
  model_->setHorizontalHeaderLabels(captions);
  connect(this, &QTableView::doubleClicked, this, [this] {
    if (currentIndex() >= 0) emit chosen();
  });
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { emit currentChanged2(); });
}

void PickGrid::setRows(PickRows rows) {
  // rows_ is replaced before the model is emptied, so the two can differ in length for a moment;
  // currentIndex() therefore checks its row against rows_.
  rows_ = std::move(rows);
  model_->removeRows(0, model_->rowCount());
  for (const PickRow& r : rows_) {
    QList<QStandardItem*> items;
    const bool red = !redField_.isEmpty() && r.value(redField_).toString().trimmed() == QLatin1String("Y");
    for (const auto& c : columns_) {
      const QVariant v = r.value(c.second);
      // A null amount stays blank instead of showing as 0.00.
      auto* item = new QStandardItem(moneyFields_.contains(c.second) && !v.isNull()
                                         ? Money::fromVariant(v).toString(2)
                                         : v.toString().trimmed());
      if (red) item->setForeground(Qt::red);
      // items is empty only for the first column, so that one alone gets the check box.
      if (markable_ && items.isEmpty()) {
        item->setCheckable(true);
        item->setCheckState(Qt::Unchecked);
      }
      items << item;
    }
    model_->appendRow(items);
  }
  if (!rows_.empty()) setCurrentIndex(model_->index(0, 0));
  // An empty list sets no current row, so the signal is sent here in any case. With rows,
  // listeners may hear it twice.
  emit currentChanged2();
}

QList<int> PickGrid::markedRows() const {
  QList<int> rows;
  for (int r = 0; r < model_->rowCount(); ++r)
    if (model_->item(r, 0)->checkState() == Qt::Checked) rows << r;
  return rows;
}

void PickGrid::setMarked(int row, bool marked) {
  if (row < 0 || row >= model_->rowCount()) return;
  model_->item(row, 0)->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
}

Money PickGrid::Sum(const QString& field) const {
  Money sum;
  // Adds the values as read, not the two-decimal text on show.
  for (const PickRow& r : rows_) sum += Money::fromVariant(r.value(field));
  return sum;
}

// Hides QTableView's method of the same name and returns a row number, with -1 for no row.
int PickGrid::currentIndex() const {
  const QModelIndex i = QTableView::currentIndex();
  return i.isValid() && i.row() < int(rows_.size()) ? i.row() : -1;
}

QVariantMap PickGrid::currentRowValues() const {
  const int i = currentIndex();
  return i < 0 ? QVariantMap() : rows_[size_t(i)].toMap();
}

void PickGrid::setCurrent(int row) {
  if (row < 0 || row >= int(rows_.size())) {
    selectionModel()->clear();
    emit currentChanged2();
    return;
  }
  setCurrentIndex(model_->index(row, 0));
}

void PickGrid::moveCurrent(int delta) {
  if (rows_.empty()) return;
  const int from = currentIndex();
  // With five rows and none current, a step up lands on row 4; from row 3, a step of 10 stops at
  // row 4.
  const int i = from < 0 ? (delta > 0 ? 0 : int(rows_.size()) - 1)
                         : std::clamp(from + delta, 0, int(rows_.size()) - 1);
  setCurrentIndex(model_->index(i, 0));
}

void PickGrid::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Without a current row these keys go on to the table view.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && currentIndex() >= 0) {
    emit chosen();
    return;
  }
  QTableView::keyPressEvent(event);
}

}  // namespace his::charges
