/*
 * Answers the inpatient form's questions of the database and carries out its save; no state is
 * kept between calls. LoadStayDisease settles the stay's interface code and kind, and DiseaseQuota
 * and DiseaseListOf then go by them. Before a save, CheckPatientInfo turns blanks into defaults
 * and finds the insurance category that SavePatientInfo hands to the patient procedure. The save
 * asks the insurer first and writes locally afterwards, because a local transaction can simply be
 * left uncommitted while a registration has to be cancelled by a call of its own.
 */
#include "patients/patient_info_service.h"

#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "insurance/yb_rules_service.h"
#include "patients/identity_service.h"
#include "patients/stay_helpers_service.h"

namespace his::patients {

namespace {

QString Trimmed(const QVariant& v) { return v.toString().trimmed(); }

const QString kInsuredFee = QStringLiteral("医保");
const QString kScheduledAdmission = QStringLiteral("择日住院");

// Fetches no more than the first row, so the select list does not matter; callers use "select 1".
bool HasRow(Database& db, const QString& sql, const Binds& binds) {
  QSqlQuery q = db.select(sql, binds);
  return q.next();
}

// The refusal of a step the save could not take, as the desk shows it.
struct Refused {
  // Thrown inside the save's try block, so the transaction guard goes out of scope uncommitted
  // before the texts are copied into the outcome.
  QString caption, message, detail;
};

}  // namespace

// A category can have rows under several FBBH00 values; the ordering makes the one with the lowest
// value give the name.
std::optional<QString> CentreOfCategory(Database& db, const QString& category) {
  QSqlQuery q = db.select("select YBMC00 from IC_YBBRLB where YBLB00 = :lvYBLB00 order by FBBH00",
                          {{":lvYBLB00", category.trimmed()}});
  if (!q.next()) return std::nullopt;
  return Trimmed(q.value(0));
}

// The join on both YBLB00 and FBBH00 means that a stay whose pair has no row in IC_YBBRLB yields
// nothing, even though the stay exists.
std::optional<PatientStayInfo> LoadPatientStay(Database& db, qint64 patientId, qint64 stayId,
                                               const PatientInfoSettings& s) {
  QString sql = QStringLiteral(
      "select a.ZYID00, c.HZDWMC, a.FBBH00, a.BRZT00, a.CSLX00 from BM_BRXXB0 c, ZY_BRXXB0 a, IC_YBBRLB b"
      " where c.BRID00 = a.BRID00 and a.YBLB00 = b.YBLB00 and a.FBBH00 = b.FBBH00 and c.BRID00 = :lvBRID00");
  Binds binds{{":lvBRID00", patientId}};
  if (stayId != 0) {
    sql += QStringLiteral(" and a.ZYID00 = :lvZYID00");
    binds.emplace_back(":lvZYID00", stayId);
  }
  // With stay 0 there is no stay condition, and the descending order then picks the patient's
  // highest ZYID00.
  QSqlQuery q = db.select(sql + QStringLiteral(" order by a.ZYID00 desc"), binds);
  if (!q.next()) return std::nullopt;
  PatientStayInfo info;
  info.stayId = q.value(0).toLongLong();
  info.partnerUnit = Trimmed(q.value(1));
  // All three must hold: FBBH00 is 3, the stay's BRZT00 is not "4", and the session's switch
  // allows typing.
  info.cardEditable = q.value(2).toInt() == 3 && Trimmed(q.value(3)) != QLatin1String("4") && s.cardEditable;
  info.transferType = Trimmed(q.value(4));
  return info;
}

// A stay that is not found leaves the struct's defaults in place, and the steps after the query
// still run with an empty centre and code.
StayDisease LoadStayDisease(Database& db, qint64 stayId, const PatientInfoSettings& s) {
  StayDisease d;
  QSqlQuery q = db.select("select A.DBZBM0, A.DBZMC0, A.RYLB00, A.YBZXLB, A.FBBH00, A.RZKS00, B.BMMC00"
                          " from ZY_BRXXB0 A left join BM_BMBM00 B on B.BMBH00 = A.RZKS00 where A.ZYID00 = :lvZYID00",
                          {{":lvZYID00", stayId}});
  if (q.next()) {
    d.code = Trimmed(q.value(0));
    d.name = Trimmed(q.value(1));
    d.admissionCategory = Trimmed(q.value(2));
    d.centre = Trimmed(q.value(3));
    d.fee = q.value(4).toInt();
    d.dept = q.value(5).toInt();
    d.deptName = Trimmed(q.value(6));
  }
  // The values are already copied into d, so the result is released before further queries use the
  // same connection.
  q.finish();
  d.interfaceCode = insurance::GetDBZInterfaceFlag(db, stayId);
  // Looked up by the stay's own centre, not by the interface code, because it decides between
  // kinds "2" and "0" wherever quotas do not apply.
  const bool specialOfClass2 =
      HasRow(db, "select 1 from vw_zy_tsdbz0 where YBZXLB = :lvYBZXLB and TSBZFL = '2'", {{":lvYBZXLB", d.centre}});
  if (d.interfaceCode != QLatin1String("-1")) {
    // An interface code other than "-1" gives kind "1" when the code has quota rows, when
    // dbzFormat is "Y", or when dbzQuotaSettle is anything but "N". With the default settings, "N"
    // for both, and no quota rows, the stay falls back to "2" or "0" as if it had no interface.
    if (HasRow(db, "select 1 from VW_ZY_DBZDEB where YBZXLB = :lvYBZXLB", {{":lvYBZXLB", d.interfaceCode}}) ||
        s.dbzFormat == QLatin1String("Y"))
      d.kind = QStringLiteral("1");
    else if (s.dbzQuotaSettle != QLatin1String("N"))
      d.kind = QStringLiteral("1");
    else
      d.kind = specialOfClass2 ? QStringLiteral("2") : QStringLiteral("0");
  } else {
    d.kind = specialOfClass2 ? QStringLiteral("2") : QStringLiteral("0");
  }
  // Has to follow the choice above: DiseaseQuota reads both the kind and the interface code from
  // d.
  d.quota = DiseaseQuota(db, d, d.code);
  // One of three reasons opens the group, and dbzControl can still close it. For example, fee 1
  // with dbzSelfPay "Y" opens it under dbzControl "R" but not under "P". A disease code already
  // stored is a reason by itself, whatever the fee.
  d.groupEnabled = ((s.dbzSelfPay == QLatin1String("Y") && d.fee == 1) ||
                    (s.dbzSplitInterface == QLatin1String("M") && d.fee != 1) || !d.code.isEmpty()) &&
                   s.dbzControl != QLatin1String("N") && s.dbzControl != QLatin1String("P");
  return d;
}

QString DiseaseQuota(Database& db, const StayDisease& d, const QString& code) {
  if (code.trimmed().isEmpty() || d.kind != QLatin1String("1")) return {};
  const QVariant v = db.scalar("select YBHDJE from VW_ZY_DBZDEB where YBBRLB = :lvYBBRLB and DBZBM0 = :lvDBZBM0",
                               {{":lvYBBRLB", d.interfaceCode}, {":lvDBZBM0", code.trimmed()}});
  // A null quota becomes empty text instead of an amount of zero, so the form can tell the two
  // apart.
  return v.isNull() ? QString() : Money::fromVariant(v).toString(2);
}

// Kind "1" is searched by the interface code, the other two by the stay's centre. The filter names
// its placeholders, so it must be used together with the binds returned beside it.
DiseaseList DiseaseListOf(const StayDisease& d) {
  if (d.kind == QLatin1String("1"))
    return {QStringLiteral("VW_ZY_DBZDEB"), QStringLiteral("YBZXLB = :lsYBZXLB"), {{":lsYBZXLB", d.interfaceCode}}};
  if (d.kind == QLatin1String("2"))
    return {QStringLiteral("vw_zy_tsdbz0"), QStringLiteral("YBZXLB = :lsYBZXLB and TSBZFL = :lsTSBZFL"),
            {{":lsYBZXLB", d.centre}, {":lsTSBZFL", QStringLiteral("2")}}};
  return {QStringLiteral("vw_zy_tsdbz0"), QStringLiteral("YBZXLB = :lsYBZXLB"), {{":lsYBZXLB", d.centre}}};
}

// Counts back from today's year and month. With today 2024-03-10, an old birth date of 1980-05-31
// and the ages "40" and "5", the year is 1984 and the month -2, which becomes October 1983, so the
// result is 1983-10-31. With "4" months it would be 31 November, which does not exist, and
// 1983-11-28 is returned.
std::optional<QDate> BirthDateFromYearsMonths(const QString& years, const QString& months, const QDate& oldBirth,
                                              const QDate& today) {
  const QString y = years.trimmed().isEmpty() ? QStringLiteral("0") : years.trimmed();
  const QString m = months.trimmed().isEmpty() ? QStringLiteral("0") : months.trimmed();
  bool okYears = false, okMonths = false;
  const int yearCount = y.toInt(&okYears);
  int monthCount = m.toInt(&okMonths);
  if (!okYears || !okMonths) return std::nullopt;
  // Limiting the months to 12 keeps the borrow below to a single year: the month is then at least
  // 1 - 12 = -11, and adding 12 brings it back to 1.
  if (monthCount > 12) monthCount = 0;
  int year = today.year() - yearCount;
  int month = today.month() - monthCount;
  if (month <= 0 && year != 0) {
    month += 12;
    --year;
  }
  // Without a valid old birth date, today's day of the month stands in.
  const int day = oldBirth.isValid() ? oldBirth.day() : today.day();
  const QDate birth(year, month, day);
  return birth.isValid() ? birth : QDate(year, month, 28);
}

QString InfoRefusalText(InfoRefusal r) {
  // There is no default label, so a compiler can warn when a new refusal is added without a text.
  switch (r) {
    case InfoRefusal::None: return {};
    case InfoRefusal::UnknownCentre: return QStringLiteral("病人的医保中心的名称不存在!");
    case InfoRefusal::NoAdmissionCategory: return QStringLiteral("入院类别不能为空!");
  }
  return {};
}

// Changes info in place, so the caller must save the same object it had checked. An unknown centre
// is reported before a blank admission category; in the second case the category may already be
// filled in.
InfoRefusal CheckPatientInfo(Database& db, PatientInfo& info, QString* category) {
  if (info.documentKind.trimmed().isEmpty()) info.documentKind = QStringLiteral("身份证");
  for (QString* v : {&info.cardNo, &info.insuredNo, &info.centreName})
    if (v->trimmed().isEmpty()) *v = QStringLiteral("0");
  // Cleared before the lookup, so a value from an earlier check does not survive a refusal or a
  // centre of "0".
  category->clear();
  if (info.centreName.trimmed() != QLatin1String("0")) {
    QSqlQuery q = db.select("select YBLB00 from IC_YBBRLB where YBMC00 = :lvYBMC00", {{":lvYBMC00", info.centreName.trimmed()}});
    if (!q.next()) return InfoRefusal::UnknownCentre;
    *category = Trimmed(q.value(0));
  }
  if (info.admissionCategory.trimmed().isEmpty()) return InfoRefusal::NoAdmissionCategory;
  return InfoRefusal::None;
}

// The tests run from left to right, so the stay's insurance category is read from the database
// only after the centre and the fee have passed.
bool NeedsInsuranceRegistration(Database& db, const insurance::YBExchangeSettings& yb, const PatientInfo& info) {
  return insurance::IsYBSchemeInList(yb, info.centreName.trimmed()) && info.feeName.trimmed() == kInsuredFee &&
         insurance::GetStayAdmissionCategory(db, QStringLiteral("0"), info.stayId) == QLatin1String("1") &&
         info.admissionCategory.trimmed() != kScheduledAdmission;
}

// The birth date is expected as yyyyMMdd: of "19800531" the part compared is "800531". If a
// 15-character number holds "800513" at its birth date instead, "19800513" is returned for the
// form to ask about.
QString BirthDateOfIdNumber(Database& db, const PatientInfo& info) {
  const QString number = info.documentNo.trimmed();
  if (info.documentKind.trimmed() != kResidentIdKind || number.isEmpty()) return {};
  if (CheckSFZHCode(db, number) != SfzhValid) return {};
  if (number.contains(info.birthDate.mid(2, 6))) return {};
  return number.size() == 15 ? QStringLiteral("19") + number.mid(6, 6) : number.mid(6, 8);
}

// A null registrar skips the insurer and goes straight to the transaction. The category must be
// the one CheckPatientInfo returned for this info.
InfoSaveOutcome SavePatientInfo(Database& db, const PatientInfo& info, const QString& category,
                                const PatientInfoSettings& s, const Operator& op, InsuranceRegistrar* registrar) {
  InfoSaveOutcome out;
  InsuredStay stay;
  InsuranceReply reply;
  if (registrar) {
    // The insurer is asked before anything is written here; its answer is
    // kept on the stay by the transaction below, or taken back.
    const QDateTime now = db.serverNow();
    stay.patientId = info.patientId;
    stay.stayId = info.stayId;
    stay.insuredNo = info.insuredNo.trimmed();
    stay.cardNo = info.cardNo.trimmed();
    stay.centreName = info.centreName.trimmed();
    stay.ruralFlag = QStringLiteral("0");
    // Date and time come from one reading of the server's clock, so they cannot fall on different
    // sides of midnight.
    stay.admissionDate = now.toString(QStringLiteral("yyyyMMdd"));
    stay.admissionTime = now.toString(QStringLiteral("HH:mm"));
    stay.deptName = info.deptName.trimmed();
    stay.category = info.admissionCategory.trimmed();
    // Ends a transaction that holds no writes before the insurer is asked; one with writes in it
    // is left alone.
    if (db.inTransaction() && !db.holdsWrites()) db.rollback();
    reply = registrar->RegisterStay(stay);
    // Only Registered goes on to the local writes. The other answers return here with ok still
    // false, so there is nothing to cancel or undo.
    switch (reply.status) {
      case InsuranceReply::Status::Registered: out.registered = true; break;
      case InsuranceReply::Status::NotWritten:
        out.plainBox = true;
        out.caption = QStringLiteral("提示");
        out.message = QStringLiteral("医保接口文件生成不成功,操作失败!");
        out.detail = reply.message;
        return out;
      case InsuranceReply::Status::Cancelled:
        out.plainBox = true;
        out.caption = QStringLiteral("提示");
        out.message = reply.message;
        return out;
      case InsuranceReply::Status::Refused:
        out.caption = reply.caption.isEmpty() ? QStringLiteral("医保操作失败") : reply.caption;
        out.message = reply.message;
        out.detail = reply.detail;
        return out;
    }
  }
  try {
    // Declared inside the try block so that it is gone before a catch block runs, and so before
    // the insurer is asked to cancel.
    TransactionGuard tx(db);
    // The insurer's serial is stored in the same transaction as the form's values, so neither is
    // kept without the other. A blank serial is stored as "0".
    if (out.registered)
      db.exec("update ZY_BRXXB0 set YBZYH0 = :lvYBZYH0, YBZYCS = :lvYBZYCS where ZYID00 = :lvZYID00",
              {{":lvYBZYH0", reply.serial.trimmed().isEmpty() ? QStringLiteral("0") : reply.serial.trimmed()},
               {":lvYBZYCS", reply.stayCount.trimmed()}, {":lvZYID00", info.stayId}});
    // AS_COMMIT "N" leaves the commit to the guard, since more updates follow in the same
    // transaction. A blank unit id is passed as null, not as 0.
    StoredProc sp(db, "SP_SF_BRXXB0_EDIT00");
    sp.set("ad_BRID00", double(info.patientId))
        .set("as_MRN000", info.recordNo)
        .set("as_BRBLH0", info.outpatientNo)
        .set("as_BRGFZH", info.publicNo.trimmed())
        .set("as_BRXM00", info.name.trimmed())
        .set("as_BRXB00", info.sex)
        .set("as_BRXX00", info.bloodType)
        .set("as_BRCSRQ", info.birthDate)
        .set("as_BRHYZK", info.marriage)
        .set("as_BRZY00", info.occupation)
        .set("as_BRMZ00", info.nation)
        .set("as_BRGJ00", info.nationality)
        .set("as_BRZJLX", info.documentKind)
        .set("as_BRZJBH", info.documentNo)
        .set("as_FBMC00", info.feeName)
        .set("as_BRDYFW", info.birthPlace)
        .set("as_BRDH00", info.homePhone)
        .set("as_GZDWDH", info.unitPhone)
        .set("as_BRGRDH", info.ownPhone)
        .set("as_BRLXDH", info.contactPhone)
        .set("as_BRJTDZ", info.homeAddress)
        .set("as_BRYB00", info.postcode)
        .set("as_BRYB01", info.postcode2)
        .set("as_TSSXMC", info.otherAttribute.trimmed())
        .set("ad_TYDWID", info.unitId.trimmed().isEmpty() ? QVariant() : QVariant(info.unitId.trimmed().toDouble()))
        .set("as_TYDWMC", info.unitName)
        .set("as_BRLXGX", info.relation)
        .set("as_BRLXXM", info.contactName)
        .set("as_BRLXDZ", info.contactAddress)
        .set("as_BRZTQK", info.workStatus)
        .set("as_BRJKQK", info.health)
        .set("ad_CZY000", op.id)
        .set("as_BRLX00", info.patientType)
        .set("as_YBICKH", info.cardNo)
        .set("as_YBID00", info.insuredNo)
        .set("as_YBLB00", category)
        .set("as_SFMZ00", "N")
        .set("as_CSLX00", info.transferType)
        .set("as_SFSY00", info.maternity ? "1" : "0")
        .set("as_SFBJ00", info.careCadre ? "1" : "0")
        .set("as_JG0000", info.origin.trimmed())
        .set("as_HZDWMC", info.partnerUnit.trimmed())
        .set("AS_COMMIT", "N");
    sp.exec();
    // The procedure reports a refusal through its result, so it has to be checked here and turned
    // into an exception to skip the remaining writes.
    if (!sp.succeeded()) throw Refused{QStringLiteral("操作失败"), sp.userMessage(), sp.systemMessage()};
    // Runs after the procedure, so the trimmed address written here is the one that stays in the
    // row.
    db.exec("update BM_BRXXB0 set BRJTDZ = :lvBRJTDZ, ZJXXLY = :lvZJXXLY where BRID00 = :lvBRID00",
            {{":lvBRJTDZ", info.homeAddress.trimmed()}, {":lvZJXXLY", info.identitySource}, {":lvBRID00", info.patientId}});
    // Blank disease fields are written as well, so emptying the choice on the form removes the
    // disease from the stay.
    db.exec("update ZY_BRXXB0 set DBZBM0 = :lvDBZBM0, DBZMC0 = :lvDBZMC0, RYLB00 = :lvRYLB00 where ZYID00 = :lvZYID00",
            {{":lvDBZBM0", info.diseaseCode.trimmed()}, {":lvDBZMC0", info.diseaseName.trimmed()},
             {":lvRYLB00", info.admissionCategory.trimmed()}, {":lvZYID00", info.stayId}});
    // With the switch off the blacklist is not touched; with it on, an unticked box is written as
    // "0" instead of being skipped.
    if (s.blacklist)
      PutBlacklistEntry(db, QString::number(info.patientId), info.name.trimmed(), info.sex.trimmed(),
                        info.blacklisted ? kBlacklistedNow : QStringLiteral("0"));
    tx.commit();
    out.ok = true;
    return out;
  } catch (const Refused& r) {
    out.caption = r.caption;
    out.message = r.message;
    out.detail = r.detail;
  } catch (const DbError& e) {
    out.caption = QStringLiteral("操作失败");
    out.message = QStringLiteral("修改病人信息失败!");
    out.detail = e.text();
  }
  // Reached only after a caught failure. The same stay data that was registered is sent for the
  // cancellation, and registered stays true, so registered without cancelled tells the caller that
  // the insurer did not confirm.
  if (out.registered) out.cancelled = registrar->CancelStay(stay, &out.cancelMessage);
  return out;
}

}  // namespace his::patients
