// The reason and approver prompt of the money-moving corrections: what each
// action word shows and presets, and what it refuses.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "core/session/session_state.h"
#include "deposits/approval_prompt_form.h"
#include "testing/db_fixture.h"
#include "testing/recording_presenter.h"

namespace his::deposits {
namespace {

// These tests drive the approval prompt through its setters and widgets, with no database. A table
// of action words is checked against caption, label, date field, preset reason and lock; the other
// tests vary the ward-discharged flag and the approver's text. The mother-baby choice or the
// discharged flag is set before SetMode in each test that uses one, and that is the only order
// covered here. The approver is preset from the operator name in the global session.
TEST(ApprovalPrompt, EachActionWordShowsAndPresetsItsOwn) {
  his::testing::ensureApplication();
  Session().OperatorName = QStringLiteral("王收费");
  struct Case {
    const char* word;
    const char* motherBaby;
    const char* caption;
    const char* label;
    bool dated;
    const char* reason;
    bool reasonLocked;
  };
  const Case cases[] = {
      {"退款", "", "退款审核", "退款原因:", true, "退款", false},
      {"作废", "", "作废审核", "作废原因:", true, "退款", false},
      {"更正", "", "更正审核", "更正原因:", false, "退款", false},
      {"重新结算", "", "重新结算审核", "重新结算原因:", false, "重新结算并出院登记", false},
      {"重新结算", "全部", "重新结算审核", "重新结算原因:", false, "重新结算并出院登记", false},
      {"重新结算", "小明", "重新结算审核", "重新结算原因:", false, "重新结算", true},
      {"逃跑病人重新结算并出院", "", "逃跑病人重新结算并出院审核", "逃跑病人重新结算并出院重新结算原因:", false,
       "逃跑病人重新结算并出院", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word) + "/" + c.motherBaby);
    TfrmZYSF_YJJTK0_TKSH00_REG000 prompt;
    prompt.SetMotherBaby(QString::fromUtf8(c.motherBaby));
    prompt.SetMode(QString::fromUtf8(c.word));
    prompt.show();
    EXPECT_EQ(prompt.windowTitle(), QString::fromUtf8(c.caption));
    EXPECT_EQ(prompt.Label1->text(), QString::fromUtf8(c.label));
    // isVisible() is true only once the window itself is shown, so show() has to come before this
    // check.
    EXPECT_EQ(prompt.edTKSHSJ->isVisible(), c.dated);
    EXPECT_EQ(prompt.Reason(), QString::fromUtf8(c.reason));
    EXPECT_EQ(prompt.edTKYY00->isEnabled(), !c.reasonLocked);
    EXPECT_EQ(prompt.Approver(), "王收费");
    EXPECT_EQ(prompt.ApprovalDate(), QDate::currentDate().toString("yyyy-MM-dd"));
  }
  // The session is shared by the whole process, so the name set above would otherwise reach later
  // tests. EXPECT failures do not leave the test, so this line still runs after one.
  Session() = SessionState{};
}

// A re-settlement of a stay its ward has not discharged presets the plain
// re-settlement, not a discharge registration it would be refused.
TEST(ApprovalPrompt, AStayStillInHospitalIsNotOfferedADischarge) {
  his::testing::ensureApplication();
  for (const bool discharged : {true, false}) {
    TfrmZYSF_YJJTK0_TKSH00_REG000 prompt;
    prompt.SetWardDischarged(discharged);
    prompt.SetMode(QStringLiteral("重新结算"));
    EXPECT_EQ(prompt.Reason(), discharged ? QStringLiteral("重新结算并出院登记") : QStringLiteral("重新结算"));
    EXPECT_TRUE(prompt.edTKYY00->isEnabled());
  }
}

TEST(ApprovalPrompt, ABlankApproverIsAskedFor) {
  his::testing::ensureApplication();
  his::testing::RecordingPresenter messages;
  TfrmZYSF_YJJTK0_TKSH00_REG000 prompt;
  prompt.SetMode(QStringLiteral("作废"));
  prompt.show();
  // Spaces alone count as no approver.
  prompt.edTKSHR0->setText("  ");
  prompt.BtnConfirmClick();
  EXPECT_EQ(messages.texts(), QStringList{"请输入审核人!"});
  EXPECT_EQ(prompt.result(), 0);
  // QDialog::Rejected is 0 as well, so only the visibility shows that the prompt stayed open.
  EXPECT_TRUE(prompt.isVisible());
  // Longer than the columns that keep it: refused, naming the field.
  messages.clear();
  prompt.edTKSHR0->setText(QString(70, QChar(u'审')));
  prompt.BtnConfirmClick();
  EXPECT_EQ(messages.texts(), QStringList{"审核人不能超过40个字!"});
  EXPECT_EQ(prompt.result(), 0);
  // Exactly 40 is accepted: the limit is inclusive and counts characters, since these take 120
  // bytes in UTF-8.
  prompt.edTKSHR0->setText(QString(40, QChar(u'审')));
  prompt.BtnConfirmClick();
  EXPECT_EQ(prompt.result(), int(QDialog::Accepted));
}

}  // namespace
}  // namespace his::deposits
