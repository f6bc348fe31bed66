/*
 * Holds the rules a guarantee entry must pass, free of widgets, and reads the people who may stand
 * for it. CheckGuaranteeEntry goes through name, password, amount and end in that order and
 * returns at the first failure; an empty refusal means the entry passed. The amount rule lives in
 * ParseGuaranteeAmount, so a caller can parse the same text again after the checks and get the
 * same result.
 */
#include "deposits/guarantee_entry_service.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include "core/base/crypto.h"

namespace his::deposits {

QList<Guarantor> ListGuarantors(Database& db, const QString& kind) {
  QSqlQuery q = db.select(
      "select YGBH00, ZWXM00, XKH000, BMMC00 from VW_ZY_DBQXB0 where BZ0000 = :k order by XKH000, YGBH00",
      {{":k", kind}});
  QList<Guarantor> out;
  // The stored password is left blank in each row, as the query does not select it.
  while (q.next())
    out << Guarantor{q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
                     q.value(3).toString().trimmed(), QString()};
  return out;
}

std::optional<Money> ParseGuaranteeAmount(const QString& text) {
  // Accepts "12", "12.", "12.50", ".5" and "-3"; refuses ".", "+5", "1,000" and "1.234". The minus
  // is let through so that CheckGuaranteeEntry can answer a negative amount with its own message.
  static const QRegularExpression number(QStringLiteral("^-?(\\d+(\\.\\d{0,2})?|\\.\\d{1,2})$"));
  const QString t = text.trimmed();
  if (!number.match(t).hasMatch()) return std::nullopt;
  const std::optional<Money> m = Money::parse(t);
  if (!m || !m->fitsEntry()) return std::nullopt;
  return m;
}

GuaranteeRefusal CheckGuaranteeEntry(const GuaranteeEntry& e, const QDateTime& now, int dayLimit) {
  const QString hint = QStringLiteral("提示");
  if (!e.chosen)
    return {QStringLiteral("请先输入") + e.nameLabel + QStringLiteral("信息！"), hint, "edZWXM00"};
  // The callback takes precedence. Without it a blank stored password matches just a blank typed
  // one, and otherwise the encoded forms are compared.
  const bool passwordOk = e.passwordCheck ? e.passwordCheck(e.typedPassword)
                         : e.chosen->storedPassword.isEmpty()
                             ? e.typedPassword.isEmpty()
                             : EncodePassword(e.typedPassword) == e.chosen->storedPassword;
  if (!passwordOk) return {QStringLiteral("口令不正确！"), hint, "edDBKL00"};
  if (e.amountText.trimmed().isEmpty()) return {QStringLiteral("请输入金额!"), hint, "edDBJE00"};
  const auto amount = ParseGuaranteeAmount(e.amountText);
  if (!amount)
    return {e.registration ? QStringLiteral("请输入正确的担保金额!") : QStringLiteral("请输入正确的金额!"), hint,
            "edDBJE00"};
  if (*amount < Money()) return {QStringLiteral("金额不能为负的,请重新输入金额!"), hint, "edDBJE00"};
  // Both sides are fixed-width, largest unit first, so comparing them as text compares the
  // moments: "2024033109:05:00" sorts before "2024033110:00:00". An end equal to now passes.
  const QString end = e.endDate.toString("yyyyMMdd") + e.endTime.toString("HH:mm:ss");
  if (end < now.toString("yyyyMMddHH:mm:ss"))
    return {QStringLiteral("请重新输入截止时间,系统要求截止时间不能小于当前时间!"), QStringLiteral("输入非法"), "edEndDate"};
  // Compares days and ignores the time: with a limit of 30 on 2024-03-01, any time on 2024-03-31
  // passes and 2024-04-01 is refused.
  if (dayLimit > 0 && e.endDate.toString("yyyyMMdd") > now.date().addDays(dayLimit).toString("yyyyMMdd")) {
    const QString text =
        e.registration ? (e.kind == "1" ? QStringLiteral("请重新输入担保截止时间,系统所设定的担保的最长期限为 %1 天!")
                                        : QStringLiteral("请重新输入欠费截止时间,系统所设定的欠费的最长期限为 %1 天!"))
                       : (e.kind == "1" ? QStringLiteral("请重新输入截止时间,系统所设定的担保最长期限为 %1 天!")
                                        : QStringLiteral("请重新输入截止时间,系统所设定的欠费的最长期限为 %1 天!"));
    return {text.arg(dayLimit), QStringLiteral("输入非法"), "edEndDate"};
  }
  return {};
}

}  // namespace his::deposits
