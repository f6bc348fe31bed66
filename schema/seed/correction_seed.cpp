// The demo's stay with reversals awaiting correction (the demo program's
// database; tests take it where they need it): 宋雨 (0000000115), self-pay,
// in hospital with a deposit of 1000.00 and two unsettled documents: the
// desk's bed and dressing lines, and a document charging a prescription, a
// blood test and a ward drug request. The pharmacy has since returned one
// bottle of the prescription, the laboratory reversed the blood test and the
// ward returned one bottle of its request; the desk may also take back its
// own lines. The ward drug returns are corrected at the desk
// (XT_TFXYSHBZ "Y"), and the cashiers' group may correct and see the
// pending reversals. 韩梅 (0000000119), insured, has the same on charges
// 20% self-paid. Beside them 钟敏 (0000000116) and, insured, 方静
// (0000000118) have reversals of charges already settled, to be refunded.
// Once only; commits.
#include <utility>

#include "schema/procedures/deposits/deposit_procs.h"
#include "schema/procedures/settlement/settlement_procs.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

const DemoStay kCorrectionStay{90015, 515, "0000000115", "宋雨", "女", "19850621", 301, "NK11", false};
const DemoStay kRefundStay{90016, 516, "0000000116", "钟敏", "男", "19760904", 301, "NK10", false};
const DemoStay kInsuredRefundStay{90018, 518, "0000000118", "方静", "女", "19810517", 301, "NK14", true};
const DemoStay kInsuredCorrectionStay{90019, 519, "0000000119", "韩梅", "女", "19790722", 301, "NK13", true};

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

// An insured stay's documents: each line self-paid at 20%, the rest the
// insurer's (under `insurerDoc`, "0" before a settlement); gives what the
// patient paid himself.
Money InsureDocuments(Database& db, const QList<qint64>& documents, const QString& insurerDoc) {
  Money selfPaid;
  for (qint64 d : documents) {
    db.exec("update ZY_FYMX00 set ZFBL00 = 0.2, ZFJE00 = round(HJJE00 * 0.2, 2), JZJE00 = HJJE00 - round(HJJE00 * 0.2, 2) "
            "where DJH000 = :d",
            {{":d", d}});
    db.exec("update ZY_BRFY00 set YBDJH0 = :yb, ZFJE00 = (select sum(ZFJE00) from ZY_FYMX00 m where m.DJH000 = :d), "
            "JZJE00 = (select sum(JZJE00) from ZY_FYMX00 m where m.DJH000 = :d2) where DJH000 = :d3",
            {{":yb", insurerDoc}, {":d", d}, {":d2", d}, {":d3", d}});
    selfPaid += Money::fromVariant(db.scalar("select ZFJE00 from ZY_BRFY00 where DJH000 = :d", {{":d", d}}));
  }
  return selfPaid;
}

// A stay in hospital with the reversals of 宋雨's on its unsettled charges,
// raised on `reversedOn`, its serials from `serial` on; an insured one's
// lines 20% self-paid.
void seedCorrectionStay(Database& db, const DemoStay& s, qint64 serial, const char* reversedOn) {
  // A bed of its own, so the ward's free beds stay as the ward desks know them.
  db.exec("insert into BM_CWK000 (CH0000, BQH000, FJH000, CWDJMC, CWF000, CWZT00) values (:ch, 301, '05', :dj, 30, '0')",
          {{":ch", QString::fromLatin1(s.bed)}, {":dj", QStringLiteral("普通床位")}});
  SeedDemoStay(db, s);
  Money desk, charged;
  const qint64 d0 = SeedDemoDocument(
      db, {s.stay, nullptr, "20260302", {{1, "普通床位费", "日", 3000, 1}, {17, "换药", "次", 1500, 2}}}, &desk);
  const qint64 d = SeedOrderDocument(
      db, {s.stay, nullptr, "20260302", {{26, "氯化钠注射液", "瓶", 420, 3}, {10, "血常规", "次", 2000, 1}, {27, "葡萄糖注射液", "瓶", 560, 2}}},
      &charged);
  const Money selfPaid = s.insured ? InsureDocuments(db, {d0, d}, QStringLiteral("0")) : desk + charged;
  SeedReturnedSaline(db, s, serial + 1, d, "20260302", reversedOn);
  SeedReversedOrder(db, s, serial + 101, d, 10, "血常规", 20, 1, "20260302", reversedOn);
  const char* rq = "insert into YF_YZYPSQ (SQID00, ZYID00, ZYH000, BRXM00, YPMC00, YPGG00, YPZSL0, LSDJ00, QLDW00, CXBZ00, "
                   "QLZT00, CZY000, DJH000, YPQLPC, CXPCID, TQDJH0, YZID00, SRRQ00, SRSJ00) values (:id, :z, :zyh, :xm, "
                   "'葡萄糖注射液', '5% 500ml', :sl, 5.6, '瓶', :cx, :ql, 3013, :dj, :id, :cp, :id, :yz, :rq, :sj)";
  const QString number = QString::fromLatin1(s.number), name = QString::fromUtf8(s.name);
  db.exec(rq, {{":id", serial + 201}, {":z", s.stay}, {":zyh", number}, {":xm", name}, {":sl", 2}, {":cx", "Z"},
               {":ql", "1"}, {":dj", d}, {":cp", QVariant()}, {":yz", s.stay * 100 + 1}, {":rq", "20260302"},
               {":sj", "07:00:00"}});
  db.exec(rq, {{":id", serial + 202}, {":z", s.stay}, {":zyh", number}, {":xm", name}, {":sl", -1}, {":cx", "-"},
               {":ql", "5"}, {":dj", QVariant()}, {":cp", serial + 201}, {":yz", s.stay * 100 + 1}, {":rq", reversedOn},
               {":sj", "11:00:00"}});
  const Money deposit = Money::fromCents(100000);
  SeedDeposit(db, s, deposit);
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
          "values (:br, 2, '0', :je, 0, :je, 0, :yk)",
          {{":br", s.patient}, {":je", deposit.toVariant()}, {":yk", (deposit - selfPaid).toVariant()}});
}

// A stay whose first days 王收费 settled with a 500.00 deposit (the change
// handed back), of the lines of 钟敏's; an insured one settled with the
// insurer under `insurerDoc`, who paid all but the 20% self-paid part (70%
// from the fund, the rest from the account). Its serials from `serial` on.
void seedSettledStay(Database& db, const DemoStay& s, qint64 serial, const char* paperNo, const QString& insurerDoc) {
  // A bed of its own: the other demo stays' beds are taken or given back by
  // their own seeds.
  db.exec("insert into BM_CWK000 (CH0000, BQH000, FJH000, CWDJMC, CWF000, CWZT00) values (:ch, 301, '05', :dj, 30, '0')",
          {{":ch", QString::fromLatin1(s.bed)}, {":dj", QStringLiteral("普通床位")}});
  SeedDemoStay(db, s);
  Money desk, orders;
  const qint64 d1 = SeedDemoDocument(
      db, {s.stay, nullptr, "20260302", {{1, "普通床位费", "日", 3000, 2}, {10, "血常规", "次", 2000, 1}}}, &desk);
  const qint64 d2 = SeedOrderDocument(
      db, {s.stay, nullptr, "20260303", {{26, "氯化钠注射液", "瓶", 420, 3}, {17, "换药", "次", 1500, 2}}}, &orders);
  const Money total = desk + orders, deposit = Money::fromCents(50000);
  Money selfPaid = total, fund, account;
  if (s.insured) {
    selfPaid = InsureDocuments(db, {d1, d2}, insurerDoc);
    fund = Money::fromCents((total - selfPaid).units() / 100 * 7 / 8);
    account = total - selfPaid - fund;
  }
  const qint64 paid = SeedDeposit(db, s, deposit);

  // The settlement, its invoice paper and the cash handed back.
  const qint64 settlement = db.nextVal("SQ_ZY_JZB000_JZDH00");
  const Money dueBack = deposit - selfPaid;
  db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, XB0000, JFLBID, FBBH00, YBLB00, QSDJH0, ZZDJH0, "
          "BRZJE0, HJJE00, JZJE00, GFJE00, ZFJE00, TCJJZF, GRZHZF, YSZJE0, ZZZJE0, XJYE00, ZZYE00, CYYTK0, JZRQ00, JZSJ00, "
          "JZY000, JZYXM0, JZYKS0, CZBZ00, SFYB00, PJH000, CXJZDH, XJDJH0, YBDJH0, YBZYH0, YBJKLX) select :n, ZYID00, "
          "BRID00, ZYH000, XM0000, XB0000, 2, FBBH00, YBLB00, :d1, :d2, :je, :hj, :jz, 0, :hj2, :tc, :zh, :yj, 0, :back, "
          "0, :back2, '20260304', '16:00:00', 1001, :czy, 101, '0', :sfyb, 0, 0, :cash, :yb, :ybzyh, :lx from ZY_BRXXB0 "
          "where ZYID00 = :z",
          {{":n", settlement}, {":d1", d1}, {":d2", d2}, {":je", total.toVariant()}, {":hj", selfPaid.toVariant()},
           {":jz", (total - selfPaid).toVariant()}, {":hj2", selfPaid.toVariant()}, {":tc", fund.toVariant()},
           {":zh", account.toVariant()}, {":yj", deposit.toVariant()}, {":back", dueBack.toVariant()},
           {":back2", dueBack.toVariant()}, {":sfyb", s.insured ? "Y" : "N"}, {":czy", kCashier},
           {":cash", db.nextVal("SQ_ZY_BRJFB0_DJH000")}, {":yb", s.insured ? insurerDoc : QStringLiteral("0")},
           {":ybzyh", s.insured ? QVariant(QStringLiteral("YB26%1").arg(s.stay - 500, 4, 10, QLatin1Char('0'))) : QVariant()},
           {":lx", s.insured ? QVariant(QStringLiteral("0")) : QVariant()}, {":z", s.stay}});
  for (qint64 d : {d1, d2}) {
    db.exec("update ZY_BRFY00 set JZDH00 = :n where DJH000 = :d", {{":n", settlement}, {":d", d}});
    db.exec("update ZY_FYMX00 set JZDH00 = :n where DJH000 = :d", {{":n", settlement}, {":d", d}});
  }
  db.exec("update ZY_BRJFB0 set JZDH00 = :n, HSRQ00 = '20260304', HSSJ00 = '16:00:00', HSCZY0 = 1001 where DJH000 = :d",
          {{":n", settlement}, {":d", paid}});
  procedures::StampPaperTakeBack(db, paid);
  procedures::WriteSettlementItems(db, settlement);
  const qint64 paper = db.nextVal("SQ_ZY_PJSYQK_PJH000");
  db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJXH00, FZPJH0, PJZT00, CZY000, CZYXM0, CZYKS0, DYRQ00, "
          "DYSJ00, BRID00, ZYID00, ZYH000, XM0000, XB0000, JZDH00, JFLBID, ZFFS00, XJJE00, SFDY00) "
          "select :pj, 3, '住院发票', :xh, :pj, '0', 1001, :czy, 101, '20260304', '16:05:00', BRID00, ZYID00, "
          "ZYH000, XM0000, XB0000, :n, 2, 1, :je, 'Y' from ZY_BRXXB0 where ZYID00 = :z",
          {{":pj", paper}, {":xh", QString::fromLatin1(paperNo)}, {":czy", kCashier}, {":n", settlement},
           {":je", selfPaid.toVariant()}, {":z", s.stay}});
  db.exec("update ZY_JZB000 set PJH000 = :pj where JZDH00 = :n", {{":pj", paper}, {":n", settlement}});
  procedures::WriteSettlementMoney(db, settlement, false);
  // The cash handed back crossed the desk with the settlement, before any
  // hand-in cut-off offered today.
  db.exec("update ZY_BRJFB0 set JFRQ00 = '20260304', JFSJ00 = '16:00:00' where JZDH00 = :n and DJH000 <> :d",
          {{":n", settlement}, {":d", paid}});
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
          "values (:br, 2, '0', 0, 0, 0, 0, 0)",
          {{":br", s.patient}});
  SeedReturnedSaline(db, s, serial + 1, d2, "20260303", "20260305");
  SeedReversedOrder(db, s, serial + 101, d2, 17, "换药", 15, 2, "20260303", "20260305");
}

// 钟敏, still in hospital, whose first days 王收费 settled on an inpatient
// invoice with his 500.00 deposit (377.40 handed back): the desk's bed and
// blood-count lines, three bottles of saline and two dressings. Since then
// the pharmacy took one bottle back and one dressing was reversed; the desk
// may refund its own lines.
void seedRefundStay(Database& db) { seedSettledStay(db, kRefundStay, 5160000, "00009161", QString()); }

// 方静, insured by the city, the same days settled with the insurer (its
// document JS2026051801): her refunds are taken back at the insurer and the
// rest charged there again.
void seedInsuredRefundStay(Database& db) {
  seedSettledStay(db, kInsuredRefundStay, 5180000, "00009181", QStringLiteral("JS2026051801"));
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
  seedCorrectionStay(db, kCorrectionStay, 5150000, "20260303");
  seedCorrectionStay(db, kInsuredCorrectionStay, 5190000, "20260305");
  seedRefundStay(db);
  seedInsuredRefundStay(db);
  db.commit();
}

}  // namespace his::schema
