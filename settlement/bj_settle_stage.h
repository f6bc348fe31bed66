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

enum class BJStageTwo { Settled, RegistrationFailed, RequestNotWritten, WaitFailed };

// The scheme's registration (when the run has no BJZYH0 yet) and its
// settlement of the run's charges, the reply row in the run's ledger (kind
// "3"). Settled: the reply set holds the scheme's reply, the run its
// serials (BJZYH0, the third folder's document). Nothing of the hospital's
// is written but the stay's new BJZYH0, in a transaction of its own.
BJStageTwo SettleWithHealthCareScheme(Database& db, SettlementRun& run);
// What the cashier is told of a stage two that failed.
QString BJStageTwoFailureText(BJStageTwo why);

// The scheme's settlement `document` taken back (kind "3") and, confirmed,
// logged so; the text to append to what the cashier is told.
QString ReverseHealthCareSettlement(Database& db, SettlementRun& run, const QString& document);

}  // namespace his::settlement
