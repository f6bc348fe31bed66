#pragma once
// The insurer's settlement reply the settlement engine keeps the moment it
// is read (BM_YBJS00, JSZT00 '1' pending: a retry books it instead of
// settling at the insurer again), and what becomes of it when the run takes
// the insurer's settlement back. It is marked asked back ('4') before the
// insurer is asked, so that a desk stopped while the insurer answers leaves
// no reply a retry would book though the insurer took its settlement back;
// it goes once the insurer confirmed, and is pending again when the insurer
// answered without confirming. What a stopped desk left asked back is
// settled by the next run of the patient (SettleAskedReversals).
#include <QString>

#include "core/db/database.h"

namespace his::settlement {

struct SettlementRun;
class SettlePrompts;

inline const QString kKeptReplyPending = QStringLiteral("1");
inline const QString kKeptReplyReversalAsked = QStringLiteral("4");

// Moves the kept reply `kept` from state `from` to `to`, in a short
// transaction of its own (the caller holds no work). True when it was so
// moved; nothing kept (0) is true.
bool MarkKeptReply(Database& db, qint64 kept, const QString& from, const QString& to);
// Drops the kept reply of a settlement the insurer confirmed taking back, in
// a transaction of its own; a failure leaves it as it was.
void DropKeptReply(Database& db, qint64 kept);

// The stopped desk's answer from the insurer, when it still lies in the
// exchange folder: a reversal of `document` it confirmed.
bool LeftAnswerConfirms(const SettlementRun& run, const QString& document);

// The patient's settlement replies a stopped desk left asked back: each is
// taken back now. The insurer's answer to the stopped desk, when still in
// the exchange folder, confirms it; otherwise the insurer is asked again.
// Confirmed, the reply goes; not confirmed (the first request may have taken
// it back already), the cashier says whether the insurer's program shows it
// taken back: yes, the reply goes; no, it is pending again and the run stops
// so that the next one books it. False: the run stops (the cashier was told).
bool SettleAskedReversals(Database& db, SettlementRun& run, SettlePrompts& prompts);

}  // namespace his::settlement
