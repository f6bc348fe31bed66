// The schema's maintenance of admissions not yet received by a ward.
//
// SP_ZY_YYBRGL accepts a reservation (AS_CZBZ00 "1": state "0" to "1") on its
// day, or cancels it ("0": state "0" to "9", its bed freed, the patient out of
// hospital unless another stay of his is open) on its day or after it. The
// stay is locked first; one that is no longer a reservation is refused, so of
// two desks on one reservation the second learns what the first did.
//
// SP_ZY_BRXX00_EDIT00 corrects a registered or reserved stay's admission
// data: date and time, diagnosis (the name from the catalogue when the code
// is in it), condition, category, ward and department (given by name), bed
// and doctors (the names of the admitting doctor from the employees). A bed
// that changes is taken in the bed stock and the old one freed; a bed
// another stay holds, a ward or department that does not exist or do not
// belong together, and a stay a ward has received meanwhile are refused.
//
// Both write nothing when they refuse and commit only when AS_COMMIT is not "N".
#include <QSqlQuery>

#include "core/db/stored_proc.h"
#include "core/session/stay_money_lock.h"
#include "schema/procedures/patients/patients_procedures.h"

namespace his::schema::procedures {

namespace {

// The patient is out of hospital unless another stay of his is open.
void leaveHospitalUnlessOpen(Database& db, qint64 patient, qint64 stay) {
  if (!db.scalar("select 1 from ZY_BRXXB0 where BRID00 = :lvBRID00 and ZYID00 <> :lvZYID00 and CYRQ00 is null"
                 " and NVL(BRZT00, '0') not in ('0', '9') limit 1",
                 {{":lvBRID00", patient}, {":lvZYID00", stay}})
           .isValid())
    db.exec("update BM_BRXXB0 set ZYZT00 = '0' where BRID00 = :lvBRID00", {{":lvBRID00", patient}});
}

void processReservation(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = c.integer("ad_ZYID00");
  const QString mode = c.text("as_CZBZ00");
  const QString detail = QString("SP_ZY_YYBRGL: ZYID00=%1 CZBZ00=%2").arg(stay).arg(mode);
  if (mode != QLatin1String("0") && mode != QLatin1String("1"))
    return c.fail(QStringLiteral("非法操作,系统无法识别您当前所做的操作!"), detail);
  const LockedStay s = LockStayMoney(db, stay);
  if (!s.found) return c.fail(QStringLiteral("系统中没有该病人的入院登记信息!"), detail);
  if (s.state != QLatin1String("0") || !s.dischargeDay.isEmpty())
    return c.fail(QStringLiteral("该病人已不是预约入院登记的病人,请重新查询!"), detail);
  const QString day =
      db.scalar("select RYRQ00 from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", stay}}).toString().trimmed();
  const QString today = db.scalar("select SERVER_DATE() from DUAL").toString().trimmed();
  if (day > today || (mode == QLatin1String("1") && day != today))
    return c.fail(QStringLiteral("非法操作,病人预约的日期未到，不能接收该病人!"), detail);
  if (mode == QLatin1String("1")) {
    db.exec("update ZY_BRXXB0 set BRZT00 = '1' where ZYID00 = :lvZYID00", {{":lvZYID00", stay}});
    db.exec("update BM_BRXXB0 set ZYZT00 = '1' where BRID00 = :lvBRID00", {{":lvBRID00", s.patient}});
    return;
  }
  db.exec("update ZY_BRXXB0 set BRZT00 = '9' where ZYID00 = :lvZYID00", {{":lvZYID00", stay}});
  db.exec("update BM_CWK000 set CWZT00 = '0', ZYID00 = null where ZYID00 = :lvZYID00", {{":lvZYID00", stay}});
  leaveHospitalUnlessOpen(db, s.patient, stay);
}

QString nameOf(Database& db, qint64 employee) {
  if (employee <= 0) return {};
  return db.scalar("select XM0000 from BM_YGBM00 where YGBH00 = :lvYGBH00", {{":lvYGBH00", employee}}).toString().trimmed();
}

void editAdmission(ProcCall& c) {
  Database& db = c.db();
  const qint64 stay = c.integer("ad_ZYID00");
  const qint64 patient = c.integer("ad_BRID00");
  const QString detail = QString("SP_ZY_BRXX00_EDIT00: ZYID00=%1").arg(stay);
  const LockedStay s = LockStayMoney(db, stay);
  if (!s.found || s.patient != patient) return c.fail(QStringLiteral("系统查找不到满足条件的住院病人信息,操作失败!"), detail);
  if ((s.state != QLatin1String("0") && s.state != QLatin1String("1")) || !s.dischargeDay.isEmpty())
    return c.fail(QStringLiteral("该病人已被病区接收或已取消入院登记,不能修改入院信息!"), detail);
  const QVariant ward = db.scalar("select BMBH00 from BM_BMBM00 where BMMC00 = :lvBMMC00 and BMXZ00 = '9'",
                                  {{":lvBMMC00", c.text("as_RYBQMC")}});
  if (ward.isNull()) return c.fail(QStringLiteral("请选择正确的入院病区名称!"), detail);
  const QVariant dept = db.scalar(
      "select C.BMBH00 from BM_BQKS00 B join BM_BMBM00 C on C.BMBH00 = B.KSH000"
      " where B.BQH000 = :lvBQH000 and C.BMMC00 = :lvBMMC00",
      {{":lvBQH000", ward}, {":lvBMMC00", c.text("as_RZKSMC")}});
  if (dept.isNull()) return c.fail(QStringLiteral("请选择正确的入院科室名称!"), detail);

  const QString bed = c.text("as_RYCWH0");
  const QString oldBed =
      db.scalar("select RYCWH0 from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", stay}}).toString().trimmed();
  if (bed != oldBed) {
    if (!bed.isEmpty()) {
      QSqlQuery b = db.select("select BQH000, NVL(CWZT00, '0'), ZYID00 from BM_CWK000 where CH0000 = :lvCH0000 for update",
                              {{":lvCH0000", bed}});
      if (!b.next()) return c.fail(QStringLiteral("请选择正确的住院床位号!"), bed);
      const bool inWard = b.value(0).toLongLong() == ward.toLongLong();
      const bool free = b.value(1).toString().trimmed() == QLatin1String("0") || b.value(2).toLongLong() == stay;
      b.finish();
      if (!inWard) return c.fail(QStringLiteral("请选择正确的住院床位号!"), bed);
      if (!free) return c.fail(QStringLiteral("床位[%1]已被其他病人占用,请重新选择床位!").arg(bed), detail);
    }
    db.exec("update BM_CWK000 set CWZT00 = '0', ZYID00 = null where ZYID00 = :lvZYID00 and NVL(CWZT00, '0') = '1'",
            {{":lvZYID00", stay}});
    if (!bed.isEmpty())
      db.exec("update BM_CWK000 set CWZT00 = '1', ZYID00 = :lvZYID00 where CH0000 = :lvCH0000",
              {{":lvZYID00", stay}, {":lvCH0000", bed}});
  }

  const QString code = c.text("as_RYZD00");
  const QVariant diagnosis =
      code.isEmpty() ? QVariant()
                     : db.scalar("select JBMC00 from ZS_ICD900 where ICD900 = :lvICD900", {{":lvICD900", code}});
  const qint64 admitting = c.integer("ad_SZYS00");
  db.exec("update ZY_BRXXB0 set RYRQ00 = :rq, RYSJ00 = :sj, RYZD00 = :zd, RYZDMC = COALESCE(:zdmc, RYZDMC),"
          " RYSQK0 = :qk, RYLB00 = :lb, RYBQ00 = :bq, DQBQ00 = :bq2, RZKS00 = :ks, DQKS00 = :ks2, RYCWH0 = :cw,"
          " ZZYS00 = :zz, ZZYSXM = :zzxm, ZRYS00 = :zr, ZRYSXM = :zrxm, SXYS00 = :sx, SXYSXM = :sxxm,"
          " SZYS00 = :sz, SZYSXM = :szxm where ZYID00 = :lvZYID00",
          {{":rq", c.text("as_RYRQ00")}, {":sj", c.text("as_RYSJ00")}, {":zd", code},
           {":zdmc", diagnosis.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(diagnosis.toString().trimmed())},
           {":qk", c.text("as_RYSQK0")}, {":lb", c.text("as_RYLB00")}, {":bq", ward}, {":bq2", ward}, {":ks", dept},
           {":ks2", dept}, {":cw", bed}, {":zz", c.integer("ad_ZZYS00")}, {":zzxm", c.text("as_ZZYSXM")},
           {":zr", c.integer("ad_ZRYS00")}, {":zrxm", c.text("as_ZRYSXM")}, {":sx", c.integer("ad_SXYS00")},
           {":sxxm", c.text("as_SXYSXM")}, {":sz", admitting}, {":szxm", nameOf(db, admitting)}, {":lvZYID00", stay}});
}

}  // namespace

void registerAdmissionRecordProcedures() {
  procs::registerProcedure({"SP_ZY_YYBRGL", processReservation, true});
  procs::registerProcedure({"SP_ZY_BRXX00_EDIT00", editAdmission, true});
}

}  // namespace his::schema::procedures
