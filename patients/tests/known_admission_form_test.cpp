// The known-patient desk driven as the cashier drives it: a returning patient
// admitted with a cash deposit, a reservation, the numbers given back when the
// desk closes, the absconded patient's question, and an insured patient's
// card swipe answered by the insurance client simulator.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "insurance/yb_exchange.h"
#include "patients/known_admission_form.h"
#include "scripted_insurer.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

constexpr qint64 kReturning = 7101, kReserved = 7102, kInsured = 7103;

class KnownAdmissionFormTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    testing::ensureApplication();
    insurer.reply.status = InsuranceReply::Status::Registered;
    insurer.reply.serial = "ZY0001";
    saved = Session();
    Session().OperatorId = 1;
    Session().OperatorName = QStringLiteral("系统管理员");
    Session().DeptId = 101;
    Session().YBExchangeDir.clear();
    Session().NHExchangeDir.clear();
    AddPatient(kReturning, "R71", "钱旧", 1, "0", "0", "0");
    AddPatient(kReserved, "R72", "李约", 1, "0", "0", "0");
    AddPatient(kInsured, "R73", "王建华", 3, "01", "YB3301000001", "330100000001");
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, FBBH00, BRRYCS, BRZT00, RYRQ00,"
              " CYRQ00, RYBQ00, RZKS00) values (9711, :b, 'Z71', 'R71', '钱旧', 1, 1, '4', '20250101', '20250110',"
              " 301, 201)",
              {{":b", kReturning}});
    db().commit();
    UseParam("ZY_MRNZYH", "1");
    UseParam("ZY_MRNZYHFZSFYZ", "N");
    UseParam("ZY_RYDJZDCSDBJE", "200");
    UseParam("ZY_PJHSC0", "0");
  }
  void TearDown() override {
    delete form.data();
    if (sim.state() != QProcess::NotRunning) {
      sim.kill();
      sim.waitForFinished(3000);
    }
    Session() = saved;
    DbTest::TearDown();
  }

  void AddPatient(qint64 id, const QString& mrn, const QString& name, int fee, const QString& category,
                  const QString& card, const QString& insured) {
    db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBKH00, YBID00,"
              " BRZJLX, BRZJBH, BRLXXM, ZYZT00) values (:b, :m, :n, '男', '19810315', :f, :c, :k, :i, '身份证', '',"
              " '家属', '0')",
              {{":b", id}, {":m", mrn}, {":n", name}, {":f", fee}, {":c", category}, {":k", card}, {":i", insured}});
  }
  void UseParam(const QString& name, const QString& value) {
    db().exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", name}});
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values (:n, :v, '999', '0')",
              {{":n", name}, {":v", value}});
    db().commit();
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  }

  TfrmZYSF_BRRYDJ* Open(qint64 patient, const QString& mode = QStringLiteral("入院登记")) {
    auto* f = new TfrmZYSF_BRRYDJ;
    form = f;
    f->setDatabase(&db());
    f->setPeersFactory([this](Database&) {
      AdmissionPeers p;
      p.postDeposit = [this](Database& d, const DepositPosting& posting) {
        d.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, JFJE00, ZFFSMC) values (:d, :b, :z, 2, :j, :m)",
               {{":d", 8810}, {":b", posting.patientId}, {":z", posting.stayId}, {":j", posting.amount.toVariant()},
                {":m", posting.payMethod}});
        StepResult r;
        r.id = 8810;
        return r;
      };
      p.insurance = &insurer;
      return p;
    });
    f->setReceiptPrinter([this](const KnownDepositReceipt& r) { receipts << r; });
    f->SetMode(mode);
    f->LoadPatient(patient);
    if (form) f->show();
    return f;
  }
  void ChooseStay() {
    form->edRZBQMC->setCurrentText(QStringLiteral("内科病区"));
    form->edRZKSMC->setCurrentText(QStringLiteral("内科"));
  }
  bool Closed() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return form.isNull();
  }
  qint64 Count(const QString& sql, const Binds& b = {}) { return db().scalar(sql, b).toLongLong(); }
  QStringList GivenBack() {
    QStringList l;
    QSqlQuery q = db().select("select NAME00, VALUE0 from XT_SEQHS0 order by NAME00, VALUE0");
    while (q.next()) l << q.value(0).toString() + ":" + q.value(1).toString();
    return l;
  }

  QPointer<TfrmZYSF_BRRYDJ> form;
  QList<KnownDepositReceipt> receipts;
  testing_support::ScriptedInsurer insurer;
  SessionState saved;
  QProcess sim;
};

TEST_P(KnownAdmissionFormTest, AdmitsAReturningPatientWithACashDepositAndAReservationInStateZero) {
  Open(kReturning);
  // Under "N" the returning patient gets a new inpatient number from the counter.
  EXPECT_EQ(form->edZYH000->text(), "00000001");
  EXPECT_TRUE(form->edZYH000->isReadOnly());
  EXPECT_EQ(form->edMRN000_2->text(), "R71");
  ChooseStay();
  form->edBRZFFS->setCurrentText(QStringLiteral("现金"));
  form->edJFLBMC->setCurrentText(QStringLiteral("住院预交金"));
  form->edYJJE00->setText("300");
  form->edBRLXXM->setText(QStringLiteral("钱新"));
  form->BtnSaveClick();
  ASSERT_TRUE(Closed()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(messages.texts().last(), QStringLiteral("病人: 钱旧 成功办理入院登记! 确认已在打印机中放入预交金票据,开始打印?"));
  QSqlQuery s = db().select("select ZYID00, ZYH000, BRZT00, BRRYCS from ZY_BRXXB0 where BRID00 = :b and ZYID00 <> 9711",
                            {{":b", kReturning}});
  ASSERT_TRUE(s.next());
  const qint64 stay = s.value(0).toLongLong();
  EXPECT_EQ(s.value(1).toString(), "00000001");
  EXPECT_EQ(s.value(2).toString(), "1");
  EXPECT_EQ(s.value(3).toInt(), 2);
  EXPECT_EQ(Count("select count(*) from ZY_BRJFB0 where ZYID00 = :z", {{":z", stay}}), 1);
  EXPECT_EQ(Count("select count(*) from ZY_BRDB00 where ZYID00 = :z and YGBH00 = 0 and DBYY00 = '入院自动担保信息'",
                  {{":z", stay}}), 1);
  EXPECT_EQ(db().scalar("select BRLXXM from BM_BRXXB0 where BRID00 = :b", {{":b", kReturning}}).toString(), "钱新");
  ASSERT_EQ(receipts.size(), 1);
  EXPECT_EQ(receipts[0].amount, Money::fromCents(30000).toString());
  EXPECT_EQ(receipts[0].receiptId, "8810");
  EXPECT_EQ(receipts[0].inpatientNo, "00000001");
  // The drawn number was used: nothing waits to be handed out again.
  EXPECT_TRUE(GivenBack().isEmpty());

  // A reservation without a deposit, after the cashier's Yes.
  messages.clear();
  receipts.clear();
  UseParam("ZY_MRNZYHFZSFYZ", "Y");
  messages.yesNoAnswers = {true};
  Open(kReserved, QStringLiteral("预约入院"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("预约入院登记"));
  ChooseStay();
  form->BtnSaveClick();
  ASSERT_TRUE(Closed()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where BRID00 = :b", {{":b", kReserved}}).toString(), "0");
  EXPECT_TRUE(receipts.isEmpty());
}

TEST_P(KnownAdmissionFormTest, ClosingWithoutAdmissionGivesBackTheDrawnNumbersAndAnAbscondedPatientNeedsAYes) {
  Open(kReserved);
  // No last stay under "N": record number from "MRN000", inpatient number from "ZYH000".
  EXPECT_EQ(form->edMRN000_2->text(), "R72");
  EXPECT_EQ(form->edZYH000->text(), "00000001");
  form->close();
  ASSERT_TRUE(Closed());
  EXPECT_EQ(GivenBack(), QStringList{"ZYH000:00000001"});

  // The last stay absconded and the patient has an account of the shown type.
  db().exec("update ZY_BRXXB0 set BRZT00 = '5' where ZYID00 = 9711");
  db().exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00) values (:b, 1, '0')", {{":b", kReturning}});
  db().commit();
  messages.clear();
  messages.yesNoAnswers = {false};
  Open(kReturning);
  EXPECT_TRUE(Closed());
  EXPECT_EQ(messages.shown.value(0).caption, QStringLiteral("严重警戒"));
  EXPECT_EQ(Count("select count(*) from ZY_BRXXB0 where BRID00 = :b", {{":b", kReturning}}), 1);
  // Its drawn number went back too (the one given back before was drawn again).
  EXPECT_EQ(GivenBack(), QStringList{"ZYH000:00000001"});
}

TEST_P(KnownAdmissionFormTest, TheSimulatorsSwipeChecksNameAndCard) {
  QTemporaryDir dir;
  const QString yb = dir.path() + "/yb";
  QDir().mkpath(yb);
  Session().YBExchangeDir = yb;
  QFile script(dir.path() + "/script.txt");
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write("next ok\nnext ok\nnext ok\nnext ok\n");
  script.close();
  sim.start(HIS_INSURANCE_SIM, {"--dir", yb, "--script", script.fileName(), "--timeout", "60"});
  ASSERT_TRUE(sim.waitForStarted(5000));
  ASSERT_TRUE(sim.waitForReadyRead(5000));

  struct Case {
    const char* name;
    QString patientName, card, allowMismatch;
    std::deque<bool> answers;  // no deposit?, card in the reader?, go on despite the name?
    QString message;           // the last message; empty: admitted
  } cases[] = {
      {"another name ends the save", "王建国", "YB3301000001", "N", {true, true},
       "病人院内姓名:[王建国]与医保中心所登记的姓名:[王建华]不一致!无法办理入院登记..."},
      {"another name, allowed but answered No", "王建国", "YB3301000001", "Y", {true, true, false},
       "病人院内姓名:[王建国]与医保中心所登记的姓名:[王建华]不一致!是否继续办理入院登记?"},
      {"a wrong card", "王建华", "YB9999", "N", {true, true},
       "医保卡不对！请插入正确的医保卡后再进行本操作！(当前卡号:YB9999医保刷卡号:YB3301000001)"},
      {"another name, allowed and answered Yes: admitted under the centre's name", "王建国", "YB3301000001", "Y",
       {true, true, true}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseParam("ZY_ZYSQRYXMJY", c.allowMismatch);
    db().exec("update BM_BRXXB0 set BRXM00 = :n, YBKH00 = :k where BRID00 = :b",
              {{":n", c.patientName}, {":k", c.card}, {":b", kInsured}});
    db().commit();
    messages.clear();
    messages.yesNoAnswers = c.answers;
    insurance::YB() = insurance::YBExchangeValues{};
    Open(kInsured);
    ChooseStay();
    form->BtnSaveClick();
    if (c.message.isEmpty()) {
      ASSERT_TRUE(Closed()) << messages.texts().join('|').toStdString();
      EXPECT_EQ(db().scalar("select XM0000 from ZY_BRXXB0 where BRID00 = :b", {{":b", kInsured}}).toString(),
                QStringLiteral("王建华"));
      ASSERT_EQ(insurer.registered.size(), 1);
      EXPECT_EQ(insurer.registered[0].cardNo, "YB3301000001");
    } else {
      EXPECT_FALSE(Closed());
      ASSERT_FALSE(messages.shown.isEmpty());
      EXPECT_EQ(messages.shown.last().text, c.message);
      EXPECT_EQ(Count("select count(*) from ZY_BRXXB0 where BRID00 = :b", {{":b", kInsured}}), 0);
      EXPECT_TRUE(insurer.registered.isEmpty());
      form->close();
      Closed();
    }
  }
}

HIS_INSTANTIATE_DB_TEST(KnownAdmissionFormTest);

}  // namespace
}  // namespace his::patients
