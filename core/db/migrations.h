#pragma once
// Numbered schema migrations, applied once each and recorded in the database.

#include <QList>
#include <QString>
#include <QStringList>

#include "core/db/database.h"

namespace his {

struct Migration {
  int number = 0;
  QString name;
  QString sql;  // already chosen for the engine
};

// Splits a script into statements at ";" outside quoted texts (E'..' with
// backslash escapes) and names, comments, dollar-quoted bodies and trigger
// bodies (BEGIN ... END;). Comment lines are dropped. The database layer
// refuses a text this finds several statements in, so it must never see one
// statement where the server sees two. PostgreSQL nests /* comments */
// ("/* a /* b */ c */" is one comment), SQLite ends one at the first "*/":
// nestedComments chooses which reading.
QStringList splitSqlStatements(const QString& script, bool nestedComments = true);

// Applies, in number order, the migrations the database has not recorded yet;
// each in one transaction. Returns the number of the newest one applied.
// "CREATE SEQUENCE name [START WITH n] [INCREMENT BY m]" and "CREATE OR REPLACE
// VIEW name" work on both engines.
// Applies, in order, each migration newer than the newest one applied, each
// in its own transaction. Refuses (DbError naming the file) two migrations of
// one number and a migration not yet applied whose number lies below the
// newest applied one: the schema's numbering is strictly linear.
int applyMigrations(Database& db, QList<Migration> migrations);

// "NNNN_name", as the migration's file is named.
QString migrationFileName(const Migration& m);

int currentMigration(Database& db);

}  // namespace his
