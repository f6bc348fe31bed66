// The admission-time guarantee entry: its checks in order and the guarantors
// of each kind.
#include <gtest/gtest.h>

#include "core/base/crypto.h"
#include "deposits/guarantee_entry_service.h"
#include "deposits/guarantee_service.h"
#include "testing/db_fixture.h"

namespace his::deposits {
namespace {

// Checks the admission-time entry rules as a plain function, and then the lists of guarantors and
// their passwords against a database. The entry test passes the current time and the limit in days
// as arguments, so its result does not depend on the day it runs. A refusal comes back as a text
// and the name of the field at fault, and an accepted entry leaves both empty. The database test
// reads the list for each kind and checks a typed password in a separate call, because the list
// leaves the password out.
TEST(GuaranteeEntry, ChecksRunInTheDialogsOrder) {
  const QDateTime now(QDate(2026, 12, 14), QTime(10, 0, 0));
  const Guarantor withPassword{7, "李担保", "B7", "内科", EncodePassword("abc")};
  const Guarantor without{8, "周审核", "B8", "内科", ""};
  const auto entry = [&](std::optional<Guarantor> g, const QString& pw, const QString& amount, QDate d, QTime t,
                         const QString& kind = "1") {
    GuaranteeEntry e;
    e.kind = kind;
    // The label goes into the refusal text, so the same missing person is reported as 担保人 for kind
    // 1 and as 欠费审核人 for kind 2.
    e.nameLabel = kind == "1" ? QStringLiteral("担保人") : QStringLiteral("欠费审核人");
    e.chosen = g;
    e.typedPassword = pw;
    e.amountText = amount;
    e.endDate = d;
    e.endTime = t;
    return e;
  };
  const QDate today = now.date();
  struct Case {
    const char* what;
    GuaranteeEntry e;
    int days;
    // The limit is counted in days and ignores the time. With 30 days, day 30 at 23:59:59 passes
    // and day 31 at 00:00 is refused, and a limit of 0 sets no bound at all. The lower bound is
    // exact to the second: 09:59:59 is refused, 10:00:00 is accepted.
    QString text, field;
  } cases[] = {
      {"no guarantor", entry(std::nullopt, "", "10", today, QTime(12, 0)), 0, "请先输入担保人信息！", "edZWXM00"},
      {"no approver", entry(std::nullopt, "", "10", today, QTime(12, 0), "2"), 0, "请先输入欠费审核人信息！", "edZWXM00"},
      {"wrong password", entry(withPassword, "abd", "10", today, QTime(12, 0)), 0, "口令不正确！", "edDBKL00"},
      {"password where none is kept", entry(without, "x", "10", today, QTime(12, 0)), 0, "口令不正确！", "edDBKL00"},
      {"no amount", entry(withPassword, "abc", " ", today, QTime(12, 0)), 0, "请输入金额!", "edDBJE00"},
      {"letters in the amount", entry(withPassword, "abc", "1o0", today, QTime(12, 0)), 0, "请输入正确的金额!", "edDBJE00"},
      {"minus one cent", entry(withPassword, "abc", "-0.01", today, QTime(12, 0)), 0, "金额不能为负的,请重新输入金额!",
       "edDBJE00"},
      {"end a second ago", entry(without, "", "0", today, QTime(9, 59, 59)), 0,
       "请重新输入截止时间,系统要求截止时间不能小于当前时间!", "edEndDate"},
      {"guarantee past its limit", entry(without, "", "10", today.addDays(31), QTime(0, 0)), 30,
       "请重新输入截止时间,系统所设定的担保最长期限为 30 天!", "edEndDate"},
      {"arrears past its limit", entry(without, "", "10", today.addDays(8), QTime(0, 0), "2"), 7,
       "请重新输入截止时间,系统所设定的欠费的最长期限为 7 天!", "edEndDate"},
      {"last allowed day at any time", entry(withPassword, "abc", "10", today.addDays(30), QTime(23, 59, 59)), 30, "", ""},
      {"end exactly now, amount 0", entry(without, "", "0", today, QTime(10, 0)), 0, "", ""},
      {"no limit", entry(without, "", "12.50", today.addYears(3), QTime(0, 0)), 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GuaranteeRefusal r = CheckGuaranteeEntry(c.e, now, c.days);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.field, c.field);
    // The caption is checked for refusals of the end date alone.
    if (c.field == "edEndDate") EXPECT_EQ(r.caption, "输入非法");
  }
}

class GuarantorListTest : public his::testing::DbTest {};

TEST_P(GuarantorListTest, EachKindListsItsOwnPeople) {
  db().exec("insert into ZY_DBQXB0 (YGBH00, BZ0000, DBJE00, YYJE00, DBKL00) values (1001, '1', 5000, 0, :k)",
            {{":k", EncodePassword("abc")}});
  // Employee number 0 is a real entry here, so 0 cannot be read as nobody chosen. Its password is
  // empty.
  db().exec("insert into ZY_DBQXB0 (YGBH00, BZ0000, DBJE00, YYJE00, DBKL00) values (0, '2', 800, 0, '')");
  // The used amount is what the employee's records in force hold.
  db().exec("insert into ZY_BRDB00 (DBID00, BRID00, YGBH00, SSLB00, DBJE00, SFYX00) values (1, 1, 0, '2', 100, 'Y')");
  // This record is not in force and must not reduce the right: 800 less 100 leaves 700.00, not
  // 650.00.
  db().exec("insert into ZY_BRDB00 (DBID00, BRID00, YGBH00, SSLB00, DBJE00, SFYX00) values (2, 1, 0, '2', 50, 'N')");
  db().commit();
  const QList<Guarantor> guarantors = ListGuarantors(db(), "1");
  ASSERT_EQ(guarantors.size(), 1);
  EXPECT_EQ(guarantors[0].employeeNo, 1001);
  EXPECT_EQ(guarantors[0].name, "王收费");
  // The list offered to pick from never carries the password; a typed one is
  // checked where it is kept.
  EXPECT_TRUE(guarantors[0].storedPassword.isEmpty());
  EXPECT_TRUE(GuarantorPasswordMatches(db(), 1001, "1", "abc"));
  EXPECT_FALSE(GuarantorPasswordMatches(db(), 1001, "1", "abd"));
  // The password belongs to the pair of employee and kind. Employee 1001 has no right of kind 2,
  // so even the correct password fails there.
  EXPECT_FALSE(GuarantorPasswordMatches(db(), 1001, "2", "abc"));
  // Where no password is kept, a blank entry matches and anything typed is refused.
  EXPECT_TRUE(GuarantorPasswordMatches(db(), 0, "2", ""));
  EXPECT_FALSE(GuarantorPasswordMatches(db(), 0, "2", "x"));
  const QList<Guarantor> approvers = ListGuarantors(db(), "2");
  ASSERT_EQ(approvers.size(), 1);
  EXPECT_EQ(approvers[0].employeeNo, 0);
  // YYJE00 was stored as 0, yet the view answers 700.00, so the remainder is worked out from the
  // records and not from that column.
  EXPECT_EQ(Money::fromVariant(db().scalar("select SYJE00 from VW_ZY_DBQXB0 where YGBH00 = 0")), Money::fromCents(70000));
}

HIS_INSTANTIATE_DB_TEST(GuarantorListTest);

}  // namespace
}  // namespace his::deposits
