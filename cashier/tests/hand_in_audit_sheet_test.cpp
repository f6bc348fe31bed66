// The audit sheet's values on the seeded hand-in 5001: the insurance line in
// its two forms, the bank cards, the period since the cashier's previous
// hand-in (or from nothing), the audit lines by code with the income and
// cash-out figures.
#include <gtest/gtest.h>

#include "cashier/hand_in_audit_sheet.h"
#include "cashier/tests/hand_in_test_support.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::cashier;

namespace {

// Builds the audit sheet of hand-in 5001 as a map from cell name to text and compares it at
// several settings. SetUp adds the accounting lines, names one bank for the card payments and
// commits; settle() later adds insured settlements one at a time. The single test works as a
// chain: options and rows changed at one step stay for the following ones, so its blocks cannot be
// reordered freely.
class HandInAuditSheetTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    cashier::testing::SeedHandIn(db());
    // With one bank name on the card payments of this hand-in they come out as a single entry,
    // 650.00.
    db().exec("update ZY_BRJFB0 set ZPKHYH = '工行' where ZFFS00 = 8 and JKBID0 = 5001");
    // The note of code 01 has blanks around it, and the sheet is expected to drop them. Code 91 is
    // stored from the start but shows up just when both switches are on.
    const struct { int order; const char* code; const char* name; const char* amount; const char* note; } lines[] = {
        {1, "01", "预交金收入", "1000", " 0000001-0000010 "}, {2, "02", "应收款", "500", "00000001-00000005"},
        {3, "03", "出院收款", "300", ""},  {4, "04", "出院实结", "40", ""}, {5, "15", "现金退出", "25.5", ""},
        {6, "20", "退款", "60", ""},      {7, "91", "内部分配", "7", ""},  {8, "13", "预交金退出", "12", ""}};
    for (const auto& l : lines)
      db().exec("insert into BM_JKKJMX (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00, BEIZHU, BZ0000) "
                "values (5001, :o, :c, :n, :a, :b, '1')",
                {{":o", l.order}, {":c", l.code}, {":n", l.name}, {":a", l.amount}, {":b", l.note}});
    // A line not on the sheet.
    db().exec("insert into BM_JKKJMX (JKDH00, XMXH00, XMBH00, XMMC00, XMJE00, BZ0000) "
              "values (5001, 9, '05', '不上表', 99, '0')");
    db().exec("commit");
  }
  // Writes the chain that the insurance line needs: scheme, patient, invoice of hand-in 5001 and
  // settlement. The ids are offsets plus no, so each call needs a new number. The settlement row
  // is given no scheme here; the patient's record names it. The amount goes into GRZHZF, with the
  // other parts zero.
  void settle(int no, const char* scheme, const char* amount) {
    db().exec("insert into IC_YBBRLB (YBLB00, YBMC00, FBBH00, YBBHSB) values (:lb, :mc, 3, 'N')",
              {{":lb", QString::number(no)}, {":mc", QString::fromUtf8(scheme)}});
    db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, YBLB00, FBBH00) values (:b, :m, '参保', :lb, 3)",
              {{":b", 980000 + no}, {":m", QString::number(980000 + no)}, {":lb", QString::number(no)}});
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, JKDID0) values (:p, 3, 5001)", {{":p", 970000 + no}});
    db().exec("insert into ZY_JZB000 (JZDH00, BRID00, PJH000, GRZHZF, TCJJZF, SBGRZH, SBTCJJ) "
              "values (:j, :b, :p, :a, 0, 0, 0)",
              {{":j", 960000 + no}, {":b", 980000 + no}, {":p", 970000 + no}, {":a", amount}});
    db().exec("commit");
  }
};

TEST_P(HandInAuditSheetTest, TheSheetTakesItsLinesCardsPeriodAndInsurance) {
  AuditSheetOptions o;
  o.hospitalShortName = "市一院";
  o.incomeLine = true;
  QMap<QString, QString> f = HandInAuditSheet(db(), 5001, o);
  // Line amounts appear as stored, "1000" and "25.5", without separators or fixed decimals. The
  // income text is computed: 500 - 60 = 440.00, and cash out 25.5 - 40 = -14.50, which may be
  // negative.
  const QMap<QString, QString> expected{
      {"qrlbRPName", "市一院住院现金收入审核表"},
      {"qrlbJKXH00", "查询浏览"},
      {"QRRichText1", "其中：医保结算:0.00元"},
      {"QRLabel7", " 工行 650.00元"},
      {"qrlbCZRQ00", "20261201 17:30:01至 20261214 17:30:00"},
      {"qrlb_SFY000", "王收费"},
      {"qrlbYJJSR", "1000"},
      {"QRLabel42", "备注：预交金收入收据起止号: 0000001-0000010"},
      {"QRLabel43", "      住院票据起止号: 00000001-00000005"},
      {"qrlbCYSK", "300"},
      {"qrlbCYSJ", "40"},
      {"qrlbXJTC", "25.5"},
      {"qrlbTKSJ", "60"},
      {"QRLabel28", "退款"},
      {"QRLabel20", "预交金退出"},
      {"qrlbsyjj", "0.00"},
      {"QRlbsr0000", "收入(2-6):440.00;  实际现金退出(3.2+3.3+3.4+6.1-2.2):-14.50"},
  };
  // For a missing cell value() returns an empty string, and as no expected text is empty, an
  // absent cell fails here too.
  for (auto it = expected.begin(); it != expected.end(); ++it)
    EXPECT_EQ(f.value(it.key()), it.value()) << it.key().toStdString();
  EXPECT_FALSE(f.contains("qrlbBJXJ"));    // code 05 is not on the sheet
  EXPECT_FALSE(f.contains("M_FPNBPFJE"));  // 91 only with both switches

  // Insurance by scheme; with both switches the city scheme comes first with
  // the distribution added, amounts less it.
  settle(1, "Kelduin市社保中心", "100");
  settle(2, "省医保", "50.5");
  f = HandInAuditSheet(db(), 5001, o);
  EXPECT_EQ(f["QRRichText1"], "Kelduin市社保中心 100.00元省医保 50.50元");
  // The 7 of code 91 now moves between cells: insurance 100 + 7 = 107.00, qrlbCYSK 300 - 7 = 293,
  // qrlbXJTC 25.5 + 7 = 32.5.
  o.itemInsurance = o.showInternalShare = true;
  f = HandInAuditSheet(db(), 5001, o);
  EXPECT_EQ(f["QRRichText1"], "Kelduin市社保中心:107.00元 省医保 50.50元");
  EXPECT_EQ(f["qrlbCYSK"], "293");
  EXPECT_EQ(f["qrlbXJTC"], "32.5");
  EXPECT_EQ(f["M_FPNBPFJE"], "7");
  // No settlement belongs to this scheme, so its entry holds the distributed 7.00 alone and the
  // other schemes keep their own amounts.
  o.cityScheme = "别处";
  EXPECT_EQ(HandInAuditSheet(db(), 5001, o)["QRRichText1"], "别处:7.00元 Kelduin市社保中心 100.00元省医保 50.50元");

  // The cashier's first hand-in runs from nothing.
  db().exec("delete from BM_JKB000 where JKDH00 = 4000");
  db().exec("commit");
  EXPECT_EQ(HandInAuditSheet(db(), 5001, o)["qrlbCZRQ00"], "至 20261214 17:30:00");
  o.incomeLine = false;
  EXPECT_EQ(HandInAuditSheet(db(), 5001, o)["QRlbsr0000"], "");
}

// The suite is parameterised and runs only through this instantiation.
HIS_INSTANTIATE_DB_TEST(HandInAuditSheetTest);

}  // namespace
