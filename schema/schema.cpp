/*
 * Builds the ordered list of schema migrations from the SQL files in the program's resources and
 * applies it to a database. The installer registers the procedures, then passes on the migrations
 * for the database's engine; reading the files is kept apart from merging them, so the merge also
 * works on texts given directly.
 */
#include "schema/schema.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace his::schema {

namespace {
QString readResource(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll());
}
}  // namespace

QList<Migration> migrations(Engine engine) {
  QList<std::pair<QString, QString>> files;
  for (const QString& file : QDir(":/schema/ddl").entryList(QDir::Files, QDir::Name))
    files.append({file, readResource(":/schema/ddl/" + file)});
  return migrationsFromFiles(files, engine);
}

QList<Migration> migrationsFromFiles(const QList<std::pair<QString, QString>>& files, Engine engine) {
  // The name part admits no dot, so an engine suffix lands in its own group: 0012_fees.pg.sql
  // gives 12, "fees" and "pg".
  static const QRegularExpression nameRe("^(\\d{4})_([A-Za-z0-9_]+?)(?:\\.(pg|sqlite))?\\.sql$");
  QMap<int, Migration> byNumber;
  QMap<int, QString> extra;
  QMap<int, std::pair<QString, QString>> nameOf;  // number -> (first file, name)
  for (const auto& [file, text] : files) {
    const auto m = nameRe.match(file);
    if (!m.hasMatch())
      throw DbError("schema file " + file + " is not named NNNN_name.sql, NNNN_name.pg.sql or NNNN_name.sqlite.sql");
    const int n = m.captured(1).toInt();
    const QString only = m.captured(3);
    // The engine-only files of a migration share its name; another name under
    // the same number is a second migration that would silently merge.
    if (const auto seen = nameOf.constFind(n); seen != nameOf.constEnd() && seen->second != m.captured(2))
      throw DbError("two migrations carry the number " + m.captured(1) + ": " + seen->first + " and " + file +
                    "; give the newer one the next free number");
    // Noted before the engine is looked at, so a clashing name throws even in a file this engine
    // skips.
    nameOf.insert(n, {file, m.captured(2)});
    if (only.isEmpty()) {
      byNumber[n].number = n;
      byNumber[n].name = m.captured(2);
      byNumber[n].sql = text;
    } else if ((only == "pg") == (engine == Engine::PostgreSQL)) {
      extra[n] += "\n" + text;
    }
  }
  // Appended only after every file is read: by name, .pg.sql sorts before .sql, yet the shared
  // text must come first.
  for (auto it = extra.begin(); it != extra.end(); ++it) {
    byNumber[it.key()].number = it.key();
    if (byNumber[it.key()].name.isEmpty()) byNumber[it.key()].name = "engine";
    byNumber[it.key()].sql += it.value();
  }
  // The map's keys put the migrations in ascending number, whatever the order of the files.
  return byNumber.values();
}

int install(Database& db) {
  registerProcedures();
  return applyMigrations(db, migrations(db.engine()));
}

}  // namespace his::schema
