#pragma once
// Sending prepared pages to a printer by name, without a print dialog.
//
// A printer named "pdf:<folder>" stands in for a real one: each job becomes
// the next numbered file job-0001.pdf, job-0002.pdf ... in that folder (a
// relative folder lies in the program folder); the demo and the tests print
// there. Every printer may carry an offset in
// Login.INI, [Printer] <printer name>=<x mm>,<y mm>, added to every item so
// that one layout lines up on the pre-printed stock of each desk's printer.

#include <QPointF>
#include <QString>

#include "printing/prepared_report.h"

namespace his::printing {

// The printer's offset from Login.INI in the program folder; (0, 0) when none
// is set or the entry is no pair of numbers.
QPointF PrinterOffset(const QString& printerName);

// The folder of a "pdf:<folder>" printer, a relative one resolved against the
// program folder; empty for any other name.
QString PdfPrinterFolder(const QString& printerName);

// Prints on the named printer. Empty result: printed; otherwise the reason.
QString PrintOnPrinter(const PreparedReport& report, const QString& printerName);

// The printer jobs go to now: the program's current printer (printer roles
// switch it), else the system's default printer.
QString ActivePrinterName();

// Prints on ActivePrinterName(). Empty result: printed; otherwise the reason.
QString PrintOnCurrentPrinter(const PreparedReport& report);

}  // namespace his::printing
