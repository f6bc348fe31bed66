#pragma once
// FillZFFSCombo: the payment-method list of a desk, restricted to the methods
// the session's operator may take (restriction kind as the caller's desk
// uses it: 0 the deposit desk, 2 admission). The first method is selected.
#include <QString>

class QComboBox;

namespace his {
class Database;
}

namespace his::deposits {

void FillZFFSCombo(QComboBox* combo, int restrictionKind);
// The same on a given connection and operator.
void FillZFFSCombo(QComboBox* combo, int restrictionKind, Database& db, int operatorId);

// GetTTZYFlag on the session's connection: 1 when the contracted unit's
// patients are group admissions that pay no personal deposit.
double GetTTZYFlag(const QString& unitId, const QString& kind, qint64 patientId);

}  // namespace his::deposits
