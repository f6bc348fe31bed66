// The inpatient-billing client.
#include <QApplication>

#include "core/run_routine.h"
#include "schema/schema.h"
#if __has_include("core/qt_message_presenter.h")
#include "core/qt_message_presenter.h"
#define HIS_HAS_QT_PRESENTER 1
#endif

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  his::InitAppGlobals();
#ifdef HIS_HAS_QT_PRESENTER
  his::InstallQtMessagePresenter();
#endif
  his::schema::registerProcedures();
  return his::RunApplication();
}
