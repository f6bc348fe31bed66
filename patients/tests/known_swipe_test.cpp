// What the known-patient desk takes from an insurance card swipe (identity
// number, sex, birth date, the name and card checks), the rural flag of the
// centre it shows, and the insured stays it points out before admitting:
// this year's (both desks) and a return within fifteen days.
#include <gtest/gtest.h>

#include <QDate>

#include "patients/insured_stays_service.h"
#include "patients/known_swipe_service.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

constexpr qint64 kPatient = 7201, kRecorded = 7202;
// Digits 7 to 14 of an identity number are the birth date, here 19810315, the same as in the
// patient rows and in Entry().
const QString kValidId = QStringLiteral("330102198103150011");
// Carries the birth date 19900101, which does not agree with the patient's; typed at the desk it
// stays nevertheless, because being valid is enough.
const QString kOtherValidId = QStringLiteral("110105199001011232");

// Most tests start from Entry() and Reply(), which agree, change the few fields under test and
// look at what TakeKnownSwipeReply hands back.
class KnownSwipeTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    AddPatient(kPatient, "", "");
    // His record holds a valid number that agrees with his birth date.
    AddPatient(kRecorded, kValidId, "");
    db().commit();
    // The server's date, not the clock of the machine running the test, is the base for the year
    // and day limits below.
    today = db().serverNow().date();
  }
  // All patients share name, sex and birth date; the record number is made from the id to keep
  // them apart. Does not commit.
  void AddPatient(qint64 id, const QString& identityNo, const QString& card) {
    db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBKH00, BRZJLX, BRZJBH,"
              " ZYZT00) values (:b, :m, '王建华', '男', '19810315', 3, '01', :k, '身份证', :z, '0')",
              {{":b", id}, {":m", QString("S%1").arg(id)}, {":k", card}, {":z", identityNo}});
  }
  // The same day is used for admission and discharge. Fee 3 counts as an insured stay in the tests
  // below, fee 1 as self-pay.
  void AddStay(qint64 stay, qint64 patient, const QDate& admitted, int fee) {
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, FBBH00, BRRYCS, BRZT00, RYRQ00, CYRQ00,"
              " RYBQ00, RZKS00) values (:z, :b, :h, :h, '王建华', :f, 1, '4', :r, :r, 301, 201)",
              {{":z", stay}, {":b", patient}, {":h", QString("S%1").arg(stay)}, {":f", fee},
               {":r", admitted.toString("yyyyMMdd")}});
  }

  // A patient of the desk and the centre's reply that agrees with him.
  static KnownSwipeEntry Entry() {
    // Work status, unit and centre name differ from those in Reply() on purpose, so that a test
    // can see which side was taken.
    KnownSwipeEntry e;
    e.patientId = kPatient;
    e.name = "王建华";
    e.sex = "男";
    e.birthDate = "19810315";
    // "0" is the starting value; it turns to "1" when the insured number is taken over as identity
    // number.
    e.identitySource = "0";
    e.workStatus = "退休";
    e.unit = "原单位";
    e.cardNo = "YB1";
    e.insuredNo = "330100000001";
    e.centre = "市医保";
    return e;
  }
  static YBReplyPerson Reply() {
    YBReplyPerson r;
    r.cardNo = "YB1";
    r.insuredId = "330100000001";
    r.name = "王建华";
    r.sexCode = "1";
    r.birthDate = "19810315";
    r.age = "45";
    r.branchCentre = "市医保中心";
    r.employer = "钱塘机械厂";
    r.workStatus = "在职";
    r.region = "330100";
    return r;
  }
  static KnownSwipeRules Rules() {
    KnownSwipeRules r;
    // In order: the railway switch, the male code of insurance cards, the male code of rural
    // cards.
    r.sex = YBSexSettings{false, "1", "1"};
    return r;
  }

  QDate today;
};

// Two things block the replacement: a valid number typed at the desk, or a valid number in the
// patient's stored record that agrees with the birth date. In the second case even the invalid
// "123" stays as typed.
TEST_P(KnownSwipeTest, TheInsuredNumberReplacesOnlyAnIdentityNumberThatIsNotValid) {
  struct Case {
    const char* what;
    // Matters through the stored row: kPatient has no identity number there, kRecorded has a valid
    // one.
    qint64 patient;
    QString typed, insured;
    QString identity, source;
  } cases[] = {
      {"no number typed, a valid insured number", kPatient, "", kValidId, kValidId, "1"},
      {"a number that is not valid", kPatient, "33010219810315", kValidId, kValidId, "1"},
      {"a valid number stays", kPatient, kOtherValidId, kValidId, kOtherValidId, "0"},
      {"an insured number that is no identity number", kPatient, "", "330100000001", "", "0"},
      {"the record's valid number agreeing with the birth date may not change", kRecorded, "123", kValidId, "123",
       "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KnownSwipeEntry e = Entry();
    e.patientId = c.patient;
    e.identityNo = c.typed;
    YBReplyPerson r = Reply();
    r.insuredId = c.insured;
    const KnownSwipeResult t = TakeKnownSwipeReply(db(), e, r, Rules());
    EXPECT_EQ(t.taken.identityNo, c.identity);
    EXPECT_EQ(t.taken.identitySource, c.source);
  }
}

// The sex depends on which kind of card was swiped, the birth date on the first source that yields
// one: the reply's date, the identity number, then the age.
TEST_P(KnownSwipeTest, SexAndBirthDateFollowTheInsurersRules) {
  struct Case {
    const char* what;
    bool railway;
    QString card, insured, code;
    QString sex;
  } sexes[] = {
      {"railway: 2 is female", true, "YB1", "330100000001", "2", "女"},
      {"railway: anything else male", true, "YB1", "330100000001", "1", "男"},
      {"insurance card: the male code", false, "YB1", "330100000001", "1", "男"},
      {"insurance card: another code", false, "YB1", "330100000001", "2", "女"},
      {"rural card (card = insured number): the rural male code", false, "NH9", "NH9", "M", "男"},
      {"rural card: the insurance male code is female there", false, "NH9", "NH9", "1", "女"},
      {"no code keeps the desk's sex", false, "YB1", "330100000001", "", "男"},
  };
  for (const Case& c : sexes) {
    SCOPED_TRACE(c.what);
    KnownSwipeEntry e = Entry();
    // The card goes into the entry and the reply alike, so that no case runs into the check for a
    // wrong card.
    e.cardNo = c.card;
    YBReplyPerson r = Reply();
    r.cardNo = c.card;
    r.insuredId = c.insured;
    r.sexCode = c.code;
    KnownSwipeRules rules = Rules();
    // The two male codes differ, "1" and "M", so the cases show which one was compared: for card
    // NH9, equal to its insured number, "1" gives 女 and "M" gives 男.
    rules.sex = YBSexSettings{c.railway, "1", "M"};
    EXPECT_EQ(TakeKnownSwipeReply(db(), e, r, rules).taken.sex, c.sex);
  }

  // For the age case the insured number has 12 digits and holds no birth date, so an age of 45
  // gives 1 January of the server's year minus 45.
  struct Birth {
    const char* what;
    QString birth, insured, age, employer;
    QString expected, unit;
  } births[] = {
      {"the reply's birth date and employer", "19800101", "330100000001", "45", "钱塘机械厂", "19800101",
       "钱塘机械厂"},
      {"else the identity number's; no employer keeps the unit", "", kValidId, "45", "", "19810315", "原单位"},
      {"else 1 January of the year the age gives", "", "330100000001", "45", "钱塘机械厂",
       QString::number(today.year() - 45) + "0101", "钱塘机械厂"},
  };
  for (const Birth& b : births) {
    SCOPED_TRACE(b.what);
    YBReplyPerson r = Reply();
    r.birthDate = b.birth;
    r.insuredId = b.insured;
    r.age = b.age;
    r.employer = b.employer;
    const KnownSwipeResult t = TakeKnownSwipeReply(db(), Entry(), r, Rules());
    EXPECT_EQ(t.taken.birthDate, b.expected);
    EXPECT_EQ(t.taken.unit, b.unit);
    // The reply's work status replaces the desk's 退休 whichever source the birth date came from.
    EXPECT_EQ(t.taken.workStatus, "在职");
  }
}

// A name text without a question ends the save, one with nameAsked set leaves the decision to the
// cashier. The card is compared only while the centre is unchanged, since a new centre brings a
// new card.
TEST_P(KnownSwipeTest, ANameTheCentreRegisteredOtherwiseOrAnotherCardEndsTheSave) {
  struct Case {
    const char* what;
    QString insurerName;
    bool allowed, centreChanged;
    QString replyCard;
    QString nameText;
    bool asked;
    QString wrongCard, takenCard;
  } cases[] = {
      {"the same name and card", "王建华", false, false, "YB1", "", false, "", "YB1"},
      {"no name in the reply", "", false, false, "YB1", "", false, "", "YB1"},
      {"another name, not allowed", "王建国", false, false, "YB1",
       "病人院内姓名:[王建华]与医保中心所登记的姓名:[王建国]不一致!无法办理入院登记...", false, "", "YB1"},
      {"another name, allowed: the cashier is asked", "王建国", true, false, "YB1",
       "病人院内姓名:[王建华]与医保中心所登记的姓名:[王建国]不一致!是否继续办理入院登记?", true, "", "YB1"},
      {"another card", "王建华", false, false, "YB2", "", false,
       "医保卡不对！请插入正确的医保卡后再进行本操作！(当前卡号:YB1医保刷卡号:YB2)", "YB1"},
      {"a changed centre takes the card it swiped", "王建华", false, true, "YB2", "", false, "", "YB2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KnownSwipeEntry e = Entry();
    e.centreChanged = c.centreChanged;
    YBReplyPerson r = Reply();
    r.name = c.insurerName;
    r.cardNo = c.replyCard;
    // Unlike the number in the entry, so the checks below show that insured number and centre are
    // taken over only with a changed centre.
    r.insuredId = "330100000002";
    KnownSwipeRules rules = Rules();
    rules.nameMismatchAllowed = c.allowed;
    const KnownSwipeResult t = TakeKnownSwipeReply(db(), e, r, rules);
    EXPECT_EQ(t.nameText, c.nameText);
    EXPECT_EQ(t.nameAsked, c.asked);
    EXPECT_EQ(t.wrongCardText, c.wrongCard);
    // A refused card leaves the desk's card in place: after swiping YB2 it is still YB1.
    EXPECT_EQ(t.taken.cardNo, c.takenCard);
    EXPECT_EQ(t.taken.insuredNo, c.centreChanged ? "330100000002" : "330100000001");
    EXPECT_EQ(t.taken.centre, c.centreChanged ? "市医保中心" : "市医保");
    // The name itself changes only once the save goes on.
    EXPECT_EQ(t.taken.name, "王建华");
  }
}

// The centre is looked up inside the fee category.
TEST_P(KnownSwipeTest, TheRuralFlagIsTheCentresAmongItsFeeCategorys) {
  EXPECT_EQ(CentreRuralFlag(db(), "医保", "市医保"), std::optional<QString>("0"));
  EXPECT_EQ(CentreRuralFlag(db(), "医保", "新农合"), std::optional<QString>("1"));
  // 市医保 exists, but not under 自费, so there is no flag at all; that differs from "0", the answer
  // for a centre that is not rural.
  EXPECT_EQ(CentreRuralFlag(db(), "自费", "市医保"), std::nullopt);
  EXPECT_EQ(CentreRuralFlag(db(), "医保", "外省医保"), std::nullopt);
}

TEST_P(KnownSwipeTest, InsuredStaysOfThisYearAndAReturnWithinFifteenDays) {
  // The first day of the year still counts and the day before does not. Run on 1 January, both
  // counted stays fall on the same day and the notice still says 2.
  const QDate yearStart(today.year(), 1, 1);
  AddStay(97201, kPatient, yearStart, 3);
  AddStay(97202, kPatient, today, 3);
  AddStay(97203, kPatient, today, 1);                // self-pay stays do not count
  AddStay(97204, kPatient, yearStart.addDays(-1), 3);  // last year's
  // Two patients hold card YBX; only one of them stayed.
  AddPatient(7203, "", "YBX");
  // The card is shared so that the lookup by card has to find the stay through whichever patient
  // has one.
  AddPatient(7204, "", "YBX");
  AddStay(97205, 7204, today, 3);
  db().commit();
  const QString latest = today.toString("yyyyMMdd");
  EXPECT_EQ(InsuredStaysThisYearNotice(db(), kPatient),
            QStringLiteral(" 请注意! 病人本年度在本院已有2次住院记录,其最后一次入院日期为:") + latest);
  // Patient id 0 asks by card number instead, and the notice then names the card.
  EXPECT_EQ(InsuredStaysThisYearNotice(db(), 0, "YBX"),
            QStringLiteral(" 请注意! 医保卡号为:YBX的病人本年度在本院已有1次住院记录,其最后一次入院日期为:") + latest);
  // No insured stay this year gives an empty text, so the desk has nothing to point out.
  EXPECT_EQ(InsuredStaysThisYearNotice(db(), kRecorded), QString());
  EXPECT_EQ(InsuredStaysThisYearNotice(db(), 0, "YBNONE"), QString());

  struct Case {
    const char* what;
    int daysAgo, fee;
    bool within;
  } cases[] = {
      {"admitted fifteen days ago", 15, 3, true},
      {"sixteen days ago", 16, 3, false},
      {"a self-pay stay yesterday", 1, 1, false},
  };
  // Raised before each insert, as every stay needs an id of its own.
  qint64 stay = 97300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The stay of the former case must go: the one from fifteen days ago would make the
    // sixteen-day case true.
    db().exec("delete from ZY_BRXXB0 where BRID00 = :b", {{":b", kRecorded}});
    // The limit is inclusive, 15 days counting as within and 16 not. As admission and discharge
    // fall on the same day, the distance is the same from either.
    AddStay(++stay, kRecorded, today.addDays(-c.daysAgo), c.fee);
    db().commit();
    EXPECT_EQ(InsuredStayWithinDays(db(), kRecorded, 15), c.within);
  }
}

HIS_INSTANTIATE_DB_TEST(KnownSwipeTest);

}  // namespace
}  // namespace his::patients
