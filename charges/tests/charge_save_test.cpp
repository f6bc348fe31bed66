// Saving a charge document: lines, prescriptions and medical-tech documents
// registered with the document in one transaction, the account's
// pre-deducted balance lowered by the self-paid total, and every failure
// leaving nothing behind.
#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include "charges/charge_entry_service.h"
#include "charges/tests/charge_test_support.h"
#include "core/db/stored_proc.h"
#include "testing/db_fixture.h"
#include "testing/workstations.h"

namespace his::charges {
namespace {

using testing::MoneyAt;
using testing::SeedMedicalDocument;
using testing::SeedPrescription;
using testing::SeedStay;
using testing::StaySpec;

// Builds a grid row as if typed at the desk: department, doctor and a reduction ratio of 0 are the
// same for all rows. RecalcRow goes last because it derives the amounts from the fields set before
// it. The default ratio of 1 makes the row wholly self-paid; with 0.1, a price of 30 and a
// quantity of 3 give 90.00, of which 9.00 is self-paid and 81.00 billed.
ChargeRow TypedRow(int item, const QString& name, const QString& price, const QString& quantity,
                   const QString& ratio = QStringLiteral("1")) {
  ChargeRow r;
  r.itemId = QString::number(item);
  r.itemName = name;
  r.price = price;
  r.quantity = quantity;
  r.selfRatio = ratio;
  r.reductionRatio = QStringLiteral("0");
  r.registered = QStringLiteral("1");
  r.deptNo = QStringLiteral("201");
  r.deptName = QStringLiteral("内科");
  r.doctorNo = QStringLiteral("3001");
  r.doctorName = QStringLiteral("李明");
  RecalcRow(r);
  return r;
}

// Fixture for tests that save through the real stored procedures and then read the tables back.
// The seeded account starts with 1000.00 in every balance, which is where the expected amounts
// come from.
class ChargeSaveTest : public his::testing::DbTest {
 protected:
  // Makes a request complete enough to save. The invoice serial is read here, not at save time, so
  // a request built before another settlement keeps the older serial. Prescriptions and documents
  // are collected from the rows, so rows must be final before this call.
  SaveRequest Request(const StaySpec& s, std::vector<ChargeRow> rows) {
    SaveRequest r = testing::StayRequest(s, std::move(rows));
    testing::ReadyToSave(db(), r);
    return r;
  }
  // Counts the whole table, not one stay's rows, so tests expecting a fixed number rely on nothing
  // else having been written there. The name is joined into the SQL and must be a literal table
  // name.
  int Count(const QString& table) { return db().scalar("select count(*) from " + table).toInt(); }
  // Reads the pre-deducted balance of the category 2 account, the one SeedStay creates by default.
  Money PreDeducted(const StaySpec& s) {
    return MoneyAt(db(), "select YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", s.patient}});
  }
};

TEST_P(ChargeSaveTest, OneDocumentWithLinesPrescriptionAndMedicalDocumentLowersThePreDeductedBalance) {
  StaySpec s;
  SeedStay(db(), s);
  SeedPrescription(db(), "9001", s.stay, {Money::fromCents(420), Money::fromCents(1280)});
  SeedMedicalDocument(db(), 7001, s.stay, {10, 11});  // 20.00 + 10.00
  std::vector<ChargeRow> rows = {TypedRow(1, "普通床位费", "30", "3", "0.1"), TypedRow(16, "肌肉注射", "2", "1.5")};
  // The row names the prescription but has no amounts. The 17.00 in the expected total comes from
  // its two seeded drug lines, 4.20 and 12.80.
  ChargeRow rx;
  rx.docNo = "9001";
  rx.kind = "0";
  rx.itemName = "氯化钠注射液";
  rows.push_back(rx);
  // Department 202 and doctor 3002 differ on purpose from the 201 and 3001 seeded on the document,
  // so the check on the written lines can tell which pair was used.
  ChargeRow yj;
  yj.docNo = "7001";
  yj.kind = "1";
  yj.itemName = "血常规";
  yj.deptNo = "202";
  yj.doctorNo = "3002";
  rows.push_back(yj);

  const SaveResult r = SaveCharges(db(), Request(s, rows));
  ASSERT_EQ(r.status, SaveStatus::Saved) << r.message.toStdString() << r.detail.toStdString();
  // The save has to end its own transaction; the caller does not commit for it.
  EXPECT_FALSE(db().inTransaction());
  // 90.00 bed (81.00 billed, 9.00 self) + 3.00 + 17.00 drugs + 30.00 tests.
  EXPECT_EQ(r.totals.total, Money::fromCents(14000));
  EXPECT_EQ(r.totals.billed, Money::fromCents(8100));
  // Self-paid is 9.00 of the bed, 3.00 for the injection (2 x 1.5), 17.00 of drugs and 30.00 of
  // tests, 59.00 together. With the 81.00 billed this makes 140.00.
  EXPECT_EQ(r.totals.selfPaid, Money::fromCents(5900));
  // Two typed lines, two drug lines and two test items: a prescription or medical document is
  // expanded into its own lines, not stored as one.
  EXPECT_EQ(Count("ZY_FYMX00"), 6);
  QSqlQuery d = db().select("select HJJE00, ZFJE00, JZJE00, GFJE00, JZDH00, JFLBID, CZY000 from ZY_BRFY00 where DJH000 = :d",
                            {{":d", r.document}});
  ASSERT_TRUE(d.next());
  EXPECT_EQ(Money::fromVariant(d.value(0)), Money::fromCents(14000));
  EXPECT_EQ(Money::fromVariant(d.value(1)), Money::fromCents(5900));
  EXPECT_EQ(Money::fromVariant(d.value(2)), Money::fromCents(8100));
  // A settlement number of 0 marks the document as open. A charge on the account of a stay in
  // hospital waits for a later settlement.
  EXPECT_EQ(d.value(4).toLongLong(), 0);
  EXPECT_EQ(d.value(5).toInt(), 2);
  EXPECT_EQ(d.value(6).toInt(), 1001);
  // The lines must add up to the total stored on the document header.
  EXPECT_EQ(MoneyAt(db(), "select sum(HJJE00) from ZY_FYMX00 where DJH000 = :d", {{":d", r.document}}),
            Money::fromCents(14000));
  EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where DJH000 = :d and CXBZ00 = 'Z'", {{":d", r.document}}).toInt(), 6);
  // Only the self-paid 59.00 is taken, leaving 941.00; the billed 81.00 does not touch the
  // balance.
  EXPECT_EQ(PreDeducted(s), Money::fromCents(100000 - 5900));
  // The prescription was seeded with state 0. Moving it to 1 and storing the document number on it
  // ties it to this charge.
  EXPECT_EQ(db().scalar("select CFZT00 from YF_ZYCF00 where CFLSH0 = 9001").toString(), "1");
  EXPECT_EQ(db().scalar("select DJH000 from YF_ZYCF00 where CFLSH0 = 9001").toLongLong(), r.document);
  EXPECT_EQ(db().scalar("select SFDJH0 from YJ_YW0000 where YJDJH0 = 7001").toLongLong(), r.document);
  // The medical-tech lines are done by the department and doctor of the grid row.
  EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where DJH000 = :d and ZXKS00 = 202 and ZXYS00 = 3002",
                        {{":d", r.document}}).toInt(), 2);
  EXPECT_EQ(db().scalar("select SFXJJZ from YF_ZYCF00 where CFLSH0 = 9001").toString(), "0");
}

TEST_P(ChargeSaveTest, AFailingProcedureLeavesNothingAndTheNextSaveTakesANewNumber) {
  StaySpec s;
  SeedStay(db(), s);
  SeedPrescription(db(), "9002", s.stay, {Money::fromCents(500)}, "1");  // charged meanwhile elsewhere
  struct Case {
    const char* what;
    std::vector<ChargeRow> rows;
    SaveStatus status;
  };
  // The row calculates normally on the desk side; it is the item number that the line procedure
  // does not find.
  ChargeRow unknownItem = TypedRow(99999, "不存在", "5", "1");
  ChargeRow charged;
  charged.docNo = "9002";
  charged.kind = "0";
  charged.itemName = "氯化钠注射液";
  // Each case puts a good line before the failing one, so there is already something written that
  // the rollback has to remove.
  const Case cases[] = {
      {"second typed line fails", {TypedRow(1, "普通床位费", "30", "1"), unknownItem}, SaveStatus::ProcedureFailed},
      {"prescription already charged", {TypedRow(1, "普通床位费", "30", "1"), charged}, SaveStatus::ProcedureFailed},
  };
  // Starting from 0 makes the first failed save, too, report a real document number.
  qint64 lastNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SaveResult r = SaveCharges(db(), Request(s, c.rows));
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(Count("ZY_FYMX00"), 0);
    EXPECT_EQ(Count("ZY_BRFY00"), 0);
    EXPECT_EQ(PreDeducted(s), Money::fromCents(100000));
    // A failed save still reports the number it drew, and that number is not handed out again:
    // each attempt must get a higher one.
    EXPECT_GT(r.document, lastNumber);
    lastNumber = r.document;
  }
  // After two failures the same stay and connection must still accept a good charge, again on a
  // new number.
  const SaveResult ok = SaveCharges(db(), Request(s, {TypedRow(1, "普通床位费", "30", "1")}));
  ASSERT_EQ(ok.status, SaveStatus::Saved);
  EXPECT_GT(ok.document, lastNumber);
}

TEST_P(ChargeSaveTest, AChargeOffTheAccountIsSettledAtOnceInTheSameTransaction) {
  StaySpec noAccount;
  // With account 0 the seed inserts no account row, so this stay has nothing to deduct from.
  noAccount.account = 0;
  StaySpec discharged = testing::AnotherStay(2);
  // Setting the discharge date is what makes this stay discharged here. It keeps its category 2
  // account with 1000.00, so it can pay from the account or in cash.
  discharged.discharged = "20261210";
  SeedStay(db(), noAccount);
  SeedStay(db(), discharged);
  // One charge and its expected outcome. The cases share the seeded data and run in order, so
  // accountAfter is cumulative: it stays at 1000.00 until the fourth case takes 30.00, and the
  // cash payment after that leaves it at 970.00.
  struct Case {
    const char* what;
    StaySpec stay;
    QString category;
    QString price, ratio;
    SaveStatus status;
    bool cash;
    Money accountAfter;  // the discharged stay's account balance after the case
  };
  const Case cases[] = {
      {"stay without an account, in cash", noAccount, "无账户", "123.40", "1", SaveStatus::Saved, true,
       Money::fromCents(100000)},
      {"cash due 0", noAccount, "无账户", "30", "0", SaveStatus::Saved, true, Money::fromCents(100000)},
      {"stay without an account, on an account it lacks", noAccount, "住院预交金", "30", "1", SaveStatus::DocumentFailed,
       true, Money::fromCents(100000)},
      {"discharged stay, from its account", discharged, "住院预交金", "30", "1", SaveStatus::Saved, false,
       Money::fromCents(97000)},
      {"discharged stay, in cash", discharged, "无账户", "20", "1", SaveStatus::Saved, true, Money::fromCents(97000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Settlements of earlier cases remain, so a refused save is checked against the counts just
    // before it instead of against 0.
    const int settlementsBefore = Count("ZY_JZB000"), papersBefore = Count("ZY_PJSYQK");
    // The request is built anew for each case because every settlement moves the cashier on to
    // another invoice serial; a request made before the loop would carry an outdated one.
    SaveRequest r = Request(c.stay, {TypedRow(1, "普通床位费", c.price, "1", c.ratio)});
    // The request starts on the deposit account, so the category of the case has to replace it
    // before saving.
    r.categoryName = c.category;
    const SaveResult saved = SaveCharges(db(), r);
    EXPECT_EQ(saved.status, c.status) << saved.message.toStdString() << saved.detail.toStdString();
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(MoneyAt(db(), "select XJYE00 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", discharged.patient}}),
              c.accountAfter);
    // A refused charge has no settlement or paper to look up, so only the unchanged counts are
    // checked.
    if (c.status != SaveStatus::Saved) {
      EXPECT_EQ(Count("ZY_JZB000"), settlementsBefore);
      EXPECT_EQ(Count("ZY_PJSYQK"), papersBefore);
      continue;
    }
    EXPECT_TRUE(saved.settled);
    EXPECT_EQ(saved.cashPayment, c.cash);
    const Money amount = *Money::parse(c.price);
    // The quantity is 1, so the amount equals the price. The shortcut holds for the two ratios
    // used here: 1 makes all of it due, 0 none of it.
    const Money due = c.ratio == "1" ? amount : Money();
    // The due amount is reported even when it is taken from the account: the fourth case expects
    // 30.00 here although cashPayment is false.
    EXPECT_EQ(saved.cashDue, due);
    // The settlement keeps the self-paid part and the full amount apart. For the cash case with
    // ratio 0 these are 0.00 and 30.00.
    QSqlQuery j = db().select("select ZFJE00, HJJE00, PJH000, ZYID00, JFLBID from ZY_JZB000 where JZDH00 = :j",
                              {{":j", saved.settlement}});
    ASSERT_TRUE(j.next());
    EXPECT_EQ(Money::fromVariant(j.value(0)), due);
    EXPECT_EQ(Money::fromVariant(j.value(1)), amount);
    EXPECT_EQ(j.value(2).toLongLong(), saved.paper);
    EXPECT_EQ(j.value(3).toLongLong(), c.stay.stay);
    // A cash settlement is stored under category 0, one from the account under category 2.
    EXPECT_EQ(j.value(4).toInt(), c.cash ? 0 : 2);
    // The settlement number must reach the charge line as well as the document header, or the two
    // would disagree about being settled.
    EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where DJH000 = :d and JZDH00 = :j",
                          {{":d", saved.document}, {":j", saved.settlement}}).toInt(), 1);
    EXPECT_EQ(db().scalar("select JZDH00 from ZY_BRFY00 where DJH000 = :d", {{":d", saved.document}}).toLongLong(),
              saved.settlement);
    EXPECT_EQ(MoneyAt(db(), "select sum(XMJE00) from ZY_JZMX00 where JZDH00 = :j", {{":j", saved.settlement}}), amount);
    // The invoice paper, kind 3, with the cash taken at the desk on it.
    QSqlQuery p = db().select("select PLBH00, JZDH00, XJJE00, BRID00 from ZY_PJSYQK where PJH000 = :p", {{":p", saved.paper}});
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.value(0).toInt(), 3);
    EXPECT_EQ(p.value(1).toLongLong(), saved.settlement);
    // Money taken from the account is not cash at the desk, so the paper then shows 0.00.
    EXPECT_EQ(Money::fromVariant(p.value(2)), c.cash ? due : Money());
    EXPECT_EQ(p.value(3).toLongLong(), c.stay.patient);
    // A cash settlement writes one payment row even when the cash due is 0; a settlement from the
    // account writes none of this kind.
    EXPECT_EQ(db().scalar("select count(*) from ZY_BRJFB0 where JZDH00 = :j and ZFFS00 = 1 and JFLBID = 0",
                          {{":j", saved.settlement}}).toInt(), c.cash ? 1 : 0);
  }
}

TEST_P(ChargeSaveTest, TwoDesksOfOneCashierShowingOneSerialSettleOnceAndTheOtherWritesNothing) {
  StaySpec a;
  a.account = 0;
  StaySpec b = testing::AnotherStay(2);
  b.account = 0;
  SeedStay(db(), a);
  SeedStay(db(), b);
  SeedPrescription(db(), "9901", b.stay, {Money::fromCents(420)});
  // The second desk needs its own connection, so that its transaction and its rollback are
  // separate from the first desk's.
  auto other = openSecondConnection("desk2");
  SaveRequest first = Request(a, {TypedRow(1, "普通床位费", "30", "1")});
  first.categoryName = "无账户";
  // The prescription gives the losing save something outside the charge tables to undo: its state
  // must be back at 0 afterwards.
  ChargeRow rx;
  rx.docNo = "9901";
  rx.kind = "0";
  rx.itemName = "氯化钠注射液";
  rx.deptNo = "201";
  rx.deptName = "内科";
  rx.doctorNo = "3001";
  rx.doctorName = "李明";
  // Built before the first desk saves, so both requests hold the same serial.
  SaveRequest second = Request(b, {TypedRow(1, "普通床位费", "20", "1"), rx});
  second.categoryName = "无账户";
  ASSERT_EQ(second.invoiceText, first.invoiceText);  // both desks show the same serial
  const SaveResult won = SaveCharges(db(), first);
  ASSERT_EQ(won.status, SaveStatus::Saved) << won.message.toStdString();
  // Taken after the winning save, so any difference later can only come from the losing one.
  const int documents = Count("ZY_BRFY00"), settlements = Count("ZY_JZB000"), papers = Count("ZY_PJSYQK");
  const SaveResult lost = SaveCharges(*other, second);
  EXPECT_EQ(lost.status, SaveStatus::SettlementFailed);
  const QString current = testing::CurrentInvoiceSerial(db());
  // The refusal has to tell the cashier the serial that is current now, since that is what the
  // desk needs to try again.
  EXPECT_TRUE(lost.message.contains(current)) << lost.message.toStdString();
  EXPECT_FALSE(other->inTransaction());
  EXPECT_EQ(Count("ZY_BRFY00"), documents);
  EXPECT_EQ(Count("ZY_JZB000"), settlements);
  EXPECT_EQ(Count("ZY_PJSYQK"), papers);
  // The one line belongs to the first desk; the typed line and the drug line of the second are
  // gone.
  EXPECT_EQ(Count("ZY_FYMX00"), 1);
  EXPECT_EQ(db().scalar("select CFZT00 from YF_ZYCF00 where CFLSH0 = 9901").toString(), "0");
  // Shown the new serial, the second desk settles on new numbers.
  second.invoiceText = current;
  // Only the serial has changed in the request. The rest can be sent again as it was, because the
  // refused save left the prescription uncharged.
  const SaveResult again = SaveCharges(*other, second);
  ASSERT_EQ(again.status, SaveStatus::Saved) << again.message.toStdString();
  EXPECT_GT(again.document, lost.document);
  EXPECT_NE(again.settlement, won.settlement);
  EXPECT_EQ(db().scalar("select CFZT00 from YF_ZYCF00 where CFLSH0 = 9901").toString(), "1");
}

TEST_P(ChargeSaveTest, TheProceduresRefuseWhatWouldBreakTheirRecords) {
  StaySpec s;
  SeedStay(db(), s);
  SeedPrescription(db(), "9003", s.stay, {Money::fromCents(500)});
  // A value in BCCFH0 makes 9003 the reversal of another prescription, which the charging
  // procedure has to refuse.
  db().exec("update YF_ZYCF00 set BCCFH0 = 9000 where CFLSH0 = 9003");
  SeedMedicalDocument(db(), 7002, s.stay, {});
  // Committed so that the rollback at the end drops only what the procedures did and keeps the
  // seeded records.
  db().commit();
  struct Case {
    const char* what;
    QString procedure;
    QVariantMap params;
  };
  // Each parameter set calls a procedure directly, without the checks of SaveCharges. In the
  // first, 20 + 0 + 0 does not make 30; in the second the parts do add up to -30, so only the sign
  // is wrong.
  const Case cases[] = {
      {"line whose parts do not add up", "SP_ZY_FYMX00_REG000",
       {{"AD_DJH000", 5}, {"AD_ZYID00", s.stay}, {"AD_XMBH00", 1}, {"AD_XMDJ00", "30"}, {"AD_XMSL00", "1"},
        {"AD_HJJE00", "30"}, {"AD_ZFJE00", "20"}, {"AD_JZJE00", "0"}, {"AD_GFJE00", "0"}}},
      {"negative line", "SP_ZY_FYMX00_REG000",
       {{"AD_DJH000", 5}, {"AD_ZYID00", s.stay}, {"AD_XMBH00", 1}, {"AD_XMDJ00", "30"}, {"AD_XMSL00", "-1"},
        {"AD_HJJE00", "-30"}, {"AD_ZFJE00", "-30"}, {"AD_JZJE00", "0"}, {"AD_GFJE00", "0"}}},
      {"line of an unknown stay", "SP_ZY_FYMX00_REG000",
       {{"AD_DJH000", 5}, {"AD_ZYID00", 1}, {"AD_XMBH00", 1}, {"AD_HJJE00", "0"}}},
      {"reversing prescription", "SP_ZY_YFCF00", {{"AS_CFLSH0", "9003"}, {"AD_DJH000", 5}}},
      {"medical document without items", "SP_ZY_YJDJ00", {{"AD_YJDJH0", 7002}, {"AD_DJH000", 5}}},
      {"document without lines", "SP_ZY_BRFY00_REG000",
       {{"AD_DJH000", 5}, {"AD_ZYID00", s.stay}, {"AS_JFLBMC", "住院预交金"}, {"AD_BRID00", s.patient}}},
      {"document of an unknown category", "SP_ZY_BRFY00_REG000",
       {{"AD_DJH000", 5}, {"AD_ZYID00", s.stay}, {"AS_JFLBMC", "不存在"}, {"AD_BRID00", s.patient}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoredProc p(db(), c.procedure);
    for (auto it = c.params.begin(); it != c.params.end(); ++it) p.set(it.key(), it.value());
    p.exec();
    EXPECT_FALSE(p.succeeded());
    // Nothing has been rolled back yet, and a connection sees its own uncommitted writes, so 0
    // means the procedure itself left no line.
    EXPECT_EQ(Count("ZY_FYMX00"), 0);
  }
  db().rollback();
  EXPECT_EQ(db().scalar("select CFZT00 from YF_ZYCF00 where CFLSH0 = 9003").toString(), "0");
}

// A typed line is refused for the first thing wrong with it, the stay, then
// the item, then a document registered already, before its amounts; a good
// one is written with the stay's patient and inpatient number.
TEST_P(ChargeSaveTest, ALineIsRefusedForItsFirstFaultAndAGoodOneTakesTheStaysPatient) {
  StaySpec s;
  SeedStay(db(), s);
  // Document 6 exists from the start, so adding a line to it is adding to a registered document,
  // while number 5 stays free for the other cases.
  db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, HJJE00) values (6, :z, :b, 0)",
            {{":z", s.stay}, {":b", s.patient}});
  // Without this commit the rollback after the first case would also remove document 6.
  db().commit();
  // The parameters of a line that is accepted: 30 x 1 = 30, all self-paid. Each case replaces only
  // the entries it names, so the fault under test is the only difference.
  const QVariantMap good{{"AD_DJH000", 5}, {"AD_ZYID00", s.stay}, {"AD_XMBH00", 1}, {"AD_XMDJ00", "30"},
                         {"AD_XMSL00", "1"}, {"AD_HJJE00", "30"}, {"AD_ZFJE00", "30"}, {"AD_JZJE00", "0"},
                         {"AD_GFJE00", "0"}, {"AS_XMMC00", QStringLiteral("床位费")}, {"AD_ZFBL00", "1"}};
  struct Case {
    const char* what;
    QVariantMap changes;
    const char* message;  // nullptr: written
  };
  // The two cases with double faults fix the order of the checks: an unknown item is reported
  // before a negative amount, an unknown stay before parts that do not add up. The good line at
  // the end shows that refusals do not spoil the connection for later calls.
  const Case cases[] = {
      {"a good line", {}, nullptr},
      {"an unknown stay", {{"AD_ZYID00", 1}}, "病人住院信息不存在,不能登记费用!"},
      {"no document number", {{"AD_DJH000", 0}}, "病人住院信息不存在,不能登记费用!"},
      {"an unknown item", {{"AD_XMBH00", 987654}}, "收费项目不存在,不能登记费用!"},
      {"a document registered already", {{"AD_DJH000", 6}}, "该单据号已经登记,不能再增加费用明细!"},
      {"a negative quantity", {{"AD_XMSL00", "-1"}}, "费用金额或数量不能为负数!"},
      {"parts not adding up", {{"AD_ZFJE00", "20"}}, "费用的现金、记账和其它支付之和与金额不符!"},
      {"an unknown item with a negative amount", {{"AD_XMBH00", 987654}, {"AD_HJJE00", "-30"}},
       "收费项目不存在,不能登记费用!"},
      {"an unknown stay with parts not adding up", {{"AD_ZYID00", 1}, {"AD_ZFJE00", "20"}},
       "病人住院信息不存在,不能登记费用!"},
      {"a good line again", {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVariantMap params = good;
    for (auto it = c.changes.begin(); it != c.changes.end(); ++it) params[it.key()] = it.value();
    StoredProc p(db(), "SP_ZY_FYMX00_REG000");
    for (auto it = params.begin(); it != params.end(); ++it) p.set(it.key(), it.value());
    p.exec();
    if (!c.message) {
      EXPECT_TRUE(p.succeeded()) << p.userMessage().toStdString();
      // Read before the rollback, on the same connection. The patient and inpatient number were
      // not among the parameters, so they can only come from the stay.
      QSqlQuery q = db().select("select BRID00, ZYH000, XMMC00, HJJE00 from ZY_FYMX00 where DJH000 = 5");
      ASSERT_TRUE(q.next());
      EXPECT_EQ(q.value(0).toLongLong(), s.patient);
      EXPECT_EQ(q.value(1).toString(), s.inpatientNo);
      EXPECT_EQ(q.value(2).toString(), QStringLiteral("床位费"));
      EXPECT_EQ(Money::fromVariant(q.value(3)), Money::fromCents(3000));
      EXPECT_FALSE(q.next());
    } else {
      EXPECT_EQ(p.userMessage(), QString::fromUtf8(c.message));
      // The user message explains the refusal; the system message names the procedure and the
      // document for whoever traces it.
      EXPECT_TRUE(p.systemMessage().startsWith("SP_ZY_FYMX00_REG000: DJH000=")) << p.systemMessage().toStdString();
      EXPECT_EQ(Count("ZY_FYMX00"), 0);
    }
    // Removes the good line too, so each case starts with an empty line table and can use document
    // number 5 again.
    db().rollback();
  }
}

TEST_P(ChargeSaveTest, AllowArrearsRaisesTheAccountInUseOnlyAndLogsTheOperator) {
  StaySpec low;
  low.arrears = Money::fromCents(50000);
  StaySpec high = testing::AnotherStay(2);
  high.arrears = Money::fromCents(2000000);
  SeedStay(db(), low);
  SeedStay(db(), high);
  // A second account of the same patient, with an arrears limit of 0, shows whether the change
  // stays within the category asked for.
  db().exec("insert into ZY_BRZHXX (BRID00, JFLBID, YXQFJE) values (:b, 3, 0)", {{":b", low.patient}});
  db().commit();
  EXPECT_TRUE(AllowArrears(db(), low.patient, 2, 1001));
  EXPECT_TRUE(AllowArrears(db(), high.patient, 2, 1001));
  // Category 0 means no account, so there is no limit to raise.
  EXPECT_FALSE(AllowArrears(db(), low.patient, 0, 1001));
  EXPECT_FALSE(db().inTransaction());
  auto arrears = [&](qint64 patient, int category) {
    return MoneyAt(db(), "select YXQFJE from ZY_BRZHXX where BRID00 = :b and JFLBID = :c", {{":b", patient}, {":c", category}});
  };
  // The limit goes from 500.00 up to 10000.00. The other stay's 20000.00 is already higher and
  // must not be lowered to it.
  EXPECT_EQ(arrears(low.patient, 2), Money::fromCents(1000000));
  EXPECT_EQ(arrears(low.patient, 3), Money());
  EXPECT_EQ(arrears(high.patient, 2), Money::fromCents(2000000));
  // Matches the two accepted calls; the refused one adds no entry.
  EXPECT_EQ(db().scalar("select count(*) from XT_XTCZRZ where CZTable = 'ZY_BRZHXX' and CZRYBM = 1001").toInt(), 2);
}

// The discharge desk: the stay's open charges settled (their range and total
// as read now, read again when the booking finds them changed) and the stay
// discharged, in one transaction. `held` runs while the settlement holds the
// stay and its account, before the discharge commits.
bool SettleAndDischarge(Database& conn, const StaySpec& s, const std::function<void()>& held) {
  // Each attempt reads the open documents afresh, because another desk may have saved a charge
  // between the read and the settlement. After ten failed attempts the function gives up and
  // returns false.
  for (int attempt = 0; attempt < 10; ++attempt) {
    // Without open documents min and max are null and become 0, and the total is 0 as well.
    QSqlQuery q = conn.select("select min(DJH000), max(DJH000), coalesce(sum(HJJE00), 0) from ZY_BRFY00 "
                              "where ZYID00 = :z and JZDH00 = 0",
                              {{":z", s.stay}});
    q.next();
    const qint64 first = q.value(0).toLongLong(), last = q.value(1).toLongLong();
    const QString total = Money::fromVariant(q.value(2)).toString(2);
    // Ends the read before the procedure runs on the same connection; the values needed were
    // copied out above.
    q.finish();
    StoredProc p(conn, "SP_ZY_BRFY00_JS0000");
    p.set("AS_QSDJH0", first).set("AS_ZZDJH0", last).set("AS_YBDJH0", "0").set("AS_ZYH000", s.inpatientNo);
    // The same total goes in as the full and as the self-paid amount, so this helper fits only
    // stays whose charges are wholly self-paid, as with TypedRow's default ratio.
    p.set("AD_ZYID00", s.stay).set("AD_BRID00", s.patient).set("AD_JFLBID", 2).set("AD_BRZJE0", total);
    p.set("AD_HJJE00", total).set("AD_ZFJE00", total).set("AD_JZY000", 1002).set("AS_CZBZ00", "1");
    p.set("AS_JFDJHS", "0").set("ad_YEXM00", "全部").set("AS_YJJXH0", "0");
    p.exec();
    if (!p.succeeded()) {
      conn.rollback();
      continue;
    }
    // At this point the settlement is done but not committed, so its locks are still held. The
    // callback runs again if the discharge fails and another attempt gets this far.
    if (held) held();
    StoredProc d(conn, "SP_ZY_YBCYDJ");
    d.set("ad_ZYID00", s.stay).set("ad_BRID00", s.patient).set("ad_JFLBID", 2).set("ad_JZY000", 1002);
    d.set("as_JZYXM0", "李收费").set("as_BRZT00", "4");
    d.exec();
    // Rolls back the settlement together with the failed discharge, so a stay is never settled
    // without being discharged.
    if (!d.succeeded()) {
      conn.rollback();
      continue;
    }
    conn.commit();
    return true;
  }
  return false;
}

// A desk that opened on a stay in hospital prepares no invoice; saved after
// the stay was discharged, its charge is refused for that reason, on both
// engines, with nothing written.
TEST_P(ChargeSaveTest, AChargeMeantForTheAccountOfAStayDischargedSinceSaysSo) {
  StaySpec s;
  s.patient = 520001;
  s.stay = 620001;
  s.inpatientNo = QStringLiteral("D001");
  SeedStay(db(), s);
  // Gives the discharge an open charge to settle.
  ASSERT_EQ(SaveCharges(db(), Request(s, {TypedRow(1, "普通床位费", "30", "1")})).status, SaveStatus::Saved);
  db().commit();
  ASSERT_TRUE(SettleAndDischarge(db(), s, [] {}));
  for (const char* invoice : {"0", "", " 0 "}) {
    SCOPED_TRACE(invoice);
    SaveRequest r = Request(s, {TypedRow(16, "肌肉注射", "2", "1")});
    // Replaces the serial that Request filled in, to stand for a desk that opened while the stay
    // was still in hospital and had no invoice to show.
    r.invoiceText = QString::fromLatin1(invoice);
    const SaveResult saved = SaveCharges(db(), r);
    EXPECT_EQ(saved.status, SaveStatus::StayDischarged);
    EXPECT_EQ(saved.message, QStringLiteral("该病人已出院结算,不能再记费!"));
    // The refused save may have drawn a document number, but no document may exist under it.
    EXPECT_EQ(db().scalar("select count(*) from ZY_BRFY00 where DJH000 = :d", {{":d", saved.document}}).toInt(), 0);
  }
}

// One desk discharges a stay while two others save charges on it, twenty
// times: in every even run the settlement holds the stay until both charge
// saves wait on it, in every odd one all three just race. Every charge ends
// in a settlement or is refused with nothing written; no discharged stay
// keeps an open document.
TEST_P(ChargeSaveTest, ChargesSavedDuringADischargeAreSettledOrRefused) {
  // The other engine is left out because the test depends on several connections writing and
  // waiting on each other's locks.
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "three writers at once need the server";
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    const bool held = run % 2 == 0;
    StaySpec s;
    // Each run commits its data, so every run needs a patient, stay and inpatient number of its
    // own; run 7 gets R007.
    s.patient = 510000 + run;
    s.stay = 610000 + run;
    s.inpatientNo = QStringLiteral("R%1").arg(run, 3, 10, QLatin1Char('0'));
    SeedStay(db(), s);
    ASSERT_EQ(SaveCharges(db(), Request(s, {TypedRow(1, "普通床位费", "30", "1")})).status, SaveStatus::Saved);
    // Both requests are prepared here, before any thread starts, because building them reads
    // through the main connection.
    const SaveRequest charges[] = {Request(s, {TypedRow(16, "肌肉注射", "2", "1")}),
                                   Request(s, {TypedRow(1, "普通床位费", "30", "1")})};
    // Leaves no transaction open on the main connection while the three desks work.
    db().commit();
    // Start signal for the two charge desks. In odd runs it is set from the beginning; in even
    // runs the settlement sets it once it holds the stay.
    std::atomic<bool> go{!held};
    // Starts as true in odd runs, where nobody is made to wait, so that the check below holds
    // there too.
    bool discharged = false, bothWaited = !held;
    std::thread desk([&] {
      his::testing::OnWorkstation(db().settings(), "discharge", [&](Database& conn) {
        discharged = SettleAndDischarge(conn, s, [&] {
          if (!held) return;
          // Has to come before the wait: the charge desks start only on this signal, and without
          // it there would be nobody to wait for.
          go = true;
          // Returns once two sessions are blocked by this connection, or false when the limit runs
          // out. Only then does the discharge go on and commit, so both saves are sure to meet a
          // stay that was discharged while they waited.
          bothWaited = his::testing::WorkstationsWaitOnALock(db().settings(), conn.sessionId(), 2, 20000);
        });
      });
    });
    // Each thread writes only its own element, and the results are read after the joins, so no
    // lock is needed.
    SaveResult saved[2];
    std::thread wards[2];
    for (int i = 0; i < 2; ++i)
      wards[i] = std::thread([&, i] {
        while (!go) QThread::msleep(2);
        his::testing::OnWorkstation(db().settings(), QStringLiteral("ward%1").arg(i),
                                    [&](Database& conn) { saved[i] = SaveCharges(conn, charges[i]); });
      });
    // All three threads must have ended before the plain flags and results they wrote are read.
    desk.join();
    for (std::thread& w : wards) w.join();
    EXPECT_TRUE(discharged);
    EXPECT_TRUE(bothWaited);
    EXPECT_EQ(db().scalar("select BRZT00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString(), "4");
    // This catches a charge slipping in after the settlement's total was read: it would stay open
    // on a discharged stay.
    EXPECT_EQ(db().scalar("select count(*) from ZY_BRFY00 where ZYID00 = :z and JZDH00 = 0", {{":z", s.stay}}).toInt(), 0);
    for (const SaveResult& r : saved) {
      const int rows = db().scalar("select count(*) from ZY_BRFY00 where DJH000 = :d", {{":d", r.document}}).toInt();
      if (r.status == SaveStatus::Saved) {
        // A missing document would read as 0 as well, so this shows both that the saved charge
        // exists and that it was settled.
        EXPECT_NE(db().scalar("select JZDH00 from ZY_BRFY00 where DJH000 = :d", {{":d", r.document}}).toLongLong(), 0);
      } else {
        EXPECT_EQ(rows, 0) << r.message.toStdString();
        EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where DJH000 = :d", {{":d", r.document}}).toInt(), 0);
      }
      // Held, both saves meant for the account find the stay discharged.
      if (held) {
        // In odd runs either outcome is allowed, depending on who comes first. Here the order is
        // forced, so the exact refusal can be expected.
        EXPECT_EQ(r.status, SaveStatus::StayDischarged);
        EXPECT_EQ(r.message, QStringLiteral("该病人已出院结算,不能再记费!"));
      }
    }
    // Ends whatever the checks opened on the main connection before the next run seeds its stay.
    db().commit();
  }
}

// Parameterized tests run only when instantiated; this supplies the database engines that engine()
// tells apart.
HIS_INSTANTIATE_DB_TEST(ChargeSaveTest);

}  // namespace
}  // namespace his::charges
