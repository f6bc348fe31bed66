// The swap of two misfed papers' serials: only the operator's printed papers
// are found, a serial found twice is refused, two hand-ins are refused with
// both numbers, the swap itself exchanges the serials, and a hand-in
// registered while the cashier answers stops it.
#include <gtest/gtest.h>
#include <thread>

#include "cashier/receipt_swap_service.h"
#include "testing/db_fixture.h"
#include "testing/workstations.h"

using namespace his;
using namespace his::cashier;
using his::testing::DbTest;

namespace {

constexpr int kLi = 2001, kWang = 2002;

class ReceiptSwapTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    db().exec("delete from ZY_PJSYQK");
    struct Paper {
      qint64 id;
      int holder;
      const char* serial;
      const char* patient;
      const char* printed;
      int handIn;
    } papers[] = {{1, kLi, "0000101", "张一", "Y", 0},  {2, kLi, "0000102", "张二", "Y", 0},
                  {3, kLi, "0000103", "张三", "Y", 7},  {4, kWang, "0000104", "王四", "Y", 0},
                  {5, kLi, "0000105", "张五", "N", 0},  {6, kLi, "0000106", "张六", "Y", 0},
                  {7, kLi, "0000106", "张七", "Y", 0}};
    for (const Paper& p : papers)
      db().exec("insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJXH00, CZY000, CZYXM0, XM0000, SFDY00, JKDID0, "
                "PJZT00) values (:id, 8, '预交金收据', :x, :h, '李收费', :n, :y, :j, '0')",
                {{":id", p.id}, {":x", p.serial}, {":h", p.holder}, {":n", p.patient}, {":y", p.printed},
                 {":j", p.handIn}});
    db().commit();
  }
  QString serialOf(qint64 paper) {
    return db().scalar("select PJXH00 from ZY_PJSYQK where PJH000 = :p", {{":p", paper}}).toString();
  }
};

TEST_P(ReceiptSwapTest, OnlyTheOperatorsPrintedPapersOfOneHandInSwap) {
  struct Case {
    const char* serial;
    const char* which;
    const char* refusal;
    const char* patient;
  } cases[] = {
      {"0000101", "a", "", "张一"},
      {"0000104", "a", "未找到您输入的互换的票据序号a(0000104)对应的信息，请重新输入！", ""},
      {"0000105", "b", "未找到您输入的互换的票据序号b(0000105)对应的信息，请重新输入！", ""},
      {"0000106", "b", "系统找到重复的互换的票据序号b(0000106)的信息，系统无法操作！", ""},
      {"101", "a", "未找到您输入的互换的票据序号a(101)对应的信息，请重新输入！", ""},
  };
  for (const Case& c : cases) {
    const PaperToSwap p = FindPaperToSwap(db(), "预交金收据", c.serial, kLi, c.which);
    EXPECT_EQ(p.refusal.toStdString(), std::string(c.refusal)) << c.serial;
    EXPECT_EQ(p.patient.toStdString(), std::string(c.patient)) << c.serial;
  }
  const PaperToSwap a = FindPaperToSwap(db(), "预交金收据", "0000101", kLi, "a");
  const PaperToSwap b = FindPaperToSwap(db(), "预交金收据", "0000102", kLi, "b");
  const PaperToSwap handed = FindPaperToSwap(db(), "预交金收据", "0000103", kLi, "b");
  EXPECT_EQ(a.owner, "李收费(2001)");
  EXPECT_EQ(CheckSameHandIn(a, handed),
            "要互换的票据不属于同一批上缴的票据，请重新输入票据序号！\n\r互换的票据序号a的上缴号:0互换的票据序号b的上缴号:7");
  EXPECT_TRUE(CheckSameHandIn(a, b).isEmpty());
  EXPECT_EQ(SwapSerials(db(), a, a, kLi).message, "互换的票据序号a与b是同一张票据,请重新输入！");
  ASSERT_TRUE(SwapSerials(db(), a, b, kLi).ok());
  EXPECT_EQ(serialOf(1), "0000102");
  EXPECT_EQ(serialOf(2), "0000101");
  EXPECT_FALSE(db().holdsWrites());
  // The papers as found before are gone: a second swap of the same finding is refused.
  EXPECT_EQ(SwapSerials(db(), a, b, kLi).message, "要互换的票据已被修改,请重新输入票据序号！");
  EXPECT_EQ(serialOf(1), "0000102");
}

// A hand-in takes paper a while the swap waits for it: the swap then finds
// the papers in two hand-ins and changes nothing.
TEST_P(ReceiptSwapTest, AHandInRegisteredMeanwhileStopsTheSwap) {
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "two workstations need the server";
  const PaperToSwap a = FindPaperToSwap(db(), "预交金收据", "0000101", kLi, "a");
  const PaperToSwap b = FindPaperToSwap(db(), "预交金收据", "0000102", kLi, "b");
  db().commit();
  db().exec("update ZY_PJSYQK set JKDID0 = 9 where PJH000 = 1");
  StockOutcome swapped;
  std::thread desk([&] {
    his::testing::OnWorkstation(db().settings(), "swap_desk", [&](Database& d) { swapped = SwapSerials(d, a, b, kLi); });
  });
  EXPECT_TRUE(his::testing::OneWorkstationWaitsOnALock(db().settings(), db().sessionId(), 10000));
  db().commit();
  desk.join();
  EXPECT_EQ(swapped.message.toStdString(),
            "要互换的票据不属于同一批上缴的票据，请重新输入票据序号！\n\r互换的票据序号a的上缴号:9互换的票据序号b的上缴号:0");
  EXPECT_EQ(serialOf(1), "0000101");
  EXPECT_EQ(serialOf(2), "0000102");
}

HIS_INSTANTIATE_DB_TEST(ReceiptSwapTest);

}  // namespace
