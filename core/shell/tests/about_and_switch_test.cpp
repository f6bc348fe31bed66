// The About box's versions and warning line, and the switch between the
// production and the query database.
#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

#include "core/shell/about_dialog.h"
#include "core/session/app_control.h"
#include "core/base/app_paths.h"
#include "core/shell/database_switch.h"
#include "core/base/ini_file.h"
#include "core/session/session_state.h"
#include "testing/db_fixture.h"

namespace his {
namespace {

// Gives each test a session it may overwrite freely: the global one is copied in SetUp and put
// back in TearDown, so a server name or build flag set here does not reach the next test.
class AboutAndSwitchTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip in the base class only returns from the base SetUp, so this override has to stop by
    // itself before it touches db().
    if (IsSkipped()) return;
    saved_ = Session();
    Session().SchemaUser = db().settings().user;
  }
  void TearDown() override {
    // After a skip saved_ was never filled, and copying it back would wipe the session.
    if (!IsSkipped()) Session() = saved_;
    SetRestartLauncher(nullptr);
    DbTest::TearDown();
  }
  // Reads raw bytes, so a before-and-after comparison also notices a changed order or white space,
  // not only a changed value.
  QByteArray loginIni() {
    QFile f(programFile("Login.INI"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }
  SessionState saved_;
};

TEST_P(AboutAndSwitchTest, AboutShowsOnlyVersionsThatDiffer) {
  AboutSession s = CurrentAboutSession();
  EXPECT_EQ(s.systemVersionInDb, "05.00.170716.000");
  AboutInfo a = MakeAboutInfo(s);
  EXPECT_EQ(a.programVersion, "【05.00.170716.000】");
  EXPECT_EQ(a.programVersionInDb, "");
  EXPECT_EQ(a.dbVersion, "【05.00.170716】");
  EXPECT_EQ(a.dbVersionInDb, "");
  EXPECT_EQ(a.compileTime, "2017-07-15 09:07:00");
  EXPECT_EQ(a.tester, "5");

  db().exec("update XT_DBMS00 set DBBB00 = '05.00.160101'");
  db().exec("Commit");
  // s was read before the update and still holds 05.00.170716.000, so the older version has to be
  // put into it by hand.
  s.systemVersionInDb = "05.00.160101.000";
  a = MakeAboutInfo(s);
  EXPECT_EQ(a.programVersionInDb, "〖05.00.160101.000〗");
  EXPECT_EQ(a.dbVersionInDb, "〖05.00.160101〗");

  struct Case {
    const char* flag;
    QString warning;
  } cases[] = {{"Y", "测试版本，仅供测试！"}, {"Z", "非受控版本，尽快更新！"}, {"N", ""}};
  for (const Case& c : cases) {
    Session().TestBuildFlag = c.flag;
    // The dialog is built after the flag is set; s was taken earlier and serves all three flags.
    TfrmAbout dlg(s);
    EXPECT_EQ(dlg.Label12->text(), c.warning);
    EXPECT_EQ(dlg.lblSystem->text(), "Wardfold");
  }
}

TEST_P(AboutAndSwitchTest, UndefinedOrCurrentTargetOnlyExplains) {
  Session().ProdServerName = "prod";
  // "N" as the query server's name counts as no query database, hence NotDefined below.
  Session().QueryServerName = "N";
  Session().ServerName = "prod";
  const QByteArray before = loginIni();
  EXPECT_EQ(SwitchDatabase(SwitchTarget::Query), SwitchResult::NotDefined);
  EXPECT_EQ(SwitchDatabase(SwitchTarget::Production), SwitchResult::AlreadyInUse);
  EXPECT_EQ(messages.texts(), (QStringList{"您没有定义查询库，无法切换!", "您当前使用的已经是正式库，无需切换!"}));
  EXPECT_EQ(loginIni(), before);
  EXPECT_FALSE(TerminateRequested());
}

TEST_P(AboutAndSwitchTest, SwitchWritesTheAliasAndRestartsAfterThisInstanceEnds) {
  Session().ProdServerName = "prod";
  Session().QueryServerName = "replica";
  Session().ServerName = "prod";
  // Static, so that the launcher's lambda can write to them without capturing anything.
  static QString startedProgram;
  static qint64 waitedPid = 0;
  SetRestartLauncher([](const QString& program, qint64 pid) {
    startedProgram = program;
    waitedPid = pid;
    return true;
  });
  EXPECT_EQ(SwitchDatabase(SwitchTarget::Query), SwitchResult::Restarting);
  EXPECT_TRUE(TerminateRequested());
  EXPECT_EQ(IniFile(programFile("Login.INI")).value("MAIN", "SERVERNAME"), "replica");
  EXPECT_EQ(startedProgram, QCoreApplication::applicationFilePath());
  // The new copy waits for this one, so the single-instance rule lets it in.
  EXPECT_EQ(waitedPid, QCoreApplication::applicationPid());
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(AboutAndSwitchTest, FailedRestartLeavesLoginIniAsItWas) {
  Session().ProdServerName = "prod";
  Session().QueryServerName = "replica";
  // The session is on the replica, so going to production is a real switch that gets as far as the
  // launcher instead of ending in AlreadyInUse.
  Session().ServerName = "replica";
  SetRestartLauncher([](const QString&, qint64) { return false; });
  const QByteArray before = loginIni();
  EXPECT_EQ(SwitchDatabase(SwitchTarget::Production), SwitchResult::Failed);
  // Had the new alias stayed in the file, the next start would go to the other database although
  // this switch failed.
  EXPECT_EQ(loginIni(), before);
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].text,
            "缺少" + QCoreApplication::applicationFilePath() + "文件,请拷贝该文件到应用程序目录下！");
}

HIS_INSTANTIATE_DB_TEST(AboutAndSwitchTest);

}  // namespace
}  // namespace his
