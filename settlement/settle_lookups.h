#pragma once
// The settlement's small questions to the schema: the single-disease rules
// that decide how a stay is settled, the checks before a settlement, the
// diagnosis a settlement request carries and the refund text of the slips.
// Every value reaches SQL bound; the schema functions asked here are our own
// (schema/procedures/settlement/).

#include <QString>

#include "core/db/database.h"
#include "core/db/money.h"
#include "core/session/invoice_texts.h"
#include "insurance/yb_rules_service.h"

namespace his::settlement {

// The switches of the single-disease and trauma rules, read once when the
// settlement starts (upper-cased).
struct SettleLookupParams {
  QString dbzQuotaSettle = QStringLiteral("N");   // ZY_DBZCEFKJS: Y, M town only, P rural only, N off
  QString dbzExcessToYB = QStringLiteral("Y");    // ZY_DBZJSCESFFSYB, same values
  QString dbzSplitInterface = QStringLiteral("N");  // ZY_YBDBZJSJK: M the split settlements
  QString traumaSettles = QStringLiteral("Y");    // ZY_ZDWSWDJSFJS: N an unregistered trauma may not settle
};
SettleLookupParams LoadSettleLookupParams();

// The switches of the diagnosis choice, read afresh on each choice.
struct DiagCodeParams {
  QString mode = QStringLiteral("0");          // ZY_CYJSBQZDFS
  QString dbzCodeFirst = QStringLiteral("Y");  // ZY_DBZJSBQBMFS
};
DiagCodeParams LoadDiagCodeParams();

// --- single-disease rules ---

// The stay's single-disease interface lives with the insurance rules, since
// the admission desk asks it too.
using his::insurance::GetDBZInterfaceFlag;
// Kind "1" the disease's quota, "4" the part the hospital bears.
Money GetDBZAmount(Database& db, const QString& code, const QString& kind, qint64 stayId);
bool IsDBZQuotaSettle(Database& db, const SettleLookupParams& p, const QString& flag, qint64 stayId);
bool SendsDBZExcessToYB(Database& db, const SettleLookupParams& p, const QString& kind, qint64 stayId);
int CountDBZSplitSettlements(Database& db, const SettleLookupParams& p, qint64 stayId, qint64 mainSettlementNo);
// The split document's total, or (document 0) the insurer's excess of a
// request batch.
Money GetDBZChargeTotal(Database& db, qint64 stayId, qint64 documentNo, qint64 batchId);

// The insurer's answer and the in-hospital total a single-disease split
// starts from.
struct DBZSettleInputs {
  Money bcbxf0;  // insurer's total
  Money jjzfe0;  // fund payment
  Money zhzfe0;  // account payment
  Money grzfe0;  // personal payment
  Money gwybz0;  // civil-servant subsidy
  Money bcyljz;  // assistance
  Money sjgrzf;  // actual personal payment
  Money dbzxe0;  // quota
  Money hjje00;  // in-hospital total
};
// Flag 0 the patient's part, 1 the hospital's part (given the patient's part
// as the personal payments), 2 what a pre-settlement asks the patient to pay
// in (negative).
Money GetYBDBZSettleAmount(Database& db, qint64 stayId, int flag, const DBZSettleInputs& in, const QString& code);
QString GetYNFlagByKind(const QString& flag, const QString& first, const QString& second, const QString& kind);

// --- checks before a settlement ---

// "Y,<text>" refuses, "M,<text>" asks, anything else goes on.
QString CheckCYJSData(Database& db, const QString& mode, const QString& inpatientNo, const QString& cutoff,
                      qint64 patientId, qint64 stayId);
// Empty, or why an insured stay with an injury diagnosis may not settle yet.
QString CheckTraumaRegistration(Database& db, const SettleLookupParams& p, qint64 stayId, int feeCategory);
// The stay's open prescriptions, medical-tech items and drug requests tied to
// unsettled charges.
int CountOpenOrdersBeforeCY(Database& db, qint64 stayId);
// Empty, or a flag ("1" refuses), a separator and the message.
QString GetZTJMCheckText(Database& db, const QString& startDate, const QString& endDate, qint64 stayId);
bool CheckSFXMZMYHJM(Database& db, const QString& inpatientFlag, qint64 patientId);
Money GetCXJSAmount(Database& db, qint64 stayId, qint64 documentNo, Money amount);

// --- diagnosis of a settlement request ---

QString ChooseSettleDiagCode(Database& db, const DiagCodeParams& p, const QString& diagCode, const QString& dbzCode,
                             qint64 patientId, qint64 stayId);

// --- refund texts ---

// The refund line lives with the core: the invoices printed below this
// subsystem write it too.
using his::FormatRefundWayText;

}  // namespace his::settlement
