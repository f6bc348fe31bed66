#include <gtest/gtest.h>

#include "cashier/receipt_number_service.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::cashier;
using his::testing::DbTest;

namespace {

class ReceiptNumberServiceTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    db().exec("delete from BM_PJLYQK");
  }
  void addRange(qint64 id, int kind, int holder, const QString& current, const QString& inUse = "Y") {
    db().exec("insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0, PJQZMC, PJQSH0, PJZZH0, PJDQH0, SYBZ00, PJFFRQ, CZY000) "
              "values (:id, :k, :h, ' ', '000001', '999999', :c, :y, '20261201', 0)",
              {{":id", id}, {":k", kind}, {":h", holder}, {":c", current}, {":y", inUse}});
  }
};

// Operator 3 holds a deposit-receipt range and operator 8 an invoice range,
// so a routine that hands the function its arguments the wrong way round reads
// the other operator's number.
TEST_P(ReceiptNumberServiceTest, EachRoutineHandsItsFunctionKindAndOperatorInItsOwnOrder) {
  addRange(1, 8, 3, "800003");
  addRange(2, 3, 8, "300008");
  addRange(3, 4, 1205, "401205");
  struct Case { ReceiptKind kind; int op; const char* expected; };
  const Case cases[] = {
      {ReceiptKind::DepositReceipt, 3, "800003"},
      {ReceiptKind::Invoice, 8, "300008"},
      {ReceiptKind::RefundReceipt, 1205, "401205"},
      {ReceiptKind::DepositReceipt, 1205, "0"},  // no range of that kind: "0"
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetCurrentPJH(db(), c.kind, c.op), c.expected) << c.op;
    EXPECT_EQ(GetCurrentPJXH(db(), c.kind, c.op), c.expected) << c.op;
  }
}

TEST_P(ReceiptNumberServiceTest, OnlyTheRangeInUseCountsAndOnlyTheInvoiceNumberIsTrimmed) {
  addRange(1, 3, 1001, "00000050", "N");
  addRange(2, 8, 1001, "00000060", "N");
  EXPECT_EQ(GetCurrentFPNumber(db(), "1", 1001), "0");
  EXPECT_EQ(GetCurrentPJH(db(), ReceiptKind::DepositReceipt, 1001), "0");
  // A number stored with blanks around it (written by an older program).
  addRange(3, 3, 1001, " 00000051 ");
  addRange(4, 8, 1001, " 00000061 ");
  EXPECT_EQ(GetCurrentFPNumber(db(), "1", 1001), "00000051");
  EXPECT_EQ(GetCurrentPJH(db(), ReceiptKind::DepositReceipt, 1001), " 00000061 ");
  EXPECT_EQ(GetCurrentPJXH(db(), ReceiptKind::DepositReceipt, 1001), " 00000061 ");
}

TEST_P(ReceiptNumberServiceTest, InvoiceNumberIsZeroWithoutTheStockAndAsksNothing) {
  addRange(1, 3, 1001, "00000051");
  Database never("never_connected");  // any statement on it would throw
  for (const char* mode : {"0", "", " 1", "2"}) EXPECT_EQ(GetCurrentFPNumber(never, mode, 1001), "0") << mode;
  EXPECT_THROW(GetCurrentFPNumber(never, "1", 1001), DbError);
  EXPECT_EQ(GetCurrentFPNumber(db(), "1", 1001), "00000051");
}

HIS_INSTANTIATE_DB_TEST(ReceiptNumberServiceTest);

}  // namespace
