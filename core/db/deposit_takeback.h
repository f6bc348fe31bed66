#pragma once
// The deposits a settlement takes back and the money that comes of them.
// The booking procedure and the desk that asks the cashier how the money
// goes out before the booking use the same two rules, so that what was asked
// is what gets booked.
#include <QString>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his {

// A run's deposit list as the settling desks pass it: document numbers
// separated by commas, 0 standing for none ("71001,71002,0").
struct DepositList {
  std::vector<qint64> documents;  // ascending, without 0 and repeats
  QString refused;                // the first part that is no document number
  bool ok() const { return refused.isEmpty(); }
  // " and <column> in (:lvJFDJH1, ...)" with its binds added; with nothing
  // listed a condition no row meets. `column` is the program's own text.
  QString condition(const QString& column, Binds& binds) const;
};
DepositList ParseDepositList(const QString& text);

// How deposits taken back meet the patient's part: transfer money pays
// first (a cheque is never paid out in cash), the cash deposits the rest.
// Above 0 goes back to the patient, below 0 is still owed (in cash).
struct MoneyDueBack {
  Money cash, transfer;
  Money total() const { return cash + transfer; }
};
MoneyDueBack SplitDueBack(const Money& cashTaken, const Money& transferTaken, const Money& patientPart);

}  // namespace his
