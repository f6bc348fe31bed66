// The demo hospital's address dictionary (two provinces down to villages),
// the service ranges, occupations, other attributes, admission categories
// and the contact's relations, its contracted units, the rural cooperative
// scheme, a disease catalogue, the wards' beds and a few stays for the
// pickers: two wards, self-pay, insured, rural cooperative, a category
// without an insurance row, and a discharged stay, each patient with a card.
#include "schema/schema.h"

namespace his::schema {

namespace {

struct AddressRow {
  int id;
  const char* name;
  const char* py;
  const char* wb;
  int level;
  int parent;
  const char* valid;
  const char* isDefault;
};
const AddressRow kAddresses[] = {
    {1, "浙江省", "ZJS", "III", 1, 0, "Y", "0"},
    {2, "江苏省", "JSS", "IAI", 1, 0, "Y", "1"},
    {11, "杭州市", "HZS", "SYY", 2, 1, "Y", "0"},
    {12, "宁波市", "NBS", "PIY", 2, 1, "Y", "1"},
    {21, "南京市", "NJS", "FYY", 2, 2, "Y", "1"},
    {22, "苏州市", "SZS", "AYY", 2, 2, "Y", "1"},
    {29, "其他市", "QTS", "AWY", 2, 0, "Y", "1"},
    {111, "良渚街道", "LZJD", "YITU", 3, 11, "Y", "0"},
    {112, "三墩镇", "SDZ", "DFQ", 3, 11, "Y", "1"},
    {121, "庄桥街道", "ZQJD", "YSTU", 3, 12, "Y", "1"},
    {211, "汤山街道", "TSJD", "IMTU", 3, 21, "Y", "1"},
    {221, "木渎镇", "MDZ", "SIQ", 3, 22, "Y", "1"},
    {1111, "新港村", "XGC", "UIS", 4, 111, "Y", "0"},
    {1112, "安溪村", "AXC", "PIS", 4, 111, "Y", "1"},
    {1113, "废弃村", "FQC", "YYS", 4, 111, "N", "1"},
    {1121, "绕城村", "RCC", "XFS", 4, 112, "Y", "1"},
    {1211, "李家村", "LJC", "SPS", 4, 121, "Y", "1"},
    {2111, "上峰村", "SFC", "HMS", 4, 211, "Y", "1"},
    {2211, "金山村", "JSC", "QMS", 4, 221, "Y", "1"},
};

struct UnitRow {
  const char* id;
  const char* code;
  const char* py;
  const char* wb;
  const char* name;
  const char* fullName;
  const char* account;
  const char* bank;
  const char* kind;
  const char* valid;
};
const UnitRow kUnits[] = {
    {"1", "001", "HZGTJT", "SYQQWL", "杭州钢铁集团", "杭州钢铁集团有限公司", "1202020209000012345", "工商银行杭州分行",
     "企业", "Y"},
    {"2", "002", "ZJDX", "IIDI", "浙江大学", "浙江大学", "3301040160000123456", "建设银行杭州分行", "事业单位", "Y"},
    {"3", "003", "SGJGS", "YWUWN", "市公交公司", "杭州市公共交通集团公司", "9558801202000234567", "农业银行杭州分行",
     "企业", "Y"},
    {"4", "004", "YCXDW", "NRQUW", "已撤销单位", "已撤销的合同单位", "", "", "企业", "N"},
    {"5", "104", "HZDX", "SYJW", "杭州电信", "中国电信杭州分公司", "1202021109000045678", "工商银行杭州分行", "企业",
     "Y"},
};

struct StayRow {
  int patient; int stay; const char* zyh; const char* name; const char* sex; const char* birth; const char* idNo;
  int ward; const char* bed; int fee; const char* category; const char* insuredNo; const char* state; const char* discharged;
};
const StayRow kStays[] = {
    {90001, 501, "0000000101", "陈明", "男", "19700312", "330106197003120019", 301, "NK01", 1, "0", "0", "2", nullptr},
    {90002, 502, "0000000102", "刘芳", "女", "19850620", "", 301, "NK02", 3, "01", "YB260002", "2", nullptr},
    {90003, 503, "0000000103", "黄强", "男", "19620101", "", 302, "WK01", 3, "NH", "NH260003", "2", nullptr},
    {90004, 504, "0000000104", "周静", "女", "19991111", "", 302, "WK02", 2, "0", "0", "2", nullptr},
    {90005, 505, "0000000105", "吴磊", "男", "19580808", "", 301, "NK03", 1, "0", "0", "4", "20260310"},
};

// Each ward's beds carry its bed prefix (CHQZ00), so that the bed typed at a
// desk with the ward chosen names the bed the stay lies in.
struct WardBeds { int ward; const char* prefix; int count; };
const WardBeds kWardBeds[] = {{301, "NK", 8}, {302, "WK", 8}};

// The disease catalogue the admission desks' diagnosis look-ups search.
struct Diagnosis { const char* code; const char* name; const char* py; };
const Diagnosis kDiagnoses[] = {
    {"K35.800", "急性阑尾炎", "JXLWY"}, {"E11.900", "2型糖尿病", "XTNB"},   {"I63.900", "脑梗死", "NGS"},
    {"S82.200", "胫骨骨干骨折", "JGGGGZ"}, {"K80.200", "胆囊结石", "DNJS"}, {"N20.000", "肾结石", "SJS"},
    {"J20.900", "急性支气管炎", "JXZQGY"}, {"R50.900", "发热", "FR"},
};


}  // namespace

void seedPatientDictionaries(Database& db) {
  for (const AddressRow& a : kAddresses)
    db.exec("insert into BM_BRXXZD (XXZDID, MC0000, PY0000, WB0000, ZDLB00, FJDID0, SFYX00, SFMRZ0) "
            "values (:id, :mc, :py, :wb, :lb, :fj, :yx, :mr)",
            {{":id", a.id}, {":mc", QString::fromUtf8(a.name)}, {":py", a.py}, {":wb", a.wb}, {":lb", a.level},
             {":fj", a.parent}, {":yx", a.valid}, {":mr", a.isDefault}});
  for (const UnitRow& u : kUnits)
    db.exec("insert into BM_TYDWB0 (DWID00, DWBH00, PY0000, WB0000, DWMC00, DWQC00, DWZH00, KHYH00, DWZL00, SFYX00) "
            "values (:id, :bh, :py, :wb, :mc, :qc, :zh, :yh, :zl, :yx)",
            {{":id", u.id}, {":bh", u.code}, {":py", u.py}, {":wb", u.wb}, {":mc", QString::fromUtf8(u.name)},
             {":qc", QString::fromUtf8(u.fullName)}, {":zh", u.account}, {":yh", QString::fromUtf8(u.bank)},
             {":zl", QString::fromUtf8(u.kind)}, {":yx", u.valid}});
  db.exec("insert into IC_YBBRLB (YBLB00, FBBH00, YBMC00, YBZXLB, SFXNH0, SFJSDW, PXH000, YBBHSB) "
          "values ('NH', 3, :mc, '@', '1', 'Y', 5, '')",
          {{":mc", QStringLiteral("新农合")}});
  // Service ranges (general dictionary) and the contact's relations (system dictionary).
  const std::pair<const char*, const char*> ranges[] = {{"1", "本市"}, {"2", "本省外市"}, {"3", "外省"}};
  for (const auto& [code, name] : ranges)
    db.exec("insert into BM_TYZD00 (NBBH00, ZDMC00, LBBZ00, BH0000, MC0000, YXBZ00, XTBZ00, WHBZ00, XSXH00) "
            "values (:id, :zd, '0', :bh, :mc, '1', '0', '1', :xh)",
            {{":id", db.nextVal("SQ_BM_TYZD00_NBBH00")}, {":zd", QStringLiteral("服务半径")}, {":bh", code},
             {":mc", QString::fromUtf8(name)}, {":xh", QString::fromLatin1(code).toInt()}});
  // Occupations and the patients' other attributes (general dictionary).
  struct Entry { const char* list; const char* code; const char* name; const char* py; };
  const Entry entries[] = {
      {"病人职业信息维护", "01", "工人", "GR"},   {"病人职业信息维护", "02", "农民", "NM"},
      {"病人职业信息维护", "03", "教师", "JS"},   {"病人职业信息维护", "04", "学生", "XS"},
      {"病人职业信息维护", "05", "离退休人员", "LTXRY"}, {"病人职业信息维护", "09", "其他", "QT"},
      {"病人其他类别", "1", "普通", "PT"},       {"病人其他类别", "2", "军人", "JR"},
      {"病人其他类别", "3", "离休干部", "LXGB"},
  };
  for (const Entry& e : entries)
    db.exec("insert into BM_TYZD00 (NBBH00, ZDMC00, LBBZ00, BH0000, MC0000, PYSM00, YXBZ00, XTBZ00, WHBZ00, XSXH00) "
            "values (:id, :zd, '0', :bh, :mc, :py, '1', '0', '1', :xh)",
            {{":id", db.nextVal("SQ_BM_TYZD00_NBBH00")}, {":zd", QString::fromUtf8(e.list)}, {":bh", e.code},
             {":mc", QString::fromUtf8(e.name)}, {":py", e.py}, {":xh", QString::fromLatin1(e.code).toInt()}});
  // The admission categories the desks offer, each with the insurer's code.
  struct Category { const char* code; const char* name; const char* insurerCode; };
  const Category categories[] = {{"1", "普通", "11"}, {"2", "急诊", "12"}, {"3", "转院", "13"}, {"4", "择日住院", "14"}};
  for (const Category& c : categories)
    db.exec("insert into BM_TYZD00 (NBBH00, ZDMC00, LBBZ00, BH0000, MC0000, BZDYBH, YXBZ00, XTBZ00, WHBZ00, XSXH00) "
            "values (:id, :zd, '0', :bh, :mc, :dy, '1', '0', '1', :xh)",
            {{":id", db.nextVal("SQ_BM_TYZD00_NBBH00")}, {":zd", QStringLiteral("医保入院类别对应")}, {":bh", c.code},
             {":mc", QString::fromUtf8(c.name)}, {":dy", c.insurerCode}, {":xh", QString::fromLatin1(c.code).toInt()}});
  struct Relation { const char* code; const char* name; const char* py; };
  const Relation relations[] = {{"1", "配偶", "PO"}, {"2", "子女", "ZN"}, {"3", "父母", "FM"}, {"9", "其他", "QT"}};
  for (const Relation& r : relations)
    db.exec("insert into XT_ZD0000 (ZDBM00, ZDMC00, BH0000, MC0000, PY0000, XSXH00, YXBZ00) "
            "values ('LXRGX0', :zd, :bh, :mc, :py, :xh, '1')",
            {{":zd", QStringLiteral("联系人关系")}, {":bh", r.code}, {":mc", QString::fromUtf8(r.name)}, {":py", r.py},
             {":xh", QString::fromLatin1(r.code).toInt()}});
  for (const StayRow& s : kStays) {
    // A contact phone each ("1390000" and the inpatient number's last four
    // digits): the known-patient desk shows it read-only and will not admit
    // a returning patient without one.
    db.exec("insert into BM_BRXXB0 (BRID00, MRN000, BRXM00, BRXB00, BRCSRQ, FBBH00, YBLB00, BRZJLX, BRZJBH, BRLXDH) "
            "values (:br, :mrn, :xm, :xb, :cs, :fb, :lb, :lx, :zj, :dh)",
            {{":br", s.patient}, {":mrn", s.zyh}, {":xm", QString::fromUtf8(s.name)}, {":xb", QString::fromUtf8(s.sex)},
             {":cs", s.birth}, {":fb", s.fee}, {":lb", s.category}, {":lx", QStringLiteral("身份证")}, {":zj", s.idNo},
             {":dh", QStringLiteral("1390000") + QString::fromLatin1(s.zyh).right(4)}});
    db.exec("insert into ZY_BRXXB0 (ZYID00, BRID00, ZYH000, MRN000, XM0000, XB0000, CSRQ00, FBBH00, YBLB00, YBZYH0, "
            "RYRQ00, RYSJ00, RYBQ00, RZKS00, RYCWH0, DQBQ00, DQKS00, BRZT00, CYRQ00) "
            "values (:zy, :br, :zyh, :zyh, :xm, :xb, :cs, :fb, :lb, :yb, '20260301', '09:00:00', :bq, :ks, :bed, :bq, "
            ":ks, :zt, :cy)",
            {{":zy", s.stay}, {":br", s.patient}, {":zyh", s.zyh}, {":xm", QString::fromUtf8(s.name)},
             {":xb", QString::fromUtf8(s.sex)}, {":cs", s.birth}, {":fb", s.fee}, {":lb", s.category},
             {":yb", s.insuredNo}, {":bq", s.ward}, {":ks", s.ward == 301 ? 201 : 202}, {":bed", s.bed},
             {":zt", s.state},
             {":cy", s.discharged ? QVariant(QString::fromLatin1(s.discharged)) : QVariant(QMetaType(QMetaType::QString))}});
    // Every demo patient holds a card of the hospital (kind M1, the card the
    // patient-card reader of the demo workstation reads): number and inner
    // number "P" and the inpatient number's last four digits.
    const QString card = QStringLiteral("P") + QString::fromLatin1(s.zyh).right(4);
    db.exec("insert into IC_YHXX00 (ICKH00, ICKNBH, BRID00, ICKMM0, ZT0000) values (:kh, :nb, :br, '', '1')",
            {{":kh", card}, {":nb", card}, {":br", s.patient}});
  }
  for (const WardBeds& w : kWardBeds)
    for (int n = 1; n <= w.count; ++n)
      db.exec("insert into BM_CWK000 (CH0000, BQH000, FJH000, CWDJMC, CWF000, CWZT00) "
              "values (:ch, :bq, :fj, :dj, 30, '0')",
              {{":ch", QString::fromLatin1(w.prefix) + QString::number(n).rightJustified(2, QLatin1Char('0'))},
               {":bq", w.ward}, {":fj", QString::number((n + 1) / 2).rightJustified(2, QLatin1Char('0'))},
               {":dj", QStringLiteral("普通床位")}});
  // The beds of the stays in hospital are taken.
  db.exec("update BM_CWK000 set CWZT00 = '1', "
          "ZYID00 = (select ZYID00 from ZY_BRXXB0 where RYCWH0 = BM_CWK000.CH0000 and CYRQ00 is null) "
          "where CH0000 in (select RYCWH0 from ZY_BRXXB0 where CYRQ00 is null)");
  for (const Diagnosis& d : kDiagnoses)
    db.exec("insert into ZS_ICD900 (ICD900, JBMC00, PYSM00, WBSM00) values (:c, :n, :py, '')",
            {{":c", d.code}, {":n", QString::fromUtf8(d.name)}, {":py", d.py}});
}

}  // namespace his::schema
