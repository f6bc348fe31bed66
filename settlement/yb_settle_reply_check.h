#pragma once
// The insurer's settlement reply checked before anything is booked: the
// payers' parts and the patient's part it names must hold together against
// the total the desk sent, or the settlement would book the insurer's errors
// (a negative fund raising the patient's part, a fund above the bill). The
// patient's part the booking takes is the total less the payers' parts.
#include <QString>
#include <QStringList>

#include "core/db/money.h"
#include "insurance/yb_exchange.h"

namespace his::settlement {

// One amount of the reply by the key it came under.
struct ReplyPart {
  QString key;
  Money amount;
  bool given = true;  // the reply carried the key
};

struct SettlementReplyParts {
  QList<ReplyPart> payers;    // the fund and the other payers' parts
  QList<ReplyPart> personal;  // what the reply says the patient pays
};

// The parts of a live settlement reply, as the patient's cash share counts
// them; a work-injury settlement's fund is GSJJZF.
SettlementReplyParts PartsOfSettlementReply(const insurance::YBExchangeValues& r, bool workInjury);

// Why the reply's amounts cannot be booked against `sent`, the total of the
// request, naming the keys: none of the amounts given at all (the booking
// would read a fund of 0 and the patient paying everything), a negative part, payers' parts above the total,
// or a patient's part the reply names that is not the total less the
// payers' parts. Empty when they hold together.
QString SettlementReplyFault(const SettlementReplyParts& parts, const Money& sent);

}  // namespace his::settlement
