// Database administration: brings the database named in Login.INI up to the
// newest schema and, on request, fills an empty one with the demo hospital.
//
//   his_dbadmin [--program-dir DIR] migrate
//   his_dbadmin [--program-dir DIR] setup-demo
#include <QCoreApplication>
#include <QTextStream>

#include "core/base/app_paths.h"
#include "core/base/crypto.h"
#include "core/session/data_module.h"
#include "schema/schema.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QTextStream err(stderr), out(stdout);
  if (args.size() >= 2 && args[0] == "--program-dir") {
    his::setProgramDir(args[1]);
    args = args.mid(2);
  }
  const QString cmd = args.value(0);
  if (cmd != "migrate" && cmd != "setup-demo") {
    err << "usage: his_dbadmin [--program-dir DIR] migrate|setup-demo\n";
    return 2;
  }
  try {
    his::ReloadCryptoSettings();
    if (!his::Crypto().valid()) {
      err << "Security.INI is missing or incomplete in " << his::programDir() << "\n";
      return 1;
    }
    his::Database db("admin");
    db.connect(his::MainConnectionSettings());
    const int v = his::schema::install(db);
    out << "schema at migration " << v << "\n";
    if (cmd == "setup-demo") {
      his::schema::seedDemo(db);
      out << "demo data in place\n";
    }
  } catch (const his::DbError& e) {
    err << "database error: " << e.text() << "\n";
    return 1;
  }
  return 0;
}
