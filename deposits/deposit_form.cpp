/*
 * Runs the window where a cashier finds a patient in hospital, sees the account and takes or
 * returns a deposit. SetMode chooses between the two, showEvent fills the lists, and LoadPatient
 * sets patientId_, stayId_, stayNo_ and accountState_, which SaveDeposit checks against the boxes
 * before it posts and prints. The card panel runs the terminal first, writes its ledger, fills the
 * payment boxes and then goes through the same save. Pending charges are extracted into a database
 * batch, whose id in pendingBatch_ has to be discarded before it is replaced.
 */
#include "deposits/deposit_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cashier/receipt_number_service.h"
#include "core/base/text_helpers.h"
#include "core/devices/voice_show.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/pickers/patient_picker_form.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/machine_window.h"
#include "core/rights/rights.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "deposits/cash_change_form.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/deposit_entry_checks.h"
#include "deposits/payment_list_form.h"
#include "deposits/pending_charges.h"
#include "deposits/pending_items_form.h"
#include "deposits/terminal_ledger_service.h"
#include "core/base/app_paths.h"
#include "core/db/stored_proc.h"
#include "insurance/devices/bank_pos_form.h"
#include "insurance/devices/bank_pos_ledger_form.h"
#include "insurance/devices/bank_pos_service.h"
#include "insurance/devices/bank_pos_terminal.h"
#include "insurance/devices/card_reading_service.h"

namespace his::deposits {

namespace {

// A mode is carried as its display text: SetMode writes it into the title and compares it with
// kRefund, so callers have to pass exactly this wording.
const QString kCollect = QStringLiteral("收预交金");
const QString kRefund = QStringLiteral("退预交金");
const QString kPOSRefund = QStringLiteral("POS退款");
const QString kAllWards = QStringLiteral("所有病区");

QLineEdit* readOnlyEdit(QWidget* parent) {
  auto* e = new QLineEdit(parent);
  e->setReadOnly(true);
  return e;
}

// Changes the colour only; callers set the enabled or read-only state themselves and have to keep
// the two in step.
void setGrey(QWidget* w, bool grey) {
  w->setStyleSheet(grey ? QStringLiteral("background-color: #d4d0c8;") : QStringLiteral("background-color: white;"));
}

// On a refusal *out keeps its old value, so the caller has to look at the result first.
bool parseAmount(const QString& text, Money* out) {
  const auto m = ParseDepositAmount(text);
  if (!m) return false;
  *out = *m;
  return true;
}

}  // namespace

TfrmMZSF_MZYJJ0_Reg000::TfrmMZSF_MZYJJ0_Reg000(QWidget* parent)
    : TfrmOperateModel(parent), printer_(DefaultDepositReceiptPrinter()) {
  setObjectName("TfrmMZSF_MZYJJ0_Reg000");
  setWindowTitle(QStringLiteral("住院病人预交金登记"));
  // close() schedules the form's deletion, so it has to be created with new, and nobody may use a
  // pointer to it once it has closed.
  setAttribute(Qt::WA_DeleteOnClose);

  auto* root = new QVBoxLayout(this);
  // Search
  auto* search = new QGroupBox(this);
  auto* sg = new QGridLayout(search);
  edICKH00 = new QLineEdit(search);
  BitBtn1 = new QPushButton(QStringLiteral("读卡(&R)"), search);
  lblICKMM0 = new QLabel(QStringLiteral("密码"), search);
  edICKMM0 = new QLineEdit(search);
  edICKMM0->setEchoMode(QLineEdit::Password);
  edMRN000_1 = new QLineEdit(search);
  edCH0000 = new QLineEdit(search);
  edBQMC = new TExpandComboBox(search);
  edBQMC->setEditable(false);
  BtnConfirm = new QPushButton(QStringLiteral("查询(&U)"), search);
  // Stays off until edICKH00Change finds text in the card, inpatient number or bed box.
  BtnConfirm->setEnabled(false);
  sg->addWidget(new QLabel(QStringLiteral("卡号"), search), 0, 0);
  sg->addWidget(edICKH00, 0, 1);
  sg->addWidget(BitBtn1, 0, 2);
  sg->addWidget(lblICKMM0, 0, 3);
  sg->addWidget(edICKMM0, 0, 4);
  sg->addWidget(new QLabel(QStringLiteral("住 院 号"), search), 1, 0);
  sg->addWidget(edMRN000_1, 1, 1);
  sg->addWidget(new QLabel(QStringLiteral("病区"), search), 1, 2);
  sg->addWidget(edBQMC, 1, 3);
  sg->addWidget(new QLabel(QStringLiteral("床 号"), search), 1, 4);
  sg->addWidget(edCH0000, 1, 5);
  sg->addWidget(BtnConfirm, 1, 6);
  root->addWidget(search);

  // Patient
  auto* patient = new QGroupBox(this);
  auto* pg = new QGridLayout(patient);
  int cell = 0;
  // Four caption and field pairs fill one row. The sixth field has cell 5, which puts its caption
  // in row 1, column 2 and its edit in column 3.
  auto addField = [&](const QString& caption, QLineEdit* edit) {
    pg->addWidget(new QLabel(caption, patient), cell / 4, (cell % 4) * 2);
    pg->addWidget(edit, cell / 4, (cell % 4) * 2 + 1);
    ++cell;
  };
  edBRXM00 = readOnlyEdit(patient);
  edBRXB00 = readOnlyEdit(patient);
  edBRCSRQ = readOnlyEdit(patient);
  edBRFBMC = readOnlyEdit(patient);
  // The fee name is hidden, but LoadPatient and ClearPatient still write to it.
  edBRFBMC->setVisible(false);
  edYBMC00 = readOnlyEdit(patient);
  edMRN000 = readOnlyEdit(patient);
  edBRZJLX = readOnlyEdit(patient);
  edBRZJBH = readOnlyEdit(patient);
  edBQMC00 = readOnlyEdit(patient);
  edCWH000 = readOnlyEdit(patient);
  edRYRQ00 = readOnlyEdit(patient);
  addField(QStringLiteral("姓名"), edBRXM00);
  addField(QStringLiteral("性别"), edBRXB00);
  addField(QStringLiteral("出生日期"), edBRCSRQ);
  addField(QStringLiteral("医保类别"), edYBMC00);
  addField(QStringLiteral("病历号"), edMRN000);
  addField(QStringLiteral("证件类型"), edBRZJLX);
  addField(QStringLiteral("证件号码"), edBRZJBH);
  addField(QStringLiteral("病区"), edBQMC00);
  addField(QStringLiteral("床号"), edCWH000);
  addField(QStringLiteral("入院日期"), edRYRQ00);
  root->addWidget(patient);

  // Account and payment
  auto* account = new QGroupBox(this);
  auto* ag = new QGridLayout(account);
  edJFLBMC = new QComboBox(account);
  edBRZFFS = new QComboBox(account);
  edKHYH00 = new QComboBox(account);
  edKHYH00->setEditable(true);
  edZZDW00 = new QComboBox(account);
  edZZDW00->setEditable(true);
  edZPHM00 = new QLineEdit(account);
  edXJYE00 = readOnlyEdit(account);
  edZZYE00 = readOnlyEdit(account);
  edBJJE00 = new QLineEdit(QStringLiteral("0"), account);
  edTYJE00 = new QLineEdit(QStringLiteral("0"), account);
  edYXQFJE = new QLineEdit(QStringLiteral("0"), account);
  edKYJE00 = readOnlyEdit(account);
  edYBYJSHYE = readOnlyEdit(account);
  edCZLX00 = readOnlyEdit(account);
  Lbzhzt = new QLabel(account);
  LblFYTSXX = new QLabel(QStringLiteral("预交款 医保支付 已记帐 未记帐 可用余额"), account);
  LblFYTSXX->setVisible(false);
  lblJFLBMC = new QLabel(QStringLiteral("账户类别"), account);
  lblBRZFFS = new QLabel(QStringLiteral("付款方式"), account);
  lblZPHM00 = new QLabel(QStringLiteral("交易流水号"), account);
  lblYJJE00 = new QLabel(QStringLiteral("预交金额"), account);
  edYJJE00 = new QLineEdit(account);
  edYJJPJH = new QLineEdit(QStringLiteral("0"), account);
  // Each field beside its caption, two columns a pair.
  auto pair = [&](int row, int col, QWidget* caption, QWidget* field) {
    ag->addWidget(caption, row, col);
    ag->addWidget(field, row, col + 1);
  };
  auto label = [account](const char* text) { return new QLabel(QString::fromUtf8(text), account); };
  pair(0, 0, lblJFLBMC, edJFLBMC);
  pair(0, 2, lblBRZFFS, edBRZFFS);
  pair(0, 4, label("操作类型"), edCZLX00);
  pair(1, 0, label("开户银行"), edKHYH00);
  pair(1, 2, label("转账单位"), edZZDW00);
  pair(1, 4, lblZPHM00, edZPHM00);
  pair(2, 0, label("现金余额"), edXJYE00);
  pair(2, 2, label("转账余额"), edZZYE00);
  pair(2, 4, label("可用余额"), edKYJE00);
  pair(3, 0, label("报警限额"), edBJJE00);
  pair(3, 2, label("停用限额"), edTYJE00);
  pair(3, 4, label("允许欠费"), edYXQFJE);
  pair(4, 0, label("医保预结后余额"), edYBYJSHYE);
  ag->addWidget(Lbzhzt, 4, 2);
  ag->addWidget(LblFYTSXX, 4, 3, 1, 3);
  pair(5, 0, lblYJJE00, edYJJE00);
  pair(5, 2, label("票据序号"), edYJJPJH);
  root->addWidget(account);

  // Pending charges
  auto* pendingRow = new QHBoxLayout;
  ckWJZ = new QCheckBox(QStringLiteral("待记账"), this);
  plWJZ = new QGroupBox(this);
  auto* pl = new QHBoxLayout(plWJZ);
  edCFJE00 = readOnlyEdit(plWJZ);
  edYJDJE0 = readOnlyEdit(plWJZ);
  E_CY = readOnlyEdit(plWJZ);
  pl->addWidget(new QLabel(QStringLiteral("处方金额"), plWJZ));
  pl->addWidget(edCFJE00);
  pl->addWidget(new QLabel(QStringLiteral("医技单金额"), plWJZ));
  pl->addWidget(edYJDJE0);
  pl->addWidget(new QLabel(QStringLiteral("差 额"), plWJZ));
  pl->addWidget(E_CY);
  plWJZ->setVisible(false);
  BtnStat = new QPushButton(QStringLiteral("交款信息"), this);
  Btdjmx = new QPushButton(QStringLiteral("待记账明细"), this);
  BtnStat->setEnabled(false);
  Btdjmx->setEnabled(false);
  pendingRow->addWidget(ckWJZ);
  pendingRow->addWidget(plWJZ);
  pendingRow->addWidget(BtnStat);
  pendingRow->addWidget(Btdjmx);
  root->addLayout(pendingRow);

  // Bank-card panel
  Panel_POS = new QGroupBox(QStringLiteral("银行刷卡"), this);
  auto* pp = new QGridLayout(Panel_POS);
  bt_pos_qd = new QPushButton(QStringLiteral("POS签到"), Panel_POS);
  bt_pos_xf = new QPushButton(QStringLiteral("刷卡消费"), Panel_POS);
  bt_pos_cdy = new QPushButton(QStringLiteral("单据重打"), Panel_POS);
  bt_pos_cx = new QPushButton(QStringLiteral("刷卡撤销"), Panel_POS);
  bt_pos_cye = new QPushButton(QStringLiteral("银行余额"), Panel_POS);
  bt_pos_js = new QPushButton(QStringLiteral("POS结算"), Panel_POS);
  Bt_YHKBJ = new QPushButton(QStringLiteral("POS补交"), Panel_POS);
  bt_jycx = new QPushButton(QStringLiteral("交易查询"), Panel_POS);
  // FormKeyDown repeats this order, where F1 to F8 press these eight buttons; a change here needs
  // the same change there.
  const QList<QPushButton*> posButtons{bt_pos_qd, bt_pos_xf, bt_pos_cdy, bt_pos_cx, bt_pos_cye, bt_pos_js, Bt_YHKBJ, bt_jycx};
  for (int i = 0; i < posButtons.size(); ++i) pp->addWidget(posButtons[i], i / 4, i % 4);
  Panel_POS->setVisible(false);
  root->addWidget(Panel_POS);

  // Buttons
  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton(QStringLiteral("交款(&Q)"), this);
  btnOK->setEnabled(false);
  BtnCancel = new QPushButton(QStringLiteral("取消(&X)"), this);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(BtnCancel);
  root->addLayout(buttons);

  connect(BtnConfirm, &QPushButton::clicked, this, &TfrmMZSF_MZYJJ0_Reg000::BtnConfirmClick);
  connect(BitBtn1, &QPushButton::clicked, this, &TfrmMZSF_MZYJJ0_Reg000::BitBtn1Click);
  connect(btnOK, &QPushButton::clicked, this, &TfrmMZSF_MZYJJ0_Reg000::btnOKClick);
  connect(BtnCancel, &QPushButton::clicked, this, &QWidget::close);
  connect(BtnStat, &QPushButton::clicked, this, &TfrmMZSF_MZYJJ0_Reg000::BtnStatClick);
  connect(Btdjmx, &QPushButton::clicked, this, &TfrmMZSF_MZYJJ0_Reg000::BtdjmxClick);
  // clicked is not emitted by setChecked, so code that ticks or clears the box has to call
  // ckWJZClick itself when the charges should follow. LoadPatient relies on this: it can clear the
  // box without starting an extraction.
  connect(ckWJZ, &QCheckBox::clicked, this, &TfrmMZSF_MZYJJ0_Reg000::ckWJZClick);
  // textChanged also fires on setText. The card and inpatient number boxes share one slot, which
  // uses sender() to tell them apart, and code that fills one box without wanting the other reset
  // has to block signals.
  connect(edICKH00, &QLineEdit::textChanged, this, &TfrmMZSF_MZYJJ0_Reg000::edICKH00Change);
  connect(edMRN000_1, &QLineEdit::textChanged, this, &TfrmMZSF_MZYJJ0_Reg000::edICKH00Change);
  connect(edCH0000, &QLineEdit::textChanged, this, &TfrmMZSF_MZYJJ0_Reg000::edCH0000Change);
  connect(edBQMC, &QComboBox::currentIndexChanged, this, &TfrmMZSF_MZYJJ0_Reg000::edBQMCChange);
  connect(edJFLBMC, &QComboBox::currentTextChanged, this, &TfrmMZSF_MZYJJ0_Reg000::edJFLBMCChange);
  connect(edBRZFFS, &QComboBox::currentTextChanged, this, &TfrmMZSF_MZYJJ0_Reg000::edBRZFFSChange);
  // These fields only refresh the state of the OK button, because the slot's first part runs for
  // the payment method alone. A change in one of them also brings the button back after
  // SaveDeposit left it off over a card reference.
  for (QLineEdit* e : {edZPHM00, edXJYE00, edZZYE00, edBJJE00, edTYJE00, edYXQFJE, edKYJE00, edCZLX00, edYJJE00})
    connect(e, &QLineEdit::textChanged, this, &TfrmMZSF_MZYJJ0_Reg000::edBRZFFSChange);
  connect(edKHYH00, &QComboBox::currentTextChanged, this, &TfrmMZSF_MZYJJ0_Reg000::edBRZFFSChange);
  connect(edZZDW00, &QComboBox::currentTextChanged, this, &TfrmMZSF_MZYJJ0_Reg000::edBRZFFSChange);
  connect(edYJJE00, &QLineEdit::editingFinished, this, &TfrmMZSF_MZYJJ0_Reg000::edYJJE00Exit);
  connect(bt_pos_qd, &QPushButton::clicked, this, &TfrmMZSF_MZYJJ0_Reg000::bt_pos_qdClick);
  connect(bt_pos_xf, &QPushButton::clicked, this, &TfrmMZSF_MZYJJ0_Reg000::bt_pos_xfClick);
  connect(bt_pos_cdy, &QPushButton::clicked, this, &TfrmMZSF_MZYJJ0_Reg000::bt_pos_cdyClick);
  connect(bt_pos_cx, &QPushButton::clicked, this, &TfrmMZSF_MZYJJ0_Reg000::bt_pos_cxClick);
  connect(bt_pos_cye, &QPushButton::clicked, this, &TfrmMZSF_MZYJJ0_Reg000::bt_pos_cyeClick);
  connect(bt_pos_js, &QPushButton::clicked, this, &TfrmMZSF_MZYJJ0_Reg000::bt_pos_jsClick);
  connect(Bt_YHKBJ, &QPushButton::clicked, this, &TfrmMZSF_MZYJJ0_Reg000::Bt_YHKBJClick);
  connect(bt_jycx, &QPushButton::clicked, this, &TfrmMZSF_MZYJJ0_Reg000::bt_jycxClick);
  // RunPOSTransaction asks for its values through this function object, so the dialog can be
  // replaced. A cancelled dialog gives nullopt and ends the transaction before the terminal is
  // called. Type "04" gets no default amount, because its amount box is read as a serial number.
  posDialog_ = [this](const QString& type) -> std::optional<POSDialogValues> {
    insurance::TFrmMZSF_POS dialog(this);
    dialog.SetYJJMode(mode_);
    dialog.SetBRID00(patientId_);
    if (type != "04") dialog.SetDefaultAmount(edYJJE00->text());
    dialog.SetTransType(type);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return POSDialogValues{dialog.POSRequestAmount, dialog.POSRequestMIS, dialog.POSRequestPrior, dialog.POSRequestReference};
  };
  // The names the handlers and the tests know the controls by.
  const std::pair<QWidget*, const char*> named[] = {
      {edICKH00, "edICKH00"},
      {BitBtn1, "BitBtn1"},
      {edICKMM0, "edICKMM0"},
      {edMRN000_1, "edMRN000_1"},
      {edCH0000, "edCH0000"},
      {edBQMC, "edBQMC"},
      {BtnConfirm, "BtnConfirm"},
      {edBRXM00, "edBRXM00"},
      {edMRN000, "edMRN000"},
      {edJFLBMC, "edJFLBMC"},
      {edBRZFFS, "edBRZFFS"},
      {edKHYH00, "edKHYH00"},
      {edZZDW00, "edZZDW00"},
      {edZPHM00, "edZPHM00"},
      {edXJYE00, "edXJYE00"},
      {edZZYE00, "edZZYE00"},
      {edBJJE00, "edBJJE00"},
      {edTYJE00, "edTYJE00"},
      {edYXQFJE, "edYXQFJE"},
      {edKYJE00, "edKYJE00"},
      {edYBYJSHYE, "edYBYJSHYE"},
      {ckWJZ, "ckWJZ"},
      {edCFJE00, "edCFJE00"},
      {edYJDJE0, "edYJDJE0"},
      {E_CY, "E_CY"},
      {BtnStat, "BtnStat"},
      {Btdjmx, "Btdjmx"},
      {edYJJE00, "edYJJE00"},
      {edYJJPJH, "edYJJPJH"},
      {btnOK, "btnOK"},
      {BtnCancel, "BtnCancel"},
      {Panel_POS, "Panel_POS"}};
  for (const auto& [w, n] : named) w->setObjectName(QString::fromLatin1(n));
  // These boxes send their keys through eventFilter, which gives Enter, and Space in the inpatient
  // number box, a meaning of their own.
  for (QWidget* w : {static_cast<QWidget*>(edICKH00), static_cast<QWidget*>(edICKMM0), static_cast<QWidget*>(edMRN000_1),
                     static_cast<QWidget*>(edCH0000), static_cast<QWidget*>(edBQMC), static_cast<QWidget*>(edYJJE00),
                     static_cast<QWidget*>(edJFLBMC)})
    w->installEventFilter(this);
}

TfrmMZSF_MZYJJ0_Reg000::~TfrmMZSF_MZYJJ0_Reg000() {
  // The extracted orders stay while the form shows them; they go with it.
  if (pendingBatch_) {
    // An exception must not leave a destructor, as that would end the program, so a failed discard
    // is dropped here.
    try {
      DiscardPendingBatch(database(), pendingBatch_);
    } catch (const std::exception&) {
    }
  }
}

// A database set on the form takes precedence; without one the session's shared connection is
// used.
Database& TfrmMZSF_MZYJJ0_Reg000::database() const { return db_ ? *db_ : HisDb(); }

void TfrmMZSF_MZYJJ0_Reg000::focusOn(QWidget* w) {
  // The request is remembered as well as carried out, since setFocus has no immediate effect on a
  // widget that is hidden or in an inactive window.
  focusRequest_ = w;
  if (w) w->setFocus();
}

// ---- set-up ------------------------------------------------------------------

void TfrmMZSF_MZYJJ0_Reg000::SetMode(const QString& mode) {
  mode_ = mode;
  edCZLX00->setText(mode);
  setWindowTitle(QStringLiteral("住院病人") + mode);
  if (mode == kRefund) {
    lblYJJE00->setText(QStringLiteral("退款金额"));
    btnOK->setText(QStringLiteral("退款(&Q)"));
    for (QLabel* l : {lblJFLBMC, lblBRZFFS, lblYJJE00}) l->setStyleSheet(QStringLiteral("color: red;"));
    lblICKMM0->setVisible(true);
    edICKMM0->setVisible(true);
    operation_ = "1";
    // A stay number handed over by the caller is searched at once, but only for a refund. The
    // password box and operation_ are set before this because the search and a later save depend
    // on them.
    if (!presetStayNo_.trimmed().isEmpty()) {
      edMRN000_1->setText(presetStayNo_);
      LoadPatient();
      for (QLineEdit* e : {edCFJE00, edYJDJE0, E_CY}) e->setText("0");
      ShowPendingCharges();
    }
  } else {
    btnOK->setText(QStringLiteral("交款(&Q)"));
    lblICKMM0->setVisible(false);
    edICKMM0->setVisible(false);
    operation_ = "0";
  }
  // Adding items to an empty combo box selects the first one, so the text is blanked afterwards;
  // otherwise each posting would name a bank nobody chose.
  edKHYH00->clear();
  edKHYH00->addItems(ListBanks(database()));
  edKHYH00->setCurrentText(QString());
  // With "1" the serial comes from the operator's stock and cannot be edited; otherwise the box
  // starts at "0" for typing. Either way btnOKClick compares it with the stock before saving.
  if (StoreParam("ZY_PJHSC0", "0") == "1") {
    edYJJPJH->setReadOnly(true);
    edYJJPJH->setText(GetReceiptNo(mode));
  } else {
    edYJJPJH->setReadOnly(false);
    edYJJPJH->setText("0");
  }
  savedCount_ = 0;
}

QString TfrmMZSF_MZYJJ0_Reg000::GetReceiptNo(const QString& mode) {
  // Refunds and deposits draw on separate receipt kinds, so the mode passed in decides which stock
  // number is shown. An operator without stock gets "0".
  const auto kind = mode == kRefund ? cashier::ReceiptKind::RefundReceipt : cashier::ReceiptKind::DepositReceipt;
  const QString n = cashier::GetCurrentPJH(database(), kind, Session().OperatorId).trimmed();
  return n.isEmpty() ? QStringLiteral("0") : n;
}

void TfrmMZSF_MZYJJ0_Reg000::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  if (filling_) return;
  // While this is set a nested show event returns at once, and edJFLBMCChange neither zeroes the
  // balances nor loads an account. It is cleared on the last line, after the lists and switches
  // are in place.
  filling_ = true;
  SetupCardNoEdit(BitBtn1, edICKH00);
  accountState_ = "0";
  cardRead_ = false;
  Database& db = database();
  const QString restriction = GetOperatorPayLimit(Session().OperatorId, 0);
  edZZDW00->clear();
  edZZDW00->addItems(ListTransferUnits(db));
  edZZDW00->setCurrentText(QString());
  // The hospitals that keep no agency account list their ids in this parameter.
  const QStringList hideAt = StoreParam("ZY_YJJBXSDBFYYID", "").split(',', Qt::SkipEmptyParts);
  const bool hideAgency = hideAt.contains(Session().SiteId.trimmed());
  {
    QSignalBlocker b(edJFLBMC);
    edJFLBMC->clear();
    edJFLBMC->addItems(ListAccountCategories(db, hideAgency));
    // The deposit category is preferred; where the list does not hold it, the first entry is
    // chosen.
    edJFLBMC->setCurrentIndex(edJFLBMC->findText(kDepositCategoryName) >= 0 ? edJFLBMC->findText(kDepositCategoryName) : 0);
  }
  {
    QSignalBlocker b(edBRZFFS);
    edBRZFFS->clear();
    edBRZFFS->addItems(ListPayMethods(db, restriction));
    edBRZFFS->setCurrentIndex(0);
  }
  // "-1" stands for a parameter that is not set, and the system-wide one then decides. With "1"
  // the inpatient number box is off, with "2" the card box and reader button are; other values
  // leave both open. resetSearchFocus uses the same value later.
  QString ident = StoreParam("ZY_ZYXTSFSYZLK", "-1");
  if (ident == "-1") ident = StoreParam("XT_ZYXTSFSYZLK", "0");
  identMode_ = ident;
  if (ident == "1") {
    edMRN000_1->setEnabled(false);
    setGrey(edMRN000_1, true);
  } else if (ident == "2") {
    edICKH00->setEnabled(false);
    setGrey(edICKH00, true);
    BitBtn1->setVisible(false);
  }
  summarySwitch_ = StoreParam("ZY_YJJSFXSBRZHFYQKTS", "N");
  // SetMode may already have loaded a patient from the preset number. The ward box is then left
  // alone, since there is nothing to search for.
  if (!patientId_) FillWardList();
  SetupPOSPanel();
  // Here the patient is already given and the method is fixed to bank card, so the search controls
  // are switched off. edICKH00Change tests posMode_ too, or a text change would turn the query
  // button on again.
  if (posMode_ == kPOSRefund) {
    edYJJE00->setText("0");
    edBRZFFS->setCurrentText(kBankCard);
    edBRZFFS->setEnabled(false);
    for (QWidget* w : {static_cast<QWidget*>(edKHYH00), static_cast<QWidget*>(edZZDW00), static_cast<QWidget*>(edZPHM00)}) {
      w->setEnabled(true);
      setGrey(w, false);
    }
    edZPHM00->setReadOnly(false);
    for (QWidget* w : {static_cast<QWidget*>(edMRN000_1), static_cast<QWidget*>(edBQMC), static_cast<QWidget*>(edCH0000),
                       static_cast<QWidget*>(edICKH00), static_cast<QWidget*>(BitBtn1), static_cast<QWidget*>(BtnConfirm)})
      w->setEnabled(false);
  }
  // The method list was filled with its signals blocked, so the fields that depend on the method
  // are set by this direct call. Outside a signal sender() is null, which makes the slot run in
  // full.
  edBRZFFSChange();
  filling_ = false;
}

void TfrmMZSF_MZYJJ0_Reg000::FillWardList() {
  // Without the blocker, filling the list would run edBQMCChange, which clears the patient and the
  // search boxes.
  QSignalBlocker b(edBQMC);
  edBQMC->clear();
  QStringList values{"-1"};
  edBQMC->addItem(kAllWards);
  for (const auto& [name, number] : ListWards(database())) {
    edBQMC->addItem(name);
    values << QString::number(number);
  }
  // The values lie parallel to the items, "-1" standing first for all wards. LoadPatient reads the
  // chosen value and not the name, so both lists have to grow together.
  edBQMC->setValues(values);
  edBQMC->setCurrentIndex(0);
}

// ---- finding the stay ----------------------------------------------------------

void TfrmMZSF_MZYJJ0_Reg000::ClearPatient() {
  for (QLineEdit* e : {edBRXM00, edBRXB00, edBRCSRQ, edBRFBMC, edYBMC00, edMRN000, edBRZJLX, edBRZJBH, edBQMC00, edCWH000,
                       edRYRQ00, edYJJE00, edZPHM00})
    e->clear();
  for (QLineEdit* e : {edXJYE00, edZZYE00, edBJJE00, edTYJE00, edYXQFJE, edYBYJSHYE}) e->setText("0");
  // Once the ids are zero SaveDeposit refuses to post. The search boxes are not touched here, so a
  // caller can let the user correct them and search again.
  patientId_ = 0;
  stayId_ = 0;
  stayNo_.clear();
  BtnStat->setEnabled(false);
  Btdjmx->setEnabled(false);
}

void TfrmMZSF_MZYJJ0_Reg000::resetSearchFocus() {
  // Modes "0" and "1" start with the card, preferring the reader button over the box; any other
  // mode starts with the inpatient number.
  if (identMode_ != "0" && identMode_ != "1")
    focusOn(edMRN000_1);
  else if (BitBtn1->isEnabled() && BitBtn1->isVisible())
    focusOn(BitBtn1);
  else if (edICKH00->isEnabled() && edICKH00->isVisible())
    focusOn(edICKH00);
}

void TfrmMZSF_MZYJJ0_Reg000::LoadPatient() {
  Database& db = database();
  // The batch belongs to the stay shown until now, so it is discarded before the ids are reset.
  // Its id and extra fee are cleared with it, or the detail window could open on another patient's
  // charges.
  if (pendingBatch_) DiscardPendingBatch(db, pendingBatch_);
  pendingBatch_ = 0;
  pendingExtraFee_ = Money();
  patientId_ = 0;
  stayId_ = 0;
  stayNo_.clear();
  // The prefix is held in the session and would outlive this search. It is cleared first and set
  // again only for a chosen ward: with prefix "3A" a typed bed "12" is searched as "3A12", with
  // all wards as plain "12".
  Session().BedNoPrefix.clear();
  ckWJZ->setChecked(false);
  plWJZ->setVisible(false);
  LblFYTSXX->setVisible(false);

  StaySearch s;
  s.cardNo = edICKH00->text();
  s.stayNo = edMRN000_1->text();
  s.bedNo = edCH0000->text();
  const QString wardValue = edBQMC->currentValue();
  if (!wardValue.isEmpty() && wardValue != "-1") {
    s.ward = wardValue.toInt();
    if (const auto prefix = WardBedPrefix(db, s.ward)) Session().BedNoPrefix = *prefix;
  }
  s.bedPrefix = Session().BedNoPrefix;
  const FoundStay stay = FindStay(db, s);
  patientId_ = stay.patientId;
  stayId_ = stay.stayId;
  stayNo_ = stay.stayNo;
  // Shows the number of the stay found, also when a card or bed led to it. SaveDeposit later
  // compares this box with stayNo_ and refuses to post when they differ.
  if (stay.patientId) {
    QSignalBlocker b(edMRN000_1);
    edMRN000_1->setText(stay.stayNo);
  }
  edCWH000->setText(stay.bed);
  edBQMC00->setText(stay.wardName);
  // Written as the birth date above it, so the desk shows one date format.
  edRYRQ00->setText(stay.admissionDate.isEmpty() ? QString() : FormatDateCn(stay.admissionDate));

  // FindStay may return a stay that this read turns down, for example one outside the desk's ward
  // or in a state it does not accept. Both cases are reported as not found.
  const auto patient = patientId_ ? LoadPatientRow(db, patientId_, int(Session().OperWardNo)) : std::nullopt;
  if (!patient) {
    BtnStat->setEnabled(false);
    Btdjmx->setEnabled(false);
    ShowCaptionedBox(QStringLiteral("信息框"), QStringLiteral("系统查找不到病人信息,请重新输入查询条件！"), 0);
    ckWJZ->setChecked(false);
    ClearPatient();
    // A card number that led to nobody goes: the card box only takes what a
    // read puts there, and the number would narrow every later search by
    // inpatient number or bed to nothing.
    edICKH00->clear();
    resetSearchFocus();
    return;
  }
  BtnStat->setEnabled(true);
  Btdjmx->setEnabled(true);
  insuranceName_ = patient->insuranceName;
  feeCategory_ = patient->feeCategory;
  // A card holder's refund needs the card number, and the password is compared only while its box
  // is visible. Both tests come before the name and balances are shown, and a failure clears the
  // ids so that nothing can be posted.
  if (patient->holdsCard()) {
    if (refunding() && edICKH00->text().trimmed().isEmpty()) {
      ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("该病人是持卡病人，请输入就诊卡号进行操作!"), 0);
      ClearPatient();
      edICKH00->selectAll();
      focusOn(edICKH00);
      return;
    }
    if (edICKMM0->isVisible() && edICKMM0->text().trimmed() != patient->cardPassword) {
      ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("你所输入的就诊卡的密码不对，请重新输入密码!"), 0);
      ClearPatient();
      edICKMM0->selectAll();
      focusOn(edICKMM0);
      return;
    }
  }
  edBRXM00->setText(patient->name);
  edBRXB00->setText(patient->sex);
  edBRCSRQ->setText(patient->birthDate.isEmpty() ? QString() : FormatDateCn(patient->birthDate));
  edBRFBMC->setText(patient->feeName);
  edYBMC00->setText(patient->insuranceName);
  edBRZJBH->setText(patient->certNo);
  edBRZJLX->setText(patient->certType);
  edMRN000->setText(patient->recordNo);

  const AccountView account = LoadAccount(db, patientId_, StoreParam("ZY_YJJJKJMKYYESF", "0") == "1");
  // This comes first because it sets accountState_ and the two insurer amounts, which the next two
  // calls read.
  showAccount(account);
  ShowAccountState();
  ShowInsuranceBalance(patientId_);

  // The patient stays on screen, but the return skips the pending charges, the amount box and the
  // summary line. SaveDeposit tests the account state again before it posts.
  const QString caption = AccountStateCaption(accountState_);
  if (caption == QStringLiteral("账户已冻结") || caption == QStringLiteral("账户已停用")) {
    ShowCaptionedBox(QStringLiteral("系统提示"),
                     QStringLiteral("病人的") + caption + QStringLiteral(",请先将病人的账户设置成有效的状态后,再进行本操作!"), 0);
    focusOn(edMRN000_1);
    return;
  }
  if (StoreParam("SF_ZY_SFZDXS", "Y") == "Y") {
    ckWJZ->setChecked(true);
    ckWJZClick();
  }
  focusOn(edYJJE00);
  // Called again because the sale, refund and balance buttons are enabled only when a patient's
  // name is shown, which is the case just now.
  SetupPOSPanel();
  if (summarySwitch_ == "Y") {
    const QString line = AccountSummaryLine(db, stayId_);
    if (!line.isEmpty()) {
      LblFYTSXX->setText(line);
      LblFYTSXX->setVisible(true);
    }
  }
}

void TfrmMZSF_MZYJJ0_Reg000::showAccount(const AccountView& a) {
  // A patient without an account gets state "9" here. The three limits can be typed only in that
  // case, and the posting then carries them; an existing account shows its own, read-only.
  accountState_ = a.exists ? a.state : QStringLiteral("9");
  edXJYE00->setText(a.cash.toString(2));
  edZZYE00->setText(a.transfer.toString(2));
  edBJJE00->setText(a.alarm.toString(2));
  edTYJE00->setText(a.stop.toString(2));
  edYXQFJE->setText(a.arrears.toString(2));
  edKYJE00->setText(a.available.toString(2));
  insurerSettled_ = a.insurerSettled;
  insurerPaid_ = a.insurerPaid;
  for (QLineEdit* e : {edBJJE00, edTYJE00, edYXQFJE}) e->setReadOnly(a.exists);
}

void TfrmMZSF_MZYJJ0_Reg000::ShowAccountState() { Lbzhzt->setText(AccountStateCaption(accountState_)); }

void TfrmMZSF_MZYJJ0_Reg000::ShowInsuranceBalance(qint64 patientId) {
  const auto balance = InsuranceBalance(database(), patientId, StoreParam("ZY_YJJYBYJYEXSYBZXLB", "N"), insurerPaid_,
                                        insurerSettled_);
  // A patient the parameter does not select shows no figure of another stay.
  edYBYJSHYE->setText(balance ? balance->toString(2) : QStringLiteral("0"));
}

void TfrmMZSF_MZYJJ0_Reg000::ShowPendingCharges() {
  plWJZ->setVisible(ckWJZ->isChecked());
  if (!patientId_) {
    for (QLineEdit* e : {edCFJE00, edYJDJE0, E_CY}) e->clear();
    return;
  }
  if (!ckWJZ->isChecked()) {
    for (QLineEdit* e : {edCFJE00, edYJDJE0, E_CY}) e->setText("0");
    return;
  }
  // A new extraction replaces the batch shown before.
  if (pendingBatch_) DiscardPendingBatch(database(), pendingBatch_);
  pendingBatch_ = 0;
  // The extraction writes a batch whose id has to be kept: the detail window opens it, and it is
  // discarded before the next extraction, on a new search or when the form goes.
  const PendingSums sums = ComputePendingCharges(database(), stayId_, Session().OperatorId);
  pendingBatch_ = sums.batchId;
  pendingExtraFee_ = sums.extraFee;
  const Money drugs = sums.drugs();
  const Money tech = sums.tech();
  edCFJE00->setText(drugs.toString(2));
  edYJDJE0->setText(tech.toString(2));
  Btdjmx->setEnabled(sums.total() > Money());
  // The difference is what the cash balance does not cover. Drugs 120.00 and tech 80.00 against
  // cash 150.00 show 50.00; against cash 300.00 the result would be negative and 0.00 is shown.
  Money diff = drugs + tech;
  if (!edXJYE00->text().trimmed().isEmpty()) diff -= Money::parse(edXJYE00->text()).value_or(Money());
  E_CY->setText((diff < Money() ? Money() : diff).toString(2));
}

void TfrmMZSF_MZYJJ0_Reg000::ckWJZClick() {
  ShowPendingCharges();
  // When the box is not ticked ShowPendingCharges returns before it sets the detail button, so the
  // button is switched off here.
  Btdjmx->setEnabled(Btdjmx->isEnabled() && ckWJZ->isChecked());
}

void TfrmMZSF_MZYJJ0_Reg000::BtnConfirmClick() {
  SendVoiceShowRequest("2", " ");
  // The charges are extracted after the search because they need the new stayId_. If nobody was
  // found, ShowPendingCharges blanks the three boxes that are set to "0" in between.
  LoadPatient();
  for (QLineEdit* e : {edCFJE00, edYJDJE0, E_CY}) e->setText("0");
  ShowPendingCharges();
}

void TfrmMZSF_MZYJJ0_Reg000::BitBtn1Click() {
  QString card;
  try {
    card = insurance::ReadPatientCard("1");
  } catch (const std::exception&) {
    // A reader failure counts as no card: the card box is blanked, the patient cleared and no
    // search is made.
    card.clear();
  }
  edICKH00->setText(card.trimmed());
  ClearPatient();
  if (edICKMM0->isEnabled() && edICKMM0->isVisible())
    focusOn(edICKMM0);
  else
    focusOn(edICKH00);
  if (!card.trimmed().isEmpty()) LoadPatient();
  // From here on SaveDeposit reads the card again and refuses to post when it is not the one
  // shown.
  cardRead_ = true;
}

void TfrmMZSF_MZYJJ0_Reg000::edICKH00Change() {
  // The ward is not counted, so choosing a ward alone does not allow a query.
  const bool any = !edICKH00->text().trimmed().isEmpty() || !edMRN000_1->text().trimmed().isEmpty() ||
                   !edCH0000->text().trimmed().isEmpty();
  BtnConfirm->setEnabled(any && posMode_ != kPOSRefund);
  // Emptying the inpatient number resets bed and ward, and emptying the bed resets the inpatient
  // number. Each side blocks the other's signals, or the two slots would call each other and the
  // ward change would clear the patient. Called from edCH0000Change, sender() is the bed box and
  // this part is skipped.
  if (sender() == edMRN000_1 && edMRN000_1->text().trimmed().isEmpty()) {
    QSignalBlocker b1(edCH0000), b2(edBQMC);
    edCH0000->clear();
    edBQMC->setCurrentIndex(0);
    ckWJZ->setChecked(false);
    plWJZ->setVisible(false);
    LblFYTSXX->setVisible(false);
  }
}

void TfrmMZSF_MZYJJ0_Reg000::edCH0000Change() {
  edICKH00Change();
  if (edCH0000->text().trimmed().isEmpty()) {
    QSignalBlocker b(edMRN000_1);
    edMRN000_1->clear();
    ckWJZ->setChecked(false);
    plWJZ->setVisible(false);
  }
}

void TfrmMZSF_MZYJJ0_Reg000::edBQMCChange() {
  // Another ward starts a new search: the patient goes, then the inpatient number and the bed.
  // Their signals are blocked so that emptying them does not put the ward just chosen back to all
  // wards.
  ClearPatient();
  edKYJE00->setText("0");
  edYJJPJH->setText("0");
  for (QLineEdit* e : {edCFJE00, edYJDJE0, E_CY}) e->setText("0");
  QSignalBlocker b1(edMRN000_1), b2(edCH0000);
  edMRN000_1->clear();
  edCH0000->clear();
}

void TfrmMZSF_MZYJJ0_Reg000::edBRZFFSChange() {
  const QString method = edBRZFFS->currentText().trimmed();
  // Runs for a change of method or a direct call; for the other fields only the button below is
  // refreshed. Cash takes no bank, unit or number, while the two app methods take no bank or unit
  // but may carry a number.
  if (sender() == edBRZFFS || sender() == nullptr) {
    const bool cash = method == kCash;
    const bool app = method == kWeChat || method == kAlipay;
    edKHYH00->setEnabled(!cash && !app);
    edZZDW00->setEnabled(!cash && !app);
    setGrey(edKHYH00, cash || app);
    setGrey(edZZDW00, cash || app);
    edZPHM00->setReadOnly(cash);
    setGrey(edZPHM00, cash);
  }
  btnOK->setEnabled(!method.isEmpty() && !edYJJE00->text().trimmed().isEmpty() &&
                    !edJFLBMC->currentText().trimmed().isEmpty());
}

void TfrmMZSF_MZYJJ0_Reg000::edJFLBMCChange() {
  if (filling_) return;
  // The figures of the previous category are zeroed before the read, so a category without an
  // account shows zeros and not another account's balance. In that case the limits are opened for
  // typing.
  for (QLineEdit* e : {edXJYE00, edZZYE00, edBJJE00, edTYJE00, edYXQFJE}) e->setText("0");
  edBRZFFSChange();
  if (!patientId_) return;
  const AccountView a = LoadAccount(database(), patientId_, StoreParam("ZY_YJJJKJMKYYESF", "0") == "1",
                                    edJFLBMC->currentText());
  if (!a.exists) {
    accountState_ = "0";
    for (QLineEdit* e : {edBJJE00, edTYJE00, edYXQFJE}) e->setReadOnly(false);
    return;
  }
  showAccount(a);
  ShowAccountState();
  ShowInsuranceBalance(patientId_);
}

void TfrmMZSF_MZYJJ0_Reg000::edYJJE00Exit() {
  const QString amount = edYJJE00->text().trimmed();
  if (amount.isEmpty()) return;
  if (refunding()) {
    // The voice request for a refund carries the amount without its minus: "-50.00" is sent as
    // "50.00".
    QString unsigned_ = amount;
    if (unsigned_.startsWith('-')) unsigned_ = unsigned_.mid(1);
    SendVoiceShowRequest("6", unsigned_);
  } else {
    SendVoiceShowRequest("4", amount);
  }
}

void TfrmMZSF_MZYJJ0_Reg000::RefreshBalances(qint64 patientId) {
  // Reads the committed figures back into the boxes. SaveDeposit depends on this after a card
  // refund, because it takes the cash balance from the box to work out what can still be returned.
  const AccountView a = LoadAccount(database(), patientId, false);
  edXJYE00->setText(FormatMoney(a.cash));
  edZZYE00->setText(FormatMoney(a.transfer));
  edXJYE00->setStyleSheet(a.cash < Money() ? QStringLiteral("color: red;") : QString());
  edZZYE00->setStyleSheet(a.transfer < Money() ? QStringLiteral("color: red;") : QString());
}

// ---- keys ----------------------------------------------------------------------

void TfrmMZSF_MZYJJ0_Reg000::FormKeyDown(int& key, Qt::KeyboardModifiers modifiers) {
  Q_UNUSED(modifiers);
  // Enter on a focused button presses it, as Space does.
  if (key == Qt::Key_Return || key == Qt::Key_Enter)
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
      key = 0;
      if (button->isEnabled()) button->click();
      return;
    }
  const bool pos = StoreParam("ZY_SFQYPOSJK", "N") == "Y";
  if (pos && key >= Qt::Key_F1 && key <= Qt::Key_F8) {
    // The key's distance from F1 is the index, so F3 presses the third button, bt_pos_cdy. The key
    // is used up even if that button is disabled or hidden.
    QPushButton* buttons[] = {bt_pos_qd, bt_pos_xf, bt_pos_cdy, bt_pos_cx, bt_pos_cye, bt_pos_js, Bt_YHKBJ, bt_jycx};
    QPushButton* b = buttons[key - Qt::Key_F1];
    if (b->isEnabled() && b->isVisible()) b->click();
    key = 0;
  }
}

bool TfrmMZSF_MZYJJ0_Reg000::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return TfrmOperateModel::eventFilter(watched, event);
  auto* k = static_cast<QKeyEvent*>(event);
  const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
  // Space opens the patient picker and is therefore never typed into the number. Returning true
  // here and below keeps the key from the edit itself.
  if (watched == edMRN000_1 && k->key() == Qt::Key_Space) {
    openPicker();
    return true;
  }
  if (!enter) return TfrmOperateModel::eventFilter(watched, event);
  if (watched == edMRN000_1 && !edMRN000_1->text().trimmed().isEmpty()) {
    BtnConfirmClick();
    return true;
  }
  if (watched == edCH0000 && !edCH0000->text().trimmed().isEmpty()) {
    BtnConfirmClick();
    return true;
  }
  if (watched == edICKMM0 && BtnConfirm->isEnabled()) {
    BtnConfirmClick();
    return true;
  }
  if (watched == edICKH00) {
    // Enter in an empty card box is swallowed, so the cursor stays there and no search starts.
    if (edICKH00->text().trimmed().isEmpty()) return true;
    if (BtnConfirm->isEnabled()) BtnConfirmClick();
    return true;
  }
  if (watched == edBQMC) {
    focusOn(edCH0000);
    return true;
  }
  if (watched == edYJJE00) {
    edYJJE00Exit();
    focusOn(btnOK);
    return true;
  }
  // Reached by Enter in a box with no action of its own, such as the account category. Without the
  // terminal interface it moves to the next control; with it the key is left to the base form.
  if (StoreParam("ZY_SFQYPOSJK", "N") != "Y") {
    focusNextChild();
    return true;
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

void TfrmMZSF_MZYJJ0_Reg000::openPicker() {
  PatientPickerOptions options;
  if (edBQMC->currentIndex() > 0) options.ward = edBQMC->currentText();
  // A cancelled picker leaves the box as it was, and a number already typed there is still
  // searched by the next line.
  if (const auto row = PickInHospitalPatient(this, options)) edMRN000_1->setText(row->value("MRN000").toString().trimmed());
  if (!edMRN000_1->text().trimmed().isEmpty()) LoadPatient();
}

// ---- dialogs -------------------------------------------------------------------

void TfrmMZSF_MZYJJ0_Reg000::BtnStatClick() {
  TfrmMZSF_SFYYJS_SHOW00 list(this);
  list.setDatabase(db_);
  list.SetMode(StoreParam("ZY_SFQYPOSJK", "N") == "Y" ? QStringLiteral("交款信息") : QString());
  list.LoadBR(patientId_);
  list.exec();
}

void TfrmMZSF_MZYJJ0_Reg000::BtdjmxClick() {
  TFrmMZSF_DJZMXB items(this);
  // The dialog is given the batch that ShowPendingCharges extracted, together with its extra fee,
  // so it belongs to the sums on screen.
  items.setDatabase(db_);
  items.SetExtraFee(pendingExtraFee_);
  items.SetBatchId(pendingBatch_);
  items.SetZYID00(stayId_);
  items.LoadItems(patientId_);
  items.exec();
}

// ---- saving --------------------------------------------------------------------

void TfrmMZSF_MZYJJ0_Reg000::btnOKClick() {
  // The serial is settled before anything else, and a cashier who declines the stock's number
  // stops the save. SavePOSLedger calls this slot directly, so the button's state is tested here
  // and not left to the click.
  if (!AdoptCurrentReceiptSerial(edYJJPJH, GetReceiptNo(mode_).trimmed())) return;
  if (!btnOK->isEnabled()) return;
  // Off while the save runs, so a second press during a message box cannot post twice. SaveDeposit
  // turns it on again for most refusals, and the handler below does so after a database error.
  btnOK->setEnabled(false);
  try {
    SaveDeposit();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
    btnOK->setEnabled(true);
  }
}

bool TfrmMZSF_MZYJJ0_Reg000::SaveDeposit() {
  // Ends a check: shows the text if there is one, moves the focus if asked, turns the button on
  // again and returns false. A blank text refuses silently, as after a question answered with no.
  auto refuse = [this](const QString& caption, const QString& text, QWidget* focus) {
    if (!text.isEmpty()) ShowCaptionedBox(caption, text, 0);
    if (focus) focusOn(focus);
    btnOK->setEnabled(true);
    return false;
  };
  Database& db = database();
  // The card on the reader may have been changed since the search. A failed read leaves the text
  // blank, which does not match a card number on screen and so refuses the posting.
  if (cardRead_) {
    QString card;
    try {
      card = insurance::ReadPatientCard("1");
    } catch (const std::exception&) {
    }
    if (card.trimmed() != edICKH00->text().trimmed())
      return refuse(QStringLiteral("非法操作"), QStringLiteral("卡具内磁卡与界面显示病人不符，请确认后再进行交款操作!"),
                    edMRN000_1);
  }
  if (patientId_ < 1)
    return refuse(QStringLiteral("非法操作"),
                  QStringLiteral("系统无法得到要进行预交金操作的病人信息,请重新查找病人!"), edMRN000_1);
  if (!AccountTakesDeposits(accountState_))
    return refuse(QStringLiteral("程序入口不对"), QStringLiteral("该病人的账户的状态不是有效的状态,操作失败"), edMRN000_1);
  if (edYJJE00->text().trimmed().isEmpty()) return refuse({}, {}, edYJJE00);
  Money amount;
  if (!parseAmount(edYJJE00->text(), &amount))
    return refuse(QStringLiteral("系统提示"), DepositAmountRefusal(edYJJE00->text()), edYJJE00);
  if (amount.isZero()) return refuse(QStringLiteral("信息提示"), QStringLiteral("病人的预交金额不能为零!"), edYJJE00);
  // A patient who has been discharged since the search is not refused outright; the cashier
  // decides.
  if (!IsInHospital(db, patientId_) &&
      !AskYesNo(QStringLiteral("该病人不是在院病人,是否继续对该病人进行预交金账户操作吗?"), QStringLiteral("严重提示")))
    return refuse({}, {}, nullptr);
  // Catches an inpatient number edited after the search: the money would go to the patient loaded,
  // not to the one whose number is shown.
  if (edMRN000_1->text().trimmed() != stayNo_.trimmed())
    return refuse(QStringLiteral("信息提示"),
                  QStringLiteral("病人实际住院号与前台输入的住院号不一致!前台输入住院号[") + edMRN000_1->text().trimmed() +
                      QStringLiteral("]实际住院号[") + stayNo_.trimmed() + "]",
                  edMRN000_1);
  // Refunds are posted as negative amounts whichever way they were typed: 200 becomes -200.00 in
  // the box as well, and a typed -200 stays. The balance checks below therefore use abs().
  if (refunding() && amount > Money()) {
    amount = -amount;
    edYJJE00->setText(amount.toString(2));
  }
  const QString method = edBRZFFS->currentText().trimmed();
  const bool cashLike = method == kCash || method == kWeChat || method == kAlipay;
  if (!cashLike && edZPHM00->text().trimmed().isEmpty())
    return refuse(QStringLiteral("系统提示"), QStringLiteral("请输入支票号码!"), edZPHM00);
  const bool pos = StoreParam("ZY_SFQYPOSJK", "N") == "Y";
  bool unlistedReferenceConfirmed = false;
  if (pos && method == kBankCard) {
    const QString ref = edZPHM00->text().trimmed();
    // An early check that lets the cashier answer before the posting; PostDeposit repeats it under
    // a lock. A known reference that is booked or voided stops here, while an unknown one may be
    // confirmed, and that answer travels with the posting.
    const ReferenceCheck check = CheckPOSReference(db, patientId_, ref, refunding());
    if (!check.message.isEmpty()) {
      if (check.rows > 0) {
        ShowCaptionedBox(QStringLiteral("POS系统参考号错误"), check.message, 0);
        focusOn(edZPHM00);
        return false;  // the button stays off until a payment field changes
      }
      if (!AskYesNo(QStringLiteral("该系统参考号[") + ref + QStringLiteral("]所对应POS刷卡的记录未找到,[是][否]继续做交款操作？"),
                    QStringLiteral("POS系统参考号错误"))) {
        focusOn(edZPHM00);
        return false;
      }
      unlistedReferenceConfirmed = true;
    }
  }
  // The limits are the balances shown in the boxes, and text that is no number counts as zero.
  // With 80.00 cash on screen, a cash refund of 100.00 is refused.
  const Money cashBalance = Money::parse(edXJYE00->text()).value_or(Money());
  const Money transferBalance = Money::parse(edZZYE00->text()).value_or(Money());
  if (!refunding() && amount < Money())
    return refuse(QStringLiteral("系统提示"), QStringLiteral("您所输入的交款金额应该为大于0的值,请重新输入!"), edYJJE00);
  if (refunding() && method == kCash && amount.abs() > cashBalance)
    return refuse(QStringLiteral("系统提示"), QStringLiteral("您所输入的退款金额超过病人的现金余额,请重新输入!"), edYJJE00);
  // The transfer balance limits other non-cash refunds only while the terminal interface is off; a
  // bank-card refund is not measured against it here.
  if (refunding() && method != kCash && method != kBankCard && !pos && amount.abs() > transferBalance)
    return refuse(QStringLiteral("系统提示"), QStringLiteral("您所输入的退款金额超过病人的转账余额,请重新输入!"), edYJJE00);
  if (!cashLike) {
    if (const QString least = NonCashLeastRefusal(method, amount); !least.isEmpty())
      return refuse(QStringLiteral("系统提示"), least, nullptr);
  }
  if (!ConfirmAmountAboveLimit(method, amount, amount.toString(2))) return refuse({}, {}, nullptr);

  DepositPosting p = DeskPosting(patientId_, edJFLBMC->currentText(), method, amount, edBJJE00, edTYJE00, edYXQFJE);
  p.number = edZPHM00->text();
  p.bank = edKHYH00->currentText();
  p.unit = edZZDW00->currentText();
  p.serial = edYJJPJH->text();
  // A refund that follows the terminal's own is posted as "3"; otherwise SetMode's "0" or "1" is
  // used.
  p.operation = posMode_ == kPOSRefund ? QStringLiteral("3") : operation_;
  p.terminalLedger = pos;
  p.unlistedReferenceConfirmed = unlistedReferenceConfirmed;
  // A result that is ok means the posting is committed. Nothing after this line can undo it, so
  // the printing functions report their printer's errors and do not fail the save.
  const PostingResult r = PostDeposit(db, p);
  if (!r.ok) {
    ShowMessageDialog(QStringLiteral("住院病人预交金操作失败"), r.message, r.detail);
    btnOK->setEnabled(true);
    return false;
  }
  // Copied before the box is emptied, because the receipts print this text. For a refund it still
  // carries the minus sign.
  const QString amountText = edYJJE00->text().trimmed();
  edYJJE00->clear();
  btnOK->setEnabled(false);
  ++savedCount_;
  const qint64 paperId = r.paperId;
  // A refund is negative at this point, so the change window opens only for collections.
  if (StoreParam("ZY_YJJSKDJXSZLCK", "N") == "Y" && amount > Money::fromUnits(10)) {
    TfrmMZSF_CASH00 change(this);
    change.edYSXJ00->setText(FormatMoney(amount));
    change.edSSXJ00->setText(FormatMoney(amount));
    change.edSSXJ00->selectAll();
    change.exec();
  }
  // The balance printed is the account's own after the commit.
  const AccountView after = LoadAccount(db, patientId_, false);
  const Money balance = after.cash + after.transfer;
  // Both print functions look up the serial and the document number through this id, so it has to
  // be set before they run.
  lastPaperId_ = paperId;
  if (refunding())
    PrintRefundReceipt(amountText, balance);
  else
    PrintDepositReceipt(amountText, balance);
  Session().EvalModuleCode = refunding() ? QStringLiteral("23") : QStringLiteral("22");
  if (IsEvaluationModuleOn(Session().EvalModuleCode))
    LogEvaluationEvent(GetLocalIP(), QStringLiteral("住院") + mode_, double(patientId_), Session().OperatorId, double(paperId));
  // An ordinary deposit or refund ends here and the form closes. Only the card refund goes on,
  // since one patient may have several card payments to return.
  if (posMode_ != kPOSRefund) {
    close();
    return true;
  }
  RefreshBalances(patientId_);
  // What the stay paid by card and the cash balance can still return to the card.
  const Money left = insurance::GetStayPOSTotal(db, Money::parse(edXJYE00->text()).value_or(Money()), stayId_);
  if (left > Money() &&
      AskYesNo(QStringLiteral("该病人还有余额[") + left.toString(2) + QStringLiteral("]可做银行卡退款，[是][否]继续做银行卡退款"),
               QStringLiteral("POS退款提示"))) {
    {
      // Without the blockers, emptying the bed would clear the inpatient number and a ward change
      // would clear the patient, and LoadPatient below would have no number to search by.
      QSignalBlocker b1(edCH0000), b2(edBQMC);
      edCH0000->clear();
      edBQMC->setCurrentIndex(0);
    }
    edYJJE00->setText("0");
    edBRZFFS->setCurrentText(kBankCard);
    edKHYH00->setCurrentText(QString());
    edZZDW00->setCurrentText(QString());
    edZPHM00->clear();
    LoadPatient();
    for (QLineEdit* e : {edCFJE00, edYJDJE0, E_CY}) e->setText("0");
    ShowPendingCharges();
    // Written after LoadPatient, because a failed search clears the amount box. The serial is read
    // again since the receipt just issued has used the one shown.
    edYJJE00->setText(left.toString(2));
    edYJJPJH->setText(GetReceiptNo(mode_));
    btnOK->setEnabled(true);
    return true;
  }
  close();
  return true;
}

void TfrmMZSF_MZYJJ0_Reg000::PrintDepositReceipt(const QString& amount, const Money& balance) {
  // Without a printer the receipt is skipped silently; the deposit is already booked.
  if (!printer_) return;
  DepositReceipt r;
  r.method = edBRZFFS->currentText().trimmed();
  r.patientName = edBRXM00->text();
  // The deposit receipt prints the medical record number here and the inpatient number in stayNo;
  // the refund receipt puts the inpatient number in this field.
  r.number = edMRN000->text();
  r.amount = amount;
  r.unit = edZZDW00->currentText();
  r.bank = edKHYH00->currentText();
  r.chequeNo = edZPHM00->text();
  r.paperNo = QString::number(lastPaperId_);
  r.serial = PaperSerial(database(), lastPaperId_);
  r.documentNo = QString::number(PaymentOfPaper(database(), lastPaperId_));
  r.balance = balance.toString(2);
  r.stayNo = stayNo_.trimmed();
  r.stayId = stayId_;
  try {
    printer_(r);
  } catch (const std::exception& e) {
    ShowCaptionedBox(QStringLiteral("打印失败"), QStringLiteral("预交金已收取,收据打印失败:") + QString::fromUtf8(e.what()), 0);
  }
}

void TfrmMZSF_MZYJJ0_Reg000::PrintRefundReceipt(const QString& amount, const Money& balance) {
  if (!printer_) return;
  DepositReceipt r;
  // Tells the printer which of the two receipts to produce; this one also carries the patient's
  // certificate number.
  r.refund = true;
  r.method = edBRZFFS->currentText().trimmed();
  r.patientName = edBRXM00->text();
  r.number = edMRN000_1->text().trimmed();
  r.amount = amount;
  r.certificate = edBRZJBH->text();
  r.unit = edZZDW00->currentText();
  r.bank = edKHYH00->currentText();
  r.chequeNo = edZPHM00->text();
  r.paperNo = QString::number(lastPaperId_);
  r.serial = PaperSerial(database(), lastPaperId_);
  r.documentNo = QString::number(PaymentOfPaper(database(), lastPaperId_));
  r.balance = balance.toString(2);
  r.stayId = stayId_;
  try {
    printer_(r);
  } catch (const std::exception& e) {
    ShowCaptionedBox(QStringLiteral("打印失败"), QStringLiteral("预交金已退还,退款收据打印失败:") + QString::fromUtf8(e.what()), 0);
  }
}

// ---- bank-card panel -------------------------------------------------------------

void TfrmMZSF_MZYJJ0_Reg000::RunPOSTransaction(const QString& type) {
  // These types go through the dialog, are written to the record file whatever the terminal
  // answers, and reach the ledger on success. Type "04" uses the dialog too but is not recorded
  // that way.
  const bool money = type == "00" || type == "01" || type == "02";
  insurance::POSRequest request;
  request.type = type;
  if (money || type == "04") {
    const auto values = posDialog_ ? posDialog_(type) : std::nullopt;
    if (!values) return;
    if (type == "04") {
      // For "04" the dialog's first two boxes hold serial numbers, so its amount field is used as
      // mis and its mis field as trace.
      request.mis = values->amount;  // the dialog's first and second serial
      request.trace = values->mis;
    } else {
      request.amount = values->amount;
      request.mis = values->mis;
      request.trace = values->prior;
      request.date = values->prior;
      request.reference = values->reference;
    }
  }
  request.operatorId = QString::number(Session().OperatorId).left(15);
  request.desk = counterNo_.left(15);
  // posRecord_ carries the request out and the answer back, so each call overwrites the previous
  // one. What is needed from an answer has to be read before the next request is filled.
  insurance::FillPOSRequest(posRecord_, request);
  insurance::CallBankPos(posRecord_);
  if (money) WritePOSLog(type);
  // Success takes both the "00" answer and a non-empty PBHKH0. Anything else is a failure, which
  // is shown only for the money types and only when the terminal gave a reason.
  if (posRecord_.responseCode() == "00" && !posRecord_.field("PBHKH0").isEmpty()) {
    if (money || type == "06") SavePOSLedger(type);
    return;
  }
  if (money && !posRecord_.field("CWSM00").isEmpty()) {
    ShowCaptionedBox(QStringLiteral("pos刷卡交易失败"), QStringLiteral("POS刷卡错误原因:") + posRecord_.field("CWSM00"), 0);
    focusOn(edYJJE00);
    edYJJE00->clear();
  }
}

bool TfrmMZSF_MZYJJ0_Reg000::SavePOSLedger(const QString& type) {
  Database& db = database();
  // A reference and not a copy: once posRecord_ is filled for another request, r shows that
  // request.
  const insurance::POSRecord& r = posRecord_;
  LedgerOwner owner;
  owner.patientId = patientId_;
  owner.stayId = stayId_;
  owner.stayNo = stayNo_;
  owner.patientName = edBRXM00->text();
  owner.operatorId = Session().OperatorId;
  owner.operatorName = Session().OperatorName;
  owner.kind = refunding() ? "1" : "0";
  const LedgerOutcome written = WriteTerminalLedger(db, r, owner);
  const QString message = written.message, detail = written.detail;
  if (!message.isEmpty()) {
    // For types other than a sale the error is shown, a transaction still open is rolled back and
    // no void is sent to the terminal.
    if (type != "00") {
      ShowMessageDialog(QStringLiteral("保存pos交易流水帐错误!"), message, detail);
      if (db.inTransaction()) db.exec("Rollback");
      return false;
    }
    // The terminal took the money and the ledger did not book it: the sale
    // is voided at once, and the void's answer is kept and shown.
    ShowCaptionedBox(QStringLiteral("Pos交易失败"), QStringLiteral("Pos交易失败,点击[确认]按钮后请刷卡撤销该笔交易！"), 0);
    // Copied out first because FillPOSRequest below writes into the same record. The void has to
    // name the amount and both serials of the sale it cancels.
    const QString cents = r.field("JYJE00"), mis = r.field("MISLSH"), trace = r.field("ZDLSH0");
    insurance::POSRequest v;
    v.type = "01";
    v.amount = cents;
    v.mis = mis;
    v.trace = trace;
    v.operatorId = QString::number(Session().OperatorId).left(15);
    v.desk = counterNo_.left(15);
    insurance::FillPOSRequest(posRecord_, v);
    insurance::CallBankPos(posRecord_);
    WritePOSLog("01");
    if (posRecord_.responseCode() == "00")
      ShowCaptionedBox(QStringLiteral("pos交易成功"), QStringLiteral("pos消费撤销交易成功！"), 0);
    else
      ShowCaptionedBox(QStringLiteral("pos刷卡交易失败"),
                       QStringLiteral("POS刷卡错误原因:") + posRecord_.field("CWSM00") +
                           QStringLiteral(",请到银行终端上撤销该笔交易!"),
                       0);
    // False even when the void succeeded: no ledger row stands and no deposit may follow.
    return false;
  }
  if (type == "01") {
    ShowCaptionedBox(QStringLiteral("pos交易成功"), QStringLiteral("pos消费撤销交易成功！"), 0);
    return true;
  }
  if (type != "00" && type != "02") return true;
  // SaveDeposit reads the amount, method, bank and reference from these boxes, so they are filled
  // before btnOKClick. Their change signals also turn the OK button on, without which that call
  // would return at once.
  edYJJE00->setText(insurance::ParsePOSAmount(r.field("JYJE00")));
  edBRZFFS->setCurrentText(kBankCard);
  edKHYH00->setCurrentText(r.field("FKHMC0"));
  edZPHM00->setText(r.field("XTCKH0"));
  lblZPHM00->setText(QStringLiteral("交易号"));
  // The money has moved by card, so the method is locked against a change before the deposit is
  // posted.
  edBRZFFS->setEnabled(false);
  ShowCaptionedBox(QStringLiteral("pos交易成功"),
                   type == "00" ? QStringLiteral("pos消费交易成功,请继续做院内交款操作！")
                                : QStringLiteral("pos退款交易成功,请继续做院内退款操作！"),
                   0);
  btnOKClick();
  // True says that the ledger was written; whether the deposit was posted as well is not reported
  // here.
  return true;
}

QString TfrmMZSF_MZYJJ0_Reg000::WritePOSLog(const QString& type) {
  Q_UNUSED(type);
  insurance::POSFileContext context;
  context.patientName = edBRXM00->text().trimmed();
  context.patientId = QString::number(patientId_);
  context.inpatientNo = PadRight(stayNo_.trimmed(), 12);
  context.operatorName = Session().OperatorName;
  QString error;
  const QString path = WriteTerminalRecord(posRecord_, context, &error);
  // A record file that cannot be written is reported but does not stop the transaction, which the
  // terminal has already answered.
  if (!error.isEmpty())
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("POS交易记录文件写入失败:") + error, 0);
  return path;
}

void TfrmMZSF_MZYJJ0_Reg000::Bt_YHKBJClick() {
  TfrmMZSF_SFYYJS_SHOW00 list(this);
  list.setDatabase(db_);
  list.SetMode(refunding() ? QStringLiteral("POS补退") : QStringLiteral("POS补交"));
  list.LoadBR(patientId_);
  if (list.exec() != QDialog::Accepted) return;
  const QVariantMap row = list.CurrentPOSRow();
  // Takes the amount without its sign, since SaveDeposit gives a refund its minus. The handler
  // only fills the boxes from the chosen terminal row; the cashier still has to press OK to post
  // it.
  edYJJE00->setText(Money::fromVariant(row.value("JYJE00")).abs().toString(2));
  edBRZFFS->setCurrentText(kBankCard);
  edKHYH00->setCurrentText(row.value("FKHMC0").toString().trimmed());
  edZPHM00->setText(row.value("XTCKH0").toString().trimmed());
  lblZPHM00->setText(QStringLiteral("交易号"));
}

void TfrmMZSF_MZYJJ0_Reg000::bt_jycxClick() {
  insurance::TFrmMZSF_POSJYCX ledger(this);
  ledger.exec();
}

void TfrmMZSF_MZYJJ0_Reg000::SetupPOSPanel() {
  // The panel needs both the hospital's switch and the operator's right. This runs when the form
  // is shown and after each successful search, so the buttons follow the patient on screen.
  const bool on = StoreParam("ZY_SFQYPOSJK", "N") == "Y" && HasModuleRight("5POS00");
  if (!on) {
    resize(635, height());
    Panel_POS->setVisible(false);
    Panel_POS->setEnabled(false);
    for (QPushButton* b : {bt_pos_qd, bt_pos_xf, bt_pos_cx, bt_pos_cye, bt_pos_js}) b->setEnabled(false);
    return;
  }
  resize(713, height());
  counterNo_ = GetLocalIP();
  Panel_POS->setVisible(true);
  Panel_POS->setEnabled(true);
  // Sign-on, settlement and the transaction query work without a patient; the other five buttons
  // wait for a name. A refund needs right "5POS03" where a sale needs "5POS02", and the void
  // button is off in refund mode.
  const bool named = !edBRXM00->text().trimmed().isEmpty();
  bt_pos_qd->setEnabled(HasModuleRight("5POS01"));
  bt_pos_xf->setText(refunding() ? QStringLiteral("刷卡退款") : QStringLiteral("刷卡消费"));
  Bt_YHKBJ->setText(refunding() ? QStringLiteral("POS补退") : QStringLiteral("POS补交"));
  bt_pos_xf->setEnabled(named && HasModuleRight(refunding() ? "5POS03" : "5POS02"));
  bt_pos_cx->setEnabled(named && !refunding() && HasModuleRight("5POS04"));
  bt_pos_cye->setEnabled(named && HasModuleRight("5POS05"));
  bt_pos_cdy->setEnabled(named && HasModuleRight("5POS06"));
  bt_pos_js->setEnabled(HasModuleRight("5POS07"));
  Bt_YHKBJ->setEnabled(named);
  bt_jycx->setEnabled(true);
}

}  // namespace his::deposits
