// his_dbadmin run as the README says: the scaled demo on a fresh program
// folder, an installation's own keys. (A server's roles: password_server_test.)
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
#include "testing/dbadmin_run.h"
#include "testing/test_paths.h"

namespace his {
namespace {

using testing::AdminRun;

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
      Database admin("dbadmin_test_create");
      admin.connect(testing::pgAdminSettings());
      admin.exec("create database " + database);
      admin.disconnect();
    }
    ini.save();
  }
  void TearDown() override {
    setProgramDir(QString());
    ReloadCryptoSettings();
    if (database.isEmpty()) return;
    for (const QString& name : QSqlDatabase::connectionNames())
      if (name.startsWith("dbadmin_test")) QSqlDatabase::removeDatabase(name);
    Database admin("dbadmin_test_cleanup");
    admin.connect(testing::pgAdminSettings());
    admin.exec("drop database if exists " + database + " with (force)");
    admin.disconnect();
  }

  AdminRun DbAdmin(const QStringList& args) { return testing::RunDbadmin(dir.path(), args); }

  // The folder's database, connected as Login.INI says.
  std::unique_ptr<Database> Open(const QString& name = "dbadmin_test") {
    setProgramDir(dir.path());
    auto db = std::make_unique<Database>(name);
    db->connect(MainConnectionSettings());
    return db;
  }

  QTemporaryDir dir;
  QString tag, database;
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

// An installation's own keys: made once in a folder that has none, readable
// by their owner only, and every stored value of the folder (the database's,
// the first-stage account, an automatic login's password) follows them.
TEST(DbAdminKeys, NewKeysAreMadeOnceAndEverythingFollowsThem) {
  testing::ensureApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto run = [&](const QStringList& args, const QByteArray& input = {}) {
    return testing::RunDbadmin(dir.path(), args, QProcessEnvironment::systemEnvironment(), input);
  };
  AdminRun r = run({"new-keys"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("km_Verdanto_login")) << r.out.toStdString();
  for (const char* f : {"Security.INI", "FirstLogin.INI"})
    EXPECT_EQ(QFileInfo(dir.filePath(f)).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                           QFile::WriteUser),
              0)
        << f;
  const QByteArray keys = [&] {
    QFile f(dir.filePath("Security.INI"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  EXPECT_FALSE(keys.contains("Zv7#kQ2m!Lw9Rp"));  // not the demo's
  // Made once: a second run replaces nothing.
  r = run({"new-keys"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("exists")) << r.err.toStdString();
  QFile again(dir.filePath("Security.INI"));
  ASSERT_TRUE(again.open(QIODevice::ReadOnly));
  EXPECT_EQ(again.readAll(), keys);

  // The demo set up with them; the first stage and the cashier log in.
  ASSERT_EQ(run({"setup-demo"}).code, 0);
  r = run({"encipher"}, "Zysf@1001\n");
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QString stored = r.out.trimmed();
  EXPECT_FALSE(stored.contains("Zysf@1001"));
  setProgramDir(dir.path());
  ReloadCryptoSettings();
  const auto decoded = DecodeStoredValue(stored);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->text, "Zysf@1001");
  QString user, password;
  ASSERT_TRUE(FirstStageAccount(&user, &password));
  EXPECT_EQ(user, "km_Verdanto_login");
  EXPECT_EQ(password.size(), 24);
  {
    testing::RecordingPresenter messages;
    ClearTerminateRequest();
    TfrmDB dm;
    EXPECT_EQ(ConnectAndVerify(dm, "Zysf@1001", "1001", "c", "5"), 1001) << messages.texts().join('|').toStdString();
  }
  setProgramDir(QString());
  ReloadCryptoSettings();
  EXPECT_EQ(run({"encipher", "--id", "TOOLONGID"}).code, 2);
}

// The verifier as the SCRAM rules make it (the salted password by PBKDF2 of
// SHA-256, then the client's stored key and the server's key).
TEST(ServerSetup, TheVerifierFollowsTheScramRules) {
  const QString v = schema::ScramSha256Verifier("pencil", QByteArray::fromBase64("W22ZaJ0SNY7soEsUEjb6gQ=="), 4096);
  EXPECT_EQ(v, "SCRAM-SHA-256$4096:W22ZaJ0SNY7soEsUEjb6gQ==$WG5d8oPm3OtcPnkdi4Uo7BkeZkBFzpcXkuLmtbsT4qY=:"
               "wfPLwcE6nTWhTAmQ7tl2KeoiWGPlZqQxSrmfPwDl2dU=");
}

}  // namespace
}  // namespace his
