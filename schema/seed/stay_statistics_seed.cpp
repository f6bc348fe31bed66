// What the statistics of stays find this month in the demo: stays of every
// category (not yet received, in hospital, in and out on one day, discharge
// registered, keeping a bed, absconded, settled twice), two cancels, three
// ward transfers, two fee-category changes, two kept beds (one still kept)
// and the medical-record front page's 21 charge items, all charged on the
// stay settled twice.
#include <QByteArray>
#include <QDate>
#include <QSqlQuery>
#include <algorithm>
#include <vector>

#include "core/db/money.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

const char* const kFrontPageItems[] = {"床位费", "诊查费", "检查费", "化验费", "治疗费", "手术费", "护理费",
                                       "卫生材料费", "西药费", "中成药费", "中草药费", "放射费", "输血费", "输氧费",
                                       "麻醉费", "接生费", "婴儿费", "陪床费", "特殊治疗费", "康复费", "其他费"};

// This month's day k days before today (the month's first day at the earliest).
QString dayBefore(int k) {
  const QDate today = QDate::currentDate();
  const QDate first(today.year(), today.month(), 1);
  return std::max(today.addDays(-k), first).toString(QStringLiteral("yyyyMMdd"));
}

struct StatStay {
  DemoStay stay;
  const char* state;
  int admittedDaysAgo;
  int dischargedDaysAgo;  // -1 open
};

const StatStay kStays[] = {
    {{90801, 801, "2612801", "未收治", "男", "19700101", 301, "", false}, "1", 0, -1},
    {{90802, 802, "2612802", "在院甲", "女", "19800202", 301, "NK41", true}, "2", 6, -1},
    {{90803, 803, "2612803", "当日出", "男", "19900303", 302, "", false}, "4", 2, 2},
    {{90804, 804, "2612804", "登记出", "女", "19650404", 302, "WK41", true}, "3", 5, -1},
    {{90805, 805, "2612805", "挂床乙", "男", "19550505", 301, "NK42", false}, "23", 8, -1},
    {{90806, 806, "2612806", "擅自走", "男", "19750606", 302, "", false}, "5", 7, 1},
    {{90807, 807, "2612807", "两次结", "女", "19600707", 301, "", true}, "4", 9, 1},
    {{90808, 808, "2612808", "取消入", "女", "19880808", 301, "", false}, "9", 0, -1},
};

}  // namespace

void seedStayStatisticsDemo(Database& db) {
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = 801").toInt() > 0) return;
  // Beds of the statistics' stays, so the desks' free beds stay free.
  for (const char* bed : {"NK41", "NK42", "NK43", "WK41", "WK42"})
    db.exec("insert into BM_CWK000 (CH0000, BQH000, CWDJMC, CWF000, CWZT00) values (:c, :w, '普通', 30, '0')",
            {{":c", QString::fromLatin1(bed)}, {":w", bed[0] == 'N' ? 301 : 302}});
  for (const StatStay& s : kStays) {
    SeedDemoStay(db, s.stay);
    const QString admitted = dayBefore(s.admittedDaysAgo);
    const QString left = s.dischargedDaysAgo < 0 ? QString() : dayBefore(s.dischargedDaysAgo);
    const QString state = QString::fromLatin1(s.state);
    // Not yet received: no doctor of the ward; registered discharges keep
    // the ward's day, discharged stays the office's days too.
    const QVariant none(QMetaType(QMetaType::QString));
    const QString registered = state == QLatin1String("3") ? dayBefore(1) : left;
    const auto orNone = [&](const QString& v) { return v.isEmpty() ? none : QVariant(v); };
    db.exec("update ZY_BRXXB0 set BRZT00 = :st, RYRQ00 = :ry, SJRYRQ = :ry2, CZYXM0 = '王收费', RYZDMC = '待查' where ZYID00 = :z",
            {{":st", state}, {":ry", admitted}, {":ry2", admitted}, {":z", s.stay.stay}});
    if (state == QLatin1String("1") || state == QLatin1String("9"))
      db.exec("update ZY_BRXXB0 set ZZYSXM = null where ZYID00 = :z", {{":z", s.stay.stay}});
    else
      db.exec("update ZY_BRXXB0 set ZZYSXM = SXYSXM where ZYID00 = :z", {{":z", s.stay.stay}});
    if (!registered.isEmpty())
      db.exec("update ZY_BRXXB0 set CYDJRQ = :dj, CYDJSJ = '10:00:00', RCYFH0 = '肺炎' where ZYID00 = :z",
              {{":dj", registered}, {":z", s.stay.stay}});
    db.exec("update ZY_BRXXB0 set CYRQ00 = :cy, CYSJ00 = :sj, SJCYRQ = :sjcy where ZYID00 = :z",
            {{":cy", orNone(left)}, {":sj", orNone(left.isEmpty() ? QString() : QStringLiteral("15:00:00"))},
             {":sjcy", orNone(left)}, {":z", s.stay.stay}});
    if (state == QLatin1String("1") || state == QLatin1String("9"))
      db.exec("update ZY_BRXXB0 set RYCWH0 = null where ZYID00 = :z", {{":z", s.stay.stay}});
  }
  // The front page's items, each the page's item of one chargeable item.
  for (int i = 0; i < 21; ++i)
    db.exec("insert into BM_BAXM00 (BAXMID, BH0000, BAXMMC) values (:id, :bh, :mc)",
            {{":id", i + 1}, {":bh", QString::number(i + 1).rightJustified(2, QLatin1Char('0'))},
             {":mc", QString::fromUtf8(kFrontPageItems[i])}});
  QSqlQuery items = db.select("select SFXMID, XMMC00, coalesce(DW0000, '次'), coalesce(SFJE00, 10) from BM_YYSFXM"
                              " order by SFXMID");
  std::vector<std::pair<int, QByteArray>> names;
  std::vector<std::pair<QByteArray, qint64>> units;
  while (items.next() && names.size() < 21) {
    names.push_back({items.value(0).toInt(), items.value(1).toString().trimmed().toUtf8()});
    units.push_back({items.value(2).toString().trimmed().toUtf8(), Money::fromVariant(items.value(3)).units() / 100});
  }
  items.finish();
  for (size_t i = 0; i < names.size(); ++i)
    db.exec("update BM_YYSFXM set BAXMID = :b where SFXMID = :s", {{":b", int(i) + 1}, {":s", names[i].first}});

  // Charges: the settled-twice stay on all 21 items over two settlements;
  // the others a few lines.
  const auto charge = [&](qint64 stay, int daysAgo, size_t first, size_t last) {
    DemoDocument d{stay, nullptr, nullptr, {}};
    const QByteArray when = dayBefore(daysAgo).toLatin1();
    d.day = when.constData();
    for (size_t i = first; i < last && i < names.size(); ++i)
      d.lines << DemoLine{names[i].first, names[i].second.constData(), units[i].first.constData(),
                          std::int64_t(units[i].second), 1 + int(i % 3)};
    Money total;
    SeedDemoDocument(db, d, &total);
  };
  charge(807, 8, 0, 11);
  SeedDemoSettlement(db, 807, dayBefore(5), "11:00:00", Money());
  charge(807, 3, 11, 21);
  SeedDemoSettlement(db, 807, dayBefore(1), "14:00:00", Money());
  charge(802, 4, 0, 4);
  charge(803, 2, 2, 5);
  SeedDemoSettlement(db, 803, dayBefore(2), "16:00:00", Money());
  charge(804, 3, 1, 3);
  charge(805, 6, 0, 2);
  charge(806, 5, 0, 6);
  for (const StatStay& s : kStays)
    if (s.stay.stay == 802 || s.stay.stay == 806 || s.stay.stay == 807) SeedDeposit(db, s.stay, Money::fromCents(100000));
  db.exec("update ZY_BRJFB0 set JFRQ00 = :d where ZYID00 in (802, 806, 807)", {{":d", dayBefore(6)}});

  // Two cancels: an admission the office cancelled today, a discharge taken
  // back yesterday (the stay is discharge registered again).
  db.exec("insert into ZY_QXRCYB (ZYID00, BRID00, CZLB00, CZRQ00, CZSJ00, CZY000, CZYXM0, BRZT00, CYRQ00, CYSJ00)"
          " values (808, 90808, '1', :d, '09:20:00', 1001, '王收费', '1', null, null)",
          {{":d", dayBefore(0)}});
  db.exec("insert into ZY_QXRCYB (ZYID00, BRID00, CZLB00, CZRQ00, CZSJ00, CZY000, CZYXM0, BRZT00, CYRQ00, CYSJ00)"
          " values (804, 90804, '2', :d, '16:05:00', 0, '系统管理员', '4', :c, '15:00:00')",
          {{":d", dayBefore(1)}, {":c", dayBefore(2)}});
  // Three transfers: the patient in hospital came from surgery; the one
  // settled twice went to surgery and back.
  const auto transfer = [&](qint64 stay, int ward, int fromAgo, int toAgo) {
    db.exec("insert into ZY_BRLDB0 (ZYID00, BQ0000, QSRQ00, QSSJ00, JSRQ00, JSSJ00, QSR000, QSRXM0)"
            " values (:z, :w, :f, '09:00:00', :t, '10:00:00', 0, '系统管理员')",
            {{":z", stay}, {":w", ward}, {":f", dayBefore(fromAgo)}, {":t", dayBefore(toAgo)}});
  };
  transfer(802, 302, 6, 3);
  transfer(807, 301, 9, 6);
  transfer(807, 302, 6, 4);
  // Two fee-category changes.
  db.exec("insert into BM_BRCZRZ (BRID00, ZYID00, CZLB00, OLDXX0, NEWXX0, CZRQ00, CZSJ00, CZY000, CZYXM0)"
          " values (90802, 802, 'FB', '自费', '医保', :d, '10:30:00', 1001, '王收费')",
          {{":d", dayBefore(4)}});
  db.exec("insert into BM_BRCZRZ (BRID00, ZYID00, CZLB00, OLDXX0, NEWXX0, CZRQ00, CZSJ00, CZY000, CZYXM0)"
          " values (90804, 804, 'FB', '医保', '自费', :d, '11:00:00', 0, '系统管理员')",
          {{":d", dayBefore(2)}});
  db.exec("update BM_BRXXB0 set FBBH00 = 3 where BRID00 = 90802");
  // Two kept beds: one freed, one still kept by the patient keeping a bed.
  db.exec("insert into BQ_BRBCRZ (ZYID00, CH0000, BQH000, QSRQ00, QSSJ00, JSRQ00, JSSJ00) values"
          " (802, 'NK43', 301, :f, '08:00:00', :t, '18:00:00')",
          {{":f", dayBefore(5)}, {":t", dayBefore(3)}});
  db.exec("insert into BQ_BRBCRZ (ZYID00, CH0000, BQH000, QSRQ00, QSSJ00) values (805, 'WK42', 302, :f, '08:00:00')",
          {{":f", dayBefore(2)}});
  db.exec("update BM_CWK000 set CWZT00 = '2', ZYID00 = 805 where CH0000 = 'WK42'");
  // The theatre's two elective operations of the month, with their lines.
  const auto operation = [&](const char* no, qint64 stay, int ward, const char* name, int daysAgo) {
    db.exec("insert into SS_YW0000 (SSDH00, BRID00, ZYGHID, MZZYBZ, SSZT00, SSMC00, SSQSRQ, SSJSRQ, SSQSSJ, SSJSSJ, SQRQ00,"
            " SQBQ00, SSKS00, JZBZ00, SSDJMC, SSYSXM, MZYSXM, YHDJMC, QKDJMC, SSFYBZ, MZFYBZ) values (:n, :b, :z, '1', '4',"
            " :m, :d, :d2, '09:00:00', '10:30:00', :q, :w, :k, 'N', '二级手术', '张外科', '李麻醉', '甲', 'Ⅱ', '2', '2')",
            {{":n", QString::fromLatin1(no)}, {":b", 90000 + stay}, {":z", stay}, {":m", QString::fromUtf8(name)},
             {":d", dayBefore(daysAgo)}, {":d2", dayBefore(daysAgo)}, {":q", dayBefore(daysAgo + 1)}, {":w", ward},
             {":k", ward == 301 ? 201 : 202}});
    db.exec("insert into SS_YWMX00 (SSDH00, XH0000, SSXMJC, SL0000, JE0000) values (:n, 1, :m, 1, 800)",
            {{":n", QString::fromLatin1(no)}, {":m", QString::fromUtf8(name)}});
  };
  operation("SS2612807", 807, 301, "腹腔镜胆囊切除术", 6);
  operation("SS2612803", 803, 302, "阑尾切除术", 2);
  db.commit();
}

}  // namespace his::schema
