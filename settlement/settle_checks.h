#pragma once
// The checks between the cashier's click on the settlement form's confirm
// button and the settlement engine: service half. The owners that may
// settle, the high-price items awaiting the insurer's approval, the
// discharge checks of the stay (state, loose prescriptions, open orders,
// accounts, diagnoses, the 24 hours of a stay without charges), closing a
// stay admitted by mistake, and the re-admission of a stay as self-pay after
// an annual settlement. Every check only reads; the two writers run as
// transactions of their own.
// No widgets, no session globals. Every outside value is bound. Throws DbError.
#include <QString>
#include <QStringList>
#include <utility>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::settlement {

// The confirm's refusals of the owner: empty when the owner may settle.
// mergeParam ZY_SFYXYEMQHBJS ("N": mother and babies never together).
QString OwnerRefusal(const QString& ownerValue, int ownerCount, const QString& mergeParam, bool selfPayChosen);

// The high-price items of the stay's unsettled charges (priced at least the
// floor ZY_CLXMSPDJSX, items whose JSXM00 is '2') and whether the insurer
// approved each; flag is SF_ZY_SFXYYBSP (0: no approval needed).
struct HighPriceItems {
  int flag = 0;
  QStringList unapproved, approved;
};
HighPriceItems ReadHighPriceItems(Database& db, qint64 stay, const QString& priceFloor, const QString& today);
// The warning shown for unapproved items.
QString HighPriceWarning(const QString& priceFloor, const HighPriceItems& items);

// The switches of the discharge checks, read when the program starts.
struct DischargeCheckParams {
  QString mainDiagnosis = QStringLiteral("N");   // BQ_YBCYSFBXLRCYZD: Y insured, H insured or rural
  QString auditedOnly = QStringLiteral("N");     // ZY_BRCYJSSFXXCYSH: only state '8' settles
  QString wardLeftOk = QStringLiteral("N");      // ZY_WCKSFYXCYJS: states 1..3 settle
  QString looseRx = QStringLiteral("N");         // ZY_CZWFYLSCFBNCYJS: Y or M
  QString listItems = QStringLiteral("N");       // ZY_CYJSWJZSFTSMX: Y names the open items
  QString unbilledStops = QStringLiteral("N");   // ZY_WJZBNCY
  QString cancelAllowed = QStringLiteral("Y");   // ZY_SFYXQXRYDJ
  QString zeroSelfPay = QStringLiteral("N");     // ZY_YXLFYZFBRCYJS
  QString askDiagnoses = QStringLiteral("N");    // ZY_CYSFTSSRJBZD
};
DischargeCheckParams LoadDischargeCheckParams();

// Whether a main diagnosis is required of the stay (fee category of the
// patient view, insurance category, rural flag).
bool MainDiagnosisRequired(const DischargeCheckParams& p, const QString& fee, const QString& category,
                           const QString& rural);
bool HasMainDiagnosis(Database& db, qint64 stay);
bool HasOperationRecord(Database& db, qint64 stay);
// The stay counts as in a state that may settle.
bool StayMaySettle(Database& db, const DischargeCheckParams& p, qint64 stay);
// Loose prescriptions not yet dispensed (only with ZY_CZWFYLSCFBNCYJS Y or M).
int LoosePrescriptions(Database& db, const DischargeCheckParams& p, qint64 stay);
// The open items of the stay (L), and those of medical-tech departments (M,
// only when otherDept).
QString OpenItemsText(Database& db, const DischargeCheckParams& p, qint64 stay);
QString OtherDeptItemsText(Database& db, const DischargeCheckParams& p, qint64 stay, bool otherDept);
// The patient's accounts not closed, besides the cash account 0.
int OpenAccountCount(Database& db, qint64 patient);
// A stay without charges counts as older than 24 hours: admitted yesterday
// at an earlier time of day than now, or before yesterday.
bool OlderThanADay(const QString& admitDate, const QString& admitTime, const QString& today, const QString& now);
// The stay's admission date and time (RYRQ00, RYSJ00), trimmed.
std::pair<QString, QString> StayAdmittedAt(Database& db, qint64 stay);

// Closes a stay admitted by mistake that has no charges: its (zero)
// documents stamped with a new settlement, its ward stays cancelled, the
// stay back in the ward without a discharge, an empty settlement row with
// the stay's lines; one transaction, committed. The caller then sends the
// cashier to cancel the admission.
qint64 CloseStayWithoutCharges(Database& db, qint64 stay, qint64 patient, int operatorId);

// The stay of a patient admitted again as self-pay after an annual
// settlement: SP_ZY_BRRYDJ with the old stay's columns, then the patient's
// fee and insurance columns reset; committed, or nothing and the
// procedure's messages.
struct ReadmitInput {
  qint64 patient = 0, stay = 0;
  QString inpatientNo, name, sex;
  int operatorId = 0;
  QString operatorName;
  QString today, now;  // YYYYMMDD, HH:MM:SS
};
struct ReadmitResult {
  QString message, detail;
  bool ok() const { return message.isEmpty(); }
};
ReadmitResult ReadmitAsSelfPay(Database& db, const ReadmitInput& in);

// Refunds of this and later settlements follow the deposits' payment
// methods (JSTKAYJJFS): forced on by a baby's settlement for the rest of the
// program run.
bool& RefundsFollowDeposits();

}  // namespace his::settlement
