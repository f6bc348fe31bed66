#pragma once
// Identity numbers of patients: whether a resident identity number is well
// formed (the schema's check SP_SF_CHECKSFZH), how the admission desk reacts
// to a failing one (the hospital's ZY_JSSFZJYXZTS and the departments exempt
// by ZY_RYDJZDKSSFZHYXWK), the normalised form of a number that an insurance
// reply carries, and whether a patient's recorded number may be replaced.
// No widgets, no session globals: the caller passes the database and the
// session's parameter values. Database errors pass to the caller as DbError.
#include <QString>

#include "core/db/database.h"

namespace his::patients {

// The codes of the schema's check; any other value is accepted silently.
enum SfzhCheckCode {
  SfzhValid = 1,
  SfzhWrongLength = -1,
  SfzhBirthDateOutOfRange = -2,
  SfzhIllegalCharacters = -3,
  SfzhWrongCheckDigit = -4,
  SfzhIllegalArea = -5,
  SfzhEmpty = -9,
};

// The identity document kind the checks apply to; every other kind passes.
inline const QString kResidentIdKind = QStringLiteral("身份证");

// The check code of the trimmed number.
int CheckSFZHCode(Database& db, const QString& idNumber);

// The text the desk shows for a check code; "" for a code without one.
QString SfzhCheckMessage(int code, const QString& trimmedNumber);

// The reactions: "N" go on, "Y" refuse, "M" ask the cashier.
struct SfzhValidation {
  QString reaction = QStringLiteral("N");
  QString message;
};

// What the desk does with an identity number. `checkSetting` is the
// parameter ZY_JSSFZJYXZTS ("0,N": scenario code, then the reaction);
// `scenario` the caller's scenario code; `departmentName` the admitting
// department (empty: no department exemption applies).
SfzhValidation ValidateSFZH(Database& db, const QString& checkSetting, const QString& idNumber,
                            const QString& documentKind, int scenario, const QString& departmentName);

// The normalised form of a number (SF_SF_BRZJBH) when it has 15 or 18
// characters, else "".
QString NormalizeBRZJBH(Database& db, const QString& idNumber);

// SF_ZY_BRZJBH_CHECKCHANGE: 1 when the patient's recorded identity number may
// be replaced by the insurer's.
int CheckBRZJBHChange(Database& db, const QString& idNumber, const QString& birthDate, const QString& patientId);

}  // namespace his::patients
