// The patient flow of a day and of a period over stays the test admitted,
// moved and discharged itself; every figure counted by hand from them.
#include <QComboBox>
#include <QRadioButton>
#include <QTabBar>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "reports/statistics/patient_flow.h"
#include "reports/statistics/tests/stay_statistics_support.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using report_framework::Control;
using Flow = TfrmBq_Brldtj;

// 781 in 内科 from 09-01 to 09-05; 782 admitted to 内科 on 09-02 and moved
// to 外科 on 09-03; 783 in 外科 since 08-30; 784 a temporary stay in 外科
// from 09-03 to 09-04; 785 cancelled.
class PatientFlowTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    if (IsSkipped()) return;
    admit(781, "4", {2020, 9, 1}, {2020, 9, 5}, 301);
    admit(782, "2", {2020, 9, 2}, {}, 302);
    admit(783, "2", {2020, 8, 30}, {}, 302);
    admit(784, "4", {2020, 9, 3}, {2020, 9, 4}, 302);
    admit(785, "9", {2020, 9, 2}, {}, 301);
    db().exec("update ZY_BRXXB0 set LSZYBZ = '1' where ZYID00 = 784");
    db().exec("insert into ZY_BRLDB0 (ZYID00, BQ0000, QSRQ00, QSSJ00, JSRQ00, JSSJ00) values (782, 301, '20200902', '09:00:00',"
              " '20200903', '10:00:00')");
    db().commit();
  }
  int beds(int ward) { return db().scalar("select count(*) from BM_CWK000 where BQH000 = :w", {{":w", ward}}).toInt(); }
  std::unique_ptr<Flow> window() {
    auto w = std::make_unique<Flow>(db());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    return w;
  }
  // A ward's row of the page shown: TEMP01 on.
  static QStringList row(const Flow& w, const QString& ward) {
    const int r = int(column(w, QStringLiteral("BMMC00")).indexOf(ward));
    QStringList out;
    for (int i = 1; i <= 8; ++i) out << column(w, QStringLiteral("TEMP%1").arg(i, 2, 10, QLatin1Char('0'))).value(r);
    return out;
  }
  // The figures of the day page (eight) or of the period page (seven).
  static QStringList figures(std::initializer_list<int> values) {
    QStringList out;
    for (int v : values) out << QString::number(v);
    return out;
  }
  static QStringList periodRow(const Flow& w, const QString& ward) { return row(w, ward).mid(0, 7); }
};

TEST_P(PatientFlowTest, ADayAndAPeriodOfEveryStay) {
  auto w = window();
  EXPECT_FALSE(w->edToDate->isVisible());
  w->edFromDate->setDate(QDate(2020, 9, 3));
  w->edToDate->setDate(QDate(2020, 9, 3));
  w->BtnQueryClick();
  EXPECT_EQ(w->procedure(), QStringLiteral("SP_ZY_ZY_BRLDTJ"));
  // In at the end of 09-03, admitted, registered out, in, out, beds, empty, extra.
  const int n = beds(301), s = beds(302);
  EXPECT_EQ(row(*w, QStringLiteral("内科病区")),
            figures({1, 0, 0, 0, 1, n, std::max(0, n - 1), std::max(0, 1 - n)}));
  EXPECT_EQ(row(*w, QStringLiteral("外科病区")),
            figures({3, 1, 0, 1, 0, s, std::max(0, s - 3), std::max(0, 3 - s)}));
  EXPECT_EQ(footer(*w, "BMMC00"), QStringLiteral("合计："));
  EXPECT_EQ(footer(*w, "TEMP01"), QString::number(4 + 0));  // every ward of the test hospital
  // The period page: from 09-01 to 09-04; the day page's rows are gone.
  w->PageControl1->setCurrentIndex(Flow::kPeriod);
  EXPECT_TRUE(w->edToDate->isVisible());
  w->edFromDate->setDate(QDate(2020, 9, 1));
  w->edToDate->setDate(QDate(2020, 9, 4));
  w->BtnQueryClick();
  // At the start, admitted, discharged, in, out, at the end (the identity), bed days.
  QStringList internal = figures({0, 2, 0, 0, 1, 1, 5});
  QStringList surgical = figures({1, 1, 1, 1, 0, 2, 7});
  EXPECT_EQ(periodRow(*w, QStringLiteral("内科病区")), internal);
  EXPECT_EQ(periodRow(*w, QStringLiteral("外科病区")), surgical);
  w->PageControl1->setCurrentIndex(Flow::kDay);
  EXPECT_EQ(w->Result->rowCount(), 0);
  // A reversed period runs nothing.
  w->edToDate->setDate(QDate(2020, 8, 31));
  EXPECT_FALSE(w->CheckPeriod());
  EXPECT_TRUE(messages.sawText(QStringLiteral("开始日期大于或等于终止日期！")));
}

TEST_P(PatientFlowTest, TheOrdinaryOrTheTemporaryStaysByWardOrDepartment) {
  auto w = window();
  w->PageControl1->setCurrentIndex(Flow::kPeriod);
  w->edFromDate->setDate(QDate(2020, 9, 1));
  w->edToDate->setDate(QDate(2020, 9, 4));
  auto* kind = Control<TExpandComboBox>(*w, "ExpandComboBox1");
  // The ordinary stays: 784 left out, by the ward-side procedure.
  kind->setCurrentIndex(1);
  EXPECT_EQ(w->procedure(), QStringLiteral("SP_ZY_BQ_BRLDTJ"));
  w->BtnQueryClick();
  EXPECT_EQ(periodRow(*w, QStringLiteral("外科病区")), figures({1, 0, 0, 1, 0, 2, 6}));
  // The temporary ones: 784 alone.
  kind->setCurrentIndex(2);
  w->BtnQueryClick();
  EXPECT_EQ(periodRow(*w, QStringLiteral("外科病区")), figures({0, 1, 1, 0, 0, 0, 1}));
  EXPECT_EQ(periodRow(*w, QStringLiteral("内科病区")), figures({0, 0, 0, 0, 0, 0, 0}));
  // By department: 内科 and 外科 hold their wards' figures; the first column retitled.
  kind->setCurrentIndex(0);
  Control<QRadioButton>(*w, "RadioButton2")->setChecked(true);
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->column(w->Result->columnOfField(QStringLiteral("BMMC00"))).caption, QStringLiteral("科室名称"));
  EXPECT_EQ(periodRow(*w, QStringLiteral("内科")), figures({0, 2, 0, 0, 1, 1, 5}));
  Control<QRadioButton>(*w, "RadioButton1")->setChecked(true);
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->column(w->Result->columnOfField(QStringLiteral("BMMC00"))).caption, QStringLiteral("病区名称"));
  // The ward-and-department rows show the department beside the ward.
  Control<QRadioButton>(*w, "RadioButton3")->setChecked(true);
  w->BtnQueryClick();
  EXPECT_TRUE(w->Result->column(w->Result->columnOfField(QStringLiteral("KSMC00"))).visible);
  EXPECT_EQ(column(*w, "KSMC00").value(int(column(*w, "BMMC00").indexOf(QStringLiteral("外科病区")))), QStringLiteral("外科"));
  // The list print of the page shown.
  w->BtnPrint->click();
  const QStringList printed = printedList();
  EXPECT_TRUE(printed.contains(Session().HospitalShortName.trimmed() + QStringLiteral("病人流动统计")));
  EXPECT_TRUE(printed.contains(QStringLiteral("统计日期: 2020.09.01 至 2020.09.04"))) << printed.join('|').toStdString();
}

TEST_P(PatientFlowTest, TwoDesksAtOnceEachSeeTheirOwnFigures) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two connections at once on the server";
  std::unique_ptr<Database> second = openSecondConnection(QStringLiteral("second_desk"));
  auto mine = window();
  auto other = std::make_unique<Flow>(*second);
  other->setAttribute(Qt::WA_DeleteOnClose, false);
  other->show();
  for (Flow* w : {mine.get(), other.get()}) {
    w->edFromDate->setDate(QDate(2020, 9, 3));
    w->edToDate->setDate(QDate(2020, 9, 3));
  }
  Control<TExpandComboBox>(*other, "ExpandComboBox1")->setCurrentIndex(2);
  mine->BtnQueryClick();
  other->BtnQueryClick();
  mine->BtnQueryClick();
  EXPECT_EQ(row(*mine, QStringLiteral("外科病区")).value(0), QStringLiteral("3"));
  EXPECT_EQ(row(*other, QStringLiteral("外科病区")).value(0), QStringLiteral("1"));
  other->close();
  mine->close();
}

HIS_INSTANTIATE_DB_TEST(PatientFlowTest);

}  // namespace
}  // namespace his::statistics
