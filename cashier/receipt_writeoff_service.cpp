/*
 * Lists and reads write-offs as rows keyed by column name, and saves one entry through a stored
 * procedure in a transaction of its own. The entry check and the paper count work on typed text
 * alone and touch no database. Saving does not run the check, so an entry has to pass it first. A
 * DbError from the two reads goes up to the caller, while one raised inside the save comes back as
 * texts in the outcome.
 */
#include "cashier/receipt_writeoff_service.h"

#include "cashier/hand_in_grids.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"

namespace his::cashier {

StockRows LoadWriteOffs(Database& db, const WriteOffFilter& f) {
  QString sql = QStringLiteral(
      "select * from VW_SF_PJHXJL a where pjlxbm in (select PLBH00 from BM_PJLXB0 where MZZYBZ = '2' or MZZYBZ = '3') "
      "and CZRQ00 >= :from and CZRQ00 <= :to");
  Binds binds{{":from", f.from}, {":to", f.to}};
  if (f.kind != 0) {
    sql += QStringLiteral(" and PJLXBM = :kind");
    binds.push_back({":kind", f.kind});
  }
  if (f.cashier != 0) {
    sql += QStringLiteral(" and PJSYR0 = :cashier");
    binds.push_back({":cashier", f.cashier});
  }
  // Comes last because the optional conditions above are appended to the same where clause.
  sql += QStringLiteral(" order by PJHXID");
  return RowsByName(db.select(sql, binds));
}

QVariantMap ReadWriteOff(Database& db, qint64 id) {
  const StockRows rows = RowsByName(db.select(QStringLiteral("select * from VW_SF_PJHXJL where PJHXID = :id"), {{":id", id}}));
  return rows.isEmpty() ? QVariantMap() : rows.first();
}

QString CheckWriteOff(const WriteOffEntry& e) {
  const auto blank = [](const QString& s) { return s.trimmed().isEmpty(); };
  if (e.kind == 0 || blank(e.kindName)) return QStringLiteral("请选择票据类型!");
  if (e.cashier == 0) return QStringLiteral("请选择\"收费员\"!");
  if (blank(e.first) || blank(e.last)) return QStringLiteral("\"票据的起始号\"不能为空!");
  if (blank(e.count) || blank(e.total) || e.count.trimmed() == QLatin1String("0"))
    return QStringLiteral("\"票据张数\"及\"总金额\"不能为空!");
  // The valid count and amount are not asked for, since SaveWriteOff sends "0" when they are
  // blank.
  if (blank(e.voidCount) || blank(e.voidAmount)) return QStringLiteral("\"作废票据数\"及\"作废金额\"不能为空!");
  return {};
}

QString WriteOffPaperCount(const QString& first, const QString& last) {
  bool okFirst = false, okLast = false;
  const qint64 a = first.trimmed().toLongLong(&okFirst), b = last.trimmed().toLongLong(&okLast);
  if (!okFirst || !okLast) return {};
  // Both ends count, hence the added one: "0000101" to "0000200" gives 200 - 101 + 1 = 100.
  return QString::number(b - a + 1);
}

StockOutcome SaveWriteOff(Database& db, const WriteOffEntry& e, int operatorId, qint64* id) {
  const auto orZero = [](const QString& s) { return s.trimmed().isEmpty() ? QStringLiteral("0") : s.trimmed(); };
  try {
    TransactionGuard tx(db);
    // Mode "0" draws a new id, while the other modes act on the id the entry carries.
    const qint64 writeOff = e.mode == QLatin1String("0") ? db.nextVal(QStringLiteral("SQ_BM_PJHXMX_HXID")) : e.id;
    StoredProc sp(db, QStringLiteral("SP_SF_PJHX00"));
    sp.set("ad_CZBZ00", e.mode)
        .set("ad_PJLYID", QString::number(e.rangeId))
        .set("ad_PJHXID", QString::number(writeOff))
        .set("ad_LXBM00", QString::number(e.kind))
        .set("as_PJLXMC", e.kindName.trimmed())
        .set("ad_PJSYR0", QString::number(e.cashier))
        .set("as_PJQZMC", e.prefix.trimmed())
        .set("as_PJQSH0", e.first.trimmed())
        .set("as_PJZZH0", e.last.trimmed())
        .set("ad_PJZS00", e.count.trimmed())
        .set("ad_ZJE000", e.total.trimmed())
        .set("ad_YXPJZS", orZero(e.validCount))
        .set("ad_YXPJJE", orZero(e.validAmount))
        .set("ad_ZFPJZS", e.voidCount.trimmed())
        .set("ad_ZFPJJE", e.voidAmount.trimmed())
        .set("ad_CZY000", operatorId)
        .set("as_SYKSRQ", e.usedFrom)
        .set("as_SYJSRQ", e.usedTo);
    sp.exec();
    tx.commit();
    // Set after the commit, so a failed save leaves the caller's variable untouched.
    if (id) *id = writeOff;
    return {};
  } catch (const DbError& err) {
    // The guard is already destroyed when this handler runs, so a rollback is due only if a
    // transaction is still open.
    if (db.inTransaction()) db.rollback();
    return {QStringLiteral("操作失败"), QStringLiteral("失败!"), err.text()};
  }
}

}  // namespace his::cashier
