// The arrears-discharge audit and the insured-category settings, both
// engines: the audit lists the stays that left in arrears by ward, the start
// of an inpatient number (a typed "%" no wildcard) or a card; the settings
// write a category's ratio and threshold, logged, and refuse what is no
// number of 0 or more.
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "correction_test_support.h"
#include "deposits/arrears_settings_form.h"
#include "deposits/arrears_settings_service.h"

namespace his::deposits {
namespace {

using namespace testing_support;

// The audit list and the category settings are checked both by direct calls and through their
// forms. The fixture puts two stays into state '5' and adds two category rows, types 11 and 21 of
// 'Z9', committed before either test starts. The audit test runs each filter on the listing
// function and then repeats a failed search on the form. The settings test saves through the form
// and reads back the log and the rows. Its cases depend on their order: the log count is
// cumulative, so the one accepted save comes last.
class ArrearsSettingsTest : public CorrectionDbTest {
 protected:
  void SetUp() override {
    CorrectionDbTest::SetUp();
    // A skip raised in the base SetUp ends only that function, so this one has to return by itself
    // before it touches the database.
    if (IsSkipped()) return;
    // Two stays left in arrears.
    db().exec("update ZY_BRXXB0 set BRZT00 = '5' where ZYID00 in (:a, :b)", {{":a", kStayGone}, {":b", kStayState4}});
    db().exec("insert into BM_YBBRLB (YBZXLB, YBBRLB, YBBRMC, BRLBMC) values ('Z9', '11', '在职', '在职')");
    db().exec("insert into BM_YBBRLB (YBZXLB, YBBRLB, YBBRMC, BRLBMC) values ('Z9', '21', '退休', '退休')");
    db().commit();
  }
};

TEST_P(ArrearsSettingsTest, TheAuditListsStaysThatLeftInArrears) {
  // The card belongs to the patient of one of the two stays, so the search by card must drop the
  // other.
  db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ICKMM0, ZT0000) values ('C19006', :b, '', '1')",
            {{":b", PatientOf(kStayGone)}});
  db().commit();
  struct Case {
    const char* what;
    const char* ward;
    const char* stay;
    const char* card;
    QList<int> stays;
  };
  const Case cases[] = {
      {"everything", "所有病区", "", "", {kStayGone, kStayState4}},
      {"by ward", "测试五病区", "", "", {kStayGone, kStayState4}},
      {"another ward", "测试六病区", "", "", {}},
      {"numbers beginning with", "", "T1900", "", {kStayGone, kStayState4}},
      {"one number", "", "T19007", "", {kStayState4}},
      {"a typed % is a character", "", "T%", "", {}},
      {"by card", "", "", "C19006", {kStayGone}},
      {"an unknown card", "", "", "C0000", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QList<int> got;
    for (const QVariantMap& r : ListArrearsDischarges(db(), QString::fromUtf8(c.ward), QString::fromUtf8(c.stay),
                                                      QString::fromUtf8(c.card)))
      got << r.value("ZYID00").toInt();
    // List equality compares the order too: kStayGone is expected before kStayState4.
    EXPECT_EQ(got, c.stays);
  }
  // QPointer turns null if the form is destroyed elsewhere, which keeps the delete at the end
  // harmless.
  QPointer<TfrmZYSF_QFCYGL_Cir> form = new TfrmZYSF_QFCYGL_Cir;
  form->setDatabase(&db());
  form->show();
  form->edICKH00->setText("C0000");
  form->LoadList();
  EXPECT_TRUE(messages.sawText("没有符合要求的欠费病人出院信息!!"));
  EXPECT_TRUE(form->edICKH00->text().isEmpty());
  // The failed search emptied the card box, so this second load runs without a card and finds both
  // stays again.
  form->LoadList();
  EXPECT_EQ(form->rows().size(), 2);
  delete form.data();
}

TEST_P(ArrearsSettingsTest, TheSettingsWriteOneCategoryAndRefuseWhatIsNoAmount) {
  QPointer<TfrmZYSF_ZYYJJ0_SETUP0> form = new TfrmZYSF_ZYYJJ0_SETUP0;
  form->setDatabase(&db());
  form->show();
  int row = -1;
  for (int r = 0; r < form->rows().size(); ++r)
    if (form->rows()[r].value("YBZXLB").toString() == "Z9" && form->rows()[r].value("YBBRLB").toString() == "21") row = r;
  // Stop here if the row is missing: -1 would select nothing and the cases below would test the
  // wrong thing.
  ASSERT_GE(row, 0);
  struct Case {
    const char* what;
    const char* ratio;
    const char* threshold;
    const char* refusal;
  };
  const Case cases[] = {
      {"a ratio that is no number", "0.9x", "100", "医保支付比例必须是不小于0的数字!"},
      {"a negative ratio", "-0.1", "100", "医保支付比例必须是不小于0的数字!"},
      {"a ratio beyond its column", "10000", "100", "医保支付比例必须是不小于0的数字!"},
      {"a threshold that is no number", "0.9", "1'00", "医保起付标准必须是不小于0的金额!"},
      {"a negative threshold", "0.9", "-1", "医保起付标准必须是不小于0的金额!"},
      {"written", "0.85", "1300.50", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    // The row is selected before the boxes are filled, so the typed values are the last thing the
    // form gets before the save.
    form->DBGrid1->setCurrentCell(row, 0);
    form->edYBZFBL->setText(QString::fromUtf8(c.ratio));
    form->edYBQFBZ->setText(QString::fromUtf8(c.threshold));
    form->btnSaveClick();
    if (c.refusal) EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.refusal))) << messages.texts().join('|').toStdString();
    // A refused save must leave no log row either; the count goes from 0 to 1 only with the last
    // case.
    EXPECT_EQ(count("select count(*) from XT_XTCZRZ where CZTable = 'BM_YBBRLB'"), c.refusal ? 0 : 1);
  }
  EXPECT_EQ(moneyAt("select YBQFBZ from BM_YBBRLB where YBZXLB = 'Z9' and YBBRLB = '21'"), Money::fromCents(130050));
  // The ratio is scaled by 100 to go through the money helper: 0.85 becomes 85.00, which is 8500
  // cents.
  EXPECT_EQ(moneyAt("select YBZFBL * 100 from BM_YBBRLB where YBZXLB = 'Z9' and YBBRLB = '21'"), Money::fromCents(8500));
  // Type 11 shares the category code with the edited row, so it shows that the update is keyed on
  // both columns.
  EXPECT_EQ(moneyAt("select YBQFBZ from BM_YBBRLB where YBZXLB = 'Z9' and YBBRLB = '11'"), Money());
  messages.clear();
  // click() does nothing on a disabled button, so the message also proves that the button is
  // enabled and refuses when used.
  form->btnAdd->click();
  EXPECT_TRUE(messages.sawText("非法操作,您没有权限操作!请与系统管理员联系!"));
  delete form.data();
}

HIS_INSTANTIATE_DB_TEST(ArrearsSettingsTest);

}  // namespace
}  // namespace his::deposits
