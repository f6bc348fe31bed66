#include "core/session/app_control.h"

#include <QCoreApplication>
#include <QTimer>

namespace his {

namespace {
bool g_terminate = false;
int g_exitCode = 0;
}

void RequestTerminate(int exitCode) {
  g_terminate = true;
  if (exitCode != 0) g_exitCode = exitCode;
  if (QCoreApplication::instance()) QCoreApplication::exit(0);
}

bool TerminateRequested() { return g_terminate; }

int TerminateExitCode() { return g_terminate ? g_exitCode : 0; }

void ClearTerminateRequest() {
  // An exit request leaves the thread's event loops told to quit, so every
  // later modal dialog would return at once; one turn of the application's
  // own loop clears that.
  if (g_terminate && QCoreApplication::instance()) {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
  g_terminate = false;
  g_exitCode = 0;
}

}  // namespace his
