/*
 * Runs the window that lists daily bills and prints them singly, per patient or summed. A query
 * goes from the search fields through RowFilter into listing_, which fills the grid and enables
 * the print buttons; the handlers then work on the current row or on the whole listing. Those that
 * print bills or summaries call restricted() first, which also guarantees that a row exists.
 * Summaries pass through MakeSummaryDialog, which copies the window's state into the dialog's
 * request before ShowSummaryDialog runs it. SourceView, RowFilter, listing_ and the chosen centre
 * are shared between these steps.
 */
#include "daily_bills/summary_window_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QCursor>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "core/base/app_paths.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/machine_window.h"
#include "core/session/session_state.h"
#include "daily_bills/bill_data_service.h"
#include "daily_bills/bill_detail_form.h"
#include "daily_bills/bill_window_widgets.h"
#include "daily_bills/every_stay_summary.h"
#include "daily_bills/bill_layout_fill.h"
#include "daily_bills/bill_print_frame.h"
#include "daily_bills/bill_text_service.h"
#include "daily_bills/query_bill_print.h"
#include "daily_bills/summary_bill_form.h"
#include "printing/layout.h"
#include "printing/layout_form.h"
#include "printing/print_grid_form.h"
#include "printing/query_data_set.h"

namespace his::daily_bills {

namespace {

const QString kCaption = QStringLiteral("住院日清单汇总");
const QString kNoRows = QStringLiteral("系统查找不到满足条件的记录!");

const char* kListColumns[] = {"QDH000", "ZYH000", "MRN000", "XM0000", "XB0000",
                              "CSRQ00", "RYBQMC", "RZKSMC", "RYCWH0", "HJJE00"};

// ZY_RQDBRPXFS for the every-patient bills: by department or by ward as
// the listing; by bed only on the two-column family; every other value, the
// bed register's order included, by ward, list number and inpatient number.
QString EveryPatientOrder(const QString& family, const QString& value) {
  const QString v = value.trimmed();
  if (v == QLatin1String("1") || v == QLatin1String("2") || (v == QLatin1String("3") && family == QLatin1String("Y")))
    return v;
  return QStringLiteral("9");
}

}  // namespace

TfrmZYSF_PrintZYHuiZongRQD::TfrmZYSF_PrintZYHuiZongRQD(QWidget* parent) : StaySearchWindow(parent) {
  setObjectName(QStringLiteral("frmZYSF_PrintZYHuiZongRQD"));
  setWindowTitle(kCaption);
  setAttribute(Qt::WA_DeleteOnClose);
  // These function members are the window's links to the desktop: the modal dialog, the grid
  // printing, the evaluation log and the popup menu are called through them and can be replaced.
  // showSummaryDialog, printGrid, logEvaluation and popupMenu are tested for empty before use, so
  // clearing one skips that step.
  openInEditor = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
  showSummaryDialog = [](TfrmZYSF_SelectHZZYRQDNo* d) { d->exec(); };
  printGrid = [](QTableView* grid, const QString& title, const QString& subtitle, const QString& footer) {
    printing::PrintGrid(grid, title, subtitle, footer, {}, {}, {});
  };
  logEvaluation = LogBillPrintEvaluation;

  auto* main = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("查询住院日清单信息(&S)"), this);
  auto* g = new QGridLayout(box);
  MakeSearchFields(box, true);
  SearchFromToday();
  CbB_ZYQK = new QComboBox(box);
  CbB_ZYQK->setObjectName(QStringLiteral("CbB_ZYQK"));
  PlaceSearchFields(g, 0,
                    {{QStringLiteral("住院号"), edZYH},
                     {QStringLiteral("姓名"), edXM},
                     {QStringLiteral("病区"), edBQMC},
                     {QStringLiteral("床号"), edCWH},
                     {QStringLiteral("科室"), edKSMC},
                     {QStringLiteral("操作员"), edCZYXM},
                     {QStringLiteral("费用日期"), edFromCZRQ},
                     {QStringLiteral("至"), edEndCZRQ},
                     {QStringLiteral("在院情况"), CbB_ZYQK}});
  main->addWidget(box);

  auto* options = new QHBoxLayout;
  ExbFPXM = new TExpandComboBox(this);
  ExbFPXM->setObjectName(QStringLiteral("ExbFPXM"));
  lbYBZX = new QLabel(QStringLiteral("医保中心"), this);
  Com_ybzx = new TExpandComboBox(this);
  Com_ybzx->setObjectName(QStringLiteral("Com_ybzx"));
  Com_ybzx->setToolTip(QStringLiteral("显示自付比的医保中心"));
  chk_printbyYBZX = NamedCheck(this, QStringLiteral("按选定医保中心打印"), "chk_printbyYBZX");
  lbMY = new QLabel(QStringLiteral("母婴"), this);
  ECBMY = new QComboBox(this);
  ECBMY->setObjectName(QStringLiteral("ECBMY"));
  ECBMY->addItems({QStringLiteral("全部"), QStringLiteral("母亲"), QStringLiteral("婴儿")});
  CheckBox1 = NamedCheck(this, QStringLiteral("打印医疗清单"), "CheckBox1");
  CheckBox2 = NamedCheck(this, QStringLiteral("打印伙食/代办费"), "CheckBox2");
  CheckBox1->setChecked(true);
  CheckBox2->setChecked(true);
  CB_WJSFY = NamedCheck(this, QStringLiteral("未结算费用"), "CB_WJSFY");
  options->addWidget(new QLabel(QStringLiteral("发票项目"), this));
  for (QWidget* w : std::initializer_list<QWidget*>{ExbFPXM, lbYBZX, Com_ybzx, chk_printbyYBZX, lbMY, ECBMY, CheckBox1,
                                                     CheckBox2, CB_WJSFY})
    options->addWidget(w);
  options->addStretch();
  main->addLayout(options);

  auto* buttons = new QGridLayout;
  BtnQuery = NamedButton(this, QStringLiteral("查询(&U)"), "BtnQuery");
  BtnPrintOneZYRQD = NamedButton(this, QStringLiteral("打印单张日清单(&P)"), "BtnPrintOneZYRQD");
  btnPrintBRHZRQD = NamedButton(this, QStringLiteral("打印各病人日清单(&V)"), "btnPrintBRHZRQD");
  btnPrintZYRQD = NamedButton(this, QStringLiteral("打印汇总单(&M)"), "btnPrintZYRQD");
  btnPrintZYRQD_New = NamedButton(this, QStringLiteral("打印汇总单新(双列)"), "btnPrintZYRQD_New");
  btnPrintZYRQD_ALL = NamedButton(this, QStringLiteral("打印各病人汇总单(&A)"), "btnPrintZYRQD_ALL");
  btnPrintZYRQD_DOUBLE = NamedButton(this, QStringLiteral("打印各病人汇总单新(双列)"), "btnPrintZYRQD_DOUBLE");
  btnPrintPart = NamedButton(this, QStringLiteral("打印单项单(&N)"), "btnPrintPart");
  BtnTsPrint = NamedButton(this, QStringLiteral("特殊打印(&T)"), "BtnTsPrint");
  BtnExit = NamedButton(this, QStringLiteral("退出(&X)"), "BtnExit");
  int i = 0;
  for (QPushButton* b : {BtnQuery, BtnPrintOneZYRQD, btnPrintBRHZRQD, btnPrintZYRQD, btnPrintZYRQD_New,
                         btnPrintZYRQD_ALL, btnPrintZYRQD_DOUBLE, btnPrintPart, BtnTsPrint, BtnExit}) {
    // Five buttons to a row: the eighth, i = 7, lands in row 1, column 2.
    buttons->addWidget(b, i / 5, i % 5);
    ++i;
  }
  main->addLayout(buttons);
  connect(btnPrintZYRQD_ALL, &QPushButton::clicked, this, [this] { btnPrintZYRQD_ALLClick(); });
  connect(btnPrintZYRQD_DOUBLE, &QPushButton::clicked, this, [this] { btnPrintZYRQD_DOUBLEClick(); });
  connect(btnPrintBRHZRQD, &QPushButton::clicked, this, [this] { btnPrintBRHZRQDClick(); });
  FPItemMenu = new QMenu(this);
  popupMenu = [](QMenu* m) { return m->exec(QCursor::pos()); };
  connect(btnPrintPart, &QPushButton::clicked, this, [this] { btnPrintPartClick(); });

  listModel_ = new QStandardItemModel(this);
  DBRH_HZQD = new QTableView(this);
  DBRH_HZQD->setObjectName(QStringLiteral("DBRH_HZQD"));
  DBRH_HZQD->setModel(listModel_);
  DBRH_HZQD->setToolTip(QStringLiteral("蓝色记录代表病人有未更正的费用"));
  DBRH_HZQD->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBRH_HZQD->setEditTriggers(QAbstractItemView::NoEditTriggers);
  itemsModel_ = new QStandardItemModel(this);
  DBGridEh1 = new QTableView(this);
  DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
  DBGridEh1->setModel(itemsModel_);
  DBGridEh1->hide();
  main->addWidget(DBRH_HZQD, 1);
  main->addWidget(DBGridEh1);
  // The wheel moves the current row of this window's grids.
  for (QTableView* grid : {DBRH_HZQD, DBGridEh1}) grid->viewport()->installEventFilter(this);

  connect(BtnQuery, &QPushButton::clicked, this, [this] { BtnQueryClick(); });
  connect(BtnPrintOneZYRQD, &QPushButton::clicked, this, [this] { BtnPrintOneZYRQDClick(); });
  connect(btnPrintZYRQD, &QPushButton::clicked, this, [this] { btnPrintZYRQDClick(); });
  connect(btnPrintZYRQD_New, &QPushButton::clicked, this, [this] { btnPrintZYRQD_NewClick(); });
  connect(BtnTsPrint, &QPushButton::clicked, this, [this] { BtnTsPrintClick(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
  connect(CB_WJSFY, &QCheckBox::clicked, this, [this] { CB_WJSFYClick(); });
  // textEdited fires for typing only, not for setText, so a number typed by the user reopens the
  // look-up of its period. Return emits both returnPressed and editingFinished and so reaches
  // FillDatesFromStay twice; DatesFromStay makes the second call do nothing once a stay was found.
  connect(edZYH, &QLineEdit::textEdited, this, [this] { DatesFromStay = false; });
  connect(edZYH, &QLineEdit::editingFinished, this, [this] { FillDatesFromStay(); });
  connect(edZYH, &QLineEdit::returnPressed, this, [this] { BtnQueryClick(); });
  // With listing_ still empty this sets the column headings and disables the print buttons. It
  // must follow the creation of the buttons and the grid, which it uses.
  fillList();
  // The opener sets its inputs right after creating the window: the
  // start-up has run by then.
  FormShow();
}

// Puts the fields to their starting values and works out what the parameters make visible. It runs
// at the end of the constructor, so values an opener sets afterwards are kept; a later call would
// overwrite the dates, the stay situation and the mother and infant choice.
void TfrmZYSF_PrintZYHuiZongRQD::FormShow() {
  DatesFromStay = false;
  // One site reads its bills from the day its billing began.
  const bool fromBillingStart =
      BalanceVariantApplies(Session().SiteId, {}, StoreParam(QStringLiteral("ZY_RQDHZQSRQYYID"), QString()), {});
  edFromCZRQ->setDate(fromBillingStart ? QDate(2010, 11, 20) : QDate::currentDate());
  edEndCZRQ->setDate(QDate::currentDate());
  CbB_ZYQK->clear();
  CbB_ZYQK->addItems({QStringLiteral("所有病人"), QStringLiteral("在院病人"), QStringLiteral("出院病人")});
  CbB_ZYQK->setCurrentIndex(0);
  try {
    FillComboFromTable(ExbFPXM, QStringLiteral("BM_FPXM00"),
                       QStringLiteral("NVL(SYBZ00, :lvInUse) <> :lvRetired order by BH0000"), QStringLiteral("XMMC00"),
                       QStringLiteral("BH0000"), -1, false,
                       {{QStringLiteral(":lvInUse"), QStringLiteral("0")}, {QStringLiteral(":lvRetired"), QStringLiteral("1")}});
    FillComboFromTable(Com_ybzx, QStringLiteral("IC_YBBRLB"), QStringLiteral("FBBH00 = :lvFBBH00 order by PXH000"),
                       QStringLiteral("YBMC00"), QStringLiteral("YBZXLB"), 0, false, {{QStringLiteral(":lvFBBH00"), 3}});
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取选择项失败"), e.text());
  }
  // The blank first entry stands for every invoice item: later code filters only when the index is
  // above 0. The code "00" is prepended together with it, because Values runs parallel to the
  // entries and the codes would otherwise be off by one.
  ExbFPXM->insertItem(0, QStringLiteral("       "));
  ExbFPXM->Values.prepend(QStringLiteral("00"));
  ExbFPXM->setCurrentIndex(0);
  const bool centre = Params().ParamQDZFBLSFYBBL.trimmed() == QLatin1String("Y");
  // The visibility matters beyond the display: chooseCentre and printContext take the centre
  // choice into account only while Com_ybzx is visible.
  for (QWidget* w : std::initializer_list<QWidget*>{lbYBZX, Com_ybzx, chk_printbyYBZX}) w->setVisible(centre);
  ECBMY->setCurrentIndex(0);
  motherInfantShown_ = MotherInfantApart(StoreParam(QStringLiteral("ZY_ZYRQDCXSFMYFKCX"), QStringLiteral("N")));
  lbMY->setVisible(motherInfantShown_);
  ECBMY->setVisible(motherInfantShown_);
  SourceView = BillListView(motherInfantShown_ ? BillListKind::MotherInfantApart : BillListKind::Ordinary);
  edZYH->setFocus();
}

QString TfrmZYSF_PrintZYHuiZongRQD::GetUnbilledSuffix() const { return daily_bills::GetUnbilledSuffix(CB_WJSFY->isChecked()); }

// Moves the two dates to the period of the latest stay of the typed inpatient number, once per
// typed number. An empty number, an unknown one or a database error leaves the dates alone; in the
// latter two cases DatesFromStay stays false and the next call looks again.
void TfrmZYSF_PrintZYHuiZongRQD::FillDatesFromStay() {
  if (DatesFromStay || edZYH->text().trimmed().isEmpty()) return;
  try {
    if (const auto p = StayPeriod(HisDb(), edZYH->text())) {
      DatesFromStay = true;
      edFromCZRQ->setDate(p->from);
      edEndCZRQ->setDate(p->to);
    }
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取住院信息失败"), e.text());
  }
}

void TfrmZYSF_PrintZYHuiZongRQD::BtnQueryClick() {
  FillDatesFromStay();
  RunQuery();
}

// Stores the filter in RowFilter, where EveryPatientRun and MakeSummaryDialog pick it up again.
// They therefore work with the conditions of the last query, whatever has been typed into the
// search fields since.
void TfrmZYSF_PrintZYHuiZongRQD::BuildWhereClause() {
  SummaryQueryInput in{ReadSearch(kCaption)};
  in.stayState = CbB_ZYQK->currentIndex();
  RowFilter = BuildSummaryWhere(in);
}

void TfrmZYSF_PrintZYHuiZongRQD::RunQuery() {
  BuildWhereClause();
  UncorrectedStayIds.clear();
  if (CB_WJSFY->isChecked()) SourceView = BillListView(BillListKind::Unsettled);
  SummaryListing l;
  l.viewName = SourceView;
  l.motherInfantShown = motherInfantShown_;
  l.motherInfant = ECBMY->currentIndex();
  l.unbilled = CB_WJSFY->isChecked();
  l.order = Params().ParamRQDBRPXFS;
  const BillListingSql s = BuildSummaryListingSql(l, RowFilter);
  // Emptied before the read, so a failed query shows an empty list and not the rows of the
  // previous one. When only the second read fails, the rows stay and none is marked blue.
  listing_ = {};
  try {
    listing_ = printing::QueryDataSet(HisDb(), s.sql, s.binds);
    UncorrectedStayIds = UncorrectedStays(HisDb(), DistinctStays(listing_));
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("查询日清单失败"), e.text());
  }
  fillList();
  if (listing_.rows.empty()) {
    ShowCaptionedBox(QStringLiteral("系统提示"), kNoRows, BoxPlain);
    edZYH->setFocus();
  }
}

// The row number of the grid is also the index into listing_, since fillList appends the rows in
// that order; a row outside the listing is not blue.
bool TfrmZYSF_PrintZYHuiZongRQD::RowIsBlue(int row) const {
  if (row < 0 || size_t(row) >= listing_.rows.size()) return false;
  const qint64 stay = listing_.value(size_t(row), QStringLiteral("ZYID00")).toLongLong();
  return std::find(UncorrectedStayIds.begin(), UncorrectedStayIds.end(), stay) != UncorrectedStayIds.end();
}

void TfrmZYSF_PrintZYHuiZongRQD::fillList() {
  listModel_->clear();
  listModel_->setHorizontalHeaderLabels(
      {"清单号", "住院号", "病案号", "姓名", "性别", "出生日期", "病区名称", "科室名称", "床号", "合计金额"});
  for (size_t r = 0; r < listing_.rows.size(); ++r) {
    QList<QStandardItem*> items;
    const bool blue = RowIsBlue(int(r));
    for (const char* c : kListColumns) {
      const QVariant v = listing_.value(r, QLatin1String(c));
      auto* item = new QStandardItem(QLatin1String(c) == QLatin1String("HJJE00") ? Money::fromVariant(v).toString(2)
                                                                                : v.toString().trimmed());
      if (blue) item->setForeground(QBrush(Qt::blue));
      items << item;
    }
    listModel_->appendRow(items);
  }
  if (!listing_.rows.empty()) DBRH_HZQD->selectRow(0);
  srcGetHZZYRQDDataChange();
}

void TfrmZYSF_PrintZYHuiZongRQD::srcGetHZZYRQDDataChange() {
  const bool rows = !listing_.rows.empty();
  for (QPushButton* b : {BtnPrintOneZYRQD, btnPrintBRHZRQD, btnPrintZYRQD, btnPrintZYRQD_New, btnPrintZYRQD_ALL,
                         btnPrintZYRQD_DOUBLE, btnPrintPart, BtnTsPrint})
    b->setEnabled(rows);
}

// Sets SourceView both ways and queries at once. RunQuery only switches to the unsettled view and
// does not switch back, so clearing the box relies on this method to restore the ordinary or the
// mother and infant view. It hangs on the clicked signal, which a setChecked in code does not
// emit.
void TfrmZYSF_PrintZYHuiZongRQD::CB_WJSFYClick() {
  SourceView = CB_WJSFY->isChecked()
                   ? BillListView(BillListKind::Unsettled)
                   : BillListView(motherInfantShown_ ? BillListKind::MotherInfantApart : BillListKind::Ordinary);
  BtnQueryClick();
}

// Gives -1 only for an empty listing; without a valid selection it falls back to the first row.
// Several callers cast the result to size_t, so -1 has to be ruled out before.
int TfrmZYSF_PrintZYHuiZongRQD::CurrentRow() const {
  if (listing_.rows.empty()) return -1;
  const int r = DBRH_HZQD->currentIndex().row();
  return r >= 0 && size_t(r) < listing_.rows.size() ? r : 0;
}

// Tells whether printing has to stop, and shows the reason. It returns true for an empty listing,
// for a refusal text and also when the check itself fails, so a database error blocks the print.
// Only an empty text from GetDBZRestriction lets the caller go on, and then CurrentRow is at least
// 0.
bool TfrmZYSF_PrintZYHuiZongRQD::restricted() {
  const int r = CurrentRow();
  if (r < 0) return true;
  try {
    const QString text =
        GetDBZRestriction(HisDb(), listing_.value(size_t(r), QStringLiteral("ZYID00")).toLongLong(), 0, 1);
    if (text.isEmpty()) return false;
    ShowMessageBox(text, BoxPlain);
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取限制信息失败"), e.text());
  }
  return true;
}

// Sets the centre and fee category that MakeSummaryDialog and PrintSpecialItemList use. With the
// box visible and ticked the combo's centre counts, together with category "3", the one whose
// centres FormShow loads; otherwise both come from the current row. With no rows the former values
// remain.
void TfrmZYSF_PrintZYHuiZongRQD::chooseCentre() {
  const int r = CurrentRow();
  if (Com_ybzx->isVisible() && chk_printbyYBZX->isChecked()) {
    PrintYBZXLB = Com_ybzx->currentValue();
    PrintFBBH00 = QStringLiteral("3");
  } else if (r >= 0) {
    PrintYBZXLB = listing_.value(size_t(r), QStringLiteral("YBZXLB")).toString().trimmed();
    PrintFBBH00 = PlainText(listing_.value(size_t(r), QStringLiteral("FBBH00")));
  }
}

ListedBill TfrmZYSF_PrintZYHuiZongRQD::currentBill() const { return ListedBillOf(listing_, CurrentRow()); }

QueryBillContext TfrmZYSF_PrintZYHuiZongRQD::printContext(const ListedBill& b) const {
  QueryBillContext c;
  c.settings = SessionBillPrintSettings();
  // This window prints the per-charge-time, template and ratio-less families
  // as the coded layout, ratio column included.
  c.billDaySpans = c.settings.layoutFamily == QLatin1String("BVNRK");
  for (const char* family : {"BVNRK", "FYQD", "YNNOZFBL"})
    if (c.settings.layoutFamily == QLatin1String(family)) c.settings.layoutFamily = QStringLiteral("YN");
  // The narrow family has no layout of its own here: it prints as the plain one.
  if (c.settings.layoutFamily == QLatin1String("NYN")) c.settings.layoutFamily = QStringLiteral("N");
  c.viewName = SourceView;
  c.motherInfantShown = motherInfantShown_;
  const bool chooser = Com_ybzx->isVisible();
  c.centreChosen = chooser && chk_printbyYBZX->isChecked();
  c.ratio = ChooseRatioSource(chooser, chk_printbyYBZX->isChecked(), Com_ybzx->currentValue(), b.centre, b.feeCategory);
  c.reductionShown = Params().ParamZYRDSFXSJMJE.trimmed() == QLatin1String("Y");
  c.unsettledOnly = CB_WJSFY->isChecked();
  c.printMedical = CheckBox1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  c.printMealAgency = CheckBox2->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  c.titleSuffix = GetUnbilledSuffix();
  c.plainBillTitle = Session().HospitalName + QStringLiteral("住院费用清单") + c.titleSuffix;
  c.linesPerItem = true;
  c.fromDate = edFromCZRQ->date().toString(QStringLiteral("yyyyMMdd"));
  // The end day is passed as it stands and closed by the time 23:59:59 below; MakeSummaryDialog by
  // contrast hands over the following day as an exclusive end.
  c.toDate = edEndCZRQ->date().toString(QStringLiteral("yyyyMMdd"));
  c.fromTime = QStringLiteral("00:00:00");
  c.toTime = QStringLiteral("23:59:59");
  c.today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  c.todayText = Session().TodayText;
  c.priceNotice = SessionPriceNotice();
  c.wrapLongTexts = Params().ParamQDDYSFGJNRCDZDHH.trimmed() == QLatin1String("Y");
  return c;
}

void TfrmZYSF_PrintZYHuiZongRQD::BtnPrintOneZYRQDClick() {
  if (restricted()) return;
  const ListedBill b = currentBill();
  const QueryBillContext c = printContext(b);
  BillPrintRun run = BillPrinterRun(c.settings);
  // The lambda holds c and b by reference, so the run has to finish before this method returns.
  // The bill is read from the database only when the run calls for output.
  run.output = [&](bool direct) { OutputBill(FillQueryBill(HisDb(), c, b), direct); };
  RunBillPrintSaying(run, kCaption);
}

FilledBill TfrmZYSF_PrintZYHuiZongRQD::OneBill() {
  const ListedBill b = currentBill();
  return FillQueryBill(HisDb(), printContext(b), b);
}

AllBillsRequest TfrmZYSF_PrintZYHuiZongRQD::EveryPatientRun() {
  AllBillsRequest r;
  r.context = printContext(currentBill());
  r.where = RowFilter;
  // RowFilter lacks this condition, because BuildSummaryListingSql adds it to the listing
  // statement alone. r.where is a copy, so the stored filter stays unchanged.
  if (CB_WJSFY->isChecked()) r.where.sql += QStringLiteral(" and A.JZDH00 = 0");
  r.motherInfant = ECBMY->currentIndex();
  r.order = EveryPatientOrder(r.context.settings.layoutFamily, Params().ParamRQDBRPXFS);
  // Any value but "N", an empty one included, switches the mark on.
  r.pageEndMark = Params().ParamSFXSYJSBZ.trimmed() != QLatin1String("N");
  r.everyPatient = true;
  return r;
}

FilledBill TfrmZYSF_PrintZYHuiZongRQD::EveryStaySummaryBill(bool twoColumn) {
  EveryStaySummary r;
  r.stays = DistinctStays(listing_);
  r.viewName = CB_WJSFY->isChecked() ? BillListView(BillListKind::Unsettled) : SourceView;
  r.motherInfantShown = motherInfantShown_;
  r.motherInfant = ECBMY->currentIndex();
  r.fromDate = edFromCZRQ->date().toString(QStringLiteral("yyyyMMdd"));
  r.toDate = edEndCZRQ->date().toString(QStringLiteral("yyyyMMdd"));
  r.unsettledOnly = CB_WJSFY->isChecked();
  r.printMedical = CheckBox1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  r.printMealAgency = CheckBox2->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  r.centreChosen = Com_ybzx->isVisible() && chk_printbyYBZX->isChecked();
  r.centre = Com_ybzx->currentValue();
  r.order = Params().ParamRQDBRPXFS;
  r.operatorName = Session().OperatorName;
  r.hospitalName = Session().HospitalName;
  r.titleSuffix = GetUnbilledSuffix();
  return FillEveryStaySummary(HisDb(), r, twoColumn);
}

void TfrmZYSF_PrintZYHuiZongRQD::btnPrintZYRQD_ALLClick() { printEveryStaySummary(false); }

void TfrmZYSF_PrintZYHuiZongRQD::btnPrintZYRQD_DOUBLEClick() { printEveryStaySummary(true); }

void TfrmZYSF_PrintZYHuiZongRQD::printEveryStaySummary(bool twoColumn) {
  if (restricted()) return;
  try {
    OutputBill(EveryStaySummaryBill(twoColumn), false);
  } catch (const printing::LayoutError& e) {
    printing::ShowLayoutError(e);
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("打印汇总清单失败"), e.text());
  }
}

void TfrmZYSF_PrintZYHuiZongRQD::btnPrintBRHZRQDClick() {
  if (restricted()) return;
  const AllBillsRequest r = EveryPatientRun();
  BillPrintRun run = BillPrinterRun(r.context.settings);
  // The refusals are shown before the output, and the remaining bills are then moved out of `all`,
  // which is not used afterwards. r is captured by reference and has to live until the run ends.
  run.output = [&](bool direct) {
    AllBills all = FillAllBills(HisDb(), r);
    // The stays that may not be printed are left out, each one said.
    for (const QString& refusal : all.restricted) ShowMessageBox(refusal, BoxPlain);
    OutputBill(std::move(all.bill), direct);
  };
  RunBillPrintSaying(run, kCaption);
}

// Builds the dialog and copies the window's state into it; nothing is shown yet. The listing must
// have a row, because CurrentRow is cast to an index without a check; the callers pass
// restricted() first. The caller hands the result to ShowSummaryDialog, which sees to its
// deletion. twoColumn selects print mode "1" and leaves the medical and meal settings at their
// defaults.
TfrmZYSF_SelectHZZYRQDNo* TfrmZYSF_PrintZYHuiZongRQD::MakeSummaryDialog(bool twoColumn) {
  chooseCentre();
  const size_t r = size_t(CurrentRow());
  auto* d = new TfrmZYSF_SelectHZZYRQDNo(this);
  d->SetTitleSuffix(GetUnbilledSuffix());
  d->SetWJSOnly(CB_WJSFY->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
  if (!twoColumn) d->SetByYBZX(chk_printbyYBZX->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
  if (twoColumn) d->SetPrintMode(QStringLiteral("1"));
  // The stay's bills of the list's conditions, this person's only while
  // mother and infant are apart.
  const QString inpatient = listing_.value(r, QStringLiteral("ZYH000")).toString().trimmed();
  const QString person = listing_.value(r, QStringLiteral("YEXM00")).toString().trimmed();
  std::vector<OfferedBill> offered;
  try {
    SummaryListing l;
    l.viewName = CB_WJSFY->isChecked() ? BillListView(BillListKind::Unsettled) : SourceView;
    l.motherInfantShown = motherInfantShown_;
    l.motherInfant = ECBMY->currentIndex();
    l.order = QStringLiteral("9");
    const BillListingSql s = BuildSummaryListingSql(l, RowFilter);
    const printing::DataSet bills = printing::QueryDataSet(HisDb(), s.sql, s.binds);
    for (size_t i = 0; i < bills.rows.size(); ++i) {
      // The stored filter need not name an inpatient number, so the statement can return other
      // patients' bills; they are dropped here by comparing the trimmed numbers.
      if (bills.value(i, QStringLiteral("ZYH000")).toString().trimmed() != inpatient) continue;
      if (motherInfantShown_ && bills.value(i, QStringLiteral("YEXM00")).toString().trimmed() != person) continue;
      offered.push_back({bills.value(i, QStringLiteral("QDH000")).toString().trimmed(), inpatient});
    }
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取清单号失败"), e.text());
  }
  d->SetOfferedBills(offered);
  SummaryRequest& q = d->request;
  q.stayId = listing_.value(r, QStringLiteral("ZYID00")).toLongLong();
  q.unsettledOnly = CB_WJSFY->isChecked();
  q.titleSuffix = GetUnbilledSuffix();
  q.dateFrom = edFromCZRQ->date().toString(QStringLiteral("yyyyMMdd"));
  // SummaryRequest takes its end as exclusive: a period ending on 2026-03-31 is passed as
  // 20260401.
  q.dateTo = edEndCZRQ->date().addDays(1).toString(QStringLiteral("yyyyMMdd"));
  q.invoiceItemName = ExbFPXM->currentIndex() > 0 ? ExbFPXM->currentText().trimmed() : QString();
  // btnPrintPartClick sets this to 2 for the length of its own run. The code and name below keep
  // the last chosen item and matter only in that mode.
  q.singleItemMode = SummaryPrintMode;
  q.singleItemCode = SelFPItemCode;
  q.singleItemName = SelFPItemName;
  if (!twoColumn) {
    q.printMedical = CheckBox1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    q.printMealAgency = CheckBox2->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  }
  q.centre = PrintYBZXLB;
  q.feeCategory = PrintFBBH00;
  q.byInsuranceCentre = Com_ybzx->isVisible() && chk_printbyYBZX->isChecked();
  if (motherInfantShown_) q.person = listing_.value(r, QStringLiteral("YEXM00")).toString();
  return d;
}

// Takes over d: the caller must not use it afterwards. With an empty showSummaryDialog nothing is
// shown and the dialog is just freed.
void TfrmZYSF_PrintZYHuiZongRQD::ShowSummaryDialog(TfrmZYSF_SelectHZZYRQDNo* d) {
  // The dialog frees itself when it closes (its modal run deletes it), so
  // only one still alive is left to be freed here.
  QPointer<TfrmZYSF_SelectHZZYRQDNo> alive(d);
  if (showSummaryDialog) showSummaryDialog(d);
  if (alive) alive->deleteLater();
}

void TfrmZYSF_PrintZYHuiZongRQD::btnPrintZYRQDClick() {
  if (restricted()) return;
  chooseCentre();
  // Three cases: "Y" asks the cashier, "N" goes straight to the bill dialog, and any other value,
  // an empty one included, prints the special list without asking.
  const QString mode = Params().ParamQDHZSHTSDY.trimmed();
  bool special = false;
  if (mode == QLatin1String("Y"))
    special = AskYesNo(QStringLiteral("特殊清单打印(Y)，还是正常清单打印(N)"), QStringLiteral("清单打印提示"));
  else if (mode != QLatin1String("N"))
    special = true;
  if (special) {
    PrintSpecialItemList();
  } else {
    ShowSummaryDialog(MakeSummaryDialog(false));
  }
  // Runs after either way of printing and does not depend on whether something was printed. The
  // current row is still valid, as restricted() ruled out an empty listing at the start.
  if (logEvaluation)
    logEvaluation(QStringLiteral("住院汇总清单打印"), listing_.value(size_t(CurrentRow()), QStringLiteral("ZYID00")).toLongLong());
}

// Prints the summary of a single invoice item. The order matters: mode 2 is set first, the menu
// returns the choice, FPItemMenuClick goes on through btnPrintZYRQDClick to MakeSummaryDialog,
// which copies the mode into the request, and only then is it reset to 1. A failed read leaves the
// list empty, so no menu opens.
void TfrmZYSF_PrintZYHuiZongRQD::btnPrintPartClick() {
  if (restricted()) return;
  SummaryPrintMode = 2;
  FPItemList.clear();
  FPItemMenu->clear();
  try {
    FPItemList = InvoiceItemList(HisDb());
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取发票项目失败"), e.text());
  }
  for (const clsFPItem& item : FPItemList) FPItemMenu->addAction(item.xmmc00);
  QAction* chosen = FPItemList.empty() || !popupMenu ? nullptr : popupMenu(FPItemMenu);
  if (chosen) FPItemMenuClick(chosen->text());
  // Chosen or dismissed, the next summary is an ordinary one again.
  SummaryPrintMode = 1;
}

// Finds the entry by its caption, which is the trimmed name the menu was filled with. With two
// items of the same name the first is taken, that is the one whose code sorts lower.
void TfrmZYSF_PrintZYHuiZongRQD::FPItemMenuClick(const QString& caption) {
  for (const clsFPItem& item : FPItemList) {
    if (item.xmmc00 != caption) continue;
    SelFPItemId = item.fpxmid;
    SelFPItemName = item.xmmc00;
    SelFPItemCode = item.bh0000;
    btnPrintZYRQDClick();
    return;
  }
}

void TfrmZYSF_PrintZYHuiZongRQD::btnPrintZYRQD_NewClick() {
  if (restricted()) return;
  ShowSummaryDialog(MakeSummaryDialog(true));
}

// Sums the stay's charges per item over the period, puts them into the hidden grid DBGridEh1 and
// prints that grid. The patient comes from the current row and the period from the date fields, so
// the listing must not be empty. Name, specification, unit, price and both ratios are part of the
// grouping: an item whose price changed from 5.00 to 6.00 appears as two lines.
void TfrmZYSF_PrintZYHuiZongRQD::PrintSpecialItemList() {
  chooseCentre();
  const size_t r = size_t(CurrentRow());
  // The bill days of the period: the lines' day, not their time of day.
  QString sql = QStringLiteral(
      "select A.GJBM00, A.XMMC00, A.XMGG00, A.XMDW00, A.XMDJ00, sum(A.XMSL00) as XMSL00, sum(A.HJJE00) as HJJE00, "
      "A.ZFBL00, B.YBZFBL from VW_ZY_RQDMX1 A join VW_ZY_BRZFBL B on A.SFXMID = B.SFXMID and A.SFYP00 = B.YPBZ00 "
      "where B.FBBH00 = :lvFBBH00 and B.YBZXLB = :lvYBZXLB and A.ZYID00 = :lvZYID00 and A.QDH000 >= :lvCZRQ00 "
      "and A.QDH000 < :lvCZRQ01");
  // The day bounds are compared with the list number as text, which relies on a list number
  // starting with its day as yyyyMMdd. With an end of 2026-03-31 the upper bound is 20260401, so
  // the numbers of the 31st lie below it.
  Binds binds{{QStringLiteral(":lvFBBH00"), PrintFBBH00.toInt()},
              {QStringLiteral(":lvYBZXLB"), PrintYBZXLB},
              {QStringLiteral(":lvZYID00"), listing_.value(r, QStringLiteral("ZYID00")).toLongLong()},
              {QStringLiteral(":lvCZRQ00"), edFromCZRQ->date().toString(QStringLiteral("yyyyMMdd"))},
              {QStringLiteral(":lvCZRQ01"), edEndCZRQ->date().addDays(1).toString(QStringLiteral("yyyyMMdd"))}};
  if (ExbFPXM->currentIndex() > 0 && !ExbFPXM->currentText().trimmed().isEmpty()) {
    sql += QStringLiteral(" and A.FPXMMC = :lvFPXMMC");
    binds.push_back({QStringLiteral(":lvFPXMMC"), ExbFPXM->currentText().trimmed()});
  }
  sql += QStringLiteral(" group by A.GJBM00, A.XMMC00, A.XMGG00, A.XMDW00, A.XMDJ00, A.ZFBL00, B.YBZFBL");
  // With "N", items whose charges cancel out are left off: 12.50 and a reversal of -12.50 sum to
  // 0. The test has to be a having after the grouping, as it looks at the sum and not at single
  // lines.
  if (Params().ParamRQDSFXS0XM.trimmed() == QLatin1String("N")) sql += QStringLiteral(" having sum(A.HJJE00) <> 0");
  sql += QStringLiteral(" order by A.GJBM00");
  try {
    specialItems_ = printing::QueryDataSet(HisDb(), sql, binds);
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取项目失败"), e.text());
    // Returning here keeps the grid's former content from being printed under this patient's
    // heading.
    return;
  }
  itemsModel_->clear();
  itemsModel_->setHorizontalHeaderLabels(
      {"国家编码", "药品和医疗项目名称", "规格/说明", "计量单位", "单价(元)", "数量", "金额(元)", "自付比例(%)"});
  for (size_t i = 0; i < specialItems_.rows.size(); ++i) {
    QList<QStandardItem*> items;
    for (const char* c : {"GJBM00", "XMMC00", "XMGG00", "XMDW00"})
      items << new QStandardItem(specialItems_.value(i, QLatin1String(c)).toString().trimmed());
    for (const char* c : {"XMDJ00", "XMSL00", "HJJE00", "ZFBL00"})
      items << new QStandardItem(PlainText(specialItems_.value(i, QLatin1String(c))));
    itemsModel_->appendRow(items);
  }
  auto text = [&](const char* c) { return listing_.value(r, QLatin1String(c)).toString().trimmed(); };
  const QString subtitle = QStringLiteral("姓名:") + text("XM0000") + QStringLiteral(" 住院号:") + text("ZYH000") +
                           QStringLiteral(" ") + text("RYBQMC") + QStringLiteral("区  ") + text("RYCWH0") +
                           QStringLiteral("床  ") + text("RZKSMC") + QStringLiteral("科  起止时间:") +
                           edFromCZRQ->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("~") +
                           edEndCZRQ->date().toString(QStringLiteral("yyyy-MM-dd"));
  const QString footer = Session().HospitalName + QStringLiteral(" 打印时间：") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                         QStringLiteral("  打印操作：") + Session().OperatorName;
  if (printGrid) printGrid(DBGridEh1, QStringLiteral("住院日清单病人汇总特殊打印"), subtitle, footer);
}

void TfrmZYSF_PrintZYHuiZongRQD::BtnTsPrintClick() {
  // An empty ward field simply drops out, and the title then starts with the stay situation, as in
  // 在院病人住院日清单汇总表.
  const QString title = edBQMC->text().trimmed() + CbB_ZYQK->currentText() + QStringLiteral("住院日清单汇总表");
  const QString subtitle = QStringLiteral("起止时间：") + edFromCZRQ->date().toString(QStringLiteral("yyyy-MM-dd")) +
                           QStringLiteral(" 至 ") + edEndCZRQ->date().toString(QStringLiteral("yyyy-MM-dd"));
  const QString footer = Session().HospitalName + QStringLiteral("\n打印时间：") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                         QStringLiteral("  打印操作：") + Session().OperatorName;
  if (printGrid) printGrid(DBRH_HZQD, title, subtitle, footer);
}

void TfrmZYSF_PrintZYHuiZongRQD::OpenTemplateDesigner() { printing::OpenTemplateDesigner(kItemSummaryTemplate, openInEditor); }

void TfrmZYSF_PrintZYHuiZongRQD::keyPressEvent(QKeyEvent* e) {
  // The comparison binds tighter than &, and & tighter than &&, so this reads as F12 with Ctrl
  // held; other modifiers held at the same time do not prevent it.
  if (e->key() == Qt::Key_F12 && e->modifiers() & Qt::ControlModifier) {
    OpenTemplateDesigner();
    return;
  }
  StaySearchWindow::keyPressEvent(e);
}

// Wheel events of a table view arrive at its viewport, which is why the filter is installed there
// and compared here. One wheel event moves one row, whatever its size; returning true stops the
// view from scrolling as well.
bool TfrmZYSF_PrintZYHuiZongRQD::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    for (QTableView* grid : {DBRH_HZQD, DBGridEh1}) {
      if (watched != grid->viewport()) continue;
      const auto* w = static_cast<QWheelEvent*>(event);
      // Towards the user moves down a row, away moves up.
      const int key = w->angleDelta().y() < 0 ? Qt::Key_Down : Qt::Key_Up;
      // postEvent takes ownership of the event and deletes it after delivery, so it has to be
      // created with new. It goes to the grid itself, which handles the arrow keys, and not to the
      // viewport.
      QApplication::postEvent(grid, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
      return true;
    }
  }
  return StaySearchWindow::eventFilter(watched, event);
}

}  // namespace his::daily_bills
