/*
 * Sets the program up in a fixed order, then hands over to the run routine, whose result becomes
 * the exit code.
 */
#include "app/program.h"

#include "app/subsystems.h"
#include "core/messages/qt_message_presenter.h"
#include "core/shell/app_wiring.h"
#include "core/shell/run_routine.h"
#include "schema/schema.h"

namespace his {

int RunProgram() {
  InitAppGlobals();
  InstallQtTranslations();
  InstallQtMessagePresenter();
  schema::registerProcedures();
  WireApplication();
  RegisterSubsystemForms();
  return RunApplication();
}

}  // namespace his
