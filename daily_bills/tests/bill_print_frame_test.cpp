/*
 * Checks how parameter values become print settings and in which order a bill print runs its
 * steps. The settings tests call plain functions with tables of values, including empty and
 * malformed ones. For the print run, Recorder supplies actions that only write down their names,
 * so the tests can compare the whole sequence without a printer. That sequence covers the
 * restriction check, the change of printer, the output, the evaluation log and the return to the
 * saved printer, also when a step throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "daily_bills/bill_data_service.h"
#include "daily_bills/bill_print_frame.h"

using namespace his::daily_bills;

namespace {

TEST(BillPrintSettings, PageOrientationOutputAndListOrder) {
  struct PageCase { const char* value; BillPageSetup page; };
  const PageCase pages[] = {
      {"", {210, 270, 10, 10, 10, 10}},
      {"241,280,5,6,7,8", {241, 280, 5, 6, 7, 8}},
      {" 241 , 93.5 ,0,0,3,3", {241, 93.5, 0, 0, 3, 3}},
      {"241,280,5,6,7", {210, 270, 10, 10, 10, 10}},  // incomplete
      {"241,280,5,6,7,x", {210, 270, 10, 10, 10, 10}},
  };
  // This reader takes all six numbers or none: five numbers, or a sixth that is not a number,
  // bring back the full default page. Blanks around a number and decimals such as 93.5 are
  // accepted.
  for (const PageCase& c : pages) {
    const BillPageSetup p = ParseBillPageSetup(c.value);
    EXPECT_EQ((std::vector<double>{p.width, p.length, p.left, p.right, p.top, p.bottom}),
              (std::vector<double>{c.page.width, c.page.length, c.page.left, c.page.right, c.page.top, c.page.bottom}))
        << c.value;
  }
  // Switches are compared exactly.
  EXPECT_TRUE(BillPagePortrait("0"));
  for (const char* v : {"1", "", " 0"}) EXPECT_FALSE(BillPagePortrait(v)) << v;
  EXPECT_TRUE(BillPrintsDirectly("Y"));
  for (const char* v : {"y", "N", "", "Y "}) EXPECT_FALSE(BillPrintsDirectly(v)) << v;
  EXPECT_TRUE(MotherInfantApart("Y"));
  for (const char* v : {"y", "N", ""}) EXPECT_FALSE(MotherInfantApart(v)) << v;

  struct OrderCase { const char* value; bool present; const char* order; };
  const OrderCase orders[] = {
      {"1", true, "RZKSBH, QDH000, RYCWH0"}, {"2", true, "RYBQBH, QDH000, RYCWH0"},
      {"3", true, "RYCWH0, QDH000, RYBQBH"}, {"4", true, "PXXH00, QDH000, RYCWH0"},
      {"9", true, "RYBQBH, QDH000, ZYH000"}, {"", true, "RYBQBH, QDH000, ZYH000"},
      {"", false, "RYBQBH, QDH000, RYCWH0"},  // no parameter row: as "2"
  };
  // An empty value and a missing parameter row are not the same. The empty one sorts last by
  // ZYH000, like the unknown value 9, while the missing one sorts by RYCWH0.
  for (const OrderCase& c : orders) EXPECT_EQ(BillOrderBy(c.value, c.present), c.order) << c.value << c.present;

  EXPECT_EQ(BillListView(BillListKind::Ordinary), "VW_ZY_RQD000");
  EXPECT_EQ(BillListView(BillListKind::MotherInfantApart), "VW_ZY_RQD000_MY");
  EXPECT_EQ(BillListView(BillListKind::PerChargeTime), "VW_ZY_RQD000_BVNRK");
  EXPECT_EQ(BillListView(BillListKind::Unsettled), "VW_ZY_RQDWJZ");
}

TEST(BillPrintSettings, RatioSourceIsTheChosenCentreOnlyWhenTicked) {
  struct Case { bool shown; bool ticked; const char* centre; const char* feeCategory; };
  const Case cases[] = {
      {true, true, "C2", "3"},
      {true, false, "C1", "1"},
      {false, true, "C1", "1"},  // a hidden chooser's tick counts for nothing
      {false, false, "C1", "1"},
  };
  for (const Case& c : cases) {
    // The centre is passed with blanks around it and must come back trimmed. The category 3 is not
    // among the arguments; the function itself sets it for a chosen centre.
    const RatioSource r = ChooseRatioSource(c.shown, c.ticked, " C2 ", "C1", "1");
    EXPECT_EQ(r.centre, c.centre) << c.shown << c.ticked;
    EXPECT_EQ(r.feeCategory, c.feeCategory) << c.shown << c.ticked;
  }
}

// The steps in the order they ran, recorded by the run's actions.
struct Recorder {
  QStringList steps;
  QString failingPrinter;
  BillPrintRun run(const QString& restriction, bool useBillPrinter) {
    BillPrintRun r;
    // The restriction is captured by value because the parameter is gone once run returns. The
    // recorder is captured by pointer and must outlive the run.
    r.restriction = [this, restriction] {
      steps << "restriction";
      return restriction;
    };
    r.showMessage = [this](const QString& m) { steps << "message " + m; };
    r.useBillPrinter = useBillPrinter;
    r.billPrinter = "BillPrinter";
    r.savedDefaultPrinter = "Office";
    r.setPrinter = [this](const QString& p) {
      steps << "printer " + p;
      // The step is noted before the throw, so a failed attempt still appears in the list.
      if (p == failingPrinter) throw std::runtime_error("no such printer");
    };
    r.output = [this](bool direct) { steps << (direct ? "print" : "preview"); };
    r.logEvaluation = [this] { steps << "evaluation"; };
    return r;
  }
};

TEST(BillPrintFrame, StepsRunInOrderAndARestrictionStopsThePrint) {
  struct Case { const char* restriction; bool useBillPrinter; const char* failing; bool direct; bool printed;
                QStringList steps; };
  // A restriction of blanks only counts as none. When the bill printer cannot be set, the saved
  // one is chosen and the print goes on, so Office appears twice: once as the fallback and once at
  // the end. A real restriction leaves just its message, with no printer touched.
  const Case cases[] = {
      {"", false, "", false, true, {"restriction", "preview", "evaluation"}},
      {"  ", false, "", true, true, {"restriction", "print", "evaluation"}},
      {"", true, "", true, true,
       {"restriction", "printer BillPrinter", "print", "evaluation", "printer Office"}},
      {"", true, "BillPrinter", false, true,
       {"restriction", "printer BillPrinter", "printer Office", "preview", "evaluation", "printer Office"}},
      {"该病人已登记单病种[阑尾炎],按单病种定额结算,不能打印费用日清单!", true, "", true, false,
       {"restriction", "message 该病人已登记单病种[阑尾炎],按单病种定额结算,不能打印费用日清单!"}},
  };
  for (const Case& c : cases) {
    Recorder rec;
    rec.failingPrinter = c.failing;
    BillPrintRun run = rec.run(c.restriction, c.useBillPrinter);
    run.direct = c.direct;
    EXPECT_EQ(RunBillPrint(run), c.printed) << c.restriction;
    EXPECT_EQ(rec.steps, c.steps) << rec.steps.join(" / ").toStdString();
  }
}

TEST(BillPrintFrame, TheSavedPrinterComesBackWhenThePrintFails) {
  Recorder rec;
  BillPrintRun run = rec.run("", true);
  // Replaces the recorded output with one that throws after the printer has been changed.
  run.output = [&](bool) {
    rec.steps << "output fails";
    throw std::runtime_error("layout missing");
  };
  EXPECT_THROW(RunBillPrint(run), std::runtime_error);
  // The error still reaches the caller, the evaluation is skipped, and the saved printer is set
  // back all the same.
  EXPECT_EQ(rec.steps, (QStringList{"restriction", "printer BillPrinter", "output fails", "printer Office"}));
}

}  // namespace
