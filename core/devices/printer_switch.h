#pragma once
// The printer this program prints to. Documents that need their own printer
// (invoices, daily bills, wristbands) switch to it before printing and back
// afterwards; the desktop's default printer is left alone.

#include <QString>

class QPrinter;

namespace his {

// Makes `name` the program's current printer when ZY_SFYDDYJ is "Y" and the
// trimmed name is not empty. The name is cut at its first "cn" (that text and
// the rest dropped). Every failure is ignored.
void SetDefaultPrinter(const QString& name);
// The same with the switch given by the caller.
void SetDefaultPrinter(const QString& name, bool switchAllowed);
// Puts back a current printer saved before a switch, exactly as it was (an
// empty name: the platform's default printer again), whatever ZY_SFYDDYJ says.
void RestoreCurrentPrinter(const QString& saved);
// The current printer; empty: the workstation's default printer.
QString CurrentPrinterName();
// The workstation's default printer: Login.INI [Printer] DEFAULT when it
// names one (a "pdf:" folder on a workstation without a printer of the
// system), the system's default printer otherwise.
QString WorkstationDefaultPrinterName();
// Points the printer at the current printer (left as it is when none is set).
void ApplyCurrentPrinter(QPrinter& printer);

}  // namespace his
