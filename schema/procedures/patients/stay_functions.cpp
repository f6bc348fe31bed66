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
//
// SF_ZY_ZRZYFY(inpatient number, patient id, kind): the outpatient charges a
// scheduled admission is to take over: the patient's outpatient charge lines
// not yet moved (SF_FYMX00, ZRZYLS 0) from the earliest of his outpatient
// registrations for a scheduled admission that are not yet moved
// (VW_ZY_MZZRGH). Without such a registration or without such charges the
// answer is empty for every kind; otherwise, by the caller's kind:
//   1 the question before admission: "该病人有门诊择日住院登记(挂号日期:<date>),
//     门诊费用<amount>元待转入住院,是否按择日住院办理入院?";
//   2 the registration date 'YYYYMMDD' (the start of the scheduled admission);
//   3 a flag, "|" and the message: "Y|" and the question of kind 1, or "N|"
//     and "该病人已在院,不能办理择日住院!" while the patient has a stay in hospital;
//   0 the blocking text of the settlement: "该病人还有门诊择日住院费用<amount>元
//     未转入住院,请先处理择日住院费用!".
// The patient is the one given, or without one the patient of the inpatient
// number (trimmed).
#include "core/db/money.h"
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

QVariant scheduledAdmissionCharges(Database& db, const QVariantList& a) {
  bool ok = false;
  qint64 patient = arg(a, 1).trimmed().toLongLong(&ok);
  if (!ok || patient == 0) {
    const QVariant v = db.scalar("select BRID00 from ZY_BRXXB0 where ZYH000 = :lvZYH000 order by ZYID00 desc",
                                 {{":lvZYH000", arg(a, 0).trimmed()}});
    if (v.isNull()) return QString();
    patient = v.toLongLong();
  }
  const QVariant from = db.scalar("select min(GHRQ00) from VW_ZY_MZZRGH where BRID00 = :lvBRID00 and NVL(ZRZYLS, 0) = 0",
                                  {{":lvBRID00", patient}});
  if (from.isNull() || from.toString().trimmed().isEmpty()) return QString();
  const QString date = from.toString().trimmed();
  const Money amount = Money::fromVariant(db.scalar(
      "select sum(HJJE00) from SF_FYMX00 where BRID00 = :lvBRID00 and NVL(ZRZYLS, 0) = 0 and CZRQ00 >= :lvGHRQ00",
      {{":lvBRID00", patient}, {":lvGHRQ00", date}}));
  if (amount <= Money()) return QString();
  const QString question = QStringLiteral("该病人有门诊择日住院登记(挂号日期:%1),门诊费用%2元待转入住院,是否按择日住院办理入院?")
                               .arg(date, amount.toString(2));
  switch (arg(a, 2).trimmed().toInt()) {
    case 1: return question;
    case 2: return date;
    case 3: {
      const bool inHospital = !currentStay(db, {patient}).isNull();
      return inHospital ? QStringLiteral("N|该病人已在院,不能办理择日住院!") : "Y|" + question;
    }
    default:
      return QStringLiteral("该病人还有门诊择日住院费用%1元未转入住院,请先处理择日住院费用!").arg(amount.toString(2));
  }
}

}  // namespace

void registerPatientStayFunctions() {
  procs::registerFunction({QStringLiteral("SF_GET_HMDBR0"), blacklistFlag});
  procs::registerFunction({QStringLiteral("SF_ZY_ZYID00"), currentStay});
  procs::registerFunction({QStringLiteral("SF_ZY_ZRZYFY"), scheduledAdmissionCharges});
}

}  // namespace his::schema::procedures
