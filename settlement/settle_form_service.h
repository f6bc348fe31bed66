#pragma once
// The settlement window "住院病人中途结算": service half of loading a stay
// for settlement. The unsettled charges of one owner (all, the mother, one baby)
// up to the cut-off, their invoice-item summary and lines, the patient's,
// category's, account's and stay's columns the settlement reads, the owner
// groups of the mother-and-baby list, the work-injury application and the
// cashier's invoice number.
// No widgets, no session globals: the caller passes the stay, the operator
// and the server's date. Every outside value is bound; the inpatient number
// is bound trimmed, as the charge documents hold it. Throws DbError.
#include <QString>
#include <optional>
#include <vector>

#include "cashier/nontax_service.h"
#include "core/db/database.h"
#include "core/db/money.h"

namespace his::settlement {

// Owner values of the mother-and-baby list.
inline const QString kOwnerAll = QStringLiteral("-1");
inline const QString kOwnerMother = QStringLiteral("0");
inline const QString kOwnerBaby = QStringLiteral("1");
inline const QString kOwnerAllText = QStringLiteral("全部");
inline const QString kOwnerMotherText = QStringLiteral("母亲");

// Which unsettled charges a settlement looks at.
struct ChargeScope {
  qint64 patient = 0, account = 0, stay = 0;
  QString inpatientNo;  // trimmed
  QString cutoff;       // YYYYMMDD; empty: no limit by the operation date
  QString ownerValue = kOwnerAll;
  QString ownerText = kOwnerAllText;
};

struct SettleTotals {
  Money total, cash, billed, other;  // HJJE00, ZFJE00, JZJE00, GFJE00
  qint64 first = 0, last = 0;        // the first and last document (0 without any)
};
// The documents of the stay's inpatient number only.
SettleTotals SumUnsettledCharges(Database& db, const ChargeScope& scope);

struct ItemTotal {
  qint64 itemId = 0;  // FPXMID; 0 is the total row
  QString name;
  Money amount;
};
// The total row first (the given total), then the unsettled lines summed
// by invoice item; documents without an inpatient number ('0') count here.
std::vector<ItemTotal> InvoiceItemSummary(Database& db, const ChargeScope& scope, const Money& total);

struct ChargeLine {
  QString name, unit, date, time, operatorName;
  Money price, quantity, total, cash, billed, other;
};
// The unsettled lines of one invoice item (0: every item), newest first.
std::vector<ChargeLine> UnsettledLines(Database& db, const ChargeScope& scope, qint64 itemId);

// The patient's columns of BM_BRXXB0; nullopt without a row.
struct SettlePatient {
  QString BRZJBH, YBKH00, YBID00, YBLB00, FBBH00, YBBRLB, SFSY00, SFBJ00, TTBRID, TTLX00;
};
std::optional<SettlePatient> ReadSettlePatient(Database& db, qint64 patient);

// The category's columns of IC_YBBRLB for the patient's category and fee
// category; nullopt without a row.
struct SettleCategory {
  QString SFXNH0, YBMC00, YBZXLB, YBBHSB;
};
std::optional<SettleCategory> ReadSettleCategory(Database& db, const QString& category, const QString& fee);

struct AccountBalances {
  Money cash, transfer, total;  // XJYE00, ZZYE00, ZYE000
  // YKZYE0: the balance less the unsettled self-paid charges (ZYE000 where
  // it was never set); the deposits alone never see a charge.
  Money preDeducted;
};
// Zero balances when the patient holds no account of the type.
AccountBalances ReadAccountBalances(Database& db, qint64 patient, qint64 account);

// The stay's columns of ZY_BRXXB0, trimmed.
struct SettleStay {
  QString GSDJH0, YBZYCS, CSLX00, DBZBM0, DBZMC0, RYRQ00, RYLB00, TTZYH0, TTZYID, DWID00, TTLX00;
};
std::optional<SettleStay> ReadSettleStay(Database& db, qint64 stay);

// The stay's row of the patient view with its ward, insurance category and
// fee category; nullopt when any of them is missing.
struct SettlePatientView {
  QString FBBH00, YBZYH0, SYZYH0, BJZYH0, MRN000;  // SYZYH0 and BJZYH0 "0" when empty
  qint64 RYBQ00 = 0, RZKS00 = 0, DQBQ00 = 0, DQKS00 = 0;
};
std::optional<SettlePatientView> ReadSettlePatientView(Database& db, qint64 stay);

// The work-injury application of the stay under its registration number.
struct WorkInjuryApplication {
  QString DJLSH0, CARDNO, FYSBRQ;
};
std::optional<WorkInjuryApplication> FindWorkInjuryApplication(Database& db, qint64 stay, const QString& regNo);
// The fund's acceptance of a stay's work-injury declaration, kept in
// ZY_GSSBDJ inside the caller's transaction (which holds the stay's lock);
// the text refuses it when the stay's declaration is kept already (another
// desk's), and nothing is written.
struct WorkInjuryDeclared {
  qint64 stay = 0;
  QString card, serial, regNo, document, day;
};
QString KeepWorkInjuryDeclaration(Database& db, const WorkInjuryDeclared& d);
// Whether the approval days have passed since the application date:
// false while today (YYYYMMDD, the server's) less the days is earlier.
bool WorkInjuryDaysPassed(const QString& today, int approvalDays, const QString& applicationDate);

// One owner group of the stay's unsettled charges: "母亲" (value "0") or a
// baby's name (value "1"), the mother first.
struct OwnerGroup {
  QString text, value;
};
// The sum of all the stay's charges, settled or not.
Money StayChargeTotal(Database& db, qint64 stay);
// withSums: only groups whose charges do not sum to zero (the list when a
// stay is loaded); without: every group with unsettled charges (after a
// settlement). The scope's owner is not used.
std::vector<OwnerGroup> UnsettledOwnerGroups(Database& db, const ChargeScope& scope, bool withSums);

// The operator's invoice batch in use (BM_PJLYQK kind 3): its current
// number and electronic-transfer mark; nullopt without one.
struct InvoiceBatch {
  QString number, transferMark;
};
std::optional<InvoiceBatch> CurrentInvoiceBatch(Database& db, int operatorId);

// The stay's charge-reduction applications not yet reviewed.
int PendingReductionCount(Database& db, qint64 stay);

}  // namespace his::settlement

namespace his::settlement {

// The non-tax platform's caption text is the platform's own.
using cashier::GetNonTaxMonitorText;

}  // namespace his::settlement
