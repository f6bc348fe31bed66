#pragma once
// TfrmZYSF_ChuYuanJieSuan "住院病人出院结算": service half of the discharge
// list. The list of stays the wards discharged (or, for the annual
// settlement, the insured stays in hospital) narrowed by ward, inpatient
// number, card, the desk's ward and arrears; the counts the gate asks before a
// stay goes to the settlement form; the discharge audit.
// No widgets, no session globals: the form passes the switches, the desk's
// ward and the operator. Every outside value is bound. Throws DbError.
#include <QString>
#include <QStringList>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/pickers/pick_list_service.h"

namespace his::settlement {

// The list's fourth mode (the other three are the settlement form's).
inline const QString kModeAudit = QStringLiteral("出院审核");
inline const QString kAllWards = QStringLiteral("所有病区");

struct DischargeListFilter {
  QString mode;
  QString auditFirst = QStringLiteral("N");        // ZY_BRCYJSSFXXCYSH, trimmed
  QString notYetDischarged = QStringLiteral("N");  // ZY_WCKSFYXCYJS, trimmed
  QString ward;         // the ward combo's text
  QString inpatientNo;  // a prefix
  QString cardNo;
  qint64 deskWard = 0;  // Login.INI [ZYSF] CZBQBH; 0 every ward
  int arrears = 0;      // 0 all, 1 owing, 2 not owing
};

struct BuiltQuery {
  QString sql;
  Binds binds;
};
BuiltQuery BuildDischargeListQuery(const DischargeListFilter& f);
PickRows LoadDischargeList(Database& db, const DischargeListFilter& f);

// The wards of the combo (in use), trimmed.
QStringList DischargeWardNames(Database& db);
// Whether the operator holds the year-end forced discharge (operator 0 holds
// every module).
bool HoldsForcedDischargeRight(Database& db, const QString& systemCode, int operatorId);

// The insurer's payment split over the stay's uploads.
struct UploadPayments {
  Money cash, personal, pooled, commercialPersonal, commercialPooled;
  Money total() const { return cash + personal + pooled + commercialPersonal + commercialPooled; }
};
UploadPayments StayUploadPayments(Database& db, qint64 stay);
QString UploadPaymentsText(const UploadPayments& p);

// The gate's counts.
bool HasUndispensedNarcotics(Database& db, const QString& inpatientNo);
int CountUnsettledDocuments(Database& db, const QString& inpatientNo);
// "医嘱项目,", "处方项目," and "医技项目," for each kind of uncorrected order
// the stay has, in that order; empty when none.
QString UncorrectedOrderKinds(Database& db, qint64 stay);
int CountUnsentDailyBills(Database& db, qint64 stay);

// Moves a ward-discharged stay ('3') to audited ('8') and commits. False,
// with nothing written, when the stay is no longer '3' (another desk settled
// or audited it meanwhile).
bool AuditDischarge(Database& db, qint64 stay);

// The special print's title and subtitle parts from the settle button's
// caption: "年度结算(&Q)" gives "医保年度结算".
QString SpecialPrintWord(const QString& buttonCaption);

}  // namespace his::settlement
