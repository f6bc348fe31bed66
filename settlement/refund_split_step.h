#pragma once
// The money due back of a settlement: how it goes out (in cash, to the bank
// cards the deposits were paid with, by bank transfer), asked before the
// settlement's work begins and booked through SP_ZY_YKHTK0 in that work once
// the settlement is booked, or, for an interim settlement whose refunds
// follow the deposits' payment methods, booked back into the deposit account
// as a new cash deposit. After the settlement's
// commit: the card refunds go out through the terminal (a declined one is
// paid in cash and the books follow), then the refund slips and the deposit
// receipt print.
#include <QString>
#include <functional>

#include "core/db/database.h"
#include "core/db/money.h"
#include "deposits/deposit_receipt_seam.h"
#include "settlement/refund_split_service.h"

class QWidget;

namespace his::settlement {

struct DueBackRequest {
  QString mode;  // CZBZ: "0" interim, "1" discharge
  qint64 stay = 0, patient = 0, account = 0, settlement = 0;
  Money charges;         // edHJJE00
  Money cashRefund;      // edXJTK00: the whole amount due back
  Money transferRefund;  // edZZTK00
  qint64 cashDocument = 0, transferDocument = 0;  // the booking's AD_XJDJH0, AD_ZZDJH0
  QString deposits;  // asked before the booking (settlement 0): the deposits it takes back
  bool refundsFollowDeposits = false;             // JSTKAYJJFS
  QString dischargeSlips = QStringLiteral("Y");   // ZY_CYJSTKAYJJ: a discharge prints its refund slips
  int operatorId = 0;
  QString operatorName;
  QString today;  // YYYYMMDD, the server's
  RefundSplitParams params;
};

struct DueBackOutcome {
  bool ok = true;
  QString caption, message, detail;  // why it stopped, as shown
  bool enableConfirm = false;        // the confirm button comes back
  RefundChoice ways;
  Money card;                        // NonCashRefund: the card part
  qint64 cardDocument = 0;           // ad_YHKDJH
  qint64 bankTransferDocument = 0;   // ad_ZZDJH0
  qint64 depositPaperId = 0;         // AD_PJH000 of the refund booked as a deposit
  QString depositSerial;
};

// The choice of the ways (ChooseJSRefundWays), asked with no work open
// before the settlement is booked: settlement 0, the money due back as the
// booking will give it and the deposits it takes back (their card payments
// are the ones refunded). The card payments' scratch list is committed at
// once, so nothing waits on the cashier.
RefundChoice ChooseMoneyDueBack(QWidget* parent, Database& db, const DueBackRequest& request);
// Books the chosen ways inside the settlement's work (the request now with
// the booked settlement and its documents), asking nothing and without
// commit. On a refusal nothing is shown here: the caller rolls back and
// shows it.
DueBackOutcome BookMoneyDueBack(Database& db, const DueBackRequest& request, const RefundChoice& ways);

// What the slips print through; the deposit desk's receipt printer unless a
// test installs its own.
using SlipPrinter = std::function<void(const deposits::DepositReceipt&)>;

struct DueBackPatient {
  QString name, inpatientNo;  // edBRXM00, edZYH000 as shown
  QString desk;               // the till number (the workstation's address)
};

// After the settlement's commit: sends the chosen card refunds (one box
// before each, "pos刷卡交易失败" for a declined one), moves what was declined
// to cash and tells the cashier, then prints the refund slips and the
// deposit receipt. Never stops: the settlement stands.
CardRefundRun FinishMoneyDueBack(QWidget* parent, Database& db, const DueBackRequest& request, DueBackOutcome& outcome,
                                 const DueBackPatient& patient, const TerminalCall& terminal = {},
                                 const SlipPrinter& printer = {});

}  // namespace his::settlement
