#pragma once
// Statements a stored procedure runs on every call, kept prepared on the
// connection instead of prepared afresh each time: on PostgreSQL a fresh one
// costs two round trips more (prepare, deallocate), on SQLite its parse. The
// driver owns them; they go with the connection.
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include "core/db/database.h"

namespace his {

// Runs one statement and gives its query, positioned before the first row.
// Kept prepared inside a procedure frame and a transaction (a failure then
// fails the whole call, so the statement needs no savepoint of its own, and on
// SQLite the transaction already holds the write lock); run the ordinary way
// otherwise, in `own`. Finish the query before the same text runs again.
QSqlQuery& KeptStatement(Database& db, const QString& sql, const Binds& binds, QSqlQuery& own);

// The same for a statement without rows, and for the first field of the first
// row (a null QVariant when there is none).
void KeptExec(Database& db, const QString& sql, const Binds& binds = {});
QVariant KeptScalar(Database& db, const QString& sql, const Binds& binds = {});

}  // namespace his
