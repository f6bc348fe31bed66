#pragma once
// The settlement engine: the unsettled charges of the chosen owner of a stay
// turned into one settlement (ExecuteSettlement), and the discharge
// registered after it (RegisterDischarge). Its steps take a settlement run
// (settle_run.h) and the prompts of whoever drives it, never a window: the
// settlement form fills the run and shows it, and so does any other window
// that settles a stay.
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

#include "core/db/database.h"
#include "core/db/money.h"
#include "settlement/refund_split_step.h"
#include "settlement/settle_run.h"

namespace his::settlement {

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

// The engine (settlement types "0" insurance, "1" maternity, "-1" self-pay,
// "3" health care, the run's settleType). True: the run settled and nothing is left for this
// call; false: it failed, was stopped, or settled one owner while another
// still has unsettled charges (run.ownersLeft; the cashier is told so and
// settles again). run.confirmAgain: the cashier may confirm again.
bool ExecuteSettlement(Database& db, SettlementRun& run, SettlePrompts& prompts);
// The health-care settlement (type "3"): the same run, whose insurer stage
// settles with the ordinary insurer and then the health-care scheme
// (bj_settle_stage.h), one booking of the sum or nothing.
bool ExecuteBJSettlement(Database& db, SettlementRun& run, SettlePrompts& prompts);

// The discharge after a settlement or with nothing to settle (owner text,
// or "工伤费用申报出院登记" for the work-injury application's insurer part).
// Commits its own work; run.dischargeRegistered when done.
// `alongside` writes what must commit with the discharge, in its
// transaction under the stay's lock; a text it gives refuses both.
using DischargeAlongside = std::function<QString(Database&)>;
void RegisterDischarge(Database& db, SettlementRun& run, SettlePrompts& prompts, const QString& ownerText,
                       const DischargeAlongside& alongside = {});

// The insurer's discharge of a settled stay alone (a re-settlement's reason
// "出院登记"): a pending answer is reused and the cashier told, else the
// insurer is asked; the answer is kept and marked used in one commit, and
// taken back at the insurer when that fails. The stay's own state is left
// as it is. True when registered.
bool RegisterInsurerDischargeOnly(Database& db, SettlementRun& run, SettlePrompts& prompts);

// The steps a settlement of another window reuses.
//
// A pending reply of the run's owner: its amounts become `a`, the reply
// set's configurable amounts its; `first`/`last` its documents.
struct PendingReplyTaken {
  qint64 id = 0;                 // BM_YBJS00.ID0000 (0: none)
  QString healthCareStage;       // BJDJH0: how far a health-care settlement's got
};
PendingReplyTaken TakePendingReply(Database& db, const SettlementRun& run, SettlementAmounts& a, qint64& first,
                                   qint64& last);
// A settlement reply the insurer's client left in the exchange folder that
// no desk kept (its desk stopped before it could): this stay's for the
// total `t` is read into the reply values as the run's answer (Taken); the
// stay's for other charges is taken back at the insurer (None); another
// stay's stops the run naming that stay (Stopped, told).
enum class UnreadReply { None, Taken, Stopped };
UnreadReply TakeUnreadReply(Database& db, SettlementRun& run, SettlePrompts& prompts, const SettleTotals& t);
// The patient's cash share of the reply set (SF_ZY_YBFYJS), every value
// bound.
Money CashShare(Database& db, const SettlementAmounts& a, qint64 patient, const Money& total);
// The reductions of the run's documents `first`..`last`: reduction lines and
// lines reduced with mark '4'.
Money RunReductions(Database& db, const SettlementRun& run, qint64 first, qint64 last);
// The insurer's settlement of the run taken back (a work-injury stay's
// through the work-injury interface) and logged so when the run stops
// before anything is booked, with the reply kept of it (`kept`,
// dropped once the insurer confirmed); false when the insurer did not
// confirm (the reply stays pending for a retry).
bool ReverseLiveSettlement(Database& db, SettlementRun& run, const QString& ybdjh, qint64 kept);
// The regional scheme's upload of the run's unsent charges before its
// settlement (yb_daily_upload.h): kRQDNothing, kRQDRegistered or kRQDFailed.
QString SendRQDBeforeJS(Database& db, SettlementRun& run, SettlePrompts& prompts, const QString& settleType);

}  // namespace his::settlement
