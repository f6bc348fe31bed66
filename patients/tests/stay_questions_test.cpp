#include <gtest/gtest.h>

#include "patients/identity_service.h"
#include "patients/stay_helpers_service.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

// One patient with a discharged and a current stay, one with a cancelled
// stay only, one never admitted; identity numbers in every state.
class StayQuestionsTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    struct Patient {
      int id;
      const char* name;
      const char* idNo;
      const char* birth;
    };
    const Patient patients[] = {
        {716001, "周一", "11010519491231002X", "19491231"},  // valid, agrees with the birth date
        {716002, "周二", "", "19800101"},                    // no number
        {716003, "周三", "110105194912310021", "19491231"},  // wrong check digit
        {716004, "周四", "11010519491231002X", "19500101"},  // valid, another birth date
        {716005, "周五", "110105491231002", "19491231"},     // valid 15 digits
    };
    for (const Patient& p : patients)
      db().exec("insert into BM_BRXXB0 (BRID00, BRXM00, BRZJBH, BRCSRQ) values (:id, :xm, :zj, :cs)",
                {{":id", p.id}, {":xm", QString::fromUtf8(p.name)}, {":zj", p.idNo}, {":cs", p.birth}});
    struct Stay {
      int id;
      int patient;
      const char* zyh;
      const char* state;
      const char* discharged;
    };
    const Stay stays[] = {
        {816001, 716001, "Z16001", "4", "20260110"},
        {816002, 716001, "Z16002", "2", nullptr},
        {816003, 716002, "Z16003", "9", nullptr},
        {816004, 716004, "Z16004", "4", "20260201"},
    };
    for (const Stay& s : stays)
      db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, BRZT00, CYRQ00) values (:id, :br, :zyh, :zt, :cy)",
                {{":id", s.id}, {":br", s.patient}, {":zyh", s.zyh}, {":zt", s.state},
                 {":cy", s.discharged ? QVariant(QString(s.discharged)) : QVariant(QMetaType(QMetaType::QString))}});
  }
};

TEST_P(StayQuestionsTest, TheCurrentStayIsTheOneInHospital) {
  EXPECT_EQ(GetCurrentZYID(db(), "716001"), 816002);
  EXPECT_EQ(GetCurrentZYID(db(), " 716001 "), 816002);
  EXPECT_EQ(GetCurrentZYID(db(), "716002"), 0) << "a cancelled stay is none";
  EXPECT_EQ(GetCurrentZYID(db(), "716004"), 0) << "discharged";
  EXPECT_EQ(GetCurrentZYID(db(), "716005"), 0) << "never admitted";
  EXPECT_EQ(GetCurrentZYID(db(), ""), 0);
}

TEST_P(StayQuestionsTest, ARecordedNumberMayBeReplacedUnlessValidAndAgreeing) {
  struct Case {
    const char* patient;
    const char* birth;
    int expected;
  };
  const Case cases[] = {
      {"716001", "19491231", 0},  // valid and agreeing: keep
      {"716001", "19500101", 1},  // the birth date given disagrees
      {"716002", "19800101", 1},  // nothing recorded
      {"716003", "19491231", 1},  // the recorded number fails its check
      {"716005", "19491231", 0},  // a valid 15-digit number agreeing
      {"799999", "19491231", 1},  // an unknown patient
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckBRZJBHChange(db(), "110105194912310039", c.birth, c.patient), c.expected) << c.patient;
}

TEST_P(StayQuestionsTest, ScheduledAdmissionChargesInEachCallersShape) {
  // Nothing registered: empty for every kind.
  for (int kind : {0, 1, 2, 3}) EXPECT_EQ(GetZRZYFYText(db(), "", "716005", kind), "") << kind;

  db().exec("insert into MZ_ZRZYGH (GHID00, BRID00, GHRQ00, GHH000, GHKSMC, XM0000, XB0000, ZRZYLS) "
            "values (1, 716005, '20260305', 'G001', '内科', '周五', '男', 0)");
  db().exec("insert into MZ_ZRZYGH (GHID00, BRID00, GHRQ00, GHH000, GHKSMC, XM0000, XB0000, ZRZYLS) "
            "values (2, 716005, '20260301', 'G000', '内科', '周五', '男', 7)");  // moved already
  // A registration without charges yet: still nothing to take over.
  EXPECT_EQ(GetZRZYFYText(db(), "", "716005", 1), "");
  const struct {
    int id;
    const char* date;
    const char* amount;
    int moved;
  } lines[] = {
      {1, "20260306", "120.50", 0},
      {2, "20260307", "80.25", 0},
      {3, "20260304", "999", 0},  // before the registration
      {4, "20260307", "50", 7},   // moved with an earlier serial
  };
  for (const auto& l : lines)
    db().exec("insert into SF_FYMX00 (MXID00, DJH000, BRID00, CZRQ00, XMMC00, HJJE00, ZRZYLS) "
              "values (:id, :id, 716005, :d, '血常规', :je, :ls)",
              {{":id", l.id}, {":d", l.date}, {":je", l.amount}, {":ls", l.moved}});

  EXPECT_EQ(GetZRZYFYText(db(), "", "716005", ZrzyfyFinder),
            "该病人有门诊择日住院登记(挂号日期:20260305),门诊费用200.75元待转入住院,是否按择日住院办理入院?");
  EXPECT_EQ(GetZRZYFYText(db(), "", "716005", ZrzyfyAdmissionSave), "20260305");
  EXPECT_EQ(GetZRZYFYText(db(), "", "716005", ZrzyfyCardAdmission),
            "Y|该病人有门诊择日住院登记(挂号日期:20260305),门诊费用200.75元待转入住院,是否按择日住院办理入院?");
  EXPECT_EQ(GetZRZYFYText(db(), "", "716005", ZrzyfySettlement),
            "该病人还有门诊择日住院费用200.75元未转入住院,请先处理择日住院费用!");

  // Once the patient is in hospital the card admission is refused; the
  // settlement finds the patient by the stay's inpatient number.
  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, BRZT00) values (816005, 716005, 'Z16005', '1')");
  EXPECT_EQ(GetZRZYFYText(db(), "", "716005", ZrzyfyCardAdmission), "N|该病人已在院,不能办理择日住院!");
  EXPECT_EQ(GetZRZYFYText(db(), "Z16005      ", "", ZrzyfySettlement),
            "该病人还有门诊择日住院费用200.75元未转入住院,请先处理择日住院费用!");
  EXPECT_EQ(GetZRZYFYText(db(), "Z99999", "", ZrzyfySettlement), "");
}

HIS_INSTANTIATE_DB_TEST(StayQuestionsTest);

}  // namespace
}  // namespace his::patients
