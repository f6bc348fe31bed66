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
#include <utility>

#include "schema/procedures/settlement/settlement_procs.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

const DemoStay kCorrectionStay{90015, 515, "0000000115", "宋雨", "女", "19850621", 301, "NK11", false};
const DemoStay kRefundStay{90016, 516, "0000000116", "钟敏", "男", "19760904", 301, "NK10", false};

const QString kCashier = QStringLiteral("王收费");

// A document charged from the stay's orders, not typed at the desk.
qint64 SeedOrderDocument(Database& db, const DemoDocument& d, Money* total) {
  const qint64 no = SeedDemoDocument(db, d, total);
  db.exec("update ZY_FYMX00 set SFYDJ0 = '0', SFYP00 = case when XMBH00 in (26, 27) then 'Y' else 'N' end "
          "where DJH000 = :d",
          {{":d", no}});
  return no;
}


// Three bottles of saline prescribed and charged on `document`, and the
// pharmacy's return of one bottle (prescription `serial` + 1).
void SeedReturnedSaline(Database& db, const DemoStay& s, qint64 serial, qint64 document, const char* charged,
                        const char* returned) {
  const char* rx = "insert into YF_ZYCF00 (CFLSH0, ZYID00, BRID00, ZYH000, BRXM00, XB0000, CFZJE0, CFZT00, BCCFH0, "
                   "CZY000, DJH000, SRRQ00, SRSJ00, KDKS00, KDYS00, YFBH00) values (:cf, :z, :br, :zyh, :xm, :xb, :je, "
                   ":zt, :bc, 3013, :dj, :rq, :sj, 201, 3001, 201)";
  const Binds who{{":z", s.stay}, {":br", s.patient}, {":zyh", QString::fromLatin1(s.number)},
                  {":xm", QString::fromUtf8(s.name)}, {":xb", QString::fromUtf8(s.sex)}};
  auto with = [&who](Binds more) {
    more.insert(more.end(), who.begin(), who.end());
    return more;
  };
  db.exec(rx, with({{":cf", serial}, {":je", 12.6}, {":zt", "1"}, {":bc", QVariant()}, {":dj", document},
                    {":rq", charged}, {":sj", "10:00:00"}}));
  db.exec(rx, with({{":cf", serial + 1}, {":je", -4.2}, {":zt", "5"}, {":bc", serial}, {":dj", QVariant()},
                    {":rq", returned}, {":sj", "09:00:00"}}));
  for (const auto& [id, bottles] : {std::pair<qint64, int>{serial, 3}, std::pair<qint64, int>{serial + 1, -1}})
    db.exec("insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, YPDW00, YPDJ00, YPSL00, YPJE00) "
            "values (:id, :cf, 26, '氯化钠注射液', '0.9% 250ml', '瓶', 4.2, :sl, :je)",
            {{":id", id + 10}, {":cf", id}, {":sl", bottles}, {":je", Money::fromCents(420 * bottles).toVariant()}});
}

// A medical-tech order of `count` times the item charged on `document`, and
// its reversal of one (order `no` + 1).
void SeedReversedOrder(Database& db, const DemoStay& s, qint64 no, qint64 document, int item, const char* name, int price,
                       int count, const char* charged, const char* reversed) {
  const char* yj = "insert into YJ_YW0000 (YJDJH0, ZYID00, BRID00, XMMC00, ZJE000, CXDJH0, SFDJH0, KDRQ00, KDSJ00, "
                   "KDKS00, KDYS00, YJKS00, LRR000) values (:yj, :z, :br, :mc, :je, :cx, :sf, :rq, :sj, 201, 3001, "
                   "201, 3013)";
  db.exec(yj, {{":yj", no}, {":z", s.stay}, {":br", s.patient}, {":mc", QString::fromUtf8(name)}, {":je", price * count},
               {":cx", QVariant()}, {":sf", document}, {":rq", charged}, {":sj", "08:30:00"}});
  db.exec(yj, {{":yj", no + 1}, {":z", s.stay}, {":br", s.patient}, {":mc", QString::fromUtf8(name)}, {":je", -price},
               {":cx", no}, {":sf", 0}, {":rq", reversed}, {":sj", "10:30:00"}});
  for (const auto& [order, times] : {std::pair<qint64, int>{no, count}, std::pair<qint64, int>{no + 1, 1}})
    db.exec("insert into YJ_YWMX00 (YJMXID, YJDJH0, SFXMID, XMSL00, XMDJ00) values (:id, :yj, :xm, :sl, :dj)",
            {{":id", order + 100000}, {":yj", order}, {":xm", item}, {":sl", times}, {":dj", price}});
}

// 宋雨: a deposit of 1000.00, the desk's bed and dressing lines and a
// document charged from a prescription, a blood count and a ward drug
// request; since then one bottle of saline returned, the blood count
// reversed and one bottle of glucose returned by the ward.
void seedCorrectionStay(Database& db) {
  const DemoStay& s = kCorrectionStay;
  // A bed of her own, so the ward's free beds stay as the ward desks know them.
  db.exec("insert into BM_CWK000 (CH0000, BQH000, FJH000, CWDJMC, CWF000, CWZT00) values ('NK11', 301, '05', :dj, 30, "
          "'0')",
          {{":dj", QStringLiteral("普通床位")}});
  SeedDemoStay(db, s);
  Money desk, charged;
  SeedDemoDocument(db, {s.stay, nullptr, "20260302", {{1, "普通床位费", "日", 3000, 1}, {17, "换药", "次", 1500, 2}}}, &desk);
  const qint64 d = SeedOrderDocument(
      db, {s.stay, nullptr, "20260302", {{26, "氯化钠注射液", "瓶", 420, 3}, {10, "血常规", "次", 2000, 1}, {27, "葡萄糖注射液", "瓶", 560, 2}}},
      &charged);
  SeedReturnedSaline(db, s, 5150001, d, "20260302", "20260303");
  SeedReversedOrder(db, s, 5150101, d, 10, "血常规", 20, 1, "20260302", "20260303");
  const char* rq = "insert into YF_YZYPSQ (SQID00, ZYID00, ZYH000, BRXM00, YPMC00, YPGG00, YPZSL0, LSDJ00, QLDW00, CXBZ00, "
                   "QLZT00, CZY000, DJH000, YPQLPC, CXPCID, TQDJH0, YZID00, SRRQ00, SRSJ00) values (:id, :z, :zyh, :xm, "
                   "'葡萄糖注射液', '5% 500ml', :sl, 5.6, '瓶', :cx, :ql, 3013, :dj, :id, :cp, :id, 51501, :rq, :sj)";
  const QString number = QString::fromLatin1(s.number), name = QString::fromUtf8(s.name);
  db.exec(rq, {{":id", 5150201}, {":z", s.stay}, {":zyh", number}, {":xm", name}, {":sl", 2}, {":cx", "Z"}, {":ql", "1"},
               {":dj", d}, {":cp", QVariant()}, {":rq", "20260302"}, {":sj", "07:00:00"}});
  db.exec(rq, {{":id", 5150202}, {":z", s.stay}, {":zyh", number}, {":xm", name}, {":sl", -1}, {":cx", "-"}, {":ql", "5"},
               {":dj", QVariant()}, {":cp", 5150201}, {":rq", "20260303"}, {":sj", "11:00:00"}});
  const Money deposit = Money::fromCents(100000);
  SeedDeposit(db, s, deposit);
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
          "values (:br, 2, '0', :je, 0, :je, 0, :yk)",
          {{":br", s.patient}, {":je", deposit.toVariant()}, {":yk", (deposit - desk - charged).toVariant()}});
}

// 钟敏, still in hospital, whose first days 王收费 settled on an inpatient
// invoice with his 500.00 deposit (377.40 handed back): the desk's bed and
// blood-count lines, three bottles of saline and two dressings. Since then
// the pharmacy took one bottle back and one dressing was reversed; the desk
// may refund its own lines.
void seedRefundStay(Database& db) {
  const DemoStay& s = kRefundStay;
  // A bed of his own: the other demo stays' beds are taken or given back by
  // their own seeds.
  db.exec("insert into BM_CWK000 (CH0000, BQH000, FJH000, CWDJMC, CWF000, CWZT00) values ('NK10', 301, '05', :dj, 30, "
          "'0')",
          {{":dj", QStringLiteral("普通床位")}});
  SeedDemoStay(db, s);
  Money desk, orders;
  const qint64 d1 = SeedDemoDocument(
      db, {s.stay, nullptr, "20260302", {{1, "普通床位费", "日", 3000, 2}, {10, "血常规", "次", 2000, 1}}}, &desk);
  const qint64 d2 = SeedOrderDocument(
      db, {s.stay, nullptr, "20260303", {{26, "氯化钠注射液", "瓶", 420, 3}, {17, "换药", "次", 1500, 2}}}, &orders);
  const Money total = desk + orders, deposit = Money::fromCents(50000);
  const qint64 paid = SeedDeposit(db, s, deposit);

  // The settlement, its invoice paper and the cash handed back.
  const qint64 settlement = db.nextVal("SQ_ZY_JZB000_JZDH00");
  const Money dueBack = deposit - total;
  db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, XB0000, JFLBID, FBBH00, YBLB00, QSDJH0, ZZDJH0, "
          "BRZJE0, HJJE00, JZJE00, GFJE00, ZFJE00, YSZJE0, ZZZJE0, XJYE00, ZZYE00, CYYTK0, JZRQ00, JZSJ00, JZY000, JZYXM0, "
          "JZYKS0, CZBZ00, SFYB00, PJH000, CXJZDH, XJDJH0) select :n, ZYID00, BRID00, ZYH000, XM0000, XB0000, 2, FBBH00, "
          "YBLB00, :d1, :d2, :je, :je, 0, 0, :je, :yj, 0, :back, 0, :back, '20260304', '16:00:00', 1001, :czy, 101, '0', 'N', "
          "0, 0, :cash from ZY_BRXXB0 where ZYID00 = :z",
          {{":n", settlement}, {":d1", d1}, {":d2", d2}, {":je", total.toVariant()}, {":yj", deposit.toVariant()},
           {":back", dueBack.toVariant()}, {":czy", kCashier}, {":cash", db.nextVal("SQ_ZY_BRJFB0_DJH000")},
           {":z", s.stay}});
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
          {{":pj", paper}, {":czy", kCashier}, {":n", settlement}, {":je", total.toVariant()}, {":z", s.stay}});
  db.exec("update ZY_JZB000 set PJH000 = :pj where JZDH00 = :n", {{":pj", paper}, {":n", settlement}});
  procedures::WriteSettlementMoney(db, settlement, false);
  // The cash handed back crossed the desk with the settlement, before any
  // hand-in cut-off offered today.
  db.exec("update ZY_BRJFB0 set JFRQ00 = '20260304', JFSJ00 = '16:00:00' where JZDH00 = :n and DJH000 <> :d",
          {{":n", settlement}, {":d", paid}});
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
          "values (:br, 2, '0', 0, 0, 0, 0, 0)",
          {{":br", s.patient}});
  SeedReturnedSaline(db, s, 5160001, d2, "20260303", "20260305");
  SeedReversedOrder(db, s, 5160101, d2, 17, "换药", 15, 2, "20260303", "20260305");
}

}  // namespace

qint64 SeedDeposit(Database& db, const DemoStay& s, const Money& amount) {
  const qint64 pjh = db.nextVal("SQ_ZY_PJSYQK_PJH000");
  db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, CZY000, CZYXM0, DYRQ00, DYSJ00, BRID00, ZYID00, ZYH000, "
          "XM0000, JFLBID, XJJE00, SFDY00) values (:pj, 8, :xh, '0', 1001, :czy, '20260301', '09:30:00', :br, :z, :zyh, "
          ":xm, 2, :je, 'Y')",
          {{":pj", pjh}, {":xh", QStringLiteral("YJ%1").arg(pjh)}, {":czy", kCashier}, {":br", s.patient}, {":z", s.stay},
           {":zyh", QString::fromLatin1(s.number)}, {":xm", QString::fromUtf8(s.name)}, {":je", amount.toVariant()}});
  const qint64 paid = db.nextVal("SQ_ZY_BRJFB0_DJH000");
  db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00, "
          "JFCZY0, CZYXM0, JKBID0, JZDH00) values (:dj, :br, :z, 2, :pj, '20260301', '09:30:00', 1, :fs, :je, '0', 1001, "
          ":czy, 0, 0)",
          {{":dj", paid}, {":br", s.patient}, {":z", s.stay}, {":pj", pjh}, {":fs", QStringLiteral("现金")},
           {":je", amount.toVariant()}, {":czy", kCashier}});
  return paid;
}

void seedCorrectionDemo(Database& db) {
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :z", {{":z", kCorrectionStay.stay}}).toInt() > 0) return;
  db.exec("delete from XT_XTCS00 where NAME00 = 'XT_TFXYSHBZ'");
  db.exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00, SM0000) values ('XT_TFXYSHBZ', 'Y', '5', '0', :m)",
          {{":m", QStringLiteral("病区退药申请在收费处更正")}});
  // The demo's cashiers correct and refund charges and see the reversals pending.
  db.exec("insert into XT_ZBQX00 (ZBDM00, XTDM00, MKDM00) select '02', XTDM00, MKDM00 from XT_XTMK00 "
          "where MKNBMC in ('Action_FY_TF', 'Action_TJ_WQRBGXM', 'Action_FY_TK') and not exists (select 1 from XT_ZBQX00 q "
          "where q.ZBDM00 = '02' and q.MKDM00 = XT_XTMK00.MKDM00)");
  seedCorrectionStay(db);
  seedRefundStay(db);
  db.commit();
}

}  // namespace his::schema
