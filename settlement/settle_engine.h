#pragma once
// TfrmZYSF_FYJS00's settlement engine: the unsettled charges of the chosen
// owner of a stay turned into one settlement (ExecuteSettlement), and the
// discharge registered after it (RegisterDischarge).
//
// One settlement is one transaction. Everything the cashier is asked (the
// insurer's exchange and its inputs, the top-up, the ways of the money due
// back) comes before the first write; the booking, the deposits taken back,
// the top-up's deposit, the money due back, the invoice paper, the reply
// marked used, the insurer's discharge answer and the discharge are then
// written and committed once, or rolled back together with the reason
// shown (the refund-ways dialog books nothing itself). What goes to a device
// or a printer (a bank-card refund, the invoice, the slips, the top-up's
// receipt) follows the commit. When the
// insurer settled and the local work failed, the insurer's settlement is
// reversed and the cashier told whether the insurer confirmed it.
#include <QString>

#include "core/db/money.h"
#include "settlement/refund_split_step.h"

namespace his::settlement {

class TfrmZYSF_FYJS00;

// The amounts of one run, filled from the insurer's reply and passed to the
// settlement procedures; all 0 (YBDJH0 "0") at the start of every run.
struct SettlementAmounts {
  Money ZFJE00;  // the patient's part: the unsettled cash total, or the reply's self-pay
  Money GRZHZF, TCJJZF, SBGRZH, SBTCJJ;
  Money YPWQZF, XMWQZF, YPBFZF, XMBFZF;
  Money YBQFJE;  // the deductible, at most 700
  Money YBZHYE;
  Money JJZFE0, SYBXZF, GWYBZ0, SBZFE0, BJZFE0;
  Money CFXMS0, BCBXF0;
  Money JMJE00;  // reductions found by the reduction check
  QString YBDJH0 = QStringLiteral("0");
};

// The 700 ceiling of the deductible: the self-pay less the four self-paid
// sums, 700 when above.
Money Deductible(const SettlementAmounts& a);

// The devices the engine's steps after the commit use; empty members take
// the configured ones (tests install their own).
struct SettleEngineDevices {
  TerminalCall terminal;  // the bank terminal of the card refunds
  SlipPrinter slips;      // the refund slips and the re-deposit's receipt
};
SettleEngineDevices& EngineDevices();

// The engine (settlement types "0" insurance, "1" maternity, "-1" self-pay).
// True: the run settled and nothing is left for this call; false: it failed,
// was stopped, or settled one owner while another still has unsettled
// charges (the cashier is told so and settles again).
bool ExecuteSettlement(TfrmZYSF_FYJS00& form, const QString& settleType);

// The discharge after a settlement or with nothing to settle (owner text,
// or "工伤费用申报出院登记" for the work-injury application's insurer part).
// Commits its own work; form.DischargeRegistered "1" when done.
void RegisterDischarge(TfrmZYSF_FYJS00& form, const QString& ownerText);

}  // namespace his::settlement
