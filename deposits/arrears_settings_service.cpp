/*
 * Searches the stays in arrears by whichever criteria are filled in, lists the insured categories
 * and saves one category's ratio and threshold. Typed values reach the database as bound
 * parameters, never as part of the SQL text. A save checks both numbers, locks the row, updates
 * it, logs the change and commits, in that order; the refusals all come before the first write.
 */
#include "deposits/arrears_settings_service.h"

#include <QSqlQuery>

#include "core/db/money.h"
#include "core/db/transaction_guard.h"

namespace his::deposits {

Rows ListArrearsDischarges(Database& db, const QString& wardName, const QString& stayStart, const QString& cardNo) {
  QString sql = "select * from VW_ZY_BRZY00 where BRZT00 = '5'";
  Binds binds;
  const QString ward = wardName.trimmed();
  if (!ward.isEmpty() && ward != QStringLiteral("所有病区")) {
    sql += " and DQBQMC = :lvDQBQMC";
    binds.push_back({":lvDQBQMC", ward});
  }
  if (!stayStart.trimmed().isEmpty()) {
    // A typed "%" or "_" is a character of the number, not a wildcard.
    QString start = stayStart.trimmed();
    // The backslash is doubled first, or those added for "%" and "_" would be doubled as well. A
    // typed "1_2" becomes "1\_2", and the bound pattern is "1\_2%".
    start.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
    sql += " and ZYH000 like :lvZYH000 escape '\\'";
    binds.push_back({":lvZYH000", start + "%"});
  }
  if (!cardNo.trimmed().isEmpty()) {
    // The card leads to the patient, not to one stay, so each stay of that patient in this state
    // is found. Cards whose ZT0000 is not '1' match nothing.
    sql += " and BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')";
    binds.push_back({":lvICKH00", cardNo.trimmed()});
  }
  QSqlQuery q = db.select(sql + " order by DQBQ00, ZYH000", binds);
  return RowsOf(q);
}

Rows ListInsuredCategories(Database& db) {
  QSqlQuery q = db.select(
      "select YBZXLB, YBBRLB, BRLBMC, ZYZFSX, YBQFBZ, YBZFBL from BM_YBBRLB order by YBZXLB, YBBRLB");
  return RowsOf(q);
}

QString SaveInsuredCategory(Database& db, const CategorySetting& s) {
  // An emptied field is saved as 0, while text that is no number gives no value and is refused
  // below. The ratio's limit is 1000000 cents, that is 10000, and is itself excluded: 9999.9999
  // passes and 10000 does not.
  const auto ratio = Money::parse(s.ratio.trimmed().isEmpty() ? QStringLiteral("0") : s.ratio.trimmed());
  const auto threshold = Money::parse(s.threshold.trimmed().isEmpty() ? QStringLiteral("0") : s.threshold.trimmed());
  // The ratio column holds up to 9999.9999, the threshold an amount.
  if (!ratio || *ratio < Money() || !(*ratio < Money::fromCents(1000000)))
    return QStringLiteral("医保支付比例必须是不小于0的数字!");
  if (!threshold || *threshold < Money() || !threshold->fitsEntry())
    return QStringLiteral("医保起付标准必须是不小于0的金额!");
  TransactionGuard tx(db);
  // The lock holds until the commit, so the old values written to the log are the ones this update
  // replaces.
  const QVariantList old = db.firstRowKept(
      "select YBZFBL, YBQFBZ from BM_YBBRLB where YBBRLB = :lvYBBRLB and YBZXLB = :lvYBZXLB for update",
      {{":lvYBBRLB", s.category}, {":lvYBZXLB", s.centre}});
  if (old.isEmpty()) return QStringLiteral("该医保病人类别已不存在!");
  db.exec("update BM_YBBRLB set YBZFBL = :lvYBZFBL, YBQFBZ = :lvYBQFBZ where YBBRLB = :lvYBBRLB and YBZXLB = :lvYBZXLB",
          {{":lvYBZFBL", ratio->toVariant()}, {":lvYBQFBZ", threshold->toVariant()}, {":lvYBBRLB", s.category},
           {":lvYBZXLB", s.centre}});
  // The log entry shares the update's transaction, so neither is kept without the other.
  db.exec("insert into XT_XTCZRZ (CZID00, CZTable, CZLX00, CZRYBM, CZNR00, DATAID, CZRQ00, CZSJ00) "
          "values (:id, 'BM_YBBRLB', 2, :op, :nr, 0, SERVER_DATE(), SERVER_TIME())",
          {{":id", db.nextVal(QStringLiteral("SQ_XT_XTCZRZ_ID0000"))}, {":op", s.operatorId},
           {":nr", QStringLiteral("医保病人类别%1/%2: 支付比例%3->%4 起付标准%5->%6")
                       .arg(s.centre, s.category, Money::fromVariant(old.value(0)).toString(4), ratio->toString(4),
                            Money::fromVariant(old.value(1)).toString(2), threshold->toString(2))}});
  tx.commit();
  return {};
}

}  // namespace his::deposits
