#pragma once
// The papers cashiers printed, for the receipt and invoice usage reports.
//
// SP_ZY_PJRTJB: each cashier's deposit receipts, refund receipts and
// invoices printed in a period, as rows of BM_ZHTJ00_TEMP00 under a flag of
// the run's own (SQ_BM_ZHTJ00_FLAG00).
//   In PQSRQ00, PQSSJ00, PJZRQ00, PJZSJ00 (the period, "YYYYMMDD" and
//   "HH:NN:SS", by the papers' print time DYRQ00 || DYSJ00, both ends
//   included), pcommit ("Y" commits the rows, "N" leaves them in the
//   caller's transaction), pYYID00 (the branch of the cashier's department
//   at printing, else of his own; empty or "0" every branch); out pzxjg00
//   the flag, PZXBZ00 the rows written. A malformed period is refused
//   (AS_YHMSG0).
//   A row a cashier (BMMC00 his name): TEMP01 the valid deposit receipts
//   (PLBH00 8), TEMP02 the valid refund receipts (4), TEMP03 the valid
//   invoices (3), TEMP04 the voided deposit receipts, TEMP05 the voided
//   invoices; serials of digits in their order, a run of consecutive ones of
//   one width as "first-last", joined by ",".
//
// SF_ZY_ZFPJXH(cashier's name, first serial, last serial): the cashier's
// voided invoices (VW_ZY_FPSYQK_TJ0000) whose serial, a number, lies in the
// range, in their order, joined by ",".
#include <QString>
#include <QStringList>

#include "core/db/database.h"

namespace his::schema::procedures {

void registerPaperUsageReport();

// What SF_ZY_ZFPJXH returns. Throws DbError.
QString VoidedInvoiceSerials(Database& db, const QString& cashier, qint64 first, qint64 last);

// Serials in their order, runs of consecutive numbers of one width as
// "first-last", joined by ",": "0001-0003,0007,A12".
QString SerialRanges(QStringList serials);

}  // namespace his::schema::procedures
