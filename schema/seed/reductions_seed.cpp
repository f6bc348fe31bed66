// The demo's reductions and discounts (the demo program's database only,
// after seedSettlementStays): the item "项目总额减免费" a reduction of a
// stay's total is recorded under; one reduction item per invoice item
// (9999999901 on), in the invoice items' order; 蒋琳 (0000000120),
// self-pay and still in hospital in bed NK09, with a bed-day charge, a blood
// count and two lines of 12.35 to reduce or discount, and a medical-tech
// order not yet charged to reduce before charging; 韩雪 (0000000183),
// self-pay, whose discharge her ward registered, with three days of bed and
// nursing and an application waiting for review: 20.00 a day off her bed
// for two days. Once only; commits.
#include <QSqlQuery>
#include <vector>

#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

const DemoStay kReductionStay{90020, 520, "0000000120", "蒋琳", "女", "19820515", 301, "NK09", false};
const DemoStay kApplicationStay{90083, 583, "0000000183", "韩雪", "女", "19770923", 302, "WK09", false};
constexpr qint64 kTotalReductionItem = 9900;

}  // namespace

void seedReductionsDemo(Database& db) {
  const qint64 z = kReductionStay.stay;
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :z", {{":z", z}}).toInt() > 0) return;
  db.exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, XMGG00, DW0000, SFJE00, PYSM00, WBSM00, ZYFPID, MZFPID, "
          "HSXMID, FLAG00, JSXM00, JMJE00) values (:id, 'SF9900', :mc, '', '次', 0, 'XMZEJMF', '', 12, 12, 10, '1', "
          "'0', 0)",
          {{":id", kTotalReductionItem}, {":mc", QStringLiteral("项目总额减免费")}});
  for (const auto& [name, value, note] :
       {std::tuple{"ZY_LXBRSFKYYF", "N", "所有在院病人可以优惠"}, std::tuple{"ZY_JMXMFS", "N", "按项目汇总减免"},
        std::tuple{"ZY_JMMXASJPXYYID", "", "减免明细按操作时间排序的医院"}}) {
    db.exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", QString::fromLatin1(name)}});
    db.exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00, SM0000) values (:n, :v, '5', '0', :m)",
            {{":n", QString::fromLatin1(name)}, {":v", QString::fromLatin1(value)}, {":m", QString::fromUtf8(note)}});
  }
  // The reduction items, each under the invoice item it reduces; kept out of
  // the item pickers (FLAG00 '0').
  QSqlQuery invoice = db.select("select FPXMID, XMMC00 from BM_FPXM00 order by BH0000");
  std::vector<std::pair<int, QString>> items;
  while (invoice.next()) items.push_back({invoice.value(0).toInt(), invoice.value(1).toString().trimmed()});
  for (const auto& [id, name] : items) {
    const qint64 item = 9999999900LL + id;
    db.exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, XMGG00, DW0000, SFJE00, PYSM00, WBSM00, ZYFPID, MZFPID, "
            "HSXMID, FLAG00, JSXM00, JMJE00) values (:id, :bh, :mc, '', '次', 0, '', '', :fp, :fp, 10, '0', '0', 0)",
            {{":id", item}, {":bh", QStringLiteral("JM%1").arg(id, 2, 10, QLatin1Char('0'))},
             {":mc", name + QStringLiteral("减免")}, {":fp", id}});
    db.exec("insert into BM_JMXMSX (SFXMID, JMYXSX) values (:id, :sx)", {{":id", item}, {":sx", id}});
  }
  for (const auto& [bed, ward] : {std::pair{"NK09", 301}, std::pair{"WK09", 302}})
    db.exec("insert into BM_CWK000 (CH0000, BQH000, FJH000, CWDJMC, CWF000, CWZT00) values (:ch, :bq, '05', :dj, 30, "
            "'0')",
            {{":ch", QString::fromLatin1(bed)}, {":bq", ward}, {":dj", QStringLiteral("普通床位")}});
  SeedDemoStay(db, kReductionStay);
  Money total;
  SeedDemoDocument(db,
                   {z, nullptr, "20260301",
                    {{1, "普通床位费", "日", 3000, 2},
                     {10, "血常规", "次", 2000, 1},
                     {24, "输液器", "套", 1235, 1},
                     {25, "医用纱布", "包", 1235, 1}}},
                   &total);
  // Her medical-tech order not yet charged: an abdominal ultrasound twice at
  // 50.00 (up to 20.00 of it may be reduced) and a urine test three times
  // at 10.00.
  db.exec("update BM_YYSFXM set JMJE00 = 20 where SFXMID = 8");
  db.exec("insert into YJ_YW0000 (YJDJH0, ZYID00, BRID00, XMMC00, ZJE000, SFDJH0, KDKS00, KDYS00, YJKS00, KDRQ00, "
          "KDSJ00, XMZT00) select 5200101, ZYID00, BRID00, :mc, 130, 0, DQKS00, SXYS00, DQKS00, '20260302', "
          "'10:00:00', '1' from ZY_BRXXB0 where ZYID00 = :z",
          {{":mc", QStringLiteral("腹部B超")}, {":z", z}});
  db.exec("insert into YJ_YWMX00 (YJMXID, YJDJH0, SFXMID, XMSL00, XMDJ00, JMJE00) values (5200102, 5200101, 8, 2, 50, 0)");
  db.exec("insert into YJ_YWMX00 (YJMXID, YJDJH0, SFXMID, XMSL00, XMDJ00, JMJE00) values (5200103, 5200101, 11, 3, 10, 0)");
  // No deposit yet: the charges are pre-deducted from an empty account.
  const char* account = "insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
                        "values (:br, 2, '0', 0, 0, 0, 0, :ye)";
  db.exec(account, {{":br", kReductionStay.patient}, {":ye", (-total).toVariant()}});

  const qint64 h = kApplicationStay.stay;
  SeedDemoStay(db, kApplicationStay);
  db.exec("update ZY_BRXXB0 set BRZT00 = '3', CYDJRQ = '20260304', CYDJSJ = '11:00:00', RCYFH0 = :zd, "
          "CYZD00 = 'J18.900' where ZYID00 = :z",
          {{":zd", QStringLiteral("肺炎")}, {":z", h}});
  SeedDemoDocument(db,
                   {h, nullptr, "20260303", {{1, "普通床位费", "日", 3000, 3}, {21, "一级护理", "日", 2000, 3}}},
                   &total);
  db.exec(account, {{":br", kApplicationStay.patient}, {":ye", (-total).toVariant()}});
  db.exec("insert into ZY_FYJMSQ (SQID00, ZYID00, BRID00, FPXMID, JMJE00, JMTS00, JMYY00, SQZT00, SQR000, SQRQ00, "
          "SQSJ00) values (:id, :z, :br, 1, 20, 2, :yy, '0', 1001, SERVER_DATE(), '09:00:00')",
          {{":id", db.nextVal("SQ_ZY_FYJMSQ_SQID00")}, {":z", h}, {":br", kApplicationStay.patient},
           {":yy", QStringLiteral("低保户床位费减免")}});
  db.commit();
}

}  // namespace his::schema
