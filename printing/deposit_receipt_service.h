#pragma once
// What a deposit receipt prints beyond the desk's own texts: the ward and bed
// of the stay, the patient's case number and card number, how many deposit
// receipts the stay holds, whether the stay is insured, and the payment row a
// stored receipt template prints.
// A stay is the one of the stay id when it is not 0, else the record number's
// stay that is not yet discharged (CYRQ00 null). Every value is bound.
// Throws DbError.

#include <QString>
#include <optional>

#include "core/db/database.h"
#include "core/db/money.h"

namespace his::printing {

struct ReceiptStay {
  QString wardName, bedNo, patientId;  // trimmed; all empty when no stay is found
};

// The collection's stay: by stay id, or by the record number's open stay.
ReceiptStay FindCollectionStay(Database& db, double stayId, const QString& recordNo);
// The refund's stay: the record number's latest stay, discharged or not.
ReceiptStay FindRefundStay(Database& db, const QString& recordNo);
// BRBLH0 of the patient; empty when none.
QString FindCaseNo(Database& db, const QString& patientId);
// Deposit receipts (paper kind 8) of the collection's stay, as text.
QString CountDepositReceipts(Database& db, double stayId, const QString& recordNo);
// The first card number of the record number's patient; empty when none.
QString FindCardNo(Database& db, const QString& recordNo);
// "(医保)" when the collection's stay is insured (FBBH00 3), else empty.
QString FindInsuredMarker(Database& db, double stayId, const QString& recordNo);

// The payment row of VW_ZY_BRJFPJ that a stored receipt template prints.
struct ReceiptPaymentRow {
  bool found = false;
  QString documentNo, inpatientNo, patientName, wardName, bedNo, payMethod, receiptNo, date, operatorName;
  Money amount, balance;
};
ReceiptPaymentRow ReadReceiptPaymentRow(Database& db, const QString& documentNo);

// Marks the deposit or refund receipt of the payment row `documentNo` (DJH000
// of ZY_BRJFB0) printed, SFDY00 'Y', once its page reached a printer or a
// file, and commits that alone (the payment was committed before it
// printed). A document that is no number or has no such receipt changes
// nothing.
void MarkReceiptPrinted(Database& db, const QString& documentNo);

}  // namespace his::printing
