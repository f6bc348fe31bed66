// The income reports' demo: yesterday's and today's charges in each ward, so
// that every income window shows figures on the days it opens with; each
// stay's charges ordered by one doctor, the doctors in two groups and one in
// none, for the reports by doctor group.
#include <QDate>

#include "core/db/money.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

constexpr int kBranchWard = 303;
constexpr int kBranchDepartment = 203;
constexpr int kFireAndPolice = 14;

const DemoStay kStays[] = {
    {90601, 601, "0000000601", "张建国", "男", "19620315", 301, "NK61", false},
    {90602, 602, "0000000602", "李秀兰", "女", "19581102", 302, "WK62", true},
    {90603, 603, "0000000603", "王海", "男", "19790907", 302, "WK63", false},
    {90604, 604, "0000000604", "赵敏", "女", "19850412", 301, "NK64", false},
    {90605, 605, "0000000605", "刘洋", "男", "19900120", 302, "WK65", false},
    {90606, 606, "0000000606", "陈东", "男", "19700808", kBranchWard, "DY66", false},
};

QString day(int offset) { return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyyMMdd")); }

// A document of the day for the stay; the billed share of each line (the
// insurer's part) in percent, the rest self-paid.
qint64 charge(Database& db, qint64 stay, int offset, const QList<DemoLine>& lines, int billedPercent = 0) {
  const QByteArray d = day(offset).toLatin1();
  Money total;
  const qint64 document = SeedDemoDocument(db, {stay, nullptr, d.constData(), lines}, &total);
  if (billedPercent > 0) {
    db.exec("update ZY_FYMX00 set JZJE00 = round(HJJE00 * :p / 100, 2) where DJH000 = :d",
            {{":p", billedPercent}, {":d", document}});
    db.exec("update ZY_FYMX00 set ZFJE00 = HJJE00 - JZJE00 where DJH000 = :d", {{":d", document}});
    db.exec("update ZY_BRFY00 set JZJE00 = (select sum(JZJE00) from ZY_FYMX00 where DJH000 = :d),"
            " ZFJE00 = (select sum(ZFJE00) from ZY_FYMX00 where DJH000 = :d2) where DJH000 = :d3",
            {{":d", document}, {":d2", document}, {":d3", document}});
  }
  return document;
}

// The stay's open charges settled yesterday at the time (today's lists of
// settlements stay the other desks'); the patient pays `atDesk` more at the
// desk (the rest came from deposits).
void settle(Database& db, qint64 stay, const char* time, const Money& atDesk) {
  SeedDemoSettlement(db, stay, day(-1), time, atDesk);
}

void discharge(Database& db, qint64 stay, int offset) {
  db.exec("update ZY_BRXXB0 set BRZT00 = '4', CYRQ00 = :rq, CYSJ00 = '16:00:00', CYDJRQ = :rq2, CYDJSJ = '15:00:00',"
          " RCYFH0 = '好转' where ZYID00 = :z",
          {{":rq", day(offset)}, {":rq2", day(offset)}, {":z", stay}});
}

}  // namespace

void seedIncomeReportsDemo(Database& db) {
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = 601").toInt() > 0) return;
  // The east branch: its department and its ward.
  db.exec("insert into XT_YYXX00 (YYID00, YYMC00, YYJC00) values ('1002', '演示市第一人民医院东院', '东院')");
  db.exec("insert into BM_BMBM00 (BMBH00, BMMC00, YYID00, BMXZ00, PYSM00, WBSM00) values (:n, '东院内科', '1002', '1', 'DYNK', 'ABMT')",
          {{":n", kBranchDepartment}});
  db.exec("insert into BM_BMBM00 (BMBH00, BMMC00, YYID00, BMXZ00, PYSM00, WBSM00) values (:n, '东院病区', '1002', '9', 'DYBQ', 'ABUA')",
          {{":n", kBranchWard}});
  db.exec("insert into BM_BQKS00 (BQH000, KSH000, YXBZ00) values (:w, :d, '1')", {{":w", kBranchWard}, {":d", kBranchDepartment}});
  // Second-level accounting items under the drugs ("09"), and an item of each.
  db.exec("insert into BM_YYHSXM (HSXMID, BH0000, HSXMMC, XSXLH0, XMXLH0) values (13, '0901', '西药', '0901', 1)");
  db.exec("insert into BM_YYHSXM (HSXMID, BH0000, HSXMMC, XSXLH0, XMXLH0) values (14, '0902', '中成药', '0902', 1)");
  db.exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, XMGG00, DW0000, SFJE00, PYSM00, WBSM00, ZYFPID, MZFPID, HSXMID,"
          " FLAG00, JSXM00, JMJE00) values (41, 'SF041', '注射用青霉素钠', '80万U', '支', 2.5, 'ZSYQMSN', 'IMEGU', 9, 9, 13,"
          " '1', '0', 0)");
  db.exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, XMGG00, DW0000, SFJE00, PYSM00, WBSM00, ZYFPID, MZFPID, HSXMID,"
          " FLAG00, JSXM00, JMJE00) values (42, 'SF042', '银黄颗粒', '4g*12袋', '盒', 18, 'YHKL', 'QAOJ', 10, 10, 14,"
          " '1', '0', 0)");
  // The fire brigade's and the police's patients.
  db.exec("insert into BM_BRFBB0 (FBBH00, FBMC00, PY0000, WB0000, SFDYFP, SFCFFP, XH0000, SFYX00) "
          "values (:n, '消防公安', 'XFGA', 'IYWP', 'Y', 'N', 14, 'Y')",
          {{":n", kFireAndPolice}});
  db.exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, SFJSDW, PXH000, YBBHSB) "
          "values ('XF', :n, '消防', 'XF', '0', 'Y', 14, '')",
          {{":n", kFireAndPolice}});
  db.exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, SFJSDW, PXH000, YBBHSB) "
          "values ('GA', :n, '公安', 'GA', '0', 'Y', 15, '')",
          {{":n", kFireAndPolice}});

  for (const DemoStay& s : kStays) SeedDemoStay(db, s);
  db.exec("update ZY_BRXXB0 set RYRQ00 = :rq, RYBQ00 = DQBQ00 where ZYID00 between 601 and 606", {{":rq", day(-3)}});
  db.exec("update ZY_BRXXB0 set DQKS00 = :d, RZKS00 = :d2 where ZYID00 = 606", {{":d", kBranchDepartment}, {":d2", kBranchDepartment}});
  for (const auto& [stay, category] : {std::pair<int, const char*>{604, "XF"}, {605, "GA"}}) {
    db.exec("update ZY_BRXXB0 set FBBH00 = :f, YBLB00 = :c where ZYID00 = :z",
            {{":f", kFireAndPolice}, {":c", QString::fromLatin1(category)}, {":z", stay}});
    db.exec("update BM_BRXXB0 set FBBH00 = :f, YBLB00 = :c where BRID00 = :b",
            {{":f", kFireAndPolice}, {":c", QString::fromLatin1(category)}, {":b", stay + 90000}});
  }

  // 张建国, self-pay in the medical ward, both days: bed, western, patent and
  // herbal drugs, an examination.
  charge(db, 601, -1, {{1, "普通床位费", "日", 3000, 1}, {41, "注射用青霉素钠", "支", 250, 4}, {33, "黄芪", "克", 12, 30}});
  charge(db, 601, 0, {{1, "普通床位费", "日", 3000, 1}, {42, "银黄颗粒", "盒", 1800, 1}, {6, "心电图检查", "次", 2500, 1}});
  // 李秀兰, city-insured in the surgical ward: 80 % of each line billed.
  charge(db, 602, -1, {{1, "普通床位费", "日", 3000, 1}, {19, "阑尾切除术", "次", 80000, 1}, {28, "头孢曲松钠", "支", 1280, 2}}, 80);
  charge(db, 602, 0, {{21, "一级护理", "日", 2000, 1}, {41, "注射用青霉素钠", "支", 250, 2}}, 80);
  // 王海, self-pay, discharged yesterday and settled; 10.00 of his bed reduced.
  charge(db, 603, -1, {{10, "血常规", "次", 2000, 1}});
  const qint64 reduced = charge(db, 603, -1, {{1, "普通床位费", "日", 3000, 1}});
  db.exec("update ZY_FYMX00 set ZFJE00 = HJJE00 - 10, GFJE00 = 10, JMBZ00 = '1', JMJE00 = 10 where DJH000 = :d",
          {{":d", reduced}});
  db.exec("update ZY_BRFY00 set ZFJE00 = HJJE00 - 10, GFJE00 = 10 where DJH000 = :d", {{":d", reduced}});
  discharge(db, 603, -1);
  settle(db, 603, "16:30:00", Money::fromCents(1000));
  // 赵敏, of the fire brigade, discharged yesterday and settled from her deposit.
  charge(db, 604, -1, {{1, "普通床位费", "日", 3000, 1}, {37, "盐酸哌替啶注射液", "支", 1500, 1}, {14, "血糖测定", "次", 800, 2}});
  discharge(db, 604, -1);
  settle(db, 604, "16:40:00", Money());
  // 刘洋, of the police, still in hospital.
  charge(db, 605, 0, {{1, "普通床位费", "日", 3000, 1}, {30, "复方丹参滴丸", "盒", 2500, 1}});
  // 陈东, in the east branch's ward, ordered by its department.
  const qint64 east = charge(db, 606, 0, {{2, "双人间床位费", "日", 5000, 1}, {41, "注射用青霉素钠", "支", 250, 6}});
  db.exec("update ZY_FYMX00 set KDKS00 = :d, ZXKS00 = :d2, KDBQ00 = :w where DJH000 = :x",
          {{":d", kBranchDepartment}, {":d2", kBranchDepartment}, {":w", kBranchWard}, {":x", east}});
  // The doctors who ordered them, and their groups: the medical ward's
  // doctors in one, the surgical ward's in another, 马主任 in none.
  db.exec("insert into ZS_YSZ000 (YSZID0, YSZMC0, XSXH00) values (1, '内科医生组', 1)");
  db.exec("insert into ZS_YSZ000 (YSZID0, YSZMC0, XSXH00) values (2, '外科医生组', 2)");
  for (const auto& [doctor, group] : {std::pair<int, int>{3001, 1}, {3011, 1}, {3012, 1}, {3002, 2}, {3021, 2}})
    db.exec("insert into ZS_YSZYS0 (YGBH00, YSZID0) values (:d, :g)", {{":d", doctor}, {":g", group}});
  for (const auto& [stay, doctor] :
       {std::pair<int, int>{601, 3001}, {602, 3002}, {603, 3021}, {604, 3011}, {605, 3022}, {606, 3012}})
    db.exec("update ZY_FYMX00 set KDYS00 = :d where ZYID00 = :z", {{":d", doctor}, {":z", stay}});
  // 张建国's ECG of today was ordered by the surgical ward: his stay is
  // charged in both wards.
  db.exec("update ZY_FYMX00 set KDBQ00 = 302 where ZYID00 = 601 and XMBH00 = 6");
  db.commit();
}

}  // namespace his::schema
