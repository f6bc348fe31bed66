/*
 * Lets the cashier split a refund between bank card, cash and bank transfer, and returns the split
 * as a RefundChoice. ChooseJSRefundWays decides whether the split dialog opens at all, fills it
 * through setters, loads it and waits. Confirming passes a rule check, a yes/no question, an
 * auditor's badge and password where required, a sum check and, with the terminal box ticked, the
 * choice of card payments; the result is stored only after that. The dialogs share the caller's
 * database, and transactions that only read are ended before a dialog waits.
 */
#include "settlement/refund_split_form.h"

#include <QCheckBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/base/text_helpers.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"

namespace his::settlement {

namespace {

// The object name lets the widget be found by name, for instance with findChild.
QLineEdit* Edit(QWidget* parent, const char* name, bool readOnly = false) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(readOnly);
  return e;
}

QPushButton* Button(QWidget* parent, const QString& text, const char* name) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  // Buttons in a QDialog are auto-default unless told otherwise, so Enter in an edit would press
  // one of them. Turning this off keeps Enter from confirming or cancelling by accident.
  b->setAutoDefault(false);
  return b;
}

// An amount edit's value; blank or not a number counts as 0.
Money AmountOf(const QLineEdit* e) { return Money::parse(e->text().trimmed()).value_or(Money()); }

// Cells cannot be typed into, but check boxes still toggle, since those depend on the item's flags
// and not on the edit triggers.
QTableWidget* Grid(QWidget* parent, const char* name, const QStringList& headers) {
  auto* g = new QTableWidget(parent);
  g->setObjectName(QString::fromLatin1(name));
  g->setColumnCount(headers.size());
  g->setHorizontalHeaderLabels(headers);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  g->verticalHeader()->hide();
  return g;
}

// The rows must exist before setItem can place anything in them, and the table takes ownership of
// the items. The four cells follow the column order that gridCards and gridPayments were given.
void FillPayments(QTableWidget* g, const std::vector<SettlementPayment>& rows) {
  g->setRowCount(int(rows.size()));
  for (int i = 0; i < int(rows.size()); ++i) {
    const SettlementPayment& p = rows[size_t(i)];
    const QStringList cells{FormatDateCn(p.date), p.way, p.amount.toString(2), p.reference};
    for (int c = 0; c < cells.size(); ++c) g->setItem(i, c, new QTableWidgetItem(cells[c]));
  }
}

// What the dialogs read before they wait for the cashier is not held open
// behind them; work the caller has open (with writes) stays as it is.
void EndReads(Database& db) {
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
}

}  // namespace

// ---- TfrmMZSF_MMHD -----------------------------------------------------------

TfrmMZSF_MMHD::TfrmMZSF_MMHD(QWidget* parent) : QDialog(parent) {
  setObjectName("TfrmMZSF_MMHD");
  setWindowTitle(QStringLiteral("密码核对"));
  auto* form = new QFormLayout(this);
  edtUser = Edit(this, "edtUser");
  edtPasswd = Edit(this, "edtPasswd");
  edtPasswd->setEchoMode(QLineEdit::Password);
  btnOK = Button(this, QStringLiteral("确定(&Y)"), "btnOK");
  btnExit = Button(this, QStringLiteral("退出(&X)"), "btnExit");
  form->addRow(QStringLiteral("胸卡号"), edtUser);
  form->addRow(QStringLiteral("密    码"), edtPasswd);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnOK);
  buttons->addWidget(btnExit);
  form->addRow(buttons);
  connect(btnOK, &QPushButton::clicked, this, &TfrmMZSF_MMHD::btnOKClick);
  // The code 2 is neither Accepted nor Rejected. Callers compare with Accepted, so leaving this
  // way counts as not confirmed.
  connect(btnExit, &QPushButton::clicked, this, [this] { done(2); });
  edtUser->installEventFilter(this);
  edtPasswd->installEventFilter(this);
}

void TfrmMZSF_MMHD::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  edtUser->setFocus();
}

// Enter or Down moves from badge to password and from password to the OK button, so Enter in an
// edit never submits by itself. Up returns from password to badge. Returning true swallows the
// key, so the edit and the dialog do not act on it as well.
bool TfrmMZSF_MMHD::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == edtUser || watched == edtPasswd) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down) {
      (watched == edtUser ? static_cast<QWidget*>(edtPasswd) : btnOK)->setFocus();
      return true;
    }
    if (key == Qt::Key_Up && watched == edtPasswd) {
      edtUser->setFocus();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmMZSF_MMHD::btnOKClick() {
  Database& db = db_ ? *db_ : HisDb();
  const AuditorCheck check = CheckAuditor(db, Session().SystemCode, edtUser->text(), edtPasswd->text(), allowed_);
  // The check's reads are ended before a message box can keep them open while the cashier reads
  // it.
  EndReads(db);
  // Passing takes both an employee number and an empty refusal. On failure check.focus picks the
  // reaction: None shows the message and leaves the edits alone, Badge selects the badge for
  // overtyping, and the remaining case clears the password for a new try.
  if (check.employee == 0 || !check.refusal.isEmpty()) {
    if (check.focus == AuditorCheck::None) {
      ShowMessageBox(check.refusal, 0);
      return;
    }
    ShowErrorBox(check.refusal);
    if (check.focus == AuditorCheck::Badge) {
      edtUser->setFocus();
      edtUser->selectAll();
    } else {
      edtPasswd->clear();
      edtPasswd->setFocus();
    }
    return;
  }
  // Set before accept() so that the caller can read Employee() as soon as exec() returns Accepted.
  employee_ = check.employee;
  accept();
}

// ---- TFrmZYSF_YTYHK_POS ------------------------------------------------------

TFrmZYSF_YTYHK_POS::TFrmZYSF_YTYHK_POS(QWidget* parent) : QDialog(parent) {
  setObjectName("TFrmZYSF_YTYHK_POS");
  setWindowTitle(QStringLiteral("银行卡退款选择"));
  DBGrid1 = Grid(this, "DBGrid1",
                 {QStringLiteral("选择"), QStringLiteral("交费日期"), QStringLiteral("退款金额"), QStringLiteral("交易流水号"),
                  QStringLiteral("发卡行"), QStringLiteral("卡号")});
  bt_ok = Button(this, QStringLiteral("确定"), "bt_ok");
  BitBtn1 = Button(this, QStringLiteral("取消"), "BitBtn1");
  auto* all = new QVBoxLayout(this);
  all->addWidget(DBGrid1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(bt_ok);
  buttons->addWidget(BitBtn1);
  all->addLayout(buttons);
  connect(bt_ok, &QPushButton::clicked, this, &TFrmZYSF_YTYHK_POS::bt_okClick);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(2); });
}

// Without a database from setDatabase the dialog works on the application's shared one.
Database& TFrmZYSF_YTYHK_POS::database() { return db_ ? *db_ : HisDb(); }

// Loads the batch's rows with the ticks they already carry. The batch number is remembered because
// bt_okClick writes the cashier's choice back to the same batch.
void TFrmZYSF_YTYHK_POS::SetYTKPOS_ID0000(qint64 batch) {
  batch_ = batch;
  const auto rows = RefundBatchRows(database(), batch);
  DBGrid1->setRowCount(int(rows.size()));
  for (int i = 0; i < int(rows.size()); ++i) {
    const RefundBatchRow& r = rows[size_t(i)];
    auto* tick = new QTableWidgetItem;
    tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    tick->setCheckState(r.chosen ? Qt::Checked : Qt::Unchecked);
    // The record's own row number travels with the tick, so bt_okClick can report the chosen
    // records without relying on their position in the grid.
    tick->setData(Qt::UserRole, r.row);
    DBGrid1->setItem(i, 0, tick);
    const QStringList cells{FormatDateCn(r.date), r.amount.toString(2), r.mis, r.bank, r.card};
    for (int c = 0; c < cells.size(); ++c) DBGrid1->setItem(i, c + 1, new QTableWidgetItem(cells[c]));
  }
}

void TFrmZYSF_YTYHK_POS::bt_okClick() {
  QList<int> ticked;
  for (int i = 0; i < DBGrid1->rowCount(); ++i)
    if (DBGrid1->item(i, 0)->checkState() == Qt::Checked) ticked << DBGrid1->item(i, 0)->data(Qt::UserRole).toInt();
  ChooseRefundRows(database(), batch_, ticked);
  // Committed here only when the opener asked for it through setCommitChoice; otherwise the choice
  // stays part of the work the caller has open.
  if (commitChoice_) database().commit();
  // Returning without accept() keeps the dialog open, so the cashier can tick a payment or cancel.
  if (ticked.isEmpty()) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("最少要选择一条退款记录！"), 0);
    return;
  }
  accept();
}

// ---- TFrmZYSF_YTYHK ----------------------------------------------------------

TFrmZYSF_YTYHK::TFrmZYSF_YTYHK(QWidget* parent) : QDialog(parent) {
  setObjectName("TFrmZYSF_YTYHK");
  setWindowTitle(QStringLiteral("应退还支付方式选择"));
  edYHKZE0 = Edit(this, "edYHKZE0", true);
  edYTKZE0 = Edit(this, "edYTKZE0", true);
  edhjje00 = Edit(this, "edhjje00", true);
  edSJYHK = Edit(this, "edSJYHK");
  edSJXJJE = Edit(this, "edSJXJJE");
  edJYLSH0 = Edit(this, "edJYLSH0", true);
  edYHKMC = Edit(this, "edYHKMC");
  auto* top = new QFormLayout;
  top->addRow(QStringLiteral("Pos交款总额"), edYHKZE0);
  top->addRow(QStringLiteral("应退还总金额"), edYTKZE0);
  top->addRow(QStringLiteral("本次费用总额"), edhjje00);
  top->addRow(QStringLiteral("实际应退Pos"), edSJYHK);
  top->addRow(QStringLiteral("实际应退现金"), edSJXJJE);
  top->addRow(QStringLiteral("交易流水号"), edJYLSH0);
  top->addRow(QStringLiteral("银行卡名称"), edYHKMC);
  // The transfer edits sit in their own box so that LoadRefundSources can show or hide them
  // together.
  Pnl_ZZJE = new QGroupBox(this);
  Pnl_ZZJE->setObjectName("Pnl_ZZJE");
  auto* transfer = new QFormLayout(Pnl_ZZJE);
  ed_ZZJE00 = Edit(Pnl_ZZJE, "ed_ZZJE00");
  ed_ZZYHMC = Edit(Pnl_ZZJE, "ed_ZZYHMC");
  ed_ZZJYH = Edit(Pnl_ZZJE, "ed_ZZJYH");
  transfer->addRow(QStringLiteral("退转账金额"), ed_ZZJE00);
  transfer->addRow(QStringLiteral("转账银行"), ed_ZZYHMC);
  transfer->addRow(QStringLiteral("转账交易号"), ed_ZZJYH);
  CBPOSJHSJ = new QCheckBox(QStringLiteral("发送POS机刷卡退款"), this);
  CBPOSJHSJ->setObjectName("CBPOSJHSJ");
  gridCards = Grid(this, "gridCards", {QStringLiteral("交款日期"), QStringLiteral("方式"), QStringLiteral("金额"),
                                       QStringLiteral("参考号")});
  gridPayments = Grid(this, "gridPayments", {QStringLiteral("交款日期"), QStringLiteral("方式"), QStringLiteral("金额"),
                                             QStringLiteral("参考号")});
  BtnConfirm = Button(this, QStringLiteral("确定(&Q)"), "BtnConfirm");
  BtnCancel = Button(this, QStringLiteral("取消(&X)"), "BtnCancel");
  bt_pos_qd = Button(this, QStringLiteral("POS签到"), "bt_pos_qd");
  bt_pos_js = Button(this, QStringLiteral("POS结算"), "bt_pos_js");
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(Pnl_ZZJE);
  all->addWidget(CBPOSJHSJ);
  all->addWidget(new QLabel(QStringLiteral("本次允许退款Pos交款信息"), this));
  all->addWidget(gridCards);
  all->addWidget(new QLabel(QStringLiteral("全部交款信息"), this));
  all->addWidget(gridPayments);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(bt_pos_qd);
  buttons->addWidget(bt_pos_js);
  buttons->addStretch();
  buttons->addWidget(BtnConfirm);
  buttons->addWidget(BtnCancel);
  all->addLayout(buttons);
  connect(BtnConfirm, &QPushButton::clicked, this, &TFrmZYSF_YTYHK::BtnConfirmClick);
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // textEdited fires for the user's typing but not for setText. Recount can therefore write the
  // other amount without being called again by its own change; textChanged would make the two
  // edits trigger each other.
  for (QLineEdit* e : {edSJYHK, edSJXJJE, ed_ZZJE00}) {
    e->installEventFilter(this);
    connect(e, &QLineEdit::textEdited, this, [this, e] { Recount(e); });
  }
  // Sign-in and day-end of the terminal belong to the card desk's terminal
  // window; the split itself sends nothing.
  bt_pos_qd->hide();
  bt_pos_js->hide();
}

Database& TFrmZYSF_YTYHK::database() { return db_ ? *db_ : HisDb(); }

void TFrmZYSF_YTYHK::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  edSJYHK->setFocus();
}

// Lets through digits, the point, the listed control keys and keys that produce no text; anything
// else, such as a minus sign or a letter, is swallowed. Each key is judged alone, so "1..2" can
// still be typed, and AmountOf then counts it as 0.
bool TFrmZYSF_YTYHK::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == edSJYHK || watched == edSJXJJE || watched == ed_ZZJE00) && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString t = key->text();
    const bool control = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
                         key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_Delete ||
                         key->key() == Qt::Key_Tab;
    if (!control && !t.isEmpty() && !(t.size() == 1 && (t[0].isDigit() || t[0] == '.'))) return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Keeps the three amounts adding up to the total. Typing cash recalculates the card amount; typing
// card or transfer recalculates cash. With a total of 100.00, a card amount of 60 and a transfer
// of 10, cash becomes 30.00. An amount above the total makes the other one negative, and nothing
// is refused until the cashier confirms.
void TFrmZYSF_YTYHK::Recount(QLineEdit* changed) {
  const Money bank = AmountOf(edSJYHK), cash = AmountOf(edSJXJJE), transfer = AmountOf(ed_ZZJE00);
  if (changed == edSJXJJE)
    edSJYHK->setText((total_ - cash - transfer).toString(2));
  else
    edSJXJJE->setText((total_ - bank - transfer).toString(2));
}

// Works from the totals, dates, settlement, deposits and parameters already set, so the setters
// have to run before it.
void TFrmZYSF_YTYHK::LoadRefundSources(qint64 patient) {
  patient_ = patient;
  // Clears what an earlier load or confirmation left, so an old choice or batch cannot pass for
  // the new one.
  result_ = RefundChoice{};
  batch_ = 0;
  edYHKZE0->setText(cardTotal_.toString(2));
  edYTKZE0->setText(total_.toString(2));
  edhjje00->setText(charges_.toString(2));
  // The starting proposal is everything in cash; terminal mode replaces it further down.
  edSJXJJE->setText(edYTKZE0->text());
  edSJYHK->setText(QStringLiteral("0.00"));
  Database& db = database();
  FillPayments(gridCards,
               CardPaymentsOfSettlement(db, patient, settlement_, from_, to_, params_.terminalMode(), deposits_));
  FillPayments(gridPayments, PaymentsOfSettlement(db, patient, settlement_, cashDocument_, deposits_));
  const bool terminal = params_.terminalMode();
  BtnConfirm->setText(terminal ? QStringLiteral("POS退款(&Q)") : QStringLiteral("确定(&Q)"));
  CBPOSJHSJ->setVisible(terminal);
  // Set in both modes, even while the box is hidden: BtnConfirmClick looks at the tick and not at
  // the mode, so an unticked box is what skips the batch of card payments.
  CBPOSJHSJ->setChecked(terminal);
  if (CBPOSJHSJ->isChecked()) {
    // As much as possible is proposed for the card, up to what the cards can take back. A total of
    // 300.00 with 200.00 on cards gives 200.00 card and 100.00 cash; a total of 150.00 goes to the
    // card entirely.
    if (total_ >= cardTotal_) {
      edSJYHK->setText(cardTotal_.toString(2));
      edSJXJJE->setText((total_ - cardTotal_).toString(2));
    } else {
      edSJYHK->setText(total_.toString(2));
      edSJXJJE->setText(QStringLiteral("0.00"));
    }
  }
  Pnl_ZZJE->setVisible(params_.transferPanel());
  resize(width(), params_.transferPanel() ? 428 : 380);
  // Being set by code, this does not start Recount, so the split proposed above stays as it is.
  ed_ZZJE00->setText(QStringLiteral("0"));
}

// Reads the edits afresh instead of taking BtnConfirmClick's amounts, because the choice of card
// payments may have rewritten card and cash since those were read.
void TFrmZYSF_YTYHK::StoreResults() {
  result_.card = AmountOf(edSJYHK);
  result_.cash = AmountOf(edSJXJJE);
  result_.transfer = AmountOf(ed_ZZJE00);
  result_.posSerial = edJYLSH0->text().trimmed();
  result_.cardBankName = edYHKMC->text().trimmed();
  result_.transferBank = ed_ZZYHMC->text().trimmed();
  result_.transferSerial = ed_ZZJYH->text().trimmed();
  result_.batch = batch_;
}

// Each failed check returns with the dialog still open and the typed amounts in place. The amounts
// are read once at the top, and the checks and the batch work with those values.
void TFrmZYSF_YTYHK::BtnConfirmClick() {
  const Money bank = AmountOf(edSJYHK), cash = AmountOf(edSJXJJE), transfer = AmountOf(ed_ZZJE00);
  const QString refusal = CheckRefundSplit(params_, total_, cardTotal_, bank, cash, transfer);
  if (!refusal.isEmpty()) return ShowMessageBox(refusal, 0);
  // The transfer amount is mentioned in the question only when the transfer way is "M".
  const bool withTransfer = params_.transferWay == QLatin1String("M");
  const QString question =
      withTransfer ? QStringLiteral("你输入的实际应退Pos金额为:") + edSJYHK->text().trimmed() + QStringLiteral("元,退转账金额为:") +
                         ed_ZZJE00->text().trimmed() + QStringLiteral("元") + QStringLiteral("[是][否]继续!")
                   : QStringLiteral("你输入的实际应退Pos金额为:") + edSJYHK->text().trimmed() + QStringLiteral("元,[是][否]继续!");
  if (!AskYesNo(question, withTransfer ? QStringLiteral("银行卡或转账退款提示") : QStringLiteral("银行卡退款提示"))) {
    edSJYHK->setFocus();
    return;
  }
  // The value "0", also the default, means no auditor is asked for. Any other value is the list of
  // permitted auditors, and it matters only when part of the refund goes to a card.
  const QString auditors = StoreParam("ZY_YHKTHSHY", "0").trimmed();
  if (bank > Money() && auditors != QLatin1String("0")) {
    TfrmMZSF_MMHD audit(this);
    audit.setDatabase(db_);
    audit.SetAllowedList(auditors);
    EndReads(database());
    // Leaving the password dialog without success yields employee 0, which is then put to
    // AuditorListed like any other number.
    const int employee = audit.exec() == QDialog::Accepted ? audit.Employee() : 0;
    if (!AuditorListed(auditors, employee))
      return ShowMessageBox(QStringLiteral("银行卡退还审核员密码错误，无法以银行卡退款！"), 0);
  }
  // Compared to the cent, as the amounts are typed.
  if (!(total_ - (cash + bank + transfer)).rounded(2).isZero())
    return ShowMessageBox(QStringLiteral("应退还总金额<>实际应退还银行卡+实际应退还现金！"), 0);
  if (CBPOSJHSJ->isChecked()) {
    Database& db = database();
    // Asked with no work open, the scratch list is committed at once so that
    // no lock waits on the cashier's choice; inside a settlement's work it
    // goes with that work.
    const bool ownWork = !db.holdsWrites();
    batch_ = FillRefundBatch(db, stay_, settlement_, from_, to_, bank, deposits_);
    if (ownWork) db.commit();
    // Without a batch nothing can be returned to a card, so that share moves to cash: a total of
    // 100.00 with a transfer of 10 gives 90.00 cash. The cashier is not asked again.
    if (batch_ <= 0) {
      edSJYHK->setText(QStringLiteral("0"));
      edSJXJJE->setText((total_ - transfer).toString(2));
    } else {
      TFrmZYSF_YTYHK_POS pick(this);
      pick.setDatabase(db_);
      pick.setCommitChoice(ownWork);
      // The database has to be set before this call, which reads the batch's rows at once.
      pick.SetYTKPOS_ID0000(batch_);
      if (ownWork) EndReads(db);
      // Cancelling the picker does not cancel the refund. The card share falls to 0, cash takes it
      // over, and batch 0 tells the caller that no card payments were chosen.
      if (pick.exec() != QDialog::Accepted) {
        batch_ = 0;
        edSJYHK->setText(QStringLiteral("0"));
        edSJXJJE->setText((total_ - transfer).toString(2));
      } else {
        // What the chosen payments return goes to the cards once the
        // settlement stands; the rest is cash.
        const Money chosen = ChosenRefundTotal(db, batch_);
        // The chosen payments decide the card amount, not the figure typed earlier. If 80 was
        // typed on a total of 100.00 without a transfer and the chosen rows return 50.00, card and
        // cash both become 50.00.
        edSJYHK->setText(chosen.toString(2));
        edSJXJJE->setText((total_ - chosen - transfer).toString(2));
      }
    }
  }
  // Comes after the batch work so that the final amounts and batch number are the ones stored.
  StoreResults();
  result_.chosen = true;
  accept();
}

// The way in for callers: returns the cashier's split, or everything in cash when the dialog does
// not open or is not confirmed.
RefundChoice ChooseJSRefundWays(QWidget* parent, Database& db, const RefundSplitParams& params,
                              const RefundWaysRequest& request) {
  RefundChoice none;
  // A refund of zero or less leaves nothing to hand out, so the fallback's cash is 0 and never
  // negative.
  none.cash = request.refund > Money() ? request.refund : Money();
  const QDate today = QDate::fromString(request.today, QStringLiteral("yyyyMMdd"));
  // The card payments looked at run from this day to today: with 7 days back and today the 10th,
  // the range starts on the 3rd.
  const QString from = today.addDays(-CardRefundDaysBack(params.cardRefund)).toString(QStringLiteral("yyyyMMdd"));
  const Money cardRefundable = CardRefundable(db, request.stay, request.patient, request.settlement, request.deposits);
  if (!RefundSplitOpens(params, request.mode, request.refund, cardRefundable)) return none;
  TFrmZYSF_YTYHK dialog(parent);
  dialog.setDatabase(&db);
  dialog.setParams(params);
  dialog.SetPOSStartDate(from);
  dialog.SetPOSEndDate(request.today);
  dialog.SetYTKZE0(request.refund);
  dialog.SetYHKZE0(cardRefundable);
  dialog.SetHJJE00(request.charges);
  dialog.SetJZDH00(request.settlement);
  dialog.SetXJDJH0(request.cashDocument);
  dialog.SetZYID00(request.stay);
  dialog.SetJFDJHS(request.deposits);
  // Has to follow all the setters above, as it fills the edits and both grids from what they
  // stored.
  dialog.LoadRefundSources(request.patient);
  EndReads(db);
  if (dialog.exec() != QDialog::Accepted) {
    // Nothing chosen: everything in cash; the dialog's texts still go along.
    RefundChoice texts = dialog.Result();
    none.posSerial = texts.posSerial;
    none.cardBankName = texts.cardBankName;
    none.transferBank = texts.transferBank;
    none.transferSerial = texts.transferSerial;
    return none;
  }
  return dialog.Result();
}

}  // namespace his::settlement
