// The settled patients' charges counted from the test's own stays, lines
// and settlements: a row per patient by invoice or accounting item with the
// antibiotics, the drug share, the parts and the days; the rows per ward,
// ordering and executing department; the narrowing by ward, department,
// categories and cashier; the title sort, the buttons and the prints; two
// desks' batches.
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <map>
#include <set>

#include "core/session/session_state.h"
#include "core/widgets/grid_sort.h"
#include "core/widgets/input_controls.h"
#include "core/widgets/lookup_edit.h"
#include "printing/print_grid_form.h"
#include "reports/income/income_lines.h"
#include "reports/statistics/settled_charges.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using report_framework::Control;
using Settled = TfrmZYSF_BB_JSBRFY;

// The settlement day decides, not the day of the charge: 724 is charged in March but settled on 2
// April, so it stays out.
const QDate kFrom(2023, 3, 1), kTo(2023, 3, 31);

// Stays: ward (its department 201 or 202), insured (fee category 3, 01),
// admitted, discharged (none: still in hospital), settled (12:00) and by whom.
struct Stay { qint64 stay; int ward; bool insured; QDate admitted, left, settled; const char* cashier; };
const Stay kStays[] = {
    {721, 301, true, {2023, 3, 1}, {2023, 3, 5}, {2023, 3, 5}, nullptr},     // 4 days
    {722, 302, false, {2023, 3, 10}, {2023, 3, 10}, {2023, 3, 10}, nullptr},  // the same day: 1
    {723, 301, false, {2023, 3, 1}, {}, {2023, 3, 15}, nullptr},              // an interim settlement
    {724, 302, false, {2023, 3, 20}, {2023, 4, 2}, {2023, 4, 2}, nullptr},    // settled after the period
    {725, 302, false, {2023, 3, 18}, {2023, 3, 20}, {2023, 3, 20}, "李收费"},
};
// Any ward but 301 maps to 202, so a third ward in kStays would need its own case.
int departmentOf(int ward) { return ward == 301 ? 201 : 202; }

// Lines: stay, item, its invoice and first-level accounting item, cents,
// quantity, a drug, an antibiotic, ordering and executing department, the
// ward that ordered it (0: none, the stay's).
struct Line { qint64 stay; int item, invoice, accounting; qint64 cents; int qty; bool drug, antibiotic; int kd, zx, ward; };
// An item may occur only once per stay, because SetUp sets the departments by stay and item.
// Special rows: 722 returns two bottles, -8.40; 723's nursing was ordered by ward 302 though the
// stay lies in 301; item 30 is invoice item 10 but accounting item 9.
const Line kLines[] = {
    {721, 1, 1, 1, 3000, 4, false, false, 201, 201, 0},   {721, 26, 9, 9, 420, 10, true, false, 201, 201, 0},
    {721, 28, 9, 9, 1280, 5, true, true, 201, 201, 0},    {721, 30, 10, 9, 2500, 2, true, false, 201, 201, 0},
    {722, 19, 6, 6, 80000, 1, false, false, 202, 201, 0}, {722, 26, 9, 9, 420, -2, true, false, 202, 202, 0},
    {723, 1, 1, 1, 3000, 9, false, false, 201, 201, 0},   {723, 21, 7, 7, 2000, 3, false, false, 201, 201, 302},
    {724, 1, 1, 1, 3000, 5, false, false, 202, 202, 0},   {725, 21, 7, 7, 2000, 1, false, false, 202, 202, 0},
};
// 721's bed line: 20.00 self-paid, 90.00 billed, 10.00 public-funded.
const Money kSelf = Money::fromCents(2000), kBilled = Money::fromCents(9000), kPublic = Money::fromCents(1000);

// One expected grid row. The drug share isn't kept, as it can't be added up; expectRow() works it
// out from drugs and total.
struct Sums {
  Money total, drugs, antibiotics, self, billed, publicFunded;
  // Keyed by invoice or accounting item, as expected() was asked. An item the row never charged
  // has no entry and so goes unchecked.
  std::map<int, Money> items;
};

class SettledChargesTest : public StayStatisticsTest {
 protected:
  // The order matters: a stay must be admitted before it is charged, charged before it is settled,
  // and settled before the cashier can be written to its settlement.
  void SetUp() override {
    StayStatisticsTest::SetUp();
    if (IsSkipped()) return;
    // Existing catalogue rows of these three drugs go first, so each has exactly one row with a
    // known KSSJB0. Only 28, with '2', counts as an antibiotic in kLines; '0' and the empty value
    // don't.
    db().exec("delete from BM_YD0000 where YPNM00 in (26, 28, 30)");
    db().exec("insert into BM_YD0000 (YPNM00, YPMC00, KSSJB0) values (26, '氯化钠注射液', '0'), (28, '头孢曲松钠', '2'),"
              " (30, '复方丹参滴丸', '')");
    db().commit();
    for (const Stay& s : kStays) {
      // A stay without a discharge day is admitted in state 2, the others in state 4. 723 is the
      // one in state 2, settled while still in hospital.
      admit(s.stay, s.left.isValid() ? "4" : "2", s.admitted, s.left, s.ward, "", s.insured);
      // The stay's department has to agree with departmentOf(), by which the department filter's
      // expected rows are chosen.
      db().exec("update ZY_BRXXB0 set DQKS00 = :k where ZYID00 = :z", {{":k", departmentOf(s.ward)}, {":z", s.stay}});
      for (const Line& l : kLines)
        if (l.stay == s.stay) {
          // Charged one line at a time on the day of admission; the update below then finds
          // exactly this line by stay and item.
          charge(s.stay, s.admitted, {{l.item, "项目", "次", l.cents, l.qty}});
          db().exec("update ZY_FYMX00 set KDKS00 = :kd, ZXKS00 = :zx, KDBQ00 = :w where ZYID00 = :z and XMBH00 = :i",
                    {{":kd", l.kd}, {":zx", l.zx}, {":w", l.ward}, {":z", s.stay}, {":i", l.item}});
        }
      db().commit();
      const qint64 settlement = settle(s.stay, s.settled);
      // A null cashier leaves the name that settle() recorded. Only 725 gets another one, so that
      // the cashier filter has a single match.
      if (s.cashier)
        db().exec("update ZY_JZB000 set JZY000 = 9999, JZYXM0 = :n where JZDH00 = :j",
                  {{":n", QString::fromUtf8(s.cashier)}, {":j", settlement}});
    }
    // The three parts add up to the line's 4 x 30.00 = 120.00: 20.00 + 90.00 + 10.00. expected()
    // repeats this split for the same line and takes every other line as fully self-paid.
    db().exec("update ZY_FYMX00 set ZFJE00 = :s, JZJE00 = :b, GFJE00 = :p where ZYID00 = 721 and XMBH00 = 1",
              {{":s", kSelf.toVariant()}, {":b", kBilled.toVariant()}, {":p", kPublic.toVariant()}});
    db().commit();
  }
  // Uses the fixture's connection unless another is given, which the two desks' test does. The
  // caller owns the window, hence no deletion on close.
  std::unique_ptr<Settled> window(Database* on = nullptr) {
    auto w = std::make_unique<Settled>(on ? *on : db());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edFromDate->setDate(kFrom);
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(kTo);
    w->edToTime->setTime(QTime(23, 59, 59));
    return w;
  }
  // Returns a reference into the constant table. A line that names an unknown stay throws, which
  // fails the test instead of leaving a sum quietly short.
  static const Stay& stayOf(qint64 stay) {
    for (const Stay& s : kStays)
      if (s.stay == stay) return s;
    throw std::logic_error("no such stay");
  }
  // The test's own sums of the lines settled in the period, by a key of the
  // line; `item` the column a line counts in.
  static std::map<qint64, Sums> expected(const std::function<qint64(const Line&)>& key, int Line::*item,
                                         const std::function<bool(const Stay&)>& chosen = {}) {
    // The map's ascending keys are also the order in which the tests expect the grid rows, so they
    // can walk both together.
    std::map<qint64, Sums> out;
    for (const Line& l : kLines) {
      const Stay& s = stayOf(l.stay);
      // Both ends of the period count. An empty `chosen` lets every stay through and has to be
      // tested before the call, since calling an empty std::function throws.
      if (s.settled < kFrom || s.settled > kTo || (chosen && !chosen(s))) continue;
      // A key gets a row only when one of its lines is in the period; there are no rows of zeros.
      Sums& r = out[key(l)];
      // The quantity may be negative: 722's return gives 420 x -2, that is -8.40, and lowers the
      // total, the drugs and the item alike.
      const Money m = Money::fromCents(l.cents * l.qty);
      r.total += m;
      // The member pointer chooses the grouping, so 721's item 30 adds its 50.00 to item 10 by
      // invoice and to item 9 by accounting.
      r.items[l.*item] += m;
      if (l.drug) r.drugs += m;
      if (l.antibiotic) r.antibiotics += m;
      const bool split = l.stay == 721 && l.item == 1;
      r.self += split ? kSelf : m;
      r.billed += split ? kBilled : Money();
      r.publicFunded += split ? kPublic : Money();
    }
    return out;
  }
  // A missing column gives a text no expectation uses, so it can't be mistaken for an empty cell.
  static QString cell(const Settled& w, int row, const QString& field) {
    const int c = w.Result->columnOfField(field);
    return c < 0 ? QStringLiteral("<none>") : w.Result->displayText(row, c).trimmed();
  }
  // Formats with the same pattern as the amounts in the grid, so the comparison is between texts,
  // rounding and separators included.
  static QString money(Money m) { return FormatGridNumber(m.toDouble(), QStringLiteral("#,##0.00")); }
  // Pads to two digits: 9 gives SFXM09.
  static QString item(int n) { return QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0')); }
  // A row's figures against the sums; its item columns under `columns`
  // (item → column number).
  static void expectRow(const Settled& w, int r, const Sums& s, const std::map<int, int>& columns = {}) {
    EXPECT_EQ(cell(w, r, "XMHJ00"), money(s.total));
    for (const auto& [code, m] : s.items) {
      // Without an entry in `columns` the item's own number names the column, which is the case
      // for invoice items.
      const auto at = columns.find(code);
      EXPECT_EQ(cell(w, r, item(at == columns.end() ? code : at->second)), money(m)) << code;
    }
    EXPECT_EQ(cell(w, r, "SFXM95"), money(s.antibiotics));
    // A fraction of the total; a zero total divides by 1.
    const double share = s.drugs.toDouble() / (s.total.isZero() ? 1.0 : s.total.toDouble());
    // For 721 the drugs are 42.00 + 64.00 + 50.00 = 156.00 of 276.00, shown as 0.57. 722 has only
    // the return among its drugs, so its share is negative: -8.40 of 791.60 gives -0.01.
    EXPECT_EQ(cell(w, r, "SFXM96"), FormatGridNumber(share, QStringLiteral("#,##0.00")));
    EXPECT_EQ(cell(w, r, "SFXM97"), money(s.self));
    EXPECT_EQ(cell(w, r, "SFXM98"), money(s.billed));
    EXPECT_EQ(cell(w, r, "SFXM99"), money(s.publicFunded));
  }
  // Adds up the rows for the comparison with the grid's total row. The share is then taken from
  // the sums, 147.60 of 1417.60 or 0.10, and not from adding the rows' shares. No rows give all
  // zeros.
  static Sums whole(const std::map<qint64, Sums>& rows) {
    Sums all;
    for (const auto& [key, s] : rows) {
      all.total += s.total, all.drugs += s.drugs, all.antibiotics += s.antibiotics;
      all.self += s.self, all.billed += s.billed, all.publicFunded += s.publicFunded;
      for (const auto& [code, m] : s.items) all.items[code] += m;
    }
    return all;
  }
  // The field must exist in the result, because columnOfField() gives -1 for an unknown one and
  // that would be passed straight on.
  GridColumnSpec column(const Settled& w, const char* field) { return w.Result->column(w.Result->columnOfField(field)); }
};

TEST_P(SettledChargesTest, EachPatientByInvoiceItemWithTheDaysAndTheTotalRow) {
  auto w = window();
  EXPECT_FALSE(w->BtnPrint->isEnabled());
  EXPECT_FALSE(w->btnShow->isEnabled());
  w->BtnQueryClick();
  const auto rows = expected([](const Line& l) { return l.stay; }, &Line::invoice);
  // Four patients, 721, 722, 723 and 725, and the total row. An ASSERT, because the loop below
  // reads cells by row number.
  ASSERT_EQ(w->Result->rowCount(), int(rows.size()) + 1) << messages.texts().join('|').toStdString();
  int r = 0;
  for (const auto& [stay, s] : rows) {
    SCOPED_TRACE(stay);
    EXPECT_EQ(cell(*w, r, "ZYH000"), QStringLiteral("T%1").arg(stay));
    EXPECT_EQ(cell(*w, r, "XM0000"), QStringLiteral("病人%1").arg(stay));
    expectRow(*w, r, s);
    const Stay& st = stayOf(stay);
    // From the admission to the discharge registration, or to today while there is none; one at least.
    const QDate until = st.left.isValid() ? st.left : QDate::currentDate();
    // 721 has 4 days from 1 to 5 March; 722 came and left on one day, so its 0 becomes 1; 723 has
    // no discharge and grows by one each day the test is run later.
    EXPECT_EQ(cell(*w, r, "ZYTS00"), QString::number(std::max<qint64>(1, st.admitted.daysTo(until))));
    ++r;
  }
  EXPECT_EQ(cell(*w, r, "ZYH000"), QStringLiteral("合计"));
  expectRow(*w, r, whole(rows));
  EXPECT_EQ(Control<QLabel>(*w, "StatusPanel0")->text(), QStringLiteral("合计人数:%1人").arg(rows.size()));
  EXPECT_TRUE(Control<QStatusBar>(*w, "StatusBar1")->isVisible());
  // Items by their invoice names, unused ones hidden; the fixed columns always shown.
  EXPECT_EQ(column(*w, "SFXM09").caption, QStringLiteral("西药费"));
  EXPECT_TRUE(column(*w, "SFXM02").visible) << "an item in use shows, charged or not";
  EXPECT_FALSE(column(*w, "SFXM14").visible);
  EXPECT_FALSE(column(*w, "SFXM40").visible);
  EXPECT_FALSE(column(*w, "BMBH00").visible);
  for (const auto& [field, caption] : {std::pair{"SFXM95", "抗菌药品费用"}, std::pair{"SFXM96", "药品比例"},
                                       std::pair{"SFXM97", "自付金额"}, std::pair{"SFXM98", "记帐金额"},
                                       std::pair{"SFXM99", "公费金额"}, std::pair{"BRGFZH", "公费证号"}}) {
    EXPECT_EQ(column(*w, field).caption, QString::fromUtf8(caption));
    EXPECT_TRUE(column(*w, field).visible) << field;
  }
  EXPECT_EQ(w->GetItemCaption(QStringLiteral("SFXM96")), QStringLiteral("药品比例"));
  EXPECT_TRUE(w->BtnPrint->isEnabled());
  // A changed period stops the prints until the next run, not the column chooser.
  w->edToTime->setTime(QTime(23, 0, 0));
  EXPECT_FALSE(w->BtnPrint->isEnabled());
  EXPECT_FALSE(w->BtnTSDY->isEnabled());
  EXPECT_TRUE(w->btnShow->isEnabled());
  // A period of no settlement: the total row alone, nobody counted.
  w->edFromDate->setDate(kFrom.addYears(-1));
  w->edToDate->setDate(kFrom.addYears(-1));
  w->BtnQueryClick();
  ASSERT_EQ(w->Result->rowCount(), 1);
  EXPECT_EQ(cell(*w, 0, "ZYH000"), QStringLiteral("合计"));
  // With nothing settled the share is 0 divided by 1 and not an error.
  EXPECT_EQ(cell(*w, 0, "SFXM96"), QStringLiteral("0.00"));
  EXPECT_EQ(Control<QLabel>(*w, "StatusPanel0")->text(), QStringLiteral("合计人数:0人"));
}

TEST_P(SettledChargesTest, WardsDepartmentsAndAccountingItems) {
  auto w = window();
  auto* shape = Control<TExpandComboBox>(*w, "EX_TJFS00");
  // The entry to pick in the shape box, the caption the unit column then bears, and the key by
  // which expected() groups the lines.
  struct Case { int index; const char* caption; std::function<qint64(const Line&)> key; };
  // The lines are built so that the three groupings differ. By ward 301 has 546.00 and 302 has
  // 871.60, as 723's nursing goes to the ordering ward; by ordering department it is 606.00 and
  // 811.60, by executing department 1406.00 and 11.60. Each pair adds up to 1417.60.
  const Case cases[] = {
      {1, "病区名称", [](const Line& l) -> qint64 { return l.ward ? l.ward : stayOf(l.stay).ward; }},
      {2, "开单科室", [](const Line& l) -> qint64 { return l.kd; }},
      {3, "执行科室", [](const Line& l) -> qint64 { return l.zx; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    shape->setCurrentIndex(c.index);
    w->BtnQueryClick();
    const auto rows = expected(c.key, &Line::invoice);
    ASSERT_EQ(w->Result->rowCount(), int(rows.size()) + 1) << messages.texts().join('|').toStdString();
    int r = 0;
    for (const auto& [unit, s] : rows) {
      // Rows are expected in ascending order of the unit's number, and the name is read from the
      // department table instead of being written out here.
      EXPECT_EQ(cell(*w, r, "BMMC00"),
                db().scalar("select BMMC00 from BM_BMBM00 where BMBH00 = :b", {{":b", unit}}).toString().trimmed());
      expectRow(*w, r, s);
      ++r;
    }
    EXPECT_EQ(cell(*w, r, "BMMC00"), QStringLiteral("合计"));
    expectRow(*w, r, whole(rows));
    EXPECT_EQ(column(*w, "BMMC00").caption, QString::fromUtf8(c.caption));
    EXPECT_FALSE(column(*w, "BRGFZH").visible);
    // The days column is absent from these results altogether, while the certificate column above
    // is there but hidden.
    EXPECT_EQ(w->Result->columnOfField(QStringLiteral("ZYTS00")), -1);
    EXPECT_FALSE(Control<QStatusBar>(*w, "StatusBar1")->isVisible());
  }
  // First-level accounting items take the columns in code order.
  shape->setCurrentIndex(0);
  Control<QRadioButton>(*w, "ckHSXM")->setChecked(true);
  EXPECT_TRUE(Control<TExpandComboBox>(*w, "ExpandComboBox1")->isVisible());
  EXPECT_EQ(w->accountingLevel(), QStringLiteral("1"));
  w->BtnQueryClick();
  const auto rows = expected([](const Line& l) { return l.stay; }, &Line::accounting);
  // Collects the accounting items charged in the period, sorted and without duplicates: 1, 6, 7
  // and 9.
  std::set<int> codes;
  for (const auto& [stay, s] : rows)
    for (const auto& [code, m] : s.items) codes.insert(code);
  std::map<int, int> columns;
  // The right side is evaluated before columns[code] inserts its entry, so size() doesn't count
  // the new code yet. The result is 1 to 1, 6 to 2, 7 to 3 and 9 to 4.
  for (int code : codes) columns[code] = int(columns.size()) + 1;
  ASSERT_EQ(w->Result->rowCount(), int(rows.size()) + 1);
  int r = 0;
  for (const auto& [stay, s] : rows) expectRow(*w, r++, s, columns);
  expectRow(*w, r, whole(rows), columns);
  // In the order of the codes 1, 6, 7 and 9; a further accounting item in kLines needs its name
  // here at the right place.
  const char* names[] = {"床位", "手术", "护理", "药品"};
  for (int n = 1; n <= int(codes.size()); ++n) EXPECT_EQ(column(*w, item(n).toLatin1()).caption, QString::fromUtf8(names[n - 1]));
  // Four codes fill SFXM01 to SFXM04, so SFXM05 is the first column without an item and must be
  // hidden.
  EXPECT_FALSE(column(*w, item(int(codes.size()) + 1).toLatin1()).visible);
  EXPECT_EQ(w->GetItemCaption(item(4)), QStringLiteral("药品"));
  EXPECT_EQ(w->GetItemCaption(item(5)), QString());
}

TEST_P(SettledChargesTest, NarrowedByWardDepartmentCategoriesAndCashier) {
  auto w = window();
  // Runs the query under the conditions set so far and compares the patients listed, in order, and
  // the total row with the stays `chosen` accepts. Conditions stay set between calls, so each
  // block resets its own before the next.
  const auto only = [&](const std::function<bool(const Stay&)>& chosen) {
    w->BtnQueryClick();
    const auto rows = expected([](const Line& l) { return l.stay; }, &Line::invoice, chosen);
    QStringList want;
    for (const auto& [stay, s] : rows) want << QStringLiteral("T%1").arg(stay);
    want << QStringLiteral("合计");
    // A hidden number column yields an empty list, which can't match because `want` holds at least
    // the total row.
    EXPECT_EQ(column(*w, "ZYH000").visible ? [&] {
      QStringList got;
      for (int r = 0; r < w->Result->rowCount(); ++r) got << cell(*w, r, "ZYH000");
      return got;
    }() : QStringList(), want);
    expectRow(*w, w->Result->rowCount() - 1, whole(rows));
  };
  // A ward brings the departments it serves.
  auto* wards = Control<QComboBox>(*w, "edBQMC00");
  auto* departments = Control<TExpandComboBox>(*w, "edKSMC00");
  const QString surgery = db().scalar("select BMMC00 from BM_BMBM00 where BMBH00 = 302").toString().trimmed();
  wards->setCurrentIndex(wards->findText(surgery));
  // The entry for all departments and ward 302's own, 202. Values runs parallel to the entries, so
  // index 1 is that department's code.
  EXPECT_EQ(departments->count(), 2);
  EXPECT_EQ(departments->itemText(0), QStringLiteral("所有科室"));
  EXPECT_EQ(departments->Values.value(1), QStringLiteral("202"));
  // Leaves 722 and 725; 724 lies in the same ward but was settled after the period.
  only([](const Stay& s) { return s.ward == 302; });
  // Back to all wards, which must also bring back the full list of departments, or 201 couldn't be
  // found below.
  wards->setCurrentIndex(0);
  EXPECT_GT(departments->count(), 2);
  departments->setCurrentIndex(departments->Values.indexOf(QStringLiteral("201")));
  only([](const Stay& s) { return departmentOf(s.ward) == 201; });
  departments->setCurrentIndex(0);
  // The fee category and the insurance category of the stay.
  auto* fee = Control<TExpandComboBox>(*w, "EX_FB");
  fee->setCurrentIndex(fee->Values.indexOf(QStringLiteral("3")));
  only([](const Stay& s) { return s.insured; });
  fee->setCurrentIndex(0);
  auto* category = Control<TExpandComboBox>(*w, "EX_BRLB");
  category->setCurrentIndex(category->findText(QStringLiteral("省医保")));
  // No stay has this category, so only a total row of zeros is left.
  only([](const Stay&) { return false; });
  category->setCurrentIndex(category->findText(QStringLiteral("市医保")));
  only([](const Stay& s) { return s.insured; });
  category->setCurrentIndex(0);
  // The cashier by name: the one the settlement recorded.
  Control<TInputEditBDE>(*w, "edCZY000")->setText(QStringLiteral("  李收费 "));
  only([](const Stay& s) { return s.cashier != nullptr; });
  // The name was typed with spaces around it; the run uses it trimmed, and the title below carries
  // it in that form.
  EXPECT_EQ(w->runCashier(), QStringLiteral("李收费"));
  EXPECT_EQ(w->ListTitle(), Session().HospitalShortName.trimmed() + QStringLiteral("病人结算费用报表所有病人李收费"));
  Control<TInputEditBDE>(*w, "edCZY000")->setText(QString());
  // An empty function accepts every stay, so this checks that clearing the name lifts the
  // restriction.
  only({});
}

TEST_P(SettledChargesTest, TitleSortThePrintsAndTheRunThatFails) {
  auto w = window();
  w->BtnQueryClick();
  const auto rows = expected([](const Line& l) { return l.stay; }, &Line::invoice);
  // The totals down: the query re-read in that order, the formats kept.
  std::vector<std::pair<Money, qint64>> byTotal;
  for (const auto& [stay, s] : rows) byTotal.push_back({s.total, stay});
  // Key 0 marks the total row, which is sorted among the patients and not pinned to the end.
  byTotal.push_back({whole(rows).total, 0});
  // The totals 1417.60, 791.60, 330.00, 276.00 and 20.00 all differ, so the order is unambiguous
  // although std::sort isn't stable.
  std::sort(byTotal.begin(), byTotal.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  w->Result->setSortMarker(w->Result->columnOfField(QStringLiteral("XMHJ00")), SortMarker::Descending);
  // The marker is set on the model by hand, so the signal that makes the window re-read has to be
  // sent by hand too.
  emit w->DBGridEh1->sortMarkingChanged();
  ASSERT_EQ(w->Result->rowCount(), int(byTotal.size()));
  for (int r = 0; r < int(byTotal.size()); ++r) {
    EXPECT_EQ(cell(*w, r, "XMHJ00"), money(byTotal[size_t(r)].first));
    EXPECT_EQ(cell(*w, r, "ZYH000"), byTotal[size_t(r)].second ? QStringLiteral("T%1").arg(byTotal[size_t(r)].second)
                                                               : QStringLiteral("合计"));
  }
  EXPECT_FALSE(column(*w, "SFXM14").visible);
  EXPECT_EQ(column(*w, "SFXM96").caption, QStringLiteral("药品比例"));
  // Two marks at once: ordered by both, the first keeps its marker alone.
  const int names = w->Result->columnOfField(QStringLiteral("ZYH000")), total = w->Result->columnOfField(QStringLiteral("XMHJ00"));
  // The marker of the first sort is cleared, so that the number column is marked first and the
  // total second.
  w->Result->setSortMarker(total, SortMarker::None);
  w->Result->setSortMarker(names, SortMarker::Descending);
  w->Result->setSortMarker(total, SortMarker::Ascending);
  emit w->DBGridEh1->sortMarkingChanged();
  QStringList down;
  // Prepending the ascending stays turns them round: T725, T723, T722, T721. The total row's 合计
  // sorts above them all.
  for (const auto& [stay, s] : rows) down.prepend(QStringLiteral("T%1").arg(stay));
  down.prepend(QStringLiteral("合计"));
  QStringList got;
  for (int r = 0; r < w->Result->rowCount(); ++r) got << cell(*w, r, "ZYH000");
  EXPECT_EQ(got, down);
  EXPECT_EQ(w->Result->sortMarkers(), (QList<std::pair<int, SortMarker>>{{names, SortMarker::Descending}}));
  // The list: the count, the unit, the settlement period; the special print's titles.
  w->BtnPrint->click();
  const QString listed = printedList().join('|');
  for (const QString& part : {QStringLiteral("合计人数:%1人").arg(rows.size()), QStringLiteral("单位: 元"),
                              QStringLiteral("结算时间:2023-03-01 00:00:00 至 2023-03-31 23:59:59"), QStringLiteral("住院号"),
                              QStringLiteral("抗菌药品费用")})
    EXPECT_TRUE(listed.contains(part)) << part.toStdString() << listed.toStdString();
  EXPECT_EQ(w->ListTitle(), Session().HospitalShortName.trimmed() + QStringLiteral("病人结算费用报表所有病人"));
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, Session().HospitalShortName.trimmed() + QStringLiteral("病人结算费用报表所有病人"));
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("结算时间:2023-03-01 00:00:00 至 2023-03-31 23:59:59"));
  // A failed run says so and keeps what the grid showed.
  const int shown = w->Result->rowCount();
  // Without this view the run by accounting items fails. The runs before it in this test went by
  // invoice items.
  db().exec("drop view VW_BM_YJHSXM");
  db().commit();
  messages.clear();
  Control<QRadioButton>(*w, "ckHSXM")->setChecked(true);
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->rowCount(), shown);
  ASSERT_FALSE(messages.shown.isEmpty());
  EXPECT_EQ(messages.shown.back().caption, QStringLiteral("出院病人费用统计失败!"));
}

TEST_P(SettledChargesTest, TwoDesksEachSeeOnlyTheirBatch) {
  // Declared before the windows so that it is destroyed after them; window b works on this
  // connection until its end.
  std::unique_ptr<Database> second = openSecondConnection(QStringLiteral("second_settled_desk"));
  auto a = window();
  auto b = window(second.get());
  // Window b differs from a in both items and rows, so any mixing of the two results would show in
  // its captions or its first row.
  Control<QRadioButton>(*b, "ckHSXM")->setChecked(true);
  Control<TExpandComboBox>(*b, "EX_TJFS00")->setCurrentIndex(1);
  a->BtnQueryClick();
  b->BtnQueryClick();
  const auto patients = expected([](const Line& l) { return l.stay; }, &Line::invoice);
  EXPECT_EQ(a->Result->rowCount(), int(patients.size()) + 1);
  EXPECT_EQ(cell(*b, 0, "BMMC00"), db().scalar("select BMMC00 from BM_BMBM00 where BMBH00 = 301").toString().trimmed());
  EXPECT_EQ(column(*b, "SFXM01").caption, QStringLiteral("床位"));
  // Noted while the windows are open, to look for leftovers once they are closed.
  const qint64 batchA = a->batch(), batchB = b->batch();
  ASSERT_NE(batchA, batchB);
  const auto rowsOf = [&](const char* table, qint64 batch) {
    // A table name can't be bound as a parameter, so it is put into the text; the callers pass
    // only literals.
    return db().scalar(QStringLiteral("select count(*) from %1 where ID0000 = :b").arg(QLatin1String(table)), {{":b", batch}}).toInt();
  };
  // The total row is stored in the batch as well, hence one more than the patients.
  EXPECT_EQ(rowsOf("BM_YYSFTJ", batchA), int(patients.size()) + 1);
  EXPECT_GT(rowsOf("BM_GHKSTJ_KSDY00", batchB), 0);
  // The counts read through db(), the connection window a uses too; this ends their transaction
  // before the windows close.
  db().rollback();
  a->close();
  b->close();
  // Closing must empty both tables for both batches, whichever of the two a window had filled.
  for (qint64 batch : {batchA, batchB}) {
    EXPECT_EQ(rowsOf("BM_YYSFTJ", batch), 0);
    EXPECT_EQ(rowsOf("BM_GHKSTJ_KSDY00", batch), 0);
  }
  db().rollback();
}

HIS_INSTANTIATE_DB_TEST(SettledChargesTest);

}  // namespace
}  // namespace his::statistics
