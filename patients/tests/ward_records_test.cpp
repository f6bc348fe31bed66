// What a save of the ward-side record editors checks and writes: the stay an
// inpatient number loads, the checks in their order with their texts (and
// nothing written when one refuses), dates and times stored as the database
// keeps them, a row another desk changed or deleted since it was read, and
// two desks adding a main diagnosis to one stay at once.
#include <QLineEdit>
#include <QSqlQuery>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "core/db/transaction_guard.h"
#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "patients/diagnosis_form.h"
#include "patients/operation_form.h"
#include "patients/ward_records_service.h"
#include "testing/db_fixture.h"
#include "testing/workstations.h"

namespace his::patients {
namespace {

// Drives the diagnosis and operation editors, and the service functions beneath them, against a
// test database, mostly on one inpatient stay. The fixture opens a form by inpatient number,
// appends typed rows, saves and returns the messages shown; the tests compare those texts and then
// count or read what reached the table. The last two tests call load, validate and save directly,
// because another desk's work has to fall between those steps. Cases in a table share the stay, so
// the loops clear rows between passes.
constexpr qint64 kStay = 501;  // 陈明, 0000000101
constexpr qint64 kPatient = 90001;

// Fields are raw text as a user would type it, which lets a case hold an hour of 25 or an empty
// flag. The cases fill them by position, so the order here must not change.
struct Diagnosis {
  const char *category, *code, *date, *time, *result, *suspected;
};
struct Operation {
  const char *code, *name, *anaesthesiaCode, *anaesthesia, *date;
};

// The diagnosis name follows the code: with an empty code it is empty too, as on a row where no
// diagnosis was picked.
RecordRow Row(const Diagnosis& d) {
  RecordRow r;
  r.values = {{"ZDLB00", d.category}, {"ZDM000", d.code}, {"ZDMC00", QString(d.code).isEmpty() ? "" : "诊断"},
              {"ZDRQ00", d.date},     {"ZDSJ00", d.time}, {"ZLXG00", d.result},
              {"SFYZ00", d.suspected}};
  return r;
}

RecordRow Row(const Operation& o) {
  RecordRow r;
  r.values = {{"SSBH00", o.code}, {"SSMC00", QString::fromUtf8(o.name)}, {"MZBH00", o.anaesthesiaCode},
              {"MZMC00", QString::fromUtf8(o.anaesthesia)}, {"SSRQ00", o.date}};
  return r;
}

class WardRecordsTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base set-up returns only from that function, so it has to be
    // tested again before anything here relies on the database.
    if (IsSkipped() || HasFatalFailure()) return;
    testing::ensureApplication();
    Session().OperatorId = 1001;
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  }
  void TearDown() override {
    // Released before the base class takes the database fixture down, the reverse of the order in
    // SetUp.
    SysParams.reset();
    DbTest::TearDown();
  }
  // The parameters object is built anew after the commit, so the save that follows works with one
  // created after the switch changed, not with the one from SetUp.
  void MainDiagnosisOptional(bool optional) {
    db().exec("update XT_XTCS00 set VALUE0 = :v where NAME00 = 'ZY_BRJBZDJMBXZCYZDLR'", {{":v", optional ? "Y" : "N"}});
    db().commit();
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
  }
  qint64 Count(const char* table) {
    // A table name cannot be a bind value, so it is put into the text; callers pass literals.
    return db().scalar(QString("select count(*) from %1 where ZYID00 = :z").arg(table), {{":z", kStay}}).toLongLong();
  }
  // The editor's save of the rows typed for 陈明's stay: what it said.
  template <typename Form>
  QStringList Save(const QList<RecordRow>& rows, bool* saved = nullptr) {
    Form f;
    f.setDatabase(&db());
    // The number must be in the field before BtnEditClick, which opens the stay it names.
    f.edtZYH000->setText("0000000101");
    f.BtnEditClick();
    for (const RecordRow& r : rows) f.Records()->appendRow(r);
    // Cleared after the stay is opened, so the returned texts come from the save alone.
    messages.clear();
    f.BtnSaveClick();
    if (saved) *saved = f.Saved();
    // The grid keeps what was typed when the save is refused.
    if (!f.Saved()) EXPECT_EQ(f.Records()->rowCount(), rows.size());
    // The editor would ask on closing; the test leaves it without a question.
    f.BtnCancelClick();
    return messages.texts();
  }
};

TEST_P(WardRecordsTest, TheStayOfANumberIsItsNewestUnlessCancelledOrInArrears) {
  // The newest stay alone decides: when 601 is cancelled or in arrears the answer is 0, meaning
  // none, and not the older stay 501.
  struct Case {
    const char* what;
    const char* newerState;  // a newer stay of the same number; nullptr: none
    qint64 found;
  } cases[] = {
      {"the stay in hospital", nullptr, kStay},
      {"a newer stay registered", "1", 601},
      {"a newer stay cancelled", "9", 0},
      {"a newer stay discharged in arrears", "5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the previous pass's stay so that 601 can be inserted again; on the first pass it
    // matches nothing. The last pass leaves 601 in state 5, and the form check after the loop
    // depends on that.
    db().exec("delete from ZY_BRXXB0 where ZYID00 = 601");
    if (c.newerState)
      db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, BRZT00) values (601, 90001, '0000000101', "
                "'陈明', :s)", {{":s", c.newerState}});
    db().commit();
    // The trailing blanks show that a padded number still finds its stay.
    const auto s = FindWardStay(db(), "0000000101  ");
    EXPECT_EQ(s ? s->stayId : 0, c.found);
  }
  EXPECT_FALSE(FindWardStay(db(), "").has_value());
  // The quotes count as part of the number looked for, so the text matches no stay.
  EXPECT_FALSE(FindWardStay(db(), "0000000101' or '1'='1").has_value());

  // The form says so and loads nothing.
  TfrmBQ_Diagnose f;
  f.setDatabase(&db());
  f.edtZYH000->setText("0000000101");
  messages.clear();
  EXPECT_FALSE(f.LoadPatient());
  EXPECT_EQ(messages.texts(), QStringList{"本病区找不到该病人"});
  EXPECT_TRUE(f.edtName->text().isEmpty());
  EXPECT_FALSE(f.RecordsOpen());
}

TEST_P(WardRecordsTest, TheDiagnosisChecksSayWhatTheyRefuseAndWriteNothing) {
  const Diagnosis main = {"3", "J20.900", "20260301", "09:00:00", "2", "0"};
  const Diagnosis other = {"4", "R50.900", "20260302", "10:00:00", "1", "1"};
  // An empty list of texts means the save must go through. Row order matters: with the main
  // diagnosis above the row lacking a result one text is said, with it below that row two are.
  struct Case {
    const char* what;
    bool optional;  // ZY_BRJBZDJMBXZCYZDLR "Y"
    QList<Diagnosis> rows;
    QStringList said;
  } cases[] = {
      {"two main diagnoses", false, {main, main}, {"主要诊断(出院诊断)只能有一个！"}},
      {"no main diagnosis while one is required", false, {other}, {"主要诊断(出院诊断)必须录入！"}},
      {"no main diagnosis while none is required", true, {other}, {}},
      {"no treatment result, after a main diagnosis", false,
       {main, {"4", "R50.900", "20260302", "10:00:00", "", "0"}}, {"治疗效果必须输入"}},
      {"no treatment result before any main diagnosis: both said", false,
       {other, {"4", "R50.900", "", "", "", "0"}, main}, {"治疗效果必须输入", "主要诊断(出院诊断)必须录入！"}},
      {"no suspected flag", false, {{"3", "J20.900", "20260301", "09:00:00", "2", ""}}, {"疑诊必须输入"}},
      {"an hour of 25 on the first row", false, {{"3", "J20.900", "20260301", "25:00:00", "2", "0"}},
       {"输入日期或时间有误"}},
      {"an hour of 25 on a row without a date", false, {main, {"4", "R50.900", "", "25:10:00", "1", "0"}},
       {"输入日期或时间有误"}},
      {"a day that is not in its month", false, {main, {"4", "R50.900", "2026.02.30", "", "1", "0"}},
       {"输入日期或时间有误"}},
      {"a row with its result and flag but no code", false, {main, {"4", "", "20260302", "10:00:00", "1", "0"}},
       {"诊断码必须输入"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set for each case, since the switch is committed and would otherwise carry over from the
    // case before.
    MainDiagnosisOptional(c.optional);
    QList<RecordRow> rows;
    for (const Diagnosis& d : c.rows) rows << Row(d);
    bool saved = false;
    EXPECT_EQ(Save<TfrmBQ_Diagnose>(rows, &saved), c.said);
    EXPECT_EQ(saved, c.said.isEmpty());
    // All or nothing: a refused pair of rows must leave 0 in the table, even when one of the two
    // was valid.
    EXPECT_EQ(Count("BQ_BRZDXX"), c.said.isEmpty() ? rows.size() : 0);
    // The accepted case leaves one row behind, which would spoil the count of 0 expected by the
    // next case.
    db().exec("delete from BQ_BRZDXX where ZYID00 = :z", {{":z", kStay}});
    db().commit();
  }
}

TEST_P(WardRecordsTest, DatesAndTimesAreStoredAsTheDatabaseKeepsThem) {
  bool saved = false;
  EXPECT_EQ(Save<TfrmBQ_Diagnose>({Row({"3", "J20.900", "2026.3.5", "9:5:0", "2", "0"}),
                                   Row({"4", "R50.900", "20260306", "", "1", "0"})},
                                  &saved),
            QStringList{});
  ASSERT_TRUE(saved);
  // Ordering by ID0000 returns the rows in the order they were typed, which the checks below rely
  // on.
  QSqlQuery q = db().select("select ZDRQ00, ZDSJ00, LRR000, BRID00 from BQ_BRZDXX where ZYID00 = :z order by ID0000",
                            {{":z", kStay}});
  ASSERT_TRUE(q.next());
  // Short parts are padded: "2026.3.5" becomes 20260305 and "9:5:0" becomes 09:05:00.
  EXPECT_EQ(q.value(0).toString(), "20260305");
  EXPECT_EQ(q.value(1).toString(), "09:05:00");
  // Neither the operator nor the patient is among the typed values: the first is the session's
  // operator, the second belongs to the stay that was opened.
  EXPECT_EQ(q.value(2).toInt(), 1001);
  EXPECT_EQ(q.value(3).toLongLong(), kPatient);
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "20260306");
  // A time left empty is stored as NULL, not as empty text.
  EXPECT_TRUE(q.value(1).isNull());
}

TEST_P(WardRecordsTest, TheOperationChecksSayWhatTheyRefuseAndFillMissingDatesFromAbove) {
  const Operation first = {"47.0100", "腹腔镜阑尾切除术", "01", "全身麻醉", "20260301"};
  // A missing date is taken from the row above, so one date on top serves three rows. The first
  // row has nothing above it and is refused when undated.
  struct Case {
    const char* what;
    QList<Operation> rows;
    QStringList said;
  } cases[] = {
      {"three operations dated on the first only", {first, {"51.2300", "腹腔镜胆囊切除术", "02", "椎管内麻醉", ""},
                                                      {"55.0300", "经皮肾镜取石术", "03", "局部麻醉", ""}}, {}},
      {"no anaesthesia", {first, {"51.2300", "腹腔镜胆囊切除术", "", "", ""}}, {"麻醉方式不能为空"}},
      {"no operation", {{"", "", "01", "全身麻醉", "20260301"}}, {"手术编号不能为空"}},
      {"the first operation undated", {{"47.0100", "腹腔镜阑尾切除术", "01", "全身麻醉", ""}}, {"手术日期输入有误"}},
      {"an impossible date below", {first, {"51.2300", "腹腔镜胆囊切除术", "02", "椎管内麻醉", "2026.13.01"}},
       {"手术日期输入有误"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QList<RecordRow> rows;
    for (const Operation& o : c.rows) rows << Row(o);
    bool saved = false;
    EXPECT_EQ(Save<TfrmBQ_SsMzXx>(rows, &saved), c.said);
    EXPECT_EQ(Count("BQ_SSMZXX"), c.said.isEmpty() ? rows.size() : 0);
    // The 3 is the row count of the one accepted case; another accepted case of a different size
    // needs its own number here.
    if (c.said.isEmpty())
      EXPECT_EQ(db().scalar("select count(*) from BQ_SSMZXX where ZYID00 = :z and SSRQ00 = '20260301'", {{":z", kStay}})
                    .toLongLong(),
                3);
    db().exec("delete from BQ_SSMZXX where ZYID00 = :z", {{":z", kStay}});
    db().commit();
  }
}

// Rows deleted while editing go with the next save, even the last one: a
// grid left empty is saved as such. Adding again while the same stay is
// edited keeps the rows typed since the last save.
TEST_P(WardRecordsTest, EditingKeepsTypedRowsAndAnEmptiedGridIsSaved) {
  // Inserted directly and committed, so the form has to load this row like one from an earlier
  // save.
  db().exec("insert into BQ_SSMZXX (SSID00, ID0000, BRID00, ZYID00, SSBH00, SSMC00, MZBH00, MZMC00, SSRQ00, YGBH00)"
            " values (880001, 880001, 90001, 501, '47.0100', '腹腔镜阑尾切除术', '01', '全身麻醉', '20260301', 1001)");
  db().commit();
  TfrmBQ_SsMzXx f;
  f.setDatabase(&db());
  f.edtZYH000->setText("0000000101");
  f.BtnEditClick();
  ASSERT_EQ(f.Records()->rowCount(), 1);
  // The answer is queued beforehand because deleting a row asks for confirmation.
  messages.yesNoAnswers = {true};
  f.BtnDeleteClick();
  EXPECT_EQ(Count("BQ_SSMZXX"), 1) << "kept until the save";
  f.BtnSaveClick();
  EXPECT_TRUE(f.Saved()) << messages.texts().join(" | ").toStdString();
  EXPECT_EQ(Count("BQ_SSMZXX"), 0);

  TfrmBQ_Diagnose d;
  d.setDatabase(&db());
  d.edtZYH000->setText("0000000101");
  // The first add opens the stay and gives an empty row; the second must only append, leaving the
  // code typed into row 0 in place.
  d.BtnAddClick();
  d.Records()->setField(0, "ZDM000", "J20.900");
  d.BtnAddClick();
  ASSERT_EQ(d.Records()->rowCount(), 2);
  EXPECT_EQ(d.Records()->row(0).text("ZDM000"), "J20.900");
  d.BtnCancelClick();
  EXPECT_EQ(d.Records()->rowCount(), 0) << "cancel drops what was typed";
}

// A row read, then changed or deleted by another desk: the save that changes
// or deletes it is refused, and what else it held is not written either.
TEST_P(WardRecordsTest, ARowChangedOrDeletedSinceItWasReadFailsTheSave) {
  const WardStay stay = *FindWardStay(db(), "0000000101");
  QList<RecordRow> typed = {Row({"3", "J20.900", "20260301", "09:00:00", "2", "0"})};
  ASSERT_TRUE(ValidateDiagnoses(typed, stay, 1001, true).isEmpty());
  {
    TransactionGuard tx(db());
    SaveDiagnoses(db(), kStay, typed, {});
    tx.commit();
  }
  struct Case {
    const char* what;
    const char* elsewhere;
    bool deleting;
  } cases[] = {
      {"changed elsewhere, changed here", "update BQ_BRZDXX set ZLXG00 = '5' where ZYID00 = 501", false},
      {"deleted elsewhere, changed here", "delete from BQ_BRZDXX where ZYID00 = 501", false},
      {"changed elsewhere, deleted here", "update BQ_BRZDXX set ZDRQ00 = '20260309' where ZYID00 = 501", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Read before the other desk's change, so the rows carry the old values. Reading afterwards
    // would leave no conflict to detect.
    QList<RecordRow> rows = LoadDiagnoses(db(), kStay);
    ASSERT_EQ(rows.size(), 1);
    // Committed on this same connection, which is enough to play the other desk: the rows in
    // memory know nothing of it.
    db().exec(c.elsewhere);
    db().commit();
    // Counted after the change elsewhere, so it is 1 after an update and 0 after the delete; the
    // refused save must leave that number as it is.
    const qint64 before = Count("BQ_BRZDXX");
    QList<RecordRow> deleted;
    if (c.deleting) deleted << rows.takeFirst();
    else rows[0].values["ZLXG00"] = "1";
    // A new row travels with the conflicting one, and its absence afterwards shows that the save
    // was undone as a whole.
    rows << Row({"4", "R50.900", "20260302", "10:00:00", "1", "0"});
    try {
      // The guard lives inside the try block, so it is destroyed without a commit before the
      // handler runs and before the counts below are taken.
      TransactionGuard tx(db());
      SaveDiagnoses(db(), kStay, rows, deleted);
      tx.commit();
      ADD_FAILURE() << "saved";
    } catch (const RecordsRefused& e) {
      EXPECT_EQ(e.text(), ChangedElsewhereText());
    }
    EXPECT_EQ(Count("BQ_BRZDXX"), before);
    EXPECT_EQ(db().scalar("select count(*) from BQ_BRZDXX where ZDM000 = 'R50.900'").toLongLong(), 0);
    // Back to the one row as first saved.
    db().exec("delete from BQ_BRZDXX where ZYID00 = 501");
    QList<RecordRow> again = {Row({"3", "J20.900", "20260301", "09:00:00", "2", "0"})};
    // The result is not looked at because the same row already passed at the start of the test.
    ValidateDiagnoses(again, stay, 1001, true);
    SaveDiagnoses(db(), kStay, again, {});
    db().commit();
  }
}

// Two desks each add a main diagnosis to 陈明's stay: the second waits for
// the first one's stay lock, then finds its row and is refused.
TEST_P(WardRecordsTest, TwoDesksAddingAMainDiagnosisOnlyOneLands) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "row locks between workstations";
  const WardStay stay = *FindWardStay(db(), "0000000101");
  QList<RecordRow> mine = {Row({"3", "J20.900", "20260301", "09:00:00", "2", "0"})};
  ASSERT_TRUE(ValidateDiagnoses(mine, stay, 1001, true).isEmpty());
  // Deliberately left uncommitted: the open transaction keeps the stay locked until the commit
  // further down.
  SaveDiagnoses(db(), kStay, mine, {});
  // Atomic because this thread reads it while the other may be writing it. The refusal text is
  // plain and is therefore read only after the join.
  std::atomic<bool> finished{false};
  QString refused;
  const QString myPid = db().sessionId();
  std::thread other([&] {
    testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) {
      QList<RecordRow> theirs = {Row({"3", "R50.900", "20260302", "10:00:00", "1", "0"})};
      // This check sees only the second desk's own row and cannot know of the first; the clash
      // comes out inside the save.
      ValidateDiagnoses(theirs, stay, 1002, true);
      try {
        TransactionGuard tx(conn);
        SaveDiagnoses(conn, kStay, theirs, {});
        tx.commit();
      } catch (const RecordsRefused& e) {
        refused = e.text();
      }
    });
    finished = true;
  });
  // Must come before the commit, which ends the wait. These are EXPECTs on purpose in effect: a
  // fatal return here would destroy a thread not yet joined and end the program.
  EXPECT_TRUE(testing::OneWorkstationWaitsOnALock(db().settings(), myPid, 20000));
  EXPECT_FALSE(finished.load());
  db().commit();
  other.join();
  EXPECT_EQ(refused, "主要诊断(出院诊断)只能有一个！");
  EXPECT_EQ(db().scalar("select count(*) from BQ_BRZDXX where ZYID00 = 501 and ZDLB00 = '3'").toLongLong(), 1);
  EXPECT_EQ(db().scalar("select ZDM000 from BQ_BRZDXX where ZYID00 = 501").toString(), "J20.900");
}

// TEST_P cases run only when their suite is instantiated, so this line is what puts them into the
// run.
HIS_INSTANTIATE_DB_TEST(WardRecordsTest);

}  // namespace
}  // namespace his::patients
