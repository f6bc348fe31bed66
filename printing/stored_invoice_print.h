#pragma once
// The invoice of a stored print record (BM_DYPJQK and its item rows
// BM_DYPJMX): an invoice written by hand, which belongs to no settlement, on
// the standard invoice layouts. PreviewStoredFP shows it on the preview
// layout (bill kind "2-1", whose "套打(&T)" prints it through PrintStoredFP);
// PrintStoredFP prints it straight onto the invoice stock. Both read only.
//
// serialText is the serial as given ("NO:" in it marks an audit copy: the
// preview then draws "稽核联"); record the record's PJH000. Empty result:
// shown or printed; otherwise why not (already shown for a layout error).
// Database errors reach the caller as DbError.
#include <QString>

#include "core/db/database.h"
#include "printing/settlement_invoice_print.h"

namespace his::printing {

QString PreviewStoredFP(Database& db, const InvoicePrintSettings& settings, const QString& serialText, qint64 record);
QString PrintStoredFP(Database& db, const InvoicePrintSettings& settings, const QString& serialText, qint64 record);

}  // namespace his::printing
