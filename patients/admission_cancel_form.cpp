/*
 * Runs the window in which a cashier finds a registered admission and cancels it. A search by
 * number, card or ward fills the record list; a change of its rows or its current row goes through
 * srcGetCYBRXXDataChange, which enables the cancel button and loads that patient's accounts.
 * CancelAdmission then works on the current row: checks first, then the cashier's answer, then the
 * service call, and last the refund receipt. The connection, card reader, insurer and receipt
 * printer can each be replaced from outside; otherwise the session's own are used. The last
 * outcome is kept for callers.
 */
#include "patients/admission_cancel_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "insurance/devices/card_reading_service.h"
#include "patients/admission_peers.h"
#include "patients/desk_widgets.h"
#include "printing/deposit_receipt.h"

namespace his::patients {

namespace {

// Caption and field name of each visible column. The code also reads fields that are not listed
// here, such as BRID00 and ZYID00, so the search has to deliver them as well.
const QList<RecordListColumn> kColumns = {
    {"住院号", "ZYH000"},   {"病案号", "MRN000"},   {"姓名", "XM0000"},     {"性别", "XB0000"},  {"入院日期", "RYRQ00"},
    {"入院时间", "RYSJ00"}, {"入院科室", "DQKSMC"}, {"入院病区", "DQBQMC"}, {"床位号", "RYCWH0"},
};


}  // namespace

TfrmZYSF_RYDJ00_Cancel::TfrmZYSF_RYDJ00_Cancel(QWidget* parent) : TfrmOperateModel(parent) {
  setObjectName(QStringLiteral("frmZYSF_RYDJ00_Cancel"));
  setWindowTitle(QStringLiteral("取消入院登记"));
  auto* root = new QVBoxLayout(this);

  auto* search = new QGroupBox(QStringLiteral("查询已入院但未被病区接收的病人"), this);
  auto* grid = new QGridLayout(search);
  edZYH000 = NamedEdit(search, "edZYH000");
  edICKH00 = NamedEdit(search, "edICKH00", true);
  edICKH00->setEchoMode(QLineEdit::Password);
  SpeedButton1 = NamedButton(search, "SpeedButton1", "读卡(&R)");
  edBQMC00 = new QComboBox(search);
  edBQMC00->setObjectName(QStringLiteral("edBQMC00"));
  edBQMC00->setMaxVisibleItems(15);
  BtnRefresh = NamedButton(search, "BtnRefresh", "刷新(&S)");
  grid->addWidget(new QLabel(QStringLiteral("住院号"), search), 0, 0);
  grid->addWidget(edZYH000, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("就诊卡号"), search), 0, 2);
  grid->addWidget(edICKH00, 0, 3);
  grid->addWidget(SpeedButton1, 0, 4);
  grid->addWidget(new QLabel(QStringLiteral("病区名称"), search), 1, 0);
  grid->addWidget(edBQMC00, 1, 1);
  grid->addWidget(BtnRefresh, 1, 4);
  root->addWidget(search);

  root->addWidget(new QLabel(QStringLiteral("出院病人列表："), this));
  model_ = new RecordListModel(kColumns, this);
  DBGrid1 = NewRecordGrid(this, "DBGrid1", model_);
  root->addWidget(DBGrid1, 1);

  auto* account = new QGroupBox(QStringLiteral("病人账户信息"), this);
  auto* row = new QHBoxLayout(account);
  edZHMC00 = new QComboBox(account);
  edZHMC00->setObjectName(QStringLiteral("edZHMC00"));
  edXJYE00 = NamedEdit(account, "edXJYE00", true);
  edZZYE00 = NamedEdit(account, "edZZYE00", true);
  edZYE000 = NamedEdit(account, "edZYE000", true);
  row->addWidget(new QLabel(QStringLiteral("账户名称"), account));
  row->addWidget(edZHMC00);
  row->addWidget(new QLabel(QStringLiteral("现金余额"), account));
  row->addWidget(edXJYE00);
  row->addWidget(new QLabel(QStringLiteral("转账余额"), account));
  row->addWidget(edZZYE00);
  row->addWidget(new QLabel(QStringLiteral("总余额"), account));
  row->addWidget(edZYE000);
  root->addWidget(account);

  auto* buttons = new QHBoxLayout;
  btnOK = NamedButton(this, "btnOK", "取消入院登记(&Q)");
  BtnExit = NamedButton(this, "BtnExit", "退出(&X)");
  // Stays disabled until a search has delivered at least one row.
  btnOK->setEnabled(false);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(BtnExit);
  root->addLayout(buttons);
  ResetAccount();

  connect(BtnRefresh, &QPushButton::clicked, this, &TfrmZYSF_RYDJ00_Cancel::BtnRefreshClick);
  connect(SpeedButton1, &QPushButton::clicked, this, &TfrmZYSF_RYDJ00_Cancel::SpeedButton1Click);
  connect(btnOK, &QPushButton::clicked, this, &TfrmZYSF_RYDJ00_Cancel::btnOKClick);
  connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
  // A reset of the records and a move of the current row end in the same handler, so the button
  // and the balances follow the list either way.
  connect(model_, &QAbstractItemModel::modelReset, this, &TfrmZYSF_RYDJ00_Cancel::srcGetCYBRXXDataChange);
  connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TfrmZYSF_RYDJ00_Cancel::srcGetCYBRXXDataChange);
  connect(edZHMC00, &QComboBox::currentTextChanged, this, &TfrmZYSF_RYDJ00_Cancel::edZHMC00Change);
  // Only these four inputs are watched for Enter; the buttons and the grid keep their usual keys.
  for (QWidget* w : std::initializer_list<QWidget*>{edZYH000, edICKH00, edBQMC00, edZHMC00}) w->installEventFilter(this);
}

Database& TfrmZYSF_RYDJ00_Cancel::database() const { return db_ ? *db_ : HisDb(); }

// The set-up runs at the first show only, so hiding and showing the window again keeps the search
// inputs and the list.
void TfrmZYSF_RYDJ00_Cancel::showEvent(QShowEvent* event) {
  TfrmOperateModel::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  SetupCardNoEdit(SpeedButton1, edICKH00);
  edBQMC00->clear();
  // Added before the wards are read, so if that read fails the list still has this entry and
  // searching without a ward remains possible.
  edBQMC00->addItem(kAllWards);
  try {
    edBQMC00->addItems(WardNames(database()));
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病区失败!"), e.text());
  }
  edBQMC00->setCurrentIndex(0);
  edZYH000->setFocus();
}

// The card edit's own key handling comes first and may consume the key. Enter in a filled number
// edit searches; in the watched controls it then moves the focus on and is swallowed. Other keys
// reach the control unchanged.
bool TfrmZYSF_RYDJ00_Cancel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return TfrmOperateModel::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (watched == edICKH00 && CardBoxKey(edICKH00, key)) return true;
  if (!IsEnterKey(key)) return false;
  if (watched == edZYH000 && !edZYH000->text().trimmed().isEmpty()) SearchPatients();
  MoveFocusInForm(this, false);
  return true;
}

void TfrmZYSF_RYDJ00_Cancel::BtnRefreshClick() { SearchPatients(); }

// The edit takes whatever was read, so an empty read clears the old card number, but it starts no
// search and leaves the list alone.
void TfrmZYSF_RYDJ00_Cancel::SpeedButton1Click() {
  const QString card = cardReader_ ? cardReader_() : insurance::ReadPatientCard(QStringLiteral("1"));
  edICKH00->setText(card.trimmed());
  if (!card.trimmed().isEmpty()) SearchPatients();
}

void TfrmZYSF_RYDJ00_Cancel::SearchPatients() {
  const AdmissionSearch s{edZYH000->text(), edICKH00->text(), edBQMC00->currentText()};
  PickRows rows;
  try {
    // The namespace is spelled out because the plain name would find this member function instead
    // of the service's. If the query fails, the earlier list stays on screen.
    rows = patients::SearchPatients(database(), s);
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("查询入院病人信息失败!"), e.text());
    return;
  }
  model_->setRecords(std::move(rows));
  if (model_->rowCount() == 0) {
    ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("没有查找到符合条件的入院病人信息！"), BoxInfo);
    ResetAccount();
    edBQMC00->setFocus();
    return;
  }
  DBGrid1->selectRow(0);
  // Called directly as well, because selecting a row that is already current emits no signal and
  // the balances would then not be refreshed.
  srcGetCYBRXXDataChange();
}

void TfrmZYSF_RYDJ00_Cancel::SelectRow(int row) {
  DBGrid1->selectRow(row);
  srcGetCYBRXXDataChange();
}

// Gives an index into the model's records, not the row on screen; sourceRow translates between the
// two. With rows but no current index it falls back to record 0, and with an empty list it returns
// -1.
int TfrmZYSF_RYDJ00_Cancel::currentRow() const {
  const QModelIndex i = DBGrid1->currentIndex();
  return i.isValid() ? model_->sourceRow(i.row()) : (model_->rowCount() > 0 ? 0 : -1);
}

// Without a row the result is an invalid QVariant, which reads as 0 or as empty text, so callers
// that act on an id check currentRow first.
QVariant TfrmZYSF_RYDJ00_Cancel::Value(const char* column) const {
  const int row = currentRow();
  return row < 0 ? QVariant() : model_->records().value(row, QString::fromLatin1(column));
}

void TfrmZYSF_RYDJ00_Cancel::srcGetCYBRXXDataChange() {
  btnOK->setEnabled(model_->rowCount() > 0);
  LoadAccount();
}

// Signals are blocked because clearing the combo box would otherwise call edZHMC00Change in the
// middle of the reset.
void TfrmZYSF_RYDJ00_Cancel::ResetAccount() {
  const QSignalBlocker block(edZHMC00);
  accounts_.clear();
  edZHMC00->clear();
  for (QLineEdit* e : {edXJYE00, edZZYE00, edZYE000}) e->setText(QStringLiteral("0"));
}

// Resets first, so with no current row, a failed read or a patient without accounts the balances
// show 0 and never those of the patient before.
void TfrmZYSF_RYDJ00_Cancel::LoadAccount() {
  ResetAccount();
  if (currentRow() < 0) return;
  try {
    accounts_ = LoadAccounts(database(), Value("BRID00").toLongLong());
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("读取病人账户信息失败!"), e.text());
    return;
  }
  // Adding the first item to an empty combo box already changes its text; blocking that signal
  // leaves one single update, the explicit call at the end.
  const QSignalBlocker block(edZHMC00);
  for (const AccountBalance& a : accounts_) edZHMC00->addItem(a.name);
  if (accounts_.isEmpty()) return;
  edZHMC00->setCurrentIndex(0);
  edZHMC00Change();
}

// Accounts are matched by name, and the first match wins. If none matches, the shown balances stay
// as they are.
void TfrmZYSF_RYDJ00_Cancel::edZHMC00Change() {
  for (const AccountBalance& a : accounts_) {
    if (a.name != edZHMC00->currentText()) continue;
    edXJYE00->setText(a.cash.toString(2));
    edZZYE00->setText(a.transfer.toString(2));
    edZYE000->setText(a.total.toString(2));
    return;
  }
}

// A refused, declined or failed cancel keeps the window open, so the cashier can try again or
// choose another patient.
void TfrmZYSF_RYDJ00_Cancel::btnOKClick() {
  if (CancelAdmission()) close();
}

bool TfrmZYSF_RYDJ00_Cancel::CancelAdmission() {
  // Cleared at the start, so LastOutcome cannot report an earlier attempt when this one stops at a
  // check.
  last_ = AdmissionCancelOutcome();
  if (currentRow() < 0) return false;
  // Read again so that the confirmation quotes the balances as they are now, not as they were at
  // the search. This also puts the account choice back to the first account.
  LoadAccount();
  Database& db = database();
  // Both ids are taken from the row once, before any dialog opens, and the checks and the cancel
  // then use the same pair.
  const qint64 patient = Value("BRID00").toLongLong();
  const qint64 stay = Value("ZYID00").toLongLong();
  AdmissionCancel run;
  run.patientId = patient;
  run.stayId = stay;
  run.cashier = Operator{Session().OperatorId, Session().OperatorName, 0};
  try {
    // The 24 hours are counted on the server's clock, which every desk shares.
    if (StoreParam(QStringLiteral("ZY_SFYXQXRYDJ"), QStringLiteral("Y")).trimmed() == QLatin1String("N") &&
        !WithinCancelHours(Value("RYRQ00").toString(), Value("RYSJ00").toString(), db.serverNow())) {
      ShowCaptionedBox(QStringLiteral("提示"), QStringLiteral("该住院病人已经入院时间超过24小时，不能取消入院"), BoxInfo);
      return false;
    }
    // There are three ways on: a refusal ends here with its text, a question is put to the
    // cashier, and otherwise a plain confirmation showing the cash and transfer amounts is asked
    // for.
    const CancelCheck check = CheckCancelAdmission(db, patient, stay);
    if (check.kind == CancelCheck::Refused) {
      ShowCaptionedBox(QStringLiteral("取消病人入院登记"), check.text, BoxError);
      return false;
    }
    // The answer to this question only sets cardInCash to "Y" or "N": answering no does not stop
    // the cancel. Only the plain confirmation in the other branch can be declined.
    if (check.kind == CancelCheck::Question) {
      run.cardInCash = AskYesNo(check.text, QStringLiteral("取消病人入院登记")) ? QStringLiteral("Y") : QStringLiteral("N");
    } else if (!AskYesNo(QStringLiteral("确定取消病人入院登记吗?若确定,请收回病人手中的预交金单据!\n\n预交现金总额:") +
                             edXJYE00->text() + QStringLiteral("元、预交转账总额:") + edZZYE00->text() +
                             QStringLiteral("元\n"),
                         QStringLiteral("取消入院"))) {
      return false;
    }
  } catch (const DbError& e) {
    ShowDbError(QStringLiteral("操作失败"), QStringLiteral("取消入院登记检查失败!"), e.text());
    return false;
  }

  {
    // Lives exactly as long as this block, so it and the insurer are gone before any result dialog
    // waits for the cashier.
    RailwayFolderForOneExchange folder(db, patient);
    // The shared pointer is held in a local because the service gets only a raw pointer; it keeps
    // the insurer alive until the call returns, even though the peers object it may come from is a
    // temporary.
    std::shared_ptr<InsuranceRegistrar> insurer =
        insurer_ ? insurer_(db) : MakeAdmissionPeers(db).ownedInsurance;
    last_ = patients::CancelAdmission(db, run, insurer.get());
  }
  // The caption picks the form of the report: "操作失败" opens the dialog that also carries the
  // detail, and another caption gets a simple box. With such a caption and an empty message, the
  // method returns without saying anything.
  if (!last_.ok) {
    if (last_.caption == QStringLiteral("操作失败"))
      ShowMessageDialog(last_.caption, last_.message, last_.detail);
    else if (!last_.message.isEmpty())
      ShowCaptionedBox(last_.caption, last_.message, BoxInfo);
    return false;
  }
  // A receipt needs both a refund document and an amount other than zero; without them the cancel
  // ends here without asking for paper.
  if (last_.refundDoc != 0 && !last_.refunded.isZero()) {
    ShowCaptionedBox(QStringLiteral("系统提示"), QStringLiteral("请换入预交金退款单!"), BoxInfo);
    // Name and record number come from the row still shown in the list, while amount, number and
    // serial come from the outcome, so the receipt shows what was really refunded.
    printing::DepositReceiptTexts t;
    t.payMethod = last_.refundWay;
    t.patientName = Value("XM0000").toString().trimmed();
    t.recordNo = Value("MRN000").toString().trimmed();
    t.amount = last_.refunded.toString(2);
    t.documentNo = QString::number(last_.refundDoc);
    t.receiptNo = last_.refundSerial;
    // By now the cancel has gone through, so a failed print is only reported with the advice to
    // print again, and the method still returns true.
    try {
      if (printReceipt_)
        printReceipt_(db, t);
      else
        printing::PrintYJJRefundReceipt(db, t);
    } catch (const DbError& e) {
      ShowDbError(QStringLiteral("操作失败"), QStringLiteral("打印预交金退款单失败，请补打预交金票据！"), e.text());
    }
  }
  return true;
}

}  // namespace his::patients
