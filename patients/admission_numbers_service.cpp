/*
 * Builds the next inpatient number for a letter from a database function's value, and derives the
 * record number from it. In the recheck the order matters: the letter is locked, the numbers in
 * hand are counted, and a new value is asked for when one of them is taken. Counting before the
 * lock could miss a number that another desk is about to commit.
 */
#include "patients/admission_numbers_service.h"

#include "core/db/stored_proc.h"

namespace his::patients {

QString GetMaxZYHForLetter(Database& db, const QString& letter) {
  const QString v = callFunction(db, "SF_ZY_GETMAXZYH", {letter.trimmed().toUpper()}).toString().trimmed();
  return v.isEmpty() ? QStringLiteral("0") : v;
}

LetterInpatientNumber InpatientNoForLetter(Database& db, const QString& letter, bool baseNumberRule) {
  const QString l = letter.trimmed().toUpper();
  const QString value = GetMaxZYHForLetter(db, l);
  // With value 1005, letter " a " and the rule on, this gives A100501 and base A1005; with the
  // rule off both are A1005.
  return {l + value + (baseNumberRule ? QStringLiteral("01") : QString()), l + value};
}

RecordNumber MRNFromZYH(const QString& inpatientNo, const QString& baseNo, bool baseNumberRule) {
  const QString no = inpatientNo.trimmed();
  const QString base = baseNo.trimmed();
  if (!baseNumberRule || base.isEmpty()) return {no, base};
  // A100501 with base A1005 is cut to five characters, A1005.
  const QString prefix = no.left(base.size());
  return {prefix, prefix};
}

namespace {

bool NumbersTaken(Database& db, const Admission& a, const NewPatient& p, const AdmissionSettings& s) {
  qint64 n = db.scalar("select count(*) from ZY_BRXXB0 where ZYH000 = :z", {{":z", a.inpatientNo.trimmed()}})
                 .toLongLong();
  if (s.baseNumberRule && !a.baseInpatientNo.trimmed().isEmpty())
    n += db.scalar("select count(*) from ZY_BRXXB0 where ZYHBAK = :b", {{":b", a.baseInpatientNo.trimmed()}})
             .toLongLong();
  // A patient known here keeps his own record number.
  if (s.recordNoFromInpatientNo && p.knownPatientId <= 0)
    n += db.scalar("select count(*) from BM_BRXXB0 where MRN000 = :m", {{":m", p.recordNo.trimmed()}}).toLongLong();
  return n > 0;
}

}  // namespace

void LockLetter(Database& db, const QString& letter) {
  const QString l = letter.trimmed().toUpper();
  // A row lock needs a row to hold, so a letter's first use inserts it; the conflict clause lets
  // later uses pass.
  db.exec("insert into XT_ZYHZM0 (ZM0000) values (:l) on conflict (ZM0000) do nothing", {{":l", l}});
  db.select("select ZM0000 from XT_ZYHZM0 where ZM0000 = :l for update", {{":l", l}}).finish();
}

bool RecheckLetterNumber(Database& db, Admission& a, NewPatient& p, const AdmissionSettings& s) {
  const QString letter = a.inpatientLetter.trimmed().toUpper();
  if (letter.isEmpty()) return false;
  LockLetter(db, letter);
  if (!NumbersTaken(db, a, p, s)) return false;
  const LetterInpatientNumber next = InpatientNoForLetter(db, letter, s.baseNumberRule);
  a.inpatientNo = next.inpatientNo;
  a.baseInpatientNo = next.baseNo;
  if (s.recordNoFromInpatientNo && p.knownPatientId <= 0) p.recordNo = MRNFromZYH(next.inpatientNo, next.baseNo, s.baseNumberRule).recordNo;
  return true;
}

}  // namespace his::patients
