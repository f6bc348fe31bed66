// Database administration: brings the database named in Login.INI up to the
// newest schema and, on request, fills an empty one with the demo hospital,
// optionally grown to a year of patients, stays and charges.
//
//   his_dbadmin [--program-dir DIR] migrate [--admin-user ROLE]
//   his_dbadmin [--program-dir DIR] setup-demo [--scale S] [--seed N] [--admin-user ROLE]
//
// --scale 1 loads about 30,000 stays and 10 million charge lines; 0.01 a
// hundredth of that. One scale and seed give the same data on every engine.
// --admin-user (PostgreSQL): first creates, as that role of the server, what
// the login needs and is missing: the schema owner's and the first-stage
// account's roles, the database, and the first stage's rights.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <unistd.h>

#include "core/base/app_paths.h"
#include "core/base/crypto.h"
#include "core/session/data_module.h"
#include "schema/schema.h"
#include "schema/seed/demo_scale.h"
#include "schema/server_setup.h"

namespace {

// Stage, rows, rate and time left: one redrawn line on a terminal, else a
// plain line per stage and every tenth of the way.
class ProgressLine {
 public:
  ProgressLine() : tty_(isatty(fileno(stderr)) != 0) { timer_.start(); }
  void operator()(const QString& stage, qint64 done, qint64 total) {
    const double secs = std::max(0.001, timer_.elapsed() / 1000.0);
    const double rate = done / secs;
    const double left = rate > 0 ? (total - done) / rate : 0;
    const int tenth = total > 0 ? int(10 * done / total) : 0;
    const QString line = QStringLiteral("%1  %2/%3 行  %4 行/秒  剩余 %5 秒")
                             .arg(stage).arg(done).arg(total).arg(qint64(rate)).arg(qint64(left));
    QTextStream err(stderr);
    if (tty_) {
      const int width = 30, filled = total > 0 ? int(width * std::min<qint64>(done, total) / total) : 0;
      err << "\r[" << QString(filled, '#') << QString(width - filled, '.') << "] " << line << "   ";
      if (done >= total) err << "\n";
    } else if (stage != lastStage_ || tenth != lastTenth_) {
      err << line << "\n";
    }
    err.flush();
    lastStage_ = stage;
    lastTenth_ = tenth;
  }

 private:
  bool tty_;
  QElapsedTimer timer_;
  QString lastStage_;
  int lastTenth_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QTextStream err(stderr), out(stdout);
  if (args.size() >= 2 && args[0] == "--program-dir") {
    his::setProgramDir(args[1]);
    args = args.mid(2);
  }
  const QString cmd = args.value(0);
  his::schema::ScaleOptions scale;
  QString adminUser;
  bool scaled = false, ok = true;
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--admin-user" && i + 1 < args.size()) {
      adminUser = args[++i].trimmed();
      ok = !adminUser.isEmpty();
    } else if (cmd == "setup-demo" && args[i] == "--scale" && i + 1 < args.size()) {
      scale.scale = args[++i].toDouble(&ok);
      scaled = ok && scale.scale > 0;
      ok = scaled;
    } else if (cmd == "setup-demo" && args[i] == "--seed" && i + 1 < args.size()) {
      scale.seed = args[++i].toULongLong(&ok);
    } else {
      ok = false;
    }
    if (!ok) break;
  }
  if ((cmd != "migrate" && cmd != "setup-demo") || !ok) {
    err << "usage: his_dbadmin [--program-dir DIR] migrate [--admin-user ROLE]\n"
           "       his_dbadmin [--program-dir DIR] setup-demo [--scale S] [--seed N] [--admin-user ROLE]\n";
    return 2;
  }
  try {
    if (cmd == "setup-demo" && !QFile::exists(his::programFile("Security.INI"))) {
      // A folder without the installation's keys gets the demo's: the demo's
      // stored values are written with them.
      const QString keys = his::programFile("Security.INI");
      if (!QDir().mkpath(his::programDir()) || !QFile::copy(":/demo/Security.INI", keys) ||
          !QFile::setPermissions(keys, QFile::ReadOwner | QFile::WriteOwner)) {
        err << "cannot write " << keys << "\n";
        return 1;
      }
      out << "the demo's Security.INI written to " << his::programDir() << "\n";
    }
    his::ReloadCryptoSettings();
    if (!his::Crypto().valid()) {
      err << "Security.INI is missing or incomplete in " << his::programDir()
          << " (the program folder holds the workstation's Login.INI and Security.INI; the demo's are in config/)\n";
      return 1;
    }
    his::ConnectionSettings main = his::MainConnectionSettings();
    QString firstUser, firstPassword;
    his::schema::ServerSetup server;
    if (!adminUser.isEmpty()) {
      if (main.engine != his::Engine::PostgreSQL) {
        err << "--admin-user is for a PostgreSQL server (Login.INI [MAIN] DBTYPE=POSTGRESQL)\n";
        return 2;
      }
      if (!his::FirstStageAccount(&firstUser, &firstPassword)) {
        err << "the first-stage account of FirstLogin.INI cannot be read\n";
        return 1;
      }
      server = his::schema::PrepareServer(main, adminUser, firstUser, firstPassword);
      for (const QString& made : server.made) out << "created " << made << "\n";
      main.password = server.ownerPassword;
    }
    his::Database db("admin");
    db.connect(main);
    const int v = his::schema::install(db);
    out << "schema at migration " << v << "\n";
    if (cmd == "setup-demo") {
      his::schema::registerProcedures();
      // The scaled demo goes into a database without stays of its own, and
      // the demo hospital brings a few: the question is asked before it does.
      if (scaled && db.scalar("select count(*) from ZY_BRXXB0").toLongLong() > 0) {
        err << "the database holds stays already; the scaled demo goes into a fresh one\n";
        return 1;
      }
      his::schema::seedDemo(db);
      his::schema::seedSettlementStays(db);
      his::schema::seedGuaranteeRightsDemo(db);
      his::schema::seedPrescriptionDemo(db);
      his::schema::seedPatientRecordsDemo(db);
      out << "demo data in place\n";
      if (scaled) {
        ProgressLine progress;
        his::schema::LoadScaleData(db, scale, std::ref(progress));
        out << "scaled demo in place (scale " << scale.scale << ", seed " << scale.seed << ")\n";
      }
    }
    if (!adminUser.isEmpty()) {
      his::schema::FinishServerSetup(db, server, firstUser);
      out << "the login's accounts are in place (first stage " << firstUser << ", schema owner " << main.user << ")\n";
    }
  } catch (const his::DbError& e) {
    err << "database error: " << e.text() << "\n";
    return 1;
  }
  return 0;
}
