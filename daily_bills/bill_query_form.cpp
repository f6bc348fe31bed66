/*
 * Runs the window that lists inpatient daily bills, shows the lines of the selected one and
 * reprints one bill or many. The filter fields become WhereSql in RunQuery, and the rows it reads
 * live in listing_. The grid is rebuilt from listing_ by fillListingGrid, and ticks are written
 * back there, where the prints read them. FormShow has to run before a query, because it sets
 * ViewName and the mode flags. Both print buttons build a context from session and fields, fill a
 * layout and pass it through the shared print steps.
 */
#include "daily_bills/bill_query_form.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimeEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "core/base/app_paths.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/devices/printer_switch.h"
#include "core/session/data_module.h"
#include "core/session/machine_window.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "core/shell/main_window.h"
#include "daily_bills/bill_data_service.h"
#include "daily_bills/bill_detail_form.h"
#include "daily_bills/bill_window_widgets.h"
#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/bill_print_frame.h"
#include "daily_bills/bill_templates.h"
#include "daily_bills/bill_text_service.h"
#include "printing/layout.h"
#include "printing/layout_form.h"

namespace his::daily_bills {

namespace {

const QString kCaption = QStringLiteral("住院日清单查询");
const QString kNoRows = QStringLiteral("系统查找不到满足条件的记录!");

QTableView* Grid(QWidget* parent, const char* name, QStandardItemModel* model) {
  auto* g = new QTableView(parent);
  g->setObjectName(QLatin1String(name));
  g->setModel(model);
  // Whole rows are selected one at a time, because the details and prints work from one current
  // row. Switching off the edit triggers stops text editing only; a checkable cell can still be
  // ticked, which the listing grid depends on.
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return g;
}

}  // namespace

// Builds and connects the widgets only. Parameters, dates and choice lists are read later by
// FormShow, when the window is first shown.
TfrmZYSF_ZYRiQingDanCir::TfrmZYSF_ZYRiQingDanCir(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_ZYRiQingDanCir"));
  setWindowTitle(kCaption);
  // The window deletes itself once closed, so a pointer to it must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  openInEditor = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
  // The print handlers test this action before calling it, so it may be left empty.
  logEvaluation = [](qint64 stayId) { LogBillPrintEvaluation(kBillPrintEvaluationKind, stayId); };

  auto* main = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("查询住院日清单信息(&S)"), this);
  auto* g = new QGridLayout(box);
  edXM = NamedEdit(box, "edXM");
  edZYH = NamedEdit(box, "edZYH");
  edJSH = NamedEdit(box, "edJSH");
  edBQMC = WardLookup(box, "edBQMC");
  edCWH = NamedEdit(box, "edCWH");
  edCWH_End = NamedEdit(box, "edCWH_End");
  edKSMC = DepartmentLookup(box, "edKSMC");
  edCZYXM = OperatorLookup(box, "edCZYXM");
  edFromCZRQ = new QDateEdit(box);
  edFromCZRQ->setObjectName(QStringLiteral("edFromCZRQ"));
  edEndCZRQ = new QDateEdit(box);
  edEndCZRQ->setObjectName(QStringLiteral("edEndCZRQ"));
  for (QDateEdit* d : {edFromCZRQ, edEndCZRQ}) {
    d->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    d->setCalendarPopup(true);
  }
  edFromTime = new QTimeEdit(QTime(0, 0, 0), box);
  edFromTime->setObjectName(QStringLiteral("edFromTime"));
  edToTime = new QTimeEdit(QTime(23, 59, 59), box);
  edToTime->setObjectName(QStringLiteral("edToTime"));
  for (QTimeEdit* t : {edFromTime, edToTime}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
  edYYJC00 = new TExpandComboBox(box);
  edYYJC00->setObjectName(QStringLiteral("edYYJC00"));
  EXP_BRLB = new TExpandComboBox(box);
  EXP_BRLB->setObjectName(QStringLiteral("EXP_BRLB"));
  ed_TJLX = new TExpandComboBox(box);
  ed_TJLX->setObjectName(QStringLiteral("ed_TJLX"));
  lbMY = new QLabel(QStringLiteral("母婴"), box);
  ECBMY = new QComboBox(box);
  ECBMY->setObjectName(QStringLiteral("ECBMY"));
  ECBMY->addItems({QStringLiteral("全部"), QStringLiteral("母亲"), QStringLiteral("婴儿")});
  CB_ZYBR = NamedCheck(box, QStringLiteral("在院病人"), "CB_ZYBR");
  CB_CYBR = NamedCheck(box, QStringLiteral("出院病人"), "CB_CYBR");
  BtnQuery = NamedButton(box, QStringLiteral("查询(&U)"), "BtnQuery");
  btnPrintZYRQD = NamedButton(box, QStringLiteral("补打清单"), "btnPrintZYRQD");
  btnAll = NamedButton(box, QStringLiteral("全部打印"), "btnAll");
  BtnExit = NamedButton(box, QStringLiteral("退出(&X)"), "BtnExit");
  // Both stay off until a listing has rows; srcGetZYRQDDataChange switches them together.
  btnPrintZYRQD->setEnabled(false);
  btnAll->setEnabled(false);
  int row = 0;
  // Puts the caption at column c and the field at c + 1, so each call takes two columns. In the
  // date row the first call takes 0 and 1, the bare time field 2, the second call 3 and 4, and the
  // other time field 5.
  auto put = [&](int r, int c, const QString& caption, QWidget* w) {
    g->addWidget(new QLabel(caption, box), r, c);
    g->addWidget(w, r, c + 1);
  };
  put(row, 0, QStringLiteral("姓名"), edXM);
  put(row, 2, QStringLiteral("住 院 号"), edZYH);
  put(row, 4, QStringLiteral("清单号"), edJSH);
  put(row, 6, QStringLiteral("分院简称"), edYYJC00);
  ++row;
  put(row, 0, QStringLiteral("病区"), edBQMC);
  put(row, 2, QStringLiteral("床号"), edCWH);
  put(row, 4, QStringLiteral("至"), edCWH_End);
  put(row, 6, QStringLiteral("病人类别"), EXP_BRLB);
  ++row;
  put(row, 0, QStringLiteral("科室"), edKSMC);
  put(row, 2, QStringLiteral("操作员"), edCZYXM);
  put(row, 4, QStringLiteral("统计类型"), ed_TJLX);
  g->addWidget(lbMY, row, 6);
  g->addWidget(ECBMY, row, 7);
  ++row;
  put(row, 0, QStringLiteral("操作日期"), edFromCZRQ);
  g->addWidget(edFromTime, row, 2);
  put(row, 3, QStringLiteral("至"), edEndCZRQ);
  g->addWidget(edToTime, row, 5);
  g->addWidget(CB_ZYBR, row, 6);
  g->addWidget(CB_CYBR, row, 7);
  ++row;
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {BtnQuery, btnPrintZYRQD, btnAll, BtnExit}) buttons->addWidget(b);
  g->addLayout(buttons, row, 0, 1, 8);
  main->addWidget(box);

  auto* head = new QHBoxLayout;
  head->addWidget(new QLabel(QStringLiteral("日清单查询结果:"), this));
  CBShowDetail = NamedCheck(this, QStringLiteral("显示日清单明细信息(&S)"), "CBShowDetail");
  lbYBZX = new QLabel(QStringLiteral("医保中心:"), this);
  Com_ybzx = new TExpandComboBox(this);
  Com_ybzx->setObjectName(QStringLiteral("Com_ybzx"));
  Com_ybzx->setToolTip(QStringLiteral("显示自付比的医保中心"));
  Com_ybzx->setEditable(false);
  chk_printbyYBZX = NamedCheck(this, QStringLiteral("按选定医保中心打印"), "chk_printbyYBZX");
  chk_NHBR = NamedCheck(this, QStringLiteral("农合病人"), "chk_NHBR");
  CB_XZBR = NamedCheck(this, QStringLiteral("按选中打印"), "CB_XZBR");
  // The list type is spelled out because the pointers are of different widget classes and no
  // common type would be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{CBShowDetail, lbYBZX, Com_ybzx, chk_printbyYBZX, chk_NHBR, CB_XZBR})
    head->addWidget(w);
  head->addStretch();
  main->addLayout(head);
  pnlPrintContent = new QWidget(this);
  pnlPrintContent->setObjectName(QStringLiteral("pnlPrintContent"));
  auto* strip = new QHBoxLayout(pnlPrintContent);
  CheckBox1 = NamedCheck(pnlPrintContent, QStringLiteral("打印医疗清单"), "CheckBox1");
  CheckBox2 = NamedCheck(pnlPrintContent, QStringLiteral("打印伙食/代办费"), "CheckBox2");
  CheckBox1->setChecked(true);
  CheckBox2->setChecked(true);
  strip->addWidget(CheckBox1);
  strip->addWidget(CheckBox2);
  strip->addStretch();
  pnlPrintContent->hide();
  main->addWidget(pnlPrintContent);

  auto* split = new QSplitter(Qt::Vertical, this);
  auto* top = new QWidget(split);
  auto* topLayout = new QVBoxLayout(top);
  topLayout->setContentsMargins(0, 0, 0, 0);
  listModel_ = new QStandardItemModel(this);
  DBGridEh2 = Grid(top, "DBGridEh2", listModel_);
  DBGridEh2->setToolTip(QStringLiteral("双点鼠标显示日清单明细信息"));
  DBGridEh2->horizontalHeader()->setSortIndicatorShown(true);
  DBGridEh2->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter sees the grid's keys before the grid does, so Enter can open the detail window.
  DBGridEh2->installEventFilter(this);
  lbListFooter = new QLabel(top);
  lbListFooter->setObjectName(QStringLiteral("lbListFooter"));
  topLayout->addWidget(DBGridEh2);
  topLayout->addWidget(lbListFooter);
  pnlDetail = new QWidget(split);
  pnlDetail->setObjectName(QStringLiteral("pnlDetail"));
  auto* detailLayout = new QVBoxLayout(pnlDetail);
  detailLayout->setContentsMargins(0, 0, 0, 0);
  detailLayout->addWidget(new QLabel(QStringLiteral("该日清单对应的明细信息:"), pnlDetail));
  linesModel_ = new QStandardItemModel(this);
  DBGridEh1 = Grid(pnlDetail, "DBGridEh1", linesModel_);
  lbDetailFooter = new QLabel(pnlDetail);
  lbDetailFooter->setObjectName(QStringLiteral("lbDetailFooter"));
  detailLayout->addWidget(DBGridEh1);
  detailLayout->addWidget(lbDetailFooter);
  pnlDetail->hide();
  main->addWidget(split, 1);

  PopupMenu1 = new QMenu(this);
  N1 = PopupMenu1->addAction(QStringLiteral("显示日清单明细信息..."));
  PopupMenu1->addSeparator();
  N3 = PopupMenu1->addAction(QStringLiteral("显示未收费的处方单信息..."));
  PopupMenu1->addSeparator();
  N5 = PopupMenu1->addAction(QStringLiteral("显示未收费的医技单信息..."));
  // Without the charge-entry pickers there is nothing to show.
  N3->setVisible(IsFormRegistered(QStringLiteral("TfrmZYSF_YFCFXX_ADD000")));
  N5->setVisible(IsFormRegistered(QStringLiteral("TfrmZYSF_YJDJXX_ADD000")));
  connect(N1, &QAction::triggered, this, [this] { DBGridEh2DblClick(); });
  connect(N3, &QAction::triggered, this, [this] { N3Click(); });
  connect(N5, &QAction::triggered, this, [this] { N5Click(); });
  connect(DBGridEh2, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& p) { PopupMenu1->popup(DBGridEh2->viewport()->mapToGlobal(p)); });

  // A grid column's index is looked up in this list to get its field name, both when sorting and
  // when a tick is stored. It must therefore be set before the first fill.
  sortColumns_.columns = BillListingGridColumns();
  // The selection model belongs to the model the grid already has. Giving the grid another model
  // later would create a new selection model, and this connection would no longer follow the
  // current row.
  connect(DBGridEh2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { srcGetZYRQDDataChange(); });
  // Filling from the empty results sets the headings and the zero footers before the first query.
  fillListingGrid();
  fillLinesGrid();

  connect(BtnQuery, &QPushButton::clicked, this, [this] { BtnQueryClick(); });
  connect(btnPrintZYRQD, &QPushButton::clicked, this, [this] { btnPrintZYRQDClick(); });
  connect(btnAll, &QPushButton::clicked, this, [this] { btnAllClick(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
  connect(CBShowDetail, &QCheckBox::toggled, this, [this] { CBShowDetailClick(); });
  // Ticking one patient state clears the other, but both may be off, and the query then gets false
  // for both.
  connect(CB_ZYBR, &QCheckBox::toggled, this, [this](bool on) {
    if (on) CB_CYBR->setChecked(false);
  });
  connect(CB_CYBR, &QCheckBox::toggled, this, [this](bool on) {
    if (on) CB_ZYBR->setChecked(false);
  });
  connect(edYYJC00, &QComboBox::currentIndexChanged, this, [this] { edYYJC00Change(); });
  connect(DBGridEh2, &QTableView::doubleClicked, this, [this] { DBGridEh2DblClick(); });
  connect(DBGridEh2->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    DBGridEh2SortMarkingChanged(column,
                                DBGridEh2->horizontalHeader()->sortIndicatorOrder() == Qt::DescendingOrder);
  });
  connect(listModel_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
    // Changes made while the grid is being built come from listing_ and must not be written back
    // to it.
    if (filling_) return;
    // A tick changes the row in memory only.
    const QString column = sortColumns_.at(item->column());
    // The tick is stored as "1" or "0", the text RowTicked compares with. If the listing lacks the
    // field, the tick stays in the grid alone.
    const int c = listing_.column(column);
    if (c >= 0 && size_t(item->row()) < listing_.rows.size())
      listing_.rows[size_t(item->row())][c] = item->checkState() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
  });
}

void TfrmZYSF_ZYRiQingDanCir::showEvent(QShowEvent* e) {
  TfrmOperateModel::showEvent(e);
  // The start values are set once. Running FormShow again on a later show would overwrite the
  // dates and choices the operator has entered.
  if (shownOnce_) return;
  shownOnce_ = true;
  FormShow();
}

// Applies the parameters to the window: start period, choice lists, visible columns and the
// listing mode. Later steps here use flags set by earlier ones, so the order matters.
void TfrmZYSF_ZYRiQingDanCir::FormShow() {
  const QueryPeriod period =
      PeriodFromParam(StoreParam(QStringLiteral("ZY_ZYRQDCXRQXGTS"), QStringLiteral("0,0")), QDate::currentDate());
  edEndCZRQ->setDate(period.to);
  edFromCZRQ->setDate(period.from);
  ApplySessionLookupDefaults(this);

  ed_TJLX->clear();
  ed_TJLX->addItems({QStringLiteral("全部"), QStringLiteral("非农合"), QStringLiteral("农合")});
  // Values runs parallel to the item texts: the entry at index 2, "农合", has the value "2".
  ed_TJLX->setValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
  ed_TJLX->setCurrentIndex(0);
  const bool centreChooser = Params().ParamQDZFBLSFYBBL.trimmed() == QLatin1String("Y");
  // A database error is shown and the set-up goes on. Lists after the one that failed are then not
  // filled, but the entry for all branches is still added below, outside this block.
  try {
    FillComboFromTable(EXP_BRLB, QStringLiteral("IC_YBBRLB"), QStringLiteral("1=1 order by YBLB00"),
                       QStringLiteral("YBMC00"), QStringLiteral("YBLB00"), -1, false);
    // Text and value go in at the same position, or every later entry would carry its neighbour's
    // value. "-1" is also what the query passes when nothing is selected.
    EXP_BRLB->insertItem(0, QStringLiteral("所有病人"));
    EXP_BRLB->Values.prepend(QStringLiteral("-1"));
    EXP_BRLB->setCurrentIndex(0);
    // Offers the centres of fee category 3 only, the category ChooseRatioSource gives to a centre
    // chosen by the operator.
    FillComboFromTable(Com_ybzx, QStringLiteral("IC_YBBRLB"), QStringLiteral("FBBH00 = :lvFBBH00 order by PXH000"),
                       QStringLiteral("YBMC00"), QStringLiteral("YBZXLB"), 0, false, {{QStringLiteral(":lvFBBH00"), 3}});
    FillComboFromTable(edYYJC00, QStringLiteral("XT_YYXX00"), QStringLiteral("1=1 order by YYID00"),
                       QStringLiteral("YYJC00"), QStringLiteral("YYID00"), -1, false);
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取选择项失败"), e.text());
  }
  // Signals are held back so that adding the first entry and selecting it do not run
  // edYYJC00Change. Index 0 stands for all branches from here on.
  edYYJC00->blockSignals(true);
  edYYJC00->insertItem(0, QStringLiteral("全 部"));
  edYYJC00->Values.prepend(QStringLiteral("0"));
  edYYJC00->setCurrentIndex(0);
  edYYJC00->blockSignals(false);
  for (QWidget* w : std::initializer_list<QWidget*>{lbYBZX, Com_ybzx, chk_printbyYBZX}) w->setVisible(centreChooser);

  TwoColumnFr3 = StoreParam(QStringLiteral("ZY_FYQDSFFR3GS"), QStringLiteral("N"));
  const QString family = Params().ParamRQDZZ0_SETUP0.trimmed();
  const bool flagColumn = family == QLatin1String("FYQD") || TwoColumnFr3 == QLatin1String("Y");
  // The first two columns are both headed "选择" and hold ticks; here one is shown and the other
  // hidden. The "FYQD" layouts and the two-column template use the first.
  DBGridEh2->setColumnHidden(0, !flagColumn);
  DBGridEh2->setColumnHidden(1, flagColumn);
  // The two check boxes in this strip are read by TemplateBill only for the family "FYQD", so for
  // other families the strip stays hidden.
  pnlPrintContent->setVisible(family == QLatin1String("FYQD") && TwoColumnFr3 != QLatin1String("Y"));

  if (AtDayEndBalanceSite()) {
    // This site's cashiers look up the bills of patients in the wards.
    CB_ZYBR->setChecked(true);
    edBQMC->QueryOption.FilterStr = QStringLiteral("BMXZ00 = :lvBMXZ00");
    edBQMC->QueryOption.FilterBinds = {{QStringLiteral(":lvBMXZ00"), QStringLiteral("9")}};
  }

  ECBMY->setCurrentIndex(0);
  // Must be set before the next step, because a listing per charge time rules out showing mother
  // and infant apart.
  perChargeTime_ = family == QLatin1String("BVNRK");
  motherInfantShown_ =
      MotherInfantApart(StoreParam(QStringLiteral("ZY_ZYRQDCXSFMYFKCX"), QStringLiteral("N"))) && !perChargeTime_;
  lbMY->setVisible(motherInfantShown_);
  ECBMY->setVisible(motherInfantShown_);
  // In the mother-and-infant mode DBGridEh2DblClick returns at once, so its menu entry is hidden.
  N1->setVisible(!motherInfantShown_);
  // Chosen once for the life of the window; RunQuery and PrintContext both pass it on, so that
  // list and print read the same view.
  ViewName = BillListView(motherInfantShown_ ? BillListKind::MotherInfantApart : BillListKind::Ordinary);
}

// Date and time texts are zero-padded and of fixed width, so comparing them as text keeps the
// order of time; 5 March ends in "0305".
QString TfrmZYSF_ZYRiQingDanCir::FromDate() const { return edFromCZRQ->date().toString(QStringLiteral("yyyyMMdd")); }
QString TfrmZYSF_ZYRiQingDanCir::ToDate() const { return edEndCZRQ->date().toString(QStringLiteral("yyyyMMdd")); }
QString TfrmZYSF_ZYRiQingDanCir::FromTime() const { return edFromTime->time().toString(QStringLiteral("HH:mm:ss")); }
QString TfrmZYSF_ZYRiQingDanCir::ToTime() const { return edToTime->time().toString(QStringLiteral("HH:mm:ss")); }

// Collects the filter fields into one input record and stores the resulting condition in WhereSql.
// AllBillsRun uses that stored condition again, so the print of all bills follows the last query.
void TfrmZYSF_ZYRiQingDanCir::BuildWhereClause() {
  WhereSql = {};
  // Cleared first, so that the prefix of a ward picked earlier does not stay in the session and
  // act on this query's bed numbers.
  Session().BedNoPrefix.clear();
  // The prefix only of a ward picked from the list, not of a typed name.
  if (!edBQMC->text().trimmed().isEmpty() && !edBQMC->ResultFields.isEmpty()) {
    try {
      // The prefix is left in the session by this call and picked up from there below. If it
      // fails, the message is shown and the query goes on.
      LoadBedNoPrefix(edBQMC->text().trimmed(), QString());
    } catch (const DbError& e) {
      ShowDbError(kCaption, QStringLiteral("读取床号前缀失败"), e.text());
    }
  }
  BillQueryInput in;
  in.name = edXM->text();
  in.inpatientNo = edZYH->text();
  in.listNo = edJSH->text();
  in.ward = edBQMC->text();
  in.bedFrom = edCWH->text();
  in.bedTo = edCWH_End->text();
  in.bedPrefix = Session().BedNoPrefix;
  in.operatorName = edCZYXM->text();
  in.department = edKSMC->text();
  // Index 0 is the entry for all branches and -1 means no selection; both pass "0".
  in.branch = edYYJC00->currentIndex() > 0 ? edYYJC00->currentValue() : QStringLiteral("0");
  in.inHospital = CB_ZYBR->isChecked();
  in.discharged = CB_CYBR->isChecked();
  in.statType = ed_TJLX->currentIndex() >= 0 ? ed_TJLX->currentValue() : QStringLiteral("0");
  in.fromDate = FromDate();
  in.toDate = ToDate();
  in.fromTime = FromTime();
  in.toTime = ToTime();
  WhereSql = BuildBillQueryWhere(in);
}

// Builds the condition, then the SQL with its order, runs it and refills the grid. SQL and binds
// are kept in members because sorting by a heading runs them again.
void TfrmZYSF_ZYRiQingDanCir::RunQuery() {
  BuildWhereClause();
  // An end bed makes this a query by selection: the box for printing marked bills is set from it
  // on each query, replacing what the operator had ticked.
  const bool selected = !edCWH_End->text().trimmed().isEmpty();
  CB_XZBR->setChecked(selected);
  BillListing l;
  l.viewName = ViewName;
  l.perChargeTime = perChargeTime_;
  l.patientCategory = EXP_BRLB->currentIndex() >= 0 ? EXP_BRLB->currentValue() : QStringLiteral("-1");
  l.motherInfantShown = motherInfantShown_;
  l.motherInfant = ECBMY->currentIndex();
  l.selected = selected;
  const BillListingSql s = BuildBillListingSql(l, WhereSql);
  listingSql_ = s.sql + BillListingOrder(Params().ParamRQDBRPXFS, true);
  listingBinds_ = s.binds;
  // Condition and rows of the previous listing are dropped before the new query runs, so a failed
  // query leaves an empty grid and not old rows under new filters.
  SelectedSql = {};
  listing_ = {};
  try {
    listing_ = RunBillListing(HisDb(), listingSql_, listingBinds_);
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("查询日清单失败"), e.text());
  }
  fillListingGrid();
  if (listing_.rows.empty()) {
    ShowCaptionedBox(QStringLiteral("系统提示"), kNoRows, BoxPlain);
    // With nothing found the cursor goes to the inpatient number, ready for another try; otherwise
    // the grid takes the keys.
    edZYH->setFocus();
  } else {
    DBGridEh2->setFocus();
  }
}

// Sorts in the database by changing the order of the stored SQL. The binds are reused as they are,
// so the changed SQL must keep the same placeholders. The rows are read again, and ticks that were
// held in memory start from the values read.
void TfrmZYSF_ZYRiQingDanCir::DBGridEh2SortMarkingChanged(int column, bool descending) {
  if (listingSql_.isEmpty()) return;
  const QString sql = SortQueryByGridTitle(listingSql_, sortColumns_, sortColumns_.at(column), descending);
  // An unchanged text would bring the same rows, so the query is not repeated and the ticks stay.
  if (sql == listingSql_) return;
  listingSql_ = sql;
  try {
    listing_ = RunBillListing(HisDb(), listingSql_, listingBinds_);
  } catch (const DbError& e) {
    // Without rows the grid matches the failed read; the old rows would stand in an order the
    // heading no longer shows.
    listing_ = {};
    ShowDbError(kCaption, QStringLiteral("查询日清单失败"), e.text());
  }
  fillListingGrid();
}

void TfrmZYSF_ZYRiQingDanCir::fillListingGrid() {
  // Tells the itemChanged handler to ignore the changes of this rebuild; it must be false again
  // before the operator can tick anything.
  filling_ = true;
  listModel_->clear();
  // The headings must stay in the order of sortColumns_.columns, from which the cells below are
  // made.
  listModel_->setHorizontalHeaderLabels({"选择", "选择", "操作日期", "住院号", "病案号", "姓名", "性别", "出生日期",
                                         "科室名称", "病区名称", "床号", "合计金额"});
  Money total;
  for (size_t r = 0; r < listing_.rows.size(); ++r) {
    QList<QStandardItem*> items;
    for (const QString& column : sortColumns_.columns) {
      auto* item = new QStandardItem;
      const QVariant v = listing_.value(r, column);
      if (column == QLatin1String("FLAG00") || column == QLatin1String("XZ0000")) {
        item->setCheckable(true);
        item->setCheckState(v.toString().trimmed() == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
      } else if (column == QLatin1String("HJJE00")) {
        item->setText(Money::fromVariant(v).toString(2));
      } else {
        // Numbers, names and codes alike: the inpatient number "00000001" is no amount.
        item->setText(v.toString().trimmed());
      }
      items << item;
    }
    // Adds the stored values and not the two-decimal texts of the cells, so the footer is
    // formatted once, from the full sum.
    total += Money::fromVariant(listing_.value(r, QStringLiteral("HJJE00")));
    listModel_->appendRow(items);
  }
  lbListFooter->setText(
      QStringLiteral("数量: %1    合计: %2").arg(listing_.rows.size()).arg(total.toString(2)));
  filling_ = false;
  if (!listing_.rows.empty()) DBGridEh2->selectRow(0);
  // Called directly because with an empty listing no row becomes current and no signal arrives.
  // The print buttons then go off and, if the details are shown, the old lines are cleared.
  srcGetZYRQDDataChange();
}

// Returns -1 only for an empty listing. With rows but no current one it gives 0, so the details
// and the print use the first row.
int TfrmZYSF_ZYRiQingDanCir::CurrentRow() const {
  if (listing_.rows.empty()) return -1;
  const int r = DBGridEh2->currentIndex().row();
  return r >= 0 && size_t(r) < listing_.rows.size() ? r : 0;
}

void TfrmZYSF_ZYRiQingDanCir::SetCurrentRow(int row) { DBGridEh2->selectRow(row); }

// Reads listing_ and not the grid; a row outside the listing counts as not ticked.
bool TfrmZYSF_ZYRiQingDanCir::RowTicked(int row, const QString& column) const {
  return row >= 0 && size_t(row) < listing_.rows.size() &&
         listing_.value(size_t(row), column).toString().trimmed() == QLatin1String("1");
}

// Changes the grid item and relies on the itemChanged handler to carry the tick into listing_. An
// unknown column gives index -1, for which there is no item, and nothing happens.
void TfrmZYSF_ZYRiQingDanCir::SetRowTicked(int row, const QString& column, bool on) {
  const int c = int(sortColumns_.columns.indexOf(column));
  if (QStandardItem* item = listModel_->item(row, c)) item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Runs when the current row changes and after each fill. The lines are read only while the details
// are shown, which saves a query per row when they are hidden.
void TfrmZYSF_ZYRiQingDanCir::srcGetZYRQDDataChange() {
  const bool rows = !listing_.rows.empty();
  btnPrintZYRQD->setEnabled(rows);
  btnAll->setEnabled(rows);
  if (CBShowDetail->isChecked()) LoadBillLines();
}

// Showing the panel loads the lines at once, because row changes made while it was hidden did not.
void TfrmZYSF_ZYRiQingDanCir::CBShowDetailClick() {
  pnlDetail->setVisible(CBShowDetail->isChecked());
  if (CBShowDetail->isChecked()) LoadBillLines();
}

void TfrmZYSF_ZYRiQingDanCir::LoadBillLines() {
  // Emptied first, so that without a current row, or after a read that fails, the grid shows no
  // lines of another bill.
  lines_ = {};
  const int r = CurrentRow();
  if (r >= 0) {
    BillLinesRequest q;
    q.listNo = listing_.value(size_t(r), QStringLiteral("QDH000")).toString();
    q.inpatientNo = listing_.value(size_t(r), QStringLiteral("ZYH000")).toString();
    q.infant = listing_.value(size_t(r), QStringLiteral("YEXM00")).toString();
    q.stayId = listing_.value(size_t(r), QStringLiteral("ZYID00")).toLongLong();
    q.chargeDate = listing_.value(size_t(r), QStringLiteral("CZRQ00")).toString();
    // The listing mode goes along with the row, since the lines have to be read the same way the
    // bill was listed: by mother or infant, or by charge time within the period.
    q.motherInfantShown = motherInfantShown_;
    q.perChargeTime = perChargeTime_;
    q.fromDate = FromDate();
    q.toDate = ToDate();
    q.fromTime = FromTime();
    q.toTime = ToTime();
    try {
      lines_ = LoadQueryBillLines(HisDb(), q);
    } catch (const DbError& e) {
      ShowDbError(kCaption, QStringLiteral("读取清单明细失败"), e.text());
    }
  }
  fillLinesGrid();
}

void TfrmZYSF_ZYRiQingDanCir::fillLinesGrid() {
  linesModel_->clear();
  linesModel_->setHorizontalHeaderLabels({"操作日期", "编码", "名称", "规格", "单位", "单价", "数量", "金额"});
  Money total;
  for (size_t r = 0; r < lines_.rows.size(); ++r) {
    // The cells are added in three groups, five texts, two unmasked numbers and the amount, which
    // together must match the eight headings above.
    QList<QStandardItem*> items;
    for (const char* c : {"QDH000", "BH0000", "XMMC00", "XMGG00", "XMDW00"})
      items << new QStandardItem(lines_.value(r, QLatin1String(c)).toString().trimmed());
    // A price of 12.5000 shows as "12.5" and a quantity of 3.0000 as "3", while the amount keeps
    // two decimals.
    for (const char* c : {"XMDJ00", "XMSL00"}) items << new QStandardItem(PlainText(lines_.value(r, QLatin1String(c))));
    items << new QStandardItem(Money::fromVariant(lines_.value(r, QStringLiteral("HJJE00"))).toString(2));
    total += Money::fromVariant(lines_.value(r, QStringLiteral("HJJE00")));
    linesModel_->appendRow(items);
  }
  lbDetailFooter->setText(QStringLiteral("数量: %1    合计: %2").arg(lines_.rows.size()).arg(total.toString(2)));
}

qint64 TfrmZYSF_ZYRiQingDanCir::GetPatientId(qint64 stayId) {
  // The namespace is needed: inside the class the bare name would find this member, which takes
  // one argument, and not the free function.
  return daily_bills::GetPatientId(HisDb(), stayId);
}

void TfrmZYSF_ZYRiQingDanCir::DBGridEh2DblClick() {
  // Reached from a double click, from Enter in the grid and from the menu. The print button is
  // enabled exactly when the listing has rows, so its state serves as the test here.
  if (motherInfantShown_ || !btnPrintZYRQD->isEnabled()) return;
  const int r = CurrentRow();
  if (r < 0) return;
  const size_t row = size_t(r);
  auto text = [&](const char* field) { return listing_.value(row, QLatin1String(field)).toString(); };
  LastDetailWindow = OpenBillDetailWindow({text("ZYH000"), text("XM0000"), text("QDH000"), text("RYBQMC"), text("RYCWH0")});
}

// Shared by the two menu entries. Prescriptions pass false and medical-technology documents true;
// the stay and inpatient number come from the current row.
void TfrmZYSF_ZYRiQingDanCir::openDocumentPicker(const char* className, const QString& caption, bool medicalTech) {
  const int r = CurrentRow();
  if (r < 0) return;
  OpenUnchargedDocuments({className, caption, medicalTech}, listing_.value(size_t(r), QStringLiteral("ZYID00")).toLongLong(),
                         listing_.value(size_t(r), QStringLiteral("ZYH000")).toString(), kCaption);
}

void TfrmZYSF_ZYRiQingDanCir::N3Click() {
  openDocumentPicker(kPrescriptionList.className, kPrescriptionList.caption, false);
}

void TfrmZYSF_ZYRiQingDanCir::N5Click() {
  openDocumentPicker(kMedicalTechList.className, kMedicalTechList.caption, true);
}

void TfrmZYSF_ZYRiQingDanCir::edYYJC00Change() {
  // Edits the department lookup's own options through a reference, so the next lookup uses the new
  // filter.
  TQueryOption& o = edKSMC->QueryOption;
  // All branches or no selection lifts the filter. Text and binds are cleared together, so no bind
  // is left without its placeholder.
  if (edYYJC00->currentIndex() <= 0) {
    o.FilterStr.clear();
    o.FilterBinds.clear();
    return;
  }
  o.FilterStr = QStringLiteral("BMBH00 in ") +
                codeSubquery("select BMBH00 from BM_BMBM00 where trim(YYID00) = :lvYYID00");
  // The branch value is trimmed to match the trimmed column in the subquery.
  o.FilterBinds = {{QStringLiteral(":lvYYID00"), edYYJC00->currentValue().trimmed()}};
}

void TfrmZYSF_ZYRiQingDanCir::OpenTemplateDesigner() { printing::OpenTemplateDesigner(kBillTemplate, openInEditor); }

void TfrmZYSF_ZYRiQingDanCir::keyPressEvent(QKeyEvent* e) {
  // Only Ctrl is tested for, so Ctrl+Shift+F12 opens the designer as well.
  if (e->key() == Qt::Key_F12 && e->modifiers() & Qt::ControlModifier) {
    OpenTemplateDesigner();
    return;
  }
  // Enter moves to the next field, as Tab does. In the listing grid eventFilter has already used
  // the key, so it does not arrive here.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    focusNextChild();
    return;
  }
  TfrmOperateModel::keyPressEvent(e);
}

bool TfrmZYSF_ZYRiQingDanCir::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBGridEh2 && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      DBGridEh2DblClick();
      // Returning true ends the event, so neither the grid nor keyPressEvent handles Enter a
      // second time.
      return true;
    }
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

ListedBill TfrmZYSF_ZYRiQingDanCir::ListedBillAt(int row) const { return ListedBillOf(listing_, row); }

// Gathers what a print needs to know into one value, so the fill routines do not read widgets or
// session themselves. The period is taken from the fields at the moment of the call.
QueryBillContext TfrmZYSF_ZYRiQingDanCir::PrintContext(const ListedBill& bill) const {
  QueryBillContext c;
  c.settings = SessionBillPrintSettings();
  c.viewName = ViewName;
  c.motherInfantShown = motherInfantShown_;
  // The chooser counts as shown by the same parameter test as in FormShow. With the parameter off,
  // a tick in the box has no effect.
  const bool chooser = Params().ParamQDZFBLSFYBBL.trimmed() == QLatin1String("Y");
  c.centreChosen = chooser && chk_printbyYBZX->isChecked();
  // With chooser and tick, the chosen centre is used with category "3"; in any other case the
  // centre and category of `bill` decide.
  c.ratio = ChooseRatioSource(chooser, chk_printbyYBZX->isChecked(), Com_ybzx->currentValue(), bill.centre,
                              bill.feeCategory);
  c.priceCeilings = Params().ParamSFXSXJ.trimmed() == QLatin1String("Y");
  c.reductionShown = Params().ParamZYRDSFXSJMJE.trimmed() == QLatin1String("Y");
  c.twoColumnFr3 = TwoColumnFr3;
  c.fromDate = FromDate();
  c.toDate = ToDate();
  c.fromTime = FromTime();
  c.toTime = ToTime();
  c.today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  c.todayText = Session().TodayText;
  // Comes last because it works on the filled context and may change what was set above.
  ApplyQueryWindowVariants(c);
  return c;
}

// Prints the current row's bill, or the ticked bills when the layout is a template. The actions
// below refer to local variables, so `run` must be used up before this function returns.
void TfrmZYSF_ZYRiQingDanCir::btnPrintZYRQDClick() {
  const int r = CurrentRow();
  if (r < 0) return;
  const ListedBill bill = ListedBillAt(r);
  const QueryBillContext context = PrintContext(bill);
  BillPrintRun run = BillPrinterRun(context.settings);
  // Checks the stay of the current row before any printer is switched. A template may hold bills
  // of other stays, and those are checked one by one in templatePrint.
  run.restriction = [&bill] { return GetDBZRestriction(HisDb(), bill.stayId, 0, 1); };
  run.showMessage = [](const QString& text) { ShowMessageBox(text, BoxPlain); };
  bool printed = true;
  run.output = [&](bool direct) {
    const QueryBillLayout layout = ChooseQueryBillLayout(context.settings.layoutFamily, TwoColumnFr3);
    const bool onTemplate = layout == QueryBillLayout::Template || layout == QueryBillLayout::TwoColumnTemplate;
    QStringList refusals;
    FilledBill filled = onTemplate ? TemplateBill(false, &refusals) : FillQueryBill(HisDb(), context, bill);
    for (const QString& refusal : refusals) ShowMessageBox(refusal, BoxPlain);
    // A template print that stops at its own check records no event.
    printed = filled.form != nullptr;
    OutputBill(std::move(filled), direct);
  };
  run.logEvaluation = [&] {
    if (printed && logEvaluation) logEvaluation(bill.stayId);
  };
  RunBillPrintSaying(run, kCaption);
}

// Gives nullopt only when restrictions removed every bill. Having no ticked bill to begin with
// still gives a print with an empty list, and a null `restricted` skips the check.
std::optional<TemplatePrint> TfrmZYSF_ZYRiQingDanCir::templatePrint(bool everyBill, QStringList* restricted) const {
  TemplatePrint p;
  // The listing itself is only read: its marks and rows stay as they are
  // whatever the print does.
  p.bills = everyBill ? listing_ : TickedBills(listing_);
  if (restricted && !p.bills.rows.empty()) {
    // The bills may be of many stays: each stay's restriction holds for its own.
    DropRestrictedStays(HisDb(), p.bills, restricted);
    if (p.bills.rows.empty()) return std::nullopt;
  }
  p.operatorName = Session().OperatorName;
  p.hospitalName = Session().HospitalName;
  p.motherInfantShown = motherInfantShown_;
  // Ratios by centre need both parameters: the first must be "Y" and the second anything but "1".
  p.centreRatios = Params().ParamQDZFBLSFYBBL.trimmed() == QLatin1String("Y") &&
                   Params().ParamQDDYGJBMXSFS.trimmed() != QLatin1String("1");
  p.centreChosen = chk_printbyYBZX->isVisible() && chk_printbyYBZX->isChecked();
  p.chosenCentre = Com_ybzx->currentValue();
  return p;
}

// Mode "0" takes the ticked bills, any other the whole listing. If every stay was refused, the
// empty result has no form, and the click handlers then record no event.
FilledBill TfrmZYSF_ZYRiQingDanCir::PrintTwoColumn(const QString& mode, QStringList* restricted) {
  const std::optional<TemplatePrint> p = templatePrint(mode != QLatin1String("0"), restricted);
  return p ? FillTwoColumnTemplate(HisDb(), *p) : FilledBill{};
}

// Any family other than "FYQD" comes here for the two-column template; only "FYQD" goes on to the
// choice between medical and meal or agency charges.
FilledBill TfrmZYSF_ZYRiQingDanCir::TemplateBill(bool everyBill, QStringList* restricted) {
  if (Params().ParamRQDZZ0_SETUP0.trimmed() != QLatin1String("FYQD"))
    return PrintTwoColumn(everyBill ? QStringLiteral("1") : QStringLiteral("0"), restricted);
  std::optional<TemplatePrint> found = templatePrint(everyBill, restricted);
  if (!found) return {};
  TemplatePrint& p = *found;
  p.medical = CheckBox1->isChecked();
  p.mealAgency = CheckBox2->isChecked();
  // A note belongs to one bill, so it is read for the single print only, and from the current row
  // even if other rows are ticked.
  if (!everyBill) {
    const int r = CurrentRow();
    if (r >= 0)
      p.billNote = GetBillNotes(HisDb(), listing_.value(size_t(r), QStringLiteral("ZYID00")).toLongLong(),
                                listing_.value(size_t(r), QStringLiteral("QDH000")).toString())
                       .billNote;
  }
  return FillBillTemplate(HisDb(), p);
}

AllBillsRequest TfrmZYSF_ZYRiQingDanCir::AllBillsRun() {
  // A mark selects the stay: every bill of a marked stay is printed.
  if (CB_XZBR->isChecked()) {
    // Several marked rows of one stay count once, as the condition is built from the distinct
    // stays.
    SelectedSql =
        MarkedStaysCondition(DistinctStays(listing_, [this](int r) { return RowTicked(r, QStringLiteral("XZ0000")); }));
  } else {
    // Emptied so that a selection from an earlier print does not narrow this one.
    SelectedSql = {};
  }
  AllBillsRequest r;
  // One context serves the whole run. Unless a centre was chosen, its ratio source is that of the
  // current row's bill.
  r.context = PrintContext(ListedBillAt(CurrentRow()));
  r.where = WhereSql;
  r.selection = SelectedSql;
  r.patientCategory = EXP_BRLB->currentIndex() >= 0 ? EXP_BRLB->currentValue() : QStringLiteral("-1");
  r.motherInfant = ECBMY->currentIndex();
  r.order = Params().ParamRQDBRPXFS;
  // Only "N" turns the mark off; an empty parameter leaves it on.
  r.pageEndMark = Params().ParamSFXSYJSBZ.trimmed() != QLatin1String("N");
  return r;
}

// Prints the whole listing by template, or lets FillAllBills read the bills from the stored
// condition. Stays that may not be printed are dropped one by one, so a single refusal does not
// stop the rest.
void TfrmZYSF_ZYRiQingDanCir::btnAllClick() {
  if (listing_.rows.empty()) return;
  const AllBillsRequest request = AllBillsRun();
  // The evaluation event takes one stay, so a run over many bills is recorded under the current
  // row's stay.
  const qint64 currentStay = ListedBillAt(CurrentRow()).stayId;
  BillPrintRun run = BillPrinterRun(request.context.settings);
  // Stays false until a form has been filled, so a run that ends earlier records no event.
  bool printed = false;
  run.output = [&](bool direct) {
    if (ChooseAllBillsLayout(request.context.settings.layoutFamily, TwoColumnFr3) == AllBillsLayout::Template) {
      QStringList refusals;
      FilledBill filled = TemplateBill(true, &refusals);
      for (const QString& refusal : refusals) ShowMessageBox(refusal, BoxPlain);
      printed = filled.form != nullptr;
      OutputBill(std::move(filled), direct);
      return;
    }
    AllBills all = FillAllBills(HisDb(), request);
    // The stays that may not be printed are left out, each one said.
    for (const QString& refusal : all.restricted) ShowMessageBox(refusal, BoxPlain);
    // As in the template branch, the form is tested before the bill is moved away.
    printed = all.bill.form != nullptr;
    OutputBill(std::move(all.bill), direct);
  };
  run.logEvaluation = [&] {
    if (printed && logEvaluation) logEvaluation(currentStay);
  };
  RunBillPrintSaying(run, kCaption);
}

void TfrmZYSF_ZYRiQingDanCir::BtnExitClick() {
  // The results are emptied before closing; the window is then deleted through the attribute set
  // in the constructor.
  listing_ = {};
  lines_ = {};
  close();
}

}  // namespace his::daily_bills
