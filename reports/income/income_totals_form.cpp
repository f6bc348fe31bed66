/*
 * Adds up the charges of a period by invoice item or by first- or second-level accounting item,
 * and shows each of these three breakdowns on its own tab with two ways to print it. ItemTotals
 * does the counting from a plain scope and touches no widget; the form fills that scope from its
 * filters, runs the page in front and puts the rows into that page's model. The page index 0 to 2
 * ties everything together: the constant tables, the tabs, the models, the grids and the flags of
 * pages already run. The filter lists and the default period are loaded on the first show, not in
 * the constructor.
 */
#include "reports/income/income_totals_form.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimeEdit>

#include "core/db/money.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/grid_report.h"
#include "printing/print_grid_form.h"
#include "report_framework/report_run_service.h"
#include "reports/income/income_lines.h"
#include "reports/income/income_reports.h"
#include "reports/income/list_print.h"

namespace his::income {

namespace {

// The four tables are read by page index, in the order of the tabs. A tab that is moved or added
// needs the same change in each of them.
const ItemLevel kLevels[] = {ItemLevel::Invoice, ItemLevel::FirstLevel, ItemLevel::SecondLevel};
const char* const kNameFields[] = {"XMMC00", "HSXMMC", "HSXMMC"};
const char* const kCodeFields[] = {"BH0000", "YJHSBH", "EJHSBH"};
const char* const kPageTitles[] = {"住院收入汇总报表(发票)", "住院收入汇总报表(一级核算项目)", "住院收入汇总报表(二级核算项目)"};

}  // namespace

// Page must be 0, 1 or 2, as it indexes the constant tables without a check. The database groups
// and sums; the loop then builds the grand total from the groups, so no second query is needed. A
// database error is left to the caller: BtnQueryClick catches DbError.
GridRowSet ItemTotals(Database& db, int page, const ItemTotalsScope& scope) {
  IncomeScope s;
  s.fromDay = scope.fromDay;
  s.fromTime = scope.fromTime;
  s.toDay = scope.toDay;
  s.toTime = scope.toTime;
  s.branch = scope.branch;
  // The entry for every patient is a caption, not an insurance name. It is left out of the scope
  // here, so that it is not taken for a name to filter by.
  if (scope.insuranceName.trimmed() != QStringLiteral("所有病人")) s.insuranceName = scope.insuranceName;
  const ItemLevel level = kLevels[page];
  const QString amount = AmountColumn(AmountPartOf(QString::number(scope.part)));
  Binds binds;
  // ChargedIncome gets the binds together with the scope, so its from and where texts and these
  // binds belong to one query. The column, join and grouping fragments are fetched without binds.
  const IncomeLines lines = ChargedIncome(s, binds);
  // One pass by item; the total row " 合计" adds every group (on the
  // accounting pages the lines of an item of no accounting item too, as the
  // whole of the period's charges).
  const QString sql = QStringLiteral("select %1, %2, sum(%3)").arg(ItemCode(level), ItemName(level), amount) + lines.from +
                      ItemJoin(level) + lines.where +
                      QStringLiteral(" group by %1, %2 order by %1").arg(ItemCode(level), ItemName(level));
  std::vector<QStringList> rows;
  Money total;
  // Tells a period without any group from one whose groups cancel out: charges of 100 and -100
  // give a total of zero, while no groups at all give an empty amount.
  bool any = false;
  {
    // The query only reads, so the transaction ends with a rollback once the rows are copied out.
    TransactionGuard tx(db);
    QSqlQuery q = db.select(sql, binds);
    while (q.next()) {
      any = true;
      const Money m = Money::fromVariant(q.value(2));
      // The sum is taken before the check for a missing code. With groups 01 = 100, 02 = 50 and
      // one without a code = 5, the total row shows 155 while the listed items add up to 150.
      total += m;
      if (q.value(0).isNull()) continue;
      // The select gives code, name, amount, but a row holds name, code, amount, to match the
      // field names passed to FromTexts below.
      rows.push_back({q.value(1).toString().trimmed(), q.value(0).toString().trimmed(), m.toString(4)});
    }
    q.finish();
    tx.rollback();
  }
  // A period without charges still has its total row, with an empty amount.
  rows.insert(rows.begin(), {QStringLiteral(" 合计"), QStringLiteral("00"), any ? total.toString(4) : QString()});
  // The name and code fields differ by page, the amount field does not. BtnQueryClick binds its
  // grid columns by these same names, so a renamed field must be changed in both places.
  return GridRowSet::FromTexts({QString::fromLatin1(kNameFields[page]), QString::fromLatin1(kCodeFields[page]), QStringLiteral("HJJE00")},
                               {GridValueType::Text, GridValueType::Text, GridValueType::Money}, rows);
}

// Builds the widgets and connects them, but reads nothing from the database; that waits for
// showEvent.
TfrmMZSF_MZSR00_BB::TfrmMZSF_MZSR00_BB(Database& db, QWidget* parent) : QWidget(parent), db_(db) {
  setObjectName(QStringLiteral("frmMZSF_MZSR00_BB"));
  setWindowTitle(QStringLiteral("住院收入汇总报表"));
  // Closing destroys the form, so it has to be created with new, and a pointer to it must not be
  // used after close. BtnExit takes this path too.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* box = new QGroupBox(QStringLiteral("查询(&S)"), this);
  auto* filters = new QHBoxLayout(box);
  auto* period = new QGridLayout;
  Label2 = new QLabel(QStringLiteral("统计时间"), box);
  edFromDate = new QDateEdit(box);
  edToDate = new QDateEdit(box);
  edFromTime = new QTimeEdit(box);
  edToTime = new QTimeEdit(box);
  edFromDate->setObjectName(QStringLiteral("edFromDate"));
  edToDate->setObjectName(QStringLiteral("edToDate"));
  edFromTime->setObjectName(QStringLiteral("edFromTime"));
  edToTime->setObjectName(QStringLiteral("edToTime"));
  for (QDateEdit* d : {edFromDate, edToDate}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy年MM月dd日"));
  }
  for (QTimeEdit* t : {edFromTime, edToTime}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  period->addWidget(Label2, 0, 0);
  period->addWidget(edFromDate, 0, 1);
  period->addWidget(edFromTime, 0, 2);
  period->addWidget(new QLabel(QStringLiteral("至"), box), 1, 0);
  period->addWidget(edToDate, 1, 1);
  period->addWidget(edToTime, 1, 2);
  filters->addLayout(period);
  auto* options = new QGridLayout;
  options->addWidget(new QLabel(QStringLiteral("投保类别"), box), 0, 0);
  edYBZXMC = new QComboBox(box);
  edYBZXMC->setObjectName(QStringLiteral("edYBZXMC"));
  options->addWidget(edYBZXMC, 0, 1);
  options->addWidget(new QLabel(QStringLiteral("分院简称"), box), 1, 0);
  edYYJC00 = new TExpandComboBox(box);
  edYYJC00->setObjectName(QStringLiteral("edYYJC00"));
  options->addWidget(edYYJC00, 1, 1);
  filters->addLayout(options);
  auto* parts = new QHBoxLayout;
  amountPart = new QButtonGroup(this);
  const char* const names[] = {"RadioButton1", "RadioButton2", "RadioButton3", "RadioButton5"};
  const char* const captions[] = {"全部", "自付", "记账", "减免"};
  for (int i = 0; i < 4; ++i) {
    auto* r = new QRadioButton(QString::fromUtf8(captions[i]), box);
    r->setObjectName(QString::fromLatin1(names[i]));
    // The button id is the part number that goes into the scope: 0 全部, 1 自付, 2 记账, 3 减免. The
    // object names do not follow it, as RadioButton5 has id 3.
    amountPart->addButton(r, i);
    parts->addWidget(r);
  }
  amountPart->button(0)->setChecked(true);
  filters->addLayout(parts);
  const auto button = [](QWidget* parent, const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
  };
  BtnQuery = button(box, QStringLiteral("统计(&U)"), "BtnQuery");
  BtnExit = button(box, QStringLiteral("退出(&X)"), "BtnExit");
  filters->addWidget(BtnQuery);
  filters->addWidget(BtnExit);
  filters->addStretch(1);

  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(QStringLiteral("统计结果列表:"), this));
  bar->addStretch(1);
  BtnPrint = button(this, QStringLiteral("打印(&P)"), "BtnPrint");
  BtnTSDY = button(this, QStringLiteral("特殊打印"), "BtnTSDY");
  bar->addWidget(BtnPrint);
  bar->addWidget(BtnTSDY);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  const char* const pageCaptions[] = {"按发票项目显示(&F) ", "按一级核算项目显示(&Y) ", "按二级核算项目显示(&E)"};
  const char* const gridNames[] = {"DBGrid1", "DBGridEh1", "DBGridEh2"};
  // The tabs are added in page order, so the current tab index can serve directly as the index
  // into results, grids and ran_.
  for (int p = 0; p < 3; ++p) {
    results[size_t(p)] = new GridModel(this);
    auto* grid = new TDBGridEh(PageControl1);
    grid->setObjectName(QString::fromLatin1(gridNames[p]));
    grid->setGridModel(results[size_t(p)]);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grids[size_t(p)] = grid;
    PageControl1->addTab(grid, QString::fromUtf8(pageCaptions[p]));
    // A reset of any of the models rechecks the page in front, not the page whose model was reset.
    connect(results[size_t(p)], &GridModel::modelReset, this, [this] { followResult(); });
  }
  auto* root = new QVBoxLayout(this);
  root->addWidget(box);
  root->addLayout(bar);
  root->addWidget(PageControl1, 1);

  connect(BtnQuery, &QPushButton::clicked, this, &TfrmMZSF_MZSR00_BB::BtnQueryClick);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(BtnPrint, &QPushButton::clicked, this, &TfrmMZSF_MZSR00_BB::BtnPrintClick);
  connect(BtnTSDY, &QPushButton::clicked, this, &TfrmMZSF_MZSR00_BB::BtnTSDYClick);
  // Connected after the tabs are added: QTabWidget already emits currentChanged for the first tab,
  // and followResult is not wanted while the form is still being built.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { followResult(); });
  // A changed period stops the list print until the next run.
  for (QDateEdit* d : {edFromDate, edToDate})
    connect(d, &QDateEdit::dateChanged, this, [this] { BtnPrint->setEnabled(false); });
  for (QTimeEdit* t : {edFromTime, edToTime})
    connect(t, &QTimeEdit::timeChanged, this, [this] { BtnPrint->setEnabled(false); });
  BtnPrint->setEnabled(false);
}

void TfrmMZSF_MZSR00_BB::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event each time the form is shown again. The flag keeps later ones from
  // resetting the period and filters the user has chosen.
  if (shown_) return;
  shown_ = true;
  const report_framework::ReportPeriod p =
      report_framework::DefaultPeriod(db_, report_framework::PeriodDefault::P1, QDate::currentDate(), Params().StatStartTime,
                                      Params().StatEndTime, Session().DeptHospitalId);
  // The period is set before the lists are read, so it stands even if reading them fails.
  edFromDate->setDate(p.fromDate);
  edToDate->setDate(p.toDate);
  edFromTime->setTime(p.fromTime);
  edToTime->setTime(p.toTime);
  PageControl1->setCurrentIndex(0);
  try {
    edYBZXMC->clear();
    edYBZXMC->addItem(QStringLiteral("所有病人"));
    QSqlQuery q = db_.select(QStringLiteral("select YBMC00 from IC_YBBRLB order by FBBH00, PXH000"));
    while (q.next()) edYBZXMC->addItem(q.value(0).toString().trimmed());
    q.finish();
    // The values run parallel to the combo's items: value 0 is "0" for every branch, and each
    // hospital row then adds one item and one value. Skipping a row in only one of the two lists
    // would shift every later branch to a wrong id.
    QStringList values{QStringLiteral("0")};
    edYYJC00->clear();
    edYYJC00->addItem(QStringLiteral("全 部"));
    QSqlQuery h = db_.select(QStringLiteral("select YYJC00, YYID00 from XT_YYXX00 where 1=1"));
    while (h.next()) {
      edYYJC00->addItem(h.value(0).toString().trimmed());
      values << h.value(1).toString().trimmed();
    }
    h.finish();
    edYYJC00->setValues(values);
    edYYJC00->setCurrentIndex(0);
    db_.rollback();
  } catch (const DbError& e) {
    // The transaction is ended before the message is shown, so it does not stay open while the
    // user reads it. The form remains usable with the entries loaded so far, since BtnQueryClick
    // has fallbacks for empty filters.
    db_.rollback();
    ShowDbError(windowTitle(), QStringLiteral("读取查询条件失败!"), e.text());
  }
  BtnPrint->setEnabled(false);
}

// Sets both print buttons by the rows of the page in front. A run over a period without charges
// still enables them, because ItemTotals always returns its total row. The index is -1 while there
// is no tab, hence the check before the array is read.
void TfrmMZSF_MZSR00_BB::followResult() {
  const int page = PageControl1->currentIndex();
  const bool rows = page >= 0 && results[size_t(page)]->rowCount() > 0;
  BtnPrint->setEnabled(rows);
  BtnTSDY->setEnabled(rows);
}

QString TfrmMZSF_MZSR00_BB::suffix() const {
  // checkedId gives -1 when no button is checked; this is counted as 0, 全部, the same way as in
  // BtnQueryClick, so that heading and figures agree.
  return report_framework::AmountPartSuffix(std::max(0, amountPart->checkedId()));
}

QString TfrmMZSF_MZSR00_BB::branchText() const {
  // Index 0 is the entry for all branches, and -1 means the list is empty; both are passed on as
  // no single branch chosen.
  return report_framework::BranchTitle(edYYJC00->currentText(), edYYJC00->currentIndex() <= 0, Session().HospitalShortName);
}

report_framework::ReportPeriod TfrmMZSF_MZSR00_BB::period() const {
  report_framework::ReportPeriod p;
  p.fromDate = edFromDate->date();
  p.toDate = edToDate->date();
  p.fromTime = edFromTime->time();
  p.toTime = edToTime->time();
  return p;
}

// Runs only the page in front; the other two keep what their own last run gave. On a database
// error the page's earlier rows and its ran_ flag stay as they were, because ItemTotals throws
// before either is touched.
void TfrmMZSF_MZSR00_BB::BtnQueryClick() {
  const int page = PageControl1->currentIndex();
  ItemTotalsScope scope;
  // Day and time travel as separate texts: 5 March 2024, 08:00 becomes "20240305" and "08:00:00".
  // Both have fixed width, so their text order is also their order in time.
  scope.fromDay = edFromDate->date().toString(QStringLiteral("yyyyMMdd"));
  scope.fromTime = edFromTime->time().toString(QStringLiteral("HH:mm:ss"));
  scope.toDay = edToDate->date().toString(QStringLiteral("yyyyMMdd"));
  scope.toTime = edToTime->time().toString(QStringLiteral("HH:mm:ss"));
  // An empty insurance or branch filter counts as no restriction, so the report can run even when
  // the lists could not be loaded.
  scope.insuranceName = edYBZXMC->currentText().trimmed().isEmpty() ? QStringLiteral("所有病人") : edYBZXMC->currentText();
  scope.branch = edYYJC00->currentValue().isEmpty() ? QStringLiteral("0") : edYYJC00->currentValue();
  scope.part = std::max(0, amountPart->checkedId());
  try {
    GridRowSet rows = ItemTotals(db_, page, scope);
    std::vector<GridColumnSpec> columns;
    GridColumnSpec name;
    name.field = QString::fromLatin1(kNameFields[page]);
    name.caption = QStringLiteral("项目名称");
    name.width = page == 0 ? 202 : 203;
    GridColumnSpec amount;
    amount.field = QStringLiteral("HJJE00");
    amount.caption = QStringLiteral("金额(元)");
    amount.width = page == 0 ? 127 : 128;
    amount.displayFormat = QStringLiteral("#,###.00");
    // Only name and amount get a column; the item code is in the rows but has no column set up
    // here.
    columns.push_back(name);
    columns.push_back(amount);
    GridModel* result = results[size_t(page)];
    result->setRows(std::move(rows));
    result->setColumns(columns);
    // Set only after the rows are in the model, as both print handlers take this flag as proof
    // that the page has a result.
    ran_[size_t(page)] = true;
    // Needed even if the row count is unchanged: a changed date or time has disabled BtnPrint, and
    // this run makes it available again.
    followResult();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("住院收入汇总报表统计失败!"), QStringLiteral("统计失败!"), e.text());
  }
}

void TfrmMZSF_MZSR00_BB::BtnPrintClick() {
  const int page = PageControl1->currentIndex();
  if (!ran_[size_t(page)]) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请先统计后再进行打印！"), BoxInfo);
    return;
  }
  const QString category = edYBZXMC->currentText();
  // The line under the title is the period, then insurance category and amount part in brackets.
  // The accounting pages put a space between the two, the invoice page does not.
  const QString line = report_framework::PeriodText(QStringLiteral("日期"), period()) + QLatin1Char('(') + category +
                       (page == 0 ? QString() : QStringLiteral(" ")) + suffix() + QLatin1Char(')');
  // The list print carries the window title on all three pages, unlike the special print, which
  // names the page's own breakdown.
  const QString title = branchText() + windowTitle();
  PrintIncomeList(grids[size_t(page)], title, line);
}

void TfrmMZSF_MZSR00_BB::BtnTSDYClick() {
  const int page = PageControl1->currentIndex();
  if (!ran_[size_t(page)]) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请先统计后再进行打印！"), BoxInfo);
    return;
  }
  // Uses the page's title from kPageTitles and the caption of Label2 in front of the period, and
  // adds a footer built from the operator's name and today's date.
  printing::PrintGrid(grids[size_t(page)], branchText() + QString::fromUtf8(kPageTitles[page]),
                      report_framework::PeriodText(Label2->text(), period()) + QLatin1Char('(') + edYBZXMC->currentText() +
                          QLatin1Char(' ') + suffix() + QLatin1Char(')'),
                      report_framework::ReportFooter(Session().OperatorName, QDate::currentDate()), QString(), QString(),
                      QString());
}

}  // namespace his::income
