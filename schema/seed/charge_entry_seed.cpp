// The demo hospital's master data of charge entry: the account categories,
// the insurance patient categories, the insurer's terms of a few items, item
// classes, two combined items with their default departments, and the
// departments' tree codes the department picker filters by.
#include "core/db/money.h"
#include "schema/schema.h"

namespace his::schema {

int DemoWardDoctor(int ward) { return ward == 302 ? 3002 : 3001; }

void seedChargeEntryMasterData(Database& db) {
  struct PatientCategory { const char* centre; const char* code; const char* name; };
  const PatientCategory patientCategories[] = {
      {"0", "0", "普通病人"}, {"01", "0", "市医保普通"}, {"01", "11", "市医保在职"},
      {"02", "0", "省医保普通"}, {"02", "11", "省医保在职"}};
  for (const PatientCategory& p : patientCategories)
    db.exec("insert into BM_YBBRLB (YBZXLB, YBBRLB, YBBRMC, FBMGZ0, SFMLXZ) values (:zx, :lb, :mc, '990000000000', 1)",
            {{":zx", p.centre}, {":lb", p.code}, {":mc", QString::fromUtf8(p.name)}});

  // The city insurer covers the bed, examinations and drugs at part self-pay.
  struct Terms { int item; const char* centre; const char* covered; const char* ratio; };
  const Terms terms[] = {{1, "01", "Y", "0.1000"}, {6, "01", "Y", "0.2000"}, {10, "01", "Y", "0.2000"},
                         {26, "01", "Y", "0.0000"}, {28, "01", "Y", "0.3000"}, {1, "02", "Y", "0.1500"}};
  for (const Terms& t : terms)
    db.exec("insert into BM_YBXMDZ (SFXMID, YBZXLB, YBXMBH, SFYBXM, ZFBL00, JMBL00) "
            "values (:id, :zx, :bh, :yb, :bl, 0)",
            {{":id", t.item}, {":zx", t.centre}, {":bh", QString("YB%1").arg(t.item, 6, 10, QLatin1Char('0'))},
             {":yb", t.covered}, {":bl", t.ratio}});

  db.exec("insert into BM_SFXMLB (BH0000, XMMC00) values ('SF0', :mc)", {{":mc", QStringLiteral("常用项目")}});

  db.exec("insert into BM_ZHSFXM (ZHXMID, ZHXMBH, ZHXMMC, PYSM00, WBSM00) values (1, 'ZH01', :mc, 'SYTC', 'LIUH')",
          {{":mc", QStringLiteral("输液套餐")}});
  db.exec("insert into BM_ZHSFXM (ZHXMID, ZHXMBH, ZHXMMC, PYSM00, WBSM00) values (2, 'ZH02', :mc, 'RYJC', 'TSSS')",
          {{":mc", QStringLiteral("入院检查")}});
  struct Line { int combination; int item; int count; };
  const Line lines[] = {{1, 15, 1}, {1, 24, 1}, {1, 26, 2}, {2, 10, 1}, {2, 11, 1}, {2, 6, 1}};
  int order = 1;
  for (const Line& l : lines)
    db.exec("insert into BM_ZHXMMX (ZHXMID, SFXMID, SFCS00, PXXH00) values (:zh, :id, :cs, :xh)",
            {{":zh", l.combination}, {":id", l.item}, {":cs", l.count}, {":xh", order++}});
  db.exec("insert into XT_KSZXXM (ZLXMID, ZXKSBH) values (2, 201)");

  // Two doctors the charge rows name as executing doctors.
  struct Doctor { int no; const char* badge; const char* name; int dept; const char* py; const char* wb; };
  const Doctor doctors[] = {{3001, "D3001", "李明", 201, "LM", "SJ"}, {3002, "D3002", "张华", 202, "ZH", "XW"}};
  for (const Doctor& d : doctors)
    db.exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, BMBH00, CZBZ00, PYSM00, WBSM00, YGXZ00) "
            "values (:n, :b, :m, :m, :d, '1', :py, :wb, '1')",
            {{":n", d.no}, {":b", d.badge}, {":m", QString::fromUtf8(d.name)}, {":d", d.dept}, {":py", d.py},
             {":wb", d.wb}});

  // Department tree codes: the wards sit under their departments.
  const std::pair<int, const char*> tree[] = {{101, "01"}, {102, "02"}, {201, "10"}, {202, "11"},
                                              {301, "1001"}, {302, "1101"}};
  for (const auto& [no, code] : tree)
    db.exec("update BM_BMBM00 set BH0000 = :bh where BMBH00 = :n", {{":bh", code}, {":n", no}});
}

}  // namespace his::schema
