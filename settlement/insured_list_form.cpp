/*
 * Lists insured inpatients' settlements of a period, shows the current row's charge lines on
 * request, prints the list and opens a window that books a reimbursement. A query puts statement,
 * binds and title suffix into listing_, and RunListing loads it; a sort or a booked reimbursement
 * runs that kept statement again. Row moves, model resets and filtering end in
 * srcGetJZQKDataChange, which sets the buttons and refreshes the detail grid. The confirmation
 * window keeps its own settlement number and reports back through onConfirmed.
 */
#include "settlement/insured_list_form.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "charges/list_grid.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/shell/main_window.h"
#include "core/widgets/column_chooser.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/grid_layouts.h"
#include "core/widgets/grid_sort.h"

namespace his::settlement {

using charges::ListColumn;
using charges::NamedButton;

namespace {

const QString kCaption = QStringLiteral("住院医保病人结算情况表");
// Same text as kCaption in another role: this one goes to period_.Texts for the printouts, while
// kCaption is the window title and the caption of the error boxes.
const QString kTitleTail = QStringLiteral("住院医保病人结算情况表");
const QString kConfirmed = QStringLiteral("该病人本次结算已报销确认，不能再报销！");

// Money column with a summed footer; the picture groups thousands and keeps two decimals, so
// 1234.5 reads 1,234.50.
GridColumnSpec Amount(const char* field, const char* caption) {
  GridColumnSpec c = ListColumn(field, caption, 80, GridFooter::Sum);
  c.displayFormat = QStringLiteral("#,##0.00");
  return c;
}

// Field names have to match the columns of the listing statement. JZDH00, which CurrentValue reads
// for the detail and the confirmation, has no column here, so the statement must return it
// although the grid does not show it. The static footers label the cell to their right: the row
// count, then the first sum.
std::vector<GridColumnSpec> ListColumns() {
  return {ListColumn("PJXH00", "票据号", 80, GridFooter::StaticText, "共："),
          ListColumn("ZYH000", "住院号", 80, GridFooter::Count),
          ListColumn("YBKH00", "医保卡号", 90),
          ListColumn("XM0000", "病人姓名", 70, GridFooter::StaticText, "合计："),
          Amount("HJJE00", "结算金额"),
          Amount("ZFJE00", "自付金额"),
          Amount("BXJE00", "报销金额"),
          Amount("GRZHZF", "个人帐户"),
          Amount("TCJJZF", "统筹基金"),
          Amount("SBGRZH", "商保帐户"),
          Amount("SBTCJJ", "商保基金"),
          Amount("JJZFE0", "保健基金支付"),
          Amount("SYBXZF", "商业保险支付"),
          Amount("GWYBZ0", "公务员补助"),
          Amount("YLZFJE", "乙类自付金额"),
          Amount("FYBJE0", "非医保金额"),
          Amount("JZJE00", "记帐金额"),
          ListColumn("CZYXM0", "操作员", 70),
          ListColumn("YBDJH0", "医保流水号", 100),
          ListColumn("JZRQSJ", "结算时间", 130),
          ListColumn("YBMC00", "医保中心名称", 100)};
}

std::vector<GridColumnSpec> DetailColumns() {
  GridColumnSpec amount = ListColumn("HJJE00", "合计金额", 80, GridFooter::Sum);
  amount.displayFormat = QStringLiteral("0.00");
  return {ListColumn("BH0000", "编码", 60, GridFooter::Count), ListColumn("XMMC00", "名称", 140),
          ListColumn("XMGG00", "规格", 80),  ListColumn("XMDW00", "单位", 50),
          ListColumn("XMDJ00", "单价", 70), ListColumn("XMSL00", "数量", 60, GridFooter::StaticText, "合计:"),
          amount};
}

}  // namespace

TfrmZYSF_BYZGBXCXBB::TfrmZYSF_BYZGBXCXBB(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_BYZGBXCXBB"));
  setWindowTitle(kCaption);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* main = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  period_ = NewPeriodBoxes(this);
  edBeginDate = period_.fromDate;
  edBeginTime = period_.fromTime;
  edEndDate = period_.toDate;
  edEndTime = period_.toTime;
  edZYH000 = new QLineEdit(this);
  edZYH000->setObjectName(QStringLiteral("edZYH000"));
  top->addWidget(new QLabel(QStringLiteral("住院号"), this), 0, 0);
  top->addWidget(edZYH000, 0, 1);
  top->addWidget(new QLabel(QStringLiteral("结算日期"), this), 0, 2);
  top->addWidget(edBeginDate, 0, 3);
  top->addWidget(edBeginTime, 0, 4);
  top->addWidget(new QLabel(QStringLiteral("至"), this), 0, 5);
  top->addWidget(edEndDate, 0, 6);
  top->addWidget(edEndTime, 0, 7);
  main->addLayout(top);
  BtnQuery = NamedButton(this, QStringLiteral("查询(&U)"), "BtnQuery");
  BtnPrint = NamedButton(this, QStringLiteral("打印(&P)"), "BtnPrint");
  BtnTSDY = NamedButton(this, QStringLiteral("特殊打印(&T)"), "BtnTSDY");
  btnShow = NamedButton(this, QStringLiteral("显示设置(&O)"), "btnShow");
  BtnBXQR = NamedButton(this, QStringLiteral("报销确认(&B)"), "BtnBXQR");
  BtnExit = NamedButton(this, QStringLiteral("退出(&X)"), "BtnExit");
  CheckBox1 = new QCheckBox(QStringLiteral("显示清单明细"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {BtnQuery, BtnPrint, BtnTSDY, btnShow, BtnBXQR}) buttons->addWidget(b);
  buttons->addWidget(CheckBox1);
  buttons->addStretch();
  buttons->addWidget(BtnExit);
  main->addLayout(buttons);
  DBGridEhGetJZQK = charges::NewListGrid(this, "DBGridEhGetJZQK", ListColumns());
  DBGridEhGetJZQK->setSelectionBehavior(QAbstractItemView::SelectRows);
  main->addWidget(DBGridEhGetJZQK, 3);
  lblDetail = new QLabel(QStringLiteral("该结帐单对应的明细信息:"), this);
  main->addWidget(lblDetail);
  DBGridEh1 = charges::NewListGrid(this, "DBGridEh1", DetailColumns());
  main->addWidget(DBGridEh1, 2);
  GridFilter = new TDbGridEhFilter(DBGridEhGetJZQK);
  GridAgent = new TDBgridEhAgent(this);
  GridAgent->Source = DBGridEhGetJZQK;

  connect(BtnQuery, &QPushButton::clicked, this, [this] { BtnQueryClick(); });
  connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
  connect(BtnTSDY, &QPushButton::clicked, this, [this] { BtnTSDYClick(); });
  connect(btnShow, &QPushButton::clicked, this, [this] { btnShowClick(); });
  connect(BtnBXQR, &QPushButton::clicked, this, [this] { BtnBXQRClick(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  connect(DBGridEhGetJZQK, &QTableView::doubleClicked, this, [this] { GridFilter->ShowFilterDialog(); });
  connect(DBGridEhGetJZQK, &TDBGridEh::sortMarkingChanged, this, [this] { DBGridEhGetJZQKSortMarkingChanged(); });
  // Qt resets a selection model without emitting currentRowChanged, so replaced rows are caught by
  // modelReset below. This connection belongs to the selection model the grid has now; a later
  // setModel would install another one and leave it silent.
  connect(DBGridEhGetJZQK->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { srcGetJZQKDataChange(); });
  connect(DBGridEhGetJZQK->gridModel(), &QAbstractItemModel::modelReset, this, [this] { srcGetJZQKDataChange(); });
  connect(GridFilter, &TDbGridEhFilter::filtered, this, [this] { srcGetJZQKDataChange(); });
}

void TfrmZYSF_BYZGBXCXBB::showEvent(QShowEvent* e) {
  TfrmOperateModel::showEvent(e);
  // Show events come again when a hidden window is shown once more; the flag keeps FormShow from
  // putting the period back to today over what the user entered.
  if (shownOnce_) return;
  shownOnce_ = true;
  FormShow();
}

void TfrmZYSF_BYZGBXCXBB::FormShow() {
  period_.ShowToday();
  lblDetail->setVisible(CheckBox1->isChecked());
  DBGridEh1->setVisible(CheckBox1->isChecked());
  srcGetJZQKDataChange();
  edZYH000->setFocus();
}

// Reads the editors once, into listing_. Sorting and the rerun after a confirmation use that kept
// statement, so editing the period or the number does not change their rows until the next query.
void TfrmZYSF_BYZGBXCXBB::BtnQueryClick() {
  suffix_.clear();
  GridFilter->ClearFilter();
  InsuredListFilter f;
  f.fromDate = edBeginDate->date();
  f.toDate = edEndDate->date();
  f.fromTime = edBeginTime->time();
  f.toTime = edEndTime->time();
  f.inpatientNo = edZYH000->text();
  listing_ = BuildInsuredList(f);
  suffix_ = listing_.suffix;
  RunListing();
  AutoFitGridColumns(DBGridEhGetJZQK);
}

// Runs the kept statement with its binds. If that fails, rows stays empty and still goes into the
// grid, so old settlements do not remain under the error; the closing call then turns the row
// buttons off.
void TfrmZYSF_BYZGBXCXBB::RunListing() {
  GridRowSet rows;
  try {
    rows = LoadListing(HisDb(), listing_.sql, listing_.binds);
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("查询结算记录失败"), e.text());
  }
  charges::SetListRows(DBGridEhGetJZQK, std::move(rows));
  srcGetJZQKDataChange();
}

int TfrmZYSF_BYZGBXCXBB::RowCount() const { return charges::ListRowCount(DBGridEhGetJZQK); }

// A null result means there is no settlement to act on. Callers test for it before converting,
// since toLongLong on a null variant gives 0, which would pass for a number.
QVariant TfrmZYSF_BYZGBXCXBB::CurrentValue(const QString& field) const {
  return charges::ListValue(DBGridEhGetJZQK, field);
}

// The detail is read again only while the box is checked, so moving through the list with the
// detail hidden costs no query.
void TfrmZYSF_BYZGBXCXBB::srcGetJZQKDataChange() {
  const bool rows = RowCount() > 0;
  for (QPushButton* b : {BtnPrint, BtnBXQR, btnShow, BtnTSDY}) b->setEnabled(rows);
  if (CheckBox1->isChecked()) CheckBox1Click();
}

// Serves both the toggle and the refresh after a row change. The detail grid is filled even when
// lines is empty, because no row is current or the read failed, so charge lines of one settlement
// do not stay under another.
void TfrmZYSF_BYZGBXCXBB::CheckBox1Click() {
  const bool on = CheckBox1->isChecked();
  lblDetail->setVisible(on);
  DBGridEh1->setVisible(on);
  if (!on) return;
  GridRowSet lines;
  const QVariant settlement = CurrentValue(QStringLiteral("JZDH00"));
  if (!settlement.isNull()) {
    try {
      lines = InsuredSettlementLines(HisDb(), settlement.toLongLong(), CurrentValue(QStringLiteral("ZYH000")).toString());
    } catch (const DbError& e) {
      ShowDbError(kCaption, QStringLiteral("读取清单明细失败"), e.text());
    }
  }
  charges::SetListRows(DBGridEh1, std::move(lines));
}

void TfrmZYSF_BYZGBXCXBB::BtnPrintClick() {
  if (listing_.sql.isEmpty()) return;
  PreviewSettleList(DBGridEhGetJZQK, period_.Texts(kTitleTail, suffix_));
}

void TfrmZYSF_BYZGBXCXBB::BtnTSDYClick() { PrintSettleListGrid(DBGridEhGetJZQK, period_.Texts(kTitleTail, suffix_)); }

// Orders the kept statement by the title markers and loads it again. The binds stay as they were,
// so the rewritten text must keep the same placeholders. Since the result replaces listing_.sql, a
// rerun after a confirmation keeps this order.
void TfrmZYSF_BYZGBXCXBB::DBGridEhGetJZQKSortMarkingChanged() {
  if (listing_.sql.isEmpty()) return;
  listing_.sql = SortQueryByGridTitle(listing_.sql, SortColumnsOf(*DBGridEhGetJZQK->gridModel()),
                                      DBGridEhGetJZQK->gridModel()->sortMarkers());
  RunListing();
}

void TfrmZYSF_BYZGBXCXBB::btnShowClick() {
  GridAgent->AgentCreate();
  GridAgent->ShowOptions();
}

// Opens the confirmation without waiting for it, so the list stays usable meanwhile. The window is
// created without a parent and deletes itself on close; confirmation_ is a QPointer and turns null
// then.
void TfrmZYSF_BYZGBXCXBB::BtnBXQRClick() {
  const QVariant settlement = CurrentValue(QStringLiteral("JZDH00"));
  if (settlement.isNull()) return;
  auto* f = new TfrmZYSF_BYZGBXQR(settlement.toLongLong());
  // The list may be closed and deleted before the reimbursement is booked, so the callback holds a
  // guarded pointer and does nothing once it is null.
  QPointer<TfrmZYSF_BYZGBXCXBB> list(this);
  f->onConfirmed = [list] {
    if (list) list->RunListing();
  };
  confirmation_ = f;
  if (frmMain && frmMain->mdiArea())
    f->ShowInMdiArea(frmMain->mdiArea());
  else
    f->show();
}

TfrmZYSF_BYZGBXQR::TfrmZYSF_BYZGBXQR(qint64 settlement, QWidget* parent)
    : TfrmOperateModel(parent), settlement_(settlement) {
  setObjectName(QStringLiteral("frmZYSF_BYZGBXQR"));
  setWindowTitle(QStringLiteral("报销确认"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* main = new QVBoxLayout(this);
  Label1 = new QLabel(QStringLiteral("报销金额"), this);
  edBXJE00 = new QLineEdit(this);
  edBXJE00->setObjectName(QStringLiteral("edBXJE00"));
  edBXJE00->installEventFilter(this);
  Label2 = new QLabel(this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label3 = new QLabel(this);
  Label3->setObjectName(QStringLiteral("Label3"));
  auto* row = new QHBoxLayout;
  row->addWidget(Label1);
  row->addWidget(edBXJE00);
  main->addLayout(row);
  main->addWidget(Label2);
  main->addWidget(Label3);
  BtnEnter = NamedButton(this, QStringLiteral("确定(&Q)"), "BtnEnter");
  BtnCancel = NamedButton(this, QStringLiteral("取消(&X)"), "BtnCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnEnter);
  buttons->addWidget(BtnCancel);
  main->addLayout(buttons);
  main->addStretch();
  connect(BtnEnter, &QPushButton::clicked, this, [this] { BtnEnterClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { close(); });
}

void TfrmZYSF_BYZGBXQR::showEvent(QShowEvent* e) {
  TfrmOperateModel::showEvent(e);
  if (shownOnce_) return;
  shownOnce_ = true;
  FormShow();
}

// Takes an early look at whether the settlement is already booked and, if so, locks the amount and
// the button. A failed read leaves stored empty and the input open; the booking can still answer
// AlreadyConfirmed, as it can when two windows are open on one settlement.
void TfrmZYSF_BYZGBXQR::FormShow() {
  edBXJE00->setFocus();
  Label3->clear();
  std::optional<Money> stored;
  try {
    stored = ConfirmedReimbursement(HisDb(), settlement_);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("报销确认"), QStringLiteral("读取报销确认失败"), e.text());
  }
  if (!stored) return;
  Label2->setText(kConfirmed);
  Label2->setStyleSheet(QStringLiteral("color: red"));
  Label3->setText(QStringLiteral("本次报销金额为：") + stored->toString(2));
  edBXJE00->setEnabled(false);
  BtnEnter->setEnabled(false);
}

// Return and Enter move the focus to the button and are swallowed, so that key press books
// nothing. Other keys are judged one by one: a letter is dropped, yet 1.2.3 can be typed, so the
// whole text still has to be checked on booking.
bool TfrmZYSF_BYZGBXQR::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edBXJE00 && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      BtnEnter->setFocus();
      return true;
    }
    const QString t = k->text();
    // Backspace is named because its text is a control character, which would fail the digit test.
    const bool allowed = k->key() == Qt::Key_Backspace || t.isEmpty() ||
                         (t.size() == 1 && (t.at(0).isDigit() || t.at(0) == QLatin1Char('.')));
    // Editing keys (arrows, Tab, Delete) carry no text and pass.
    if (!allowed) return true;
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

// Hands over the text as typed and acts on the returned status. Every status but Saved returns
// with the window still open, and the three input errors put the cursor back in the field for
// another try.
void TfrmZYSF_BYZGBXQR::BtnEnterClick() {
  ReimbursementResult r;
  try {
    r = ConfirmReimbursement(HisDb(), settlement_, edBXJE00->text(), Session().OperatorName);
  } catch (const DbError&) {
    ShowErrorBox(QStringLiteral("写入数据错误！"));
    return;
  }
  switch (r.status) {
    case ReimbursementResult::Blank:
      ShowCaptionedBox(QStringLiteral("警告"), QStringLiteral("请输入要报销的金额"), BoxWarning);
      edBXJE00->setFocus();
      return;
    case ReimbursementResult::NotAmount:
      ShowCaptionedBox(QStringLiteral("错误"), QStringLiteral("报销金额不是有效的金额"), BoxError);
      edBXJE00->setFocus();
      return;
    case ReimbursementResult::OverSelfPaid:
      ShowCaptionedBox(QStringLiteral("错误"), QStringLiteral("报销金额不能超出该病人本次结算的自付金额"), BoxError);
      edBXJE00->setFocus();
      return;
    // A booking was found that FormShow did not see, made since then or missed by a failed read.
    // The window goes into the same locked state, showing the stored amount.
    case ReimbursementResult::AlreadyConfirmed:
      Label2->setText(kConfirmed);
      Label2->setStyleSheet(QStringLiteral("color: red"));
      Label3->setText(QStringLiteral("本次报销金额为：") + r.stored.toString(2));
      edBXJE00->setEnabled(false);
      BtnEnter->setEnabled(false);
      ShowCaptionedBox(QStringLiteral("错误"), kConfirmed, BoxError);
      return;
    case ReimbursementResult::NotInsured:
      ShowErrorBox(QStringLiteral("写入数据错误！"));
      return;
    case ReimbursementResult::Saved:
      break;
  }
  // close() marks this window for deletion through WA_DeleteOnClose, so the callback is copied to
  // a local first and does not depend on the member afterwards.
  const auto done = onConfirmed;
  close();
  if (done) done();
}

}  // namespace his::settlement
