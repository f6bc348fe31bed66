#pragma once
// The accounts of one installation on a PostgreSQL server, each with what it
// needs and nothing more:
//
// - the schema owner ("<USERNAME>_owner"): owns the database and every object
//   of the schema; only his_dbadmin connects as it (migrations);
// - the working role (Login.INI [MAIN] USERNAME): the workstations' second
//   stage, whose password XT_DBMS00 keeps; it reads and writes the tables,
//   draws the sequences and calls the functions, and can change no object;
// - the first-stage role (FirstLogin.INI): reads the working role's row of
//   XT_DBMS00 and inserts into the connection log, nothing else.
//
//   ServerSetup made = PrepareServer(main, "postgres", firstUser, firstPassword);
//   main.user = made.roles.owner;  main.password = made.ownerPassword;
//   db.connect(main);  install(db);  seedDemo(db);
//   FinishServerSetup(db, made);
//
// Every object a later migration creates is the working role's to use at
// once: the owner's default privileges grant it.

#include <QString>
#include <QStringList>

#include "core/db/database.h"

namespace his::schema {

struct ServerRoles {
  QString owner;
  QString working;
  QString first;
};

// The schema owner of a working role: its name followed by "_owner".
QString OwnerRoleOf(const QString& working);

struct ServerSetup {
  ServerRoles roles;
  // The owner's password (kept in XT_DBMS00, or new): his_dbadmin connects with it.
  QString ownerPassword;
  // Passwords set now, to be kept in XT_DBMS00 (empty: the kept one stands).
  QString newOwnerPassword;
  QString newWorkingPassword;
  QStringList made;   // what was created or mended, for the administrator to read
  QStringList notes;  // what could not be done, and why
};

// Connects to the server's maintenance database as adminUser (its password
// found by the client library as for any PostgreSQL client: PGPASSWORD,
// ~/.pgpass, or a server that trusts the socket) and creates or mends the
// three roles, the database (owned by the owner; only the three may connect,
// none may make temporary tables there) and what the schema's objects need:
// objects a working role still owns from a set-up before the roles were
// parted go to the owner. Every other login role of the server that could
// connect to the databases "postgres" and "template1" keeps that right
// explicitly, while the installation's roles lose it. A role without a
// password kept in XT_DBMS00 (a new one, or one whose row is missing or
// cannot be deciphered with the installation's keys) gets a new random one;
// roles with a kept password keep it, the first-stage role keeps its own,
// as long as the server still takes it: a kept password it refuses (the
// role changed its own) is replaced by a new random one, the first stage's
// set back to the one given. In the installation's database the server
// functions that end or cancel other connections and the large-object
// functions are taken from PUBLIC (a note says so where the administrator
// is not allowed to).
// Throws DbError for a name that is no plain SQL name and for every refusal
// of the server.
ServerSetup PrepareServer(const ConnectionSettings& main, const QString& adminUser, const QString& firstUser,
                          const QString& firstPassword);

// On the owner's connection, after the schema is in place: the working and
// first-stage roles' rights (GrantWorkingRole), and the passwords set now
// kept in XT_DBMS00, where the login and his_dbadmin read them. Commits.
void FinishServerSetup(Database& owner, const ServerSetup& setup);

// On the owner's connection: the working role may read, insert, update and
// delete every table and view, draw every sequence and call every function
// of the schema, now and (by the owner's default privileges) every one a
// later migration creates; nobody else may call the functions; the
// first-stage role may insert into XT_XTLJ00 and read the working role's row
// of XT_DBMS00, whose other rows only the owner sees. A role that does not
// exist is left out. Commits.
void GrantWorkingRole(Database& owner, const ServerRoles& roles);

// The SCRAM-SHA-256 verifier PostgreSQL keeps for a password, so that the
// password itself never reaches the server or its log.
QString ScramSha256Verifier(const QString& password, const QByteArray& salt, int iterations);

// A password of 24 letters and digits: all that the stored-value format keeps.
QString RandomPassword();

}  // namespace his::schema
