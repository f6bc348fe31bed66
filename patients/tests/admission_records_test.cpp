// Admission maintenance: the day rule of reservations and the procedure that
// accepts or cancels one, the list of stays not yet received by a ward, the
// admission record's load and save (bed, ward, doctors, the ward's
// diagnosis) with their refusals, and the desks' own way through.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

#include "core/devices/print_routines.h"
#include "core/widgets/lookup_edit.h"
#include "patients/admission_records_form.h"
#include "patients/admission_records_service.h"
#include "patients/tests/desk_test_support.h"

namespace his::patients {
namespace {

// The third argument stands for today, here the 16th, so no clock is involved. An empty refusal
// text means allowed. A reservation for the 17th can be neither accepted nor cancelled yet; one
// for the 15th can no longer be accepted (mode "1") but can still be cancelled (mode "0").
TEST(ReservationDay, AcceptedOnItsDayAndCancelledOnOrAfterIt) {
  struct Case {
    const char *mode, *day;
    bool allowed;
  } cases[] = {
      {"1", "20261216", true},  {"1", "20261217", false}, {"1", "20261215", false},
      {"0", "20261216", true},  {"0", "20261217", false}, {"0", "20261215", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.day);
    EXPECT_EQ(ReservationDayRefusal(c.mode, c.day, "20261216").isEmpty(), c.allowed);
  }
}

// Each test builds its stays with Stay() and reads the outcome back by SQL, so the service and the
// desk form are judged by what they leave in the tables.
class AdmissionRecordsTest : public testing::DeskTest {
 protected:
  // Counted from the database server's date, not the test machine's, so that offset 0 is today
  // even when the two clocks differ.
  QString Day(int offset) { return db().serverNow().date().addDays(offset).toString("yyyyMMdd"); }
  // Patient 97000 + n with a stay 97100 + n on the medical ward, bed NKnn
  // taken, in the state given, admitted `offset` days from today.
  void Stay(int n, const char* state, int offset, const QString& serial = "0") {
    // The number n ties the rows together: Stay(1) gives patient 97001, stay 97101, diagnosis row
    // 97201, card PR1, record R1, inpatient number YY0001 and bed NK01. Keep n between 1 and 8,
    // because SetUp provides only the beds NK01 to NK08.
    db().exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, FBBH00, YBLB00, ZYZT00) values"
              " (:b, :m, :x, '男', 1, '0', '1')",
              {{":b", 97000 + n}, {":m", QString("R%1").arg(n)}, {":x", QString("预约%1").arg(n)}});
    db().exec("insert into IC_YHXX00 (ICKH00, ICKNBH, BRID00, ZT0000) values (:k, :k2, :b, '1')",
              {{":k", QString("PR%1").arg(n)}, {":k2", QString("PR%1").arg(n)}, {":b", 97000 + n}});
    // The serial goes into YBZYH0. Its default "0" marks a stay without insurance; the desk test
    // passes a real serial to get one that the edit button turns away.
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, FBBH00, YBLB00, YBZYH0, RYRQ00,"
              " RYSJ00, RYBQ00, RZKS00, DQBQ00, DQKS00, RYCWH0, BRZT00, RYZD00, RYZDMC, SXYS00, SXYSXM)"
              " values (:z, :b, :h, :m, :x, '男', 1, '0', :yb, :d, '08:30:00', 301, 201, 301, 201, :cw, :s,"
              " 'R50.900', '发热', 3001, '李明')",
              {{":z", 97100 + n}, {":b", 97000 + n}, {":h", QString("YY%1").arg(n, 4, 10, QChar('0'))},
               {":m", QString("R%1").arg(n)}, {":x", QString("预约%1").arg(n)}, {":yb", serial}, {":d", Day(offset)},
               {":cw", QString("NK0%1").arg(n)}, {":s", state}});
    // The bed is marked as held whatever the state, even for a cancelled stay, and the update
    // relies on the bed row that SetUp made.
    db().exec("update BM_CWK000 set CWZT00 = '1', ZYID00 = :z where CH0000 = :cw",
              {{":z", 97100 + n}, {":cw", QString("NK0%1").arg(n)}});
    // The ward's diagnosis starts with the same code as the stay, so a save has to change both
    // places to keep them in step.
    db().exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00) values (:id, :b, :z, '2',"
              " 'R50.900', '发热')",
              {{":id", 97200 + n}, {":b", 97000 + n}, {":z", 97100 + n}});
    // Committed, so that a rollback inside the code under test cannot take the prepared rows away.
    db().commit();
  }
  // Trimming lets a padded fixed-width column compare equal to plain text; a null comes back as an
  // empty string.
  QString text(const QString& sql, const Binds& b = {}) { return db().scalar(sql, b).toString().trimmed(); }
  QString State(int n) { return text("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", 97100 + n}}); }
  Operator Cashier() { return {1001, QStringLiteral("王收费"), 101}; }
  void SetUp() override {
    DeskTest::SetUp();
    // A skip or fatal failure in the base SetUp does not stop this function by itself, and the
    // statements below need a working database.
    if (IsSkipped() || HasFatalFailure()) return;
    // A bed is added only where it is missing, then the update below frees all of them, so it does
    // not matter whether an earlier run left them behind or taken.
    for (int i = 1; i <= 8; ++i)
      if (db().scalar("select count(*) from BM_CWK000 where CH0000 = :c", {{":c", QString("NK0%1").arg(i)}}).toInt() == 0)
        db().exec("insert into BM_CWK000 (CH0000, BQH000, CWZT00) values (:c, 301, '0')", {{":c", QString("NK0%1").arg(i)}});
    db().exec("update BM_CWK000 set CWZT00 = '0', ZYID00 = null where CH0000 like 'NK0%'");
    db().commit();
  }
};

TEST_P(AdmissionRecordsTest, AReservationIsAcceptedOnItsDayAndCancelledOnOrAfterIt) {
  struct Case {
    int n, offset;
    const char* mode;
    bool ok;
    const char* state;
  } cases[] = {
      {1, 0, "1", true, "1"},   {2, 1, "1", false, "0"}, {3, -1, "1", false, "0"},
      {4, 0, "0", true, "9"},   {5, 1, "0", false, "0"}, {6, -1, "0", true, "9"},
  };
  // Every case has a stay of its own, so one decision cannot influence the next. State "0" is a
  // reservation, "1" a registration and "9" a cancelled one; a refused request must leave "0" in
  // place.
  for (const Case& c : cases) Stay(c.n, "0", c.offset);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const RecordOutcome out = ProcessReservation(db(), 97100 + c.n, c.mode, Cashier());
    EXPECT_EQ(out.ok(), c.ok) << out.message.toStdString();
    EXPECT_EQ(State(c.n), c.state);
  }
  // A cancelled reservation gives its bed back and its patient leaves.
  EXPECT_EQ(text("select CWZT00 from BM_CWK000 where CH0000 = 'NK04'"), "0");
  // Cancelling also resets the patient's own in-hospital mark, which Stay() had set to '1'.
  EXPECT_EQ(text("select ZYZT00 from BM_BRXXB0 where BRID00 = 97004"), "0");
  EXPECT_EQ(text("select CWZT00 from BM_CWK000 where CH0000 = 'NK01'"), "1");
  // What the first desk did, the second learns.
  const RecordOutcome again = ProcessReservation(db(), 97101, "0", Cashier());
  // Stay 97101 was accepted in the first case and is now in state "1", so a cancel sent from a
  // desk with an outdated list is refused and changes nothing.
  EXPECT_EQ(again.message, "该病人已不是预约入院登记的病人,请重新查询!");
  EXPECT_EQ(State(1), "1");
  EXPECT_FALSE(ProcessReservation(db(), 97102, "7", Cashier()).ok());
}

// Stays 1, 2, 3 and 5 fall on today, but only states "0" and "1" belong in the list: 3 is already
// received and 5 is cancelled. Stay 4 is three days ahead and appears only when the range reaches
// that far.
TEST_P(AdmissionRecordsTest, TheListHoldsReservationsAndRegistrationsOfTheRange) {
  Stay(1, "0", 0);
  Stay(2, "1", 0);
  Stay(3, "2", 0);
  Stay(4, "0", 3);
  Stay(5, "9", 0);
  // Numbers are collected in row order, so the expected lists fix the sorting as well as the
  // content.
  const auto listed = [this](AdmissionRange r) {
    const PickRows rows = SearchAdmissions(db(), r);
    QStringList out;
    for (int i = 0; i < rows.size(); ++i) out << rows.value(i, "ZYH000").toString().trimmed();
    return out;
  };
  // The first two cases vary the dates; the others each add one filter to the wide range: card,
  // inpatient number, record number and ward. The stays are on ward 301, so asking for 302 finds
  // none.
  struct Case {
    AdmissionRange range;
    QStringList stays;
  } cases[] = {
      {{Day(0), Day(0), "", "", "", 0}, {"YY0001", "YY0002"}},
      {{Day(0), Day(5), "", "", "", 0}, {"YY0001", "YY0002", "YY0004"}},
      {{Day(0), Day(5), "PR4", "", "", 0}, {"YY0004"}},
      {{Day(0), Day(5), "", "YY0002", "", 0}, {"YY0002"}},
      {{Day(0), Day(5), "", "", "R1", 0}, {"YY0001"}},
      {{Day(0), Day(5), "", "", "", 302}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stays.join(",").toStdString());
    EXPECT_EQ(listed(c.range), c.stays);
  }
}

TEST_P(AdmissionRecordsTest, ARecordIsSavedWithItsBedWardDoctorsAndTheWardsDiagnosis) {
  Stay(1, "1", 0);
  // Set to null explicitly so that loading has to cope with a missing doctor, which it reports as
  // id 0.
  db().exec("update ZY_BRXXB0 set SZYS00 = null where ZYID00 = 97101");
  db().commit();
  std::optional<StayRecord> r = LoadStayRecord(db(), 97101);
  ASSERT_TRUE(r) << "a stay without admitting doctor loads";
  EXPECT_EQ(r->ward, "内科病区");
  EXPECT_EQ(r->dept, "内科");
  EXPECT_EQ(r->bed, "NK01");
  EXPECT_EQ(r->admitting.id, 0);
  EXPECT_EQ(r->resident.name, "李明");
  // NK01 is marked taken, but by this very stay. Passing the stay id keeps it on offer; otherwise
  // an edit could not leave the bed as it is.
  EXPECT_TRUE(BedsOfWard(db(), "内科病区", 97101).contains("NK01")) << "its own bed is offered";
  EXPECT_FALSE(LoadStayRecord(db(), 1));

  // The edit is made on a copy because the save also needs the diagnosis code as it was loaded,
  // which is still in r.
  StayRecord changed = *r;
  changed.bed = "NK03";
  changed.diagnosisCode = "J20.900";
  changed.diagnosisName = "急性支气管炎";
  changed.attending = {3002, "张华"};
  changed.admitting = {3002, "张华"};
  changed.time = "09:15:00";
  const RecordOutcome out = SaveStayRecord(db(), changed, r->diagnosisCode, Cashier());
  ASSERT_TRUE(out.ok()) << out.message.toStdString();
  EXPECT_FALSE(db().inTransaction());
  // A change of bed has two halves: the old one is released and the new one is tied to the stay.
  EXPECT_EQ(text("select CWZT00 from BM_CWK000 where CH0000 = 'NK01'"), "0");
  EXPECT_EQ(text("select ZYID00 from BM_CWK000 where CH0000 = 'NK03'"), "97101");
  EXPECT_EQ(text("select RYCWH0 || '/' || RYZD00 || '/' || RYZDMC || '/' || ZZYSXM || '/' || SZYSXM || '/' || RYSJ00"
                 " from ZY_BRXXB0 where ZYID00 = 97101"),
            "NK03/J20.900/急性支气管炎/张华/张华/09:15:00");
  // Looked up by its original id, which shows that the existing diagnosis row was rewritten and
  // not replaced by a second one.
  EXPECT_EQ(text("select ZDM000 || '/' || ZDMC00 from BQ_BRZDXX where ID0000 = 97201"), "J20.900/急性支气管炎");
}

TEST_P(AdmissionRecordsTest, ARecordIsRefusedForAnotherStaysBedAWrongDepartmentOrAReceivedStay) {
  Stay(1, "1", 0);
  Stay(2, "1", 0);
  // Loaded once, before any case runs, so it plays the copy a desk holds while others work. In the
  // last case the ward receives the stay after this load.
  const StayRecord loaded = *LoadStayRecord(db(), 97101);
  // The case with a setup statement has to stay last: its state change is committed and not
  // undone, so later cases would meet the same refusal.
  struct Case {
    const char* what;
    std::function<void(StayRecord&)> change;
    const char* setup;
    QString message;
  } cases[] = {
      {"another stay's bed", [](StayRecord& r) { r.bed = "NK02"; }, nullptr, "床位[NK02]已被其他病人占用,请重新选择床位!"},
      {"a bed of another ward", [](StayRecord& r) { r.bed = "WK01"; }, nullptr, "请选择正确的住院床位号!"},
      {"a department not of the ward", [](StayRecord& r) { r.dept = "外科"; }, nullptr, "请选择正确的入院科室名称!"},
      {"a ward that is none", [](StayRecord& r) { r.ward = "内科"; }, nullptr, "请选择正确的入院病区名称!"},
      {"received by the ward meanwhile", [](StayRecord&) {}, "update ZY_BRXXB0 set BRZT00 = '2' where ZYID00 = 97101",
       "该病人已被病区接收或已取消入院登记,不能修改入院信息!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.setup) {
      db().exec(c.setup);
      db().commit();
    }
    StayRecord r = loaded;
    // The diagnosis is changed in every case too, so a save that wrote something before finding
    // the error would show in the two checks below.
    r.diagnosisCode = "J20.900";
    r.diagnosisName = "急性支气管炎";
    c.change(r);
    const RecordOutcome out = SaveStayRecord(db(), r, loaded.diagnosisCode, Cashier());
    EXPECT_EQ(out.message, c.message);
    EXPECT_EQ(text("select RYZD00 || RYCWH0 from ZY_BRXXB0 where ZYID00 = 97101"), "R50.900NK01");
    EXPECT_EQ(text("select ZDM000 from BQ_BRZDXX where ID0000 = 97201"), "R50.900") << "nothing half-written";
  }
}

TEST_P(AdmissionRecordsTest, TheDeskShowsReservationButtonsOnlyOnReservationsAndGuardsItsEdits) {
  Stay(1, "0", 0);
  Stay(2, "1", 0, "ZY2026001");
  TfrmZYSF_YYBRGL f;
  f.setDatabase(&db());
  f.show();
  f.BtnQueryClick();
  ASSERT_EQ(f.RowCount(), 2);
  // Reservations are painted blue; a registration gets no colour of its own, which appears as an
  // invalid QColor. The query leaves the first row current, hence the reservation buttons below.
  EXPECT_EQ(f.RowColour(0), QColor(Qt::blue));
  EXPECT_FALSE(f.RowColour(1).isValid());
  EXPECT_TRUE(f.btnAdd->isVisible());
  EXPECT_TRUE(f.BtnDelete->isEnabled());
  f.SelectRow(1);
  EXPECT_FALSE(f.btnAdd->isVisible());
  EXPECT_FALSE(f.BtnDelete->isVisible());
  EXPECT_TRUE(f.BtnEdit->isEnabled());

  // An insured stay is not edited here.
  messages.clear();
  f.BtnEditClick();
  EXPECT_EQ(messages.texts(), QStringList{"医保病人的住院信息不能直接修改,请先取消入院登记后,再重新入院登记!"});

  // Back on the reservation: the cancel asks first, and No keeps it.
  f.SelectRow(0);
  EXPECT_TRUE(f.btnAdd->isVisible());
  messages.clear();
  // The answer to the next yes/no question is set in advance. The declined cancel has to come
  // before the accept, because afterwards the stay is no longer a reservation.
  messages.yesNoAnswers = {false};
  f.BtnDeleteClick();
  EXPECT_EQ(State(1), "0");
  messages.yesNoAnswers = {true};
  f.btnAddClick();
  EXPECT_EQ(State(1), "1");
  EXPECT_TRUE(messages.sawText("恭喜！预约病人接收成功！"));

  // The wristband is driven by the inpatient-number box.
  const struct {
    QString number, param, message;
  } wristbands[] = {
      {"", "Y", "确认是否输入住院号！"},
      {"NOSUCH", "Y", "没有找到住院号：NOSUCH对应的病人信息，请确认"},
      {"YY0001", "N", "请开启打印病人腕带标示的功能!"},
  };
  // The first two cases keep the print switch at "Y" so the message can only come from the number;
  // the third has a valid number and turns the switch off.
  for (const auto& w : wristbands) {
    setParam("ZYSF_SFDYBRSFBS", w.param);
    messages.clear();
    f.edZYH000->setText(w.number);
    f.btnRePrintWDClick();
    EXPECT_EQ(messages.texts(), QStringList{w.message});
  }
  QStringList printed;
  setParam("ZYSF_SFDYBRSFBS", "Y");
  // These hooks are shared by the whole program, and the print hook refers to the local list
  // printed. They are reset right after the click, before that list goes out of scope.
  PrintRoutines().checkBRBSPrint = [](const QString&) { return QStringLiteral("1"); };
  PrintRoutines().printBRBSCode = [&](const QString& stay, const QString&, const QString& mode) {
    printed << stay + "/" + mode;
  };
  messages.clear();
  f.edZYH000->setText("YY0001");
  f.btnRePrintWDClick();
  PrintRoutines() = PrintRoutineSet{};
  // The box holds the inpatient number YY0001, while the printer hook must receive the stay id
  // 97101.
  EXPECT_EQ(printed, QStringList{"97101/1"});
  EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_P(AdmissionRecordsTest, TheRecordEditRefusesATypedDoctorAndSavesAChosenOne) {
  Stay(1, "1", 0);
  TfrmZYSF_YYBRGL desk;
  desk.setDatabase(&db());
  desk.show();
  desk.BtnQueryClick();
  ASSERT_EQ(desk.RowCount(), 1);
  int shown = 0;
  // The callback takes the place of running the dialog: it works the form directly, and its return
  // value tells the desk whether the edit was confirmed.
  desk.setRecordEditor([&](TfrmZYSF_BRZYXX_EDIT00& e) {
    ++shown;
    EXPECT_EQ(e.edZYH000->text(), "YY0001");
    EXPECT_EQ(e.edZYYSXM->text(), "李明");
    EXPECT_EQ(e.edRZKSMC->currentText(), "内科");
    EXPECT_TRUE(e.BtnConfirm->isEnabled());
    // A name typed over without choosing a row is refused.
    e.edZYYSXM->setText("张华");
    messages.clear();
    e.BtnConfirmClick();
    EXPECT_EQ(messages.texts(), QStringList{"请从医生列表中选择住院医生!"});
    EXPECT_EQ(e.result(), QDialog::Rejected);
    // Chosen from the list, it is saved; a bed not in the ward's list is refused first.
    e.edZYYSXM->ResultFields = {"张华", "D3002", "ZH", "XW", "外科", "3002"};
    e.edZYCH00->setEditText("WK01");
    messages.clear();
    e.BtnConfirmClick();
    EXPECT_EQ(messages.texts(), QStringList{"请选择正确的住院床位号!"});
    // With the bed box cleared the save goes through, and the stay gives up NK01 without taking
    // another.
    e.edZYCH00->setEditText("");
    e.BtnConfirmClick();
    return e.result() == QDialog::Accepted;
  });
  desk.BtnEditClick();
  // The checks inside the callback count only if it ran, so this makes sure the desk opened the
  // editor exactly once.
  EXPECT_EQ(shown, 1);
  // Without NVL, a null bed would turn the whole joined text into null on PostgreSQL.
  EXPECT_EQ(text("select SXYS00 || '/' || SXYSXM || '/' || NVL(RYCWH0, '') from ZY_BRXXB0 where ZYID00 = 97101"),
            "3002/张华/");
  EXPECT_EQ(text("select CWZT00 from BM_CWK000 where CH0000 = 'NK01'"), "0");
}

// The TEST_P bodies above run only because the suite is instantiated here.
HIS_INSTANTIATE_DB_TEST(AdmissionRecordsTest);

}  // namespace
}  // namespace his::patients
