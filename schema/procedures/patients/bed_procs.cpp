// The bed procedures of the wards, on the bed register BM_CWK000 ('0' free,
// '1' a patient's own bed, '2' a bed a patient reserves besides his own):
//
// SP_BQ_BRHC00(PCH0000 present bed, PBHCH00 new bed, PZZYS00 attending,
// PZRYS00 director, PSXYS00 resident, PCZY000 operator): moves a stay in the
// ward from the present bed to the new one. From the patient's own bed the
// stay takes the new bed and the three doctors (an empty number clears the
// doctor) and the old bed is free; from a bed the patient reserves, the
// reservation moves to the new bed and the stay's own bed and doctors stay.
// SP_BQ_BRBC00(PXCH000 the patient's bed, PBCH000 the bed, PCZY000): the
// stay in the first bed reserves the second ('2').
// SP_BQ_BRTC00(PCH0000 the reserved bed, PCZY000): frees it ('0').
// The kept-bed log (BQ_BRBCRZ) opens a period at the reservation and closes
// it at the release.
// Each refuses, by raising, a bed that is missing, not free (not reserved,
// for the release) or of another ward, and a bed no patient of the ward lies
// in; the stay is locked before its beds, so two desks taking one free bed
// wait for each other and the second is refused. They commit unless called
// with AS_COMMIT "N".
//
// SP_BQ_GETBRXX(PBRID00 in/out, PZYHGHH in/out inpatient number): the
// summary of the newest stay of the number (or, without one, of the
// patient) that is not cancelled: stay id, name, sex, bed, ward name, birth
// date, the amount the ward may still spend (SF_BQ_KYJE00), the fee
// category, the insurance scheme's name (the fee category's name for a
// stay without one), the insured patient's category, the scheme code and
// the admission category. No such stay raises.
#include "core/db/stored_proc.h"
#include "schema/procedures/patients/patients_procedures.h"

namespace his::schema::procedures {

namespace {

const QString kInWard = QStringLiteral("('2','20')");

struct StayInBed {
  qint64 stay = 0;
  int ward = 0;
  bool reserved = false;  // found through a bed the stay reserves
};

[[noreturn]] void raise(const QString& procedure, const QString& message) { throw procedureError(procedure, message); }

// The stay in the ward that lies in the bed or reserves it; 0 for none.
StayInBed StayOfBed(Database& db, const QString& bed) {
  StayInBed s;
  QSqlQuery own = db.select("select max(ZYID00) from ZY_BRXXB0 where RYCWH0 = :lvCH0000 and BRZT00 in " + kInWard,
                            {{":lvCH0000", bed}});
  if (own.next() && !own.value(0).isNull()) s.stay = own.value(0).toLongLong();
  own.finish();
  if (s.stay == 0) {
    const QVariant held = db.scalar("select ZYID00 from BM_CWK000 where CH0000 = :lvCH0000 and CWZT00 = '2'",
                                    {{":lvCH0000", bed}});
    if (held.isNull()) return s;
    s.stay = held.toLongLong();
    s.reserved = true;
  }
  return s;
}

// Locks the stay and checks that it is still in its ward; its ward.
int LockStayInWard(Database& db, const QString& procedure, qint64 stay, const QString& bed) {
  QSqlQuery q = db.select("select BRZT00, DQBQ00 from ZY_BRXXB0 where ZYID00 = :lvZYID00 for update",
                          {{":lvZYID00", stay}});
  if (!q.next()) raise(procedure, QStringLiteral("床位%1没有在院病人!").arg(bed));
  const QString state = q.value(0).toString().trimmed();
  const int ward = q.value(1).toInt();
  q.finish();
  if (state != QLatin1String("2") && state != QLatin1String("20"))
    raise(procedure, QStringLiteral("床位%1没有在院病人!").arg(bed));
  return ward;
}

struct BedRow {
  bool exists = false;
  QString state;
  int ward = 0;
  qint64 stay = 0;
};

BedRow LockBed(Database& db, const QString& bed) {
  BedRow b;
  QSqlQuery q = db.select("select NVL(CWZT00, '0'), BQH000, ZYID00 from BM_CWK000 where CH0000 = :lvCH0000 for update",
                          {{":lvCH0000", bed}});
  if (q.next()) {
    b.exists = true;
    b.state = q.value(0).toString().trimmed();
    b.ward = q.value(1).toInt();
    b.stay = q.value(2).toLongLong();
  }
  return b;
}

// The free bed of the stay's ward the stay is to take, locked.
void LockFreeBedOfWard(Database& db, const QString& procedure, const QString& bed, int ward) {
  const BedRow b = LockBed(db, bed);
  if (!b.exists) raise(procedure, QStringLiteral("床位%1不存在!").arg(bed));
  if (b.state != QLatin1String("0")) raise(procedure, QStringLiteral("床位%1不是空床!").arg(bed));
  if (b.ward != ward) raise(procedure, QStringLiteral("床位%1不是病人所在病区的床位!").arg(bed));
}

QVariant DoctorOrNull(qint64 no) { return no > 0 ? QVariant(no) : QVariant(QMetaType(QMetaType::LongLong)); }

QVariant DoctorName(Database& db, const QString& procedure, qint64 no) {
  if (no <= 0) return QVariant(QMetaType(QMetaType::QString));
  const QVariant name = db.scalar("select NVL(ZWXM00, XM0000) from BM_YGBM00 where YGBH00 = :lvYGBH00", {{":lvYGBH00", no}});
  if (name.isNull()) raise(procedure, QStringLiteral("医生%1不存在!").arg(no));
  return name.toString().trimmed();
}

void changeBed(ProcCall& c) {
  const QString proc = QStringLiteral("SP_BQ_BRHC00");
  Database& db = c.db();
  const QString present = c.text("PCH0000");
  const QString target = c.text("PBHCH00");
  if (present.isEmpty() || target.isEmpty()) raise(proc, QStringLiteral("新床号和现床号必须填写！"));
  if (present == target) raise(proc, QStringLiteral("新床号和现床号一样，换床无效！"));
  const StayInBed s = StayOfBed(db, present);
  if (s.stay == 0) raise(proc, QStringLiteral("床位%1没有在院病人!").arg(present));
  const int ward = LockStayInWard(db, proc, s.stay, present);
  if (s.reserved) {
    const BedRow held = LockBed(db, present);
    if (held.state != QLatin1String("2") || held.stay != s.stay)
      raise(proc, QStringLiteral("床位%1已不是该病人的包床!").arg(present));
    LockFreeBedOfWard(db, proc, target, ward);
    db.exec("update BM_CWK000 set CWZT00 = '2', ZYID00 = :lvZYID00 where CH0000 = :lvCH0000",
            {{":lvZYID00", s.stay}, {":lvCH0000", target}});
    db.exec("update BM_CWK000 set CWZT00 = '0', ZYID00 = null where CH0000 = :lvCH0000", {{":lvCH0000", present}});
    // The kept period goes on in the other bed.
    db.exec("update BQ_BRBCRZ set CH0000 = :lvTarget where CH0000 = :lvCH0000 and JSRQ00 is null",
            {{":lvTarget", target}, {":lvCH0000", present}});
    return;
  }
  // The stay still lies in the present bed once it is locked.
  if (db.scalar("select RYCWH0 from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", s.stay}}).toString().trimmed() !=
      present)
    raise(proc, QStringLiteral("床位%1没有在院病人!").arg(present));
  LockBed(db, present);
  LockFreeBedOfWard(db, proc, target, ward);
  const qint64 attending = c.integer("PZZYS00"), director = c.integer("PZRYS00"), resident = c.integer("PSXYS00");
  const QVariant attendingName = DoctorName(db, proc, attending);
  const QVariant directorName = DoctorName(db, proc, director);
  const QVariant residentName = DoctorName(db, proc, resident);
  db.exec("update BM_CWK000 set CWZT00 = '1', ZYID00 = :lvZYID00 where CH0000 = :lvCH0000",
          {{":lvZYID00", s.stay}, {":lvCH0000", target}});
  db.exec("update BM_CWK000 set CWZT00 = '0', ZYID00 = null where CH0000 = :lvCH0000 and NVL(CWZT00, '0') <> '2'",
          {{":lvCH0000", present}});
  db.exec("update ZY_BRXXB0 set RYCWH0 = :lvRYCWH0, ZZYS00 = :lvZZYS00, ZZYSXM = :lvZZYSXM, ZRYS00 = :lvZRYS00,"
          " ZRYSXM = :lvZRYSXM, SXYS00 = :lvSXYS00, SXYSXM = :lvSXYSXM where ZYID00 = :lvZYID00",
          {{":lvRYCWH0", target}, {":lvZZYS00", DoctorOrNull(attending)}, {":lvZZYSXM", attendingName},
           {":lvZRYS00", DoctorOrNull(director)}, {":lvZRYSXM", directorName}, {":lvSXYS00", DoctorOrNull(resident)},
           {":lvSXYSXM", residentName}, {":lvZYID00", s.stay}});
}

void reserveBed(ProcCall& c) {
  const QString proc = QStringLiteral("SP_BQ_BRBC00");
  Database& db = c.db();
  const QString present = c.text("PXCH000");
  const QString target = c.text("PBCH000");
  if (present.isEmpty() || target.isEmpty()) raise(proc, QStringLiteral("床号不能为空！"));
  const StayInBed s = StayOfBed(db, present);
  if (s.stay == 0) raise(proc, QStringLiteral("床位%1没有在院病人!").arg(present));
  const int ward = LockStayInWard(db, proc, s.stay, present);
  LockFreeBedOfWard(db, proc, target, ward);
  db.exec("update BM_CWK000 set CWZT00 = '2', ZYID00 = :lvZYID00 where CH0000 = :lvCH0000",
          {{":lvZYID00", s.stay}, {":lvCH0000", target}});
  db.exec("insert into BQ_BRBCRZ (ZYID00, CH0000, BQH000, QSRQ00, QSSJ00) values (:lvZYID00, :lvCH0000, :lvBQH000,"
          " SERVER_DATE(), SERVER_TIME())",
          {{":lvZYID00", s.stay}, {":lvCH0000", target}, {":lvBQH000", ward}});
}

void releaseBed(ProcCall& c) {
  const QString proc = QStringLiteral("SP_BQ_BRTC00");
  Database& db = c.db();
  const QString bed = c.text("PCH0000");
  if (bed.isEmpty()) raise(proc, QStringLiteral("床号不能为空！"));
  const QVariant holder = db.scalar("select ZYID00 from BM_CWK000 where CH0000 = :lvCH0000 and CWZT00 = '2'",
                                    {{":lvCH0000", bed}});
  if (holder.isNull()) raise(proc, QStringLiteral("床位%1不是包床,不能退床!").arg(bed));
  db.select("select ZYID00 from ZY_BRXXB0 where ZYID00 = :lvZYID00 for update", {{":lvZYID00", holder.toLongLong()}})
      .finish();
  const BedRow b = LockBed(db, bed);
  if (b.state != QLatin1String("2")) raise(proc, QStringLiteral("床位%1不是包床,不能退床!").arg(bed));
  db.exec("update BM_CWK000 set CWZT00 = '0', ZYID00 = null where CH0000 = :lvCH0000", {{":lvCH0000", bed}});
  db.exec("update BQ_BRBCRZ set JSRQ00 = SERVER_DATE(), JSSJ00 = SERVER_TIME() where CH0000 = :lvCH0000"
          " and JSRQ00 is null",
          {{":lvCH0000", bed}});
}

void patientSummary(ProcCall& c) {
  const QString proc = QStringLiteral("SP_BQ_GETBRXX");
  Database& db = c.db();
  const QString number = c.text("PZYHGHH");
  const qint64 patient = c.integer("PBRID00");
  QVariant stay;
  if (!number.isEmpty())
    stay = db.scalar("select max(ZYID00) from ZY_BRXXB0 where ZYH000 = :lvZYH000 and NVL(BRZT00, '0') <> '9'",
                     {{":lvZYH000", number}});
  else if (patient > 0)
    stay = db.scalar("select max(ZYID00) from ZY_BRXXB0 where BRID00 = :lvBRID00 and NVL(BRZT00, '0') <> '9'",
                     {{":lvBRID00", patient}});
  if (stay.isNull()) raise(proc, QStringLiteral("找不到该病人的住院信息!"));
  QSqlQuery q = db.select(
      "select a.ZYID00, a.BRID00, a.ZYH000, a.XM0000, a.XB0000, a.RYCWH0, w.BMMC00, a.CSRQ00, f.FBMC00, a.FBBH00,"
      " NVL(y.YBMC00, f.FBMC00), a.YBBRLB, a.YBLB00, a.RYLB00"
      " from ZY_BRXXB0 a left join BM_BRFBB0 f on f.FBBH00 = a.FBBH00"
      " left join IC_YBBRLB y on y.YBLB00 = a.YBLB00 and y.FBBH00 = a.FBBH00"
      " left join BM_BMBM00 w on w.BMBH00 = a.DQBQ00 where a.ZYID00 = :lvZYID00",
      {{":lvZYID00", stay.toLongLong()}});
  if (!q.next()) raise(proc, QStringLiteral("找不到该病人的住院信息!"));
  auto text = [&q](int i) { return q.value(i).toString().trimmed(); };
  const qint64 patientId = q.value(1).toLongLong();
  c.set("PZYGHID", q.value(0).toLongLong());
  c.set("PBRID00", patientId);
  c.set("PZYHGHH", text(2));
  c.set("PXM0000", text(3));
  c.set("PXB0000", text(4));
  c.set("PCH0000", text(5));
  c.set("PBQMC00", text(6));
  c.set("PCSRQ00", text(7));
  c.set("PFBMC00", text(8));
  c.set("PFBBH00", q.value(9).toLongLong());
  c.set("PYBMC00", text(10));
  c.set("PYBBRLB", text(11));
  c.set("PYBLB00", text(12));
  c.set("PRYLB00", text(13));
  q.finish();
  c.set("PZYYE00", callFunction(db, "SF_BQ_KYJE00", {0, patientId}));
}

}  // namespace

void registerBedProcedures() {
  procs::registerProcedure({"SP_BQ_BRHC00", changeBed, true});
  procs::registerProcedure({"SP_BQ_BRBC00", reserveBed, true});
  procs::registerProcedure({"SP_BQ_BRTC00", releaseBed, true});
  procs::registerProcedure({"SP_BQ_GETBRXX", patientSummary, false});
}

}  // namespace his::schema::procedures
