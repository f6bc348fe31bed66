// The cashiers' workload on what 王收费's desk books today through its
// services: cash, transfer and card deposits, a refund, and a deposit voided
// (its receipt and the void's negative both count).
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

#include "core/db/money.h"
#include "core/widgets/input_controls.h"
#include "deposits/deposit_correction_service.h"
#include "deposits/deposit_desk_service.h"
#include "deposits/tests/deposit_test_support.h"
#include "printing/layout_form.h"
#include "printing/rp_preview_form.h"
#include "printing/tests/printing_test_support.h"
#include "reports/income/cashier_workload_report.h"

// Checks two workload reports against rows dated today. The first test books deposits through the
// posting and voiding services by way of post, keeps its own tally of money in, money out and
// documents, and expects the grid to agree with it. The second inserts charge documents and
// settlements directly, because it needs exact cancelled and interim cases, and then prints twice
// to compare the built-in layout with the one from the file. Both build the report window only
// after their rows are committed.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace his::income {
namespace {

using namespace deposits;
using namespace deposits::testing_support;

class CashierWorkloadTest : public DepositDbTest {
 protected:
  // Books one deposit or refund for the cash patient through PostDeposit and returns its document
  // number. The sign of cents decides the kind: a negative amount is sent as operation "1" with a
  // serial from stock 4, any other as "0" with one from stock 8.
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
    // The newest document is taken to be the patient's highest number, so nothing else may post
    // for this patient in between.
    const qint64 doc = db().scalar("select max(DJH000) from ZY_BRJFB0 where BRID00 = :b", {{":b", PatientOf(kStayCash)}}).toLongLong();
    // Ends the transaction the read was in. The posting has to be committed by then, since the
    // report must still count it.
    db().rollback();
    return doc;
  }
};

TEST_P(CashierWorkloadTest, EachCashiersMoneyInAndOutAndTheirCount) {
  // The test's own tally: what came in, what went out, how many rows.
  Money in, out;
  int count = 0;
  // Amounts are in cents: 500.00, 300.00 and 200.00.
  for (const auto& [method, cents] : {std::pair{"现金", 50000}, std::pair{"转账", 30000}, std::pair{"银行卡", 20000}}) {
    post(method, cents);
    in += Money::fromCents(cents);
    ++count;
  }
  post("现金", -10000);
  out += Money::fromCents(-10000);
  ++count;
  // The number is kept because the void has to name the document it reverses.
  const qint64 wrong = post("现金", 100000);
  ASSERT_TRUE(VoidDepositPayment(db(), wrong, {QStringLiteral("收错"), QStringLiteral("主任"), QStringLiteral("2026-01-01")}).ok);
  in += Money::fromCents(100000);
  out += Money::fromCents(-100000);
  // The tally ends at 2,000.00 in, -1,100.00 out, 900.00 net and 6 documents: three deposits, one
  // refund, and the voided one with its negative.
  count += 2;

  std::unique_ptr<report_framework::TfrmReportWindow> w(NewCashierWorkload(db()));
  w->show();
  // The services date their postings today, so the period is the whole current day.
  w->edFromDate->setDate(QDate::currentDate());
  w->edFromTime->setTime(QTime(0, 0, 0));
  w->edToDate->setDate(QDate::currentDate());
  w->edToTime->setTime(QTime(23, 59, 59));
  auto* list = w->findChild<TExpandComboBox*>(QStringLiteral("edCZY000"));
  ASSERT_GE(list->count(), 2);
  EXPECT_EQ(list->currentText(), QStringLiteral("所有收费员"));
  EXPECT_TRUE(list->itemText(1).startsWith(QStringLiteral("王收费_")));
  // Entry 0 is all cashiers and entry 1 is 王收费 alone. He is the one who booked anything, so both
  // choices must give the same figures.
  for (int choice : {0, 1}) {
    list->setCurrentIndex(choice);
    w->BtnQueryClick();
    const GridModel* m = w->Result;
    // An ASSERT, so the loop does not go on to read rows that are not there.
    ASSERT_EQ(m->rowCount(), 2) << choice;
    for (int r = 0; r < 2; ++r) {
      const QString who = m->editText(r, m->columnOfField("ZWXM00"));
      // The two rows are his and the total. With one cashier they carry equal amounts, so the loop
      // checks both alike in whichever order they come.
      EXPECT_TRUE(who == QStringLiteral("王收费") || who == QStringLiteral("合  计")) << who.toStdString();
      // Text that does not parse becomes zero, which cannot equal the tally and so fails the
      // check.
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

// The workload summary over today: three charge documents 王收费 entered, a
// discharge settlement of his that stands (812.34), one cancelled and an
// interim one; printed on the program's own layout without the file, on
// the file's with it.
TEST_P(CashierWorkloadTest, TheSummaryCountsEntriesAndDischargesAndPrintsOnItsLayout) {
  const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
  for (int d : {1, 2, 3})
    db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, CZY000, CZRQ00, CZSJ00) values (:d, :z, 1001, :t, '09:00:00')",
              {{":d", 880000 + d}, {":z", kStayCash}, {":t", today}});
  const struct {
    int n;
    const char *kind, *cancelled, *amount;
  } settlements[] = {{1, "1", "0", "812.34"}, {2, "1", "1", "100"}, {3, "0", "0", "50"}};
  // Just the first settlement may count. With the cancelled one the amount would be 912.34, with
  // the interim one 862.34.
  for (const auto& j : settlements)
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, JZRQ00, JZSJ00, JZY000, CZBZ00, QXBZ00, HJJE00) values"
              " (:n, :z, :b, :t, '10:00:00', 1001, :k, :q, :a)",
              {{":n", 880100 + j.n}, {":z", kStayCash}, {":b", PatientOf(kStayCash)}, {":t", today},
               {":k", QString::fromLatin1(j.kind)}, {":q", QString::fromLatin1(j.cancelled)}, {":a", QString::fromLatin1(j.amount)}});
  db().commit();

  std::unique_ptr<report_framework::TfrmReportWindow> w(NewWorkloadSummary(db()));
  w->show();
  EXPECT_EQ(w->edFromTime, nullptr) << "whole days";
  // This window has no time fields, so the dates alone set the period.
  w->edFromDate->setDate(QDate::currentDate());
  w->edToDate->setDate(QDate::currentDate());
  w->BtnQueryClick();
  const GridModel* m = w->Result;
  ASSERT_EQ(m->rowCount(), 1);
  EXPECT_EQ(m->editText(0, m->columnOfField("BMMC00")), QStringLiteral("王收费"));
  EXPECT_EQ(m->editText(0, m->columnOfField("FYDJCS")).toInt(), 3);
  EXPECT_EQ(m->editText(0, m->columnOfField("BLCYRS")).toInt(), 1);
  EXPECT_EQ(Money::parse(m->editText(0, m->columnOfField("CYZFY0"))).value_or(Money()), Money::fromCents(81234));

  // Clicks print, collects the text of the visible previews and closes them, so that the second
  // call does not pick up pages of the first.
  const auto printed = [&] {
    w->BtnPrint->click();
    QString text;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* p = qobject_cast<printing::TFormRpPreview*>(top); p && p->isVisible()) {
        for (const auto& page : p->Pages().pages) text += page.texts().join('|');
        p->close();
      }
    return text;
  };
  // The file must be gone before the first print, or its layout would be used in place of the
  // built-in one. It is installed again only after that print has been read.
  QFile::remove(printing::LayoutFilePath(QStringLiteral("住院收费员工作量汇总表")));
  const QString builtIn = printed();
  for (const char* text : {"住院收费员工作量统计", "收费员", "王收费", "812.34", "合计", "制表员:王收费"})
    EXPECT_TRUE(builtIn.contains(QString::fromUtf8(text))) << text << " in " << builtIn.toStdString();
  printing::testing::InstallShippedLayouts(programDir());
  // Makes sure the second print really has a file to use; otherwise the check below could not tell
  // the two layouts apart.
  ASSERT_TRUE(QFile::exists(printing::LayoutFilePath(QStringLiteral("住院收费员工作量汇总表"))));
  EXPECT_TRUE(printed().contains(QStringLiteral("统计时间:"))) << "the file's layout";
}

// Has both tests above run on the database engines of the fixture.
HIS_INSTANTIATE_DB_TEST(CashierWorkloadTest);

}  // namespace
}  // namespace his::income
