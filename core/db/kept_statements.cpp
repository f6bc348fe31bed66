/*
 * Runs statements inside a stored-procedure call on prepared queries that are kept per connection
 * and looked up by their exact SQL text, so a repeat only binds and executes. Outside a call, or
 * with no transaction open, the work goes through Database::select instead. KeptExec and
 * KeptScalar wrap KeptStatement and finish the query for their callers.
 */
#include "core/db/kept_statements.h"

#include <QSqlDriver>
#include <QSqlError>
#include <map>
#include <memory>

namespace his {

namespace {

class KeptQueries : public QObject {
 public:
  std::map<QString, std::unique_ptr<QSqlQuery>> queries;
};

}  // namespace

// The result refers either to `own`, which must outlive it, or to the shared kept query, whose
// rows are replaced when the same text runs again.
QSqlQuery& KeptStatement(Database& db, const QString& sql, const Binds& binds, QSqlQuery& own) {
  if (db.procedureDepth() == 0 || !db.inTransaction()) {
    own = db.select(sql, binds);
    return own;
  }
  if (const DbError* failed = db.procedureFailure())
    throw DbError("an earlier statement of this procedure failed: " + failed->text(), sql);
  QSqlDriver* driver = db.qdb().driver();
  const QString owner = QStringLiteral("his_kept_statements");
  auto* kept = static_cast<KeptQueries*>(driver->findChild<QObject*>(owner, Qt::FindDirectChildrenOnly));
  if (!kept) {
    kept = new KeptQueries;
    kept->setObjectName(owner);
    // As the driver's child, the holder is deleted with it.
    kept->setParent(driver);
  }
  auto it = kept->queries.find(sql);
  if (it == kept->queries.end()) {
    auto q = std::make_unique<QSqlQuery>(db.qdb());
    if (!q->prepare(sql)) throw DbError(q->lastError().text(), sql);
    // Stored only once prepared, so a text that failed is prepared anew next time.
    it = kept->queries.emplace(sql, std::move(q)).first;
  }
  QSqlQuery& q = *it->second;
  for (const auto& [name, value] : binds) q.bindValue(name.startsWith(':') ? name : ":" + name, value);
  if (!q.exec()) {
    // Copied before finish(), which can reset the query's error.
    const QSqlError e = q.lastError();
    q.finish();
    // lock_not_available: the rows stayed locked longer than the connection waits.
    if (e.nativeErrorCode() == QLatin1String("55P03"))
      throw DbError(lockWaitText(db.settings().lockWaitMs) + "\n" + e.text(), sql);
    throw DbError(e.text(), sql);
  }
  return q;
}

void KeptExec(Database& db, const QString& sql, const Binds& binds) {
  QSqlQuery own;
  KeptStatement(db, sql, binds, own).finish();
}

QVariant KeptScalar(Database& db, const QString& sql, const Binds& binds) {
  QSqlQuery own;
  QSqlQuery& q = KeptStatement(db, sql, binds, own);
  QVariant v;
  if (q.next()) v = q.value(0);
  q.finish();
  return v;
}

}  // namespace his
