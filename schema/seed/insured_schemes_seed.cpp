// The demo's insured schemes beside the city insurance. The health-care
// patient: 吴芳, city-insured and a member of the
// health-care scheme (BM_BRXXB0.SFBJ00 "1"), in hospital with a cash
// deposit and charges, settled with the ordinary insurer and then the
// health-care scheme ("保健结算", ZY_SFQYBJYBJK "Y"). The exchange ledger
// is kept (ZY_SFBCYBJKRZ "Y"), so each insurer's answer is on record.
#include "core/db/money.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

const DemoStay kRuralStay{90040, 540, "0000000140", "田野", "男", "19650412", 302, "WK10", false};
const DemoStay kHealthCareStay{90030, 530, "0000000130", "吴芳", "女", "19580920", 301, "NK12", true};

void SetParameter(Database& db, const char* name, const char* value, const char* caption) {
  db.exec("delete from XT_XTCS00 where NAME00 = :n", {{":n", QString::fromLatin1(name)}});
  db.exec("insert into XT_XTCS00 (NAME00, VALUE0, SYXT00, YYID00, SM0000) values (:n, :v, '5', '0', :m)",
          {{":n", QString::fromLatin1(name)}, {":v", QString::fromLatin1(value)}, {":m", QString::fromUtf8(caption)}});
}

}  // namespace

void seedHealthCareDemo(Database& db) {
  const DemoStay& s = kHealthCareStay;
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toInt() > 0) return;
  SetParameter(db, "ZY_SFQYBJYBJK", "Y", "是否启用保健医保接口");
  SetParameter(db, "ZY_SFBCYBJKRZ", "Y", "是否保存医保接口日志");
  SetParameter(db, "JK_MZZYSFXZSCXX", "N,Y", "住院收费是否选择上传居民健康档案信息");
  db.exec("insert into BM_CWK000 (CH0000, BQH000, FJH000, CWDJMC, CWF000, CWZT00) values ('NK12', 301, '06', :dj, 30, "
          "'0')",
          {{":dj", QStringLiteral("普通床位")}});
  SeedDemoStay(db, s);
  db.exec("update BM_BRXXB0 set SFBJ00 = '1' where BRID00 = :b", {{":b", s.patient}});
  // The ward has discharged her: the discharge settlement (F8) offers her.
  db.exec("update ZY_BRXXB0 set BRZT00 = '3', CYDJRQ = '20260304', CYDJSJ = '11:00:00', RCYFH0 = :zd, "
          "CYZD00 = 'I10.x00' where ZYID00 = :z",
          {{":zd", QStringLiteral("高血压")}, {":z", s.stay}});
  Money charged;
  SeedDemoDocument(db, {s.stay, nullptr, "20260302", {{1, "普通床位费", "日", 3000, 3}, {21, "一级护理", "日", 2000, 3},
                                                      {10, "血常规", "次", 2000, 1}}},
                   &charged);
  const Money deposit = Money::fromCents(200000);
  SeedDeposit(db, s, deposit);
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
          "values (:br, 2, '0', :je, 0, :je, 0, :yk)",
          {{":br", s.patient}, {":je", deposit.toVariant()}, {":yk", (deposit - charged).toVariant()}});
  db.commit();
}

// The demo's rural cooperative scheme: its fee category 合作医疗 (7), its
// invoice categories and the mapping of the demo's bed, nursing and blood
// count under it, and 田野, a member whom his ward has discharged, with a
// cash deposit and charges. The scheme's data file is switched on and
// written into hzyldata of the program folder after his settlement.
void seedRuralSchemeDemo(Database& db) {
  const DemoStay& s = kRuralStay;
  if (db.scalar("select count(*) from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toInt() > 0) return;
  SetParameter(db, "ZY_HZYL_SFQYHZYLJK", "Y", "是否启用合作医疗接口");
  SetParameter(db, "ZY_HZYL_HZYLBRFB", "7", "合作医疗病人费别");
  SetParameter(db, "ZY_HZYL_DATAPATH", "hzyldata", "合作医疗数据目录");
  db.exec("insert into BM_BRFBB0 (FBBH00, FBMC00, PY0000, WB0000, SFDYFP, SFCFFP, XH0000, SFYX00) "
          "values (7, :m, 'HZYL', 'WATU', 'Y', 'N', 7, 'Y')",
          {{":m", QStringLiteral("合作医疗")}});
  db.exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, SFJSDW, PXH000, YBBHSB) "
          "values ('0', 7, :m, '0', '0', 'Y', 7, '')",
          {{":m", QStringLiteral("合作医疗")}});
  const std::pair<const char*, const char*> categories[] = {{"01", "床位费"}, {"02", "护理费"}, {"03", "化验费"}};
  for (const auto& [code, name] : categories)
    db.exec("insert into BM_HZYLFP (BH0000, XMMC00) values (:bh, :mc)", {{":bh", code}, {":mc", QString::fromUtf8(name)}});
  struct Mapping { int item; const char* category; const char* insured; const char* ratio; };
  const Mapping mappings[] = {{1, "01", "Y", "0.2"}, {21, "02", "Y", "0.2"}, {10, "03", "N", "1"}};
  for (const Mapping& m : mappings)
    db.exec("insert into BM_YBSFDY (SFXMID, SFYP00, FBBH00, YBZYFP, SFYBXM, BZ0000) values (:xm, 'N', 7, :fp, :yb, :bl)",
            {{":xm", m.item}, {":fp", m.category}, {":yb", m.insured}, {":bl", m.ratio}});
  db.exec("insert into BM_CWK000 (CH0000, BQH000, FJH000, CWDJMC, CWF000, CWZT00) values ('WK10', 302, '06', :dj, 30, "
          "'0')",
          {{":dj", QStringLiteral("普通床位")}});
  SeedDemoStay(db, s);
  db.exec("update BM_BRXXB0 set FBBH00 = 7, YBLB00 = '0', BRGFZH = 'HZ330131' where BRID00 = :b", {{":b", s.patient}});
  db.exec("update ZY_BRXXB0 set FBBH00 = 7, BRZT00 = '3', CYDJRQ = '20260304', CYDJSJ = '11:30:00', RCYFH0 = :zd, "
          "CYZD00 = 'J18.900' where ZYID00 = :z",
          {{":zd", QStringLiteral("肺炎")}, {":z", s.stay}});
  Money charged;
  SeedDemoDocument(db, {s.stay, nullptr, "20260302", {{1, "普通床位费", "日", 3000, 2}, {21, "一级护理", "日", 2000, 2},
                                                      {10, "血常规", "次", 2000, 1}}},
                   &charged);
  const Money deposit = Money::fromCents(50000);
  SeedDeposit(db, s, deposit);
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
          "values (:br, 2, '0', :je, 0, :je, 0, :yk)",
          {{":br", s.patient}, {":je", deposit.toVariant()}, {":yk", (deposit - charged).toVariant()}});
  db.commit();
}

}  // namespace his::schema
