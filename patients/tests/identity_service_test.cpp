#include <gtest/gtest.h>

#include "core/base/small_routines.h"
#include "core/db/stored_proc.h"
#include "patients/identity_service.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

class IdentityTest : public testing::DbTest {
 protected:
  void setParameter(const QString& name, const QString& value) {
    db().exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", name}});
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values (:n, :v)", {{":n", name}, {":v", value}});
  }
};

struct CheckCase {
  const char* number;
  int code;
};

// Check digits worked out by hand (weights 7 9 10 5 8 4 2 1 6 3 7 9 10 5 8 4 2,
// "10X98765432" by the sum mod 11).
const CheckCase kCheckCases[] = {
    {"11010519491231002X", 1},   // sum 167, mod 2 -> X
    {"11010519491231002x", 1},   // the lower-case x counts alike
    {"110105194912310021", -4},  // X expected
    {"110105491231002", 1},      // 15 digits, 1949-12-31
    {"310115200002291235", 1},   // 29 February 2000; sum 172, mod 7 -> 5
    {"310115200102291234", -2},  // 29 February 2001 does not exist
    {"11010519491231002", -1},   // 17 characters
    {"1101051949123100211", -1},  // 19 characters
    {"1101051949X231002X", -3},  // an inner X
    {"11010519491231002Y", -3},
    {"11010549123100A", -3},     // a letter in a 15-digit number
    {"990105194912310028", -5},  // area 99
    {"000105491231002", -5},
    {"110105189912310028", -2},  // before 1900
    {"110105209912310028", -2},  // after today
    {"110105491331002", -2},     // month 13
    {"", -9},
    {"   ", -9},
};

TEST_P(IdentityTest, CheckSFZHCodeAnswersTheFirstRuleBroken) {
  for (const CheckCase& c : kCheckCases) {
    const QString number = QString::fromLatin1(c.number);
    const int expected = c.code;
    EXPECT_EQ(CheckSFZHCode(db(), number), expected) << c.number;
    // The schema's function answers the same when called directly, untrimmed.
    EXPECT_EQ(callFunction(db(), "SP_SF_CHECKSFZH", {" " + number + " "}).toInt(), expected) << c.number;
  }
}

TEST(IdNumberCheckChar, OneRoutineServesTheCheckAndTheWidening) {
  EXPECT_EQ(IdNumberCheckChar("11010519491231002"), QChar('x'));
  EXPECT_EQ(IdNumberCheckChar("44052419800101001"), QChar('3'));
  EXPECT_EQ(IdNumberCheckChar("1101051949123100"), QChar());
  EXPECT_EQ(IdNumberCheckChar("1101051949123100A"), QChar());
  EXPECT_EQ(ConvertIdNo15To18("110105491231002"), QString("11010519491231002x"));
}

TEST(SfzhCheckMessage, NamesTheNumberAndTheFault) {
  const QString n = "110105194912310021";
  EXPECT_EQ(SfzhCheckMessage(-1, n), "校验错误:身份证号码(110105194912310021)位数不对!");
  EXPECT_EQ(SfzhCheckMessage(-2, n), "校验错误:身份证号码(110105194912310021)出生日期超出范围!");
  EXPECT_EQ(SfzhCheckMessage(-3, n), "校验错误:身份证号码(110105194912310021)含有非法字符!");
  EXPECT_EQ(SfzhCheckMessage(-4, n), "校验错误:身份证号码(110105194912310021)校验码错误!");
  EXPECT_EQ(SfzhCheckMessage(-5, n), "校验错误:身份证号码(110105194912310021)地区码非法!");
  EXPECT_EQ(SfzhCheckMessage(-9, ""), "校验错误:身份证号码为空值!");
  EXPECT_EQ(SfzhCheckMessage(1, n), "");
  EXPECT_EQ(SfzhCheckMessage(-6, n), "");
}

struct ReactionCase {
  const char* setting;
  int scenario;
  const char* number;
  const char* kind;
  const char* reaction;
  bool message;
};

TEST_P(IdentityTest, ValidateSFZHReactsAsConfiguredPerScenario) {
  const ReactionCase cases[] = {
      {"0,N", 1, "110105194912310021", "身份证", "N", true},
      {"0,Y", 1, "110105194912310021", "身份证", "Y", true},
      {"0,M", 7, "110105194912310021", "身份证", "M", true},
      {"2,M", 2, "110105194912310021", "身份证", "M", true},
      {"2,M", 1, "110105194912310021", "身份证", "N", true},  // another scenario: message only
      {"2,M", 2, "11010519491231002X", "身份证", "N", false},  // a valid number
      {"0,Y", 1, "", "身份证", "Y", true},                      // blank: -9
      {"0,Y", 1, "abc", "军官证", "N", false},                  // other kinds pass whatever they hold
      {"0,Y", 1, "", "护照", "N", false},
      {"", 1, "110105194912310021", "身份证", "N", true},       // no setting: nothing applies
  };
  for (const ReactionCase& c : cases) {
    const SfzhValidation v = ValidateSFZH(db(), c.setting, c.number, c.kind, c.scenario, QString());
    EXPECT_EQ(v.reaction, QString(c.reaction)) << c.setting << " " << c.scenario << " " << c.number;
    EXPECT_EQ(!v.message.isEmpty(), c.message) << c.setting << " " << c.number;
  }
  EXPECT_EQ(ValidateSFZH(db(), "0,Y", " 110105194912310021 ", "身份证", 1, {}).message,
            "校验错误:身份证号码(110105194912310021)校验码错误!");
}

TEST_P(IdentityTest, ExemptDepartmentsPassAndTheOthersRefuse) {
  db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (15, '急诊科', '1')");
  db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (7, '儿科', '1')");
  db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (125, '康复科', '1')");
  setParameter("ZY_RYDJZDKSSFZHYXWK", "12,15");
  const QString bad = "110105194912310021";
  struct Case {
    const char* setting;
    const char* dept;
    const char* number;
    const char* reaction;
    bool message;
  };
  const Case cases[] = {
      {"0,N", "急诊科", "110105194912310021", "N", false},  // exempt: no message at all
      {"0,Y", "急诊科", "", "N", false},                     // also an empty number
      {"0,N", "儿科", "110105194912310021", "Y", true},      // refused even under "N"
      {"2,N", "儿科", "110105194912310021", "Y", true},      // whatever the scenario
      {"0,M", "儿科", "110105194912310021", "M", true},      // asking stays asking
      {"0,N", "无此科室", "110105194912310021", "Y", true},  // an unknown name is not exempt
      {"0,N", "康复科", "110105194912310021", "Y", true},    // 125 is not 12 nor 15
      {"0,N", "儿科", "11010519491231002X", "N", false},     // a valid number passes
  };
  for (const Case& c : cases) {
    const SfzhValidation v = ValidateSFZH(db(), c.setting, c.number, "身份证", 1, c.dept);
    EXPECT_EQ(v.reaction, QString(c.reaction)) << c.setting << " " << c.dept << " " << c.number;
    EXPECT_EQ(!v.message.isEmpty(), c.message) << c.setting << " " << c.dept;
  }
  // Other kinds never look at the department.
  EXPECT_EQ(ValidateSFZH(db(), "0,N", bad, "军官证", 1, "儿科").reaction, "N");
  // Without a list ("N") the department changes nothing.
  setParameter("ZY_RYDJZDKSSFZHYXWK", "N");
  EXPECT_EQ(ValidateSFZH(db(), "0,N", bad, "身份证", 1, "儿科").reaction, "N");
  EXPECT_EQ(ValidateSFZH(db(), "0,N", bad, "身份证", 1, "急诊科").message.isEmpty(), false);
}

TEST_P(IdentityTest, NormalizeBRZJBHKeepsOnlyUsableLengths) {
  struct Case {
    const char* given;
    const char* expected;
  };
  const Case cases[] = {
      {" 11010519491231002x ", "11010519491231002X"},
      {"110105491231002", "11010519491231002X"},    // a valid 15-digit number is widened
      {"110105 491231 002", "11010519491231002X"},  // blanks removed
      {"990105491231002", "990105491231002"},       // an invalid 15-character one stays as it is
      {"1101051949123100", ""},                     // 16 characters
      {"12345678901234567", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizeBRZJBH(db(), c.given), QString(c.expected)) << c.given;
}

HIS_INSTANTIATE_DB_TEST(IdentityTest);

}  // namespace
}  // namespace his::patients
