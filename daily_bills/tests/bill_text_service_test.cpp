/*
 * Seeds stays, accounts, payments, charges and settlements into the test database and checks the
 * texts and totals a daily bill prints from them. The base fixture starts without rows of its own
 * and offers insert helpers; a derived fixture adds three days of deposits and charges, so its
 * tests can check running figures against one known history. Each database test calls the service
 * functions directly and compares exact text or cents. The rule that switches the balance variant
 * on is tested without a database.
 */
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "daily_bills/bill_text_service.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::daily_bills;
using his::testing::DbTest;

namespace {

constexpr qint64 kStay = 5001;
constexpr qint64 kPatient = 4001;

class BillTextServiceTest : public DbTest {
 protected:
  // The disease name is the same for every stay given a disease code; without a code both columns
  // stay blank, which makes the stay an unrestricted one.
  void addStay(qint64 stay, qint64 patient, int feeCategory, const QString& disease = {}) {
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, FBBH00, DBZBM0, DBZMC0) values (:z, :b, :h, :f, :d, :m)",
              {{":z", stay}, {":b", patient}, {":h", QString("Z%1").arg(stay)}, {":f", feeCategory},
               {":d", disease}, {":m", disease.isEmpty() ? QString() : "阑尾炎"}});
  }
  // The account is of deposit kind 2, the kind addPayment writes and the total tests ask for.
  void addAccount(qint64 patient, const QString& balance, const QString& prepaid) {
    db().exec("insert into ZY_BRZHXX (BRID00, JFLBID, ZYE000, YBYZF0, YBYJS0) values (:b, 2, :y, :p, 0)",
              {{":b", patient}, {":y", balance}, {":p", prepaid}});
  }
  // A negative amount is a refund. Settlement 0 means not yet settled.
  void addPayment(qint64 no, const QString& day, const QString& amount, qint64 settlement = 0) {
    db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, JFRQ00, JFJE00, JZDH00) "
              "values (:n, :b, :z, 2, :d, :j, :s)",
              {{":n", no}, {":b", kPatient}, {":z", kStay}, {":d", day}, {":j", amount}, {":s", settlement}});
  }
  // Writes a document and its single line. Stay and settlement are set on the document only, and
  // the line number is ten times the document number, so document numbers must differ within a
  // test.
  void addCharge(qint64 doc, const QString& day, const QString& amount, qint64 settlement = 0) {
    db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, JZDH00, CZRQ00) values (:n, :z, :b, :s, :d)",
              {{":n", doc}, {":z", kStay}, {":b", kPatient}, {":s", settlement}, {":d", day}});
    db().exec("insert into ZY_FYMX00 (MXID00, DJH000, HJJE00, CZRQ00) values (:m, :n, :j, :d)",
              {{":m", doc * 10}, {":n", doc}, {":j", amount}, {":d", day}});
  }
  // A replaced number of 0 ends the chain.
  void addSettlement(qint64 no, qint64 replaced) {
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, CXJZDH) values (:n, :z, :b, :c)",
              {{":n", no}, {":z", kStay}, {":b", kPatient}, {":c", replaced}});
  }
};

// From 103 the walk goes to 102, then 101, whose 0 stops it. An unknown number such as 999 comes
// back alone, and blanks around the number are dropped.
TEST_P(BillTextServiceTest, SettlementChainFollowsTheReplacedSettlementsNewestFirst) {
  addSettlement(101, 0);
  addSettlement(102, 101);
  addSettlement(103, 102);
  struct Case { const char* given; const char* chain; };
  const Case cases[] = {{"103", "103,102,101"}, {"102", "102,101"}, {"101", "101"}, {"999", "999"}, {" 103 ", "103,102,101"}};
  for (const Case& c : cases) EXPECT_EQ(GetCXJSChain(db(), c.given), c.chain) << c.given;
}

// From 203 the walk goes 202, 201 and back to 203; 301 is the shortest loop, naming itself.
// ADD_FAILURE is reached only when no error is thrown, and lets the remaining starts run.
TEST_P(BillTextServiceTest, ALoopingSettlementChainIsAnErrorNotAHang) {
  addSettlement(201, 203);  // damaged: 201 claims to replace the settlement that replaced it
  addSettlement(202, 201);
  addSettlement(203, 202);
  addSettlement(301, 301);
  for (const char* start : {"203", "201", "301"}) {
    try {
      GetCXJSChain(db(), start);
      ADD_FAILURE() << start << " gave a chain";
    } catch (const DbError& e) {
      EXPECT_TRUE(e.text().contains("循环")) << e.text().toStdString();
    }
  }
}

// Deposits: 1000 on the first day, 200 on the second with a refund of 50,
// only a refund of 50 on the third. Charges: 120.50 and 80.25 on the first
// two days, 30 on the third, settled.
class BillFiguresTest : public BillTextServiceTest {
 protected:
  void SetUp() override {
    BillTextServiceTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it must be
    // checked again before seeding.
    if (IsSkipped() || HasFatalFailure()) return;
    addStay(kStay, kPatient, 1);
    addPayment(1, "20261201", "1000.00");
    addPayment(2, "20261202", "200.00");
    addPayment(3, "20261202", "-50.00");
    addPayment(4, "20261203", "-50.00");
    addCharge(11, "20261201", "120.50");
    addCharge(12, "20261202", "80.25");
    addCharge(13, "20261203", "30.00", 777);
  }
};

// The balance runs on from day to day: 1000 - 120.50 = 879.50, then + 150 - 80.25 = 949.25, then -
// 50 - 30 = 869.25, the settled 30 included. The label turns to 退款 only when the day's net is
// negative: the second day's 200 - 50 is still 交款.
TEST_P(BillFiguresTest, DayTextsShowTheDayMovementAndBalance) {
  struct Case { const char* day; const char* deposit; const char* balance; };
  const Case cases[] = {
      {"20261130", "当日交款:0.00元", "当日余额:0.00元"},
      {"20261201", "当日交款:1000.00元", "当日余额:879.50元"},
      {"20261202", "当日交款:150.00元", "当日余额:949.25元"},
      {"20261203", "当日退款:-50.00元", "当日余额:869.25元"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetDayYJJText(db(), c.day, kStay), c.deposit) << c.day;
    EXPECT_EQ(GetDayZHYEText(db(), c.day, kStay), c.balance) << c.day;
  }
}

TEST_P(BillFiguresTest, DepositAndChargeTotalsUpToABillDate) {
  // With the second date empty the first is the last day counted: 1000 + 200 - 50 = 1150.00. With
  // 20261203 as second date the third day's refund counts too, giving 1100.00.
  EXPECT_EQ(GetQDYJJE(db(), "20261202", "", "2", kStay), Money::fromCents(115000));
  EXPECT_EQ(GetQDYJJE(db(), "20261201", "20261203", "2", kStay), Money::fromCents(110000));
  EXPECT_EQ(GetQDZFY(db(), "20261202", "", 1, kStay), Money::fromCents(20075));
  // Mode 0 counts the settled 30: 120.50 + 80.25 + 30 = 230.75.
  EXPECT_EQ(GetQDZFY(db(), "20261201", "20261203", 0, kStay), Money::fromCents(23075));
  EXPECT_EQ(GetQDZFY(db(), "20261203", "", 3, kStay), Money::fromCents(20075));  // the settled 30 left out
  EXPECT_EQ(GetQDYJJE(db(), "20261130", "", "2", kStay), Money());
  // Today (the server's date) is after every payment.
  EXPECT_EQ(GetQDYJJEText(db(), kStay), "1100.00元");
  EXPECT_EQ(GetQDYJJEText(db(), 99999), "0.00元");
}

// The variant adds the prepaid amount only for fee category 3: 300 + 200 = 500. The category 1
// stay keeps 80.10 although its account also holds 200 prepaid.
TEST_P(BillTextServiceTest, AccountBalanceAndItsHospitalVariant) {
  addStay(kStay, kPatient, 3);
  addAccount(kPatient, "300.00", "200.00");
  addStay(5002, 4002, 1);
  addAccount(4002, "80.10", "200.00");
  addStay(5003, 4003, 3);  // no account row
  struct Case { qint64 stay; bool variant; const char* text; };
  const Case cases[] = {
      {kStay, false, "300.00元"}, {kStay, true, "500.00元"},
      {5002, false, "80.10元"},   {5002, true, "80.10元"},  // not insured: no prepayment
      {5003, false, "0.00元"},    {5003, true, "0.00元"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetZHYEText(db(), c.stay, c.variant), c.text) << c.stay << c.variant;
}

// A match on either hospital or department is enough. Blank settings count as none, so they do not
// match a blank hospital either.
TEST(BillTexts, BalanceVariantIsOnOnlyForAConfiguredHospital) {
  struct Case { const char* hospital; const char* dept; const char* cfgHospital; const char* cfgDept; bool on; };
  const Case cases[] = {
      {"1001", "1001", "", "", false},        // nothing configured: off
      {"1001", "2002", "1001", "", true},
      {"1001", "2002", "", "2002", true},
      {"1001", "2002", "3003", "4004", false},
      {"", "", " ", " ", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BalanceVariantApplies(c.hospital, c.dept, c.cfgHospital, c.cfgDept), c.on)
        << c.hospital << "/" << c.dept << " vs " << c.cfgHospital << "/" << c.cfgDept;
  // The minus sign must survive although the whole-yuan part is zero.
  EXPECT_EQ(YuanText(Money::fromCents(-5)), "-0.05元");
}

TEST_P(BillTextServiceTest, RestrictionOfASingleDiseaseStayAndNoneOfBlanks) {
  addStay(kStay, kPatient, 3, "D001");
  addStay(5002, 4002, 3);
  EXPECT_TRUE(GetDBZRestriction(db(), kStay, 0, 1).contains("阑尾炎"));
  EXPECT_EQ(GetDBZRestriction(db(), 5002, 0, 1), "");
  EXPECT_EQ(GetDBZRestriction(db(), kStay, 0, 2), "");
  // Whatever the schema's function answers, blanks alone are no restriction.
  const FunctionInfo saved = *procs::findFunction("SF_ZY_DBZBRJYXZ");
  // The registry is not tied to this test's database, so the replacement stays in force until the
  // saved entry is registered again. The result is therefore kept and compared only after that.
  procs::registerFunction({"SF_ZY_DBZBRJYXZ", [](Database&, const QVariantList&) { return QVariant("   "); }});
  const QString blanks = GetDBZRestriction(db(), kStay, 0, 1);
  procs::registerFunction(saved);
  EXPECT_EQ(blanks, "");
}

HIS_INSTANTIATE_DB_TEST(BillTextServiceTest);
// A derived fixture is a suite of its own to gtest and needs its own instantiation; the base
// suite's tests are not repeated over it.
HIS_INSTANTIATE_DB_TEST(BillFiguresTest);

}  // namespace
