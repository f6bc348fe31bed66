// The charge statistics of stays on stays the tests made themselves, in a
// month of 2020 that the demo leaves empty: each cell counted by hand from
// the lines written here.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <QPushButton>
#include "core/widgets/input_controls.h"
#include <gtest/gtest.h>
#include <map>

#include "charges/charge_detail_form.h"
#include "charges/tests/list_grid_support.h"
#include "core/widgets/grid_filter.h"
#include "printing/print_grid_form.h"
#include "core/params/system_params.h"
#include "reports/statistics/stay_charge_statistics.h"
#include "reports/statistics/unsettled_charges_report.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"

namespace his::statistics {
namespace {

using namespace testing_support;
using report_framework::Control;

// 2020-05-20, the day the tests stand on.
const QDate kDay(2020, 5, 20);

// One row of a batch as the tests compare it. Money is kept as text with two decimals, so an
// expected cell is written just as "60.00". Both run() and unsettled() fill it, but unsettled()
// leaves share, days and ward at their defaults.
struct Row {
  // A missing key means the column was null, which is not the same as "0.00". run() keeps a stored
  // zero as "0.00", while unsettled() drops zeros as well.
  std::map<int, QString> items;  // SFXMnn, two decimals, only those set
  QString total, drugs, share;
  int days = 0;
  qint64 ward = 0;
};

// Stands up four stays whose lines add up to 83.40 (A, 301), 205.60 (B, 302), 50.00 (C, 303) and
// 30.00 (D, 304). The expected figures further down all rest on these sums, so a changed price,
// quantity or date here moves cells in several tests. The window and unsettled fixtures derive
// from this class and start from the same stays.
class StayChargeStatisticsTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    // A skip raised in the base SetUp only leaves that function, so without this check the inserts
    // below would still run in a skipped test.
    if (IsSkipped()) return;
    // A: ward 301 (bed NK51), in since day-10: two days of lines.
    admit(301, "2", kDay.addDays(-10), {}, 301, "NK51");
    // The last two figures are the unit price in hundredths and the quantity: 3000 x 2 gives 60.00
    // and 420 x 2 gives 8.40. The second line is a drug and so also counts in the drug total.
    charge(301, kDay.addDays(-5), {{1, "普通床位费", "日", 3000, 2}, {26, "氯化钠注射液", "支", 420, 2}});
    charge(301, kDay.addDays(-1), {{4, "住院诊查费", "次", 1000, 1}, {10, "血常规", "次", 500, 1}});
    // B: ward 302, insured, day-8 to day-2.
    admit(302, "4", kDay.addDays(-8), kDay.addDays(-2), 302, "WK51", true);
    // The 5.60 of this drug and A's 8.40 make the 14.00 of drugs expected in the unsettled totals.
    charge(302, kDay.addDays(-6), {{9, "头颅CT平扫", "次", 20000, 1}, {27, "葡萄糖注射液", "支", 560, 1}});
    // C: ward 301, in since day-3 in bed NK52, now lying in NK51.
    admit(303, "2", kDay.addDays(-3), {}, 301, "NK52");
    charge(303, kDay.addDays(-1), {{7, "胸部X线摄影", "次", 5000, 1}});
    // D: ward 301, left long before the period.
    admit(304, "4", kDay.addDays(-20), kDay.addDays(-15), 301);
    charge(304, kDay.addDays(-18), {{1, "普通床位费", "日", 3000, 1}});
    // Every line ordered by its stay's ward, but A's examination by 302.
    db().exec("update ZY_FYMX00 set KDBQ00 = (select DQBQ00 from ZY_BRXXB0 S where S.ZYID00 = ZY_FYMX00.ZYID00)"
              " where ZYID00 between 301 and 304");
    // Has to follow the general update, which would set this line back to ward 301. It leaves A
    // with one 10.00 line ordered by a ward the patient does not lie in, which is what tells the
    // ordering ward from the present one.
    db().exec("update ZY_FYMX00 set KDBQ00 = 302 where ZYID00 = 301 and XMBH00 = 4");
    // The bed table now disagrees with the admissions on purpose: A was admitted to NK51, but C is
    // the one lying in it. The bed search test depends on this difference.
    db().exec("update BM_CWK000 set ZYID00 = 303 where CH0000 = 'NK51'");
    db().exec("update BM_CWK000 set ZYID00 = null where CH0000 = 'NK52'");
    // run() and unsettled() end with a rollback on this same connection, so uncommitted stays
    // would be gone after the first of them.
    db().commit();
  }

  // The choices of one run. The defaults ask for the charge time from day-7 to day, with no
  // narrowing by ward, number, category or state, so a test sets just the field it is about.
  struct Ask {
    // "Y" takes lines by their charge time, "N" the stays in hospital at one moment with their
    // lines up to it, "M" the stays discharged within the period with all their lines.
    const char* basis = "Y";
    QDate from = kDay.addDays(-7), to = kDay;
    const char* fromTime = "00:00:01";
    const char* toTime = "23:59:59";
    QString ward = QStringLiteral("所有病区");
    QString number = QStringLiteral("0");
    QString category = QStringLiteral("所有");
    // "0" takes everyone, "1" those in hospital, "2" the discharged.
    const char* state = "0";
    // With "Y" the ward above is matched against the ward that ordered each line, with "N" against
    // the ward where the patient lies.
    const char* ordering = "N";
    // "0" counts the days from the admission, "1" just those that fall within the period.
    const char* days = "0";
  };
  // The batch of a run, by stay (0 the total row).
  std::map<qint64, Row> run(bool accounting, const Ask& a, QString* message = nullptr) {
    // The two procedures take the same parameters and differ in how they sort lines into columns:
    // by accounting item or by invoice item.
    StoredProc p(db(), accounting ? QStringLiteral("SP_ZY_ZYHSXM_SRTJ00") : QStringLiteral("SP_ZY_BQBRFY_TJ0000"));
    p.set(QStringLiteral("as_KSRQ00"), Day(a.from));
    p.set(QStringLiteral("as_KSSJ00"), QString::fromLatin1(a.fromTime));
    p.set(QStringLiteral("as_JSRQ00"), Day(a.to));
    p.set(QStringLiteral("as_JSSJ00"), QString::fromLatin1(a.toTime));
    p.set(QStringLiteral("as_KSMC00"), a.ward);
    p.set(QStringLiteral("as_ZYH000"), a.number);
    p.set(QStringLiteral("as_SFYB00"), a.category);
    p.set(QStringLiteral("as_SFCY00"), QString::fromLatin1(a.state));
    p.set(QStringLiteral("as_SFKDBQ"), QString::fromLatin1(a.ordering));
    p.set(QStringLiteral("as_SFJZSJ"), QString::fromLatin1(a.basis));
    p.set(QStringLiteral("as_TSTJFS"), QString::fromLatin1(a.days));
    p.exec();
    if (message) *message = p.userMessage();
    std::map<qint64, Row> out;
    // A refused run hands its message to the caller and gives an empty map, without reading a
    // batch.
    if (!p.userMessage().isEmpty()) return out;
    QStringList items;
    // The number is padded to two digits, so 4 becomes SFXM04. Columns 98 and 99 are not items
    // here: they carry the days and the ward and are selected by name in front.
    for (int n = 1; n <= 80; ++n) items << QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
    QSqlQuery q = db().select(QStringLiteral("select BMBH00, XMHJ00, YPHJ00, BZSM01, SFXM98, SFXM99, ") + items.join(',') +
                                  QStringLiteral(" from BM_YYSFTJ where ID0000 = :b"),
                              {{":b", p.get(QStringLiteral("AD_ID0000"))}});
    // Values are read by position: 0 to 5 are the fixed fields and item n sits at 5 + n, so SFXM01
    // is value 6. A field added to the front of the select shifts all of these.
    while (q.next()) {
      Row r;
      r.total = Money::fromVariant(q.value(1)).toString(2);
      r.drugs = Money::fromVariant(q.value(2)).toString(2);
      r.share = q.value(3).toString().trimmed();
      r.days = int(Money::fromVariant(q.value(4)).toDouble());
      r.ward = qint64(Money::fromVariant(q.value(5)).toDouble());
      for (int n = 1; n <= 80; ++n)
        if (!q.value(5 + n).isNull()) r.items[n] = Money::fromVariant(q.value(5 + n)).toString(2);
      out[q.value(0).toLongLong()] = r;
    }
    q.finish();
    // The rows are already copied into out, so whatever the run left uncommitted can go before the
    // next one.
    db().rollback();
    return out;
  }
  // The map is ordered by stay, so the list comes out ascending and can be compared directly with
  // one built from another map. Key 0, the total row, is left out.
  static QList<qint64> staysOf(const std::map<qint64, Row>& rows) {
    QList<qint64> out;
    for (const auto& [stay, r] : rows)
      if (stay != 0) out << stay;
    return out;
  }
  // The total row is the sum of the others.
  static void expectTotals(const std::map<qint64, Row>& rows) {
    // A failed ASSERT leaves this helper but not the test that called it. It stands first because
    // at(0) further down would throw without a total row.
    ASSERT_TRUE(rows.count(0));
    Money total, drugs;
    std::map<int, Money> items;
    // Adds up the texts the rows show, for example 83.40 + 205.60 + 50.00 = 339.00, so the total
    // row is held to the figures as displayed.
    for (const auto& [stay, r] : rows) {
      if (stay == 0) continue;
      total += Money::parse(r.total).value_or(Money());
      drugs += Money::parse(r.drugs).value_or(Money());
      for (const auto& [n, v] : r.items)
        if (n < 98) items[n] += Money::parse(v).value_or(Money());
    }
    EXPECT_EQ(rows.at(0).total, total.toString(2));
    EXPECT_EQ(rows.at(0).drugs, drugs.toString(2));
    for (const auto& [n, v] : items) EXPECT_EQ(rows.at(0).items.at(n), v.toString(2)) << n;
  }
};

// Runs a table of questions over the same four stays and compares stays, item columns and sums
// with hand-counted values, then checks ward, drug share, days and the refusal of an unknown ward
// one by one.
TEST_P(StayChargeStatisticsTest, EachCellCountsTheLinesTheBasisTakes) {
  const QDate today = QDate::currentDate();
  struct Case {
    const char* what;
    bool accounting;
    Ask ask;
    // The keys double as the complete list of stays the run may return. A stay with an empty inner
    // map must appear, but without any filled column.
    std::map<qint64, std::map<int, QString>> items;  // stay -> the item columns (days and ward apart)
    std::map<qint64, QString> totals;
  };
  Ask byCharge;
  Ask inHospital;  // one moment: day-4 at ten
  inHospital.basis = "N";
  inHospital.from = inHospital.to = kDay.addDays(-4);
  inHospital.fromTime = inHospital.toTime = "10:00:00";
  Ask laterMoment = inHospital;  // day-1 before the lines' ten o'clock
  laterMoment.from = laterMoment.to = kDay.addDays(-1);
  laterMoment.fromTime = laterMoment.toTime = "09:00:00";
  Ask byDischarge;
  byDischarge.basis = "M";
  // Reaches back past D's discharge on day-15, which the default start of day-7 would miss. D's
  // line of day-18 and B's of day-6 count because their stays ended in the period.
  byDischarge.from = kDay.addDays(-20);
  Ask inNow = byCharge;
  inNow.state = "1";
  Ask out = byCharge;
  out.state = "2";
  Ask ward301 = byCharge;
  ward301.ward = QStringLiteral("内科病区");
  Ask ordered302 = byCharge;
  ordered302.ward = QStringLiteral("外科病区");
  ordered302.ordering = "Y";
  Ask insured = byCharge;
  insured.category = QStringLiteral("市医保");
  Ask one = byCharge;
  one.number = QStringLiteral("T301");
  const std::vector<Case> cases = {
      {"charge time, invoice items", false, byCharge,
       {{301, {{1, "60.00"}, {2, "10.00"}, {4, "5.00"}, {9, "8.40"}}}, {302, {{3, "200.00"}, {9, "5.60"}}}, {303, {{3, "50.00"}}}},
       {{301, "83.40"}, {302, "205.60"}, {303, "50.00"}}},
      {"charge time, accounting items", true, byCharge,
       {{301, {{1, "60.00"}, {2, "10.00"}, {4, "5.00"}, {9, "8.40"}}}, {302, {{3, "200.00"}, {9, "5.60"}}}, {303, {{3, "50.00"}}}},
       {{301, "83.40"}, {302, "205.60"}, {303, "50.00"}}},
      {"in hospital at a moment: the lines up to it", false, inHospital,
       {{301, {{1, "60.00"}, {9, "8.40"}}}, {302, {{3, "200.00"}, {9, "5.60"}}}},
       {{301, "68.40"}, {302, "205.60"}}},
      {"a later moment: a stay without lines yet, the discharged gone", false, laterMoment,
       {{301, {{1, "60.00"}, {9, "8.40"}}}, {303, {}}},
       {{301, "68.40"}, {303, "0.00"}}},
      {"discharge time: all the lines of those who left", false, byDischarge,
       {{302, {{3, "200.00"}, {9, "5.60"}}}, {304, {{1, "30.00"}}}},
       {{302, "205.60"}, {304, "30.00"}}},
      {"in hospital only", false, inNow,
       {{301, {{1, "60.00"}, {2, "10.00"}, {4, "5.00"}, {9, "8.40"}}}, {303, {{3, "50.00"}}}},
       {{301, "83.40"}, {303, "50.00"}}},
      {"discharged only", false, out, {{302, {{3, "200.00"}, {9, "5.60"}}}}, {{302, "205.60"}}},
      {"the present ward", false, ward301,
       {{301, {{1, "60.00"}, {2, "10.00"}, {4, "5.00"}, {9, "8.40"}}}, {303, {{3, "50.00"}}}},
       {{301, "83.40"}, {303, "50.00"}}},
      {"the ordering ward: only its lines", false, ordered302,
       {{301, {{2, "10.00"}}}, {302, {{3, "200.00"}, {9, "5.60"}}}},
       {{301, "10.00"}, {302, "205.60"}}},
      {"a category", false, insured, {{302, {{3, "200.00"}, {9, "5.60"}}}}, {{302, "205.60"}}},
      {"one inpatient number", false, one,
       {{301, {{1, "60.00"}, {2, "10.00"}, {4, "5.00"}, {9, "8.40"}}}}, {{301, "83.40"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case makes its own batch, and run() rolls back behind it, so the order of the cases
    // does not matter.
    const auto rows = run(c.accounting, c.ask);
    QList<qint64> expected;
    for (const auto& [stay, items] : c.items) expected << stay;
    // Compares the complete list, so a stay too many fails here just as a missing one does.
    EXPECT_EQ(staysOf(rows), expected);
    for (const auto& [stay, items] : c.items) {
      // A missing stay has already been reported by the list comparison; going on would make at()
      // throw and end the remaining cases.
      if (!rows.count(stay)) continue;
      const std::map<int, QString>& got = rows.at(stay).items;
      std::map<int, QString> want;
      for (const auto& [n, v] : items) want[n] = v;
      // Whole maps are compared, so an unexpected extra column fails too, and so does a "0.00"
      // where the column should be null.
      EXPECT_EQ(got, want) << stay;
      EXPECT_EQ(rows.at(stay).total, c.totals.at(stay)) << stay;
    }
    expectTotals(rows);
  }
  // The row's ward: the present one, the named ordering ward by it.
  auto rows = run(false, ordered302);
  // A lies in ward 301, yet its row carries 302 because the run asked for what 302 ordered.
  EXPECT_EQ(rows.at(301).ward, 302);
  rows = run(false, byCharge);
  EXPECT_EQ(rows.at(301).ward, 301);
  EXPECT_EQ(rows.at(302).ward, 302);
  // The drugs and their share.
  EXPECT_EQ(rows.at(301).drugs, QStringLiteral("8.40"));
  // 8.40 of 83.40 is 10.0719 percent, rounded to two decimals. A stay without drugs shows "0.00%"
  // rather than a blank.
  EXPECT_EQ(rows.at(301).share, QStringLiteral("10.07%"));
  EXPECT_EQ(rows.at(303).share, QStringLiteral("0.00%"));
  // Days from the admission (to today while in) and within the period.
  EXPECT_EQ(rows.at(301).days, kDay.addDays(-10).daysTo(today));
  // Day-8 to day-2 makes 6, although the period begins on day-7: without the narrower count the
  // period does not cut the days.
  EXPECT_EQ(rows.at(302).days, 6);
  Ask within = byCharge;
  within.days = "1";
  rows = run(false, within);
  EXPECT_EQ(rows.at(301).days, 7);  // day-7 to day, the period's end
  EXPECT_EQ(rows.at(302).days, 5);  // day-7 to the discharge on day-2
  // C came in on day-3 and is still there, so its count runs from the admission to the period's
  // end.
  EXPECT_EQ(rows.at(303).days, 3);
  // 7 + 5 + 3: the total row adds up the days of the stays as well.
  EXPECT_EQ(rows.at(0).days, 15);
  // A ward nobody has is refused.
  Ask nowhere = byCharge;
  nowhere.ward = QStringLiteral("无此病区");
  QString message;
  run(false, nowhere, &message);
  EXPECT_EQ(message, QStringLiteral("病区[无此病区]不存在!"));
}

TEST_P(StayChargeStatisticsTest, AccountingItemsNotSetUpCountAsOther) {
  // 化验 loses its column: its lines go to 80 "其它", and the drill-down of 80 finds them.
  db().exec("delete from BM_PARAMS where XLH000 = '04'");
  // Must be committed, because the rollback at the end of run() would bring the deleted row back
  // before the drill-down below looks for it.
  db().commit();
  QString message;
  const auto rows = run(true, Ask{}, &message);
  ASSERT_TRUE(message.isEmpty()) << message.toStdString();
  ASSERT_TRUE(rows.count(301));
  // The 5.00 that stood in column 4 is now in 80 and nothing else has moved, so the sum of the row
  // stays at 83.40.
  EXPECT_EQ(rows.at(301).items, (std::map<int, QString>{{1, "60.00"}, {2, "10.00"}, {9, "8.40"}, {80, "5.00"}}));
  // Asks for column 80 of stay 301 directly, without a window, to show that the drill-down sorts
  // lines the same way as the statistics.
  const GridRowSet lines = charges::AccountingItemChargeLines(db(), 301, QStringLiteral("80"), {});
  ASSERT_EQ(lines.rowCount(), 1);
  EXPECT_EQ(lines.text(0, lines.fieldIndex(QStringLiteral("XMMC00"))).trimmed(), QStringLiteral("血常规"));
  db().rollback();
}

// Tests written with TEST_P do not run until their suite is instantiated. A derived fixture is a
// suite of its own, so each of the two further down needs its own line.
HIS_INSTANTIATE_DB_TEST(StayChargeStatisticsTest);

// ---- the window ------------------------------------------------------------------------------------------------------

class StayChargeWindowTest : public StayChargeStatisticsTest {
 protected:
  // Gives a shown window set to the same period as the default Ask, so the figures counted for
  // run() hold here too. It must be shown, since isVisible() of a child is false while its window
  // is hidden.
  std::unique_ptr<TfrmZYSF_ZYBRFY_TJ0000> window() {
    auto w = std::make_unique<TfrmZYSF_ZYBRFY_TJ0000>(db());
    // The unique_ptr owns the window. With delete on close, a close() would destroy it and the
    // pointer would then delete it a second time.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    w->edFromDate->setDate(kDay.addDays(-7));
    w->edToDate->setDate(kDay);
    // The statistics times of the session may be another test's.
    w->edFromTime->setTime(QTime(0, 0, 1));
    w->edToTime->setTime(QTime(23, 59, 59));
    return w;
  }
  // Gives -1 when no row has that number. The total row counts as row 0, so T301 is row 1 in a
  // full list.
  static int rowOf(const TfrmZYSF_ZYBRFY_TJ0000& w, const QString& number) {
    return int(column(w, QStringLiteral("ZYH000")).indexOf(number));
  }
  // A field the grid does not have counts as not shown, the same as a hidden column.
  static bool shown(const TfrmZYSF_ZYBRFY_TJ0000& w, const char* field) {
    const int c = w.Result->columnOfField(QString::fromLatin1(field));
    return c >= 0 && w.Result->column(c).visible;
  }
  static QString caption(const TfrmZYSF_ZYBRFY_TJ0000& w, const char* field) {
    const int c = w.Result->columnOfField(QString::fromLatin1(field));
    return c < 0 ? QString() : w.Result->column(c).caption;
  }
  // The charge-line window a drill-down opened (closed after reading): its lines' amounts.
  static std::optional<QStringList> detailAmounts() {
    // Stays without a value when no drill-down window is open. An empty list means that a window
    // did open but had no lines; the tests rely on the difference.
    std::optional<QStringList> out;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<charges::TfrmZYSF_ZYBRFY_TJMX00*>(top); d && d->isVisible()) {
        out = charges::testing::GridColumn(d->DBGridEh1, "HJJE00");
        // Closed at once, so that the next call cannot pick up the window of an earlier
        // drill-down.
        d->close();
      }
    return out;
  }
  static Money sum(const QStringList& amounts) {
    Money m;
    // An amount that cannot be parsed adds nothing.
    for (const QString& a : amounts) m += Money::parse(a).value_or(Money());
    return m;
  }
};

TEST_P(StayChargeWindowTest, TheTimeBasisSetsTheOtherChoices) {
  auto w = window();
  EXPECT_TRUE(w->rbJZSJ->isChecked());
  EXPECT_TRUE(w->ckHSXM->isChecked());
  EXPECT_TRUE(w->rbDQBQ00->isChecked());
  EXPECT_EQ(w->edBQMC00->currentText(), QStringLiteral("所有病区"));
  EXPECT_EQ(w->edFBMC00->currentText(), QString());
  EXPECT_EQ(w->edFBMC00->itemText(0), QStringLiteral("所有"));
  struct Case {
    // Member pointers let one loop drive the three radio buttons and look up which state button
    // each of them selects.
    QRadioButton* TfrmZYSF_ZYBRFY_TJ0000::*choice;
    const char* label;
    bool total, in, out;  // the states shown
    QRadioButton* TfrmZYSF_ZYBRFY_TJ0000::*selected;
    // Whether the choice of how days are counted is shown, and whether the period has an end date
    // at all.
    bool days, end;
  };
  // The charge time comes last because the window opens with it: checked first it would be no
  // change, while here the loop really switches back to it and sees the hidden choices return.
  for (const Case& c : {Case{&TfrmZYSF_ZYBRFY_TJ0000::rbZYSJ, "在院时间", true, false, false, &TfrmZYSF_ZYBRFY_TJ0000::CKTotal, false, false},
                        Case{&TfrmZYSF_ZYBRFY_TJ0000::rbCYSJ, "出院时间", false, false, true, &TfrmZYSF_ZYBRFY_TJ0000::ckCY, false, true},
                        Case{&TfrmZYSF_ZYBRFY_TJ0000::rbJZSJ, "记账时间", true, true, true, &TfrmZYSF_ZYBRFY_TJ0000::ckZY, true, true}}) {
    ((*w).*c.choice)->setChecked(true);
    SCOPED_TRACE(c.label);
    EXPECT_EQ(w->Label1->text(), QString::fromUtf8(c.label));
    EXPECT_EQ(w->CKTotal->isVisible(), c.total);
    EXPECT_EQ(w->ckZY->isVisible(), c.in);
    EXPECT_EQ(w->ckCY->isVisible(), c.out);
    EXPECT_TRUE(((*w).*c.selected)->isChecked());
    EXPECT_EQ(w->RBRYRQ->parentWidget()->isVisible(), c.days);
    EXPECT_TRUE(w->RBRYRQ->isChecked());
    EXPECT_EQ(w->edToDate->isVisible(), c.end);
  }
  // The ward field is shared by both meanings, so its label has to follow the choice between
  // ordering ward and present ward.
  w->rbKDBQ00->setChecked(true);
  EXPECT_EQ(w->Label5->text(), QStringLiteral("开单病区"));
  w->rbDQBQ00->setChecked(true);
  EXPECT_EQ(w->Label5->text(), QStringLiteral("所在病区"));

  // At a moment the end follows the start and the statistics days are not shown.
  w->rbZYSJ->setChecked(true);
  w->edFromDate->setDate(kDay.addDays(-4));
  w->edFromTime->setTime(QTime(10, 0, 0));
  w->ckFPXM->setChecked(true);
  w->BtnQueryClick();
  // The end was still at kDay before the query; the run itself copied the start into it. mid(1)
  // below drops the total row.
  EXPECT_EQ(w->edToDate->date(), kDay.addDays(-4));
  EXPECT_EQ(w->edToTime->time(), QTime(10, 0, 0));
  EXPECT_EQ(column(*w, "ZYH000").mid(1), (QStringList{"T301", "T302"}));
  EXPECT_FALSE(shown(*w, "TJKSRQ"));
  EXPECT_FALSE(shown(*w, "TJJSRQ"));
  EXPECT_EQ(w->PeriodLineText(), QStringLiteral("在院时间:2020-05-16 10:00:00"));
}

TEST_P(StayChargeWindowTest, ARunShowsTheStaysUnderTheirItemsAndDrillsDownToTheirLines) {
  // 其他费 is out of use: no column, even with lines under it.
  db().exec("update BM_FPXM00 set SYBZ00 = '1' where BH0000 = '12'");
  db().commit();
  auto w = window();
  // The window starts with those in hospital, which would leave out T302, discharged on day-2.
  w->CKTotal->setChecked(true);
  w->ckFPXM->setChecked(true);
  w->BtnQueryClick();
  EXPECT_EQ(column(*w, "ZYH000"), (QStringList{"总 计", "T301", "T302", "T303"}));
  // The cell holds a leading blank that the list compared above does not have.
  EXPECT_EQ(w->Result->editText(0, w->Result->columnOfField(QStringLiteral("ZYH000"))), QStringLiteral(" 总 计"));
  EXPECT_EQ(column(*w, "XMHJ00"), (QStringList{"339.00", "83.40", "205.60", "50.00"}));
  EXPECT_EQ(caption(*w, "SFXM01"), QStringLiteral("床位费"));
  EXPECT_EQ(caption(*w, "SFXM09"), QStringLiteral("西药费"));
  EXPECT_EQ(caption(*w, "YPBL00"), QStringLiteral("药品比率%"));
  EXPECT_EQ(column(*w, "YPBL00").at(1), QStringLiteral("10.07%"));
  EXPECT_FALSE(shown(*w, "SFXM12"));
  EXPECT_FALSE(shown(*w, "SFXM14"));
  for (const char* hidden : {"CYRQ00", "BMBH00", "YBZYH0"}) EXPECT_FALSE(shown(*w, hidden)) << hidden;
  EXPECT_TRUE(shown(*w, "TJKSRQ"));
  // The statistics days are the part of the stay inside the period. T301 came in on day-10 and so
  // starts at day-7; T302 left on day-2 and so ends there, not at the period's end.
  EXPECT_EQ(column(*w, "TJKSRQ").at(1), Day(kDay.addDays(-7)));
  EXPECT_EQ(column(*w, "TJJSRQ").at(2), Day(kDay.addDays(-2)));
  EXPECT_EQ(column(*w, "BMMC00").at(1), QStringLiteral("内科病区"));
  EXPECT_EQ(column(*w, "YBMC00").at(2), QStringLiteral("市医保"));
  // The count footer: the patients, not the total row.
  EXPECT_EQ(footer(*w, "XM0000"), QStringLiteral("3"));
  // The footer label belongs in the first column on view, so hidden columns in front are passed
  // over.
  int first = 0;
  while (!w->Result->column(first).visible) ++first;
  EXPECT_EQ(w->Result->column(first).field, QStringLiteral("ZYH000"));
  EXPECT_EQ(w->Result->footerValue(first), QStringLiteral("合计记录数:"));
  // Red the discharged, aqua the insured, nothing the total.
  const auto colours = w->RowColoursOf(*w->Result, rowOf(*w, "T302"));
  EXPECT_EQ(colours.text, kRowRed);
  EXPECT_EQ(colours.background, kRowAqua);
  EXPECT_FALSE(w->RowColoursOf(*w->Result, 0).text.has_value());
  EXPECT_FALSE(w->RowColoursOf(*w->Result, rowOf(*w, "T301")).text.has_value());

  // An item cell's lines sum to the cell; the period is the run's even after the pickers moved.
  w->edFromDate->setDate(kDay.addDays(-30));
  // Moving a picker after a run disables printing, while the rows on view can still be drilled
  // into.
  EXPECT_FALSE(w->BtnPrint->isEnabled());
  // ShowItemDetail() works from the grid's current cell: the row gives the stay and the column the
  // item, so the cell is set before each call.
  w->DBGridEh1->setCurrentIndex(w->Result->index(rowOf(*w, "T301"), w->Result->columnOfField(QStringLiteral("SFXM01"))));
  w->ShowItemDetail();
  auto lines = detailAmounts();
  ASSERT_TRUE(lines.has_value());
  EXPECT_EQ(sum(*lines).toString(2), QStringLiteral("60.00"));
  // The total row opens the drill-down on no stay: nothing.
  w->DBGridEh1->setCurrentIndex(w->Result->index(0, w->Result->columnOfField(QStringLiteral("SFXM01"))));
  w->ShowItemDetail();
  lines = detailAmounts();
  // Asserted before the list is read, since reading an empty optional is undefined.
  ASSERT_TRUE(lines.has_value());
  EXPECT_TRUE(lines->isEmpty());
  // Any other column opens the filter.
  w->DBGridEh1->setCurrentIndex(w->Result->index(1, w->Result->columnOfField(QStringLiteral("XM0000"))));
  {
    // Has to exist before the call that brings up the dialog. Its titles then show that exactly
    // one dialog came up.
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->ShowItemDetail();
    EXPECT_EQ(answerer.titles.size(), 1);
  }
  EXPECT_FALSE(detailAmounts().has_value());

  // Accounting items by the ordering ward 外科病区: A's examination alone, its drill-down too.
  w->edFromDate->setDate(kDay.addDays(-7));
  w->ckHSXM->setChecked(true);
  w->rbKDBQ00->setChecked(true);
  // The name is typed rather than picked from the list; the query has to turn it into the ward's
  // id, which is checked through SelectedWardId.
  w->edBQMC00->setEditText(QStringLiteral("外科病区"));
  w->BtnQueryClick();
  EXPECT_EQ(w->SelectedWardId, 302);
  // T303 drops out because its one line was ordered by its own ward 301. T301 stays in with the
  // single line ordered by 302.
  EXPECT_EQ(column(*w, "ZYH000"), (QStringList{"总 计", "T301", "T302"}));
  EXPECT_EQ(caption(*w, "SFXM80"), QStringLiteral("其它"));
  EXPECT_EQ(caption(*w, "SFXM02"), QStringLiteral("诊查"));
  w->DBGridEh1->setCurrentIndex(w->Result->index(1, w->Result->columnOfField(QStringLiteral("SFXM02"))));
  w->ShowItemDetail();
  lines = detailAmounts();
  ASSERT_TRUE(lines.has_value());
  // The drill-down gives amounts with four decimals, the statistics cells with two.
  EXPECT_EQ(*lines, QStringList{QStringLiteral("10.0000")});
}

TEST_P(StayChargeWindowTest, TheBedFindsItsOccupantInHospitalAndItsAdmissionsOtherwise) {
  auto w = window();
  w->ckFPXM->setChecked(true);
  w->EdtCH->setText(QStringLiteral("NK51"));
  w->BtnQueryClick();  // in hospital: who lies there now
  // A bed search shows the stay without a total row, while the category run further down has one
  // even for a single stay.
  EXPECT_EQ(column(*w, "ZYH000"), QStringList{QStringLiteral("T303")});
  EXPECT_EQ(w->CategoryTitle, QStringLiteral("(在院)"));
  w->CKTotal->setChecked(true);
  w->BtnQueryClick();  // everyone: who was admitted to it
  EXPECT_EQ(column(*w, "ZYH000"), QStringList{QStringLiteral("T301")});
  EXPECT_EQ(w->CategoryTitle, QString());
  // A category chosen goes into the titles.
  w->EdtCH->clear();
  w->edFBMC00->setCurrentIndex(w->edFBMC00->findText(QStringLiteral("市医保")));
  w->ckCY->setChecked(true);
  w->BtnQueryClick();
  EXPECT_EQ(column(*w, "ZYH000"), (QStringList{"总 计", "T302"}));
  // The state and the category are joined inside one pair of brackets, and the same piece goes
  // into the list title and the printed title.
  EXPECT_EQ(w->CategoryTitle, QStringLiteral("(出院市医保)"));
  EXPECT_EQ(w->ListTitle(), Session().HospitalShortName.trimmed() + QStringLiteral("住院(出院市医保)病人费用统计表"));
  w->BtnPrint->click();
  EXPECT_TRUE(printedList().contains(w->ListTitle()));
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  // The print data can still be read after the dialog has gone, so title, period line and footer
  // are checked outside the block.
  EXPECT_EQ(printing::PrintGridData().title, Session().HospitalShortName.trimmed() + QStringLiteral("住院(出院市医保)病人费用统计表"));
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("记账时间:2020-05-13 00:00:01 至 2020-05-20 23:59:59"));
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("审核人:_________    制表人: ")));
}

TEST_P(StayChargeWindowTest, TheSurgeryListShowsTheOperationsAndCountsEveryRow) {
  // The operation hangs on stay 302 through ZYGHID and lies on day-6, inside the window's period.
  db().exec("insert into SS_YW0000 (SSDH00, BRID00, ZYGHID, MZZYBZ, SSZT00, SSMC00, SSQSRQ, SSQSSJ, SSJSSJ, SSDJMC, SSYSXM,"
            " SSFYBZ, MZFYBZ) values ('S98', 90302, 302, '1', '2', '阑尾切除术', :d, '08:00:00', '09:30:00', '二级', '张医生', '2', '0')",
            {{":d", Day(kDay.addDays(-6))}});
  db().commit();
  auto w = window();
  w->CKTotal->setChecked(true);
  w->CKSS->setChecked(true);
  w->BtnQueryClick();
  EXPECT_EQ(column(*w, "ZYH000"), QStringList{QStringLiteral("T302")});
  EXPECT_EQ(column(*w, "SSMC00"), QStringList{QStringLiteral("阑尾切除术")});
  EXPECT_EQ(caption(*w, "SSYSXM"), QStringLiteral("手术医师"));
  // This list has no total row, so its first row is a patient and must be counted, unlike in the
  // charge list, where row 0 is left out.
  EXPECT_EQ(footer(*w, "XM0000"), QStringLiteral("1"));
  // T302 is insured and would be aqua in the charge list; here the row gets no background.
  EXPECT_FALSE(w->RowColoursOf(*w->Result, 0).background.has_value());
}

TEST_P(StayChargeWindowTest, AccountingItemsMustBeSetUpFirst) {
  // The window opens on accounting items, so a plain query already needs these settings.
  db().exec("delete from BM_PARAMS");
  db().commit();
  auto w = window();
  w->BtnQueryClick();
  EXPECT_TRUE(messages.sawText(QStringLiteral("请先进行核算项目参数设置,再进行本操作!")));
  // Zero means that no batch was made: the query stopped at the message.
  EXPECT_EQ(w->batch(), 0);
}

TEST_P(StayChargeWindowTest, TwoDesksEachSeeOnlyTheirBatch) {
  // The second window works on its own connection, as another desk would, so neither shares a
  // transaction with the other.
  std::unique_ptr<Database> second = openSecondConnection(QStringLiteral("second_desk"));
  auto a = window();
  auto b = std::make_unique<TfrmZYSF_ZYBRFY_TJ0000>(*second);
  b->setAttribute(Qt::WA_DeleteOnClose, false);
  b->show();
  b->edFromDate->setDate(kDay.addDays(-7));
  b->edToDate->setDate(kDay);
  a->CKTotal->setChecked(true);
  a->BtnQueryClick();
  // A different basis gives the desks different results: by discharge within day-7 to day there is
  // just T302, as D left on day-15.
  b->rbCYSJ->setChecked(true);
  b->BtnQueryClick();
  EXPECT_EQ(column(*a, "ZYH000"), (QStringList{"总 计", "T301", "T302", "T303"}));
  EXPECT_EQ(column(*b, "ZYH000"), (QStringList{"总 计", "T302"}));
  // Taken before the first window closes, because the counts below still need its batch number.
  const qint64 batchA = a->batch(), batchB = b->batch();
  EXPECT_NE(batchA, batchB);
  a->close();
  const auto rowsOf = [&](qint64 batch) {
    return db().scalar(QStringLiteral("select count(*) from BM_YYSFTJ where ID0000 = :b"), {{":b", batch}}).toInt();
  };
  // Closing a window removes its own batch and leaves the other's.
  EXPECT_EQ(rowsOf(batchA), 0);
  // The total row and T302. They were written through the second connection and are counted
  // through the first, so they must have been committed.
  EXPECT_EQ(rowsOf(batchB), 2);
  // Ends the transaction the counts were read in before the second window closes on its own
  // connection.
  db().rollback();
  b->close();
}

HIS_INSTANTIATE_DB_TEST(StayChargeWindowTest);


// ---- the unsettled charges at a moment --------------------------------------------------------------------------------

class UnsettledChargesTest : public StayChargeStatisticsTest {
 protected:
  // The batch at the moment, by row key.
  std::map<qint64, Row> unsettled(const QDate& day, const char* time, int kind = 0, bool byDepartment = false,
                                  const QString& branch = QStringLiteral("0")) {
    // Takes one moment instead of a period. Kind 0 sorts by invoice item, 1 and 2 by the first and
    // second level of the accounting items; branch "0" does not narrow, and "-1" in as_TJKS00
    // groups by ward instead of department.
    StoredProc p(db(), QStringLiteral("SP_ZY_WJFYBB"));
    p.set(QStringLiteral("as_TJRQ00"), Day(day));
    p.set(QStringLiteral("as_TJSJ00"), QString::fromLatin1(time));
    p.set(QStringLiteral("as_TJLB00"), kind);
    p.set(QStringLiteral("as_TJKS00"), byDepartment ? QStringLiteral("0") : QStringLiteral("-1"));
    p.set(QStringLiteral("as_YYID00"), branch);
    p.exec();
    // EXPECT rather than ASSERT, as a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(p.userMessage().isEmpty()) << p.userMessage().toStdString();
    std::map<qint64, Row> out;
    QSqlQuery q = db().select(QStringLiteral("select BMBH00, XMHJ00, YPHJ00, ") +
                                  report_framework::ItemColumns(QString(), 99).join(',') +
                                  QStringLiteral(" from BM_YYSFTJ where ID0000 = :b"),
                              {{":b", p.get(QStringLiteral("AD_ID0000"))}});
    // Here just three fields stand in front, so item n is value 2 + n. The keys are ward or
    // department ids, and -1, -2 and -3 are this moment's total, that of a month before and the
    // difference.
    while (q.next()) {
      Row r;
      r.total = Money::fromVariant(q.value(1)).toString(2);
      r.drugs = Money::fromVariant(q.value(2)).toString(2);
      for (int n = 1; n <= 99; ++n)
        if (!q.value(2 + n).isNull() && !Money::fromVariant(q.value(2 + n)).isZero())
          r.items[n] = Money::fromVariant(q.value(2 + n)).toString(2);
      out[q.value(0).toLongLong()] = r;
    }
    q.finish();
    db().rollback();
    return out;
  }
  static std::map<qint64, QString> totals(const std::map<qint64, Row>& rows) {
    std::map<qint64, QString> out;
    for (const auto& [k, r] : rows) out[k] = r.total;
    return out;
  }
};

TEST_P(UnsettledChargesTest, WhatIsChargedAndNotYetSettledAtTheMomentAgainstAMonthBefore) {
  // Before anything is settled: every line charged by then, by the stay's present ward.
  auto rows = unsettled(kDay, "23:59:59");
  // Ward 301 holds A, C and D: 83.40 + 50.00 + 30.00 = 163.40. A month earlier nothing had been
  // charged, so the difference equals the total.
  EXPECT_EQ(totals(rows), (std::map<qint64, QString>{{301, "163.40"}, {302, "205.60"}, {-1, "369.00"}, {-2, "0.00"}, {-3, "369.00"}}));
  // D settled on day-10 at noon: unsettled just before, gone after.
  settle(304, kDay.addDays(-10));
  rows = unsettled(kDay.addDays(-10), "11:59:59");
  // At that moment D's 30.00 is the only amount charged; A came in that day and has no lines yet.
  // Ward 302 has nothing and therefore no row.
  EXPECT_EQ(totals(rows), (std::map<qint64, QString>{{301, "30.00"}, {-1, "30.00"}, {-2, "0.00"}, {-3, "30.00"}}));
  rows = unsettled(kDay, "23:59:59");
  // Without D's 30.00 ward 301 falls from 163.40 to 133.40 and the total from 369.00 to 339.00.
  EXPECT_EQ(totals(rows), (std::map<qint64, QString>{{301, "133.40"}, {302, "205.60"}, {-1, "339.00"}, {-2, "0.00"}, {-3, "339.00"}}));
  EXPECT_EQ(rows.at(301).items, (std::map<int, QString>{{1, "60.00"}, {2, "10.00"}, {3, "50.00"}, {4, "5.00"}, {9, "8.40"}}));
  EXPECT_EQ(rows.at(301).drugs, QStringLiteral("8.40"));
  EXPECT_EQ(rows.at(-1).drugs, QStringLiteral("14.00"));
  // Before the day's ten o'clock lines of day-1: those are not charged yet.
  rows = unsettled(kDay.addDays(-1), "09:00:00");
  // Of ward 301 just A's lines of day-5 are left, 60.00 + 8.40; the day-1 lines of both A and C
  // are still to come.
  EXPECT_EQ(rows.at(301).total, QStringLiteral("68.40"));
  // A month on, this month's total is last month's figure.
  rows = unsettled(kDay.addMonths(1), "23:59:59");
  EXPECT_EQ(rows.at(-1).total, QStringLiteral("339.00"));
  EXPECT_EQ(rows.at(-2).total, QStringLiteral("339.00"));
  // Nothing was charged or settled in the month between, so 339.00 - 339.00 leaves zero.
  EXPECT_EQ(rows.at(-3).total, QStringLiteral("0.00"));
  EXPECT_EQ(rows.at(-2).items.at(1), QStringLiteral("60.00"));
  // By accounting item: first level by its code, second by the item's id.
  for (int kind : {1, 2}) {
    rows = unsettled(kDay, "23:59:59", kind);
    EXPECT_EQ(rows.at(301).items, (std::map<int, QString>{{1, "60.00"}, {2, "10.00"}, {3, "50.00"}, {4, "5.00"}, {9, "8.40"}})) << kind;
  }
  // By executing department; a branch nobody has takes nothing.
  const qint64 department = db().scalar("select DQKS00 from ZY_BRXXB0 where ZYID00 = 301").toLongLong();
  db().rollback();
  // A's and C's lines fall to the same department, so the row has the same 133.40 as their ward.
  rows = unsettled(kDay, "23:59:59", 0, true);
  EXPECT_EQ(rows.at(department).total, QStringLiteral("133.40"));
  // The three comparison rows come out even when no line is taken, with zeros in place of nulls.
  EXPECT_EQ(totals(unsettled(kDay, "23:59:59", 0, false, QStringLiteral("9999"))),
            (std::map<qint64, QString>{{-1, "0.00"}, {-2, "0.00"}, {-3, "0.00"}}));
}

TEST_P(UnsettledChargesTest, TheWindowListsTheWardsThenTheComparisonsAndPrintsOneRowThroughTheTemplate) {
  // A value other than zero brings up the custom print button, and it has to be set before the
  // window is made. At the end of the test 0 hides the button in a new window.
  Params().ParamZDY_ZYBRWJSFYBB = 205;
  // A second-level item whose id is not its code.
  db().exec("insert into BM_YYHSXM (HSXMID, BH0000, HSXMMC) values (40, '0903', '中草药')");
  db().commit();
  std::unique_ptr<TfrmStatisticsWindow> w(NewUnsettledChargesReport(db()));
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  w->show();
  QPushButton* customPrint = w->RowButton(QStringLiteral("BtnPrint_ZDY"));
  EXPECT_FALSE(customPrint->isHidden());
  EXPECT_FALSE(w->edToDate->isVisible());
  w->edFromDate->setDate(kDay);
  w->edFromTime->setTime(QTime(23, 59, 59));
  w->BtnQueryClick();
  // The three comparison rows keep their place below the wards. D is not settled in this test, so
  // 内科病区 still shows 163.40.
  EXPECT_EQ(column(*w, "BMMC00"), (QStringList{"外科病区", "内科病区", "本期合计数", "上月合计数", "与上月差额"}));
  EXPECT_EQ(column(*w, "XMHJ00"), (QStringList{"205.60", "163.40", "369.00", "0.00", "369.00"}));
  const int first = w->Result->columnOfField(QStringLiteral("SFXM01"));
  EXPECT_EQ(w->Result->column(first).caption, QStringLiteral("床位费"));
  EXPECT_FALSE(w->Result->column(w->Result->columnOfField(QStringLiteral("SFXM50"))).visible);
  EXPECT_FALSE(w->Result->column(w->Result->columnOfField(QStringLiteral("BMBH00"))).visible);
  EXPECT_TRUE(w->BtnTSDY->isEnabled());
  EXPECT_TRUE(customPrint->isEnabled());
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    w->BtnTSDY->click();
  }
  EXPECT_EQ(printing::PrintGridData().title, Session().HospitalShortName.trimmed() + QStringLiteral("(全部)在院病人未结算费用报表(发票项目)"));
  EXPECT_EQ(printing::PrintGridData().subtitle, QStringLiteral("统计时间:2020-05-20 23:59:59"));
  EXPECT_TRUE(printing::PrintGridData().footer1.startsWith(QStringLiteral("分管院长:       科主任:       制单:")));
  // The custom print previews the current row through the template.
  w->DBGridEh1->setCurrentIndex(w->Result->index(2, first));
  {
    his::testing::DialogAnswerer answerer;
    answerer.answer({});
    customPrint->click();
    EXPECT_EQ(answerer.titles.size(), 1);
  }
  // Checked after both prints, so neither of them may have raised a message.
  EXPECT_TRUE(messages.shown.isEmpty());
  // Accounting items: captions from the accounting items, no custom print.
  Control<TExpandComboBox>(*w, "edJBMC00")->setCurrentIndex(2);
  w->BtnQueryClick();
  EXPECT_EQ(w->Result->column(w->Result->columnOfField(QStringLiteral("SFXM40"))).caption, QStringLiteral("中草药"));
  Control<TExpandComboBox>(*w, "edJBMC00")->setCurrentIndex(1);
  w->BtnQueryClick();
  EXPECT_FALSE(w->Result->column(w->Result->columnOfField(QStringLiteral("SFXM40"))).visible);
  EXPECT_EQ(w->Result->column(w->Result->columnOfField(QStringLiteral("SFXM09"))).caption, QStringLiteral("药品"));
  // The custom print belongs to the invoice items and is disabled once accounting items have been
  // run.
  EXPECT_FALSE(customPrint->isEnabled());
  // Another moment stops the special print until the next run.
  w->edFromTime->setTime(QTime(12, 0, 0));
  EXPECT_FALSE(w->BtnTSDY->isEnabled());
  Params().ParamZDY_ZYBRWJSFYBB = 0;
  std::unique_ptr<TfrmStatisticsWindow> plain(NewUnsettledChargesReport(db()));
  plain->setAttribute(Qt::WA_DeleteOnClose, false);
  plain->show();
  EXPECT_TRUE(plain->RowButton(QStringLiteral("BtnPrint_ZDY"))->isHidden());
}

HIS_INSTANTIATE_DB_TEST(UnsettledChargesTest);

}  // namespace
}  // namespace his::statistics
