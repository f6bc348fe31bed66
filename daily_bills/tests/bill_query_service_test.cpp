// The query window's listing over the fixture's ward: the period parameter,
// each input's condition, the bed register for patients in hospital, the
// patient category, mother and infant apart, per charge time, and the order.
#include <gtest/gtest.h>

#include "core/db/money.h"

#include "daily_bills/bill_query_service.h"
#include "daily_bills/tests/bill_query_fixture.h"

using namespace his;
using namespace his::daily_bills;

namespace {

// Checks the layer below the window: the inputs become a where clause, the clause and a
// BillListing become SQL with bound values, an order is appended, and the result comes back as a
// data set. The helper list() takes that whole path and reduces the rows to short keys, so a case
// can state its result as a list. The tests here write no rows and rely on the fixture's ward. The
// period, the order text and the day window are plain functions and are checked by value.
class BillQueryServiceTest : public bill_tests::BillQueryFixture {
 protected:
  // "QDH000/ZYH000[/YEXM00]" of every listed bill, in the listing's order.
  QStringList list(const BillQueryInput& in, BillListing listing = {}, const QString& order = "9") {
    const BillListingSql s = BuildBillListingSql(listing, BuildBillQueryWhere(in));
    // The infant's name is added as a last sort column. In the listing apart, 全部 and 张一之子 share
    // the day and the number, and without it the database could return them either way round.
    const printing::DataSet d = RunBillListing(db(), s.sql + BillListingOrder(order, true) + ", A.YEXM00", s.binds);
    QStringList out;
    for (size_t r = 0; r < d.rows.size(); ++r) {
      QString key = d.value(r, "QDH000").toString() + "/" + d.value(r, "ZYH000").toString();
      if (listing.viewName == "VW_ZY_RQD000_MY") key += "/" + d.value(r, "YEXM00").toString();
      out << key;
    }
    return out;
  }
  static BillQueryInput period(const char* from = "20261201", const char* to = "20261202") {
    BillQueryInput in;
    in.fromDate = from;
    in.toDate = to;
    return in;
  }
};

// Needs no database, hence a plain TEST with a fixed day. "1,6" goes back 1 day from the 15th to
// the 14th for the end, then 6 more to the 8th for the start. "2," has an empty span, so both ends
// are the 13th.
TEST(BillQueryPeriodTest, ThePeriodParameterSetsTheEndAndTheSpan) {
  const QDate today(2026, 12, 15);
  struct Case {
    const char* value;
    QDate from, to;
  } cases[] = {
      {"0,0", today, today},
      {"", today, today},
      {"1,6", QDate(2026, 12, 8), QDate(2026, 12, 14)},
      {"5", QDate(2026, 12, 10), today},
      {",3", QDate(2026, 12, 12), today},
      {"2,", QDate(2026, 12, 13), QDate(2026, 12, 13)},
  };
  for (const Case& c : cases) {
    const QueryPeriod p = PeriodFromParam(c.value, today);
    EXPECT_EQ(p.from, c.from) << c.value;
    EXPECT_EQ(p.to, c.to) << c.value;
  }
}

// The times bound the period as a whole, not each day. From 12:30:00 drops the charge at 12:00:00
// on the first day but keeps 08:00:00 on the second. Up to 09:30:00 cuts the second day alone:
// 09:00:00 stays, while 10:00:00 and 23:59:59 go.
TEST_P(BillQueryServiceTest, EachInputNarrowsTheListing) {
  struct Case {
    const char* what;
    std::function<void(BillQueryInput&)> set;
    QStringList expected;
  } cases[] = {
      {"period only", [](BillQueryInput&) {},
       {"20261201/Z97501", "20261202/Z97501", "20261202/Z97502", "20261202/Z97503", "20261202/Z97504"}},
      {"list number", [](BillQueryInput& i) { i.listNo = "20261201"; }, {"20261201/Z97501"}},
      {"inpatient number with blanks", [](BillQueryInput& i) { i.inpatientNo = " Z97502  "; }, {"20261202/Z97502"}},
      {"a typed quote is a character", [](BillQueryInput& i) { i.name = "O'Brien"; }, {"20261202/Z97504"}},
      {"a quote that would end the text", [](BillQueryInput& i) { i.name = "x' or '1'='1"; }, {}},
      {"operator", [](BillQueryInput& i) { i.operatorName = "李收费"; }, {"20261201/Z97501", "20261202/Z97501"}},
      {"department", [](BillQueryInput& i) { i.department = "外科三"; }, {"20261201/Z97501", "20261202/Z97501"}},
      {"branch H1", [](BillQueryInput& i) { i.branch = "H1"; },
       {"20261202/Z97502", "20261202/Z97503", "20261202/Z97504"}},
      {"branch 全部", [](BillQueryInput& i) { i.branch = "0"; },
       {"20261201/Z97501", "20261202/Z97501", "20261202/Z97502", "20261202/Z97503", "20261202/Z97504"}},
      {"discharged", [](BillQueryInput& i) { i.discharged = true; }, {"20261202/Z97503"}},
      {"in hospital", [](BillQueryInput& i) { i.inHospital = true; },
       {"20261201/Z97501", "20261202/Z97501", "20261202/Z97502", "20261202/Z97504"}},
      {"statistics 农合", [](BillQueryInput& i) { i.statType = "2"; }, {"20261201/Z97501", "20261202/Z97501"}},
      {"statistics 非农合", [](BillQueryInput& i) { i.statType = "1"; },
       {"20261202/Z97502", "20261202/Z97503", "20261202/Z97504"}},
      // Bills by the bed they show: A1 to A5 with the ward's prefix.
      {"bed range on the bills",
       [](BillQueryInput& i) {
         // Z97502 is left out: its bill shows A7, although the patient now lies in A2.
         i.bedPrefix = "A";
         i.bedFrom = "1";
         i.bedTo = "5";
       },
       {"20261201/Z97501", "20261202/Z97501", "20261202/Z97503", "20261202/Z97504"}},
      // In hospital: whoever lies in A1 to A5 now, whatever bed the bill shows.
      {"bed range in the register",
       [](BillQueryInput& i) {
         i.bedPrefix = "A";
         i.bedFrom = "1";
         i.bedTo = "5";
         // This flag moves the bed condition from the bills to the register. Z97502 comes in
         // through A2, and the discharged Z97503, billed in A5, goes.
         i.inHospital = true;
       },
       {"20261201/Z97501", "20261202/Z97501", "20261202/Z97502", "20261202/Z97504"}},
      {"one bed in the register",
       [](BillQueryInput& i) {
         i.bedPrefix = "A";
         // Without an end bed the condition is one bed, A2, and not a range open upwards, which
         // would also bring in A4.
         i.bedFrom = "2";
         i.inHospital = true;
       },
       {"20261202/Z97502"}},
      {"one bed on the bills",
       [](BillQueryInput& i) {
         i.bedPrefix = "A";
         // The same patient as in the case before, found by the other bed: without the in-hospital
         // flag the bill's A7 counts.
         i.bedFrom = "7";
       },
       {"20261202/Z97502"}},
      // A range end alone starts at the prefix itself.
      {"range end without start",
       [](BillQueryInput& i) {
         i.bedPrefix = "A";
         // The range is "A" to "A3" compared as text. A1 lies inside it; A4, A5 and A7 lie beyond.
         i.bedTo = "3";
       },
       {"20261201/Z97501", "20261202/Z97501"}},
      {"start time", [](BillQueryInput& i) { i.fromTime = "12:30:00"; },
       {"20261202/Z97501", "20261202/Z97502", "20261202/Z97503", "20261202/Z97504"}},
      // The end instant belongs to the period: the charge at 23:59:59 stays.
      {"end instant", [](BillQueryInput& i) { i.toTime = "23:59:59"; },
       {"20261201/Z97501", "20261202/Z97501", "20261202/Z97502", "20261202/Z97503", "20261202/Z97504"}},
      {"end time", [](BillQueryInput& i) { i.toTime = "09:30:00"; },
       {"20261201/Z97501", "20261202/Z97501", "20261202/Z97502"}},
  };
  for (const Case& c : cases) {
    // A fresh input for each case, so that conditions do not add up from one case to the next.
    BillQueryInput in = period();
    c.set(in);
    EXPECT_EQ(list(in), c.expected) << c.what;
  }
  // Z97503 is discharged on this day but has no charge on it, and a bill needs a charge.
  EXPECT_EQ(list(period("20261203", "20261203")), QStringList{}) << "no rows";
}

TEST_P(BillQueryServiceTest, CategoryMotherInfantAndChargeTimeListings) {
  BillListing byCategory;
  byCategory.patientCategory = "97";
  EXPECT_EQ(list(period(), byCategory), QStringList({"20261201/Z97501", "20261202/Z97501"}));

  BillListing apart;
  apart.viewName = "VW_ZY_RQD000_MY";
  // The view and this flag are set together. With motherInfant left alone both rows come back; 1
  // keeps the row 全部 and 2 the infant's.
  apart.motherInfantShown = true;
  BillQueryInput one = period("20261202", "20261202");
  one.inpatientNo = "Z97501";
  EXPECT_EQ(list(one, apart), QStringList({"20261202/Z97501/全部", "20261202/Z97501/张一之子"}));
  apart.motherInfant = 1;
  EXPECT_EQ(list(one, apart), QStringList({"20261202/Z97501/全部"}));
  apart.motherInfant = 2;
  EXPECT_EQ(list(one, apart), QStringList({"20261202/Z97501/张一之子"}));

  // Per charge time: the two charge times of Z97501's second day make one
  // bill with their sum.
  BillListing perTime;
  perTime.perChargeTime = true;
  const BillListingSql s = BuildBillListingSql(perTime, BuildBillQueryWhere(one));
  const printing::DataSet d = RunBillListing(db(), s.sql, s.binds);
  ASSERT_EQ(d.rows.size(), 1u);
  // 120 at 08:00:00 and 15 at 08:30:00 add up to 135. The value goes through Money, so the check
  // does not hang on how many decimals the database returns.
  EXPECT_EQ(Money::fromVariant(d.value(0, "HJJE00")).toString(2), "135.00");
  EXPECT_EQ(d.value(0, "XZ0000").toString(), "0");

  BillListing marked;
  // Sets the mark a row starts with: XZ0000 is "1" here and "0" in the listing above, which left
  // the flag alone.
  marked.selected = true;
  const BillListingSql m = BuildBillListingSql(marked, BuildBillQueryWhere(one));
  const printing::DataSet md = RunBillListing(db(), m.sql, m.binds);
  ASSERT_EQ(md.rows.size(), 1u);
  EXPECT_EQ(md.value(0, "XZ0000").toString(), "1");
  EXPECT_EQ(md.value(0, "FLAG00").toInt(), 0);
}

// The order text is compared character by character, double blanks included. A parameter that is
// not present sorts like "2". Under order 4, Z97502 comes before Z97501, whose bed has number 1,
// even though its own register row A2 has number 2: the bill's bed A7 has no row in the register.
TEST_P(BillQueryServiceTest, TheListingOrderFollowsTheParameter) {
  struct Case {
    const char* value;
    bool present;
    const char* order;
  } cases[] = {
      {"1", true, " order  by  A.RZKSBH,A.QDH000,A.RYCWH0"},
      {"2", true, " order  by  A.RYBQBH,A.QDH000,A.RYCWH0"},
      {"3", true, " order  by  A.RYCWH0,A.QDH000,A.RYBQBH"},
      {"4", true, " order  by  A.PXXH00,A.QDH000,A.RYCWH0"},
      {"9", true, " order  by  A.RYBQBH,A.QDH000,A.ZYH000"},
      {"", false, " order  by  A.RYBQBH,A.QDH000,A.RYCWH0"},
  };
  for (const Case& c : cases) EXPECT_EQ(BillListingOrder(c.value, c.present), c.order) << c.value;
  // Order 3 by bed: A1, A1, A4, A5, A7.
  EXPECT_EQ(list(period(), {}, "3"), QStringList({"20261201/Z97501", "20261202/Z97501", "20261202/Z97504",
                                                  "20261202/Z97503", "20261202/Z97502"}));
  // Order 4 by the bed register's sort number: the discharged and the
  // stays without a registered bed (0) first.
  EXPECT_EQ(list(period(), {}, "4").mid(0, 2), QStringList({"20261202/Z97503", "20261202/Z97502"}));
}

TEST_P(BillQueryServiceTest, BillLinesAndThePatient) {
  BillLinesRequest r;
  r.listNo = "20261202";
  r.inpatientNo = "Z97501";
  r.stayId = kS1;
  EXPECT_EQ(LoadQueryBillLines(db(), r).rows.size(), 2u);
  // Before this the request returns both lines of the day, the CT and the infant's meal. With the
  // flag set, the infant's name narrows them to the meal.
  r.motherInfantShown = true;
  r.infant = "张一之子";
  const printing::DataSet infant = LoadQueryBillLines(db(), r);
  ASSERT_EQ(infant.rows.size(), 1u);
  EXPECT_EQ(infant.value(0, "XMMC00").toString(), "伙食");

  EXPECT_EQ(GetPatientId(db(), kS2), 97402);
  // There is no stay 1, and the answer is 0 instead of an error, so a caller has to treat 0 as no
  // patient.
  EXPECT_EQ(GetPatientId(db(), 1), 0);

  // The period runs from the 1st at 08:00:00 to the 2nd at 18:00:00. Its first day starts at the
  // period's start time, its last day stops at the end time, and a day that is neither, like the
  // 3rd, gets the full 00:00:00 to 23:59:59.
  struct Window {
    const char* day;
    std::pair<QString, QString> expected;
  } windows[] = {
      {"20261201", {"08:00:00", "23:59:59"}},
      {"20261202", {"00:00:00", "18:00:00"}},
      {"20261203", {"00:00:00", "23:59:59"}},
  };
  for (const Window& w : windows)
    EXPECT_EQ(BillDayWindow(w.day, "20261201", "08:00:00", "20261202", "18:00:00"), w.expected) << w.day;
}

// TEST_P cases run only through an instantiation such as this one. BillQueryPeriodTest is a plain
// TEST and does not depend on it.
HIS_INSTANTIATE_DB_TEST(BillQueryServiceTest);

}  // namespace
