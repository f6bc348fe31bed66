// The inpatient-billing client.
#include <QApplication>

#include "core/shell/app_wiring.h"
#include "core/messages/qt_message_presenter.h"
#include "core/shell/run_routine.h"
#include "app/subsystems.h"
#include "schema/schema.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  his::InitAppGlobals();
  his::InstallQtTranslations();
  his::InstallQtMessagePresenter();
  his::schema::registerProcedures();
  his::WireApplication();
  his::RegisterSubsystemForms();
  return his::RunApplication();
}
