// What the finance office's audits find on the demo beside the hand-in
// slips (the demo program's database only, after seedReductionsDemo): 卢敏
// (0000000190), self-pay, in the surgical ward from 2026-02-09 to
// 2026-02-13, whose charges were changed after entry in each way the change
// audit lists: a blood count charged twice and corrected, a discount on the
// bed, a reduction of the nursing, a reduction by invoice item on the
// dressings and, after her first settlement, one pack of dressings given
// back and refunded; and an ultrasound ordered on her last day, not yet
// charged, with a reduction waiting. The refund took her first settlement
// back: its invoice is voided, the reversal has its virtual paper, and the
// second settlement its valid invoice. Everything is dated in February, a
// period no other desk of the demo reads, and settled by the administrator,
// whose takings no walk hands in. Once only; commits.
#include <QSqlQuery>

#include "core/db/money.h"
#include "schema/procedures/settlement/settlement_procs.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

const DemoStay kAuditStay{90090, 590, "0000000190", "卢敏", "女", "19750618", 302, "WK90", false};
constexpr int kWard = 302;

// One line of a change: the item, its name and unit, the amount (negative
// for what is taken off), the marks and who approved it why.
struct ChangeLine {
  qint64 item;
  const char *name, *unit;
  std::int64_t cents;
  int quantity;
  const char *correction, *reduction;  // CXBZ00, JMBZ00
  const char *approver, *reason;
  qint64 reversed;  // CXDJH0: the line a counter-line reverses
};

// A document of change lines on the day and time, by the operator.
qint64 SeedChangeDocument(Database& db, const char* day, const char* time, const char* operatorName,
                          const QList<ChangeLine>& lines) {
  const DemoStay& s = kAuditStay;
  const qint64 document = db.nextVal("SQ_ZY_BRJFB0_DJH000");
  Money total;
  for (const ChangeLine& l : lines) {
    const Money amount = Money::fromCents(l.cents);
    total += amount;
    const bool reduced = QLatin1String(l.reduction) != QLatin1String("0");
    const bool counter = QLatin1String(l.correction) != QLatin1String("Z");
    db.exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, "
            "HJJE00, ZFJE00, JZJE00, GFJE00, ZFBL00, KDKS00, KDBQ00, ZXKS00, SFYDJ0, CXBZ00, CXDJH0, CXPJR0, CXYY00, "
            "JMBZ00, JMJE00, JMSHR0, JMYY00, JZDH00, CZRQ00, CZSJ00, CZYXM0) values (:mx, :dj, :zy, :br, :zyh, :xm, "
            ":mc, :dw, :djg, :sl, :je, :je, 0, 0, 1, 202, :bq, 202, '1', :cx, :cxdj, :cxr, :cxyy, :jm, :jmje, :jmr, "
            ":jmyy, 0, :rq, :sj, :czy)",
            {{":mx", db.nextVal("SQ_ZY_FYMX00_MXID00")}, {":dj", document}, {":zy", s.stay}, {":br", s.patient},
             {":zyh", s.number}, {":xm", l.item}, {":mc", QString::fromUtf8(l.name)}, {":dw", QString::fromUtf8(l.unit)},
             {":djg", Money::fromCents(l.cents / l.quantity).abs().toVariant()}, {":sl", l.quantity},
             {":je", amount.toVariant()}, {":bq", kWard}, {":cx", QString::fromLatin1(l.correction)},
             {":cxdj", l.reversed ? QVariant(l.reversed) : QVariant(QMetaType(QMetaType::LongLong))},
             {":cxr", counter ? QString::fromUtf8(l.approver) : QString()},
             {":cxyy", counter ? QString::fromUtf8(l.reason) : QString()}, {":jm", QString::fromLatin1(l.reduction)},
             {":jmje", (reduced ? amount.abs() : Money()).toVariant()},
             {":jmr", reduced ? QString::fromUtf8(l.approver) : QString()},
             {":jmyy", reduced ? QString::fromUtf8(l.reason) : QString()}, {":rq", QString::fromLatin1(day)},
             {":sj", QString::fromLatin1(time)}, {":czy", QString::fromUtf8(operatorName)}});
  }
  db.exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, JZDH00, YBDJH0, YBFSDH, "
          "HJJE00, ZFJE00, JZJE00, GFJE00, CZY000, CZYXM0, CZYKS0, CZRQ00, CZSJ00) values (:dj, :zy, :br, :zyh, :xm, "
          "2, 1, 0, '0', '0', :je, :je, 0, 0, 1001, :czy, 101, :rq, :sj)",
          {{":dj", document}, {":zy", s.stay}, {":br", s.patient}, {":zyh", s.number},
           {":xm", QString::fromUtf8(s.name)}, {":je", total.toVariant()}, {":czy", QString::fromUtf8(operatorName)},
           {":rq", QString::fromLatin1(day)}, {":sj", QString::fromLatin1(time)}});
  return document;
}

qint64 LineOf(Database& db, qint64 document, qint64 item) {
  return db.scalar("select MXID00 from ZY_FYMX00 where DJH000 = :d and XMBH00 = :x", {{":d", document}, {":x", item}})
      .toLongLong();
}

// The stay's charges not yet settled, settled at the time by the
// administrator, on a printed invoice of the serial; gives the settlement.
qint64 SeedAuditSettlement(Database& db, const char* time, const char* serial, qint64* paperOut) {
  const DemoStay& s = kAuditStay;
  const Money total = Money::fromVariant(
      db.scalar("select sum(HJJE00) from ZY_FYMX00 where ZYID00 = :z and JZDH00 = 0", {{":z", s.stay}}));
  const qint64 settlement = db.nextVal("SQ_ZY_JZB000_JZDH00");
  const qint64 paper = db.nextVal("SQ_ZY_PJSYQK_PJH000");
  db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, XB0000, JFLBID, FBBH00, YBLB00, QSDJH0, "
          "ZZDJH0, BRZJE0, HJJE00, JZJE00, ZFJE00, TCJJZF, JZRQ00, JZSJ00, JZY000, JZYXM0, JZYKS0, CZBZ00, SFYB00, "
          "PJH000, FZPJH0, CXJZDH, FPHSBZ, YBDJH0) "
          "select :n, ZYID00, BRID00, ZYH000, XM0000, XB0000, 2, FBBH00, YBLB00, "
          "(select min(DJH000) from ZY_BRFY00 where ZYID00 = :z2 and JZDH00 = 0), "
          "(select max(DJH000) from ZY_BRFY00 where ZYID00 = :z3 and JZDH00 = 0), :hj, :hj, 0, :hj, 0, '20260213', "
          ":sj, 0, :czy, 101, '0', 'N', :pj, :pj, 0, '0', '0' from ZY_BRXXB0 where ZYID00 = :z",
          {{":n", settlement}, {":z2", s.stay}, {":z3", s.stay}, {":hj", total.toVariant()},
           {":sj", QString::fromLatin1(time)}, {":czy", QStringLiteral("系统管理员")}, {":pj", paper}, {":z", s.stay}});
  db.exec("update ZY_BRFY00 set JZDH00 = :n where ZYID00 = :z and JZDH00 = 0", {{":n", settlement}, {":z", s.stay}});
  db.exec("update ZY_FYMX00 set JZDH00 = :n where ZYID00 = :z and JZDH00 = 0", {{":n", settlement}, {":z", s.stay}});
  procedures::WriteSettlementItems(db, settlement);
  db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJBH00, PJLSH0, PJXH00, FZPJH0, PJZT00, CZY000, CZYXM0, "
          "CZYKS0, DYRQ00, DYSJ00, BRID00, ZYID00, ZYH000, XM0000, XB0000, JFLBID, ZFFS00, XJJE00, SFDY00, SFBD00, "
          "SFYBBZ, JKDID0) select :pj, 3, '住院发票', :xh, :ls, :xh, :pj, '0', 0, :czy, 101, '20260213', :sj, BRID00, "
          "ZYID00, ZYH000, XM0000, XB0000, 2, 1, :je, 'Y', 'N', '0', 0 from ZY_BRXXB0 where ZYID00 = :z",
          {{":pj", paper}, {":xh", QString::fromLatin1(serial)}, {":ls", QString::number(settlement)},
           {":czy", QStringLiteral("系统管理员")}, {":sj", QString::fromLatin1(time)}, {":je", total.toVariant()},
           {":z", s.stay}});
  if (paperOut) *paperOut = paper;
  return settlement;
}

}  // namespace

void seedAuditDemo(Database& db) {
  const DemoStay& s = kAuditStay;
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toInt() > 0) return;
  // Her bed WK90 is no bed of the ward's list: she left it long ago.
  SeedDemoStay(db, s);
  db.exec("update ZY_BRXXB0 set RYRQ00 = '20260209', RYSJ00 = '09:00:00', BRZT00 = '4', CYRQ00 = '20260213', "
          "CYSJ00 = '11:00:00', CYDJRQ = '20260213', CYDJSJ = '08:30:00', RCYFH0 = '好转' where ZYID00 = :z",
          {{":z", s.stay}});
  Money charged;
  const qint64 first = SeedDemoDocument(db, {s.stay, nullptr, "20260210",
                                             {{1, "普通床位费", "日", 3000, 4}, {21, "一级护理", "日", 2000, 4},
                                              {10, "血常规", "次", 2000, 1}, {25, "医用纱布", "包", 1235, 2}}},
                                        &charged);
  db.exec("update ZY_FYMX00 set KDBQ00 = :bq where DJH000 = :d", {{":bq", kWard}, {":d", first}});
  // The blood count was charged twice: its line is corrected by a
  // counter-line, and the line itself marked reversed.
  const qint64 blood = LineOf(db, first, 10);
  SeedChangeDocument(db, "20260211", "09:10:00", "王收费",
                     {{10, "血常规", "次", -2000, -1, "-", "0", "钱主任", "重复记账", blood}});
  db.exec("update ZY_FYMX00 set CXBZ00 = '1', CXPJR0 = :r, CXYY00 = :y where MXID00 = :m",
          {{":r", QStringLiteral("钱主任")}, {":y", QStringLiteral("重复记账")}, {":m", blood}});
  // A discount, a reduction and a reduction by invoice item, each on the
  // reduction item of its invoice item (9999999900 + the item's number).
  SeedChangeDocument(db, "20260211", "15:00:00", "王收费",
                     {{9999999901, "床位费减免", "次", -1200, 1, "Z", "2", "钱主任", "本院职工优惠", 0}});
  SeedChangeDocument(db, "20260212", "10:00:00", "王收费",
                     {{9999999907, "护理费减免", "次", -1000, 1, "Z", "1", "钱主任", "困难减免", 0}});
  SeedChangeDocument(db, "20260212", "16:00:00", "王收费",
                     {{9999999908, "卫生材料费减免", "次", -500, 1, "Z", "3", "马主任", "材料按项目减免", 0}});
  // Her ultrasound of the last day, not charged yet, 10.00 of it to be reduced.
  db.exec("insert into YJ_YW0000 (YJDJH0, ZYID00, BRID00, XMMC00, ZJE000, SFDJH0, KDKS00, KDYS00, YJKS00, KDRQ00, "
          "KDSJ00, XMZT00) select 5900101, ZYID00, BRID00, :mc, 80, 0, DQKS00, SXYS00, DQKS00, '20260213', "
          "'08:00:00', '1' from ZY_BRXXB0 where ZYID00 = :z",
          {{":mc", QStringLiteral("腹部B超")}, {":z", s.stay}});
  db.exec("insert into YJ_YWMX00 (YJMXID, YJDJH0, SFXMID, XMSL00, XMDJ00, JMJE00) values (5900102, 5900101, 8, 1, 80, 10)");

  // Settled; then one pack of dressings given back and refunded: the first
  // settlement taken back, its invoice voided and the reversal's virtual
  // paper printed, and everything settled again.
  qint64 firstPaper = 0, secondPaper = 0;
  const qint64 firstSettlement = SeedAuditSettlement(db, "09:30:00", "00009901", &firstPaper);
  const Money firstTotal = Money::fromVariant(
      db.scalar("select HJJE00 from ZY_JZB000 where JZDH00 = :n", {{":n", firstSettlement}}));
  SeedChangeDocument(db, "20260213", "10:20:00", "王收费",
                     {{25, "医用纱布", "包", -1235, -1, "#", "0", "马主任", "未用退还", LineOf(db, first, 25)}});
  db.exec("update ZY_JZB000 set QXBZ00 = '1', QXRQ00 = '20260213', QXSJ00 = '10:40:00', QXCZY0 = 0, QXCZXM = :czy "
          "where JZDH00 = :n",
          {{":czy", QStringLiteral("系统管理员")}, {":n", firstSettlement}});
  db.exec("update ZY_PJSYQK set PJZT00 = '1', OLDPJH = :n where PJH000 = :p", {{":n", firstSettlement}, {":p", firstPaper}});
  db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJBH00, PJLSH0, PJXH00, FZPJH0, PJZT00, CZY000, CZYXM0, "
          "CZYKS0, DYRQ00, DYSJ00, BRID00, ZYID00, ZYH000, XM0000, XB0000, JZDH00, JFLBID, ZFFS00, XJJE00, SFDY00, "
          "SFBD00, SFYBBZ, JKDID0) select :pj, 3, '住院发票', :xh, :ls, :xh, :pj, '2', 0, :czy, 101, '20260213', "
          "'10:40:00', BRID00, ZYID00, ZYH000, XM0000, XB0000, :n, 2, 1, :je, 'Y', 'N', '0', 0 from ZY_BRXXB0 "
          "where ZYID00 = :z",
          {{":pj", db.nextVal("SQ_ZY_PJSYQK_PJH000")}, {":xh", QStringLiteral("00009902")},
           {":ls", QString::number(firstSettlement)}, {":czy", QStringLiteral("系统管理员")}, {":n", firstSettlement},
           {":je", (-firstTotal).toVariant()}, {":z", s.stay}});
  db.exec("update ZY_BRFY00 set JZDH00 = 0 where JZDH00 = :n", {{":n", firstSettlement}});
  db.exec("update ZY_FYMX00 set JZDH00 = 0 where JZDH00 = :n", {{":n", firstSettlement}});
  SeedAuditSettlement(db, "11:00:00", "00009903", &secondPaper);
  db.commit();
}

}  // namespace his::schema
