#include "schema/server_setup.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>

#include "core/base/crypto.h"
#include "core/session/data_module.h"
#include "core/session/login_refusal.h"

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

bool roleExists(Database& db, const QString& role) {
  return exists(db, QStringLiteral("select count(*) from pg_roles where rolname = :n"), role);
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

QString verifierOf(const QString& password) {
  QByteArray salt(16, '\0');
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
  return ScramSha256Verifier(password, salt, 4096);
}

// The password XT_DBMS00 keeps for a role: empty without a row (or without
// the table); a kept value this folder's keys cannot read is refused, so
// that a folder with other keys never replaces a password the workstations
// still read with theirs.
QString keptPassword(Database& db, const QString& role) {
  if (!db.hasTable(QStringLiteral("XT_DBMS00"))) return {};
  const QVariant stored = db.scalar(
      "select NVL(SJKKL0, '') || NVL(SJKMM0, '') from XT_DBMS00 where SYZT00 = '1' and Upper(SJKYH0) = :u",
      {{":u", role.toUpper()}});
  if (stored.isNull() || stored.toString().trimmed().isEmpty()) return {};
  const QString password = ReadSchemaPassword(db, role);
  bool typed = !password.isEmpty();
  for (const QChar c : password) typed = typed && c.isPrint() && c != QChar::ReplacementCharacter;
  if (!typed)
    throw DbError(QStringLiteral("XT_DBMS00中为%1保存的密码无法用本目录的Security.INI解读：请使用本院各工作站共用的Security.INI")
                      .arg(role));
  return password;
}

// Attributes no account of a workstation or of the schema needs.
void dropPowers(Database& admin, const QString& role, QStringList* made) {
  const bool powerful = admin.scalar(
      "select count(*) from pg_roles where rolname = :n and (rolsuper or rolcreaterole or rolcreatedb "
      "or rolreplication or rolbypassrls)",
      {{":n", role}}).toLongLong() > 0;
  if (!powerful) return;
  execFormatted(admin, QStringLiteral("alter role %I nosuperuser nocreaterole nocreatedb noreplication nobypassrls"),
                {role});
  *made << "rights of role " + role + " reduced";
}

// Connecting to the server's own databases is no business of the
// installation's roles. The right comes from PUBLIC, which cannot be taken
// from one role alone: it is taken from PUBLIC, and every other login role
// that had it through PUBLIC keeps it by a grant of its own.
void closeServerDatabases(Database& admin, const ServerRoles& roles, ServerSetup* setup) {
  for (const QString& database : {QStringLiteral("postgres"), QStringLiteral("template1")}) {
    try {
      const bool open = admin.scalar(
          "select count(*) from pg_database where datname = :d and (datacl is null or exists "
          "(select 1 from aclexplode(datacl) a where a.grantee = 0 and a.privilege_type = 'CONNECT'))",
          {{":d", database}}).toLongLong() > 0;
      if (open) {
        QStringList others;
        {
          QSqlQuery q = admin.select(
              "select rolname from pg_roles where rolcanlogin and not rolsuper and rolname !~ '^pg_' "
              "and rolname not in (:o, :w, :f) order by rolname",
              {{":o", roles.owner}, {":w", roles.working}, {":f", roles.first}});
          while (q.next()) others << q.value(0).toString();
        }
        for (const QString& other : others)
          execFormatted(admin, QStringLiteral("grant connect on database %I to %I"), {database, other});
        execFormatted(admin, QStringLiteral("revoke connect on database %I from public"), {database});
        setup->made << "database " + database + " closed to roles without a grant of their own";
      }
      for (const QString& role : {roles.owner, roles.working, roles.first})
        execFormatted(admin, QStringLiteral("revoke connect, temporary on database %I from %I"), {database, role});
    } catch (const DbError& e) {
      setup->notes << "database " + database + " is still open to every role: " + e.text();
    }
  }
}

// Objects a working role owns from a set-up before the roles were parted go
// to the owner (tables take their indexes and column sequences along).
void handObjectsToOwner(Database& admin, const ServerRoles& roles, QStringList* made) {
  QStringList statements;
  {
    QSqlQuery q = admin.select(
        "select format('alter %s %s owner to %I', case c.relkind when 'v' then 'view' "
        "when 'm' then 'materialized view' when 'S' then 'sequence' when 'f' then 'foreign table' "
        "else 'table' end, c.oid::regclass, cast(:o as text)) "
        "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
        "where n.nspname = 'public' and c.relkind in ('r', 'p', 'v', 'm', 'S', 'f') "
        "and pg_get_userbyid(c.relowner) = :w and not (c.relkind = 'S' and exists (select 1 from pg_depend d "
        "where d.classid = 'pg_class'::regclass and d.objid = c.oid and d.deptype in ('a', 'i'))) "
        "union all select format('alter function %s owner to %I', p.oid::regprocedure, cast(:o2 as text)) "
        "from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
        "where n.nspname = 'public' and pg_get_userbyid(p.proowner) = :w2",
        {{":o", roles.owner}, {":w", roles.working}, {":o2", roles.owner}, {":w2", roles.working}});
    while (q.next()) statements << q.value(0).toString();
  }
  for (const QString& statement : statements) admin.exec(statement);
  if (!statements.isEmpty())
    *made << QStringLiteral("%1 objects of %2 handed to %3").arg(statements.size()).arg(roles.working, roles.owner);
}

// The row of XT_DBMS00 that keeps a role's password (the schema's version
// copied into a new row, where the login reads it).
void keepPassword(Database& owner, const QString& role, const QString& id, const QString& password) {
  const Binds binds{{":u", role.toUpper()}, {":kl", EncodeStoredValue(id, password)}};
  if (owner.scalar("select count(*) from XT_DBMS00 where Upper(SJKYH0) = :u", {binds[0]}).toLongLong() > 0) {
    owner.exec("update XT_DBMS00 set SJKKL0 = :kl, SJKMM0 = '', SYZT00 = '1' where Upper(SJKYH0) = :u", binds);
  } else {
    const QVariant version = owner.scalar("select max(DBBB00) from XT_DBMS00");
    owner.exec("insert into XT_DBMS00 (SJKYH0, SYZT00, SJKKL0, SJKMM0, DBBB00) values (:u, '1', :kl, '', :v)",
               {binds[0], binds[1], {":v", version}});
  }
}

// Server functions no workstation needs and a stored report's select could
// call to reach beyond its read: ending or cancelling other connections and
// large objects. Their right to run comes from PUBLIC, which only their
// owner (the server's superuser) can take back; it is taken in the
// installation's database alone, where only the installation's roles connect.
void closeServerFunctions(Database& admin, const ServerRoles& roles, ServerSetup* setup) {
  static const char kFunctions[] =
      "select p.oid::regprocedure::text from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
      "where n.nspname = 'pg_catalog' and (p.proname in ('pg_terminate_backend', 'pg_cancel_backend', "
      "'loread', 'lowrite') or p.proname like :lo) ";
  const Binds lo{{":lo", QStringLiteral("lo\\_%")}};
  QStringList open;
  {
    QSqlQuery q = admin.select(QString::fromLatin1(kFunctions) +
                                   "and exists (select 1 from aclexplode(coalesce(p.proacl, acldefault('f', p.proowner))) a "
                                   "where a.grantee = 0 and a.privilege_type = 'EXECUTE') order by 1",
                               lo);
    while (q.next()) open << q.value(0).toString();
  }
  for (const QString& function : open)
    execFormatted(admin, QStringLiteral("revoke execute on function %s from public"), {function});
  if (!open.isEmpty()) setup->made << QStringLiteral("%1 server functions closed to the workstations").arg(open.size());
  for (const QString& role : {roles.working, roles.first}) {
    if (!roleExists(admin, role)) continue;
    Binds binds = lo;
    binds.push_back({":r", role});
    const QVariant left = admin.scalar(
        "select string_agg(f, ', ') from (" + QString::fromLatin1(kFunctions) +
            "and has_function_privilege(cast(:r as name), p.oid, 'EXECUTE') order by 1) x (f)",
        binds);
    if (!left.isNull() && !left.toString().isEmpty())
      setup->notes << role + " may still call " + left.toString() +
                          ": only the server's superuser can take these from PUBLIC";
  }
}

// Whether a password opens its role: the server's word, asked by logging in
// with it (a server that trusts the connection says yes to any).
bool passwordOpens(const ConnectionSettings& main, const QString& role, const QString& password) {
  Database probe(QStringLiteral("his_server_setup_probe"));
  ConnectionSettings s = main;
  s.user = role;
  s.password = password;
  s.explicitTransactions = false;
  try {
    probe.connect(s);
  } catch (const DbError& e) {
    if (RefusedAccount(e.text())) return false;
    throw;
  }
  probe.disconnect();
  return true;
}

}  // namespace

QString OwnerRoleOf(const QString& working) { return working.trimmed() + QStringLiteral("_owner"); }

QString RandomPassword() {
  static const char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  QString p;
  for (int i = 0; i < 24; ++i) p += QLatin1Char(kChars[QRandomGenerator::system()->bounded(int(sizeof kChars) - 1)]);
  return p;
}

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
  ServerSetup setup;
  ServerRoles& roles = setup.roles;
  roles.working = main.user.trimmed();
  roles.owner = OwnerRoleOf(roles.working);
  roles.first = firstUser;
  const QString database = dbNameOf(main.server);
  requirePlainName(QStringLiteral("管理账号"), adminUser);
  requirePlainName(QStringLiteral("Login.INI [MAIN] USERNAME "), roles.working);
  requirePlainName(QStringLiteral("数据库所有者"), roles.owner);
  requirePlainName(QStringLiteral("第一次连接的账号"), roles.first);
  requirePlainName(QStringLiteral("Login.INI [MAIN] SERVERNAME 的 dbname "), database);

  Database admin("his_server_setup");
  ConnectionSettings a = main;
  a.server = withDb(main.server, QStringLiteral("postgres"));
  a.user = adminUser;
  a.password.clear();
  a.explicitTransactions = false;
  admin.connect(a);
  const bool databaseExists =
      exists(admin, QStringLiteral("select count(*) from pg_database where datname = :n"), database);

  // The passwords the schema keeps, read before anything changes.
  QString keptOwner, keptWorking;
  if (databaseExists) {
    Database reader("his_server_setup_keys");
    ConnectionSettings r = a;
    r.server = withDb(main.server, database);
    reader.connect(r);
    keptOwner = keptPassword(reader, roles.owner);
    keptWorking = keptPassword(reader, roles.working);
  }

  const auto account = [&](const QString& role, const QString& kept, QString* fresh) {
    if (!roleExists(admin, role)) {
      *fresh = RandomPassword();
      execFormatted(admin, QStringLiteral("create role %I login password %L"), {role, verifierOf(*fresh)});
      setup.made << "created role " + role;
    } else if (kept.isEmpty()) {
      *fresh = RandomPassword();
      execFormatted(admin, QStringLiteral("alter role %I login password %L"), {role, verifierOf(*fresh)});
      setup.made << "new password for role " + role;
    }
    dropPowers(admin, role, &setup.made);
  };
  account(roles.owner, keptOwner, &setup.newOwnerPassword);
  setup.ownerPassword = setup.newOwnerPassword.isEmpty() ? keptOwner : setup.newOwnerPassword;
  account(roles.working, keptWorking, &setup.newWorkingPassword);
  if (!roleExists(admin, roles.first)) {
    execFormatted(admin, QStringLiteral("create role %I login password %L"), {roles.first, verifierOf(firstPassword)});
    setup.made << "created role " + roles.first;
  }
  dropPowers(admin, roles.first, &setup.made);
  // Neither workstation role may act as the owner.
  for (const QString& member : {roles.working, roles.first}) {
    if (admin.scalar("select count(*) from pg_auth_members where roleid = to_regrole(:o) and member = to_regrole(:m)",
                     {{":o", roles.owner}, {":m", member}}).toLongLong() > 0)
      execFormatted(admin, QStringLiteral("revoke %I from %I"), {roles.owner, member});
  }

  if (!databaseExists) {
    execFormatted(admin, QStringLiteral("create database %I owner %I encoding 'UTF8' template template0"),
                  {database, roles.owner});
    setup.made << "created database " + database;
  } else if (admin.scalar("select pg_get_userbyid(datdba) from pg_database where datname = :n", {{":n", database}})
                 .toString() != roles.owner) {
    execFormatted(admin, QStringLiteral("alter database %I owner to %I"), {database, roles.owner});
    setup.made << "database " + database + " owned by " + roles.owner;
  }
  // Only the installation's roles connect; none makes temporary tables.
  execFormatted(admin, QStringLiteral("revoke all on database %I from public"), {database});
  execFormatted(admin, QStringLiteral("revoke all on database %I from %I, %I"), {database, roles.working, roles.first});
  execFormatted(admin, QStringLiteral("grant connect on database %I to %I, %I"), {database, roles.working, roles.first});
  closeServerDatabases(admin, roles, &setup);
  admin.disconnect();

  // The owner creates the schema's objects; the other two only reach them.
  a.server = withDb(main.server, database);
  admin.connect(a);
  handObjectsToOwner(admin, roles, &setup.made);
  execFormatted(admin, QStringLiteral("revoke create on schema public from public"), {});
  execFormatted(admin, QStringLiteral("grant usage, create on schema public to %I"), {roles.owner});
  execFormatted(admin, QStringLiteral("revoke create on schema public from %I, %I"), {roles.working, roles.first});
  execFormatted(admin, QStringLiteral("grant usage on schema public to %I, %I"), {roles.working, roles.first});
  closeServerFunctions(admin, roles, &setup);

  // Any role may change its own password, and the workstations can read
  // the working role's and the first stage's: a kept password that no
  // longer opens its role is replaced (the first stage's set back to the
  // one FirstLogin.INI holds), so that the workstations log in again.
  if (databaseExists) {
    ConnectionSettings installed = main;
    installed.server = withDb(main.server, database);
    const auto renew = [&](const QString& role, const QString& kept, QString* fresh) {
      if (kept.isEmpty() || passwordOpens(installed, role, kept)) return;
      *fresh = RandomPassword();
      execFormatted(admin, QStringLiteral("alter role %I password %L"), {role, verifierOf(*fresh)});
      setup.made << "new password for role " + role + ": the kept one no longer opened it";
    };
    renew(roles.owner, keptOwner, &setup.newOwnerPassword);
    if (!setup.newOwnerPassword.isEmpty()) setup.ownerPassword = setup.newOwnerPassword;
    renew(roles.working, keptWorking, &setup.newWorkingPassword);
    if (!firstPassword.isEmpty() && !passwordOpens(installed, roles.first, firstPassword)) {
      execFormatted(admin, QStringLiteral("alter role %I password %L"), {roles.first, verifierOf(firstPassword)});
      setup.made << "password of role " + roles.first + " set back to FirstLogin.INI's: it no longer opened it";
    }
  }
  admin.disconnect();
  return setup;
}

void GrantWorkingRole(Database& owner, const ServerRoles& roles) {
  const QString& o = roles.owner;
  const bool working = !roles.working.isEmpty() && roles.working != o && roleExists(owner, roles.working);
  const bool first = !roles.first.isEmpty() && roles.first != o && roleExists(owner, roles.first);
  // Functions are nobody's to call but the roles' that are granted them.
  execFormatted(owner, QStringLiteral("alter default privileges for role %I revoke execute on functions from public"), {o});
  execFormatted(owner, QStringLiteral("revoke execute on all functions in schema public from public"), {});
  if (working) {
    const QString& w = roles.working;
    execFormatted(owner,
                  QStringLiteral("alter default privileges for role %I in schema public "
                                 "grant select, insert, update, delete on tables to %I"),
                  {o, w});
    execFormatted(owner, QStringLiteral("alter default privileges for role %I in schema public grant usage on sequences to %I"),
                  {o, w});
    execFormatted(owner, QStringLiteral("alter default privileges for role %I in schema public grant execute on functions to %I"),
                  {o, w});
    execFormatted(owner, QStringLiteral("grant select, insert, update, delete on all tables in schema public to %I"), {w});
    execFormatted(owner, QStringLiteral("grant usage on all sequences in schema public to %I"), {w});
    execFormatted(owner, QStringLiteral("grant execute on all functions in schema public to %I"), {w});
    // The password table: its own row to read, nothing to write.
    execFormatted(owner, QStringLiteral("revoke all on XT_DBMS00 from %I"), {w});
    execFormatted(owner, QStringLiteral("grant select on XT_DBMS00 to %I"), {w});
  }
  if (first) {
    const QString& f = roles.first;
    execFormatted(owner, QStringLiteral("revoke all on XT_DBMS00 from %I"), {f});
    execFormatted(owner, QStringLiteral("revoke all on XT_XTLJ00 from %I"), {f});
    execFormatted(owner, QStringLiteral("grant select on XT_DBMS00 to %I"), {f});
    execFormatted(owner, QStringLiteral("grant insert on XT_XTLJ00 to %I"), {f});
    // The connection log's insert stamps the server's date and time.
    execFormatted(owner, QStringLiteral("grant execute on function server_date(), server_time() to %I"), {f});
  }
  // Only the working role's row is to be read: the owner's password is the owner's.
  owner.exec("alter table XT_DBMS00 enable row level security");
  owner.exec("drop policy if exists his_login_row on XT_DBMS00");
  if (working || first) {
    QStringList readers;
    if (working) readers << roles.working;
    if (first) readers << roles.first;
    QString pattern = QStringLiteral("create policy his_login_row on XT_DBMS00 for select to ");
    QVariantList args;
    for (int i = 0; i < readers.size(); ++i) {
      pattern += i ? QStringLiteral(", %I") : QStringLiteral("%I");
      args << readers[i];
    }
    pattern += QStringLiteral(" using (upper(SJKYH0) = upper(%L))");
    args << roles.working;
    execFormatted(owner, pattern, args);
  }
  owner.commit();
}

void FinishServerSetup(Database& owner, const ServerSetup& setup) {
  if (!setup.newOwnerPassword.isEmpty()) keepPassword(owner, setup.roles.owner, "DBOWNER", setup.newOwnerPassword);
  if (!setup.newWorkingPassword.isEmpty()) keepPassword(owner, setup.roles.working, "DBUSER", setup.newWorkingPassword);
  owner.commit();
  GrantWorkingRole(owner, setup.roles);
}

}  // namespace his::schema
