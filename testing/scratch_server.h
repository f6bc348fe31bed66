#pragma once
// A PostgreSQL cluster of one test's own (scripts/pg-test-server.sh), for
// what the shared test server must not see: a server that asks every
// connection for its password, a server stopped and started again under a
// logged-in session, the roles and rights of a whole server.
//
//   ScratchPgServer pg(ScratchPgServer::Passwords);
//   if (!pg.started()) GTEST_SKIP() << pg.error();
//   ini.setValue("MAIN", "SERVERNAME", pg.server("wardfold"));
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include "core/db/database.h"

namespace his::testing {

class ScratchPgServer {
 public:
  enum Auth { Trust, Passwords };
  explicit ScratchPgServer(Auth auth);
  ~ScratchPgServer();
  ScratchPgServer(const ScratchPgServer&) = delete;
  ScratchPgServer& operator=(const ScratchPgServer&) = delete;

  bool started() const { return started_; }
  const QString& error() const { return error_; }
  // The connection text of one of its databases over its socket, and over
  // TCP on 127.0.0.1 (where it listens too).
  QString server(const QString& dbname) const;
  QString tcpServer(const QString& dbname) const;
  QString socketDir() const { return dir_.path(); }
  int port() const { return port_; }
  // The superuser "postgres" and its password (empty on a trusting server).
  QString superuserPassword() const { return password_; }
  // The superuser's connection to a database, every statement committing at once.
  ConnectionSettings adminSettings(const QString& dbname = QStringLiteral("postgres")) const;
  // The environment of a program run as the server's administrator: the
  // superuser's password in PGPASSWORD.
  QProcessEnvironment adminEnvironment() const;

  // Stops the server (fast: sessions are ended) and starts it again.
  bool halt();
  bool resume();

 private:
  bool run(const QStringList& args, QString* out = nullptr);
  QTemporaryDir dir_;
  int port_ = 0;
  QString password_;
  bool started_ = false;
  QString error_;
};

}  // namespace his::testing
