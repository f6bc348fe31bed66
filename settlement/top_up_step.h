#pragma once
// The top-up of an insured settlement: when the patient's deposits and the
// insurer's share do not cover the charges, the cashier takes the missing
// money in the top-up form (deposits/top_up_form.h) before the settlement is
// booked. The deposit joins the settlement's open work and the deposits it
// takes back; its receipt prints after the settlement's commit
// (PrintTopUpReceipt). A cancelled top-up stops the run: the caller rolls
// back.
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"
#include "deposits/deposit_receipt_seam.h"
#include "deposits/top_up_service.h"
#include "settlement/settle_form_service.h"

class QWidget;

namespace his::settlement {

struct TopUpRequest {
  // ZY_CYJSSFTCYJJ "Y" and the patient's fee category 3: the top-up is asked
  // at all.
  bool on = false;
  qint64 patient = 0, account = 0;
  QString inpatientNo;      // edZYH000
  QString chargeTotalText;  // edHJJE00 as shown
  Money selfPay;            // the reply's ZFJE00
  Money bloodFeeRefundable; // XFBXRefundable
};

struct TopUpOutcome {
  bool goOn = true;      // false: cancelled, the caller rolls back and stops
  Money shortfall;       // TopUpShortfall; below 0 the patient owes its absolute value
  qint64 document = 0;   // TopUpDocNo: the deposit taken (0: none)
  qint64 paperId = 0;
  deposits::DepositReceipt receipt;
  bool toppedUp() const { return document > 0; }
  AccountBalances balances;  // the account read again after a top-up
};

// The blood-fee refundable + (charges − self-pay) + the account's balance
// after the unsettled charges (YKZYE0 of the patient's account of the type).
Money TopUpShortfall(Database& db, qint64 patient, qint64 account, const Money& chargeTotal, const Money& selfPay,
                     const Money& bloodFeeRefundable);

// Asks for the top-up when the shortfall is below 0 (the box, then the form)
// and posts it into the caller's open work as the form closes.
TopUpOutcome RunTopUp(QWidget* parent, Database& db, const TopUpRequest& request);

// The same question before the settlement's work begins: the form only
// collects the deposit; PostAskedTopUp books it with the settlement's own
// work, so no transaction waits on the cashier's typing.
struct TopUpAsked {
  bool goOn = true;  // false: cancelled
  Money shortfall;
  std::optional<deposits::TopUpEntry> entry;  // none: nothing to top up
};
TopUpAsked AskTopUp(QWidget* parent, Database& db, const TopUpRequest& request);
// Books the collected deposit (none: nothing to do). A refusal of the
// posting stops the run: goOn false with the procedure's messages.
struct TopUpBooked {
  TopUpOutcome outcome;
  QString message, detail;
};
TopUpBooked PostAskedTopUp(Database& db, const TopUpRequest& request, const TopUpAsked& asked);

// The deposit list the booking takes back, with the top-up's document.
QString WithTopUpDocument(const QString& receipts, const TopUpOutcome& outcome);

// Prints the top-up's receipt after the settlement's commit; a failed print
// is told to the cashier (the deposit stays booked). True when printed or
// nothing was to print.
bool PrintTopUpReceipt(const TopUpOutcome& outcome);

}  // namespace his::settlement
