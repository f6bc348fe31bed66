// The schema's procedures of the admission desk.
//
// SP_ZY_BRXX00_REG000 registers a new patient: the patient row (BM_BRXXB0),
// the patient card when one was issued (IC_YHXX00) and the inpatient deposit
// account (ZY_BRZHXX, JFLBID 2) with its limits. The record number must not
// belong to another patient and the fee category must exist. AD_PJH000 is 0:
// registration itself takes no money.
//
// SP_ZY_BRRYDJ admits a known patient: the stay (ZY_BRXXB0) in the state
// passed, the patient marked in hospital with the data the desk confirmed,
// and the deposit account made when the patient has none; the stay charges
// to that account (LBBH00 2), which charge entry reads from the stay. It
// refuses a patient already in hospital, an inpatient number a stay of
// another patient holds, and a ward or department that does not exist. The
// first deposit is booked by the caller through the deposit desk's posting,
// in the same transaction; AD_PJH000 stays 0 here.
//
// SP_ZY_BRDB00_REG000 registers a guarantee (AS_SSLB00 '1') or allowed
// arrears ('2') on the patient's account for his current stay. The employee
// named must hold a right of the kind whose remainder (the amount set less his
// records in force) covers the amount; the hospital's automatic guarantee
// (employee 0) needs none. An amount of 0 registers.
//
// All three write nothing when they refuse, and none commits unless called
// with AS_COMMIT other than "N".
#include "core/db/stored_proc.h"
#include "schema/procedures/deposits/operation_log.h"
#include "schema/procedures/patients/patients_procedures.h"

namespace his::schema::procedures {

namespace {

// The hospital's own guarantee at admission, registered without a guarantor.
constexpr qint64 kAutomaticGuarantor = 0;

// The statements of registration and admission, kept prepared on the
// connection. The admission desk prepares them when it opens, so that its
// first admission of the day does not wait for the server to parse and plan
// each of them.
const char* const kRecordNumberHeldByOther =
    "select count(*) from BM_BRXXB0 where MRN000 = :lvMRN000 and BRID00 <> :lvBRID00"
    " and NVL(SFYX00, 'Y') <> 'N'";
const char* const kFeeCategoryByName =
    "select FBBH00 from BM_BRFBB0 where FBMC00 = :lvFBMC00";
const char* const kCardInUse =
    "select count(*) from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1'";
const char* const kCentreCode =
    "select YBLB00 from IC_YBBRLB where FBBH00 = :lvFBBH00 and YBMC00 = :lvYBMC00";
const char* const kInsertPatient =
    "insert into BM_BRXXB0 (BRID00, MRN000, BRBLH0, BRXM00, BRXB00, BRXX00, BRCSRQ, BRHYZK, BRZY00, BRMZ00, BRGJ00,"
    " BRZJLX, BRZJBH, FBBH00, BRDYFW, BRDH00, BRJTDZ, BRYB00, BRYB01, BRGFZH, TYDWID, TYDWMC, BRLXGX, BRLXXM,"
    " BRLXDZ, BRLXDH, BRZTQK, BRJKQK, BRLX00, YBKH00, YBID00, YBLB00, SFYB00, BJJBIE, FWBJ00, XZQH00, JG0000,"
    " TSSXMC, GZDWDH, BRGRDH, SFSY00, SFBJ00, HZDWMC, CZY000, CZYXM0, ZYZT00, SFYX00, CZRQ00)"
    " values (:BRID00, :MRN000, :BRBLH0, :BRXM00, :BRXB00, :BRXX00, :BRCSRQ, :BRHYZK, :BRZY00, :BRMZ00, :BRGJ00,"
    " :BRZJLX, :BRZJBH, :FBBH00, :BRDYFW, :BRDH00, :BRJTDZ, :BRYB00, :BRYB01, :BRGFZH, :TYDWID, :TYDWMC, :BRLXGX,"
    " :BRLXXM, :BRLXDZ, :BRLXDH, :BRZTQK, :BRJKQK, :BRLX00, :YBKH00, :YBID00, :YBLB00, :SFYB00, :BJJBIE, :FWBJ00,"
    " :XZQH00, :JG0000, :TSSXMC, :GZDWDH, :BRGRDH, :SFSY00, :SFBJ00, :HZDWMC, :CZY000, :CZYXM0, '0', 'Y',"
    " SERVER_DATE())";
const char* const kInsertCard =
    "insert into IC_YHXX00 (ICKH00, BRID00, ICKMM0, ZT0000) values (:lvICKH00, :lvBRID00, :lvICKMM0, '1')";
const char* const kInsertAccount =
    "insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, KL0000, XJYE00, ZZYE00, ZYE000, BJJE00, TYJE00, YXQFJE,"
    " YZCS00, YZYBJE) values (:lvBRID00, 2, '0', :lvKL0000, :lvXJYE00, :lvZZYE00, :lvZYE000, :lvBJJE00,"
    " :lvTYJE00, :lvYXQFJE, :lvYZCS00, :lvYZYBJE)";
const char* const kWardByName =
    "select BMBH00 from BM_BMBM00 where BMMC00 = :lvBMMC00 and BMXZ00 = '9'";
const char* const kDepartmentByName =
    "select BMBH00 from BM_BMBM00 where BMMC00 = :lvBMMC00 and NVL(BMXZ00, '0') <> '9'";
const char* const kPatientKnown =
    "select count(*) from BM_BRXXB0 where BRID00 = :lvBRID00 and NVL(SFYX00, 'Y') <> 'N'";
const char* const kPatientInHospital =
    "select count(*) from ZY_BRXXB0 where BRID00 = :lvBRID00 and CYRQ00 is null"
    " and NVL(BRZT00, '0') <> '9'";
const char* const kInpatientNoHeldByOther =
    "select count(*) from ZY_BRXXB0 where ZYH000 = :lvZYH000 and BRID00 <> :lvBRID00";
const char* const kBedForUpdate =
    "select NVL(CWZT00, '0'), ZYID00 from BM_CWK000 where CH0000 = :lvCH0000 for update";
const char* const kBedHeldBySamePatient =
    "select count(*) from ZY_BRXXB0 where ZYID00 = :lvZYID00 and BRID00 = :lvBRID00";
const char* const kEmployeeName =
    "select XM0000 from BM_YGBM00 where YGBH00 = :lvYGBH00";
const char* const kInsertStay =
    "insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, CSRQ00, FBBH00, YBZYH0, YBKH00, GSDJH0,"
    " RYRQ00, RYSJ00, RYCZY0, CZYXM0, RYZD00, RYZDMC, RYSQK0, RYLB00, RYTJ00, ZLLB00, RYBQ00, RZKS00, RYCWH0,"
    " DQBQ00, DQKS00, ZZYS00, ZZYSXM, ZRYS00, ZRYSXM, SXYS00, SXYSXM, SZYS00, SZYSXM, BRRYCS, BRZT00, DBLB00,"
    " DBLBMC, YBLB00, FYHDBZ, LBBH00)"
    " select :ZYID00, :BRID00, :ZYH000, :MRN000, :XM0000, :XB0000, :CSRQ00, :FBBH00, :YBZYH0, YBKH00, :GSDJH0,"
    " :RYRQ00, :RYSJ00, :RYCZY0, :CZYXM0, :RYZD00, :RYZDMC, :RYSQK0, :RYLB00, :RYTJ00, :ZLLB00, :RYBQ00, :RZKS00,"
    " :RYCWH0, :DQBQ00, :DQKS00, :ZZYS00, :ZZYSXM, :ZRYS00, :ZRYSXM, :SXYS00, :SXYSXM, :SZYS00, :SZYSXM, :BRRYCS,"
    " :BRZT00, :DBLB00, :DBLBMC, YBLB00, '0', '2' from BM_BRXXB0 where BRID00 = :lvPatient";
const char* const kTakeBed =
    "update BM_CWK000 set CWZT00 = '1', ZYID00 = :lvZYID00 where CH0000 = :lvCH0000";
const char* const kPatientInHospitalNow =
    "update BM_BRXXB0 set ZYZT00 = '1', FBBH00 = :lvFBBH00, BRMZ00 = :lvBRMZ00, BRGJ00 = :lvBRGJ00,"
    " BRZJBH = :lvBRZJBH, TYDWMC = :lvTYDWMC, BRLXXM = :lvBRLXXM, BRDH00 = :lvBRDH00, BRJTDZ = :lvBRJTDZ,"
    " GSDJH0 = :lvGSDJH0, BRZTQK = :lvBRZTQK, ZJXXLY = :lvZJXXLY, GZDWDH = :lvGZDWDH, BRGRDH = :lvBRGRDH"
    " where BRID00 = :lvBRID00";
const char* const kDepositAccounts =
    "select count(*) from ZY_BRZHXX where BRID00 = :lvBRID00 and JFLBID = 2";
const char* const kInsertDepositAccount =
    "insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00) values (:lvBRID00, 2, '0')";

// An optional text column: empty stays null.
QVariant textOrNull(const QString& v) { return v.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v); }

bool recordNumberHeldByOther(Database& db, const QString& mrn, qint64 patient) {
  return db.firstRowKept(kRecordNumberHeldByOther,
                         {{":lvMRN000", mrn}, {":lvBRID00", patient}})
             .value(0)
             .toLongLong() > 0;
}

void registerPatient(ProcCall& c) {
  Database& db = c.db();
  const QString name = c.text("AS_BRXM00");
  const QString mrn = c.text("AS_MRN000");
  if (name.isEmpty()) return c.fail(QStringLiteral("病人姓名不能为空!"));
  // BRXM00 holds 40 characters; SQLite would keep a longer name whole.
  if (name.size() > 40) return c.fail(QStringLiteral("病人姓名不能超过40个字!"), name.left(40));
  if (mrn.isEmpty() || mrn == QLatin1String("0")) return c.fail(QStringLiteral("病历号不能为空!"));
  if (recordNumberHeldByOther(db, mrn, 0))
    return c.fail(QStringLiteral("病历号[%1]已被其他病人使用,请重新输入!").arg(mrn));
  const QVariant fee =
      db.firstRowKept(kFeeCategoryByName, {{":lvFBMC00", c.text("AS_FBMC00")}})
          .value(0);
  if (fee.isNull()) return c.fail(QStringLiteral("请所输入的费别不是有效的费别,请重新输入!"), c.text("AS_FBMC00"));
  const QString card = c.text("AS_ICKH00");
  const bool hasCard = !card.isEmpty() && card != QLatin1String("0");
  if (hasCard && db.firstRowKept(kCardInUse,
                                 {{":lvICKH00", card}}).value(0).toLongLong() > 0)
    return c.fail(QStringLiteral("卡号[%1]已被使用,请更换新卡!").arg(card));

  // The desk sends the centre by its name; the patient row keeps the
  // category's code, by which charge entry and settlement find the centre.
  const QString centre = c.text("AS_YBLB00");
  QString category = centre;
  if (!centre.isEmpty()) {
    const QVariant code = db.firstRowKept(kCentreCode,
                                          {{":lvFBBH00", fee}, {":lvYBMC00", centre}})
                              .value(0);
    if (!code.isNull()) category = code.toString().trimmed();
  }

  const qint64 patient = db.nextVal("SQ_BM_BRXXB0_BRID00");
  const QString unitId = c.text("AD_TYDWID");
  db.execKept(
      kInsertPatient,
      {{":BRID00", patient}, {":MRN000", mrn}, {":BRBLH0", c.text("AS_BRBLH0")}, {":BRXM00", name},
       {":BRXB00", c.text("AS_BRXB00")}, {":BRXX00", c.text("AS_BRXX00")}, {":BRCSRQ", c.text("AS_BRCSRQ")},
       {":BRHYZK", c.text("AS_BRHYZK")}, {":BRZY00", c.text("AS_BRZY00")}, {":BRMZ00", c.text("AS_BRMZ00")},
       {":BRGJ00", c.text("AS_BRGJ00")}, {":BRZJLX", c.text("AS_BRZJLX")}, {":BRZJBH", c.text("AS_BRZJBH")},
       {":FBBH00", fee}, {":BRDYFW", c.text("AS_BRDYFW")}, {":BRDH00", c.text("AS_BRDH00")},
       {":BRJTDZ", c.text("AS_BRJTDZ")}, {":BRYB00", c.text("AS_BRYB00")}, {":BRYB01", c.text("AS_BRYB01")},
       {":BRGFZH", c.text("AS_BRGFZH")}, {":TYDWID", textOrNull(unitId)}, {":TYDWMC", c.text("AS_TYDWMC")},
       {":BRLXGX", c.text("AS_BRLXGX")}, {":BRLXXM", c.text("AS_BRLXXM")}, {":BRLXDZ", c.text("AS_BRLXDZ")},
       {":BRLXDH", c.text("AS_BRLXDH")}, {":BRZTQK", c.text("AS_BRZTQK")}, {":BRJKQK", c.text("AS_BRJKQK")},
       {":BRLX00", c.text("AS_BRLX00")}, {":YBKH00", c.text("AS_YBKH00")}, {":YBID00", c.text("AS_YBID00")},
       {":YBLB00", category}, {":SFYB00", c.text("AS_SFYB00")}, {":BJJBIE", c.text("AS_BJJBIE")},
       {":FWBJ00", c.text("as_FWBJ00")}, {":XZQH00", c.text("as_XZQH00")}, {":JG0000", c.text("as_JG0000")},
       {":TSSXMC", c.text("AS_TSSXMC")}, {":GZDWDH", c.text("as_GZDWDH")}, {":BRGRDH", c.text("as_BRGRDH")},
       {":SFSY00", c.text("as_SFSY00")}, {":SFBJ00", c.text("as_SFBJ00")}, {":HZDWMC", c.text("as_HZDWMC")},
       {":CZY000", c.integer("AD_CZY000")}, {":CZYXM0", c.text("AS_CZYXM0")}});
  if (hasCard)
    db.execKept(kInsertCard,
                {{":lvICKH00", card}, {":lvBRID00", patient}, {":lvICKMM0", c.rawText("AS_KL0000")}});
  const Money cash = c.money("AD_XJYE00");
  const Money transfer = c.money("AD_ZZYE00");
  db.execKept(kInsertAccount,
              {{":lvBRID00", patient}, {":lvKL0000", c.rawText("AS_KL0000")}, {":lvXJYE00", cash.toVariant()},
               {":lvZZYE00", transfer.toVariant()}, {":lvZYE000", (cash + transfer).toVariant()},
               {":lvBJJE00", c.money("AD_BJJE00").toVariant()}, {":lvTYJE00", c.money("AD_TYJE00").toVariant()},
               {":lvYXQFJE", c.money("AD_YXQFJE").toVariant()}, {":lvYZCS00", c.money("AD_YZCS00").toVariant()},
               {":lvYZYBJE", c.money("AD_YZYBJE").toVariant()}});
  c.set("AD_PJH000", 0);
}

void prepareStatements(Database& db, std::initializer_list<const char*> texts) {
  for (const char* sql : texts) db.prepareKept(QString::fromUtf8(sql));
}

void prepareRegistration(Database& db) {
  prepareStatements(db, {kRecordNumberHeldByOther, kFeeCategoryByName, kCardInUse, kCentreCode, kInsertPatient,
                         kInsertCard, kInsertAccount});
}

QVariant departmentNumber(Database& db, const QString& name, bool ward) {
  return db.firstRowKept(ward ? kWardByName : kDepartmentByName,
                         {{":lvBMMC00", name}})
      .value(0);
}

void admitPatient(ProcCall& c) {
  Database& db = c.db();
  const qint64 patient = c.integer("AD_BRID00");
  if (db.firstRowKept(kPatientKnown,
                      {{":lvBRID00", patient}}).value(0).toLongLong() == 0)
    return c.fail(QStringLiteral("病人信息不存在,不能办理入院登记!"), QString::number(patient));
  if (db.firstRowKept(kPatientInHospital,
                      {{":lvBRID00", patient}}).value(0).toLongLong() > 0)
    return c.fail(QStringLiteral("该病人已在院,不能重复办理入院登记"));
  const QString zyh = c.text("AS_ZYH000");
  if (zyh.isEmpty() || zyh == QLatin1String("0")) return c.fail(QStringLiteral("住院号不能为空!"));
  if (db.firstRowKept(kInpatientNoHeldByOther,
                      {{":lvZYH000", zyh}, {":lvBRID00", patient}}).value(0).toLongLong() > 0)
    return c.fail(QStringLiteral("住院号重复:您所输入的住院号已被其它病人所使用,请重新输入住院号！"), zyh);
  const QString mrn = c.text("AS_MRN000");
  if (recordNumberHeldByOther(db, mrn, patient))
    return c.fail(QStringLiteral("病历号[%1]已被其他病人使用,请重新输入!").arg(mrn));
  const QVariant ward = departmentNumber(db, c.text("AS_RYBQMC"), true);
  if (ward.isNull()) return c.fail(QStringLiteral("请选择正确的入院病区名称!"), c.text("AS_RYBQMC"));
  const QVariant dept = departmentNumber(db, c.text("AS_RZKSMC"), false);
  if (dept.isNull()) return c.fail(QStringLiteral("请选择正确的入院科室名称!"), c.text("AS_RZKSMC"));
  const QString state = c.text("AS_BRZT00").isEmpty() ? QStringLiteral("1") : c.text("AS_BRZT00");
  // A bed of the ward's chart is taken with the stay; it is locked first, so
  // two desks admitting to it at once cannot both have it.
  const QString bed = c.text("AS_RYCWH0").trimmed();
  const QVariantList bedRow =
      bed.isEmpty() ? QVariantList()
                    : db.firstRowKept(kBedForUpdate,
                                      {{":lvCH0000", bed}});
  // A stay of the same patient hands its bed on (the readmission of a settled stay).
  if (!bedRow.isEmpty() && bedRow.value(0).toString().trimmed() != QLatin1String("0") &&
      db.firstRowKept(kBedHeldBySamePatient,
                      {{":lvZYID00", bedRow.value(1)}, {":lvBRID00", patient}})
              .value(0)
              .toLongLong() == 0)
    return c.fail(QStringLiteral("床位[%1]已被占用,请重新选择床位!").arg(bed), bed);

  // The desks send the admitting doctor by his number only; the stay keeps
  // his name beside it like the other doctors'.
  const qint64 admitting = c.integer("AD_SZYS00");
  const QString admittingName =
      admitting > 0 ? db.firstRowKept(kEmployeeName, {{":lvYGBH00", admitting}})
                          .value(0)
                          .toString()
                          .trimmed()
                    : QString();

  const qint64 stay = db.nextVal("SQ_ZY_BRXXB0_ZYID00");
  db.execKept(
      kInsertStay,
      {{":ZYID00", stay}, {":BRID00", patient}, {":ZYH000", zyh}, {":MRN000", mrn},
       {":XM0000", c.text("AS_XM0000")}, {":XB0000", c.text("AS_XB0000")}, {":CSRQ00", c.text("AS_CSRQ00")},
       {":FBBH00", c.integer("AD_FBBH00")},
       {":YBZYH0", c.text("AS_YBZYH0").isEmpty() ? QStringLiteral("0") : c.text("AS_YBZYH0")},
       {":GSDJH0", c.text("AS_GSDJH0")}, {":RYRQ00", c.text("AS_RYRQ00")}, {":RYSJ00", c.text("AS_RYSJ00")},
       {":RYCZY0", c.integer("AD_RYCZY0")}, {":CZYXM0", c.text("AS_CZYXM0")}, {":RYZD00", c.text("AS_RYZD00")},
       {":RYZDMC", c.text("AS_RYZDMC")}, {":RYSQK0", c.text("AS_RYSQK0")}, {":RYLB00", c.text("AS_RYLB00")},
       {":RYTJ00", c.text("as_BRRYTJ")}, {":ZLLB00", c.text("as_BRZLLB")}, {":RYBQ00", ward}, {":RZKS00", dept}, {":DQBQ00", ward}, {":DQKS00", dept}, {":lvPatient", patient},
       {":RYCWH0", c.text("AS_RYCWH0")}, {":ZZYS00", c.integer("AD_ZZYS00")}, {":ZZYSXM", c.text("AS_ZZYSXM")},
       {":ZRYS00", c.integer("AD_ZRYS00")}, {":ZRYSXM", c.text("AS_ZRYSXM")}, {":SXYS00", c.integer("AD_SXYS00")},
       {":SXYSXM", c.text("AS_SXYSXM")}, {":SZYS00", admitting}, {":SZYSXM", admittingName}, {":BRRYCS", c.integer("AS_BRRYCS")},
       {":BRZT00", state}, {":DBLB00", c.text("ad_DBLB00")}, {":DBLBMC", c.text("ad_DBLBMC")}});
  if (!bedRow.isEmpty())
    db.execKept(kTakeBed,
                {{":lvZYID00", stay}, {":lvCH0000", bed}});
  db.execKept(kPatientInHospitalNow,
              {{":lvFBBH00", c.integer("AD_FBBH00")}, {":lvBRMZ00", c.text("AD_BRMZ00")},
               {":lvBRGJ00", c.text("AD_BRGJ00")}, {":lvBRZJBH", c.text("AD_ZJHM00")},
               {":lvTYDWMC", c.text("AD_DWMC00")}, {":lvBRLXXM", c.text("AD_LXR000")},
               {":lvBRDH00", c.text("AD_BRLXDH")}, {":lvBRJTDZ", c.text("AD_BRJTDZ")},
               {":lvGSDJH0", c.text("AS_GSDJH0")}, {":lvBRZTQK", c.text("as_BRZTQK")},
               {":lvZJXXLY", c.text("ad_ZJXXLY")}, {":lvGZDWDH", c.text("as_GZDWDH")},
               {":lvBRGRDH", c.text("as_BRGRDH")}, {":lvBRID00", patient}});
  if (db.firstRowKept(kDepositAccounts,
                      {{":lvBRID00", patient}})
          .value(0)
          .toLongLong() == 0)
    db.execKept(kInsertDepositAccount, {{":lvBRID00", patient}});
  c.set("AD_ZYID00", stay);
  c.set("AD_PJH000", 0);
}

void prepareAdmission(Database& db) {
  prepareStatements(db, {kPatientKnown, kPatientInHospital, kInpatientNoHeldByOther, kRecordNumberHeldByOther,
                         kWardByName, kDepartmentByName, kBedForUpdate, kBedHeldBySamePatient, kEmployeeName,
                         kInsertStay, kTakeBed, kPatientInHospitalNow, kDepositAccounts, kInsertDepositAccount});
}

void registerGuarantee(ProcCall& c) {
  Database& db = c.db();
  const qint64 patient = c.integer("AD_BRID00");
  const QString kind = c.text("AS_SSLB00");
  const Money amount = c.money("AD_DBJE00");
  if (kind != QLatin1String("1") && kind != QLatin1String("2"))
    return c.fail(QStringLiteral("担保类别不正确!"), kind);
  if (amount < Money()) return c.fail(QStringLiteral("担保金额不能为负数!"));
  const QString endDate = c.text("AS_DBJSRQ");
  if (endDate.size() != 8) return c.fail(QStringLiteral("担保结束日期不正确!"), endDate);
  if (db.firstRowKept("select count(*) from BM_BRXXB0 where BRID00 = :lvBRID00", {{":lvBRID00", patient}})
          .value(0)
          .toLongLong() == 0)
    return c.fail(QStringLiteral("病人信息不存在!"), QString::number(patient));
  const QVariant stay = db.firstRowKept(
      "select max(ZYID00) from ZY_BRXXB0 where BRID00 = :lvBRID00 and NVL(BRZT00, '0') <> '9' and CYRQ00 is null",
      {{":lvBRID00", patient}}).value(0);
  const qint64 guarantor = c.integer("AD_YGBH00");
  if (guarantor != kAutomaticGuarantor) {
    // The right is locked, so two registrations on its last remainder
    // cannot both land.
    const QVariant set = db.firstRowKept(
        "select DBJE00 from ZY_DBQXB0 where YGBH00 = :lvYGBH00 and BZ0000 = :lvBZ0000 for update",
        {{":lvYGBH00", guarantor}, {":lvBZ0000", kind}}).value(0);
    if (set.isNull())
      return c.fail(kind == QLatin1String("1") ? QStringLiteral("该员工没有担保权限,不能作为担保人!")
                                               : QStringLiteral("该员工没有欠费审核权限,不能作为欠费审核人!"),
                    QString::number(guarantor));
    const Money used = Money::fromVariant(
        db.firstRowKept("select COALESCE(sum(DBJE00), 0) from ZY_BRDB00 where YGBH00 = :lvYGBH00 and SSLB00 = :lvSSLB00"
                        " and SFYX00 = 'Y'",
                        {{":lvYGBH00", guarantor}, {":lvSSLB00", kind}}).value(0));
    const Money left = Money::fromVariant(set) - used;
    if (amount > left)
      return c.fail(QStringLiteral("金额%1超出该员工剩余的额度%2,操作失败!").arg(amount.toString(2), left.toString(2)),
                    QString::number(guarantor));
  }
  const qint64 id = db.nextVal("SQ_ZY_BRDB00_DBID00");
  db.execKept("insert into ZY_BRDB00 (DBID00, ZYID00, BRID00, YGBH00, JFLBID, DBJE00, SSLB00, DBYY00, SFYX00, DBJSRQ,"
              " DBJSSJ, CZY000, CZYXM0, CZRQ00, CZSJ00) values (:lvDBID00, :lvZYID00, :lvBRID00, :lvYGBH00, :lvJFLBID,"
              " :lvDBJE00, :lvSSLB00, :lvDBYY00, 'Y', :lvDBJSRQ, :lvDBJSSJ, :lvCZY000, :lvCZYXM0, SERVER_DATE(),"
              " SERVER_TIME())",
              {{":lvDBID00", id}, {":lvZYID00", stay}, {":lvBRID00", patient},
               {":lvYGBH00", guarantor}, {":lvJFLBID", c.integer("AD_JFLBID")},
               {":lvDBJE00", amount.toVariant()}, {":lvSSLB00", kind}, {":lvDBYY00", c.text("AS_DBYY00")},
               {":lvDBJSRQ", endDate}, {":lvDBJSSJ", c.text("AS_DBJSSJ")}, {":lvCZY000", c.integer("AD_CZY000")},
               {":lvCZYXM0", c.text("AS_CZYXM0")}});
  WriteOperationLog(db, QStringLiteral("ZY_BRDB00"), 1, c.integer("AD_CZY000"),
                    QStringLiteral("登记%1: 病人%2 员工%3 金额%4 截止%5 %6")
                        .arg(kind == QLatin1String("1") ? QStringLiteral("担保") : QStringLiteral("欠费"))
                        .arg(patient)
                        .arg(guarantor)
                        .arg(amount.toString(2), endDate, c.text("AS_DBJSSJ")),
                    id);
}

}  // namespace

void registerAdmissionProcedures() {
  procs::registerProcedure({"SP_ZY_BRXX00_REG000", registerPatient, true, false, {}, prepareRegistration});
  procs::registerProcedure({"SP_ZY_BRRYDJ", admitPatient, true, false, {}, prepareAdmission});
  procs::registerProcedure({"SP_ZY_BRDB00_REG000", registerGuarantee, true});
}

}  // namespace his::schema::procedures
