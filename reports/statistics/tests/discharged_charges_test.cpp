// The discharged patients' charges counted from the test's own stays and
// lines: a row per patient by invoice, accounting or medical-record item
// with the drug share, the parts and the days, the total row with the
// patients, the narrowing by ward, department and category, the colours,
// what closes the result, and the prints' titles.
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "printing/print_grid_form.h"
#include "reports/statistics/discharged_charges.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using report_framework::Control;
using Discharged = TfrmZYSF_CYBRFY_BB;

const QDate kFrom(2024, 6, 1), kTo(2024, 6, 30);

// Stays: ward, insured (fee category 3, 01), admitted, discharged (15:00).
struct Stay { qint64 stay; int ward; bool insured; QDate admitted, left; };
const Stay kStays[] = {
    {781, 301, true, {2024, 6, 1}, {2024, 6, 5}},    // 4 days
    {782, 302, false, {2024, 6, 10}, {2024, 6, 10}},  // the same day: 1
    {783, 301, false, {2024, 5, 20}, {2024, 7, 2}},   // after the period
    {784, 302, false, {2024, 6, 20}, {2024, 6, 30}},  // no line: no row
};
// Lines: stay, item, invoice item, medical-record item, cents, quantity.
struct Line { qint64 stay; int item, invoice, record; qint64 cents; int qty; bool drug; };
const Line kLines[] = {
    {781, 1, 1, 1, 3000, 4, false}, {781, 26, 9, 2, 420, 10, true}, {781, 30, 10, 2, 2500, 2, true},
    {782, 19, 6, 3, 80000, 1, false}, {782, 26, 9, 2, 420, -2, true}, {783, 1, 1, 1, 3000, 9, false},
};

class DischargedChargesTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    if (IsSkipped()) return;
    // The front page's items: beds, drugs, operations.
    for (const auto& [id, code, name] : {std::tuple{1, "01", "床位费"}, std::tuple{2, "02", "药费"}, std::tuple{3, "03", "手术费"}})
      db().exec("insert into BM_BAXM00 (BAXMID, BH0000, BAXMMC) values (:i, :b, :m)",
                {{":i", id}, {":b", code}, {":m", QString::fromUtf8(name)}});
    for (const Line& l : kLines)
      db().exec("update BM_YYSFXM set BAXMID = :b where SFXMID = :i", {{":b", l.record}, {":i", l.item}});
    db().commit();
    for (const Stay& s : kStays) {
      admit(s.stay, "4", s.admitted, s.left, s.ward, "", s.insured);
      for (const Line& l : kLines)
        if (l.stay == s.stay) charge(s.stay, s.admitted, {{l.item, "项目", "次", l.cents, l.qty}});
    }
  }
  std::unique_ptr<Discharged> window() {
    auto w = std::make_unique<Discharged>(db());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edFromDate->setDate(kFrom);
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(kTo);
    w->edToTime->setTime(QTime(23, 59, 59));
    return w;
  }
  static QString cell(const Discharged& w, int row, const QString& field) {
    const int c = w.Result->columnOfField(field);
    return c < 0 ? QStringLiteral("<none>") : w.Result->displayText(row, c).trimmed();
  }
  static QString money(Money m) { return FormatGridNumber(m.toDouble(), QStringLiteral("#,##0.00")); }
};

TEST_P(DischargedChargesTest, EachPatientByItemAndTheTotalRow) {
  struct Case { const char* radio; int Line::*code; };
  const Case cases[] = {{"rbFPXM", &Line::invoice}, {"ckBAXM", &Line::record}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.radio);
    auto w = window();
    Control<QRadioButton>(*w, c.radio)->setChecked(true);
    w->BtnQueryClick();
    // The test's own sums: the stays discharged in the period.
    std::map<qint64, std::map<int, Money>> items;
    std::map<qint64, Money> totals, drugs;
    std::set<qint64> inPeriod;
    for (const Stay& s : kStays)
      if (s.left >= kFrom && s.left <= kTo) inPeriod.insert(s.stay);
    for (const Line& l : kLines) {
      if (!inPeriod.count(l.stay)) continue;
      const Money m = Money::fromCents(l.cents * l.qty);
      items[l.stay][l.*(c.code)] += m;
      totals[l.stay] += m;
      if (l.drug) drugs[l.stay] += m;
    }
    ASSERT_EQ(w->Result->rowCount(), int(totals.size()) + 1) << messages.texts().join(QLatin1Char('|')).toStdString();
    Money all;
    int r = 0;
    for (const auto& [stay, total] : totals) {
      SCOPED_TRACE(stay);
      EXPECT_EQ(cell(*w, r, "ZYH000"), QStringLiteral("T%1").arg(stay));
      EXPECT_EQ(cell(*w, r, "XMHJ00"), money(total));
      for (const auto& [code, m] : items[stay])
        EXPECT_EQ(cell(*w, r, QStringLiteral("SFXM%1").arg(code, 2, 10, QLatin1Char('0'))), money(m)) << code;
      // Drugs over the whole in per cent, a zero whole divided by 1.
      const double share = total.isZero() ? 0 : std::round(drugs[stay].toDouble() * 10000.0 / total.toDouble()) / 100.0;
      EXPECT_EQ(cell(*w, r, "SFXM96"), FormatGridNumber(share, QStringLiteral("#,##0.00")));
      all += total;
      ++r;
    }
    EXPECT_EQ(cell(*w, r, "ZYH000"), QStringLiteral("合   计"));
    EXPECT_EQ(cell(*w, r, "XMHJ00"), money(all));
    EXPECT_EQ(cell(*w, r, "BMMC00"), QStringLiteral("人数: %1").arg(totals.size()));
    EXPECT_EQ(cell(*w, r, "ZYTS00"), QStringLiteral("5"));  // 4 + 1
    EXPECT_EQ(cell(*w, 0, "ZYTS00"), QStringLiteral("4"));
    EXPECT_EQ(w->patients(), int(totals.size()));
    EXPECT_EQ(Control<QLabel>(*w, "StatusPanel0")->text(), QStringLiteral("合计人数:2人"));
    // The captions of the kind of item.
    EXPECT_EQ(w->Result->column(w->Result->columnOfField("SFXM01")).caption, QStringLiteral("床位费"));
    EXPECT_EQ(w->Result->column(w->Result->columnOfField("SFXM96")).caption, QStringLiteral("药品比例%"));
    EXPECT_EQ(w->Result->column(w->Result->columnOfField("SFXM97")).caption, QStringLiteral("自付金额"));
    EXPECT_FALSE(w->Result->column(w->Result->columnOfField("SFXM40")).visible);
  }
}

TEST_P(DischargedChargesTest, AccountingItemsNarrowingColoursAndWhatClosesTheResult) {
  // 782 under the rural cooperative scheme: green, whatever its fee category.
  ASSERT_EQ(db().scalar("select SFXNH0 from IC_YBBRLB where YBLB00 = 'NH' and FBBH00 = 3").toString(), QStringLiteral("1"));
  db().exec("update ZY_BRXXB0 set FBBH00 = 3, YBLB00 = 'NH' where ZYID00 = 782");
  db().commit();
  auto w = window();
  Control<QRadioButton>(*w, "ckHSXM")->setChecked(true);
  EXPECT_TRUE(Control<TExpandComboBox>(*w, "ExpandComboBox1")->isVisible());
  EXPECT_EQ(w->accountingLevel(), QStringLiteral("1"));
  w->BtnQueryClick();
  // Accounting items in code order: 01 beds, 06 operations, 09 drugs.
  ASSERT_EQ(w->Result->rowCount(), 3);
  EXPECT_EQ(w->Result->column(w->Result->columnOfField("SFXM01")).caption, QStringLiteral("床位"));
  EXPECT_EQ(w->Result->column(w->Result->columnOfField("SFXM02")).caption, QStringLiteral("手术"));
  EXPECT_EQ(w->Result->column(w->Result->columnOfField("SFXM03")).caption, QStringLiteral("药品"));
  EXPECT_EQ(cell(*w, 1, "SFXM02"), QStringLiteral("800.00"));
  EXPECT_EQ(cell(*w, 2, "SFXM03"), QStringLiteral("83.60"));  // 42.00 + 50.00 - 8.40
  // The insured patient blue.
  EXPECT_EQ(DischargedRowColours(*w->Result, 0).text, kRowBlue);
  EXPECT_EQ(DischargedRowColours(*w->Result, 1).text, QColor(0, 128, 0));
  EXPECT_FALSE(DischargedRowColours(*w->Result, 2).text.has_value());
  // One ward, one category.
  Control<QComboBox>(*w, "edBQMC00")->setEditText(
      db().scalar("select BMMC00 from BM_BMBM00 where BMBH00 = 302").toString().trimmed());
  w->BtnQueryClick();
  EXPECT_EQ(cell(*w, 0, "ZYH000"), QStringLiteral("T782"));
  EXPECT_EQ(w->Result->rowCount(), 2);
  w->ChooseWards(false);
  EXPECT_FALSE(Control<QComboBox>(*w, "edBQMC00")->isEnabled());
  EXPECT_EQ(w->unitText(), QStringLiteral("所有科室"));
  auto* category = Control<TExpandComboBox>(*w, "EX_BRLB");
  category->setCurrentIndex(category->findText(QStringLiteral("市医保")));
  EXPECT_EQ(w->Result->rowCount(), 0) << "another category closes the result";
  w->BtnQueryClick();
  ASSERT_EQ(w->Result->rowCount(), 2);
  EXPECT_EQ(cell(*w, 0, "ZYH000"), QStringLiteral("T781"));
  // The order asked for closes it too; the titles name the category.
  Control<QRadioButton>(*w, "RbCysj")->click();
  EXPECT_EQ(w->Result->rowCount(), 0);
  w->BtnQueryClick();
  EXPECT_EQ(w->ListTitle(), Session().HospitalShortName.trimmed() + QStringLiteral("出院病人费用报表市医保"));
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("出院时间:2024-06-01 00:00:00 至 2024-06-30 23:59:59"));
}

HIS_INSTANTIATE_DB_TEST(DischargedChargesTest);

}  // namespace
}  // namespace his::statistics
