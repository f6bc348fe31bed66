#pragma once
// Insurance codes and rules: the values that insurance requests carry
// (admission category, discharge outcome, disease and department codes, send
// type), the scheme-dependent switches (railway insurance, the maternity
// interface, annual settlement) and the test for a pending settlement reply.
// Every lookup binds its values; the schema functions called here are our
// own (schema/procedures/insurance/).

#include <QString>
#include <QStringList>

#include "core/db/database.h"
#include "core/session/invoice_texts.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_exchange_service.h"

class QComboBox;

namespace his::insurance {

// A railway-insurance patient: insurance category (YBLB00) "Z".
bool IsRailwayYBCategory(const QString& yblb00);
bool IsRailwayYBPatient(Database& db, qint64 patientId);
QString GetYBAdmissionCategoryCode(Database& db, const YBExchangeSettings& s, const YBExchangeValues& v,
                                   const QString& name);
QString GetStayYBAdmissionCategoryCode(Database& db, const YBExchangeSettings& s, const YBExchangeValues& v,
                                       const QString& name, qint64 stayId);
// The category names of the mapping dictionary; mode "1" starts with "全部".
// Other modes give an empty list and leave the combo alone.
QStringList YBAdmissionCategoryNames(Database& db, const QString& mode);
void FillYBAdmissionCategoryCombo(Database& db, QComboBox* combo, const QString& mode);
QString GetStayAdmissionCategory(Database& db, const QString& text, qint64 stayId);
QString GetYBSectionPrefix(Database& db, const YBExchangeSettings& s, qint64 stayId);
bool IsYBSchemeInList(const YBExchangeSettings& s, const QString& schemeName);
bool UsesSYInterface(Database& db, const YBExchangeSettings& s, qint64 patientId);
bool SendsCYZTCode(Database& db, const YBExchangeSettings& s, qint64 patientId);
QString GetStayYBFeeCategory(Database& db, qint64 stayId);
QString GetStayRuralFlag(Database& db, qint64 stayId);
// question "1": "Y"/"N" whether annual settlement applies; otherwise the
// cut-off date YYYYMMDD. Today is the server's date.
QString GetYBAnnualSettleRule(Database& db, const YBExchangeSettings& s, const QString& question, qint64 stayId);
QString GetYBAnnualSettleStartDate(Database& db, const YBExchangeSettings& s, qint64 stayId);
QString GetYBDischargeOutcome(Database& db, const QString& outcomeName, const QString& settleMode,
                              const QString& codesFlag, qint64 stayId);
QString GetStayDischargeOutcomeCode(Database& db, qint64 stayId);
bool IsSYDisease(Database& db, const YBExchangeSettings& s, const QString& code);
QString GetMainDiagnosisCode(Database& db, qint64 stayId, qint64 patientId);
QString GetYBDiseaseCode(Database& db, const QString& code, const QString& kind, qint64 patientId);
QString GetYBDiagnosisCode(Database& db, const QString& code, qint64 patientId, qint64 stayId);
QString GetRequestBQBM00(Database& db, const QString& code, const QString& dbzCode, const QString& kind,
                         qint64 stayId, qint64 patientId);
QString GetYBDeptCode(Database& db, int kind, qint64 id);
// The stay's single-disease interface code (SF_ZY_SFQYDBZJK): "-1" when the
// stay has none.
QString GetDBZInterfaceFlag(Database& db, qint64 stayId);
QString GetYBSendType(Database& db, const QString& schemeName, qint64 patientId);
QString GetYBBirthDate(Database& db, const QString& insuredId, const QString& age);
QString GetPatientICCardNo(Database& db, qint64 patientId);
QString GetYBZYHErrorText(const YBExchangeSettings& s, const QString& number, const QString& use);
// The insurance text of a settlement's invoice lives with the core, since
// the invoice printing below this subsystem prints it too.
using his::GetYBInvoiceText;
// Whether the card state is one the insurer's list calls valid (empty counts as valid).
bool IsValidYBCardStateName(Database& db, const QString& state);

struct PendingSettleQuery {
  QString category;       // operation category name (CZLBMC)
  QString inpatientFlag;  // MZZYBZ
  QString documentNo;     // insurer document number (YBDJH0)
  qint64 patientId = 0;
  qint64 firstDoc = 0, lastDoc = 0;
  QString babyItem = "全部";  // "全部", "母亲" or a newborn's name
  QString wideWindow;         // not empty: a discharge looks 30 days back
};
bool FindPendingYBSettleRecord(Database& db, const PendingSettleQuery& q);

}  // namespace his::insurance

namespace his::insurance {

// The sex name of an insurer's reply: for a railway-insurance patient "女"
// for the code "2", else "男"; otherwise the code compared with the male code
// of ordinary replies (SF_YBBRXB) when the card number differs from the
// insured number, with the rural scheme's (ZY_NBBRXB) when they are equal.
QString YBReplySexName(bool railway, const QString& sexCode, const QString& cardNo, const QString& insuredNo,
                       const QString& maleCode, const QString& ruralMaleCode);

}  // namespace his::insurance
