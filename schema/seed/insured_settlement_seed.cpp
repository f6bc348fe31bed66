// What the insured settlement reports find in the demo's last week: insured
// stays of the city, provincial, rural and an out-of-area scheme settled by
// 王收费 and 周收费 in both wards, with account, fund, commercial,
// civil-servant, civil-affairs, hospital and serious-illness amounts; a
// maternity stay and a work-injury stay with its injury registered; a
// single-disease and a special-disease settlement; meal fees; a publicly
// funded stay (its fee category left out by ZY_SFBKGFBR); a cancelled
// settlement; and one whose insurer discharged the day before it was
// settled. The insurance categories get their statistics classes. Once
// only; commits.
#include <QByteArray>
#include <QDate>

#include "core/db/money.h"
#include "schema/procedures/settlement/settlement_procs.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

// The day k days before today.
QString dayBefore(int k) { return QDate::currentDate().addDays(-k).toString(QStringLiteral("yyyyMMdd")); }

// One settled stay of the demo, laid out in the order kSettled fills it. The strings are plain
// pointers that the seed dereferences or converts without a null check, so an absent value is
// written as "" and not as nullptr.
struct InsuredDemo {
  DemoStay stay;
  // Becomes the stay's FBBH00. The value 3 also marks the settlement as insured (SFYB00 "Y" with a
  // YBDJH0 number); any other value gives "N" and "0".
  int fee;
  const char* category;   // IC_YBBRLB.YBLB00
  // Differs from the category for the rural stay, which has "NH" there and "@" here.
  const char* centre;     // the stay's YBZXLB
  const char* personClass;
  const char* admission;  // RYLB00
  int cashier;
  const char* cashierName;
  int settledDaysAgo;
  int insurerDayEarlier;  // the insurer's discharge this many days before the settlement
  // Percentages of the total: cash, account, fund; the rest in the fixed amounts below.
  int cash, account, fund;
  // Fixed sums in cents, stored as they stand and not scaled by the total. The civil-affairs sum
  // is split over two columns, YBYL01 and YBYL18.
  std::int64_t commercialAccountCents, commercialFundCents, civilServantCents, civilAffairsCents, hospitalCents,
      seriousIllnessCents;
  // Not among the charge lines: it is added to the total and gets an item row of its own.
  std::int64_t mealCents;
  // Converted with fromLatin1, so it must stay ASCII; the special disease below goes through
  // fromUtf8 and may be Chinese.
  const char* singleDisease;   // DBZBM0
  const char* specialDisease;  // TSBZBH
  bool injuryRegistered;
  bool cancelled;
  QList<DemoLine> lines;
};

// Filled by position, with long runs of numbers, so a field added or moved in the struct can shift
// values without a compile error. In 省保乙's row "5, 0, 15, 15, 50" means settled five days ago, the
// insurer's discharge on the same day, then 15% cash, 15% account and 50% fund; 4000, 6000 and
// 8000 after it are 40.00 and 60.00 commercial and 80.00 serious-illness.
const InsuredDemo kSettled[] = {
    {{90821, 821, "2612821", "医保甲", "男", "19650301", 301, "", true}, 3, "01", "01", "11", "", 1001, "王收费", 6, 0, 20,
     10, 60, 0, 0, 5000, 0, 3000, 0, 3000, "DBZ01", "", false, false,
     {{1, "普通床位费", "日", 3000, 5}, {9, "CT", "次", 20000, 1}, {26, "氯化钠注射液", "瓶", 420, 6}}},
    {{90822, 822, "2612822", "省保乙", "女", "19880412", 302, "", true}, 3, "02", "02", "11", "生育", 1009, "周收费", 5, 0,
     15, 15, 50, 4000, 6000, 0, 0, 0, 8000, 0, "", "慢性肾衰竭", false, false,
     {{1, "普通床位费", "日", 3000, 4}, {10, "血常规", "次", 2000, 2}, {27, "头孢曲松钠", "支", 1280, 10}}},
    {{90823, 823, "2612823", "农合丙", "男", "19720523", 301, "", true}, 3, "NH", "@", "0", "工伤", 1009, "周收费", 5, 0,
     30, 0, 55, 0, 0, 0, 6000, 0, 0, 2000, "", "", true, false,
     {{1, "普通床位费", "日", 3000, 6}, {4, "诊查费", "次", 1000, 3}, {26, "氯化钠注射液", "瓶", 420, 4}}},
    {{90824, 824, "2612824", "异地丁", "女", "19600614", 302, "", true}, 3, "YD", "YD", "0", "", 1001, "王收费", 4, 1,
     40, 0, 60, 0, 0, 0, 0, 0, 0, 0, "", "", false, false,
     {{1, "普通床位费", "日", 3000, 3}, {9, "CT", "次", 20000, 1}}},
    {{90825, 825, "2612825", "公费戊", "男", "19550715", 301, "", false}, 2, "0", "", "0", "", 1001, "王收费", 4, 0, 10,
     0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", false, false,
     {{1, "普通床位费", "日", 3000, 2}, {10, "血常规", "次", 2000, 1}}},
    {{90826, 826, "2612826", "撤销己", "女", "19790816", 302, "", true}, 3, "01", "01", "11", "", 1001, "王收费", 4, 0,
     20, 20, 60, 0, 0, 0, 0, 0, 0, 0, "", "", false, true,
     {{1, "普通床位费", "日", 3000, 2}}},
};

}  // namespace

void seedInsuredSettlementDemo(Database& db) {
  // The first stay stands for the whole set. Where it exists, the class and parameter changes
  // below are skipped too, and a stay added to kSettled later is not seeded.
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :z", {{":z", kSettled[0].stay.stay}}).toInt() > 0) return;
  // The statistics classes of the schemes, and an out-of-area scheme.
  db.exec("update IC_YBBRLB set TJFL00 = '1' where YBLB00 in ('01', '02')");
  db.exec("update IC_YBBRLB set TJFL00 = '3' where YBLB00 = 'NH'");
  // Added only when absent; an existing "YD" row keeps the class it has.
  if (db.scalar("select count(*) from IC_YBBRLB where YBLB00 = 'YD'").toInt() == 0)
    db.exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, SFJSDW, PXH000, YBBHSB, TJFL00)"
            " values ('YD', 3, '异地医保(省外)', 'YD', '3', 'Y', 9, '', '7')");
  // Either branch leaves the value at '2', the fee of 公费戊's row, so a setting already there is
  // overwritten.
  if (db.scalar("select count(*) from XT_XTCS00 where NAME00 = 'ZY_SFBKGFBR'").toInt() == 0)
    db.exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00, SM0000) values ('ZY_SFBKGFBR', '2', '5', '0',"
            " '医保结算报表不包括的费别')");
  else
    db.exec("update XT_XTCS00 set VALUE0 = '2' where NAME00 = 'ZY_SFBKGFBR'");
  for (const InsuredDemo& s : kSettled) {
    SeedDemoStay(db, s.stay);
    // All dates hang on the settlement day. 异地丁, settled four days ago, was admitted ten days ago,
    // and her insurer's day is five days ago; the stay's own discharge dates take the settlement
    // day, and only YBCYRQ takes the insurer's.
    const QString settled = dayBefore(s.settledDaysAgo);
    const QString admitted = dayBefore(s.settledDaysAgo + 6);
    const QString insurerDay = QDate::fromString(settled, QStringLiteral("yyyyMMdd"))
                                   .addDays(-s.insurerDayEarlier)
                                   .toString(QStringLiteral("yyyyMMdd"));
    // Must come before the settlement insert, which selects FBBH00 and YBLB00 back from this row.
    db.exec("update ZY_BRXXB0 set FBBH00 = :fb, YBLB00 = :lb, YBZXLB = :zx, YBBRLB = :cls, RYLB00 = :ry, RYRQ00 = :in,"
            " SJRYRQ = :in2, BRZT00 = '4', CYRQ00 = :out, CYSJ00 = '10:00:00', SJCYRQ = :out2, CYDJRQ = :out3,"
            " YBKH00 = :card, YBZYH0 = :yb, DBZBM0 = :dbz, DBZMC0 = :dbzmc where ZYID00 = :z",
            {{":fb", s.fee}, {":lb", QString::fromLatin1(s.category)}, {":zx", QString::fromLatin1(s.centre)},
             {":cls", QString::fromLatin1(s.personClass)}, {":ry", QString::fromUtf8(s.admission)}, {":in", admitted},
             {":in2", admitted}, {":out", settled}, {":out2", settled}, {":out3", settled},
             {":card", QStringLiteral("YBK%1").arg(s.stay.stay)}, {":yb", QStringLiteral("YBZY%1").arg(s.stay.stay)},
             {":dbz", QString::fromLatin1(s.singleDisease)},
             {":dbzmc", *s.singleDisease ? QStringLiteral("急性阑尾炎") : QString()}, {":z", s.stay.stay}});
    DemoDocument doc{s.stay.stay, nullptr, nullptr, s.lines};
    // doc.day is a bare pointer into these bytes, so they need a named variable that outlives the
    // SeedDemoDocument call; a pointer into a temporary would dangle.
    const QByteArray day = admitted.toLatin1();
    doc.day = day.constData();
    Money charged;
    // Fills charged, so the total can be formed only after this call. The number returned serves
    // as both first and last document of the settlement.
    const qint64 document = SeedDemoDocument(db, doc, &charged);
    const Money meals = Money::fromCents(s.mealCents);
    const Money total = charged + meals;
    // The percentage is passed as cents to make a fraction: 20 becomes 0.20, so a total of 405.20
    // gives 81.04. The total includes the meals.
    const auto part = [&](int percent) { return total.times(Money::fromCents(percent)).rounded(2); };
    const qint64 settlement = db.nextVal("SQ_ZY_JZB000_JZDH00");
    // Patient and scheme fields are copied from the stay's row, so without that row nothing would
    // be inserted. JZJE00 is the total less the rounded cash part, which makes the two add up to
    // the total exactly; account and fund are each rounded on their own. The civil-affairs sum is
    // halved in whole cents and the second column takes any odd cent: 6000 gives 30.00 twice, 5001
    // would give 25.00 and 25.01.
    db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, XB0000, JFLBID, FBBH00, YBLB00, QSDJH0, ZZDJH0,"
            " BRZJE0, HJJE00, JZJE00, GFJE00, JMJE00, ZFJE00, GRZHZF, TCJJZF, SBGRZH, SBTCJJ, GWYBZ0, YBYL01, YBYL18,"
            " YBYL05, YBYL26, FYBFY0, YBXJZF, JZRQ00, JZSJ00, JZY000, JZYXM0, JZYKS0, CZBZ00, SFYB00, CXJZDH, QXBZ00,"
            " YBCYRQ, YBCYSJ, DBZBM0, TSBZBH, YBDJH0)"
            " select :n, ZYID00, BRID00, ZYH000, XM0000, XB0000, 2, FBBH00, YBLB00, :d, :d2, :hj, :hj2, :jz, 0, 0, :zf, :zh,"
            " :tc, :sbzh, :sbtc, :gwy, :mz1, :mz2, :yy, :db, :qzf, :ybxj, :rq, '11:00:00', :czy, :czyxm, 101, '0', :yb, 0,"
            " :qx, :ybrq, '09:30:00', :dbz, :tsbz, :ybdj from ZY_BRXXB0 where ZYID00 = :z",
            {{":n", settlement}, {":d", document}, {":d2", document}, {":hj", total.toVariant()}, {":hj2", total.toVariant()},
             {":jz", (total - part(s.cash)).toVariant()}, {":zf", part(s.cash).toVariant()},
             {":zh", part(s.account).toVariant()}, {":tc", part(s.fund).toVariant()},
             {":sbzh", Money::fromCents(s.commercialAccountCents).toVariant()},
             {":sbtc", Money::fromCents(s.commercialFundCents).toVariant()},
             {":gwy", Money::fromCents(s.civilServantCents).toVariant()},
             {":mz1", Money::fromCents(s.civilAffairsCents / 2).toVariant()},
             {":mz2", Money::fromCents(s.civilAffairsCents - s.civilAffairsCents / 2).toVariant()},
             {":yy", Money::fromCents(s.hospitalCents).toVariant()},
             {":db", Money::fromCents(s.seriousIllnessCents).toVariant()}, {":qzf", meals.toVariant()},
             {":ybxj", part(s.cash).toVariant()}, {":rq", settled}, {":czy", s.cashier},
             {":czyxm", QString::fromUtf8(s.cashierName)}, {":yb", s.fee == 3 ? QStringLiteral("Y") : QStringLiteral("N")},
             {":qx", s.cancelled ? QStringLiteral("1") : QStringLiteral("0")}, {":ybrq", insurerDay},
             {":dbz", QString::fromLatin1(s.singleDisease)}, {":tsbz", QString::fromUtf8(s.specialDisease)},
             {":ybdj", s.fee == 3 ? QStringLiteral("YBJS%1").arg(settlement) : QStringLiteral("0")}, {":z", s.stay.stay}});
    // A cancelled settlement keeps its row, with QXBZ00 '1', but its number is not put on the
    // charges, neither on the document nor on its lines.
    if (!s.cancelled) {
      db.exec("update ZY_BRFY00 set JZDH00 = :n where DJH000 = :d", {{":n", settlement}, {":d", document}});
      db.exec("update ZY_FYMX00 set JZDH00 = :n where DJH000 = :d", {{":n", settlement}, {":d", document}});
    }
    procedures::WriteSettlementItems(db, settlement);
    // The meals are in no charge document, so their item row is written by hand, wholly self-paid
    // (ratio 1).
    if (s.mealCents > 0)
      db.exec("insert into ZY_JZMX00 (JZDH00, XMBH00, XMMC00, XMJE00, ZFJE00, ZFBL00, SFYLXM)"
              " values (:n, '13', '伙食费', :je, :je2, 1, 'N')",
              {{":n", settlement}, {":je", meals.toVariant()}, {":je2", meals.toVariant()}});
    if (s.injuryRegistered)
      db.exec("insert into ZY_RYDJB0 (ZYID00, JLLB00, TSJCJG, DJR000, DJRQ00, DJSJ00) values (:z, '1', '右腿骨折', 1001, :d,"
              " '09:00:00')",
              {{":z", s.stay.stay}, {":d", admitted}});
    // Written for each stay, the cancelled one included. The flag that adds the injury record
    // above also picks the fracture as the name here, so the two agree.
    db.exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00, ZDRQ00, ZDSJ00)"
            " values (:id, :b, :z, '2', 'K35.9', :mc, :d, '10:00:00')",
            {{":id", db.nextVal("SQ_BQ_BRZDXX_ID0000")}, {":b", s.stay.patient}, {":z", s.stay.stay},
             {":mc", s.injuryRegistered ? QStringLiteral("右胫骨骨折") : QStringLiteral("急性阑尾炎")}, {":d", settled}});
  }
  // One commit after the loop covers the scheme classes, the parameter and all the stays.
  db.commit();
}

}  // namespace his::schema
