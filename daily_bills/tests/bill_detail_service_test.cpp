// The detail window's reads over one seeded stay: a settlement S3 that
// replaced S2, which replaced S1, each with a document of its own; an
// unsettled document; a settlement of another stay outside the chain; the
// invoice items of S3 that the settlement bill lays out two to a row.
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "daily_bills/bill_detail_service.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::daily_bills;
using his::testing::DbTest;

namespace {

// The stays are repeated as literals in the SQL of SetUp, so the constants and those texts have to
// change together.
constexpr qint64 kStay = 97501;
constexpr qint64 kOtherStay = 97502;
constexpr qint64 kS1 = 97901, kS2 = 97902, kS3 = 97903, kOther = 97904;

// Calls the read functions directly, without a window. The second stay and the unsettled document
// exist to be left out: a read that drops its stay or settlement condition picks up their rows.
class BillDetailTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The stay below refers to this row by its department number, which is where the header's 骨科
    // comes from.
    exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, BH0000) values (97102, '骨科', '1', 'KS97')");
    exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, XB0000, CSRQ00, FBBH00, RZKS00, RYCWH0, RYRQ00, "
         "CYRQ00, BRZT00) values (97501, 97401, 'Z97501', '赵敏', '女', '19800615', 1, 97102, 'WK05', '20261120', "
         "'20261205', '4')");
    // Birth date and discharge date are left out on purpose, for the header's empty age and
    // open-ended period.
    exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, FBBH00, RYRQ00, BRZT00) values (97502, 97402, "
         "'Z97502', '钱涛', 1, '20261120', '2')");
    // S1 and S3 carry invoice numbers, S2 and the other stay's settlement none; the helper stores
    // 0 as null.
    settlement(kS1, kStay, 0, "20261201", "10:00:00", 55);
    settlement(kS2, kStay, kS1, "20261203", "11:00:00", 0);
    settlement(kS3, kStay, kS2, "20261205", "16:30:05", 8801);
    settlement(kOther, kOtherStay, 0, "20261205", "09:00:00", 0);
    document(97601, kStay, kS1);
    document(97602, kStay, kS2);
    document(97603, kStay, kS3);
    document(97604, kStay, 0);
    document(97605, kOtherStay, kOther);
    // The chain's lines are 1 to 4: 30 + 120 + 15 + 20 = 185, which is also the amount stored on
    // the settlements.
    line(1, 97601, kStay, "20261201", "换药", "15", "2", "30", "0.2");
    line(2, 97602, kStay, "20261202", "CT检查", "120", "1", "120", "0.1");
    line(3, 97603, kStay, "20261204", "换药", "15", "1", "15", "0.2");
    line(4, 97603, kStay, "20261204", "血常规", "20", "1", "20", "0");
    line(5, 97604, kStay, "20261205", "床位费", "40", "1", "40", "0");
    line(6, 97605, kOtherStay, "20261205", "换药", "15", "1", "15", "0");
    // S3 has three items, an odd number, so its last row has an empty right half. The single item
    // of S2 must not enter the sums of S3.
    item(kS3, "01", "西药费", "35.5", "0.1");
    item(kS3, "02", "检查费", "120", "0.2");
    item(kS3, "03", "治疗费", "15", "0");
    item(kS2, "02", "检查费", "120", "0.2");
    db().commit();
  }

  void exec(const QString& sql, const Binds& binds = {}) { db().exec(sql, binds); }
  // The settlement's own name is 结算人, different from the patient's, so a header showing 赵敏 must
  // have taken the name from the stay.
  void settlement(qint64 no, qint64 stay, qint64 replaced, const char* day, const char* time, qint64 invoice) {
    exec("insert into ZY_JZB000 (JZDH00, ZYID00, ZYH000, XM0000, CXJZDH, JZRQ00, JZSJ00, PJH000, BRZJE0) "
         "values (:n, :z, :h, '结算人', :c, :d, :t, :p, 185)",
         {{":n", no}, {":z", stay}, {":h", stay == kStay ? "Z97501" : "Z97502"}, {":c", replaced}, {":d", day},
          {":t", time}, {":p", invoice == 0 ? QVariant() : QVariant(invoice)}});
  }
  void document(qint64 no, qint64 stay, qint64 settlement) {
    exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, JZDH00) values (:n, :z, 0, :h, :s)",
         {{":n", no}, {":z", stay}, {":h", stay == kStay ? "Z97501" : "Z97502"}, {":s", settlement}});
  }
  // Each line gets an item number of its own, 970000 + n, so even lines with the same name, such
  // as 换药, are different items.
  void line(int n, qint64 doc, qint64 stay, const char* day, const char* name, const char* price, const char* qty,
            const char* amount, const char* ratio) {
    exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, ZYH000, XMBH00, SFYP00, XMMC00, XMDW00, XMDJ00, XMSL00, "
         "HJJE00, ZFBL00, CZRQ00, CZSJ00) values (:m, :d, :z, :h, :x, 'N', :mc, '次', :dj, :sl, :je, :bl, :rq, '08:00:00')",
         {{":m", 9770000 + n}, {":d", doc}, {":z", stay}, {":h", stay == kStay ? "Z97501" : "Z97502"},
          {":x", 970000 + n}, {":mc", name}, {":dj", price}, {":sl", qty}, {":je", amount}, {":bl", ratio},
          {":rq", day}});
  }
  void item(qint64 settlement, const char* code, const char* name, const char* amount, const char* ratio) {
    exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFBL00) values (:s, :c, :n, :a, :r)",
         {{":s", settlement}, {":c", code}, {":n", name}, {":a", amount}, {":r", ratio}});
  }

  // Puts key, name, amount and ratio into one text per line, so a single comparison checks content
  // and order and a failure prints readably.
  static std::vector<std::string> describe(const std::vector<DetailLine>& lines) {
    std::vector<std::string> out;
    for (const DetailLine& l : lines)
      out.push_back((l.key + "|" + l.name + "|" + l.amount.toString(2) + "|" + l.ratio.toString(2)).toStdString());
    return out;
  }
};

TEST_P(BillDetailTest, ChainModeListsEveryReplacedSettlementUnderItsOwnNumber) {
  // The chain starts with the given settlement and goes back to the oldest; the lines below follow
  // the item order instead.
  EXPECT_EQ(SettlementChain(db(), kS3), (std::vector<qint64>{kS3, kS2, kS1}));
  // Ratios of the settlement lines are percentages; the unsettled line and
  // the other stay's settlement stay out.
  const auto lines = LoadSettlementChainLines(db(), kStay, kS3);
  EXPECT_EQ(describe(lines), (std::vector<std::string>{"97902|CT检查|120.00|10.00", "97901|换药|30.00|20.00",
                                                       "97903|换药|15.00|20.00", "97903|血常规|20.00|0.00"}))
      << "ordered by item code, then name";
  // 120 + 30 + 15 + 20. The unsettled 40 and the other stay's 15 are not in it.
  EXPECT_EQ(LinesTotal(lines).toString(2), "185.00");
  // A settlement read for another stay shows none of this stay's lines.
  EXPECT_TRUE(LoadSettlementChainLines(db(), kOtherStay, kS3).empty());
  // The chain is followed backwards only: S1 replaced nothing, so the settlements that later
  // replaced it do not appear.
  EXPECT_EQ(describe(LoadSettlementChainLines(db(), kStay, kS1)), (std::vector<std::string>{"97901|换药|30.00|20.00"}));
}

TEST_P(BillDetailTest, ListModeReadsOneBillByListAndInpatientNumber) {
  // An empty `lines` expects no result. The merged row matches the unmerged one because its two
  // lines are different items. Ratios stay fractions here (0.20), whereas chain mode gives
  // percentages (20.00).
  struct Case {
    const char* listNo;
    const char* inpatientNo;
    bool merged;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"20261204", "Z97501", false, {"20261204|换药|15.00|0.20", "20261204|血常规|20.00|0.00"}},
      // As read from a fixed-width column.
      {"20261204", "Z97501      ", false, {"20261204|换药|15.00|0.20", "20261204|血常规|20.00|0.00"}},
      {"20261204", "Z97501", true, {"20261204|换药|15.00|0.20", "20261204|血常规|20.00|0.00"}},
      // A quote in a typed number is a value, not SQL.
      {"20261204' or '1'='1", "Z97501", false, {}},
      {"20261205", "Z97502", false, {"20261205|换药|15.00|0.00"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(describe(LoadBillLines(db(), c.listNo, c.inpatientNo, c.merged)), c.lines) << c.listNo << c.merged;
}

TEST_P(BillDetailTest, SettlementHeaderCarriesTheBillTexts) {
  // The header combines the settlement (invoice, time, amount) with the stay (name, sex, period,
  // department).
  const auto h = GetSettlementHeader(db(), kS3);
  ASSERT_TRUE(h.has_value());
  EXPECT_EQ(h->stayId, kStay);
  EXPECT_EQ(h->name, "赵敏");
  EXPECT_EQ(h->inpatientNo, "Z97501");
  EXPECT_EQ(h->invoiceNo, "8801");
  // The birthday in June has passed by the settlement day, so the age is the full difference of
  // the years, 2026 - 1980.
  EXPECT_EQ(h->age, "46") << "born 1980-06-15, settled 2026-12-05";
  EXPECT_EQ(h->sex, "女");
  EXPECT_EQ(h->settledAt, "20261205 16:30:05");
  EXPECT_EQ(h->stayPeriod, "20261120~20261205");
  EXPECT_EQ(h->amount.toString(2), "185.00");
  EXPECT_EQ(h->department, "骨科");
  EXPECT_EQ(h->billDate, "20261205");
  // Covers the missing values: each becomes an empty text, and the period keeps its "~" with
  // nothing after it.
  const auto other = GetSettlementHeader(db(), kOther);
  ASSERT_TRUE(other.has_value());
  EXPECT_EQ(other->age, "") << "no birth date";
  EXPECT_EQ(other->stayPeriod, "20261120~") << "still in hospital";
  EXPECT_EQ(other->invoiceNo, "");
  EXPECT_FALSE(GetSettlementHeader(db(), 0).has_value()) << "list mode has no settlement";
}

TEST_P(BillDetailTest, InvoiceItemSummaryCountsTheGivenSettlementOnly) {
  const auto items = SettlementItemAmounts(db(), kS3);
  ASSERT_EQ(items.size(), 3u);
  Money total;
  for (const auto& i : items) total += i.amount;
  // 35.5 + 120 + 15. Counting S2's item as well would give 290.50.
  EXPECT_EQ(total.toString(2), "170.50");
  // 35.5 * 0.1 + 120 * 0.2 + 15 * 0 = 3.55 + 24.
  EXPECT_EQ(SettlementSelfPaid(db(), kS3).toString(2), "27.55");
  // S1 has no invoice items; the sum over no rows must come out as zero, not fail.
  EXPECT_EQ(SettlementSelfPaid(db(), kS1).toString(2), "0.00");
}

TEST_P(BillDetailTest, InvoiceItemsStandTwoToARowUnderANewCommittedBatch) {
  // Storing and reading are two steps tied together by the batch number, which is what keeps one
  // print's rows apart from another's.
  const InvoiceItemBatch first = StoreSettlementInvoiceItems(db(), kS3);
  ASSERT_EQ(first.userMessage, "");
  EXPECT_FALSE(db().holdsWrites()) << "the batch is committed";
  const auto rows = LoadInvoiceItemBatch(db(), first.batch);
  // Three items fill two rows. The size is asserted because the checks below index rows[1].
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].leftName, "西药费");
  EXPECT_EQ(rows[0].leftAmount.toString(2), "35.50");
  EXPECT_EQ(rows[0].rightName, "检查费");
  EXPECT_EQ(rows[0].rightAmount->toString(2), "120.00");
  EXPECT_EQ(rows[1].leftName, "治疗费");
  EXPECT_EQ(rows[1].rightName, "");
  // The missing partner is an absent amount, not zero, so the bill can leave the place blank.
  EXPECT_FALSE(rows[1].rightAmount.has_value());

  // One item gives one row. Reading the first batch again afterwards shows that storing adds rows
  // and replaces none.
  const InvoiceItemBatch second = StoreSettlementInvoiceItems(db(), kS2);
  EXPECT_NE(second.batch, first.batch);
  EXPECT_EQ(LoadInvoiceItemBatch(db(), second.batch).size(), 1u);
  EXPECT_EQ(LoadInvoiceItemBatch(db(), first.batch).size(), 2u) << "an earlier batch stays as it was";
}

TEST_P(BillDetailTest, InvoiceItemBatchRefusesAnUnknownSettlementAndOpenWork) {
  // Counts the whole table, not one batch, so rows left under any number would show up.
  const auto count = [&] { return db().scalar("select count(*) from BM_QDFPMX").toInt(); };
  // An unknown settlement is reported in the result, with batch 0 and no rows, whereas open work
  // throws. Callers have to handle both.
  const InvoiceItemBatch none = StoreSettlementInvoiceItems(db(), 12345);
  EXPECT_EQ(none.userMessage, "结账单号[12345]不存在!");
  EXPECT_EQ(none.batch, 0);
  EXPECT_EQ(count(), 0);
  // Open work of another form is never committed by the print.
  exec("update ZY_BRXXB0 set XM0000 = '改名' where ZYID00 = 97502");
  EXPECT_THROW(StoreSettlementInvoiceItems(db(), kS3), DbError);
  // Ends the open work. The last check finds the old name again, so the refused call did not
  // commit the rename along the way.
  db().rollback();
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(db().scalar("select XM0000 from ZY_BRXXB0 where ZYID00 = 97502").toString(), "钱涛");
}

TEST_P(BillDetailTest, TwoWorkstationsGetTheirOwnBatches) {
  // The case needs two transactions with open writes at the same time, which SQLite does not
  // allow.
  if (engine() != Engine::PostgreSQL) GTEST_SKIP() << "one writer at a time on SQLite";
  auto other = openSecondConnection("bill_detail_other");
  // The other workstation has work of its own open while this one prints.
  other->exec("update ZY_BRXXB0 set XM0000 = '改名' where ZYID00 = 97502");
  const InvoiceItemBatch mine = StoreSettlementInvoiceItems(db(), kS3);
  // Calls the procedure directly with AS_COMMIT "N", so the second batch stays inside the other
  // connection's transaction.
  StoredProc theirs(*other, "SP_ZY_QDFPMX");
  theirs.set("AD_JZDH00", kS2).set("AS_COMMIT", "N");
  theirs.exec();
  // The batch number is an output parameter, available only after exec().
  const qint64 theirBatch = theirs.get("AD_ID0000").toLongLong();
  EXPECT_NE(theirBatch, mine.batch);
  EXPECT_EQ(LoadInvoiceItemBatch(db(), mine.batch).size(), 2u);
  // Uncommitted rows of another connection are invisible on PostgreSQL, so zero rows proves that
  // their transaction is still open.
  EXPECT_EQ(LoadInvoiceItemBatch(db(), theirBatch).size(), 0u) << "their batch is not committed by this print";
  EXPECT_EQ(db().scalar("select XM0000 from ZY_BRXXB0 where ZYID00 = 97502").toString(), "钱涛");
  // Undoes the other workstation's batch and rename; the committed batch of this one must survive
  // it.
  other->rollback();
  EXPECT_EQ(LoadInvoiceItemBatch(db(), mine.batch).size(), 2u);
}

TEST_P(BillDetailTest, DrugDictionaryKeepsTheAntibioticGrade) {
  exec("insert into BM_YD0000 (YPNM00, YPMC00, KSSJB0) values (97801, '头孢呋辛', '2')");
  exec("insert into BM_YD0000 (YPNM00, YPMC00) values (97802, '维生素C')");
  // The second drug has no grade. Comparing null with '0' is not true in SQL, so only the drug
  // with grade '2' is counted.
  EXPECT_EQ(db().scalar("select count(*) from BM_YD0000 where YPNM00 in (97801, 97802) and KSSJB0 > '0'").toInt(), 1);
}

HIS_INSTANTIATE_DB_TEST(BillDetailTest);

}  // namespace
