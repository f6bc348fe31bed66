#include "schema/server_setup.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "core/base/crypto.h"

namespace his::schema {

namespace {

// Role and database names go into statements that take no binds: only plain
// names pass, and the server quotes them itself (format's %I).
void requirePlainName(const QString& what, const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
  if (!plain.match(name).hasMatch())
    throw DbError(QStringLiteral("%1“%2”不是合法的数据库名称（字母、数字和下划线，字母或下划线开头）").arg(what, name));
}

// One statement of the server's own making from a template of format().
void execFormatted(Database& db, const QString& pattern, const QVariantList& args) {
  Binds binds{{":pattern", pattern}};
  QString call = QStringLiteral("select format(:pattern");
  for (int i = 0; i < args.size(); ++i) {
    const QString name = QStringLiteral(":a%1").arg(i);
    call += ", cast(" + name + " as text)";
    binds.push_back({name, args[i]});
  }
  db.exec(db.scalar(call + ")", binds).toString());
}

bool exists(Database& db, const QString& sql, const QString& name) {
  return db.scalar(sql, {{":n", name}}).toLongLong() > 0;
}

// A password of 24 letters and digits: all that the stored-value format keeps.
QString randomPassword() {
  static const char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  QString p;
  for (int i = 0; i < 24; ++i) p += QLatin1Char(kChars[QRandomGenerator::system()->bounded(int(sizeof kChars) - 1)]);
  return p;
}

QString dbNameOf(const QString& server) {
  for (const QString& part : server.split(' ', Qt::SkipEmptyParts))
    if (part.startsWith(QLatin1String("dbname="))) return part.mid(7);
  return {};
}

QString withDb(const QString& server, const QString& dbname) {
  QStringList parts;
  for (const QString& part : server.split(' ', Qt::SkipEmptyParts))
    if (!part.startsWith(QLatin1String("dbname=")) && !part.startsWith(QLatin1String("user="))) parts << part;
  parts << "dbname=" + dbname;
  return parts.join(' ');
}

void createRole(Database& admin, const QString& role, const QString& password) {
  QByteArray salt(16, '\0');
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
  execFormatted(admin, QStringLiteral("create role %I login password %L"),
                {role, ScramSha256Verifier(password, salt, 4096)});
}

}  // namespace

QString ScramSha256Verifier(const QString& password, const QByteArray& salt, int iterations) {
  const QByteArray salted =
      QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
  const QByteArray clientKey =
      QMessageAuthenticationCode::hash("Client Key", salted, QCryptographicHash::Sha256);
  const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
  const QByteArray serverKey =
      QMessageAuthenticationCode::hash("Server Key", salted, QCryptographicHash::Sha256);
  return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
      .arg(iterations)
      .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(storedKey.toBase64()),
           QString::fromLatin1(serverKey.toBase64()));
}

ServerSetup PrepareServer(const ConnectionSettings& main, const QString& adminUser, const QString& firstUser,
                          const QString& firstPassword) {
  if (main.engine != Engine::PostgreSQL) throw DbError(QStringLiteral("只有PostgreSQL数据库需要建立角色"));
  const QString owner = main.user.trimmed();
  const QString database = dbNameOf(main.server);
  requirePlainName(QStringLiteral("管理账号"), adminUser);
  requirePlainName(QStringLiteral("Login.INI [MAIN] USERNAME "), owner);
  requirePlainName(QStringLiteral("第一次连接的账号"), firstUser);
  requirePlainName(QStringLiteral("Login.INI [MAIN] SERVERNAME 的 dbname "), database);

  ServerSetup setup;
  Database admin("his_server_setup");
  ConnectionSettings a = main;
  a.server = withDb(main.server, QStringLiteral("postgres"));
  a.user = adminUser;
  a.password.clear();
  a.explicitTransactions = false;
  admin.connect(a);
  const QString roleExists = QStringLiteral("select count(*) from pg_roles where rolname = :n");
  if (!exists(admin, roleExists, owner)) {
    setup.ownerPassword = randomPassword();
    createRole(admin, owner, setup.ownerPassword);
    setup.made << "role " + owner;
  }
  if (!exists(admin, roleExists, firstUser)) {
    createRole(admin, firstUser, firstPassword);
    setup.made << "role " + firstUser;
  }
  if (!exists(admin, QStringLiteral("select count(*) from pg_database where datname = :n"), database)) {
    execFormatted(admin, QStringLiteral("create database %I owner %I encoding 'UTF8' template template0"),
                  {database, owner});
    setup.made << "database " + database;
  }
  execFormatted(admin, QStringLiteral("grant connect on database %I to %I"), {database, firstUser});
  admin.disconnect();

  // The owner creates the schema's tables; the first stage only reaches them.
  a.server = withDb(main.server, database);
  admin.connect(a);
  execFormatted(admin, QStringLiteral("grant usage, create on schema public to %I"), {owner});
  execFormatted(admin, QStringLiteral("grant usage on schema public to %I"), {firstUser});
  admin.disconnect();
  return setup;
}

void FinishServerSetup(Database& owner, const ServerSetup& setup, const QString& firstUser) {
  requirePlainName(QStringLiteral("第一次连接的账号"), firstUser);
  execFormatted(owner, QStringLiteral("grant insert on XT_XTLJ00 to %I"), {firstUser});
  execFormatted(owner, QStringLiteral("grant select on XT_DBMS00 to %I"), {firstUser});
  if (!setup.ownerPassword.isEmpty()) {
    const Binds binds{{":u", owner.settings().user.toUpper()},
                      {":kl", EncodeStoredValue("DBOWNER", setup.ownerPassword)}};
    if (owner.scalar("select count(*) from XT_DBMS00 where Upper(SJKYH0) = :u", {binds[0]}).toLongLong() > 0)
      owner.exec("update XT_DBMS00 set SJKKL0 = :kl, SJKMM0 = '' where Upper(SJKYH0) = :u", binds);
    else
      owner.exec("insert into XT_DBMS00 (SJKYH0, SYZT00, SJKKL0, SJKMM0) values (:u, '1', :kl, '')", binds);
  }
  owner.commit();
}

}  // namespace his::schema
