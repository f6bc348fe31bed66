// The inpatient-billing client.
#include <QApplication>

#include "core/app_wiring.h"
#include "core/qt_message_presenter.h"
#include "core/run_routine.h"
#include "schema/schema.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  his::InitAppGlobals();
  his::InstallQtMessagePresenter();
  his::schema::registerProcedures();
  his::WireApplication();
  return his::RunApplication();
}
