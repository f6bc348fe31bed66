/*
 * Answers four questions of the admission desk from plain values, without touching a widget. A
 * refusal carries the message, the hint title and the name of an edit; an empty one means the step
 * may go on. The functions share no state and do not call each other, so the caller decides their
 * order. Only the last one reads the database, and none writes.
 */
#include "patients/registration_steps_service.h"

#include <QSqlQuery>

#include "core/db/money.h"
#include "patients/age_service.h"

namespace his::patients {

namespace {

const QString kHint = QStringLiteral("提示");

}  // namespace

// An invalid birth date or a filled-in contact passes before the age is looked at. An age of 13 by
// YearsForRules needs a contact, 14 no longer does.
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
  // Set before any refusal, so both can come back together: "abc" reads as 0, asks, and is refused
  // as well. "0.5" asks, "1" does not.
  out.ask = depositQuestion && asRead < 1;
  // A blank amount leaves here without a refusal, but still with the question when depositQuestion
  // is set.
  if (text.isEmpty()) return out;
  // The first matching branch wins, so the later ones see only numbers of 0 or more. Decimals are
  // counted on the trimmed text: "12.345" has its dot at 2 and size 6, 6 - 2 - 1 = 3, so it is
  // refused, while "12.34" gives 2 and passes.
  if (number && value < 0) {
    out.refusal = {QStringLiteral("您所输入的预交金额不合法,请重新输入!"), kHint, "edYJJE00"};
  } else if (!number) {
    out.refusal = {QStringLiteral("您所输入的现金的金额应该是数值型数据!"), kHint, "edYJJE00"};
  } else if (const int dot = text.indexOf('.');
             !Money::parse(text) || !Money::parse(text)->fitsEntry() || (dot >= 0 && text.size() - dot - 1 > 2)) {
    // Money is kept to the cent: an amount with more decimals is not booked rounded.
    out.refusal = {QStringLiteral("请输入正确的预交金金额!"), kHint, "edYJJE00"};
  }
  return out;
}

ConfirmRefusal CheckPaymentDetails(const QString& payMethod, const QString& number, const QString& bank,
                                   const QString& unit) {
  const QString method = payMethod.trimmed();
  // The first missing field is the one reported, in the order number, bank, unit. Methods other
  // than a transfer or a bank card need no details and fall through to the empty refusal.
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
  // Only an "N" answers true; an empty value counts as settled through the hospital.
  return settles.toString().trimmed() == QStringLiteral("N");
}

}  // namespace his::patients
