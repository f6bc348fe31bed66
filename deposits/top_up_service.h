#pragma once
// TFrmZYSF_YJJBJ0 "住院预交金补交登记": service half of the deposit a
// settlement asks for when the patient's deposits fall short. It finds the
// stay in hospital by its inpatient number, reads the patient and the deposit
// account, checks the typed amount against the least the settlement asked
// for, and posts the deposit into the settlement's open work (no commit, no
// rollback: the settlement ends the transaction).
// No widgets, no session globals. Every outside value is bound. Throws DbError.
#include <QString>
#include <QStringList>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/deposit_receipt_seam.h"

namespace his::deposits {

struct TopUpStay {
  qint64 patientId = 0, stayId = 0;
  QString name, sex, birthDate, feeName, certNo, certType, recordNo;
  // The inpatient deposit account (JFLBID 2); zeros without one.
  Money cash, transfer, alarm, stop, arrears, available;
};
// The stay in hospital (no discharge date, state 1, 2, 3 or 8) under the
// inpatient number (bound trimmed, as the stays hold it); nullopt when
// there is none.
std::optional<TopUpStay> LoadTopUpStay(Database& db, const QString& inpatientNo);

// Why a typed top-up may not be posted (empty: it may), in the order the
// desk checks them; the least is the text the "应补金额" field holds.
enum class TopUpRefusal { None, Blank, NotANumber, BelowLeast, Zero, Negative };
TopUpRefusal CheckTopUpAmount(const QString& typed, const QString& leastText);

struct TopUpPosted {
  PostingResult posting;
  qint64 document = 0;  // DJH000 of the payment row
  QString serial;       // the receipt serial the posting drew
};
// Posts the top-up as one step of the caller's open transaction: a refusal
// leaves none of its writes and the caller's earlier work as it was.
TopUpPosted PostTopUp(Database& db, const DepositPosting& posting);

// A top-up the cashier typed and the form checked, not yet posted: what a
// settlement books with its own work once the cashier has answered
// everything.
struct TopUpEntry {
  DepositPosting posting;
  QString patientName, recordNo, inpatientNo;
  Money cashBalance;  // the account's cash balance the form showed
};
struct TopUpEntryPosted {
  TopUpPosted posted;
  DepositReceipt receipt;  // to print after the commit
};
// Posts the entry in the caller's open work (PostTopUp).
TopUpEntryPosted PostTopUpEntry(Database& db, const TopUpEntry& entry);

}  // namespace his::deposits

namespace his::deposits {
// Every payment method (vw_bm_brzffs), by code: the top-up offers them all.
QStringList ListAllPayMethods(Database& db);
}  // namespace his::deposits
