// The charges by first and second department, counted from the test's own
// lines with their ordering and executing departments and doctors: the
// summary and the detail with their subtotals, totals and the whole, either
// side first, the patient groups, the drug classes taken out of the total
// and their columns, the item kinds' captions and the print's titles.
#include <QCheckBox>
#include <QRadioButton>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include "core/session/session_state.h"
#include "printing/print_grid_form.h"
#include "reports/statistics/department_accounting.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using report_framework::Control;
using Accounting = TFrmZYSF_KSFYHSTJ;

const QDate kDay(2023, 4, 10);

// Lines: stay, ordering and executing department, ordering doctor, item,
// cents, quantity. 742 is discharged, the others in hospital.
struct Line { qint64 stay; int ordering, executing, doctor, item; qint64 cents; int qty; };
const Line kLines[] = {
    {741, 201, 201, 3011, 1, 3000, 2},    // beds 60.00
    {741, 201, 201, 3011, 26, 420, 5},    // western drug 21.00
    {741, 201, 202, 3011, 9, 20000, 1},   // examination 200.00
    {742, 202, 202, 3021, 19, 80000, 1},  // operation 800.00
    {742, 202, 202, 3021, 30, 2500, 2},   // patent drug 50.00
    {743, 201, 201, 3012, 10, 2000, 3},   // laboratory 60.00
};

class DepartmentAccountingTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    if (IsSkipped()) return;
    admit(741, "2", kDay.addDays(-2), {}, 301);
    admit(742, "4", kDay.addDays(-2), kDay.addDays(1), 302);
    admit(743, "2", kDay.addDays(-1), {}, 301);
    for (const Line& l : kLines) {
      charge(l.stay, kDay, {{l.item, "项目", "次", l.cents, l.qty}});
      db().exec("update ZY_FYMX00 set KDKS00 = :k, ZXKS00 = :z, KDYS00 = :y where DJH000 = (select max(DJH000) from ZY_FYMX00)",
                {{":k", l.ordering}, {":z", l.executing}, {":y", l.doctor}});
    }
    db().commit();
  }
  std::unique_ptr<Accounting> window() {
    auto w = std::make_unique<Accounting>(db());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edFromDate->setDate(kDay);
    w->edToDate->setDate(kDay);
    return w;
  }
  // Each shown row as "科室1|科室2|[姓名|]合计".
  static QStringList shown(const Accounting& w) {
    QStringList out;
    for (int r = 0; r < w.Result->rowCount(); ++r) {
      QStringList cells;
      for (const char* f : {"KDKSMC", "KDYSKS", "XM0000", "XMHJ00"}) {
        const int c = w.Result->columnOfField(QLatin1String(f));
        if (c >= 0) cells << w.Result->displayText(r, c).trimmed();
      }
      out << cells.join(QLatin1Char('|'));
    }
    return out;
  }
  QString name(const char* table, const char* column, const char* key, int value) {
    return db().scalar(QStringLiteral("select %1 from %2 where %3 = :v").arg(QLatin1String(column), QLatin1String(table), QLatin1String(key)),
                       {{":v", value}}).toString().trimmed();
  }
};

TEST_P(DepartmentAccountingTest, SummaryAndDetailWithTheirTotals) {
  const QString k201 = name("BM_BMBM00", "BMMC00", "BMBH00", 201), k202 = name("BM_BMBM00", "BMMC00", "BMBH00", 202);
  const QString d3011 = name("BM_YGBM00", "ZWXM00", "YGBH00", 3011), d3012 = name("BM_YGBM00", "ZWXM00", "YGBH00", 3012),
                d3021 = name("BM_YGBM00", "ZWXM00", "YGBH00", 3021);
  struct Case {
    const char* what;
    std::vector<const char*> radios;
    QStringList expected;
  };
  // Western and herbal drugs taken out (the boxes at show): 741's 21.00.
  const Case cases[] = {
      {"summary, ordering first",
       {},
       {k201 + "|" + k201 + "|120.00", k201 + "|" + k202 + "|200.00", k201 + "|合计|320.00", k202 + "|" + k202 + "|850.00",
        k202 + "|合计|850.00", "汇总||1,170.00"}},
      {"detail, ordering first",
       {"RBXSMX"},
       {k201 + "|" + k201 + "|" + d3011 + "|60.00", k201 + "|" + k201 + "|" + d3012 + "|60.00", k201 + "|" + k201 + "|小计|120.00",
        k201 + "|" + k202 + "|" + d3011 + "|200.00", k201 + "|" + k202 + "|小计|200.00", k201 + "|合计||320.00",
        k202 + "|" + k202 + "|" + d3021 + "|850.00", k202 + "|" + k202 + "|小计|850.00", k202 + "|合计||850.00", "汇总|||1,170.00"}},
      {"summary, executing first",
       {"RBZXKS00"},
       {k201 + "|" + k201 + "|120.00", k201 + "|合计|120.00", k202 + "|" + k201 + "|200.00", k202 + "|" + k202 + "|850.00",
        k202 + "|合计|1,050.00", "汇总||1,170.00"}},
      {"in hospital", {"ckZY"}, {k201 + "|" + k201 + "|120.00", k201 + "|" + k202 + "|200.00", k201 + "|合计|320.00", "汇总||320.00"}},
      {"discharged", {"ckCY"}, {k202 + "|" + k202 + "|850.00", k202 + "|合计|850.00", "汇总||850.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto w = window();
    for (const char* r : c.radios) Control<QRadioButton>(*w, r)->click();
    w->BtnQueryClick();
    EXPECT_EQ(shown(*w), c.expected) << messages.texts().join(QLatin1Char('|')).toStdString();
  }
}

TEST_P(DepartmentAccountingTest, DrugClassesItemKindsColoursAndThePrint) {
  auto w = window();
  // At show: western and herbal ticked; the western drugs' column gone with them.
  EXPECT_EQ(w->deducted(), (QStringList{"XY", "CY"}));
  w->BtnQueryClick();
  const auto column = [&](const char* field) { return w->Result->column(w->Result->columnOfField(QLatin1String(field))); };
  EXPECT_FALSE(column("SFXM09").visible);
  EXPECT_TRUE(column("SFXM10").visible);
  EXPECT_EQ(column("SFXM10").caption, QStringLiteral("中成药费"));
  EXPECT_EQ(column("SFXM01").caption, QStringLiteral("床位费"));
  // None ticked: the stored whole and every column.
  for (const char* box : {"CBXYF00", "CBCYF01"}) Control<QCheckBox>(*w, box)->setChecked(false);
  w->BtnQueryClick();
  EXPECT_EQ(shown(*w).last(), QStringLiteral("汇总||1,191.00"));
  EXPECT_TRUE(column("SFXM09").visible);
  // The first level clears the boxes; its items by their codes' order.
  Control<QRadioButton>(*w, "ckYJHSXM")->click();
  EXPECT_TRUE(w->deducted().isEmpty());
  EXPECT_EQ(w->Result->rowCount(), 0) << "another kind closes the result";
  w->BtnQueryClick();
  QStringList captions;
  for (int n = 1; n <= 5; ++n) captions << column(QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0')).toLatin1().constData()).caption;
  EXPECT_EQ(captions, (QStringList{"床位", "检查", "化验", "手术", "药品"}));
  EXPECT_EQ(w->AccountingItemCaption(QStringLiteral("SFXM05"), QStringLiteral("1"), w->batch()), QStringLiteral("药品"));
  // The second level ticks all three: every drug out of the total and the
  // drugs' column, whose items are all drugs, gone.
  Control<QRadioButton>(*w, "ckEJHSXM")->click();
  EXPECT_EQ(w->deducted(), (QStringList{"XY", "ZCY", "CY"}));
  w->BtnQueryClick();
  EXPECT_EQ(shown(*w).last(), QStringLiteral("汇总||1,120.00"));
  EXPECT_FALSE(column("SFXM05").visible);
  EXPECT_TRUE(column("SFXM04").visible);
  // The colours: a total green, the whole red; a doctor's subtotal purple.
  const int last = w->Result->rowCount() - 1;
  EXPECT_EQ(DepartmentAccountingColours(*w->Result, last).text, kRowRed);
  EXPECT_EQ(DepartmentAccountingColours(*w->Result, last - 1).text, QColor(0, 128, 0));
  // The print shows the dates only, whatever the times.
  w->edFromTime->setTime(QTime(0, 0, 1));
  Control<QRadioButton>(*w, "RBXSMX")->click();
  w->BtnQueryClick();
  EXPECT_EQ(DepartmentAccountingColours(*w->Result, 2).text, QColor(128, 0, 128));
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, Session().HospitalShortName.trimmed() + QStringLiteral("科室分科核算明细汇总统计报表"));
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("统计日期2023-04-10 至2023-04-10"));
}

HIS_INSTANTIATE_DB_TEST(DepartmentAccountingTest);

}  // namespace
}  // namespace his::statistics
