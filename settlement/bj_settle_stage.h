#pragma once
// The health-care scheme's stage of a health-care settlement (settlement
// type "3"). The ordinary insurer settles the stay first, exactly as an
// insurance settlement; the scheme, through the third folder's client, then
// pays part of what the first left to the patient. The scheme registers the
// stay once (its serial BJZYH0, kept on the stay so a later settlement skips
// the registration), settles it, and its reply is added to the first's,
// member by member: the settlement books the sum.
#include <QString>

#include "core/db/database.h"
#include "insurance/yb_exchange.h"
#include "settlement/settle_session.h"

namespace his::settlement {

struct SettlementRun;

// One stage's reply members (the payments and the six configurable amounts
// the stages add up).
BJStageAmounts TakeBJStageAmounts(const insurance::YBExchangeValues& r);
// The reply set's payments and the six configurable amounts := the first
// stage's + the second's. The rest of the reply set (the personal payment,
// the account balance, the self-paid sums) stays the second reply's.
void CombineBJStages(insurance::YBExchangeValues& r, const BJStageAmounts& one, const BJStageAmounts& two);

enum class BJStageTwo { Settled, RegistrationFailed, RequestNotWritten, WaitFailed, AnotherStaysReply };

// The scheme's registration (when the run has no BJZYH0 yet) and its
// settlement of the run's charges, the reply row in the run's ledger (kind
// "3"). Settled: the reply set holds the scheme's reply, the run its
// serials (BJZYH0, the third folder's document). Nothing of the hospital's
// is written but the stay's new BJZYH0, in a transaction of its own.
// A settlement of the stay's charges the scheme confirmed to a desk that
// stopped before keeping it (its reply still in the third folder) is this
// run's answer, with no request; the stay's for other charges is taken back
// first. Another stay's unkept one stops the run (AnotherStaysReply, `why`
// names it), so that no request of this stay wipes it out.
BJStageTwo SettleWithHealthCareScheme(Database& db, SettlementRun& run, QString* why = nullptr);
// What the cashier is told of a stage two that failed.
QString BJStageTwoFailureText(BJStageTwo why);

// A health-care settlement's kept reply (BM_YBJS00 `kept`) marked with how
// far it got: "0" the ordinary insurer's settlement alone, else the
// scheme's document of the two stages' sum. Inside the caller's work.
void MarkKeptHealthCareStage(Database& db, qint64 kept, const QString& stage);
// The ordinary insurer's reply kept as `kept` back into the reply set's
// payments, as the scheme's stage adds to them.
void TakeKeptStageOne(Database& db, qint64 kept, insurance::YBExchangeValues& r);

// The scheme's settlement `document` taken back (kind "3") and, confirmed,
// logged so; the text to append to what the cashier is told.
QString ReverseHealthCareSettlement(Database& db, SettlementRun& run, const QString& document);

}  // namespace his::settlement
