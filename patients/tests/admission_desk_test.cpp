// The admission desk's rules without its widgets: the patient a card belongs
// to, how an insurance reply fills the patient, and the swipe's card check.
#include <gtest/gtest.h>

#include "patients/admission_desk_service.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

// Adds three cards to the seeded patients: one for the patient in hospital, and two for the
// discharged one, of which the card with ZT0000 '0' must not find him. The expected refusals below
// lean on exactly these rows.
class AdmissionDeskTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so without this
    // check the inserts would still run.
    if (IsSkipped() || HasFatalFailure()) return;
    // Seeded: 90001 in hospital (stay 0000000101), 90005 discharged (stay 0000000105).
    db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('K90001', 90001, '1')");
    db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('K90005', 90005, '1')");
    db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('K90005OLD', 90005, '0')");
    // With BRRYCS at 1 the next admission is the second, hence the stayCount 2 and the ending 02
    // in the returning cases.
    db().exec("update ZY_BRXXB0 set BRRYCS = 1 where BRID00 = 90005");
    db().commit();
  }
};

TEST_P(AdmissionDeskTest, ACardFindsItsPatientAndThisStaysNumber) {
  struct Case {
    const char* what;
    const char* card;
    bool baseRule;
    const char* zyhbak;  // nullptr: as seeded
    QString refusal;
    qint64 patient;
    int stayCount;
    QString baseNo, inpatientNo;
  } cases[] = {
      {"patient in hospital", "K90001", false, nullptr, "该病人已在院,不能重复办理入院登记", 90001, 1, "", ""},
      {"card not valid", "K90005OLD", false, nullptr, "系统查找不到该磁卡对应病人信息,请核实!", 0, 1, "", ""},
      {"unknown card", "NOPE", true, nullptr, "系统查找不到该磁卡对应病人信息,请核实!", 0, 1, "", ""},
      {"returning, no base rule", "K90005", false, nullptr, "", 90005, 2, "", ""},
      {"returning, base from the last number", "K90005", true, "0", "", 90005, 2, "0000000105", "000000010502"},
      {"returning, base kept", "K90005 ", true, "B77", "", 90005, 2, "B77", "B7702"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The change is committed and stays for the rows after it, so the nullptr rows have to come
    // before those that set ZYHBAK.
    if (c.zyhbak) {
      db().exec("update ZY_BRXXB0 set ZYHBAK = :b where BRID00 = 90005", {{":b", QString(c.zyhbak)}});
      db().commit();
    }
    // The inpatient number is the base plus a two-digit stay count. ZYHBAK "0" counts as no base,
    // so the last number 0000000105 serves and gives 000000010502; B77 is kept and gives B7702.
    // The desk's own Z9 must not appear for a returning patient.
    const CardPatient p = LookupPatientCard(db(), c.card, c.baseRule, "Z9", "Z901");
    EXPECT_EQ(p.refusal, c.refusal);
    EXPECT_EQ(p.patientId, c.patient);
    // After a refusal only the text and the patient count: a patient in hospital is still named
    // (90001), while a card that finds nobody gives 0.
    if (!c.refusal.isEmpty()) continue;
    EXPECT_EQ(p.stayCount, c.stayCount);
    EXPECT_EQ(p.baseNo, c.baseNo);
    EXPECT_EQ(p.inpatientNo, c.inpatientNo);
    EXPECT_EQ(p.row.value("MRN000"), "0000000105");
  }
}

// The new patient has no stay, so the count is 1 and Z9 becomes Z901. With the last argument empty
// no number is made, although the argument before it is still Z9.
TEST_P(AdmissionDeskTest, AFirstStayTakesTheDesksBaseNumber) {
  db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, FBBH00, YBLB00) values (90100, 'M100', '新', '男', 1, '0')");
  db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('K90100', 90100, '1')");
  db().commit();
  const CardPatient withRule = LookupPatientCard(db(), "K90100", true, "Z9", "Z9");
  EXPECT_TRUE(withRule.refusal.isEmpty());
  EXPECT_EQ(withRule.stayCount, 1);
  EXPECT_EQ(withRule.inpatientNo, "Z901");
  EXPECT_EQ(LookupPatientCard(db(), "K90100", true, "Z9", "").inpatientNo, "");
}

// A reply whose card number equals its identity number is rural and is read with the second sex
// code, 01; others use the first, 1. With the railway flag on, 2 is female and anything else male.
TEST_P(AdmissionDeskTest, TheInsurersReplyFillsSexBirthDateAndIdentity) {
  const YBSexSettings plain{false, "1", "01"};
  const YBSexSettings railway{true, "1", "01"};
  struct Case {
    const char* what;
    YBReplyPerson reply;
    YBSexSettings settings;
    QString typedId;
    // identityNo and source stay empty unless the reply brings a valid identity number that
    // differs from the typed one; then source is "1".
    QString sex, birth, identityNo, source;
  } cases[] = {
      {"insured: male code", {"C1", "330102198103150011", "甲", "1", "19810315"}, plain, "330102198103150011", "男", "19810315", "", ""},
      {"insured: other code", {"C1", "330102198103150011", "甲", "2", "19810315"}, plain, "330102198103150011", "女", "19810315", "", ""},
      {"rural: card is the number, rural code", {"R1", "R1", "乙", "01", "19700101"}, plain, "", "男", "19700101", "", ""},
      {"rural: the insured male code is not the rural one", {"R1", "R1", "乙", "1", "19700101"}, plain, "", "女",
       "19700101", "", ""},
      {"railway: 2 female", {"C1", "X", "丙", "2", "19600101"}, railway, "", "女", "19600101", "", ""},
      {"railway: anything else male", {"C1", "X", "丙", "1", "19600101"}, railway, "", "男", "19600101", "", ""},
      {"no birth date: from the number and age", {"C1", "330102198103150011", "丁", "1", "", "45"}, plain, "330102198103150011",
       "男", "19810315", "", ""},
      {"a valid identity number replaces the typed one",
       {"C1", "11010519491231002X", "戊", "2", "19491231"}, plain, "110105", "女", "19491231", "11010519491231002X", "1"},
      {"the same number is left alone", {"C1", "11010519491231002X", "戊", "2", "19491231"}, plain,
       "11010519491231002X", "女", "19491231", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const YBFill f = FillFromYBReply(db(), c.reply, c.typedId, c.settings);
    EXPECT_EQ(f.sex, c.sex);
    EXPECT_EQ(f.birthDate, c.birth);
    EXPECT_EQ(f.identityNo, c.identityNo);
    EXPECT_EQ(f.identitySource, c.source);
    // These hold for each row. No row gives a balance, and the fill then has the text "0" rather
    // than an empty string.
    EXPECT_EQ(f.feeCategory, "医保");
    EXPECT_EQ(f.name, c.reply.name);
    EXPECT_EQ(f.balance, "0");
  }
}

TEST_P(AdmissionDeskTest, TheSwipeRefusesAnotherCardAndAsksAboutOtherData) {
  EXPECT_EQ(WrongCardText("YB001", "YB002"),
            "医保卡不对！请插入正确的医保卡后再进行本操作！(当前卡号:YB001医保刷卡号:YB002)");
  // The trailing blank does not count as a difference between card numbers.
  EXPECT_EQ(WrongCardText("YB001 ", "YB001"), "");
  // Empty reply fields are not compared: only the birth date is given here, and it agrees, so
  // nothing is asked.
  EXPECT_EQ(SwipeMismatchQuestion("张三", "男", "19800101", "X", "", "", "19800101", ""), "");
  EXPECT_EQ(SwipeMismatchQuestion("张三", "男", "19800101", "X", "张三", "男", "19800101", ""), "");
  const QString q = SwipeMismatchQuestion("张三", "男", "19800101", "ID1", "张山", "男", "19800101", "ID2");
  EXPECT_TRUE(q.startsWith("病人的基本信息与医保中心所登记的病人信息不符!\r\n院内信息：\r\n姓名：张三  性别：男"));
  EXPECT_TRUE(q.endsWith("医保信息：\r\n姓名：张山    性别：男\r\n出生日期：19800101   证件号码：ID2\r\n是否修改成跟医保一致?"));
  // One differing field is enough: first the sex alone, then a birth date one day off.
  EXPECT_FALSE(SwipeMismatchQuestion("张三", "男", "19800101", "", "", "女", "19800101", "").isEmpty());
  EXPECT_FALSE(SwipeMismatchQuestion("张三", "男", "19800101", "", "", "", "19800102", "").isEmpty());
}

TEST(AdmissionDeskRules, AdmissionDateAndIdentityBirthDate) {
  // A limit of 0 switches the check off, so even a date six days ahead passes. With 3, the 11th is
  // still allowed against the 14th and the 10th is one day too early.
  EXPECT_TRUE(CheckAdmissionDate("20261214", "20261220", 0).ok());
  EXPECT_EQ(CheckAdmissionDate("20261214", "20261215", 3).text, "入院日期不能大于系统日期!请重新输入！");
  EXPECT_TRUE(CheckAdmissionDate("20261214", "20261211", 3).ok());
  EXPECT_EQ(CheckAdmissionDate("20261214", "20261210", 3).text, "入院推迟日期超过允许限制日期!请重新输入！");
  EXPECT_EQ(BirthDateFromIdentityNo("11010519491231002X"), "19491231");
  // The 15-digit number has a two-digit year: 491231 is read as 19491231.
  EXPECT_EQ(BirthDateFromIdentityNo("110105491231002"), "19491231");
  EXPECT_TRUE(BirthDateInIdentityNo("19491231", "11010519491231002X"));
  EXPECT_FALSE(BirthDateInIdentityNo("19491230", "11010519491231002X"));
}

HIS_INSTANTIATE_DB_TEST(AdmissionDeskTest);

}  // namespace
}  // namespace his::patients
