/*
 * Records the steps of an insurance exchange through a stored procedure and asks the insurer to
 * cancel charges it has booked. The main functions receive all their state as arguments; the
 * shorter overloads fill these from the session or from a settlement run. Log calls are linked by
 * the ids in YBLogChain, so a request has to be logged before the rows that follow it. A reversal
 * passes its data through the shared reply set: document and card go in before the request is
 * written, and the answer is read from it after the wait.
 */
#include "settlement/yb_ledger.h"

#include "core/db/stored_proc.h"
#include "core/session/session_state.h"
#include "insurance/yb_sequences.h"
#include "settlement/settle_run.h"

namespace his::settlement {

namespace {

// Gives the two-digit suffix of the numbered procedure parameters: 7 becomes "07", as in
// ad_ybyl07, and 49 stays "49".
QString Two(int i) { return QString::number(i).rightJustified(2, QLatin1Char('0')); }

// A count the insurer reports as text; what is not a number counts 0.
double CountOf(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  return ok ? v : 0;
}

}  // namespace

void WriteYBLog(Database& db, bool ledgerOn, YBLogChain& chain, const YBLogStay& stay,
                const insurance::YBExchangeValues& r, const YBLogEntry& e) {
  // Leaves before the chain is touched, so a skipped entry does not disturb the ids of earlier
  // rows.
  if (!ledgerOn || e.fee != 3) return;
  const bool third = e.kind == insurance::kKindThirdFolder;
  // Suppose an ordinary request returns id 101: lastId and ordinaryId become 101. Its reply is
  // sent with 101 as both row and parent and returns 102. A third-folder request then sends row 0
  // with parent 102 and returns 103, which goes to lastId and thirdId while ordinaryId stays 102.
  // The third folder's reply therefore sends row 103 and still parent 102.
  const qint64 rowId = e.state == kYBLogRequest ? 0 : chain.lastId;
  const qint64 parentId = third ? chain.ordinaryId : rowId;
  StoredProc p(db, QStringLiteral("SP_ZY_YBLSZ0"));
  // Ids are passed as doubles, which hold whole numbers exactly up to 2^53; qRound64 turns the
  // returned one back into an integer. The as_ parameters at the end get start values here, and
  // as_ID0000 is read after the call as the new row's id.
  p.set("ad_COMMIT", e.commit)
      .set("ad_ID0000", double(rowId))
      .set("ad_FZID00", double(parentId))
      .set("ad_BRID00", double(stay.patient))
      .set("ad_CZY000", double(stay.operatorId))
      .set("ad_ZYID00", double(stay.stay))
      .set("ad_ZYH000", stay.inpatientNo.trimmed())
      .set("ad_YBZYH0", third ? stay.thirdStayNo : stay.insuranceStayNo)
      .set("ad_YBJSLX", e.kind)
      .set("ad_YBJSZT", QString::number(e.state))
      .set("ad_YBDJH0", e.document)
      .set("ad_JZDH00", double(e.settlementNo))
      .set("ad_CXJZDH", 0.0)
      .set("ad_BRZJE0", r.YBReplyBcbxf.toVariant())
      .set("ad_HJJE00", stay.total.toVariant())
      .set("ad_JZJE00", 0.0)
      .set("ad_GFJE00", 0.0)
      .set("ad_JMJE00", 0.0)
      .set("ad_TCJJZF", r.YBReplyJjzfe.toVariant())
      .set("ad_GRZHZF", r.YBReplyZhzfe.toVariant())
      .set("ad_ZFJE00", r.YBReplyGrzfe.toVariant())
      .set("ad_SBGRZH", 0.0)
      .set("ad_SBTCJJ", 0.0)
      .set("ad_YBXJZF", 0.0)
      .set("ad_YLZFJE", 0.0)
      .set("ad_CFDXJE", r.YBReplyCfdxje.toVariant())
      .set("ad_GWYBZ0", r.YBReplyGwybz.toVariant())
      .set("ad_BCKBCS", CountOf(r.YBReplyBckbcs))
      .set("ad_JJZFE0", 0.0)
      .set("ad_FYBJE0", r.YBReplyFybfy.toVariant())
      .set("ad_SYBXZF", r.YBReplySybxzf.toVariant())
      .set("ad_sbzfe0", r.YBReplySbzfe.toVariant())
      .set("ad_bjzfe0", r.YBReplyBjzfe.toVariant())
      .set("ad_mxzje0", r.YBReplyMxzje.toVariant())
      .set("as_ID0000", 0.0)
      .set("as_YHMSG0", QString())
      .set("as_SYSMSG", QString());
  // Both loops count from 1 to match the parameter names, so element 0 is not sent and the arrays
  // need at least 50 and 9 elements.
  for (int i = 1; i <= 49; ++i) p.set("ad_ybyl" + Two(i), r.YBReplyAmounts[size_t(i)].toVariant());
  for (int i = 1; i <= 8; ++i) p.set("ad_ybsm" + Two(i), r.YBRemarks[size_t(i)]);
  try {
    p.exec();
  } catch (const DbError&) {
    // The trail must never stop the settlement it records.
    return;
  }
  // The procedure's message is not the cashier's business either; a row
  // that was not written leaves the chain as it was.
  const qint64 id = qRound64(p.get("as_ID0000").toDouble());
  if (id == 0) return;
  chain.lastId = id;
  (third ? chain.thirdId : chain.ordinaryId) = id;
}

// Returns a reference so that the caller can assign the serial straight into the chosen field.
QString& ReversalSerial(SettleRunValues& s, const QString& kind) {
  if (kind == kSettleMaternity) return s.YBMaternityReversalDjlsh;
  if (kind == insurance::kKindThirdFolder) return s.YBThirdReversalDjlsh;
  return s.YBReversalDjlsh;
}

int ReverseYBCharge(insurance::YBExchangeValues& v, SettleRunValues& s, const insurance::YBCycle& cycle,
                    const YBReversal& r) {
  // The write call below is given neither document nor card, so these must be in the reply set
  // beforehand. They replace whatever an earlier exchange left in the same fields.
  v.YBReplyCxdjh = r.document;
  v.YBReplyCardNo = r.cardNo;
  v.YBReplyId = r.insuredId;
  if (!cycle.write(QStringLiteral("住院收费_住院收费冲销"), QString::number(r.stay), r.ruralFlag, r.kind)) return 0;
  if (cycle.wait(QStringLiteral("Timer_ZYCX")) != insurance::YBWaitResult::Ok) return 0;
  // Reached after a confirmed wait, so a reversal that failed leaves the serial stored earlier
  // unchanged.
  ReversalSerial(s, r.kind) = v.YBReplyDjlsh;
  return 1;
}

int ReverseYBCharge(const YBReversal& r) {
  insurance::YBWaitOptions options;
  options.kind = r.kind;
  return ReverseYBCharge(insurance::YB(), SettleSession(), insurance::SessionYBCycle(options), r);
}

// Works with kind "2" whatever r.kind says, and sends the work-injury registration in place of the
// insured id. Unlike ReverseYBCharge it stores no reversal serial.
int ReverseWorkInjuryCharge(insurance::YBExchangeValues& v, const insurance::YBCycle& cycle, const YBReversal& r) {
  v.YBReplyCxdjh = r.document;
  v.YBReplyCardNo = r.cardNo;
  v.WorkInjuryRegNo = r.workInjuryNo;
  const QString kind = QStringLiteral("2");
  if (!cycle.write(QStringLiteral("工伤住院费用申报_撤消"), QString::number(r.stay), r.ruralFlag, kind)) return 0;
  return cycle.wait(QStringLiteral("Timer_gszyfysbcx")) == insurance::YBWaitResult::Ok ? 1 : 0;
}

int ReverseWorkInjuryCharge(const YBReversal& r) {
  insurance::YBWaitOptions options;
  options.kind = QStringLiteral("2");
  return ReverseWorkInjuryCharge(insurance::YB(), insurance::SessionYBCycle(options), r);
}

// The stay's data is gathered anew on each call, so the row carries the total shown at that
// moment. run.ledger is passed by reference, which is how the chain ids survive from one entry to
// the next.
void WriteYBLog(Database& db, SettlementRun& run, const YBLogEntry& e, const insurance::YBExchangeValues& reply) {
  YBLogStay stay;
  stay.patient = run.BRID00;
  stay.stay = run.ZYID00;
  stay.inpatientNo = run.inpatientNo.trimmed();
  stay.insuranceStayNo = run.YBZYH0;
  stay.thirdStayNo = run.BJZYH0;
  stay.operatorId = Session().OperatorId;
  stay.total = run.totalShown;
  WriteYBLog(db, run.ledgerOn, run.ledger, stay, reply, e);
}

void WriteYBLog(Database& db, SettlementRun& run, const YBLogEntry& e) { WriteYBLog(db, run, e, insurance::YB()); }

// Differs from the session overload in where the serial ends up: in run.values instead of the
// session's settlement values.
int ReverseYBCharge(SettlementRun& run, const QString& kind, const QString& document) {
  YBReversal r;
  r.kind = kind;
  r.document = document;
  r.stay = run.ZYID00;
  r.ruralFlag = run.SFXNH0;
  r.cardNo = run.CardNo2;
  r.insuredId = run.InsuredId2;
  insurance::YBWaitOptions options;
  options.kind = r.kind;
  return ReverseYBCharge(insurance::YB(), run.values, insurance::SessionYBCycle(options), r);
}

int ReverseRunCharge(SettlementRun& run, const QString& settleType, const QString& document) {
  // The work-injury registration decides first; when it is filled, settleType has no influence.
  // Otherwise maternity maps to kind "1" and every other type to "0", so a third-folder charge has
  // to be reversed through ReverseYBCharge with its own kind.
  if (run.GSDJH0.trimmed().isEmpty()) return ReverseYBCharge(run, settleType == kSettleMaternity ? "1" : "0", document);
  YBReversal r;
  r.kind = QStringLiteral("2");
  r.document = document;
  r.stay = run.ZYID00;
  r.ruralFlag = run.SFXNH0;
  // The work-injury exchange uses its own card number, GSCARDNO, and not the CardNo2 that the
  // ordinary reversal sends.
  r.cardNo = run.GSCARDNO;
  r.workInjuryNo = run.GSDJH0.trimmed();
  return ReverseWorkInjuryCharge(r);
}

}  // namespace his::settlement
