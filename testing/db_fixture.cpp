#include "testing/db_fixture.h"
#include "testing/test_paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <stdexcept>
#include <cstdlib>

#include "core/session/app_control.h"
#include "core/base/app_paths.h"
#include "core/base/crypto.h"
#include "core/base/ini_file.h"
#include "schema/schema.h"

namespace his::testing {

namespace {
const char kOwner[] = "km_Verdanto";
}  // namespace


ConnectionSettings pgAdminSettings() {
  ConnectionSettings s;
  s.engine = Engine::PostgreSQL;
  s.server = pgServerWithDb("postgres");
  s.user = pgUser();
  s.explicitTransactions = false;
  // Test processes wait on each other's template build, which takes longer
  // than a workstation's lock wait on a busy machine.
  s.lockWaitMs = 30 * 60 * 1000;
  return s;
}

namespace {

QString tag() { return QString::number(QCoreApplication::applicationPid()); }

void buildTemplate(const ConnectionSettings& s) {
  Database tpl("his_template_builder");
  tpl.connect(s);
  schema::install(tpl);
  schema::seedDemo(tpl);
  tpl.disconnect();
}

// Names the schema a template holds, so a run never copies a template that
// another build of the tree made.
QString schemaKey(Engine engine) {
  QByteArray key;
  for (const Migration& m : schema::migrations(engine)) key += m.sql.toUtf8();
  return QString::number(qHash(key), 16);
}

// The test run's name when scripts/test.sh runs the tests: their processes
// then share one template per engine, built by the first of them.
QString testRun() { return QString::fromLocal8Bit(qgetenv("HIS_TEST_RUN")).trimmed(); }

// The SQLite template: installing and seeding the schema costs about a second
// of processor time, more than most tests take, so the processes of one run
// build it once (the others wait on a lock file) and each test copies it. A
// process outside a run builds its own and removes it at exit.
QString sqliteTemplate() {
  static QString path;
  if (!path.isEmpty()) return path;
  ConnectionSettings s;
  s.engine = Engine::SQLite;
  s.user = kOwner;
  const QString run = testRun();
  if (run.isEmpty()) {
    path = QDir::temp().filePath("his_tpl_" + tag() + ".db");
    QFile::remove(path);
    s.server = path;
    buildTemplate(s);
    std::atexit([] { QFile::remove(path); });
    return path;
  }
  const QString shared = QDir::temp().filePath("his_tpl_" + run + "_" + schemaKey(Engine::SQLite) + ".db");
  QLockFile lock(shared + ".lock");
  // A builder that died leaves a lock its process no longer holds, which
  // QLockFile takes over; a slow build on a loaded machine is no reason to.
  lock.setStaleLockTime(0);
  if (!lock.lock()) throw std::runtime_error("the SQLite template's lock file cannot be taken");
  if (!QFile::exists(shared)) {
    // Built aside and renamed, so no process ever copies half a template.
    const QString building = shared + "." + tag();
    QFile::remove(building);
    s.server = building;
    try {
      buildTemplate(s);
    } catch (...) {
      QFile::remove(building);
      throw;
    }
    if (!QFile::rename(building, shared)) {
      QFile::remove(building);
      throw std::runtime_error("the SQLite template cannot be put in place");
    }
  }
  path = shared;
  return path;
}

Database& pgAdmin() {
  static Database* admin = nullptr;
  if (!admin) {
    admin = new Database("his_pg_admin");
    admin->connect(pgAdminSettings());
  }
  return *admin;
}

// The template database of this test run: built by the first test process
// (the others wait on an advisory lock), named after the run and the schema.
QString pgTemplate() {
  static QString name;
  if (name.isEmpty()) {
    const QString run = testRun();
    const bool shared = !run.isEmpty();
    // The server folds the unquoted name to lower case; so does the lookup.
    name = ("his_tpl_" + (shared ? run : tag()) + "_" + schemaKey(Engine::PostgreSQL)).toLower();
    Database& admin = pgAdmin();
    admin.exec("select pg_advisory_lock(7345001)");
    try {
      const bool exists = admin.scalar("select count(*) from pg_database where datname = :n", {{":n", name}}).toInt() > 0;
      if (!exists) {
        admin.exec("create database " + name);
        ConnectionSettings s = pgAdminSettings();
        s.server = pgServerWithDb(name);
        s.explicitTransactions = true;
        try {
          buildTemplate(s);
        } catch (...) {
          admin.exec("drop database if exists " + name);
          throw;
        }
      }
    } catch (...) {
      admin.exec("select pg_advisory_unlock(7345001)");
      throw;
    }
    admin.exec("select pg_advisory_unlock(7345001)");
    if (!shared) {
      std::atexit([] {
        try { pgAdmin().exec("drop database if exists " + name); } catch (...) {}
      });
    }
  }
  return name;
}

}  // namespace

QString pgServer() { return QString::fromLocal8Bit(qgetenv("HIS_TEST_PG")).trimmed(); }

QString pgUser() {
  for (const QString& part : pgServer().split(' ', Qt::SkipEmptyParts))
    if (part.startsWith("user=")) return part.mid(5);
  return QStringLiteral("postgres");
}

QString pgServerWithDb(const QString& dbname) {
  QStringList parts;
  for (const QString& part : pgServer().split(' ', Qt::SkipEmptyParts))
    if (!part.startsWith("dbname=") && !part.startsWith("user=")) parts << part;
  parts << "dbname=" + dbname;
  return parts.join(' ');
}

void writeFirstLoginForPg(const QString& dir) {
  // The first stage logs in with the same role on a test server.
  const CryptoSettings& c = Crypto();
  IniFile first(QDir(dir).filePath("FirstLogin.INI"));
  first.setValue("MAIN", "FirstName", EncodeStoredValue(c.firstUserId, pgUser()));
  first.setValue("MAIN", "FirstPass", EncodeStoredValue(c.firstPassId, ""));
  first.save();
}

std::vector<Engine> enginesUnderTest() {
  // PostgreSQL cases always exist and skip themselves without a server, so
  // the list of tests does not depend on the environment of the build.
  return {Engine::SQLite, Engine::PostgreSQL};
}

std::string engineTestName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::PostgreSQL ? "PostgreSQL" : "SQLite";
}

void ensureApplication() {
  if (QCoreApplication::instance()) return;
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char arg0[] = "his_tests";
  static char* argv[] = {arg0, nullptr};
  new QApplication(argc, argv);
  QCoreApplication::setApplicationName("Wardfold");
}

void DbTest::SetUp() {
  if (engine() == Engine::PostgreSQL && pgServer().isEmpty())
    GTEST_SKIP() << "HIS_TEST_PG names no PostgreSQL server";
  ensureApplication();
  ClearTerminateRequest();
  dir_ = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(dir_->isValid());
  setProgramDir(dir_->path());
  QFile::copy(his::testing::SourceDir() + "/config/Security.INI", dir_->filePath("Security.INI"));
  ReloadCryptoSettings();

  static int counter = 0;
  IniFile ini(dir_->filePath("Login.INI"));
  if (engine() == Engine::SQLite) {
    ASSERT_TRUE(QFile::copy(sqliteTemplate(), dir_->filePath("his.db")));
    ini.setValue("MAIN", "DBTYPE", "SQLITE");
    ini.setValue("MAIN", "SERVERNAME", "his.db");
    ini.setValue("MAIN", "USERNAME", kOwner);
  } else {
    pgDatabase_ = "his_t_" + tag() + "_" + QString::number(++counter);
    const QString tpl = pgTemplate();
    pgAdmin().exec("drop database if exists " + pgDatabase_);
    pgAdmin().exec("create database " + pgDatabase_ + " template " + tpl);
    ini.setValue("MAIN", "DBTYPE", "POSTGRESQL");
    ini.setValue("MAIN", "SERVERNAME", pgServerWithDb(pgDatabase_));
    ini.setValue("MAIN", "USERNAME", pgUser());
    writeFirstLoginForPg(dir_->path());
  }
  ini.save();
  schema::registerProcedures();
  dm_ = std::make_unique<TfrmDB>();
  settings_ = MainConnectionSettings();
  dm_->DBHis.connect(settings_);
}

void DbTest::TearDown() {
  if (!dir_) return;
  dm_.reset();
  if (!pgDatabase_.isEmpty()) {
    // Connections of the test (autonomous ones included) must be gone first.
    for (const QString& name : QSqlDatabase::connectionNames())
      if (name != "his_pg_admin") QSqlDatabase::removeDatabase(name);
    try {
      pgAdmin().exec("drop database if exists " + pgDatabase_ + " with (force)");
    } catch (const DbError&) {
    }
  }
  setProgramDir(QString());
  ClearTerminateRequest();
}

void DbTest::setLoginIni(const QString& section, const QString& key, const QString& value) {
  IniFile::writeValue(dir_->filePath("Login.INI"), section, key, value);
}

std::unique_ptr<Database> DbTest::openSecondConnection(const QString& name) {
  auto d = std::make_unique<Database>(name);
  d->connect(settings_);
  return d;
}

}  // namespace his::testing
