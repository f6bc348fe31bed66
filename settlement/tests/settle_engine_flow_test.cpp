// The settlement engine on the settlement form, both engines: a self-pay
// discharge, an interim settlement whose refund goes back into the deposit
// account, a newborn then the mother, two desks settling one stay, a failure
// in the middle leaving nothing behind. After every flow the books agree:
// deposits taken back + top-up - the patient's part = the money due back,
// the settlement's total = its documents' = its invoice items', the balance
// = the open payments, the pre-deducted balance = the balance less the
// unsettled self-paid charges.
#include <QApplication>
#include <QComboBox>
#include <QThread>
#include <atomic>
#include <thread>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <deque>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "core/base/app_paths.h"
#include "core/base/crypto.h"
#include "core/base/ini_file.h"
#include "core/db/stored_proc.h"
#include "core/params/system_params.h"
#include "deposits/deposit_correction_service.h"
#include "deposits/top_up_form.h"
#include "core/session/data_module.h"
#include "core/session/session_state.h"
#include "settlement/settle_checks.h"
#include "settlement/settle_engine.h"
#include "settlement/settle_form.h"
#include "printing/tests/printing_test_support.h"
#include "settlement/refund_split_form.h"
#include "settlement/disease_input_form.h"
#include "settlement/settle_session.h"
#include "settlement/yb_settle_reply_check.h"
#include "settlement/tests/settle_test_support.h"
#include "insurance/devices/payer_libraries.h"
#include "insurance/yb_exchange.h"
#include "insurance/yb_wait_form.h"
#include "testing/dialog_answerer.h"
#include "testing/insurance_sim_process.h"
#include "testing/test_paths.h"
#include "testing/workstations.h"

namespace his::settlement {
namespace {

using testing::Document;
using testing::SettleStaySpec;

Money M(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

class SettleEngineFlowTest : public testing::SettleFormDbTest {
 protected:
  void SetUp() override {
    SettleFormDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    EngineDevices().slips = [this](const deposits::DepositReceipt& r) { slips.push_back(r); };
    EngineDevices().terminal = {};
  }
  void TearDown() override {
    EngineDevices() = {};
    SettleFormDbTest::TearDown();
  }

  // A stay as described with 1000.00 of cash deposits (71001) and 812.34 of
  // charges in two documents of the mother, the pre-deducted balance as
  // charge entry leaves it, the ward's discharge notice given.
  // The documents are numbered after `documents`, the cash deposit is
  // `deposit` of `cash`; `cards` are the card deposits the caller adds (the
  // account's transfer side).
  SettleStaySpec SeededStay(SettleStaySpec s, qint64 documents = 61000, qint64 deposit = 71001,
                            const Money& cash = M("1000"), const Money& cards = Money()) {
    s.cash = cash;
    s.transfer = cards;
    testing::SeedSettleStay(db(), s);
    testing::SeedDocument(db(), s, {documents + 1, "20261203", {{1, "床位费", M("400"), 1, Money()}}});
    testing::SeedDocument(db(), s, {documents + 2, "20261204", {{2, "检查费", M("412.34"), 1, Money()}}});
    testing::SeedDeposit(db(), s, deposit, cash);
    db().exec("update ZY_BRZHXX set YKZYE0 = 187.66 where BRID00 = :b", {{":b", s.patient}});
    db().exec("update ZY_BRXXB0 set BRZT00 = '3' where ZYID00 = :z", {{":z", s.stay}});
    db().commit();
    return s;
  }
  SettleStaySpec SelfPayStay() {
    SettleStaySpec s;
    s.fee = 1;
    s.insurance = "0";
    s.insuranceStayNo = "0";
    return SeededStay(s);
  }

  std::unique_ptr<TfrmZYSF_FYJS00> Open(const SettleStaySpec& s, const QString& deposits) {
    auto f = testing::OpenSettleForm(s);
    SettleSession().PrintFormalInvoice = QStringLiteral("N");
    SettleSession().CallBillInfo.PrintPaperInvoice = QStringLiteral("N");
    f->YJJReceipts = deposits;
    return f;
  }

  Money MoneyOf(const QString& sql, const Binds& binds = {}) { return Money::fromVariant(db().scalar(sql, binds)); }

  // One run of the engine, and what every run leaves, settled or not: no
  // transaction open on the desk's session (a read left open on PostgreSQL
  // holds back every other workstation's view of what follows).
  bool Run(TfrmZYSF_FYJS00& f, const QString& settleType) {
    const bool settled = f.ExecuteSettlement(settleType);
    EXPECT_FALSE(db().inTransaction()) << "a transaction is left open after the run";
    return settled;
  }

  // The books after a flow, settlement by settlement and for the account.
  void ExpectBooksAgree(const SettleStaySpec& s) { testing::ExpectBooksAgree(db(), s); }

  std::vector<deposits::DepositReceipt> slips;
};

TEST_P(SettleEngineFlowTest, ASelfPayDischargeRefundsTheRestInCash) {
  const SettleStaySpec s = SelfPayStay();
  auto f = Open(s, "71001,0");
  ASSERT_TRUE(f->CBJSBFSYB->isChecked());
  EXPECT_TRUE(Run(*f, kSettleSelfPay));
  EXPECT_EQ(f->DischargeRegistered, QStringLiteral("1"));
  EXPECT_EQ(f->edXJTK00->text(), QStringLiteral("187.66"));
  EXPECT_EQ(MoneyOf("select XJYE00 from ZY_JZB000 where JZDH00 = :n", {{":n", f->JZDH00}}), M("187.66"));
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "4");
  ASSERT_EQ(slips.size(), 1u);
  EXPECT_EQ(slips[0].method, QStringLiteral("现金"));
  EXPECT_EQ(M(slips[0].amount.toLatin1().constData()), M("187.66"));
  EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("请放入住院退预交金票据!打印现金退款单")});
  ExpectBooksAgree(s);
}

TEST_P(SettleEngineFlowTest, AFailedInvoicePrintIsOfferedAgainOnTheSameSerialAndTheSettlementStays) {
  const SettleStaySpec s = SelfPayStay();
  auto f = Open(s, "71001,0");
  // No layouts in the program folder: every print of the invoice fails.
  SettleSession().PrintFormalInvoice = QStringLiteral("Y");
  SettleSession().CallBillInfo.PrintPaperInvoice = QStringLiteral("Y");
  const QString serial = f->edFPH000->text().trimmed();
  ASSERT_FALSE(serial.isEmpty());
  // Print again once (it fails again), then leave it.
  messages.yesNoAnswers = {true, false};
  EXPECT_TRUE(Run(*f, kSettleSelfPay));
  EXPECT_EQ(messages.texts().count(QStringLiteral("打印失败，请重新补打本发票!")), 2);
  EXPECT_EQ(messages.texts().count(QStringLiteral("是否现在用发票号%1重新打印本发票?").arg(serial)), 2);
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where JZDH00 = :n", {{":n", f->JZDH00}}).toInt(), 1);
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "4");
  ExpectBooksAgree(s);
}

TEST_P(SettleEngineFlowTest, AnInterimSettlementPutsItsRefundBackOnTheAccount) {
  const SettleStaySpec s = SelfPayStay();
  db().exec("delete from BM_PJLYQK where PJSYR0 = 1001 and PJLXBM = 8");
  db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQSH0, PJZZH0, PJDQH0, SYBZ00) "
            "values (990001, 8, 1001, '00000001', '00000100', '00000007', 'Y')");
  db().commit();
  auto f = Open(s, "71001,0");
  f->SetJSMode(kModeInterim);
  f->JSZZRQ = QStringLiteral("20261231");
  RefundsFollowDeposits() = true;
  const bool settled = Run(*f, kSettleSelfPay);
  RefundsFollowDeposits() = false;
  EXPECT_TRUE(settled);
  // The 187.66 due back is a new open cash deposit on a deposit receipt.
  EXPECT_EQ(MoneyOf("select sum(JFJE00) from ZY_BRJFB0 where BRID00 = :b and JZDH00 = 0", {{":b", s.patient}}),
            M("187.66"));
  EXPECT_EQ(db().scalar("select P.PLBH00 from ZY_BRJFB0 J join ZY_PJSYQK P on P.PJH000 = J.PJH000 "
                        "where J.BRID00 = :b and J.JZDH00 = 0",
                        {{":b", s.patient}})
                .toInt(),
            8);
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "3");
  ExpectBooksAgree(s);
}

// An interim settlement that hands its surplus back in cash prints no slip:
// the cashier is told how much to give back, once.
TEST_P(SettleEngineFlowTest, AnInterimSettlementSaysTheCashItHandsBack) {
  const SettleStaySpec s = SelfPayStay();
  auto f = Open(s, "71001,0");
  f->SetJSMode(kModeInterim);
  f->JSZZRQ = QStringLiteral("20261231");
  EXPECT_TRUE(Run(*f, kSettleSelfPay));
  EXPECT_EQ(MoneyOf("select XJYE00 from ZY_JZB000 where JZDH00 = :n", {{":n", f->JZDH00}}), M("187.66"));
  EXPECT_EQ(messages.texts().count(QStringLiteral("结算成功,请退还病人现金:187.66元!")), 1)
      << messages.texts().join('|').toStdString();
  ExpectBooksAgree(s);
}

// A settlement and a refund (or a void) of one of its deposits at once,
// twenty runs: a third session holds the deposit while the two line up, the
// correction first in half the runs, the settlement first in the others.
// Both take the stay, its account and then the deposit, so the second waits
// for the first instead of deadlocking, then finds the deposit taken and
// writes nothing.
TEST_P(SettleEngineFlowTest, ASettlementAndACorrectionOfItsDepositQueue) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "three writers at once need the server";
  for (int run = 0; run < 20; ++run) {
    const bool voiding = run % 2 == 1, correctionFirst = run % 4 < 2;
    SCOPED_TRACE(QStringLiteral("run %1: %2, %3 first")
                     .arg(run)
                     .arg(voiding ? "void" : "refund", correctionFirst ? "the correction" : "the settlement")
                     .toStdString());
    const qint64 n = run + 1, first = 62000 + n * 10 + 1, deposit = 72000 + n;
    SettleStaySpec spec = testing::NthStay(n, "D");
    spec.fee = 1;
    spec.insurance = "0";
    spec.insuranceStayNo = "0";
    const SettleStaySpec s = SeededStay(spec, first - 1, deposit);
    deposits::ReceiptRefund refund;
    refund.document = deposit;
    refund.operatorId = 1001;
    refund.operatorName = QStringLiteral("王收费");
    refund.serial = db().scalar("select PJDQH0 from BM_PJLYQK where PJLXBM = 4 and PJSYR0 = 1001 and SYBZ00 = 'Y'")
                        .toString()
                        .trimmed();
    refund.approval = {QStringLiteral("退款"), QStringLiteral("王收费"), QStringLiteral("2026-12-15")};
    refund.inCash = true;
    db().commit();

    std::atomic<int> stage{0};  // 1 the deposit held, 2 the first one waits, 3 both wait
    QString holder;
    std::thread hold([&] {
      his::testing::OnWorkstation(db().settings(), "holder", [&](Database& conn) {
        conn.select("select JFJE00 from ZY_BRJFB0 where DJH000 = :d for update", {{":d", deposit}}).finish();
        holder = conn.sessionId();
        stage = 1;
        if (his::testing::WorkstationsWaitOnALock(db().settings(), holder, 1, 20000)) stage = 2;
        if (his::testing::WorkstationsWaitOnALock(db().settings(), holder, 2, 20000)) stage = 3;
        conn.commit();
      });
    });
    deposits::CorrectionResult corrected;
    std::thread correction([&] {
      while (stage < (correctionFirst ? 1 : 2)) QThread::msleep(2);
      his::testing::OnWorkstation(db().settings(), "refunds", [&](Database& conn) {
        corrected = voiding ? deposits::VoidDepositPayment(conn, deposit, refund.approval)
                            : deposits::RefundDepositReceipt(conn, refund);
      });
    });
    bool settled = false;
    QString refusal;
    std::thread desk([&] {
      while (stage < (correctionFirst ? 2 : 1)) QThread::msleep(2);
      his::testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) {
        StoredProc p(conn, "SP_ZY_BRFY00_JS0000");
        p.set("AS_QSDJH0", first).set("AS_ZZDJH0", first + 1).set("AS_YBDJH0", "0").set("AS_ZYH000", s.inpatientNo);
        p.set("AD_ZYID00", s.stay).set("AD_BRID00", s.patient).set("AD_JFLBID", 2).set("AD_BRZJE0", "812.34");
        p.set("AD_HJJE00", "812.34").set("AD_ZFJE00", "812.34").set("AD_JZY000", 1002).set("AS_CZBZ00", "0");
        p.set("AS_JFDJHS", QStringLiteral("%1,0").arg(deposit)).set("ad_YEXM00", "全部").set("AS_YJJXH0", "0");
        try {
          p.exec();
          settled = p.succeeded();
          refusal = p.userMessage() + p.systemMessage();
        } catch (const DbError& e) {
          refusal = e.text();
        }
        if (settled) conn.commit();
        else conn.rollback();
      });
    });
    hold.join();
    correction.join();
    desk.join();
    EXPECT_EQ(stage.load(), 3);  // the second one waited too
    EXPECT_FALSE(refusal.contains("deadlock")) << refusal.toStdString();
    EXPECT_FALSE(corrected.detail.contains("deadlock")) << corrected.detail.toStdString();
    // The first in line lands, the second finds the deposit taken.
    EXPECT_EQ(corrected.ok, correctionFirst) << corrected.message.toStdString() << corrected.detail.toStdString();
    EXPECT_EQ(settled, !correctionFirst) << refusal.toStdString();
    if (correctionFirst)
      EXPECT_TRUE(refusal.contains(QStringLiteral("预交金单据[%1]已被结算或作废,请重新结算!").arg(deposit)))
          << refusal.toStdString();
    else
      EXPECT_FALSE(corrected.message.isEmpty());
    const Binds b{{":b", s.patient}};
    EXPECT_EQ(MoneyOf("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", b),
              MoneyOf("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where BRID00 = :b and JFLBID = 2 "
                      "and JZDH00 = 0 and JFBZ00 <> '2'",
                      b));
    db().commit();
  }
}

TEST_P(SettleEngineFlowTest, TheNewbornFirstThenTheMother) {
  const SettleStaySpec s = SelfPayStay();
  Document baby{61003, "20261205", {{1, "床位费", M("50"), 1, Money()}}};
  baby.baby = QStringLiteral("林秀之子");
  testing::SeedDocument(db(), s, baby);
  db().exec("update ZY_BRZHXX set YKZYE0 = YKZYE0 - 50 where BRID00 = :b", {{":b", s.patient}});
  db().commit();
  auto f = Open(s, "0");
  const int babyItem = f->CBMYXM00->findText(QStringLiteral("林秀之子"));
  ASSERT_GE(babyItem, 0);
  f->CBMYXM00->setCurrentIndex(babyItem);
  f->CBMYXM00Change();
  f->YJJReceipts = QStringLiteral("0");
  EXPECT_FALSE(Run(*f, kSettleSelfPay));
  EXPECT_TRUE(messages.sawText(QStringLiteral("该病人还有费用未结算,请继续操作！")));
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRFY00 where ZYID00 = :z and JZDH00 <> 0", {{":z", s.stay}}).toInt(), 1);
  EXPECT_EQ(f->CBMYXM00->currentText(), QStringLiteral("母亲"));

  f->YJJReceipts = QStringLiteral("71001,0");
  EXPECT_TRUE(Run(*f, kSettleSelfPay));
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRFY00 where ZYID00 = :z and JZDH00 = 0", {{":z", s.stay}}).toInt(), 0);
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "4");
  ExpectBooksAgree(s);
}

TEST_P(SettleEngineFlowTest, TheInvoiceOfAListedFeeCategoryIsSplit) {
  struct Case {
    const char* listed;
    int papers;  // invoice papers filed under the settlement's invoice
  } cases[] = {{"1", 2}, {"3,1", 2}, {"11", 0}, {"-1", 0}};
  testing::SetSystemParam(db(), "ZY_PJHSC0", "0");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listed);
    testing::SetSystemParam(db(), "ZY_KZMZFBBRCFFP", c.listed);
    SettleStaySpec s = testing::NthStay(++n, "F");
    s.fee = 1;
    s.insurance = "0";
    s.insuranceStayNo = "0";
    testing::SeedSettleStay(db(), s);
    testing::SeedDocument(db(), s, {62000 + n, "20261203", {{1, "床位费", M("400"), 1, Money()}}});
    auto f = testing::OpenSettleForm(s);
    SettleSession().PrintFormalInvoice = QStringLiteral("Y");
    SettleSession().CallBillInfo.PrintPaperInvoice = QStringLiteral("N");
    f->edFPH000->setText(QStringLiteral("F%1").arg(n));
    f->YJJReceipts = QStringLiteral("0");
    f->SetJSMode(kModeInterim);
    f->JSZZRQ = QStringLiteral("20261231");
    EXPECT_TRUE(Run(*f, kSettleSelfPay)) << messages.texts().join('\n').toStdString();
    const qint64 paper = db().scalar("select PJH000 from ZY_JZB000 where JZDH00 = :n", {{":n", f->JZDH00}}).toLongLong();
    EXPECT_NE(paper, 0);
    EXPECT_EQ(db().scalar("select count(*) from ZY_PJSYQK where FZPJH0 = :p", {{":p", paper}}).toInt(), c.papers);
  }
}

TEST_P(SettleEngineFlowTest, AFailedDischargeUndoesTheWholeSettlement) {
  const SettleStaySpec s = SelfPayStay();
  // Charges of the stay outside the run (another account) keep the stay
  // from being discharged: the booking before it must go too.
  SettleStaySpec other = s;
  other.account = 3;
  testing::SeedDocument(db(), other, {61009, "20261205", {{1, "床位费", M("10"), 1, Money()}}});
  auto f = Open(s, "71001,0");
  EXPECT_FALSE(Run(*f, kSettleSelfPay));
  EXPECT_TRUE(messages.sawText(QStringLiteral("病人出院手续办理失败"))) << messages.texts().join('\n').toStdString();
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", {{":b", s.patient}}).toInt(), 0);
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRJFB0 where BRID00 = :b and JZDH00 <> 0", {{":b", s.patient}}).toInt(), 0);
  EXPECT_EQ(MoneyOf("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", s.patient}}), M("1000"));
  EXPECT_TRUE(f->BtnConfirm->isEnabled());
  EXPECT_TRUE(slips.empty());
  EXPECT_FALSE(db().holdsWrites());
}

TEST_P(SettleEngineFlowTest, TwoDesksSettlingOneStaySettleItOnce) {
  const SettleStaySpec s = SelfPayStay();
  auto other = openSecondConnection("desk2");
  auto f = Open(s, "71001,0");
  // The other desk settles the stay while this one shows it.
  StoredProc theirs(*other, "SP_ZY_BRFY00_JS0000");
  theirs.set("AS_QSDJH0", 61001).set("AS_ZZDJH0", 61002).set("AS_YBDJH0", "0").set("AS_ZYH000", s.inpatientNo);
  theirs.set("AD_ZYID00", s.stay).set("AD_BRID00", s.patient).set("AD_JFLBID", 2).set("AD_BRZJE0", "812.34");
  theirs.set("AD_HJJE00", "812.34").set("AD_ZFJE00", "812.34").set("AD_JZY000", 1002).set("AS_CZBZ00", "1");
  theirs.set("AS_JFDJHS", "71001,0").set("ad_YEXM00", "全部").set("AS_YJJXH0", "0");
  theirs.exec();
  ASSERT_TRUE(theirs.succeeded());
  other->commit();
  EXPECT_FALSE(Run(*f, kSettleSelfPay));
  EXPECT_TRUE(messages.sawText(QStringLiteral("已被结算或作废"))) << messages.texts().join('\n').toStdString();
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", {{":b", s.patient}}).toInt(), 1);
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRJFB0 where BRID00 = :b and JZDH00 <> 0 and JFLBID = 2",
                        {{":b", s.patient}})
                .toInt(),
            1);
}

// Two desks of one cashier press confirm on one stay at the same moment:
// both are held at the stay while a ward's session has it, queued in the
// case's order; once it lets go the first settles, on the invoice serial
// both showed, and the second is refused with its text and leaves nothing,
// no paper drawn either.
TEST_P(SettleEngineFlowTest, TwoDesksPressingConfirmTogetherSettleTheStayOnce) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two writers at once need the server";
  const struct {
    const char* name;
    bool oursFirst;
    const char* refusal;  // the second one's
  } cases[] = {{"this desk first", true, "该病人已办理出院,不能再结算!"},
               {"the other desk first", false, "病人的未结算费用已发生变化(现为0.00元,结算的是812.34元),请重新结算!"}};
  testing::SetSystemParam(db(), "ZY_PJHSC0", "1");
  qint64 n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    ++n;
    const qint64 first = 61000 + n * 10 + 1, deposit = 71000 + n;
    SettleStaySpec spec = testing::NthStay(n, "W");
    spec.fee = 1;
    spec.insurance = "0";
    spec.insuranceStayNo = "0";
    const SettleStaySpec s = SeededStay(spec, first - 1, deposit);
    const QString deposits = QStringLiteral("%1,0").arg(deposit);
    // The serial from the cashier's stock, as the demo hospital runs.
    const QString savedMode = Params().ReceiptNoMode;
    Params().ReceiptNoMode = QStringLiteral("1");
    auto f = Open(s, deposits);
    Params().ReceiptNoMode = savedMode;
    SettleSession().PrintFormalInvoice = QStringLiteral("Y");
    const QString serial = f->edFPH000->text().trimmed();
    ASSERT_NE(serial, QStringLiteral("0"));
    const int papers = db().scalar("select count(*) from ZY_PJSYQK where PLBH00 = 3").toInt();
    db().commit();

    std::atomic<bool> held{false};
    QString ward;  // the session holding the stay
    bool bothWaited = false;
    std::thread holder([&] {
      his::testing::OnWorkstation(db().settings(), "ward", [&](Database& conn) {
        QSqlQuery q = conn.select("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z for update", {{":z", s.stay}});
        q.next();
        q.finish();
        ward = conn.sessionId();
        held = true;
        bothWaited = his::testing::WorkstationsWaitOnALock(db().settings(), ward, 2, 30000);
        conn.commit();
      });
    });
    while (!held) QThread::msleep(5);
    bool theirsSettled = false;
    QString theirRefusal;
    std::thread desk2([&] {
      if (c.oursFirst) his::testing::WorkstationsWaitOnALock(db().settings(), ward, 1, 30000);
      his::testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) {
        StoredProc p(conn, "SP_ZY_BRFY00_JS0000");
        p.set("AS_QSDJH0", first).set("AS_ZZDJH0", first + 1).set("AS_YBDJH0", "0").set("AS_ZYH000", s.inpatientNo);
        p.set("AD_ZYID00", s.stay).set("AD_BRID00", s.patient).set("AD_JFLBID", 2).set("AD_BRZJE0", "812.34");
        p.set("AD_HJJE00", "812.34").set("AD_ZFJE00", "812.34").set("AD_JZY000", 1001).set("AS_CZBZ00", "1");
        p.set("AS_JFDJHS", deposits).set("ad_YEXM00", "全部").set("AS_YJJXH0", serial);
        p.exec();
        theirsSettled = p.succeeded();
        theirRefusal = p.userMessage();
        if (theirsSettled) conn.commit();
        else conn.rollback();
      });
    });
    if (!c.oursFirst) his::testing::WorkstationsWaitOnALock(db().settings(), ward, 1, 30000);
    const bool oursSettled = Run(*f, kSettleSelfPay);
    desk2.join();
    holder.join();
    EXPECT_TRUE(bothWaited);
    EXPECT_EQ(oursSettled, c.oursFirst) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(theirsSettled, !c.oursFirst) << theirRefusal.toStdString();
    if (c.oursFirst) EXPECT_EQ(theirRefusal, QString::fromUtf8(c.refusal));
    else EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.refusal))) << messages.texts().join('\n').toStdString();
    if (!c.oursFirst) EXPECT_TRUE(f->BtnConfirm->isEnabled());
    const Binds b{{":b", s.patient}};
    EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", b).toInt(), 1);
    EXPECT_EQ(db().scalar("select count(*) from ZY_BRJFB0 where BRID00 = :b and JZDH00 <> 0 and JFLBID = 2", b).toInt(), 1);
    EXPECT_EQ(db().scalar("select count(*) from ZY_BRFY00 where BRID00 = :b and JZDH00 = 0", b).toInt(), 0);
    // One paper drawn, the serial both desks showed, filed under the settlement.
    EXPECT_EQ(db().scalar("select count(*) from ZY_PJSYQK where PLBH00 = 3").toInt(), papers + 1);
    EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 J join ZY_PJSYQK P on P.PJH000 = J.PJH000 "
                          "where J.BRID00 = :b and P.PJXH00 = :x",
                          {{":b", s.patient}, {":x", serial}})
                  .toInt(),
              1);
    ExpectBooksAgree(s);
  }
}

HIS_INSTANTIATE_DB_TEST(SettleEngineFlowTest);

// The money due back of a self-pay discharge whose deposits were 920.00 in
// cash and 30.00 and 50.00 on bank cards through the terminal: 187.66 comes
// back, up to 80.00 of it to the cards. Its ways are asked before the
// settlement writes anything, booked with it, and the card refunds go to the
// terminal after the commit; the terminal's journal and the ledger agree,
// and the bank-card refund slip prints once a card refund went out.
class MoneyDueBackFlowTest : public SettleEngineFlowTest {
 protected:
  void SetUp() override {
    SettleEngineFlowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    programDir = printing::testing::CleanTempDir();
    setProgramDir(programDir->path());
    printing::testing::InstallShippedLayouts(programDir->path());
    script = scriptDir.filePath("pos.ini");
    IniFile::writeValue(script, "SCRIPT", "CARD", "6222021234567890123");
    terminal = std::make_unique<insurance::StandInBankTerminal>(script);
    EngineDevices().terminal = [this](insurance::POSRecord& r) {
      QByteArray response;
      terminal->bankcbc(r.request(), &response);
      r.setResponse(response);
    };
    savedParams = Params();
    db().exec("update BM_YGBM00 set YHKL00 = :d, XKH000 = '1001' where YGBH00 = 1001",
              {{":d", MakePasswordDigest(1001, "Zysf@1001")}});
    db().commit();
  }
  void TearDown() override {
    answerer.stop();
    printing::testing::CloseAllPreviews();
    if (!IsSkipped()) Params() = savedParams;
    setProgramDir(QString());
    SettleEngineFlowTest::TearDown();
  }

  // The n-th such stay; its deposits 71001, 71002 and 71003 (+ 10 n).
  SettleStaySpec CardStay(int n = 0) {
    SettleStaySpec s = testing::NthStay(n, "C");
    s.fee = 1;
    s.insurance = "0";
    s.insuranceStayNo = "0";
    s = SeededStay(s, 61000 + 10 * n, 71001 + 10 * n, M("920"), M("80"));
    testing::SeedCardDeposit(db(), s, *terminal, 71002 + 10 * n, M("30"));
    testing::SeedCardDeposit(db(), s, *terminal, 71003 + 10 * n, M("50"));
    return s;
  }
  static QString CardStayDeposits(int n = 0) {
    return QStringLiteral("%1,%2,%3,0").arg(71001 + 10 * n).arg(71002 + 10 * n).arg(71003 + 10 * n);
  }
  // The terminal mode: the cards' part goes back through the terminal, the
  // refunds registered with the settlement, the slip printed.
  void TerminalMode() {
    testing::SetSystemParam(db(), "ZY_CYJSYHKTC", "M,1");
    testing::SetSystemParam(db(), "ZY_SFQYPOSJK", "Y");
    testing::SetSystemParam(db(), "ZY_YHKTKYXCSSZ", "Y");
    Params().ParamSFQYPOSJK = QStringLiteral("Y");
    Params().ParamYHKTKYXCSSZ = QStringLiteral("Y");
  }
  // Whether the database was free while a dialog was up.
  void Watch(QDialog* d) {
    dialogs << d->windowTitle();
    if (db().inTransaction() || db().holdsWrites()) busy << d->windowTitle();
  }
  int Count(const QString& sql, const Binds& b = {}) { return db().scalar(sql, b).toInt(); }
  int JournalRefunds() const { return testing::TerminalJournalRefunds(script); }
  // The texts drawn under that name, every page.
  static QStringList Drawn(printing::TFormRpPreview* w, const QString& name) {
    QStringList out;
    for (const printing::PreparedPage& page : w->Pages().pages)
      for (const printing::PreparedItem& i : page.items)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0) out << i.text;
    return out;
  }

  std::unique_ptr<QTemporaryDir> programDir;
  QTemporaryDir scriptDir;
  QString script;
  std::unique_ptr<insurance::StandInBankTerminal> terminal;
  SystemParamValues savedParams;
  his::testing::DialogAnswerer answerer;
  QStringList dialogs, busy;
};

TEST_P(MoneyDueBackFlowTest, TheWaysAreAskedBeforeTheWorkAndBookedWithTheSettlement) {
  using Answer = his::testing::DialogAnswerer::Answer;
  // The split dialog: the amounts typed, then confirmed once the answer has
  // returned, so that a dialog it opens is answered in turn; left open by a
  // refusal, the cashier closes it.
  const auto typed = [this](const char* card, const char* transfer, const char* cash) -> Answer {
    return [=, this](QDialog* d) {
      Watch(d);
      auto* split = qobject_cast<TFrmZYSF_YTYHK*>(d);
      ASSERT_NE(split, nullptr);
      split->edSJYHK->setText(card);
      split->ed_ZZJE00->setText(transfer);
      split->edSJXJJE->setText(cash);
      QTimer::singleShot(0, split, [split] {
        split->BtnConfirmClick();
        if (split->isVisible()) split->reject();
      });
    };
  };
  const Answer cancel = [this](QDialog* d) {
    Watch(d);
    d->reject();
  };
  const Answer accept = [this](QDialog* d) {
    Watch(d);
    d->accept();
  };
  const auto auditor = [this](const char* password) -> Answer {
    return [=, this](QDialog* d) {
      Watch(d);
      auto* a = qobject_cast<TfrmMZSF_MMHD*>(d);
      ASSERT_NE(a, nullptr);
      a->edtUser->setText("1001");
      a->edtPasswd->setText(password);
      a->btnOKClick();
      if (a->isVisible()) a->reject();
    };
  };
  struct Case {
    const char* name;
    bool terminalMode;
    const char* transferWay;  // ZY_CYJSXZTFZFFS
    const char* auditors;     // ZY_YHKTHSHY
    std::deque<Answer> answers;
    const char* terminalAnswers;
    Money card, transfer;  // booked with the settlement, after the terminal's answers
    QStringList slips;
    int ledgerRefunds;
    const char* said;      // a text shown, a fragment ("" none expected)
    QStringList posSlip;   // the refund slip's refunds (none: no slip)
  };
  const Case cases[] = {
      {"30 card, 20 transfer, the rest cash", false, "M", "0", {typed("30", "20", "137.66")}, "", M("30"), M("20"),
       {"现金 137.66", "应退还POS 30", "应退还POS转账 20"}, 0, "你输入的实际应退Pos金额为:30元,退转账金额为:20元", {}},
      {"off by a cent", false, "M", "0", {typed("30", "20", "137.65")}, "", Money(), Money(), {"现金 187.66"}, 0,
       "应退还总金额<>实际应退还银行卡+实际应退还现金！", {}},
      {"auditor not listed", false, "N", "1002,1003", {typed("30", "0", "157.66"), auditor("Zysf@1001")}, "", Money(),
       Money(), {"现金 187.66"}, 0, "银行卡退还审核员密码错误，无法以银行卡退款！", {}},
      {"auditor listed", false, "N", "1001", {typed("30", "0", "157.66"), auditor("Zysf@1001")}, "", M("30"), Money(),
       {"现金 157.66", "应退还POS 30"}, 0, "", {}},
      {"cancelled", false, "M", "0", {cancel}, "", Money(), Money(), {"现金 187.66"}, 0, "", {}},
      {"both card refunds approved", true, "N", "0", {typed("80", "0", "107.66"), accept}, "approve,approve", M("80"),
       Money(), {"现金 107.66", "应退还POS 80"}, 2, "", {"30.00", "50.00"}},
      {"one card refund declined", true, "N", "0", {typed("80", "0", "107.66"), accept}, "decline,approve", M("50"),
       Money(), {"现金 137.66", "应退还POS 50"}, 1, "银行卡退款未成功30.00元,请以现金退还病人!", {"50.00"}},
      {"both declined", true, "N", "0", {typed("80", "0", "107.66"), accept}, "decline,decline", Money(), Money(),
       {"现金 187.66"}, 0, "银行卡退款未成功80.00元,请以现金退还病人!", {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case settles a stay of its own.
    ++n;
    if (c.terminalMode) TerminalMode();
    testing::SetSystemParam(db(), "ZY_CYJSXZTFZFFS", c.transferWay);
    testing::SetSystemParam(db(), "ZY_YHKTHSHY", c.auditors);
    const SettleStaySpec s = CardStay(n);
    IniFile::writeValue(script, "SCRIPT", "NEXT", c.terminalAnswers);
    auto f = Open(s, CardStayDeposits(n));
    slips.clear();
    messages.clear();
    messages.defaultYes = true;
    dialogs.clear();
    busy.clear();
    answerer.answer(c.answers);
    EXPECT_TRUE(Run(*f, kSettleSelfPay)) << messages.texts().join('\n').toStdString();
    answerer.stop();
    EXPECT_EQ(dialogs.size(), int(c.answers.size())) << dialogs.join('|').toStdString();
    EXPECT_TRUE(busy.isEmpty()) << "open work behind " << busy.join('|').toStdString();
    if (*c.said) EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.said))) << messages.texts().join('\n').toStdString();
    const Binds jz{{":n", f->JZDH00}};
    EXPECT_EQ(MoneyOf("select XJYE00 from ZY_JZB000 where JZDH00 = :n", jz), M("187.66"));
    EXPECT_EQ(MoneyOf("select coalesce(YHKTKJ, 0) from ZY_JZB000 where JZDH00 = :n", jz), c.card);
    EXPECT_EQ(MoneyOf("select coalesce(YHZZJE, 0) from ZY_JZB000 where JZDH00 = :n", jz), c.transfer);
    QStringList printed;
    for (const deposits::DepositReceipt& r : slips) printed << r.method + " " + r.amount;
    EXPECT_EQ(printed, c.slips);
    EXPECT_EQ(Count("select count(*) from ZY_POSLSZ where JYLX00 = '02' and BRID00 = :b", {{":b", s.patient}}),
              c.ledgerRefunds);
    // Every refund the terminal made, of this stay and the ones before, is in the ledger.
    EXPECT_EQ(Count("select count(*) from ZY_POSLSZ where JYLX00 = '02'"), JournalRefunds());
    EXPECT_EQ(Count("select count(*) from ZY_POSLSZ where JYLX00 = '02' and JZDH00 = :n", jz), c.ledgerRefunds);
    const auto previews = printing::testing::OpenPreviews();
    const QString prompt = QStringLiteral("正准备打印出院结算银行POS退款单,请确认在打印机中已放好打印纸！");
    ASSERT_EQ(previews.size(), c.posSlip.isEmpty() ? 0u : 1u);
    EXPECT_EQ(messages.sawText(prompt), !c.posSlip.isEmpty());
    if (!c.posSlip.isEmpty()) {
      EXPECT_EQ(Drawn(previews[0], "Memo_TKJE00"), c.posSlip);
      EXPECT_EQ(Drawn(previews[0], "Memo_Title"), QStringList{Session().HospitalName + "出院结算POS退款单"});
    }
    printing::testing::CloseAllPreviews();
    ExpectBooksAgree(s);
  }
}

// The booking must come to the amount whose ways were asked: a deposit that
// changed while the dialog was up stops the run with nothing written.
TEST_P(MoneyDueBackFlowTest, ABookingOfAnotherAmountThanTheOneAskedWritesNothing) {
  testing::SetSystemParam(db(), "ZY_CYJSXZTFZFFS", "M");
  const SettleStaySpec s = CardStay();
  auto f = Open(s, CardStayDeposits());
  messages.defaultYes = true;
  answerer.answer({[this](QDialog* d) {
    auto* split = qobject_cast<TFrmZYSF_YTYHK*>(d);
    ASSERT_NE(split, nullptr);
    db().exec("update ZY_BRJFB0 set JFJE00 = 930 where DJH000 = 71001");
    db().exec("update ZY_BRZHXX set XJYE00 = XJYE00 + 10, ZYE000 = ZYE000 + 10 where BRID00 = 700001");
    db().commit();
    split->edSJYHK->setText("30");
    split->ed_ZZJE00->setText("20");
    split->edSJXJJE->setText("137.66");
    QTimer::singleShot(0, split, [split] { split->BtnConfirmClick(); });
  }});
  EXPECT_FALSE(Run(*f, kSettleSelfPay));
  answerer.stop();
  EXPECT_TRUE(messages.sawText(QStringLiteral("应退金额已发生变化(现为现金197.66元,转账0.00元,选择退款方式时为现金187.66元,"
                                              "转账0.00元),本次结算未保存,请重新结算!")))
      << messages.texts().join('\n').toStdString();
  EXPECT_EQ(Count("select count(*) from ZY_JZB000 where BRID00 = :b", {{":b", s.patient}}), 0);
  EXPECT_EQ(Count("select count(*) from ZY_BRJFB0 where BRID00 = :b and JZDH00 <> 0", {{":b", s.patient}}), 0);
  EXPECT_EQ(Count("select count(*) from ZY_BRFY00 where ZYID00 = :z and JZDH00 <> 0", {{":z", s.stay}}), 0);
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "3");
  EXPECT_TRUE(slips.empty());
  EXPECT_TRUE(f->BtnConfirm->isEnabled());
  EXPECT_FALSE(db().holdsWrites());
}

HIS_INSTANTIATE_DB_TEST(MoneyDueBackFlowTest);

TEST(SettleDeductibleTest, SevenHundredAtMost) {
  struct Case {
    const char *self, *partly, *deductible;
  } cases[] = {{"700.01", "0", "700"}, {"700", "0", "700"}, {"900", "150", "700"}, {"800", "150", "650"},
               {"10", "30", "-20"}};
  for (const Case& c : cases) {
    SettlementAmounts a;
    a.ZFJE00 = M(c.self);
    a.YPBFZF = M(c.partly);
    EXPECT_EQ(Deductible(a), M(c.deductible)) << c.self;
  }
}

// The reply's parts against the total sent: the edges of each rule.
TEST(SettlementReplyCheckTest, PartsMustHoldTogetherAgainstTheTotal) {
  const auto parts = [](const char* fund, const char* account, const char* personal) {
    SettlementReplyParts p;
    p.payers = {{"jjzfe0", M(fund)}, {"zhzfe0", M(account)}, {"sbzfe0", Money()}};
    p.personal = {{"grzfe0", M(personal)}, {"dbgrzf", Money()}};
    return p;
  };
  const struct {
    const char *fund, *account, *personal, *fault;  // fault: a text the refusal holds, null when booked
  } cases[] = {{"60", "10", "30", nullptr},
               {"60", "10", "0", nullptr},  // no patient's part named: the total less the payers'
               {"100", "0", "0", nullptr},
               {"-0.01", "10", "90.01", "jjzfe0=-0.01"},
               {"60", "10", "-30", "grzfe0=-30.00"},
               {"90.01", "10", "0", "jjzfe0+zhzfe0=100.01"},
               {"60", "10", "29.99", "grzfe0=29.99"},
               {"60", "10", "30.01", "减去医保支付金额(jjzfe0+zhzfe0=70.00)"}};
  for (const auto& c : cases) {
    const QString fault = SettlementReplyFault(parts(c.fund, c.account, c.personal), M("100"));
    if (!c.fault) EXPECT_TRUE(fault.isEmpty()) << fault.toStdString();
    else EXPECT_TRUE(fault.contains(QString::fromUtf8(c.fault))) << c.fund << " " << fault.toStdString();
  }
}

// A reply that carries no amount at all would book a fund of 0 and the
// patient paying everything: refused, naming the keys it lacks. One amount
// given, even 0, is a reply the checks above read.
TEST(SettlementReplyCheckTest, AReplyWithoutAnyAmountIsRefusedNamingTheKeys) {
  const struct {
    QStringList given;
    bool refused;
  } cases[] = {{{}, true}, {{"success", "djlsh0"}, true}, {{"jjzfe0"}, false}, {{"GRZFE0"}, false}};
  for (const auto& c : cases) {
    insurance::YBExchangeValues r;
    r.YBReplyAmountsGiven = c.given;
    r.YBReplyJjzfe = Money();
    const QString fault = SettlementReplyFault(PartsOfSettlementReply(r, false), M("951.80"));
    EXPECT_EQ(!fault.isEmpty(), c.refused) << c.given.join(',').toStdString() << ": " << fault.toStdString();
    if (c.refused) {
      EXPECT_TRUE(fault.contains("jjzfe0")) << fault.toStdString();
      EXPECT_TRUE(fault.contains("grzfe0")) << fault.toStdString();
    }
  }
}

// An insured discharge with the insurance client simulator as the separate
// program and the real wait window; the cashier's input dialogs before the
// request are cancelled (no special disease, no bed days).
class InsuredEngineFlowTest : public SettleEngineFlowTest {
 protected:
  void SetUp() override {
    SettleEngineFlowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    saved = Session();
    ybDir = root.path() + "/yb";
    nhDir = root.path() + "/nh";
    for (const QString& d : {ybDir, nhDir}) QDir().mkpath(d);
    Session().YBExchangeDir = ybDir;
    Session().YBExchangeDirOrig = ybDir;
    Session().NHExchangeDir = nhDir;
    Session().BJExchangeDir.clear();
    Session().YBInterfaceKind.clear();
    insurance::YB() = insurance::YBExchangeValues{};
    insurance::XFBXReplyValues() = insurance::XFBXReply{};
    sim = std::make_unique<his::testing::InsuranceSimProcess>(his::testing::InsuranceSimProgram(),
                                                              root.path() + "/script.txt");
  }
  void TearDown() override {
    answerer.stop();
    sim.reset();
    insurance::XFBXReplyValues() = insurance::XFBXReply{};
    if (!IsSkipped()) Session() = saved;
    SettleEngineFlowTest::TearDown();
  }

  // The insured stay: the same deposits and charges as the self-pay one.
  SettleStaySpec InsuredStay() { return SeededStay(SettleStaySpec{}); }

  // inputs: whether the cashier's inputs before a request are asked (the
  // special diseases and the bed days, both cancelled); the wait windows run.
  bool Settle(TfrmZYSF_FYJS00& f, bool inputs = true) {
    const his::testing::DialogAnswerer::Answer leave = [](QDialog*) {};
    std::deque<his::testing::DialogAnswerer::Answer> answers{leave, leave, leave};
    if (inputs) answers.insert(answers.begin(), {his::testing::DialogAnswerer::reject, his::testing::DialogAnswerer::reject});
    answerer.answer(answers);
    return Run(f, kSettleInsurance);
  }

  // The simulator answers settlements by `rule` and everything else "ok"
  // from now on; what it took before is read away.
  void AnswerSettlementsWith(const QString& rule) {
    QThread::msleep(20);  // a script of its own time, which the simulator reads again
    sim->SetScript({rule, "* ok"});
    QThread::msleep(60);
    sim->Requests();
  }

  QTemporaryDir root;
  QString ybDir, nhDir;
  SessionState saved;
  his::testing::DialogAnswerer answerer;
  std::unique_ptr<his::testing::InsuranceSimProcess> sim;
};

TEST_P(InsuredEngineFlowTest, TheInsurersAmountsAreBookedAndTheStayDischarged) {
  sim->Start({ybDir, nhDir}, {"* ok"});
  const SettleStaySpec s = InsuredStay();
  auto f = Open(s, "71001,0");
  ASSERT_TRUE(f->CBSFYBJS->isChecked());
  EXPECT_TRUE(Settle(*f)) << messages.texts().join('\n').toStdString();
  EXPECT_EQ(sim->Requests(), (QStringList{"[zysf]", "[cydj]"}));
  const Binds jz{{":n", f->JZDH00}};
  // The simulator pays 60% from the fund and 10% from the account.
  EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where JZDH00 = :n", jz), M("487.40"));
  EXPECT_EQ(MoneyOf("select GRZHZF from ZY_JZB000 where JZDH00 = :n", jz), M("81.23"));
  EXPECT_EQ(MoneyOf("select ZFJE00 from ZY_JZB000 where JZDH00 = :n", jz), M("243.71"));
  EXPECT_EQ(MoneyOf("select XJYE00 from ZY_JZB000 where JZDH00 = :n", jz), M("756.29"));
  EXPECT_NE(db().scalar("select YBDJH0 from ZY_JZB000 where JZDH00 = :n", jz).toString(), QStringLiteral("0"));
  // The insurer's own figures go with its share: its settlement date, the
  // detail total it priced, the settlement type as the sixth remark.
  QSqlQuery share = db().select("select YBJZRQ, MXZJE0, YBSM06 from ZY_JZB000 where JZDH00 = :n", jz);
  ASSERT_TRUE(share.next());
  EXPECT_EQ(share.value(0).toString().trimmed().size(), 8);
  EXPECT_EQ(Money::fromVariant(share.value(1)), M("812.34"));
  EXPECT_EQ(share.value(2).toString().trimmed(), kSettleInsurance);
  share.finish();
  // The stored reply is the settlement's, not the discharge answer that came after it.
  EXPECT_EQ(MoneyOf("select MXZJE0 from BM_YBJS00 where BRID00 = :b and trim(CZLBMC) = '住院结算_住院收费_住院收费'",
                    {{":b", s.patient}}),
            M("812.34"));
  // The settlement's reply and the discharge answer, both used.
  EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = :b and JSZT00 = '2'", {{":b", s.patient}}).toInt(), 2);
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "4");
  ExpectBooksAgree(s);
}

// The insurer's client prints an ordinary insured patient's invoice: the
// desk prints the deposits onto it (unless ZY_YBJSTKD says otherwise), and
// its own invoice only when the hospital prints the insured's invoices.
TEST_P(InsuredEngineFlowTest, TheInsurersInvoiceGetsTheDepositsPrintedOnIt) {
  sim->Start({ybDir, nhDir}, {"* ok"});
  const auto params = Params();
  struct Case {
    const char* name;
    QString printYBInvoice, ybjstkd;
    bool supplement, ownInvoice;
  } cases[] = {{"the insurer's invoice", "0", "0", true, false},
               {"no deposit lines wanted", "0", "1", false, false},
               {"the hospital prints it", "1", "0", false, true}};
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    SettleStaySpec spec;
    spec.patient += n;
    spec.stay += n;
    spec.inpatientNo = QStringLiteral("S100") + QString::number(n);
    const SettleStaySpec s = SeededStay(spec, 61000 + 10 * n, 71001 + n);
    auto f = Open(s, QString::number(71001 + n) + ",0");
    Params().PrintYBInvoice = c.printYBInvoice;
    Params().ParamYBJSTKD = c.ybjstkd;
    SettleSession().PrintFormalInvoice = QStringLiteral("Y");
    SettleSession().CallBillInfo.PrintPaperInvoice = QStringLiteral("Y");
    messages.clear();
    messages.yesNoAnswers = {false};  // a failed own invoice is not printed again
    EXPECT_TRUE(Settle(*f)) << messages.texts().join('\n').toStdString();
    // No layouts in the program folder: whatever is printed fails and is told.
    EXPECT_EQ(messages.sawText(QStringLiteral("系统将在该发票上打印预交金信息!")), c.supplement);
    EXPECT_EQ(messages.sawText(QStringLiteral("医保发票的预交金信息打印失败,请补打!")), c.supplement);
    EXPECT_EQ(messages.sawText(QStringLiteral("打印失败，请重新补打本发票!")), c.ownInvoice);
    ExpectBooksAgree(s);
  }
  Params() = params;
}

TEST_P(InsuredEngineFlowTest, ALocalFailureAfterTheInsurerSettledReversesItsSettlement) {
  sim->Start({ybDir, nhDir}, {"* ok"});
  const SettleStaySpec s = InsuredStay();
  auto f = Open(s, "71001,0");
  // The deposit goes to another settlement while the insurer answers.
  db().exec("update ZY_BRJFB0 set JZDH00 = 5 where DJH000 = 71001");
  db().commit();
  EXPECT_FALSE(Settle(*f));
  EXPECT_EQ(sim->Requests(), (QStringList{"[zysf]", "[cydj]", "[cydjcx]", "[zysfcx]"}));
  EXPECT_TRUE(messages.sawText(QStringLiteral("医保结算已冲销"))) << messages.texts().join('\n').toStdString();
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", {{":b", s.patient}}).toInt(), 0);
  EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = :b", {{":b", s.patient}}).toInt(), 0);
  EXPECT_TRUE(f->BtnConfirm->isEnabled());
  EXPECT_FALSE(db().holdsWrites());
}

// Amounts of the insurer that do not hold together are refused naming their
// keys before anything is booked, and the insurer's settlement is taken
// back: a negative fund (which would raise the patient's part), a fund above
// the bill with a negative patient's part, a patient's part that is not the
// total less the payers'.
TEST_P(InsuredEngineFlowTest, AReplyWhoseAmountsDoNotHoldTogetherIsRefusedAndReversed) {
  const struct {
    const char *name, *answer, *named;
  } cases[] = {{"a negative fund", "ok jjzfe0=-500.00", "jjzfe0=-500.00"},
               {"a fund above the bill", "ok jjzfe0=99999.00 grzfe0=-99000.00", "grzfe0=-99000.00"},
               {"payers above the bill", "ok jjzfe0=900.00", "jjzfe0+zhzfe0=981.23"},
               {"a patient's part that does not add up", "ok grzfe0=100.00", "grzfe0=100.00"}};
  sim->Start({ybDir, nhDir}, {"* ok"});
  qint64 n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    AnswerSettlementsWith(QStringLiteral("zysf ") + c.answer);
    SettleStaySpec spec = testing::NthStay(n, "Q");
    const SettleStaySpec s = SeededStay(spec, 61000 + 10 * n, 71001 + n);
    auto f = Open(s, QStringLiteral("%1,0").arg(71001 + n));
    messages.clear();
    EXPECT_FALSE(Settle(*f));
    EXPECT_TRUE(messages.sawText(QStringLiteral("医保返回的结算金额不正确,本次结算未保存!"))) << messages.texts().join('\n').toStdString();
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.named))) << messages.texts().join('\n').toStdString();
    EXPECT_TRUE(messages.sawText(QStringLiteral("医保结算已冲销")));
    EXPECT_EQ(sim->Requests(), (QStringList{"[zysf]", "[zysfcx]"}));
    const Binds b{{":b", s.patient}};
    EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", b).toInt(), 0);
    EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = :b and JSZT00 <> '3'", b).toInt(), 0);
    EXPECT_EQ(MoneyOf("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", b), M("1000"));
    EXPECT_TRUE(f->BtnConfirm->isEnabled());
    EXPECT_FALSE(db().holdsWrites());
  }
}

// A settlement reply that never becomes one (half written, never marked
// ready, empty, no text) ends the wait after [YBJK] REPLYWAIT with its
// message; the run stops as after any failed answer and writes nothing.
TEST_P(InsuredEngineFlowTest, ASettlementReplyThatNeverBecomesOneEndsTheWait) {
  setLoginIni("YBJK", "REPLYWAIT", "1");
  const struct {
    const char *garble, *told;
  } cases[] = {{"half", "不完整"}, {"noready", "没有完成(reply=FALSE)"}, {"empty", "是空的"}, {"binary", "不是文本"}};
  sim->Start({ybDir, nhDir}, {"* ok"});
  qint64 n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.garble);
    ++n;
    AnswerSettlementsWith(QStringLiteral("zysf garbled ") + c.garble);
    const SettleStaySpec s = SeededStay(testing::NthStay(n, "G"), 61000 + 10 * n, 71001 + n);
    auto f = Open(s, QStringLiteral("%1,0").arg(71001 + n));
    messages.clear();
    EXPECT_FALSE(Settle(*f));
    EXPECT_TRUE(messages.sawText(QStringLiteral("医保病人住院收费操作失败"))) << messages.texts().join('\n').toStdString();
    EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.told))) << messages.texts().join('\n').toStdString();
    EXPECT_TRUE(messages.sawText(QStringLiteral("等待1秒后仍无法读取,本次操作失败！")));
    EXPECT_EQ(sim->Requests(), QStringList{"[zysf]"});
    const Binds b{{":b", s.patient}};
    EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", b).toInt(), 0);
    EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = :b", b).toInt(), 0);
    EXPECT_EQ(MoneyOf("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", b), M("1000"));
    EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "3");
    EXPECT_TRUE(f->BtnConfirm->isEnabled());
    EXPECT_FALSE(db().holdsWrites());
  }
}

TEST_P(InsuredEngineFlowTest, AnErrorAnswerWritesNothing) {
  sim->Start({ybDir, nhDir}, {"* error 无此住院登记"});
  const SettleStaySpec s = InsuredStay();
  auto f = Open(s, "71001,0");
  EXPECT_FALSE(Settle(*f));
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", {{":b", s.patient}}).toInt(), 0);
  EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = :b", {{":b", s.patient}}).toInt(), 0);
  EXPECT_EQ(MoneyOf("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", s.patient}}), M("1000"));
  EXPECT_TRUE(f->BtnConfirm->isEnabled());
}

// A single-disease stay: after the insurer's reply the cashier confirms the
// single-disease amounts (the amounts page has no cancel), with no work open;
// the confirmed personal part is what the patient pays, the quota and the
// hospital's part go with the settlement.
TEST_P(InsuredEngineFlowTest, TheCashierConfirmsTheSingleDiseaseAmounts) {
  sim->Start({ybDir, nhDir}, {"* ok"});
  // The insured's centre keeps a quota of 3000.00 for D01.
  db().exec("insert into BM_DBZDEB (YBZXLB, YBBRLB, DBZBM0, YBHDJE, YYCDJE) values ('01', '01', 'D01', 3000, 500)");
  db().commit();
  const SettleStaySpec s = InsuredStay();
  auto f = Open(s, "71001,0");
  SettleSessionValues& ss = SettleSession();
  ss.DBZInterfaceFlag = QStringLiteral("01");
  ss.DBZQuotaAmount = M("3000");
  ss.DBZCode = QStringLiteral("D01");
  ss.DBZName = QStringLiteral("阑尾炎");
  int shown = 0;
  bool inTransaction = true, holdsWrites = true;
  QStringList sentBefore;
  const his::testing::DialogAnswerer::Answer amounts = [&](QDialog* d) {
    auto* box = qobject_cast<TfrmZYSF_InputBox*>(d);
    if (!box) return;  // a wait window closes by itself
    ++shown;
    inTransaction = db().inTransaction();
    holdsWrites = db().holdsWrites();
    sentBefore = sim->Requests();
    box->ed_yyzfje->setText(QStringLiteral("100.00"));
    box->ed_grzfe0->setText(QStringLiteral("200.00"));
    QTimer::singleShot(0, box, [box] { box->BtnConfirm->click(); });
  };
  answerer.answer({his::testing::DialogAnswerer::reject, his::testing::DialogAnswerer::reject, amounts, amounts,
                   amounts, amounts});
  EXPECT_TRUE(Run(*f, kSettleInsurance)) << messages.texts().join('\n').toStdString();
  answerer.stop();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(inTransaction);
  EXPECT_FALSE(holdsWrites);
  EXPECT_EQ(sentBefore, (QStringList{"[zysf]"}));
  EXPECT_EQ(sim->Requests(), (QStringList{"[cydj]"}));
  const Binds jz{{":n", f->JZDH00}};
  EXPECT_EQ(MoneyOf("select ZFJE00 from ZY_JZB000 where JZDH00 = :n", jz), M("200"));
  EXPECT_EQ(MoneyOf("select YBYL04 from ZY_JZB000 where JZDH00 = :n", jz), M("3000"));
  EXPECT_EQ(MoneyOf("select YBYL05 from ZY_JZB000 where JZDH00 = :n", jz), M("100"));
  EXPECT_EQ(MoneyOf("select XJYE00 from ZY_JZB000 where JZDH00 = :n", jz), M("800"));
  ExpectBooksAgree(s);
  ss.DBZInterfaceFlag = kNoDBZInterface;
  ss.DBZQuotaAmount = Money();
  ss.DBZCode.clear();
  ss.DBZName.clear();
}

// Charges that come to 0 settle without asking the insurer; what the desk's
// last exchange (another patient's) left in the reply values is not booked.
TEST_P(InsuredEngineFlowTest, ANothingToPaySettlementBooksNoEarlierReply) {
  sim->Start({ybDir, nhDir}, {"* ok"});
  SettleStaySpec s;
  s.cash = Money();
  s.transfer = Money();
  testing::SeedSettleStay(db(), s);
  testing::SeedDocument(db(), s, {61001, "20261203", {{1, "床位费", M("50"), 1, Money()}}});
  testing::SeedDocument(db(), s, {61002, "20261204", {{1, "床位费", M("-50"), 1, Money()}}});
  db().exec("update ZY_BRXXB0 set BRZT00 = '3' where ZYID00 = :z", {{":z", s.stay}});
  db().commit();
  auto f = Open(s, "0");
  insurance::YB().YBReplyAmounts[5] = M("99");
  insurance::YB().YBReplyMxzje = M("99");
  EXPECT_TRUE(Settle(*f, false)) << messages.texts().join('\n').toStdString();
  EXPECT_EQ(sim->Requests(), QStringList{"[cydj]"});
  const Binds jz{{":n", f->JZDH00}};
  EXPECT_EQ(MoneyOf("select YBYL05 from ZY_JZB000 where JZDH00 = :n", jz), Money());
  EXPECT_EQ(MoneyOf("select MXZJE0 from ZY_JZB000 where JZDH00 = :n", jz), Money());
  EXPECT_EQ(db().scalar("select YBDJH0 from ZY_JZB000 where JZDH00 = :n", jz).toString().trimmed(), "0");
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "4");
}

// The insurer's settlement is kept the moment its reply is read, in a
// transaction of its own: another workstation sees it pending while the
// cashier is still being asked. When the booking then fails and the insurer
// does not confirm taking its settlement back, the kept reply is what the
// retry books, without settling at the insurer again.
TEST_P(InsuredEngineFlowTest, TheInsurersSettlementIsKeptAtOnceAndTheRetryBooksIt) {
  sim->Start({ybDir, nhDir}, {"zysfcx error 冲销失败", "* ok"});
  const SettleStaySpec s = InsuredStay();
  auto other = openSecondConnection("desk2");
  const Binds b{{":b", s.patient}};
  auto f = Open(s, "71001,0");
  // The deposit goes to another settlement while the insurer answers.
  db().exec("update ZY_BRJFB0 set JZDH00 = 5 where DJH000 = 71001");
  db().commit();
  // Looked at from another workstation while the discharge's wait window is up.
  QString keptWhileAsked;
  const his::testing::DialogAnswerer::Answer look = [&](QDialog*) {
    if (keptWhileAsked.isEmpty())
      keptWhileAsked = other->scalar("select YBDJH0 || '/' || JSZT00 from BM_YBJS00 where BRID00 = :b", b).toString();
    other->commit();
  };
  answerer.answer({his::testing::DialogAnswerer::reject, his::testing::DialogAnswerer::reject, look, look, look, look});
  EXPECT_FALSE(Run(*f, kSettleInsurance));
  answerer.stop();
  EXPECT_EQ(sim->Requests(), (QStringList{"[zysf]", "[cydj]", "[cydjcx]", "[zysfcx]"}));
  EXPECT_TRUE(messages.sawText(QStringLiteral("医保费用已被收过"))) << messages.texts().join('\n').toStdString();
  const QString kept = db().scalar("select YBDJH0 from BM_YBJS00 where BRID00 = :b and JSZT00 = '1'", b).toString();
  ASSERT_FALSE(kept.isEmpty());
  EXPECT_EQ(keptWhileAsked, kept + "/1");
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", b).toInt(), 0);

  db().exec("update ZY_BRJFB0 set JZDH00 = 0 where DJH000 = 71001");
  db().commit();
  auto again = Open(s, "71001,0");
  EXPECT_TRUE(Settle(*again, false)) << messages.texts().join('\n').toStdString();
  EXPECT_EQ(sim->Requests(), QStringList{"[cydj]"});
  EXPECT_EQ(db().scalar("select YBDJH0 from ZY_JZB000 where JZDH00 = :n", {{":n", again->JZDH00}}).toString(), kept);
  EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where JZDH00 = :n", {{":n", again->JZDH00}}), M("487.40"));
  EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = :b and JSZT00 = '1'", b).toInt(), 0);
  ExpectBooksAgree(s);
}

// A settlement reply the insurer's client left in the folder for a desk that
// stopped before keeping it, of the ordinary or the work-injury interface:
// this stay's for this run's total is this run's answer (no second
// settlement at the insurer); this stay's for another total is taken back
// through its interface and the insurer asked afresh; another stay's, of
// either interface, stops the run, naming that stay, and stays in the folder
// for it.
TEST_P(InsuredEngineFlowTest, AReplyNoDeskKeptIsTakenReversedOrLeftForItsStay) {
  const struct {
    const char *name, *workInjuryNo, *section, *owner, *mxzje0;
    QStringList requests;
    bool settled;
    const char* told;
  } cases[] = {
      {"this run's", "", "zysf", "YB0001", "812.34", {"[cydj]"}, true, nullptr},
      {"other charges of the stay", "", "zysf", "YB0001", "500.00", {"[zysfcx]", "[zysf]", "[cydj]"}, true, nullptr},
      {"another stay's", "", "zysf", "YB7777", "812.34", {}, false, "医保接口中住院号YB7777的医保结算(单据号JS-LEFT3)尚未保存"},
      {"a work-injury stay's for this run", "GS0004", "gszysf", "GS0004", "812.34", {"[gscydj]"}, true, nullptr},
      {"a work-injury stay's for other charges", "GS0005", "gszysf", "GS0005", "500.00",
       {"[gszyfysbcx]", "[gszysfsk]", "[gszysf]", "[gscydj]"}, true, nullptr},
      {"a work-injury stay's found by an ordinary one", "", "gszysf", "GS7777", "812.34", {}, false,
       "医保接口中住院号GS7777的医保结算(单据号JS-LEFT6)尚未保存"},
      {"an ordinary stay's found by a work-injury one", "GS0007", "zysf", "YB7777", "812.34", {}, false,
       "医保接口中住院号YB7777的医保结算(单据号JS-LEFT7)尚未保存"}};
  sim->Start({ybDir, nhDir}, {"* ok GSJJZF=487.40"});
  qint64 n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    SettleStaySpec spec = testing::NthStay(n, "U");
    spec.insuranceStayNo = QStringLiteral("YB0001");
    spec.workInjuryNo = QString::fromUtf8(c.workInjuryNo);
    const SettleStaySpec s = SeededStay(spec, 61000 + 10 * n, 71001 + n);
    auto f = Open(s, QStringLiteral("%1,0").arg(71001 + n));
    sim->Requests();
    // What the client wrote for the stopped desk (the simulator's own numbers):
    // an ordinary reply names its stay by the insured stay number, a
    // work-injury one by the registration.
    QFile reply(ybDir + "/reply.txt");
    ASSERT_TRUE(reply.open(QIODevice::WriteOnly));
    const QString left = QStringLiteral("JS-LEFT%1").arg(n);
    const bool injury = QString::fromUtf8(c.section) == QLatin1String("gszysf");
    const QString text = QStringLiteral("[%4]\r\nreply=TRUE\r\nsuccess=TRUE\r\nerror=\r\ndjlsh0=%3\r\n%5=%1\r\n"
                                        "jjzfe0=487.40\r\nGSJJZF=487.40\r\nzhzfe0=81.23\r\ngrzfe0=243.71\r\n"
                                        "bcbxf0=487.40\r\nmxzje0=%2\r\n")
                             .arg(QString::fromUtf8(c.owner), c.mxzje0, left, c.section, injury ? "gsdjh0" : "zylsh0");
    reply.write(text.toLocal8Bit());
    reply.close();
    messages.clear();
    // The cashier's inputs are cancelled wherever they come; a wait window closes by itself.
    const his::testing::DialogAnswerer::Answer cancelInputs = [](QDialog* d) {
      if (!qobject_cast<insurance::TfrmZYSF_Splash*>(d)) d->reject();
    };
    answerer.answer(std::deque<his::testing::DialogAnswerer::Answer>(8, cancelInputs));
    EXPECT_EQ(Run(*f, kSettleInsurance), c.settled) << messages.texts().join('\n').toStdString();
    answerer.stop();
    QStringList sent = sim->Requests();
    EXPECT_EQ(sent, c.requests);
    const Binds b{{":b", s.patient}};
    if (c.told) {
      EXPECT_TRUE(messages.sawText(QString::fromUtf8(c.told))) << messages.texts().join('\n').toStdString();
      EXPECT_TRUE(QFile::exists(ybDir + "/reply.txt"));
      EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", b).toInt(), 0);
      EXPECT_TRUE(f->BtnConfirm->isEnabled());
      QFile::remove(ybDir + "/reply.txt");
      continue;
    }
    const QString booked = db().scalar("select YBDJH0 from ZY_JZB000 where JZDH00 = :n", {{":n", f->JZDH00}}).toString();
    EXPECT_EQ(booked == left, c.requests.size() == 1) << booked.toStdString();
    EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where JZDH00 = :n", {{":n", f->JZDH00}}), M("487.40"));
    ExpectBooksAgree(s);
  }
}

// A settlement a desk asked the insurer to take back and died before it
// heard (its kept reply left asked back, its answer no longer in the
// folder): the next run asks the insurer again before anything else. A
// confirmation, or the cashier's word that the insurer's program shows it
// taken back, drops the reply and the stay settles afresh; otherwise the
// reply is pending again, the run stops, and the next one books it.
TEST_P(InsuredEngineFlowTest, ASettlementLeftAskedBackIsTakenBackBeforeTheNextRun) {
  const struct {
    const char* name;
    const char* reversal;  // the insurer's answer to the second asking
    bool takenBackSays;    // the cashier's answer when it does not confirm
    QStringList requests;
    bool settled;
  } cases[] = {
      {"confirmed", "next ok", false, {"[zysfcx]", "[zysf]", "[cydj]"}, true},
      {"refused, taken back at the insurer", "next error 单据已冲销", true, {"[zysfcx]", "[zysf]", "[cydj]"}, true},
      {"refused, standing at the insurer", "next error 单据已冲销", false, {"[zysfcx]"}, false},
  };
  sim->Start({ybDir, nhDir}, {"* ok"});
  qint64 n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    const SettleStaySpec s = SeededStay(testing::NthStay(n, "A"), 61000 + 10 * n, 71001 + n);
    const Binds b{{":b", s.patient}};
    db().exec("insert into BM_YBJS00 (ID0000, BRID00, MZZYBZ, CZLBMC, JSZT00, YBDJH0, QSDJH0, JSDJH0, ZFJE00, TCJJZF, "
              "GRZHZF, MXZJE0, CZRQ00, CZSJ00) values (:id, :b, '1', '住院结算_住院收费_住院收费', '4', 'JS-ASKED', "
              ":qs, :js, 112.34, 600, 100, 812.34, SERVER_DATE(), '10:00:00')",
              {{":id", 990100 + n}, {":b", s.patient}, {":qs", 61000 + 10 * n + 1}, {":js", 61000 + 10 * n + 2}});
    db().commit();
    sim->SetScript({QString::fromUtf8(c.reversal), "* ok"});
    QThread::msleep(60);
    sim->Requests();
    messages.clear();
    messages.defaultYes = c.takenBackSays;
    auto f = Open(s, QStringLiteral("%1,0").arg(71001 + n));
    // The cashier's inputs are cancelled wherever they come; a wait window closes by itself.
    const his::testing::DialogAnswerer::Answer cancelInputs = [](QDialog* d) {
      if (!qobject_cast<insurance::TfrmZYSF_Splash*>(d)) d->reject();
    };
    answerer.answer(std::deque<his::testing::DialogAnswerer::Answer>(8, cancelInputs));
    EXPECT_EQ(Run(*f, kSettleInsurance), c.settled) << messages.texts().join('\n').toStdString();
    answerer.stop();
    messages.defaultYes = false;
    EXPECT_EQ(sim->Requests(), c.requests);
    EXPECT_TRUE(messages.sawText(QStringLiteral("医保结算(单据号JS-ASKED)在上次结算中断时已向医保中心请求冲销")) ==
                (QString::fromUtf8(c.reversal) != QLatin1String("next ok")))
        << messages.texts().join('\n').toStdString();
    if (c.settled) {
      EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = :b and YBDJH0 = 'JS-ASKED'", b).toInt(), 0);
      EXPECT_NE(db().scalar("select YBDJH0 from ZY_JZB000 where JZDH00 = :n", {{":n", f->JZDH00}}).toString(), "JS-ASKED");
      continue;
    }
    EXPECT_TRUE(messages.sawText(QStringLiteral("该病人的医保结算(单据号JS-ASKED)未冲销,请重新结算!")));
    EXPECT_EQ(db().scalar("select JSZT00 from BM_YBJS00 where BRID00 = :b", b).toString(), "1");
    EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", b).toInt(), 0);
    auto again = Open(s, QStringLiteral("%1,0").arg(71001 + n));
    EXPECT_TRUE(Settle(*again, false)) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(sim->Requests(), QStringList{"[cydj]"});
    EXPECT_EQ(db().scalar("select YBDJH0 from ZY_JZB000 where JZDH00 = :n", {{":n", again->JZDH00}}).toString(), "JS-ASKED");
  }
}

TEST_P(InsuredEngineFlowTest, APendingReplyIsTakenWithoutAnotherExchange) {
  sim->Start({ybDir, nhDir}, {"* ok"});
  const SettleStaySpec s = InsuredStay();
  db().exec("insert into BM_YBJS00 (ID0000, BRID00, MZZYBZ, CZLBMC, JSZT00, YBDJH0, QSDJH0, JSDJH0, ZFJE00, TCJJZF, "
            "GRZHZF, YBYL05, MXZJE0, CZRQ00, CZSJ00) values (990001, :b, '1', '住院结算_住院收费_住院收费', '1', 'JS-OLD', "
            "61001, 61002, 112.34, 600, 100, 12.34, 812.34, SERVER_DATE(), '10:00:00')",
            {{":b", s.patient}});
  db().commit();
  auto f = Open(s, "71001,0");
  // The blood-fee office granted 30.00 before the run.
  insurance::XFBXReplyValues().refundable = QStringLiteral("30");
  insurance::XFBXReplyValues().ownerId = QStringLiteral("FH0001");
  EXPECT_TRUE(Settle(*f, false)) << messages.texts().join('\n').toStdString();
  EXPECT_EQ(sim->Requests(), QStringList{"[cydj]"});
  const Binds jz{{":n", f->JZDH00}};
  EXPECT_EQ(db().scalar("select YBDJH0 from ZY_JZB000 where JZDH00 = :n", jz).toString(), QStringLiteral("JS-OLD"));
  EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where JZDH00 = :n", jz), M("600"));
  // The stored reply's own amounts and the blood-fee reimbursement are booked
  // with the insurer's share.
  EXPECT_EQ(MoneyOf("select YBYL05 from ZY_JZB000 where JZDH00 = :n", jz), M("12.34"));
  EXPECT_EQ(MoneyOf("select MXZJE0 from ZY_JZB000 where JZDH00 = :n", jz), M("812.34"));
  EXPECT_EQ(MoneyOf("select YBYL22 from ZY_JZB000 where JZDH00 = :n", jz), M("30"));
  EXPECT_EQ(MoneyOf("select XFBXJE from ZY_JZB000 where JZDH00 = :n", jz), M("30"));
  EXPECT_EQ(db().scalar("select XFBXID from ZY_JZB000 where JZDH00 = :n", jz).toString().trimmed(), "FH0001");
  EXPECT_EQ(db().scalar("select YBSM04 from ZY_JZB000 where JZDH00 = :n", jz).toString().trimmed(), "FH0001");
  EXPECT_EQ(MoneyOf("select XJYE00 from ZY_JZB000 where JZDH00 = :n", jz), M("887.66"));
  EXPECT_EQ(db().scalar("select JSZT00 from BM_YBJS00 where ID0000 = 990001").toString(), QStringLiteral("2"));
  ExpectBooksAgree(s);
}

TEST_P(InsuredEngineFlowTest, AWorkInjuryStaySettlesWithTheWorkInjuryFund) {
  sim->Start({ybDir, nhDir}, {"* ok GSJJZF=500"});
  SettleStaySpec spec;
  spec.workInjuryNo = QStringLiteral("GS0001");
  const SettleStaySpec s = SeededStay(spec);
  auto f = Open(s, "71001,0");
  ASSERT_EQ(f->GSDJH0, QStringLiteral("GS0001"));
  EXPECT_TRUE(Settle(*f, false)) << messages.texts().join('\n').toStdString();
  EXPECT_EQ(sim->Requests(), (QStringList{"[gszysfsk]", "[gszysf]", "[gscydj]"}));
  EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where JZDH00 = :n", {{":n", f->JZDH00}}), M("500"));
  ExpectBooksAgree(s);
}

// A top-up asked after the insurer's reply: the insurer leaves 243.71 of
// 812.34 to the patient and the account stands at -689.13 after the
// charges, so 120.50 is short. The form is up with no transaction open; what it takes joins the
// settlement's deposits, and a cancel writes nothing and takes the insurer's
// settlement back.
TEST_P(InsuredEngineFlowTest, AShortfallIsAskedBeforeTheWorkAndBookedWithTheSettlement) {
  testing::SetSystemParam(db(), "ZY_CYJSSFTCYJJ", "Y");
  testing::SetSystemParam(db(), "ZY_YJJSKDJXSZLCK", "N");  // no change window over the form
  // The top-up's receipt serial from the cashier's stock, as the demo hospital runs.
  const QString savedMode = Params().ReceiptNoMode;
  Params().ReceiptNoMode = QStringLiteral("1");
  sim->Start({ybDir, nhDir}, {"* ok"});
  const SettleStaySpec s = InsuredStay();
  const struct {
    const char* name;
    bool pay;
  } cases[] = {{"cancelled", false}, {"paid", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    db().exec("update ZY_BRZHXX set YKZYE0 = -689.13 where BRID00 = :b and JFLBID = 2", {{":b", s.patient}});
    db().commit();
    const int payments =
        db().scalar("select count(*) from ZY_BRJFB0 where BRID00 = :b", {{":b", s.patient}}).toInt();
    auto f = Open(s, "71001,0");
    int shown = 0;
    bool inTransaction = true, holdsWrites = true;
    const his::testing::DialogAnswerer::Answer topUp = [&](QDialog* d) {
      auto* form = qobject_cast<deposits::TFrmZYSF_YJJBJ0*>(d);
      if (!form) return;  // a wait window closes by itself
      ++shown;
      inTransaction = db().inTransaction();
      holdsWrites = db().holdsWrites();
      if (!c.pay) return form->reject();
      form->edYJJE00->setText("120.50");
      form->btnOKClick();
      if (form->isVisible()) form->reject();
    };
    answerer.answer({his::testing::DialogAnswerer::reject, his::testing::DialogAnswerer::reject, topUp, topUp, topUp,
                     topUp});
    const QStringList before = sim->Requests();
    EXPECT_EQ(Run(*f, kSettleInsurance), c.pay) << messages.texts().join('\n').toStdString();
    answerer.stop();
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(inTransaction);
    EXPECT_FALSE(holdsWrites);
    EXPECT_TRUE(messages.sawText(QStringLiteral("该病人至少要补交 120.50 元  !")));
    EXPECT_FALSE(db().holdsWrites());
    const QStringList sent = sim->Requests().mid(before.size());
    if (!c.pay) {
      EXPECT_EQ(sent, (QStringList{"[zysf]", "[zysfcx]"}));
      EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", {{":b", s.patient}}).toInt(), 0);
      EXPECT_EQ(db().scalar("select count(*) from ZY_BRJFB0 where BRID00 = :b", {{":b", s.patient}}).toInt(), payments);
      EXPECT_TRUE(f->BtnConfirm->isEnabled());
      continue;
    }
    const Binds jz{{":n", f->JZDH00}};
    // The top-up's deposit, and the settlement's cash document paying out.
    EXPECT_EQ(db().scalar("select count(*) from ZY_BRJFB0 where BRID00 = :b", {{":b", s.patient}}).toInt(), payments + 2);
    EXPECT_EQ(MoneyOf("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where JZDH00 = :n and JFLBID = 2", jz),
              M("1120.50"));
    EXPECT_EQ(MoneyOf("select ZFJE00 from ZY_JZB000 where JZDH00 = :n", jz), M("243.71"));
    EXPECT_EQ(MoneyOf("select XJYE00 + ZZYE00 from ZY_JZB000 where JZDH00 = :n", jz), M("876.79"));
  }
  Params().ReceiptNoMode = savedMode;
}

// The shortfall is measured on the balance the charges lower: 50.00 of
// deposits against a patient's part of 30% (the simulator's) asks for the
// part less the deposits, whatever the deposits alone show; the top-up paid,
// the settlement leaves nothing owing. Deposits that cover the part ask
// nothing.
TEST_P(InsuredEngineFlowTest, TheShortfallIsThePatientsPartLessWhatTheChargesLeaveOfTheDeposits) {
  testing::SetSystemParam(db(), "ZY_CYJSSFTCYJJ", "Y");
  testing::SetSystemParam(db(), "ZY_YJJSKDJXSZLCK", "N");  // no change window over the form
  const QString savedMode = Params().ReceiptNoMode;
  Params().ReceiptNoMode = QStringLiteral("1");
  sim->Start({ybDir, nhDir}, {"* ok"});
  const struct {
    const char *charges, *deposit, *shortfall;  // shortfall null: none asked
  } cases[] = {{"1058.40", "50", "267.52"}, {"2188.60", "50", "606.58"}, {"441.50", "50", "82.45"},
               {"441.50", "200", nullptr}};
  qint64 n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charges + std::string(" on ") + c.deposit);
    ++n;
    SettleStaySpec spec = testing::NthStay(n, "T");
    spec.cash = M(c.deposit);
    spec.transfer = Money();
    testing::SeedSettleStay(db(), spec);
    testing::SeedDocument(db(), spec, {61000 + n, "20261203", {{1, "床位费", M(c.charges), 1, Money()}}});
    testing::SeedDeposit(db(), spec, 71000 + n, M(c.deposit));
    db().exec("update ZY_BRZHXX set YKZYE0 = :yk where BRID00 = :b and JFLBID = 2",
              {{":yk", (M(c.deposit) - M(c.charges)).toVariant()}, {":b", spec.patient}});
    db().exec("update ZY_BRXXB0 set BRZT00 = '3' where ZYID00 = :z", {{":z", spec.stay}});
    db().commit();
    auto f = Open(spec, QStringLiteral("%1,0").arg(71000 + n));
    messages.clear();
    QString asked;
    const his::testing::DialogAnswerer::Answer topUp = [&](QDialog* d) {
      auto* form = qobject_cast<deposits::TFrmZYSF_YJJBJ0*>(d);
      if (!form) return;  // a wait window closes by itself
      asked = form->EDYBJJE0->text();
      form->edYJJE00->setText(asked);
      form->btnOKClick();
      if (form->isVisible()) form->reject();
    };
    answerer.answer({his::testing::DialogAnswerer::reject, his::testing::DialogAnswerer::reject, topUp, topUp, topUp,
                     topUp});
    EXPECT_TRUE(Run(*f, kSettleInsurance)) << messages.texts().join('\n').toStdString();
    answerer.stop();
    const Binds jz{{":n", f->JZDH00}};
    if (!c.shortfall) {
      EXPECT_TRUE(asked.isEmpty());
      EXPECT_FALSE(messages.sawText(QStringLiteral("该病人至少要补交")));
    } else {
      EXPECT_EQ(asked, QString::fromLatin1(c.shortfall));
      EXPECT_TRUE(messages.sawText(QStringLiteral("该病人至少要补交 %1 元  !").arg(c.shortfall)));
      EXPECT_EQ(MoneyOf("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where JZDH00 = :n", jz),
                M(c.deposit) + M(c.shortfall));
    }
    EXPECT_EQ(MoneyOf("select XJFKJE from ZY_JZB000 where JZDH00 = :n", jz), Money());
    EXPECT_FALSE(db().holdsWrites());
  }
  Params().ReceiptNoMode = savedMode;
}

// The ways of the money due back of an insured discharge are asked after
// both of the insurer's answers and before anything is written: 756.29 is
// due back, 20.00 of it by transfer.
TEST_P(InsuredEngineFlowTest, TheRefundWaysAreAskedAfterTheInsurerWithNoWorkOpen) {
  testing::SetSystemParam(db(), "ZY_CYJSXZTFZFFS", "M");
  sim->Start({ybDir, nhDir}, {"* ok"});
  const SettleStaySpec s = InsuredStay();
  auto f = Open(s, "71001,0");
  int shown = 0;
  bool inTransaction = true, holdsWrites = true;
  QStringList sentBefore;
  const his::testing::DialogAnswerer::Answer split = [&](QDialog* d) {
    auto* form = qobject_cast<TFrmZYSF_YTYHK*>(d);
    if (!form) return;  // a wait window closes by itself
    ++shown;
    inTransaction = db().inTransaction();
    holdsWrites = db().holdsWrites();
    sentBefore = sim->Requests();
    EXPECT_EQ(form->edYTKZE0->text(), QStringLiteral("756.29"));
    form->edSJYHK->setText("0");
    form->ed_ZZJE00->setText("20");
    form->edSJXJJE->setText("736.29");
    QTimer::singleShot(0, form, [form] { form->BtnConfirmClick(); });
  };
  messages.defaultYes = true;
  answerer.answer({his::testing::DialogAnswerer::reject, his::testing::DialogAnswerer::reject, split, split, split, split});
  EXPECT_TRUE(Run(*f, kSettleInsurance)) << messages.texts().join('\n').toStdString();
  answerer.stop();
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(inTransaction);
  EXPECT_FALSE(holdsWrites);
  EXPECT_EQ(sentBefore, (QStringList{"[zysf]", "[cydj]"}));
  const Binds jz{{":n", f->JZDH00}};
  EXPECT_EQ(MoneyOf("select XJYE00 from ZY_JZB000 where JZDH00 = :n", jz), M("756.29"));
  EXPECT_EQ(MoneyOf("select YHZZJE from ZY_JZB000 where JZDH00 = :n", jz), M("20"));
  QStringList printed;
  for (const deposits::DepositReceipt& r : slips) printed << r.method + " " + r.amount;
  EXPECT_EQ(printed, (QStringList{"现金 736.29", "应退还POS转账 20"}));
  ExpectBooksAgree(s);
}

// Reductions above the insurer's self-pay (243.71 here) by one fen pass, by
// two stop the run and take the insurer's settlement back.
TEST_P(InsuredEngineFlowTest, ReductionsAboveTheSelfPay) {
  struct Case {
    const char* reduction;
    bool settles;
  } cases[] = {{"243.72", true}, {"243.73", false}};
  testing::SetSystemParam(db(), "ZY_SFSYFPXMZMYHJM", "Y");
  sim->Start({ybDir, nhDir}, {"* ok"});
  const SettleStaySpec s = InsuredStay();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reduction);
    messages.clear();
    db().exec("update ZY_FYMX00 set JMBZ00 = '4', JMJE00 = :je where DJH000 = 61002", {{":je", c.reduction}});
    db().commit();
    auto f = Open(s, "71001,0");
    if (!c.settles) {
      EXPECT_FALSE(Settle(*f));
      EXPECT_EQ(sim->Requests(), (QStringList{"[zysf]", "[zysfcx]"}));
      EXPECT_TRUE(messages.sawText(QStringLiteral("该病人的减免总金额(243.73)大于医保返回的自付金额(243.71),系统操作中止！")))
          << messages.texts().join('\n').toStdString();
      EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", {{":b", s.patient}}).toInt(), 0);
      continue;
    }
    // The first case is only checked up to the booking: it must pass the
    // check, so it is rolled back by a taken deposit after the check.
    db().exec("update ZY_BRJFB0 set JZDH00 = 5 where DJH000 = 71001");
    db().commit();
    EXPECT_FALSE(Settle(*f));
    EXPECT_FALSE(messages.sawText(QStringLiteral("系统操作中止")));
    EXPECT_TRUE(messages.sawText(QStringLiteral("已被结算或作废"))) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(sim->Requests(), (QStringList{"[zysf]", "[cydj]", "[cydjcx]", "[zysfcx]"}));
    db().exec("update ZY_BRJFB0 set JZDH00 = 0 where DJH000 = 71001");
    db().commit();
  }
}

// The insurer's discharge answered before the local work failed is taken
// back, before the settlement it followed, and the cashier is told whether
// the insurer confirmed; a confirmed cancel is in the exchange ledger.
TEST_P(InsuredEngineFlowTest, ALocalFailureAfterTheDischargeAnswerCancelsTheInsurersDischarge) {
  struct Case {
    const char* name;
    QString workInjuryNo;
    QStringList script;
    QStringList requests;
    QString told;
    bool logged;
    int kept;  // the insurer's settlement kept pending: its reversal was not confirmed
  } cases[] = {
      {"confirmed", "", {"* ok"}, {"[zysf]", "[cydj]", "[cydjcx]", "[zysfcx]"}, "医保出院登记已取消", true, 0},
      {"refused", "", {"cydjcx error 该病人已结算", "* ok"}, {"[zysf]", "[cydj]", "[cydjcx]", "[zysfcx]"},
       "医保出院登记未能取消,请登陆医保端程序取消该病人的出院登记！", false, 0},
      {"work injury", "GS0001", {"* ok GSJJZF=500"},
       {"[gszysfsk]", "[gszysf]", "[gscydj]", "[gscydjcx]", "[gszyfysbcx]"}, "医保出院登记已取消", true, 0},
  };
  testing::SetSystemParam(db(), "ZY_SFBCYBJKRZ", "Y");
  sim->Start({ybDir, nhDir}, {"* ok"});
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    sim->SetScript(c.script);
    ++n;
    SettleStaySpec spec = testing::NthStay(n, "C");
    spec.workInjuryNo = c.workInjuryNo;
    const SettleStaySpec s = SeededStay(spec, 61000 + n * 10, 71000 + n);
    auto f = Open(s, QStringLiteral("%1,0").arg(71000 + n));
    // The deposit goes to another settlement while the insurer answers.
    db().exec("update ZY_BRJFB0 set JZDH00 = 5 where DJH000 = :d", {{":d", 71000 + n}});
    db().commit();
    EXPECT_FALSE(Settle(*f, c.workInjuryNo.isEmpty()));
    EXPECT_EQ(sim->Requests(), c.requests);
    EXPECT_TRUE(messages.sawText(c.told)) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(db().scalar("select count(*) from ZY_YBLSZ0 where ZYID00 = :z and YBJSZT = '4' and YBDJH0 like 'CX%'",
                          {{":z", s.stay}})
                  .toInt(),
              c.logged ? 1 : 0);
    EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", {{":b", s.patient}}).toInt(), 0);
    EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = :b", {{":b", s.patient}}).toInt(), c.kept);
    EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = :b and JSZT00 = '1'", {{":b", s.patient}}).toInt(),
              c.kept);
    EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "3");
    EXPECT_TRUE(f->BtnConfirm->isEnabled());
    EXPECT_FALSE(db().holdsWrites());
  }
}

// The discharge alone (nothing settled by this call): the stay still has
// open charges, so the hospital's discharge is refused after the insurer
// answered, and the insurer's is taken back.
TEST_P(InsuredEngineFlowTest, ARefusedDischargeCancelsTheInsurersDischarge) {
  sim->Start({ybDir, nhDir}, {"* ok"});
  const SettleStaySpec s = InsuredStay();
  auto f = Open(s, "71001,0");
  f->RegisterDischarge(f->CBMYXM00->currentText());
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(f->DischargeRegistered, QStringLiteral("0"));
  EXPECT_EQ(sim->Requests(), (QStringList{"[cydj]", "[cydjcx]"}));
  EXPECT_TRUE(messages.sawText(QStringLiteral("病人出院手续办理失败"))) << messages.texts().join('\n').toStdString();
  EXPECT_TRUE(messages.sawText(QStringLiteral("医保出院登记已取消")));
  EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = :b", {{":b", s.patient}}).toInt(), 0);
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "3");
  EXPECT_FALSE(db().holdsWrites());
}

// The regional scheme: what the insurer has not had yet is uploaded before
// the settlement, and the sum of the stay's uploads settles it without
// another settlement request; a refused upload stops the settlement with
// the insurer's text and nothing of it written.
TEST_P(InsuredEngineFlowTest, TheRegionalSchemeUploadsTheUnsentDocumentsFirst) {
  struct Case {
    const char* name;
    bool firstUploadedBefore;  // 61001 carried by an earlier upload (400.00: 240 + 40 + 120)
    const char* answer;
    bool settles;
    QStringList requests;
  } cases[] = {
      {"nothing uploaded yet", false, "* ok", true, {"[zysf]", "[cydj]"}},
      {"the first document uploaded before", true, "* ok", true, {"[zysf]", "[cydj]"}},
      {"the upload refused", false, "* error 无此住院登记", false, {"[zysf]"}},
  };
  const bool regional = Params().ParamVKYBCYJSXSYBZHZF;
  Params().ParamVKYBCYJSXSYBZHZF = true;
  sim->Start({ybDir, nhDir}, {"* ok"});
  qint64 n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.clear();
    sim->SetScript({c.answer});
    ++n;
    const SettleStaySpec s = SeededStay(testing::NthStay(n, "R"), 61000 + n * 10, 71000 + n);
    const qint64 first = 61000 + n * 10 + 1, second = first + 1;
    if (c.firstUploadedBefore) {
      db().exec("insert into ZY_YBFS00 (YBFSDH, ZYID00, BRID00, QSDJH0, ZZDJH0, CXBZ00, ZFJE00, GRZFE0, GRZHZF, "
                "TCJJZF, HJJE00) values ('UP-OLD', :z, :b, :d, :d, '0', 120, 120, 40, 240, 240)",
                {{":z", s.stay}, {":b", s.patient}, {":d", first}});
      db().exec("update ZY_BRFY00 set YBFSDH = 'UP-OLD' where DJH000 = :d", {{":d", first}});
      db().commit();
    }
    auto f = Open(s, QStringLiteral("%1,0").arg(71000 + n));
    EXPECT_EQ(Settle(*f), c.settles) << messages.texts().join('\n').toStdString();
    EXPECT_EQ(sim->Requests(), c.requests);
    const Binds stay{{":z", s.stay}};
    if (!c.settles) {
      EXPECT_TRUE(messages.sawText(QStringLiteral("无此住院登记"))) << messages.texts().join('\n').toStdString();
      EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where ZYID00 = :z", stay).toInt(), 0);
      EXPECT_EQ(db().scalar("select count(*) from ZY_YBFS00 where ZYID00 = :z", stay).toInt(), 0);
      EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = :b", {{":b", s.patient}}).toInt(), 0);
      EXPECT_EQ(db().scalar("select count(*) from ZY_BRFY00 where ZYID00 = :z and YBFSDH <> '0'", stay).toInt(), 0);
      EXPECT_EQ(MoneyOf("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", s.patient}}), M("1000"));
      EXPECT_TRUE(f->BtnConfirm->isEnabled());
      EXPECT_FALSE(db().holdsWrites());
      continue;
    }
    // This run's upload carries exactly the documents no valid upload had.
    QSqlQuery up = db().select("select QSDJH0, ZZDJH0, YBFSDH from ZY_YBFS00 where ZYID00 = :z and YBFSDH <> 'UP-OLD'",
                               stay);
    ASSERT_TRUE(up.next());
    EXPECT_EQ(up.value(0).toLongLong(), c.firstUploadedBefore ? second : first);
    EXPECT_EQ(up.value(1).toLongLong(), second);
    const QString uploaded = up.value(2).toString().trimmed();
    EXPECT_FALSE(up.next());
    EXPECT_EQ(db().scalar("select YBFSDH from ZY_BRFY00 where DJH000 = :d", {{":d", second}}).toString().trimmed(),
              uploaded);
    // The uploads' sum is what the settlement books: 60% of the 812.34 from
    // the fund, 10% from the account, either way.
    const Binds jz{{":n", f->JZDH00}};
    EXPECT_EQ(db().scalar("select YBDJH0 from ZY_JZB000 where JZDH00 = :n", jz).toString().trimmed(), uploaded);
    EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where JZDH00 = :n", jz), M("487.40"));
    EXPECT_EQ(MoneyOf("select GRZHZF from ZY_JZB000 where JZDH00 = :n", jz), M("81.23"));
    EXPECT_EQ(MoneyOf("select ZFJE00 from ZY_JZB000 where JZDH00 = :n", jz), M("243.71"));
    EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = :b and JSZT00 = '1'", {{":b", s.patient}}).toInt(),
              0);
    EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", stay).toString(), "4");
    ExpectBooksAgree(s);
  }
  Params().ParamVKYBCYJSXSYBZHZF = regional;
}

// With railway insurance a railway patient's (category "Z") settlement and
// discharge go to the railway client's folder; the next ordinary patient's
// go to the ordinary folder again.
TEST_P(InsuredEngineFlowTest, ARailwayPatientIsSettledThroughTheRailwayFolder) {
  const QString tlDir = root.path() + "/tl";
  QDir().mkpath(tlDir);
  Session().TLExchangeDir = tlDir;
  const bool hadRailway = Params().HasRailwayYB;
  Params().HasRailwayYB = true;
  sim->Start({ybDir, nhDir, tlDir}, {"* ok"});
  const struct {
    const char* category;
    QString dir;
  } cases[] = {{"Z", tlDir}, {"01", ybDir}};
  qint64 n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.category);
    ++n;
    SettleStaySpec spec = testing::NthStay(n, "T");
    spec.insurance = QString::fromLatin1(c.category);
    const SettleStaySpec s = SeededStay(spec, 61000 + n * 10, 71000 + n);
    auto f = Open(s, QStringLiteral("%1,0").arg(71000 + n));
    EXPECT_TRUE(Settle(*f)) << messages.texts().join('\n').toStdString();
    const QList<his::testing::InsuranceSimProcess::Taken> taken = sim->TakenRequests();
    ASSERT_EQ(taken.size(), 2);
    for (const auto& t : taken) EXPECT_EQ(t.dir.toStdString(), c.dir.toStdString()) << t.lines.value(0).toStdString();
    EXPECT_EQ(Session().YBExchangeDir.toStdString(), c.dir.toStdString());
    ExpectBooksAgree(s);
  }
  Params().HasRailwayYB = hadRailway;
}

HIS_INSTANTIATE_DB_TEST(InsuredEngineFlowTest);

// The engine on a run value with no settlement window at all: the test fills
// the run as a window would (from the stay's rows) and answers its prompts.
// What it asks and shows is recorded; it asks nothing of the cashier the
// run does not need.
class ScriptedPrompts : public SettlePrompts {
 public:
  void AskRequestInputs(SettlementRun& run) override {
    said << "inputs";
    run.request.OrdinaryBedDays = QStringLiteral("0");
    run.request.InfectiousBedDays = QStringLiteral("0");
  }
  RQDDiseaseAmounts AskDBZAmounts(const SettlementRun&) override {
    said << "disease amounts";
    return {};
  }
  TopUpAsked AskTopUp(Database&, const TopUpRequest& request) override {
    if (request.on) said << "top-up";
    return {};
  }
  RefundChoice AskRefundWays(Database&, const DueBackRequest& request) override {
    RefundChoice cash;
    cash.cash = request.cashRefund > Money() ? request.cashRefund : Money();
    return cash;
  }
  void ShowRun(const SettlementRun& run) override { shown << run.totals.total.toString(2); }
  void OwnerSettled(const SettlementRun& run) override {
    said << (run.ownersLeft ? "owners left" : "no owner left");
  }
  bool AskYesNo(const QString& text, const QString&) override {
    said << text;
    return false;
  }
  void Box(const QString&, const QString& text, int) override { said << text; }
  void Info(const QString& text) override { said << text; }
  void Dialog(const QString&, const QString& message, const QString&) override { said << message; }
  void DbErrorDialog(const QString&, const QString& message, const QString&) override { said << message; }
  void Announce(const QString& kind, const QString& text) override { said << "voice " + kind + " " + text; }
  void UsePrinter(const QString& name) override { printers << name; }

  QStringList said, shown, printers;
};

// The run of a seeded stay as a window fills it: the patient's and the
// category's columns as the stay holds them, the deposits ticked.
SettlementRun RunOf(Database& db, const SettleStaySpec& s, const QString& mode, const QString& settleType,
                    const QString& deposits) {
  SettlementRun run;
  run.ZYID00 = s.stay;
  run.BRID00 = s.patient;
  run.JFLBID = s.account;
  run.inpatientNo = s.inpatientNo;
  run.patientName = s.name;
  run.patientSex = QStringLiteral("女");
  run.mode = run.modeOrig = mode;
  run.CZBZ = mode == kModeInterim ? QStringLiteral("0") : QStringLiteral("1");
  run.JSZZRQ = QStringLiteral("20261231");
  run.settleType = settleType;
  const std::optional<SettlePatient> p = ReadSettlePatient(db, s.patient);
  run.FBBH00 = run.ViewFBBH00 = p->FBBH00;
  run.YBLB00 = p->YBLB00;
  run.YBKH00 = run.CardNo2 = p->YBKH00;
  run.YBID00 = run.InsuredId2 = p->YBID00;
  if (const std::optional<SettleCategory> c = ReadSettleCategory(db, run.YBLB00, run.FBBH00)) {
    run.SFXNH0 = c->SFXNH0;
    run.YBMC00 = c->YBMC00;
    run.YBZXLB = c->YBZXLB;
  }
  db.commit();
  run.YBZYH0 = s.insuranceStayNo;
  run.withoutInsurer = s.insuranceStayNo == QLatin1String("0");
  run.depositReceipts = deposits;
  run.invoiceNo = QStringLiteral("0");
  run.PrintFormalInvoice = QStringLiteral("N");
  run.PrintPaperInvoice = QStringLiteral("N");
  return run;
}

class WindowlessRunTest : public SettleEngineFlowTest {
 protected:
  bool Settle(SettlementRun& run) {
    const bool settled = ExecuteSettlement(db(), run, prompts);
    EXPECT_FALSE(db().inTransaction()) << "a transaction is left open after the run";
    return settled;
  }
  ScriptedPrompts prompts;
};

// A self-pay discharge and an interim settlement whose refund goes back onto
// the account, each settled by the run alone.
TEST_P(WindowlessRunTest, ASelfPayStayIsSettledFromTheRunAlone) {
  const struct {
    const char* name;
    QString mode;
    bool followDeposits;
    const char* state;      // the stay's afterwards
    bool discharged;
    const char* openAfter;  // the open deposits afterwards
  } cases[] = {{"discharge", kModeDischarge, false, "4", true, "0"},
               {"interim, the refund back on the account", kModeInterim, true, "3", false, "187.66"}};
  qint64 n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    prompts = {};
    slips.clear();
    SettleStaySpec spec = testing::NthStay(n, "L");
    spec.fee = 1;
    spec.insurance = "0";
    spec.insuranceStayNo = "0";
    const SettleStaySpec s = SeededStay(spec, 61000 + 10 * n, 71000 + n);
    SettlementRun run = RunOf(db(), s, c.mode, kSettleSelfPay, QStringLiteral("%1,0").arg(71000 + n));
    RefundsFollowDeposits() = c.followDeposits;
    const bool settled = Settle(run);
    RefundsFollowDeposits() = false;
    EXPECT_TRUE(settled) << prompts.said.join('\n').toStdString();
    EXPECT_NE(run.settlementNo, 0);
    EXPECT_EQ(run.dischargeRegistered, true);
    EXPECT_EQ(run.cashDue, M("187.66"));
    EXPECT_EQ(run.totals.total, M("812.34"));
    EXPECT_EQ(run.totals.first, 61001 + 10 * n);
    EXPECT_EQ(run.totals.last, 61002 + 10 * n);
    // Shown once read and once booked; nothing asked of the insurer's side.
    EXPECT_EQ(prompts.shown, (QStringList{"812.34", "812.34"}));
    EXPECT_TRUE(prompts.said.isEmpty()) << prompts.said.join('\n').toStdString();
    EXPECT_EQ(MoneyOf("select XJYE00 from ZY_JZB000 where JZDH00 = :n", {{":n", run.settlementNo}}), M("187.66"));
    EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(),
              QString::fromLatin1(c.state));
    EXPECT_EQ(MoneyOf("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where BRID00 = :b and JZDH00 = 0",
                      {{":b", s.patient}}),
              M(c.openAfter));
    ExpectBooksAgree(s);
  }
}

// A baby's charges first (the owner left is shown before the cashier is
// told to go on), then the mother's with the stay's discharge.
TEST_P(WindowlessRunTest, TheBabyThenTheMotherFromTheRunAlone) {
  SettleStaySpec spec;
  spec.fee = 1;
  spec.insurance = "0";
  spec.insuranceStayNo = "0";
  const SettleStaySpec s = SeededStay(spec);
  Document baby{61003, "20261205", {{1, "床位费", M("50"), 1, Money()}}};
  baby.baby = QStringLiteral("林秀之子");
  testing::SeedDocument(db(), s, baby);
  db().exec("update ZY_BRZHXX set YKZYE0 = YKZYE0 - 50 where BRID00 = :b", {{":b", s.patient}});
  db().commit();

  // A baby of a discharge settles in interim mode.
  SettlementRun first = RunOf(db(), s, kModeInterim, kSettleSelfPay, QStringLiteral("0"));
  first.modeOrig = kModeDischarge;
  first.ownerValue = kOwnerBaby;
  first.ownerText = baby.baby;
  EXPECT_FALSE(Settle(first));
  EXPECT_TRUE(first.ownersLeft);
  EXPECT_TRUE(first.confirmAgain);
  EXPECT_FALSE(first.dischargeRegistered);
  EXPECT_EQ(prompts.said, (QStringList{"owners left", "该病人还有费用未结算,请继续操作！"}));
  EXPECT_EQ(MoneyOf("select HJJE00 from ZY_BRFY00 where JZDH00 = :n", {{":n", first.settlementNo}}), M("50"));
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "3");

  prompts = {};
  SettlementRun mother = RunOf(db(), s, kModeDischarge, kSettleSelfPay, QStringLiteral("71001,0"));
  mother.ownerValue = kOwnerMother;
  mother.ownerText = kOwnerMotherText;
  EXPECT_TRUE(Settle(mother)) << prompts.said.join('\n').toStdString();
  EXPECT_FALSE(mother.ownersLeft);
  EXPECT_TRUE(mother.dischargeRegistered);
  EXPECT_EQ(prompts.said, QStringList{"no owner left"});
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRFY00 where ZYID00 = :z and JZDH00 = 0", {{":z", s.stay}}).toInt(), 0);
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "4");
  ExpectBooksAgree(s);
}

// A discharge the stay's other charges refuse after the booking: nothing is
// written, the cashier is told once and may confirm again.
TEST_P(WindowlessRunTest, AFailedBookingLeavesNothingAndLetsTheCashierConfirmAgain) {
  SettleStaySpec spec;
  spec.fee = 1;
  spec.insurance = "0";
  spec.insuranceStayNo = "0";
  const SettleStaySpec s = SeededStay(spec);
  SettleStaySpec other = s;
  other.account = 3;
  testing::SeedDocument(db(), other, {61009, "20261205", {{1, "床位费", M("10"), 1, Money()}}});
  SettlementRun run = RunOf(db(), s, kModeDischarge, kSettleSelfPay, QStringLiteral("71001,0"));
  EXPECT_FALSE(Settle(run));
  EXPECT_TRUE(run.confirmAgain);
  EXPECT_FALSE(run.dischargeRegistered);
  ASSERT_EQ(prompts.said.size(), 1);
  EXPECT_TRUE(prompts.said[0].startsWith(QStringLiteral("病人出院手续办理失败"))) << prompts.said[0].toStdString();
  EXPECT_EQ(db().scalar("select count(*) from ZY_JZB000 where BRID00 = :b", {{":b", s.patient}}).toInt(), 0);
  EXPECT_EQ(MoneyOf("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", s.patient}}), M("1000"));
  EXPECT_TRUE(slips.empty());
}

HIS_INSTANTIATE_DB_TEST(WindowlessRunTest);

class WindowlessInsuredRunTest : public InsuredEngineFlowTest {};

// An insured discharge through the insurer's client, the run alone: the
// request's inputs asked once through the prompts, the insurer's wait
// windows the only ones on screen.
TEST_P(WindowlessInsuredRunTest, AnInsuredStayIsSettledFromTheRunAlone) {
  sim->Start({ybDir, nhDir}, {"* ok"});
  const SettleStaySpec s = InsuredStay();
  SettlementRun run = RunOf(db(), s, kModeDischarge, kSettleInsurance, QStringLiteral("71001,0"));
  ScriptedPrompts prompts;
  int waits = 0, others = 0;
  const his::testing::DialogAnswerer::Answer count = [&](QDialog* d) {
    ++(qobject_cast<insurance::TfrmZYSF_Splash*>(d) ? waits : others);
  };
  answerer.answer({count, count, count});
  const bool settled = ExecuteSettlement(db(), run, prompts);
  answerer.stop();
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(others, 0);
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<TfrmZYSF_FYJS00*>(w), nullptr);
  EXPECT_TRUE(settled) << prompts.said.join('\n').toStdString() << messages.texts().join('\n').toStdString();
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(prompts.said, QStringList{"inputs"});
  EXPECT_EQ(sim->Requests(), (QStringList{"[zysf]", "[cydj]"}));
  EXPECT_NE(run.amounts.YBDJH0, QStringLiteral("0"));
  EXPECT_EQ(run.amounts.TCJJZF, M("487.40"));
  EXPECT_EQ(run.amounts.GRZHZF, M("81.23"));
  EXPECT_EQ(run.amounts.ZFJE00, M("243.71"));
  EXPECT_EQ(run.cashDue, M("756.29"));
  EXPECT_TRUE(run.dischargeRegistered);
  const Binds jz{{":n", run.settlementNo}};
  EXPECT_EQ(MoneyOf("select TCJJZF from ZY_JZB000 where JZDH00 = :n", jz), M("487.40"));
  EXPECT_EQ(MoneyOf("select ZFJE00 from ZY_JZB000 where JZDH00 = :n", jz), M("243.71"));
  EXPECT_EQ(db().scalar("select count(*) from BM_YBJS00 where BRID00 = :b and JSZT00 = '2'", {{":b", s.patient}}).toInt(), 2);
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "4");
  ExpectBooksAgree(s);
}

HIS_INSTANTIATE_DB_TEST(WindowlessInsuredRunTest);

}  // namespace
}  // namespace his::settlement
