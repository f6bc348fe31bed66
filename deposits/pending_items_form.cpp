/*
 * Fills a four-column, read-only grid with the pending items of one stay, and turns wheel
 * movements over table views anywhere in the program into single row steps. The opener passes the
 * stay, the batch and the extra fee through the setters and then calls LoadItems, which reads them
 * from the fields. The wheel handling is a filter on the application object, separate from the
 * list itself.
 */
#include "deposits/pending_items_form.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QRegularExpression>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/session/data_module.h"
#include "deposits/pending_charges.h"

namespace his::deposits {

TFrmMZSF_DJZMXB::TFrmMZSF_DJZMXB(QWidget* parent) : QDialog(parent) {
  setObjectName("TFrmMZSF_DJZMXB");
  setWindowTitle(QStringLiteral("待记账明细"));
  auto* root = new QVBoxLayout(this);
  grid = new QTableWidget(this);
  grid->setColumnCount(4);
  grid->setHorizontalHeaderLabels({QStringLiteral("项目名称"), QStringLiteral("数量"), QStringLiteral("单位/规格"),
                                   QStringLiteral("金额")});
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  root->addWidget(grid);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  root->addWidget(BtnExit, 0, Qt::AlignRight);
  // Leaving through reject only hides the dialog; the wheel filter stays active until the object
  // is destroyed.
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
  // Every grid of the program, for as long as this window lives.
  qApp->installEventFilter(this);
}

bool TFrmMZSF_DJZMXB::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel) return QDialog::eventFilter(watched, event);
  // A wheel turn reaches a grid's viewport (or the grid itself).
  auto* view = qobject_cast<QTableView*>(watched);
  if (!view && watched->parent()) {
    view = qobject_cast<QTableView*>(watched->parent());
    // A child of the grid other than its viewport, such as a header, keeps its normal wheel
    // behaviour.
    if (view && view->viewport() != watched) view = nullptr;
  }
  if (!view) return QDialog::eventFilter(watched, event);
  const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
  // A purely sideways turn over a grid is swallowed.
  if (delta == 0) return true;
  // Turned towards the user: the next row; away: the row before.
  const int key = delta < 0 ? Qt::Key_Down : Qt::Key_Up;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &press);
  QCoreApplication::sendEvent(view, &release);
  return true;
}

void TFrmMZSF_DJZMXB::LoadItems(qint64 patientId) {
  patientId_ = patientId;
  const QList<PendingItem> items = ListPendingItems(db_ ? *db_ : HisDb(), stayId_, batchId_, extraFee_);
  grid->setRowCount(int(items.size()));
  for (int r = 0; r < items.size(); ++r) {
    const PendingItem& i = items[r];
    // Drops trailing zeros and a bare point: 2.5000 becomes 2.5, and 10.0000 becomes 10 because
    // the match must reach the end.
    const QString qty = i.quantity.toString(4).remove(QRegularExpression("\\.?0+$"));
    const QStringList cells{i.name, qty, i.unit, i.amount.toString(2)};
    for (int c = 0; c < cells.size(); ++c) grid->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
}

}  // namespace his::deposits
