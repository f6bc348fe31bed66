#pragma once
// The end of the program asked for by a routine deep inside a dialog (a
// refused operator, a failed connection): the run routine sees the request
// and stops at its next step.

namespace his {

void RequestTerminate();
bool TerminateRequested();
void ClearTerminateRequest();  // tests

}  // namespace his
