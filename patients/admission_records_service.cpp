/*
 * Builds the queries and procedure calls behind the list of stays and the correction of one stay's
 * admission record. Reads return trimmed text straight from the rows. The two writes each open a
 * TransactionGuard, run a procedure with as_commit set to N and commit once it has succeeded, so
 * an early return leaves nothing stored. A procedure's refusal comes back as a RecordOutcome,
 * while a DbError passes through to the caller. A correction starts from LoadStayRecord and ends
 * in SaveStayRecord, which also needs the diagnosis code as it stood before the edit.
 */
#include "patients/admission_records_service.h"

#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::patients {

namespace {

QString Trimmed(const QVariant& v) { return v.toString().trimmed(); }

QStringList Names(Database& db, const QString& sql, const Binds& binds = {}) {
  QStringList names;
  QSqlQuery q = db.select(sql, binds);
  while (q.next()) names << Trimmed(q.value(0));
  return names;
}

}  // namespace

PickRows SearchAdmissions(Database& db, const AdmissionRange& r) {
  QString sql = QStringLiteral(
      "select * from VW_ZY_BRZY00 where BRZT00 in ('0', '1') and RYRQ00 >= :lvRYRQ00 and RYRQ00 <= :lvRYRQ01");
  Binds binds{{":lvRYRQ00", r.fromDay}, {":lvRYRQ01", r.toDay}};
  // Adds a condition together with its bind, so a blank box leaves neither a placeholder without a
  // value nor a value without a placeholder.
  const auto add = [&](const QString& value, const char* condition, const char* bind) {
    if (value.trimmed().isEmpty()) return;
    sql += QString::fromLatin1(condition);
    binds.emplace_back(QString::fromLatin1(bind), value.trimmed());
  };
  add(r.recordNo, " and MRN000 = :lvMRN000", ":lvMRN000");
  add(r.inpatientNo, " and ZYH000 = :lvZYH000", ":lvZYH000");
  add(r.cardNo, " and BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')", ":lvICKH00");
  if (r.operWard != 0) {
    sql += QStringLiteral(" and DQBQ00 = :lvDQBQ00");
    binds.emplace_back(":lvDQBQ00", r.operWard);
  }
  // The ordering is appended last because the optional conditions above extend the where clause.
  return ReadPickRows(db, sql + QStringLiteral(" order by RYRQ00, ZYH000"), binds);
}

QString ReservationDayRefusal(const QString& mode, const QString& reservedDay, const QString& today) {
  const QString day = reservedDay.trimmed();
  // Plain text comparison orders days correctly because YYYYMMDD has a fixed width. With a stay
  // reserved for 20300510, both modes are refused on 20300509, both pass on 20300510, and on
  // 20300511 cancelling passes while accepting is refused. A blank reserved day can be cancelled
  // but not accepted.
  if (day > today || (mode == kAcceptReservation && day != today))
    return QStringLiteral("非法操作,病人预约的日期未到，不能接收该病人!");
  return {};
}

RecordOutcome ProcessReservation(Database& db, qint64 stayId, const QString& mode, const Operator& op) {
  TransactionGuard tx(db);
  StoredProc sp(db, QStringLiteral("SP_ZY_YYBRGL"));
  sp.set("ad_ZYID00", stayId)
      .set("ad_CZY000", op.id)
      .set("as_CZYXM0", op.name)
      .set("as_CZBZ00", mode)
      .set("as_commit", QStringLiteral("N"));
  sp.exec();
  // Returning before the commit leaves the guard to roll back whatever the procedure did.
  if (!sp.succeeded()) return {sp.userMessage(), sp.systemMessage()};
  tx.commit();
  return {};
}

std::optional<StayRecord> LoadStayRecord(Database& db, qint64 stayId) {
  // Columns are read by position below, so the select list and the indexes must change together;
  // two of them are both called BMMC00. The left join keeps a stay without an admitting doctor,
  // while the two inner joins drop one whose ward or department is not found.
  QSqlQuery q = db.select(
      "select A.ZYID00, A.BRID00, A.ZYH000, A.RYRQ00, A.RYSJ00, A.RYZD00, A.RYZDMC, A.RYSQK0, A.RYLB00, C.BMMC00,"
      " D.BMMC00, A.RYCWH0, A.SXYS00, A.SXYSXM, A.ZZYS00, A.ZZYSXM, A.ZRYS00, A.ZRYSXM, A.SZYS00, B.XM0000, A.YBZYH0"
      " from ZY_BRXXB0 A left join BM_YGBM00 B on A.SZYS00 = B.YGBH00"
      " join BM_BMBM00 C on A.RYBQ00 = C.BMBH00 join BM_BMBM00 D on A.RZKS00 = D.BMBH00"
      " where A.ZYID00 = :lvZYID00",
      {{":lvZYID00", stayId}});
  if (!q.next()) return std::nullopt;
  StayRecord r;
  r.stayId = q.value(0).toLongLong();
  r.patientId = q.value(1).toLongLong();
  r.inpatientNo = Trimmed(q.value(2));
  r.day = Trimmed(q.value(3));
  r.time = Trimmed(q.value(4));
  r.diagnosisCode = Trimmed(q.value(5));
  r.diagnosisName = Trimmed(q.value(6));
  r.condition = Trimmed(q.value(7));
  r.category = Trimmed(q.value(8));
  r.ward = Trimmed(q.value(9));
  r.dept = Trimmed(q.value(10));
  r.bed = Trimmed(q.value(11));
  // A null doctor id reads as 0, which SaveStayRecord treats as no doctor.
  r.resident = {q.value(12).toInt(), Trimmed(q.value(13))};
  r.attending = {q.value(14).toInt(), Trimmed(q.value(15))};
  r.chief = {q.value(16).toInt(), Trimmed(q.value(17))};
  r.admitting = {q.value(18).toInt(), Trimmed(q.value(19))};
  r.insuranceSerial = Trimmed(q.value(20));
  return r;
}

QStringList RecordWardNames(Database& db) {
  return Names(db, "select BMMC00 from VW_ZY_BQMC00 where BMXZ00 = '9' and NVL(CZBZ00, '0') <> '2' order by BH0000");
}

QStringList DepartmentsOfWard(Database& db, const QString& ward, bool openOnly) {
  // BM_BMBM00 is joined twice: A finds the ward by its name, B links it to departments, and C
  // supplies their names. A null CZBZ00 counts as open.
  return Names(db,
               QStringLiteral("select C.BMMC00 from BM_BMBM00 A, BM_BQKS00 B, BM_BMBM00 C"
                              " where A.BMBH00 = B.BQH000 and B.KSH000 = C.BMBH00 and A.BMMC00 = :lvBMMC00") +
                   (openOnly ? QStringLiteral(" and NVL(C.CZBZ00, '0') <> '2'") : QString()) +
                   QStringLiteral(" order by C.BMBH00"),
               {{":lvBMMC00", ward.trimmed()}});
}

QStringList BedsOfWard(Database& db, const QString& ward, qint64 stayId) {
  // The union drops the duplicate when the view already lists the held bed, and "order by 1" sorts
  // the combined result. The ward name is bound twice, once for each half.
  return Names(db,
               "select CH0000 from VW_ZY_CWK000 where BQMC00 = :lvBQMC00"
               " union select c.CH0000 from BM_CWK000 c join BM_BMBM00 b on b.BMBH00 = c.BQH000"
               " where b.BMMC00 = :lvBQMC01 and c.ZYID00 = :lvZYID00 order by 1",
               {{":lvBQMC00", ward.trimmed()}, {":lvBQMC01", ward.trimmed()}, {":lvZYID00", stayId}});
}

RecordOutcome SaveStayRecord(Database& db, const StayRecord& r, const QString& oldDiagnosisCode, const Operator& op) {
  TransactionGuard tx(db);
  StoredProc sp(db, QStringLiteral("SP_ZY_BRXX00_EDIT00"));
  // Sends a name only beside a positive id, so typed text without a doctor behind it goes out
  // blank. A null name argument means that only the id is passed, as for the admitting doctor.
  const auto doctor = [&sp](const char* id, const char* name, const StayDoctorRef& d) {
    sp.set(QString::fromLatin1(id), d.id);
    if (name) sp.set(QString::fromLatin1(name), d.id > 0 ? d.name : QString());
  };
  sp.set("ad_BRID00", r.patientId)
      .set("as_RYRQ00", r.day)
      .set("as_RYSJ00", r.time)
      .set("ad_RYCZY0", op.id)
      .set("as_CZYXM0", op.name)
      .set("as_RYZD00", r.diagnosisCode.trimmed())
      .set("as_RYSQK0", r.condition.trimmed())
      .set("as_RYLB00", r.category.trimmed())
      .set("as_RYBQMC", r.ward.trimmed())
      .set("as_RZKSMC", r.dept.trimmed())
      .set("as_RYCWH0", r.bed.trimmed())
      .set("as_BRZT00", QVariant())
      .set("ad_ZYID00", r.stayId)
      .set("as_commit", QStringLiteral("N"));
  doctor("ad_ZZYS00", "as_ZZYSXM", r.attending);
  doctor("ad_ZRYS00", "as_ZRYSXM", r.chief);
  doctor("ad_SXYS00", "as_SXYSXM", r.resident);
  doctor("ad_SZYS00", nullptr, r.admitting);
  sp.exec();
  if (!sp.succeeded()) return {sp.userMessage(), sp.systemMessage()};
  // Both code and name are needed here. The first update runs after the procedure and matches on
  // the new code, so it writes the name only if the procedure stored that code.
  if (!r.diagnosisCode.trimmed().isEmpty() && !r.diagnosisName.trimmed().isEmpty()) {
    const Binds b{{":zdm", r.diagnosisCode.trimmed()}, {":zdmc", r.diagnosisName.trimmed()}, {":z", r.stayId}};
    db.exec("update ZY_BRXXB0 set RYZDMC = :zdmc where ZYID00 = :z and RYZD00 = :zdm", b);
    // The ward's admission diagnosis of the old code follows (the first such row).
    db.exec("update BQ_BRZDXX set ZDM000 = :zdm, ZDMC00 = :zdmc where ID0000 = (select min(ID0000) from BQ_BRZDXX"
            " where ZYID00 = :z and ZDLB00 = '2' and ZDM000 = :old)",
            {{":zdm", r.diagnosisCode.trimmed()}, {":zdmc", r.diagnosisName.trimmed()}, {":z", r.stayId},
             {":old", oldDiagnosisCode.trimmed()}});
  }
  tx.commit();
  return {};
}

std::optional<qint64> StayOfInpatientNo(Database& db, const QString& inpatientNo) {
  // min() yields one null row when nothing matches, hence the null test. When several stays share
  // the number, the lowest stay id is taken.
  const QVariant v = db.scalar("select min(ZYID00) from ZY_BRXXB0 where ZYH000 = :lvZYH000", {{":lvZYH000", inpatientNo.trimmed()}});
  if (v.isNull()) return std::nullopt;
  return v.toLongLong();
}

}  // namespace his::patients
