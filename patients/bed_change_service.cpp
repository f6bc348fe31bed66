/*
 * Supplies ward lists and carries out bed changes for the bed desk, and reads the settings and
 * choices for placing a patient. The SQL text of the two big lists is handed out apart from the
 * loaders, so a caller can re-sort it and pass it back with the same ward binds. Changing,
 * reserving and releasing a bed fill a procedure's parameters and then share RunBedProcedure,
 * which turns a refusal into a DbError. No state is kept between calls; bed numbers must be made
 * whole with FullBedNo before they reach the procedures.
 */
#include "patients/bed_change_service.h"

#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::patients {

namespace {

// Column 0 becomes the name and column 1 the value, so a statement passed here must select the
// caption before the code. NULL turns into an empty string.
QList<CodeChoice> ReadChoices(Database& db, const QString& sql, const Binds& binds = {}) {
  QList<CodeChoice> out;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) out.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
  return out;
}

// A doctor number of 0 or less means none and goes out as a typed NULL, so the procedure does not
// receive 0 as if it were a doctor.
QVariant DoctorOrNull(qint64 no) { return no > 0 ? QVariant(no) : QVariant(QMetaType(QMetaType::LongLong)); }

// One bed change: its procedure commits it; a refusal leaves nothing behind.
void RunBedProcedure(Database& db, StoredProc& sp) {
  TransactionGuard tx(db);
  // With "Y" the procedure commits its own work; the guard's commit after the success check only
  // closes the transaction on this side.
  sp.set("AS_COMMIT", "Y");
  sp.exec();
  if (!sp.succeeded()) throw DbError(sp.userMessage(), sp.systemMessage());
  tx.commit();
}

}  // namespace

QList<CodeChoice> LoadWardChoices(Database& db) {
  return ReadChoices(db,
                     "select BMMC00, BMBH00 from VW_ZY_BQMC00 where BMXZ00 = '9' and NVL(CZBZ00, '0') <> '2'"
                     " order by BH0000");
}

// A patient yields one row for his own bed and one for each reserved bed: with two reserved beds
// in the ward he appears three times, BCBZ00 being 1, 0 and 0. The second half tests the bed's
// ward, not the patient's, so a patient of another ward shows up with a bed he reserves here. Both
// halves must keep the same column order.
QString WardPatientsSql() {
  return QStringLiteral(
      "select RYCWH0, ZYH000, XM0000, XB0000, RYZD00, RYSQK0, ZZYSXM, ZRYSXM, SXYSXM, ZZYS00, ZRYS00, SXYS00,"
      " 1 as BCBZ00 from ZY_BRXXB0 where DQBQ00 = :lvBQH000 and BRZT00 in ('2', '20')"
      " union all"
      " select C.CH0000, B.ZYH000, B.XM0000, B.XB0000, B.RYZD00, B.RYSQK0, B.ZZYSXM, B.ZRYSXM, B.SXYSXM, B.ZZYS00,"
      " B.ZRYS00, B.SXYS00, 0 from ZY_BRXXB0 B, BM_CWK000 C"
      " where C.CWZT00 = '2' and C.BQH000 = :lvBQH001 and B.ZYID00 = C.ZYID00 and B.BRZT00 in ('2', '20')"
      " order by RYCWH0");
}

QString FreeBedsSql() {
  return QStringLiteral(
      "select CH0000, CWDJMC, FJH000, CWXZ00, CWF000, CWYJ00, ZRHS00, ZRHSXM, ZYYS00, ZYYSXM, ZZYS00, ZZYSXM,"
      " ZRYS00, ZRYSXM from VW_BQ_YXCW00 where BQH000 = :lvBQH000 order by CH0000");
}

// Each name must be an output column of WardPatientsSql, because the order by of a union can refer
// only to those.
GridSortColumns WardPatientColumns() {
  return {{"XM0000", "RYCWH0", "ZYH000", "BCBZ00", "XB0000", "RYZD00", "RYSQK0"}};
}

GridSortColumns FreeBedColumns() {
  return {{"CH0000", "FJH000", "CWDJMC", "CWF000", "CWXZ00", "ZRHSXM", "ZYYSXM", "ZZYSXM", "ZRYSXM"}};
}

PickRows LoadWardPatients(Database& db, int ward, const QString& sql) {
  return ReadPickRows(db, sql, {{":lvBQH000", ward}, {":lvBQH001", ward}});
}

PickRows LoadFreeBeds(Database& db, int ward, const QString& sql) {
  return ReadPickRows(db, sql, {{":lvBQH000", ward}});
}

// With prefix "3A", bed "3A12" is found at 0 and cut after 2 characters to "12"; FullBedNo joins
// "3A" and "12" again for the procedures.
QString CutBedPrefix(const QString& bed, const QString& prefix) {
  const QString b = bed.trimmed();
  if (prefix.isEmpty()) return b;
  const int at = b.indexOf(prefix);
  return at < 0 ? b : b.mid(at + prefix.size());
}

QString FullBedNo(const QString& prefix, const QString& shown) { return (prefix + shown).trimmed(); }

PatientSummary GetPatientSummary(Database& db, const QString& inpatientNo) {
  StoredProc sp(db, "SP_BQ_GETBRXX");
  // The patient id goes in as NULL, so the inpatient number alone names the patient.
  sp.set("PBRID00", QVariant()).set("PZYHGHH", inpatientNo.trimmed());
  sp.exec();
  return {sp.text("PYBMC00"), Money::fromVariant(sp.get("PZYYE00")).toString(2)};
}

void ChangeBed(Database& db, const QString& presentBed, const QString& newBed, const BedDoctors& doctors,
               int operatorId) {
  StoredProc sp(db, "SP_BQ_BRHC00");
  sp.set("PCH0000", presentBed).set("PBHCH00", newBed);
  sp.set("PZZYS00", DoctorOrNull(doctors.attending)).set("PZRYS00", DoctorOrNull(doctors.director));
  sp.set("PSXYS00", DoctorOrNull(doctors.resident)).set("PCZY000", operatorId);
  RunBedProcedure(db, sp);
}

void ReserveBed(Database& db, const QString& presentBed, const QString& bed, int operatorId) {
  StoredProc sp(db, "SP_BQ_BRBC00");
  sp.set("PXCH000", presentBed).set("PBCH000", bed).set("PCZY000", operatorId);
  RunBedProcedure(db, sp);
}

void ReleaseBed(Database& db, const QString& bed, int operatorId) {
  StoredProc sp(db, "SP_BQ_BRTC00");
  // PCH0000 is the bed given up here, while in ChangeBed it is the bed the patient leaves;
  // ReserveBed passes the present bed as PXCH000 instead.
  sp.set("PCH0000", bed).set("PCZY000", operatorId);
  RunBedProcedure(db, sp);
}

// A setting without a row keeps its default, which leaves all three flags false. Names and values
// are compared in upper case, so a stored "y" counts as "Y". With RYZD "Y" and RYZDSFXS "N" the
// diagnosis is both required and shown.
WardAdmissionSettings LoadWardAdmissionSettings(Database& db) {
  QString ysks, ryzd = QStringLiteral("N"), shown = QStringLiteral("N");
  QSqlQuery q = db.select(
      "select NAME00, VALUE0 from XT_XTCS00 where NAME00 in ('BQ_SZYS_YSKS', 'BQ_SZYS_RYZD', 'BQ_SZYS_RYZDSFXS')");
  while (q.next()) {
    const QString name = q.value(0).toString().trimmed().toUpper();
    const QString value = q.value(1).toString().trimmed().toUpper();
    if (name == QLatin1String("BQ_SZYS_YSKS")) ysks = value;
    else if (name == QLatin1String("BQ_SZYS_RYZD")) ryzd = value;
    else if (name == QLatin1String("BQ_SZYS_RYZDSFXS")) shown = value;
  }
  WardAdmissionSettings s;
  s.departmentFollowsResident = ysks == QLatin1String("Y");
  s.diagnosisRequired = ryzd == QLatin1String("Y");
  // A diagnosis that must be entered is shown, whatever the other setting says.
  s.diagnosisShown = s.diagnosisRequired || (!shown.isEmpty() && shown != QLatin1String("N"));
  return s;
}

QList<CodeChoice> LoadNursingLevels(Database& db) {
  return ReadChoices(db, "select ZLXMJC, ZLXMID from VW_BQ_HLYZXM order by ZLXMID");
}

QList<CodeChoice> LoadWardDepartments(Database& db, int ward) {
  // The department name comes from a subselect, so a department without a BM_BMBM00 record stays
  // in the list with an empty name.
  return ReadChoices(db,
                     "select (select b.BMMC00 from BM_BMBM00 b where a.KSH000 = b.BMBH00) as KSMC00, a.KSH000"
                     " from BM_BQKS00 a where a.BQH000 = :lvBQH000 order by a.KSH000",
                     {{":lvBQH000", ward}});
}

QString ResidentDepartment(Database& db, qint64 doctor) {
  return db.scalar("select BMBH00 from VW_BQ_ZYYS00 where YGBH00 = :lvYGBH00", {{":lvYGBH00", doctor}})
      .toString()
      .trimmed();
}

}  // namespace his::patients
