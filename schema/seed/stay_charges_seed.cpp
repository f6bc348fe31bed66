// What the charge statistics of stays find this month in the demo: a stay
// in hospital charged over a week (a document the other ward ordered, a
// baby's lines, a correction, an interim settlement and charges after it),
// an insured stay in arrears with a single disease registered and an
// operation, a stay discharged and settled with a refund after it; the
// accounts' alarm amounts; an invoice item out of use; and every line's
// ordering ward where a desk left none.
#include <QByteArray>
#include <QDate>
#include <algorithm>
#include <tuple>

#include "core/db/money.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

// This month's day k days before today (the month's first day at the earliest).
QByteArray dayBefore(int k) {
  const QDate today = QDate::currentDate();
  const QDate first(today.year(), today.month(), 1);
  return std::max(today.addDays(-k), first).toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

const DemoStay kCharged{90811, 811, "2612811", "费用甲", "女", "19820311", 301, "NK44", false};
const DemoStay kArrears{90812, 812, "2612812", "欠费乙", "男", "19700412", 302, "WK43", true};
const DemoStay kLeft{90813, 813, "2612813", "出院丙", "男", "19590513", 301, "", false};

// A counter-line of the document: a correction reversing it (`corrects`)
// or a refund (a line of its own document).
void counterLine(Database& db, const DemoStay& s, qint64 document, int item, const char* name, const char* amount,
                 const QByteArray& day, bool corrects) {
  db.exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZFJE00,"
          " SFYDJ0, CXBZ00, CXDJH0, JZDH00, KDBQ00, CZRQ00, CZSJ00, CZYXM0, CXPJR0, CXYY00)"
          " values (:m, :d, :z, :b, :n, :xm, :mc, :dj, -1, :je, :je2, :dr, '-', :cx, 0, :w, :day, '15:00:00', '王收费',"
          " '系统管理员', :why)",
          {{":m", db.nextVal("SQ_ZY_FYMX00_MXID00")}, {":d", document}, {":z", s.stay}, {":b", s.patient},
           {":n", QString::fromLatin1(s.number)}, {":xm", item}, {":mc", QString::fromUtf8(name)},
           {":dj", QString::fromLatin1(amount).mid(1)}, {":je", QString::fromLatin1(amount)}, {":je2", QString::fromLatin1(amount)},
           {":dr", corrects ? QStringLiteral("0") : QStringLiteral("1")},
           {":cx", corrects ? QVariant(document) : QVariant(QMetaType(QMetaType::LongLong))}, {":w", s.ward},
           {":day", QString::fromLatin1(day)}, {":why", corrects ? QStringLiteral("多记") : QStringLiteral("未用退费")}});
  db.exec("update ZY_BRFY00 set HJJE00 = (select coalesce(sum(HJJE00), 0) from ZY_FYMX00 where DJH000 = :d),"
          " ZFJE00 = (select coalesce(sum(ZFJE00), 0) from ZY_FYMX00 where DJH000 = :d2) where DJH000 = :d3",
          {{":d", document}, {":d2", document}, {":d3", document}});
}

void admitted(Database& db, const DemoStay& s, int daysAgo, const char* state, int leftDaysAgo = -1) {
  SeedDemoStay(db, s);
  db.exec("update ZY_BRXXB0 set BRZT00 = :st, RYRQ00 = :ry, SJRYRQ = :ry2, CZYXM0 = '王收费', ZZYSXM = SXYSXM where ZYID00 = :z",
          {{":st", QString::fromLatin1(state)}, {":ry", QString::fromLatin1(dayBefore(daysAgo))},
           {":ry2", QString::fromLatin1(dayBefore(daysAgo))}, {":z", s.stay}});
  if (leftDaysAgo >= 0)
    db.exec("update ZY_BRXXB0 set CYRQ00 = :c, CYSJ00 = '15:00:00', SJCYRQ = :c2, CYDJRQ = :c3 where ZYID00 = :z",
            {{":c", QString::fromLatin1(dayBefore(leftDaysAgo))}, {":c2", QString::fromLatin1(dayBefore(leftDaysAgo))},
             {":c3", QString::fromLatin1(dayBefore(leftDaysAgo))}, {":z", s.stay}});
}

qint64 charged(Database& db, qint64 stay, const QByteArray& day, const char* baby, const QList<DemoLine>& lines) {
  return SeedDemoDocument(db, {stay, baby, day.constData(), lines}, nullptr);
}

}  // namespace

void seedStayChargesDemo(Database& db) {
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = 811").toInt() > 0) return;
  for (const char* bed : {"NK44", "WK43"})
    db.exec("insert into BM_CWK000 (CH0000, BQH000, CWDJMC, CWF000, CWZT00) values (:c, :w, '普通', 30, '0')",
            {{":c", QString::fromLatin1(bed)}, {":w", bed[0] == 'N' ? 301 : 302}});
  // 费用甲: a week in the medical ward.
  admitted(db, kCharged, 9, "2");
  const qint64 first = charged(db, 811, dayBefore(8), nullptr,
                               {{1, "普通床位费", "日", 3000, 3}, {26, "氯化钠注射液", "支", 420, 4}, {10, "血常规", "次", 2500, 1}});
  const qint64 ordered = charged(db, 811, dayBefore(6), nullptr, {{8, "腹部B超", "次", 12000, 1}});
  charged(db, 811, dayBefore(4), "婴儿甲", {{4, "住院诊查费", "次", 1000, 1}, {27, "葡萄糖注射液", "支", 560, 2}});
  counterLine(db, kCharged, first, 26, "氯化钠注射液", "-4.20", dayBefore(3), true);
  SeedDeposit(db, kCharged, Money::fromCents(100000));
  const qint64 interim = SeedDemoSettlement(db, 811, QString::fromLatin1(dayBefore(2)), "10:00:00", Money());
  db.exec("update ZY_JZB000 set CZBZ00 = '0' where JZDH00 = :j", {{":j", interim}});
  charged(db, 811, dayBefore(1), nullptr, {{1, "普通床位费", "日", 3000, 2}, {5, "会诊费", "次", 5000, 1}});
  db.exec("update ZY_FYMX00 set KDBQ00 = 302 where DJH000 = :d", {{":d", ordered}});
  // 欠费乙: insured, a single disease, operated on, in arrears the hospital allows.
  admitted(db, kArrears, 7, "2");
  charged(db, 812, dayBefore(5), nullptr, {{3, "重症监护床位费", "日", 15000, 2}, {9, "头颅CT平扫", "次", 20000, 1}});
  SeedDeposit(db, kArrears, Money::fromCents(10000));
  db.exec("update ZY_BRXXB0 set DBZBM0 = 'K35.800', DBZMC0 = '急性阑尾炎' where ZYID00 = 812");
  const qint64 arrears = SeedDemoSettlement(db, 812, QString::fromLatin1(dayBefore(3)), "11:00:00", Money());
  db.exec("update ZY_JZB000 set CZBZ00 = '0' where JZDH00 = :j", {{":j", arrears}});
  db.exec("insert into SS_YW0000 (SSDH00, BRID00, ZYGHID, MZZYBZ, SSZT00, SSMC00, SSQSRQ, SSJSRQ, SSQSSJ, SSJSSJ, SQRQ00,"
          " SQBQ00, SSKS00, JZBZ00, SSDJMC, SSYSXM, MZYSXM, YHDJMC, QKDJMC, SSFYBZ, MZFYBZ) values ('SS2612812', 90812, 812,"
          " '1', '4', '阑尾切除术', :d, :d2, '14:00:00', '15:10:00', :q, 302, 202, 'Y', '二级手术', '张外科', '李麻醉', '甲',"
          " 'Ⅱ', '2', '0')",
          {{":d", QString::fromLatin1(dayBefore(4))}, {":d2", QString::fromLatin1(dayBefore(4))},
           {":q", QString::fromLatin1(dayBefore(4))}});
  // 出院丙: discharged and settled, a refund after it.
  admitted(db, kLeft, 6, "4", 2);
  charged(db, 813, dayBefore(5), nullptr, {{1, "普通床位费", "日", 3000, 4}, {12, "肝功能", "次", 4500, 1}});
  SeedDeposit(db, kLeft, Money::fromCents(50000));
  const qint64 discharge = SeedDemoSettlement(db, 813, QString::fromLatin1(dayBefore(2)), "16:00:00", Money());
  db.exec("update ZY_JZB000 set CZBZ00 = '1' where JZDH00 = :j", {{":j", discharge}});
  const qint64 refund = charged(db, 813, dayBefore(1), nullptr, {});
  counterLine(db, kLeft, refund, 1, "普通床位费", "-30.00", dayBefore(1), false);
  db.exec("update ZY_BRJFB0 set JFRQ00 = :d where ZYID00 in (811, 812, 813) and JFRQ00 = '20260301'",
          {{":d", QString::fromLatin1(dayBefore(8))}});
  // Their deposit accounts: the deposits less what settlements took from
  // them (欠费乙 beyond them, within the arrears allowed), the reserved
  // balance less the charges still open; 费用甲 under its alarm amount,
  // 欠费乙 under its stop amount.
  for (const auto& [s, alarm, stop, arrearsAllowed] :
       {std::tuple{kCharged, "800", "0", "0"}, {kArrears, "0", "-300", "500"}, {kLeft, "0", "0", "0"}}) {
    const Binds stay{{":z", s.stay}};
    const Money paid = Money::fromVariant(db.scalar("select coalesce(sum(JFJE00), 0) from ZY_BRJFB0 where ZYID00 = :z and JZDH00 = 0", stay));
    const Money settled =
        Money::fromVariant(db.scalar("select coalesce(sum(HJJE00), 0) from ZY_FYMX00 where ZYID00 = :z and JZDH00 > 2", stay));
    const Money open = Money::fromVariant(db.scalar("select coalesce(sum(HJJE00), 0) from ZY_FYMX00 where ZYID00 = :z and JZDH00 = 0", stay));
    const Money balance = paid - settled;
    db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, BJJE00, TYJE00, YXQFJE, YKZYE0)"
            " values (:b, 2, '0', :x, 0, :y, :bj, :ty, :qf, :yk)",
            {{":b", s.patient}, {":x", balance.toVariant()}, {":y", balance.toVariant()}, {":bj", QString::fromLatin1(alarm)},
             {":ty", QString::fromLatin1(stop)}, {":qf", QString::fromLatin1(arrearsAllowed)}, {":yk", (balance - open).toVariant()}});
  }
  // 伙食费 is no longer charged.
  db.exec("update BM_FPXM00 set SYBZ00 = '1' where BH0000 = '13'");
  // A line no desk gave an ordering ward belongs to its stay's ward.
  db.exec("update ZY_FYMX00 set KDBQ00 = (select S.DQBQ00 from ZY_BRXXB0 S where S.ZYID00 = ZY_FYMX00.ZYID00)"
          " where KDBQ00 is null");
  db.commit();
}

}  // namespace his::schema
