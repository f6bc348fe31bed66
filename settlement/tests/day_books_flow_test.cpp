// A cashier's day on the demo hospital, both engines, through the desks'
// own services: patients admitted with their deposits, a deposit taken by
// card, one voided and one refunded, charges, a discharge paying money back,
// a discharge collecting a shortfall, absconded patients' discharges (one
// insured, settled without the insurer) leaving their shortfalls owing, an
// interim settlement whose money due back goes back onto the account, an
// interim settlement paying out that is cancelled after the cashier handed
// it in. The cash the day moved is
// counted here from the operations themselves; each of the two hand-ins of
// the day must hold exactly that cash: its row, its registration's totals
// line, its kinds, its accounting lines by the sheets' rules, the takings
// summary, the cash income sheet and the daily reports.
#include <QRadioButton>
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "cashier/hand_in_documents.h"
#include "cashier/hand_in_registration_service.h"
#include "charges/charge_entry_service.h"
#include "core/base/text_helpers.h"
#include "core/db/stored_proc.h"
#include "deposits/deposit_correction_service.h"
#include "deposits/deposit_desk_service.h"
#include "patients/admission_peers.h"
#include "printing/admission_slips_service.h"
#include "settlement/settle_checks.h"
#include "settlement/settle_cancel_service.h"
#include "settlement/settle_engine.h"
#include "settlement/settle_form.h"
#include "settlement/settle_session.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/admission_data.h"
#include "testing/workstations.h"

namespace his::settlement {
namespace {

constexpr int kCashier = his::testing::kDemoCashier;
const QString kCashierName = QStringLiteral("王收费");
const QString kCashierKey = QStringLiteral("王收费_1001");

Money M(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

class DayBooksFlowTest : public testing::SettleFormDbTest {
 protected:
  void SetUp() override {
    SettleFormDbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Session().OperatorName = kCashierName;
    // The demo's own open takings stay out: the day's hand-ins hold the
    // day's work alone.
    db().exec("update ZY_BRJFB0 set JKBID0 = 1 where JKBID0 = 0");
    db().exec("update ZY_PJSYQK set JKDID0 = 1 where JKDID0 = 0");
    db().commit();
    testing::SetSystemParam(db(), "ZY_PJHSC0", "1");
    testing::SetSystemParam(db(), "ZY_SFQYPOSJK", "N");
    testing::SetSystemParam(db(), "ZY_YJJSKDJXSZLCK", "N");
    EngineDevices().slips = [](const deposits::DepositReceipt&) {};
    EngineDevices().terminal = {};
    today = db().scalar("select SERVER_DATE() from DUAL").toString();
  }
  void TearDown() override {
    EngineDevices() = {};
    RefundsFollowDeposits() = false;
    SettleFormDbTest::TearDown();
  }

  QString stock(int kind) {
    return db().scalar("select PJDQH0 from BM_PJLYQK where PJLXBM = :k and PJSYR0 = :h and SYBZ00 = 'Y'",
                       {{":k", kind}, {":h", kCashier}})
        .toString()
        .trimmed();
  }
  Money MoneyOf(const QString& sql, const Binds& binds = {}) { return Money::fromVariant(db().scalar(sql, binds)); }

  // A new self-pay patient admitted with a cash deposit on the cashier's
  // current receipt, as the admission desk does it.
  testing::SettleStaySpec Admit(int n, const Money& deposit) {
    his::testing::SelfPayAdmission a =
        his::testing::DemoSelfPayAdmission(QStringLiteral("DB%1").arg(n), QStringLiteral("D%1").arg(n));
    a.patient.name = QStringLiteral("日结%1").arg(n);
    a.admission.bed = QStringLiteral("N1%1").arg(n);
    a.admission.deposit = deposit;
    a.admission.receiptSerial = stock(8);
    a.settings.autoGuaranteeAmount = Money();
    const patients::AdmissionOutcome out = patients::ExecBRSYDEAndRYDJ(
        db(), a.patient, a.admission, his::testing::DemoCashier(), a.settings, patients::MakeAdmissionPeers(db()));
    EXPECT_TRUE(out.ok) << out.message.toStdString() << out.detail.toStdString();
    testing::SettleStaySpec s;
    s.patient = out.patientId;
    s.stay = out.stayId;
    s.inpatientNo = out.inpatientNo;
    s.name = a.patient.name;
    s.fee = 1;
    s.insurance = "0";
    s.insuranceStayNo = "0";
    return s;
  }

  // The stay made an insured one (fee category 3, an insured stay number).
  testing::SettleStaySpec Insured(testing::SettleStaySpec s) {
    s.fee = 3;
    s.insuranceStayNo = QStringLiteral("YBD%1").arg(s.stay);
    db().exec("update ZY_BRXXB0 set FBBH00 = 3, YBZYH0 = :yb where ZYID00 = :z", {{":yb", s.insuranceStayNo}, {":z", s.stay}});
    db().exec("update BM_BRXXB0 set FBBH00 = 3 where BRID00 = :b", {{":b", s.patient}});
    db().commit();
    return s;
  }

  // A deposit at the deposit desk; its document number.
  qint64 Deposit(const testing::SettleStaySpec& s, const char* method, const Money& amount) {
    deposits::DepositPosting p;
    p.patientId = s.patient;
    p.operatorId = kCashier;
    p.operatorName = kCashierName;
    p.category = QStringLiteral("住院预交金");
    p.method = QString::fromUtf8(method);
    p.amount = amount;
    p.number = QStringLiteral("R%1").arg(s.stay);
    p.operation = "0";
    p.serial = stock(8);
    const deposits::PostingResult r = deposits::PostDeposit(db(), p);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    return deposits::PaymentOfPaper(db(), r.paperId);
  }

  // Beds at 30.00 a day for the stay, saved at charge entry.
  void Charge(const testing::SettleStaySpec& s, int days) {
    charges::SaveRequest r;
    r.stay = s.stay;
    r.patient = s.patient;
    r.inpatientNo = s.inpatientNo;
    r.patientName = s.name;
    r.categoryName = QStringLiteral("住院预交金");
    r.feeCategory = 1;
    r.operatorId = kCashier;
    r.operatorName = kCashierName;
    r.operatorDept = 101;
    charges::ChargeRow row;
    row.itemId = "1";
    row.itemName = "普通床位费";
    row.price = "30";
    row.quantity = QString::number(days);
    row.deptName = "内科";
    row.doctorName = "李明";
    r.rows = {row};
    charges::RecalcGrid(r.rows, false);
    const charges::SaveResult saved = charges::SaveCharges(db(), r);
    ASSERT_EQ(saved.status, charges::SaveStatus::Saved) << saved.message.toStdString() << saved.detail.toStdString();
  }

  // The stay's open deposits as the receipts dialog lists them.
  QString OpenDeposits(const testing::SettleStaySpec& s) {
    QStringList out;
    QSqlQuery q = db().select("select DJH000 from ZY_BRJFB0 where ZYID00 = :z and JFLBID = 2 and JZDH00 = 0 "
                              "and JFBZ00 = '0' order by DJH000",
                              {{":z", s.stay}});
    while (q.next()) out << q.value(0).toString();
    return out.join(',') + ",0";
  }

  // The settlement form on the stay, its invoice on the cashier's next
  // invoice paper; the settlement's number.
  // An insured stay's settlement goes with the self-pay choice.
  qint64 Settle(const testing::SettleStaySpec& s, const QString& mode, bool invoice = true, QString deposits = {}) {
    const QString savedMode = Params().ReceiptNoMode;
    Params().ReceiptNoMode = QStringLiteral("1");
    auto f = testing::OpenSettleForm(s);
    Params().ReceiptNoMode = savedMode;
    if (mode != kModeDischarge) {
      f->SetJSMode(mode);
      f->JSZZRQ = today;
    }
    f->CBJSBFSYB->setChecked(true);
    SettleSession().PrintFormalInvoice = invoice ? QStringLiteral("Y") : QStringLiteral("N");
    SettleSession().CallBillInfo.PrintPaperInvoice = QStringLiteral("N");
    f->YJJReceipts = deposits.isEmpty() ? OpenDeposits(s) : deposits;
    EXPECT_TRUE(f->ExecuteSettlement(kSettleSelfPay)) << messages.texts().join('\n').toStdString();
    return f->JZDH00;
  }

  struct HandIn {
    qint64 number = 0;
    QString totals;  // the registration's totals line before it registered
  };
  HandIn HandInNow() {
    cashier::OpenPaymentFilter filter{kCashierKey, today, QStringLiteral("23:59:59")};
    HandIn h;
    h.totals = cashier::OpenPaymentTotals(db(), filter);
    cashier::HandInRequest r;
    r.filter = filter;
    r.operatorId = kCashier;
    r.operatorName = kCashierName;
    r.slipSerial = cashier::CurrentSlipSerial(db(), kCashier);
    const cashier::HandInResult out = cashier::RegisterHandIn(db(), r);
    EXPECT_TRUE(out.ok()) << out.userMessage.toStdString() << out.systemMessage.toStdString();
    h.number = out.handIn.toLongLong();
    return h;
  }

  // Every figure of the hand-in that tells its cash equals `cash`.
  void ExpectHandInHolds(const HandIn& h, const Money& cash, bool dayReport) {
    const Binds jk{{":jk", h.number}};
    const QString number = QString::number(h.number);
    EXPECT_EQ(MoneyOf("select XJJE00 from BM_JKB000 where JKDH00 = :jk", jk), cash);
    EXPECT_TRUE(h.totals.startsWith(QStringLiteral("现金:") + FloatToStrSafe(cash.toDouble(), "0") + QStringLiteral("元")))
        << h.totals.toStdString();
    // The kinds the query and the reports list add up to it.
    EXPECT_EQ(MoneyOf("select sum(XJJE00) from VW_ZY_JKB000 where JKDH00 = :jk", jk), cash);
    const auto line = [&](const char* code) {
      return MoneyOf("select XMJE00 from BM_JKKJMX where JKDH00 = :jk and XMBH00 = :c", {{":jk", h.number}, {":c", code}});
    };
    EXPECT_EQ(line("35"), cash);
    EXPECT_EQ(line("24"), line("01") + line("02") - line("13") + line("16") + line("17") - line("20"));
    EXPECT_EQ(line("35"), line("24") - line("25") - line("26") - line("29") - line("33") - line("32") + line("34"));
    EXPECT_EQ(line("13"), line("14") + line("15") + line("16") + line("17") + line("77"));
    // The takings summary of the slip and of the cashier daily report.
    const cashier::LabelValues summary = cashier::TakingsSummary(db(), h.number);
    EXPECT_TRUE(summary.value("qrlbXJJE00").endsWith(QStringLiteral("(￥") + cash.toString(2) + ")"))
        << summary.value("qrlbXJJE00").toStdString();
    const cashier::CashierDailyReport daily = cashier::CashierDailyReportOf(db(), number, "1", "市一院");
    Money kinds;
    for (const cashier::ReceiptKindLine& k : daily.kinds) kinds += k.cash;
    EXPECT_EQ(kinds, cash);
    cashier::CashIncomeSheetOptions sheet;
    sheet.format = "2";
    EXPECT_EQ(cashier::CashIncomeSheetOf(db(), number, "1", sheet).value("qrlbXJJE00"),
              FormatMoneyPicture(cash, "#,###.00"));
    if (!dayReport) return;
    const cashier::HandInDailyReport report = cashier::HandInDailyReportOf(db(), number, "1", "市一院", kCashierName);
    EXPECT_TRUE(report.userMessage.isEmpty()) << report.userMessage.toStdString();
    QString shown;
    for (const cashier::DayReportRow& r : report.rows)
      if (r.name == QStringLiteral("现金")) shown = r.amount;
    EXPECT_EQ(shown, FormatMoneyPicture(cash, "#,###.00"));
  }

  QString today;
};

TEST_P(DayBooksFlowTest, EachHandInHoldsTheCashThatCrossedTheDesk) {
  Money cash;  // what the cashier's drawer took in and paid out

  // Four admissions, each with its first deposit in cash.
  const testing::SettleStaySpec a = Admit(1, M("1000"));
  const testing::SettleStaySpec b = Admit(2, M("300"));
  const testing::SettleStaySpec c = Admit(3, M("500"));
  const testing::SettleStaySpec d = Admit(4, M("600"));
  const testing::SettleStaySpec e = Admit(6, M("100"));
  ASSERT_FALSE(HasFailure());
  cash += M("1000") + M("300") + M("500") + M("600") + M("100");
  // A card deposit moves no cash.
  const qint64 cDeposit = db().scalar("select DJH000 from ZY_BRJFB0 where ZYID00 = :z", {{":z", c.stay}}).toLongLong();
  Deposit(c, "银行卡", M("200"));
  // A receipt issued in error and voided: the money was handed back.
  const qint64 wrong = Deposit(a, "现金", M("250"));
  ASSERT_TRUE(deposits::VoidDepositPayment(db(), wrong, {"收错", kCashierName, "2026-12-14"}).ok);
  // A deposit refunded in cash on a refund receipt.
  const qint64 back = Deposit(b, "现金", M("100"));
  deposits::ReceiptRefund refund;
  refund.document = back;
  refund.operatorId = kCashier;
  refund.operatorName = kCashierName;
  refund.serial = stock(4);
  refund.approval = {"病人要求", kCashierName, "2026-12-14"};
  refund.inCash = true;
  const deposits::CorrectionResult refunded = deposits::RefundDepositReceipt(db(), refund);
  ASSERT_TRUE(refunded.ok) << refunded.message.toStdString();

  Charge(a, 27);  // 810.00
  Charge(b, 15);  // 450.00
  Charge(c, 4);   // 120.00
  Charge(d, 2);   // 60.00
  Charge(e, 5);   // 150.00
  ASSERT_FALSE(HasFailure());

  // A's discharge pays back in cash what his 1000.00 did not use.
  Settle(a, kModeDischarge);
  cash -= M("1000") - M("810");
  // B's 300.00 falls short of 450.00: the rest is taken in cash.
  Settle(b, kModeDischarge);
  cash += M("450") - M("300");
  // C's interim settlement of 120.00 from his cash deposit: the rest stays
  // on his account as a new cash deposit; no money leaves the desk.
  RefundsFollowDeposits() = true;
  const qint64 interim = Settle(c, kModeInterim, true, QString::number(cDeposit) + ",0");
  RefundsFollowDeposits() = false;
  EXPECT_EQ(MoneyOf("select sum(JFJE00) from ZY_BRJFB0 where ZYID00 = :z and JFLBID = 2 and JZDH00 = 0",
                    {{":z", c.stay}}),
            M("580"));
  EXPECT_NE(interim, 0);
  // E left without settling: his 100.00 pays part of 150.00, the 50.00 he
  // owes is no cash.
  const qint64 absconded = Settle(e, kModeAbsconded);
  EXPECT_EQ(db().scalar("select ZFFS00 from ZY_BRJFB0 where JZDH00 = :n and JFLBID = 0", {{":n", absconded}}).toInt(), 9);
  // His notice names what he owes.
  const auto notice = printing::ReadSZLYNotice(db(), e.stay);
  ASSERT_TRUE(notice.has_value());
  EXPECT_TRUE(notice->settlementLine.endsWith(QStringLiteral("欠费：50元"))) << notice->settlementLine.toStdString();
  // F, insured, left too and is settled without the insurer: his 100.00
  // pays part of 240.00, the 140.00 he owes is no cash either.
  const testing::SettleStaySpec f = Insured(Admit(9, M("100")));
  cash += M("100");
  Charge(f, 8);  // 240.00
  const qint64 insuredAbsconded = Settle(f, kModeAbsconded);
  EXPECT_EQ(db().scalar("select ZFFS00 from ZY_BRJFB0 where JZDH00 = :n and JFLBID = 0", {{":n", insuredAbsconded}}).toInt(),
            9);
  // D's interim settlement pays out the 540.00 his charges left, without an invoice.
  const qint64 cancelled = Settle(d, kModeInterim, false);
  cash -= M("600") - M("60");
  ASSERT_FALSE(HasFailure());

  const HandIn first = HandInNow();
  ExpectHandInHolds(first, cash, true);
  const auto lineOf = [&](qint64 handIn, const char* code) {
    return MoneyOf("select XMJE00 from BM_JKKJMX where JKDH00 = :jk and XMBH00 = :c", {{":jk", handIn}, {":c", code}});
  };
  EXPECT_EQ(lineOf(first.number, "33"), M("50") + M("140"));  // 出院病人应收款
  EXPECT_EQ(lineOf(first.number, "45"), M("50") + M("140"));
  // Paid back: A's, C's (put on his account again) and D's, and the refund.
  EXPECT_EQ(lineOf(first.number, "15"), M("190") + M("380") + M("540") + M("100"));
  EXPECT_EQ(lineOf(first.number, "05"), M("150"));                        // a shortfall taken
  // The money documents of the discharges are on their invoices' papers.
  EXPECT_EQ(db().scalar("select count(*) from BM_JKPJMX where JKDH00 = :jk and PLBH00 = 3", {{":jk", first.number}})
                .toInt(),
            1);

  // D's settlement is taken back after the hand-in: he gives the 540.00
  // back, which the next hand-in holds, and his deposit is open again.
  const ProcMessage undone = CancelSettlementRecord(db(), cancelled, kCashier, kCashierName);
  ASSERT_TRUE(undone.ok()) << undone.user.toStdString() << undone.system.toStdString();
  db().commit();
  EXPECT_EQ(MoneyOf("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", d.patient}}), M("600"));
  // C's interim settlement taken back too: the deposit his money due back
  // became goes with it, and what the two gave the hand-in comes back even.
  const ProcMessage alsoUndone = CancelSettlementRecord(db(), interim, kCashier, kCashierName);
  ASSERT_TRUE(alsoUndone.ok()) << alsoUndone.user.toStdString() << alsoUndone.system.toStdString();
  db().commit();
  EXPECT_EQ(MoneyOf("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", c.patient}}), M("700"));
  EXPECT_EQ(MoneyOf("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where ZYID00 = :z and JFLBID = 2 and JZDH00 = 0",
                    {{":z", c.stay}}),
            M("700"));
  const HandIn second = HandInNow();
  ExpectHandInHolds(second, M("540"), false);
  EXPECT_EQ(MoneyOf("select XMJE00 from BM_JKKJMX where JKDH00 = :jk and XMBH00 = '02'", {{":jk", second.number}}),
            M("-180"));  // the cancelled settlements' charges leave the invoices

  // Nothing of the day is left out of the two.
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRJFB0 where JFCZY0 = :c and JKBID0 = 0", {{":c", kCashier}}).toInt(),
            0);
  EXPECT_FALSE(db().holdsWrites());
}

// A settlement cancelled before its hand-in leaves nothing for it: its own
// money documents go with it.
TEST_P(DayBooksFlowTest, ASettlementCancelledBeforeTheHandInLeavesItNothing) {
  const testing::SettleStaySpec d = Admit(5, M("600"));
  Charge(d, 2);
  ASSERT_FALSE(HasFailure());
  const qint64 settled = Settle(d, kModeInterim);
  EXPECT_EQ(MoneyOf("select sum(JFJE00) from ZY_BRJFB0 where JZDH00 = :n and JFLBID = 0", {{":n", settled}}),
            M("-540"));
  const ProcMessage undone = CancelSettlementRecord(db(), settled, kCashier, kCashierName);
  ASSERT_TRUE(undone.ok()) << undone.user.toStdString();
  db().commit();
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRJFB0 where JZDH00 = :n and JFLBID = 0", {{":n", settled}}).toInt(), 0);
  const HandIn h = HandInNow();
  ExpectHandInHolds(h, M("600"), true);
  EXPECT_TRUE(MoneyOf("select XMJE00 from BM_JKKJMX where JKDH00 = :jk and XMBH00 = '02'", {{":jk", h.number}}).isZero());
}

// The money due back of an interim settlement, put on the account as a new
// deposit, goes with the settlement's cancel while that deposit is open; once
// it has been refunded the money has left and the cancel is refused,
// changing nothing.
TEST_P(DayBooksFlowTest, ACancelTakesBackTheDepositItsMoneyDueBackBecame) {
  for (const bool refunded : {false, true}) {
    SCOPED_TRACE(refunded ? "refunded" : "open");
    const testing::SettleStaySpec s = Admit(refunded ? 8 : 7, M("500"));
    Charge(s, 4);
    ASSERT_FALSE(HasFailure());
    RefundsFollowDeposits() = true;
    const qint64 settled = Settle(s, kModeInterim);
    RefundsFollowDeposits() = false;
    const qint64 deposit = db().scalar("select YJJDJH from ZY_JZB000 where JZDH00 = :n", {{":n", settled}}).toLongLong();
    ASSERT_NE(deposit, 0);
    EXPECT_EQ(MoneyOf("select JFJE00 from ZY_BRJFB0 where DJH000 = :d", {{":d", deposit}}), M("380"));
    if (refunded) {
      deposits::ReceiptRefund refund;
      refund.document = deposit;
      refund.operatorId = kCashier;
      refund.operatorName = kCashierName;
      refund.serial = stock(4);
      refund.inCash = true;
      ASSERT_TRUE(deposits::RefundDepositReceipt(db(), refund).ok);
    }
    const Money balance = MoneyOf("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", s.patient}});
    const ProcMessage undone = CancelSettlementRecord(db(), settled, kCashier, kCashierName);
    if (refunded) {
      EXPECT_EQ(undone.user,
                QString("该结算的退款已转为预交金[%1],该预交金已结算、退款或作废,不能取消结算!").arg(deposit));
      db().rollback();
      EXPECT_EQ(db().scalar("select coalesce(QXBZ00, '0') from ZY_JZB000 where JZDH00 = :n", {{":n", settled}}).toString(),
                "0");
      EXPECT_EQ(MoneyOf("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", s.patient}}), balance);
      continue;
    }
    ASSERT_TRUE(undone.ok()) << undone.user.toStdString();
    db().commit();
    EXPECT_EQ(db().scalar("select JFBZ00 from ZY_BRJFB0 where DJH000 = :d", {{":d", deposit}}).toString(), "2");
    EXPECT_EQ(MoneyOf("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", s.patient}}), M("500"));
    const HandIn h = HandInNow();
    ExpectHandInHolds(h, M("500"), true);
  }
}

// The cashier hands in while a settlement takes two of her unhanded cash
// deposits back, or while one of her settlements that took them is
// cancelled, twelve runs: a third session holds the lower deposit while the
// two line up, the hand-in first in half the runs. The higher deposit lies
// first in the table, and the cancelled settlement's own cash document comes
// after both. Each takes the rows in document order, so the second waits for
// the first instead of deadlocking; both land, and the hand-in holds the two
// deposits whichever came first.
TEST_P(DayBooksFlowTest, AHandInAndASettlementOrCancelOfItsDepositsQueue) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "three sessions at once need the server";
  for (int run = 0; run < 12; ++run) {
    const bool cancelling = run % 4 >= 2, handInFirst = run % 2 == 1;
    SCOPED_TRACE(QStringLiteral("run %1: %2, the %3 first")
                     .arg(run)
                     .arg(cancelling ? "a cancel" : "a settlement", handInFirst ? "hand-in" : "other")
                     .toStdString());
    testing::SettleStaySpec s = testing::NthStay(60 + run, "H");
    s.fee = 1;
    s.insurance = "0";
    s.insuranceStayNo = "0";
    s.cash = M("500");
    s.transfer = Money();
    testing::SeedSettleStay(db(), s);
    const qint64 charge = 63000 + run * 10;
    testing::SeedDocument(db(), s, {charge, "20261203", {{1, "床位费", M("300"), 1, Money()}}});
    const qint64 low = db().nextVal("SQ_ZY_BRJFB0_DJH000"), high = db().nextVal("SQ_ZY_BRJFB0_DJH000");
    for (const auto& [no, amount] : {std::pair{high, "200"}, std::pair{low, "300"}})
      db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, "
                "JFBZ00, JFCZY0, CZYXM0, JKBID0, JZDH00) values (:d, :b, :z, 2, 0, SERVER_DATE(), '08:00:00', 1, '现金', "
                ":je, '0', :c, :cn, 0, 0)",
                {{":d", no}, {":b", s.patient}, {":z", s.stay}, {":je", amount}, {":c", kCashier}, {":cn", kCashierName}});
    db().commit();
    // The settlement of the 300.00 from the two deposits; the cashier's own
    // when it is to be cancelled (its 200.00 paid back is hers).
    const auto settle = [&](Database& conn, int cashier) {
      StoredProc p(conn, "SP_ZY_BRFY00_JS0000");
      p.set("AS_QSDJH0", charge).set("AS_ZZDJH0", charge).set("AS_YBDJH0", "0").set("AS_ZYH000", s.inpatientNo);
      p.set("AD_ZYID00", s.stay).set("AD_BRID00", s.patient).set("AD_JFLBID", 2).set("AD_BRZJE0", "300");
      p.set("AD_HJJE00", "300").set("AD_ZFJE00", "300").set("AD_JZY000", cashier).set("AS_CZBZ00", "0");
      p.set("AS_JFDJHS", QStringLiteral("%1,%2,0").arg(high).arg(low)).set("ad_YEXM00", "全部").set("AS_YJJXH0", "0");
      p.exec();
      return std::pair{p.succeeded() ? p.get("AD_JZDH00").toLongLong() : 0, p.userMessage() + p.systemMessage()};
    };
    qint64 settlement = 0;
    if (cancelling) {
      settlement = settle(db(), kCashier).first;
      ASSERT_NE(settlement, 0);
      db().commit();
    }

    std::atomic<int> stage{0};  // 1 the deposit held, 2 the first one waits, 3 both wait
    QString holder;
    std::thread hold([&] {
      his::testing::OnWorkstation(db().settings(), "holder", [&](Database& conn) {
        conn.select("select JFJE00 from ZY_BRJFB0 where DJH000 = :d for update", {{":d", low}}).finish();
        holder = conn.sessionId();
        stage = 1;
        if (his::testing::WorkstationsWaitOnALock(db().settings(), holder, 1, 20000)) stage = 2;
        if (his::testing::WorkstationsWaitOnALock(db().settings(), holder, 2, 20000)) stage = 3;
        conn.commit();
      });
    });
    cashier::HandInResult handedIn;
    QString handInFault;
    std::thread handIn([&] {
      while (stage < (handInFirst ? 1 : 2)) QThread::msleep(2);
      his::testing::OnWorkstation(db().settings(), "handin", [&](Database& conn) {
        cashier::HandInRequest r;
        r.filter = {kCashierKey, today, QStringLiteral("23:59:59")};
        r.operatorId = kCashier;
        r.operatorName = kCashierName;
        try {
          r.slipSerial = cashier::CurrentSlipSerial(conn, kCashier);
          handedIn = cashier::RegisterHandIn(conn, r);
        } catch (const DbError& e) {
          handInFault = e.text();
        }
      });
    });
    bool done = false;
    QString refusal;
    std::thread desk([&] {
      while (stage < (handInFirst ? 2 : 1)) QThread::msleep(2);
      his::testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) {
        try {
          if (cancelling) {
            const ProcMessage m = CancelSettlementRecord(conn, settlement, kCashier, kCashierName);
            done = m.ok();
            refusal = m.user + m.system;
          } else {
            const auto [booked, message] = settle(conn, 1002);
            done = booked != 0;
            refusal = message;
          }
        } catch (const DbError& e) {
          refusal = e.text();
        }
        if (done) conn.commit();
        else conn.rollback();
      });
    });
    hold.join();
    handIn.join();
    desk.join();
    EXPECT_EQ(stage.load(), 3);  // the second one waited too
    EXPECT_TRUE(done) << refusal.toStdString();
    EXPECT_TRUE(handInFault.isEmpty()) << handInFault.toStdString();
    ASSERT_TRUE(handedIn.ok()) << handedIn.userMessage.toStdString() << handedIn.systemMessage.toStdString();
    // The hand-in holds both deposits; the settlement took both back, or
    // the cancel gave both back.
    const Binds deposits{{":lo", low}, {":hi", high}};
    EXPECT_EQ(db().scalar("select count(*) from ZY_BRJFB0 where DJH000 in (:lo, :hi) and JKBID0 = :jk",
                          {{":lo", low}, {":hi", high}, {":jk", handedIn.handIn.toLongLong()}})
                  .toInt(),
              2);
    EXPECT_EQ(db().scalar("select count(*) from ZY_BRJFB0 where DJH000 in (:lo, :hi) and JZDH00 > 2", deposits).toInt(),
              cancelling ? 0 : 2);
    // What crossed her desk for the stay is the 500.00 taken in; the
    // cancelled settlement's 200.00 paid back came back.
    EXPECT_EQ(MoneyOf("select sum(JFJE00) from ZY_BRJFB0 where ZYID00 = :z and JFCZY0 = :c",
                      {{":z", s.stay}, {":c", kCashier}}),
              M("500"));
    db().commit();
  }
}

HIS_INSTANTIATE_DB_TEST(DayBooksFlowTest);

}  // namespace
}  // namespace his::settlement
