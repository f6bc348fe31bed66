// The receivable charges on a set counted by hand, over 2031-04-02 00:00:00
// to 2031-04-03 17:00:00:
//   stay 9201 (内科病区, self-pay): 100.00 charged 04-01 09:00 and settled
//     04-02 10:00; 50.00 charged 04-02 12:00 and 30.00 at 04-03 17:00:00
//     (the end second), both open: opening 100, increase 80, decrease 100,
//     closing 80
//   stay 9202 (外科病区, insured): 20.00 charged 04-02 08:00 and settled
//     04-03 09:00: 0 / 20 / 20 / 0
#include <QCheckBox>
#include <QDateEdit>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

#include "charges/tests/charge_test_support.h"
#include "core/db/money.h"
#include "core/session/session_state.h"
#include "core/widgets/input_controls.h"
#include "reports/income/receivables_report.h"
#include "testing/db_fixture.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

// Seeds two stays with fixed dates in 2031, so the expected figures do not depend on the day the
// tests run. The last test adds charges of its own dated today.
class ReceivablesReportTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that function alone, so it has to be
    // checked here before the database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    // The stays differ in both ward and fee category, so either filter alone singles one out. They
    // come first because charge() reads the fee category back from the stay.
    stay(9201, 301, 1);
    stay(9202, 302, 3);
    // The last argument is the settlement that closed the charge, 0 while it is open. This one is
    // dated before the period and settled within it, so it counts in the opening and again in the
    // decrease.
    charge(9201, 92011, "20310401", "09:00:00", "100", 9301);
    charge(9201, 92012, "20310402", "12:00:00", "50", 0);
    // Falls exactly on the end second of the period; the expected increase of 80 for this stay
    // holds only if the end is inclusive.
    charge(9201, 92013, "20310403", "17:00:00", "30", 0);
    charge(9202, 92021, "20310402", "08:00:00", "20", 9302);
    // The numbers match those given to the charges above. It is the settlement's own date and
    // time, not the charge's, that puts the amount into the period's decrease.
    settlement(9301, 9201, 1, "20310402", "10:00:00");
    settlement(9302, 9202, 3, "20310403", "09:00:00");
    db().commit();
  }
  // The same number serves as stay, patient and inpatient number, which is why the detail can be
  // checked by the number 9201 or 9202.
  void stay(qint64 id, int ward, int fee) {
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, DQBQ00, FBBH00, RYCWH0, BRZT00) values (:z, :z2, :no, :name,"
              " :w, :f, 'C1', '2')",
              {{":z", id}, {":z2", id}, {":no", QString::number(id)}, {":name", QStringLiteral("病人%1").arg(id)}, {":w", ward},
               {":f", fee}});
  }
  // Writes a document and its single line with the same amount and settlement, so that a figure
  // taken from either table agrees. The stay must already exist, since its fee category is copied
  // onto the document.
  void charge(qint64 stay, qint64 document, const char* day, const char* time, const char* amount, qint64 settled) {
    const qint64 fee = db().scalar("select FBBH00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay}}).toLongLong();
    db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, JFLBID, FBBH00, JZDH00, HJJE00, ZFJE00, CZRQ00, CZSJ00) values"
              " (:d, :z, :z2, 2, :f, :j, :a, :a2, :day, :time)",
              {{":d", document}, {":z", stay}, {":z2", stay}, {":f", fee}, {":j", settled}, {":a", QString::fromLatin1(amount)},
               {":a2", QString::fromLatin1(amount)}, {":day", QString::fromLatin1(day)}, {":time", QString::fromLatin1(time)}});
    db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, XMBH00, HJJE00, ZFJE00, JZDH00) values (:id, :d, :z, :z2, 1,"
              " :a, :a2, :j)",
              {{":id", db().nextVal("SQ_ZY_FYMX00_MXID00")}, {":d", document}, {":z", stay}, {":z2", stay},
               {":a", QString::fromLatin1(amount)}, {":a2", QString::fromLatin1(amount)}, {":j", settled}});
  }
  void settlement(qint64 n, qint64 stay, int fee, const char* day, const char* time) {
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, FBBH00, JZRQ00, JZSJ00, QXBZ00) values (:n, :z, :z2, :f, :d, :t, '0')",
              {{":n", n}, {":z", stay}, {":z2", stay}, {":f", fee}, {":d", QString::fromLatin1(day)}, {":t", QString::fromLatin1(time)}});
  }
  // Opens either report over the fixed period of the hand count and leaves the query to the
  // caller.
  template <class Make>
  std::unique_ptr<report_framework::TfrmReportWindow> open(Make make) {
    std::unique_ptr<report_framework::TfrmReportWindow> w(make(db()));
    w->show();
    w->edFromDate->setDate(QDate(2031, 4, 2));
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(QDate(2031, 4, 3));
    w->edToTime->setTime(QTime(17, 0, 0));
    return w;
  }
  // Reads the cells' edit text, not their display text: a zero is "0.00" here but ".00" as
  // displayed, so the expected rows must use the first form.
  static QStringList rows(const GridModel* m, const QStringList& fields) {
    QStringList out;
    for (int r = 0; r < m->shownRowCount(); ++r) {
      QStringList row;
      for (const QString& f : fields) row << m->editText(r, m->columnOfField(f));
      out << row.join(' ');
    }
    return out;
  }
};

TEST_P(ReceivablesReportTest, TheSummaryAndItsCheckBalanceExactly) {
  auto w = open(NewReceivablesSummary);
  TfrmZYSF_YSZYBRFY_RBB000::SetReportMode(*w, QStringLiteral("应收住院病人费用汇总报表"));
  w->BtnQueryClick();
  const QStringList fields{"XMMC00", "QQJC00", "BQZJ00", "BQJS00", "BQJC00"};
  // Opening 100; increase 50 + 30 + 20 = 100; decrease 100 + 20 = 120; closing 100 + 100 - 120 =
  // 80.
  EXPECT_EQ(rows(w->Result, fields), QStringList{"住院费用 100.00 100.00 120.00 80.00"});
  EXPECT_EQ(w->Result->displayText(0, 3), QStringLiteral("120.00"));
  // One fee category: its documents and its settlements only.
  auto* fee = w->findChild<TExpandComboBox*>(QStringLiteral("EXP_BRFB"));
  // Values holds the codes in the order of the box's entries, so the position of code 3 is the
  // index to select.
  fee->setCurrentIndex(int(fee->Values.indexOf(QStringLiteral("3"))));
  w->BtnQueryClick();
  // Only stay 9202 has category 3: 0 + 20 - 20 = 0.
  EXPECT_EQ(rows(w->Result, fields), QStringList{"住院费用 0.00 20.00 20.00 0.00"});
  EXPECT_EQ(w->Result->displayText(0, 1), QStringLiteral(".00"));
  // The check variant: the figures as text, the finance office's lines.
  auto check = open(NewReceivablesSummary);
  TfrmZYSF_YSZYBRFY_RBB000::SetReportMode(*check, QStringLiteral("应收住院病人费用核对报表"));
  EXPECT_EQ(check->windowTitle(), QStringLiteral("应收住院病人费用核对报表"));
  check->BtnQueryClick();
  // The amounts come without decimals here, 100 instead of 100.00. The three finance lines have
  // four empty cells each, which leave four trailing spaces after the name.
  EXPECT_EQ(rows(check->Result, fields),
            (QStringList{"住院处 100 100 120 80", "财务科    ", "财务科调拨    ", "财务科调整数    "}));
}

TEST_P(ReceivablesReportTest, TheDetailGivesEachStaysFiguresAndHidesTheSettledOnes) {
  auto w = open(NewReceivablesDetail);
  w->BtnQueryClick();
  const QStringList fields{"ZYH000", "SQJS00", "BQSR00", "BQTC00", "BQJC00"};
  // Each stay balances by itself: 100 + 80 - 100 = 80 and 0 + 20 - 20 = 0. The closings add up to
  // the 80 of the summary.
  EXPECT_EQ(rows(w->Result, fields), (QStringList{"9201 100.00 80.00 100.00 80.00", "9202 0.00 20.00 20.00 0.00"}));
  EXPECT_EQ(w->Result->footerValue(w->Result->columnOfField("ZYH000")), QStringLiteral("2"));
  auto* zeros = w->findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
  // Hides the stay whose closing is zero at once, without another query, and the footer count
  // follows the rows still shown.
  zeros->setChecked(false);
  EXPECT_EQ(rows(w->Result, fields), QStringList{"9201 100.00 80.00 100.00 80.00"});
  EXPECT_EQ(w->Result->footerValue(w->Result->columnOfField("ZYH000")), QStringLiteral("1"));
  // Ticked again before the ward is chosen: the one stay in ward 302 closes at zero and would stay
  // hidden otherwise.
  zeros->setChecked(true);
  auto* ward = w->findChild<TExpandComboBox*>(QStringLiteral("edBQMC00"));
  ward->setCurrentIndex(int(ward->Values.indexOf(QStringLiteral("302"))));
  w->BtnQueryClick();
  EXPECT_EQ(rows(w->Result, fields), QStringList{"9202 0.00 20.00 20.00 0.00"});
}

// Charges booked today through the charge desk's service are today's
// increase and, unsettled, its closing; the detail shows the stay with them.
TEST_P(ReceivablesReportTest, TheChargesBookedAtTheDeskAreTheDaysIncrease) {
  charges::testing::StaySpec stay = charges::testing::AnotherStay(5);
  charges::testing::SeedStay(db(), stay);
  std::vector<charges::ChargeRow> lines;
  Money booked;
  // 30 x 2 = 60.00 and 4.20 x 3 = 12.60, together the 72.60 expected in both reports.
  for (const auto& [item, price, quantity] : {std::tuple{1, "30", "2"}, std::tuple{26, "4.20", "3"}}) {
    charges::ChargeRow r;
    r.itemId = QString::number(item);
    r.itemName = QStringLiteral("项目%1").arg(item);
    r.price = QString::fromLatin1(price);
    r.quantity = QString::fromLatin1(quantity);
    r.selfRatio = QStringLiteral("1");
    r.reductionRatio = QStringLiteral("0");
    r.registered = QStringLiteral("1");
    r.deptNo = QStringLiteral("201");
    r.doctorNo = QStringLiteral("3001");
    // Works out the row's amount, which the next line adds up, so it has to follow the price,
    // quantity and ratios.
    charges::RecalcRow(r);
    booked += *Money::parse(r.amount);
    lines.push_back(r);
  }
  charges::SaveRequest request = charges::testing::StayRequest(stay, lines);
  // Prepares the request and must come before SaveCharges.
  charges::testing::ReadyToSave(db(), request);
  const charges::SaveResult saved = charges::SaveCharges(db(), request);
  ASSERT_EQ(saved.status, charges::SaveStatus::Saved) << saved.message.toStdString() << saved.detail.toStdString();
  // Checks the hand count against the recalculated rows first, so that a wrong amount is not
  // mistaken for a fault of the reports.
  ASSERT_EQ(booked, Money::fromCents(7260));
  // Replaces the 2031 period that open() has set with the whole of today, then queries.
  const auto today = [](report_framework::TfrmReportWindow& w) {
    w.edFromDate->setDate(QDate::currentDate());
    w.edFromTime->setTime(QTime(0, 0, 0));
    w.edToDate->setDate(QDate::currentDate());
    w.edToTime->setTime(QTime(23, 59, 59));
    w.BtnQueryClick();
  };
  auto summary = open(NewReceivablesSummary);
  today(*summary);
  // The opening and decrease are 0.00 because the seeded charges and settlements are dated later
  // than today's period.
  EXPECT_EQ(rows(summary->Result, {"QQJC00", "BQZJ00", "BQJS00", "BQJC00"}), QStringList{"0.00 72.60 0.00 72.60"});
  auto detail = open(NewReceivablesDetail);
  today(*detail);
  // One row is expected: the seeded stays have no figures for today and must not be listed.
  EXPECT_EQ(rows(detail->Result, {"ZYH000", "BQSR00", "BQJC00"}), QStringList{stay.inpatientNo + QStringLiteral(" 72.60 72.60")});
}

// Needed for the three TEST_P bodies above to run.
HIS_INSTANTIATE_DB_TEST(ReceivablesReportTest);

}  // namespace
}  // namespace his::income
