// The rural scheme's item mapping from the main window's menu, both engines:
// without the scheme's fee category nothing can be saved; the checks come in
// their order; a ratio of exactly 1 is taken and 1.01 refused; what is saved
// is the item's BM_YBSFDY row of the scheme's fee category, which the
// lookup of the item shows again.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

#include "core/db/money.h"
#include "core/session/session_state.h"
#include "core/widgets/lookup_edit.h"
#include "insurance/rural_mapping_form.h"
#include "insurance/tests/office_desk_support.h"
#include "testing/db_fixture.h"

namespace his::insurance {
namespace {

// Runs the mapping dialog through the menu and a database, from refused input to a saved and then
// changed row. Configure must come before OfficeMainWindow is built, because that constructor sets
// up the system parameters; leaving Configure out gives the unconfigured case. ChooseBed imitates
// a pick in the lookup and lets LookupLeft fill the rest. The second test keeps one dialog open
// across its steps, so SwitchKind resets it between them, and the stored row is checked through
// both SQL and the dialog.
class RuralMappingTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    saved_ = Session();
  }
  void TearDown() override {
    // OfficeMainWindow overwrites operator, department and login in the global session; putting
    // the copy back keeps them from reaching later tests. A skipped test took no copy, so it
    // restores nothing.
    if (!IsSkipped()) Session() = saved_;
    DbTest::TearDown();
  }
  void Configure() {
    // An existing value goes first, so that 7 is the one value under this name; later queries look
    // for it as FBBH00 = 7.
    db().exec("delete from XT_XTCS00 where NAME00 = 'ZY_HZYL_HZYLBRFB'");
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_HZYL_HZYLBRFB', '7', '999', '0')");
    db().exec("insert into BM_HZYLFP (BH0000, XMMC00) values ('01', '床位费'), ('02', '化验费')");
    db().commit();
  }
  // The item 普通床位费 (SFXMID 1) chosen in the lookup.
  static void ChooseBed(TfrmZYSF_HZYLXMWH& f) {
    f.IEdtXMMC->setText(QStringLiteral("普通床位费"));
    // The fields go by position: the third, 床, is the strength shown in EditGG, and the last is
    // the SFXMID under which the mapping is stored.
    f.IEdtXMMC->ResultFields = {QStringLiteral("普通床位费"), QStringLiteral("001"), QStringLiteral("床"),
                                QStringLiteral("日"),         QStringLiteral("30"),  QStringLiteral("PTCWF"),
                                QStringLiteral("UDYTF"),      QStringLiteral("1")};
    f.LookupLeft();
  }
  SessionState saved_;
};

TEST_P(RuralMappingTest, WithoutTheSchemesFeeCategoryNothingCanBeSaved) {
  insurance::testing::OfficeMainWindow office;
  auto* f = office.Open<TfrmZYSF_HZYLXMWH>("Action_ZH_HZYLXMWH");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(messages.sawText(QStringLiteral("没有设置合作医疗费别的参数，不能进行合作医疗项目对应维护！")));
  EXPECT_FALSE(f->BtnOK->isEnabled());
  EXPECT_FALSE(f->IEdtXMMC->isEnabled());
}

TEST_P(RuralMappingTest, TheChecksInOrderThenTheItemsMapping) {
  Configure();
  insurance::testing::OfficeMainWindow office;
  auto* f = office.Open<TfrmZYSF_HZYLXMWH>("Action_ZH_HZYLXMWH");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(f->BtnOK->isEnabled());
  // Two categories were inserted and the second sits at index 2, so one entry comes before them in
  // the list.
  ASSERT_EQ(f->CmbFPMC->findText(QStringLiteral("化验费")), 2);
  // Each case fills one field more than the one before, so the expected message is that of the
  // first check still unmet.
  struct Case {
    const char* name;
    std::function<void(TfrmZYSF_HZYLXMWH&)> fill;
    const char* told;
  } cases[] = {
      {"no item", [](TfrmZYSF_HZYLXMWH&) {}, "请输入药品或项目名称!"},
      {"no category", [](TfrmZYSF_HZYLXMWH& f) { ChooseBed(f); }, "请输入合作医疗发票类别!"},
      {"no insured flag",
       [](TfrmZYSF_HZYLXMWH& f) {
         ChooseBed(f);
         f.CmbFPMC->setCurrentText(QStringLiteral("床位费"));
       },
       "是否保内不能为空!"},
      {"no ratio",
       [](TfrmZYSF_HZYLXMWH& f) {
         ChooseBed(f);
         f.CmbFPMC->setCurrentText(QStringLiteral("床位费"));
         f.CmbSFBN->setCurrentText(QStringLiteral("是"));
       },
       "请输入自付比例!"},
      {"a ratio above 1",
       [](TfrmZYSF_HZYLXMWH& f) {
         ChooseBed(f);
         f.CmbFPMC->setCurrentText(QStringLiteral("床位费"));
         f.CmbSFBN->setCurrentText(QStringLiteral("是"));
         f.EditBL->setText(QStringLiteral("1.01"));
       },
       "自付比例不能大于1!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    f->SwitchKind();
    c.fill(*f);
    f->BtnOK->click();
    // The whole list is compared: a failed check ends the save with its one message, before the
    // confirming question.
    EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.told)});
  }
  EXPECT_EQ(db().scalar("select count(*) from BM_YBSFDY where FBBH00 = 7").toInt(), 0);
  // A ratio of exactly 1, confirmed: the item's row of the scheme.
  messages.clear();
  f->SwitchKind();
  ChooseBed(*f);
  EXPECT_EQ(f->EditGG->text(), QStringLiteral("床"));
  f->CmbFPMC->setCurrentText(QStringLiteral("床位费"));
  f->CmbSFBN->setCurrentText(QStringLiteral("是"));
  f->EditBL->setText(QStringLiteral("1"));
  // Queued before the click, as the confirming question comes up during it.
  messages.yesNoAnswers = {true};
  f->BtnOK->click();
  EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("确定要修改或新增吗？"), QStringLiteral("新增或修改操作成功！")}));
  EXPECT_TRUE(f->IEdtXMMC->text().isEmpty());
  QSqlQuery q = db().select("select YBZYFP, SFYBXM, BZ0000 from BM_YBSFDY where SFXMID = 1 and SFYP00 = 'N' and FBBH00 = 7");
  ASSERT_TRUE(q.next());
  // The chosen name 床位费 is stored as its code 01; trimming drops any column padding.
  EXPECT_EQ(q.value(0).toString().trimmed(), QStringLiteral("01"));
  EXPECT_EQ(q.value(1).toString().trimmed(), QStringLiteral("Y"));
  // A ratio of 1 equals 100 cents, so the comparison is exact and not in floating point.
  EXPECT_EQ(his::Money::fromVariant(q.value(2)), his::Money::fromCents(100));
  q.finish();
  db().commit();
  // Chosen again, the item shows its mapping; changed, the row is changed.
  ChooseBed(*f);
  EXPECT_EQ(f->CmbFPMC->currentText(), QStringLiteral("床位费"));
  EXPECT_EQ(f->CmbSFBN->currentText(), QStringLiteral("是"));
  EXPECT_EQ(f->EditBL->text(), QStringLiteral("1"));
  f->CmbSFBN->setCurrentText(QStringLiteral("否"));
  f->EditBL->setText(QStringLiteral("0.2"));
  messages.yesNoAnswers = {true};
  f->BtnOK->click();
  // Still one row: the second save changes the existing mapping instead of adding another.
  EXPECT_EQ(db().scalar("select count(*) from BM_YBSFDY where SFXMID = 1 and FBBH00 = 7").toInt(), 1);
  EXPECT_EQ(db().scalar("select SFYBXM from BM_YBSFDY where SFXMID = 1 and FBBH00 = 7").toString().trimmed(), "N");
  db().commit();
}

HIS_INSTANTIATE_DB_TEST(RuralMappingTest);

}  // namespace
}  // namespace his::insurance
