/*
 * Shows the change as the tendered amount less the amount due, once on opening and again as the
 * cashier types. The caller fills in the amounts before showing the window, because the opening
 * step runs only on the first show. Enter in the tendered field sends the result to the display
 * and accepts the dialog; the exit button rejects it.
 */
#include "deposits/cash_change_form.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "core/db/money.h"
#include "core/devices/voice_show.h"
#include "core/messages/messages.h"

namespace his::deposits {

namespace {

const QString kDueInvalid = QStringLiteral("应收病人现金的数值不是有效的数值，请重新输入！");
const QString kTenderedInvalid = QStringLiteral("实收病人现金的数值不是有效的数值，请重新输入！");

}  // namespace

TfrmMZSF_CASH00::TfrmMZSF_CASH00(QWidget* parent) : QDialog(parent) {
  setObjectName("TfrmMZSF_CASH00");
  setWindowTitle(QStringLiteral("现金找零"));
  auto* form = new QFormLayout(this);
  edYSXJ00 = new QLineEdit(this);
  edYSXJ00->setReadOnly(true);
  edSSXJ00 = new QLineEdit(this);
  edXJZL00 = new QLineEdit(this);
  edXJZL00->setReadOnly(true);
  BtnExit = new QPushButton(QStringLiteral("退出(&X)"), this);
  form->addRow(QStringLiteral("应收病人现金"), edYSXJ00);
  form->addRow(QStringLiteral("实收病人现金"), edSSXJ00);
  form->addRow(QStringLiteral("现金找零"), edXJZL00);
  form->addRow(BtnExit);
  connect(BtnExit, &QPushButton::clicked, this, &QDialog::reject);
  // textEdited reports typing but not setText, so amounts filled in by code do not trigger the
  // check or its message box.
  connect(edSSXJ00, &QLineEdit::textEdited, this, &TfrmMZSF_CASH00::edSSXJ00Change);
  edSSXJ00->installEventFilter(this);
}

void TfrmMZSF_CASH00::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Later show events neither announce the amount again nor overwrite what has been typed.
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

// Blank amounts become 0 first. The display is told the amount due only after both amounts have
// parsed, so an invalid one stops everything that follows.
void TfrmMZSF_CASH00::FormShow() {
  if (edYSXJ00->text().trimmed().isEmpty()) edYSXJ00->setText("0");
  if (edSSXJ00->text().trimmed().isEmpty()) edSSXJ00->setText("0");
  const auto due = Money::parse(edYSXJ00->text());
  if (!due) {
    ShowCaptionedBox(QStringLiteral("系统提示"), kDueInvalid, 0);
    edYSXJ00->setFocus();
    return;
  }
  const auto tendered = Money::parse(edSSXJ00->text());
  if (!tendered) {
    ShowCaptionedBox(QStringLiteral("系统提示"), kTenderedInvalid, 0);
    edSSXJ00->setFocus();
    return;
  }
  AnnounceDue();
  edXJZL00->setText((*tendered - *due).toString(2));
  // The cashier types what the patient handed over: the window opens there,
  // not on the amount due it only shows.
  edSSXJ00->setFocus();
  edSSXJ00->selectAll();
}

void TfrmMZSF_CASH00::edSSXJ00Change() {
  // While the field is empty the last change stays visible and no message interrupts the retyping.
  if (edSSXJ00->text().trimmed().isEmpty()) return;
  const auto tendered = Money::parse(edSSXJ00->text());
  if (!tendered) {
    ShowCaptionedBox(QStringLiteral("系统提示"), kTenderedInvalid, 0);
    edSSXJ00->setFocus();
    return;
  }
  // With 85.50 due, 100 gives 14.50 and 50 gives -35.50: a negative figure is what is still owed.
  edXJZL00->setText((*tendered - Money::parse(edYSXJ00->text()).value_or(Money())).toString(2));
}

void TfrmMZSF_CASH00::AnnounceDue() { SendVoiceShowRequest("3", edYSXJ00->text().trimmed()); }

// Joins the two texts as displayed, for example "100-14.50".
QString TfrmMZSF_CASH00::ChangeText() const { return edSSXJ00->text().trimmed() + "-" + edXJZL00->text().trimmed(); }

void TfrmMZSF_CASH00::EnterPressed() {
  SendVoiceShowRequest("5", ChangeText());
  accept();
}

bool TfrmMZSF_CASH00::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edSSXJ00 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      EnterPressed();
      // Consuming the key keeps the dialog from also taking Enter as a press of its default
      // button, which here would be the exit button.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace his::deposits
