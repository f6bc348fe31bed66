/*
 * Carries a single-disease settlement through its split. SplitDBZCharges fills run.split with the
 * two documents and the cashier's choice; AskDBZParts settles the disease part and the rest in
 * turn and collects their answers in DBZPartAnswers. That list carries the state onward:
 * RecordDBZParts books it and fills in the settlement numbers LinkDBZParts needs, while
 * ReverseDBZParts works from its insurer documents. The live values behind insurance::YB() are
 * shared by both parts, so each reply is copied into its answer before the next request goes out.
 */
#include "settlement/dbz_part_settle.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/session/session_state.h"
#include "printing/settlement_invoice_print.h"
#include "settlement/kept_reply.h"
#include "settlement/settle_engine.h"
#include "settlement/settle_lookups.h"
#include "settlement/yb_ledger.h"
#include "settlement/yb_settle_request_session.h"

namespace his::settlement {

namespace {

const QString kDiseasePart = QStringLiteral("0");
// The categories of the booked parts differ from kDBZPartKeptCategory, by which
// ReverseStoppedDBZParts finds kept answers, so a booked part is not mistaken for one waiting to
// be taken back.
const QString kDiseaseCategory = QStringLiteral("住院结算_住院收费_住院收费_单病种");
const QString kOtherCategory = QStringLiteral("住院结算_住院收费_住院收费_非单病种");

// Two digits with a leading zero, as the numbered parameters and columns are spelled: 3 gives "03"
// for YBYL03, 12 gives "12".
QString Two(int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); }

// The part's confirmed answer kept pending, in a transaction of its own
// (its document under JSDJH0: the parts' records are summed by QSDJH0).
// False when it could not be kept.
bool KeepPart(Database& db, const SettlementRun& run, DBZPartAnswer& p) {
  // QSDJH0 is written as 0 and the document goes under JSDJH0, so the sums in RecordDBZParts,
  // which select by QSDJH0, do not count this row beside the booked one.
  try {
    TransactionGuard tx(db);
    const qint64 id = db.nextVal("SQ_BM_YBJS00_ID0000");
    db.exec("insert into BM_YBJS00 (ID0000, BRID00, ZYID00, MZZYBZ, CZLBMC, CZRQ00, CZSJ00, CZY000, CZBZ00, JSZT00, "
            "YBDJH0, QSDJH0, JSDJH0, HJJE00) values (:lvID0000, :lvBRID00, :lvZYID00, '1', :lvCZLBMC, SERVER_DATE(), "
            "SERVER_TIME(), :lvCZY000, '1', :lvJSZT00, :lvYBDJH0, 0, :lvJSDJH0, :lvHJJE00)",
            {{":lvID0000", id}, {":lvBRID00", run.BRID00}, {":lvZYID00", run.ZYID00}, {":lvCZLBMC", kDBZPartKeptCategory},
             {":lvCZY000", Session().OperatorId}, {":lvJSZT00", kKeptReplyPending}, {":lvYBDJH0", p.ybdjh},
             {":lvJSDJH0", p.document}, {":lvHJJE00", p.amount.toVariant()}});
    // The id goes into p.kept after the commit, so a nonzero kept means the row really stands. On
    // a database error it stays 0.
    tx.commit();
    p.kept = id;
    return true;
  } catch (const DbError&) {
    return false;
  }
}

// Clears the document numbers but leaves the mode and the two amounts as they are; callers return
// the mode after this.
void ResetSplit(DBZSplit& s) {
  s.docsText = QStringLiteral("0");
  s.diseaseDoc = s.otherDoc = 0;
}

// The rows of a split's two documents as a split in work taken back wrote
// them (headers and lines), to be written again once that work is gone.
struct SplitRows {
  std::vector<QSqlRecord> heads, lines;
};

// Must run before the rollback that removes these rows. The records are held in memory with
// whatever columns the tables have, so WriteSplitRows needs no column list of its own.
SplitRows ReadSplitRows(Database& db, qint64 diseaseDoc, qint64 otherDoc) {
  SplitRows rows;
  const Binds docs{{":d1", diseaseDoc}, {":d2", otherDoc}};
  for (auto [table, into] : {std::pair{"ZY_BRFY00_DBZ000", &rows.heads}, std::pair{"ZY_FYMX00_DBZ000", &rows.lines}}) {
    QSqlQuery q = db.select(QStringLiteral("select * from %1 where DJH000 in (:d1, :d2)").arg(QLatin1String(table)), docs);
    while (q.next()) into->push_back(q.record());
  }
  return rows;
}

// The rows written again under new document numbers (a document number
// taken in work taken back may be given again), inside the caller's work;
// the new numbers, the disease's first.
std::pair<qint64, qint64> WriteSplitRows(Database& db, const SplitRows& rows, qint64 diseaseDoc) {
  // Headers and lines get the same two new numbers, which keeps each line under its header.
  const qint64 disease = db.nextVal("SQ_ZY_BRFY00_DBZ000_DJH000");
  const qint64 other = db.nextVal("SQ_ZY_BRFY00_DBZ000_DJH000");
  for (auto [table, from] : {std::pair{"ZY_BRFY00_DBZ000", &rows.heads}, std::pair{"ZY_FYMX00_DBZ000", &rows.lines}}) {
    for (const QSqlRecord& r : *from) {
      QStringList columns, values;
      Binds b;
      for (int i = 0; i < r.count(); ++i) {
        // Upper case makes the DJH000 test independent of how the driver reports column names.
        const QString name = r.fieldName(i).toUpper();
        QVariant value = r.value(i);
        // Only two documents were read, so a row that is not the disease's belongs to the rest.
        // With old documents 101 and 102 and new ones 103 and 104, a row of 101 goes to 103 and a
        // row of 102 to 104.
        if (name == QLatin1String("DJH000")) value = value.toLongLong() == diseaseDoc ? disease : other;
        columns << name;
        // Placeholders are numbered by column position, so names and values stay paired whatever
        // the column order.
        values << QStringLiteral(":v%1").arg(i);
        b.push_back({values.last(), value});
      }
      db.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(QLatin1String(table), columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
              b);
    }
  }
  return {disease, other};
}

}  // namespace

QString SplitDBZCharges(Database& db, SettlementRun& run, SettlePrompts& prompts, const QString& code,
                        qint64 settlementNo) {
  // The run's split starts afresh, so nothing of an earlier attempt survives. The early returns
  // below hand back the default mode of DBZSplit, as nothing has set another by then.
  DBZSplit& s = run.split;
  s = DBZSplit{};
  if (run.CZBZ != QLatin1String("1")) return s.mode;
  QString message, detail;
  try {
    TransactionGuard tx(db);
    // A re-settlement splits its charges as its booking will find them:
    // after its refunds and the old settlement taken back, in work taken
    // back below.
    message = run.rebook ? run.rebook(db) : QString();
    StoredProc p(db, QStringLiteral("SP_ZY_DBZCF0"));
    // A message from the rebooking step skips the procedure and is reported through the same
    // dialog as a message from the procedure itself.
    if (message.isEmpty()) {
      p.set("ad_qsdjh0", run.totals.first).set("ad_zzdjh0", run.totals.last).set("AD_JZDH00", settlementNo);
      p.set("ad_ZYID00", run.ZYID00).set("AD_CZY000", Session().OperatorId);
      p.set("as_qsrq00", run.request.UploadQSRQ00).set("as_zzrq00", run.request.UploadZZRQ00);
      p.set("AS_YBMC00", QString()).set("ad_YEXM00", kOwnerAllText).set("AD_DBZBM0", code);
      p.exec();
      message = p.userMessage();
      detail = p.systemMessage();
    }
    if (message.isEmpty()) {
      s.docsText = p.text("AD_DJH000");
      s.diseaseAmount = Money::fromVariant(p.get("AD_DBZJE0"));
      s.otherAmount = Money::fromVariant(p.get("AD_FBZJE0"));
      // The procedure answers both documents in one text, the disease's first, such as "101,102".
      // Without a comma there is no pair to keep.
      const int at = s.docsText.indexOf(QLatin1Char(','));
      if (run.rebook && at > 0) {
        const qint64 diseaseDoc = s.docsText.left(at).trimmed().toLongLong();
        const SplitRows rows = ReadSplitRows(db, diseaseDoc, s.docsText.mid(at + 1).trimmed().toLongLong());
        // The rollback undoes the refunds and the old settlement's removal together with the
        // split's rows. The copies are then written in a second transaction, so the documents
        // exist for the dialog while the old settlement still stands.
        tx.rollback();
        TransactionGuard keep(db);
        const auto [disease, other] = WriteSplitRows(db, rows, diseaseDoc);
        keep.commit();
        // The old numbers went with the rollback; the parsing below and the later steps must see
        // the new ones.
        s.docsText = QStringLiteral("%1,%2").arg(disease).arg(other);
      } else if (run.rebook) {
        // No pair came back, so there are no rows to carry over, but the trial rebooking must
        // still be undone.
        tx.rollback();
      }
      // The split's documents stand on their own: the dialog shows them, and
      // no lock is held while the cashier looks.
      if (!tx.done()) tx.commit();
    }
  } catch (const DbError& e) {
    message = QStringLiteral("系统操作失败");
    detail = e.text();
  }
  if (!message.isEmpty()) {
    // confirmAgain is set and the documents are cleared, so run.split names nothing that a later
    // step could take for a usable split.
    prompts.Dialog(QStringLiteral("操作失败"), QStringLiteral("数据拆分错误") + message + QStringLiteral("! 请稍候再试!"),
                   detail);
    run.confirmAgain = true;
    ResetSplit(s);
    return s.mode;
  }
  // For "101,102" the comma is at 3, giving 101 for the disease and 102 for the rest. An empty
  // text, "0" or a text without a leading number skips the dialog and keeps the default mode.
  const int comma = s.docsText.indexOf(QLatin1Char(','));
  if (!s.docsText.isEmpty() && s.docsText != QLatin1String("0") && comma > 0) {
    s.diseaseDoc = s.docsText.left(comma).trimmed().toLongLong();
    s.otherDoc = s.docsText.mid(comma + 1).trimmed().toLongLong();
    s.mode = prompts.AskDBZSplit(run);
  }
  // A dialog closed without a choice leaves the mode empty, which counts as a stop.
  if (s.mode.isEmpty()) s.mode = QStringLiteral("0");
  // The document numbers survive only for parts settled apart. Joined and stopped runs carry
  // zeros.
  if (s.mode != QLatin1String("2")) ResetSplit(s);
  return s.mode;
}

// One part of the split settled with the insurer (or left to be paid in
// cash), its answer kept and added to `parts`. False: the run stops.
bool SettleDBZPart(Database& db, SettlementRun& run, SettlePrompts& prompts, const SettleLookupParams& lookups,
                   const QString& part, const QString& chosenCode, DBZPartAnswers& parts) {
  // A part is added to `parts` once it is paid in cash or the insurer has answered. The earlier
  // returns leave it out, so the caller's reversal covers just what is in the list.
  SettleRunValues& v = run.values;
  DBZPartAnswer p;
  p.part = part;
  const bool disease = part == kDiseasePart;
  p.document = disease ? run.split.diseaseDoc : run.split.otherDoc;
  p.amount = disease ? run.split.diseaseAmount : run.split.otherAmount;
  // The rest goes out with an empty code, which also gives it a zero quota below and so skips the
  // amounts dialog.
  p.code = disease ? chosenCode : QString();
  p.sent = SendsDBZExcessToYB(db, lookups, part, run.ZYID00);
  // Ends a transaction that holds no writes, so the lookup above leaves nothing open; one with
  // writes is left to its owner.
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  if (!p.sent) {
    // Paid in cash: nothing goes to the insurer.
    p.cash = p.amount;
    // A fresh reply keeps the other part's live values out of this answer. The whole amount then
    // goes in as the part's YBReplyBcbxf.
    p.reply = insurance::YBExchangeValues{};
    p.reply.YBReplyBcbxf = p.amount;
    parts.append(p);
    return true;
  }
  const Money quota = p.code.isEmpty() ? Money() : GetDBZAmount(db, p.code, QStringLiteral("1"), run.ZYID00);
  // What the request and the amounts dialog read of the disease.
  v.DBZCode = p.code;
  // AskDBZParts puts the cashier's code and quota back after both parts, or when the run stops.
  v.DBZQuotaAmount = quota;
  const bool written = WriteDBZSettleRequest(db, run, part, p.code, p.document);
  if (!written) return false;
  // The batch is scratch: no lock of it is held while the insurer answers.
  db.commit();
  if (insurance::WaitForYBReply(QStringLiteral("Timer_ZYSF")) != insurance::YBWaitResult::Ok) return false;
  insurance::YBExchangeValues& r = insurance::YB();
  // A blank document number becomes "0", the mark for no insurer document; ReverseDBZParts passes
  // over such a part.
  p.ybdjh = r.YBReplyDjlsh.trimmed().isEmpty() ? QStringLiteral("0") : r.YBReplyDjlsh.trimmed();
  // Kept at once: a stop from here on takes this part back too, and a
  // desk stopped before the booking leaves it for the next run to take back.
  const bool kept = KeepPart(db, run, p);
  // Appended even when keeping failed, because the insurer has already settled it. The caller's
  // stop can then still take it back by its document, with kept at 0.
  parts.append(p);
  if (!kept) return false;
  WriteYBLog(db, run, {kYBLogReply, run.settleType, run.Fee(), 0, p.ybdjh, QStringLiteral("N")});
  r.YBReplyAmounts[4] = !p.code.isEmpty() && quota > Money() ? quota : Money();
  SettlementAmounts share;
  share.TCJJZF = r.YBReplyJjzfe;
  // The starting cash share comes from the part's amount and what the fund paid. Confirming the
  // amounts dialog replaces it; cancelling keeps it and clears both quota slots.
  Money cash = CashShare(db, share, run.BRID00, p.amount);
  if (quota > Money()) {
    const RQDDiseaseAmounts dbz = prompts.AskDBZAmounts(run);
    // The live values are fetched again after the dialog rather than used through the earlier
    // reference.
    insurance::YBExchangeValues& live = insurance::YB();
    if (dbz.ok) {
      live.YBReplyAmounts[4] = quota;
      live.YBReplyAmounts[5] = dbz.hospitalPaid;
      live.YBReplyGrzfe = dbz.personal;
      cash = dbz.personal;
    } else {
      live.YBReplyAmounts[4] = Money();
      live.YBReplyAmounts[5] = Money();
    }
  }
  // append copied p, so the final figures go into the list's own entry. The reply is copied here,
  // after the dialog's changes and before the next part overwrites the live values.
  parts.last().cash = cash;
  parts.last().reply = insurance::YB();
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  return true;
}

bool AskDBZParts(Database& db, SettlementRun& run, SettlePrompts& prompts, DBZPartAnswers& parts,
                 SettlementAmounts& a) {
  parts.clear();
  SettleRunValues& v = run.values;
  const SettleLookupParams lookups = LoadSettleLookupParams();
  // SettleDBZPart overwrites both values for each part, so the cashier's choice is saved here and
  // put back on every way out.
  const QString chosenCode = v.DBZCode;
  const Money chosenQuota = v.DBZQuotaAmount;
  const auto stop = [&] {
    // Open work is rolled back before the insurer is asked to reverse, so the reversal does not
    // run inside the stopped run's transaction.
    if (db.inTransaction()) db.rollback();
    v.DBZCode = chosenCode;
    v.DBZQuotaAmount = chosenQuota;
    const QString reversed = ReverseDBZParts(db, run, parts);
    if (!reversed.isEmpty()) prompts.Box(QStringLiteral("提示"), reversed, BoxWarning);
    run.confirmAgain = true;
    return false;
  };
  // The disease part must come first: RecordDBZParts reads entry 0 as the disease's settlement and
  // entry 1 as the rest's.
  for (const QString& part : {kDiseasePart, QStringLiteral("1")})
    if (!SettleDBZPart(db, run, prompts, lookups, part, chosenCode, parts)) return stop();
  v.DBZCode = chosenCode;
  v.DBZQuotaAmount = chosenQuota;
  // The run's amounts as the parts add up (the booking reads them again from
  // the parts' records).
  a = SettlementAmounts{};
  for (const DBZPartAnswer& p : parts) {
    const insurance::YBExchangeValues& r = p.reply;
    // Cash counts for both parts, the insurer's figures just for a part that was sent. If the
    // disease part leaves 500 in cash and the rest is 300 paid wholly in cash, ZFJE00 is 800.
    a.ZFJE00 += p.cash;
    if (!p.sent) continue;
    a.GRZHZF += r.YBReplyZhzfe;
    a.TCJJZF += r.YBReplyJjzfe;
    a.SBGRZH += r.YBReplyDbzhzf;
    a.SBTCJJ += r.YBReplyDbjjzf;
    a.SYBXZF += r.YBReplySybxzf;
    a.BCBXF0 += r.YBReplyBcbxf;
    if (p.ybdjh != QLatin1String("0") && (a.YBDJH0 == QLatin1String("0") || p.ybdjh > a.YBDJH0)) a.YBDJH0 = p.ybdjh;
  }
  return true;
}

bool RecordDBZParts(Database& db, SettlementRun& run, DBZPartAnswers& parts, SettlementAmounts& a,
                    insurance::YBExchangeValues& reply, DBZRecordFailure& fail) {
  // The first call gets 0 for both numbers and the second gets what the first returned. If the
  // first part comes back as settlement 901 and paper 55, the second is recorded with 901 and 55
  // as its input.
  qint64 runningSettlement = 0, runningPaper = 0;
  const SessionState& session = Session();
  // The parts' kept answers are used by this booking.
  for (const DBZPartAnswer& part : parts)
    if (part.kept != 0)
      db.exec("update BM_YBJS00 set JSZT00 = '2' where ID0000 = :lvID0000", {{":lvID0000", part.kept}});
  for (DBZPartAnswer& part : parts) {
    const insurance::YBExchangeValues& r = part.reply;
    const bool ex = part.sent;
    // A part not sent is recorded with zero in each insurer amount; its charges appear as cash.
    const auto m = [ex](const Money& value) { return ex ? value.toVariant() : Money().toVariant(); };
    StoredProc p(db, QStringLiteral("SP_ZY_DBZFY0_JS0000"));
    p.set("AD_ID0000", 0).set("ad_BZJZDH", runningSettlement).set("ad_BZPJH0", runningPaper);
    p.set("AD_MZZYBZ", "1").set("AS_ZYH000", run.inpatientNo.trimmed()).set("AD_ZYID00", run.ZYID00);
    p.set("AD_BRID00", run.BRID00);
    p.set("AD_CZLBMC", part.part == kDiseasePart ? kDiseaseCategory : kOtherCategory);
    // Both ends of the range are the part's own document. The sums below find the recorded rows by
    // this QSDJH0.
    p.set("AD_QSDJH0", part.document).set("AD_JSDJH0", part.document);
    p.set("AD_YBDJH0", ex ? part.ybdjh : QStringLiteral("0")).set("AD_CZY000", session.OperatorId);
    p.set("AD_CZBZ00", "1").set("ad_HJJE00", part.amount.toVariant());
    p.set("AD_GRZHZF", m(r.YBReplyZhzfe)).set("AD_TCJJZF", m(r.YBReplyJjzfe));
    p.set("AD_ZFJE00", part.cash.toVariant()).set("AD_YBXJZF", part.cash.toVariant());
    p.set("AD_SBGRZH", m(r.YBReplySbzfe)).set("AD_SBTCJJ", 0);
    p.set("AD_YBXX00", ex ? r.YBReplyError : QString());
    for (const char* zero : {"AD_ypwqzf", "AD_xmwqzf", "AD_ypbfzf", "AD_xmbfzf", "AD_ybqfje", "AD_ybzhye",
                             "AD_jjzfe0", "AD_sbzfe0", "AD_bjzfe0"})
      p.set(zero, 0);
    p.set("AD_SYBXZF", m(r.YBReplySybxzf)).set("AD_GWYBZ0", m(r.YBReplyGwybz));
    for (int i = 1; i <= 30; ++i) p.set("ad_YBYL" + Two(i), m(r.YBReplyAmounts[i]));
    // Remark 3 is left out here because the next line sets it from the run, and just for the
    // annual mode.
    for (int i : {1, 2, 4, 5, 6, 7, 8}) p.set("ad_YBSM" + Two(i), ex ? r.YBRemarks[i] : QString());
    p.set("ad_YBSM03", run.mode == kModeAnnual ? run.JSZZRQ : QString());
    p.set("ad_CFXMS0", ex ? qint64(StrToFloatSafe(r.YBReplyCfxms.trimmed())) : 0);
    p.set("ad_BCBXF0", ex ? r.YBReplyBcbxf.toVariant() : part.amount.toVariant());
    p.set("ad_YEXM00", run.ownerText).set("AD_DBZBM0", part.code);
    p.exec();
    if (!p.succeeded()) {
      // The caller shows `fail` and must roll back, since the kept answers were already marked as
      // used and the first part may already be recorded in this transaction.
      fail = {QStringLiteral("医保接口返回记录保存失败"), p.userMessage(), p.systemMessage()};
      return false;
    }
    part.settlement = runningSettlement = p.get("ad_JZDH00").toLongLong();
    part.paper = runningPaper = p.get("ad_PJH000").toLongLong();
  }
  // value() gives a default answer with settlement 0 if the list is shorter than two.
  run.split.diseaseSettlement = parts.value(0).settlement;
  run.split.otherSettlement = parts.value(1).settlement;

  // The two parts' stored answers are the settlement's.
  QStringList sums{"max(YBDJH0)", "sum(ZFJE00)", "sum(GRZHZF)", "sum(TCJJZF)", "sum(SBGRZH)", "sum(SBTCJJ)",
                   "sum(SYBXZF)", "sum(CFXMS0)", "sum(BCBXF0)", "sum(YPWQZF)", "sum(YPBFZF)", "sum(XMWQZF)",
                   "sum(XMBFZF)", "coalesce(sum(MXZJE0), 0)"};
  for (int i = 1; i <= 49; ++i) sums << "coalesce(sum(YBYL" + Two(i) + "), 0)";
  QSqlQuery q = db.select("select " + sums.join(", ") +
                              " from BM_YBJS00 where BRID00 = :lvbrid00 and (QSDJH0 = :lvQSDJH0 or QSDJH0 = :lvQSDJH1)"
                              " and JSZT00 = '1'",
                          {{":lvbrid00", run.BRID00}, {":lvQSDJH0", run.split.diseaseDoc},
                           {":lvQSDJH1", run.split.otherDoc}});
  // An aggregate without grouping yields one row even when nothing matches, so the result is not
  // tested.
  q.next();
  const auto money = [&q](int i) { return Money::fromVariant(q.value(i)); };
  const QString ybdjh = q.value(0).toString().trimmed();
  a.YBDJH0 = ybdjh.isEmpty() ? QStringLiteral("0") : ybdjh;
  a.ZFJE00 = money(1);
  a.GRZHZF = money(2);
  a.TCJJZF = money(3);
  a.SBGRZH = money(4);
  a.SBTCJJ = money(5);
  a.SYBXZF = money(6);
  a.CFXMS0 = money(7);
  a.BCBXF0 = money(8);
  a.YPWQZF = money(9);
  a.YPBFZF = money(10);
  a.XMWQZF = money(11);
  a.XMBFZF = money(12);
  a.YBQFJE = Money();
  // A balance cannot be added up over the parts, so it comes from the live exchange values, and as
  // zero when its text is not a number.
  a.YBZHYE = Money::parse(insurance::YB().YBReplyAccountBalance.trimmed()).value_or(Money());
  reply.YBReplyMxzje = money(13);
  // Slot i sits at column 13 + i, so slot 1 reads column 14, which is YBYL01.
  for (int i = 1; i <= 49; ++i) reply.YBReplyAmounts[i] = money(13 + i);
  q.finish();

  StoredProc j(db, QStringLiteral("SP_ZY_YBREPLY_DBZ000"));
  j.set("AD_BRID00", run.BRID00).set("AD_ZYID00", run.ZYID00);
  j.set("AD_QSDJH0", run.totals.first).set("AD_JSDJH0", run.totals.last);
  // DBZCode has to be the cashier's code again by now, not the empty one the rest was sent with.
  j.set("AD_DBZDJH", run.split.diseaseDoc).set("AD_FBZDJH", run.split.otherDoc).set("AD_DBZBM0", run.values.DBZCode);
  j.exec();
  if (!j.succeeded()) {
    fail = {QStringLiteral("医保接口返回记录保存失败"), j.userMessage(), j.systemMessage()};
    return false;
  }
  return true;
}

// Needs the settlement numbers RecordDBZParts wrote into the answers, and the number of the whole
// settlement, so it comes after both are known.
void LinkDBZParts(Database& db, const SettlementRun& run, const DBZPartAnswers& parts, qint64 settlement) {
  for (const DBZPartAnswer& p : parts)
    db.exec("update ZY_JZB000_DBZ000 set ZCJZDH = :lvZCJZDH where JZDH00 = :lvJZDH00 and ZYID00 = :lvZYID00",
            {{":lvZCJZDH", settlement}, {":lvJZDH00", p.settlement}, {":lvZYID00", run.ZYID00}});
}

QString ReverseDBZParts(Database& db, SettlementRun& run, const DBZPartAnswers& parts) {
  QStringList confirmed, standing;
  for (const DBZPartAnswer& p : parts) {
    // A cash part or one without an insurer document has nothing to reverse and is not mentioned
    // to the cashier.
    if (!p.sent || p.ybdjh == QLatin1String("0")) continue;
    const QString name = p.part == kDiseasePart ? QStringLiteral("单病种部分") : QStringLiteral("非单病种部分");
    if (ReverseLiveSettlement(db, run, p.ybdjh, p.kept))
      confirmed << name + QStringLiteral("(") + p.ybdjh + QStringLiteral(")");
    else
      standing << name + QStringLiteral("(") + p.ybdjh + QStringLiteral(")");
  }
  QString text;
  if (!confirmed.isEmpty()) text += QStringLiteral("\n医保结算已冲销:") + confirmed.join(QStringLiteral("、")) + QStringLiteral("。");
  if (!standing.isEmpty())
    text += QStringLiteral("\n医保结算未能冲销:") + standing.join(QStringLiteral("、")) +
            QStringLiteral(",请登陆医保端程序进行退费操作！");
  // Each sentence starts with a line break, so the first one is cut off; with both sentences
  // present, the break between them stays.
  return text.mid(text.isEmpty() ? 0 : 1);
}

bool ReverseStoppedDBZParts(Database& db, SettlementRun& run, SettlePrompts& prompts) {
  // The rows are copied and the query finished before any reversal, so no cursor or read
  // transaction stays open while the insurer is asked.
  std::vector<std::pair<qint64, QString>> left;
  QSqlQuery q = db.select("select ID0000, YBDJH0 from BM_YBJS00 where BRID00 = :lvBRID00 and MZZYBZ = '1' "
                          "and CZLBMC = :lvCZLBMC and JSZT00 = :lvPending order by ID0000",
                          {{":lvBRID00", run.BRID00}, {":lvCZLBMC", kDBZPartKeptCategory}, {":lvPending", kKeptReplyPending}});
  while (q.next()) left.emplace_back(q.value(0).toLongLong(), q.value(1).toString().trimmed());
  q.finish();
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  for (const auto& [kept, document] : left) {
    if (ReverseLiveSettlement(db, run, document, kept)) continue;
    prompts.Box(QStringLiteral("提示"),
                QStringLiteral("该病人上次中断的单病种分割结算(单据号%1)未能冲销,请重新结算!").arg(document), BoxPlain);
    // Stops at the first part that could not be reversed. Those after it are not tried and stay
    // pending for the next run.
    run.confirmAgain = true;
    return false;
  }
  return true;
}

void PrintTwoDBZInvoices(Database& db, qint64 stay, qint64 diseaseSettlement, qint64 otherSettlement,
                         const std::function<void(const QString&)>& prompt,
                         const std::function<void(const QString&, const QString&)>& failed) {
  // A failed invoice is reported and the loop goes on, so the second is still offered. Failures
  // arrive either as a returned text or as a DbError, and both end in `failed`.
  int n = 0;
  for (const qint64 settlement : {diseaseSettlement, otherSettlement}) {
    prompt(QStringLiteral("请确认在打印机中已放好发票? 正准备打印第【%1】张发票,共【2】张发票").arg(++n));
    try {
      const QString failure = printing::PrintDBZFP(db, printing::SessionInvoicePrintSettings(db), QStringLiteral("Y"),
                                                   QStringLiteral("0"), stay, settlement, QStringLiteral("N"));
      if (!failure.isEmpty()) failed(failure, QString());
    } catch (const DbError& e) {
      failed(QStringLiteral("发票打印失败!"), e.text());
    }
    // What the print read must not hold the next desk's work open.
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
  }
}

}  // namespace his::settlement
