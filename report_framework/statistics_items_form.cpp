/*
 * Runs a dialog in which the operator moves charge items between an available and a chosen list,
 * orders the chosen ones and saves them. The constructor builds the widgets and then loads both
 * lists from the database. After that, buttons and drops change only the two list widgets, which
 * hold the whole state between loading and saving. Each row carries its item code as data, and
 * confirming writes the chosen codes in their shown order, while cancelling writes nothing.
 */
#include "report_framework/statistics_items_form.h"

#include <QApplication>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "report_framework/statistics_items_service.h"

namespace his::report_framework {

namespace {

// The code is kept under its own role, so it never has to be cut out of the shown "name(code)"
// text.
constexpr int kCodeRole = Qt::UserRole + 1;

QListWidgetItem* NewItem(const StatisticsItem& item) {
  auto* i = new QListWidgetItem(item.name + QStringLiteral("(") + item.code + QStringLiteral(")"));
  i->setData(kCodeRole, item.code);
  return i;
}

// Reads the codes from top to bottom, so the order of the rows becomes the order of the result.
QStringList Codes(const QListWidget* list) {
  QStringList out;
  for (int r = 0; r < list->count(); ++r) out << list->item(r)->data(kCodeRole).toString();
  return out;
}

// The rows come back in ascending order. Callers depend on this: they walk the list backwards to
// remove from the bottom, and take first() and last() as the edges of the selection.
QList<int> SelectedRows(const QListWidget* list) {
  QList<int> rows;
  for (int r = 0; r < list->count(); ++r)
    if (list->item(r)->isSelected()) rows << r;
  return rows;
}

QListWidget* NewList(QWidget* parent, const char* name) {
  auto* l = new QListWidget(parent);
  l->setObjectName(name);
  l->setSelectionMode(QAbstractItemView::ExtendedSelection);
  l->setDragEnabled(true);
  l->setAcceptDrops(true);
  l->setDragDropMode(QAbstractItemView::DragDrop);
  l->setDefaultDropAction(Qt::MoveAction);
  return l;
}

}  // namespace

TFormZYSF_SetParams::TFormZYSF_SetParams(QWidget* parent) : QDialog(parent) {
  setObjectName("FormZYSF_SetParams");
  setWindowTitle(QStringLiteral("设置统计参数"));
  setMaximumSize(523, 436);
  auto* root = new QVBoxLayout(this);
  auto* heading = new QLabel(QStringLiteral("设置系统统计参数"), this);
  QFont big = heading->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  heading->setFont(big);
  root->addWidget(heading, 0, Qt::AlignHCenter);
  auto* lists = new QGridLayout;
  lbAvailable = NewList(this, "lbAvailable");
  lbChosen = NewList(this, "lbChosen");
  lists->addWidget(new QLabel(QStringLiteral("核算项目："), this), 0, 0);
  lists->addWidget(new QLabel(QStringLiteral("需要统计的收费项目："), this), 0, 2);
  lists->addWidget(lbAvailable, 1, 0);
  lists->addWidget(lbChosen, 1, 2);
  auto* middle = new QVBoxLayout;
  auto button = [&](const char* name, const char* hint, const char* text) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setToolTip(QString::fromUtf8(hint));
    b->setText(QString::fromUtf8(text));
    middle->addWidget(b);
    return b;
  };
  SpeedButton1 = button("SpeedButton1", "增加", ">");
  SpeedButton2 = button("SpeedButton2", "增加全部", ">>");
  SpeedButton3 = button("SpeedButton3", "删除", "<");
  SpeedButton4 = button("SpeedButton4", "全部删除", "<<");
  SpeedButton5 = button("SpeedButton5", "上移一位", "↑");
  SpeedButton6 = button("SpeedButton6", "下移一位", "↓");
  SpeedButton7 = button("SpeedButton7", "上移到顶", "⇈");
  SpeedButton8 = button("SpeedButton8", "下移到底", "⇊");
  lists->addLayout(middle, 1, 1);
  root->addLayout(lists);
  auto* buttons = new QHBoxLayout;
  BitBtn1 = new QPushButton(QStringLiteral("确定&Q"), this);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn2 = new QPushButton(QStringLiteral("取消&X"), this);
  BitBtn2->setObjectName("BitBtn2");
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  root->addLayout(buttons);

  connect(SpeedButton1, &QToolButton::clicked, this, &TFormZYSF_SetParams::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &TFormZYSF_SetParams::SpeedButton2Click);
  connect(SpeedButton3, &QToolButton::clicked, this, &TFormZYSF_SetParams::SpeedButton3Click);
  connect(SpeedButton4, &QToolButton::clicked, this, &TFormZYSF_SetParams::SpeedButton4Click);
  connect(SpeedButton5, &QToolButton::clicked, this, &TFormZYSF_SetParams::SpeedButton5Click);
  connect(SpeedButton6, &QToolButton::clicked, this, &TFormZYSF_SetParams::SpeedButton6Click);
  connect(SpeedButton7, &QToolButton::clicked, this, &TFormZYSF_SetParams::SpeedButton7Click);
  connect(SpeedButton8, &QToolButton::clicked, this, &TFormZYSF_SetParams::SpeedButton8Click);
  connect(BitBtn1, &QPushButton::clicked, this, &TFormZYSF_SetParams::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  // Drops are ours: the lists move items as the rules below say.
  for (QListWidget* l : {lbAvailable, lbChosen}) l->viewport()->installEventFilter(this);
  // Comes last because it fills the lists created above.
  FormShow();
}

// Empties both lists before loading, so a repeated call does not double the rows. When loading
// throws a DbError, both lists stay empty, since rows are added only after the load has returned.
void TFormZYSF_SetParams::FormShow() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  lbAvailable->clear();
  lbChosen->clear();
  try {
    const StatisticsItemLists lists = LoadStatisticsItems(HisDb());
    for (const StatisticsItem& i : lists.chosen) lbChosen->addItem(NewItem(i));
    for (const StatisticsItem& i : lists.available) lbAvailable->addItem(NewItem(i));
  } catch (const DbError& e) {
    // The wait cursor is lifted before the message appears, so the operator does not answer it
    // under an hourglass.
    QApplication::restoreOverrideCursor();
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取核算项目失败!"), e.text());
    return;
  }
  QApplication::restoreOverrideCursor();
}

QStringList TFormZYSF_SetParams::AvailableCodes() const { return Codes(lbAvailable); }
QStringList TFormZYSF_SetParams::ChosenCodes() const { return Codes(lbChosen); }

// Puts an item back before the first available row with a greater code, which keeps a list sorted
// by code in order: "02" goes between "01" and "03". Codes are compared as text without outer
// blanks, so "10" comes before "9". An equal code lands after the existing one, and the greatest
// code goes to the end.
void TFormZYSF_SetParams::ReturnItem(const QString& text, const QString& code) {
  auto* item = new QListWidgetItem(text);
  item->setData(kCodeRole, code);
  for (int r = 0; r < lbAvailable->count(); ++r)
    if (lbAvailable->item(r)->data(kCodeRole).toString().trimmed() > code.trimmed()) {
      lbAvailable->insertItem(r, item);
      return;
    }
  lbAvailable->addItem(item);
}

void TFormZYSF_SetParams::SpeedButton1Click() {
  const QList<int> rows = SelectedRows(lbAvailable);
  // Copies are appended from the top down, which keeps the selected items in their order. The
  // originals are still in place here, so the row numbers hold.
  for (int r : rows) lbChosen->addItem(lbAvailable->item(r)->clone());
  // Deleting from the bottom up keeps the remaining smaller row numbers valid. takeItem hands over
  // ownership, hence the delete.
  for (auto it = rows.crbegin(); it != rows.crend(); ++it) delete lbAvailable->takeItem(*it);
  for (int r = 0; r < lbChosen->count(); ++r) lbChosen->item(r)->setSelected(false);
}

void TFormZYSF_SetParams::SpeedButton2Click() {
  while (lbAvailable->count() > 0) {
    QListWidgetItem* item = lbAvailable->takeItem(0);
    item->setSelected(false);
    lbChosen->addItem(item);
  }
}

void TFormZYSF_SetParams::SpeedButton3Click() {
  const QList<int> rows = SelectedRows(lbChosen);
  // Goes from the bottom up because every removal shifts the rows below it. ReturnItem builds a
  // new item from text and code, so the one taken out is deleted.
  for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
    QListWidgetItem* item = lbChosen->takeItem(*it);
    ReturnItem(item->text(), item->data(kCodeRole).toString());
    delete item;
  }
}

void TFormZYSF_SetParams::SpeedButton4Click() {
  while (lbChosen->count() > 0) {
    QListWidgetItem* item = lbChosen->takeItem(0);
    ReturnItem(item->text(), item->data(kCodeRole).toString());
    delete item;
  }
}

// Moves each selected row up by one, from the top down. A row at the top, or right below a
// selected row that could not move, stays: rows 0, 1 and 3 become 0, 1 and 2. A block at rows 1
// and 2 moves whole, because once the first has moved, an unselected item lies above the second.
void TFormZYSF_SetParams::SpeedButton5Click() {
  for (int r : SelectedRows(lbChosen)) {
    if (r == 0 || lbChosen->item(r - 1)->isSelected()) continue;
    QListWidgetItem* item = lbChosen->takeItem(r);
    lbChosen->insertItem(r - 1, item);
    item->setSelected(true);
  }
}

// The mirror of the upward step: working from the bottom lets a selected block move down whole,
// and a block already at the end stays put.
void TFormZYSF_SetParams::SpeedButton6Click() {
  const QList<int> rows = SelectedRows(lbChosen);
  for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
    const int r = *it;
    if (r == lbChosen->count() - 1 || lbChosen->item(r + 1)->isSelected()) continue;
    QListWidgetItem* item = lbChosen->takeItem(r);
    lbChosen->insertItem(r + 1, item);
    item->setSelected(true);
  }
}

void TFormZYSF_SetParams::SpeedButton7Click() {
  const QList<int> rows = SelectedRows(lbChosen);
  if (rows.isEmpty()) return;
  // All selected rows move by the distance of the first one, so the gaps between them remain: rows
  // 2 and 4 become 0 and 2.
  const int distance = rows.first();
  for (int r : rows) {
    QListWidgetItem* item = lbChosen->takeItem(r);
    lbChosen->insertItem(r - distance, item);
    item->setSelected(true);
  }
}

void TFormZYSF_SetParams::SpeedButton8Click() {
  const QList<int> rows = SelectedRows(lbChosen);
  if (rows.isEmpty()) return;
  // The last selected row sets the distance. With six rows and 1 and 3 selected it is 5 - 3 = 2,
  // giving rows 3 and 5. Going from the bottom up leaves the rows still to be moved unshifted.
  const int distance = lbChosen->count() - 1 - rows.last();
  for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
    QListWidgetItem* item = lbChosen->takeItem(*it);
    lbChosen->insertItem(*it + distance, item);
    item->setSelected(true);
  }
}

void TFormZYSF_SetParams::DropOnChosen() {
  // Taken from the bottom up, so they arrive in reverse order.
  const QList<int> rows = SelectedRows(lbAvailable);
  for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
    QListWidgetItem* item = lbAvailable->takeItem(*it);
    item->setSelected(false);
    lbChosen->addItem(item);
  }
}

// The point of the drop does not matter here, as the items are sorted back in by code.
void TFormZYSF_SetParams::DropOnAvailable() { SpeedButton3Click(); }

void TFormZYSF_SetParams::DropWithinChosen(int row) { MoveSelectedTo(row); }

void TFormZYSF_SetParams::MoveSelectedTo(int target) {
  if (target < 0 || target >= lbChosen->count()) return;
  const QList<int> rows = SelectedRows(lbChosen);
  for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
    QListWidgetItem* item = lbChosen->takeItem(*it);
    // The target counts rows after the removal: with A, B, C, D, moving A to row 2 gives B, C, A,
    // D. A target on the old last row equals the reduced count and so appends.
    lbChosen->insertItem(std::min(target, lbChosen->count()), item);
    item->setSelected(true);
  }
}

// Handles drops on the two viewports by where they come from and where they land. A drop within
// the available list or from elsewhere changes nothing, but is still consumed.
bool TFormZYSF_SetParams::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    auto* source = qobject_cast<QListWidget*>(drop->source());
    if (watched == lbChosen->viewport()) {
      if (source == lbAvailable) DropOnChosen();
      else if (source == lbChosen) {
        const QModelIndex at = lbChosen->indexAt(drop->position().toPoint());
        // A drop on the empty space below the rows counts as a drop on the last row.
        DropWithinChosen(at.isValid() ? at.row() : lbChosen->count() - 1);
      }
    } else if (watched == lbAvailable->viewport() && source == lbChosen) {
      DropOnAvailable();
    }
    // Reporting no action keeps the source list from removing its selected rows after the drag, as
    // it would after a move; the handlers above have already moved the items. Returning true keeps
    // the target list from inserting the dropped data itself.
    drop->setDropAction(Qt::IgnoreAction);
    drop->accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// The dialog closes as accepted only after the save succeeded. On a DbError it stays open with the
// operator's arrangement, so confirming can be tried again.
void TFormZYSF_SetParams::BitBtn1Click() {
  try {
    SaveStatisticsItems(HisDb(), ChosenCodes());
  } catch (const DbError& e) {
    // Nothing of the new list was kept; the previous one stands.
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("保存统计参数失败!"), e.text());
    return;
  }
  accept();
}

}  // namespace his::report_framework
