// The replayed day's own clock: the stages' hours of a cashier's shift, in
// their order, and each workstation's operations spread through its stage's
// window, the workstations taking turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tools/replay_plan.h"

namespace his::replay {
namespace {

TEST(ReplayClockTest, TheStagesFollowOneAnotherAndFillTheDay) {
  for (const qint64 day : {qint64(540), qint64(600000), qint64(6000)}) {
    SCOPED_TRACE(day);
    qint64 next = 0;
    for (Stage s : kStages) {
      EXPECT_EQ(StageStartMs(s, day), next) << StageName(s).toStdString();
      EXPECT_GT(StageWindowMs(s, day), 0);
      next += StageWindowMs(s, day);
    }
    // Whole minutes of the shift: the windows add up to the day, give or take the rounding.
    EXPECT_LE(day - next, qint64(std::size(kStages)));
    EXPECT_GE(day - next, 0);
  }
  // The charges have the middle of the day, the longest stage.
  EXPECT_EQ(StageWindowMs(Stage::Charges, 540000), 180000);
  EXPECT_EQ(StageStartMs(Stage::Charges, 540000), 180000);
  EXPECT_EQ(StageStartMs(Stage::HandIns, 540000), 510000);
}

TEST(ReplayClockTest, AWorkstationsOperationsSpreadThroughTheWindowInTurn) {
  const struct {
    qint64 window;
    int n, workstation, workstations;
    std::vector<qint64> due;
  } cases[] = {
      // One workstation: each operation in the middle of its slot.
      {1000, 4, 0, 1, {125, 375, 625, 875}},
      // Four workstations: the first early in each slot, the last late.
      {1000, 2, 0, 4, {62, 562}},
      {1000, 2, 3, 4, {437, 937}},
      // A single operation (a ward's daily bills) at the workstation's place.
      {30000, 1, 1, 2, {22500}},
      // More operations than milliseconds: in order, none past the window.
      {10, 40, 0, 16, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window << "/" << c.n << "/" << c.workstation << "/" << c.workstations);
    qint64 last = -1;
    for (int k = 0; k < c.n; ++k) {
      const qint64 due = DueOffsetMs(c.window, k, c.n, c.workstation, c.workstations);
      if (!c.due.empty()) {
        EXPECT_EQ(due, c.due[size_t(k)]) << k;
      }
      EXPECT_GE(due, last);
      EXPECT_GE(due, 0);
      EXPECT_LT(due, c.window);
      last = due;
    }
  }
  // The workstations' first operations of a stage never all fall together.
  std::set<qint64> first;
  for (int w = 0; w < 16; ++w) first.insert(DueOffsetMs(60000, 0, 100, w, 16));
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(DueOffsetMs(1000, 0, 0, 0, 4), 0);
}

TEST(ReplayClockTest, TheOneWorkstationAtTheDaysPaceWaitsAsLongBetweenOperationsAsADayWorkstation) {
  const auto countOf = [](const std::vector<Op>& day, Stage stage) {
    return double(std::count_if(day.begin(), day.end(), [stage](const Op& o) { return o.stage == stage; }));
  };
  for (const int workstations : {16, 4, 1}) {
    DayOptions day;
    day.workstations = workstations;
    const qint64 dayMs = 600000;
    const DayOptions alone = AloneOptions(day);
    const qint64 aloneMs = AloneDayMs(day, dayMs);
    const std::vector<Op> dayOps = GenerateDay(day), aloneOps = GenerateDay(alone);
    // The stages of many operations, each of the day's workstations having
    // its share of them.
    for (Stage s : {Stage::Admissions, Stage::Deposits, Stage::Charges, Stage::Settlements}) {
      SCOPED_TRACE(testing::Message() << workstations << " " << StageName(s).toStdString());
      const double dayPause = double(StageWindowMs(s, dayMs)) * workstations / countOf(dayOps, s);
      const double alonePause = double(StageWindowMs(s, aloneMs)) / countOf(aloneOps, s);
      EXPECT_NEAR(alonePause / dayPause, 1.0, 0.1);
    }
  }
}

}  // namespace
}  // namespace his::replay
