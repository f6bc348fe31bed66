#pragma once
// Texts of the insurance side that settlement documents of several
// subsystems print: the insurer's text of a settlement by kind and the
// refund-way line of a slip or invoice.

#include <QString>

#include "core/db/database.h"

namespace his {

// The insurance text of a settlement for an invoice (the schema function
// SF_ZY_YBFPJE, settlement and kind). kind and number are numbers; anything
// else is refused with an empty answer, as is a settlement without a text.
QString GetYBInvoiceText(Database& db, const QString& kind, const QString& number);

// The refund line of a document. mode "0": the trimmed text, followed by
// " 退转账:" and the transfer amount as "0.00" when that amount is not 0;
// "1": "退POS:" and the terminal amount text as given when that amount is not
// 0, else the transfer amount text as given; "2": "退转账:" and the transfer
// amount as "0.00". Amount texts that are blank or no number count 0. Any
// other mode gives the empty text.
QString FormatRefundWayText(const QString& text, const QString& transferAmount, const QString& terminalAmount,
                            const QString& mode);

}  // namespace his
