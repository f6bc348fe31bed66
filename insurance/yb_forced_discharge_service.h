#pragma once
// The forced discharge of an insured stay: when the insurance centre already
// counts an insured inpatient as discharged while the hospital still has the
// stay open, the cashier office closes the stay (SP_ZY_YBQXCY). The stays are
// found by the patient's card or by the start of an inpatient number.
// No widgets: the checks, the lock and the transaction are here; the window
// shows what comes back.
#include <QString>

#include "core/db/database.h"
#include "core/pickers/pick_list_service.h"

namespace his::insurance {

// The stays (VW_ZY_BRZY00) of the patient who holds the live card `cardNo`,
// or, without a card number, of every inpatient number that starts with
// `inpatientNo` (a typed "%" stays a wildcard). Both blank: no rows, and
// `asked` false.
PickRows QueryForcedDischargeStays(Database& db, const QString& cardNo, const QString& inpatientNo,
                                   bool* asked = nullptr);

// What a forced discharge ended in: a refusal of its checks (the text the
// window shows titled "提示"), the procedure's messages, or done.
struct ForcedDischargeOutcome {
  QString refusal;
  QString userMessage, systemMessage;  // SP_ZY_YBQXCY's, when it refused
  bool done() const { return refusal.isEmpty() && userMessage.isEmpty(); }
};

// Locks the stay, checks it in order (fee category 1, already discharged,
// with `checkOpenOrders` (ZY_YTFSFYXCY "Y") the uncorrected orders,
// prescriptions and medical-technology items of unsettled documents, then
// unsettled charge documents), calls SP_ZY_YBQXCY and commits; anything
// but success rolls back. Throws DbError (rolled back).
ForcedDischargeOutcome ForceDischargeStay(Database& db, qint64 stay, bool checkOpenOrders);

}  // namespace his::insurance
