// What the insurance office's desks find in the demo (the demo program's
// database only, after seedSettlementStays): 吴刚, an insured stay whose
// charges an interim settlement the insurer paid in full has settled, for
// the forced discharge; 孙涛, an insured stay with a fractured tibia (an
// injury diagnosis) whose injury is not yet registered.
#include <QSqlQuery>

#include "core/db/money.h"
#include "schema/procedures/settlement/settlement_procs.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

constexpr qint64 kSettledStay = 511;
constexpr qint64 kInjuredStay = 512;

const DemoStay kAdministrationStays[] = {
    {90011, kSettledStay, "0000000111", "吴刚", "男", "19700303", 302, "WK05", true},
    {90012, kInjuredStay, "0000000112", "孙涛", "男", "19880909", 302, "WK06", true},
};

// The stay's charges, settled by an interim settlement the insurer paid in
// full on the day after the charges (nothing crossed the cashier's desk).
void SettleByInsurer(Database& db, const DemoDocument& d) {
  Money total;
  const qint64 document = SeedDemoDocument(db, d, &total);
  const qint64 settlement = db.nextVal("SQ_ZY_JZB000_JZDH00");
  db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, XB0000, JFLBID, FBBH00, YBLB00, QSDJH0, "
          "ZZDJH0, BRZJE0, HJJE00, JZJE00, ZFJE00, TCJJZF, JZRQ00, JZSJ00, JZY000, JZYXM0, JZYKS0, CZBZ00, SFYB00, "
          "PJH000, YBDJH0) "
          "select :n, ZYID00, BRID00, ZYH000, XM0000, XB0000, 2, FBBH00, YBLB00, :d, :d, :t, :t, :t, 0, :t, "
          "'20260303', '16:00:00', 1001, :czy, 101, '0', 'Y', 0, :yb from ZY_BRXXB0 where ZYID00 = :z",
          {{":n", settlement}, {":d", document}, {":t", total.toVariant()}, {":czy", QStringLiteral("王收费")},
           {":yb", QStringLiteral("YBJS%1").arg(settlement)}, {":z", d.stay}});
  db.exec("update ZY_BRFY00 set JZDH00 = :n, ZFJE00 = 0, JZJE00 = HJJE00 where DJH000 = :d",
          {{":n", settlement}, {":d", document}});
  db.exec("update ZY_FYMX00 set JZDH00 = :n, ZFJE00 = 0, JZJE00 = HJJE00 where DJH000 = :d",
          {{":n", settlement}, {":d", document}});
  procedures::WriteSettlementItems(db, settlement);
}

}  // namespace

void seedInsuranceAdministrationDemo(Database& db) {
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :z", {{":z", kSettledStay}}).toInt() > 0) return;
  for (const DemoStay& s : kAdministrationStays) {
    SeedDemoStay(db, s);
    db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
            "values (:br, 2, '0', 0, 0, 0, 0, 0)",
            {{":br", s.patient}});
  }
  SettleByInsurer(db, {kSettledStay, nullptr, "20260302",
                       {{1, "普通床位费", "日", 3000, 2}, {10, "血常规", "次", 2000, 1}, {17, "换药", "次", 1500, 2}}});
  db.exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00, ZDRQ00) "
          "values (:id, 90012, :z, '2', 'S82.200', :mc, '20260301')",
          {{":id", db.nextVal("SQ_BQ_BRZDXX_ID0000")}, {":z", kInjuredStay}, {":mc", QStringLiteral("胫骨骨干骨折")}});
  db.commit();
}

}  // namespace his::schema
