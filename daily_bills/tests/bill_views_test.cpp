// The daily bill's views and note functions over one seeded stay: two charge
// days, mother and infant lines, a settled and unsettled documents, an
// insured stay with its centre's ratios and a price ceiling, a reduction
// record and a line reduced before charging.
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "daily_bills/bill_data_service.h"
#include "testing/db_fixture.h"

using namespace his;
using namespace his::daily_bills;
using his::testing::DbTest;

namespace {

constexpr qint64 kStay = 98501;
constexpr qint64 kPatient = 98401;
constexpr qint64 kSettlement = 98900;
constexpr qint64 kCT = 980001;       // 检查费 item, centre ratios 20 / 40 and a ceiling
constexpr qint64 kDressing = 980002;  // 治疗费 item, no centre ratio
constexpr qint64 kDrug = 980101;      // a drug line: no invoice item

using Rows = std::vector<std::string>;

// A number as the shortest exact text ("120", "0.2", "3.1"); "null" for none.
QString num(const QVariant& v) {
  if (v.isNull()) return "null";
  QString s = Money::fromVariant(v).toString(4);
  while (s.contains('.') && (s.endsWith('0') || s.endsWith('.'))) s.chop(1);
  return s;
}

class BillViewsTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, BH0000) values (98101, '内科二病区', '9', 'BQ98')");
    exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, BH0000) values (98102, '内科二', '1', 'KS98')");
    exec("insert into BM_BMBM00 (BMBH00, BMMC00, BMXZ00, BH0000) values (98103, '放射科', '1', 'KS99')");
    exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0) values ('98', 3, '市医保', 'C1', '0')");
    exec("insert into BM_FPXM00 (FPXMID, BH0000, XMMC00, XSXH00) values (9801, 'T05', '检查费', 5)");
    exec("insert into BM_FPXM00 (FPXMID, BH0000, XMMC00, XSXH00) values (9802, 'T07', '治疗费', 7)");
    exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, ZYFPID, GJBM00) values (980001, 'X01', 'CT检查', 9801, 'G001')");
    exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, ZYFPID) values (980002, 'X02', '换药', 9802)");
    // The centre's ratios (percent): the stay's centre C1, another centre C2,
    // and the self-pay fee category, which the stay does not use.
    exec("insert into BM_YBSFDY (SFXMID, SFYP00, FBBH00, YBZXLB, YBLB00, YBBRLB, ZFBL00, SFSX00, YBXMBH) "
         "values (980001, 'N', 3, 'C1', '98', '11', 20, 150, 'YB001')");
    exec("insert into BM_YBSFDY (SFXMID, SFYP00, FBBH00, YBZXLB, ZFBL00) values (980001, 'N', 3, 'C2', 40)");
    exec("insert into BM_YBSFDY (SFXMID, SFYP00, FBBH00, YBZXLB, ZFBL00) values (980001, 'N', 1, 'C1', 100)");
    exec("insert into BM_YBSFDY (SFXMID, SFYP00, FBBH00, YBZXLB, ZFBL00) values (980101, 'Y', 3, 'C1', 10)");
    exec("insert into BM_BRXXB0 (BRID00, BRXM00, YBLB00, YBBRLB) values (98401, '王芳', '98', '11')");
    exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, MRN000, XB0000, CSRQ00, FBBH00, YBLB00, "
         "YBZXLB, RYBQ00, RZKS00, DQBQ00, DQKS00, RYCWH0, RYRQ00, BRZT00) values (98501, 98401, 'Z98501', "
         "'王芳', 'M98501', '女', '19900101', 3, '98', 'C1', 98101, 98102, 98101, 98102, 'NK12', '20261130', '2')");
    // Day 1: a settled CT; an unsettled document with a drug for the mother
    // and a dressing for the infant.
    document(98601, kSettlement);
    line(1, 98601, kCT, "N", "20261201", "09:10:00", "1", "120", "120", "24", "96", "0", "0.2");
    document(98602, 0);
    line(2, 98602, kDrug, "Y", "20261201", "10:30:00", "2", "15.5", "31", "3.1", "27.9", "0", "0.1");
    line(3, 98602, kDressing, "N", "20261201", "10:30:00", "1", "20", "20", "20", "0", "0", "1", "王芳之子");
    // Day 2, unsettled: two CTs at the stay's ratio (one partly waived), one
    // at another ratio, a dressing reduced by 5 before charging and a
    // reduction record of 10.
    document(98603, 0);
    line(4, 98603, kCT, "N", "20261202", "08:00:00", "1", "120", "120", "24", "86", "10", "0.2");
    line(5, 98603, kCT, "N", "20261202", "09:00:00", "1", "120", "120", "24", "96", "0", "0.2");
    line(6, 98603, kCT, "N", "20261202", "15:00:00", "1", "120", "120", "60", "60", "0", "0.5");
    line(7, 98603, kDressing, "N", "20261202", "11:00:00", "1", "15", "15", "15", "0", "0", "1", {}, "4", "5");
    line(8, 98603, kDressing, "N", "20261202", "16:00:00", "1", "-10", "-10", "-10", "0", "0", "1", {}, "1");
    payment(98701, "20261201", "500");
    payment(98702, "20261202", "100");
  }

  void exec(const QString& sql) { db().exec(sql); }
  void document(qint64 no, qint64 settlement) {
    db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, JZDH00) values (:n, :z, :b, 'Z98501', :s)",
              {{":n", no}, {":z", kStay}, {":b", kPatient}, {":s", settlement}});
  }
  void line(int n, qint64 doc, qint64 item, const char* drug, const char* day, const char* time, const char* qty,
            const char* price, const char* amount, const char* self, const char* payer, const char* waived,
            const char* ratio, const QString& infant = {}, const char* mark = "0", const char* reduced = "0") {
    const QString name = item == kCT ? "CT检查" : item == kDrug ? "阿莫西林胶囊" : "换药";
    db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, ZYH000, XMBH00, SFYP00, XMMC00, XMGG00, XMDW00, "
              "XMDJ00, XMSL00, HJJE00, ZFJE00, JZJE00, GFJE00, ZFBL00, ZXKS00, JMBZ00, JMJE00, JZDH00, YEXM00, "
              "CZRQ00, CZSJ00, CZYXM0) values (:m, :d, :z, 'Z98501', :x, :y, :mc, :gg, :dw, :dj, :sl, :je, :zf, "
              ":jz, :gf, :bl, 98103, :jm, :jmje, :js, :ye, :rq, :sj, :czy)",
              {{":m", 9880000 + n}, {":d", doc}, {":z", kStay}, {":x", item}, {":y", drug}, {":mc", name},
               {":gg", item == kDrug ? "0.25g*24" : ""}, {":dw", item == kDrug ? "盒" : "次"}, {":dj", price},
               {":sl", qty}, {":je", amount}, {":zf", self}, {":jz", payer}, {":gf", waived}, {":bl", ratio},
               {":jm", mark}, {":jmje", reduced}, {":js", doc == 98601 ? kSettlement : 0},
               {":ye", infant.isEmpty() ? QVariant() : QVariant(infant)}, {":rq", day}, {":sj", time},
               {":czy", QString(day).endsWith('1') ? "李收费" : "张护士"}});
  }
  void payment(qint64 no, const char* day, const char* amount) {
    db().exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, JFRQ00, JFJE00, JZDH00) "
              "values (:n, :b, :z, 2, :d, :j, 0)",
              {{":n", no}, {":b", kPatient}, {":z", kStay}, {":d", day}, {":j", amount}});
  }

  // The rows of `view` for the stay, the named columns joined by "|";
  // columns marked '#' are numbers.
  Rows read(const QString& view, const QString& columns, const QString& order, const QString& where = "1 = 1") {
    return rowsOf(view + " where ZYID00 = :lvZYID00 and " + where + " order by " + order, columns);
  }
  // The same over any "<from> where ... order by ..." text.
  Rows rowsOf(const QString& fromWhereOrder, const QString& columns) {
    const QStringList cols = columns.split(',');
    QStringList names;
    for (const QString& c : cols) names << QString(c).remove('#').trimmed();
    QSqlQuery q = db().select("select " + names.join(", ") + " from " + fromWhereOrder, {{":lvZYID00", kStay}});
    Rows rows;
    while (q.next()) {
      QStringList cells;
      for (int i = 0; i < cols.size(); ++i)
        cells << (cols[i].trimmed().startsWith('#') ? num(q.value(i)) : q.value(i).toString());
      rows.push_back(cells.join('|').toStdString());
    }
    return rows;
  }
};

TEST_P(BillViewsTest, BillListsGiveOneRowPerBillWithTheStayColumns) {
  const QString cols = "QDH000,QDHZYH,YEXM00,#HJJE00,#ZFJE00,#JZJE00,#GFJE00,CZSJ00,#JZDH00";
  struct Case { const char* view; Rows rows; };
  const Case cases[] = {
      {"VW_ZY_RQD000",
       {"20261201|20261201_Z98501|全部|171|47.1|123.9|0|10:30:00|0",
        "20261202|20261202_Z98501|全部|365|113|242|10|16:00:00|0"}},
      {"VW_ZY_RQD000_MY",
       {"20261201|20261201_Z98501|全部|151|27.1|123.9|0|10:30:00|0",
        "20261201|20261201_Z98501_王芳之子|王芳之子|20|20|0|0|10:30:00|0",
        "20261202|20261202_Z98501|全部|365|113|242|10|16:00:00|0"}},
      {"VW_ZY_RQDWJZ",
       {"20261201|20261201_Z98501|全部|51|23.1|27.9|0|10:30:00|0",
        "20261202|20261202_Z98501|全部|365|113|242|10|16:00:00|0"}},
      {"VW_ZY_RQD000_BVNRK",
       {"20261201|20261201_Z98501|全部|120|24|96|0|09:10:00|98900",
        "20261201|20261201_Z98501|全部|51|23.1|27.9|0|10:30:00|0",
        "20261202|20261202_Z98501|全部|120|24|86|10|08:00:00|0",
        "20261202|20261202_Z98501|全部|120|24|96|0|09:00:00|0",
        "20261202|20261202_Z98501|全部|15|15|0|0|11:00:00|0",
        "20261202|20261202_Z98501|全部|120|60|60|0|15:00:00|0",
        "20261202|20261202_Z98501|全部|-10|-10|0|0|16:00:00|0"}},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.view, cols, "QDH000, YEXM00, CZSJ00"), c.rows) << c.view;

  // Every list view carries the stay's columns the listings filter, print and order by.
  const QString stayCols =
      "ZYH000,MRN000,XM0000,XB0000,CSRQ00,#RYBQ00,RYBQBH,RYBQMC,#RZKS00,RZKSBH,RZKSMC,RYCWH0,CZRQ00,CZYXM0,"
      "CYRQ00,RYRQ00,#PXXH00,YBZXLB,#FBBH00,SFXNH0";
  for (const char* view : {"VW_ZY_RQD000", "VW_ZY_RQD000_MY", "VW_ZY_RQDWJZ", "VW_ZY_RQD000_BVNRK"})
    EXPECT_EQ(read(view, stayCols, "QDH000, YEXM00, CZSJ00", "QDH000 = '20261201' and CZSJ00 = '10:30:00'"),
              Rows(std::string(view) == "VW_ZY_RQD000_MY" ? 2 : 1,
                   "Z98501|M98501|王芳|女|19900101|98101|BQ98|内科二病区|98102|KS98|内科二|NK12|20261201|李收费||"
                   "20261130|0|C1|3|0"))
        << view;

  // Each listing order of ZY_RQDBRPXFS is valid on every list view.
  for (const char* view : {"VW_ZY_RQD000", "VW_ZY_RQD000_MY", "VW_ZY_RQDWJZ", "VW_ZY_RQD000_BVNRK"})
    for (const auto& [value, present] : {std::pair{"1", true}, {"2", true}, {"3", true}, {"4", true}, {"9", true},
                                         {"", false}})
      EXPECT_EQ(read(view, "QDH000", BillOrderBy(value, present)).size(),
                std::string(view) == "VW_ZY_RQD000_BVNRK" ? 7u : std::string(view) == "VW_ZY_RQD000_MY" ? 3u : 2u)
          << view << " " << value;
}

TEST_P(BillViewsTest, BedSortNumberOrdersTheWardsBillsOfADay) {
  // Three more stays in the ward on the first day. The register numbers the
  // beds against their text order (NK9 before NK10 before NK12); JC1 is not
  // registered, and a registered bed without a number counts as 0 too.
  const struct { qint64 stay; const char* bed; } others[] = {{98502, "NK10"}, {98503, "NK9"}, {98504, "JC1"}};
  for (const auto& o : others) {
    db().exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, XM0000, FBBH00, RYBQ00, RZKS00, DQBQ00, DQKS00, "
              "RYCWH0, RYRQ00, BRZT00) values (:z, :b, :h, '病人', 1, 98101, 98102, 98101, 98102, :c, '20261130', '2')",
              {{":z", o.stay}, {":b", kPatient}, {":h", QString("Z%1").arg(o.stay)}, {":c", o.bed}});
    db().exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, JZDH00) values (:n, :z, :b, :h, 0)",
              {{":n", o.stay + 200}, {":z", o.stay}, {":b", kPatient}, {":h", QString("Z%1").arg(o.stay)}});
    db().exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00, "
              "JZDH00, CZRQ00, CZSJ00) values (:m, :n, :z, 980002, '换药', 20, 1, 20, 20, 0, '20261201', '12:00:00')",
              {{":m", o.stay + 9000000}, {":n", o.stay + 200}, {":z", o.stay}});
  }
  for (const auto& [bed, sortNo] : {std::pair<const char*, QVariant>{"NK9", 1}, {"NK10", 2}, {"NK12", 3},
                                    {"NK11", QVariant()}})
    db().exec("insert into BM_CWK000 (CH0000, BQH000, CWZT00, PXXH00) values (:c, 98101, '1', :x)",
              {{":c", bed}, {":x", sortNo}});

  const QString ward = " where RYBQ00 = 98101 and QDH000 = '20261201' and 0 < :lvZYID00 and YEXM00 = '全部' order by ";
  for (const char* view : {"VW_ZY_RQD000", "VW_ZY_RQD000_MY", "VW_ZY_RQDWJZ", "VW_ZY_RQD000_BVNRK"}) {
    // The seeded stay in NK12 has two charge times that day, each a row of its own per charge time.
    const bool perTime = std::string(view) == "VW_ZY_RQD000_BVNRK";
    Rows bySortNo{"JC1|0", "NK9|1", "NK10|2", "NK12|3"};
    Rows byBed{"JC1", "NK10", "NK12", "NK9"};
    if (perTime) {
      bySortNo.push_back("NK12|3");
      byBed.insert(byBed.begin() + 2, "NK12");
    }
    // Order "4": the bed's sort number first; the bed's text as order "3" has it.
    EXPECT_EQ(rowsOf(view + ward + BillOrderBy("4", true) + ", CZSJ00", "RYCWH0,#PXXH00"), bySortNo) << view;
    EXPECT_EQ(rowsOf(view + ward + BillOrderBy("3", true), "RYCWH0"), byBed) << view;
  }
  db().exec("update ZY_BRXXB0 set RYCWH0 = 'NK11' where ZYID00 = 98504");
  EXPECT_EQ(rowsOf("VW_ZY_RQD000" + ward + BillOrderBy("4", true), "RYCWH0,#PXXH00"),
            (Rows{"NK11|0", "NK9|1", "NK10|2", "NK12|3"}));
}

TEST_P(BillViewsTest, SQLiteReadsAWardsDayByTheDayAndABillByItsStay) {
  // SQLite plans without statistics: a ward's bill list of a day must start
  // from the day's lines, one bill's lines from the stay's documents (not the
  // whole hospital's lines of that day), a stay's list from its documents.
  if (engine() != Engine::SQLite) GTEST_SKIP() << "PostgreSQL plans from its statistics";
  auto plan = [&](const QString& sql, const Binds& binds) {
    QSqlQuery q = db().select("explain query plan " + sql, binds);
    QStringList steps;
    while (q.next()) steps << q.value(3).toString();
    return steps.join(" / ").toStdString();
  };
  const std::string wardDay = plan("select QDH000, ZYID00, HJJE00 from VW_ZY_RQD000 where RYBQ00 = :w and QDH000 = :d",
                                   {{":w", 98101}, {":d", "20261201"}});
  const std::string billLines = plan("select MXID00, HJJE00 from VW_ZY_RQDMX0 where ZYID00 = :z and QDH000 = :d",
                                     {{":z", kStay}, {":d", "20261201"}});
  const std::string stayList = plan("select QDH000, HJJE00 from VW_ZY_RQD000 where ZYID00 = :z", {{":z", kStay}});
  const struct { const std::string& plan; const char* step; bool wanted; } cases[] = {
      {wardDay, "ZY_FYMX00_RQ (CZRQ00=?)", true},
      {billLines, "ZY_BRFY00_ZY (ZYID00=?)", true},
      {billLines, "ZY_FYMX00_RQ (CZRQ00=? AND DJH000=?)", true},
      {stayList, "ZY_BRFY00_ZY (ZYID00=?)", true},
      {stayList, "SCAN B", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.plan.find(c.step) != std::string::npos, c.wanted) << c.step << " in " << c.plan;
}

TEST_P(BillViewsTest, LineViewsKeepTheirRatioScaleAndInvoiceItem) {
  // The standard lines: one per charge line, the ratio a fraction; a drug
  // line has no invoice item.
  EXPECT_EQ(read("VW_ZY_RQDMX0", "QDH000,ZYH000,#JZDH00,#XMBH00,#SFXMID,SFYP00,BH0000,GJBM00,GJBM01,XMMC00,"
                                 "#XMDJ01,#XMSL00,#HJJE00,#ZFJE00,#JZJE00,#ZFBL00,FPXMMC,#FPXMID,FPXMBH,YEXM00",
                 "QDH000, CZSJ00, MXID00", "QDH000 = '20261201'"),
            (Rows{"20261201|Z98501|98900|980001|980001|N|T05|G001|G001|CT检查|120|1|120|24|96|0.2|检查费|9801|T05|全部",
                  "20261201|Z98501|0|980101|980101|Y||||阿莫西林胶囊|15.5|2|31|3.1|27.9|0.1||null||全部",
                  "20261201|Z98501|0|980002|980002|N|T07||T07|换药|20|1|20|20|0|1|治疗费|9802|T07|王芳之子"}));

  // The ward-style lines: the same lines, the ratio a percentage.
  const Rows wardDay1{"CT检查|20|98900|全部", "阿莫西林胶囊|10|0|全部", "换药|100|0|王芳之子"};
  for (const char* view : {"VW_ZY_RQDMX1", "VW_ZY_RQDMX2"})
    EXPECT_EQ(read(view, "XMMC00,#ZFBL00,#JZDH00,YEXM00", "CZSJ00, MXID00", "QDH000 = '20261201'"), wardDay1)
        << view;
  EXPECT_EQ(read("VW_ZY_RQDMX5", "XMMC00,#ZFBL00,YBLB00", "CZSJ00, MXID00", "QDH000 = '20261201'"),
            (Rows{"CT检查|20|98", "阿莫西林胶囊|10|98", "换药|100|98"}));
  // Per charge time, with the ratio of the stay's own centre and fee category.
  EXPECT_EQ(read("VW_ZY_RQDMX1_BVNRK", "CZRQ00,CZSJ00,XMMC00,#ZFBL00,#YBZFBL,GJBM01",
                 "CZSJ00, MXID00", "QDH000 = '20261201'"),
            (Rows{"20261201|09:10:00|CT检查|20|20|G001", "20261201|10:30:00|阿莫西林胶囊|10|10|",
                  "20261201|10:30:00|换药|100|null|T07"}));

  // Self-paid apart: lines of one item and price merge while their ratio is
  // the same; each ratio keeps its own row.
  const QString apartCols = "XMMC00,#XMSL00,#HJJE00,#ZFJE00,#JZJE00,#GFJE00,#ZFBL00";
  const QString apartOrder = "BH0000, ZFBL00, HJJE00 desc";
  EXPECT_EQ(read("VW_ZY_RQDMX0_ZFFK", apartCols, apartOrder, "QDH000 = '20261202'"),
            (Rows{"CT检查|2|240|48|182|10|0.2", "CT检查|1|120|60|60|0|0.5", "换药|1|15|15|0|0|1",
                  "换药|1|-10|-10|0|0|1"}));
  EXPECT_EQ(read("VW_ZY_RQDMX1_ZFFK", apartCols, apartOrder, "QDH000 = '20261202'"),
            (Rows{"CT检查|2|240|48|182|10|20", "CT检查|1|120|60|60|0|50", "换药|1|15|15|0|0|100",
                  "换药|1|-10|-10|0|0|100"}));

  // The template lines: the insurance self-paid amount at the stay's centre
  // ratio (CT 20 %, drug 10 %), else at the line's own ratio; the executing
  // department and the invoice item's print order.
  EXPECT_EQ(read("VW_ZY_RQDMX8", "QDRQ00,XMMC00,#HJJE00,#YBZFJE,#ZFBL00,FPXMBH,#ORDER0,ZXKSMC,#JZDH00",
                 "CZSJ00, MXID00", "QDRQ00 = '20261201'"),
            (Rows{"20261201|CT检查|120|24|20|T05|5|放射科|98900", "20261201|阿莫西林胶囊|31|3.1|10||0|放射科|0",
                  "20261201|换药|20|20|100|T07|7|放射科|0"}));
}

TEST_P(BillViewsTest, SummaryViewsSumLinesPerItem) {
  // Per day and item, settled and unsettled apart, the ratio a percentage.
  EXPECT_EQ(read("VW_ZY_RQDMX_HZ", "QDRQ00,#JZDH00,YEXM00,GJBM00,XMMC00,#XMDJ00,#XMSL00,#HJJE00,FPXMMC,FPXMBH,#ZFBL00,SFYP00",
                 "QDRQ00, JZDH00 desc, ZFBL00, HJJE00 desc"),
            (Rows{"20261201|98900|全部|G001|CT检查|120|1|120|检查费|T05|20|N",
                  "20261201|0|全部||阿莫西林胶囊|15.5|2|31|||10|Y",
                  "20261201|0|王芳之子||换药|20|1|20|治疗费|T07|100|N",
                  "20261202|0|全部|G001|CT检查|120|2|240|检查费|T05|20|N",
                  "20261202|0|全部|G001|CT检查|120|1|120|检查费|T05|50|N",
                  "20261202|0|全部||换药|15|1|15|治疗费|T07|100|N",
                  "20261202|0|全部||换药|-10|1|-10|治疗费|T07|100|N"}));
  EXPECT_EQ(read("vw_bq_rqdmx1_zlxmhz", "QDH000,ZYH000,#JZDH00,BH0000,XMMC00,#XMDJ00,#XMSL00,#HJJE00,#ZFBL00",
                 "QDH000, BH0000, ZFBL00, HJJE00 desc", "QDH000 = '20261202'"),
            (Rows{"20261202|Z98501|0|T05|CT检查|120|2|240|20", "20261202|Z98501|0|T05|CT检查|120|1|120|50",
                  "20261202|Z98501|0|T07|换药|15|1|15|100", "20261202|Z98501|0|T07|换药|-10|1|-10|100"}));
  // Invoice-item totals per bill; a bill with any unsettled line of the item is 0.
  EXPECT_EQ(read("VW_ZY_RQDFPXMHZ", "QDH000,ZYH000,BH0000,FPXMMC,#FPZFHJ,#FPHJJE,#JZDH00", "QDH000, coalesce(BH0000, '')"),
            (Rows{"20261201|Z98501|||3.1|31|0", "20261201|Z98501|T05|检查费|24|120|98900",
                  "20261201|Z98501|T07|治疗费|20|20|0", "20261202|Z98501|T05|检查费|108|360|0",
                  "20261202|Z98501|T07|治疗费|5|5|0"}));
  // The reductions as positive amounts: the record of 10 and the 5 taken off
  // before charging.
  EXPECT_EQ(read("VW_ZY_JMJETJ", "QDRQ00,ZYH000,#HJJE00", "MXID00"),
            (Rows{"20261202|Z98501|5", "20261202|Z98501|10"}));
}

TEST_P(BillViewsTest, InsuranceRatiosAndPriceCeilings) {
  EXPECT_EQ(rowsOf("VW_ZY_BRZFBL where SFXMID = 980001 and 0 < :lvZYID00 order by FBBH00, YBZXLB",
                   "YBZXLB,#FBBH00,YPBZ00,#YBZFBL,YBXMBH"),
            (Rows{"C1|1|N|100|", "C1|3|N|20|YB001", "C2|3|N|40|"}));
  EXPECT_EQ(rowsOf("vw_bm_ybsfdy where SFXMID = 980001 and SFSX00 is not null and 0 < :lvZYID00",
                   "SFYP00,#FBBH00,YBBRLB,YBLB00,YBZXLB,#SFSX00"),
            (Rows{"N|3|11|98|C1|150"}));
  // A centre the operator chooses: the statements take its first matching row.
  EXPECT_EQ(rowsOf("VW_ZY_RQDMX1 A where A.ZYID00 = :lvZYID00 and A.QDH000 = '20261201' order by A.CZSJ00, A.MXID00",
                   "A.XMMC00,#(select Z.YBZFBL from VW_ZY_BRZFBL Z where Z.SFXMID = A.SFXMID and Z.YPBZ00 = A.SFYP00 "
                   "and Z.YBZXLB = 'C2' and Z.FBBH00 = 3 limit 1)"),
            (Rows{"CT检查|40", "阿莫西林胶囊|null", "换药|null"}));
}

TEST_P(BillViewsTest, FindingBillsByPaddedNumberAndMotherInfantSplit) {
  auto keys = [](const std::vector<BillRow>& rows) {
    Rows out;
    for (const BillRow& r : rows)
      out.push_back((r.billKey + "|" + r.infant + "|" + r.amount.toString(2)).toStdString());
    return out;
  };
  // Inpatient numbers come padded to 12 from fixed-width columns and old binds.
  for (const char* no : {"Z98501", "Z98501      ", " Z98501 "}) {
    BillFilter f;
    f.inpatientNo = no;
    EXPECT_EQ(keys(FindBills(db(), BillListKind::Ordinary, f)),
              (Rows{"20261201_Z98501|全部|171.00", "20261202_Z98501|全部|365.00"}))
        << "[" << no << "]";
  }
  BillFilter day1;
  day1.stayId = kStay;
  day1.fromDay = day1.toDay = "20261201";
  struct Case { const char* switchValue; Rows bills; };
  const Case cases[] = {
      {"Y", {"20261201_Z98501|全部|151.00", "20261201_Z98501_王芳之子|王芳之子|20.00"}},
      {"N", {"20261201_Z98501|全部|171.00"}},
      {"y", {"20261201_Z98501|全部|171.00"}},
      {"", {"20261201_Z98501|全部|171.00"}},
  };
  for (const Case& c : cases) {
    const BillListKind kind = MotherInfantApart(c.switchValue) ? BillListKind::MotherInfantApart : BillListKind::Ordinary;
    EXPECT_EQ(keys(FindBills(db(), kind, day1)), c.bills) << c.switchValue;
  }
  EXPECT_EQ(keys(FindBills(db(), BillListKind::Unsettled, day1)), (Rows{"20261201_Z98501|全部|51.00"}));
  BillFilter other;
  other.inpatientNo = "Z985011";
  EXPECT_TRUE(FindBills(db(), BillListKind::Ordinary, other).empty());
}

TEST_P(BillViewsTest, NotesAndRunningFiguresOfABill) {
  struct Case { const char* day; const char* billNote; const char* chargeNote; const char* invoiceNote;
                Money deposits, charges, remaining; };
  const Case cases[] = {
      {"20261130", "预交金累计:0.00元 费用累计:0.00元 余额:0.00元", "本日费用合计:0.00元", "",
       Money(), Money(), Money()},
      {"20261201", "预交金累计:500.00元 费用累计:171.00元 余额:329.00元", "本日费用合计:171.00元",
       "检查费:120.00元 治疗费:20.00元", Money::fromCents(50000), Money::fromCents(17100), Money::fromCents(32900)},
      {"20261202", "预交金累计:600.00元 费用累计:536.00元 余额:64.00元", "本日费用合计:365.00元",
       "检查费:360.00元 治疗费:5.00元", Money::fromCents(60000), Money::fromCents(53600), Money::fromCents(6400)},
  };
  for (const Case& c : cases) {
    const BillNotes notes = GetBillNotes(db(), kStay, c.day);
    EXPECT_EQ(notes.billNote, c.billNote) << c.day;
    EXPECT_EQ(notes.chargeNote, c.chargeNote) << c.day;
    EXPECT_EQ(notes.invoiceNote, c.invoiceNote) << c.day;
    const BillRunningFigures f = GetBillRunningFigures(db(), kStay, c.day);
    EXPECT_EQ(f.deposits, c.deposits) << c.day;
    EXPECT_EQ(f.charges, c.charges) << c.day;
    EXPECT_EQ(f.remaining, c.remaining) << c.day;
  }
  // The functions take the list number as a fixed-width text may hand it over.
  EXPECT_EQ(Money::fromVariant(callFunction(db(), "SF_SF_QDFYLJ", {kStay, "20261201 "})), Money::fromCents(17100));
  // A stay without lines or payments: zeros, never null.
  EXPECT_EQ(GetBillRunningFigures(db(), 1, "20261201").remaining, Money());
}

HIS_INSTANTIATE_DB_TEST(BillViewsTest);

TEST(BillNotesCut, CutsAtTheByteLimitNeverInsideACharacter) {
  struct Case { QString text; int limit; QString cut; };
  const Case cases[] = {
      {"abc", 200, "abc"},
      {"检查费:1.00元", 6, "检查"},    // three bytes each in UTF-8
      {"检查费:1.00元", 5, "检"},
      {"ab检", 4, "ab"},
      {QString(300, 'x'), 200, QString(200, 'x')},
      {QString::fromUtf8("a\xF0\x9F\x98\x80"), 4, "a"},  // a character outside the BMP stays whole
  };
  for (const Case& c : cases) EXPECT_EQ(CutToBytes(c.text, c.limit), c.cut) << c.text.toStdString();
}

}  // namespace
