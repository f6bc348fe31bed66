/*
 * Builds and runs the patient finder's queries and decides whether a chosen patient may go on to
 * admission. A search becomes one select over VW_ZY_BRXX00 whose text and binds grow together, so
 * typed values reach the database as binds and not as SQL. FindPatients runs that select; once a
 * row is picked, CheckChosenPatient works from its BRID00 and FBBH00 and stops at the first
 * refusal. ReadOpenRequest and PatientStays supply the data the next form starts from. The
 * functions only read, and they keep nothing between calls.
 */
#include "patients/patient_finder_service.h"

#include <QDateTime>

#include "core/db/money.h"

namespace his::patients {

namespace {

// Adds the condition and its bind as a pair. The % goes at the end only, so "12" is bound as "12%"
// and matches 1203 but not 3012. The condition brings its own leading " and " and must name the
// same placeholder as the bind.
void like(SearchSql& q, const char* condition, const char* bind, const QString& text) {
  q.sql += QLatin1String(condition);
  q.binds.push_back({QString::fromLatin1(bind), text + QLatin1Char('%')});
}

// A blank card adds no condition, so the select stays unrestricted. A given card must match whole,
// unlike the prefix searches, and counts only through an IC_YHXX00 row with ZT0000 '1'.
void byCard(SearchSql& q, const QString& card) {
  if (card.trimmed().isEmpty()) return;
  q.sql += " and a.BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')";
  q.binds.push_back({":lvICKH00", card.trimmed()});
}

// The first day a prescription counts from: the day of the server's time
// less a third of a day and the configured number of days.
QString prescriptionStart(Database& db, const QString& daysText) {
  bool ok = false;
  // Text that is not an integer, the empty string included, falls back to 2 days below; "0" is a
  // valid setting.
  const int days = daysText.trimmed().toInt(&ok);
  QSqlQuery q = db.select("select SERVER_DATE(), SERVER_TIME() from DUAL");
  q.next();
  QDateTime now = QDateTime::fromString(q.value(0).toString() + q.value(1).toString(), "yyyyMMddHH:mm:ss");
  // The eight hours come off before the time is cut away, so the counted day changes at 08:00.
  // With "2", 07:30 on the 10th becomes 23:30 on the 9th and gives the 7th, while 09:00 on the
  // 10th gives the 8th.
  return now.addSecs(-8 * 3600).addDays(-(ok ? days : 2)).toString("yyyyMMdd");
}

// A '1' row counts unless a '0' row of the same patient points back to it through BCCFH0. A '0' or
// '4' row counts only when its own BCCFH0 is null.
bool hasOpenPrescriptions(Database& db, qint64 patient, const QString& daysText) {
  return db.scalar("select count(*) from YF_MZCF00 C where C.BRID00 = :lvBRID00 and C.SRRQ00 >= :lvSRRQ00 and ("
                   " (C.CFZT00 = '1' and not exists (select 1 from YF_MZCF00 D where D.BRID00 = C.BRID00"
                   "  and D.CFZT00 = '0' and D.BCCFH0 = C.CFLSH0))"
                   " or (C.CFZT00 in ('0', '4') and C.BCCFH0 is null))",
                   {{":lvBRID00", patient}, {":lvSRRQ00", prescriptionStart(db, daysText)}})
             .toLongLong() > 0;
}

// A stay without CYRQ00 counts as current, whatever its BRZT00.
bool inHospital(Database& db, qint64 patient) {
  return db.scalar("select count(*) from ZY_BRXXB0 where BRID00 = :lvBRID00 and CYRQ00 is null",
                   {{":lvBRID00", patient}})
             .toLongLong() > 0;
}

// Unsettled outpatient charges, leaving out the card items (IC_SFDM).
Money unsettledOutpatientCharges(Database& db, qint64 patient) {
  // The sum is null without matching rows, hence the coalesce to 0. Amounts keep their signs, so
  // 50 and -50 add up to nothing unsettled.
  return Money::fromVariant(
      db.scalar("select coalesce(sum(b.HJJE00), 0) from SF_BRFY00 a, SF_FYMX00 b where a.DJH000 = b.DJH000"
                " and a.BRID00 = :lvBRID00 and a.JZDH00 = 0 and not exists (select 1 from XT_XTCS00 x"
                " where x.NAME00 = 'IC_SFDM' and trim(x.VALUE0) = cast(b.XMBH00 as varchar(20)))",
                {{":lvBRID00", patient}}));
}

}  // namespace

SearchSql BuildFinderSearch(const FinderSearch& s) {
  SearchSql q;
  // The always true 1 = 1 lets each later condition start with " and ", whichever of them are
  // present.
  q.sql = "select * from VW_ZY_BRXX00 a where 1 = 1";
  if (s.kind == QLatin1String("1")) {
    byCard(q, s.requestCardNo);
  } else {
    switch (s.tab) {
      case FinderTab::Card:
        byCard(q, s.cardNo);
        break;
      case FinderTab::PatientInfo:
        if (!s.name.isEmpty()) like(q, " and a.BRXM00 like :lvBRXM00", ":lvBRXM00", s.name);
        if (!s.number.isEmpty()) {
          // The record number is a column of the view, but the inpatient number is looked up among
          // the stays. An earlier stay's number therefore finds the patient too, unless that stay
          // has BRZT00 '9'.
          if (s.byRecordNo)
            like(q, " and a.MRN000 like :lvMRN000", ":lvMRN000", s.number);
          else
            like(q, " and a.BRID00 in (select BRID00 from ZY_BRXXB0 where BRZT00 <> '9' and ZYH000 like :lvZYH000)",
                 ":lvZYH000", s.number.trimmed());
        }
        if (!s.idNumber.isEmpty()) like(q, " and a.BRZJBH like :lvBRZJBH", ":lvBRZJBH", s.idNumber);
        break;
      case FinderTab::Outpatient:
        if (!s.outpatientNo.trimmed().isEmpty())
          like(q, " and a.BRBLH0 like :lvBRBLH0", ":lvBRBLH0", s.outpatientNo.trimmed());
        break;
      case FinderTab::Request:
        q.sql += " and a.BRID00 in (select BRID00 from YS_BRZYSQ where SQRQ00 between :lvKSRQ00 and :lvJSRQ00"
                 " and JSBZ00 = '0')";
        q.binds.push_back({":lvKSRQ00", s.fromDate});
        q.binds.push_back({":lvJSRQ00", s.toDate});
        break;
    }
  }
  // An order by must end the statement, so new conditions have to be added above this point. The
  // ward condition can still follow because it sits in the other branch.
  if (s.mode == kFinderAdmission) {
    q.sql += " order by CZRQ00";
  } else if (s.mode == kFinderEditPatient && s.deskWard != 0) {
    q.sql += " and exists (select 1 from ZY_BRXXB0 z where z.BRID00 = a.BRID00 and z.DQBQ00 = :lvDQBQ00)";
    q.binds.push_back({":lvDQBQ00", qint64(s.deskWard)});
  }
  return q;
}

bool HasOpenRequest(Database& db, qint64 patientId) {
  return db.scalar("select count(*) from YS_BRZYSQ where BRID00 = :lvBRID00 and JSBZ00 = '0'",
                   {{":lvBRID00", patientId}})
             .toLongLong() > 0;
}

PickRows FindPatients(Database& db, const FinderSearch& search) {
  const SearchSql q = BuildFinderSearch(search);
  PickRows rows = ReadPickRows(db, q.sql, q.binds);
  // Only the first row decides: if its patient has no open request, all rows are dropped. Request
  // dates play no part here.
  if (search.kind == QLatin1String("1") && rows.size() > 0 &&
      !HasOpenRequest(db, rows.value(0, "BRID00").toLongLong()))
    rows.rows.clear();
  return rows;
}

FinderCheck CheckChosenPatient(Database& db, const QString& mode, const QVariantMap& row,
                               const FinderCheckSettings& settings) {
  const qint64 patient = row.value("BRID00").toLongLong();
  if (mode == kFinderReservation && settings.prescriptionCheck &&
      hasOpenPrescriptions(db, patient, settings.prescriptionDays))
    return {FinderRefusal::OpenPrescriptions};
  // Modes outside the two admissions leave here with refusal None, before any query has run.
  if (mode != kFinderAdmission && mode != kFinderReservation) return {};
  if (inHospital(db, patient)) return {FinderRefusal::InHospital};
  // The cheap tests come first, so the charges are summed only for category 11 and only while the
  // switch forbids such patients.
  if (!settings.publicFundedAllowed && row.value("FBBH00").toString().trimmed() == QLatin1String("11") &&
      !unsettledOutpatientCharges(db, patient).isZero())
    return {FinderRefusal::PublicFundedCharges};
  // The latest stay is the one with the highest ZYID00. With stay 100 at '5' and stay 120 at '1'
  // the patient passes, as only 120 is read. An absconded stay without CYRQ00 has already been
  // refused as InHospital.
  QSqlQuery q = db.select("select ZYID00, BRZT00 from ZY_BRXXB0 where ZYID00 ="
                          " (select max(ZYID00) from ZY_BRXXB0 where BRID00 = :lvBRID00)",
                          {{":lvBRID00", patient}});
  if (q.next() && q.value(1).toString().trimmed() == QLatin1String("5"))
    return {FinderRefusal::Absconded, q.value(0).toLongLong()};
  return {};
}

OpenRequest ReadOpenRequest(Database& db, qint64 patientId, const QString& fromDate, const QString& toDate) {
  // The left joins keep a request whose ward, department or doctor has no match; those names then
  // come back empty. The column order here must agree with the indexes read below.
  QString sql =
      "select w.BMMC00, k.BMMC00, r.CH0000, r.ZDMC00, r.ZDM000, r.YSGZH0, y.ZWXM00 from YS_BRZYSQ r"
      " left join BM_BMBM00 w on w.BMBH00 = r.BQH000 left join BM_BMBM00 k on k.BMBH00 = r.KSH000"
      " left join BM_YGBM00 y on y.YGBH00 = r.YSGZH0 where r.BRID00 = :lvBRID00 and r.JSBZ00 = '0'";
  Binds binds{{":lvBRID00", patientId}};
  // One date is enough to add the range, and both are then bound, so callers pass both or neither.
  if (!fromDate.isEmpty() || !toDate.isEmpty()) {
    sql += " and r.SQRQ00 between :lvKSRQ00 and :lvJSRQ00";
    binds.push_back({":lvKSRQ00", fromDate});
    binds.push_back({":lvJSRQ00", toDate});
  }
  sql += " order by r.SQRQ00 desc";
  QSqlQuery q = db.select(sql, binds);
  OpenRequest r;
  if (!q.next()) return r;
  auto text = [&q](int i) { return q.value(i).toString().trimmed(); };
  r.ward = text(0);
  r.department = text(1);
  r.bed = text(2);
  r.diagnosisName = text(3);
  r.diagnosisCode = text(4);
  r.doctorId = q.value(5).toLongLong();
  r.doctorName = text(6);
  return r;
}

PickRows PatientStays(Database& db, qint64 patientId) {
  // Newest means the highest ZYID00, the same rule CheckChosenPatient uses for the latest stay.
  return ReadPickRows(db, "select * from ZY_BRXXB0 where BRID00 = :lvBRID00 order by ZYID00 desc",
                      {{":lvBRID00", patientId}});
}

}  // namespace his::patients
