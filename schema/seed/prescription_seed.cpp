// The demo's pharmacies and what the prescription desks work on: a western
// and a herbal pharmacy with their drugs (units, prices, stock; one drug out
// of stock), the herbal surcharge drug, two medical-tech departments; 周静
// with a prescription priced at the desk and not yet charged, 刘芳 with a
// charged prescription not yet dispensed and three charged medical-tech
// documents to confirm (one with an item her ward entered beside it) and one
// confirmed, and 黄强 with two narcotic prescriptions of two departments.
// Prescriptions and documents are written and charged through the schema's
// own procedures, as the desks write and charge them.
#include <QSqlQuery>
#include <functional>

#include "core/db/money.h"
#include "core/db/stored_proc.h"
#include "schema/schema.h"

namespace his::schema {

namespace {

struct Department { int no; const char* name; const char* kind; const char* py; };
const Department kDepartments[] = {
    {401, "住院西药房", "3", "ZYXYF"}, {402, "中药房", "3", "ZYF"}, {601, "检验科", "4", "JYK"}, {602, "功能检查科", "4", "GNJCK"}};

// New chargeable items for the drugs the demo's item list lacks.
struct Item { int id; const char* name; const char* strength; const char* unit; std::int64_t cents; const char* py; int invoice; };
const Item kItems[] = {
    {33, "黄芪", "", "g", 8, "HQ", 11},          {34, "当归", "", "g", 12, "DG", 11},
    {35, "甘草", "", "g", 6, "GC", 11},          {36, "中药附加费", "", "剂", 200, "ZYFJF", 12},
    {37, "盐酸哌替啶注射液", "50mg", "支", 1500, "YSPTDZSY", 9}, {38, "硫酸吗啡缓释片", "10mg*10片", "片", 300, "LSMFHSP", 9},
};

// A drug: its number (the chargeable item), units and the base units each
// holds, the retail and purchase prices per stock unit, category,
// insurance class and self-pay ratio.
struct Drug {
  int no; const char* name; const char* strength; const char* code; const char* py;
  const char* base; const char* stock; int stockRatio; const char* inpatient; int inpatientRatio; const char* outpatient;
  int outpatientRatio; std::int64_t retailCents, purchaseCents; const char* category; const char* insurance; const char* ratio;
};
const Drug kDrugs[] = {
    {26, "氯化钠注射液", "0.9% 250ml", "X0026", "LHNZSY", "瓶", "箱", 24, "瓶", 1, "瓶", 1, 10080, 8640, "0", "4", "0"},
    {27, "葡萄糖注射液", "5% 500ml", "X0027", "PTTZSY", "瓶", "箱", 12, "瓶", 1, "瓶", 1, 6720, 5400, "0", "4", "0"},
    {28, "头孢曲松钠", "1g", "X0028", "TBQSN", "支", "盒", 10, "支", 1, "支", 1, 12800, 11000, "0", "5", "0.2"},
    {29, "阿莫西林胶囊", "0.25g*24粒", "X0029", "AMXLJN", "粒", "盒", 24, "板", 12, "粒", 1, 960, 800, "0", "4", "0"},
    {30, "复方丹参滴丸", "27mg*180丸", "C0030", "FFDSDW", "丸", "盒", 180, "瓶", 180, "瓶", 180, 2500, 2100, "1", "5", "0.1"},
    {33, "黄芪", "饮片", "Z0033", "HQ", "g", "kg", 1000, "g", 1, "g", 1, 8000, 6000, "2", "5", "0.1"},
    {34, "当归", "饮片", "Z0034", "DG", "g", "kg", 1000, "g", 1, "g", 1, 12000, 9000, "2", "5", "0.1"},
    {35, "甘草", "饮片", "Z0035", "GC", "g", "kg", 1000, "g", 1, "g", 1, 6000, 4500, "2", "7", "1"},
    {36, "中药附加费", "", "Z0036", "ZYFJF", "剂", "剂", 1, "剂", 1, "剂", 1, 200, 0, "2", "7", "1"},
    {37, "盐酸哌替啶注射液", "50mg", "X0037", "YSPTDZSY", "支", "盒", 10, "支", 1, "支", 1, 15000, 12000, "0", "4", "0"},
    {38, "硫酸吗啡缓释片", "10mg*10片", "X0038", "LSMFHSP", "片", "盒", 10, "片", 1, "片", 1, 3000, 2500, "0", "4", "0"},
};

// Each pharmacy's stock in base units.
struct Stock { int pharmacy; int drug; int quantity; };
const Stock kStock[] = {{401, 26, 240}, {401, 27, 0},   {401, 28, 100},  {401, 29, 2400},  {401, 30, 1800},
                        {401, 37, 50},  {401, 38, 100}, {402, 33, 5000}, {402, 34, 5000}, {402, 35, 5000}, {402, 36, 1000}};

// A prescription line: the drug, its prescribed unit, base units per unit,
// price per unit and quantity.
struct Line { int drug; const char* unit; int ratio; std::int64_t priceUnits; int quantity; };

QString NextPrescriptionNumber(Database& db) {
  return callFunction(db, QStringLiteral("SF_YK_GETLSH"), {QStringLiteral("ZYYF_ZYCFH")}).toString().trimmed();
}

// A western prescription of the stay entered at the desk (SP_BQ_ZYCF00) with its lines.
qint64 DeskPrescription(Database& db, qint64 stay, int doctor, const QList<Line>& lines) {
  const qint64 serial = NextPrescriptionNumber(db).toLongLong();
  Money total;
  for (const Line& l : lines) total += Money::fromUnits(l.priceUnits * l.quantity).rounded(2);
  StoredProc p(db, QStringLiteral("SP_BQ_ZYCF00"));
  p.set("P_MODE00", 0).set("P_CFLSH0", QString::number(serial)).set("P_YFBMBH", 401).set("P_ZYID00", stay)
      .set("P_YSGZH0", doctor).set("P_YPDLBH", QStringLiteral("0")).set("P_CFXZ00", QStringLiteral("0"))
      .set("P_ZYTS00", 1).set("P_ZYDJS0", 0).set("P_CZY000", 1001).set("P_CFZJE0", total.toVariant())
      .set("P_PSZT00", QStringLiteral("0")).set("P_SFKSLY", QStringLiteral("N")).set("P_CFSRBZ", QStringLiteral("2"));
  p.exec();
  for (const Line& l : lines) {
    const Money price = Money::fromUnits(l.priceUnits);
    db.exec("insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, YPDW00, YPDJ00, YPSL00, YPJE00, JLDW00, "
            "CSL000, ZHL000, GJDJ00, PFDJ00, ZFBL00, YBLB00) "
            "select :id, :s, YPNM00, YPMC00, YPGG00, :dw, :dj, :sl, :je, :dw, :sl, :zhl, 0, 0, ZFBL00, YBLB00 "
            "from BM_YD0000 where YPNM00 = :yp",
            {{":id", db.nextVal(QStringLiteral("SQ_YS_CFMX00_CFID00"))}, {":s", serial},
             {":dw", QString::fromUtf8(l.unit)}, {":dj", price.toVariant()}, {":sl", l.quantity},
             {":je", Money::fromUnits(l.priceUnits * l.quantity).rounded(2).toVariant()}, {":zhl", l.ratio},
             {":yp", l.drug}});
  }
  return serial;
}

// One charge document of the stay on its deposit account: the lines the
// given procedure calls write, then the document itself.
void ChargeOnAccount(Database& db, qint64 stay, const std::function<void(qint64 document)>& lines) {
  const qint64 document = db.nextVal(QStringLiteral("SQ_ZY_BRJFB0_DJH000"));
  lines(document);
  QSqlQuery s = db.select("select BRID00, ZYH000, XM0000, FBBH00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay}});
  s.next();
  StoredProc d(db, QStringLiteral("SP_ZY_BRFY00_REG000"));
  d.set("AS_YBDJH0", QStringLiteral("0")).set("AS_ZYH000", s.value(1).toString().trimmed()).set("AD_ZYID00", stay)
      .set("AS_JFLBMC", QStringLiteral("住院预交金")).set("AD_BRID00", s.value(0))
      .set("AS_XM0000", s.value(2).toString().trimmed()).set("AD_BRFB00", s.value(3)).set("AD_CZY000", 1001)
      .set("AS_CZYXM0", QStringLiteral("王收费")).set("AD_CZYKS0", 101).set("AD_DJH000", document)
      .set("as_yexm00", QString());
  s.finish();
  d.exec();
  if (!d.succeeded()) throw DbError(d.userMessage() + " " + d.systemMessage());
}

void Check(StoredProc& p) {
  if (!p.succeeded()) throw DbError(p.userMessage() + " " + p.systemMessage());
}

}  // namespace

void seedPrescriptionDemo(Database& db) {
  if (db.scalar("select count(*) from YF_YPKCXX").toInt() > 0) return;
  for (const Department& d : kDepartments)
    db.exec("insert into BM_BMBM00 (BMBH00, BMMC00, YYID00, BMXZ00, PYSM00, WBSM00, FLAG00, BH0000) "
            "values (:n, :m, '1001', :k, :py, '', '1', :bh)",
            {{":n", d.no}, {":m", QString::fromUtf8(d.name)}, {":k", d.kind}, {":py", d.py}, {":bh", QString::number(d.no)}});
  for (const Item& i : kItems)
    db.exec("insert into BM_YYSFXM (SFXMID, BH0000, XMMC00, XMGG00, DW0000, SFJE00, PYSM00, WBSM00, ZYFPID, MZFPID, "
            "HSXMID, FLAG00, JSXM00, JMJE00) values (:id, :bh, :mc, :gg, :dw, :je, :py, '', :fp, :fp, 9, '1', '0', 0)",
            {{":id", i.id}, {":bh", QString("SF%1").arg(i.id, 3, 10, QLatin1Char('0'))}, {":mc", QString::fromUtf8(i.name)},
             {":gg", QString::fromUtf8(i.strength)}, {":dw", QString::fromUtf8(i.unit)},
             {":je", Money::fromCents(i.cents).toVariant()}, {":py", i.py}, {":fp", i.invoice}});
  for (const Drug& d : kDrugs) {
    const Binds b{{":n", d.no}, {":mc", QString::fromUtf8(d.name)}, {":gg", QString::fromUtf8(d.strength)},
                  {":bm", d.code}, {":py", d.py}, {":jl", QString::fromUtf8(d.base)}, {":kc", QString::fromUtf8(d.stock)},
                  {":zy", QString::fromUtf8(d.inpatient)}, {":mz", QString::fromUtf8(d.outpatient)},
                  {":k2", d.stockRatio}, {":z2", d.inpatientRatio}, {":m2", d.outpatientRatio},
                  {":ls", Money::fromCents(d.retailCents).toVariant()}, {":gj", Money::fromCents(d.purchaseCents).toVariant()},
                  {":lb", d.category}, {":yb", d.insurance}, {":bl", d.ratio}};
    db.exec("insert into BM_YD0000 (YPNM00, YPMC00, YPGG00, YPBM00, PYSM00, WBSM00, JLDW00, KCDW00, ZYFYDW, MZFYDW, "
            "K2J000, Z2J000, M2J000, LSJ000, GJJ000, PFJ000, LBBH00, YBLB00, ZFBL00, KSSJB0) "
            "values (:n, :mc, :gg, :bm, :py, '', :jl, :kc, :zy, :mz, :k2, :z2, :m2, :ls, :gj, :ls, :lb, :yb, :bl, '0')",
            b);
  }
  for (const Stock& s : kStock)
    db.exec("insert into YF_YPKCXX (YFBMBH, YPNM00, YKKCSL, SJKCSL) values (:yf, :yp, :sl, :sl)",
            {{":yf", s.pharmacy}, {":yp", s.drug}, {":sl", s.quantity}});
  db.exec("update XT_XTCS00 set VALUE0 = '36' where NAME00 = 'YF_ZYFJF_YPNM00'");
  db.commit();

  // 周静: amoxicillin priced at the desk by her ward's doctor, not yet charged.
  DeskPrescription(db, 504, DemoWardDoctor(302), {{29, "粒", 1, 4000, 24}});
  // 刘芳: ceftriaxone and saline priced at the desk and charged, not yet dispensed.
  const qint64 charged = DeskPrescription(db, 502, DemoWardDoctor(301), {{28, "支", 1, 128000, 2}, {26, "瓶", 1, 42000, 2}});
  ChargeOnAccount(db, 502, [&](qint64 document) {
    StoredProc p(db, QStringLiteral("SP_ZY_YFCF00"));
    p.set("AS_CFLSH0", QString::number(charged)).set("AD_DJH000", document);
    p.exec();
    Check(p);
  });

  // 黄强: two narcotic prescriptions his wards wrote, of the surgical and the
  // medical department.
  struct Narcotic { int dept; int drug; const char* unit; std::int64_t priceUnits; int quantity; };
  for (const Narcotic& n : {Narcotic{202, 37, "支", 150000, 2}, Narcotic{201, 38, "片", 30000, 6}}) {
    const qint64 serial = NextPrescriptionNumber(db).toLongLong();
    const Money amount = Money::fromUnits(n.priceUnits * n.quantity).rounded(2);
    db.exec("insert into YF_ZYCF00 (CFLSH0, ZYID00, BRID00, ZYH000, BRXM00, XB0000, CSRQ00, YFBH00, KDKS00, DQKS00, "
            "KDYS00, YPDLBH, CFXZ00, ZYTS00, ZYDJS0, CFZJE0, CFZT00, SFXJJZ, CFSRBZ, CZY000, SRRQ00, SRSJ00) "
            "select :s, ZYID00, BRID00, ZYH000, XM0000, XB0000, CSRQ00, 401, :ks, :ks, :ys, '0', '1', 1, 0, :je, '0', "
            "'0', '1', :ys, '20260303', '08:30:00' from ZY_BRXXB0 where ZYID00 = 503",
            {{":s", serial}, {":ks", n.dept}, {":ys", n.dept == 202 ? DemoWardDoctor(302) : DemoWardDoctor(301)},
             {":je", amount.toVariant()}});
    db.exec("insert into YF_ZYCFMX (CFID00, CFLSH0, YPNM00, YPMC00, YPGG00, YPDW00, YPDJ00, YPSL00, YPJE00, JLDW00, "
            "CSL000, ZHL000, ZFBL00, YBLB00, YFSMMC, PCMC00) "
            "select :id, :s, YPNM00, YPMC00, YPGG00, :dw, :dj, :sl, :je, :dw, :sl, 1, ZFBL00, YBLB00, :yf, :pc "
            "from BM_YD0000 where YPNM00 = :yp",
            {{":id", db.nextVal(QStringLiteral("SQ_YS_CFMX00_CFID00"))}, {":s", serial}, {":dw", QString::fromUtf8(n.unit)},
             {":dj", Money::fromUnits(n.priceUnits).toVariant()}, {":sl", n.quantity}, {":je", amount.toVariant()},
             {":yf", n.drug == 37 ? QStringLiteral("肌注") : QStringLiteral("口服")},
             {":pc", n.drug == 37 ? QStringLiteral("ST") : QStringLiteral("Q12H")}, {":yp", n.drug}});
  }

  // 刘芳's medical-tech documents, charged on one document: an ECG with the
  // syringes her ward entered beside it, a blood count and an ultrasound;
  // a urine test charged and confirmed the day before.
  struct Document { qint64 no; int item; const char* name; std::int64_t cents; int dept; const char* day; const char* time; qint64 order; };
  const Document docs[] = {{880001, 6, "心电图检查", 2500, 602, "20260303", "09:10:00", 770001},
                           {880002, 10, "血常规", 2000, 601, "20260303", "09:20:00", 770002},
                           {880003, 8, "腹部B超", 8000, 602, "20260303", "09:40:00", 770003},
                           {880004, 11, "尿常规", 1000, 601, "20260302", "10:00:00", 770004}};
  for (const Document& d : docs) {
    db.exec("insert into YJ_YW0000 (YJDJH0, ZYID00, ZYGHID, XMMC00, DW0000, SL0000, ZJE000, SFDJH0, KDKS00, KDYS00, "
            "YJKS00, LRR000, KDRQ00, KDSJ00, XMZT00, YZCFID) "
            "values (:n, 502, 502, :mc, '次', 1, :je, 0, 201, :ys, :ks, :ys, :rq, :sj, '1', :yz)",
            {{":n", d.no}, {":mc", QString::fromUtf8(d.name)}, {":je", Money::fromCents(d.cents).toVariant()},
             {":ys", DemoWardDoctor(301)}, {":ks", d.dept}, {":rq", d.day}, {":sj", d.time}, {":yz", d.order}});
    db.exec("insert into YJ_YWMX00 (YJMXID, YJDJH0, SFXMID, XMSL00) values (:id, :n, :xm, 1)",
            {{":id", db.nextVal(QStringLiteral("SQ_YJ_YWMX00_YJMXID"))}, {":n", d.no}, {":xm", d.item}});
  }
  db.exec("insert into BQ_JZXM00 (JZXMID, ZYID00, SFXMID, CS0000, SFJE00, ZFJE00, GFJE00, JZJE00, CLBZ00, XMLB00, LRRQ00, "
          "LRSJ00, YZMXID) values (660001, 502, 23, 2, 1, 2, 0, 0, '1', '3', '20260303', '09:10:00', 770001)");
  ChargeOnAccount(db, 502, [&](qint64 document) {
    for (const Document& d : docs) {
      StoredProc p(db, QStringLiteral("SP_ZY_YJDJ00"));
      p.set("AD_YJDJH0", d.no).set("AD_DJH000", document).set("AD_ZXKS00", d.dept).set("AD_ZXYS00", 0);
      p.exec();
      Check(p);
    }
  });
  db.exec("update YJ_YW0000 set JZQRR0 = 1001, JZQRRQ = '20260302', JZQRSJ = '16:00:00' where YJDJH0 = 880004");
  db.commit();
}

}  // namespace his::schema
