/*
 * Shows the reversals waiting for one inpatient stay in four tabs and carries out the chosen ones
 * once an approver is named. OpenCorrectionForStay creates the window, copies the stay's row into
 * it and calls LoadBR, which fills the grids through LoadLists. The current row of the
 * prescription and order grids drives a detail grid below each. btnOKClick takes the rows of the
 * active tab, hands their keys to the correction service and reloads the lists whatever came of
 * it.
 */
#include "charges/charge_correction_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "charges/charge_finder_service.h"
#include "charges/list_grid.h"
#include "charges/uncharged_items_service.h"
#include "charges/working_forms.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "deposits/approval_prompt_form.h"

namespace his::charges {

namespace {

// These are tab indexes, so they must follow the order of the addTab calls in the constructor.
// Hiding a tab does not renumber the others.
enum Tab { kPrescriptions = 0, kOrders = 1, kDeskLines = 2, kWardReturns = 3 };

// The hospitals whose desk may correct lines reduced by application, by
// their hospital ids joined by ",".
const char* const kReducedLinesSites = "ZY_GZJMXMYYID";

// A column the row does not have gives an empty string, not an error.
QString Text(const QVariantMap& row, const char* column) { return row.value(QLatin1String(column)).toString().trimmed(); }

}  // namespace

TfrmZYSF_FYXX00_TuiFei::TfrmZYSF_FYXX00_TuiFei(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_FYXX00_TuiFei"));
  setWindowTitle(QStringLiteral("病人费用更正处理"));
  resize(980, 640);
  GroupBox1 = new QGroupBox(QStringLiteral("病人基本信息"), this);
  auto* head = new QGridLayout(GroupBox1);
  // Holds the address of each member pointer, so the loop both creates an edit and stores it in
  // its member.
  const std::pair<QLineEdit**, std::pair<const char*, const char*>> edits[] = {
      {&edZYH000, {"edZYH000", "住院号"}}, {&edBRXM00, {"edBRXM00", "姓名"}},    {&edXB0000, {"edXB0000", "性别"}},
      {&edJFLBMC, {"edJFLBMC", "账户类别"}}, {&edFBMC00, {"edFBMC00", "费别"}},  {&edMRN000, {"edMRN000", "病案号"}},
      {&edDQKSMC, {"edDQKSMC", "所在科室"}}, {&edDQBQMC, {"edDQBQMC", "所在病区"}}, {&edCWH000, {"edCWH000", "床位号"}}};
  int i = 0;
  for (const auto& [edit, names] : edits) {
    *edit = ReadOnlyLineEdit(GroupBox1, names.first);
    // Five fields to a row, two grid columns each: i = 7 gives row 1, columns 4 and 5.
    head->addWidget(BuddyLabel(GroupBox1, QString::fromUtf8(names.second), *edit), i / 5, (i % 5) * 2);
    head->addWidget(*edit, i / 5, (i % 5) * 2 + 1);
    ++i;
  }
  // Not placed in the layout and hidden; it carries the value OpenCorrectionForStay writes to it.
  edFBBH00 = ReadOnlyLineEdit(GroupBox1, "edFBBH00");
  edFBBH00->hide();

  DBGridEh1 = NewListGrid(this, "DBGridEh1",
                          {ListColumn("BCCFH0", "被冲处方号", 90), ListColumn("CFLSH0", "处方号", 90), ListColumn("ZYH000", "住院号"),
                           ListColumn("BRXM00", "病人姓名"), ListColumn("SRRQ00", "操作日期"), ListColumn("SRSJ00", "操作时间"),
                           ListColumn("ZWXM00", "操作员"), AmountColumn("CFZJE0", "处方总金额", 90),
                           ListColumn("DJH000", "记账流水号", 90)});
  DBGrid6 = NewListGrid(this, "DBGrid6",
                        {ListColumn("CFLSH0", "处方号", 90), ListColumn("YPNM00", "药品编码"), ListColumn("YPMC00", "药品名称", 160),
                         ListColumn("YPGG00", "药品规格", 100), ListColumn("CFDW00", "单位", 50), ListColumn("YPZSL0", "数量", 60),
                         AmountColumn("LSDJ00", "单价")});
  DBGridEh2 = NewListGrid(this, "DBGridEh2",
                          {ListColumn("CXDJH0", "被冲单据号", 90), ListColumn("YJDJH0", "单据号", 90), ListColumn("ZYH000", "住院号"),
                           ListColumn("BRXM00", "病人姓名"), ListColumn("XB0000", "性别", 40), ListColumn("KDRQ00", "操作日期"),
                           ListColumn("KDSJ00", "操作时间"), ListColumn("LRXM00", "操作员"), ListColumn("KDKSMC", "开单科室", 100),
                           ListColumn("KDYSXM", "开单医生"), AmountColumn("ZJE000", "金额")});
  DBGrid3 = NewListGrid(this, "DBGrid3",
                        {ListColumn("YJDJH0", "单据号", 90), ListColumn("SFXMMC", "项目名称", 160), AmountColumn("XMDJ00", "收费标准"),
                         ListColumn("XMSL00", "数量", 60), AmountColumn("AMOUNT", "合计金额"), AmountColumn("ZFJE00", "现金支付"),
                         AmountColumn("JZJE00", "记账金额"), AmountColumn("GFJE00", "其它支付"), ListColumn("CXBZ00", "冲销标志", 60)});
  DBGridEh3 = NewListGrid(this, "DBGridEh3",
                          {ListColumn("DJH000", "单据号", 90), ListColumn("XMMC00", "项目名称", 160), AmountColumn("XMDJ00", "单价"),
                           ListColumn("XMSL00", "数量", 60), AmountColumn("HJJE00", "合计金额"), AmountColumn("ZFJE00", "现金支付"),
                           AmountColumn("JZJE00", "记账支付"), AmountColumn("GFJE00", "其它支付"), ListColumn("CZRQ00", "操作日期"),
                           ListColumn("CZSJ00", "操作时间"), ListColumn("CZYXM0", "操作员")});
  DBGridEh4 = NewListGrid(this, "DBGridEh4",
                          {ListColumn("YZID00", "医嘱号"), ListColumn("SRRQ00", "操作日期"), ListColumn("SRSJ00", "操作时间"),
                           ListColumn("ZWXM00", "操作员"), ListColumn("YPMC00", "药品名称", 160), ListColumn("YPGG00", "药品规格", 100),
                           ListColumn("YPZSL0", "数量", 60), ListColumn("QLDW00", "单位", 50), AmountColumn("LSDJ00", "单价"),
                           AmountColumn("YPJE00", "金额"), ListColumn("CXPCID", "被冲流水号", 90)});
  // Several rows can be corrected in one go, so the four main grids allow extended selection by
  // whole rows. ChosenRows relies on that, because selectedRows returns just rows selected in
  // full. The detail grids are for reading and are left out.
  for (TDBGridEh* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4}) {
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
  }
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  PageControl1->addTab(StackedPanel(PageControl1, {}, {{DBGridEh1, 3}, {DBGrid6, 2}}), QStringLiteral("待审批的处方项目(&P) "));
  PageControl1->addTab(StackedPanel(PageControl1, {}, {{DBGridEh2, 3}, {DBGrid3, 2}}), QStringLiteral("待审批的非处方项目(&F) "));
  PageControl1->addTab(StackedPanel(PageControl1, {}, {{DBGridEh3, 1}}), QStringLiteral("未结算的费用列表(&N) "));
  PageControl1->addTab(StackedPanel(PageControl1, {}, {{DBGridEh4, 1}}), QStringLiteral("待申批的医嘱处方"));
  // Done before currentChanged is connected below, so UpdateOK does not run during construction.
  PageControl1->setCurrentIndex(kOrders);

  btnOK = NamedButton(this, QStringLiteral("更正(&Q)"), "btnOK");
  // UpdateOK turns it on when the active tab has rows.
  btnOK->setEnabled(false);
  BitBtn2 = NamedButton(this, QStringLiteral("退出(&X)"), "BitBtn2");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addWidget(PageControl1, 1);
  layout->addLayout(buttons);

  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(BitBtn2, &QPushButton::clicked, this, &QWidget::close);
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { UpdateOK(); });
  connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowPrescriptionLines(); });
  connect(DBGridEh2->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowOrderItems(); });
}

// The tab's visibility is read from the parameter when the window is shown, not at construction.
// LoadLists tests the same parameter with the same default to decide whether to fill that tab, so
// the two must be changed together.
void TfrmZYSF_FYXX00_TuiFei::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  PageControl1->setTabVisible(kWardReturns, StoreParam(QStringLiteral("XT_TFXYSHBZ"), QStringLiteral("N")) == QLatin1String("Y"));
}

// Both a blank number and "0" count as not insured. YBZYH0 has to be set before LoadBR is called,
// which uses this test.
bool TfrmZYSF_FYXX00_TuiFei::Insured() const {
  const QString no = YBZYH0.trimmed();
  return !no.isEmpty() && no != QLatin1String("0");
}

// Expects ZYID00 and YBZYH0 to be set already. It returns false when an insured patient has no
// patient record, after closing the window. A database error is reported but still returns true,
// so the window opens and the lists can be loaded again later.
bool TfrmZYSF_FYXX00_TuiFei::LoadBR(qint64 patient) {
  BRID00 = patient;
  try {
    if (Insured() && !PatientRecordExists(HisDb(), BRID00)) {
      ShowCaptionedBox(QStringLiteral("操作失败"), QStringLiteral("该医保病人数据不完整,查找不到该医保病人的就诊卡号！"), BoxError);
      close();
      return false;
    }
    LoadLists();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取待更正的费用失败!"), e.text());
  }
  return true;
}

// Refills the main grids from the database, then the detail grids and the button, which depend on
// them. DbError is left to the callers, LoadBR and btnOKClick, which report it.
void TfrmZYSF_FYXX00_TuiFei::LoadLists() {
  Database& db = HisDb();
  const QStringList sites = StoreParam(QString::fromLatin1(kReducedLinesSites), QString()).split(',', Qt::SkipEmptyParts);
  bool reducedToo = false;
  // Both sides are trimmed, so a parameter of "12, 15" matches site 15. An empty parameter gives
  // an empty list and leaves reducedToo false.
  for (const QString& s : sites) reducedToo = reducedToo || s.trimmed() == Session().SiteId.trimmed();
  SetListRows(DBGridEh1, PendingPrescriptionReversals(db, ZYID00));
  SetListRows(DBGridEh2, PendingMedicalReversals(db, ZYID00));
  SetListRows(DBGridEh3, UnsettledDeskLines(db, ZYID00, BRID00, reducedToo));
  if (StoreParam(QStringLiteral("XT_TFXYSHBZ"), QStringLiteral("N")) == QLatin1String("Y"))
    SetListRows(DBGridEh4, PendingWardReturns(db, ZYID00));
  else
    ClearListRows(DBGridEh4);
  // Called outright so that the details match the new lists even if refilling a grid did not
  // signal a change of current row.
  ShowPrescriptionLines();
  ShowOrderItems();
  UpdateOK();
}

// The default branch stands for kWardReturns and also gives a grid if the index is none of the
// other three, so the result is never null once the constructor has run.
TDBGridEh* TfrmZYSF_FYXX00_TuiFei::ActiveGrid() const {
  switch (PageControl1->currentIndex()) {
    case kPrescriptions: return DBGridEh1;
    case kOrders: return DBGridEh2;
    case kDeskLines: return DBGridEh3;
    default: return DBGridEh4;
  }
}

// Must run after a tab change and after a reload, as either can change the row count it looks at.
void TfrmZYSF_FYXX00_TuiFei::UpdateOK() { btnOK->setEnabled(ListRowCount(ActiveGrid()) > 0); }

// Follows the current row of DBGridEh1; with no row the serial is null and the details are
// emptied. DbError is caught here because this runs from a selection signal, and an exception must
// not pass out through Qt's event handling.
void TfrmZYSF_FYXX00_TuiFei::ShowPrescriptionLines() {
  const QVariant serial = ListValue(DBGridEh1, QStringLiteral("CFLSH0"));
  try {
    if (serial.isNull()) ClearListRows(DBGrid6);
    else SetListRows(DBGrid6, ReversalPrescriptionLines(HisDb(), serial.toLongLong()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取处方明细出错."), e.text());
  }
}

// Works for orders as ShowPrescriptionLines does for prescriptions, keyed by the document number,
// and keeps DbError from leaving the signal handler for the same reason.
void TfrmZYSF_FYXX00_TuiFei::ShowOrderItems() {
  const QVariant document = ListValue(DBGridEh2, QStringLiteral("YJDJH0"));
  try {
    if (document.isNull()) ClearListRows(DBGrid3);
    else SetListRows(DBGrid3, MedTechDocumentLines(HisDb(), document.toLongLong()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("错误"), QStringLiteral("读取医技单明细出错."), e.text());
  }
}

// Gives row numbers in ascending order. With all set, the selection is ignored and the whole list
// is returned; otherwise the selected rows are used. The result can be empty if nothing is
// selected and there is no current row.
QList<int> TfrmZYSF_FYXX00_TuiFei::ChosenRows(TDBGridEh* grid, bool all) const {
  QList<int> rows;
  if (all) {
    for (int r = 0; r < ListRowCount(grid); ++r) rows << r;
    return rows;
  }
  for (const QModelIndex& i : grid->selectionModel()->selectedRows()) rows << i.row();
  // selectedRows promises no order, so the rows are sorted to be corrected in the order they are
  // listed.
  std::sort(rows.begin(), rows.end());
  // A row can be current without being selected; it then stands for the selection.
  if (rows.isEmpty() && grid->currentIndex().isValid()) rows << grid->currentIndex().row();
  return rows;
}

// The tab and grid are fixed before any dialog opens, and later steps use these copies. Without an
// approval nothing is corrected, but the lists are still read again. The flag corrected records
// success and decides whether the closing steps at the end run.
void TfrmZYSF_FYXX00_TuiFei::btnOKClick() {
  const int tab = PageControl1->currentIndex();
  TDBGridEh* grid = ActiveGrid();
  const std::optional<deposits::Approval> approval = deposits::AskApproval(this, QStringLiteral("更正"));
  bool corrected = false;
  if (approval) {
    // The question whether to correct everything is put for prescriptions and orders alone; on the
    // other two tabs, or after a no, the chosen rows are used.
    const bool all = (tab == kPrescriptions || tab == kOrders) &&
                     AskYesNo(QStringLiteral("    是否全部更正!"), QStringLiteral("提示"));
    const QList<int> rows = ChosenRows(grid, all);
    // Filled by position, so the order must match the members of CorrectionBy: operator id,
    // department, operator name, approver, reason, then the patient's name and sex as shown in the
    // window.
    CorrectionBy by{Session().OperatorId, Session().DeptId, Session().OperatorName, approval->approver.trimmed(),
                    approval->reason, edBRXM00->text().trimmed(), edXB0000->text().trimmed()};
    try {
      if (tab == kWardReturns) {
        QList<qint64> batches;
        for (int r : rows) batches << ListValueAt(grid, r, QStringLiteral("YPQLPC")).toLongLong();
        // Returns no outcome to test: a failure arrives as DbError and skips the success message
        // and the flag.
        CorrectWardReturns(HisDb(), batches, Session().OperatorId);
        ShowCaptionedBox(QStringLiteral("恭喜"), QStringLiteral("处方更正操作成功!"), BoxInfo);
        corrected = true;
      } else {
        // The ward return tab was dealt with above, so what is neither prescription nor order is a
        // desk line.
        const CorrectionKind kind = tab == kPrescriptions ? CorrectionKind::Prescription
                                    : tab == kOrders      ? CorrectionKind::MedicalOrder
                                                          : CorrectionKind::DeskLine;
        // What the two numbers of an item stand for depends on the kind: BCCFH0 and 0 for a
        // prescription, YJDJH0 and CXDJH0 for an order, MXID00 and DJH000 for a desk line.
        // CorrectItems is told the kind with them, so a change here has to be matched there.
        QList<CorrectionItem> items;
        for (int r : rows) {
          if (kind == CorrectionKind::Prescription)
            items << CorrectionItem{ListValueAt(grid, r, QStringLiteral("BCCFH0")).toLongLong(), 0};
          else if (kind == CorrectionKind::MedicalOrder)
            items << CorrectionItem{ListValueAt(grid, r, QStringLiteral("YJDJH0")).toLongLong(),
                                    ListValueAt(grid, r, QStringLiteral("CXDJH0")).toLongLong()};
          else
            items << CorrectionItem{ListValueAt(grid, r, QStringLiteral("MXID00")).toLongLong(),
                                    ListValueAt(grid, r, QStringLiteral("DJH000")).toLongLong()};
        }
        // Can fail in two ways: an outcome that is not ok, shown with its own message and detail,
        // or a DbError caught below. The flag corrected stays false in both.
        const CorrectionOutcome out = CorrectItems(HisDb(), kind, items, by);
        corrected = out.ok();
        if (!out.ok()) {
          ShowMessageDialog(QStringLiteral("操作失败"), out.message, out.detail);
        } else {
          ShowCaptionedBox(QStringLiteral("恭喜"),
                           tab == kPrescriptions ? QStringLiteral("处方更正操作成功!")
                           : tab == kOrders      ? QStringLiteral("非处方项目更正操作成功!")
                                                 : QStringLiteral("未结算的费用更正操作成功!"),
                           BoxInfo);
        }
      }
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
    }
  }
  // Runs after success, failure and a cancelled approval alike, since the lists may have changed
  // in the meantime. It has its own try block so that a failed reload is not reported as a failed
  // correction.
  try {
    LoadLists();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取待更正的费用失败!"), e.text());
  }
  // With the parameter at "Y", a successful correction ends the work on this patient. A yes opens
  // the finder for the next one, and the window closes after either answer. With any other value
  // it stays open on the reloaded lists.
  if (corrected && StoreParam(QStringLiteral("ZY_FYGZJSSFTSJX"), QStringLiteral("N")) == QLatin1String("Y")) {
    if (AskYesNo(QStringLiteral("病人费用更正成功! 是否继续对其它病人进行收费更正吗?"), QStringLiteral("提示"))) {
      showMinimized();
      OpenChargeFinder(kModeCorrection);
    }
    close();
  }
}

// Fills the window from the finder's row and shows it after LoadBR has agreed; otherwise nullptr
// is returned and nothing is shown.
QWidget* OpenCorrectionForStay(const QVariantMap& row) {
  auto* f = new TfrmZYSF_FYXX00_TuiFei;
  f->YBZYH0 = Text(row, "YBZYH0");
  // Some columns are named differently from their edits: XM0000 feeds edBRXM00 and RYCWH0 feeds
  // edCWH000.
  const std::pair<QLineEdit*, const char*> edits[] = {
      {f->edZYH000, "ZYH000"}, {f->edBRXM00, "XM0000"}, {f->edXB0000, "XB0000"}, {f->edJFLBMC, "JFLBMC"},
      {f->edFBBH00, "FBBH00"}, {f->edFBMC00, "FBMC00"}, {f->edMRN000, "MRN000"}, {f->edDQKSMC, "DQKSMC"},
      {f->edDQBQMC, "DQBQMC"}, {f->edCWH000, "RYCWH0"}};
  for (const auto& [edit, column] : edits) edit->setText(Text(row, column));
  // Has to be set before LoadBR, because the lists it loads are queried by ZYID00.
  f->ZYID00 = row.value(QStringLiteral("ZYID00")).toLongLong();
  if (!f->LoadBR(row.value(QStringLiteral("BRID00")).toLongLong())) return nullptr;
  ShowWorkingForm(f);
  return f;
}

}  // namespace his::charges
