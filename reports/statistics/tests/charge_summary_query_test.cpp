// The itemised charge lines by patient and receipt on stays the test made.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "core/widgets/input_controls.h"
#include "printing/print_grid_form.h"
#include "reports/statistics/charge_summary_window.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using report_framework::Control;

// Drives the itemised charge list through its window and checks the grouping text, the filters,
// the print captions and the card lookup. SetUp commits two stays with four lines on three
// receipts, and adds the contract unit and the card that the filters need. The test runs
// unfiltered first, then with one filter at a time, and last regroups by stay and prints with what
// the widgets still hold, so the order of its steps matters.
const QDate kDay(2020, 5, 20);

class ChargeSummaryQueryTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    if (IsSkipped()) return;
    admit(471, "2", kDay.addDays(-10), {}, 301, "NK51", true);
    // The receipt numbers are kept because the grouping text ends in them. The two items on this
    // receipt make two lines with the same group.
    doc1_ = schema::SeedDemoDocument(db(), {471, nullptr, "20200512", {{1, "普通床位费", "日", 3000, 2}, {26, "氯化钠注射液", "支", 420, 2}}}, nullptr);
    doc2_ = schema::SeedDemoDocument(db(), {471, nullptr, "20200514", {{4, "住院诊查费", "次", 1000, 1}}}, nullptr);
    admit(472, "2", kDay.addDays(-8), {}, 302, "WK51");
    schema::SeedDemoDocument(db(), {472, nullptr, "20200513", {{9, "头颅CT平扫", "次", 20000, 1}}}, nullptr);
    db().exec("insert into BM_TYDWB0 (DWID00, DWBH00, DWMC00, SFYX00) values ('U98', 'U98', '测试合同单位', 'Y')");
    db().exec("update ZY_BRXXB0 set DWID00 = 'U98' where ZYID00 = 471");
    db().exec("insert into IC_YHXX00 (ICKH00, BRID00, ZT0000) values ('C472', 90472, '1')");
    db().commit();
  }
  std::unique_ptr<TfrmStatisticsWindow> window() {
    std::unique_ptr<TfrmStatisticsWindow> w(NewChargeSummaryQuery(db()));
    // The unique_ptr owns the window; with delete-on-close left on, a close would lead to a second
    // delete.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edFromDate->setDate(kDay.addDays(-10));
    w->edToDate->setDate(kDay);
    return w;
  }
  qint64 doc1_ = 0, doc2_ = 0;
};

TEST_P(ChargeSummaryQueryTest, TheLinesComeByPatientAndReceiptUnderTheFilters) {
  auto w = window();
  EXPECT_EQ(Control<TExpandComboBox>(*w, "edYYJC00")->itemText(1), QStringLiteral("演示市第一人民医院"));
  w->BtnQueryClick();
  const QString a = QStringLiteral("T471\\病人471\\市医保\\");
  // No member keeps the receipt number of 472, so that last part is taken from the row itself;
  // value(3) gives an empty string instead of failing when the row is absent.
  EXPECT_EQ(column(*w, "BZSM01"), (QStringList{a + QString::number(doc1_), a + QString::number(doc1_), a + QString::number(doc2_),
                                               QStringLiteral("T472\\病人472\\自费\\") + column(*w, "BZSM01").value(3).section('\\', 3)}));
  EXPECT_EQ(column(*w, "BZSM04"), (QStringList{"普通床位费", "氯化钠注射液", "住院诊查费", "头颅CT平扫"}));
  EXPECT_EQ(column(*w, "BZSM02"), (QStringList{"床位费", "西药费", "诊查费", "检查费"}));
  EXPECT_EQ(column(*w, "SFXM03"), (QStringList{"60.00", "8.40", "10.00", "200.00"}));
  EXPECT_EQ(w->PageControl1->tabText(0), QStringLiteral("费用明细清单"));
  struct Case {
    const char* what;
    int centre;  // the category's index, -1 "市医保"
    const char* unit, *card, *number;
    QStringList numbers;
  };
  // Each case fills all four filters, so the one before leaves nothing behind. Index 0 stands for
  // every category: 472, which is 自费, is found under it, and the print subtitle later reads 全部.
  for (const Case& c : {Case{"a category", -1, "", "", "", {"T471", "T471", "T471"}},
                        Case{"a unit", 0, "测试合同单位", "", "", {"T471", "T471", "T471"}},
                        Case{"a card", 0, "", "C472", "", {"T472"}},
                        Case{"an inpatient number", 0, "", "", "T472", {"T472"}}}) {
    SCOPED_TRACE(c.what);
    auto* centre = Control<TExpandComboBox>(*w, "edYBZXMC");
    centre->setCurrentIndex(c.centre < 0 ? centre->findText(QStringLiteral("市医保")) : c.centre);
    Control<QLineEdit>(*w, "edTYDWMC")->setText(QString::fromUtf8(c.unit));
    Control<QLineEdit>(*w, "edICKH00")->setText(QString::fromLatin1(c.card));
    Control<QLineEdit>(*w, "ZYH000")->setText(QString::fromLatin1(c.number));
    w->BtnQueryClick();
    QStringList numbers;
    for (const QString& group : column(*w, "BZSM01")) numbers << group.section('\\', 0, 0);
    EXPECT_EQ(numbers, c.numbers);
  }
  // By stay: the receipt part is the inpatient number.
  Control<QLineEdit>(*w, "ZYH000")->clear();
  Control<QLineEdit>(*w, "edICKH00")->clear();
  // Of the two stays only 471 has this unit, so its group is expected first. The category still
  // has index 0 from the last case, which the subtitle below relies on.
  Control<QLineEdit>(*w, "edTYDWMC")->setText(QStringLiteral("测试合同单位"));
  Control<QRadioButton>(*w, "rb_GHH000")->setChecked(true);
  w->BtnQueryClick();
  EXPECT_EQ(column(*w, "BZSM01").value(0), a + QStringLiteral("T471"));
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnPrint->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, Session().HospitalShortName.trimmed() + QStringLiteral("(全部)住院明细费用清单"));
  EXPECT_EQ(printing::PrintGridData().subtitle,
            QStringLiteral("统计时间:2020-05-10 至 2020-05-20    医保中心:全部    单位名称:测试合同单位"));
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("审核人:                制表人: ")));
  // The card function: an unknown or empty card is nobody.
  EXPECT_EQ(GetPatientIdByCard(db(), QStringLiteral(" C472 ")), 90472);
  EXPECT_EQ(GetPatientIdByCard(db(), QString()), 0);
  EXPECT_EQ(GetPatientIdByCard(db(), QStringLiteral("NOSUCH")), 0);
  db().rollback();
}

HIS_INSTANTIATE_DB_TEST(ChargeSummaryQueryTest);

}  // namespace
}  // namespace his::statistics
