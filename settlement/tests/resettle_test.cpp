// The re-settlement window on a settled stay: the four lists of reversed
// charges awaiting approval, approving and withdrawing items of one
// settlement, confirming them for the later re-settlement (one desk wins),
// the confirmed items read back, and the settlement picker. Each case starts
// from one settled stay: two charge documents settled in one settlement with
// its paper, a reversed prescription with two reversing ones, a reversed
// medical-tech order, and a ward drug return of a settled request.
#include <QApplication>
#include <functional>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "core/params/system_params.h"
#include "core/rights/form_registry.h"
#include "core/session/session_state.h"
#include "core/shell/main_services.h"
#include "insurance/yb_exchange_service.h"
#include "schema/schema.h"
#include "settlement/resettle_form.h"
#include "settlement/resettle_service.h"
#include "settlement/settle_kind_options.h"
#include "settlement/settle_session.h"
#include "insurance/yb_exchange.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/db_fixture.h"
#include "testing/recording_presenter.h"

namespace his::settlement {
// Declared outside the unnamed namespace on purpose: inside it the name would have internal
// linkage and would not link to the definition in his::settlement.
void RegisterSettlementForms();

namespace {

using testing::SeedDocument;
using testing::SeedSettleStay;
using testing::SettleStaySpec;

// 61001 is the settlement SetUp seeds. 61002 is a second one: the approval tests only write it
// into a copied row, while the picker test really inserts it.
constexpr qint64 kSettlement = 61001;
constexpr qint64 kOtherSettlement = 61002;

// Fixture for the tests below, which run once per database given by the instantiation at the end.
// The code under test reads process-wide state (session, parameters, insurer values), so SetUp
// sets it and TearDown puts it back; a test that changes other globals has to restore them itself.
class ResettleTest : public his::testing::DbTest {
 protected:
  // The order matters: the application must exist before a window is made, the session is saved
  // before it is changed, and the parameter object is built from the session's system code.
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure inside the base SetUp only returns from that function, so it has to
    // be tested here before the database is used.
    if (IsSkipped() || HasFatalFailure()) return;
    his::testing::ensureApplication();
    RegisterSettlementForms();
    saved_ = Session();
    // Operator 1001 is also the cashier written on the seeded settlement, so approvals made as
    // 1001 pass the settling-cashier rule.
    Session().OperatorId = 1001;
    Session().NonTaxBillOn.clear();
    SysParams = std::make_unique<Tparameter>(Session().SystemCode);
    stay_ = testing::NthStay(1, QStringLiteral("R"));
    SeedSettled();
  }
  // Windows go first, while the session and parameters they were opened with still exist; the
  // database fixture is torn down last.
  void TearDown() override {
    // topLevelWidgets returns its list by value, so deleting windows while walking it does not
    // disturb the loop. This also catches windows left open by a test that stopped at an ASSERT.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<TfrmZYSF_FYXX00_CXJS00*>(w)) delete w;
    // No event loop runs between tests, so deletions queued with deleteLater would stay pending; a
    // null receiver delivers them for every object.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Session() = saved_;
    SettleSession() = SettleSessionValues{};
    insurance::YB() = insurance::YBExchangeValues{};
    SysParams.reset();
    ResetSystemParams();
    DbTest::TearDown();
  }
  void setParam(const QString& name, const QString& value) { testing::SetSystemParam(db(), name, value); }

  // Writes a settlement and the paper it was invoiced on, tied by paper and settlement number. The
  // total is a constant 130, not a sum of the seeded charge lines. The operator is fixed at 1001,
  // which the cashier rule compares with. An empty baby name is bound as a null string.
  void SeedSettlement(qint64 no, qint64 paper, const QString& date, const QString& time, const QString& baby = {}) {
    db().exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, HJJE00, PJH000, JZY000, JZRQ00, JZSJ00, "
              "YEXM00) values (:jz, :zy, :br, :zyh, :xm, 130, :pj, 1001, :rq, :sj, :ye)",
              {{":jz", no}, {":zy", stay_.stay}, {":br", stay_.patient}, {":zyh", stay_.inpatientNo},
               {":xm", stay_.name}, {":pj", paper}, {":rq", date}, {":sj", time},
               {":ye", baby.isEmpty() ? QVariant(QString()) : QVariant(baby)}});
    // Kind 3 is what lets the charge lines be listed and state '0' what lets the picker offer the
    // settlement; tests change one or the other to make the rows disappear. FZPJH0 equal to the
    // paper's own number means the paper stands for itself.
    db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, FZPJH0, PJZT00, ZYID00, JZDH00) values (:pj, 3, :pj, '0', :zy, :jz)",
              {{":pj", paper}, {":zy", stay_.stay}, {":jz", no}});
    db().commit();
  }

  // Builds the common starting data, parents first: the stay, its settlement, the charge documents
  // 9101 and 9102, then a reversal of each kind pointing back at something charged on one of them.
  void SeedSettled() {
    SeedSettleStay(db(), stay_);
    SeedSettlement(kSettlement, 5101, "20261210", "10:00:00");
    // Document 9101 gives two charge lines and 9102 one, which is why the charge list starts with
    // three rows. Passing kSettlement is what makes the documents count as settled.
    SeedDocument(db(), stay_, {9101, "20261205", {{1, "普通床位费", Money::fromCents(3000), 3, Money()},
                                                 {10, "血常规", Money::fromCents(2000), 2, Money()}},
                               {}, {}, kSettlement});
    SeedDocument(db(), stay_, {9102, "20261206", {{11, "尿常规", Money::fromCents(1000), 3, Money()}}, {}, {}, kSettlement});
    // ApproveCharge refuses a line whose SFYDJ0 is '0' or whose CXBZ00 is '-', so the stay's lines
    // are set to '1' and 'Z' to be approvable. This must follow the documents, since it updates
    // the lines they inserted.
    db().exec("update ZY_FYMX00 set SFYDJ0 = '1', CXBZ00 = 'Z' where ZYID00 = :zy", {{":zy", stay_.stay}});
    // The reversed prescription (charged on 9101) and its two reversals.
    const char* rx = "insert into YF_ZYCF00 (CFLSH0, ZYID00, BRID00, ZYH000, BRXM00, CFZJE0, CFZT00, BCCFH0, CZY000, "
                     "DJH000, SRRQ00, SRSJ00) values (:cf, :zy, :br, :zyh, :xm, :je, :zt, :bc, 1001, :dj, '20261211', :sj)";
    // The original 7101 is worth 40 and names charge document 9101. The reversals have no document
    // of their own and only point to 7101 through BCCFH0.
    db().exec(rx, {{":cf", 7101}, {":zy", stay_.stay}, {":br", stay_.patient}, {":zyh", stay_.inpatientNo},
                   {":xm", stay_.name}, {":je", 40}, {":zt", "1"}, {":bc", QVariant()}, {":dj", 9101}, {":sj", "08:00:00"}});
    // Two reversals of -20 each cancel the 40 of 7101 together. Their times differ, 09:00 and
    // 09:30, so that the newest-first order of the list can be checked.
    for (qint64 cf : {7102, 7103})
      db().exec(rx, {{":cf", cf}, {":zy", stay_.stay}, {":br", stay_.patient}, {":zyh", stay_.inpatientNo},
                     {":xm", stay_.name}, {":je", -20}, {":zt", "0"}, {":bc", 7101}, {":dj", QVariant()},
                     {":sj", cf == 7102 ? "09:00:00" : "09:30:00"}});
    // The reversed medical-tech order (charged on 9102) and its reversal.
    db().exec("insert into YJ_YW0000 (YJDJH0, ZYID00, BRID00, XMMC00, ZJE000, CXDJH0, SFDJH0, KDRQ00, KDSJ00) values "
              "(8101, :zy, :br, 'CT', 30, null, 9102, '20261206', '10:00:00')",
              {{":zy", stay_.stay}, {":br", stay_.patient}});
    // Order 8102 takes back the 30 of 8101 through CXDJH0. Its own SFDJH0 is 0, so only the
    // original carries the settled document 9102.
    db().exec("insert into YJ_YW0000 (YJDJH0, ZYID00, BRID00, XMMC00, ZJE000, CXDJH0, SFDJH0, KDRQ00, KDSJ00) values "
              "(8102, :zy, :br, 'CT', -30, 8101, 0, '20261211', '11:00:00')",
              {{":zy", stay_.stay}, {":br", stay_.patient}});
    // The ward's drawn request (charged on 9101) and its return.
    const char* rq = "insert into YF_YZYPSQ (SQID00, ZYID00, ZYH000, BRXM00, YPMC00, YPZSL0, LSDJ00, CXBZ00, QLZT00, "
                     "CZY000, DJH000, YPQLPC, CXPCID, TQDJH0, SRRQ00, SRSJ00) values "
                     "(:id, :zy, :zyh, :xm, '阿莫西林', :sl, 2.5, :cx, :ql, 1001, :dj, :pc, :cp, :tq, '20261211', '12:00:00')";
    // Four units drawn in batch 6101 and charged on 9101; the batch number equals the request
    // number, so a lookup by either finds the row.
    db().exec(rq, {{":id", 6101}, {":zy", stay_.stay}, {":zyh", stay_.inpatientNo}, {":xm", stay_.name}, {":sl", 4},
                   {":cx", "Z"}, {":ql", "1"}, {":dj", 9101}, {":pc", 6101}, {":cp", QVariant()}, {":tq", 9101}});
    // Returns two of the four units, -2 at 2.5 or -5.00, and names the drawn batch 6101 in CXPCID.
    // Its own charge document is still empty.
    db().exec(rq, {{":id", 6102}, {":zy", stay_.stay}, {":zyh", stay_.inpatientNo}, {":xm", stay_.name}, {":sl", -2},
                   {":cx", "-"}, {":ql", "0"}, {":dj", QVariant()}, {":pc", 6102}, {":cp", 6101}, {":tq", 6902}});
    db().commit();
  }

  // Looks up a line number by item name, because the numbers are given out while seeding. It
  // relies on each item name occurring once in the stay.
  qint64 lineOf(const QString& item) {
    return db().scalar("select MXID00 from ZY_FYMX00 where ZYID00 = :zy and XMMC00 = :mc",
                       {{":zy", stay_.stay}, {":mc", item}}).toLongLong();
  }
  // Returns the row as the charge list gives it, so an approval gets the same columns as from the
  // window. Nothing is excluded, so an approved line is still found; a line the list leaves out
  // gives an empty map.
  QVariantMap chargeRow(qint64 line) {
    const PickRows rows = InvoicedChargeLines(db(), stay_.patient, stay_.stay);
    for (int i = 0; i < rows.size(); ++i)
      if (rows.value(i, "MXID00").toLongLong() == line) return rows.row(i);
    return {};
  }
  // Reads one status column for a key. The statement must use :k as its parameter and hold only
  // Latin-1 text.
  QString state(const char* sql, qint64 key) { return db().scalar(QString::fromLatin1(sql), {{":k", key}}).toString(); }

  // Opens the window the way the finder does: mode, then the chosen stay, then the load. The mode
  // has to be set first because the load decides by it which tabs and buttons are offered. The
  // returned pointer is not owned by the caller; TearDown deletes windows still alive.
  TfrmZYSF_FYXX00_CXJS00* openWindow(const QString& mode) {
    auto* f = qobject_cast<TfrmZYSF_FYXX00_CXJS00*>(CreateRegisteredForm("TfrmZYSF_FYXX00_CXJS00"));
    SetFormMode("TfrmZYSF_FYXX00_CXJS00", f, mode);
    QVariantMap row{{"ZYID00", stay_.stay}, {"BRID00", stay_.patient}, {"ZYH000", stay_.inpatientNo},
                    {"XM0000", stay_.name}, {"RYCWH0", "A01"}};
    // The load call below is given only the patient number, so the stay itself has to be handed
    // over here beforehand.
    f->TakeFinderStay(row);
    f->LoadCXJSPatient(stay_.patient);
    // Must be shown before the tests look at its controls: Qt reports isVisible() as false for a
    // child while its window is hidden.
    f->show();
    return f;
  }

  // The session as it was before SetUp changed it, written back in TearDown.
  SessionState saved_;
  // The seeded stay; the helpers take their patient, stay and inpatient numbers from it.
  SettleStaySpec stay_;
};

// The steps share one database and build on each other's updates: the paper kind changed halfway
// stays changed while the ward returns are read, which also shows that this list does not depend
// on it.
TEST_P(ResettleTest, ListsShowTheSettledStaysReversalsWithoutTheExcludedOnes) {
  const PickRows rx = ReversingPrescriptions(db(), stay_.stay);
  ASSERT_EQ(rx.size(), 2);
  EXPECT_EQ(rx.value(0, "CFLSH0").toLongLong(), 7103);  // newest first
  EXPECT_EQ(rx.value(0, "JZDH00").toLongLong(), kSettlement);
  // Excluding 7103 leaves only 7102. The window passes numbers already approved this way, so that
  // they leave the list.
  EXPECT_EQ(ReversingPrescriptions(db(), stay_.stay, {7103}).size(), 1);

  const PickRows orders = ReversingOrders(db(), stay_.stay);
  ASSERT_EQ(orders.size(), 1);
  EXPECT_EQ(orders.value(0, "YJDJH0").toLongLong(), 8102);
  EXPECT_EQ(orders.value(0, "JZDH00").toLongLong(), kSettlement);
  EXPECT_EQ(ReversingOrders(db(), stay_.stay, {8102}).size(), 0);

  const PickRows lines = InvoicedChargeLines(db(), stay_.patient, stay_.stay);
  EXPECT_EQ(lines.size(), 3);
  // Three lines less the two excluded ones leaves the bed charge.
  EXPECT_EQ(InvoicedChargeLines(db(), stay_.patient, stay_.stay, {lineOf("血常规"), lineOf("尿常规")}).size(), 1);
  // A settlement whose paper is not an inpatient invoice lists none.
  db().exec("update ZY_PJSYQK set PLBH00 = 1 where PJH000 = 5101");
  db().commit();
  EXPECT_EQ(InvoicedChargeLines(db(), stay_.patient, stay_.stay).size(), 0);

  const PickRows returns = WardDrugReturns(db(), stay_.stay);
  ASSERT_EQ(returns.size(), 1);
  EXPECT_EQ(returns.value(0, "JZDH00").toLongLong(), kSettlement);
  EXPECT_EQ(WardDrugReturns(db(), stay_.stay, {6102}).size(), 0);
  // Before the request's charge is settled only the refreshed list shows it.
  db().exec("update ZY_BRFY00 set JZDH00 = 0 where DJH000 = 9101");
  db().commit();
  EXPECT_EQ(WardDrugReturns(db(), stay_.stay).size(), 0);
  // The fourth argument set to false drops the condition that the request's charge is settled; the
  // empty list before it excludes nothing.
  EXPECT_EQ(WardDrugReturns(db(), stay_.stay, {}, false).size(), 1);
}

// Refusals come back as a caption and a text, and a refused row must leave the approved items as
// they were.
TEST_P(ResettleTest, ApprovalsKeepToOneSettlementAndItsSettlingCashier) {
  // The second argument turns on the rule that only the cashier who made the settlement may
  // approve its refunds.
  RefundApprovals a(1001, true);
  const PickRows rx = ReversingPrescriptions(db(), stay_.stay);
  // Row 1 is the older reversal, 7102. Approving it also brings in 7103 because both reverse 7101:
  // the original is refunded as a whole or not at all.
  EXPECT_FALSE(a.ApprovePrescription(db(), rx.row(1)).refused());
  // Its sibling comes along.
  ASSERT_EQ(a.items().size(), 2u);
  // Cell 0 holds the reversed document, cell 2 the reversing one, and cell 8 the kind.
  EXPECT_EQ(a.items()[0].cells[0], "7101");
  EXPECT_EQ(a.items()[1].cells[2], "7103");
  EXPECT_EQ(a.items()[0].cells[8], kKindPrescription);
  EXPECT_EQ(a.excludedPrescriptions(), (QList<qint64>{7102, 7103}));
  EXPECT_EQ(a.settlement(), kSettlement);

  struct Case {
    const char* what;
    QVariantMap row;
    QString caption, text;
  };
  // Each bad row is a changed copy; the table still holds valid values. The refusals therefore
  // show that these three rules are judged on the row handed in, and each row breaks just one of
  // them.
  QVariantMap other = chargeRow(lineOf("血常规"));
  other["JZDH00"] = kOtherSettlement;
  QVariantMap foreign = chargeRow(lineOf("血常规"));
  foreign["SFYDJ0"] = "0";
  QVariantMap refunded = chargeRow(lineOf("血常规"));
  refunded["CXBZ00"] = "-";
  const std::vector<Case> cases = {
      {"another settlement", other, "非法退款", "退款只能是同一次结算的费用!"},
      {"not registered at the desk", foreign, "非法操作", "您所选择的退款的项目不是收费处登记的,请重新选择项目进行退款!"},
      {"already refunded", refunded, "非法操作", "您所选择的退款的项目已被退款,请重新选择项目进行退款!"},
  };
  for (const Case& c : cases) {
    const RefundApprovals::Refusal r = a.ApproveCharge(db(), c.row);
    EXPECT_EQ(r.caption, c.caption) << c.what;
    EXPECT_EQ(r.text, c.text) << c.what;
  }
  EXPECT_EQ(a.items().size(), 2u);

  // Another cashier than the settling one is refused by name while the
  // parameter holds, let in without it.
  const QString settler = db().scalar("select ZWXM00 from BM_YGBM00 where YGBH00 = 1001").toString().trimmed();
  // A fresh list per operator, so that the outcome depends on the operator and the rule alone.
  // Operator 1002 did not make the settlement, so the first list refuses and the second, with the
  // rule off, accepts.
  RefundApprovals other1(1002, true);
  const RefundApprovals::Refusal r = other1.ApproveOrder(db(), ReversingOrders(db(), stay_.stay).row(0));
  EXPECT_EQ(r.text, "您的身份非法,系统设定要求冲销操作应该由原结算的操作员(" + settler + ")进行冲销!");
  EXPECT_TRUE(other1.items().empty());
  RefundApprovals other2(1002, false);
  EXPECT_FALSE(other2.ApproveOrder(db(), ReversingOrders(db(), stay_.stay).row(0)).refused());
  EXPECT_EQ(other2.items().size(), 1u);
}

// Items are withdrawn by their position in the approved list, so positions shift after each
// Revoke.
TEST_P(ResettleTest, WithdrawingTakesTheWholeReversedDocumentAndTheLastFreesTheSettlement) {
  RefundApprovals a(1001, false);
  ASSERT_FALSE(a.ApprovePrescription(db(), ReversingPrescriptions(db(), stay_.stay).row(0)).refused());
  ASSERT_FALSE(a.ApproveCharge(db(), chargeRow(lineOf("尿常规"))).refused());
  ASSERT_EQ(a.items().size(), 3u);
  // The line was seeded with 10.00 and 3, so the refund shows 30.00 with its sign turned.
  EXPECT_EQ(a.items()[2].cells[7], "-30.00");
  // For a charge line cell 8 holds the item name, where the other kinds put their kind.
  EXPECT_EQ(a.items()[2].cells[8], "尿常规");

  EXPECT_TRUE(a.Revoke(1));  // either prescription takes both
  // Positions 0 and 1 were 7102 and 7103; the charge moves from position 2 to 0, which is the
  // index used below.
  ASSERT_EQ(a.items().size(), 1u);
  EXPECT_TRUE(a.excludedPrescriptions().isEmpty());
  EXPECT_EQ(a.excludedCharges(), QList<qint64>{lineOf("尿常规")});
  // With one item left position 5 does not exist: the call returns false and changes nothing.
  EXPECT_FALSE(a.Revoke(5));

  // Removing the last item sets the settlement back to 0, so the list is no longer bound to 61001
  // and accepts the charge of 61002 that it would have refused before.
  EXPECT_TRUE(a.Revoke(0));
  EXPECT_TRUE(a.items().empty());
  EXPECT_EQ(a.settlement(), 0);
  QVariantMap other = chargeRow(lineOf("血常规"));
  other["JZDH00"] = kOtherSettlement;
  EXPECT_FALSE(a.ApproveCharge(db(), other).refused());
}

// Confirming is all or nothing: every item must still be in the state it was approved in, or none
// is marked. Each kind has its own mark: 7 for prescriptions, 8 for orders, 9 for ward returns and
// '#' for charge lines.
TEST_P(ResettleTest, ConfirmMarksTheFourKindsOnceAndTheViewListsThem) {
  RefundApprovals a(1001, true);
  ASSERT_FALSE(a.ApprovePrescription(db(), ReversingPrescriptions(db(), stay_.stay).row(0)).refused());
  ASSERT_FALSE(a.ApproveOrder(db(), ReversingOrders(db(), stay_.stay).row(0)).refused());
  ASSERT_FALSE(a.ApproveCharge(db(), chargeRow(lineOf("血常规"))).refused());
  ASSERT_FALSE(a.ApproveDrugReturn(db(), WardDrugReturns(db(), stay_.stay).row(0)).refused());
  // One prescription click gives two items, and the order, the charge and the return one each.
  ASSERT_EQ(a.items().size(), 5u);

  // Another desk, on its own connection, approved the same items.
  std::unique_ptr<Database> desk2 = openSecondConnection("resettle_desk2");
  const std::vector<ApprovedItem> same = a.items();

  EXPECT_TRUE(ConfirmRefundApprovals(db(), a.items()).isEmpty());
  // A transaction that has only read may remain open; one still holding writes would lock the
  // other desk out.
  EXPECT_FALSE(db().inTransaction() && db().holdsWrites());
  EXPECT_EQ(state("select CFZT00 from YF_ZYCF00 where CFLSH0 = :k", 7102), "7");
  EXPECT_EQ(state("select CFZT00 from YF_ZYCF00 where CFLSH0 = :k", 7103), "7");
  EXPECT_EQ(state("select XMZT00 from YJ_YW0000 where YJDJH0 = :k", 8102), "8");
  EXPECT_EQ(state("select QLZT00 from YF_YZYPSQ where YPQLPC = :k", 6102), "9");
  EXPECT_EQ(state("select CXBZ00 from ZY_FYMX00 where MXID00 = :k", lineOf("血常规")), "#");
  // The control line: it was not approved, so it must keep its 'Z'.
  EXPECT_EQ(state("select CXBZ00 from ZY_FYMX00 where MXID00 = :k", lineOf("尿常规")), "Z");

  // The second desk is told; nothing is marked twice or half.
  db().exec("update ZY_FYMX00 set CXBZ00 = 'Z' where MXID00 = :k", {{":k", lineOf("血常规")}});
  db().commit();
  // The result names the items that had moved on, as kind and number: two prescriptions, the order
  // and the return.
  const QStringList moved = ConfirmRefundApprovals(*desk2, same);
  EXPECT_EQ(moved.size(), 4);
  EXPECT_TRUE(moved.contains(kKindOrder + " 8102"));
  // The free line could have been marked but was not, so the four failures undid or prevented the
  // whole confirmation.
  EXPECT_EQ(state("select CXBZ00 from ZY_FYMX00 where MXID00 = :k", lineOf("血常规")), "Z");

  const PickRows confirmed = ConfirmedRefundItems(db(), stay_.stay);
  // Four and not five, because the charge line was set back to 'Z' above.
  ASSERT_EQ(confirmed.size(), 4);
  QStringList kinds;
  for (int i = 0; i < confirmed.size(); ++i) {
    kinds << confirmed.value(i, "SPLBMC").toString();
    EXPECT_EQ(confirmed.value(i, "JZDH00").toLongLong(), kSettlement) << kinds.last().toStdString();
  }
  // Both sides are sorted because the order of the confirmed rows is not what is tested.
  kinds.sort();
  QStringList expected{kKindPrescription, kKindPrescription, kKindOrder, kKindDrugReturn};
  expected.sort();
  EXPECT_EQ(kinds, expected);

  // Nothing to confirm writes nothing.
  EXPECT_TRUE(ConfirmRefundApprovals(db(), {}).isEmpty());
}

TEST_P(ResettleTest, PickerOffersSettlementsWithAValidPaperNewestFirst) {
  // Dated two days after the first settlement, so it must come first. The baby's name is what adds
  // the suffix to the patient's name in the row.
  SeedSettlement(kOtherSettlement, 5102, "20261212", "09:00:00", QStringLiteral("小明"));
  PickRows rows = SettlementsToResettle(db(), stay_.stay);
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows.value(0, "JZDH00").toLongLong(), kOtherSettlement);
  EXPECT_EQ(rows.value(0, "XM0000").toString(), stay_.name + "(婴儿:小明)");
  EXPECT_EQ(rows.value(1, "XM0000").toString(), stay_.name);
  EXPECT_EQ(rows.value(1, "JZFS00").toString(), "全部");
  EXPECT_EQ(rows.value(1, "SYDJH0").toString(), "0");
  EXPECT_EQ(rows.value(1, "BJDJH0").toString(), "0");
  // A paper never split stands for itself, its FZPJH0 empty, as a booking
  // leaves it.
  db().exec("update ZY_PJSYQK set FZPJH0 = null");
  db().commit();
  EXPECT_EQ(SettlementsToResettle(db(), stay_.stay).size(), 2);

  // State '1' makes both papers invalid, which leaves the picker nothing to offer. ChosenRow then
  // gives an empty map, the value a caller can test for.
  db().exec("update ZY_PJSYQK set PJZT00 = '1'");
  db().commit();
  TfrmZYSF_YJJTK0_CXJS00_REG000 picker;
  picker.LoadSettlements(stay_.stay);
  EXPECT_EQ(picker.RowCount(), 0);
  EXPECT_TRUE(picker.ChosenRow().isEmpty());
}

// Follows one refund through two windows: approved and confirmed in the first, then picked up from
// the database by the second. The parameter set first makes approval a separate step, without
// which the second window would start empty.
TEST_P(ResettleTest, RefundApprovalModeApprovesWithdrawsAndConfirmsThroughTheWindow) {
  setParam("ZY_CXJSSFSPYCXJSFKCL", "Y");
  // Collects the messages that would otherwise open modal dialogs and block the test.
  his::testing::RecordingPresenter messages;
  TfrmZYSF_FYXX00_CXJS00* f = openWindow(QStringLiteral("退费审批"));
  EXPECT_EQ(f->windowTitle(), "住院病人退费审批处理");
  // Nothing approved yet: nothing to withdraw, nothing written.
  f->PageControl1->setCurrentIndex(4);
  f->btnShengPiClick();
  EXPECT_EQ(messages.texts(), QStringList{"没有审批项目可以撤消!"});
  // The grid keeps one empty row even when nothing is approved.
  EXPECT_EQ(f->SGridSFXM00->rowCount(), 1);
  messages.clear();
  EXPECT_FALSE(f->btnOK->isVisible());
  EXPECT_FALSE(f->edFPH000->isVisible());
  EXPECT_EQ(f->lbFPH000->text(), "提示：审批后要点审批确定才算完成。");
  EXPECT_EQ(f->edZYH000->text(), stay_.inpatientNo);
  EXPECT_TRUE(f->Pl_YBJSLX->isVisible());  // an insured stay

  // The arguments are the tab and the row. Row 0 works each time because each tab is a list of its
  // own. The four clicks give five items, since the prescription brings its sibling.
  f->SelectListRow(0, 0);
  f->btnShengPiClick();
  f->SelectListRow(1, 0);
  f->btnShengPiClick();
  f->SelectListRow(2, 0);
  f->btnShengPiClick();
  f->SelectListRow(3, 0);
  f->btnShengPiClick();
  EXPECT_EQ(f->Approvals().items().size(), 5u);
  EXPECT_EQ(f->ListRowCount(0), 0);
  // One of the three charge lines has left the list; withdrawing it below brings the count back to
  // three.
  EXPECT_EQ(f->ListRowCount(2), 2);
  EXPECT_EQ(f->SGridSFXM00->rowCount(), 6);  // and the empty row for the next

  // Withdraw the charge line (the last approved before the return).
  f->PageControl1->setCurrentIndex(4);
  EXPECT_EQ(f->btnShengPi->text(), "撤消审批(&P)");
  // The charge is searched for by kind, so the test does not depend on where the approvals placed
  // it.
  int chargeRow = -1;
  for (int i = 0; i < int(f->Approvals().items().size()); ++i)
    if (f->Approvals().items()[i].isCharge()) chargeRow = i;
  ASSERT_GE(chargeRow, 0);
  f->SelectApprovedRow(chargeRow);
  f->btnShengPiClick();
  EXPECT_EQ(f->Approvals().items().size(), 4u);
  EXPECT_EQ(f->ListRowCount(2), 3);

  f->btnSPOKClick();
  EXPECT_TRUE(messages.sawText("审批确定成功！"));
  EXPECT_TRUE(f->Approvals().items().empty());
  // Two prescriptions, the order and the drug return were written; the withdrawn charge was not.
  EXPECT_EQ(ConfirmedRefundItems(db(), stay_.stay).size(), 4);
  messages.clear();
  // A successful confirmation empties the approved list, so a second click finds nothing and only
  // says so.
  f->btnSPOKClick();
  EXPECT_EQ(messages.texts(), QStringList{"没有项目可以审批确定!"});
  f->close();

  // The re-settlement then starts from the confirmed items, on the only tab.
  TfrmZYSF_FYXX00_CXJS00* r = openWindow(QStringLiteral("重新结算"));
  EXPECT_EQ(r->PageControl1->currentIndex(), 4);
  for (int p = 0; p < 4; ++p) EXPECT_FALSE(r->PageControl1->isTabVisible(p));
  EXPECT_FALSE(r->btnShengPi->isVisible());
  // These come from the database, not from the first window, whose own list was already emptied.
  EXPECT_EQ(r->Approvals().items().size(), 4u);
  EXPECT_EQ(r->SGridSFXM00->item(0, 1)->text(), QString::number(kSettlement));
}

TEST_P(ResettleTest, LeavingWithUnconfirmedApprovalsAsksFirst) {
  his::testing::RecordingPresenter messages;
  TfrmZYSF_FYXX00_CXJS00* f = openWindow(QStringLiteral("退费审批"));
  // Turns null when the window is destroyed, so the deletion can be checked without touching a
  // dangling pointer.
  QPointer<QWidget> guard(f);
  f->SelectListRow(2, 0);
  f->btnShengPiClick();
  // Answering no must leave the window open with its approvals; only the second try, answered yes,
  // closes it.
  messages.yesNoAnswers = {false};
  f->BitBtn2Click();
  EXPECT_TRUE(messages.sawText("确定取消病人费用退款操作吗?若退出,您所审批的项目将自动失效!"));
  EXPECT_TRUE(f->isVisible());
  messages.yesNoAnswers = {true};
  f->BitBtn2Click();
  // The window deletes itself through a queued event, which has to be delivered by hand here.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
}

TEST_P(ResettleTest, SettleKindOptionsFollowFeeMaternityAndTheThirdScheme) {
  // The stay's patient is in the city scheme; O80 is a maternity disease.
  db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) select '01', 3, '市医保', '01', '0' "
            "where not exists (select 1 from IC_YBBRLB where YBLB00 = '01' and FBBH00 = 3)");
  db().exec("insert into BM_TYZD00 (NBBH00, ZDMC00, BH0000, MC0000, YXBZ00) values (800101, '生育病种名称维护', 'O80', "
            "'顺产', '1')");
  // This diagnosis applies to every case of the table. That only the case with syParam "1" and
  // maternity on turns to maternity by it shows that the parameter switches the lookup on.
  db().exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00, ZDRQ00) values (800101, :br, :zy, "
            "'3', 'O80', '顺产', '20261201')",
            {{":br", stay_.patient}, {":zy", stay_.stay}});
  db().commit();
  // The first group of fields is the input, the second the expected options. In interfaceAfter "-"
  // means the interface kind is left alone, while an empty string means it is cleared.
  struct Case {
    const char* what;
    int fee;
    QString category, interfaceKind, syParam, maternityOn, member, thirdParam;
    SettleKind checked;
    bool panel, thirdEnabled, noReversal;
    QString interfaceAfter;  // "-" untouched
  };
  const std::vector<Case> cases = {
      {"self-pay", 1, "普通", "", "1", "Y", "0", "Y", SettleKind::SelfPay, false, false, true, "-"},
      {"ordinary insured", 3, "普通", "", "0", "Y", "0", "N", SettleKind::Ordinary, true, false, false, "-"},
      {"maternity by interface", 3, "普通", "SY", "0", "Y", "0", "N", SettleKind::Maternity, true, false, false, "sy"},
      {"maternity by category", 3, "生育", "", "0", "Y", "0", "N", SettleKind::Maternity, true, false, false, "sy"},
      {"maternity by diagnosis", 3, "普通", "", "1", "Y", "0", "N", SettleKind::Maternity, true, false, false, "-"},
      {"maternity interface off", 3, "生育", "", "1", "N", "0", "N", SettleKind::Ordinary, true, false, false, ""},
      {"work injury is not maternity here", 3, "工伤", "", "0", "Y", "0", "N", SettleKind::Ordinary, true, false,
       false, "-"},
      {"third scheme member", 3, "普通", "", "0", "Y", "1", "Y", SettleKind::Third, true, true, false, "-"},
      {"third scheme, not a member", 3, "普通", "", "0", "Y", "0", "Y", SettleKind::Ordinary, true, true, false, "-"},
      {"third scheme off", 3, "普通", "", "0", "Y", "1", "N", SettleKind::Ordinary, true, false, false, "-"},
  };
  for (const Case& c : cases) {
    insurance::YBExchangeSettings s;
    s.paramSFQYSYJK = c.syParam;
    s.paramGSSYJKQY = c.maternityOn;
    SettleKindInputs in;
    in.fee = c.fee;
    in.admissionCategory = c.category;
    in.interfaceKindUpper = c.interfaceKind;
    in.patient = stay_.patient;
    in.stay = stay_.stay;
    in.thirdSchemeMember = c.member;
    in.thirdSchemeParam = c.thirdParam;
    // With this set, the maternity interface being off (parameter "N") turns a maternity stay back
    // to Ordinary and clears the interface kind, as the "maternity interface off" case expects.
    in.maternityOffUnchecks = true;
    const SettleKindOptions o = ChooseSettleKind(db(), s, in);
    EXPECT_EQ(o.checked, c.checked) << c.what;
    EXPECT_EQ(o.panelShown, c.panel) << c.what;
    EXPECT_EQ(o.thirdEnabled, c.thirdEnabled) << c.what;
    EXPECT_EQ(o.noReversal, c.noReversal) << c.what;
    // setInterfaceKind tells an untouched interface kind from one set to empty; comparing the
    // string alone would mix the two up.
    EXPECT_EQ(o.setInterfaceKind ? o.interfaceKind : QStringLiteral("-"), c.interfaceAfter) << c.what;
  }
  // The settlement window's own options: a work-injury admission is
  // maternity there, and the maternity interface off keeps the choice.
  insurance::YBExchangeSettings s;
  s.paramSFQYSYJK = "0";
  s.paramGSSYJKQY = "N";
  SettleKindInputs in;
  in.fee = 3;
  in.admissionCategory = "工伤";
  // The one input that differs for the category: the same work-injury admission gave Ordinary in
  // the table above. No patient or stay is given, so the result rests on the category alone.
  in.workInjuryIsMaternity = true;
  const SettleKindOptions o = ChooseSettleKind(db(), s, in);
  EXPECT_EQ(o.checked, SettleKind::Maternity);
  EXPECT_EQ(o.interfaceKind, "");
}

// The load as a table of the finder's mode and the separate-approval
// setting: what the window offers, its caption, and the confirmed items it
// starts from when approval is a step of its own.
TEST_P(ResettleTest, TheLoadOffersWhatTheModeAndTheApprovalSettingAsk) {
  {
    // Confirms order 8102 beforehand, so that a load reading the confirmed items has exactly one
    // to find. The block ends the local list, leaving only what is in the database.
    RefundApprovals a(1001, false);
    ASSERT_FALSE(a.ApproveOrder(db(), ReversingOrders(db(), stay_.stay).row(0)).refused());
    ASSERT_TRUE(ConfirmRefundApprovals(db(), a.items()).isEmpty());
  }
  struct Case {
    const char* word;
    const char* separate;
    int mode;
    QString title;
    bool listsShown, approveShown, resettleShown;
    int page;
    size_t approved;
  };
  const QString resettle = QStringLiteral("病人费用重新结算处理"), approval = QStringLiteral("住院病人退费审批处理");
  // Only a re-settling mode together with "Y" hides the four lists and starts on tab 4 with the
  // confirmed item. With "N" the item is in the database too but is not loaded, and the approval
  // mode ignores the setting.
  const std::vector<Case> cases = {
      {"重新结算", "N", kResettle, resettle, true, true, true, 0, 0},
      {"重新结算", "Y", kResettle, resettle, false, false, true, 4, 1},
      {"逃跑病人重新结算", "N", kResettleAbsconded, resettle, true, true, true, 0, 0},
      {"逃跑病人重新结算", "Y", kResettleAbsconded, resettle, false, false, true, 4, 1},
      {"退费审批", "N", kRefundApprovalOnly, approval, true, true, false, 0, 0},
      {"退费审批", "Y", kRefundApprovalOnly, approval, true, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.word) + " " + c.separate;
    // Set before the window opens, because it is the load that reads it.
    setParam("ZY_CXJSSFSPYCXJSFKCL", c.separate);
    TfrmZYSF_FYXX00_CXJS00* f = openWindow(QString::fromUtf8(c.word));
    EXPECT_EQ(f->Mode(), c.mode) << what;
    EXPECT_EQ(f->windowTitle(), c.title) << what;
    for (int p = 0; p < 4; ++p) EXPECT_EQ(f->PageControl1->isTabVisible(p), c.listsShown) << what << " page " << p;
    EXPECT_EQ(f->btnShengPi->isVisible(), c.approveShown) << what;
    EXPECT_EQ(f->btnSPOK->isVisible(), c.approveShown) << what;
    EXPECT_EQ(f->btnOK->isVisible(), c.resettleShown) << what;
    EXPECT_EQ(f->edFPH000->isVisible(), c.resettleShown) << what;
    EXPECT_EQ(f->PageControl1->currentIndex(), c.page) << what;
    EXPECT_EQ(f->Approvals().items().size(), c.approved) << what;
    f->close();
  }
}

// The caption tells whether the stay's single disease is registered, only
// where the stay's insurance centre keeps quotas, after the invoicing
// system's state; the load leaves the stay's single-disease, identity and
// work-injury values for the re-settlement's insurer steps.
TEST_P(ResettleTest, TheCaptionTellsTheSingleDiseaseAndTheInvoicingState) {
  db().exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) select '01', 3, '市医保', '01', '0' "
            "where not exists (select 1 from IC_YBBRLB where YBLB00 = '01' and FBBH00 = 3)");
  db().exec("update ZY_BRXXB0 set GSDJH0 = 'GS9' where ZYID00 = :zy", {{":zy", stay_.stay}});
  db().commit();
  // A process-wide hook, replaced for this test and put back at the end. The checks in between are
  // EXPECTs, which do not leave the test early.
  const auto status = Services().invoicingStatusText;
  Services().invoicingStatusText = [](int kind) { return kind == 1 ? QStringLiteral("-开票系统[1]") : QStringLiteral("-?"); };
  struct Case {
    const char* what;
    bool quotas;
    QString code, name;
    const char* invoicing;
    QString suffix, flag;
  };
  // Without quotas the flag is "-1" and the caption stays plain even though the stay has a disease
  // code; with quotas the flag is the centre's code "01". In the last case the invoicing text
  // comes before the disease text.
  const std::vector<Case> cases = {
      {"no quotas in the centre", false, "D01", "阑尾炎", "N", "", "-1"},
      {"registered", true, "D01", "阑尾炎", "N", "【单病种已登记 编码:D01 名称:阑尾炎】", "01"},
      {"not registered", true, "", "", "N", "【单病种未登记】", "01"},
      {"invoicing system on", true, "", "", "Y", "-开票系统[1]【单病种未登记】", "01"},
  };
  for (const Case& c : cases) {
    // The cases share one database, so the quota row of the case before has to go first.
    db().exec("delete from BM_DBZDEB where YBZXLB = '01'");
    if (c.quotas)
      db().exec("insert into BM_DBZDEB (DBZBM0, DBZMC0, YBZXLB, YBBRLB, YBHDJE, YYCDJE) values ('D01', '阑尾炎', '01', "
                "'01', 3000, 500)");
    db().exec("update ZY_BRXXB0 set DBZBM0 = :c, DBZMC0 = :n where ZYID00 = :zy",
              {{":c", c.code}, {":n", c.name}, {":zy", stay_.stay}});
    db().commit();
    setParam("ZY_SFQYCZPJKPJK", c.invoicing);
    // The switch is set both as a stored parameter and in the values held in memory, so the two
    // agree when the window loads.
    Params().InvoicingSystemOn = QString::fromLatin1(c.invoicing);
    // Starts at "Y" on purpose, so that the "N" checked below proves the load wrote it.
    SettleSession().CurInpatient.DBZFlag = QStringLiteral("Y");
    TfrmZYSF_FYXX00_CXJS00* f = openWindow(QStringLiteral("重新结算"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("病人费用重新结算处理") + c.suffix) << c.what;
    EXPECT_EQ(SettleSession().DBZInterfaceFlag, c.flag) << c.what;
    EXPECT_EQ(SettleSession().DBZRegCode, c.code) << c.what;
    EXPECT_EQ(SettleSession().CurInpatient.DBZStayName, c.name) << c.what;
    EXPECT_EQ(SettleSession().CurInpatient.DBZFlag, "N") << c.what;
    EXPECT_EQ(insurance::YB().WorkInjuryRegNo, "GS9") << c.what;
    EXPECT_EQ(insurance::YB().YBRequestSfzhao, "110101199001011234") << c.what;
    f->close();
  }
  Services().invoicingStatusText = status;
  Params().InvoicingSystemOn.clear();
}

// The invoice number comes from the cashier's batch only when numbers are
// kept by batch, and the re-declaration is offered only for a stay whose
// work-injury declaration is on file.
TEST_P(ResettleTest, TheWindowTakesTheCashiersBatchAndTheWorkInjuryDeclaration) {
  struct Case {
    const char* what;
    const char* receiptMode;
    bool batch;
    QString declaration;
    bool declared;
    QString invoice;
    bool invoiceReadOnly;
    QString sentFlag, serial;
    bool redeclare;
  };
  // In batch mode the number is read-only, even when no batch is there and it shows "0". The
  // re-declaration needs both a registration number and a declaration row: GS01 without the row
  // leaves the serial at "0" and the button hidden.
  const std::vector<Case> cases = {
      {"numbers by batch", "1", true, "", false, "00000123", true, "1", "0", false},
      {"by batch, none issued", "1", false, "", false, "0", true, "", "0", false},
      {"typed numbers", "0", true, "", false, "0", false, "", "0", false},
      {"declared work injury", "0", false, "GS01", true, "0", false, "", "L77", true},
      {"work injury not declared", "0", false, "GS01", false, "0", false, "", "0", false},
  };
  for (const Case& c : cases) {
    const std::string what = c.what;
    db().exec("delete from BM_PJLYQK where PJSYR0 = 1001 and PJLXBM = 3");
    if (c.batch)
      db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQSH0, PJZZH0, PJDQH0, SYBZ00, FSJKBZ) values "
                "(61901, 3, 1001, '00000100', '00000199', '00000123', 'Y', '1')");
    db().exec("delete from ZY_GSSBDJ where ZYID00 = :zy", {{":zy", stay_.stay}});
    // The trailing blank in 'L77 ' checks that the serial number is trimmed when it is read.
    if (c.declared)
      db().exec("insert into ZY_GSSBDJ (ZYID00, GSDJH0, DJLSH0) values (:zy, :gs, 'L77 ')",
                {{":zy", stay_.stay}, {":gs", c.declaration}});
    db().exec("update ZY_BRXXB0 set GSDJH0 = :gs where ZYID00 = :zy",
              {{":gs", c.declaration.isEmpty() ? QVariant() : QVariant(c.declaration)}, {":zy", stay_.stay}});
    db().commit();
    setParam("ZY_PJHSC0", c.receiptMode);
    TfrmZYSF_FYXX00_CXJS00* f = openWindow(QStringLiteral("重新结算"));
    EXPECT_EQ(f->edFPH000->text(), c.invoice) << what;
    EXPECT_EQ(f->edFPH000->isReadOnly(), c.invoiceReadOnly) << what;
    EXPECT_EQ(f->InvoiceSentFlag, c.sentFlag) << what;
    EXPECT_EQ(f->WorkInjurySerialNo, c.serial) << what;
    EXPECT_EQ(f->btnGSFYSB->isVisible(), c.redeclare) << what;
    f->close();
  }
}

// The re-settlement first asks about the refunds of charges not settled yet,
// which a correction of those charges takes, not a re-settlement.
TEST_P(ResettleTest, UncorrectedRefundsOfUnsettledChargesAreNamed) {
  struct Case {
    const char* what;
    QList<qint64> reopened;  // charge documents no longer settled
    QString text;
  };
  // Opening 9101 names the prescriptions, since 7101 was charged there; opening 9102 adds the
  // medical-tech order 8101. The ward request was charged on 9101 too but adds no text.
  const std::vector<Case> cases = {
      {"all settled", {}, ""},
      {"the prescription's document open", {9101}, "处方费用未更正,"},
      {"both documents open", {9101, 9102}, "处方费用未更正,医技费用未更正,"},
  };
  for (const Case& c : cases) {
    // Settles both documents again before the case's own are reopened, so that no case inherits
    // from the one before.
    db().exec("update ZY_BRFY00 set JZDH00 = :n where ZYID00 = :z", {{":n", kSettlement}, {":z", stay_.stay}});
    for (qint64 d : c.reopened) db().exec("update ZY_BRFY00 set JZDH00 = 0 where DJH000 = :d", {{":d", d}});
    db().commit();
    EXPECT_EQ(UncorrectedRefunds(db(), stay_.stay), c.text) << c.what;
  }
}

// "重新结算(&Q)"'s checks before the picker, in their order, as a table:
// each refusal or "否" stops the click with its text and writes nothing.
TEST_P(ResettleTest, TheChecksBeforeThePickerStopWithTheirTexts) {
  struct Case {
    const char* what;
    // Run inside the loop after the reset, not when the table is built; it makes just the one
    // check under test fail.
    std::function<void()> arrange;
    QString typedInvoice;  // empty: as the window shows it
    QString caption, text;
  };
  const std::vector<Case> cases = {
      {"an identity number the check refuses",
       [this] {
         setParam("ZY_JSSFZJYXZTS", "0,Y");
         db().exec("update BM_BRXXB0 set BRZJBH = '123' where BRID00 = :b", {{":b", stay_.patient}});
       },
       "", "身份证校验失败", "结算失败,请正确填写身份证后再结算!"},
      {"an invoice number used meanwhile, not renewed",
       [this] {
         setParam("ZY_PJHSC0", "1");
         db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQSH0, PJZZH0, PJDQH0, SYBZ00, FSJKBZ) values "
                   "(61902, 3, 1001, '00000100', '00000199', '00000123', 'Y', '1')");
       },
       "00000999", "票据序号错误提示",
       "发票序号[00000999]已被使用,请确认[是][否]重新生成新发票序号？新发票序号[00000123]"},
      {"no invoices issued to the cashier",
       [this] {
         setParam("ZY_PJHSC0", "1");
         setParam("ZY_PJWLYBNSY", "Y");
       },
       "", "提示", "未领用票据不能操作系统！"},
      {"refunds of unsettled charges not corrected",
       [this] { db().exec("update ZY_BRFY00 set JZDH00 = 0 where DJH000 = 9101"); }, "", "结算确认",
       "该住院病人还有处方费用未更正,是否继续进行重新结算吗?"},
  };
  const QString settlements = QStringLiteral("select count(*) from ZY_JZB000");
  const int before = db().scalar(settlements).toInt();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sets every condition the checks look at back to passing, so the single message of a case can
    // only come from what its arrange step changed.
    setParam("ZY_JSSFZJYXZTS", "0,N");
    setParam("ZY_PJHSC0", "0");
    setParam("ZY_PJWLYBNSY", "N");
    db().exec("update BM_BRXXB0 set BRZJBH = '110101199001011234' where BRID00 = :b", {{":b", stay_.patient}});
    db().exec("delete from BM_PJLYQK where PJSYR0 = 1001 and PJLXBM = 3");
    db().exec("update ZY_BRFY00 set JZDH00 = :n where ZYID00 = :z", {{":n", kSettlement}, {":z", stay_.stay}});
    c.arrange();
    db().commit();
    his::testing::RecordingPresenter messages;
    // Each question is answered no, which must stop the click just as a refusal does.
    messages.yesNoAnswers = {false};
    TfrmZYSF_FYXX00_CXJS00* f = openWindow(QStringLiteral("重新结算"));
    // Set from code because the field is read-only to the user in batch mode.
    if (!c.typedInvoice.isEmpty()) f->edFPH000->setText(c.typedInvoice);
    f->btnOKClick();
    // Exactly one message shows that the click stopped at this check and did not go on to the
    // next. It is an ASSERT because the lines below index the first message.
    ASSERT_EQ(messages.shown.size(), 1) << messages.texts().join(" | ").toStdString();
    EXPECT_EQ(messages.shown[0].caption, c.caption);
    // Only the end is compared, so a lead-in before the text is allowed.
    EXPECT_TRUE(messages.shown[0].text.endsWith(c.text)) << messages.shown[0].text.toStdString();
    EXPECT_TRUE(f->btnOK->isEnabled());
    EXPECT_FALSE(db().inTransaction() && db().holdsWrites());
    EXPECT_EQ(db().scalar(settlements).toInt(), before);
    f->close();
  }
}

// The demo's stay awaiting refund approval: the four lists show its
// reversals of the one settlement, the picker offers that settlement, and
// approval is a step of its own there.
TEST_P(ResettleTest, DemoStayAwaitsRefundApproval) {
  schema::seedSettlementStays(db());
  schema::seedResettlementDemo(db());
  // The second call must add nothing; duplicated rows would break the counts checked below.
  schema::seedResettlementDemo(db());  // once only
  const qint64 stay = 514, patient = 90014;
  const PickRows settlements = SettlementsToResettle(db(), stay);
  ASSERT_EQ(settlements.size(), 1);
  const qint64 settlement = settlements.value(0, "JZDH00").toLongLong();
  EXPECT_EQ(settlements.value(0, "HJJE00").toDouble(), 100.0);
  struct Case {
    const char* what;
    PickRows rows;
    int count;
  };
  const std::vector<Case> cases = {
      {"prescriptions", ReversingPrescriptions(db(), stay), 2},
      {"orders", ReversingOrders(db(), stay), 1},
      {"charge lines", InvoicedChargeLines(db(), patient, stay), 4},
      {"drug returns", WardDrugReturns(db(), stay), 1},
  };
  for (const Case& c : cases) {
    // An ASSERT, so that a wrong count stops the test before the rows are compared with the
    // settlement.
    ASSERT_EQ(c.rows.size(), c.count) << c.what;
    for (int i = 0; i < c.rows.size(); ++i) EXPECT_EQ(c.rows.value(i, "JZDH00").toLongLong(), settlement) << c.what;
  }
  EXPECT_EQ(db().scalar("select VALUE0 from XT_XTCS00 where NAME00 = 'ZY_CXJSSFSPYCXJSFKCL'").toString(), "Y");
  // The detail lines of the settlement must add up to its header total, checked above as 100.
  EXPECT_EQ(db().scalar("select sum(XMJE00) from ZY_JZMX00 where JZDH00 = :n", {{":n", settlement}}).toDouble(), 100.0);
}

// The load returns the undrawn drugs first when the parameter asks it: each
// return committed on its own, an error shown while the load goes on, and
// only the first pharmacy and ward's return requests confirmed.
TEST_P(ResettleTest, TheLoadReturnsUndrawnDrugsFirstWhenAsked) {
  // Return 6102 is placed at pharmacy 401 and 6103 below at 402, both for ward 301. They form two
  // groups, of which only the first, 401 with 301, is to be confirmed.
  db().exec("update YF_YZYPSQ set YFBMBH = 401, BQBMBH = 301, CH0000 = 'A01' where YPQLPC = 6102");
  db().exec("insert into YF_YZYPSQ (SQID00, ZYID00, ZYH000, BRXM00, YPMC00, YPZSL0, LSDJ00, CXBZ00, QLZT00, CZY000, "
            "YPQLPC, CXPCID, TQDJH0, YFBMBH, BQBMBH, CH0000) values (6103, :zy, :zyh, :xm, '维生素C', -1, 1, '-', '0', "
            "1001, 6103, 6101, 6903, 402, 301, 'A02')",
            {{":zy", stay_.stay}, {":zyh", stay_.inpatientNo}, {":xm", stay_.name}});
  // A reversing prescription the pharmacy's procedure refuses.
  db().exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, BRID00, ZYH000, CFZT00, BCCFH0, CZY000) values (0, :zy, :br, :zyh, "
            "'0', 7101, 1001)",
            {{":zy", stay_.stay}, {":br", stay_.patient}, {":zyh", stay_.inpatientNo}});
  db().commit();
  his::testing::RecordingPresenter messages;

  // First the control run: with the parameter off the load must neither change a state nor report
  // an error.
  setParam("XT_TFXYSHBZ", "N");
  openWindow(QStringLiteral("退费审批"))->close();
  EXPECT_EQ(state("select CFZT00 from YF_ZYCF00 where CFLSH0 = :k", 7102), "0");
  EXPECT_TRUE(messages.texts().isEmpty());

  setParam("XT_TFXYSHBZ", "Y");
  TfrmZYSF_FYXX00_CXJS00* f = openWindow(QStringLiteral("退费审批"));
  // Both good prescriptions reach state 5 although another one fails, so the failure did not undo
  // them.
  EXPECT_EQ(state("select CFZT00 from YF_ZYCF00 where CFLSH0 = :k", 7102), "5");
  EXPECT_EQ(state("select CFZT00 from YF_ZYCF00 where CFLSH0 = :k", 7103), "5");
  EXPECT_EQ(state("select QLZT00 from YF_YZYPSQ where YPQLPC = :k", 6102), "5");
  // The request of the second pharmacy stays at 0, untouched by the load.
  EXPECT_EQ(state("select QLZT00 from YF_YZYPSQ where YPQLPC = :k", 6103), "0");
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_EQ(messages.shown[0].caption, "错误");
  EXPECT_TRUE(messages.shown[0].text.contains("处方号不能为空!")) << messages.shown[0].text.toStdString();
  EXPECT_FALSE(db().holdsWrites());
  // The load went on: the returned prescriptions and the refused one await
  // approval.
  EXPECT_EQ(f->ListRowCount(0), 3);
}

// Value-parameterized tests run only when instantiated; without this line the cases above would
// not be run.
HIS_INSTANTIATE_DB_TEST(ResettleTest);

}  // namespace
}  // namespace his::settlement
