/*
 * Settles an inpatient stay again and hosts the approval of the refunds that go into it. The
 * finder's row and then the patient load fill the window and four lists of waiting items;
 * approving a row takes it off its list and into the approved grid, and revoking gives it back.
 * The confirm button gathers checks and answers into one choice, hands that to the settlement run,
 * and tells the money difference and prints only after the run has succeeded. Much state sits in
 * session-wide objects as well as in members, so the load has to come before the buttons are used.
 */
#include "settlement/resettle_form.h"
#include "cashier/hzyl_data_file.h"
#include "settlement/health_record_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/shell/main_services.h"
#include "cashier/ebill_service.h"
#include "cashier/receipt_number_service.h"
#include "patients/identity_service.h"
#include "printing/invoice_checks.h"
#include "printing/deposit_receipt.h"
#include "printing/invoicing_link.h"
#include "printing/settlement_invoice_print.h"
#include "core/db/transaction_guard.h"
#include "deposits/approval_prompt_form.h"
#include "settlement/refund_split_step.h"
#include "settlement/resettle_run.h"
#include "settlement/settle_bill_services.h"
#include "settlement/work_injury_redeclaration.h"
#include "settlement/rows_model.h"
#include "settlement/top_up_step.h"
#include "settlement/yb_settle_inputs.h"
#include "settlement/settle_cancel_service.h"
#include "insurance/yb_session.h"
#include "settlement/settle_form_service.h"
#include "settlement/settle_kind_options.h"
#include "settlement/settle_lookups.h"
#include "settlement/settle_session.h"
#include "settlement/yb_admission_register.h"
#include "core/session/db_lookups.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_wait_form.h"

namespace his::settlement {

namespace {

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(true);
  return e;
}

// Trims the stored value, so callers can compare with a bare letter. Upper case is left to the
// caller: where it is not applied, a stored "y" does not count as "Y".
QString Param(const char* name, const char* def) {
  return StoreParam(QString::fromLatin1(name), QString::fromLatin1(def)).trimmed();
}

// When this holds, approving and re-settling are two visits: one window in approval-only mode
// confirms the items to the database, and a later one loads them from there. Otherwise the
// approvals live in this window until the re-settlement takes them.
bool ApprovalIsSeparate() { return Param("ZY_CXJSSFSPYCXJSFKCL", "N").toUpper() == QLatin1String("Y"); }

// In each of these tables the first text is the field name looked up in the query's row and the
// second is the heading shown. A field can matter without being listed: the charge rows also carry
// CXBZ00 and SFYDJ0, which RefreshLists uses for colouring.
const std::vector<GridColumn> kPrescriptionColumns = {
    {"CFLSH0", "处方号"}, {"BCCFH0", "被冲处方号"}, {"JZDH00", "结账单号"}, {"ZYH000", "住院号"}, {"BRXM00", "姓名"},
    {"CFZJE0", "金额"},   {"SRRQ00", "日期"},       {"SRSJ00", "时间"},     {"ZWXM00", "操作员"}};
const std::vector<GridColumn> kPrescriptionLineColumns = {
    {"YPMC00", "药品名称"}, {"YPGG00", "规格"}, {"YPDW00", "单位"}, {"YPDJ00", "单价"}, {"YPSL00", "数量"}, {"YPJE00", "金额"}};
const std::vector<GridColumn> kOrderColumns = {
    {"YJDJH0", "单据号"}, {"CXDJH0", "被冲单据号"}, {"JZDH00", "结账单号"}, {"ZYH000", "住院号"}, {"BRXM00", "姓名"},
    {"XMMC00", "项目"},   {"ZJE000", "金额"},       {"KDRQ00", "日期"},     {"KDSJ00", "时间"}};
const std::vector<GridColumn> kOrderLineColumns = {
    {"XMMC00", "项目名称"}, {"XMDW00", "单位"}, {"XMDJ00", "单价"}, {"XMSL00", "数量"}, {"HJJE00", "金额"}};
const std::vector<GridColumn> kChargeColumns = {
    {"MXID00", "明细号"}, {"JZDH00", "结账单号"}, {"DJH000", "单据号"}, {"ZYH000", "住院号"}, {"XM0000", "姓名"},
    {"XMMC00", "项目"},   {"XMSL00", "数量"},     {"HJJE00", "金额"},   {"CZRQ00", "日期"},   {"CZSJ00", "时间"},
    {"CZYXM0", "操作员"}};
const std::vector<GridColumn> kInvoiceItemColumns = {{"XMMC00", "项目"}, {"XMJE00", "金额"}};
const std::vector<GridColumn> kReturnColumns = {
    {"YPQLPC", "退药批次"}, {"TQDJH0", "单据号"}, {"JZDH00", "结账单号"}, {"ZYH000", "住院号"}, {"BRXM00", "姓名"},
    {"YPMC00", "药品"},     {"YPZSL0", "数量"},   {"LSDJ00", "单价"},     {"SRRQ00", "日期"},   {"SRSJ00", "时间"},
    {"ZWXM00", "操作员"}};

}  // namespace

TfrmZYSF_FYXX00_CXJS00::TfrmZYSF_FYXX00_CXJS00(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_FYXX00_CXJS00"));
  setWindowTitle(QStringLiteral("病人费用重新结算处理"));
  // Closing the window also deletes it, so the handlers below that call close() do it as their
  // last step and touch no member afterwards. The opener must not keep its pointer past the close.
  setAttribute(Qt::WA_DeleteOnClose);

  GroupBox1 = new QGroupBox(QStringLiteral("病人基本信息"), this);
  auto* g1 = new QGridLayout(GroupBox1);
  struct Field {
    QLineEdit** edit;
    const char* name;
    const char* label;
  };
  const Field fields[] = {{&edBRXM00, "edBRXM00", "姓名"},     {&edXB0000, "edXB0000", "性别"},
                          {&edJFLBMC, "edJFLBMC", "记费类别"}, {&edFBMC00, "edFBMC00", "费别"},
                          {&edFBBH00, "edFBBH00", "费别编号"}, {&edZYH000, "edZYH000", "住院号"},
                          {&edMRN000, "edMRN000", "病案号"},   {&edCWH000, "edCWH000", "床位号"},
                          {&edDQBQMC, "edDQBQMC", "病区"},     {&edDQKSMC, "edDQKSMC", "科室"}};
  // Five fields to a row, each taking two grid columns, label then edit. The eighth field,
  // edCWH000, has i = 7, so it lands in row 1 with its label in column 4 and its edit in column 5.
  int i = 0;
  for (const Field& f : fields) {
    *f.edit = ReadOnlyEdit(GroupBox1, f.name);
    g1->addWidget(new QLabel(QString::fromUtf8(f.label), GroupBox1), i / 5, (i % 5) * 2);
    g1->addWidget(*f.edit, i / 5, (i % 5) * 2 + 1);
    ++i;
  }

  auto* buttons = new QWidget(this);
  lbFPH000 = new QLabel(QStringLiteral("发票号"), buttons);
  lbFPH000->setObjectName(QStringLiteral("lbFPH000"));
  edFPH000 = new QLineEdit(QStringLiteral("0"), buttons);
  edFPH000->setObjectName(QStringLiteral("edFPH000"));
  btnOK = new QPushButton(QStringLiteral("重新结算(&Q)"), buttons);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnShengPi = new QPushButton(QStringLiteral("审批(&P)"), buttons);
  btnShengPi->setObjectName(QStringLiteral("btnShengPi"));
  btnSPOK = new QPushButton(QStringLiteral("审批确定(&D)"), buttons);
  btnSPOK->setObjectName(QStringLiteral("btnSPOK"));
  btnGSFYSB = new QPushButton(QStringLiteral("重新申报(&B)"), buttons);
  btnGSFYSB->setObjectName(QStringLiteral("btnGSFYSB"));
  btnGSFYSB->setVisible(false);
  BitBtn2 = new QPushButton(QStringLiteral("退出(&X)"), buttons);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  auto* hb = new QHBoxLayout(buttons);
  hb->addWidget(lbFPH000);
  hb->addWidget(edFPH000);
  hb->addStretch();
  for (QPushButton* b : {btnShengPi, btnSPOK, btnGSFYSB, btnOK, BitBtn2}) {
    b->setAutoDefault(false);
    hb->addWidget(b);
  }

  Pl_YBJSLX = new QGroupBox(this);
  Pl_YBJSLX->setObjectName(QStringLiteral("Pl_YBJSLX"));
  // The four radio buttons share one parent, which makes them exclusive in Qt: checking one clears
  // the others. The code that presets a settlement type therefore checks a single button and never
  // unchecks the rest.
  CBJSBFSYB = new QRadioButton(QStringLiteral("自费结算"), Pl_YBJSLX);
  CBJSBFSYB->setObjectName(QStringLiteral("CBJSBFSYB"));
  CBSFYBJS = new QRadioButton(QStringLiteral("医保结算"), Pl_YBJSLX);
  CBSFYBJS->setObjectName(QStringLiteral("CBSFYBJS"));
  CBSFSYJS = new QRadioButton(QStringLiteral("生育结算"), Pl_YBJSLX);
  CBSFSYJS->setObjectName(QStringLiteral("CBSFSYJS"));
  CBSFBJJS = new QRadioButton(QStringLiteral("保健结算"), Pl_YBJSLX);
  CBSFBJJS->setObjectName(QStringLiteral("CBSFBJJS"));
  cbYBCX = new QCheckBox(QStringLiteral("不发送医保冲销请求"), Pl_YBJSLX);
  cbYBCX->setObjectName(QStringLiteral("cbYBCX"));
  auto* pl = new QHBoxLayout(Pl_YBJSLX);
  // The list type is spelled out because the elements are of two different pointer types, from
  // which the compiler could not deduce a common one.
  for (QWidget* w : std::initializer_list<QWidget*>{CBJSBFSYB, CBSFYBJS, CBSFSYJS, CBSFBJJS, cbYBCX}) pl->addWidget(w);
  pl->addStretch();

  m1_ = new QStandardItemModel(this);
  m6_ = new QStandardItemModel(this);
  m2_ = new QStandardItemModel(this);
  mDetail2_ = new QStandardItemModel(this);
  m3_ = new QStandardItemModel(this);
  mDetail3_ = new QStandardItemModel(this);
  m4_ = new QStandardItemModel(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  // Builds one waiting page and hands the created grids back through the pointers. A null detail
  // means the page has a master grid only, as for the drug returns, and its detail name and model
  // are then not read.
  auto page = [this](const char* name, QTableView** master, const char* masterName, QStandardItemModel* mm,
                     QTableView** detail, const char* detailName, QStandardItemModel* dm) {
    auto* w = new QWidget(PageControl1);
    w->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(w);
    *master = RowsGrid(w, masterName, mm);
    l->addWidget(*master, 2);
    if (detail) {
      *detail = RowsGrid(w, detailName, dm);
      l->addWidget(*detail, 1);
    }
    return w;
  };
  TabSheet3 = page("TabSheet3", &DBGridEh1, "DBGridEh1", m1_, &DBGrid6, "DBGrid6", m6_);
  TabSheet4 = page("TabSheet4", &DBGridEh2, "DBGridEh2", m2_, &DBGrid2, "DBGrid2", mDetail2_);
  TabSheet2 = page("TabSheet2", &DBGridEh3, "DBGridEh3", m3_, &DBGrid3, "DBGrid3", mDetail3_);
  TabSheet5 = page("TabSheet5", &DBGridEh4, "DBGridEh4", m4_, nullptr, nullptr, nullptr);
  TabSheet1 = new QWidget(PageControl1);
  TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
  // Nine columns to match the nine cells of an approved item that FillApprovedGrid copies.
  // Selection is by single whole row, because a revoke works on one approval at a time.
  SGridSFXM00 = new QTableWidget(1, 9, TabSheet1);
  SGridSFXM00->setObjectName(QStringLiteral("SGridSFXM00"));
  SGridSFXM00->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SGridSFXM00->setSelectionBehavior(QAbstractItemView::SelectRows);
  SGridSFXM00->setSelectionMode(QAbstractItemView::SingleSelection);
  (new QVBoxLayout(TabSheet1))->addWidget(SGridSFXM00);
  // The order of these calls fixes the page numbers the rest of the class relies on: 0 to 3 are
  // the waiting lists as MasterOf and RowsOf map them, and 4 is the approved grid. Inserting or
  // moving a tab means changing those two methods and the comparisons with 3 and 4.
  PageControl1->addTab(TabSheet3, QStringLiteral("待审批的处方(&C) "));
  PageControl1->addTab(TabSheet4, QStringLiteral("待审批的非处方(&F) "));
  PageControl1->addTab(TabSheet2, QStringLiteral("待审批费用(&S) "));
  PageControl1->addTab(TabSheet5, QStringLiteral("待审批的医嘱处方(&Y) "));
  PageControl1->addTab(TabSheet1, QStringLiteral("已审批的项目(&H) "));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addWidget(Pl_YBJSLX);
  layout->addWidget(buttons);
  layout->addWidget(PageControl1, 1);
  resize(1100, 700);

  // Connected after the tabs are added, since a QTabWidget already reports a page change when its
  // first tab goes in.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
  connect(btnShengPi, &QPushButton::clicked, this, [this] { btnShengPiClick(); });
  connect(btnSPOK, &QPushButton::clicked, this, [this] { btnSPOKClick(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(btnGSFYSB, &QPushButton::clicked, this, [this] { btnGSFYSBClick(); });
  for (QTableView* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4})
    connect(g, &QTableView::doubleClicked, this, [this] { ApproveSelected(); });
  // The row is stored before the click handler runs, because on this page the handler revokes the
  // approval at approvedRow_.
  connect(SGridSFXM00, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
    approvedRow_ = row;
    btnShengPiClick();
  });
  connect(SGridSFXM00, &QTableWidget::currentCellChanged, this, [this](int row, int) { approvedRow_ = row; });
  // Only the first three pages have a detail grid to follow the selection. The selection models
  // exist by now because each grid was created with its model; giving a grid another model later
  // would replace its selection model and silently drop this connection.
  for (int p = 0; p < 3; ++p)
    connect(MasterOf(p)->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, p] { ShowDetails(p); });
}

// Has to be set before LoadCXJSPatient, which decides from the mode which buttons and tabs are
// shown.
void TfrmZYSF_FYXX00_CXJS00::SetCXJSMode(const QString& mode) { mode_ = ResettleModeOf(mode); }

// Comes before LoadCXJSPatient, which takes only the patient number and relies on stay_ and on the
// inpatient number shown in edZYH000. A field missing from the row leaves its edit empty.
void TfrmZYSF_FYXX00_CXJS00::TakeFinderStay(const QVariantMap& row) {
  finderRow_ = row;
  stay_ = row.value("ZYID00").toLongLong();
  auto text = [&row](const char* f) { return row.value(QString::fromLatin1(f)).toString().trimmed(); };
  edZYH000->setText(text("ZYH000"));
  edBRXM00->setText(text("XM0000"));
  edXB0000->setText(text("XB0000"));
  edJFLBMC->setText(text("JFLBMC"));
  edFBBH00->setText(text("FBBH00"));
  edFBMC00->setText(text("FBMC00"));
  edMRN000->setText(text("MRN000"));
  edDQKSMC->setText(text("DQKSMC"));
  edDQBQMC->setText(text("DQBQMC"));
  edCWH000->setText(text("RYCWH0"));
}

// Starts the window over for one patient: approvals are replaced, the session's values for the
// stay are rewritten, and the lists are read anew. The order matters in several places: StayValues
// must be read before the insurer values are copied from it, and the captions are set before the
// disease mark is appended to them.
void TfrmZYSF_FYXX00_CXJS00::LoadCXJSPatient(qint64 patient) {
  Database& db = HisDb();
  patient_ = patient;
  const SessionState& s = Session();
  // A fresh object drops whatever was approved for a patient loaded earlier, so those items cannot
  // slip into this stay's re-settlement.
  approvals_ = RefundApprovals(s.OperatorId, Param("ZY_TKPAR0_CZY000", "Y").toUpper() == QLatin1String("Y"));
  returnsSettledOnly_ = true;
  // "0" stands for no work-injury declaration; btnGSFYSBClick refuses on it. It is replaced
  // further down only if a serial is found.
  WorkInjurySerialNo = QStringLiteral("0");
  SettleSessionValues& ss = SettleSession();
  ss.DBZCode.clear();
  ss.DBZName.clear();
  ss.DBZInterfaceFlag = GetDBZInterfaceFlag(db, stay_);
  ss.DBZQuotaSettleOn = IsDBZQuotaSettle(db, LoadSettleLookupParams(), ss.DBZInterfaceFlag, stay_);
  btnGSFYSB->setVisible(false);
  StayValues = ResettleStay(db, patient, stay_);
  // What the re-settlement's insurer steps read of this stay.
  insurance::YBExchangeValues& yb = insurance::YB();
  // These go into the session-wide insurer values, not into the form. btnGSFYSBClick and the
  // serial lookup below read WorkInjuryRegNo from there.
  yb.YBRequestSfzhao = StayValues.value("BRZJBH").toString();
  yb.WorkInjuryRegNo = StayValues.value("GSDJH0").toString();
  ss.DBZRegCode = StayValues.value("DBZBM0").toString();
  ss.DBZRegName = StayValues.value("DBZMC0").toString();
  ss.CurInpatient.ZYID00 = stay_;
  ss.CurInpatient.BRID00 = patient;
  ss.CurInpatient.DBZStayCode = ss.DBZRegCode;
  ss.CurInpatient.DBZStayName = ss.DBZRegName;
  // The chosen disease starts empty, apart from the registered one copied above, so a choice made
  // for an earlier stay does not carry over.
  ss.CurInpatient.DBZChosenCode.clear();
  ss.CurInpatient.DBZFlag = QStringLiteral("N");
  if (Param("XT_TFXYSHBZ", "N").toUpper() == QLatin1String("Y")) {
    // Runs before RefreshLists so that the lists are read after these returns have been attempted.
    // Each error is shown in a box of its own and the load goes on.
    for (const QString& error : ReturnUndrawnDrugs(db, edZYH000->text(), s.OperatorId))
      ShowCaptionedBox(QStringLiteral("错误"), error, BoxError);
  }

  RefreshLists();

  QString caption = QStringLiteral("病人费用重新结算处理");
  if (StoreParam(QStringLiteral("ZY_SFQYCZPJKPJK"), QStringLiteral("N")) == QLatin1String("Y") &&
      Params().InvoicingSystemOn == QLatin1String("Y") && Services().invoicingStatusText)
    caption += Services().invoicingStatusText(1);
  if (s.NonTaxBillOn == QLatin1String("Y") || s.NonTaxBillOn == QLatin1String("M")) caption = GetNonTaxMonitorText(caption);
  setWindowTitle(caption);

  // In this mode the window only approves: no re-settle button and no invoice number, whose label
  // is reused for the hint that approvals count only after they are confirmed.
  if (mode_ == kRefundApprovalOnly) {
    btnShengPi->setVisible(true);
    btnSPOK->setVisible(true);
    btnOK->setVisible(false);
    edFPH000->setVisible(false);
    lbFPH000->setText(QStringLiteral("提示：审批后要点审批确定才算完成。"));
    lbFPH000->setStyleSheet(QStringLiteral("color: red; font-size: 9pt;"));
    setWindowTitle(QStringLiteral("住院病人退费审批处理"));
  }
  if (ApprovalIsSeparate() && mode_ != kRefundApprovalOnly) {
    // Approval is a step of its own: the re-settlement starts from the
    // confirmed items.
    btnShengPi->setVisible(false);
    btnSPOK->setVisible(false);
    // With the waiting pages hidden and the approval button hidden too, the approved grid cannot
    // be changed here: ApproveSelected and RevokeApproval both return at once when btnShengPi is
    // not visible, and that covers double clicks as well.
    for (int p = 0; p < 4; ++p) PageControl1->setTabVisible(p, false);
    PageControl1->setCurrentWidget(TabSheet1);
    LoadApprovedItems();
  }

  // Appended last, to whatever title is set by then, because the approval-only branch above
  // replaces the whole title and would wipe the mark out.
  if (ss.DBZInterfaceFlag != kNoDBZInterface)
    setWindowTitle(windowTitle() + (ss.DBZRegCode.isEmpty()
                                        ? QStringLiteral("【单病种未登记】")
                                        : QStringLiteral("【单病种已登记 编码:") + ss.DBZRegCode + QStringLiteral(" 名称:") +
                                              ss.DBZRegName + QStringLiteral("】")));

  const QString serial = WorkInjurySerial(db, stay_, yb.WorkInjuryRegNo);
  if (!serial.isEmpty()) {
    WorkInjurySerialNo = serial;
    btnGSFYSB->setVisible(true);
  }
  // Needs patient_, stay_ and StayValues, all set above.
  SetSettleKindOptions(StayValues.value("RYLB00").toString().trimmed(), StayValues.value("FBBH00").toInt());
  FillApprovedGrid();
  // Called directly because the button states depend on the row counts just read, and a
  // page-change signal comes only when the page really changes.
  PageControl1Change();
}

// Collects what is known of the stay, lets ChooseSettleKind decide, and copies the decision into
// the controls and members. The preset is not final: btnOKClick reads the radio buttons again at
// the time of the confirm.
void TfrmZYSF_FYXX00_CXJS00::SetSettleKindOptions(const QString& admissionCategory, int feeCategory) {
  SettleKindInputs in;
  in.fee = feeCategory;
  in.admissionCategory = admissionCategory;
  in.interfaceKindUpper = Session().YBInterfaceKindUpper;
  in.patient = patient_;
  in.stay = stay_;
  in.thirdSchemeMember = StayValues.value("SFBJ00").toString().trimmed();
  in.thirdSchemeParam = Param("ZY_SFQYBJYBJK", "N").toUpper();
  in.maternityOffUnchecks = true;
  const SettleKindOptions o = ChooseSettleKind(HisDb(), insurance::SessionYBSettings(), in);
  // An empty chain, so nothing logged for the stay handled before is continued.
  YBLog = YBLogChain{};
  Pl_YBJSLX->setVisible(o.panelShown);
  // Hiding the panel is not enough: btnOKClick asks whether cbYBCX is enabled before it calls for
  // a supervisor, and a button stays checked, and is still read, while it is hidden.
  for (QWidget* w : std::initializer_list<QWidget*>{CBJSBFSYB, CBSFYBJS, CBSFSYJS, cbYBCX}) w->setEnabled(o.panelShown);
  CBSFBJJS->setEnabled(o.panelShown && o.thirdEnabled);
  // Self-pay is the fallback for a kind that matches none of the three tests below, so one button
  // ends up checked in every case.
  QRadioButton* checked = CBJSBFSYB;
  if (o.checked == SettleKind::Ordinary) checked = CBSFYBJS;
  if (o.checked == SettleKind::Maternity) checked = CBSFSYJS;
  if (o.checked == SettleKind::Third) checked = CBSFBJJS;
  checked->setChecked(true);
  cbYBCX->setChecked(o.noReversal);
  SYInterfaceFlag = o.syInterface;
  SYDiseaseFlag = o.syDisease;
  MainDiagCode = o.mainDiagnosis;
  // The session's interface kind is left as it was unless the decision explicitly sets one, even
  // to an empty text.
  if (o.setInterfaceKind) Session().YBInterfaceKind = o.interfaceKind;
}

// Registers the stay with the insurer under the given kind and keeps the serial that comes back in
// two places: StayValues for this form and the session's insurer values for the exchange. If the
// registration fails it returns false before either is written, so the earlier serial stays.
bool TfrmZYSF_FYXX00_CXJS00::RegisterYBAdmission(const QString& kind, const QString& ruralFlag, qint64 stay) {
  YBAdmissionStay a;
  a.stay = stay;
  a.ruralFlag = ruralFlag;
  a.name = edBRXM00->text();
  a.admissionDate = StayValues.value("RYRQ00").toString().trimmed();
  a.admissionCategory = StayValues.value("RYLB00").toString().trimmed();
  const bool ward = Param("ZY_YBFSRYKSSFSYBQ", "N") == QLatin1String("Y");
  // The parameter chooses what is reported as the department: the ward in RYBQ00 for "Y",
  // otherwise the department in RZKS00.
  a.deptName = GetDeptName(StayValues.value(ward ? "RYBQ00" : "RZKS00").toDouble());
  QString serial;
  if (!RegisterStayYBAdmission(kind, a, StayValues.value("BRZJBH").toString().trimmed(), &serial)) return false;
  StayValues["BJZYH0"] = serial;
  insurance::YB().YBRequestThirdZylsh = serial;
  return true;
}

// Rereads the four waiting lists and their details. The approvals supply the keys to leave out,
// which is how an approved row disappears from its list and a revoked one comes back; nothing is
// removed from the lists by hand. Database errors are not caught here, so the callers wrap it
// where they want their own message.
void TfrmZYSF_FYXX00_CXJS00::RefreshLists() {
  Database& db = HisDb();
  // All four row sets are replaced before a model is filled. Filling a model can move the current
  // row, which runs ShowDetails, and that reads these row sets.
  prescriptions_ = ReversingPrescriptions(db, stay_, approvals_.excludedPrescriptions());
  orders_ = ReversingOrders(db, stay_, approvals_.excludedOrders());
  charges_ = InvoicedChargeLines(db, patient_, stay_, approvals_.excludedCharges());
  returns_ = WardDrugReturns(db, stay_, approvals_.excludedDrugReturns(), returnsSettledOnly_);
  FillRowsModel(m1_, prescriptions_, kPrescriptionColumns);
  FillRowsModel(m2_, orders_, kOrderColumns);
  FillRowsModel(m3_, charges_, kChargeColumns);
  FillRowsModel(m4_, returns_, kReturnColumns);
  // A line not registered at the desk is drawn red, one already refunded
  // green (green wins).
  for (int r = 0; r < charges_.size(); ++r) {
    // Only the mark "Z" counts as not refunded, so a line with an empty mark turns green. Likewise
    // anything but "1" in SFYDJ0 counts as not registered at the desk. A line with "Z" and "0" is
    // red; one with another mark and "0" is green.
    const bool refunded = charges_.value(r, "CXBZ00").toString().trimmed() != QLatin1String("Z");
    const bool foreign = charges_.value(r, "SFYDJ0").toString().trimmed() != QLatin1String("1");
    if (!refunded && !foreign) continue;
    const QBrush brush(refunded ? Qt::darkGreen : Qt::red);
    for (int c = 0; c < m3_->columnCount(); ++c)
      if (QStandardItem* it = m3_->item(r, c)) it->setForeground(brush);
  }
  // Done explicitly for the three pages with details, since a reread may leave the current row
  // where it was and then no selection signal comes.
  for (int p = 0; p < 3; ++p) ShowDetails(p);
}

void TfrmZYSF_FYXX00_CXJS00::ShowDetails(int page) {
  QTableView* master = MasterOf(page);
  const PickRows& rows = RowsOf(page);
  // Without a current row the first one is taken, the same fallback ApproveSelected uses, so the
  // details shown belong to the row an approval would take. With an empty list r is -1 and the
  // detail grid is emptied without a query.
  const int r = master->currentIndex().isValid() ? master->currentIndex().row() : (rows.size() > 0 ? 0 : -1);
  Database& db = HisDb();
  if (page == 0)
    FillRowsModel(m6_, r < 0 ? PickRows{} : PrescriptionLines(db, rows.value(r, "CFLSH0").toLongLong()),
                  kPrescriptionLineColumns);
  if (page == 1)
    FillRowsModel(mDetail2_, r < 0 ? PickRows{} : OrderLines(db, rows.value(r, "YJDJH0").toLongLong()), kOrderLineColumns);
  // The details of a charge are the items of the settlement it belongs to, found by JZDH00, not a
  // breakdown of the charge line itself. Charges of one settlement therefore show the same
  // details.
  if (page == 2)
    FillRowsModel(mDetail3_, r < 0 ? PickRows{} : SettlementItemRows(db, rows.value(r, "JZDH00").toLongLong()),
                  kInvoiceItemColumns);
}

// Must stay in step with RowsOf and with the tab order: row n of the grid is taken as row n of the
// list. Any page beyond 2 gives the drug returns, so callers rule out the approved page first.
QTableView* TfrmZYSF_FYXX00_CXJS00::MasterOf(int page) const {
  switch (page) {
    case 0: return DBGridEh1;
    case 1: return DBGridEh2;
    case 2: return DBGridEh3;
    default: return DBGridEh4;
  }
}

const PickRows& TfrmZYSF_FYXX00_CXJS00::RowsOf(int page) const {
  switch (page) {
    case 0: return prescriptions_;
    case 1: return orders_;
    case 2: return charges_;
    default: return returns_;
  }
}

int TfrmZYSF_FYXX00_CXJS00::ListRowCount(int page) const { return RowsOf(page).size(); }

// Does from code what a click does: the page change updates the buttons and the new current row
// loads its details. The row is not checked; an index outside the model is invalid and leaves no
// current row.
void TfrmZYSF_FYXX00_CXJS00::SelectListRow(int page, int row) {
  PageControl1->setCurrentIndex(page);
  QTableView* g = MasterOf(page);
  g->setCurrentIndex(g->model()->index(row, 0));
}

void TfrmZYSF_FYXX00_CXJS00::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  // Qt can deliver the show event again, for example when a minimised window is restored. Without
  // the flag that would reset the invoice number and jump back to the first page in the middle of
  // the work.
  if (shown_) return;
  shown_ = true;
  FormShow();
}

// First-show setup, run once. With ZY_PJHSC0 at "1" the invoice number comes from the operator's
// current batch and cannot be typed; without a batch it is "0" and the transfer mark is empty.
// Otherwise the field starts at "0" and stays editable.
void TfrmZYSF_FYXX00_CXJS00::FormShow() {
  if (Param("ZY_PJHSC0", "0") == QLatin1String("1")) {
    edFPH000->setReadOnly(true);
    const std::optional<InvoiceBatch> b = CurrentInvoiceBatch(HisDb(), Session().OperatorId);
    edFPH000->setText(b && !b->number.isEmpty() ? b->number : QStringLiteral("0"));
    InvoiceSentFlag = b ? b->transferMark : QString();
  } else {
    edFPH000->setText(QStringLiteral("0"));
  }
  approvedRow_ = 0;
  // When approval is a separate step the first tab is hidden and the load has already selected the
  // approved page, which must stay in front.
  if (PageControl1->isTabVisible(0)) PageControl1->setCurrentIndex(0);
  PageControl1Change();
}

// Turns one button into two: on the waiting pages btnShengPi approves, on the approved page it
// revokes, and its caption follows. It has to run after each change of page or of row counts, as a
// list that has become empty must switch its approval buttons off.
void TfrmZYSF_FYXX00_CXJS00::PageControl1Change() {
  const int page = PageControl1->currentIndex();
  if (page < 4) {
    btnShengPi->setText(QStringLiteral("审批(&P)"));
    // For an absconded patient the re-settlement can be started from the approved page only. In
    // the other modes a waiting page leaves the button as it was.
    if (mode_ == kResettleAbsconded) btnOK->setEnabled(false);
    btnGSFYSB->setEnabled(false);
    const bool rows = RowsOf(page).size() > 0;
    btnShengPi->setEnabled(rows);
    btnSPOK->setEnabled(rows);
  } else {
    btnOK->setEnabled(true);
    // Stays enabled even with nothing approved; RevokeApproval then tells the user so.
    btnShengPi->setEnabled(true);
    btnSPOK->setEnabled(true);
    btnGSFYSB->setEnabled(true);
    btnShengPi->setText(QStringLiteral("撤消审批(&P)"));
  }
}

void TfrmZYSF_FYXX00_CXJS00::FillApprovedGrid() {
  const auto& items = approvals_.items();
  SGridSFXM00->clearContents();
  SGridSFXM00->setRowCount(int(items.size()) + 1);  // one empty row where the next approval goes
  SGridSFXM00->setHorizontalHeaderLabels({QString(), QStringLiteral("结账单号"), QStringLiteral("单据号"),
                                          QStringLiteral("住院号"), QStringLiteral("姓名"), QStringLiteral("操作日期"),
                                          QStringLiteral("操作时间"), QStringLiteral("金额"), QStringLiteral("项目类别")});
  // Grid row r is item r of the approvals, and RevokeApproval counts on that when it passes the
  // selected row on as the index. Sorting the grid would break it.
  for (int r = 0; r < int(items.size()); ++r)
    for (int c = 0; c < 9; ++c) SGridSFXM00->setItem(r, c, new QTableWidgetItem(items[r].cells[c]));
}

void TfrmZYSF_FYXX00_CXJS00::btnShengPiClick() {
  // Repeated in each handler because they are also reached by double click or from code, where a
  // hidden or disabled button would not stop them. isVisibleTo asks whether the button itself is
  // hidden inside the form, whether or not the form is on screen.
  if (!btnShengPi->isVisibleTo(this) || !btnShengPi->isEnabled()) return;
  if (PageControl1->currentIndex() == 4) RevokeApproval();
  else ApproveSelected();
}

void TfrmZYSF_FYXX00_CXJS00::ApproveSelected() {
  if (!btnShengPi->isVisibleTo(this) || !btnShengPi->isEnabled()) return;
  const int page = PageControl1->currentIndex();
  if (page > 3) return;
  QTableView* grid = MasterOf(page);
  const PickRows& rows = RowsOf(page);
  if (rows.size() == 0) return;
  const int r = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
  // A copy, since RefreshLists below replaces the list that rows refers to.
  const QVariantMap row = rows.row(r);
  try {
    Database& db = HisDb();
    RefundApprovals::Refusal refusal;
    if (page == 0) refusal = approvals_.ApprovePrescription(db, row);
    if (page == 1) refusal = approvals_.ApproveOrder(db, row);
    if (page == 2) refusal = approvals_.ApproveCharge(db, row);
    if (page == 3) {
      refusal = approvals_.ApproveDrugReturn(db, row);
      // From the first approved drug return on, the returns are queried with this flag off. It
      // comes back on only when a patient is loaded.
      if (!refusal.refused()) returnsSettledOnly_ = false;
    }
    if (refusal.refused()) {
      ShowCaptionedBox(refusal.caption, refusal.text, BoxWarning);
      grid->setFocus();
      return;
    }
    RefreshLists();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("审批失败!"), e.text());
    return;
  }
  FillApprovedGrid();
  // Keeps the cursor near the row just approved, so a series can be worked off. Approving the last
  // of five rows gives r = 4 with four rows left, so row 3 is selected; an emptied list gives -1
  // and nothing is selected.
  const int back = std::min(r, RowsOf(page).size() - 1);
  if (back >= 0) grid->setCurrentIndex(grid->model()->index(back, 0));
  PageControl1Change();
}

void TfrmZYSF_FYXX00_CXJS00::RevokeApproval() {
  if (!btnShengPi->isVisibleTo(this) || !btnShengPi->isEnabled()) return;
  if (approvals_.items().empty()) {
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("没有审批项目可以撤消!"), BoxInfo);
    return;
  }
  // A grid without a current cell reports row -1, which is raised to 0, the first approval. The
  // grid also has one empty row at its end; Revoke decides whether the index is valid, and on
  // false nothing is redrawn.
  if (!approvals_.Revoke(std::max(approvedRow_, 0))) return;
  try {
    RefreshLists();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("撤消审批失败!"), e.text());
  }
  // Runs even if the reread above failed, because the approval is already revoked in memory and
  // the grid has to show that.
  FillApprovedGrid();
}

void TfrmZYSF_FYXX00_CXJS00::LoadApprovedItems() {
  // Takes the items an earlier approval confirmed in the database, so the re-settlement can run on
  // approvals this window never made.
  approvals_.Load(ConfirmedRefundItems(HisDb(), stay_));
  FillApprovedGrid();
}

void TfrmZYSF_FYXX00_CXJS00::btnSPOKClick() {
  if (approvals_.items().empty()) {
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("没有项目可以审批确定!"), BoxInfo);
    return;
  }
  QStringList moved;
  try {
    // Returns the items that another operator has approved or refunded in the meantime. If there
    // are any, the user is told that the confirmation was not carried out, and the approvals stay
    // in the window so that they can be revoked or tried again.
    moved = ConfirmRefundApprovals(HisDb(), approvals_.items());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("审核确定操作失败!"), e.text());
    return;
  }
  if (!moved.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("系统提示"),
                     QStringLiteral("以下项目已被其他操作员审批或退款,本次审批确定未执行:\n") + moved.join(QLatin1Char('\n')),
                     BoxWarning);
    return;
  }
  ShowInfoBox(QStringLiteral("审批确定成功！"));
  // Cleared only after success. The items are now in the database, and the exit button would
  // otherwise warn that they are about to be lost.
  approvals_.Clear();
  FillApprovedGrid();
  try {
    RefreshLists();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("刷新失败!"), e.text());
  }
  PageControl1Change();
}

bool TfrmZYSF_FYXX00_CXJS00::PickSettlement(ResettleChoice& c) {
  TfrmZYSF_YJJTK0_CXJS00_REG000 picker(this);
  picker.LoadSettlements(stay_);
  // Also refused when the list is empty, since the dialog can be accepted without a row and there
  // would be none to read. On false the choice is left as it was.
  if (picker.exec() != QDialog::Accepted || picker.RowCount() == 0) return false;
  const QVariantMap row = picker.ChosenRow();
  c.settlement = row.value("JZDH00").toLongLong();
  c.ownerText = row.value("JZFS00").toString().trimmed();
  // Any text other than the two known ones, an empty one included, is taken as the baby's
  // settlement.
  c.owner = c.ownerText == kOwnerAllText      ? kOwnerAll
            : c.ownerText == kOwnerMotherText ? kOwnerMother
                                              : kOwnerBaby;
  return true;
}

// Builds the choice step by step, from checks that only read to prompts that need the user, and
// changes no settlement until RegisterResettlementDischarge or RunResettlement is called.
void TfrmZYSF_FYXX00_CXJS00::btnOKClick() {
  if (!btnOK->isVisibleTo(this) || !btnOK->isEnabled()) return;
  Database& db = HisDb();
  ResettleChoice c;
  c.patient = patient_;
  c.stay = stay_;
  // 1. The settlement type.
  c.settleType = CBSFYBJS->isChecked()   ? kSettleInsurance
                 : CBSFSYJS->isChecked() ? kSettleMaternity
                 : CBSFBJJS->isChecked() ? kSettleHealthCare
                                         : kSettleSelfPay;
  Session().YBInterfaceKind = CBSFSYJS->isChecked() ? QStringLiteral("sy") : QString();
  SettleSession().SettleType = c.settleType;
  // 2. The patient's identity number.
  const patients::SfzhValidation id =
      patients::ValidateSFZH(db, Param("ZY_JSSFZJYXZTS", "0,N"), StayValues.value("BRZJBH").toString(),
                             QStringLiteral("身份证"), StayValues.value("FBBH00").toInt(), QString());
  // Ends the transaction that the reading opened, so none stays open while a box waits for the
  // user. One that holds writes is left alone. The same line follows the other reads in this
  // handler for the same reason.
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  // The check has two strengths: reaction "Y" stops the re-settlement, "M" lets the user decide.
  // Without a message it goes on in either case.
  if (id.reaction == QLatin1String("Y") && !id.message.isEmpty())
    return ShowCaptionedBox(QStringLiteral("身份证校验失败"),
                            id.message + QStringLiteral("结算失败,请正确填写身份证后再结算!"), BoxError);
  if (id.reaction == QLatin1String("M") && !id.message.isEmpty() &&
      !AskYesNo(id.message + QStringLiteral("确定对病人进行重新结算?"), QStringLiteral("身份证校验提示")))
    return;
  // 3. The non-tax bill.
  if (Session().NonTaxBillOn == QLatin1String("Y") || Session().NonTaxBillOn == QLatin1String("M")) {
    const QString check = printing::CheckFPPrint(db, QStringLiteral("住院发票"), Session().OperatorId,
                                                 Session().NonTaxBillOn, Param("ZY_SFQYXPJJK", "N"))
                              .trimmed();
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
    if (!check.isEmpty()) return ShowMessageBox(check, 0);
  }
  // 4, 5. The invoice number.
  if (!edFPH000->isHidden()) {
    // The number on screen may be stale, as it was read when the window opened. If the field shows
    // 100 and the current number is 105, the user either accepts 105, which is put into the field,
    // or the handler stops. An empty answer keeps what is shown.
    const QString current = cashier::GetCurrentFPNumber(db, Param("ZY_PJHSC0", "0"), Session().OperatorId).trimmed();
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
    if (!current.isEmpty() && current != edFPH000->text().trimmed()) {
      if (!AskYesNo(QStringLiteral("发票序号[") + edFPH000->text().trimmed() +
                        QStringLiteral("]已被使用,请确认[是][否]重新生成新发票序号？新发票序号[") + current +
                        QStringLiteral("]"),
                    QStringLiteral("票据序号错误提示")))
        return;
      edFPH000->setText(current);
    }
    // Tested after a possible renumbering, so an operator whose number has just been filled in is
    // not turned away for having none.
    if (Param("ZY_PJWLYBNSY", "N").startsWith(QLatin1Char('Y')) && edFPH000->text().trimmed() == QLatin1String("0"))
      return ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("未领用票据不能操作系统！"), BoxWarning);
  }
  // 6. Refunds of unsettled charges still to be corrected.
  const QString uncorrected = UncorrectedRefunds(db, stay_);
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  if (!uncorrected.isEmpty() &&
      !AskYesNo(QStringLiteral("该住院病人还有") + uncorrected + QStringLiteral("是否继续进行重新结算吗?"),
                QStringLiteral("结算确认")))
    return;
  // 7, 8. The settlement to settle again.
  btnOK->setEnabled(false);
  if (!PickSettlement(c)) return;
  // 10. A baby's settlement is settled again at own expense.
  if (StayValues.value("FBBH00").toString() == QLatin1String("3") && c.owner == kOwnerBaby) {
    // The controls are changed, not just the choice, because withoutInsurer and noReversal are
    // read from them below. Disabling the box also keeps the supervisor's question further down
    // from being asked.
    cbYBCX->setChecked(true);
    cbYBCX->setEnabled(false);
    CBJSBFSYB->setChecked(true);
    // The type was read from the radio buttons before the settlement was known, so it has to be
    // corrected here as well.
    c.settleType = kSettleSelfPay;
  }
  c.withoutInsurer = CBJSBFSYB->isChecked();
  c.noReversal = cbYBCX->isChecked();
  // 11. Approved items of another settlement.
  if (approvals_.settlement() != 0 && approvals_.settlement() != c.settlement &&
      !AskYesNo(QStringLiteral("你所选择的结算单据不对！是否继续？"), QStringLiteral("操作失败"))) {
    btnOK->setEnabled(true);
    return;
  }
  // 14. The reason and the approver.
  if (c.settlement == 0) {
    ShowCaptionedBox(QStringLiteral("操作失败"), QStringLiteral("没有结算记录!请选择结算记录"), BoxWarning);
    btnOK->setEnabled(true);
    return;
  }
  // Money back of a stay whose baby was settled apart may go through the
  // deposit account; a baby's own settlement pays it out.
  if (c.owner != kOwnerBaby) {
    const bool babyApart = BabySettledSeparately(db, stay_);
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
    // Any setting other than "N" sends the money to the deposit account without a question; with
    // "N" the user is asked. If the baby was not settled apart, refundAsDeposit keeps its initial
    // value.
    if (babyApart)
      c.refundAsDeposit = Param("ZY_BRCXTHXJSFCRZH", "N") != QLatin1String("N") ||
                          AskYesNo(QStringLiteral("是否将病人的退款金额以预交款方式退出!"), QStringLiteral("系统提示"));
  }
  // Whether the ward has discharged the stay, asked before the prompt so
  // that it presets a reason the stay can take.
  const auto wardDischarged = [&] {
    const int discharging = db.scalar("select count(1) from VW_ZY_ZYZH00 where BRZT00 = '3' and BRID00 = :lvBRID00",
                                      {{":lvBRID00", patient_}})
                                .toInt();
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
    return discharging > 0;
  };
  deposits::TfrmZYSF_YJJTK0_TKSH00_REG000 audit(this);
  audit.SetMotherBaby(c.ownerText);
  audit.SetWardDischarged(wardDischarged());
  audit.SetMode(mode_ == kResettleAbsconded ? QStringLiteral("逃跑病人重新结算并出院") : QStringLiteral("重新结算"));
  if (audit.exec() != QDialog::Accepted) {
    btnOK->setEnabled(true);
    return;
  }
  c.reason = audit.Reason();
  c.approver = audit.Approver();
  // 6. A discharge registration needs the ward's discharge first.
  if (c.reason == QStringLiteral("出院登记") || c.reason == QStringLiteral("重新结算并出院登记")) {
    // Asked again instead of reusing the answer from before the prompt, which may have been open
    // for a while. The prompt only presets a reason; this is the check that refuses a discharge.
    if (!wardDischarged()) {
      ShowCaptionedBox(QStringLiteral("错误提示"), QStringLiteral("该病人不能出院登记,请先做出院审请"), BoxWarning);
      btnOK->setEnabled(true);
      return;
    }
  }
  if (c.reason == QStringLiteral("出院登记")) {
    // Only the insurer's discharge: nothing of the settlement changes, no
    // amount is told and no invoice printed.
    WindowSettlePrompts prompts(this);
    if (!RegisterResettlementDischarge(db, c, prompts)) {
      btnOK->setEnabled(true);
      return;
    }
    if (mode_ == kResettleAbsconded) MarkAbscondedSettled(db);
    approvals_.Clear();
    close();
    return;
  }
  // "0" means that no invoice number is used, and the transfer check below lets it pass.
  c.invoiceNo = edFPH000->isHidden() ? QStringLiteral("0") : edFPH000->text().trimmed();
  // 14.3-14.5 The electronic bill, the invoice range issued to it, the
  // invoicing system.
  c.billState = cashier::GetEBillState(db, cashier::SessionEBillSettings());
  // Kept in the session as well as in the choice, so the bill state is read once here for both.
  SettleSession().CallBillInfo.BillState = c.billState;
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  if (c.billState == 2) {
    ShowCaptionedBox(QStringLiteral("错误"), QStringLiteral("新财政发票远程连接失败,无法正常打印发票！"), BoxError);
    btnOK->setEnabled(true);
    return;
  }
  // With a bill state of 0 or more, the number's batch must carry the transfer mark "1" that
  // FormShow read. For example, state 1 with number 123 and an empty mark is refused, while the
  // same state with number "0" goes on.
  if (c.billState >= 0 && InvoiceSentFlag.trimmed() != QLatin1String("1") && c.invoiceNo != QLatin1String("0")) {
    ShowCaptionedBox(QStringLiteral("错误"),
                     QStringLiteral("票据号[") + c.invoiceNo +
                         QStringLiteral("]未下发给开票系统,请在票据领用管理界面把对应的发票下发给开票系统！"),
                     BoxError);
    btnOK->setEnabled(true);
    return;
  }
  const printing::KPSettings kp = printing::SessionKPSettings();
  // The connection is tried only when the invoicing system is in use and the bill state is -1, as
  // the conditions are tested from left to right. A result of 0 means that it failed.
  if (kp.inUse() && c.billState == -1 && printing::ConnectKP(db, kp) == 0) {
    ShowCaptionedBox(QStringLiteral("错误"), QStringLiteral("连接开票系统不成功,请检查系统！"), BoxError);
    btnOK->setEnabled(true);
    return;
  }
  // Keeping the insurer's settlement of an insured stay while the hospital's
  // is settled again is a supervisor's decision, and it is recorded.
  if (c.noReversal && cbYBCX->isEnabled() && !c.withoutInsurer && StayValues.value("FBBH00").toString() == "3") {
    const QString document = GetSettlementYBDJH0(db, c.settlement);
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
    // A plain copy for the callback, which then needs neither c nor this form. The callback writes
    // through the database object it is given, not through db.
    const qint64 settlement = c.settlement;
    if (!document.isEmpty() && document != QLatin1String("0") &&
        !insurance::SupervisorAllowsKeepingInsurer(this, [settlement](Database& own, int supervisor) {
          RecordKeptInsurerSettlement(own, Session().OperatorId, supervisor, settlement);
        })) {
      btnOK->setEnabled(true);
      return;
    }
  }
  // Taken this late so that the run gets the approvals as they stand after all the prompts.
  c.items = approvals_.items();
  WindowSettlePrompts prompts(this);
  SettlementRun run;
  ResettleDepositReturn deposited;
  // The turning point: on false the window stays open with its approvals and the button is enabled
  // for another try. After success nothing below returns early; the failures caught there are told
  // or passed over and the window still closes, because the settlement is done.
  if (!RunResettlement(db, c, prompts, &run, &deposited)) {
    btnOK->setEnabled(true);
    return;
  }
  // What the old settlement gave back against what the new one gives.
  Money amount;
  try {
    // Old minus new, so a positive amount is owed by the patient. If the old settlement gave back
    // 500 and the new one gives 300, the result is 200 to collect; 300 against 500 gives -200,
    // which is paid out as 200. If the reading fails the amount stays zero, and neither the box
    // nor the receipt of the difference follows.
    amount = GetSettlementAmount(db, stay_, c.settlement, 0) - GetSettlementAmount(db, stay_, run.settlementNo, 1);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取重新结算金额失败!"), e.text());
  }
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  if (amount > Money())
    ShowCaptionedBox(QStringLiteral("重新结算提示"),
                     QStringLiteral("重新结算操作成功,请向病人补收现金:") + amount.toString(2) +
                         QStringLiteral("元! 同时请病人在票据上签字! "),
                     BoxInfo);
  else if (amount < Money())
    ShowCaptionedBox(QStringLiteral("重新结提示"),
                     QStringLiteral("重新结算操作成功,请退还病人现金:") + (-amount).toString(2) +
                         QStringLiteral("元! 同时请病人在票据上签字! "),
                     BoxInfo);
  // The collection or refund receipt of the difference, when there is one.
  if (!amount.isZero()) printing::PrintCXJSReceipt(db, printing::SessionInvoicePrintSettings(db), run.settlementNo);
  // The deposit paper of the difference, when it crossed the desk through
  // the deposit account.
  if (deposited.document != 0) PrintDepositReturnReceipt(db, deposited);
  // The invoicing system's number of the old invoice is void once the
  // re-settlement is kept.
  if (run.PrintPaperInvoice == QLatin1String("Y") && Params().ParamSFQYCZPJKPJK == QLatin1String("Y") &&
      Params().InvoicingSystemOn == QLatin1String("Y")) {
    const printing::KPSettings kp = printing::SessionKPSettings();
    try {
      // Uses c.settlement, the old one, and not run.settlementNo, whose invoice is the valid one
      // now. A false result is told; an exception is passed over.
      if (!printing::VoidKPInvoice(db, kp, kp.ZY_KP_ZYFPDYPLBH, SettlementPaperSerial(db, c.settlement), c.settlement))
        ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("开票系统作废票据失败！,请重新作废开票系统的票据号"), BoxInfo);
    } catch (const std::exception&) {
      // The cashier voids it again from the invoicing system's own window.
    }
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
  }
  if (mode_ == kResettleAbsconded) MarkAbscondedSettled(db);
  try {
    cashier::WriteHZYLDataFile(QString::number(patient_), QString::number(stay_), QString::number(run.settlementNo));
  } catch (const std::exception&) {
    ShowMessageBox(QStringLiteral("生成农村合作医疗接口数据文件失败!,请到票据使用稽核窗口重新生成。"), BoxPlain);
  }
  OfferHealthRecord(this, edFBBH00->text(), edZYH000->text(), patient_, stay_, run.settlementNo);
  approvals_.Clear();
  close();
}

// Called once the settlement or the discharge registration has succeeded, and commits on its own.
// A failure is shown but not passed on, so the caller still finishes and closes the window.
void TfrmZYSF_FYXX00_CXJS00::MarkAbscondedSettled(Database& db) {
  try {
    TransactionGuard tx(db);
    db.exec("update ZY_BRXXB0 set BRZT00 = '4' where ZYID00 = :lvZYID00", {{":lvZYID00", stay_}});
    tx.commit();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
  }
}

void TfrmZYSF_FYXX00_CXJS00::PrintDepositReturnReceipt(Database& db, const ResettleDepositReturn& deposited) {
  // The sign here runs opposite to the difference in btnOKClick: positive is money given back,
  // negative is money taken in. The paper shows the amount without a sign, so 200 prints as a
  // refund of 200.00 and -200 as a deposit of 200.00.
  const bool refund = deposited.amount > Money();
  // Kept in the account, the money did not cross the desk: no paper.
  if (refund && Param("ZY_BRCXTHXJSFCRZH", "N") != QLatin1String("N")) return;
  printing::DepositReceiptTexts t;
  t.payMethod = QStringLiteral("现金");
  t.patientName = edBRXM00->text().trimmed();
  t.inpatientNo = edZYH000->text().trimmed();
  t.documentNo = QString::number(deposited.document);
  t.amount = (refund ? deposited.amount : -deposited.amount).toString(2);
  t.stayId = double(stay_);
  try {
    // The printed number is that of the paper linked to the deposit document, reached through
    // PJH000, and not the document number itself.
    t.receiptNo = db.scalar("select C.PJXH00 from ZY_BRJFB0 A, ZY_PJSYQK C where A.PJH000 = C.PJH000"
                            " and A.DJH000 = :lvDJH000",
                            {{":lvDJH000", deposited.document}})
                      .toString()
                      .trimmed();
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
    // Shown before printing so that the right form can be put into the printer. Refund and deposit
    // use different papers.
    ShowCaptionedBox(QStringLiteral("打印提示"),
                     refund ? QStringLiteral("请放入住院退预交金票据!") : QStringLiteral("请放入住院预交金票据!"), BoxInfo);
    if (refund)
      printing::PrintYJJRefundReceipt(db, t);
    else
      printing::PrintYJJReceipt(db, t);
  } catch (const DbError& e) {
    // The deposit is booked already, so a print error only asks for a reprint and undoes nothing.
    ShowDbError(QStringLiteral("打印提示"), QStringLiteral("打印预交金票据失败，请补打预交金票据！"), e.text());
  }
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
}

// Declares a work-injury stay again with the approved items. It follows the confirm button's
// pattern of picking a settlement, asking for reason and approver, then running, but without the
// invoice and identity checks.
void TfrmZYSF_FYXX00_CXJS00::btnGSFYSBClick() {
  if (!btnGSFYSB->isVisibleTo(this) || !btnGSFYSB->isEnabled()) return;
  // Needs both the registration number and a serial other than "0"; without them it returns with
  // no message.
  if (insurance::YB().WorkInjuryRegNo.trimmed().isEmpty() || WorkInjurySerialNo.trimmed() == QLatin1String("0")) return;
  Database& db = HisDb();
  const WorkInjuryDeclarationRow declared = ReadWorkInjuryDeclaration(db, stay_);
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  // Any cancellation date means that the declaration was withdrawn, and it is refused before the
  // user is asked for anything.
  if (!declared.cancelledOn.isEmpty())
    return ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("费用申报已撤消,操作失败!"), BoxWarning);
  ResettleChoice c;
  c.patient = patient_;
  c.stay = stay_;
  if (!PickSettlement(c)) return;
  if (c.settlement == 0)
    return ShowMessageDialog(QStringLiteral("操作失败"), QStringLiteral("没有结算记录!请选择结算记录"), QString());
  deposits::TfrmZYSF_YJJTK0_TKSH00_REG000 audit(this);
  audit.SetMotherBaby(c.ownerText);
  audit.SetMode(QStringLiteral("退款"));
  if (audit.exec() != QDialog::Accepted) return;
  c.reason = audit.Reason().trimmed();
  c.approver = audit.Approver();
  c.items = approvals_.items();
  WindowSettlePrompts prompts(this);
  // On false the window stays open with its approvals, so the declaration can be tried again.
  if (!RedeclareWorkInjury(db, c, prompts)) return;
  approvals_.Clear();
  close();
}

void TfrmZYSF_FYXX00_CXJS00::BitBtn2Click() {
  // Asks only when something would be lost. With nothing approved, or with items that were loaded
  // from the database because approval is a separate step, the window closes at once; the tests
  // run from left to right, so the question is then not asked.
  if (approvals_.items().empty() || (ApprovalIsSeparate() && mode_ != kRefundApprovalOnly) ||
      AskYesNo(QStringLiteral("确定取消病人费用退款操作吗?若退出,您所审批的项目将自动失效!"), QStringLiteral("退出确认")))
    close();
}

void TfrmZYSF_FYXX00_CXJS00::closeEvent(QCloseEvent* event) {
  for (const QString& dir : {Session().YBExchangeDir, Session().NHExchangeDir}) {
    // An empty folder name has to be skipped: QDir takes it as the current directory, and the two
    // files would be deleted there.
    if (dir.trimmed().isEmpty()) continue;
    // Clears the exchange files from both insurer folders so that neither is left behind after the
    // window closes. A file that does not exist just makes the removal return false, which is
    // ignored.
    QFile::remove(QDir(dir).filePath(QStringLiteral("reply.txt")));
    QFile::remove(QDir(dir).filePath(QStringLiteral("request.txt")));
  }
  TfrmOperateModel::closeEvent(event);
}

// --- the settlement picker ---------------------------------------------------

TfrmZYSF_YJJTK0_CXJS00_REG000::TfrmZYSF_YJJTK0_CXJS00_REG000(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmZYSF_YJJTK0_CXJS00_REG000"));
  setWindowTitle(QStringLiteral("重新提示"));
  model_ = new QStandardItemModel(this);
  DBGrid1 = RowsGrid(this, "DBGrid1", model_);
  BtnConfirm = new QPushButton(QStringLiteral("确定(&Q)"), this);
  BtnConfirm->setObjectName(QStringLiteral("BtnConfirm"));
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  BtnExit->setObjectName(QStringLiteral("BtnExit"));
  auto* hb = new QHBoxLayout;
  hb->addStretch();
  hb->addWidget(BtnConfirm);
  hb->addWidget(BtnExit);
  auto* l = new QVBoxLayout(this);
  l->addWidget(DBGrid1);
  l->addLayout(hb);
  resize(700, 360);
  // The button and a double click on a row both accept, and the caller then asks ChosenRow for the
  // selection. The dialog itself changes nothing.
  connect(BtnConfirm, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
  connect(DBGrid1, &QTableView::doubleClicked, this, &QDialog::accept);
}

// Has to be called before exec(). The rows are kept next to the model because ChosenRow returns
// fields that the grid does not show, such as JZFS00, from which PickSettlement derives the owner.
void TfrmZYSF_YJJTK0_CXJS00_REG000::LoadSettlements(qint64 stay) {
  stay_ = stay;
  rows_ = SettlementsToResettle(HisDb(), stay);
  FillRowsModel(model_, rows_,
                {{"XM0000", "姓名"}, {"ZYH000", "住院号"}, {"HJJE00", "合计金额"}, {"JZDH00", "结账单号"},
                 {"JZRQ00", "算结日期"}, {"JZSJ00", "结算时间"}});
  // The first row is preselected, so confirming at once takes it.
  if (rows_.size() > 0) DBGrid1->setCurrentIndex(model_->index(0, 0));
}

QVariantMap TfrmZYSF_YJJTK0_CXJS00_REG000::ChosenRow() const {
  // Falls back to row 0 without a selection. With an empty list there is no such row, so callers
  // check RowCount first, as PickSettlement does.
  const int r = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : 0;
  return rows_.row(r);
}

}  // namespace his::settlement
