/*
 * Runs the window where cashiers' hand-ins are confirmed, printed, totalled and given a paid-in
 * amount, on three tabs that buildPage starts off alike. On the confirm and amount tabs Query
 * loads the hand-ins into page.rows and the list, and moving the list's cursor lets showLines load
 * that hand-in's lines and switch the buttons. The button handlers act on the current row and run
 * Query again after a successful change. The statistics tab keeps its result both in DBGrid3 and
 * in statistics_, which have to change together because the report prints from one or the other.
 */
#include "cashier/hand_in_confirmation_form.h"

#include <QComboBox>
#include <algorithm>
#include <QDateEdit>
#include <QGroupBox>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "cashier/cut_off_times_service.h"
#include "cashier/hand_in_print_routines.h"
#include "cashier/hand_in_grids.h"
#include "cashier/hand_in_registration_service.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"

namespace his::cashier {

namespace {

const QString kAskCaption = QStringLiteral("Zorvik软件提示");

// Builds a read-only list with whole-row, single selection, so its current row stands for one
// hand-in.
QTableWidget* newList(QWidget* parent, const QStringList& titles) {
  auto* grid = new QTableWidget(parent);
  grid->setColumnCount(int(titles.size()));
  grid->setHorizontalHeaderLabels(titles);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  return grid;
}

}  // namespace

TfrmZYSF_BRJKQR_EDIT00::TfrmZYSF_BRJKQR_EDIT00(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_BRJKQR_EDIT00"));
  setWindowTitle(QStringLiteral("住院收费员缴款确认"));
  // Closing the window deletes it, so it has to be created on the heap, and pointers to it must
  // not be used after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  edYYJC00 = new QComboBox(this);
  edYYJC00->setObjectName(QStringLiteral("edYYJC00"));
  top->addWidget(new QLabel(QStringLiteral("分院简称"), this));
  top->addWidget(edYYJC00);
  top->addStretch();
  root->addLayout(top);
  PageControl1 = new QTabWidget(this);
  root->addWidget(PageControl1);

  auto* tab1 = new QWidget(PageControl1);
  confirmPage = buildPage(tab1);
  auto* buttons1 = new QHBoxLayout;
  btnConfirm = new QPushButton(QStringLiteral("确认(&D)"), tab1);
  btnPrint = new QPushButton(QStringLiteral("打印缴款单(&P)"), tab1);
  auto* exit1 = new QPushButton(QStringLiteral("退出(&X)"), tab1);
  buttons1->addStretch();
  for (QPushButton* b : {confirmPage.query, btnConfirm, btnPrint, exit1}) buttons1->addWidget(b);
  // The cast relies on buildPage having given the tab a QVBoxLayout; the other two tabs depend on
  // the same thing.
  static_cast<QVBoxLayout*>(tab1->layout())->addLayout(buttons1);
  PageControl1->addTab(tab1, QStringLiteral("缴款确认"));

  auto* tab2 = new QWidget(PageControl1);
  statisticsPage = buildPage(tab2);
  // This tab needs only the period fields of the common page. Its list, lines and query button
  // still exist but stay hidden and unconnected, and DBGrid3 takes their place.
  statisticsPage.list->hide();
  statisticsPage.lines->hide();
  statisticsPage.query->hide();
  auto* statistics = static_cast<QVBoxLayout*>(tab2->layout());
  // These two grids go into no layout here; btnPrintClick hands them to PrintDepositLists to carry
  // the deposit lists.
  DBGridEh1 = NewDepositIncomeGrid(this);
  DBGridEh2 = NewDepositWithdrawalGrid(this);
  DBGrid3 = new QTableWidget(tab2);
  DBGrid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
  statistics->addWidget(DBGrid3);
  auto* buttons2 = new QHBoxLayout;
  lblFormula = new QLabel(QStringLiteral("公式:5=1+2-3-4;7=5-6"), tab2);
  btnStatistics = new QPushButton(QStringLiteral("统计(&U)"), tab2);
  btnReport = new QPushButton(QStringLiteral("打印报表(&P)"), tab2);
  btnSpecial = new QPushButton(QStringLiteral("特殊打印(&V)"), tab2);
  auto* exit2 = new QPushButton(QStringLiteral("退出(&X)"), tab2);
  auto* printSetup = new QGroupBox(QStringLiteral("打印设置"), tab2);
  printSetup->setObjectName(QStringLiteral("rgPrintSetup"));
  rbLandscape = new QRadioButton(QStringLiteral("横向"), printSetup);
  rbPortrait = new QRadioButton(QStringLiteral("纵向"), printSetup);
  auto* orientations = new QHBoxLayout(printSetup);
  orientations->addWidget(rbLandscape);
  orientations->addWidget(rbPortrait);
  // The choice starts from the operator's own page setting ("0" portrait).
  (Params().PageOrientation.trimmed() == "0" ? rbPortrait : rbLandscape)->setChecked(true);
  buttons2->addWidget(printSetup);
  buttons2->addWidget(lblFormula);
  buttons2->addStretch();
  buttons2->addWidget(btnStatistics);
  buttons2->addWidget(btnReport);
  buttons2->addWidget(btnSpecial);
  buttons2->addWidget(exit2);
  statistics->addLayout(buttons2);
  PageControl1->addTab(tab2, QStringLiteral("缴款统计"));
  connect(btnStatistics, &QPushButton::clicked, this, &TfrmZYSF_BRJKQR_EDIT00::btnStatisticsClick);
  connect(btnReport, &QPushButton::clicked, this, &TfrmZYSF_BRJKQR_EDIT00::btnReportClick);
  connect(btnSpecial, &QPushButton::clicked, this, &TfrmZYSF_BRJKQR_EDIT00::btnSpecialClick);
  // The prints follow the statistics list.
  const auto followList = [this] { followStatisticsList(); };
  connect(DBGrid3->model(), &QAbstractItemModel::rowsInserted, this, followList);
  connect(DBGrid3->model(), &QAbstractItemModel::rowsRemoved, this, followList);
  connect(DBGrid3->model(), &QAbstractItemModel::modelReset, this, followList);
  connect(DBGrid3, &QTableWidget::currentCellChanged, this, followList);
  // No signal has fired yet, so this first call turns both print buttons off for the empty list.
  followList();
  // A list of another window than the one shown is not printed under it:
  // moving a time, or a date that has a cut-off, holds the report until the
  // list or its cursor moves again.
  for (QTimeEdit* t : {statisticsPage.fromTime, statisticsPage.toTime})
    connect(t, &QTimeEdit::timeChanged, this, [this] { btnReport->setEnabled(false); });
  for (QDateEdit* d : {statisticsPage.fromDate, statisticsPage.toDate})
    connect(d, &QDateEdit::dateChanged, this, [this](const QDate& day) {
      // buildPage already sets the time to the cut-off, but a cut-off equal to the time shown
      // changes nothing and sends no timeChanged. This check holds the report in that case too.
      if (DailyHandInTime(HisDb(), day, Session().DeptHospitalId.trimmed())) btnReport->setEnabled(false);
    });
  connect(exit2, &QPushButton::clicked, this, &QWidget::close);
  // Another branch closes the statistics of the previous one.
  connect(edYYJC00, &QComboBox::currentIndexChanged, this, [this] {
    DBGrid3->clear();
    // The FR3 report prints from statistics_ and not from the grid, so both are emptied here.
    // Removing the rows also turns the print buttons off through followStatisticsList.
    statistics_ = {};
    DBGrid3->setRowCount(0);
    DBGrid3->setColumnCount(0);
  });

  auto* tab3 = new QWidget(PageControl1);
  amountPage = buildPage(tab3);
  auto* buttons3 = new QHBoxLayout;
  edJRJE00 = new QLineEdit(tab3);
  edJRJE00->setObjectName(QStringLiteral("edJRJE00"));
  // Only digits and points can be typed, so no sign gets in. Leaving the field empty is still
  // possible, which btnSaveClick checks for.
  edJRJE00->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edJRJE00));
  btnSave = new QPushButton(QStringLiteral("保存(&S)"), tab3);
  auto* exit3 = new QPushButton(QStringLiteral("退出(&X)"), tab3);
  buttons3->addWidget(new QLabel(QStringLiteral("今日上缴金额:"), tab3));
  buttons3->addWidget(edJRJE00);
  buttons3->addStretch();
  for (QPushButton* b : {amountPage.query, btnSave, exit3}) buttons3->addWidget(b);
  static_cast<QVBoxLayout*>(tab3->layout())->addLayout(buttons3);
  PageControl1->addTab(tab3, QStringLiteral("修改今日上缴金额"));

  // Query and showLines take the page by reference and showLines tells the pages apart by address,
  // so the members themselves must be passed and never a copy.
  connect(confirmPage.query, &QPushButton::clicked, this, [this] { Query(confirmPage); });
  connect(amountPage.query, &QPushButton::clicked, this, [this] { Query(amountPage); });
  connect(confirmPage.list, &QTableWidget::currentCellChanged, this, [this] { showLines(confirmPage); });
  connect(amountPage.list, &QTableWidget::currentCellChanged, this, [this] { showLines(amountPage); });
  connect(btnConfirm, &QPushButton::clicked, this, &TfrmZYSF_BRJKQR_EDIT00::btnConfirmClick);
  connect(btnSave, &QPushButton::clicked, this, &TfrmZYSF_BRJKQR_EDIT00::btnSaveClick);
  connect(btnPrint, &QPushButton::clicked, this, &TfrmZYSF_BRJKQR_EDIT00::btnPrintClick);
  // Enter only moves the focus to the save button; nothing is stored until that button is pressed.
  connect(edJRJE00, &QLineEdit::returnPressed, btnSave, [this] { btnSave->setFocus(); });
  for (QPushButton* b : {exit1, exit3}) connect(b, &QPushButton::clicked, this, &QWidget::close);
  // The statistics and amount pages start at their first date.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
    // The numbers follow the order of the addTab calls (0 confirm, 1 statistics, 2 amount) and
    // must be changed along with it.
    if (index == 1) statisticsPage.fromDate->setFocus();
    if (index == 2) amountPage.fromDate->setFocus();
  });
  // Comes last because it fills widgets of all three tabs, and filling the branch list already
  // sets off the handler above that clears DBGrid3.
  FormShow();
}

// The statistics list's model resets while the grid is torn down, after this
// form's own part is gone: its signals must not reach the form any more.
TfrmZYSF_BRJKQR_EDIT00::~TfrmZYSF_BRJKQR_EDIT00() {
  DBGrid3->model()->disconnect(this);
  DBGrid3->disconnect(this);
}

// Goes by the row count alone. Running it with rows in the list also lifts the hold that a changed
// time or date put on btnReport.
void TfrmZYSF_BRJKQR_EDIT00::followStatisticsList() {
  for (QPushButton* b : {btnReport, btnSpecial}) b->setEnabled(DBGrid3->rowCount() > 0);
}

void TfrmZYSF_BRJKQR_EDIT00::FormKeyDown(int& key, Qt::KeyboardModifiers modifiers) {
  // Enter in the amount page's list goes on to the amount.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusWidget() == amountPage.list) {
    edJRJE00->setFocus();
    // Clearing the key through the reference and returning before the base handler keeps Enter to
    // this one move.
    key = 0;
    return;
  }
  TfrmOperateModel::FormKeyDown(key, modifiers);
}

TfrmZYSF_BRJKQR_EDIT00::Page TfrmZYSF_BRJKQR_EDIT00::buildPage(QWidget* tab) {
  Page p;
  auto* layout = new QVBoxLayout(tab);
  auto* window = new QHBoxLayout;
  p.fromDate = new QDateEdit(tab);
  p.fromTime = new QTimeEdit(tab);
  p.toDate = new QDateEdit(tab);
  p.toTime = new QTimeEdit(tab);
  for (QTimeEdit* t : {p.fromTime, p.toTime}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  for (QDateEdit* d : {p.fromDate, p.toDate}) d->setDisplayFormat(kHandInDateFormat);
  // Created here but left out of the layout: the confirm and amount tabs place it in their own
  // button rows.
  p.query = new QPushButton(QStringLiteral("查询(&U)"), tab);
  window->addWidget(new QLabel(QStringLiteral("缴款时间"), tab));
  window->addWidget(p.fromDate);
  window->addWidget(p.fromTime);
  window->addWidget(new QLabel(QStringLiteral("至"), tab));
  window->addWidget(p.toDate);
  window->addWidget(p.toTime);
  window->addStretch();
  layout->addLayout(window);
  auto* lists = new QHBoxLayout;
  p.list = newList(tab, {QStringLiteral("缴款单号"), QStringLiteral("收费员"), QStringLiteral("缴款日期"),
                         QStringLiteral("缴款时间")});
  p.lines = newList(tab, {QStringLiteral("项目"), QStringLiteral("金额")});
  lists->addWidget(p.list, 3);
  lists->addWidget(p.lines, 2);
  layout->addLayout(lists);
  // A new date takes the cut-off of its weekday (one second after it for a "from" date).
  const auto follow = [this](QDateEdit* date, QTimeEdit* time, int extra) {
    connect(date, &QDateEdit::dateChanged, this, [this, time, extra](const QDate& d) {
      // On a day without a cut-off the time stays as it was. The lambda holds the widget pointers
      // and not p, so returning p by value does it no harm.
      if (const auto t = DailyHandInTime(HisDb(), d, Session().DeptHospitalId.trimmed())) time->setTime(t->addSecs(extra));
    });
  };
  // With a cut-off of 17:00:00 a "from" date gets 17:00:01 and a "to" date 17:00:00, so a window
  // that starts on the day the last one ended does not count that second twice.
  follow(p.fromDate, p.fromTime, 1);
  follow(p.toDate, p.toTime, 0);
  return p;
}

void TfrmZYSF_BRJKQR_EDIT00::FormShow() {
  Database& db = HisDb();
  const ConfirmationPeriod period = DefaultConfirmationPeriod(db, QDate::currentDate(), Session().DeptHospitalId.trimmed());
  for (Page* p : {&confirmPage, &statisticsPage, &amountPage}) {
    // With the date signals blocked, filling in the period does not start a cut-off lookup for
    // each date; the times come from the period itself.
    for (QDateEdit* d : {p->fromDate, p->toDate}) d->blockSignals(true);
    p->fromDate->setDate(period.from.date());
    p->fromTime->setTime(period.from.time());
    p->toDate->setDate(period.to.date());
    p->toTime->setTime(period.to.time());
    for (QDateEdit* d : {p->fromDate, p->toDate}) d->blockSignals(false);
  }
  edYYJC00->clear();
  // The item data is the branch id that the statistics pass on; this first entry stands for all
  // branches and carries "0".
  edYYJC00->addItem(QStringLiteral("全 部"), QStringLiteral("0"));
  // Lists only the branches that at least one BM_BMBM00 row refers to.
  QSqlQuery q = db.select(QStringLiteral("select YYJC00, YYID00 from XT_YYXX00 a where exists (select 1 from BM_BMBM00 "
                                         "where YYID00 = a.YYID00) order by YYID00"));
  while (q.next()) edYYJC00->addItem(q.value(0).toString().trimmed(), q.value(1).toString().trimmed());
  PageControl1->setCurrentIndex(0);
  // Read once here and used by every later load: when set, the lists are narrowed by the
  // operator's name and the statistics by the operator's id.
  ownOnly_ = OwnHandInsOnly(db, Session().SystemCode, Session().OperatorId);
  // These stay off until a query puts the cursor on a hand-in; showLines then switches them.
  btnConfirm->setEnabled(false);
  btnPrint->setEnabled(false);
  btnSave->setEnabled(false);
}

void TfrmZYSF_BRJKQR_EDIT00::Query(Page& page) {
  page.rows = LoadHandInsAwaitingConfirmation(HisDb(), QDateTime(page.fromDate->date(), page.fromTime->time()),
                                              QDateTime(page.toDate->date(), page.toTime->time()),
                                              ownOnly_ ? Session().OperatorName : QString());
  // Filling the list would otherwise send currentCellChanged while rows and cells are only partly
  // in place, and showLines would load lines for it.
  page.list->blockSignals(true);
  page.list->setRowCount(int(page.rows.size()));
  for (int r = 0; r < page.rows.size(); ++r) {
    const HandInListRow& row = page.rows[r];
    const QStringList cells{row.handIn, row.cashierName, row.date, row.time};
    for (int c = 0; c < cells.size(); ++c) page.list->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
  page.list->blockSignals(false);
  if (!page.rows.isEmpty()) page.list->setCurrentCell(0, 0);
  // Called directly because setCurrentCell sends no signal when the cursor was already on the
  // first cell, and because an empty result must still clear the lines and turn the buttons off.
  showLines(page);
  (page.rows.isEmpty() ? static_cast<QWidget*>(page.fromDate) : page.list)->setFocus();
}

// Gives an index that is valid in page.rows, or -1 when the list has no current row; callers take
// -1 as nothing to do.
int TfrmZYSF_BRJKQR_EDIT00::currentRow(const Page& page) const {
  const int r = page.list->currentRow();
  return r >= 0 && r < page.rows.size() ? r : -1;
}

void TfrmZYSF_BRJKQR_EDIT00::showLines(Page& page) {
  const int r = currentRow(page);
  const bool any = r >= 0;
  if (&page == &confirmPage) {
    btnConfirm->setEnabled(any);
    btnPrint->setEnabled(any);
  } else {
    btnSave->setEnabled(any);
  }
  // Emptied before the early return, so that no lines of an earlier hand-in stay behind when there
  // is no current row.
  page.lines->setRowCount(0);
  if (!any) {
    if (&page == &amountPage) edJRJE00->clear();
    return;
  }
  const QString handIn = page.rows[r].handIn;
  // Reloads the stored amount on each cursor move, so text typed but not saved is replaced when
  // another hand-in is chosen.
  if (&page == &amountPage) edJRJE00->setText(PaidInAmount(HisDb(), handIn));
  const QList<AccountingLine> lines = LoadAccountingLines(HisDb(), handIn);
  page.lines->setRowCount(int(lines.size()));
  for (int i = 0; i < lines.size(); ++i) {
    page.lines->setItem(i, 0, new QTableWidgetItem(lines[i].name));
    page.lines->setItem(i, 1, new QTableWidgetItem(lines[i].amount));
  }
}

// Returns true only when the hand-in was confirmed. A refusal and a database error have both been
// shown to the user by then, so callers just stop on false.
bool TfrmZYSF_BRJKQR_EDIT00::confirm(const HandInListRow& row, const QString& failureCaption) {
  try {
    const HandInResult r = ConfirmHandIn(HisDb(), row.handIn, Session().OperatorId);
    if (r.ok()) return true;
    ShowMessageDialog(failureCaption, r.userMessage, r.systemMessage);
  } catch (const DbError& e) {
    ShowDbError(failureCaption, failureCaption, e.text());
  }
  return false;
}

void TfrmZYSF_BRJKQR_EDIT00::btnConfirmClick() {
  const int r = currentRow(confirmPage);
  if (r < 0) return;
  const HandInListRow row = confirmPage.rows[r];
  if (!AskYesNo(QStringLiteral("是否确认(") + row.cashierName + QStringLiteral(")缴款单"), kAskCaption)) return;
  // The list is reloaded only after a success; a failure leaves it and its cursor where they were.
  if (confirm(row, QStringLiteral("操作失败"))) Query(confirmPage);
}

void TfrmZYSF_BRJKQR_EDIT00::btnSaveClick() {
  const int r = currentRow(amountPage);
  if (r < 0) return;
  // The validator lets an empty field through, so it is caught here before the question is asked.
  if (edJRJE00->text().trimmed().isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请输入今日上交金额！"), BoxInfo);
    edJRJE00->setFocus();
    return;
  }
  const HandInListRow row = amountPage.rows[r];
  if (!AskYesNo(QStringLiteral("是否修改(") + row.cashierName + QStringLiteral(")今日上交金额"), kAskCaption)) return;
  try {
    const HandInResult out = SetPaidInAmount(HisDb(), row.handIn, Session().OperatorId, edJRJE00->text().trimmed());
    if (!out.ok()) {
      ShowMessageDialog(QStringLiteral("操作失败"), out.userMessage, out.systemMessage);
      return;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("操作失败"), e.text());
    return;
  }
  // Reached only after a successful save, since both failure branches return. The reload puts the
  // cursor on the first row, whichever hand-in was changed.
  Query(amountPage);
}

void TfrmZYSF_BRJKQR_EDIT00::btnPrintClick() {
  const int r = currentRow(confirmPage);
  if (r < 0) return;
  const HandInListRow row = confirmPage.rows[r];
  // With the parameter at "Y" a hand-in must be confirmed before it is printed; without SysParams,
  // or with any other value, it prints straight away.
  const bool confirmFirst =
      SysParams && SysParams->GetCS(QStringLiteral("ZY_SFYJKSFQRHCNDY"), QStringLiteral("N")) == "Y";
  if (confirmFirst) {
    if (!AskYesNo(QStringLiteral("系统定义要求缴款确认后才能打印，请问现在是否进行缴款确认并打印？"),
                  QStringLiteral("询问")))
      return;
    // A failed confirmation ends the whole print, and confirm has already shown why.
    if (!confirm(row, QStringLiteral("住院收费员缴款确认操作失败!"))) return;
  }
  Database& db = HisDb();
  // The deposit lists are loaded before the sheet goes to print, so an error thrown by a load
  // stops the job before any paper comes out.
  const QList<QVariantMap> income = LoadDepositIncomeList(db, row.handIn);
  // A hand-in without deposit payments has no period to look for receipts
  // taken back in, so the list of those is empty and not printed.
  const std::optional<HandInPaymentPeriod> period = PaymentPeriodOf(db, row.handIn);
  const QList<QVariantMap> withdrawal = LoadDepositWithdrawalList(db, row.handIn);
  PrintJKD(row.handIn, QStringLiteral("确认界面打印"));
  if (AskYesNo(QStringLiteral("是否要打印预交金的收入、退出明细信息吗?"), QStringLiteral("明细打印")))
    PrintDepositLists(DBGridEh1, income, DBGridEh2, withdrawal,
                      period ? QStringLiteral("统计时间范围:") + period->start + "--" + period->end : QString(),
                      row.cashierName);
  // Only the confirmation changes what the list shows, so a plain print leaves the list and its
  // cursor alone.
  if (confirmFirst) Query(confirmPage);
}

void TfrmZYSF_BRJKQR_EDIT00::btnStatisticsClick() {
  // Until a run succeeds, statisticsPeriodText falls back to the dates and times in the fields.
  statisticsPeriod_.clear();
  // The hospitals listed here count only confirmed hand-ins.
  const QStringList confirmedOnlyAt =
      (SysParams ? SysParams->GetCS(QStringLiteral("ZY_JKTJXQRYYID"), QString()) : QString())
          .split(',', Qt::SkipEmptyParts);
  // The parameter is a comma-separated list whose entries are trimmed: "1, 3" matches a SiteId of
  // "3". An empty list matches no site and skips the check.
  if (std::any_of(confirmedOnlyAt.begin(), confirmedOnlyAt.end(),
                  [](const QString& id) { return id.trimmed() == Session().SiteId.trimmed(); })) {
    const QList<HandInListRow> open = LoadHandInsAwaitingConfirmation(
        HisDb(), QDateTime(statisticsPage.fromDate->date(), statisticsPage.fromTime->time()),
        QDateTime(statisticsPage.toDate->date(), statisticsPage.toTime->time()),
        ownOnly_ ? Session().OperatorName : QString(), edYYJC00->currentData().toString());
    // One open hand-in in the same window and branch is enough to stop the run; the list shown
    // before stays in place.
    if (!open.isEmpty()) {
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("在统计的时间范围内还有未确认的缴款单,请确认后再统计!"),
                       BoxInfo);
      return;
    }
  }
  // Off while the statistics run, so a second click cannot start another. It has to be switched on
  // again both in the catch branch and after the block.
  btnStatistics->setEnabled(false);
  HandInStatistics s;
  try {
    s = RunHandInStatistics(HisDb(), QDateTime(statisticsPage.fromDate->date(), statisticsPage.fromTime->time()),
                            QDateTime(statisticsPage.toDate->date(), statisticsPage.toTime->time()),
                            ownOnly_ ? Session().OperatorId : 0, edYYJC00->currentData().toString());
  } catch (const DbError& e) {
    btnStatistics->setEnabled(true);
    ShowDbError(QStringLiteral("收费员现缴款清单统计失败!"), e.text(), e.text());
    return;
  }
  btnStatistics->setEnabled(true);
  if (!s.ok()) {
    ShowMessageDialog(QStringLiteral("收费员现缴款清单统计失败!"), s.userMessage, s.systemMessage);
    return;
  }
  // DJH000 keys the rows by line code; this page does not show it.
  s.columns.erase(std::remove_if(s.columns.begin(), s.columns.end(),
                                 [](const StatisticsColumn& c) { return c.field == "DJH000"; }),
                  s.columns.end());
  ShowHandInStatistics(DBGrid3, s);
  followStatisticsList();  // a list of the same size sends no signal
  // Stored after the DJH000 column was removed, so the FR3 report leaves that column out just as
  // the grid does.
  statistics_ = s;
  statisticsPeriod_ = QStringLiteral("缴款时间:") + s.period;
}

// The first entry, or no entry at all, gives the hospital's short name with "(全部)"; any later
// entry gives the branch's own name.
QString TfrmZYSF_BRJKQR_EDIT00::statisticsTitle() const {
  return edYYJC00->currentIndex() > 0 ? edYYJC00->currentText().trimmed()
                                      : Session().HospitalShortName + QStringLiteral("(全部)");
}

QString TfrmZYSF_BRJKQR_EDIT00::statisticsPeriodText() const {
  // The period that came with the last successful run goes before the fields, as the fields may
  // have been moved since.
  if (!statisticsPeriod_.isEmpty()) return statisticsPeriod_;
  const auto at = [](const QDateEdit* d, const QTimeEdit* t) {
    return d->date().toString(QStringLiteral("yyyy-MM-dd")) + " " + t->time().toString(QStringLiteral("HH:mm:ss"));
  };
  return QStringLiteral("缴款时间:") + at(statisticsPage.fromDate, statisticsPage.fromTime) + QStringLiteral(" 至 ") +
         at(statisticsPage.toDate, statisticsPage.toTime);
}

void TfrmZYSF_BRJKQR_EDIT00::btnReportClick() {
  if (SysParams && SysParams->GetCS(QStringLiteral("ZY_SFYJKDYSFSYFR3"), QStringLiteral("N")) == "Y") {
    HandInStatisticsReport report;
    for (const StatisticsColumn& c : statistics_.columns) {
      // The skip comes before both appends, so columns and headers stay equal in length and a
      // header keeps the index of its field.
      if (c.field.contains(QStringLiteral("BEIZH"), Qt::CaseInsensitive)) continue;
      report.columns << c.field;
      // A cashier column the batch left without a caption prints blank.
      report.headers << (c.title.contains(QStringLiteral("GHKS")) ? QStringLiteral("   ") : c.title);
    }
    report.rows = statistics_.rows;
    report.period = statisticsPeriodText();
    report.landscape = rbLandscape->isChecked();
    PrintStatisticsReport(report);
    return;
  }
  // Without the switch the grid itself is printed as it stands, together with the label texts
  // below.
  HandInListReport report;
  report.grid = DBGrid3;
  report.plainGrid = true;
  report.title = statisticsTitle() + QStringLiteral("住院收费员缴款报表");
  report.landscape = rbLandscape->isChecked();
  report.labels = {{QStringLiteral("qrlbHJJE00_L"), QString()},
                   {QStringLiteral("qrlbHJJE00_V"), QString()},
                   {QStringLiteral("lblSFY"), QString()},
                   {QStringLiteral("QRLabel8"), QString()},
                   {QStringLiteral("QRLabel10"), QString()},
                   {QStringLiteral("lblFHY"), QString()},
                   {QStringLiteral("QRLabel9"), QStringLiteral("制单:______  出纳:______  会计:______  审核:______")},
                   {QStringLiteral("lblYY"), statisticsPeriodText()},
                   {QStringLiteral("QRLabel7"), QStringLiteral("公式:5=1+2-3-4;7=5-6")}};
  PrintListReport(report);
}

void TfrmZYSF_BRJKQR_EDIT00::btnSpecialClick() {
  // Shares title and period with the report, but passes neither the landscape choice nor
  // statistics_; it prints what DBGrid3 holds and adds today's date as the time of making.
  PrintGrid(DBGrid3, statisticsTitle() + QStringLiteral("住院收费员缴款报表"), statisticsPeriodText(),
            QStringLiteral("制单:______  出纳:______  会计:______  审核:______   制表时间:") +
                QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

}  // namespace his::cashier
