// The cash income sheets of formats "2" and "3": each accounting line in the
// cell of its code, the insurance of the hand-in's invoices by the
// settlement's own scheme, the bank-card lines, the title variant and the
// period since the cashier's previous hand-in.
#include <gtest/gtest.h>

#include "cashier/hand_in_documents.h"
#include "cashier/tests/hand_in_test_support.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::cashier;
using namespace his::cashier::testing;

namespace {

// Builds the cash income sheet from database rows and compares the text of its cells, in format
// "2" and format "3", whose cell names differ. SetUp stores accounting lines for hand-in 5001 and
// bank names for its card payments; a test then changes options or rows and calls sheet(), which
// reads the database anew. Options set in a test stay in force for its later sheet() calls, so the
// order of the steps matters. Insured settlements are added by addSettlements() where a test needs
// them; otherwise the insurance line reads zero.
class CashIncomeSheetTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp ends that function alone, so it has to be checked
    // here before the database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    SeedHandIn(db());
    // The rows cover the special cases as well: code 35 comes twice (100, then 999.5), 99 belongs
    // to no cell, 03 carries a zero amount, and 24 has mark "0", which keeps it off the sheet.
    const struct { int order; const char* code; const char* name; const char* amount; const char* note; const char* mark; }
        lines[] = {
            {1, "01", "预交金收入", "1500", "0000011-0000015", "1"},
            {2, "02", "住院票据金额", "3000", "00000001-00000005", "1"},
            {3, "13", "3、预交金退出（退出表 2 份）", "200", "", "1"},
            {4, "20", "4、退款收据（退款收据 1 张）", "100", "", "1"},
            {5, "15", "现金退出", "50", "", "1"},
            {6, "16", "应退还转账", "20", "", "1"},
            {7, "17", "现金暂存", "5", "", "1"},
            {8, "21", "退非医保款", "10", "", "1"},
            {9, "04", "冲原收据", "30", "", "1"},
            {10, "35", "实交现金", "100", "", "1"},
            {11, "35", "实交现金", "999.5", "", "1"},
            {12, "99", "未知", "7", "", "1"},
            {13, "03", "冲预收款", "0", "", "1"},
            {14, "40", "收预交金", "1234567.8", "", "1"},
            {15, "09", "手工票据", "12", "", "1"},
            {16, "24", "应缴金额", "66", "", "0"},
        };
    for (const auto& l : lines)
      db().exec("insert into BM_JKKJMX (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00, BEIZHU, BZ0000) "
                "values (5001, :o, :c, :n, :a, :b, :m)",
                {{":o", l.order}, {":c", l.code}, {":n", QString::fromUtf8(l.name)}, {":a", l.amount},
                 {":b", l.note}, {":m", l.mark}});
    // Two bank names on two kinds of payment let the card test tell a list by bank from a total
    // over JFLBID 2 alone.
    db().exec("update ZY_BRJFB0 set ZPKHYH = '工商银行' where ZFFS00 = 8 and JFLBID = 2");
    db().exec("update ZY_BRJFB0 set ZPKHYH = '建设银行' where ZFFS00 = 8 and JFLBID = 0");
    options.hospitalShortName = "市一院";
    options.deptHospitalId = "1001";
  }
  // Insured settlements on the hand-in's invoices: two schemes of fee
  // category 3 (the second leaves its commercial parts out) and a billed
  // payer of category 4. The patient's record now names another scheme.
  void addSettlements() {
    const struct { const char* code; int fee; const char* name; const char* codes; } schemes[] = {
        {"T1", 3, "城镇职工", ""}, {"T2", 3, "城镇居民", "12,14"}, {"T3", 4, "公费医疗", ""}};
    for (const auto& s : schemes)
      db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBBHSB) values (:c, :f, :n, :b)",
                {{":c", s.code}, {":f", s.fee}, {":n", QString::fromUtf8(s.name)}, {":b", s.codes}});
    // The first four values are the insurance parts, the fifth is JZJE00. T1 gives 100 + 200 + 10
    // + 5 = 315; T2 gives 50 + 50 = 100, its 20 being left out by the scheme's codes; T3 has
    // nothing but the 400 in JZJE00.
    const struct { int no; const char* scheme; int fee; const char* values; } settlements[] = {
        {1, "T1", 3, "100, 200, 10, 5, 0"}, {2, "T2", 3, "50, 50, 20, 0, 0"}, {3, "T3", 4, "0, 0, 0, 0, 400"}};
    for (const auto& s : settlements) {
      db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, JKDID0) values (:p, 3, 5001)", {{":p", 820000 + s.no}});
      // The five amounts are put into the statement as text because they come as one constant
      // string; the ids and the scheme are bound.
      db().exec(QString("insert into ZY_JZB000 (JZDH00, BRID00, PJH000, YBLB00, FBBH00, GRZHZF, TCJJZF, SBGRZH, "
                        "SBTCJJ, JZJE00) values (:j, 990001, :p, :s, :f, %1)")
                    .arg(s.values),
                {{":j", 930000 + s.no}, {":p", 820000 + s.no}, {":s", s.scheme}, {":f", s.fee}});
    }
    // If the sheet took the scheme from the patient, T1's 315.00 would appear under 城镇居民, so this
    // update makes the two sources distinguishable.
    db().exec("update BM_BRXXB0 set YBLB00 = 'T2', FBBH00 = 3 where BRID00 = 990001");
  }
  // The number is passed with blanks around it, and the sheet is expected to show "000123" without
  // them.
  LabelValues sheet(const char* format) {
    options.format = format;
    return CashIncomeSheetOf(db(), "5001", " 000123 ", options);
  }

  // GoogleTest builds a new fixture object for each test, so changes made here do not reach the
  // next one.
  CashIncomeSheetOptions options;
};

TEST_P(CashIncomeSheetTest, EachLineCodeFillsItsCellInEitherFormat) {
  const LabelValues two = sheet("2");
  const LabelValues three = sheet("3");
  // A null text means that the cell must be absent from the sheet, which differs from being blank.
  // Note the two zeros: a stored line of 0 prints as ".00", while a preset cell without a line
  // reads "0.00".
  const struct { const char* cell2; const char* text2; const char* cell3; const char* text3; } cases[] = {
      {"qrlbYJJSR", "1,500.00", "qrlbYJJSR1", "1,500.00"},
      {"qrlbYSKSH", "3,000.00", "qrlbYSKSH1", "3,000.00"},
      {"qrlbYJJTC", "200.00", "qrlbYJJTC1", "200.00"},
      {"qrlbXJJE00", "999.50", "qrlbXJJE001", "999.50"},  // the later of two lines of one code
      {"qrlbCYSK", ".00", "qrlbCYSK1", ".00"},
      {"qrlbsyjj", "1,234,567.80", "qrlbsyjj1", nullptr},  // not printed in format "3"
      {"qrlbtyjj", "0.00", "qrlbtyjj1", nullptr},          // preset, no line
      {"qrlbSGPJ", "12.00", "qrlbSGPJ1", nullptr},
      {"qrlbYJJE", nullptr, "qrlbYJJE1", nullptr},         // a line not marked for the sheet
      {"QRLabel42", "备注：预交金收入收据起止号: 0000011-0000015", "QRLabel160",
       "备注：预交金收入收据起止号: 0000011-0000015"},
      {"QRLabel43", "      住院票据起止号: 00000001-00000005", "QRLabel161", "住院票据起止号: 00000001-00000005"},
      {"QRLabel20", "3、预交金退出（退出表 2 份）", "QRLabel125", "3、预交金退出（退出表 2 份）"},
      {"QRLabel28", "4、退款收据（退款收据 1 张）", "QRLabel136", "4、退款收据（退款收据 1 张）"},
      {"qrlbJKXH00", "000123", "qrlbJKXH001", "000123"},
      {"qrlb_SFY000", "王收费", "qrlb_SFY0001", "王收费"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell2);
    // Presence is compared on its own first; the text is compared just where one is expected.
    EXPECT_EQ(two.contains(c.cell2), c.text2 != nullptr);
    if (c.text2) {
      EXPECT_EQ(two.value(c.cell2), QString::fromUtf8(c.text2));
    }
    EXPECT_EQ(three.contains(c.cell3), c.text3 != nullptr);
    if (c.text3) {
      EXPECT_EQ(three.value(c.cell3), QString::fromUtf8(c.text3));
    }
  }
  // The unknown code 99 fills nothing: only the table's cells and the notes are set.
  EXPECT_FALSE(two.values().contains("7.00"));
  EXPECT_EQ(two.value("qrlbRPName"), "市一院住院现金收入审核表");
  EXPECT_EQ(three.value("qrlbRPName1"), "市一院住院现金收入审核表");
}

TEST_P(CashIncomeSheetTest, TheIncomeLineFollowsItsSwitch) {
  EXPECT_EQ(sheet("2").value("QRlbsr0000"), "");
  options.incomeLine = true;
  // Income is code 02 less code 20: 3000 - 100 = 2900. Cash out adds codes 15, 16, 17 and 21 and
  // takes off code 04: 50 + 20 + 5 + 10 - 30 = 55.
  EXPECT_EQ(sheet("2").value("QRlbsr0000"), "收入(2-6):2900.00;  实际现金退出(3.2+3.3+3.4+6.1-2.2):55.00");
}

TEST_P(CashIncomeSheetTest, WithoutInsuredSettlementsTheInsuranceLineReadsZero) {
  EXPECT_EQ(sheet("2").value("QRRichText1"), "其中：医保结算:0.00元");
  EXPECT_EQ(sheet("3").value("QRLabel158"), "其中：医保结算:0.00元");
}

TEST_P(CashIncomeSheetTest, InsuranceCountsBySchemeOfTheSettlementAndOtherPayersFollowInFormatThree) {
  addSettlements();
  // Format "2" lists the category 4 payer among the schemes with 0.00, since its insurance parts
  // are zero; format "3" puts it after the insured schemes with its JZJE00 of 400.
  EXPECT_EQ(sheet("2").value("QRRichText1"), "公费医疗 0.00元城镇居民 100.00元城镇职工 315.00元");
  EXPECT_EQ(sheet("3").value("QRLabel158"), "城镇居民 100.00元城镇职工 315.00元公费医疗 400.00元");
}

TEST_P(CashIncomeSheetTest, BankCardLines) {
  EXPECT_EQ(sheet("2").value("QRLabel7"), " 工商银行 500.00元 建设银行 150.00元");
  // With the option at its default, format "3" prints one total without bank names: the 500.00 of
  // JFLBID 2, leaving out the 150.00 of JFLBID 0.
  EXPECT_EQ(sheet("3").value("QRLabel159"), "银行卡:500.00元");
  options.depositBankCardsOnly = false;
  EXPECT_EQ(sheet("3").value("QRLabel159"), " 工商银行 500.00元 建设银行 150.00元");
  options.depositBankCardsOnly = true;
  // With the JFLBID 2 payments gone the total is still printed, as ".00"; the remaining card
  // payment does not slip into it.
  db().exec("delete from ZY_BRJFB0 where ZFFS00 = 8 and JFLBID = 2");
  EXPECT_EQ(sheet("3").value("QRLabel159"), "银行卡:.00元");
}

TEST_P(CashIncomeSheetTest, TheTitleVariantIsFormatTwosOnly) {
  // The title changes when deptHospitalId is found in this list; "1001" stands second, so a match
  // on the first entry alone would not do.
  options.paidInTitleHospitals = {"1002", "1001"};
  EXPECT_EQ(sheet("2").value("qrlbRPName"), "市一院住院现金收入缴款表");
  EXPECT_EQ(sheet("3").value("qrlbRPName1"), "市一院住院现金收入审核表");
  options.deptHospitalId = "1003";
  EXPECT_EQ(sheet("2").value("qrlbRPName"), "市一院住院现金收入审核表");
}

TEST_P(CashIncomeSheetTest, ThePeriodRunsFromThePreviousHandInOrShowsOnlyItsEnd) {
  EXPECT_EQ(sheet("2").value("qrlbCZRQ00"), "20261201 17:30:01至 20261214 17:30:00");
  EXPECT_EQ(sheet("3").value("qrlbCZRQ001"), "20261201 17:30:01至 20261214 17:30:00");
  // The start becomes the end less one day, 20261213 17:30:00, in format "3". The next check
  // leaves the option on and shows that format "2" ignores it.
  options.periodOfOneDay = true;
  EXPECT_EQ(sheet("3").value("qrlbCZRQ001"), "20261213 17:30:00至 20261214 17:30:00");
  EXPECT_EQ(sheet("2").value("qrlbCZRQ00"), "20261201 17:30:01至 20261214 17:30:00");
  // Hand-in 4000 supplies the start of the period; once it is deleted the text begins at "至" with
  // the end alone.
  db().exec("delete from BM_JKB000 where JKDH00 = 4000");
  EXPECT_EQ(sheet("2").value("qrlbCZRQ00"), "至 20261214 17:30:00");
}

// TEST_P bodies run only for an instantiated suite, so without this line none of the tests above
// would run.
HIS_INSTANTIATE_DB_TEST(CashIncomeSheetTest);

}  // namespace
