// The equipment income's demo: the diagnosis-and-treatment items of the
// imaging and ultrasound rooms with the chargeable items they are charged
// as, and the mapping of both kinds: the head CT and the abdominal
// ultrasound as diagnosis-and-treatment items, the chest X-ray and the head
// CT as chargeable items. 陆欠's stay (the settlement income demo) was
// charged all three.
#include "core/db/money.h"
#include "schema/schema.h"

namespace his::schema {

namespace {

struct Treatment {
  qint64 id;
  const char* name;
  const char* py;
  const char* wb;
  int charged;  // the chargeable item (BM_YYSFXM.SFXMID)
};
const Treatment kTreatments[] = {
    {9001, "CT平扫(头颅)", "CTPSTL", "CTPSTL", 9},
    {9002, "B超检查(腹部)", "BCJCFB", "BCJCFB", 8},
    {9003, "心电图", "XDT", "NJL", 6},
};

void map(Database& db, const char* kind, qint64 id, const char* name, const char* py, const char* wb, const Money& price) {
  db.exec("insert into BM_TYZD00 (NBBH00, ZDMC00, LBBZ00, BH0000, MC0000, PYSM00, WBSM00, YXBZ00, XTBZ00, WHBZ00, DJ0000)"
          " values (:n, '万元设备诊疗项目对应', :k, :b, :m, :py, :wb, '1', '0', '1', :dj)",
          {{":n", db.nextVal("SQ_BM_TYZD00_NBBH00")}, {":k", QString::fromLatin1(kind)}, {":b", QString::number(id)},
           {":m", QString::fromUtf8(name)}, {":py", QString::fromLatin1(py)}, {":wb", QString::fromLatin1(wb)}, {":dj", price.toVariant()}});
}

}  // namespace

void seedEquipmentIncomeDemo(Database& db) {
  if (db.scalar("select count(*) from BM_ZLXM00").toInt() > 0) return;
  for (const Treatment& t : kTreatments) {
    db.exec("insert into BM_ZLXM00 (ZLXMID, ZLXMJC, PYSM00, WBSM00, XXMS00, YXBZ00) values (:id, :m, :py, :wb, :m2, '1')",
            {{":id", t.id}, {":m", QString::fromUtf8(t.name)}, {":py", QString::fromLatin1(t.py)}, {":wb", QString::fromLatin1(t.wb)},
             {":m2", QString::fromUtf8(t.name)}});
    db.exec("insert into ZS_ZLXMSF (ZLXMID, SFXMID, SFJE00) select :id, SFXMID, SFJE00 from BM_YYSFXM where SFXMID = :s",
            {{":id", t.id}, {":s", t.charged}});
  }
  map(db, "1", 9001, "CT平扫(头颅)", "CTPSTL", "CTPSTL", Money());
  map(db, "1", 9002, "B超检查(腹部)", "BCJCFB", "BCJCFB", Money());
  map(db, "0", 7, "胸部X线摄影", "XBXXSY", "EUXXRJ", Money::fromCents(6000));
  map(db, "0", 9, "头颅CT平扫", "TLCTPS", "UDCTGR", Money::fromCents(20000));
  db.commit();
}

}  // namespace his::schema
