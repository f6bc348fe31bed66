#pragma once
// TfrmZYSF_BRJKQR_EDIT00 "住院收费员缴款确认": service half. Confirms a hand-in
// and sets its amount paid in through SP_ZY_BRJKQR_EDIT00, each in a
// transaction of its own; the procedure checks the operator's right.
// No widgets, no session globals. Throws DbError.
#include <QList>
#include <QString>

#include "cashier/hand_in_registration_service.h"
#include "core/db/database.h"

namespace his::cashier {

HandInResult ConfirmHandIn(Database& db, const QString& handIn, int operatorId);
HandInResult SetPaidInAmount(Database& db, const QString& handIn, int operatorId, const QString& amount);

// The unconfirmed hand-ins of the cashier name up to the cut-off, by number.
QStringList HandInsAwaitingConfirmation(Database& db, const QString& cashierName, const QString& date,
                                        const QString& dateTime);

}  // namespace his::cashier
