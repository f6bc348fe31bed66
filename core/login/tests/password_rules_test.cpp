// Password strength, the change and expiry stores, and the expiry rule.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "core/login/password_rules.h"
#include "testing/login_test_support.h"

namespace his {
namespace {

// There are three classes: digits, letters of either case, and everything else together. Spaces
// and Chinese characters fall into the last, so "a 1" counts 3 and "abc收费" counts 2.
TEST(CountCharClasses, CountsDigitsLettersAndEverythingElse) {
  struct Case {
    const char* text;
    int classes;
  } cases[] = {{"", 0},         {"1234", 1},     {"abcXYZ", 1},     {"!@#", 1},  {"收费员", 1},
               {"abc收费", 2},  {"abc123", 2},   {"a1!", 3},         {"a 1", 3},  {"Zysf@1001", 3}};
  for (const Case& c : cases) EXPECT_EQ(CountCharClasses(QString::fromUtf8(c.text)), c.classes) << c.text;
}

// The login check is met by either of two things, the strength rule needs both. "a1!" passes at
// login on its three classes and "abcdefgh" on its eight characters, but neither meets the rule;
// "abc@1234" has both. "abc1234" has two classes and seven characters and fails each check.
TEST(PasswordStrength, MeterAndRules) {
  struct Case {
    const char* text;
    const char* meter;
    bool atLogin;
    bool rule;
  } cases[] = {
      {"", "", false, false},
      {"a1!", "弱", true, false},          // three classes, but short
      {"abcd1", "中", false, false},
      {"abcdefg", "弱", false, false},
      {"abcdefgh", "弱", true, false},     // eight letters pass at login only
      {"abc1234", "中", false, false},     // seven letters and digits force the change
      {"abc@1234", "强", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PasswordStrengthText(c.text), QString::fromUtf8(c.meter));
    EXPECT_EQ(PasswordPassesAtLogin(c.text), c.atLogin);
    EXPECT_EQ(PasswordMeetsStrengthRule(c.text), c.rule);
  }
  // Three classes but seven characters, so the refusal speaks of length; the next one is long
  // enough and is refused for its single class.
  EXPECT_EQ(StrengthRefusal("abc@123"), "新密码长度最少要8位，修改失败！");
  EXPECT_TRUE(StrengthRefusal("abcdefgh").startsWith("新密码强度不够"));
}

// Works with operator 1001 logged in, since the functions under test take the operator from the
// session and not as an argument. The tests rely on Zysf@1001 being the current login password.
class PasswordStoreTest : public testing::LoginDbTest {
 protected:
  void SetUp() override {
    LoginDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    loginAs1001();
    Session().DeptHospitalId = "1001";
  }
  // Returns any column of the operator's row as text, the confirmation date included. The column
  // name becomes part of the statement, since names cannot be bound, so pass only literals.
  QString digest(const char* column) {
    return db().scalar(QString("select %1 from BM_YGBM00 where YGBH00=1001").arg(column)).toString();
  }
  // Links the operator to a person record carrying the creation date. The number is fixed, so an
  // earlier record must be removed before the next call.
  void setCreated(const QString& date) {
    db().exec("insert into BM_BRXXB0 (BRID00, CZRQ00) values (9001, :d)", {{":d", date}});
    db().exec("update BM_YGBM00 set BRID00=9001 where YGBH00=1001");
    db().commit();
  }
};

// "N" turns the rule off and "Y" alone applies it to everyone. With a date it covers operators
// created on or after that day: for 20260101, 20251231 is exempt and 20260101 is not. Without a
// person record there is no date to compare, and the rule does not apply.
TEST_P(PasswordStoreTest, StrengthRuleFollowsTheSettingAndTheCreationDate) {
  struct Case {
    const char* setting;
    const char* created;  // "" = no person record
    bool applies;
  } cases[] = {
      {"N", "20260101", false},
      {"Y|20260101", "20251231", false},
      {"Y|20260101", "20260101", true},
      {"Y|20260101", "", false},
      {"Y", "20200101", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " " + c.created);
    // The link is cleared before the record it points to is deleted, and both go before setCreated
    // inserts number 9001 again.
    db().exec("update BM_YGBM00 set BRID00=null");
    db().exec("delete from BM_BRXXB0");
    db().commit();
    if (*c.created) setCreated(c.created);
    setParam("XT_SFKQMMQDYZ", c.setting);
    EXPECT_EQ(StrengthRuleApplies(1001), c.applies);
  }
}

// Each refused row breaks one condition only: the old password, the repetition, the length, the
// mix of characters. None of them may touch the stored digest. The accepted change also updates
// the password held in the session, which would otherwise still be the old one.
TEST_P(PasswordStoreTest, ChangeChecksOldRepeatedAndStrength) {
  setParam("XT_SFKQMMQDYZ", "Y");
  struct Case {
    const char* oldPw;
    const char* newPw;
    const char* again;
    const char* refusal;
  } cases[] = {
      {"wrong", "abc@1234", "abc@1234", "旧密码输入有误，修改失败！"},
      {"Zysf@1001", "abc@1234", "abc@1235", "新密码两次输入不一致，修改失败！"},
      {"Zysf@1001", "abc@123", "abc@123", "新密码长度最少要8位，修改失败！"},
      {"Zysf@1001", "abcdefgh", "abcdefgh", "新密码强度不够，要包含“字母、数字及特殊符号”等多种字符组成，修改失败！"},
  };
  const QString before = digest("YHKL00");
  // The last confirmation lies a month back.
  db().exec("update BM_YGBM00 set MMQRRQ=:m where YGBH00=1001", {{":m", daysAgo(30)}});
  db().commit();
  for (const Case& c : cases) {
    const PasswordChangeOutcome o = ChangeOperatorPassword(PasswordKind::Login, c.oldPw, c.newPw, c.again);
    EXPECT_EQ(o.status, PasswordChangeOutcome::Refused);
    EXPECT_EQ(o.message, QString::fromUtf8(c.refusal));
  }
  EXPECT_EQ(digest("YHKL00"), before);
  const PasswordChangeOutcome ok = ChangeOperatorPassword(PasswordKind::Login, "Zysf@1001", "New#2026a", "New#2026a");
  EXPECT_EQ(ok.status, PasswordChangeOutcome::Done);
  EXPECT_EQ(digest("YHKL00"), MakePasswordDigest(1001, "New#2026a"));
  EXPECT_EQ(Session().LoginPassword, "New#2026a");
  // The normal change does not restart the expiry period.
  EXPECT_EQ(digest("MMQRRQ"), daysAgo(30));
}

// A new password must be one the login's password field can take, or the
// operator could never log in again.
TEST_P(PasswordStoreTest, NewPasswordMustBeTypeableAtLogin) {
  const QString untypeable = "新密码只能由字母、数字和英文符号组成，不能含空格、引号、反斜杠或汉字，修改失败！";
  const QString before = digest("YHKL00");
  // Each sample has at least eight characters and three classes, so strength cannot be the reason
  // for refusal; only the one character outside the permitted set can. Both stores must give the
  // same message.
  for (const char* pw : {"abc'@1234", "abc\"@1234", "abc\\@1234", "abc @1234", "abc@1234密"}) {
    SCOPED_TRACE(pw);
    const QString p = QString::fromUtf8(pw);
    const PasswordChangeOutcome o = ChangeOperatorPassword(PasswordKind::Login, "Zysf@1001", p, p);
    EXPECT_EQ(o.status, PasswordChangeOutcome::Refused);
    EXPECT_EQ(o.message, untypeable);
    EXPECT_TRUE(o.focusNew);
    EXPECT_EQ(SetConfirmedPassword(p, p).message, untypeable);
    EXPECT_FALSE(PasswordTypeableAtLogin(p));
  }
  EXPECT_EQ(digest("YHKL00"), before);
  EXPECT_TRUE(PasswordTypeableAtLogin("New#2026a!~"));
  // The pattern comes without anchors, and an unanchored match accepts any fitting part: "a'b"
  // would pass on its "a" alone.
  EXPECT_TRUE(QRegularExpression("^" + LoginPasswordPattern() + "$").match("New#2026a!~").hasMatch());
  EXPECT_FALSE(QRegularExpression("^" + LoginPasswordPattern() + "$").match("a'b").hasMatch());
}

// The second password may be made empty and is then stored as the digest of an empty text, not as
// NULL. Changing it leaves the login password in the session alone.
TEST_P(PasswordStoreTest, SecondAndCardPasswords) {
  db().exec("update BM_YGBM00 set YHKL01=:d where YGBH00=1001", {{":d", MakePasswordDigest(1001, "two")}});
  db().exec("insert into IC_YHXX00 (ICKH00, YGBH00, ICKMM0, ZT0000) values ('E1', 1001, :d, '1')",
            {{":d", MakePasswordDigest(1001, "card")}});
  db().exec("insert into IC_YHXX00 (ICKH00, YGBH00, ICKMM0, ZT0000) values ('E0', 1001, 'x', '0')");
  db().commit();
  Session().LoginPassword = "Zysf@1001";
  EXPECT_EQ(ChangeOperatorPassword(PasswordKind::Second, "two", "", "").status, PasswordChangeOutcome::Done);
  EXPECT_EQ(digest("YHKL01"), MakePasswordDigest(1001, ""));
  EXPECT_EQ(Session().LoginPassword, "Zysf@1001");
  EXPECT_EQ(ChangeOperatorPassword(PasswordKind::ICCard, "card", "c2", "c2").status, PasswordChangeOutcome::Done);
  // Every card of the operator (the demo's own card too), also the voided one.
  const int cards = db().scalar("select count(*) from IC_YHXX00 where YGBH00=1001").toInt();
  // At least the two cards inserted above must be there, or comparing the counts would prove
  // little.
  EXPECT_GE(cards, 2);
  EXPECT_EQ(db().scalar("select count(*) from IC_YHXX00 where YGBH00=1001 and ICKMM0=:d",
                        {{":d", MakePasswordDigest(1001, "c2")}}).toInt(), cards);
}

// SetConfirmedPassword asks for no old password. Refusals leave the session unconfirmed; success
// stores the digest, sets the confirmation date to today and marks the session as confirmed.
TEST_P(PasswordStoreTest, ExpiryStoreRefusesEmptyAndWeakPasswords) {
  setParam("XT_SFKQMMQDYZ", "Y");
  EXPECT_EQ(SetConfirmedPassword("", "").message, "新密码不能为空！");
  EXPECT_EQ(SetConfirmedPassword("a", "b").message, "新密码两次输入不一致，修改失败！");
  EXPECT_EQ(SetConfirmedPassword("abcdefgh", "abcdefgh").status, PasswordChangeOutcome::Refused);
  EXPECT_FALSE(Session().PasswordConfirmed);
  // An old date makes it visible that the store writes a new one.
  db().exec("update BM_YGBM00 set MMQRRQ='20200101' where YGBH00=1001");
  db().commit();
  EXPECT_EQ(SetConfirmedPassword("abc@12345", "abc@12345").status, PasswordChangeOutcome::Done);
  EXPECT_TRUE(Session().PasswordConfirmed);
  EXPECT_EQ(digest("MMQRRQ"), QDate::currentDate().toString("yyyyMMdd"));
  EXPECT_EQ(digest("YHKL00"), MakePasswordDigest(1001, "abc@12345"));
}

// Renewal is off without the parameter or with 0. With 90, a confirmation 90 days ago is due and
// one 89 days ago is not; a password never confirmed is due at once. A value that is not a number
// throws instead of counting as off.
TEST_P(PasswordStoreTest, RenewalIsDueAfterTheConfiguredDays) {
  EXPECT_FALSE(PasswordRenewalDue());  // no DLXTMMXQ row
  setParam("DLXTMMXQ", "0");
  EXPECT_FALSE(PasswordRenewalDue());
  setParam("DLXTMMXQ", "90");
  struct Case {
    QString confirmed;
    bool due;
  } cases[] = {{daysAgo(90), true}, {daysAgo(89), false}, {QString(), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.confirmed.toStdString());
    // An empty date is bound as NULL, which stands for "never confirmed".
    db().exec("update BM_YGBM00 set MMQRRQ=:m where YGBH00=1001", {{":m", c.confirmed.isEmpty() ? QVariant() : c.confirmed}});
    db().commit();
    EXPECT_EQ(PasswordRenewalDue(), c.due);
  }
  setParam("DLXTMMXQ", "ninety");
  EXPECT_THROW(PasswordRenewalDue(), std::runtime_error);
}

HIS_INSTANTIATE_DB_TEST(PasswordStoreTest);

}  // namespace
}  // namespace his
