// The tables a settlement shares with the insurance exchange and
// re-settlement: the insurer's whole answer kept with an upload and a pending
// reply, the exchange ledger as the finance office reads it, the request
// scratch tables and the single-disease split, on both engines.
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "core/db/money.h"
#include "schema/schema.h"
#include "testing/db_fixture.h"

using namespace his;

namespace {

class SettlementTablesTest : public his::testing::DbTest {};

// The last amount and remark of the insurer's answer survive exactly in each
// table that keeps one (a column short of 49 amounts or 8 remarks would lose
// what the settlement books).
TEST_P(SettlementTablesTest, TablesKeepTheInsurersWholeAnswerExactly) {
  struct Case {
    const char* table;
    const char* insert;
  };
  const Case cases[] = {
      {"BM_YBJS00", "insert into BM_YBJS00 (ID0000, BRID00, YBYL49, YBSM08, YBZHYE) values (1, 7, :v, :s, :v)"},
      {"ZY_YBFS00", "insert into ZY_YBFS00 (YBFSDH, ZYID00, YBYL49, YBSM08, GRZHYE) values ('1', 7, :v, :s, :v)"},
      {"ZY_YBLSZ0", "insert into ZY_YBLSZ0 (ID0000, ZYID00, YBYL49, YBSM08, FYBJE0) values (1, 7, :v, :s, :v)"},
      {"ZY_JZB000", "insert into ZY_JZB000 (JZDH00, ZYID00, YBYL49, YBSM08, XJYE00) values (1, 7, :v, :s, :v)"},
  };
  const Money amount = *Money::parse("12345678.9901");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    db().exec(c.insert, {{":v", amount.toVariant()}, {":s", QStringLiteral("单病种备注")}});
    QSqlQuery q = db().select(QString("select YBYL49, YBSM08 from %1 where ZYID00 = 7 or BRID00 = 7").arg(c.table));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(Money::fromVariant(q.value(0)), amount);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("单病种备注"));
  }
}

// The ledger view names the patient, the cashier, the exchange kind and the
// step; a row whose patient or cashier is unknown still shows.
TEST_P(SettlementTablesTest, LedgerViewNamesKindStepPatientAndCashier) {
  db().exec("insert into BM_BRXXB0 (BRID00, BRXM00) values (900001, '账本病人')");
  const qint64 first = db().nextVal("SQ_ZY_YBLSZ0_ID0000");
  const qint64 second = db().nextVal("SQ_ZY_YBLSZ0_ID0000");
  EXPECT_GT(second, first);
  db().exec("insert into ZY_YBLSZ0 (ID0000, FZID00, BRID00, CZY000, ZYH000, YBJSLX, YBJSZT, HJJE00, CZRQ00)"
            " values (:a, 0, 900001, 0, '0000000101', '1', '2', 10.5, '20261215')",
            {{":a", first}});
  db().exec("insert into ZY_YBLSZ0 (ID0000, FZID00, BRID00, CZY000, YBJSLX, YBJSZT) values (:a, :b, 1, 999999, '3', '4')",
            {{":a", second}, {":b", first}});
  QSqlQuery q = db().select("select ID0000, FZID00, BRXM00, CZYXM0, JSLXMC, JSZTMC, HJJE00 from VW_ZY_YBLSZ0"
                            " where ID0000 in (:a, :b) order by ID0000 desc",
                            {{":a", first}, {":b", second}});
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(1).toLongLong(), first);
  EXPECT_EQ(q.value(4).toString(), QStringLiteral("第三方结算"));
  EXPECT_EQ(q.value(5).toString(), QStringLiteral("冲销"));
  ASSERT_TRUE(q.next());
  EXPECT_EQ(q.value(2).toString(), QStringLiteral("账本病人"));
  EXPECT_FALSE(q.value(3).toString().isEmpty());
  EXPECT_EQ(q.value(4).toString(), QStringLiteral("生育结算"));
  EXPECT_EQ(q.value(5).toString(), QStringLiteral("结算完成"));
  EXPECT_EQ(Money::fromVariant(q.value(6)), Money::fromCents(1050));
}

// The disease lists: injuries are known to the trauma check, and the
// settlement's diagnosis view offers the catalogue.
TEST_P(SettlementTablesTest, DiseaseCatalogueViewsOfferTheCatalogueAndItsInjuries) {
  db().exec("insert into ZS_ICD900 (ICD900, JBMC00, SFWS00) values ('T99.901', '测试外伤', 1)");
  db().exec("insert into ZS_ICD900 (ICD900, JBMC00) values ('T99.902', '测试内科')");
  EXPECT_EQ(db().scalar("select count(*) from XT_ICD900 where SFWS00 = 1 and ICD900 like 'T99.9%'").toInt(), 1);
  EXPECT_EQ(db().scalar("select count(*) from VW_XT_ICD000 where ICD900 like 'T99.9%'").toInt(), 2);
}

// A request's scratch batch and the split's documents: batches drawn from
// the sequence are told apart, and a split document's lines sum exactly.
TEST_P(SettlementTablesTest, ScratchBatchesAndSplitDocumentsStayApart) {
  const qint64 a = db().nextVal("SQ_ZY_TEMP00_ID0000");
  const qint64 b = db().nextVal("SQ_ZY_TEMP00_ID0000");
  ASSERT_NE(a, b);
  for (qint64 batch : {a, b})
    db().exec("insert into BM_ZYCFMX_TEMP00 (ID0000, XMBH00, XMJE00, YBSXCE) values (:i, '01', 0.3333, 0.0001)",
              {{":i", batch}});
  db().exec("insert into BM_ZYCF00_TEMP00 (ID0000, NAME00, VALUE0, BZ0000) values (:i, '西药费', 0.3333, 'Y')",
            {{":i", a}});
  EXPECT_EQ(Money::fromVariant(db().scalar("select nvl(sum(YBSXCE), 0) from BM_ZYCFMX_TEMP00 where ID0000 = :i",
                                           {{":i", a}})),
            Money::fromUnits(1));
  for (int i = 1; i <= 3; ++i)
    db().exec("insert into ZY_FYMX00_DBZ000 (MXID00, DJH000, ZYID00, XMBH00, HJJE00) values (:m, 70, 7, :m, 0.1)",
              {{":m", i}});
  EXPECT_EQ(Money::fromVariant(db().scalar("select sum(HJJE00) from ZY_FYMX00_DBZ000 where DJH000 = 70 and ZYID00 = 7")),
            Money::fromCents(30));
  db().exec("insert into ZY_JZB000_DBZ000 (JZDH00, ZCJZDH, ZYID00) values (5001, 5000, 7)");
  EXPECT_EQ(db().scalar("select YBDHCX from ZY_JZB000_DBZ000 where JZDH00 = 5001").toString(), "0");
}

// The demo's settlement stays: each document is the sum of its lines, the
// mother's stay holds her own and her daughter's charges, and each account
// is its deposit less the self-paid open charges.
TEST_P(SettlementTablesTest, DemoSettlementStaysHoldTogether) {
  schema::seedSettlementStays(db());
  schema::seedSettlementStays(db());  // once only
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRXXB0 where ZYID00 in (506, 507, 508)").toInt(), 3);
  EXPECT_EQ(db().scalar("select count(*) from ZY_BRFY00 F where F.ZYID00 in (506, 507, 508) and abs(F.HJJE00 -"
                        " (select sum(M.HJJE00) from ZY_FYMX00 M where M.DJH000 = F.DJH000)) >= 0.00005")
                .toInt(),
            0);
  QSqlQuery owners = db().select("select distinct NVL(YEXM00, '') from ZY_BRFY00 where ZYID00 = 506 order by 1");
  QStringList names;
  while (owners.next()) names << owners.value(0).toString();
  EXPECT_EQ(names, QStringList({"", QStringLiteral("孙丽之女")}));
  EXPECT_EQ(db().scalar("select count(*) from ZY_FYMX00 where ZYID00 = 506 and YEXM00 = :y",
                        {{":y", QStringLiteral("孙丽之女")}})
                .toInt(),
            2);
  struct Case {
    qint64 patient, stay;
    const char* left;  // deposit less charges
  };
  for (const Case& c : {Case{90006, 506, "821.6"}, Case{90007, 507, "1071.6"}, Case{90008, 508, "290"},
                      Case{90009, 509, "360"}}) {
    SCOPED_TRACE(c.stay);
    EXPECT_EQ(Money::fromVariant(db().scalar("select YKZYE0 from ZY_BRZHXX where BRID00 = :b and JFLBID = 2",
                                             {{":b", c.patient}})),
              *Money::parse(c.left));
  }
  EXPECT_EQ(db().scalar("select DBZBM0 from ZY_BRXXB0 where ZYID00 = 507").toString(), "K35.800");
  EXPECT_EQ(db().scalar("select GSDJH0 from ZY_BRXXB0 where ZYID00 = 508").toString(), "GS260008");
  EXPECT_EQ(db().scalar("select count(*) from ZY_GSSBDJ where ZYID00 = 508").toInt(), 0);
}

HIS_INSTANTIATE_DB_TEST(SettlementTablesTest);

}  // namespace
