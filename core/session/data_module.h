#pragma once
// The session's database: the first-stage connection "Login", the session's
// connection "His_DB", and the two-stage log-in that opens them.

#include <QString>

#include "core/db/database.h"

namespace his {

class TfrmDB {
 public:
  TfrmDB();
  ~TfrmDB();
  // The session's connection (second stage); every statement of the session runs here.
  Database DBHis{"His_DB"};
  // The first-stage connection, open only while the session is being opened.
  Database Database1{"Login"};
};

// The data module of the process, created by the run routine (or a test).
extern TfrmDB* frmDB;
// The session's connection; throws DbError when there is no data module.
Database& HisDb();

// How long a statement may wait for another workstation's lock, in seconds
// (Login.INI [MAIN] LOCKWAIT).
constexpr int kLockWaitMinSeconds = 1;
constexpr int kLockWaitMaxSeconds = 3600;

// Connection settings of the database named in Login.INI [MAIN] (engine,
// server, the schema user of the second stage, lock wait), with a relative
// SQLite file taken from the program folder. Throws DbError naming the key
// for a DBTYPE of no known engine, a LOCKWAIT that is no whole number of
// seconds in range, and a SERVERNAME that CheckServerName refuses.
ConnectionSettings MainConnectionSettings();

// A PostgreSQL SERVERNAME holds only the connection's place and its
// encryption: host, hostaddr, port, dbname, sslmode, sslrootcert,
// connect_timeout and application_name, each with a plain value (no blank,
// quote, backslash or ";"), the keys in lower case as the client library
// reads them and the port a number from 1 to 65535. Anything else (options,
// user, password, a service file, an empty SERVERNAME) is refused, the
// DbError naming the key.
void CheckServerName(const QString& server);

// The first-stage database account: FirstLogin.INI [MAIN] FirstName and
// FirstPass, or the installation's default of Security.INI. False when a
// stored value cannot be deciphered.
bool FirstStageAccount(QString* user, QString* password);

// The schema owner's password kept in XT_DBMS00 (SJKKL0, or the old format in
// SJKMM0 where SJKKL0 is empty or the schema has no such column). Throws
// DbError when the table cannot be read.
QString ReadSchemaPassword(Database& db, const QString& owner);

// Opens both stages and logs the connection. False after a failure (the
// program is then told to end, except for an unknown badge). The session's
// connection is then opened again through both stages, quietly, whenever a
// statement finds it lost (Database::setReopen); the details of the loss go
// to the trace log.
bool ConnectDatabase(TfrmDB& db, const QString& password, const QString& badge, const QString& caption,
                     const QString& systemCode);
// What VerifyUser answers besides an employee number (0 or more).
enum VerifyResult : int {
  VerifyUnknownBadge = -1,        // badge unknown or password mode unusable
  VerifyNoConnection = -2,        // the session or the system row is missing
  VerifyCardUnknown = -3,         // card mode: no valid card for the badge
  VerifyWrongPassword = -4,
  VerifyWrongCardPassword = -5,
  VerifyCardOnlyUnknown = -6,     // card-only mode: no valid card for the badge
};
// Operator 0 holds every right.
constexpr int AdministratorOperatorId = 0;
// An employee number that never logs in (a placeholder row of the schema).
constexpr int NoLoginOperatorId = 99999999;

// The operator's employee number (0 or more), or a VerifyResult.
int VerifyUser(Database& db, const QString& systemCode, const QString& badge, const QString& caption,
               const QString& password);
// Both of the above; -2 when the connection fails.
int ConnectAndVerify(TfrmDB& db, const QString& password, const QString& badge, const QString& caption,
                     const QString& systemCode);

// Opens `connection` for the integrated-report window: the database
// `dataSource` (a server or SQLite file as in Login.INI) on the engine of
// `query`, logged in as `user` with the schema password that XT_DBMS00 keeps
// for that user (read on `query`). False when the connection cannot be
// opened; errors of the read itself reach the caller as DbError.
bool ConnectAdo(Database& connection, Database& query, const QString& dataSource, const QString& user);

// One statement on the given connection; errors reach the caller.
void ExecSqlOn(Database& query, const QString& sql, const Binds& binds = {});

// The first IPv4 address of this host, dotted; empty when there is none.
QString GetLocalIPAddress();

}  // namespace his
