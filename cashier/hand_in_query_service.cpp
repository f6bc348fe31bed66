/*
 * Reads registered hand-ins and their payments for the query window, composes its two summary
 * texts and reprints a slip. The list and the totals line build their condition through one shared
 * helper, so for the same HandInQuery they apply the same filter. The accounting figures and the
 * payment list are looked up by the number of a single hand-in instead. Only the reprint calls a
 * stored procedure, inside a transaction that is closed according to the procedure's result.
 */
#include "cashier/hand_in_query_service.h"

#include <QSqlQuery>

#include "core/base/text_helpers.h"
#include "cashier/hand_in_grids.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::cashier {

namespace {

QString where(const HandInQuery& q, Binds& binds) {
  // Dates and times are compared as fixed-width text, which sorts chronologically. A start of 1
  // March 2024 08:00:00 binds "20240301" for the date and "2024030108:00:00" for date plus time.
  // Both ends of the period are included.
  QString sql = QStringLiteral(" where JKRQ00 >= :fd and JKRQ00 <= :td and JKRQ00 || JKSJ00 >= :f "
                               "and JKRQ00 || JKSJ00 <= :t");
  binds = {{QStringLiteral(":fd"), q.from.toString(QStringLiteral("yyyyMMdd"))},
           {QStringLiteral(":td"), q.to.toString(QStringLiteral("yyyyMMdd"))},
           {QStringLiteral(":f"), q.from.toString(QStringLiteral("yyyyMMddHH:mm:ss"))},
           {QStringLiteral(":t"), q.to.toString(QStringLiteral("yyyyMMddHH:mm:ss"))}};
  if (!q.cashierName.trimmed().isEmpty()) {
    sql += QStringLiteral(" and SFYXM0 = :name");
    binds.emplace_back(QStringLiteral(":name"), q.cashierName.trimmed());
  }
  // A branch matches through the cashier's department, not through a column of the hand-in itself.
  // Empty and "0" both leave the branch open.
  if (!q.branchId.trimmed().isEmpty() && q.branchId.trimmed() != "0") {
    sql += QStringLiteral(" and SFY000 in (select YGBH00 from BM_YGBM00 where BMBH00 in "
                          "(select BMBH00 from BM_BMBM00 where YYID00 = :branch))");
    binds.emplace_back(QStringLiteral(":branch"), q.branchId.trimmed());
  }
  return sql;
}


}  // namespace

QList<QVariantMap> LoadHandIns(Database& db, const HandInQuery& query) {
  Binds binds;
  const QString w = where(query, binds);
  return RowsByName(db.select(QStringLiteral("select * from VW_ZY_JKB000") + w +
                            QStringLiteral(" order by JKDH00, SFY000, JKRQ00 || JKSJ00"),
                        binds));
}

QString HandInTotalsText(Database& db, const HandInQuery& query) {
  Binds binds;
  const QString w = where(query, binds);
  QSqlQuery q = db.select(
      QStringLiteral("select sum(XJJE00), sum(ZZJE00), sum(WXZF00), sum(ZFBZF0) from VW_ZY_JKB000") + w, binds);
  // A sum without "group by" yields one row even when no hand-in matches, with null in its
  // columns, so the fetch needs no branch for an empty result.
  q.next();
  const auto sum = [&](int i) { return FloatToStrSafe(Money::fromVariant(q.value(i)).toDouble(), "0"); };
  return QStringLiteral("   合计：  现金:") + sum(0) + QStringLiteral("元  、银行卡或转账:") + sum(1) +
         QStringLiteral("元    微信:") + sum(2) + QStringLiteral("元  、支付宝:") + sum(3) + QStringLiteral("元 ");
}

QString HandInStatusText(Database& db, const QString& handIn) {
  QSqlQuery q = db.select(QStringLiteral("select XMBH00, XMJE00 from BM_JKKJMX where JKDH00 = :jk "
                                         "and XMBH00 in ('25', '26', '29', '35', '54', '55')"),
                          {{QStringLiteral(":jk"), handIn.toLongLong()}});
  Money bank, weChat, alipay, insurance, paid;
  while (q.next()) {
    const QString code = q.value(0).toString().trimmed();
    const Money amount = Money::fromVariant(q.value(1));
    // Codes 25 and 26 share one figure: 100.00 and 50.00 give 150.00 for the bank. A code without
    // a row leaves its sum as it was initialised, so the text still shows all five figures.
    if (code == "25" || code == "26") bank += amount;
    if (code == "54") weChat += amount;
    if (code == "55") alipay += amount;
    if (code == "29") insurance += amount;
    if (code == "35") paid += amount;
  }
  return QStringLiteral("(缴款单号：") + handIn + QStringLiteral(")  银行收入：") + bank.toString() +
         QStringLiteral(" ,微信：") + weChat.toString() + QStringLiteral(" ,支付宝：") + alipay.toString() +
         QStringLiteral(" ,医保结算：") + insurance.toString() + QStringLiteral(" ,实交金额：") + paid.toString();
}

QList<QVariantMap> LoadHandInPayments(Database& db, const QString& handIn) {
  // A text that is no hand-in number names none: read as 0 it would list
  // every payment not yet handed in, of every cashier.
  bool number = false;
  // The whole text must be a number: " 120 " passes after trimming, while "12a" sets the flag to
  // false and returns no rows.
  const qint64 no = handIn.trimmed().toLongLong(&number);
  if (!number || no <= 0) return {};
  return RowsByName(db.select(QStringLiteral("select * from ZY_BRJFB0 where JKBID0 = :jk order by DJH000"),
                        {{QStringLiteral(":jk"), no}}));
}

HandInResult ReprintHandInSlip(Database& db, qint64 slipPaper, const QString& serial, int operatorId,
                               const QString& operatorName) {
  TransactionGuard tx(db);
  StoredProc p(db, QStringLiteral("SP_ZY_FPBD00_REG000"));
  p.set(QStringLiteral("AD_PJH000"), slipPaper)
      .set(QStringLiteral("AS_YJJXH0"), serial.trimmed())
      .set(QStringLiteral("AD_CZY000"), operatorId)
      .set(QStringLiteral("AS_CZYXM0"), operatorName)
      .set(QStringLiteral("AS_CZBZ00"), QStringLiteral("3"))
      .set(QStringLiteral("AS_COMMIT"), QStringLiteral("N"));
  p.exec();
  // The third field, which holds the hand-in number after a registration, here carries the new
  // paper from AD_NEWPJH. The values are read before the transaction ends, and r.ok() then decides
  // between commit and rollback.
  HandInResult r{p.userMessage(), p.systemMessage(), p.text(QStringLiteral("AD_NEWPJH"))};
  if (r.ok())
    tx.commit();
  else
    tx.rollback();
  return r;
}

}  // namespace his::cashier
