#pragma once
// Inpatient and record numbers at admission: the next number of a typed
// letter (SF_ZY_GETMAXZYH), the record number that follows the inpatient
// number, and the letter number's re-check inside the admission transaction,
// under a lock on the letter, so that two desks admitting at once never give
// one number to two stays or patients.
#include <QString>

#include "core/db/database.h"
#include "patients/admission_service.h"

namespace his::patients {

// The number after the highest one of the letter (SF_ZY_GETMAXZYH); "0" when
// the letter has none yet.
QString GetMaxZYHForLetter(Database& db, const QString& letter);

// The inpatient number a typed letter stands for: the letter, then
// GetMaxZYHForLetter, then "01" (the first stay) with the base-number rule.
// The base number is the letter and the value.
struct LetterInpatientNumber {
  QString inpatientNo, baseNo;
};
LetterInpatientNumber InpatientNoForLetter(Database& db, const QString& letter, bool baseNumberRule);

// The record number that follows an inpatient number: the number itself, or
// with the base-number rule and a base number its first characters of the
// base's length; workingBase is that prefix (the base when they are equal).
struct RecordNumber {
  QString recordNo, workingBase;
};
RecordNumber MRNFromZYH(const QString& inpatientNo, const QString& baseNo, bool baseNumberRule);

// Inside an admission's open transaction: holds the letter's row (XT_ZYHZM0)
// until the commit. Numbers made from a letter are max()+1 of what stays and
// patients hold, so two desks could make the same one: both desks take this
// lock before they check or write a number of the letter, and the second one
// waits here and then sees the first one's numbers.
void LockLetter(Database& db, const QString& letter);

// Inside the admission's open transaction, for a number taken by letter:
// locks the letter until the commit and, when a stay or a patient took the
// number meanwhile, moves the admission on to the letter's next free number
// (and the record number with it when it follows the inpatient number).
// True when the numbers changed. Nothing happens without a letter.
bool RecheckLetterNumber(Database& db, Admission& admission, NewPatient& patient, const AdmissionSettings& settings);

}  // namespace his::patients
