// The settlement's stored procedures and functions on seeded stays: what a
// booking stamps and moves, what it refuses (writing nothing), the insurer's
// share, the money due back and its ways, the discharge, the split invoice,
// the joined single-disease replies and the two functions.
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "schema/procedures/settlement/settlement_procs.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/db_fixture.h"

namespace his::settlement {
namespace {

using schema::procedures::SplitDueBack;
using testing::Document;
using testing::SettleStaySpec;

// The parse result is dereferenced unchecked, so the text has to be a valid amount. Expected
// values written this way compare as Money, with no binary floating point between the literal and
// the assertion.
Money M(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

// The helpers divide the work: SelfPayStay seeds and commits, Booking fills in a call without
// running it, and the test runs it and then commits or rolls back. That split lets a refused
// booking be rolled back while its seeded stay remains.
class SettleProceduresTest : public his::testing::DbTest {
 protected:
  // A self-pay stay with 1000.00 in cash deposits (document 71001 + n) and
  // 812.34 of charges in two documents (61001 + 10n and the next), the
  // pre-deducted balance as charge entry leaves it. n gives each case of a
  // table its own patient and stay.
  SettleStaySpec SelfPayStay(int n = 0) {
    SettleStaySpec s = testing::NthStay(n, "S");
    s.fee = 1;
    s.insurance = "0";
    s.insuranceStayNo = "0";
    s.cash = M("1000");
    s.transfer = Money();
    testing::SeedSettleStay(db(), s);
    // Documents are numbered ten apart per stay, so the range 61001 + 10n to 61009 + 10n that
    // Booking passes covers one stay's documents and leaves room for a test to add more. For n = 2
    // the two documents are 61021 and 61022.
    testing::SeedDocument(db(), s, {61001 + 10 * n, "20261203", {{1, "床位费", M("400"), 1, Money()}}});
    testing::SeedDocument(db(), s, {61002 + 10 * n, "20261204", {{2, "检查费", M("412.34"), 1, Money()}}});
    testing::SeedDeposit(db(), s, 71001 + n, M("1000"));
    // The literal is the 1000 deposited less the 400 and 412.34 charged. It has to change along
    // with the seeded charges or deposit, since the tests check the balance the booking leaves.
    db().exec("update ZY_BRZHXX set YKZYE0 = 187.66 where BRID00 = :b", {{":b", s.patient}});
    db().commit();
    return s;
  }

  // The call is returned before it runs, so a test can override a parameter first, as the invoice
  // and insurer tests do. The defaults describe a self-pay booking: the whole total falls to the
  // patient and the insurer's amounts are 0.
  StoredProc Booking(const SettleStaySpec& s, const Money& total, const QString& deposits = "71001,0",
                     const QString& owner = "全部") {
    // The case number is recovered from the distance between this stay and the default one, which
    // keeps the document range in step with what SelfPayStay seeded. The default deposit list does
    // not follow n, so callers with a nonzero n pass their own.
    const qint64 n = s.stay - SettleStaySpec().stay;
    StoredProc p(db(), "SP_ZY_BRFY00_JS0000");
    p.set("AS_QSDJH0", 61001 + 10 * n).set("AS_ZZDJH0", 61009 + 10 * n).set("AS_YBDJH0", "0").set("AS_ZYH000", s.inpatientNo);
    p.set("AD_ZYID00", s.stay).set("AD_BRID00", s.patient).set("AD_JFLBID", s.account);
    p.set("AS_XM0000", s.name).set("AS_XB0000", "女").set("AD_BRFB00", s.account);
    // The same total goes into three parameters here and below. The insurer test has to override
    // AD_HJJE00 and AD_ZFJE00 together and leave AD_BRZJE0 at the full 812.34.
    p.set("AD_BRZJE0", total.toVariant()).set("AD_JZJE00", 0).set("AD_GFJE00", 0).set("AD_HJJE00", total.toVariant());
    p.set("AD_JMJE00", 0).set("AS_ZPZH00", s.insurance).set("AD_GRZHZF", 0).set("AD_TCJJZF", 0);
    p.set("AD_ZFJE00", total.toVariant()).set("AD_JZY000", 3001).set("AS_JZYXM0", "王收费").set("AD_JZYKS0", 201);
    p.set("AS_JMYY00", "").set("AS_YJJXH0", "0").set("AS_CZBZ00", "1").set("AS_SFYB00", "N");
    p.set("AS_JFDJHS", deposits).set("AS_JSZZRQ", "20261210").set("AS_TSBZBH", "");
    p.set("ad_YEXM00", owner).set("ad_DBZBM0", "").set("ad_XFBXJE", 0).set("ad_XFBXID", "").set("ad_YBJKLX", "-1");
    return p;
  }

  Money MoneyOf(const QString& sql, const Binds& binds = {}) { return Money::fromVariant(db().scalar(sql, binds)); }
  int CountOf(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toInt(); }
};

TEST(SettleDueBackTest, TransferPaysFirstThenCash) {
  // In each row the two amounts due add up to cash plus transfer less the part: 100 + 500 - 300 =
  // 300, returned as 100 and 200. In the third row the transfer's 50 is used up first, the
  // remaining 250 exceeds the cash of 100, and the cash due becomes -150 while the transfer stays
  // at 0.
  struct Case {
    const char *cash, *transfer, *part, *cashDue, *transferDue;
  } cases[] = {
      {"1000", "0", "812.34", "187.66", "0"},   // the usual discharge
      {"100", "500", "300", "100", "200"},      // the transfer covers the part
      {"100", "50", "300", "-150", "0"},        // the patient still owes in cash
      {"0", "0", "0", "0", "0"},                // nothing to settle
      {"0", "0", "-20", "20", "0"},             // a negative part comes back in cash
  };
  for (const Case& c : cases) {
    const auto due = SplitDueBack(M(c.cash), M(c.transfer), M(c.part));
    EXPECT_EQ(due.cash, M(c.cashDue)) << c.cash << " " << c.transfer << " " << c.part;
    EXPECT_EQ(due.transfer, M(c.transferDue)) << c.cash << " " << c.transfer << " " << c.part;
  }
}

TEST_P(SettleProceduresTest, BookingStampsTheRunAndMovesTheAccount) {
  const SettleStaySpec s = SelfPayStay();
  StoredProc p = Booking(s, M("812.34"));
  p.exec();
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
  db().commit();
  // The procedure hands back the new settlement number, and the checks below use it to find what
  // was stamped.
  const qint64 n = p.get("AD_JZDH00").toLongLong();
  // 1000 deposited less 812.34 charged. The deposit was in cash, so the whole remainder is due in
  // cash and the transfer side stays 0.
  EXPECT_EQ(Money::fromVariant(p.get("AD_XJYE00")), M("187.66"));
  EXPECT_EQ(Money::fromVariant(p.get("AD_ZZYE00")), Money());
  EXPECT_NE(p.get("AD_XJDJH0").toLongLong(), 0);
  EXPECT_EQ(p.get("AD_TJDJH0").toLongLong(), 0);  // a self-pay settlement has no payer documents
  const Binds jz{{":n", n}};
  // The same 812.34 has to appear three times: on the settlement row, as the sum of the charge
  // documents (400 + 412.34), and as the sum of the settlement's item rows. A booking that missed
  // one document or item would break one of the three.
  EXPECT_EQ(MoneyOf("select BRZJE0 from ZY_JZB000 where JZDH00 = :n", jz), M("812.34"));
  EXPECT_EQ(MoneyOf("select sum(HJJE00) from ZY_BRFY00 where JZDH00 = :n", jz), M("812.34"));
  EXPECT_EQ(MoneyOf("select sum(XMJE00) from ZY_JZMX00 where JZDH00 = :n", jz), M("812.34"));
  EXPECT_EQ(CountOf("select count(*) from ZY_FYMX00 where JZDH00 = :n", jz), 2);
  EXPECT_EQ(MoneyOf("select YSZJE0 from ZY_JZB000 where JZDH00 = :n", jz), M("1000"));
  EXPECT_EQ(MoneyOf("select CYYTK0 from ZY_JZB000 where JZDH00 = :n", jz), M("187.66"));
  // The deposit has to carry the settlement number, because a payment with JZDH00 = 0 still counts
  // as open in the balance check below.
  EXPECT_EQ(CountOf("select count(*) from ZY_BRJFB0 where DJH000 = 71001 and JZDH00 = :n", jz), 1);
  // The balance equals the open payments, the pre-deducted balance the
  // balance less the unsettled self-paid charges.
  const Binds b{{":b", s.patient}};
  EXPECT_EQ(MoneyOf("select ZYE000 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", b),
            MoneyOf("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where BRID00 = :b and JFLBID = 2 and JZDH00 = 0", b));
  // Both charge documents are settled and the deposit is taken, so the seeded 187.66 must have
  // moved to 0: the 812.34 is no longer held back and the 1000 is gone.
  EXPECT_EQ(MoneyOf("select YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", b), Money());
}

TEST_P(SettleProceduresTest, BookingRefusesAndWritesNothing) {
  // Each row breaks one condition of an otherwise valid booking. The first passes a total of 800
  // against documents worth 812.34; the others alter the deposit, its list, the stay or the
  // account. The refusal is matched on part of its text.
  struct Case {
    const char* what;
    const char* total;
    QString deposits;
    QString prepare;  // a statement run before the booking
    QString message;  // part of the refusal
  } cases[] = {
      {"charges changed since the totals", "800", "71001,0", "", "已发生变化"},
      {"deposit taken by another settlement", "812.34", "71001,0",
       "update ZY_BRJFB0 set JZDH00 = 5 where DJH000 = :d and BRID00 = :b and ZYID00 = :z", "已被结算或作废"},
      {"deposit voided", "812.34", "71001,0",
       "update ZY_BRJFB0 set JFBZ00 = '2' where DJH000 = :d and BRID00 = :b and ZYID00 = :z", "已被结算或作废"},
      {"deposit of another account", "812.34", "71001,0",
       "update ZY_BRJFB0 set JFLBID = 3 where DJH000 = :d and BRID00 = :b and ZYID00 = :z", "不是该病人账户"},
      {"deposit number not a number", "812.34", "71001 or 1=1", "", "不正确"},
      {"stay discharged already", "812.34", "71001,0",
       "update ZY_BRXXB0 set BRZT00 = '4' where ZYID00 = :z and BRID00 = :b and :d > 0", "已办理出院"},
      {"no account", "812.34", "71001,0", "delete from ZY_BRZHXX where BRID00 = :b and :z > 0 and :d > 0",
       "没有该类别的账户"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SettleStaySpec s = SelfPayStay(++n);
    // One set of binds serves every prepared statement, which is why some of them carry a harmless
    // condition such as :d > 0 just to use the name.
    const Binds ids{{":b", s.patient}, {":z", s.stay}, {":d", 71001 + n}};
    if (!c.prepare.isEmpty()) {
      db().exec(c.prepare, ids);
      // Committing the preparation keeps it out of the rollback below, which is meant to undo the
      // booking alone.
      db().commit();
    }
    // The list is rewritten to the case's own deposit: in the first case 71001,0 becomes 71002,0,
    // and in the fifth the malformed text becomes 71006 or 1=1, still malformed.
    StoredProc p = Booking(s, M(c.total), QString(c.deposits).replace("71001", QString::number(71001 + n)));
    p.exec();
    EXPECT_TRUE(p.userMessage().contains(c.message)) << p.userMessage().toStdString();
    // The counts run after the rollback, so they fail if the procedure committed any part of a
    // refused booking. They cover whole tables, which works because no case here leaves a
    // settlement behind. The 5 that one case writes goes on a deposit, which is not counted.
    db().rollback();
    EXPECT_EQ(CountOf("select count(*) from ZY_JZB000"), 0);
    EXPECT_EQ(CountOf("select count(*) from ZY_BRFY00 where JZDH00 <> 0"), 0);
    EXPECT_EQ(CountOf("select count(*) from ZY_JZMX00"), 0);
  }
}

TEST_P(SettleProceduresTest, AnInvoiceSerialWithoutStockIsRefused) {
  const SettleStaySpec s = SelfPayStay();
  // Update first, then insert if no row exists, so the setting is 1 whether or not the seeded
  // database has it. The split-invoice test sets it to 0, and there a serial is accepted without
  // this test's stock being arranged.
  db().exec("update XT_XTCS00 set VALUE0 = '1' where NAME00 = 'ZY_PJHSC0'");
  if (CountOf("select count(*) from XT_XTCS00 where NAME00 = 'ZY_PJHSC0'") == 0)
    db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('ZY_PJHSC0', '1')");
  // Removing this cashier's rows of kind 3 leaves the serial below with nothing to be drawn from.
  // The commit that follows keeps the setup in place when the refused booking is rolled back.
  db().exec("delete from BM_PJLYQK where PJSYR0 = 3001 and PJLXBM = 3");
  db().commit();
  StoredProc p = Booking(s, M("812.34"));
  // This replaces the helper's default of 0, with which the other bookings do not name an invoice
  // serial.
  p.set("AS_YJJXH0", "00000001");
  p.exec();
  EXPECT_FALSE(p.succeeded());
  db().rollback();
  EXPECT_EQ(CountOf("select count(*) from ZY_JZB000"), 0);
}

TEST_P(SettleProceduresTest, OneOwnerIsSettledAtATime) {
  const SettleStaySpec s = SelfPayStay();
  // Number 61003 lies inside the range both bookings pass, so the owner's name is what separates
  // this document from the mother's two.
  Document baby{61003, "20261205", {{1, "床位费", M("50"), 1, Money()}}};
  baby.baby = QStringLiteral("林秀之子");
  testing::SeedDocument(db(), s, baby);
  StoredProc p = Booking(s, M("50"), "0", QStringLiteral("林秀之子"));
  p.exec();
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
  db().commit();
  // One of the three documents is stamped. The mother's 61001 and 61002 must stay open although
  // they fall in the same range.
  EXPECT_EQ(CountOf("select count(*) from ZY_BRFY00 where JZDH00 <> 0"), 1);
  EXPECT_EQ(db().scalar("select YEXM00 from ZY_JZB000").toString(), QStringLiteral("林秀之子"));
  // Nothing taken less 50 charged gives -50; a negative balance is money the patient still has to
  // pay.
  EXPECT_EQ(Money::fromVariant(p.get("AD_XJYE00")), M("-50"));  // no deposit taken: paid in cash

  // The second booking of the same stay takes the remaining two documents and the deposit. The
  // list without a trailing 0 is accepted as well, and afterwards no document is left open.
  StoredProc mother = Booking(s, M("812.34"), "71001", QStringLiteral("母亲"));
  mother.exec();
  ASSERT_TRUE(mother.succeeded()) << mother.userMessage().toStdString();
  db().commit();
  EXPECT_EQ(CountOf("select count(*) from ZY_BRFY00 where JZDH00 = 0"), 0);
}

TEST_P(SettleProceduresTest, ASecondDeskFindsTheStaySettled) {
  const SettleStaySpec s = SelfPayStay();
  auto other = openSecondConnection("desk2");
  StoredProc first = Booking(s, M("812.34"));
  first.exec();
  ASSERT_TRUE(first.succeeded());
  // The first desk has to commit before the second runs, or the other connection would not see the
  // settlement.
  db().commit();
  StoredProc second(*other, "SP_ZY_BRFY00_JS0000");
  // This call is never run; it only supplies the first desk's parameter values. The second call is
  // bound to the other connection, so the values are copied across by name.
  StoredProc template_ = Booking(s, M("812.34"));
  for (const char* name : {"AS_QSDJH0", "AS_ZZDJH0", "AS_YBDJH0", "AS_ZYH000", "AD_ZYID00", "AD_BRID00", "AD_JFLBID",
                           "AD_BRZJE0", "AD_HJJE00", "AD_ZFJE00", "AD_JZY000", "AS_CZBZ00", "AS_JFDJHS", "ad_YEXM00"})
    second.set(name, template_.get(name));
  second.exec();
  EXPECT_FALSE(second.succeeded());
  other->rollback();
  // One settlement must remain: the first desk's survives and the second adds none, although it
  // names the same charges and deposit.
  EXPECT_EQ(CountOf("select count(*) from ZY_JZB000"), 1);
}

TEST_P(SettleProceduresTest, InsurerShareAndMoneyDueBack) {
  SettleStaySpec s = SelfPayStay();
  StoredProc p = Booking(s, M("812.34"));
  // The patient's 312.34 and the fund's 500 make up the 812.34 charged. The money due back is then
  // 1000 - 312.34 = 687.66, and unlike the self-pay booking this one returns a payer document.
  p.set("AD_HJJE00", "312.34").set("AD_ZFJE00", "312.34").set("AD_TCJJZF", "500").set("ad_YBJKLX", "0");
  p.exec();
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
  EXPECT_EQ(Money::fromVariant(p.get("AD_XJYE00")), M("687.66"));
  EXPECT_NE(p.get("AD_TJDJH0").toLongLong(), 0);
  const qint64 n = p.get("AD_JZDH00").toLongLong();

  // The share is written onto the settlement just booked, so it needs the settlement and payer
  // document numbers from that call. Its parts again add up to the total: 300 + 500 + 12.34 =
  // 812.34.
  StoredProc share(db(), "SP_ZY_YBSF00_BCREG0");
  share.set("AS_YBDJH0", "DJ0001").set("AD_JZDH00", n).set("AS_YBLB00", "01").set("AD_DJH000", 0);
  share.set("AD_TJDJH0", p.get("AD_TJDJH0")).set("AD_ZFJE00", "300").set("AD_TCJJZF", "500").set("AD_GRZHZF", "12.34");
  share.set("AD_YBYL22", "7.5").set("AD_YBSM04", "X01").set("AD_DBZBM0", "K35").set("ad_YBJKLX", "0");
  share.exec();
  ASSERT_TRUE(share.succeeded()) << share.userMessage().toStdString();
  const Binds jz{{":n", n}};
  EXPECT_EQ(db().scalar("select YBDJH0 from ZY_JZB000 where JZDH00 = :n", jz).toString(), QStringLiteral("DJ0001"));
  EXPECT_EQ(MoneyOf("select GRZHZF from ZY_JZB000 where JZDH00 = :n", jz), M("12.34"));
  EXPECT_EQ(MoneyOf("select YBYL22 from ZY_JZB000 where JZDH00 = :n", jz), M("7.5"));

  // This has to follow the share, because the amount due is worked out again from the self-paid
  // 300 that the share brought in. The cash and transfer documents it adjusts are those the
  // booking returned.
  StoredProc back(db(), "SP_ZY_YBSF00_TKBC00");
  back.set("AD_XJDJH0", p.get("AD_XJDJH0")).set("AD_ZZDJH0", p.get("AD_ZZDJH0")).set("AS_SFYB00", "N").set("AS_CZBZ00", "1");
  back.exec();
  ASSERT_TRUE(back.succeeded()) << back.userMessage().toStdString();
  EXPECT_EQ(Money::fromVariant(back.get("AD_XJTCJE")), M("700"));  // 1000 taken less the self-paid 300
  // The settlement row has to show the new 700, not the 687.66 that was due before the insurer's
  // share was known.
  EXPECT_EQ(MoneyOf("select XJYE00 from ZY_JZB000 where JZDH00 = :n", jz), M("700"));
  db().commit();
}

TEST_P(SettleProceduresTest, RefundWays) {
  // 187.66 is due back in each case. Card 30 and transfer 20 leave 137.66 in cash; 150 + 40 = 190
  // is above the whole; 187.65 is one cent off. R1 was refunded for 25 and so cannot back a card
  // part of 30, R2 was refunded for 30, and TYPED1 matches no terminal row.
  struct Case {
    const char* what;
    const char *whole, *card, *transfer;
    QString refs;
    QString message;  // empty: booked
  } cases[] = {
      {"30 card, 20 transfer, the rest cash", "187.66", "30", "20", "", ""},
      {"all by transfer", "187.66", "0", "187.66", "", ""},
      {"card and transfer above the whole", "187.66", "150", "40", "", "超过应退金额"},
      {"a whole not the settlement's", "187.65", "30", "0", "", "不符"},
      {"a card part the terminal did not refund", "187.66", "30", "0", "R1", "终端的退款流水"},
      {"a card part the terminal refunded", "187.66", "30", "0", "R2", ""},
      {"a stand-alone terminal's typed serial", "187.66", "30", "0", "TYPED1", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SettleStaySpec s = SelfPayStay(++n);
    // The serials R1 and R2 come back in each case, while the row ids differ by n. These rows are
    // not committed, so the rollback at the end of the loop removes them together with the
    // booking.
    db().exec("insert into ZY_POSLSZ (XTGZH0, BRID00, ZYID00, JYLX00, TKJE00, XTCKH0, ZT0000) "
              "values (:id, :b, :z, '02', 25, 'R1', '0')",
              {{":id", 10 * n + 1}, {":b", s.patient}, {":z", s.stay}});
    db().exec("insert into ZY_POSLSZ (XTGZH0, BRID00, ZYID00, JYLX00, TKJE00, XTCKH0, ZT0000) "
              "values (:id, :b, :z, '02', 30, 'R2', '0')",
              {{":id", 10 * n + 2}, {":b", s.patient}, {":z", s.stay}});
    StoredProc p = Booking(s, M("812.34"), QString("%1,0").arg(71001 + n));
    p.exec();
    ASSERT_TRUE(p.succeeded());
    StoredProc r(db(), "SP_ZY_YKHTK0");
    r.set("ad_ZYID00", s.stay).set("ad_BRID00", s.patient).set("ad_JFLBID", 2).set("ad_JZY000", 3001);
    r.set("as_JZYXM0", "王收费").set("ad_JZDH00", p.get("AD_JZDH00")).set("ad_XJDJH0", p.get("AD_XJDJH0"));
    r.set("ad_YTHZE0", c.whole).set("ad_YTHYHK", c.card).set("ad_JYLSH0", c.refs).set("ad_YHKMC0", "工行");
    r.set("ad_COMMIT", "N").set("ad_ID0000", 0).set("ad_ZZJE00", c.transfer).set("ad_ZZYH00", "建行");
    r.set("ad_ZZJYH0", "T1");
    r.exec();
    if (c.message.isEmpty()) {
      ASSERT_TRUE(r.succeeded()) << r.userMessage().toStdString();
      // A document number is returned exactly when its part is not zero, so a case paid back
      // wholly by transfer gets a transfer document and no card document.
      EXPECT_EQ(r.get("ad_YHKDJH").toLongLong() != 0, !M(c.card).isZero());
      EXPECT_EQ(r.get("ad_ZZDJH0").toLongLong() != 0, !M(c.transfer).isZero());
      // No settlement number is needed, since earlier cases were rolled back and the table holds
      // this case's row alone.
      EXPECT_EQ(MoneyOf("select YHKTKJ + YHZZJE from ZY_JZB000"), M(c.card) + M(c.transfer));
      // The terminal's refunds booked to the settlement equal its card part.
      if (c.refs.startsWith('R'))
        EXPECT_EQ(MoneyOf("select coalesce(sum(TKJE00), 0) from ZY_POSLSZ where JZDH00 = :n",
                          {{":n", p.get("AD_JZDH00")}}),
                  M(c.card));
      EXPECT_TRUE(db().holdsWrites());  // "N": nothing committed
    } else {
      EXPECT_TRUE(r.userMessage().contains(c.message)) << r.userMessage().toStdString();
      // After a refusal neither part may be on the settlement. The coalesce reads columns the
      // refund has not filled as 0.
      EXPECT_EQ(MoneyOf("select coalesce(YHKTKJ, 0) + coalesce(YHZZJE, 0) from ZY_JZB000"), Money());
    }
    db().rollback();
  }
}

TEST_P(SettleProceduresTest, Discharge) {
  const SettleStaySpec s = SelfPayStay();
  // The bed and the open ward record belong to the stay, so the discharge has something to free
  // and to close. They are committed below to survive the rollbacks after the refused attempts.
  db().exec("insert into BM_CWK000 (CH0000, BQH000, CWZT00, ZYID00) values ('T99', 301, '1', :z)", {{":z", s.stay}});
  db().exec("insert into BQ_BRLDXX (LDID00, ZYID00, BRID00, BQ0000, QSRQ00, YXBZ00) values (1, :z, :b, 301, '20261201', '1')",
            {{":z", s.stay}, {":b", s.patient}});
  db().commit();
  // Returns the message, with empty meaning done. It neither commits nor rolls back, so each call
  // below decides what becomes of its writes.
  const auto discharge = [&](const QString& state) {
    StoredProc d(db(), "SP_ZY_YBCYDJ");
    d.set("ad_ZYID00", s.stay).set("ad_BRID00", s.patient).set("ad_JFLBID", 2).set("ad_JZY000", 3001);
    d.set("as_JZYXM0", "王收费").set("as_BRZT00", state);
    d.exec();
    return d.userMessage();
  };
  EXPECT_TRUE(discharge("4").contains("未结算"));
  db().rollback();
  EXPECT_TRUE(discharge("9").contains("不正确"));
  db().rollback();
  // State 6 goes through although the charges are still unsettled, which is exactly what state 4
  // was refused for above. The rollback that follows puts the stay back before the booking.
  EXPECT_TRUE(discharge("6").isEmpty());  // the year's settlement leaves the patient in hospital
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "6");
  db().rollback();

  StoredProc p = Booking(s, M("812.34"));
  p.exec();
  ASSERT_TRUE(p.succeeded());
  // The discharge runs in the booking's own transaction and already sees the charges as settled;
  // one commit then keeps both.
  EXPECT_TRUE(discharge("4").isEmpty());
  db().commit();
  EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "4");
  // Discharge has to release the bed and put an end date on the ward record. Trying again with
  // state 5 is refused, because the stay has already left.
  EXPECT_EQ(CountOf("select count(*) from BM_CWK000 where ZYID00 = :z", {{":z", s.stay}}), 0);
  EXPECT_EQ(CountOf("select count(*) from BQ_BRLDXX where ZYID00 = :z and JSRQ00 is not null", {{":z", s.stay}}), 1);
  EXPECT_TRUE(discharge("5").contains("已经办理了出院"));
  db().rollback();
}

TEST_P(SettleProceduresTest, SplitInvoiceFilesTwoPapersUnderTheFirst) {
  const SettleStaySpec s = SelfPayStay();
  db().exec("update XT_XTCS00 set VALUE0 = '0' where NAME00 = 'ZY_PJHSC0'");
  StoredProc p = Booking(s, M("812.34"));
  p.set("AS_YJJXH0", "F0001");
  p.exec();
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
  const qint64 paper = db().scalar("select PJH000 from ZY_JZB000").toLongLong();
  ASSERT_NE(paper, 0);
  // The split is given the settlement and returns a paper number. Calling it twice must give the
  // first paper both times, and the count of two below shows the second call filed nothing more.
  const auto split = [&] {
    StoredProc f(db(), "SP_ZY_BRFYJS_FPCF00");
    f.set("ad_BRID00", s.patient).set("as_XM0000", s.name).set("as_XB0000", "女");
    f.set("ad_JZDH00", p.get("AD_JZDH00")).set("ad_JZY000", 3001).set("as_JZYXM0", "王收费");
    f.set("ad_YEXM00", "全部");
    f.exec();
    EXPECT_TRUE(f.succeeded()) << f.userMessage().toStdString();
    return f.get("ad_PJH000").toString();
  };
  EXPECT_EQ(split(), QString::number(paper));
  EXPECT_EQ(split(), QString::number(paper));  // once only
  EXPECT_EQ(CountOf("select count(*) from ZY_PJSYQK where FZPJH0 = :p and PLBH00 = 3", {{":p", paper}}), 2);
  db().rollback();
}

TEST_P(SettleProceduresTest, SplitRepliesJoinIntoOnePendingReply) {
  // Each reply is inserted as pending, with a single document as both start and end of its range.
  const auto reply = [&](qint64 id, qint64 doc, const char* self, const char* fund) {
    db().exec("insert into BM_YBJS00 (ID0000, BRID00, MZZYBZ, CZLBMC, JSZT00, YBDJH0, QSDJH0, JSDJH0, ZFJE00, TCJJZF, YBYL04) "
              "values (:id, 700001, '1', '住院结算_住院收费_住院收费', '1', :dj, :d, :d2, :zf, :tc, 100)",
              {{":id", id}, {":dj", QString("DJ%1").arg(id)}, {":d", doc}, {":d2", doc}, {":zf", self}, {":tc", fund}});
  };
  reply(990001, 90001, "10.5", "100");
  reply(990002, 90002, "20.25", "200");
  StoredProc j(db(), "SP_ZY_YBREPLY_DBZ000");
  // The two provisional documents, 90001 and 90002, name the replies to join; 61001 to 61002 is
  // the range the joined reply must carry instead.
  j.set("AD_BRID00", 700001).set("AD_ZYID00", 800001).set("AD_QSDJH0", 61001).set("AD_JSDJH0", 61002);
  j.set("AD_DBZDJH", 90001).set("AD_FBZDJH", 90002).set("AD_DBZBM0", "K35");
  j.exec();
  ASSERT_TRUE(j.succeeded()) << j.userMessage().toStdString();
  // Counting pending replies shows that the two originals no longer are. The amounts are sums:
  // 10.5 + 20.25 = 30.75, and 100 + 100 = 200.
  EXPECT_EQ(CountOf("select count(*) from BM_YBJS00 where JSZT00 = '1'"), 1);
  EXPECT_EQ(MoneyOf("select ZFJE00 from BM_YBJS00 where JSZT00 = '1'"), M("30.75"));
  EXPECT_EQ(MoneyOf("select YBYL04 from BM_YBJS00 where JSZT00 = '1'"), M("200"));
  EXPECT_EQ(db().scalar("select QSDJH0 from BM_YBJS00 where JSZT00 = '1'").toLongLong(), 61001);
  db().rollback();
}

TEST_P(SettleProceduresTest, CashShareOfAReply) {
  const auto values = [](int n) { return QVariantList(n, QVariant(QStringLiteral("0"))); };
  // With 67 values the share is the total less the payers' parts: 1000 - 600 - 100.5 = 299.5, and
  // 1000 - 100 - 50 - 25 = 825. With 45 values the personal payments are added instead: 150.25 +
  // 10 = 160.25, and the 600 in place 2 plays no part.
  struct Case {
    const char* what;
    int count;
    std::vector<std::pair<int, const char*>> set;  // 1-based place, value
    const char* share;
  } cases[] = {
      {"total less fund and account", 67, {{46, "1000"}, {2, "600"}, {3, "100.5"}}, "299.5"},
      {"the detail total when no charge total", 67, {{47, "800"}, {2, "600"}}, "200"},
      {"charge entry's 45 values: the personal payments", 45, {{2, "600"}, {9, "150.25"}, {8, "10"}}, "160.25"},
      {"the reimbursement itself is no payer part", 67, {{46, "1000"}, {1, "700"}, {2, "700"}}, "300"},
      {"second fund, civil-servant and maternity parts", 67, {{46, "1000"}, {5, "100"}, {7, "50"}, {24, "25"}}, "825"},
      {"payers above the total give 0", 67, {{46, "100"}, {2, "150"}}, "0"},
      {"junk counts as 0", 67, {{46, "100"}, {2, "abc"}}, "100"},
  };
  for (const Case& c : cases) {
    QVariantList a = values(c.count);
    // Places in the table count from 1 and the list from 0. Values not named stay "0".
    for (const auto& [place, value] : c.set) a[place - 1] = QString::fromLatin1(value);
    if (c.count == 67) a[66] = QString();
    EXPECT_EQ(Money::fromVariant(callFunction(db(), "SF_ZY_YBFYJS", a)), M(c.share)) << c.what;
  }
}

TEST_P(SettleProceduresTest, ApprovalModeOfHighPriceItems) {
  SettleStaySpec insured;
  testing::SeedSettleStay(db(), insured);
  SettleStaySpec selfPay = testing::NthStay(1, "Z");
  selfPay.fee = 1;
  testing::SeedSettleStay(db(), selfPay);
  // Deleting before inserting leaves exactly one row for the setting. The insured stay then gets
  // the configured 2, the self-pay stay gets 0, and without the setting the insured stay gets 0
  // too.
  db().exec("delete from XT_XTCS00 where NAME00 = 'ZY_SFXYYBSP'");
  db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('ZY_SFXYYBSP', '2')");
  EXPECT_EQ(callFunction(db(), "SF_ZY_SFXYYBSP", {insured.stay}).toInt(), 2);
  EXPECT_EQ(callFunction(db(), "SF_ZY_SFXYYBSP", {selfPay.stay}).toInt(), 0);
  db().exec("delete from XT_XTCS00 where NAME00 = 'ZY_SFXYYBSP'");
  EXPECT_EQ(callFunction(db(), "SF_ZY_SFXYYBSP", {insured.stay}).toInt(), 0);
  db().rollback();
}

// Parameterised tests run through an instantiation of their suite, so a new TEST_P suite here
// needs its own line. The plain TEST on the split of money due back needs none.
HIS_INSTANTIATE_DB_TEST(SettleProceduresTest);

}  // namespace
}  // namespace his::settlement
