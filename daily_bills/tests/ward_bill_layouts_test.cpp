// The ward's two-column bills over three bills of one run, on both engines:
// each bill's own rows, final row, totals and self-paid figures, whatever the
// bill before it printed.
#include <gtest/gtest.h>

#include "daily_bills/bill_detail_print.h"
#include "daily_bills/ward_bill_layouts.h"
#include "printing/layout_form.h"
#include "printing/tests/printing_test_support.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::daily_bills;
using his::printing::DataSet;
using his::testing::DbTest;

namespace {

// Seeds three patients and their stays before each test and leaves the bill lines to the tests,
// which build them by hand as DataSets. Those DataSets have no fee category column, so the layout
// functions have to get the category from these rows. Stay 94501 is category 3, 94502 is 1 and
// 94503 is 2, and the expected values rely on that order.
class WardBillLayoutsTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // GTEST_SKIP or a fatal failure inside the base SetUp only leaves that function, so without
    // this check the inserts below would still run.
    if (IsSkipped() || HasFatalFailure()) return;
    printing::testing::InstallShippedLayouts(programDir());
    // Patients of fee categories 3, 1 and 2, in the order the run prints them.
    const int fees[] = {3, 1, 2};
    // Names count from 0 while admission numbers count from 1: i = 0 gives patient 94401 and stay
    // 94501, named 病人0 with number Z94501.
    for (int i = 0; i < 3; ++i) {
      db().exec("insert into BM_BRXXB0 (BRID00, BRXM00, FBBH00) values (:b, :n, :f)",
                {{":b", 94401 + i}, {":n", QStringLiteral("病人%1").arg(i)}, {":f", fees[i]}});
      db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, FBBH00, BRZT00) values (:z, :b, :h, :n, :f, '2')",
                {{":z", 94501 + i}, {":b", 94401 + i}, {":h", QStringLiteral("Z9450%1").arg(i + 1)},
                 {":n", QStringLiteral("病人%1").arg(i)}, {":f", fees[i]}});
    }
  }
  // The first stay owes 80 charged on the 1st.
  void FirstStayOwesEighty() {
    // The charge is a head row and a detail row tied by DJH000 94601. Both name stay 94501, so
    // SetUp must have inserted that stay first. The other two stays get no charge and serve as the
    // zero-balance comparison.
    db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, JZDH00) values (94601, 94501, 94401, 'Z94501', 0)");
    db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, ZYH000, XMBH00, SFYP00, XMMC00, XMDJ00, XMSL00, HJJE00, "
              "CZRQ00, CZSJ00) values (9460001, 94601, 94501, 'Z94501', 1, 'N', '床位费', 80, 1, 80, '20261201', '08:00:00')");
    db().commit();
  }
};

TEST_P(WardBillLayoutsTest, EachBillPrintsItsOwnRowsTotalsAndSelfPaidFigures) {
  // In this layout bills and lines are separate sets. The lines have no QDHZYH, and all three
  // bills share QDH000 20261201, so only ZYID00 tells whose line is whose.
  DataSet bills;
  bills.columns = {"QDHZYH", "QDH000", "ZYID00", "RYCWH0", "XM0000", "ZYH000", "RYBQMC"};
  DataSet lines;
  lines.columns = {"QDH000", "ZYID00", "XMMC00", "XMGG00", "XMDW00", "XMDJ00", "XMSL00", "HJJE00", "ZFBL00"};
  // The line counts 1, 3 and 4 cover a bill with no final row, one with half a final row and one
  // with a full final row.
  const int counts[] = {1, 3, 4};
  for (int b = 0; b < 3; ++b) {
    bills.rows.push_back({QStringLiteral("20261201_Z9450%1").arg(b + 1), "20261201", 94501 + b, "NK0" + QString::number(b),
                          QStringLiteral("病人%1").arg(b), QStringLiteral("Z9450%1").arg(b + 1), "内科病区"});
    // Line i costs 10 * i, so the bills add up to 10, 10+20+30 = 60 and 10+20+30+40 = 100. A total
    // carried over from the bill before would show up as a different sum.
    for (int i = 1; i <= counts[b]; ++i)
      lines.rows.push_back({"20261201", 94501 + b, QStringLiteral("B%1项%2").arg(b).arg(i), "", "次", "10", "1",
                            QString::number(10 * i), "0.5"});
  }
  WardBillSwitches s;
  s.hospitalShortName = "示范医院";
  const DataSet rows = WardTwoColumnBills(db(), bills, lines, s);
  struct Expected {
    QStringList detail;  // slot 1 and 2 names, row by row
    // The slots of the bill's final row, which the function returns as extra columns on the bill's
    // detail rows. Three lines leave the third in slot 3 and slot 4 empty; four lines put the
    // fourth in slot 3 and the third in slot 4. A single line stays in the detail row, and both
    // are empty.
    const char* final3;
    const char* final4;
    const char* total;
    // Filled only for the category 2 bill: 100 at a ratio of 0.5 gives 50.00. The other two bills
    // have the same ratio on their lines but must show neither figure nor caption.
    const char* selfPaid;
    const char* caption;
  } expected[] = {
      {{"B0项1|"}, "", "", "10.00", "", ""},                   // category 3: no self-paid figures
      {{"B1项1|B1项2"}, "B1项3", "", "60.00", "", ""},          // category 1
      {{"B2项1|B2项2"}, "B2项4", "B2项3", "100.00", "50.00", "自付金额:"},
  };
  // Runs on across the bills instead of restarting, so a surplus or missing row in one bill shifts
  // the key comparison of the next.
  int row = 0;
  for (int b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    for (const QString& pair : expected[b].detail) {
      // Fatal on purpose: the reads below need this row to exist.
      ASSERT_LT(size_t(row), rows.rows.size());
      EXPECT_EQ(rows.value(row, "QDHZYH").toString(), bills.value(b, "QDHZYH").toString());
      EXPECT_EQ(rows.value(row, "qrlbMC_1").toString() + "|" + rows.value(row, "qrlbMC_2").toString(), pair);
      EXPECT_EQ(rows.value(row, "qrlbMC_3").toString(), expected[b].final3);
      EXPECT_EQ(rows.value(row, "qrlbMC_4").toString(), expected[b].final4);
      EXPECT_EQ(rows.value(row, "HJJE_TOTAL").toString(), expected[b].total);
      EXPECT_EQ(rows.value(row, "ZFJE_TOTAL").toString(), expected[b].selfPaid);
      EXPECT_EQ(rows.value(row, "ZF_CAPTION").toString(), expected[b].caption);
      EXPECT_EQ(rows.value(row, "HOSPITAL_LINE").toString(), "示范医院");
      ++row;
    }
  }
  // Catches rows left over after the last expected one, which the loop would never visit.
  EXPECT_EQ(size_t(row), rows.rows.size());

  // On paper: each bill under its own header, its footer after its rows.
  printing::LayoutForm f("TfrmBQ_PreviewRQD_QL");
  f.SetData("QuickRep", rows);
  const QStringList t = f.Prepare("QuickRep").pages[0].texts();
  EXPECT_EQ(t.count("Varnesh省医疗机构住院费用日清单"), 3);
  EXPECT_EQ(t.count("自付金额:"), 1);
  // 病人2 belongs to the third bill's header, so the second bill's final row has to be printed
  // before that header starts.
  EXPECT_TRUE(t.indexOf("B1项3") < t.indexOf("病人2"));
}

TEST_P(WardBillLayoutsTest, CodedBillsCarryTheirOwnBalanceLinesSpansAndPages) {
  FirstStayOwesEighty();
  DataSet lines;
  lines.columns = {"QDHZYH", "QDH000", "CZRQ00", "ZYID00", "RYCWH0", "XM0000", "ZYH000", "RYBQMC", "RZKSMC",
                   "XMMC00", "XMGG00", "XMDW00", "XMDJ00", "XMSL00", "HJJE00", "ZFBL00", "GJBM00", "ZFJE00", "GFJE00"};
  // Each bill has its own day, so that a charge period from the 1st to the 3rd has a first, a
  // middle and a last day to cut.
  const char* days[] = {"20261201", "20261202", "20261203"};
  // Two lines of 40 with 8 self-paid per bill, so rows 2 * b and 2 * b + 1 belong to bill b, and
  // each bill sums to 80.00 and 16.00.
  for (int b = 0; b < 3; ++b)
    for (int i = 0; i < 2; ++i)
      lines.rows.push_back({QStringLiteral("%1_Z9450%2").arg(days[b]).arg(b + 1), days[b], days[b], 94501 + b, "NK01",
                            QStringLiteral("病人%1").arg(b), QStringLiteral("Z9450%1").arg(b + 1), "内科病区", "内科",
                            QStringLiteral("一二三四五六七八九十甲乙丙丁戊己庚%1").arg(i), "规格", "次", "40", "1", "40",
                            "20", "G1", "8", "0"});
  WardCodedSwitches s;
  // The date is passed in rather than taken from the clock, which keeps the kind "0" text with
  // 2026-12-05 stable.
  s.today = "2026-12-05";
  struct Kind {
    const char* kind;
    bool perChargeTime;
    // Only the start of the line is compared, so an entry may stop before the part it does not
    // check, as the kind "1" entries do before the day's balance.
    const char* first;       // BRZHYE of the first bill, start
    const char* second;      // BRZHYE2 of the first bill, start
    // Expected in full. The first stay has 0.00 prepaid and 80.00 charged, and the resulting
    // -80.00 brings up the arrears text in the kind "2" cases.
    const char* warning;
    // Filled only with perChargeTime. The period runs from the 1st 08:30:00 to the 3rd 17:00:00,
    // so the first day starts late, the middle day is whole and the last day ends early.
    QStringList spans;       // QZSJ00 of the three bills
    bool dayEndBalance = false;  // the hospital variants
    bool insuredNotice = false;
  } kinds[] = {
      {"1", false, " (当日交款:0.00元、当日余额:", "", "", {"", "", ""}},
      {"2", false, "", "截止至20261201 23:59:59, 您的预交金总额累计:0.00元 您的住院费用累计:80.00元, 尚结存-80.00元",
       "您已经欠款,请尽快到收费处缴款,以免影响您的治疗,谢谢!", {"", "", ""}},
      {"2", true, "", "截止至20261201 23:59:59,", "您已经欠款,请尽快到收费处缴款,以免影响您的治疗,谢谢!",
       {" 08:30:00-23:59:59", " 00:00:00-23:59:59", " 00:00:00-17:00:00"}},
      {"0", false, " (2026-12-05:预交总额:0.00元、余额:0.00元)", "", "", {"", "", ""}},
      // The department's hospital states the unsettled balance at the day's end instead.
      {"0", false, "", "截止到20261201 23:59:59你的账户余额为-80.00(医保病人的余额为预估值，以最后结算为准.)", "",
       {"", "", ""}, true},
      {"0", false, " (2026-12-05:预交总额:0.00元、余额:0.00元)", "医保病人打印时余额不包含需扣除的起付线和分担比例", "",
       {"", "", ""}, false, true},
      // Kind "1" knows no variant.
      {"1", false, " (当日交款:0.00元、当日余额:", "", "", {"", "", ""}, true, true},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(std::string(k.kind) + (k.perChargeTime ? " BVNRK" : ""));
    // One switches object serves all the cases, so every switch that differs between them is set
    // again on each pass; otherwise a case would inherit the one before.
    s.balanceLines = true;
    s.balanceKind = k.kind;
    s.perChargeTime = k.perChargeTime;
    s.dayEndBalance = k.dayEndBalance;
    s.insuredNotice = k.insuredNotice;
    s.fromDate = "20261201";
    s.fromTime = "08:30:00";
    s.toDate = "20261203";
    s.toTime = "17:00:00";
    const DataSet d = WardCodedBillLines(db(), lines, s);
    // "|" keeps an empty line comparable with an empty start.
    const QString first = "|" + d.value(0, "BRZHYE").toString(), second = "|" + d.value(0, "BRZHYE2").toString();
    EXPECT_TRUE(first.startsWith("|" + QString(k.first))) << first.toStdString();
    EXPECT_TRUE(second.startsWith("|" + QString(k.second))) << second.toStdString();
    // Every string starts with an empty prefix, so the check above proves nothing for an empty
    // expectation. Here the line must really be empty.
    if (!*k.first) EXPECT_EQ(first, "|");
    if (!*k.second) EXPECT_EQ(second, "|");
    EXPECT_EQ(d.value(0, "BRZHYE3").toString(), k.warning);
    // Row 2 is the first line of the second bill, whose stay has no charge in the database.
    EXPECT_EQ(d.value(2, "BRZHYE3").toString(), "") << "the second stay owes nothing";
    for (int b = 0; b < 3; ++b) EXPECT_EQ(d.value(size_t(2 * b), "QZSJ00").toString(), k.spans[b]);
  }
  // The balance kind stays set from the last case, so the empty line below is due to this switch
  // alone.
  s.balanceLines = false;
  const DataSet plain = WardCodedBillLines(db(), lines, s);
  EXPECT_EQ(plain.value(0, "BRZHYE").toString(), "");
  // The name has 18 characters, and a space is put in after the 16th, leaving 庚0 for the second
  // part.
  EXPECT_EQ(plain.value(0, "XMMC00").toString(), QStringLiteral("一二三四五六七八九十甲乙丙丁戊己 庚0"));

  // On paper: a page per bill, the bill's own sums, the ratio column gone.
  printing::LayoutForm f("TfrmBQ_PreviewRQD_NEW");
  // Read before WardCodedBeforePrint changes the form, because the last check of this test
  // compares the new width with this one.
  const double amountWidth = f.EditItem("QuickRep", "QRShape6")->w;
  // The four switches are matched by position, so a change in their order would silently alter
  // what this test prints.
  WardCodedBeforePrint(f, {false, false, true, false});
  f.SetData("QuickRep", plain);
  const printing::PreparedReport r = f.Prepare("QuickRep");
  // Fatal, so the per-page checks run only once there is exactly one page for each bill.
  ASSERT_EQ(r.pages.size(), 3u);
  for (const printing::PreparedPage& p : r.pages) {
    EXPECT_EQ(p.find("QRExpr1")->text, "80.00");
    EXPECT_EQ(p.find("QRExpr4")->text, "16.00");
    EXPECT_EQ(p.find("QRExpr3")->text, "") << "no reduction shown";
    EXPECT_EQ(p.find("QRLabel32")->text, "") << "no page-end mark";
    // contains compares whole texts, so this looks for an item reading exactly 20.00, not for
    // those digits inside another amount.
    EXPECT_FALSE(p.texts().contains("20.00")) << "no ratio column";
    EXPECT_FALSE(p.texts().contains("自付(%)"));
  }
  // The amount shape is 18 wider once the ratio column is gone.
  EXPECT_EQ(f.EditItem("QuickRep", "QRShape6")->w, amountWidth + 18);
}

TEST_P(WardBillLayoutsTest, TheSmallAndTheSiteReportsPrintTheirOwnBalanceLinesAndSums) {
  FirstStayOwesEighty();
  DataSet lines;
  lines.columns = {"QDHZYH", "QDH000", "CZRQ00", "ZYID00", "RYCWH0", "XM0000", "ZYH000", "RYBQMC", "RZKSMC",
                   "XMMC00", "XMGG00", "XMDW00", "XMDJ00", "XMSL00", "HJJE00", "ZFBL00", "GJBM00", "ZFJE00", "GFJE00"};
  // 17 characters, one more than the coded report of the previous test keeps before its break, so
  // an unchanged name shows that these reports leave it whole.
  const QString longName = QStringLiteral("一二三四五六七八九十甲乙丙丁戊己庚");
  // One line per bill: 2 at 40 makes 80, and 20 percent of that is the 16 self-paid. Price,
  // quantity and ratio carry trailing zeros so that their printed form can be checked.
  for (int b = 0; b < 2; ++b)
    lines.rows.push_back({QStringLiteral("2026120%1_Z9450%1").arg(b + 1), QStringLiteral("2026120%1").arg(b + 1),
                          QStringLiteral("2026120%1").arg(b + 1), 94501 + b, "NK01", QStringLiteral("病人%1").arg(b),
                          QStringLiteral("Z9450%1").arg(b + 1), "内科病区", "内科", longName, "规格", "次", "40.0000",
                          "2.0000", "80.00", "20.00", "G1", "16", "0"});
  WardCodedSwitches s;
  s.today = "2026-12-05";
  s.balanceLines = true;
  // Both reports get the same kind, so the difference in wording comes from the report. Small
  // writes the date with dashes, spreads the text over two lines and gives no warning; Site uses
  // one line and the arrears warning.
  s.balanceKind = "2";
  struct Case {
    WardCodedReport report;
    const char* first;
    const char* second;
    const char* warning;
  } cases[] = {
      {WardCodedReport::Small, "  截止至2026-12-01 23:59:59, 您的未结算预交金总额累计:0.00元",
       "  您的未结算住院费用累计:80.00元, 尚结存-80.00元", ""},
      {WardCodedReport::Site, "",
       "截止至20261201 23:59:59, 您的预交金总额累计:0.00元 您的住院费用累计:80.00元, 尚结存-80.00元", "您已经欠款,请尽快到收费处缴款,以免影响您的治疗,谢谢!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(WardCodedPage(c.report).toStdString());
    s.report = c.report;
    const DataSet d = WardCodedBillLines(db(), lines, s);
    EXPECT_EQ(d.value(0, "BRZHYE").toString(), QString::fromUtf8(c.first));
    EXPECT_EQ(d.value(0, "BRZHYE2").toString(), QString::fromUtf8(c.second));
    EXPECT_EQ(d.value(0, "BRZHYE3").toString(), QString::fromUtf8(c.warning));
    EXPECT_EQ(d.value(0, "XMMC00").toString(), longName) << "neither report wraps";

    // A new form for each case, since WardCodedBeforePrint alters the items of the form it is
    // given.
    printing::LayoutForm f("TfrmBQ_PreviewRQD_NEW");
    WardCodedLayoutSwitches ls;
    ls.report = c.report;
    WardCodedBeforePrint(f, ls);
    f.SetData(WardCodedPage(c.report), d);
    const printing::PreparedReport r = f.Prepare(WardCodedPage(c.report));
    // Texts are gathered from all pages, because the counts below are per report and only Site is
    // held to a fixed number of pages.
    QStringList all;
    for (const printing::PreparedPage& p : r.pages) all += p.texts();
    EXPECT_EQ(all.count(longName), 2) << all.join('|').toStdString();
    // The second stay has no charge, so its line carries other figures and does not match this
    // text.
    EXPECT_EQ(all.count(QString::fromUtf8(c.second)), 1) << "only the first stay's bill";
    if (c.report == WardCodedReport::Site) {
      ASSERT_EQ(r.pages.size(), 2u) << "each bill on its own page";
      EXPECT_EQ(r.pages[0].find("QRExpr6")->text, "16.00") << "80 at 20 percent";
      // The input ratio is 20.00, and a whole text of 20 shows that the trailing zeros were
      // dropped.
      EXPECT_TRUE(all.contains("20")) << "the ratio as a percentage, unmasked";
    } else {
      EXPECT_FALSE(all.contains("20.00")) << "the small report has no ratio column";
    }
  }
  // The site's form without self-paid figures.
  printing::LayoutForm f("TfrmBQ_PreviewRQD_NEW");
  WardCodedLayoutSwitches ls;
  ls.report = WardCodedReport::Site;
  ls.printSelfPaid = false;
  WardCodedBeforePrint(f, ls);
  // Set again so that this part does not depend on which case the loop ended with.
  s.report = WardCodedReport::Site;
  f.SetData("QuickRep2", WardCodedBillLines(db(), lines, s));
  const printing::PreparedPage p = f.Prepare("QuickRep2").pages[0];
  EXPECT_EQ(p.find("QRExpr6")->text, "");
  EXPECT_FALSE(p.texts().contains("自付金额:"));
}

TEST_P(WardBillLayoutsTest, EachPlainBillSetsItsOwnSelfPaidCaption) {
  DataSet lines;
  lines.columns = {"QDHZYH", "QDH000", "ZYID00", "RYCWH0", "XM0000", "ZYH000", "RYBQMC", "XMMC00", "XMDJ00", "XMSL00",
                   "HJJE00", "ZFBL00"};
  // Fee category 3, then 2, then 1, then 2 again.
  const int stays[] = {94501, 94503, 94502, 94503};
  // One line per bill, so row b is bill b. The ratio is a fraction here: 40 at 0.25 gives the
  // 10.00 expected for category 2.
  for (int b = 0; b < 4; ++b)
    lines.rows.push_back({QStringLiteral("2026120%1_%2").arg(b + 1).arg(stays[b]), QStringLiteral("2026120%1").arg(b + 1),
                          stays[b], "NK01", "病人", "Z", "内科病区", "换药", "40", "1", "40", "0.25"});
  struct Case {
    bool printSelfPaid;
    // The switch removes only the caption: ZF_TOTAL keeps its 10.00 in both cases, so a caller
    // cannot take a filled total as a sign that it should be printed.
    QStringList captions, totals;
  } cases[] = {{true, {"", "自付金额:", "", "自付金额:"}, {"", "10.00", "", "10.00"}},
               {false, {"", "", "", ""}, {"", "10.00", "", "10.00"}}};
  for (const Case& c : cases) {
    const DataSet d = WardPlainBillLines(db(), lines, c.printSelfPaid);
    for (int b = 0; b < 4; ++b) {
      EXPECT_EQ(d.value(b, "ZF_CAPTION").toString(), c.captions[b]) << b;
      EXPECT_EQ(d.value(b, "ZF_TOTAL").toString(), c.totals[b]) << b;
    }
  }
  printing::LayoutForm f("TfrmBQ_PreviewRQD");
  f.SetData("QuickRep", WardPlainBillLines(db(), lines, true));
  const QStringList t = f.Prepare("QuickRep").pages[0].texts();
  EXPECT_EQ(t.count("自付金额:"), 2);
  EXPECT_EQ(t.count("Varnesh省医疗机构住院费用日清单"), 4);
}

// TfrmBQ_PreviewRQD1 over bills of fee categories 3, 1 and 2, by bill and by
// stay: each bill's hospital line and self-paid figures are its own, none for
// the first two, whatever the bill before printed.
TEST_P(WardBillLayoutsTest, GroupedBillsCarryTheirOwnHospitalLineAndSelfPaidFigures) {
  DataSet lines;
  lines.columns = {"QDHZYH", "QDH000", "ZYID00", "RYCWH0", "XM0000", "ZYH000", "RYBQMC", "FPXMMC", "XMMC00", "XMDJ00",
                   "XMSL00", "HJJE00", "ZFJE00", "FPHJJE", "FPZFHJ"};
  const int stays[] = {94501, 94502, 94503};
  // Two items of 40 with 10 self-paid form one group, and the group sums 80 and 20 are repeated on
  // both rows.
  for (int b = 0; b < 3; ++b)
    for (const char* item : {"换药", "雾化"})
      lines.rows.push_back({QStringLiteral("20261201_%1").arg(stays[b]), "20261201", stays[b], "NK01",
                            QStringLiteral("病人%1").arg(b), "Z", "内科病区", "治疗费", item, "40", "1", "40.0000",
                            "10.0000", "80", "20"});
  BillPrintSettings s;
  s.hospitalShortName = "示范医院";
  struct Case {
    bool balanceLines, printSelfPaid, perStay;
    // Expected values per bill. Without printSelfPaid the caption and total at the foot go, while
    // the heading and the line amounts of the category 2 bill stay. In the balance text the
    // category 3 bill says 可用额 where the others say 余额.
    QStringList heads, captions, totals, lineSelfPaid, hospitalLines;
  } cases[] = {
      {false, true, false, {"", "", "自  付"}, {"", "", "自付合计:"}, {"", "", "20.00"}, {"", "", "10"},
       {"示范医院", "示范医院", "示范医院"}},
      {true, false, true, {"", "", "自  付"}, {"", "", ""}, {"", "", ""}, {"", "", "10"},
       {"示范医院(2026-12-05:预交总额:0.00元、打印时可用额:0.00元)", "示范医院(2026-12-05:预交总额:0.00元、打印时余额:0.00元)",
        "示范医院(2026-12-05:预交总额:0.00元、打印时余额:0.00元)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.balanceLines) + std::to_string(c.printSelfPaid));
    s.balanceLines = c.balanceLines;
    s.printSelfPaid = c.printSelfPaid;
    const DataSet d = WardGroupedBillLines(db(), lines, s, "2026-12-05", c.perStay);
    // One output row per input row; the row numbers 2 * b and 2 * b + 1 below rely on it.
    ASSERT_EQ(d.rows.size(), 6u);
    for (int b = 0; b < 3; ++b)
      for (size_t r : {size_t(2 * b), size_t(2 * b + 1)}) {
        EXPECT_EQ(d.value(r, "ZF_HEAD").toString(), c.heads[b]) << r;
        EXPECT_EQ(d.value(r, "ZFHJ_CAPTION").toString(), c.captions[b]) << r;
        EXPECT_EQ(d.value(r, "ZFHJ_TOTAL").toString(), c.totals[b]) << r;
        EXPECT_EQ(d.value(r, "ZFJE00").toString(), c.lineSelfPaid[b]) << r;
        // The input has 20 on every row, so the function must blank it for the first two bills.
        EXPECT_EQ(d.value(r, "FPZFHJ").toString(), b == 2 ? "20" : "") << r;
        EXPECT_EQ(d.value(r, "HOSPITAL_LINE").toString(), c.hospitalLines[b]) << r;
        EXPECT_EQ(d.value(r, "HJJE00").toString(), "40") << "unmasked";
      }
  }
  // On paper: the third bill alone shows a self-paid heading and total.
  s.balanceLines = false;
  s.printSelfPaid = true;
  printing::LayoutForm f("TfrmBQ_PreviewRQD1");
  f.SetData("QuickRep", WardGroupedBillLines(db(), lines, s, "2026-12-05", false));
  const QStringList t = f.Prepare("QuickRep").pages[0].texts();
  EXPECT_EQ(t.count("Varnesh省医疗机构住院费用日清单"), 3);
  EXPECT_EQ(t.count("自  付"), 1);
  EXPECT_EQ(t.count("自付合计:"), 1);
  EXPECT_EQ(t.count("示范医院"), 3);
  EXPECT_TRUE(t.indexOf("自付合计:") > t.indexOf("病人2"));
}

// TfrmBQ_PreviewRQD1.QuickRep2: each bill's own balance line by the kind of
// balance lines, none when they are off.
TEST_P(WardBillLayoutsTest, NarrowBillsCarryTheirOwnBalanceLine) {
  FirstStayOwesEighty();
  DataSet lines;
  lines.columns = {"QDHZYH", "QDH000", "ZYID00", "RYCWH0", "XM0000", "ZYH000", "RYBQMC", "FPXMMC", "XMMC00", "XMDJ00",
                   "XMSL00", "HJJE00", "FPHJJE"};
  // The first bill has two rows and the other one. The lines state 80 for both stays, yet only
  // 94501 has a charge in the database, so the expected -80.00 and 0.00 show that the balance
  // comes from there and not from the lines.
  for (const int stay : {94501, 94501, 94503})
    lines.rows.push_back({QStringLiteral("20261201_%1").arg(stay), "20261201", stay, "NK01", "病人", "Z", "内科病区",
                          "床位费", "床位费", "80", "1", "80", "80"});
  BillPrintSettings s;
  struct Case {
    bool on;
    const char* kind;
    const char* first;  // the first stay's line
    const char* other;  // the other stay's
  } cases[] = {
      {false, "2", "", ""},
      {true, "2", "截止至20261201 23:59:59, 帐户余额-80.00元", "截止至20261201 23:59:59, 帐户余额0.00元"},
      {true, "0", " (2026-12-05:预交总额:0.00元、余额:0.00元)", " (2026-12-05:预交总额:0.00元、余额:0.00元)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.on ? " on" : " off"));
    s.balanceLines = c.on;
    s.balanceKind = c.kind;
    const DataSet d = WardNarrowBillLines(db(), lines, s, "2026-12-05");
    EXPECT_EQ(d.value(0, "YJJYE").toString(), c.first);
    // The second row of the same bill must carry the same balance line as the first.
    EXPECT_EQ(d.value(1, "YJJYE").toString(), c.first);
    EXPECT_EQ(d.value(2, "YJJYE").toString(), c.other);
  }
  printing::LayoutForm f("TfrmBQ_PreviewRQD1");
  // The switches still hold the last case, balance lines on with kind "0", and the text counted
  // below is that case's. A new case at the end of the table would change what is printed here.
  f.SetData("QuickRep2", WardNarrowBillLines(db(), lines, s, "2026-12-05"));
  const QStringList t = f.Prepare("QuickRep2").pages[0].texts();
  // Three rows but two texts: the first bill prints its line once although both its rows carry it.
  EXPECT_EQ(t.count(" (2026-12-05:预交总额:0.00元、余额:0.00元)"), 2) << "one line per bill";
}

// TEST_P bodies run only through an instantiation, so without this line none of the tests above
// would be executed. A new TEST_P on this fixture needs no registration of its own.
HIS_INSTANTIATE_DB_TEST(WardBillLayoutsTest);

}  // namespace
