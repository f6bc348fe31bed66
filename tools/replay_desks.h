#pragma once
// One workstation of the replay: its cashier and paper stock, and each
// operation of the day run through the service its desk's window calls
// (the admission, the deposit desk, charge entry, the deposit corrections,
// the settlement's run, the daily bills' print, the hand-in registration). Nothing here books money
// itself.
#include <QString>
#include <map>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"
#include "tools/replay_plan.h"

namespace his::replay {

// The cashier of workstation `w`: an employee of the inpatient cashiers'
// office made for the replay, with books of his own.
struct Cashier {
  int id = 0;
  QString name, badge;
  QString key() const { return name + "_" + badge; }
};
Cashier WorkstationCashier(int w);

// The insured patient's numbers of the day's admission `stay`: his insured
// person's number and his insurance card's.
QString DayInsuredNo(quint32 seed, int stay);
QString DayInsuranceCard(quint32 seed, int stay);

// Where a day's daily bills of a ward are printed: prints/replay-<seed>/ in
// the program folder, one PDF per ward.
QString DayBillsPdf(quint32 seed, int ward);

// Makes the cashiers of `count` workstations (those missing), each with a
// cashier's rights and payment ways and his own books of deposit receipts,
// refund receipts, invoices and hand-in slips; committed.
void SetUpWorkstations(Database& db, int count);

// The replay's own ward "回放病区" with a bed for each of the day's
// admissions (at least 20, named after the day's inpatient numbers), so that
// the day's stays never share a ward or a bed with the demo's own; what is
// there already is kept. Committed.
void SetUpReplayWard(Database& db, const DayOptions& day);
QString DayBed(quint32 seed, int stay);

// What one operation did: its time, whether the desk took it or refused it
// (the refusal's text), how often a deadlock or lock wait had it started
// again, and the cash it moved across its cashier's desk (paid in > 0).
struct OpOutcome {
  double ms = 0;
  bool ok = true;
  QString refusal;
  int retries = 0, deadlocks = 0, lockWaits = 0;
  Money cash;
  qint64 document = 0;  // a deposit's payment document
};

class Workstation {
 public:
  // `documents`: the payment document of each of the day's deposits done so
  // far (by the day's index), for the corrections. `exchange`: the folder
  // of the workstation's insurance client (its yb/ and nh/ exchange
  // folders), which the session's exchange is pointed at.
  Workstation(Database& db, const DayOptions& options, int index, std::map<int, qint64> documents,
              const QString& exchange = {});
  OpOutcome Run(const Op& op);
  // The payment documents of the day's deposits, once their stage is over.
  void TakeDocuments(std::map<int, qint64> documents) { documents_ = std::move(documents); }

 private:
  struct Stay {
    qint64 stay = 0, patient = 0;
    QString inpatientNo, name;
    QString insuredStayNo = QStringLiteral("0");  // the insurer's (YBZYH0), "0" self-paying
    int fee = 1;
    bool insured() const { return !insuredStayNo.isEmpty() && insuredStayNo != QLatin1String("0"); }
  };
  Stay FindStay(int index);
  bool Missing(const Stay& s, OpOutcome& out);
  QString Serial(int kind);
  void Admit(const Op& op, OpOutcome& out);
  void Deposit(const Op& op, OpOutcome& out);
  void Charge(const Op& op, OpOutcome& out);
  void Correct(const Op& op, OpOutcome& out);
  void Settle(const Op& op, OpOutcome& out);
  void PrintBills(const Op& op, OpOutcome& out);
  void CancelSettlement(const Op& op, OpOutcome& out);
  void HandIn(OpOutcome& out);

  Database& db_;
  DayOptions options_;
  Cashier cashier_;
  std::map<int, qint64> documents_;
  struct Item {
    qint64 id;
    QString name, unit;
    Money price;
  };
  std::vector<Item> items_;
  // The demo's own self-paying stays in hospital, which the day charges too.
  std::vector<Stay> existing_;
  // The settlement this desk last made of each of the day's stays, and the
  // cash it took across the desk.
  struct Settled {
    qint64 settlement = 0;
    Money cash;
  };
  std::map<int, Settled> settled_;
  QString today_;
};

}  // namespace his::replay
