// The write-off entry: its checks in order (a delete checked as an add), the
// paper count from the two numbers, the record saved under a new id, changed
// and deleted, listed by kind, cashier and day with the names, a record of id
// 0 offered neither change nor delete, and a procedure's refusal writing
// nothing.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include "cashier/receipt_writeoff_form.h"
#include "cashier/receipt_writeoff_service.h"
#include "core/db/money.h"
#include "core/session/session_state.h"
#include "testing/db_fixture.h"
#include "testing/recording_presenter.h"

using namespace his;
using namespace his::cashier;
using his::testing::DbTest;

namespace {

constexpr int kLi = 2001, kKeeper = 2009;

class WriteOffEntryTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Qt widgets cannot be built without a QApplication, and one test here opens the windows.
    his::testing::ensureApplication();
    // The list shows names beside the ids, so the cashier and the keeper both need a staff row
    // under the ids of the constants above.
    db().exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, BMBH00, CZBZ00, YGXZ00) values "
              "(2001, '2001', '李收费', '李收费', 101, '1', '3'), (2009, '2009', '赵会计', '赵会计', 101, '1', '1')");
    db().commit();
  }
  // The figures agree with each other: 1001 to 1100 is 100 papers, 98 valid and 2 voided, and
  // 12300.00 + 45.67 = 12345.67. The mode is left at its default, with which a save adds a record;
  // the tests set 1 to change and 2 to delete.
  WriteOffEntry entry() {
    WriteOffEntry e;
    e.kind = 3;
    e.kindName = "住院发票";
    e.cashier = kLi;
    e.first = "1001";
    e.last = "1100";
    e.count = "100";
    e.total = "12345.67";
    e.validCount = "98";
    e.validAmount = "12300.00";
    e.voidCount = "2";
    e.voidAmount = "45.67";
    e.usedFrom = "20261101";
    e.usedTo = "20261130";
    return e;
  }
};

// Several cases spoil two fields at once, and the text expected is that of the earlier check: with
// neither cashier nor first number, the cashier is asked for. A last number of one blank counts as
// empty, and a count of 0 is refused like a missing one. The case with mode 2 holds a delete to
// the same checks.
TEST(WriteOffChecks, InTheirOrder) {
  WriteOffEntry ok;
  ok.kind = 3;
  ok.kindName = "住院发票";
  ok.cashier = kLi;
  ok.first = "1001";
  ok.last = "1100";
  ok.count = "100";
  ok.total = "10";
  ok.voidCount = "0";
  ok.voidAmount = "0";
  struct Case {
    std::function<void(WriteOffEntry&)> change;
    const char* text;
  } cases[] = {
      {[](WriteOffEntry&) {}, ""},
      {[](WriteOffEntry& e) { e.kind = 0; e.cashier = 0; }, "请选择票据类型!"},
      {[](WriteOffEntry& e) { e.cashier = 0; e.first.clear(); }, "请选择\"收费员\"!"},
      {[](WriteOffEntry& e) { e.last = " "; e.count.clear(); }, "\"票据的起始号\"不能为空!"},
      {[](WriteOffEntry& e) { e.count = "0"; e.voidCount.clear(); }, "\"票据张数\"及\"总金额\"不能为空!"},
      {[](WriteOffEntry& e) { e.total.clear(); }, "\"票据张数\"及\"总金额\"不能为空!"},
      {[](WriteOffEntry& e) { e.voidAmount.clear(); }, "\"作废票据数\"及\"作废金额\"不能为空!"},
      {[](WriteOffEntry& e) { e.mode = "2"; e.voidCount.clear(); }, "\"作废票据数\"及\"作废金额\"不能为空!"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so no change carries over to the next.
    WriteOffEntry e = ok;
    c.change(e);
    EXPECT_EQ(CheckWriteOff(e).toStdString(), std::string(c.text));
  }
  // Both ends count: 1100 - 1001 + 1 = 100, and equal numbers give 1. A number with a letter in it
  // gives an empty text.
  EXPECT_EQ(WriteOffPaperCount("1001", "1100"), "100");
  EXPECT_EQ(WriteOffPaperCount("0001", "0001"), "1");
  EXPECT_EQ(WriteOffPaperCount("A1", "100"), "");
}

TEST_P(WriteOffEntryTest, AWriteOffIsRecordedChangedListedAndDeleted) {
  qint64 id = 0;
  ASSERT_TRUE(SaveWriteOff(db(), entry(), kKeeper, &id).ok());
  EXPECT_GT(id, 0);
  EXPECT_FALSE(db().holdsWrites());
  WriteOffFilter f{3, kLi, "20260101", "20301231"};
  StockRows rows = LoadWriteOffs(db(), f);
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0].value("PJLXMC").toString().trimmed(), "住院发票");
  EXPECT_EQ(rows[0].value("SYRXM0").toString().trimmed(), "李收费");
  EXPECT_EQ(rows[0].value("CZRXM0").toString().trimmed(), "赵会计");
  EXPECT_EQ(Money::fromVariant(rows[0].value("ZJE000")).toString(2), "12345.67");
  EXPECT_EQ(rows[0].value("PJZS00").toInt(), 100);
  f.kind = 8;
  EXPECT_TRUE(LoadWriteOffs(db(), f).isEmpty());

  WriteOffEntry change = entry();
  change.mode = "1";
  change.id = id;
  change.voidCount = "3";
  change.validCount.clear();  // sent as 0
  ASSERT_TRUE(SaveWriteOff(db(), change, kKeeper).ok());
  // Voided and valid counts side by side: 3 replaces the 2, and the cleared valid count is stored
  // as 0 instead of staying at 98.
  EXPECT_EQ(db().scalar("select ZFPJZS || '/' || YXPJZS from BM_PJHXMX where PJHXID = :id", {{":id", id}}).toString(), "3/0");

  // A figure that is no number: the procedure refuses, nothing changes.
  WriteOffEntry bad = change;
  bad.total = "12.3.4";
  const StockOutcome refused = SaveWriteOff(db(), bad, kKeeper);
  EXPECT_EQ(refused.message, "失败!");
  // The message is a general one; the reason, with the rejected figure in it, is in the detail.
  EXPECT_TRUE(refused.detail.contains("金额[12.3.4]不正确!")) << refused.detail.toStdString();
  EXPECT_FALSE(db().holdsWrites());
  EXPECT_EQ(Money::fromVariant(db().scalar("select ZJE000 from BM_PJHXMX where PJHXID = :id", {{":id", id}})).toString(2),
            "12345.67");

  WriteOffEntry remove = change;
  remove.mode = "2";
  ASSERT_TRUE(SaveWriteOff(db(), remove, kKeeper).ok());
  EXPECT_EQ(db().scalar("select count(*) from BM_PJHXMX where PJHXID = :id", {{":id", id}}).toInt(), 0);
}

// The office's window: a record of id 0 offers neither change nor delete;
// the entry fills the count from the numbers and says its success.
TEST_P(WriteOffEntryTest, TheWindowOffersChangesOnlyForRealRecords) {
  // Both rows carry the server's date, since the window below is queried with its filters as they
  // stand on opening.
  db().exec("insert into BM_PJHXMX (PJHXID, PJLYID, PJLXBM, PJQSH0, PJZZH0, PJZS00, PJSYR0, CZY000, CZRQ00) values "
            "(0, 0, 3, '1', '10', 10, 2001, 2009, SERVER_DATE()), (5, 0, 3, '11', '20', 10, 2001, 2009, SERVER_DATE())");
  db().commit();
  his::testing::RecordingPresenter said;
  TFrmZYSF_PJHXGL desk;
  desk.show();
  desk.BtnQueryClick();
  ASSERT_EQ(desk.Rows().size(), 2);
  desk.SelectRow(0);
  EXPECT_FALSE(desk.BtnEdit->isEnabled());
  EXPECT_FALSE(desk.BtnDelete->isEnabled());
  desk.SelectRow(1);
  EXPECT_TRUE(desk.BtnEdit->isEnabled());

  TFrmZYSF_PJHX00 entry(QStringLiteral("0"), 0, 0);
  EXPECT_EQ(entry.BtnConfirm->text(), "核销确认");
  EXPECT_EQ(entry.edZFPJZS->text(), "0");
  entry.edPJQSH0->setText("1001");
  entry.edPJZZH0->setText("1100");
  // In Qt, setText does not emit editingFinished, so the test emits it by hand to have the count
  // filled.
  emit entry.edPJZZH0->editingFinished();
  EXPECT_EQ(entry.edPJZS00->text(), "100");
  entry.BtnConfirmClick();
  // The numbers and the count are filled but no kind is chosen, so the first check stops the save.
  EXPECT_EQ(said.texts(), QStringList{"请选择票据类型!"});
  // The third argument is the record's id: the window fills its fields from record 5.
  TFrmZYSF_PJHX00 change(QStringLiteral("1"), 0, 5);
  EXPECT_EQ(change.BtnConfirm->text(), "修改确认");
  EXPECT_EQ(change.edPJQSH0->text(), "11");
  EXPECT_EQ(change.Entry().cashier, kLi);
  change.edZJE000->setText("88.00");
  // Drops the earlier refusal, as the list below must hold the success text alone.
  said.clear();
  change.BtnConfirmClick();
  EXPECT_EQ(said.texts(), QStringList{"修改成功!"});
  EXPECT_EQ(Money::fromVariant(db().scalar("select ZJE000 from BM_PJHXMX where PJHXID = 5")).toString(2), "88.00");
}

HIS_INSTANTIATE_DB_TEST(WriteOffEntryTest);

}  // namespace
