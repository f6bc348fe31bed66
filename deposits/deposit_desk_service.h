#pragma once
// The deposit desk's rules: finding a stay in hospital by card, inpatient
// number, bed or ward, reading the patient and the figures the desk shows,
// checking a typed amount and posting one collection or refund through
// SP_ZY_BRZHXX as one transaction. No widgets, no session globals: the form
// passes the operator, the desk's ward and the hospital's switches.
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::deposits {

// ---- finding the stay ------------------------------------------------------

struct StaySearch {
  QString cardNo;      // patient card number; blank: not a criterion
  QString stayNo;      // inpatient number as typed
  QString bedNo;       // bed number as typed (the ward's prefix goes before it)
  QString bedPrefix;   // the chosen ward's bed prefix (CHQZ00), may be blank
  int ward = -1;       // the chosen ward's number; -1 every ward
};

struct FoundStay {
  qint64 patientId = 0;
  qint64 stayId = 0;
  QString stayNo, bed, wardName, admissionDate;
};

// The wards of the list after "所有病区": name and number.
QList<QPair<QString, int>> ListWards(Database& db);
// The ward's bed-number prefix; nullopt when the ward has no row.
std::optional<QString> WardBedPrefix(Database& db, int ward);
// The inpatient number padded with blanks to 12, the bed text (prefix + bed)
// to 10, as the stay table stores them.
QString PaddedStayNo(const QString& typed);
QString PaddedBed(const QString& prefix, const QString& bed);

// The first stay still in hospital matching every criterion given.
FoundStay FindStay(Database& db, const StaySearch& search);

// ---- the patient -------------------------------------------------------------

struct PatientView {
  QString name, sex, birthDate, feeName, insuranceName, recordNo, certType, certNo;
  QString feeCategory;   // FBBH00
  QString cardNo;        // the patient's valid card ("" or "0": none)
  QString cardPassword;  // its decoded password
  bool holdsCard() const { return !cardNo.isEmpty() && cardNo != "0"; }
};
// The patient of a stay in hospital (registered, in the ward, discharge
// registered or audited), of the desk's ward when it has one (deskWard not 0).
std::optional<PatientView> LoadPatientRow(Database& db, qint64 patientId, int deskWard);

// "医保预结后余额": the open deposits paid in cash, by transfer or card plus
// the insurer's advance minus its pre-settled amount, for the patients the
// list parameter selects ("N": everybody, else insured stays of the listed
// insurance sub-categories); nullopt for a patient it does not select.
std::optional<Money> InsuranceBalance(Database& db, qint64 patientId, const QString& subCategoryList,
                                      const Money& insurerPaid, const Money& insurerSettled);

// The account summary line of a stay (SF_ZY_BRZHFYXX).
QString AccountSummaryLine(Database& db, qint64 stayId);

// True when the patient has a stay without a discharge date.
bool IsInHospital(Database& db, qint64 patientId);

// ---- the amount --------------------------------------------------------------

// A typed amount: a plain decimal number with at most two decimals, no more
// than the largest single amount (Money::fitsEntry); nullopt otherwise.
std::optional<Money> ParseDepositAmount(const QString& text);
// Why ParseDepositAmount refused the text, as the cashier is told: no
// number at all, or a number beyond the largest single amount (named).
QString DepositAmountRefusal(const QString& text);

// ---- bank-card references --------------------------------------------------

struct ReferenceCheck {
  QString message;  // empty: the reference may be booked
  int rows = 0;     // ledger rows found
};
ReferenceCheck CheckPOSReference(Database& db, qint64 patientId, const QString& reference, bool refunding);

// ---- the posting -------------------------------------------------------------

struct DepositPosting {
  qint64 patientId = 0;
  int operatorId = 0;
  QString operatorName;
  QString category;  // account category name
  QString method;    // payment-method name
  Money amount;      // signed: negative for a refund
  Money alarm, stop, arrears;
  QString number, bank, unit;
  QString serial;     // the receipt serial shown
  QString operation;  // "0" collect, "1" refund, "3" refund after a terminal refund
  // The hospital books bank-card payments against the terminal's ledger
  // (ZY_SFQYPOSJK "Y"): a bank-card posting then books only a reference
  // (`number`) the ledger holds and has not booked or voided. The cashier's
  // yes to a reference the ledger does not know at all is
  // unlistedReferenceConfirmed.
  bool terminalLedger = false;
  bool unlistedReferenceConfirmed = false;
};

struct PostingResult {
  bool ok = false;
  QString message, detail;  // the procedure's AS_YHMSG0 / AS_SYSMSG on failure
  qint64 paperId = 0;       // AD_PJH000
};

// Posts and commits, or leaves nothing (a refusal of the procedure rolls the
// transaction back; a database error does too and reaches the caller as DbError).
PostingResult PostDeposit(Database& db, const DepositPosting& posting);
// The same posting as one step of the caller's open transaction (the first
// deposit of an admission): it neither commits nor rolls back; a refusal
// leaves none of the procedure's writes and the caller's earlier work as it was.
PostingResult PostDepositInOpenWork(Database& db, const DepositPosting& posting);

// The printed serial of a receipt paper, and the payment row printed on it.
QString PaperSerial(Database& db, qint64 paperId);
qint64 PaymentOfPaper(Database& db, qint64 paperId);

}  // namespace his::deposits
