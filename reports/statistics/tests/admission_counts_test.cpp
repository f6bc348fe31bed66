// The admission and discharge counts per day over stays the test admitted
// and discharged itself, counted from its own table.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "reports/statistics/admission_counts.h"
#include "reports/statistics/tests/stay_statistics_support.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using report_framework::Control;
using Counts = TfrmZYSF_BQBRRCY_BB0000;

// Stay 735 is admitted the day before this period and 737 the day after it, so both edges are
// tested.
const QDate kFrom(2020, 6, 1), kTo(2020, 6, 3);

// Stays: admitted on a day into a ward, discharged (or not) from the other
// ward it moved to; insured or not; one cancelled.
struct Stay {
  qint64 stay;
  QDate in;
  int ward;
  // An invalid date means the patient is still in hospital; leftFrom is then 0 and not used.
  QDate out;
  int leftFrom;
  bool insured;
  // A cancelled stay must not be counted on any day, even when its admission date lies in the
  // period.
  bool cancelled = false;
};
// 731 is admitted to 301 and leaves from 302, so admissions and discharges must be credited to
// different wards. 733 comes and goes on one day and counts in both. 735 counts as a discharge
// only, and 737 not at all.
const Stay kStays[] = {
    {731, {2020, 6, 1}, 301, {2020, 6, 3}, 302, true},  {732, {2020, 6, 1}, 301, {}, 0, false},
    {733, {2020, 6, 2}, 302, {2020, 6, 2}, 302, false}, {734, {2020, 6, 3}, 302, {}, 0, true},
    {735, {2020, 5, 31}, 301, {2020, 6, 1}, 301, true}, {736, {2020, 6, 2}, 301, {}, 0, true, true},
    {737, {2020, 6, 4}, 301, {}, 0, false},
};

// Writes kStays to the database, lets the window count them, and compares each cell with
// expected(), which counts the same table in plain C++. A change to kStays therefore moves both
// sides together, except for the few totals written out as literals in the tests.
class AdmissionCountsTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    // The base's skip does not end this function, so it has to leave by itself.
    if (IsSkipped()) return;
    for (const Stay& s : kStays) {
      // Cancelled is asked first, then the discharge date: "9", "4", or "2" for a patient still
      // in.
      admit(s.stay, s.cancelled ? "9" : s.out.isValid() ? "4" : "2", s.in, s.out, s.ward, "", s.insured);
      // Sets the admission ward and the current ward apart, each with its department (201 for 301,
      // 202 for 302). For 731 that gives 301/201 at admission and 302/202 now; a patient still in
      // keeps the admission ward as the current one.
      db().exec("update ZY_BRXXB0 set RYBQ00 = :w, RZKS00 = :k, DQBQ00 = :d, DQKS00 = :dk where ZYID00 = :z",
                {{":w", s.ward}, {":k", s.ward == 301 ? 201 : 202}, {":d", s.out.isValid() ? s.leftFrom : s.ward},
                 {":dk", (s.out.isValid() ? s.leftFrom : s.ward) == 301 ? 201 : 202}, {":z", s.stay}});
    }
    db().commit();
  }
  void TearDown() override {
    // The parameters are shared by the whole program, so the switch goes back here even when a
    // test fails halfway.
    Params().ParamCRYTJSFAKS = QStringLiteral("N");
    StayStatisticsTest::TearDown();
  }
  // What the test expects on a day in a ward (or its department).
  static int expected(const QDate& day, int ward, bool discharges, int patients) {
    int n = 0;
    for (const Stay& s : kStays) {
      if (s.cancelled) continue;
      // Patient kinds: 0 counts everybody, 1 the insured, 2 the others.
      if (patients == 1 && !s.insured) continue;
      if (patients == 2 && s.insured) continue;
      // The invalid date of a stay without discharge never equals a valid day, so no separate
      // check is needed. On 1 June, admissions to 301 give 2: stays 731 and 732.
      if (discharges ? (s.out == day && s.leftFrom == ward) : (s.in == day && s.ward == ward)) ++n;
    }
    return n;
  }
  std::unique_ptr<Counts> window() {
    auto w = std::make_unique<Counts>(db());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edFromDate->setDate(kFrom);
    w->edToDate->setDate(kTo);
    return w;
  }
  // The shown count of a day under the column titled `unit`.
  static QString cell(const Counts& w, const QString& day, const QString& unit) {
    const QStringList days = column(w, QStringLiteral("GHRQ00"));
    // Columns are found by caption since their field names are numbered and not tied to a ward;
    // hidden ones are passed over.
    for (int c = 0; c < w.Result->columnCount(); ++c)
      if (w.Result->column(c).visible && w.Result->column(c).caption == unit)
        return w.Result->editText(int(days.indexOf(day)), c).trimmed();
    // Never equal to a number, so the failing comparison names the column that was not found.
    return QStringLiteral("no column ") + unit;
  }
};

// Runs five combinations of direction and patient kind, then a single ward, the print and the
// clean-up on closing. Each step builds on the radio buttons and boxes the previous one left.
TEST_P(AdmissionCountsTest, EachDayPerWardWithTheDaysTotalAndTheSumRow) {
  auto w = window();
  EXPECT_FALSE(w->byDepartment());
  EXPECT_EQ(Control<QLabel>(*w, "lbSFY")->text(), QStringLiteral("病区："));
  EXPECT_GE(Control<QComboBox>(*w, "edBQMC00")->findText(QStringLiteral("内科病区")), 0);
  // With no ward picked the unit is "0", the value the procedure test below passes for AS_BQMC00.
  EXPECT_EQ(w->unitText(), QStringLiteral("0"));
  struct Case {
    bool discharges;
    bool insured, others;
    int patients;
  };
  // Neither box checked gives kind 0, the same as both checked.
  for (const Case& c : {Case{false, true, true, 0}, Case{true, true, true, 0}, Case{false, true, false, 1},
                        Case{true, false, true, 2}, Case{false, false, false, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.discharges << c.insured << c.others);
    Control<QRadioButton>(*w, c.discharges ? "RadioButton2" : "rbFPXM")->setChecked(true);
    Control<QCheckBox>(*w, "ckYB")->setChecked(c.insured);
    Control<QCheckBox>(*w, "ckFYB")->setChecked(c.others);
    EXPECT_EQ(w->patientKind(), QString::number(c.patients));
    w->BtnQueryClick();
    // Three days and the sum row, in order.
    EXPECT_EQ(column(*w, "GHRQ00"), (QStringList{QStringLiteral("2020-06-01"), QStringLiteral("2020-06-02"),
                                                  QStringLiteral("2020-06-03"), QStringLiteral("合计")}));
    EXPECT_EQ(w->Result->column(w->Result->columnOfField(QStringLiteral("GHRQ00"))).caption,
              c.discharges ? QStringLiteral("出院日期") : QStringLiteral("入院日期"));
    int all = 0;
    for (int d = 0; d < 3; ++d) {
      const QDate day = kFrom.addDays(d);
      // Summed over the two wards alone, so a stay counted under another unit would make XMHJ00
      // differ.
      int total = 0;
      for (const auto& [ward, name] : {std::pair{301, QStringLiteral("内科病区")}, std::pair{302, QStringLiteral("外科病区")}}) {
        const int n = expected(day, ward, c.discharges, c.patients);
        EXPECT_EQ(cell(*w, day.toString("yyyy-MM-dd"), name), QString::number(n)) << day.toString().toStdString() << ward;
        total += n;
      }
      EXPECT_EQ(column(*w, "XMHJ00").value(d), QString::number(total));
      all += total;
    }
    // Row 3 is the sum row. For all patients it shows 4 admissions (731 to 734) and 3 discharges
    // (735, 733, 731).
    EXPECT_EQ(column(*w, "XMHJ00").value(3), QString::number(all));
  }
  // A ward named: its column alone; the other has no map row and is hidden.
  Control<QRadioButton>(*w, "rbFPXM")->setChecked(true);
  Control<QComboBox>(*w, "edBQMC00")->setEditText(QStringLiteral("外科病区"));
  w->BtnQueryClick();
  // The numbered columns are assigned anew by each query, so a single ward takes the first one.
  EXPECT_EQ(w->ColumnCaption(QStringLiteral("GHKS01")), QStringLiteral("外科病区"));
  EXPECT_EQ(w->ColumnCaption(QStringLiteral("GHKS02")), QString());
  // The last case left both boxes clear, so everybody counts: 733 and 734.
  EXPECT_EQ(column(*w, "XMHJ00").value(3), QStringLiteral("2"));
  // The list print: the title, the unit and the period.
  Control<QCheckBox>(*w, "ckFYB")->setChecked(false);
  Control<QCheckBox>(*w, "ckYB")->setChecked(true);
  // The title follows the boxes as they stand now, without another query.
  EXPECT_EQ(w->PrintTitle(), Session().HospitalShortName.trimmed() + QStringLiteral("入院(医保)病人出入院次数报表"));
  w->BtnPrint->click();
  const QStringList printed = printedList();
  EXPECT_TRUE(printed.contains(QStringLiteral("单位: 次")));
  EXPECT_TRUE(printed.contains(QStringLiteral("日期:2020-06-01 至 2020-06-03"))) << printed.join('|').toStdString();
  EXPECT_TRUE(printed.contains(w->PrintTitle()));
  // A batch of the window's own only while it is open.
  const qint64 batch = w->batch();
  // Closing removes the batch's counts and its column map from both tables; the window object
  // itself survives, as deletion on close is off.
  w->close();
  EXPECT_EQ(db().scalar("select count(*) from BM_GHKSTJ where ID0000 = :b", {{":b", batch}}).toInt(), 0);
  EXPECT_EQ(db().scalar("select count(*) from BM_GHKSTJ_KSDY00 where ID0000 = :b", {{":b", batch}}).toInt(), 0);
}

TEST_P(AdmissionCountsTest, ByDepartmentWhenTheParameterSaysSo) {
  // Set before the window is made and shown, so that it opens by department.
  Params().ParamCRYTJSFAKS = QStringLiteral("Y");
  auto w = window();
  EXPECT_TRUE(w->byDepartment());
  EXPECT_EQ(Control<QLabel>(*w, "lbSFY")->text(), QStringLiteral("科室："));
  EXPECT_FALSE(Control<QComboBox>(*w, "edBQMC00")->isVisible());
  EXPECT_TRUE(Control<QComboBox>(*w, "edKsmc00")->isVisible());
  Control<QRadioButton>(*w, "RadioButton2")->setChecked(true);
  w->BtnQueryClick();
  // The departments own the wards one to one here: 内科 for 301, 外科 for 302.
  for (int d = 0; d < 3; ++d) {
    const QDate day = kFrom.addDays(d);
    // Discharges go by the current department, so 731 counts on 3 June for 外科, not for 内科 where it
    // was admitted.
    EXPECT_EQ(cell(*w, day.toString("yyyy-MM-dd"), QStringLiteral("内科")), QString::number(expected(day, 301, true, 0)));
    EXPECT_EQ(cell(*w, day.toString("yyyy-MM-dd"), QStringLiteral("外科")), QString::number(expected(day, 302, true, 0)));
  }
  // Shown again with the parameter back: by ward.
  Params().ParamCRYTJSFAKS = QStringLiteral("N");
  // The same window is shown again, not a new one, so showing has to switch the visible box back.
  w->hide();
  w->show();
  EXPECT_FALSE(w->byDepartment());
  EXPECT_TRUE(Control<QComboBox>(*w, "edBQMC00")->isVisible());
}

TEST_P(AdmissionCountsTest, AMalformedPeriodIsRefused) {
  StoredProc p(db(), QStringLiteral("SP_ZY_RCYCS0_RBB000"));
  // The start lies after the end. The refusal arrives as a message of the procedure, which is
  // called directly here without a window.
  p.set("AS_KSRQ00", "20200603").set("AS_JSRQ00", "20200601").set("AS_BQMC00", "0").set("AS_RCYLB0", "0").set("AS_BRLB00", "0");
  p.exec();
  EXPECT_EQ(p.userMessage(), QStringLiteral("统计时间不正确!"));
  // Ends the transaction the refused call ran in before the teardown starts.
  db().rollback();
}

HIS_INSTANTIATE_DB_TEST(AdmissionCountsTest);

}  // namespace
}  // namespace his::statistics
