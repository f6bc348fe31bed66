/*
 * Finds the stays with pending medical-tech items, lists those items grouped or singly, and
 * changes the reductions on them. The lists and totals only read, mostly through one shared view
 * condition. A new reduction on an invoice item is left to a stored procedure. Undo and adjustment
 * work out the new amount and reduction from the row the caller read, and both end in
 * RewritePendingItem, which checks that row again before writing. In those two, amount plus
 * reduction stays the same sum before and after.
 */
#include "charges/pending_reductions_service.h"

#include <QSqlQuery>

#include "charges/charge_amounts.h"
#include "charges/list_grid.h"
#include "charges/reduction_applications_service.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/session/stay_money_lock.h"
#include "deposits/deposit_desk_service.h"

namespace his::charges {

namespace {

// A tail shared by the item queries: a select list goes in front, further "and" or "group by" text
// behind. Each query using it must bind both :lvBRID00 and :lvZYID00.
const QString kPending = QStringLiteral(" from VW_ZY_YJYWMX a where a.XMZT00 = '1' and a.BRID00 = :lvBRID00 "
                                        "and a.ZYID00 = :lvZYID00");
// Matched by column alias, so a query here gets an amount treated as money only by naming it
// JE0000, ZJE000 or HJJE00.
const QHash<QString, GridValueType> kAmounts = {{QStringLiteral("JE0000"), GridValueType::Money},
                                                {QStringLiteral("ZJE000"), GridValueType::Money},
                                                {QStringLiteral("HJJE00"), GridValueType::Money}};

// The new unit price for the amount: four decimals, so that price x
// quantity comes back to the amount to the cent.
Money UnitPrice(Money amount, Money quantity) {
  // For example, 10.00 over a quantity of 3 gives 3.3333, and 3 x 3.3333 = 9.9999, which is 10.00
  // to the cent.
  return DivideHalfUp(FromMoney(amount), FromMoney(quantity), 4).value_or(Money());
}

// Under the stay's lock, the item still pending with the price and
// reduction the list read; then the new price and reduction written.
QString RewritePendingItem(Database& db, qint64 stay, const PendingItemRead& read, Money newAmount,
                           Money newReduction) {
  TransactionGuard tx(db);
  LockStayMoney(db, stay);
  // "for update" keeps the rows from changing between the comparison below and the update. The
  // price falls back to the item table's SFJE00 when the line has none of its own. Binding the
  // stay as well means that an id belonging to another stay finds no row.
  QSqlQuery q = db.select("select COALESCE(m.XMDJ00, a.SFJE00, 0), coalesce(m.JMJE00, 0), m.XMSL00, "
                          "coalesce(d.SFDJH0, 0), d.CXDJH0 from YJ_YWMX00 m join YJ_YW0000 d on d.YJDJH0 = m.YJDJH0 "
                          "join BM_YYSFXM a on a.SFXMID = m.SFXMID where m.YJMXID = :id and d.ZYID00 = :z for update",
                          {{":id", read.id}, {":z", stay}});
  const QString changed = QStringLiteral("该项目已记账或其价格、减免金额已被修改,请刷新后再试!");
  // Still pending means SFDJH0 null or 0 and CXDJH0 null. A row not found gets the same answer as
  // a changed one, since reloading the list settles both.
  if (!q.next() || q.value(3).toLongLong() != 0 || !q.value(4).isNull()) return changed;
  const Money quantity = Money::fromVariant(q.value(2));
  // The caller holds an amount, not a unit price, so the stored price is multiplied out before
  // comparing: 12.50 x 2 has to match a read amount of 25.00.
  if (LineAmount(Money::fromVariant(q.value(0)), quantity) != read.amount ||
      Money::fromVariant(q.value(1)) != read.reduced || quantity != read.quantity)
    return changed;
  // Price and reduction go in one statement, because the price is already net of the reduction and
  // one without the other would change the item's full amount.
  db.exec("update YJ_YWMX00 set XMDJ00 = :dj, JMJE00 = :jm where YJMXID = :id",
          {{":dj", UnitPrice(newAmount, quantity).toVariant()}, {":jm", newReduction.toVariant()}, {":id", read.id}});
  tx.commit();
  // The empty text is the success answer that callers test for.
  return {};
}

}  // namespace

// The query grows with the search: a field that is blank after trimming adds neither condition nor
// bind, so placeholders and binds stay matched.
GridRowSet PendingReductionPatients(Database& db, const PendingStaySearch& s) {
  QString sql = QStringLiteral("select * from VW_ZY_ZYZH00 where substr(BRZT00, 1, 1) in ('2', '3', '8')");
  Binds binds;
  if (!s.ward.trimmed().isEmpty() && s.ward.trimmed() != kAllWardsByName) {
    sql += QStringLiteral(" and DQBQMC = :lvDQBQMC");
    binds.push_back({":lvDQBQMC", s.ward.trimmed()});
  }
  // "12" becomes "12%", so it finds the numbers that begin with 12.
  if (!s.stayPrefix.trimmed().isEmpty()) {
    sql += QStringLiteral(" and ZYH000 like :lvZYH000");
    binds.push_back({":lvZYH000", s.stayPrefix.trimmed() + QLatin1Char('%')});
  }
  if (!s.bedNo.trimmed().isEmpty()) {
    // A bed without a stay has a null ZYID00, which equals nothing, so the list comes back empty.
    sql += QStringLiteral(" and ZYID00 = (select ZYID00 from BM_CWK000 where CH0000 = :lvCH0000)");
    binds.push_back({":lvCH0000", deposits::PaddedBed(s.bedPrefix.trimmed(), s.bedNo.trimmed()).trimmed()});
  }
  if (!s.cardNo.trimmed().isEmpty()) {
    sql += QStringLiteral(" and BRID00 in (select BRID00 from IC_YHXX00 where ICKH00 = :lvICKH00 and ZT0000 = '1')");
    binds.push_back({":lvICKH00", s.cardNo.trimmed()});
  }
  return SelectGridRows(db, sql + QStringLiteral(" order by ZYH000"), binds, {});
}

GridRowSet PendingInvoiceItems(Database& db, qint64 patient, qint64 stay) {
  return SelectGridRows(db,
                        "select a.FPXMID, a.BH0000, a.FPXMMC as XMMC00, sum(a.AMOUNT) as JE0000" + kPending +
                            " group by a.FPXMID, a.BH0000, a.FPXMMC order by a.BH0000",
                        {{":lvBRID00", patient}, {":lvZYID00", stay}}, kAmounts);
}

PendingTotals PendingItemTotals(Database& db, qint64 patient, qint64 stay) {
  // A sum over no rows is null, so coalesce makes a stay without pending items read as zeros.
  QSqlQuery q = db.select("select coalesce(sum(a.AMOUNT), 0), coalesce(sum(a.ZFJE00), 0), coalesce(sum(a.JZJE00), 0), "
                          "coalesce(sum(a.GFJE00), 0)" + kPending,
                          {{":lvBRID00", patient}, {":lvZYID00", stay}});
  PendingTotals t;
  if (!q.next()) return t;
  t.total = Money::fromVariant(q.value(0));
  t.selfPaid = Money::fromVariant(q.value(1));
  t.billed = Money::fromVariant(q.value(2));
  t.other = Money::fromVariant(q.value(3));
  return t;
}

// Grouped by code, name and unit: an item ordered three times with quantity 1 is one row with
// quantity 3, while the same item in two units takes two rows.
GridRowSet PendingItemsOf(Database& db, qint64 patient, qint64 stay, int invoiceItem) {
  return SelectGridRows(db,
                        "select a.SFDM00 as XMBH00, a.SFXMMC as XMMC00, a.XMDW00, sum(a.XMSL00) as XMSL00, "
                        "sum(a.AMOUNT) as HJJE00" + kPending +
                            " and a.FPXMID = :lvFPXMID group by a.SFDM00, a.SFXMMC, a.XMDW00 order by a.SFDM00",
                        {{":lvBRID00", patient}, {":lvZYID00", stay}, {":lvFPXMID", invoiceItem}}, kAmounts);
}

GridRowSet ReducedPendingItems(Database& db, qint64 stay, bool withReductionItem) {
  // Filter and order share one string because the exists test has to stand before "order by".
  // Several reduction items can belong to one invoice item; min() gives it a single place, so sort
  // values 3 and 7 count as 3.
  const QString order =
      withReductionItem
          ? QStringLiteral(" and exists (select 1 from BM_JMXMSX c join BM_YYSFXM r on r.SFXMID = c.SFXMID "
                           "where r.ZYFPID = a.FPXMID) order by (select min(c.JMYXSX) from BM_JMXMSX c join BM_YYSFXM r "
                           "on r.SFXMID = c.SFXMID where r.ZYFPID = a.FPXMID), a.SFDM00, a.ID0000")
          : QStringLiteral(" order by a.SFDM00, a.ID0000");
  // Rows stay ungrouped here, since undo and adjustment address one item by its ID0000.
  return SelectGridRows(db,
                        "select a.ID0000, a.SFDM00 as XMBH00, a.SFXMMC as XMMC00, a.XMSL00, a.AMOUNT as ZJE000, "
                        "a.JMJE00 as JE0000, a.FPXMMC, a.BMMC00, a.KDYSXM, a.KDRQ00, a.KDSJ00, a.YJKSMC "
                        "from VW_ZY_YJYWMX a where a.XMZT00 = '1' and a.ZYID00 = :lvZYID00 and a.JMJE00 > 0" +
                            order,
                        {{":lvZYID00", stay}}, kAmounts);
}

ReductionRefusal ReducePendingItems(Database& db, qint64 patient, qint64 stay, int invoiceItem, Money amount,
                                    int operatorId, const QString& operatorName, int operatorDept) {
  StoredProc p(db, QStringLiteral("SP_ZY_BRWJZFYJMSP"));
  p.set("AD_BRID00", patient)
      .set("AD_ZYID00", stay)
      .set("AD_JMFPXM", invoiceItem)
      .set("AD_JMJE00", amount.toVariant())
      .set("AD_JMCZY0", operatorId)
      .set("AS_JMCZXM", operatorName)
      .set("AD_CZYKS0", operatorDept);
  return RunReductionProcedure(db, p);
}

// With amount 80.00 and reduction 20.00, an undo of 5.00 writes 85.00 and 15.00.
QString UndoPendingReduction(Database& db, qint64 stay, const PendingItemRead& read, Money undo) {
  return RewritePendingItem(db, stay, read, read.amount + undo, read.reduced - undo);
}

// The allowance is looked up only when the reduction rises; lowering it passes without a query.
// Moving 80.00 with 20.00 reduced to a reduction of 30.00 gives 80 + 20 - 30 = 70.00.
QString AdjustPendingReduction(Database& db, qint64 stay, const PendingItemRead& read, Money reduction) {
  if (reduction > read.reduced && reduction > ReductionAllowance(db, read.item))
    return QStringLiteral("新减免金额不能大于该项目允许减免的金额,请重新操作!");
  return RewritePendingItem(db, stay, read, read.amount + read.reduced - reduction, reduction);
}

Money ReductionAllowance(Database& db, qint64 item) {
  return Money::fromVariant(
      db.scalar("select coalesce(JMJE00, 0) from BM_YYSFXM where SFXMID = :lvSFXMID", {{":lvSFXMID", item}}));
}

}  // namespace his::charges
