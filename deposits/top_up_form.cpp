/*
 * Shows a patient's stay and deposit account, takes one typed top-up and turns it into a posting
 * or, in collect-only mode, into an entry for the caller to post. The caller sets its four amounts
 * first, because LoadByZYH copies them into the fields while it reads the lists and the patient. A
 * click then runs btnOKClick, SaveTopUp and PostTopUpEntry, and the dialog closes only when
 * SaveTopUp returns true. patientId_ is the gate for all of this: at 0 the button stays off and
 * SaveTopUp refuses. Nothing here commits or rolls back.
 */
#include "deposits/top_up_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cashier/receipt_number_service.h"
#include "core/widgets/input_controls.h"
#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "deposits/account_service.h"
#include "deposits/cash_change_form.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/deposit_entry_checks.h"
#include "deposits/top_up_service.h"

namespace his::deposits {

TFrmZYSF_YJJBJ0::TFrmZYSF_YJJBJ0(QWidget* parent) : QDialog(parent) {
  setObjectName("TFrmZYSF_YJJBJ0");
  setWindowTitle(QStringLiteral("住院预交金补交登记"));
  auto* grid = new QGridLayout;
  edBRXM00 = ReadOnlyLineEdit(this, "edBRXM00");
  edBRXB00 = ReadOnlyLineEdit(this, "edBRXB00");
  edBRCSRQ = ReadOnlyLineEdit(this, "edBRCSRQ");
  edBRFBMC = ReadOnlyLineEdit(this, "edBRFBMC");
  edMRN000 = ReadOnlyLineEdit(this, "edMRN000");
  edBRZJBH = ReadOnlyLineEdit(this, "edBRZJBH");
  edBRZJLX = ReadOnlyLineEdit(this, "edBRZJLX");
  edJFLBMC = new QComboBox(this);
  edJFLBMC->setObjectName("edJFLBMC");
  edBRZFFS = new QComboBox(this);
  edBRZFFS->setObjectName("edBRZFFS");
  edZPHM00 = NamedLineEdit(this, "edZPHM00");
  edKHYH00 = NamedLineEdit(this, "edKHYH00");
  edZZDW00 = NamedLineEdit(this, "edZZDW00");
  edYJJE00 = NamedLineEdit(this, "edYJJE00");
  edXJYE00 = ReadOnlyLineEdit(this, "edXJYE00");
  edZZYE00 = ReadOnlyLineEdit(this, "edZZYE00");
  edBJJE00 = ReadOnlyLineEdit(this, "edBJJE00");
  edTYJE00 = ReadOnlyLineEdit(this, "edTYJE00");
  edYXQFJE = ReadOnlyLineEdit(this, "edYXQFJE");
  edKYJE00 = ReadOnlyLineEdit(this, "edKYJE00");
  EDHJJE00 = ReadOnlyLineEdit(this, "EDHJJE00");
  EDYBZF00 = ReadOnlyLineEdit(this, "EDYBZF00");
  EDGRZF00 = NamedLineEdit(this, "EDGRZF00");
  EDYBJJE0 = NamedLineEdit(this, "EDYBJJE0");
  edYJJPJH = NamedLineEdit(this, "edYJJPJH");
  const QList<QPair<QString, QWidget*>> rows = {
      {QStringLiteral("姓    名"), edBRXM00}, {QStringLiteral("性    别"), edBRXB00}, {QStringLiteral("出生日期"), edBRCSRQ},
      {QStringLiteral("费    别"), edBRFBMC}, {QStringLiteral("病 案 号"), edMRN000}, {QStringLiteral("证件号码"), edBRZJBH},
      {QStringLiteral("证件类型"), edBRZJLX}, {QStringLiteral("账户类别"), edJFLBMC}, {QStringLiteral("付款方式"), edBRZFFS},
      {QStringLiteral("支票号码"), edZPHM00}, {QStringLiteral("开户银行"), edKHYH00}, {QStringLiteral("转账单位"), edZZDW00},
      {QStringLiteral("预交金额"), edYJJE00}, {QStringLiteral("现金余额"), edXJYE00}, {QStringLiteral("转账余额"), edZZYE00},
      {QStringLiteral("报警金额"), edBJJE00}, {QStringLiteral("停药金额"), edTYJE00}, {QStringLiteral("允许欠费"), edYXQFJE},
      {QStringLiteral("可用余额"), edKYJE00}, {QStringLiteral("费用总额"), EDHJJE00}, {QStringLiteral("医保支付"), EDYBZF00},
      {QStringLiteral("个人支付"), EDGRZF00}, {QStringLiteral("应补金额"), EDYBJJE0}, {QStringLiteral("票据序号"), edYJJPJH}};
  for (int i = 0; i < rows.size(); ++i) {
    // Three label and field pairs go on a grid row. Entry 13, the cash balance, lands in row 13 /
    // 3 = 4 with its label in column 2 and its field in column 3.
    grid->addWidget(new QLabel(rows[i].first, this), i / 3, (i % 3) * 2);
    grid->addWidget(rows[i].second, i / 3, (i % 3) * 2 + 1);
  }
  btnOK = new QPushButton(QStringLiteral("交款(&Q)"), this);
  btnOK->setObjectName("btnOK");
  BtnCancel = new QPushButton(QStringLiteral("取消(&X)"), this);
  BtnCancel->setObjectName("BtnCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(BtnCancel);
  auto* all = new QVBoxLayout(this);
  all->addLayout(grid);
  all->addLayout(buttons);
  // Buttons in a QDialog are auto-default unless told otherwise, and Enter in any field would then
  // press one of them and post or cancel.
  btnOK->setAutoDefault(false);
  BtnCancel->setAutoDefault(false);
  connect(btnOK, &QPushButton::clicked, this, &TFrmZYSF_YJJBJ0::btnOKClick);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(edYJJE00, &QLineEdit::textChanged, this, &TFrmZYSF_YJJBJ0::edYJJE00Change);
  // The payment method shares the amount's handler because a blank method also keeps the button
  // off.
  connect(edBRZFFS, &QComboBox::currentTextChanged, this, &TFrmZYSF_YJJBJ0::edYJJE00Change);
  connect(edJFLBMC, &QComboBox::currentTextChanged, this, &TFrmZYSF_YJJBJ0::edJFLBMCChange);
  edYJJE00->installEventFilter(this);
}

Database& TFrmZYSF_YJJBJ0::database() { return db_ ? *db_ : HisDb(); }

void TFrmZYSF_YJJBJ0::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A form shown again and then cancelled must not report the paper of an earlier posting.
  paperId_ = 0;
  edYJJE00->setFocus();
}

// Limits what can be typed into the amount field; returning true swallows the key. Only key
// presses pass through here, so text pasted with the mouse can still hold anything, and
// CheckTopUpAmount has to judge the amount again.
bool TFrmZYSF_YJJBJ0::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edYJJE00 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter only moves on to the button; it does not post.
      btnOK->setFocus();
      return true;
    }
    const QString t = key->text();
    const bool editing = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Escape || key->key() == Qt::Key_Left ||
                         key->key() == Qt::Key_Right || key->key() == Qt::Key_Delete;
    // Keys without text, such as Shift, pass through. A letter, a minus sign or a space is
    // dropped.
    if (!editing && !t.isEmpty() && !(t.size() == 1 && (t[0].isDigit() || t[0] == '.'))) return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Fills the form for one inpatient number and may be called again for another. The number is kept
// because a later change of category reads the stay again.
void TFrmZYSF_YJJBJ0::LoadByZYH(const QString& inpatientNo) {
  inpatientNo_ = inpatientNo;
  operation_ = QStringLiteral("0");
  Database& db = database();
  // A comma-separated list of sites. Skipping empty parts matters: an empty parameter would
  // otherwise give one empty entry, which a blank site id would match.
  const QStringList hideAt = StoreParam("ZY_YJJBXSDBFYYID", "").split(',', Qt::SkipEmptyParts);
  {
    // Clearing and refilling would fire edJFLBMCChange, which would query the accounts of the
    // patient loaded before. The block ends with this scope, so later choices by the cashier are
    // heard.
    QSignalBlocker b(edJFLBMC);
    edJFLBMC->clear();
    edJFLBMC->addItems(ListAccountCategories(db, hideAt.contains(Session().SiteId.trimmed())));
    // The settlement takes back deposits of the inpatient deposit account:
    // a top-up on another account would leave the shortfall where it was.
    const int deposit = edJFLBMC->findText(kDepositCategoryName);
    // findText gives -1 when the deposit category is not listed; the first entry is taken then.
    edJFLBMC->setCurrentIndex(deposit >= 0 ? deposit : 0);
  }
  {
    QSignalBlocker b(edBRZFFS);
    edBRZFFS->clear();
    edBRZFFS->addItems(ListAllPayMethods(db));
    edBRZFFS->setCurrentIndex(0);
  }
  ShowReceiptNo();
  LoadPatient(inpatientNo);
  EDHJJE00->setText(hjje_);
  EDYBZF00->setText(ybzf_);
  EDGRZF00->setText(grzf_);
  EDYBJJE0->setText(ybjje_);
  // Called by hand, since the signals were blocked while the lists were filled. For an unknown
  // patient the id is 0 and the button stays off.
  edYJJE00Change();
}

void TFrmZYSF_YJJBJ0::ShowReceiptNo() { edYJJPJH->setText(CurrentSerial()); }

// Also switches the serial field. In mode "1" the number comes from the operator's stock and the
// field is read-only; in any other mode the field can be edited and starts from "0". An empty
// answer from the stock shows as "0" too.
QString TFrmZYSF_YJJBJ0::CurrentSerial() {
  const bool fromStock = Params().ReceiptNoMode == QLatin1String("1");
  edYJJPJH->setReadOnly(fromStock);
  if (!fromStock) return QStringLiteral("0");
  const QString n = cashier::GetCurrentPJH(database(), cashier::ReceiptKind::DepositReceipt, Session().OperatorId).trimmed();
  return n.isEmpty() ? QStringLiteral("0") : n;
}

void TFrmZYSF_YJJBJ0::ClearPatient() {
  // Without this the ids of the patient before would still let a top-up through.
  patientId_ = stayId_ = 0;
  for (QLineEdit* e : {edBRXM00, edBRXB00, edBRCSRQ, edBRFBMC, edMRN000, edBRZJBH, edBRZJLX}) e->clear();
  for (QLineEdit* e : {edXJYE00, edZZYE00, edBJJE00, edTYJE00, edYXQFJE, edKYJE00}) e->setText("0");
}

void TFrmZYSF_YJJBJ0::LoadPatient(const QString& inpatientNo) {
  // Only a stay still in hospital is found. Otherwise the fields and ids are emptied, so the
  // cashier does not see one patient's data under another's number.
  const auto stay = LoadTopUpStay(database(), inpatientNo);
  if (!stay) {
    btnOK->setEnabled(false);
    ShowCaptionedBox(QStringLiteral("信息框"), QStringLiteral("系统查找不到病人信息,请重新输入查询条件！"), 0);
    ClearPatient();
    return;
  }
  patientId_ = stay->patientId;
  stayId_ = stay->stayId;
  edBRXM00->setText(stay->name);
  edBRXB00->setText(stay->sex);
  edBRCSRQ->setText(stay->birthDate.isEmpty() ? QString() : FormatDateCn(stay->birthDate));
  edBRFBMC->setText(stay->feeName);
  edBRZJBH->setText(stay->certNo);
  edBRZJLX->setText(stay->certType);
  edMRN000->setText(stay->recordNo);
  edXJYE00->setText(stay->cash.toString(2));
  edZZYE00->setText(stay->transfer.toString(2));
  edBJJE00->setText(stay->alarm.toString(2));
  edTYJE00->setText(stay->stop.toString(2));
  edYXQFJE->setText(stay->arrears.toString(2));
  edKYJE00->setText(stay->available.toString(2));
}

void TFrmZYSF_YJJBJ0::edJFLBMCChange() {
  // There is no account to read before a patient is loaded.
  if (patientId_ < 1) return;
  const AccountView a = LoadAccount(database(), patientId_, false, edJFLBMC->currentText());
  edXJYE00->setText(a.cash.toString(2));
  edZZYE00->setText(a.transfer.toString(2));
  edBJJE00->setText(a.alarm.toString(2));
  edTYJE00->setText(a.stop.toString(2));
  edYXQFJE->setText(a.arrears.toString(2));
  const auto stay = LoadTopUpStay(database(), inpatientNo_);
  // The available amount is read through the stay and does not follow the chosen category; it
  // falls to 0.00 when the stay is no longer found.
  edKYJE00->setText((stay ? stay->available : Money()).toString(2));
}

// Asks only that the amount is not blank; whether it is a number is settled in SaveTopUp. Because
// it runs on each change of the text, it also brings the button back after an amount below the
// least was refused.
void TFrmZYSF_YJJBJ0::edYJJE00Change() {
  btnOK->setEnabled(patientId_ > 0 && !edBRZFFS->currentText().trimmed().isEmpty() &&
                    !edYJJE00->text().trimmed().isEmpty() && !edJFLBMC->currentText().trimmed().isEmpty());
}

// Adopts the current serial first, and a false answer there ends the click with nothing posted. A
// database error leaves the dialog open with the button on again; the open transaction is the
// caller's to end.
void TFrmZYSF_YJJBJ0::btnOKClick() {
  if (!AdoptCurrentReceiptSerial(edYJJPJH, CurrentSerial())) return;
  // The method is public and can be called without a click, so the button's state is checked here
  // as well.
  if (!btnOK->isEnabled()) return;
  // Off before anything is posted, so that a second click cannot post the deposit twice.
  btnOK->setEnabled(false);
  bool posted = false;
  try {
    posted = SaveTopUp();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
    btnOK->setEnabled(true);
  }
  if (posted) accept();
}

// Runs the checks on the text first, then those that need the database or an answer from the
// cashier, and writes last, so a refusal by a check leaves nothing behind. In collect-only mode it
// also returns true, with entry_ filled and nothing posted.
bool TFrmZYSF_YJJBJ0::SaveTopUp() {
  // Ends a check: an empty text shows no box, a null focus leaves the focus alone. It returns
  // false so that a check can return its result directly.
  auto refuse = [this](const QString& caption, const QString& text, QWidget* focus, bool enable = true) {
    if (!text.isEmpty()) ShowCaptionedBox(caption, text, 0);
    if (focus) focus->setFocus();
    btnOK->setEnabled(enable);
    return false;
  };
  Database& db = database();
  if (patientId_ < 1)
    return refuse(QStringLiteral("非法操作"), QStringLiteral("系统无法得到要进行预交金操作的病人信息,请重新查找病人!"),
                  edYJJE00);
  const QString typed = edYJJE00->text().trimmed();
  switch (CheckTopUpAmount(typed, EDYBJJE0->text())) {
    case TopUpRefusal::None:
      break;
    case TopUpRefusal::Blank:
      return refuse({}, {}, edYJJE00);
    case TopUpRefusal::NotANumber:
      return refuse(QStringLiteral("系统提示"), DepositAmountRefusal(typed), nullptr);
    case TopUpRefusal::BelowLeast:
      // The button comes back with the next change of the amount.
      return refuse(QStringLiteral("信息提示"),
                    QStringLiteral("病人的补交金额不能少于") + EDYBJJE0->text().trimmed() + QStringLiteral("元!"), edYJJE00,
                    false);
    case TopUpRefusal::Zero:
      return refuse(QStringLiteral("信息提示"), QStringLiteral("病人的预交金额不能为零!"), nullptr);
    case TopUpRefusal::Negative:
      return refuse(QStringLiteral("系统提示"), QStringLiteral("您所输入的交款金额应该为大于0的值,请重新输入!"), nullptr);
  }
  // Safe to dereference: CheckTopUpAmount has parsed this same text and answered None.
  const Money amount = *ParseDepositAmount(typed);
  // Asked again at posting time, because the patient may have been discharged since the form was
  // loaded. The cashier may still go on.
  if (!IsInHospital(db, patientId_) &&
      !AskYesNo(QStringLiteral("该病人不是在院病人,是否继续对该病人进行预交金账户操作吗?"), QStringLiteral("严重提示")))
    return refuse({}, {}, nullptr);
  const QString method = edBRZFFS->currentText().trimmed();
  // Every method other than cash needs a number in this field, and NonCashLeastRefusal may set a
  // least amount for it.
  if (method != kCash && edZPHM00->text().trimmed().isEmpty())
    return refuse(QStringLiteral("系统提示"), QStringLiteral("请输入支票号码!"), edZPHM00);
  if (method != kCash) {
    if (const QString least = NonCashLeastRefusal(method, amount); !least.isEmpty())
      return refuse(QStringLiteral("系统提示"), least, nullptr);
  }
  if (!ConfirmAmountAboveLimit(method, amount, typed)) return refuse({}, {}, nullptr);

  DepositPosting p = DeskPosting(patientId_, edJFLBMC->currentText(), method, amount, edBJJE00, edTYJE00, edYXQFJE);
  p.number = edZPHM00->text().trimmed();
  p.bank = edKHYH00->text().trimmed();
  p.unit = edZZDW00->text().trimmed();
  p.serial = edYJJPJH->text().trimmed();
  p.operation = operation_;
  // Filled before the branch because a collecting caller reads it through Entry(). The cash
  // balance is the one before this top-up; the receipt adds the amount to it. A field that does
  // not parse counts as 0.00.
  entry_ = TopUpEntry{p, edBRXM00->text(), edMRN000->text(), inpatientNo_, Money::parse(edXJYE00->text()).value_or(Money())};
  if (!collectOnly_) {
    const TopUpEntryPosted r = PostTopUpEntry(db, entry_);
    // A refused posting is no exception: its reason is shown and the form stays open for another
    // try.
    if (!r.posted.posting.ok) {
      ShowMessageDialog(QStringLiteral("住院病人预交金操作失败"), r.posted.posting.message, r.posted.posting.detail);
      btnOK->setEnabled(true);
      return false;
    }
    document_ = r.posted.document;
    paperId_ = r.posted.posting.paperId;
    receipt_ = r.receipt;
  }
  btnOK->setEnabled(false);
  // Collecting callers get this window too. Both fields start with the amount, and how the window
  // is closed does not matter, since its result is not read.
  if (StoreParam("ZY_YJJSKDJXSZLCK", "N") == "Y" && amount > Money::fromCents(0)) {
    TfrmMZSF_CASH00 change(this);
    change.edYSXJ00->setText(FormatMoney(amount));
    change.edSSXJ00->setText(FormatMoney(amount));
    change.exec();
  }
  return true;
}

}  // namespace his::deposits
