#pragma once
// TFrmZYSF_XYBRXX "病人血液信息登记": service half. The blood donations made
// for a stay (by the patient or by relatives and friends), listed by
// inpatient number, recorded through SP_ZY_XYBRXXDJ and deleted by row id.
// No widgets, no session globals; each write is its own transaction.
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "core/pickers/pick_list_service.h"

namespace his::patients {

// The relations the form offers; "本人" copies the patient's own data.
inline const QString kRelationSelf = QStringLiteral("本人");

// A donation as the form's boxes hold it.
struct DonationEntry {
  QString relation;
  QString name;
  QString idNumber;
  QString phone;
  QString quantity;  // as typed
  QString unit;
  QString date;  // YYYYMMDD
};

// The stay the donations belong to.
struct DonationStay {
  qint64 patientId = 0;
  qint64 stayId = 0;
  QString inpatientNo;
};

// The first missing required value's message ("患者关系不能为空！", ...), or
// the refusal of a quantity that is not a number; empty when the entry may be
// saved.
QString CheckDonationEntry(const DonationEntry& entry);

struct SaveResult {
  QString userMessage;  // empty on success
  QString systemMessage;
  bool ok() const { return userMessage.isEmpty(); }
};
// Adds (rowId 0) or changes the row through SP_ZY_XYBRXXDJ and commits; a
// refusal of the procedure rolls back and is returned. Throws DbError (rolled
// back) on a database failure. The entry must have passed CheckDonationEntry.
SaveResult SaveDonation(Database& db, const DonationStay& stay, qint64 rowId, const DonationEntry& entry);

// Deletes the row and commits; throws DbError (rolled back).
void DeleteDonation(Database& db, qint64 rowId);

// Every donation row of the inpatient number (trimmed), oldest first.
PickRows LoadDonations(Database& db, const QString& inpatientNo);

// The patient's latest stay (highest ZYID00), or nothing without one.
std::optional<DonationStay> LatestStay(Database& db, qint64 patientId);

}  // namespace his::patients
