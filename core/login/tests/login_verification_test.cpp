// The two-stage connection, the operator verification and the report connection.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

#include "core/session/app_control.h"
#include "core/base/app_paths.h"
#include "core/base/crypto.h"
#include "core/base/ini_file.h"
#include "core/session/data_module.h"
#include "testing/db_fixture.h"

using namespace his;
using his::testing::DbTest;

namespace {

// Placed between single quotes in a where clause, this text reads '0' or '1'='1' and matches every
// row. The tests expect it to behave as a badge that no operator has, so a lookup has to pass the
// badge as a value and not as part of the statement.
const char kInjection[] = "0' or '1'='1";

// Gives the tests a small set of operators and cards, each differing in one respect: active or
// not, digest present or null, card in use or withdrawn. A test picks the login mode with
// setSystem, calls VerifyUser or a connect function, and then reads the tables back through the
// helpers below.
class Verification : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure inside the base SetUp only returns from that function, so it has to
    // be asked for here; otherwise the inserts would run without a usable database.
    if (IsSkipped() || HasFatalFailure()) return;
    // 2001: digest and old-format password, a valid card.
    addOperator(2001, "B01", "1", MakePasswordDigest(2001, "pw1"), EncodePassword("old1"));
    addCard("C2001", 2001, EncodePassword("card1"), "1");
    // 2002: not an active operator, though the card is valid.
    addOperator(2002, "B02", "0", MakePasswordDigest(2002, "pw2"), EncodePassword("pw2"));
    addCard("C2002", 2002, EncodePassword("card2"), "1");
    // 2003: no digest yet, old-format password only.
    addOperator(2003, "B03", "1", QVariant(), EncodePassword("old3"));
    // 2005: only a card that is no longer valid.
    addOperator(2005, "B05", "1", MakePasswordDigest(2005, "pw5"), EncodePassword("pw5"));
    addCard("C2005", 2005, EncodePassword("card5"), "0");
    // 2006: no digest and an empty old password.
    addOperator(2006, "B06", "1", QVariant(), EmptyPasswordMarker());
    // 2007: lower-case badge in the table.
    addOperator(2007, "b07", "1", MakePasswordDigest(2007, "pw7"), EncodePassword("pw7"));
    // The connect functions and the second connections work in sessions of their own and see only
    // committed rows.
    db().exec("commit");
  }

  // The badge goes in exactly as given, which is how 2007 gets a lower-case one. A null digest is
  // bound as a null of string type, so the column receives a real NULL and not an empty text; the
  // upgrade tests depend on that difference.
  void addOperator(int id, const QString& badge, const QString& active, const QVariant& digest, const QString& old) {
    db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, BMBH00, CZBZ00, YHKL00, DLMM00) "
              "values (:n, :b, :m, 101, :a, :kl, :mm)",
              {{":n", id}, {":b", badge}, {":m", "操作员" + QString::number(id)}, {":a", active},
               {":kl", digest.isNull() ? QVariant(QMetaType(QMetaType::QString)) : digest}, {":mm", old}});
  }
  // The password is stored as passed, so the caller chooses the format and encodes it. A state of
  // "1" marks a card that may be used, "0" one that may not.
  void addCard(const QString& no, int owner, const QString& password, const QString& state) {
    db().exec("insert into IC_YHXX00 (ICKH00, YGBH00, ICKMM0, ZT0000) values (:k, :y, :p, :z)",
              {{":k", no}, {":y", owner}, {":p", password}, {":z", state}});
  }
  // Sets the login mode and the password flag of system 5, the code nearly all tests log in to.
  // With flag "1" the digest decides; with "0" old-format passwords are still accepted, and a
  // successful login moves the flag to "1". It is an update, so the row must already exist.
  void setSystem(const QString& mode, const QString& flag) {
    db().exec("update XT_YYXT00 set DLFS00 = :m, MMXSF0 = :f where XTDM00 = '5'", {{":m", mode}, {":f", flag}});
    db().exec("commit");
  }
  void dropFlagColumn() {
    db().exec("alter table XT_YYXT00 drop column MMXSF0");
    db().exec("commit");
  }
  // A NULL also comes back as an empty string here; use digestIsNull where the two must be told
  // apart.
  QString digestOf(int id) {
    return db().scalar("select YHKL00 from BM_YGBM00 where YGBH00 = :n", {{":n", id}}).toString();
  }
  // True only if the operator's row exists and its digest is NULL. An unknown number counts 0 rows
  // and gives false.
  bool digestIsNull(int id) {
    return db().scalar("select count(*) from BM_YGBM00 where YGBH00 = :n and YHKL00 is null", {{":n", id}}).toInt() == 1;
  }
  QString flag() { return db().scalar("select MMXSF0 from XT_YYXT00 where XTDM00 = '5'").toString(); }
  // Reads through a connection of its own because the main one may already be closed: a refused
  // login leaves db() disconnected. It also means that only committed log rows are returned.
  QStringList connectionNotes() {
    QStringList out;
    auto other = openSecondConnection("notes_reader");
    QSqlQuery q = other->select("select BZ0000 from XT_XTLJ00 order by BZ0000");
    while (q.next()) out << q.value(0).toString();
    return out;
  }
  QString owner() const { return MainConnectionSettings().user; }
  void setIni(const QString& file, const QString& section, const QString& key, const QString& value) {
    IniFile::writeValue(QDir(programDir()).filePath(file), section, key, value);
  }
  QString iniValue(const QString& file, const QString& section, const QString& key) {
    return IniFile(QDir(programDir()).filePath(file)).value(section, key);
  }
};

// A positive result is the operator's number, a negative one the reason for refusal, and the
// reason depends on the mode. An unknown badge gives -1 in password mode, -3 in card mode and -6
// in card-only mode; a wrong password gives -4 in password mode and -5 in card mode.
TEST_P(Verification, CodesOfEveryMode) {
  struct Case {
    const char* mode;
    const char* flag;
    QString badge;
    const char* password;
    int expected;
  };
  // The card rows show what the flag changes. For B01 with flag "1", pw1 matches the operator's
  // digest and gives 2001 while card1 gives -5; with flag "0", card1 matches the card's old-format
  // password and pw1 gives -5. B02 is refused in card mode although its card is valid, because the
  // operator is inactive.
  const Case cases[] = {
      // password mode
      {"0", "1", "B01", "pw1", 2001},
      {"0", "1", "b01", "pw1", 2001},
      {"0", "1", "B07", "pw7", 2007},
      {"0", "1", "B01", "wrong", -4},
      {"0", "1", "B01", "old1", -4},  // the digest rules once it is there
      {"0", "1", "B01", "", -4},
      {"0", "1", "NOBODY", "pw1", -1},
      {"0", "1", "B02", "pw2", -1},  // not an active operator
      {"0", "1", "0", "", -1},       // the probe
      {"0", "1", kInjection, "", -1},
      {"Z", "1", "B01", "pw1", 2001},
      {"Z", "1", "0", "", -1},
      // card mode
      {"1", "1", "B01", "pw1", 2001},
      {"1", "1", "B01", "card1", -5},
      {"1", "0", "B01", "card1", 2001},  // old-format card password
      {"1", "0", "B01", "pw1", -5},
      {"1", "1", "B05", "pw5", -3},  // the card is not valid
      {"1", "1", "B02", "pw2", -3},
      {"1", "1", "NOBODY", "", -3},
      {"1", "1", "0", "", -3},
      {"1", "1", kInjection, "", -3},
      // card-only mode
      {"2", "1", "B01", "anything", 2001},
      {"2", "1", "B05", "", -6},
      {"2", "1", "0", "", -6},
      {"2", "1", kInjection, "", -6},
      // unknown mode
      {"3", "1", "B01", "pw1", -1},
      {"3", "1", "0", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("mode ") + c.mode + " flag " + c.flag + " badge " + c.badge.toStdString() +
                 " password " + c.password);
    // Written anew for each case because a successful login with flag "0" changes it to "1".
    // Without this, the card-mode case that follows card1 would be checked by the digest and pw1
    // would be accepted.
    setSystem(c.mode, c.flag);
    EXPECT_EQ(VerifyUser(db(), "5", c.badge, "caption", c.password), c.expected);
  }
  // Badge and password are right here, so -2 can only come from the system code.
  EXPECT_EQ(VerifyUser(db(), "9", "B01", "caption", "pw1"), -2);
}

// A schema without MMXSF0 has nowhere to record the switch to digests, so the old format keeps
// deciding. B01 does have a digest, yet old1 is accepted and pw1 refused with -4, and the login of
// B03 must not write a digest.
TEST_P(Verification, WithoutTheFlagColumnTheOldFormatIsUsedAndNothingChanges) {
  dropFlagColumn();
  // Stops the test if the column is still there, since the results below would then say nothing
  // about a schema without it.
  ASSERT_FALSE(db().hasColumn("XT_YYXT00", "MMXSF0"));
  // The recorded boxes add up over a test; clearing them makes the later checks speak only of the
  // calls that follow.
  messages.clear();
  EXPECT_EQ(VerifyUser(db(), "5", "B01", "c", "old1"), 2001);
  EXPECT_EQ(VerifyUser(db(), "5", "B01", "c", "pw1"), -4);
  EXPECT_EQ(VerifyUser(db(), "5", "B03", "c", "old3"), 2003);
  EXPECT_TRUE(digestIsNull(2003));
  EXPECT_TRUE(messages.shown.isEmpty());
  EXPECT_EQ(VerifyUser(db(), "5", "0", "c", ""), -1);
  EXPECT_EQ(VerifyUser(db(), "5", "NOBODY", "c", "x"), -1);
}

// B03 has no digest, so old3 is checked against the old format. Success stores the digest of
// operator number and password together, sets the flag to "1" and tells the user once. A second
// login with old3 then passes on the digest and shows no box.
TEST_P(Verification, RightOldPasswordUpgradesToTheDigest) {
  setSystem("0", "0");
  messages.clear();
  EXPECT_EQ(VerifyUser(db(), "5", "B03", "c", "old3"), 2003);
  EXPECT_EQ(flag(), "1");
  EXPECT_EQ(digestOf(2003), MakePasswordDigest(2003, "old3"));
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "算法升级");
  EXPECT_EQ(messages.shown[0].text, "用户B03 已经启用新密码算法，密码不变。");
  EXPECT_EQ(messages.shown[0].kind, BoxInfo);
  // Committed: another workstation sees it.
  auto other = openSecondConnection("upgrade_reader");
  EXPECT_EQ(other->scalar("select YHKL00 from BM_YGBM00 where YGBH00 = 2003").toString(),
            MakePasswordDigest(2003, "old3"));
  // From now on the digest decides.
  messages.clear();
  EXPECT_EQ(VerifyUser(db(), "5", "B03", "c", "old3"), 2003);
  EXPECT_TRUE(messages.shown.isEmpty());
}

// The old-format password of B01 is old1, so pw1 can only have matched the digest: an existing
// digest is tried even while the flag is "0". Nothing had to be converted, hence the flag moves
// without a box.
TEST_P(Verification, DigestCheckOnlySwitchesTheFlag) {
  setSystem("0", "0");
  messages.clear();
  EXPECT_EQ(VerifyUser(db(), "5", "B01", "c", "pw1"), 2001);
  EXPECT_EQ(flag(), "1");
  EXPECT_TRUE(messages.shown.isEmpty());
}

// B01 logs in with the old-format card password but already has a digest, made from pw1. The
// upgrade must leave that digest alone instead of replacing it with one made from card1, while the
// flag still moves and the box still appears.
TEST_P(Verification, UpgradeFillsOnlyMissingDigests) {
  setSystem("1", "0");
  const QString before = digestOf(2001);
  messages.clear();
  EXPECT_EQ(VerifyUser(db(), "5", "B01", "c", "card1"), 2001);
  EXPECT_EQ(digestOf(2001), before);  // kept: not null before
  EXPECT_EQ(flag(), "1");
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "算法升级");
  EXPECT_EQ(messages.shown[0].text, "用户B01 已经启用新密码算法，密码不变。");
}

// A failed attempt must leave flag and digest as they were, so that the next correct old-format
// login can still carry out the upgrade.
TEST_P(Verification, WrongPasswordChangesNothing) {
  setSystem("0", "0");
  messages.clear();
  EXPECT_EQ(VerifyUser(db(), "5", "B03", "c", "nope"), -4);
  EXPECT_EQ(flag(), "0");
  EXPECT_TRUE(digestIsNull(2003));
  EXPECT_TRUE(messages.shown.isEmpty());
}

// The stored marker for an empty password lets B06 in with an empty entry once. The upgrade then
// makes the badge the password: the digest is built from 2006 and "B06", so a further empty entry
// gives -4.
TEST_P(Verification, EmptyOldPasswordBecomesTheBadge) {
  setSystem("0", "0");
  messages.clear();
  EXPECT_EQ(VerifyUser(db(), "5", "B06", "c", ""), 2006);
  EXPECT_EQ(digestOf(2006), MakePasswordDigest(2006, "B06"));
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "算法升级");
  // The box names no password.
  EXPECT_EQ(messages.shown[0].text, "用户B06 已经启用新密码算法，原密码为空，新密码与工号相同。");
  // The badge is now the password; the empty one no longer is.
  EXPECT_EQ(VerifyUser(db(), "5", "B06", "c", "B06"), 2006);
  EXPECT_EQ(VerifyUser(db(), "5", "B06", "c", ""), -4);
}

TEST_P(Verification, UpgradeBoxNeverShowsThePassword) {
  setSystem("0", "0");
  messages.clear();
  // An assertion, because the loop below accepts an empty list and would pass after a failed
  // login. That exactly one box appears is checked in RightOldPasswordUpgradesToTheDigest.
  ASSERT_EQ(VerifyUser(db(), "5", "B03", "c", "old3"), 2003);
  for (const auto& s : messages.shown) EXPECT_FALSE(s.text.contains("old3"));
}

// ---- the two-stage connection ----

TEST_P(Verification, ConnectionLeavesTwoLogRowsWithoutSecrets) {
  // The connection is made in two stages and each stage leaves one log row. Afterwards only the
  // session on db() is open; Database1 must be closed again.
  ASSERT_TRUE(ConnectDatabase(dm(), "pw1", "B01", "住院收费", "5"));
  EXPECT_TRUE(db().isConnected());
  EXPECT_FALSE(dm().Database1.isConnected());
  EXPECT_FALSE(TerminateRequested());
  const QStringList notes = connectionNotes();
  ASSERT_EQ(notes.size(), 2) << notes.join(" / ").toStdString();
  EXPECT_TRUE(notes.contains(owner() + "@B01"));
  for (const QString& n : notes) {
    EXPECT_TRUE(n.endsWith("@B01")) << n.toStdString();
    // The digest depends on the operator number, so the note is compared with the one made for
    // number 0 as well as the one for 2001, besides the plain password.
    EXPECT_FALSE(n.contains(MakePasswordDigest(0, "pw1"))) << n.toStdString();
    EXPECT_FALSE(n.contains(MakePasswordDigest(2001, "pw1"))) << n.toStdString();
    EXPECT_FALSE(n.contains("pw1")) << n.toStdString();
  }
  auto other = openSecondConnection("log_reader");
  QSqlQuery q = other->select("select XTDM00, LJRQ00, LJSJ00, PROGRAM from XT_XTLJ00");
  while (q.next()) {
    EXPECT_EQ(q.value(0).toString(), "5");
    // Only the lengths of date and time are compared, as their values change from run to run.
    EXPECT_EQ(q.value(1).toString().size(), 8);
    EXPECT_EQ(q.value(2).toString().size(), 8);
    EXPECT_TRUE(q.value(3).toString().endsWith("+住院收费"));
  }
}

// ConnectDatabase also returns false when the program has to end, so the terminate request is what
// tells the two apart. For an unknown badge it stays unset and no box is shown, which leaves the
// caller free to ask again.
TEST_P(Verification, UnknownBadgeReturnsQuietlyDisconnected) {
  messages.clear();
  EXPECT_FALSE(ConnectDatabase(dm(), "x", "NOBODY", "c", "5"));
  EXPECT_FALSE(db().isConnected());
  EXPECT_FALSE(TerminateRequested());
  EXPECT_TRUE(messages.shown.isEmpty());
  // Only the first stage was logged.
  EXPECT_EQ(connectionNotes().size(), 1);
}

TEST_P(Verification, InjectedBadgeIsAnUnknownBadge) {
  messages.clear();
  EXPECT_FALSE(ConnectDatabase(dm(), "", kInjection, "c", "5"));
  EXPECT_FALSE(TerminateRequested());
  // VerifyUser gives -1 for the same badge on an open connection in password mode. Here the
  // connection is refused before that check, and ConnectAndVerify reports this as -2.
  EXPECT_EQ(ConnectAndVerify(dm(), "", kInjection, "c", "5"), -2);
  EXPECT_FALSE(db().isConnected());
}

// Badge "0" with an empty password belongs to no operator; it serves to ask which mode is set, and
// the refusal code is the answer: -3 for card mode, -6 for card-only mode, -1 for password mode.
// Unlike other refusals it leaves the connection open.
TEST_P(Verification, ProbeLearnsTheModeAndStaysConnected) {
  setSystem("1", "1");
  EXPECT_EQ(ConnectAndVerify(dm(), "", "0", "c", "5"), -3);
  EXPECT_TRUE(db().isConnected());
  EXPECT_TRUE(connectionNotes().contains(owner() + "@0:0"));
  // Runs on the session the probe has just opened, so it works only because the probe does not
  // disconnect.
  setSystem("2", "1");
  EXPECT_EQ(ConnectAndVerify(dm(), "", "0", "c", "5"), -6);
  EXPECT_TRUE(db().isConnected());
  setSystem("0", "1");
  EXPECT_EQ(ConnectAndVerify(dm(), "", "0", "c", "5"), -1);
  EXPECT_TRUE(db().isConnected());
}

// A wrong password closes the session but does not ask the program to end, so the same data module
// can be used for another attempt, which succeeds and stays connected.
TEST_P(Verification, ConnectAndVerifyKeepsOnlyASuccessfulSession) {
  EXPECT_EQ(ConnectAndVerify(dm(), "wrong", "B01", "c", "5"), -4);
  EXPECT_FALSE(db().isConnected());
  EXPECT_FALSE(TerminateRequested());
  EXPECT_EQ(ConnectAndVerify(dm(), "pw1", "B01", "c", "5"), 2001);
  EXPECT_TRUE(db().isConnected());
  // The session runs without auto-commit.
  db().exec("insert into XT_YYXX00 (YYID00, YYMC00) values ('T1', 't')");
  auto other = openSecondConnection("tx_reader");
  EXPECT_EQ(other->scalar("select count(*) from XT_YYXX00 where YYID00 = 'T1'").toInt(), 0);
  // The insert is still uncommitted at this point; rolling back discards it and closes the open
  // transaction.
  db().exec("RollBack");
}

// SJKKL0 holds the newer format and is preferred; SJKMM0 is used when the newer value is empty,
// NULL or has no column at all. Only a row with SYZT00 = '1' counts, and the user name matches in
// either case of letters.
TEST_P(Verification, SchemaPasswordFormats) {
  const QString u = owner().toUpper();
  // Deletes first, so that each check sees one row and no leftovers from the check before it.
  auto setRow = [&](const QVariant& kl, const QVariant& mm) {
    db().exec("delete from XT_DBMS00");
    db().exec("insert into XT_DBMS00 (SJKYH0, SYZT00, SJKKL0, SJKMM0) values (:u, '1', :kl, :mm)",
              {{":u", u}, {":kl", kl}, {":mm", mm}});
    db().exec("commit");
  };
  const QVariant null(QMetaType(QMetaType::QString));
  // The two columns hold different passwords, so the result shows which one was read: n3w-pass
  // from SJKKL0, old-pass from SJKMM0.
  setRow(EncodeStoredValue("DBOWNER", "n3w-pass"), EncodePassword("old-pass"));
  EXPECT_EQ(ReadSchemaPassword(db(), owner()), "n3w-pass");
  EXPECT_EQ(ReadSchemaPassword(db(), owner().toLower()), "n3w-pass");
  setRow("", EncodePassword("old-pass"));
  EXPECT_EQ(ReadSchemaPassword(db(), owner()), "old-pass");
  setRow(null, EncodePassword("old-pass"));
  EXPECT_EQ(ReadSchemaPassword(db(), owner()), "old-pass");
  setRow(EncodeStoredValue("DBOWNER", "n3w-pass"), null);
  db().exec("update XT_DBMS00 set SYZT00 = '0'");
  db().exec("commit");
  EXPECT_EQ(ReadSchemaPassword(db(), owner()), "");  // no row in use

  // An older schema: no SJKKL0 column at all.
  db().exec("drop table XT_DBMS00");
  db().exec("create table XT_DBMS00 (SJKYH0 varchar(30) not null, SYZT00 varchar(1), SJKMM0 varchar(200))");
  db().exec("insert into XT_DBMS00 (SJKYH0, SYZT00, SJKMM0) values (:u, '1', :mm)",
            {{":u", u}, {":mm", EncodePassword("older-pass")}});
  db().exec("commit");
  EXPECT_EQ(ReadSchemaPassword(db(), owner()), "older-pass");
  // The whole two-stage connection must work on the older schema too, not just the single read;
  // two log rows show that both stages were reached.
  EXPECT_TRUE(ConnectDatabase(dm(), "pw1", "B01", "c", "5"));
  EXPECT_EQ(connectionNotes().size(), 2);

  db().exec("drop table XT_DBMS00");
  db().exec("commit");
  // A missing table is an error, whereas a table without a row in use gives an empty password.
  EXPECT_THROW(ReadSchemaPassword(db(), owner()), DbError);
}

// Each cause of a failed first connection gets its own message, the engine's
// text as the detail where the engine gives one, and a failing exit code;
// the missing insert right keeps the text that names it.
TEST_P(Verification, FailedFirstStageSaysWhyAndEndsTheProgram) {
  const QString server = MainConnectionSettings().server;
  const bool sqlite = engine() == Engine::SQLite;
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    const char* what;     // "dialog" or "box"
    QString text;
    QString inDetail;     // part of the detail ("" for none)
  };
  // Declared ahead of the cases because one of them captures it by reference. It stays empty on
  // SQLite, which also skips the cleanup at the end.
  QString role;
  // Every case breaks one setting and names the message expected for it. For PostgreSQL only the
  // dbname part of the connection string is replaced: "host=h dbname=a port=1" becomes "host=h
  // dbname=his_no_such_db port=1", so the server is still reached and the database is what fails.
  std::vector<Case> cases = {
      {"no such database",
       [&] {
         QString bad = sqlite ? QStringLiteral("no_such.db") : server;
         if (!sqlite) bad.replace(QRegularExpression("dbname=\\S+"), "dbname=his_no_such_db");
         setLoginIni("MAIN", "SERVERNAME", bad);
       },
       "dialog", sqlite ? "数据库文件不存在，请检查Login.INI的SERVERNAME！" : "第一次连接数据库失败！",
       sqlite ? "no_such.db" : "his_no_such_db"},
      {"no installation keys", [&] { SetCryptoSettings(CryptoSettings()); }, "dialog",
       "本机的加密配置缺失或无效，无法取得数据库账号！", "Security.INI"},
      {"an engine this program does not run on", [&] { setLoginIni("MAIN", "DBTYPE", "ORACLE"); }, "dialog",
       "Login.INI中[MAIN] DBTYPE的值“ORACLE”无效，应为SQLITE或POSTGRESQL！", "Login.INI"},
      {"a lock wait of no whole number of seconds in range", [&] { setLoginIni("MAIN", "LOCKWAIT", "3000000"); },
       "dialog", "Login.INI中[MAIN] LOCKWAIT的值“3000000”无效，应为1到3600之间的秒数！", "Login.INI"},
  };
  if (sqlite) {
    cases.push_back({"a file that is no database",
                     [&] {
                       QFile f(QDir(programDir()).filePath("broken.db"));
                       ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                       // The file exists, so the check for a missing file passes. SQLite looks at
                       // the content only on first use, which is why this shows up as a failure to
                       // write the connection log.
                       f.write(QByteArray(4096, 'x'));
                       f.close();
                       setLoginIni("MAIN", "SERVERNAME", "broken.db");
                     },
                     "dialog", "无法写入连接日志，数据库不完整或已损坏，请联系管理员！", "not a database"});
  } else {
    // Roles belong to the whole server, not to one database; the process id keeps simultaneous
    // test runs from using the same name. It must be set before the case is built, because the
    // expected text contains it.
    role = "his_noinsert_" + QString::number(QCoreApplication::applicationPid());
    cases.push_back({"a first-stage account without the insert right",
                     [&] {
                       auto admin = openSecondConnection("role_admin");
                       admin->exec("drop role if exists " + role);
                       admin->exec("create role " + role + " login");
                       // PostgreSQL creates roles within the transaction, so without the commit
                       // the login under test could not use this one.
                       admin->commit();
                       const CryptoSettings& c = Crypto();
                       setIni("FirstLogin.INI", "MAIN", "FirstName", EncodeStoredValue(c.firstUserId, role));
                     },
                     "box", "用户" + role + " 对" + owner() + ".XT_XTLJ00 没有Insert权限，请系统管理员赋权！", ""});
  }
  // Read before a case can change the entry. If there was none, it stays empty and nothing is
  // written back.
  const QString firstName = iniValue("FirstLogin.INI", "MAIN", "FirstName");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case leaves its damage in the settings, so all of them are put back first, then the
    // crypto settings are reloaded and the terminate request and recorded boxes cleared. breakIt
    // comes last, or the restore would undo it.
    setLoginIni("MAIN", "SERVERNAME", sqlite ? QStringLiteral("his.db") : server);
    setLoginIni("MAIN", "DBTYPE", engineName(engine()));
    setLoginIni("MAIN", "LOCKWAIT", "");
    if (!firstName.isEmpty()) setIni("FirstLogin.INI", "MAIN", "FirstName", firstName);
    ReloadCryptoSettings();
    ClearTerminateRequest();
    messages.clear();
    c.breakIt();
    EXPECT_FALSE(ConnectDatabase(dm(), "pw1", "B01", "标题", "5"));
    EXPECT_TRUE(TerminateRequested());
    EXPECT_EQ(TerminateExitCode(), 1);
    // Must hold before the lines below index the first box.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].what, QString(c.what));
    EXPECT_EQ(messages.shown[0].caption, "标题");
    EXPECT_EQ(messages.shown[0].text, c.text);
    if (!c.inDetail.isEmpty()) {
      EXPECT_TRUE(messages.shown[0].detail.contains(c.inDetail, Qt::CaseInsensitive))
          << messages.shown[0].detail.toStdString();
    }
    EXPECT_FALSE(db().isConnected());
  }
  // A missing SQLite file is not created on the way.
  EXPECT_FALSE(QFile::exists(QDir(programDir()).filePath("no_such.db")));
  // The last case has left its own change behind; the settings are put back once more so that
  // nothing after the loop runs on them.
  setLoginIni("MAIN", "SERVERNAME", sqlite ? QStringLiteral("his.db") : server);
  setLoginIni("MAIN", "DBTYPE", engineName(engine()));
  setLoginIni("MAIN", "LOCKWAIT", "");
  if (!firstName.isEmpty()) setIni("FirstLogin.INI", "MAIN", "FirstName", firstName);
  ReloadCryptoSettings();
  ClearTerminateRequest();
  if (!role.isEmpty()) {
    // Its connection is gone; the role goes with the test.
    auto admin = openSecondConnection("role_admin");
    admin->exec("drop role if exists " + role);
    admin->commit();
  }
}

// The first stage connects, but the schema password cannot be read for the second. Unlike an
// unknown badge, this is a fault of the installation, so a box is shown and the program is asked
// to end.
TEST_P(Verification, UnreadablePasswordTableEndsTheProgram) {
  db().exec("drop table XT_DBMS00");
  db().exec("commit");
  messages.clear();
  EXPECT_FALSE(ConnectDatabase(dm(), "pw1", "B01", "标题", "5"));
  EXPECT_TRUE(TerminateRequested());
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "标题");
  EXPECT_EQ(messages.shown[0].kind, BoxError);
  EXPECT_TRUE(messages.shown[0].text.startsWith("无法打开表XT_DBMS00!"));
}

TEST_P(Verification, ReportConnection) {
  Database report("his_report_test");
  const ConnectionSettings main = MainConnectionSettings();
  const QString source = engine() == Engine::SQLite ? QStringLiteral("his.db") : main.server;
  EXPECT_TRUE(ConnectAdo(report, db(), source, owner()));
  ASSERT_TRUE(report.isConnected());
  EXPECT_EQ(report.scalar("select count(*) from XT_YYXT00 where XTDM00 = '5'").toInt(), 1);
  // Closed before the failing attempt, so that the later check for a closed connection is not
  // about this one.
  report.disconnect();

  QString missing = engine() == Engine::SQLite ? QStringLiteral("no_such.db") : main.server;
  if (engine() == Engine::PostgreSQL) missing.replace(QRegularExpression("dbname=\\S+"), "dbname=his_no_such_db");
  EXPECT_FALSE(ConnectAdo(report, db(), missing, owner()));
  EXPECT_FALSE(report.isConnected());
  // SQLite normally creates a missing file when opening it, which would leave an empty database
  // behind; the attempt must fail without doing so.
  EXPECT_FALSE(QFile::exists(QDir(programDir()).filePath("no_such.db")));
}

// Insert and commit both go through the second connection, so db() sees the row because it was
// committed there. A failing statement reaches the caller as DbError.
TEST_P(Verification, ExecSqlOnRunsOnTheGivenConnection) {
  auto other = openSecondConnection("exec_on");
  ExecSqlOn(*other, "insert into XT_YYXX00 (YYID00, YYMC00) values (:id, 'x')", {{":id", "E1"}});
  ExecSqlOn(*other, "Commit");
  EXPECT_EQ(db().scalar("select count(*) from XT_YYXX00 where YYID00 = 'E1'").toInt(), 1);
  EXPECT_THROW(ExecSqlOn(*other, "select * from NO_SUCH_TABLE"), DbError);
}

// Parameterized tests run only when the suite is instantiated; without this line none of the above
// would be executed.
HIS_INSTANTIATE_DB_TEST(Verification);

}  // namespace
