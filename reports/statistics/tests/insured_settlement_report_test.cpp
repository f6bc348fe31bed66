// The insured settlement reports over settlements the test made, each
// figure counted from those settlements.
#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/grid_layouts.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "reports/statistics/insured_settlement_report.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using report_framework::Control;
using Rbb = TfrmZYSF_YBBRJS_RBB000;

// Both ends are inclusive. bySettlement and byDischarge repeat these two days as text, so a
// changed period has to be changed there as well.
const QDate kFrom(2020, 5, 16), kTo(2020, 5, 20);

// One settlement as the test writes it to the store and as expected() counts it. The item amounts
// and the meals add up to the total: for stay 481, 600.00 + 400.00 + 50.00 = 1050.00. A row that
// breaks this sets the item columns at odds with HJJE00.
struct Settled {
  qint64 stay;
  int fee;
  const char* category;
  const char* day;           // JZRQ00
  const char* insurerDay;    // YBCYRQ
  int cashier;
  qint64 total, cash, account, fund, commercialAccount;  // cents
  // Stands before the items, so a row that lists items must spell out false or true here.
  bool cancelled = false;
  QList<std::pair<const char*, qint64>> items = {};       // invoice item, cents
  qint64 meals = 0;  // cents of the total not on the invoice
};

// The settlements: two of stay 482 (an interim one), one of a stay of the
// provincial sub-centre with an injury, one of the out-of-area scheme the
// insurer discharged inside the period though it was settled before it,
// a publicly funded one and a cancelled one.
const Settled kSettled[] = {
    {481, 3, "T1", "20200518", "20200518", 1001, 105000, 25000, 10000, 70000, 0, false, {{"01", 60000}, {"03", 40000}}, 5000},
    {482, 3, "T2", "20200519", "20200519", 1009, 30000, 6000, 0, 24000, 0, false, {{"01", 30000}}},
    {482, 3, "T2", "20200520", "20200520", 1009, 50000, 10000, 0, 30000, 10000, false, {{"01", 20000}, {"09", 30000}}},
    {483, 3, "T3", "20200520", "20200521", 1009, 40000, 4000, 0, 36000, 0, false, {{"01", 40000}}},
    {484, 3, "TD", "20200515", "20200516", 1001, 20000, 8000, 0, 12000, 0, false, {{"01", 20000}}},
    {485, 2, "0", "20200517", "20200517", 1001, 10000, 1000, 0, 0, 0, false, {{"01", 10000}}},
    {486, 3, "T1", "20200518", "20200518", 1001, 99900, 9900, 0, 90000, 0, true, {{"01", 99900}}},
};

// Builds one fixed set of stays and settlements for each test. The expected figures come from
// kSettled through expected() or are literals worked out from it, so a changed row shifts totals,
// day counts and averages in several tests at once.
class InsuredSettlementReportTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    // A skip raised in the base set-up returns only from that function; without this check the
    // inserts below would still run.
    if (IsSkipped()) return;
    // T3 has its own code but names T2 in YBZXLB. That is what lets the main-centre case gather
    // both under 测试省保, while a choice by name finds T2 alone.
    db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, YBBHSB, TJFL00) values"
              " ('T1', 3, '测试市保', 'T1', '0', '', '1'), ('T2', 3, '测试省保', 'T2', '0', '', ''),"
              " ('T3', 3, '测试省保分中心', 'T2', '0', '', ''), ('TD', 3, '测试异地', 'TD', '3', '', '7')");
    // Category '0' of fee 2 may already be in the store, so it is added only when absent and the
    // pair does not end up there twice.
    if (db().scalar("select count(*) from IC_YBBRLB where YBLB00 = '0' and FBBH00 = 2").toInt() == 0)
      db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) values ('0', 2, '公费', '0', '0')");
    // The dates give the day counts the tests expect: 481 has 8, 482 has 5, 483 has 8, 484 has 5
    // and 485 has 2. The kinds 生育 and 工伤 drive the injury filter, the injury and maternity tab and
    // the marks after the names.
    const struct {
      qint64 stay;
      QDate in, out;
      int ward;
      const char* cls;
      const char* kind;
    } stays[] = {{481, {2020, 5, 10}, {2020, 5, 18}, 301, "11", ""},  {482, {2020, 5, 15}, {2020, 5, 20}, 302, "0", "生育"},
                 {483, {2020, 5, 12}, {2020, 5, 20}, 301, "0", "工伤"}, {484, {2020, 5, 10}, {2020, 5, 15}, 302, "0", ""},
                 {485, {2020, 5, 15}, {2020, 5, 17}, 301, "0", ""},   {486, {2020, 5, 15}, {2020, 5, 18}, 302, "0", ""}};
    for (const auto& s : stays) {
      admit(s.stay, "4", s.in, s.out, s.ward, "", true);
      // Ward 301 goes with department 201 and ward 302 with 202, so the ward and department tabs
      // both have two groups to split the amounts over.
      db().exec("update ZY_BRXXB0 set YBBRLB = :c, RYLB00 = :k, DQKS00 = :d where ZYID00 = :z",
                {{":c", QString::fromLatin1(s.cls)}, {":k", QString::fromUtf8(s.kind)}, {":d", s.ward == 301 ? 201 : 202},
                 {":z", s.stay}});
    }
    // Stay 483 alone has the single disease; its settlement below repeats the code D1. Since the
    // insurer's day of 483 is the 21st, the disease shows by settlement date and not by discharge.
    db().exec("update ZY_BRXXB0 set DBZBM0 = 'D1', DBZMC0 = '测试单病种' where ZYID00 = 483");
    db().exec("insert into ZY_RYDJB0 (ZYID00, JLLB00) values (483, '1')");
    for (const Settled& s : kSettled) {
      // One number ties the settlement row to its item rows, and stay 482 gets two of them, one
      // for each settlement.
      const qint64 n = db().nextVal("SQ_ZY_JZB000_JZDH00");
      const auto m = [](qint64 cents) { return Money::fromCents(cents).toVariant(); };
      // JZJE00 is derived as the total less the cash: for 481, 1050.00 − 250.00 = 800.00, which is
      // its account 100.00 plus fund 700.00. The patient number is 90000 plus the stay, so 482 is
      // patient 90482. Both clock times lie well inside the day, so the period's edges are decided
      // by the dates.
      db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, FBBH00, YBLB00, BRZJE0, HJJE00, JZJE00, GFJE00, ZFJE00,"
                " GRZHZF, TCJJZF, SBGRZH, JZRQ00, JZSJ00, JZY000, JZYXM0, JZYKS0, QXBZ00, YBCYRQ, YBCYSJ, TSBZBH, DBZBM0)"
                " values (:n, :z, :b, :fb, :lb, :hj, :hj2, :jz, 0, :zf, :zh, :tc, :sb, :rq, '10:00:00', :y, '', 101, :qx, :yb,"
                " '09:00:00', :ts, :dbz)",
                {{":n", n}, {":z", s.stay}, {":b", 90000 + s.stay}, {":fb", s.fee}, {":lb", QString::fromLatin1(s.category)},
                 {":hj", m(s.total)}, {":hj2", m(s.total)}, {":jz", m(s.total - s.cash)}, {":zf", m(s.cash)},
                 {":zh", m(s.account)}, {":tc", m(s.fund)}, {":sb", m(s.commercialAccount)},
                 {":rq", QString::fromLatin1(s.day)}, {":y", s.cashier}, {":qx", s.cancelled ? "1" : "0"},
                 {":yb", QString::fromLatin1(s.insurerDay)}, {":ts", s.stay == 484 ? QStringLiteral("慢性肾衰") : QString()},
                 {":dbz", s.stay == 483 ? QStringLiteral("D1") : QString()}});
      // Invoice items are marked 'Y' in SFYLXM; the meals row below is marked 'N', which is the
      // difference the deduction filter is tested on.
      for (const auto& [item, cents] : s.items)
        db().exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMJE00, SFYLXM) values (:n, :x, :je, 'Y')",
                  {{":n", n}, {":x", QString::fromLatin1(item)}, {":je", m(cents)}});
      // Only stay 481 has meals, 50.00, so the deduction brings the period from 2350.00 to
      // 2300.00.
      if (s.meals > 0)
        db().exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMJE00, SFYLXM) values (:n, '13', :je, 'N')",
                  {{":n", n}, {":je", m(s.meals)}});
    }
    // The fee categories the exclusion leaves out, as the store and the session read them.
    db().exec("delete from XT_XTCS00 where NAME00 = 'ZY_SFBKGFBR'");
    // The value 2 is the fee category of stay 485 alone, so the exclusion takes exactly its 100.00
    // off the period. The old row is deleted first to leave a single value under the name.
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_SFBKGFBR', '2', '5', '0')");
    // The second connection of the two-connection test can see these rows only once they are
    // committed.
    db().commit();
    Params().ParamSFBKGFBR = QStringLiteral("2");
    Params().StatStartTime = QStringLiteral("00:00:00");
    Params().StatEndTime = QStringLiteral("23:59:59");
  }
  void TearDown() override {
    // Params() outlives the fixture, so the exclusion list set above must not stay behind for
    // later tests. This also runs after a skipped set-up.
    Params().ParamSFBKGFBR = QStringLiteral("-1");
    StayStatisticsTest::TearDown();
  }

  // Opens the report over the whole test period without running it; the caller sets its filters
  // and then calls BtnQueryClick.
  std::unique_ptr<Rbb> window() {
    auto w = std::make_unique<Rbb>(db());
    // The unique_ptr owns the window. With delete-on-close left on, closing it would free it a
    // second time, and the test that closes the window still has the pointer afterwards.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    // The period is set after show(), so that nothing filled in while showing can replace it.
    w->edFromDate->setDate(kFrom);
    w->edToDate->setDate(kTo);
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToTime->setTime(QTime(23, 59, 59));
    return w;
  }
  // Selects an entry by its exact text; an empty text needs an entry that is itself empty. The
  // ASSERT leaves only this helper, so after a miss the calling test goes on with the old choice
  // and the failure recorded.
  static void choose(QComboBox* box, const QString& text) {
    const int i = box->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    box->setCurrentIndex(i);
  }
  // The sum of a column over the shown rows (a row whose `skipField` reads
  // `skipText` left out: the totals rows).
  static Money sum(const TfrmStatisticsWindow& w, const char* field, const char* skipField = nullptr,
                   const char* skipText = nullptr) {
    // Works on the cell texts, row by row, with the skip column read in the same order. With no
    // rows the sum is zero.
    const QStringList values = column(w, QString::fromLatin1(field));
    const QStringList skip = skipField ? column(w, QString::fromLatin1(skipField)) : QStringList();
    Money out;
    for (int r = 0; r < values.size(); ++r) {
      if (skipField && skip.value(r) == QString::fromUtf8(skipText)) continue;
      QString v = values[r];
      // Thousands separators are dropped before parsing, so "1,050" counts as 1050. A text that
      // still does not parse adds zero.
      v.remove(QLatin1Char(','));
      out += Money::parse(v).value_or(Money());
    }
    return out;
  }
  // The settlements a selection counts, by the test's own table.
  static Money expected(const std::function<bool(const Settled&)>& counts, qint64 Settled::*amount = &Settled::total) {
    // Cancelled settlements are dropped here, so the predicates need not look at the flag. The
    // member pointer picks the amount: with bySettlement the total gives 235000 cents, and
    // &Settled::cash gives 46000.
    qint64 cents = 0;
    for (const Settled& s : kSettled)
      if (!s.cancelled && counts(s)) cents += s.*amount;
    return Money::fromCents(cents);
  }
  // Days written as yyyymmdd sort as text in date order. The QByteArray makes the comparison one
  // of contents; two plain char pointers would compare addresses.
  static bool bySettlement(const Settled& s) { return QByteArray(s.day) >= "20200516" && QByteArray(s.day) <= "20200520"; }
  // Against bySettlement this swaps two rows: 483 falls out (the 21st) and 484 comes in (the
  // 16th), so the total is 2150.00 instead of 2350.00.
  static bool byDischarge(const Settled& s) {
    return QByteArray(s.insurerDay) >= "20200516" && QByteArray(s.insurerDay) <= "20200520";
  }
};

// One run is read through several tabs, which must agree with each other and with the table. The
// later steps depend on the earlier ones, since the same window is filtered, sorted and switched
// on the way down.
TEST_P(InsuredSettlementReportTest, OnePeriodTotalsAlikeOnEveryTabOfTheFirstBatch) {
  auto w = window();
  // With the exclusion on, stay 485 of fee category 2 would be missing from the totals.
  Control<QCheckBox>(*w, "CBGFBR")->setChecked(false);
  w->BtnQueryClick();
  const Money total = expected(bySettlement);
  const Money cash = expected(bySettlement, &Settled::cash);
  // Checks the table itself before the report: 1050 + 300 + 500 + 400 + 100 = 2350.00. A changed
  // row stops the test here, ahead of the literals below that rest on this sum.
  ASSERT_EQ(total, Money::fromCents(235000));
  struct Tab {
    int tab;
    const char* skipField;
    const char* skipText;
  };
  // Of these tabs only the detail has its total among the rows. Unless that row is skipped, its
  // sum would come out doubled, at 4700.00.
  for (const Tab& t : {Tab{Rbb::kCashiers, nullptr, nullptr}, Tab{Rbb::kWards, nullptr, nullptr},
                       Tab{Rbb::kCentres, nullptr, nullptr}, Tab{Rbb::kDepartments, nullptr, nullptr},
                       Tab{Rbb::kDetail, "ybmc00", "合计"}}) {
    SCOPED_TRACE(t.tab);
    w->PageControl1->setCurrentIndex(t.tab);
    EXPECT_EQ(sum(*w, "HJJE00", t.skipField, t.skipText), total);
    EXPECT_EQ(sum(*w, "ZFJE00", t.skipField, t.skipText), cash);
  }
  // The detail's total row: every stay once, its days and amounts.
  w->PageControl1->setCurrentIndex(Rbb::kDetail);
  const QStringList centres = column(*w, "ybmc00");
  const int totalRow = int(centres.indexOf(QStringLiteral("合计")));
  ASSERT_GE(totalRow, 0);
  // The cell text is the bare number; the separators and decimals belong to the column's display
  // format, checked on the next line.
  EXPECT_EQ(column(*w, "HJJE00").value(totalRow), QStringLiteral("2350"));
  EXPECT_EQ(w->Result->column(w->Result->columnOfField(QStringLiteral("HJJE00"))).displayFormat, QStringLiteral("#,###.00"));
  EXPECT_EQ(column(*w, "BRLXMC").value(totalRow), QString());
  // Days: 481 8, 482 5, 483 8, 485 2.
  EXPECT_EQ(column(*w, "ZYTS00").value(totalRow), QStringLiteral("23"));
  // The patient count is of distinct patients among the rows shown (the
  // total row has none).
  EXPECT_EQ(footer(*w, "MRN000"), QStringLiteral("4"));
  // A filter counts the patients among the rows it leaves; "刷新(&S)" all again.
  const int patient = w->Result->rows().fieldIndex(QStringLiteral("brid00"));
  // The filter is put on the result directly, so the count is asked for by hand afterwards. The
  // lambda holds w and patient by reference and must not outlive them; BtnFilterClick then brings
  // the rows back.
  w->Result->setRowFilter([&](int row) { return w->Result->rows().value(row, patient).toLongLong() == 90482; });
  w->CountDetailPatients();
  EXPECT_EQ(footer(*w, "MRN000"), QStringLiteral("1"));
  w->BtnFilterClick();
  EXPECT_EQ(footer(*w, "MRN000"), QStringLiteral("4"));
  // A title click re-reads the detail in the marked order: the total row first by amount.
  w->Result->setSortMarker(w->Result->columnOfField(QStringLiteral("HJJE00")), SortMarker::Descending);
  // Setting the marker only notes the order; the signal stands in for the title click that applies
  // it. In descending order 2350 comes first, then the 1050 of stay 481.
  emit w->DBGridEh1->sortMarkingChanged();
  EXPECT_EQ(column(*w, "ybmc00").value(0), QStringLiteral("合计"));
  EXPECT_EQ(column(*w, "HJJE00").value(1), QStringLiteral("1050"));
  // The cashier rows count persons as distinct stays: 482 settled twice.
  w->PageControl1->setCurrentIndex(Rbb::kCentres);
  // The search matches the whole name, so the sub-centre 测试省保分中心 is not taken for it. Both
  // settlements of 482 fall in this row: 300.00 + 500.00 = 800.00 for one person.
  const int province = int(column(*w, "YBMC00").indexOf(QStringLiteral("测试省保")));
  ASSERT_GE(province, 0);
  EXPECT_EQ(column(*w, "RS0000").value(province), QStringLiteral("1"));
  EXPECT_EQ(w->Result->column(w->Result->columnOfField(QStringLiteral("RS0000"))).displayFormat, QStringLiteral("#,###.00"));
  EXPECT_EQ(column(*w, "HJJE00").value(province), QStringLiteral("800"));
  // Drugs by the item's class: the 西药费 of 482's last settlement in its ward.
  w->PageControl1->setCurrentIndex(Rbb::kWards);
  EXPECT_EQ(sum(*w, "YPFY00"), Money::fromCents(30000));
  // A tab change runs no procedure: the batches stay those of the run.
  const auto batches = w->batches();
  for (int t = 0; t < Rbb::kTabCount; ++t) w->PageControl1->setCurrentIndex(t);
  EXPECT_EQ(w->batches(), batches);
}

// Runs the same window once for each combination of filters and checks the centre tab and the
// settlement summary against one predicate over kSettled.
TEST_P(InsuredSettlementReportTest, TheFiltersSelectTheSettlementsTheyName) {
  auto w = window();
  struct Case {
    const char* what;
    bool discharge, main, exclude, deduct;
    const char* centre;
    int injury;
    const char* cls;  // the class's shown name, "" all
    std::function<bool(const Settled&)> counts;
    qint64 mealsOff;  // cents the deduction takes off
  };
  // Builds a predicate for one category within the settlement period; for "T2" it counts 300.00 +
  // 500.00 = 800.00.
  const auto is = [](const char* c) { return [c](const Settled& s) { return bySettlement(s) && QByteArray(s.category) == c; }; };
  // The totals these lead to, in order: 2350, 2150, 2250, 2300, 800, 1200, 200, 400 and 1950. Each
  // case differs from the unfiltered 2350, so a filter that has no effect shows up.
  const Case cases[] = {
      {"all by settlement", false, false, false, false, "", 0, "", bySettlement, 0},
      {"by the insurer's discharge", true, false, false, false, "", 0, "", byDischarge, 0},
      {"the exclusion on", false, false, true, false, "", 0, "", [](const Settled& s) { return bySettlement(s) && s.fee != 2; }, 0},
      {"meals deducted", false, false, false, true, "", 0, "", bySettlement, 5000},
      {"a centre by name", false, false, false, false, "测试省保", 0, "", is("T2"), 0},
      {"a main centre with its sub-centre", false, true, false, false, "测试省保", 0, "",
       [](const Settled& s) { return bySettlement(s) && (QByteArray(s.category) == "T2" || QByteArray(s.category) == "T3"); }, 0},
      {"out of area by discharge", true, true, false, false, "异地医保", 0, "",
       [](const Settled& s) { return byDischarge(s) && QByteArray(s.category) == "TD"; }, 0},
      {"injured", false, false, false, false, "", 1, "", [](const Settled& s) { return bySettlement(s) && s.stay == 483; }, 0},
      {"not injured", false, false, false, false, "", 2, "", [](const Settled& s) { return bySettlement(s) && s.stay != 483; }, 0},
  };
  // The window is shared by the cases, so the controls are set again in each one; otherwise a
  // filter would carry over into the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Control<QCheckBox>(*w, "ChkSFSJRQ")->setChecked(c.discharge);
    Control<QCheckBox>(*w, "chk_DZX")->setChecked(c.main);
    // The list is refilled after both check boxes are set and before the choice, so that the
    // centre is looked up among the names that belong to this case.
    w->FillCentreList();
    choose(Control<QComboBox>(*w, "edYBZXMC"), QString::fromUtf8(c.centre));
    Control<QCheckBox>(*w, "CBGFBR")->setChecked(c.exclude);
    Control<QCheckBox>(*w, "CB_KCHSFDBF")->setChecked(c.deduct);
    Control<QComboBox>(*w, "EdtWSQK")->setCurrentIndex(c.injury);
    w->PageControl1->setCurrentIndex(Rbb::kCentres);
    w->BtnQueryClick();
    const Money want = expected(c.counts) - Money::fromCents(c.mealsOff);
    EXPECT_EQ(sum(*w, "HJJE00"), want);
    // The settlement summary agrees, its totals row the sum of the rows above.
    w->PageControl1->setCurrentIndex(Rbb::kSettlements);
    // This label has two spaces inside, unlike the 合计 of the detail tab. Skipping the wrong text
    // would count the totals row as well and double the sum.
    EXPECT_EQ(sum(*w, "HJJE00", "BQMC00", "合  计"), want);
    const QStringList wards = column(*w, "BQMC00");
    const int totals = int(wards.indexOf(QStringLiteral("合  计")));
    ASSERT_GE(totals, 0);
    EXPECT_EQ(Money::parse(column(*w, "HJJE00").value(totals).remove(',')).value_or(Money()), want);
  }
}

// Here a row is a settlement and not a stay, so 482 counts twice among the records and in the
// days, but once among the patients.
TEST_P(InsuredSettlementReportTest, TheSettlementSummaryCountsAndAveragesItsRows) {
  auto w = window();
  Control<QCheckBox>(*w, "CBGFBR")->setChecked(false);
  w->PageControl1->setCurrentIndex(Rbb::kSettlements);
  w->BtnQueryClick();
  const QStringList wards = column(*w, "BQMC00");
  const int totals = int(wards.indexOf(QStringLiteral("合  计")));
  // Also proves that the totals row is the last one and that the label occurs once.
  ASSERT_EQ(totals, wards.size() - 1);
  EXPECT_EQ(column(*w, "KSMC00").value(totals), QStringLiteral("合计记录数:5"));
  EXPECT_EQ(column(*w, "YBMC00").value(totals), QStringLiteral("合计病人数:4"));
  // Days per settlement: 481 8, 482 5 twice, 483 8, 485 2; 2350.00 / 28.
  EXPECT_EQ(column(*w, "ZYTS00").value(totals), QStringLiteral("28"));
  EXPECT_EQ(column(*w, "PJFY00").value(totals), QStringLiteral("83.93"));
  // The invoice items by FPXMID (column − 20): 床位费 and 西药费.
  EXPECT_EQ(sum(*w, "SFXM21", "BQMC00", "合  计"), Money::fromCents(60000 + 30000 + 20000 + 40000 + 10000));
  // Item 09 goes to column 9 + 20 = 29, and only the second settlement of 482 has it.
  EXPECT_EQ(sum(*w, "SFXM29", "BQMC00", "合  计"), Money::fromCents(30000));
  const int bed = w->Result->columnOfField(QStringLiteral("SFXM21"));
  ASSERT_GE(bed, 0);
  EXPECT_EQ(w->Result->column(bed).caption, QStringLiteral("床位费"));
  EXPECT_TRUE(w->Result->column(bed).visible);
  // With the offset of 20 the items made here land above column 20, so SFXM02 has nothing to show
  // and stays hidden.
  EXPECT_FALSE(w->Result->column(w->Result->columnOfField(QStringLiteral("SFXM02"))).visible);
  // Maternity and injury marked after the name.
  const QStringList names = column(*w, "BRXM00");
  EXPECT_TRUE(names.contains(QStringLiteral("病人482(生育)")));
  EXPECT_TRUE(names.contains(QStringLiteral("病人483(工伤)")));
}

// Switches one window between the two kinds of date: 484 is in the period by discharge only, 483
// by settlement only, so the special and the single disease trade places.
TEST_P(InsuredSettlementReportTest, TheDiseaseAndInjuryTabsAndAPeriodChange) {
  auto w = window();
  Control<QCheckBox>(*w, "CBGFBR")->setChecked(false);
  Control<QCheckBox>(*w, "ChkSFSJRQ")->setChecked(true);
  w->BtnQueryClick();
  // By discharge: 484's special disease is in, 483's single disease out.
  w->PageControl1->setCurrentIndex(Rbb::kSpecialSummary);
  EXPECT_EQ(column(*w, "BMMC00").value(0), QStringLiteral("合计"));
  EXPECT_EQ(column(*w, "XMHJ00").value(0), QStringLiteral("200"));
  w->PageControl1->setCurrentIndex(Rbb::kSpecialDetail);
  EXPECT_EQ(column(*w, "BEIZHU"), QStringList{QStringLiteral("慢性肾衰")});
  w->PageControl1->setCurrentIndex(Rbb::kSingleDetail);
  EXPECT_EQ(w->Result->rowCount(), 0);
  Control<QCheckBox>(*w, "ChkSFSJRQ")->setChecked(false);
  w->BtnQueryClick();
  // The single disease detail is still the current tab, so this also shows that a new run
  // refreshes the tab in view.
  EXPECT_EQ(column(*w, "BEIZHU"), QStringList{QStringLiteral("测试单病种")});
  w->PageControl1->setCurrentIndex(Rbb::kSingleSummary);
  EXPECT_EQ(column(*w, "RS0000").value(0), QStringLiteral("1"));
  // Work injury and maternity by category: 482 (生育) 800.00, 483 (工伤) 400.00.
  w->PageControl1->setCurrentIndex(Rbb::kInjuryMaternity);
  EXPECT_EQ(sum(*w, "HJJE00"), Money::fromCents(120000));
  // Index 1 keeps the injured only: the 800.00 of the maternity stay 482 goes and the 400.00 of
  // 483 remains.
  Control<QComboBox>(*w, "EdtWSQK")->setCurrentIndex(1);
  w->BtnQueryClick();
  EXPECT_EQ(sum(*w, "HJJE00"), Money::fromCents(40000));
  // A changed period empties every tab until the next run.
  w->edToTime->setTime(QTime(23, 0, 0));
  for (int t = 0; t < Rbb::kTabCount; ++t) {
    w->PageControl1->setCurrentIndex(t);
    EXPECT_EQ(w->Result->rowCount(), 0) << t;
  }
}

// No run is needed here: the titles are read from the state of the controls and the current tab.
TEST_P(InsuredSettlementReportTest, ThePrintTitlesFollowTheTabTheBranchTheCentreAndThePeriodKind) {
  auto w = window();
  const QString hospital = Session().HospitalShortName.trimmed();
  const QString all = hospital + QStringLiteral("(全部)"), title = QStringLiteral("住院医保病人结算统计表");
  choose(Control<QComboBox>(*w, "edYBZXMC"), QStringLiteral("测试市保"));
  struct Case {
    int tab;
    QString list, special;
  };
  // k is the period kind put at the end and b the hospital or branch put in front. The two titles
  // differ by tab: the detail's list title has the hospital alone and no kind, and the settlement
  // list title leaves out the centre.
  const auto check = [&](const QString& k, const QString& b) {
    const QString c = QStringLiteral("测试市保");
    for (const Case& t : {Case{Rbb::kCashiers, b + c + title + k, b + c + title + k},
                          Case{Rbb::kDetail, hospital + c + title, b + c + title + k},
                          Case{Rbb::kSettlements, b + title + k, b + c + title + k},
                          Case{Rbb::kInjuryMaternity, b + QStringLiteral("住院工伤生育病人结算统计表") + k,
                               b + c + QStringLiteral("住院工伤生育病人结算统计表") + k},
                          Case{Rbb::kSpecialSummary, b + title + QStringLiteral("(特殊病种)") + k,
                               b + c + title + QStringLiteral("(特殊病种汇总)") + k}}) {
      SCOPED_TRACE(t.tab);
      w->PageControl1->setCurrentIndex(t.tab);
      EXPECT_EQ(w->ListTitle(), t.list);
      EXPECT_EQ(w->SpecialTitle(), t.special);
    }
  };
  check(QString(), all);
  auto* discharge = Control<QCheckBox>(*w, "ChkSFSJRQ");
  // click() and not setChecked(), because only a click emits the clicked signal. The kind is blank
  // before the first click; after the box has been switched on and off again it reads 按结算日期 and
  // not blank.
  discharge->click();
  check(QStringLiteral("(按出院日期)"), all);
  discharge->click();
  auto* branch = Control<TExpandComboBox>(*w, "edYYJC00_");
  // The expected prefix is read from the box, so the test does not depend on how the branch is
  // named. It replaces the hospital name with its (全部).
  branch->setCurrentIndex(1);
  check(QStringLiteral("(按结算日期)"), branch->currentText().trimmed());
}

TEST_P(InsuredSettlementReportTest, AFailedRunKeepsThePreviousBatches) {
  auto w = window();
  Control<QCheckBox>(*w, "CBGFBR")->setChecked(false);
  w->BtnQueryClick();
  const auto before = w->batches();
  // A first run that made no batch would let the comparisons below pass without proving anything.
  ASSERT_NE(before[0], 0);
  // A parameter that is no list of fee categories is refused, named.
  Params().ParamSFBKGFBR = QStringLiteral("2) or (1=1");
  // The first run had the exclusion off; it is switched on now so that this run has to use the
  // parameter.
  Control<QCheckBox>(*w, "CBGFBR")->setChecked(true);
  his::testing::DialogAnswerer answerer;
  answerer.answer({});
  w->BtnQueryClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("ZY_SFBKGFBR")));
  EXPECT_EQ(w->batches(), before);
  // The numbers being unchanged is not enough: the rows behind them must still be in the store, so
  // the refused run may not clear the old batch first.
  EXPECT_EQ(db().scalar("select count(*) from BM_GHKSTJ where ID0000 = :b", {{":b", before[0]}}).toInt() > 0, true);
  // Closing the window takes its batches.
  w->close();
  // The window object is still alive here, so it is the closing that removes the rows and not the
  // destructor.
  EXPECT_EQ(db().scalar("select count(*) from BM_GHKSTJ where ID0000 = :b", {{":b", before[0]}}).toInt(), 0);
}

TEST_P(InsuredSettlementReportTest, TwoConnectionsEachReadTheirOwnBatches) {
  if (db().engine() != Engine::PostgreSQL) GTEST_SKIP() << "one writer at a time on SQLite";
  auto other = openSecondConnection(QStringLiteral("insured_report_second"));
  auto w = window();
  Control<QCheckBox>(*w, "CBGFBR")->setChecked(false);
  // Declared after the connection it works on, so it is destroyed before it.
  auto v = std::make_unique<Rbb>(*other);
  v->setAttribute(Qt::WA_DeleteOnClose, false);
  v->show();
  v->edFromDate->setDate(kFrom);
  // This window covers the 16th alone. Nothing was settled on that day (484 has only its insurer's
  // discharge then), so its sum must be zero.
  v->edToDate->setDate(kFrom);
  w->BtnQueryClick();
  // Both runs finish before either window is read, so a second run that replaced the first one's
  // rows would show in the sums.
  v->BtnQueryClick();
  for (size_t i = 0; i < 4; ++i) EXPECT_NE(w->batches()[i], v->batches()[i]);
  w->PageControl1->setCurrentIndex(Rbb::kCentres);
  EXPECT_EQ(sum(*w, "HJJE00"), expected(bySettlement));
  v->PageControl1->setCurrentIndex(Rbb::kCentres);
  EXPECT_EQ(sum(*v, "HJJE00"), Money());
}

// In contrast to the tabs of the other report, the pages here are checked as read straight after
// the run, before any of them is opened.
TEST_P(InsuredSettlementReportTest, TheClassedReportFillsEveryTabAtOnce) {
  auto w = std::make_unique<TFrmZYSF_YBBRJS_RBBNEW>(db());
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  EXPECT_EQ(w->currentPage(), TFrmZYSF_YBBRJS_RBBNEW::kCentres);
  w->edFromDate->setDate(kFrom);
  w->edToDate->setDate(kTo);
  w->edFromTime->setTime(QTime(0, 0, 0));
  w->edToTime->setTime(QTime(23, 59, 59));
  w->BtnQueryClick();
  for (int t = 0; t < TFrmZYSF_YBBRJS_RBBNEW::kTabCount; ++t) EXPECT_TRUE(w->pageRead(t)) << t;
  // Fee category 3 only: the employees' class and the others.
  const auto insured = [](const Settled& s) { return bySettlement(s) && s.fee == 3; };
  EXPECT_EQ(sum(*w, "XMHJ00"), expected(insured));
  EXPECT_EQ(column(*w, "BEIZHU"), (QStringList{QStringLiteral("职工医保"), QStringLiteral("其他"), QStringLiteral("其他")}));
  w->PageControl1->setCurrentIndex(TFrmZYSF_YBBRJS_RBBNEW::kCashiers);
  EXPECT_EQ(sum(*w, "HJJE00"), expected(insured));
  w->PageControl1->setCurrentIndex(TFrmZYSF_YBBRJS_RBBNEW::kDetail);
  EXPECT_EQ(w->Result->rowCount(), 4);
  // "职 工" alone; the cashier tab is not narrowed by the class.
  Control<QComboBox>(*w, "edTJLB")->setCurrentIndex(1);
  w->BtnQueryClick();
  w->PageControl1->setCurrentIndex(TFrmZYSF_YBBRJS_RBBNEW::kCentres);
  // Stay 481 is the only T1 settlement in the period that was not cancelled, hence 1050.00.
  EXPECT_EQ(sum(*w, "XMHJ00"), Money::fromCents(105000));
  w->PageControl1->setCurrentIndex(TFrmZYSF_YBBRJS_RBBNEW::kCashiers);
  EXPECT_EQ(sum(*w, "HJJE00"), expected(insured));
  // Out of area by the insurer's discharge.
  Control<QComboBox>(*w, "edTJLB")->setCurrentIndex(0);
  Control<QCheckBox>(*w, "chkSFSJRQ")->setChecked(true);
  w->BtnQueryClick();
  w->PageControl1->setCurrentIndex(TFrmZYSF_YBBRJS_RBBNEW::kOutOfArea);
  EXPECT_EQ(sum(*w, "XMHJ00"), Money::fromCents(20000));
  // Only the first day closes the lists.
  w->edToDate->setDate(kTo.addDays(1));
  EXPECT_GT(w->Result->rowCount(), 0);
  w->edFromDate->setDate(kFrom.addDays(-1));
  EXPECT_EQ(w->Result->rowCount(), 0);
}

TEST_P(InsuredSettlementReportTest, TheClassedReportKeepsTheOperatorsColumns) {
  // A copy of the whole session, put back at the end, because the operator and department set
  // below are shared state that other tests would otherwise see.
  const SessionState saved = Session();
  Session().OperatorId = 1001;
  Session().DeptId = 101;
  const auto opened = [&] {
    auto w = std::make_unique<TFrmZYSF_YBBRJS_RBBNEW>(db());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edFromDate->setDate(kFrom);
    w->edToDate->setDate(kTo);
    w->BtnQueryClick();
    return w;
  };
  {
    // The inner scope destroys the first window before the second one opens, so the hidden column
    // can only come from the saved layout.
    auto w = opened();
    const int persons = w->Result->columnOfField(QStringLiteral("RS0000"));
    ASSERT_GE(persons, 0);
    // Shows that the column starts out visible, so that finding it hidden later is the work of the
    // saved layout.
    EXPECT_FALSE(w->DBGridEh1->isColumnHidden(persons));
    w->DBGridEh1->setColumnHidden(persons, true);
    SaveGridLayout(w->DBGridEh1, QStringLiteral("Wardfold"), w->objectName(), QStringLiteral("0"));
  }
  auto w = opened();
  EXPECT_TRUE(w->DBGridEh1->isColumnHidden(w->Result->columnOfField(QStringLiteral("RS0000"))));
  // The member is DBGridEh1, but on this tab the grid goes by the object name DBGridEh3.
  EXPECT_EQ(w->DBGridEh1->objectName(), QStringLiteral("DBGridEh3"));
  // Another tab keeps its own columns, and no layout is taken for stale.
  w->PageControl1->setCurrentIndex(TFrmZYSF_YBBRJS_RBBNEW::kOutOfArea);
  EXPECT_FALSE(w->DBGridEh1->isColumnHidden(w->Result->columnOfField(QStringLiteral("RS0000"))));
  EXPECT_FALSE(messages.sawText(QStringLiteral("该页面设置已失效")));
  Session() = saved;
}

// The TEST_P bodies above run only through an instantiation, which supplies their database
// parameter.
HIS_INSTANTIATE_DB_TEST(InsuredSettlementReportTest);

}  // namespace
}  // namespace his::statistics
