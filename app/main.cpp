// The inpatient-billing client.
#include <QApplication>
#include <QLabel>

#include "core/app_control.h"
#include "core/data_module.h"
#include "core/messages.h"
#include "core/session_state.h"
#include "schema/schema.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName("Wardfold");
  using namespace his;
  try {
    ReadStartupIni();
    ReadLoginIni();
  } catch (const std::exception&) {
    ShowErrorBox("初始化失败！");
    return 1;
  }
  schema::registerProcedures();
  TfrmDB dm;
  if (ConnectAndVerify(dm, QString(), "0", AppTitle(), Session().SystemCode) == -2 || TerminateRequested())
    return 1;
  QLabel label(QString("已连接数据库: %1 (%2)").arg(dm.DBHis.settings().server, engineName(dm.DBHis.engine())));
  label.setWindowTitle(AppTitle());
  label.resize(480, 120);
  label.show();
  return app.exec();
}
