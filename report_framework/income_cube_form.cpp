/*
 * Loads income lines for a date range and shows them as a cross table and a bar graph.
 * BitBtnStartClick fetches the cube once; after that each change in the pivot bar only runs
 * RefreshPivot, which pivots the cube in memory without a new query. open_ tells whether a cube is
 * loaded, and RefreshPivot shows nothing without it. Both views are emptied before each refill, so
 * a refused pivot leaves them blank instead of showing old figures.
 */
#include "report_framework/income_cube_form.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QValueAxis>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/session/data_module.h"

namespace his::report_framework {

TfrmZYSF_SRCUBE_FX0000::TfrmZYSF_SRCUBE_FX0000(QWidget* parent) : TfrmRootModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_SRCUBE_FX0000"));
  setWindowTitle(QStringLiteral("住院动态分析查询"));
  // Closing deletes the form, so it must be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("统计日期"), this));
  edFromDate = new QDateEdit(QDate::currentDate(), this);
  edFromDate->setObjectName(QStringLiteral("edFromDate"));
  edToDate = new QDateEdit(QDate::currentDate(), this);
  edToDate->setObjectName(QStringLiteral("edToDate"));
  for (QDateEdit* e : {edFromDate, edToDate}) {
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
  }
  top->addWidget(edFromDate);
  top->addWidget(new QLabel(QStringLiteral("至"), this));
  top->addWidget(edToDate);
  BitBtnStart = new QPushButton(QStringLiteral("查询(&U)"), this);
  BitBtnStart->setObjectName(QStringLiteral("BitBtnStart"));
  BitBtn1 = new QPushButton(QStringLiteral("停止(&T)"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  BtnExit->setObjectName(QStringLiteral("BtnExit"));
  top->addWidget(BitBtnStart);
  top->addWidget(BitBtn1);
  top->addStretch(1);
  top->addWidget(BtnExit);
  outer->addLayout(top);

  auto* pivot = new QHBoxLayout;
  cbRows = new QComboBox(this);
  cbRows->setObjectName(QStringLiteral("cbRows"));
  cbColumns = new QComboBox(this);
  cbColumns->setObjectName(QStringLiteral("cbColumns"));
  cbSummary = new QComboBox(this);
  cbSummary->setObjectName(QStringLiteral("cbSummary"));
  cbColumns->addItem(QStringLiteral("(无)"));
  // The order matters: RefreshPivot casts the list position straight to CubeDimension. In
  // cbColumns each entry sits one place lower because "(无)" comes first.
  for (CubeDimension d : {CubeDimension::Date, CubeDimension::Department, CubeDimension::Doctor}) {
    cbRows->addItem(CubeDimensionCaption(d));
    cbColumns->addItem(CubeDimensionCaption(d));
  }
  // Starts with the department running down and, one place shifted, the date running across.
  cbRows->setCurrentIndex(1);
  cbColumns->setCurrentIndex(1);
  // These positions are cast to CubeSummary as well, so the order must follow that type.
  cbSummary->addItems({CubeSummaryCaption(CubeSummary::Count), CubeSummaryCaption(CubeSummary::Amount)});
  cbSummary->setCurrentIndex(1);
  pivot->addWidget(new QLabel(QStringLiteral("行"), this));
  pivot->addWidget(cbRows);
  pivot->addWidget(new QLabel(QStringLiteral("列"), this));
  pivot->addWidget(cbColumns);
  pivot->addWidget(new QLabel(QStringLiteral("汇总"), this));
  pivot->addWidget(cbSummary);
  pivot->addStretch(1);
  outer->addLayout(pivot);

  pages = new QTabWidget(this);
  DecisionGrid1 = new QTableView(pages);
  DecisionGrid1->setObjectName(QStringLiteral("DecisionGrid1"));
  model_ = new QStandardItemModel(this);
  DecisionGrid1->setModel(model_);
  DecisionGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DecisionGraph1 = new QChartView(pages);
  DecisionGraph1->setObjectName(QStringLiteral("DecisionGraph1"));
  DecisionGraph1->chart()->setTitle(QStringLiteral("显示图表"));
  pages->addTab(DecisionGrid1, QStringLiteral("(&G)报表分析"));
  pages->addTab(DecisionGraph1, QStringLiteral("(&C)图形分析"));
  outer->addWidget(pages, 1);

  connect(BitBtnStart, &QPushButton::clicked, this, [this] { BitBtnStartClick(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
  // Connected last on purpose: the index changes above would otherwise call RefreshPivot before
  // the model and chart exist.
  for (QComboBox* c : {cbRows, cbColumns, cbSummary})
    connect(c, &QComboBox::currentIndexChanged, this, [this] { RefreshPivot(); });
}

void TfrmZYSF_SRCUBE_FX0000::BitBtnStartClick() {
  // Dropping the old result first means a failed query leaves an empty, closed form and not the
  // figures of another period.
  BitBtn1Click();
  try {
    cube_ = LoadIncomeCube(HisDb(), edFromDate->date(), edToDate->date());
    // Reached only when the load did not throw, so open_ never stands for a partly loaded cube.
    open_ = true;
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("住院动态分析查询"), QStringLiteral("查询失败!"), e.text());
    return;
  }
  RefreshPivot();
}

// Forgets the loaded cube as well as the views, so later changes in the pivot bar show nothing
// until the next query.
void TfrmZYSF_SRCUBE_FX0000::BitBtn1Click() {
  open_ = false;
  cube_ = {};
  pivot_.reset();
  clearViews();
}

void TfrmZYSF_SRCUBE_FX0000::BtnExitClick() {
  BitBtn1Click();
  close();
}

void TfrmZYSF_SRCUBE_FX0000::clearViews() {
  model_->clear();
  DecisionGraph1->chart()->removeAllSeries();
  // Removing the series leaves the axes in place, and they would pile up with each refresh. axes()
  // returns a list of its own, so removing while looping over it works.
  for (QAbstractAxis* a : DecisionGraph1->chart()->axes()) DecisionGraph1->chart()->removeAxis(a);
}

void TfrmZYSF_SRCUBE_FX0000::RefreshPivot() {
  clearViews();
  if (!open_) return;
  const auto down = CubeDimension(cbRows->currentIndex());
  std::optional<CubeDimension> across;
  // "(无)" gives no dimension across, and neither does the one already running down: row index 1
  // with column index 2 means the same dimension, since 2 - 1 = 1.
  if (cbColumns->currentIndex() > 0 && cbColumns->currentIndex() - 1 != cbRows->currentIndex())
    across = CubeDimension(cbColumns->currentIndex() - 1);
  QString refusal;
  // A refused pivot also resets pivot_, so CurrentPivot() agrees with the blank views.
  pivot_ = PivotCube(cube_, down, across, CubeSummary(cbSummary->currentIndex()), &refusal);
  if (!pivot_) {
    ShowWarningBox(refusal);
    return;
  }
  const CubePivot& p = *pivot_;
  const std::vector<QStringList> cells = CrossTableCells(p);
  // front() is valid even for an empty cube, because CrossTableCells always puts a heading row
  // first.
  model_->setColumnCount(int(cells.front().size()));
  QStringList head = cells.front();
  // The last heading is the total column, which the service names "Sum".
  head.last() = QStringLiteral("合计");
  model_->setHorizontalHeaderLabels(head);
  for (size_t r = 1; r < cells.size(); ++r) {
    QList<QStandardItem*> row;
    // Only the last row is renamed, so a key that happens to read "Sum" in another row keeps its
    // text.
    for (const QString& t : cells[r]) row << new QStandardItem(r + 1 == cells.size() && t == QStringLiteral("Sum")
                                                                   ? QStringLiteral("合计")
                                                                   : t);
    model_->appendRow(row);
  }
  // The graph: one bar set per column across (or the totals), one category per row key.
  auto* series = new QBarSeries;
  // With nothing across, or no rows loaded, there are no column keys and a single bar set shows
  // the totals.
  const size_t nc = p.columnKeys.isEmpty() ? 1 : size_t(p.columnKeys.size());
  for (size_t c = 0; c < nc; ++c) {
    auto* set = new QBarSet(p.columnKeys.isEmpty() ? CubeSummaryCaption(p.summary) : p.columnKeys[int(c)]);
    // The last value of a row is its total. The total row exists even for an empty cube, so
    // front() has something to return.
    const size_t col = p.columnKeys.isEmpty() ? p.values.front().size() - 1 : c;
    // Stops before the last row, which holds the totals and would dwarf the other bars: three row
    // keys make four value rows and three bars.
    for (size_t r = 0; r + 1 < p.values.size(); ++r) *set << p.values[r][col].toDouble();
    series->append(set);
  }
  QChart* chart = DecisionGraph1->chart();
  // The series must belong to the chart before axes are attached to it. The chart also takes
  // ownership of the series and of both axes added below.
  chart->addSeries(series);
  auto* x = new QBarCategoryAxis;
  x->append(p.rowKeys);
  chart->addAxis(x, Qt::AlignBottom);
  series->attachAxis(x);
  auto* y = new QValueAxis;
  chart->addAxis(y, Qt::AlignLeft);
  series->attachAxis(y);
}

}  // namespace his::report_framework
