// What the charge queries show on the demo: 刘芳 (0000000102) with a chest
// X-ray ordered today and not yet charged and two drug requests of her ward
// not yet drawn (besides the prescription charged and not dispensed that the
// prescription desks' demo gives her); and 谢敏 (0000000160, bed WK08),
// admitted today from the scheduled-admission registration she took three
// days ago, with the ECG and the blood count she had done and paid for as an
// outpatient two days ago (and the registration fee, which never moves) and
// the 200.00 outpatient deposit she paid in cash, waiting to be moved onto
// the stay. Dated by the server's day, so that the windows' default days find
// them. 赵军 (0000000107), the insured stay whose approvals the insurance
// office's demo keeps, has a head CT charged today that needs the insurer's
// approval and has none, beside his appendectomy and ceftriaxone, which are
// approved (the items the insurer pays only under an approval: the CT, the
// appendectomy and ceftriaxone). Once only; commits.
#include "core/db/money.h"
#include "schema/schema.h"
#include "schema/seed/demo_stays.h"

namespace his::schema {

namespace {

constexpr qint64 kLiuFangStay = 502;
const DemoStay kScheduledStay{90060, 560, "0000000160", "谢敏", "女", "19880615", 302, "WK08", false};
constexpr qint64 kRegistration = 660001;

void SeedUnchargedItems(Database& db) {
  const int doctor = DemoWardDoctor(301);
  db.exec("insert into YJ_YW0000 (YJDJH0, ZYID00, ZYGHID, XMMC00, DW0000, SL0000, ZJE000, SFDJH0, KDKS00, KDYS00, "
          "YJKS00, LRR000, KDRQ00, KDSJ00, XMZT00) "
          "select 880010, ZYID00, ZYID00, '胸部X线摄影', '次', 1, 60, 0, 201, :ys, 201, :ys, SERVER_DATE(), "
          "'10:30:00', '1' from ZY_BRXXB0 where ZYID00 = :z",
          {{":ys", doctor}, {":z", kLiuFangStay}});
  db.exec("insert into YJ_YWMX00 (YJMXID, YJDJH0, SFXMID, XMSL00) values (:id, 880010, 7, 1)",
          {{":id", db.nextVal(QStringLiteral("SQ_YJ_YWMX00_YJMXID"))}});
  struct Request { qint64 id; const char* drug; const char* strength; const char* unit; int quantity; std::int64_t cents; };
  for (const Request& r : {Request{990001, "葡萄糖注射液", "5% 500ml", "瓶", 2, 560},
                           Request{990002, "头孢曲松钠", "1g", "支", 3, 1280}})
    db.exec("insert into YF_YZYPSQ (SQID00, ZYID00, ZYH000, BRXM00, TQDJH0, YPMC00, YPGG00, YPZSL0, QLDW00, LSDJ00, "
            "CXBZ00, FYBZ00, QLZT00, CZY000, SRRQ00, SRSJ00) "
            "select :id, ZYID00, ZYH000, XM0000, 660100, :mc, :gg, :sl, :dw, :dj, 'Z', '0', '0', :ys, SERVER_DATE(), "
            "'11:00:00' from ZY_BRXXB0 where ZYID00 = :z",
            {{":id", r.id}, {":mc", QString::fromUtf8(r.drug)}, {":gg", QString::fromUtf8(r.strength)},
             {":sl", r.quantity}, {":dw", QString::fromUtf8(r.unit)}, {":dj", Money::fromCents(r.cents).toVariant()},
             {":ys", doctor}, {":z", kLiuFangStay}});
}

void SeedScheduledAdmission(Database& db) {
  const DemoStay& s = kScheduledStay;
  SeedDemoStay(db, s);
  db.exec("update ZY_BRXXB0 set RYRQ00 = SERVER_DATE() where ZYID00 = :z", {{":z", s.stay}});
  db.exec("insert into ZY_BRZHXX (BRID00, JFLBID, SFDJ00, XJYE00, ZZYE00, ZYE000, YXQFJE, YKZYE0) "
          "values (:br, 2, '0', 0, 0, 0, 0, 0)",
          {{":br", s.patient}});
  db.exec("insert into MZ_ZRZYGH (GHID00, BRID00, GHRQ00, GHH000, GHKSMC, XM0000, XB0000, ZRZYLS) "
          "values (:g, :br, ADD_DAYS(SERVER_DATE(), -3), 'MZ260001', '外科门诊', :xm, :xb, 0)",
          {{":g", kRegistration}, {":br", s.patient}, {":xm", QString::fromUtf8(s.name)}, {":xb", QString::fromUtf8(s.sex)}});
  const int doctor = DemoWardDoctor(s.ward);
  // Each examination on an outpatient charge document of its own, settled
  // at the outpatient desk; the first carries the registration fee too.
  struct Exam { qint64 no, document; int item; const char* name; std::int64_t cents; const char* time; };
  for (const Exam& x : {Exam{880101, 7700001, 6, "心电图检查", 2500, "10:00:00"},
                        Exam{880102, 7700002, 10, "血常规", 2000, "10:20:00"}}) {
    db.exec("insert into YJ_YW0000 (YJDJH0, ZYGHID, BRID00, MZZYBZ, XMMC00, DW0000, SL0000, ZJE000, SFDJH0, KDKS00, "
            "KDYS00, YJKS00, LRR000, KDRQ00, KDSJ00, XMZT00, ZRZYLS) "
            "values (:n, :g, :br, '0', :mc, '次', 1, :je, :d, 202, :ys, 202, :ys, ADD_DAYS(SERVER_DATE(), -2), :sj, "
            "'3', 0)",
            {{":n", x.no}, {":g", kRegistration}, {":br", s.patient}, {":mc", QString::fromUtf8(x.name)},
             {":je", Money::fromCents(x.cents).toVariant()}, {":d", x.document}, {":ys", doctor},
             {":sj", QString::fromLatin1(x.time)}});
    db.exec("insert into YJ_YWMX00 (YJMXID, YJDJH0, SFXMID, XMSL00) values (:id, :n, :xm, 1)",
            {{":id", db.nextVal(QStringLiteral("SQ_YJ_YWMX00_YJMXID"))}, {":n", x.no}, {":xm", x.item}});
    db.exec("insert into SF_BRFY00 (DJH000, BRID00, MZID00, JZDH00) values (:d, :br, :g, 1)",
            {{":d", x.document}, {":br", s.patient}, {":g", kRegistration}});
    db.exec("insert into SF_FYMX00 (MXID00, DJH000, BRID00, CZRQ00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, KDKS00, "
            "KDYS00, ZXKS00, ZRZYLS) values (:id, :d, :br, ADD_DAYS(SERVER_DATE(), -2), :xm, :mc, :je, 1, :je, 202, :ys, "
            "202, 0)",
            {{":id", x.document * 10 + 1}, {":d", x.document}, {":br", s.patient}, {":xm", x.item},
             {":mc", QString::fromUtf8(x.name)}, {":je", Money::fromCents(x.cents).toVariant()}, {":ys", doctor}});
  }
  db.exec("insert into SF_FYMX00 (MXID00, DJH000, BRID00, CZRQ00, XMBH00, XMMC00, XMDJ00, XMSL00, HJJE00, ZRZYLS) "
          "values (77000012, 7700001, :br, ADD_DAYS(SERVER_DATE(), -2), 9999999991, '挂号费', 5, 1, 5, 0)",
          {{":br", s.patient}});
  db.exec("insert into SF_BRJFB0 (DJH000, BRID00, GHID00, JFRQ00, JFSJ00, ZFFS00, ZFFSMC, JFJE00, CZYXM0, ZRZYLS) "
          "values (7800001, :br, :g, ADD_DAYS(SERVER_DATE(), -3), '08:30:00', 1, '现金', 200, '门诊收费处', 0)",
          {{":br", s.patient}, {":g", kRegistration}});
}

// When the settlement and insurance office demos are there (the demo
// program's database).
void SeedApprovalCharges(Database& db) {
  constexpr qint64 kZhaoJunStay = 507;
  if (db.scalar("select count(*) from YK_YBMLSP where ZYID00 = :z", {{":z", kZhaoJunStay}}).toInt() == 0) return;
  db.exec("update BM_YYSFXM set JSXM00 = '2' where SFXMID in (9, 19, 28)");
  // His ceftriaxone is a drug, approved as one.
  db.exec("update ZY_FYMX00 set SFYP00 = 'Y' where ZYID00 = :z and XMBH00 = 28", {{":z", kZhaoJunStay}});
  const QByteArray today = db.scalar("select SERVER_DATE() from DUAL").toString().toLatin1();
  SeedDemoDocument(db, {kZhaoJunStay, nullptr, today.constData(), {{9, "头颅CT平扫", "次", 20000, 1}}}, nullptr);
}

}  // namespace

void seedChargeViewsDemo(Database& db) {
  if (db.scalar("select count(*) from YJ_YW0000 where YJDJH0 = 880010").toInt() > 0) return;
  SeedUnchargedItems(db);
  SeedScheduledAdmission(db);
  SeedApprovalCharges(db);
  db.commit();
}

}  // namespace his::schema
