// The account positions of stays the tests made: deposits, charges settled
// and not, the previous day's, balances against the account's limits.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "printing/print_grid_form.h"
#include "reports/statistics/account_statistics.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using report_framework::Control;

// Fixed day for admissions and discharges. The previous day's charge is booked against the real
// clock instead, because that figure is relative to the day the test runs.
const QDate kDay(2020, 5, 20);

// Books four stays, writes three account rows by hand and runs the statistics window over them in
// each of its groups: in hospital, discharged and left without leave. The account balance is not
// computed from the booked charges, so a test reads sums and balance as two independent sources.
// The row helpers find a stay by its number, which is "T" and the stay's id.
class AccountStatisticsTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    // A skip raised in the base SetUp returns from that function alone, so without this check the
    // bookings below would still run.
    if (IsSkipped()) return;
    // A in hospital, overdrawn below its alarm amount; C in hospital with a
    // document of yesterday; B discharged on day-2 and settled; D left
    // without leave on day-15.
    admit(401, "2", kDay.addDays(-10), {}, 301, "NK51");
    // Prices are in cents: 3000 x 2 gives 60.00, against the deposit of 50.00 below.
    charge(401, kDay.addDays(-5), {{1, "普通床位费", "日", 3000, 2}});
    deposit(401, 5000);
    admit(403, "2", kDay.addDays(-3), {}, 301, "NK52");
    charge(403, kDay.addDays(-1), {{7, "胸部X线摄影", "次", 5000, 1}});
    // Dated yesterday by the real clock, so these 12.00 count both in the total of 62.00 and as
    // the previous day's charge.
    charge(403, QDate::currentDate().addDays(-1), {{4, "住院诊查费", "次", 1200, 1}});
    admit(402, "4", kDay.addDays(-8), kDay.addDays(-2), 302, "WK51", true);
    charge(402, kDay.addDays(-6), {{9, "头颅CT平扫", "次", 20000, 1}});
    // Settling moves the 200.00 out of the open charges while it stays in the total.
    settle(402, kDay.addDays(-2));
    admit(404, "5", kDay.addDays(-20), kDay.addDays(-15), 301);
    charge(404, kDay.addDays(-18), {{1, "普通床位费", "日", 3000, 1}});
    for (auto [patient, balance, alarm, stop] : {std::tuple{90401, "-10.00", "100", "0"}, {90403, "500", "100", "0"},
                                                 {90404, "-30", "0", "-20"}}) {
      // Any account row already there for this patient and category is removed first, so that the
      // insert leaves exactly one with known limits.
      db().exec("delete from ZY_BRZHXX where BRID00 = :p and JFLBID = 2", {{":p", patient}});
      db().exec("insert into ZY_BRZHXX (BRID00, JFLBID, ZYE000, XJYE00, BJJE00, TYJE00, YXQFJE, YKZYE0)"
                " values (:p, 2, :b, :b2, :a, :s, 0, 0)",
                {{":p", patient}, {":b", balance}, {":b2", balance}, {":a", alarm}, {":s", stop}});
    }
    // Registers one stay alone, so the "已登记" filter has a single row to find.
    db().exec("update ZY_BRXXB0 set DBZBM0 = 'D01', DBZMC0 = '阑尾炎' where ZYID00 = 403");
    db().commit();
  }
  // The pointer owns the window, so deletion on close is switched off; otherwise closing it would
  // free it a second time.
  std::unique_ptr<TfrmStatisticsWindow> window() {
    std::unique_ptr<TfrmStatisticsWindow> w(NewAccountStatistics(db()));
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    return w;
  }
  // Gives -1 when the stay is not listed, which the tests use to check that a stay is absent.
  static int rowOf(const TfrmStatisticsWindow& w, const QString& number) {
    return int(column(w, QStringLiteral("ZYH000")).indexOf(number));
  }
  static QString at(const TfrmStatisticsWindow& w, const QString& number, const char* field) {
    const int r = rowOf(w, number);
    return r < 0 ? QStringLiteral("<none>") : column(w, QString::fromLatin1(field)).at(r);
  }
};

TEST_P(AccountStatisticsTest, TheGroupsShowTheirStaysAccountsAndColours) {
  auto w = window();
  // No group has been clicked yet, so this runs the group the window starts with, and no period is
  // set for it.
  w->BtnQueryClick();
  // In hospital: the patients now in, by ward and bed.
  EXPECT_GE(rowOf(*w, "T401"), 0);
  EXPECT_GE(rowOf(*w, "T403"), 0);
  EXPECT_LT(rowOf(*w, "T402"), 0);
  EXPECT_LT(rowOf(*w, "T404"), 0);
  struct Expect {
    const char* number;
    const char* deposits, *charges, *open, *yesterday, *balance, *registered;
  };
  // Nothing of these two stays is settled, so open charges equal all charges. T401 has 2 x 30.00 =
  // 60.00 against 50.00 paid; T403 has 50.00 + 12.00 = 62.00, while its 500.00 comes straight from
  // the account row.
  for (const Expect& e : {Expect{"T401", "50.00", "60.00", "60.00", "0.00", "-10.00", ""},
                          Expect{"T403", "0.00", "62.00", "62.00", "12.00", "500.00", "阑尾炎"}}) {
    SCOPED_TRACE(e.number);
    EXPECT_EQ(at(*w, e.number, "YJZJE0"), QString::fromUtf8(e.deposits));
    EXPECT_EQ(at(*w, e.number, "WJSJE0"), QString::fromUtf8(e.charges));
    EXPECT_EQ(at(*w, e.number, "WJZJE0"), QString::fromUtf8(e.open));
    EXPECT_EQ(at(*w, e.number, "SRFYZE"), QString::fromUtf8(e.yesterday));
    EXPECT_EQ(at(*w, e.number, "ZYE000"), QString::fromUtf8(e.balance));
    EXPECT_EQ(at(*w, e.number, "DBZMC0"), QString::fromUtf8(e.registered));
  }
  // Below the alarm amount: its own colour behind the red of the negative balance.
  auto colours = AccountRowColours(*w->Result, rowOf(*w, "T401"));
  // The balance of -10.00 is negative, which reddens the text, and lies below the alarm amount of
  // 100, which sets the background.
  EXPECT_EQ(colours.text, kRowRed);
  EXPECT_EQ(colours.background, QColor(255, 255, 0));
  // 500 is positive and above its alarm amount of 100, so neither colour applies.
  colours = AccountRowColours(*w->Result, rowOf(*w, "T403"));
  EXPECT_FALSE(colours.text.has_value());
  EXPECT_FALSE(colours.background.has_value());
  // The single-disease registration and a bed.
  Control<QComboBox>(*w, "CBDBZDJ")->setCurrentText(QStringLiteral("已登记"));
  w->BtnQueryClick();
  EXPECT_EQ(column(*w, "ZYH000"), QStringList{QStringLiteral("T403")});
  // Taken back before the bed is set; T401 has no registration and the two conditions together
  // would find nothing.
  Control<QComboBox>(*w, "CBDBZDJ")->setCurrentIndex(0);
  Control<QLineEdit>(*w, "EdtCH")->setText(QStringLiteral("NK51"));
  w->BtnQueryClick();
  EXPECT_EQ(column(*w, "ZYH000"), QStringList{QStringLiteral("T401")});
  // Left in place, the bed number would also narrow the discharged groups below.
  Control<QLineEdit>(*w, "EdtCH")->clear();

  // Discharged on the period's last day: included; settled, nothing open.
  Control<QRadioButton>(*w, "RadioButton2")->click();
  w->edFromDate->setDate(kDay.addDays(-3));
  w->edToDate->setDate(kDay.addDays(-2));
  w->BtnQueryClick();
  EXPECT_EQ(column(*w, "ZYH000"), QStringList{QStringLiteral("T402")});
  // 200.00 remains as the total although the settlement leaves 0.00 open.
  EXPECT_EQ(at(*w, "T402", "WJSJE0"), QStringLiteral("200.00"));
  EXPECT_EQ(at(*w, "T402", "WJZJE0"), QStringLiteral("0.00"));
  // T402 is the one stay here admitted as insured, and its row gets the aqua background.
  EXPECT_EQ(AccountRowColours(*w->Result, 0).background, kRowAqua);
  EXPECT_EQ(w->ListTitle(), Session().HospitalShortName.trimmed() + QStringLiteral("(正常出院)病人分户统计表"));
  // Without leave: D alone, at its stop amount.
  Control<QRadioButton>(*w, "ckSZLY")->click();
  w->edFromDate->setDate(kDay.addDays(-16));
  // The period 4 to 5 May ends on T404's discharge day, and the discharge of T402 on 18 May lies
  // outside it.
  w->edToDate->setDate(kDay.addDays(-15));
  w->BtnQueryClick();
  EXPECT_EQ(column(*w, "ZYH000"), QStringList{QStringLiteral("T404")});
  // T404 stands at -30 with a stop amount of -20. T401 at -10.00 with a stop amount of 0 showed
  // the alarm colour instead.
  EXPECT_EQ(AccountRowColours(*w->Result, 0).background, QColor(255, 192, 203));
  EXPECT_EQ(w->ListTitle(), Session().HospitalShortName.trimmed() + QStringLiteral("(擅自出院)病人分户统计表"));
  {
    his::testing::DialogAnswerer answerer;
    // Prepared before the click, because the dialog opens inside click() and would wait there for
    // an answer.
    answerer.answer({});
    w->BtnTSDY->click();
  }
  // The subtitle carries today's date, not the period queried in May 2020.
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("统计时间:") + QDate::currentDate().toString("yyyy-MM-dd"));
  w->BtnPrint->click();
  const QStringList printed = printedList();
  EXPECT_TRUE(printed.contains(QStringLiteral("病区:所有病区")));
  EXPECT_TRUE(printed.contains(w->ListTitle()));
}

// Builds the grid from texts without a query, so the colour rules are tested on values the
// database need not produce.
TEST_P(AccountStatisticsTest, AColourTextNamingNoColourLeavesTheBackground) {
  GridModel m;
  const GridRowSet rows = GridRowSet::FromTexts(
      {QStringLiteral("ZYE000"), QStringLiteral("COLOR0"), QStringLiteral("YBZYH0")},
      {GridValueType::Text, GridValueType::Text, GridValueType::Text},
      {{QStringLiteral("5"), QStringLiteral("不是颜色"), QStringLiteral("YB1")},
       {QStringLiteral("-1"), QStringLiteral("$0000FF"), QStringLiteral("0")},
       {QStringLiteral("0"), QString(), QStringLiteral("YB1")}});
  m.setRows(rows);
  std::vector<GridColumnSpec> columns;
  for (const char* f : {"ZYE000", "COLOR0", "YBZYH0"}) columns.push_back({QString::fromLatin1(f), QString::fromLatin1(f)});
  m.setColumns(columns);
  // The unreadable text also keeps the aqua away, though this row has the same "YB1" as row 2,
  // which does get it.
  EXPECT_FALSE(AccountRowColours(m, 0).background.has_value());
  // The text is read in the order blue, green, red: in $0000FF the last byte is red, hence 255, 0,
  // 0.
  EXPECT_EQ(AccountRowColours(m, 1).background, QColor(255, 0, 0));
  EXPECT_EQ(AccountRowColours(m, 1).text, kRowRed);
  EXPECT_EQ(AccountRowColours(m, 2).background, kRowAqua);
}

// The TEST_P bodies above run only once the suite is instantiated.
HIS_INSTANTIATE_DB_TEST(AccountStatisticsTest);

}  // namespace
}  // namespace his::statistics
