// What the insurance office's desks find in the demo (the demo program's
// database only, after seedSettlementStays and the prescriptions' drugs):
// 吴刚, an insured stay whose charges an interim settlement the insurer paid
// in full has settled, for the forced discharge; 孙涛, an insured stay with a
// fractured tibia (an injury diagnosis) whose injury is not yet registered;
// 赵军's item approvals; and the insurers' catalogue of drugs and items.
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

// 赵军's approvals: his operation and his antibiotic standing, a blood count
// approved for his first days (expired), a bed approval voided.
struct DemoApproval {
  int item, drug;
  const char* from; const char* fromTime; const char* to; const char* toTime;
  std::int64_t amountCents; const char* unit; const char* voided; const char* approved;
};
const DemoApproval kZhaoJunsApprovals[] = {
    {19, 0, "20260301", "00:00:00", "20991231", "23:59:59", 80000, "次", "20991231", "20260302"},
    {0, 28, "20260301", "00:00:00", "20991231", "00:00:00", 0, "支", "20991231", "20260302"},
    {10, 0, "20260301", "00:00:00", "20260305", "23:59:59", 2000, "次", "20991231", "20260301"},
    {1, 0, "20260301", "00:00:00", "20991231", "23:59:59", 3000, "日", "20260303", "20260301"},
};

// What the insurers cover: drugs and items of the city and provincial
// insurance centres and the free-care category, with the amount and the
// self-pay ratio (a percentage).
struct DemoMapping { int id; const char* drug; int fee; const char* centre; std::int64_t amountCents; int ratio; };
const DemoMapping kMappings[] = {
    {26, "Y", 3, "01", 420, 0},    {28, "Y", 3, "01", 1280, 20},  {28, "Y", 3, "02", 1280, 30},
    {29, "Y", 3, "01", 40, 0},     {30, "Y", 3, "01", 2500, 10},  {1, "N", 3, "01", 3000, 10},
    {1, "N", 3, "02", 3000, 15},   {1, "N", 2, "0", 3000, 0},     {10, "N", 3, "01", 2000, 20},
    {17, "N", 3, "01", 1500, 0},   {19, "N", 3, "01", 80000, 20}, {21, "N", 3, "01", 2000, 0},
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
  for (const DemoApproval& a : kZhaoJunsApprovals)
    db.exec("insert into YK_YBMLSP (LSH000, BRID00, BRXM00, ZYID00, BRBLH0, ZYH000, MZZYBZ, KSSYRQ, KSSYSJ, JSSYRQ, "
            "JSSYSJ, SPBM00, SPR000, SPJG00, SPRQ00, SPSJ00, SPLB00, SFXMID, YPNM00, SPSL00, SPJE00, DW0000, ZHL000, "
            "ZFRQ00, ZFSJ00, ZFR000) "
            "values (:n, 90007, :xm, 507, '', '0000000107', '1', :ks, :kt, :js, :jt, 101, 1001, '1', :sp, '09:00:00', "
            "'0', :x, :y, 1, :je, :dw, 1, :zf, :zt, :zr)",
            {{":n", db.nextVal("SQ_YK_YK_YBMLSP_LSH000")}, {":xm", QStringLiteral("赵军")}, {":ks", a.from},
             {":kt", a.fromTime}, {":js", a.to}, {":jt", a.toTime}, {":sp", a.approved}, {":x", a.item}, {":y", a.drug},
             {":je", Money::fromCents(a.amountCents).toVariant()}, {":dw", QString::fromUtf8(a.unit)},
             {":zf", a.voided},
             {":zt", QString::fromLatin1(a.voided) == "20991231" ? QVariant(QMetaType(QMetaType::QString)) : QVariant("11:00:00")},
             {":zr", QString::fromLatin1(a.voided) == "20991231" ? QVariant(QMetaType(QMetaType::Int)) : QVariant(1001)}});
  for (const DemoMapping& m : kMappings)
    db.exec("insert into BM_YBSFDY (SFXMID, SFYP00, FBBH00, YBZXLB, SFYBXM, XMJE00, ZFBL00, SCZFJE) "
            "values (:id, :yp, :fb, :zx, 'Y', :je, :bl, 0)",
            {{":id", m.id}, {":yp", m.drug}, {":fb", m.fee}, {":zx", m.centre},
             {":je", Money::fromCents(m.amountCents).toVariant()}, {":bl", m.ratio}});
  db.commit();
}

}  // namespace his::schema
