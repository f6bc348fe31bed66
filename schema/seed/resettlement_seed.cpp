// The demo's stay with reversed charges of a settlement awaiting refund
// approval (the demo program's database only): 何洁 (0000000114), still in
// hospital, whose first two days were settled by 王收费 on an inpatient
// invoice; after the settlement the pharmacy reversed her settled
// prescription with two reversing ones, a medical-tech order was reversed,
// and the ward returned part of a drawn drug request. She had paid 200.00
// in, which the settlement took back. Refunds of a
// re-settlement go through approval first (ZY_CXJSSFSPYCXJSFKCL "Y").
// Once only; commits.
#include "schema/procedures/settlement/settlement_procs.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

const DemoStay kResettleStay{90014, 514, "0000000114", "何洁", "女", "19900312", 302, "WK07", false};

}  // namespace

void seedResettlementDemo(Database& db) {
  const qint64 z = kResettleStay.stay;
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :z", {{":z", z}}).toInt() > 0) return;
  db.exec("delete from XT_XTCS00 where NAME00 = 'ZY_CXJSSFSPYCXJSFKCL'");
  db.exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00, SM0000) values ('ZY_CXJSSFSPYCXJSFKCL', 'Y', '5', "
          "'0', :m)",
          {{":m", QStringLiteral("重新结算的退费须先审批")}});
  SeedDemoStay(db, kResettleStay);
  Money first, second;
  const qint64 d1 = SeedDemoDocument(
      db, {z, nullptr, "20260301", {{1, "普通床位费", "日", 3000, 1}, {10, "血常规", "次", 2000, 1}}}, &first);
  const qint64 d2 = SeedDemoDocument(
      db, {z, nullptr, "20260302", {{21, "一级护理", "日", 2000, 1}, {17, "换药", "次", 1500, 2}}}, &second);
  const Money total = first + second;
  const qint64 settlement = db.nextVal("SQ_ZY_JZB000_JZDH00");
  db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, XB0000, JFLBID, FBBH00, YBLB00, QSDJH0, "
          "ZZDJH0, BRZJE0, HJJE00, JZJE00, ZFJE00, JZRQ00, JZSJ00, JZY000, JZYXM0, JZYKS0, CZBZ00, SFYB00, PJH000, "
          "CXJZDH) select :n, ZYID00, BRID00, ZYH000, XM0000, XB0000, 2, FBBH00, YBLB00, :d1, :d2, :je, :je, 0, :je, "
          "'20260302', '16:00:00', 1001, :czy, 101, '0', 'N', :pj, 0 from ZY_BRXXB0 where ZYID00 = :z",
          {{":n", settlement}, {":d1", d1}, {":d2", d2}, {":je", total.toVariant()}, {":czy", QStringLiteral("王收费")},
           {":pj", 0}, {":z", z}});
  for (qint64 d : {d1, d2}) {
    db.exec("update ZY_BRFY00 set JZDH00 = :n where DJH000 = :d", {{":n", settlement}, {":d", d}});
    db.exec("update ZY_FYMX00 set JZDH00 = :n, SFYDJ0 = '1', CXBZ00 = 'Z' where DJH000 = :d",
            {{":n", settlement}, {":d", d}});
  }
  procedures::WriteSettlementItems(db, settlement);
  const qint64 paper = db.nextVal("SQ_ZY_PJSYQK_PJH000");
  db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJXH00, FZPJH0, PJZT00, CZY000, CZYXM0, CZYKS0, DYRQ00, "
          "DYSJ00, BRID00, ZYID00, ZYH000, XM0000, XB0000, JZDH00, JFLBID, ZFFS00, XJJE00, SFDY00) "
          "select :pj, 3, '住院发票', '00009141', :pj, '0', 1001, :czy, 101, '20260302', '16:05:00', BRID00, ZYID00, "
          "ZYH000, XM0000, XB0000, :n, 2, 1, :je, 'Y' from ZY_BRXXB0 where ZYID00 = :z",
          {{":pj", paper}, {":czy", QStringLiteral("王收费")}, {":n", settlement}, {":je", total.toVariant()}, {":z", z}});
  db.exec("update ZY_JZB000 set PJH000 = :pj where JZDH00 = :n", {{":pj", paper}, {":n", settlement}});
  // She had paid 200.00 in; the settlement took it back and paid her the
  // rest in cash, as the booking writes it.
  const Money paidIn = Money::fromCents(20000);
  if (db.scalar("select count(*) from ZY_BRZHXX where BRID00 = :b and JFLBID = 2", {{":b", kResettleStay.patient}}).toInt() == 0)
    db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YKZYE0) values (:b, 2, '0', 0, 0, 0, 0)",
            {{":b", kResettleStay.patient}});
  const char* money = "insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, "
                      "JFJE00, JFBZ00, JFCZY0, CZYXM0, JZDH00, CZRQ00, CZSJ00) values (:d, :b, :z, :lb, 0, :rq, :sj, 1, "
                      ":mc, :je, '0', 1001, :czy, :n, :rq2, :sj2)";
  const qint64 deposit = db.nextVal("SQ_ZY_BRJFB0_DJH000"), cashDoc = db.nextVal("SQ_ZY_BRJFB0_DJH000");
  db.exec(money, {{":d", deposit}, {":b", kResettleStay.patient}, {":z", z}, {":lb", 2}, {":rq", "20260301"},
                  {":sj", "09:30:00"}, {":mc", QStringLiteral("现金")}, {":je", paidIn.toVariant()},
                  {":czy", QStringLiteral("王收费")}, {":n", settlement}, {":rq2", "20260301"}, {":sj2", "09:30:00"}});
  db.exec(money, {{":d", cashDoc}, {":b", kResettleStay.patient}, {":z", z}, {":lb", 0}, {":rq", "20260302"},
                  {":sj", "16:00:00"}, {":mc", QStringLiteral("现金")}, {":je", (total - paidIn).toVariant()},
                  {":czy", QStringLiteral("王收费")}, {":n", settlement}, {":rq2", "20260302"}, {":sj2", "16:00:00"}});
  db.exec("update ZY_JZB000 set YSZJE0 = :ys, ZZZJE0 = 0, XJYE00 = :xj, ZZYE00 = 0, CYYTK0 = :xj2, XJDJH0 = :d "
          "where JZDH00 = :n",
          {{":ys", paidIn.toVariant()}, {":xj", (paidIn - total).toVariant()}, {":xj2", (paidIn - total).toVariant()},
           {":d", cashDoc}, {":n", settlement}});

  // The prescription charged on the first day and its two reversals.
  const char* rx = "insert into YF_ZYCF00 (CFLSH0, ZYID00, BRID00, ZYH000, BRXM00, XB0000, CFZJE0, CFZT00, BCCFH0, "
                   "CZY000, DJH000, SRRQ00, SRSJ00) values (:cf, :z, :br, :zyh, :xm, '女', :je, :zt, :bc, 1001, :dj, "
                   "'20260303', :sj)";
  const Binds who{{":z", z}, {":br", kResettleStay.patient}, {":zyh", QString::fromLatin1(kResettleStay.number)},
                  {":xm", QString::fromUtf8(kResettleStay.name)}};
  auto with = [&who](Binds more) {
    Binds b = who;
    b.insert(b.end(), more.begin(), more.end());
    return b;
  };
  db.exec(rx, with({{":cf", 5140001}, {":je", 25.2}, {":zt", "1"}, {":bc", QVariant()}, {":dj", d1}, {":sj", "08:00:00"}}));
  db.exec(rx, with({{":cf", 5140002}, {":je", -12.6}, {":zt", "0"}, {":bc", 5140001}, {":dj", QVariant()},
                    {":sj", "09:00:00"}}));
  db.exec(rx, with({{":cf", 5140003}, {":je", -12.6}, {":zt", "0"}, {":bc", 5140001}, {":dj", QVariant()},
                    {":sj", "09:10:00"}}));
  // The medical-tech order charged on the second day and its reversal.
  const char* yj = "insert into YJ_YW0000 (YJDJH0, ZYID00, BRID00, XMMC00, ZJE000, CXDJH0, SFDJH0, KDRQ00, KDSJ00) "
                   "values (:yj, :z, :br, :mc, :je, :cx, :sf, :rq, :sj)";
  db.exec(yj, {{":yj", 5140101}, {":z", z}, {":br", kResettleStay.patient}, {":mc", QStringLiteral("换药")}, {":je", 30},
               {":cx", QVariant()}, {":sf", d2}, {":rq", "20260302"}, {":sj", "10:00:00"}});
  db.exec(yj, {{":yj", 5140102}, {":z", z}, {":br", kResettleStay.patient}, {":mc", QStringLiteral("换药")}, {":je", -15},
               {":cx", 5140101}, {":sf", 0}, {":rq", "20260303"}, {":sj", "10:30:00"}});
  // The ward's drawn request (charged on the first day) and its return.
  const char* rq = "insert into YF_YZYPSQ (SQID00, ZYID00, ZYH000, BRXM00, YPMC00, YPZSL0, LSDJ00, CXBZ00, QLZT00, "
                   "CZY000, DJH000, YPQLPC, CXPCID, TQDJH0, SRRQ00, SRSJ00) values (:id, :z, :zyh, :xm, :mc, :sl, 4.2, "
                   ":cx, :ql, 1001, :dj, :id, :cp, :tq, '20260303', :sj)";
  db.exec(rq, with({{":id", 5140201}, {":mc", QStringLiteral("氯化钠注射液")}, {":sl", 3}, {":cx", "Z"}, {":ql", "1"},
                    {":dj", d1}, {":cp", QVariant()}, {":tq", d1}, {":sj", "07:00:00"}}));
  db.exec(rq, with({{":id", 5140202}, {":mc", QStringLiteral("氯化钠注射液")}, {":sl", -1}, {":cx", "-"}, {":ql", "0"},
                    {":dj", QVariant()}, {":cp", 5140201}, {":tq", 5140202}, {":sj", "11:00:00"}}));
  db.commit();
}

}  // namespace his::schema
