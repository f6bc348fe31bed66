// The charge statistics of stays on stays the tests made themselves, in a
// month of 2020 that the demo leaves empty: each cell counted by hand from
// the lines written here.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <map>

#include "charges/charge_detail_form.h"
#include "core/widgets/grid_filter.h"
#include "printing/print_grid_form.h"
#include "reports/statistics/stay_charge_statistics.h"
#include "reports/statistics/tests/stay_statistics_support.h"
#include "testing/dialog_answerer.h"

namespace his::statistics {
namespace {

using namespace testing_support;

// 2020-05-20, the day the tests stand on.
const QDate kDay(2020, 5, 20);

struct Row {
  std::map<int, QString> items;  // SFXMnn, two decimals, only those set
  QString total, drugs, share;
  int days = 0;
  qint64 ward = 0;
};

class StayChargeStatisticsTest : public StayStatisticsTest {
 protected:
  void SetUp() override {
    StayStatisticsTest::SetUp();
    if (IsSkipped()) return;
    // A: ward 301 (bed NK51), in since day-10: two days of lines.
    admit(301, "2", kDay.addDays(-10), {}, 301, "NK51");
    charge(301, kDay.addDays(-5), {{1, "普通床位费", "日", 3000, 2}, {26, "氯化钠注射液", "支", 420, 2}});
    charge(301, kDay.addDays(-1), {{4, "住院诊查费", "次", 1000, 1}, {10, "血常规", "次", 500, 1}});
    // B: ward 302, insured, day-8 to day-2.
    admit(302, "4", kDay.addDays(-8), kDay.addDays(-2), 302, "WK51", true);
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
    db().exec("update ZY_FYMX00 set KDBQ00 = 302 where ZYID00 = 301 and XMBH00 = 4");
    db().exec("update BM_CWK000 set ZYID00 = 303 where CH0000 = 'NK51'");
    db().exec("update BM_CWK000 set ZYID00 = null where CH0000 = 'NK52'");
    db().commit();
  }

  struct Ask {
    const char* basis = "Y";
    QDate from = kDay.addDays(-7), to = kDay;
    const char* fromTime = "00:00:01";
    const char* toTime = "23:59:59";
    QString ward = QStringLiteral("所有病区");
    QString number = QStringLiteral("0");
    QString category = QStringLiteral("所有");
    const char* state = "0";
    const char* ordering = "N";
    const char* days = "0";
  };
  // The batch of a run, by stay (0 the total row).
  std::map<qint64, Row> run(bool accounting, const Ask& a, QString* message = nullptr) {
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
    if (!p.userMessage().isEmpty()) return out;
    QStringList items;
    for (int n = 1; n <= 80; ++n) items << QStringLiteral("SFXM%1").arg(n, 2, 10, QLatin1Char('0'));
    QSqlQuery q = db().select(QStringLiteral("select BMBH00, XMHJ00, YPHJ00, BZSM01, SFXM98, SFXM99, ") + items.join(',') +
                                  QStringLiteral(" from BM_YYSFTJ where ID0000 = :b"),
                              {{":b", p.get(QStringLiteral("AD_ID0000"))}});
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
    db().rollback();
    return out;
  }
  static QList<qint64> staysOf(const std::map<qint64, Row>& rows) {
    QList<qint64> out;
    for (const auto& [stay, r] : rows)
      if (stay != 0) out << stay;
    return out;
  }
  // The total row is the sum of the others.
  static void expectTotals(const std::map<qint64, Row>& rows) {
    ASSERT_TRUE(rows.count(0));
    Money total, drugs;
    std::map<int, Money> items;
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

TEST_P(StayChargeStatisticsTest, EachCellCountsTheLinesTheBasisTakes) {
  const QDate today = QDate::currentDate();
  struct Case {
    const char* what;
    bool accounting;
    Ask ask;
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
    const auto rows = run(c.accounting, c.ask);
    QList<qint64> expected;
    for (const auto& [stay, items] : c.items) expected << stay;
    EXPECT_EQ(staysOf(rows), expected);
    for (const auto& [stay, items] : c.items) {
      if (!rows.count(stay)) continue;
      const std::map<int, QString>& got = rows.at(stay).items;
      std::map<int, QString> want;
      for (const auto& [n, v] : items) want[n] = v;
      EXPECT_EQ(got, want) << stay;
      EXPECT_EQ(rows.at(stay).total, c.totals.at(stay)) << stay;
    }
    expectTotals(rows);
  }
  // The row's ward: the present one, the named ordering ward by it.
  auto rows = run(false, ordered302);
  EXPECT_EQ(rows.at(301).ward, 302);
  rows = run(false, byCharge);
  EXPECT_EQ(rows.at(301).ward, 301);
  EXPECT_EQ(rows.at(302).ward, 302);
  // The drugs and their share.
  EXPECT_EQ(rows.at(301).drugs, QStringLiteral("8.40"));
  EXPECT_EQ(rows.at(301).share, QStringLiteral("10.07%"));
  EXPECT_EQ(rows.at(303).share, QStringLiteral("0.00%"));
  // Days from the admission (to today while in) and within the period.
  EXPECT_EQ(rows.at(301).days, kDay.addDays(-10).daysTo(today));
  EXPECT_EQ(rows.at(302).days, 6);
  Ask within = byCharge;
  within.days = "1";
  rows = run(false, within);
  EXPECT_EQ(rows.at(301).days, 7);  // day-7 to day, the period's end
  EXPECT_EQ(rows.at(302).days, 5);  // day-7 to the discharge on day-2
  EXPECT_EQ(rows.at(303).days, 3);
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
  db().commit();
  QString message;
  const auto rows = run(true, Ask{}, &message);
  ASSERT_TRUE(message.isEmpty()) << message.toStdString();
  ASSERT_TRUE(rows.count(301));
  EXPECT_EQ(rows.at(301).items, (std::map<int, QString>{{1, "60.00"}, {2, "10.00"}, {9, "8.40"}, {80, "5.00"}}));
  const GridRowSet lines = charges::AccountingItemChargeLines(db(), 301, QStringLiteral("80"), {});
  ASSERT_EQ(lines.rowCount(), 1);
  EXPECT_EQ(lines.text(0, lines.fieldIndex(QStringLiteral("XMMC00"))).trimmed(), QStringLiteral("血常规"));
  db().rollback();
}

INSTANTIATE_TEST_SUITE_P(Engines, StayChargeStatisticsTest, ::testing::ValuesIn(his::testing::enginesUnderTest()),
                         his::testing::engineTestName);

}  // namespace
}  // namespace his::statistics
