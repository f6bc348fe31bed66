/*
 * Refunds the approved items of one settlement and works out the cash that goes with it.
 * ExecuteRefund opens the transaction, draws a document number and hands over to BookRefund, which
 * locks the money rows, registers the items under that number and lastly runs the settling
 * procedure. The RefundRun travels through all of it, carrying the request in and the new
 * settlement, the cash or the refusal out. BookRefund neither commits nor rolls back, so its
 * caller decides what becomes of the writes.
 */
#include "settlement/refund_service.h"

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/session/stay_money_lock.h"

namespace his::settlement {

namespace {

// One item's procedure, with who refunds and why; false with its message.
bool Register(StoredProc& sp, RefundRun& run) {
  // Both message parameters are bound here, so callers set only their own ones before handing the
  // procedure over.
  sp.set("AS_YHMSG0", QString()).set("AS_SYSMSG", QString());
  sp.exec();
  if (sp.succeeded()) return true;
  run.message = sp.userMessage();
  run.detail = sp.systemMessage();
  return false;
}

// Returns the same procedure object, so the item's own parameters can be chained on. The settling
// call does not use it, as it passes no approver and no reason.
StoredProc& WithWho(StoredProc& sp, const RefundRun& run) {
  return sp.set("AS_XM0000", run.name)
      .set("AS_XB0000", run.sex)
      .set("AD_CZY000", run.operatorId)
      .set("AS_CZYXM0", run.operatorName)
      .set("AD_CZYKS0", run.operatorDept)
      .set("AS_SHRXM0", run.approver)
      .set("AS_SHRYY0", run.reason);
}

}  // namespace

// Cell 0 holds the key and cell 8 the kind. Keys are compared after trimming, so "12", "12 " and
// "7" of one kind give 12 and 7, and blank keys drop out.
QList<QString> RefundKeys(const std::vector<ApprovedItem>& items, const QString& kind) {
  QList<QString> keys;
  for (const ApprovedItem& i : items) {
    const QString key = i.cells[0].trimmed();
    if (i.cells[8] == kind && !key.isEmpty() && !keys.contains(key)) keys << key;
  }
  return keys;
}

// A refusal returns at once and leaves the lines registered so far in the open work; the caller
// has to roll them back.
bool BookRefund(Database& db, RefundRun& run, qint64 document, RefundBooked& out) {
  // The stay, then its account, before the first refund line is written:
  // the cancel or re-settlement of the same settlement takes them in that
  // order, and one taking the lines first would cross it.
  LockSettlementMoney(db, run.stay, run.patient, run.settlement);
  const QList<QString> prescriptions = RefundKeys(run.items, kKindPrescription);
  const QList<QString> orders = RefundKeys(run.items, kKindOrder);
  // The two kinds alternate, a prescription first, as many as there are.
  for (int i = 0; i < std::max(prescriptions.size(), orders.size()); ++i) {
    // With prescriptions P1, P2, P3 and one order O1 the calls run P1, O1, P2, P3.
    if (i < prescriptions.size()) {
      StoredProc sp(db, QStringLiteral("SP_ZY_TKJZ00_CFREG0"));
      WithWho(sp, run).set("AS_BCCFH0", prescriptions.at(i)).set("AD_NEWDJH", document);
      if (!Register(sp, run)) return false;
    }
    if (i < orders.size()) {
      StoredProc sp(db, QStringLiteral("SP_ZY_TKJZ00_YJREG0"));
      WithWho(sp, run).set("AD_CXDJH0", orders.at(i).toLongLong()).set("AD_NEWDJH", document);
      if (!Register(sp, run)) return false;
    }
  }
  // Unlike the two kinds above, these entries are not merged: each drug return or charge line with
  // a key gets its own call, in list order.
  for (const ApprovedItem& item : run.items) {
    const QString key = item.cells[0].trimmed();
    if (key.isEmpty()) continue;
    if (item.cells[8] == kKindDrugReturn) {
      StoredProc sp(db, QStringLiteral("SP_ZY_YPYZ00_YZREG0"));
      WithWho(sp, run).set("AS_YPQLPC", key).set("AD_NEWDJH", document);
      if (!Register(sp, run)) return false;
    } else if (item.isCharge()) {
      StoredProc sp(db, QStringLiteral("SP_ZY_TKJZ00_REG000_ADD000"));
      WithWho(sp, run).set("AD_NEWDJH", document).set("AD_MXID00", key.toLongLong());
      if (!Register(sp, run)) return false;
    }
  }
  // Runs after the item calls because it is given the document number they registered under.
  StoredProc settle(db, QStringLiteral("SP_ZY_TKJZ00_REG000"));
  settle.set("AS_XM0000", run.name)
      .set("AS_XB0000", run.sex)
      .set("AD_JZDH00", run.settlement)
      .set("AD_NEWDJH", document)
      .set("AD_CZY000", run.operatorId)
      .set("AS_CZYXM0", run.operatorName)
      .set("AD_CZYKS0", run.operatorDept)
      .set("AS_YJJXH0", run.invoiceText.trimmed())
      .set("AS_SFYB00", run.insured ? "Y" : "N")
      .set("AS_ZPZH00", run.insured ? run.insuranceCategory : QStringLiteral("0"))
      .set("AD_NEWJZH", 0)
      .set("AD_ZFDJH0", 0);
  // The outputs below are read only once the procedure has succeeded.
  if (!Register(settle, run)) return false;
  out.newSettlement = settle.get("AD_NEWJZH").toLongLong();
  // Names are upper-cased on storing, so ad_JJDJH0 is looked up as AD_JJDJH0. An output without a
  // number is kept as 0.
  for (const char* doc : {"AD_ZFDJH0", "AD_GRDJH0", "AD_TJDJH0", "AD_SBZHDH", "AD_SBTJDH", "ad_JJDJH0", "ad_SYDJH0",
                          "ad_SBDJH0", "ad_BJDJH0", "ad_GWYDJH", "ad_YYZFDH"})
    out.documents[QString::fromLatin1(doc).toUpper()] = settle.get(QString::fromLatin1(doc)).toLongLong();
  return true;
}

// With no matching entry the sum is 0, which RefundCashText words as nothing to collect or hand
// back.
Money RefundCash(Database& db, qint64 newSettlement) {
  // The cash entries the refund wrote at the desk (not the deposits and
  // the old settlement's money it took over), whichever way they go.
  return Money::fromVariant(db.scalar("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where ZFFS00 = 1 and JZDH00 = :n "
                                      "and DJH000 in (select XJDJH0 from ZY_JZB000 where JZDH00 = :n2)",
                                      {{":n", newSettlement}, {":n2", newSettlement}}));
}

bool ExecuteRefund(Database& db, RefundRun& run) {
  TransactionGuard tx(db);
  const qint64 document = db.nextVal(QStringLiteral("SQ_ZY_BRJFB0_DJH000"));
  RefundBooked booked;
  if (!BookRefund(db, run, document, booked)) return false;
  run.newSettlement = booked.newSettlement;
  tx.commit();
  run.cash = RefundCash(db, run.newSettlement);
  // The cash query runs after the commit and may have opened a transaction of its own; it is ended
  // here unless it holds writes.
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  return true;
}

// The sign picks the sentence and is not shown: 12.50 asks to collect 12.50, -3.00 asks to hand
// back 3.00.
QString RefundCashText(const Money& cash) {
  if (cash > Money())
    return QStringLiteral("退款操作成功,请补收少收的病人现金:") + cash.toString(2) + QStringLiteral("元! 同时请病人在票据上签字! ");
  if (cash < Money())
    return QStringLiteral("退款操作成功,请退还多收的病人现金:") + cash.abs().toString(2) +
           QStringLiteral("元! 同时请病人在票据上签字! ");
  return QStringLiteral("退款操作成功,请病人在退款票据上签字! ");
}

}  // namespace his::settlement
