#include "deposits/pending_items_form.h"

#include <QHeaderView>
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
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmMZSF_DJZMXB::LoadItems(qint64 patientId) {
  patientId_ = patientId;
  const QList<PendingItem> items = ListPendingItems(db_ ? *db_ : HisDb(), stayId_, batchId_, extraFee_);
  grid->setRowCount(int(items.size()));
  for (int r = 0; r < items.size(); ++r) {
    const PendingItem& i = items[r];
    const QString qty = i.quantity.toString(4).remove(QRegularExpression("\\.?0+$"));
    const QStringList cells{i.name, qty, i.unit, i.amount.toString(2)};
    for (int c = 0; c < cells.size(); ++c) grid->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
}

}  // namespace his::deposits
