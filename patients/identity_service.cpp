/*
 * Turns an identity number into a decision for the admission desk. ValidateSFZH gets a check code
 * from the database function, lets SfzhCheckMessage make a text of it, and combines the text with
 * the setting's reaction letter and the department exemption. The two functions at the end each
 * wrap one stored function. Nothing is kept between calls.
 */
#include "patients/identity_service.h"

#include "core/db/stored_proc.h"

namespace his::patients {

namespace {

// A parameter read afresh on each call, selected by its code alone; the
// default for a missing or blank value.
QString ReadParameterNow(Database& db, const QString& name, const QString& def) {
  QSqlQuery q = db.select("select VALUE0 from XT_XTCS00 where NAME00 = :lvNAME00", {{":lvNAME00", name}});
  const QString v = q.next() ? q.value(0).toString().trimmed() : QString();
  return v.isEmpty() ? def : v;
}

}  // namespace

int CheckSFZHCode(Database& db, const QString& idNumber) {
  return callFunction(db, QStringLiteral("SP_SF_CHECKSFZH"), {idNumber.trimmed()}).toInt();
}

QString SfzhCheckMessage(int code, const QString& trimmedNumber) {
  const QString head = QStringLiteral("校验错误:身份证号码(") + trimmedNumber;
  switch (code) {
    case SfzhWrongLength: return head + QStringLiteral(")位数不对!");
    case SfzhBirthDateOutOfRange: return head + QStringLiteral(")出生日期超出范围!");
    case SfzhIllegalCharacters: return head + QStringLiteral(")含有非法字符!");
    case SfzhWrongCheckDigit: return head + QStringLiteral(")校验码错误!");
    case SfzhIllegalArea: return head + QStringLiteral(")地区码非法!");
    case SfzhEmpty: return QStringLiteral("校验错误:身份证号码为空值!");
    default: return {};
  }
}

SfzhValidation ValidateSFZH(Database& db, const QString& checkSetting, const QString& idNumber,
                            const QString& documentKind, int scenario, const QString& departmentName) {
  SfzhValidation result;
  const QString setting = checkSetting.trimmed();
  // The setting is read by position: in "0,M" character 0 is the scenario and character 2 the
  // reaction. The character between them is not checked. A setting shorter than three characters
  // gives an empty reaction.
  const QString scenarioChar = setting.mid(0, 1);
  const QString reactionChar = setting.mid(2, 1);
  // "0" fits every caller, another digit only its own: "2,Y" gives "Y" for scenario 2 and leaves
  // "N" for scenario 3. The message is filled in both cases, so a caller must look at the reaction
  // as well.
  const bool applies = scenarioChar == QLatin1String("0") || scenarioChar == QString::number(scenario);
  const bool residentId = documentKind == kResidentIdKind;
  const QString number = idNumber.trimmed();

  if (residentId) result.message = SfzhCheckMessage(CheckSFZHCode(db, number), number);
  if (applies && !result.message.trimmed().isEmpty()) result.reaction = reactionChar;

  if (!residentId || departmentName.isEmpty()) return result;
  const QString exempt = ReadParameterNow(db, QStringLiteral("ZY_RYDJZDKSSFZHYXWK"), QStringLiteral("N"));
  if (exempt == QLatin1String("N")) return result;
  QSqlQuery q = db.select("select BMBH00 from BM_BMBM00 where BMMC00 = :lvBMMC00", {{":lvBMMC00", departmentName}});
  const QString deptNo = q.next() ? q.value(0).toString().trimmed() : QString();
  // The added commas make the match whole: with the list "12,30", department 2 searches for ",2,"
  // and is not found, while 30 is.
  if (("," + exempt + ",").contains("," + deptNo + ",")) {
    result.message.clear();
    result.reaction = QStringLiteral("N");
  } else if (!result.message.trimmed().isEmpty()) {
    // A configured exemption list makes every other department refuse,
    // whatever the scenario: only the choice to ask survives.
    result.reaction = reactionChar == QLatin1String("M") ? QStringLiteral("M") : QStringLiteral("Y");
  }
  return result;
}

QString NormalizeBRZJBH(Database& db, const QString& idNumber) {
  const QString v = callFunction(db, QStringLiteral("SF_SF_BRZJBH"), {idNumber.trimmed()}).toString();
  // Length is the only test made here; the check digit and the birth date are not looked at.
  return v.size() == 15 || v.size() == 18 ? v : QString();
}

int CheckBRZJBHChange(Database& db, const QString& idNumber, const QString& birthDate, const QString& patientId) {
  return callFunction(db, QStringLiteral("SF_ZY_BRZJBH_CHECKCHANGE"), {patientId, idNumber, birthDate}).toInt();
}

}  // namespace his::patients
