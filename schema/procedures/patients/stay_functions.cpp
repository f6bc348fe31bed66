// The schema's functions about a patient's stays and lists.
//
// SF_GET_HMDBR0(patient id, kind, system): 1 when the patient has a row in
// the blacklist ("黑名单病人信息维护" of BM_TYZD00, BH0000 the patient id):
// kind '1' a valid row (YXBZ00 '1'), kind '0' any row; else 0. The system
// code names the caller and does not change the answer.
//
// SF_ZY_ZYID00(patient id): the patient's current stay: the newest stay
// (highest ZYID00) that is not cancelled (BRZT00 '9') and has no discharge
// date; null when there is none.
#include "core/db/stored_proc.h"
#include "schema/procedures/patients/patients_procedures.h"

namespace his::schema::procedures {

namespace {

QString arg(const QVariantList& a, int i) { return i < a.size() && !a[i].isNull() ? a[i].toString() : QString(); }

QVariant blacklistFlag(Database& db, const QVariantList& a) {
  const bool validOnly = arg(a, 1).trimmed() == QLatin1String("1");
  const QVariant n = db.scalar(
      "select count(*) from BM_TYZD00 where ZDMC00 = :lvZDMC00 and trim(BH0000) = :lvBRID00"
      " and (:lvValidOnly = 0 or YXBZ00 = '1')",
      {{":lvZDMC00", QStringLiteral("黑名单病人信息维护")}, {":lvBRID00", arg(a, 0).trimmed()},
       {":lvValidOnly", validOnly ? 1 : 0}});
  return n.toLongLong() > 0 ? 1 : 0;
}

QVariant currentStay(Database& db, const QVariantList& a) {
  bool ok = false;
  const qint64 patient = arg(a, 0).trimmed().toLongLong(&ok);
  if (!ok) return QVariant();
  const QVariant v = db.scalar(
      "select max(ZYID00) from ZY_BRXXB0 where BRID00 = :lvBRID00 and NVL(BRZT00, '0') <> '9' and CYRQ00 is null",
      {{":lvBRID00", patient}});
  return v.isNull() ? QVariant() : QVariant(v.toLongLong());
}

}  // namespace

void registerPatientStayFunctions() {
  procs::registerFunction({QStringLiteral("SF_GET_HMDBR0"), blacklistFlag});
  procs::registerFunction({QStringLiteral("SF_ZY_ZYID00"), currentStay});
}

}  // namespace his::schema::procedures
