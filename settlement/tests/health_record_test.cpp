// The health-record options after a settlement, both engines: what the
// cashier ticks is what SP_JK_MZZYSC receives, a call per line and one for
// the settlement, in one commit; No, no lines or a failing call send
// nothing and leave the dialog open.
#include <QCheckBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <functional>
#include <gtest/gtest.h>

#include "settlement/health_record_form.h"
#include "settlement/tests/settle_test_support.h"

namespace his::settlement {
namespace {

class HealthRecordTest : public testing::SettleFormDbTest {
 protected:
  // A settlement of the patient with `lines` invoice items (codes 01, 02, ...)
  // and a diagnosis of the stay.
  void Seed(qint64 settlement, int lines) {
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000) values (:n, 800001, 700001, 'S0001', '林秀')",
              {{":n", settlement}});
    for (int i = 1; i <= lines; ++i)
      db().exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFJE00) values (:n, :bh, :mc, :je, 0)",
                {{":n", settlement}, {":bh", QStringLiteral("0%1").arg(i)}, {":mc", QStringLiteral("项目%1").arg(i)},
                 {":je", 10 * i}});
    db().exec("delete from BQ_BRZDXX where ZYID00 = 800001");
    db().exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00, ZDRQ00) "
              "values (:id, 700001, 800001, '3', 'I10', '高血压', '20261204')",
              {{":id", settlement}});
    db().commit();
  }
  // The calls kept, in order: item, line flag, settlement flag, patient flag, kind.
  QStringList Calls(qint64 settlement) {
    QStringList calls;
    QSqlQuery q = db().select("select XMBH00, MXSCBZ, JZSCBZ, BRSCBZ, FLAG00, MZZYID, BRID00 from JK_MZZYSC "
                              "where JZDH00 = :n order by ID0000",
                              {{":n", settlement}});
    while (q.next()) {
      calls << QStringLiteral("%1:%2%3%4%5").arg(q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                                                 q.value(2).toString().trimmed(), q.value(3).toString().trimmed(),
                                                 q.value(4).toString().trimmed());
      EXPECT_EQ(q.value(5).toLongLong(), 800001);
      EXPECT_EQ(q.value(6).toLongLong(), 700001);
    }
    return calls;
  }
};

TEST_P(HealthRecordTest, WhatIsTickedIsWhatIsSent) {
  using Dialog = TFrmMZSF_JMJKDAOP;
  struct Case {
    const char* name;
    int lines;
    std::function<void(Dialog&)> choose;
    std::deque<bool> answers;  // to "是否确认所选上传内容？"
    bool asked, closed;
    QStringList calls;  // item:line flag, settlement flag, patient flag, kind
  } cases[] = {
      {"everything", 3, [](Dialog&) {}, {true}, true, true, {"01:1110", "02:1110", "03:1110", "0:1111"}},
      {"no line of the settlement", 2, [](Dialog& d) { d.ChkBoxJZFY->click(); }, {true}, true, true,
       {"01:0110", "02:0110", "0:1011"}},
      {"one line unticked", 3, [](Dialog& d) { d.DBGridEh1->item(1, 0)->setCheckState(Qt::Unchecked); }, {true}, true,
       true, {"01:1110", "02:0110", "03:1110", "0:1111"}},
      {"nothing of the patient", 2, [](Dialog& d) { d.ChkBoxBRXX->click(); }, {true}, true, true,
       {"01:0110", "02:0110", "0:1001"}},
      {"the cashier says No", 2, [](Dialog&) {}, {false}, true, false, {}},
      {"a settlement without lines", 0, [](Dialog&) {}, {true}, false, false, {}},
  };
  qint64 settlement = 9100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++settlement;
    Seed(settlement, c.lines);
    messages.clear();
    messages.yesNoAnswers = c.answers;
    Dialog d;
    d.SetStay("S0001", 700001, 800001, QString::number(settlement));
    d.show();
    EXPECT_TRUE(d.ChkBoxBRXX->isChecked());
    EXPECT_EQ(d.DBGridEh1->rowCount(), c.lines);
    EXPECT_EQ(d.DBGridEh2->rowCount(), 1);
    c.choose(d);
    d.BtnOK->click();
    EXPECT_EQ(messages.sawText(QStringLiteral("是否确认所选上传内容？")), c.asked);
    EXPECT_EQ(d.result() == QDialog::Accepted, c.closed);
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(Calls(settlement), c.calls);
    db().commit();
  }
}

// A call that fails takes back the calls before it: nothing is kept, the
// cashier sees why, and confirms again once the cause is gone.
TEST_P(HealthRecordTest, AFailingCallKeepsNothingAndMayBeConfirmedAgain) {
  Seed(9200, 2);
  // A second line of item 01, which the upload table refuses to take twice.
  db().exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFJE00) values (9200, '01', '项目1', 5, 0)");
  db().exec("create unique index JK_MZZYSC_ONCE on JK_MZZYSC (JZDH00, XMBH00)");
  db().commit();
  TFrmMZSF_JMJKDAOP d;
  d.SetStay("S0001", 700001, 800001, "9200");
  d.show();
  messages.yesNoAnswers = {true, true};
  d.BtnOK->click();
  EXPECT_TRUE(messages.sawText(QStringLiteral("保存数据出错！"))) << messages.texts().join('\n').toStdString();
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_FALSE(db().inTransaction());
  EXPECT_TRUE(Calls(9200).isEmpty());
  db().exec("drop index JK_MZZYSC_ONCE");
  db().commit();
  d.BtnOK->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(Calls(9200).size(), 4);
}

// The settlement's lines that cannot be read are told, and with no line the
// confirm sends nothing.
TEST_P(HealthRecordTest, ALineListThatCannotBeReadIsToldAndNothingIsSent) {
  Seed(9300, 2);
  db().exec("drop view VW_ZY_JZMX00_JKJK");
  db().commit();
  TFrmMZSF_JMJKDAOP d;
  d.SetStay("S0001", 700001, 800001, "9300");
  d.show();
  EXPECT_TRUE(messages.sawText(QStringLiteral("读取结账明细失败！"))) << messages.texts().join('\n').toStdString();
  EXPECT_EQ(d.DBGridEh1->rowCount(), 0);
  EXPECT_FALSE(db().inTransaction());
  messages.clear();
  messages.yesNoAnswers = {true};
  d.BtnOK->click();
  EXPECT_FALSE(messages.sawText(QStringLiteral("是否确认所选上传内容？")));
  EXPECT_NE(d.result(), QDialog::Accepted);
  EXPECT_TRUE(Calls(9300).isEmpty());
}

HIS_INSTANTIATE_DB_TEST(HealthRecordTest);

}  // namespace
}  // namespace his::settlement
