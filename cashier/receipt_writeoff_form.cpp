/*
 * Lists saved receipt write-offs and opens a modal dialog to add, change or delete one. The list
 * passes the dialog a mode ("0" add, "1" change, "2" delete) with the range and write-off ids of
 * the current row, and queries again once it closes. The dialog reads the record afresh by id,
 * gathers its fields into a WriteOffEntry and leaves the check and the save to the service. rows_
 * and the grid must stay in step, because the grid's current row is used as the index into rows_.
 */
#include "cashier/receipt_writeoff_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cashier/hand_in_grids.h"
#include "core/db/money.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"

namespace his::cashier {

namespace {

// A column the row does not have gives an empty text, just as a null does.
QString text(const QVariantMap& row, const char* field) { return row.value(QLatin1String(field)).toString().trimmed(); }

QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

// The kind's code travels as the item's data, so callers read currentData and not the name. The
// blank first item carries 0, meaning no kind chosen.
void fillKinds(QComboBox* box) {
  box->clear();
  box->addItem(QString(), 0);
  for (const QVariantMap& k : InpatientReceiptKinds(HisDb())) box->addItem(text(k, "PLMC00"), k.value("PLBH00").toInt());
}

// The chosen row's employee number, the lookup's last field.
qint64 chosenEmployee(const TInputEditBDE* e) {
  // 0 stands for no employee. The text is tested too, so that a cleared box does not count even if
  // a row chosen earlier is still held.
  if (e->ResultFields.isEmpty() || e->text().trimmed().isEmpty()) return 0;
  return e->ResultFields.last().trimmed().toLongLong();
}

// The day as eight digits, the form in which the filter and the entry carry their dates.
QString dayOf(const QDateEdit* d) { return d->date().toString(QStringLiteral("yyyyMMdd")); }

}  // namespace

TFrmZYSF_PJHXGL::TFrmZYSF_PJHXGL(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("FrmZYSF_PJHXGL"));
  setWindowTitle(QStringLiteral("票据核销管理"));
  // The window deletes itself when closed, so it must be created with new and not be used after
  // closing.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  auto* filters = new QHBoxLayout;
  edPJLXMC = new QComboBox(this);
  edPJLXMC->setObjectName(QStringLiteral("edPJLXMC"));
  edSFY000 = new TInputEditBDE(this);
  edSFY000->setObjectName(QStringLiteral("edSFY000"));
  // YGBH00 has to stay the last field listed: chosenEmployee takes the last one as the employee
  // number.
  edSFY000->QueryOption = TQueryOption::Over(
      QStringLiteral("VW_SF_SFY000"),
      {"ZWXM00", "姓名", "80", "是", "XKH000", "胸卡号", "60", "是", "PYSM00", "拼音编码", "60", "是", "WBSM00",
       "五笔编码", "60", "是", "BMMC00", "所在部门", "90", "是", "YGBH00", "员工编号", "0", "否"},
      QStringLiteral("XKH000"), QStringLiteral("ZWXM00"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00"));
  edFromDate = new QDateEdit(QDate::currentDate(), this);
  edToDate = new QDateEdit(QDate::currentDate(), this);
  edFromDate->setObjectName(QStringLiteral("edFromDate"));
  edToDate->setObjectName(QStringLiteral("edToDate"));
  for (QDateEdit* d : {edFromDate, edToDate}) d->setDisplayFormat(kHandInDateFormat);
  for (const auto& [label, w] : {std::pair<const char*, QWidget*>{"票据类别", edPJLXMC}, {"收费员", edSFY000},
                                 {"核销日期", edFromDate}, {"至", edToDate}}) {
    filters->addWidget(new QLabel(QString::fromUtf8(label), this));
    filters->addWidget(w);
  }
  root->addLayout(filters);
  DBGridEhHX = NewHandInGrid(this, "DBGridEhHX",
                             {{"核销ID", "PJHXID"}, {"票据类别", "PJLXMC"}, {"票据前缀", "PJQZMC"}, {"起始号", "PJQSH0"},
                              {"终止号", "PJZZH0"}, {"票据总数", "PJZS00"}, {"总金额", "ZJE000", true},
                              {"有效票据数", "YXPJZS"}, {"有效金额", "YXPJJE", true}, {"作废票据数", "ZFPJZS"},
                              {"作废金额", "ZFPJJE", true}, {"收费员", "SYRXM0"}, {"核销员", "CZRXM0"}, {"核销日期", "CZRQ00"}});
  root->addWidget(DBGridEhHX);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnQuery = button(this, QStringLiteral("查询(&U)"), "BtnQuery");
  BtnAdd = button(this, QStringLiteral("增加"), "BtnAdd");
  BtnEdit = button(this, QStringLiteral("修改"), "BtnEdit");
  BtnDelete = button(this, QStringLiteral("删除"), "BtnDelete");
  BtnExit = button(this, QStringLiteral("退出(&X)"), "BtnExit");
  for (QPushButton* b : {BtnQuery, BtnAdd, BtnEdit, BtnDelete, BtnExit}) buttons->addWidget(b);
  root->addLayout(buttons);
  fillKinds(edPJLXMC);
  ApplySessionLookupDefaults(this);
  connect(BtnQuery, &QPushButton::clicked, this, &TFrmZYSF_PJHXGL::BtnQueryClick);
  // The three buttons share OpenEntry and differ only in the mode text, which the dialog keeps and
  // hands on to the service.
  connect(BtnAdd, &QPushButton::clicked, this, [this] { OpenEntry(QStringLiteral("0")); });
  connect(BtnEdit, &QPushButton::clicked, this, [this] { OpenEntry(QStringLiteral("1")); });
  connect(BtnDelete, &QPushButton::clicked, this, [this] { OpenEntry(QStringLiteral("2")); });
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(DBGridEhHX, &QTableWidget::currentCellChanged, this, [this] { rowChanged(); });
  // No row has been selected yet, so this first call disables the change and delete buttons.
  rowChanged();
}

void TFrmZYSF_PJHXGL::BtnQueryClick() {
  WriteOffFilter f;
  f.kind = edPJLXMC->currentData().toInt();
  f.cashier = chosenEmployee(edSFY000);
  f.from = dayOf(edFromDate);
  f.to = dayOf(edToDate);
  try {
    rows_ = LoadWriteOffs(HisDb(), f);
  } catch (const DbError& e) {
    // The earlier rows are dropped on a failure, so the grid never shows results that do not
    // belong to the filter on screen.
    rows_.clear();
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查询票据核销记录出错."), e.text());
  }
  {
    // Filling and selecting would fire currentCellChanged in the middle of the work. The signals
    // are held back for this block, and rowChanged runs once after it.
    const QSignalBlocker block(DBGridEhHX);
    FillHandInGrid(DBGridEhHX, rows_);
    if (!rows_.isEmpty()) DBGridEhHX->setCurrentCell(0, 0);
  }
  rowChanged();
}

// Signals are live here, so moving to another cell also updates the buttons through rowChanged.
void TFrmZYSF_PJHXGL::SelectRow(int row) { DBGridEhHX->setCurrentCell(row, 0); }

void TFrmZYSF_PJHXGL::rowChanged() {
  const int r = DBGridEhHX->currentRow();
  // currentRow is -1 when nothing is selected, and the upper bound keeps the index inside rows_;
  // both cases give an empty id.
  const QString id = r >= 0 && r < rows_.size() ? text(rows_[r], "PJHXID") : QString();
  // A row whose write-off id is blank or 0 has nothing to change or delete. OpenEntry tests the id
  // again before it opens the dialog.
  const bool editable = !id.isEmpty() && id != QLatin1String("0");
  BtnEdit->setEnabled(editable);
  BtnDelete->setEnabled(editable);
}

void TFrmZYSF_PJHXGL::OpenEntry(const QString& mode) {
  const int r = DBGridEhHX->currentRow();
  qint64 rangeId = 0, id = 0;
  // Adding needs no selected row and passes 0 for both ids; the other modes stop quietly without a
  // usable row.
  if (mode != QLatin1String("0")) {
    if (r < 0 || r >= rows_.size()) return;
    rangeId = rows_[r].value("PJLYID").toLongLong();
    id = rows_[r].value("PJHXID").toLongLong();
    if (id == 0) return;
  }
  TFrmZYSF_PJHX00 entry(mode, rangeId, id, this);
  // exec returns when the dialog closes. The list is loaded again after a cancel too, which puts
  // the selection back on the first row.
  entry.exec();
  BtnQueryClick();
}

// One set of fields serves all three modes. The mode decides the confirm button's caption and
// whether a saved record is read into the fields before the signals are connected.
TFrmZYSF_PJHX00::TFrmZYSF_PJHX00(const QString& mode, qint64 rangeId, qint64 writeOffId, QWidget* parent)
    : QDialog(parent), mode_(mode), rangeId_(rangeId), id_(writeOffId) {
  setObjectName(QStringLiteral("FrmZYSF_PJHX00"));
  setWindowTitle(QStringLiteral("票据核销"));
  auto* grid = new QGridLayout(this);
  edPJLXMC = new QComboBox(this);
  edPJLXMC->setObjectName(QStringLiteral("edPJLXMC"));
  edSFY000 = new TInputEditBDE(this);
  edSFY000->setObjectName(QStringLiteral("edSFY000"));
  // As in the list window, YGBH00 must remain the last field for chosenEmployee.
  edSFY000->QueryOption = TQueryOption::Over(
      QStringLiteral("BM_YGBM00"),
      {"XM0000", "姓名", "80", "是", "XKH000", "胸卡号", "60", "是", "PYSM00", "拼音编码", "60", "是", "WBSM00",
       "五笔编码", "60", "是", "YGBH00", "员工编号", "0", "否"},
      QStringLiteral("XKH000"), QStringLiteral("XM0000"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00"));
  // Cashiers in office only.
  edSFY000->QueryOption.FilterStr = QStringLiteral("YGXZ00 like :lvYGXZ00 and CZBZ00 = :lvCZBZ00");
  // The pattern accepts a YGXZ00 with a 3 anywhere in it: "13" passes, "12" does not.
  edSFY000->QueryOption.FilterBinds = {{":lvYGXZ00", QStringLiteral("%3%")}, {":lvCZBZ00", QStringLiteral("1")}};
  TakeSessionLookupDefaults(edSFY000);
  const auto edit = [this](const char* name, bool number) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    // Limits which characters can be typed. An empty text passes, so a field can still be cleared.
    if (number) e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
    return e;
  };
  edPJQZMC = edit("edPJQZMC", false);
  edPJQSH0 = edit("edPJQSH0", true);
  edPJZZH0 = edit("edPJZZH0", true);
  edZJE000 = edit("edZJE000", true);
  edPJZS00 = edit("edPJZS00", true);
  edYXPJZS = edit("edYXPJZS", true);
  edYXPJJE = edit("edYXPJJE", true);
  edZFPJZS = edit("edZFPJZS", true);
  edZFPJJE = edit("edZFPJJE", true);
  edSYKSRQ = new QDateEdit(QDate::currentDate(), this);
  edSYJSRQ = new QDateEdit(QDate::currentDate(), this);
  edSYKSRQ->setObjectName(QStringLiteral("edSYKSRQ"));
  edSYJSRQ->setObjectName(QStringLiteral("edSYJSRQ"));
  for (QDateEdit* d : {edSYKSRQ, edSYJSRQ}) d->setDisplayFormat(kHandInDateFormat);
  // Counts up as the fields are laid out, label and field sharing a row, so that the buttons land
  // just below the last field whatever their number.
  int row = 0;
  for (const auto& [label, w] :
       {std::pair<const char*, QWidget*>{"票据类型", edPJLXMC}, {"收费员", edSFY000}, {"票据前缀", edPJQZMC},
        {"起始号", edPJQSH0}, {"终止号", edPJZZH0}, {"总金额", edZJE000}, {"票据张数", edPJZS00},
        {"有效票据数", edYXPJZS}, {"有效金额", edYXPJJE}, {"作废票据数", edZFPJZS}, {"作废金额", edZFPJJE},
        {"使用开始日", edSYKSRQ}, {"使用结束日日", edSYJSRQ}}) {
    grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
    grid->addWidget(w, row++, 1);
  }
  // Any mode other than "1" and "2" gets the caption for a new write-off.
  BtnConfirm = button(this,
                      mode == QLatin1String("1")   ? QStringLiteral("修改确认")
                      : mode == QLatin1String("2") ? QStringLiteral("删除确认")
                                                   : QStringLiteral("核销确认"),
                      "BtnConfirm");
  BtnExit = button(this, QStringLiteral("退出"), "BtnExit");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnConfirm);
  buttons->addWidget(BtnExit);
  grid->addLayout(buttons, row, 0, 1, 2);
  fillKinds(edPJLXMC);
  // A new write-off starts with no voided papers; for a change or delete the saved figures replace
  // these zeros.
  edZFPJZS->setText(QStringLiteral("0"));
  edZFPJJE->setText(QStringLiteral("0"));
  if (mode != QLatin1String("0")) {
    try {
      const QVariantMap r = ReadWriteOff(HisDb(), writeOffId);
      // findData gives -1 for a kind that is not in the list; the blank item is then selected
      // instead of no item at all.
      edPJLXMC->setCurrentIndex(std::max(0, edPJLXMC->findData(r.value("PJLXBM").toInt())));
      edSFY000->setText(text(r, "SYRXM0"));
      // Keeps the saved employee number beside the name shown, for Entry to use while no other
      // cashier has been chosen in the lookup.
      cashier_ = r.value("PJSYR0").toLongLong();
      edPJQZMC->setText(text(r, "PJQZMC"));
      edPJQSH0->setText(text(r, "PJQSH0"));
      edPJZZH0->setText(text(r, "PJZZH0"));
      edPJZS00->setText(text(r, "PJZS00"));
      // Amounts are shown with two decimals, so 12.5 appears as "12.50"; the counts are shown as
      // they were read.
      edZJE000->setText(Money::fromVariant(r.value("ZJE000")).toString(2));
      edYXPJZS->setText(text(r, "YXPJZS"));
      edYXPJJE->setText(Money::fromVariant(r.value("YXPJJE")).toString(2));
      edZFPJZS->setText(text(r, "ZFPJZS"));
      edZFPJJE->setText(Money::fromVariant(r.value("ZFPJJE")).toString(2));
      edSYKSRQ->setDate(QDate::fromString(text(r, "SYKSRQ"), QStringLiteral("yyyyMMdd")));
      edSYJSRQ->setDate(QDate::fromString(text(r, "SYJSRQ"), QStringLiteral("yyyyMMdd")));
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("错误"), QStringLiteral("读取票据核销记录出错."), e.text());
    }
  }
  // editingFinished comes on Enter or when the field loses the focus, so the count is not worked
  // out from a half-typed serial.
  for (QLineEdit* e : {edPJQSH0, edPJZZH0}) connect(e, &QLineEdit::editingFinished, this, [this] { countPapers(); });
  connect(edSFY000, &QLineEdit::editingFinished, this, [this] {
    // Only a real choice replaces the remembered cashier; a 0 leaves the saved number in place.
    if (const qint64 n = chosenEmployee(edSFY000)) cashier_ = n;
  });
  connect(BtnConfirm, &QPushButton::clicked, this, &TFrmZYSF_PJHX00::BtnConfirmClick);
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmZYSF_PJHX00::countPapers() {
  // The count needs both ends, so nothing happens until the second one is given.
  if (edPJQSH0->text().trimmed().isEmpty() || edPJZZH0->text().trimmed().isEmpty()) return;
  const QString count = WriteOffPaperCount(edPJQSH0->text(), edPJZZH0->text());
  // An empty answer leaves the number of papers as it stands, typed or read from the record.
  if (!count.isEmpty()) edPJZS00->setText(count);
}

// Takes a snapshot of the fields for the check and the save. Counts and amounts stay text here,
// just as they stand in the fields.
WriteOffEntry TFrmZYSF_PJHX00::Entry() const {
  WriteOffEntry e;
  e.mode = mode_;
  e.rangeId = rangeId_;
  e.id = id_;
  e.kind = edPJLXMC->currentData().toInt();
  e.kindName = edPJLXMC->currentText();
  const qint64 chosen = chosenEmployee(edSFY000);
  // A blank name gives 0 even if a cashier is remembered, and a chosen row wins over the
  // remembered one. Say a record of cashier 57 is opened: left untouched it sends 57, with 62
  // chosen it sends 62, with the name cleared it sends 0.
  e.cashier = edSFY000->text().trimmed().isEmpty() ? 0 : (chosen ? chosen : cashier_);
  e.prefix = edPJQZMC->text();
  e.first = edPJQSH0->text();
  e.last = edPJZZH0->text();
  e.count = edPJZS00->text();
  e.total = edZJE000->text();
  e.validCount = edYXPJZS->text();
  e.validAmount = edYXPJJE->text();
  e.voidCount = edZFPJZS->text();
  e.voidAmount = edZFPJJE->text();
  e.usedFrom = dayOf(edSYKSRQ);
  e.usedTo = dayOf(edSYJSRQ);
  return e;
}

void TFrmZYSF_PJHX00::BtnConfirmClick() {
  // Built once, so that the values checked are exactly the values saved.
  const WriteOffEntry e = Entry();
  // A refusal leaves the dialog open with all fields as typed, and nothing has been sent to be
  // saved.
  if (const QString refusal = CheckWriteOff(e); !refusal.isEmpty()) return ShowMessageBox(refusal, BoxWarning);
  const StockOutcome o = SaveWriteOff(HisDb(), e, Session().OperatorId);
  // The outcome carries its own caption, text and detail, and the dialog stays open for another
  // try.
  if (!o.ok()) return ShowMessageDialog(o.caption, o.message, o.detail);
  ShowMessageBox(mode_ == QLatin1String("1")   ? QStringLiteral("修改成功!")
                 : mode_ == QLatin1String("2") ? QStringLiteral("删除成功!")
                                               : QStringLiteral("核销成功!"),
                 BoxInfo);
  // Reached only after a successful save; the list window then reloads and shows the result.
  accept();
}

}  // namespace his::cashier
