/*
 * Shows newborns and the settlements of the current one in two grids and starts an insurer
 * exchange for the chosen row. A query fills newborns_; each change of the current newborn reloads
 * settlements_, and the buttons follow the sizes of the two lists. The grids hold only texts, so a
 * click goes back to the lists by row number, which requires grid and list to keep the same order.
 * Each button first checks the stored serial or document number, then hands the rows to
 * NewbornExchangeOfRow and the result to RunNewbornExchange, after which data is read again so the
 * next check sees the current state.
 */
#include "insurance/newborn_reupload_form.h"

#include <QDate>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "insurance/newborn_insurance.h"

namespace his::insurance {

namespace {

// Pairs a grid title with the PickRows field shown under it. Captions are UTF-8 and may hold a
// line break; field names are plain Latin-1, and Model and Fill convert each accordingly.
struct Column {
  const char* caption;
  const char* field;
};
// The mother's columns, then the newborn's: the grid's two-level titles.
const Column kNewbornColumns[] = {
    {"母亲\n住院号", "ZYH000"},   {"母亲\n医保住院号", "YBZYH0"}, {"母亲\n姓名", "XM0000"},
    {"母亲\n入院日期", "RYRQ00"}, {"母亲\n出院日期", "CYRQ00"},   {"母亲\n医保卡号", "YBKH00"},
    {"母亲\n医保编号", "YBID00"}, {"母亲\n医保中心", "YBMC00"},   {"婴儿\n姓名", "YEXM00"},
    {"婴儿\n出生日期", "YECSRQ"}, {"婴儿\n性别", "YEXB00"},       {"婴儿\n医保住院号", "YEZYH0"},
};
// YBSM04 is more than display here: its value in the list decides whether a settlement may be sent
// (not given) or reversed (given).
const Column kSettlementColumns[] = {
    {"结算日期", "JZRQ00"}, {"结算单号", "JZDH00"}, {"总金额", "BRZJE0"}, {"统筹基金支付", "TCJJZF"},
    {"个人账户支付", "GRZHZF"}, {"自付金额", "ZFJE00"}, {"婴儿姓名", "YEXM00"}, {"医保单据号", "YBSM04"},
};

// Tells whether a stored number counts as present: blanks and "0" both mean none, so " 0 " gives
// false and "12" gives true. The registration and charge checks all rest on this reading.
bool Given(const QString& v) { return !v.trimmed().isEmpty() && v.trimmed() != QLatin1String("0"); }

// Builds a read-only grid where exactly one whole row can be selected, since the buttons act on a
// single current row. The model is set here, before the constructor connects to the grid's
// selection model.
QTableView* Grid(QWidget* parent, const char* name, QStandardItemModel* model) {
  auto* g = new QTableView(parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setModel(model);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->verticalHeader()->hide();
  return g;
}

// The column count N is deduced from the array, so adding an entry to a column table widens the
// grid without another change.
template <size_t N>
QStandardItemModel* Model(QObject* parent, const Column (&columns)[N]) {
  auto* m = new QStandardItemModel(0, int(N), parent);
  QStringList captions;
  for (const Column& c : columns) captions << QString::fromUtf8(c.caption);
  m->setHorizontalHeaderLabels(captions);
  return m;
}

// Replaces the model's rows with those of the list, in the same order and without skipping any.
// CurrentNewborn and CurrentSettlement depend on this: model row 2 must be list row 2.
template <size_t N>
void Fill(QStandardItemModel* model, const PickRows& rows, const Column (&columns)[N]) {
  model->removeRows(0, model->rowCount());
  for (int r = 0; r < rows.size(); ++r) {
    QList<QStandardItem*> items;
    for (const Column& c : columns) items << new QStandardItem(rows.value(r, QString::fromLatin1(c.field)).toString().trimmed());
    model->appendRow(items);
  }
}

}  // namespace

TFrmZYSF_XSEYCSJBC::TFrmZYSF_XSEYCSJBC(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("FrmZYSF_XSEYCSJBC"));
  setWindowTitle(QStringLiteral("新生儿数据异常补传"));
  // Closing destroys the form, so a pointer to it must not be used after close.
  setAttribute(Qt::WA_DeleteOnClose);
  edFromDate = new QDateEdit(QDate::currentDate().addDays(-30), this);
  edFromDate->setObjectName(QStringLiteral("edFromDate"));
  edToDate = new QDateEdit(QDate::currentDate(), this);
  edToDate->setObjectName(QStringLiteral("edToDate"));
  for (QDateEdit* d : {edFromDate, edToDate}) {
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
  }
  edZYH000 = new QLineEdit(this);
  edZYH000->setObjectName(QStringLiteral("edZYH000"));
  btnQuery = new QPushButton(QStringLiteral("查询(&U)"), this);
  btnQuery->setObjectName(QStringLiteral("btnQuery"));
  btnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  btnExit->setObjectName(QStringLiteral("btnExit"));
  auto* search = new QHBoxLayout;
  search->addWidget(new QLabel(QStringLiteral("出生日期"), this));
  search->addWidget(edFromDate);
  search->addWidget(new QLabel(QStringLiteral("至"), this));
  search->addWidget(edToDate);
  search->addWidget(new QLabel(QStringLiteral("住院号"), this));
  search->addWidget(edZYH000);
  search->addWidget(btnQuery);
  search->addWidget(btnExit);
  search->addStretch();

  newbornModel = Model(this, kNewbornColumns);
  DBGridNewborn = Grid(this, "DBGridNewborn", newbornModel);
  auto* newbornBox = new QGroupBox(QStringLiteral("婴儿信息"), this);
  (new QVBoxLayout(newbornBox))->addWidget(DBGridNewborn);
  settlementModel = Model(this, kSettlementColumns);
  DBGridSettlement = Grid(this, "DBGridSettlement", settlementModel);
  auto* settlementBox = new QGroupBox(QStringLiteral("结算信息"), this);
  (new QVBoxLayout(settlementBox))->addWidget(DBGridSettlement);

  bt_xserydj = new QPushButton(QStringLiteral("新生儿入院登记"), this);
  bt_xserydj->setObjectName(QStringLiteral("bt_xserydj"));
  bt_xsrqxry = new QPushButton(QStringLiteral("新生儿取消入院"), this);
  bt_xsrqxry->setObjectName(QStringLiteral("bt_xsrqxry"));
  bt_xsrfyfs = new QPushButton(QStringLiteral("新生儿费用发送"), this);
  bt_xsrfyfs->setObjectName(QStringLiteral("bt_xsrfyfs"));
  bt_xsrfycx = new QPushButton(QStringLiteral("新生儿费用冲销"), this);
  bt_xsrfycx->setObjectName(QStringLiteral("bt_xsrfycx"));
  auto* actions = new QHBoxLayout;
  actions->addStretch();
  // The actions stay disabled until UpdateButtons finds rows, because the form opens without
  // running a query.
  for (QPushButton* b : {bt_xserydj, bt_xsrqxry, bt_xsrfyfs, bt_xsrfycx}) {
    b->setEnabled(false);
    actions->addWidget(b);
  }

  auto* root = new QVBoxLayout(this);
  root->addLayout(search);
  root->addWidget(newbornBox, 3);
  root->addWidget(settlementBox, 2);
  root->addLayout(actions);

  connect(btnQuery, &QPushButton::clicked, this, &TFrmZYSF_XSEYCSJBC::btnQueryClick);
  connect(edZYH000, &QLineEdit::returnPressed, this, &TFrmZYSF_XSEYCSJBC::btnQueryClick);
  connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(bt_xserydj, &QPushButton::clicked, this, &TFrmZYSF_XSEYCSJBC::bt_xserydjClick);
  connect(bt_xsrqxry, &QPushButton::clicked, this, &TFrmZYSF_XSEYCSJBC::bt_xsrqxryClick);
  connect(bt_xsrfyfs, &QPushButton::clicked, this, &TFrmZYSF_XSEYCSJBC::bt_xsrfyfsClick);
  connect(bt_xsrfycx, &QPushButton::clicked, this, &TFrmZYSF_XSEYCSJBC::bt_xsrfycxClick);
  // These connections belong to the selection models created when Grid set the models. Giving a
  // grid another model later would replace its selection model, and the lists and buttons would
  // stop following the current row.
  connect(DBGridNewborn->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { NewbornChanged(); });
  connect(DBGridSettlement->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { UpdateButtons(); });
}

// The result goes into a local first, so a failed query leaves the previous list and its grid as
// they were.
void TFrmZYSF_XSEYCSJBC::btnQueryClick() {
  PickRows rows;
  try {
    rows = QueryNewbornRows(HisDb(), edFromDate->date().toString(QStringLiteral("yyyyMMdd")),
                            edToDate->date().toString(QStringLiteral("yyyyMMdd")), edZYH000->text());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询新生儿信息失败！"), e.text());
    return;
  }
  newborns_ = rows;
  ShowNewborns();
}

// keepRow is held within the list: 5 with three rows selects row 2, the last. The direct call of
// NewbornChanged covers an empty list, where no row can become current but old settlements must go
// and the buttons must be disabled.
void TFrmZYSF_XSEYCSJBC::ShowNewborns(int keepRow) {
  Fill(newbornModel, newborns_, kNewbornColumns);
  if (newborns_.size() > 0) SelectNewborn(qBound(0, keepRow, newborns_.size() - 1));
  NewbornChanged();
}

void TFrmZYSF_XSEYCSJBC::SelectNewborn(int row) { DBGridNewborn->setCurrentIndex(newbornModel->index(row, 0)); }
void TFrmZYSF_XSEYCSJBC::SelectSettlement(int row) {
  DBGridSettlement->setCurrentIndex(settlementModel->index(row, 0));
}

// Returns the full list row, including fields the grid does not show, such as ZYID00; an empty map
// means no current row. Sorting the grid would break the match by row number.
QVariantMap TFrmZYSF_XSEYCSJBC::CurrentNewborn() const {
  const QModelIndex i = DBGridNewborn->currentIndex();
  return i.isValid() ? newborns_.row(i.row()) : QVariantMap();
}

QVariantMap TFrmZYSF_XSEYCSJBC::CurrentSettlement() const {
  const QModelIndex i = DBGridSettlement->currentIndex();
  return i.isValid() ? settlements_.row(i.row()) : QVariantMap();
}

// The settlements are emptied before the query, so with no newborn or after a failed read the grid
// shows none, and the charge buttons are disabled instead of offering another newborn's
// settlements.
void TFrmZYSF_XSEYCSJBC::NewbornChanged() {
  settlements_ = PickRows{};
  const QVariantMap n = CurrentNewborn();
  if (!n.isEmpty()) {
    try {
      settlements_ = QueryNewbornSettlementRows(HisDb(), n.value("ZYID00").toLongLong(), n.value("YEXM00").toString());
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询婴儿结算信息失败！"), e.text());
    }
  }
  ShowSettlements();
}

void TFrmZYSF_XSEYCSJBC::ShowSettlements() {
  Fill(settlementModel, settlements_, kSettlementColumns);
  if (settlements_.size() > 0) SelectSettlement(0);
  UpdateButtons();
}

// Only the presence of rows counts here. Whether the newborn is already registered or the charges
// already sent is checked on the click, which can explain the refusal.
void TFrmZYSF_XSEYCSJBC::UpdateButtons() {
  const bool newborns = newborns_.size() > 0, settlements = newborns && settlements_.size() > 0;
  bt_xserydj->setEnabled(newborns);
  bt_xsrqxry->setEnabled(newborns);
  bt_xsrfyfs->setEnabled(settlements);
  bt_xsrfycx->setEnabled(settlements);
}

bool TFrmZYSF_XSEYCSJBC::NewbornReady(QVariantMap* row) {
  *row = CurrentNewborn();
  if (row->isEmpty()) return false;
  if (row->value("CYRQ00").toString().trimmed().isEmpty()) {
    ShowErrorBox(QStringLiteral("母亲的出院日期不能为空！"));
    return false;
  }
  return true;
}

void TFrmZYSF_XSEYCSJBC::bt_xserydjClick() {
  QVariantMap n;
  if (!NewbornReady(&n)) return;
  if (Given(n.value("YEZYH0").toString()))
    return ShowErrorBox(QStringLiteral("该婴儿已在医保办理入院登记,无法进行入院登记！"));
  // The row number is taken before the exchange because btnQueryClick rebuilds the list and makes
  // its first row current.
  const int row = DBGridNewborn->currentIndex().row();
  // Only a confirmed exchange reloads the list, which brings in the YEZYH0 that the next click is
  // checked against.
  if (RunNewbornExchange(NewbornExchangeOfRow(HisDb(), kNewbornRegister, n)).confirmed) btnQueryClick();
  // The reloaded list may be shorter; when the old row number no longer exists, the first row
  // stays current.
  if (row < newborns_.size()) SelectNewborn(row);
}

// The reverse condition of the registration: without a serial in YEZYH0 there is nothing to take
// back.
void TFrmZYSF_XSEYCSJBC::bt_xsrqxryClick() {
  QVariantMap n;
  if (!NewbornReady(&n)) return;
  if (!Given(n.value("YEZYH0").toString()))
    return ShowErrorBox(QStringLiteral("该婴儿医保住院号为空或0,无法进行入院登记冲销！"));
  const int row = DBGridNewborn->currentIndex().row();
  if (RunNewbornExchange(NewbornExchangeOfRow(HisDb(), kNewbornRegisterReversal, n)).confirmed) btnQueryClick();
  if (row < newborns_.size()) SelectNewborn(row);
}

// Sends one settlement's charges. The order matters: the document check comes first, so no batch
// is prepared for charges already sent, and the exchange runs only once the batch is known to hold
// lines.
void TFrmZYSF_XSEYCSJBC::bt_xsrfyfsClick() {
  QVariantMap n;
  if (!NewbornReady(&n)) return;
  const QVariantMap s = CurrentSettlement();
  if (s.isEmpty()) return;
  if (Given(s.value("YBSM04").toString())) return ShowErrorBox(QStringLiteral("该笔费用已发送,无法进行费用发送！"));
  NewbornExchange x;
  try {
    x = NewbornExchangeOfRow(HisDb(), kNewbornCharge, n, s);
    // The batch is built from the stay, settlement number and name already placed in x, so the
    // lines and the rest of the request concern the same settlement.
    x.batch = PrepareNewbornBatch(HisDb(), x.stay, x.settlement.no, x.newborn.name);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("新生儿医保接口文件生成失败!"), e.text());
    return;
  }
  // Nothing is sent for a batch that could not be prepared or holds no line.
  if (!x.batch.message.isEmpty())
    return ShowMessageDialog(QStringLiteral("新生儿医保接口文件生成失败!"), x.batch.message, x.batch.detail);
  if (x.batch.lines == 0) return ShowErrorBox(QStringLiteral("该笔结算没有费用明细,无法进行费用发送！"));
  RunNewbornExchange(x);
  // Read again whatever the outcome, so YBSM04 reflects what is stored now; the first settlement
  // becomes the current one.
  NewbornChanged();
}

// Needs no batch, unlike sending: the reversal refers to the document kept in YBSM04, which is why
// that must be given.
void TFrmZYSF_XSEYCSJBC::bt_xsrfycxClick() {
  QVariantMap n;
  if (!NewbornReady(&n)) return;
  const QVariantMap s = CurrentSettlement();
  if (s.isEmpty()) return;
  if (!Given(s.value("YBSM04").toString())) return ShowErrorBox(QStringLiteral("该笔费用未发送,无法进行费用冲销！"));
  RunNewbornExchange(NewbornExchangeOfRow(HisDb(), kNewbornChargeReversal, n, s));
  NewbornChanged();
}

}  // namespace his::insurance
