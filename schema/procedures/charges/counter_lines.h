#pragma once
// The steps of the correction of unsettled charges: who corrects and why, a charge document locked in the stay-money
// order, the counter-lines of a reversal (a negative quantity and amount,
// the self-paid and account shares of the lines they reverse), the reversed
// lines marked, and a document summed again with the account's pre-deducted
// balance following its self-paid total. Inside the caller's transaction.
#include <QSqlQuery>
#include <QString>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/db/stored_proc.h"

namespace his::schema::procedures {

// Who corrects, and why: every procedure of the correction takes them.
struct Correction {
  qint64 operatorId = 0, operatorDept = 0;
  QString operatorName, approver, reason;
};
Correction correctionOf(ProcCall& c);

// A charge document and its account, locked in the stay-money order.
struct LockedDocument {
  bool found = false;
  bool settled = false;
  qint64 stay = 0, patient = 0;
  int category = 0;
};
// Reads which stay and account the document belongs to, locks the stay, the
// account and the document, and reads the document again under the locks.
LockedDocument lockDocument(Database& db, qint64 document);

// The document's totals summed from its lines again; the account's
// pre-deducted balance follows the change of the self-paid total.
void resumDocument(Database& db, qint64 document, const LockedDocument& d);

// One counter-line of a reversal.
struct CounterLine {
  qint64 item = 0;
  QString name, strength, unit, drug = QStringLiteral("N");
  Money price, quantity, amount;
  qint64 reversing = 0;  // CXDJH0
};

// A reversal's amount is negative whatever sign its department wrote.
Money negative(const Money& m);

// The counter-lines of a reversal's lines as a select gives them (item,
// name, strength, unit, price, quantity and, where the department priced
// the line itself, its amount in a seventh column).
std::vector<CounterLine> readCounterLines(QSqlQuery& q, qint64 reversing, const QString& drug);

// An amount shared as `whole` is between its self-paid and billed parts
// (the rest the other payers'), each to the cent; wholly self-paid when
// `whole` is 0.
struct SharedAmount {
  Money selfPaid, billed, other;
};
SharedAmount ShareLike(const Money& amount, const Money& whole, const Money& selfPaid, const Money& billed);

// Charges one counter-line onto `into`, its self-paid and account shares
// those of the lines of `reversed` (the document of the reversed item) that
// `match` selects and that are still uncorrected; wholly self-paid where
// none is left.
void chargeCounterLine(Database& db, qint64 reversed, qint64 into, const LockedDocument& d, const CounterLine& l,
                       const QString& match, const Binds& matchBinds, const Correction& who);
// The reversed lines, once every counter-line of the reversal is charged.
void markReversed(Database& db, qint64 document, const QString& match, const Binds& matchBinds, const Correction& who);
// The counter-lines charged onto `into`, then the reversed lines of their items marked.
void chargeByItem(Database& db, qint64 reversed, qint64 into, const LockedDocument& d,
                  const std::vector<CounterLine>& lines, const Correction& who);
// A desk line reversed in full: its negated copy charged onto `into`
// (CXBZ00 '-', CXDJH0 the line), the line itself marked.
void reverseLineInFull(Database& db, qint64 line, qint64 into, const Correction& who);
// The document the ward's return batch gives back drugs of (0 when they
// were never charged).
qint64 returnedDocument(Database& db, qint64 batch);
// The open return rows of the batch charged as counter-lines onto `into`,
// their shares those of the returned drugs' lines on `document`, marked
// charged on `into` (QLZT00 '1'); a row confirmed before the drug was
// handed out counts only while it is not dispensed when `undispensedOnly`.
// The number of rows charged.
int chargeReturnBatch(Database& db, qint64 batch, qint64 document, qint64 into, const LockedDocument& d,
                      const Correction& who, bool undispensedOnly);

}  // namespace his::schema::procedures
