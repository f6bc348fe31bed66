// The demo hospital at a small scale: the loaded data is exactly what the
// generator makes for the seed (so both engines hold the same), it keeps
// the procedures' invariants, and charge entry works on top of it.
#include <gtest/gtest.h>

#include "charges/charge_entry_service.h"
#include "schema/seed/demo_scale.h"
#include "testing/db_fixture.h"

namespace his::charges {
namespace {

class DemoScaleTest : public his::testing::DbTest {};

TEST_P(DemoScaleTest, OneSeedGivesTheGeneratedDataAndItsInvariantsHold) {
  schema::ScaleOptions o;
  o.scale = 0.01;
  o.seed = 7;
  const QByteArray expected = schema::DigestOfGeneration(o);
  EXPECT_EQ(schema::DigestOfGeneration(o), expected);
  schema::ScaleOptions other = o;
  other.seed = 8;
  EXPECT_NE(schema::DigestOfGeneration(other), expected);

  schema::LoadScaleData(db(), o);
  EXPECT_FALSE(db().inTransaction());
  EXPECT_EQ(schema::DigestOfDatabase(db()), expected);

  auto count = [&](const QString& sql) { return db().scalar(sql).toLongLong(); };
  EXPECT_EQ(count("select count(*) from ZY_BRXXB0 where ZYID00 >= 2000000"), 300);
  EXPECT_GE(count("select count(*) from ZY_FYMX00"), 80000);
  EXPECT_EQ(count("select count(*) from ZY_BRXXB0 where ZYID00 >= 2000000 and CYRQ00 is null and BRZT00 in ('2', '3')"), 15);
  // Document totals are the sums of their lines.
  // (Compared to the fen: SQLite sums its numbers as doubles.)
  EXPECT_EQ(count("select count(*) from ZY_BRFY00 d where round(d.HJJE00, 2) <> round((select sum(m.HJJE00) "
                  "from ZY_FYMX00 m where m.DJH000 = d.DJH000), 2) or round(d.ZFJE00, 2) <> round((select "
                  "sum(m.ZFJE00) from ZY_FYMX00 m where m.DJH000 = d.DJH000), 2)"),
            0);
  // Balances are the open payments; the pre-deducted balance that less the unsettled self-paid charges.
  EXPECT_EQ(count("select count(*) from ZY_BRZHXX a where a.BRID00 >= 1000000 and round(a.ZYE000, 2) <> "
                  "round((select coalesce(sum(p.JFJE00), 0) from ZY_BRJFB0 p where p.BRID00 = a.BRID00 "
                  "and p.JZDH00 = 0), 2)"),
            0);
  EXPECT_EQ(count("select count(*) from ZY_BRZHXX a where a.BRID00 >= 1000000 and round(a.YKZYE0, 2) <> "
                  "round(a.ZYE000 - (select coalesce(sum(d.ZFJE00), 0) from ZY_BRFY00 d where d.BRID00 = a.BRID00 "
                  "and d.JZDH00 = 0), 2)"),
            0);
  // Every deposit has its receipt.
  EXPECT_EQ(count("select count(*) from ZY_BRJFB0 p where p.DJH000 >= 10000000 and not exists "
                  "(select 1 from ZY_PJSYQK q where q.PJH000 = p.PJH000 and q.PLBH00 = 8)"),
            0);
  // A settlement's amounts by invoice item are the sums of its lines, and its
  // invoice paper is there; one settled stay carries as many lines as a big one.
  EXPECT_EQ(count("select count(*) from ZY_JZB000 j where j.JZDH00 >= 10000000 and round(j.BRZJE0, 2) <> "
                  "round((select coalesce(sum(x.XMJE00), 0) from ZY_JZMX00 x where x.JZDH00 = j.JZDH00), 2)"),
            0);
  EXPECT_EQ(count("select count(*) from ZY_JZB000 j where j.JZDH00 >= 10000000 and not exists "
                  "(select 1 from ZY_PJSYQK q where q.PJH000 = j.PJH000 and q.PLBH00 = 3 and q.JZDH00 = j.JZDH00)"),
            0);
  EXPECT_EQ(count("select count(*) from ZY_FYMX00 m join ZY_JZB000 j on j.JZDH00 = m.JZDH00 "
                  "where j.ZYID00 = 2000000"),
            200);
  // The sequences stand beyond every number used.
  EXPECT_GT(db().nextVal("SQ_ZY_BRJFB0_DJH000"), count("select max(DJH000) from ZY_BRFY00"));
  EXPECT_GT(db().nextVal("SQ_ZY_FYMX00_MXID00"), count("select max(MXID00) from ZY_FYMX00"));
  EXPECT_GT(db().nextVal("SQ_ZY_BRXXB0_ZYID00"), count("select max(ZYID00) from ZY_BRXXB0"));
  db().rollback();

  // A stay in hospital of the demo takes a new charge.
  const qint64 stay = count("select max(ZYID00) from ZY_BRXXB0 where CYRQ00 is null and BRZT00 = '2'");
  const qint64 patient = count("select BRID00 from ZY_BRXXB0 where ZYID00 = " + QString::number(stay));
  const Money before = Money::fromVariant(
      db().scalar("select YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", patient}}));
  SaveRequest r;
  r.stay = stay;
  r.patient = patient;
  r.categoryName = QStringLiteral("住院预交金");
  ChargeRow row;
  row.itemId = "1";
  row.itemName = "普通床位费";
  row.price = "30";
  row.quantity = "1";
  row.deptName = "内科";
  row.doctorName = "李明";
  r.rows = {row};
  RecalcGrid(r.rows, false);
  const SaveResult saved = SaveCharges(db(), r);
  ASSERT_EQ(saved.status, SaveStatus::Saved) << saved.message.toStdString() << saved.detail.toStdString();
  EXPECT_EQ(Money::fromVariant(db().scalar("select YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2",
                                           {{":b", patient}})),
            before - Money::fromCents(3000));
}

HIS_INSTANTIATE_DB_TEST(DemoScaleTest);

}  // namespace
}  // namespace his::charges
