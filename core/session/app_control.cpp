#include "core/session/app_control.h"

#include <QCoreApplication>
#include <QTimer>

namespace his {

namespace {
bool g_terminate = false;
}

void RequestTerminate() {
  g_terminate = true;
  if (QCoreApplication::instance()) QCoreApplication::exit(0);
}

bool TerminateRequested() { return g_terminate; }

void ClearTerminateRequest() {
  // An exit request leaves the thread's event loops told to quit, so every
  // later modal dialog would return at once; one turn of the application's
  // own loop clears that.
  if (g_terminate && QCoreApplication::instance()) {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
  g_terminate = false;
}

}  // namespace his
