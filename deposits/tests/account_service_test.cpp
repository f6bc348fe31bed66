// The deposit account's read side: which methods an operator is offered,
// which typed amounts are taken, and the figures the desk shows.
#include <QComboBox>
#include <gtest/gtest.h>

#include "deposits/account_service.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/pay_method_combo.h"
#include "deposit_test_support.h"

namespace his::deposits {
namespace {

using namespace testing_support;

// Fixes the accepted form: an optional single minus, digits, and at most two decimals, with spaces
// around it ignored. A point needs digits after it but not before, so ".5" passes and "12." does
// not. The bound of 99999999.99 applies to the value, not the text length, which is why a long run
// of leading zeros still gives 12.50.
TEST(DepositAmount, OnlyPlainAmountsOfTwoDecimalsWithinTheColumnsAreTaken) {
  struct Case {
    const char* text;
    const char* parsed;  // nullptr: refused
  };
  const Case cases[] = {
      {"500", "500.00"},     {"50.5", "50.50"},   {"0.01", "0.01"},   {" 12.34 ", "12.34"},  {"-5", "-5.00"},
      {".5", "0.50"},        {"0", "0.00"},       {"12.345", nullptr}, {"abc", nullptr},     {"1,000", nullptr},
      {"1e3", nullptr},      {"", nullptr},       {"12.", nullptr},   {"9999999999.99", nullptr},
      {"10000000000", nullptr}, {"--5", nullptr}, {"99999999.99", "99999999.99"}, {"-99999999.99", "-99999999.99"},
      {"100000000", nullptr}, {"000000000000012.5", "12.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto m = ParseDepositAmount(QString::fromUtf8(c.text));
    if (c.parsed) {
      // An assertion rather than an expectation, because the next line reads the value and must
      // not run without one.
      ASSERT_TRUE(m.has_value());
      EXPECT_EQ(m->toString(2), c.parsed);
    } else {
      EXPECT_FALSE(m.has_value());
    }
  }
}

// A refused amount says why: no number, or a number beyond the largest
// single amount, which it names.
TEST(DepositAmount, TheRefusalNamesTheLargestAmountForANumberBeyondIt) {
  const QString notANumber = QStringLiteral("您所输入的金额不是有效的数值型数据，请重新输入！!");
  const QString tooLarge = QStringLiteral("您所输入的金额超过了单笔最大金额99999999.99元，请重新输入！");
  // "12.345" counts as no valid number although its value is small, while "-100000000.00" is well
  // formed and fails on size, so the bound works on both signs.
  const struct {
    const char* text;
    QString said;
  } cases[] = {{"abc", notANumber}, {"12.345", notANumber}, {"1e3", notANumber},
               {"99999999999", tooLarge}, {"100000000", tooLarge}, {"-100000000.00", tooLarge}};
  for (const auto& c : cases) EXPECT_EQ(DepositAmountRefusal(QString::fromUtf8(c.text)), c.said) << c.text;
}

// An empty state and "9" both stand for a new account and take deposits. An unknown state such as
// "X" is treated as stopped, so an unexpected value blocks deposits instead of allowing them.
TEST(DepositAccountState, CaptionsAndWhetherDepositsAreTaken) {
  struct Case {
    const char* state;
    const char* caption;
    bool takes;
  };
  const Case cases[] = {{"0", "账户有效", true},   {"", "新增加账户", true},  {"9", "新增加账户", true},
                        {"1", "账户已冻结", false}, {"2", "账户已停用", false}, {"X", "账户已停用", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(AccountStateCaption(c.state), QString::fromUtf8(c.caption)) << c.state;
    EXPECT_EQ(AccountTakesDeposits(c.state), c.takes) << c.state;
  }
}

class AccountServiceTest : public DepositDbTest {};

TEST_P(AccountServiceTest, AnOperatorIsOfferedOnlyTheMethodsTheRestrictionLists) {
  struct Case {
    const char* restriction;
    QStringList methods;
  };
  // "Y" lifts the restriction. Otherwise codes may come with or without quotes, and an entry that
  // is no code, like 'x', is dropped while its neighbours still count.
  const Case cases[] = {
      {"Y", {"现金", "转账", "支票", "银行卡", "微信支付", "支付宝支付"}},
      {"'1','8'", {"现金", "银行卡"}},
      {"1,8,18,20,26", {"现金", "银行卡"}},            // 18, 20 and 26 never
      {"'1') or (1=1", {}},                            // not a list of codes: nothing reaches the SQL
      {"'30', 'x', '31'", {"微信支付", "支付宝支付"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ListPayMethods(db(), QString::fromUtf8(c.restriction)), c.methods) << c.restriction;

  // Two rows for one operator under FHLX00 2 narrow that operator's choice to two methods.
  db().exec("insert into BM_YGZFFS (YGBH00, FHLX00, ZFFSBH) values (1001, 2, '1')");
  db().exec("insert into BM_YGZFFS (YGBH00, FHLX00, ZFFSBH) values (1001, 2, '30')");
  db().commit();
  QComboBox combo;
  // A leftover entry that the fill must clear; if it stayed, the count below would be 3.
  combo.addItem("old");
  FillZFFSCombo(&combo, 2, db(), kCashier);
  EXPECT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.currentText(), QStringLiteral("现金"));
  // The same operator asked with 0 gets all six methods again, so the rows stored under 2 do not
  // apply here.
  FillZFFSCombo(&combo, 0, db(), kCashier);
  EXPECT_EQ(combo.count(), 6);
}

TEST_P(AccountServiceTest, ListsCategoriesBanksAndTheAccount) {
  EXPECT_EQ(ListAccountCategories(db(), false), (QStringList{"住院代办费", "住院预交金"}));
  // The flag cuts the list down to the inpatient deposit category.
  EXPECT_EQ(ListAccountCategories(db(), true), QStringList{"住院预交金"});
  EXPECT_FALSE(ListBanks(db()).isEmpty());

  const AccountView a = LoadAccount(db(), PatientOf(kStayCash), false);
  EXPECT_TRUE(a.exists);
  EXPECT_EQ(a.cash, Money::fromCents(20000));
  EXPECT_EQ(a.transfer, Money::fromCents(10000));
  EXPECT_EQ(a.alarm, Money::fromCents(5000));
  // In this fixture the available amount equals 200.00 cash plus 100.00 transfer; the alarm limit
  // of 50.00 is not taken off.
  EXPECT_EQ(a.available, Money::fromCents(30000));
  EXPECT_FALSE(LoadAccount(db(), PatientOf(kStayNew), false).exists);
  // A missing account reports "9", the state that AccountTakesDeposits accepts, so a first deposit
  // is possible.
  EXPECT_EQ(LoadAccount(db(), PatientOf(kStayNew), false).state, "9");
  // Another category than the inpatient deposit account shows no account.
  EXPECT_FALSE(LoadAccount(db(), PatientOf(kStayCash), false, QStringLiteral("住院代办费")).exists);
  EXPECT_TRUE(LoadAccount(db(), PatientOf(kStayCash), false, QStringLiteral("住院预交金")).exists);
}

TEST_P(AccountServiceTest, TheInsuranceBalanceOnlyForSelectedPatients) {
  db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZFFS00, JFJE00) values (1, :b, 1, 100)", {{":b", PatientOf(kStayCash)}});
  db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZFFS00, JFJE00) values (2, :b, 8, 50)", {{":b", PatientOf(kStayCash)}});
  db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZFFS00, JFJE00) values (3, :b, 18, 70)", {{":b", PatientOf(kStayCash)}});
  // The two values differ on purpose: list "1,3" contains the FBBH00 value but not the YBZXLB
  // value and selects nobody, which shows that YBZXLB is the one compared.
  db().exec("update ZY_BRXXB0 set FBBH00 = 3, YBZXLB = '2' where ZYID00 = :z", {{":z", kStayCash}});
  db().commit();
  struct Case {
    const char* list;
    const char* shown;  // nullptr: not selected
  };
  // "N" selects without looking at the category. The last entry begins with the matching 2 but is
  // not a plain list of codes, so it must select nobody.
  const Case cases[] = {{"N", "140.00"}, {"1,2", "140.00"}, {"1,3", nullptr}, {"2' or '1'='1", nullptr}};
  for (const Case& c : cases) {
    // The last two arguments are 10.00 and 20.00, given in cents.
    const auto m = InsuranceBalance(db(), PatientOf(kStayCash), c.list, Money::fromCents(1000), Money::fromCents(2000));
    if (c.shown) {
      ASSERT_TRUE(m.has_value()) << c.list;
      EXPECT_EQ(m->toString(2), c.shown);
    } else {
      EXPECT_FALSE(m.has_value()) << c.list;
    }
  }
}

HIS_INSTANTIATE_DB_TEST(AccountServiceTest);

}  // namespace
}  // namespace his::deposits
