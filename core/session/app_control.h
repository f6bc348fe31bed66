#pragma once
// The end of the program asked for by a routine deep inside a dialog (a
// refused operator, a failed connection): the run routine sees the request
// and stops at its next step.

namespace his {

// exitCode: what the process ends with (a failure that stopped the program
// is not 0); a later request never lowers an earlier failure's code.
void RequestTerminate(int exitCode = 0);
bool TerminateRequested();
int TerminateExitCode();
void ClearTerminateRequest();  // tests

}  // namespace his
