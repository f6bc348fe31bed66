/*
 * Builds insurance and refund texts for printed documents. One routine asks the schema function;
 * the other works on its arguments alone, reading amounts leniently so that a bad one counts as 0.
 */
#include "core/session/invoice_texts.h"

#include "core/base/text_helpers.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"

namespace his {

QString GetYBInvoiceText(Database& db, const QString& kind, const QString& number) {
  bool okKind = false, okNumber = false;
  const double k = kind.trimmed().toDouble(&okKind);
  const double n = number.trimmed().toDouble(&okNumber);
  // A blank or a text such as "12a" ends here, before the database is asked.
  if (!okKind || !okNumber) return {};
  // The function takes the settlement number first and the kind second, the reverse of this
  // routine's parameters.
  const QVariant v = callFunction(db, QStringLiteral("SF_ZY_YBFPJE"), {n, k});
  return v.isNull() ? QString() : v.toString().trimmed();
}

namespace {
Money amountOf(const QString& text) { return Money::parse(text.trimmed()).value_or(Money()); }
}  // namespace

QString FormatRefundWayText(const QString& text, const QString& transferAmount, const QString& terminalAmount,
                            const QString& mode) {
  const Money transfer = amountOf(transferAmount);
  const QString transferText = FormatMoneyPicture(transfer, QStringLiteral("0.00"));
  if (mode == QLatin1String("0"))
    return transfer.isZero() ? text.trimmed() : text.trimmed() + QStringLiteral(" 退转账:") + transferText;
  // Amounts keep their given spelling here: a terminal amount "5" prints as "退POS:5", while mode
  // "2" prints a transfer of "5" as "5.00".
  if (mode == QLatin1String("1"))
    return amountOf(terminalAmount).isZero() ? transferAmount : QStringLiteral("退POS:") + terminalAmount;
  if (mode == QLatin1String("2")) return QStringLiteral("退转账:") + transferText;
  return {};
}

}  // namespace his
