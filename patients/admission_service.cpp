#include "patients/admission_service.h"

#include <QDate>
#include <QSqlQuery>
#include <optional>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::patients {

namespace {

// A refusal of one step: the admission is rolled back and the cashier told.
struct Refused {
  QString caption, message, detail;
};

const QString kFailedCaption = QStringLiteral("操作失败");

// Procedures of the admission run as steps of its one transaction.
void RunStep(StoredProc& sp) {
  sp.set("AS_COMMIT", "N");
  sp.exec();
  if (!sp.succeeded()) throw Refused{kFailedCaption, sp.userMessage(), sp.systemMessage()};
}

bool Given(const QString& v) { return !v.trimmed().isEmpty() && v.trimmed() != QLatin1String("0"); }

void SetSeqNo(Database& db, const QString& counter, const QString& value, const QString& flag) {
  try {
    StoredProc sp(db, "SP_XT_CANSEQ");
    sp.set("P_NAME00", counter).set("P_VALUE0", value).set("P_FLAG00", flag);
    sp.exec();
  } catch (const DbError&) {
    // The counter's bookkeeping never undoes an admission.
  }
}

qint64 RegisterPatient(Database& db, const NewPatient& p, const Admission& a, const Operator& op) {
  StoredProc sp(db, "SP_ZY_BRXX00_REG000");
  sp.set("AS_ICKH00", p.cardNo.trimmed().isEmpty() ? QStringLiteral("0") : p.cardNo.trimmed())
      .set("AS_MRN000", p.recordNo.trimmed())
      .set("AS_BRBLH0", p.caseNo.trimmed())
      .set("AS_BRXM00", p.name.trimmed())
      .set("AS_BRXB00", p.sex)
      .set("AS_BRXX00", p.bloodType)
      .set("AS_BRCSRQ", p.birthDate)
      .set("AS_BRHYZK", p.maritalState)
      .set("AS_BRZY00", p.occupation)
      .set("AS_BRMZ00", p.nation)
      .set("AS_BRGJ00", p.nationality)
      .set("AS_BRZJLX", p.documentKind)
      .set("AS_BRZJBH", p.identityNo)
      .set("AS_FBMC00", p.feeCategory)
      .set("AS_BRDYFW", p.birthplace)
      .set("AS_BRDH00", p.phone)
      .set("AS_BRJTDZ", p.homeAddress)
      .set("AS_BRYB00", p.postcode)
      .set("AS_BRYB01", p.postcode2)
      .set("AS_BRGFZH", p.certificateNo)
      .set("AD_TYDWID", p.unitId.trimmed().isEmpty() ? QVariant() : QVariant(p.unitId.trimmed()))
      .set("AS_TYDWMC", p.unitName)
      .set("AS_BRLXGX", p.contactRelation)
      .set("AS_BRLXXM", p.contactName)
      .set("AS_BRLXDZ", p.contactAddress)
      .set("AS_BRLXDH", p.contactPhone)
      .set("AS_BRZTQK", p.workStatus)
      .set("AS_BRJKQK", p.health)
      .set("AS_BRLX00", p.visitKind)
      .set("AS_JFLBMC", p.accountType)
      .set("AD_XJYE00", 0)
      .set("AD_ZZYE00", 0)
      .set("AD_BJJE00", p.alarmLimit.toVariant())
      .set("AD_TYJE00", p.stopLimit.toVariant())
      .set("AD_YXQFJE", p.allowedArrears.toVariant())
      .set("AS_KL0000", p.cardPassword)
      .set("AS_ZFFSMC", QStringLiteral("现金"))
      .set("AS_ZPH000", "")
      .set("AS_ZPKHYH", "")
      .set("AS_ZPDWMC", "")
      .set("AD_CZY000", op.id)
      .set("AS_CZYXM0", op.name)
      .set("AD_CZYKSH", op.deptId)
      .set("AS_YJJXH0", "0")
      .set("AS_YBKH00", p.insuranceCardNo.trimmed())
      .set("AS_YBID00", p.insuredNo.trimmed())
      .set("AS_YBLB00", p.centreName.trimmed())
      .set("AS_SFYB00", p.insuredFlag)
      .set("AD_YZCS00", a.otherCount.toVariant())
      .set("AD_YZYBJE", a.otherAmount.toVariant())
      .set("AS_BJJBIE", p.insurerLevel)
      .set("as_FWBJ00", p.serviceRange.trimmed())
      .set("as_XZQH00", p.regionCode)
      .set("as_JG0000", p.nativePlace.trimmed())
      .set("AS_TSSXMC", p.otherAttribute.trimmed())
      .set("as_GZDWDH", p.workUnitPhone)
      .set("as_BRGRDH", p.ownPhone)
      .set("as_SFSY00", p.firstVisitFlag)
      .set("as_SFBJ00", p.keyCareFlag)
      .set("as_HZDWMC", p.cooperatingUnit.trimmed());
  RunStep(sp);
  const QVariant id = db.scalar("select BRID00 from BM_BRXXB0 where MRN000 = :lvMRN000 and NVL(SFYX00, 'Y') <> 'N'",
                                {{":lvMRN000", p.recordNo.trimmed()}});
  if (id.isNull()) throw Refused{kFailedCaption, QStringLiteral("病人信息不存在!"), p.recordNo.trimmed()};
  return id.toLongLong();
}

void UpdateContact(Database& db, qint64 patientId, const NewPatient& p, const Admission& a) {
  db.exec("update BM_BRXXB0 set TYDWMC = :TYDWMC, BRLXXM = :BRLXXM, BRJTDZ = :BRJTDZ, BRXZDZ = :BRXZDZ,"
          " BRLXDH = :BRLXDH, BRSZSF = :BRSZSF, BRSZS0 = :BRSZS0, BRSZZ0 = :BRSZZ0, BRSZC0 = :BRSZC0,"
          " BRXZSF = :BRXZSF, BRXZS0 = :BRXZS0, BRXZZ0 = :BRXZZ0, BRXZC0 = :BRXZC0 where BRID00 = :BRID00",
          {{":TYDWMC", p.unitName}, {":BRLXXM", p.contactName}, {":BRJTDZ", p.homeAddress},
           {":BRXZDZ", a.currentAddress}, {":BRLXDH", a.contactPhone}, {":BRSZSF", a.homeProvince},
           {":BRSZS0", a.homeCity}, {":BRSZZ0", a.homeTown}, {":BRSZC0", a.homeVillage},
           {":BRXZSF", a.currentProvince}, {":BRXZS0", a.currentCity}, {":BRXZZ0", a.currentTown},
           {":BRXZC0", a.currentVillage}, {":BRID00", patientId}});
}

qint64 AdmitStay(Database& db, qint64 patientId, int feeNo, const NewPatient& p, const Admission& a,
                 const Operator& op) {
  const bool cash = a.payMethod.trimmed() == QStringLiteral("现金");
  StoredProc sp(db, "SP_ZY_BRRYDJ");
  sp.set("AD_BRID00", patientId)
      .set("AS_MRN000", p.recordNo.trimmed())
      .set("AS_ZYH000", a.inpatientNo.trimmed())
      .set("AS_YBZYH0", "0")
      .set("AS_XM0000", p.name.trimmed())
      .set("AS_XB0000", p.sex)
      .set("AS_CSRQ00", p.birthDate)
      .set("AD_FBBH00", feeNo)
      .set("AS_RYRQ00", a.admissionDate)
      .set("AS_RYSJ00", a.admissionTime)
      .set("AD_RYCZY0", op.id)
      .set("AS_CZYXM0", op.name)
      .set("AS_RYZD00", a.diagnosisCode)
      .set("AS_RYZDMC", a.diagnosisName.trimmed())
      .set("AS_RYSQK0", a.condition)
      .set("AS_RYLB00", a.category)
      .set("AS_RYBQMC", a.wardName)
      .set("AS_RZKSMC", a.deptName)
      .set("AS_RYCWH0", a.bed)
      .set("AS_BRZT00", "1")
      .set("AD_ZZYS00", a.attending.id)
      .set("AS_ZZYSXM", a.attending.name)
      .set("AD_ZRYS00", a.chief.id)
      .set("AS_ZRYSXM", a.chief.name)
      .set("AD_SXYS00", a.resident.id)
      .set("AS_SXYSXM", a.resident.name)
      .set("AS_JFBZ00", a.deposit < Money::fromCents(1) ? "0" : "1")
      .set("AS_JFLBMC", p.accountType)
      .set("AD_XJYE00", (cash ? a.deposit : Money()).toVariant())
      .set("AD_ZZYE00", (cash ? Money() : a.deposit).toVariant())
      .set("AS_ZFFSMC", a.payMethod.trimmed())
      .set("AS_ZPH000", a.chequeNo)
      .set("AS_ZPKHYH", a.bank)
      .set("AS_ZPDWMC", a.payerUnit)
      .set("AS_YJJXH0", a.receiptSerial)
      .set("AS_BRRYCS", a.stayCount)
      .set("AD_YZCS00", a.otherCount.toVariant())
      .set("AD_YZYBJE", a.otherAmount.toVariant())
      .set("AD_SZYS00", a.admitting.id)
      .set("AD_BRMZ00", p.nation.trimmed())
      .set("AD_BRGJ00", p.nationality.trimmed())
      .set("AD_TBZX00", p.centreName.trimmed())
      .set("AD_ZJHM00", p.identityNo.trimmed())
      .set("AD_DWMC00", p.unitName.trimmed())
      .set("AD_LXR000", p.contactName.trimmed())
      .set("AD_BRLXDH", p.phone.trimmed())
      .set("AD_BRJTDZ", p.homeAddress)
      .set("AS_GSDJH0", a.workInjuryNo)
      .set("as_BRZTQK", p.workStatus)
      .set("ad_DBLB00", a.insurerCategoryCode)
      .set("ad_DBLBMC", a.insurerCategoryName)
      .set("as_YBLB00", p.centreName.trimmed())
      .set("as_BRRYTJ", a.route.trimmed())
      .set("as_BRZLLB", a.treatmentCategory.trimmed())
      .set("ad_ZJXXLY", a.identitySource)
      .set("as_GZDWDH", p.workUnitPhone)
      .set("as_BRGRDH", p.ownPhone);
  RunStep(sp);
  return sp.get("AD_ZYID00").toLongLong();
}

// One call of SP_ZY_BRDB00_REG000.
void RegisterGuarantee(Database& db, qint64 patientId, const Operator& op, const QString& kind, int guarantor,
                       const Money& amount, const QString& reason, const QString& endDate, const QString& endTime) {
  StoredProc sp(db, "SP_ZY_BRDB00_REG000");
  sp.set("AD_YGBH00", guarantor)
      .set("AD_JFLBID", 2)
      .set("AD_BRID00", patientId)
      .set("AD_DBJE00", amount.toVariant())
      .set("AD_CZY000", op.id)
      .set("AS_CZYXM0", op.name)
      .set("AS_SSLB00", kind)
      .set("AS_DBYY00", reason)
      .set("AS_DBJSRQ", endDate)
      .set("AS_DBJSSJ", endTime);
  RunStep(sp);
}

// The chosen guarantee when it is above the automatic amount, else the
// automatic one (guarantor 0, one year); then the allowed arrears. A failed
// guarantee stops before the arrears.
void RegisterGuarantees(Database& db, qint64 patientId, const Admission& a, const Operator& op,
                        const AdmissionSettings& s, const QDate& today) {
  const Money zero;
  if (a.guarantee.amount > zero || s.autoGuaranteeAmount > zero) {
    if (a.guarantee.amount > s.autoGuaranteeAmount)
      RegisterGuarantee(db, patientId, op, "1", a.guarantee.guarantor, a.guarantee.amount,
                        QStringLiteral("入院设置担保信息"), a.guarantee.endDate, a.guarantee.endTime);
    else
      RegisterGuarantee(db, patientId, op, "1", 0, s.autoGuaranteeAmount, QStringLiteral("入院自动担保信息"),
                        today.addDays(365).toString("yyyyMMdd"), QStringLiteral("23:59:59"));
  }
  if (a.arrears.amount > zero)
    RegisterGuarantee(db, patientId, op, "2", a.arrears.guarantor, a.arrears.amount,
                      QStringLiteral("入院设置欠费信息"), a.arrears.endDate, a.arrears.endTime);
}

// The scheme's rural flag of an insurance centre; nullopt for a centre this
// hospital has not maintained.

// The centre learns the stay last; its reply is stored with the stay.
void RegisterWithInsurer(Database& db, InsuranceRegistrar& registrar, const InsuredStay& stay, const Admission& a,
                         bool* registered) {
  const InsuranceReply reply = registrar.RegisterStay(stay);
  switch (reply.status) {
    case InsuranceReply::Status::Registered: break;
    case InsuranceReply::Status::NotWritten:
      throw Refused{QStringLiteral("提示"), QStringLiteral("医保接口文件生成不成功,操作失败!"), reply.message};
    case InsuranceReply::Status::Cancelled:
      throw Refused{QStringLiteral("提示"), QString(), reply.message};
    case InsuranceReply::Status::Refused:
      throw Refused{QStringLiteral("提示"), reply.message, {}};
  }
  *registered = true;
  db.exec("update ZY_BRXXB0 set CSLX00 = :lvCSLX00, YBZYH0 = :lvYBZYH0, YBZYCS = :lvYBZYCS, DBLB00 = :lvdblb00,"
          " DBLBMC = :lvdblbmc where ZYID00 = :lvZYID00",
          {{":lvCSLX00", a.transferType}, {":lvYBZYH0", reply.serial.trimmed()}, {":lvYBZYCS", reply.stayCount},
           {":lvdblb00", reply.insurerCategoryCode}, {":lvdblbmc", reply.insurerCategoryName},
           {":lvZYID00", stay.stayId}});
  const Money balance = Money::parse(reply.balance.trimmed().isEmpty() ? "0" : reply.balance).value_or(Money());
  db.exec("update ZY_BRZHXX set YBZHYE = :lvYBZHYE where JFLBID = 2 and BRID00 = :lvBRID00",
          {{":lvYBZHYE", balance.toVariant()}, {":lvBRID00", stay.patientId}});
}

// Drawn numbers are settled once the admission is committed: the one used is
// confirmed, one the cashier replaced goes back to its counter.
void SettleDrawnNumber(Database& db, const QString& counter, const QString& drawn, const QString& used) {
  if (!Given(drawn)) return;
  if (drawn.trimmed() == used.trimmed())
    SetSeqNo(db, counter, drawn.trimmed(), "1");
  else
    GiveBackDrawnNumber(db, counter, drawn);
}

void FinishCounters(Database& db) {
  // On SQLite the counter's bookkeeping joined the session's transaction.
  if (db.inTransaction()) db.commit();
}

}  // namespace

std::optional<QString> RuralFlag(Database& db, const QString& centre) {
  QVariant v = db.scalar("select SFXNH0 from IC_YBBRLB where YBMC00 = :lvYBMC00", {{":lvYBMC00", centre}});
  if (v.isNull() && db.hasTable("BM_FZXDY0"))
    v = db.scalar("select a.SFXNH0 from IC_YBBRLB a, BM_FZXDY0 b where a.FBBH00 = b.FBBH00 and a.YBLB00 = b.YBLB00"
                  " and b.FZXMC0 = :lvYBMC00",
                  {{":lvYBMC00", centre}});
  if (v.isNull()) return std::nullopt;
  return v.toString().trimmed();
}

void p_insert_bq_brzdxx_byrydj(Database& db, const QString& code, const QString& name, qint64 stayId,
                               qint64 patientId, const QString& date, const QString& time, int operatorId) {
  if (name.trimmed().isEmpty()) return;
  db.exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00, ZDRQ00, ZDSJ00, SFYZ00, ZLXG00,"
          " LRR000, YQBGBZ, BZ0000) values (:lvID0000, :lvBRID00, :lvZYID00, '2', :lvZDM000, :lvZDMC00, :lvZDRQ00,"
          " :lvZDSJ00, '0', '', :lvLRR000, '2', :lvBZ0000)",
          {{":lvID0000", db.nextVal("SQ_BQ_BRZDXX_ID0000")}, {":lvBRID00", patientId}, {":lvZYID00", stayId},
           {":lvZDM000", code.trimmed()}, {":lvZDMC00", name.trimmed()}, {":lvZDRQ00", date}, {":lvZDSJ00", time},
           {":lvLRR000", operatorId}, {":lvBZ0000", QStringLiteral("入院登记时填写")}});
}

void GiveBackDrawnNumber(Database& db, const QString& counter, const QString& value) {
  const QString v = value.trimmed();
  if (!Given(v)) return;
  const qint64 held =
      db.scalar("select count(*) from ZY_BRXXB0 where ZYH000 = :lvValue", {{":lvValue", v}}).toLongLong() +
      db.scalar("select count(*) from BM_BRXXB0 where MRN000 = :lvValue", {{":lvValue", v}}).toLongLong();
  if (held > 0) return;
  SetSeqNo(db, counter, v, "0");
}

AdmissionOutcome ExecBRSYDEAndRYDJ(Database& db, const NewPatient& patient, const Admission& admission,
                                   const Operator& op, const AdmissionSettings& settings,
                                   const AdmissionPeers& peers) {
  AdmissionOutcome out;
  const bool admit = !admission.wardName.trimmed().isEmpty();
  const bool insured = admit && Given(patient.insuredNo);
  InsuredStay stay;
  bool registered = false;
  bool failed = false;
  try {
    // Every check that needs no write runs before the first one.
    if (admit && admission.deposit >= Money::fromCents(1) && !peers.postDeposit)
      throw Refused{QStringLiteral("提示"), QStringLiteral("预交金收款功能不可用,不能收取预交金!"), {}};
    std::optional<QString> rural;
    if (insured) {
      if (!peers.insurance)
        throw Refused{QStringLiteral("提示"), QStringLiteral("医保接口不可用,不能办理医保病人入院登记!"), {}};
      rural = RuralFlag(db, patient.centreName.trimmed());
      if (!rural)
        throw Refused{QStringLiteral("提示"),
                      QStringLiteral("该医保病人所属医保中心名称[%1]在本院未维护!").arg(patient.centreName.trimmed()),
                      {}};
    }

    TransactionGuard tx(db);
    out.patientId = patient.knownPatientId > 0 ? patient.knownPatientId : RegisterPatient(db, patient, admission, op);
    if (!admit) {
      tx.commit();
      SettleDrawnNumber(db, "MRN000", admission.drawnRecordNo, patient.recordNo);
      FinishCounters(db);
      out.ok = true;
      return out;
    }
    const int feeNo = db.scalar("select FBBH00 from BM_BRXXB0 where BRID00 = :lvBRID00", {{":lvBRID00", out.patientId}})
                          .toInt();
    UpdateContact(db, out.patientId, patient, admission);
    out.stayId = AdmitStay(db, out.patientId, feeNo, patient, admission, op);

    if (admission.deposit >= Money::fromCents(1)) {
      DepositPosting posting{out.patientId, out.stayId, admission.deposit, admission.payMethod.trimmed(),
                             admission.chequeNo, admission.bank, admission.payerUnit, admission.receiptSerial, op};
      const StepResult r = peers.postDeposit(db, posting);
      if (!r.ok()) throw Refused{kFailedCaption, r.userMessage, r.systemMessage};
      out.receiptId = r.id;
    }
    try {
      p_insert_bq_brzdxx_byrydj(db, admission.diagnosisCode, admission.diagnosisName, out.stayId, out.patientId,
                                admission.admissionDate, admission.admissionTime, op.id);
    } catch (const DbError& e) {
      throw Refused{QStringLiteral("提示"), QStringLiteral("增加病人病区诊断信息(BQ_BRZDXX)记录失败！"), e.text()};
    }
    if (settings.baseNumberRule) {
      try {
        db.exec("update ZY_BRXXB0 set ZYHBAK = :lvZYHBAK where ZYID00 = :lvZYID00",
                {{":lvZYHBAK", admission.baseInpatientNo.trimmed()}, {":lvZYID00", out.stayId}});
      } catch (const DbError& e) {
        throw Refused{QStringLiteral("提示"), QStringLiteral("记录病人历史住院号备份记录失败！"), e.text()};
      }
    }
    RegisterGuarantees(db, out.patientId, admission, op, settings, db.serverNow().date());

    if (insured) {
      stay.patientId = out.patientId;
      stay.stayId = out.stayId;
      stay.insuredNo = patient.insuredNo.trimmed();
      stay.cardNo = patient.insuranceCardNo.trimmed();
      stay.centreName = patient.centreName.trimmed();
      stay.ruralFlag = *rural;
      stay.admissionDate = admission.admissionDate;
      // Hours and minutes, as every other request sends the time.
      stay.admissionTime = admission.admissionTime.left(5);
      stay.deptName = settings.wardAsInsuranceDept ? admission.wardName : admission.deptName;
      stay.category = admission.category;
      stay.workInjuryNo = admission.workInjuryNo;
      RegisterWithInsurer(db, *peers.insurance, stay, admission, &registered);
    }
    tx.commit();
  } catch (const Refused& r) {
    failed = true;
    out.caption = r.caption;
    out.message = r.message;
    out.detail = r.detail;
  } catch (const DbError& e) {
    failed = true;
    out.caption = kFailedCaption;
    out.message = QStringLiteral("系统操作失败!");
    out.detail = e.text();
  }
  if (failed) {
    // The guard has rolled everything back; the centre must forget the stay too.
    if (registered) {
      out.insuranceRegistered = true;
      out.insuranceCancelled = peers.insurance->CancelStay(stay, &out.insuranceCancelMessage);
    }
    out.stayId = 0;
    out.receiptId = 0;
    out.patientId = 0;
    return out;
  }
  out.ok = true;
  out.insuranceRegistered = registered;
  SettleDrawnNumber(db, "ZYH000", admission.drawnInpatientNo, admission.inpatientNo);
  SettleDrawnNumber(db, "MRN000", admission.drawnRecordNo, patient.recordNo);
  FinishCounters(db);
  return out;
}

}  // namespace his::patients
