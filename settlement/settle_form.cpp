/*
 * Runs the inpatient settlement window: it loads a stay's unsettled charges, balances and
 * insurance details, lets the user pick a charge owner and an item, and preselects the kind of
 * settlement. LoadJSPatient relies on the stay, account and cutoff taken by TakeFinderStay and on
 * the mode set by SetJSMode, so both come first. LoadTotals then fills the screen through
 * LoadTotalsSteps and clears it again when a step stops. Choosing a summary row reloads the charge
 * lines, and choosing an owner reloads the totals. Insurance and settlement values are shared with
 * code outside the form through insurance::YB(), SettleSession() and Session().
 */
#include "settlement/settle_form.h"
#include "settlement/dbz_part_settle.h"
#include "settlement/settle_kind_options.h"
#include "settlement/yb_admission_register.h"

#include "settlement/settle_checks.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractTableModel>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/text_helpers.h"
#include "core/devices/printer_switch.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "core/session/sql_routines.h"
#include "core/shell/main_services.h"
#include "core/shell/main_window.h"
#include "core/widgets/picker_keys.h"
#include "insurance/devices/payer_libraries.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_sequences.h"
#include "insurance/yb_session.h"
#include "printing/settlement_invoice_print.h"
#include "settlement/daily_totals_form.h"
#include "settlement/disease_input_form.h"
#include "settlement/settle_dialogs_service.h"
#include "settlement/settle_lookups.h"
#include "settlement/settle_follow_ups.h"
#include "settlement/settle_kind.h"
#include "settlement/settle_session.h"
#include "settlement/yb_daily_upload.h"
#include "settlement/yb_settle_request_session.h"

namespace his::settlement {

namespace {

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(true);
  return e;
}

QPushButton* Button(QWidget* parent, const QString& caption, const char* name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  // Qt turns auto-default on for buttons inside a dialog, where Enter could then press one of
  // them. Off, Enter stays free for moving between fields.
  b->setAutoDefault(false);
  return b;
}

// The header list fixes the column count, so column numbers later given to SetCell must stay below
// its length.
QTableWidget* Grid(QWidget* parent, const char* name, const QStringList& headers) {
  auto* g = new QTableWidget(0, int(headers.size()), parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setHorizontalHeaderLabels(headers);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->verticalHeader()->hide();
  return g;
}

// The table takes ownership of the new item and deletes the one it replaces, so a cell can be
// rewritten freely.
void SetCell(QTableWidget* g, int row, int column, const QString& text) {
  g->setItem(row, column, new QTableWidgetItem(text));
}

// Taken from the database connection's clock, not the workstation's, and written without
// separators: 5 March 2024 becomes 20240305.
QString Today() { return HisDb().serverNow().date().toString(QStringLiteral("yyyyMMdd")); }

}  // namespace

// The unsettled lines shown in DBGrid1: the rows as read, turned into text
// only for the rows on screen.
class ChargeLinesModel : public QAbstractTableModel {
 public:
  explicit ChargeLinesModel(QObject* parent) : QAbstractTableModel(parent) {}
  void setLines(std::vector<ChargeLine> lines) {
    // The reset makes the view drop its old indexes before the rows change. Its closing signal,
    // modelReset, is also what the form listens to for switching the confirm button.
    beginResetModel();
    lines_ = std::move(lines);
    endResetModel();
  }
  // A flat table: a valid parent is a cell, and cells have no children, so both counts are zero
  // there.
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(lines_.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 11; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // The row indexes lines_ directly, which holds as long as rowCount and lines_ change together
    // inside a model reset.
    const ChargeLine& l = lines_[size_t(index.row())];
    switch (index.column()) {
      case 0: return l.name;
      case 1: return l.unit;
      case 2: return l.price.toString(2);
      case 3: return PlainAmountText(l.quantity);
      case 4: return l.total.toString(2);
      case 5: return l.date;
      case 6: return l.time;
      case 7: return l.cash.toString(2);
      case 8: return l.billed.toString(2);
      case 9: return l.other.toString(2);
      // Column 10, the last, lands here. One more column needs a case of its own as well as a new
      // count and caption.
      default: return l.operatorName;
    }
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // Captions stand in the order of the cases in data(); a section past the end gives an empty
    // string through value().
    static const QStringList headers{QStringLiteral("项目名称"), QStringLiteral("单位"), QStringLiteral("收费标准"),
                                     QStringLiteral("数量"),     QStringLiteral("合计金额"), QStringLiteral("操作日期"),
                                     QStringLiteral("操作时间"), QStringLiteral("现金支付"), QStringLiteral("记账金额"),
                                     QStringLiteral("其它支付"), QStringLiteral("操作员")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
  }

 private:
  std::vector<ChargeLine> lines_;
};

namespace {

const char* const kCategoryMissing =
    "系统表数据不完整,在IC_YBBRLB表中查找不到该医保病人对应的医保中心名称！";

}  // namespace

// Builds and connects the whole window but reads no charges and no patient; those come with the
// calls that follow the first show.
TfrmZYSF_FYJS00::TfrmZYSF_FYJS00(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_FYJS00"));
  setWindowTitle(QStringLiteral("住院病人中途结算"));
  // Closing destroys the form, so it has to be created with new, and a pointer to it is dead after
  // close.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* head = new QGridLayout;
  int cell = 0;
  // Places four caption and field pairs to a row: cell 5 goes to row 1, columns 2 and 3. The
  // optional label pointer hands out the caption widget when its text must change later.
  auto add = [&](const QString& caption, QWidget* w, QLabel** label = nullptr) {
    auto* l = new QLabel(caption, this);
    if (label) *label = l;
    head->addWidget(l, cell / 4, (cell % 4) * 2);
    head->addWidget(w, cell / 4, (cell % 4) * 2 + 1);
    ++cell;
  };
  // The object names are more than labels: BitBtn2Click looks for fields of the same name in
  // another window, so renaming edBRXM00, edBRXB00 or edMRN000 would stop that copy.
  edZYH000 = ReadOnlyEdit(this, "edZYH000");
  edMRN000 = ReadOnlyEdit(this, "edMRN000");
  edBRXM00 = ReadOnlyEdit(this, "edBRXM00");
  edBRXB00 = ReadOnlyEdit(this, "edBRXB00");
  edKSMC00 = ReadOnlyEdit(this, "edKSMC00");
  edBQMC00 = ReadOnlyEdit(this, "edBQMC00");
  edCWH000 = ReadOnlyEdit(this, "edCWH000");
  edFBMC00 = ReadOnlyEdit(this, "edFBMC00");
  edYBZXMC = ReadOnlyEdit(this, "edYBZXMC");
  edSFJSDW = ReadOnlyEdit(this, "edSFJSDW");
  EdBRZJBH = ReadOnlyEdit(this, "EdBRZJBH");
  EdBRDH00 = ReadOnlyEdit(this, "EdBRDH00");
  edRYRQ00 = ReadOnlyEdit(this, "edRYRQ00");
  EDRLLB = ReadOnlyEdit(this, "EDRLLB");
  edJFLBMC = ReadOnlyEdit(this, "edJFLBMC");
  edCYZDXX = ReadOnlyEdit(this, "edCYZDXX");
  edCYZD00 = ReadOnlyEdit(this, "edCYZD00");
  edCYDJRQ = ReadOnlyEdit(this, "edCYDJRQ");
  CBMYXM00 = new QComboBox(this);
  CBMYXM00->setObjectName(QStringLiteral("CBMYXM00"));
  CBMYXM00->hide();
  // The sex edit and the owner list share one place: the list shows while
  // there are babies' charges to choose from.
  auto* sexOrOwner = new QWidget(this);
  auto* sexOrOwnerLayout = new QHBoxLayout(sexOrOwner);
  sexOrOwnerLayout->setContentsMargins(0, 0, 0, 0);
  sexOrOwnerLayout->addWidget(edBRXB00);
  sexOrOwnerLayout->addWidget(CBMYXM00);
  add(QStringLiteral("住院号"), edZYH000);
  add(QStringLiteral("病案号"), edMRN000);
  add(QStringLiteral("姓名"), edBRXM00);
  add(QStringLiteral("性别"), sexOrOwner, &Label3);
  add(QStringLiteral("科室"), edKSMC00);
  add(QStringLiteral("病区"), edBQMC00);
  add(QStringLiteral("床位号"), edCWH000);
  add(QStringLiteral("费别"), edFBMC00);
  add(QStringLiteral("医保中心"), edYBZXMC);
  // A flag the settlement's checks read, "Y" or "N", nothing a cashier reads.
  edSFJSDW->hide();
  add(QStringLiteral("证件号"), EdBRZJBH);
  add(QStringLiteral("电话"), EdBRDH00);
  add(QStringLiteral("入院日期"), edRYRQ00);
  add(QStringLiteral("入院类别"), EDRLLB);
  add(QStringLiteral("记费类别"), edJFLBMC);
  add(QStringLiteral("出院诊断"), edCYZDXX);
  add(QStringLiteral("诊断编码"), edCYZD00);
  add(QStringLiteral("出院登记日期"), edCYDJRQ);

  Pl_JSLX00 = new QGroupBox(QStringLiteral("结算类型"), this);
  Pl_JSLX00->setObjectName(QStringLiteral("Pl_JSLX00"));
  // Radio buttons with one common parent exclude each other in Qt, so checking one clears the
  // rest. PresetSettleType relies on this.
  CBSFYBJS = new QRadioButton(QStringLiteral("医保结算"), Pl_JSLX00);
  CBSFSYJS = new QRadioButton(QStringLiteral("生育结算"), Pl_JSLX00);
  CBSFBJJS = new QRadioButton(QStringLiteral("保健结算"), Pl_JSLX00);
  CBJSBFSYB = new QRadioButton(QStringLiteral("自费结算"), Pl_JSLX00);
  CBSFYBJS->setObjectName(QStringLiteral("CBSFYBJS"));
  CBSFSYJS->setObjectName(QStringLiteral("CBSFSYJS"));
  CBSFBJJS->setObjectName(QStringLiteral("CBSFBJJS"));
  CBJSBFSYB->setObjectName(QStringLiteral("CBJSBFSYB"));
  btZSYRY = Button(Pl_JSLX00, QStringLiteral("转生育入院"), "btZSYRY");
  btZYBRY = Button(Pl_JSLX00, QStringLiteral("转医保入院"), "btZYBRY");
  auto* kinds = new QHBoxLayout(Pl_JSLX00);
  for (QWidget* w : std::initializer_list<QWidget*>{CBSFYBJS, CBSFSYJS, CBSFBJJS, CBJSBFSYB, btZSYRY, btZYBRY})
    kinds->addWidget(w);
  // Both conversion buttons stay off until PresetSettleType meets a stay with fee 3.
  btZSYRY->setEnabled(false);
  btZYBRY->setEnabled(false);

  auto* money = new QGridLayout;
  edHJJE00 = ReadOnlyEdit(this, "edHJJE00");
  edXJJE00 = ReadOnlyEdit(this, "edXJJE00");
  edJZJE00 = ReadOnlyEdit(this, "edJZJE00");
  edGFJE00 = ReadOnlyEdit(this, "edGFJE00");
  edXJYE00 = ReadOnlyEdit(this, "edXJYE00");
  edZZYE00 = ReadOnlyEdit(this, "edZZYE00");
  edQFJE00 = ReadOnlyEdit(this, "edQFJE00");
  edXJTK00 = ReadOnlyEdit(this, "edXJTK00");
  edZZTK00 = ReadOnlyEdit(this, "edZZTK00");
  edFPH000 = new QLineEdit(this);
  edFPH000->setObjectName(QStringLiteral("edFPH000"));
  int m = 0;
  // List order is screen order, four pairs to a row: the invoice number, eighth in the list, gets
  // row 1, columns 6 and 7.
  for (auto [caption, w] : std::initializer_list<std::pair<const char*, QLineEdit*>>{
           {"合计金额", edHJJE00}, {"现金支付", edXJJE00}, {"记账金额", edJZJE00}, {"其它支付", edGFJE00},
           {"现金余额", edXJYE00}, {"转账余额", edZZYE00}, {"欠费金额", edQFJE00}, {"发票号", edFPH000},
           {"现金退款", edXJTK00}, {"转账退款", edZZTK00}}) {
    money->addWidget(new QLabel(QString::fromUtf8(caption), this), m / 4, (m % 4) * 2);
    money->addWidget(w, m / 4, (m % 4) * 2 + 1);
    ++m;
  }
  Label19 = new QLabel(this);
  Label19->setObjectName(QStringLiteral("Label19"));

  DBGrid2 = Grid(this, "DBGrid2", {QStringLiteral("项目"), QStringLiteral("金额")});
  DBGrid1 = new QTableView(this);
  DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
  // The view is the model's parent and frees it, so lines_ is a borrowed pointer that lives as
  // long as the grid.
  lines_ = new ChargeLinesModel(DBGrid1);
  DBGrid1->setModel(lines_);
  DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrid1->verticalHeader()->hide();
  auto* grids = new QHBoxLayout;
  grids->addWidget(DBGrid2, 1);
  grids->addWidget(DBGrid1, 3);

  BtnConfirm = Button(this, QStringLiteral("中途结算(&Q)"), "BtnConfirm");
  btnYJS000 = Button(this, QStringLiteral("预结算"), "btnYJS000");
  btnGSFYSB = Button(this, QStringLiteral("工伤申报"), "btnGSFYSB");
  btnZZF000 = Button(this, QStringLiteral("转自费"), "btnZZF000");
  BtnSendBasy = Button(this, QStringLiteral("病案传送"), "BtnSendBasy");
  BtnCancelBasy = Button(this, QStringLiteral("取消传送"), "BtnCancelBasy");
  BitBtn1 = Button(this, QStringLiteral("每日费用汇总"), "BitBtn1");
  BitBtn2 = Button(this, QStringLiteral("病人详情信息"), "BitBtn2");
  // The patient details come with their own window; until it is registered
  // the button stays away.
  BitBtn2->setVisible(IsFormRegistered(QStringLiteral("TfrmMZSF_BRXX00_ZHXX00")));
  BtnExit = Button(this, QStringLiteral("退出(&X)"), "BtnExit");
  btnZZF000->hide();
  btnGSFYSB->hide();
  btnYJS000->hide();
  // The settlement engine is not there yet: nothing may be settled here.
  BtnConfirm->setEnabled(false);
  for (QPushButton* b : {btnGSFYSB, btnZZF000, BtnSendBasy, BtnCancelBasy}) b->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Label19, 1);
  for (QPushButton* b :
       {BitBtn1, BitBtn2, btnYJS000, btnGSFYSB, btnZZF000, BtnSendBasy, BtnCancelBasy, BtnConfirm, BtnExit})
    buttons->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(head);
  layout->addWidget(Pl_JSLX00);
  layout->addLayout(money);
  layout->addLayout(grids, 1);
  layout->addLayout(buttons);
  resize(1000, 640);

  // This signal also fires on changes made by code, which is why FillOwners blocks it while it
  // refills the list.
  connect(CBMYXM00, &QComboBox::currentIndexChanged, this, [this] { CBMYXM00Change(); });
  // Moving sideways within a row raises this signal too; comparing the rows avoids querying the
  // same lines again.
  connect(DBGrid2, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
    if (row != previous) LoadItemLines();
  });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(btnYJS000, &QPushButton::clicked, this, [this] { btnYJS000Click(); });
  connect(btnZZF000, &QPushButton::clicked, this, [this] { btnZZF000Click(); });
  connect(BtnSendBasy, &QPushButton::clicked, this, [this] { BtnSendBasyClick(); });
  connect(btnGSFYSB, &QPushButton::clicked, this, [this] { btnGSFYSBClick(); });
  connect(BtnCancelBasy, &QPushButton::clicked, this, [this] { BtnCancelBasyClick(); });
  connect(btZSYRY, &QPushButton::clicked, this, [this] { btZSYRYClick(); });
  connect(btZYBRY, &QPushButton::clicked, this, [this] { btZYBRYClick(); });
  DBGrid1->installEventFilter(this);
  // Ties the confirm button to the lines: for an interim settlement, it is the loading of lines
  // that enables it.
  connect(lines_, &QAbstractItemModel::modelReset, this, [this] { DataSource1DataChange(); });
  connect(BtnExit, &QPushButton::clicked, this, [this] { close(); });
  connect(BtnConfirm, &QPushButton::clicked, this, &TfrmZYSF_FYJS00::BtnConfirmClick);
  // The confirm button works once the settlement engine is installed.
  SettleEngineReady = static_cast<bool>(SettleRun().execute);

  // FormCreate.
  RequestLines.clear();
}

TfrmZYSF_FYJS00::~TfrmZYSF_FYJS00() = default;

void TfrmZYSF_FYJS00::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  // Qt sends further show events when a hidden window is shown again; the flag inside FormShow
  // keeps the setup from running twice.
  FormShow();
}

void TfrmZYSF_FYJS00::FormShow() {
  // The form is on screen from its creation, so its show steps come before
  // the opener's calls: the first of them runs them, and the settlement values
  // an earlier form left are cleared before this stay's are loaded, never
  // after.
  if (shown_) return;
  // Set before the steps, so that a show event arriving while RefreshInvoiceNo has an error box
  // open does not start them again.
  shown_ = true;
  RefreshInvoiceNo();
  const bool frontPage = StoreParam(QStringLiteral("ZY_SFQYBASYCSJK"), QStringLiteral("N")) != QLatin1String("N");
  // The parameter governs visibility alone; whether the two buttons can be pressed is decided per
  // stay in LoadTotalsSteps.
  BtnSendBasy->setVisible(frontPage);
  BtnCancelBasy->setVisible(frontPage);
  OtherDeptCheck = StoreParam(QStringLiteral("ZY_YJKSKDWGZBYXCYJS"), QStringLiteral("N"));
  YBPreSettleCheck = StoreParam(QStringLiteral("ZY_ZYYBYJSXJKSFQY"), QStringLiteral("N"));
  // Other stored values fall back to N, so later tests may count on Y or N.
  if (YBPreSettleCheck != QLatin1String("Y") && YBPreSettleCheck != QLatin1String("N"))
    YBPreSettleCheck = QStringLiteral("N");
  SettleSession().CallBillInfo.PrintPaperInvoice = QStringLiteral("Y");
  ClearSettleSessionValues();
}

bool TfrmZYSF_FYJS00::eventFilter(QObject* watched, QEvent* event) {
  // Enter in the line grid goes on to the invoice number.
  if (watched == DBGrid1 && event->type() == QEvent::KeyPress &&
      IsEnterKey(static_cast<QKeyEvent*>(event)->key()) && edFPH000->isEnabled()) {
    edFPH000->setFocus();
    // Returning true keeps the key from the grid, which would otherwise handle Enter as well.
    return true;
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

void TfrmZYSF_FYJS00::closeEvent(QCloseEvent* event) {
  RequestLines.clear();
  TfrmOperateModel::closeEvent(event);
}

// Sets both the mode in force and the one to return to. A caller that wants a passing switch, as
// CBMYXM00Change does for a baby, must put JSModeOrig back afterwards.
void TfrmZYSF_FYJS00::SetJSMode(const QString& mode) {
  FormShow();
  JSMode = mode;
  JSModeOrig = mode;
  AbscondedFlag = QStringLiteral("0");
  QString caption = mode;
  if (mode == kModeAbsconded) {
    caption = QStringLiteral("擅自离院病人出院结算");
    AbscondedFlag = QStringLiteral("1");
  }
  // Both switches must be Y. With invoicing on, the title gets the invoicing status in place of
  // the ward's discharge date.
  const bool invoicing = StoreParam(QStringLiteral("ZY_SFQYCZPJKPJK"), QStringLiteral("N")) == QLatin1String("Y") &&
                         Params().InvoicingSystemOn == QLatin1String("Y");
  // Shown for annual settlements; PresetSettleType decides separately whether it can be pressed.
  btnZZF000->setVisible(mode == kModeAnnual);
  if (mode == kModeAnnual) {
    CZBZ = QStringLiteral("0");
    BtnConfirm->setText(QStringLiteral("年度结算(&Q)"));
  } else if (mode == kModeInterim) {
    CZBZ = QStringLiteral("0");
    BtnConfirm->setText(QStringLiteral("中途结算(&Q)"));
  } else {
    // Discharge and absconded stays share this branch: CZBZ is 1 here, against 0 for annual and
    // interim settlements. AbscondedFlag is what still tells the two apart.
    CZBZ = QStringLiteral("1");
    BtnConfirm->setText(QStringLiteral("出院结算(&Q)"));
    // The date is copied at this moment; a later change of edCYDJRQ does not reach the title until
    // the mode is set again.
    if (!invoicing) caption += QStringLiteral(" [病区出院登记日期:") + edCYDJRQ->text() + QStringLiteral("]");
  }
  // The status function is optional; without one the caption stays as built.
  if (invoicing && Services().invoicingStatusText) caption += Services().invoicingStatusText(1);
  // Comes last because it takes the finished caption and returns the text to be shown in its
  // place.
  if (Session().NonTaxBillOn == QLatin1String("Y") || Session().NonTaxBillOn == QLatin1String("M"))
    caption = GetNonTaxMonitorText(caption);
  setWindowTitle(caption);
}

// Copies the finder's row into the header fields and keeps the ids, without a database read.
// LoadJSPatient builds on ZYID00, JFLBID and YBZYH0, so this has to run before it. A column
// missing from the row gives an empty text or a zero id.
void TfrmZYSF_FYJS00::TakeFinderStay(const QVariantMap& row, const QString& cutoff) {
  // Trimmed, so that padding cannot defeat later tests such as YBZYH0 against an empty text or 0.
  auto text = [&](const char* c) { return row.value(QString::fromLatin1(c)).toString().trimmed(); };
  // Kept as given for all modes; EffectiveCutoff decides whether it limits the charges.
  JSZZRQ = cutoff;
  edZYH000->setText(text("ZYH000"));
  edBRXM00->setText(text("XM0000"));
  edBRXB00->setText(text("XB0000"));
  edFBMC00->setText(text("FBMC00"));
  edYBZXMC->setText(text("YBZXMC"));
  edSFJSDW->setText(text("SFJSDW"));
  edMRN000->setText(text("MRN000"));
  edBQMC00->setText(text("DQBQMC"));
  edCWH000->setText(text("RYCWH0"));
  edJFLBMC->setText(text("JFLBMC"));
  edKSMC00->setText(text("DQKSMC"));
  edRYRQ00->setText(FormatDateCn(text("RYRQ00")));
  EdBRZJBH->setText(text("BRZJBH"));
  EdBRDH00->setText(text("BRDH00"));
  ZYID00 = row.value("ZYID00").toLongLong();
  YBZYH0 = text("YBZYH0");
  JFLBID = row.value("LBBH00").toLongLong();
}

// Returns 0 when the stay may go on, 1 when it must stop and 2 when the user agreed to correct
// open charges now. It works from the finder's row and touches no loaded values, so it can run
// before the form holds the stay.
int TfrmZYSF_FYJS00::CheckInterimStay(const QVariantMap& row, const QString& cutoff) {
  const qint64 stay = row.value("ZYID00").toLongLong();
  try {
    const QString check =
        GetZTJMCheckText(HisDb(), row.value("RYRQ00").toString().trimmed(), cutoff, stay).trimmed();
    if (!check.isEmpty()) {
      // The first character of the reply is a code, the second is skipped, and up to 200
      // characters from the third on are shown. Code 1 stops the settlement; with another code the
      // text is a notice and the checks go on.
      ShowMessageBox(check.mid(2, 200), BoxPlain);
      if (check.at(0) == QLatin1Char('1')) return 1;
    }
    // Neither answer gives 0: Yes returns 2 and No returns 1, so open charges hold up the
    // settlement either way.
    if (CountOpenOrdersBeforeCY(HisDb(), stay) > 0)
      return AskYesNo(QStringLiteral("该住院病人有费用信息未更正,是否立刻更正吗?"), QStringLiteral("更正确认")) ? 2 : 1;
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("中途结算检查失败！"), e.text());
    // A check that could not be made counts as a refusal, not as a pass.
    return 1;
  }
  return 0;
}

// Resets what belongs to the previous stay, then loads the totals for all owners. False means the
// load stopped and the totals were cleared.
bool TfrmZYSF_FYJS00::LoadJSPatient(qint64 patient) {
  FormShow();
  BRID00 = patient;
  insurance::YB().YBReplyZylsh = YBZYH0;
  // An empty serial and 0 both count as having none, and then there is no pre-settlement to offer.
  btnYJS000->setVisible(!YBZYH0.isEmpty() && YBZYH0 != QLatin1String("0"));
  // LoadTotalsSteps changes these work-injury values just for stays with a registration number, so
  // other stays depend on the neutral values set here.
  GSDJLSH0 = QStringLiteral("0");
  GSCARDNO = QStringLiteral("0");
  WorkInjuryDaysPassed = true;
  btnGSFYSB->hide();
  BtnConfirm->show();
  try {
    CheckReductionApplications(QString::number(ZYID00));
  } catch (const DbError& e) {
    // The failure is reported, but the load below still goes ahead.
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取费用减免申请失败！"), e.text());
  }
  // The last argument, 0, has the owner list rebuilt; CBMYXM00Change passes 1 to keep the list the
  // user has just chosen from.
  return LoadTotals(kOwnerAllText, kOwnerAll, BRID00, 0);
}

// An empty result means no date limit. Interim settlements stop at JSZZRQ, and the other modes do
// so when LimitByCutoff is Y.
QString TfrmZYSF_FYJS00::EffectiveCutoff() const {
  return JSMode == kModeInterim || LimitByCutoff == QLatin1String("Y") ? JSZZRQ : QString();
}

// Puts the loaded stay and an owner filter into one value, so that totals, item summary and lines
// are drawn from the same set of charges.
ChargeScope TfrmZYSF_FYJS00::Scope(const QString& ownerText, const QString& ownerValue) const {
  ChargeScope s;
  s.patient = BRID00;
  s.account = JFLBID;
  s.stay = ZYID00;
  s.inpatientNo = edZYH000->text().trimmed();
  s.cutoff = EffectiveCutoff();
  s.ownerText = ownerText;
  s.ownerValue = ownerValue;
  return s;
}

QString TfrmZYSF_FYJS00::CurrentOwnerValue() const {
  const QVariant v = CBMYXM00->currentData();
  // An empty list has no current data; the filter then covers all owners.
  return v.isValid() ? v.toString() : kOwnerAll;
}

void TfrmZYSF_FYJS00::ClearLoadedTotals() {
  for (QLineEdit* e : {edHJJE00, edXJJE00, edJZJE00, edGFJE00, edXJYE00, edZZYE00, edQFJE00}) e->clear();
  // Emptied before the grid: removing rows can signal a change of the current cell, and
  // LoadItemLines then finds no item to query.
  summary_.clear();
  DBGrid2->setRowCount(0);
  lines_->setLines({});
  // Needed for the modes other than interim, since the line reset above switches the button just
  // for that one.
  BtnConfirm->setEnabled(false);
  loaded_ = false;
}

// Runs a load as one unit: it ends either with the new figures and true, or with a cleared screen
// and false. loaded_ is down while the steps run, so it is true just after a load that reached its
// end.
bool TfrmZYSF_FYJS00::LoadTotals(const QString& ownerText, const QString& ownerValue, qint64 patient,
                                 int listReady) {
  loaded_ = false;
  try {
    if (LoadTotalsSteps(ownerText, ownerValue, patient, listReady)) {
      loaded_ = true;
      // An interim settlement follows its lines (DataSource1DataChange); the
      // other modes settle what the stay holds once it is loaded.
      if (JSMode != kModeInterim) BtnConfirm->setEnabled(SettleEngineReady);
      return true;
    }
  } catch (const DbError& e) {
    // Cleared before the message box opens, so no half-loaded figures stand behind it while it
    // waits for an answer.
    ClearLoadedTotals();
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病人费用信息失败！"), e.text());
    return false;
  }
  // A load that stopped half-way must not leave another owner's or the
  // previous patient's totals on screen.
  ClearLoadedTotals();
  return false;
}

// The order of the steps matters. The patient's YBLB00 and FBBH00 select the category, and the
// owner list has to stand before the summary, because LoadItemLines reads the chosen owner from
// it. A listReady other than 0 leaves that list alone, as a rebuild would jump back to its first
// entry. A step that stops shows its own message and returns false.
bool TfrmZYSF_FYJS00::LoadTotalsSteps(const QString& ownerText, const QString& ownerValue, qint64 patient,
                                      int listReady) {
  Database& db = HisDb();
  insurance::YBExchangeValues& yb = insurance::YB();
  SettleSessionValues& ss = SettleSession();
  // 1.
  Label19->clear();
  ss.DBZInterfaceFlag = GetDBZInterfaceFlag(db, ZYID00);
  // 2. The patient.
  const SettlePatient p = ReadSettlePatient(db, patient).value_or(SettlePatient{});
  BRZJBH = p.BRZJBH;
  YBKH00 = p.YBKH00;
  YBID00 = p.YBID00;
  CardNo2 = YBKH00;
  InsuredId2 = YBID00;
  // Also put into the shared exchange values, because SwitchYBAdmissionKind takes the card number
  // and id for its cancel request from there.
  yb.YBReplyCardNo = YBKH00;
  yb.YBReplyId = YBID00;
  YBLB00 = p.YBLB00;
  ss.CurYBLB00 = YBLB00;
  FBBH00 = p.FBBH00;
  YBBRLB = p.YBBRLB;
  SFSY00 = p.SFSY00;
  SFBJ00 = p.SFBJ00;
  TTBRID = p.TTBRID;
  TTLX00 = p.TTLX00;
  yb.YBRequestSfzhao = BRZJBH.trimmed();
  // 3. The insurance category.
  const std::optional<SettleCategory> category = ReadSettleCategory(db, YBLB00, FBBH00);
  // A patient that was not found has empty values, which also go into this lookup, so this is the
  // first point where the load can stop.
  if (!category) {
    ClearLoadedTotals();
    ShowCaptionedBox(QStringLiteral("操作失败"), QString::fromUtf8(kCategoryMissing), BoxWarning);
    return false;
  }
  SFXNH0 = category->SFXNH0;
  YBMC00 = category->YBMC00;
  yb.YBReplyBranchCentre = YBMC00;
  YBZXLB = category->YBZXLB;
  YBBHSB = category->YBBHSB;
  // 4. The totals of the owner.
  const ChargeScope scope = Scope(ownerText, ownerValue);
  // Sums the same scope that the item summary gets below, and its total is passed on to that
  // summary.
  const SettleTotals totals = SumUnsettledCharges(db, scope);
  edXJJE00->setText(totals.cash.toString(2));
  edJZJE00->setText(totals.billed.toString(2));
  edGFJE00->setText(totals.other.toString(2));
  edHJJE00->setText(totals.total.toString(2));
  // 5.
  if (listReady == 0) LoadOwnerList(JSZZRQ, ZYID00, JFLBID, BRID00);
  // 6.
  ShowSummary(InvoiceItemSummary(db, scope, totals.total));
  // 7.
  XFBXAmount = insurance::GetUnsettledXFAmount(db, JSMode, JSZZRQ, edZYH000->text().trimmed(), ZYID00, JFLBID,
                                               BRID00);
  // 8. The account.
  ShowBalances(ReadAccountBalances(db, BRID00, JFLBID));
  // 9. The stay.
  const SettleStay stay = ReadSettleStay(db, ZYID00).value_or(SettleStay{});
  yb.WorkInjuryRegNo = stay.GSDJH0;
  GSDJH0 = stay.GSDJH0;
  YBZYCS = stay.YBZYCS;
  CSLX00 = stay.CSLX00;
  ss.DBZRegCode = stay.DBZBM0;
  ss.DBZRegName = stay.DBZMC0;
  ss.CurInpatient.DBZStayCode = stay.DBZBM0;
  ss.CurInpatient.DBZStayName = stay.DBZMC0;
  AdmissionDate = stay.RYRQ00;
  AdmissionCategory = stay.RYLB00;
  TTZYH0 = stay.TTZYH0;
  TTZYID = stay.TTZYID;
  DWID00 = stay.DWID00;
  // The stay's own value takes the place of the patient's, set in step 2.
  TTLX00 = stay.TTLX00;
  // 10. The rural scheme's send type.
  const QString sendType = insurance::SessionYBSettings().paramXNHCSLX;
  // The line is shown for patients whose card number equals the insured id, or whose category has
  // SFXNH0 set to 1.
  if ((sendType == QLatin1String("Y") || sendType == QLatin1String("YN")) &&
      (YBKH00 == YBID00 || SFXNH0 == QLatin1String("1"))) {
    CSLXText = CSLX00 == QLatin1String("S")   ? QStringLiteral("农合传送类型:实时结算")
               : CSLX00 == QLatin1String("M") ? QStringLiteral("农合传送类型:传送明细")
                                              : QString();
    Label19->setText(CSLXText);
  }
  // 11.
  ss.CurInpatient.DBZFlag = QStringLiteral("N");
  // Dropped with each load, so a code chosen for an earlier stay or owner does not carry over.
  ss.CurInpatient.DBZChosenCode.clear();
  // 12.
  PresetSettleType(kOwnerMother, AdmissionCategory, FBBH00.toInt(), BRID00);
  // 13, 14.
  if (!ss.DBZRegCode.isEmpty())
    Label19->setText(Label19->text() + QStringLiteral("【单病种已登记 编码:") + ss.DBZRegCode +
                     QStringLiteral(" 名称:") + ss.DBZRegName + QStringLiteral("】"));
  Label19->setText(Label19->text() + ' ' + insurance::GetStayAdmissionCategory(db, QStringLiteral("1"), ZYID00));
  // 15. The work-injury application must be there before a settlement.
  if (!yb.WorkInjuryRegNo.isEmpty()) {
    // An application on file supplies its ids and the check of days since it was sent. Without
    // one, the form offers the application button and withholds the settlement.
    if (const auto application = FindWorkInjuryApplication(db, ZYID00, yb.WorkInjuryRegNo)) {
      GSDJLSH0 = application->DJLSH0;
      GSCARDNO = application->CARDNO;
      // Text that is not a number turns into 0 days.
      const int days = StoreParam(QStringLiteral("ZY_SBGSJZFYSPTS"), QStringLiteral("5")).toInt();
      WorkInjuryDaysPassed = settlement::WorkInjuryDaysPassed(Today(), days, application->FYSBRQ);
    } else {
      btnGSFYSB->show();
      btnGSFYSB->setEnabled(true);
      // Hidden rather than disabled, because LoadTotals and DataSource1DataChange may enable the
      // button after this. LoadJSPatient shows it again for the next stay.
      BtnConfirm->hide();
    }
  }
  // 16. The patient view.
  const std::optional<SettlePatientView> view = ReadSettlePatientView(db, ZYID00);
  // The totals are already on screen by now, so a stay absent from the view has to clear them
  // before the message.
  if (!view) {
    ClearLoadedTotals();
    ShowCaptionedBox(QStringLiteral("记录未找到"), QStringLiteral("系统查找不到满足条件的记录！"), BoxInfo);
    return false;
  }
  ViewFBBH00 = view->FBBH00;
  StayYBZYH0 = view->YBZYH0;
  SYZYH0 = view->SYZYH0;
  BJZYH0 = view->BJZYH0;
  MRN000 = view->MRN000;
  RYBQ00 = view->RYBQ00;
  RZKS00 = view->RZKS00;
  DQBQ00 = view->DQBQ00;
  DQKS00 = view->DQKS00;
  // Passed to the shared values so that code outside the form works with the serials of the stay
  // now loaded.
  ss.YBUploadZylsh = StayYBZYH0;
  ss.YBMaternityZylsh = SYZYH0;
  yb.YBRequestThirdZylsh = BJZYH0;
  // Needs the discharge mode itself; an absconded stay does not qualify, although SetJSMode gives
  // it the same CZBZ.
  const bool frontPage = JSMode == kModeDischarge && view->FBBH00 == QLatin1String("3");
  BtnSendBasy->setEnabled(frontPage);
  BtnCancelBasy->setEnabled(frontPage);
  return true;
}

void TfrmZYSF_FYJS00::ShowBalances(const AccountBalances& account) {
  edXJYE00->setText(FormatMoney(account.cash));
  edZZYE00->setText(FormatMoney(account.transfer));
  // A negative total is shown with its sign, so -120.5 appears as -120.50, while 30 appears as
  // 0.00.
  edQFJE00->setText(account.total < Money() ? account.total.toString(2) : QStringLiteral("0.00"));
  // The empty style sheet takes the red off again when the next balance is not negative.
  auto paint = [](QLineEdit* e, bool red) { e->setStyleSheet(red ? QStringLiteral("color: red;") : QString()); };
  paint(edXJYE00, account.cash < Money());
  paint(edZZYE00, account.transfer < Money());
}

void TfrmZYSF_FYJS00::ShowSummary(const std::vector<ItemTotal>& rows) {
  // Row r of the grid stands for summary_[r]. LoadItemLines finds the item id that way, so the
  // grid must keep this order and not be sorted.
  summary_ = rows;
  // Blocked so that filling the grid and moving its current cell do not start line queries; the
  // call at the end does it once.
  const QSignalBlocker block(DBGrid2);
  DBGrid2->setRowCount(int(rows.size()));
  for (int r = 0; r < int(rows.size()); ++r) {
    SetCell(DBGrid2, r, 0, rows[r].name);
    SetCell(DBGrid2, r, 1, rows[r].amount.toString(2));
  }
  // With no rows, -1 leaves the grid without a current cell, and LoadItemLines then stops at an
  // empty line grid.
  DBGrid2->setCurrentCell(rows.empty() ? -1 : 0, 0);
  LoadItemLines();
}

void TfrmZYSF_FYJS00::LoadItemLines() {
  const int row = DBGrid2->currentRow();
  // Emptied first, so a failed query leaves no lines of another item behind. In an interim
  // settlement this also disables the confirm button until lines arrive.
  lines_->setLines({});
  if (row < 0 || row >= int(summary_.size())) return;
  const QString ownerValue = CurrentOwnerValue();
  const QString ownerText = CBMYXM00->count() ? CBMYXM00->currentText() : kOwnerAllText;
  try {
    lines_->setLines(UnsettledLines(HisDb(), Scope(ownerText, ownerValue), summary_[row].itemId));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取费用明细失败！"), e.text());
  }
}

void TfrmZYSF_FYJS00::SetOwnerListShown(bool shown) {
  Label3->setText(shown ? QStringLiteral("母婴") : QStringLiteral("性别"));
  edBRXB00->setVisible(!shown);
  CBMYXM00->setVisible(shown);
}

void TfrmZYSF_FYJS00::FillOwners(const std::vector<OwnerGroup>& groups, bool withAll) {
  // Clearing and adding entries move the current index, and CBMYXM00Change would then start a
  // second load from inside the running one.
  const QSignalBlocker block(CBMYXM00);
  CBMYXM00->clear();
  if (withAll) CBMYXM00->addItem(kOwnerAllText, kOwnerAll);
  for (const OwnerGroup& g : groups) CBMYXM00->addItem(g.text, g.value);
  CBMYXM00->setCurrentIndex(0);
}

// Shows the owner list when there is something to choose or to point out. Several groups are
// listed behind an entry for all owners, a lone baby group is listed by itself, and otherwise the
// list is hidden with the single entry for all.
void TfrmZYSF_FYJS00::LoadOwnerList(const QString& cutoff, qint64 stay, qint64 account, qint64 patient) {
  OwnerCount = 1;
  Database& db = HisDb();
  // A stay total of zero or less leaves nothing to divide among owners, so the group query is
  // skipped and OwnerCount stays 1.
  if (!(StayChargeTotal(db, stay) > Money())) {
    SetOwnerListShown(false);
    FillOwners({}, true);
    return;
  }
  ChargeScope s = Scope(kOwnerAllText, kOwnerAll);
  s.stay = stay;
  s.account = account;
  s.patient = patient;
  // The same rule as EffectiveCutoff, but applied to the cutoff passed in rather than to JSZZRQ.
  s.cutoff = JSMode == kModeInterim || LimitByCutoff == QLatin1String("Y") ? cutoff : QString();
  const std::vector<OwnerGroup> groups = UnsettledOwnerGroups(db, s, true);
  OwnerCount = int(groups.size());
  if (groups.size() > 1) {
    SetOwnerListShown(true);
    FillOwners(groups, true);
  } else if (groups.size() == 1 && groups.front().value == kOwnerBaby) {
    SetOwnerListShown(true);
    // Left without the entry for all owners: with one group it would stand for the same charges.
    FillOwners(groups, false);
  } else {
    SetOwnerListShown(false);
    FillOwners({}, true);
  }
}

// Refills the list without an entry for all owners and returns the owners as text. No group gives
// the text for all, one group gives its own text, and several are appended to currentText: X with
// groups A and B returns X,A,B.
QString TfrmZYSF_FYJS00::LoadChargeOwners(const QString& cutoff, const QString& currentText, qint64 patient,
                                          qint64 account, qint64 stay) {
  ChargeScope s = Scope(kOwnerAllText, kOwnerAll);
  s.stay = stay;
  s.account = account;
  s.patient = patient;
  s.cutoff = JSMode == kModeInterim || LimitByCutoff == QLatin1String("Y") ? cutoff : QString();
  const std::vector<OwnerGroup> groups = UnsettledOwnerGroups(HisDb(), s, false);
  OwnerCount = int(groups.size());
  if (groups.empty()) {
    FillOwners({}, true);
    return kOwnerAllText;
  }
  FillOwners(groups, false);
  if (groups.size() == 1) return groups.front().text;
  QString result = currentText;
  for (const OwnerGroup& g : groups) result += ',' + g.text;
  return result;
}

// Reloads the figures for the chosen owner. A baby picked during a discharge is settled as an
// interim settlement up to today; picking another owner brings the original mode back.
void TfrmZYSF_FYJS00::CBMYXM00Change() {
  const QString text = CBMYXM00->currentText();
  const QString value = CurrentOwnerValue();
  // After a failed load the screen is already cleared, and mode and kind stay as they were.
  if (!LoadTotals(text, value, BRID00, 1)) return;
  // The load presets the kind as for the mother; this second call applies the owner actually
  // chosen.
  PresetSettleType(value, AdmissionCategory, FBBH00.toInt(), BRID00);
  if (value == kOwnerBaby && JSModeOrig == kModeDischarge) {
    SetJSMode(kModeInterim);
    // SetJSMode has just recorded interim as the original mode. Put back, so that the next owner
    // picked returns to discharge.
    JSModeOrig = kModeDischarge;
    // In interim mode, queries are limited by JSZZRQ through EffectiveCutoff, so the switched mode
    // needs a date.
    JSZZRQ = Today();
  } else {
    // A copy, because SetJSMode takes its argument by reference and assigns JSModeOrig on the way.
    const QString mode = JSModeOrig;
    SetJSMode(mode);
  }
}

// Decides which settlement kinds are open and which one is checked. Fee 3 gets a choice, proposed
// by ChooseSettleKind; other fees are fixed to self-pay with the panel hidden. For a baby the
// proposal is overruled and self-pay alone stays open.
void TfrmZYSF_FYJS00::PresetSettleType(const QString& ownerValue, const QString& admissionCategory, int fee,
                                       qint64 patient) {
  // Reset ahead of the early return, so stays outside fee 3 drop the previous chain too.
  YBLog = YBLogChain{};
  const QList<QRadioButton*> kinds{CBSFYBJS, CBSFSYJS, CBSFBJJS, CBJSBFSYB};
  if (fee != 3) {
    Pl_JSLX00->hide();
    for (QRadioButton* r : kinds) r->setEnabled(false);
    // The panel is hidden, yet its checked button still holds the kind, so it has to be right here
    // as well.
    CBJSBFSYB->setChecked(true);
    btZYBRY->setEnabled(false);
    btZSYRY->setEnabled(false);
    btnZZF000->setEnabled(false);
    return;
  }
  Pl_JSLX00->show();
  for (QRadioButton* r : kinds) r->setEnabled(true);
  btnZZF000->setEnabled(JSMode == kModeAnnual);
  btZSYRY->setEnabled(true);
  btZYBRY->setEnabled(true);
  SettleKindInputs in;
  in.fee = fee;
  in.admissionCategory = admissionCategory;
  in.interfaceKindUpper = Session().YBInterfaceKindUpper;
  in.patient = patient;
  in.stay = ZYID00;
  in.thirdSchemeMember = SFBJ00;
  in.thirdSchemeParam = StoreParam(QStringLiteral("ZY_SFQYBJYBJK"), QStringLiteral("N"));
  in.workInjuryIsMaternity = true;
  const SettleKindOptions o = ChooseSettleKind(HisDb(), insurance::SessionYBSettings(), in);
  // The options either replace the session's interface kind or set the SY flags. On the first path
  // the flags keep their earlier values.
  if (o.setInterfaceKind) {
    Session().YBInterfaceKind = o.interfaceKind;
  } else {
    SYReservedFlag = false;
    SYInterfaceFlag = o.syInterface;
    SYDiseaseFlag = o.syDisease;
    if (o.syInterface) MainDiagCode = o.mainDiagnosis;
  }
  CBSFBJJS->setEnabled(o.thirdEnabled);
  // Anything other than Maternity or Third falls back to ordinary insurance.
  QRadioButton* checked = CBSFYBJS;
  if (o.checked == SettleKind::Maternity) checked = CBSFSYJS;
  if (o.checked == SettleKind::Third) checked = CBSFBJJS;
  checked->setChecked(true);
  // Has to come last, because the lines above enable and check kinds that are closed to a baby.
  if (ownerValue == kOwnerBaby) {
    CBJSBFSYB->setChecked(true);
    for (QRadioButton* r : kinds) r->setEnabled(r == CBJSBFSYB);
    btnYJS000->hide();
  }
}

// Shows the operator's current invoice number. It is 0 when the mode is not 1, when there is no
// current batch, and when the read fails.
void TfrmZYSF_FYJS00::RefreshInvoiceNo() {
  if (Params().ReceiptNoMode != QLatin1String("1")) {
    edFPH000->setText(QStringLiteral("0"));
    return;
  }
  // In mode 1 the number comes from the batch, so it is not open to typing.
  edFPH000->setReadOnly(true);
  try {
    const std::optional<InvoiceBatch> batch = CurrentInvoiceBatch(HisDb(), Session().OperatorId);
    edFPH000->setText(batch ? batch->number : QStringLiteral("0"));
    // Number and transfer mark belong to the same batch and are taken over together.
    if (batch) SettleSession().CallBillInfo.TransferMark = batch->transferMark;
  } catch (const DbError& e) {
    edFPH000->setText(QStringLiteral("0"));
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取当前发票号失败！"), e.text());
  }
}

// Offers the review of pending fee reductions ahead of the totals. Returns quietly when the window
// is not registered, nothing is pending or the user declines.
void TfrmZYSF_FYJS00::CheckReductionApplications(const QString& stay) {
  // The review window comes later; until it is there nothing is asked.
  const QString review = QStringLiteral("TfrmZYSF_FYJMSQSP");
  // Asked first, so no query runs when there is no window to act on its result.
  if (!IsFormRegistered(review)) return;
  if (PendingReductionCount(HisDb(), stay.toLongLong()) <= 0) return;
  if (!AskYesNo(QStringLiteral("存在未审核的费用减免申请,进入审核页面?"), QStringLiteral("确认"))) return;
  QWidget* w = CreateRegisteredForm(review);
  if (!w) return;
  if (auto* e = w->findChild<QLineEdit*>(QStringLiteral("edZYH000"))) e->setText(edZYH000->text());
  // Settlement waits for the review: what it approves is in the totals
  // loaded next.
  if (auto* d = qobject_cast<QDialog*>(w)) {
    d->exec();
    // The dialog is freed by hand after exec, so it must not carry WA_DeleteOnClose, or it would
    // be deleted twice.
    delete d;
    return;
  }
  // Unlike exec, show returns at once, so a plain window has to free itself on close. Application
  // modality keeps input away from the settlement form while it is open.
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->setWindowModality(Qt::ApplicationModal);
  w->show();
}

namespace {

// The wait of an admission request; true when the insurer confirmed it.
bool WaitForAdmissionReply(const QString& timer, const QString& kind) {
  insurance::YBWaitOptions options;
  options.kind = kind;
  // Results other than Ok all count as unconfirmed; the callers do not tell them apart.
  return insurance::WaitForYBReply(timer, options) == insurance::YBWaitResult::Ok;
}

}  // namespace

// Draws on values read by LoadTotalsSteps, so a stay must be loaded. The stay argument sets the id
// alone; name, dates and department are those of the loaded stay.
YBAdmissionStay TfrmZYSF_FYJS00::AdmissionStay(const QString& ruralFlag, qint64 stay) const {
  YBAdmissionStay a;
  a.stay = stay;
  a.ruralFlag = ruralFlag;
  a.name = edBRXM00->text();
  a.admissionDate = AdmissionDate;
  a.admissionCategory = AdmissionCategory;
  // Selects which id the department name is looked up from: RYBQ00 when the parameter is Y,
  // otherwise RZKS00.
  const bool ward = StoreParam(QStringLiteral("ZY_YBFSRYKSSFSYBQ"), QStringLiteral("N")) == QLatin1String("Y");
  a.deptName = GetDeptName(double(ward ? RYBQ00 : RZKS00));
  return a;
}

// Moves the insurance admission between ordinary and maternity through request files: it cancels
// the old registration if wanted, sends the new one and waits for the reply. The serials are
// stored once the insurer has confirmed.
void TfrmZYSF_FYJS00::SwitchYBAdmissionKind(const QString& kind, const QString& ruralFlag, qint64 stay) {
  const bool toMaternity = kind == kSwitchToMaternity;
  const QString caption = toMaternity ? QStringLiteral("医保转生育入院") : QStringLiteral("生育转医保入院");
  // No skips the cancel and still registers; neither answer abandons the switch.
  const bool cancelFirst = AskYesNo(
      toMaternity ? QStringLiteral("医保转生育入院前是否取消普通医保入院登记并进行生育医保入院登记,[是]取消医保入院登记[否]不取消！")
                  : QStringLiteral("生育转医保入院前是否取消生育医保入院登记并进行普通医保入院登记,[是]取消生育入院登记[否]不取消！"),
      caption);
  insurance::YBExchangeSettings settings = insurance::SessionYBSettings();
  // An empty text means the folders will do. Checked ahead of both requests, so nothing is sent
  // when it is refused.
  if (const QString refusal = CheckYBAdmissionFolders(settings); !refusal.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), refusal, BoxPlain);
    return;
  }
  insurance::YBExchangeValues& yb = insurance::YB();
  const QString folder = YBAdmissionFolder(settings, yb, ruralFlag);
  if (cancelFirst) {
    // A maternity registration is cancelled under the kind sy; an ordinary one goes out under the
    // kind already in force.
    if (!toMaternity) Session().YBInterfaceKind = QStringLiteral("sy");
    insurance::YBRequestFile cancel(toMaternity ? QStringLiteral("[rydjcx]") : QStringLiteral("[syrydjcx]"));
    // YBZYH0 still holds the serial of the old registration here; it is replaced after the new one
    // is confirmed.
    cancel.add(QStringLiteral("cardno"), yb.YBReplyCardNo)
        .add(QStringLiteral("id0000"), yb.YBReplyId)
        .add(QStringLiteral("cxlsh0"), YBZYH0);
    // A request that could not be saved is not waited for, and a failed cancel ends the switch
    // before a new registration is sent.
    if (!insurance::SaveYBRequest(cancel, folder) || !WaitForAdmissionReply(QStringLiteral("Timer_RYQX"), QString())) {
      ShowMessageBox(QStringLiteral("取消入院登记失败！"), BoxPlain);
      return;
    }
  }
  // The new registration is read back as the interface it registers with,
  // whatever the cancel used.
  Session().YBInterfaceKind = toMaternity ? QStringLiteral("sy") : QString();
  insurance::YBRequestFile registration(toMaternity ? QStringLiteral("[syrydj]") : QStringLiteral("[rydj]"));
  bool confirmed = false;
  try {
    for (const QString& line : YBAdmissionLines(HisDb(), settings, yb, AdmissionStay(ruralFlag, stay),
                                                HisDb().serverNow().time()))
      registration.addLine(line);
    confirmed = insurance::SaveYBRequest(registration, folder) &&
                WaitForAdmissionReply(QStringLiteral("Timer_RYDJ"), QString());
    if (confirmed) {
      // LoadJSPatient put the old serial into this same shared value, so it can be taken as the
      // new one just after a confirmed wait.
      YBZYH0 = yb.YBReplyZylsh.trimmed();
      // Going back to ordinary insurance leaves SYZYH0 alone, and its old value is stored again.
      if (toMaternity) SYZYH0 = YBZYH0;
      StoreYBAdmissionSerials(HisDb(), stay, YBZYH0, SYZYH0, yb.YBReplyBckbcs);
      // Ends the transaction with the serials in place; the two failure paths below roll back
      // instead.
      ExecSql(QStringLiteral("COMMIT"));
    }
  } catch (const DbError& e) {
    ExecSql(QStringLiteral("RollBack"));
    ShowDbError(QStringLiteral("操作失败"), caption + QStringLiteral("入院登记失败！"), e.text());
    return;
  }
  if (!confirmed) {
    ExecSql(QStringLiteral("RollBack"));
    ShowMessageBox(caption + QStringLiteral("入院登记失败！"), BoxPlain);
    return;
  }
  // On the way back to ordinary insurance the choice moves just when maternity was checked, so
  // another kind picked by the user stands.
  if (toMaternity) CBSFSYJS->setChecked(true);
  else if (CBSFSYJS->isChecked()) CBSFYBJS->setChecked(true);
  ShowMessageBox(caption + QStringLiteral("入院登记成功！"), BoxPlain);
}

// On success the serial is kept both on the form and in the shared exchange values; on failure
// both hold what they had.
bool TfrmZYSF_FYJS00::RegisterYBAdmission(const QString& kind, const QString& ruralFlag, qint64 stay) {
  QString serial;
  if (!RegisterStayYBAdmission(kind, AdmissionStay(ruralFlag, stay), BRZJBH, &serial)) return false;
  BJZYH0 = serial;
  insurance::YB().YBRequestThirdZylsh = BJZYH0;
  return true;
}

void TfrmZYSF_FYJS00::PrintTwoDBZInvoices(qint64 stay, qint64 dbzSettlementNo, qint64 otherSettlementNo) {
  // The namespace is spelled out because the plain name would find this method instead of the free
  // function that prints.
  settlement::PrintTwoDBZInvoices(
      HisDb(), stay, dbzSettlementNo, otherSettlementNo,
      [](const QString& text) { ShowCaptionedBox(QStringLiteral("打印提示"), text, BoxInfo); },
      [](const QString& message, const QString& detail) {
        // An empty detail marks a plain warning; with a detail the text goes to the database error
        // box.
        if (detail.isEmpty())
          ShowMessageBox(message, BoxWarning);
        else
          ShowDbError(QStringLiteral("打印住院发票"), message, detail);
      });
}

// Registers the figures of the blood service's reply and reports a refusal to the user. Commit
// follows the rule of the free function: unless it is N, the session may hold no uncommitted
// writes.
bool TfrmZYSF_FYJS00::RegisterXFBX(const QString& kind, const QString& commit, qint64 stay, int operatorId,
                                   qint64 settlementNo) {
  // Amount, record id and state come from this shared reply, so it must still be the one for the
  // stay passed in.
  const insurance::XFBXReply& reply = insurance::XFBXReplyValues();
  XFBXRegistration r;
  r.kind = kind;
  r.commit = commit;
  r.stay = stay;
  r.operatorId = operatorId;
  r.settlementNo = settlementNo;
  // An amount that cannot be read as money is registered as zero.
  r.amount = Money::parse(reply.refundable.trimmed()).value_or(Money());
  r.recordId = reply.ownerId;
  r.result = reply.queryState;
  // Gathers both kinds of failure, a refusal by the procedure and a database error, so that one
  // message path serves them.
  ProcRefusal refusal;
  try {
    refusal = settlement::RegisterXFBX(HisDb(), r);
  } catch (const DbError& e) {
    refusal = {QStringLiteral("血费报销登记失败!"), e.text()};
  }
  if (!refusal.refused()) return true;
  ShowDbError(QStringLiteral("操作失败"), refusal.message, refusal.detail);
  // Enabled again, so the settlement can be tried once more after the refusal.
  BtnConfirm->setEnabled(true);
  return false;
}

void TfrmZYSF_FYJS00::AskPrintSummaryBill() {
  const QString summary = QStringLiteral("TfrmZYSF_PrintZYHuiZongRQD");
  const QString param = StoreParam(QStringLiteral("ZY_CYJSTKAYJJ"), QStringLiteral("N"));
  // Y and YN both lead to the question; other values end here without a word.
  if (param != QLatin1String("Y") && param != QLatin1String("YN")) return;
  // The summary window comes with the daily bills' query; until it is there
  // nothing is asked.
  if (!IsFormRegistered(summary)) return;
  if (!AskYesNo(QStringLiteral("是否打印汇总清单?"), QStringLiteral("提示"))) return;
  QWidget* w = CreateRegisteredForm(summary);
  if (!w) return;
  // The window is filled through its object names; a field it does not have is passed over.
  if (auto* e = w->findChild<QLineEdit*>(QStringLiteral("edZYH"))) e->setText(edZYH000->text());
  // A date that does not parse is invalid, and QDateEdit ignores it and keeps its own.
  if (auto* d = w->findChild<QDateEdit*>(QStringLiteral("edFromCZRQ")))
    d->setDate(QDate::fromString(AdmissionDate.trimmed(), QStringLiteral("yyyyMMdd")));
  // Clicked after the fields are set, so the query starts with the number and date just filled in.
  if (auto* b = w->findChild<QPushButton*>(QStringLiteral("BtnQuery"))) b->click();
  w->setAttribute(Qt::WA_DeleteOnClose);
  // A desk of the main window, as its menu item opens it, not a window of its own.
  if (frmMain && frmMain->mdiArea()) {
    if (auto* f = qobject_cast<TfrmOperateModel*>(w)) {
      f->ShowInMdiArea(frmMain->mdiArea());
      return;
    }
  }
  // Reached when there is no main window area, or when the window is not a TfrmOperateModel.
  w->show();
}

void TfrmZYSF_FYJS00::DataSource1DataChange() {
  // Without an engine, the button keeps the disabled state it got in the constructor.
  if (JSMode != kModeInterim || !SettleEngineReady) return;
  // LoadItemLines empties the model and then fills it, so the button goes off and, once there are
  // rows, on again.
  BtnConfirm->setEnabled(lines_->rowCount() > 0);
}

void TfrmZYSF_FYJS00::BitBtn2Click() {
  QWidget* w = CreateRegisteredForm(QStringLiteral("TfrmMZSF_BRXX00_ZHXX00"));
  if (!w) return;
  // Copies the fields that the other window also has under the same object name and skips the
  // rest.
  for (QLineEdit* mine : {edBRXM00, edBRXB00, edMRN000})
    if (auto* theirs = w->findChild<QLineEdit*>(mine->objectName())) theirs->setText(mine->text());
  for (const char* hidden : {"Label3", "edBRCSRQ"})
    if (auto* c = w->findChild<QWidget*>(QString::fromLatin1(hidden))) c->hide();
  // Set before LoadBR is invoked, so the stay is already there when the window loads the patient.
  w->setProperty("ZYID00", ZYID00);
  // Called by name because the window's class is not known here; LoadBR must be invokable and take
  // exactly one double. A double holds whole numbers exactly up to 2^53.
  QMetaObject::invokeMethod(w, "LoadBR", Q_ARG(double, double(BRID00)));
  w->setAttribute(Qt::WA_DeleteOnClose);
  if (frmMain && frmMain->mdiArea()) {
    if (auto* f = qobject_cast<TfrmOperateModel*>(w)) {
      f->ShowInMdiArea(frmMain->mdiArea());
      return;
    }
  }
  w->show();
}

void TfrmZYSF_FYJS00::BitBtn1Click() {
  auto* f = new TfrmZYSF_HZFYXX_FPXM00;
  f->edZYH000->setText(edZYH000->text());
  f->edCWH000->setText(edCWH000->text());
  f->edBRXM00->setText(edBRXM00->text());
  // The daily totals are looked up by the stay id, not by the inpatient number copied into the
  // header above.
  f->LoadDailyTotals(ZYID00);
  if (frmMain && frmMain->mdiArea()) f->ShowInMdiArea(frmMain->mdiArea());
  else f->show();
}

}  // namespace his::settlement
