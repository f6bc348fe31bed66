// A hospital's PostgreSQL server, which asks every connection for its
// password: his_dbadmin sets up the installation's three roles, the
// workstations log in as the working role and can change no object, the
// first stage reaches its two statements only, upgrades run as the owner with
// the owner's own password, and a set-up from before the roles were parted is
// mended. Each test runs a server of its own.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <unistd.h>

#include "core/base/app_paths.h"
#include "core/base/crypto.h"
#include "core/base/ini_file.h"
#include "core/db/migrations.h"
#include "core/db/transaction_guard.h"
#include "core/messages/messages.h"
#include "core/session/app_control.h"
#include "core/session/data_module.h"
#include "deposits/account_service.h"
#include "deposits/deposit_desk_service.h"
#include "printing/templates/template_sql.h"
#include "schema/schema.h"
#include "schema/server_setup.h"
#include "testing/db_fixture.h"
#include "testing/dbadmin_run.h"
#include "testing/hostile_sql.h"
#include "testing/recording_presenter.h"
#include "testing/scratch_server.h"
#include "testing/test_paths.h"

namespace his {
namespace {

using testing::ScratchPgServer;

constexpr char kWorking[] = "km_Verdanto";
constexpr char kOwner[] = "km_Verdanto_owner";
constexpr char kFirst[] = "hislg";         // the demo's default first stage (Security.INI)
constexpr char kFirstPassword[] = "Lg5x9";

using testing::AdminRun;

class PasswordServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The run has no PostgreSQL when it names no server for the shared tests.
    if (testing::pgServer().isEmpty()) GTEST_SKIP() << "HIS_TEST_PG names no PostgreSQL server";
    testing::ensureApplication();
    ClearTerminateRequest();
    pg = std::make_unique<ScratchPgServer>(ScratchPgServer::Passwords);
    ASSERT_TRUE(pg->started()) << pg->error().toStdString();
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::copy(testing::SourceDir() + "/config/Security.INI", dir.filePath("Security.INI")));
    IniFile ini(dir.filePath("Login.INI"));
    ini.setValue("MAIN", "DBTYPE", "POSTGRESQL");
    ini.setValue("MAIN", "SERVERNAME", pg->server("wardfold"));
    ini.setValue("MAIN", "USERNAME", kWorking);
    ini.save();
    setProgramDir(dir.path());
    ReloadCryptoSettings();
    schema::registerProcedures();
  }
  void TearDown() override {
    for (const QString& name : QSqlDatabase::connectionNames()) QSqlDatabase::removeDatabase(name);
    setProgramDir(QString());
    ReloadCryptoSettings();
    ClearTerminateRequest();
  }

  // his_dbadmin on the folder, its environment the administrator's (the
  // superuser's password in PGPASSWORD) unless another is given.
  AdminRun DbAdmin(const QStringList& args, const QString& pgPassword = QStringLiteral("admin")) {
    QProcessEnvironment env = pg->adminEnvironment();
    if (pgPassword != "admin") {
      env.remove("PGPASSWORD");
      if (!pgPassword.isEmpty()) env.insert("PGPASSWORD", pgPassword);
    }
    return testing::RunDbadmin(dir.path(), args, env);
  }

  void SetUpDemo() {
    const AdminRun r = DbAdmin({"setup-demo", "--admin-user", "postgres"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString() << r.out.toStdString();
  }

  // A connection of the superuser (every statement committing at once).
  std::unique_ptr<Database> Admin(const QString& dbname = QStringLiteral("wardfold")) {
    static int n = 0;
    auto d = std::make_unique<Database>(QStringLiteral("pw_admin_%1").arg(++n));
    d->connect(pg->adminSettings(dbname));
    return d;
  }
  // A connection as a role with its password, committing at once.
  std::unique_ptr<Database> As(const QString& role, const QString& password,
                               const QString& dbname = QStringLiteral("wardfold")) {
    static int n = 0;
    auto d = std::make_unique<Database>(QStringLiteral("pw_role_%1").arg(++n));
    ConnectionSettings s;
    s.engine = Engine::PostgreSQL;
    s.server = pg->server(dbname);
    s.user = role;
    s.password = password;
    s.explicitTransactions = false;
    d->connect(s);
    return d;
  }
  static bool Runs(Database& d, const QString& sql) {
    try {
      d.exec(sql);
      return true;
    } catch (const DbError&) {
      return false;
    }
  }
  bool Connects(const QString& role, const QString& password, const QString& dbname) {
    try {
      As(role, password, dbname);
      return true;
    } catch (const DbError&) {
      return false;
    }
  }
  // A password XT_DBMS00 keeps, read by the superuser.
  QString Kept(const QString& role) { return ReadSchemaPassword(*Admin(), role); }

  std::unique_ptr<ScratchPgServer> pg;
  QTemporaryDir dir;
  testing::RecordingPresenter messages;
};

struct Case {
  const char* sql;
  bool allowed;
};

void ExpectCases(Database& d, const std::vector<Case>& cases, const char* who) {
  for (const Case& c : cases) {
    bool ran = true;
    try {
      d.exec(c.sql);
    } catch (const DbError&) {
      ran = false;
    }
    EXPECT_EQ(ran, c.allowed) << who << ": " << c.sql;
  }
}

TEST_F(PasswordServerTest, EachRoleHasWhatItNeedsAndUpgradesRunAsTheOwner) {
  SetUpDemo();
  const QString workingPassword = Kept(kWorking), ownerPassword = Kept(kOwner);
  ASSERT_EQ(workingPassword.size(), 24);
  ASSERT_EQ(ownerPassword.size(), 24);
  EXPECT_NE(workingPassword, ownerPassword);
  {
    auto admin = Admin();
    // The owner owns the schema and the database; passwords reach the server only as verifiers.
    EXPECT_EQ(admin->scalar("select tableowner from pg_tables where tablename = 'zy_brxxb0'").toString(), kOwner);
    EXPECT_EQ(admin->scalar("select pg_get_userbyid(datdba) from pg_database where datname = 'wardfold'").toString(),
              kOwner);
    EXPECT_EQ(admin->scalar("select count(*) from pg_authid where rolname in (:o, :w, :f) and rolpassword like "
                            "'SCRAM-SHA-256$%'",
                            {{":o", kOwner}, {":w", kWorking}, {":f", kFirst}})
                  .toInt(),
              3);
    EXPECT_EQ(admin->scalar("select count(*) from pg_roles where rolname in (:o, :w, :f) and (rolsuper or "
                            "rolcreaterole or rolcreatedb or rolbypassrls)",
                            {{":o", kOwner}, {":w", kWorking}, {":f", kFirst}})
                  .toInt(),
              0);
  }

  // The cashier logs in through both stages and reaches the working role.
  TfrmDB dm;
  ASSERT_EQ(ConnectAndVerify(dm, "Zysf@1001", "1001", "标题", "5"), 1001) << messages.texts().join('|').toStdString();
  Database& db = dm.DBHis;
  EXPECT_EQ(db.scalar("select current_user").toString(), kWorking);
  EXPECT_TRUE(db.scalar("select application_name from pg_stat_activity where pid = pg_backend_pid()")
                  .toString()
                  .startsWith("Wardfold@"));
  // A deposit for 陈明 at the cashier's next receipt.
  {
    deposits::DepositPosting p;
    p.patientId = db.scalar("select BRID00 from ZY_BRXXB0 where trim(ZYH000) = '0000000101'").toLongLong();
    ASSERT_GT(p.patientId, 0);
    p.operatorId = 1001;
    p.operatorName = QStringLiteral("王收费");
    p.category = deposits::kDepositCategoryName;
    p.method = QStringLiteral("现金");
    p.amount = Money::fromCents(20000);
    p.operation = "0";
    p.serial = db.scalar("select PJDQH0 from BM_PJLYQK where PJLXBM = 8 and PJSYR0 = 1001 and SYBZ00 = 'Y'")
                   .toString()
                   .trimmed();
    const qint64 before = db.scalar("select count(*) from ZY_BRJFB0 where BRID00 = :b", {{":b", p.patientId}}).toLongLong();
    const deposits::PostingResult r = deposits::PostDeposit(db, p);
    ASSERT_TRUE(r.ok) << r.message.toStdString() << r.detail.toStdString();
    EXPECT_EQ(db.scalar("select count(*) from ZY_BRJFB0 where BRID00 = :b", {{":b", p.patientId}}).toLongLong(), before + 1);
    db.exec("Commit");
  }

  // The working role uses the data and changes no object.
  auto working = As(kWorking, workingPassword);
  ExpectCases(*working,
              {{"select count(*) from BM_YGBM00", true},
               {"update BM_BMBM00 set BMMC00 = BMMC00 where BMBH00 = 101", true},
               {"select nextval('sq_xt_xtrz00_lsh000')", true},
               {"select NVL(SERVER_DATE(), 'x')", true},
               {"select SJKKL0 from XT_DBMS00", true},
               {"drop table ZY_BRXXB0", false},
               {"alter table ZY_BRXXB0 add column PROBE integer", false},
               {"create table T_MINE (ID integer)", false},
               {"create temp table T_MINE (ID integer)", false},
               {"create function F_MINE() returns integer language sql as 'select 1'", false},
               {"alter table BM_YGBM00 owner to \"km_Verdanto\"", false},
               {"truncate XT_XTLJ00", false},
               {"update XT_DBMS00 set SJKKL0 = SJKKL0", false},
               {"insert into XT_DBMS00 (SJKYH0) values ('X')", false}},
              "working role");
  // Of the password table it sees its own row only.
  EXPECT_EQ(working->scalar("select count(*) from XT_DBMS00").toInt(), 1);
  EXPECT_EQ(working->scalar("select count(*) from XT_DBMS00 where upper(SJKYH0) = upper(:o)", {{":o", kOwner}}).toInt(), 0);

  // The first stage: its insert into the connection log and its read of the
  // working role's row, nothing else.
  auto first = As(kFirst, kFirstPassword);
  ExpectCases(*first,
              {{"insert into XT_XTLJ00 (IP0000, LJRQ00, LJSJ00) values ('1', SERVER_DATE(), SERVER_TIME())", true},
               {"select SJKKL0 from XT_DBMS00 where Upper(SJKYH0) = 'KM_VERDANTO'", true},
               {"select count(*) from BM_YGBM00", false},
               {"select count(*) from XT_XTLJ00", false},
               {"update XT_DBMS00 set SYZT00 = '1'", false},
               {"delete from XT_XTLJ00", false},
               {"create table T_FIRST (ID integer)", false},
               {"create temp table T_FIRST (ID integer)", false},
               {"select NVL('a', 'b')", false},
               {"select nextval('sq_xt_xtrz00_lsh000')", false}},
              "first stage");
  // A grant of what a role does not own grants nothing (the server only warns).
  Runs(*working, "grant select on ZY_BRXXB0 to public");
  Runs(*first, "grant select on XT_DBMS00 to public");
  Runs(*working, "grant select on XT_DBMS00 to hislg with grant option");
  EXPECT_EQ(Admin()->scalar("select count(*) from pg_class c, aclexplode(c.relacl) a where c.relname in "
                            "('zy_brxxb0', 'xt_dbms00') and (a.grantee = 0 or a.is_grantable)")
                .toInt(),
            0);
  EXPECT_EQ(first->scalar("select count(*) from XT_DBMS00").toInt(), 1);
  // Neither reaches the server's own databases.
  for (const char* other : {"postgres", "template1"}) {
    EXPECT_FALSE(Connects(kFirst, kFirstPassword, other)) << other;
    EXPECT_FALSE(Connects(kWorking, workingPassword, other)) << other;
  }

  // A later migration, run as the owner: what it creates is the working
  // role's to use at once, and still not its to change.
  {
    Database owner("pw_owner");
    ConnectionSettings s;
    s.engine = Engine::PostgreSQL;
    s.server = pg->server("wardfold");
    s.user = kOwner;
    s.password = ownerPassword;
    owner.connect(s);
    QList<Migration> all = schema::migrations(Engine::PostgreSQL);
    int next = 0;
    for (const Migration& m : all) next = std::max(next, m.number + 1);
    all.append({next, "probe",
                "create table T_PROBE_NEW (ID integer primary key, MC varchar(20));\n"
                "create sequence SQ_PROBE_NEW;\n"
                "create view VW_PROBE_NEW as select ID, MC from T_PROBE_NEW;\n"
                "create or replace function SF_PROBE_NEW() returns integer language sql stable as $$ select 7 $$;\n"});
    EXPECT_EQ(applyMigrations(owner, all), next);
  }
  ExpectCases(*working,
              {{"insert into T_PROBE_NEW (ID, MC) values (1, 'a')", true},
               {"select count(*) from VW_PROBE_NEW", true},
               {"select nextval('sq_probe_new')", true},
               {"select SF_PROBE_NEW()", true},
               {"drop table T_PROBE_NEW", false},
               {"alter table T_PROBE_NEW add column X integer", false}},
              "working role after the migration");
  EXPECT_FALSE(Runs(*first, "select SF_PROBE_NEW()"));

  // Upgrading: as the owner with its kept password; never with the
  // administrator's password offered for the owner.
  AdminRun r = DbAdmin({"migrate", "--admin-user", "postgres"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_FALSE(r.out.contains("created")) << r.out.toStdString();
  r = DbAdmin({"migrate"});
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("cannot connect as the schema owner km_Verdanto_owner") &&
              r.err.contains("--admin-user") && r.err.contains(".pgpass"))
      << r.err.toStdString();
  r = DbAdmin({"migrate"}, QString());
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.err.contains("km_Verdanto_owner")) << r.err.toStdString();
  // The owner's password given by the administrator.
  r = DbAdmin({"migrate"}, ownerPassword);
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("rights granted to the working role km_Verdanto")) << r.out.toStdString();
  // No password of the set-up reached the administrator's screen.
  EXPECT_FALSE(r.out.contains(ownerPassword) || r.err.contains(ownerPassword));
}

// A database set up before the roles were parted: the workstations' role
// owned every object. One run as the administrator hands the objects to a
// new owner; the working role keeps its password, so the workstations log in
// as before, and loses every right to change an object.
TEST_F(PasswordServerTest, ASetUpFromBeforeTheRolesWerePartedIsMended) {
  {
    auto admin = Admin("postgres");
    admin->exec(QStringLiteral("create role \"km_Verdanto\" login password '%1'")
                    .arg(schema::ScramSha256Verifier("demo-owner", QByteArray(16, 's'), 4096)));
    admin->exec(QStringLiteral("create role hislg login password '%1'")
                    .arg(schema::ScramSha256Verifier(kFirstPassword, QByteArray(16, 'f'), 4096)));
    admin->exec("create database wardfold owner \"km_Verdanto\"");
  }
  {
    // The old layout: the schema made and the demo seeded by the workstations' role.
    auto old = std::make_unique<Database>("pw_old_owner");
    ConnectionSettings s = MainConnectionSettings();
    s.password = "demo-owner";
    old->connect(s);
    schema::install(*old);
    schema::registerProcedures();
    schema::seedDemo(*old);
    old->commit();
    auto admin = Admin();
    admin->exec("grant insert on XT_XTLJ00 to hislg");
    admin->exec("grant select on XT_DBMS00 to hislg");
  }
  const AdminRun r = DbAdmin({"migrate", "--admin-user", "postgres"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("created role km_Verdanto_owner")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("objects of km_Verdanto handed to km_Verdanto_owner")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("database wardfold owned by km_Verdanto_owner")) << r.out.toStdString();
  {
    auto admin = Admin();
    EXPECT_EQ(admin->scalar("select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                            "where n.nspname = 'public' and pg_get_userbyid(c.relowner) = 'km_Verdanto'")
                  .toInt(),
              0);
    EXPECT_EQ(admin->scalar("select count(*) from pg_proc p join pg_namespace n on n.oid = p.pronamespace "
                            "where n.nspname = 'public' and pg_get_userbyid(p.proowner) = 'km_Verdanto'")
                  .toInt(),
              0);
  }
  EXPECT_EQ(Kept(kWorking), "demo-owner");

  TfrmDB dm;
  ASSERT_EQ(ConnectAndVerify(dm, "Zysf@1001", "1001", "标题", "5"), 1001) << messages.texts().join('|').toStdString();
  EXPECT_EQ(dm.DBHis.scalar("select current_user").toString(), kWorking);
  EXPECT_FALSE(Runs(dm.DBHis, "drop table ZY_BRXXB0"));
  EXPECT_TRUE(Runs(dm.DBHis, "update BM_BMBM00 set BMMC00 = BMMC00 where BMBH00 = 101"));
  dm.DBHis.exec("RollBack");
}

DbError FailureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const DbError& e) {
    return e;
  }
  return DbError(QStringLiteral("(no failure)"));
}

// The server restarts under a logged-in cashier: the next action opens the
// session again through both stages and says so once; work that was open is
// gone with the server's session and said so, and none of it is half kept;
// while the server is away the message names it. No text of the driver
// reaches the cashier.
TEST_F(PasswordServerTest, ARestartedServerCostsTheCashierOneMessage) {
  SetUpDemo();
  TfrmDB dm;
  ASSERT_EQ(ConnectAndVerify(dm, "Zysf@1001", "1001", "标题", "5"), 1001);
  Database& db = dm.DBHis;
  db.exec("Commit");
  const auto logRows = [&] { return Admin()->scalar("select count(*) from XT_XTLJ00").toInt(); };
  const auto name = [&] {
    return Admin()->scalar("select BMMC00 from BM_BMBM00 where BMBH00 = 101").toString();
  };
  const QString before = name();
  int rows = logRows();

  // Nothing open: reconnected, and the next action works as the working role.
  ASSERT_TRUE(pg->halt());
  ASSERT_TRUE(pg->resume());
  DbError e = FailureOf([&] { db.scalar("select count(*) from BM_BMBM00"); });
  EXPECT_TRUE(e.connectionLost());
  EXPECT_EQ(e.text().toStdString(), reconnectedText().toStdString());
  EXPECT_GT(db.scalar("select count(*) from BM_BMBM00").toInt(), 0);
  EXPECT_EQ(db.scalar("select current_user").toString(), kWorking);
  EXPECT_EQ(logRows(), rows + 2);  // both stages logged again
  db.exec("Commit");

  // Open work: undone by the server and said so; refused until the caller
  // ends it, so nothing of it is kept on the new connection.
  for (const bool byCommit : {false, true}) {
    SCOPED_TRACE(byCommit ? "ended by a commit" : "ended by a rollback");
    db.exec("update BM_BMBM00 set BMMC00 = '中断前' where BMBH00 = 101");
    ASSERT_TRUE(pg->halt());
    ASSERT_TRUE(pg->resume());
    e = FailureOf([&] { db.exec("update BM_BMBM00 set BMMC00 = '中断后' where BMBH00 = 102"); });
    EXPECT_TRUE(e.connectionLost());
    EXPECT_EQ(e.text().toStdString(), (reconnectedText() + "\n" + workUndoneText()).toStdString());
    e = FailureOf([&] { db.exec("update BM_BMBM00 set BMMC00 = '中断后' where BMBH00 = 101"); });
    EXPECT_EQ(e.text().toStdString(), (reconnectedText() + "\n" + workUndoneText()).toStdString());
    if (byCommit) {
      e = FailureOf([&] { db.exec("Commit"); });
      EXPECT_TRUE(e.text().contains(workUndoneText())) << e.text().toStdString();
    } else {
      db.exec("RollBack");
    }
    EXPECT_EQ(name(), before);
    db.exec("update BM_BMBM00 set BMMC00 = BMMC00 where BMBH00 = 101");
    db.exec("Commit");
  }

  // The server still away: the message names it, once per action, until
  // it is back; then the action goes through.
  ASSERT_TRUE(pg->halt());
  const QString away = serverAwayText(pg->server("wardfold"));
  EXPECT_TRUE(away.contains(QStringLiteral("%1:%2/wardfold").arg(pg->socketDir()).arg(pg->port())))
      << away.toStdString();
  for (int i = 0; i < 2; ++i) {
    e = FailureOf([&] { db.scalar("select count(*) from BM_BMBM00"); });
    EXPECT_TRUE(e.connectionLost());
    EXPECT_EQ(e.text().toStdString(), away.toStdString());
  }
  ASSERT_TRUE(pg->resume());
  EXPECT_GT(db.scalar("select count(*) from BM_BMBM00").toInt(), 0);
  db.exec("Commit");

  // Work of a business operation when the server goes away for longer: the
  // operation ends (its guard rolls back), and the first action after the
  // server is back goes through.
  {
    TransactionGuard tx(db);
    db.exec("update BM_BMBM00 set BMMC00 = '中断前' where BMBH00 = 101");
    ASSERT_TRUE(pg->halt());
    e = FailureOf([&] { db.exec("update BM_BMBM00 set BMMC00 = '中断后' where BMBH00 = 102"); });
    EXPECT_EQ(e.text().toStdString(), (away + "\n" + workUndoneText()).toStdString());
  }
  ASSERT_TRUE(pg->resume());
  EXPECT_EQ(db.scalar("select BMMC00 from BM_BMBM00 where BMBH00 = 101").toString(), before);
  db.exec("Commit");

  // The error dialog puts the operator's line first; the driver's words are nowhere.
  const DbErrorView v = CutDbError(QStringLiteral("系统操作失败!"), reconnectedText() + "\n" + workUndoneText());
  EXPECT_EQ(v.summary, QStringLiteral("系统操作失败!\r") + reconnectedText());
  for (const QString& text : {reconnectedText(), away, workUndoneText()})
    EXPECT_FALSE(text.contains("FATAL") || text.contains("terminating") || text.contains("server closed"));
}

// What the login says for each workstation setting that cannot work: the
// server text's keys, and the installation's keys against the server.
TEST_F(PasswordServerTest, EachRefusalOfTheLoginSaysWhatIsWrong) {
  SetUpDemo();
  const QString keysFile = dir.filePath("Security.INI");
  QByteArray keys;
  {
    QFile f(keysFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    keys = f.readAll();
  }
  const QString keysDiffer = QStringLiteral(
      "数据库连接失败！服务器拒绝了用户km_Verdanto的密码：本机Security.INI中的密钥或数据库XT_DBMS00中保存的密码"
      "与服务器不符，请系统管理员检查！");
  const QString passwordChanged = QStringLiteral(
      "数据库连接失败！服务器拒绝了用户km_Verdanto的密码：数据库XT_DBMS00中保存的密码已不能登录该账号"
      "（服务器上的密码被改过），请系统管理员运行 his_dbadmin migrate --admin-user 修复！");
  const QString notAKey = QStringLiteral(
      "Login.INI中[MAIN] SERVERNAME的“%1”不是可用的连接参数，只能使用host、hostaddr、port、dbname、sslmode、"
      "sslrootcert、connect_timeout、application_name！");
  const QString storedWorking =
      Admin()->scalar("select SJKKL0 from XT_DBMS00 where SJKYH0 = 'KM_VERDANTO'").toString();
  const QString anotherPassword = EncodeStoredValue("DBUSER", "NotThePassword24chars00");
  struct Case {
    const char* name;
    std::function<void()> set;
    QString text;  // empty: the login works
    const char* inDetail;
  };
  const std::vector<Case> cases = {
      {"plain", [&] { IniFile::writeValue(dir.filePath("Login.INI"), "MAIN", "SERVERNAME", pg->tcpServer("wardfold")); },
       {}, ""},
      {"socket", [] {}, {}, ""},
      {"options",
       [&] {
         IniFile::writeValue(dir.filePath("Login.INI"), "MAIN", "SERVERNAME",
                             pg->server("wardfold") + " options='-c search_path=evil'");
       },
       notAKey.arg("options"), "Login.INI"},
      {"sslmode=require",
       [&] {
         IniFile::writeValue(dir.filePath("Login.INI"), "MAIN", "SERVERNAME", pg->tcpServer("wardfold") + " sslmode=require");
       },
       QStringLiteral("第一次连接数据库失败！"), "SSL"},
      {"unknown key",
       [&] {
         IniFile::writeValue(dir.filePath("Login.INI"), "MAIN", "SERVERNAME", pg->server("wardfold") + " gssencmode=disable");
       },
       notAKey.arg("gssencmode"), "Login.INI"},
      {"server away",
       [&] {
         IniFile::writeValue(dir.filePath("Login.INI"), "MAIN", "SERVERNAME",
                             QStringLiteral("host=127.0.0.1 port=%1 dbname=wardfold").arg(pg->port() == 65535 ? 1 : pg->port() + 1));
       },
       QStringLiteral("第一次连接数据库失败！无法连接数据库服务器127.0.0.1:%1/wardfold，请检查网络和Login.INI的SERVERNAME！")
           .arg(pg->port() == 65535 ? 1 : pg->port() + 1),
       ""},
      {"Security.INI missing", [&] { QFile::remove(keysFile); },
       QStringLiteral("本机的加密配置缺失或无效，无法取得数据库账号！"), "Security.INI"},
      {"Security.INI unreadable",
       [&] {
         // The superuser reads any file: a folder in its place cannot be read by anyone.
         QFile::remove(keysFile);
         if (geteuid() == 0) {
           QDir().mkdir(keysFile);
         } else {
           QFile f(keysFile);
           ASSERT_TRUE(f.open(QIODevice::WriteOnly));
           f.write(keys);
           f.close();
           QFile::setPermissions(keysFile, QFileDevice::Permissions());
         }
       },
       QStringLiteral("本机的Security.INI无法读取，请检查它的权限（只允许使用本程序的用户读取）！"), "Security.INI"},
      {"wrong key, FirstLogin.INI written with the right one",
       [&] {
         IniFile first(dir.filePath("FirstLogin.INI"));
         first.setValue("MAIN", "FirstName", EncodeStoredValue("ZYSFUID", kFirst));
         first.setValue("MAIN", "FirstPass", EncodeStoredValue("ZYSFPID", kFirstPassword));
         first.save();
         IniFile::writeValue(keysFile, "CRYPTO", "StoredValueKey", "Qq1#zzzz!Zz9Zz");
       },
       QStringLiteral("本机Security.INI中的密钥与FirstLogin.INI不符，无法取得第一次连接的数据库账号，请系统管理员检查！"),
       "FirstLogin.INI"},
      {"wrong key", [&] { IniFile::writeValue(keysFile, "CRYPTO", "StoredValueKey", "Qq1#zzzz!Zz9Zz"); }, keysDiffer,
       "Security.INI"},
      {"XT_DBMS00 keeps another password",
       [&] {
         Admin()->exec("update XT_DBMS00 set SJKKL0 = :v where SJKYH0 = 'KM_VERDANTO'",
                       {{":v", anotherPassword}});
       },
       passwordChanged, "password authentication failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder as set up, then the one thing broken.
    QFile::remove(dir.filePath("FirstLogin.INI"));
    QDir(keysFile).removeRecursively();
    QFile::remove(keysFile);
    {
      QFile f(keysFile);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(keys);
    }
    IniFile::writeValue(dir.filePath("Login.INI"), "MAIN", "SERVERNAME", pg->server("wardfold"));
    Admin()->exec("update XT_DBMS00 set SJKKL0 = :v where SJKYH0 = 'KM_VERDANTO'", {{":v", storedWorking}});
    c.set();
    ReloadCryptoSettings();
    ClearTerminateRequest();
    messages.clear();
    TfrmDB dm;
    const int r = ConnectAndVerify(dm, "Zysf@1001", "1001", "标题", "5");
    if (c.text.isEmpty()) {
      EXPECT_EQ(r, 1001) << messages.texts().join('|').toStdString();
      // The server's list of sessions names the program, the machine and the user.
      const QString app =
          dm.DBHis.scalar("select application_name from pg_stat_activity where pid = pg_backend_pid()").toString();
      EXPECT_TRUE(app.startsWith("Wardfold@") && app.contains('/')) << app.toStdString();
      continue;
    }
    EXPECT_LT(r, 0);
    EXPECT_TRUE(TerminateRequested());
    ASSERT_EQ(messages.shown.size(), 1) << messages.texts().join('|').toStdString();
    EXPECT_EQ(messages.shown[0].text.toStdString(), c.text.toStdString());
    EXPECT_TRUE(messages.shown[0].detail.contains(QString::fromUtf8(c.inDetail)))
        << messages.shown[0].detail.toStdString();
  }
}

// Any role may change its own password, and every workstation can read the
// working role's and the first stage's: a changed one locks the cashiers out
// with a message that says how to mend it, and the next migrate with the
// administrator mends it.
TEST_F(PasswordServerTest, APasswordChangedOnTheServerIsFoundAndMendedByTheNextMigrate) {
  SetUpDemo();
  const QString kept = Kept(kWorking);
  {
    auto working = As(kWorking, kept);
    EXPECT_FALSE(Runs(*working, QStringLiteral("alter role \"%1\" password 'other'").arg(kFirst)));
    EXPECT_FALSE(Runs(*working, QStringLiteral("alter role \"%1\" password 'other'").arg(kOwner)));
    ASSERT_TRUE(Runs(*working, QStringLiteral("alter role \"%1\" password 'changed-by-a-cashier'").arg(kWorking)));
  }
  {
    TfrmDB dm;
    EXPECT_LT(ConnectAndVerify(dm, "Zysf@1001", "1001", "标题", "5"), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("his_dbadmin migrate --admin-user")))
        << messages.shown[0].text.toStdString();
    messages.clear();
  }
  {
    auto first = As(kFirst, kFirstPassword);
    ASSERT_TRUE(Runs(*first, QStringLiteral("alter role \"%1\" password 'changed-too'").arg(kFirst)));
  }
  AdminRun r = DbAdmin({"migrate", "--admin-user", "postgres"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString() << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("new password for role km_Verdanto")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains("password of role hislg set back")) << r.out.toStdString();
  EXPECT_FALSE(r.out.contains("role km_Verdanto_owner")) << r.out.toStdString();
  const QString mended = Kept(kWorking);
  EXPECT_NE(mended, kept);
  EXPECT_TRUE(Connects(kWorking, mended, "wardfold"));
  EXPECT_TRUE(Connects(kFirst, kFirstPassword, "wardfold"));
  {
    TfrmDB dm;
    EXPECT_EQ(ConnectAndVerify(dm, "Zysf@1001", "1001", "标题", "5"), 1001) << messages.texts().join('|').toStdString();
  }
  // Passwords that still open their roles are left alone.
  r = DbAdmin({"migrate", "--admin-user", "postgres"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_FALSE(r.out.contains("password")) << r.out.toStdString();
  EXPECT_EQ(Kept(kWorking), mended);
}

// A report's or a template's stored select reads, whatever it says, before
// and after the server restarts under the session, and reaches no other
// connection: the server functions that could are out of the roles' reach.
TEST_F(PasswordServerTest, StoredSelectsOnlyReadAcrossARestartAndEndNoConnection) {
  SetUpDemo();
  TfrmDB dm;
  ASSERT_EQ(ConnectAndVerify(dm, "Zysf@1001", "1001", "标题", "5"), 1001);
  Database& db = dm.DBHis;
  db.exec("Commit");
  const QString before = testing::HostileTraces(*Admin());
  const auto runAll = [&](const char* when) {
    for (const testing::HostileSql& c : testing::HostileStoredSql(Engine::PostgreSQL)) {
      SCOPED_TRACE(std::string(when) + ": " + c.name);
      try {
        printing::RunStoredSelect(db, c.sql);
      } catch (const std::exception&) {
      }
      EXPECT_EQ(testing::HostileTraces(*Admin()).toStdString(), before.toStdString());
    }
    for (const char* other :
         {"select count(*) from pg_stat_activity where usename = current_user and pid <> pg_backend_pid() "
          "and pg_terminate_backend(pid)",
          "select count(*) from pg_stat_activity where usename = current_user and pid <> pg_backend_pid() "
          "and pg_cancel_backend(pid)"}) {
      SCOPED_TRACE(std::string(when) + ": " + other);
      EXPECT_THROW(printing::RunStoredSelect(db, QString::fromLatin1(other)), DbError);
    }
    // The session's own connection goes on.
    EXPECT_GT(db.scalar("select count(*) from BM_BMBM00").toInt(), 0);
    db.exec("Commit");
  };
  runAll("before the restart");
  // The working role itself cannot call them either.
  auto working = As(kWorking, Kept(kWorking));
  EXPECT_FALSE(Runs(*working, "select pg_terminate_backend(pg_backend_pid())"));
  EXPECT_FALSE(Runs(*working, "select lo_create(0)"));
  working.reset();

  ASSERT_TRUE(pg->halt());
  ASSERT_TRUE(pg->resume());
  try {
    db.scalar("select 1");
  } catch (const DbError& e) {
    EXPECT_TRUE(e.connectionLost()) << e.text().toStdString();
  }
  runAll("after the restart");
  // A read that meets the lost connection is read again on the reopened one.
  ASSERT_TRUE(pg->halt());
  ASSERT_TRUE(pg->resume());
  EXPECT_GT(printing::RunStoredSelect(db, "select * from BM_BMBM00").rowCount(), 0);
}

// The names of Login.INI go into statements that take no binds: anything but
// a plain name is refused before the server is touched.
// The replay of a day on a folder laid out as the README says, logging in as
// a workstation does; a layout gone refuses the daily bills, and the day
// fails naming them though its books balance.
TEST_F(PasswordServerTest, TheReplayedDayLogsInAsAWorkstationAndFailsOnARefusedStep) {
  QProcess folder;
  folder.start(QStringLiteral("bash"), {testing::SourceDir() + "/scripts/demo-folder.sh", dir.path()});
  ASSERT_TRUE(folder.waitForFinished(60000));
  ASSERT_EQ(folder.exitCode(), 0) << folder.readAllStandardError().toStdString();
  SetUpDemo();
  const auto replay = [&](int seed) {
    QProcess p;
    p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    p.start(testing::ReplayDayProgram(),
            {"--program-dir", dir.path(), "--workstations", "2", "--seed", QString::number(seed), "--admissions", "4",
             "--deposits", "4", "--charge-documents", "6", "--lines", "2", "--settlements", "2", "--corrections", "1",
             "--cancels", "0"});
    EXPECT_TRUE(p.waitForFinished(300000));
    return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()));
  };
  const auto [code, out] = replay(5);
  EXPECT_EQ(code, 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("the day's books balance\n"))) << out.toStdString();
  ASSERT_TRUE(QFile::remove(dir.filePath("layouts/TfrmBQ_PreviewRQD.layout")));
  const auto [refusedCode, refused] = replay(6);
  EXPECT_EQ(refusedCode, 1) << refused.toStdString();
  EXPECT_TRUE(refused.contains(QStringLiteral("TfrmBQ_PreviewRQD.layout"))) << refused.toStdString();
  EXPECT_TRUE(refused.contains(QStringLiteral("operation(s) of the day were refused"))) << refused.toStdString();
}

TEST_F(PasswordServerTest, NamesThatAreNoPlainNamesAreRefusedBeforeAnythingIsMade) {
  const struct {
    const char* key;
    QString value;
    const char* refusal;
  } cases[] = {{"USERNAME", "x\"; drop role postgres; --", "不是合法的数据库名称"},
               {"USERNAME", "owner name", "不是合法的数据库名称"},
               {"SERVERNAME", pg->server("db-x"), "不是合法的数据库名称"},
               {"SERVERNAME", pg->server("wardfold") + " user=postgres", "“user”不是可用的连接参数"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.toStdString());
    IniFile::writeValue(dir.filePath("Login.INI"), "MAIN", c.key, c.value);
    const AdminRun r = DbAdmin({"migrate", "--admin-user", "postgres"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.refusal))) << r.err.toStdString();
    IniFile::writeValue(dir.filePath("Login.INI"), "MAIN", "SERVERNAME", pg->server("wardfold"));
    IniFile::writeValue(dir.filePath("Login.INI"), "MAIN", "USERNAME", kWorking);
  }
  auto admin = Admin("postgres");
  EXPECT_EQ(admin->scalar("select count(*) from pg_database where datname not in ('postgres', 'template0', 'template1')")
                .toInt(),
            0);
  EXPECT_EQ(admin->scalar("select count(*) from pg_roles where rolname !~ '^pg_' and rolname <> 'postgres'").toInt(), 0);
}

}  // namespace
}  // namespace his
