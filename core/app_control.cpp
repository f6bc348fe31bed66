/*
 * Keeps a process-wide termination flag and also ends the event loop; the flag still tells callers
 * when no loop was running.
 */
#include "core/app_control.h"

#include <QCoreApplication>

namespace his {

namespace {
bool g_terminate = false;
}

void RequestTerminate() {
  g_terminate = true;
  if (QCoreApplication::instance()) QCoreApplication::exit(0);
}

bool TerminateRequested() { return g_terminate; }

void ClearTerminateRequest() { g_terminate = false; }

}  // namespace his
