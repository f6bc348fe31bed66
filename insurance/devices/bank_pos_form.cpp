/*
 * Collects the figures a bank-terminal transaction needs and lets the dialog close with OK only
 * when they pass two checks. The type given to SetTransType decides which edits show, which are
 * required and how they map to the four outputs. Enter walks through the shown edits and ends in
 * btokClick, which validates them, fills the outputs and then asks the ledger through
 * CheckTransaction. For types that refer to an earlier transaction, an installed picker can fill
 * the edits from a ledger row.
 */
#include "insurance/devices/bank_pos_form.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/messages/messages.h"
#include "core/session/data_module.h"
#include "insurance/devices/bank_pos_record.h"
#include "insurance/devices/bank_pos_service.h"

namespace his::insurance {

namespace {
// Shared by all dialogs of the program; while it is empty, btnJYXXClick does nothing.
POSRowPicker g_picker;

// Compares column names without regard to case, so "JYJE00" also finds "jyje00"; a missing column
// gives an empty text.
QString rowText(const QVariantMap& row, const char* name) {
  for (auto it = row.begin(); it != row.end(); ++it)
    if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return it.value().toString().trimmed();
  return {};
}
}  // namespace

void SetPOSRowPicker(POSRowPicker picker) { g_picker = std::move(picker); }

TFrmMZSF_POS::TFrmMZSF_POS(QWidget* parent) : QDialog(parent) {
  setObjectName("FrmMZSF_POS");
  setWindowTitle("POS刷卡金额");
  auto* grid = new QGridLayout(this);
  // Label and edit are taken by reference so that the members themselves are set. A maxLength of 0
  // keeps the edit's default limit. Each edit gets the event filter, which is what makes Enter
  // move on.
  auto row = [&](QLabel*& label, QLineEdit*& edit, const QString& caption, int maxLength, int r) {
    label = new QLabel(caption, this);
    edit = new QLineEdit(this);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    edit->installEventFilter(this);
    grid->addWidget(label, r, 0);
    grid->addWidget(edit, r, 1);
  };
  row(lbAmount, edAmount, "交易金额", 0, 0);
  row(lbMIS, edMIS, "MIS流水号", 6, 1);
  row(lbTrace, edTrace, "交易流水号", 6, 2);
  row(lbDate, edDate, "原交易日期", 4, 3);
  row(lbReference, edReference, "系统参考号", 12, 4);
  btnJYXX = new QPushButton("交易信息", this);
  btok = new QPushButton("确定", this);
  btcancel = new QPushButton("取消", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnJYXX);
  buttons->addStretch();
  buttons->addWidget(btok);
  buttons->addWidget(btcancel);
  grid->addLayout(buttons, 5, 0, 1, 2);
  // Buttons in a QDialog are auto-default, so Enter could press one of them; eventFilter decides
  // what Enter does in the edits instead.
  btok->setAutoDefault(false);
  btcancel->setAutoDefault(false);
  btnJYXX->setAutoDefault(false);
  connect(btok, &QPushButton::clicked, this, [this] { btokClick(); });
  connect(btcancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnJYXX, &QPushButton::clicked, this, [this] { btnJYXXClick(); });
  // Must come last, because it touches every label and edit and the picker button.
  SetTransType("00");
}

void TFrmMZSF_POS::SetDefaultAmount(const QString& amount) {
  // An empty default becomes "0", which btokClick refuses until a real amount is typed. A reprint
  // has no amount, so there the value is only remembered.
  defaultAmount_ = amount.trimmed().isEmpty() ? QStringLiteral("0") : amount.trimmed();
  if (type_ != "04") edAmount->setText(defaultAmount_);
}

void TFrmMZSF_POS::SetTransType(const QString& type) {
  type_ = type;
  struct Layout {
    const char* caption;
    const char* amountLabel;
    bool amount, mis, trace, date, reference;
    int height;
  };
  // The sale layout is the base and also serves an unknown type. The flags follow the grid order:
  // a refund shows amount, MIS number, date and reference, but not the trace number.
  Layout l{"请输入交款刷卡交易金额", "交易金额", true, false, false, false, false, 150};
  if (type == "01") l = {"请输入撤销交易金额", "撤销金额", true, true, true, false, false, 240};
  if (type == "02") l = {"请输入退款交易金额", "退款金额", true, true, false, true, true, 280};
  if (type == "04") l = {"重打印pos交易单据", "交易金额", false, true, true, false, false, 200};
  setWindowTitle(QString::fromUtf8(l.caption));
  lbAmount->setText(QString::fromUtf8(l.amountLabel));
  lbAmount->setVisible(l.amount);
  edAmount->setVisible(l.amount);
  edAmount->setMinimumWidth(type == "02" ? 160 : 100);
  lbMIS->setVisible(l.mis);
  edMIS->setVisible(l.mis);
  lbTrace->setVisible(l.trace);
  edTrace->setVisible(l.trace);
  lbDate->setVisible(l.date);
  edDate->setVisible(l.date);
  lbReference->setVisible(l.reference);
  edReference->setVisible(l.reference);
  btnJYXX->setEnabled(type != "00");
  const QString red = type == "00" ? QString() : QStringLiteral("color: red;");
  for (QLabel* lb : {lbAmount, lbMIS, lbTrace, lbDate, lbReference}) lb->setStyleSheet(red);
  // Only one edit is reset on a type change; the others keep their text.
  if (type == "04") edMIS->clear(); else edAmount->setText(defaultAmount_);
  setFixedHeight(l.height);
}

QList<QLineEdit*> TFrmMZSF_POS::shownEdits() const {
  QList<QLineEdit*> out;
  // isHidden reflects only what SetTransType set, whereas isVisible would be false for every edit
  // as long as the dialog itself is not on screen. The list order is the Enter order.
  for (QLineEdit* e : {edAmount, edMIS, edTrace, edDate, edReference})
    if (!e->isHidden()) out << e;
  return out;
}

bool TFrmMZSF_POS::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    const QList<QLineEdit*> edits = shownEdits();
    const int at = edits.indexOf(edit);
    // For a void, Enter goes from amount to MIS number to trace number, and on the trace number it
    // acts as OK.
    if (at >= 0 && at + 1 < edits.size())
      edits[at + 1]->setFocus();
    else
      btokClick();
    return true;
  }
  // Only the amount is checked key by key; the other edits take any text up to their length limit.
  if (edit != edAmount) return QDialog::eventFilter(watched, event);
  const QString t = key->text();
  // Returning false hands the key on to the edit, while true swallows it.
  if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Left ||
      key->key() == Qt::Key_Right || key->key() == Qt::Key_Home || key->key() == Qt::Key_End || key->key() == Qt::Key_Tab)
    return false;
  if (t.size() != 1) return true;
  const QString text = edAmount->text();
  const int point = text.indexOf('.');
  if (t == ".") return point >= 0;
  if (!t[0].isDigit()) return true;
  // No third digit after the point; typing before the point stays possible.
  const int cursor = edAmount->hasSelectedText() ? edAmount->selectionStart() : edAmount->cursorPosition();
  // In "12.34" with the cursor at the end, two digits already follow the point, so another is
  // swallowed; with the cursor after the 1 a digit still goes in. A selection is let through
  // because the digit replaces it.
  if (point >= 0 && cursor > point && text.size() - point - 1 >= 2 && !edAmount->hasSelectedText()) return true;
  return false;
}

bool TFrmMZSF_POS::refuse(QLineEdit* edit, const QString& text, const QString& caption) {
  ShowCaptionedBox(caption, text, BoxWarning);
  edit->setFocus();
  return false;
}

void TFrmMZSF_POS::btokClick() {
  // Text that is not a number converts to 0, so an empty amount is caught by the same test as a
  // zero one.
  const double amount = edAmount->text().trimmed().toDouble();
  if (type_ == "00") {
    if (amount <= 0) return (void)refuse(edAmount, "交易金额输入错误,请重新输入！", "刷卡交款交易");
  } else if (type_ == "01") {
    const QString c = "刷卡撤销交易";
    if (amount <= 0) return (void)refuse(edAmount, "撤销金额输入错误,请重新输入！", c);
    if (edMIS->text().trimmed().isEmpty()) return (void)refuse(edMIS, "MIS流水号不能为空值,请重新输入！", c);
    if (edTrace->text().trimmed().isEmpty()) return (void)refuse(edTrace, "原交易流水号不能为空值,请重新输入！", c);
  } else if (type_ == "02") {
    const QString c = "刷卡退款交易";
    if (amount <= 0) return (void)refuse(edAmount, "交易金额输入错误,请重新输入！", c);
    if (edMIS->text().trimmed().isEmpty()) return (void)refuse(edMIS, "MIS流水号不能为空值,请重新输入！", c);
    if (edDate->text().trimmed().isEmpty()) return (void)refuse(edDate, "原交易日期不能为空值,请重新输入！", c);
    if (edReference->text().trimmed().isEmpty())
      return (void)refuse(edReference, "系统参考号不能为空值,请重新输入！", c);
  } else if (type_ == "04") {
    // The trace number may stay empty for a reprint; only the MIS number is required.
    if (edMIS->text().trimmed().isEmpty())
      return (void)refuse(edMIS, "MIS流水号不能为空值,请重新输入！", "重打印交易单据");
  }
  // Cleared on every attempt, so that an output the type does not use stays empty instead of
  // keeping an earlier value.
  POSRequestAmount.clear();
  POSRequestMIS.clear();
  POSRequestPrior.clear();
  POSRequestReference.clear();
  if (type_ == "04") {
    // A reprint shifts the outputs: the MIS number travels in POSRequestAmount and the trace
    // number in POSRequestMIS. The caller has to read them according to the type.
    POSRequestAmount = edMIS->text().trimmed();
    POSRequestMIS = edTrace->text().trimmed();
  } else {
    // Yuan become twelve-digit cents here: "100" gives "000000010000".
    POSRequestAmount = FormatPOSAmount(edAmount->text().trimmed(), 12);
    if (type_ == "01") {
      POSRequestMIS = edMIS->text().trimmed();
      POSRequestPrior = edTrace->text().trimmed();
    } else if (type_ == "02") {
      POSRequestMIS = edMIS->text().trimmed();
      POSRequestPrior = edDate->text().trimmed();
      POSRequestReference = edReference->text().trimmed();
    }
  }
  // The outputs are already filled when the ledger refuses, so they count only after the dialog
  // was accepted.
  const QString message = CheckTransaction();
  if (!message.isEmpty()) {
    ShowCaptionedBox("操作提示", message, BoxWarning);
    return;
  }
  accept();
}

QString TFrmMZSF_POS::CheckTransaction() {
  POSCheckInput in;
  in.type = type_;
  in.patientId = patientId_;
  in.amount = edAmount->text().trimmed();
  in.mis = edMIS->text().trimmed();
  in.trace = edTrace->text().trimmed();
  in.date = edDate->text().trimmed();
  in.reference = edReference->text().trimmed();
  try {
    // The full qualification is needed, because the plain name would find this member function
    // instead of the service function.
    return his::insurance::CheckTransaction(HisDb(), in);
  } catch (const DbError& e) {
    // A failed read is returned as a refusal text, so btokClick shows it and keeps the dialog
    // open.
    return "读取pos交易流水账失败:" + e.text();
  }
}

void TFrmMZSF_POS::btnJYXXClick() {
  if (!g_picker) return;
  // When nothing is picked, the edits stay as typed.
  if (const auto row = g_picker(this, type_, patientId_)) FillFromLedgerRow(*row);
}

void TFrmMZSF_POS::FillFromLedgerRow(const QVariantMap& row) {
  const QString amount = Money::parse(rowText(row, "JYJE00")).value_or(Money()).toString(2);
  if (type_ == "01") {
    edAmount->setText(amount);
    edMIS->setText(rowText(row, "MISLSH"));
    edTrace->setText(rowText(row, "ZDLSH0"));
  } else if (type_ == "02") {
    const double typed = edAmount->text().trimmed().toDouble();
    // A smaller typed refund is kept: with 100.00 in the ledger, 30 stays, while 150, 0 or an
    // empty edit is replaced by 100.00.
    if (!(typed != 0 && typed <= amount.toDouble())) edAmount->setText(amount);
    edMIS->setText(rowText(row, "MISLSH"));
    edDate->setText(rowText(row, "JYRQ00"));
    edReference->setText(rowText(row, "XTCKH0"));
  } else if (type_ == "04") {
    edMIS->setText(rowText(row, "MISLSH"));
    edTrace->setText(rowText(row, "ZDLSH0"));
  }
}

}  // namespace his::insurance
