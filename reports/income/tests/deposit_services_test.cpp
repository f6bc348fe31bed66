// The deposit reports over what the deposit desk's services book: deposits
// in cash, by transfer and by bank card, a refund and a void, posted and
// corrected as the cashier does, then every report's figures checked
// against the test's own sums of what it booked.
#include <QDateEdit>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <map>
#include <memory>

#include "core/db/money.h"
#include "core/widgets/input_controls.h"
#include "deposits/account_service.h"
#include "deposits/deposit_correction_service.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/tests/deposit_test_support.h"
#include "reports/income/deposit_balance_report.h"
#include "reports/income/deposit_lists.h"
#include "reports/income/deposit_summary.h"
#include "reports/income/deposit_ward_report.h"

// googletest looks this printer up by argument type, so it has to stand in the global namespace
// beside QString; inside his::income a failed comparison would not find it.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

using namespace deposits;
using namespace deposits::testing_support;

class DepositServicesTest : public DepositDbTest {
 protected:
  // The cents are a plain positive amount; the flags alone turn a row into a refund or have it
  // voided once posted.
  struct Booked {
    int stay;
    const char* method;
    qint64 cents;
    bool refund = false, voided = false;
  };
  // Posts through the desk's service; the document of the payment.
  qint64 post(const Booked& b) {
    DepositPosting p;
    p.patientId = PatientOf(b.stay);
    p.operatorId = kCashier;
    p.operatorName = QStringLiteral("王收费");
    p.category = kDepositCategoryName;
    p.method = QString::fromUtf8(b.method);
    // The sign carries the direction of the money: the refund of 10000 cents is posted as -100.00.
    p.amount = Money::fromCents(b.refund ? -b.cents : b.cents);
    p.number = QStringLiteral("ZP%1").arg(b.cents);
    p.operation = b.refund ? QStringLiteral("1") : QStringLiteral("0");
    p.serial = stockAt(b.refund ? 4 : 8);
    const PostingResult r = PostDeposit(db(), p);
    EXPECT_TRUE(r.ok) << r.message.toStdString() << r.detail.toStdString();
    // The payment is found again as the patient's highest document number, so nothing else may
    // post for this patient between the posting and this select.
    const qint64 doc = db().scalar("select max(DJH000) from ZY_BRJFB0 where BRID00 = :b", {{":b", PatientOf(b.stay)}}).toLongLong();
    // Whatever is still uncommitted on this connection is dropped here, so the void and the
    // reports rest on PostDeposit having committed its rows.
    db().rollback();
    if (b.voided) {
      const CorrectionResult v = VoidDepositPayment(db(), doc, {QStringLiteral("收错"), QStringLiteral("主任"), QStringLiteral("2026-01-01")});
      EXPECT_TRUE(v.ok) << v.message.toStdString() << v.detail.toStdString();
    }
    return doc;
  }
  template <class W>
  static void today(W* w) {
    // The whole of the current day, 00:00:00 to 23:59:59, so a booking counts whatever its hour,
    // as long as the test books and queries on the same date.
    w->edFromDate->setDate(QDate::currentDate());
    w->edToDate->setDate(QDate::currentDate());
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToTime->setTime(QTime(23, 59, 59));
  }
  static Money cell(const GridModel* m, int r, const char* field) {
    // A blank or unreadable cell comes back as zero, so an expected zero does not tell an empty
    // cell from 0.00.
    return Money::parse(m->editText(r, m->columnOfField(QString::fromLatin1(field)))).value_or(Money());
  }
};

TEST_P(DepositServicesTest, TheReportsCountWhatTheDeskBooked) {
  // Worked out, kStayCash pays in 500.00 and 300.00 and gets 100.00 back, 700.00 in all; kStayCard
  // keeps 200.00, its voided 1000.00 counting nowhere. The total is 900.00.
  const Booked booked[] = {{kStayCash, "现金", 50000},        {kStayCash, "转账", 30000},
                           {kStayCard, "银行卡", 20000},       {kStayCash, "现金", 10000, true},
                           {kStayCard, "现金", 100000, false, true}};
  // The test's own sums: per patient what he paid in and got back, per way.
  std::map<qint64, Money> received, collected;
  std::map<int, Money> byWay;  // 1 cash, 2 transfer, 3 card
  Money all;
  for (const Booked& b : booked) {
    post(b);
    // The void is posted first and only then left out of the sums, so a report that still counted
    // it would be 1000.00 too high.
    if (b.voided) continue;
    const Money m = Money::fromCents(b.refund ? -b.cents : b.cents);
    received[PatientOf(b.stay)] += m;
    if (!b.refund) collected[PatientOf(b.stay)] += m;
    // Both sides of the first comparison take the same raw bytes as Latin-1, so it matches without
    // decoding; what is neither transfer nor card counts as cash. The refund lowers its own way:
    // cash 400.00, transfer 300.00, card 200.00.
    byWay[QLatin1String(b.method) == QLatin1String("转账") ? 2 : QString::fromUtf8(b.method) == QStringLiteral("银行卡") ? 3 : 1] += m;
    all += m;
  }

  std::unique_ptr<report_framework::TfrmReportWindow> w(NewDepositBalanceReport(db()));
  w->show();
  today(w.get());
  w->BtnQueryClick();
  const GridModel* m = w->Result;
  // One row for each patient with a counted payment; the total is read from the footer, not from a
  // row.
  ASSERT_EQ(m->rowCount(), int(received.size()));
  for (int r = 0; r < m->rowCount(); ++r) {
    const qint64 patient = m->editText(r, m->columnOfField("BRID00")).toLongLong();
    // Nothing was booked before today, so the opening is zero and the closing must equal what came
    // in.
    EXPECT_EQ(cell(m, r, "SQJS00"), Money()) << patient;
    EXPECT_EQ(cell(m, r, "BQSR00"), received[patient]) << patient;
    EXPECT_EQ(cell(m, r, "YJJSR0"), collected[patient]) << patient;
    // Refunds show as a negative figure: 700.00 less 800.00 is -100.00 for the first patient.
    EXPECT_EQ(cell(m, r, "YJJTC0"), received[patient] - collected[patient]) << patient;
    EXPECT_EQ(cell(m, r, "BQJC00"), received[patient]) << patient;
  }
  EXPECT_EQ(m->footerValue(m->columnOfField("BQJC00")), all.toString());

  std::unique_ptr<report_framework::TfrmReportWindow> s(NewDepositSummary(db()));
  TfrmZYSF_YJJYEHDB_TJ0000::SetMode(*s, QStringLiteral("住院预交金余额汇总报表"));
  s->show();
  today(s.get());
  s->BtnQueryClick();
  // Three ways and the total row. The ways stand in the order of byWay's keys, so way 1 is read
  // from row 0.
  ASSERT_EQ(s->Result->rowCount(), 4);
  for (int way = 1; way <= 3; ++way) {
    EXPECT_EQ(cell(s->Result, way - 1, "BQZJ00"), byWay[way]) << way;
    EXPECT_EQ(cell(s->Result, way - 1, "BQJC00"), byWay[way]) << way;
  }
  EXPECT_EQ(cell(s->Result, 3, "BQJC00"), all);
  // One figure in three reports: the closing of the patients' footer, the
  // position's total and the wards' total.
  EXPECT_EQ(Money::parse(m->footerValue(m->columnOfField("BQJC00"))).value_or(Money()), cell(s->Result, 3, "BQJC00"));
  std::unique_ptr<report_framework::TfrmReportWindow> wards(NewWardBalanceReport(db()));
  TfrmZYSF_BQYJHZ_RBB000::SetMode(*wards, QStringLiteral("住院预交金余额分区报表"));
  wards->show();
  // Only the dates are set for this report, so today(), which also sets the times, is not used.
  wards->edFromDate->setDate(QDate::currentDate());
  wards->edToDate->setDate(QDate::currentDate());
  wards->BtnQueryClick();
  EXPECT_EQ(cell(wards->Result, wards->Result->rowCount() - 1, "BQJC00"), all);

  std::unique_ptr<report_framework::TfrmReportWindow> l(NewDepositList(db(), DepositList::Collections));
  l->show();
  today(l.get());
  l->BtnQueryClick();
  // Five postings less the void; the refund keeps a row of its own and lowers the footer to
  // 900.00.
  EXPECT_EQ(l->Result->rowCount(), 4) << "the void is no collection";
  EXPECT_EQ(l->Result->footerValue(l->Result->columnOfField("JFJE00")), all.toString());
}

HIS_INSTANTIATE_DB_TEST(DepositServicesTest);

}  // namespace
}  // namespace his::income
