/*
 * Opens the deposit desk's cash window prefilled with the cash due for a charge and reports to the
 * customer display as it closes.
 */
#include "charges/cash_change_form.h"

#include <QLineEdit>

#include "core/devices/voice_show.h"

namespace his::charges {

TfrmZYSF_CASH00::TfrmZYSF_CASH00(QWidget* parent) : TfrmMZSF_CASH00(parent) {
  setObjectName(QStringLiteral("TfrmZYSF_CASH00"));
}

void TfrmZYSF_CASH00::SetCashDue(Money due) {
  edYSXJ00->setText(due.toString(2));
  edSSXJ00->setText(due.toString(2));
  edSSXJ00->selectAll();
  edSSXJ00->setFocus();
}

// Both accept() and reject() end in done(), so a single override covers them.
void TfrmZYSF_CASH00::done(int result) {
  SendVoiceShowRequest(QStringLiteral("5"), ChangeText());
  TfrmMZSF_CASH00::done(result);
}

void ShowCashChange(QWidget* parent, Money due) {
  if (due <= Money::parse(QStringLiteral("0.001")).value_or(Money())) return;
  TfrmZYSF_CASH00 dialog(parent);
  dialog.SetCashDue(due);
  dialog.exec();
}

}  // namespace his::charges
