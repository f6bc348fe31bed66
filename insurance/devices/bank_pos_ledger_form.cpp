/*
 * Lists the terminal ledger for a period, a cashier and a kind, and hands the list to the grid
 * printer. Each show resets the period to today and the cashier to the logged-in operator, then
 * queries. btnQueryClick rebuilds the whole model from the current filter edits, whether it was
 * started by the button, a change of kind or the show itself. It also decides whether printing is
 * possible.
 */
#include "insurance/devices/bank_pos_ledger_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "insurance/devices/bank_pos_service.h"
#include "printing/print_grid_form.h"

namespace his::insurance {

namespace {
struct Column {
  const char* name;
  const char* title;
};
// The order here is the column order of the grid, and each name is looked up in the query result.
// btnQueryClick picks out the two amount columns by name, so renaming one here would lose its
// money format.
const Column kColumns[] = {
    {"ZTMCOO", "状态"},       {"JYLXMC", "交易类型"},   {"BRXM00", "病人姓名"}, {"ZYH000", "住院号"},
    {"JYJE00", "交易金额"},   {"SKJE00", "刷卡金额"},   {"MISLSH", "MIS流水号"}, {"ZDLSH0", "终端流水号"},
    {"XTCKH0", "系统参考号"}, {"JYRQ00", "交易日期"},   {"FKHMC0", "发卡行"},   {"PBHKH0", "卡号"},
    {"CZYXM0", "收费员"},     {"CZRQ00", "操作日期"},   {"CZSJ00", "操作时间"}, {"DJH000", "单据号"},
};
}  // namespace

TFrmMZSF_POSJYCX::TFrmMZSF_POSJYCX(QWidget* parent) : QDialog(parent) {
  setObjectName("FrmMZSF_POSJYCX");
  setWindowTitle("POS刷卡流水账查询");
  auto* main = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  dtpFrom = new QDateEdit(this);
  tmFrom = new QTimeEdit(this);
  dtpTo = new QDateEdit(this);
  tmTo = new QTimeEdit(this);
  for (QDateEdit* d : {dtpFrom, dtpTo}) d->setDisplayFormat("yyyy-MM-dd");
  for (QTimeEdit* t : {tmFrom, tmTo}) t->setDisplayFormat("HH:mm:ss");
  edCZY = new TInputEditBDE(this);
  edCZY->setObjectName("edCZY");
  {
    TQueryOption& o = edCZY->QueryOption;
    o.TableName = "VW_ZY_SFY000";
    // FieldList holds four texts for each field, so its twenty entries make the five fields stated
    // here; change both together.
    o.FieldNumber = 5;
    // The name first: a chosen row leaves the name in the edit, which is
    // what the ledger rows record.
    o.FieldList = {"ZWXM00", "姓名", "100", "是", "XKH000", "胸卡号", "50", "是", "PYSM00", "拼音编码", "80", "是",
                   "WBSM00", "五笔编码", "80", "是", "BMMC00", "所在部门", "120", "是"};
    o.InputFieldBM = "XKH000";
    o.InputFieldMC = "ZWXM00";
    o.InputFieldPYM = "PYSM00";
    o.InputFieldWBM = "WBSM00";
    edCZY->EnterBh = true;
  }
  cbKind = new QComboBox(this);
  // The chosen caption itself is passed on as the filter kind, so these texts are values and not
  // just display.
  cbKind->addItems({"全部", "已交款", "未交款", "已退款", "未退款", "已撤销"});
  btnQuery = new QPushButton("查询(&U)", this);
  btnPrint = new QPushButton("打印(&V)", this);
  top->addWidget(new QLabel("交费时间:", this));
  top->addWidget(dtpFrom);
  top->addWidget(tmFrom);
  top->addWidget(new QLabel("至", this));
  top->addWidget(dtpTo);
  top->addWidget(tmTo);
  top->addWidget(new QLabel("收费员:", this));
  top->addWidget(edCZY);
  top->addWidget(cbKind);
  top->addWidget(btnQuery);
  top->addWidget(btnPrint);
  main->addLayout(top);
  model = new QStandardItemModel(this);
  grid = new QTableView(this);
  grid->setModel(model);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  main->addWidget(grid);
  connect(btnQuery, &QPushButton::clicked, this, [this] { btnQueryClick(); });
  connect(btnPrint, &QPushButton::clicked, this, [this] { btnPrintClick(); });
  // Connected after the items were added: filling an empty combo box selects its first entry, and
  // that signal would have started a query before the model existed.
  connect(cbKind, &QComboBox::currentIndexChanged, this, [this] { btnQueryClick(); });
}

void TFrmMZSF_POSJYCX::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Runs on each show event, so reopening the dialog discards the earlier period and cashier; the
  // chosen kind is kept.
  FormShow();
}

void TFrmMZSF_POSJYCX::FormShow() {
  ApplySessionLookupDefaults(this);
  const QDate today = QDate::currentDate();
  dtpFrom->setDate(today);
  dtpTo->setDate(today);
  tmFrom->setTime(QTime(0, 0, 0));
  // The period is inclusive down to the last second of the day, 00:00:00 to 23:59:59.
  tmTo->setTime(QTime(23, 59, 59));
  edCZY->setText(Session().OperatorName);
  btnQueryClick();
}

void TFrmMZSF_POSJYCX::btnQueryClick() {
  POSLedgerFilter f;
  // The filter takes dates without separators, such as "20240131", but times with colons.
  f.fromDate = dtpFrom->date().toString("yyyyMMdd");
  f.toDate = dtpTo->date().toString("yyyyMMdd");
  f.fromTime = tmFrom->time().toString("HH:mm:ss");
  f.toTime = tmTo->time().toString("HH:mm:ss");
  f.cashierName = edCZY->text();
  f.kind = cbKind->currentText();
  // Clearing the model also drops its headers, so the titles are set again. This happens before
  // the query, so a failed one leaves no rows of an earlier filter.
  model->clear();
  QStringList titles;
  for (const Column& c : kColumns) titles << QString::fromUtf8(c.title);
  model->setHorizontalHeaderLabels(titles);
  try {
    QSqlQuery q = QueryPOSLedger(HisDb(), f);
    while (q.next()) {
      const QString state = q.value("ZT0000").toString().trimmed();
      // Any state other than "2" or "1", an empty one included, is shown blue.
      const QColor colour = state == "2" ? Qt::red : state == "1" ? Qt::black : Qt::blue;
      QList<QStandardItem*> items;
      for (const Column& c : kColumns) {
        QVariant v = q.value(c.name);
        QString text = v.toString().trimmed();
        if (QByteArray(c.name) == "JYJE00" || QByteArray(c.name) == "SKJE00")
          text = Money::fromVariant(v).toString(2);
        auto* item = new QStandardItem(text);
        item->setForeground(colour);
        // ZT0000 is not a displayed column, so each cell carries the state in its user data.
        item->setData(state, Qt::UserRole);
        items << item;
      }
      model->appendRow(items);
    }
  } catch (const DbError& e) {
    ShowDbError("POS刷卡流水账查询", "查询失败", e.text());
  }
  // Reached after a failed query too; rows read before the error remain and still allow printing.
  btnPrint->setEnabled(model->rowCount() > 0);
}

void TFrmMZSF_POSJYCX::btnPrintClick() {
  const QString subtitle = "交费时间:" + dtpFrom->date().toString("yyyy-MM-dd") + " " +
                           tmFrom->time().toString("HH:mm:ss") + " 至 " + dtpTo->date().toString("yyyy-MM-dd") + " " +
                           tmTo->time().toString("HH:mm:ss") + "收费员:" + edCZY->text();
  const QString footer = "审核人:                制表人: " + Session().OperatorName +
                         "                       制表时间:" + QDate::currentDate().toString("yyyy-MM-dd");
  // Through the button this runs with at least one row, because btnQueryClick disables it for an
  // empty list. The footer names the operator who prints, not the cashier filtered for.
  printing::PrintGrid(grid, Session().HospitalShortName + "收费员预交金交款POS流水帐", subtitle, footer, {}, {}, {});
}

}  // namespace his::insurance
