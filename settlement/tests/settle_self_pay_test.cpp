// "转自费" of the annual settlement: No writes nothing, a refusal of the
// procedure keeps the stay insured, Yes makes it self-pay and the form shows
// it so (self-pay settlement kind, the insured kinds and the button off).
#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>

#include "settlement/settle_form.h"
#include "settlement/tests/settle_test_support.h"

namespace his::settlement {
namespace {

using testing::NthStay;
using testing::SeedSettleStay;
using testing::SettleStaySpec;

class SelfPayTest : public testing::SettleFormDbTest {};

TEST_P(SelfPayTest, AnInsuredStayGoesOnAsSelfPay) {
  struct Case {
    const char* what;
    bool yes;
    bool refused;
    int fee;           // FBBH00 afterwards
    QString said;      // the last text shown
    bool selfPayShown;
  };
  const Case cases[] = {
      {"No: nothing happens", false, false, 3, "确认直接将医保病人转为“自费”不发送医保吗,确认吗?", false},
      {"the procedure refuses: still insured", true, true, 3, "请所输入的费别不是有效的费别,请重新输入!", false},
      {"Yes: self-pay, shown so", true, false, 1, "恭喜,在院医保病人“转自费甲”费别成功改为“自费”!", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SettleStaySpec s = NthStay(++n, "Z");
    s.name = "转自费甲";
    SeedSettleStay(db(), s);
    db().exec(c.refused ? "update BM_BRFBB0 set FBMC00 = '自费(停)' where FBBH00 = 1"
                        : "update BM_BRFBB0 set FBMC00 = '自费' where FBBH00 = 1");
    db().commit();
    auto f = std::make_unique<TfrmZYSF_FYJS00>();
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    f->SetJSMode(kModeAnnual);
    f->edZYH000->setText(s.inpatientNo);
    f->edBRXM00->setText(s.name);
    f->ZYID00 = s.stay;
    f->YBZYH0 = s.insuranceStayNo;
    f->JFLBID = s.account;
    f->LoadJSPatient(s.patient);
    ASSERT_TRUE(f->btnZZF000->isVisible());
    ASSERT_TRUE(f->btnZZF000->isEnabled());
    messages.clear();
    messages.yesNoAnswers = {c.yes};
    f->btnZZF000->click();
    EXPECT_EQ(db().scalar("select FBBH00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toInt(), c.fee);
    ASSERT_FALSE(messages.texts().isEmpty());
    EXPECT_EQ(messages.texts().last(), c.said);
    EXPECT_EQ(f->CBJSBFSYB->isChecked(), c.selfPayShown);
    EXPECT_EQ(f->CBSFYBJS->isEnabled(), !c.selfPayShown);
    EXPECT_EQ(f->btnZZF000->isEnabled(), !c.selfPayShown);
  }
}

HIS_INSTANTIATE_DB_TEST(SelfPayTest);

}  // namespace
}  // namespace his::settlement
