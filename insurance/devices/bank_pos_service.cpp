/*
 * Decides whether a typed terminal transaction may go ahead, and reports on the ledger.
 * CheckTransaction branches on the type code and returns the first refusal that applies, so the
 * order of its tests decides which message the cashier sees. For a refund it combines the ledger
 * row with the cash balance, the configured limit and the refunds made so far. Parameters and
 * typed amounts pass through the same parsing helper, where unreadable text becomes zero. The stay
 * total and the ledger query stand apart from these checks.
 */
#include "insurance/devices/bank_pos_service.h"

#include "core/db/stored_proc.h"

namespace his::insurance {

namespace {

// A missing row and a blank value both come back as empty text, which moneyOf turns into zero, so
// either one leaves the bound unset.
QString paramText(Database& db, const QString& name) {
  QSqlQuery q = db.select("select VALUE0 from XT_XTCS00 where NAME00 = :name", {{":name", name}});
  return q.next() ? q.value(0).toString().trimmed() : QString();
}

Money moneyOf(const QString& text) { return Money::parse(text.trimmed()).value_or(Money()); }

QString yuan(const Money& m) { return m.toString(2); }

}  // namespace

Money GetCashBalance(Database& db, qint64 patientId) {
  return Money::fromVariant(
      db.scalar("Select sum(XJYE00)XJYE00 from ZY_brzhxx where brid00=:lvbrid00", {{":lvbrid00", patientId}}));
}

// A null result becomes zero, which CheckTransaction takes as no limit rather than as a ban on
// refunds.
Money GetRefundLimit(Database& db, const QString& type) {
  const QVariant v = callFunction(db, "SF_SF_GetPosSKJECS", {type, QStringLiteral("ZY_POSSKTKJE")});
  return v.isNull() ? Money() : Money::fromVariant(v);
}

Money GetRefundedTotal(Database& db, qint64 patientId, const QString& reference) {
  return Money::fromVariant(
      db.scalar("select sum(JYJE00)jyje00  from  VW_ZY_POSLSZ where brid00=:lvbrid00 and  SKCKH0=:lvYXTCKH ",
                {{":lvbrid00", patientId}, {":lvYXTCKH", reference}}));
}

Money GetStayPOSTotal(Database& db, const Money& limit, qint64 stayId) {
  const Money total = Money::fromVariant(db.scalar(
      "select sum(SKJE00) POSNUM  from  VW_ZY_POSLSZ where zyid00=:lvzyid00   and ZT0000='1' ",
      {{":lvzyid00", stayId}}));
  // A total of zero or less is returned as it is, neither capped nor rounded. With a limit of 300,
  // a total of 500 gives 300.00 and a total of 120 gives 120.00.
  if (total <= Money()) return total;
  return (total < limit ? total : limit).rounded(2);
}

QString CheckTransaction(Database& db, const POSCheckInput& in) {
  const Money amount = moneyOf(in.amount);
  if (in.type == "00") {
    // Empty or malformed text has already become zero in moneyOf, so it is refused here too.
    if (amount <= Money()) return "Pos刷卡交易金额错误,请重新输入交易金额!";
    const QString minText = paramText(db, "ZY_YJJFXJZFZDXE");
    const Money min = moneyOf(minText);
    // The bound itself is allowed: with a minimum of 10, an amount of 9.99 is refused and 10
    // passes. The maximum below works the same way.
    if (!min.isZero() && amount < min) return "Pos刷卡交易金额不能小于系统设置刷卡消费最低金额:" + minText;
    const QString maxText = paramText(db, "ZY_YJJJKZGXE");
    const Money max = moneyOf(maxText);
    if (!max.isZero() && amount > max) return "Pos刷卡交易金额不能高于系统设置刷卡消费最高金额:" + maxText;
    return {};
  }
  if (in.type == "01") {
    QSqlQuery q = db.select(
        "select *  from  VW_ZY_POSLSZ where brid00=:lvbrid00  and MISLSH=:lvMISLSH and ZDLSH0=:lvZDLSH0 ",
        {{":lvbrid00", in.patientId}, {":lvMISLSH", in.mis.trimmed()}, {":lvZDLSH0", in.trace.trimmed()}});
    if (!q.next()) return "在pos交易流水账表中(ZY_POSLSZ)未找到数据,无法做撤销操作!";
    // A void must repeat the full amount of the ledger row, so part of a sale cannot be voided.
    if (amount != Money::fromVariant(q.value("JYJE00"))) return "撤销的金额和刷卡消费的金额不一致,请重新输入金额!";
    const QString state = q.value("ZT0000").toString().trimmed();
    if (state == "0") return q.value("JYLX00").toString().trimmed() == "00" ? QString() : "该笔交易为退款记录无法操作！";
    if (state == "1") return "该笔交易已缴费无法做撤销操作！";
    if (state == "2") return "该笔交易已撤销无法撤销操作！";
    return {};
  }
  if (in.type == "02") {
    QSqlQuery q = db.select(
        "select *  from  VW_ZY_POSLSZ where brid00=:lvbrid00  and MISLSH=:lvMISLSH and JYRQ00=:lvJYRQ00 and "
        "XTCKH0=:lvXTCKH0 ",
        {{":lvbrid00", in.patientId},
         {":lvMISLSH", in.mis.trimmed()},
         {":lvJYRQ00", in.date.trimmed()},
         {":lvXTCKH0", in.reference.trimmed()}});
    if (!q.next()) return "在pos交易流水账表中(ZY_POSLSZ)未找到数据,无法做退款操作!";
    const Money earlier = Money::fromVariant(q.value("JYJE00"));
    const QString state = q.value("ZT0000").toString().trimmed();
    const Money balance = GetCashBalance(db, in.patientId);
    // Taking the absolute value lets the refund be typed with either sign.
    if (amount.abs() > balance) return "病人账户余额不足,无法做退款操作!账户余额:" + yuan(balance);
    const Money limit = GetRefundLimit(db, in.type);
    if (!limit.isZero() && amount.abs() > limit) return "Pos刷卡交易金额不能高于系统设置退款上限金额:" + yuan(limit);
    const Money refunded = GetRefundedTotal(db, in.patientId, in.reference.trimmed()).abs();
    // With a sale of 100 and 30 already refunded, a request for 80 makes 110 and is refused, while
    // 70 uses up the sale exactly and passes.
    if (amount.abs() + refunded > earlier)
      return "退款总金额: 本次要退款金额:" + yuan(amount.abs()) + "+已退款金额:" + yuan(refunded) +
             " 不能高于原刷卡消费的金额:" + yuan(earlier);
    if (state == "0") return "该笔交易未缴费无法操作,请先缴费后再做退款操作！";
    if (state == "2") return "该笔交易已撤销无法做退款操作！";
    return {};
  }
  if (in.type == "04") {
    QSqlQuery q = db.select("select *  from  VW_ZY_POSLSZ where brid00=:lvbrid00  and MISLSH=:lvMISLSH ",
                            {{":lvbrid00", in.patientId}, {":lvMISLSH", in.mis.trimmed()}});
    if (!q.next()) return "在pos交易流水账表中(ZY_POSLSZ)未找到数据,无法重打印刷卡单据!";
  }
  return {};
}

QSqlQuery QueryPOSLedger(Database& db, const POSLedgerFilter& f) {
  QString sql =
      "select *  from  VW_ZY_POSLSZ where 1=1"
      " and  CZRQ00 >= :lvJFRQ00"
      " and  CZRQ00 <= :lvJFRQ01"
      " and  CZRQ00||CZSJ00 >= :lvJFSJ00"
      " and  CZRQ00||CZSJ00 <= :lvJFSJ01";
  // The time bounds compare date and time joined as text, for example "2024010508:00:00". This
  // orders correctly only because both parts have a fixed width, so the filter must keep its
  // zero-padded formats.
  Binds binds = {{":lvJFRQ00", f.fromDate},
                 {":lvJFRQ01", f.toDate},
                 {":lvJFSJ00", f.fromDate + f.fromTime},
                 {":lvJFSJ01", f.toDate + f.toTime}};
  if (!f.cashierName.trimmed().isEmpty()) {
    sql += " and CZYXM0=:lvCZYXM0 ";
    binds.push_back({":lvCZYXM0", f.cashierName.trimmed()});
  }
  struct Kind {
    const char* name;
    const char* type;
    const char* state;
  };
  static const Kind kinds[] = {{"已交款", "00", "1"}, {"未交款", "00", "0"}, {"已退款", "02", "1"},
                               {"未退款", "02", "0"}, {"已撤销", "", "2"}};
  // A kind that is not in the table, such as "全部", adds no condition. "已撤销" has an empty type and
  // therefore filters on the state alone, whatever the transaction type.
  for (const Kind& k : kinds) {
    if (f.kind != QString::fromUtf8(k.name)) continue;
    if (*k.type) {
      sql += " and JYLX00=:lvJYLX00 ";
      binds.push_back({":lvJYLX00", QString::fromLatin1(k.type)});
    }
    sql += " and zt0000=:lvzt0000 ";
    binds.push_back({":lvzt0000", QString::fromLatin1(k.state)});
  }
  sql += "  order by  CZRQ00 desc,CZSJ00 desc ";
  return db.select(sql, binds);
}

}  // namespace his::insurance
