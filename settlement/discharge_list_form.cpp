/*
 * Shows a filtered patient list and leads the selected stay through a chain of checks into the
 * settlement form. The mode given by SetCYJSMode decides the captions, the list's status filter
 * and which checks apply, so it belongs before the first load. LoadPatientList fills rows_ and the
 * grid, RowChanged refreshes what depends on the selected row, and btnOKClick passes that row to
 * Gate and then to HandOver. The grid and rows_ share row numbers, which CurrentRow relies on.
 */
#include "settlement/discharge_list_form.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "charges/charge_correction_form.h"
#include "charges/working_forms.h"
#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/shell/main_services.h"
#include "core/shell/main_window.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/picker_keys.h"
#include "deposits/account_service.h"
#include "insurance/devices/card_reading_service.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_session.h"
#include "printing/print_grid_form.h"
#include "settlement/discharge_list_service.h"
#include "settlement/rows_model.h"
#include "settlement/settle_form.h"

namespace his::settlement {

namespace {

// The order here is the column order of the grid, and btnBtnTSDYClick relies on it again when it
// matches printed columns by index.
const std::vector<GridColumn> kColumns = {{"SFJD00", "校对"},   {"CSMX00", "传明细"},   {"DQBQMC", "病区名称"}, {"DQKSMC", "科室名称"},
                           {"RYCWH0", "床位号"}, {"ZYH000", "住院号"},   {"MRN000", "病案号"},   {"XM0000", "姓名"},
                           {"XB0000", "性别"},   {"FBMC00", "费别"},     {"RYRQ00", "入院日期"}, {"RYSJ00", "入院时间"},
                           {"RYLB00", "入院类别"}, {"CYDJRQ", "出科日期"}, {"CYDJSJ", "出科时间"}};

// A column missing from the row gives an empty string, so the comparisons in Gate treat it like a
// blank value.
QString Text(const QVariantMap& row, const char* column) {
  return row.value(QString::fromLatin1(column)).toString().trimmed();
}

void Voice(const QString& act, const QString& text) {
  try {
    CallSendVoiceShowRequest(act, text);
  } catch (const std::exception&) {
    // The display is a courtesy to the patient; the desk goes on without it.
  }
}

// Trimmed so that a stored value padded with blanks still equals "Y" or "N" in the comparisons.
QString ParamY(const char* name, const char* def) {
  return StoreParam(QString::fromLatin1(name), QString::fromLatin1(def)).trimmed();
}

}  // namespace

TfrmZYSF_ChuYuanJieSuan::TfrmZYSF_ChuYuanJieSuan(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_ChuYuanJieSuan"));
  setWindowTitle(QStringLiteral("病区已做出院登记的病人列表"));
  // Closing also destroys the window. HandOver therefore closes it as its last step and touches no
  // member afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  GroupBox1 = new QGroupBox(QStringLiteral("查询待出院的病人(&S)"), this);
  edBQMC00 = new QComboBox(GroupBox1);
  edBQMC00->setObjectName(QStringLiteral("edBQMC00"));
  edBQMC00->setEditable(true);
  edBQMC00->setMaxVisibleItems(15);
  edZYH000 = new QLineEdit(GroupBox1);
  edZYH000->setObjectName(QStringLiteral("edZYH000"));
  edICKH00 = new QLineEdit(GroupBox1);
  edICKH00->setObjectName(QStringLiteral("edICKH00"));
  edICKH00->setReadOnly(true);
  SpeedButton1 = new QPushButton(QStringLiteral("读卡(&R)"), GroupBox1);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  BtnRefresh = new QPushButton(QStringLiteral("刷新(&S)"), GroupBox1);
  BtnRefresh->setObjectName(QStringLiteral("BtnRefresh"));
  auto* filters = new QHBoxLayout(GroupBox1);
  filters->addWidget(new QLabel(QStringLiteral("病区"), GroupBox1));
  filters->addWidget(edBQMC00);
  filters->addWidget(new QLabel(QStringLiteral("住院号"), GroupBox1));
  filters->addWidget(edZYH000);
  filters->addWidget(new QLabel(QStringLiteral("卡号"), GroupBox1));
  filters->addWidget(edICKH00);
  filters->addWidget(SpeedButton1);
  filters->addWidget(BtnRefresh);

  auto* panel3 = new QWidget(this);
  panel3->setObjectName(QStringLiteral("Panel3"));
  Label4 = new QLabel(QStringLiteral("病区已做出院登记的病人列表："), panel3);
  btnOK = new QPushButton(QStringLiteral("病人出院登记(&Q)"), panel3);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  // Stays disabled until RowChanged finds at least one row in the list.
  btnOK->setEnabled(false);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), panel3);
  BtnExit->setObjectName(QStringLiteral("BtnExit"));
  CKNDYBQZCY = new QCheckBox(QStringLiteral("年底医保强制出院"), panel3);
  CKNDYBQZCY->setObjectName(QStringLiteral("CKNDYBQZCY"));
  PanelZJ = new QWidget(panel3);
  PanelZJ->setObjectName(QStringLiteral("PanelZJ"));
  edJSZZRQ = new QDateEdit(PanelZJ);
  edJSZZRQ->setObjectName(QStringLiteral("edJSZZRQ"));
  edJSZZRQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  edJSZZRQ->setDate(QDate::currentDate());
  auto* zj = new QHBoxLayout(PanelZJ);
  zj->setContentsMargins(0, 0, 0, 0);
  auto* speedButton2 = new QLabel(QStringLiteral("结算截止日期(&J):"), PanelZJ);
  speedButton2->setBuddy(edJSZZRQ);
  zj->addWidget(speedButton2);
  zj->addWidget(edJSZZRQ);
  PanelZJ->hide();
  btnBtnTSDY = new QPushButton(QStringLiteral("特殊打印(&T)"), panel3);
  btnBtnTSDY->setObjectName(QStringLiteral("btnBtnTSDY"));
  ECBox_qfbz = new QComboBox(panel3);
  ECBox_qfbz->setObjectName(QStringLiteral("ECBox_qfbz"));
  auto* p3 = new QVBoxLayout(panel3);
  p3->addWidget(PanelZJ);
  auto* row3 = new QHBoxLayout;
  row3->addWidget(Label4);
  row3->addStretch();
  for (QWidget* w : std::initializer_list<QWidget*>{ECBox_qfbz, CKNDYBQZCY, btnBtnTSDY, btnOK, BtnExit}) row3->addWidget(w);
  p3->addLayout(row3);

  model_ = new QStandardItemModel(this);
  DBGrid1 = new QTableView(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1->setModel(model_);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->verticalHeader()->hide();
  Pnl_Zhzf = new QLabel(this);
  Pnl_Zhzf->setObjectName(QStringLiteral("Pnl_Zhzf"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addWidget(panel3);
  layout->addWidget(DBGrid1, 1);
  layout->addWidget(Pnl_Zhzf);
  resize(960, 560);
  // In a dialog an auto-default button would be pressed by Enter, which eventFilter uses to move
  // the focus.
  for (QPushButton* b : {SpeedButton1, BtnRefresh, btnOK, BtnExit, btnBtnTSDY}) b->setAutoDefault(false);

  connect(BtnRefresh, &QPushButton::clicked, this, [this] { LoadPatientList(); });
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
  connect(btnBtnTSDY, &QPushButton::clicked, this, [this] { btnBtnTSDYClick(); });
  // Filling the box in showEvent also changes its index. Without the shown_ test the list would be
  // queried while the filters are still being set up.
  connect(ECBox_qfbz, &QComboBox::currentIndexChanged, this, [this] {
    if (shown_) LoadPatientList();
  });
  // Emptying the inpatient number puts the cut-off date back to today, so a date chosen for one
  // patient does not stay for the next search.
  connect(edZYH000, &QLineEdit::textChanged, this, [this](const QString& t) {
    if (t.isEmpty()) edJSZZRQ->setDate(QDate::currentDate());
  });
  // The field takes whatever the reader delivered, even nothing, but only a card number that is
  // not blank starts a search.
  connect(SpeedButton1, &QPushButton::clicked, this, [this] {
    QString card;
    insurance::ReadPatientCard(QStringLiteral("1"), &card);
    edICKH00->setText(card);
    if (!card.trimmed().isEmpty()) LoadPatientList();
  });
  connect(DBGrid1, &QTableView::clicked, this, [this] { CellClicked(); });
  // Connected after setModel, because setModel gives the view a new selection model and a
  // connection to the earlier one would be lost.
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { RowChanged(); });
  for (QWidget* w : std::initializer_list<QWidget*>{edBQMC00, edZYH000, edICKH00, ECBox_qfbz, DBGrid1})
    w->installEventFilter(this);
}

// Modes not tested here keep the captions from the constructor. The button caption also feeds the
// title of the printed list through SpecialPrintWord, so changing a text here changes the
// printout. Hiding ECBox_qfbz in the annual mode also switches off the arrears filter in
// LoadPatientList.
void TfrmZYSF_ChuYuanJieSuan::SetCYJSMode(const QString& mode) {
  mode_ = mode;
  if (mode == kModeAbsconded) btnOK->setText(QStringLiteral("擅自出院病人结算(&Q)"));
  if (mode == kModeAudit) {
    btnOK->setText(QStringLiteral("病人出院审核(&Q)"));
    setWindowTitle(QStringLiteral("已做出院审核的病人列表"));
  }
  if (mode == kModeDischarge) btnOK->setText(QStringLiteral("病人出院结算(&Q)"));
  if (mode == kModeAnnual) {
    btnOK->setText(QStringLiteral("年度结算(&Q)"));
    setWindowTitle(QStringLiteral("在院的医保病人列表"));
    Label4->setText(QStringLiteral("在院的医保病人列表"));
    ECBox_qfbz->hide();
    CKNDYBQZCY->hide();
    PanelZJ->show();
    edJSZZRQ->setDate(QDate::currentDate());
  }
}

bool TfrmZYSF_ChuYuanJieSuan::PaymentPanelOn() const {
  return ParamY("ZY_VKYBCYJSXSYBZHZF", "N") == QLatin1String("Y");
}

void TfrmZYSF_ChuYuanJieSuan::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  // The set-up runs at the first show only; a later show keeps the filters the user has chosen.
  if (shown_) return;
  SetupCardNoEdit(SpeedButton1, edICKH00);
  Pnl_Zhzf->clear();
  // A height of zero collapses the payment line without removing it from the layout, so the other
  // code can go on clearing it.
  if (!PaymentPanelOn()) Pnl_Zhzf->setMaximumHeight(0);
  edBQMC00->clear();
  edBQMC00->addItem(kAllWards);
  ECBox_qfbz->clear();
  ECBox_qfbz->addItems({QStringLiteral("所有病人"), QStringLiteral("欠费病人"), QStringLiteral("未欠费病人")});
  ECBox_qfbz->setCurrentIndex(0);
  try {
    edBQMC00->addItems(DischargeWardNames(HisDb()));
    // The right is looked up only when the parameter is "Y". With "N" the check box stays visible
    // whatever rights the operator holds.
    if (ParamY("ZY_CYJSJMNDYBQZCYGNSFQXKZ", "N") == QLatin1String("Y") &&
        !HoldsForcedDischargeRight(HisDb(), Session().SystemCode, Session().OperatorId))
      CKNDYBQZCY->hide();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病区信息失败！"), e.text());
  }
  edBQMC00->setCurrentIndex(0);
  edBQMC00->setEditText(kAllWards);
  // Set last, so that the index changes made above do not start a search.
  shown_ = true;
}

// Collects the filters from the controls and replaces rows_ as a whole. Parameters are read at
// each load, so a changed setting takes effect at the next refresh.
void TfrmZYSF_ChuYuanJieSuan::LoadPatientList() {
  DischargeListFilter f;
  f.mode = mode_;
  f.auditFirst = ParamY("ZY_BRCYJSSFXXCYSH", "N");
  f.notYetDischarged = ParamY("ZY_WCKSFYXCYJS", "N");
  f.ward = edBQMC00->currentText();
  f.inpatientNo = edZYH000->text();
  f.cardNo = edICKH00->text();
  f.deskWard = qint64(Session().OperWardNo);
  // isHidden is true only when the box was hidden explicitly, as in the annual mode; isVisible
  // would also be false while the window itself is not shown. An index of -1, meaning no choice,
  // becomes 0, which sets no arrears filter.
  f.arrears = ECBox_qfbz->isHidden() ? 0 : qMax(0, ECBox_qfbz->currentIndex());
  try {
    rows_ = LoadDischargeList(HisDb(), f);
  } catch (const DbError& e) {
    // The old rows are dropped before the message appears, so no patient from an earlier search
    // can be settled after a failed one.
    rows_ = {};
    FillGrid();
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取出院病人信息失败！"), e.text());
    return;
  }
  if (rows_.size() == 0) {
    rows_ = {};
    FillGrid();
    ShowCaptionedBox(QStringLiteral("提示"),
                     QStringLiteral("没有符合要求的出院病人信息,可能是病区未做出院登记或病人信息未登记!"), BoxInfo);
    return;
  }
  FillGrid();
}

// The predicate picks out the rows with a balance below zero; a balance of exactly zero is not
// among them.
void TfrmZYSF_ChuYuanJieSuan::FillGrid() {
  FillRowsModel(model_, rows_, kColumns, [](const PickRows& rows, int r) {
    return Money::fromVariant(rows.value(r, QStringLiteral("ZYE000"))) < Money();
  });
  if (rows_.size() > 0) DBGrid1->selectRow(0);
  // An empty list selects no row and sends no signal, so the dependent controls are refreshed by a
  // direct call. With rows present this may run a second time after selectRow, which only repeats
  // the lookups.
  RowChanged();
}

// Without a current cell the first row counts as selected, and an empty list gives an empty map,
// which callers test with isEmpty. The grid row is used directly as an index into rows_, so the
// grid must not be sorted on its own.
QVariantMap TfrmZYSF_ChuYuanJieSuan::CurrentRow() const {
  const int r = DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : (rows_.size() > 0 ? 0 : -1);
  return r >= 0 ? rows_.row(r) : QVariantMap();
}

void TfrmZYSF_ChuYuanJieSuan::SelectRow(int index) {
  DBGrid1->setCurrentIndex(model_->index(index, 0));
  DBGrid1->selectRow(index);
}

// Runs for each change of row and may query the database for the annual rule and the uploaded
// payments.
void TfrmZYSF_ChuYuanJieSuan::RowChanged() {
  btnOK->setEnabled(rows_.size() > 0);
  const QVariantMap row = CurrentRow();
  // Cleared before the lookups, so a failed read cannot leave the previous patient's payments on
  // display.
  Pnl_Zhzf->clear();
  if (row.isEmpty()) return;
  try {
    ApplyAnnualSettleRule(row.value("ZYID00").toLongLong());
    // A YBZYH0 of "0" means the payments are not looked up and the panel stays blank.
    if (PaymentPanelOn() && Text(row, "YBZYH0") != QLatin1String("0"))
      Pnl_Zhzf->setText(UploadPaymentsText(StayUploadPayments(HisDb(), row.value("ZYID00").toLongLong())));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病人信息失败！"), e.text());
  }
}

// Decides whether the cut-off date is fixed by the insurance rule or left to the cashier. The flag
// starts as "N", so outside the annual mode, or with the setting "0,0", no rule applies and the
// date control is left as it is.
void TfrmZYSF_ChuYuanJieSuan::ApplyAnnualSettleRule(qint64 stay) {
  annualFlag_ = QStringLiteral("N");
  const insurance::YBExchangeSettings settings = insurance::SessionYBSettings();
  if (mode_ != kModeAnnual || settings.paramYBNDJSLXJZRQ.trimmed() == QLatin1String("0,0")) return;
  // The same rule function is asked twice: with "1" for the yes or no answer, and with "2" for the
  // date, which is needed only after a "Y".
  annualFlag_ = insurance::GetYBAnnualSettleRule(HisDb(), settings, QStringLiteral("1"), stay).trimmed();
  if (annualFlag_ == QLatin1String("Y")) {
    const QString date = insurance::GetYBAnnualSettleRule(HisDb(), settings, QStringLiteral("2"), stay).trimmed();
    // The date arrives as plain digits: four for the year, two for the month and two for the day.
    // The control is then locked, so the cashier cannot move away from the date the rule gives.
    edJSZZRQ->setDate(QDate(date.left(4).toInt(), date.mid(4, 2).toInt(), date.mid(6, 2).toInt()));
    edJSZZRQ->setEnabled(false);
  } else {
    edJSZZRQ->setDate(QDate::currentDate());
    edJSZZRQ->setEnabled(true);
  }
}

void TfrmZYSF_ChuYuanJieSuan::CellClicked() {
  const QVariantMap row = CurrentRow();
  // Each click clears the tick, so forced discharge has to be chosen again for the row just
  // clicked. The box is then enabled only for FBBH00 "3" outside the annual mode.
  CKNDYBQZCY->setChecked(false);
  CKNDYBQZCY->setEnabled(!row.isEmpty() && Text(row, "FBBH00") == QLatin1String("3") && mode_ != kModeAnnual);
}

// A null result means that no row was selected, a check refused, a database error was shown or the
// settlement form went away while loading. One handler covers both steps, so a DbError in any
// check also stops the settlement.
TfrmZYSF_FYJS00* TfrmZYSF_ChuYuanJieSuan::btnOKClick() {
  const QVariantMap row = CurrentRow();
  if (row.isEmpty()) return nullptr;
  try {
    if (!Gate(row)) return nullptr;
    return HandOver(row);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("出院结算检查失败！"), e.text());
    return nullptr;
  }
}

// Returns true only when the settlement form may open. The checks run in a fixed order and the
// first refusal ends them, so the cashier sees one reason at a time. Database errors pass through
// to btnOKClick.
bool TfrmZYSF_ChuYuanJieSuan::Gate(const QVariantMap& row) {
  Database& db = HisDb();
  const qint64 stay = row.value("ZYID00").toLongLong();
  const QString ybzyh = Text(row, "YBZYH0");
  // Stands before the branches on the mode, so an audit is held back by undispensed narcotics too.
  if (ParamY("ZY_ZYBRCZDMCFSFBNCY", "N") == QLatin1String("Y") && HasUndispensedNarcotics(db, Text(row, "ZYH000"))) {
    ShowWarningBox(QStringLiteral("该病人存在未发药的毒麻处方，不能做出院登记！"));
    return false;
  }
  // Applies to the annual mode with the parameter on and FBBH00 "3": the ward's approval must be
  // recorded as "Y" in KNDJS0, and a blank value refuses as well.
  if (mode_ == kModeAnnual && ParamY("ZY_NDJSSFBQSH", "N") == QLatin1String("Y") &&
      Text(row, "FBBH00") == QLatin1String("3") && Text(row, "KNDJS0") != QLatin1String("Y")) {
    ShowCaptionedBox(QStringLiteral("警告"), QStringLiteral("病区审核未通过,无法做年度结算！"), BoxWarning);
    return false;
  }
  // The audit mode ends inside this block: it returns false even after a successful audit, because
  // there is nothing to hand to the settlement form. The list is reloaded after the status has
  // changed, so the row shows its present state or drops out.
  if (mode_ == kModeAudit) {
    if (ParamY("ZY_BRCYJSSFXXCYSH", "N") == QLatin1String("N")) {
      ShowCaptionedBox(QStringLiteral("警告"), QStringLiteral("系统未设置出院结算须先进行出院审核,故不能进行操作"),
                       BoxWarning);
      return false;
    }
    if (!AskYesNo(QStringLiteral("确定对该病人进行出院审核吗？"), QStringLiteral("提示"))) return false;
    // Only a stay still discharged by the ward is audited: one another desk
    // settled or audited meanwhile keeps its state.
    if (!AuditDischarge(db, stay)) {
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("病人状态已改变,不能进行出院审核!"), BoxWarning);
      LoadPatientList();
      return false;
    }
    ShowCaptionedBox(QStringLiteral("成功"), QStringLiteral("病人出院审核成功!"), BoxInfo);
    LoadPatientList();
    return false;
  }
  // This mode needs at least one charge document not yet settled; a count of zero leaves nothing
  // to register as owed.
  if (mode_ == kModeAbsconded && CountUnsettledDocuments(db, Text(row, "ZYH000")) == 0) {
    ShowWarningBox(QStringLiteral("病人没有未结算的费用，不能做欠费出院登记"));
    return false;
  }
  // The balance test covers stays with YBZYH0 "0" and leaves out the absconded mode, where a debt
  // is expected.
  if (mode_ != kModeAbsconded && ybzyh == QLatin1String("0")) {
    // The second parameter counts only while the first is "M"; otherwise the value is "N" and the
    // balance is tested. The test is skipped when the result is "Y", the row has a DBZBM0 and
    // FBBH00 is "1".
    const QString dbzSelfPay = ParamY("ZY_YBDBZJSJK", "N") == QLatin1String("M") ? ParamY("ZY_DBZZFBRJKQY", "N")
                                                                                  : QStringLiteral("N");
    const bool skipped = dbzSelfPay == QLatin1String("Y") && !Text(row, "DBZBM0").isEmpty() &&
                         Text(row, "FBBH00") == QLatin1String("1");
    if (!skipped) {
      const Money balance = Money::fromVariant(row.value("ZYE000"));
      const Money group = Money::fromDouble(deposits::GetTTZHYE(db, QStringLiteral("1"), row.value("BRID00").toLongLong()));
      // The group amount can cover a debt on the stay: a balance of -120.00 with a group amount of
      // 150.00 gives 30.00 and passes, while 100.00 gives -20.00 and stops. A sum of exactly zero
      // passes.
      if (balance + group < Money()) {
        Voice(QStringLiteral("3"), balance.toString(2));
        ShowCaptionedBox(QStringLiteral("系统提示"),
                         QStringLiteral("病人账户金额不够,请通知病人补交足够的金额,至少要补交: ") +
                             balance.abs().toString(2) + QStringLiteral(" 元,再进行结算!"),
                         BoxInfo);
        DBGrid1->setFocus();
        return false;
      }
    }
  }
  // The default is "Y", so uncorrected orders block the discharge unless the parameter turns this
  // off.
  if (ParamY("ZY_YTFSFYXCY", "Y") == QLatin1String("Y")) {
    const QString kinds = UncorrectedOrderKinds(db, stay);
    if (!kinds.isEmpty()) {
      // The main window may be absent, and its action shows whether this operator can reach the
      // correction form. If so, a question offers to open it; if not, a message only tells what is
      // open. Both ways refuse, so the cashier must start again after correcting.
      const QAction* correction = frmMain ? frmMain->action(QStringLiteral("Action_FY_TF")) : nullptr;
      if (correction && correction->isEnabled() && correction->isVisible()) {
        if (AskYesNo(QStringLiteral("该住院病人有") + kinds +
                         QStringLiteral("的信息未更正,病人必须更正后才能办理出院手续,是否立刻更正吗?"),
                     QStringLiteral("更正确认")))
          OpenCorrection(row);
      } else {
        ShowCaptionedBox(QStringLiteral("更正提示"),
                         QStringLiteral("该住院病人有") + kinds +
                             QStringLiteral("的信息未更正,病人必须更正后才能办理出院手续,请立刻更正!"),
                         BoxInfo);
      }
      return false;
    }
  }
  // Only stays with a YBZYH0 other than "0" and an empty GSDJH0 are held back for unsent daily
  // bills. The count comes last in the condition, so the query runs only when the cheaper tests
  // have passed.
  if (ybzyh != QLatin1String("0") && ParamY("ZY_YBRQDFS", "N") == QLatin1String("Y") && Text(row, "GSDJH0").isEmpty() &&
      CountUnsentDailyBills(db, stay) > 0) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("该医保病人还有日清单未发送,请先发送后再进行出院结算!"),
                     BoxInfo);
    return false;
  }
  // Both sides are eight-digit year-month-day strings, so comparing them as text follows the
  // calendar. Today comes from the database server, not from the desk's clock, and an empty
  // discharge date never refuses.
  if (ParamY("ZY_CYJSSFBXZDJRQDYDQRQ", "N") == QLatin1String("Y") &&
      db.serverNow().date().toString(QStringLiteral("yyyyMMdd")) < Text(row, "CYDJRQ")) {
    ShowCaptionedBox(QStringLiteral("提示"),
                     QStringLiteral("出院登记日期不能在当前系统日期之后,请联系病区重新收治后再进行出院登记！"), BoxInfo);
    return false;
  }
  if (ParamY("ZY_XSWDJSFZHBRBYXCY", "N") == QLatin1String("Y") && Text(row, "BRZJBH").isEmpty()) {
    ShowWarningBox(QStringLiteral("病人身份证信息未完整，不允许出院结算！"));
    ShowPatientInfo(row);
    return false;
  }
  return true;
}

// Copies the row into a new settlement form, loads the patient there, shows the form and closes
// this list. The mode, flag and identifiers are set before LoadJSPatient, so they are in place
// when the loading runs.
TfrmZYSF_FYJS00* TfrmZYSF_ChuYuanJieSuan::HandOver(const QVariantMap& row) {
  // The guarded pointer becomes null if the form is destroyed while it loads the patient. It is
  // tested right after LoadJSPatient, and in that case this list stays open.
  QPointer<TfrmZYSF_FYJS00> f = new TfrmZYSF_FYJS00;
  f->edCYDJRQ->setText(Text(row, "CYDJRQ"));
  f->SetJSMode(mode_);
  f->JSZZRQ = edJSZZRQ->date().toString(QStringLiteral("yyyyMMdd"));
  // The flag is empty as long as no row has been through ApplyAnnualSettleRule, or when the rule
  // answered with blanks; both count as "N".
  if (annualFlag_.isEmpty()) annualFlag_ = QStringLiteral("N");
  f->SetAnnualSettleFlag(annualFlag_);
  f->edZYH000->setText(Text(row, "ZYH000"));
  f->edMRN000->setText(Text(row, "MRN000"));
  f->edBRXM00->setText(Text(row, "XM0000"));
  f->edBRXB00->setText(Text(row, "XB0000"));
  f->edKSMC00->setText(Text(row, "DQKSMC"));
  f->edBQMC00->setText(Text(row, "DQBQMC"));
  f->edCWH000->setText(Text(row, "RYCWH0"));
  f->edFBMC00->setText(Text(row, "FBMC00"));
  f->edYBZXMC->setText(Text(row, "YBZXMC"));
  f->edSFJSDW->setText(Text(row, "SFJSDW"));
  f->EdBRZJBH->setText(Text(row, "BRZJBH"));
  f->EdBRDH00->setText(Text(row, "BRDH00"));
  f->edRYRQ00->setText(FormatDateCn(Text(row, "RYRQ00")));
  f->EDRLLB->setText(Text(row, "RYLB00"));
  f->edJFLBMC->setText(Text(row, "JFLBMC"));
  f->edCYZDXX->setText(Text(row, "RCYFH0"));
  f->edCYZD00->setText(Text(row, "CYZD00"));
  f->ZYID00 = row.value("ZYID00").toLongLong();
  f->YBZYH0 = Text(row, "YBZYH0");
  f->JFLBID = row.value("JFLBID").toLongLong();
  f->LoadJSPatient(row.value("BRID00").toLongLong());
  if (!f) return nullptr;
  f->AdmitDate = Text(row, "RYRQ00");
  f->AdmitTime = Text(row, "RYSJ00");
  f->YearEndForcedDischarge = CKNDYBQZCY->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  charges::ShowWorkingForm(f);
  close();
  return f;
}

void TfrmZYSF_ChuYuanJieSuan::OpenCorrection(const QVariantMap& row) {
  // The correction form takes the stay as the charge finder hands it over.
  charges::OpenCorrectionForStay(row);
}

void TfrmZYSF_ChuYuanJieSuan::ShowPatientInfo(const QVariantMap& row) {
  // The patient-information form belongs to the admission desk and is
  // reached by class name; it fills itself from the list's row (the years of
  // age from the age text, as this list shows them). Without it the refusal
  // above stands alone.
  QWidget* w = CreateRegisteredForm(QStringLiteral("TfrmMZSF_ShowPsnInfo"));
  if (!w) return;
  // The method is called by name, so this file needs no header of that form. Its name and its
  // single QVariantMap argument must match what the form registers with Qt, as the compiler cannot
  // check them.
  QMetaObject::invokeMethod(w, "LoadSettlementRow", Qt::DirectConnection, Q_ARG(QVariantMap, row));
  if (auto* f = qobject_cast<TfrmOperateModel*>(w)) charges::ShowWorkingForm(f);
  else w->show();
}

void TfrmZYSF_ChuYuanJieSuan::btnBtnTSDYClick() {
  if (rows_.size() == 0) return;
  // The arrears box is hidden in the annual mode, so the subtitle then gives the cut-off date
  // instead of the arrears choice.
  const QString subtitle = ECBox_qfbz->isVisible()
                               ? QStringLiteral("查询情况: ") + ECBox_qfbz->currentText()
                               : QStringLiteral("查询情况: 结算截止日期 ") + edJSZZRQ->date().toString(QStringLiteral("yyyy-MM-dd"));
  const QString title = Session().HospitalShortName + QStringLiteral("住院病人 ") + SpecialPrintWord(btnOK->text()) +
                        QStringLiteral(" 表");
  const QString footer = QStringLiteral("制表人: ") + Session().OperatorName + QStringLiteral("   制表时间:") +
                         QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
  // The grid counts its stays under the inpatient numbers, as its footer does.
  printing::GridSnapshot grid = printing::SnapshotGrid(*DBGrid1);
  // Columns are matched by position, so the snapshot must have the same order as kColumns; the
  // double bound stops at the shorter of the two. One sum is added, for the counted column.
  for (size_t c = 0; c < kColumns.size() && c < grid.columns.size(); ++c) {
    if (QLatin1String(kColumns[c].field) == QLatin1String("SFJD00")) {
      grid.columns[c].footer = printing::FooterKind::StaticText;
      grid.columns[c].footerText = QStringLiteral("合计");
    } else if (QLatin1String(kColumns[c].field) == QLatin1String("ZYH000")) {
      grid.columns[c].footer = printing::FooterKind::Count;
      grid.sums << QString::number(grid.rows.size());
    }
  }
  grid.sumListActive = true;
  printing::PrintGridSnapshot(grid, title, subtitle, footer, {}, {}, {});
}

bool TfrmZYSF_ChuYuanJieSuan::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    const int key = ke->key();
    // Every key press except Up and Down is swallowed, so typing cannot change the choice. Enter
    // moves on to the main button when that can be used.
    if (watched == ECBox_qfbz) {
      if (IsEnterKey(key) && btnOK->isVisible() && btnOK->isEnabled()) btnOK->setFocus();
      return key != Qt::Key_Up && key != Qt::Key_Down;
    }
    if (watched == edICKH00 && IsEnterKey(key)) {
      // A failed read clears the field, and an empty field keeps the focus here so the card can be
      // tried again.
      if (!insurance::ReadMagneticCardOnEnter(QStringLiteral("1"), QStringLiteral("1"), edICKH00, key))
        edICKH00->clear();
      if (edICKH00->text().trimmed().isEmpty()) return true;
      focusNextChild();
      return true;
    }
    if (watched == edZYH000 && IsEnterKey(key)) {
      // An empty number starts no search, but the focus moves on in both cases.
      if (!edZYH000->text().trimmed().isEmpty()) LoadPatientList();
      focusNextChild();
      return true;
    }
    // The grid is left out, so Enter there goes on to the base class instead of moving the focus.
    if (IsEnterKey(key) && watched != DBGrid1) {
      focusNextChild();
      return true;
    }
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

}  // namespace his::settlement
