// What the demo program settles (its database only, so that the tests' demo
// hospital keeps no charges, quotas or special diseases of its own): the
// single-disease quotas and special diseases of the insurance centres, an
// injury diagnosis of the catalogue, and four city-insured stays with open
// charges and a deposit each: 孙丽 with charges of her own and of her newborn
// daughter, who is recorded on her stay, 赵军 registered for the single
// disease 急性阑尾炎, and 钱伟 with a work-injury registration not yet
// declared; and 郑华, whom the ward has
// discharged, for the discharge settlement; and 冯梅, a self-pay stay the
// ward has discharged too, whose deposit exceeds her charges. The demo
// hospital's own four stays in hospital get the deposit they paid at
// admission, so that they are charged at once.
#include <QHash>
#include <QList>
#include <QSqlQuery>

#include "core/db/money.h"
#include "schema/procedures/settlement/settlement_procs.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

struct Quota { const char* code; const char* name; const char* centre; std::int64_t quotaCents, hospitalCents; };
const Quota kQuotas[] = {
    {"K35.800", "急性阑尾炎", "01", 600000, 80000},
    {"N20.000", "肾结石", "01", 500000, 50000},
    {"K80.200", "胆囊结石", "02", 700000, 100000},
};

struct SpecialDisease { const char* code; const char* name; const char* centre; const char* kind; };
const SpecialDisease kSpecialDiseases[] = {
    {"M01", "高血压", "01", "1"},          {"M02", "糖尿病", "01", "1"},   {"M03", "恶性肿瘤放化疗", "01", "1"},
    {"M09", "已停用的特殊病种", "01", "2"}, {"M01", "高血压", "02", "1"}, {"NM01", "尿毒症透析", "@", "1"},
};

using Line = DemoLine;
using Document = DemoDocument;

const Line kBed{1, "普通床位费", "日", 3000, 1};
const Line kNursing{21, "一级护理", "日", 2000, 1};
const Line kBlood{10, "血常规", "次", 2000, 1};
const Line kSaline{26, "氯化钠注射液", "瓶", 420, 1};
const Line kAppendectomy{19, "阑尾切除术", "次", 80000, 1};
const Line kCeftriaxone{28, "头孢曲松钠", "支", 1280, 1};
const Line kDebridement{20, "清创缝合术", "次", 12000, 1};
const Line kDressing{17, "换药", "次", 1500, 1};

Line Times(Line l, int qty) {
  l.qty = qty;
  return l;
}

const Document kDocuments[] = {
    {506, nullptr, "20260302", {Times(kBed, 2), Times(kNursing, 2)}},
    {506, nullptr, "20260303", {kBlood, Times(kSaline, 2)}},
    {506, "孙丽之女", "20260303", {kBed, kBlood}},
    {507, nullptr, "20260302", {kAppendectomy, Times(kBed, 3), Times(kCeftriaxone, 3)}},
    {508, nullptr, "20260302", {kDebridement, Times(kDressing, 2), Times(kBed, 2)}},
    {509, nullptr, "20260302", {Times(kBed, 3), kBlood, Times(kDressing, 2)}},
    {510, nullptr, "20260302", {Times(kBed, 3), Times(kNursing, 3), kBlood, Times(kSaline, 3)}},
};

const DemoStay kStays[] = {
    {90006, 506, "0000000106", "孙丽", "女", "19920415", 301, "NK04", true},
    {90007, 507, "0000000107", "赵军", "男", "19800101", 301, "NK05", true},
    {90008, 508, "0000000108", "钱伟", "男", "19750505", 302, "WK03", true},
    {90009, 509, "0000000109", "郑华", "男", "19680808", 302, "WK04", true},
    {90010, 510, "0000000110", "冯梅", "女", "19790214", 301, "NK06", false},
};

// The deposit each stay in hospital paid at admission: these three and the
// demo hospital's own four, whose accounts its seed opened empty.
struct Deposit { qint64 stay; std::int64_t cents; };
const Deposit kDeposits[] = {{506, 100000}, {507, 200000}, {508, 50000}, {509, 50000}, {510, 50000},
                             {501, 100000}, {502, 200000}, {503, 200000}, {504, 100000}};

// A stay's patient, inpatient number and name as its row holds them.
struct StayKey { qint64 patient; QString number; QString name; };
StayKey KeyOf(Database& db, qint64 stay) {
  QSqlQuery q = db.select("select BRID00, ZYH000, XM0000 from ZY_BRXXB0 where ZYID00 = :zy", {{":zy", stay}});
  q.next();
  return {q.value(0).toLongLong(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()};
}

// The insurance centres' single-disease quotas and special diseases, and an
// injury diagnosis of the catalogue.
void SeedSettlementCatalogues(Database& db) {
  for (const Quota& q : kQuotas)
    db.exec("insert into BM_DBZDEB (DBZBM0, DBZMC0, YBZXLB, YBBRLB, YBHDJE, YYCDJE, BQBMID) "
            "values (:bm, :mc, :zx, :zx, :de, :yy, :bm)",
            {{":bm", q.code}, {":mc", QString::fromUtf8(q.name)}, {":zx", q.centre},
             {":de", Money::fromCents(q.quotaCents).toVariant()}, {":yy", Money::fromCents(q.hospitalCents).toVariant()}});
  for (const SpecialDisease& d : kSpecialDiseases)
    db.exec("insert into BM_TSBZB0 (BH0000, MC0000, YBZXLB, TSBZFL) values (:bh, :mc, :zx, :fl)",
            {{":bh", d.code}, {":mc", QString::fromUtf8(d.name)}, {":zx", d.centre}, {":fl", d.kind}});
  db.exec("update ZS_ICD900 set SFWS00 = 1 where ICD900 = 'S82.200'");
}

// 郑华's admission and discharge diagnoses and his operation, with the
// anaesthesia methods' case-summary codes and the insurer's code of the
// operation.
void SeedFrontPageRecords(Database& db) {
  const std::pair<const char*, const char*> caseCodes[] = {{"01", "1"}, {"02", "2"}, {"03", "4"}, {"04", "3"}};
  for (const auto& [method, code] : caseCodes)
    db.exec("update BM_MZZD00 set MZBABH = :bh where MZBH00 = :mz", {{":bh", code}, {":mz", method}});
  db.exec("insert into XT_CM3000 (CM3000, SSMC00) values ('86.5901', :mc)", {{":mc", QStringLiteral("头皮清创缝合术")}});
  const std::tuple<const char*, const char*, const char*> diagnoses[] = {{"2", "", "20260301"}, {"3", "1", "20260304"}};
  for (const auto& [kind, outcome, day] : diagnoses)
    db.exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00, ZDRQ00, ZLXG00) "
            "values (:id, 90009, 509, :lb, 'S01.800', :mc, :rq, :xg)",
            {{":id", db.nextVal("SQ_BQ_BRZDXX_ID0000")}, {":lb", kind}, {":mc", QStringLiteral("头皮裂伤")},
             {":rq", day}, {":xg", outcome}});
  const qint64 id = db.nextVal("SQ_BQ_SSMZXX_ID0000");
  db.exec("insert into BQ_SSMZXX (SSID00, ID0000, BRID00, ZYID00, SSBH00, SSMC00, MZBH00, MZMC00, MZFS00, SSRQ00) "
          "values (:id, :id, 90009, 509, '86.5901', :mc, '03', :mz, :mz, '20260302')",
          {{":id", id}, {":mc", QStringLiteral("头皮清创缝合术")}, {":mz", QStringLiteral("局部麻醉")}});
}

}  // namespace

qint64 SeedDemoDocument(Database& db, const DemoDocument& d, Money* documentTotal) {
  const StayKey k = KeyOf(db, d.stay);
  const QVariant baby = d.baby ? QVariant(QString::fromUtf8(d.baby)) : QVariant(QMetaType(QMetaType::QString));
  const qint64 djh = db.nextVal("SQ_ZY_BRJFB0_DJH000");
  // The lines are done by the department of the stay's ward.
  const QVariant department = db.scalar("select DQKS00 from ZY_BRXXB0 where ZYID00 = :zy", {{":zy", d.stay}});
  Money total;
  for (const Line& l : d.lines) {
    const Money price = Money::fromCents(l.priceCents);
    const Money amount = Money::fromUnits(price.units() * l.qty);
    total += amount;
    db.exec("insert into ZY_FYMX00 (MXID00, DJH000, ZYID00, BRID00, ZYH000, XMBH00, XMMC00, XMDW00, XMDJ00, XMSL00, "
            "HJJE00, ZFJE00, JZJE00, GFJE00, ZFBL00, KDKS00, ZXKS00, SFYDJ0, CXBZ00, JZDH00, YEXM00, CZRQ00, CZSJ00, "
            "CZYXM0) values (:mx, :dj, :zy, :br, :zyh, :xm, :mc, :dw, :djg, :sl, :je, :je, 0, 0, 1, :ks, :ks, '1', 'Z', "
            "0, :ye, :rq, '10:00:00', :czy)",
            {{":mx", db.nextVal("SQ_ZY_FYMX00_MXID00")}, {":dj", djh}, {":zy", d.stay}, {":br", k.patient},
             {":zyh", k.number}, {":xm", l.item}, {":mc", QString::fromUtf8(l.name)}, {":dw", QString::fromUtf8(l.unit)},
             {":djg", price.toVariant()}, {":sl", l.qty}, {":je", amount.toVariant()},
             {":ks", department}, {":ye", baby}, {":rq", d.day}, {":czy", QStringLiteral("王收费")}});
  }
  db.exec("insert into ZY_BRFY00 (DJH000, ZYID00, BRID00, ZYH000, XM0000, JFLBID, FBBH00, JZDH00, YBDJH0, YBFSDH, "
          "HJJE00, ZFJE00, JZJE00, GFJE00, CZY000, CZYXM0, CZYKS0, YEXM00, CZRQ00, CZSJ00) "
          "values (:dj, :zy, :br, :zyh, :xm, 2, :fb, 0, '0', '0', :je, :je, 0, 0, 1001, :czy, 101, :ye, :rq, '10:00:00')",
          {{":dj", djh}, {":fb", db.scalar("select FBBH00 from ZY_BRXXB0 where ZYID00 = :zy", {{":zy", d.stay}})}, {":zy", d.stay}, {":br", k.patient}, {":zyh", k.number}, {":xm", k.name},
           {":je", total.toVariant()}, {":czy", QStringLiteral("王收费")}, {":ye", baby}, {":rq", d.day}});
  if (documentTotal) *documentTotal = total;
  return djh;
}

void SeedDemoStay(Database& db, const DemoStay& s) {
  // The insurance card and insured person's number the insurer's requests
  // carry; a self-pay stay has none, as the admission desk leaves it.
  const int fee = s.insured ? 3 : 1;
  const QString category = s.insured ? QStringLiteral("01") : QStringLiteral("0");
  const QString card = s.insured ? QStringLiteral("YB3301%1").arg(s.patient) : QString();
  const QString insuredId = s.insured ? QStringLiteral("3301%1").arg(s.patient) : QString();
  const QString insuredNo =
      s.insured ? QStringLiteral("YB26%1").arg(s.stay - 500, 4, 10, QLatin1Char('0')) : QStringLiteral("0");
  db.exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, BRZJLX, BRZJBH, YBKH00, "
          "YBID00) values (:br, :zyh, :xm, :xb, :cs, :fb, :lb, :lx, '', :kh, :id)",
          {{":br", s.patient}, {":zyh", s.number}, {":xm", QString::fromUtf8(s.name)},
           {":xb", QString::fromUtf8(s.sex)}, {":cs", s.birth}, {":fb", fee}, {":lb", category},
           {":lx", QStringLiteral("身份证")}, {":kh", card}, {":id", insuredId}});
  db.exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, CSRQ00, FBBH00, YBLB00, YBZYH0, "
          "LBBH00, RYRQ00, RYSJ00, RYBQ00, RZKS00, RYCWH0, DQBQ00, DQKS00, SXYS00, SXYSXM, SZYS00, SZYSXM, BRZT00) "
          "select :zy, :br, :zyh, :zyh, :xm, :xb, :cs, :fb, :lb, :yb, '2', '20260301', '09:00:00', :bq, :ks, :bed, "
          ":bq, :ks, YGBH00, XM0000, YGBH00, XM0000, '2' from BM_YGBM00 where YGBH00 = :ys",
          {{":zy", s.stay}, {":br", s.patient}, {":zyh", s.number}, {":xm", QString::fromUtf8(s.name)},
           {":xb", QString::fromUtf8(s.sex)}, {":cs", s.birth}, {":fb", fee}, {":lb", category}, {":yb", insuredNo},
           {":bq", s.ward}, {":ks", s.ward == 301 ? 201 : 202}, {":bed", s.bed}, {":ys", DemoWardDoctor(s.ward)}});
  // Like every demo patient, a card "P" and the number's last four digits.
  const QString patientCard = QStringLiteral("P") + QString::fromLatin1(s.number).right(4);
  db.exec("insert into IC_YHXX00 (ICKH00, ICKNBH, BRID00, ICKMM0, ZT0000) values (:kh, :nb, :br, '', '1')",
          {{":kh", patientCard}, {":nb", patientCard}, {":br", s.patient}});
  db.exec("update BM_CWK000 set CWZT00 = '1', ZYID00 = :zy where CH0000 = :bed", {{":zy", s.stay}, {":bed", s.bed}});
}

qint64 SeedDemoSettlement(Database& db, qint64 stay, const QString& day, const char* time, const Money& atDesk) {
  const Money total = Money::fromVariant(
      db.scalar("select sum(HJJE00) from ZY_FYMX00 where ZYID00 = :z and JZDH00 = 0", {{":z", stay}}));
  const qint64 settlement = db.nextVal("SQ_ZY_JZB000_JZDH00");
  db.exec("insert into ZY_JZB000 (JZDH00, ZYID00, BRID00, ZYH000, XM0000, XB0000, JFLBID, FBBH00, YBLB00, QSDJH0, "
          "ZZDJH0, BRZJE0, HJJE00, JZJE00, ZFJE00, TCJJZF, CYYSK0, JZRQ00, JZSJ00, JZY000, JZYXM0, JZYKS0, CZBZ00, "
          "SFYB00, PJH000, FZPJH0, CXJZDH, FPHSBZ, YBDJH0) "
          "select :n, ZYID00, BRID00, ZYH000, XM0000, XB0000, 2, FBBH00, YBLB00, "
          "(select min(DJH000) from ZY_BRFY00 where ZYID00 = :z2 and JZDH00 = 0), "
          "(select max(DJH000) from ZY_BRFY00 where ZYID00 = :z3 and JZDH00 = 0), :hj, :hj, 0, :hj, 0, :desk, :rq, "
          ":sj, 0, :czy, 101, '0', 'N', 0, 0, 0, '0', '0' from ZY_BRXXB0 where ZYID00 = :z",
          {{":n", settlement}, {":z2", stay}, {":z3", stay}, {":hj", total.toVariant()}, {":desk", atDesk.toVariant()},
           {":rq", day}, {":sj", QString::fromLatin1(time)}, {":czy", QStringLiteral("系统管理员")}, {":z", stay}});
  db.exec("update ZY_BRFY00 set JZDH00 = :n where ZYID00 = :z and JZDH00 = 0", {{":n", settlement}, {":z", stay}});
  db.exec("update ZY_FYMX00 set JZDH00 = :n where ZYID00 = :z and JZDH00 = 0", {{":n", settlement}, {":z", stay}});
  procedures::WriteSettlementItems(db, settlement);
  if (atDesk > Money())
    db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, JFBZ00,"
            " JFCZY0, CZYXM0, CZYKS0, JKBID0, JZDH00, CZRQ00, CZSJ00) select :d, BRID00, ZYID00, 0, 0, :rq, :sj, 1, '现金',"
            " :je, '0', 0, :czy, 101, 0, :n, :rq2, :sj2 from ZY_BRXXB0 where ZYID00 = :z",
            {{":d", db.nextVal("SQ_ZY_BRJFB0_DJH000")}, {":rq", day}, {":sj", QString::fromLatin1(time)},
             {":je", atDesk.toVariant()}, {":czy", QStringLiteral("系统管理员")}, {":n", settlement}, {":rq2", day},
             {":sj2", QString::fromLatin1(time)}, {":z", stay}});
  return settlement;
}

void seedPreDeductedBalances(Database& db) {
  const char* unsettled =
      "(select coalesce(sum(F.ZFJE00), 0) from ZY_BRFY00 F where F.BRID00 = ZY_BRZHXX.BRID00 and F.JZDH00 = 0)";
  db.exec(QStringLiteral("update ZY_BRZHXX set YKZYE0 = ZYE000 - %1 where JFLBID = 2 and coalesce(YKZYE0, ZYE000) <> ZYE000 - %1")
              .arg(QLatin1String(unsettled)));
  db.commit();
}

void seedSettlementStays(Database& db) {
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = 506").toInt() > 0) return;
  SeedSettlementCatalogues(db);
  for (const DemoStay& s : kStays) SeedDemoStay(db, s);

  // 赵军's single disease, with the diagnosis it was registered for; 钱伟's
  // work-injury registration.
  db.exec("update ZY_BRXXB0 set DBZBM0 = 'K35.800', DBZMC0 = :mc where ZYID00 = 507", {{":mc", QStringLiteral("急性阑尾炎")}});
  db.exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00, ZDRQ00) "
          "values (:id, 90007, 507, '3', 'K35.800', :mc, '20260301')",
          {{":id", db.nextVal("SQ_BQ_BRZDXX_ID0000")}, {":mc", QStringLiteral("急性阑尾炎")}});
  // What the appendicitis quota pays for: the operation, the antibiotic and
  // the bed; anything else of his stay is settled apart from it.
  for (const char* item : {"阑尾切除术", "头孢曲松钠", "普通床位费"})
    db.exec("insert into BM_DBZXM0 (DBZBM0, SFXMID) select 'K35.800', SFXMID from BM_YYSFXM where XMMC00 = :mc",
            {{":mc", QString::fromUtf8(item)}});
  // 孙丽's daughter, born on her stay, recorded by the ward; the insurer does
  // not know her yet (registered under her mother's card at the discharge).
  db.exec("insert into BQ_JSXX00 (ZYID00, YEXM00, YEXB00, CSRQ00) values (506, :n, '女', '20260302')",
          {{":n", QStringLiteral("孙丽之女")}});
  db.exec("update ZY_BRXXB0 set GSDJH0 = 'GS260008' where ZYID00 = 508");
  // 郑华 the ward has discharged: the discharge list (F8) offers him.
  db.exec("update ZY_BRXXB0 set BRZT00 = '3', CYDJRQ = '20260304', CYDJSJ = '10:30:00', RCYFH0 = :zd, "
          "CYZD00 = 'S01.800' where ZYID00 = 509",
          {{":zd", QStringLiteral("头皮裂伤")}});
  // His ward recorded his diagnoses and the wound's debridement under local
  // anaesthesia, all coded, so that his front page can go to the insurer.
  SeedFrontPageRecords(db);
  db.exec("update BM_BRXXB0 set GSDJH0 = 'GS260008' where BRID00 = 90008");
  // 冯梅, self-pay, discharged by her ward too.
  db.exec("update ZY_BRXXB0 set BRZT00 = '3', CYDJRQ = '20260304', CYDJSJ = '09:30:00', RCYFH0 = :zd, "
          "CYZD00 = 'J20.900' where ZYID00 = 510",
          {{":zd", QStringLiteral("急性支气管炎")}});

  QHash<qint64, Money> charged;
  for (const Document& d : kDocuments) {
    Money total;
    SeedDemoDocument(db, d, &total);
    charged[d.stay] += total;
  }

  // Each stay's deposit on its receipt, and the account the deposit and the
  // self-paid charges leave.
  for (const Deposit& p : kDeposits) {
    const StayKey k = KeyOf(db, p.stay);
    const Money amount = Money::fromCents(p.cents);
    const qint64 pjh = db.nextVal("SQ_ZY_PJSYQK_PJH000");
    db.exec("insert into ZY_PJSYQK (PJH000, PLBH00, PJXH00, PJZT00, CZY000, CZYXM0, DYRQ00, DYSJ00, BRID00, ZYID00, "
            "ZYH000, XM0000, JFLBID, XJJE00, SFDY00) values (:pj, 8, :xh, '0', 1001, :czy, '20260301', '09:30:00', :br, "
            ":zy, :zyh, :xm, 2, :je, 'Y')",
            {{":pj", pjh}, {":xh", QStringLiteral("YJ%1").arg(pjh)}, {":czy", QStringLiteral("王收费")}, {":br", k.patient},
             {":zy", p.stay}, {":zyh", k.number}, {":xm", k.name}, {":je", amount.toVariant()}});
    db.exec("insert into ZY_BRJFB0 (DJH000, BRID00, ZYID00, JFLBID, PJH000, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, "
            "JFBZ00, JFCZY0, CZYXM0, JKBID0, JZDH00) values (:dj, :br, :zy, 2, :pj, '20260301', '09:30:00', 1, :fs, :je, "
            "'0', 1001, :czy, 0, 0)",
            {{":dj", db.nextVal("SQ_ZY_BRJFB0_DJH000")}, {":br", k.patient}, {":zy", p.stay}, {":pj", pjh},
             {":fs", QStringLiteral("现金")}, {":je", amount.toVariant()}, {":czy", QStringLiteral("王收费")}});
    if (db.scalar("select count(*) from ZY_BRZHXX where BRID00 = :br and JFLBID = 2", {{":br", k.patient}}).toInt() == 0)
      db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
              "values (:br, 2, '0', 0, 0, 0, 0, 0)",
              {{":br", k.patient}});
    db.exec("update ZY_BRZHXX set XJYE00 = XJYE00 + :je, ZYE000 = ZYE000 + :je, YKZYE0 = YKZYE0 + :yk "
            "where BRID00 = :br and JFLBID = 2",
            {{":br", k.patient}, {":je", amount.toVariant()}, {":yk", (amount - charged[p.stay]).toVariant()}});
  }
  db.commit();
}

}  // namespace his::schema
