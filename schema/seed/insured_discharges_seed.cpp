// What the insured discharge statistics, the single-disease groups, the
// averages per discharge and the insurance account payments find in the
// demo: insured stays of the city, provincial and rural schemes discharged
// last month and in the same month a year before under both wards' doctors
// (one rural stay without an attending doctor), each settled by the night
// desk at its discharge with the insurer's parts; two single-disease stays
// (appendicitis) settled on the 26th of last month, one of 45 with a coded
// operation, one of 72 without; their insurance account payments that day
// by methods 3 to 6 with a refund, a zero amount and one whose account code
// matches no category; the theatre's records of their operations (单病七's
// with a temporary charge); 省保壬 in hospital on a temporary stay. All the
// money lies in last month, which no cashier's
// day reaches, and the payments are the night desk's (9998), which hands in
// nothing. The patients born before 1960 are retired cadres ("离休"). Once
// only; commits.
#include <QDate>

#include "core/db/money.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

QString dayText(const QDate& d) { return d.toString(QStringLiteral("yyyyMMdd")); }

struct DischargeDemo {
  DemoStay stay;
  const char* category;  // YBLB00 and YBZXLB
  bool doctor;           // the ward's doctor attends
  int monthsBack;        // 1 last month, 13 the same month a year before
  int admittedDay, dischargedDay;  // days of that month
  const char* singleDisease;       // DBZMC0, "" none
  QList<DemoLine> lines;
};

const DischargeDemo kStays[] = {
    {{90841, 841, "2612841", "市保一", "男", "19630205", 301, "", true}, "01", true, 1, 2, 10, "",
     {{1, "普通床位费", "日", 3000, 8}, {9, "头颅CT平扫", "次", 20000, 1}, {28, "头孢曲松钠", "支", 1280, 10}}},
    {{90842, 842, "2612842", "省保二", "女", "19710918", 302, "", true}, "02", true, 1, 12, 20, "",
     {{1, "普通床位费", "日", 3000, 8}, {19, "阑尾切除术", "次", 80000, 1}, {27, "葡萄糖注射液", "瓶", 560, 12}}},
    {{90843, 843, "2612843", "农合三", "男", "19580730", 301, "", true}, "NH", false, 1, 5, 15, "",
     {{1, "普通床位费", "日", 3000, 10}, {26, "氯化钠注射液", "瓶", 420, 20}, {30, "复方丹参滴丸", "盒", 2500, 4}}},
    {{90844, 844, "2612844", "市保四", "女", "19660411", 301, "", true}, "01", true, 13, 3, 12, "",
     {{1, "普通床位费", "日", 3000, 9}, {28, "头孢曲松钠", "支", 1280, 6}}},
    {{90845, 845, "2612845", "省保五", "男", "19590102", 302, "", true}, "02", true, 13, 10, 18, "",
     {{1, "普通床位费", "日", 3000, 8}, {19, "阑尾切除术", "次", 80000, 1}}},
    {{90846, 846, "2612846", "单病六", "男", "19810315", 301, "", true}, "01", true, 1, 22, 26, "急性阑尾炎",
     {{1, "普通床位费", "日", 3000, 4}, {19, "阑尾切除术", "次", 80000, 1}, {28, "头孢曲松钠", "支", 1280, 6}}},
    {{90847, 847, "2612847", "单病七", "女", "19540620", 302, "", true}, "02", true, 1, 21, 26, "急性阑尾炎",
     {{1, "普通床位费", "日", 3000, 5}, {28, "头孢曲松钠", "支", 1280, 8}, {10, "血常规", "次", 2000, 2}}},
};

// A day of the stay's month.
QDate dayOf(const DischargeDemo& s, int day) {
  const QDate today = QDate::currentDate();
  const QDate first = QDate(today.year(), today.month(), 1).addMonths(-s.monthsBack);
  return first.addDays(day - 1);
}

}  // namespace

void seedInsuredDischargesDemo(Database& db) {
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :z", {{":z", kStays[0].stay.stay}}).toInt() > 0) return;
  for (const DischargeDemo& s : kStays) {
    SeedDemoStay(db, s.stay);
    const QString in = dayText(dayOf(s, s.admittedDay)), out = dayText(dayOf(s, s.dischargedDay));
    const QString category = QString::fromLatin1(s.category);
    const QString centre = category == QLatin1String("NH") ? QStringLiteral("@") : category;
    db.exec("update BM_BRXXB0 set YBLB00 = :lb, BRZTQK = :zt where BRID00 = :br",
            {{":lb", category}, {":zt", QString::fromLatin1(s.stay.birth) < QLatin1String("19600101") ? QStringLiteral("离休")
                                                                                                    : QStringLiteral("在职")},
             {":br", s.stay.patient}});
    db.exec("update ZY_BRXXB0 set YBLB00 = :lb, YBZXLB = :zx, YBBRLB = '0', RYRQ00 = :in, SJRYRQ = :in2, BRZT00 = '4',"
            " CYRQ00 = :out, CYSJ00 = '10:00:00', SJCYRQ = :out2, CYDJRQ = :out3, YBKH00 = :card, YBZYH0 = :yb,"
            " ZZYS00 = case when :doctor = 1 then SXYS00 end, ZZYSXM = case when :doctor2 = 1 then SXYSXM end,"
            " DBZBM0 = :dbz, DBZMC0 = :dbzmc where ZYID00 = :z",
            {{":lb", category}, {":zx", centre}, {":in", in}, {":in2", in}, {":out", out}, {":out2", out}, {":out3", out},
             {":card", QStringLiteral("YBK%1").arg(s.stay.stay)}, {":yb", QStringLiteral("YB%1").arg(s.stay.number)},
             {":doctor", s.doctor ? 1 : 0}, {":doctor2", s.doctor ? 1 : 0},
             {":dbz", *s.singleDisease ? QStringLiteral("K35.800") : QString()},
             {":dbzmc", *s.singleDisease ? QString::fromUtf8(s.singleDisease) : QString()}, {":z", s.stay.stay}});
    const QByteArray day = in.toLatin1();
    Money total;
    const qint64 document = SeedDemoDocument(db, {s.stay.stay, nullptr, day.constData(), s.lines}, &total);
    // The insurer pays the catalogue's part: a drug of the patent list is
    // the patient's own, the rest a tenth his.
    db.exec("update ZY_FYMX00 set ZFBL00 = case when XMBH00 = 30 then 1 else 0.1 end,"
            " ZFJE00 = case when XMBH00 = 30 then HJJE00 else round(HJJE00 * 0.1, 2) end,"
            " JZJE00 = case when XMBH00 = 30 then 0 else HJJE00 - round(HJJE00 * 0.1, 2) end where DJH000 = :d",
            {{":d", document}});
    db.exec("update ZY_BRFY00 set ZFJE00 = (select sum(ZFJE00) from ZY_FYMX00 where DJH000 = :d),"
            " JZJE00 = (select sum(JZJE00) from ZY_FYMX00 where DJH000 = :d2) where DJH000 = :d3",
            {{":d", document}, {":d2", document}, {":d3", document}});
    const qint64 n = SeedDemoSettlement(db, s.stay.stay, out, "10:30:00", Money());
    // Cash the self-paid part and the deductible; the fund seven tenths of
    // the rest, the account the remainder.
    const Money selfPaid = Money::fromVariant(db.scalar("select sum(ZFJE00) from ZY_FYMX00 where JZDH00 = :n", {{":n", n}}));
    const Money deductible = Money::fromCents(10000);
    const Money cash = selfPaid + deductible;
    const Money fund = (total - cash).times(Money::fromCents(70)).rounded(2);
    const Money outOfList = Money::fromVariant(
        db.scalar("select coalesce(sum(HJJE00), 0) from ZY_FYMX00 where JZDH00 = :n and XMBH00 = 30", {{":n", n}}));
    db.exec("update ZY_JZB000 set ZFJE00 = :zf, JZJE00 = :jz, YBQFJE = :qf, TCJJZF = :tc, GRZHZF = :zh, YPWQZF = :ypwq,"
            " YPBFZF = :ypbf, XMBFZF = :xmbf, YBCYRQ = :yb, YBCYSJ = '10:00:00', SFYB00 = 'Y', DBZBM0 = :dbz where JZDH00 = :n",
            {{":zf", cash.toVariant()}, {":jz", (total - cash).toVariant()}, {":qf", deductible.toVariant()},
             {":tc", fund.toVariant()}, {":zh", (total - cash - fund).toVariant()}, {":ypwq", outOfList.toVariant()},
             {":ypbf", (selfPaid - outOfList).toVariant()}, {":xmbf", Money().toVariant()}, {":yb", out},
             {":dbz", *s.singleDisease ? QStringLiteral("K35.800") : QString()}, {":n", n}});
  }
  // 单病六's operation, coded at the case-record department.
  db.exec("insert into BA_BRSSXX (ID0000, LSH000, SSBRID, SSM000, SSMC00, SSRQ00) select coalesce(max(ID0000), 0) + 1, 846,"
          " 90846, '47.0901', :mc, :rq from BA_BRSSXX",
          {{":mc", QStringLiteral("腹腔镜下阑尾切除术")}, {":rq", dayText(dayOf(kStays[5], 23))}});
  // The theatre's records of their operations: 单病六's elective one the day
  // after his admission; 单病七's carries a temporary charge, which leaves
  // it out of the pre-operative days.
  for (const auto& [stay, ward, day, line] :
       {std::tuple{846, 301, 23, "腹腔镜阑尾切除术"}, std::tuple{847, 302, 23, "临时费用[描述]可吸收缝线"}}) {
    const QString number = QStringLiteral("SS26%1").arg(stay);
    const QString done = dayText(dayOf(kStays[5], day));
    db.exec("insert into SS_YW0000 (SSDH00, BRID00, ZYGHID, MZZYBZ, SSZT00, SSMC00, MZMC00, SSQSRQ, SSJSRQ, SQBQ00, JZBZ00,"
            " SSYSXM, MZYSXM, YHDJMC, QKDJMC) values (:n, :b, :z, '1', '4', '阑尾切除术', '全身麻醉', :s, :e, :w, 'N', '李明',"
            " '王麻醉', '甲', 'Ⅱ')",
            {{":n", number}, {":b", 90000 + stay}, {":z", stay}, {":s", done}, {":e", done}, {":w", ward}});
    db.exec("insert into SS_YWMX00 (SSDH00, XH0000, SSXMJC) values (:n, 1, :mc)", {{":n", number}, {":mc", QString::fromUtf8(line)}});
  }
  // 省保壬 (insured cost stays) was admitted for a short stay: the patient
  // flow counts him apart as temporary.
  db.exec("update ZY_BRXXB0 set LSZYBZ = '1' where ZYID00 = 833");
  // Their accounts paid: 市医保 by account and card with a refund; 省医保 by
  // the out-of-area account, a cheque of nothing and a card payment whose
  // account code names no category.
  struct Payment {
    qint64 stay;
    int method;
    std::int64_t cents;
    const char* account;
  };
  const Payment payments[] = {{846, 4, 30000, "01"}, {846, 5, 12000, "01"}, {846, 4, -5000, "01"},
                              {847, 6, 10000, "02"}, {847, 3, 0, "02"},     {847, 5, 8000, "XX"}};
  const QString paid = dayText(dayOf(kStays[5], 26));
  for (const Payment& p : payments)
    db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00,"
            " ZPZH00, JFCZY0, CZYXM0, CZYKS0, JKBID0, JZDH00, CZRQ00, CZSJ00) select :d, :br, :z, 0, 0, :rq, '10:30:00', :f,"
            " (select ZFFSMC from BM_BRZFFS where ZFFSBH = :f2), :je, '0', :zh, 9998, '夜班收费', 101, 0,"
            " (select max(JZDH00) from ZY_JZB000 where ZYID00 = :z2), :rq2, '10:30:00' from ZY_BRXXB0 where ZYID00 = :z3",
            {{":d", db.nextVal("SQ_ZY_BRJFB0_DJH000")}, {":br", 90000 + p.stay}, {":z", p.stay}, {":rq", paid},
             {":f", p.method}, {":f2", p.method}, {":je", Money::fromCents(p.cents).toVariant()},
             {":zh", QString::fromLatin1(p.account)}, {":z2", p.stay}, {":rq2", paid}, {":z3", p.stay}});
  db.commit();
}

}  // namespace his::schema
