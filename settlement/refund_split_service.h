#pragma once
// The refund split at a discharge settlement: service half of
// ChooseJSRefundWays, TFrmZYSF_YTYHK "应退还支付方式选择", TFrmZYSF_YTYHK_POS
// "银行卡退款选择" and TfrmMZSF_MMHD "密码核对".
//
// The dialogs only choose: how much of the money due back goes to the bank
// cards the deposits were paid with, how much by transfer and how much in
// cash, and (terminal mode) which card payments the terminal refunds. They
// commit nothing and send nothing to the terminal. The settlement books the
// split with the rest of its work, commits, and only then sends the card
// refunds (SendCardRefunds): a refund that left through the terminal can no
// longer be undone by a later local failure. A refund the terminal declines
// (or does not answer) is paid in cash instead, and the settlement's books
// are moved to match (FallDeclinedToCash); every answered transaction gets
// its ledger row at once.
// No widgets, no session globals. Every outside value is bound. Throws DbError.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/db/database.h"
#include "core/db/deposit_takeback.h"
#include "core/db/money.h"
#include "insurance/devices/bank_pos_record.h"

namespace his::settlement {

// The switches of the split, read when the program starts.
struct RefundSplitParams {
  QString cardRefund = QStringLiteral("N,1");  // ZY_CYJSYHKTC: "M..." terminal mode, chars 3..7 days back
  QString posInterface = QStringLiteral("N");  // ZY_SFQYPOSJK
  QString transferWay = QStringLiteral("N");   // ZY_CYJSXZTFZFFS (upper case)
  QString registration = QStringLiteral("0");  // ZY_YHKTKYXCSSZ
  // The terminal refunds the chosen card payments.
  bool terminalMode() const;
  // The transfer part is offered.
  bool transferPanel() const;
  // The card part may exceed what the cards paid.
  bool liftCardLimit() const;
};
RefundSplitParams LoadRefundSplitParams();

// Days back of the card-payment period: characters 3 to 7 of ZY_CYJSYHKTC as
// a number; 0 when negative or not a number.
int CardRefundDaysBack(const QString& cardRefundParam);

// Before the settlement is booked (settlement 0) its card payments are those
// among the deposits it is about to take back: `deposits` is the booking's
// deposit list ("71001,71002,0"); empty: every open one of the patient.

// SF_ZY_YHKTKJE: what the settlement's card payments can still take back.
Money CardRefundable(Database& db, qint64 stay, qint64 patient, qint64 settlement, const QString& deposits = {});

// Whether the split dialog opens for the amount due back.
bool RefundSplitOpens(const RefundSplitParams& p, const QString& mode, const Money& refund, const Money& cardRefundable);

// A card payment or any payment of the settlement, as the dialog lists them.
struct SettlementPayment {
  qint64 document = 0;
  QString date, time, way, reference;
  Money amount;
};
// The card payments of the settlement within the period (terminal mode: only
// those a done terminal sale paid), newest first in terminal mode.
std::vector<SettlementPayment> CardPaymentsOfSettlement(Database& db, qint64 patient, qint64 settlement,
                                                        const QString& from, const QString& to, bool terminalMode,
                                                        const QString& deposits = {});
// Every payment the settlement took back except the cash refund document.
std::vector<SettlementPayment> PaymentsOfSettlement(Database& db, qint64 patient, qint64 settlement,
                                                    qint64 cashRefundDocument, const QString& deposits = {});
struct StayName {
  QString inpatientNo, name;
};
StayName ReadStayName(Database& db, qint64 stay);

// The money due back of a settlement about to be booked, from the figures
// its booking takes: the listed deposits still open on the patient's
// account and the top-up collected for it (on the cash side when paid in
// cash, on the transfer side otherwise), against the patient's part.
MoneyDueBack DueBackBeforeBooking(Database& db, qint64 patient, qint64 account, const QString& deposits,
                                  const Money& topUp, const QString& topUpMethod, const Money& patientPart);

// Why a split may not be confirmed (empty: it may), the texts as shown.
QString CheckRefundSplit(const RefundSplitParams& p, const Money& total, const Money& cardTotal, const Money& card,
                         const Money& cash, const Money& transfer);

// An employee number in a comma-separated list of them.
bool AuditorListed(const QString& allowed, int employee);

// TfrmMZSF_MMHD: the auditor behind a badge. The password is checked by
// VerifyUser against the stored digest; it is never decoded.
struct AuditorCheck {
  int employee = 0;  // the verified employee number
  QString refusal;   // the dialog's text when not verified
  enum Focus { None, Badge, Password } focus = None;
};
AuditorCheck CheckAuditor(Database& db, const QString& systemCode, const QString& badge, const QString& password,
                          const QString& allowed);

// --- the terminal refunds' batch (BM_GHKSTJ) ---

struct RefundBatchRow {
  int row = 0;          // DYID00
  qint64 document = 0;  // the card payment
  QString date, tradeDate, mis, reference, bank, card, ledgerRef;
  Money amount, paid, refunded;
  bool chosen = false;
};
// SP_ZY_CYJS00_POSYHK: the batch of refundable card payments with the card
// amount spread over them; 0 when there is none.
qint64 FillRefundBatch(Database& db, qint64 stay, qint64 settlement, const QString& from, const QString& to,
                       const Money& cardAmount, const QString& deposits = {});
// The batch's rows, the last first.
std::vector<RefundBatchRow> RefundBatchRows(Database& db, qint64 batch, bool chosenOnly = false);
// Keeps the chosen flag only on the given rows (none: every row unchosen).
void ChooseRefundRows(Database& db, qint64 batch, const QList<int>& rows);
// What the chosen rows will return.
Money ChosenRefundTotal(Database& db, qint64 batch);
// SF_ZY_YHTKZE for a batch: what the terminal has refunded on its rows.
Money RefundedOnBatch(Database& db, qint64 stay, qint64 batch);

// --- what the split gives the settlement ---

struct RefundChoice {
  bool chosen = false;  // the dialog closed with OK
  Money card, transfer, cash;
  QString posSerial, cardBankName, ledgerNos, transferBank, transferSerial;
  qint64 batch = 0;  // terminal mode: the chosen card payments to refund after the commit
  // What goes back by card and transfer together (ChooseJSRefundWays' answer).
  Money nonCash() const { return card + transfer; }
};

// --- after the settlement's commit ---

// Who the terminal refunds are for.
struct CardRefundOwner {
  qint64 patient = 0, stay = 0, settlement = 0;
  QString inpatientNo, name;
  int operatorId = 0;
  QString operatorName, desk;  // desk: the till number (the workstation's address)
  qint64 cardDocument = 0;     // ad_YHKDJH of the booking
  qint64 cashDocument = 0;     // the booking's cash refund document
};

struct CardRefundAnswer {
  int row = 0;
  Money amount;
  bool approved = false;
  QString code, error;  // the response code and the terminal's error text
  qint64 ledgerNo = 0;  // the ledger row written (0: none)
  QString ledgerError;  // why the ledger row could not be written
};

struct CardRefundRun {
  std::vector<CardRefundAnswer> answers;
  Money refunded, declined;
  QString ledgerNos;  // the ledger numbers written, comma-separated
};

// The terminal transaction of one chosen row; a fresh, zero-filled record
// each time. Returns the record after the call (tests pass their terminal).
using TerminalCall = std::function<void(insurance::POSRecord&)>;

// Sends the refunds of the batch's chosen rows, the last row first, one
// transaction each, on a committed database. Every approved refund is written
// to the ledger (SP_ZY_POSLSZ) and its row marked refunded, each committed
// at once; a declined or silent one writes nothing and is counted as
// declined. `announce` is told before each transaction.
CardRefundRun SendCardRefunds(Database& db, const CardRefundOwner& owner, qint64 batch, const TerminalCall& call,
                              const std::function<void(const RefundBatchRow&, int n)>& announce = {});

// Moves what the terminal did not refund from the settlement's card refund
// to its cash refund, and commits: the cashier pays it in cash.
void FallDeclinedToCash(Database& db, const CardRefundOwner& owner, const Money& declined);

}  // namespace his::settlement
