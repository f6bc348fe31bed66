/*
 * Three Qt windows for numbered receipt ranges, with widgets built and wired in code. The list
 * window runs a filter through the service and keeps the result in ranges_, where index n is grid
 * row n; its actions take the current row from there, call the service or open the edit dialog,
 * and query again on success. The edit dialog collects one range and hands it to SaveRange, after
 * a password dialog when a parameter asks for it. A failed step leaves its dialog open with the
 * input intact. Database errors from the calls behind these actions become message boxes here or
 * arrive as a StockOutcome.
 */
#include "cashier/receipt_issue_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cashier/hand_in_grids.h"
#include "cashier/hand_in_print_routines.h"
#include "core/base/app_paths.h"
#include "core/base/ini_file.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"

namespace his::cashier {

namespace {

// A missing column, a null and a blank all come back as an empty string, so callers test isEmpty()
// for all three.
QString text(const QVariantMap& row, const char* field) { return row.value(QLatin1String(field)).toString().trimmed(); }

QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  return b;
}

// The field list runs in groups of four strings, starting with the column name. The five fixed
// groups take positions 0 to 4, so YGBH00, appended when withNumber is set, lands at position 5.
// takeHolder reads that position, so a new column has to go after it or both places change
// together.
TInputEditBDE* staffLookup(QWidget* parent, const char* name, const QString& view, bool withNumber) {
  auto* e = new TInputEditBDE(parent);
  e->setObjectName(QLatin1String(name));
  QStringList fields{"ZWXM00", "姓名", "80", "是", "XKH000", "胸卡号", "60", "是", "PYSM00", "拼音编码", "60", "是",
                     "WBSM00", "五笔编码", "60", "是", "BMMC00", "所在部门", "90", "是"};
  if (withNumber) fields << "YGBH00" << "员工编号" << "0" << "否";
  e->QueryOption = TQueryOption::Over(view, fields, QStringLiteral("XKH000"), QStringLiteral("ZWXM00"),
                                      QStringLiteral("PYSM00"), QStringLiteral("WBSM00"));
  return e;
}

// With withAll a blank entry comes first; its empty text makes the service leave the kind
// condition out. The item data holds PLBH00, yet the forms here read the current text, so it is
// the name that filters and saves.
void fillKinds(QComboBox* box, bool withAll) {
  box->clear();
  if (withAll) box->addItem(QString(), 0);
  for (const QVariantMap& k : InpatientReceiptKinds(HisDb())) box->addItem(text(k, "PLMC00"), k.value("PLBH00").toInt());
}

// Days travel as eight digits, such as 20240305 for 5 March 2024, so comparing them as text also
// puts them in date order. A blank day gives an invalid QDate, which QDateEdit::setDate ignores.
QDate fromDay(const QString& day) { return QDate::fromString(day.trimmed(), QStringLiteral("yyyyMMdd")); }
QString dayOf(const QDateEdit* d) { return d->date().toString(QStringLiteral("yyyyMMdd")); }

// Shows a failed outcome and returns true, so callers write "if (say(...)) return". An outcome
// marked said has already been shown to the user: it is still a failure, but no second box
// appears.
bool say(const StockOutcome& o) {
  if (o.ok()) return false;
  if (o.said) return true;
  // The caption picks the box: a detail under this caption is shown as a database error, and a
  // detail under another caption as a plain message with details. Renaming the caption in the
  // service would change which box opens.
  if (!o.detail.isEmpty() && o.caption == QStringLiteral("操作失败")) ShowDbError(o.caption, o.message, o.detail);
  else if (!o.detail.isEmpty()) ShowMessageDialog(o.caption, o.message, o.detail);
  else ShowCaptionedBox(o.caption, o.message, o.caption == QStringLiteral("错误") ? BoxError : BoxWarning);
  return true;
}

}  // namespace

// --- the keeper's list ------------------------------------------------------

TfrmZYSF_PJGL00::TfrmZYSF_PJGL00(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_PJGL00"));
  setWindowTitle(QStringLiteral("住院票据领用管理"));
  // Closing the form destroys it, so it must be created with new, and pointers to it are dead
  // after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  auto* filters = new QGridLayout;
  edPJLXMC = new QComboBox(this);
  edPJLXMC->setObjectName(QStringLiteral("edPJLXMC"));
  edPJSYR0 = staffLookup(this, "edPJSYR0", QStringLiteral("VW_ZY_SFY000"), false);
  edCZY000 = staffLookup(this, "edCZY000", QStringLiteral("VW_ZY_YGBM00"), false);
  edPJZT00 = new QComboBox(this);
  edPJZT00->setObjectName(QStringLiteral("edPJZT00"));
  // These same constants are compared in the service's LoadRanges, so the entry's text is itself
  // the filter value.
  edPJZT00->addItems({kRangesAll, kRangesStopped, kRangesInUse, kRangesNotInUse});
  edPJZT00->setCurrentText(kRangesInUse);
  edFromDate = new QDateEdit(QDate::currentDate(), this);
  edToDate = new QDateEdit(QDate::currentDate(), this);
  edFromDate->setObjectName(QStringLiteral("edFromDate"));
  edToDate->setObjectName(QStringLiteral("edToDate"));
  for (QDateEdit* d : {edFromDate, edToDate}) d->setDisplayFormat(kHandInDateFormat);
  int col = 0;
  for (const auto& [label, w] : {std::pair<const char*, QWidget*>{"票据类别", edPJLXMC}, {"领用人", edPJSYR0},
                                 {"保管员", edCZY000}, {"状态", edPJZT00}, {"发放日期", edFromDate}, {"至", edToDate}}) {
    filters->addWidget(new QLabel(QString::fromUtf8(label), this), 0, col++);
    filters->addWidget(w, 0, col++);
  }
  root->addLayout(filters);
  DBGrid1 = NewHandInGrid(this, "DBGrid1",
                          {{"是否发送", "FSJKMC"}, {"票据类别", "PJLXMC"}, {"票据前缀", "PJQZMC"}, {"起始号", "PJQSH0"},
                           {"终止号", "PJZZH0"}, {"发放日期", "PJFFRQ"}, {"停止日期", "PJTZRQ"}, {"领用人", "SYRXM0"},
                           {"保管员", "CZYXM0"}, {"当前号", "PJDQH0"}, {"是否使用", "SYBZ00"}, {"是否使用", "PJZT00"}});
  root->addWidget(DBGrid1, 3);
  cbShowUsage = new QCheckBox(QStringLiteral("显示票据使用情况(&I)"), this);
  cbShowUsage->setObjectName(QStringLiteral("cbShowUsage"));
  root->addWidget(cbShowUsage);
  // The grid below only displays this model; rowChanged replaces its rows as a whole.
  UsageModel = new GridModel(this);
  UsageModel->setColumns({{"PLMC00", QStringLiteral("票据类别"), 80},   {"PJXH00", QStringLiteral("票据序号"), 90},
                          {"CZYXM0", QStringLiteral("操作员"), 64},     {"DYRQ00", QStringLiteral("操作日期"), 72},
                          {"DYSJ00", QStringLiteral("操作时间"), 64},   {"XM0000", QStringLiteral("姓名"), 64},
                          {"XB0000", QStringLiteral("性别"), 40},       {"XJJE00", QStringLiteral("现金金额"), 72},
                          {"ZZJE00", QStringLiteral("转账金额"), 72},   {"YHKJE0", QStringLiteral("银行卡"), 72},
                          {"JKDID0", QStringLiteral("上缴标志"), 64}});
  DBGrid2 = new QTableView(this);
  DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
  DBGrid2->setModel(UsageModel);
  DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid2->hide();
  root->addWidget(DBGrid2, 2);
  auto* buttons = new QHBoxLayout;
  // Both electronic-bill buttons sit in one panel, so a single setVisible shows or hides the pair.
  PanelEBill = new QWidget(this);
  auto* eBill = new QHBoxLayout(PanelEBill);
  eBill->setContentsMargins(0, 0, 0, 0);
  BtnIssue = button(PanelEBill, QStringLiteral("下发"), "BtnIssue");
  BtnRecall = button(PanelEBill, QStringLiteral("回退"), "BtnRecall");
  eBill->addWidget(BtnIssue);
  eBill->addWidget(BtnRecall);
  buttons->addWidget(PanelEBill);
  buttons->addStretch();
  BtnQuery = button(this, QStringLiteral("查询(&U)"), "BtnQuery");
  BtnAdd = button(this, QStringLiteral("添加(&A)"), "BtnAdd");
  BtnEdit = button(this, QStringLiteral("修改(&E)"), "BtnEdit");
  BtnDelete = button(this, QStringLiteral("删除(&D)"), "BtnDelete");
  BtnOperate = button(this, QStringLiteral("启用(&F)"), "BtnOperate");
  BtnVoid = button(this, QStringLiteral("作废(&F)"), "BtnVoid");
  BtnSpecialPrint = button(this, QStringLiteral("特殊打印(&T)"), "BtnSpecialPrint");
  BtnExit = button(this, QStringLiteral("退出(&X)"), "BtnExit");
  for (QPushButton* b : {BtnQuery, BtnAdd, BtnEdit, BtnDelete, BtnOperate, BtnVoid, BtnSpecialPrint, BtnExit})
    buttons->addWidget(b);
  root->addLayout(buttons);

  // Filling the box changes its current index. Done before the connections below, it starts no
  // query.
  fillKinds(edPJLXMC, true);
  ApplySessionLookupDefaults(this);
  PanelEBill->setVisible(eBillsOn());

  connect(BtnQuery, &QPushButton::clicked, this, [this] {
    LoadRanges();
    DBGrid1->setFocus();
  });
  // The kind and state boxes query at once when changed. The day and staff filters have no such
  // connection and take effect at the next query.
  connect(edPJLXMC, &QComboBox::currentIndexChanged, this, [this] { LoadRanges(); });
  connect(edPJZT00, &QComboBox::currentIndexChanged, this, [this] { LoadRanges(); });
  connect(BtnAdd, &QPushButton::clicked, this, &TfrmZYSF_PJGL00::BtnAddClick);
  connect(BtnEdit, &QPushButton::clicked, this, &TfrmZYSF_PJGL00::BtnEditClick);
  connect(BtnDelete, &QPushButton::clicked, this, &TfrmZYSF_PJGL00::BtnDeleteClick);
  connect(BtnOperate, &QPushButton::clicked, this, &TfrmZYSF_PJGL00::ToggleInUse);
  connect(BtnVoid, &QPushButton::clicked, this, &TfrmZYSF_PJGL00::BtnVoidClick);
  connect(BtnSpecialPrint, &QPushButton::clicked, this, &TfrmZYSF_PJGL00::BtnSpecialPrintClick);
  connect(BtnIssue, &QPushButton::clicked, this, &TfrmZYSF_PJGL00::BtnIssueClick);
  connect(BtnRecall, &QPushButton::clicked, this, &TfrmZYSF_PJGL00::BtnRecallClick);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  // The signal also fires when only the column changes. Comparing rows keeps a sideways move from
  // repeating the usage query.
  connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
    if (row != previous) rowChanged();
  });
  // Switching on loads the current row's papers; switching off makes rowChanged set an empty
  // result, so no old rows wait in the hidden grid.
  connect(cbShowUsage, &QCheckBox::toggled, this, [this](bool on) {
    DBGrid2->setVisible(on);
    rowChanged();
  });
  // No ranges are loaded yet, so this call only puts the row buttons into their disabled state.
  rowChanged();
}

// Whatever is not "N" after trimming and upper-casing counts as on, an empty value included.
bool TfrmZYSF_PJGL00::eBillsOn() const {
  return StoreParam(QStringLiteral("ZY_SFQYXPJJK"), QStringLiteral("N")).trimmed().toUpper() != QLatin1String("N");
}

// Returns -1 when no cell is current or the grid row has no entry in ranges_. Callers must test
// for it before indexing.
int TfrmZYSF_PJGL00::CurrentRow() const {
  const int r = DBGrid1->currentRow();
  return r >= 0 && r < ranges_.size() ? r : -1;
}

// Moving to another row fires currentCellChanged, which runs rowChanged; choosing the row that is
// already current does not.
void TfrmZYSF_PJGL00::SelectRow(int row) { DBGrid1->setCurrentCell(row, 0); }

void TfrmZYSF_PJGL00::LoadRanges() {
  RangeFilter f;
  f.state = edPJZT00->currentText();
  f.kindName = edPJLXMC->currentText();
  f.holderName = edPJSYR0->text();
  f.keeperName = edCZY000->text();
  f.from = dayOf(edFromDate);
  f.to = dayOf(edToDate);
  try {
    // The namespace qualifier is needed: inside this class a bare LoadRanges finds the member,
    // which takes no arguments.
    ranges_ = cashier::LoadRanges(HisDb(), f);
  } catch (const DbError& e) {
    // Old rows are dropped on failure, so the list never shows results of an earlier filter under
    // the new one.
    ranges_.clear();
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查询票据领用情况出错."), e.text());
  }
  {
    // ranges_ is already new while the grid still shows the old rows, so a signal during the
    // refill could pair a row with the wrong range. The block ends with this scope, and the single
    // rowChanged call after it brings buttons and usage up to date.
    const QSignalBlocker block(DBGrid1);
    FillHandInGrid(DBGrid1, ranges_);
    for (int r = 0; r < ranges_.size(); ++r) {
      const RangeColour c = RangeRowColour(ranges_[r]);
      if (c == RangeColour::Plain) continue;
      for (int k = 0; k < DBGrid1->columnCount(); ++k)
        if (QTableWidgetItem* item = DBGrid1->item(r, k))
          item->setForeground(c == RangeColour::NotInUse ? QColor(Qt::blue) : QColor(Qt::red));
    }
    // After a load with results the first row is current; reloadAt moves on from there.
    if (!ranges_.isEmpty()) DBGrid1->setCurrentCell(0, 0);
  }
  rowChanged();
}

// Derives the row buttons and the usage grid from the current row. Everything starts out disabled
// and is enabled only where the row's state allows, so an empty list needs no case of its own.
void TfrmZYSF_PJGL00::rowChanged() {
  const int r = CurrentRow();
  const bool any = r >= 0;
  for (QPushButton* b : {BtnEdit, BtnDelete, BtnOperate, BtnVoid, BtnSpecialPrint, BtnIssue, BtnRecall})
    b->setEnabled(false);
  // Stays empty when there is no row, the box is unticked or the query fails, and is still passed
  // to the model at the end, which clears the previous row's papers.
  GridRowSet usage;
  if (any) {
    const QVariantMap& row = ranges_[r];
    const bool stopped = !text(row, "PJTZRQ").isEmpty();
    // Change and delete stay enabled even for a stopped range; their click handlers refuse it with
    // a message that gives the reason.
    BtnEdit->setEnabled(true);
    BtnDelete->setEnabled(true);
    BtnOperate->setEnabled(!stopped);
    BtnVoid->setEnabled(!stopped);
    BtnSpecialPrint->setEnabled(true);
    // For kind 3, one of the two buttons is enabled: FSJKBZ "1" offers the recall, anything else
    // the issue.
    if (eBillsOn() && row.value("PJLXBM").toInt() == 3) {
      const bool issued = text(row, "FSJKBZ") == QLatin1String("1");
      BtnIssue->setEnabled(!issued);
      BtnRecall->setEnabled(issued);
    }
    // The caption names what a click will do, not the present state. It uses the same "Y" test as
    // ToggleInUse, so the two must change together.
    BtnOperate->setText(text(row, "SYBZ00") == QLatin1String("Y") ? QStringLiteral("停用(&F)")
                                                                   : QStringLiteral("启用(&F)"));
    // Usage costs a query at each row change, so it runs only while the grid is on show.
    if (cbShowUsage->isChecked()) {
      try {
        usage = RangeUsage(HisDb(), row);
      } catch (const DbError& e) {
        ShowDbError(QStringLiteral("错误"), QStringLiteral("查询票据使用情况出错."), e.text());
      }
    }
  }
  UsageModel->setRows(std::move(usage));
}

const GridRowSet& TfrmZYSF_PJGL00::Usage() const { return UsageModel->rows(); }

// Restores the position, not the range. With rows A, B, C filtered to those in use, stopping B
// (row 1) takes it off the list and row 1 is then C. If the index no longer exists, the first row
// chosen by LoadRanges stays current.
void TfrmZYSF_PJGL00::reloadAt(int row) {
  LoadRanges();
  if (row >= 0 && row < ranges_.size()) SelectRow(row);
}

// For a change or a delete the caller must have checked that a row is current, because ranges_[r]
// is read without a test. SetMode comes before SetRange: it sets the operation, then the row's
// values replace the defaults the constructor left.
void TfrmZYSF_PJGL00::openEdit(const QString& mode) {
  TfrmZYSF_PJGL00_Edit00 dialog(this);
  dialog.SetMode(mode);
  const int r = CurrentRow();
  if (mode != QStringLiteral("添加")) dialog.SetRange(ranges_[r]);
  // Cancelling leaves the list as it is, without a query.
  if (dialog.exec() != QDialog::Accepted) return;
  if (mode == QStringLiteral("添加")) {
    LoadRanges();
    if (!ranges_.isEmpty()) SelectRow(int(ranges_.size()) - 1);
  } else {
    reloadAt(r);
  }
}

void TfrmZYSF_PJGL00::BtnAddClick() { openEdit(QStringLiteral("添加")); }

void TfrmZYSF_PJGL00::BtnEditClick() {
  const int r = CurrentRow();
  if (r < 0) return;
  // This looks at the row as last loaded; another desk may have stopped the range since then.
  if (!text(ranges_[r], "PJTZRQ").isEmpty())
    return ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("该票据已停止使用,不能进行修改操作!"), BoxWarning);
  openEdit(QStringLiteral("修改"));
}

void TfrmZYSF_PJGL00::BtnDeleteClick() {
  const int r = CurrentRow();
  if (r < 0) return;
  if (!text(ranges_[r], "PJTZRQ").isEmpty())
    return ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("该票据已停止使用,不能进行删除操作!"), BoxWarning);
  openEdit(QStringLiteral("删除"));
}

void TfrmZYSF_PJGL00::ToggleInUse() {
  const int r = CurrentRow();
  if (r < 0) return;
  // Any value other than "Y" counts as not in use, so the click then asks to start the range.
  const bool start = text(ranges_[r], "SYBZ00") != QLatin1String("Y");
  if (!AskYesNo(start ? QStringLiteral("确定要启用该票据类别对应的票据号吗? ")
                      : QStringLiteral("确定要停用该票据类别对应的票据号吗? 若停用,该收费员将无法使用该票据!"),
                QStringLiteral("操作确认")))
    return;
  // The service reads the range again under a lock, so a stale row here leads to a refusal, which
  // say shows, and the list is not reloaded.
  if (say(SetRangeInUse(HisDb(), ranges_[r].value("PJLYID").toLongLong(), start))) return;
  reloadAt(r);
}

void TfrmZYSF_PJGL00::BtnVoidClick() {
  const int r = CurrentRow();
  if (r < 0) return;
  // The form offers no way back from this: a stopped range is refused by both the in-use toggle
  // and the change dialog, hence the question first.
  if (!AskYesNo(QStringLiteral("确定要作废该票据类别对应的票据号吗? 若作废,该收费员将无法使用该票据!"),
                QStringLiteral("作废确认")))
    return;
  if (say(VoidRange(HisDb(), ranges_[r].value("PJLYID").toLongLong()))) return;
  reloadAt(r);
}

// Prints the whole grid, not the current row. The button is still enabled only with a current row,
// so an empty list cannot be printed from it.
void TfrmZYSF_PJGL00::BtnSpecialPrintClick() {
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  PrintGrid(DBGrid1, Session().HospitalShortName + QStringLiteral("住院票据领用情况报表"),
            QStringLiteral("发放日期:") + edFromDate->date().toString(QStringLiteral("yyyy-MM-dd")) +
                QStringLiteral(" 至 ") + edToDate->date().toString(QStringLiteral("yyyy-MM-dd")),
            QStringLiteral("审核人:_________    制表人: ") + Session().OperatorName + QStringLiteral("   制表时间:") + today);
}

void TfrmZYSF_PJGL00::BtnIssueClick() {
  const int r = CurrentRow();
  if (r < 0) return;
  // The last argument chooses the direction: true issues the range, and BtnRecallClick passes
  // false to take it back. The reload afterwards lets rowChanged swap the two buttons from the
  // fresh FSJKBZ.
  if (say(SendRangeToEBill(HisDb(), SessionEBillSettings(), ranges_[r].value("PJLYID").toLongLong(), true))) return;
  reloadAt(r);
}

void TfrmZYSF_PJGL00::BtnRecallClick() {
  const int r = CurrentRow();
  if (r < 0) return;
  if (say(SendRangeToEBill(HisDb(), SessionEBillSettings(), ranges_[r].value("PJLYID").toLongLong(), false))) return;
  reloadAt(r);
}

// --- the range dialog -------------------------------------------------------

TfrmZYSF_PJGL00_Edit00::TfrmZYSF_PJGL00_Edit00(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_PJGL00_Edit00"));
  setWindowTitle(QStringLiteral("票据领用情况维护"));
  setModal(true);
  auto* grid = new QGridLayout(this);
  edPJLXMC = new QComboBox(this);
  edPJLXMC->setObjectName(QStringLiteral("edPJLXMC"));
  const auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    return e;
  };
  edPJQZMC = edit("edPJQZMC");
  edPJQSH0 = edit("edPJQSH0");
  edPJZZH0 = edit("edPJZZH0");
  edPJDQH0 = edit("edPJDQH0");
  edZWXM00 = edit("edZWXM00");
  // Read-only because the number must come from the lookup through takeHolder, or from the row
  // through SetRange.
  edZWXM00->setReadOnly(true);
  // Digits and the point the numbers' fields have always taken.
  for (QLineEdit* e : {edPJQSH0, edPJZZH0, edPJDQH0})
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
  // Asks for the extra YGBH00 column, without which takeHolder would find no number.
  edSFY000 = staffLookup(this, "edSFY000", QStringLiteral("VW_ZY_SFY000"), true);
  edPJFFRQ = new QDateEdit(QDate::currentDate(), this);
  edPJFFRQ->setObjectName(QStringLiteral("edPJFFRQ"));
  edPJFFRQ->setDisplayFormat(kHandInDateFormat);
  int row = 0;
  for (const auto& [label, w] :
       {std::pair<const char*, QWidget*>{"票据类别", edPJLXMC}, {"前缀", edPJQZMC}, {"起 始 号", edPJQSH0},
        {"终 止 号", edPJZZH0}, {"当 前 号", edPJDQH0}, {"收 费 员", edSFY000}, {"收费员编号", edZWXM00},
        {"发放日期", edPJFFRQ}}) {
    grid->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
    grid->addWidget(w, row++, 1);
  }
  BtnOK = button(this, QStringLiteral("添加(&A)"), "BtnOK");
  BtnCancel = button(this, QStringLiteral("取消(&C)"), "BtnCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  grid->addLayout(buttons, row, 0, 1, 2);
  fillKinds(edPJLXMC, false);
  TakeSessionLookupDefaults(edSFY000);
  // A configured hospital's ranges carry its prefix from the start.
  const QString fkHospital =
      IniFile(programFile(QStringLiteral("Login.INI"))).value(QStringLiteral("PJGL"), QStringLiteral("FKYYID")).trimmed();
  // The empty test matters: without it an unset key would match a blank hospital number. SetRange
  // later overwrites this prefix with the row's own.
  if (!fkHospital.isEmpty() && fkHospital == Session().HospitalId.trimmed()) edPJQZMC->setText(QStringLiteral("FK"));
  // The cast gives the list one element type, as edSFY000 is a subclass of QLineEdit. The kind box
  // is not connected; it is filled without a blank entry.
  for (QLineEdit* e : {edPJQSH0, edPJZZH0, edPJDQH0, static_cast<QLineEdit*>(edSFY000), edZWXM00})
    connect(e, &QLineEdit::textChanged, this, [this] { updateOk(); });
  // editingFinished comes from the user leaving the field or pressing Enter, not from setText.
  // SetRange can therefore fill the first number without firstLeft touching the current one.
  connect(edPJQSH0, &QLineEdit::editingFinished, this, [this] { firstLeft(); });
  connect(edSFY000, &QLineEdit::editingFinished, this, [this] { takeHolder(); });
  connect(BtnOK, &QPushButton::clicked, this, &TfrmZYSF_PJGL00_Edit00::BtnOKClick);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Comes last because SetMode works on the button and the editors created above.
  SetMode(QStringLiteral("添加"));
}

// Sets the caption and the operation code that SaveRange passes to the stored procedure: "1" add,
// "2" change, "3" delete. Any other mode text is treated as an add.
void TfrmZYSF_PJGL00_Edit00::SetMode(const QString& mode) {
  mode_ = mode;
  const bool remove = mode == QStringLiteral("删除");
  if (mode == QStringLiteral("修改")) {
    BtnOK->setText(QStringLiteral("修改(&E)"));
    operation_ = QStringLiteral("2");
  } else if (remove) {
    BtnOK->setText(QStringLiteral("删除(&D)"));
    operation_ = QStringLiteral("3");
  } else {
    BtnOK->setText(QStringLiteral("添加(&A)"));
    operation_ = QStringLiteral("1");
    // An add starts without an id, so one left from an earlier range cannot reach the save.
    rangeId_ = 0;
    edZWXM00->clear();
    edPJFFRQ->setDate(QDate::currentDate());
  }
  // For a delete the fields are locked, so what is confirmed is the row as loaded. edZWXM00 is not
  // in the list, being read-only in all modes.
  for (QWidget* w : std::initializer_list<QWidget*>{edPJLXMC, edPJQZMC, edPJQSH0, edPJZZH0, edPJDQH0, edSFY000, edPJFFRQ})
    w->setEnabled(!remove);
  updateOk();
}

void TfrmZYSF_PJGL00_Edit00::SetRange(const QVariantMap& r) {
  rangeId_ = r.value("PJLYID").toLongLong();
  edPJLXMC->setCurrentText(text(r, "PJLXMC"));
  edPJQZMC->setText(text(r, "PJQZMC"));
  edPJQSH0->setText(text(r, "PJQSH0"));
  edPJZZH0->setText(text(r, "PJZZH0"));
  edPJDQH0->setText(text(r, "PJDQH0"));
  edSFY000->setText(text(r, "SYRXM0"));
  // Drops whatever the lookup picked before. With fewer than six fields takeHolder does nothing,
  // so the holder number set on the next line survives the OK click.
  edSFY000->ResultFields.clear();
  edZWXM00->setText(text(r, "PJSYR0"));
  edPJFFRQ->setDate(fromDay(text(r, "PJFFRQ")));
  updateOk();
}

// The prefix may stay empty; the other fields tested here may not. The holder's number is required
// along with the name, so a typed name with no number behind it does not enable the button.
void TfrmZYSF_PJGL00_Edit00::updateOk() {
  BtnOK->setEnabled(!edPJLXMC->currentText().isEmpty() && !edPJQSH0->text().trimmed().isEmpty() &&
                    !edPJZZH0->text().trimmed().isEmpty() && !edPJDQH0->text().trimmed().isEmpty() &&
                    !edSFY000->text().trimmed().isEmpty() && !edZWXM00->text().trimmed().isEmpty());
}

// On an add the current number follows the first one, replacing what was there: entering 1001 sets
// it to 1001. On a change it is filled only when blank, so a range already at 1050 stays there
// when its first number is edited.
void TfrmZYSF_PJGL00_Edit00::firstLeft() {
  const QString first = edPJQSH0->text().trimmed();
  if (operation_ == QStringLiteral("1") || (edPJDQH0->text().trimmed().isEmpty() && !first.isEmpty()))
    edPJDQH0->setText(first);
}

void TfrmZYSF_PJGL00_Edit00::takeHolder() {
  // The chosen row's YGBH00, the sixth field.
  if (edSFY000->ResultFields.size() >= 6) edZWXM00->setText(edSFY000->ResultFields.at(5).trimmed());
}

void TfrmZYSF_PJGL00_Edit00::BtnOKClick() {
  // Repeated here so that the number matches the lookup's latest result even if editingFinished
  // has not run since.
  takeHolder();
  if (edZWXM00->text().trimmed().isEmpty()) {
    ShowCaptionedBox(QStringLiteral("信息提示"), QStringLiteral("请重新输入收费员!"), BoxInfo);
    edSFY000->setFocus();
    return;
  }
  bool numberOk = false;
  const qint64 holder = edZWXM00->text().trimmed().toLongLong(&numberOk);
  if (!numberOk) {
    ShowCaptionedBox(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), BoxError);
    return;
  }
  // Only an exact upper-case "Y" asks for the confirmation, and it then applies to adds, changes
  // and deletes alike. Rejecting it returns to this dialog with nothing saved.
  if (StoreParam(QStringLiteral("ZY_PJLYXYLYQR"), QStringLiteral("N")).trimmed() == QLatin1String("Y")) {
    TfrmZYSF_CZYQR0 confirm(holder, edSFY000->text().trimmed(), this);
    if (confirm.exec() != QDialog::Accepted) return;
  }
  RangeEdit e;
  e.operation = operation_;
  e.rangeId = rangeId_;
  e.kindName = edPJLXMC->currentText();
  e.holder = holder;
  // The numbers go on as text; SaveRange trims them and leaves their checking to the procedure.
  e.prefix = edPJQZMC->text();
  e.first = edPJQSH0->text();
  e.last = edPJZZH0->text();
  e.current = edPJDQH0->text();
  // The keeper is the operator now logged in, also when the range was first issued by someone
  // else.
  e.keeper = Session().OperatorId;
  e.issueDate = dayOf(edPJFFRQ);
  const StockOutcome o = SaveRange(HisDb(), e, &created_);
  if (!o.ok()) {
    // This text is the one the service's failed() sets for a database error. Other messages come
    // from the procedure's refusal and get the plain box. Change the wording in both places
    // together.
    if (o.message == QStringLiteral("系统操作失败!")) ShowDbError(o.caption, o.message, o.detail);
    else ShowMessageDialog(o.caption, o.message, o.detail);
    return;
  }
  accept();
}

// --- the holder's confirmation ----------------------------------------------

TfrmZYSF_CZYQR0::TfrmZYSF_CZYQR0(qint64 employee, const QString& name, QWidget* parent)
    : QDialog(parent), employee_(employee) {
  setObjectName(QStringLiteral("frmZYSF_CZYQR0"));
  setWindowTitle(QStringLiteral("操作员确认"));
  setModal(true);
  auto* grid = new QGridLayout(this);
  // Hidden and only informative: the check uses employee_, so altering this field's text has no
  // effect on whose password is compared.
  edYGBH00 = new QLineEdit(QString::number(employee), this);
  edYGBH00->setObjectName(QStringLiteral("edYGBH00"));
  edYGBH00->hide();
  edUserName = new QLineEdit(name, this);
  edUserName->setObjectName(QStringLiteral("edUserName"));
  edUserName->setReadOnly(true);
  edPassword = new QLineEdit(this);
  edPassword->setObjectName(QStringLiteral("edPassword"));
  edPassword->setEchoMode(QLineEdit::Password);
  grid->addWidget(new QLabel(QStringLiteral("收费员"), this), 0, 0);
  grid->addWidget(edUserName, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("口  令"), this), 1, 0);
  grid->addWidget(edPassword, 1, 1);
  BtnOK = button(this, QStringLiteral("确定(&Q)"), "BtnOK");
  BtnCancel = button(this, QStringLiteral("取消(&C)"), "BtnCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  grid->addLayout(buttons, 2, 0, 1, 2);
  connect(BtnOK, &QPushButton::clicked, this, &TfrmZYSF_CZYQR0::BtnOKClick);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  edPassword->setFocus();
}

void TfrmZYSF_CZYQR0::BtnOKClick() {
  bool right = false;
  try {
    right = HolderPasswordMatches(HisDb(), employee_, edPassword->text());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取口令出错."), e.text());
    return;
  }
  if (!right) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("您所输入的口令不对,请重新输入!"), BoxInfo);
    activateWindow();
    edPassword->setFocus();
    // The rejected text is selected, so typing replaces it.
    edPassword->selectAll();
    return;
  }
  accept();
}

}  // namespace his::cashier
