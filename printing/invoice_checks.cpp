/*
 * Answers each question with one database call: the sums and the paper number come from a query,
 * the remaining answers from a stored function. Results pass through two local helpers, so callers
 * get display-ready text: amounts with two decimals, other answers trimmed with null as empty.
 * Nothing is cached between calls, so each answer reflects the database at that moment.
 */
#include "printing/invoice_checks.h"

#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"

namespace his::printing {

namespace {
// A sum over no rows is null in SQL; it comes out of here as "0.00", so the callers need no test
// for missing lines.
QString amountText(const QVariant& v) { return FormatMoneyPicture(Money::fromVariant(v), QStringLiteral("0.00")); }
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
}  // namespace

QString GetFPRegisterText(const QString& registration) {
  return registration.isEmpty() ? QStringLiteral("注册号码:Orvinde财(99)票字第01号")
                                : QStringLiteral("注册号码:") + registration;
}

QString GetJSPaymentTotal(Database& db, const QString& kind, qint64 settlement) {
  QString sql;
  // The kind only picks the summed column, YSZJE0 or ZZZJE0. It is compared untrimmed, so " 0"
  // takes the last branch and gives "0.00".
  if (kind == QLatin1String("0")) sql = QStringLiteral("select sum(YSZJE0) JFJE from ZY_JZB000 where JZDH00 = :lvJZDH00");
  else if (kind == QLatin1String("1")) sql = QStringLiteral("select sum(ZZZJE0) JFJE from ZY_JZB000 where JZDH00 = :lvJZDH00");
  else return QStringLiteral("0.00");
  return amountText(db.scalar(sql, {{QStringLiteral(":lvJZDH00"), settlement}}));
}

QString GetJZItemAmountText(Database& db, qint64 settlement, const QString& itemCode) {
  return amountText(db.scalar(QStringLiteral("select sum(XMJE00) XMJE00 from ZY_JZMX00 "
                                             "where JZDH00 = :lvJZDH00 and XMBH00 = :lvXMBH00"),
                              {{QStringLiteral(":lvJZDH00"), settlement}, {QStringLiteral(":lvXMBH00"), itemCode.trimmed()}}));
}

// The 0 for no invoice comes from toLongLong on an empty result.
qint64 GetJSFPPJH(Database& db, qint64 patient, qint64 settlement) {
  return db
      .scalar(QStringLiteral("select PJH000 from VW_ZY_FP0000 where BRID00 = :lvBRID00 and JZDH00 = :lvJZDH00"),
              {{QStringLiteral(":lvBRID00"), patient}, {QStringLiteral(":lvJZDH00"), settlement}})
      .toLongLong();
}

QString CheckFPPrint(Database& db, const QString& billName, int operatorId, const QString& nonTaxBillOn,
                     const QString& newBillInterface) {
  // The blanks are cut before the comparison, so " 住院发票 " still reaches the function, while
  // another bill returns before the database is asked.
  if (billName.trimmed() != QStringLiteral("住院发票")) return {};
  return text(callFunction(db, QStringLiteral("SF_ZY_FPDYJY"), {operatorId, nonTaxBillOn, newBillInterface}));
}

QString GetFPVoidState(Database& db, const QString& flag, qint64 stay, qint64 settlement) {
  // The arguments are positional and the order differs from this signature: flag comes first here
  // but last in the function.
  return text(callFunction(db, QStringLiteral("SF_ZY_FPSFZF"), {stay, settlement, flag}));
}

Money GetFPTotalAmount(Database& db, const QString& BZFPGS, qint64 stay, qint64 settlement, const Money& invoiceTotal,
                       const Money& BZFPJE) {
  return Money::fromVariant(callFunction(db, QStringLiteral("SF_ZY_FPHJJE"),
                                         {stay, settlement, BZFPGS, invoiceTotal.toVariant(), BZFPJE.toVariant()}));
}

}  // namespace his::printing
