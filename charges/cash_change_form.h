#pragma once
// TfrmZYSF_CASH00 "现金找零": the change for the cash a patient hands over
// for a charge settled at once. It works as the deposit desk's window, except
// that the customer display hears nothing when it opens and is told the
// tendered amount and the change whichever way it closes.
#include "core/db/money.h"
#include "deposits/cash_change_form.h"

namespace his::charges {

class TfrmZYSF_CASH00 : public deposits::TfrmMZSF_CASH00 {
  Q_OBJECT
 public:
  explicit TfrmZYSF_CASH00(QWidget* parent = nullptr);

  // Due and tendered set to the cash due, the tendered text selected so
  // that typing replaces it.
  void SetCashDue(Money due);

  void done(int result) override;

 protected:
  void AnnounceDue() override {}
  void EnterPressed() override { accept(); }
};

// Shows the window for a cash due above 0.001; nothing otherwise.
void ShowCashChange(QWidget* parent, Money due);

}  // namespace his::charges
