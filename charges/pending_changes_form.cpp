/*
 * Lists reversals still to be carried out in four tabs, each a list above the lines of its current
 * row, and corrects those of the first two. A query loads all four lists with one filter, and
 * moving to another row reloads the lines below it. UpdateEdit decides whether 更正 can be pressed
 * and has to run when the tab, the permission or the rows change. A correction asks for consent,
 * an approver and the extent, hands the items to CorrectItems and reloads the list it worked on.
 * Corrections are off until SetCorrectAllowed is called with 1.
 */
#include "charges/pending_changes_form.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "charges/charge_correction_service.h"
#include "charges/list_grid.h"
#include "charges/pending_changes_service.h"
#include "charges/uncharged_items_service.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "deposits/approval_prompt_form.h"

namespace his::charges {

namespace {

// The values are tab positions in PageControl1 and must follow the order of the addTab calls;
// UpdateEdit and BtnEditClick compare them with currentIndex.
enum Tab { kOrders = 0, kPrescriptions = 1, kSettledOrders = 2, kSettledPrescriptions = 3 };

// The field names must match those selected by PendingOrderReversals. YJDJH0 and CXDJH0 are more
// than display: the detail list uses the first as its key, and a correction takes both.
std::vector<GridColumnSpec> OrderColumns(bool settled) {
  std::vector<GridColumnSpec> c{ListColumn("BMMC00", "病区名称", 100), ListColumn("YJDJH0", "单据号", 90),
                                ListColumn("CXDJH0", "被冲单据号", 90), ListColumn("ZYH000", "住院号"),
                                ListColumn("BRXM00", "病人姓名"),        ListColumn("KDRQ00", "操作日期"),
                                ListColumn("KDSJ00", "操作时间"),        ListColumn("LRXM00", "操作员"),
                                ListColumn("KDKSMC", "开单科室", 100),   ListColumn("KDYSXM", "开单医生")};
  if (settled) c.push_back(AmountColumn("ZJE000", "总金额"));
  return c;
}

std::vector<GridColumnSpec> OrderItemColumns() {
  return {ListColumn("YJDJH0", "单据号", 90), ListColumn("SFXMMC", "项目名称", 160), AmountColumn("XMDJ00", "收费标准"),
          ListColumn("XMSL00", "数量", 60), AmountColumn("AMOUNT", "合计金额")};
}

std::vector<GridColumnSpec> PrescriptionLineColumns() {
  return {ListColumn("CFLSH0", "处方号", 90), ListColumn("YPNM00", "药品编码"), ListColumn("YPMC00", "药品名称", 160),
          ListColumn("YPGG00", "药品规格", 100), ListColumn("CFDW00", "单位", 50), ListColumn("YPZSL0", "数量", 60),
          AmountColumn("LSDJ00", "单价")};
}

}  // namespace

TfrmZYSF_WSFXM0_Cir000::TfrmZYSF_WSFXM0_Cir000(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_WSFXM0_Cir000"));
  setWindowTitle(QStringLiteral("待变动的项目查询"));
  resize(1000, 640);
  edFromDate = RangeDateEdit(this, "edFromDate");
  edToDate = RangeDateEdit(this, "edToDate");
  edBQMC00 = new QComboBox(this);
  edBQMC00->setObjectName(QStringLiteral("edBQMC00"));
  // A ward can be typed as well as chosen, but the query compares the whole trimmed name, so part
  // of a name does not match.
  edBQMC00->setEditable(true);
  edBQMC00->setMinimumWidth(140);
  BtnQuery = NamedButton(this, QStringLiteral("查询(&U)"), "BtnQuery");
  BtnEdit = NamedButton(this, QStringLiteral("更正(&E)"), "BtnEdit");
  BtnEdit->setEnabled(false);
  BtnExit = NamedButton(this, QStringLiteral("退出(&X)"), "BtnExit");

  DBGridGZYJD = NewListGrid(this, "DBGridGZYJD", OrderColumns(false));
  DBGridGZYJDMX = NewListGrid(this, "DBGridGZYJDMX", OrderItemColumns());
  DBGridGZCFD = NewListGrid(this, "DBGridGZCFD",
                            {ListColumn("BMMC00", "部门名称", 100), ListColumn("ZYH000", "住院号"), ListColumn("BRXM00", "病人姓名"),
                             ListColumn("CFLSH0", "处方号", 90), ListColumn("BCCFH0", "被冲处方号", 90),
                             AmountColumn("CFZJE0", "处方总金额", 90), ListColumn("SRRQ00", "操作日期"),
                             ListColumn("SRSJ00", "操作时间"), ListColumn("ZWXM00", "操作员"), ListColumn("YSXM00", "处方医生")});
  DBGridGZCFDMX = NewListGrid(this, "DBGridGZCFDMX", PrescriptionLineColumns());
  DBGridTKYJD = NewListGrid(this, "DBGridTKYJD", OrderColumns(true));
  DBGridTKYJDMX = NewListGrid(this, "DBGridTKYJDMX", OrderItemColumns());
  // Unlike the prescriptions still to correct, these show the settlement number JZDH00, which is
  // not 0 here.
  DBGridTKCFD = NewListGrid(this, "DBGridTKCFD",
                            {ListColumn("BMMC00", "病区名称", 100), ListColumn("CFLSH0", "处方号", 90),
                             ListColumn("BCCFH0", "被冲处方号", 90), ListColumn("ZYH000", "住院号"), ListColumn("BRXM00", "病人姓名"),
                             ListColumn("SRRQ00", "操作日期"), ListColumn("SRSJ00", "操作时间"), ListColumn("ZWXM00", "操作员"),
                             AmountColumn("CFZJE0", "处方金额", 90), ListColumn("JZDH00", "结账单号", 90)});
  DBGridTKCFDMX = NewListGrid(this, "DBGridTKCFDMX", PrescriptionLineColumns());
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->addTab(StackedPanel(PageControl1, {}, {{DBGridGZYJD, 3}, {DBGridGZYJDMX, 2}}), QStringLiteral("待更正的医技单(&Y) "));
  PageControl1->addTab(StackedPanel(PageControl1, {}, {{DBGridGZCFD, 3}, {DBGridGZCFDMX, 2}}), QStringLiteral("待更正的处方单(&C) "));
  PageControl1->addTab(StackedPanel(PageControl1, {}, {{DBGridTKYJD, 3}, {DBGridTKYJDMX, 2}}), QStringLiteral("待退款的医技单(&J) "));
  PageControl1->addTab(StackedPanel(PageControl1, {}, {{DBGridTKCFD, 3}, {DBGridTKCFDMX, 2}}), QStringLiteral("待退款的处方单(&F) "));

  auto* head = new QHBoxLayout;
  head->addWidget(BuddyLabel(this, QStringLiteral("操作日期"), edFromDate));
  head->addWidget(edFromDate);
  head->addWidget(BuddyLabel(this, QStringLiteral("至"), edToDate));
  head->addWidget(edToDate);
  head->addWidget(BuddyLabel(this, QStringLiteral("病区"), edBQMC00));
  head->addWidget(edBQMC00);
  head->addStretch();
  head->addWidget(BtnQuery);
  head->addWidget(BtnEdit);
  head->addWidget(BtnExit);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(PageControl1, 1);

  connect(BtnQuery, &QPushButton::clicked, this, [this] { BtnQueryClick(); });
  connect(BtnEdit, &QPushButton::clicked, this, [this] { BtnEditClick(); });
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { UpdateEdit(); });
  // These handlers hang on the selection models the grids have now. A grid given another model
  // later would get a new selection model, and its lines would stop following the row.
  connect(DBGridGZYJD->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    ShowOrderItems(DBGridGZYJD, DBGridGZYJDMX);
    UpdateEdit();
  });
  connect(DBGridTKYJD->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { ShowOrderItems(DBGridTKYJD, DBGridTKYJDMX); });
  connect(DBGridGZCFD->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { ShowPrescriptionLines(DBGridGZCFD, DBGridGZCFDMX); });
  connect(DBGridTKCFD->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this] { ShowPrescriptionLines(DBGridTKCFD, DBGridTKCFDMX); });
}

// Only 1, with spaces around it ignored, allows corrections. The flag is kept as given in the mode
// property, and the button is set at once because the lists may already be loaded.
void TfrmZYSF_WSFXM0_Cir000::SetCorrectAllowed(const QString& flag) {
  correctAllowed_ = flag.trimmed() == QLatin1String("1");
  setProperty("mode", flag);
  UpdateEdit();
}

// Dates and wards are set on the first show only, so a later show keeps the filter. Nothing is
// queried here: the lists stay empty until 查询 is pressed.
void TfrmZYSF_WSFXM0_Cir000::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  if (shown_) return;
  shown_ = true;
  const QDate today = ServerToday();
  edFromDate->setDate(today);
  edToDate->setDate(today);
  try {
    edBQMC00->addItems(PendingChangeWards(HisDb()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取病区出错."), e.text());
    // PendingChangeWards also puts this entry first, so index 0 means every ward whether the read
    // worked or not.
    edBQMC00->addItem(kAllWards);
  }
  edBQMC00->setCurrentIndex(0);
}

void TfrmZYSF_WSFXM0_Cir000::BtnQueryClick() {
  // The filter would treat a blank ward as every ward anyway; setting the text makes the box show
  // what is queried.
  if (edBQMC00->currentText().trimmed().isEmpty()) edBQMC00->setCurrentText(kAllWards);
  const PendingFilter f{edBQMC00->currentText(), edFromDate->date().toString(QStringLiteral("yyyyMMdd")),
                        edToDate->date().toString(QStringLiteral("yyyyMMdd"))};
  try {
    SetListRows(DBGridGZYJD, PendingOrderReversals(HisDb(), f, false));
    SetListRows(DBGridGZCFD, PendingPrescriptionReversalsOf(HisDb(), f, false));
    SetListRows(DBGridTKYJD, PendingOrderReversals(HisDb(), f, true));
    SetListRows(DBGridTKCFD, PendingPrescriptionReversalsOf(HisDb(), f, true));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("查询待变动的项目出错."), e.text());
  }
  // This runs outside the try, so the lines and the button follow whatever the lists hold even
  // after a failed load. The lines are loaded directly because currentRowChanged is not emitted
  // when the current row stays the same.
  ShowOrderItems(DBGridGZYJD, DBGridGZYJDMX);
  ShowOrderItems(DBGridTKYJD, DBGridTKYJDMX);
  ShowPrescriptionLines(DBGridGZCFD, DBGridGZCFDMX);
  ShowPrescriptionLines(DBGridTKCFD, DBGridTKCFDMX);
  UpdateEdit();
}

void TfrmZYSF_WSFXM0_Cir000::UpdateEdit() {
  const int tab = PageControl1->currentIndex();
  // The settled tabs give no list, so the button is off there whatever the permission.
  TDBGridEh* list = tab == kOrders ? DBGridGZYJD : tab == kPrescriptions ? DBGridGZCFD : nullptr;
  BtnEdit->setEnabled(correctAllowed_ && list && ListRowCount(list) > 0);
}

void TfrmZYSF_WSFXM0_Cir000::ShowOrderItems(TDBGridEh* list, TDBGridEh* detail) {
  // A null number clears the lines, so those of an earlier document do not linger under a list
  // without a current row.
  const QVariant document = ListValue(list, QStringLiteral("YJDJH0"));
  try {
    if (document.isNull()) ClearListRows(detail);
    else SetListRows(detail, MedTechDocumentLines(HisDb(), document.toLongLong()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取医技单明细出错."), e.text());
  }
}

void TfrmZYSF_WSFXM0_Cir000::ShowPrescriptionLines(TDBGridEh* list, TDBGridEh* detail) {
  const QVariant serial = ListValue(list, QStringLiteral("CFLSH0"));
  try {
    if (serial.isNull()) ClearListRows(detail);
    else SetListRows(detail, ReversalPrescriptionLines(HisDb(), serial.toLongLong()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取处方明细出错."), e.text());
  }
}

void TfrmZYSF_WSFXM0_Cir000::BtnEditClick() {
  const int tab = PageControl1->currentIndex();
  // The button is already disabled in these cases, but the method is public and can be called
  // without it.
  if (!correctAllowed_ || (tab != kOrders && tab != kPrescriptions)) return;
  TDBGridEh* list = tab == kOrders ? DBGridGZYJD : DBGridGZCFD;
  if (!AskYesNo(QStringLiteral("确定进行更正操作吗?"), QStringLiteral("确认"))) return;
  const std::optional<deposits::Approval> approval = deposits::AskApproval(this, QStringLiteral("更正"));
  if (!approval) return;
  // No does not cancel here: it limits the correction to the current row. Yes takes each row now
  // in the list, even when the filter fields have been changed since it was loaded.
  const bool all = AskYesNo(QStringLiteral("    是否全部更正!"), QStringLiteral("提示"));
  QList<int> rows;
  if (all)
    for (int r = 0; r < ListRowCount(list); ++r) rows << r;
  else if (list->currentIndex().isValid())
    rows << list->currentIndex().row();
  // An order item carries the reversal and the document it reverses, a prescription item only the
  // reversed prescription. A row with YJDJH0 510 and CXDJH0 480 gives {510, 480}; one with CFLSH0
  // 73 and BCCFH0 70 gives {70, 0}.
  QList<CorrectionItem> items;
  for (int r : rows)
    items << (tab == kOrders ? CorrectionItem{ListValueAt(list, r, QStringLiteral("YJDJH0")).toLongLong(),
                                              ListValueAt(list, r, QStringLiteral("CXDJH0")).toLongLong()}
                             : CorrectionItem{ListValueAt(list, r, QStringLiteral("BCCFH0")).toLongLong(), 0});
  const CorrectionBy by{Session().OperatorId, Session().DeptId, Session().OperatorName, approval->approver.trimmed(),
                        approval->reason, {}, {}};
  try {
    const CorrectionOutcome out = CorrectItems(
        HisDb(), tab == kOrders ? CorrectionKind::MedicalOrder : CorrectionKind::Prescription, items, by);
    // A refusal comes back in the outcome, while a database error arrives as DbError in the catch
    // below. After a refusal the list is not reloaded.
    if (!out.ok()) {
      ShowMessageDialog(QStringLiteral("操作失败"), out.message, out.detail);
      return;
    }
    ShowCaptionedBox(QStringLiteral("恭喜"),
                     tab == kOrders ? QStringLiteral("非处方项目更正操作成功!") : QStringLiteral("处方更正操作成功!"),
                     BoxInfo);
    // Only the list worked on is read again, with the filter fields as they stand now; the other
    // three keep their rows.
    const PendingFilter f{edBQMC00->currentText(), edFromDate->date().toString(QStringLiteral("yyyyMMdd")),
                          edToDate->date().toString(QStringLiteral("yyyyMMdd"))};
    if (tab == kOrders) {
      SetListRows(DBGridGZYJD, PendingOrderReversals(HisDb(), f, false));
      ShowOrderItems(DBGridGZYJD, DBGridGZYJDMX);
    } else {
      SetListRows(DBGridGZCFD, PendingPrescriptionReversalsOf(HisDb(), f, false));
      ShowPrescriptionLines(DBGridGZCFD, DBGridGZCFDMX);
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
  }
  // The reload may have emptied the list, and the button must then go off.
  UpdateEdit();
}

}  // namespace his::charges
