// What a settlement invoice says, exact to the cent, over settlements seeded
// committed on both engines.
#include <gtest/gtest.h>

#include <functional>

#include "core/base/text_helpers.h"
#include "printing/settlement_invoice_data.h"
#include "printing/tests/invoice_test_support.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::printing;
using namespace his::printing::testing;

namespace {

// Runs against a real database with one seeded, committed stay. Tests add settlements, build the
// invoice under given settings and compare its cells, so reading, arithmetic and wording are
// covered in one pass.
class SettlementInvoiceDataTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    SeedInvoiceStay(db());
    db().exec("Commit");
  }
  // Returns the raw result, which holds either a refusal or an invoice; the refusal tests use it
  // directly. Paper 0 names no particular paper.
  InvoiceBuild build(const InvoiceSettings& s, qint64 settlement, const QString& number = "0001234",
                     qint64 paper = 0) {
    return BuildSettlementInvoice(db(), s, number, settlement, paper);
  }
  // For tests that expect an invoice. A refusal is reported with its text and an empty invoice
  // returned, so the caller's comparisons fail instead of reading an empty optional. A fatal
  // ASSERT cannot be used in a function that returns a value.
  SettlementInvoice invoice(const InvoiceSettings& s, qint64 settlement, const QString& number = "0001234") {
    InvoiceBuild b = build(s, settlement, number);
    EXPECT_FALSE(b.refusal) << (b.refusal ? b.refusal->text.toStdString() : "");
    return b.invoice.value_or(SettlementInvoice{});
  }
};

// One row of the table. The seed runs on emptied settlement tables; an empty settings function
// leaves the defaults as they are.
struct Case {
  const char* name;
  std::function<void(Database&)> seed;              // settlement 1 and its lines
  std::function<void(InvoiceSettings&)> settings;   // over the defaults
  std::function<void(const SettlementInvoice&)> check;
};

// Codes are padded to two digits, 01, 02 and so on, so that text order equals number order and 10
// does not sort before 2.
void lines(Database& db, int count, const QString& amount = "10.00") {
  for (int i = 1; i <= count; ++i)
    SeedLine(db, 1, QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("项目%1").arg(i), amount);
}

const Case kCases[] = {
    {"a zero cash balance shows the meals in the transfer refund",
     [](Database& db) {
       SeedSettlement(db, 1, {{"YSZJE0", "500"}, {"ZZZJE0", "200"}, {"XJYE00", "0"}, {"ZZYE00", "80.25"}});
       lines(db, 1);
       // The closing N keeps this line out of the medical total and puts it among the other items.
       SeedLine(db, 1, "90", "伙食费", "30.10", "N");
     },
     {},
     [](const SettlementInvoice& i) {
       EXPECT_EQ(i.cashReceived, "500.00");
       EXPECT_EQ(i.transferReceived, "200.00");
       EXPECT_EQ(i.cashRefund, "0.00");
       // With a cash balance of 0 the meals go to the transfer side: 80.25 + 30.10 = 110.35.
       EXPECT_EQ(i.transferRefund, "110.35");
       EXPECT_EQ(i.cashToCollect, "");
       EXPECT_EQ(i.otherItemsTotal, Money::fromCents(3010));
     }},
    {"a cash balance takes the meals on the cash side",
     [](Database& db) {
       SeedSettlement(db, 1, {{"XJYE00", "20"}, {"ZZYE00", "5"}});
       lines(db, 1);
       SeedLine(db, 1, "90", "伙食费", "30.10", "N");
     },
     {},
     [](const SettlementInvoice& i) {
       // Here the cash balance is not zero, so the meals are added to it, 20 + 30.10 = 50.10, and
       // the transfer balance of 5 stays unchanged.
       EXPECT_EQ(i.cashRefund, "50.10");
       EXPECT_EQ(i.transferRefund, "5.00");
     }},
    {"two marks and cash -12.50",
     [](Database& db) {
       SeedSettlement(db, 1, {{"XJYE00", "-12.50"}});
       lines(db, 1);
     },
     [](InvoiceSettings& s) { s.ZY_FPTHBJXX = " 退,补 "; },
     [](const SettlementInvoice& i) {
       EXPECT_EQ(i.cashToCollect, "补12.50");
       EXPECT_EQ(i.cashRefund, "退0.00");
       EXPECT_EQ(i.transferToCollect, "");
     }},
    {"a mark without a comma is the collect mark",
     [](Database& db) {
       SeedSettlement(db, 1, {{"XJYE00", "-12.50"}, {"ZZYE00", "-3"}});
       lines(db, 1);
     },
     [](InvoiceSettings& s) { s.ZY_FPTHBJXX = "补"; },
     [](const SettlementInvoice& i) {
       EXPECT_EQ(i.cashToCollect, "补12.50");
       EXPECT_EQ(i.cashRefund, "0.00");
       EXPECT_EQ(i.transferToCollect, "补3.00");
       EXPECT_EQ(i.transferRefund, "0.00");
     }},
    {"scheme 14 counts the personal account alone",
     [](Database& db) {
       // Category 3 with type T1 leads to scheme 14, where GRZHZF counts and the 7.5 of SBGRZH is
       // left out.
       SeedSettlement(db, 1, {{"FBBH00", 3}, {"YBLB00", "T1"}, {"GRZHZF", "40"}, {"SBGRZH", "7.5"}});
       lines(db, 1);
     },
     {},
     [](const SettlementInvoice& i) {
       EXPECT_EQ(i.accountCell, "40.00");
       EXPECT_EQ(i.accountCaption, "个人医疗帐户支付:");
     }},
    {"scheme 140 is not 14",
     [](Database& db) {
       // Type T2 leads to scheme 140. A comparison by prefix would take it for 14 and print 40.00
       // instead of 40 + 7.5 = 47.50.
       SeedSettlement(db, 1, {{"FBBH00", 3}, {"YBLB00", "T2"}, {"GRZHZF", "40"}, {"SBGRZH", "7.5"}});
       lines(db, 1);
     },
     {},
     [](const SettlementInvoice& i) { EXPECT_EQ(i.accountCell, "47.50"); }},
    {"a negative total is a refund in capitals",
     [](Database& db) {
       SeedSettlement(db, 1);
       SeedLine(db, 1, "01", "西药费", "-35.20");
     },
     {},
     [](const SettlementInvoice& i) {
       EXPECT_EQ(i.total, Money::fromCents(-3520));
       EXPECT_EQ(i.totalFigures, "-35.20");
       // The figures keep the minus sign; the capitals are made from the positive 35.20 and show
       // the refund by a suffix.
       EXPECT_EQ(i.totalCapitals, FormatAmountCapitals(Money::fromCents(3520)) + "(退款)");
     }},
    {"a reduction beside the total",
     [](Database& db) {
       SeedSettlement(db, 1, {{"JMJE00", "5"}});
       lines(db, 2);
     },
     [](InvoiceSettings& s) { s.SF_SFSYSFXMZMYHJM = "Y"; },
     [](const SettlementInvoice& i) {
       // The reduction is noted but not taken off: two lines of 10.00 stay 20.00 in figures and in
       // capitals.
       EXPECT_EQ(i.totalFigures, "20.00(减免:5.00)");
       EXPECT_EQ(i.totalCapitals, FormatAmountCapitals(Money::fromCents(2000)));
     }},
    {"billed only",
     [](Database& db) {
       SeedSettlement(db, 1, {{"JZJE00", "100"}});
       lines(db, 1);
     },
     {},
     [](const SettlementInvoice& i) {
       // With 100 billed and no account payment, the account cell is reused: caption and amount
       // both change.
       EXPECT_EQ(i.accountCaption, "记帐金额:");
       EXPECT_EQ(i.accountCell, "100.00");
     }},
    {"billed only under split invoicing",
     [](Database& db) {
       SeedSettlement(db, 1, {{"JZJE00", "100"}});
       lines(db, 1);
     },
     [](InvoiceSettings& s) { s.SF_SFCFFP = "Y"; },
     [](const SettlementInvoice& i) {
       EXPECT_EQ(i.accountCaption, "个人医疗帐户支付:");
       EXPECT_EQ(i.accountCell, "0.00");
     }},
    {"the extra insurance text in slot 17",
     [](Database& db) {
       SeedSettlement(db, 1, {{"YBYL18", "66.6"}});
       lines(db, 3);
     },
     {},
     [](const SettlementInvoice& i) {
       // Three lines still give 17 slots, because the list is filled up to carry the text in slot
       // 17. The ASSERT keeps index 16 from running past a shorter list.
       ASSERT_EQ(i.itemSlots.size(), 17u);
       EXPECT_EQ(i.itemSlots[16].amountText, "民政救助:66.60元");
       EXPECT_TRUE(i.slot17Widened);
       EXPECT_EQ(i.balanceLine, "");
     }},
    {"the extra insurance text on the balance line when slot 17 holds an amount",
     [](Database& db) {
       SeedSettlement(db, 1, {{"YBYL18", "66.6"}});
       // Seventeen lines put an amount in slot 17, so the text must move to the balance line
       // rather than replace money.
       lines(db, 17);
     },
     {},
     [](const SettlementInvoice& i) {
       EXPECT_EQ(i.itemSlots[16].amountText, "10.00");
       EXPECT_EQ(i.balanceLine, "民政救助:66.60元");
       EXPECT_FALSE(i.slot17Widened);
     }},
    {"twenty items: the last slot holds the rest",
     [](Database& db) {
       SeedSettlement(db, 1);
       lines(db, 20, "1.01");
     },
     {},
     [](const SettlementInvoice& i) {
       ASSERT_EQ(i.itemSlots.size(), 18u);
       EXPECT_EQ(i.itemSlots[16].name, "项目17");
       EXPECT_EQ(i.itemSlots[17].name, "其他");
       // Slot 18 gathers items 18 to 20, 3 x 1.01 = 3.03, so the slots still add up to the total:
       // 17.17 + 3.03 = 20.20.
       EXPECT_EQ(i.itemSlots[17].amountText, "3.03");
       Money sum;
       for (const auto& l : i.itemSlots) sum += l.amount;
       EXPECT_EQ(sum, i.total);
       EXPECT_EQ(i.totalFigures, "20.20");
     }},
    {"deposits above the second receipt's sum refund the difference",
     [](Database& db) {
       // Cash 70 plus the other items, 25.00 + 5.50 + 0.50 = 31.00, makes 101.00, which the second
       // receipt takes as deposits. Less its own sum of 31.00 it refunds 70.00.
       SeedSettlement(db, 1, {{"XJYE00", "70"}, {"ZZYE00", "0"}});
       lines(db, 1);
       SeedLine(db, 1, "90", "伙食费", "25.00", "N");
       SeedLine(db, 1, "91", "陪护费", "5.50", "N");
       SeedLine(db, 1, "92", "取暖费", "0.50", "N");
     },
     {},
     [](const SettlementInvoice& i) {
       ASSERT_TRUE(i.secondReceipt);
       const SecondReceipt& r = *i.secondReceipt;
       EXPECT_EQ(r.sum, Money::fromCents(3100));
       EXPECT_EQ(r.sumFigures, "31.00");
       EXPECT_EQ(r.sumCapitals, FormatAmountCapitals(Money::fromCents(3100)));
       EXPECT_EQ(r.item1Name, "取暖费");
       EXPECT_EQ(r.item1Amount, "0.50");
       EXPECT_EQ(r.item2Name, "陪护费");
       EXPECT_EQ(r.depositsText, "101.00");
       EXPECT_EQ(r.refund, "70.00");
       EXPECT_EQ(r.cashToCollect, "0.00");
       EXPECT_EQ(r.ward, "测试病区");
       EXPECT_EQ(r.bed, "08");
       EXPECT_EQ(r.date, "2026 年 12 月 01 日");
       EXPECT_EQ(r.cashier, "张收费");
     }},
    {"deposits below the second receipt's sum collect it in cash",
     [](Database& db) {
       // The meals reduce the cash owed on the invoice: -40 + 25 = -15. The receipt starts from
       // -15 and takes off its 25.00, leaving 40.00 to collect.
       SeedSettlement(db, 1, {{"XJYE00", "-40"}, {"ZZYE00", "0"}});
       lines(db, 1);
       SeedLine(db, 1, "90", "伙食费", "25.00", "N");
     },
     {},
     [](const SettlementInvoice& i) {
       ASSERT_TRUE(i.secondReceipt);
       EXPECT_EQ(i.cashToCollect, "15.00");
       EXPECT_EQ(i.secondReceipt->depositsText, "-15.00");
       EXPECT_EQ(i.secondReceipt->cashToCollect, "40.00");
       EXPECT_EQ(i.secondReceipt->refund, "0.00");
     }},
    {"a transfer still to collect counts once against the deposits",
     [](Database& db) {
       // Deposits are the cash refund less the transfer to collect, (100 + 30) - 50 = 80, and 80 -
       // 30 leaves 50.00. Taking the 50 off twice would leave 0.00.
       SeedSettlement(db, 1, {{"XJYE00", "100"}, {"ZZYE00", "-50"}});
       lines(db, 1);
       SeedLine(db, 1, "90", "伙食费", "30.00", "N");
     },
     {},
     [](const SettlementInvoice& i) {
       EXPECT_EQ(i.cashRefund, "130.00");
       EXPECT_EQ(i.transferToCollect, "50.00");
       ASSERT_TRUE(i.secondReceipt);
       EXPECT_EQ(i.secondReceipt->depositsText, "80.00");
       EXPECT_EQ(i.secondReceipt->refund, "50.00");
     }},
    {"no other items, no second receipt",
     [](Database& db) {
       SeedSettlement(db, 1);
       lines(db, 1);
     },
     {},
     [](const SettlementInvoice& i) { EXPECT_FALSE(i.secondReceipt); }},
    {"the header lines",
     [](Database& db) {
       SeedSettlement(db, 1, {{"FBBH00", 3}, {"YBLB00", "T1"}, {"YBZHYE", "321.5"}, {"TCJJZF", "88"},
                              {"ZFJE00", "12.34"}});
       db.exec("update ZY_BRXXB0 set YBZYH0 = 'YB77' where ZYID00 = 900001");
       lines(db, 1);
     },
     {},
     [](const SettlementInvoice& i) {
       EXPECT_EQ(i.name, "李测试");
       EXPECT_EQ(i.inpatientNo, "0000900001");
       EXPECT_EQ(i.serial, "1");
       EXPECT_EQ(i.insuranceNo, "I1");
       EXPECT_EQ(i.ward, "测试病区");
       EXPECT_EQ(i.balanceLine, "医保账户余额:321.50");
       EXPECT_EQ(i.period, "结算日期：20261120至20261130");
       EXPECT_EQ(i.registration, "注册号码:Orvinde财(99)票字第01号");
       EXPECT_EQ(i.fundCell, "88.00");
       EXPECT_EQ(i.insuranceLine, "统筹基金:88.00元");
       EXPECT_EQ(i.selfPay, "12.34");
       EXPECT_EQ(i.year + i.month + i.day, "20261201");
     }},
    {"the balance line only where card and insurance number differ",
     [](Database& db) {
       SeedSettlement(db, 1, {{"YBZHYE", "9"}});
       db.exec("update ZY_BRXXB0 set YBZYH0 = 'YB77' where ZYID00 = 900001");
       // A card number equal to the insurance number I1 is what suppresses the balance of 9.
       db.exec("update BM_BRXXB0 set YBKH00 = 'I1' where BRID00 = 900001");
       lines(db, 1);
     },
     [](InvoiceSettings& s) { s.ZY_XNHBRSFXSYBZHJE = "Y"; },
     [](const SettlementInvoice& i) { EXPECT_EQ(i.balanceLine, ""); }},
    {"public expense printed as a reduction",
     [](Database& db) {
       // Both sums are present, and the public expense takes the fund cell instead of the fund's
       // 10.00.
       SeedSettlement(db, 1, {{"FBBH00", 3}, {"YBLB00", "T1"}, {"GFJE00", "45.6"}, {"TCJJZF", "10"}});
       lines(db, 1);
     },
     {},
     [](const SettlementInvoice& i) { EXPECT_EQ(i.fundCell, "45.60(减免)"); }},
    {"a transfer refund through the terminal",
     [](Database& db) {
       SeedSettlement(db, 1, {{"ZZYE00", "60"}, {"XJYE00", "1"}, {"TCJJZF", "5"}});
       // The bank refund on the settlement's paper marks the refund as made through the terminal,
       // so the cell says POS while the insurance line keeps the transfer wording.
       db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, JZDH00, YHTKJE) values (7001, 3, 1, 60)");
       lines(db, 1);
     },
     {},
     [](const SettlementInvoice& i) {
       EXPECT_EQ(i.insuranceLine, "统筹基金:5.00元 退转账:60.00");
       EXPECT_EQ(i.transferRefund, "退POS:60.00");
     }},
};

TEST_P(SettlementInvoiceDataTest, EachSettlementSaysWhatItsInvoicePrints) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Rows reuse settlement 1, so its tables are emptied first, and the two patient fields that
    // some rows change get fixed values back.
    db().exec("delete from ZY_JZB000");
    db().exec("delete from ZY_JZMX00");
    db().exec("delete from ZY_PJSYQK");
    db().exec("update ZY_BRXXB0 set YBZYH0 = '0' where ZYID00 = 900001");
    db().exec("update BM_BRXXB0 set YBKH00 = 'C1' where BRID00 = 900001");
    c.seed(db());
    db().exec("Commit");
    InvoiceSettings s;
    s.today = "20261215";
    if (c.settings) c.settings(s);
    c.check(invoice(s, 1));
  }
}

// The number line, the audit marks and the voided-number note.
TEST_P(SettlementInvoiceDataTest, NumberLineRules) {
  SeedSettlement(db(), 42);
  SeedLine(db(), 42, "01", "西药费", "1");
  db().exec("Commit");
  // Sequence type 0 prints the serial and type 1 the settlement number, 42; the right switch moves
  // the number to the other field. A serial starting with NO: keeps the prefix, as in "NO: 42",
  // and turns on the audit marks.
  struct NumberCase {
    const char* number;
    const char* seqType;
    const char* right;
    const char* left;
    const char* rightExpected;
    bool marks;
  } cases[] = {
      {"0001234", "0", "N", "0001234", "", false},
      {"0001234", "0", "Y", "", "0001234", false},
      {"0001234", "1", "N", "42", "", false},
      {"NO:0001234", "1", "N", "NO: 42", "", true},
      {"NO:0001234", "0", "Y", "", "NO:0001234", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.number) + " " + c.seqType + " " + c.right);
    InvoiceSettings s;
    s.ZY_FZFPDYPJXHLX = c.seqType;
    s.ZY_FPXHSFXSZYSJ = c.right;
    const SettlementInvoice i = invoice(s, 42, c.number);
    EXPECT_EQ(i.numberLeft, c.left);
    EXPECT_EQ(i.numberRight, c.rightExpected);
    EXPECT_EQ(i.auditMarks[0] + i.auditMarks[1] + i.auditMarks[2], c.marks ? "稽核联" : "");
  }
  InvoiceSettings s;
  // The note needs the switch, a callback that supplies the old serial, and a serial other than 0;
  // each is missing once below.
  s.ZY_SFTSDYZSFP = "Y";
  EXPECT_EQ(invoice(s, 42).voidedNote, "") << "the reprint form is not open";
  s.reprintSerial = [] { return std::optional<QString>("0000777"); };
  EXPECT_EQ(invoice(s, 42).voidedNote, "票据号0000777已作废");
  s.reprintSerial = [] { return std::optional<QString>("0"); };
  EXPECT_EQ(invoice(s, 42).voidedNote, "");
  s.ZY_SFTSDYZSFP = "N";
  s.reprintSerial = [] { return std::optional<QString>("0000777"); };
  EXPECT_EQ(invoice(s, 42).voidedNote, "");
}

TEST_P(SettlementInvoiceDataTest, CashierAndDateBySite) {
  SeedSettlement(db(), 42);
  SeedLine(db(), 42, "01", "西药费", "1");
  db().exec("Commit");
  InvoiceSettings s;
  // An id equal to badgeSite prints the cashier's staff number, one equal to pinyinSite the pinyin
  // initials; another or empty id prints the name.
  s.badgeSite = "3001";
  s.pinyinSite = "3002";
  s.today = "20261215";
  for (const auto& [site, cashier] : std::vector<std::pair<QString, QString>>{
           {"3001", "K9001"}, {"3002", "ZSF"}, {"3003", "张收费"}, {"", "张收费"}}) {
    s.hospitalId = site;
    EXPECT_EQ(invoice(s, 42).cashier, cashier) << site.toStdString();
  }
  // A name the staff list does not hold is its own pinyin.
  db().exec("update ZY_JZB000 set JZYXM0 = '外来人' where JZDH00 = 42");
  db().exec("Commit");
  s.hospitalId = "3002";
  EXPECT_EQ(invoice(s, 42).cashier, "外来人");
  EXPECT_EQ(invoice(s, 42).date, "20261201");
  // The blanks must not matter. The switch replaces the settlement date, 1 December, with today,
  // 15 December.
  s.ZY_FPRQDYSFXSDYRQ = " Y ";
  const SettlementInvoice today = invoice(s, 42);
  EXPECT_EQ(today.year + "-" + today.month + "-" + today.day, "2026-12-15");
}

TEST_P(SettlementInvoiceDataTest, RefusalsShowTheirTextsAndWriteNothing) {
  // 50 is refused for its zero self-pay. 51 pays 10 and passes that test, but under split
  // invoicing neither of its lines is printable: one is seeded with a closing 0, the other with N.
  SeedSettlement(db(), 50, {{"FBBH00", 5}, {"ZFJE00", "0"}});
  SeedLine(db(), 50, "01", "西药费", "10");
  SeedSettlement(db(), 51, {{"ZFJE00", "10"}});
  SeedLine(db(), 51, "01", "西药费", "10", "Y", "0");
  SeedLine(db(), 51, "90", "伙食费", "10", "N");
  db().exec("Commit");
  InvoiceSettings split;
  split.SF_SFCFFP = "Y";
  struct RefusalCase {
    qint64 settlement;
    const char* text;
  } cases[] = {{50, "公费病人发票的自付金额为零,系统自动不打印该发票!"}, {51, "查找不到打印的收费项目，发票不打印！"}};
  for (const auto& c : cases) {
    const InvoiceBuild b = build(split, c.settlement);
    ASSERT_TRUE(b.refusal);
    EXPECT_FALSE(b.invoice);
    ShowInvoiceRefusal(*b.refusal);
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text, c.text);
    EXPECT_EQ(messages.shown.back().caption, "系统提示");
    EXPECT_FALSE(db().holdsWrites());
  }
  // Without split invoicing both print.
  EXPECT_TRUE(build(InvoiceSettings{}, 50).invoice);
  EXPECT_TRUE(build(InvoiceSettings{}, 51).invoice);
}

TEST_P(SettlementInvoiceDataTest, SubstituteLinesAndTheirTotal) {
  SeedSettlement(db(), 60);
  SeedLine(db(), 60, "01", "西药费", "100");
  // Substitute lines replace the settlement's own line. They are inserted in reverse to show the
  // ordering by code, and the total is theirs: 29.70 + 70.25 = 99.95, not 100.
  db().exec("insert into ZY_BZFPMX (JZDH00, XMBH00, XMMC00, XMJE00) values (60, '02', '医保甲类', 70.25)");
  db().exec("insert into ZY_BZFPMX (JZDH00, XMBH00, XMMC00, XMJE00) values (60, '01', '医保乙类', 29.70)");
  db().exec("Commit");
  const SettlementInvoice i = invoice(InvoiceSettings{}, 60);
  ASSERT_EQ(i.itemSlots.size(), 2u);
  EXPECT_EQ(i.itemSlots[0].name, "医保乙类");
  EXPECT_EQ(i.itemSlots[1].amountText, "70.25");
  EXPECT_EQ(i.totalFigures, "99.95");
}

TEST_P(SettlementInvoiceDataTest, AMissingSettlementStillBuildsEmpty) {
  const InvoiceBuild b = build(InvoiceSettings{}, 999);
  ASSERT_TRUE(b.refusal);  // no item lines
  EXPECT_EQ(b.refusal->text, "查找不到打印的收费项目，发票不打印！");
  // Reading a settlement that does not exist gives defaults instead of an error; the builder then
  // refuses for want of item lines.
  const InvoiceSource s = ReadInvoiceSource(db(), 999, 0);
  EXPECT_FALSE(s.found);
  EXPECT_EQ(s.YBID00, "0");
  EXPECT_EQ(s.paperKind, 0);
}

HIS_INSTANTIATE_DB_TEST(SettlementInvoiceDataTest);

}  // namespace
