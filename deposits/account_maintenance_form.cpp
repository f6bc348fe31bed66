/*
 * Lets an operator find an inpatient's deposit account, change its state and limits, and
 * optionally close it with a refund of what is left. FindPatient fills the category list and
 * patient_, LoadAccount then reads account_ for the chosen category, and SaveAccount checks the
 * input, asks for refund receipt numbers, writes everything in one service call and prints.
 * patient_ and account_ stand behind the values on the screen; ClearPatient empties them together
 * with the fields and disables saving. The small refund dialog is opened only by SaveAccount, at
 * most once for cash and once for transfers.
 */
#include "deposits/account_maintenance_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "cashier/receipt_number_service.h"
#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/payment_grid.h"
#include "printing/deposit_receipt.h"

namespace his::deposits {

namespace {

bool IsEnter(QEvent* event) {
  // The type test has to come first, since only a key event may be cast to QKeyEvent. Return and
  // the keypad's Enter are separate keys in Qt.
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

TfrmZYSF_YJJTK0_EDIT00::TfrmZYSF_YJJTK0_EDIT00(Database& db, const QString& amountLabel, const Money& amount,
                                               const QString& taken, QWidget* parent)
    : QDialog(parent) {
  setObjectName("TfrmZYSF_YJJTK0_EDIT00");
  setWindowTitle(QStringLiteral("退还病人预交金"));
  auto* grid = new QGridLayout(this);
  lbJEMC00 = new QLabel(amountLabel, this);
  edYE0000 = ReadOnlyLineEdit(this, "edYE0000");
  edYE0000->setText(amount.toString(2));
  edYJJPJH = new QLineEdit(this);
  edYJJPJH->setObjectName("edYJJPJH");
  // The operator's current refund receipt number, as leaving the amount
  // would fill it; the amount is the balance and cannot change.
  bool numeric = false;
  // `taken` is the number given to the other refund of the same save. It is not written yet, so
  // asking the database again could offer it a second time; the next one is counted from it
  // instead, keeping leading zeros: "0000123" gives "0000124". A number of all nines grows by a
  // digit, "999" to "1000". An empty or non-numeric `taken` fails the conversion and the
  // operator's current number is fetched.
  const qint64 last = taken.toLongLong(&numeric);
  edYJJPJH->setText(numeric ? QString::number(last + 1).rightJustified(taken.size(), '0')
                            : cashier::GetCurrentPJH(db, cashier::ReceiptKind::RefundReceipt, Session().OperatorId).trimmed());
  btnTK = new QPushButton(QStringLiteral("退款(&Q)"), this);
  btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
  // Buttons in a QDialog are auto-default and would be clicked by Enter from an edit field.
  // Switching that off leaves Enter to the event filter, which only moves the focus.
  btnTK->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  grid->addWidget(lbJEMC00, 0, 0);
  grid->addWidget(edYE0000, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("预交金票据号:"), this), 1, 0);
  grid->addWidget(edYJJPJH, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnTK);
  buttons->addWidget(btnCancel);
  grid->addLayout(buttons, 2, 0, 1, 2);
  connect(btnTK, &QPushButton::clicked, this, &TfrmZYSF_YJJTK0_EDIT00::btnTKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  edYJJPJH->installEventFilter(this);
  edYJJPJH->setFocus();
}

QString TfrmZYSF_YJJTK0_EDIT00::receiptNo() const { return edYJJPJH->text().trimmed(); }

bool TfrmZYSF_YJJTK0_EDIT00::eventFilter(QObject* watched, QEvent* event) {
  // Enter never submits from the number field: with a number it goes on to the refund button,
  // without one to the balance. Returning true keeps the key from the dialog's own handling.
  if (watched == edYJJPJH && IsEnter(event)) {
    if (edYJJPJH->text().trimmed().isEmpty())
      edYE0000->setFocus();
    else
      btnTK->setFocus();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmZYSF_YJJTK0_EDIT00::btnTKClick() {
  // accept() is reached only with a number that is not blank, so a caller that sees Accepted can
  // rely on receiptNo() being filled.
  if (receiptNo().isEmpty()) {
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("请输入预交金的票据号!"), BoxInfo);
    edYJJPJH->setFocus();
    return;
  }
  accept();
}

TfrmMZSF_MZBRZH_EDIT00::TfrmMZSF_MZBRZH_EDIT00(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName("TfrmMZSF_MZBRZH_EDIT00");
  setWindowTitle(QStringLiteral("住院病人账户维护"));
  // Closing the window also destroys it, so it must be created with new and not be used by its
  // creator after close().
  setAttribute(Qt::WA_DeleteOnClose);
  auto* root = new QVBoxLayout(this);
  auto* search = new QGridLayout;
  edICKH00 = new QLineEdit(this);
  edICKH00->setObjectName("edICKH00");
  BitBtn1 = new QPushButton(QStringLiteral("读卡(&R)"), this);
  edICKMM0 = new QLineEdit(this);
  edICKMM0->setObjectName("edICKMM0");
  edICKMM0->setEchoMode(QLineEdit::Password);
  edMRN000_1 = new QLineEdit(this);
  edMRN000_1->setObjectName("edMRN000_1");
  EcombBQ = new QComboBox(this);
  EcombBQ->setObjectName("EcombBQ");
  EdtCH = new QLineEdit(this);
  EdtCH->setObjectName("EdtCH");
  BtnConfirm = new QPushButton(QStringLiteral("查询(&U)"), this);
  int col = 0;
  // `col` is captured by reference and moves on with each call: two columns for a labelled field,
  // one for a bare widget. A new grid row therefore has to set it back to 0 first.
  const auto add = [&](QGridLayout* g, int row, const char* label, QWidget* w) {
    if (label) g->addWidget(new QLabel(QString::fromUtf8(label), this), row, col++);
    g->addWidget(w, row, col++);
  };
  add(search, 0, "就诊卡号", edICKH00);
  add(search, 0, nullptr, BitBtn1);
  add(search, 0, "口令", edICKMM0);
  add(search, 0, "住院号", edMRN000_1);
  add(search, 0, "病区", EcombBQ);
  add(search, 0, "床号", EdtCH);
  add(search, 0, nullptr, BtnConfirm);
  root->addLayout(search);

  auto* fields = new QGridLayout;
  edBRXM00 = ReadOnlyLineEdit(this, "edBRXM00");
  edBRXB00 = ReadOnlyLineEdit(this, "edBRXB00");
  edBRCSRQ = ReadOnlyLineEdit(this, "edBRCSRQ");
  edFBMC00 = ReadOnlyLineEdit(this, "edFBMC00");
  edMRN000 = ReadOnlyLineEdit(this, "edMRN000");
  edBRZJLX = ReadOnlyLineEdit(this, "edBRZJLX");
  edBRZJBH = ReadOnlyLineEdit(this, "edBRZJBH");
  edJFLBMC = new QComboBox(this);
  edJFLBMC->setObjectName("edJFLBMC");
  // An editable combo accepts text that is not in its list, which is why SaveAccount checks both
  // category and state again.
  edJFLBMC->setEditable(true);
  edSFDJ00 = new QComboBox(this);
  edSFDJ00->setObjectName("edSFDJ00");
  edSFDJ00->setEditable(true);
  edSFDJ00->addItems({QStringLiteral("正常"), QStringLiteral("冻结")});
  edXJYE00 = ReadOnlyLineEdit(this, "edXJYE00");
  edZZYE00 = ReadOnlyLineEdit(this, "edZZYE00");
  edBJJE00 = new QLineEdit(this);
  edBJJE00->setObjectName("edBJJE00");
  edTYJE00 = new QLineEdit(this);
  edTYJE00->setObjectName("edTYJE00");
  edYXQFJE = ReadOnlyLineEdit(this, "edYXQFJE");
  const QList<QList<QPair<const char*, QWidget*>>> fieldRows = {
      {{"姓    名", edBRXM00}, {"性别", edBRXB00}, {"出生日期", edBRCSRQ}, {"费    别", edFBMC00}},
      {{"病 案 号", edMRN000}, {"证件类型", edBRZJLX}, {"证件号码", edBRZJBH}, {"账户类别", edJFLBMC}},
      {{"账户状态", edSFDJ00}, {"现金余额", edXJYE00}, {"转账余额", edZZYE00}, {"许可欠费", edYXQFJE}},
      {{"报警限额", edBJJE00}, {"停用限额", edTYJE00}}};
  for (int row = 0; row < fieldRows.size(); ++row) {
    col = 0;
    for (const auto& [label, w] : fieldRows[row]) add(fields, row, label, w);
  }
  root->addLayout(fields);
  CheckBox1 = new QCheckBox(QStringLiteral("结清账户、退还余额(&T)"), this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setToolTip(QStringLiteral("病人多账户或病人开了账户后,要进行结清账户操作"));
  root->addWidget(CheckBox1);
  auto* buttons = new QHBoxLayout;
  btnOK = new QPushButton(QStringLiteral("保存(&Q)"), this);
  btnOK->setObjectName("btnOK");
  BtnCancel = new QPushButton(QStringLiteral("取消(&X)"), this);
  BtnCancel->setObjectName("BtnCancel");
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(BtnCancel);
  root->addLayout(buttons);

  connect(BtnConfirm, &QPushButton::clicked, this, &TfrmMZSF_MZBRZH_EDIT00::BtnConfirmClick);
  connect(BitBtn1, &QPushButton::clicked, this, &TfrmMZSF_MZBRZH_EDIT00::BitBtn1Click);
  connect(btnOK, &QPushButton::clicked, this, &TfrmMZSF_MZBRZH_EDIT00::btnOKClick);
  connect(BtnCancel, &QPushButton::clicked, this, &QWidget::close);
  // `activated` fires only on a choice by the user. FindPatient sets the index in code and must
  // call LoadAccount itself.
  connect(edJFLBMC, &QComboBox::activated, this, [this] { LoadAccount(); });
  // A bed number belongs to a ward, so another ward makes it meaningless, and the patient found
  // through it is taken off the screen too.
  connect(EcombBQ, &QComboBox::activated, this, [this] {
    EdtCH->clear();
    ClearPatient();
  });
  // This has to run after all fields exist. findChildren searches at every depth, so the line
  // edits inside the editable combos get the filter as well.
  for (QWidget* w : findChildren<QWidget*>())
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) w->installEventFilter(this);
  ClearPatient();
}

// A connection set in db_ takes precedence; otherwise the session's shared one is used.
Database& TfrmMZSF_MZBRZH_EDIT00::database() const { return db_ ? *db_ : HisDb(); }

void TfrmMZSF_MZBRZH_EDIT00::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  // Spontaneous show events come from the window system, for example on restoring a minimised
  // window. Refilling the ward list then would lose the operator's choice.
  if (event->spontaneous()) return;
  SetupCardNoEdit(BitBtn1, edICKH00);
  FillWardCombo(EcombBQ, QStringLiteral("<全部>"), ListWards(database()));
}

bool TfrmMZSF_MZBRZH_EDIT00::eventFilter(QObject* watched, QEvent* event) {
  // The card reader gets the first look at each key; otherwise the Enter handling below could
  // consume keys meant for it.
  if (CardReaderTookKey(watched, event, edICKH00)) return true;
  if (IsEnter(event)) {
    // Enter in the stay number searches only if something is typed there, and otherwise moves on
    // to the next field. Bed and password start the search even when empty.
    if ((watched == edMRN000_1 && !edMRN000_1->text().trimmed().isEmpty()) || watched == EdtCH ||
        watched == edICKMM0) {
      FindPatient();
      return true;
    }
    if (watched == EcombBQ) {
      EdtCH->setFocus();
      return true;
    }
    focusNextChild();
    return true;
  }
  return TfrmOperateModel::eventFilter(watched, event);
}

void TfrmMZSF_MZBRZH_EDIT00::BitBtn1Click() {
  if (ReadCardInto(edICKH00)) FindPatient();
}

AccountSearch TfrmMZSF_MZBRZH_EDIT00::search() const {
  AccountSearch s;
  s.cardNo = edICKH00->text();
  s.stayNo = edMRN000_1->text();
  s.ward = ChosenWard(EcombBQ);
  // A ward of -1 means that no single ward is chosen, so there is no bed prefix to look up. A ward
  // without a prefix yields an empty one.
  if (s.ward != -1) s.bedPrefix = WardBedPrefix(database(), s.ward).value_or(QString()).trimmed();
  s.bedNo = EdtCH->text();
  return s;
}

// Returns the form to the state before a search, leaving the search fields and the category list
// alone. Resetting patient_ matters as much as the texts: LoadAccount does nothing while patientId
// is 0.
void TfrmMZSF_MZBRZH_EDIT00::ClearPatient() {
  for (QLineEdit* e : {edBRXM00, edBRXB00, edBRCSRQ, edFBMC00, edMRN000, edBRZJLX, edBRZJBH}) e->clear();
  for (QLineEdit* e : {edXJYE00, edZZYE00, edBJJE00, edTYJE00, edYXQFJE}) e->setText("0");
  patient_ = {};
  account_ = {};
  btnOK->setEnabled(false);
}

void TfrmMZSF_MZBRZH_EDIT00::refusePassword() {
  ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("你所输入的就诊卡的密码不对，请重新输入密码!"), BoxInfo);
  // Nothing of the patient or his account stays on the screen to be saved.
  ClearPatient();
  edICKMM0->selectAll();
  edICKMM0->setFocus();
}

void TfrmMZSF_MZBRZH_EDIT00::FindPatient() {
  // The criteria are read once, so the category and patient lookups cannot work from different
  // input.
  const AccountSearch s = search();
  categories_ = FindAccountCategories(database(), s);
  if (categories_.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("系统查找不到该病人的账户的信息!"), BoxInfo);
    ClearPatient();
    edJFLBMC->clear();
    edMRN000_1->setFocus();
    return;
  }
  edJFLBMC->clear();
  edJFLBMC->addItems(categories_);
  edJFLBMC->setCurrentIndex(0);
  // Saving is enabled before the patient is known; each refusal further down goes through
  // ClearPatient, which disables it again.
  btnOK->setEnabled(true);
  const auto p = FindAccountPatient(database(), s);
  if (!p) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("系统查找不到该病人的在院信息!"), BoxInfo);
    ClearPatient();
    return;
  }
  // The password counts only while its field is in use and the patient has a card; an empty number
  // or "0" means none. isHidden() tells whether the field itself was hidden, regardless of whether
  // the window is showing.
  if (!edICKMM0->isHidden() && !p->cardNo.isEmpty() && p->cardNo != "0" &&
      !PasswordMatches(edICKMM0->text(), p->cardPassword))
    return refusePassword();
  // patient_ must be set before LoadAccount, which takes the patient's id from it.
  patient_ = *p;
  edBRXM00->setText(p->name);
  edBRXB00->setText(p->sex);
  edBRCSRQ->setText(FormatDateCn(p->birthDate));
  edFBMC00->setText(p->feeName);
  edMRN000->setText(p->recordNo);
  edBRZJLX->setText(p->certType);
  edBRZJBH->setText(p->certNo);
  LoadAccount();
  edJFLBMC->setFocus();
}

void TfrmMZSF_MZBRZH_EDIT00::LoadAccount() {
  if (patient_.patientId == 0) return;
  const MaintainedAccount a = LoadMaintainedAccount(database(), patient_.patientId, edJFLBMC->currentText());
  // The account brings its own password, so the check repeats on each change of category. It comes
  // before account_ is assigned, so a refused account is never kept.
  if (!edICKMM0->isHidden() && !PasswordMatches(edICKMM0->text(), a.password)) return refusePassword();
  account_ = a;
  edXJYE00->setText(a.cash.toString(2));
  edZZYE00->setText(a.transfer.toString(2));
  edBJJE00->setText(a.alarm.toString(2));
  edTYJE00->setText(a.stop.toString(2));
  edYXQFJE->setText(a.arrears.toString(2));
  // An account without a stored state is shown as state "0", the one SaveAccount writes for 正常.
  edSFDJ00->setCurrentText(MaintainedStateText(a.state.isEmpty() ? QStringLiteral("0") : a.state));
}

void TfrmMZSF_MZBRZH_EDIT00::btnOKClick() {
  try {
    SaveAccount();
  } catch (const std::exception&) {
  }
}

bool TfrmMZSF_MZBRZH_EDIT00::SaveAccount() {
  // The category may have been typed by hand, so it must be one of those found, and an existing
  // account must have been loaded.
  if (!categories_.contains(edJFLBMC->currentText().trimmed()) || !account_.exists) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请先选择正确的账户类别!"), BoxInfo);
    edJFLBMC->setFocus();
    return false;
  }
  const QString stateText = edSFDJ00->currentText().trimmed();
  // The general check below would refuse this state too; it is caught first to give the operator a
  // message of its own.
  if (stateText == QStringLiteral("停用")) {
    ShowCaptionedBox(QStringLiteral("操作非法"), QStringLiteral("本处操作不允许病人的账户状态为停用状态,非法操作！"), BoxWarning);
    edSFDJ00->setFocus();
    return false;
  }
  if (stateText != QStringLiteral("正常") && stateText != QStringLiteral("冻结")) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("请先选择正确的账户状态!"), BoxInfo);
    edSFDJ00->setFocus();
    return false;
  }
  // An empty limit counts as zero. Text that is no amount, a negative amount or one too large for
  // the column gives nullopt: "" is 0, "500" passes, "-5" is refused.
  const auto limit = [](QLineEdit* e) -> std::optional<Money> {
    const QString t = e->text().trimmed();
    if (t.isEmpty()) return Money();
    const auto m = Money::parse(t);
    if (!m || *m < Money() || !m->fitsColumn()) return std::nullopt;
    return m;
  };
  const auto alarm = limit(edBJJE00);
  const auto stop = limit(edTYJE00);
  // Zero is a valid limit, so the test is for a missing value, not for a zero one. With both
  // limits wrong the focus goes to the alarm limit first.
  if (!alarm || !stop) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("报警限额和停用限额必须是不小于0的金额!"), BoxInfo);
    (alarm ? edTYJE00 : edBJJE00)->setFocus();
    return false;
  }
  AccountSave s;
  s.patientId = patient_.patientId;
  s.categoryId = account_.categoryId;
  s.categoryName = edJFLBMC->currentText().trimmed();
  s.feeCategory = patient_.feeCategory;
  s.operatorId = Session().OperatorId;
  s.operatorName = Session().OperatorName;
  s.name = edBRXM00->text();
  s.sex = edBRXB00->text();
  s.state = stateText == QStringLiteral("正常") ? QStringLiteral("0") : QStringLiteral("1");
  s.alarm = *alarm;
  s.stop = *stop;
  // Taken from the loaded account and not from the screen, as its field is read-only and shows a
  // rounded text.
  s.arrears = account_.arrears;
  s.close = CheckBox1->isChecked();
  if (s.close) {
    // The receipt numbers are asked before anything is written; a cancelled
    // dialog leaves the account as it was.
    const auto ask = [this](const QString& label, const Money& amount,
                            const QString& taken) -> std::optional<BalanceRefund> {
      TfrmZYSF_YJJTK0_EDIT00 dialog(database(), label, amount, taken, this);
      if (dialog.exec() != QDialog::Accepted) return std::nullopt;
      return BalanceRefund{amount, dialog.receiptNo()};
    };
    // Only a positive balance needs a receipt. At zero or below no dialog opens, cashRefund stays
    // unset and nothing is printed for it; the transfer balance follows the same rule.
    if (account_.cash > Money()) {
      s.cashRefund = ask(QStringLiteral("现金余额:"), account_.cash, {});
      if (!s.cashRefund) return false;
    }
    if (account_.transfer > Money()) {
      // The cash receipt's number is passed on so that this dialog proposes the one after it. With
      // no cash refund the string is empty and the dialog fetches the current number.
      s.transferRefund =
          ask(QStringLiteral("转账余额:"), account_.transfer, s.cashRefund ? s.cashRefund->serial : QString());
      if (!s.transferRefund) return false;
    }
  }
  AccountSaveResult r;
  try {
    r = SaveMaintainedAccount(database(), s);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("病人账户维护失败!"), e.text());
    return false;
  }
  // A refusal by the service is no exception: it comes back with its own caption and text, and the
  // window stays open for correction.
  if (!r.ok) {
    ShowMessageDialog(r.caption, r.message, r.detail);
    return false;
  }
  // Runs only after a successful save, because document and receipt number are looked up through
  // the paper id that the save returned.
  const auto print = [&](const QString& method, const Money& amount, qint64 paper) {
    printing::DepositReceiptTexts t;
    t.payMethod = method;
    t.patientName = edBRXM00->text();
    t.recordNo = edMRN000->text();
    t.amount = amount.toString(2);
    t.idNumber = edBRZJBH->text();
    t.documentNo = QString::number(PaymentOfPaper(database(), paper));
    t.receiptNo = PaperSerial(database(), paper);
    printing::PrintYJJRefundReceipt(database(), t);
  };
  if (s.cashRefund) print(QStringLiteral("现金"), s.cashRefund->amount, r.cashPaper);
  if (s.transferRefund) print(QStringLiteral("转账"), s.transferRefund->amount, r.transferPaper);
  // Printing reads the name, record and certificate fields, so closing comes last. Qt defers the
  // deletion to the event loop, which lets this method still return normally.
  close();
  return true;
}

}  // namespace his::deposits
