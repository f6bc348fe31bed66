// The known-patient desk driven as the cashier drives it: a returning patient
// admitted with a cash deposit, a reservation, the numbers given back when the
// desk closes, the absconded patient's question, and an insured patient's
// card swipe answered by the insurance client simulator.
#include <QPushButton>
#include <QDateEdit>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_exchange_service.h"
#include "insurance/yb_sequences.h"
#include "patients/admission_peers.h"
#include "patients/fee_category_form.h"
#include "patients/known_admission_form.h"
#include "patients/other_admission_data_form.h"
#include "patients/patient_finder_form.h"
#include "patients/patient_finder_service.h"
#include "scripted_insurer.h"
#include "testing/db_fixture.h"
#include "testing/test_paths.h"

namespace his::patients {
namespace {

// The returning patient gets an earlier stay in SetUp, the reserved one has none, and the insured
// one carries a card number and fee category 3.
constexpr qint64 kReturning = 7101, kReserved = 7102, kInsured = 7103;

// Runs the real desk against the test database while deposits, insurer and receipt printer are
// replaced by recorders. Questions are answered from messages.yesNoAnswers in the order they are
// asked, so a test has to list one answer for each question it expects.
class KnownAdmissionFormTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp returns only from that function, so it has to be
    // asked for here before the database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    testing::ensureApplication();
    insurer.reply.status = InsuranceReply::Status::Registered;
    insurer.reply.serial = "ZY0001";
    // The session is global. It is copied before the first change so that TearDown can put it
    // back.
    saved = Session();
    Session().OperatorId = 1;
    Session().OperatorName = QStringLiteral("系统管理员");
    Session().DeptId = 101;
    // Both exchange folders start empty; a test that needs one sets its own.
    Session().YBExchangeDir.clear();
    Session().NHExchangeDir.clear();
    AddPatient(kReturning, "R71", "钱旧", 1, "0", "0", "0");
    AddPatient(kReserved, "R72", "李约", 1, "0", "0", "0");
    AddPatient(kInsured, "R73", "王建华", 3, "01", "YB3301000001", "330100000001");
    // Stay 9711 is the returning patient's first, with BRRYCS 1, so his next admission must count
    // 2. Later queries leave this number out to find the stay a test created.
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, FBBH00, BRRYCS, BRZT00, RYRQ00,"
              " CYRQ00, RYBQ00, RZKS00) values (9711, :b, 'Z71', 'R71', '钱旧', 1, 1, '4', '20250101', '20250110',"
              " 301, 201)",
              {{":b", kReturning}});
    db().commit();
    UseParam("ZY_MRNZYH", "1");
    // "N" makes a returning patient draw a new inpatient number from the counter instead of
    // keeping Z71.
    UseParam("ZY_MRNZYHFZSFYZ", "N");
    UseParam("ZY_RYDJZDCSDBJE", "200");
    UseParam("ZY_PJHSC0", "0");
  }
  // The desk goes first, since its peers point at the insurer and the database of this fixture. A
  // desk that has already deleted itself leaves a null pointer, and deleting that does nothing.
  void TearDown() override {
    delete form.data();
    if (sim.state() != QProcess::NotRunning) {
      sim.kill();
      sim.waitForFinished(3000);
    }
    Session() = saved;
    DbTest::TearDown();
  }

  // The identity number is stored empty, so that a test can type one or let a card swipe supply
  // it. Sex is 男 and the birth date 19810315, the values later cases expect to see kept or
  // replaced. Nothing is committed here; the caller does that.
  void AddPatient(qint64 id, const QString& mrn, const QString& name, int fee, const QString& category,
                  const QString& card, const QString& insured) {
    db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBKH00, YBID00,"
              " BRZJLX, BRZJBH, BRLXXM, ZYZT00) values (:b, :m, :n, '男', '19810315', :f, :c, :k, :i, '身份证', '',"
              " '家属', '0')",
              {{":b", id}, {":m", mrn}, {":n", name}, {":f", fee}, {":c", category}, {":k", card}, {":i", insured}});
  }
  // Deleting first leaves a single row per name. The parameters are then built anew from the
  // committed row, so the next desk sees the value; a desk already open may have read the old one.
  // The commit also takes along whatever the test had pending.
  void UseParam(const QString& name, const QString& value) {
    db().exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", name}});
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00) values (:n, :v, '999', '0')",
              {{":n", name}, {":v", value}});
    db().commit();
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  }

  // The mode is set before the patient is loaded, and the desk is shown last. Loading can end with
  // the desk closed, as when the question about an absconded patient is answered No, so the
  // guarded pointer is asked before show(). Callers should go on through form, since the returned
  // pointer does not notice a deletion.
  TfrmZYSF_BRRYDJ* Open(qint64 patient, const QString& mode = QStringLiteral("入院登记"),
                        TfrmZYSF_BRRYDJ::PeersFactory peersFactory = {}) {
    auto* f = Make(std::move(peersFactory));
    f->SetMode(mode);
    f->LoadPatient(patient);
    if (form) f->show();
    return f;
  }
  // The desk on the test's database, with the recorded deposit poster and
  // insurer unless other peers are given, and the recorded receipt printer.
  TfrmZYSF_BRRYDJ* Make(TfrmZYSF_BRRYDJ::PeersFactory peersFactory = {}) {
    auto* f = new TfrmZYSF_BRRYDJ;
    // Stored at once, so TearDown can delete the desk even if a later step fails.
    form = f;
    f->setDatabase(&db());
    if (peersFactory)
      f->setPeersFactory(std::move(peersFactory));
    else
      f->setPeersFactory([this](Database&) {
        AdmissionPeers p;
        // The row is written through the database handed in, with the stay number the desk passes,
        // which lets a test count payments by stay. The returned id 8810 is what the receipt must
        // show later.
        p.postDeposit = [this](Database& d, const DepositPosting& posting) {
          // Payment row and paper share one number here: 8810 is both.
          d.exec("insert into ZY_BRJFB0 (DJH000, PJH000, BRID00, ZYID00, JFLBID, JFJE00, ZFFSMC) "
                 "values (:d, :p, :b, :z, 2, :j, :m)",
                 {{":d", 8810}, {":p", 8810}, {":b", posting.patientId}, {":z", posting.stayId}, {":j", posting.amount.toVariant()},
                  {":m", posting.payMethod}});
          StepResult r;
          r.id = 8810;
          return r;
        };
        // Borrowed, not owned: the insurer belongs to the fixture and has to outlive the desk.
        p.insurance = &insurer;
        return p;
      });
    f->setReceiptPrinter([this](const KnownDepositReceipt& r) { receipts << r; });
    return f;
  }
  // Every test that saves makes these two choices first.
  void ChooseStay() {
    form->edRZBQMC->setCurrentText(QStringLiteral("内科病区"));
    form->edRZKSMC->setCurrentText(QStringLiteral("内科"));
  }
  // A closed desk is deleted through a deferred event, which a test without a running event loop
  // would not deliver. Sending those events here completes the deletion, and the guarded pointer
  // then turns null. Because of this effect it is also called for cleanup, with the result
  // ignored.
  bool Closed() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return form.isNull();
  }
  // A null result counts as 0.
  qint64 Count(const QString& sql, const Binds& b = {}) { return db().scalar(sql, b).toLongLong(); }
  // Null and blank both come out as an empty string, and padding around a value is dropped.
  QString Text(const QString& sql, const Binds& b = {}) { return db().scalar(sql, b).toString().trimmed(); }
  // The insurance client simulator on the given exchange folders, answering from the script.
  void StartSim(const QStringList& script, const QStringList& folders) {
    QFile f(simDir.path() + "/script.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script.join('\n').toUtf8());
    f.close();
    QStringList args;
    for (const QString& d : folders) {
      QDir().mkpath(d);
      args << "--dir" << d;
    }
    sim.start(his::testing::InsuranceSimProgram(), args << "--script" << f.fileName() << "--timeout" << "120");
    ASSERT_TRUE(sim.waitForStarted(5000));
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    // The start-up output is thrown away, so that SimRequests() begins with the first real
    // request.
    sim.readAllStandardOutput();
  }
  // The simulator's "request [section] in folder" lines since the last call.
  QStringList SimRequests() {
    // Waits up to 300 ms for lines still on their way. Reading consumes the output, so a second
    // call returns only what came after the first.
    sim.waitForReadyRead(300);
    QStringList l;
    // Words 1 to 3 are kept and the temporary path is cut: "request [rydjsk] in", followed by the
    // full path of yb, becomes "[rydjsk] in yb".
    for (const QString& line : QString::fromUtf8(sim.readAllStandardOutput()).split('\n'))
      if (line.startsWith("request ")) l << line.section(' ', 1, 3).replace(simDir.path() + "/", QString());
    return l;
  }
  // Lists the numbers waiting to be drawn again as NAME:VALUE. The ordering keeps comparisons
  // independent of how the rows are stored.
  QStringList GivenBack() {
    QStringList l;
    QSqlQuery q = db().select("select NAME00, VALUE0 from XT_SEQHS0 order by NAME00, VALUE0");
    while (q.next()) l << q.value(0).toString() + ":" + q.value(1).toString();
    return l;
  }

  // Turns null by itself when the desk is deleted. Open() and Make() overwrite it, so the previous
  // desk must be gone first.
  QPointer<TfrmZYSF_BRRYDJ> form;
  QList<KnownDepositReceipt> receipts;
  testing_support::ScriptedInsurer insurer;
  SessionState saved;
  QProcess sim;
  QTemporaryDir simDir;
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
  // The contact is changed to show that the save also updates the patient's own row, not just the
  // stay.
  form->edBRLXXM->setText(QStringLiteral("钱新"));
  form->BtnSaveClick();
  ASSERT_TRUE(Closed()) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(messages.texts().last().startsWith(
      QStringLiteral("病人: 钱旧 成功办理入院登记! 确认已在打印机中放入预交金票据,开始打印?\n住院号: ")))
      << messages.texts().last().toStdString();
  // Leaving out stay 9711 leaves the one just created. Its state is 1 for a direct admission,
  // against 0 for the reservation further down.
  QSqlQuery s = db().select("select ZYID00, ZYH000, BRZT00, BRRYCS from ZY_BRXXB0 where BRID00 = :b and ZYID00 <> 9711",
                            {{":b", kReturning}});
  ASSERT_TRUE(s.next());
  const qint64 stay = s.value(0).toLongLong();
  EXPECT_EQ(s.value(1).toString(), "00000001");
  EXPECT_EQ(s.value(2).toString(), "1");
  EXPECT_EQ(s.value(3).toInt(), 2);
  EXPECT_EQ(Count("select count(*) from ZY_BRJFB0 where ZYID00 = :z", {{":z", stay}}), 1);
  // The guarantee row has to come from the save itself: employee number 0 and the automatic reason
  // text mark it.
  EXPECT_EQ(Count("select count(*) from ZY_BRDB00 where ZYID00 = :z and YGBH00 = 0 and DBYY00 = '入院自动担保信息'",
                  {{":z", stay}}), 1);
  EXPECT_EQ(db().scalar("select BRLXXM from BM_BRXXB0 where BRID00 = :b", {{":b", kReturning}}).toString(), "钱新");
  ASSERT_EQ(receipts.size(), 1);
  // The 300 typed equals 30000 cents. The comparison uses the formatted text the receipt carries.
  EXPECT_EQ(receipts[0].amount, Money::fromCents(30000).toString());
  EXPECT_EQ(receipts[0].receiptId, "8810");
  EXPECT_EQ(receipts[0].inpatientNo, "00000001");
  // The drawn number was used: nothing waits to be handed out again.
  EXPECT_TRUE(GivenBack().isEmpty());

  // A reservation without a deposit, after the cashier's Yes.
  messages.clear();
  receipts.clear();
  // The reservation runs under the other setting of this parameter, which is read when the next
  // desk opens.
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

TEST_P(KnownAdmissionFormTest, FeeCategoryChangeAfterTheAdmissionOpensOnTheNewStay) {
  Open(kReturning);
  ChooseStay();
  form->edBRZFFS->setCurrentText(QStringLiteral("现金"));
  form->edYJJE00->setText("300");
  // isVisibleTo() asks whether the box would show together with the form, so the check does not
  // depend on the window being on screen.
  EXPECT_TRUE(form->CKFBZH->isVisibleTo(form));
  form->CKFBZH->setChecked(true);
  form->BtnSaveClick();
  ASSERT_TRUE(Closed()) << messages.texts().join('|').toStdString();
  TfrmZYSF_FBEDIT* fee = nullptr;
  // The desk is already deleted and hands out no pointer, so the new window is looked for among
  // the visible top-level widgets.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = qobject_cast<TfrmZYSF_FBEDIT*>(w); f && f->isVisible()) fee = f;
  ASSERT_NE(fee, nullptr) << "费别转换 opens the fee-category change";
  EXPECT_EQ(fee->windowTitle(), kGeneralFeeMode);
  EXPECT_EQ(fee->edZYH000->text(), "00000001");
  EXPECT_EQ(fee->RowCount(), 1) << "it finds the new stay by itself";
  EXPECT_TRUE(fee->BtnSave->isEnabled());
  // Closed here so that a later search of the top-level widgets does not find it visible.
  fee->close();
}

TEST_P(KnownAdmissionFormTest, ClosingWithoutAdmissionGivesBackTheDrawnNumbersAndAnAbscondedPatientNeedsAYes) {
  Open(kReserved);
  // No last stay under "N": record number from "MRN000", inpatient number from "ZYH000".
  EXPECT_EQ(form->edMRN000_2->text(), "R72");
  EXPECT_EQ(form->edZYH000->text(), "00000001");
  form->close();
  ASSERT_TRUE(Closed());
  // Only the inpatient number went back. The record number R72 came with the patient and was not
  // drawn, so it must not enter the list.
  EXPECT_EQ(GivenBack(), QStringList{"ZYH000:00000001"});

  // The last stay absconded and the patient has an account of the shown type.
  db().exec("update ZY_BRXXB0 set BRZT00 = '5' where ZYID00 = 9711");
  db().exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00) values (:b, 2, '0')", {{":b", kReturning}});
  db().commit();
  messages.clear();
  // No to the warning must end the desk during loading, before anything can be saved.
  messages.yesNoAnswers = {false};
  Open(kReturning);
  EXPECT_TRUE(Closed());
  EXPECT_EQ(messages.shown.value(0).caption, QStringLiteral("严重警戒"));
  // The single stay is the old 9711, so no new one was written.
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
  // One answer for each of the four cases, as each swipes once.
  script.write("next ok\nnext ok\nnext ok\nnext ok\n");
  script.close();
  sim.start(his::testing::InsuranceSimProgram(), {"--dir", yb, "--script", script.fileName(), "--timeout", "60"});
  ASSERT_TRUE(sim.waitForStarted(5000));
  ASSERT_TRUE(sim.waitForReadyRead(5000));

  // The number of answers shows how far each save gets. With "N" a different name ends it after
  // two questions; with "Y" a third asks whether to go on. The wrong card fails although the name
  // fits: the patient's YB9999 is compared with the swiped YB3301000001.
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
    // The swipe's values are global. Clearing them keeps one case's reply from satisfying the
    // next.
    insurance::YB() = insurance::YBExchangeValues{};
    Open(kInsured);
    ChooseStay();
    form->BtnSaveClick();
    if (c.message.isEmpty()) {
      ASSERT_TRUE(Closed()) << messages.texts().join('|').toStdString();
      // The hospital knew him as 王建国; after the Yes the stay takes the centre's name.
      EXPECT_EQ(db().scalar("select XM0000 from ZY_BRXXB0 where BRID00 = :b", {{":b", kInsured}}).toString(),
                QStringLiteral("王建华"));
      ASSERT_EQ(insurer.registered.size(), 1);
      EXPECT_EQ(insurer.registered[0].cardNo, "YB3301000001");
    } else {
      // A refusal leaves the desk open with neither a stay written nor the insurer called.
      EXPECT_FALSE(Closed());
      ASSERT_FALSE(messages.shown.isEmpty());
      EXPECT_EQ(messages.shown.last().text, c.message);
      EXPECT_EQ(Count("select count(*) from ZY_BRXXB0 where BRID00 = :b", {{":b", kInsured}}), 0);
      EXPECT_TRUE(insurer.registered.isEmpty());
      // Both steps are needed: close() only schedules the deletion, and Closed() carries it out
      // before Open() overwrites the pointer.
      form->close();
      Closed();
    }
  }
}

TEST_P(KnownAdmissionFormTest, APatientChosenInTheFinderIsAdmittedAtTheDeskWithACashDeposit) {
  // The finder opens the desk through the form registry, so registering Make() there gives it the
  // recorded peers instead of a desk the test cannot watch.
  RegisterForm(
      "TfrmZYSF_BRRYDJ", [this] { return Make(); },
      [](QWidget* f, const QString& mode) { static_cast<TfrmZYSF_BRRYDJ*>(f)->SetMode(mode); });
  TfrmMZSF_SearchPerson finder;
  finder.setDatabase(&db());
  finder.SetMode(kFinderAdmission);
  finder.show();
  finder.PageControl->setCurrentIndex(int(FinderTab::PatientInfo));
  finder.edBRXM00->setText(QStringLiteral("钱旧"));
  QTest::keyClick(finder.edBRXM00, Qt::Key_Return);
  ASSERT_EQ(finder.RowCount(), 1);
  QTest::mouseClick(finder.btnSelect, Qt::LeftButton);
  // The factory captures this fixture, while the registry is shared, so the entry is removed as
  // soon as the desk has been opened.
  UnregisterForm("TfrmZYSF_BRRYDJ");
  ASSERT_FALSE(form.isNull()) << messages.texts().join('|').toStdString();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->patientId(), kReturning);
  EXPECT_EQ(form->edMRN000_2->text(), "R71");
  ChooseStay();
  form->edBRZFFS->setCurrentText(QStringLiteral("现金"));
  form->edYJJE00->setText("500");
  // Values an earlier patient's swipe left behind.
  insurance::YB().YBReplyDblb = "11";
  insurance::YB().YBReplyDblbmc = QStringLiteral("普通住院");
  form->BtnSaveClick();
  ASSERT_TRUE(Closed()) << messages.texts().join('|').toStdString();
  QSqlQuery s = db().select("select ZYID00, BRZT00, DBLB00 from ZY_BRXXB0 where BRID00 = :b and ZYID00 <> 9711",
                            {{":b", kReturning}});
  ASSERT_TRUE(s.next());
  const qint64 stay = s.value(0).toLongLong();
  EXPECT_EQ(s.value(1).toString(), "1");
  EXPECT_EQ(s.value(2).toString().trimmed(), QString());
  EXPECT_EQ(Count("select count(*) from ZY_BRJFB0 where ZYID00 = :z", {{":z", stay}}), 1);
  EXPECT_EQ(Count("select count(*) from ZY_BRDB00 where ZYID00 = :z and DBYY00 = '入院自动担保信息'", {{":z", stay}}), 1);
  ASSERT_EQ(receipts.size(), 1);
  EXPECT_EQ(receipts[0].amount, Money::fromCents(50000).toString());
}

TEST_P(KnownAdmissionFormTest, TheChecksBeforeTheSwipeReceiptSerialReturnWithinFifteenDaysAndBirthDate) {
  // The demo cashier's deposit receipts are on serial "0000001"; the desk shows "0".
  Session().OperatorId = 1001;
  // Admission and discharge both lie three days back by the database clock, which puts a new
  // admission inside the fifteen days.
  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, FBBH00, BRRYCS, BRZT00, RYRQ00, CYRQ00,"
            " RYBQ00, RZKS00) values (9713, :b, 'Z73', 'R73', '王建华', 3, 1, '4', :r, :r, 301, 201)",
            {{":b", kInsured}, {":r", db().serverNow().date().addDays(-3).toString("yyyyMMdd")}});
  db().commit();
  // With "M" the desk asks whether to change to self-pay.
  UseParam("ZY_YBBRZCRYDJTS", "M");
  UseParam("ZY_SFJXCSRQJY", "Y");
  // Each case lists its answers up to the point where the save ends. In the second, two Yes
  // answers after the serial lead to fee category 1; in the third, No leads on to the card
  // question, and the No there stops the save. In the last, digits 7 to 14 of 110105199001011232
  // give 19900101, which replaces the stored 19810315.
  struct Case {
    const char* name;
    qint64 patient;
    QString category;          // the insured patient's insurance category
    QString identityNo;        // typed into the (editable, empty) identity number
    std::deque<bool> answers;  // no deposit?, serial?, then the case's questions
    QStringList asked;         // captions of the questions after the serial's
    bool admitted;
    QString fee, birthDate;    // the stay's fee category number and birth date
  } cases[] = {
      {"the serial refused ends the save", kReturning, "01", "", {true, false}, {}, false, "", ""},
      {"insured within fifteen days, admitted as self-pay after Yes and the centre's change",
       kInsured, "01", "", {true, true, true, true}, {"费别修改确认", "费别修改确认"}, true, "1", "19810315"},
      {"insured within fifteen days, No keeps him insured: the card swipe follows", kInsured, "01", "",
       {true, true, false, false}, {"费别修改确认", "读卡确认"}, false, "", ""},
      {"a rural-scheme patient within fifteen days is not asked", kInsured, "NH", "", {true, true, false},
       {"读卡确认"}, false, "", ""},
      {"a birth date the identity number contradicts, replaced after Yes", kReturning, "01", "110105199001011232",
       {true, true, true}, {"确认"}, true, "1", "19900101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removes what an earlier case admitted and keeps the two seeded stays; otherwise the counts
    // below would include it.
    db().exec("delete from ZY_BRXXB0 where ZYID00 not in (9711, 9713)");
    // A case that admitted him as self-pay moved him there.
    db().exec("update BM_BRXXB0 set FBBH00 = 3, YBLB00 = :c, YBKH00 = 'YB3301000001', YBID00 = '330100000001'"
              " where BRID00 = :b",
              {{":c", c.category}, {":b", kInsured}});
    db().commit();
    messages.clear();
    messages.yesNoAnswers = c.answers;
    Open(c.patient);
    ChooseStay();
    if (!c.identityNo.isEmpty()) form->edBRZJBH_2->setText(c.identityNo);
    form->BtnSaveClick();
    QStringList asked;
    // Notices share the list with questions, so only the entries marked "ask" are collected.
    for (const auto& m : messages.shown)
      if (m.what == "ask") asked << m.caption;
    // Stops before shown[1] is read if fewer than two questions came up.
    ASSERT_GE(asked.size(), 2) << messages.texts().join('|').toStdString();
    EXPECT_EQ(messages.shown[1].text, QStringLiteral("票据序号的生成发生错误,是否要立刻更改票据序号? 系统票据序号:0000001"));
    // The deposit and serial questions are common to all cases and are cut off. The refused serial
    // leaves nothing after them, which matches its empty list.
    EXPECT_EQ(asked.mid(2), c.asked);
    // The case name decides which checks run: "fifteen" without "rural" here, "serial" further
    // down. Rewording a name can silently drop its check.
    if (QString(c.name).contains("fifteen") && !QString(c.name).contains("rural")) {
      EXPECT_EQ(messages.texts().value(2), QStringLiteral("该医保病人15天之内二次入院，请联系医保办！是否转自费入院。"
                                                          "选择 是 为自费入院, 否 为继续原费别入院。"));
    }
    if (!c.admitted) {
      EXPECT_FALSE(Closed());
      EXPECT_EQ(Count("select count(*) from ZY_BRXXB0 where ZYID00 not in (9711, 9713)"), 0);
      if (QString(c.name).contains("serial")) {
        EXPECT_EQ(form->edYJJPJH->text(), "0");
      }
      form->close();
      Closed();
      continue;
    }
    ASSERT_TRUE(Closed()) << messages.texts().join('|').toStdString();
    QSqlQuery s = db().select("select FBBH00, CSRQ00 from ZY_BRXXB0 where BRID00 = :b and ZYID00 not in (9711, 9713)",
                              {{":b", c.patient}});
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value(0).toString(), c.fee);
    EXPECT_EQ(s.value(1).toString().trimmed(), c.birthDate);
    // Both admitted cases end as self-paying, so the insurer must not have been called.
    EXPECT_TRUE(insurer.registered.isEmpty());
  }
}

TEST_P(KnownAdmissionFormTest, TheSwipesReplyIsThePersonAdmittedAndARailwayPatientSwipesInTheRailwayFolder) {
  const QString yb = simDir.path() + "/yb", tl = simDir.path() + "/tl";
  Session().YBExchangeDir = Session().YBExchangeDirOrig = yb;
  Session().TLExchangeDir = tl;
  // A global switch; it is set back at the end of the test, together with the remembered railway
  // answer.
  Params().HasRailwayYB = true;
  db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, SFJSDW, PXH000, YBBHSB)"
            " values ('Z', 3, '铁路医保', 'Z', '0', 'Y', 9, '')");
  // An insured stay this year: the notice before the admission.
  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, FBBH00, BRRYCS, BRZT00, RYRQ00, CYRQ00,"
            " RYBQ00, RZKS00) values (9713, :b, 'Z73', 'R73', '王建华', 3, 1, '4', :r, :r, 301, 201)",
            {{":b", kInsured}, {":r", db().serverNow().date().toString("yyyyMMdd")}});
  db().commit();
  // Under this setting code 1 on an insurance card is stored as 女, while the railway reply uses 2
  // for 女. Both cases start from 男, so the change is visible.
  UseParam("SF_YBBRXB", "2");
  UseParam("ZY_YBBRZCRYDJTS", "Y");
  // The replies are used in case order: the first overrides number, sex and birth date, the second
  // leaves the birth date blank.
  StartSim({"next ok id0000=330102198103150011 xbie00=1 csrq00=19810316", "next ok xbie00=2 csrq00="}, {yb, tl});
  // Without a birth date in the reply the expected one is 1 January 45 years back, for example
  // 19810101 in 2026. The railway case also keeps the identity number empty and its source at 0,
  // whereas the insurance card fills the number and sets the source to 1.
  struct Case {
    const char* name;
    QString category;
    QString request;  // the swipe request the simulator took, and where
    QString sex, birthDate, identityNo, identitySource;
  } cases[] = {
      {"insurance card: the insured number replaces the empty identity number", "01", "[rydjsk] in yb", "女",
       "19810316", "330102198103150011", "1"},
      {"railway: known by the category, no question, 2 is female", "Z", "[rydjsk] in tl", "女",
       QString::number(db().serverNow().date().year() - 45) + "0101", "", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db().exec("delete from ZY_BRXXB0 where ZYID00 not in (9711, 9713)");
    // Undoes what the previous swipe wrote to the patient, so each case starts with an empty
    // identity number and the sex 男.
    db().exec("update BM_BRXXB0 set YBLB00 = :c, BRZJBH = '', ZJXXLY = '0', BRXB00 = '男' where BRID00 = :b",
              {{":c", c.category}, {":b", kInsured}});
    db().commit();
    messages.clear();
    messages.yesNoAnswers = {true, true};  // no deposit, card in the reader
    // Emptied per case, so that the size of 1 below counts this admission alone.
    insurer.registered.clear();
    insurance::YB() = insurance::YBExchangeValues{};
    Open(kInsured);
    ChooseStay();
    form->BtnSaveClick();
    ASSERT_TRUE(Closed()) << messages.texts().join('|').toStdString();
    // Proves which folder was used: the card request goes to yb, the railway one to tl.
    EXPECT_EQ(SimRequests(), QStringList{c.request});
    EXPECT_FALSE(messages.texts().contains(QStringLiteral("是否铁路医保病人,确认吗?")));
    EXPECT_TRUE(messages.texts().contains(
        QStringLiteral(" 请注意! 病人本年度在本院已有1次住院记录,其最后一次入院日期为:") +
        db().serverNow().date().toString("yyyyMMdd")));
    QSqlQuery s = db().select("select XB0000, CSRQ00 from ZY_BRXXB0 where BRID00 = :b and ZYID00 not in (9711, 9713)",
                              {{":b", kInsured}});
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value(0).toString(), c.sex);
    EXPECT_EQ(s.value(1).toString().trimmed(), c.birthDate);
    EXPECT_EQ(Text("select BRZJBH from BM_BRXXB0 where BRID00 = :b", {{":b", kInsured}}), c.identityNo);
    EXPECT_EQ(Text("select ZJXXLY from BM_BRXXB0 where BRID00 = :b", {{":b", kInsured}}), c.identitySource);
    EXPECT_EQ(Text("select BRXB00 from BM_BRXXB0 where BRID00 = :b", {{":b", kInsured}}), c.sex);
    // The employer the centre knows is the patient's unit now.
    EXPECT_EQ(Text("select TYDWMC from BM_BRXXB0 where BRID00 = :b", {{":b", kInsured}}), QStringLiteral("钱塘机械厂"));
    ASSERT_EQ(insurer.registered.size(), 1);
  }
  Params().HasRailwayYB = false;
  insurance::RailwayYBConfirmed() = false;
}

TEST_P(KnownAdmissionFormTest, AWorkInjurySwipeRegistersTheStayAsOneAndCancelsItAsOne) {
  const QString yb = simDir.path() + "/yb";
  Session().YBExchangeDir = Session().YBExchangeDirOrig = yb;
  // Brings in the third question, whether this is a work injury. The value is global and is set
  // back to "N" at the end.
  Params().ParamSFXMYBJK = "Y";
  // Swipe and registration; then swipe, registration and the cancellation after a failure.
  StartSim({"next ok", "next ok", "next ok", "next late 1 ok", "next ok"}, {yb});
  insurance::YBExchangeSettings exchange;
  exchange.ybDir = yb;
  exchange.programDir = simDir.path();
  bool drop = false;
  QElapsedTimer waiting;
  // Uses the real peers with the exchange folder. The captures are references to locals, so the
  // desk has to be gone before the test returns.
  const auto peers = [&](Database& d) {
    waiting.start();
    // Called while the centre's answer is awaited; returning false after five seconds, counted
    // from the making of the peers, gives up the wait.
    return MakeAdmissionPeers(d, &exchange, [&] {
      if (drop) {
        // The account table goes while the centre answers: the update after it fails.
        drop = false;
        db().exec(QString("drop table ZY_BRZHXX") + (engine() == Engine::PostgreSQL ? " cascade" : ""));
      }
      return waiting.elapsed() < 5000;
    });
  };
  struct Case {
    const char* name;
    bool failAfterRegistration;
    QStringList requests;
  } cases[] = {
      {"admitted as a work-injury stay", false, {"[gsrydjsk] in yb", "[gsrydj] in yb"}},
      {"a failure after the registration cancels the work-injury stay",
       true, {"[gsrydjsk] in yb", "[gsrydj] in yb", "[gsrydjcx] in yb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db().exec("delete from ZY_BRXXB0 where BRID00 = :b", {{":b", kInsured}});
    db().commit();
    messages.clear();
    messages.yesNoAnswers = {true, true, true};  // no deposit, card in the reader, work injury
    // The number typed into the input box; it must arrive in the stay's GSDJH0.
    messages.inputAnswers = {{true, "GS2026"}};
    insurance::YB() = insurance::YBExchangeValues{};
    // Armed only for the failing case, before the desk opens.
    drop = c.failAfterRegistration;
    Open(kInsured, QStringLiteral("入院登记"), peers);
    ChooseStay();
    form->BtnSaveClick();
    // The third request in the failing case is the cancellation, and it must use the work-injury
    // section like the registration it undoes.
    EXPECT_EQ(SimRequests(), c.requests);
    if (c.failAfterRegistration) {
      EXPECT_FALSE(Closed());
      EXPECT_EQ(Count("select count(*) from ZY_BRXXB0 where BRID00 = :b", {{":b", kInsured}}), 0);
      EXPECT_TRUE(messages.texts().contains(QStringLiteral("医保中心的入院登记已取消。")))
          << messages.texts().join('|').toStdString();
      form->close();
      Closed();
      continue;
    }
    ASSERT_TRUE(Closed()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(Text("select GSDJH0 from ZY_BRXXB0 where BRID00 = :b", {{":b", kInsured}}), "GS2026");
    EXPECT_EQ(messages.shown.value(2).caption, QStringLiteral("类型确认"));
  }
  Params().ParamSFXMYBJK = "N";
}

TEST_P(KnownAdmissionFormTest, AScheduledAdmissionAsksItsDatesBeforeTheSwipeAndSendsNoAdmissionTime) {
  const QString yb = simDir.path() + "/yb";
  Session().YBExchangeDir = Session().YBExchangeDirOrig = yb;
  // Gives the desk both categories to choose from, under ids 9901 and 9902.
  for (const auto& [no, name] : {std::pair{1, "普通"}, std::pair{2, "择日住院"}})
    db().exec("insert into BM_TYZD00 (NBBH00, BH0000, ZDMC00, MC0000, XSXH00, YXBZ00) values (:n, :b, '医保入院类别对应',"
              " :m, :n, '1')",
              {{":n", 9900 + no}, {":b", QString::number(no)}, {":m", QString::fromUtf8(name)}});
  const QDate today = db().serverNow().date();
  // An outpatient registration for a scheduled admission two days ago, with charges to take over.
  db().exec("insert into MZ_ZRZYGH (GHID00, BRID00, GHRQ00, ZRZYLS) values (97401, :b, :d, 0)",
            {{":b", kInsured}, {":d", today.addDays(-2).toString("yyyyMMdd")}});
  db().exec("insert into SF_FYMX00 (MXID00, DJH000, BRID00, CZRQ00, XMBH00, HJJE00, ZRZYLS) values (97402, 97402, :b,"
            " :d, 1201, 12.5, 0)",
            {{":b", kInsured}, {":d", today.addDays(-2).toString("yyyyMMdd")}});
  db().commit();
  StartSim({"next ok"}, {yb});
  QDate offered;
  messages.yesNoAnswers = {true, true};  // no deposit, card in the reader
  // Built by hand because the scheduled flag has to be in place before the mode and the patient,
  // which Open() sets in one go. The peers have no deposit poster, since the deposit is declined.
  auto* f = new TfrmZYSF_BRRYDJ;
  form = f;
  f->setDatabase(&db());
  f->setPeersFactory([this](Database&) {
    AdmissionPeers p;
    p.insurance = &insurer;
    return p;
  });
  f->SetScheduledFlag("Y");
  f->SetMode(QStringLiteral("入院登记"));
  f->LoadPatient(kInsured);
  f->show();
  EXPECT_EQ(f->edRYLB00->currentText(), QStringLiteral("择日住院"));
  ChooseStay();
  // The cashier picks the end date in the dialog and confirms.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<TFrmZYSF_ZRRQ00*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    offered = d->DateKSRQ->date();
    d->DateJSRQ->setDate(today.addDays(7));
    d->Button1->click();
  });
  f->BtnSaveClick();
  ASSERT_TRUE(Closed()) << messages.texts().join('|').toStdString();
  // The scheduled admission starts on the day of the outpatient registration.
  EXPECT_EQ(offered, today.addDays(-2));
  // The insurer's request carries both ends of the period, from two days ago to seven days ahead,
  // in place of an admission date and time.
  EXPECT_EQ(insurance::YB().YBRequestZyqsrq, today.addDays(-2).toString("yyyyMMdd"));
  EXPECT_EQ(insurance::YB().YBRequestZyjzrq, today.addDays(7).toString("yyyyMMdd"));
  ASSERT_EQ(insurer.registered.size(), 1);
  EXPECT_TRUE(insurer.registered[0].admissionDate.isEmpty());
  EXPECT_TRUE(insurer.registered[0].admissionTime.isEmpty());
  EXPECT_EQ(Text("select RYLB00 from ZY_BRXXB0 where BRID00 = :b", {{":b", kInsured}}), QStringLiteral("择日住院"));
}

// On the demo's own dictionaries a returning patient can be saved: the desk
// offers admission categories and takes the first deposit into the deposit
// account; Enter on a button presses it and Esc after typing asks first.
TEST_P(KnownAdmissionFormTest, TheDemoDeskIsReadyToSaveAndAnswersTheKeyboard) {
  Open(kReturning);
  EXPECT_GT(form->edRYLB00->count(), 0);
  EXPECT_EQ(form->edRYLB00->currentText(), QStringLiteral("普通"));
  EXPECT_EQ(form->edJFLBMC->currentText(), QStringLiteral("住院预交金"));
  ChooseStay();
  EXPECT_TRUE(form->BtnSave->isEnabled());

  form->show();
  form->activateWindow();
  // Key events need an active window with the focus on the right control.
  ASSERT_TRUE(QTest::qWaitForWindowActive(form));
  form->edYJJE00->setFocus();
  QTest::keyClicks(form->edYJJE00, "300");
  messages.clear();
  messages.yesNoAnswers = {false};
  // With a deposit typed, Esc must ask before leaving. The scripted No keeps the desk open.
  QTest::keyClick(form->edYJJE00, Qt::Key_Escape);
  EXPECT_FALSE(Closed()) << "the cashier kept the typed deposit";
  EXPECT_EQ(messages.shown.value(0).caption, QStringLiteral("退出确认"));
  messages.yesNoAnswers = {true};
  form->BtnExit->setFocus();
  QTest::keyClick(form->BtnExit, Qt::Key_Return);
  EXPECT_TRUE(Closed());
}

// The bed an admission request names goes with its ward: choosing another
// ward leaves no bed of the first one behind to refuse the save.
TEST_P(KnownAdmissionFormTest, AnotherWardDropsTheRequestsBed) {
  Open(kReturning);
  form->SetAdmissionRequest(QStringLiteral("内科病区"), QStringLiteral("内科"), QStringLiteral("NK06"), QString(),
                            QString(), 0, QString());
  EXPECT_EQ(form->edZYCH00->currentText(), QStringLiteral("NK06"));
  // The other ward must clear the bed, because NK06 belongs to the first one.
  form->edRZBQMC->setCurrentText(QStringLiteral("外科病区"));
  EXPECT_EQ(form->edZYCH00->currentText(), QString());
  form->edRZBQMC->setCurrentText(QStringLiteral("内科病区"));
  form->edZYCH00->setCurrentText(QStringLiteral("NK06"));
  // Choosing the department after the bed must not clear it; only a change of ward does so here.
  form->edRZKSMC->setCurrentText(QStringLiteral("内科"));
  EXPECT_EQ(form->edZYCH00->currentText(), QStringLiteral("NK06")) << "a bed of the ward chosen stays";
}

// A requested bed another stay took since the ward asked for it is not offered.
TEST_P(KnownAdmissionFormTest, ARequestedBedTakenSinceIsNotPreFilled) {
  // The bed is marked taken by stay 501 before the desk opens, so the request arrives with a bed
  // that is no longer free.
  db().exec("update BM_CWK000 set CWZT00 = '1', ZYID00 = 501 where CH0000 = 'NK06'");
  db().commit();
  Open(kReturning);
  form->SetAdmissionRequest(QStringLiteral("内科病区"), QStringLiteral("内科"), QStringLiteral("NK06"), QString(),
                            QString(), 0, QString());
  EXPECT_EQ(form->edRZBQMC->currentText(), QStringLiteral("内科病区"));
  EXPECT_EQ(form->edZYCH00->currentText(), QString());
  // The ward is still filled in, but the bed is neither selected nor present in the list, so it
  // cannot be picked by hand.
  EXPECT_EQ(form->edZYCH00->findText(QStringLiteral("NK06")), -1);
}

// The TEST_P bodies above are patterns and do not run until they are instantiated here with the
// database parameter.
HIS_INSTANTIATE_DB_TEST(KnownAdmissionFormTest);

}  // namespace
}  // namespace his::patients
