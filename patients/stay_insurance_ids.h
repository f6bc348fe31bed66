#pragma once
// What the insurer's cancel of an admission or a discharge needs to know of a
// stay: its serials with each scheme and the patient's insurance identity.
#include <QString>

#include "core/db/database.h"

namespace his::patients {

// An absent serial reads as "0", the value the stay table keeps for "none".
struct StayInsuranceIds {
  QString serial, maternitySerial, thirdSerial, workInjuryNo, ruralFlag,
      insuredNo, cardNo;
};

// Empty values when the stay does not exist.
StayInsuranceIds ReadStayInsuranceIds(Database &db, qint64 stayId);

// True when a serial names a live registration with the scheme (neither empty
// nor the "0" of none).
bool HoldsSerial(const QString &serial);

} // namespace his::patients
