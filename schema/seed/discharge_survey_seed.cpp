// What the discharged-patient survey form reads in the demo: the form's
// charge category of each invoice item the demo charges (the drugs go by
// their class), the hospital-infection diagnosis kind, and for four of last
// month's insured discharges (市保一, 省保二, 单病六, 单病七) the patient's
// marital status and occupation, the state on admission, the discharge
// diagnoses and the case-record department's coding; 省保二's operation
// and a second one of 单病六. Once only; commits.
#include <QDate>

#include "schema/schema.h"

namespace his::schema {

namespace {

// The demo's invoice items by the form's category: beds, consultation,
// examinations, laboratory, treatment, operations and nursing; materials,
// other fees and meals stay "other" (21).
const std::pair<int, int> kCategories[] = {{1, 5}, {2, 6}, {3, 8}, {4, 9}, {5, 10}, {6, 11}, {7, 7}};

struct Diagnosis { const char* kind; const char* code; const char* name; const char* outcome; int day; };
struct SurveyStay {
  qint64 stay;
  const char* married;
  const char* occupation;
  const char* admissionState;
  const char* payment;  // YLFKFS
  const char* agree;    // RYCYBM, SQSHBM, LCBLBM
  int rescues, succeeded;
  QList<Diagnosis> diagnoses;
};

const SurveyStay kStays[] = {
    {841, "已婚", "工人", "一般", "1", "110", 0, 0,
     {{"3", "I63.900", "脑梗死", "2", 3}, {"4", "I10.X00", "高血压", "3", 3}, {"4", "E11.900", "2型糖尿病", "3", 4}}},
    {842, "未婚", "职员", "急", "1", "110", 0, 0, {{"3", "K35.800", "急性阑尾炎", "1", 12}}},
    {846, "已婚", "教师", "急", "1", "111", 1, 1,
     {{"3", "K35.800", "急性阑尾炎", "1", 22}, {"4", "K65.000", "局限性腹膜炎", "2", 23}}},
    {847, "丧偶", "退休", "一般", "2", "100", 0, 0,
     {{"3", "K35.800", "急性阑尾炎", "1", 21}, {"6", "J18.900", "肺部感染", "2", 24}}},
};

}  // namespace

void seedDischargeSurveyDemo(Database& db) {
  if (db.scalar("select count(*) from BM_CYDCXM").toInt() > 0) return;
  for (const auto& [item, category] : kCategories)
    db.exec("insert into BM_CYDCXM (FPXMID, DCLB00) values (:fp, :lb)", {{":fp", item}, {":lb", category}});
  db.exec("insert into XT_ZDLB00 (DM0000, MC0000) select '6', '医院感染' where not exists"
          " (select 1 from XT_ZDLB00 where DM0000 = '6')");
  for (const SurveyStay& s : kStays) {
    const QString admitted = db.scalar("select RYRQ00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", s.stay}}).toString();
    if (admitted.isEmpty()) continue;
    const QDate month = QDate::fromString(admitted.left(6) + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    db.exec("update BM_BRXXB0 set BRHYZK = :hy, BRZY00 = :zy where BRID00 = (select BRID00 from ZY_BRXXB0 where ZYID00 = :z)",
            {{":hy", QString::fromUtf8(s.married)}, {":zy", QString::fromUtf8(s.occupation)}, {":z", s.stay}});
    db.exec("update ZY_BRXXB0 set RYSQK0 = :qk, BRRYCS = 1 where ZYID00 = :z",
            {{":qk", QString::fromUtf8(s.admissionState)}, {":z", s.stay}});
    for (const Diagnosis& d : s.diagnoses)
      db.exec("insert into BQ_BRZDXX (ID0000, BRID00, ZYID00, ZDLB00, ZDM000, ZDMC00, ZDRQ00, ZLXG00) select :id, BRID00,"
              " ZYID00, :lb, :dm, :mc, :rq, :xg from ZY_BRXXB0 where ZYID00 = :z",
              {{":id", db.nextVal("SQ_BQ_BRZDXX_ID0000")}, {":lb", d.kind}, {":dm", d.code}, {":mc", QString::fromUtf8(d.name)},
               {":rq", month.addDays(d.day - 1).toString(QStringLiteral("yyyyMMdd"))}, {":xg", d.outcome}, {":z", s.stay}});
    const QString agree = QString::fromLatin1(s.agree);
    db.exec("insert into BA_BRZYXX (LSH000, RYTJ00, YLFKFS, RYCYBM, SQSHBM, LCBLBM, QJCS00, CGCS00, BAZL00)"
            " values (:z, '门诊', :fk, :ry, :sq, :lc, :qj, :cg, '1')",
            {{":z", s.stay}, {":fk", s.payment}, {":ry", agree.mid(0, 1)}, {":sq", agree.mid(1, 1)}, {":lc", agree.mid(2, 1)},
             {":qj", s.rescues}, {":cg", s.succeeded}});
  }
  // 省保二's appendectomy and 单病六's drainage after his, coded by the
  // case-record department.
  for (const auto& [stay, code, name, day] :
       {std::tuple{842, "47.0901", "阑尾切除术", 13}, std::tuple{846, "54.9101", "腹腔引流术", 24}}) {
    const QString admitted = db.scalar("select RYRQ00 from ZY_BRXXB0 where ZYID00 = :z", {{":z", stay}}).toString();
    if (admitted.isEmpty()) continue;
    const QDate month = QDate::fromString(admitted.left(6) + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    db.exec("insert into BA_BRSSXX (ID0000, LSH000, SSBRID, SSM000, SSMC00, SSRQ00, QKYHDJ) select"
            " (select coalesce(max(ID0000), 0) + 1 from BA_BRSSXX), ZYID00, BRID00, :dm, :mc, :rq, 'Ⅱ/甲' from ZY_BRXXB0"
            " where ZYID00 = :z",
            {{":dm", code}, {":mc", QString::fromUtf8(name)}, {":rq", month.addDays(day - 1).toString(QStringLiteral("yyyyMMdd"))},
             {":z", stay}});
  }
  db.commit();
}

}  // namespace his::schema
