/*
 * Drives the server script with one temporary folder as the cluster's identity. The constructor
 * tries to start it and reports the result through started() and error(); the connection texts,
 * settings and environment are then built from the folder, port and password it found. The
 * destructor has the script stop the server.
 */
#include "testing/scratch_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include "testing/test_paths.h"

namespace his::testing {

namespace {
QString script() { return SourceDir() + "/scripts/pg-test-server.sh"; }
}  // namespace

ScratchPgServer::ScratchPgServer(Auth auth) : dir_(QDir::temp().filePath("his-pg-XXXXXX")) {
  if (!dir_.isValid()) {
    error_ = "no temporary folder for the server";
    return;
  }
  dir_.setAutoRemove(false);  // the script removes it, as the server's user may own it
  // A port of its own: the server listens on 127.0.0.1 too, where the
  // shared machine's other clusters may have taken one.
  for (int attempt = 0; attempt < 5 && !started_; ++attempt) {
    // Gives a port from 56000 to 58999, drawn anew for each attempt.
    port_ = 56000 + QRandomGenerator::global()->bounded(3000);
    QStringList args{"start", dir_.path()};
    if (auth == Passwords) args << "--scram";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HIS_PG_PORT", QString::number(port_));
    env.insert("HIS_PG_LISTEN", "127.0.0.1");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("bash", QStringList{script()} + args);
    started_ = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    // The message stays set when a later attempt succeeds, so started() decides, not error().
    if (!started_) {
      error_ = "the scratch server did not start: " + QString::fromLocal8Bit(p.readAll());
      // Clears what the failed attempt left. Stopping may remove the folder, so it is made again
      // under the same path for the next attempt.
      run({"stop", dir_.path()});
      QDir().mkpath(dir_.path());
    }
  }
  if (started_ && auth == Passwords) {
    // The password is read from a file in the cluster's folder, without its line end; if it cannot
    // be opened, the password stays empty.
    QFile f(dir_.filePath("postgres.password"));
    if (f.open(QIODevice::ReadOnly)) password_ = QString::fromUtf8(f.readAll()).trimmed();
  }
}

ScratchPgServer::~ScratchPgServer() {
  // Connections of the test to it go first.
  run({"stop", dir_.path()});
}

// The script's output is handed over on failure too, with its error stream mixed in.
bool ScratchPgServer::run(const QStringList& args, QString* out) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start("bash", QStringList{script()} + args);
  const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  if (out) *out = QString::fromLocal8Bit(p.readAll());
  return ok;
}

// A folder as host makes libpq use the Unix socket there; the port is still needed, as it is part
// of the socket's file name.
QString ScratchPgServer::server(const QString& dbname) const {
  return QStringLiteral("host=%1 port=%2 dbname=%3").arg(dir_.path()).arg(port_).arg(dbname);
}

QString ScratchPgServer::tcpServer(const QString& dbname) const {
  return QStringLiteral("host=127.0.0.1 port=%1 dbname=%2").arg(port_).arg(dbname);
}

ConnectionSettings ScratchPgServer::adminSettings(const QString& dbname) const {
  ConnectionSettings s;
  s.engine = Engine::PostgreSQL;
  s.server = server(dbname);
  s.user = QStringLiteral("postgres");
  s.password = password_;
  s.explicitTransactions = false;
  return s;
}

QProcessEnvironment ScratchPgServer::adminEnvironment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Drops a password inherited from the test's own environment, which would otherwise reach the
  // program when this server has none.
  env.remove("PGPASSWORD");
  if (!password_.isEmpty()) env.insert("PGPASSWORD", password_);
  return env;
}

// Folder and port stay the same across halt and resume, so connection texts handed out earlier
// still fit.
bool ScratchPgServer::halt() { return run({"halt", dir_.path()}); }
bool ScratchPgServer::resume() { return run({"resume", dir_.path()}); }

}  // namespace his::testing
