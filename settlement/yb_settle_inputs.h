#pragma once
// What an insured settlement asks of the cashier, as the settlement form
// asks it: the inputs of the charge request (a rural patient's medical card
// number and scheme questions, the disease codes, the bed days) and the
// single-disease amounts of the insurer's reply. Window side: each opens its
// dialogs; the settlement run carries the answers (settle_run.h).
#include "settlement/settle_run.h"

class QWidget;

namespace his::settlement {

// Into the run: the working card pair and the rural answers, the disease
// codes (the special diseases, or the single disease and its quota) and the
// bed days of the request. Nothing is written to the database.
void AskYBSettleInputs(SettlementRun& run);

// The single-disease amounts of the insurer's reply (the disease dialog's
// amounts page), confirmed or changed by the cashier; no work is left open
// while it is up.
RQDDiseaseAmounts AskDBZAmounts(QWidget* parent, Database& db, const SettlementRun& run);

// The cashier's choice on the run's single-disease split (run.split) in the
// split dialog: "2" apart, "1" together, "0" or empty not at all.
QString AskDBZSplit(QWidget* parent, const SettlementRun& run);

// The prompts of a window that settles a stay again or refunds it: the
// dialogs above, the top-up and the ways of the money due back, over it.
class WindowSettlePrompts : public SettlePrompts {
 public:
  explicit WindowSettlePrompts(QWidget* window) : w_(window) {}
  void AskRequestInputs(SettlementRun& run) override;
  RQDDiseaseAmounts AskDBZAmounts(const SettlementRun& run) override;
  QString AskDBZSplit(const SettlementRun& run) override;
  TopUpAsked AskTopUp(Database& db, const TopUpRequest& request) override;
  RefundChoice AskRefundWays(Database& db, const DueBackRequest& request) override;

 private:
  QWidget* w_;
};

}  // namespace his::settlement
