// The demo's stay with reversals awaiting correction (the demo program's
// database; tests take it where they need it): 宋雨 (0000000115), self-pay,
// in hospital with a deposit of 1000.00 and two unsettled documents: the
// desk's bed and dressing lines, and a document charging a prescription, a
// blood test and a ward drug request. The pharmacy has since returned one
// bottle of the prescription, the laboratory reversed the blood test and the
// ward returned one bottle of its request; the desk may also take back its
// own lines. The ward drug returns are corrected at the desk
// (XT_TFXYSHBZ "Y"), and the cashiers' group may correct and see the
// pending reversals. Beside her 钟敏 (0000000116) has reversals of charges
// already settled, to be refunded. Once only; commits.
#include "schema/procedures/settlement/settlement_procs.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

const DemoStay kCorrectionStay{90015, 515, "0000000115", "宋雨", "女", "19850621", 301, "NK03", false};
const DemoStay kRefundStay{90016, 516, "0000000116", "钟敏", "男", "19760904", 301, "NK07", false};

// 钟敏, still in hospital, whose first days 王收费 settled on an inpatient
// invoice with his 500.00 deposit (377.40 handed back): the desk's bed and
// blood-count lines, a prescription of three bottles of saline and two
// dressings. Since then the pharmacy took one bottle back and the
// dressing room reversed one dressing; the desk may refund its own lines.
void seedRefundStay(Database& db) {
  const qint64 z = kRefundStay.stay, br = kRefundStay.patient;
  SeedDemoStay(db, kRefundStay);
  const QString number = QString::fromLatin1(kRefundStay.number);
  const QString name = QString::fromUtf8(kRefundStay.name);
  Money desk, orders;
  const qint64 d1 =
      SeedDemoDocument(db, {z, nullptr, "20260302", {{1, "普通床位费", "日", 3000, 2}, {10, "血常规", "次", 2000, 1}}}, &desk);
  const qint64 d2 =
      SeedDemoDocument(db, {z, nullptr, "20260303", {{26, "氯化钠注射液", "瓶", 420, 3}, {17, "换药", "次", 1500, 2}}}, &orders);
  // The second document was charged from the prescription and the order.
  db.exec("update ZY_FYMX00 set SFYDJ0 = '0', SFYP00 = case when XMBH00 = 26 then 'Y' else 'N' end where DJH000 = :d",
          {{":d", d2}});
  const Money total = desk + orders, deposit = Money::fromCents(50000);

  const qint64 pjh = db.nextVal("SQ_ZY_PJSYQK_PJH000");
  db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, CZY000, CZYXM0, DYRQ00, DYSJ00, BRID00, ZYID00, ZYH000, "
          "XM0000, JFLBID, XJJE00, SFDY00) values (:pj, 8, :xh, '0', 1001, :czy, '20260301', '09:30:00', :br, :z, :zyh, "
          ":xm, 2, :je, 'Y')",
          {{":pj", pjh}, {":xh", QStringLiteral("YJ%1").arg(pjh)}, {":czy", QStringLiteral("王收费")}, {":br", br},
           {":z", z}, {":zyh", number}, {":xm", name}, {":je", deposit.toVariant()}});
  const qint64 paid = db.nextVal("SQ_ZY_BRJFB0_DJH000");
  db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00, "
          "JFCZY0, CZYXM0, JKBID0, JZDH00) values (:dj, :br, :z, 2, :pj, '20260301', '09:30:00', 1, :fs, :je, '0', 1001, "
          ":czy, 0, 0)",
          {{":dj", paid}, {":br", br}, {":z", z}, {":pj", pjh}, {":fs", QStringLiteral("现金")}, {":je", deposit.toVariant()},
           {":czy", QStringLiteral("王收费")}});

  // The settlement, its invoice paper and the cash handed back.
  const qint64 settlement = db.nextVal("SQ_ZY_JZB000_JZDH00");
  const Money dueBack = deposit - total;
  db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, XB0000, JFLBID, FBBH00, YBLB00, QSDJH0, ZZDJH0, "
          "BRZJE0, HJJE00, JZJE00, GFJE00, ZFJE00, YSZJE0, ZZZJE0, XJYE00, ZZYE00, CYYTK0, JZRQ00, JZSJ00, JZY000, JZYXM0, "
          "JZYKS0, CZBZ00, SFYB00, PJH000, CXJZDH, XJDJH0) select :n, ZYID00, BRID00, ZYH000, XM0000, XB0000, 2, FBBH00, "
          "YBLB00, :d1, :d2, :je, :je, 0, 0, :je, :yj, 0, :back, 0, :back, '20260304', '16:00:00', 1001, :czy, 101, '0', 'N', "
          "0, 0, :cash from ZY_BRXXB0 where ZYID00 = :z",
          {{":n", settlement}, {":d1", d1}, {":d2", d2}, {":je", total.toVariant()}, {":yj", deposit.toVariant()},
           {":back", dueBack.toVariant()}, {":czy", QStringLiteral("王收费")}, {":cash", db.nextVal("SQ_ZY_BRJFB0_DJH000")},
           {":z", z}});
  for (qint64 d : {d1, d2}) {
    db.exec("update ZY_BRFY00 set JZDH00 = :n where DJH000 = :d", {{":n", settlement}, {":d", d}});
    db.exec("update ZY_FYMX00 set JZDH00 = :n where DJH000 = :d", {{":n", settlement}, {":d", d}});
  }
  db.exec("update ZY_BRJFB0 set JZDH00 = :n, HSRQ00 = '20260304', HSSJ00 = '16:00:00', HSCZY0 = 1001 where DJH000 = :d",
          {{":n", settlement}, {":d", paid}});
  procedures::WriteSettlementItems(db, settlement);
  const qint64 paper = db.nextVal("SQ_ZY_PJSYQK_PJH000");
  db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJXH00, FZPJH0, PJZT00, CZY000, CZYXM0, CZYKS0, DYRQ00, "
          "DYSJ00, BRID00, ZYID00, ZYH000, XM0000, XB0000, JZDH00, JFLBID, ZFFS00, XJJE00, SFDY00) "
          "select :pj, 3, '住院发票', '00009161', :pj, '0', 1001, :czy, 101, '20260304', '16:05:00', BRID00, ZYID00, "
          "ZYH000, XM0000, XB0000, :n, 2, 1, :je, 'Y' from ZY_BRXXB0 where ZYID00 = :z",
          {{":pj", paper}, {":czy", QStringLiteral("王收费")}, {":n", settlement}, {":je", total.toVariant()}, {":z", z}});
  db.exec("update ZY_JZB000 set PJH000 = :pj where JZDH00 = :n", {{":pj", paper}, {":n", settlement}});
  procedures::WriteSettlementMoney(db, settlement, false);
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
          "values (:br, 2, '0', 0, 0, 0, 0, 0)",
          {{":br", br}});

  // The prescription and order charged on the second document, and their
  // reversals raised after the settlement.
  const char* rx = "insert into YF_ZYCF00 (CFLSH0, ZYID00, BRID00, ZYH000, BRXM00, XB0000, CFZJE0, CFZT00, BCCFH0, "
                   "CZY000, DJH000, SRRQ00, SRSJ00, KDKS00, KDYS00, YFBH00) values (:cf, :z, :br, :zyh, :xm, '男', :je, "
                   ":zt, :bc, 3013, :dj, :rq, :sj, 201, 3001, 201)";
  const char* rxLine = "insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, YPDW00, YPDJ00, YPSL00, YPJE00) "
                       "values (:id, :cf, 26, '氯化钠注射液', '0.9% 250ml', '瓶', 4.2, :sl, :je)";
  db.exec(rx, {{":cf", 5160001}, {":z", z}, {":br", br}, {":zyh", number}, {":xm", name}, {":je", 12.6}, {":zt", "1"},
               {":bc", QVariant()}, {":dj", d2}, {":rq", "20260303"}, {":sj", "10:00:00"}});
  db.exec(rxLine, {{":id", 5160011}, {":cf", 5160001}, {":sl", 3}, {":je", 12.6}});
  db.exec(rx, {{":cf", 5160002}, {":z", z}, {":br", br}, {":zyh", number}, {":xm", name}, {":je", -4.2}, {":zt", "5"},
               {":bc", 5160001}, {":dj", QVariant()}, {":rq", "20260305"}, {":sj", "09:00:00"}});
  db.exec(rxLine, {{":id", 5160012}, {":cf", 5160002}, {":sl", -1}, {":je", -4.2}});
  const char* yj = "insert into YJ_YW0000 (YJDJH0, ZYID00, BRID00, XMMC00, ZJE000, CXDJH0, SFDJH0, KDRQ00, KDSJ00, "
                   "KDKS00, KDYS00, YJKS00, LRR000) values (:yj, :z, :br, '换药', :je, :cx, :sf, :rq, :sj, 201, 3001, "
                   "201, 3013)";
  db.exec(yj, {{":yj", 5160101}, {":z", z}, {":br", br}, {":je", 30}, {":cx", QVariant()}, {":sf", d2},
               {":rq", "20260303"}, {":sj", "08:30:00"}});
  db.exec(yj, {{":yj", 5160102}, {":z", z}, {":br", br}, {":je", -15}, {":cx", 5160101}, {":sf", 0},
               {":rq", "20260305"}, {":sj", "10:30:00"}});
  db.exec("insert into YJ_YWMX00 (YJMXID, YJDJH0, SFXMID, XMSL00, XMDJ00) values (5260101, 5160101, 17, 2, 15)");
  db.exec("insert into YJ_YWMX00 (YJMXID, YJDJH0, SFXMID, XMSL00, XMDJ00) values (5260102, 5160102, 17, 1, 15)");
}

}  // namespace

void seedCorrectionDemo(Database& db) {
  const qint64 z = kCorrectionStay.stay;
  const qint64 br = kCorrectionStay.patient;
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :z", {{":z", z}}).toInt() > 0) return;
  db.exec("delete from XT_XTCS00 where NAME00 = 'XT_TFXYSHBZ'");
  db.exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00, SM0000) values ('XT_TFXYSHBZ', 'Y', '5', '0', :m)",
          {{":m", QStringLiteral("病区退药申请在收费处更正")}});
  // The demo's cashiers correct charges and see the reversals pending.
  db.exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) select '02', XTDM00, MKDM00 from XT_XTMK00 "
          "where MKNBMC in ('Action_FY_TF', 'Action_TJ_WQRBGXM', 'Action_FY_TK') and not exists (select 1 from XT_ZBQX00 q "
          "where q.ZBDM00 = '02' and q.MKDM00 = XT_XTMK00.MKDM00)");
  SeedDemoStay(db, kCorrectionStay);
  const QString number = QString::fromLatin1(kCorrectionStay.number);
  const QString name = QString::fromUtf8(kCorrectionStay.name);
  Money desk;
  SeedDemoDocument(db, {z, nullptr, "20260302", {{1, "普通床位费", "日", 3000, 1}, {17, "换药", "次", 1500, 2}}}, &desk);

  // The document of the prescription, the blood test and the ward request,
  // charged from them (not typed at the desk).
  const qint64 d = db.nextVal("SQ_ZY_BRJFB0_DJH000");
  struct Line { int item; const char* name; const char* unit; double price; int qty; const char* drug; };
  const Line lines[] = {{26, "氯化钠注射液", "瓶", 4.2, 3, "Y"}, {10, "血常规", "次", 20, 1, "N"},
                        {27, "葡萄糖注射液", "瓶", 5.6, 2, "Y"}};
  Money charged;
  for (const Line& l : lines) {
    const Money amount = Money::fromDouble(l.price * l.qty);
    charged += amount;
    db.exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, "
            "HJJE00, ZFJE00, JZJE00, GFJE00, ZFBL00, KDKS00, ZXKS00, SFYDJ0, CXBZ00, JZDH00, SFYP00, CZRQ00, CZSJ00, "
            "CZYXM0) values (:mx, :d, :z, :br, :zyh, :xm, :mc, :dw, :dj, :sl, :je, :je, 0, 0, 1, 201, 201, '0', 'Z', 0, "
            ":yp, '20260302', '11:00:00', :czy)",
            {{":mx", db.nextVal("SQ_ZY_FYMX00_MXID00")}, {":d", d}, {":z", z}, {":br", br}, {":zyh", number},
             {":xm", l.item}, {":mc", QString::fromUtf8(l.name)}, {":dw", QString::fromUtf8(l.unit)},
             {":dj", l.price}, {":sl", l.qty}, {":je", amount.toVariant()}, {":yp", QString::fromLatin1(l.drug)},
             {":czy", QStringLiteral("王收费")}});
  }
  db.exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, JZDH00, YBDJH0, YBFSDH, HJJE00, "
          "ZFJE00, JZJE00, GFJE00, CZY000, CZYXM0, CZYKS0, CZRQ00, CZSJ00) values (:d, :z, :br, :zyh, :xm, 2, 1, 0, '0', "
          "'0', :je, :je, 0, 0, 1001, :czy, 101, '20260302', '11:00:00')",
          {{":d", d}, {":z", z}, {":br", br}, {":zyh", number}, {":xm", name}, {":je", charged.toVariant()},
           {":czy", QStringLiteral("王收费")}});

  // The prescription and the pharmacy's return of one bottle of it.
  const char* rx = "insert into YF_ZYCF00 (CFLSH0, ZYID00, BRID00, ZYH000, BRXM00, XB0000, CFZJE0, CFZT00, BCCFH0, "
                   "CZY000, DJH000, SRRQ00, SRSJ00, KDKS00, KDYS00, YFBH00) values (:cf, :z, :br, :zyh, :xm, '女', :je, "
                   ":zt, :bc, 3013, :dj, :rq, :sj, 201, 3001, 201)";
  const char* rxLine = "insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, YPDW00, YPDJ00, YPSL00, YPJE00) "
                       "values (:id, :cf, 26, '氯化钠注射液', '0.9% 250ml', '瓶', 4.2, :sl, :je)";
  db.exec(rx, {{":cf", 5150001}, {":z", z}, {":br", br}, {":zyh", number}, {":xm", name}, {":je", 12.6}, {":zt", "1"},
               {":bc", QVariant()}, {":dj", d}, {":rq", "20260302"}, {":sj", "10:00:00"}});
  db.exec(rxLine, {{":id", 5150011}, {":cf", 5150001}, {":sl", 3}, {":je", 12.6}});
  db.exec(rx, {{":cf", 5150002}, {":z", z}, {":br", br}, {":zyh", number}, {":xm", name}, {":je", -4.2}, {":zt", "5"},
               {":bc", 5150001}, {":dj", QVariant()}, {":rq", "20260303"}, {":sj", "09:00:00"}});
  db.exec(rxLine, {{":id", 5150012}, {":cf", 5150002}, {":sl", -1}, {":je", -4.2}});

  // The blood test and the laboratory's reversal of it.
  const char* yj = "insert into YJ_YW0000 (YJDJH0, ZYID00, BRID00, XMMC00, ZJE000, CXDJH0, SFDJH0, KDRQ00, KDSJ00, "
                   "KDKS00, KDYS00, YJKS00, LRR000) values (:yj, :z, :br, '血常规', :je, :cx, :sf, :rq, :sj, 201, 3001, "
                   "201, 3013)";
  db.exec(yj, {{":yj", 5150101}, {":z", z}, {":br", br}, {":je", 20}, {":cx", QVariant()}, {":sf", d},
               {":rq", "20260302"}, {":sj", "08:30:00"}});
  db.exec(yj, {{":yj", 5150102}, {":z", z}, {":br", br}, {":je", -20}, {":cx", 5150101}, {":sf", 0},
               {":rq", "20260303"}, {":sj", "10:30:00"}});
  for (qint64 order : {5150101, 5150102})
    db.exec("insert into YJ_YWMX00 (YJMXID, YJDJH0, SFXMID, XMSL00, XMDJ00) values (:id, :yj, 10, 1, 20)",
            {{":id", order + 100000}, {":yj", order}});

  // The ward's drug request and its return of one bottle.
  const char* rq = "insert into YF_YZYPSQ (SQID00, ZYID00, ZYH000, BRXM00, YPMC00, YPGG00, YPZSL0, LSDJ00, QLDW00, CXBZ00, "
                   "QLZT00, CZY000, DJH000, YPQLPC, CXPCID, TQDJH0, YZID00, SRRQ00, SRSJ00) values (:id, :z, :zyh, :xm, "
                   "'葡萄糖注射液', '5% 500ml', :sl, 5.6, '瓶', :cx, :ql, 3013, :dj, :id, :cp, :id, 51501, :rq, :sj)";
  db.exec(rq, {{":id", 5150201}, {":z", z}, {":zyh", number}, {":xm", name}, {":sl", 2}, {":cx", "Z"}, {":ql", "1"},
               {":dj", d}, {":cp", QVariant()}, {":rq", "20260302"}, {":sj", "07:00:00"}});
  db.exec(rq, {{":id", 5150202}, {":z", z}, {":zyh", number}, {":xm", name}, {":sl", -1}, {":cx", "-"}, {":ql", "5"},
               {":dj", QVariant()}, {":cp", 5150201}, {":rq", "20260303"}, {":sj", "11:00:00"}});

  // The deposit of the admission, and the account it leaves.
  const Money deposit = Money::fromCents(100000);
  const qint64 pjh = db.nextVal("SQ_ZY_PJSYQK_PJH000");
  db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, CZY000, CZYXM0, DYRQ00, DYSJ00, BRID00, ZYID00, ZYH000, "
          "XM0000, JFLBID, XJJE00, SFDY00) values (:pj, 8, :xh, '0', 1001, :czy, '20260301', '09:30:00', :br, :z, :zyh, "
          ":xm, 2, :je, 'Y')",
          {{":pj", pjh}, {":xh", QStringLiteral("YJ%1").arg(pjh)}, {":czy", QStringLiteral("王收费")}, {":br", br},
           {":z", z}, {":zyh", number}, {":xm", name}, {":je", deposit.toVariant()}});
  db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00, "
          "JFCZY0, CZYXM0, JKBID0, JZDH00) values (:dj, :br, :z, 2, :pj, '20260301', '09:30:00', 1, :fs, :je, '0', 1001, "
          ":czy, 0, 0)",
          {{":dj", db.nextVal("SQ_ZY_BRJFB0_DJH000")}, {":br", br}, {":z", z}, {":pj", pjh}, {":fs", QStringLiteral("现金")},
           {":je", deposit.toVariant()}, {":czy", QStringLiteral("王收费")}});
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
          "values (:br, 2, '0', :je, 0, :je, 0, :yk)",
          {{":br", br}, {":je", deposit.toVariant()}, {":yk", (deposit - desk - charged).toVariant()}});
  seedRefundStay(db);
  db.commit();
}

}  // namespace his::schema
