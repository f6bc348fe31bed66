/*
 * Settles an already settled stay again: a chosen settlement becomes a run, the insurer takes the
 * old settlement back, and ExecuteSettlement carries the run out. The run holds callbacks that
 * book the refunds, void the old electronic bill and move money into the deposits. For an insured
 * stay the refund booking is first tried and rolled back, because a database rollback cannot undo
 * what the insurer has reversed. Confirmed reversals are committed on their own and marked used
 * only by the booking, so a retry can go on from them.
 */
#include "settlement/resettle_run.h"

#include <QSqlQuery>
#include <memory>

#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/session/stay_money_lock.h"
#include "insurance/newborn_insurance.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_rules_service.h"
#include "insurance/yb_sequences.h"
#include "settlement/settle_bill_services.h"
#include "settlement/settle_cancel_service.h"
#include "settlement/settle_engine.h"
#include "settlement/settle_form_service.h"
#include "settlement/settle_lookups.h"
#include "settlement/settle_session.h"
#include "settlement/yb_ledger.h"

namespace his::settlement {

namespace {

// The kept reversals of a split settlement's parts.
const QString kResettleDiseasePartReversal = QStringLiteral("住院重新结算_住院收费_住院收费冲销_单病种");
// Both texts are lookup keys as well as labels: KeepReversal stores them as the category and
// BookResettlementRefunds finds the rows again by comparing CZLBMC with them. A changed text would
// leave reversals kept earlier unmatched.
const QString kResettleOtherPartReversal = QStringLiteral("住院重新结算_住院收费_住院收费冲销_非单病种");

// Whether a prescription or a technical order is among those collected for
// the refund already: each is refunded once, however many of its lines were
// approved.
bool HasRefundCFNumber(const QStringList& prescriptions, const QString& number) {
  return prescriptions.contains(number);
}
bool HasRefundYJNumber(const QStringList& orders, const QString& number) { return orders.contains(number); }

// Puts the procedure's user message first and adds the system message on a second line only when
// there is one. The booking steps return this text as their result, where an empty string stands
// for success.
QString Failed(const StoredProc& p) {
  const QString detail = p.systemMessage().trimmed();
  return detail.isEmpty() ? p.userMessage() : p.userMessage() + QLatin1Char('\n') + detail;
}

}  // namespace

// Builds a comma-separated list of deposit document numbers for the run. The coalesce calls inside
// the "not in" subquery matter: a single NULL there would make the test unknown for each row and
// drop the old settlement's deposits from the list.
QString ResettleDeposits(Database& db, qint64 patient, qint64 account, qint64 settlement) {
  QStringList documents;
  // The deposits the old settlement took (not its own money documents), and
  // those paid in since.
  QSqlQuery q = db.select(
      "select DJH000 from ZY_BRJFB0 where BRID00 = :lvBRID00 and JFLBID = :lvJFLBID and JFBZ00 <> '2'"
      " and (JZDH00 = 0 or (JZDH00 = :lvJZDH00 and coalesce(CZLX00, ' ') <> 'Q' and DJH000 not in"
      " (select coalesce(XJDJH0, 0) from ZY_JZB000 where JZDH00 = :lvJZDH2 union all"
      " select coalesce(ZZTKDH, 0) from ZY_JZB000 where JZDH00 = :lvJZDH3)))"
      " order by DJH000",
      {{":lvBRID00", patient}, {":lvJFLBID", account}, {":lvJZDH00", settlement}, {":lvJZDH2", settlement},
       {":lvJZDH3", settlement}});
  while (q.next()) documents << q.value(0).toString();
  // The closing 0 keeps the list from being empty. Deposits 501 and 507 give "501,507,0", and a
  // patient without deposits gives "0".
  documents << QStringLiteral("0");
  return documents.join(QLatin1Char(','));
}

// Runs inside the caller's transaction and neither commits nor rolls back. It stops at the first
// refusing procedure and returns its text, so the caller must roll back whatever was booked before
// that; an empty result means all steps went through. The same refund document number goes to each
// procedure. With `lines` false the closing procedure gets AS_MXBZ00 = 'N'.
QString BookResettlementRefunds(Database& db, const ResettleChoice& c, qint64 document, bool lines) {
  const SessionState& s = Session();
  // The stay, then its account, before the first refund line: the other
  // writers of the stay's money (a second re-settlement, a cancel, a refund)
  // take them in that order.
  LockSettlementMoney(db, c.stay, c.patient, c.settlement);
  QSqlQuery w = db.select("select XM0000, XB0000 from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", c.stay}});
  const QString name = w.next() ? w.value(0).toString().trimmed() : QString();
  // isValid() is still true only if next() found the stay, so a missing row leaves both name and
  // sex empty instead of reading from no record.
  const QString sex = w.isValid() ? w.value(1).toString().trimmed() : QString();
  w.finish();
  const auto who = [&](StoredProc& p) {
    p.set("AS_XM0000", name).set("AS_XB0000", sex).set("AD_NEWDJH", document).set("AD_CZY000", s.OperatorId);
    p.set("AS_CZYXM0", s.OperatorName).set("AD_CZYKS0", s.DeptId).set("AS_SHRXM0", c.approver).set("AS_SHRYY0", c.reason);
  };
  // The reversed prescriptions and orders once each, then the drug returns
  // and the charge lines row by row.
  QStringList prescriptions, orders;
  // cells[0] holds the item's key and cells[8] its kind. Approved lines with prescription keys A,
  // A, B collect as A, B, so the refund procedure runs twice, not three times. Items with a blank
  // key are skipped here and in the later loop.
  for (const ApprovedItem& item : c.items) {
    const QString key = item.cells[0].trimmed();
    if (key.isEmpty()) continue;
    if (item.cells[8] == kKindPrescription && !HasRefundCFNumber(prescriptions, key)) prescriptions << key;
    if (item.cells[8] == kKindOrder && !HasRefundYJNumber(orders, key)) orders << key;
  }
  // One pass serves both lists, up to the longer one, with a bounds check for each. Three
  // prescriptions and one order are booked as prescription 0, order 0, prescription 1,
  // prescription 2.
  for (int i = 0; i < std::max(prescriptions.size(), orders.size()); ++i) {
    if (i < prescriptions.size()) {
      StoredProc p(db, QStringLiteral("SP_ZY_TKJZ00_CFREG0"));
      who(p);
      p.set("AS_BCCFH0", prescriptions.at(i));
      p.exec();
      if (!p.succeeded()) return Failed(p);
    }
    if (i < orders.size()) {
      StoredProc p(db, QStringLiteral("SP_ZY_TKJZ00_YJREG0"));
      who(p);
      p.set("AD_CXDJH0", orders.at(i).toLongLong());
      p.exec();
      if (!p.succeeded()) return Failed(p);
    }
  }
  // Prescriptions and orders were booked above and must be passed over here, or they would be
  // refunded twice. A drug return is keyed by text; whatever is left is treated as a charge line,
  // whose key is converted to a number.
  for (const ApprovedItem& item : c.items) {
    const QString key = item.cells[0].trimmed();
    if (key.isEmpty() || item.cells[8] == kKindPrescription || item.cells[8] == kKindOrder) continue;
    StoredProc p(db, item.cells[8] == kKindDrugReturn ? QStringLiteral("SP_ZY_YPYZ00_YZREG0")
                                                      : QStringLiteral("SP_ZY_TKJZ00_REG000_ADD000"));
    who(p);
    if (item.cells[8] == kKindDrugReturn) {
      p.set("AS_YPQLPC", key);
    } else {
      p.set("AD_MXID00", key.toLongLong());
    }
    p.exec();
    if (!p.succeeded()) return Failed(p);
  }
  // The insurer's reversal of the old settlement is used by this booking.
  const QString insurerDocument = GetSettlementYBDJH0(db, c.settlement);
  // Comes after all refund lines, under the same document number. The insurer's document was read
  // just before, so the update below does not depend on what this procedure changes in the
  // settlement row.
  StoredProc r(db, QStringLiteral("SP_ZY_CXJS00_REG001"));
  r.set("AD_JZDH00", c.settlement).set("AD_NEWDJH", document).set("AD_CZY000", s.OperatorId);
  r.set("AS_CZYXM0", s.OperatorName).set("AD_CZYKS0", s.DeptId).set("AS_CXJSYY", c.reason);
  if (!lines) r.set("AS_MXBZ00", QStringLiteral("N"));
  r.exec();
  if (!r.succeeded()) return Failed(r);
  // Moves the kept reversal from state '1' to '2' so that it cannot serve a second booking. This
  // happens in the caller's transaction: if the booking is rolled back, the row returns to '1' and
  // a retry still finds it. An empty or "0" document means there is no such row to mark.
  if (!insurerDocument.isEmpty() && insurerDocument != QLatin1String("0"))
    db.exec("update BM_YBJS00 set JSZT00 = '2' where BRID00 = :lvBRID00 and JSZT00 = '1' and MZZYBZ = '1'"
            " and trim(CZLBMC) = :lvCZLBMC and YBDJH0 = :lvYBDJH0",
            {{":lvBRID00", c.patient}, {":lvCZLBMC", kResettleReversalCategory}, {":lvYBDJH0", insurerDocument}});
  // And so are the reversals of its single-disease parts, kept under the
  // parts' documents.
  db.exec("update BM_YBJS00 set JSZT00 = '2' where BRID00 = :lvBRID00 and JSZT00 = '1' and MZZYBZ = '1'"
          " and trim(CZLBMC) in (:lvDisease, :lvOther) and QSDJH0 in"
          " (select DJH000 from ZY_JZB000_DBZ000 where ZCJZDH = :lvJZDH00)",
          {{":lvBRID00", c.patient}, {":lvDisease", kResettleDiseasePartReversal},
           {":lvOther", kResettleOtherPartReversal}, {":lvJZDH00", c.settlement}});
  return QString();
}

// Empty and "0" are different answers. Empty comes from a missing row or a blank column, and
// ReverseResettledAtInsurer refuses it; "0" means the settlement has no insurer document, so there
// is nothing to reverse.
QString GetSettlementYBDJH0(Database& db, qint64 settlement) {
  return db.scalar("select YBDJH0 from ZY_JZB000 where JZDH00 = :lvJZDH00", {{":lvJZDH00", settlement}})
      .toString()
      .trimmed();
}

namespace {

// The old settlement's documents: the range its reversals are kept under.
struct ResettledRange {
  qint64 first = 0, last = 0;
  Money total;
};

// An aggregate query without grouping returns one row even when nothing matches; min and max are
// then NULL and become 0. Documents 810, 812 and 815 with amounts 100, 50 and 30 give first 810,
// last 815 and total 180. The numbers in between need not all belong to this settlement.
ResettledRange RangeOf(Database& db, qint64 stay, qint64 settlement) {
  QSqlQuery q = db.select("select min(DJH000), max(DJH000), coalesce(sum(HJJE00), 0) from ZY_BRFY00"
                          " where ZYID00 = :lvZYID00 and JZDH00 = :lvJZDH00",
                          {{":lvZYID00", stay}, {":lvJZDH00", settlement}});
  ResettledRange r;
  if (q.next()) {
    r.first = q.value(0).toLongLong();
    r.last = q.value(1).toLongLong();
    r.total = Money::fromVariant(q.value(2));
  }
  return r;
}

// Pads to two digits so the parameter names match: 7 gives "07" and so AD_YBYL07, while 31 stays
// "31".
QString Two(int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); }

// A confirmed reversal kept as pending (SP_ZY_YBREPLY_REG000) with the
// insurer's detail total and its amounts 31 to 49, and the ledger's rows
// marked, committed at once; false: not kept (the cashier is told).
bool KeepReversal(Database& db, const SettlementRun& run, const ResettleChoice& c, const QString& category,
                  qint64 first, qint64 last, const Money& total, const QString& document, const QString& diseaseCode,
                  const std::function<void(Database&)>& alongside, SettlePrompts& prompts) {
  // These are the shared exchange values, holding the insurer's latest reply. The reversal must
  // therefore be kept right after the call it belongs to, before another exchange overwrites the
  // amounts.
  const insurance::YBExchangeValues& r = insurance::YB();
  try {
    TransactionGuard tx(db);
    StoredProc p(db, QStringLiteral("SP_ZY_YBREPLY_REG000"));
    p.set("AD_ID0000", 0).set("AD_MZZYBZ", QStringLiteral("1")).set("AD_BRID00", run.BRID00);
    p.set("AD_CZLBMC", category).set("AD_QSDJH0", first).set("AD_JSDJH0", last).set("AD_YBDJH0", document);
    p.set("AD_CZY000", Session().OperatorId).set("AD_CZBZ00", QStringLiteral("1"));
    for (const char* a : {"AD_GRZHZF", "AD_TCJJZF", "AD_ZFJE00", "AD_YBXJZF", "AD_SBGRZH", "AD_SBTCJJ", "AD_JJZFE0",
                          "AD_GWYBZ0", "AD_SYBXZF", "AD_SBZFE0", "AD_BJZFE0", "AD_CFXMS0", "AD_BCBXF0"})
      p.set(QString::fromLatin1(a), 0);
    for (int i = 1; i <= 30; ++i) p.set("AD_YBYL" + Two(i), 0);
    for (int i = 31; i <= 49; ++i) p.set("AD_YBYL" + Two(i), r.YBReplyAmounts[i].toVariant());
    for (int i = 1; i <= 8; ++i) p.set("AD_YBSM" + Two(i), QString());
    p.set("AD_YEXM00", c.ownerText).set("AD_DBZBM0", diseaseCode);
    p.set("AD_HJJE00", total.toVariant()).set("AD_MXZJE0", r.YBReplyMxzje.toVariant());
    p.exec();
    // The insurer has already reversed the settlement at this point, and the rollback below undoes
    // only the local rows. That is why the message carries the document number and tells the
    // cashier not to reverse again.
    if (!p.succeeded()) {
      tx.rollback();
      prompts.Dialog(QStringLiteral("医保接口返回记录保存失败"),
                     p.userMessage() + QStringLiteral("\n医保中心已冲销原结算(单据号") + document +
                         QStringLiteral("),请勿再次冲销,请与医保中心核对后重新结算!"),
                     p.systemMessage());
      return false;
    }
    // Runs the caller's ledger or split-part marks in the same transaction as the kept row, so
    // both are committed or neither is. A DbError thrown here ends in the handler below, and the
    // function returns false.
    if (alongside) alongside(db);
    tx.commit();
  } catch (const DbError& e) {
    db.rollback();
    prompts.DbErrorDialog(QStringLiteral("医保接口返回记录保存失败"),
                          QStringLiteral("医保中心已冲销原结算(单据号") + document +
                              QStringLiteral("),请勿再次冲销,请与医保中心核对后重新结算!"),
                          e.text());
    return false;
  }
  return true;
}

}  // namespace

// True means the run may go on, which includes the cases with nothing to reverse; false means it
// must stop, and the cashier has been told. Daily uploads are taken back first, then the
// settlement itself, whole or in parts, and last the health-care scheme's share.
bool ReverseResettledAtInsurer(Database& db, SettlementRun& run, const ResettleChoice& c, SettlePrompts& prompts) {
  if (c.noReversal || run.withoutInsurer || !run.Insured()) return true;
  // What the steps read is not left open behind the insurer's waits.
  struct EndReads {
    Database& db;
    ~EndReads() {
      // Runs on each way out of the function. It commits only a transaction that has written
      // nothing, so it cannot make someone else's pending writes permanent. The catch keeps a
      // DbError from leaving a destructor, which would end the program.
      try {
        if (db.inTransaction() && !db.holdsWrites()) db.commit();
      } catch (const DbError&) {
        db.rollback();
      }
    }
  } endReads{db};
  // A scheme whose charges went up day by day has them taken back first.
  if (Params().ParamVKYBCYJSXSYBZHZF && !insurance::ReverseYBUploads(run.YBKH00, c.settlement, run.ZYID00)) {
    prompts.Box(QStringLiteral("提示框"), QStringLiteral("医保接口冲销失败!"), BoxPlain);
    return false;
  }
  const QString document = GetSettlementYBDJH0(db, c.settlement);
  const ResettledRange range = RangeOf(db, run.ZYID00, c.settlement);
  // A NULL number comes back as "0" and a missing row as an empty string; the health-care step at
  // the end tests for both.
  const QString bjdjh = db.scalar("select coalesce(BJDJH0, 0) from ZY_JZB000 where JZDH00 = :lvJZDH00",
                                  {{":lvJZDH00", c.settlement}})
                            .toString()
                            .trimmed();
  const int splits = CountDBZSplitSettlements(db, LoadSettleLookupParams(), run.ZYID00, c.settlement);
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  if (document.isEmpty()) {
    prompts.Box(QStringLiteral("提示"), QStringLiteral("医保收费冲销生成接口文件失败，查找不到对应的医保冲销单据号！"),
                BoxPlain);
    return false;
  }
  if (document == QLatin1String("0")) return true;
  if (Params().HasRailwayYB) insurance::PointRailwayYB(insurance::IsRailwayYBCategory(run.YBLB00));
  insurance::YBExchangeValues& yb = insurance::YB();
  yb.YBReplyId = run.YBID00;
  yb.YBReplyCardNo = run.YBKH00;
  const QString kind = run.settleType == kSettleMaternity ? QStringLiteral("1") : QStringLiteral("0");
  if (splits == 2) {
    // The single-disease part and the rest, newest first; a part reversed
    // before (a retry) is not listed again.
    for (const SplitPart& part : SplitPartsToReverse(db, run.ZYID00, c.settlement, true)) {
      if (db.inTransaction() && !db.holdsWrites()) db.commit();
      if (ReverseYBCharge(run, QStringLiteral("0"), part.insurerDocument) != 1) {
        prompts.Box(QStringLiteral("医保接口"), QStringLiteral("系统在医保中心冲销操作失败!"), BoxPlain);
        return false;
      }
      // Copied out before the next part is reversed, because the next call writes its reply into
      // the same shared values.
      const QString serial = yb.YBReplyDjlsh.trimmed();
      // A part without a disease code is the remainder of the split. Each part is kept under its
      // own document as both first and last number, which is how BookResettlementRefunds later
      // finds it through QSDJH0. The part is marked reversed in the same commit, so if the second
      // part fails, a retry lists only that one.
      const QString& category = part.diseaseCode.isEmpty() ? kResettleOtherPartReversal : kResettleDiseasePartReversal;
      if (!KeepReversal(db, run, c, category, part.document, part.document, range.total, serial, part.diseaseCode,
                        [&](Database& d) { MarkSplitPartReversed(d, run.ZYID00, part.settlement, serial); }, prompts))
        return false;
    }
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
  } else {
    // Looks for a reversal kept by an earlier attempt whose booking did not go through, using the
    // category, patient and document that KeepReversal stored. If one is found, the cashier is
    // informed and the run goes on without asking the insurer again.
    insurance::PendingSettleQuery pending;
    pending.category = kResettleReversalCategory;
    pending.inpatientFlag = QStringLiteral("1");
    pending.documentNo = document;
    pending.patientId = run.BRID00;
    const bool reversedBefore = insurance::FindPendingYBSettleRecord(db, pending);
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
    if (reversedBefore) {
      prompts.Box(QStringLiteral("系统提示"), QStringLiteral("本病人有医保住院收费已冲销!"), BoxInfo);
    } else if (run.GSDJH0.trimmed().isEmpty()) {
      // A work-injury stay's charges are declared again on their own button.
      if (ReverseYBCharge(run, kind, document) != 1) {
        prompts.Box(QStringLiteral("医保接口"), QStringLiteral("系统在医保中心冲销操作失败!"), BoxPlain);
        return false;
      }
      // The serial of the reversal goes only to the ledger. The kept row carries the old
      // settlement's document instead, since both the pending lookup above and the update in
      // BookResettlementRefunds search by that number. Split parts differ: their rows carry the
      // serial and are found by the part's document.
      const QString serial = yb.YBReplyDjlsh.trimmed();
      if (!KeepReversal(db, run, c, kResettleReversalCategory, range.first, range.last, range.total, document, QString(),
                        [&](Database& d) {
                          if (run.ledgerOn) MarkLedgerReversed(d, c.settlement, run.ZYID00, serial, false);
                        },
                        prompts))
        return false;
    }
  }
  // The health-care scheme's part of the old settlement: its failure stops
  // nothing, but the cashier sees it.
  if (!run.BJZYH0.trimmed().isEmpty() && run.BJZYH0.trimmed() != QLatin1String("0") && !bjdjh.isEmpty() &&
      bjdjh != QLatin1String("0")) {
    yb.YBReplyId = run.YBID00;
    yb.YBReplyCardNo = run.YBKH00;
    if (ReverseYBCharge(run, insurance::kKindThirdFolder, bjdjh) == 1) {
      if (run.ledgerOn) {
        const QString serial = yb.YBReplyDjlsh.trimmed();
        try {
          TransactionGuard tx(db);
          MarkLedgerReversed(db, c.settlement, run.ZYID00, serial, true);
          tx.commit();
        } catch (const DbError&) {
        }
      }
    } else {
      prompts.Box(QStringLiteral("医保接口"),
                  QStringLiteral("保健医保冲销原结算(单据号") + bjdjh + QStringLiteral(")失败,请到保健医保端程序冲销!"),
                  BoxWarning);
    }
  }
  return true;
}

// Returns no run and fills `refused` when the settlement is not found for this stay, is already
// cancelled, or the stay is missing; `refused` must not be null. A DbError is left to the caller.
// The run takes its settings from the old settlement, the stay, the patient and the cashier's
// choice.
std::optional<SettlementRun> ResettlementRun(Database& db, const ResettleChoice& c, QString* refused) {
  QSqlQuery j = db.select("select JFLBID, coalesce(CZBZ00, '0'), coalesce(QXBZ00, '0') from ZY_JZB000"
                          " where JZDH00 = :lvJZDH00 and ZYID00 = :lvZYID00",
                          {{":lvJZDH00", c.settlement}, {":lvZYID00", c.stay}});
  if (!j.next()) {
    *refused = QStringLiteral("没有结算记录!请选择结算记录");
    return std::nullopt;
  }
  SettlementRun run;
  run.JFLBID = j.value(0).toLongLong();
  run.CZBZ = j.value(1).toString().trimmed() == QLatin1String("1") || c.reason == QStringLiteral("重新结算并出院登记")
                 ? QStringLiteral("1")
                 : QStringLiteral("0");
  // A NULL flag was turned into '0' by the query, so only an explicit '1' counts as cancelled.
  // This check keeps one settlement from being settled again twice.
  const bool cancelled = j.value(2).toString().trimmed() == QLatin1String("1");
  j.finish();
  if (cancelled) {
    *refused = QStringLiteral("该结算记录已经取消或重新结算,不能再重新结算!");
    return std::nullopt;
  }
  QSqlQuery z = db.select("select ZYH000, XM0000, XB0000, YBZYH0, SYZYH0, BJZYH0, GSDJH0, DBZBM0, DBZMC0 from ZY_BRXXB0"
                          " where ZYID00 = :lvZYID00",
                          {{":lvZYID00", c.stay}});
  if (!z.next()) {
    *refused = QStringLiteral("找不到该病人的住院记录!");
    return std::nullopt;
  }
  run.ZYID00 = c.stay;
  run.BRID00 = c.patient;
  run.inpatientNo = z.value(0).toString().trimmed();
  run.patientName = z.value(1).toString().trimmed();
  run.patientSex = z.value(2).toString().trimmed();
  run.YBZYH0 = z.value(3).toString().trimmed().isEmpty() ? QStringLiteral("0") : z.value(3).toString().trimmed();
  run.SYZYH0 = z.value(4).toString().trimmed();
  run.BJZYH0 = z.value(5).toString().trimmed();
  run.GSDJH0 = z.value(6).toString().trimmed();
  // The single-disease choice starts from the stay's registration: a stay
  // settled by its quota is split again as it was settled.
  SettleRunValues& v = run.values;
  v.DBZRegCode = v.CurInpatient.DBZStayCode = z.value(7).toString().trimmed();
  v.DBZRegName = v.CurInpatient.DBZStayName = z.value(8).toString().trimmed();
  z.finish();
  v.CurInpatient.ZYID00 = c.stay;
  v.CurInpatient.BRID00 = c.patient;
  // The order matters: the quota check and the Y/N flag below both take this interface flag, and
  // the latter also needs the registration code set above.
  v.DBZInterfaceFlag = GetDBZInterfaceFlag(db, c.stay);
  v.DBZQuotaSettleOn = IsDBZQuotaSettle(db, LoadSettleLookupParams(), v.DBZInterfaceFlag, c.stay);
  v.CurInpatient.DBZFlag = GetYNFlagByKind(v.DBZInterfaceFlag, v.DBZRegCode, QString(), QStringLiteral("0"));
  // Settled again as it was settled: the stay's charges whatever their day,
  // without a discharge of its own.
  run.mode = run.modeOrig = kModeInterim;
  run.JSZZRQ.clear();
  // The discharge registration the reason asks for goes with the booking
  // (and to the insurer before it, for a stay settled with the insurer).
  if (c.reason == QStringLiteral("重新结算并出院登记")) {
    run.mode = run.modeOrig = kModeDischarge;
    run.dischargeOutcome = QStringLiteral("治愈");
  }
  run.ownerValue = c.owner;
  run.ownerText = c.ownerText;
  run.settleType = c.settleType;
  // The patient comes first because the category lookup needs YBLB00 and FBBH00 from it. If either
  // record is missing, the fields it would fill keep their defaults and the run is still returned.
  if (const std::optional<SettlePatient> p = ReadSettlePatient(db, c.patient)) {
    run.FBBH00 = run.ViewFBBH00 = p->FBBH00;
    run.YBLB00 = p->YBLB00;
    run.YBKH00 = run.CardNo2 = p->YBKH00;
    run.YBID00 = run.InsuredId2 = p->YBID00;
    run.TTLX00 = p->TTLX00;
    run.TTBRID = p->TTBRID;
    if (const std::optional<SettleCategory> k = ReadSettleCategory(db, run.YBLB00, run.FBBH00)) {
      run.SFXNH0 = k->SFXNH0;
      run.YBMC00 = k->YBMC00;
      run.YBZXLB = k->YBZXLB;
    }
  }
  // A baby's settlement and the cashier's own-expense choice are settled
  // without the insurer.
  run.withoutInsurer = c.withoutInsurer || c.owner == kOwnerBaby || c.settleType == kSettleSelfPay;
  run.ledgerOn = StoreParam("ZY_SFBCYBJKRZ", "N").toUpper() == QLatin1String("Y");
  run.depositReceipts = ResettleDeposits(db, c.patient, run.JFLBID, c.settlement);
  // A blank invoice number becomes "0", and "0" turns both print flags to 'N'. A number such as
  // "123" sets both to 'Y'.
  run.invoiceNo = c.invoiceNo.trimmed().isEmpty() ? QStringLiteral("0") : c.invoiceNo.trimmed();
  run.PrintFormalInvoice = run.invoiceNo == QLatin1String("0") ? QStringLiteral("N") : QStringLiteral("Y");
  run.PrintPaperInvoice = run.PrintFormalInvoice;
  run.BillState = c.billState;
  run.resettles = c.settlement;
  // The refund document's number is taken once: a retry of the booking
  // writes the same document.
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  TransactionGuard numbered(db);
  const qint64 document = db.nextVal(QStringLiteral("SQ_ZY_BRJFB0_DJH000"));
  numbered.commit();
  // The flag is shared by pointer between the run and the callback below. Whoever holds the run,
  // or a copy of it, can set it to true, and the next booking then passes `lines` as false. The
  // choice itself is captured by value, so the callback does not depend on the caller's object
  // staying alive.
  auto totalsOnly = std::make_shared<bool>(false);
  run.rebookTotalsOnly = totalsOnly;
  run.rebook = [c, document, totalsOnly](Database& d) {
    return BookResettlementRefunds(d, c, document, !*totalsOnly);
  };
  return run;
}

// Turns both kinds of failure into a message and an empty result: a database error is rolled back
// and shown as an error, a refusal is shown as a warning. Callers need only return, without a
// message of their own.
std::optional<SettlementRun> PreparedResettlement(Database& db, const ResettleChoice& c, SettlePrompts& prompts) {
  QString refused;
  std::optional<SettlementRun> run;
  try {
    run = ResettlementRun(db, c, &refused);
  } catch (const DbError& e) {
    db.rollback();
    prompts.DbErrorDialog(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
    return std::nullopt;
  }
  // What the checks read must not hold the desk's session open.
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  if (!run) prompts.Box(QStringLiteral("操作失败"), refused, BoxWarning);
  return run;
}

// Registers the discharge with the insurer for the settlement as it stands; the refund callback is
// not called here. The caller gets false after a message when the settlement has no insurer
// document or the run is settled without the insurer.
bool RegisterResettlementDischarge(Database& db, const ResettleChoice& c, SettlePrompts& prompts) {
  std::optional<SettlementRun> run = PreparedResettlement(db, c, prompts);
  if (!run) return false;
  QString document;
  ResettledRange range;
  QString bed;
  try {
    document = GetSettlementYBDJH0(db, c.settlement);
    range = RangeOf(db, c.stay, c.settlement);
    bed = db.scalar("select RYCWH0 from ZY_BRXXB0 where ZYID00 = :lvZYID00", {{":lvZYID00", c.stay}}).toString().trimmed();
  } catch (const DbError& e) {
    db.rollback();
    prompts.DbErrorDialog(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
    return false;
  }
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  // Only what the insurer settled has a discharge to register there.
  if (!run->Insured() || run->withoutInsurer || document.isEmpty() || document == QLatin1String("0")) {
    prompts.Box(QStringLiteral("错误提示"), QStringLiteral("该结算记录未经医保结算,不能办理医保出院登记!"), BoxWarning);
    return false;
  }
  // Set whatever the reason says, because ResettlementRun chooses discharge mode only for one
  // particular reason text.
  run->mode = run->modeOrig = kModeDischarge;
  run->dischargeOutcome = QStringLiteral("治愈");
  run->bedNo = bed;
  // No new settlement has been worked out at this point, so the document range and the amount
  // shown come from the old one.
  run->totals.first = range.first;
  run->totals.last = range.last;
  run->totalShown = range.total;
  return RegisterInsurerDischargeOnly(db, *run, prompts);
}

// Works in the caller's transaction and returns the error text, or an empty string on success.
// `out` is filled from the procedure's output values only after it succeeded, so a failure leaves
// it untouched.
QString ReturnIntoDeposits(Database& db, qint64 old, qint64 settlement, const QString& name, const QString& sex,
                           ResettleDepositReturn& out) {
  const SessionState& s = Session();
  StoredProc p(db, QStringLiteral("SP_ZY_CXJS00_TCYJJ0"));
  p.set("AS_XM0000", name).set("AS_XB0000", sex).set("AD_JZDH00", old);
  p.set("AD_NEWJZH", settlement).set("AD_ZFDJH0", 0).set("AD_CZY000", s.OperatorId).set("AS_CZYXM0", s.OperatorName);
  p.exec();
  if (!p.succeeded()) return Failed(p);
  out.amount = Money::fromVariant(p.get("AD_TCJE00"));
  out.document = p.get("AD_TCDJH0").toLongLong();
  return QString();
}

bool BabySettledSeparately(Database& db, qint64 stay) {
  return db.scalar("select count(*) from ZY_JZB000 where ZYID00 = :lvZYID00 and coalesce(YEXM00, '') <> ''",
                   {{":lvZYID00", stay}})
             .toInt() > 0;
}

// True means nothing stands in the way: the owner is not a baby, the parameter is off, nothing was
// uploaded, or the upload was taken back. False blocks the re-settlement after the cashier has
// been told.
bool TakeBackNewbornUpload(Database& db, const ResettleChoice& c, SettlePrompts& prompts) {
  if (c.owner != kOwnerBaby || StoreParam("ZY_XSEYBDJ", "N").toUpper() != QLatin1String("Y")) return true;
  const qint64 uploaded =
      insurance::GetNewbornJZDH(db, c.ownerText, insurance::kNewbornToReverse, c.settlement, c.stay);
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  if (uploaded <= 0) return true;
  const insurance::NewbornCancelResult nb =
      insurance::CancelNewbornYBCharges(c.ownerText, QStringLiteral("Y"), c.settlement, c.stay);
  // Success needs both conditions. A wait that ended early counts as failure even if the list of
  // failed items is empty.
  if (!nb.waitEnded && nb.failed.isEmpty()) return true;
  if (!nb.heldBack.message.isEmpty()) prompts.Dialog(nb.heldBack.caption, nb.heldBack.message, nb.heldBack.detail);
  prompts.Box(QStringLiteral("提示"),
              QStringLiteral("新生儿医保费用冲销未成功,不能重新结算婴儿的结算!\n") + nb.failed.join(QLatin1Char('\n')),
              BoxWarning);
  return false;
}

// The order is prepare, try the booking, reverse at the insurer, then settle. `done` and
// `returned` may be null and are written only once ExecuteSettlement has run; `done` is then
// filled even if settling failed, so the return value decides whether it counts.
bool RunResettlement(Database& db, const ResettleChoice& c, SettlePrompts& prompts, SettlementRun* done,
                     ResettleDepositReturn* returned) {
  std::optional<SettlementRun> run = PreparedResettlement(db, c, prompts);
  if (!run) return false;
  // Written again at each booking the run tries; read once it committed.
  auto deposited = std::make_shared<ResettleDepositReturn>();
  // The values are captured one by one because the callback runs later, inside the engine. The
  // result is shared by pointer, so what the callback writes can be read here afterwards. Like the
  // refund callback it returns an error text, empty on success, and a bill that cannot be voided
  // keeps the deposit step from running.
  run->afterBooking = [old = c.settlement, patient = c.patient, billState = c.billState, asDeposit = c.refundAsDeposit,
                       name = run->patientName, sex = run->patientSex, deposited](Database& d, qint64 settlement) {
    *deposited = {};
    // The old settlement's electronic bill is void before the new one's is
    // issued, both in the booking's transaction.
    const SettlementBill voided = VoidResettledEBill(d, SettleSession().CallBillInfo, billState, patient, old);
    if (!voided.ok) return voided.message;
    return asDeposit ? ReturnIntoDeposits(d, old, settlement, name, sex, *deposited) : QString();
  };
  QString refused;
  // The insurer takes the old settlement back before the corrected charges
  // are asked of it; what it confirmed is kept, whatever becomes of the run.
  // What would refuse the booking refuses before the insurer is asked.
  bool reversed = false;
  try {
    if (run->Insured()) {
      // Runs the real refund booking, with the document number it will use later, and always rolls
      // it back. A refusal thus shows up while the insurer's side is still unchanged, and no
      // uncommitted rows stay open during the waits that follow.
      TransactionGuard probe(db);
      refused = run->rebook(db);
      probe.rollback();
      if (!refused.isEmpty()) {
        prompts.Dialog(QStringLiteral("操作失败"), refused, QString());
        return false;
      }
    }
    // The newborn's upload goes first, and if that fails the short-circuit keeps the insurer from
    // being asked to reverse the old settlement.
    reversed = TakeBackNewbornUpload(db, c, prompts) && ReverseResettledAtInsurer(db, *run, c, prompts);
  } catch (const DbError& e) {
    db.rollback();
    prompts.DbErrorDialog(QStringLiteral("操作失败"), QStringLiteral("系统操作失败!"), e.text());
    return false;
  }
  if (!reversed) {
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
    return false;
  }
  const bool settled = ExecuteSettlement(db, *run, prompts);
  if (done) *done = *run;
  // A failed run may have left amounts from an attempt that was rolled back, so the caller gets an
  // empty result unless the settlement went through.
  if (returned) *returned = settled ? *deposited : ResettleDepositReturn{};
  return settled;
}

}  // namespace his::settlement
