// The pending-changes list from the main window on the demo's 宋雨 and 韩梅
// (内科病区, reversals of unsettled charges, hers two days later), 钟敏 and 方静 (内科病区, reversals of settled
// ones two days later) and 何洁 (外科病区, reversals of settled ones): the ward and day filters, corrections from the first two tabs for
// an operator who may correct, and none for one who may not.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>

#include "charges/pending_changes_form.h"
#include "charges/tests/list_grid_support.h"
#include "deposits/approval_prompt_form.h"
#include "schema/schema.h"
#include "testing/dialog_answerer.h"

namespace his::charges {
namespace {

using testing::ChargeListTest;
using testing::GridColumn;

class PendingChangesTest : public ChargeListTest {
 protected:
  void SetUp() override {
    ChargeListTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Session().OperatorName = QStringLiteral("王收费");
    schema::seedCorrectionDemo(db());
    schema::seedResettlementDemo(db());
  }
  void TearDown() override {
    dialogs.stop();
    ChargeListTest::TearDown();
  }

  // 查询 → 待变动的项目查询, searched for one ward and the days given.
  TfrmZYSF_WSFXM0_Cir000* OpenAndSearch(const QString& ward, const char* from, const char* to) {
    auto* f = Open<TfrmZYSF_WSFXM0_Cir000>("Action_TJ_WQRBGXM");
    if (!f) return nullptr;
    f->edBQMC00->setCurrentText(ward);
    f->edFromDate->setDate(QDate::fromString(QString::fromLatin1(from), "yyyyMMdd"));
    f->edToDate->setDate(QDate::fromString(QString::fromLatin1(to), "yyyyMMdd"));
    QTest::mouseClick(f->BtnQuery, Qt::LeftButton);
    return f;
  }

  his::testing::DialogAnswerer dialogs;
};

TEST_P(PendingChangesTest, TheListsFollowTheWardAndTheDays) {
  struct Case {
    const char* what;
    QString ward;
    const char *from, *to;
    QStringList orders, prescriptions, settledOrders, settledPrescriptions;
  };
  const Case cases[] = {
      {"every ward, the day of the reversals", "所有病区", "20260303", "20260303", {"5150102"}, {"5150002"}, {"5140102"},
       {"5140003", "5140002"}},
      {"a blank ward is every ward", "", "20260303", "20260303", {"5150102"}, {"5150002"}, {"5140102"},
       {"5140003", "5140002"}},
      {"内科病区 over the month: 宋雨's, 韩梅's, 钟敏's and 方静's", "内科病区", "20260301", "20260331",
       {"5190102", "5150102"}, {"5190002", "5150002"}, {"5180102", "5160102"}, {"5180002", "5160002"}},
      {"何洁's ward", "外科病区", "20260303", "20260303", {}, {}, {"5140102"}, {"5140003", "5140002"}},
      {"the day after", "所有病区", "20260304", "20260304", {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TfrmZYSF_WSFXM0_Cir000* f = OpenAndSearch(c.ward, c.from, c.to);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->edBQMC00->itemText(0), "所有病区");
    EXPECT_EQ(f->edBQMC00->currentText(), c.ward.isEmpty() ? "所有病区" : c.ward);
    EXPECT_EQ(GridColumn(f->DBGridGZYJD, "YJDJH0"), c.orders);
    EXPECT_EQ(GridColumn(f->DBGridGZCFD, "CFLSH0"), c.prescriptions);
    EXPECT_EQ(GridColumn(f->DBGridTKYJD, "YJDJH0"), c.settledOrders);
    EXPECT_EQ(GridColumn(f->DBGridTKCFD, "CFLSH0"), c.settledPrescriptions);
    // Each detail follows its own list's current row.
    EXPECT_EQ(GridColumn(f->DBGridGZYJDMX, "SFXMMC"), c.orders.isEmpty() ? QStringList{} : QStringList{"血常规"});
    EXPECT_EQ(GridColumn(f->DBGridGZCFDMX, "YPMC00"), c.prescriptions.isEmpty() ? QStringList{} : QStringList{"氯化钠注射液"});
    // A settled reversal names the settlement it is to be refunded from.
    for (const QString& no : GridColumn(f->DBGridTKCFD, "JZDH00")) EXPECT_NE(no.toLongLong(), 0);
  }
}

// An operator who may correct corrects from the first two tabs only; the
// settled reversals stay for the refund.
TEST_P(PendingChangesTest, CorrectionsFromTheFirstTwoTabsOnlyWithTheRight) {
  TfrmZYSF_WSFXM0_Cir000* f = OpenAndSearch("所有病区", "20260303", "20260303");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->CorrectAllowed());
  EXPECT_EQ(f->PageControl1->currentIndex(), 0);
  EXPECT_TRUE(f->BtnEdit->isEnabled());
  for (int tab : {2, 3}) {
    f->PageControl1->setCurrentIndex(tab);
    EXPECT_FALSE(f->BtnEdit->isEnabled()) << tab;
  }
  const Money before = Money::fromVariant(db().scalar("select YKZYE0 from ZY_BRZHXX where BRID00 = 90015"));
  struct Case {
    int tab;
    TDBGridEh* list;
    const char* said;
  };
  for (const Case& c : {Case{0, f->DBGridGZYJD, "非处方项目更正操作成功!"}, Case{1, f->DBGridGZCFD, "处方更正操作成功!"}}) {
    SCOPED_TRACE(c.said);
    f->PageControl1->setCurrentIndex(c.tab);
    ASSERT_TRUE(f->BtnEdit->isEnabled());
    messages.clear();
    messages.yesNoAnswers = {true, c.tab == 1};  // sure; all rows on the second tab
    dialogs.answer({his::testing::DialogAnswerer::accept});
    QTest::mouseClick(f->BtnEdit, Qt::LeftButton);
    EXPECT_TRUE(messages.sawText("确定进行更正操作吗?"));
    EXPECT_TRUE(messages.sawText("    是否全部更正!"));
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.said))) << messages.texts().join('|').toStdString();
    EXPECT_EQ(ListRowCount(c.list), 0);
    EXPECT_FALSE(f->BtnEdit->isEnabled());
  }
  EXPECT_EQ(Money::fromVariant(db().scalar("select YKZYE0 from ZY_BRZHXX where BRID00 = 90015")) - before,
            Money::fromCents(2420));
  EXPECT_EQ(ListRowCount(f->DBGridTKCFD), 2);
  main_.reset();

  // Without the correction command the list is only a list.
  db().exec("update XT_XTMK00 set BZ0000 = '0' where MKNBMC = 'Action_FY_TF'");
  db().commit();
  db().exec("insert into YJ_YW0000 (YJDJH0, ZYID00, BRID00, XMMC00, ZJE000, CXDJH0, SFDJH0, KDRQ00, KDSJ00) "
            "select 5150103, ZYID00, BRID00, XMMC00, ZJE000, CXDJH0, 0, KDRQ00, '12:00:00' from YJ_YW0000 "
            "where YJDJH0 = 5150102");
  db().exec("update YJ_YW0000 set SFDJH0 = 0, CXDJH0 = 5150101 where YJDJH0 = 5150103");
  db().commit();
  f = OpenAndSearch("所有病区", "20260303", "20260303");
  ASSERT_NE(f, nullptr);
  EXPECT_FALSE(f->CorrectAllowed());
  EXPECT_EQ(ListRowCount(f->DBGridGZYJD), 1);
  EXPECT_FALSE(f->BtnEdit->isEnabled());
}

HIS_INSTANTIATE_DB_TEST(PendingChangesTest);

}  // namespace
}  // namespace his::charges
