/*
 * Keeps a result and the grid that shows it in step: model row r shows rows_ row r, so the grid's
 * current index also serves as the index into rows_. ShowRows replaces both together, and moving,
 * choosing and reading the current row rely on that match.
 */
#include "core/pickers/pick_list_form.h"

#include <QHeaderView>
#include <algorithm>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>

#include "core/messages/messages.h"

namespace his {

PickListDialog::PickListDialog(const Columns& columns, QWidget* parent) : QDialog(parent), columns_(columns) {
  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("DBGrid1"));
  model_ = new QStandardItemModel(0, columns_.size(), this);
  for (int c = 0; c < columns_.size(); ++c) model_->setHeaderData(c, Qt::Horizontal, columns_[c].first);
  grid_->setModel(model_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->verticalHeader()->hide();
  grid_->installEventFilter(this);
  connect(grid_, &QTableView::doubleClicked, this, [this] { ChooseCurrent(); });
}

void PickListDialog::ShowRows(PickRows rows) {
  rows_ = std::move(rows);
  listOpen_ = true;
  // Removing the old rows also drops the current index, so an empty result leaves CurrentIndex()
  // at -1 and ChooseCurrent refuses, even though listOpen_ is true.
  model_->removeRows(0, model_->rowCount());
  model_->setRowCount(rows_.size());
  for (int r = 0; r < rows_.size(); ++r)
    for (int c = 0; c < columns_.size(); ++c)
      model_->setItem(r, c, new QStandardItem(rows_.value(r, columns_[c].second).toString().trimmed()));
  if (rows_.size() > 0) grid_->setCurrentIndex(model_->index(0, 0));
}

int PickListDialog::CurrentIndex() const {
  const QModelIndex i = grid_->currentIndex();
  return i.isValid() ? i.row() : -1;
}

QVariantMap PickListDialog::CurrentRow() const { return rows_.row(CurrentIndex()); }

void PickListDialog::MoveRow(int delta) {
  // std::clamp needs a lower bound not above the upper one, which would be -1 for an empty list.
  if (rows_.size() == 0) return;
  const int from = std::max(0, CurrentIndex());
  // With four rows, row 1 and a delta of 20, 21 is clamped to 3, the last row.
  grid_->setCurrentIndex(model_->index(std::clamp(from + delta, 0, rows_.size() - 1), 0));
}

void PickListDialog::ChooseCurrent() {
  if (!listOpen_ || CurrentIndex() < 0) {
    ShowWarningBox(kNothingToChoose);
    return;
  }
  accept();
}

bool PickListDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      ChooseCurrent();
      // Returning true keeps the table from handling the same key as well.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace his
