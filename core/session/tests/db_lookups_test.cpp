// The shared lookups, the schema functions behind them and the evaluation
// events, on both engines.
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "core/session/db_lookups.h"
#include "core/devices/printer_switch.h"
#include "core/session/session_state.h"
#include "core/base/text_helpers.h"
#include "core/params/system_params.h"
#include "testing/db_fixture.h"

using namespace his;

namespace {

// Runs the lookups against the test database with a copy of the session kept aside, since the
// tests overwrite session fields and the parameter store, both of which are process-wide.
class LookupTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that method alone, so it has to be
    // checked again here.
    if (IsSkipped() || HasFatalFailure()) return;
    saved_ = Session();
  }
  void TearDown() override {
    // The store is global as well; dropping it keeps this test's parameters from the next one.
    SysParams.reset();
    Session() = saved_;
    DbTest::TearDown();
  }
  SessionState saved_;
  // A parameter row, and the session's store loaded again as a log-in of
  // system 5 in hospital 1001 loads it.
  void setParam(const QString& name, const QString& value, const QString& systems = "5",
                const QString& hospital = "1001") {
    // Deletes by name, whatever the system or hospital, so a repeated call replaces the row. The
    // loop over the switch cases relies on this.
    db().exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", name}});
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values (:n, :v, :s, :y)",
              {{":n", name}, {":v", value}, {":s", systems}, {":y", hospital}});
    // Committed at once, so that the setup does not count as a caller's open work when
    // LogEvaluationEvent runs afterwards.
    db().commit();
    Session().SystemCode = "5";
    Session().DeptHospitalId = "1001";
    SysParams = std::make_unique<Tparameter>("5");
    db().commit();  // the store's read ends, as the log-in's own commit ends it
  }
  int count(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toInt(); }
};

TEST_P(LookupTest, BedNoPrefixByNameOrNumber) {
  // The old value shows that blank arguments clear the prefix instead of leaving it as it was.
  Session().BedNoPrefix = "OLD";
  LoadBedNoPrefix(" ", " ");
  EXPECT_EQ(Session().BedNoPrefix, "");
  LoadBedNoPrefix("", "301");
  EXPECT_EQ(Session().BedNoPrefix, "NK");
  LoadBedNoPrefix(" 外科病区 ", "");
  EXPECT_EQ(Session().BedNoPrefix, "WK");
  LoadBedNoPrefix("内科病区", "302");  // both filters apply
  EXPECT_EQ(Session().BedNoPrefix, "");
  LoadBedNoPrefix("x' or '1'='1", "");  // a name is a value, never SQL
  EXPECT_EQ(Session().BedNoPrefix, "");
  // A department number that is no number raises DbError, whereas an odd name merely finds no row.
  EXPECT_THROW(LoadBedNoPrefix("", "301 or 1=1"), DbError);
  EXPECT_EQ(Session().BedNoPrefix, "");
}

TEST_P(LookupTest, DepartmentNameAndDictionary) {
  EXPECT_EQ(GetDeptName(201), "内科");
  EXPECT_EQ(GetDeptName(999), "");
  EXPECT_EQ(GetDictValue("非税收入医疗票据开票接口", "Open_ZY"), "N");
  EXPECT_EQ(GetDictValue("非税收入医疗票据开票接口", "Open_MZ"), "");
  EXPECT_EQ(GetDictValue("评价系统模块维护", "31"), "");  // not a valid entry
  // The "?" is a marker: reading "N" afterwards proves that the loader wrote the field.
  Session().NonTaxBillOn = "?";
  LoadNonTaxBillFlag();
  EXPECT_EQ(Session().NonTaxBillOn, "N");
}

TEST_P(LookupTest, OperatorPayLimitFeedsAnInList) {
  // Operator 0, or 2 as the second argument, gives "Y" in place of a list.
  EXPECT_EQ(GetOperatorPayLimit(0, 1), "Y");
  EXPECT_EQ(GetOperatorPayLimit(1001, 2), "Y");
  const QString limit = GetOperatorPayLimit(1001, 1);
  EXPECT_EQ(limit, "'1','2','8'");
  // The quoted list goes into the condition just as it was returned; its three codes find three
  // rows.
  const QString cond = BuildSqlInList(limit, "ZFFSBH", 2);
  EXPECT_EQ(count("select count(*) from BM_YGZFFS where YGBH00 = 1001 and " + cond), 3);
}

TEST_P(LookupTest, BuiltInListsRunOnTheEngine) {
  // Department 999 does not exist, so four numbers find three rows.
  EXPECT_EQ(count("select count(*) from BM_BMBM00 where " + BuildSqlInList("101,201,301,999", "BMBH00", 2)), 3);
  // An empty list must still form a valid condition, one that matches no row.
  EXPECT_EQ(count("select count(*) from BM_BMBM00 where " + BuildSqlInList("", "BMBH00", 2)), 0);
  // Two of the three codes have a row. A later test commits one more '9' entry to this dictionary,
  // so the count depends on tests not seeing each other's rows.
  EXPECT_EQ(count("select count(*) from BM_TYZD00 where ZDMC00 = '入院途径' and " +
                  BuildSqlInList("'1','3','9'", "BH0000", 1)),
            2);
}

TEST_P(LookupTest, TwoLevelParameterOrDefault) {
  db().exec("insert into XT_XTCSEJ (NAME00, YJCSZ0, VALUE0) values ('ZY_FBFPLX', '3', '2')");
  // An empty stored value falls back to the default just as the missing row for '5' does.
  db().exec("insert into XT_XTCSEJ (NAME00, YJCSZ0, VALUE0) values ('ZY_FBFPLX', '4', '')");
  db().commit();
  EXPECT_EQ(GetTwoLevelParam("3", "ZY_FBFPLX", "1"), "2");
  EXPECT_EQ(GetTwoLevelParam("4", "ZY_FBFPLX", "1"), "1");
  EXPECT_EQ(GetTwoLevelParam("5", "ZY_FBFPLX", "1"), "1");
  EXPECT_EQ(GetTwoLevelParam("3", "ZY_OTHER", ""), "");
}

TEST_P(LookupTest, AgeFromTheDatabase) {
  // The 36th birthday is one day away, so the age is still 35. The next case is under a year and
  // counts days: 20 in November, 31, 31, 28 and 14 make 124.
  EXPECT_EQ(callFunction(db(), "SF_BQ_CSRQTONL", {"19900315", "20260314"}).toString(), "35岁");
  EXPECT_EQ(callFunction(db(), "SF_BQ_CSRQTONL", {"20251110", "20260314"}).toString(), "124天");
  // 30 February is refused with an error and not moved to a neighbouring day.
  EXPECT_THROW(callFunction(db(), "SF_BQ_CSRQTONL", {"19900230", ""}), DbError);
  const QDate today = QDate::currentDate();
  // GetAgeYears counts up to the current day, so the birth date is derived from it: the 40th
  // birthday is tomorrow, and the age is 39.
  const QString born = today.addYears(-40).addDays(1).toString("yyyyMMdd");
  EXPECT_EQ(GetAgeYears(born), "39");
  EXPECT_EQ(GetAgeYears(today.addDays(-10).toString("yyyyMMdd")), "");
  EXPECT_EQ(GetAgeYears(""), "");
  EXPECT_EQ(GetAgeText(born), "39岁");
  EXPECT_EQ(GetAgeYearsMonthsText(""), "");
}

TEST_P(LookupTest, AutomaticHandInTime) {
  EXPECT_EQ(callFunction(db(), "SF_ZY_GETZDJKSJ", {"1001"}).toString(), "17:30:00");
  // An unknown hospital gives NULL and no error.
  EXPECT_TRUE(callFunction(db(), "SF_ZY_GETZDJKSJ", {"9999"}).isNull());
}

TEST_P(LookupTest, EvaluationModuleNeedsTheSwitchAndAValidEntry) {
  EXPECT_FALSE(IsEvaluationModuleOn("29"));  // no parameter row
  setParam("SF_SFKQPJXT", "N");
  EXPECT_FALSE(IsEvaluationModuleOn("29"));
  // The blanks and the small letter check that the switch is trimmed and read without regard to
  // case.
  setParam("SF_SFKQPJXT", " y ");
  EXPECT_TRUE(IsEvaluationModuleOn("29"));
  EXPECT_FALSE(IsEvaluationModuleOn("31"));  // switched off in the dictionary
  EXPECT_FALSE(IsEvaluationModuleOn("99"));  // no entry
  EXPECT_FALSE(IsEvaluationModuleOn("29' or '1'='1"));
}

TEST_P(LookupTest, EvaluationEventOffWritesNothing) {
  // No parameter row was set, so the switch counts as off and the call leaves the table empty.
  LogEvaluationEvent("10.0.0.8", "住院费别修改", 5001, 1001, 0);
  EXPECT_EQ(count("select count(*) from SF_PJXTSJ"), 0);
}

TEST_P(LookupTest, EvaluationEventWithNoOpenWorkIsCommitted) {
  setParam("SF_SFKQPJXT", "Y");
  LogEvaluationEvent("10.0.0.8", "住院发票补打", 5001, 1001, 77);
  // A second connection sees committed rows only. The test itself commits nothing after the call,
  // so finding the row proves that LogEvaluationEvent did.
  auto other = openSecondConnection("other_desk");
  QSqlQuery q = other->select("select IPDZ00, BRID00, CZY000, CZLX00, CZDJH0, CZRQ00, CLBZ00 from SF_PJXTSJ");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "10.0.0.8");
  EXPECT_EQ(q.value(1).toLongLong(), 5001);
  EXPECT_EQ(q.value(2).toInt(), 1001);
  EXPECT_EQ(q.value(3).toString(), "住院发票补打");
  EXPECT_EQ(q.value(4).toLongLong(), 77);
  // The date depends on the day of the run, so its length is checked and not its value.
  EXPECT_EQ(q.value(5).toString().size(), 8);
  EXPECT_EQ(q.value(6).toString(), "0");
  EXPECT_FALSE(q.next());
  q.finish();
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_P(LookupTest, EvaluationEventLeavesTheCallersTransactionOpen) {
  setParam("SF_SFKQPJXT", "Y");
  // The caller's business work, not yet committed.
  db().exec("insert into BM_TYZD00 (NBBH00, ZDMC00, BH0000, MC0000) values (9001, '入院途径', '9', '测试')");
  LogEvaluationEvent("10.0.0.8", "住院费别修改", 5001, 1001, 0);
  EXPECT_TRUE(db().inTransaction());
  auto other = openSecondConnection("other_desk");
  // The caller's row must stay invisible from outside: logging an event must not commit the work
  // around it.
  EXPECT_EQ(other->scalar("select count(*) from BM_TYZD00 where NBBH00 = 9001").toInt(), 0);
  if (engine() == Engine::PostgreSQL) {  // written and committed on a connection of its own
    EXPECT_EQ(other->scalar("select count(*) from SF_PJXTSJ").toInt(), 1);
  }
  other->rollback();
  db().rollback();  // the caller changes its mind: its own work goes
  EXPECT_EQ(count("select count(*) from BM_TYZD00 where NBBH00 = 9001"), 0);
  // On PostgreSQL the event was committed separately and outlives the rollback; on SQLite it
  // belonged to the caller's transaction and goes with it.
  EXPECT_EQ(count("select count(*) from SF_PJXTSJ"), engine() == Engine::PostgreSQL ? 1 : 0);
}

TEST_P(LookupTest, EvaluationRefusalShowsTheDialogAndKeepsTheCallersWork) {
  setParam("SF_SFKQPJXT", "Y");
  db().exec("insert into BM_TYZD00 (NBBH00, ZDMC00, BH0000, MC0000) values (9002, '入院途径', '9', '测试')");
  LogEvaluationEvent("10.0.0.8", "住院费别修改", 5001, 4242, 0);  // no such operator
  // The failure reaches the user as one dialog and is not thrown to the caller.
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].what, "dialog");
  EXPECT_EQ(messages.shown[0].caption, "插入评价数据失败");
  EXPECT_TRUE(messages.shown[0].text.contains("操作员不存在!"));
  // The refused event must leave the transaction open and usable: the row inserted before it is
  // still there and can be committed below.
  EXPECT_TRUE(db().inTransaction());
  EXPECT_EQ(count("select count(*) from BM_TYZD00 where NBBH00 = 9002"), 1);
  db().commit();
  auto other = openSecondConnection("other_desk");
  EXPECT_EQ(other->scalar("select count(*) from BM_TYZD00 where NBBH00 = 9002").toInt(), 1);
  EXPECT_EQ(other->scalar("select count(*) from SF_PJXTSJ").toInt(), 0);
}

TEST_P(LookupTest, PrinterSwitchFollowsTheParameter) {
  // The second argument true sets the printer whatever the switch says; the calls without it obey
  // ZY_SFYDDYJ.
  SetDefaultPrinter("Start_Printer", true);
  setParam("ZY_SFYDDYJ", "N");
  SetDefaultPrinter("Invoice_Printer");
  EXPECT_EQ(CurrentPrinterName(), "Start_Printer");
  setParam("ZY_SFYDDYJ", " y");
  SetDefaultPrinter("Invoice_Printer");
  EXPECT_EQ(CurrentPrinterName(), "Invoice_Printer");
}

// The switches are the store's: a row meant for another subsystem or another
// hospital turns nothing on for this desk.
TEST_P(LookupTest, SwitchRowsOfOtherSystemsOrHospitalsStayOff) {
  struct Case {
    const char* systems;
    const char* hospital;
    bool on;
  } cases[] = {{"3", "1001", false}, {"5", "2002", false}, {"1,5,7", "1001", true}, {"999", "0", true}};
  // The session is system 5 in hospital 1001. "1,5,7" applies because 5 is in the list, and the
  // row with system 999 and hospital 0 applies here too.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.systems) + " " + c.hospital);
    // Set again in each round, because a case that is on leaves Invoice_Printer behind.
    SetDefaultPrinter("Start_Printer", true);
    setParam("SF_SFKQPJXT", "Y", c.systems, c.hospital);
    setParam("ZY_SFYDDYJ", "Y", c.systems, c.hospital);
    EXPECT_EQ(IsEvaluationModuleOn("29"), c.on);
    LogEvaluationEvent("10.0.0.8", "住院发票补打", 5001, 1001, 77);
    EXPECT_EQ(count("select count(*) from SF_PJXTSJ"), c.on ? 1 : 0);
    // Clears the event of a case that is on, so the next count starts from zero.
    db().exec("delete from SF_PJXTSJ");
    db().commit();
    SetDefaultPrinter("Invoice_Printer");
    EXPECT_EQ(CurrentPrinterName(), c.on ? "Invoice_Printer" : "Start_Printer");
  }
}

// TEST_P only defines the tests; this line makes them run, with the engine as the parameter.
HIS_INSTANTIATE_DB_TEST(LookupTest);

}  // namespace
