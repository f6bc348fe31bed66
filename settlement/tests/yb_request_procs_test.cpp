// The schema's procedures behind an insured settlement's request: the batch
// of a settlement's charges by owner and range, and the pending reply the
// engine finds again.
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "insurance/yb_rules_service.h"
#include "settlement/tests/settle_test_support.h"
#include "testing/db_fixture.h"

namespace his::settlement {
namespace {

using his::settlement::testing::Document;
using his::settlement::testing::Line;

class YBRequestProcsTest : public his::testing::DbTest {};

// Seeds four documents of one stay and checks which of them a batch takes for an owner and a range
// of document numbers. Both ends of the range count: d + 1 to d + 2 gives 60 + 20 = 80.
TEST_P(YBRequestProcsTest, TheSettlementBatchTakesTheOwnersDocumentsOfTheRange) {
  const auto s = testing::NthStay(1, "P");
  testing::SeedSettleStay(db(), s);
  const qint64 d = s.stay * 10;
  testing::SeedDocument(db(), s, Document{d + 1, "20261202", {Line{1, "普通床位费", Money::fromCents(3000), 2, {}}}});
  // The one document with an owner name. It is left out for 母亲, where 60 + 15 = 75 remains, and is
  // all that 小明 gets.
  testing::SeedDocument(db(), s, Document{d + 2, "20261202", {Line{10, "血常规", Money::fromCents(2000), 1, {}}}, "小明"});
  testing::SeedDocument(db(), s, Document{d + 3, "20261203", {Line{31, "伙食费", Money::fromCents(1500), 1, {}}}});
  // Lies inside the full range but carries 77 in its last field and must not be taken; its 45
  // would turn the expected 95 into 140.
  testing::SeedDocument(db(), s, Document{d + 4, "20261203", {Line{31, "伙食费", Money::fromCents(1500), 3, {}}}, {}, {}, 77});
  struct Case {
    const char* name;
    qint64 first, last;
    QString owner;
    int lines;
    Money total;
  };
  const std::vector<Case> cases = {
      {"everyone's unsettled documents", d + 1, d + 4, "全部", 3, Money::fromCents(9500)},
      {"the mother's", d + 1, d + 4, "母亲", 2, Money::fromCents(7500)},
      {"one baby's", d + 1, d + 4, "小明", 1, Money::fromCents(2000)},
      {"a shorter range", d + 1, d + 2, "全部", 2, Money::fromCents(8000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoredProc p(db(), "SP_ZY_ZYSF00_YBJK01");
    p.set("AD_QSDJH0", c.first).set("AD_ZZDJH0", c.last).set("AD_JZDH00", 0).set("AS_YBMC00", "市医保");
    p.set("ad_YEXM00", c.owner).set("ad_DBZBM0", "");
    p.exec();
    ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
    // The procedure hands back the number of its batch, and both temporary tables are read by it,
    // so rows of earlier cases do not count.
    const qint64 batch = p.get("AD_ID0000").toLongLong();
    QSqlQuery q = db().select("select count(*), sum(XMJE00) from BM_ZYCFMX_TEMP00 where ID0000 = :b", {{":b", batch}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), c.lines);
    EXPECT_EQ(Money::fromVariant(q.value(1)), c.total);
    // The second table has to add up to the same total as the detail lines, so that the two parts
    // of a request built from them agree.
    EXPECT_EQ(Money::fromVariant(db().scalar("select sum(VALUE0) from BM_ZYCF00_TEMP00 where ID0000 = :b", {{":b", batch}})),
              c.total);
  }
  // No document is seeded under the numbers 5 and 6, and the call has to report failure instead of
  // handing back an empty batch.
  StoredProc unknown(db(), "SP_ZY_ZYSF00_YBJK01");
  unknown.set("AD_QSDJH0", 5).set("AD_ZZDJH0", 6).set("AD_JZDH00", 0).set("ad_YEXM00", "全部");
  unknown.exec();
  EXPECT_FALSE(unknown.succeeded());
}

// Registers one reply, reads its row back and then searches for it with different owners and
// ranges. The search needs the same category, flag, patient and both range ends.
TEST_P(YBRequestProcsTest, APendingReplyIsFoundByPatientOwnerAndRange) {
  const auto s = testing::NthStay(1, "R");
  testing::SeedSettleStay(db(), s);
  testing::SeedDocument(db(), s, Document{s.stay * 10 + 1, "20261202", {Line{1, "普通床位费", Money::fromCents(3000), 2, {}}}});
  StoredProc p(db(), "SP_ZY_YBREPLY_REG000");
  p.set("AD_ID0000", 0).set("AD_MZZYBZ", "1").set("AD_BRID00", s.patient).set("AD_CZLBMC", "住院结算_住院收费_住院收费");
  // The last number is + 9 although the only document is + 1, because the range is kept as given.
  // The quoted text has to come back unchanged, which shows that it is stored as a value.
  p.set("AD_QSDJH0", s.stay * 10 + 1).set("AD_JSDJH0", s.stay * 10 + 9).set("AD_YBDJH0", "x' or '1'='1");
  // Amounts go in as text and must keep four decimals: 40.0001 is compared as 400001 units below.
  p.set("AD_CZY000", 1).set("AD_CZBZ00", "1").set("AD_GRZHZF", "12.34").set("AD_TCJJZF", "40.0001");
  p.set("AD_YBXX00", "x' or '1'='1").set("AD_YEXM00", "").set("AD_YBYL31", "1.5").set("AD_BCBXF0", "60");
  p.set("AD_HJJE00", "60").set("AD_CFXMS0", 2).set("AD_YBSM03", "20261231");
  p.exec();
  ASSERT_TRUE(p.succeeded()) << p.userMessage().toStdString();
  db().commit();
  QSqlQuery q = db().select("select YBDJH0, YBXX00, GRZHZF, TCJJZF, YBYL31, BCBXF0, CFXMS0, YBSM03, ZYID00, JSZT00 "
                            "from BM_YBJS00 where BRID00 = :b", {{":b", s.patient}});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(0).toString(), "x' or '1'='1");
  EXPECT_EQ(q.value(1).toString(), "x' or '1'='1");
  EXPECT_EQ(Money::fromVariant(q.value(2)), Money::fromCents(1234));
  EXPECT_EQ(Money::fromVariant(q.value(3)), Money::fromUnits(400001));
  EXPECT_EQ(Money::fromVariant(q.value(4)), Money::fromCents(150));
  EXPECT_EQ(Money::fromVariant(q.value(5)), Money::fromCents(6000));
  EXPECT_EQ(q.value(6).toInt(), 2);
  EXPECT_EQ(q.value(7).toString(), "20261231");
  // The call was not given the stay, only the patient; the procedure has to fill in the stay
  // itself.
  EXPECT_EQ(q.value(8).toLongLong(), s.stay);
  EXPECT_EQ(q.value(9).toString(), "1");
  EXPECT_FALSE(q.next());

  struct Case {
    const char* name;
    QString owner;
    qint64 first, last;
    bool found;
  };
  // The reply was registered with an empty owner. It is found for 全部 and for 母亲 but not for a
  // baby's name, and a range ending at + 8 instead of + 9 does not match.
  const std::vector<Case> cases = {
      {"all owners, the range", "全部", s.stay * 10 + 1, s.stay * 10 + 9, true},
      {"the mother", "母亲", s.stay * 10 + 1, s.stay * 10 + 9, true},
      {"a baby", "小明", s.stay * 10 + 1, s.stay * 10 + 9, false},
      {"another range", "全部", s.stay * 10 + 1, s.stay * 10 + 8, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    insurance::PendingSettleQuery f;
    f.category = "住院结算_住院收费_住院收费";
    f.inpatientFlag = "1";
    f.patientId = s.patient;
    f.firstDoc = c.first;
    f.lastDoc = c.last;
    f.babyItem = c.owner;
    EXPECT_EQ(insurance::FindPendingYBSettleRecord(db(), f), c.found);
  }
}

HIS_INSTANTIATE_DB_TEST(YBRequestProcsTest);

}  // namespace
}  // namespace his::settlement
