// The demo hospital's ward-side records: the diagnosis categories, the
// suspected-diagnosis and treatment-result codes, an operation catalogue and
// the anaesthesia methods, an attending and a director doctor and a nurse
// for each ward with every bed of the ward assigned to them, the nursing
// levels, and a bed 陈明 reserves besides his own (NK08), so that the
// bed-change desk shows a reservation to release.
#include "schema/schema.h"

namespace his::schema {

namespace {

struct Code { const char* code; const char* name; };
const Code kCategories[] = {{"1", "门诊诊断"}, {"2", "入院诊断"}, {"3", "出院诊断"}, {"4", "其他诊断"}, {"5", "术后诊断"}};
const Code kSuspected[] = {{"0", "否"}, {"1", "是"}};
const Code kResults[] = {{"1", "治愈"}, {"2", "好转"}, {"3", "未愈"}, {"4", "死亡"}, {"5", "其他"}};

struct Catalogued { const char* code; const char* name; const char* py; };
const Catalogued kOperations[] = {
    {"47.0100", "腹腔镜阑尾切除术", "FQJLWQCS"},
    {"51.2300", "腹腔镜胆囊切除术", "FQJDNQCS"},
    {"79.3600", "胫骨骨折切开复位内固定术", "JGGZQKFWNGDS"},
    {"55.0300", "经皮肾镜取石术", "JPSJQSS"},
};
const Catalogued kAnaesthesia[] = {
    {"01", "全身麻醉", "QSMZ"}, {"02", "椎管内麻醉", "ZGNMZ"}, {"03", "局部麻醉", "JBMZ"}, {"04", "神经阻滞麻醉", "SJZZMZ"}};

// Each ward's attending and director doctors and its nurse, of the ward's
// department; its resident is the demo doctor the stays already name.
struct WardStaff {
  int ward;
  int dept;
  struct Person { int no; const char* badge; const char* name; const char* py; const char* kind; } attending, director,
      nurse;
};
const WardStaff kStaff[] = {
    {301, 201, {3011, "D3011", "孙主治", "SZZ", "1"}, {3012, "D3012", "钱主任", "QZR", "1"}, {3013, "N3013", "何护士", "HHS", "2"}},
    {302, 202, {3021, "D3021", "郭主治", "GZZ", "1"}, {3022, "D3022", "马主任", "MZR", "1"}, {3023, "N3023", "林护士", "LHS", "2"}},
};

const Code kNursingLevels[] = {{"1", "特级护理"}, {"2", "一级护理"}, {"3", "二级护理"}, {"4", "三级护理"}};

}  // namespace

void seedWardRecords(Database& db) {
  for (const Code& c : kCategories)
    db.exec("insert into XT_ZDLB00 (DM0000, MC0000) values (:d, :m)", {{":d", c.code}, {":m", QString::fromUtf8(c.name)}});
  for (const Code& c : kSuspected)
    db.exec("insert into XT_SFYZ00 (DM0000, MC0000) values (:d, :m)", {{":d", c.code}, {":m", QString::fromUtf8(c.name)}});
  for (const Code& c : kResults)
    db.exec("insert into XT_ZLXG00 (DM0000, MC0000, JKBH00) values (:d, :m, :d)",
            {{":d", c.code}, {":m", QString::fromUtf8(c.name)}});
  for (const Catalogued& o : kOperations)
    db.exec("insert into BM_SSZD00 (SSBH00, SSMC00, PYSM00, WBSM00, YXBZ00) values (:c, :n, :p, '', '1')",
            {{":c", o.code}, {":n", QString::fromUtf8(o.name)}, {":p", o.py}});
  for (const Catalogued& a : kAnaesthesia)
    db.exec("insert into BM_MZZD00 (MZBH00, MZMC00, PYSM00, WBSM00) values (:c, :n, :p, '')",
            {{":c", a.code}, {":n", QString::fromUtf8(a.name)}, {":p", a.py}});
  for (const WardStaff& w : kStaff) {
    // The doctors belong to the ward's department, the nurse to the ward.
    for (const WardStaff::Person& p : {w.attending, w.director, w.nurse})
      db.exec("insert into BM_YGBM00 (YGBH00, XKH000, XM0000, ZWXM00, BMBH00, CZBZ00, PYSM00, WBSM00, YGXZ00) "
              "values (:n, :b, :m, :m, :d, '1', :py, '', :k)",
              {{":n", p.no}, {":b", p.badge}, {":m", QString::fromUtf8(p.name)},
               {":d", p.no == w.nurse.no ? w.ward : w.dept}, {":py", p.py}, {":k", p.kind}});
    db.exec("update BM_CWK000 set CWXZ00 = :xz, ZRHS00 = :hs, ZYYS00 = :zy, ZZYS00 = :zz, ZRYS00 = :zr where BQH000 = :bq",
            {{":xz", QStringLiteral("编制")}, {":hs", w.nurse.no}, {":zy", DemoWardDoctor(w.ward)},
             {":zz", w.attending.no}, {":zr", w.director.no}, {":bq", w.ward}});
  }
  for (const Code& l : kNursingLevels)
    db.exec("insert into BM_HLYZXM (ZLXMID, ZLXMJC, YXBZ00) values (:id, :m, '1')",
            {{":id", QString::fromLatin1(l.code).toInt()}, {":m", QString::fromUtf8(l.name)}});
  db.exec("update BM_CWK000 set CWZT00 = '2', ZYID00 = 501 where CH0000 = 'NK08'");
}

}  // namespace his::schema
