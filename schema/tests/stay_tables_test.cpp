// The stay, deposit, charge, settlement, paper and master-data tables: their
// keys, exact amounts on both engines, and the demo's master data holding
// together.
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "core/db/money.h"
#include "testing/db_fixture.h"

using namespace his;

namespace {

class StayTablesTest : public his::testing::DbTest {
 protected:
  int count(const QString& sql, const Binds& binds = {}) { return db().scalar(sql, binds).toInt(); }
};

// One row of each table with just its key (and the columns that may not be
// null); the same row a second time must be refused.
struct KeyCase {
  const char* table;
  const char* insert;
};
const KeyCase kKeys[] = {
    {"ZY_BRXXB0", "insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000) values (900001, 900001, 'T0001')"},
    {"BM_BRXXB0", "insert into BM_BRXXB0 (BRID00, BRXM00) values (900001, 'T')"},
    {"ZY_BRZHXX", "insert into ZY_BRZHXX (BRID00, JFLBID) values (900001, 2)"},
    {"ZY_BRJFB0", "insert into ZY_BRJFB0 (DJH000, BRID00, JFJE00) values (900001, 900001, 1)"},
    {"ZY_BRFY00", "insert into ZY_BRFY00 (DJH000, ZYID00) values (900001, 900001)"},
    {"ZY_FYMX00", "insert into ZY_FYMX00 (MXID00, DJH000) values (900001, 900001)"},
    {"ZY_JZB000", "insert into ZY_JZB000 (JZDH00, ZYID00) values (900001, 900001)"},
    {"BM_BRFBB0", "insert into BM_BRFBB0 (FBBH00, FBMC00) values (99, 'T')"},
    {"IC_YBBRLB", "insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00) values ('T9', 3, 'T')"},
    {"BM_YYSFXM", "insert into BM_YYSFXM (SFXMID, BH0000, XMMC00) values (900001, 'T', 'T')"},
    {"BM_FPXM00", "insert into BM_FPXM00 (FPXMID, BH0000, XMMC00) values (99, '99', 'T')"},
    {"BM_YYHSXM", "insert into BM_YYHSXM (HSXMID, BH0000, HSXMMC) values (99, '99', 'T')"},
    {"BM_JKB000", "insert into BM_JKB000 (JKDH00, SFY000) values (900001, 1001)"},
    {"ZY_PJSYQK", "insert into ZY_PJSYQK (PJH000, PLBH00) values (900001, 8)"},
    {"BM_PJLYQK", "insert into BM_PJLYQK (PJLYID, PJLXBM, PJSYR0) values (900001, 8, 1001)"},
    {"BM_BQKS00", "insert into BM_BQKS00 (BQH000, KSH000) values (301, 202)"},
};

TEST_P(StayTablesTest, EveryTableTakesARowByItsKeyAndRefusesTheSameKeyTwice) {
  for (const KeyCase& k : kKeys) {
    SCOPED_TRACE(k.table);
    ASSERT_NO_THROW(db().exec(k.insert));
    EXPECT_THROW(db().exec(k.insert), DbError);
  }
  // Lines of a settlement and of a paper repeat their parent's number.
  db().exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMJE00) values (900001, '01', 1)");
  db().exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMJE00) values (900001, '09', 2)");
  db().exec("insert into ZY_PJSYMX (PJH000, XMBH00, XMJE00) values (900001, '01', 1)");
  db().exec("insert into ZY_PJSYMX (PJH000, XMBH00, XMJE00) values (900001, '09', 2)");
  EXPECT_EQ(count("select count(*) from ZY_JZMX00 where JZDH00 = 900001"), 2);
  EXPECT_EQ(count("select count(*) from ZY_PJSYMX where PJH000 = 900001"), 2);
}

TEST_P(StayTablesTest, NewRowsTakeTheDefaultsTheListsTestFor) {
  db().exec("insert into ZY_BRFY00 (DJH000, ZYID00) values (1, 7)");
  db().exec("insert into ZY_FYMX00 (MXID00, DJH000) values (1, 1)");
  db().exec("insert into ZY_BRJFB0 (DJH000, ZYID00) values (1, 7)");
  db().exec("insert into ZY_PJSYQK (PJH000) values (1)");
  db().exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00) values (399, 'T', '9')");
  // Open charges and open deposits are found by JZDH00 = 0, uncorrected lines by 'Z'.
  EXPECT_EQ(count("select count(*) from ZY_BRFY00 where JZDH00 + 0 = 0 and YBDJH0 = '0'"), 1);
  EXPECT_EQ(count("select count(*) from ZY_FYMX00 where CXBZ00 = 'Z' and JZDH00 = 0 and SFYP00 = 'N'"), 1);
  EXPECT_EQ(count("select count(*) from ZY_BRJFB0 where JZDH00 = 0 and JKBID0 = 0"), 1);
  EXPECT_EQ(count("select count(*) from ZY_PJSYQK where PJZT00 = '0' and JKDID0 = 0"), 1);
  // A ward without a stop mark is listed (a null mark would drop it from "CZBZ00 <> '2'").
  EXPECT_EQ(count("select count(*) from BM_BMBM00 where BMXZ00 = '9' and CZBZ00 <> '2'"), 3);
}

// Amounts come back to the ten-thousandth on both engines, one by one and
// summed over many rows.
TEST_P(StayTablesTest, AmountsKeepTheirExactValue) {
  const char* values[] = {"0.01", "-0.01", "0.0001", "12345.6789", "-99999999.99", "9999999999.9999"};
  struct Column { const char* table; const char* key; const char* column; };
  const Column columns[] = {
      {"ZY_BRJFB0", "DJH000", "JFJE00"}, {"ZY_FYMX00", "MXID00", "HJJE00"}, {"ZY_FYMX00", "MXID00", "XMDJ00"},
      {"ZY_JZB000", "JZDH00", "ZFJE00"}, {"ZY_JZB000", "JZDH00", "YBYL49"}, {"ZY_PJSYQK", "PJH000", "XJJE00"},
      {"BM_JKB000", "JKDH00", "XJJE00"}, {"BM_YYSFXM", "SFXMID", "SFJE00"},
  };
  int key = 800000;
  for (const Column& c : columns) {
    for (const char* v : values) {
      SCOPED_TRACE(QString("%1.%2 = %3").arg(c.table, c.column, v).toStdString());
      const Money m = *Money::parse(v);
      const QString extra = QString(c.table) == "BM_YYSFXM" ? ", BH0000, XMMC00" : QString(c.table) == "ZY_FYMX00" ? ", DJH000" : "";
      const QString extraValues = QString(c.table) == "BM_YYSFXM" ? ", 'T', 'T'" : QString(c.table) == "ZY_FYMX00" ? ", 1" : "";
      db().exec(QString("insert into %1 (%2, %3%4) values (:k, :v%5)").arg(c.table, c.key, c.column, extra, extraValues),
                {{":k", ++key}, {":v", m.toVariant()}});
      EXPECT_EQ(Money::fromVariant(db().scalar(QString("select %1 from %2 where %3 = :k").arg(c.column, c.table, c.key),
                                               {{":k", key}})),
                m);
    }
  }
  for (int i = 0; i < 300; ++i)
    db().exec("insert into ZY_BRJFB0 (DJH000, ZYID00, JFJE00) values (:k, 55, :v)",
              {{":k", 700000 + i}, {":v", Money::fromCents(1).toVariant()}});
  EXPECT_EQ(Money::fromVariant(db().scalar("select sum(JFJE00) from ZY_BRJFB0 where ZYID00 = 55")), Money::fromCents(300));
  db().commit();
  EXPECT_EQ(Money::fromVariant(db().scalar("select sum(JFJE00) from ZY_BRJFB0 where ZYID00 = 55")), Money::fromCents(300));
}

TEST_P(StayTablesTest, DemoMasterDataHoldsTogether) {
  // Every chargeable item points at an invoice item and an accounting item
  // that exist, and carries its search codes.
  EXPECT_GE(count("select count(*) from BM_YYSFXM where FLAG00 = '1'"), 30);
  EXPECT_EQ(count("select count(*) from BM_YYSFXM a where not exists (select 1 from BM_FPXM00 b where b.FPXMID = a.ZYFPID)"
                  " or not exists (select 1 from BM_YYHSXM c where c.HSXMID = a.HSXMID)"
                  " or coalesce(a.PYSM00, '') = '' or coalesce(a.WBSM00, '') = '' or a.SFJE00 <= 0"),
        0);
  // The lookup's compared expression finds them by pinyin and by wubi initials.
  EXPECT_EQ(count("select count(*) from BM_YYSFXM where lower(cast(PYSM00 as varchar(400))) like 'pt%'"), 2);
  EXPECT_EQ(count("select count(*) from BM_YYSFXM where lower(cast(WBSM00 as varchar(400))) like 'gx%'"), 1);
  // Invoice items carry unique two-digit codes the item-by-column reports use.
  EXPECT_EQ(count("select count(distinct BH0000) from BM_FPXM00"), count("select count(*) from BM_FPXM00"));
  EXPECT_EQ(count("select count(*) from BM_FPXM00 where length(BH0000) <> 2"), 0);
  // Self-pay plus two insurance centres, each insured one under the insured fee category.
  EXPECT_EQ(count("select count(*) from IC_YBBRLB a, BM_BRFBB0 b where a.FBBH00 = b.FBBH00 and a.YBLB00 = '0'"), 2);
  EXPECT_EQ(count("select count(*) from IC_YBBRLB where FBBH00 = 3 and YBLB00 = YBZXLB and YBLB00 <> '0'"), 2);
  // The wards are found as wards and admit to their departments.
  QSqlQuery q = db().select("select a.BMBH00, c.BMMC00 from BM_BMBM00 a, BM_BQKS00 b, BM_BMBM00 c"
                            " where a.BMXZ00 = '9' and a.FLAG00 = '1' and a.CZBZ00 <> '2' and b.BQH000 = a.BMBH00"
                            " and b.KSH000 = c.BMBH00 and b.YXBZ00 = '1' order by a.BMBH00");
  QStringList wards;
  while (q.next()) wards << q.value(0).toString() + ":" + q.value(1).toString();
  EXPECT_EQ(wards, QStringList({"301:内科", "302:外科"}));
}

HIS_INSTANTIATE_DB_TEST(StayTablesTest);

}  // namespace
