/*
 * Registers patients and admits them to a ward as one database transaction, with the insurance
 * centre asked last. The two entry points, ExecBRSYDEAndRYDJ for the new-patient desk and
 * RegisterAdmission for a known patient, each pass a body to AdmissionRun::Run, which turns a
 * Refused or DbError into an outcome for the cashier. Inside the body the checks come first, then
 * the patient row, the stay, the deposit, the diagnosis, the guarantees and the insurer. Numbers
 * drawn from counters are settled after the commit, so a failed admission neither confirms nor
 * returns them.
 */
#include "patients/admission_service.h"

#include <QDate>
#include <QSqlQuery>
#include <QUuid>
#include <optional>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "patients/admission_numbers_service.h"

namespace his::patients {

namespace {

// A refusal of one step: the admission is rolled back and the cashier told.
struct Refused {
  // The message can be empty, as when the insurance step was cancelled and its text went to
  // detail. Success is therefore told by AdmissionOutcome::ok and not by a blank message.
  QString caption, message, detail;
};

const QString kFailedCaption = QStringLiteral("操作失败");

// Procedures of the admission run as steps of its one transaction.
void RunStep(StoredProc& sp) {
  // The procedure is told not to commit, which leaves the decision to the guard opened by the
  // desk's body.
  sp.set("AS_COMMIT", "N");
  sp.exec();
  // Throwing unwinds through the guard, so a step needs no result code and later steps cannot run
  // on a half-made admission.
  if (!sp.succeeded()) throw Refused{kFailedCaption, sp.userMessage(), sp.systemMessage()};
}

// A lone "0" counts as not given, because "0" is used here as the filler for a missing number. So
// "" and " 0 " are false, while "00" and "12" are true.
bool Given(const QString& v) { return !v.trimmed().isEmpty() && v.trimmed() != QLatin1String("0"); }

// One traced step: its start line, then its end line, which carries the
// message of a step that failed.
void Traced(const AdmissionSettings& s, const QString& step, const std::function<void()>& body) {
  const auto line = [&s](const QString& text, const QString& error) {
    if (s.trace) s.trace(text, error);
  };
  const QString end = step + QStringLiteral("-->结束 姓名=");
  line(step + QStringLiteral("-->开始 姓名="), {});
  try {
    body();
  } catch (const Refused& r) {
    // A refusal without a message is traced by its detail, so that the end line still shows a
    // failure.
    line(end, r.message.isEmpty() ? r.detail : r.message);
    // Rethrowing the same exception lets enclosing steps write their own end lines. A failure in
    // SP_ZY_BRRYDJ at the new-patient desk is thus traced twice, once for the procedure and once
    // for the surrounding step, before Run catches it.
    throw;
  } catch (const DbError& e) {
    line(end, e.text());
    throw;
  }
  line(end, {});
}

// The flag is "1" when SettleDrawnNumber confirms a number and "0" when GiveBackDrawnNumber
// returns one. The procedure's own verdict is not examined, so a refusal is passed over just like
// a database error.
void SetSeqNo(Database& db, const QString& counter, const QString& value, const QString& flag,
              const QString& holder = {}) {
  try {
    StoredProc sp(db, "SP_XT_CANSEQ");
    sp.set("P_NAME00", counter).set("P_VALUE0", value).set("P_FLAG00", flag).set("P_CYZ000", holder);
    sp.exec();
  } catch (const DbError&) {
    // The counter's bookkeeping never undoes an admission.
  }
}

// The new patient's id; feeNo gets his fee category's number.
qint64 RegisterPatient(Database& db, const NewPatient& p, const Admission& a, const Operator& op, int* feeNo) {
  StoredProc sp(db, "SP_ZY_BRXX00_REG000");
  // A blank card number goes out as "0" and a blank unit id as null. The amounts are zero even
  // when a deposit was taken, because the deposit is sent with the stay in AdmitStay.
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
  // The new id is read back from the patient row by record number, together with the fee number.
  // Rows marked 'N' in SFYX00 are skipped, and a null there counts as valid.
  QSqlQuery q = db.select("select BRID00, FBBH00 from BM_BRXXB0 where MRN000 = :lvMRN000 and NVL(SFYX00, 'Y') <> 'N'",
                          {{":lvMRN000", p.recordNo.trimmed()}});
  // Without a row there is no id to hang the stay on, so the refusal undoes the registration as
  // well.
  if (!q.next()) throw Refused{kFailedCaption, QStringLiteral("病人信息不存在!"), p.recordNo.trimmed()};
  const qint64 id = q.value(0).toLongLong();
  *feeNo = q.value(1).toInt();
  // Closes the finished read before the writes and the commit that follow on the same connection.
  q.finish();
  return id;
}

void UpdateContact(Database& db, qint64 patientId, const NewPatient& p, const Admission& a) {
  // Overwrites each listed column, so a box left blank clears what the patient row held. The phone
  // comes from the admission and not from the patient's own fields. The new-patient desk runs this
  // for a patient it has just registered and for one already known.
  db.exec("update BM_BRXXB0 set TYDWMC = :TYDWMC, BRLXXM = :BRLXXM, BRJTDZ = :BRJTDZ, BRXZDZ = :BRXZDZ,"
          " BRLXDH = :BRLXDH, BRSZSF = :BRSZSF, BRSZS0 = :BRSZS0, BRSZZ0 = :BRSZZ0, BRSZC0 = :BRSZC0,"
          " BRXZSF = :BRXZSF, BRXZS0 = :BRXZS0, BRXZZ0 = :BRXZZ0, BRXZC0 = :BRXZC0 where BRID00 = :BRID00",
          {{":TYDWMC", p.unitName}, {":BRLXXM", p.contactName}, {":BRJTDZ", p.homeAddress},
           {":BRXZDZ", a.currentAddress}, {":BRLXDH", a.contactPhone}, {":BRSZSF", a.home.province},
           {":BRSZS0", a.home.city}, {":BRSZZ0", a.home.town}, {":BRSZC0", a.home.village},
           {":BRXZSF", a.current.province}, {":BRXZS0", a.current.city}, {":BRXZZ0", a.current.town},
           {":BRXZC0", a.current.village}, {":BRID00", patientId}});
}

// What SP_ZY_BRRYDJ takes of the patient; both desks fill it from their own fields.
struct StayPerson {
  qint64 patientId = 0;
  // The patient row's FBBH00. RegisterPatient or a lookup in ExecBRSYDEAndRYDJ supplies it for the
  // new-patient desk, while a KnownPatient brings it along.
  int feeNo = 0;
  QString recordNo, name, sex, birthDate, accountType, nation, nationality, centreName, identityNo, unitName;
  QString contactName, phone, homeAddress, workStatus, workUnitPhone, ownPhone;
  QString feeChangedFlag;      // AS_YBZFRY: "Y" when the known-patient desk changed the fee category
  bool codedDiagnosisNamed = true;  // the new-patient desk also names a diagnosis chosen from the list
};

// The fields both desks' patients carry under the same names.
template <typename Patient>
StayPerson CommonPerson(const Patient& p) {
  // Patient id, fee number, phone, the fee-change flag and the diagnosis switch keep their
  // defaults here; the PersonOf overloads set those their desk needs. A field added to StayPerson
  // has to be filled in one of these places or it goes out blank.
  StayPerson s;
  s.recordNo = p.recordNo;
  s.name = p.name;
  s.sex = p.sex;
  s.birthDate = p.birthDate;
  s.accountType = p.accountType;
  s.nation = p.nation;
  s.nationality = p.nationality;
  s.centreName = p.centreName;
  s.identityNo = p.identityNo;
  s.unitName = p.unitName;
  s.contactName = p.contactName;
  s.homeAddress = p.homeAddress;
  s.workStatus = p.workStatus;
  s.workUnitPhone = p.workUnitPhone;
  s.ownPhone = p.ownPhone;
  return s;
}

StayPerson PersonOf(const NewPatient& p, qint64 patientId, int feeNo) {
  StayPerson s = CommonPerson(p);
  s.patientId = patientId;
  s.feeNo = feeNo;
  // This desk sends the patient's own phone, whereas UpdateContact stores the admission's contact
  // phone.
  s.phone = p.phone;
  return s;
}

// The known-patient desk sends its contact phone and the fee-category change.
StayPerson PersonOf(const KnownPatient& p, const Admission& a) {
  StayPerson s = CommonPerson(p);
  s.patientId = p.patientId;
  s.feeNo = p.feeNo;
  s.phone = a.contactPhone;
  // Replaces the address copied by CommonPerson with a trimmed one, since AdmitStay sends this
  // field as it stands.
  s.homeAddress = p.homeAddress.trimmed();
  s.feeChangedFlag = p.feeChanged ? QStringLiteral("Y") : QString();
  s.codedDiagnosisNamed = false;
  return s;
}

qint64 AdmitStay(Database& db, const StayPerson& p, const Admission& a, const Operator& op) {
  // The whole deposit goes into one of two amounts and the other is zero. For 500.00 paid in 现金,
  // AD_XJYE00 gets 500.00 and AD_ZZYE00 gets 0; for another method it is the reverse.
  const bool cash = a.payMethod.trimmed() == QStringLiteral("现金");
  // Decides whether the diagnosis name is sent. Without a code the typed name goes out from both
  // desks. With a code the new-patient desk sends the name too, while the known-patient desk sends
  // it blank.
  const bool coded = !a.diagnosisCode.trimmed().isEmpty();
  StoredProc sp(db, "SP_ZY_BRRYDJ");
  // AS_JFBZ00 is "0" for a deposit below one cent and "1" otherwise, the same threshold by which
  // PostFirstDeposit decides whether to post. The fee number must already be known here, because
  // it is passed on as it stands.
  sp.set("AD_BRID00", p.patientId)
      .set("AS_MRN000", p.recordNo.trimmed())
      .set("AS_ZYH000", a.inpatientNo.trimmed())
      .set("AS_YBZYH0", "0")
      .set("AS_XM0000", p.name.trimmed())
      .set("AS_XB0000", p.sex)
      .set("AS_CSRQ00", p.birthDate)
      .set("AD_FBBH00", p.feeNo)
      .set("AS_RYRQ00", a.admissionDate)
      .set("AS_RYSJ00", a.admissionTime)
      .set("AD_RYCZY0", op.id)
      .set("AS_CZYXM0", op.name)
      .set("AS_RYZD00", a.diagnosisCode)
      .set("AS_RYZDMC", !coded || p.codedDiagnosisNamed ? a.diagnosisName.trimmed() : QString())
      .set("AS_RYSQK0", a.condition)
      .set("AS_RYLB00", a.category)
      .set("AS_RYBQMC", a.wardName)
      .set("AS_RZKSMC", a.deptName)
      .set("AS_RYCWH0", a.bed)
      .set("AS_BRZT00", a.stayState)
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
  // The parameter is left unset unless the fee category was changed, so an ordinary admission does
  // not mention it.
  if (!p.feeChangedFlag.isEmpty()) sp.set("AS_YBZFRY", p.feeChangedFlag);
  RunStep(sp);
  // The stay id is an output of the procedure and is read after RunStep has ruled out a refusal.
  // The steps that follow attach their rows to it.
  return sp.get("AD_ZYID00").toLongLong();
}

// One call of SP_ZY_BRDB00_REG000.
void RegisterGuarantee(Database& db, qint64 patientId, const Operator& op, const QString& kind, int guarantor,
                       const Money& amount, const QString& reason, const QString& endDate, const QString& endTime) {
  // The kind is "1" for a guarantee and "2" for allowed arrears, and both go through this same
  // procedure. A refusal throws, which ends the admission.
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
    // The comparison is strict. With an automatic amount of 5000, a chosen 6000 is registered with
    // its own guarantor and end date, while a chosen 5000 or 3000 gives way to the automatic 5000.
    // With no automatic amount, a chosen amount above zero wins.
    if (a.guarantee.amount > s.autoGuaranteeAmount)
      RegisterGuarantee(db, patientId, op, "1", a.guarantee.guarantor, a.guarantee.amount,
                        QStringLiteral("入院设置担保信息"), a.guarantee.endDate, a.guarantee.endTime);
    else
      RegisterGuarantee(db, patientId, op, "1", 0, s.autoGuaranteeAmount, QStringLiteral("入院自动担保信息"),
                        today.addDays(365).toString("yyyyMMdd"), QStringLiteral("23:59:59"));
  }
  // Arrears do not depend on the branch above: they are registered even when neither guarantee
  // amount is above zero.
  if (a.arrears.amount > zero)
    RegisterGuarantee(db, patientId, op, "2", a.arrears.guarantor, a.arrears.amount,
                      QStringLiteral("入院设置欠费信息"), a.arrears.endDate, a.arrears.endTime);
}

// Drawn numbers are settled once the admission is committed: the one used is
// confirmed, one the cashier replaced goes back to its counter.
void SettleDrawnNumber(Database& db, const QString& counter, const QString& drawn, const QString& used,
                       const QString& holder) {
  // Nothing was drawn for this field, for instance because the cashier typed the number, so there
  // is no counter to settle.
  if (!Given(drawn)) return;
  // If 1001 was drawn and 1001 used, it is confirmed. If 1001 was drawn but 2000 used, 1001 is
  // offered back, and GiveBackDrawnNumber first checks that nobody holds it.
  if (drawn.trimmed() == used.trimmed())
    SetSeqNo(db, counter, drawn.trimmed(), "1");
  else
    GiveBackDrawnNumber(db, counter, drawn, holder);
}

// Call this after the last SettleDrawnNumber, since it commits what the counter calls left open.
// It does nothing when the session has no open transaction.
void FinishCounters(Database& db) {
  // On SQLite the counter's bookkeeping joined the session's transaction.
  if (db.inTransaction()) db.commit();
}

// One admission from the checks before the first write to the commit; both
// desks run their own first writes and then the same steps after the stay.
class AdmissionRun {
 public:
  // The run keeps references, so the operator, settings and peers must outlive it; both desks
  // create it as a local for one admission. CheckBeforeWrites must come before AfterDeposit, which
  // relies on the flag found there.
  AdmissionRun(Database& db, const Operator& op, const AdmissionSettings& settings, const AdmissionPeers& peers)
      : db_(db), op_(op), settings_(settings), peers_(peers) {}

  // Every check that needs no write runs before the first one.
  void CheckBeforeWrites(const Admission& a, bool admit, bool insured, const QString& centre) {
    // A deposit without a way to post it is refused before a row is written. A registration
    // without a stay skips this test, because that path posts no deposit.
    if (admit && a.deposit >= Money::fromCents(1) && !peers_.postDeposit)
      throw Refused{QStringLiteral("提示"), QStringLiteral("预交金收款功能不可用,不能收取预交金!"), {}};
    if (!insured) return;
    if (!peers_.insurance)
      throw Refused{QStringLiteral("提示"), QStringLiteral("医保接口不可用,不能办理医保病人入院登记!"), {}};
    // The result is kept for the request to the insurer. An empty result is refused below, so an
    // insured admission that gets past this method has a flag.
    rural_ = RuralFlag(db_, centre.trimmed());
    if (!rural_)
      throw Refused{QStringLiteral("提示"),
                    QStringLiteral("该医保病人所属医保中心名称[%1]在本院未维护!").arg(centre.trimmed()), {}};
  }

  // The steps after the stay exists: first deposit, diagnosis, base number,
  // guarantees and, last, the insurance registration.
  void AfterStay(AdmissionOutcome& out, const Admission& a, bool insured, const QString& insuredNo,
                 const QString& cardNo, const QString& centre) {
    // The known-patient desk calls the two halves together. The new-patient desk calls them apart,
    // so that the deposit falls inside the traced step of SP_ZY_BRRYDJ.
    PostFirstDeposit(out, a);
    AfterDeposit(out, a, insured, insuredNo, cardNo, centre);
  }

  void PostFirstDeposit(AdmissionOutcome& out, const Admission& a) {
    // Below one cent there is nothing to post and no receipt id is set. CheckBeforeWrites uses the
    // same limit, so the posting function is known to exist past this line.
    if (a.deposit < Money::fromCents(1)) return;
    DepositPosting posting{out.patientId, out.stayId, a.deposit, a.payMethod.trimmed(), a.chequeNo, a.bank,
                           a.payerUnit, a.receiptSerial, op_};
    // Runs while the desk's transaction is still open. A refused posting is thrown, so the stay
    // just created is rolled back with it.
    const StepResult r = peers_.postDeposit(db_, posting);
    if (!r.ok()) throw Refused{kFailedCaption, r.userMessage, r.systemMessage};
    out.receiptId = r.id;
  }

  void AfterDeposit(AdmissionOutcome& out, const Admission& a, bool insured, const QString& insuredNo,
                    const QString& cardNo, const QString& centre) {
    Traced(settings_, QStringLiteral("执行内部函数p_insert_bq_brzdxx_byrydj"), [&] {
      // A database error is rethrown as a refusal so that the cashier reads which record failed
      // instead of the general text that Run gives for a DbError. The surrounding Traced then logs
      // that same message.
      try {
        p_insert_bq_brzdxx_byrydj(db_, a.diagnosisCode, a.diagnosisName, out.stayId, out.patientId, a.admissionDate,
                                  a.admissionTime, op_.id);
      } catch (const DbError& e) {
        throw Refused{QStringLiteral("提示"), QStringLiteral("增加病人病区诊断信息(BQ_BRZDXX)记录失败！"), e.text()};
      }
    });
    // With this setting on, the base inpatient number is kept on the stay row beside the number in
    // use. A failure here ends the admission like any other step.
    if (settings_.baseNumberRule) {
      try {
        db_.exec("update ZY_BRXXB0 set ZYHBAK = :lvZYHBAK where ZYID00 = :lvZYID00",
                 {{":lvZYHBAK", a.baseInpatientNo.trimmed()}, {":lvZYID00", out.stayId}});
      } catch (const DbError& e) {
        throw Refused{QStringLiteral("提示"), QStringLiteral("记录病人历史住院号备份记录失败！"), e.text()};
      }
    }
    // The automatic guarantee is dated from the server's clock, so a workstation with a wrong date
    // does not shift its end.
    RegisterGuarantees(db_, out.patientId, a, op_, settings_, db_.serverNow().date());
    // The insurer comes after the other steps of this method because its registration lies outside
    // the database transaction and a rollback cannot undo it. A failure in an earlier step thus
    // leaves nothing to cancel at the centre.
    if (!insured) return;
    // The request is filled into a member and not a local, because Run needs the same data for
    // CancelStay after the desk's body has been unwound.
    stay_.patientId = out.patientId;
    stay_.stayId = out.stayId;
    stay_.insuredNo = insuredNo.trimmed();
    stay_.cardNo = cardNo.trimmed();
    stay_.centreName = centre.trimmed();
    // Dereferencing is valid because CheckBeforeWrites refused an insured patient whose centre
    // gave no flag.
    stay_.ruralFlag = *rural_;
    // A scheduled stay begins on the dates asked at the swipe, not today.
    if (!datesAskedAtSwipe_) {
      // For dates asked at the swipe both fields are left unset in the request. Otherwise a time
      // such as 08:30:15 is sent as 08:30.
      stay_.admissionDate = a.admissionDate;
      // Hours and minutes, as every other request sends the time.
      stay_.admissionTime = a.admissionTime.left(5);
    }
    stay_.deptName = settings_.wardAsInsuranceDept ? a.wardName : a.deptName;
    stay_.category = a.category;
    stay_.workInjuryNo = a.workInjuryNo;
    // registered_ is passed by address so that it survives an exception. If the centre accepts and
    // a later update fails, reply_ is not assigned but registered_ is already true, and Run knows
    // that it must cancel.
    reply_ = RegisterWithInsurer(db_, *peers_.insurance, stay_, a, &registered_);
  }

  // Stays at its default when the patient is not insured; ChangeFeeCategory then sends "0" for the
  // missing serial and stay count.
  const InsuranceReply& reply() const { return reply_; }
  // The known-patient desk asked a scheduled stay's dates before the swipe.
  void SetDatesAskedAtSwipe(bool asked) { datesAskedAtSwipe_ = asked; }

  // Runs the desk's body; on any failure the guard has rolled everything back
  // and the centre is asked to forget a stay it registered.
  template <typename Body>
  AdmissionOutcome Run(Body body) {
    AdmissionOutcome out;
    bool failed = false;
    try {
      // The body holds its own TransactionGuard, which is destroyed before a handler below runs.
      // The rollback therefore comes before the request to cancel at the centre.
      body(out);
    } catch (const Refused& r) {
      failed = true;
      out.caption = r.caption;
      out.message = r.message;
      out.detail = r.detail;
    } catch (const DbError& e) {
      // A database error gets a general message for the cashier, and its own text goes to the
      // detail.
      failed = true;
      out.caption = kFailedCaption;
      out.message = QStringLiteral("系统操作失败!");
      out.detail = e.text();
    }
    if (failed) {
      // Asked only when the centre had accepted the stay. The outcome carries both flags and the
      // centre's text, so the desk can tell the cashier when the cancellation did not go through
      // and the stay still stands there.
      if (registered_) {
        out.insuranceRegistered = true;
        out.insuranceCancelled = peers_.insurance->CancelStay(stay_, &out.insuranceCancelMessage);
      }
      // The ids were set while the body ran, but their rows are gone after the rollback. Zeroing
      // them keeps a caller from printing or opening something that does not exist.
      out.stayId = 0;
      out.receiptId = 0;
      out.patientId = 0;
      out.ok = false;
      return out;
    }
    // On success the desk's body has set ok itself, or left it to ExecBRSYDEAndRYDJ for a
    // registration without a stay.
    out.insuranceRegistered = registered_;
    return out;
  }

 private:
  static InsuranceReply RegisterWithInsurer(Database& db, InsuranceRegistrar& registrar, const InsuredStay& stay,
                                            const Admission& a, bool* registered) {
    const InsuranceReply reply = registrar.RegisterStay(stay);
    // Each status other than Registered throws before the flag is set, so a stay the centre did
    // not take is not cancelled there.
    switch (reply.status) {
      case InsuranceReply::Status::Registered: break;
      case InsuranceReply::Status::NotWritten:
        throw Refused{QStringLiteral("提示"), QStringLiteral("医保接口文件生成不成功,操作失败!"), reply.message};
      case InsuranceReply::Status::Cancelled:
        // The cashier's message is left empty and the reply's text goes to the detail.
        throw Refused{QStringLiteral("提示"), QString(), reply.message};
      case InsuranceReply::Status::Refused:
        throw Refused{reply.caption.isEmpty() ? QStringLiteral("提示") : reply.caption, reply.message, reply.detail};
    }
    *registered = true;
    // These values exist only once the centre has answered, so they are written to the stay
    // afterwards. An error here or below still leads to a cancellation, because the flag was set
    // first.
    db.exec("update ZY_BRXXB0 set CSLX00 = :lvCSLX00, YBZYH0 = :lvYBZYH0, YBZYCS = :lvYBZYCS, DBLB00 = :lvdblb00,"
            " DBLBMC = :lvdblbmc where ZYID00 = :lvZYID00",
            {{":lvCSLX00", a.transferType}, {":lvYBZYH0", reply.serial.trimmed()}, {":lvYBZYCS", reply.stayCount},
             {":lvdblb00", reply.insurerCategoryCode}, {":lvdblbmc", reply.insurerCategoryName},
             {":lvZYID00", stay.stayId}});
    // A blank balance is read as 0, and so is one that cannot be parsed: a malformed balance does
    // not stop an admission the centre has accepted.
    const Money balance = Money::parse(reply.balance.trimmed().isEmpty() ? "0" : reply.balance).value_or(Money());
    db.exec("update ZY_BRZHXX set YBZHYE = :lvYBZHYE where JFLBID = 2 and BRID00 = :lvBRID00",
            {{":lvYBZHYE", balance.toVariant()}, {":lvBRID00", stay.patientId}});
    return reply;
  }

  Database& db_;
  const Operator& op_;
  const AdmissionSettings& settings_;
  const AdmissionPeers& peers_;
  // Empty until CheckBeforeWrites has looked up the centre, and it stays empty for an uninsured
  // patient.
  std::optional<QString> rural_;
  InsuredStay stay_;
  InsuranceReply reply_;
  // Turns true as soon as the centre accepts the stay and is not reset, even when the admission
  // fails afterwards.
  bool registered_ = false;
  bool datesAskedAtSwipe_ = false;
};

// The known-patient desk's update of the patient row, before the stay.
void UpdateKnownContact(Database& db, const KnownPatient& p, const Admission& a) {
  // A blank attribute is stored as 普通 instead of clearing the column.
  const QString other = p.otherAttribute.trimmed().isEmpty() ? QStringLiteral("普通") : p.otherAttribute.trimmed();
  // Also rewrites sex, nation, identity document and personal phones, which UpdateContact leaves
  // alone. The desk's values replace the stored ones, blanks included, so the form must be filled
  // from the patient before it is sent.
  db.exec("update BM_BRXXB0 set TYDWMC = :TYDWMC, BRXB00 = :BRXB00, BRMZ00 = :BRMZ00, BRLXXM = :BRLXXM,"
          " BRJTDZ = :BRJTDZ, BRXZDZ = :BRXZDZ, BRZJBH = :BRZJBH, BRLXDH = :BRLXDH, BRSZSF = :BRSZSF,"
          " BRSZS0 = :BRSZS0, BRSZZ0 = :BRSZZ0, BRSZC0 = :BRSZC0, BRXZSF = :BRXZSF, BRXZS0 = :BRXZS0,"
          " BRXZZ0 = :BRXZZ0, BRXZC0 = :BRXZC0, BRZJLX = :BRZJLX, TSSXMC = :TSSXMC, GZDWDH = :GZDWDH,"
          " BRGRDH = :BRGRDH where BRID00 = :BRID00",
          {{":TYDWMC", p.unitName}, {":BRXB00", p.sex}, {":BRMZ00", p.nation}, {":BRLXXM", p.contactName},
           {":BRJTDZ", p.homeAddress}, {":BRXZDZ", a.currentAddress}, {":BRZJBH", p.identityNo},
           {":BRLXDH", a.contactPhone}, {":BRSZSF", a.home.province}, {":BRSZS0", a.home.city},
           {":BRSZZ0", a.home.town}, {":BRSZC0", a.home.village}, {":BRXZSF", a.current.province},
           {":BRXZS0", a.current.city}, {":BRXZZ0", a.current.town}, {":BRXZC0", a.current.village},
           {":BRZJLX", p.documentKind}, {":TSSXMC", other}, {":GZDWDH", p.workUnitPhone.trimmed()},
           {":BRGRDH", p.ownPhone.trimmed()}, {":BRID00", p.patientId}});
}

// A record number another patient holds (as his own or on one of his stays).
bool RecordNoHeldByOther(Database& db, const QString& recordNo, qint64 patientId) {
  const Binds b{{":lvMRN000", recordNo.trimmed()}, {":lvBRID00", patientId}};
  // The two counts are added, so one hit in either table is enough. Patients marked 'N' in SFYX00
  // are ignored, but stays count whatever their state. The patient's own rows are excluded, so he
  // may keep his number.
  return db.scalar("select count(*) from BM_BRXXB0 where MRN000 = :lvMRN000 and BRID00 <> :lvBRID00"
                   " and NVL(SFYX00, 'Y') <> 'N'", b).toLongLong() +
             db.scalar("select count(*) from ZY_BRXXB0 where MRN000 = :lvMRN000 and BRID00 <> :lvBRID00", b)
                 .toLongLong() > 0;
}

// SP_ZY_BRFB00_EDIT00 for a patient whose centre changed at the desk.
void ChangeFeeCategory(Database& db, const KnownPatient& p, const Admission& a, const Operator& op,
                       qint64 stayId, const InsuranceReply& reply) {
  // Takes the serial, the stay count and the insurer category from the centre's reply, so it has
  // to run after the insurance step.
  StoredProc sp(db, "SP_ZY_BRFB00_EDIT00");
  // Blank values fall back: the patient category to the work status, the insurer's name to the
  // patient's name, and the serial and stay count to "0".
  sp.set("ad_BRID00", p.patientId)
      .set("ad_ZYID00", stayId)
      .set("as_FBMC00", p.feeCategory.trimmed())
      .set("as_YBKH00", p.insuranceCardNo.trimmed())
      .set("as_YBID00", p.insuredNo.trimmed())
      .set("as_YBLB00", p.centreName.trimmed())
      .set("as_BRZTQK", p.insurerPatientCategory.trimmed().isEmpty() ? p.workStatus : p.insurerPatientCategory)
      .set("as_BCKBCS", reply.stayCount.trimmed().isEmpty() ? QStringLiteral("0") : reply.stayCount.trimmed())
      .set("as_ZYLSH0", reply.serial.trimmed().isEmpty() ? QStringLiteral("0") : reply.serial.trimmed())
      .set("as_XM0000", p.insurerName.trimmed().isEmpty() ? p.name.trimmed() : p.insurerName.trimmed())
      .set("ad_CZY000", op.id)
      .set("as_CZYXM0", op.name)
      .set("as_rylb00", a.category.trimmed())
      .set("as_tsbz00", "1")
      .set("as_GSDJH0", a.workInjuryNo)
      .set("as_CSLX00", a.transferType)
      .set("as_DWMC00", p.insurerEmployer)
      .set("as_XZQH00", p.insurerRegion)
      .set("as_DBLB00", reply.insurerCategoryCode)
      .set("as_DBLBMC", reply.insurerCategoryName);
  // A refusal at this point comes after the centre may have registered the stay, and Run then asks
  // for the cancellation.
  RunStep(sp);
}

}  // namespace

std::optional<QString> RuralFlag(Database& db, const QString& centre) {
  // The centre is first looked up by its own name, then through the names in BM_FZXDY0 if the
  // database has that table. Null covers both a missing row and an empty flag, and either one
  // leads to the second lookup. The result is empty when both fail, which CheckBeforeWrites
  // reports as a centre that is not set up.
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
  // The name decides whether a row is written: a code with a blank name inserts nothing, while a
  // name without a code is stored with a blank code.
  if (name.trimmed().isEmpty()) return;
  // The row gets ZDLB00 '2', the value by which SaveStayRecord later finds the ward's admission
  // diagnosis when the code is corrected.
  db.exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00, ZDRQ00, ZDSJ00, SFYZ00, ZLXG00,"
          " LRR000, YQBGBZ, BZ0000) values (:lvID0000, :lvBRID00, :lvZYID00, '2', :lvZDM000, :lvZDMC00, :lvZDRQ00,"
          " :lvZDSJ00, '0', '', :lvLRR000, '2', :lvBZ0000)",
          {{":lvID0000", db.nextVal("SQ_BQ_BRZDXX_ID0000")}, {":lvBRID00", patientId}, {":lvZYID00", stayId},
           {":lvZDM000", code.trimmed()}, {":lvZDMC00", name.trimmed()}, {":lvZDRQ00", date}, {":lvZDSJ00", time},
           {":lvLRR000", operatorId}, {":lvBZ0000", QStringLiteral("入院登记时填写")}});
}

// Identifies one holder of drawn numbers. The same value must be passed when drawing and when
// giving back, as both procedures receive it in P_CYZ000.
QString NewDrawHolder() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

namespace {

// A desk draws and gives back while the cashier types, with no work of its
// own open: the counter's bookkeeping is then a unit of its own, committed at
// once. On SQLite it would otherwise hold the file's write lock until the
// desk's admission commits (or for good, once the desk closes without one),
// and every other workstation's posting would run out of its lock wait.
// Inside work the caller has open it stays part of that work.
template <typename Work>
void AsOwnUnit(Database& db, Work work) {
  // The caller's transaction is left open and uncommitted, so the counter change stands or falls
  // with the caller's work. Otherwise an exception from the work skips the commit below and the
  // guard rolls back.
  if (db.inTransaction()) return work();
  TransactionGuard tx(db);
  work();
  tx.commit();
}

}  // namespace

QString DrawNumber(Database& db, const QString& counter, const QString& holder) {
  QString drawn;
  try {
    AsOwnUnit(db, [&] {
      StoredProc sp(db, "SP_XT_SEQ000");
      sp.set("P_NAME00", counter).set("P_CYZ000", holder);
      sp.exec();
      // A refusal by the procedure leaves the text empty, the same result as the database error
      // caught below. Callers have to treat an empty string as no number drawn.
      if (sp.succeeded()) drawn = sp.text("P_VALUE0");
    });
  } catch (const DbError&) {
    return {};
  }
  return drawn;
}

void GiveBackDrawnNumber(Database& db, const QString& counter, const QString& value, const QString& holder) {
  const QString v = value.trimmed();
  // Blank and "0" mean that no number was drawn, so the database is not touched.
  if (!Given(v)) return;
  AsOwnUnit(db, [&] {
    // Both tables are searched whichever counter the number came from, and patients marked invalid
    // count too. A number found in either is not returned, because the counter could then hand it
    // to a second patient.
    const qint64 held =
        db.scalar("select count(*) from ZY_BRXXB0 where ZYH000 = :lvValue", {{":lvValue", v}}).toLongLong() +
        db.scalar("select count(*) from BM_BRXXB0 where MRN000 = :lvValue", {{":lvValue", v}}).toLongLong();
    if (held == 0) SetSeqNo(db, counter, v, "0", holder);
  });
}

void PrepareAdmissionStatements(Database& db) {
  for (const char* procedure : {"SP_ZY_BRXX00_REG000", "SP_ZY_BRRYDJ", "SP_ZY_BRZHXX"})
    procs::prepareProcedure(db, QString::fromLatin1(procedure));
}

AdmissionOutcome ExecBRSYDEAndRYDJ(Database& db, const NewPatient& patientIn, const Admission& admissionIn,
                                   const Operator& op, const AdmissionSettings& settings,
                                   const AdmissionPeers& peers) {
  // A number taken by letter may move on under the letter's lock.
  NewPatient patient = patientIn;
  Admission admission = admissionIn;
  // The ward decides the path: with a ward name the patient is admitted, and without one only the
  // patient is registered and committed.
  const bool admit = !admission.wardName.trimmed().isEmpty();
  // Insurance matters only for a stay, so an insured patient who is merely registered passes
  // without the insurer being present.
  const bool insured = admit && Given(patient.insuredNo);
  AdmissionRun run(db, op, settings, peers);
  bool registeredOnly = false;
  AdmissionOutcome out = run.Run([&](AdmissionOutcome& o) {
    // The guard also ends the reads of a refusal before the first write.
    TransactionGuard tx(db);
    run.CheckBeforeWrites(admission, admit, insured, patient.centreName);
    // Both numbers can change here, so this precedes the patient row and the stay that store them.
    // The copies are also used for settling later, which compares the drawn number with the one
    // finally used.
    if (admit) RecheckLetterNumber(db, admission, patient, settings);
    int feeNo = 0;
    o.patientId = patient.knownPatientId;
    // A known patient id skips the registration, and feeNo stays 0 until it is read below.
    if (o.patientId <= 0)
      Traced(settings, QStringLiteral("执行内部函数ExecBRSYDEAndRYDJ调用过程SP_ZY_BRXX00_REG000"),
             [&] { o.patientId = RegisterPatient(db, patient, admission, op, &feeNo); });
    // The return leaves only the lambda; the flag tells the code after Run to finish this shorter
    // path.
    if (!admit) {
      tx.commit();
      registeredOnly = true;
      return;
    }
    Traced(settings, QStringLiteral("执行内部函数EXECRYDJPROC入院登记"), [&] {
      // RegisterPatient did not run for this patient, so his fee number is read from the patient
      // row before AdmitStay needs it.
      if (patient.knownPatientId > 0)
        feeNo =
            db.scalar("select FBBH00 from BM_BRXXB0 where BRID00 = :lvBRID00", {{":lvBRID00", o.patientId}}).toInt();
      Traced(settings, QStringLiteral("执行内部函数EXECRYDJPROC更新病人的 单位名称，联系人，家庭地址 电话信息"),
             [&] { UpdateContact(db, o.patientId, patient, admission); });
      // The admission procedure books the first deposit with the stay.
      Traced(settings, QStringLiteral("执行内部函数EXECRYDJPROC调用过程SP_ZY_BRRYDJ"), [&] {
        // The person is built here because both the patient id and the fee number are final by
        // now.
        o.stayId = AdmitStay(db, PersonOf(patient, o.patientId, feeNo), admission, op);
        run.PostFirstDeposit(o, admission);
      });
      run.AfterDeposit(o, admission, insured, patient.insuredNo, patient.insuranceCardNo, patient.centreName);
    });
    // ok is set after the commit on purpose. If the commit throws, Run reports a failure and
    // cancels a stay already registered at the centre.
    tx.commit();
    o.ok = true;
  });
  // Taken from the working copy, since the recheck may have moved the number on from what the
  // cashier saw. It is filled in for a failed admission too.
  out.recordNo = patient.recordNo.trimmed();
  if (registeredOnly) {
    out.ok = true;
    // Without a stay only the record number is settled, and the inpatient number is neither
    // confirmed nor given back here.
    SettleDrawnNumber(db, admission.drawnRecordCounter, admission.drawnRecordNo, patient.recordNo,
                      admission.drawHolder);
    FinishCounters(db);
    return out;
  }
  // A failed admission stops before the settling, so its drawn numbers keep their state at the
  // counters.
  if (!out.ok) return out;
  out.inpatientNo = admission.inpatientNo.trimmed();
  SettleDrawnNumber(db, "ZYH000", admission.drawnInpatientNo, admission.inpatientNo, admission.drawHolder);
  SettleDrawnNumber(db, admission.drawnRecordCounter, admission.drawnRecordNo, patient.recordNo,
                      admission.drawHolder);
  FinishCounters(db);
  return out;
}

QString DuplicateInpatientNoText(Database& db, const QString& inpatientNo, qint64 patientId) {
  // Stays of the same patient are left out, so he may be admitted again under his old number. An
  // empty text means that no other patient uses it.
  const qint64 n = db.scalar("select count(*) from ZY_BRXXB0 where ZYH000 = :ZYH000 and BRID00 <> :BRID00",
                             {{":ZYH000", inpatientNo.trimmed()}, {":BRID00", patientId}})
                       .toLongLong();
  return n > 0 ? QStringLiteral("住院号重复:您所输入的住院号已被其它病人所使用,请重新输入住院号！") : QString();
}

AdmissionOutcome RegisterAdmission(Database& db, const KnownPatient& patient, const Admission& admission,
                                   const Operator& op, const AdmissionSettings& settings, const AdmissionPeers& peers,
                                   const KnownAdmissionOptions& options) {
  const bool insured = Given(patient.insuredNo);
  AdmissionRun run(db, op, settings, peers);
  // For the category 择日住院 the run leaves the admission date and time out of the insurer's request.
  run.SetDatesAskedAtSwipe(admission.category.trimmed() == QStringLiteral("择日住院"));
  AdmissionOutcome out = run.Run([&](AdmissionOutcome& o) {
    // The guard also ends the reads of a refusal before the first write.
    TransactionGuard tx(db);
    run.CheckBeforeWrites(admission, true, insured, patient.centreName);
    // Checked inside the transaction and before the first write, so a duplicate costs nothing to
    // undo.
    const QString duplicate = DuplicateInpatientNoText(db, admission.inpatientNo, patient.patientId);
    if (!duplicate.isEmpty()) throw Refused{QStringLiteral("提示"), duplicate, admission.inpatientNo.trimmed()};

    o.patientId = patient.patientId;
    // A record number made from a letter is checked again under the letter's lock.
    if (!options.recordLetter.isEmpty()) LockLetter(db, options.recordLetter);
    // The order matters: with the letter locked first, another desk that takes the same lock
    // cannot claim the number between this check and the stay's insertion.
    if (RecordNoHeldByOther(db, patient.recordNo, patient.patientId))
      throw Refused{QStringLiteral("提示"),
                    QStringLiteral("病案号[%1]已被其他病人使用,请重新输入!").arg(patient.recordNo.trimmed()), {}};
    // The patient row is brought up to date before the stay is created, so both carry what the
    // desk entered.
    UpdateKnownContact(db, patient, admission);
    o.stayId = AdmitStay(db, PersonOf(patient, admission), admission, op);
    run.AfterStay(o, admission, insured, patient.insuredNo, patient.insuranceCardNo, patient.centreName);
    // Comes after AfterStay because it passes on the centre's reply, and before the commit so that
    // a refused change also undoes the stay.
    if (patient.centreChanged) ChangeFeeCategory(db, patient, admission, op, o.stayId, run.reply());
    tx.commit();
    o.ok = true;
  });
  if (!out.ok) return out;
  // When the option is off, drawn numbers are neither confirmed nor returned here.
  if (options.settleDrawnNumbers) {
    SettleDrawnNumber(db, admission.drawnRecordCounter, admission.drawnRecordNo, patient.recordNo,
                      admission.drawHolder);
    SettleDrawnNumber(db, "ZYH000", admission.drawnInpatientNo, admission.inpatientNo, admission.drawHolder);
  }
  FinishCounters(db);
  return out;
}

}  // namespace his::patients
