/*
 * Sorts the amounts of an insurer's reply into payers' and patient's parts, then tests them
 * against the total sent. PartsOfSettlementReply builds the two lists and SettlementReplyFault
 * checks them, returning the text of the first rule broken. Nothing is stored or changed on the
 * way, so the caller decides what a fault stops.
 */
#include "settlement/yb_settle_reply_check.h"

namespace his::settlement {

namespace {

Money Sum(const QList<ReplyPart>& parts) {
  Money m;
  for (const ReplyPart& p : parts) m += p.amount;
  return m;
}

// "jjzfe0+zhzfe0=568.63": the keys that carry an amount, and their sum.
QString Named(const QList<ReplyPart>& parts) {
  QStringList keys;
  for (const ReplyPart& p : parts)
    if (!p.amount.isZero()) keys << p.key;
  // When every amount is zero the first key stands in, so a message still names one, as in
  // "jjzfe0=0.00".
  if (keys.isEmpty()) keys << parts.value(0).key;
  return keys.join(QLatin1Char('+')) + QLatin1Char('=') + Sum(parts).toString(2);
}

}  // namespace

SettlementReplyParts PartsOfSettlementReply(const insurance::YBExchangeValues& r, bool workInjury) {
  SettlementReplyParts p;
  p.payers = {{workInjury ? QStringLiteral("GSJJZF") : QStringLiteral("jjzfe0"), workInjury ? r.YBReplyGsjjzf : r.YBReplyJjzfe},
              {QStringLiteral("zhzfe0"), r.YBReplyZhzfe},
              {QStringLiteral("dbzhzf"), r.YBReplyDbzhzf},
              {QStringLiteral("dbjjzf"), r.YBReplyDbjjzf},
              {QStringLiteral("bjjjzf"), r.YBReplyBjjjzf},
              {QStringLiteral("gwybz0"), r.YBReplyGwybz},
              {QStringLiteral("SYBXZF"), r.YBReplySybxzf},
              {QStringLiteral("bjzfe0"), r.YBReplyBjzfe},
              {QStringLiteral("sbzfe0"), r.YBReplySbzfe}};
  p.personal = {{QStringLiteral("grzfe0"), r.YBReplyGrzfe}, {QStringLiteral("dbgrzf"), r.YBReplyDbgrzf}};
  // Replaces the default of true with whether the reply carried the key, in any letter case; a key
  // sent with 0 counts as given.
  for (QList<ReplyPart>* list : {&p.payers, &p.personal})
    for (ReplyPart& part : *list) part.given = r.YBReplyAmountsGiven.contains(part.key, Qt::CaseInsensitive);
  return p;
}

QString SettlementReplyFault(const SettlementReplyParts& parts, const Money& sent) {
  QStringList keys;
  bool anyGiven = false;
  for (const QList<ReplyPart>* list : {&parts.payers, &parts.personal})
    for (const ReplyPart& p : *list) {
      keys << p.key;
      anyGiven = anyGiven || p.given;
    }
  if (!anyGiven) return QStringLiteral("医保返回的结算信息中没有结算金额(") + keys.join(QLatin1Char(',')) + QLatin1Char(')');
  // Negatives are refused before anything is summed, since they could hide in a total: 600.00 and
  // -100.00 add up to 500.00 and would pass against 550.00.
  QStringList negative;
  for (const QList<ReplyPart>* list : {&parts.payers, &parts.personal})
    for (const ReplyPart& p : *list)
      if (p.amount < Money()) negative << p.key + QLatin1Char('=') + p.amount.toString(2);
  if (!negative.isEmpty()) return QStringLiteral("医保返回的金额不能为负数:") + negative.join(QLatin1Char(','));
  const Money payers = Sum(parts.payers);
  // Payers covering exactly the whole total are accepted.
  if (payers > sent)
    return QStringLiteral("医保返回的支付金额(%1)超过了本次结算的费用总额%2元").arg(Named(parts.payers), sent.toString(2));
  // Both personal keys count together and must match to the cent: with 1000.00 sent and payers at
  // 568.63, grzfe0 and dbgrzf must add up to 431.37.
  const Money personal = Sum(parts.personal);
  // A reply that names no patient's part leaves it to the total less the payers'.
  if (!personal.isZero() && personal != sent - payers)
    return QStringLiteral("医保返回的个人支付金额(%1)不等于费用总额%2元减去医保支付金额(%3)")
        .arg(Named(parts.personal), sent.toString(2), Named(parts.payers));
  return {};
}

}  // namespace his::settlement
