// The top-up before an insured settlement is booked: the shortfall over a
// table of balances, the top-up form asked only for a shortfall, its deposit
// joining the settlement's open work with the receipt printed only after the
// commit, and a cancel writing nothing.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/session/session_state.h"
#include "deposits/top_up_form.h"
#include "settlement/top_up_step.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/db_fixture.h"
#include "testing/dialog_answerer.h"

namespace his::settlement {
namespace {

using testing::SeedSettleStay;
using testing::SettleStaySpec;

// Each test works on one freshly seeded stay. The fixture pins the session and parameter values,
// answers modal dialogs through answerer, and swaps the receipt printer for a lambda that notes
// amounts in printed, so a test can tell a deposit that was posted from one that was also printed.
class TopUpTest : public his::testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure inside the base SetUp only returns from that function, so it has to
    // be checked again here before the database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    Session().OperatorId = 1001;
    Session().OperatorName = QStringLiteral("王收费");
    // Receipt serials from the cashier's stock, amounts to the cent, as the
    // demo hospital runs.
    Params().ReceiptNoMode = QStringLiteral("1");
    // Taken before the next line overwrites the format, so that TearDown can put the old one back.
    savedMoneyFormat = Session().MoneyFormat;
    Session().MoneyFormat = QStringLiteral("0.00");
    // Cash -120.00 and transfer 50.00: a balance of -70.00.
    SeedSettleStay(db(), stay);
    printed.clear();
    // The lambda captures this fixture, so TearDown has to replace it before the fixture is
    // destroyed.
    deposits::SetDefaultDepositReceiptPrinter([this](const deposits::DepositReceipt& r) { printed << r.amount; });
  }
  void TearDown() override {
    deposits::SetDefaultDepositReceiptPrinter({});
    ResetSystemParams();
    Session().MoneyFormat = savedMoneyFormat;
    DbTest::TearDown();
  }
  // The two amounts decide the shortfall together with the seeded balance. Charges of 812.34 with
  // 862.84 to be paid by the patient leave -50.50 as the insurer's share, and with the balance of
  // -70.00 that makes -120.50.
  TopUpRequest request(const QString& charges, const Money& selfPay) {
    TopUpRequest r;
    r.on = true;
    r.patient = stay.patient;
    r.account = 2;
    r.inpatientNo = stay.inpatientNo;
    r.chargeTotalText = charges;
    r.selfPay = selfPay;
    return r;
  }
  // Counts by patient, not by what a test added, so tests compare it with a count taken
  // beforehand.
  int payments() { return db().scalar("select count(*) from ZY_BRJFB0 where BRID00 = :b", {{":b", stay.patient}}).toInt(); }

  SettleStaySpec stay;
  QString savedMoneyFormat;
  QStringList printed;
  his::testing::DialogAnswerer answerer;
};

// A negative result is what the patient still has to pay, a positive one is money left over. The
// sum is balance + (charges - selfPay) + blood: -70.00 + 70.00 = 0; -70.00 - 50.50 = -120.50; the
// same plus 120.50 = 0; -70.00 + 800.00 = 730.00.
TEST_P(TopUpTest, TheShortfallIsTheBalanceWithTheInsurersShare) {
  const struct {
    const char* name;
    Money charges, selfPay, blood, shortfall;
  } cases[] = {
      {"covered exactly", Money::fromCents(81234), Money::fromCents(74234), Money(), Money()},
      {"short by 120.50", Money::fromCents(81234), Money::fromCents(86284), Money(), Money::fromCents(-12050)},
      {"the blood fee covers it", Money::fromCents(81234), Money::fromCents(86284), Money::fromCents(12050), Money()},
      {"left over", Money::fromCents(100000), Money::fromCents(20000), Money(), Money::fromCents(73000)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TopUpShortfall(db(), stay.patient, 2, c.charges, c.selfPay, c.blood), c.shortfall) << c.name;
}

TEST_P(TopUpTest, NoShortfallAsksNothing) {
  messages.clear();
  bool opened = false;
  // A form that opens against expectation is noted and rejected, so the test fails on the flag
  // instead of hanging in a modal dialog.
  answerer.answer({[&](QDialog* d) {
    opened = true;
    d->reject();
  }});
  const TopUpOutcome out = RunTopUp(nullptr, db(), request("812.34", Money::fromCents(74234)));
  answerer.stop();
  // goOn only says the settlement may proceed; toppedUp() says whether a deposit was made. With
  // nothing short the first is true and the second false.
  EXPECT_TRUE(out.goOn);
  EXPECT_FALSE(out.toppedUp());
  EXPECT_FALSE(opened);
  EXPECT_TRUE(messages.texts().isEmpty());
  // Switched off, even a shortfall asks nothing.
  TopUpRequest off = request("812.34", Money::fromCents(86284));
  // These amounts are 120.50 short, so the switch alone keeps the form away.
  off.on = false;
  EXPECT_TRUE(RunTopUp(nullptr, db(), off).goOn);
  EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_P(TopUpTest, AShortfallIsToppedUpIntoTheOpenWorkAndItsReceiptWaitsForTheCommit) {
  const int before = payments();
  QStringList shownAmounts;
  answerer.answer({[&](QDialog* d) {
    auto* f = qobject_cast<deposits::TFrmZYSF_YJJBJ0*>(d);
    ASSERT_NE(f, nullptr);
    // Charges, insurer's share, patient's share and least top-up, in that order. The share is
    // 812.34 - 862.84 = -50.50, and the least is the shortfall with its sign turned: 50.50 + 70.00
    // = 120.50.
    shownAmounts << f->EDHJJE00->text() << f->EDYBZF00->text() << f->EDGRZF00->text() << f->EDYBJJE0->text();
    f->edYJJE00->setText("120.50");
    f->btnOKClick();
    // An amount the form refuses leaves it open, and RunTopUp would not return; rejecting it ends
    // the dialog and lets the expectations below report the failure.
    if (f->isVisible()) f->reject();
  }});
  const TopUpOutcome out = RunTopUp(nullptr, db(), request("812.34", Money::fromCents(86284)));
  answerer.stop();
  EXPECT_TRUE(messages.sawText(QStringLiteral("该病人至少要补交 120.50 元  !")));
  EXPECT_EQ(shownAmounts, (QStringList{"812.34", "-50.50", "862.84", "120.50"}));
  ASSERT_TRUE(out.goOn) << messages.texts().join("|").toStdString();
  ASSERT_TRUE(out.toppedUp());
  EXPECT_EQ(WithTopUpDocument("0,501", out), QStringLiteral("0,501,") + QString::number(out.document));
  // The balance after the deposit: -70.00 + 120.50 = 50.50, just enough to meet the insurer's
  // share of -50.50.
  EXPECT_EQ(out.balances.total, Money::fromCents(5050));
  // Posted, not committed, not printed.
  EXPECT_TRUE(db().holdsWrites());
  EXPECT_TRUE(printed.isEmpty());
  // The deposit disappears with the caller's rollback, which shows that RunTopUp did not commit it
  // on its own.
  db().rollback();
  EXPECT_EQ(payments(), before);
  // Committed: then it prints.
  answerer.answer({[&](QDialog* d) {
    auto* f = qobject_cast<deposits::TFrmZYSF_YJJBJ0*>(d);
    f->edYJJE00->setText("120.50");
    f->btnOKClick();
    if (f->isVisible()) f->reject();
  }});
  // The rollback put the balance back to -70.00, so the same request is short by 120.50 once more.
  const TopUpOutcome again = RunTopUp(nullptr, db(), request("812.34", Money::fromCents(86284)));
  answerer.stop();
  db().commit();
  // Printing is a separate call that the caller makes after its commit; a receipt handed out
  // earlier could belong to a deposit that is then rolled back.
  EXPECT_TRUE(PrintTopUpReceipt(again));
  EXPECT_EQ(printed, QStringList{"120.50"});
  EXPECT_EQ(payments(), before + 1);
}

TEST_P(TopUpTest, ACancelledTopUpStopsAndWritesNothing) {
  const int before = payments();
  answerer.answer({his::testing::DialogAnswerer::reject});
  const TopUpOutcome out = RunTopUp(nullptr, db(), request("812.34", Money::fromCents(86284)));
  answerer.stop();
  EXPECT_FALSE(out.goOn);
  EXPECT_FALSE(db().holdsWrites());
  EXPECT_EQ(payments(), before);
}

// The form's own checks: each refusal keeps it open and posts nothing.
TEST_P(TopUpTest, TheFormRefusesLessThanTheLeast) {
  // The least is 300.00. 250 is a valid number but too small, while 300.001 is above the least and
  // is still refused for its third decimal, with the same message as text that is no number.
  const struct {
    const char* typed;
    const char* text;
  } cases[] = {
      {"250", "病人的补交金额不能少于300.00元!"},
      {"abc", "您所输入的金额不是有效的数值型数据，请重新输入！!"},
      {"300.001", "您所输入的金额不是有效的数值型数据，请重新输入！!"},
  };
  const int before = payments();
  for (const auto& c : cases) {
    deposits::TFrmZYSF_YJJBJ0 f;
    f.setDatabase(&db());
    f.SetYBJJE("300.00");
    f.LoadByZYH(stay.inpatientNo);
    f.edYJJE00->setText(c.typed);
    messages.clear();
    f.btnOKClick();
    EXPECT_NE(f.result(), QDialog::Accepted) << c.typed;
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.text))) << c.typed << messages.texts().join("|").toStdString();
  }
  EXPECT_EQ(payments(), before);
  EXPECT_FALSE(db().holdsWrites());
}

TEST_P(TopUpTest, AStayNotInHospitalCannotBeToppedUp) {
  deposits::TFrmZYSF_YJJBJ0 f;
  f.setDatabase(&db());
  f.LoadByZYH("NOSUCH");
  // With no stay loaded there is nothing to book a deposit on, so the OK button is disabled.
  EXPECT_FALSE(f.btnOK->isEnabled());
  EXPECT_TRUE(messages.sawText(QStringLiteral("系统查找不到病人信息,请重新输入查询条件！")));
}

// Asked before the settlement's work begins: the form only collects, nothing
// is written while the cashier types; the settlement books it later.
TEST_P(TopUpTest, AnAskedTopUpWritesNothingUntilTheSettlementBooksIt) {
  const int before = payments();
  answerer.answer({[&](QDialog* d) {
    auto* f = qobject_cast<deposits::TFrmZYSF_YJJBJ0*>(d);
    f->edYJJE00->setText("150");
    f->btnOKClick();
    if (f->isVisible()) f->reject();
  }});
  const TopUpAsked asked = AskTopUp(nullptr, db(), request("812.34", Money::fromCents(86284)));
  answerer.stop();
  ASSERT_TRUE(asked.goOn);
  ASSERT_TRUE(asked.entry.has_value());
  // Any amount from the least upwards is accepted: 150.00 against a shortfall of 120.50.
  EXPECT_EQ(asked.entry->posting.amount, Money::fromCents(15000));
  EXPECT_FALSE(db().holdsWrites());
  EXPECT_EQ(payments(), before);
  // Booking takes the same request again together with the collected entry, and only this step
  // writes. The balance becomes -70.00 + 150.00 = 80.00, and the commit is still left to the
  // caller.
  const TopUpBooked booked = PostAskedTopUp(db(), request("812.34", Money::fromCents(86284)), asked);
  ASSERT_TRUE(booked.outcome.goOn) << booked.message.toStdString();
  EXPECT_TRUE(booked.outcome.toppedUp());
  EXPECT_EQ(booked.outcome.balances.total, Money::fromCents(8000));
  EXPECT_TRUE(db().holdsWrites());
  db().commit();
  EXPECT_TRUE(PrintTopUpReceipt(booked.outcome));
  EXPECT_EQ(printed, QStringList{"150.00"});
  EXPECT_EQ(payments(), before + 1);
  // Short again and cancelled: nothing to book, the run stops.
  answerer.answer({his::testing::DialogAnswerer::reject});
  const TopUpAsked cancelled = AskTopUp(nullptr, db(), request("812.34", Money::fromCents(100000)));
  answerer.stop();
  EXPECT_FALSE(cancelled.goOn);
  // Passing a cancelled answer on is allowed: the refusal carries through to the outcome and no
  // write is started.
  EXPECT_FALSE(PostAskedTopUp(db(), request("812.34", Money::fromCents(100000)), cancelled).outcome.goOn);
  EXPECT_FALSE(db().holdsWrites());
}

HIS_INSTANTIATE_DB_TEST(TopUpTest);

}  // namespace
}  // namespace his::settlement
