// What the charge statistics find in the demo: 借床八, a patient of 内科
// who lay on a bed of 外科病区 last month (a bed that ward serves no 内科
// patient on), charged and settled there; he paid at his settlement to the
// system administrator, whom no cashier's hand-in covers. Among his charges
// three materials, done by two departments, which the demo's common
// material list holds. Once only; commits.
#include <QDate>

#include "core/db/money.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

void seedChargeStatisticsDemo(Database& db) {
  constexpr qint64 kStay = 851;
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :z", {{":z", kStay}}).toInt() > 0) return;
  const QDate today = QDate::currentDate();
  const QDate month = QDate(today.year(), today.month(), 1).addMonths(-1);
  const auto day = [&](int d) { return month.addDays(d - 1).toString(QStringLiteral("yyyyMMdd")); };
  db.exec("insert into BM_CWK000 (CH0000, BQH000, CWDJMC, CWF000, CWZT00) values ('WK64', 302, '普通', 30, '0')");
  SeedDemoStay(db, {90851, kStay, "2612851", "借床八", "男", "19750610", 302, "WK64", false});
  // 内科's attending doctor looked after him.
  db.exec("update ZY_BRXXB0 set RZKS00 = 201, DQKS00 = 201, ZZYS00 = 3011, ZZYSXM = '孙主治', RYRQ00 = :in, SJRYRQ = :in2, BRZT00 = '4', CYRQ00 = :out,"
          " CYSJ00 = '10:00:00', SJCYRQ = :out2, CYDJRQ = :out3 where ZYID00 = :z",
          {{":in", day(8)}, {":in2", day(8)}, {":out", day(12)}, {":out2", day(12)}, {":out3", day(12)}, {":z", kStay}});
  const QByteArray charged = day(9).toLatin1();
  Money total;
  SeedDemoDocument(db,
                   {kStay, nullptr, charged.constData(),
                    {{1, "普通床位费", "日", 3000, 4}, {10, "血常规", "次", 2000, 1}, {15, "静脉输液", "次", 500, 3},
                     {21, "一级护理", "日", 2000, 4}, {23, "一次性注射器", "支", 100, 4}, {24, "输液器", "套", 350, 2},
                     {25, "医用纱布", "包", 250, 3}}},
                   &total);
  db.exec("update ZY_FYMX00 set ZXKS00 = 202 where ZYID00 = :z and XMBH00 in (24, 25)", {{":z", kStay}});
  if (db.scalar("select count(*) from XT_CYCLXM").toInt() == 0)
    db.exec("insert into XT_CYCLXM (BH0000, CYBZ00, SFXMID) select SFXMID, '0', SFXMID from VW_XT_CLXM00_ALL"
            " where SFXMID in (23, 24, 25)");
  SeedDemoSettlement(db, kStay, day(12), "10:30:00", total);
  db.exec("update BM_CWK000 set CWZT00 = '0', ZYID00 = null where CH0000 = 'WK64'");
  db.commit();
}

}  // namespace his::schema
