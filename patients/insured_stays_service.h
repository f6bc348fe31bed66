#pragma once
// An insured patient's earlier stays in this hospital, as the admission desks
// point them out before a new one: how many insured stays (fee category 3)
// he had this year and when the last began, and whether he comes back within
// days of the last one. Dates are the server's.
#include <QString>

#include "core/db/database.h"

namespace his::patients {

// The notice of this year's insured stays; empty when there are none. The
// stays are the patient's when `patientId` is above 0, else those of every
// patient holding the insurance card `cardNo` (the new-patient desk, which
// does not know the patient yet, names the card in the text).
QString InsuredStaysThisYearNotice(Database& db, qint64 patientId, const QString& cardNo = {});

// True when the patient has an insured stay admitted within the last `days`
// days (today included).
bool InsuredStayWithinDays(Database& db, qint64 patientId, int days);

}  // namespace his::patients
