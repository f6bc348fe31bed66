// The schema's functions on patients' identity numbers.
//
// SP_SF_CHECKSFZH(number) checks a resident identity number and answers with
// the first rule it breaks, in this order:
//   -9  blank;
//   -1  not 15 or 18 characters;
//   -3  other characters than digits (an 18-character number may end in X or x);
//   -5  the first two digits are no province code;
//   -2  the birth date (YYMMDD after "19" for 15 characters, YYYYMMDD for 18)
//       is no real date, lies after the server's today or before 1900;
//   -4  the check character of an 18-character number is wrong
//       (ISO 7064 MOD 11-2, X and x alike);
//    1  otherwise.
//
// SF_SF_BRZJBH(number): the number as the hospital records it: blanks
// removed, a final x in upper case, and a valid 15-digit number widened to
// its 18-character form. Any other text comes back as it was given (trimmed),
// so callers can tell a usable number by its length.
//
// SF_ZY_BRZJBH_CHECKCHANGE(patient id, number, birth date 'YYYYMMDD'):
// 1 when the patient's recorded identity number may be replaced by another
// (the insurer's): the patient is unknown, has no recorded number, the
// recorded number fails SP_SF_CHECKSFZH, or its birth date differs from the
// given one; 0 when a valid recorded number agrees with the birth date.
#include <QDate>
#include <QSet>

#include "core/base/small_routines.h"
#include "core/db/stored_proc.h"
#include "schema/procedures/patients/patients_procedures.h"

namespace his::schema::procedures {

namespace {

QString arg(const QVariantList& a, int i) { return i < a.size() && !a[i].isNull() ? a[i].toString() : QString(); }

bool allDigits(const QString& s) {
  for (QChar c : s)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// The provinces, autonomous regions, municipalities and special regions.
bool isProvinceCode(const QString& two) {
  static const QSet<QString> codes = {"11", "12", "13", "14", "15", "21", "22", "23", "31", "32", "33", "34",
                                      "35", "36", "37", "41", "42", "43", "44", "45", "46", "50", "51", "52",
                                      "53", "54", "61", "62", "63", "64", "65", "71", "81", "82", "83"};
  return codes.contains(two);
}

// The birth date a well-formed number carries.
QDate birthDateOf(const QString& number) {
  const QString ymd = number.size() == 15 ? "19" + number.mid(6, 6) : number.mid(6, 8);
  return QDate::fromString(ymd, "yyyyMMdd");
}

int checkIdNumber(const QString& raw, const QDate& today) {
  const QString n = raw.trimmed();
  if (n.isEmpty()) return -9;
  if (n.size() != 15 && n.size() != 18) return -1;
  const bool charsOk = n.size() == 15
                           ? allDigits(n)
                           : allDigits(n.left(17)) && (allDigits(n.right(1)) || n[17] == QLatin1Char('X') ||
                                                       n[17] == QLatin1Char('x'));
  if (!charsOk) return -3;
  if (!isProvinceCode(n.left(2))) return -5;
  const QDate birth = birthDateOf(n);
  if (!birth.isValid() || birth > today || birth < QDate(1900, 1, 1)) return -2;
  if (n.size() == 18 && IdNumberCheckChar(n.left(17)).toUpper() != n[17].toUpper()) return -4;
  return 1;
}

QVariant checkSfzh(Database& db, const QVariantList& a) { return checkIdNumber(arg(a, 0), db.serverNow().date()); }

QVariant normalizeIdNumber(Database& db, const QVariantList& a) {
  QString n = arg(a, 0);
  n.remove(QLatin1Char(' '));
  n = n.trimmed();
  if (n.size() == 18 && n.endsWith(QLatin1Char('x'))) n[17] = QLatin1Char('X');
  if (n.size() == 15 && checkIdNumber(n, db.serverNow().date()) == 1) n = ConvertIdNo15To18(n).toUpper();
  return n;
}

QVariant checkIdNumberChange(Database& db, const QVariantList& a) {
  QSqlQuery q = db.select("select BRZJBH from BM_BRXXB0 where BRID00 = :lvBRID00", {{":lvBRID00", arg(a, 0).trimmed()}});
  if (!q.next()) return 1;
  const QString recorded = q.value(0).toString().trimmed();
  if (recorded.isEmpty() || checkIdNumber(recorded, db.serverNow().date()) != 1) return 1;
  return birthDateOf(recorded).toString("yyyyMMdd") == arg(a, 2).trimmed() ? 0 : 1;
}

}  // namespace

void registerPatientIdentityFunctions() {
  procs::registerFunction({QStringLiteral("SP_SF_CHECKSFZH"), checkSfzh});
  procs::registerFunction({QStringLiteral("SF_SF_BRZJBH"), normalizeIdNumber});
  procs::registerFunction({QStringLiteral("SF_ZY_BRZJBH_CHECKCHANGE"), checkIdNumberChange});
}

}  // namespace his::schema::procedures
