// The demo's insured mother with a newborn: 周婷, city-insured, in the
// medical ward with her daughter 周婷之女 recorded on her stay (BQ_JSXX00,
// not yet registered with the insurer), charges of her own and of her
// daughter and a cash deposit, discharged by her ward. Newborns' insurance
// registration is on (ZY_XSEYBDJ "Y"): once her discharge settlement is
// done, the daughter is registered under her card and the daughter's
// settlement uploaded.
#include "core/db/money.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

const DemoStay kMotherStay{90086, 586, "0000000186", "周婷", "女", "19930611", 301, "NK36", true};
const char* const kDaughter = "周婷之女";

}  // namespace

void seedNewbornInsuranceDemo(Database& db) {
  const DemoStay& s = kMotherStay;
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toInt() > 0) return;
  db.exec("delete from XT_XTCS00 where NAME00 = 'ZY_XSEYBDJ'");
  db.exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00, SM0000) values ('ZY_XSEYBDJ', 'Y', '5', '0', :m)",
          {{":m", QStringLiteral("新生儿医保登记上传")}});
  db.exec("insert into BM_CWK000 (CH0000, BQH000, FJH000, CWDJMC, CWF000, CWZT00) values ('NK36', 301, '16', :dj, 30, "
          "'0')",
          {{":dj", QStringLiteral("普通床位")}});
  SeedDemoStay(db, s);
  db.exec("insert into BQ_JSXX00 (ZYID00, YEXM00, YEXB00, CSRQ00) values (:z, :n, '女', '20260302')",
          {{":z", s.stay}, {":n", QString::fromUtf8(kDaughter)}});
  // Her ward has discharged her: the discharge settlement (F8) offers her.
  db.exec("update ZY_BRXXB0 set BRZT00 = '3', CYDJRQ = '20260305', CYDJSJ = '10:00:00', RCYFH0 = :zd, "
          "CYZD00 = 'R50.900', CZYXM0 = '王收费' where ZYID00 = :z",
          {{":zd", QStringLiteral("发热")}, {":z", s.stay}});
  Money charged, mother, daughter;
  SeedDemoDocument(db, {s.stay, nullptr, "20260302", {{1, "普通床位费", "日", 3000, 3}, {21, "一级护理", "日", 2000, 3}}},
                   &mother);
  SeedDemoDocument(db, {s.stay, kDaughter, "20260303", {{1, "普通床位费", "日", 3000, 2}, {10, "血常规", "次", 2000, 1}}},
                   &daughter);
  charged = mother + daughter;
  const Money deposit = Money::fromCents(100000);
  SeedDeposit(db, s, deposit);
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
          "values (:br, 2, '0', :je, 0, :je, 0, :yk)",
          {{":br", s.patient}, {":je", deposit.toVariant()}, {":yk", (deposit - charged).toVariant()}});
  db.commit();
}

}  // namespace his::schema
