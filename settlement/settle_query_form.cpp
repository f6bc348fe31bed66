/*
 * Lists settled stays for a period and filter on two pages, a summary and a detail grid, and lets
 * the cashier mark invoices as taken back. BtnQueryClick builds listing_, RunListing fetches it
 * and PutRows hands the same rows to both grids, whose models share the ticks in flags_. Flags are
 * kept by fetched row, not by shown row, so filtering does not disturb them; a reload replaces
 * them with the stored values. Ticks are saved only through BitBtn1Click. The item panel follows
 * the current row while following_ is set.
 */
#include "settlement/settle_query_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "charges/list_grid.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/column_chooser.h"
#include "core/widgets/grid_filter.h"
#include "core/widgets/grid_layouts.h"
#include "core/widgets/grid_sort.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "settlement/insured_statement.h"

namespace his::settlement {

using charges::AmountColumn;
using charges::ListColumn;
using charges::NamedButton;

namespace {

const QString kCaption = QStringLiteral("住院病人结算查询");
const QString kTitleTail = QStringLiteral("住院病人结算情况表");

GridColumnSpec Money2(const char* field, const char* caption) {
  GridColumnSpec c = AmountColumn(field, caption, 80, GridFooter::Sum);
  c.displayFormat = QStringLiteral("#,##0.00");
  return c;
}

// FPHSBZ has to stay first, because TakenBackModel draws its tick in column 0, and PJXH00 second,
// where SelectSerial puts the cursor. The fixed footer texts label the count or sums to their
// right.
std::vector<GridColumnSpec> Head() {
  return {ListColumn("FPHSBZ", "回收", 40), ListColumn("PJXH00", "票据号", 80, GridFooter::StaticText, "共："),
          ListColumn("ZYH000", "住院号", 80, GridFooter::Count), ListColumn("YBKH00", "医保卡号", 90),
          ListColumn("XM0000", "病人姓名", 70, GridFooter::StaticText, "合计："), ListColumn("BRZT00", "病人状态", 60)};
}

std::vector<GridColumnSpec> Amounts() {
  return {Money2("HJJE00", "结算金额"), Money2("ZFJE00", "自付"),    Money2("GRZHZF", "个人帐户"),
          Money2("TCJJZF", "统筹基金"), Money2("SBGRZH", "商保帐户"), Money2("SBTCJJ", "商保基金"),
          Money2("JZJE00", "记帐")};
}

std::vector<GridColumnSpec> SummaryColumns() {
  std::vector<GridColumnSpec> c = Head();
  for (GridColumnSpec& a : Amounts()) c.push_back(a);
  for (GridColumnSpec s : {ListColumn("CZYXM0", "操作员", 70), ListColumn("YBDJH0", "医保流水号", 100),
                           ListColumn("DQBQMC", "病区名称", 80), ListColumn("SZYSMC", "收治医生", 70),
                           ListColumn("JZRQSJ", "结算时间", 130), ListColumn("YBMC00", "医保中心名称", 100)})
    c.push_back(s);
  return c;
}

// Both pages are fed from one query, so it has to supply the fields of this list as well as those
// of SummaryColumns.
std::vector<GridColumnSpec> DetailColumns() {
  std::vector<GridColumnSpec> c = Head();
  for (GridColumnSpec s : {ListColumn("XB0000", "性别", 40), ListColumn("RYCWH0", "床位号", 60),
                           ListColumn("SZYSMC", "收治医生", 70), ListColumn("RYRQ00", "入院日期", 70),
                           ListColumn("RYSJ00", "入院时间", 70), ListColumn("CYRQ00", "出院日期", 70),
                           ListColumn("CYSJ00", "出院时间", 70), ListColumn("CYZDMC", "出院诊断", 120)})
    c.push_back(s);
  for (GridColumnSpec s : {Money2("NLHJJE", "目录内合计"), Money2("BCHJJE", "补偿合计"), Money2("JCHJJE", "检查合计"),
                           Money2("YPHJJE", "药品合计")})
    c.push_back(s);
  c.push_back(ListColumn("ZYTS00", "住院天数", 60));
  for (GridColumnSpec& a : Amounts()) c.push_back(a);
  for (GridColumnSpec s : {ListColumn("CZYXM0", "操作员", 70), ListColumn("YBDJH0", "医保流水号", 100),
                           ListColumn("DQBQMC", "病区名称", 80), ListColumn("JZRQSJ", "结算时间", 130),
                           ListColumn("YBMC00", "医保中心名称", 100)})
    c.push_back(s);
  return c;
}

TDBGridEh* ListGrid(QWidget* parent, const char* name, TakenBackModel* model, std::vector<GridColumnSpec> columns) {
  auto* grid = new TDBGridEh(parent);
  grid->setObjectName(QString::fromLatin1(name));
  model->setColumns(std::move(columns));
  model->setFixedColumns(0);
  grid->setGridModel(model);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab goes on to the next control; the arrows walk the cells.
  grid->setTabKeyNavigation(false);
  return grid;
}

void FillCombo(TExpandComboBox* box, const std::vector<CodeName>& entries) {
  // Without the blocker, clearing and refilling would run the change handlers of the dependent
  // boxes at each step. Since no signal comes out, a caller must refresh those boxes itself, as
  // edBRFBChange does.
  const QSignalBlocker block(box);
  box->clear();
  // Values run parallel to the items, so the blank first item needs a blank value; two entries
  // make three items and three values.
  QStringList values{QString()};
  box->addItem(QString());
  for (const CodeName& e : entries) {
    box->addItem(e.name);
    values << e.code;
  }
  box->setValues(values);
  box->setCurrentIndex(0);
}

}  // namespace

// The flags belong to the form and are shared by both models, so a tick made in one is at once the
// state of the other.
TakenBackModel::TakenBackModel(std::vector<QString>* flags, QObject* parent) : GridModel(parent), flags_(flags) {}

Qt::ItemFlags TakenBackModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = GridModel::flags(index);
  if (index.isValid() && index.column() == 0) f |= Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
  return f;
}

QVariant TakenBackModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  // The shown row is turned into the fetched row, since a filter shifts the shown ones: if fetched
  // row 4 is shown first, its tick is still read from flag 4. The size test below covers the
  // moment in PutRows when the flags have the new length and the grid still has the old rows.
  const size_t source = size_t(sourceRow(index.row()));
  const bool taken = source < flags_->size() && (*flags_)[source] == QLatin1String("1");
  if (index.column() == 0) {
    if (role == Qt::CheckStateRole) return taken ? Qt::Checked : Qt::Unchecked;
    // The raw 0 or 1 must not appear next to the check box.
    if (role == Qt::DisplayRole || role == Qt::EditRole) return {};
  }
  if (role == Qt::ForegroundRole && taken) return QColor(Qt::red);
  return GridModel::data(index, role);
}

bool TakenBackModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole) return false;
  const size_t source = size_t(sourceRow(index.row()));
  if (source >= flags_->size()) return false;
  (*flags_)[source] = value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
  // The colour of the whole row depends on the flag, so every column is reported as changed.
  emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
  emit ticked();
  return true;
}

TfrmZYSF_BRJSCX::TfrmZYSF_BRJSCX(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_BRJSCX"));
  setWindowTitle(kCaption);
  setAttribute(Qt::WA_DeleteOnClose);
  auto* main = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  // The four boxes have two names each: the members set next point to the widgets that period_
  // reads for its texts.
  period_ = NewPeriodBoxes(this);
  edBeginDate = period_.fromDate;
  edBeginTime = period_.fromTime;
  edEndDate = period_.toDate;
  edEndTime = period_.toTime;
  edCZY000 = new TInputEditBDE(this);
  edCZY000->setObjectName(QStringLiteral("edCZY000"));
  // Each column takes four entries: field, caption, width and a yes mark.
  edCZY000->QueryOption = TQueryOption::Over(
      QStringLiteral("VW_SF_YGBM00"),
      {"ZWXM00", "姓名", "80", "是", "XKH000", "胸卡号", "60", "是", "PYSM00", "拼音编码", "80", "是", "WBSM00",
       "五笔编码", "80", "是", "BMMC00", "所在部门", "100", "是"},
      QStringLiteral("XKH000"), QStringLiteral("ZWXM00"), QStringLiteral("PYSM00"), QStringLiteral("WBSM00"));
  edCZY000->QueryOption.RecordNumber = 30;
  edBRFB = new TExpandComboBox(this);
  edBRFB->setObjectName(QStringLiteral("edBRFB"));
  edYBZXMC = new TExpandComboBox(this);
  edYBZXMC->setObjectName(QStringLiteral("edYBZXMC"));
  edYBBRLB = new TExpandComboBox(this);
  edYBBRLB->setObjectName(QStringLiteral("edYBBRLB"));
  for (TExpandComboBox* b : {edBRFB, edYBZXMC, edYBBRLB}) b->setEditable(false);
  // Label at c and box at c + 1; the first row steps by 3 so that columns 2 and 5 stay free for
  // the times.
  auto put = [&](int r, int c, const QString& caption, QWidget* w) {
    top->addWidget(new QLabel(caption, this), r, c);
    top->addWidget(w, r, c + 1);
  };
  put(0, 0, QStringLiteral("结算日期"), edBeginDate);
  top->addWidget(edBeginTime, 0, 2);
  put(0, 3, QStringLiteral("至"), edEndDate);
  top->addWidget(edEndTime, 0, 5);
  put(0, 6, QStringLiteral("操作员"), edCZY000);
  put(1, 0, QStringLiteral("病人费别"), edBRFB);
  put(1, 3, QStringLiteral("医保中心"), edYBZXMC);
  put(1, 6, QStringLiteral("病人类别"), edYBBRLB);
  main->addLayout(top);

  BtnQuery = NamedButton(this, QStringLiteral("查询(&U)"), "BtnQuery");
  BtnFilter = NamedButton(this, QStringLiteral("过滤(&F)"), "BtnFilter");
  btnShow = NamedButton(this, QStringLiteral("显示设置(&O)"), "btnShow");
  BitBtn1 = NamedButton(this, QStringLiteral("保存(&S)"), "BitBtn1");
  BtnPrint = NamedButton(this, QStringLiteral("打印(&P)"), "BtnPrint");
  BtnTSDY = NamedButton(this, QStringLiteral("特殊打印(&T)"), "BtnTSDY");
  BitBtn2 = NamedButton(this, QStringLiteral("参保人员费用结算表"), "BitBtn2");
  BtnExit = NamedButton(this, QStringLiteral("退出(&X)"), "BtnExit");
  CheckBox1 = new QCheckBox(QStringLiteral("显示发票明细"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
  lblLegend = new QLabel(QStringLiteral("红色表示发票已回收"), this);
  lblLegend->setStyleSheet(QStringLiteral("color: red"));
  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {BtnQuery, BtnFilter, btnShow, BitBtn1, BtnPrint, BtnTSDY, BitBtn2}) buttons->addWidget(b);
  buttons->addWidget(CheckBox1);
  buttons->addWidget(lblLegend);
  buttons->addStretch();
  buttons->addWidget(BtnExit);
  main->addLayout(buttons);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  modelJZQK_ = new TakenBackModel(&flags_, this);
  modelJZQKMX_ = new TakenBackModel(&flags_, this);
  DBGridEhGetJZQK = ListGrid(PageControl1, "DBGridEhGetJZQK", modelJZQK_, SummaryColumns());
  DBGridEhGetJZQKMX = ListGrid(PageControl1, "DBGridEhGetJZQKMX", modelJZQKMX_, DetailColumns());
  PageControl1->addTab(DBGridEhGetJZQK, QStringLiteral("结算情况表"));
  PageControl1->addTab(DBGridEhGetJZQKMX, QStringLiteral("结算情况明细表"));
  main->addWidget(PageControl1, 1);

  StringGrid = new QTableWidget(kItemPanelRows, kItemPanelPairs * 2, this);
  StringGrid->setObjectName(QStringLiteral("StringGrid"));
  StringGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid->setFixedHeight(6 * 24 + 30);
  StringGrid->hide();
  main->addWidget(StringGrid);

  FilterJZQK = new TDbGridEhFilter(DBGridEhGetJZQK);
  FilterJZQKMX = new TDbGridEhFilter(DBGridEhGetJZQKMX);
  GridAgent = new TDBgridEhAgent(this);
  GridAgent->Source = DBGridEhGetJZQK;

  connect(BtnQuery, &QPushButton::clicked, this, [this] { BtnQueryClick(); });
  connect(BtnFilter, &QPushButton::clicked, this, [this] { BtnFilterClick(); });
  connect(btnShow, &QPushButton::clicked, this, [this] { btnShowClick(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(); });
  connect(BtnTSDY, &QPushButton::clicked, this, [this] { BtnTSDYClick(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
  connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  connect(edBRFB, &QComboBox::currentIndexChanged, this, [this] { edBRFBChange(); });
  connect(edYBZXMC, &QComboBox::currentIndexChanged, this, [this] { edYBZXMCChange(); });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
  for (TDBGridEh* g : {DBGridEhGetJZQK, DBGridEhGetJZQKMX}) {
    connect(g, &TDBGridEh::sortMarkingChanged, this, [this, g] { SortMarkingChanged(g); });
    connect(g, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
      // Column 0 is left out so that quick clicks on a tick do not open the filter.
      if (i.column() != 0) BtnFilterClick();
    });
    // A tick on one page shows on the other.
    connect(static_cast<TakenBackModel*>(g->gridModel()), &TakenBackModel::ticked, this, [this] {
      // The other page has its own model and gets no dataChanged, so both viewports are repainted.
      for (TDBGridEh* v : {DBGridEhGetJZQK, DBGridEhGetJZQKMX}) v->viewport()->update();
    });
    // Both grids receive new rows, so the hidden one can move its current row too; it must not
    // fill the panel. A view gets a new selection model along with its model, so this connection
    // has to come after ListGrid.
    connect(g->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, g] {
      if (following_ && g == ShownGrid()) FillItemPanel();
    });
  }
}

TfrmZYSF_BRJSCX::~TfrmZYSF_BRJSCX() = default;

void TfrmZYSF_BRJSCX::showEvent(QShowEvent* e) {
  TfrmOperateModel::showEvent(e);
  // A show event comes again after the window was hidden; the second one must not reset the period
  // and the boxes the user has set.
  if (shownOnce_) return;
  shownOnce_ = true;
  FormShow();
}

void TfrmZYSF_BRJSCX::FormShow() {
  period_.ShowToday();
  TakeSessionLookupDefaults(edCZY000);
  try {
    FillCombo(edBRFB, FeeCategories(HisDb()));
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取病人费别失败"), e.text());
  }
  // Called by hand because FillCombo keeps the box silent; it fills the centres, then the patient
  // classes.
  edBRFBChange();
  QStringList headings;
  for (int i = 0; i < kItemPanelPairs; ++i) headings << QStringLiteral("发票项目名称") << QStringLiteral("金额");
  StringGrid->setHorizontalHeaderLabels(headings);
  for (int c = 0; c < StringGrid->columnCount(); ++c) StringGrid->setColumnWidth(c, c % 2 == 0 ? 80 : 60);
  PageControl1->setCurrentIndex(0);
  // Page 0 is normally current already, and then setCurrentIndex emits nothing, so the agent is
  // set up here.
  PageControl1Change();
}

SettleQueryFilter TfrmZYSF_BRJSCX::CurrentFilter() const {
  SettleQueryFilter f;
  f.fromDate = edBeginDate->date();
  f.toDate = edEndDate->date();
  f.fromTime = edBeginTime->time();
  f.toTime = edEndTime->time();
  f.cashier = edCZY000->text();
  f.category = edBRFB->currentValue();
  f.categoryName = edBRFB->currentText();
  f.centre = edYBZXMC->currentValue();
  f.centreName = edYBZXMC->currentText();
  f.patientClass = edYBBRLB->currentValue();
  f.className = edYBBRLB->currentText();
  return f;
}

// The centres depend on the category, and the classes on both, so a change is passed down this
// chain. After a failed read the box keeps its earlier entries, because FillCombo was never
// entered, and the classes are read all the same.
void TfrmZYSF_BRJSCX::edBRFBChange() {
  try {
    FillCombo(edYBZXMC, InsuranceCentres(HisDb(), edBRFB->currentValue()));
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取医保中心失败"), e.text());
  }
  edYBZXMCChange();
}

void TfrmZYSF_BRJSCX::edYBZXMCChange() {
  try {
    FillCombo(edYBBRLB, PatientClasses(HisDb(), edBRFB->currentValue(), edYBZXMC->currentValue()));
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取病人类别失败"), e.text());
  }
}

void TfrmZYSF_BRJSCX::BtnQueryClick() {
  suffix_.clear();
  // Filters go first, so the new rows are not shown through the conditions set for the last query.
  FilterJZQK->ClearFilter();
  FilterJZQKMX->ClearFilter();
  // Filling the grids can move the current row; with following off that does not read invoice
  // items on the way. The panel is filled once at the end instead.
  followRows(false);
  listing_ = BuildSettleQuery(CurrentFilter());
  suffix_ = listing_.suffix;
  RunListing();
  if (CheckBox1->isChecked()) {
    followRows(true);
    FillItemPanel();
  }
  AutoFitGridColumns(DBGridEhGetJZQK);
}

void TfrmZYSF_BRJSCX::RunListing() {
  GridRowSet rows;
  try {
    rows = LoadListing(HisDb(), listing_.sql, listing_.binds);
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("查询结算记录失败"), e.text());
  }
  // Reached after a failure too, with no rows: both grids are emptied and do not keep the result
  // of an earlier query.
  PutRows(std::move(rows));
}

void TfrmZYSF_BRJSCX::PutRows(GridRowSet rows) {
  // Flags are set before the rows so that a grid repainting during SetListRows finds a flag for
  // each new row. A listing without FPHSBZ leaves every tick off.
  flags_.assign(size_t(rows.rowCount()), QStringLiteral("0"));
  const int f = rows.fieldIndex(QStringLiteral("FPHSBZ"));
  for (int r = 0; f >= 0 && r < rows.rowCount(); ++r) flags_[size_t(r)] = rows.text(r, f).trimmed();
  // The detail grid gets the rows first, because the next call moves them away.
  charges::SetListRows(DBGridEhGetJZQKMX, rows);
  charges::SetListRows(DBGridEhGetJZQK, std::move(rows));
}

void TfrmZYSF_BRJSCX::followRows(bool on) { following_ = on; }

TDBGridEh* TfrmZYSF_BRJSCX::ShownGrid() const {
  return PageControl1->currentIndex() == 1 ? DBGridEhGetJZQKMX : DBGridEhGetJZQK;
}

TDbGridEhFilter* TfrmZYSF_BRJSCX::ShownFilter() const {
  return PageControl1->currentIndex() == 1 ? FilterJZQKMX : FilterJZQK;
}

void TfrmZYSF_BRJSCX::PageControl1Change() {
  GridAgent->Source = ShownGrid();
  GridAgent->AgentCreate();
}

// Sorting runs the query again in the new order, so ticks not yet saved are replaced by the stored
// ones. Before the first query there is no text to sort.
void TfrmZYSF_BRJSCX::SortMarkingChanged(TDBGridEh* grid) {
  if (listing_.sql.isEmpty()) return;
  const QString sql = SortQueryByGridTitle(listing_.sql, SortColumnsOf(*grid->gridModel()),
                                           grid->gridModel()->sortMarkers());
  listing_.sql = sql;
  RunListing();
}

void TfrmZYSF_BRJSCX::BtnFilterClick() { ShownFilter()->ShowFilterDialog(); }

void TfrmZYSF_BRJSCX::btnShowClick() {
  GridAgent->Source = ShownGrid();
  GridAgent->ShowOptions();
}

void TfrmZYSF_BRJSCX::CheckBox1Click() {
  const bool on = CheckBox1->isChecked();
  StringGrid->setVisible(on);
  followRows(on);
  // The panel would otherwise stay blank until the user moves to another row.
  if (on) FillItemPanel();
}

int TfrmZYSF_BRJSCX::RowCount() const { return charges::ListRowCount(ShownGrid()); }

QVariant TfrmZYSF_BRJSCX::CurrentValue(const QString& field) const {
  return charges::ListValue(ShownGrid(), field);
}

// The row is a shown row of the summary grid, whichever page is open; one out of range gives an
// empty text.
QString TfrmZYSF_BRJSCX::FlagAt(int row) const {
  const GridModel* m = DBGridEhGetJZQK->gridModel();
  if (row < 0 || row >= m->shownRowCount()) return {};
  return flags_[size_t(m->sourceRow(row))];
}

void TfrmZYSF_BRJSCX::SetTicked(int row, bool on) {
  // Going through setData sends the same signals as a click, so the colour and the other page
  // follow.
  modelJZQK_->setData(modelJZQK_->index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

bool TfrmZYSF_BRJSCX::SelectSerial(const QString& serial) {
  TDBGridEh* g = ShownGrid();
  // Searches the open page from the top and stops at the first match; without one the cursor is
  // left where it is.
  for (int r = 0; r < charges::ListRowCount(g); ++r) {
    if (charges::ListValueAt(g, r, QStringLiteral("PJXH00")).toString().trimmed() == serial.trimmed()) {
      g->setCurrentIndex(g->gridModel()->index(r, 1));
      return true;
    }
  }
  return false;
}

void TfrmZYSF_BRJSCX::FillItemPanel() {
  // Cleared first, so items of the previous settlement do not remain when there is no settlement
  // number or the read fails.
  StringGrid->clearContents();
  const QVariant settlement = CurrentValue(QStringLiteral("JZDH00"));
  if (settlement.isNull()) return;
  try {
    for (const ItemPanelCell& c : ItemPanelCells(SettlementInvoiceItems(HisDb(), settlement.toLongLong()))) {
      StringGrid->setItem(c.row, c.pair * 2, new QTableWidgetItem(c.name));
      StringGrid->setItem(c.row, c.pair * 2 + 1, new QTableWidgetItem(c.amount));
    }
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取发票明细失败"), e.text());
  }
}

void TfrmZYSF_BRJSCX::BitBtn1Click() {
  // Remembered because the reload puts new rows in the grid and can lose the user's place.
  const QString noted = CurrentValue(QStringLiteral("PJXH00")).toString();
  // This refers to the model's own rows, which RunListing replaces, so it must not be used after
  // the reload below. The loop index is also the index into flags_.
  const GridRowSet& rows = modelJZQK_->rows();
  const int paper = rows.fieldIndex(QStringLiteral("PJH000"));
  const int serial = rows.fieldIndex(QStringLiteral("PJXH00"));
  const int cashier = rows.fieldIndex(QStringLiteral("JZY000"));
  const int read = rows.fieldIndex(QStringLiteral("FPHOLD"));
  std::vector<TakenBackRow> walk;
  // Every row fetched, those the filter hides as well: a tick stays with its
  // row while the filter hides it, and it is saved with the others.
  for (int r = 0; paper >= 0 && r < rows.rowCount(); ++r) {
    // A missing cashier becomes -1, since toInt on a null would give 0 and could pass for an
    // operator number. The value as read goes along with the tick, so the two can be compared.
    walk.push_back({rows.value(r, paper).toLongLong(), rows.text(r, serial),
                    rows.isNull(r, cashier) ? -1 : rows.value(r, cashier).toInt(), rows.text(r, read).trimmed(),
                    flags_[size_t(r)]});
  }
  TakenBackResult result;
  try {
    result = SaveTakenBackFlags(HisDb(), walk, Session().OperatorId);
  } catch (const DbError&) {
    ShowCaptionedBox(QStringLiteral("警告框"), QStringLiteral("操作出错，请稍后重试!"), BoxWarning);
    return;
  }
  // The message names the refused invoice; nothing is reloaded, so the user's ticks are still
  // there to correct.
  if (result.status == TakenBackResult::NotOwn) {
    ShowErrorBox(QStringLiteral("票据号:") + result.serial + QStringLiteral("发票非本人结算记录，不能回收！"));
    SelectSerial(noted);
    return;
  }
  if (result.status == TakenBackResult::NoChange) {
    SelectSerial(noted);
    return;
  }
  // Reading again brings FPHOLD level with what was saved; a second save would otherwise carry the
  // old values.
  RunListing();
  SelectSerial(noted);
  ShowInfoBox(QStringLiteral("发票回收标志修改成功！"));
}

QString TfrmZYSF_BRJSCX::PeriodText() const { return period_.Texts(kTitleTail, suffix_).period; }

void TfrmZYSF_BRJSCX::BtnPrintClick() {
  if (listing_.sql.isEmpty()) return;
  listPreview_ = PreviewSettleList(ShownGrid(), period_.Texts(kTitleTail, suffix_));
}

void TfrmZYSF_BRJSCX::BtnTSDYClick() { PrintSettleListGrid(ShownGrid(), period_.Texts(kTitleTail, suffix_)); }

void TfrmZYSF_BRJSCX::BitBtn2Click() {
  const QString serial = CurrentValue(QStringLiteral("PJXH00")).toString();
  if (CurrentValue(QStringLiteral("JZDH00")).isNull()) return;
  PreviewInsuredStatement(HisDb(), serial, Session().HospitalName);
}

}  // namespace his::settlement
