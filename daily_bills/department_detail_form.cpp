/*
 * Runs a window that lists daily bills for typed criteria and, on request, shows or prints the
 * lines of the current one. FormShow settles motherInfant_ and ViewName first, because the query,
 * the bill key and the print depend on them. QueryBills turns the fields into WhereSql and fills
 * DBGridEh2; a model reset or a change of row then leads through srcGetZYRQDDataChange to
 * ShowBillLines. CurrentBill converts the current row into the key that both the line list and the
 * print use, so they address the same bill.
 */
#include "daily_bills/department_detail_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "charges/list_grid.h"
#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "daily_bills/bill_data_service.h"
#include "daily_bills/bill_detail_form.h"
#include "daily_bills/bill_print_frame.h"
#include "daily_bills/bill_window_widgets.h"
#include "daily_bills/class_summary_service.h"
#include "printing/layout_form.h"
#include "printing/query_data_set.h"

namespace his::daily_bills {

namespace {

const QString kCaption = QStringLiteral("住院病人费用明细信息查询");

// The column titled 操作日期 is fed by QDH000, the field CurrentBill takes as the bill's list number.
std::vector<GridColumnSpec> BillColumns() {
  using charges::AmountColumn;
  using charges::ListColumn;
  return {ListColumn("QDH000", "操作日期", 70),  ListColumn("ZYH000", "住院号", 90),   ListColumn("MRN000", "病案号", 90),
          ListColumn("XM0000", "姓名", 70),      ListColumn("XB0000", "性别", 40),     ListColumn("CSRQ00", "出生日期", 70),
          ListColumn("RZKSMC", "科室名称", 90),  ListColumn("RYBQMC", "病区名称", 90), ListColumn("RYCWH0", "床号", 50),
          AmountColumn("HJJE00", "合计金额", 80, GridFooter::Sum)};
}

// The field names here must stay in the select list of DepartmentBillLinesSql, which supplies the
// rows.
std::vector<GridColumnSpec> LineColumns() {
  using charges::AmountColumn;
  using charges::ListColumn;
  return {ListColumn("CZRQ00", "操作日期", 70), ListColumn("FPXMMC", "票据项目", 80), ListColumn("XMMC00", "名称", 120),
          ListColumn("XMGG00", "规格", 70),     ListColumn("XMDW00", "单位", 40),     ListColumn("XMDJ00", "单价", 60),
          ListColumn("XMSL00", "数量", 50),     AmountColumn("HJJE00", "金额", 70, GridFooter::Sum),
          ListColumn("KDKSMC", "开单科室", 80), ListColumn("ZXKSMC", "执行科室", 80)};
}

}  // namespace

TfrmZYSF_ZYRiQingDanCir_KS::TfrmZYSF_ZYRiQingDanCir_KS(QWidget* parent) : StaySearchWindow(parent) {
  setObjectName(QStringLiteral("frmZYSF_ZYRiQingDanCir_KS"));
  setWindowTitle(kCaption);
  // Closing destroys the window, so BtnExitClick ends the object's life and a pointer kept
  // elsewhere must not be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* main = new QVBoxLayout(this);
  auto* box = new QGroupBox(QStringLiteral("查询住院病人信息(&S)"), this);
  auto* g = new QGridLayout(box);
  MakeSearchFields(box, true);
  PlaceSearchFields(g, 0,
                    {{QStringLiteral("姓名"), edXM},
                     {QStringLiteral("住 院 号"), edZYH},
                     {QStringLiteral("病区"), edBQMC},
                     {QStringLiteral("床号"), edCWH},
                     {QStringLiteral("科室"), edKSMC},
                     {QStringLiteral("操作员"), edCZYXM},
                     {QStringLiteral("操作日期"), edFromCZRQ},
                     {QStringLiteral("至"), edEndCZRQ}});
  BtnQuery = NamedButton(box, QStringLiteral("查询(&U)"), "BtnQuery");
  BtnExit = NamedButton(box, QStringLiteral("退出(&X)"), "BtnExit");
  g->addWidget(BtnQuery, 0, 8);
  g->addWidget(BtnExit, 1, 8);
  main->addWidget(box);

  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(QStringLiteral("查询结果列表:"), this));
  bar->addStretch();
  lbMY = new QLabel(QStringLiteral("母婴"), this);
  ECBMY = new QComboBox(this);
  ECBMY->setObjectName(QStringLiteral("ECBMY"));
  // The order of the entries matters: QueryBills passes the index straight to DepartmentBillsSql,
  // which tests 1 for the mother and 2 for the babies. Inserting or moving an entry changes what
  // gets filtered.
  ECBMY->addItems({QStringLiteral("全部"), QStringLiteral("母亲"), QStringLiteral("婴儿")});
  CBShowDetail = NamedCheck(this, QStringLiteral("显示费用明细信息(&S)"), "CBShowDetail");
  btnPrintZYRQD = NamedButton(this, QStringLiteral("打印费用明细信息(&V)"), "btnPrintZYRQD");
  for (QWidget* w : {static_cast<QWidget*>(lbMY), static_cast<QWidget*>(ECBMY), static_cast<QWidget*>(CBShowDetail),
                     static_cast<QWidget*>(btnPrintZYRQD)})
    bar->addWidget(w);
  main->addLayout(bar);
  DBGridEh2 = charges::NewListGrid(this, "DBGridEh2", BillColumns());
  DBGridEh2->setToolTip(QStringLiteral("双点鼠标显示日清单明细信息"));
  // Lets eventFilter see the grid's key presses before the grid does, so that Enter can open the
  // detail window.
  DBGridEh2->installEventFilter(this);
  main->addWidget(DBGridEh2, 2);
  lbListFooter = charges::NewFooterLabel(this, "lbListFooter", DBGridEh2);
  main->addWidget(lbListFooter);
  DBGridEh1 = charges::NewListGrid(this, "DBGridEh1", LineColumns());
  lbDetailFooter = charges::NewFooterLabel(this, "lbDetailFooter", DBGridEh1);
  pnlDetail = charges::StackedPanel(this, QStringLiteral("该病人对应的费用明细信息:"), {{DBGridEh1, 1}, {lbDetailFooter, 0}});
  pnlDetail->setObjectName(QStringLiteral("pnlDetail"));
  // Starts hidden to match the unticked CBShowDetail; CBShowDetailClick keeps the two in step from
  // here on.
  pnlDetail->hide();
  main->addWidget(pnlDetail, 2);

  popList = new QMenu(this);
  N1 = popList->addAction(QStringLiteral("显示日清单明细信息..."));
  N3 = popList->addAction(QStringLiteral("显示未收费的处方单信息..."));
  N5 = popList->addAction(QStringLiteral("显示未收费的医技单信息..."));
  // A picker this installation lacks is not offered.
  N3->setVisible(IsFormRegistered(QLatin1String(kPrescriptionList.className)));
  N5->setVisible(IsFormRegistered(QLatin1String(kMedicalTechList.className)));
  DBGridEh2->setContextMenuPolicy(Qt::CustomContextMenu);
  // The position arrives in viewport coordinates, as is usual for Qt scroll areas, so it is mapped
  // through viewport() and not through the grid itself.
  connect(DBGridEh2, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popList->popup(DBGridEh2->viewport()->mapToGlobal(at)); });
  connect(N1, &QAction::triggered, this, [this] { DBGridEh2DblClick(); });
  connect(N3, &QAction::triggered, this, [this] { N3Click(); });
  connect(N5, &QAction::triggered, this, [this] { N5Click(); });

  connect(BtnQuery, &QPushButton::clicked, this, [this] { BtnQueryClick(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
  connect(btnPrintZYRQD, &QPushButton::clicked, this, [this] { btnPrintZYRQDClick(); });
  // The toggled signal also fires when code changes the box, so the panel follows the box however
  // it is switched.
  connect(CBShowDetail, &QCheckBox::toggled, this, [this] { CBShowDetailClick(); });
  // Both signals are needed: a selection model that is reset along with its model drops its
  // current row without emitting currentRowChanged, so a reload would otherwise go unnoticed.
  connect(DBGridEh2->gridModel(), &QAbstractItemModel::modelReset, this, [this] { srcGetZYRQDDataChange(); });
  connect(DBGridEh2->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { srcGetZYRQDDataChange(); });
  connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, [this] { DBGridEh2DblClick(); });
  SearchFromToday();
  // No signal has fired yet, so this call gives the print button its first state: disabled while
  // the list is empty.
  srcGetZYRQDDataChange();
}

// FormShow runs on the first show only. A later show, after the window was hidden for instance,
// must not reset the dates and the mother-and-baby choice the operator has set.
void TfrmZYSF_ZYRiQingDanCir_KS::showEvent(QShowEvent* e) {
  StaySearchWindow::showEvent(e);
  if (shownOnce_) return;
  shownOnce_ = true;
  FormShow();
}

void TfrmZYSF_ZYRiQingDanCir_KS::FormShow() {
  SearchFromToday();
  ApplySessionLookupDefaults(this);
  // Both conditions must hold for the mother-and-baby mode. The family is trimmed before the
  // comparison, so "BVNRK " with a trailing blank still switches the mode off, whatever the
  // parameter says.
  motherInfant_ = MotherInfantApart(StoreParam(QStringLiteral("ZY_ZYRQDCXSFMYFKCX"), QStringLiteral("N"))) &&
                  Params().ParamRQDZZ0_SETUP0.trimmed() != QLatin1String("BVNRK");
  lbMY->setVisible(motherInfant_);
  ECBMY->setVisible(motherInfant_);
  ECBMY->setCurrentIndex(0);
  // Keeps the menu in line with DBGridEh2DblClick, which does nothing in the mother-and-baby mode.
  N1->setVisible(!motherInfant_);
  // Replaces the default view name. The listing and the heading of the print both read this view,
  // so it has to agree with motherInfant_ before the first query.
  ViewName = BillListView(motherInfant_ ? BillListKind::MotherInfantApart : BillListKind::Ordinary);
}

void TfrmZYSF_ZYRiQingDanCir_KS::BuildWhereClause() {
  // The same prefix matches as the special summary's, over the bill view.
  WhereSql = BuildSpecialSummaryWhere(ReadSearch(kCaption));
}

void TfrmZYSF_ZYRiQingDanCir_KS::QueryBills() {
  BuildWhereClause();
  // Emptied before the query runs, so a failed one leaves no rows of the previous search that
  // could be taken for the new result.
  charges::ClearListRows(DBGridEh2);
  try {
    const BillListingSql s = DepartmentBillsSql(ViewName, WhereSql, motherInfant_, ECBMY->currentIndex());
    charges::SetListRows(DBGridEh2, charges::SelectGridRows(HisDb(), s.sql, s.binds, {{QStringLiteral("HJJE00"), GridValueType::Money}}));
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("查询日清单失败"), e.text());
  }
  if (RowCount() == 0) {
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("系统查找不到满足条件的记录!"), BoxPlain);
    edZYH->setFocus();
    return;
  }
  DBGridEh2->setFocus();
}

int TfrmZYSF_ZYRiQingDanCir_KS::RowCount() const { return charges::ListRowCount(DBGridEh2); }
int TfrmZYSF_ZYRiQingDanCir_KS::LineCount() const { return charges::ListRowCount(DBGridEh1); }

// Builds the key from the grid's current row, not from the search fields, so editing a criterion
// after the query does not change which bill is shown or printed.
std::optional<DepartmentBillKey> TfrmZYSF_ZYRiQingDanCir_KS::CurrentBill() const {
  if (RowCount() == 0) return std::nullopt;
  DepartmentBillKey k;
  k.listNo = charges::ListValue(DBGridEh2, QStringLiteral("QDH000")).toString();
  k.inpatientNo = charges::ListValue(DBGridEh2, QStringLiteral("ZYH000")).toString();
  k.stayId = charges::ListValue(DBGridEh2, QStringLiteral("ZYID00")).toLongLong();
  k.motherInfant = motherInfant_;
  k.infant = charges::ListValue(DBGridEh2, QStringLiteral("YEXM00")).toString();
  // A row without a YEXM00 becomes "全部", the same value BillCondition substitutes with NVL. A null
  // in the row therefore still finds its own lines. Outside the mother-and-baby mode the value is
  // carried but not used as a filter.
  if (k.infant.isEmpty()) k.infant = QStringLiteral("全部");
  return k;
}

// Runs on each change of row, so the lines are queried only while the detail box is ticked;
// otherwise moving through the list costs no database access.
void TfrmZYSF_ZYRiQingDanCir_KS::srcGetZYRQDDataChange() {
  btnPrintZYRQD->setEnabled(RowCount() > 0);
  if (CBShowDetail->isChecked()) ShowBillLines();
}

void TfrmZYSF_ZYRiQingDanCir_KS::CBShowDetailClick() {
  pnlDetail->setVisible(CBShowDetail->isChecked());
  // Row changes made while the box was unticked loaded nothing, so the lines have to be fetched
  // for the current row now.
  if (CBShowDetail->isChecked()) ShowBillLines();
}

void TfrmZYSF_ZYRiQingDanCir_KS::ShowBillLines() {
  // Comes before the key is checked, so an empty bill list also empties the lines instead of
  // leaving those of the last bill.
  charges::ClearListRows(DBGridEh1);
  const std::optional<DepartmentBillKey> k = CurrentBill();
  if (!k) return;
  try {
    const BillListingSql s = DepartmentBillLinesSql(*k);
    charges::SetListRows(DBGridEh1, charges::SelectGridRows(HisDb(), s.sql, s.binds, {{QStringLiteral("HJJE00"), GridValueType::Money}}));
  } catch (const DbError& e) {
    ShowDbError(kCaption, QStringLiteral("读取费用明细失败"), e.text());
  }
}

void TfrmZYSF_ZYRiQingDanCir_KS::btnPrintZYRQDClick() {
  const std::optional<DepartmentBillKey> k = CurrentBill();
  if (!k) return;
  const BillPrintSettings settings = SessionBillPrintSettings();
  BillPrintRun run = BillPrinterRun(settings);
  // Has to follow BillPrinterRun, since it overrides that function's value for this print.
  run.useBillPrinter = false;
  // The key and the settings are captured by value, which ties the output to the bill chosen at
  // the click. ViewName is read through `this` when the output runs, so the window must still
  // exist then.
  run.output = [this, k, settings](bool direct) { OutputBill(FillDepartmentDetail(HisDb(), settings, ViewName, *k), direct); };
  RunBillPrintSaying(run, kCaption);
}

// Shared by the double click, the Enter key and the menu entry N1. The five values handed over
// include no YEXM00, so they could not tell a mother's row from a baby's; the mother-and-baby mode
// therefore returns early.
void TfrmZYSF_ZYRiQingDanCir_KS::DBGridEh2DblClick() {
  if (motherInfant_ || RowCount() == 0) return;
  auto text = [this](const char* field) { return charges::ListValue(DBGridEh2, QLatin1String(field)).toString(); };
  OpenBillDetailWindow({text("ZYH000"), text("XM0000"), text("QDH000"), text("RYBQMC"), text("RYCWH0")});
}

// Passes the stay's id and inpatient number from the current row; N5Click does the same with the
// medical-tech list. Without a row there is no stay to ask for.
void TfrmZYSF_ZYRiQingDanCir_KS::N3Click() {
  if (RowCount() == 0) return;
  OpenUnchargedDocuments(kPrescriptionList, charges::ListValue(DBGridEh2, QStringLiteral("ZYID00")).toLongLong(),
                         charges::ListValue(DBGridEh2, QStringLiteral("ZYH000")).toString(), kCaption);
}

void TfrmZYSF_ZYRiQingDanCir_KS::N5Click() {
  if (RowCount() == 0) return;
  OpenUnchargedDocuments(kMedicalTechList, charges::ListValue(DBGridEh2, QStringLiteral("ZYID00")).toLongLong(),
                         charges::ListValue(DBGridEh2, QStringLiteral("ZYH000")).toString(), kCaption);
}

bool TfrmZYSF_ZYRiQingDanCir_KS::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DBGridEh2 && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    // Qt reports the main Enter key as Key_Return and the keypad's as Key_Enter, so both are
    // tested.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      DBGridEh2DblClick();
      // Marks the key as handled, which keeps the grid from acting on it as well.
      return true;
    }
  }
  return StaySearchWindow::eventFilter(watched, event);
}

}  // namespace his::daily_bills
