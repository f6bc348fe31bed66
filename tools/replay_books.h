#pragma once
// The day's books after a replay, checked from the rows the desks left:
// each stay settled at most once per owner (cancelled settlements aside, which
// hold no charges any more); every settlement equal to its
// documents, its lines and its invoice items, and its deposits taken back
// with the top-up less the patient's part equal to the money due back that
// its money documents pay out; no paper of the day's books used twice, none
// skipped; every account of the day's patients (and of the demo's patients
// the day charged, apart from where it stood before the day) equal to its
// open payments, its pre-deducted balance to the balance less the unsettled
// self-paid charges; each cashier's hand-in holding the cash that crossed his desk;
// every settlement an insurance client gave booked (with the fund's, the
// insured account's and the patient's parts the client answered, adding up
// to the settlement's total), kept pending or taken back, and none booked
// that no client gave or that one took back.
// Every break names the rows that show it.
#include <QString>
#include <QStringList>
#include <map>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::replay {

// How far an account of the demo's stood from the rules before the day (its
// balance less its open payments, its pre-deducted balance less the balance
// less its unsettled self-paid charges): the demo's seeds book some stays
// past the desks, and the day answers only for what it did.
struct AccountGap {
  Money open, preDeducted;
};
// The deposit accounts (JFLBID 2) that stand apart from the rules now, by
// patient.
std::map<qint64, AccountGap> AccountGaps(Database& db);
// Kept in the report folder for a later --check-only: a line per account.
void WriteAccountGaps(const QString& path, const std::map<qint64, AccountGap>& gaps);
std::map<qint64, AccountGap> ReadAccountGaps(const QString& path);

struct DayScope {
  quint32 seed = 1;
  int workstations = 1;
  // The cash that crossed each workstation's desk, as the replay counted it
  // from the operations (paid in > 0).
  std::map<int, Money> cash;
  // The hand-ins each workstation's cashier registered in the replay.
  std::map<int, QList<qint64>> handIns;
  // The logs of the workstations' insurance clients (the simulator's
  // "settled SERIAL jjzfe0=… zhzfe0=… grzfe0=…" and "reversed SERIAL" lines).
  QStringList insurerLogs;
  // The demo's accounts as they stood before the replay.
  std::map<qint64, AccountGap> before;
};

// Where the insurance client of workstation `w` of a pass ("alone", "day")
// logs what it did: in the report folder.
QString InsurerLog(const QString& reportDir, const QString& pass, int w);

struct BookBreak {
  QString check;  // which rule broke
  QStringList rows;  // the rows that show it
};

std::vector<BookBreak> CheckDayBooks(Database& db, const DayScope& scope);

// The breaks as the replay prints them: one block per break, its rows indented.
QString BreaksText(const std::vector<BookBreak>& breaks);

}  // namespace his::replay
