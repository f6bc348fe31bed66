/*
 * Supplies the admission desk with its pick lists, the checks behind its confirm button, and the
 * patient data taken from a card. The checks read a filled ConfirmEntry and return the first
 * refusal found, with the name of the edit to focus; an empty text means passed. A hospital card
 * leads to the patient's row, his last stay and the number of the new stay. An insurance reply is
 * turned into form values, and separate functions word the questions about differing data or a
 * wrong card. No state is kept between calls.
 */
#include "patients/admission_desk_service.h"
#include "patients/known_admission_service.h"
#include "patients/stay_lookup_service.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>

#include "deposits/account_service.h"
#include "insurance/yb_rules_service.h"
#include "patients/identity_service.h"

namespace his::patients {

namespace {

const QString kHint = QStringLiteral("提示");
const QString kIncomplete = QStringLiteral("输入不完整");

QString t(const QString& s) { return s.trimmed(); }

// Takes the first column of each row, trimmed, in the query's order. A null value becomes an empty
// entry rather than being dropped.
QStringList Column(QSqlQuery q) {
  QStringList out;
  while (q.next()) out << q.value(0).toString().trimmed();
  return out;
}

}  // namespace

QStringList ListAdmissionWards(Database& db, int deskWard, const QString& hospitalId) {
  // NVL keeps wards whose CZBZ00 is null; a bare comparison with null is not true in SQL and would
  // drop them.
  QString sql = "select BMMC00 from VW_ZY_BQMC00 where BMXZ00 = '9' and NVL(CZBZ00, '0') <> '2'";
  Binds binds;
  if (deskWard > 0) {
    sql += " and BMBH00 = :w";
    binds.emplace_back(":w", deskWard);
  }
  if (!hospitalId.isEmpty()) {
    sql += " and BMBH00 in (select BMBH00 from BM_BMBM00 where trim(YYID00) = :h)";
    binds.emplace_back(":h", hospitalId.trimmed());
  }
  return Column(db.select(sql + " order by BH0000", binds));
}

QStringList DepartmentsOfWard(Database& db, const QString& wardName) {
  // Goes from the ward's name to its number (A), through the valid links in BM_BQKS00 (B), to the
  // departments' names (C).
  return Column(db.select(
      "select C.BMMC00 from BM_BMBM00 A, BM_BQKS00 B, BM_BMBM00 C where A.BMBH00 = B.BQH000 and B.KSH000 = C.BMBH00 "
      "and B.YXBZ00 = '1' and NVL(C.CZBZ00, '0') <> '2' and A.BMMC00 = :lvBMMC00 order by C.BMBH00",
      {{":lvBMMC00", wardName.trimmed()}}));
}

QString DepartmentName(Database& db, int number) {
  return db.scalar("select BMMC00 from BM_BMBM00 where BMBH00 = :lvBMBH00", {{":lvBMBH00", number}}).toString().trimmed();
}

QStringList FreeBedsOfWard(Database& db, const QString& wardName) {
  return Column(db.select("select CH0000 from VW_ZY_CWK000 where BQMC00 = :lvBQMC00 order by CH0000",
                          {{":lvBQMC00", wardName.trimmed()}}));
}

QStringList ListFeeCategories(Database& db, const QString& numberList) {
  // "-1" and a blank list both mean the whole view. Otherwise the rows are filtered here, so the
  // result follows XH0000 and not the order typed: "3,1" gives category 1 first if it sorts first.
  if (numberList.trimmed() == "-1" || numberList.trimmed().isEmpty())
    return Column(db.select("select FBMC00 from VW_BM_BRFBB0 order by XH0000, FBBH00"));
  QStringList out;
  QSqlQuery q = db.select("select FBBH00, FBMC00 from BM_BRFBB0 order by XH0000, FBBH00");
  const QStringList wanted = numberList.split(',', Qt::SkipEmptyParts);
  while (q.next())
    for (const QString& w : wanted)
      if (w.trimmed() == q.value(0).toString().trimmed()) out << q.value(1).toString().trimmed();
  return out;
}

QStringList ListAccountTypes(Database& db) {
  return Column(db.select("select JFLBMC from VW_ZY_BRJFLB where JFLBID <> 0 order by JFLBID"));
}

QStringList ListDictionary(Database& db, const QString& dictionary) {
  return Column(db.select("select MC0000 from BM_TYZD00 where ZDMC00 = :d and YXBZ00 = '1' order by XSXH00, BH0000",
                          {{":d", dictionary}}));
}

QString DefaultCentreOfCategory(Database& db, const QString& feeCategory) {
  if (feeCategory.trimmed().isEmpty()) return {};
  QSqlQuery q = db.select(
      "select A.YBMC00 from IC_YBBRLB A, BM_BRFBB0 B where A.FBBH00 = B.FBBH00 and B.FBMC00 = :lvFBMC00 "
      "order by A.PXH000, A.YBLB00 desc",
      {{":lvFBMC00", feeCategory.trimmed()}});
  // A category may have several centres; the sort puts the default one first, and one row is read.
  return q.next() ? q.value(0).toString().trimmed() : QString();
}


QString CurrentDepositSerial(Database& db, int operatorId) {
  QSqlQuery q = db.select("select PJDQH0 from BM_PJLYQK where PJLXBM = 8 and PJSYR0 = :lvPJSYR0 and SYBZ00 = 'Y'",
                          {{":lvPJSYR0", operatorId}});
  return q.next() ? q.value(0).toString().trimmed() : QStringLiteral("0");
}

// Dates are compared as YYYYMMDD text, which sorts by day. With a delay of 3 and server date
// 20240310, 20240307 passes because three days later is the 10th, while 20240306 is refused. A
// delay of 0 or less also switches off the test for future dates.
ConfirmRefusal CheckAdmissionDate(const QString& serverDate, const QString& admissionDate, int delayDays) {
  if (delayDays <= 0) return {};
  if (admissionDate > serverDate)
    return {QStringLiteral("入院日期不能大于系统日期!请重新输入！"), kHint, "edRYRQ00"};
  const QDate admitted = QDate::fromString(admissionDate, "yyyyMMdd");
  if (admitted.isValid() && admitted.addDays(delayDays).toString("yyyyMMdd") < serverDate)
    return {QStringLiteral("入院推迟日期超过允许限制日期!请重新输入！"), kHint, "edRYRQ00"};
  return {};
}

// The order of the tests decides which message the cashier sees first. The service range is looked
// up in the database just when its switch is on.
ConfirmRefusal CheckEntryFields(Database& db, const ConfirmEntry& e, const ConfirmSwitches& s) {
  if (auto r = CheckAdmissionDate(e.serverDate, e.admissionDate, s.admissionDelayDays); !r.ok()) return r;
  if (s.checkServiceRange &&
      db.scalar("SELECT Count(*) sl FROM VW_BM_FWBJ00 WHERE qtlbmc = :r", {{":r", t(e.serviceRange)}}).toInt() == 0)
    return {QStringLiteral("你所填入的服务半径不在通用字典中，请按空格键选择你想要的内容!"), kHint, "edBRFWBJ"};
  if (t(e.centre).isEmpty()) return {QStringLiteral("请输入病人的投保中心名称!"), kHint, "edYBZXMC"};
  if (t(e.recordNo).isEmpty()) return {QStringLiteral("请先输入病人的病案号!"), kIncomplete, "edMRN000"};
  const QString fee = t(e.feeCategory);
  // Self-paying, insured and co-operative patients need no unit; other categories count as
  // publicly paid here.
  if (s.publicFeeNeedsUnit && fee != QStringLiteral("自费") && fee != QStringLiteral("医保") &&
      fee != t(s.coopCategory) && t(e.unitName).isEmpty())
    return {QStringLiteral("公费病人请先输入病人单位!"), kIncomplete, "edTYDWMC"};
  // The test for a non-empty fee keeps a blank category from matching a blank coopCategory
  // setting. A certificate number of "0" counts as missing.
  if (s.coopScheme && fee == t(s.coopCategory) && !fee.isEmpty() &&
      (t(e.certificateNo).isEmpty() || t(e.certificateNo) == "0"))
    return {QStringLiteral("农村合作医疗病人要输入医疗证号!"), kIncomplete, "edBRGFZH"};
  if (s.residentDoctorRequired && t(e.residentDoctor).isEmpty())
    return {QStringLiteral("住院医生为空!"), kIncomplete, "edZYYSXM"};
  return {};
}

// The typed text is trimmed but the list entries are not, so the lists must hold trimmed names, as
// Column produces them. The bed may stay blank; ward, department and inpatient number may not.
ConfirmRefusal CheckWardChoice(const ConfirmEntry& e) {
  if (!e.wards.contains(t(e.wardName))) return {QStringLiteral("请选择正确的入院病区名称!"), kHint, "edRZBQMC"};
  if (!e.depts.contains(t(e.deptName))) return {QStringLiteral("请选择正确的入院科室名称!"), kHint, "edRZKSMC"};
  if (!t(e.bed).isEmpty() && !e.beds.contains(t(e.bed)))
    return {QStringLiteral("请选择正确的住院床位号!"), kHint, "edZYCH00"};
  if (t(e.inpatientNo).isEmpty())
    return {QStringLiteral("病人要入院登记,住院号不能为空!"), QStringLiteral("系统提示"), "edZYH000"};
  return {};
}

DepositCheck CheckDeposit(Database& db, const ConfirmEntry& e) {
  DepositCheck out;
  // Read as a number, 0 when it is none: whether the text is a valid amount
  // is the registration's check, after the cashier's confirmation.
  bool number = false;
  const double value = t(e.depositText).toDouble(&number);
  out.amount = number ? Money::fromDouble(value) : Money();
  // A blank or "0" unit skips the flag lookup altogether. For a group unit the deposit is tested
  // before the category, so an insured patient with an amount entered is told about the deposit
  // first.
  if (!t(e.unitId).isEmpty() && t(e.unitId) != "0" && deposits::GetTTZYFlag(db, t(e.unitId), "0", 0) == 1) {
    if (!out.amount.isZero()) {
      out.refusal = {QStringLiteral("该病人为团体住院病人,系统设置不允许个人交预交金！"), {}, "edYJJE00", true};
      out.zeroAmount = true;
      return out;
    }
    if (t(e.feeCategory) == QStringLiteral("医保")) {
      out.refusal = {QStringLiteral("医保病人不允许办理团体住院入院！"), {}, "edBRFBMC", true};
      return out;
    }
  }
  return out;
}

bool BirthDateInIdentityNo(const QString& birthDate, const QString& identityNo) {
  // Dropping the century lets one test serve both lengths: 19800512 is looked for as 800512, which
  // is how a 15-character number writes it and also part of the 18-character form.
  return identityNo.contains(birthDate.mid(2, 6));
}

// In a 15-character number, characters 7 to 12 hold the date without century, so 800512 gives
// 19800512. Other lengths are read as the 18-character form, with the full date in characters 7 to
// 14. The result is not checked as a date, and a text of six characters or fewer gives an empty
// string.
QString BirthDateFromIdentityNo(const QString& identityNo) {
  const QString n = t(identityNo);
  if (n.size() == 15) return "19" + n.mid(6, 2) + n.mid(8, 2) + n.mid(10, 2);
  return n.mid(6, 4) + n.mid(10, 2) + n.mid(12, 2);
}

CardPatient LookupPatientCard(Database& db, const QString& cardNo, bool baseNumberRule, const QString& baseNo,
                              const QString& inpatientNo, const QString& hospitalId) {
  CardPatient out;
  QSqlQuery p = db.select(
      "select a.* from BM_BRXXB0 a where a.BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :k and ZT0000 = '1')",
      {{":k", t(cardNo)}});
  if (!p.next()) {
    out.refusal = QStringLiteral("系统查找不到该磁卡对应病人信息,请核实!");
    return out;
  }
  const QSqlRecord rec = p.record();
  // Keys are put in upper case so that lookups such as row.value("FBBH00") do not depend on how
  // the driver spells column names. The centre query below reads from this map, so it must be
  // filled first.
  for (int i = 0; i < rec.count(); ++i) out.row.insert(rec.fieldName(i).toUpper(), p.value(i).toString().trimmed());
  out.patientId = p.value("BRID00").toLongLong();
  out.centre = db.scalar("select YBMC00 from IC_YBBRLB where FBBH00 = :f and YBLB00 = :l",
                         {{":f", out.row.value("FBBH00").toInt()}, {":l", out.row.value("YBLB00")}})
                   .toString()
                   .trimmed();

  if (const auto last = LoadLastStay(db, out.patientId, hospitalId)) {
    // A last stay without a discharge date means the patient is still in. The refusal then comes
    // with the row and centre filled, but stayCount is still its default.
    if (last->dischargeDate.isEmpty()) {
      out.refusal = QStringLiteral("该病人已在院,不能重复办理入院登记");
      return out;
    }
    out.stayCount = last->stayCount + 1;
    if (baseNumberRule) {
      // A last stay whose base number is blank or "0" lends its inpatient number as the base. Base
      // 12345 after two stays gives 1234503; from the hundredth stay on the suffix simply grows to
      // three digits.
      out.baseNo = !last->baseNo.isEmpty() && last->baseNo != "0" ? last->baseNo : last->inpatientNo;
      out.inpatientNo = out.baseNo + QString::number(out.stayCount).rightJustified(2, '0');
    }
    return out;
  }
  out.stayCount = 1;
  if (baseNumberRule) {
    out.baseNo = baseNo;
    // For a first stay a number is formed just when the form already holds one; otherwise it stays
    // empty.
    if (!t(inpatientNo).isEmpty()) out.inpatientNo = baseNo + "01";
  }
  return out;
}

// Fills the row and patientId alone. Centre and stay number keep their defaults, and whether the
// patient is still in is not tested, unlike in LookupPatientCard.
std::optional<CardPatient> FindInsuredPatient(Database& db, const QString& insuredNo, const QString& name) {
  QSqlQuery p = db.select("select * from BM_BRXXB0 where YBID00 = :lvYBID00 and BRXM00 = :lvBRXM00",
                          {{":lvYBID00", t(insuredNo)}, {":lvBRXM00", t(name)}});
  if (!p.next()) return std::nullopt;
  CardPatient out;
  const QSqlRecord rec = p.record();
  for (int i = 0; i < rec.count(); ++i) out.row.insert(rec.fieldName(i).toUpper(), p.value(i).toString().trimmed());
  out.patientId = p.value("BRID00").toLongLong();
  return out;
}

QString YBSexText(const YBReplyPerson& r, const YBSexSettings& s) {
  return insurance::YBReplySexName(s.railway, r.sexCode, r.cardNo, r.insuredId, s.maleCode, s.ruralMaleCode);
}

QString YBBirthDate(Database& db, const YBReplyPerson& r) {
  if (!t(r.birthDate).isEmpty()) return t(r.birthDate);
  // A blank age is passed as "0", so the function always gets a number text in that case.
  return insurance::GetYBBirthDate(db, r.insuredId, t(r.age).isEmpty() ? QStringLiteral("0") : t(r.age));
}

YBFill FillFromYBReply(Database& db, const YBReplyPerson& r, const QString& typedIdentityNo, const YBSexSettings& s) {
  YBFill f;
  f.balance = t(r.balance).isEmpty() ? QStringLiteral("0") : t(r.balance);
  f.cardNo = r.cardNo;
  f.insuredNo = r.insuredId;
  f.centre = r.branchCentre;
  f.name = r.name;
  // The insured number replaces the typed one when it passes as a valid identity number and
  // differs from it. Otherwise both identity fields stay empty, which tells the form to change
  // nothing.
  if (CheckSFZHCode(db, r.insuredId) == SfzhValid && t(r.insuredId) != t(typedIdentityNo)) {
    f.identityNo = t(r.insuredId);
    f.identitySource = "1";
  }
  f.sex = YBSexText(r, s);
  f.birthDate = YBBirthDate(db, r);
  f.unit = r.employer;
  f.workStatus = r.workStatus;
  f.area = r.area;
  f.level = r.level;
  f.region = r.region;
  return f;
}

QString SwipeMismatchQuestion(const QString& name, const QString& sex, const QString& birthDate,
                              const QString& identityNo, const QString& ybName, const QString& ybSex,
                              const QString& ybBirthDate, const QString& normalisedInsuredNo) {
  // A name or sex the insurer left blank is no difference, but the birth date is compared even
  // when blank. The identity numbers are shown in the question without being compared.
  const bool differs = (!t(ybName).isEmpty() && t(ybName) != t(name)) || (!t(ybSex).isEmpty() && t(ybSex) != t(sex)) ||
                       t(ybBirthDate) != t(birthDate);
  if (!differs) return {};
  return QStringLiteral("病人的基本信息与医保中心所登记的病人信息不符!\r\n院内信息：\r\n姓名：") + name +
         QStringLiteral("  性别：") + sex + QStringLiteral("\r\n出生日期：") + birthDate + QStringLiteral("   证件号码：") +
         identityNo + QStringLiteral("\r\n医保信息：\r\n姓名：") + ybName + QStringLiteral("    性别：") + ybSex +
         QStringLiteral("\r\n出生日期：") + ybBirthDate + QStringLiteral("   证件号码：") + normalisedInsuredNo +
         QStringLiteral("\r\n是否修改成跟医保一致?");
}

QString WrongCardText(const QString& cardNo, const QString& replyCardNo) {
  // Blanks around the numbers do not matter for the comparison, while the message shows both as
  // they were passed.
  if (t(cardNo) == t(replyCardNo)) return {};
  return QStringLiteral("医保卡不对！请插入正确的医保卡后再进行本操作！(当前卡号:") + cardNo +
         QStringLiteral("医保刷卡号:") + replyCardNo + ")";
}

}  // namespace his::patients
