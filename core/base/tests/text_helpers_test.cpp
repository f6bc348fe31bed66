// The conversion and formatting helpers: pinned tables of what callers print.
#include <QStandardItemModel>
#include <QTableView>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "core/session/session_state.h"
#include "core/base/text_helpers.h"
#include "testing/db_fixture.h"
#include "testing/recording_presenter.h"

using namespace his;

namespace {

// One row is fed to both the double and the Money overload, so an amount belongs here if it gives
// the same text with and without the cut to four decimals.
struct MoneyCase {
  const char* format;
  double amount;
  const char* shown;
};

// The money rule: raised to the next unit as soon as a multiple is exceeded by
// more than a thousandth of the unit, an exact half of the biased value going
// to the even neighbour, negatives moving towards zero.
const MoneyCase kMoneyCases[] = {
    {"0.0", 12.31, "12.4"},     {"0.0", 12.3, "12.3"},       {"0.0", 12.301, "12.4"},
    {"0.0", 12.3001, "12.4"},   {"0.0", 12.2001, "12.2"},    {"0.0", 0.5, "0.5"},
    {"0.0", 0.5002, "0.6"},     {"0.0", 0, "0.0"},           {"0.0", -0.04, "0.0"},
    {"0.0", -12.35, "-12.3"},   {"0.0", -12.39, "-12.3"},    {"0.0", -12.2999, "-12.2"},
    {"0.0", 1234567.89, "1234567.9"},
    {"0.00", 12.3401, "12.35"}, {"0.00", 12.34, "12.34"},    {"0.00", 0.000005, "0.00"},
    {"0.00", 0.004, "0.01"},    {"0.00", 0.0001, "0.01"},    {"0.00", -0.004, "0.00"},
    {"0.00", -12.345, "-12.34"}, {"0.00", -12.3401, "-12.34"}, {"0.00", 100, "100.00"},
};

// Two rows worked for "0.0": 12.3001 is 123001 ten-thousandths, plus 499 makes 123500, a tie that
// moves from odd 123 to 124, so 12.4. 12.2001 makes 122500, a tie that stays on even 122, so 12.2.
TEST(FormatMoneyTest, PinnedRoundingRule) {
  for (const MoneyCase& c : kMoneyCases) {
    SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.amount));
    EXPECT_EQ(FormatMoney(c.amount, c.format).toStdString(), c.shown);
    EXPECT_EQ(FormatMoney(Money::fromDouble(c.amount), c.format).toStdString(), c.shown);
  }
}

// An amount with a fifth decimal follows the rule as written, not after a cut
// to four decimals.
TEST(FormatMoneyTest, FifthDecimalOfADoubleCounts) {
  // 0.00002 is 2 hundred-thousandths; plus 499 makes 501 of 1000, just over half, so it is raised.
  // Cut to four decimals it would be zero.
  EXPECT_EQ(FormatMoney(0.00002, "0.00"), "0.01");
  EXPECT_EQ(FormatMoney(12.30005, "0.0"), "12.3");
  EXPECT_EQ(FormatMoney(-0.00002, "0.00"), "0.00");
  // 200011 + 4990 = 205001, and divided by 10000 that is just past 20.5, so 2.1. With four
  // decimals it would be the tie itself and stay on the even 20, shown as 2.0.
  EXPECT_EQ(FormatMoney(2.00011, "0.0"), "2.1");
}

TEST(FormatMoneyTest, NumberPicturesOfPrintedDocuments) {
  // Pictures round without the bias of FormatMoney: 0.004 gives 0.00 here but 0.01 there, and
  // -12.345 gives -12.35 here but -12.34 there. A # drops the zero before the point, and what
  // follows the picture, such as a blank, is kept.
  struct Case { const char* amount; const char* picture; const char* shown; };
  const Case cases[] = {
      {"0", "#.00", ".00"},          {"0.5", "#.00", ".50"},        {"-0.5", "#.00", "-.50"},
      {"350.5", "#.00", "350.50"},   {"-350.5", "#.00", "-350.50"}, {"12.345", "#.00", "12.35"},
      {"-12.345", "0.00", "-12.35"}, {"0", "0.00", "0.00"},         {"0.004", "0.00", "0.00"},
      {"1200", "#.00 ", "1200.00 "}, {"0.2", "#.00 ", ".20 "},
      {"0", "#,###.00", ".00"},      {"0.5", "#,###.00", ".50"},    {"999.994", "#,###.00", "999.99"},
      {"1000", "#,###.00", "1,000.00"}, {"-1234567.8", "#,###.00", "-1,234,567.80"},
      {"123456", "#,###.00", "123,456.00"}, {"-100", "#,###.00", "-100.00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatMoneyPicture(*Money::parse(c.amount), c.picture).toStdString(), c.shown) << c.amount << " " << c.picture;
  // A picture must begin with one of the three known forms; a near miss is refused, not
  // approximated.
  EXPECT_THROW(FormatMoneyPicture(Money(), "#,##0.00"), std::invalid_argument);
}

TEST(FormatMoneyTest, UsesTheSessionMoneyFormat) {
  // The session outlives this test, so its format is put back at the end. EXPECT carries on after
  // a failure; an ASSERT in between would return before the restore.
  const QString saved = Session().MoneyFormat;
  Session().MoneyFormat = "0.0";
  EXPECT_EQ(FormatMoney(12.31), "12.4");
  Session().MoneyFormat = "0.00";
  EXPECT_EQ(FormatMoney(12.31), "12.31");
  EXPECT_EQ(FormatMoney(Money::fromCents(-505)), "-5.05");
  Session().MoneyFormat = saved;
}

TEST(FormatAmountCapitalsTest, PinnedTexts) {
  // Catches the message boxes, so the last check can prove that no amount here, the largest
  // accepted one included, raised the overflow box.
  his::testing::RecordingPresenter messages;
  const struct {
    double amount;
    const char* text;
  } cases[] = {
      {0, "零元"},
      {0.05, "伍分"},
      {0.1, "壹角整"},
      {1, "壹元整"},
      {1.5, "壹元伍角整"},
      {10.10, "壹拾元零壹角整"},
      {100.5, "壹佰元零伍角整"},
      {1010, "壹仟零壹拾元整"},
      {1234.56, "壹仟贰佰叁拾肆元伍角陆分"},
      {-1234.56, "壹仟贰佰叁拾肆元伍角陆分"},
      {10000, "壹万元整"},
      {20000.5, "贰万元零伍角整"},
      {100000000.00, "壹亿元整"},
      {100000001, "壹亿零壹元整"},
      {100010000.01, "壹亿零壹万元零壹分"},
      {9999999999999.99, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.amount));
    EXPECT_EQ(FormatAmountCapitals(c.amount).toStdString(), c.text);
  }
  // 1010 cents go straight to the Money overload and must read like 10.10 in the table.
  EXPECT_EQ(FormatAmountCapitals(Money::fromCents(1010)), "壹拾元零壹角整");
  EXPECT_TRUE(messages.shown.isEmpty());
}

TEST(FormatAmountCapitalsTest, OverflowShowsTheBoxAndGivesNothing) {
  his::testing::RecordingPresenter messages;
  // This is 0.01 above the largest accepted amount. The limit applies to the absolute value, so
  // the negative amount is refused as well.
  EXPECT_EQ(FormatAmountCapitals(10000000000000.0), "");
  EXPECT_EQ(FormatAmountCapitals(-10000000000000.0), "");
  EXPECT_EQ(FormatAmountCapitals(std::numeric_limits<double>::infinity()), "");
  // ASSERT ends the test if a box is missing, because the next lines index into the list. Three
  // calls must show one box each.
  ASSERT_EQ(messages.shown.size(), 3);
  EXPECT_EQ(messages.shown[0].text, "金额溢出.");
  EXPECT_EQ(messages.shown[0].kind, BoxError);
}

TEST(NumberTextTest, SafeConversions) {
  EXPECT_EQ(StrToFloatSafe(""), 0);
  EXPECT_EQ(StrToFloatSafe("   "), 0);
  EXPECT_EQ(StrToFloatSafe(" 12.5 "), 12.5);
  // A decimal comma is not read as a point: the whole text fails and gives 0, not 1.
  EXPECT_EQ(StrToFloatSafe("1,5"), 0);
  EXPECT_EQ(StrToFloatSafe("abc"), 0);
  EXPECT_EQ(StrToFloatSafe("-3"), -3);
  // Qt parses "nan" as a number, so the check for finite values is what turns it into 0.
  EXPECT_EQ(StrToFloatSafe("nan"), 0);
  EXPECT_EQ(StrToFloatOrZero(" "), 0);
  EXPECT_EQ(StrToFloatOrZero("7"), 7);
  EXPECT_EQ(FloatToStrSafe(0.1, "x"), "0.1");
  EXPECT_EQ(FloatToStrSafe(12, "x"), "12");
  EXPECT_EQ(FloatToStrSafe(-0.0, "x"), "0");
  EXPECT_EQ(FloatToStrSafe(std::nan(""), "x"), "x");
  // Zero, a negative number and a text that is no number all become 1, so the result stays above
  // zero.
  EXPECT_EQ(ToPositiveNumberText("0"), "1");
  EXPECT_EQ(ToPositiveNumberText("-3"), "1");
  EXPECT_EQ(ToPositiveNumberText("abc"), "1");
  EXPECT_EQ(ToPositiveNumberText(" 2.5"), "2.5");
  EXPECT_EQ(ReplaceBlankWithZero("  "), "0");
  EXPECT_EQ(ReplaceBlankWithZero(" a "), " a ");
  EXPECT_EQ(ChooseVariant(true, QVariant(1), QVariant("b")), QVariant(1));
  EXPECT_EQ(ChooseVariant(false, QString("a"), QString("b")), "b");
}

TEST(NumberTextTest, RoundNumber) {
  // Mode 0 rounds with a small upward bias, so 2.675 goes to 2.68 but -2.675 to -2.67. Mode 1 goes
  // up to the next step, so -1.5 gives -1. Modes 2 and -1 stand for unknown ones, which give 0.
  const struct {
    int mode, decimals;
    double value, expected;
  } cases[] = {
      {0, 2, 2.675, 2.68}, {0, 2, -2.675, -2.67}, {0, 0, 2.5, 3}, {0, 0, 3.5, 4}, {0, 1, 1.04, 1.0},
      {1, 1, 2.01, 2.1},   {1, 1, 2.1, 2.1},      {1, 0, -1.5, -1}, {1, 2, 0.0001, 0.01},
      {2, 2, 5, 0},        {-1, 2, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.decimals) + "/" + std::to_string(c.value));
    // Dividing by a power of ten need not hit the literal bit for bit, so the comparison allows a
    // few units in the last place.
    EXPECT_DOUBLE_EQ(RoundNumber(c.mode, c.decimals, c.value), c.expected);
  }
}

TEST(DateTextTest, ParseAndFormat) {
  EXPECT_EQ(ParseDateYMD("20260214"), QDateTime(QDate(2026, 2, 14), QTime(0, 0)));
  // Blank text gives the current time as well as the date, so just the date part can be compared.
  EXPECT_EQ(ParseDateYMD("  ").date(), QDate::currentDate());
  EXPECT_THROW(ParseDateYMD("2026021x"), std::invalid_argument);
  // Eight digits are not enough: there is no 30 February.
  EXPECT_THROW(ParseDateYMD("20260230"), std::invalid_argument);
  EXPECT_EQ(FormatDateCn("20260214"), "2026年02月14日");
  EXPECT_EQ(FormatDateCn(" "), "2000年01月01日");
}

TEST(DateTextTest, CompleteTimeText) {
  // The length as typed picks the form, and blanks count: " 0830" has five characters and splits
  // into " 0", "83" and "0". Lengths 0, 8 and 9 give the fixed 01:00:00.
  const struct {
    const char* typed;
    const char* full;
  } cases[] = {
      {"8", "80:00:00"},      {"08", "08:00:00"},      {"083", "08:30:00"},      {"0830", "08:30:00"},
      {"08301", "08:30:10"},  {"083015", "08:30:15"},  {"08:30:1", "08:30:10"},  {"08:30:15", "01:00:00"},
      {"", "01:00:00"},        {" 8", " 8:00:00"},      {"8 ", "8 :00:00"},       {" 0830", " 0:83:00"},
      {"08:30:15 ", "01:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(CompleteTimeText(c.typed).toStdString(), c.full) << c.typed;
}

TEST(DateTextTest, AddOneSecond) {
  EXPECT_EQ(AddOneSecond("20260214 08:30:15"), "20260214 08:30:16");
  EXPECT_EQ(AddOneSecond("20261231 23:59:59"), "20270101 00:00:00");
  EXPECT_EQ(AddOneSecond("20260228 23:59:59"), "20260301 00:00:00");
  // Text that cannot be read as a date and a time comes back unchanged, without an exception.
  EXPECT_EQ(AddOneSecond("not a time"), "not a time");
  EXPECT_EQ(AddOneSecond("20260230 08:00:00"), "20260230 08:00:00");
}

// Ages on 14 March 2026. The birthday counts: a year or month is complete
// only on its day, and nothing comes out negative.
const QDate kToday(2026, 3, 14);

TEST(AgeTest, AgeText) {
  // Years show from 12 whole months, months from 7 to 11, days below that. 20250315 is one day
  // short of 12 months, so 11. 20260220 has no whole month yet: 8 days of February and 14 of March
  // make 22.
  const struct {
    const char* birth;
    const char* age;
  } cases[] = {
      {"19900314", "36岁"}, {"19900315", "35岁"},  // the day before the birthday
      {"20250314", "1岁"},  {"20250315", "11月"},
      {"20250610", "9月"},  {"20251110", "124天"},  // six months or less: days
      {"20260301", "13天"}, {"20260220", "22天"},   // not today's day minus the birth day (-6)
      {"20260314", "0天"},  {"20260320", "0天"},    // a birth after today
      {"2026031", ""},      {" 2026031 ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetAgeTextOn(c.birth, kToday).toStdString(), c.age) << c.birth;
  // Seven digits give an empty text, but eight characters that form no date throw.
  EXPECT_THROW(GetAgeTextOn("2026ab14", kToday), std::invalid_argument);
  EXPECT_THROW(GetAgeTextOn("20260230", kToday), std::invalid_argument);
}

TEST(AgeTest, YearsAndMonths) {
  // Unlike GetAgeTextOn, this shows months from the first whole one, with two digits. The years
  // part, even 0岁, appears once the calendar year has changed: 20251225 gives 0岁02月, while
  // 20260110 gives 02月.
  const struct {
    const char* birth;
    const char* age;
  } cases[] = {
      {"20251110", "0岁04月"}, {"20251120", "0岁03月"}, {"20251225", "0岁02月"},
      {"19900314", "36岁"},    {"19900214", "36岁01月"}, {"19891001", "36岁05月"},
      {"19890301", "37岁"},    {"19890315", "36岁11月"}, {"20160213", "10岁01月"},
      {"20260110", "02月"},    {"20260301", "13天"},     {"20260220", "22天"},
      {"20260401", "0天"},     {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GetAgeYearsMonthsTextOn(c.birth, kToday).toStdString(), c.age) << c.birth;
  // A month ends on the last day of a shorter month.
  EXPECT_EQ(GetAgeYearsMonthsTextOn("20260131", QDate(2026, 2, 28)), "01月");
  // 2025 has no 29 February, so the 28th completes the twelfth month.
  EXPECT_EQ(GetAgeYearsMonthsTextOn("20240229", QDate(2025, 2, 28)), "1岁");
}

TEST(AgeTest, AgeParts) {
  // Kind 1 gives the years and kind 2 the months, both taken from the text 36岁05月.
  EXPECT_EQ(GetAgePartOn(1, QDate(1989, 10, 1), kToday), "36");
  EXPECT_EQ(GetAgePartOn(2, QDate(1989, 10, 1), kToday), "05");
  // A part that the text lacks comes back empty, not as 0: 02月 has no years, 36岁 has no months and
  // 13天 has neither.
  EXPECT_EQ(GetAgePartOn(1, QDate(2026, 1, 10), kToday), "");
  EXPECT_EQ(GetAgePartOn(2, QDate(2026, 1, 10), kToday), "02");
  EXPECT_EQ(GetAgePartOn(2, QDate(1990, 3, 14), kToday), "");
  EXPECT_EQ(GetAgePartOn(1, QDate(2026, 3, 1), kToday), "");
}

TEST(TextTest, PaddingAndFields) {
  EXPECT_EQ(PadLeft("7", 3, '0'), "007");
  // Padding never cuts: a text longer than the width comes back whole.
  EXPECT_EQ(PadLeft("1234", 3, '0'), "1234");
  EXPECT_EQ(PadRight("ZY1", 6), "ZY1   ");
  EXPECT_EQ(PadRight("", 2, '*'), "**");
  EXPECT_EQ(GetNthField("a;b;c", ";", 2), "b");
  EXPECT_EQ(GetNthField("a;b;c", ";", 3), "c");
  EXPECT_EQ(GetNthField("a;b;c", ";", 4), "");
  // The closing separator ends field 2 and opens no third one, so "a;b;" has the same fields as
  // "a;b".
  EXPECT_EQ(GetNthField("a;b;", ";", 2), "b");
  EXPECT_EQ(GetNthField("a;b;", ";", 3), "");
  EXPECT_EQ(GetNthField("a;b;c", ";", 0), "");
  EXPECT_EQ(GetNthField(" a||b ", "||", 2), "b");
}

TEST(BuildSqlInListTest, SplitsIntoListsOfAtMostK) {
  // Five values at two per list make three lists joined by or. The text is compared character by
  // character, double blank included, so a change of spacing in the builder must be made here too.
  EXPECT_EQ(BuildSqlInList("1,2,3,4,5", "BRID00", 2),
            "( BRID00 in (-9999)  or BRID00 in (1,2) or BRID00 in (3,4) or BRID00 in (5) )");
  EXPECT_EQ(BuildSqlInList("1,2,3", "a.BRID00", 3), "( a.BRID00 in (-9999)  or a.BRID00 in (1,2,3) )");
  // With no values the -9999 list is all that remains, which keeps the clause valid SQL.
  EXPECT_EQ(BuildSqlInList("", "BRID00", 3), "( BRID00 in (-9999)  )");
  EXPECT_EQ(BuildSqlInList(" 1 , 2 ,", "BRID00", 5), "( BRID00 in (-9999)  or BRID00 in (1,2) )");
  // Quoted codes bring a quoted -9999, so one clause does not mix texts and numbers.
  EXPECT_EQ(BuildSqlInList("'01','02','03'", "ZFFSBH", 2),
            "( ZFFSBH in ('-9999')  or ZFFSBH in ('01','02') or ZFFSBH in ('03') )");
}

TEST(BuildSqlInListTest, RefusesWhatIsNoCode) {
  // One bad part refuses the whole list; nothing is dropped or repaired. In "1,'a'" both parts are
  // valid alone, and the mix of number and code is what throws.
  const char* hostileLists[] = {
      "1) or 1=1 --", "1;drop table BM_BMBM00", "'a' or 'x'='x'", "'a''b'", "'a'||'b'",
      "0x10",         "1 2",                    "1,'a'",          "'a\\'",
  };
  for (const char* list : hostileLists)
    EXPECT_THROW(BuildSqlInList(list, "BRID00", 10), std::invalid_argument) << list;
  // The column name goes into the SQL text as well, so it has its own check.
  EXPECT_THROW(BuildSqlInList("1", "BRID00) or (1=1", 10), std::invalid_argument);
  EXPECT_THROW(BuildSqlInList("1", "", 10), std::invalid_argument);
  // Zero values per list would leave the building loop without progress.
  EXPECT_THROW(BuildSqlInList("1", "BRID00", 0), std::invalid_argument);
}


TEST(ShowPasswordBoxTest, SameResultAsTheInputBox) {
  his::testing::RecordingPresenter messages;
  // The answers are used in this order: an accepted one with blanks around it, then a cancelled
  // one with text typed.
  messages.inputAnswers.push_back({true, " s3cret "});
  messages.inputAnswers.push_back({false, "typed"});
  QString text = "x";
  EXPECT_TRUE(ShowPasswordBox("请输入密码:", &text));
  EXPECT_EQ(text, "s3cret");
  EXPECT_FALSE(ShowPasswordBox("请输入密码:", &text));
  // Cancelling empties the variable, which still held s3cret from the first call, and what was
  // typed is not passed on.
  EXPECT_EQ(text, "");
  ASSERT_EQ(messages.shown.size(), 2);
  EXPECT_EQ(messages.shown[0].text, "请输入密码:");
}

}  // namespace
