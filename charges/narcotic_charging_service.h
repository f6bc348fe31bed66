#pragma once
// TFrmZYSF_DMCFQFJZ "住院收费毒麻处方记账": service half. The latest stay
// that matches an inpatient number, a ward and a bed, its uncharged narcotic
// prescriptions with their lines, and the charging of the chosen ones
// through SP_ZY_DMQFJZ in one transaction.
#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "charges/picker_lists_service.h"
#include "core/db/database.h"

namespace his::charges {

struct NarcoticSearch {
  QString inpatientNo;  // blank: not a criterion
  int ward = -1;        // -1: every ward
  QString bed;          // as typed; blank: not a criterion
  QString bedPrefix;    // the chosen ward's prefix
};
struct NarcoticStay {
  qint64 stay = 0;
  QString inpatientNo, bedCode, name, sex, wardName;
};
// nullopt when nothing matched; a search with nothing given finds nothing.
std::optional<NarcoticStay> FindNarcoticStay(Database& db, const NarcoticSearch& s);
// The stay's narcotic prescriptions not yet charged (VW_ZY_YFMZCF).
PickRows NarcoticPrescriptions(Database& db, qint64 stay);
// A prescription's lines with the self-paid amount of each.
PickRows NarcoticLines(Database& db, qint64 serial);

// One prescription to charge: its number and the department it is charged under.
struct NarcoticCharge {
  QString serial;
  int department = 0;
};
// Charges every one in one transaction and commits; the first refusal
// throws DbError and leaves none charged.
void ChargeNarcotics(Database& db, const QList<NarcoticCharge>& charges, int operatorId);

}  // namespace his::charges
