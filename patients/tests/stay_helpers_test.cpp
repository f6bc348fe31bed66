#include <gtest/gtest.h>

#include "patients/blacklist_form.h"
#include "patients/stay_helpers_service.h"
#include "testing/db_fixture.h"

namespace his::patients {
namespace {

class BlacklistTest : public testing::DbTest {
 protected:
  struct Row {
    int count = 0;
    QString valid, name, sex, system;
  };
  Row Listed(const QString& patient) {
    Row r;
    QSqlQuery q = db().select(
        "select YXBZ00, MC0000, BZ0000, XTBZ00 from BM_TYZD00 where ZDMC00 = '黑名单病人信息维护' and BH0000 = :b",
        {{":b", patient}});
    while (q.next()) {
      ++r.count;
      r.valid = q.value(0).toString();
      r.name = q.value(1).toString();
      r.sex = q.value(2).toString();
      r.system = q.value(3).toString();
    }
    return r;
  }
};

TEST_P(BlacklistTest, OnOffAndNeverListed) {
  EXPECT_EQ(GetBlacklistFlag(db(), "100201", kBlacklistedNow), 0);
  EXPECT_EQ(GetBlacklistFlag(db(), "100201", kBlacklistRowExists), 0);

  // Taking a patient off who was never listed writes nothing.
  EXPECT_EQ(WriteBlacklistEntry(db(), "100201", "周七", "男", "0"), "");
  EXPECT_EQ(Listed("100201").count, 0);
  EXPECT_EQ(GetBlacklistFlag(db(), "100201", kBlacklistRowExists), 0);

  EXPECT_EQ(WriteBlacklistEntry(db(), "100201", "周七", "男", "1"), "");
  Row r = Listed("100201");
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(r.valid, "1");
  EXPECT_EQ(r.name, "周七");
  EXPECT_EQ(r.sex, "男");
  EXPECT_EQ(r.system, "0");
  EXPECT_NE(GetBlacklistFlag(db(), "100201", kBlacklistedNow), 0);

  // Twice on: still one row.
  EXPECT_EQ(WriteBlacklistEntry(db(), "100201", "周七", "男", "1"), "");
  EXPECT_EQ(Listed("100201").count, 1);

  EXPECT_EQ(WriteBlacklistEntry(db(), "100201", "周七", "男", "0"), "");
  r = Listed("100201");
  EXPECT_EQ(r.count, 1) << "rows are never deleted";
  EXPECT_EQ(r.valid, "0");
  EXPECT_EQ(GetBlacklistFlag(db(), "100201", kBlacklistedNow), 0);
  EXPECT_NE(GetBlacklistFlag(db(), "100201", kBlacklistRowExists), 0);

  EXPECT_EQ(WriteBlacklistEntry(db(), "100201", "周七", "男", "1"), "");
  EXPECT_EQ(Listed("100201").valid, "1");
  // Another patient is not touched; the id is compared trimmed.
  EXPECT_EQ(GetBlacklistFlag(db(), "100202", kBlacklistedNow), 0);
  EXPECT_NE(GetBlacklistFlag(db(), " 100201 ", kBlacklistedNow), 0);

  // The write committed: another workstation sees it.
  auto other = openSecondConnection("blacklist_other");
  EXPECT_EQ(other->scalar("select YXBZ00 from BM_TYZD00 where ZDMC00 = '黑名单病人信息维护' and BH0000 = '100201'")
                .toString(),
            "1");
}

TEST_P(BlacklistTest, AFailingWriteKeepsTheCallersPendingWorkAndWarns) {
  // The caller's own pending row takes the number the blacklist row would
  // get next, so the insert fails on its key.
  const qint64 next = db().nextVal("SQ_BM_TYZD00_NBBH00") + 1;
  db().exec("insert into BM_TYZD00 (NBBH00, ZDMC00, BH0000, MC0000, YXBZ00) values (:n, '测试字典', 'X1', '未提交', '1')",
            {{":n", next}});

  EXPECT_FALSE(SetBlacklistEntry(db(), "100301", "吴八", "女", "1"));
  ASSERT_EQ(messages.shown.size(), 1);
  EXPECT_TRUE(messages.shown.first().text.startsWith(kBlacklistWriteFailed)) << messages.shown.first().text.toStdString();
  EXPECT_EQ(Listed("100301").count, 0);

  // The caller's row is still there, uncommitted, and commits with the caller.
  EXPECT_EQ(db().scalar("select MC0000 from BM_TYZD00 where NBBH00 = :n", {{":n", next}}).toString(), "未提交");
  auto other = openSecondConnection("blacklist_other");
  EXPECT_TRUE(other->scalar("select MC0000 from BM_TYZD00 where NBBH00 = :n", {{":n", next}}).isNull());
  other->rollback();  // its own read ends, so it sees what commits next
  db().commit();
  EXPECT_EQ(other->scalar("select MC0000 from BM_TYZD00 where NBBH00 = :n", {{":n", next}}).toString(), "未提交");

  // The next attempt gets a fresh number and succeeds without a warning.
  messages.clear();
  EXPECT_TRUE(SetBlacklistEntry(db(), "100301", "吴八", "女", "1"));
  EXPECT_TRUE(messages.shown.isEmpty());
  EXPECT_EQ(Listed("100301").count, 1);
}

HIS_INSTANTIATE_DB_TEST(BlacklistTest);

}  // namespace
}  // namespace his::patients
