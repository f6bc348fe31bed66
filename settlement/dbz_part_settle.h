#pragma once
// A single-disease stay's discharge settlement split in two: the schema
// splits the unsettled charges into the disease's document and the rest
// (SplitDBZCharges, its documents committed on their own before the cashier
// chooses), each part is settled with the insurer before anything is booked
// (AskDBZParts: its request, its wait, its cash share and amounts dialog),
// and both parts are recorded inside the settlement's one transaction
// (RecordDBZParts, then the settlement booked with their joined amounts and
// the parts linked to it). Should the settlement stop after the insurer
// settled a part, every part it settled is taken back (ReverseDBZParts).
#include <QList>
#include <QString>
#include <functional>

#include "core/db/database.h"
#include "core/db/money.h"
#include "insurance/yb_exchange.h"
#include "settlement/settle_run.h"

namespace his::settlement {

// The split of the run's charges asked of the schema and the cashier's
// choice ("2" apart, "1" together, "0" stop), into run.split. Only a
// discharge (CZBZ "1") is split; any other run answers "1" unasked. A
// procedure message is shown and answered "1" (settled together). The
// split's documents are committed before the dialog.
QString SplitDBZCharges(Database& db, SettlementRun& run, SettlePrompts& prompts, const QString& code,
                        qint64 settlementNo);

// The kept answers of the parts until their booking (BM_YBJS00.CZLBMC, kept_reply.h).
inline const QString kDBZPartKeptCategory = QStringLiteral("住院结算_单病种分割_住院收费");

// One part as the insurer answered it.
struct DBZPartAnswer {
  QString part;        // "0" the disease's, "1" the rest
  qint64 document = 0;
  QString code;        // the single-disease code it goes with ("" for the rest)
  Money amount;        // the part's charges
  bool sent = false;   // exchanged with the insurer (else paid in cash)
  Money cash;          // the patient's part of it
  QString ybdjh = QStringLiteral("0");  // the insurer's document
  insurance::YBExchangeValues reply;    // the reply as settled on
  qint64 settlement = 0, paper = 0;     // once recorded
  qint64 kept = 0;                      // its answer kept pending (BM_YBJS00.ID0000; 0 none)
};
using DBZPartAnswers = QList<DBZPartAnswer>;

// Both parts settled with the insurer, before any write of the settlement;
// `a` the run's amounts as the two parts add up. False: stopped (told
// already); the parts the insurer settled are taken back, and said so.
bool AskDBZParts(Database& db, SettlementRun& run, SettlePrompts& prompts, DBZPartAnswers& parts,
                 SettlementAmounts& a);

// Inside the settlement's transaction: both parts recorded, their replies
// joined into the run's reply (`a` and the reply amounts of `reply` as
// their stored sums). False with the caption, message and detail to show.
struct DBZRecordFailure {
  QString caption, message, detail;
};
bool RecordDBZParts(Database& db, SettlementRun& run, DBZPartAnswers& parts, SettlementAmounts& a,
                    insurance::YBExchangeValues& reply, DBZRecordFailure& fail);
// The recorded parts under the settlement they split.
void LinkDBZParts(Database& db, const SettlementRun& run, const DBZPartAnswers& parts, qint64 settlement);

// Every part the insurer settled taken back; the text tells the cashier
// which the insurer confirmed (empty when none was settled).
QString ReverseDBZParts(Database& db, SettlementRun& run, const DBZPartAnswers& parts);

// Each part's confirmed answer is kept at once, pending until the booking
// uses it, so that a desk stopped before its booking leaves what the
// insurer settled known here. The patient's parts a stopped desk left
// pending are taken back before a new split asks the insurer anything;
// false when the insurer did not confirm one (the cashier is told, the run
// stops and the part stays pending for the next).
bool ReverseStoppedDBZParts(Database& db, SettlementRun& run, SettlePrompts& prompts);

// The two invoices of a split settlement, each after its prompt; `prompt`
// shows the text, `failed` what went wrong.
void PrintTwoDBZInvoices(Database& db, qint64 stay, qint64 diseaseSettlement, qint64 otherSettlement,
                         const std::function<void(const QString&)>& prompt,
                         const std::function<void(const QString&, const QString&)>& failed);

}  // namespace his::settlement
