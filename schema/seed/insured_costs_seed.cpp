// What the insurance office watches in the demo: insured stays in both wards
// under the city, provincial and rural schemes, charged over the last days
// with drug and other lines partly self-paid, and one document dated
// tomorrow (after today's moment); a provincial stay exactly at its class
// ceiling and one a cent below it; a rural stay over the rural limit and a
// city stay over the ordinary one, whose patient has two accounts; a
// discharged stay over the limit, found by its number. The insured-person
// classes named after the categories (the rural one without a ceiling) and
// both limit parameters. Once only; commits.
#include <QDate>

#include "core/db/money.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

QString dayFromToday(int k) { return QDate::currentDate().addDays(k).toString(QStringLiteral("yyyyMMdd")); }

// A line with the per cent of it the patient pays himself.
struct CostLine {
  DemoLine line;
  int selfPaidPercent;
};
struct CostDocument {
  int dayFromToday;
  QList<CostLine> lines;
};
struct CostStay {
  DemoStay stay;
  const char* category;     // the patient's and the stay's YBLB00
  const char* centre;       // its YBZXLB
  const char* personClass;  // BM_YBBRLB.YBBRLB of that centre
  int dischargedDaysAgo;    // 0: in hospital
  QList<CostDocument> documents;
};

const CostStay kStays[] = {
    // 市医保, 723.20 in all, 200.00 of it tomorrow.
    {{90831, 831, "2612831", "市保庚", "男", "19580304", 301, "NK61", true}, "01", "01", "11", 0,
     {{-3, {{{1, "普通床位费", "日", 3000, 5}, 0}, {{9, "头颅CT平扫", "次", 20000, 1}, 10}, {{28, "头孢曲松钠", "支", 1280, 10}, 20}}},
      {-2, {{{26, "氯化钠注射液", "瓶", 420, 6}, 0}, {{10, "血常规", "次", 2000, 1}, 0}}},
      {1, {{{9, "头颅CT平扫", "次", 20000, 1}, 10}}}}},
    // 省医保 at its ceiling, 2000.00.
    {{90832, 832, "2612832", "省保辛", "女", "19670815", 302, "WK61", true}, "02", "02", "11", 0,
     {{-3, {{{1, "普通床位费", "日", 3000, 20}, 0}, {{9, "头颅CT平扫", "次", 20000, 5}, 10}}},
      {-2, {{{28, "头孢曲松钠", "支", 1280, 25}, 30}, {{10, "血常规", "次", 2000, 4}, 0}}}}},
    // 省医保 a cent below it, 1999.99.
    {{90833, 833, "2612833", "省保壬", "男", "19750120", 301, "NK62", true}, "02", "02", "11", 0,
     {{-3, {{{1, "普通床位费", "日", 3000, 20}, 0}, {{9, "头颅CT平扫", "次", 20000, 5}, 10}}},
      {-2, {{{28, "头孢曲松钠", "支", 1280, 25}, 30}, {{12, "肝功能", "次", 7999, 1}, 0}}}}},
    // 新农合 over the rural limit, 3100.00.
    {{90834, 834, "2612834", "农合癸", "女", "19620611", 302, "WK62", true}, "NH", "@", "0", 0,
     {{-3, {{{1, "普通床位费", "日", 3000, 30}, 0}, {{9, "头颅CT平扫", "次", 20000, 5}, 20}}},
      {-2, {{{28, "头孢曲松钠", "支", 1280, 50}, 40}, {{30, "复方丹参滴丸", "盒", 2800, 20}, 100}}}}},
    // 市医保 over the ordinary limit, 5200.00; two accounts.
    {{90835, 835, "2612835", "市保子", "男", "19540902", 302, "WK63", true}, "01", "01", "11", 0,
     {{-3, {{{1, "普通床位费", "日", 3000, 40}, 0}, {{19, "阑尾切除术", "次", 300000, 1}, 10}}},
      {-2, {{{28, "头孢曲松钠", "支", 1280, 50}, 20}, {{10, "血常规", "次", 2000, 18}, 0}}}}},
    // 市医保 discharged three days ago, 6000.00.
    {{90836, 836, "2612836", "出院丑", "女", "19600417", 301, "", true}, "01", "01", "11", 3,
     {{-6, {{{19, "阑尾切除术", "次", 300000, 2}, 10}}}}},
};

}  // namespace

void seedInsuredCostsDemo(Database& db) {
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :z", {{":z", kStays[0].stay.stay}}).toInt() > 0) return;
  // The limits over which the over-limit query lists a stay.
  const std::pair<const char*, const char*> limits[] = {{"ZS_YBBRFYTSJE", "5000"}, {"ZS_NBBRFYTSJE", "3000"}};
  for (const auto& [name, value] : limits) {
    db.exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", QString::fromLatin1(name)}});
    db.exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00, SM0000) values (:n, :v, '5', '0', :sm)",
            {{":n", QString::fromLatin1(name)}, {":v", QString::fromLatin1(value)},
             {":sm", QString::fromLatin1(name) == QLatin1String("ZS_YBBRFYTSJE") ? QStringLiteral("医保病人费用提示金额")
                                                                                   : QStringLiteral("农保病人费用提示金额")}});
  }
  // Classes named after the categories: the cost monitor's ceilings.
  const struct {
    const char* centre;
    const char* name;
    std::int64_t ceilingCents;
  } classes[] = {{"01", "市医保", 300000}, {"02", "省医保", 200000}, {"@", "新农合", 0}};
  for (const auto& c : classes)
    db.exec("insert into BM_YBBRLB (YBZXLB, YBBRLB, YBBRMC, FBMGZ0, SFMLXZ, BRLBMC, FBBH00, ZYZFSX)"
            " values (:zx, 'JK', :mc, '990000000000', 1, :mc2, 3, :sx)",
            {{":zx", QString::fromLatin1(c.centre)}, {":mc", QString::fromUtf8(c.name)}, {":mc2", QString::fromUtf8(c.name)},
             {":sx", Money::fromCents(c.ceilingCents).toVariant()}});
  for (const CostStay& s : kStays) {
    if (*s.stay.bed)
      db.exec("insert into BM_CWK000 (CH0000, BQH000, FJH000, CWDJMC, CWF000, CWYJ00, CWZT00, PXXH00, CWXZ00)"
              " values (:ch, :bq, '06', '普通床位', 30, 0, '0', 60, '编制')",
              {{":ch", QString::fromLatin1(s.stay.bed)}, {":bq", s.stay.ward}});
    SeedDemoStay(db, s.stay);
    const QString category = QString::fromLatin1(s.category);
    db.exec("update BM_BRXXB0 set YBLB00 = :lb, YBBRLB = :cls where BRID00 = :br",
            {{":lb", category}, {":cls", QString::fromLatin1(s.personClass)}, {":br", s.stay.patient}});
    db.exec("update ZY_BRXXB0 set YBLB00 = :lb, YBZXLB = :zx, YBBRLB = :cls, RYRQ00 = :in, SJRYRQ = :in2,"
            " YBKH00 = :card where ZYID00 = :z",
            {{":lb", category}, {":zx", QString::fromLatin1(s.centre)}, {":cls", QString::fromLatin1(s.personClass)},
             {":in", dayFromToday(-8)}, {":in2", dayFromToday(-8)}, {":card", QStringLiteral("YBK%1").arg(s.stay.stay)},
             {":z", s.stay.stay}});
    if (s.dischargedDaysAgo > 0)
      db.exec("update ZY_BRXXB0 set BRZT00 = '3', CYRQ00 = :out, CYSJ00 = '10:00:00', CYDJRQ = :out2, CYDJSJ = '10:00:00'"
              " where ZYID00 = :z",
              {{":out", dayFromToday(-s.dischargedDaysAgo)}, {":out2", dayFromToday(-s.dischargedDaysAgo)}, {":z", s.stay.stay}});
    else
      db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, BJJE00, TYJE00, YXQFJE, YKZYE0)"
              " values (:br, 2, '0', 0, 0, 0, 0, 0, 0, 0)",
              {{":br", s.stay.patient}});
    for (const CostDocument& d : s.documents) {
      DemoDocument doc{s.stay.stay, nullptr, nullptr, {}};
      for (const CostLine& l : d.lines) doc.lines << l.line;
      const QByteArray day = dayFromToday(d.dayFromToday).toLatin1();
      doc.day = day.constData();
      const qint64 document = SeedDemoDocument(db, doc, nullptr);
      // The insurer pays the rest of each line.
      for (const CostLine& l : d.lines)
        db.exec("update ZY_FYMX00 set ZFJE00 = round(HJJE00 * :pct / 100, 2), JZJE00 = HJJE00 - round(HJJE00 * :pct2 / 100, 2),"
                " ZFBL00 = :pct3 / 100.0 where DJH000 = :d and XMBH00 = :xm",
                {{":pct", l.selfPaidPercent}, {":pct2", l.selfPaidPercent}, {":pct3", l.selfPaidPercent}, {":d", document},
                 {":xm", l.line.item}});
      db.exec("update ZY_BRFY00 set ZFJE00 = (select sum(ZFJE00) from ZY_FYMX00 where DJH000 = :d),"
              " JZJE00 = (select sum(JZJE00) from ZY_FYMX00 where DJH000 = :d2) where DJH000 = :d3",
              {{":d", document}, {":d2", document}, {":d3", document}});
    }
  }
  // The patient over the ordinary limit keeps a second account.
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, BJJE00, TYJE00, YXQFJE, YKZYE0)"
          " values (90835, 1, '0', 0, 0, 0, 0, 0, 0, 0)");
  db.commit();
}

}  // namespace his::schema
