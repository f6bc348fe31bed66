/*
 * Writes a patient's blacklist flag through WriteBlacklistEntry and turns a returned error text
 * into a warning box and false; an empty text means success.
 */
#include "patients/blacklist_form.h"

#include "core/messages/messages.h"
#include "patients/stay_helpers_service.h"

namespace his::patients {

bool SetBlacklistEntry(Database& db, const QString& patientId, const QString& name, const QString& sex,
                       const QString& flag) {
  const QString error = WriteBlacklistEntry(db, patientId, name, sex, flag);
  if (error.isEmpty()) return true;
  ShowWarningBox(kBlacklistWriteFailed + error);
  return false;
}

}  // namespace his::patients
