/*
 * Lets the operator choose which columns of a grid are shown, in a dialog with two lists.
 * ShowOptions() has AgentCreate() build a fresh dialog and read the columns, fills the lists from
 * the hidden state, runs the dialog and frees it. Buttons and double clicks only move captions
 * between the lists; the grid changes in confirm() alone, so cancelling leaves it as it was.
 * Captions, field names and widths share one index, the column number.
 */
#include "core/widgets/column_chooser.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

#include "core/messages/messages.h"
#include "core/widgets/grid_layouts.h"
#include "core/widgets/grid_model.h"

namespace his {

namespace {

// The caption is also the key by which confirm() finds the column again, so the lists must be
// filled with exactly this text.
QString Caption(const QTableView* grid, int column) {
  if (const GridModel* m = GridModelOf(grid)) return m->column(column).caption;
  return grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

}  // namespace

TDBgridEhAgent::TDBgridEhAgent(QObject* parent) : QObject(parent) {}

// The dialog is a child of the grid's window and not of this object, so it would outlive the agent
// without this.
TDBgridEhAgent::~TDBgridEhAgent() { freeDialog(); }

void TDBgridEhAgent::freeDialog() {
  // If the grid's window went first and took the dialog along, the guarded pointer is already null
  // and the delete does nothing.
  delete dialog_.data();
  dialog_ = nullptr;
  // The lists and buttons died with the dialog; these public pointers must not be left pointing at
  // them.
  lbLeft = lbRight = nullptr;
  btnRight = btnAllRight = btnLeft = btnAllLeft = btnOK = btnCancel = nullptr;
}

void TDBgridEhAgent::AgentCreate() {
  freeDialog();
  captions_.clear();
  fields_.clear();
  widths_.clear();
  // Stays false until the columns are read, so an early return tells ShowOptions() that there is
  // no dialog.
  read_ = false;
  if (!Source || !Source->model() || Source->model()->columnCount() == 0) return;

  auto* d = new QDialog(Source->window());
  d->setObjectName("AgentDialog");
  d->setWindowTitle(QStringLiteral("设置选项"));
  d->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  d->setFixedSize(420, 320);
  const QFont song(QStringLiteral("宋体"), 12);
  auto list = [&](const char* name, int left, const QString& label) {
    auto* l = new QListWidget(d);
    l->setObjectName(name);
    l->setFont(song);
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    l->setGeometry(left, 32, 130, 185);
    auto* caption = new QLabel(label, d);
    caption->setGeometry(left, 12, 130, 18);
    return l;
  };
  lbLeft = list("lbLeft", 24, QStringLiteral("待选字段："));
  lbRight = list("lbRight", 256, QStringLiteral("选中字段："));
  auto button = [&](const QString& text, int left, int top, int w, int h) {
    auto* b = new QPushButton(text, d);
    b->setGeometry(left, top, w, h);
    // Otherwise Enter in one of the lists would press a button of the dialog.
    b->setAutoDefault(false);
    return b;
  };
  btnRight = button(QStringLiteral(">(&1)"), 190, 40, 33, 25);
  btnAllRight = button(QStringLiteral(">>(&2)"), 190, 88, 33, 25);
  btnLeft = button(QStringLiteral("<(&3)"), 190, 136, 33, 25);
  btnAllLeft = button(QStringLiteral("<<(&4)"), 190, 184, 33, 25);
  btnOK = button(QStringLiteral("确定(&Q)"), 240, 250, 75, 27);
  btnCancel = button(QStringLiteral("取消(&C)"), 320, 250, 75, 27);
  connect(btnRight, &QPushButton::clicked, this, [this] { moveSelected(lbLeft, lbRight); });
  connect(btnAllRight, &QPushButton::clicked, this, [this] { moveAll(lbLeft, lbRight); });
  connect(btnLeft, &QPushButton::clicked, this, [this] { moveSelected(lbRight, lbLeft); });
  connect(btnAllLeft, &QPushButton::clicked, this, [this] { moveAll(lbRight, lbLeft); });
  connect(lbLeft, &QListWidget::itemDoubleClicked, this, [this] { moveSelected(lbLeft, lbRight); });
  connect(lbRight, &QListWidget::itemDoubleClicked, this, [this] { moveSelected(lbRight, lbLeft); });
  connect(btnOK, &QPushButton::clicked, this, &TDBgridEhAgent::confirm);
  connect(btnCancel, &QPushButton::clicked, d, &QDialog::reject);
  dialog_ = d;

  const int n = Source->model()->columnCount();
  for (int c = 0; c < n; ++c) {
    captions_ << Caption(Source, c);
    fields_ << GridColumnFieldName(Source, c);
    widths_ << QString::number(Source->columnWidth(c));
  }
  read_ = true;
}

void TDBgridEhAgent::ShowOptions() {
  if (!Source) {
    ShowWarningBox(QStringLiteral("请先运行此对象的AgentCreate过程!"));
    return;
  }
  // The grid may have changed since the last call, so an earlier dialog and its captions are
  // thrown away.
  AgentCreate();
  if (!read_) return;  // a grid without columns: nothing to choose
  lbLeft->clear();
  lbRight->clear();
  for (int c = 0; c < captions_.size(); ++c) (Source->isColumnHidden(c) ? lbLeft : lbRight)->addItem(captions_[c]);
  // NoUpdate makes the first row current without selecting it; a click on ">" then moves it
  // through the branch for an empty selection.
  if (lbLeft->count() > 0) lbLeft->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  dialog_->exec();
  freeDialog();
  read_ = false;
}

void TDBgridEhAgent::moveSelected(QListWidget* from, QListWidget* to) {
  if (from->count() == 0) return;
  QList<int> rows;
  for (int r = 0; r < from->count(); ++r)
    if (from->item(r)->isSelected()) rows << r;
  if (rows.isEmpty()) {
    // Nothing selected: the focused item moves.
    const int r = from->currentRow() >= 0 ? from->currentRow() : 0;
    // takeItem() hands the item over to the caller, so it is deleted once its text has been
    // copied.
    QListWidgetItem* item = from->takeItem(r);
    to->addItem(item->text());
    delete item;
    if (from->count() > 0) from->setCurrentRow(0);
  } else {
    // Taken from the bottom up, as the lists always moved them.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
      // Going upwards keeps the remaining row numbers right: of rows 1 and 3, row 3 goes first and
      // row 1 is still row 1. The captions therefore arrive in reverse order.
      QListWidgetItem* item = from->takeItem(*it);
      to->addItem(item->text());
      delete item;
    }
    from->clearSelection();
    // Goes to the row above the topmost one taken: after rows 2 and 4 that is row 1, after row 0
    // it is row 0.
    if (from->count() > 0) from->setCurrentRow(std::max(0, rows.first() - 1));
  }
  if (to->count() > 0) to->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

// Taking the first item each time keeps the order, unlike moveSelected().
void TDBgridEhAgent::moveAll(QListWidget* from, QListWidget* to) {
  while (from->count() > 0) {
    QListWidgetItem* item = from->takeItem(0);
    to->addItem(item->text());
    delete item;
  }
}

void TDBgridEhAgent::confirm() {
  if (lbRight->count() > 0 && Source) {
    const int n = int(captions_.size());
    // Hides the columns first, so that the loop below need only show the chosen ones. Only
    // visibility is set, so the order of the right list has no effect on the grid.
    for (int c = 0; c < n; ++c) SetGridColumnVisible(Source, c, false);
    for (int i = 0; i < lbRight->count(); ++i) {
      const int c = int(captions_.indexOf(lbRight->item(i)->text()));
      if (c >= 0) SetGridColumnVisible(Source, c, true);
    }
  }
  dialog_->accept();
}

}  // namespace his
