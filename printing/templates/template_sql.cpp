#include "printing/templates/template_sql.h"

#include <map>
#include <memory>

namespace his::printing {

namespace {

// Where the text at i stops being part of a literal, comment or quoted name
// that starts there; i itself when none starts at i.
int skipQuoted(const QString& s, int i) {
  const QChar c = s.at(i);
  if (c == '\'' || c == '"') {
    int j = i + 1;
    while (j < s.size()) {
      if (s.at(j) == c) {
        if (j + 1 < s.size() && s.at(j + 1) == c) {  // a doubled quote stays inside
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    return int(s.size());
  }
  if (c == '-' && i + 1 < s.size() && s.at(i + 1) == '-') {
    const int end = s.indexOf('\n', i);
    return end < 0 ? int(s.size()) : end + 1;
  }
  if (c == '/' && i + 1 < s.size() && s.at(i + 1) == '*') {
    const int end = s.indexOf(QLatin1String("*/"), i + 2);
    return end < 0 ? int(s.size()) : end + 2;
  }
  return i;
}

QVariant boundValue(const TSqlParam& p) {
  if (p.valueType == 0 || p.valueType == 2) return p.sqlValue;
  const QString v = p.sqlValue.trimmed();
  bool ok = false;
  const qlonglong whole = v.toLongLong(&ok);
  if (ok) return whole;
  const double real = v.toDouble(&ok);
  if (ok) return real;
  throw TemplateSqlError(QStringLiteral("参数“%1”的值“%2”不是数字").arg(p.name, p.sqlValue));
}

}  // namespace

BoundSql BindTemplateSql(const QString& sql, const std::vector<TSqlParamList>& params) {
  BoundSql out;
  out.sql.reserve(sql.size());
  int i = 0;
  while (i < sql.size()) {
    const int skipped = skipQuoted(sql, i);
    if (skipped != i) {
      out.sql += QStringView(sql).mid(i, skipped - i);
      i = skipped;
      continue;
    }
    const QChar c = sql.at(i);
    if (c == ':' && i + 1 < sql.size() && sql.at(i + 1) == ':') {  // a cast, not a parameter
      out.sql += QLatin1String("::");
      i += 2;
      continue;
    }
    if (c == ':') {
      const TSqlParam* best = nullptr;
      for (const TSqlParamList& p : params) {
        const QString& name = p.param.name;
        if (name.isEmpty() || (best && best->name.size() >= name.size())) continue;
        if (QStringView(sql).mid(i + 1, name.size()) == name) best = &p.param;
      }
      if (best) {
        const QString bind = QStringLiteral(":tp%1").arg(out.binds.size() + 1);
        out.binds.push_back({bind, boundValue(*best)});
        out.sql += bind;
        i += 1 + int(best->name.size());
        continue;
      }
    }
    out.sql += c;
    ++i;
  }
  return out;
}

Database& ReadOnlyConnection(Database& db) {
  static std::map<QString, std::unique_ptr<Database>> connections;
  std::unique_ptr<Database>& ro = connections[db.connectionName()];
  const ConnectionSettings& want = db.settings();
  if (ro && ro->isConnected() &&
      (ro->settings().server != want.server || ro->settings().user != want.user || ro->engine() != want.engine))
    ro->disconnect();
  if (!ro) ro = std::make_unique<Database>(db.connectionName() + QStringLiteral("_readonly"));
  if (!ro->isConnected()) {
    ConnectionSettings s = want;
    s.explicitTransactions = true;
    ro->connect(s);
    // SQLite: nothing this connection runs may change the file; PostgreSQL:
    // every transaction of the session is a read-only one.
    if (s.engine == Engine::SQLite)
      ro->exec(QStringLiteral("PRAGMA query_only = 1"));
    else
      ro->exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
    ro->commit();
  }
  return *ro;
}

bool IsQueryText(const QString& sql) {
  int i = 0;
  for (;;) {
    while (i < sql.size() && (sql.at(i).isSpace() || sql.at(i) == '(')) ++i;
    const int skipped = i < sql.size() ? skipQuoted(sql, i) : i;
    if (skipped == i || sql.at(i) == '\'' || sql.at(i) == '"') break;
    i = skipped;
  }
  const QString word = sql.mid(i, 6).toLower();
  return word.startsWith(QLatin1String("select")) || word.startsWith(QLatin1String("with"));
}

GridRowSet RunStoredSelect(Database& db, const QString& sql, const std::vector<TSqlParamList>& params) {
  if (!IsQueryText(sql)) throw TemplateSqlError(QStringLiteral("只能执行查询语句"));
  const BoundSql bound = BindTemplateSql(sql, params);
  Database& ro = ReadOnlyConnection(db);
  struct EndRead {
    Database& db;
    ~EndRead() {
      try {
        db.rollback();
      } catch (const DbError&) {
      }
    }
  } end{ro};
  // Each read is a transaction of its own, ended (rolled back) after it, so
  // nothing a select might have done outlives it.
  ro.rollback();
  QSqlQuery q = ro.select(bound.sql, bound.binds);
  return GridRowSet::FromQuery(q);
}

}  // namespace his::printing
