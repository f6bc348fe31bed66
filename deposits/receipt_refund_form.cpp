/*
 * Searches the deposit receipts that can still be refunded, and books the return of the selected
 * one in cash, in-house only or through the bank terminal. LoadReceipts fills the inherited rows_
 * and the grid, and RefundReceipt works on the selected row. Terminal calls share posRecord_,
 * which each new request fills again, so its answer must be used before the next call. sale_ is
 * looked up before the refund's transaction opens and is read by RefundOnTerminal, which leaves
 * refundReference_ for the booking that follows. The two POS buttons go through RunTerminal, apart
 * from any refund.
 */
#include "deposits/receipt_refund_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cashier/receipt_number_service.h"
#include "core/base/app_paths.h"
#include "core/base/text_helpers.h"
#include "core/db/transaction_guard.h"
#include "core/devices/voice_show.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/rights/rights.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/machine_window.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "deposits/approval_prompt_form.h"
#include "deposits/deposit_correction_service.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/deposit_form.h"
#include "deposits/payment_grid.h"
#include "insurance/devices/bank_pos_service.h"
#include "insurance/devices/bank_pos_terminal.h"
#include "insurance/devices/card_reading_service.h"
#include "printing/deposit_receipt.h"

namespace his::deposits {

namespace {

// Pairs of column heading and row field. The grid is built and filled from this same list, so a
// column is added or moved here alone.
const QList<GridColumn> kColumns = {{"票据序号", "PJXH00"}, {"住院号", "ZYH000"},   {"姓名", "BRXM00"},
                                    {"交款日期", "JFRQ00"}, {"交款时间", "JFSJ00"}, {"收费员", "CZYXM0"},
                                    {"交款金额", "JFJE00"}, {"支付方式", "ZFFSMC"}, {"支票单位", "ZPDWMC"},
                                    {"支票号", "ZPH000"},   {"开户银行", "ZPKHYH"}, {"流水号", "DJH000"}};

// A field absent from the row reads as an empty string, so callers compare and print without
// testing for it.
QString text(const QVariantMap& row, const char* field) { return row.value(QString::fromLatin1(field)).toString().trimmed(); }
QString amountText(const QVariantMap& row) { return Money::fromVariant(row.value("JFJE00")).toString(2); }

}  // namespace

TfrmZYSF_YJJTK0_REG000::TfrmZYSF_YJJTK0_REG000(QWidget* parent)
    : PaymentSearchForm("TfrmZYSF_YJJTK0_REG000", QStringLiteral("住院预交金退款登记"), parent) {
  auto* root = new QVBoxLayout(this);
  auto* search = new QGridLayout;
  edICKH00 = new QLineEdit(this);
  edICKH00->setObjectName("edICKH00");
  BitBtn1 = new QPushButton(QStringLiteral("读卡(&R)"), this);
  BitBtn1->setObjectName("BitBtn1");
  edICKMM0 = new QLineEdit(this);
  edICKMM0->setObjectName("edICKMM0");
  edICKMM0->setEchoMode(QLineEdit::Password);
  edICKMM0->setReadOnly(true);
  edMRN000 = new QLineEdit(this);
  edMRN000->setObjectName("edMRN000");
  edFromDate = newDateEdit();
  edFromDate->setObjectName("edFromDate");
  edToDate = newDateEdit();
  edToDate->setObjectName("edToDate");
  edSFY000 = newCashierLookup();
  edSFY000->setObjectName("edSFY000");
  edBQMC00 = new QComboBox(this);
  edBQMC00->setObjectName("edBQMC00");
  EdtCH = new QLineEdit(this);
  EdtCH->setObjectName("EdtCH");
  BitBtn2 = new QPushButton(QStringLiteral("查询(&U)"), this);
  BitBtn2->setObjectName("BitBtn2");
  int col = 0;
  // Places a widget in the given layout row, with nullptr for one without a label. col is shared
  // by the calls and goes back to 0 before each new row.
  const auto add = [&](int row, const char* label, QWidget* w) { place(search, row, col, label, w); };
  add(0, "就诊卡号", edICKH00);
  add(0, nullptr, BitBtn1);
  add(0, "密码", edICKMM0);
  add(0, "住院号", edMRN000);
  col = 0;
  add(1, "交款日期", edFromDate);
  add(1, "至", edToDate);
  add(1, "收 费 员", edSFY000);
  col = 0;
  add(2, "病区", edBQMC00);
  add(2, "床号", EdtCH);
  add(2, nullptr, BitBtn2);
  root->addLayout(search);
  DBGridEh1 = NewPaymentGrid(this, "DBGridEh1", kColumns);
  grid_ = DBGridEh1;
  root->addWidget(DBGridEh1);
  lblFooter = new QLabel(this);
  lblFooter->setObjectName("lblFooter");
  root->addWidget(lblFooter);
  auto* bottom = new QHBoxLayout;
  edYJJPJH = new QLineEdit(this);
  edYJJPJH->setObjectName("edYJJPJH");
  edYJJPJH->setToolTip(QStringLiteral("预交金票据的号码"));
  CkSFXJTK = new QCheckBox(QStringLiteral("现金退款"), this);
  CkSFXJTK->setObjectName("CkSFXJTK");
  btnOK = new QPushButton(QStringLiteral("退还该收据的全部金额(&Q)"), this);
  btnOK->setObjectName("btnOK");
  // Stays disabled until a search has found at least one receipt.
  btnOK->setEnabled(false);
  bt_pos_qd = new QPushButton(QStringLiteral("POS签到"), this);
  bt_pos_qd->setObjectName("bt_pos_qd");
  bt_pos_js = new QPushButton(QStringLiteral("POS结算"), this);
  bt_pos_js->setObjectName("bt_pos_js");
  Bt_yjjbftk = new QPushButton(QStringLiteral("POS刷卡金额退款"), this);
  Bt_yjjbftk->setObjectName("Bt_yjjbftk");
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  BtnExit->setObjectName("BtnExit");
  bottom->addWidget(new QLabel(QStringLiteral("票据序号"), this));
  bottom->addWidget(edYJJPJH);
  bottom->addWidget(CkSFXJTK);
  bottom->addStretch();
  for (QPushButton* b : {bt_pos_qd, bt_pos_js, Bt_yjjbftk, btnOK, BtnExit}) bottom->addWidget(b);
  root->addLayout(bottom);

  connect(BitBtn1, &QPushButton::clicked, this, &TfrmZYSF_YJJTK0_REG000::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TfrmZYSF_YJJTK0_REG000::BitBtn2Click);
  connect(btnOK, &QPushButton::clicked, this, &TfrmZYSF_YJJTK0_REG000::btnOKClick);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  connect(bt_pos_qd, &QPushButton::clicked, this, &TfrmZYSF_YJJTK0_REG000::bt_pos_qdClick);
  connect(bt_pos_js, &QPushButton::clicked, this, &TfrmZYSF_YJJTK0_REG000::bt_pos_jsClick);
  connect(Bt_yjjbftk, &QPushButton::clicked, this, &TfrmZYSF_YJJTK0_REG000::Bt_yjjbftkClick);
  connect(DBGridEh1, &QTableWidget::itemSelectionChanged, this, &TfrmZYSF_YJJTK0_REG000::srcGetBRYJJ0DataChange);
  // textEdited fires for typing but not for setText, so only a number changed by hand makes the
  // stay's dates be fetched again.
  connect(edMRN000, &QLineEdit::textEdited, this, [this] { stayDatesTaken_ = false; });
  connect(edMRN000, &QLineEdit::editingFinished, this, &TfrmZYSF_YJJTK0_REG000::edMRN000Exit);
  for (QWidget* w : std::initializer_list<QWidget*>{edMRN000, edBQMC00, EdtCH, edICKH00}) w->installEventFilter(this);
}

TfrmZYSF_YJJTK0_REG000::~TfrmZYSF_YJJTK0_REG000() = default;

bool TfrmZYSF_YJJTK0_REG000::terminalOn() const { return StoreParam("ZY_SFQYPOSJK", "N") == "Y"; }

void TfrmZYSF_YJJTK0_REG000::showEvent(QShowEvent* event) {
  PaymentSearchForm::showEvent(event);
  // A spontaneous show comes from the window system, for example when a minimised window is
  // restored. Leaving here keeps the search fields and dates the cashier had set.
  if (event->spontaneous()) return;
  stayDatesTaken_ = false;
  // The returned mode is kept because LoadReceipts uses it to choose where the focus goes after an
  // empty result.
  identMode_ = prepareSearch(edICKH00, BitBtn1, edMRN000, edBQMC00, QStringLiteral("所有病区"), edFromDate, edToDate);
  ShowRefundReceiptNo();
  SetupTerminalButtons();
  Bt_yjjbftk->setVisible(terminalOn());
}

// Puts the operator's current refund receipt number in the field. RefundReceipt takes the serial
// from that field's text, so what stands there at the click is what gets booked.
void TfrmZYSF_YJJTK0_REG000::ShowRefundReceiptNo() {
  edYJJPJH->setText(cashier::GetCurrentPJH(database(), cashier::ReceiptKind::RefundReceipt, Session().OperatorId).trimmed());
}

// Sets the date range to the stay's own dates, once per typed stay number. The flag keeps a second
// query from overwriting dates the cashier has since narrowed. When no dates are found it stays
// false, and the next call tries again.
void TfrmZYSF_YJJTK0_REG000::TakeStayDates() {
  if (edMRN000->text().trimmed().isEmpty() || stayDatesTaken_) return;
  const auto dates = StayDates(database(), edMRN000->text());
  if (!dates) return;
  edFromDate->setDate(QDate::fromString(dates->first, "yyyyMMdd"));
  edToDate->setDate(QDate::fromString(dates->second, "yyyyMMdd"));
  stayDatesTaken_ = true;
}

// With the stay number cleared, the range falls back to today alone; otherwise it follows the
// stay.
void TfrmZYSF_YJJTK0_REG000::edMRN000Exit() {
  if (edMRN000->text().trimmed().isEmpty()) {
    edFromDate->setDate(QDate::currentDate());
    edToDate->setDate(QDate::currentDate());
    return;
  }
  TakeStayDates();
}

// Gives the Enter key its path through the search fields: an empty stay number leads to the ward,
// the ward to the bed, and the bed starts the query, while a filled stay number searches at once.
// Returning true keeps the key from the field itself.
bool TfrmZYSF_YJJTK0_REG000::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == edICKH00) {
      // The card field passes on every key, not just Enter; the helper decides whether it has
      // handled it.
      if (insurance::ReadMagneticCardOnEnter(QStringLiteral("1"), QStringLiteral("1"), edICKH00, key)) return true;
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      if (watched == edMRN000) {
        if (edMRN000->text().trimmed().isEmpty()) {
          edBQMC00->setFocus();
        } else {
          TakeStayDates();
          LoadReceipts();
        }
        return true;
      }
      if (watched == edBQMC00) {
        EdtCH->setFocus();
        return true;
      }
      if (watched == EdtCH) {
        BitBtn2Click();
        return true;
      }
    }
  }
  return PaymentSearchForm::eventFilter(watched, event);
}

void TfrmZYSF_YJJTK0_REG000::BitBtn1Click() {
  const QString card = readCard();
  edICKH00->setText(card);
  if (!card.isEmpty()) {
    // The password field is read-only from the start and opens only once a card has been read with
    // this button.
    edICKMM0->setReadOnly(false);
    edICKMM0->setFocus();
  }
}

void TfrmZYSF_YJJTK0_REG000::BitBtn2Click() {
  SendVoiceShowRequest("2", " ");
  try {
    // The dates must be set before the search, because LoadReceipts takes the range from the two
    // date fields.
    TakeStayDates();
    LoadReceipts();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询病人预交金信息失败!"), e.text());
  }
}

// Builds the search from the card, the stay number and the other filters, then replaces the rows,
// the grid and the footer. A wrong password or a refused search returns before rows_ is touched,
// so the previous result stays on display.
void TfrmZYSF_YJJTK0_REG000::LoadReceipts() {
  Database& db = database();
  PaymentSearch s;
  s.payRestriction = GetOperatorPayLimit(Session().OperatorId, 1).trimmed();
  if (!edICKH00->text().trimmed().isEmpty()) {
    const auto holder = FindCardHolder(db, edICKH00->text());
    if (holder) {
      // The password is asked for only when the holder has a real card number (neither empty nor
      // "0") and the password field is visible.
      if (!holder->cardNo.isEmpty() && holder->cardNo != "0" && edICKMM0->isVisible() &&
          !CardPasswordMatches(*holder, edICKMM0->text())) {
        ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("你所输入的就诊卡的密码不对，请重新输入密码!"), BoxInfo);
        edICKMM0->selectAll();
        edICKMM0->setFocus();
        return;
      }
      s.cardPatient = holder->patientId;
    } else {
      s.cardPatient = -1;  // a card nobody holds finds nobody
    }
  }
  s.stayNo = edMRN000->text();
  fillSearch(s, edFromDate, edToDate, edBQMC00, EdtCH, edSFY000);
  if (const QString refusal = SearchRefusal(s); !refusal.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("系统提示"), refusal, BoxInfo);
    return;
  }
  rows_ = LoadRefundableReceipts(db, s);
  FillPaymentGrid(DBGridEh1, kColumns, rows_);
  lblFooter->setText(PaymentFooter(QStringLiteral("记录数:"), QStringLiteral("合计:"), rows_));
  if (!rows_.isEmpty()) {
    btnOK->setEnabled(true);
    // Selecting the first row also runs srcGetBRYJJ0DataChange through the selection signal, which
    // presets the cash box for that receipt.
    DBGridEh1->selectRow(0);
    DBGridEh1->setFocus();
    SetupTerminalButtons();
    return;
  }
  btnOK->setEnabled(false);
  ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("系统未找到符合条件的病人的可退款的预交金信息!"), BoxInfo);
  edMRN000->selectAll();
  // In modes "0" and "1" the focus goes to the card button, or to the card field if the button
  // cannot be used; in other modes it goes back to the stay number.
  if (identMode_ != "0" && identMode_ != "1")
    edMRN000->setFocus();
  else if (BitBtn1->isEnabled() && BitBtn1->isVisible())
    BitBtn1->setFocus();
  else if (edICKH00->isEnabled() && edICKH00->isVisible())
    edICKH00->setFocus();
}

// Presets the cash box from the selected receipt: cash ticks it, a bank card clears it and lets
// the cashier change it. Other methods leave the tick as it was.
void TfrmZYSF_YJJTK0_REG000::srcGetBRYJJ0DataChange() {
  const auto row = selectedRow();
  if (!row) return;
  const QString method = text(*row, "ZFFSMC");
  if (method == kCash) CkSFXJTK->setChecked(true);
  if (method == kBankCard) {
    CkSFXJTK->setChecked(false);
    CkSFXJTK->setEnabled(true);
  }
  // Must come after the bank-card case, whose setEnabled(true) it overrides: a card receipt paid
  // today ends up cleared and locked, while yesterday's can still be switched to cash.
  if (text(*row, "JFRQ00") == QDate::currentDate().toString("yyyyMMdd")) CkSFXJTK->setEnabled(false);
}

// Reports whatever escapes RefundReceipt, so that an exception does not leave the slot into Qt's
// event loop.
void TfrmZYSF_YJJTK0_REG000::btnOKClick() {
  try {
    RefundReceipt();
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统未知错误,操作失败!"), e.text());
  } catch (const std::exception& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("系统未知错误,操作失败!"), QString::fromUtf8(e.what()));
  }
}

// Asks everything first and writes afterwards: the cash lock, the cash question for card receipts,
// the approver's code, the confirmation, the reason and the terminal question all come before the
// transaction opens. A refusal at any of them ends the method with nothing booked.
void TfrmZYSF_YJJTK0_REG000::RefundReceipt() {
  const auto picked = selectedRow();
  if (!picked) return;
  // Works on its own copy of the row, so the booking, the terminal call and the slip all describe
  // the same receipt.
  const QVariantMap row = *picked;
  Database& db = database();
  const Money amount = Money::fromVariant(row.value("JFJE00"));
  const qint64 patient = row.value("BRID00").toLongLong();
  SendVoiceShowRequest("6", amount.abs().toString(2));
  // A non-empty text is the reason why cash is not allowed, and is shown as it stands.
  if (const QString lock = CheckCashRefundLock(text(row, "ZFFS00"), text(row, "ZPH000"), amount, patient);
      !lock.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("退款提示"), lock, BoxInfo);
    return;
  }
  // Read once here, so the card question, the terminal choice and the booking all follow the same
  // answer.
  const bool inCash = CkSFXJTK->isChecked();
  if (text(row, "ZFFSMC") == kBankCard && inCash &&
      !AskYesNo(QStringLiteral("该病人现在要以现金方式退款，确认?"), QStringLiteral("提示")))
    return;
  if (!AskApproverCode(db)) return;
  const QString confirm = QStringLiteral(" 确定收回病人") + text(row, "BRXM00") + QStringLiteral("手中的预交金吗?      ") +
                          "\n\r" + QStringLiteral(" 票据号:") + text(row, "DJH000") + QStringLiteral(" 票据序号:") +
                          text(row, "PJXH00") + QStringLiteral(" 票据金额:") + amountText(row);
  if (!AskYesNo(confirm, QStringLiteral("退款确认"))) {
    DBGridEh1->setFocus();
    return;
  }
  printing::LastDepositReceipt().OriginalReceiptNo = text(row, "PJXH00");
  // The refunded receipt's serial belongs to this refund's slip only: left
  // behind, the next refund slip of the session (a settlement's money due
  // back) would name it.
  const auto forget = qScopeGuard([] { printing::LastDepositReceipt().OriginalReceiptNo.clear(); });
  const auto approval = AskApproval(this, QStringLiteral("退款"));
  if (!approval) {
    DBGridEh1->setFocus();
    return;
  }

  // Whether the card gets the money back on the terminal; asked before
  // anything is written.
  bool onTerminal = false;
  // Only a method "8" receipt that is not being returned in cash can go to the terminal. The
  // missing sale is tested first because the next test reads sale_. A sale amount that cannot be
  // parsed counts as zero and so fails to match a receipt of, say, 500.00. The patient's cash
  // balance must also exceed the amount. If one of these fails, the cashier may still refund
  // in-house only.
  if (!inCash && terminalOn() && text(row, "ZFFS00") == "8") {
    const QString card = FindPayingSale(text(row, "ZPH000"));
    QString why;
    if (!sale_)
      why = QStringLiteral("未找到该笔交款的POS刷卡交易");
    else if (Money::parse(sale_->amount).value_or(Money()) != amount)
      why = QStringLiteral("POS刷卡交易金额与票据金额不符");
    else if (!(GetCashBalance(patient) > amount.abs()))
      why = QStringLiteral("病人现金余额不足");
    if (!why.isEmpty()) {
      if (!AskYesNo(QStringLiteral("该笔银行卡交款不能在POS终端上退款(") + why +
                        QStringLiteral("),是否只在院内退款?"),
                    QStringLiteral("pos刷卡退款"))) {
        DBGridEh1->setFocus();
        return;
      }
    } else {
      if (!AskYesNo(QStringLiteral("该笔交易为银行刷卡交易,[是][否]将以银行退款方式退款？") + card,
                    QStringLiteral("pos刷卡退款"))) {
        DBGridEh1->setFocus();
        return;
      }
      onTerminal = true;
    }
  }

  ReceiptRefund refund;
  refund.document = row.value("DJH000").toLongLong();
  refund.operatorId = Session().OperatorId;
  refund.operatorName = Session().OperatorName;
  refund.serial = edYJJPJH->text();
  refund.approval = *approval;
  refund.inCash = inCash;
  CorrectionResult result;
  {
    // The guard covers the booking and the terminal call together, so a refusal by either one
    // undoes the booking. Prompts belong before this point, as they would hold the transaction
    // open while waiting for an answer.
    TransactionGuard tx(db);
    result = RefundDepositReceiptInOpenWork(db, refund);
    if (!result.ok) {
      tx.rollback();
      ShowMessageDialog(QStringLiteral("住院病人预交金退款操作失败"), result.message, result.detail);
      return;
    }
    if (onTerminal) {
      if (!RefundOnTerminal(row)) {
        tx.rollback();
        return;
      }
      // Ties the terminal's reference to the new refund document. It has to follow
      // RefundOnTerminal, which sets refundReference_, and precede the commit, so that both are
      // stored together.
      BookTerminalRefund(db, patient, refundReference_, result.newDocument, amount);
    }
    tx.commit();
  }
  // Printing waits for the commit, so no slip is handed out for a refund that was rolled back. It
  // must also happen before this method returns, since the scope guard then clears the original
  // receipt number.
  printRefund(row, result.newDocument);
  close();
  Session().EvalModuleCode = "23";
  if (IsEvaluationModuleOn("23"))
    LogEvaluationEvent(GetLocalIP(), QStringLiteral("住院预交金退款"), double(patient), Session().OperatorId,
                       double(refund.document));
}

// Prints the slip for the new document. Exceptions stop here; passed on, they would reach
// btnOKClick, which would report a failed operation although the refund is already committed.
void TfrmZYSF_YJJTK0_REG000::printRefund(const QVariantMap& row, qint64 document) {
  try {
    const Money balance = AccountBalanceOf(database(), document);
    // The slip names how the money goes back, which may differ from how it came in: a card receipt
    // with the cash box ticked prints as cash, and a cash receipt with the box cleared prints as
    // 转账.
    QString way = text(row, "ZFFSMC");
    if (way == kBankCard && CkSFXJTK->isChecked()) {
      ShowCaptionedBox(QStringLiteral("退款提示"),
                       QStringLiteral("预交金退款成功,退还给病人现金") + amountText(row) + QStringLiteral("元"), BoxInfo);
      way = kCash;
    } else if (way == kCash && !CkSFXJTK->isChecked()) {
      way = QStringLiteral("转账");
    }
    printing::DepositReceiptTexts t;
    t.payMethod = way;
    t.patientName = text(row, "BRXM00");
    // The refund slip finds the stay's ward and bed by the record number.
    t.recordNo = text(row, "MRN000");
    t.amount = amountText(row);
    t.idNumber = text(row, "BRZJBH");
    t.transferUnit = text(row, "ZPDWMC");
    t.bank = text(row, "ZPKHYH");
    t.accountNo = text(row, "ZPH000");
    t.documentNo = QString::number(document);
    // Shows the refund's own number with the original receipt's in brackets, for example
    // 00120(00087).
    t.receiptNo = edYJJPJH->text().trimmed() + "(" + text(row, "PJXH00") + ")";
    t.balance = balance.toString(2);
    printing::PrintYJJRefundReceipt(database(), t);
  } catch (const std::exception&) {
    // The refund stands; the receipt is reprinted from the query.
  }
}

// ---- the terminal --------------------------------------------------------------

void TfrmZYSF_YJJTK0_REG000::SetupTerminalButtons() {
  // Both buttons need the terminal switched on in the parameters and the right 5POS00; the
  // settlement button also needs 5POS07 to be enabled.
  if (!terminalOn() || !HasModuleRight("5POS00")) {
    bt_pos_qd->setVisible(false);
    bt_pos_js->setVisible(false);
    return;
  }
  bt_pos_qd->setVisible(true);
  bt_pos_js->setVisible(true);
  counterNo_ = GetLocalIP();
  bt_pos_js->setEnabled(HasModuleRight("5POS07"));
}

// Returns the refusal text when a card payment is too recent to be given back in cash, and an
// empty string when there is no objection.
QString TfrmZYSF_YJJTK0_REG000::CheckCashRefundLock(const QString& method, const QString& reference, const Money& amount,
                                                    qint64 patientId) {
  bool numeric = false;
  const int days = StoreParam("ZY_YKHTKJKTS", "0").trimmed().toInt(&numeric);
  const int n = numeric ? days : 0;
  // The limit applies from 1 to 30 days; 0, a value that is not a number, or anything above 30
  // switches it off. It is also passed over when the amount exceeds the patient's cash balance.
  if (!terminalOn() || method != "8" || n <= 0 || n > 30 || amount.abs() > GetCashBalance(patientId)) return {};
  // The namespace is spelled out because the member of the same name would hide the function.
  // Calling the function directly also leaves sale_ untouched.
  const auto sale = deposits::FindPayingSale(database(), patientId, reference);
  if (!sale) return {};
  // The limit day itself still counts: with 7 days set, a sale aged 7 days is refused in cash and
  // one aged 8 days is not.
  if (SaleAgeDays(database(), *sale) <= n && CkSFXJTK->isChecked())
    return QStringLiteral("该笔交易是银行卡刷卡交款，系统设置在") + QString::number(n) +
           QStringLiteral("天之内的银行刷卡交易不能以现金退款！");
  return {};
}

// Looks up the card sale behind the reference for the selected patient and keeps it in sale_. A
// failed search empties sale_, so an earlier receipt's sale cannot be used by mistake. The
// returned card text is only for the question to the cashier.
QString TfrmZYSF_YJJTK0_REG000::FindPayingSale(const QString& reference) {
  const auto row = selectedRow();
  sale_ = deposits::FindPayingSale(database(), row ? row->value("BRID00").toLongLong() : 0, reference);
  return sale_ ? sale_->cardText() : QString();
}

Money TfrmZYSF_YJJTK0_REG000::GetCashBalance(qint64 patientId) { return insurance::GetCashBalance(database(), patientId); }

LedgerOwner TfrmZYSF_YJJTK0_REG000::ledgerOwner(const QVariantMap& row) const {
  LedgerOwner o;
  o.patientId = row.value("BRID00").toLongLong();
  o.stayId = row.value("ZYID00").toLongLong();
  o.stayNo = text(row, "ZYH000");
  o.patientName = text(row, "BRXM00");
  o.operatorId = Session().OperatorId;
  o.operatorName = Session().OperatorName;
  o.kind = "1";
  return o;
}

// Sends the refund of the sale in sale_ to the terminal and returns whether it was approved. sale_
// must hold a value, which RefundReceipt checks before choosing this way. The ledger row is
// written inside the caller's open transaction, so this method neither commits nor rolls back.
bool TfrmZYSF_YJJTK0_REG000::RefundOnTerminal(const QVariantMap& row) {
  insurance::POSRequest request;
  request.type = "02";
  request.amount = insurance::FormatPOSAmount(sale_->amount.trimmed(), 12);
  request.mis = sale_->mis;
  request.date = sale_->date;
  request.reference = sale_->reference;
  request.operatorId = QString::number(Session().OperatorId);
  request.desk = counterNo_.left(15);
  insurance::FillPOSRequest(posRecord_, request);
  insurance::CallBankPos(posRecord_);
  // Logged before the answer is examined, so refused refunds are recorded too. The log is a file
  // and remains when the database work is rolled back.
  WriteTerminalLog("02");
  refundReference_ = posRecord_.field("XTCKH0");
  if (posRecord_.responseCode() == "00") {
    // A ledger row the procedure refuses is reported; the refund goes on.
    const LedgerOutcome written = WriteTerminalLedger(database(), posRecord_, ledgerOwner(row));
    if (!written.ok()) ShowMessageDialog(QStringLiteral("保存pos交易流水帐错误!"), written.message, written.detail);
    return true;
  }
  const QString why = posRecord_.field("CWSM00");
  ShowCaptionedBox(QStringLiteral("pos刷卡交易失败"),
                   why.isEmpty() ? QStringLiteral("POS终端没有返回交易结果,预交金没有退款!")
                                 : QStringLiteral("POS刷卡错误原因:") + why,
                   BoxInfo);
  return false;
}

// Sends a request without amount or sale, as the sign-on and settlement buttons need. Of the two,
// only an approved "06" goes on to the ledger.
void TfrmZYSF_YJJTK0_REG000::RunTerminal(const QString& type) {
  insurance::POSRequest request;
  request.type = type;
  request.operatorId = QString::number(Session().OperatorId);
  // Cut to 15 characters, which is the longest a dotted IPv4 address can be.
  request.desk = counterNo_.left(15);
  insurance::FillPOSRequest(posRecord_, request);
  insurance::CallBankPos(posRecord_);
  if (posRecord_.responseCode() == "00" && type == "06") SaveTerminalLedger(type);
}

// Writes the last terminal answer to the ledger in a transaction of its own, unlike
// RefundOnTerminal, which joins the refund's. It returns false without writing when the answer is
// not "00" or the type is not one of the four listed.
bool TfrmZYSF_YJJTK0_REG000::SaveTerminalLedger(const QString& type) {
  if (posRecord_.responseCode() != "00") return false;
  if (type != "00" && type != "01" && type != "02" && type != "06") return false;
  const QVariantMap row = selectedRow().value_or(QVariantMap());
  Database& db = database();
  TransactionGuard tx(db);
  const LedgerOutcome written = WriteTerminalLedger(db, posRecord_, ledgerOwner(row));
  if (!written.ok()) {
    tx.rollback();
    ShowMessageDialog(QStringLiteral("保存pos交易流水帐错误!"), written.message, written.detail);
    return false;
  }
  tx.commit();
  return true;
}

// Writes the terminal answer to a record file for types "00", "01" and "02"; others return an
// empty path. With no row selected the patient fields stay blank. A write error is shown to the
// cashier but does not stop the caller.
QString TfrmZYSF_YJJTK0_REG000::WriteTerminalLog(const QString& type) {
  if (type != "00" && type != "01" && type != "02") return {};
  const QVariantMap row = selectedRow().value_or(QVariantMap());
  insurance::POSFileContext context;
  context.patientName = text(row, "BRXM00");
  context.patientId = text(row, "BRID00");
  context.inpatientNo = text(row, "ZYH000");
  context.operatorName = Session().OperatorName;
  QString error;
  const QString path = WriteTerminalRecord(posRecord_, context, &error);
  if (!error.isEmpty())
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("POS交易记录文件写入失败:") + error, 0);
  return path;
}

// Opens the deposit desk in its refund mode with this form's stay number, and waits until it is
// closed.
void TfrmZYSF_YJJTK0_REG000::Bt_yjjbftkClick() {
  auto* desk = new TfrmMZSF_MZYJJ0_Reg000;
  desk->setAttribute(Qt::WA_DeleteOnClose);
  desk->setWindowModality(Qt::ApplicationModal);
  if (db_) desk->setDatabase(db_);
  desk->SetPOSMode(QStringLiteral("POS退款"));
  desk->SetPresetZYH(edMRN000->text());
  desk->SetMode(QStringLiteral("退预交金"));
  partialDesk_ = desk;
  QEventLoop loop;
  // The wait ends when the desk is destroyed, which follows its closing only because of
  // WA_DeleteOnClose; without that attribute the loop would never quit. partialDesk_ is a QPointer
  // and turns null at the same moment.
  connect(desk, &QObject::destroyed, &loop, &QEventLoop::quit);
  desk->show();
  loop.exec();
}

}  // namespace his::deposits
