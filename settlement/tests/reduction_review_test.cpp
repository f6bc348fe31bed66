// Settlement and the reduction applications: a stay with an application
// waiting for review asks "存在未审核的费用减免申请,进入审核页面?"; Yes opens
// the review on the stay's inpatient number and settlement waits for it, so
// the totals it loads afterwards take the approved reduction, and the
// settlement's reductions count it. No leaves the application waiting. An
// item reduced before it was charged counts among the reductions too.
#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "charges/list_grid.h"
#include "charges/reduction_applications_form.h"
#include "core/db/stored_proc.h"
#include "core/rights/form_registry.h"
#include "settlement/settle_engine.h"
#include "settlement/settle_form.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/dialog_answerer.h"

namespace his::settlement {
namespace {

using testing::SeedDocument;
using testing::SeedSettleStay;
using testing::SettleStaySpec;

// Fixture that gives each test a committed stay with one bed-fee document, 3 at 30.00 making
// 90.00, and one waiting reduction application of 20.00 for 2 days. The tests compare the form's
// total or the booked document with what Reductions() reports.
class ReductionReviewTest : public testing::SettleFormDbTest {
 protected:
  void SetUp() override {
    SettleFormDbTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it is checked
    // again here before the database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    // Settlement reaches the review through the form registry, so the class has to be registered
    // before a settlement form opens.
    RegisterForm("TfrmZYSF_FYJMSQSP", [] { return new charges::TfrmZYSF_FYJMSQSP; });
    stay_.fee = 1;
    stay_.insurance = QStringLiteral("0");
    stay_.insuranceStayNo = QStringLiteral("0");
    SeedSettleStay(db(), stay_);
    SeedDocument(db(), stay_, {9701, "20261205", {{1, "普通床位费", Money::fromCents(3000), 3, Money()}}});
    db().exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, ZYFPID, FLAG00) values (9999999901, 'JM01', :mc, 1, '0')",
              {{":mc", QStringLiteral("床位费减免")}});
    // Ties the reduction item to category 1, the one the application below names in FPXMID.
    db().exec("insert into BM_JMXMSX (SFXMID, JMYXSX) values (9999999901, 1)");
    db().exec("insert into ZY_FYJMSQ (SQID00, ZYID00, BRID00, FPXMID, JMJE00, JMTS00, JMYY00, SQZT00, SQRQ00) "
              "values (1, :z, :br, 1, 20, 2, 'x', '0', SERVER_DATE())",
              {{":z", stay_.stay}, {":br", stay_.patient}});
    db().commit();
  }
  void TearDown() override {
    // Runs even when SetUp returned early and registered nothing.
    UnregisterForm("TfrmZYSF_FYJMSQSP");
    SettleFormDbTest::TearDown();
  }
  // Calls RunReductions on a run holding only the stay and patient, so the figure is obtained
  // without the settlement form.
  Money Reductions() {
    SettlementRun run;
    run.ZYID00 = stay_.stay;
    run.BRID00 = stay_.patient;
    return RunReductions(db(), run, 0, std::numeric_limits<qint64>::max());
  }
  SettleStaySpec stay_;
};

TEST_P(ReductionReviewTest, TheReviewComesBeforeTheTotals) {
  ::his::testing::DialogAnswerer answers;
  QString shownFor;
  // Stays -1 if the review never opens, which an empty list (0) would not show.
  int listed = -1;
  // Runs while OpenSettleForm is waiting on the review. The cast relies on the review being the
  // first dialog to appear.
  answers.answer({[&](QDialog* d) {
    auto* review = static_cast<charges::TfrmZYSF_FYJMSQSP*>(d);
    shownFor = review->edZYH000->text();
    listed = charges::ListRowCount(review->DBGrid1);
    // Queued here, behind the Yes that opened the review, so it answers what the approval asks.
    messages.yesNoAnswers.push_back(true);
    review->ApproveApplication();
    // Closing the review lets settlement go on to load its totals; the approval stands although
    // the dialog is rejected.
    review->reject();
  }});
  messages.yesNoAnswers.push_back(true);
  auto f = testing::OpenSettleForm(stay_);
  answers.stop();
  EXPECT_TRUE(messages.sawText("存在未审核的费用减免申请,进入审核页面?"));
  EXPECT_EQ(shownFor, stay_.inpatientNo);
  EXPECT_EQ(listed, 1);
  EXPECT_EQ(f->edHJJE00->text(), "50.00");  // 90.00 less 2 days of 20.00
  EXPECT_EQ(Reductions().toString(2), "40.00");
}

TEST_P(ReductionReviewTest, NoLeavesTheApplicationWaiting) {
  messages.yesNoAnswers.push_back(false);
  auto f = testing::OpenSettleForm(stay_);
  EXPECT_EQ(f->edHJJE00->text(), "90.00");
  EXPECT_EQ(Reductions().toString(2), "0.00");
  EXPECT_EQ(db().scalar("select SQZT00 from ZY_FYJMSQ where SQID00 = 1").toString(), "0");
}

// The steps run in a fixed order: reduce the order, charge it to a document, then book that
// document on the stay.
TEST_P(ReductionReviewTest, AnItemReducedBeforeChargingCountsAmongTheReductions) {
  // An ultrasound ordered twice at 50.00, 10.00 of it reduced before it is
  // charged: charged at 90.00 with its line marked '4', the settlement
  // counts the 10.00.
  db().exec("insert into YJ_YW0000 (YJDJH0, ZYID00, BRID00, ZJE000, SFDJH0, KDKS00, XMZT00) values (9801, :z, :br, 100, "
            "0, 201, '1')",
            {{":z", stay_.stay}, {":br", stay_.patient}});
  db().exec("insert into YJ_YWMX00 (YJMXID, YJDJH0, SFXMID, XMSL00, XMDJ00, JMJE00) values (9802, 9801, 8, 2, 50, 0)");
  // SetUp's reduction item covers category 1 only; this one serves category 3, which is passed as
  // AD_JMFPXM.
  db().exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, ZYFPID, FLAG00) values (9999999903, 'JM03', :mc, 3, '0')",
            {{":mc", QStringLiteral("检查费减免")}});
  db().exec("insert into BM_JMXMSX (SFXMID, JMYXSX) values (9999999903, 3)");
  db().commit();
  StoredProc reduce(db(), "SP_ZY_BRWJZFYJMSP");
  reduce.set("AD_BRID00", stay_.patient).set("AD_ZYID00", stay_.stay).set("AD_JMFPXM", 3).set("AD_JMJE00", "10");
  reduce.set("AD_JMCZY0", 1001).set("AS_JMCZXM", "王收费").set("AD_CZYKS0", 101).set("AS_COMMIT", "N");
  reduce.exec();
  ASSERT_TRUE(reduce.succeeded()) << reduce.userMessage().toStdString();
  // One number links the steps: charging fills the document, booking registers it, and the total
  // is read back by it.
  const qint64 document = db().nextVal("SQ_ZY_BRJFB0_DJH000");
  StoredProc charge(db(), "SP_ZY_YJDJ00");
  charge.set("AD_YJDJH0", 9801).set("AD_DJH000", document).set("AD_ZXKS00", 201).set("AD_ZXYS00", 0);
  charge.exec();
  ASSERT_TRUE(charge.succeeded()) << charge.userMessage().toStdString();
  StoredProc book(db(), "SP_ZY_BRFY00_REG000");
  book.set("AD_DJH000", document).set("AD_ZYID00", stay_.stay).set("AD_BRID00", stay_.patient);
  book.set("AS_JFLBMC", db().scalar("select JFLBMC from BM_BRJFLB where JFLBID = 2").toString());
  book.set("AD_BRFB00", stay_.fee).set("AS_ZYH000", stay_.inpatientNo).set("AS_XM0000", stay_.name);
  book.set("AD_CZY000", 1001).set("AS_CZYXM0", "王收费").set("AD_CZYKS0", 101);
  book.exec();
  ASSERT_TRUE(book.succeeded()) << book.userMessage().toStdString();
  db().commit();
  // 2 at 50.00 less 10.00. Selecting by document matters, since SetUp's bed-fee document also
  // totals 90.00.
  EXPECT_EQ(Money::fromVariant(db().scalar("select HJJE00 from ZY_BRFY00 where DJH000 = :d", {{":d", document}})).toString(2),
            "90.00");
  // SetUp's application is still waiting here, so its 40.00 must stay out of the sum.
  EXPECT_EQ(Reductions().toString(2), "10.00");
}

// TEST_P bodies run only once their suite is instantiated; tests added to this fixture are covered
// by this line.
HIS_INSTANTIATE_DB_TEST(ReductionReviewTest);

}  // namespace
}  // namespace his::settlement
