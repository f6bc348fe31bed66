// The ward's beds on the demo hospital: the bed procedures and what they
// refuse, two desks taking one free bed, the placement dialog's checks and
// results, and the bed-change window: a prefixed bed shown short and sent
// whole, release on reserved rows only, a reserved bed moved with the row's
// doctors, a cancelled placement, a bed neither free nor taken, a closed
// ward left out.
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "lookup_typing.h"
#include "patients/bed_change_form.h"
#include "patients/bed_change_service.h"
#include "patients/ward_admission_form.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"
#include "testing/workstations.h"

namespace his::patients {
namespace {

using testing_support::PickInLookup;
using testing_support::Settle;

// Gives each test the demo hospital and helpers on two levels: Beds(), Bed() and StayBed() read
// what the database holds, while OpenWindow(), ChooseWard() and SelectPatient() work the
// bed-change window as a user would. Comparing the two shows whether a click really reached the
// tables.
class BedChangeTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    testing::ensureApplication();
    Session().OperatorId = 1001;
    // Copied before the lookup setting changes, so that TearDown can put the parameters back.
    saved = Params();
    Params().LookupCodeKind = 2;
  }
  void TearDown() override {
    // The window was given the fixture's database, so it goes before the base class tears that
    // down. A test that opened no window leaves a null pointer here, and deleting null does
    // nothing.
    delete window;
    Params() = saved;
    DbTest::TearDown();
  }
  // Every bed's state and stay, and every stay's bed and doctors, as one text.
  QString Beds() {
    // Taken before and after an action, two equal texts mean that no bed and no stay changed. NVL
    // turns nulls into 0 and both queries are ordered, so equal data gives equal text.
    QStringList out;
    QSqlQuery b = db().select("select CH0000, NVL(CWZT00, '0'), NVL(ZYID00, 0) from BM_CWK000 order by CH0000");
    while (b.next()) out << b.value(0).toString() + ":" + b.value(1).toString() + ":" + b.value(2).toString();
    b.finish();
    QSqlQuery s = db().select("select ZYID00, RYCWH0, NVL(ZZYS00, 0), NVL(ZRYS00, 0), NVL(SXYS00, 0) from ZY_BRXXB0"
                              " order by ZYID00");
    while (s.next())
      out << QString("%1@%2/%3/%4/%5")
                 .arg(s.value(0).toString(), s.value(1).toString(), s.value(2).toString(), s.value(3).toString(),
                      s.value(4).toString());
    return out.join(" ");
  }
  // Gives "state:stay". In these tests 0 is a free bed, 1 a patient's own bed and 2 a reserved
  // one, so "2:501" reads as reserved by stay 501.
  QString Bed(const char* bed) {
    return db().scalar("select NVL(CWZT00, '0') || ':' || NVL(ZYID00, 0) from BM_CWK000 where CH0000 = :c", {{":c", bed}})
        .toString();
  }
  QString StayBed(qint64 stay) {
    return db().scalar("select RYCWH0 from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay}}).toString();
  }
  // Commits at once, so the setting does not stay behind in an open transaction. The name must
  // already have a row, because an update adds none.
  void Setting(const char* name, const char* value) {
    db().exec("update XT_XTCS00 set VALUE0 = :v where NAME00 = :n", {{":n", name}, {":v", value}});
    db().commit();
  }
  TfrmBQ_Hcbccl* OpenWindow() {
    window = new TfrmBQ_Hcbccl;
    window->setDatabase(&db());
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    Settle();
    return window;
  }
  void ChooseWard(const QString& name) {
    // The ASSERT leaves only this helper, not the test that called it; it keeps index -1 from
    // clearing the ward choice.
    const int i = window->edRZBQMC->findText(name);
    ASSERT_GE(i, 0) << name.toStdString();
    window->edRZBQMC->setCurrentIndex(i);
    Settle();
  }
  // Selects the patients' row of that bed as the cashier clicks it.
  void SelectPatient(const QString& bed) {
    // A dialog answered before may have left another window in front.
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    // The row number is looked up in the patient list and then used in the grid's model, so both
    // must hold the rows in the same order. A patient with a reserved bed has a second row, which
    // is why the bed and not the patient is the key.
    for (int r = 0; r < window->Patients().size(); ++r)
      if (window->Patients().value(r, "RYCWH0").toString().trimmed() == bed) {
        window->DBGridEhZybr->setFocus();
        window->DBGridEhZybr->setCurrentIndex(window->DBGridEhZybr->model()->index(r, 0));
        Settle();
        return;
      }
    // Reached only when no row matched, since a match returns from inside the loop.
    ADD_FAILURE() << "no patient row of " << bed.toStdString();
  }

  SystemParamValues saved;
  // Turns null by itself if the window is destroyed earlier, which keeps the delete in TearDown
  // valid.
  QPointer<TfrmBQ_Hcbccl> window;
};

// The steps build on each other: the refusals further down rely on the beds as the successful
// calls leave them, with 501 in NK03 and holding NK04, 502 in NK02, and NK05 to NK07 free.
TEST_P(BedChangeTest, TheBedProceduresMoveReserveAndReleaseAndRefuseWithoutWriting) {
  // 陈明 (501) lies in NK01 and reserves NK08; 刘芳 (502) lies in NK02.
  ASSERT_EQ(Bed("NK08"), "2:501");
  // The doctors go in the order attending, director, resident: 3011, 3012 and 3001 come back as
  // 孙主治, 钱主任 and 李明 in the names checked below.
  ChangeBed(db(), "NK01", "NK03", {3011, 3012, 3001}, 1001);
  EXPECT_FALSE(db().inTransaction()) << "the procedure committed";
  EXPECT_EQ(StayBed(501), "NK03");
  EXPECT_EQ(Bed("NK01"), "0:0");
  EXPECT_EQ(Bed("NK03"), "1:501");
  EXPECT_EQ(db().scalar("select ZZYSXM || '/' || ZRYSXM || '/' || SXYSXM from ZY_BRXXB0 where ZYID00 = 501").toString(),
            QStringLiteral("孙主治/钱主任/李明"));
  // From the reserved bed the reservation moves; the stay keeps its bed.
  ChangeBed(db(), "NK08", "NK04", {}, 1001);
  EXPECT_EQ(Bed("NK08"), "0:0");
  EXPECT_EQ(Bed("NK04"), "2:501");
  EXPECT_EQ(StayBed(501), "NK03");
  ReserveBed(db(), "NK02", "NK05", 1001);
  EXPECT_EQ(Bed("NK05"), "2:502");
  ReleaseBed(db(), "NK05", 1001);
  EXPECT_EQ(Bed("NK05"), "0:0");

  // Each call breaks one rule and names the text the error must contain. The calls are lambdas so
  // that they run inside the try block, one at a time, between two snapshots of the beds.
  struct Refusal {
    const char* what;
    std::function<void()> call;
    const char* text;
  } refusals[] = {
      {"a bed taken", [&] { ChangeBed(db(), "NK03", "NK02", {}, 1001); }, "床位NK02不是空床!"},
      {"a bed reserved", [&] { ChangeBed(db(), "NK02", "NK04", {}, 1001); }, "床位NK04不是空床!"},
      {"no such bed", [&] { ChangeBed(db(), "NK03", "NK99", {}, 1001); }, "床位NK99不存在!"},
      {"a bed of another ward", [&] { ChangeBed(db(), "NK03", "WK05", {}, 1001); }, "床位WK05不是病人所在病区的床位!"},
      {"no patient in the bed", [&] { ChangeBed(db(), "NK06", "NK07", {}, 1001); }, "床位NK06没有在院病人!"},
      {"the same bed", [&] { ChangeBed(db(), "NK03", "NK03", {}, 1001); }, "新床号和现床号一样，换床无效！"},
      {"an unknown doctor", [&] { ChangeBed(db(), "NK03", "NK07", {0, 0, 424242}, 1001); }, "医生424242不存在!"},
      {"reserving a bed taken", [&] { ReserveBed(db(), "NK02", "NK03", 1001); }, "床位NK03不是空床!"},
      {"releasing a free bed", [&] { ReleaseBed(db(), "NK06", 1001); }, "床位NK06不是包床,不能退床!"},
      {"releasing a patient's own bed", [&] { ReleaseBed(db(), "NK02", 1001); }, "床位NK02不是包床,不能退床!"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    const QString before = Beds();
    try {
      r.call();
      // A call that returns has not refused, so reaching this line fails the case.
      ADD_FAILURE() << "done";
    } catch (const DbError& e) {
      EXPECT_TRUE(e.text().contains(QString::fromUtf8(r.text))) << e.text().toStdString();
    }
    // A refusal must also close its transaction; one left open would keep its locks and carry over
    // into the next case.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(Beds(), before);
  }

  const PatientSummary s = GetPatientSummary(db(), "0000000102");
  EXPECT_FALSE(s.scheme.isEmpty());
  EXPECT_EQ(s.available, "0.00");
  // An unknown number must throw instead of giving back an empty summary.
  EXPECT_THROW(GetPatientSummary(db(), "0000009999"), DbError);
}

// Two desks move two patients into NK03 at once: the second waits for the
// first one's bed lock, then finds the bed taken and moves nobody.
TEST_P(BedChangeTest, TwoDesksTakingOneFreeBedOnlyOneMoves) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "row locks between workstations";
  // Called directly because ChangeBed commits. With AS_COMMIT set to N the move of 501 into NK03
  // stays uncommitted, and its lock on the bed is held until the commit further down.
  StoredProc first(db(), "SP_BQ_BRHC00");
  first.set("PCH0000", "NK01").set("PBHCH00", "NK03").set("PZZYS00", QVariant()).set("PZRYS00", QVariant());
  first.set("PSXYS00", 3001).set("PCZY000", 1001).set("AS_COMMIT", "N");
  first.exec();
  // Atomic because this thread reads it while the other one may be writing it. The refusal text
  // needs no such care: it is read only after join().
  std::atomic<bool> finished{false};
  QString refused;
  const QString myPid = db().sessionId();
  std::thread other([&] {
    // The second desk works on a connection of its own; on the fixture's connection it would share
    // the transaction and never wait for the lock.
    testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) {
      try {
        ChangeBed(conn, "NK02", "NK03", {0, 0, 3001}, 1002);
      } catch (const DbError& e) {
        refused = e.text();
      }
    });
    finished = true;
  });
  // An EXPECT and not an ASSERT: leaving the test here would destroy a thread that has not been
  // joined, which ends the whole program. The commit and the join have to run even when no wait
  // was seen.
  EXPECT_TRUE(testing::OneWorkstationWaitsOnALock(db().settings(), myPid, 20000));
  EXPECT_FALSE(finished.load());
  // Releases the lock. The second desk goes on, sees NK03 taken by 501 and is refused.
  db().commit();
  other.join();
  EXPECT_TRUE(refused.contains("床位NK03不是空床!")) << refused.toStdString();
  EXPECT_EQ(Bed("NK03"), "1:501");
  EXPECT_EQ(StayBed(502), "NK02");
  // The loser keeps its old bed on both sides, in the bed's row and in the stay's.
  EXPECT_EQ(Bed("NK02"), "1:502");
}

// The placement dialog's checks in their order and its results.
TEST_P(BedChangeTest, ThePlacementDialogChecksInOrderAndHandsBackItsChoices) {
  // These stand for rows picked in the lookups. The first value is the text shown, the fifth a
  // doctor's number and the sixth the resident's department, as the results 3001 and 201 below
  // show.
  const QStringList bed = {"NK03", "", "", ""};
  const QStringList ownResident = {"李明", "", "", "", "3001", "201"};
  const QStringList outsider = {"张华", "", "", "", "3002", "202"};
  const QStringList attending = {"孙主治", "", "", "", "3011"};
  // Each refused case lacks one thing, and exactly one message is expected for it. Without a
  // resident there is also no department to follow, yet only the resident is asked for, so that
  // check comes before the department's.
  struct Case {
    const char* what;
    const char* followResident;  // BQ_SZYS_YSKS
    const char* diagnosisRequired;  // BQ_SZYS_RYZD
    const char* diagnosisShown;  // BQ_SZYS_RYZDSFXS
    QStringList bed, resident, attending, director;
    QString diagnosis;
    QString said;  // empty: confirmed
  } cases[] = {
      {"no bed", "Y", "N", "Y", {}, ownResident, attending, attending, "", "病人的床号不能为空"},
      {"no resident, attending and director chosen", "Y", "N", "Y", bed, {}, attending, attending, "",
       "住院医生不能为空"},
      {"a resident outside the ward while the department follows him", "Y", "N", "Y", bed, outsider, {}, {}, "",
       "所在科室不能为空,住院医生所在科室不在此病区!"},
      {"no department chosen", "N", "N", "Y", bed, ownResident, {}, {}, "", "所在科室不能为空!"},
      {"the diagnosis required and empty", "Y", "Y", "Y", bed, ownResident, {}, {}, "", "入院诊断不能为空!"},
      {"the diagnosis required while hidden: it is shown", "Y", "Y", "N", bed, ownResident, {}, {}, "", "入院诊断不能为空!"},
      {"the diagnosis required and given", "Y", "Y", "N", bed, ownResident, {}, {}, "肺炎", ""},
      {"no attending or director", "Y", "N", "N", bed, ownResident, {}, {}, "", ""},
      {"every doctor", "Y", "N", "Y", bed, ownResident, attending, {"钱主任", "", "", "", "3012"}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The three settings are written before the dialog is built, so it meets this case's values
    // whenever it reads them.
    Setting("BQ_SZYS_YSKS", c.followResident);
    Setting("BQ_SZYS_RYZD", c.diagnosisRequired);
    Setting("BQ_SZYS_RYZDSFXS", c.diagnosisShown);
    TfrmBQ_Szys d(nullptr, &db());
    d.WardNo = "301";
    d.SetBedFilter(301);
    if (!c.bed.isEmpty()) d.Preset(d.InpEdtCh, c.bed);
    if (!c.resident.isEmpty()) d.Preset(d.InpEdtZyys, c.resident);
    if (!c.attending.isEmpty()) d.Preset(d.InpEdtZzys, c.attending);
    if (!c.director.isEmpty()) d.Preset(d.InpEdtZrys, c.director);
    d.show();
    Settle();
    // With Y the department comes from the resident and cannot be chosen by hand.
    EXPECT_EQ(d.ECmbSZKS->isEnabled(), QString(c.followResident) != "Y");
    // A required diagnosis overrides the setting that hides it: required Y with shown N still
    // gives a visible field, while N with N hides it.
    const bool shown = QString(c.diagnosisShown) != "N" || QString(c.diagnosisRequired) == "Y";
    EXPECT_EQ(d.EdtZdm000->isVisible(), shown);
    EXPECT_EQ(d.LblZdm000->isVisible(), shown);
    d.EdtZdm000->setText(c.diagnosis);
    messages.clear();
    d.BtnConfirmClick();
    // A refused dialog must not end as accepted. The results below are meaningful only after a
    // confirmation, so the case stops here.
    if (!c.said.isEmpty()) {
      EXPECT_EQ(messages.texts(), QStringList{c.said});
      EXPECT_NE(d.result(), QDialog::Accepted);
      continue;
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.SzysBedNo, "NK03");
    EXPECT_EQ(d.SzysResidentNo, 3001);
    EXPECT_EQ(d.SzysDeptNo, 201) << "the resident's department";
    // A doctor who was not chosen comes back as 0, which differs from the -1 that a cancelled
    // dialog leaves.
    EXPECT_EQ(d.SzysAttendingNo, c.attending.isEmpty() ? 0 : 3011);
    EXPECT_EQ(d.SzysDirectorNo, c.director.isEmpty() ? 0 : 3012);
    // No nursing level was chosen, and that is reported as no value rather than as a number.
    EXPECT_FALSE(d.SzysNursingLevel.has_value());
    EXPECT_EQ(d.SzysDiagnosis, c.diagnosis);
  }

  // Picked by hand: the resident by his letters, the department follows
  // him; a nursing level chosen. Cancelling hands back nothing.
  Setting("BQ_SZYS_YSKS", "Y");
  TfrmBQ_Szys d(nullptr, &db());
  d.WardNo = "301";
  d.SetBedFilter(301);
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  Settle();
  EXPECT_EQ(d.ECmbSZKS->currentIndex(), -1) << "no department beforehand";
  EXPECT_EQ(d.ECmbHLJB->count(), 4);
  PickInLookup(d.InpEdtZyys, "lm");
  EXPECT_EQ(d.InpEdtZyys->text(), QStringLiteral("李明"));
  EXPECT_EQ(d.ECmbSZKS->currentText(), QStringLiteral("内科"));
  PickInLookup(d.InpEdtCh, "nk05");
  EXPECT_EQ(d.InpEdtCh->text(), "NK05");
  // Index 1 is the second entry, whose level is 2 in the result checked below.
  d.ECmbHLJB->setCurrentIndex(1);
  d.BtnConfirmClick();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.SzysBedNo, "NK05");
  EXPECT_EQ(d.SzysNursingLevel.value_or(0), 2);
  // Rejecting after a confirmation must wipe the choices already handed out, or a caller could
  // still read the bed and doctors of a cancelled placement.
  d.reject();
  EXPECT_EQ(d.SzysResidentNo, -1);
  EXPECT_EQ(d.SzysAttendingNo, -1);
  EXPECT_EQ(d.SzysDirectorNo, -1);
  EXPECT_TRUE(d.SzysBedNo.isEmpty());
}

// A ward whose beds carry the prefix "A": bed A12 is shown 12 and moved as
// A12 through the placement dialog.
TEST_P(BedChangeTest, APrefixedBedIsShownShortAndSentWhole) {
  // CHQZ00 holds the prefix "A" that the window is expected to strip from the beds it shows. The
  // link to department 201 in the next insert ties the ward to the resident's department.
  db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, YYID00, BMXZ00, CHQZ00, BH0000) values (309, 'A病区', '1001', '9', 'A', '1009')");
  db().exec("insert into BM_BQKS00 (BQH000, KSH000, YXBZ00) values (309, 201, '1')");
  for (const char* bed : {"A12", "A13"})
    db().exec("insert into BM_CWK000 (CH0000, BQH000, CWZT00) values (:c, 309, '0')", {{":c", bed}});
  // The occupied bed is written from both sides: the stay names A12 here, and the bed's row is
  // given state 1 and stay 701 next.
  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, XB0000, DQBQ00, RYCWH0, SXYS00, SXYSXM, BRZT00)"
            " values (701, 90005, '0000000701', '吴磊', '男', 309, 'A12', 3001, '李明', '2')");
  db().exec("update BM_CWK000 set CWZT00 = '1', ZYID00 = 701 where CH0000 = 'A12'");
  db().commit();
  // Opened only after the commit, so that its lists are loaded with the new ward, beds and patient
  // in place.
  auto* w = OpenWindow();
  ChooseWard(QStringLiteral("A病区"));
  EXPECT_EQ(w->BedPrefix(), "A");
  EXPECT_EQ(w->EdtJch->text(), "12");
  EXPECT_EQ(w->EdtXm->text(), QStringLiteral("吴磊"));
  EXPECT_EQ(w->EdtZyys->text(), QStringLiteral("李明"));
  EXPECT_EQ(w->EdtXch->text(), "13") << "the free bed of the right list";
  testing::DialogAnswerer answers;
  // Queued before the click, because the placement dialog is opened and answered while
  // TBtnHcClick() is still running.
  answers.answer({[](QDialog* d) { static_cast<TfrmBQ_Szys*>(d)->BtnConfirmClick(); }});
  // The window asks a yes or no question before it moves a patient; this is the prepared answer.
  messages.yesNoAnswers = {true};
  w->TBtnHcClick();
  answers.stop();
  EXPECT_EQ(answers.titles, QStringList{"填写病人入住病区信息"});
  EXPECT_TRUE(messages.sawText("病人换床成功")) << messages.texts().join(" | ").toStdString();
  // The window showed 13, but the stay must hold A13: the prefix was put back before the bed was
  // sent.
  EXPECT_EQ(StayBed(701), "A13");
  EXPECT_EQ(Bed("A13"), "1:701");
  EXPECT_EQ(Bed("A12"), "0:0");
  // A12 has just become free, yet the field for the new bed is left empty after the move.
  EXPECT_TRUE(w->EdtXch->text().isEmpty());
}

// One window goes through the whole sequence, so each step starts from the beds the earlier ones
// left. A step that is moved or removed changes what the later ones find.
TEST_P(BedChangeTest, TheWindowMovesReservesAndReleasesAsTheRowAllows) {
  // 内科病区's 郭主治 and 马主任 are 外科's; 陈明's own doctors are set here.
  db().exec("update ZY_BRXXB0 set ZZYS00 = 3011, ZZYSXM = '孙主治', ZRYS00 = 3012, ZRYSXM = '钱主任' where ZYID00 = 501");
  // Done before the window opens, because the ward list is checked right after that.
  db().exec("update BM_BMBM00 set CZBZ00 = '2' where BMBH00 = 302");
  db().commit();
  auto* w = OpenWindow();
  EXPECT_EQ(w->edRZBQMC->count(), 1) << "a closed ward is not listed";
  EXPECT_EQ(w->edRZBQMC->currentText(), QStringLiteral("内科病区"));
  // Rows: 陈明 in NK01 (own), 刘芳 in NK02 (own), 陈明's reserved NK08.
  ASSERT_EQ(w->Patients().size(), 3);
  // 陈明 has two rows, and the one selected decides what is allowed: the reserved bed can be
  // released, his own bed cannot.
  SelectPatient("NK08");
  EXPECT_FALSE(w->OwnBedSelected());
  EXPECT_TRUE(w->TBtnTc->isEnabled()) << "release on a reserved bed";
  EXPECT_EQ(w->EdtJch->text(), "08");
  SelectPatient("NK01");
  EXPECT_TRUE(w->OwnBedSelected());
  EXPECT_FALSE(w->TBtnTc->isEnabled()) << "no release on the patient's own bed";

  // Typed beds: one that is neither free nor taken, then one that is free.
  messages.clear();
  // Return makes the window check the typed bed. Ward beds are typed without their prefix, so 99
  // stands for a bed that does not exist, and each of the two fields has its own message.
  w->EdtXch->setFocus();
  w->EdtXch->setText("99");
  QTest::keyClick(w->EdtXch, Qt::Key_Return);
  EXPECT_EQ(messages.texts(), QStringList{"新/包床号不正确"});
  messages.clear();
  w->EdtJch->setText("99");
  QTest::keyClick(w->EdtJch, Qt::Key_Return);
  EXPECT_EQ(messages.texts(), QStringList{"床号不正确"});
  w->EdtJch->setText("01");
  QTest::keyClick(w->EdtJch, Qt::Key_Return);
  EXPECT_EQ(w->EdtXm->text(), QStringLiteral("陈明"));

  // The placement cancelled: nothing moves.
  w->EdtXch->setText("05");
  QTest::keyClick(w->EdtXch, Qt::Key_Return);
  // Taken after the new bed is typed, so the comparison covers only the cancelled move and the one
  // answered with no.
  const QString before = Beds();
  testing::DialogAnswerer answers;
  answers.answer({testing::DialogAnswerer::reject});
  messages.yesNoAnswers = {true};
  w->TBtnHcClick();
  answers.stop();
  EXPECT_EQ(answers.titles, QStringList{"填写病人入住病区信息"});
  EXPECT_EQ(Beds(), before);
  // Without a yes nothing is asked of the dialog.
  messages.yesNoAnswers = {false};
  // No answers are prepared because no dialog may appear; the empty list of titles confirms that.
  answers.answer({});
  w->TBtnHcClick();
  answers.stop();
  EXPECT_TRUE(answers.titles.isEmpty());
  EXPECT_EQ(Beds(), before);

  // The reserved bed moves to NK04 with 陈明's own doctors; nothing is asked.
  SelectPatient("NK08");
  // From the reserved row the same button moves the reservation: NK04 goes to state 2 for stay
  // 501, NK08 becomes free, and no placement dialog opens.
  w->EdtXch->setText("04");
  answers.answer({});
  messages.clear();
  messages.yesNoAnswers = {true};
  w->TBtnHcClick();
  answers.stop();
  EXPECT_TRUE(answers.titles.isEmpty());
  EXPECT_TRUE(messages.sawText("病人换床成功"));
  EXPECT_EQ(Bed("NK04"), "2:501");
  EXPECT_EQ(Bed("NK08"), "0:0");
  // The stay's three doctors must survive although no dialog asked for them.
  EXPECT_EQ(db().scalar("select ZZYS00 || '/' || ZRYS00 || '/' || SXYS00 from ZY_BRXXB0 where ZYID00 = 501").toString(),
            "3011/3012/3001");

  // 刘芳 reserves NK06, then releases it.
  SelectPatient("NK02");
  w->EdtXch->setText("06");
  messages.clear();
  messages.yesNoAnswers = {true};
  w->TbtnBcClick();
  EXPECT_TRUE(messages.sawText("病人包床成功"));
  EXPECT_EQ(Bed("NK06"), "2:502");
  // The new reservation has to appear as a row of its own before it can be selected and released.
  SelectPatient("NK06");
  EXPECT_TRUE(w->TBtnTc->isEnabled());
  messages.clear();
  messages.yesNoAnswers = {true};
  w->TBtnTcClick();
  EXPECT_TRUE(messages.sawText("病人退床成功"));
  EXPECT_EQ(Bed("NK06"), "0:0");

  // A bed another desk took meanwhile: the procedure's word, nothing moves.
  SelectPatient("NK02");
  w->EdtXch->setText("07");
  // Changed behind the window's back: its lists were loaded while NK07 was free, so the conflict
  // comes to light in the procedure.
  db().exec("update BM_CWK000 set CWZT00 = '1' where CH0000 = 'NK07'");
  db().commit();
  messages.clear();
  messages.yesNoAnswers = {true};
  w->TbtnBcClick();
  EXPECT_TRUE(messages.sawText("床位NK07不是空床!")) << messages.texts().join(" | ").toStdString();
  // State 1 without a stay is just what the update above wrote, so the refused reservation added
  // nothing.
  EXPECT_EQ(Bed("NK07"), "1:0");

  // The bed chosen in the placement dialog is the bed the patient moves to,
  // whatever the window's new bed said.
  SelectPatient("NK01");
  w->EdtXch->setText("03");
  // The dialog's bed is replaced before it is confirmed. The window says 03 and the dialog NK05,
  // and only NK05 may be taken.
  answers.answer({[](QDialog* d) {
    auto* placement = static_cast<TfrmBQ_Szys*>(d);
    placement->Preset(placement->InpEdtCh, {"NK05", "", "", ""});
    placement->BtnConfirmClick();
  }});
  messages.clear();
  messages.yesNoAnswers = {true};
  w->TBtnHcClick();
  answers.stop();
  EXPECT_TRUE(messages.sawText("病人换床成功")) << messages.texts().join(" | ").toStdString();
  EXPECT_EQ(StayBed(501), "NK05");
  EXPECT_EQ(Bed("NK05"), "1:501");
  // The bed typed in the window stays free, and so does the one the patient left.
  EXPECT_EQ(Bed("NK03"), "0:0");
  EXPECT_EQ(Bed("NK01"), "0:0");
}

// A click on a title sorts the list by that column, the next click the other way.
TEST_P(BedChangeTest, ATitleClickSortsTheListByItsColumn) {
  auto* w = OpenWindow();
  // With fewer beds a sorted list could hardly be told from an unsorted one.
  ASSERT_GE(w->FreeBeds().size(), 3);
  QHeaderView* header = w->DBGridEhYxcw->horizontalHeader();
  for (int click = 0; click < 2; ++click) {
    SCOPED_TRACE(click);
    // Mouse clicks on a header are handled by its viewport. The section's position is asked for,
    // not assumed, so the point lies 5 pixels inside the first column even when the list is
    // scrolled.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(0) + 5, 5));
    Settle();
    // The direction is read from the header's indicator, so the test does not depend on which way
    // the first click sorts.
    const bool descending = header->sortIndicatorOrder() == Qt::DescendingOrder;
    QStringList beds;
    for (int r = 0; r < w->FreeBeds().size(); ++r) beds << w->FreeBeds().value(r, "CH0000").toString();
    QStringList sorted = beds;
    std::sort(sorted.begin(), sorted.end());
    if (descending) std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(beds, sorted);
    // The grid must show the same first bed as the list behind it, since rows are picked by one
    // and read from the other.
    EXPECT_EQ(w->DBGridEhYxcw->model()->index(0, 0).data().toString(), beds.first());
  }
}

HIS_INSTANTIATE_DB_TEST(BedChangeTest);

}  // namespace
}  // namespace his::patients
