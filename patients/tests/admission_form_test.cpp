// The new-patient admission desk driven as the cashier drives it: a self-pay
// admission with bed, doctors, diagnosis, a cash deposit and a guarantee; the
// confirm button's refusals, which write nothing; a card of a patient still
// in hospital; and the drawn inpatient number given back at close.
#include <QRadioButton>
#include <QFocusEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <deque>
#include <functional>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "testing/dialog_answerer.h"

#include "core/base/trace_log.h"
#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/shell/main_window.h"
#include "core/session/session_state.h"
#include "patients/admission_form.h"
#include "insurance/devices/card_buy_form.h"
#include "patients/admission_peers.h"
#include "patients/patient_finder_form.h"
#include "insurance/yb_exchange.h"
#include "insurance/devices/id_card_reader.h"
#include "patients/other_admission_data_form.h"
#include "patients/tests/desk_test_support.h"
#include "patients/tests/lookup_typing.h"
#include "printing/deposit_receipt.h"
#include "testing/db_fixture.h"
#include "testing/test_paths.h"

namespace his::patients {
namespace {

// Fixture shared by the cases below. A case opens a desk with open() or openFilled(), changes some
// fields and calls BtnConfirmClick() itself. It then judges the outcome by three things: closed()
// for the desk, the recorded messages for what the cashier saw, and footprint() or queries for
// what reached the tables. The desk deletes itself on success, so cases track it through form, and
// a raw pointer from open() is dead once closed() returns true.
class AdmissionFormTest : public testing::DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, not from this
    // one. Without this check the inserts below would run against a database that may not have
    // been opened.
    if (IsSkipped() || HasFatalFailure()) return;
    // The guarantor the guarantee dialog names holds his right.
    db().exec("insert into ZY_DBQXB0 (YGBH00, BZ0000, DBJE00, YYJE00) values (1001, '1', 1000000, 0)");
    db().commit();
    Params().YJJReceiptPrintMode = "Y";
    Params().LookupCodeKind = 2;  // the cashier types pinyin into the lookups
    // The receipt prints on the shipped layouts, read from the program folder.
    const QDir layouts(his::testing::SourceDir() + "/layouts");
    // QFile::copy creates no directories, so the layouts folder has to exist first. It also does
    // not overwrite, so a layout already present in the program folder is the one that gets used.
    QDir(programDir()).mkpath("layouts");
    for (const QString& file : layouts.entryList({"*.layout"}, QDir::Files))
      QFile::copy(layouts.filePath(file), programDir() + "/layouts/" + file);
    // An empty string returned by the sink means the receipt was printed; any other text is the
    // printer's error. The sink captures this fixture, which is why TearDown has to unset it
    // before the fixture goes away.
    printing::SetReceiptPrintSink([this](const printing::PreparedReport& r) {
      printed.push_back(r);
      return QString();
    });
    // Beds N09 and N10 on ward 301 are written with status '0' and can be picked, while N11 gets
    // '1' and must not be offered. An admission uses up its bed, so a case that admits several
    // patients has to give the later ones another bed or none.
    for (const char* bed : {"N09", "N10"})
      db().exec("insert into BM_CWK000 (CH0000, BQH000, CWZT00) values (:c, 301, '0')", {{":c", QString(bed)}});
    db().exec("insert into BM_CWK000 (CH0000, BQH000, CWZT00) values ('N11', 301, '1')");
    // The short letter codes that fill() types into the doctor lookups, such as "wzz" and "lzr",
    // find their rows through this data, and so do the diagnosis names and the code "gxy" used
    // further down.
    testing_support::AddPickableDoctorsAndDiagnoses(db());
    // A contracted unit whose patients are admitted as a group.
    db().exec("insert into BM_TYDWB0 (DWID00, DWBH00, DWMC00, SFYX00, TTZYBZ) values (7701, '7701', '团体单位', 'Y', '1')");
    db().commit();
    setParam("ZY_PJHSC0", "1");
    setParam("ZY_SYDJKYDBQF", "Y");
  }

  // Answers the modal dialogs the desk opens, in order, as the cashier would;
  // one with no answer left is cancelled.
  void answerDialogs(std::deque<std::function<void(QDialog*)>> answers) {
    answerer.answer(std::move(answers));
  }
  // Things are taken down in reverse order of dependence. The dialog answerer and the simulator
  // stop first, then the desk goes while the database it points to still exists, then the global
  // print sink and parameters are put back, and the base class closes last.
  void TearDown() override {
    answerer.stop();
    // The simulator may still be waiting for requests when a case ends early. It is killed and
    // waited for, up to three seconds, so that it no longer uses the exchange folder when the
    // temporary directory is removed.
    if (sim.state() != QProcess::NotRunning) {
      sim.kill();
      sim.waitForFinished(3000);
    }
    // A desk that closed itself has already set the QPointer to null, and deleting null does
    // nothing. A desk left open by a refusal or a failed assertion is destroyed here, ahead of the
    // base TearDown, because it holds the address of db().
    delete form.data();
    printing::SetReceiptPrintSink(nullptr);
    Params() = params_;
    DeskTest::TearDown();
  }

  // Creates a desk with its collaborators in place before SetMode() and show(), and makes it the
  // one that form watches. A second call moves form to the new desk, so a case that opens several
  // has to close or delete the earlier one first, or it would be left behind.
  TfrmMZSF_BuyCardInfo* open() {
    auto* f = new TfrmMZSF_BuyCardInfo;
    f->setDatabase(&db());
    // The peers the program's desk gets: the deposit desk's posting and the
    // session's insurance exchange.
    f->setPeersFactory([](Database& d) { return MakeAdmissionPeers(d); });
    // Replaces the modal guarantee dialog: it records the mode it was asked for and accepts at
    // once. The answer names guarantor 1001, seeded in SetUp, with 100000 cents, that is 1000.00,
    // valid until 18:00:00 on 2027-12-31. The guarantee row checked later must hold these values.
    f->setGuaranteeDialog([this](const QString& mode, GuaranteeChoice* choice) {
      dialogs << mode;
      *choice = GuaranteeChoice{1001, Money::fromCents(100000), "20271231", "18:00:00"};
      return true;
    });
    f->SetMode(QStringLiteral("住院病人购卡"));
    f->show();
    form = f;
    return f;
  }

  // A self-pay patient on ward 内科病区, bed N09, with every doctor and a diagnosis.
  void fill(TfrmMZSF_BuyCardInfo* f) {
    // The record number M7001, the inpatient number Z7001 and the bed N09 are the same on each
    // call. Two admissions in one case therefore clash unless the later one overwrites these three
    // fields after fill().
    f->edBRXM00->setText(QStringLiteral("赵新"));
    f->edBRCSRQ->setDate(QDate(1980, 1, 1));
    f->edMRN000->setText("M7001");
    f->edZYH000->setText("Z7001");
    f->edBRFBMC->setCurrentText(QStringLiteral("自费"));
    f->edBRLXXM->setText(QStringLiteral("赵母"));
    f->edRZBQMC->setCurrentText(QStringLiteral("内科病区"));
    f->edRZKSMC->setCurrentText(QStringLiteral("内科"));
    f->edZYCH00->setCurrentText("N09");
    // The doctors are picked through the lookup instead of being set as text, because the stay
    // stores their ids. The four picks come back in the first case as doctors 11, 13 and 14 and,
    // for "lzr", as the stored name.
    testing_support::PickInLookup(f->edZZYSXM, "wzz");
    testing_support::PickInLookup(f->edZRYSXM, "lzr");
    testing_support::PickInLookup(f->edZYYSXM, "zzy");
    testing_support::PickInLookup(f->edSZYSXM, "zsz");
    f->edRYZD00->setText(QStringLiteral("肺炎"));
    f->edBRZFFS->setCurrentText(QStringLiteral("现金"));
    f->edYJJE00->setText("500.00");
  }

  // A new desk holding the self-pay patient; every question answered Yes unless told.
  TfrmMZSF_BuyCardInfo* openFilled() {
    // The messages are cleared before the desk opens, so whatever is recorded afterwards belongs
    // to this desk. Cases that need a No set yesNoAnswers after this call; defaultYes covers the
    // questions they leave out.
    messages.clear();
    messages.defaultYes = true;
    auto* f = open();
    fill(f);
    return f;
  }

  // The deposit desk refuses the first deposit after the stay is written.
  static void refuseDeposits(TfrmMZSF_BuyCardInfo* f) {
    // Replaces the whole set of peers on a desk that is already open and fills in just
    // postDeposit. The text in the result marks the step as failed, and the cases look for the
    // same text in the message box and in the trace. It makes the last part of an admission fail
    // after earlier parts have been written.
    f->setPeersFactory([](Database&) {
      AdmissionPeers peers;
      peers.postDeposit = [](Database&, const DepositPosting&) {
        return StepResult{QStringLiteral("票据已用完!"), {}, 0};
      };
      return peers;
    });
  }

  // The boxes shown that asked nothing: the refusals.
  QStringList refusalsShown() const {
    // A box counts as a refusal when it is anything other than a question, so a plain notice would
    // be listed too. That lets the callers compare the whole list with one expected text and catch
    // an extra box as well as a missing one.
    QStringList out;
    for (const auto& shown : messages.shown)
      if (shown.what != "ask") out << shown.text;
    return out;
  }

  bool closed() {
    // A desk that closes is deleted through a deferred-delete event, which does not run by itself
    // while the test body holds the thread. Sending those events here carries the deletion out,
    // and form turns null if the desk really closed. After a true result no field of the desk may
    // be read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return form.isNull();
  }

  qint64 count(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toLongLong(); }
  // Row counts of the seven tables an admission writes to, in a fixed order, so two results can be
  // compared as lists. The comparison notices added or removed rows but not a changed value in an
  // existing row; cases that care about values query them separately.
  QList<qint64> footprint() {
    QList<qint64> n;
    for (const char* t : {"BM_BRXXB0", "ZY_BRXXB0", "ZY_BRZHXX", "IC_YHXX00", "BQ_BRZDXX", "ZY_BRDB00", "ZY_BRJFB0"})
      n << count(QString("select count(*) from %1").arg(t));
    return n;
  }

  // The insurance client simulator on an exchange folder of the test's own,
  // made the session's; it answers the requests in order.
  void StartClientProgram(const QStringList& answers) {
    // The exchange folder and the cleared reply values have to be in place before a desk sends its
    // first request. The ASSERT lines in this helper leave just the helper when they fail, so the
    // calling case still runs on and reports its own failures.
    const QString yb = simDir.path() + "/yb";
    QDir().mkpath(yb);
    Session().YBExchangeDir = yb;
    insurance::YB() = insurance::YBExchangeValues{};
    QFile script(simDir.path() + "/script.txt");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // One script line is written per expected request, and the simulator uses them up in order. A
    // case that swipes twice therefore needs two answers, and a registration after them needs one
    // more.
    for (const QString& a : answers) script.write(("next " + a + "\n").toUtf8());
    script.close();
    sim.start(his::testing::InsuranceSimProgram(), {"--dir", yb, "--script", script.fileName(), "--timeout", "120"});
    ASSERT_TRUE(sim.waitForStarted(5000));
    // The simulator's first output shows that it is running and watching the folder. Waiting for
    // it keeps the desk from sending a request to a program that has not started up yet.
    ASSERT_TRUE(sim.waitForReadyRead(5000));
  }
  // The request sections the simulator took so far.
  QStringList ClientRequests() {
    // Reading the output empties the process buffer, so new text is appended to simLog and the
    // whole log is parsed again. Repeated calls thus return the full list from the start, and a
    // line that arrived in two pieces is joined before it is read. The section is the second word,
    // so "request [rydj]" gives "[rydj]".
    sim.waitForReadyRead(300);
    simLog += QString::fromUtf8(sim.readAllStandardOutput());
    QStringList sections;
    for (const QString& line : simLog.split('\n'))
      if (line.startsWith("request ")) sections << line.section(' ', 1, 1);
    return sections;
  }

  // Watches the desk opened last and turns null when that desk is destroyed, whoever destroys it.
  // closed() and TearDown both depend on this.
  QPointer<TfrmMZSF_BuyCardInfo> form;
  // Declared before the process, so it is destroyed after it: the folder outlives the program that
  // works in it.
  QTemporaryDir simDir;
  QProcess sim;
  QString simLog;
  std::vector<printing::PreparedReport> printed;
  QStringList dialogs;
  his::testing::DialogAnswerer answerer;
  // Taken when the fixture is made: TearDown puts it back for a case that
  // skipped or failed in SetUp too, so no case leaves zeroed values behind.
  const SystemParamValues params_ = Params();
};

// The full path through the desk: from the guarantee and the two confirmations to the rows of the
// patient, stay, account, deposit, diagnosis and guarantee, and finally the receipt as it was
// drawn.
TEST_P(AdmissionFormTest, AdmitsASelfPayPatientWithDepositAndGuarantee) {
  auto* f = open();
  EXPECT_EQ(f->windowTitle(), QStringLiteral("住院病人首页登记"));
  EXPECT_EQ(f->edYJJPJH->text(), "0000001");
  EXPECT_TRUE(f->btnDB->isVisibleTo(f));
  EXPECT_EQ(f->edZYCH00->findText("N11"), -1) << "a taken bed is not offered";
  fill(f);
  f->btnDBClick();
  EXPECT_EQ(dialogs, QStringList{QStringLiteral("担保")});
  // The total comes from the guarantee dialog's answer: 100000 cents are shown as 1000.00, with
  // the 500.00 deposit not added in.
  EXPECT_EQ(f->edHJJE00->text(), "1000.00");
  // BtnConfirmClick() is called as a function, which does not depend on whether the button can be
  // pressed. The enabled state needs its own check, or a desk that kept the button grey would
  // still pass.
  ASSERT_TRUE(f->BtnConfirm->isEnabled());
  messages.defaultYes = true;
  f->BtnConfirmClick();
  // The two confirmations, then the numbers the cashier writes on the papers.
  ASSERT_EQ(messages.texts().size(), 3) << messages.texts().join('|').toStdString();
  EXPECT_EQ(messages.shown[1].text, QStringLiteral("请确认您所输入的信息是否正确?"));
  EXPECT_EQ(messages.shown[2].caption, QStringLiteral("入院成功"));
  EXPECT_EQ(messages.shown[2].text,
            QStringLiteral("病人: %1 成功办理入院登记!\n住院号: Z7001\n预交金票据号: 0000001").arg(f->edBRXM00->text()));
  // From here on f points to freed memory. The success text above reads the patient's name from
  // the desk, so that comparison has to come before this line.
  EXPECT_TRUE(closed());

  // The patient is found by the typed record number and the stay by its link to him. The two ids
  // taken from this row then select the deposit, diagnosis and guarantee, so a row attached to
  // another patient would not be accepted.
  QSqlQuery s = db().select(
      "select s.ZYID00, s.BRID00, s.ZYH000, s.BRZT00, s.RYBQ00, s.RZKS00, s.RYCWH0, s.ZZYS00, s.SXYS00, s.SZYS00, "
      "s.ZRYSXM, s.RYZDMC from ZY_BRXXB0 s join BM_BRXXB0 p on p.BRID00 = s.BRID00 where p.MRN000 = 'M7001'");
  ASSERT_TRUE(s.next());
  const qint64 stay = s.value(0).toLongLong(), patient = s.value(1).toLongLong();
  EXPECT_EQ(s.value(2).toString(), "Z7001");
  // '1' is the state of a stay that has just begun. PastStay() further down writes its discharged
  // stay with '4' and a discharge date.
  EXPECT_EQ(s.value(3).toString(), "1");
  EXPECT_EQ(s.value(4).toInt(), 301);
  EXPECT_EQ(s.value(5).toInt(), 201);
  EXPECT_EQ(s.value(6).toString(), "N09");
  EXPECT_EQ(s.value(7).toInt(), 11);
  EXPECT_EQ(s.value(8).toInt(), 13);
  EXPECT_EQ(s.value(9).toInt(), 14);
  EXPECT_EQ(s.value(10).toString(), QStringLiteral("李主任"));
  EXPECT_EQ(s.value(11).toString(), QStringLiteral("肺炎"));
  EXPECT_EQ(count("select count(*) from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", patient}}), 1);
  // The deposit on the cashier's deposit receipt (kind 8), whose stock moved on.
  QSqlQuery d = db().select("select a.JFJE00, p.PLBH00, p.PJXH00 from ZY_BRJFB0 a join ZY_PJSYQK p on p.PJH000 = a.PJH000 "
                            "where a.BRID00 = :b",
                            {{":b", patient}});
  ASSERT_TRUE(d.next());
  // The typed "500.00" has to arrive as exactly 50000 cents. Comparing Money values keeps the
  // check independent of how the database returns a decimal column.
  EXPECT_EQ(Money::fromVariant(d.value(0)), Money::fromCents(50000));
  EXPECT_EQ(d.value(1).toInt(), 8);
  EXPECT_EQ(d.value(2).toString().trimmed(), "0000001");
  // fill() sets the diagnosis as plain text without picking it, so the code J18.9 shows that the
  // desk looks up a catalogue name by itself. Exactly one such row may exist for the stay.
  EXPECT_EQ(count("select count(*) from BQ_BRZDXX where ZYID00 = :z and ZDLB00 = '2' and ZDM000 = 'J18.9'",
                  {{":z", stay}}), 1);
  QSqlQuery g = db().select("select SSLB00, YGBH00, DBJE00, DBJSRQ, DBJSSJ from ZY_BRDB00 where BRID00 = :b",
                            {{":b", patient}});
  ASSERT_TRUE(g.next());
  EXPECT_EQ(g.value(0).toString(), "1");
  EXPECT_EQ(g.value(1).toInt(), 1001);
  EXPECT_EQ(Money::fromVariant(g.value(2)), Money::fromCents(100000));
  EXPECT_EQ(g.value(3).toString(), "20271231");
  EXPECT_EQ(g.value(4).toString(), "18:00:00");
  // One press of the guarantee button must lead to one row; a second row would mean the guarantee
  // was booked twice.
  EXPECT_FALSE(g.next());

  // The receipt was drawn with the patient, his numbers and the amount.
  ASSERT_EQ(printed.size(), 1u);
  const QString drawn = printed[0].pages.at(0).texts().join('|');
  for (const QString& t : {QStringLiteral("赵新"), QStringLiteral("M7001"), QStringLiteral("0000001")})
    EXPECT_TRUE(drawn.contains(t)) << t.toStdString() << " in " << drawn.toStdString();
  // The amount is searched for as "500" without decimals, because the layout decides how the
  // number is formatted on paper.
  EXPECT_TRUE(drawn.contains("500")) << drawn.toStdString();
}

// The admission diagnosis as the cashier gives it: picked from the catalogue,
// a catalogue name typed, or free text after Ctrl+R (a second Ctrl+R looks
// up again).
TEST_P(AdmissionFormTest, TheStayTakesTheDiagnosisPickedTypedOrWrittenFreeAfterCtrlR) {
  // Four patients are admitted in this case and each one takes a bed. Case n uses bed "N1" plus n
  // + 1, so the first gets N12 and the fourth N15, and none of them needs the beds from SetUp.
  for (const char* bed : {"N12", "N13", "N14", "N15"})
    db().exec("insert into BM_CWK000 (CH0000, BQH000, CWZT00) values (:c, 301, '0')", {{":c", QString(bed)}});
  db().commit();
  struct Case {
    const char* what;
    int ctrlR;           // Ctrl+R presses in the diagnosis first
    const char* picked;  // typed into the lookup's list ("" none)
    QString freeText;    // typed after the presses ("" the filled name stays)
    QString name, code;
  } cases[] = {
      {"picked from the list", 0, "gxy", "", QStringLiteral("高血压"), "I10"},
      {"a catalogue name typed", 0, "", "", QStringLiteral("肺炎"), "J18.9"},
      {"free text after Ctrl+R", 1, "", QStringLiteral("发热待查"), QStringLiteral("发热待查"), ""},
      {"Ctrl+R twice looks up again", 2, "gxy", "", QStringLiteral("高血压"), "I10"},
  };
  // Counts the cases from 1 and makes the keys differ: the first patient is M721 with Z721, the
  // second M722 with Z722. Without it the second admission would repeat the first one's numbers.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    messages.clear();
    messages.defaultYes = true;
    auto* f = open();
    // The diagnosis lookup reacts to focus and key presses, and focus changes are delivered
    // reliably only in an active window. That is why this case waits for activation while most
    // others just set the fields.
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    fill(f);
    f->edMRN000->setText(QString("M72%1").arg(n));
    f->edZYH000->setText(QString("Z72%1").arg(n));
    f->edZYCH00->setCurrentText(QString("N1%1").arg(n + 1));
    f->edRYZD00->setFocus();
    testing_support::Settle();
    // The presses come before any typing because Ctrl+R switches between looking up and free text.
    // One press leaves the field in free text, two bring it back to the catalogue, and zero leaves
    // it as it opened.
    for (int i = 0; i < c.ctrlR; ++i) QTest::keyClick(f->edRYZD00, Qt::Key_R, Qt::ControlModifier);
    if (*c.picked) testing_support::PickInLookup(f->edRYZD00, c.picked);
    if (!c.freeText.isEmpty()) {
      // The name set by fill() is removed first, otherwise the free text would be added to it.
      // CommitText is used so that the entry is finished the way a cashier finishes it, and not
      // just placed in the field.
      f->edRYZD00->clear();
      testing_support::CommitText(f->edRYZD00, c.freeText);
    }
    EXPECT_EQ(f->edRYZD00->text(), c.name);
    f->BtnConfirmClick();
    ASSERT_TRUE(closed()) << messages.texts().join('|').toStdString();
    QSqlQuery d = db().select("select d.ZDM000, d.ZDMC00, s.RYZDMC from BQ_BRZDXX d join ZY_BRXXB0 s on s.ZYID00 = d.ZYID00"
                              " where s.ZYH000 = :h and d.ZDLB00 = '2'",
                              {{":h", QString("Z72%1").arg(n)}});
    ASSERT_TRUE(d.next());
    // Free text is stored as a diagnosis row too, with its name and an empty code. Trimming makes
    // a space-padded column and an empty one compare equal to the expected text.
    EXPECT_EQ(d.value(0).toString().trimmed(), c.code);
    EXPECT_EQ(d.value(1).toString().trimmed(), c.name);
    EXPECT_EQ(d.value(2).toString().trimmed(), c.name);
    EXPECT_FALSE(d.next());
  }
}

TEST_P(AdmissionFormTest, AReceiptThatDoesNotPrintIsReportedAndTheAdmissionStays) {
  // Takes the place of the sink from SetUp for this case and reports an error for the receipt. The
  // stay counted at the end shows that a printing failure does not undo an admission already
  // booked.
  printing::SetReceiptPrintSink([](const printing::PreparedReport&) { return QStringLiteral("打印机不可用: P1"); });
  auto* f = open();
  fill(f);
  messages.defaultYes = true;
  f->BtnConfirmClick();
  EXPECT_TRUE(closed());
  EXPECT_TRUE(messages.sawText(QStringLiteral("打印预交金票据失败，请补打预交金票据！"))) << messages.texts().join('|').toStdString();
  EXPECT_EQ(count("select count(*) from ZY_BRXXB0 where ZYH000 = 'Z7001'"), 1);
}

// The captions of what 确定 waits for (and of the inpatient number the
// admission will not go without) stand out as required; the others do not.
TEST_P(AdmissionFormTest, TheRequiredFieldsAreMarked) {
  auto* f = open();
  // A caption is recognised by the buddy link that ties a label to its field, not by its wording.
  // A field without such a label gives null, which the ASSERT lines turn into a readable failure.
  const auto captionOf = [f](QWidget* field) -> QLabel* {
    for (QLabel* l : f->findChildren<QLabel*>())
      if (l->buddy() == field) return l;
    return nullptr;
  };
  // An optional field supplies the normal colour, so the case compares captions with each other
  // and does not depend on a particular colour value.
  QLabel* plain = captionOf(f->findChild<QWidget*>("edBRZTQK"));
  ASSERT_TRUE(plain);
  // A style sheet reaches a widget's palette when the widget is polished. Reading the colour
  // earlier could return the default and make a marked caption look like a plain one.
  plain->ensurePolished();
  const QColor normal = plain->palette().color(QPalette::WindowText);
  EXPECT_TRUE(plain->toolTip().isEmpty());
  for (const char* name : {"edBRXM00", "edBRXB00", "edMRN000", "edBRFBMC", "edYJJPJH", "edZYH000"}) {
    QLabel* caption = captionOf(f->findChild<QWidget*>(name));
    ASSERT_TRUE(caption) << name;
    caption->ensurePolished();
    EXPECT_NE(caption->palette().color(QPalette::WindowText), normal) << name;
    EXPECT_EQ(caption->toolTip(), "必填") << name;
  }
}

TEST_P(AdmissionFormTest, ConfirmRefusalsNameTheirCauseAndWriteNothing) {
  // Each row starts from a desk that would be admitted, spoils one thing and names the single
  // refusal expected. The ward row makes its box editable first, because setEditText has no effect
  // on a list that cannot be edited; the bed box takes typed text as it is.
  struct Case {
    const char* what;
    std::function<void(TfrmMZSF_BuyCardInfo*)> change;
    QString text;
  };
  const Case cases[] = {
      {"no centre", [](auto* f) { f->edYBZXMC->setEditText(""); }, "请输入病人的投保中心名称!"},
      {"no record number", [](auto* f) { f->edMRN000->setText(" "); }, "请先输入病人的病案号!"},
      {"ward not in the list", [](auto* f) { f->edRZBQMC->setEditable(true); f->edRZBQMC->setEditText("外星病区"); },
       "请选择正确的入院病区名称!"},
      {"bed not free", [](auto* f) { f->edZYCH00->setEditText("N11"); }, "请选择正确的住院床位号!"},
      {"no inpatient number", [](auto* f) { f->edZYH000->setText(""); }, "病人要入院登记,住院号不能为空!"},
      {"amount -1",
       [this](auto* f) {
         f->edYJJE00->setText("-1");
         messages.yesNoAnswers = {true, true, false};  // no deposit first
       },
       "您所输入的预交金额不合法,请重新输入!"},
      {"amount abc",
       [this](auto* f) {
         f->edYJJE00->setText("abc");
         messages.yesNoAnswers = {true, true, false};
       },
       "您所输入的现金的金额应该是数值型数据!"},
      {"group unit with a deposit",
       [](auto* f) {
         // Setting the unit empties the deposit and locks its field, so the amount has to be
         // written afterwards. setText still works on a disabled field, which produces a state the
         // confirm itself must refuse.
         f->edTYDWID->setText("7701");
         f->edYJJE00->setText("500.00");  // the confirm checks again what the unit change cleared
       },
       "该病人为团体住院病人,系统设置不允许个人交预交金！"},
      {"admission date after today", [](auto* f) { f->edRYRQ00->setDate(f->edRYRQ00->date().addDays(1)); },
       "入院日期不能大于系统日期!请重新输入！"},
      {"identity number refused for a self-pay first visit",
       [this](auto* f) {
         // The parameter stays set once this row has run. The row is the last in the table, so no
         // other row meets the identity check; a row added after it would.
         setParam("ZY_JSSFZJYXZTS", "1,Y");
         f->edBRZJBH->setText("12345");
       },
       "校验错误:身份证号码(12345)位数不对!入院登记失败!"},
  };
  setParam("ZY_RYDJTCTS", "3");
  // Taken once before the loop, so each refusal is compared with the untouched tables. A row
  // written by an earlier case would show up in the later ones as well.
  const QList<qint64> before = footprint();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* f = openFilled();
    c.change(f);
    f->BtnConfirmClick();
    // The refusal is the one box that is not a question (those answered Yes come first).
    EXPECT_EQ(refusalsShown(), QStringList{c.text});
    EXPECT_FALSE(closed());
    EXPECT_EQ(footprint(), before);
    EXPECT_TRUE(printed.empty());
    // A refusal leaves the desk open, and the next openFilled() would point form at a new one.
    // Deleting it here keeps desks from piling up over the loop.
    delete form.data();
  }
}

TEST_P(AdmissionFormTest, ACardOfAPatientInHospitalIsRefused) {
  db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('K90001', 90001, '1')");
  db().commit();
  auto* f = open();
  f->setCardReader([] { return QStringLiteral("K90001"); });
  // A name is typed first to show what the refusal does to the form: the field must be empty
  // afterwards and no patient id taken, so the cashier cannot go on with a mixture of two people.
  f->edBRXM00->setText(QStringLiteral("先填的"));
  f->TBtnReadICKClick();
  ASSERT_EQ(messages.texts(), QStringList{QStringLiteral("该病人已在院,不能重复办理入院登记")});
  EXPECT_EQ(f->patientId(), 0);
  EXPECT_EQ(f->edBRXM00->text(), "");
}

TEST_P(AdmissionFormTest, ADrawnNumberGoesBackAtCloseUnlessAStayHoldsIt) {
  // Has to be set before the desk opens, because the desk draws its number while opening.
  setParam("ZY_ZYHSFZDSC", "Y");
  auto* f = open();
  const QString drawn = f->drawnInpatientNo();
  ASSERT_FALSE(drawn.isEmpty());
  EXPECT_EQ(f->edZYH000->text(), drawn);
  f->close();
  EXPECT_TRUE(closed());
  auto* again = open();
  // Closing without an admission returned the number to the pool, so the next desk receives the
  // same one. This also proves that the first desk's number was not merely skipped.
  EXPECT_EQ(again->drawnInpatientNo(), drawn) << "the given-back number is drawn again";
  fill(again);
  // fill() has put Z7001 into the field. The drawn number is written back so that the stay really
  // uses it and the desk must not return it at close.
  again->edZYH000->setText(drawn);
  messages.defaultYes = true;
  again->BtnConfirmClick();
  EXPECT_TRUE(closed()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(count("select count(*) from ZY_BRXXB0 where ZYH000 = :z", {{":z", drawn}}), 1);
  auto* third = open();
  EXPECT_NE(third->drawnInpatientNo(), drawn) << "a number a stay holds is never drawn again";
}

// The desk hands its drawn number to the patient finder, which gives it back
// when a patient is chosen; another desk draws it; the first desk's own
// give-back at close must then leave it with the other desk.
TEST_P(AdmissionFormTest, ANumberHandedToTheFinderAndDrawnAgainIsNotGivenBackAtClose) {
  setParam("ZY_ZYHSFZDSC", "Y");
  // A second way to open a desk, because open() would move form to the new one. form has to keep
  // watching the first desk, whose closing is what this case is about.
  auto openDesk = [this] {
    auto* d = new TfrmMZSF_BuyCardInfo;
    d->setDatabase(&db());
    d->SetMode(QStringLiteral("住院病人购卡"));
    d->show();
    return d;
  };
  // Tells whether the number lies in the pool: 1 means it was given back and can be drawn, 0 means
  // some desk or stay holds it.
  auto pooled = [this](const QString& n) {
    return count("select count(*) from XT_SEQHS0 where NAME00 = 'ZYH000' and VALUE0 = :v", {{":v", n}});
  };
  QPointer<TfrmMZSF_BuyCardInfo> second;
  // The real finder is used, since its acceptance is what gives the number back. The callbacks
  // refer to local variables of this case; that works because the click below runs the finder to
  // its end before returning, and the form is unregistered right after it.
  RegisterForm("TfrmMZSF_SearchPerson", [&] {
    auto* finder = new TfrmMZSF_SearchPerson;
    finder->setDatabase(&db());
    QTimer::singleShot(0, finder, [&, finder] {
      // The order inside this callback makes the situation: accepting returns the number, then the
      // second desk opens and draws it, and just afterwards does the first desk resume and close.
      finder->accept();
      second = openDesk();
    });
    return finder;
  });
  auto* f = open();
  const QString drawn = f->drawnInpatientNo();
  ASSERT_FALSE(drawn.isEmpty());
  f->ckFZBR->click();
  UnregisterForm("TfrmMZSF_SearchPerson");
  EXPECT_TRUE(closed());
  ASSERT_TRUE(second);
  EXPECT_EQ(second->drawnInpatientNo(), drawn) << "given back by the finder, drawn by the next desk";
  // Had the first desk returned the number at its own close, the pool would hold a number that the
  // second desk is still showing, and a third desk could draw it as a duplicate.
  EXPECT_EQ(pooled(drawn), 0) << "the first desk's close gave back a number it no longer held";
  std::unique_ptr<TfrmMZSF_BuyCardInfo> third(openDesk());
  EXPECT_NE(third->drawnInpatientNo(), drawn);
  second->close();
  // The second desk is destroyed at once without waiting for its deferred deletion. If it is
  // already gone the pointer is null and nothing happens. The pool is checked afterwards, when the
  // number's holder no longer exists.
  delete second.data();
  EXPECT_EQ(pooled(drawn), 1) << "its holder gives it back";
}

// A stay of another patient, discharged, under an inpatient number and base.
void PastStay(Database& db, qint64 id, const QString& recordNo, const QString& zyh, const QString& base) {
  // The id serves as both patient id and stay id, so a caller has to choose one that is free in
  // both tables. The final commit makes the stay visible to a desk that is already open, as if
  // another desk had written it.
  db.exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, FBBH00) values (:b, :m, '旧', '男', 1)",
          {{":b", id}, {":m", recordNo}});
  db.exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, ZYHBAK, XM0000, FBBH00, RYRQ00, BRZT00, CYRQ00)"
          " values (:z, :b, :zyh, :bak, '旧', 1, '20260101', '4', '20260105')",
          {{":z", id}, {":b", id}, {":zyh", zyh}, {":bak", base}});
  db.commit();
}

TEST_P(AdmissionFormTest, ALetterTypedTakesItsNextNumberAndTheAdmissionMovesOnWhenAnotherDeskTookIt) {
  setParam("ZY_MRNZYH", "1");
  // Makes K07 the highest number with the letter K, so the next free one is K08. The second case
  // builds on the first: K08 is used by then, so it is offered K09 and, once that is taken, moves
  // on to K10.
  PastStay(db(), 90301, "K07", "K0701", "K07");
  struct Case {
    const char* what;
    QString baseRule, bed, inpatientNo, recordNo;
    bool takenMeanwhile;  // another desk admits under the same number before the confirm
    QString keptInpatientNo, keptRecordNo, keptBase;
  } cases[] = {
      {"plain numbers", "N", "N09", "K08", "K08", false, "K08", "K08", ""},
      {"base-number rule, number taken meanwhile", "Y", "N10", "K0901", "K09", true, "K1001", "K10", "K10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setParam("ZY_RYDJZYHSEGZ", c.baseRule);
    messages.clear();
    messages.defaultYes = true;
    printed.clear();
    auto* f = open();
    fill(f);
    f->edZYCH00->setCurrentText(c.bed);
    // The field is emptied and the letter sent as a key press, because the number is worked out
    // from typing. A lower-case k is enough; the desk answers with the capital letter and the
    // number.
    f->edZYH000->clear();
    QTest::keyClicks(f->edZYH000, "k");
    EXPECT_EQ(f->edZYH000->text(), c.inpatientNo);
    EXPECT_EQ(f->edMRN000->text(), c.recordNo);
    // The other stay is written after the desk has shown its number and before the confirm. In the
    // second case K0901 and K09 are then both in use, and the admission has to go through under
    // K1001 and K10 instead of failing.
    if (c.takenMeanwhile) PastStay(db(), 90302, c.recordNo, c.inpatientNo, c.recordNo);
    f->BtnConfirmClick();
    ASSERT_TRUE(closed()) << messages.texts().join('|').toStdString();
    QSqlQuery s = db().select("select p.BRXM00, s.ZYHBAK, p.MRN000 from ZY_BRXXB0 s join BM_BRXXB0 p"
                              " on p.BRID00 = s.BRID00 where s.ZYH000 = :z",
                              {{":z", c.keptInpatientNo}});
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.value(0).toString(), QStringLiteral("赵新"));
    // The base number is filled only under the base-number rule: K1001 is base K10 followed by
    // stay 01. With plain numbers the column stays empty.
    EXPECT_EQ(s.value(1).toString().trimmed(), c.keptBase);
    EXPECT_EQ(s.value(2).toString(), c.keptRecordNo);
    // The receipt carries the record number the patient kept.
    ASSERT_EQ(printed.size(), 1u);
    // The number on the receipt must be the one finally stored. In the second case that is K10,
    // although the desk still showed K09 when the confirm was pressed.
    EXPECT_TRUE(printed[0].pages.at(0).texts().join('|').contains(c.keptRecordNo));
  }
}

TEST_P(AdmissionFormTest, AnInsuredFirstVisitIsFilledFromTheSwipe) {
  struct Case {
    const char* what;
    bool swiped;
    QString centre;
    QString message;  // shown after the reading question
    bool confirmable;
  } cases[] = {
      {"reply of a maintained centre", true, QStringLiteral("新农合"), "", true},
      {"centre not maintained", true, QStringLiteral("外省医保"), "该医保病人所属医保中心名称[外省医保]在本院未维护!",
       false},
      {"wait cancelled", false, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    messages.defaultYes = true;
    auto* f = open();
    // Takes the place of the card reader. Returning false means the wait was cancelled and leaves
    // the reply unfilled. The birth date is left empty in the reply and just the age 76 is given,
    // so the desk has to find the date elsewhere.
    f->setSwipe([&c](YBReplyPerson* r) {
      if (!c.swiped) return false;
      *r = YBReplyPerson{"YB9", "11010519491231002X", QStringLiteral("钱医保"), "2", "", "76", c.centre,
                         QStringLiteral("某厂"), QStringLiteral("退休"), QStringLiteral("本市"), QStringLiteral("有效")};
      return true;
    });
    f->edMRN000->setText("M7002");
    f->ckYBCZBR->click();
    ASSERT_GE(messages.texts().size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("确认已将医保病人的医保卡放入医保读卡器中,确认吗?"));
    // The first box is the question whether the card has been inserted. A second one may follow
    // only when the case expects it, so a cancelled wait ends without a further message.
    EXPECT_EQ(messages.texts().size(), c.message.isEmpty() ? 1 : 2);
    if (!c.message.isEmpty()) EXPECT_EQ(messages.shown[1].text, c.message);
    if (!c.swiped) {
      // A cancelled swipe has to take the choice back: the radio returns to the uninsured first
      // visit and nothing of the insured patient remains in the fields.
      EXPECT_TRUE(f->ckFYBCZ->isChecked());
      EXPECT_EQ(f->insuredFlag(), "N");
      EXPECT_EQ(f->edBRXM00->text(), "");
      delete form.data();
      continue;
    }
    EXPECT_EQ(f->windowTitle(), QStringLiteral("医保病人首页登记"));
    EXPECT_EQ(f->insuredFlag(), "Y");
    EXPECT_EQ(f->edBRXM00->text(), QStringLiteral("钱医保"));
    EXPECT_TRUE(f->edBRXM00->isReadOnly());
    EXPECT_EQ(f->edBRXB00->currentText(), QStringLiteral("女"));
    // Digits 7 to 14 of 11010519491231002X are 19491231, which gives the last day of 1949.
    EXPECT_EQ(f->edBRCSRQ->date(), QDate(1949, 12, 31));  // from the insured number and the age
    EXPECT_EQ(f->edBRZJBH->text(), "11010519491231002X");
    EXPECT_EQ(f->identitySource(), "1");
    EXPECT_EQ(f->edBRFBMC->currentText(), QStringLiteral("医保"));
    EXPECT_FALSE(f->edBRFBMC->isEnabled());
    EXPECT_EQ(f->edYBICKH->text(), "YB9");
    EXPECT_EQ(f->edYJJE00->text(), "0");
    // With a centre the hospital does not maintain, the patient's data are still shown, but both
    // the confirm button and the ward stay disabled, so the visit can be looked at and not
    // admitted.
    EXPECT_EQ(f->BtnConfirm->isEnabled(), c.confirmable);
    EXPECT_EQ(f->edRZBQMC->isEnabled(), c.confirmable);
    delete form.data();
  }
}

// The insurer's card state is shown; one its list does not call valid is
// shown red and asked about as the last question before anything is
// written, in place of the ordinary one.
TEST_P(AdmissionFormTest, AnInsuredCardsStateOutsideTheValidListIsTheLastQuestion) {
  const struct {
    const char* what;
    QString state;
    QString last;  // the last question
  } cases[] = {
      {"a state listed valid", QStringLiteral("正常"), QStringLiteral("请确认您所输入的信息是否正确?")},
      {"no state", "", QStringLiteral("请确认您所输入的信息是否正确?")},
      {"a lost card", QStringLiteral("挂失"),
       QStringLiteral("该医保病人的医保卡状态为[挂失],不是有效的医保卡,确认继续办理入院登记吗?")},
  };
  const QList<qint64> before = footprint();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    messages.defaultYes = true;
    auto* f = open();
    f->setSwipe([&c](YBReplyPerson* r) {
      *r = YBReplyPerson{"YB9", "11010519491231002X", QStringLiteral("钱医保"), "2", "", "76", QStringLiteral("新农合"),
                         QStringLiteral("某厂"), QStringLiteral("退休"), QStringLiteral("本市"), c.state};
      return true;
    });
    f->ckYBCZBR->click();
    ASSERT_EQ(f->insuredFlag(), "Y") << messages.texts().join('|').toStdString();
    EXPECT_EQ(f->ed_icztmc->text(), c.state);
    // Red must appear exactly in the cases whose last question differs from the ordinary one. An
    // empty state counts as nothing to warn about and stays uncoloured.
    EXPECT_EQ(f->ed_icztmc->styleSheet().contains("red"), c.last != QStringLiteral("请确认您所输入的信息是否正确?"));
    f->edMRN000->setText("M7003");
    f->edZYH000->setText("Z7003");
    f->edBRLXXM->setText(QStringLiteral("钱子"));
    f->edRZBQMC->setCurrentText(QStringLiteral("内科病区"));
    f->edRZKSMC->setCurrentText(QStringLiteral("内科"));
    f->edZYCH00->setCurrentText("N10");
    testing_support::PickInLookup(f->edZZYSXM, "wzz");
    f->edRYZD00->setText(QStringLiteral("肺炎"));
    messages.clear();
    // The No to the last question stops the confirm before anything is written. That keeps the
    // tables equal to the starting counts and lets the next case use M7003, Z7003 and bed N10
    // again.
    messages.yesNoAnswers = {true, false};  // the record number's confirmation; No to the last
    f->BtnConfirmClick();
    QStringList asked;
    for (const auto& shown : messages.shown)
      if (shown.what == "ask") asked << shown.text;
    // Exactly two questions shows that the card's warning replaces the ordinary confirmation. If
    // it were added to it, there would be three.
    ASSERT_EQ(asked.size(), 2) << messages.texts().join('|').toStdString();
    EXPECT_EQ(asked.last(), c.last);
    EXPECT_FALSE(closed());
    EXPECT_EQ(footprint(), before);
    delete form.data();
  }
}

// The swipe and the registration through the insurance client program: the
// reply fills the patient by the insurer's sex and birth-date rules, and the
// registration's reply is stored with the stay and the account.
TEST_P(AdmissionFormTest, AnInsuredFirstVisitThroughTheClientProgramFillsTheFormAndRegistersTheStay) {
  // The two rules use different codes for male: 1 for the city card and 2 for the rural one. So
  // the reply xbie00=2 must give a woman on a city card and a man on a rural card, and xbie00=1
  // the other way round.
  setParam("SF_YBBRXB", "1");
  setParam("ZY_NBBRXB", "2");
  // The year comes from the database server, as the age of 45 is turned into January 1 of the year
  // 45 years back. Rural numbers such as NH0077 carry no birth date to use instead.
  const int year = db().serverNow().date().year();
  struct Case {
    const char* what;
    QString reply;  // the swipe's values
    QString sex;
    QDate birth;
  } cases[] = {
      {"city card, the male code, birth date given", "xbie00=1 csrq00=19810315", QStringLiteral("男"), QDate(1981, 3, 15)},
      {"city card, another code, birth date from the identity number",
       "id0000=11010519491231002X xbie00=2 csrq00= brnl00=76", QStringLiteral("女"), QDate(1949, 12, 31)},
      {"rural card, the rural male code, birth year from the age",
       "cardno=NH0077 id0000=NH0077 xbie00=2 csrq00= brnl00=45", QStringLiteral("男"), QDate(year - 45, 1, 1)},
      {"rural card, the city male code is no male code there", "cardno=NH0078 id0000=NH0078 xbie00=1 csrq00=19700202",
       QStringLiteral("女"), QDate(1970, 2, 2)},
  };
  QStringList answers;
  // The script holds six answers: one swipe for each of the four cases, then the swipe and the
  // registration of the patient who is really admitted. A desk that sent one request too many
  // would shift the answers after it.
  for (const Case& c : cases) answers << "ok fzxmc0=市医保 " + c.reply;
  answers << "ok fzxmc0=市医保 xbie00=1 csrq00=19810315"
          << "ok grzhye=321.50 bckbcs=2";
  StartClientProgram(answers);
  messages.defaultYes = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* f = open();
    f->ckYBCZBR->click();
    EXPECT_EQ(f->insuredFlag(), "Y") << messages.texts().join('|').toStdString();
    EXPECT_EQ(f->edBRXB00->currentText(), c.sex);
    EXPECT_FALSE(f->edBRXB00->isEnabled());
    EXPECT_EQ(f->edBRCSRQ->date(), c.birth);
    // The scripted lines give no name, so this one comes from the simulator's own reply values and
    // shows that fields outside the script reach the form as well.
    EXPECT_EQ(f->edBRXM00->text(), QStringLiteral("王建华"));
    EXPECT_EQ(f->edBRFBMC->currentText(), QStringLiteral("医保"));
    delete form.data();
  }

  // The last swipe is admitted: the stay is registered with the centre.
  auto* f = open();
  f->ckYBCZBR->click();
  ASSERT_EQ(f->insuredFlag(), "Y");
  f->edMRN000->setText("M7101");
  f->edZYH000->setText("Z7101");
  f->edBRLXXM->setText(QStringLiteral("王妻"));
  f->edRZBQMC->setCurrentText(QStringLiteral("内科病区"));
  f->edRZKSMC->setCurrentText(QStringLiteral("内科"));
  f->edZYCH00->setCurrentText("N10");
  testing_support::PickInLookup(f->edZZYSXM, "wzz");
  f->edRYZD00->setText(QStringLiteral("肺炎"));
  messages.clear();
  // The third answer declines to take a deposit first. The desk sets an insured patient's deposit
  // to 0, so this question comes up, and a Yes would stop the registration.
  messages.yesNoAnswers = {true, true, false};  // the two confirmations; no deposit first
  f->BtnConfirmClick();
  EXPECT_TRUE(closed()) << messages.texts().join('|').toStdString();
  // The log starts with the four swipes of the loop and the one made just above. Skipping these
  // five leaves the registration, which must have been sent exactly once.
  EXPECT_EQ(ClientRequests().mid(int(std::size(cases)) + 1), QStringList{"[rydj]"});
  QSqlQuery s = db().select("select s.YBZYH0, s.YBZYCS, a.YBZHYE from ZY_BRXXB0 s join ZY_BRZHXX a"
                            " on a.BRID00 = s.BRID00 and a.JFLBID = 2 where s.ZYH000 = 'Z7101'");
  ASSERT_TRUE(s.next());
  EXPECT_TRUE(s.value(0).toString().startsWith("ZY")) << s.value(0).toString().toStdString();
  // The registration answered bckbcs=2 and grzhye=321.50. The first must be stored with the stay,
  // the second with the account as 32150 cents.
  EXPECT_EQ(s.value(1).toString().trimmed(), "2");
  EXPECT_EQ(Money::fromVariant(s.value(2)), Money::fromCents(32150));
}

// A patient found by his hospital card is insured: the card swiped at the
// confirm must be his.
TEST_P(AdmissionFormTest, AnotherInsuranceCardThanThePatientsIsRefusedAndNothingWritten) {
  setParam("ZY_RYDJSFBFYBFYB", "Y");
  db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, YBKH00, YBID00,"
            " BRLXXM, BRZJLX) values (90400, 'M90400', '王建华', '男', '19810315', 3, '01', 'YB3301000009',"
            " '330100000009', '王妻', '身份证')");
  db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('K90400', 90400, '1')");
  db().commit();
  StartClientProgram({"ok fzxmc0=市医保 xbie00=1 csrq00=19810315"});  // the simulator's card YB3301000001
  messages.defaultYes = true;
  auto* f = open();
  f->setCardReader([] { return QStringLiteral("K90400"); });
  f->TBtnReadICKClick();
  // The patient has to be loaded from his hospital card before the confirm, since the stored
  // insurance card number, ending in 9, is what the swiped one, ending in 1, is compared with.
  ASSERT_EQ(f->patientId(), 90400) << messages.texts().join('|').toStdString();
  f->edZYH000->setText("Z7102");
  f->edRZBQMC->setCurrentText(QStringLiteral("内科病区"));
  f->edRZKSMC->setCurrentText(QStringLiteral("内科"));
  f->edZYCH00->setCurrentText("N10");
  testing_support::PickInLookup(f->edZZYSXM, "wzz");
  // Counted after the patient and his card have been inserted, so those rows belong to the
  // baseline and only rows added by the confirm would show.
  const QList<qint64> before = footprint();
  messages.clear();
  messages.yesNoAnswers = {true, true, false};  // the two confirmations; no deposit first
  f->BtnConfirmClick();
  EXPECT_TRUE(messages.sawText(
      QStringLiteral("医保卡不对！请插入正确的医保卡后再进行本操作！(当前卡号:YB3301000009医保刷卡号:YB3301000001)")))
      << messages.texts().join('|').toStdString();
  EXPECT_FALSE(closed());
  EXPECT_EQ(footprint(), before);
  EXPECT_EQ(ClientRequests().size(), 1) << "only the swipe; nothing was registered";
}

// A returning patient's card: his base number and the next stay count.
TEST_P(AdmissionFormTest, AReturningPatientsCardGivesHisBaseNumberAndStayCount) {
  setParam("ZY_RYDJSFBFYBFYB", "Y");
  setParam("ZY_RYDJZYHSEGZ", "Y");
  // Seeded: 90005 discharged from stay 0000000105.
  db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('K90005', 90005, '1')");
  // One earlier stay under base B77 leads to stay count 2, and the inpatient number is the base
  // followed by the two-digit count: B77 and 02 give B7702.
  db().exec("update ZY_BRXXB0 set BRRYCS = 1, ZYHBAK = 'B77' where BRID00 = 90005");
  db().commit();
  auto* f = open();
  f->setCardReader([] { return QStringLiteral("K90005"); });
  f->TBtnReadICKClick();
  EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
  EXPECT_EQ(f->patientId(), 90005);
  EXPECT_EQ(f->stayCount(), 2);
  EXPECT_EQ(f->edZYH000->text(), "B7702");
}

TEST_P(AdmissionFormTest, AnInsuredPatientKnownHereIsLinkedNotRegisteredAgain) {
  setParam("SF_MZZYBRXXSFYZ", "Y");
  // The stored patient has the same insured number that the swipe returns, and this is how he is
  // recognised. His contact and address are missing from the swipe, so finding them on the form
  // proves that they were read from his record.
  db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, FBBH00, YBLB00, YBID00, BRLXXM, BRJTDZ, BRZJLX) "
            "values (90200, 'M90200', '钱医保', '女', 3, 'NH', '11010519491231002X', '钱子', '东街1号', '身份证')");
  db().commit();
  messages.defaultYes = true;
  auto* f = open();
  f->setSwipe([](YBReplyPerson* r) {
    *r = YBReplyPerson{"YB9", "11010519491231002X", QStringLiteral("钱医保"), "2", "19491231", "", QStringLiteral("新农合")};
    return true;
  });
  f->ckYBCZBR->click();
  EXPECT_TRUE(messages.sawText(QStringLiteral("该医保病人在本院已经存在账户基本信息。现关联该信息来办理入院登记!")));
  EXPECT_EQ(f->patientId(), 90200);
  EXPECT_EQ(f->edMRN000->text(), "M90200");
  EXPECT_EQ(f->edBRLXXM->text(), QStringLiteral("钱子"));
  EXPECT_EQ(f->edBRJTDZ->text(), QStringLiteral("东街1号"));
}

TEST_P(AdmissionFormTest, TheSocialSecurityCardGivesTheIdentityOfTheSamePersonOnly) {
  setParam("ZY_SFDQSBKSFZ", "Y");
  struct Case {
    const char* what;
    QString cardName;
    QString identity, source, phone;
  } cases[] = {
      {"the insured person's card", QStringLiteral("钱医保"), "11010519491231002X", "2", "13900000000"},
      {"another person's card", QStringLiteral("钱别人"), "", "1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The simulated social security card is one parameter with its fields separated by #. Just the
    // name changes between the cases. When it equals the insured person's name, the identity
    // number and phone are taken and the source becomes "2"; when it differs, both stay empty and
    // the source stays "1".
    setParam("SF_YDSBKBRMNDK", "R#I#2#YB9#01#11010519491231002X#" + c.cardName + "#2#19491231#某厂#北路3号#13900000000");
    messages.clear();
    messages.defaultYes = true;
    auto* f = open();
    f->setSwipe([](YBReplyPerson* r) {
      // The insurer's number is no identity number here.
      *r = YBReplyPerson{"YB9", "NH0001", QStringLiteral("钱医保"), "2", "19491231", "", QStringLiteral("新农合")};
      return true;
    });
    f->ckYBCZBR->click();
    EXPECT_EQ(f->edBRZJBH->text(), c.identity);
    EXPECT_EQ(f->identitySource(), c.source);
    EXPECT_EQ(f->edBRLXDH->text(), c.phone);
    // The name comes from the insurer's reply in both cases. Another person's social security card
    // must not change who is being admitted.
    EXPECT_EQ(f->edBRXM00->text(), QStringLiteral("钱医保"));
    delete form.data();
  }
}

TEST_P(AdmissionFormTest, AReturningPatientGoesToThePatientFinder) {
  struct Case {
    const char* what;
    bool registered, chosen;
    std::function<void(TfrmMZSF_BuyCardInfo*)> press;
    QString scheduled;
  } cases[] = {
      {"radio, a patient chosen", true, true, [](auto* f) { f->ckFZBR->click(); }, "N"},
      {"radio, finder cancelled", true, false, [](auto* f) { f->ckFZBR->click(); }, "N"},
      {"radio, no finder", false, false, [](auto* f) { f->ckFZBR->click(); }, ""},
      {"scheduled admission", true, true, [](auto* f) { f->btZRZY00Click(); }, "Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared inside the loop, so they start empty for each case. The registered form refers to
    // them, which is why it is unregistered before the pass ends.
    QStringList modes, flags;
    if (c.registered)
      RegisterForm("TfrmMZSF_SearchPerson", [&] {
        auto* d = new QDialog;
        // The timer fires once the dialog's own event loop runs. The flag is read at that moment,
        // so the case also checks that the desk sets the property before it shows the dialog.
        QTimer::singleShot(0, d, [d, &flags, &c] {
          flags << d->property("ZRZYFlag").toString();
          c.chosen ? d->accept() : d->reject();
        });
        return d;
      }, [&modes](QWidget*, const QString& m) { modes << m; });
    auto* f = open();
    c.press(f);
    // Choosing a patient closes the desk, as the finder takes over. After a cancelled or missing
    // finder the desk stays open.
    EXPECT_EQ(closed(), c.chosen);
    if (!c.chosen) EXPECT_TRUE(f->ckFYBCZ->isChecked() || !c.registered);
    EXPECT_EQ(modes, c.registered ? QStringList{QStringLiteral("入院登记")} : QStringList{});
    EXPECT_EQ(flags.join(""), c.scheduled);
    UnregisterForm("TfrmMZSF_SearchPerson");
    delete form.data();
  }
}

TEST_P(AdmissionFormTest, TheDeskStartsOnItsWardAndAGroupUnitTakesNoDeposit) {
  // Both defaults are set before the desk opens, because they are applied while it starts.
  setParam("ZYSF_RYDJMRBQ", "301");
  setParam("ZYSF_RYDJMRKS", "201");
  auto* f = open();
  EXPECT_EQ(f->edRZBQMC->currentText(), QStringLiteral("内科病区"));
  EXPECT_EQ(f->edRZKSMC->currentText(), QStringLiteral("内科"));
  EXPECT_EQ(f->edZYCH00->findText("N09"), 1);
  f->edYJJE00->setText("300");
  // Entering a group unit resets the typed 300 to 0 and locks the field. Removing the unit unlocks
  // the field again.
  f->edTYDWID->setText("7701");
  EXPECT_EQ(f->edYJJE00->text(), "0");
  EXPECT_FALSE(f->edYJJE00->isEnabled());
  f->edTYDWID->setText("");
  EXPECT_TRUE(f->edYJJE00->isEnabled());
}

// An identity card on the reader.
class CardOnReader : public insurance::IdCardLibrary {
 public:
  int InitComm(int) override { return 1; }
  void CloseComm() override {}
  void Authenticate() override {}
  int Read_Content(int) override { return 1; }
  // Values are looked up by the name of the field; a name that is not in the table gives an empty
  // string. The birthday matches digits 7 to 14 of the identity number, so either source leads to
  // 1990-02-15.
  QString text(const QString& what) override {
    static const QHash<QString, QString> card{{"name", QStringLiteral("孙证")},   {"sex", QStringLiteral("女")},
                                              {"nation", QStringLiteral("回族")}, {"address", QStringLiteral("西街2号")},
                                              {"birthday", "19900215"},          {"idcode", "110105199002150023"}};
    return card.value(what);
  }
  QByteArray photoBmp() override { return {}; }
};

TEST_P(AdmissionFormTest, TheIdentityCardFillsThePatientWhenItIsHis) {
  CardOnReader reader;
  // The library is kept as a plain pointer to this local object. It must be set back to null
  // before the case ends, or a later card reading would use an object that no longer exists.
  insurance::SetIdCardLibrary(&reader);
  Session().IDCardReaderOn = "Y";
  struct Case {
    const char* what;
    QString typed;
    std::deque<bool> answers;
    bool asked, taken;
  } cases[] = {
      {"no name typed", "", {}, false, true},
      {"the card's name typed", QStringLiteral("孙证"), {}, false, true},
      {"another name, the card is his", QStringLiteral("孙正"), {true}, true, true},
      {"another name, not his card", QStringLiteral("孙正"), {false}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    messages.yesNoAnswers = c.answers;
    auto* f = open();
    EXPECT_TRUE(f->btnEDZ->isVisibleTo(f));
    f->edBRXM00->setText(c.typed);
    f->btnEDZClick();
    // The cashier is asked only when a name has been typed and it differs from the card's. An
    // empty field or an equal name is filled without a question.
    EXPECT_EQ(messages.shown.size(), c.asked ? 1 : 0);
    EXPECT_EQ(f->edBRZJBH->text(), c.taken ? "110105199002150023" : "");
    EXPECT_EQ(f->edBRXM00->text(), c.taken ? QStringLiteral("孙证") : c.typed);
    // The source "3" marks an identity read from the card. After a No it stays "0" and the typed
    // name is kept, so nothing of the card is mixed in.
    EXPECT_EQ(f->identitySource(), c.taken ? "3" : "0");
    if (c.taken) {
      EXPECT_EQ(f->edBRCSRQ->date(), QDate(1990, 2, 15));
      EXPECT_EQ(f->edBRXB00->currentText(), QStringLiteral("女"));
      EXPECT_EQ(f->edBRJTDZ->text(), QStringLiteral("西街2号"));
    }
    // The card's data must be cleared after both outcomes. If they remained in the shared record,
    // the next patient could be given this one's identity.
    EXPECT_TRUE(insurance::IDCardInfo().idNo.isEmpty());
    delete form.data();
  }
  insurance::SetIdCardLibrary(nullptr);
}

TEST_P(AdmissionFormTest, TheRegistrationChecksStopBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    // Changes one thing on a desk that would otherwise be admitted. Rows that need a transfer fill
    // in the other transfer fields, so the one left out is the one the check must name.
    std::function<void(TfrmMZSF_BuyCardInfo*)> change;
    std::deque<bool> answers;  // after the two confirmations
    QString text;              // the refusal; empty: none, the cashier's own Yes stopped
    QString focus;
  };
  const Case cases[] = {
      {"a child of 13 years and 11 months without contact",
       [this](auto* f) {
         setParam("ZY_SFQZSRLXR", "Y");
         // Fourteen years back and one month forward gives a child of 13 years and 11 months, just
         // below the limit. Counting from today keeps the age the same whenever the case runs.
         f->edBRCSRQ->setDate(QDate::currentDate().addYears(-14).addMonths(1));
         f->edBRLXXM->clear();
       },
       {}, "该病人为14岁以下的儿童，必须输入联系人！", "edBRLXXM"},
      {"no fee category of the list",
       [](auto* f) {
         f->edBRFBMC->setCurrentIndex(-1);
         // The centre is written again after the category has been removed. With an empty centre
         // the desk would refuse for that reason and the category check would not be reached.
         f->edYBZXMC->setEditText(QStringLiteral("自费"));
       },
       {}, "请所输入的费别不是有效的费别,请重新输入!", "edBRFBMC"},
      {"no account type of the list", [](auto* f) { f->edJFLBMC->setCurrentIndex(-1); }, {},
       "请所输入的不是有效的账户类别,请重新输入!", "edJFLBMC"},
      {"insured fee category without an insurance card",
       [](auto* f) {
         f->edBRFBMC->setCurrentText(QStringLiteral("医保"));
         f->edYBICKH->clear();
       },
       {}, "病人费别输入非法,您所输入的是医保类别,但没有医保卡号相对应!", "edYBICKH"},
      {"amount 0.5, the deposit taken first", [](auto* f) { f->edYJJE00->setText("0.5"); }, {true}, "", "edYJJE00"},
      {"amount -1", [](auto* f) { f->edYJJE00->setText("-1"); }, {}, "您所输入的预交金额不合法,请重新输入!",
       "edYJJE00"},
      {"amount abc", [](auto* f) { f->edYJJE00->setText("abc"); }, {},
       "您所输入的现金的金额应该是数值型数据!", "edYJJE00"},
      {"amount with three decimals", [](auto* f) { f->edYJJE00->setText("12.345"); }, {}, "请输入正确的预交金金额!",
       "edYJJE00"},
      {"transfer without number",
       [](auto* f) {
         f->edBRZFFS->setCurrentText(QStringLiteral("转账"));
         f->edZPYH00->setText(QStringLiteral("工商银行"));
       },
       {}, "请输入转账号或支票号!", "edZPH000"},
      {"transfer without bank",
       [](auto* f) {
         f->edBRZFFS->setCurrentText(QStringLiteral("转账"));
         f->edZPH000->setText("ZZ01");
       },
       {}, "请输入开户银行或支票银行!", "edZPYH00"},
      {"transfer without unit",
       [](auto* f) {
         f->edBRZFFS->setCurrentText(QStringLiteral("转账"));
         f->edZPH000->setText("ZZ01");
         f->edZPYH00->setText(QStringLiteral("工商银行"));
         f->edZZDW00->setCurrentIndex(-1);
       },
       {}, "请输入转账单位!", "edZZDW00"},
      {"bank card without transaction number", [](auto* f) { f->edBRZFFS->setCurrentText(QStringLiteral("银行卡")); },
       {}, "请输入转账号或支票号或交易号!", "edZPH000"},
  };
  const QList<qint64> before = footprint();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* f = openFilled();
    c.change(f);
    messages.yesNoAnswers = {true, true};
    // The case's own answers follow the two confirmations. For the amount 0.5 this is a Yes to
    // taking the deposit first: less than one yuan counts as no deposit, and the desk stops
    // without a refusal box.
    messages.yesNoAnswers.insert(messages.yesNoAnswers.end(), c.answers.begin(), c.answers.end());
    f->BtnConfirmClick();
    EXPECT_EQ(refusalsShown(), c.text.isEmpty() ? QStringList{} : QStringList{c.text});
    if (!c.answers.empty())
      EXPECT_TRUE(messages.sawText(QStringLiteral("该病人尚未交预交金额,是否先交预交金后再办理入院登记?")));
    // The cursor must land on the field to be corrected. focusWidget() can be null, which is
    // compared as an empty name so that a missing focus fails the check without crashing.
    EXPECT_EQ(f->focusWidget() ? f->focusWidget()->objectName() : QString(), c.focus);
    EXPECT_FALSE(closed());
    EXPECT_EQ(footprint(), before);
    delete form.data();
    // The contact rule is switched off again after each case. Left on, it would stay in force for
    // the later rows, which test other checks.
    setParam("ZY_SFQZSRLXR", "N");
  }
}

// An amount that can never be booked is refused before the cashier is asked
// to confirm anything.
TEST_P(AdmissionFormTest, AMalformedDepositIsRefusedBeforeAnyConfirmation) {
  const struct {
    const char* typed;
    const char* refusal;
  } cases[] = {{"12.345", "请输入正确的预交金金额!"},
               {"abc", "您所输入的现金的金额应该是数值型数据!"},
               {"-1", "您所输入的预交金额不合法,请重新输入!"}};
  const QList<qint64> before = footprint();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    messages.clear();
    auto* f = openFilled();
    f->edYJJE00->setText(c.typed);
    // Yes is ready for any question that might come. If the desk asked before checking the amount,
    // the confirm would not be stopped by a missing answer.
    messages.yesNoAnswers = {true, true, true};
    f->BtnConfirmClick();
    EXPECT_EQ(refusalsShown(), QStringList{c.refusal});
    EXPECT_FALSE(messages.sawText(QStringLiteral("请确认您输入的信息是否正确?")));
    EXPECT_EQ(f->focusWidget() ? f->focusWidget()->objectName() : QString(), "edYJJE00");
    EXPECT_EQ(footprint(), before);
    delete form.data();
  }
}

TEST_P(AdmissionFormTest, TheCardSoldAndTheOtherAdmissionDataGoInWithTheAdmissionOrNotAtAll) {
  // This hospital does not settle the self-pay category itself: the other admission data are asked.
  db().exec("update IC_YBBRLB set SFJSDW = 'N' where FBBH00 = 1");
  db().commit();
  struct Case {
    const char* what;
    bool depositRefused;
  } cases[] = {{"the deposit refused after the registration", true}, {"admitted", false}};
  // The refused case has to run first. It must leave no trace of M7001, K7001 or bed N09, and the
  // second case then uses the same values for a real admission.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* f = openFilled();
    if (c.depositRefused) refuseDeposits(f);
    f->ckBuyCard->setChecked(true);
    f->edICKH00->setText("TYPED");  // only the card sold in the dialog counts
    // The two answers are used in the order in which the dialogs open: first the card sale, then
    // the other admission data. Each one fills its dialog and presses the dialog's own button, so
    // the dialog's checks run too.
    answerDialogs({[](QDialog* d) {
                     d->findChild<QLineEdit*>("edICKH00_1")->setText("K7001");
                     d->findChild<QLineEdit*>("edKL0000_1")->setText("1234");
                     static_cast<insurance::TfrmZYSF_CardBuy*>(d)->btnOK->click();
                   },
                   [](QDialog* d) {
                     auto* add = static_cast<TfrmZYSF_BRRYDJ_ADD000*>(d);
                     add->edYZYCS0->setText("2");
                     add->edYBZFJE->setText(" ");
                     add->BtnConfirm->click();
                   }});
    f->BtnConfirmClick();
    EXPECT_EQ(answerer.titles, (QStringList{QStringLiteral("病人购卡操作"), QStringLiteral("入院其它登记 ")}));
    const qint64 patients = count("select count(*) from BM_BRXXB0 where MRN000 = 'M7001'");
    const qint64 cards = count("select count(*) from IC_YHXX00 where ICKH00 = 'K7001'");
    if (c.depositRefused) {
      EXPECT_TRUE(messages.sawText(QStringLiteral("票据已用完!"))) << messages.texts().join('|').toStdString();
      // The deposit is refused after patient and card have been registered. Both counts at zero
      // show that all of it is one transaction, undone as a whole.
      EXPECT_EQ(patients, 0);
      EXPECT_EQ(cards, 0);
      EXPECT_FALSE(closed());
      delete form.data();
      continue;
    }
    EXPECT_TRUE(closed()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(patients, 1);
    QSqlQuery k = db().select("select k.ZT0000, k.BRID00 from IC_YHXX00 k join BM_BRXXB0 p on p.BRID00 = k.BRID00 "
                              "where k.ICKH00 = 'K7001' and p.MRN000 = 'M7001'");
    ASSERT_TRUE(k.next());
    EXPECT_EQ(count("select count(*) from IC_YHXX00 where ICKH00 = 'TYPED'"), 0);
    QSqlQuery a = db().select("select z.YZCS00, z.YZYBJE from ZY_BRZHXX z where z.BRID00 = :b and z.JFLBID = 2",
                              {{":b", k.value(1)}});
    ASSERT_TRUE(a.next());
    // The typed 2 is read through Money, where it equals 200 cents. The amount entered as a single
    // space has to be stored as zero.
    EXPECT_EQ(Money::fromVariant(a.value(0)), Money::fromCents(200));
    EXPECT_EQ(Money::fromVariant(a.value(1)), Money());
  }
}

TEST_P(AdmissionFormTest, ACancelledCardSaleStopsTheRegistration) {
  auto* f = openFilled();
  f->ckBuyCard->setChecked(true);
  f->edKL0000->setText("9999");
  answerDialogs({[](QDialog* d) { static_cast<insurance::TfrmZYSF_CardBuy*>(d)->BitBtn3->click(); }});
  const QList<qint64> before = footprint();
  f->BtnConfirmClick();
  EXPECT_EQ(answerer.titles, QStringList{QStringLiteral("病人购卡操作")});
  EXPECT_FALSE(closed());
  // Cancelling clears what had been typed for a card: the number goes back to "0" and the password
  // field is emptied, so the desk keeps no details of a card that was not sold.
  EXPECT_EQ(f->edICKH00->text(), "0");
  EXPECT_EQ(f->edKL0000->text(), "");
  EXPECT_EQ(footprint(), before);
}

TEST_P(AdmissionFormTest, AnInsuredCardWithStaysThisYearIsNoticedAndTheRegistrationGoesOn) {
  setParam("ZY_YBBRZCRYDJTS", "Y");
  const QString year = QDate::currentDate().toString("yyyy");
  db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, FBBH00, YBKH00) values (90300, 'M90300', '孙医保', 3, 'YB300')");
  // Two stays lie in the current year and one on the last day of the year before. The notice must
  // therefore say 2 and name January 5; counting the third would give 3.
  const std::pair<int, QString> stays[] = {
      {9301, year + "0101"}, {9302, year + "0105"}, {9303, QString::number(year.toInt() - 1) + "1231"}};
  for (const auto& [id, day] : stays)
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, FBBH00, RYRQ00, BRZT00) values (:z, 90300, :h, 3, :d, '4')",
              {{":z", id}, {":h", QString("H%1").arg(id)}, {":d", day}});
  db().commit();
  auto* f = openFilled();
  f->edBRFBMC->setCurrentText(QStringLiteral("医保"));
  f->edYBICKH->setText("YB300");
  f->edYJJE00->setText("0");
  f->edRZBQMC->setCurrentIndex(0);  // registered without an admission
  // The answers follow the order of the questions. The first No declines to choose a ward, so the
  // patient is registered without a stay; the last No goes on without a deposit.
  messages.yesNoAnswers = {false, true, true, false};  // no ward: register only; confirm twice; no deposit first
  f->BtnConfirmClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral(" 请注意! 医保卡号为:YB300的病人本年度在本院已有2次住院记录,其最后一次入院日期为:") +
                               year + "0105"))
      << messages.texts().join('|').toStdString();
  EXPECT_TRUE(closed()) << messages.texts().join('|').toStdString();
  // The card number YB300 already belongs to patient 90300. The notice does not block it: the new
  // patient is stored with the same card number.
  EXPECT_EQ(count("select count(*) from BM_BRXXB0 where MRN000 = 'M7001' and YBKH00 = 'YB300'"), 1);
  EXPECT_EQ(count("select count(*) from ZY_BRXXB0 s join BM_BRXXB0 p on p.BRID00 = s.BRID00 where p.MRN000 = 'M7001'"),
            0)
      << "without a ward no stay";
}

TEST_P(AdmissionFormTest, TheDepositQuestionComesOnlyWhereAPersonalDepositCanBeTaken) {
  struct Case {
    const char* what;
    QString unit;
    bool asked;
  } cases[] = {{"an ordinary patient without deposit", "", true}, {"a group-admission unit", "7701", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* f = openFilled();
    f->edTYDWID->setText(c.unit);
    // Neither patient has a deposit, so the unit alone decides whether the question comes. Asked
    // and answered Yes, the desk stays open; for the group unit no question comes and the
    // registration is completed.
    f->edYJJE00->setText("0");
    f->edBRBLH0->clear();
    f->BtnConfirmClick();  // every question answered Yes: a deposit first stops the registration
    EXPECT_EQ(messages.sawText(QStringLiteral("该病人尚未交预交金额,是否先交预交金后再办理入院登记?")), c.asked);
    EXPECT_EQ(closed(), !c.asked) << messages.texts().join('|').toStdString();
    EXPECT_EQ(count("select count(*) from BM_BRXXB0 where MRN000 = 'M7001' and BRBLH0 = '0'"), c.asked ? 0 : 1)
        << "registered with the empty case number as \"0\"";
    delete form.data();
  }
}

TEST_P(AdmissionFormTest, TheConfirmTracesItsStepsInOrderAndTheFailureOfTheRegistration) {
  Session().TraceLogOn = "Y";
  struct Case {
    const char* what;
    bool depositRefused;
  } cases[] = {{"the deposit refused", true}, {"admitted", false}};
  const QString ex = QStringLiteral("执行内部函数ExecBRSYDEAndRYDJ");
  const QString reg = ex + QStringLiteral("调用过程SP_ZY_BRXX00_REG000");
  const QString proc = QStringLiteral("执行内部函数EXECRYDJPROC");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log file is named after the day and is shared by the cases. Removing the folder leaves
    // the file with the steps of a single confirm.
    QDir(TraceLogDir()).removeRecursively();
    auto* f = openFilled();
    if (c.depositRefused) refuseDeposits(f);
    f->BtnConfirmClick();
    QFile file(QDir(TraceLogDir()).filePath(QStringLiteral("入院登记") + QDate::currentDate().toString("yyyyMMdd") +
                                            ".txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList kinds;
    // Keeps the lines with a step marker and cuts out the text between the marker, which is five
    // characters long, and the patient's name. A " !" is added when the line carries the deposit's
    // refusal, so the expected list also says at which steps the failure was recorded.
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
      if (const int at = line.indexOf(QStringLiteral("操作类型：")); at >= 0)
        kinds << line.mid(at + 5).section(QStringLiteral(" 姓名="), 0, 0) +
                     (line.contains(QStringLiteral("票据已用完!")) ? QStringLiteral(" !") : QString());
    QStringList expected{QStringLiteral("确定-->开始"),
                         QStringLiteral("确定-->家庭地址赋值"),
                         QStringLiteral("确定-->镇地址赋值"),
                         QStringLiteral("判断某个项目是否为空值-->开始"),
                         QStringLiteral("判断住院登记指定科室是否允许身份证为空-->开始"),
                         QStringLiteral("判断住院登记指定科室是否允许身份证为空-->结束"),
                         ex + QStringLiteral("-->开始"),
                         ex + QStringLiteral("数据是否为空校验-->结束"),
                         ex + QStringLiteral("判断该病人的病案号是否有重复-->开始"),
                         reg + QStringLiteral("-->开始"),
                         reg + QStringLiteral("-->结束"),
                         proc + QStringLiteral("入院登记-->开始"),
                         proc + QStringLiteral("更新病人的 单位名称，联系人，家庭地址 电话信息-->开始"),
                         proc + QStringLiteral("更新病人的 单位名称，联系人，家庭地址 电话信息-->结束"),
                         proc + QStringLiteral("调用过程SP_ZY_BRRYDJ-->开始")};
    // The deposit is booked with the stay: its refusal ends the admission procedure's step.
    if (c.depositRefused)
      expected << proc + QStringLiteral("调用过程SP_ZY_BRRYDJ-->结束 !") << proc + QStringLiteral("入院登记-->结束 !");
    else
      expected << proc + QStringLiteral("调用过程SP_ZY_BRRYDJ-->结束")
               << QStringLiteral("执行内部函数p_insert_bq_brzdxx_byrydj-->开始")
               << QStringLiteral("执行内部函数p_insert_bq_brzdxx_byrydj-->结束") << proc + QStringLiteral("入院登记-->结束")
               << QStringLiteral("确定-->结束");
    // The lists are compared in full, order included. After a refusal both open steps of the
    // admission must end with the error, and neither the diagnosis steps nor the end of the
    // confirm may follow.
    EXPECT_EQ(kinds, expected);
    delete form.data();
  }
}

// The other attribute: a new patient is registered with the one chosen from
// the list; a patient read by his card shows his stored one, even one the
// list no longer holds (the admission of a known patient leaves it as stored).
TEST_P(AdmissionFormTest, TheOtherAttributeShowsTheStoredNameAndTheRegistrationKeepsTheChosenOne) {
  struct Case {
    const char* what;
    const char* stored;  // the patient's on his card; nullptr: a new patient
    const char* chosen;  // picked from the list; nullptr: left as shown
    QString shown;
    QString saved;  // a new patient's registered attribute
  };
  const Case cases[] = {
      {"new patient, chosen from the list", nullptr, "军人", QStringLiteral("军人"), QStringLiteral("军人")},
      {"new patient, the list's first", nullptr, nullptr, QStringLiteral("普通"), QStringLiteral("普通")},
      {"card, stored name in the list", "离休干部", nullptr, QStringLiteral("离休干部")},
      {"card, stored name the list no longer holds", "旧类别", nullptr, QStringLiteral("旧类别")},
      {"card, nothing stored", "", nullptr, QString()},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    const QString mrn = QString("M72%1").arg(n);
    // The test is for null, not for an empty text. The last case stores an empty attribute and
    // still counts as a patient with a card.
    if (c.stored) {
      db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, BRCSRQ, FBBH00, TSSXMC) "
                "values (:b, :m, '卡病人', '女', '19800101', 1, :t)",
                {{":b", 97200 + n}, {":m", mrn}, {":t", QString::fromUtf8(c.stored)}});
      db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values (:k, :b, '1')",
                {{":k", QString("K72%1").arg(n)}, {":b", 97200 + n}});
      db().commit();
    }
    auto* f = openFilled();
    if (c.stored) {
      // The card is read on a desk that already holds another patient's data, so the stored
      // attribute has to replace what was showing, including with an empty value.
      f->setCardReader([n] { return QString("K72%1").arg(n); });
      f->TBtnReadICKClick();
      ASSERT_EQ(f->patientId(), 97200 + n) << messages.texts().join('|').toStdString();
      EXPECT_EQ(f->edTSSXLB->currentText(), c.shown);
      delete form.data();
      continue;
    }
    f->edMRN000->setText(mrn);
    f->edZYH000->setText(QString("Z72%1").arg(n));
    // The bed is left empty because two patients are admitted in this case and fill() gives both
    // N09. An admission without a bed is accepted.
    f->edZYCH00->setCurrentText(QString());
    if (c.chosen) f->edTSSXLB->setCurrentIndex(f->edTSSXLB->findText(QString::fromUtf8(c.chosen)));
    EXPECT_EQ(f->edTSSXLB->currentText(), c.shown);
    f->BtnConfirmClick();
    ASSERT_TRUE(closed()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(db().scalar("select TSSXMC from BM_BRXXB0 where MRN000 = :m", {{":m", mrn}}).toString(), c.saved);
  }
}

// The occupation is stored from the edit that shows: the dictionary's pick
// with ZY_BRRYDJZYDJ "Y", the typed text otherwise, whatever the other holds.
TEST_P(AdmissionFormTest, TheRegistrationStoresTheOccupationOfTheEditThatShows) {
  struct Case {
    const char* what;
    const char* dictionary;
    QString typed;   // into the free text
    QString picked;  // from the dictionary lookup
    QString saved;
  };
  const Case cases[] = {
      {"dictionary", "Y", QString(), QStringLiteral("教师"), QStringLiteral("教师")},
      {"dictionary, the hidden free text holds another", "Y", QStringLiteral("自由职业"), QStringLiteral("工人"),
       QStringLiteral("工人")},
      {"free text", "N", QStringLiteral("自由职业"), QString(), QStringLiteral("自由职业")},
      {"free text, the hidden lookup holds another", "N", QStringLiteral("厨师"), QStringLiteral("教师"),
       QStringLiteral("厨师")},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++n;
    // Set before the desk opens, as it decides which of the two occupation edits is shown.
    setParam("ZY_BRRYDJZYDJ", c.dictionary);
    auto* f = openFilled();
    const QString mrn = QString("M73%1").arg(n);
    f->edMRN000->setText(mrn);
    f->edZYH000->setText(QString("Z73%1").arg(n));
    f->edZYCH00->setCurrentText(QString());
    f->edBRZY00->setText(c.typed);
    // isHidden() tells whether the edit itself was hidden, whatever the state of its parents. The
    // hidden lookup cannot be worked by keyboard, so its text is set directly; the visible one is
    // filled by a real choice from the list.
    if (f->edBRZY01->isHidden()) {
      f->edBRZY01->setText(c.picked);  // as a card fills it
    } else {
      f->edBRZY01->setFocus();
      testing::ChooseInLookup(db(), f->edBRZY01, c.picked);
    }
    f->BtnConfirmClick();
    ASSERT_TRUE(closed()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(db().scalar("select BRZY00 from BM_BRXXB0 where MRN000 = :m", {{":m", mrn}}).toString(), c.saved);
  }
}

// What the desk stores is what charge entry, the wristband and the deposit
// books read afterwards: the insurance category by its code, the birth date
// an identity number carries, a name that fits its column, the admitting
// doctor's name, the confirm's time for an untouched admission time, and no
// transfer unit on a cash deposit.
TEST_P(AdmissionFormTest, TheAdmissionStoresWhatTheOtherDesksRead) {
  auto* f = openFilled();
  ASSERT_GT(f->edZZDW00->count(), 0) << "the demo's transfer units";
  const QString unit = f->edZZDW00->itemText(f->edZZDW00->count() - 1);
  // 300 characters are far more than the name column takes. The admission must still succeed, with
  // the first 40 stored.
  f->edBRXM00->setText(QString(300, QChar(u'张')));
  f->edBRZJBH->setText("110105196207070015");
  // The birth date is taken over when the cashier leaves the identity field. Sending the event
  // directly has this effect without depending on the window being active. Digits 7 to 14 are
  // 19620707, which replaces the date set by fill().
  QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(f->edBRZJBH, &leave);
  EXPECT_EQ(f->edBRCSRQ->date(), QDate(1962, 7, 7));
  // As if the desk had been opened long ago and its time never touched.
  {
    // The signals are blocked so that the desk does not take the old values for something the
    // cashier entered. It must then treat the time as untouched and store the time of the confirm.
    const QSignalBlocker quiet(f->edRYRQ00), quietToo(f->edRYSJ00);
    f->edRYRQ00->setDate(QDate(2020, 1, 1));
    f->edRYSJ00->setTime(QTime(0, 0, 1));
  }
  f->BtnConfirmClick();
  ASSERT_TRUE(closed()) << messages.texts().join('|').toStdString();
  QSqlQuery s = db().select(
      "select p.YBLB00, s.YBLB00, p.BRCSRQ, p.BRXM00, s.SZYSXM, s.RYRQ00, a.ZPDWMC from BM_BRXXB0 p "
      "join ZY_BRXXB0 s on s.BRID00 = p.BRID00 join ZY_BRJFB0 a on a.BRID00 = p.BRID00 where p.MRN000 = 'M7001'");
  ASSERT_TRUE(s.next());
  // 自费's category in IC_YBBRLB is '0'.
  EXPECT_EQ(s.value(0).toString().trimmed(), "0");
  EXPECT_EQ(s.value(1).toString().trimmed(), "0");
  EXPECT_EQ(s.value(2).toString(), "19620707");
  EXPECT_EQ(s.value(3).toString(), QString(40, QChar(u'张')));
  EXPECT_EQ(s.value(4).toString(), QStringLiteral("周收治"));
  EXPECT_NE(s.value(5).toString(), "20200101");
  // The deposit was paid in cash, so no transfer unit may be stored, although the desk has a list
  // of units on offer.
  EXPECT_EQ(s.value(6).toString().trimmed(), QString());
  // The transfer unit stays with a transfer.
  messages.clear();
  auto* g = openFilled();
  g->edMRN000->setText("M7002");
  g->edZYH000->setText("Z7002");
  g->edZYCH00->setCurrentText(QString());  // the first one took the bed
  g->edBRXM00->setText(QStringLiteral("钱转"));
  g->edBRZFFS->setCurrentText(QStringLiteral("转账"));
  g->edZPH000->setText("ZZ01");
  g->edZPYH00->setText(QStringLiteral("工商银行"));
  g->edZZDW00->setCurrentText(unit);
  // Here the signals are left on, so the date counts as entered by hand and must be kept.
  // Yesterday is used because a date after today is refused.
  g->edRYRQ00->setDate(QDate::currentDate().addDays(-1));
  g->BtnConfirmClick();
  ASSERT_TRUE(closed()) << messages.texts().join('|').toStdString();
  QSqlQuery t = db().select("select s.RYRQ00, a.ZPDWMC from ZY_BRXXB0 s join ZY_BRJFB0 a on a.BRID00 = s.BRID00 "
                            "where s.MRN000 = 'M7002'");
  ASSERT_TRUE(t.next());
  EXPECT_EQ(t.value(0).toString(), QDate::currentDate().addDays(-1).toString("yyyyMMdd")) << "a typed date stays";
  EXPECT_EQ(t.value(1).toString().trimmed(), unit);
}

// The desk answers the keyboard a cashier uses: it opens on the name, Enter
// presses the focused button, Esc closes (asking when something was typed)
// and its own Alt letters win over the main window's menu bar.
TEST_P(AdmissionFormTest, TheKeyboardWorksTheDeskAsTheCashierExpects) {
  auto* f = open();
  EXPECT_EQ(f->focusWidget(), f->edBRXM00) << "the desk opens on the name";
  EXPECT_TRUE(f->BtnConfirm->toolTip().contains(QStringLiteral("病案号"))) << "the grey 确定 says what it waits for";
  // The menu claims Alt+V as well, which creates the conflict the desk has to win. The window
  // takes ownership of the desk set as its central widget; a desk still open at the end goes with
  // it and form turns null before TearDown.
  QMainWindow main;
  main.menuBar()->addMenu(QStringLiteral("预交金管理(&V)"));
  main.setCentralWidget(f);
  main.show();
  main.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));

  // Alt+V is 复诊病人(&V): the finder opens (and is cancelled), no menu drops down.
  QStringList modes;
  RegisterForm("TfrmMZSF_SearchPerson", [] {
    auto* d = new QDialog;
    QTimer::singleShot(0, d, &QDialog::reject);
    return d;
  }, [&modes](QWidget*, const QString& m) { modes << m; });
  f->edBRXM00->setFocus();
  QTest::keyClick(f->edBRXM00, Qt::Key_V, Qt::AltModifier);
  UnregisterForm("TfrmMZSF_SearchPerson");
  // Three signs together show who received the key: the finder opened once, no menu is open, and
  // no letter v was typed into the name.
  EXPECT_EQ(modes, QStringList{QStringLiteral("入院登记")}) << "复诊病人 opened the patient finder";
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_FALSE(f->edBRXM00->text().contains('v'));

  struct Case {
    const char* what;
    bool typed;
    std::deque<bool> answers;
    int key;
    bool onExitButton;
    bool closes;
  };
  const Case cases[] = {
      {"Esc on an untouched desk", false, {}, Qt::Key_Escape, false, true},
      {"Esc after typing, kept", true, {false}, Qt::Key_Escape, false, false},
      {"Esc after typing, given up", true, {true}, Qt::Key_Escape, false, true},
      {"Enter on 退出", false, {}, Qt::Key_Return, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new desk is opened only if the previous case closed it. After the case that answers No,
    // the next one continues on the same desk with the text already typed, and its Yes then closes
    // it.
    auto* d = form.isNull() ? open() : form.data();
    main.setCentralWidget(d);
    d->show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    messages.clear();
    messages.yesNoAnswers = c.answers;
    d->edBRXM00->setFocus();
    if (c.typed) QTest::keyClicks(d->edBRXM00, "abc");
    QWidget* target = c.onExitButton ? static_cast<QWidget*>(d->BtnExit) : d->edBRXM00;
    target->setFocus();
    QTest::keyClick(target, Qt::Key(c.key));
    EXPECT_EQ(closed(), c.closes);
    // As many boxes as prepared answers: an untouched desk must close without asking, and one with
    // typed text must ask exactly once.
    EXPECT_EQ(messages.shown.size(), c.answers.size());
  }
}

// Reached through the main window on a 1280×800 screen, the whole desk down
// to 确定 can be brought into view: opened alone, and opened over a
// maximized window (which opens it maximized too).
TEST_P(AdmissionFormTest, TheDeskFitsA1280By800MainWindow) {
  for (const bool overMaximized : {false, true}) {
    SCOPED_TRACE(overMaximized ? "over a maximized window" : "alone");
    RegisterForm("TfrmMZSF_BuyCardInfo", [this] {
      auto* f = new TfrmMZSF_BuyCardInfo;
      f->setDatabase(&db());
      return f;
    });
    TfrmMain w;
    w.setGeometry(0, 0, 1280, 800);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // A maximized window already in the area makes the next one open maximized too, which is the
    // second situation to be checked.
    if (overMaximized) w.mdiArea()->addSubWindow(new QWidget)->showMaximized();
    w.ChildShow("frmMZSF_BuyCardInfo");
    UnregisterForm("TfrmMZSF_BuyCardInfo");
    QMdiSubWindow* sub = w.activeChild();
    ASSERT_TRUE(sub);
    auto* desk = qobject_cast<TfrmMZSF_BuyCardInfo*>(sub->widget());
    ASSERT_TRUE(desk);
    form = desk;
    // The layout of the new sub-window is settled while events are processed. Sizes read before
    // that could be those from before the desk was fitted to the area.
    QCoreApplication::processEvents();
    EXPECT_EQ(sub->isMaximized(), overMaximized);
    // A maximized frame hides its border past the area's edge: the desk itself fits.
    if (overMaximized)
      EXPECT_LE(desk->height(), w.mdiArea()->viewport()->height());
    else
      EXPECT_TRUE(w.mdiArea()->viewport()->rect().contains(sub->geometry()));
    auto* scroll = desk->findChild<QScrollArea*>("hisBodyScroll");
    ASSERT_TRUE(scroll);
    scroll->ensureWidgetVisible(desk->BtnConfirm);
    QCoreApplication::processEvents();
    // The button's rectangle is converted to the coordinates of the visible part of the scroll
    // area. It must lie fully inside, so a button cut off at the edge fails the check.
    const QRect seen(desk->BtnConfirm->mapTo(scroll->viewport(), QPoint(0, 0)), desk->BtnConfirm->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(seen));
    // Scrolling down to the button must not move the cursor; the desk still starts on the name.
    EXPECT_EQ(desk->focusWidget(), desk->edBRXM00);
    form = nullptr;
  }
}

// The cases are parameterized tests and need an instantiation that supplies their parameter
// values; without this line their bodies would not be run.
HIS_INSTANTIATE_DB_TEST(AdmissionFormTest);

}  // namespace
}  // namespace his::patients
