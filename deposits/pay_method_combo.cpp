/*
 * Fills the payment-method combo in two steps: fetch the operator's limit for the desk, then list
 * the methods it allows.
 */
#include "deposits/pay_method_combo.h"

#include <QComboBox>

#include "core/db/stored_proc.h"
#include "core/session/data_module.h"
#include "core/session/db_lookups.h"
#include "core/session/session_state.h"
#include "deposits/account_service.h"

namespace his::deposits {

void FillZFFSCombo(QComboBox* combo, int restrictionKind, Database& db, int operatorId) {
  combo->clear();
  // Limit and list are both read from db, so the session's connection is not touched.
  combo->addItems(ListPayMethods(db, callFunction(db, "SF_ZY_YGXZZF", {operatorId, restrictionKind}).toString()));
  combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void FillZFFSCombo(QComboBox* combo, int restrictionKind) {
  combo->clear();
  combo->addItems(ListPayMethods(HisDb(), GetOperatorPayLimit(Session().OperatorId, restrictionKind)));
  // An empty list leaves no selection, index -1.
  combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

double GetTTZYFlag(const QString& unitId, const QString& kind, qint64 patientId) {
  return GetTTZYFlag(HisDb(), unitId, kind, patientId);
}

}  // namespace his::deposits
