#pragma once
// TfrmZYSF_FYJMSP_WJZ "未记账费用减免审批" and TfrmZYSF_FYJMTZ_WJZ
// "未记账费用减免调整": service half. The stays in the ward, registered or
// audited for discharge; their medical-tech items ordered and not yet
// charged (pending), per invoice item and item; a reduction of them by
// total, invoice-item amount or ratio (SP_ZY_BRWJZFYJMSP); a reduction taken
// back in part, or set anew within the item's allowance. Undo and
// adjustment land only while the item's price and reduction are those the
// list read, each in one transaction; the unit price keeps four decimals so
// that price x quantity comes to the intended amount.
#include <QString>

#include "charges/stay_reductions_service.h"
#include "core/db/database.h"
#include "core/db/money.h"
#include "core/widgets/grid_model.h"

namespace his::charges {

struct PendingStaySearch {
  QString ward;        // a ward's name; blank or "所有病区": every ward
  QString stayPrefix;  // the inpatient number's beginning, as typed
  QString bedNo, bedPrefix;
  QString cardNo;
};
// The stays of VW_ZY_ZYZH00 in the ward, registered or audited for
// discharge (BRZT00 2, 3, 8) the search lets through.
GridRowSet PendingReductionPatients(Database& db, const PendingStaySearch& search);

// The pending items per invoice item (FPXMID, BH0000, XMMC00, JE0000).
GridRowSet PendingInvoiceItems(Database& db, qint64 patient, qint64 stay);
struct PendingTotals {
  Money total, selfPaid, billed, other;
};
PendingTotals PendingItemTotals(Database& db, qint64 patient, qint64 stay);
// One invoice item's pending items per chargeable item.
GridRowSet PendingItemsOf(Database& db, qint64 patient, qint64 stay, int invoiceItem);
// The reduced pending items (ID0000, XMBH00, XMMC00, XMSL00, ZJE000 the
// amount, JE0000 the reduction, and the order's department, doctor, day and
// executing department); withReductionItem: only those whose invoice item
// has a reduction item, in the reduction items' order.
GridRowSet ReducedPendingItems(Database& db, qint64 stay, bool withReductionItem);

// SP_ZY_BRWJZFYJMSP in a transaction of its own. Throws DbError.
ReductionRefusal ReducePendingItems(Database& db, qint64 patient, qint64 stay, int invoiceItem, Money amount,
                                    int operatorId, const QString& operatorName, int operatorDept);

// A reduced pending item as the list showed it.
struct PendingItemRead {
  qint64 id = 0;       // ID0000
  qint64 item = 0;     // the chargeable item
  Money quantity, amount, reduced;
};
// Takes back `undo` of the item's reduction, or sets it to `reduction`
// (raising it only within the item's allowance BM_YYSFXM.JMJE00): the unit
// price becomes the new amount over the quantity. Refused (the text) when
// the item was charged or its price or reduction changed since the list
// read them, or the allowance is passed; empty when done. Throws DbError.
QString UndoPendingReduction(Database& db, qint64 stay, const PendingItemRead& read, Money undo);
QString AdjustPendingReduction(Database& db, qint64 stay, const PendingItemRead& read, Money reduction);
// The item's allowance (null counted as 0).
Money ReductionAllowance(Database& db, qint64 item);

}  // namespace his::charges
