// The in-hospital patients' charges browser on stays the test made: the
// mother's and the baby's lines, the bed use chart, the drill-downs.
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <gtest/gtest.h>

#include "charges/charge_detail_form.h"
#include "charges/tests/list_grid_support.h"
#include "core/widgets/input_controls.h"
#include "printing/print_grid_form.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "reports/statistics/ward_patient_charges.h"
#include "testing/dialog_answerer.h"

namespace his::statistics {
namespace {

using namespace testing_support;

// Admissions and periods count back from this day: stay 461 comes in on 10 May, 462 on 12 May and
// 463 on 18 May 2020. The charge dates in SetUp are fixed text and have to stay within the period
// window() sets, or their lines drop out.
const QDate kDay(2020, 5, 20);

// Stays 461 and 463 share ward 301 while 462 lies in 302, so a test can tell a move within a ward
// from a change of ward. The charges all go to 461, which makes 463 the patient without lines.
class WardPatientChargesTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    if (IsSkipped()) return;
    admit(461, "2", kDay.addDays(-10), {}, 301, "NK51");
    admit(463, "2", kDay.addDays(-2), {}, 301, "NK52");
    admit(462, "2", kDay.addDays(-8), {}, 302, "WK51");
    // The mother's lines (no name, "全部", "母亲") and a baby's.
    schema::SeedDemoDocument(db(), {461, nullptr, "20200515", {{1, "普通床位费", "日", 1000, 1}}}, nullptr);
    schema::SeedDemoDocument(db(), {461, "全部", "20200516", {{4, "住院诊查费", "次", 2000, 1}}}, nullptr);
    schema::SeedDemoDocument(db(), {461, "母亲", "20200517", {{10, "血常规", "次", 3000, 1}, {4, "住院诊查费", "次", 500, 1}}}, nullptr);
    schema::SeedDemoDocument(db(), {461, "婴儿甲", "20200518", {{9, "头颅CT平扫", "次", 4000, 1}}}, nullptr);
    // The bed condition looks a stay up through ZYID00 here and the chart counts by CWZT00, so
    // both are set for the two beds of ward 301.
    db().exec("update BM_CWK000 set ZYID00 = 461, CWZT00 = '1' where CH0000 = 'NK51'");
    db().exec("update BM_CWK000 set ZYID00 = 463, CWZT00 = '1' where CH0000 = 'NK52'");
    // The window rolls back on this same connection after its reads, which would undo rows not yet
    // committed.
    db().commit();
  }
  // The unique_ptr owns the window, so deletion on close is switched off; otherwise closing would
  // free it a second time. The period the tests count on is the one set after show(), 10 to 20 May
  // 2020.
  std::unique_ptr<TfrmZYSF_CWXX00> window() {
    auto w = std::make_unique<TfrmZYSF_CWXX00>(db());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->edFromDate->setDate(kDay.addDays(-10));
    w->show();
    w->edFromDate->setDate(kDay.addDays(-10));
    w->edToDate->setDate(kDay);
    return w;
  }
  // Row order is kept, so a position in this list is also a row of the model; choose relies on
  // that.
  static QStringList patients(const TfrmZYSF_CWXX00& w) {
    QStringList out;
    const int c = w.Patients->columnOfField(QStringLiteral("ZYH000"));
    for (int r = 0; r < w.Patients->rowCount(); ++r) out << w.Patients->editText(r, c).trimmed();
    return out;
  }
  // Making the row current fires currentRowChanged, which loads the charges, but a row that is
  // already current fires nothing. A failed assertion leaves this helper, not the calling test.
  static void choose(TfrmZYSF_CWXX00& w, const QString& number) {
    const int row = int(patients(w).indexOf(number));
    ASSERT_GE(row, 0) << number.toStdString();
    w.DBGrdCWTJ->setCurrentIndex(w.Patients->index(row, 0));
  }
};

TEST_P(WardPatientChargesTest, ThePatientsTheirLinesAndTheBedChartFollowTheChoices) {
  auto w = window();
  // Every ward's patients at once.
  EXPECT_TRUE(patients(*w).contains(QStringLiteral("T461")));
  EXPECT_TRUE(patients(*w).contains(QStringLiteral("T462")));
  choose(*w, QStringLiteral("T461"));
  w->LoadCharges();
  struct Case {
    int choice;
    QStringList amounts;  // newest first
  };
  // Seeded prices are in hundredths, so 4000 reads 40.00. The days run from 18 May back to 15 May,
  // and the two lines of the 17th keep their order within the document, 30.00 before 5.00.
  for (const Case& c : {Case{0, {"40.00", "30.00", "5.00", "20.00", "10.00"}},
                        Case{1, {"30.00", "5.00", "20.00", "10.00"}},
                        Case{2, {"40.00"}}}) {
    w->ECBMY->setCurrentIndex(c.choice);
    EXPECT_EQ(column(*w, "HJJE00"), c.amounts) << c.choice;
  }
  w->ECBMY->setCurrentIndex(0);
  EXPECT_TRUE(w->BtnTSDY->isEnabled());
  EXPECT_EQ(footer(*w, "HJJE00"), QStringLiteral("105.00"));
  // The chart of the ward: two beds in use of the test's three and the demo's.
  EXPECT_EQ(w->ChartCWXX->chart()->title(), QStringLiteral("内科病区床位使用情况"));
  ASSERT_EQ(w->Series1->count(), 2);
  EXPECT_EQ(w->Series1->slices().at(0)->brush().color(), QColor(0, 0x80, 0));
  EXPECT_EQ(w->Series1->slices().at(1)->brush().color(), QColor(0, 0, 0xFF));
  const int used = int(w->Series1->slices().at(0)->value());
  // The second slice holds the free beds, so both slices together give the ward's total.
  const int beds = used + int(w->Series1->slices().at(1)->value());
  EXPECT_EQ(used, db().scalar("select count(*) from BM_CWK000 where BQH000 = 301 and CWZT00 in ('1', '2')").toInt());
  EXPECT_EQ(beds, db().scalar("select count(*) from BM_CWK000 where BQH000 = 301").toInt());
  db().rollback();
  // Another patient of the same ward: the chart is not read again.
  const int reads = w->bedReads();
  choose(*w, QStringLiteral("T463"));
  EXPECT_EQ(w->bedReads(), reads);
  EXPECT_EQ(w->Result->rowCount(), 0);
  // A ward chosen: its patients; a bed: who lies there now.
  w->EdtCH->setText(QStringLiteral("X"));
  w->edBQMC00->setCurrentIndex(w->edBQMC00->findText(QStringLiteral("外科病区")));
  EXPECT_TRUE(w->EdtCH->text().isEmpty());
  EXPECT_TRUE(patients(*w).contains(QStringLiteral("T462")));
  EXPECT_FALSE(patients(*w).contains(QStringLiteral("T461")));
  EXPECT_EQ(w->ChartCWXX->chart()->title(), QStringLiteral("外科病区床位使用情况"));
  w->edBQMC00->setCurrentIndex(w->edBQMC00->findText(QStringLiteral("内科病区")));
  w->EdtCH->setText(QStringLiteral("52"));  // after the ward's prefix
  // Setting the text sends no returnPressed, so the load is called directly.
  w->LoadPatients();
  EXPECT_EQ(patients(*w), QStringList{QStringLiteral("T463")});
  // The admission days, only while ticked.
  w->EdtCH->clear();
  // 17 to 20 May takes in stay 463, admitted on the 18th, and leaves out 461, admitted on the
  // 10th.
  w->edFDate->setDate(kDay.addDays(-3));
  w->edTDate->setDate(kDay);
  EXPECT_FALSE(w->btn1->isEnabled());
  w->chkRYRQ->setChecked(true);
  w->btn1->click();
  EXPECT_EQ(patients(*w), QStringList{QStringLiteral("T463")});
  w->chkRYRQ->setChecked(false);
  w->LoadPatients();
  EXPECT_TRUE(patients(*w).contains(QStringLiteral("T461")));
}

TEST_P(WardPatientChargesTest, ALineOpensItsDocumentsLinesAndThePrintCarriesTheDays) {
  auto w = window();
  choose(*w, QStringLiteral("T461"));
  w->LoadCharges();
  // The "母亲" document's 诊查费 line: that item's lines of the document.
  const int row = int(column(*w, "HJJE00").indexOf(QStringLiteral("5.00")));
  w->DBGridEh1->setCurrentIndex(w->Result->index(row, 0));
  w->ShowDocumentLines();
  QStringList names;
  // ShowDocumentLines hands back no window, so the detail is looked for among the visible
  // top-level ones. If none opened, names stays empty and the comparison below fails.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<charges::TfrmZYSF_ZYBRFY_TJMX00*>(top); d && d->isVisible()) {
      names = charges::testing::GridColumn(d->DBGridEh1, "XMMC00");
      EXPECT_EQ(d->edXM0000->text(), QStringLiteral("病人461"));
      d->close();
    }
  // The same document also holds 血常规, which the item condition has to keep out.
  EXPECT_EQ(names, QStringList{QStringLiteral("住院诊查费")});
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, Session().HospitalShortName.trimmed() + QStringLiteral("在院病人费用明细信息"));
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("统计时间:2020-05-10 至 2020-05-20"));
}

// Bodies written with TEST_P do not run until they are instantiated.
HIS_INSTANTIATE_DB_TEST(WardPatientChargesTest);

}  // namespace
}  // namespace his::statistics
