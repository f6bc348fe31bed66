/*
 * Adds up the pending charges of one stay from several tables and views, and lists them item by
 * item. ComputePendingCharges may first run a stored procedure that leaves committed scratch rows
 * under a batch id, and part of the sums is read from those rows. The caller keeps that id, can
 * pass it to ListPendingItems, and hands it to DiscardPendingBatch at the end, since the listing
 * reads the rows that the discard deletes. The extraction and the discard both end a transaction,
 * so both are skipped while the connection holds uncommitted writes.
 */
#include "deposits/pending_charges.h"

#include <QDate>
#include <QSqlQuery>

#include "core/db/stored_proc.h"

namespace his::deposits {

namespace {

// The selects passed in wrap their sum in coalesce, so a stay without matching rows gives 0 and
// not null.
Money sum(Database& db, const QString& sql, const Binds& binds) { return Money::fromVariant(db.scalar(sql, binds)); }

// Whether the connection holds written, uncommitted work. SQLite's session
// transaction starts with its first write; a PostgreSQL one with any
// statement, so there the server is asked whether the transaction wrote.
bool holdsWrites(Database& db) {
  if (!db.inTransaction()) return false;
  if (db.engine() == Engine::SQLite) return true;
  return !db.scalar("select txid_current_if_assigned()").isNull();
}

}  // namespace

// A batchId of 0 in the result means that the extraction was skipped or failed. The other sums are
// still computed then, while extracted and extraFee keep their initial values.
PendingSums ComputePendingCharges(Database& db, qint64 stayId, int operatorId) {
  PendingSums s;
  // Without a matching stay and department the ward is null, toInt() gives 0, and the extraction
  // is skipped.
  const QVariant ward = db.scalar(
      "select a.DQBQ00 from ZY_BRXXB0 a, BM_BMBM00 b where a.ZYID00 = :z and a.DQKS00 = b.BMBH00 limit 1", {{":z", stayId}});
  // The extraction commits its scratch rows; it never runs while the
  // connection holds work of another form, which its commit would end.
  if (ward.toInt() > 0 && !holdsWrites(db)) {
    try {
      // PBCTQID goes in as 0 and is read back after a successful run as the id of the scratch
      // batch.
      StoredProc sp(db, "SP_BQ_YPYZTQ_DBRYTQ");
      sp.set("PCZY000", operatorId)
          .set("PZYID00", stayId)
          .set("PBQH000", ward.toInt())
          .set("PTQRQ00", db.scalar("select SERVER_DATE() from DUAL").toString())
          .set("PBCTQID", 0)
          .set("PCFJE00", 0);
      sp.exec();
      if (sp.succeeded()) {
        s.batchId = sp.get("PBCTQID").toLongLong();
        db.exec("Commit");
      } else {
        db.exec("RollBack");
      }
    } catch (const DbError&) {
      if (db.inTransaction()) db.exec("RollBack");
      // The failure may come from the Commit, after the id was already read. Clearing it keeps the
      // block below from summing rows that were rolled back.
      s.batchId = 0;
    }
  }
  const Binds z{{":z", stayId}};
  s.prescriptions = sum(db, "select coalesce(sum(CFZJE0), 0) from YF_ZYCF00 where ZYID00 = :z and BCCFH0 is null and CFZT00 = '0'", z);
  s.drugRequests = sum(db,
                       "select coalesce(sum(b.LSDJ00 * b.YPZSL0), 0) from YF_YZYPSQ b where b.ZYID00 = :z "
                       "and b.CXBZ00 in ('Z', '+') and b.FYBZ00 = '0' and b.QLZT00 in ('0')",
                       z);
  // These two sums depend on the scratch rows of this batch, so they make sense only after a
  // successful extraction.
  if (s.batchId) {
    const Binds zb{{":z", stayId}, {":id", s.batchId}};
    s.extracted = sum(db, "select coalesce(sum(b.LSDJ00 * b.YPZSL0), 0) from BQ_YZYPSQ b where b.ID0000 = :id and b.ZYID00 = :z", zb);
    s.extraFee = sum(db,
                     "select coalesce(sum(a.SFJE00 * a.CS0000), 0) from VW_BQ_YXFJXM a where a.ZYID00 = :z and exists "
                     "(select 1 from BQ_ZBTQYZ c where c.ID0000 = :id and c.SJBZ00 = '1' and c.YZID00 = a.YZID00)",
                     zb);
  }
  s.executedFees = sum(db,
                       "select coalesce(sum(a.SFJE00 * a.CS0000), 0) from VW_BQ_YXFJXM a, VW_BQ_YZZXJL_WZX c "
                       "where c.ZYID00 = :z and c.YZID00 = a.YZID00",
                       z);
  // Running items started by today whose last charge day lies before today
  // (a charge day before the start counts as never charged).
  s.bedSideItems = sum(db,
                       "select coalesce(sum(CS0000 * SFJE00), 0) from VW_BQ_BRJZXM where ZYID00 = :z and TZRQ00 is null "
                       "and XMLB00 = '0' and QSRQ00 <= SERVER_DATE() and "
                       "(case when coalesce(GZRQ00, '20000101') < QSRQ00 then '19991231' else coalesce(GZRQ00, '20000101') end) "
                       "< SERVER_DATE()",
                       z);
  // Medical-tech orders: quantity times the item's first price, times the
  // days since the order began for a daily one.
  QSqlQuery q = db.select(
      "select a.MCSL00, a.CLBZ00, DAYS_BETWEEN(a.QYRQ00, SERVER_DATE()), "
      "(select p.SFJE00 from VW_ZS_ZLXMSF p where p.ZLXMID = a.ZLXMID order by p.SFXMID limit 1) "
      "from BQ_YJYZ00 a where a.ZYID00 = :z and a.YZZT00 = '1' and a.TQRQ00 is null "
      "and exists (select 1 from VW_ZS_ZLXMSF p where p.ZLXMID = a.ZLXMID)",
      z);
  Money tech;
  while (q.next()) {
    // For example, price 10.00 and quantity 2 give 20.00; with CLBZ00 "0" and 3 days the line
    // becomes 60.00. Each line is rounded to the cent before it is added, so the total equals the
    // sum of the rounded lines.
    Money line = Money::fromVariant(q.value(3)) * Money::fromVariant(q.value(0)).toDouble();
    if (q.value(1).toString().trimmed() == "0") line = line * q.value(2).toDouble();
    tech += line.rounded(2);
  }
  // Releases the select before the next statement runs on the same connection.
  q.finish();
  s.techOrders = tech + sum(db,
                            "select coalesce(sum(a.ZJE000), 0) from VW_ZY_YJYW00 a where a.CXDJH0 is null and a.SFDJH0 = 0 "
                            "and a.ZYID00 = :z",
                            z);
  return s;
}

// With foreign uncommitted work on the connection the batch is left in place, because the Commit
// here would also commit that work. Both deletes share one transaction, so a failure in the second
// undoes the first, and the error is not passed on to the caller.
void DiscardPendingBatch(Database& db, qint64 batchId) {
  if (batchId <= 0 || holdsWrites(db)) return;
  try {
    db.exec("delete from BQ_ZBTQYZ where ID0000 = :id", {{":id", batchId}});
    db.exec("delete from BQ_YZYPSQ where ID0000 = :id", {{":id", batchId}});
    db.exec("Commit");
  } catch (const DbError&) {
    if (db.inTransaction()) db.exec("RollBack");
  }
}

// The first half groups the stay's charge items, the second the drugs of the batch, so it must run
// before the batch is discarded. Union all keeps an item that occurs in both halves as two lines.
// Values are read by position, so both halves need the same column order.
QList<PendingItem> ListPendingItems(Database& db, qint64 stayId, qint64 batchId, const Money& extraFee) {
  QList<PendingItem> out;
  QSqlQuery q = db.select(
      "select XMMC00, DW0000, sum(SL0000) SL0000, sum(HJJE00) HJJE00 from VW_ZY_DJZXMJE where ZYID00 = :z "
      "group by XMMC00, DW0000 "
      "union all "
      "select YPMC00, YPGG00, sum(YPZSL0), round(coalesce(sum(LSDJ00 * YPZSL0), 0), 2) from BQ_YZYPSQ where ID0000 = :id "
      "group by YPMC00, YPGG00",
      {{":z", stayId}, {":id", batchId}});
  while (q.next())
    out.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), Money::fromVariant(q.value(2)),
                Money::fromVariant(q.value(3))});
  // The extra fee is not part of the select above, so it is appended as a line of its own with
  // quantity one. A zero or negative fee adds no line.
  if (extraFee > Money()) out.append({QStringLiteral("药品附加费"), QString(), Money::fromUnits(Money::kUnit), extraFee});
  return out;
}

}  // namespace his::deposits
