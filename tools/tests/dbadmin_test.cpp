// his_dbadmin run as the README says: the scaled demo on a fresh program
// folder, and on PostgreSQL the accounts the login needs on a bare server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "core/base/app_paths.h"
#include "core/base/crypto.h"
#include "core/base/ini_file.h"
#include "core/session/app_control.h"
#include "core/session/data_module.h"
#include "schema/schema.h"
#include "schema/server_setup.h"
#include "testing/db_fixture.h"
#include "testing/test_paths.h"

namespace his {
namespace {

struct AdminRun {
  int code = -1;
  QString out, err;
};

// A program folder with the demo's Security.INI and a Login.INI naming a
// database that does not exist yet.
class DbAdminTest : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    if (GetParam() == Engine::PostgreSQL && testing::pgServer().isEmpty())
      GTEST_SKIP() << "HIS_TEST_PG names no PostgreSQL server";
    testing::ensureApplication();
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::copy(his::testing::SourceDir() + "/config/Security.INI", dir.filePath("Security.INI")));
    static int counter = 0;
    tag = QString::number(QCoreApplication::applicationPid()) + "_" + QString::number(++counter);
    IniFile ini(dir.filePath("Login.INI"));
    ini.setValue("MAIN", "DBTYPE", engineName(GetParam()));
    if (GetParam() == Engine::SQLite) {
      ini.setValue("MAIN", "SERVERNAME", "his_demo.db");
    } else {
      database = "his_admin_" + tag;
      ini.setValue("MAIN", "SERVERNAME", testing::pgServerWithDb(database));
      ini.setValue("MAIN", "USERNAME", testing::pgUser());
      if (!BareServer()) {
        Database admin("dbadmin_test_create");
        admin.connect(testing::pgAdminSettings());
        admin.exec("create database " + database);
        admin.disconnect();
      }
    }
    ini.save();
  }
  // Whether the test starts from a server without the database.
  virtual bool BareServer() const { return false; }
  void TearDown() override {
    setProgramDir(QString());
    ReloadCryptoSettings();
    if (database.isEmpty()) return;
    for (const QString& name : QSqlDatabase::connectionNames())
      if (name.startsWith("dbadmin_test")) QSqlDatabase::removeDatabase(name);
    Database admin("dbadmin_test_cleanup");
    admin.connect(testing::pgAdminSettings());
    admin.exec("drop database if exists " + database + " with (force)");
    for (const QString& role : roles) {
      try {
        admin.exec("drop role if exists " + role);
      } catch (const DbError& e) {
        ADD_FAILURE() << e.text().toStdString();
      }
    }
    admin.disconnect();
  }

  AdminRun DbAdmin(const QStringList& args) {
    QProcess p;
    p.start(his::testing::DbadminProgram(), QStringList{"--program-dir", dir.path()} + args);
    AdminRun r;
    if (!p.waitForFinished(-1)) return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
  }

  // The folder's database, connected as Login.INI says.
  std::unique_ptr<Database> Open(const QString& name = "dbadmin_test") {
    setProgramDir(dir.path());
    auto db = std::make_unique<Database>(name);
    db->connect(MainConnectionSettings());
    return db;
  }

  QTemporaryDir dir;
  QString tag, database;
  QStringList roles;
};

TEST_P(DbAdminTest, TheScaledDemoGoesIntoAFreshFolderAndOnlyOnce) {
  // On SQLite the folder may be empty: the demo's keys and database file come with the demo.
  const bool empty = GetParam() == Engine::SQLite;
  if (empty) {
    ASSERT_TRUE(QFile::remove(dir.filePath("Security.INI")));
    ASSERT_TRUE(QFile::remove(dir.filePath("Login.INI")));
  }
  const AdminRun first = DbAdmin({"setup-demo", "--scale", "0.01"});
  ASSERT_EQ(first.code, 0) << first.err.toStdString();
  EXPECT_TRUE(first.out.contains("scaled demo in place")) << first.out.toStdString();
  if (empty) {
    EXPECT_TRUE(QFile::exists(dir.filePath("his_demo.db")));
    EXPECT_EQ(QFileInfo(dir.filePath("Security.INI")).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);
  }
  qint64 stays = 0;
  {
    auto db = Open();
    stays = db->scalar("select count(*) from ZY_BRXXB0").toLongLong();
  }
  EXPECT_GT(stays, 200);

  const AdminRun again = DbAdmin({"setup-demo", "--scale", "0.01"});
  EXPECT_EQ(again.code, 1);
  EXPECT_TRUE(again.err.contains("holds stays already")) << again.err.toStdString();
  auto db = Open("dbadmin_test_after");
  EXPECT_EQ(db->scalar("select count(*) from ZY_BRXXB0").toLongLong(), stays);
}

HIS_INSTANTIATE_DB_TEST(DbAdminTest);

// A server that knows nothing of the system: one command as its administrator
// makes the roles, the database and the rights, and the program's two-stage
// login then works, the first stage reaching nothing but its two tables.
class DbAdminServerTest : public DbAdminTest {
 protected:
  bool BareServer() const override { return true; }
};

TEST_P(DbAdminServerTest, OneCommandPreparesABareServerForTheLogin) {
  const QString owner = "his_owner_" + tag, first = "his_first_" + tag;
  roles = {owner, first};
  IniFile::writeValue(dir.filePath("Login.INI"), "MAIN", "USERNAME", owner);
  setProgramDir(dir.path());
  ReloadCryptoSettings();
  const CryptoSettings& c = Crypto();
  IniFile f(dir.filePath("FirstLogin.INI"));
  f.setValue("MAIN", "FirstName", EncodeStoredValue(c.firstUserId, first));
  f.setValue("MAIN", "FirstPass", EncodeStoredValue(c.firstPassId, "Fs7#first"));
  f.save();

  const AdminRun setup = DbAdmin({"setup-demo", "--admin-user", testing::pgUser()});
  ASSERT_EQ(setup.code, 0) << setup.err.toStdString() << setup.out.toStdString();
  for (const QString& made : {"role " + owner, "role " + first, "database " + database})
    EXPECT_TRUE(setup.out.contains("created " + made)) << setup.out.toStdString();

  {
    Database admin("dbadmin_test_roles");
    ConnectionSettings a = testing::pgAdminSettings();
    a.server = testing::pgServerWithDb(database);
    admin.connect(a);
    // The owner owns the schema's tables; passwords reach the server only as verifiers.
    EXPECT_EQ(admin.scalar("select tableowner from pg_tables where tablename = 'zy_brxxb0'").toString(), owner);
    EXPECT_TRUE(admin.scalar("select rolpassword from pg_authid where rolname = :r", {{":r", first}})
                    .toString()
                    .startsWith("SCRAM-SHA-256$"));
    admin.disconnect();
  }

  // The owner's password is a new one, kept where the login reads it.
  TfrmDB dm;
  testing::RecordingPresenter messages;
  ClearTerminateRequest();
  ASSERT_TRUE(ConnectDatabase(dm, "Admin@2026", "ADMIN", "c", "5")) << messages.shown.size();
  EXPECT_EQ(VerifyUser(dm.DBHis, "5", "ADMIN", "", "Admin@2026"), 0);
  const QString ownerPassword = ReadSchemaPassword(dm.DBHis, owner);
  EXPECT_EQ(ownerPassword.size(), 24);
  EXPECT_NE(ownerPassword, "demo-owner");
  dm.DBHis.disconnect();

  ConnectionSettings s = MainConnectionSettings();
  s.user = first;
  s.explicitTransactions = false;
  Database firstStage("dbadmin_test_first");
  firstStage.connect(s);
  const struct {
    const char* sql;
    bool allowed;
  } cases[] = {
      {"select count(*) from XT_DBMS00", true},
      {"insert into XT_XTLJ00 (IP0000) values ('1')", true},
      {"select count(*) from BM_YGBM00", false},
      {"select count(*) from XT_XTLJ00", false},
      {"delete from XT_DBMS00", false},
      {"create table T_FIRST (ID integer)", false},
  };
  for (const auto& c : cases) {
    bool ran = true;
    try {
      firstStage.exec(c.sql);
    } catch (const DbError&) {
      ran = false;
    }
    EXPECT_EQ(ran, c.allowed) << c.sql;
  }
  firstStage.disconnect();

  // Once made, a second run finds everything and makes nothing again.
  const AdminRun again = DbAdmin({"migrate", "--admin-user", testing::pgUser()});
  ASSERT_EQ(again.code, 0) << again.err.toStdString();
  EXPECT_FALSE(again.out.contains("created ")) << again.out.toStdString();
}

TEST_P(DbAdminServerTest, NamesThatAreNoPlainNamesAreRefusedBeforeAnythingIsMade) {
  const struct {
    const char* key;
    QString value;
  } cases[] = {{"USERNAME", "x\"; drop role postgres; --"}, {"USERNAME", "owner name"},
               {"SERVERNAME", testing::pgServerWithDb("db-" + tag)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toStdString());
    IniFile::writeValue(dir.filePath("Login.INI"), "MAIN", c.key, c.value);
    const AdminRun r = DbAdmin({"migrate", "--admin-user", testing::pgUser()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("不是合法的数据库名称")) << r.err.toStdString();
    IniFile::writeValue(dir.filePath("Login.INI"), "MAIN", "SERVERNAME", testing::pgServerWithDb(database));
    IniFile::writeValue(dir.filePath("Login.INI"), "MAIN", "USERNAME", testing::pgUser());
  }
  Database admin("dbadmin_test_none");
  admin.connect(testing::pgAdminSettings());
  EXPECT_EQ(admin.scalar("select count(*) from pg_database where datname like :d", {{":d", "%" + tag}}).toInt(), 0);
  admin.disconnect();
}

INSTANTIATE_TEST_SUITE_P(Server, DbAdminServerTest, ::testing::Values(Engine::PostgreSQL),
                         testing::engineTestName);

// The verifier as the SCRAM rules make it (the salted password by PBKDF2 of
// SHA-256, then the client's stored key and the server's key).
TEST(ServerSetup, TheVerifierFollowsTheScramRules) {
  const QString v = schema::ScramSha256Verifier("pencil", QByteArray::fromBase64("W22ZaJ0SNY7soEsUEjb6gQ=="), 4096);
  EXPECT_EQ(v, "SCRAM-SHA-256$4096:W22ZaJ0SNY7soEsUEjb6gQ==$WG5d8oPm3OtcPnkdi4Uo7BkeZkBFzpcXkuLmtbsT4qY=:"
               "wfPLwcE6nTWhTAmQ7tl2KeoiWGPlZqQxSrmfPwDl2dU=");
}

}  // namespace
}  // namespace his
