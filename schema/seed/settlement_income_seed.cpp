// The settlement income reports' demo: settlements of three and two days ago
// under the fee categories the demo has, so that the statements by fee
// category, department, ward and scheme have figures apart from today's
// desks: a public-expense one billed in part, a rural-scheme one paid from
// its fund, a city-insured one with a share of every payer, a district-
// insured one left owing at discharge with a reduction and a discount, a
// self-paid one cancelled the next day and one that stands, one of the
// cooperative scheme, and a city-insured stay settled twice under its
// single-disease quota; the lines ordered by both wards' departments, the
// examinations done by the laboratory and the function department.
#include <QDate>

#include "core/db/money.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

constexpr int kLaboratory = 601, kFunctionRoom = 602;

QString day(int offset) { return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyyMMdd")); }

const DemoStay kStays[] = {
    {90610, 610, "0000000610", "钱公", "男", "19600512", 301, "NK70", false},
    {90611, 611, "0000000611", "孙农", "女", "19711003", 302, "WK71", false},
    {90612, 612, "0000000612", "吴保", "男", "19830808", 302, "WK72", true},
    {90613, 613, "0000000613", "郑区", "女", "19920214", 301, "NK73", false},
    {90614, 614, "0000000614", "冯自", "男", "19890630", 301, "NK74", false},
    {90615, 615, "0000000615", "何自", "女", "19950721", 302, "WK75", false},
    {90616, 616, "0000000616", "许合", "男", "19660919", 301, "NK76", false},
    {90617, 617, "0000000617", "严单", "女", "19720304", 302, "WK77", true},
    {90618, 618, "0000000618", "陆欠", "男", "19580117", 302, "WK78", false},
};

// The stay's fee and insurance category (the stay's and the patient's).
void category(Database& db, const DemoStay& s, int fee, const char* insurance) {
  db.exec("update ZY_BRXXB0 set FBBH00 = :f, YBLB00 = :c where ZYID00 = :z",
          {{":f", fee}, {":c", QString::fromLatin1(insurance)}, {":z", s.stay}});
  db.exec("update BM_BRXXB0 set FBBH00 = :f, YBLB00 = :c where BRID00 = :b",
          {{":f", fee}, {":c", QString::fromLatin1(insurance)}, {":b", s.patient}});
}

// Examinations and tests are done by their rooms, not the ward's department.
void executedBy(Database& db, qint64 document, int item, int room) {
  db.exec("update ZY_FYMX00 set ZXKS00 = :r where DJH000 = :d and XMBH00 = :i", {{":r", room}, {":d", document}, {":i", item}});
}

// A share of the document's lines billed to a payer, in percent.
void billed(Database& db, qint64 document, int percent) {
  db.exec("update ZY_FYMX00 set JZJE00 = round(HJJE00 * :p / 100, 2) where DJH000 = :d", {{":p", percent}, {":d", document}});
  db.exec("update ZY_FYMX00 set ZFJE00 = HJJE00 - JZJE00 where DJH000 = :d", {{":d", document}});
  db.exec("update ZY_BRFY00 set JZJE00 = (select sum(JZJE00) from ZY_FYMX00 where DJH000 = :d),"
          " ZFJE00 = (select sum(ZFJE00) from ZY_FYMX00 where DJH000 = :d2) where DJH000 = :d3",
          {{":d", document}, {":d2", document}, {":d3", document}});
}

void discharge(Database& db, qint64 stay, int offset) {
  db.exec("update ZY_BRXXB0 set BRZT00 = '4', CYRQ00 = :rq, CYSJ00 = '16:00:00', CYDJRQ = :rq2, CYDJSJ = '15:00:00',"
          " RCYFH0 = '好转' where ZYID00 = :z",
          {{":rq", day(offset)}, {":rq2", day(offset)}, {":z", stay}});
}

}  // namespace

void seedSettlementIncomeDemo(Database& db) {
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = 610").toInt() > 0) return;
  for (const DemoStay& s : kStays) SeedDemoStay(db, s);
  db.exec("update ZY_BRXXB0 set RYRQ00 = :rq, RYBQ00 = DQBQ00 where ZYID00 between 610 and 618", {{":rq", day(-5)}});
  Money total;

  // 钱公, public expense: 80 % billed, his own part paid; settled and
  // discharged two days ago.
  category(db, kStays[0], 2, "0");
  qint64 d = SeedDemoDocument(db, {610, nullptr, day(-3).toLatin1().constData(),
                                   {{1, "普通床位费", "日", 3000, 2}, {6, "心电图检查", "次", 2500, 1}, {21, "一级护理", "日", 2000, 2}}},
                              &total);
  executedBy(db, d, 6, kFunctionRoom);
  billed(db, d, 80);
  qint64 n = SeedDemoSettlement(db, 610, day(-2), "10:00:00", Money());
  db.exec("update ZY_JZB000 set JZJE00 = (select sum(JZJE00) from ZY_FYMX00 where JZDH00 = :n),"
          " ZFJE00 = (select sum(ZFJE00) from ZY_FYMX00 where JZDH00 = :n2) where JZDH00 = :n3",
          {{":n", n}, {":n2", n}, {":n3", n}});
  discharge(db, 610, -2);

  // 孙农, of the rural scheme: her operation, 500.00 from its fund.
  category(db, kStays[1], 3, "NH");
  SeedDemoDocument(db, {611, nullptr, day(-3).toLatin1().constData(),
                        {{19, "阑尾切除术", "次", 80000, 1}, {28, "头孢曲松钠", "支", 1280, 2}, {1, "普通床位费", "日", 3000, 2}}},
                   &total);
  n = SeedDemoSettlement(db, 611, day(-2), "11:00:00", Money());
  db.exec("update ZY_JZB000 set TCJJZF = 500, ZFJE00 = HJJE00 - 500 where JZDH00 = :n", {{":n", n}});
  discharge(db, 611, -2);

  // 吴保, city-insured: a share of every payer.
  d = SeedDemoDocument(db, {612, nullptr, day(-2).toLatin1().constData(),
                            {{1, "普通床位费", "日", 3000, 3}, {10, "血常规", "次", 2000, 1}, {41, "注射用青霉素钠", "支", 250, 4},
                             {42, "银黄颗粒", "盒", 1800, 1}, {33, "黄芪", "克", 12, 50}}},
                       &total);
  executedBy(db, d, 10, kLaboratory);
  db.exec("update ZY_FYMX00 set KDKS00 = 201 where DJH000 = :d and XMBH00 in (41, 42)", {{":d", d}});
  n = SeedDemoSettlement(db, 612, day(-2), "14:30:00", Money());
  db.exec("update ZY_JZB000 set GRZHZF = 30, TCJJZF = 80, SBGRZH = 5, SBTCJJ = 6, YBXJZF = 12, GWYBZ0 = 8, YBYL18 = 4,"
          " YBYL05 = 3, ZFJE00 = HJJE00 - 138 where JZDH00 = :n",
          {{":n", n}});
  discharge(db, 612, -2);

  // 郑区, district-insured: 10.00 of her bed reduced, 5.00 of her blood
  // count granted; 40.00 left owing at her discharge three days ago.
  category(db, kStays[3], 10, "QY");
  d = SeedDemoDocument(db, {613, nullptr, day(-4).toLatin1().constData(),
                            {{1, "普通床位费", "日", 3000, 2}, {10, "血常规", "次", 2000, 1}, {14, "血糖测定", "次", 800, 2}}},
                       &total);
  executedBy(db, d, 10, kLaboratory);
  executedBy(db, d, 14, kLaboratory);
  db.exec("update ZY_FYMX00 set GFJE00 = 10, JMBZ00 = '1', JMJE00 = 10, ZFJE00 = HJJE00 - 10 where DJH000 = :d and XMBH00 = 1",
          {{":d", d}});
  db.exec("update ZY_FYMX00 set GFJE00 = 5, ZFJE00 = HJJE00 - 5 where DJH000 = :d and XMBH00 = 10", {{":d", d}});
  db.exec("update ZY_BRFY00 set GFJE00 = 15, ZFJE00 = HJJE00 - 15 where DJH000 = :d", {{":d", d}});
  n = SeedDemoSettlement(db, 613, day(-3), "15:00:00", Money());
  db.exec("update ZY_JZB000 set GFJE00 = 15, ZFJE00 = HJJE00 - 15, CYQFJE = 40, CYYSK0 = 40 where JZDH00 = :n", {{":n", n}});
  db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00,"
          " JFCZY0, CZYXM0, CZYKS0, JKBID0, JZDH00, CZRQ00, CZSJ00) values (:d, 90613, 613, 0, 0, :rq, '15:00:00', 9, '欠费',"
          " 40, '0', 0, '系统管理员', 101, 0, :n, :rq2, '15:00:00')",
          {{":d", db.nextVal("SQ_ZY_BRJFB0_DJH000")}, {":rq", day(-3)}, {":n", n}, {":rq2", day(-3)}});
  discharge(db, 613, -3);

  // 冯自, self-pay: settled three days ago and taken back the next day; his
  // charges are open again.
  SeedDemoDocument(db, {614, nullptr, day(-4).toLatin1().constData(),
                        {{1, "普通床位费", "日", 3000, 1}, {21, "一级护理", "日", 2000, 1}}},
                   &total);
  n = SeedDemoSettlement(db, 614, day(-3), "16:00:00", Money());
  db.exec("update ZY_FYMX00 set JZDH00 = 0 where JZDH00 = :n", {{":n", n}});
  db.exec("update ZY_BRFY00 set JZDH00 = 0 where JZDH00 = :n", {{":n", n}});
  db.exec("update ZY_JZB000 set QXBZ00 = '1', QXRQ00 = :rq, QXSJ00 = '09:00:00', QXCZY0 = 1001, QXCZXM = '王收费'"
          " where JZDH00 = :n",
          {{":rq", day(-2)}, {":n", n}});
  // 何自, self-pay, settled three days ago; 许合, of the cooperative scheme,
  // two days ago: every fee category of the demo on two days.
  SeedDemoDocument(db, {615, nullptr, day(-4).toLatin1().constData(),
                        {{1, "普通床位费", "日", 3000, 2}, {28, "头孢曲松钠", "支", 1280, 1}}},
                   &total);
  SeedDemoSettlement(db, 615, day(-3), "11:30:00", Money());
  discharge(db, 615, -3);
  category(db, kStays[6], 7, "0");
  SeedDemoDocument(db, {616, nullptr, day(-3).toLatin1().constData(),
                        {{21, "一级护理", "日", 2000, 2}, {10, "血常规", "次", 2000, 1}}},
                   &total);
  SeedDemoSettlement(db, 616, day(-2), "09:30:00", Money());
  discharge(db, 616, -2);

  // 严单, city-insured, settled twice under her appendicitis quota.
  SeedDemoDocument(db, {617, nullptr, day(-4).toLatin1().constData(), {{19, "阑尾切除术", "次", 80000, 1}}}, &total);
  n = SeedDemoSettlement(db, 617, day(-3), "14:00:00", Money());
  db.exec("update ZY_JZB000 set DBZBM0 = 'K35.800', YBYL04 = -1200, TCJJZF = 700, ZFJE00 = HJJE00 - 700 where JZDH00 = :n",
          {{":n", n}});
  SeedDemoDocument(db, {617, nullptr, day(-3).toLatin1().constData(), {{1, "普通床位费", "日", 3000, 2}}}, &total);
  n = SeedDemoSettlement(db, 617, day(-2), "14:00:00", Money());
  db.exec("update ZY_JZB000 set DBZBM0 = 'K35.800', YBYL04 = -1200, TCJJZF = 40, ZFJE00 = HJJE00 - 40 where JZDH00 = :n",
          {{":n", n}});
  discharge(db, 617, -2);

  // 陆欠, self-pay, left yesterday owing the whole of his stay, settled by
  // the night desk's operator, who has no employee row; his examinations
  // are the equipment income's demo.
  d = SeedDemoDocument(db, {618, nullptr, day(-3).toLatin1().constData(),
                        {{1, "普通床位费", "日", 3000, 3}, {26, "氯化钠注射液", "瓶", 420, 5}, {6, "心电图检查", "次", 2500, 1},
                         {9, "头颅CT平扫", "次", 20000, 1}, {8, "腹部B超", "次", 8000, 1}, {7, "胸部X线摄影", "次", 6000, 1}}},
                   &total);
  for (int item : {6, 7, 8, 9}) executedBy(db, d, item, kFunctionRoom);
  n = SeedDemoSettlement(db, 618, day(-1), "21:30:00", Money());
  db.exec("update ZY_JZB000 set CYQFJE = HJJE00, CYYSK0 = HJJE00, JZY000 = 9998,"
          " JZYXM0 = '夜班收费' where JZDH00 = :n",
          {{":n", n}});
  db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00,"
          " JFCZY0, CZYXM0, CZYKS0, JKBID0, JZDH00, CZRQ00, CZSJ00) select :d, 90618, 618, 0, 0, :rq, '21:30:00', 9, '欠费',"
          " HJJE00, '0', 9998, '夜班收费', 101, 0, :n, :rq2, '21:30:00' from ZY_JZB000 where JZDH00 = :n2",
          {{":d", db.nextVal("SQ_ZY_BRJFB0_DJH000")}, {":rq", day(-1)}, {":n", n}, {":rq2", day(-1)}, {":n2", n}});
  discharge(db, 618, -1);
  db.commit();
}

}  // namespace his::schema
