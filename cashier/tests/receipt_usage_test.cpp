// The usage return's count over a run of serials: the same letters and
// length asked of both ends, letters gathered wherever they stand, the used
// papers' count and amount and the voided serials; and the return's paper
// read whole from its two parameters.
#include <gtest/gtest.h>

#include "cashier/receipt_usage_service.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::cashier;
using his::testing::DbTest;

namespace {

// The papers are placed around the run AB0001 to AB0100 of kind 3: AB0101 lies just past its end,
// AB0002 is of kind 8, AC0002 has other letters, and AB00010 sorts between the two ends as text
// but is one character longer.
class ReceiptUsageTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // A skip or fatal failure in the base SetUp leaves that function alone; without this check the
    // statements below would still run.
    if (IsSkipped() || HasFatalFailure()) return;
    db().exec("delete from ZY_PJSYQK");
    struct Paper {
      qint64 id;
      int kind;
      const char* serial;
      const char* state;
      const char* cash;
      const char* transfer;
      const char* card;
    } papers[] = {{1, 3, "AB0001", "0", "10.10", "0", "0"},  {2, 3, "AB0050", "0", "0", "20.20", "0.30"},
                  {3, 3, "AB0100", "1", "5", "0", "0"},      {4, 3, "AB0101", "0", "99", "0", "0"},
                  {5, 8, "AB0002", "0", "7", "0", "0"},      {6, 3, "AB00010", "0", "8", "0", "0"},
                  {7, 3, "AC0002", "0", "6", "0", "0"},      {8, 3, "AB0060", "1", "0", "0", "0"}};
    for (const Paper& p : papers)
      db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, XJJE00, ZZJE00, YHKJE0, JKDID0) values "
                "(:id, :k, :x, :s, :c, :t, :b, 0)",
                {{":id", p.id}, {":k", p.kind}, {":x", p.serial}, {":s", p.state}, {":c", p.cash},
                 {":t", p.transfer}, {":b", p.card}});
    db().commit();
  }
};

// Digits are dropped and the letters joined, so A1B2 gives AB; a serial of digits alone gives an
// empty text.
TEST(ReceiptUsageLetters, GatheredWhereverTheyStand) {
  EXPECT_EQ(SerialLetters("A1B2"), "AB");
  EXPECT_EQ(SerialLetters("AB0001"), "AB");
  EXPECT_EQ(SerialLetters("0001"), "");
}

// The first run counts AB0001 with 10.10 and AB0050 with 20.20 + 0.30, so 2 papers and 30.60; the
// 5 on the voided AB0100 stays out of the amount. A1B2 to AB12 is accepted, as both ends have the
// letters AB and four characters, and finding no paper is a count of 0, not a refusal.
TEST_P(ReceiptUsageTest, TheRunIsCountedOrRefused) {
  struct Case {
    const char* first;
    const char* last;
    const char* refusal;
    bool focusLast;
    const char* usedCount;
    const char* usedAmount;
    QStringList voided;
  } cases[] = {
      {"AB0001", "AB0100", "", false, "2", "30.60", {"AB0060", "AB0100"}},
      {"AB0001", "AC0100", "输入号码前缀不同,不在一个号码段不能统计!", false, "0", "0", {}},
      {"0001", "00100", "输入号码长度不同,不在一个号码段不能统计!", false, "0", "0", {}},
      {"A1B2", "AB12", "", false, "0", "0", {}},
      {"AB0200", "AB0300", "", false, "0", "0", {}},
      {"", "AB0100", "请输入票据起讫号!", false, "0", "0", {}},
      {"AB0001", "", "请输入票据起讫号!", true, "0", "0", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + "-" + c.last);
    const ReceiptUsage u = CountReceiptUsage(db(), 3, c.first, c.last);
    EXPECT_EQ(u.refusal.toStdString(), std::string(c.refusal));
    EXPECT_EQ(u.focusLast, c.focusLast);
    EXPECT_EQ(u.usedCount.toStdString(), std::string(c.usedCount));
    EXPECT_EQ(u.usedAmount.toStdString(), std::string(c.usedAmount));
    // The voided serials are expected in serial order, not in order of entry: AB0100 was inserted
    // before AB0060.
    EXPECT_EQ(u.voided, c.voided);
    EXPECT_EQ(u.voidedCount, int(c.voided.size()));
  }
}

TEST_P(ReceiptUsageTest, TheReturnsPaperIsReadWhole) {
  struct Case {
    const char* margins;
    const char* size;
    double left, right, width, height;
    bool error;
  } cases[] = {
      {nullptr, nullptr, 10, 10, 194, 106.1, false},
      {"12,8.5", "210,106.1", 12, 8.5, 210, 106.1, false},
      {"12", "210,106.1", 10, 10, 194, 106.1, true},
      {"10,10", "x,100", 10, 10, 194, 106.1, true},
  };
  for (const Case& c : cases) {
    // Both parameters are removed first, so a null in a case means no row at all; that is how the
    // first case reaches the defaults 10, 10, 194 and 106.1.
    db().exec("delete from XT_XTCS00 where NAME00 in ('ZY_PJHXTOPLEFT', 'ZY_PJHXWIDTHHEIGH')");
    // The first number is the left margin and the second the right; a lone 12 is an error, not a
    // left margin with a default right.
    if (c.margins) db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('ZY_PJHXTOPLEFT', :v)", {{":v", c.margins}});
    if (c.size) db().exec("insert into XT_XTCS00 (NAME00, VALUE0) values ('ZY_PJHXWIDTHHEIGH', :v)", {{":v", c.size}});
    db().commit();
    const ReturnPaper p = ReadReturnPaper(db());
    EXPECT_EQ(!p.error.isEmpty(), c.error) << (c.margins ? c.margins : "-");
    if (c.error) continue;
    EXPECT_DOUBLE_EQ(p.left, c.left);
    EXPECT_DOUBLE_EQ(p.right, c.right);
    EXPECT_DOUBLE_EQ(p.width, c.width);
    EXPECT_DOUBLE_EQ(p.height, c.height);
  }
}

HIS_INSTANTIATE_DB_TEST(ReceiptUsageTest);

}  // namespace
