// A deposit a settlement takes back, in the deposit reports: out of the
// account on the settlement's day (its take-back stamped on the payment and
// on the receipt), and in it again once the settlement is cancelled.
#include <QDateEdit>
#include <QTimeEdit>
#include <gtest/gtest.h>
#include <memory>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "core/widgets/input_controls.h"
#include "reports/income/deposit_balance_report.h"
#include "reports/income/deposit_lists.h"
#include "settlement/tests/settle_test_support.h"

namespace his::income {
namespace {

using settlement::testing::SettleStaySpec;

// Each step of the test commits its work, then reads it back through freshly opened report
// windows, so no figure is carried over from an earlier query.
class DepositSettlementTest : public his::testing::DbTest {
 protected:
  // A self-pay stay in the medical ward with 1000.00 deposited on 12-02 and
  // 812.34 of charges.
  SettleStaySpec stay() {
    SettleStaySpec s;
    s.fee = 1;
    s.insurance = "0";
    s.insuranceStayNo = "0";
    s.cash = Money::fromCents(100000);
    s.transfer = Money();
    settlement::testing::SeedSettleStay(db(), s);
    // The one charge document, 61001, is the number settle() passes as both the first and the last
    // document to settle.
    settlement::testing::SeedDocument(db(), s, {61001, "20261203", {{1, "床位费", Money::fromCents(81234), 1, Money()}}});
    settlement::testing::SeedDeposit(db(), s, 71001, Money::fromCents(100000));
    // The account's balance is set by hand to agree with the seeds: 1000.00 deposited less 812.34
    // charged leaves 187.66.
    db().exec("update ZY_BRZHXX set YKZYE0 = 187.66 where BRID00 = :b", {{":b", s.patient}});
    db().commit();
    return s;
  }
  // Settles the whole stay as the patient's own payment and returns the new settlement's number,
  // which the cancel needs.
  qint64 settle(const SettleStaySpec& s) {
    StoredProc p(db(), "SP_ZY_BRFY00_JS0000");
    p.set("AS_QSDJH0", 61001).set("AS_ZZDJH0", 61001).set("AS_YBDJH0", "0").set("AS_ZYH000", s.inpatientNo);
    p.set("AD_ZYID00", s.stay).set("AD_BRID00", s.patient).set("AD_JFLBID", s.account);
    p.set("AS_XM0000", s.name).set("AS_XB0000", "女").set("AD_BRFB00", s.account);
    // The total is repeated in AD_BRZJE0, AD_HJJE00 and AD_ZFJE00 while the other shares stay 0; a
    // changed charge in stay() has to be changed in all three.
    p.set("AD_BRZJE0", "812.34").set("AD_JZJE00", 0).set("AD_GFJE00", 0).set("AD_HJJE00", "812.34");
    p.set("AD_JMJE00", 0).set("AS_ZPZH00", s.insurance).set("AD_GRZHZF", 0).set("AD_TCJJZF", 0);
    p.set("AD_ZFJE00", "812.34").set("AD_JZY000", 1001).set("AS_JZYXM0", "王收费").set("AD_JZYKS0", 101);
    p.set("AS_JMYY00", "").set("AS_YJJXH0", "0").set("AS_CZBZ00", "1").set("AS_SFYB00", "N");
    // 71001 is the deposit seeded by stay(); naming it here is what ties that payment to this
    // settlement.
    p.set("AS_JFDJHS", "71001,0").set("AS_JSZZRQ", "20261210").set("AS_TSBZBH", "");
    p.set("ad_YEXM00", "全部").set("ad_DBZBM0", "").set("ad_XFBXJE", 0).set("ad_XFBXID", "").set("ad_YBJKLX", "-1");
    p.exec();
    // An EXPECT, since googletest's ASSERT macros return without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(p.succeeded()) << p.userMessage().toStdString();
    db().commit();
    return p.get("AD_JZDH00").toLongLong();
  }
  // The patient's row of the balance report over `from` to today:
  // "opening received taken closing".
  QString balance(const QDate& from) {
    std::unique_ptr<report_framework::TfrmReportWindow> w(NewDepositBalanceReport(db()));
    w->show();
    w->edFromDate->setDate(from);
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(QDate::currentDate());
    w->edToTime->setTime(QTime(23, 59, 59));
    w->BtnQueryClick();
    const GridModel* m = w->Result;
    // Any other row count is returned as text such as "0 rows", so the caller's comparison fails
    // with the count shown and row 0 is never read from an empty result.
    if (m->rowCount() != 1) return QStringLiteral("%1 rows").arg(m->rowCount());
    QStringList out;
    // The order here is the order of the four figures in the expected strings.
    for (const char* f : {"SQJS00", "BQSR00", "BQTC00", "BQJC00"})
      out << Money::parse(m->editText(0, m->columnOfField(f))).value_or(Money()).toString();
    return out.join(' ');
  }
  int takenBackToday() {
    std::unique_ptr<report_framework::TfrmReportWindow> w(NewDepositList(db(), DepositList::TakeBacks));
    w->show();
    w->edFromDate->setDate(QDate::currentDate());
    w->edFromTime->setTime(QTime(0, 0, 0));
    w->edToDate->setDate(QDate::currentDate());
    w->edToTime->setTime(QTime(23, 59, 59));
    w->BtnQueryClick();
    // Counts the take-backs dated today, whatever day the deposit itself was paid.
    return w->Result->rowCount();
  }
};

TEST_P(DepositSettlementTest, ASettlementTakesTheDepositBackAndItsCancelReturnsIt) {
  const SettleStaySpec s = stay();
  // The period starts before the deposit of 12-02, so the payment counts as received and not as
  // opening.
  EXPECT_EQ(balance(QDate(2026, 12, 1)), QStringLiteral("0.00 1000.00 0.00 1000.00"));
  const qint64 settlement = settle(s);
  ASSERT_GT(settlement, 2);
  EXPECT_EQ(balance(QDate(2026, 12, 1)), QStringLiteral("0.00 1000.00 1000.00 0.00")) << "taken back today";
  // From today on the same deposit has moved into the opening: 1000.00 plus nothing received less
  // 1000.00 taken back leaves 0.00.
  EXPECT_EQ(balance(QDate::currentDate()), QStringLiteral("1000.00 0.00 1000.00 0.00"));
  EXPECT_EQ(takenBackToday(), 1);

  StoredProc cancel(db(), "SP_ZY_ZYFYJS_CANCEL");
  cancel.set("AD_JZDH00", settlement).set("AD_CZY000", 1001).set("AS_CZYXM0", QStringLiteral("王收费"));
  cancel.set("AS_YHMSG0", QString()).set("AS_SYSMSG", QString());
  cancel.exec();
  ASSERT_TRUE(cancel.succeeded()) << cancel.userMessage().toStdString();
  db().commit();
  // The cancel wipes the take-back instead of booking a second receipt: received stays 0.00, taken
  // falls to 0.00 and the opening 1000.00 is the closing again.
  EXPECT_EQ(balance(QDate::currentDate()), QStringLiteral("1000.00 0.00 0.00 1000.00")) << "the account's again";
  // The list agrees with the balance: the row counted before the cancel is gone, not offset by
  // another one.
  EXPECT_EQ(takenBackToday(), 0);
}

HIS_INSTANTIATE_DB_TEST(DepositSettlementTest);

}  // namespace
}  // namespace his::income
