/*
 * Switches one window between browsing stored handwritten invoices and typing a new one, with
 * entry_ deciding which of the two the shared fields, buttons and item grid serve. Browsing goes
 * from runQuery, which fills rows_ and the list, to showRecord, which copies the chosen row into
 * the paper fields. Typing goes from the item grid through Typed and Recalculate to the derived
 * figures, and BtnPrintClick then checks, stores and prints or previews the result through the
 * service functions. setEntryMode is the switch: it resets the fields for entry or reloads the
 * list for browsing. The search dates and cashier have to be set before its first browse call,
 * because that call already queries.
 */
#include "printing/free_form_invoice_form.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/invoice_form_parts.h"
#include "printing/invoice_reprint_service.h"
#include "printing/settlement_invoice_print.h"
#include "printing/stored_invoice_print.h"

namespace his::printing {

namespace {

// Amounts take digits and a point only.
const QRegularExpression kAmountChars(QStringLiteral("[0-9.]*"));

// Limits what can be typed into a grid cell by putting a validator on the line edit that Qt's
// default delegate creates; an editor of another class is returned unchanged. The pattern still
// admits text such as "1.2.3" or a lone point, so the real amount check is left to CheckFreeForm.
class AmountDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setValidator(new QRegularExpressionValidator(kAmountChars, e));
    return w;
  }
};

// Pairs the object name of a payment field with the caption printed beside it.
struct PaymentField {
  const char* name;
  const char* caption;
};
// The position in this table is the payment's index everywhere: in payments[], in
// FreeFormInvoice::payments, and in the column list of showRecord. Reordering a line here without
// the other places would put amounts under the wrong caption and store them in the wrong column.
const PaymentField kPayments[kPaymentCount] = {
    {"edYSXJ00", "预收现金"}, {"edYBXJ00", "应补交现金"}, {"edYTXJ00", "应退还现金"},
    {"edYSZZ00", "预收转账"}, {"edYBZZ00", "应补交转账"}, {"edYTZZ00", "应退还转账"},
    {"edYBZHZF", "个人账户支付"}, {"edTCJJZF", "统筹基金支付"}, {"edZFJE00", "自付"}};

// Column i of the list shows field i under caption i of the next array, so both arrays must keep
// the same order and the six entries that the grid is built with.
const char* const kListFields[] = {"PJXH00", "ZYHGHH", "XM0000", "HJJE00", "DYRQ00", "CZYXM0"};
const char* const kListCaptions[] = {"票据序号", "住院号", "姓名", "合计金额", "操作日期", "操作员"};

}  // namespace

TfrmZYSF_PrintZYFP_ZDY::TfrmZYSF_PrintZYFP_ZDY(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_PrintZYFP_ZDY"));
  setWindowTitle(QStringLiteral("补打住院票据"));
  resize(1100, 640);
  const auto edit = [this](const char* name) { return NamedLineEdit(this, name); };
  const auto label = [this](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    return l;
  };
  const auto button = [this](const QString& caption, const char* name) { return InvoiceFormButton(this, caption, name); };
  const auto date = [this](const char* name) { return InvoiceFormDate(this, name); };
  edPJSYR0 = edit("edPJSYR0");
  edFPXH00 = edit("edFPXH00");
  edCZRQ00 = date("edCZRQ00");
  edCZRQ00_End = date("edCZRQ00_End");
  BtnQuery = button(QStringLiteral("查询(&U)"), "BtnQuery");
  btnAdd = button(QStringLiteral("新增(&A)"), "btnAdd");
  btnCancel = button(QStringLiteral("取消(&Q)"), "btnCancel");
  BtnPrint = button(QStringLiteral("打印(&P)"), "BtnPrint");
  BtnExit = button(QStringLiteral("退出(&X)"), "BtnExit");
  edXM0000 = edit("edXM0000");
  edKSMC00 = edit("edKSMC00");
  edBXH000 = edit("edBXH000");
  edZYHGHH = edit("edZYHGHH");
  // The validator restrains typing only. Text set by code, such as a negative cash figure from
  // Recalculate, goes in unchecked.
  for (int i = 0; i < kPaymentCount; ++i) {
    payments[i] = edit(kPayments[i].name);
    payments[i]->setValidator(new QRegularExpressionValidator(kAmountChars, payments[i]));
  }
  lb_PJXH00 = label("lb_PJXH00");
  lbl_PJH000 = label("lbl_PJH000");
  lb_CZRQ00 = label("lb_CZRQ00");
  lb_SFY000 = label("lb_SFY000");
  lb_HJJE00 = label("lb_HJJE00");
  lb_HJDXJE = label("lb_HJDXJE");

  // The row number in this grid is also the index into rows_, so the grid must stay unsorted;
  // sorting it would make showRecord open a different invoice from the one chosen.
  DBGrid1 = new QTableWidget(0, 6, this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->verticalHeader()->hide();
  QStringList captions;
  for (const char* c : kListCaptions) captions << QString::fromUtf8(c);
  DBGrid1->setHorizontalHeaderLabels(captions);

  tsGrid1 = new QTableWidget(0, 6, this);
  tsGrid1->setObjectName(QStringLiteral("tsGrid1"));
  tsGrid1->setHorizontalHeaderLabels({QStringLiteral("项目"), QStringLiteral("金额"), QStringLiteral("项目"),
                                      QStringLiteral("金额"), QStringLiteral("项目"), QStringLiteral("金额")});
  tsGrid1->verticalHeader()->hide();
  tsGrid1->verticalHeader()->setDefaultSectionSize(20);
  // Even columns hold item names and odd columns their amounts, three pairs to a row. fillGrid,
  // Typed, SetItemAmount and the Enter handling all rely on this layout.
  for (int c = 0; c < 6; ++c) tsGrid1->setColumnWidth(c, c % 2 == 0 ? 80 : 60);
  tsGrid1->setFont(QFont(QStringLiteral("宋体"), 10));
  // A view does not take ownership of its delegate, so the grid is given as parent to have it
  // deleted along with the grid.
  tsGrid1->setItemDelegate(new AmountDelegate(tsGrid1));

  auto* search = new QHBoxLayout;
  search->addWidget(new QLabel(QStringLiteral("收费员"), this));
  search->addWidget(edPJSYR0);
  search->addWidget(new QLabel(QStringLiteral("操作日期"), this));
  search->addWidget(edCZRQ00);
  search->addWidget(new QLabel(QStringLiteral("至"), this));
  search->addWidget(edCZRQ00_End);
  search->addWidget(BtnQuery);
  auto* left = new QVBoxLayout;
  left->addLayout(search);
  left->addWidget(DBGrid1, 1);

  auto* paper = new QGridLayout;
  int row = 0;
  paper->addWidget(lb_PJXH00, row, 0, 1, 2);
  paper->addWidget(new QLabel(QStringLiteral("新票据号"), this), row, 2);
  paper->addWidget(edFPXH00, row++, 3);
  const std::pair<const char*, QLineEdit*> particulars[] = {
      {"姓名", edXM0000}, {"科室", edKSMC00}, {"保险号", edBXH000}, {"住院号", edZYHGHH}};
  // Two label and field pairs share a row. For i = 3 the label lands in row + 1, column 2, and the
  // field in column 3.
  for (int i = 0; i < 4; ++i) {
    paper->addWidget(new QLabel(QString::fromUtf8(particulars[i].first), this), row + i / 2, (i % 2) * 2);
    paper->addWidget(particulars[i].second, row + i / 2, (i % 2) * 2 + 1);
  }
  row += 2;
  paper->addWidget(tsGrid1, row++, 0, 1, 4);
  for (int i = 0; i < kPaymentCount; ++i) {
    paper->addWidget(new QLabel(QString::fromUtf8(kPayments[i].caption), this), row + i / 2, (i % 2) * 2);
    paper->addWidget(payments[i], row + i / 2, (i % 2) * 2 + 1);
  }
  // Rounds up to whole rows: nine payments at two to a row take (9 + 1) / 2 = 5 rows, the last one
  // half filled.
  row += (kPaymentCount + 1) / 2;
  paper->addWidget(new QLabel(QStringLiteral("合计(大写)"), this), row, 0);
  paper->addWidget(lb_HJDXJE, row, 1);
  paper->addWidget(new QLabel(QStringLiteral("合计"), this), row, 2);
  paper->addWidget(lb_HJJE00, row++, 3);
  paper->addWidget(new QLabel(QStringLiteral("票据号"), this), row, 0);
  paper->addWidget(lbl_PJH000, row, 1);
  paper->addWidget(lb_SFY000, row, 2);
  paper->addWidget(lb_CZRQ00, row++, 3);

  auto* body = new QHBoxLayout;
  body->addLayout(left, 2);
  body->addLayout(paper, 3);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {btnAdd, BtnPrint, btnCancel, BtnExit}) buttons->addWidget(b);
  auto* root = new QVBoxLayout(this);
  root->addLayout(body, 1);
  root->addLayout(buttons);

  connect(BtnQuery, &QPushButton::clicked, this, [this] { BtnQueryClick(); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  // Moving sideways within a row also raises this signal. Comparing the rows avoids reading the
  // same invoice's items from the database again.
  connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int r, int, int previous, int) {
    if (r != previous) showRecord();
  });
  // Filling the grid raises itemChanged too, so filling_ keeps fillGrid from recalculating on
  // half-filled contents. Recalculate writes to labels and payment fields, not to this grid, and
  // so does not trigger itself.
  connect(tsGrid1, &QTableWidget::itemChanged, this, [this] {
    if (entry_ && !filling_) Recalculate();
  });
  tsGrid1->installEventFilter(this);
  for (QLineEdit* e : {edXM0000, edKSMC00, edBXH000, edZYHGHH}) e->installEventFilter(this);
  for (QLineEdit* e : payments) e->installEventFilter(this);
}

// The setup runs on the first show only, so hiding and showing the window again keeps the search
// fields and any half-typed invoice. A serial that cannot be read is reported, and the form still
// opens in browse mode.
void TfrmZYSF_PrintZYFP_ZDY::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  if (shown_) return;
  shown_ = true;
  edPJSYR0->setText(Session().OperatorName);
  const QDate today = InvoiceFormToday();
  edCZRQ00->setDate(today);
  edCZRQ00_End->setDate(today);
  try {
    ReadNewSerial();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取票据号出错."), e.text());
  }
  setEntryMode(false);
}

// Recalculates when focus leaves the item grid and turns Enter into a move to the next field.
// Returning true consumes the key, so the watched widget does not also act on it; other events go
// on to the base class.
bool TfrmZYSF_PrintZYFP_ZDY::eventFilter(QObject* watched, QEvent* event) {
  if (watched == tsGrid1 && event->type() == QEvent::FocusOut && entry_) Recalculate();
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter walks the particulars, the first amount, then the payments and 打印.
      const QList<QWidget*> order = {edXM0000, edKSMC00, edBXH000, edZYHGHH};
      // The cast serves only to compare pointers. A watched grid or payment field is not in the
      // list, gives -1 and falls through to the checks below.
      if (const int i = order.indexOf(static_cast<QWidget*>(watched)); i >= 0) {
        if (i + 1 < order.size()) {
          order[i + 1]->setFocus();
        } else {
          tsGrid1->setFocus();
          tsGrid1->setCurrentCell(0, 1);
        }
        return true;
      }
      if (watched == tsGrid1) {
        const int r = tsGrid1->currentRow(), c = tsGrid1->currentColumn();
        const bool lastRow = r + 1 >= tsGrid1->rowCount();
        // Above the last row, Enter steps over the name columns, 1 to 3 to 5, and from column 5
        // goes to column 1 of the next row. Column 5 of the last row leads to the first payment.
        // An empty grid has current row and column -1 and counts as the last row; item() gives
        // null there, so Enter goes straight to the payments.
        if (c < 5 && !(lastRow && (!tsGrid1->item(r, c + 2) || tsGrid1->item(r, c + 2)->text().isEmpty()))) {
          tsGrid1->setCurrentCell(r, c + 2);
        } else if (!lastRow && c >= 5) {
          tsGrid1->setCurrentCell(r + 1, 1);
        } else {
          payments[0]->setFocus();
        }
        return true;
      }
      for (int i = 0; i < kPaymentCount; ++i)
        if (watched == payments[i]) {
          if (i + 1 < kPaymentCount) payments[i + 1]->setFocus();
          else BtnPrint->setFocus();
          return true;
        }
    }
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

// With parameter ZY_PJHSC0 at "1" the serial comes from the stock and the field is locked;
// otherwise the cashier may overtype the proposed number, and BtnPrintClick takes whatever the
// field then holds. A DbError is passed on, so each caller decides whether it stops the action.
void TfrmZYSF_PrintZYFP_ZDY::ReadNewSerial() {
  const bool fromStock = StoreParam("ZY_PJHSC0", "0") == "1";
  edFPXH00->setReadOnly(fromStock);
  edFPXH00->setText(ReadNextInvoiceSerial(HisDb(), fromStock, Session().OperatorId).serial);
}

void TfrmZYSF_PrintZYFP_ZDY::setEntryMode(bool entry) {
  // Has to be set before the calls below, since fillGrid reads entry_ to decide whether amounts
  // are editable, and showRecord does nothing while it is true.
  entry_ = entry;
  btnAdd->setEnabled(!entry);
  BtnQuery->setEnabled(!entry);
  DBGrid1->setEnabled(!entry);
  BtnPrint->setEnabled(entry);
  btnCancel->setEnabled(entry);
  for (QLineEdit* e : {edXM0000, edKSMC00, edBXH000, edZYHGHH}) e->setReadOnly(!entry);
  for (QLineEdit* e : payments) e->setReadOnly(!entry);
  if (entry) {
    // If the item names cannot be read, items stays empty and entry mode opens with an empty grid
    // after the error box.
    std::vector<std::pair<QString, QString>> items;
    try {
      for (const QString& name : FreeFormItemNames(HisDb())) items.emplace_back(name, QString());
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("错误"), QStringLiteral("读取发票项目出错."), e.text());
    }
    fillGrid(items);
    for (QLineEdit* e : {edXM0000, edKSMC00, edBXH000, edZYHGHH}) e->clear();
    for (QLineEdit* e : payments) e->setText(QStringLiteral("0.00"));
    lbl_PJH000->clear();
    lb_PJXH00->clear();
    lb_CZRQ00->setText(QStringLiteral(" 年  月  日"));
    lb_HJDXJE->setText(QStringLiteral("零元整"));
    lb_HJJE00->setText(QStringLiteral("￥0.00"));
    lb_SFY000->clear();
    edXM0000->setFocus();
  } else {
    // Clears the typed items first, because showRecord returns without touching the grid when the
    // query finds no invoice.
    fillGrid({});
    try {
      runQuery();
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("错误"), QStringLiteral("查询发票出错."), e.text());
    }
  }
}

// Lays the items out row by row, three to a row. The row count rounds up, so 7 items give (7 + 2)
// / 3 = 3 rows and none give 0. Item index 4 goes to row 1, with its name in column 2 and its
// amount in column 3. Places left over in the last row get no item at all, so code reading the
// grid has to expect null there.
void TfrmZYSF_PrintZYFP_ZDY::fillGrid(const std::vector<std::pair<QString, QString>>& items) {
  filling_ = true;
  tsGrid1->clearContents();
  tsGrid1->setRowCount(int((items.size() + 2) / 3));
  for (size_t i = 0; i < items.size(); ++i) {
    const int r = int(i / 3), c = int(i % 3) * 2;
    auto* name = new QTableWidgetItem(items[i].first);
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    auto* amount = new QTableWidgetItem(items[i].second);
    if (!entry_) amount->setFlags(amount->flags() & ~Qt::ItemIsEditable);
    tsGrid1->setItem(r, c, name);
    tsGrid1->setItem(r, c + 1, amount);
  }
  filling_ = false;
}

// Collects the raw text without checking it; an amount left blank goes out as an empty string,
// which the service counts as zero. With seven items A to G in three rows the order becomes A, D,
// G, B, E, C, F. That order also decides which faulty amount CheckFreeForm names first.
FreeFormInvoice TfrmZYSF_PrintZYFP_ZDY::Typed() const {
  FreeFormInvoice inv;
  inv.name = edXM0000->text();
  inv.dept = edKSMC00->text();
  inv.insuranceNo = edBXH000->text();
  inv.stayNo = edZYHGHH->text();
  // Column pair by column pair, each from the first row.
  for (int c = 0; c < 6; c += 2)
    for (int r = 0; r < tsGrid1->rowCount(); ++r) {
      const QTableWidgetItem* name = tsGrid1->item(r, c);
      const QTableWidgetItem* amount = tsGrid1->item(r, c + 1);
      if (name && !name->text().trimmed().isEmpty())
        inv.items.emplace_back(name->text().trimmed(), amount ? amount->text() : QString());
    }
  for (int i = 0; i < kPaymentCount; ++i) inv.payments[i] = payments[i]->text();
  return inv;
}

// Matches the name exactly and changes the first match only; false means the grid has no such
// item. The new text bypasses the cell editor's validator, but it raises itemChanged, so in entry
// mode the totals follow at once.
bool TfrmZYSF_PrintZYFP_ZDY::SetItemAmount(const QString& item, const QString& amount) {
  for (int r = 0; r < tsGrid1->rowCount(); ++r)
    for (int c = 0; c < 6; c += 2)
      if (tsGrid1->item(r, c) && tsGrid1->item(r, c)->text() == item) {
        tsGrid1->item(r, c + 1)->setText(amount);
        return true;
      }
  return false;
}

// Blank payments are set to 0.00 first so that the fields show what the calculation uses. Cash
// received and self-paid are results here: whatever was typed into them is replaced each time an
// item amount changes or the item grid loses focus.
void TfrmZYSF_PrintZYFP_ZDY::Recalculate() {
  for (QLineEdit* e : payments)
    if (e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0.00"));
  const FreeFormFigures f = RecalculateFreeForm(Typed());
  lb_HJJE00->setText(f.totalText);
  lb_HJDXJE->setText(f.capitals);
  payments[kCashReceived]->setText(f.cashReceived);
  payments[kSelfPaid]->setText(f.selfPaid);
}

// The serial is read first, so a failure there reports the error and leaves the present list as it
// was.
void TfrmZYSF_PrintZYFP_ZDY::BtnQueryClick() {
  try {
    ReadNewSerial();
    runQuery();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查询发票出错."), e.text());
  }
}

// Loads before touching the grid: if the query throws, rows_ and the list still match each other.
// Callers handle the DbError.
void TfrmZYSF_PrintZYFP_ZDY::runQuery() {
  rows_ = LoadFreeFormInvoices(HisDb(), edPJSYR0->text(), edCZRQ00->date().toString(QStringLiteral("yyyyMMdd")),
                               edCZRQ00_End->date().toString(QStringLiteral("yyyyMMdd")));
  // Without the block, rebuilding the list and selecting row 0 would call showRecord through the
  // signal, in addition to the single explicit call at the end.
  const QSignalBlocker block(DBGrid1);
  DBGrid1->setRowCount(0);
  DBGrid1->setRowCount(int(rows_.size()));
  for (int r = 0; r < rows_.size(); ++r)
    for (int c = 0; c < 6; ++c) {
      const QString field = QString::fromLatin1(kListFields[c]);
      const QVariant v = rows_[r].value(field);
      DBGrid1->setItem(r, c, new QTableWidgetItem(field == "HJJE00" ? Money::fromVariant(v).toString(2)
                                                                    : v.toString().trimmed()));
    }
  if (!rows_.isEmpty()) DBGrid1->setCurrentCell(0, 0);
  showRecord();
}

// Fills the paper fields from the list row already in memory; only the items need another query.
// It returns early in entry mode, so the typed invoice is not overwritten, and also when no valid
// row is selected. If reading the items fails, the rest of the invoice is still shown.
void TfrmZYSF_PrintZYFP_ZDY::showRecord() {
  if (entry_) return;
  const int r = DBGrid1->currentRow();
  if (r < 0 || r >= rows_.size()) return;
  const QVariantMap& row = rows_[r];
  const qint64 record = row.value("PJH000").toLongLong();
  try {
    fillGrid(FreeFormItemsOf(HisDb(), record));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取发票明细出错."), e.text());
  }
  const auto text = [&](const char* f) { return row.value(QString::fromLatin1(f)).toString().trimmed(); };
  lb_PJXH00->setText(QStringLiteral("NO: ") + text("PJXH00"));
  edXM0000->setText(text("XM0000"));
  edKSMC00->setText(text("KSMC00"));
  edBXH000->setText(text("BXH000"));
  edZYHGHH->setText(text("ZYHGHH"));
  lbl_PJH000->setText(QString::number(record));
  lb_CZRQ00->setText(FormatDateCn(text("DYRQ00")));
  lb_SFY000->setText(text("CZYXM0"));
  // Same order as kPayments, since both are indexed by the position in payments[].
  const char* const fields[kPaymentCount] = {"YSXJ00", "YBXJ00", "YTXJ00", "YSZZ00", "YBZZ00",
                                             "YTZZ00", "YBZHZF", "TCJJZF", "ZFJE00"};
  for (int i = 0; i < kPaymentCount; ++i)
    payments[i]->setText(Money::fromVariant(row.value(QString::fromLatin1(fields[i]))).toString(2));
  const Money total = Money::fromVariant(row.value("HJJE00"));
  lb_HJJE00->setText(total.toString(2));
  // The words are made from the amount without its sign, while the figure above keeps it.
  lb_HJDXJE->setText(FormatAmountCapitals(total.abs()));
}

// A serial that cannot be read stops here and leaves the form browsing, so no invoice is typed
// without a freshly read number.
void TfrmZYSF_PrintZYFP_ZDY::btnAddClick() {
  try {
    ReadNewSerial();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取票据号出错."), e.text());
    return;
  }
  setEntryMode(true);
}

// Storing happens only in BtnPrintClick, so leaving entry mode is enough to drop the typed
// invoice; the list is then queried again.
void TfrmZYSF_PrintZYFP_ZDY::btnCancelClick() { setEntryMode(false); }

void TfrmZYSF_PrintZYFP_ZDY::BtnPrintClick() {
  if (!entry_) return;
  for (QLineEdit* e : payments)
    if (e->text().trimmed().isEmpty()) e->setText(QStringLiteral("0.00"));
  // Taken after the blanks are filled, and used for both the check and the store, so what is
  // stored is exactly what was checked. A refusal returns with entry mode still on, so the cashier
  // can correct the figures.
  const FreeFormInvoice inv = Typed();
  if (const QString refusal = CheckFreeForm(inv); !refusal.isEmpty()) {
    ShowWarningBox(refusal);
    return;
  }
  ShowCaptionedBox(QStringLiteral("打印提示"), QStringLiteral("请确认在打印机中已放好发票? 共打印一张发票"), BoxInfo);
  FreeFormContext ctx;
  ctx.operatorId = Session().OperatorId;
  ctx.operatorName = Session().OperatorName;
  ctx.serial = edFPXH00->text();
  ctx.fromStock = StoreParam("ZY_PJHSC0", "0") == "1";
  FreeFormResult out;
  try {
    const InvoicePrintSettings settings = SessionInvoicePrintSettings(HisDb());
    // Any setting other than "N" prints directly, an empty one included.
    const bool direct = settings.ZYFP00.trimmed() != QLatin1String("N");
    // Left empty for a preview, which tells StoreFreeFormInvoice to commit without printing. The
    // lambda holds settings by reference, which works because it is called during the store, while
    // settings is still in scope.
    std::function<QString(qint64, const QString&)> print;
    if (direct)
      print = [&settings](qint64 record, const QString& serial) {
        return PrintStoredFP(HisDb(), settings, serial, record);
      };
    out = StoreFreeFormInvoice(HisDb(), inv, ctx, print);
    // The preview opens after the commit, so a failure reported by it does not undo the stored
    // invoice. The serial and record come from the result, since they are those of the paper
    // actually drawn.
    if (out.ok && !direct) {
      const QString failure = PreviewStoredFP(HisDb(), settings, out.serial, out.record);
      if (!failure.isEmpty()) ShowMessageDialog(QStringLiteral("操作失败"), QStringLiteral("失败!"), failure);
    }
  } catch (const DbError& e) {
    out.ok = false;
    out.message = e.text();
  }
  if (!out.ok)
    ShowMessageDialog(QStringLiteral("操作失败"), QStringLiteral("失败!"),
                      out.detail.isEmpty() ? out.message : out.message + QStringLiteral("\n") + out.detail);
  // Runs after a failed store as well, so the typed invoice survives only a refusal by
  // CheckFreeForm. After a success the reloaded list includes the new invoice if it falls within
  // the search.
  setEntryMode(false);
  try {
    ReadNewSerial();
  } catch (const DbError&) {
  }
}

}  // namespace his::printing
