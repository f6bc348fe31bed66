// The statistics frame on a test window whose procedure leaves two rows of
// its own under a batch: the period defaults, the condition changes, the
// list and special prints, the buttons, the item captions and the batches.
#include <QApplication>
#include <QSet>
#include <QDateEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "printing/print_grid_form.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using report_framework::RunKind;

// Two rows (key 1 and 2) of the period's days in the test procedure's batch;
// a reversed period is refused with a message.
void testProcedure(ProcCall& c) {
  Database& db = c.db();
  // The two are compared as text, which orders them by time only while both have the same
  // year-first form. The refusal comes before the sequence is drawn and before any insert, so a
  // refused run leaves no batch.
  if (c.text(QStringLiteral("AS_KSRQ00")) > c.text(QStringLiteral("AS_JSRQ00")))
    return c.fail(QStringLiteral("起始日期晚于终止日期"), QStringLiteral("测试"));
  const qint64 batch = db.nextVal(QStringLiteral("SQ_BM_YYSFTJ_ID0000"));
  // Key 1 gets 10.50 and key 2 gets 21.00, so the sums expected below are 31.50. SFXM99 is 1 in
  // both rows, although the tests expect that column to stay hidden.
  for (int key : {1, 2})
    db.exec("insert into BM_YYSFTJ (ID0000, BMBH00, SFXM01, SFXM99, XMHJ00) values (:b, :k, :a, 1, :a2)",
            {{":b", batch}, {":k", key}, {":a", key * 10.5}, {":a2", key * 10.5}});
  // Hands the batch number back to the caller; with it the window's select finds these two rows
  // and no others.
  c.set(QStringLiteral("ad_ID0000"), batch);
  c.set(QStringLiteral("as_YHMSG0"), QString());
  c.set(QStringLiteral("as_SYSMSG"), QString());
}

// A complete specification around the test procedure. The four arguments are what the tests vary;
// columns, pages and the close variant are set by the tests that need them.
StatisticsSpec testSpec(PeriodDefault period, ConditionChange change, ListPrint list, SpecialPrint special) {
  StatisticsSpec s = StatisticsOf(QStringLiteral("测试统计"));
  s.report.run = RunKind::R1;
  s.report.procedure = QStringLiteral("SP_TEST_STATISTICS");
  // The batch condition keeps windows apart that share this table, and the order makes key 1 the
  // first row.
  s.report.select = QStringLiteral("select * from BM_YYSFTJ where ID0000 = :lvID0000 order by BMBH00");
  s.report.captions.items = report_framework::ItemCaptions::InvoiceItems;
  report_framework::TypeItemColumnsAsMoney(s.report.captions, 99);
  s.report.captions.named = {{QStringLiteral("BMBH00"), QStringLiteral("编号"), 6}};
  s.report.captions.shownKeys = {QStringLiteral("BMBH00")};
  s.period = period;
  s.change = change;
  s.list = list;
  s.special = special;
  return s;
}

class StatisticsFrameTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    if (IsSkipped()) return;
    // The name must match the procedure in testSpec(), through which the window reaches it.
    procs::registerProcedure({QStringLiteral("SP_TEST_STATISTICS"), testProcedure, false});
    // Set again for every test, because the tests change these parameters and they outlive a
    // single window.
    Params().StatStartTime = QStringLiteral("08:00:00");
    Params().StatEndTime = QStringLiteral("18:00:00");
  }
  // Takes the specification by value and moves it on, so a caller that still needs it must pass a
  // copy. The caller owns the window, hence no deletion on close.
  std::unique_ptr<TfrmStatisticsWindow> window(StatisticsSpec s, Database* on = nullptr) {
    std::unique_ptr<TfrmStatisticsWindow> w(new TfrmStatisticsWindow(on ? *on : db(), std::move(s)));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    return w;
  }
  int batchRows(qint64 batch) {
    const int n = db().scalar("select count(*) from BM_YYSFTJ where ID0000 = :b", {{":b", batch}}).toInt();
    // Ends the transaction the count was read in, so the next count sees what other connections
    // have committed since. It also drops anything uncommitted on db(), so commit before calling
    // this.
    db().rollback();
    return n;
  }
};

TEST_P(StatisticsFrameTest, ThePeriodDefaultsSetTheDaysAndTimes) {
  const QDate today = QDate::currentDate();
  // Both cut-offs are read before the loop because a later case deletes the rows they come from.
  // The dereference requires that a cut-off is found for each day.
  const QTime afterYesterday = *report_framework::FollowCutOff(db(), today.addDays(-1), true, Session().DeptHospitalId);
  const QTime cutToday = *report_framework::FollowCutOff(db(), today, false, Session().DeptHospitalId);
  db().rollback();
  struct Case {
    const char* name;
    PeriodDefault period;
    QString statStart;
    bool cutOffRows;
    QDate from;
    // Either both are set or neither; the checks below look only at fromTime before they read
    // toTime.
    std::optional<QTime> fromTime, toTime;  // nullopt: no time pickers
  };
  // The order counts: the deletion in "D3 without" lasts for the rest of the test, so the case
  // with cut-offs must come first. D4 may follow, as it expects the whole day in any case. The
  // stored start 25:99 isn't a time and gives 00:00:01.
  const Case cases[] = {
      {"D0", PeriodDefault::D0, "08:00:00", true, today, std::nullopt, std::nullopt},
      {"D1", PeriodDefault::D1, "08:00:00", true, today, std::nullopt, std::nullopt},
      {"D2", PeriodDefault::D2, "08:00:00", true, today, QTime(8, 0, 0), QTime(18, 0, 0)},
      {"D2 with a stored time that is no time", PeriodDefault::D2, "25:99", true, today, QTime(0, 0, 1),
       QTime(18, 0, 0)},
      {"D3 with cut-offs", PeriodDefault::D3, "08:00:00", true, today.addDays(-1), afterYesterday, cutToday},
      {"D3 without", PeriodDefault::D3, "08:00:00", false, today, QTime(0, 0, 0), QTime(23, 59, 59)},
      {"D4", PeriodDefault::D4, "08:00:00", true, today, QTime(0, 0, 0), QTime(23, 59, 59)},
  };
  for (const Case& c : cases) {
    // Set before the window is made, since the checks read the defaults of a window nobody has
    // touched.
    Params().StatStartTime = c.statStart;
    if (!c.cutOffRows) {
      db().exec("delete from XT_MRJKSJ");
      db().commit();
    }
    auto w = window(testSpec(c.period, ConditionChange::K1, ListPrint::L1, SpecialPrint::S1));
    EXPECT_EQ(w->edFromDate->date(), c.from) << c.name;
    EXPECT_EQ(w->edToDate->date(), today) << c.name;
    // An ASSERT, because the next lines go through the pointer; D0 and D1 have no time pickers and
    // leave it null.
    ASSERT_EQ(w->edFromTime != nullptr, c.fromTime.has_value()) << c.name;
    if (c.fromTime) {
      EXPECT_EQ(w->edFromTime->time(), *c.fromTime) << c.name;
      EXPECT_EQ(w->edToTime->time(), *c.toTime) << c.name;
    }
    EXPECT_FALSE(w->BtnPrint->isEnabled() || w->BtnTSDY->isEnabled() || w->btnShow->isEnabled()) << c.name;
  }
}

TEST_P(StatisticsFrameTest, ButtonsFollowTheShownRowsAndConditionChangesStopOrCloseTheResult) {
  const QDate today = QDate::currentDate();
  struct Case {
    const char* name;
    ConditionChange change;
    bool rowsKept;
  };
  // The two differ only in what a changed condition does to the rows: K1 keeps them on show and K2
  // clears them. Printing stops under both.
  for (const Case& c : {Case{"K1", ConditionChange::K1, true}, Case{"K2", ConditionChange::K2, false}}) {
    auto w = window(testSpec(PeriodDefault::D1, c.change, ListPrint::L1, SpecialPrint::S1));
    w->BtnQueryClick();
    ASSERT_EQ(w->Result->rowCount(), 2) << c.name;
    EXPECT_TRUE(w->BtnPrint->isEnabled() && w->BtnTSDY->isEnabled() && w->btnShow->isEnabled()) << c.name;
    // The rows are still loaded but none passes the filter, so the buttons must go by what is
    // shown.
    w->Result->setRowFilter([](int) { return false; });
    EXPECT_FALSE(w->BtnPrint->isEnabled()) << c.name << ": filtered to none";
    w->Result->setRowFilter({});
    EXPECT_TRUE(w->BtnPrint->isEnabled()) << c.name;
    w->edToDate->setDate(today.addDays(1));
    EXPECT_FALSE(w->BtnPrint->isEnabled() || w->BtnTSDY->isEnabled()) << c.name;
    EXPECT_EQ(w->Result->rowCount() == 2, c.rowsKept) << c.name;
    w->BtnQueryClick();
    EXPECT_TRUE(w->BtnPrint->isEnabled()) << c.name;
    w->CloseResult();
    EXPECT_FALSE(w->BtnPrint->isEnabled()) << c.name << ": a closed result";
  }
  // K3: under D3 a changed day brings its cut-off along.
  auto w = window(testSpec(PeriodDefault::D3, ConditionChange::K3, ListPrint::L1, SpecialPrint::S1));
  const QDate earlier = today.addDays(-3);
  w->edFromDate->setDate(earlier);
  // Read through the same function the window is expected to follow, for the start side of the
  // changed day.
  EXPECT_EQ(w->edFromTime->time(), *report_framework::FollowCutOff(db(), earlier, true, Session().DeptHospitalId));
  db().rollback();
}

TEST_P(StatisticsFrameTest, TheItemCaptionsHideColumnsOfNoItemAndAFailureKeepsTheRows) {
  auto w = window(testSpec(PeriodDefault::D1, ConditionChange::K1, ListPrint::L1, SpecialPrint::S1));
  w->BtnQueryClick();
  const int item = w->Result->columnOfField(QStringLiteral("SFXM01"));
  // The column is read by this index next, so a missing field has to end the test here.
  ASSERT_GE(item, 0);
  EXPECT_EQ(w->Result->column(item).caption, QStringLiteral("床位费"));
  EXPECT_TRUE(w->Result->column(item).visible);
  // Both rows hold 1 in this column, so it is hidden for want of a matching invoice item and not
  // for want of an amount.
  EXPECT_FALSE(w->Result->column(w->Result->columnOfField(QStringLiteral("SFXM99"))).visible) << "no item 99";
  EXPECT_FALSE(w->Result->column(w->Result->columnOfField(QStringLiteral("ID0000"))).visible);
  EXPECT_EQ(w->Result->column(w->Result->columnOfField(QStringLiteral("XMHJ00"))).caption, QStringLiteral("合计"));
  const qint64 first = w->batch();
  messages.clear();
  // The period now starts tomorrow and ends today, which testProcedure refuses.
  w->edFromDate->setDate(QDate::currentDate().addDays(1));
  w->BtnQueryClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("起始日期晚于终止日期")));
  EXPECT_EQ(w->batch(), first) << "nothing new was left";
  // The failed run must not have deleted the earlier batch, whose rows are still on show.
  EXPECT_EQ(batchRows(first), 2);
}

TEST_P(StatisticsFrameTest, TheListPrintsInTheOperatorsOrientationAndTheSpecialPrintNamesTheHospital) {
  // Two different names, so that the titles below tell S1 with the short one from S2 with the full
  // one.
  Session().HospitalShortName = QStringLiteral("市一院");
  Session().HospitalName = QStringLiteral("演示市第一人民医院");
  struct Case {
    ListPrint list;
    const char* orientation;
    bool landscape;
  };
  // L1 follows the operator's setting and takes an empty one as landscape. L4 stays upright even
  // when the setting asks for landscape.
  const Case cases[] = {{ListPrint::L1, "0", false}, {ListPrint::L1, "1", true}, {ListPrint::L1, "", true},
                        {ListPrint::L2, "1", true},  {ListPrint::L4, "1", false}};
  for (const Case& c : cases) {
    Params().PageOrientation = QString::fromLatin1(c.orientation);
    StatisticsSpec s = testSpec(PeriodDefault::D1, ConditionChange::K1, c.list, SpecialPrint::S1);
    s.columns = {{"BMBH00", "编号", 40}, {"SFXM01", "床位费", 60, GridFooter::Sum}, {"XMHJ00", "合计", 60, GridFooter::Sum}};
    auto w = window(std::move(s));
    w->BtnQueryClick();
    w->BtnPrint->click();
    printing::TFormRpPreview* preview = nullptr;
    const QStringList printed = printedList(&preview);
    ASSERT_NE(preview, nullptr);
    // Copied before the preview is closed, so the checks don't depend on its pages any more.
    const QSizeF paper = preview->Pages().pages.front().size;
    preview->close();
    EXPECT_EQ(paper.width() > paper.height(), c.landscape) << int(c.list) << c.orientation;
    EXPECT_TRUE(printed.contains(QStringLiteral("测试统计")));
    // All three lists are given Sum footers, but only L2 prints them: 10.50 + 21.00 = 31.50.
    EXPECT_EQ(printed.contains(QStringLiteral("31.50")), c.list == ListPrint::L2) << "the sums row of L2";
  }
  for (const auto& [special, hospital] : {std::pair{SpecialPrint::S1, QStringLiteral("市一院")},
                                         std::pair{SpecialPrint::S2, QStringLiteral("演示市第一人民医院")}}) {
    auto w = window(testSpec(PeriodDefault::D1, ConditionChange::K1, ListPrint::L1, special));
    w->BtnQueryClick();
    {
      his::testing::DialogAnswerer answerer;
      answerer.answer({});
      w->BtnTSDY->click();
    }
    EXPECT_EQ(printing::PrintGridData().title, hospital + QStringLiteral("测试统计"));
    EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("审核人:_________    制表人: ")));
    EXPECT_TRUE(printing::PrintGridData().subtitle.startsWith(QStringLiteral("统计时间:")));
  }
}

TEST_P(StatisticsFrameTest, EveryWindowSeesOnlyItsBatchAndLeavesNoneWhenClosed) {
  // Declared before the windows, so it is destroyed after the one that works on it.
  std::unique_ptr<Database> second = openSecondConnection(QStringLiteral("second_desk"));
  std::vector<std::unique_ptr<TfrmStatisticsWindow>> windows;
  for (CloseVariant close : {CloseVariant::C1, CloseVariant::C2, CloseVariant::C3}) {
    StatisticsSpec s = testSpec(PeriodDefault::D1, ConditionChange::K1, ListPrint::L1, SpecialPrint::S1);
    s.close = close;
    windows.push_back(window(std::move(s), close == CloseVariant::C2 ? second.get() : nullptr));
  }
  // All three run before anything is checked, so their batches lie in the table side by side.
  for (auto& w : windows) w->BtnQueryClick();
  QList<qint64> batches;
  for (auto& w : windows) {
    EXPECT_EQ(w->Result->rowCount(), 2);
    batches << w->batch();
    EXPECT_EQ(batchRows(w->batch()), 2);
  }
  // A set drops duplicates, so a size of 3 means that no two windows share a batch.
  EXPECT_EQ(QSet<qint64>(batches.begin(), batches.end()).size(), 3);
  // A second run replaces the window's batch.
  windows[0]->BtnQueryClick();
  EXPECT_EQ(batchRows(batches[0]), 0);
  // The first batch is gone already; the list takes the new one so that the check after closing
  // covers it.
  batches[0] = windows[0]->batch();
  for (auto& w : windows) w->close();
  for (qint64 b : batches) EXPECT_EQ(batchRows(b), 0);
}

TEST_P(StatisticsFrameTest, ResultPagesEachShowTheirRowsFromOneRun) {
  StatisticsSpec s = testSpec(PeriodDefault::D1, ConditionChange::K1, ListPrint::L1, SpecialPrint::S1);
  // Both pages read the same batch from one run of the procedure; the second narrows it to key 2
  // and lists SFXM01 in place of XMHJ00.
  s.pages = {{QStringLiteral("全部"), QStringLiteral("select * from BM_YYSFTJ where ID0000 = :lvID0000 order by BMBH00"), {},
              {{"BMBH00", "编号", 40}, {"XMHJ00", "合计", 60, GridFooter::Sum}}, {}},
             {QStringLiteral("第二行"),
              QStringLiteral("select * from BM_YYSFTJ where ID0000 = :lvID0000 and BMBH00 = 2"), {},
              {{"BMBH00", "编号", 40}, {"SFXM01", "床位费", 60, GridFooter::Sum}}, {}}};
  auto w = window(std::move(s));
  ASSERT_NE(w->PageControl1, nullptr);
  EXPECT_EQ(w->PageControl1->count(), 2);
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->rowCount(), 2);
  EXPECT_EQ(footer(*w, "XMHJ00"), QStringLiteral("31.50"));
  w->PageControl1->setCurrentIndex(1);
  ASSERT_EQ(w->Result->rowCount(), 1);
  // Only key 2 is on this page, so the sum is its 21.00 and not the 31.50 of both rows.
  EXPECT_EQ(footer(*w, "SFXM01"), QStringLiteral("21.00"));
  EXPECT_FALSE(w->Result->column(w->Result->columnOfField(QStringLiteral("XMHJ00"))).visible) << "the page's own columns";
  EXPECT_TRUE(w->BtnPrint->isEnabled());
  // Result is now the second page's, so this filter must leave the first page's rows and its
  // buttons alone.
  w->Result->setRowFilter([](int) { return false; });
  EXPECT_FALSE(w->BtnPrint->isEnabled()) << "the buttons follow the page shown";
  w->PageControl1->setCurrentIndex(0);
  EXPECT_EQ(w->Result->rowCount(), 2);
  EXPECT_TRUE(w->BtnPrint->isEnabled());
  // A run on the second page reads every page again and stays on it.
  w->PageControl1->setCurrentIndex(1);
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->rowCount(), 1);
  // Page 0 isn't on show here, so its rows are asked for by page number.
  EXPECT_EQ(w->pageRows(0).rowCount(), 2);
}

// TEST_P only defines the tests; they run once the suite is instantiated with its parameters.
HIS_INSTANTIATE_DB_TEST(StatisticsFrameTest);

}  // namespace
}  // namespace his::statistics
