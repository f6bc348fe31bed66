#pragma once
// The workstation's current printer: the one print jobs go to unless a form
// chooses another, and the paper size the next job uses.

class QPrinter;

namespace his {

// The process-wide current printer (the system's default printer at first).
QPrinter& CurrentPrinter();

// Whether the printer reaches a device. Without a printer of the system Qt
// falls back to writing PDF; with no file to write to, that is no device (and
// starting a job on it would leave the printer stuck in a running job).
bool HasPrintDevice(const QPrinter& printer);

// Sets the current printer's paper to width by length, in tenths of a
// millimetre. When the printer cannot be reached it is selected again and
// nothing is set; when it still cannot be reached the operator is told.
void SetPrinterPaperSize(int width, int length);

}  // namespace his
