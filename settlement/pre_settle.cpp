/*
 * Lays out the insurer's reply as the positional arguments of SF_ZY_YBFYJS, reads the patient's
 * cash share from that function, and words the result for the cashier. YBCashShare passes on the
 * list from YBCashShareArguments; PreSettleResultText takes the cash as given and does no database
 * work.
 */
#include "settlement/pre_settle.h"

#include "core/db/stored_proc.h"

namespace his::settlement {

// Position is all that identifies an argument. The groups hold 10, 13, 5, 17, 2, 19 and 1 values,
// 67 together; one added or dropped shifts all that follow.
QVariantList YBCashShareArguments(const insurance::YBExchangeValues& v, qint64 patient, const Money& total) {
  auto amount = [&](int i) { return v.YBReplyAmounts[size_t(i)].toVariant(); };
  QVariantList a{v.YBReplyBcbxf.toVariant(),  v.YBReplyJjzfe.toVariant(),  v.YBReplyZhzfe.toVariant(),
                 v.YBReplyDbzhzf.toVariant(), v.YBReplyDbjjzf.toVariant(), v.YBReplyBjjjzf.toVariant(),
                 v.YBReplyGwybz.toVariant(),  v.YBReplyDbgrzf.toVariant(), v.YBReplyGrzfe.toVariant(),
                 QString::number(patient)};
  // Amounts start at index 1; index 0 is not sent. Amount 4 thus becomes argument 14.
  for (int i = 1; i <= 13; ++i) a << amount(i);
  a << v.YBReplySybxzf.toVariant() << v.YBReplyBjzfe.toVariant() << QStringLiteral("1") << QStringLiteral("0")
    << v.YBReplySbzfe.toVariant();
  for (int i = 14; i <= 30; ++i) a << amount(i);
  a << total.toVariant() << v.YBReplyMxzje.toVariant();
  for (int i = 31; i <= 49; ++i) a << amount(i);
  a << v.YBReplyDbzbm;
  return a;
}

Money YBCashShare(Database& db, const insurance::YBExchangeValues& v, qint64 patient, const Money& total) {
  return Money::fromVariant(callFunction(db, QStringLiteral("SF_ZY_YBFYJS"), YBCashShareArguments(v, patient, total)));
}

QString PreSettleResultText(const insurance::YBExchangeValues& v, const Money& total, const Money& cash,
                            const QString& centreCodes) {
  // The added commas make the match whole: "3,14" contains ",14,", while "114" does not.
  const bool ownParts = (QLatin1Char(',') + centreCodes + QLatin1Char(',')).contains(QStringLiteral(",14,"));
  // With a fund of 100 and a single-disease part of 20, the text shows 100 for category 14 and 120
  // otherwise.
  const Money fund = ownParts ? v.YBReplyJjzfe : v.YBReplyJjzfe + v.YBReplyDbjjzf;
  const Money account = ownParts ? v.YBReplyZhzfe : v.YBReplyZhzfe + v.YBReplyDbzhzf;
  QString text = QStringLiteral("预结算结果:本次总费用：") + total.toString(2) + QStringLiteral(" 元,医保返回总额:") +
                 v.YBReplyBcbxf.toString(2) + QStringLiteral(" 元,其中个人现金支付：") + cash.toString(2) +
                 QStringLiteral(" 元,统筹基金：") + fund.toString(2) + QStringLiteral(" 元,帐户支付：") +
                 account.toString(2) + QStringLiteral(" 元,公务员补助: ") + v.YBReplyGwybz.toString(2) +
                 QStringLiteral(" 元 ");
  // The health-care fund's part, when the insurer pays one, so that the
  // parts the cashier reads add up to the total.
  if (!v.YBReplyBjjjzf.isZero()) text += QStringLiteral(",保健基金:") + v.YBReplyBjjjzf.toString(2) + QStringLiteral(" 元 ");
  if (!v.YBReplyAmounts[5].isZero()) text += QStringLiteral(",医院支付:") + v.YBReplyAmounts[5].toString(2) + QStringLiteral(" 元 ");
  return text;
}

}  // namespace his::settlement
