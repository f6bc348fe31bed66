/*
 * Shows a stay's daily charges in a read-only window. The constructor builds the empty table and
 * three header fields, which the opener fills; LoadDailyTotals then fetches the rows through
 * DailyTotals and can be called again for another stay.
 */
#include "settlement/daily_totals_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "settlement/settle_dialogs_service.h"

namespace his::settlement {

TfrmZYSF_HZFYXX_FPXM00::TfrmZYSF_HZFYXX_FPXM00(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_HZFYXX_FPXM00"));
  setWindowTitle(QStringLiteral("汇总显示每日费用"));
  // Closing deletes the form, so it must be created with new, and a plain pointer to it is invalid
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* head = new QHBoxLayout;
  edZYH000 = new QLineEdit(this);
  edCWH000 = new QLineEdit(this);
  edBRXM00 = new QLineEdit(this);
  for (auto [caption, e] : std::initializer_list<std::pair<const char*, QLineEdit*>>{
           {"住院号", edZYH000}, {"床位号", edCWH000}, {"姓名", edBRXM00}}) {
    e->setReadOnly(true);
    head->addWidget(new QLabel(QString::fromUtf8(caption), this));
    head->addWidget(e);
  }
  DBGrid1 = new QTableWidget(0, 3, this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setHorizontalHeaderLabels({QStringLiteral("操作日期"), QStringLiteral("票据项目"), QStringLiteral("金额")});
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->verticalHeader()->hide();
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(DBGrid1, 1);
  layout->addLayout(buttons);
  resize(520, 480);
  connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
}

void TfrmZYSF_HZFYXX_FPXM00::LoadDailyTotals(qint64 stay) {
  ZYID00 = stay;
  // Emptied before the read, so that a failed one does not leave another stay's charges on show.
  DBGrid1->setRowCount(0);
  std::vector<DailyTotalRow> rows;
  try {
    rows = DailyTotals(HisDb(), stay);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取每日费用失败！"), e.text());
    return;
  }
  // The rows must exist before setItem, which does nothing for a cell outside the table.
  DBGrid1->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    // The table owns the items and deletes them when the rows are cleared.
    DBGrid1->setItem(r, 0, new QTableWidgetItem(rows[r].date));
    // Subtotal rows are shown like the others; nothing is summed here.
    DBGrid1->setItem(r, 1, new QTableWidgetItem(rows[r].item));
    DBGrid1->setItem(r, 2, new QTableWidgetItem(rows[r].amount.toString(2)));
  }
}

}  // namespace his::settlement
