// The insurer's exchanges of the patient information window with the
// insurance client simulator as a separate program: the charge download with
// and without a comma, an estimate and its reversal (a second reversal
// refused), a self-pay row refused; 赵军's single disease reversed and
// registered again, a cancelled choice and a No sending nothing; 钱伟's work
// injury registered again after the question, a No ending it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include "charges/list_grid.h"
#include "core/session/session_state.h"
#include "settlement/disease_input_form.h"
#include "settlement/patient_query_form.h"
#include "settlement/settle_form_service.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/db_fixture.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"

namespace his::settlement {
namespace {

class PatientQueryExchangeTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    dir_ = std::make_unique<QTemporaryDir>();
    const QString yb = dir_->path() + "/yb";
    QDir().mkpath(yb);
    Session().YBExchangeDir = yb;
    Session().YBExchangeDirOrig = yb;
    Session().BJExchangeDir.clear();
    Session().NHExchangeDir.clear();
    Session().TLExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    sim_ = std::make_unique<his::testing::InsuranceSimProcess>(his::testing::InsuranceSimProgram(),
                                                                dir_->path() + "/script.txt");
    sim_->Start({yb}, {});
    // 赵军 registered for appendicitis at centre 01, 钱伟 with a work-injury
    // number, 张自费 paying himself.
    testing::SettleStaySpec zhao = testing::NthStay(7, "E");
    zhao.name = "赵军";
    zhao.dbzCode = "K35.800";
    zhao.dbzName = "急性阑尾炎";
    testing::SeedSettleStay(db(), zhao);
    testing::SettleStaySpec qian = testing::NthStay(8, "E");
    qian.name = "钱伟";
    qian.workInjuryNo = "GS0001";
    testing::SeedSettleStay(db(), qian);
    testing::SettleStaySpec self = testing::NthStay(2, "E");
    self.fee = 1;
    self.insurance = "0";
    testing::SeedSettleStay(db(), self);
    if (db().scalar("select count(*) from BM_DBZDEB where DBZBM0 = 'K35.800'").toInt() == 0)
      db().exec("insert into BM_DBZDEB (DBZBM0, DBZMC0, YBZXLB, YBBRLB, YBHDJE, YYCDJE, BQBMID) "
                "values ('K35.800', '急性阑尾炎', '01', '01', 6000, 800, 'K35.800')");
    db().commit();
    // His card is the one the client reads at the swipe.
    db().exec("update BM_BRXXB0 set YBKH00 = 'YB3301000001' where BRID00 = :b", {{":b", zhao.patient}});
    db().commit();
    zhao_ = zhao.stay;
    qian_ = qian.stay;
  }
  void TearDown() override {
    sim_.reset();
    delete window_.data();
    DbTest::TearDown();
  }
  // The result window on one demo stay.
  TfrmMZSF_ShowDetailBRXX00* Window(const QString& inpatientNo) {
    delete window_.data();
    window_ = new TfrmMZSF_ShowDetailBRXX00;
    PatientCriteria c;
    c.inpatientNo = inpatientNo;
    EXPECT_TRUE(window_->QueryPatients(BuildPatientCondition(c)));
    return window_;
  }
  // The lines of the requests taken, each "section|key=value|...".
  QStringList Sent() {
    QStringList out;
    for (const auto& t : sim_->TakenRequests()) out << t.lines.join('|');
    return out;
  }
  QString Field(qint64 stay, const char* column) {
    return db().scalar(QStringLiteral("select %1 from ZY_BRXXB0 where ZYID00 = :z").arg(column), {{":z", stay}})
        .toString()
        .trimmed();
  }
  // Answers the disease choice: ticks the code (or cancels without one).
  static void ChooseDisease(const QString& code) {
    QTimer::singleShot(50, [code] {
      auto* box = qobject_cast<TfrmZYSF_InputBox*>(QApplication::activeModalWidget());
      if (!box) return;
      if (code.isEmpty()) return box->BtnCancelClick();
      for (int i = 0; i < box->ckTSBZ00->count(); ++i)
        box->ckTSBZ00->item(i)->setCheckState(box->ckTSBZ00->item(i)->text().startsWith(code) ? Qt::Checked
                                                                                               : Qt::Unchecked);
      box->BtnConfirmClick();
    });
  }

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<his::testing::InsuranceSimProcess> sim_;
  QPointer<TfrmMZSF_ShowDetailBRXX00> window_;
  qint64 zhao_ = 0, qian_ = 0;
};

TEST_P(PatientQueryExchangeTest, DownloadAndEstimate) {
  TfrmMZSF_ShowDetailBRXX00* w = Window("E7");
  struct Case {
    QString answer, start, end;
  };
  for (const Case& c : {Case{"20261201,20261210", "20261201", "20261210"}, Case{"20261210", "", "20261210"}}) {
    SCOPED_TRACE(c.answer.toStdString());
    messages.clear();
    messages.inputAnswers = {{true, c.answer}};
    w->DownloadCharges();
    EXPECT_EQ(Sent(), QStringList{"[zymxxz]|request=TRUE|qsrq00=" + c.start + "|jzrq00=" + c.end});
    ASSERT_FALSE(messages.shown.isEmpty());
    EXPECT_EQ(messages.shown.last().caption, "住院收费下载成功");
    EXPECT_EQ(messages.shown.last().text,
              "住院收费下载结果:病人王建华,本次查询日期(" + c.start + "-" + c.end + ")内总费用为：860.00元");
  }
  // A blank answer sends nothing.
  messages.inputAnswers = {{true, "  "}};
  w->DownloadCharges();
  EXPECT_TRUE(Sent().isEmpty());

  // The estimate: the swipe, then the stay's charges; its reversal answers
  // the same split; a second reversal is refused by the insurer.
  messages.clear();
  const Money total = StayChargeTotal(db(), zhao_);
  w->EstimateCost();
  const QStringList sent = Sent();
  ASSERT_EQ(sent.size(), 2);
  EXPECT_TRUE(sent[1].startsWith("[zyfycs]|request=TRUE|cardno="));
  EXPECT_TRUE(sent[1].endsWith("|bcbxf0=" + total.toString(2)));
  ASSERT_FALSE(messages.shown.isEmpty());
  EXPECT_EQ(messages.shown.last().caption, "住院收费测算成功");
  EXPECT_TRUE(messages.shown.last().text.startsWith("住院收费测算结果:病人王建华,总费用为：" + total.toString(2) + "元其中统筹支付"));
  messages.clear();
  w->ReverseEstimate();
  EXPECT_EQ(messages.shown.last().caption, "住院费用测算冲销成功");
  messages.clear();
  w->ReverseEstimate();
  EXPECT_TRUE(messages.sawText("该卡没有可冲销的费用测算")) << messages.texts().join('\n').toStdString();
  EXPECT_EQ(Sent(), (QStringList{"[zyfycscx]|request=TRUE|cardno=YB3301000001|cxlsh0=YB0001",
                                 "[zyfycscx]|request=TRUE|cardno=YB3301000001|cxlsh0=YB0001"}));

  // A stay without charge lines is estimated at 0.
  db().exec("update BM_BRXXB0 set YBKH00 = 'YB3301000001' where BRID00 = :b",
            {{":b", testing::NthStay(8, "E").patient}});
  db().commit();
  TfrmMZSF_ShowDetailBRXX00* empty = Window("E8");
  messages.clear();
  empty->EstimateCost();
  const QStringList none = Sent();
  ASSERT_EQ(none.size(), 2);
  EXPECT_TRUE(none[1].endsWith("|bcbxf0=0.00")) << none[1].toStdString();

  // A self-pay stay is refused before anything is sent.
  TfrmMZSF_ShowDetailBRXX00* self = Window("E2");
  messages.clear();
  self->EstimateCost();
  self->ReverseEstimate();
  EXPECT_EQ(messages.texts(), QStringList({"该病人不是医保病人，请重新选择病人", "该病人不是医保病人，请重新选择病人"}));
  EXPECT_TRUE(Sent().isEmpty());
}

TEST_P(PatientQueryExchangeTest, SingleDiseaseReversedAndRegisteredAgain) {
  const qint64 stay = zhao_;
  TfrmMZSF_ShowDetailBRXX00* w = Window("E7");
  ASSERT_EQ(Field(stay, "DBZBM0"), "K35.800");
  // The registered disease's quota in the detail panel.
  EXPECT_EQ(w->findChild<QLineEdit*>("dbeDBZDE0")->text(), "急性阑尾炎 定额6000.00元 医院承担800.00元");
  // No to the question: nothing sent, the stay read again.
  messages.yesNoAnswers = {false};
  w->ExchangeSingleDisease("zydbzcx", stay);
  EXPECT_TRUE(Sent().isEmpty());
  EXPECT_EQ(Field(stay, "DBZBM0"), "K35.800");

  messages.clear();
  messages.yesNoAnswers = {true};
  w->ExchangeSingleDisease("zydbzcx", stay);
  const QStringList back = Sent();
  ASSERT_EQ(back.size(), 1);
  EXPECT_TRUE(back[0].startsWith("[zydbzcx]|request=TRUE|ZYLSH0="));
  EXPECT_TRUE(back[0].endsWith("|TCYY00=出现并发症"));
  EXPECT_EQ(Field(stay, "DBZBM0"), "");
  EXPECT_TRUE(messages.sawText("住院病人单病种冲销成功！"));
  EXPECT_EQ(w->findChild<QLineEdit*>("dbeDBZDE0")->text(), "");
  EXPECT_EQ(charges::ListValue(w->DBGrid1, "DBZDJ0").toString().trimmed(), "");

  // A cancelled choice sends nothing and keeps what the stay holds.
  messages.clear();
  messages.yesNoAnswers = {true};
  ChooseDisease({});
  w->ExchangeSingleDisease("zydbzdj", stay);
  EXPECT_TRUE(Sent().isEmpty());

  messages.clear();
  messages.yesNoAnswers = {true, true};  // the question, then the choice confirmed
  ChooseDisease("K35.800");
  w->ExchangeSingleDisease("zydbzdj", stay);
  const QStringList again = Sent();
  ASSERT_EQ(again.size(), 1);
  EXPECT_TRUE(again[0].startsWith("[zydbzdj]|request=TRUE|ZYLSH0="));
  EXPECT_TRUE(again[0].endsWith("|DBZLSH=K35.800|DBZBM0=K35.800|DBZMC0=急性阑尾炎")) << again[0].toStdString();
  EXPECT_EQ(Field(stay, "DBZBM0"), "K35.800");
  EXPECT_EQ(Field(stay, "DBZMC0"), "急性阑尾炎");
  EXPECT_TRUE(messages.sawText("住院病人单病种登记成功！"));
  EXPECT_EQ(charges::ListValue(w->DBGrid1, "DBZDJ0").toString(), "已登记");
}

TEST_P(PatientQueryExchangeTest, WorkInjuryRegisteredAgain) {
  const qint64 stay = qian_;
  TfrmMZSF_ShowDetailBRXX00* w = Window("E8");
  const QString before = Field(stay, "GSDJH0");
  ASSERT_FALSE(before.isEmpty());
  // Already registered: No ends it.
  messages.yesNoAnswers = {false};
  w->ExchangeWorkInjury("1");
  EXPECT_TRUE(Sent().isEmpty());
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "工伤登记");
  EXPECT_EQ(Field(stay, "GSDJH0"), before);

  messages.clear();
  messages.yesNoAnswers = {true};
  messages.inputAnswers = {{true, "GS2026'01"}};
  w->ExchangeWorkInjury("1");
  const QStringList sent = Sent();
  ASSERT_EQ(sent.size(), 2) << sent.join('\n').toStdString();
  EXPECT_EQ(Field(stay, "GSDJH0"), "GS2026'01");
  EXPECT_TRUE(messages.sawText("工伤登记成功！"));
  EXPECT_EQ(charges::ListValue(w->DBGrid1, "GSDJH0").toString().trimmed(), "GS2026'01");

  messages.clear();
  w->ExchangeWorkInjury("0");
  EXPECT_EQ(Sent().size(), 1);
  EXPECT_EQ(Field(stay, "GSDJH0"), "");
  EXPECT_TRUE(messages.sawText("工伤登记取消成功！"));
}

HIS_INSTANTIATE_DB_TEST(PatientQueryExchangeTest);

}  // namespace
}  // namespace his::settlement
