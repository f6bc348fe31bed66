#pragma once
// SQL texts kept in the database (a template's F_Sql, a grid's F_Sql, the
// alternative texts and the dialog's list sources) run as data: on the
// session's read-only connection, one statement, and each ":name" of a
// parameter written outside a literal, comment or quoted name becomes a bind
// of ours (":tp1", ":tp2" ...). Names may be Chinese and may begin one
// another: the longest name that fits is the one meant. A parameter of value
// kind 0 or 2 binds as text, any other as a number; a value that is no
// number is refused naming the parameter.
#include <QString>
#include <stdexcept>
#include <vector>

#include "core/db/database.h"
#include "core/widgets/grid_model.h"
#include "printing/templates/template_model.h"

namespace his::printing {

// A stored statement refused before it ran (a parameter value of the wrong kind).
class TemplateSqlError : public std::runtime_error {
 public:
  explicit TemplateSqlError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
  const QString& text() const { return text_; }

 private:
  QString text_;
};

struct BoundSql {
  QString sql;
  Binds binds;
};
// Throws TemplateSqlError for a value that must be a number and is not.
BoundSql BindTemplateSql(const QString& sql, const std::vector<TSqlParamList>& params);

// The connection stored selects run on, beside the session's own: it reads
// what is committed and cannot write (SQLite: query_only; PostgreSQL: each
// transaction read-only). Made on first use for each session connection.
Database& ReadOnlyConnection(Database& db);
// Whether a stored text is a query (begins with select or with).
bool IsQueryText(const QString& sql);

// Runs a stored select read-only and fetches every row; a text that is no
// query is refused. Throws DbError or
// TemplateSqlError; the read-only transaction is ended either way.
GridRowSet RunStoredSelect(Database& db, const QString& sql, const std::vector<TSqlParamList>& params = {});

}  // namespace his::printing
