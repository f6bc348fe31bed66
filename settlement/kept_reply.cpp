/*
 * Tracks a kept insurer reply through its states and finishes reversals that were interrupted.
 * MarkKeptReply and DropKeptReply each work in a transaction of their own and turn database errors
 * into a false result or no change. SettleAskedReversals goes through a patient's replies in the
 * asked state, looks for a confirmation and either drops the reply or makes it pending again.
 */
#include "settlement/kept_reply.h"

#include <QSqlQuery>
#include <utility>

#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "insurance/yb_exchange.h"
#include "settlement/settle_run.h"
#include "settlement/yb_ledger.h"

namespace his::settlement {

// The operation depends on whether the run has a GSDJH0. The reply must report success and name
// this same document, since the folder may hold the answer to another request; document is
// compared as given, so callers pass it trimmed.
bool LeftAnswerConfirms(const SettlementRun& run, const QString& document) {
  const QString operation = run.GSDJH0.trimmed().isEmpty() ? QStringLiteral("住院收费_住院收费冲销")
                                                         : QStringLiteral("工伤住院费用申报_撤消");
  if (!insurance::IsYBReplyReady(operation, QString())) return false;
  insurance::ReadYBReplyFile(operation, QString());
  const insurance::YBExchangeValues& r = insurance::YB();
  return r.YBReplySuccess.trimmed().toUpper() == QLatin1String("TRUE") && r.YBReplyCxdjh.trimmed() == document;
}

bool MarkKeptReply(Database& db, qint64 kept, const QString& from, const QString& to) {
  if (kept == 0) return true;
  try {
    TransactionGuard tx(db);
    // The old state in the condition keeps a reply that has meanwhile moved elsewhere from being
    // overwritten; the count then reads back the state reached.
    db.exec("update BM_YBJS00 set JSZT00 = :lvTo where ID0000 = :lvID0000 and JSZT00 = :lvFrom",
            {{":lvTo", to}, {":lvID0000", kept}, {":lvFrom", from}});
    const bool moved = db.scalar("select count(*) from BM_YBJS00 where ID0000 = :lvID0000 and JSZT00 = :lvTo",
                                 {{":lvID0000", kept}, {":lvTo", to}})
                           .toInt() == 1;
    tx.commit();
    return moved;
  } catch (const DbError&) {
    return false;
  }
}

void DropKeptReply(Database& db, qint64 kept) {
  if (kept == 0) return;
  try {
    TransactionGuard tx(db);
    db.exec("delete from BM_YBJS00 where ID0000 = :lvID0000 and JSZT00 in (:lvPending, :lvAsked)",
            {{":lvID0000", kept}, {":lvPending", kKeptReplyPending}, {":lvAsked", kKeptReplyReversalAsked}});
    tx.commit();
  } catch (const DbError&) {
    // Still there: the insurer's reversal is in its ledger, and the cashier
    // has been told the settlement was taken back.
  }
}

bool SettleAskedReversals(Database& db, SettlementRun& run, SettlePrompts& prompts) {
  std::vector<std::pair<qint64, QString>> asked;
  QSqlQuery q = db.select("select ID0000, YBDJH0 from BM_YBJS00 where BRID00 = :lvBRID00 and MZZYBZ = '1' "
                          "and JSZT00 = :lvAsked order by ID0000",
                          {{":lvBRID00", run.BRID00}, {":lvAsked", kKeptReplyReversalAsked}});
  while (q.next()) asked.emplace_back(q.value(0).toLongLong(), q.value(1).toString().trimmed());
  q.finish();
  // Ends a transaction that has only read, so that the helpers below can open their own; one
  // holding writes is left to its owner.
  if (db.inTransaction() && !db.holdsWrites()) db.commit();
  for (const auto& [kept, document] : asked) {
    const YBLogEntry logged{kYBLogReversed, run.settleType, run.Fee(), 0, document, QStringLiteral("Y")};
    // The left answer is tried first, because a match spares a second request to the insurer.
    if (LeftAnswerConfirms(run, document) || ReverseRunCharge(run, run.settleType, document) == 1) {
      WriteYBLog(db, run, logged);
      DropKeptReply(db, kept);
      continue;
    }
    const bool takenBack = prompts.AskYesNo(
        QStringLiteral("医保结算(单据号%1)在上次结算中断时已向医保中心请求冲销,此次冲销未得到医保中心确认!\n"
                       "如果确认医保端已经冲销,请选择\"是\"继续;否则请选择\"否\",该医保结算将在重新结算时使用。")
            .arg(document),
        QStringLiteral("医保接口提示"));
    if (takenBack) {
      WriteYBLog(db, run, logged);
      DropKeptReply(db, kept);
      continue;
    }
    MarkKeptReply(db, kept, kKeptReplyReversalAsked, kKeptReplyPending);
    prompts.Box(QStringLiteral("提示"), QStringLiteral("该病人的医保结算(单据号%1)未冲销,请重新结算!").arg(document),
                BoxPlain);
    // Stops at the first reply left unconfirmed; later ones stay in the asked state for the next
    // run.
    return false;
  }
  return true;
}

}  // namespace his::settlement
