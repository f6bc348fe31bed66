// The demo's reductions and discounts (the demo program's database only,
// after seedSettlementStays): the item "项目总额减免费" a reduction of a
// stay's total is recorded under, and 蒋琳 (0000000120), self-pay and still
// in hospital in bed NK09, with a bed-day charge, a blood count and two
// lines of 12.35 to reduce or discount. Once only; commits.
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

const DemoStay kReductionStay{90020, 520, "0000000120", "蒋琳", "女", "19820515", 301, "NK09", false};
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
  db.exec("insert into BM_CWK000 (CH0000, BQH000, FJH000, CWDJMC, CWF000, CWZT00) values ('NK09', 301, '05', :dj, 30, "
          "'0')",
          {{":dj", QStringLiteral("普通床位")}});
  SeedDemoStay(db, kReductionStay);
  Money total;
  SeedDemoDocument(db,
                   {z, nullptr, "20260301",
                    {{1, "普通床位费", "日", 3000, 2},
                     {10, "血常规", "次", 2000, 1},
                     {24, "输液器", "套", 1235, 1},
                     {25, "医用纱布", "包", 1235, 1}}},
                   &total);
  // No deposit yet: the charges are pre-deducted from an empty account.
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
          "values (:br, 2, '0', 0, 0, 0, 0, :ye)",
          {{":br", kReductionStay.patient}, {":ye", (-total).toVariant()}});
  db.commit();
}

}  // namespace his::schema
