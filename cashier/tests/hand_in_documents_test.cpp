// The hand-in documents' values: which document a hand-in gets, the takings
// summary, the slip label by label with its continuation page, and the
// cashier daily report.
#include <gtest/gtest.h>

#include "cashier/hand_in_documents.h"
#include "cashier/tests/hand_in_test_support.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::cashier;
using namespace his::cashier::testing;

namespace {

TEST(HandInDocumentChoice, FollowsTheSlipFormatAndTheOperatorsSlipMode) {
  // The operator's mode matters only for format "0", where "N" gives the daily report and both "Y"
  // and an empty mode give the slip. A reprint takes no mode at all, and the unlisted format "7"
  // behaves like "1".
  const struct {
    const char* format;
    const char* mode;
    HandInDocument afterHandIn;
    HandInDocument reprint;
  } cases[] = {
      {"0", "N", HandInDocument::CashierDailyReport, HandInDocument::CashierDailyReport},
      {"0", "Y", HandInDocument::Slip, HandInDocument::CashierDailyReport},
      {"0", "", HandInDocument::Slip, HandInDocument::CashierDailyReport},
      {"1", "N", HandInDocument::HandInDailyReport, HandInDocument::HandInDailyReport},
      {"2", "Y", HandInDocument::CashIncomeSheet, HandInDocument::CashIncomeSheet},
      {"3", "N", HandInDocument::CashIncomeSheet, HandInDocument::CashIncomeSheet},
      {"7", "Y", HandInDocument::HandInDailyReport, HandInDocument::HandInDailyReport},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.format) + "/" + c.mode);
    EXPECT_EQ(DocumentAfterHandIn(c.format, c.mode), c.afterHandIn);
    EXPECT_EQ(DocumentOfReprint(c.format), c.reprint);
  }
  EXPECT_EQ(SlipLayoutName(SlipLayoutFor("0")), "TfrmJKD_PrintSheet_TLMRH");
  EXPECT_EQ(SlipLayoutName(SlipLayoutFor("1")), "TfrmJKD_PrintSheet");
}

class HandInDocumentsTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SeedHandIn(db());
  }
  // Only the labels named in the list are compared, so a test can pick the ones it is about. The
  // name is streamed so that a failure says which label differs.
  static void expectLabels(const LabelValues& v, const std::vector<std::pair<const char*, QString>>& expected) {
    for (const auto& [name, text] : expected) EXPECT_EQ(v.value(name), text) << name;
  }
};

TEST_P(HandInDocumentsTest, TheTakingsSummaryCountsBankCardsAsTransferAndNotesArrears) {
  // Each block adds up to its last cell: 1000 - 300 = 700 and 300 - 300 = 0 for cash, 500 and 200
  // - 50 = 150 for transfers. The totals are 700 + 0 and 500 + 150. A zero cell stays blank, and
  // the 80 of arrears is a note that is not part of the 1000.
  expectLabels(TakingsSummary(db(), kHandIn),
               {
                   {"qbXJ_YS", "1000.00(欠:80)"}, {"qbZZ_YS", "500.00"},   {"qrXJ_YT", "-300.00"},
                   {"qrZZ_YT", ""},               {"qbXJ_YH", "700.00"},   {"qrZZ_YH", "500.00"},
                   {"qbXJ_XS", "300.00"},         {"qbZZ_XS", "200.00"},   {"qrXJ_XT", "-300.00"},
                   {"qrZZ_XT", "-50.00"},         {"qrXJ_XH", ""},         {"qrZZ_XH", "150.00"},
                   {"qrlbXJJE00", "柒佰元整(￥700.00)"},
                   {"qrlbZZJE00", "陆佰伍拾元整(￥650.00)"},
               });
}

// More paid back than taken: the total in words says it is negative, as the figures do.
TEST_P(HandInDocumentsTest, ANegativeTotalIsNegativeInWordsToo) {
  // The payment was 600 of the 700.00 in cash, so replacing it by -134.20 gives 700 - 600 - 134.20
  // = -34.20. The transfer total does not depend on it and stays 650.00.
  db().exec("update ZY_BRJFB0 set JFJE00 = -134.20 where DJH000 = 700001");
  const LabelValues v = TakingsSummary(db(), kHandIn);
  EXPECT_EQ(v.value("qrlbXJJE00"), QStringLiteral("负叁拾肆元贰角整(￥-34.20)"));
  EXPECT_EQ(v.value("qrlbZZJE00"), QStringLiteral("陆佰伍拾元整(￥650.00)"));
}

TEST_P(HandInDocumentsTest, ARefundedArrearsIsNotedBesideTheRefundedCash) {
  // Turning the arrears payment into a refund moves the note from the received cell to the
  // refunded one. The cash beside it keeps its value, because arrears never count as cash.
  db().exec("update ZY_BRJFB0 set JFJE00 = -80, JFBZ00 = '1' where ZFFS00 = 9");
  const LabelValues v = TakingsSummary(db(), kHandIn);
  EXPECT_EQ(v.value("qbXJ_YS"), "1000.00");
  EXPECT_EQ(v.value("qrXJ_YT"), "-300.00(欠:-80)");
}

TEST_P(HandInDocumentsTest, AHandInWithoutPaymentsHasAnEmptySummaryAndOnlyToAsItsPeriod) {
  // Without payments there is neither a first nor a last time, so only the joining word of the
  // period is left. One page is still produced, and the insurance note stays because it does not
  // come from the payments.
  db().exec("delete from ZY_BRJFB0 where JKBID0 = 5001");
  const std::vector<LabelValues> pages = HandInSlipPages(db(), "5001", "NO1", SlipLayout::PrintSheetTLMRH);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].value("qrlbCZRQ00"), "至");
  for (const char* cell : {"qbXJ_YS", "qbZZ_YS", "qrXJ_YT", "qrZZ_YT", "qbXJ_YH", "qrZZ_YH", "qbXJ_XS", "qbZZ_XS",
                           "qrXJ_XT", "qrZZ_XT", "qrXJ_XH", "qrZZ_XH", "qrlbXJJE00", "qrlbZZJE00"})
    EXPECT_EQ(pages[0].value(cell), "") << cell;
  EXPECT_EQ(pages[0].value("qrlbYJJHSXX"), " [商保支付:15.5元]");
}

TEST_P(HandInDocumentsTest, TheSlipFillsEveryLabelOfItsDefaultLayout) {
  const std::vector<LabelValues> pages = HandInSlipPages(db(), "5001", "000123", SlipLayout::PrintSheetTLMRH);
  ASSERT_EQ(pages.size(), 1u);
  // Unused positions must be blank, as FP4 and PJ3 are here. The voided column joins the serials
  // with their amount in brackets: "0000003(100)" for the second kind, and "(0)" for the first,
  // which has no voided paper.
  expectLabels(pages[0], {
                             {"qrlbPJH000", "5001"},
                             {"qrlbJKDNO0", "000123"},
                             {"qrlbCZRQ00", "20261214 08:00:00至20261214 16:00:00"},
                             {"qrlb_ZBSJ", "2026年12月14日 17:30:00"},
                             {"qrlbSFY000", "王收费"},
                             {"qrlbCZY000", "系统管理员"},
                             {"qrlbYJJHSXX", " [商保支付:15.5元] 预交金退出票据金额:2000元,票据数:1"},
                             {"qrlb_FP1", "西药费"},
                             {"qrlb_VU1", "120.50"},
                             {"qrlb_FP2", "检查费"},
                             {"qrlb_VU2", "80.00"},
                             {"qrlb_FP3", "床位费"},
                             {"qrlb_VU3", "30.00"},
                             {"qrlb_FP4", ""},
                             {"qrlb_PJ1", "住院发票"},
                             {"qrlb_PJQSH1", "00000001"},
                             {"qrlb_PJZZH1", "00000005"},
                             {"qrlb_ZFS1", "(0)"},
                             {"qrlb_XJJE1", "300.00"},
                             {"qrlb_ZZJE1", "50.00"},
                             {"qrlb_grzh1", "120.00"},
                             {"qrlb_TJ1", "80.00"},
                             {"qrlb_PJ2", "预交金收据"},
                             {"qrlb_ZFS2", "0000003(100)"},
                             {"qrlb_XJJE2", "800.00"},
                             {"qrlb_ZZJE2", "200.00"},
                             {"qrlb_grzh2", ""},
                             {"qrlb_TJ2", ""},
                             {"qrlb_PJ3", ""},
                             {"qbZZ_XS", "200.00"},
                             {"qrlbXJJE00", "柒佰元整(￥700.00)"},
                         });
}

TEST_P(HandInDocumentsTest, ThePreprintedFormCountsBankCardOtherIncomeAndShowsOnlyTheTakenBackReceipts) {
  const std::vector<LabelValues> pages = HandInSlipPages(db(), "5001", "000123", SlipLayout::PrintSheet);
  ASSERT_EQ(pages.size(), 1u);
  // This layout leaves out two things the TLMRH layout prints: the insurance note and the voided
  // amount in brackets. The takings figures are the same on both.
  EXPECT_EQ(pages[0].value("qrlbYJJHSXX"), "预交金退出票据金额:2000元,票据数:1");
  EXPECT_EQ(pages[0].value("qrlb_ZFS2"), "0000003");
  EXPECT_EQ(pages[0].value("qbZZ_XS"), "200.00");
  EXPECT_EQ(pages[0].value("qrlbZZJE00"), "陆佰伍拾元整(￥650.00)");
  // The note covers receipts taken back by the hand-in's cashier. Once HSCZY0 names someone else,
  // the only such receipt no longer counts and the label is empty.
  db().exec("update ZY_PJSYQK set HSCZY0 = 2 where PJH000 = 800001");
  EXPECT_EQ(HandInSlipPages(db(), "5001", "", SlipLayout::PrintSheet)[0].value("qrlbYJJHSXX"), "");
}

TEST_P(HandInDocumentsTest, LinesAndKindsBeyondOnePageContinueOnTheNext) {
  // A page has room for 20 item lines and 4 receipt kinds. The 22 added lines join 3 seeded ones,
  // so 21 to 25 go to the second page and its sixth position is blank.
  AddItemLines(db(), 22);  // 25 lines
  // With the 2 seeded kinds these make 5, one more than a page holds. The kinds' order puts 预交金收据
  // behind the three new ones, so it is the one that moves to the second page.
  for (int k = 0; k < 3; ++k)
    db().exec("insert into BM_JKPJMX (JKDH00, PLBH00, PJMC00) values (5001, :k, :n)",
              {{":k", 20 + k}, {":n", QStringLiteral("票据%1").arg(k)}});
  const std::vector<LabelValues> pages = HandInSlipPages(db(), "5001", "000123", SlipLayout::PrintSheetTLMRH);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].value("qrlb_FP1"), "西药费");
  EXPECT_EQ(pages[0].value("qrlb_FP20"), "项目20");
  EXPECT_EQ(pages[1].value("qrlb_FP1"), "项目21");
  EXPECT_EQ(pages[1].value("qrlb_FP5"), "项目25");
  EXPECT_EQ(pages[1].value("qrlb_FP6"), "");
  EXPECT_EQ(pages[0].value("qrlb_PJ4"), "票据2");
  EXPECT_EQ(pages[1].value("qrlb_PJ1"), "预交金收据");
  EXPECT_EQ(pages[1].value("qrlbPJH000"), "5001");
  EXPECT_EQ(pages[1].value("qrlbCZRQ00"), pages[0].value("qrlbCZRQ00"));
  // A continuation page repeats the number and the period but not the totals or the note, so that
  // nobody adds the same sum twice.
  EXPECT_EQ(pages[1].value("qrlbXJJE00"), "");
  EXPECT_EQ(pages[1].value("qrlbYJJHSXX"), "");
}

TEST_P(HandInDocumentsTest, TheCashierDailyReportListsEveryKindAndOnlyMarkedLines) {
  // The hospital name is passed with blanks around it and must come out trimmed in the title. 检查费,
  // which the slip prints with 80.00, is not a marked line and is missing here, so 床位费 moves up to
  // position 2. Amounts are printed without padding, 120.5 instead of 120.50.
  const CashierDailyReport r = CashierDailyReportOf(db(), "5001", "查询浏览", " 市一院 ");
  ASSERT_EQ(r.kinds.size(), 2u);
  EXPECT_EQ(r.kinds[0].name, "住院发票");
  EXPECT_EQ(r.kinds[1].voided, "0000003");
  ASSERT_EQ(r.pages.size(), 1u);
  expectLabels(r.pages[0], {
                               {"qrlbRBB_NAME", "市一院收费员日报表(住院)"},
                               {"qrlbPJH000", "5001"},
                               {"qrlbJKDNO0", "查询浏览"},
                               {"qrlbZBSJ00", "2026年12月14日 17:30:00"},
                               {"qrlbCZRQ00", "20261214 08:00:00至20261214 16:00:00"},
                               {"qrlbYJJHSXX", " [商保支付:15.5元]预交金退出票据金额:2000元,票据数:1"},
                               {"qrlb_FP1", "西药费"},
                               {"qrlb_VU1", "120.5"},
                               {"qrlb_FP2", "床位费"},
                               {"qrlb_VU2", "30"},
                               {"qrlb_FP3", ""},
                               {"qbZZ_XS", "200.00"},
                           });
  // With the payments gone the taken-back receipt has no period to fall into, so only the
  // insurance part of the note remains.
  db().exec("delete from ZY_BRJFB0 where JKBID0 = 5001");
  EXPECT_EQ(CashierDailyReportOf(db(), "5001", "", "").pages[0].value("qrlbYJJHSXX"), " [商保支付:15.5元]");
}

TEST_P(HandInDocumentsTest, AHandInNumberThatIsNoNumberIsRefusedBeforeAnyRead) {
  // The number arrives as text, and anything that is not purely a number throws
  // std::invalid_argument instead of reaching a statement.
  EXPECT_THROW(HandInSlipPages(db(), "5001 or 1=1", "", SlipLayout::PrintSheet), std::invalid_argument);
}

HIS_INSTANTIATE_DB_TEST(HandInDocumentsTest);

}  // namespace
