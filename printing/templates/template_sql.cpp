#include "printing/templates/template_sql.h"

#include "core/db/sql_text.h"

#include <map>
#include <memory>

namespace his::printing {

namespace {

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
    const int skipped = SqlQuotedEnd(sql, i);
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
    // every transaction of the session is a read-only one. A reconnect
    // forgets both, so each read sets its own again (selectStored).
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
    const int skipped = i < sql.size() ? SqlQuotedEnd(sql, i) : i;
    if (skipped == i || sql.at(i) == '\'' || sql.at(i) == '"' || sql.at(i) == '$') break;
    i = skipped;
  }
  const QString word = sql.mid(i, 6).toLower();
  return word.startsWith(QLatin1String("select")) || word.startsWith(QLatin1String("with"));
}

GridRowSet RunStoredSelect(Database& db, const QString& sql, const std::vector<TSqlParamList>& params) {
  if (!IsQueryText(sql)) throw TemplateSqlError(QStringLiteral("只能执行查询语句"));
  const BoundSql bound = BindTemplateSql(sql, params);
  for (int attempt = 0;; ++attempt) {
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
    try {
      QSqlQuery q = ro.selectStored(bound.sql, bound.binds);
      return GridRowSet::FromQuery(q);
    } catch (const DbError& e) {
      // A read changes nothing: once the lost connection is open again it
      // is simply read again.
      if (!e.connectionLost() || attempt > 0 || !ro.isConnected()) throw;
    }
  }
}

}  // namespace his::printing
