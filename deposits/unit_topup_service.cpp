/*
 * Reads a contracted unit's patients with the charges and payments of a stay, and changes chosen
 * patients in all-or-nothing batches. Top-up and balance refund both run through PostEach and
 * differ in the amount worked out per row, the receipt kind and the operation code. Removal and
 * deletion bind their ids through IdList, update the patients in one statement and then log each
 * one. Every write opens its own TransactionGuard and commits as its last step, so an earlier
 * return keeps nothing. Refusals come back in UnitWorkResult; database exceptions are not caught
 * here and reach the caller.
 */
#include "deposits/unit_topup_service.h"

#include <QDate>
#include <QSqlQuery>

#include "cashier/receipt_number_service.h"
#include "core/db/transaction_guard.h"
#include "deposits/account_service.h"
#include "deposits/deposit_desk_service.h"

namespace his::deposits {

namespace {

// Opens no transaction of its own: the log row belongs to the caller's, so it is kept or lost
// together with the change it describes. Date and time come from the database server, not from
// this machine.
void LogPatientChange(Database& db, int operatorId, qint64 patient, const QString& text) {
  db.exec("insert into XT_XTCZRZ (CZID00, CZTable, CZLX00, CZRYBM, CZNR00, DATAID, CZRQ00, CZSJ00) "
          "values (:id, 'BM_BRXXB0', 2, :op, :nr, :br, SERVER_DATE(), SERVER_TIME())",
          {{":id", db.nextVal(QStringLiteral("SQ_XT_XTCZRZ_ID0000"))}, {":op", operatorId}, {":nr", text},
           {":br", patient}});
}

// One transfer posting per patient in the caller's transaction; the first
// refusal ends the walk.
UnitWorkResult PostEach(Database& db, const Rows& patients, const UnitOperator& op, bool refund,
                        const std::function<Money(const QVariantMap&)>& amountOf) {
  // One guard spans the whole walk, and PostDepositInOpenWork posts inside it. If the third
  // patient is refused, the return below skips the commit and the first two postings are dropped
  // as well.
  TransactionGuard tx(db);
  for (const QVariantMap& row : patients) {
    const Money amount = amountOf(row);
    // Patients with nothing to post are passed over before a receipt number is read for them.
    if (amount.isZero()) continue;
    DepositPosting p;
    p.patientId = row.value("BRID00").toLongLong();
    p.operatorId = op.id;
    p.operatorName = op.name;
    p.category = kDepositCategoryName;
    p.method = kTransfer;
    p.amount = amount;
    p.number = QDate::currentDate().toString("yyyyMMdd");
    p.bank = QStringLiteral("1");
    p.unit = row.value("TYDWMC").toString().trimmed();
    // Read again for each patient: the stock moved on with the one before.
    p.serial = op.receiptNoFromStock
                   ? cashier::GetCurrentPJH(db, refund ? cashier::ReceiptKind::RefundReceipt
                                                       : cashier::ReceiptKind::DepositReceipt,
                                            op.id)
                         .trimmed()
                   : QStringLiteral("0");
    // The code has to agree with the sign of the amount: a refund is "1" with a negative amount, a
    // top-up "0" with a positive one.
    p.operation = refund ? QStringLiteral("1") : QStringLiteral("0");
    const PostingResult r = PostDepositInOpenWork(db, p);
    if (!r.ok) return {false, r.message, r.detail};
  }
  tx.commit();
  return {true, {}, {}};
}

// Builds the bracketed placeholder list for an "in" clause and appends the matching values to
// binds. Ids 7 and 9 give "(:id0,:id1)" with 7 and 9 bound. At least one id is needed, since an
// empty list would give "()", which is not valid SQL.
QString IdList(const QList<qint64>& ids, Binds& binds) {
  QStringList names;
  for (int i = 0; i < ids.size(); ++i) {
    names << QStringLiteral(":id%1").arg(i);
    binds.push_back({names.last(), ids[i]});
  }
  return "(" + names.join(',') + ")";
}

}  // namespace

QList<QPair<QString, QString>> ListContractedUnits(Database& db) {
  QSqlQuery q = db.select("select DWMC00, DWID00 from BM_TYDWB0 where SFYX00 = 'Y' order by DWBH00");
  QList<QPair<QString, QString>> out;
  while (q.next()) out.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed()});
  return out;
}

// Starts from the unit's valid patients and adds one "and" condition with its bind for each field
// filled in; blank fields do not narrow the search. Name and bed must match exactly after
// trimming, while the stay number goes through PaddedStayNo first.
Rows LoadUnitPatients(Database& db, const UnitPatientSearch& s) {
  QString sql = "select * from VW_ZY_TYBRXX where SFYX00 = 'Y' and TYDWID = :lvTYDWID";
  Binds binds{{":lvTYDWID", s.unitId}};
  if (!s.stayNo.trimmed().isEmpty()) {
    sql += " and ZYH000 = :lvZYH000";
    binds.push_back({":lvZYH000", PaddedStayNo(s.stayNo).trimmed()});
  }
  if (!s.name.trimmed().isEmpty()) {
    sql += " and XM0000 = :lvXM0000";
    binds.push_back({":lvXM0000", s.name.trimmed()});
  }
  if (!s.bed.trimmed().isEmpty()) {
    sql += " and RYCWH0 = :lvRYCWH0";
    binds.push_back({":lvRYCWH0", s.bed.trimmed()});
  }
  if (s.byAdmission) {
    // Both end days are included. The bounds are YYYYMMDD text, whose alphabetical order is also
    // date order.
    sql += " and RYRQ00 >= :lvKSRQ00 and RYRQ00 <= :lvJSRQ00";
    binds.push_back({":lvKSRQ00", s.from});
    binds.push_back({":lvJSRQ00", s.to});
  }
  // State '4' alone counts as discharged and every other state as in hospital. "全部" matches
  // neither test, so no state condition is added.
  if (s.state == QStringLiteral("在院")) sql += " and BRZT00 not in ('4')";
  if (s.state == QStringLiteral("出院")) sql += " and BRZT00 in ('4')";
  QSqlQuery q = db.select(sql + " order by ZYH000, ZYID00", binds);
  return RowsOf(q);
}

// Newest charges come first; MXID00 settles the order within one day.
Rows LoadStayChargeLines(Database& db, qint64 stayId) {
  QSqlQuery q = db.select(
      "select QDRQ00 as CZRQ00, XMMC00, XMGG00, XMDW00, XMDJ00, XMSL00, HJJE00 from VW_ZY_RQDMX8"
      " where ZYID00 = :LvZYID00 order by QDRQ00 desc, MXID00 desc",
      {{":LvZYID00", stayId}});
  return RowsOf(q);
}

// Lists the payments of category 2 made by methods 1, 2 or 8, leaving out zero amounts. A flag
// other than '1' or '2', an empty one included, reads as "交款".
Rows LoadStayDeposits(Database& db, qint64 stayId) {
  QSqlQuery q = db.select(
      "select JFRQ00, ZFFSMC, JFJE00, case JFBZ00 when '1' then '退款' when '2' then '作废' else '交款' end as JFBZMC,"
      " PJH000, DJH000 from VW_ZY_BRJFXX where ZFFS00 in (1, 2, 8) and JFJE00 <> 0 and JFLBID = 2"
      " and ZYID00 = :LvZYID00 order by DJH000 desc",
      {{":LvZYID00", stayId}});
  return RowsOf(q);
}

UnitWorkResult TopUpUnitPatients(Database& db, const Rows& patients, const Money& amount, const UnitOperator& op) {
  return PostEach(db, patients, op, false, [&](const QVariantMap&) { return amount; });
}

// The amount is the negated balance: 250.00 on the row posts -250.00. A zero or negative balance
// yields zero, which PostEach skips. The balance is taken from the rows passed in and is not read
// again here, so they should be freshly loaded.
UnitWorkResult VoidUnitBalances(Database& db, const Rows& patients, const UnitOperator& op) {
  return PostEach(db, patients, op, true, [](const QVariantMap& row) {
    const Money balance = Money::fromVariant(row.value("ZZYE00"));
    return balance > Money() ? Money() - balance : Money();
  });
}

UnitWorkResult RemoveFromUnit(Database& db, const QList<qint64>& ids, int operatorId) {
  TransactionGuard tx(db);
  Binds binds;
  const QString list = IdList(ids, binds);
  db.exec("update BM_BRXXB0 set TYDWID = NULL, TYDWMC = NULL where BRID00 in " + list, binds);
  // The update covers all patients at once, but the log holds one row per patient, written in the
  // same transaction.
  for (qint64 id : ids) LogPatientChange(db, operatorId, id, QStringLiteral("移出特约单位"));
  tx.commit();
  return {true, {}, {}};
}

UnitWorkResult DeleteUnitPatients(Database& db, const QList<qint64>& ids, int operatorId) {
  TransactionGuard tx(db);
  Binds binds;
  const QString list = IdList(ids, binds);
  // A record in use stays valid: its stay or its money would lose their patient.
  const QVariantList busy = db.firstRowKept(
      "select min(b.BRXM00) from BM_BRXXB0 b where b.BRID00 in " + list +
          " and (exists (select 1 from ZY_BRXXB0 s where s.BRID00 = b.BRID00 and s.CYRQ00 is null)"
          " or exists (select 1 from ZY_BRZHXX a where a.BRID00 = b.BRID00 and (a.XJYE00 <> 0 or a.ZZYE00 <> 0)))",
      binds);
  // min() without grouping returns a row even when nothing matches, so a null name means no
  // patient is busy. With several busy patients the message names the first in sort order, and one
  // of them is enough to refuse the whole batch.
  if (!busy.isEmpty() && !busy.value(0).isNull())
    return {false, QStringLiteral("病人%1在院或账户还有余额,不能删除!").arg(busy.value(0).toString().trimmed()), {}};
  // The record stays in the table and is only flagged 'N'. This must follow the check above, which
  // decides whether anything may be written.
  db.exec("update BM_BRXXB0 set SFYX00 = 'N' where BRID00 in " + list, binds);
  for (qint64 id : ids) LogPatientChange(db, operatorId, id, QStringLiteral("删除病人: 有效Y->N"));
  tx.commit();
  return {true, {}, {}};
}

}  // namespace his::deposits
