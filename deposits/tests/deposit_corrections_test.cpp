// Refunds, voids and reprints of deposit receipts on a seeded hospital, on
// both engines: what each leaves behind, what each refuses (leaving nothing),
// the lists the forms search, and two workstations correcting one receipt.
#include <QSqlQuery>
#include <atomic>
#include <thread>
#include <gtest/gtest.h>

#include "deposits/account_service.h"
#include "deposits/deposit_correction_service.h"
#include "deposits/deposit_desk_service.h"
#include "correction_test_support.h"
#include "testing/workstations.h"

namespace his::deposits {
namespace {

using namespace testing_support;

// The correction services are called directly, without their forms, and judged by the payments,
// papers, stock serials and balances they leave. Most tests pay a deposit through the shared
// fixture, correct it, and then read the tables back. Two rules recur: the account balance equals
// the sum of the open payments, and a refused correction leaves the rows and the stock as they
// were. The last test runs a second connection in a thread and depends on the first one holding
// its transaction open until the wait has been seen.
class CorrectionTest : public CorrectionDbTest {
 protected:
  ReceiptRefund refund(qint64 doc, bool inCash = true) {
    ReceiptRefund r;
    r.document = doc;
    r.operatorId = kCashier;
    r.operatorName = QStringLiteral("王收费");
    // The current serial of stock 4 is read when the request is built, so a request has to be used
    // before another refund moves the stock on.
    r.serial = stockAt(4);
    r.approval = {QStringLiteral("退款"), QStringLiteral("王收费"), QStringLiteral("2026-12-15")};
    r.inCash = inCash;
    return r;
  }
  PaymentSearch today() {
    PaymentSearch s;
    // The date comes from the database server, so it agrees with the dates the server writes even
    // where the test machine's clock differs.
    s.from = s.to = at("select SERVER_DATE() from DUAL");
    return s;
  }
};

// A refund adds a negative payment on its own paper and closes the original, instead of changing
// the original amount.
TEST_P(CorrectionTest, ARefundBooksTheWholeReceiptOnTheRefundStockAndClosesIt) {
  const qint64 doc = pay(kStayNew, "现金", 50000);
  const QString refundSerial = stockAt(4);
  const CorrectionResult r = RefundDepositReceipt(db(), refund(doc));
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  // JZDH00 is 0 while a payment is open; a refund sets 2 and a void sets 1.
  EXPECT_EQ(at("select JZDH00 from ZY_BRJFB0 where DJH000 = :d", {{":d", doc}}), "2");
  EXPECT_EQ(at("select JFBZ00 from ZY_BRJFB0 where DJH000 = :d", {{":d", r.newDocument}}), "1");
  EXPECT_EQ(moneyAt("select JFJE00 from ZY_BRJFB0 where DJH000 = :d", {{":d", r.newDocument}}), -Money::fromCents(50000));
  EXPECT_EQ(at("select JFSHR0 from ZY_BRJFB0 where DJH000 = :d", {{":d", r.newDocument}}), "王收费");
  // The refund must sit on a paper from stock 4 that carries the serial read before the call.
  EXPECT_EQ(at("select p.PJXH00 from ZY_PJSYQK p, ZY_BRJFB0 a where a.PJH000 = p.PJH000 and a.DJH000 = :d "
               "and p.PLBH00 = 4 and p.SFDY00 = 'N'",
               {{":d", r.newDocument}}),
            refundSerial);
  EXPECT_NE(stockAt(4), refundSerial);
  EXPECT_EQ(balanceOf(kStayNew), Money());
  // The balance is kept in the account row and the sum is taken from the payments, so this catches
  // a correction that updates only one of them.
  EXPECT_EQ(balanceOf(kStayNew), openSum(kStayNew));
  EXPECT_EQ(AccountBalanceOf(db(), r.newDocument), Money());
  // The original is closed and the refund row is no receipt to refund, so nothing is left on the
  // list.
  EXPECT_TRUE(LoadRefundableReceipts(db(), today()).isEmpty());
}

// The balance reduced follows the way the money came in, while the new row names the way it went
// out. The 300.00 card deposit leaves the transfer side at zero, the 100.00 of cash stays, and the
// refund row reads cash.
TEST_P(CorrectionTest, ACardReceiptRefundedInCashMovesTheTransferBalanceAndIsBookedAsCash) {
  const qint64 doc = pay(kStayNew, "银行卡", 30000, QStringLiteral("REF1"));
  pay(kStayNew, "现金", 10000);
  const CorrectionResult r = RefundDepositReceipt(db(), refund(doc, true));
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  EXPECT_EQ(transferOf(kStayNew), Money());
  EXPECT_EQ(cashOf(kStayNew), Money::fromCents(10000));
  EXPECT_EQ(at("select ZFFSMC from ZY_BRJFB0 where DJH000 = :d", {{":d", r.newDocument}}), "现金");
  EXPECT_EQ(balanceOf(kStayNew), openSum(kStayNew));
}

// Each case starts from one fresh 500.00 cash receipt and then spoils either the data, through
// before, or the request, through change.
TEST_P(CorrectionTest, ARefusedRefundWritesNothing) {
  struct Case {
    const char* what;
    std::function<void(qint64)> before;
    std::function<void(ReceiptRefund&)> change;
    // Null where only the refusal itself is checked and not its wording.
    const char* message;
  };
  const Case cases[] = {
      {"refunded already", [this](qint64 d) { ASSERT_TRUE(RefundDepositReceipt(db(), refund(d)).ok); }, {},
       "该预交金已结算、作废或退款,不能再退款!"},
      {"voided", [this](qint64 d) { ASSERT_TRUE(VoidDepositPayment(db(), d, {"退款", "王收费", "2026-12-15"}).ok); }, {},
       "该预交金已结算、作废或退款,不能再退款!"},
      {"settled",
       [this](qint64 d) {
         // A number other than the 0 of an open payment is enough to close it; 77 stands for a
         // settlement.
         db().exec("update ZY_BRJFB0 set JZDH00 = 77 where DJH000 = :d", {{":d", d}});
         db().commit();
       },
       {}, "该预交金已结算、作废或退款,不能再退款!"},
      {"more than the account holds",
       [this](qint64) {
         // The account is cut to 100.00 while the receipt is for 500.00, so the balance check
         // refuses and not the state of the receipt.
         db().exec("update ZY_BRZHXX set XJYE00 = 100, ZYE000 = 100 where BRID00 = :b", {{":b", PatientOf(kStayNew)}});
         db().commit();
       },
       {}, "操作金额500.00超过病人账户现金余额100.00,操作失败!"},
      {"a serial the stock is not at", {}, [](ReceiptRefund& r) { r.serial = "0999999"; }, nullptr},
      {"no such document", {}, [](ReceiptRefund& r) { r.document = 1; }, "系统中没有流水号为1的预交金记录,退款失败!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The payments and the account row of the last case are removed, so that the new deposit
    // builds the account from nothing.
    db().exec("delete from ZY_BRJFB0");
    db().exec("delete from ZY_BRZHXX where BRID00 = :b", {{":b", PatientOf(kStayNew)}});
    db().commit();
    const qint64 doc = pay(kStayNew, "现金", 50000);
    if (c.before) c.before(doc);
    // Counted after before() has run, because some preparations are corrections that write rows
    // themselves.
    const int written = rowsWritten();
    const QString stock = stockAt(4);
    const Money balance = balanceOf(kStayNew);
    ReceiptRefund r = refund(doc);
    if (c.change) c.change(r);
    // The same snapshot is compared on three sides: rows, stock and balance. A refusal that came
    // after a partial write would show in one of them.
    const CorrectionResult out = RefundDepositReceipt(db(), r);
    EXPECT_FALSE(out.ok);
    if (c.message) EXPECT_EQ(out.message, QString::fromUtf8(c.message));
    EXPECT_EQ(rowsWritten(), written);
    EXPECT_EQ(stockAt(4), stock);
    EXPECT_EQ(balanceOf(kStayNew), balance);
  }
}

// Unlike a refund, a void uses no new paper: the payment and its paper are marked, and a
// counter-row on the same paper cancels the money.
TEST_P(CorrectionTest, AVoidClosesThePaymentAndItsPaperAndMovesTheAccountBack) {
  // A second deposit that is not voided shows that only the named one is touched.
  const qint64 kept = pay(kStayNew, "现金", 20000);
  const qint64 doc = pay(kStayNew, "转账", 50000, QStringLiteral("ZP9"));
  const CorrectionResult r = VoidDepositPayment(db(), doc, {"退款", "李审核", "2026-12-15"});
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  EXPECT_EQ(at("select JFBZ00 from ZY_BRJFB0 where DJH000 = :d", {{":d", doc}}), "2");
  EXPECT_EQ(at("select JZDH00 from ZY_BRJFB0 where DJH000 = :d", {{":d", doc}}), "1");
  // The approver differs from the cashier here, so the column is seen to take the approver's name.
  EXPECT_EQ(at("select JFSHR0 from ZY_BRJFB0 where DJH000 = :d", {{":d", doc}}), "李审核");
  EXPECT_EQ(at("select p.PJZT00 from ZY_PJSYQK p, ZY_BRJFB0 a where a.PJH000 = p.PJH000 and a.DJH000 = :d", {{":d", doc}}),
            "1");
  // The transfer of 500.00 is gone, and the 200.00 left is the cash deposit.
  EXPECT_EQ(transferOf(kStayNew), Money());
  EXPECT_EQ(balanceOf(kStayNew), Money::fromCents(20000));
  EXPECT_EQ(balanceOf(kStayNew), openSum(kStayNew));
  // The money goes back with a counter-row on the same paper, for the next
  // hand-in: the payment and its void together are no money.
  const Binds counter{{":d", doc}, {":d2", doc}};
  // The counter-row is found through the shared paper, with the payment itself excluded by its
  // document number.
  const QString ofCounter = " from ZY_BRJFB0 where PJH000 = (select PJH000 from ZY_BRJFB0 where DJH000 = :d) "
                            "and DJH000 <> :d2 and JFBZ00 = '2' and JZDH00 = 1 and ZFFS00 = 2 and JKBID0 = 0";
  EXPECT_EQ(at("select count(*)" + ofCounter, counter), "1");
  EXPECT_EQ(moneyAt("select min(JFJE00)" + ofCounter, counter), Money::fromCents(-50000));
  // The payment of 500.00 and its counter-row of -500.00 add up to zero.
  EXPECT_EQ(moneyAt("select sum(JFJE00) from ZY_BRJFB0 where PJH000 = (select PJH000 from ZY_BRJFB0 where DJH000 = :d)",
                    {{":d", doc}}),
            Money());

  // Voided once, it is voided no more; nor is a payment whose paper was voided.
  const int written = rowsWritten();
  EXPECT_FALSE(VoidDepositPayment(db(), doc, {"退款", "李审核", "2026-12-15"}).ok);
  // Only the paper is marked here and the payment stays open, so the refusal that follows can come
  // only from the check on the paper.
  db().exec("update ZY_PJSYQK set PJZT00 = '1' where PJH000 = (select PJH000 from ZY_BRJFB0 where DJH000 = :d)",
            {{":d", kept}});
  db().commit();
  EXPECT_EQ(VoidDepositPayment(db(), kept, {"退款", "李审核", "2026-12-15"}).message, "该预交金对应的票据已作废,非法操作!");
  EXPECT_EQ(rowsWritten(), written);
  EXPECT_EQ(balanceOf(kStayNew), Money::fromCents(20000));
}

// A reprint moves the payment to a new paper and keeps its document number. The old paper is
// voided and points to its successor, so the chain of papers can be followed.
TEST_P(CorrectionTest, AReprintMovesThePaymentToTheStocksNextPaper) {
  const qint64 doc = pay(kStayNew, "现金", 50000);
  const qint64 oldPaper = at("select PJH000 from ZY_BRJFB0 where DJH000 = :d", {{":d", doc}}).toLongLong();
  const QString serial = stockAt(8);
  ReceiptReprint rp{oldPaper, serial, kCashier, QStringLiteral("王收费"), false};
  const CorrectionResult r = ReprintDepositReceipt(db(), rp);
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  EXPECT_EQ(at("select PJH000 from ZY_BRJFB0 where DJH000 = :d", {{":d", doc}}).toLongLong(), r.newPaper);
  // State and successor are joined into one text: '1' followed by the number of the new paper.
  EXPECT_EQ(at("select PJZT00 || NEWPJH from ZY_PJSYQK where PJH000 = :p", {{":p", oldPaper}}),
            "1" + QString::number(r.newPaper));
  // Four columns in one comparison: the serial, then Y, N and stock 8.
  EXPECT_EQ(at("select PJXH00 || SFBD00 || SFDY00 || PLBH00 from ZY_PJSYQK where PJH000 = :p", {{":p", r.newPaper}}),
            serial + "YN8");
  EXPECT_EQ(moneyAt("select XJJE00 from ZY_PJSYQK where PJH000 = :p", {{":p", r.newPaper}}), Money::fromCents(50000));
  EXPECT_NE(stockAt(8), serial);

  struct Case {
    const char* what;
    std::function<void(ReceiptReprint&)> change;
    const char* message;
  };
  const Case refusals[] = {
      {"the voided old paper", [&](ReceiptReprint& x) { x.paper = oldPaper; }, nullptr},
      {"another cashier", [&](ReceiptReprint& x) { x.operatorId = 0; },
       "补打预交金票据需要原操作员进行补打,你的身份不合法!"},
      {"a refund receipt's operation", [&](ReceiptReprint& x) { x.refund = true; }, "票据类型与补打类型不符,补打失败!"},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.what);
    // Each case starts from a request that would be valid, and change() spoils one part of it, so
    // the refusal has one cause.
    ReceiptReprint x{r.newPaper, stockAt(8), kCashier, QStringLiteral("王收费"), false};
    c.change(x);
    const int written = rowsWritten();
    const QString stock = stockAt(8);
    const CorrectionResult out = ReprintDepositReceipt(db(), x);
    EXPECT_FALSE(out.ok);
    if (c.message) EXPECT_EQ(out.message, QString::fromUtf8(c.message));
    EXPECT_EQ(rowsWritten(), written);
    EXPECT_EQ(stockAt(8), stock);
  }
}

// Prepares one plain, one refunded and one voided payment, moves the plain one to an earlier stay,
// and then runs the query for each combination of boxes.
TEST_P(CorrectionTest, TheQueryListsByItsBoxesAndEveryStayOfThePatient) {
  const qint64 paid = pay(kStayNew, "现金", 10000);
  const qint64 refunded = pay(kStayNew, "现金", 20000);
  const qint64 voided = pay(kStayNew, "现金", 30000);
  const CorrectionResult back = RefundDepositReceipt(db(), refund(refunded));
  ASSERT_TRUE(back.ok);
  ASSERT_TRUE(VoidDepositPayment(db(), voided, {"退款", "王收费", "2026-12-15"}).ok);
  // An earlier stay of the same patient under another inpatient number.
  db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, FBBH00, RYRQ00, DQBQ00, BRZT00, CYRQ00) "
            "values (91990, :b, 'T19990', 'MT19002', '李二', 1, '20250101', 952, '4', '20250110')",
            {{":b", PatientOf(kStayNew)}});
  // The oldest payment now belongs to the stay T19990, which has the same patient as T19002.
  db().exec("update ZY_BRJFB0 set ZYID00 = 91990 where DJH000 = :d", {{":d", paid}});
  db().commit();

  const auto docs = [&](const QueryBoxes& b, QuerySort sort = QuerySort::Document, PaymentSearch s = {}) {
    // An empty start date means that the caller gave no search, so today's is used.
    if (s.from.isEmpty()) s = today();
    QList<qint64> out;
    for (const QVariantMap& row : LoadDepositQuery(db(), s, b, sort)) out << row.value("DJH000").toLongLong();
    return out;
  };
  struct Case {
    QueryBoxes boxes;
    QList<qint64> expected;
  };
  const Case cases[] = {
      {{true, false, true}, {voided, refunded, paid}},  // the default: the refunded payment is "回收", still a payment
      {{true, false, false}, {refunded, paid}},
      {{false, true, false}, {back.newDocument}},
      {{false, false, true}, {voided}},
      {{false, true, true}, {back.newDocument, voided}},
      {{true, true, false}, {back.newDocument, refunded, paid}},
      {{true, true, true}, {back.newDocument, voided, refunded, paid}},
      {{false, false, false}, {back.newDocument, voided, refunded, paid}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.boxes.payments << c.boxes.refunds << c.boxes.voids);
    // The order is checked too: the highest document number comes first. With no box ticked the
    // result is the same as with all three.
    EXPECT_EQ(docs(c.boxes), c.expected);
  }
  EXPECT_EQ(docs({true, true, true}, QuerySort::PayDate).size(), 4);
  PaymentSearch byStay = today();
  byStay.stayNo = "T19002";
  // Searching T19002 still finds the payment moved to T19990, because the number leads to the
  // patient and from there to every stay.
  EXPECT_EQ(docs({true, false, false}, QuerySort::Document, byStay), (QList<qint64>{refunded, paid}));
  const QVariantMap taken = LoadDepositQuery(db(), byStay, {true, false, false}, QuerySort::Document).first();
  EXPECT_EQ(taken.value("HSBZ00").toString(), "回收");
  PaymentSearch amounts = today();
  amounts.amountFrom = "15000";
  // The bound is in yuan: the payments are 100, 200 and 300, so none reaches 15000, although two
  // would if cents were compared.
  EXPECT_TRUE(docs({true, true, true}, QuerySort::Document, amounts).isEmpty());
  amounts.amountFrom = "150";
  // An upper bound that is no number has to give a refusal text, even with a good lower bound.
  amounts.amountTo = "x";
  EXPECT_FALSE(SearchRefusal(amounts).isEmpty());
}

// Two receipts with different patients and methods let each condition drop one of them or both.
TEST_P(CorrectionTest, TheRefundAndVoidListsKeepToTheirConditions) {
  pay(kStayNew, "现金", 10000);
  pay(kStayCash, "银行卡", 20000, QStringLiteral("R2"));
  PaymentSearch s = today();
  EXPECT_EQ(LoadRefundableReceipts(db(), s).size(), 2);
  s.payRestriction = "'1'";  // as the restriction function gives it
  EXPECT_EQ(LoadRefundableReceipts(db(), s).size(), 1);
  // This text would close the bracket of the condition and add one that is true for each row; it
  // has to be refused, and the list comes back empty instead of full.
  s.payRestriction = "1) or (1=1";
  EXPECT_FALSE(SearchRefusal(s).isEmpty());
  EXPECT_TRUE(LoadRefundableReceipts(db(), s).isEmpty());
  s = today();
  // Spaces around a typed inpatient number are ignored.
  s.stayNo = " T19001 ";
  ASSERT_EQ(LoadRefundableReceipts(db(), s).size(), 1);
  EXPECT_EQ(LoadRefundableReceipts(db(), s).first().value("ZFFSMC").toString().trimmed(), "银行卡");
  s = today();
  s.name = "李";
  EXPECT_EQ(LoadVoidablePayments(db(), s).size(), 1);
  EXPECT_EQ(LoadVoidablePayments(db(), s).first().value("PJZT00").toString().trimmed(), "0");
  // The upper bound is inclusive: the patient's own record number, MT19002, still matches.
  s.recordTo = "MT19002";
  EXPECT_EQ(LoadVoidablePayments(db(), s).size(), 1);
  // The lower bound now lies above the upper one, so no record number can fit.
  s.recordFrom = "MT19003";
  EXPECT_TRUE(LoadVoidablePayments(db(), s).isEmpty());
}

// Two workstations refunding (or voiding) one receipt at once: the second
// waits for the first one's row lock, then finds it closed; the refund
// stock's serials stay distinct and without a gap.
TEST_P(CorrectionTest, TwoWorkstationsCorrectingOneReceiptOnlyOneLands) {
  // The test watches one session wait on another's row lock, which it can do only on PostgreSQL.
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "row locks between workstations";
  for (const bool voiding : {false, true}) {
    SCOPED_TRACE(voiding ? "void" : "refund");
    const qint64 doc = pay(kStayNew, "现金", 10000);
    const QString serial = stockAt(4);
    // The transaction is left open on purpose: its lock on the receipt is what the second desk has
    // to run into.
    ASSERT_TRUE(RefundDepositReceiptInOpenWork(db(), refund(doc)).ok);  // the first desk, not committed yet
    std::atomic<bool> finished{false};
    CorrectionResult second;
    const QString myPid = db().sessionId();
    ReceiptRefund again = refund(doc);
    // A serial the stock has moved past is refused for that reason alone, so it is cleared to
    // leave the closed receipt as the cause.
    again.serial.clear();
    std::thread t([&] {
      // The thread gets a connection of its own; sharing this one would put both corrections into
      // the same transaction, and nobody would wait.
      testing::OnWorkstation(db().settings(), "desk2", [&](Database& conn) {
        if (voiding) {
          second = VoidDepositPayment(conn, doc, {"退款", "王收费", "2026-12-15"});
        } else {
          second = RefundDepositReceipt(conn, again);
        }
      });
      finished = true;
    });
    // The commit must not come before the wait is seen, or the second desk might start late and
    // never meet the lock.
    EXPECT_TRUE(testing::OneWorkstationWaitsOnALock(db().settings(), myPid, 20000));
    EXPECT_FALSE(finished.load());
    db().commit();
    // The join comes before second is read, because the thread writes it without a lock.
    t.join();
    EXPECT_FALSE(second.ok);
    EXPECT_FALSE(second.message.isEmpty());
    // The first desk refunds in both rounds and the rows stay, so the count is 1 after the first
    // round and 2 after the second.
    EXPECT_EQ(count("select count(*) from ZY_BRJFB0 where JFBZ00 = '1'"), voiding ? 2 : 1);
    EXPECT_EQ(count("select count(*) from ZY_PJSYQK where PLBH00 = 4 and PJXH00 = :s", {{":s", serial}}), 1);
    // One serial is used per round; if the refused desk had taken one as well, the stock would
    // stand at two more.
    EXPECT_EQ(stockAt(4).toLongLong(), serial.toLongLong() + 1);
    EXPECT_EQ(balanceOf(kStayNew), openSum(kStayNew));
  }
}

HIS_INSTANTIATE_DB_TEST(CorrectionTest);

}  // namespace
}  // namespace his::deposits
