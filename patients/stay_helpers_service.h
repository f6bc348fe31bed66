#pragma once
// Small questions about a patient that the admission desks, the patient
// finder, the inpatient-information form and the settlement ask: is the
// patient on the blacklist (kept in the general dictionary BM_TYZD00 as the
// list "黑名单病人信息维护", one row per patient, never deleted), putting the
// patient on it or taking him off, the text about outpatient charges of a
// scheduled admission that are to be taken over, and the patient's current
// stay. Each asks one of the schema's functions.
// No widgets, no session globals; database errors pass to the caller as
// DbError, except for the blacklist write (see there).
#include <QString>

#include "core/db/database.h"

namespace his::patients {

inline const QString kBlacklistName = QStringLiteral("黑名单病人信息维护");

// Kinds of the blacklist question.
inline const QString kBlacklistedNow = QStringLiteral("1");   // on the list now
inline const QString kBlacklistRowExists = QStringLiteral("0");  // ever put on it

// SF_GET_HMDBR0: not 0 = yes.
int GetBlacklistFlag(Database& db, const QString& patientId, const QString& kind);

// Puts the patient on the blacklist (flag "1") or takes him off ("0"): a new
// row only for "1", else the row's YXBZ00; a patient never listed and "0"
// writes nothing. Success commits the session's work. A failure undoes only
// this write, keeps whatever the caller has pending and gives the database's
// text ("" on success).
QString WriteBlacklistEntry(Database& db, const QString& patientId, const QString& name, const QString& sex,
                            const QString& flag);
// The same write inside the caller's work, committing nothing; throws DbError.
void PutBlacklistEntry(Database& db, const QString& patientId, const QString& name, const QString& sex,
                       const QString& flag);

// Return kinds of the scheduled-admission text, by caller.
enum ZrzyfyKind {
  ZrzyfySettlement = 0,     // a blocking text, with the stay's inpatient number
  ZrzyfyFinder = 1,         // a question before admission
  ZrzyfyAdmissionSave = 2,  // the start date of the scheduled admission
  ZrzyfyCardAdmission = 3,  // a flag, a separator, then the message
};
// SF_ZY_ZRZYFY: "" when there is nothing to take over.
QString GetZRZYFYText(Database& db, const QString& inpatientNo, const QString& patientId, int kind);

// SF_ZY_ZYID00: the patient's current stay; 0 when there is none.
qint64 GetCurrentZYID(Database& db, const QString& patientId);

}  // namespace his::patients
