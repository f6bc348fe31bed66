// The deposit reminder list on a seeded ward, both engines: each of the four
// tests lists the stays at or below their alarm limit (never one without a
// limit), the route and the colours, the three prints through the layout or
// the template, and the scratch rows: a window's own batch only, gone when it
// closes, another workstation's batch left alone.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "correction_test_support.h"
#include "deposits/reminder_list_form.h"
#include "deposits/reminder_service.h"
#include "printing/rp_preview_form.h"
#include "testing/test_paths.h"

namespace his::deposits {
namespace {

using namespace testing_support;

class ReminderListTest : public CorrectionDbTest {
 protected:
  void SetUp() override {
    CorrectionDbTest::SetUp();
    if (IsSkipped()) return;
    QFile::copy(his::testing::SourceDir() + "/layouts/病人预交金催缴单(住院).layout",
                programDir() + "/layouts/病人预交金催缴单(住院).layout");
    const auto set = [this](int stay, const char* values) {
      db().exec(QString("update ZY_BRZHXX set %1 where BRID00 = :b").arg(values), {{":b", PatientOf(stay)}});
    };
    set(kStayCash, "ZYE000 = 50, BJJE00 = 50, YXQFJE = 0, YBYZF0 = 0");
    set(kStayFrozen, "ZYE000 = 60, BJJE00 = 50, YXQFJE = 0, YBYZF0 = 0");
    set(kStayStopped, "ZYE000 = 40, BJJE00 = 50, YXQFJE = 100, YBYZF0 = 30");
    // An account without an alarm limit, deep in arrears.
    account(kStayNew, "0", Money::fromCents(-10000), Money());
    db().exec("update ZY_BRZHXX set BJJE00 = null, ZYE000 = -100 where BRID00 = :b", {{":b", PatientOf(kStayNew)}});
    db().exec("update ZY_BRXXB0 set DQBQ00 = 951 where ZYID00 = :z", {{":z", kStayNew}});
    db().exec("update ZY_BRXXB0 set YBZYH0 = 'YB1904' where ZYID00 = :z", {{":z", kStayStopped}});
    db().exec("update ZY_BRXXB0 set RYTJ00 = '急诊' where ZYID00 = :z", {{":z", kStayFrozen}});
    db().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, BRID00, CFZJE0, CFZT00) values (1, :z, :b, 20, '0')",
              {{":z", kStayFrozen}, {":b", PatientOf(kStayFrozen)}});
    db().exec("insert into BQ_YPYZ00 (YZID00, ZYID00, YPMC00, YPZSL0, LSDJ00, YZZT00) values (1, :z, 'x', 2, 5, '1')",
              {{":z", kStayStopped}});
    db().commit();
  }
  void TearDown() override {
    delete form.data();
    CorrectionDbTest::TearDown();
  }
  // The list of the seeded ward.
  TfrmZYSF_YJJCJ0_LIST00* open() {
    form = new TfrmZYSF_YJJCJ0_LIST00;
    form->setDatabase(&db());
    form->show();
    form->edBQMC00->setCurrentIndex(form->edBQMC00->findText("测试五病区"));
    return form;
  }
  QList<int> listed() const {
    QList<int> out;
    for (const QVariantMap& r : form->rows()) out << r.value("ZYID00").toInt();
    return out;
  }
  QStringList previewTexts() {
    auto* p = qobject_cast<printing::TFormRpPreview*>(form->notices());
    QStringList out;
    if (!p) return out;
    for (const auto& page : p->Pages().pages) out << page.texts();
    delete p;
    return out;
  }
  int scratch(qint64 batch) { return count("select count(*) from ZY_BRXXB0_LS where ID0000 = :b", {{":b", batch}}); }
  QPointer<TfrmZYSF_YJJCJ0_LIST00> form;
};

TEST_P(ReminderListTest, EachTestListsTheStaysAtOrBelowTheirAlarmLimit) {
  open();
  EXPECT_TRUE(form->rows().isEmpty());  // nothing before the first refresh
  struct Case {
    const char* what;
    QRadioButton* test;
    QList<int> stays;
  };
  const Case cases[] = {
      // 50 equals its limit; 40 is below; 60 is above.
      {"actual balance", form->rbSJYECK, {kStayCash, kStayStopped}},
      // 60 less the uncharged prescription; the insurer's advance lifts 40 to 70.
      {"available amount", form->rbKYJECK, {kStayCash, kStayFrozen}},
      // 40 with allowed arrears of 100 is above.
      {"permitted amount", form->rbXKJE00, {kStayCash}},
      // one more day of the running order (10.00) takes 40 to 30.
      {"long-term orders", form->rbyjyzfy, {kStayCash, kStayFrozen, kStayStopped}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.test->click();
    EXPECT_EQ(listed(), c.stays);
  }
  // The route: a stay without one counts as admitted directly.
  form->rbyjyzfy->click();
  form->edBRRYTJ->addItems({"直接入院", "急诊"});
  form->edBRRYTJ->setCurrentText("直接入院");
  form->Refresh();
  EXPECT_EQ(listed(), (QList<int>{kStayCash, kStayStopped}));
  form->edBRRYTJ->setCurrentText("急诊");
  form->Refresh();
  EXPECT_EQ(listed(), QList<int>{kStayFrozen});
  // A balance bound, and one that is no number.
  form->edBRRYTJ->setCurrentText("全部");
  form->edZYE0->setText("45");
  form->Refresh();
  EXPECT_EQ(listed(), QList<int>{kStayStopped});
  form->edZYE0->setText("4x");
  messages.clear();
  form->Refresh();
  EXPECT_TRUE(messages.sawText("总余额必须是数字!"));
  // Nothing to remind.
  form->edZYE0->setText("-1000");
  messages.clear();
  form->Refresh();
  EXPECT_TRUE(messages.sawText("查找不到要进行催款的病人!"));
  EXPECT_FALSE(form->btnAll->isEnabled());
}

TEST_P(ReminderListTest, TheConfiguredHospitalStartsOnTheActualBalanceAndShortensFeeCategoryOne) {
  db().exec("update BM_BRFBB0 set FBMC00 = '自费(本院职工)' where FBBH00 = 1");
  db().commit();
  const QString hospital = Session().DeptHospitalId;
  struct Case {
    const char* what;
    const char* configured;
    const char* session;
    bool on;
  };
  const Case cases[] = {{"the configured hospital", "7", "7", true},
                        {"another hospital", "7", "8", false},
                        {"no hospital configured", "", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db().exec("delete from XT_XTCS00 where NAME00 = 'ZY_YJJCJYYID'");
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values ('ZY_YJJCJYYID', :v, '999', '0')",
              {{":v", QString::fromUtf8(c.configured)}});
    db().commit();
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
    Session().DeptHospitalId = QString::fromUtf8(c.session);
    delete form.data();
    open();
    // Showing lists nothing; the test chosen is the actual balance only here.
    EXPECT_TRUE(form->rows().isEmpty());
    EXPECT_EQ(form->rbSJYECK->isChecked(), c.on);
    EXPECT_EQ(form->DBGridEh1->selectionBehavior() == QAbstractItemView::SelectRows, !c.on);
    form->rbSJYECK->click();
    ASSERT_FALSE(form->rows().isEmpty());
    EXPECT_EQ(form->rows().first().value("FBMC00").toString().trimmed(),
              c.on ? QStringLiteral("自费") : QStringLiteral("自费(本院职工)"));
  }
  Session().DeptHospitalId = hospital;
}

TEST(ReminderRowColour, InsuranceAndArrearsChooseTheColour) {
  struct Case {
    const char* insured;
    int balance;
    QColor colour;
  };
  const Case cases[] = {{"0", 10, Qt::black}, {"0", 0, QColor(255, 0, 255)}, {"YB1", 10, QColor(0, 255, 0)},
                        {"YB1", -5, Qt::red}};
  for (const Case& c : cases)
    EXPECT_EQ(ReminderRowColour({{"YBZYH0", c.insured}, {"ZYE000", c.balance}}), c.colour) << c.insured << c.balance;
  EXPECT_EQ(ReminderIdList({7, 9}), "9,7,0");
  EXPECT_EQ(ReminderIdList({}), "0");
}

TEST_P(ReminderListTest, TheThreePrintsThroughTheLayoutOrTheTemplate) {
  open();
  form->rbSJYECK->click();
  ASSERT_EQ(listed(), (QList<int>{kStayCash, kStayStopped}));
  EXPECT_EQ(form->DBGridEh1->item(1, 0)->foreground().color(), QColor(0, 255, 0));
  // None selected.
  form->DBGridEh1->clearSelection();
  messages.clear();
  form->btnanyClick();
  EXPECT_TRUE(messages.sawText("没有选取打印的记录,请选取打印记录!"));
  EXPECT_EQ(form->notices(), nullptr);
  // The current row through the layout.
  form->DBGridEh1->setCurrentCell(0, 0);
  form->BtnPrintClick();
  QStringList texts = previewTexts();
  EXPECT_TRUE(texts.contains("住院预交金催款单"));
  EXPECT_TRUE(texts.join('|').contains("您的住院号为T19001")) << texts.join('|').toStdString();
  EXPECT_TRUE(texts.join('|').contains("预交金余额为50.00元,已不足报警金额50.00元")) << texts.join('|').toStdString();
  EXPECT_FALSE(texts.join('|').contains("T19004"));
  // Every row, the notices naming the unsettled charges.
  setParam("ZY_YJJCKDGS", "1");
  form->btnAllClick();
  texts = previewTexts();
  EXPECT_EQ(texts.join('|').count("未结费用"), 2) << texts.join('|').toStdString();
  // The selected rows through the template, which reads the plain notices.
  setParam("BQ_BRYJJCJDY", "Y");
  form->DBGridEh1->selectRow(1);
  form->btnanyClick();
  texts = previewTexts();
  EXPECT_TRUE(texts.contains("测试五病区")) << texts.join('|').toStdString();  // Memo5
  EXPECT_TRUE(texts.contains(QDate::currentDate().toString("yyyy-MM-dd")));  // Memo6
  EXPECT_TRUE(texts.join('|').contains("T19004"));
  EXPECT_FALSE(texts.join('|').contains("未结费用"));
  // The fourth test's notices name the long-term orders.
  form->rbyjyzfy->click();
  form->btnAllClick();
  EXPECT_TRUE(previewTexts().join('|').contains("预计到明天长期医嘱费用10.00元"));
  // A template missing from the program folder.
  QFile::remove(programDir() + "/layouts/病人预交金催缴单(住院).layout");
  messages.clear();
  form->btnAllClick();
  EXPECT_TRUE(messages.sawText("病人预交金催缴单(住院).fr3 打印模板不存在，请和管理员联系！"));
}

TEST_P(ReminderListTest, AWindowKeepsAndRemovesOnlyItsOwnScratchRows) {
  open();
  form->Refresh();
  const qint64 first = form->batch();
  EXPECT_EQ(scratch(first), 4);  // the ward's stays in hospital of state 2
  // Another workstation's batch.
  const qint64 other = FillReminderBatch(db(), {}, 0);
  const int others = scratch(other);
  EXPECT_GT(others, 4);
  form->Refresh();
  const qint64 second = form->batch();
  EXPECT_NE(second, first);
  EXPECT_EQ(scratch(first), 0);
  EXPECT_EQ(scratch(other), others);
  EXPECT_EQ(scratch(second), 4);
  form->close();
  EXPECT_EQ(scratch(second), 0);
  EXPECT_EQ(scratch(other), others);
}

HIS_INSTANTIATE_DB_TEST(ReminderListTest);

}  // namespace
}  // namespace his::deposits
