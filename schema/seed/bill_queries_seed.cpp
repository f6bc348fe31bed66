// What the daily bills' charge queries and special prints find on the demo
// (the demo program's database only): the insured-patient classes by name
// with their fee category and self-pay limit (市医保在职 50.00, which 孙丽's
// 178.40 is over), each demo stay's class, and 林晓 (0000000113), discharged
// and settled three times over: her third settlement replaced the second,
// which replaced the first, each of them taking one day's charges, and the
// third's invoice was printed split in two, the insured items on 00008801
// and the others on 00008802. The ward registered her first day's charges
// itself, so no charge slip stands for them. 孙丽's charges name their
// executing doctor. Once only; commits.
#include <QSqlQuery>

#include "core/db/money.h"
#include "schema/procedures/settlement/settlement_procs.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

const DemoStay kChainStay{90013, 513, "0000000113", "林晓", "女", "19850612", 301, "NK07", true};

struct PatientClass { const char* centre; const char* code; const char* name; int fee; std::int64_t limitCents; };
const PatientClass kClasses[] = {
    {"0", "0", "普通病人", 1, 0},           {"01", "0", "市医保普通", 3, 300000},
    {"01", "11", "市医保在职", 3, 5000},    {"02", "0", "省医保普通", 3, 300000},
    {"02", "11", "省医保在职", 3, 200000},
};

// One day's charges of 林晓: the lines as charge entry prices them for the
// city insurer, each with its self-paid part.
struct PricedLine { DemoLine line; std::int64_t selfPaidCents; const char* ratio; };
struct ChainDay { const char* day; QList<PricedLine> lines; };
const ChainDay kChainDays[] = {
    {"20260305", {{{1, "普通床位费", "日", 3000, 2}, 0, "0"}, {{10, "血常规", "次", 2000, 1}, 2000, "1"}}},
    {"20260306", {{{21, "一级护理", "日", 2000, 2}, 800, "0.2"}, {{26, "氯化钠注射液", "瓶", 420, 3}, 1260, "1"}}},
    {"20260307", {{{28, "头孢曲松钠", "支", 1280, 2}, 768, "0.3"}, {{17, "换药", "次", 1500, 1}, 0, "0"}}},
};

void SeedChainStay(Database& db) {
  SeedDemoStay(db, kChainStay);
  db.exec("update ZY_BRXXB0 set YBBRLB = '11', RYRQ00 = '20260305', BRZT00 = '4', CYRQ00 = '20260307', "
          "CYSJ00 = '15:00:00' where ZYID00 = :z",
          {{":z", kChainStay.stay}});
  db.exec("update BM_CWK000 set CWZT00 = '0', ZYID00 = null where CH0000 = :bed", {{":bed", kChainStay.bed}});
  qint64 replaced = 0;
  Money chain;
  int day = 0;
  for (const ChainDay& d : kChainDays) {
    DemoDocument doc{kChainStay.stay, nullptr, d.day, {}};
    for (const PricedLine& l : d.lines) doc.lines << l.line;
    Money total;
    const qint64 document = SeedDemoDocument(db, doc, &total);
    chain += total;
    Money selfPaid;
    for (const PricedLine& l : d.lines) {
      const Money part = Money::fromCents(l.selfPaidCents);
      selfPaid += part;
      db.exec("update ZY_FYMX00 set ZFJE00 = :zf, JZJE00 = HJJE00 - :zf, ZFBL00 = :bl where DJH000 = :d and XMBH00 = :xm",
              {{":zf", part.toVariant()}, {":bl", QString::fromLatin1(l.ratio)}, {":d", document}, {":xm", l.line.item}});
    }
    if (day++ == 0) db.exec("update ZY_FYMX00 set SFYDJ0 = '0' where DJH000 = :d", {{":d", document}});
    const qint64 settlement = db.nextVal("SQ_ZY_JZB000_JZDH00");
    db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, XB0000, JFLBID, FBBH00, YBLB00, QSDJH0, "
            "ZZDJH0, BRZJE0, HJJE00, JZJE00, ZFJE00, JZRQ00, JZSJ00, JZY000, JZYXM0, JZYKS0, CZBZ00, SFYB00, "
            "PJH000, CXJZDH) "
            "select :n, ZYID00, BRID00, ZYH000, XM0000, XB0000, 2, FBBH00, YBLB00, :d, :d, :bz, :bz, :jz, :zf, :rq, "
            "'15:00:00', 0, :czy, 101, '0', 'Y', 0, :cx from ZY_BRXXB0 where ZYID00 = :z",
            {{":n", settlement}, {":d", document}, {":bz", chain.toVariant()},
             {":jz", (chain - selfPaid).toVariant()}, {":zf", selfPaid.toVariant()}, {":rq", d.day},
             {":czy", QStringLiteral("系统管理员")}, {":cx", replaced}, {":z", kChainStay.stay}});
    db.exec("update ZY_BRFY00 set JZDH00 = :n, ZFJE00 = :zf, JZJE00 = HJJE00 - :zf where DJH000 = :d",
            {{":n", settlement}, {":zf", selfPaid.toVariant()}, {":d", document}});
    db.exec("update ZY_FYMX00 set JZDH00 = :n where DJH000 = :d", {{":n", settlement}, {":d", document}});
    procedures::WriteSettlementItems(db, settlement);
    replaced = settlement;
  }
  // The newest settlement's invoice, split into its insured part ('8') and
  // the rest ('9'), printed by the administrator at the discharge.
  const std::pair<const char*, const char*> papers[] = {{"00008801", "8"}, {"00008802", "9"}};
  for (const auto& [serial, part] : papers)
    db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PLMC00, PJLSH0, PJXH00, PJZT00, CZY000, CZYXM0, CZYKS0, DYRQ00, "
            "DYSJ00, BRID00, ZYID00, ZYH000, XM0000, XB0000, JZDH00, JFLBID, ZFFS00, XJJE00, SFDY00, BDBZ00, SFYBBZ) "
            "select :pj, 3, '住院发票', :ls, :xh, '0', 0, :czy, 101, '20260307', '15:05:00', BRID00, ZYID00, ZYH000, "
            "XM0000, XB0000, :n, 2, 1, 0, 'Y', :bd, 'Y' from ZY_BRXXB0 where ZYID00 = :z",
            {{":pj", db.nextVal("SQ_ZY_PJSYQK_PJH000")}, {":ls", QString::number(replaced)}, {":xh", serial},
             {":czy", QStringLiteral("系统管理员")}, {":n", replaced}, {":bd", part}, {":z", kChainStay.stay}});
}

}  // namespace

void seedBillQueriesDemo(Database& db) {
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :z", {{":z", kChainStay.stay}}).toInt() > 0) return;
  for (const PatientClass& c : kClasses)
    db.exec("update BM_YBBRLB set BRLBMC = :mc, FBBH00 = :fb, ZYZFSX = :sx where YBZXLB = :zx and YBBRLB = :lb",
            {{":mc", QString::fromUtf8(c.name)}, {":fb", c.fee}, {":sx", Money::fromCents(c.limitCents).toVariant()},
             {":zx", c.centre}, {":lb", c.code}});
  // Each stay's class: 孙丽 works and is insured by the city; the others of
  // the city's insured are of its ordinary class, the self-paying of 普通病人.
  db.exec("update ZY_BRXXB0 set YBBRLB = '11' where ZYID00 = 506");
  db.exec("update ZY_BRXXB0 set YBBRLB = '0' where YBBRLB is null");
  // 孙丽's charges name the doctor who carried them out, as her charge list
  // for the insurer's program reports them.
  db.exec("update ZY_FYMX00 set ZXYS00 = 3001 where ZYID00 = 506 and ZXYS00 is null");
  SeedChainStay(db);
  db.commit();
}

}  // namespace his::schema
