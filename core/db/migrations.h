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

// Splits a script into statements at ";" outside quotes, dollar-quoted bodies
// and trigger bodies (BEGIN ... END;). Comment lines are dropped.
QStringList splitSqlStatements(const QString& script);

// Applies, in number order, the migrations the database has not recorded yet;
// each in one transaction. Returns the number of the newest one applied.
// "CREATE SEQUENCE name [START WITH n] [INCREMENT BY m]" works on both engines.
int applyMigrations(Database& db, QList<Migration> migrations);

int currentMigration(Database& db);

}  // namespace his
