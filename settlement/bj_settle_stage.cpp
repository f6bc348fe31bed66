/*
 * Settles a stay with the health-care scheme through the third folder and adds the result to the
 * first insurer's. SettleWithHealthCareScheme looks for a reply left unread, registers a stay
 * without a serial, writes the request, waits, and logs the answer. Each reply lands in the one
 * shared set insurance::YB(), so the first stage's amounts must be copied out before stage two
 * starts; CombineBJStages then writes the sums back. The remaining functions mark, restore or
 * reverse a stage.
 */
#include "settlement/bj_settle_stage.h"

#include <QSqlQuery>

#include "core/db/transaction_guard.h"
#include "insurance/yb_exchange.h"
#include "settlement/settle_run.h"
#include "settlement/yb_admission_register.h"
#include "settlement/yb_ledger.h"
#include "settlement/yb_settle_request_session.h"

namespace his::settlement {

// Returned by value, so the next reply read into the same set leaves it unchanged. Each ybylNN is
// element NN of the reply's amounts: ybyl18 is element 18.
BJStageAmounts TakeBJStageAmounts(const insurance::YBExchangeValues& r) {
  BJStageAmounts s;
  s.jjzfe0 = r.YBReplyJjzfe;
  s.zhzfe0 = r.YBReplyZhzfe;
  s.dbzhzf = r.YBReplyDbzhzf;
  s.dbjjzf = r.YBReplyDbjjzf;
  s.dbgrzf = r.YBReplyDbgrzf;
  s.bjjjzf = r.YBReplyBjjjzf;
  s.gwybz0 = r.YBReplyGwybz;
  s.sybxzf = r.YBReplySybxzf;
  s.sbzfe0 = r.YBReplySbzfe;
  s.bjzfe0 = r.YBReplyBjzfe;
  s.grzfe0 = r.YBReplyGrzfe;
  s.bcbxf0 = r.YBReplyBcbxf;
  s.ybyl01 = r.YBReplyAmounts[1];
  s.ybyl02 = r.YBReplyAmounts[2];
  s.ybyl03 = r.YBReplyAmounts[3];
  s.ybyl18 = r.YBReplyAmounts[18];
  s.ybyl24 = r.YBReplyAmounts[24];
  s.ybyl26 = r.YBReplyAmounts[26];
  return s;
}

// Assigns the sums and does not add to what `r` holds, so `r` may be the set either stage came
// from. Stages of 100.00 and 20.00 give 120.00 whatever stood there before.
void CombineBJStages(insurance::YBExchangeValues& r, const BJStageAmounts& one, const BJStageAmounts& two) {
  r.YBReplyJjzfe = one.jjzfe0 + two.jjzfe0;
  r.YBReplyZhzfe = one.zhzfe0 + two.zhzfe0;
  r.YBReplyDbzhzf = one.dbzhzf + two.dbzhzf;
  r.YBReplyDbjjzf = one.dbjjzf + two.dbjjzf;
  // Kept per stage like the other payments, so the sum is the stays' own.
  r.YBReplyDbgrzf = one.dbgrzf + two.dbgrzf;
  r.YBReplyBjjjzf = one.bjjjzf + two.bjjjzf;
  r.YBReplyGwybz = one.gwybz0 + two.gwybz0;
  r.YBReplySybxzf = one.sybxzf + two.sybxzf;
  r.YBReplySbzfe = one.sbzfe0 + two.sbzfe0;
  r.YBReplyBjzfe = one.bjzfe0 + two.bjzfe0;
  r.YBReplyAmounts[1] = one.ybyl01 + two.ybyl01;
  r.YBReplyAmounts[2] = one.ybyl02 + two.ybyl02;
  r.YBReplyAmounts[3] = one.ybyl03 + two.ybyl03;
  r.YBReplyAmounts[18] = one.ybyl18 + two.ybyl18;
  r.YBReplyAmounts[24] = one.ybyl24 + two.ybyl24;
  r.YBReplyAmounts[26] = one.ybyl26 + two.ybyl26;
}

namespace {

// Blank and "0" both mean that no number was given, with surrounding spaces ignored.
bool Unknown(const QString& serial) { return serial.trimmed().isEmpty() || serial.trimmed() == QLatin1String("0"); }

// The stay's serial with the scheme, kept at once: the scheme holds the
// registration whatever becomes of this settlement.
void KeepStaySerial(Database& db, qint64 stay, const QString& serial) {
  try {
    TransactionGuard tx(db);
    db.exec("update ZY_BRXXB0 set BJZYH0 = :lvBJZYH0 where ZYID00 = :lvZYID00",
            {{":lvBJZYH0", serial}, {":lvZYID00", stay}});
    tx.commit();
  } catch (const DbError&) {
    // This run has the serial; the next one registers again.
  }
}

// The scheme's settlement reply in the reply set taken as the run's stage
// two: its reply row in the ledger, its document and serial the run's.
BJStageTwo TakeSchemeReply(Database& db, SettlementRun& run) {
  insurance::YBExchangeValues& r = insurance::YB();
  const QString document = r.YBReplyDjlsh.trimmed();
  WriteYBLog(db, run, {kYBLogReply, insurance::kKindThirdFolder, run.Fee(), 0, document, QStringLiteral("N")});
  run.values.YBThirdDjlsh = document;
  // An empty or "0" serial in the reply must not replace the one the stay was registered under.
  if (!r.YBReplyZylsh.trimmed().isEmpty() && r.YBReplyZylsh.trimmed() != QLatin1String("0")) {
    run.BJZYH0 = r.YBReplyZylsh.trimmed();
  }
  // Set here as well because an unread reply is taken without passing the request step that sets
  // it.
  r.YBRequestThirdZylsh = run.BJZYH0;
  return BJStageTwo::Settled;
}

// None sends the caller on to a request, Taken means the reply set already holds the run's answer,
// and AnotherStay ends the run.
enum class UnreadScheme { None, Taken, AnotherStay };

// The scheme's client leaves its reply in the third folder until the next
// request is written there: a settlement no settlement booked and no kept
// reply holds is one whose desk stopped before keeping it.
UnreadScheme TakeUnreadSchemeReply(Database& db, SettlementRun& run, QString* why) {
  const QString operation = QStringLiteral("住院收费_住院收费");
  if (!insurance::IsYBReplyReady(operation, insurance::kKindThirdFolder)) return UnreadScheme::None;
  insurance::ReadYBReplyFile(operation, insurance::kKindThirdFolder);
  const insurance::YBExchangeValues& r = insurance::YB();
  const QString document = r.YBReplyDjlsh.trimmed();
  // Only a confirmed settlement with no error text and a real document number can be waiting to be
  // saved.
  if (r.YBReplySuccess.trimmed().toUpper() != QLatin1String("TRUE") || !r.YBReplyError.trimmed().isEmpty() ||
      Unknown(document))
    return UnreadScheme::None;
  const Binds known{{":lvDocument", document}};
  // Both tables are asked: a booked settlement has the document in BJLSH0, a pending reply has it
  // in BJDJH0, and either one means it is not lost.
  const bool kept = db.scalar("select count(*) from ZY_JZB000 where BJLSH0 = :lvDocument", known).toInt() > 0 ||
                    db.scalar("select count(*) from BM_YBJS00 where BJDJH0 = :lvDocument", known).toInt() > 0;
  const QString owner = r.YBReplyZylsh.trimmed();
  QString inpatientNo;
  if (!kept && owner != run.BJZYH0.trimmed())
    inpatientNo = db.scalar("select ZYH000 from ZY_BRXXB0 where BJZYH0 = :lvOwner", {{":lvOwner", owner}})
                      .toString()
                      .trimmed();
  // Ends a transaction that only these reads opened, before any reversal is sent; one that holds
  // writes is left to its owner.
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  if (kept) return UnreadScheme::None;
  if (owner != run.BJZYH0.trimmed()) {
    if (why)
      *why = QStringLiteral("保健接口中住院号%1的保健结算(单据号%2)尚未保存,请先对该病人重新结算!")
                 .arg(inpatientNo.isEmpty() ? owner : inpatientNo, document);
    return UnreadScheme::AnotherStay;
  }
  // The equal total is the test for the same charges. A reply of 1500.00 answers a run of 1500.00,
  // while a run of 1520.00 goes on to the reversal.
  if (r.YBReplyMxzje == run.totals.total) return UnreadScheme::Taken;
  ReverseHealthCareSettlement(db, run, document);
  return UnreadScheme::None;
}

}  // namespace

// Each step that fails returns its own code at once; Settled comes only from TakeSchemeReply,
// which both the unread and the newly requested reply pass through.
BJStageTwo SettleWithHealthCareScheme(Database& db, SettlementRun& run, QString* why) {
  insurance::YBExchangeValues& r = insurance::YB();
  if (!Unknown(run.BJZYH0)) {
    const UnreadScheme unread = TakeUnreadSchemeReply(db, run, why);
    if (unread == UnreadScheme::AnotherStay) return BJStageTwo::AnotherStaysReply;
    if (unread == UnreadScheme::Taken) return TakeSchemeReply(db, run);
  }
  if (Unknown(run.BJZYH0)) {
    // No work of ours may be open while the scheme answers.
    if (db.inTransaction() && !db.holdsWrites()) db.commit();
    QString serial;
    // A registration that reports success but brings no usable serial is a failure too, since the
    // request below is sent under that serial.
    if (!RegisterStayYBAdmission(insurance::kKindThirdFolder, run.admission, run.identityNo, &serial) ||
        Unknown(serial))
      return BJStageTwo::RegistrationFailed;
    run.BJZYH0 = serial;
    KeepStaySerial(db, run.ZYID00, serial);
  }
  r.YBRequestThirdZylsh = run.BJZYH0;
  const bool written = WriteBJSettleRequest(db, run, QStringLiteral("0"), kSettleHealthCare);
  // The request's batch is scratch: no lock of it is held while the scheme answers.
  if (db.inTransaction()) db.commit();
  // Tested only after the commit, so a request that could not be written does not leave its
  // transaction open.
  if (!written) return BJStageTwo::RequestNotWritten;
  insurance::YBWaitOptions options;
  options.kind = insurance::kKindThirdFolder;
  // Nothing is read or logged unless the wait ends in Ok. A reply that arrives later can still be
  // found by TakeUnreadSchemeReply when the stay is next settled.
  if (insurance::WaitForYBReply(QStringLiteral("Timer_ZYSF"), options) != insurance::YBWaitResult::Ok)
    return BJStageTwo::WaitFailed;
  return TakeSchemeReply(db, run);
}

QString BJStageTwoFailureText(BJStageTwo why) {
  switch (why) {
    case BJStageTwo::RegistrationFailed:
      return QStringLiteral("保健入院登记失败,本次结算未保存!");
    case BJStageTwo::RequestNotWritten:
      return QStringLiteral("保健接口文件生成失败,本次结算未保存!");
    case BJStageTwo::WaitFailed:
      return QStringLiteral("保健结算未完成,本次结算未保存!");
    // Short because the stay and document are already named in the `why` text of
    // SettleWithHealthCareScheme.
    case BJStageTwo::AnotherStaysReply:
      return QStringLiteral("本次结算未保存!");
    case BJStageTwo::Settled:
      break;
  }
  return {};
}

// No document gives an empty text, so the result can be appended as it is; the other texts bring
// their own leading line break. Only a return of 1 counts as confirmed and is logged.
QString ReverseHealthCareSettlement(Database& db, SettlementRun& run, const QString& document) {
  if (Unknown(document)) return {};
  if (ReverseYBCharge(run, insurance::kKindThirdFolder, document) != 1)
    return QStringLiteral("\n保健结算未能冲销,请登陆保健接口程序进行退费操作！");
  WriteYBLog(db, run, {kYBLogReversed, insurance::kKindThirdFolder, run.Fee(), 0, document, QStringLiteral("Y")});
  return QStringLiteral("\n保健结算已冲销。");
}

}  // namespace his::settlement

namespace his::settlement {

// Storing the document here is what makes TakeUnreadSchemeReply count that settlement as kept. The
// mark "0" can't match there, as "0" is rejected as a document number.
void MarkKeptHealthCareStage(Database& db, qint64 kept, const QString& stage) {
  db.exec("update BM_YBJS00 set BJDJH0 = :lvBJDJH0 where ID0000 = :lvID0000", {{":lvBJDJH0", stage}, {":lvID0000", kept}});
}

void TakeKeptStageOne(Database& db, qint64 kept, insurance::YBExchangeValues& r) {
  QSqlQuery q = db.select("select TCJJZF, GRZHZF, SBGRZH, SBTCJJ, JJZFE0, GWYBZ0, SYBXZF, SBZFE0, BJZFE0, BCBXF0, "
                          "YBDJH0, MXZJE0 from BM_YBJS00 where ID0000 = :lvID0000",
                          {{":lvID0000", kept}});
  // Without such a row the reply set stays as it was.
  if (!q.next()) return;
  const auto m = [&q](int i) { return Money::fromVariant(q.value(i)); };
  r.YBReplyJjzfe = m(0);
  r.YBReplyZhzfe = m(1);
  r.YBReplyDbzhzf = m(2);
  r.YBReplyDbjjzf = m(3);
  // Position in the select list decides, not the name: JJZFE0 at 4 goes here, while YBReplyJjzfe
  // takes TCJJZF at 0.
  r.YBReplyBjjjzf = m(4);
  r.YBReplyGwybz = m(5);
  r.YBReplySybxzf = m(6);
  r.YBReplySbzfe = m(7);
  r.YBReplyBjzfe = m(8);
  r.YBReplyBcbxf = m(9);
  r.YBReplyDjlsh = q.value(10).toString().trimmed();
  r.YBReplyMxzje = m(11);
  // Not kept: the second personal payment counts as none.
  r.YBReplyDbgrzf = Money();
  // The result set is closed before the commit that ends the read.
  q.finish();
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
}

}  // namespace his::settlement
