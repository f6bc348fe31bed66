// The template prints of the query window over the fixture's ward: the bill
// template of family FYQD and the two-column template, the ticked bills only
// or every listed bill, the content boxes, bills without lines, lines that
// sum to nothing, a missing template, and the listing left as it was.
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "daily_bills/bill_query_form.h"
#include "daily_bills/bill_templates.h"
#include "daily_bills/tests/bill_query_fixture.h"
#include "printing/tests/printing_test_support.h"

using namespace his;
using namespace his::daily_bills;

namespace {

class BillTemplatesTest : public bill_tests::BillPrintFixture {
 protected:
  void SetUp() override {
    BillPrintFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Params().ParamRQDBRPXFS = "9";
    Params().ParamRQDZZ0_SETUP0 = "FYQD";
    // Z97502 is charged 2 dressings and refunded them the same day.
    exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, ZYFPID, GJBM00) values (970003, 'X03', '换药', 9701, 'G03')");
    line(60, kS2, "Z97502", 970003, "20261202", "10:00:00", "30", "张护士");
    line(61, kS2, "Z97502", 970003, "20261202", "11:00:00", "-30", "张护士");
    exec("update ZY_FYMX00 set XMSL00 = 2 where MXID00 = 9770060");
    exec("update ZY_FYMX00 set XMSL00 = -2 where MXID00 = 9770061");
    db().commit();
  }
  // The window listing the ward's bills of the second day.
  std::unique_ptr<TfrmZYSF_ZYRiQingDanCir> window() { return QueryWindow(QDate(2026, 12, 2), QDate(2026, 12, 2)); }
  static QString texts(const FilledBill& b) {
    QStringList t;
    for (const auto& page : b.form->Prepare(b.page).pages) t += page.texts();
    return t.join('|');
  }
};

TEST_P(BillTemplatesTest, TheBillTemplatePrintsTheTickedBillsAndItsChecks) {
  auto w = window();
  ASSERT_EQ(w->Listing().rows.size(), 4u);  // Z97501, Z97502, Z97503, Z97504
  EXPECT_FALSE(w->DBGridEh2->isColumnHidden(0)) << "the FLAG00 column";
  EXPECT_TRUE(w->pnlPrintContent->isVisibleTo(w.get()));
  struct Case {
    const char* what;
    std::function<void(TfrmZYSF_ZYRiQingDanCir&)> set;
    bool everyBill;
    QString message;
    QStringList shown, absent;
  } cases[] = {
      {"none ticked", [](TfrmZYSF_ZYRiQingDanCir&) {}, false, kNoBillTicked, {}, {}},
      {"the second ticked", [](TfrmZYSF_ZYRiQingDanCir& v) { v.SetRowTicked(1, "FLAG00", true); }, false, {},
       {"张二", "CT检查", "示范市人民医院住院费用日清单", "操作员:李收费", "120.00"}, {"张一", "王三", "换药"}},
      {"every listed bill", [](TfrmZYSF_ZYRiQingDanCir&) {}, true, {}, {"张一", "张二", "王三", "O'Brien"}, {"换药"}},
      {"no content box", [](TfrmZYSF_ZYRiQingDanCir& v) {
         v.SetRowTicked(0, "FLAG00", true);
         v.CheckBox1->setChecked(false);
         v.CheckBox2->setChecked(false);
       }, false, kNoContentChosen, {}, {}},
      {"meals alone", [](TfrmZYSF_ZYRiQingDanCir& v) {
         v.SetRowTicked(0, "FLAG00", true);
         v.CheckBox1->setChecked(false);
       }, false, {}, {"伙食"}, {"CT检查"}},
      {"meals alone of a bill without them", [](TfrmZYSF_ZYRiQingDanCir& v) {
         v.SetRowTicked(1, "FLAG00", true);
         v.CheckBox1->setChecked(false);
       }, false, kNoPrintContent, {}, {}},
  };
  for (const Case& c : cases) {
    auto v = window();
    c.set(*v);
    const FilledBill b = v->TemplateBill(c.everyBill);
    EXPECT_EQ(b.message, c.message) << c.what;
    if (!c.message.isEmpty()) {
      EXPECT_FALSE(b.form) << c.what;
      continue;
    }
    ASSERT_TRUE(b.form) << c.what;
    EXPECT_TRUE(b.previewOnly) << c.what;
    // A bill's lines two to a row, across then down: 张一's first two.
    const auto places = printing::testing::PlacesOf(b.form->Prepare(b.page), "MemoXMMC00");
    ASSERT_FALSE(places.empty()) << c.what;
    if (c.everyBill) {
      ASSERT_GE(places.size(), 2u);
      EXPECT_EQ(places[1] - places[0], QPointF(113, 0));
    }
    const QString t = texts(b);
    for (const QString& s : c.shown) EXPECT_TRUE(t.contains(s)) << c.what << " lacks " << s.toStdString();
    for (const QString& s : c.absent) EXPECT_FALSE(t.contains(s)) << c.what << " shows " << s.toStdString();
  }
}

TEST_P(BillTemplatesTest, AMissingTemplateStopsAndLeavesTheListingAsItWas) {
  auto w = window();
  w->SetRowTicked(1, "FLAG00", true);
  int events = 0;
  w->logEvaluation = [&](qint64) { ++events; };
  QFile::remove(programDir() + "/layouts/ZYFYRQD.layout");
  messages.clear();
  w->btnPrintZYRQDClick();
  EXPECT_EQ(messages.texts(), QStringList({kBillTemplateMissing}));
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(printing::testing::OpenPreviews().empty());
  ASSERT_EQ(w->Listing().rows.size(), 4u);
  EXPECT_TRUE(w->RowTicked(1, "FLAG00"));
  EXPECT_FALSE(w->RowTicked(0, "FLAG00"));
  EXPECT_TRUE(w->btnPrintZYRQD->isEnabled());
  // The two-column template is missing as well: its own message.
  Params().ParamRQDZZ0_SETUP0 = "Y";
  UseParam("ZY_FYQDSFFR3GS", "Y");
  auto v = window();
  v->SetRowTicked(0, "FLAG00", true);
  QFile::remove(programDir() + "/layouts/住院病人费用清单(双列).layout");
  messages.clear();
  v->btnAllClick();
  EXPECT_EQ(messages.texts(), QStringList({kTwoColumnTemplateMissing}));
}

TEST_P(BillTemplatesTest, TheTwoColumnTemplatePairsTheLinesOfEachBill) {
  Params().ParamRQDZZ0_SETUP0 = "Y";
  UseParam("ZY_FYQDSFFR3GS", "Y");
  auto w = window();
  EXPECT_FALSE(w->pnlPrintContent->isVisibleTo(w.get()));
  // The two-column print by its own name: mode "0" the ticked bills only.
  EXPECT_EQ(w->PrintTwoColumn("0").message, kNoBillTicked);
  w->SetRowTicked(0, "FLAG00", true);
  const FilledBill one = w->PrintTwoColumn("0");
  ASSERT_TRUE(one.form);
  const QString t = texts(one);
  EXPECT_TRUE(t.contains("CT检查|") && t.contains("伙食")) << t.toStdString();
  EXPECT_TRUE(t.contains("135.00"));
  EXPECT_FALSE(t.contains("张二"));
  // Side by side, across then down: the second line in the right half.
  const auto places = printing::testing::PlacesOf(one.form->Prepare(one.page), "MemoXMMC00");
  ASSERT_GE(places.size(), 2u);
  EXPECT_EQ(places[1] - places[0], QPointF(113, 0));
  // From print-all every listed bill prints, and the evaluation event is recorded.
  int events = 0;
  w->logEvaluation = [&](qint64) { ++events; };
  w->btnAllClick();
  EXPECT_EQ(printing::testing::OpenPreviews().size(), 1u);
  EXPECT_EQ(events, 1);
  const QString all = texts(w->PrintTwoColumn("1"));
  for (const char* name : {"张一", "张二", "王三", "O'Brien"}) EXPECT_TRUE(all.contains(name)) << name;
}

// The template prints walk bills of many stays: a stay whose bills may not be
// printed is left out of both buttons' prints and its refusal said, the rest
// print; with nothing left nothing opens and no event is recorded.
TEST_P(BillTemplatesTest, ARestrictedStayIsLeftOutOfTheTemplatePrints) {
  // 张二 is registered for a single-disease quota.
  db().exec("update ZY_BRXXB0 set DBZBM0 = 'D01', DBZMC0 = '阑尾炎' where ZYID00 = 97502");
  db().commit();
  const QString refusal = QStringLiteral("该病人已登记单病种[阑尾炎],按单病种定额结算,不能打印费用日清单!");
  struct Case {
    const char* what;
    const char* family;
    bool everyBill;
    QList<int> ticked;
    QStringList shown, absent;
  } cases[] = {
      {"FYQD print-all", "FYQD", true, {}, {"张一", "王三", "O'Brien"}, {"张二"}},
      {"two-column print-all", "Y", true, {}, {"张一", "王三", "O'Brien"}, {"张二"}},
      {"FYQD ticked bills", "FYQD", false, {0, 1}, {"张一"}, {"张二"}},
      {"only the restricted stay ticked", "FYQD", false, {1}, {}, {}},
  };
  for (const Case& c : cases) {
    Params().ParamRQDZZ0_SETUP0 = c.family;
    UseParam("ZY_FYQDSFFR3GS", QString(c.family) == "Y" ? "Y" : "N");
    auto w = window();
    for (int r : c.ticked) w->SetRowTicked(r, "FLAG00", true);
    int events = 0;
    w->logEvaluation = [&](qint64) { ++events; };
    messages.clear();
    printing::testing::CloseAllPreviews();
    if (c.everyBill) w->btnAllClick();
    else w->btnPrintZYRQDClick();
    EXPECT_EQ(messages.texts(), QStringList({refusal})) << c.what;
    const auto previews = printing::testing::OpenPreviews();
    EXPECT_EQ(previews.size(), c.shown.isEmpty() ? 0u : 1u) << c.what;
    EXPECT_EQ(events, c.shown.isEmpty() ? 0 : 1) << c.what;
    if (previews.empty()) continue;
    QStringList t;
    for (const auto& page : previews.front()->Pages().pages) t += page.texts();
    const QString text = t.join('|');
    for (const QString& s : c.shown) EXPECT_TRUE(text.contains(s)) << c.what << " lacks " << s.toStdString();
    for (const QString& s : c.absent) EXPECT_FALSE(text.contains(s)) << c.what << " shows " << s.toStdString();
  }
  printing::testing::CloseAllPreviews();
}

HIS_INSTANTIATE_DB_TEST(BillTemplatesTest);

}  // namespace
