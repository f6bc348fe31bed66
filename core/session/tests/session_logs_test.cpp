// The login log, the machine and cashier-window claims and their release.
#include <gtest/gtest.h>

#include "core/session/machine_window.h"
#include "core/session/session_logs.h"
#include "testing/login_test_support.h"

namespace his {
namespace {

// Follows one login from its row in XT_XTRZ00 through the claims on machine and window to the
// stamp that ends it. WriteLoginRecord stores the new serial in Session().LoginSerial, and the
// tests use it to read the row back. CheckMachineWindow comes after it and takes the machine and
// the window, which the exit and refused-login stamps then give back. Other tests cover the
// hospital filters filled at login and what happens when the table or the connection is lost.
class SessionLogsTest : public testing::LoginDbTest {
 protected:
  // Values come back in select order, so index 6 is TCRQ00 and 7 is TCSJ00, the two logout
  // columns. An unknown serial gives an empty list, which must not be indexed.
  QVariantList loginRow(qint64 serial) {
    QSqlQuery q = db().select("select YGBH00, DLJSJ0, XTDM00, JCID00, DLKS00, DLRQ00, TCRQ00, TCSJ00, BZ0000 "
                              "from XT_XTRZ00 where LSH000=:l", {{":l", serial}});
    QVariantList out;
    if (q.next())
      for (int i = 0; i < 9; ++i) out << q.value(i);
    return out;
  }
  QString windowState(int no) {
    return db().scalar("select ZT0000 from BM_CKBM00 where CKBH00=:n", {{":n", no}}).toString();
  }
  QString machineState() { return db().scalar("select ZT0000 from XT_SQIPDZ where JQBH00=1").toString(); }
};

TEST_P(SessionLogsTest, LoginRecordWritesTheRowAndFillsTheHospitalValues) {
  loginAs1001();
  WriteLoginRecord();
  const SessionState& s = Session();
  ASSERT_GT(s.LoginSerial, 0);
  const QVariantList row = loginRow(s.LoginSerial);
  ASSERT_EQ(row.size(), 9);
  EXPECT_EQ(row[0].toInt(), 1001);
  EXPECT_EQ(row[1].toString(), "desk-1");
  EXPECT_EQ(row[2].toString(), "5");
  EXPECT_EQ(row[3].toString(), db().sessionId());
  EXPECT_EQ(row[4].toInt(), 101);
  EXPECT_EQ(row[5].toString(), QDate::currentDate().toString("yyyyMMdd"));
  EXPECT_TRUE(row[6].isNull() || row[6].toString().isEmpty());
  // No connection-log row of this session in the fixture: an empty note.
  EXPECT_TRUE(row[8].toString().isEmpty());
  EXPECT_EQ(s.DeptHospitalId, "1001");
  // The hospital id stays a bind variable. A row passes if its YYID00 equals the bound id, or if
  // it is null or '0': null becomes '0' through nvl and meets the second half.
  EXPECT_EQ(s.YYIDFilter, " (nvl(YYID00,'0')=:lvYYID00 or trim(nvl(YYID00,'0'))='0') ");
  EXPECT_EQ(s.YYIDFilterA, " (nvl(a.YYID00,'0')=:lvYYID00 or trim(nvl(a.YYID00,'0'))='0') ");
  EXPECT_EQ(s.SiteId, "1001");
  EXPECT_FALSE(TerminateRequested());
}

TEST_P(SessionLogsTest, HospitalFiltersBindTheHospitalId) {
  // A hospital id with a quote: the filters hold no part of it and select by it exactly.
  db().exec("update BM_BMBM00 set YYID00 = :h where BMBH00 = 101", {{":h", "10'01"}});
  // Two rows share the name T_HOSP and differ only in hospital, so getting 'quoted' back shows
  // that the filter chose the row.
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('T_HOSP', 'quoted', '999', :h)",
            {{":h", "10'01"}});
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('T_HOSP', 'other', '999', '1001')");
  db().commit();
  loginAs1001();
  WriteLoginRecord();
  const SessionState& s = Session();
  EXPECT_EQ(s.DeptHospitalId, "10'01");
  // The alias a in the select lets one statement serve both the plain and the prefixed filter.
  for (const QString& filter : {s.YYIDFilter, s.YYIDFilterA}) {
    SCOPED_TRACE(filter.toStdString());
    // Both ids in this test begin with 10, so finding those digits would mean the id had been
    // written into the SQL text.
    EXPECT_FALSE(filter.contains("10"));
    EXPECT_EQ(db().scalar("select VALUE0 from XT_XTCS00 a where NAME00 = 'T_HOSP' and " + filter,
                          HospitalFilterBinds())
                  .toString(),
              "quoted");
  }
}

TEST_P(SessionLogsTest, LogoutThenNewLoginGivesTwoRowsEachStampedOnce) {
  loginAs1001();
  WriteLoginRecord();
  const qint64 first = Session().LoginSerial;
  WriteLogoutStamp();
  WriteLoginRecord();
  const qint64 second = Session().LoginSerial;
  // With equal serials the checks below would read one row twice and prove nothing about which
  // login was stamped.
  ASSERT_NE(first, second);
  EXPECT_FALSE(loginRow(first)[6].toString().isEmpty());
  EXPECT_TRUE(loginRow(second)[6].toString().isEmpty());
  WriteExitStamp();
  EXPECT_FALSE(loginRow(second)[6].toString().isEmpty());
  EXPECT_FALSE(loginRow(second)[7].toString().isEmpty());
}

TEST_P(SessionLogsTest, ExitStampFreesTheMachineAndReleasesTheWindowWhenConfigured) {
  // CKTCXG decides the window's fate at exit: "Y" moves it from 0 to 2, "0" leaves it at 0. The
  // machine is freed in both cases.
  struct Case {
    const char* releaseAtExit;
    const char* windowAfterExit;
  } cases[] = {{"Y", "2"}, {"0", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.releaseAtExit);
    Session() = SessionState{};
    setLoginIni("OTHER", "CKTCXG", c.releaseAtExit);
    reloadIni();
    loginAs1001();
    // The "Y" round leaves window 1 in state 2, so windows and machine are put back before the
    // next claim.
    db().exec("update BM_CKBM00 set ZT0000='1'");
    db().exec("update XT_SQIPDZ set ZT0000='0'");
    db().commit();
    WriteLoginRecord();
    ASSERT_TRUE(CheckMachineWindow());
    EXPECT_EQ(Session().MachineNo, "1");
    EXPECT_EQ(machineState(), "1");
    ASSERT_EQ(Session().CashierWindowNo, "1");  // the window of this machine
    EXPECT_EQ(windowState(1), "0");
    WriteExitStamp();
    EXPECT_EQ(machineState(), "0");
    EXPECT_EQ(windowState(1), c.windowAfterExit);
    EXPECT_FALSE(loginRow(Session().LoginSerial)[6].toString().isEmpty());
  }
}

TEST_P(SessionLogsTest, ExitWithoutAWindowFreesOnlyTheMachine) {
  setLoginIni("OTHER", "CKTCXG", "Y");
  reloadIni();
  loginAs1001();
  // Set after the login, which itself puts the session in department 101.
  Session().DeptId = 201;  // a department without windows
  WriteLoginRecord();
  ASSERT_TRUE(CheckMachineWindow());
  ASSERT_TRUE(Session().CashierWindowNo.isEmpty());
  WriteExitStamp();
  EXPECT_EQ(machineState(), "0");
  EXPECT_EQ(Session().CashierWindowState, "3");
  // CKTCXG is "Y" here, yet no window row changes, because this session never claimed one.
  EXPECT_EQ(windowState(1), "1");
  EXPECT_EQ(windowState(2), "1");
  EXPECT_EQ(db().scalar("select count(*) from XT_XTCZRZ").toInt(), 0);
}

TEST_P(SessionLogsTest, RefusedLoginReleasesTheWindowItClaimedWhateverTheSetting) {
  loginAs1001();
  WriteLoginRecord();
  ASSERT_TRUE(CheckMachineWindow());
  ASSERT_EQ(windowState(1), "0");
  // CKTCXG is not set in this test. An ordinary exit leaves the window at 0 when the setting is
  // "0"; a refused login gives it back without being told to.
  WriteRefusedLoginStamp();
  EXPECT_EQ(windowState(1), "2");
  EXPECT_EQ(machineState(), "0");
  EXPECT_FALSE(loginRow(Session().LoginSerial)[6].toString().isEmpty());
  // The pattern has no old state before the arrow, unlike the 0->2 logged when an operator moves
  // to another window.
  const int logRows = db().scalar("select count(*) from XT_XTCZRZ where CZNR00 like '%窗口1状态->2'").toInt();
  EXPECT_EQ(logRows, 1);
}

TEST_P(SessionLogsTest, StampsWithoutADatabaseAreSilent) {
  loginAs1001();
  WriteLoginRecord();
  db().disconnect();
  // The stamp must neither show a message nor throw, since an exception would fail this test too.
  WriteExitStamp();
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(SessionLogsTest, AFailedInsertReportsAndEndsTheProgram) {
  loginAs1001();
  db().exec("drop table XT_XTRZ00");
  db().commit();
  WriteLoginRecord();
  // The end of the program is only requested through a flag, so WriteLoginRecord returns and its
  // caller has to look at the flag.
  EXPECT_TRUE(TerminateRequested());
  ASSERT_FALSE(messages.shown.isEmpty());
  EXPECT_TRUE(messages.shown.first().text.startsWith("系统登陆失败！"));
  // The hospital values are filled regardless.
  EXPECT_EQ(Session().DeptHospitalId, "1001");
}

HIS_INSTANTIATE_DB_TEST(SessionLogsTest);

}  // namespace
}  // namespace his
