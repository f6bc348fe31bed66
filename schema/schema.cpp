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
  static const QRegularExpression nameRe("^(\\d{4})_([A-Za-z0-9_]+?)(?:\\.(pg|sqlite))?\\.sql$");
  QMap<int, Migration> byNumber;
  QMap<int, QString> extra;
  const QStringList files = QDir(":/schema/ddl").entryList(QDir::Files, QDir::Name);
  for (const QString& file : files) {
    const auto m = nameRe.match(file);
    if (!m.hasMatch()) continue;
    const int n = m.captured(1).toInt();
    const QString only = m.captured(3);
    const QString text = readResource(":/schema/ddl/" + file);
    if (only.isEmpty()) {
      byNumber[n].number = n;
      byNumber[n].name = m.captured(2);
      byNumber[n].sql = text;
    } else if ((only == "pg") == (engine == Engine::PostgreSQL)) {
      extra[n] += "\n" + text;
    }
  }
  for (auto it = extra.begin(); it != extra.end(); ++it) {
    byNumber[it.key()].number = it.key();
    if (byNumber[it.key()].name.isEmpty()) byNumber[it.key()].name = "engine";
    byNumber[it.key()].sql += it.value();
  }
  return byNumber.values();
}

int install(Database& db) {
  registerProcedures();
  return applyMigrations(db, migrations(db.engine()));
}

}  // namespace his::schema
