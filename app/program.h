#pragma once
// The program as main() runs it inside its QApplication: the global values,
// Qt's Chinese texts, the Qt message boxes, the stored procedures, the
// application's wiring and every subsystem's forms, then the run routine.

namespace his {

// Returns the process's exit code; the caller owns the QApplication and
// destroys it afterwards, as main() does.
int RunProgram();

}  // namespace his
