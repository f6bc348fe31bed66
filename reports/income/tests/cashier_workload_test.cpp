// The cashiers' workload on what 王收费's desk books today through its
// services: cash, transfer and card deposits, a refund, and a deposit voided
// (its receipt and the void's negative both count).
#include <QDateEdit>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

#include "core/db/money.h"
#include "core/widgets/input_controls.h"
#include "deposits/deposit_correction_service.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/tests/deposit_test_support.h"
#include "reports/income/cashier_workload_report.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

using namespace deposits;
using namespace deposits::testing_support;

class CashierWorkloadTest : public DepositDbTest {
 protected:
  qint64 post(const char* method, qint64 cents) {
    DepositPosting p;
    p.patientId = PatientOf(kStayCash);
    p.operatorId = kCashier;
    p.operatorName = QStringLiteral("王收费");
    p.category = kDepositCategoryName;
    p.method = QString::fromUtf8(method);
    p.amount = Money::fromCents(cents);
    p.number = QStringLiteral("ZP%1").arg(cents);
    p.operation = cents < 0 ? QStringLiteral("1") : QStringLiteral("0");
    p.serial = stockAt(cents < 0 ? 4 : 8);
    const PostingResult r = PostDeposit(db(), p);
    EXPECT_TRUE(r.ok) << r.message.toStdString() << r.detail.toStdString();
    const qint64 doc = db().scalar("select max(DJH000) from ZY_BRJFB0 where BRID00 = :b", {{":b", PatientOf(kStayCash)}}).toLongLong();
    db().rollback();
    return doc;
  }
};

TEST_P(CashierWorkloadTest, EachCashiersMoneyInAndOutAndTheirCount) {
  // The test's own tally: what came in, what went out, how many rows.
  Money in, out;
  int count = 0;
  for (const auto& [method, cents] : {std::pair{"现金", 50000}, std::pair{"转账", 30000}, std::pair{"银行卡", 20000}}) {
    post(method, cents);
    in += Money::fromCents(cents);
    ++count;
  }
  post("现金", -10000);
  out += Money::fromCents(-10000);
  ++count;
  const qint64 wrong = post("现金", 100000);
  ASSERT_TRUE(VoidDepositPayment(db(), wrong, {QStringLiteral("收错"), QStringLiteral("主任"), QStringLiteral("2026-01-01")}).ok);
  in += Money::fromCents(100000);
  out += Money::fromCents(-100000);
  count += 2;

  std::unique_ptr<report_framework::TfrmReportWindow> w(NewCashierWorkload(db()));
  w->show();
  w->edFromDate->setDate(QDate::currentDate());
  w->edFromTime->setTime(QTime(0, 0, 0));
  w->edToDate->setDate(QDate::currentDate());
  w->edToTime->setTime(QTime(23, 59, 59));
  auto* list = w->findChild<TExpandComboBox*>(QStringLiteral("edCZY000"));
  ASSERT_GE(list->count(), 2);
  EXPECT_EQ(list->currentText(), QStringLiteral("所有收费员"));
  EXPECT_TRUE(list->itemText(1).startsWith(QStringLiteral("王收费_")));
  for (int choice : {0, 1}) {
    list->setCurrentIndex(choice);
    w->BtnQueryClick();
    const GridModel* m = w->Result;
    ASSERT_EQ(m->rowCount(), 2) << choice;
    for (int r = 0; r < 2; ++r) {
      const QString who = m->editText(r, m->columnOfField("ZWXM00"));
      EXPECT_TRUE(who == QStringLiteral("王收费") || who == QStringLiteral("合  计")) << who.toStdString();
      EXPECT_EQ(Money::parse(m->editText(r, m->columnOfField("SJE000"))).value_or(Money()), in);
      EXPECT_EQ(Money::parse(m->editText(r, m->columnOfField("ZJE000"))).value_or(Money()), out);
      EXPECT_EQ(Money::parse(m->editText(r, m->columnOfField("HJ0000"))).value_or(Money()), in + out);
      EXPECT_EQ(m->editText(r, m->columnOfField("NUM")).toInt(), count);
    }
  }
  EXPECT_TRUE(w->BtnPrint->isEnabled());
  w->edFromDate->setDate(QDate::currentDate().addDays(-3));
  EXPECT_FALSE(w->BtnPrint->isEnabled()) << "a changed date stops the print";
}

HIS_INSTANTIATE_DB_TEST(CashierWorkloadTest);

}  // namespace
}  // namespace his::income
