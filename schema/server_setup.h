#pragma once
// What the two-stage login needs on a PostgreSQL server that knows nothing of
// the system yet: the schema owner's role, the first-stage account's role,
// the database (owned by the schema owner), and the first stage's few rights.
//
//   const ServerSetup made = PrepareServer(main, "postgres", firstUser, firstPassword);
//   main.password = made.ownerPassword;  // empty: the owner's role was there already
//   db.connect(main);  install(db);  seedDemo(db);
//   FinishServerSetup(db, made, firstUser);

#include <QString>

#include "core/db/database.h"

namespace his::schema {

struct ServerSetup {
  // The owner's new password, when its role was made now (empty otherwise).
  QString ownerPassword;
  QStringList made;  // what was created, for the administrator to read
};

// Connects to the server's maintenance database as adminUser (its password
// found by the client library as for any PostgreSQL client: PGPASSWORD,
// ~/.pgpass, or a server that trusts the socket) and creates what is missing:
// the owner's role (Login.INI [MAIN] USERNAME) with a new random password, the
// first-stage role with its configured password, and the database that
// SERVERNAME names, owned by the owner. Roles that exist keep their
// passwords. Throws DbError for a name that is no plain SQL name and for
// every refusal of the server.
ServerSetup PrepareServer(const ConnectionSettings& main, const QString& adminUser, const QString& firstUser,
                          const QString& firstPassword);

// On the owner's connection, after the schema is in place: the first stage
// may insert into the connection log and read the owner's password, nothing
// else; a new owner password goes into XT_DBMS00, where the login reads it.
// Commits.
void FinishServerSetup(Database& owner, const ServerSetup& setup, const QString& firstUser);

// The SCRAM-SHA-256 verifier PostgreSQL keeps for a password, so that the
// password itself never reaches the server or its log.
QString ScramSha256Verifier(const QString& password, const QByteArray& salt, int iterations);

}  // namespace his::schema
