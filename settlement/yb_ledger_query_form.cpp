/*
 * Builds the ledger window in code and passes its fields to the query service. A query reads the
 * widgets into a LedgerQuery, hands it to QueryLedger and rebuilds the grid's model from the
 * returned rows; printing reads the same widgets for its heading and gives the grid itself to
 * PrintGrid. The form keeps no separate copy of rows or query, so the model behind DBGrid1 is its
 * only result state.
 */
#include "settlement/yb_ledger_query_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "printing/print_grid_form.h"

namespace his::settlement {

TFrmMZSF_YBLSZ0::TFrmMZSF_YBLSZ0(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("FrmMZSF_YBLSZ0"));
  setWindowTitle(QStringLiteral("医保接口数据交换流水账查询"));
  // Closing destroys the form, so it has to be created with new, and a caller must not use its
  // pointer after close.
  setAttribute(Qt::WA_DeleteOnClose);
  edBRXM00 = new QLineEdit(this);
  edSFY000 = new QComboBox(this);
  edSFY000->setEditable(true);
  // The blank first entry is the default and means no cashier filter. As the box is editable, a
  // name can also be typed when the list holds none.
  edSFY000->addItem(QString());
  try {
    QSqlQuery q = HisDb().select("select ZWXM00 from VW_SF_SFY000 order by YGBH00");
    while (q.next()) edSFY000->addItem(q.value(0).toString().trimmed());
  } catch (const DbError&) {
  }
  const QDate today = QDate::currentDate();
  edFromDate = new QDateEdit(today, this);
  edToDate = new QDateEdit(today, this);
  edFromTime = new QTimeEdit(QTime(0, 0, 0), this);
  edToTime = new QTimeEdit(QTime(23, 59, 59), this);
  for (QTimeEdit* t : {edFromTime, edToTime}) t->setDisplayFormat("HH:mm:ss");
  BtnQuery = new QPushButton(QStringLiteral("查询(&U)"), this);
  BtnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
  BtnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(QStringLiteral("病人姓名"), this));
  head->addWidget(edBRXM00);
  head->addWidget(new QLabel(QStringLiteral("收费员"), this));
  head->addWidget(edSFY000);
  head->addWidget(new QLabel(QStringLiteral("从"), this));
  head->addWidget(edFromDate);
  head->addWidget(edFromTime);
  head->addWidget(new QLabel(QStringLiteral("到"), this));
  head->addWidget(edToDate);
  head->addWidget(edToTime);
  head->addWidget(BtnQuery);
  head->addWidget(BtnPrint);
  head->addWidget(BtnClose);
  // The column count comes from the titles while cells are appended by position, so LedgerTitles
  // and LedgerColumns must keep the same length and order.
  model = new QStandardItemModel(0, int(LedgerTitles().size()), this);
  model->setHorizontalHeaderLabels(LedgerTitles());
  DBGrid1 = new QTableView(this);
  DBGrid1->setModel(model);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->verticalHeader()->hide();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(DBGrid1, 1);
  connect(BtnQuery, &QPushButton::clicked, this, [this] { BtnQueryClick(); });
  connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
  connect(BtnClose, &QPushButton::clicked, this, [this] { close(); });
}

LedgerQuery TFrmMZSF_YBLSZ0::CurrentQuery() const {
  LedgerQuery q;
  q.from = edFromDate->date();
  q.to = edToDate->date();
  q.fromTime = edFromTime->time();
  q.toTime = edToTime->time();
  q.name = edBRXM00->text().trimmed();
  q.cashier = edSFY000->currentText().trimmed();
  return q;
}

void TFrmMZSF_YBLSZ0::BtnQueryClick() {
  // Old rows go before the query runs, so after a failure the grid is empty and can't pass for an
  // answer to the new fields.
  model->removeRows(0, model->rowCount());
  std::vector<QVariantList> rows;
  try {
    rows = QueryLedger(HisDb(), CurrentQuery());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询医保接口流水账失败！"), e.text());
    return;
  }
  for (const QVariantList& row : rows) {
    QList<QStandardItem*> items;
    for (const QVariant& v : row) items << new QStandardItem(v.toString().trimmed());
    // appendRow hands the items to the model, which deletes them at the next removeRows.
    model->appendRow(items);
  }
}

void TFrmMZSF_YBLSZ0::BtnPrintClick() {
  const LedgerPrintTexts t = LedgerPrint(Session().HospitalShortName, windowTitle(), CurrentQuery(),
                                         Session().OperatorName, QDate::currentDate());
  printing::PrintGrid(DBGrid1, t.title, t.subtitle, t.footer, {}, {}, {});
}

}  // namespace his::settlement
