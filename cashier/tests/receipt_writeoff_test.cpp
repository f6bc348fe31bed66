// The write-off record of a range of paper through SP_SF_PJHX00: added,
// changed and deleted by its mode; refused for an unknown mode, a record
// that is missing or already there, a count or amount that is no number and
// a range that runs backwards, each leaving the records as they were.
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "core/db/stored_proc.h"
#include "testing/db_fixture.h"

using namespace his;
using his::testing::DbTest;

namespace {

class ReceiptWriteOffTest : public DbTest {
 protected:
  // One call with the figures given; the others as a book of 100 invoices.
  void call(const QString& mode, qint64 id, const QList<QPair<QString, QString>>& changes = {}) {
    StoredProc sp(db(), "SP_SF_PJHX00");
    QList<QPair<QString, QString>> values = {
        {"ad_CZBZ00", mode},       {"ad_PJLYID", "0"},         {"ad_LXBM00", "3"},         {"as_PJLXMC", "住院发票"},
        {"ad_PJSYR0", "1001"},     {"as_PJQZMC", "ZY"},        {"as_PJQSH0", "00001001"},  {"as_PJZZH0", "00001100"},
        {"ad_PJZS00", "100"},      {"ad_ZJE000", "12345.67"},  {"ad_YXPJZS", "98"},        {"ad_YXPJJE", "12000.00"},
        {"ad_ZFPJZS", "2"},        {"ad_ZFPJJE", "345.67"},    {"ad_CZY000", "1"},         {"as_SYKSRQ", "20261101"},
        {"as_SYJSRQ", "20261130"}};
    for (auto& v : values)
      for (const auto& c : changes)
        if (v.first == c.first) v.second = c.second;
    for (const auto& v : values) sp.set(v.first, v.second);
    sp.set("ad_PJHXID", id);
    sp.exec();
  }
  QString row(qint64 id) {
    QSqlQuery q = db().select("select PJQSH0, PJZZH0, PJZS00, ZJE000, ZFPJZS, PJSYR0 from BM_PJHXMX where PJHXID = :id",
                              {{":id", id}});
    if (!q.next()) return "<none>";
    return QString("%1-%2 %3 %4 %5 %6")
        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
             Money::fromVariant(q.value(3)).toString(2), q.value(4).toString(), q.value(5).toString());
  }
};

TEST_P(ReceiptWriteOffTest, AddChangeAndDeleteByMode) {
  const qint64 id = db().nextVal("SQ_BM_PJHXMX_HXID");
  call("0", id);
  EXPECT_EQ(row(id), "00001001-00001100 100 12345.67 2 1001");
  call("1", id, {{"ad_ZFPJZS", "3"}, {"ad_ZJE000", "12000"}});
  db().commit();
  EXPECT_EQ(row(id), "00001001-00001100 100 12000.00 3 1001");
  struct Refused {
    const char* mode;
    qint64 record;
    QList<QPair<QString, QString>> changes;
  } refused[] = {
      {"7", id, {}},
      {"0", id, {}},
      {"1", id + 100, {}},
      {"2", id + 100, {}},
      {"1", id, {{"ad_PJZS00", "十"}}},
      {"1", id, {{"ad_YXPJJE", "1.2.3"}}},
      {"1", id, {{"as_PJQSH0", "00001101"}}},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.mode);
    EXPECT_THROW(call(r.mode, r.record, r.changes), DbError);
    db().rollback();
    EXPECT_EQ(row(id), "00001001-00001100 100 12000.00 3 1001");
  }
  call("2", id);
  EXPECT_EQ(row(id), "<none>");
}

HIS_INSTANTIATE_DB_TEST(ReceiptWriteOffTest);

}  // namespace
