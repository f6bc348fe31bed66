#pragma once
// What the print routines tell the bill preview window across calls: the
// kind of the bill last handed to it, and the one-shot request to open the
// next invoice preview without its overprint box.
//
// Bill kinds: "1" invoice, "1-1" invoice certificate, "2-1" stored-record
// invoice, "6" second receipt of an invoice, "3" hand-in slip, "4" deposit
// receipt, "5" deposit refund receipt, "9" report, "0" and "2" registration
// and appointment slips.

#include <QString>

namespace his::printing {

// The kind of the bill last handed to the preview window (PreviewBillKind).
QString& PreviewBillKind();
// Set by a caller before an invoice preview that must open without the
// overprint box; the invoice layout's preview event clears it (FPNoOverprint).
bool& FPNoOverprint();

}  // namespace his::printing
