#pragma once
// TfrmZYSF_FYXX00_REG000 "住院病人费用登记": service half. The stay's
// insurance data and account balances, the amount rules of the item grid
// (RecalcRow, RecalcGrid), the checks before saving, and SaveCharges: one
// charge document with its lines, prescriptions and medical-tech documents
// and the account's pre-deducted balance, in one transaction.
// No widgets, no session globals: the form passes the stay, the operator and
// the grid's rows.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "core/db/database.h"
#include "core/db/money.h"
#include "insurance/yb_exchange.h"

namespace his::charges {

// One row of the item grid: the visible columns and the hidden ones.
struct ChargeRow {
  // visible
  QString docNo;       // prescription serial or medical-tech document number
  QString itemName;
  QString strength;
  QString unit;
  QString price;       // as typed or taken from the item
  QString quantity;
  QString amount;
  QString selfPaid;
  QString billed;
  QString other;
  QString deptName;
  QString doctorName;
  // hidden
  QString itemId;
  QString deptNo;
  QString doctorNo;
  QString ybItemCode;
  QString ybInvoiceName;
  QString ybCovered;        // "Y" covered by the insurer
  QString registered;       // "1" typed row, "0" document row
  QString kind;             // "0" prescription, "1" medical-tech document, "" typed
  QString invoiceCode;
  QString groupNo;
  QString priceEditable;    // "1" when the item has no fixed price
  QString medicalRelevant;  // "Y": goes into an insurance request
  QString selfRatio;
  QString reductionRatio;
  QString prescriptionLineId;
  // approved-charge entry: the self-paid amount the cashier approves ("自费")
  // and the line id of a document row (CFID00 or the document line's ID0000)
  QString approvedSelfPaid;
  QString documentLineId;
  // the restricted-use data of the row's item
  QString gjbm = QStringLiteral("-1"), lscl = QStringLiteral("-1"), jsxm = QStringLiteral("-1"),
          sfxmid = QStringLiteral("-1");

  bool hasItem() const { return !itemName.trimmed().isEmpty(); }
  bool isDocumentRow() const { return !docNo.trimmed().isEmpty(); }
};

// The most charge rows a document takes (the title row not counted).
inline constexpr int kMaxChargeRows = 200;

// Recalculates one row after a key in the grid.
void RecalcRow(ChargeRow& row);

// TfrmZYSF_FYXX01_REG000 "住院病人审批费用登记": one row after a key, from the
// self-paid amount the cashier approves: the cash part is that amount, the
// other part the amount times the reduction ratio, the account the rest;
// the self-pay ratio follows. False when the approved amount was not a
// number, below 0 or above the amount: it is reset to "0".
bool RecalcApprovedRow(ChargeRow& row);

struct GridTotals {
  Money total, selfPaid, billed, other;
};
enum class RecalcError { None, BadPrice, BadQuantity };
struct RecalcResult {
  RecalcError error = RecalcError::None;
  int row = -1;  // index of the row at fault
  GridTotals totals;
  QStringList prescriptions;  // serials, in grid order, at most 200 together with the documents
  QStringList documents;      // medical-tech document numbers
};
// Recalculates every row. wholeSelfPaid: an insured stay or fee category
// "90", whose rows are paid wholly by the patient. A price or quantity that
// is not a number is reset ("0", "1") and reported; the totals are then not
// computed.
RecalcResult RecalcGrid(std::vector<ChargeRow>& rows, bool wholeSelfPaid);
QString RecalcErrorText(RecalcError e);  // the operator's text
// The grid of approved-charge entry: charge entry's recalculation without
// the insured stays' whole self-payment, the approved amounts to the fen.
RecalcResult RecalcApprovedGrid(std::vector<ChargeRow>& rows);

// --- the stay ---------------------------------------------------------------

struct StayInsurance {
  QString cardNo, insuredId, insuranceCategory, patientCategory, feeCategory;
  bool categoryFound = false;  // the IC_YBBRLB row exists
  QString ruralFlag, centreName, centreCategory, amountKeys;
  QString unlistedPrefix = QStringLiteral("990000000000");
  int listRestriction = 1;
};
StayInsurance LoadStayInsurance(Database& db, qint64 patient);
// Approved-charge entry's reading: the insurance category alone finds the
// centre (no fee category), and a category without a centre is no refusal.
StayInsurance LoadApprovedStayInsurance(Database& db, qint64 patient);

struct AccountBalance {
  bool found = false;
  int categoryId = 0;
  Money preDeducted, balance, arrears, usable;
};
// The account of the category id (the balance fields of the form).
AccountBalance ReadAccountBalance(Database& db, int categoryId, qint64 patient);
// The account of a category picked by name; not found: category id 0.
AccountBalance ReadAccountByCategoryName(Database& db, const QString& categoryName, qint64 patient);
QStringList AccountCategoryNames(Database& db);
// The inpatient deposit account's category (JFLBID 2), the only one of approved charges.
QStringList DepositAccountCategoryNames(Database& db);
QStringList NewbornNames(Database& db, qint64 stay);

// --- checks before saving ------------------------------------------------------

struct BalanceCheckInput {
  int categoryId = 0;
  bool insured = false;
  QString sfjsdw;
  QString noCheckParam;  // ZYSF_TDXMTDKS_YXQF
  Money selfPaid;
  AccountBalance account;
  bool approved = false;  // approved-charge entry's checks
};
struct BalanceCheck {
  bool askInsuredShortfall = false;  // "病人账户金额不够,是否继续吗?"
  bool refuseShortfall = false;      // "病人账户金额不够,请稍候再试!"
  bool askPreDeducted = false;       // "病人账户的预扣余额不够,..."
  QString displayText;               // what the customer display shows (act "5")
};
BalanceCheck CheckBalance(const BalanceCheckInput& in);

enum class RowRefusal { None, Negative, NoDepartment, NoDoctor };
struct RowCheck {
  RowRefusal refusal = RowRefusal::None;
  int row = -1;  // index into the rows
};
RowCheck CheckRows(const std::vector<ChargeRow>& rows);
QString RowRefusalText(const RowCheck& check);  // the operator's text (row numbers from 1)

// --- saving -------------------------------------------------------------------

struct SaveRequest {
  qint64 stay = 0, patient = 0;
  QString inpatientNo, patientName, categoryName;
  int feeCategory = 0;
  int operatorId = 0;
  QString operatorName;
  int operatorDept = 0;
  QString newborn;  // empty: the mother or all
  std::vector<ChargeRow> rows;
  QStringList prescriptions, documents;
  // What a charge settled at once needs: the invoice serial the desk shows
  // (drawn in the save), the patient's insurance category, whether the stay
  // is insured.
  QString invoiceText = QStringLiteral("0");
  QString insuranceCategory;
  bool insured = false;
  // Approved-charge entry: always on the account, the prescriptions and
  // medical-tech documents charged with their lines' approved amounts.
  bool approved = false;
  // An insured charge settled at once: the request's values the desk asked
  // for before the save, the special-disease codes chosen, and the
  // exchange (none: the request is neither written nor awaited).
  std::function<std::optional<insurance::YBExchangeValues>(const insurance::YBRequestFile&, bool rural, bool wait)> exchange;
  std::function<void(std::vector<ChargeRow>& rows, qint64 settlement, insurance::YBRequestFile& file, Money& relevant)>
      buildRequest;
  QString specialDiseaseCodes;
};

enum class SaveStatus {
  Saved,
  BadDocumentNumber,   // a medical-tech document number that is not a number
  ProcedureFailed,     // a line procedure said no
  DocumentFailed,      // the document procedure said no
  SettlementFailed,    // a settlement procedure said no
  StayDischarged,      // meant for the account, but the stay was discharged meanwhile
  ExchangeCancelled,   // the insurance request was not written or its wait did not end with OK
};
struct SaveResult {
  SaveStatus status = SaveStatus::Saved;
  qint64 document = 0;
  GridTotals totals;
  QString message, detail;
  // A charge settled at once: its settlement, the payment, the invoice paper
  // and what the patient pays in cash (when he pays in cash at all).
  bool settled = false;
  bool cashPayment = false;
  qint64 settlement = 0, payment = 0, paper = 0, fundDocument = 0, accountDocument = 0;
  Money cashDue;
};

// Whether the stay's charge stays on its account: the stay is in hospital in
// the database and the patient holds an account of the category.
bool ChargeStaysOnAccount(Database& db, qint64 stay, qint64 patient, const QString& categoryName);

// Registers the document in one transaction and commits it. A charge that
// does not stay on the stay's account (ChargeStaysOnAccount) is settled in
// the same transaction: the settlement and its payment (in cash for a charge
// of no account, else from the account), the settlement's detail and the
// invoice paper with the serial of the request. Any failure leaves no line,
// document, settlement, paper or account change; the number taken is not
// used again. Throws DbError for a database failure (rolled back).
SaveResult SaveCharges(Database& db, const SaveRequest& request);

// The allowed arrears of the patient's account in use raised to 10000 (a
// larger one is kept), logged in XT_XTCZRZ under the operator; committed.
// False when the patient has no account of the category (nothing written).
bool AllowArrears(Database& db, qint64 patient, int categoryId, int operatorId);
inline const Money kAllowedArrears = Money::fromCents(1000000);

// The usable amount of the stay (the "公式" button).
Money UsableAmount(Database& db, qint64 stay, qint64 patient);

}  // namespace his::charges
