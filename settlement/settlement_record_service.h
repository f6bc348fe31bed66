#pragma once
// What the settlement record window reads of one settlement: the settlement
// row with its operator and receipt, its amounts per invoice item, the
// receipt printed for it, the patient, and the stay the drill-down heads.
#include <QString>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"

namespace his::settlement {

// The settlement row (A.*, ZWXM00 the operator, PJXH00/PLMC00 the receipt).
// A settlement whose operator or receipt row is gone still shows, with those
// left empty; settlement 0 is no settlement.
GridRowSet SettlementRecordRows(Database& db, qint64 settlement);
// ZY_JZMX00 of the settlement, one row per invoice item.
GridRowSet SettlementRecordItems(Database& db, qint64 settlement);
// ZY_PJSYQK of the receipt.
GridRowSet SettlementRecordReceipt(Database& db, qint64 receipt);

struct SettlementPatient {
  QString name, sex, birthDate, recordNo;
};
SettlementPatient ReadSettlementPatient(Database& db, qint64 patient);

struct SettlementStayHead {
  QString inpatientNo, name, bed;
};
// The stay of the patient, for the drill-down's header.
SettlementStayHead ReadSettlementStayHead(Database& db, qint64 stay, qint64 patient);

// The drill-down's narrowing to the lines of one invoice item, named as the
// settlement's item row names it (bound under ":fpxmmc").
QString InvoiceItemNameCondition();

}  // namespace his::settlement
