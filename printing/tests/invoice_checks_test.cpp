// The invoice road's small questions and the schema functions behind them,
// on seeded settlements on both engines.
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "core/session/invoice_texts.h"
#include "printing/invoice_checks.h"
#include "printing/tests/invoice_test_support.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::printing;
using namespace his::printing::testing;

namespace {

// Settlement 70 holds both totals and two item lines, 10.10 and 5.00, and has the valid invoice
// paper 7001. Settlement 71 is never seeded and serves as the unknown one.
class InvoiceChecksTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    SeedInvoiceStay(db());
    // 1200.5 is given with one decimal so that the expected "1200.50" shows the formatting.
    SeedSettlement(db(), 70, {{"YSZJE0", "1200.5"}, {"ZZZJE0", "300.05"}, {"PJH000", 7001}});
    SeedLine(db(), 70, "01", "西药费", "10.10");
    SeedLine(db(), 70, "02", "检查费", "5.00");
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, JZDH00, PJZT00) values (7001, 3, 70, '0')");
    db().exec("Commit");
  }
};

TEST(InvoiceRegisterText, BuiltInLineWithoutARegistration) {
  EXPECT_EQ(GetFPRegisterText(""), "注册号码:Orvinde财(99)票字第01号");
  EXPECT_EQ(GetFPRegisterText("财(2026)12号"), "注册号码:财(2026)12号");
}

// What the settlement's own table leaves out: a terminal amount that is no
// number, and a mode of none of the three.
TEST(RefundWayText, NoNumberAndNoMode) {
  // The amount comes back as it was passed in, without a second decimal; "abc" adds nothing to it.
  EXPECT_EQ(FormatRefundWayText("医保", "12.5", "abc", "1"), "12.5");
  EXPECT_EQ(FormatRefundWayText("医保", "7", "0", "9"), "");
}

TEST_P(InvoiceChecksTest, SumsAndPaperOfASettlement) {
  // Kind "0" reads YSZJE0 and kind "1" ZZZJE0. Kind "2" and an unknown settlement both give
  // "0.00", not an empty text.
  struct Case {
    const char* kind;
    qint64 settlement;
    const char* expected;
  } cases[] = {{"0", 70, "1200.50"}, {"1", 70, "300.05"}, {"2", 70, "0.00"}, {"0", 71, "0.00"}};
  for (const auto& c : cases) EXPECT_EQ(GetJSPaymentTotal(db(), c.kind, c.settlement), c.expected) << c.kind;
  EXPECT_EQ(GetJZItemAmountText(db(), 70, "01"), "10.10");
  EXPECT_EQ(GetJZItemAmountText(db(), 70, "09"), "0.00");
  EXPECT_EQ(GetJSFPPJH(db(), kPatient, 70), 7001);
  // The paper must belong to the patient as well; for another patient the answer is 0.
  EXPECT_EQ(GetJSFPPJH(db(), kPatient + 1, 70), 0);
}

// A connection that was never opened answers nothing: what needs no query
// still comes back.
TEST(InvoiceChecksWithoutDatabase, AnswersThatNeedNoQuery) {
  his::testing::ensureApplication();
  Database none("InvoiceChecksWithoutDatabase");
  EXPECT_EQ(GetJSPaymentTotal(none, "2", 70), "0.00");
  // Only the inpatient invoice needs a paper range, so any trouble with the database cannot show
  // here.
  EXPECT_EQ(CheckFPPrint(none, "门诊发票", 9001, "0", "N"), "");
  // The blanks around the name are ignored, so the check does go to the database and fails there.
  EXPECT_ANY_THROW(CheckFPPrint(none, " 住院发票 ", 9001, "0", "N"));
  EXPECT_ANY_THROW(GetJSPaymentTotal(none, "0", 70));
}

TEST_P(InvoiceChecksTest, MayTheOperatorPrintAnInvoice) {
  const QString none = "您没有可用的住院发票，请先领用住院发票！";
  EXPECT_EQ(CheckFPPrint(db(), " 住院发票 ", 9001, "0", "N"), none);
  EXPECT_EQ(CheckFPPrint(db(), "住院发票", 9001, "1", "N"), "") << "the non-tax bill service gives the paper";
  EXPECT_EQ(CheckFPPrint(db(), "住院发票", 9001, "0", "Y"), "");
  // The range ends at 0000199 and its next number is 0000200, so nothing is left although it is
  // still marked in use.
  db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQSH0, PJZZH0, PJDQH0, SYBZ00) "
            "values (9100, 3, 9001, '0000100', '0000199', '0000200', 'Y')");
  EXPECT_EQ(CheckFPPrint(db(), "住院发票", 9001, "0", "N"), none) << "the range is used up";
  // A next number equal to the end of the range is the last paper and may still be printed.
  db().exec("update BM_PJLYQK set PJDQH0 = '0000199' where PJLYID = 9100");
  EXPECT_EQ(CheckFPPrint(db(), "住院发票", 9001, "0", "N"), "");
  EXPECT_EQ(CheckFPPrint(db(), "住院发票", 9002, "0", "N"), none) << "another operator's paper";
}

TEST_P(InvoiceChecksTest, VoidStateAndTotal) {
  // "Y" comes back only if it is passed in and the stay's settlement has a paper that is not
  // voided. The next checks break one condition at a time.
  EXPECT_EQ(GetFPVoidState(db(), "Y", kStay, 70), "Y");
  EXPECT_EQ(GetFPVoidState(db(), "N", kStay, 70), "N");
  EXPECT_EQ(GetFPVoidState(db(), "Y", kStay + 1, 70), "N");
  db().exec("update ZY_PJSYQK set PJZT00 = '1' where PJH000 = 7001");
  EXPECT_EQ(GetFPVoidState(db(), "Y", kStay, 70), "N") << "voided already";
  EXPECT_EQ(GetFPTotalAmount(db(), "N", kStay, 70, Money::fromCents(1510), Money::fromCents(999)), Money::fromCents(1510));
  // The flag picks between the two amounts passed in: "N" the first, 15.10, and "Y" the second,
  // 9.99. The paper is already voided at this point and that changes nothing.
  EXPECT_EQ(GetFPTotalAmount(db(), "Y", kStay, 70, Money::fromCents(1510), Money::fromCents(999)), Money::fromCents(999));
}

TEST_P(InvoiceChecksTest, InsuranceTextsPerSettlementAndKind) {
  // The personal account text adds both accounts: 10 + 2.5 gives 12.50.
  db().exec("update ZY_JZB000 set FBBH00 = 3, YBLB00 = 'T3', TCJJZF = 88.8, GRZHZF = 10, SBGRZH = 2.5, "
            "YBYL18 = 3, DBZBM0 = 'D01' where JZDH00 = 70");
  // Kind "7" takes its amount from this second paper, not from the settlement. For settlement 71,
  // which has no paper, it gives "0.00", while kind "1" gives an empty text.
  db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, JZDH00, YHTKJE) values (7002, 10, 70, 20.25)");
  db().exec("insert into BM_TYZD00 (NBBH00, ZDMC00, BH0000, MC0000, YXBZ00) values (990001, '医保发票显示内容', '3', '按病种付费', '1')");
  struct Case {
    const char* kind;
    qint64 settlement;
    const char* expected;
  } cases[] = {
      {"1", 70, "88.80"},
      {"2", 70, "统筹基金:88.80元 个人账户:12.50元"},
      {"3", 70, "按病种付费"},
      {"4", 70, "民政救助:3.00元"},
      {"5", 70, "单病种:D01"},
      {"6", 70, "新农合补偿:88.80元"},
      {"7", 70, "20.25"},
      {"7", 71, "0.00"},
      {"1", 71, ""},
      {"x", 70, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetYBInvoiceText(db(), c.kind, QString::number(c.settlement)), c.expected) << c.kind << " " << c.settlement;
  // Kind "6" depends on the insurance type: the fund amount is unchanged, but only T3 shows it.
  db().exec("update ZY_JZB000 set YBLB00 = 'T1' where JZDH00 = 70");
  EXPECT_EQ(GetYBInvoiceText(db(), "6", "70"), "") << "not the rural scheme";
}

TEST_P(InvoiceChecksTest, PinyinOfAName) {
  // A name the procedure does not know comes back unchanged, and an empty one stays empty.
  for (const auto& [name, py] : std::vector<std::pair<QString, QString>>{{"张收费", "ZSF"}, {"无此人", "无此人"}, {"", ""}}) {
    StoredProc p(db(), "SP_YK_GETPYWB");
    p.set("P_HZ", name);
    p.exec();
    EXPECT_EQ(p.text("P_PY"), py) << name.toStdString();
  }
}

TEST_P(InvoiceChecksTest, ViewsOfTheSettlement) {
  // Without a start date of its own, the settlement's period begins on the day of admission.
  db().exec("update ZY_JZB000 set FYQSRQ = null where JZDH00 = 70");
  QSqlQuery q = db().select("select JZKSRQ, JZJSRQ from VW_ZY_JZXX00 where JZDH00 = 70");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "20261120") << "the admission day";
  EXPECT_EQ(q.value(1).toString(), "20261130");
  // Equal counts show that the view's joins neither drop a settlement nor list one twice.
  EXPECT_EQ(db().scalar("select count(*) from VW_ZY_FP0000").toInt(),
            db().scalar("select count(*) from ZY_JZB000").toInt());
  EXPECT_EQ(db().scalar("select count(*) from VW_ZY_JZMX00 where JZDH00 = 70").toInt(), 2);
  QSqlQuery v = db().select("select YBID00, YBZYH0, DQBQMC, XKH000, BZFPGS, BZFPJE, SFJSDW from VW_ZY_FP0000 "
                            "where JZDH00 = 70");
  ASSERT_TRUE(v.next());
  EXPECT_EQ(v.value(0).toString(), "I1");
  EXPECT_EQ(v.value(1).toString(), "0");
  EXPECT_EQ(v.value(2).toString(), "测试病区");
  EXPECT_EQ(v.value(3).toString(), "K9001");
  EXPECT_EQ(v.value(4).toString(), "N");
  // With no such payment seeded, the amount must read as zero.
  EXPECT_EQ(Money::fromVariant(v.value(5)), Money());
  EXPECT_EQ(v.value(6).toString(), "N");
}

// Gives the TEST_P cases their engines; the plain TEST cases above run once and need no database.
HIS_INSTANTIATE_DB_TEST(InvoiceChecksTest);

}  // namespace
