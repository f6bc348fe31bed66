// The amount rules of the item grid, the checks before saving and the
// comma-list rule of the item picker: plain rules, no database.
#include <gtest/gtest.h>

#include "charges/charge_amounts.h"
#include "charges/charge_entry_service.h"
#include "charges/item_picker_service.h"
#include "charges/picker_lists_service.h"

namespace his::charges {
namespace {

// Builds a row that passes the checks before saving: item, department and doctor are filled in.
// The amount and its shares are left for the recalculation, and a blank ratio or reduction can be
// tested by leaving the argument out.
ChargeRow Row(const QString& price, const QString& quantity, const QString& ratio = {}, const QString& reduction = {}) {
  ChargeRow r;
  r.itemName = QStringLiteral("项目");
  r.price = price;
  r.quantity = quantity;
  r.selfRatio = ratio;
  r.reductionRatio = reduction;
  r.deptName = QStringLiteral("内科");
  r.doctorName = QStringLiteral("李明");
  return r;
}

TEST(ChargeRecalc, RowsAreExactAndRoundHalfToEven) {
  struct Case {
    const char* what;
    QString price, quantity, ratio, reduction;
    bool wholeSelfPaid;
    QString shownPrice, amount, selfPaid, billed, other;
  };
  // For the ratio split, 33.33 times 3 is 99.99; a fifth of it is 19.998, rounded to 20.00, and
  // the remaining 79.99 is billed. With ratio 0.3 and reduction 0.1, the 10.00 comes off the
  // patient's 30.00 and moves to other, while billed stays 70.00. A blank quantity counts as 1.
  const Case cases[] = {
      {"price to four decimals", "12.34567", "1", "1", "0", false, "12.3457", "12.35", "12.35", "0.00", "0.00"},
      {"a half fen goes to even", "0.125", "1", "1", "0", false, "0.125", "0.12", "0.12", "0.00", "0.00"},
      {"odd fen rounds up at the half", "0.135", "1", "1", "0", false, "0.135", "0.14", "0.14", "0.00", "0.00"},
      {"no binary drift", "0.1", "3", "1", "0", false, "0.10", "0.30", "0.30", "0.00", "0.00"},
      {"ratio split", "33.33", "3", "0.2", "0", false, "33.33", "99.99", "20.00", "79.99", "0.00"},
      {"ratio with a reduction", "100", "1", "0.3", "0.1", false, "100.00", "100.00", "20.00", "70.00", "10.00"},
      {"insured stay wholly self-paid", "100", "2", "0.1", "0", true, "100.00", "200.00", "200.00", "0.00", "0.00"},
      {"blank ratio is self-paid", "8", "", "", "", false, "8.00", "8.00", "8.00", "0.00", "0.00"},
      {"zero price", "0", "5", "0.5", "0", false, "0.00", "0.00", "0.00", "0.00", "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ChargeRow> rows = {Row(c.price, c.quantity, c.ratio, c.reduction)};
    // The row is worked out first and the grid afterwards, which adds the totals and applies the
    // whole-self-paid rule.
    RecalcRow(rows[0]);
    const RecalcResult r = RecalcGrid(rows, c.wholeSelfPaid);
    ASSERT_EQ(r.error, RecalcError::None);
    EXPECT_EQ(rows[0].price, c.shownPrice);
    EXPECT_EQ(rows[0].amount, c.amount);
    EXPECT_EQ(rows[0].selfPaid, c.selfPaid);
    EXPECT_EQ(rows[0].billed, c.billed);
    EXPECT_EQ(rows[0].other, c.other);
    // The shares must add up to the total to the last fen, so rounding one share may not lose or
    // create money.
    EXPECT_EQ(r.totals.total, r.totals.selfPaid + r.totals.billed + r.totals.other);
  }
}

TEST(ChargeRecalc, ANonNumericPriceOrQuantityIsResetAndReportedWithoutTotals) {
  struct Case { QString price, quantity; RecalcError error; QString price2, quantity2; const char* text; };
  // A bad price falls back to "0" and a bad quantity to "1", while the other field keeps what was
  // typed. "1e3" is refused although it is a number in floating-point notation.
  const Case cases[] = {
      {"abc", "2", RecalcError::BadPrice, "0", "2", "您所输入的金额不是有效的金额,请重新输入!"},
      {"5", "2x", RecalcError::BadQuantity, "5", "1", "您所输入的数量不是有效的数值,请核对后重新输入!"},
      {"1e3", "1", RecalcError::BadPrice, "0", "1", "您所输入的金额不是有效的金额,请重新输入!"},
  };
  for (const Case& c : cases) {
    std::vector<ChargeRow> rows = {Row("10", "1"), Row(c.price, c.quantity)};
    const RecalcResult r = RecalcGrid(rows, false);
    EXPECT_EQ(r.error, c.error);
    // The row is a zero-based index, here the second row.
    EXPECT_EQ(r.row, 1);
    EXPECT_EQ(rows[1].price, c.price2);
    EXPECT_EQ(rows[1].quantity, c.quantity2);
    // The first row is a valid 10.00, yet no partial total is given while another row is in error.
    EXPECT_TRUE(r.totals.total.isZero());
    EXPECT_EQ(RecalcErrorText(r.error), QString::fromUtf8(c.text));
  }
}

// Kind "0" puts a document number in the prescription list and kind "1" in the document list. The
// second row with CF1 must not repeat it.
TEST(ChargeRecalc, TotalsListsAndBlankRows) {
  std::vector<ChargeRow> rows = {Row("10", "2"), Row("5.5", "1")};
  ChargeRow rx = Row("", "");
  rx.docNo = "CF1";
  rx.kind = "0";
  ChargeRow rxAgain = rx;
  ChargeRow yj = Row("", "");
  yj.docNo = "77";
  yj.kind = "1";
  // Has neither an item nor a document number, so the leftover strength and department are
  // expected to be cleared.
  ChargeRow blank;
  blank.strength = "x";
  blank.deptName = "stale";
  rows.insert(rows.end(), {rx, yj, rxAgain, blank});
  for (ChargeRow& r : rows) RecalcRow(r);
  const RecalcResult r = RecalcGrid(rows, false);
  // Only the typed rows count: 2 times 10.00 plus 5.50. The document rows have no price and add
  // nothing.
  EXPECT_EQ(r.totals.total, Money::fromCents(2550));
  EXPECT_EQ(r.prescriptions, QStringList{"CF1"});
  EXPECT_EQ(r.documents, QStringList{"77"});
  EXPECT_EQ(rows.back().strength, QString());
  EXPECT_EQ(rows.back().deptName, QString());
  EXPECT_EQ(rows[0].strength, QStringLiteral("次"));
}

TEST(ChargeChecks, RowRefusalsNameTheRow) {
  struct Case { const char* what; ChargeRow row; RowRefusal refusal; const char* text; };
  ChargeRow negative = Row("10", "-1");
  ChargeRow negativeOther = Row("10", "1");
  // Set by hand, because quantity and price are positive here: one negative share is enough for
  // the refusal.
  negativeOther.other = "-0.01";
  ChargeRow noDept = Row("10", "1");
  noDept.deptName.clear();
  ChargeRow noDoctor = Row("10", "1");
  // A name of blanks counts as missing.
  noDoctor.doctorName = " ";
  const Case cases[] = {
      {"negative quantity", negative, RowRefusal::Negative, "金额出现负值，非法操作！请重新输入！"},
      {"negative other share", negativeOther, RowRefusal::Negative, "金额出现负值，非法操作！请重新输入！"},
      {"no department", noDept, RowRefusal::NoDepartment, "请在第2行输入科室名称！"},
      {"no doctor", noDoctor, RowRefusal::NoDoctor, "请在第2行输入医生名称！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The row under test sits between a good row and a blank one. Its index is 1 while the message
    // says row 2, and the blank row at the end must not be refused for lacking a department.
    const RowCheck check = CheckRows({Row("1", "1"), c.row, ChargeRow{}});
    EXPECT_EQ(check.refusal, c.refusal);
    EXPECT_EQ(check.row, 1);
    EXPECT_EQ(RowRefusalText(check), QString::fromUtf8(c.text));
  }
  EXPECT_EQ(CheckRows({Row("1", "1"), ChargeRow{}}).refusal, RowRefusal::None);
}

TEST(ChargeChecks, BalanceWarnings) {
  // The same account serves all the cases. Its figures are chosen so that the limits differ:
  // 100.00 + 10.00 arrears = 110.00 for the balance, and 80.00 + 10.00 = 90.00 for the
  // pre-deducted balance, which is also the usable sum.
  AccountBalance a;
  a.found = true;
  a.categoryId = 2;
  a.balance = Money::fromCents(10000);
  a.preDeducted = Money::fromCents(8000);
  a.arrears = Money::fromCents(1000);
  a.usable = Money::fromCents(9000);
  struct Case {
    const char* what;
    int category;
    bool insured;
    QString sfjsdw, param;
    std::int64_t selfPaidCents;
    bool askInsured, refuse, askPreDeducted;
    QString display;
    // The default lets the ordinary cases leave this out; only the approved ones set it.
    bool approved = false;
  };
  // A charge of 115.00 exceeds 110.00 by the 5.00 shown as "-5.00"; an insured 91.00 exceeds the
  // usable 90.00 by 1.00. Exactly 90.00 still passes. An approved charge shows no figure, and the
  // parameter "Y" that switches the check off elsewhere does not stop its refusal.
  const Case cases[] = {
      {"approved: balance short, SFJSDW Y refuses", 2, false, "Y", "Y", 11500, false, true, false, "", true},
      {"approved: insured gets only the pre-deducted question", 2, true, "Y", "N", 11500, false, false, true, "", true},
      {"approved: within the pre-deducted balance", 2, true, "Y", "N", 9000, false, false, false, "", true},
      {"enough for everything", 2, false, "Y", "N", 8500, false, false, false, ""},
      {"pre-deducted short only", 2, false, "N", "N", 9500, false, false, true, ""},
      {"balance short, SFJSDW Y refuses", 2, false, "Y", "N", 11500, false, true, false, "-5.00"},
      {"balance short, SFJSDW N asks", 2, false, "N", "N", 11500, false, false, true, ""},
      {"insured beyond usable asks", 2, true, "Y", "N", 9100, true, false, false, "-1.00"},
      {"insured within usable", 2, true, "Y", "N", 9000, false, false, false, ""},
      {"parameter switches the check off", 2, false, "Y", "Y", 50000, false, false, false, ""},
      {"blank parameter means N", 2, false, "Y", "", 11500, false, true, false, "-5.00"},
      {"no account category", 0, false, "Y", "N", 50000, false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BalanceCheckInput in;
    in.categoryId = c.category;
    in.insured = c.insured;
    in.sfjsdw = c.sfjsdw;
    in.noCheckParam = c.param;
    in.selfPaid = Money::fromCents(c.selfPaidCents);
    in.account = a;
    in.approved = c.approved;
    const BalanceCheck b = CheckBalance(in);
    EXPECT_EQ(b.askInsuredShortfall, c.askInsured);
    EXPECT_EQ(b.refuseShortfall, c.refuse);
    EXPECT_EQ(b.askPreDeducted, c.askPreDeducted);
    EXPECT_EQ(b.displayText, c.display);
  }
}

TEST(ItemPickerRules, DistinctCommaListKeepsEntriesNotYetContained) {
  // An entry is dropped when its text already occurs anywhere in the list so far, not only as a
  // whole entry. So "123,12" loses the 12, which is part of 123, while in "12,123,12" the first 12
  // stays because it came earlier.
  const std::pair<QString, QString> cases[] = {
      {"12,123,12", "12,123"}, {"123,12", "123"}, {"", ""}, {"A01,B02,A01,C", "A01,B02,C"}};
  for (const auto& [in, out] : cases) EXPECT_EQ(DistinctCommaList(in), out) << in.toStdString();
}

TEST(ItemPickerRules, TheOperatorsSearchKindChoosesTheButton) {
  // Blanks around the setting are ignored. For a text it does not know, or none, the item search
  // falls back to Sequence but the other pickers to Pinyin, so the two functions cannot share one
  // result.
  const std::tuple<const char*, ItemSearchKind, PickKind> cases[] = {
      {"编码", ItemSearchKind::Code, PickKind::Code},
      {"拼音码", ItemSearchKind::Pinyin, PickKind::Pinyin},
      {" 五笔码 ", ItemSearchKind::Wubi, PickKind::Wubi},
      {"名称", ItemSearchKind::Sequence, PickKind::Pinyin},
      {"", ItemSearchKind::Sequence, PickKind::Pinyin},
  };
  for (const auto& [text, item, pick] : cases) {
    EXPECT_EQ(ItemSearchKindOf(QString::fromUtf8(text)), item) << text;
    EXPECT_EQ(PickKindOf(QString::fromUtf8(text)), pick) << text;
  }
}

TEST(ChargeAmounts, ExactDecimalsParseOnlyPlainNumbers) {
  // Grouping commas, exponents, doubled signs, a lone point and a nineteen-digit number are all
  // refused, and so is blank text. Callers get an empty optional and must test it before use.
  for (const char* bad : {"", " ", "1,000", "1e3", "--1", ".", "12.3.4", "1234567890123456789"})
    EXPECT_FALSE(ParseExactDecimal(QString::fromLatin1(bad)).has_value()) << bad;
  // Blanks and one minus sign are accepted. The half goes to the even neighbour: 2.675 becomes
  // 2.68, while 2.665 stays at 2.66.
  EXPECT_EQ(RoundHalfEven(*ParseExactDecimal(" -2.675 "), 2), -Money::fromCents(268));
  EXPECT_EQ(RoundHalfEven(*ParseExactDecimal("2.665"), 2), Money::fromCents(266));
  // In ten-thousandths, 1250 is 0.125 and 10000 is a quantity of 1, so the exact half again rounds
  // to the even 0.12.
  EXPECT_EQ(LineAmount(Money::fromUnits(1250), Money::fromUnits(10000)), Money::fromCents(12));
}

}  // namespace
}  // namespace his::charges
