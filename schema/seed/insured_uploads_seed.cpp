// What the insured charge uploads find on the demo program's database: two
// city-insured stays and a rural-cooperative one in hospital, each charged
// today and two days before, none of it sent to the insurer yet, so that the
// daily bill, the period upload and the regional scheme's upload list each
// have stays to send.
#include <QByteArray>

#include "core/db/money.h"

#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

void seedInsuredUploadsDemo(Database& db) {
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = 550").toInt() > 0) return;
  const QByteArray today = db.scalar("select SERVER_DATE()").toString().toLatin1();
  const QByteArray before = db.scalar("select ADD_DAYS(SERVER_DATE(), -2)").toString().toLatin1();
  struct Stay {
    DemoStay stay;
    bool rural;
  };
  // Beds of their own, so that the beds other desks' walks take stay free.
  const Stay stays[] = {{{90050, 550, "0000000150", "何平", "男", "19660310", 301, "NK21", true}, false},
                        {{90051, 551, "0000000151", "罗敏", "女", "19851122", 302, "WK21", true}, false},
                        {{90052, 552, "0000000152", "蒋秀英", "女", "19580706", 301, "NK22", true}, true}};
  const DemoLine bed{1, "普通床位费", "日", 3000, 1}, nursing{21, "一级护理", "日", 2000, 1},
      blood{10, "血常规", "次", 2000, 1}, saline{26, "氯化钠注射液", "瓶", 420, 2};
  // The rural scheme's class, so the period upload sends the rural stay's
  // lines under its centre.
  db.exec("insert into BM_YBBRLB (YBZXLB, YBBRLB, YBBRMC, FBMGZ0, SFMLXZ, BRLBMC, FBBH00)"
          " values ('@', '0', :mc, '990000000000', 1, :mc, 3)",
          {{":mc", QStringLiteral("新农合普通")}});
  for (const auto& [demo, rural] : stays) {
    db.exec("insert into BM_CWK000 (CH0000, BQH000, FJH000, CWDJMC, CWF000, CWZT00) values (:ch, :bq, '11', :dj, 30, '0')",
            {{":ch", QString::fromLatin1(demo.bed)}, {":bq", demo.ward}, {":dj", QStringLiteral("普通床位")}});
    const DemoStay& s = demo;
    SeedDemoStay(db, s);
    db.exec("update ZY_BRXXB0 set YBBRLB = '0' where ZYID00 = :zy", {{":zy", s.stay}});
    if (rural) {
      // The rural scheme's patients carry their insured number as the card.
      db.exec("update BM_BRXXB0 set YBLB00 = 'NH', YBKH00 = YBID00 where BRID00 = :br", {{":br", s.patient}});
      db.exec("update ZY_BRXXB0 set YBLB00 = 'NH' where ZYID00 = :zy", {{":zy", s.stay}});
    }
    Money earlier, now;
    SeedDemoDocument(db, {s.stay, nullptr, before.constData(), {bed, nursing, blood}}, &earlier);
    SeedDemoDocument(db, {s.stay, nullptr, today.constData(), {bed, nursing, saline}}, &now);
    // The account the charges leave: no deposit yet.
    db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
            "values (:br, 2, '0', 0, 0, 0, 0, :yk)",
            {{":br", s.patient}, {":yk", (Money() - earlier - now).toVariant()}});
  }
  db.commit();
}

}  // namespace his::schema
