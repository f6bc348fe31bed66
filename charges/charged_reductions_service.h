#pragma once
// TfrmZYSF_FYJMSP "已记账费用减免审批": service half. The stays whose
// discharge the ward registered (not yet settled), or with 已结算 the
// settlements of a stay; the charges in scope (the unsettled documents, or a
// settlement's with every settlement it re-settled) per invoice item and
// item; the reductions the stay carries per reduction item; a reduction by
// total, invoice-item amount or ratio (SP_ZY_BRFYJMSP) and part of one given
// back (SP_ZY_FYJMCX_REG000), each in one transaction of its own.
#include <QString>

#include "charges/pending_reductions_service.h"
#include "charges/stay_reductions_service.h"
#include "core/db/database.h"
#include "core/db/money.h"
#include "core/widgets/grid_model.h"

namespace his::charges {

// The select of the charge documents in scope, binding :lvZYID00,
// :lvBRID00 and :lvJZDH00: the unsettled ones (settlement 0), or the
// settlement's and those of the settlements it re-settled, followed back
// through CXJZDH.
QString ReductionScopeDocuments(qint64 settlement);

struct ChargedSearch {
  bool settled = false;
  QString ward;        // unsettled only; blank or "所有病区": every ward
  QString stayPrefix;  // the inpatient number's beginning, as typed
  QString cardNo;
};
// Unsettled: the stays of VW_ZY_ZYZH00 whose discharge the ward registered
// (BRZT00 '3'), JZDH00 and HJJE00 0. Settled: the settlements of
// VW_ZY_ZYJSCX with a valid invoice, their day and time as RYRQ00 and
// RYSJ00, the patient's account balance ZYE000 and the names of fee
// category, department and ward.
GridRowSet ChargedReductionPatients(Database& db, const ChargedSearch& search);

// The stay's admission day ("YYYYMMDD"); empty for no such stay.
QString StayAdmissionDay(Database& db, qint64 stay);

GridRowSet ScopeInvoiceItems(Database& db, qint64 patient, qint64 stay, qint64 settlement);
PendingTotals ScopeTotals(Database& db, qint64 patient, qint64 stay, qint64 settlement);
GridRowSet ScopeItemsOf(Database& db, qint64 patient, qint64 stay, qint64 settlement, int invoiceItem);
// The stay's reductions per reduction item (JMYXSX, XMBH00, XMMC00, JE0000),
// over every document of the stay.
GridRowSet StayReductionItems(Database& db, qint64 stay);

ReductionRefusal ReduceCharges(Database& db, qint64 patient, qint64 stay, qint64 settlement, int invoiceItem,
                               Money amount, int operatorId, const QString& operatorName, int operatorDept);
ReductionRefusal UndoChargeReduction(Database& db, qint64 patient, qint64 stay, qint64 reductionItem, Money amount,
                                     int operatorId, const QString& operatorName, int operatorDept);

}  // namespace his::charges
