#pragma once
// The settlement's trail of its insurance exchanges and the reversal of a
// charge the insurer booked when the hospital's side of the settlement
// cannot follow.
//
// The ledger (ZY_YBLSZ0 through SP_ZY_YBLSZ0) gets a row when a request is
// written (step 0), when its reply is confirmed (1), when the settlement is
// saved (2) and when a booked charge had to be reversed (4). A step-0 row
// starts a chain; the later rows of the exchange follow the chain's latest
// row, and the third folder's rows hang under the ordinary exchange's. The
// ledger is kept only for insured stays (fee category 3) while ZY_SFBCYBJKRZ
// is "Y", and never stops a settlement: its failures are swallowed.
#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_sequences_service.h"
#include "settlement/settle_session.h"

namespace his::settlement {

struct SettlementRun;

// Ledger steps.
inline constexpr int kYBLogRequest = 0;
inline constexpr int kYBLogReply = 1;
inline constexpr int kYBLogSettled = 2;
inline constexpr int kYBLogReversed = 4;

// The ids a settlement's ledger rows chain by; a new settlement kind panel
// starts with all of them 0.
struct YBLogChain {
  qint64 lastId = 0;      // the latest row written
  qint64 ordinaryId = 0;  // the latest row of an exchange outside the third folder
  qint64 thirdId = 0;     // the latest row of the third folder's exchange
};

// The stay a ledger row is written for.
struct YBLogStay {
  qint64 patient = 0, stay = 0;
  QString inpatientNo;      // ZYH000, trimmed on the way in
  QString insuranceStayNo;  // YBZYH0
  QString thirdStayNo;      // BJZYH0, sent for the third folder's rows
  int operatorId = 0;
  Money total;  // the settlement's shown total
};

// One row: the step, the exchange kind ("0".."3"), the stay's fee category,
// the settlement number (0 before there is one), the insurer's document ("0"
// when none) and the commit flag handed to the procedure.
struct YBLogEntry {
  int state = kYBLogRequest;
  QString kind = QStringLiteral("0");
  int fee = 0;
  qint64 settlementNo = 0;
  QString document = QStringLiteral("0");
  QString commit = QStringLiteral("N");
};

// `ledgerOn`: ZY_SFBCYBJKRZ is "Y". The insurer's amounts and remarks come
// from `reply`.
void WriteYBLog(Database& db, bool ledgerOn, YBLogChain& chain, const YBLogStay& stay,
                const insurance::YBExchangeValues& reply, const YBLogEntry& entry);

// One charge to take back at the insurer: its document, the exchange kind,
// the stay, its rural flag (SFXNH0) and the card number and insured id the
// settlement works with.
struct YBReversal {
  QString kind = QStringLiteral("0");
  QString document;
  qint64 stay = 0;
  QString ruralFlag;
  QString cardNo, insuredId;
  QString workInjuryNo;  // the work-injury registration (gsdjh0) of a work-injury stay
};

// Sends "住院收费_住院收费冲销" and waits for the insurer (the cycle's wait is
// the kind's). 1 when the reversal was confirmed: its serial (djlsh0) is then
// the kind's reversal serial of `session`; 0 when it could not be written or
// was not confirmed (the write and the wait have told the cashier why).
int ReverseYBCharge(insurance::YBExchangeValues& reply, SettleRunValues& session,
                    const insurance::YBCycle& cycle, const YBReversal& reversal);
// The same on the session: its folders, reply set, settlement values and the
// wait window of the reversal's kind.
int ReverseYBCharge(const YBReversal& reversal);

// A work-injury stay's charge taken back through the work-injury
// interface: "工伤住院费用申报_撤消" (card, registration, document) and its
// wait. 1 when the insurer confirmed it, else 0 (the write and the wait have
// told the cashier why).
int ReverseWorkInjuryCharge(insurance::YBExchangeValues& reply, const insurance::YBCycle& cycle,
                            const YBReversal& reversal);
int ReverseWorkInjuryCharge(const YBReversal& reversal);

// The kind's reversal serial of the settlement values ("1" maternity, "3"
// the third folder, any other kind the ordinary one).
QString& ReversalSerial(SettleRunValues& session, const QString& kind);

// The same for a settlement run: the row of the run's stay on the run's
// chain (the stay's shown total, the reply set's amounts unless `reply` is
// given, written while the run's ledgerOn), and the run's charge taken back
// with its stay, rural flag and working card pair, the serial into the run's
// values. ReverseRunCharge takes back the run's charge of the settlement
// type: a work-injury stay's through the work-injury interface (its card and
// registration), any other's as ReverseYBCharge of the type's kind; 1 when
// the insurer confirmed it.
void WriteYBLog(Database& db, SettlementRun& run, const YBLogEntry& entry);
void WriteYBLog(Database& db, SettlementRun& run, const YBLogEntry& entry, const insurance::YBExchangeValues& reply);
int ReverseYBCharge(SettlementRun& run, const QString& kind, const QString& document);
int ReverseRunCharge(SettlementRun& run, const QString& settleType, const QString& document);

}  // namespace his::settlement
