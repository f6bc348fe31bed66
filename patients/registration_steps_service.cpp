#include "patients/registration_steps_service.h"

#include <QSqlQuery>

#include "core/db/money.h"
#include "patients/age_service.h"

namespace his::patients {

namespace {

const QString kHint = QStringLiteral("提示");

}  // namespace

ConfirmRefusal CheckChildContact(const QDate& birth, const QDateTime& now, const QString& contact) {
  if (!birth.isValid() || !contact.trimmed().isEmpty() || YearsForRules(birth, now) >= 14) return {};
  return {QStringLiteral("该病人为14岁以下的儿童，必须输入联系人！"), kHint, "edBRLXXM"};
}

RegistrationDeposit CheckRegistrationDeposit(const QString& amountText, bool depositQuestion) {
  RegistrationDeposit out;
  const QString text = amountText.trimmed();
  bool number = false;
  const double value = text.toDouble(&number);
  // What is no number counts as nothing paid, so it is asked about first.
  const double asRead = number ? value : 0;
  out.ask = depositQuestion && asRead < 1;
  if (text.isEmpty()) return out;
  if (number && value < 0) {
    out.refusal = {QStringLiteral("您所输入的预交金额不合法,请重新输入!"), kHint, "edYJJE00"};
  } else if (!number) {
    out.refusal = {QStringLiteral("您所输入的现金的金额应该是数值型数据!"), kHint, "edYJJE00"};
  } else if (const int dot = text.indexOf('.'); !Money::parse(text) || (dot >= 0 && text.size() - dot - 1 > 2)) {
    // Money is kept to the cent: an amount with more decimals is not booked rounded.
    out.refusal = {QStringLiteral("请输入正确的预交金金额!"), kHint, "edYJJE00"};
  }
  return out;
}

ConfirmRefusal CheckPaymentDetails(const QString& payMethod, const QString& number, const QString& bank,
                                   const QString& unit) {
  const QString method = payMethod.trimmed();
  if (method == QStringLiteral("转账")) {
    if (number.trimmed().isEmpty()) return {QStringLiteral("请输入转账号或支票号!"), kHint, "edZPH000"};
    if (bank.trimmed().isEmpty()) return {QStringLiteral("请输入开户银行或支票银行!"), kHint, "edZPYH00"};
    if (unit.trimmed().isEmpty()) return {QStringLiteral("请输入转账单位!"), kHint, "edZZDW00"};
  } else if (method == QStringLiteral("银行卡") && number.trimmed().isEmpty()) {
    return {QStringLiteral("请输入转账号或支票号或交易号!"), kHint, "edZPH000"};
  }
  return {};
}

bool AsksOtherAdmissionData(Database& db, const QString& feeCategory, const QString& centre) {
  const QVariant settles = db.scalar(
      "select A.SFJSDW from IC_YBBRLB A, BM_BRFBB0 B where A.FBBH00 = B.FBBH00 and B.FBMC00 = :f and A.YBMC00 = :c",
      {{":f", feeCategory.trimmed()}, {":c", centre.trimmed()}});
  return settles.toString().trimmed() == QStringLiteral("N");
}

QString InsuredStaysThisYearNotice(Database& db, const QString& insuranceCardNo, const QDate& today) {
  const QString card = insuranceCardNo.trimmed();
  // A stay admitted on the first of January belongs to this year too.
  QSqlQuery q = db.select(
      "select count(ZYID00), max(RYRQ00) from ZY_BRXXB0 a where a.RYRQ00 >= :from and a.FBBH00 = 3 "
      "and a.BRID00 in (select BRID00 from BM_BRXXB0 where YBKH00 = :card)",
      {{":from", today.toString("yyyy") + "0101"}, {":card", card}});
  if (!q.next() || q.value(0).toInt() <= 0) return {};
  return QStringLiteral(" 请注意! 医保卡号为:") + card + QStringLiteral("的病人本年度在本院已有") +
         QString::number(q.value(0).toInt()) + QStringLiteral("次住院记录,其最后一次入院日期为:") +
         q.value(1).toString().trimmed();
}

}  // namespace his::patients
