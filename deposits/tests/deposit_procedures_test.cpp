// The deposit account's writer and its functions on a seeded hospital, on both
// engines: what one posting leaves behind, what it refuses (leaving nothing),
// and two desks posting to one account at once.
#include <QSqlQuery>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "deposits/account_service.h"
#include "deposits/deposit_desk_service.h"
#include "deposit_test_support.h"

namespace his::deposits {
namespace {

using namespace testing_support;

// A bank-card posting of a hospital that books card payments against the
// terminal's ledger, for a reference the ledger holds in the given state
// ("": not at all).
void CardReference(Database& db, DepositPosting& p, const char* state, bool confirmed) {
  // The counter keeps running across calls, so every call gets a reference and a row id of its
  // own: the first is REFX1, with id 9001 if a row is stored.
  static int rows = 0;
  p.number = QString("REFX%1").arg(++rows);
  p.terminalLedger = true;
  p.unlistedReferenceConfirmed = confirmed;
  if (*state)
    db.exec("insert into ZY_POSLSZ (XTGZH0, BRID00, JYLX00, XTCKH0, JYJE00, SKJE00, ZT0000) "
            "values (:id, :b, '00', :r, 1, 1, :st)",
            {{":id", 9000 + rows}, {":b", p.patientId}, {":r", p.number}, {":st", state}});
  // Committed so that the ledger row survives the rollback of the refused posting and does not
  // belong to its transaction.
  db.commit();
}

// The fixture hands out a posting that is complete and acceptable, and the tests then spoil or
// replace single fields, so a refusal can be traced to the field that was changed.
class DepositProcTest : public DepositDbTest {
 protected:
  // The caller must keep sign and operation in step: a positive amount with "0" collects, a
  // negative one with "1" refunds. Nothing here corrects a mismatch, which the refusal test uses
  // on purpose.
  DepositPosting posting(int stay, const char* method, Money amount, const char* operation = "0") {
    DepositPosting p;
    p.patientId = PatientOf(stay);
    p.operatorId = kCashier;
    p.operatorName = QStringLiteral("王收费");
    p.category = kDepositCategoryName;
    p.method = QString::fromUtf8(method);
    p.amount = amount;
    // These limits, 300, 100 and 50, differ from the ones the seeded account holds, so a test can
    // tell whose limits ended up in the account.
    p.alarm = Money::fromCents(30000);
    p.stop = Money::fromCents(10000);
    p.arrears = Money::fromCents(5000);
    p.number = "ZP001";
    p.operation = operation;
    // The serial is read when the posting is built. Once another posting has used that number,
    // this one is out of date and needs a new serial. Wrapping the operation in QString makes this
    // a comparison of text, not of pointers.
    p.serial = stockAt(QString(operation) == "0" ? 8 : 4);
    return p;
  }
  int payments() { return count("select count(*) from ZY_BRJFB0"); }
  int papers() { return count("select count(*) from ZY_PJSYQK"); }
};

// Follows one posting through all it writes: the payment row, its paper, the two sides of the
// account, their total and the receipt stock.
TEST_P(DepositProcTest, APostingWritesPaymentPaperAndBalancesTogether) {
  struct Case {
    int stay;
    const char* method;
    qint64 cents;
    const char* operation;
    qint64 cashAfter, transferAfter;
    int kind;
  };
  // Each row starts from 200 cash and 100 transfer, or from no account. For example, 微信支付 of 50
  // leaves cash at 200 and lifts the transfer side to 150, while a 转账 refund of 100 empties that
  // side to 0.
  const Case cases[] = {
      {kStayCash, "现金", 50000, "0", 70000, 10000, 8},      // cash onto the cash side
      {kStayCash, "微信支付", 5000, "0", 20000, 15000, 8},   // every other method onto the transfer side
      {kStayCash, "现金", -5000, "1", 15000, 10000, 4},      // a refund on the deposit-refund paper
      {kStayCash, "转账", -10000, "1", 20000, 0, 4},
      {kStayNew, "现金", 12345, "0", 12345, 0, 8},           // a new account
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.cents));
    // Every posting is committed, so the balances are put back before each case; the expected
    // figures would otherwise depend on the order of the rows.
    db().exec("update ZY_BRZHXX set XJYE00 = 200, ZZYE00 = 100, ZYE000 = 300 where BRID00 = :b", {{":b", PatientOf(kStayCash)}});
    // Without the account, the posting has to create it, which is the case the last row tests.
    db().exec("delete from ZY_BRZHXX where BRID00 = :b", {{":b", PatientOf(kStayNew)}});
    db().commit();
    // Read before the posting, which moves the stock on; afterwards the number that was used could
    // no longer be asked for.
    const QString serial = stockAt(c.kind);
    const PostingResult r = PostDeposit(db(), posting(c.stay, c.method, Money::fromCents(c.cents), c.operation));
    EXPECT_FALSE(db().inTransaction());  // committed
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(cashOf(c.stay), Money::fromCents(c.cashAfter));
    EXPECT_EQ(transferOf(c.stay), Money::fromCents(c.transferAfter));
    // The account stores its total separately, so it has to move with the sides: after the first
    // row 700 + 100 = 800.
    EXPECT_EQ(moneyAt("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", PatientOf(c.stay)}}),
              Money::fromCents(c.cashAfter + c.transferAfter));
    // The paper id returned by the posting picks out exactly its own payment and paper, whatever
    // earlier cases have left in the tables.
    QSqlQuery q = db().select(
        "select a.JFJE00, a.JZDH00, a.ZYID00, a.JFBZ00, p.PLBH00, p.PJXH00, p.BRID00, a.ZFFSMC from ZY_BRJFB0 a, ZY_PJSYQK p "
        "where a.PJH000 = p.PJH000 and p.PJH000 = :p",
        {{":p", r.paperId}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(Money::fromVariant(q.value(0)), Money::fromCents(c.cents));
    EXPECT_EQ(q.value(1).toLongLong(), 0);
    EXPECT_EQ(q.value(2).toLongLong(), c.stay);
    // The payment is flagged "1" for a refund and "0" for a collection, beside the sign of its
    // amount.
    EXPECT_EQ(q.value(3).toString(), c.cents < 0 ? "1" : "0");
    EXPECT_EQ(q.value(4).toInt(), c.kind);
    EXPECT_EQ(q.value(5).toString().trimmed(), serial);  // the stock's number, and the stock moved on
    EXPECT_NE(stockAt(c.kind), serial);
    EXPECT_EQ(q.value(6).toLongLong(), PatientOf(c.stay));
    EXPECT_EQ(q.value(7).toString(), QString::fromUtf8(c.method));
    // Releases the result set before the transaction it was read in is ended. The rollback takes
    // nothing from the posting, which is committed.
    q.finish();
    db().rollback();
  }
}

TEST_P(DepositProcTest, ANewAccountTakesTheLimitsAnExistingOneKeepsItsOwn) {
  // Both postings carry the same limits, so any difference between the two accounts comes from one
  // being new and the other existing.
  ASSERT_TRUE(PostDeposit(db(), posting(kStayNew, "现金", Money::fromCents(100))).ok);
  ASSERT_TRUE(PostDeposit(db(), posting(kStayCash, "现金", Money::fromCents(100))).ok);
  auto limits = [&](int stay) {
    QSqlQuery q = db().select("select BJJE00, TYJE00, YXQFJE, SFDJ00 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2",
                              {{":b", PatientOf(stay)}});
    EXPECT_TRUE(q.next());
    return QStringList{Money::fromVariant(q.value(0)).toString(2), Money::fromVariant(q.value(1)).toString(2),
                       Money::fromVariant(q.value(2)).toString(2), q.value(3).toString()};
  };
  EXPECT_EQ(limits(kStayNew), (QStringList{"300.00", "100.00", "50.00", "0"}));
  // The seeded limits are still there, although the posting brought 300, 100 and 50.
  EXPECT_EQ(limits(kStayCash), (QStringList{"50.00", "10.00", "0.00", "0"}));
}

// Refusals decided by the rules come back as a result with ok false and a message. In each case
// payments, papers, both stocks and the cash balance must be what they were.
TEST_P(DepositProcTest, ARefusedPostingLeavesNothing) {
  struct Case {
    const char* what;
    int stay;
    const char* method;
    qint64 cents;
    const char* operation;
    const char* serial;  // nullptr: the stock's own
    const char* message;
    // Runs after the posting is built, so it can override fields as well as prepare rows. What it
    // writes it must commit, or the posting's rollback would remove it too.
    void (*prepare)(Database&, DepositPosting&) = nullptr;
  };
  // The two refund limits are missed by one cent. 300.01 exceeds the whole account of 300; 200.01
  // would fit into the account but not into its cash side of 200. A cashier's yes covers a
  // reference the ledger lacks, but not one already booked.
  const Case cases[] = {
      {"frozen", kStayFrozen, "现金", 1000, "0", nullptr, "病人的账户已冻结,不能进行预交金操作!"},
      {"stopped", kStayStopped, "现金", 1000, "0", nullptr, "病人的账户已停用,不能进行预交金操作!"},
      {"refund above the account", kStayCash, "银行卡", -30001, "1", nullptr, "超过病人账户余额"},
      {"cash refund above the cash", kStayCash, "现金", -20001, "1", nullptr, "超过病人的现金余额"},
      {"refund without an account", kStayNew, "现金", -100, "1", nullptr, "病人没有该类别的账户,不能退款!"},
      {"zero", kStayCash, "现金", 0, "0", nullptr, "病人的预交金额不能为零!"},
      {"negative collection", kStayCash, "现金", -100, "0", nullptr, "交款金额应该为大于0的值!"},
      {"serial not the stock's", kStayCash, "现金", 100, "0", "0000099", "已被使用"},
      {"unknown method", kStayCash, "储值卡", 100, "0", nullptr, "付款方式[储值卡]不存在!"},
      {"card reference the ledger does not hold", kStayCash, "银行卡", 10000, "0", nullptr, "所对应POS刷卡记录未找到",
       [](Database& db, DepositPosting& p) { CardReference(db, p, "", false); }},
      {"card reference booked already", kStayCash, "银行卡", 10000, "0", nullptr, "已交款,无法操作",
       [](Database& db, DepositPosting& p) { CardReference(db, p, "1", false); }},
      {"card reference voided", kStayCash, "银行卡", 10000, "0", nullptr, "已撤销,无法操作",
       [](Database& db, DepositPosting& p) { CardReference(db, p, "2", false); }},
      {"booked reference the cashier said yes to", kStayCash, "银行卡", 10000, "0", nullptr, "已交款,无法操作",
       [](Database& db, DepositPosting& p) { CardReference(db, p, "1", true); }},
      {"an amount of ten digits", kStayCash, "现金", 999999999999, "0", nullptr, "金额超出病人账户能够记录的范围"},
      {"an alarm limit beyond the columns", kStayNew, "现金", 100, "0", nullptr, "金额超出病人账户能够记录的范围",
       [](Database&, DepositPosting& p) { p.alarm = Money::fromUnits(Money::kColumnLimitUnits + 1); }},
      {"a balance beyond the columns", kStayCash, "现金", 9999999999, "0", nullptr, "金额超出病人账户能够记录的范围",
       [](Database& db, DepositPosting&) {
         // The amount of 99,999,999.99 is acceptable by itself; only the new balance,
         // 9,999,999,800 + 99,999,999.99 = 10,099,999,799.99, is too large. The total is set along
         // with the cash side to keep the account consistent. As the last row, it disturbs no
         // later case.
         db.exec("update ZY_BRZHXX set XJYE00 = 9999999800, ZYE000 = 9999999800 + ZZYE00 "
                 "where BRID00 = :b and JFLBID = 2",
                 {{":b", PatientOf(kStayCash)}});
         db.commit();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DepositPosting p = posting(c.stay, c.method, Money::fromCents(c.cents), c.operation);
    if (c.serial) p.serial = c.serial;
    if (c.prepare) c.prepare(db(), p);
    // Counted after the preparation, which may itself change the balance.
    const int before = payments(), paperCount = papers();
    const QString stock = stockAt(8), refundStock = stockAt(4);
    const Money cash = cashOf(c.stay);
    const PostingResult r = PostDeposit(db(), p);
    EXPECT_FALSE(db().inTransaction());  // rolled back
    EXPECT_FALSE(r.ok);
    // Only a part of the message is compared, since some refusals add details around it.
    EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.message))) << r.message.toStdString();
    EXPECT_EQ(payments(), before);
    EXPECT_EQ(papers(), paperCount);
    // A number taken from the stock has to be given back when the posting fails, or the receipts
    // would show a gap.
    EXPECT_EQ(stockAt(8), stock);
    EXPECT_EQ(stockAt(4), refundStock);
    EXPECT_EQ(cashOf(c.stay), cash);
    db().rollback();
  }
}

TEST_P(DepositProcTest, AChequeNumberLongerThanItsColumnIsRefusedNamingIt) {
  const int before = payments();
  DepositPosting p = posting(kStayCash, "银行卡", Money::fromCents(10000));
  p.number = QString(61, '7');
  // An overlong value is reported by a DbError, not by a result with ok false, so callers of
  // PostDeposit have to deal with both.
  try {
    PostDeposit(db(), p);
    ADD_FAILURE() << "posted";
  } catch (const DbError& e) {
    EXPECT_EQ(e.text(), tooLongText("ZPH000", 60, 61));
  }
  // The transaction is closed on the way out of the exception as well; the connection can be used
  // again at once.
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(payments(), before);
  // Sixty characters are the most the column takes. The serial in p is still good, because the
  // refused attempt did not move the stock.
  p.number = QString(60, '7');
  EXPECT_TRUE(PostDeposit(db(), p).ok);
}

TEST_P(DepositProcTest, WithoutTheCommitFlagTheProcedureCommitsItself) {
  // Calls the procedure directly, because PostDeposit would hide who ends the transaction. The
  // parameter as_commit is left out on purpose.
  StoredProc sp(db(), "SP_ZY_BRZHXX");
  sp.set("AD_BRID00", PatientOf(kStayCash)).set("AD_CZY000", kCashier).set("AS_CZYXM0", "王收费");
  sp.set("AS_JFLBMC", "住院预交金").set("AD_XJYE00", 0).set("AD_ZZYE00", "100").set("AD_BJJE00", 0);
  sp.set("AD_TYJE00", 0).set("AD_YXQFJE", 0).set("AS_ZFFSMC", "转账").set("AS_ZPH000", "20260301");
  sp.set("AS_ZPKHYH", "1").set("AS_ZPDWMC", "某单位").set("AS_YJJXH0", stockAt(8)).set("AS_PJLX00", "0");
  sp.set("AS_CZBZ00", "0").set("AD_JZDH00", 0);
  sp.exec();
  ASSERT_TRUE(sp.succeeded()) << sp.userMessage().toStdString();
  EXPECT_GT(sp.get("AD_PJH000").toLongLong(), 0);
  EXPECT_FALSE(db().inTransaction());
  // A second connection sees committed data only, so reading the new balance there shows that the
  // procedure ended the transaction with a commit. The transfer side is 100 + 100 = 200.
  auto other = openSecondConnection("other");
  EXPECT_EQ(Money::fromVariant(other->scalar("select ZZYE00 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2",
                                             {{":b", PatientOf(kStayCash)}})),
            Money::fromCents(20000));
}

TEST_P(DepositProcTest, ACardPaymentBooksItsTerminalRowOnce) {
  db().exec("insert into ZY_POSLSZ (XTGZH0, BRID00, JYLX00, XTCKH0, JYJE00, SKJE00, ZT0000) values (1, :b, '00', 'REF001', 100, 100, '0')",
            {{":b", PatientOf(kStayCash)}});
  db().commit();
  // An empty message means the reference may be used: the ledger holds it for this patient and it
  // is not booked yet.
  EXPECT_EQ(CheckPOSReference(db(), PatientOf(kStayCash), "REF001", false).message, "");
  DepositPosting p = posting(kStayCash, "银行卡", Money::fromCents(10000));
  p.number = "REF001";
  p.terminalLedger = true;
  const PostingResult r = PostDeposit(db(), p);
  ASSERT_TRUE(r.ok) << r.message.toStdString();
  // A second posting of the same reference finds it booked.
  const PostingResult again = PostDeposit(db(), p);
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.message, "该银行交易流水号[REF001]已交款,无法操作！");
  // A reference the ledger does not know books only on the cashier's yes.
  p.number = "REF404";
  p.unlistedReferenceConfirmed = true;
  // The first posting used up the number p was built with, so the stock has to be asked again.
  p.serial = stockAt(8);
  const PostingResult unlisted = PostDeposit(db(), p);
  EXPECT_TRUE(unlisted.ok) << unlisted.message.toStdString();
  QSqlQuery q = db().select("select ZT0000, DJH000 from ZY_POSLSZ where XTGZH0 = 1");
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "1");
  // count() returns the first value of whatever it selects; here it fetches the payment's id, to
  // show that the ledger row points to the payment that booked it.
  EXPECT_EQ(q.value(1).toLongLong(), count("select DJH000 from ZY_BRJFB0 where PJH000 = :p", {{":p", r.paperId}}));
  q.finish();
  struct Case {
    const char* reference;
    bool refunding;
    const char* message;
  };
  db().exec("insert into ZY_POSLSZ (XTGZH0, BRID00, JYLX00, XTCKH0, ZT0000) values (2, :b, '00', 'REF002', '2')",
            {{":b", PatientOf(kStayCash)}});
  // In the last row REF001 exists and is booked, but with refunding set it is reported as not
  // found: the collection's ledger row does not serve for a refund.
  const Case cases[] = {
      {"REF001", false, "该银行交易流水号[REF001]已交款,无法操作！"},
      {"REF002", false, "该系统参考号[REF002]已撤销,无法操作！"},
      {"REF009", false, "该银行交易流水号[REF009]所对应POS刷卡记录未找到,无法操作！"},
      {"REF001", true, "该银行交易流水号[REF001]所对应POS刷卡记录未找到,无法操作！"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckPOSReference(db(), PatientOf(kStayCash), c.reference, c.refunding).message, QString::fromUtf8(c.message));
}

TEST_P(DepositProcTest, TheLedgerRecordsATerminalTransaction) {
  // The trailing blanks in the reference and the text x in an amount are deliberate: the checks
  // below expect the reference trimmed and the unreadable amount stored as zero.
  StoredProc sp(db(), "SP_ZY_POSLSZ");
  sp.set("AD_BRID00", PatientOf(kStayCash)).set("AD_ZYID00", kStayCash).set("AD_ZYH000", "T19001      ");
  sp.set("AD_BRXM00", "张一").set("AD_CZY000", kCashier).set("AD_CZYXM0", "王收费").set("AD_CZLX00", "0");
  sp.set("AD_JYLX00", "00").set("AD_SKJE00", "100.00").set("AD_JYJE00", "100.00").set("AD_XTCKH0", "REF777 ");
  sp.set("AD_PBHKH0", "6222****1234").set("AD_XFJFJE", "x").set("AD_XJYE00", "0").set("AD_CZBZ00", 0);
  sp.set("as_commit", "N");
  sp.exec();
  ASSERT_TRUE(sp.succeeded());
  const qint64 id = sp.get("AD_XTGZH0").toLongLong();
  // Read on the same connection, since the row is not committed and other connections would not
  // see it. The view adds the state's name to its code.
  QSqlQuery q = db().select("select ZT0000, ZTMCOO, JYJE00, XTCKH0, XFJFJE from VW_ZY_POSLSZ where XTGZH0 = :i", {{":i", id}});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "0");
  EXPECT_EQ(q.value(1).toString(), "未交款");
  EXPECT_EQ(Money::fromVariant(q.value(2)), Money::fromCents(10000));
  EXPECT_EQ(q.value(3).toString(), "REF777");
  EXPECT_EQ(Money::fromVariant(q.value(4)), Money());
  EXPECT_TRUE(db().inTransaction());  // "N": the caller ends the transaction
  db().rollback();
}

TEST_P(DepositProcTest, TheGroupFunctionsReadTheContractedUnit) {
  db().exec("insert into BM_TYDWB0 (DWID00, DWBH00, DWMC00, TTZYBZ) values ('U1', 'U1', '团体单位', '1')");
  db().exec("insert into BM_TYDWB0 (DWID00, DWBH00, DWMC00, TTZYBZ) values ('U2', 'U2', '普通单位', '0')");
  // Ties the new patient to unit U1 and to the card holder as the group's payer. The cash patient
  // gets no such link and serves as the counterexample below.
  db().exec("update BM_BRXXB0 set TYDWID = 'U1', TTBRID = :g, TTLX00 = '1' where BRID00 = :b",
            {{":g", PatientOf(kStayCard)}, {":b", PatientOf(kStayNew)}});
  db().commit();
  EXPECT_EQ(GetTTZYFlag(db(), "U1", "0", 0), 1);
  EXPECT_EQ(GetTTZYFlag(db(), "U2", "0", 0), 0);
  // With no unit given, the flag is found through the patient's own unit.
  EXPECT_EQ(GetTTZYFlag(db(), "", "0", PatientOf(kStayNew)), 1);
  EXPECT_EQ(GetTTZYFlag(db(), "", "0", PatientOf(kStayCash)), 0);
  // The new patient has no account, so the 300 can only come from the linked payer's.
  EXPECT_EQ(GetTTZHYE(db(), "1", PatientOf(kStayNew)), 300.0);
  EXPECT_EQ(GetTTZHYE(db(), "1", PatientOf(kStayCash)), 0.0);
  // The answers tell three situations apart: 2 when the patient is linked to this payer, 1 when
  // linked to a different one, 0 when not linked at all.
  EXPECT_EQ(CheckTTBR(db(), "1", PatientOf(kStayNew), PatientOf(kStayCard)), 2);
  EXPECT_EQ(CheckTTBR(db(), "1", PatientOf(kStayNew), PatientOf(kStayCash)), 1);
  EXPECT_EQ(CheckTTBR(db(), "1", PatientOf(kStayCash), PatientOf(kStayCard)), 0);
}

// The usable amount two ways: the desk's figure sums the open stay's unsettled
// lines; the wards' figure reads the account alone, whose pre-deducted balance
// every posting moves along with the balance.
TEST_P(DepositProcTest, TheUsableAmountsAndThePreDeductedBalance) {
  const qint64 b = PatientOf(kStayCash);  // cash 200, transfer 100, no arrears allowed
  // The last argument of LoadAccount picks the way of reckoning: false for the desk's sum over the
  // charge lines, true for the wards' reading of the account.
  auto desk = [&] { return LoadAccount(db(), b, false).available; };
  auto ward = [&] { return LoadAccount(db(), b, true).available; };
  auto preDeducted = [&] { return db().scalar("select YKZYE0 from ZY_BRZHXX where BRID00 = :b", {{":b", b}}); };
  // Before the first charge nothing is pre-deducted: both read 300.
  EXPECT_TRUE(preDeducted().isNull());
  EXPECT_EQ(desk(), Money::fromCents(30000));
  EXPECT_EQ(ward(), Money::fromCents(30000));
  ASSERT_TRUE(PostDeposit(db(), posting(kStayCash, "现金", Money::fromCents(5000))).ok);
  // A deposit does not start the pre-deducted balance; while it is null, the wards' figure follows
  // the plain balance, 300 + 50 = 350.
  EXPECT_TRUE(preDeducted().isNull());
  EXPECT_EQ(ward(), Money::fromCents(35000));

  // A charge of 80 registered on the account: its line counts for the desk,
  // the pre-deducted balance it lowered counts for the wards.
  db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, XMBH00, HJJE00, ZFJE00, JZDH00) "
            "values (1, 1, :z, :b, 1, 80, 80, 0)",
            {{":z", kStayCash}, {":b", b}});
  // The charge line was inserted by hand, so the balance it would have lowered is set by hand as
  // well: 350 - 80 = 270. The allowed arrears of 20 raise both figures.
  db().exec("update ZY_BRZHXX set YKZYE0 = 270, YXQFJE = 20 where BRID00 = :b", {{":b", b}});
  db().commit();
  EXPECT_EQ(desk(), Money::fromCents(29000));  // 350 + 20 - 80
  EXPECT_EQ(ward(), Money::fromCents(29000));  // 270 + 20
  struct Step {
    const char* method;
    qint64 cents;
    const char* operation;
    qint64 preDeductedAfter;
  };
  // From 270 the pre-deducted balance goes to 370, 395 and 355. Both sides of the account count,
  // and a refund lowers it.
  const Step steps[] = {{"现金", 10000, "0", 37000}, {"转账", 2500, "0", 39500}, {"现金", -4000, "1", 35500}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.method) + " " + std::to_string(s.cents));
    // The posting is built inside the loop so that it reads the serial left by the step before.
    ASSERT_TRUE(PostDeposit(db(), posting(kStayCash, s.method, Money::fromCents(s.cents), s.operation)).ok);
    EXPECT_EQ(Money::fromVariant(preDeducted()), Money::fromCents(s.preDeductedAfter));
    // After the last step both read 375: the desk has 435 + 20 - 80, the wards 355 + 20.
    EXPECT_EQ(ward(), desk());
  }
  // A line the procedures never saw changes the desk's sum, not the wards'.
  db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, XMBH00, HJJE00, ZFJE00, JZDH00) "
            "values (2, 1, :z, :b, 1, 5, 5, 0)",
            {{":z", kStayCash}, {":b", b}});
  db().commit();
  EXPECT_EQ(ward() - desk(), Money::fromCents(500));
}

TEST_P(DepositProcTest, TwoDesksPostingToOneAccountBothLand) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two writers at once need the server";
  // A second cashier with a stock of its own: two desks, one account.
  db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, CZY000) "
            "values (77, 8, 1002, ' ', '0000500', '0000600', '0000500', 'Y', 0)");
  db().commit();
  constexpr int kDesks = 2, kPostings = 15;
  // Each thread writes only its own element and the vector is not resized while they run, so no
  // lock is needed.
  std::vector<QString> failures(kDesks);
  std::vector<DepositPosting> work;
  for (int i = 0; i < kDesks; ++i) {
    // The desks post 1.00 and 1.01, so a wrong final sum also hints at whose posting was lost.
    work.push_back(posting(kStayCash, "现金", Money::fromCents(100 + i)));
    work.back().operatorId = 1001 + i;
    work.back().serial.clear();  // whatever number the desk's stock is at
  }
  std::vector<std::thread> desks;
  for (int i = 0; i < kDesks; ++i) {
    desks.emplace_back([&, i] {
      // Each thread opens its own connection under its own name, because Qt allows a database
      // connection to be used only in the thread that created it.
      Database conn(QString("desk_%1").arg(i));
      conn.connect(db().settings());
      // A desk stops at its first failure, so the message kept is the one that started the
      // trouble.
      for (int n = 0; n < kPostings && failures[i].isEmpty(); ++n) {
        try {
          const PostingResult r = PostDeposit(conn, work[i]);
          if (!r.ok) failures[i] = r.message;
        } catch (const DbError& e) {
          // An exception leaving a thread's function would end the whole test program, so it is
          // kept as text and reported after the join.
          failures[i] = e.text();
        }
      }
      conn.disconnect();
    });
  }
  // The failures may be read only once both threads have finished writing them.
  for (auto& t : desks) t.join();
  for (const QString& f : failures) EXPECT_TRUE(f.isEmpty()) << f.toStdString();
  // 200 + 15 × (1.00 + 1.01) = 230.15. If one desk overwrote a balance the other had just changed,
  // the sum would come out lower.
  EXPECT_EQ(cashOf(kStayCash), Money::fromCents(20000 + kPostings * (100 + 101)));
  EXPECT_EQ(count("select count(distinct PJH000) from ZY_BRJFB0 where BRID00 = :b", {{":b", PatientOf(kStayCash)}}),
            kDesks * kPostings);
  // Kind and number together must be unique over all 30 papers: neither desk may hand out the same
  // receipt twice, nor one from the other's range.
  EXPECT_EQ(count("select count(distinct PLBH00 || '-' || PJXH00) from ZY_PJSYQK where BRID00 = :b",
                  {{":b", PatientOf(kStayCash)}}),
            kDesks * kPostings);
}

HIS_INSTANTIATE_DB_TEST(DepositProcTest);

}  // namespace
}  // namespace his::deposits
