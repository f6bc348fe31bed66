// The admission and discharge query on stays of every category the test
// admits, charges, pays and settles itself, and the front page of a stay
// charged under 21 front-page items.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/widgets/input_controls.h"
#include "printing/layout_form.h"
#include "printing/print_grid_form.h"
#include "printing/tests/printing_test_support.h"
#include "reports/statistics/admission_discharge_query.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"

namespace his::statistics {
namespace {

using namespace testing_support;

// Each test admits its own stays around today's date, books money on them and checks what the
// query window or the front page shows. Sums are compared with the amounts the booking helpers
// returned, so prices and expectations cannot drift apart. The test hospital's other stays may
// appear in the grid, which is why rows are found by the "T" numbers.
class AdmissionDischargeQueryTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    if (IsSkipped()) return;
    // The front page test fills a shipped layout, which must be in the program directory before a
    // form is built from it.
    printing::testing::InstallShippedLayouts(programDir());
  }
  static QComboBox* kind(TfrmStatisticsWindow& w) { return w.findChild<QComboBox*>(QStringLiteral("edTJLB00")); }
  static TExpandComboBox* expand(TfrmStatisticsWindow& w, const char* name) {
    return w.findChild<TExpandComboBox*>(QString::fromLatin1(name));
  }
  // The test's own stays among the rows (the test hospital has stays of its own).
  static QStringList stays(const TfrmStatisticsWindow& w) {
    return column(w, QStringLiteral("ZYH000")).filter(QRegularExpression(QStringLiteral("^T")));
  }
  static int rowOf(const TfrmStatisticsWindow& w, const QString& number) {
    return int(column(w, QStringLiteral("ZYH000")).indexOf(number));
  }
};

// Books seven stays with different states, then walks one window through all five categories, the
// narrowing conditions, the row colours and a change of branch. The window is never reopened, so
// each step starts with the conditions the one before left.
TEST_P(AdmissionDischargeQueryTest, EveryCategoryListsItsStaysWithTheSumsTheTestBooked) {
  // Days in hospital are counted up to today for patients still in, so the stays must move with
  // the clock.
  const QDate d = QDate::currentDate();
  admit(201, "4", d.addDays(-5), d.addDays(-1), 301);
  admit(202, "2", d.addDays(-3), {}, 301, "NK51");
  admit(203, "1", d);
  admit(204, "23", d.addDays(-10), {}, 301, "NK52");
  admit(205, "3", d.addDays(-4), {}, 302, "WK51");
  // 205 has no discharge date, only this registration of yesterday, which puts it inside the
  // period.
  db().exec("update ZY_BRXXB0 set CYDJRQ = :r where ZYID00 = 205", {{":r", Day(d.addDays(-1))}});
  admit(206, "4", d.addDays(-2), d.addDays(-2), 302);
  admit(207, "2", d.addDays(-1), {}, 302, "WK52", true);
  db().commit();
  // 201: a bed, an examination, two drugs, one of them in the catalogue.
  const Money c201 = charge(201, d.addDays(-4),
                            {{1, "普通床位费", "日", 3000, 3}, {9, "头颅CT平扫", "次", 20000, 1},
                             {26, "氯化钠注射液", "支", 420, 2}, {27, "葡萄糖注射液", "支", 560, 1}});
  // Only item 27 gets the 0.1 share, so its 5.60 counts as inside the catalogue and the 8.40 of
  // item 26 as outside.
  db().exec("update ZY_FYMX00 set ZFBL00 = 0.1 where ZYID00 = 201 and XMBH00 = 27");
  db().commit();
  const Money p201 = deposit(201, 50000);
  const qint64 s201 = settle(201, d.addDays(-1));
  // Written into the settlement itself, so the settlement number must be known first; it reappears
  // as 50.00 in BCHJJE.
  db().exec("update ZY_JZB000 set TCJJZF = 50 where JZDH00 = :j", {{":j", s201}});
  db().commit();
  const Money c202 = charge(202, d.addDays(-2), {{1, "普通床位费", "日", 3000, 2}});
  const Money p202 = deposit(202, 30000);
  const Money c206 = charge(206, d.addDays(-2), {{4, "住院诊查费", "次", 1000, 1}});
  settle(206, d.addDays(-2));
  charge(207, d, {{4, "住院诊查费", "次", 1000, 2}});

  auto w = open(NewAdmissionDischargeQuery, d.addDays(-5), d, false);
  EXPECT_EQ(kind(*w)->currentText(), QStringLiteral("在院病人"));
  kind(*w)->setCurrentText(QStringLiteral("出院病人"));
  // Changing the category is enough to run the query, with no click on the button. The test stops
  // here on a mismatch, since the cells below are read by row.
  ASSERT_EQ(stays(*w), (QStringList{QStringLiteral("T201"), QStringLiteral("T206")})) << "the category runs at once";
  // The footer sums every row of the grid: 304.00 of T201 and 10.00 of T206 make 314.00. It holds
  // as long as the test hospital has no discharged stay of its own in the period, which the count
  // of 2 below also checks.
  EXPECT_EQ(footer(*w, "FYJE00"), (c201 + c206).toString(2));
  EXPECT_EQ(footer(*w, "YJJZE0"), p201.toString(2));
  EXPECT_EQ(footer(*w, "ZYH000"), QStringLiteral("2"));
  const int r = rowOf(*w, QStringLiteral("T201"));
  const auto cell = [&](const char* field, int row) { return column(*w, QString::fromLatin1(field)).at(row); };
  // From five days ago to yesterday is 4 days; the discharge day is not added. A stay within one
  // day still counts as 1, not 0.
  EXPECT_EQ(cell("ZYTS00", r), QStringLiteral("4"));
  EXPECT_EQ(cell("ZYTS00", rowOf(*w, QStringLiteral("T206"))), QStringLiteral("1")) << "in and out on one day";
  EXPECT_EQ(cell("JCHJJE", r), QStringLiteral("200.00"));
  EXPECT_EQ(cell("NLHJJE", r), QStringLiteral("5.60"));
  EXPECT_EQ(cell("BCHJJE", r), QStringLiteral("50.00"));
  // Both drugs together: 2 x 4.20 and 5.60.
  EXPECT_EQ(cell("YPZJE0", r), QStringLiteral("14.00"));
  EXPECT_EQ(cell("QZFYBL", r), QStringLiteral("60")) << "8.40 of 14.00 outside the catalogue";
  // The drug column is shown for discharged patients and hidden in the other four categories, so
  // its visibility is checked on both sides.
  const int drugs = w->Result->columnOfField(QStringLiteral("YPZJE0"));
  EXPECT_TRUE(w->Result->column(drugs).visible);
  auto* footerLine = w->findChild<QLabel*>(QStringLiteral("lblFooter"));
  ASSERT_NE(footerLine, nullptr);
  EXPECT_TRUE(footerLine->text().contains(QStringLiteral("药品合计：14.00"))) << footerLine->text().toStdString();
  // The front page only on a discharged row.
  w->DBGridEh1->setCurrentIndex(w->Result->index(r, 0));
  EXPECT_TRUE(w->RowButton(QStringLiteral("BitPrint_BASY"))->isEnabled());

  struct Case {
    const char* category;
    QStringList stays;
  };
  // T204 came ten days ago, before the period, and yet is listed as in hospital, but not among the
  // admissions. T203, not yet received, is an admission without being in hospital. T201 was
  // admitted on the period's first day and is included.
  const Case cases[] = {
      {"在院病人", {"T202", "T204", "T207"}},
      {"挂床病人", {"T204"}},
      {"出院登记", {"T205"}},
      {"入院病人", {"T201", "T202", "T203", "T205", "T206", "T207"}},
  };
  for (const Case& c : cases) {
    kind(*w)->setCurrentText(QString::fromUtf8(c.category));
    QStringList got = stays(*w);
    // Sorted because only the membership matters here, not the window's order.
    got.sort();
    EXPECT_EQ(got, c.stays) << c.category;
    EXPECT_FALSE(w->Result->column(w->Result->columnOfField(QStringLiteral("YPZJE0"))).visible) << c.category;
  }
  // In hospital: days to today, the drug figures zero and hidden, their sum
  // gone from the footer line.
  kind(*w)->setCurrentText(QStringLiteral("在院病人"));
  EXPECT_FALSE(footerLine->text().contains(QStringLiteral("药品合计"))) << footerLine->text().toStdString();
  // Admitted three days ago and still in: 3 days up to today.
  EXPECT_EQ(cell("ZYTS00", rowOf(*w, QStringLiteral("T202"))), QStringLiteral("3"));
  EXPECT_EQ(cell("YPZJE0", rowOf(*w, QStringLiteral("T202"))), QStringLiteral("0.00"));
  EXPECT_EQ(cell("FYJE00", rowOf(*w, QStringLiteral("T202"))), c202.toString(2));
  EXPECT_EQ(cell("YJJZE0", rowOf(*w, QStringLiteral("T202"))), p202.toString(2));
  // Any row will do, since a patient in hospital has no front page to print.
  w->DBGridEh1->setCurrentIndex(w->Result->index(0, 0));
  EXPECT_FALSE(w->RowButton(QStringLiteral("BitPrint_BASY"))->isEnabled());
  // Narrowed by fee category, ward and branch, each a bind.
  expand(*w, "Ex_FB")->setCurrentText(QStringLiteral("医保"));
  // Unlike the category, these conditions take effect only when the query is run.
  w->BtnQueryClick();
  EXPECT_EQ(stays(*w), QStringList{QStringLiteral("T207")});
  // The fee category is released before the ward is set, because the one insured stay, T207, lies
  // in the other ward.
  expand(*w, "Ex_FB")->setCurrentIndex(0);
  expand(*w, "edBQMC00")->setCurrentText(QStringLiteral("内科病区"));
  w->BtnQueryClick();
  EXPECT_EQ(stays(*w), (QStringList{QStringLiteral("T202"), QStringLiteral("T204")}));
  // The not-yet-received stay is drawn in blue.
  kind(*w)->setCurrentText(QStringLiteral("入院病人"));
  const int blue = rowOf(*w, QStringLiteral("T203"));
  EXPECT_EQ(AdmissionRowColours(*w->Result, blue).text, kRowBlue);
  EXPECT_FALSE(AdmissionRowColours(*w->Result, rowOf(*w, QStringLiteral("T201"))).text.has_value());
  // Another branch empties the grid until the next run.
  w->edYYJC00->setCurrentIndex(w->edYYJC00->count() - 1);
  // The rows go at once, so that figures of the old branch cannot be read or printed under the new
  // one.
  EXPECT_EQ(w->Result->rowCount(), 0);
  EXPECT_FALSE(w->BtnPrint->isEnabled());
}

// Opens the window on today alone with no stay booked by this test, so every query ends in a
// message, and then checks how the choices act on each other and on the titles.
TEST_P(AdmissionDischargeQueryTest, BadConditionsAreRefusedAndTheListsFollowTheChoices) {
  const QDate d = QDate::currentDate();
  auto w = open(NewAdmissionDischargeQuery, d, d, false);
  // A text none of the five categories runs nothing.
  kind(*w)->setEditText(QStringLiteral("出院"));
  // Cleared before each step, or a message from an earlier one could satisfy the check. "出院"
  // begins two category names and is refused, not completed to one of them.
  messages.clear();
  w->BtnQueryClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("请先选择统计类别后再进行统计!")));
  kind(*w)->setCurrentText(QStringLiteral("出院病人"));
  // Cleared after the category is chosen, since choosing it already runs a query with messages of
  // its own.
  messages.clear();
  // Tomorrow to today: the reversed period is reported before anything is searched.
  w->edFromDate->setDate(d.addDays(1));
  w->BtnQueryClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("起日期不能大于止日期!请重新选择日期")));
  messages.clear();
  w->edFromDate->setDate(d);
  w->BtnQueryClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("查找不到满足条件的信息,请重新输入查询条件!")));
  // Centres: "全部" alone for all fee categories, the category's own otherwise.
  auto* centres = w->findChild<QComboBox*>(QStringLiteral("edYBZXMC"));
  expand(*w, "Ex_FB")->setCurrentText(QStringLiteral("医保"));
  // The list of centres is refilled as soon as the fee category changes, without a query.
  EXPECT_GT(centres->count(), 1);
  EXPECT_EQ(centres->currentText(), QStringLiteral("全部"));
  expand(*w, "Ex_FB")->setCurrentIndex(0);
  EXPECT_EQ(centres->count(), 1);
  // "农合" and the out-of-area box exclude each other.
  auto* rural = w->findChild<QComboBox*>(QStringLiteral("cbbSFNH"));
  auto* away = w->findChild<QCheckBox*>(QStringLiteral("chkDZX"));
  away->setChecked(true);
  // The later choice wins in both directions: picking "农合" clears the box, and checking the box
  // sets the list back to "全部".
  rural->setCurrentText(QStringLiteral("农合"));
  EXPECT_FALSE(away->isChecked());
  away->setChecked(true);
  EXPECT_EQ(rural->currentText(), QStringLiteral("全部"));
  w->findChild<QPushButton*>(QStringLiteral("Label11"))->click();
  EXPECT_FALSE(away->isChecked()) << "the label toggles the box";
  // The titles.
  w->findChild<QRadioButton*>(QStringLiteral("RadioButton2"))->setChecked(true);
  // "出院病人" is still the category chosen above. The two titles differ in their ending, 统计表 for the
  // list and 报表 for the special print.
  EXPECT_EQ(w->ListTitle(), Session().HospitalShortName.trimmed() + QStringLiteral("(全部)出院病人统计表(全部)"));
  EXPECT_EQ(w->SpecialTitle(), Session().HospitalShortName.trimmed() + QStringLiteral("(全部)出院病人报表(全部)"));
  EXPECT_TRUE(w->PeriodLineText().endsWith(QStringLiteral(" (住院天数列计算按出院登记日期)")));
}

// Maps 21 charge items one to one to 21 front-page items, which is one more than the page has
// slots, so the last slot must gather what does not fit.
TEST_P(AdmissionDischargeQueryTest, TheFrontPageFillsTwentySlotsTheLastWithTheRest) {
  const QDate d = QDate::currentDate();
  admit(211, "4", d.addDays(-3), d.addDays(-1));
  // 212 is neither charged nor settled and serves as the stay without a front page at the end.
  admit(212, "4", d.addDays(-3), d.addDays(-1));
  // 21 front-page items, item i charged i yuan once.
  QList<schema::DemoLine> lines;
  // Gathers items 20 and 21: 20.00 + 21.00 = 41.00.
  Money rest;
  for (int i = 1; i <= 21; ++i) {
    // The code is padded to two digits, so text order is number order: "02" comes before "10".
    db().exec("insert into BM_BAXM00 (BAXMID, BH0000, BAXMMC) values (:i, :b, :m)",
              {{":i", i}, {":b", QString::number(i).rightJustified(2, QLatin1Char('0'))}, {":m", QStringLiteral("首页项目%1").arg(i)}});
    db().exec("update BM_YYSFXM set BAXMID = :i where SFXMID = :i2", {{":i", i}, {":i2", i}});
    lines << schema::DemoLine{i, "项目", "次", std::int64_t(i) * 100, 1};
    if (i >= 20) rest += Money::fromCents(i * 100);
  }
  db().commit();
  const Money total = charge(211, d.addDays(-2), lines);
  settle(211, d.addDays(-1));
  // Fractions and whole numbers both have to arrive in the page setup, so they are set before the
  // form is filled.
  Params().ParamBASY_TOPPAGE = 12.5;
  Params().ParamBASY_LEFTPAGE = 7;

  printing::LayoutForm form(QStringLiteral("TFrmZYSF_dybasy"));
  // Stops the test on failure, because the checks below would read an unfilled form.
  ASSERT_TRUE(FillFrontPage(db(), 211, form));
  EXPECT_EQ(form.Value(QStringLiteral("qrlbName")), QStringLiteral("病人211"));
  EXPECT_EQ(form.Value(QStringLiteral("qrlbZYH")), QStringLiteral("T211"));
  // 1 + 2 + ... + 21 yuan is 231.00; the total covers the gathered items too.
  EXPECT_EQ(form.Value(QStringLiteral("qrlbFYHJ")), total.toString(2));
  EXPECT_EQ(form.Value(QStringLiteral("qrlbFeeItem_1")), QStringLiteral("首页项目1"));
  EXPECT_EQ(form.Value(QStringLiteral("qrlbFeeMoney_1")), QStringLiteral("1.00"));
  EXPECT_EQ(form.Value(QStringLiteral("qrlbFeeItem_19")), QStringLiteral("首页项目19"));
  // Item 20 loses its own name here: slots 1 to 19 show single items, and slot 20 stands for 20
  // and 21 together.
  EXPECT_EQ(form.Value(QStringLiteral("qrlbFeeItem_20")), QStringLiteral("其他"));
  EXPECT_EQ(form.Value(QStringLiteral("qrlbFeeMoney_20")), rest.toString(2));
  EXPECT_EQ(form.PageSetupOf(QStringLiteral("QuickRep1")).top.value_or(0), 12.5);
  EXPECT_EQ(form.PageSetupOf(QStringLiteral("QuickRep1")).left.value_or(0), 7.0);
  // The page's fixed texts print beside the values.
  const QStringList texts = form.Prepare(QStringLiteral("QuickRep1")).pages.front().texts();
  for (const char* fixed : {"姓  名", "住院号", "住院费用合计", "医保自付"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(fixed))) << fixed;

  messages.clear();
  printing::LayoutForm none(QStringLiteral("TFrmZYSF_dybasy"));
  // Filling reports the missing data by its result and by a message, so a caller can stop before
  // printing an empty page.
  EXPECT_FALSE(FillFrontPage(db(), 212, none));
  EXPECT_TRUE(messages.sawText(QStringLiteral("系统查找不到满足条件的病案首页信息!")));
}

// Needed for the TEST_P bodies above to run at all.
HIS_INSTANTIATE_DB_TEST(AdmissionDischargeQueryTest);

}  // namespace
}  // namespace his::statistics
