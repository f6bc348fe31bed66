// The items by department counted from the test's own charges: quantities
// and income by ordering and executing department, the total row first and
// equal to the items' rows, the columns named from the run's map, the
// narrowing by department and invoice item, what closes the result, and the
// prints' labels.
#include <QComboBox>
#include <QRadioButton>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <map>

#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/print_grid_form.h"
#include "reports/statistics/items_by_department.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using report_framework::Control;
using Items = TfrmZYSF_ZYKSXM_BB;

// The windows are set to this one day, so a line dated otherwise must stay out of every expected
// sum.
const QDate kDay(2022, 5, 10);

// Lines: stay, day, item (its invoice item), cents, quantity, ordering and
// executing department.
struct Line { qint64 stay; QDate day; int item, invoice; qint64 cents; int qty; int kd, zx; };
// Each stay and item pair occurs once, which SetUp relies on when it writes the departments. By
// executing department the day's income is item 1 under 201 with 120.00 + 60.00 = 180.00, item 26
// under 202 with 42.00 + 12.60 = 54.60 and item 19 under 101 with 800.00, together 1034.60.
const Line kLines[] = {
    {711, kDay, 1, 1, 3000, 4, 201, 201},          {711, kDay, 26, 9, 420, 10, 201, 202},
    {712, kDay, 26, 9, 420, 3, 202, 202},          {712, kDay, 19, 6, 80000, 1, 202, 101},
    {713, kDay, 1, 1, 3000, 2, 202, 201},          {713, kDay.addDays(1), 21, 7, 2000, 5, 201, 201},  // the next day
};

// Charges kLines to three stays and works out the same figures from the array with expected(), so
// expectTable() can hold a window's grid against sums that never came from the statistics
// themselves.
class ItemsByDepartmentTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    // A skip in the base SetUp only returns from that function, so without this check the charges
    // would still be attempted.
    if (IsSkipped()) return;
    for (qint64 stay : {711, 712, 713}) admit(stay, "2", kDay.addDays(-3), {}, stay == 712 ? 302 : 301);
    for (const Line& l : kLines) {
      charge(l.stay, l.day, {{l.item, "项目", "次", l.cents, l.qty}});
      // charge() is given no departments, so they are written afterwards. The update finds its
      // rows by stay and item alone, without the day: a second line in kLines with the same pair
      // would overwrite the departments of the first.
      db().exec("update ZY_FYMX00 set KDKS00 = :kd, ZXKS00 = :zx where ZYID00 = :z and XMBH00 = :i",
                {{":kd", l.kd}, {":zx", l.zx}, {":z", l.stay}, {":i", l.item}});
    }
    // The charges must be committed for the second connection of the two-desk test to see them.
    db().commit();
  }
  std::unique_ptr<Items> window() {
    auto w = std::make_unique<Items>(db());
    // The unique_ptr owns the window; if closing also deleted it, it would be destroyed twice.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edFromDate->setDate(kDay);
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(kDay);
    // The period runs to the last second of the day, which keeps the line of the next day, item
    // 21, outside.
    w->edToTime->setTime(QTime(23, 59, 59));
    return w;
  }
  // The test's own cells: item → department → quantity or amount.
  static std::map<int, std::map<int, Money>> expected(bool quantities, bool ordering, int onlyInvoice = 0, int onlyDepartment = 0) {
    std::map<int, std::map<int, Money>> out;
    for (const Line& l : kLines) {
      const int department = ordering ? l.kd : l.zx;
      // Zero means no narrowing. The department filter applies to whichever side is being counted,
      // ordering or executing, not to both.
      if (l.day != kDay || (onlyInvoice && l.invoice != onlyInvoice) || (onlyDepartment && department != onlyDepartment)) continue;
      // Lines of the same item and department add up. A quantity is held as whole money units, so
      // 4 pieces become 400 cents and read back as 4, and one table type serves both kinds of
      // count.
      out[l.item][department] += quantities ? Money::fromCents(100 * l.qty) : Money::fromCents(l.cents * l.qty);
    }
    return out;
  }
  QString name(int department) {
    return db().scalar("select BMMC00 from BM_BMBM00 where BMBH00 = :b", {{":b", department}}).toString().trimmed();
  }
  QString code(int item) { return db().scalar("select BH0000 from BM_YYSFXM where SFXMID = :i", {{":i", item}}).toString().trimmed(); }
  static QString cell(const TfrmStatisticsWindow& w, int row, const QString& field) {
    // A missing column gives a text that no expected value equals, so the comparison fails
    // readably instead of reading column -1.
    const int c = w.Result->columnOfField(field);
    return c < 0 ? QStringLiteral("<none>") : w.Result->displayText(row, c).trimmed();
  }
  // The shown rows against the sums: the total first, the items by code
  // descending, each department's column under its name.
  void expectTable(const Items& w, const std::map<int, std::map<int, Money>>& cells) {
    std::map<int, Money> byDepartment;
    Money all;
    std::vector<std::pair<QString, int>> byCode;
    for (const auto& [item, row] : cells) {
      byCode.push_back({code(item), item});
      // Both sums are in the loop body, joined by the comma. For executing income this leaves
      // 800.00 for 101, 180.00 for 201, 54.60 for 202 and 1034.60 in all.
      for (const auto& [d, m] : row) byDepartment[d] += m, all += m;
    }
    // Sorting through reverse iterators puts the largest code first; the codes compare as text.
    std::sort(byCode.rbegin(), byCode.rend());
    // One row more than the items, for the total. A failure here leaves only this helper, and the
    // message adds what the window told the user.
    ASSERT_EQ(w.Result->rowCount(), int(cells.size()) + 1) << messages.texts().join('|').toStdString();
    // The department cells unformatted, a department without the item 0.
    const auto text = [](const Money& m) { return QString::number(m.toDouble()); };
    // The columns: each department in code order, named.
    std::map<int, QString> fieldOf;
    int n = 0;
    for (const auto& [d, m] : byDepartment) {
      // The map runs by ascending department number, and the fields are numbered from 01 in that
      // order: 101, 201 and 202 become SFXM01, SFXM02 and SFXM03. The fields are numbered anew for
      // each result, so by ordering department SFXM01 is 201.
      fieldOf[d] = QStringLiteral("SFXM%1").arg(++n, 2, 10, QLatin1Char('0'));
      const GridColumnSpec c = w.Result->column(w.Result->columnOfField(fieldOf[d]));
      EXPECT_EQ(c.caption, name(d));
      EXPECT_TRUE(c.visible);
      EXPECT_EQ(w.DepartmentColumnCaption(fieldOf[d]), name(d));
    }
    // The first field after the last department must be hidden: SFXM04 with three departments,
    // SFXM03 with two.
    EXPECT_FALSE(w.Result->column(w.Result->columnOfField(QStringLiteral("SFXM%1").arg(n + 1, 2, 10, QLatin1Char('0')))).visible);
    EXPECT_FALSE(w.Result->column(w.Result->columnOfField(QStringLiteral("SFXM400"))).visible);
    EXPECT_EQ(cell(w, 0, "XMMC00"), QStringLiteral("总 计"));
    // The row sum is formatted with grouping and two decimals, unlike the plain department cells,
    // even when quantities are counted.
    EXPECT_EQ(cell(w, 0, "XMHJ00"), FormatGridNumber(all.toDouble(), QStringLiteral("#,###.00")));
    for (const auto& [d, m] : byDepartment) EXPECT_EQ(cell(w, 0, fieldOf[d]), text(m)) << d;
    for (int r = 0; r < int(byCode.size()); ++r) {
      const int item = byCode[size_t(r)].second;
      SCOPED_TRACE(item);
      EXPECT_EQ(cell(w, r + 1, "BH0000"), byCode[size_t(r)].first);
      // The catalogue's price beside the item.
      EXPECT_EQ(cell(w, r + 1, "SFJE00"),
                FormatGridNumber(db().scalar("select SFJE00 from BM_YYSFXM where SFXMID = :i", {{":i", item}}).toDouble(),
                                 QStringLiteral("#,###.00")));
      Money whole;
      // Goes through the departments of the whole result, not just the item's own, so the empty
      // cells are checked too: item 19 was executed only in 101 and must show 0 under 201 and 202.
      for (const auto& [d, m] : byDepartment) {
        const auto at = cells.at(item).find(d);
        EXPECT_EQ(cell(w, r + 1, fieldOf[d]), at == cells.at(item).end() ? QStringLiteral("0") : text(at->second)) << d;
        if (at != cells.at(item).end()) whole += at->second;
      }
      EXPECT_EQ(cell(w, r + 1, "XMHJ00"), FormatGridNumber(whole.toDouble(), QStringLiteral("#,###.00")));
    }
  }
};

TEST_P(ItemsByDepartmentTest, QuantitiesAndIncomeByOrderingAndExecutingDepartment) {
  struct Case { bool quantities, ordering; const char* counted; };
  const Case cases[] = {{false, false, "按执行科室统计收入"}, {true, false, "按执行科室统计数量"},
                        {false, true, "按开单科室统计收入"}, {true, true, "按开单科室统计数量"}};
  auto w = window();
  EXPECT_FALSE(w->BtnPrint->isEnabled());
  // All four counts run in the same window, so rows or column captions left from the previous run
  // would show up as differences.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counted);
    Control<QRadioButton>(*w, c.quantities ? "ckSLTJ" : "ckSRTJ")->setChecked(true);
    Control<QRadioButton>(*w, c.ordering ? "rbKDKS" : "rbZXKS")->setChecked(true);
    w->BtnQueryClick();
    expectTable(*w, expected(c.quantities, c.ordering));
    EXPECT_TRUE(w->BtnPrint->isEnabled());
    // The two prints say what was counted, each in its own words.
    EXPECT_EQ(w->PeriodLineText(), QStringLiteral("时间:2022-05-10 00:00:00 至 2022-05-10 23:59:59(%1)").arg(QString::fromUtf8(c.counted)));
    w->BtnPrint->click();
    const QString listed = printedList().join('|');
    // The printed list words its period differently from PeriodLineText, with another label and no
    // spaces around the 至, and its unit follows the choice of quantity or income.
    for (const QString& part : {QStringLiteral("日期:2022-05-10 00:00:00至2022-05-10 23:59:59(%1)").arg(QString::fromUtf8(c.counted)),
                                c.quantities ? QStringLiteral("单位: 次") : QStringLiteral("单位: 元"), QStringLiteral("项目名称")})
      EXPECT_TRUE(listed.contains(part)) << part.toStdString() << listed.toStdString();
  }
  EXPECT_EQ(w->ListTitle(), Session().HospitalShortName.trimmed() + QStringLiteral("住院科室项目报表(全 部)"));
  {
    // The answerer has to exist before the click, since a modal dialog would hold the click until
    // it is answered.
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, w->ListTitle());
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("审核人:_________    制表人: ")));
  // A field beyond the departments of the result has an empty caption.
  EXPECT_EQ(w->DepartmentColumnCaption(QStringLiteral("SFXM100")), QString());
}

TEST_P(ItemsByDepartmentTest, NarrowedByDepartmentAndInvoiceItemAndWhatClosesTheResult) {
  auto w = window();
  auto* departments = Control<QComboBox>(*w, "edZXKSMC");
  departments->setCurrentIndex(departments->findText(name(202)));
  w->BtnQueryClick();
  // No radio button has been touched, so this also checks the starting choice, income by executing
  // department. Department 202 leaves item 26 alone with 42.00 + 12.60 = 54.60, in a single
  // column.
  expectTable(*w, expected(false, false, 0, 202));
  // The branch and the invoice item leave the result; they narrow the next run.
  auto* items = Control<TExpandComboBox>(*w, "edfpxm00");
  // Values holds the codes beside the shown texts, so the entry is found by its code 9.
  items->setCurrentIndex(items->Values.indexOf(QStringLiteral("9")));
  EXPECT_GT(w->Result->rowCount(), 0);
  departments->setCurrentIndex(0);
  EXPECT_EQ(w->Result->rowCount(), 0) << "another department closes the result";
  w->BtnQueryClick();
  // Index 0 lifted the department filter, so only invoice item 9 narrows now, which is item 26.
  expectTable(*w, expected(false, false, 9));
  EXPECT_EQ(w->ListTitle(), Session().HospitalShortName.trimmed() + QStringLiteral("住院科室项目报表(西药费)"));
  // Both buttons are the ones not yet checked, because checking a checked button signals nothing.
  // Each round queries first, as the round before emptied the grid.
  for (const char* name : {"rbKDKS", "ckSLTJ"}) {
    w->BtnQueryClick();
    Control<QRadioButton>(*w, name)->setChecked(true);
    EXPECT_EQ(w->Result->rowCount(), 0) << name;
  }
  w->BtnQueryClick();
  w->edToDate->setDate(kDay.addDays(1));
  EXPECT_EQ(w->Result->rowCount(), 0) << "another day closes the result";
}

// The material items: the charged materials of the day (the invoice item's
// class 'CL'), the common ones or all, each department's column summed.
TEST_P(ItemsByDepartmentTest, MaterialItemsCommonOrAllWithTheDepartmentsSummed) {
  // Materials: 23, 24 and 25 (卫生材料费), charged beside the other lines.
  const Line materials[] = {{711, kDay, 23, 8, 100, 6, 201, 201}, {712, kDay, 24, 8, 350, 2, 202, 202},
                            {713, kDay, 25, 8, 250, 4, 201, 202}, {713, kDay, 23, 8, 100, 1, 202, 202}};
  for (const Line& l : materials) {
    charge(l.stay, l.day, {{l.item, "材料", "支", l.cents, l.qty}});
    // These items are charged next to the earlier lines, so only the newest charge of the stay and
    // item, the one with the largest DJH000, gets the departments.
    db().exec("update ZY_FYMX00 set KDKS00 = :kd, ZXKS00 = :zx where ZYID00 = :z and XMBH00 = :i and KDKS00 <> 0 and"
              " JZDH00 = 0 and DJH000 = (select max(DJH000) from ZY_FYMX00 where ZYID00 = :z2 and XMBH00 = :i2)",
              {{":kd", l.kd}, {":zx", l.zx}, {":z", l.stay}, {":i", l.item}, {":z2", l.stay}, {":i2", l.item}});
  }
  db().commit();
  auto w = std::make_unique<Tfrm_clcxtj>(db());
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  w->edFromDate->setDate(kDay);
  w->edFromTime->setTime(QTime(0, 0, 0));
  w->edToDate->setDate(kDay);
  w->edToTime->setTime(QTime(23, 59, 59));
  EXPECT_TRUE(w->commonOnly());
  // No common list yet: nothing, and nothing to print.
  w->BtnQueryClick();
  // Unlike the items window, this one has no total row, so an empty result has no rows at all.
  EXPECT_EQ(w->Result->rowCount(), 0);
  EXPECT_FALSE(w->BtnPrint->isEnabled());
  // Lists 23 and 25 as common and leaves 24 out, so the two choices below give different rows.
  db().exec("insert into XT_CYCLXM (BH0000, CYBZ00, SFXMID) values (1, '0', 23), (2, '0', 25)");
  db().commit();
  struct Case { const char* list; std::set<int> items; bool quantities; };
  // By executing department the common income is 6.00 for 201 and 1.00 + 10.00 = 11.00 for 202;
  // the quantities of all three are 6 for 201 and 1 + 2 + 4 = 7 for 202.
  const Case cases[] = {{"RadioButton1", {23, 25}, false}, {"RadioButton2", {23, 24, 25}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    Control<QRadioButton>(*w, c.list)->setChecked(true);
    Control<QRadioButton>(*w, c.quantities ? "ckSLTJ" : "ckSRTJ")->setChecked(true);
    auto* departments = Control<QComboBox>(*w, "edZXKSMC");
    // An emptied department box stands for all departments, and the query writes that text back
    // into it.
    departments->setEditText(QString());
    w->BtnQueryClick();
    EXPECT_EQ(departments->currentText(), QStringLiteral("所有科室"));
    // The test's own cells of the listed materials by executing department.
    std::map<int, std::map<int, Money>> cells;
    std::map<int, Money> byDepartment;
    for (const Line& l : materials)
      if (c.items.count(l.item)) {
        const Money m = c.quantities ? Money::fromCents(100 * l.qty) : Money::fromCents(l.cents * l.qty);
        cells[l.item][l.zx] += m;
      }
    ASSERT_EQ(w->Result->rowCount(), int(cells.size())) << messages.texts().join('|').toStdString();
    QStringList names, want;
    for (int r = 0; r < w->Result->rowCount(); ++r) names << cell(*w, r, "XMMC00");
    for (const auto& [item, row] : cells)
      want << db().scalar("select XMMC00 from BM_YYSFXM where SFXMID = :i", {{":i", item}}).toString().trimmed();
    // Both lists are sorted, so the check covers which materials are shown and not their order.
    std::sort(names.begin(), names.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(names, want);
    // Each captioned department column sums the listed materials under itself.
    for (int col = 0; col < w->Result->columnCount(); ++col) {
      const GridColumnSpec spec = w->Result->column(col);
      if (!spec.field.startsWith(QStringLiteral("SFXM"), Qt::CaseInsensitive) || !spec.visible) continue;
      EXPECT_EQ(spec.caption, w->GetDeptCaption(spec.field));
      Money expectedSum;
      // The column is tied to its department through the caption, so the cells are matched by
      // department name.
      for (const auto& [item, row] : cells)
        for (const auto& [d, m] : row)
          if (name(d) == spec.caption) expectedSum += m;
      // The footer's grouping commas are removed before parsing, and a text that does not parse
      // counts as zero.
      EXPECT_EQ(Money::parse(QString(footer(*w, spec.field)).remove(',')).value_or(Money()), expectedSum) << spec.caption.toStdString();
    }
    EXPECT_EQ(footer(*w, QStringLiteral("XMMC00")), QStringLiteral("合计:"));
    EXPECT_TRUE(w->BtnPrint->isEnabled());
  }
  EXPECT_EQ(w->ListTitle(), Session().HospitalShortName.trimmed() + QStringLiteral("住院科室项目报表"));
  // The line reflects the last case run, which counted quantities.
  EXPECT_EQ(w->PeriodLineText(), QStringLiteral("时间:2022-05-10 00:00:00 至 2022-05-10 23:59:59(按执行科室统计数量)"));
}

TEST_P(ItemsByDepartmentTest, TwoDesksEachSeeOnlyTheirBatch) {
  // Declared before the window that uses it, so the connection is destroyed after that window.
  std::unique_ptr<Database> second = openSecondConnection(QStringLiteral("second_items_desk"));
  auto a = window();
  auto b = std::make_unique<Items>(*second);
  b->setAttribute(Qt::WA_DeleteOnClose, false);
  b->show();
  b->edFromDate->setDate(kDay);
  b->edFromTime->setTime(QTime(0, 0, 0));
  b->edToDate->setDate(kDay);
  b->edToTime->setTime(QTime(23, 59, 59));
  Control<QRadioButton>(*b, "ckSLTJ")->setChecked(true);
  Control<QRadioButton>(*b, "rbKDKS")->setChecked(true);
  // Both queries run before either grid is checked, with different choices, so a batch overwritten
  // by the other desk would show.
  a->BtnQueryClick();
  b->BtnQueryClick();
  expectTable(*a, expected(false, false));
  expectTable(*b, expected(true, true));
  const qint64 batchA = a->batch(), batchB = b->batch();
  ASSERT_NE(batchA, batchB);
  const auto rowsOf = [&](const char* table, qint64 batch) {
    return db().scalar(QStringLiteral("select count(*) from %1 where ID0000 = :b").arg(QLatin1String(table)), {{":b", batch}}).toInt();
  };
  // Closing a window deletes its own batch from both work tables; the other desk's rows, three
  // items and the total, must remain.
  a->close();
  EXPECT_EQ(rowsOf("BM_YYSFTJ", batchA), 0);
  EXPECT_EQ(rowsOf("BM_GHKSTJ_KSDY00", batchA), 0);
  EXPECT_EQ(rowsOf("BM_YYSFTJ", batchB), int(expected(true, true).size()) + 1);
  db().rollback();
  b->close();
  EXPECT_EQ(rowsOf("BM_YYSFTJ", batchB), 0);
  db().rollback();
}

// The TEST_P bodies above run only through this instantiation.
HIS_INSTANTIATE_DB_TEST(ItemsByDepartmentTest);

}  // namespace
}  // namespace his::statistics
